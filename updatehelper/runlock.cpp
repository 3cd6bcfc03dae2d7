#include "updatehelper/runlock.h"

#include "updatehelper/bundlechecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

// The program file at the path is the one this process runs.
bool runningFrom(const QByteArray &program)
{
    struct stat self;
    struct stat atPath;
    return ::stat("/proc/self/exe", &self) == 0 && ::stat(program.constData(), &atPath) == 0
        && self.st_dev == atPath.st_dev && self.st_ino == atPath.st_ino;
}

// The run lock file is empty, readable by everyone and writable by its owner alone (who may write the folder,
// and so update the bundle). The locks are record locks of the open file description: a shared one needs a
// descriptor open for reading, an exclusive one a descriptor open for writing. So every user who can read the
// bundle can hold the swap off for as long as a copy of theirs runs, as any running copy does, but only the
// owner of the file can hold copies off. Links are never followed and a planted FIFO does not block the open.
constexpr mode_t kRunLockMode = 0644;

bool acceptable(int fd, bool mayRepair)
{
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1)
        return false;
    const mode_t mode = status.st_mode & 07777;
    if (mode == kRunLockMode)
        return true;
    // A file this user made with a stricter mode (an earlier version created it 0600, as does a umask of 077)
    // is opened up for the other users' copies, and one with a looser mode closed to their writing.
    if (mayRepair && status.st_uid == ::geteuid() && status.st_size == 0)
        return ::fchmod(fd, kRunLockMode) == 0;
    // Someone else's file serves while nobody but its owner can open it for writing.
    return (mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The run lock file, opened for locking: created when missing by a user who may write the folder (writable),
// opened read-only by anyone else. -1 when it is missing, a link, not a plain file of one name, or open to
// writing by others.
int openRunLock(const QString &path, bool writable)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = writable ? ::open(name.constData(), O_RDWR | O_CREAT | flags, kRunLockMode)
                            : ::open(name.constData(), O_RDONLY | flags);
    if (fd < 0)
        return -1;
    if (!acceptable(fd, writable)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool lockRecord(int fd, short type, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The folder may be written by every user: anyone could have put a lock file there and hold every copy off
// with it.
bool folderOpenToOthers(const QString &bundle)
{
    struct stat status;
    return ::stat(QFile::encodeName(QFileInfo(bundle).path()).constData(), &status) != 0
        || (status.st_mode & S_IWOTH) != 0;
}

} // namespace

QString runLockPath(const QString &bundlePath)
{
    const QFileInfo bundle(QDir::cleanPath(bundlePath));
    return QDir(bundle.path()).filePath(QStringLiteral(".orvex-run-") + bundle.fileName() + QStringLiteral(".lock"));
}

void enterBundle(char **argv)
{
    // The path the program was started by, not /proc/self/exe: that already names the backup folder when the
    // bundle was swapped between the start and this call.
    const auto started = reinterpret_cast<const char *>(::getauxval(AT_EXECFN));
    if (!started || !argv)
        return;
    char *real = ::realpath(started, nullptr);
    if (!real)
        return;
    const QByteArray program(real);
    std::free(real);
    const QString path = QFile::decodeName(program);
    static const QString marker = QStringLiteral("/Contents/MacOS/");
    const int at = path.lastIndexOf(marker);
    if (at <= 0 || path.indexOf(QLatin1Char('/'), at + marker.size()) >= 0)
        return;
    const QString bundle = path.left(at);
    const int descriptor = holdRunLock(bundle);
    if (descriptor < 0)
        return;
    // Held from here on (the descriptor stays open for the life of the process): the bundle is not swapped until
    // this copy has ended. Unless it was swapped while this copy waited.
    if (runningFrom(program))
        return;
    ::close(descriptor);
    ::execv(program.constData(), argv);
    // Nothing runnable is at the path any more (an install that could not finish): this copy is not run from
    // wherever its bundle was moved to.
    std::fprintf(stderr, "%s: the application was being replaced while it started; start it again.\n",
                 program.constData());
    ::_exit(1);
}

int holdRunLock(const QString &bundlePath)
{
    // A user who may replace the bundle creates the lock file; any other user who can read the bundle (a
    // shared install in /Applications) holds the lock all the same, through the file its owner made.
    const bool owner = trustedTarget(bundlePath);
    if (!owner && folderOpenToOthers(bundlePath))
        return -1;
    const int fd = openRunLock(runLockPath(bundlePath), owner);
    if (fd < 0)
        return -1;
    if (!lockRecord(fd, F_RDLCK, true)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int lockOutCopies(const QString &bundlePath)
{
    const int fd = openRunLock(runLockPath(bundlePath), true);
    if (fd < 0)
        return -1;
    if (!lockRecord(fd, F_WRLCK, false)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void releaseRunLock(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

} // namespace macupdate
