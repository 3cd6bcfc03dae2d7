#pragma once

class QWidget;

// What the program entry asks of the file-association subsystem at start-up.

// Registers the running application with the desktop so that its document types are known; failures ignored.
void macRegisterApplicationBundle();
// Arms the one-time default-application prompt on the window when settings and installation state allow it.
void scheduleFirstRunAssociationPrompt(QWidget *window);
