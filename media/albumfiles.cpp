#include "media/albumfiles.h"

#include "media/motionphoto.h"
#include "media/samenamepairing.h"
#include "media/supportedmedia.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace album_files {

namespace {
QString msText(const QDateTime &time)
{
    return QString::number(time.toMSecsSinceEpoch());
}

// The parts of a version stamp; mediaFileVersion and the folder listing write them alike.
QString fileStamp(qint64 size, const QString &modifiedMs)
{
    return QString::number(size) + QLatin1Char('|') + modifiedMs;
}

QString siblingStamp(const QString &name, qint64 size, const QString &modifiedMs)
{
    return QLatin1Char('|') + name + QLatin1Char('|') + fileStamp(size, modifiedMs);
}

qint64 timespecMs(const timespec &time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// The file's own time field: its modification time and its change time. A rewrite that keeps the size and
// puts the old modification time back (as copying tools that keep times do) still moves the change time, which
// no program can set.
QString fileTimes(qint64 modifiedMs, const timespec &changed)
{
    return QString::number(modifiedMs) + QLatin1Char('.')
        + QString::number(qint64(changed.tv_sec) * 1000000000 + changed.tv_nsec);
}

// The same-name video suffixes, in the order their siblings enter a stamp (as sameNameVideoCandidates).
const char *const kSameNameVideoSuffixes[] = {"mov", "MOV", "Mov", "mp4", "MP4", "Mp4"};

struct ListedEntry {
    QString name;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    timespec changed {};
    bool readable = false;
};
} // namespace

QString mediaFileVersion(const QString &path)
{
    const QFileInfo info(path);
    struct stat status {};
    const timespec changed = ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ctim : timespec {};
    QString stamp = fileStamp(info.size(), fileTimes(info.lastModified().toMSecsSinceEpoch(), changed));
    if (!canHaveSameNameVideo(path))
        return stamp;

    stamp += QLatin1Char('|') + msText(QFileInfo(info.absolutePath()).lastModified());
    for (const QString &video : sameNameVideoCandidates(path)) {
        const QFileInfo sibling(video);
        stamp += siblingStamp(sibling.fileName(), sibling.size(), msText(sibling.lastModified()));
    }
    return stamp;
}

bool sameFileAndVideos(const QString &before, const QString &after)
{
    if (before == after)
        return true;
    // The folder's time is the third field (only photos that can pair with a video have one).
    QStringList a = before.split(QLatin1Char('|'));
    QStringList b = after.split(QLatin1Char('|'));
    if (a.size() < 3 || a.size() != b.size())
        return false;
    a.removeAt(2);
    b.removeAt(2);
    return a == b;
}

bool sameVideosBeside(const QString &before, const QString &after)
{
    // The file's size and times are the first two fields, the folder's time the third; the videos follow.
    const QStringList a = before.split(QLatin1Char('|'));
    const QStringList b = after.split(QLatin1Char('|'));
    if (a.size() != b.size())
        return false;
    return a.mid(3) == b.mid(3);
}

FolderListing listMediaFolder(const QString &folder, bool withVersions, const CancelFlag &cancel)
{
    FolderListing listing;
    if (folder.isEmpty())
        return listing;
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const int folderFd = ::open(QFile::encodeName(absolute).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        listing.error = errno ? errno : EIO;
        return listing;
    }
    DIR *handle = fdopendir(folderFd);
    if (!handle) {
        listing.error = errno ? errno : EIO;
        ::close(folderFd);
        return listing;
    }

    // One pass over the entries: the name and its type come with the entry; each entry with a media suffix
    // is examined once (type, size and time, following a symbolic link) and tested for reading.
    std::vector<ListedEntry> entries;
    QHash<QString, int> byName;
    while (const dirent *entry = readdir(handle)) {
        if (isCancelled(cancel)) {
            closedir(handle);
            return FolderListing();
        }
        if (entry->d_name[0] == '.')
            continue; // hidden, and the folder's own "." and ".."
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!supported_media::isImageFile(name) && !supported_media::isVideoFile(name))
            continue;
        struct stat status {};
        if (fstatat(folderFd, entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        ListedEntry listed;
        listed.name = name;
        listed.size = qint64(status.st_size);
        listed.modifiedMs = timespecMs(status.st_mtim);
        listed.changed = status.st_ctim;
        listed.readable = faccessat(folderFd, entry->d_name, R_OK, 0) == 0;
        byName.insert(name, int(entries.size()));
        entries.push_back(std::move(listed));
    }
    struct stat folderStatus {};
    const bool folderStated = fstat(folderFd, &folderStatus) == 0;
    closedir(handle);
    if (isCancelled(cancel))
        return FolderListing();

    const QString prefix = absolute.endsWith(QLatin1Char('/')) ? absolute : absolute + QLatin1Char('/');
    const QString folderModified = QString::number(folderStated ? timespecMs(folderStatus.st_mtim) : 0);
    for (const ListedEntry &entry : entries) {
        if (!entry.readable)
            continue;
        const QString path = prefix + entry.name;
        listing.files.append(path);
        if (!withVersions)
            continue;
        QString stamp = fileStamp(entry.size, fileTimes(entry.modifiedMs, entry.changed));
        if (canHaveSameNameVideo(entry.name)) {
            stamp += QLatin1Char('|') + folderModified;
            const QString base = QFileInfo(entry.name).completeBaseName() + QLatin1Char('.');
            for (const char *suffix : kSameNameVideoSuffixes) {
                const auto sibling = byName.constFind(base + QLatin1String(suffix));
                if (sibling == byName.constEnd())
                    continue;
                const ListedEntry &video = entries[size_t(sibling.value())];
                stamp += siblingStamp(video.name, video.size, QString::number(video.modifiedMs));
            }
        }
        listing.versions.insert(path, stamp);
    }
    sortMediaFiles(listing.files, QCollator());
    return isCancelled(cancel) ? FolderListing() : listing;
}

QStringList withoutPairedVideos(const QStringList &paths, const CancelFlag &cancel)
{
    // Photo and video meet under the folder (case kept) and the lower-cased base name.
    auto pairingKey = [](const QFileInfo &info) {
        return info.absolutePath() + QLatin1Char('/') + info.completeBaseName().toLower();
    };

    QHash<QString, QStringList> candidates;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!isPairableVideoSuffix(info.suffix()))
            candidates[pairingKey(info)].append(path);
    }

