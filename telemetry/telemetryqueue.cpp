#include "telemetry/telemetryqueue.h"

#include "app/regularfile.h"
#include "telemetry/startuptelemetry.h"
#include "telemetry/telemetryevents.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace telemetry_queue {
namespace {

const char QueueFolderName[] = "startup-statistics-posthog";

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// "*.json" as a shell matches it: hidden names (our temporary files among them) are not queue files.
bool isJsonName(const QByteArray &name) { return name.endsWith(".json") && !name.startsWith('.'); }

// The folder the queue folder lies in, split into the user's data folder and the folders below it that
// this program makes.
void queueLocation(QString *base, QStringList *components)
{
    const QString app = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    components->clear();
    base->clear();
    if (app.isEmpty())
        return;
    if (!generic.isEmpty() && app.startsWith(generic + QLatin1Char('/'))) {
        *base = generic;
        *components = app.mid(generic.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    } else {
        const int slash = app.lastIndexOf(QLatin1Char('/'));
        *base = slash > 0 ? app.left(slash) : QStringLiteral("/");
        components->append(app.mid(slash + 1));
    }
    components->append(QLatin1String(QueueFolderName));
}

} // namespace

bool tooOld(const Entry &entry, qint64 nowMs) { return entry.modifiedMs < nowMs - MaximumAgeMs; }

Folder::Folder(const QString &base, const QStringList &components, bool create)
{
    if (base.isEmpty() || components.isEmpty())
        return;
    // The user's data folder is theirs to place (a link included); below it, nothing is followed.
    if (create)
        QDir().mkpath(base);
    int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; fd >= 0 && i < components.size(); ++i) {
        const QByteArray name = QFile::encodeName(components.at(i));
        const bool last = i + 1 == components.size();
        if (name.isEmpty() || name.contains('/') || name == "." || name == "..") {
            ::close(fd);
            fd = -1;
            break;
        }
        int next = ::openat(fd, name.constData(), FolderFlags);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(fd, name.constData(), last ? 0700 : 0755) == 0) {
                next = ::openat(fd, name.constData(), FolderFlags);
                // Only a folder made here gets its mode set, and through its own descriptor.
                if (next >= 0 && last)
                    ::fchmod(next, 0700);
            } else if (errno == EEXIST) {
                next = ::openat(fd, name.constData(), FolderFlags);
            }
        }
        ::close(fd);
        fd = next; // a link (ELOOP), a file (ENOTDIR) or a failure ends the walk
    }
    m_fd = fd;
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QVector<Entry> Folder::entries() const
{
    QVector<Entry> found;
    if (m_fd < 0)
        return found;
    const int listFd = ::dup(m_fd);
    if (listFd < 0)
        return found;
    DIR *dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return found;
    }
    ::rewinddir(dir);
    while (const dirent *item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (!isJsonName(name))
            continue;
        // The entry itself, so that a link can neither lend itself its target's age nor pass for a file.
        struct stat info;
        if (::fstatat(m_fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Entry entry;
        entry.name = QFile::decodeName(name);
        entry.link = S_ISLNK(info.st_mode);
        if (!entry.link && !S_ISREG(info.st_mode))
            continue;
        entry.size = qint64(info.st_size);
        entry.modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        found.append(entry);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        return a.modifiedMs != b.modifiedMs ? a.modifiedMs < b.modifiedMs : a.name < b.name;
    });
    return found;
}

bool Folder::remove(const QString &name) const
{
    return m_fd >= 0 && ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0;
}

bool Folder::read(const QString &name, qint64 maxBytes, QByteArray *content) const
{
    const int fd = m_fd < 0 ? -1
                            : ::openat(m_fd, QFile::encodeName(name).constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    return regular_file::readOpened(fd, maxBytes, content);
}

bool Folder::write(const QString &name, const QByteArray &content) const
{
    if (m_fd < 0)
        return false;
    const QByteArray target = QFile::encodeName(name);
    const QByteArray temporary = '.' + target + ".tmp";
    const int fd = ::openat(m_fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    qint64 written = 0;
    while (written < content.size()) {
        const ssize_t put = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        written += put;
    }
    const bool complete = written == content.size() && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // The event gets its name only once every byte is on disk; otherwise nothing is left behind.
    if (!complete || !closed || ::renameat(m_fd, temporary.constData(), m_fd, target.constData()) != 0) {
        ::unlinkat(m_fd, temporary.constData(), 0);
        return false;
    }
    return true;
}

std::unique_ptr<Folder> openQueueFolder(bool create)
{
    QString base;
    QStringList components;
    queueLocation(&base, &components);
    return std::make_unique<Folder>(base, components, create);
}

} // namespace telemetry_queue

using namespace telemetry_queue;

QString StartupTelemetry::directory() const
{
    QString base;
    QStringList components;
    telemetry_queue::queueLocation(&base, &components);
    if (base.isEmpty())
        return QString();
    return base + QLatin1Char('/') + components.join(QLatin1Char('/'));
}

bool StartupTelemetry::enqueueEvent(const QJsonObject &event)
{
    if (!enabled() || !isValidQueuedEvent(event))
        return false;
    const QByteArray text = QJsonDocument(event).toJson(QJsonDocument::Compact);
    const std::unique_ptr<Folder> folder = openQueueFolder(true);
    if (!folder->isOpen())
        return false;

    // Make room: links and stale files go wherever they stand, then the oldest until seven are left.
    QVector<Entry> queued = folder->entries();
    const qint64 now = telemetryNowMs();
    while (!queued.isEmpty()) {
        const Entry &oldest = queued.first();
        if (!oldest.link && !tooOld(oldest, now) && queued.size() <= MaximumOlderFiles)
            break;
        folder->remove(oldest.name);
        queued.removeFirst();
    }
    return folder->write(newUuidV4() + QStringLiteral(".json"), text);
}
