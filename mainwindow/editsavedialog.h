#pragma once

#include "editor/overwritereason.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The question asked before leaving an editor that holds unsaved changes.
namespace edit_save_dialog {

enum Result {
    KeepEditing = 0,   // also when the dialog is closed
    Overwrite = 2,
    SaveAs = 3,
    Discard = 4,
};

// Runs the question modally on parent about the document at path and returns a Result. overwrite: why the
// document may not be overwritten in place (None when it may); the question and the greyed Overwrite name it.
// newerOnDisk: another program changed the file since the edit began, and Overwrite would replace that newer
// version. leftOut: what Overwrite would leave out of the photo, by name (saved_metadata::leftOutNames), said
// before the user chooses.
int ask(QWidget *parent, const QString &path, const overwrite_reason::Reason &overwrite, bool newerOnDisk = false,
        const QStringList &leftOut = QStringList());

// Test seam: when set, ask returns its answer instead of running the dialog. Empty restores the dialog.
using Answer = std::function<int(QWidget *parent, const QString &path, bool canOverwrite)>;
void setAnswerForTest(const Answer &answer);

} // namespace edit_save_dialog
