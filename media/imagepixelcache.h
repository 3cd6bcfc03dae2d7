#pragma once

#include "media/cancelflag.h"
#include "media/mediarecords.h"
#include "media/pngcicp.h"

#include <QByteArray>
#include <QCache>
#include <QColorSpace>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <mutex>

// Layout of the temporary tile file of a streamed PNG. No header: bands of 64 source rows follow each other
// from the top; a band holds ceil(width / 512) tiles side by side; a tile is 512 x 64 straight-alpha RGBA
// pixels, row after row. Bytes right of the image and rows below the last decoded row are zero.
namespace pixel_tiles {
constexpr int kTileWidth = 512;
constexpr int kTileHeight = 64;
constexpr int kBytesPerPixel = 4;
constexpr int kTileRowBytes = kTileWidth * kBytesPerPixel;       // 2048
constexpr qint64 kTileBytes = qint64(kTileRowBytes) * kTileHeight; // 131072

// Tiles per band: ceil(width / 512), at least 1.
inline int tileColumns(int width)
{
    return width <= 0 ? 1 : (width + kTileWidth - 1) / kTileWidth;
}
inline qint64 bandCount(int height)
{
    return height <= 0 ? 0 : (qint64(height) + kTileHeight - 1) / kTileHeight;
}
// Size of a complete tile file for an image of this size.
inline qint64 fileBytes(const QSize &size)
{
    return bandCount(size.height()) * tileColumns(size.width()) * kTileBytes;
}
// File offset of the first byte of tile column `column` in band `band`; 64-bit because files pass 2 GiB.
inline qint64 tileOffset(qint64 band, int columns, int column)
{
    return (band * columns + column) * kTileBytes;
}
} // namespace pixel_tiles

// The temporary tile file of a whole streamed PNG, shared by the decode result, its copies and the canvas.
// It is filled once by the decoder before it is published and never changes afterwards; only the cache of
// band spans read back from the file changes, under `mutex`. The file is deleted with the last owner.
class ImagePixelCache
{
public:
    ImagePixelCache() = default;
    ~ImagePixelCache();
    ImagePixelCache(const ImagePixelCache &) = delete;
    ImagePixelCache &operator=(const ImagePixelCache &) = delete;

    QString path;
    QSize size = QSize(-1, -1);
    QColorSpace colorSpace;
    PngCicp cicp; // when usable, it decides the colours instead of colorSpace
    int rowsWritten = 0;
    std::mutex mutex; // a standard mutex, so thread checkers see the locking
    QCache<qint64, QByteArray> bands{67108864};
};

// Cuts `sourceRect` (clipped to the cached image) out of the tile file, scaled to fit maxDimension (clamped
// to 1..4096). Rows the file does not hold come back transparent with `partial` set; an unreadable file
// gives a null image. Never an error text.
LoadedImage readCachedImageRegion(const std::shared_ptr<ImagePixelCache> &cache, const QRect &sourceRect,
                                  int maxDimension, const CancelFlag &cancel);
