#include "telemetry/telemetryqueue.h"

#include "telemetry/startuptelemetry.h"
#include "telemetry/telemetryevents.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>

namespace telemetry_queue {

QVector<Entry> entries(const QString &folder)
{
    QVector<Entry> found;
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        Entry entry;
        entry.path = dir.filePath(name);
        // lstat: the age and kind of the entry itself, so that a link cannot lend itself its target's.
        struct stat info;
        if (::lstat(QFile::encodeName(entry.path).constData(), &info) != 0)
            continue;
        entry.link = S_ISLNK(info.st_mode);
        if (!entry.link && !S_ISREG(info.st_mode))
            continue;
        entry.size = qint64(info.st_size);
        entry.modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        found.append(entry);
    }
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        return a.modifiedMs != b.modifiedMs ? a.modifiedMs < b.modifiedMs : a.path < b.path;
    });
    return found;
}

bool tooOld(const Entry &entry, qint64 nowMs) { return entry.modifiedMs < nowMs - MaximumAgeMs; }

} // namespace telemetry_queue

using namespace telemetry_queue;

QString StartupTelemetry::directory() const
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (location.isEmpty())
        return QString();
    return location + QStringLiteral("/startup-statistics-posthog");
}

bool StartupTelemetry::enqueueEvent(const QJsonObject &event)
{
    if (!enabled() || !isValidQueuedEvent(event))
        return false;
    const QByteArray text = QJsonDocument(event).toJson(QJsonDocument::Compact);
    const QString folder = directory();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Make room: links and stale files go wherever they stand, then the oldest until seven are left.
    QVector<Entry> queued = entries(folder);
    const qint64 now = telemetryNowMs();
    while (!queued.isEmpty()) {
        const Entry &oldest = queued.first();
        if (!oldest.link && !tooOld(oldest, now) && queued.size() <= MaximumOlderFiles)
            break;
        QFile::remove(oldest.path);
        queued.removeFirst();
    }

    QSaveFile file(QDir(folder).filePath(newUuidV4() + QStringLiteral(".json")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text) != text.size())
        return false; // the uncommitted save file leaves nothing behind
    return file.commit();
}
