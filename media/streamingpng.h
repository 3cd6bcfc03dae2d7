#pragma once

#include "media/cancelflag.h"
#include "media/mediarecords.h"

#include <QRect>
#include <QString>

#include <functional>

// Decodes a PNG row by row with libpng without ever holding the full raster: a preview of `sourceRect`
// (a null rectangle means the whole image) fitted to maxDimension (already clamped to 1..4096 by the
// caller) by nearest-neighbour sampling. For a whole image with allowPixelCache, every row also goes into
// a temporary tile file whose ImagePixelCache travels in the result for later region reads. An interlaced
// (Adam7) PNG is read pass by pass into the preview and gets no tile file: its rows do not arrive in order.
void loadStreamingPngRegion(LoadedImage &result, const QString &path, int maxDimension, const QRect &sourceRect,
                            bool allowPixelCache, const CancelFlag &cancel);

// Test seam: replaces the free-space probe of the temporary folder (bytes available on the volume of the
// given folder). An empty function restores the real probe.
void setPixelCacheSpaceProbe(std::function<qint64(const QString &tempFolder)> probe);
