#pragma once

#include <QString>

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

// Makes every file name survive its trip through QString. Linux names are bytes, and Qt turns them into text
// and back with the locale's codec (QFile::decodeName, QFile::encodeName, the program's arguments); under a
// UTF-8 locale that codec reads a byte that is not UTF-8 as U+FFFD and writes U+FFFD back as EF BF BD, so a
// name like that could be listed but never opened, watched or renamed. Afterwards the locale's codec is UTF-8
// in every other respect, and each such byte reads as one unpaired surrogate, U+DC80 to U+DCFF (text that
// UTF-8 can never yield), which writes back as the same byte. Under any other locale nothing changes. Runs by
// itself when the application object is created; calling it again does nothing.
void keepFileNameBytes();

} // namespace platform_files
