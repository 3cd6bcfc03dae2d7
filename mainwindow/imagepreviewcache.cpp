#include "mainwindow/imagepreviewcache.h"

#include "media/motionphoto.h"

#include <QFileInfo>

bool ImagePreviewCache::decodesDetailFromFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

qint64 ImagePreviewCache::costKiB(const QImage &image)
{
    return (qint64(image.sizeInBytes()) + 1023) / 1024;
}

LoadedImage ImagePreviewCache::recordToRemember(const QString &path, const LoadedImage &record)
{
    LoadedImage copy = record;
    if (!copy.scalingSource.isNull() && decodesDetailFromFile(path)) {
        copy.image = copy.scalingSource;
        copy.downscaled = copy.scalingSource.size() != copy.sourceSize;
    }
    return copy;
}

LoadedImage lookupImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                               const QString &version, document_version::Version *fileVersion)
{
    // object() moves a found entry to the front of the eviction order.
    const ImagePreviewCache::Entry *entry = cache.object(path);
    if (!entry)
        return LoadedImage();
    if (entry->mediaVersion == version && pairedMotionPhotoUnchanged(entry->image.motion)) {
        if (fileVersion)
            *fileVersion = entry->version;
        return entry->image;
    }
    cache.remove(path);
    return LoadedImage();
}

bool storeImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                       const QString &version, LoadedImage record, bool prefetched,
                       const document_version::Version &fileVersion)
{
    return storeImagePreview(cache, path, version, std::move(record),
                             prefetched ? ImagePreviewCache::Insert::Prefetched : ImagePreviewCache::Insert::Shown,
                             QString(), fileVersion);
}

bool storeImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                       const QString &version, LoadedImage record, ImagePreviewCache::Insert kind,
                       const QString &keep, const document_version::Version &fileVersion)
{
    // These are decoded again at each show: partial files may still grow, animations play from the file,
    // and SVG documents are painted from their source.
    if (record.image.isNull() || record.partial || record.animated || !record.svgData.isEmpty())
        return false;
    record.pixelCache.reset();
    record.scalingSource = QImage();

    // The file's bytes are kept beside the pixels: they count too.
    auto entryCost = [](const QImage &image, const document_version::Version &kept) {
        return ImagePreviewCache::costKiB(image) + (qint64(kept.content.size()) + 1023) / 1024;
    };
    const qint64 cost = entryCost(record.image, fileVersion);
    if (cost > cache.maxCost())
        return false;
    if (kind == ImagePreviewCache::Insert::Prefetched) {
        // Fetching away from the user's direction never pushes out what the user has already seen.
        if (!cache.contains(path) && cost > cache.maxCost() - cache.totalCost())
            return false;
    } else if (kind == ImagePreviewCache::Insert::PrefetchedAhead && !keep.isEmpty() && keep != path) {
        // The image the user is heading to may push out older entries, but the shown one must survive: the
        // insert evicts from the least recently used end, so the kept entry goes to the front and the record
        // is refused when even the kept entry alone leaves no room for it.
        if (const ImagePreviewCache::Entry *kept = cache.object(keep)) {
            if (cost + entryCost(kept->image.image, kept->version) > cache.maxCost())
                return false;
        }
    }
    return cache.insert(path, new ImagePreviewCache::Entry{version, record, fileVersion}, int(cost));
}
