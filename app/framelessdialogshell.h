#pragma once

#include <QMargins>
#include <QString>

class QDialog;
class QVBoxLayout;

// Dresses one of the window's own dialogs as a dark window with our title bar: window flags with every
// native button (the native chrome makes its title bar transparent), the application icon, the dark-authored
// sheet, then a "settingsWindowFrame" frame holding a FramelessDialogTitleBar and a "settingsDialogContent"
// widget. The sheet goes on before any child exists, so every widget the caller adds is polished with it.
// Returns the content widget's column, laid out with the given margins and spacing.
QVBoxLayout *buildFramelessDialogShell(QDialog *dialog, const QString &title, const QString &darkSheet,
                                       const QMargins &contentMargins, int contentSpacing);
