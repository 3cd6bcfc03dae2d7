#pragma once

class QWidget;

// What the program entry asks of the file-association subsystem at start-up.

// Registers the running application with the desktop so that its document types are known; failures ignored.
// A desktop entry that names another copy of the program which can still be started stays as it is.
void macRegisterApplicationBundle();
// Arms the one-time default-application prompt on the window when settings and installation state allow it,
// and only in the copy of the program the desktop entry names (or when there is no usable entry).
void scheduleFirstRunAssociationPrompt(QWidget *window);
