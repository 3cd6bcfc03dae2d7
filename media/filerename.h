#pragma once

#include <QString>

// Giving a file a new name, together with the same-name video that makes it a live photo.
namespace file_rename {

struct RenameResult {
    bool ok = false;
    QString error;         // user-visible reason when ok is false
    QString newPath;       // where the file is after the call; null when it kept its name
    QString pairedOldPath; // the paired video before the rename; null when there is none
    QString pairedNewPath; // the paired video after the rename; null when none or unchanged
};

// The reason (translated) goes to `error` on failure; on success `error` is left untouched.
bool validateFileName(const QString &name, QString *error);
// The same-name "mov"/"mp4" video beside a file, as an absolute path; null when there is none.
QString pairedVideoPath(const QString &path);
// Renames `path` to `newName` (a name without folder) in the same folder, and its paired video with it.
RenameResult renameFile(const QString &path, const QString &newName);
// The same with the paired video given by the caller, which has decided whether the photo is a live photo
// (the decision the folder listing and the Live button follow): an empty `pairedVideo` renames the file
// alone, whatever same-name video lies beside it.
RenameResult renameFile(const QString &path, const QString &newName, const QString &pairedVideo);

// Test seam: replaces the no-replace rename primitive (null restores it). Lets tests make a rename fail,
// which permissions cannot do when the tests run as root.
using RenameFunction = bool (*)(const QString &from, const QString &to);
void setRenameFunctionForTesting(RenameFunction function);

} // namespace file_rename
