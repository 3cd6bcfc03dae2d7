#pragma once

#include <QString>
#include <QStringList>

// File-system primitives whose form depends on the operating system. Paths are passed to the system exactly
// as given (encoded with QFile::encodeName); nothing is normalised.
namespace platform_files {

enum class RenameFailure { None, TargetExists, Other };

// Renames `from` to `to` without ever replacing a file that exists at `to`: the check and the rename are
// one step of the file system. On failure `failure` (may be null) tells whether something occupied the
// target, `error` (may be null) receives the system's text and `systemError` (may be null) its errno code.
bool renameNoReplace(const QString &from, const QString &to, RenameFailure *failure = nullptr,
                     QString *error = nullptr, int *systemError = nullptr);

// Renames `from` to `to` in one step of the file system, replacing whatever entry is at `to`: a symbolic link
// there is replaced itself, never followed. On failure `error` (may be null) receives the system's text.
bool renameReplacing(const QString &from, const QString &to, QString *error = nullptr);

// Whether both paths can be examined and name the same file (same device and inode).
bool sameFileIdentity(const QString &first, const QString &second);

// What of a file's own attributes could not be given to the file that replaces it.
struct AttributeLosses {
    // Extended attributes a user sets (the desktop's tags, rating, comment: the "user." ones) that the new
    // file could not be given, by name.
    QStringList attributes;
    // The group of the old file, by name (its number when it has none), when the new file could not be given
    // it; empty when it was.
    QString group;
    // The system's words for the first failure, for the log.
    QString error;

    bool isEmpty() const { return attributes.isEmpty() && group.isEmpty(); }
};

// Gives the open file `toFd` the extended attributes and the group of the file at `from` (through a link to
// the file it names), before it takes that file's place. Attributes that the system keeps for itself (the
// security label the new file gets by policy, capabilities) are left to it; the others are copied where the
// system allows, and every "user." attribute or group that could not be copied is named. No file at `from`
// (or one without attributes) gives nothing to copy and nothing lost.
AttributeLosses copyAttributes(const QString &from, int toFd);

// Makes every file name survive its trip through QString. Linux names are bytes, and Qt turns them into text
// and back with the locale's codec (QFile::decodeName, QFile::encodeName, the program's arguments); under a
// UTF-8 locale that codec reads a byte that is not UTF-8 as U+FFFD and writes U+FFFD back as EF BF BD, so a
// name like that could be listed but never opened, watched or renamed. Afterwards the locale's codec is UTF-8
// in every other respect, and each such byte reads as one unpaired surrogate, U+DC80 to U+DCFF (text that
// UTF-8 can never yield), which writes back as the same byte. Under any other locale nothing changes. Runs by
// itself when the application object is created; calling it again does nothing.
void keepFileNameBytes();

} // namespace platform_files
