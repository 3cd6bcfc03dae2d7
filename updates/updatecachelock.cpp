/*
 * Ties the lock to an open descriptor: acquire stores it in m_fd only after flock succeeded, and
 * release resets it to -1, so repeating either call is harmless.
 */
#include "updates/updatecachelock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace updates {

CacheLock::~CacheLock()
{
    release();
}

bool CacheLock::acquire(const QString &root)
{
    if (held())
        return true;
    if (!QDir().mkpath(root))
        return false;
    // A link in place of the lock file is refused rather than followed.
    const QByteArray path = QFile::encodeName(QDir(root).filePath(QStringLiteral(".lock")));
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor and with it the
    // lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    int result;
    do {
        // Only an interruption by a signal is retried; a lock held elsewhere fails at once.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CacheLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace updates
