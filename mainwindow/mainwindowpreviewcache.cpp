#include "mainwindow/mainwindow.h"

#include "media/albumfiles.h"
#include "media/motionphoto.h"

#include <QFileInfo>
#include <QThreadPool>

bool ImagePreviewCache::decodesDetailFromFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

LoadedImage lookupImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                               const QString &version)
{
    // object() moves a found entry to the front of the eviction order.
    const ImagePreviewCache::Entry *entry = cache.object(path);
    if (!entry)
        return LoadedImage();
    if (entry->mediaVersion == version && pairedMotionPhotoUnchanged(entry->image.motion))
        return entry->image;
    cache.remove(path);
    return LoadedImage();
}

bool storeImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                       const QString &version, LoadedImage record, bool prefetched)
{
    // These are decoded again at each show: partial files may still grow, animations play from the file,
    // and SVG documents are painted from their source.
    if (record.image.isNull() || record.partial || record.animated || !record.svgData.isEmpty())
        return false;
    record.pixelCache.reset();
    record.scalingSource = QImage();

    const qint64 cost = (qint64(record.image.sizeInBytes()) + 1023) / 1024;
    if (cost > cache.maxCost())
        return false;
    // Fetching ahead never pushes out what the user has already seen.
    if (prefetched && !cache.contains(path) && cost > cache.maxCost() - cache.totalCost())
        return false;
    return cache.insert(path, new ImagePreviewCache::Entry{version, record}, int(cost));
}

bool MainWindow::rememberImagePreview(const QString &path, const LoadedImage &record, bool prefetched)
{
    LoadedImage copy = record;
    if (!copy.scalingSource.isNull() && ImagePreviewCache::decodesDetailFromFile(path)) {
        copy.image = copy.scalingSource;
        copy.downscaled = copy.scalingSource.size() != copy.sourceSize;
    }
    return storeImagePreview(m_previewCache, path, album_files::mediaFileVersion(path), copy, prefetched);
}

// Neighbour prefetch and swipe neighbours are not part of this build yet: nothing is fetched ahead, and a
// swipe finds no neighbour to slide in.
void MainWindow::prefetchAdjacentImages()
{
}

void MainWindow::doPrefetch()
{
}

void MainWindow::requestSlideNeighbor(int, std::function<void(QImage, std::function<void()>)> reply)
{
    reply(QImage(), std::function<void()>());
}

QThreadPool *MainWindow::adjacentImagePool()
{
    static QThreadPool pool;
    static const bool limited = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(limited);
    return &pool;
}
