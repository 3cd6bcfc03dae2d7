#pragma once

#include <QDialog>

// "Update history": every known release, newest first, from the changelog of the release in hand merged
// with the history built into the program. A snapshot of the service's manifest when it was built; it
// deletes itself when closed.
class UpdateNotesDialog : public QDialog
{
    Q_OBJECT

public:
    // The notes in the interface language (a ui_language code) where the release has them, else in English.
    explicit UpdateNotesDialog(const QString &language, QWidget *parent = nullptr);
    // English, or Simplified Chinese when false.
    UpdateNotesDialog(bool english, QWidget *parent = nullptr);
    ~UpdateNotesDialog() override;

    // Opens the dialog window-modally. When updates are on and no check has succeeded yet, a manual check
    // runs first and the dialog opens once it has ended, whether it succeeded or not.
    static void openHistory(const QString &language, QWidget *parent);
    static void openHistory(bool english, QWidget *parent);
};
