/*
 * Cuts a rectangle out of a streamed PNG's tile file without loading the whole picture. Output
 * rows run from top to bottom; each maps back to a source row, whose band comes from the shared
 * cache or the file, and pixels are picked from it without blending. Colours are converted last,
 * on the reduced image. The mutex is held for cache access alone, and each call reads through its
 * own file handle.
 */
#include "media/imagepixelcache.h"

#include "media/decodegeometry.h"

#include <QFile>

#include <cstring>
#include <utility>

using namespace pixel_tiles;

ImagePixelCache::~ImagePixelCache()
{
    if (!path.isEmpty())
        QFile::remove(path);
}

LoadedImage readCachedImageRegion(const std::shared_ptr<ImagePixelCache> &cache, const QRect &sourceRect,
                                  int maxDimension, const CancelFlag &cancel)
{
    LoadedImage result;
    if (!cache || isCancelled(cancel))
        return result;
    const QRect region = sourceRect.intersected(QRect(QPoint(0, 0), cache->size));
    if (region.isEmpty())
        return result;
    result.sourceSize = cache->size;

    const QSize outputSize = decode_geometry::shrinkToFit(region.size(), decode_geometry::clampDimension(maxDimension));
    QImage output(outputSize, QImage::Format_RGBA8888);
    if (output.isNull())
        return result;
    output.fill(Qt::transparent);

    QFile file(cache->path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return result;

    const int columns = tileColumns(cache->size.width());
    const int firstColumn = region.left() / kTileWidth;
    const int lastColumn = region.right() / kTileWidth;
    // Holds the needed tiles of one band, tile after tile as in the file, so one read fetches
    // them. A region from x 600 to 1600 touches columns 1 to 3 and takes 393216 bytes.
    QByteArray span((lastColumn - firstColumn + 1) * kTileBytes, '\0');
    qint64 spanBand = -1;
    const bool fullWidth = outputSize.width() == region.width();

    for (int i = 0; i < outputSize.height(); ++i) {
        if (isCancelled(cancel))
            return LoadedImage();
        // With 1000 source rows in 250 output rows, every fourth row is taken. y never decreases,
        // so the first row past rowsWritten can end the loop.
        const int y = region.top() + int(qint64(i) * region.height() / outputSize.height());
        if (y >= cache->rowsWritten) {
            result.partial = true;
            break;
        }
        const qint64 band = y / kTileHeight;
        if (band != spanBand) {
            const qint64 key = (band << 32) | (qint64(firstColumn) << 16) | qint64(lastColumn);
            bool found = false;
            {
                // Even a lookup needs the lock, because QCache::object reorders its entries, and
                // the copy must be made before another thread can evict the array.
                std::lock_guard<std::mutex> lock(cache->mutex);
                if (const QByteArray *cached = cache->bands.object(key)) {
                    span = *cached;
                    found = true;
                }
            }
            if (!found) {
                // The read runs outside the lock; span.data() detaches first, so an array shared
                // with the cache is not overwritten.
                if (!file.seek(tileOffset(band, columns, firstColumn))
                    || file.read(span.data(), span.size()) != span.size()) {
                    result.image = QImage();
                    return result;
                }
                std::lock_guard<std::mutex> lock(cache->mutex);
                cache->bands.insert(key, new QByteArray(span), span.size());
            }
            spanBand = band;
        }

        const char *bandRow = span.constData() + qint64(y - band * kTileHeight) * kTileRowBytes;
        uchar *out = output.scanLine(i);
        if (fullWidth) {
            int x = region.left();
            while (x <= region.right()) {
                const int column = x / kTileWidth;
                const int runEnd = qMin(region.right() + 1, (column + 1) * kTileWidth);
                // At x 600 with firstColumn 1 this points 352 bytes into the tile row, and the run
                // copies 424 pixels up to x 1024, where the next tile begins.
                const char *from = bandRow + qint64(column - firstColumn) * kTileBytes + (x % kTileWidth) * kBytesPerPixel;
                std::memcpy(out + (x - region.left()) * kBytesPerPixel, from, size_t(runEnd - x) * kBytesPerPixel);
                x = runEnd;
            }
        } else {
            for (int j = 0; j < outputSize.width(); ++j) {
                const int x = region.left() + int(qint64(j) * region.width() / outputSize.width());
                const char *from = bandRow + qint64(x / kTileWidth - firstColumn) * kTileBytes + (x % kTileWidth) * kBytesPerPixel;
                std::memcpy(out + j * kBytesPerPixel, from, kBytesPerPixel);
            }
        }
    }

    if (cache->cicp.isUsable()) {
        result.image = pngCicpToSrgb(std::move(output), cache->cicp, cancel);
        return result;
    }
    if (cache->colorSpace.isValid())
        output.setColorSpace(cache->colorSpace);
    result.image = viewerSrgbImage(std::move(output));
    return result;
}
