#include "media/platformfiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform_files {

namespace {

bool statPath(const QString &path, struct stat *st)
{
    const QByteArray native = QFile::encodeName(path);
    return !native.isEmpty() && ::stat(native.constData(), st) == 0;
}

bool fail(int code, RenameFailure *failure, QString *error, int *systemError)
{
    if (systemError)
        *systemError = code;
    if (failure)
        *failure = code == EEXIST || code == ENOTEMPTY ? RenameFailure::TargetExists : RenameFailure::Other;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
}

} // namespace

bool renameNoReplace(const QString &from, const QString &to, RenameFailure *failure, QString *error,
                     int *systemError)
{
    if (failure)
        *failure = RenameFailure::None;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (source.isEmpty() || target.isEmpty())
        return fail(ENOENT, failure, error, systemError);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int code = errno;
    if (code != EINVAL && code != ENOSYS)
        return fail(code, failure, error, systemError);
    // The file system cannot rename without replacing. A hard link is created only when the name is free,
    // so link plus unlink keeps the same guarantee where links exist.
    if (::link(source.constData(), target.constData()) != 0)
        return fail(errno, failure, error, systemError);
    if (::unlink(source.constData()) != 0) {
        const int unlinkCode = errno;
        ::unlink(target.constData());
        return fail(unlinkCode, failure, error, systemError);
    }
    return true;
}

bool sameFileIdentity(const QString &first, const QString &second)
{
    struct stat a;
    struct stat b;
    if (!statPath(first, &a) || !statPath(second, &b))
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace platform_files
