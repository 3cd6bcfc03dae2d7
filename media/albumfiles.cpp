#include "media/albumfiles.h"

#include "media/motionphoto.h"
#include "media/samenamepairing.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace album_files {

namespace {
QString msText(const QDateTime &time)
{
    return QString::number(time.toMSecsSinceEpoch());
}
} // namespace

QString mediaFileVersion(const QString &path)
{
    const QFileInfo info(path);
    QString stamp = QString::number(info.size()) + QLatin1Char('|') + msText(info.lastModified());
    if (!canHaveSameNameVideo(path))
        return stamp;

    stamp += QLatin1Char('|') + msText(QFileInfo(info.absolutePath()).lastModified());
    for (const QString &video : sameNameVideoCandidates(path)) {
        const QFileInfo sibling(video);
        stamp += QLatin1Char('|') + sibling.fileName() + QLatin1Char('|') + QString::number(sibling.size())
            + QLatin1Char('|') + msText(sibling.lastModified());
    }
    return stamp;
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

    std::vector<std::pair<QString, QString>> items;
    items.reserve(size_t(paths.size()));
    for (const QString &path : qAsConst(paths))
        items.emplace_back(QFileInfo(path).fileName(), path);
    std::sort(items.begin(), items.end(), [&collator](const auto &a, const auto &b) {
        const int c = collator.compare(a.first, b.first);
        if (c != 0)
            return c < 0;
        return a.second < b.second;
    });
    for (int i = 0; i < paths.size(); ++i)
        paths[i] = std::move(items[size_t(i)].second);
}

} // namespace album_files
