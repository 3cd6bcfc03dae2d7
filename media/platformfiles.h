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

// Whether both paths can be examined and name the same file (same device and inode).
bool sameFileIdentity(const QString &first, const QString &second);

} // namespace platform_files
