#pragma once

#include <QMargins>
#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

// Dresses a dialog as a dark window with our title bar: window flags with every
// native button (the native chrome makes its title bar transparent), the application icon, the dark-authored
// sheet, then a "settingsWindowFrame" frame holding a FramelessDialogTitleBar and a "settingsDialogContent"
// widget. The sheet goes on before any child exists, so every widget the caller adds is polished with it.
// Returns the content widget's column, laid out with the given margins and spacing.
// A dialog's dark sheet: its own rules for the dialog and plain labels, the frame and title-bar rules the
// dark dialogs share, then the rules of its content.
QString framelessDialogSheet(const char *dialogRules, const char *contentRules);

QVBoxLayout *buildFramelessDialogShell(QDialog *dialog, const QString &title, const QString &darkSheet,
                                       const QMargins &contentMargins, int contentSpacing);

// The height of a frameless dialog that would take `preferred` pixels, on a screen with this much available
// height (0 or less: unknown, the preferred height). 60 px are left for the window manager's frame, so the
// dialog's buttons stay on a short screen (1024 x 600 at a scale of 1.5 leaves 400 px); its content scrolls.
int fittedDialogHeight(int preferred, int availableHeight);
// The available height of the screen the widget's window is on, or of the primary screen; 0 without one.
int availableScreenHeight(const QWidget *widget);
