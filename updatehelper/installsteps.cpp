/*
 * Takes flock locks, reads a bundle's Info.plist to start the application or tell its build, and
 * deletes trees. Failures come back as -1, false or an empty string, leaving the reaction to the
 * caller. An empty build read through leadingInteger counts as 0.
 */
#include "updatehelper/installsteps.h"

#include "updatehelper/detachedstart.h"
#include "updatehelper/plistreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

int lockFile(const QString &path, int operation)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    while (::flock(fd, operation) != 0) {
        // A signal during the wait only repeats the call; any other error, such as a lock held
        // elsewhere under LOCK_NB, closes the descriptor and gives up.
        if (errno != EINTR) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

int lockApplicationsFolder(const QString &bundlePath)
{
    return lockFile(QDir(QFileInfo(bundlePath).path()).filePath(QStringLiteral(".orvex-update.lock")),
                    LOCK_EX | LOCK_NB);
}

bool startApplication(const QString &bundlePath)
{
    const auto info = readPlistDictionary(QDir(bundlePath).filePath(QStringLiteral("Contents/Info.plist")));
    if (!info)
        return false;
    const QString executable = info->value(QStringLiteral("CFBundleExecutable")).toString();
    // A slash in the name could lead out of Contents/MacOS.
    if (executable.isEmpty() || executable.contains(QLatin1Char('/')))
        return false;
    return startDetached(QDir(bundlePath).filePath(QStringLiteral("Contents/MacOS/") + executable), {},
                         QDir::homePath());
}

QString bundleBuild(const QString &bundlePath)
{
    const auto info = readPlistDictionary(QDir(bundlePath).filePath(QStringLiteral("Contents/Info.plist")));
    if (!info)
        return QString();
    const QVariant value = info->value(QStringLiteral("CFBundleVersion"));
    if (value.userType() == QMetaType::QString)
        return value.toString();
    if (value.userType() == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    return QString();
}

qint64 leadingInteger(const QString &text)
{
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Checked before multiplying, so that value * 10 + 9 still fits; larger numbers end at the
        // maximum instead of overflowing. "12.3" gives 12.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::numeric_limits<qint64>::max();
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool removeTree(const QString &path)
{
    struct stat info;
    // A path already gone counts as removed. lstat sees a link itself, so a link to a folder is
    // removed as a file and its target stays.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return QFile::remove(path);
    // QDir::removeRecursively deletes links themselves and never descends into them.
    return QDir(path).removeRecursively();
}

} // namespace macupdate