    QSet<QString> pairedVideos;
    for (const QString &video : paths) {
        const QFileInfo info(video);
        if (!isPairableVideoSuffix(info.suffix()))
            continue;
        const auto found = candidates.constFind(pairingKey(info));
        if (found == candidates.constEnd())
            continue;
        for (const QString &photo : found.value()) {
            if (isCancelled(cancel))
                return paths;
            const MotionPhotoInfo motion = probeMotionPhoto(photo, cancel);
            if (!motion.pairedVideoPath.isEmpty() && QFileInfo(motion.pairedVideoPath) == info) {
                pairedVideos.insert(video);
                break;
            }
        }
    }
    if (pairedVideos.isEmpty() || isCancelled(cancel))
        return paths;
    QStringList kept;
    kept.reserve(paths.size());
    for (const QString &path : paths) {
        if (!pairedVideos.contains(path))
            kept.append(path);
    }
    return kept;
}

void sortMediaFiles(QStringList &paths, QCollator collator)
{
    // Under the C locale the collator ignores numeric mode, so "10" would sort before "2": use English there.
    if (collator.locale().language() == QLocale::C)
        collator.setLocale(QLocale(QLocale::English));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // Each name's collation key is made once; comparing two keys is a plain byte comparison, where comparing
    // two names would run the collation again for every one of the n·log n comparisons.
    struct Item {
        QCollatorSortKey key;
        QString path;
    };
    std::vector<Item> items;
    items.reserve(size_t(paths.size()));
    for (const QString &path : qAsConst(paths)) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        items.push_back({collator.sortKey(slash < 0 ? path : path.mid(slash + 1)), path});
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        const int c = a.key.compare(b.key);
        if (c != 0)
            return c < 0;
        return a.path < b.path;
    });
    for (int i = 0; i < paths.size(); ++i)
        paths[i] = std::move(items[size_t(i)].path);
}

} // namespace album_files
