#pragma once

#include <QLocale>

class QFileDialog;

// Qt's own file dialog (the widget one this program opens) in the interface language: the sizes and dates of
// its list written as that language writes them (Qt's list model writes them in the system's locale), its
// columns and its list of places as wide as their texts, and the dialog sized to its screen so that the name
// column has room for long file names. GUI thread only.
namespace file_dialog_locale {

// Every file dialog shown from now on follows locale; called when an interface language is installed.
void follow(const QLocale &locale);
// What follow() does to a dialog when it is shown; once per dialog.
void apply(QFileDialog *dialog, const QLocale &locale);

} // namespace file_dialog_locale
