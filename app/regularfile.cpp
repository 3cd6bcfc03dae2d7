#include "app/regularfile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regular_file {
namespace {

Stamp stampOf(const struct stat &info)
{
    Stamp result;
    if (!S_ISREG(info.st_mode))
        return result;
    result.device = quint64(info.st_dev);
    result.inode = quint64(info.st_ino);
    result.size = qint64(info.st_size);
    result.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    result.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return result;
}

} // namespace

Stamp stamp(const QString &path)
{
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Stamp();
    return stampOf(info);
}

Stamp stampOf(int fd)
{
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return Stamp();
    return stampOf(info);
}

Stamp documentStamp(const QString &path)
{
    if (path.isEmpty())
        return Stamp();
    const QByteArray name = QFile::encodeName(path);
    struct stat own;
    if (::lstat(name.constData(), &own) != 0)
        return Stamp();
    if (!S_ISLNK(own.st_mode))
        return stampOf(own);
    struct stat named;
    if (::stat(name.constData(), &named) != 0)
        return Stamp();
    Stamp result = stampOf(named);
    if (result.size < 0)
        return Stamp();
    // A link is never inode 0, so this stamp never equals the stamp of a plain file at the same path.
    result.linkInode = quint64(own.st_ino);
    return result;
}

bool read(const QString &path, qint64 maxBytes, QByteArray *content, Stamp *stampOut)
{
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer that never comes.
    const int fd = path.isEmpty()
        ? -1
        : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    return readOpened(fd, maxBytes, content, stampOut);
}

bool readOpened(int fd, qint64 maxBytes, QByteArray *content, Stamp *stampOut)
{
    content->clear();
    if (stampOut)
        *stampOut = Stamp();
    if (fd < 0)
        return false;
    struct stat info;
    const Stamp found = ::fstat(fd, &info) == 0 ? stampOf(info) : Stamp();
    if (found.size < 0 || found.size > maxBytes) {
        ::close(fd);
        return false;
    }
    // Read to the end, but never past one byte more than allowed: a file that grew since fstat is refused.
    QByteArray bytes;
    bytes.reserve(int(found.size));
    char chunk[65536];
    bool failed = false;
    while (bytes.size() <= maxBytes) {
        const ssize_t got = ::read(fd, chunk, size_t(qMin<qint64>(sizeof chunk, maxBytes + 1 - bytes.size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        bytes.append(chunk, int(got));
    }
    ::close(fd);
    if (failed || bytes.size() > maxBytes)
        return false;
    *content = bytes;
    if (stampOut)
        *stampOut = found;
    return true;
}

} // namespace regular_file
