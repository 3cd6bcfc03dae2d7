#pragma once

#include "media/mediarecords.h"

#include <QCache>
#include <QString>

// The window's cache of decoded images by absolute path: cost in KiB of pixel data, least recently used out
// first; an entry counts only while the file's media version is the one it was stored with.
namespace ImagePreviewCache {

// 96 MiB of pixel data.
constexpr int maxCostKiB = 98304;

// PNG and JPEG files: a downscaled view of them decodes zoomed-in detail from the file itself, so the cache
// keeps only their display-sized preview.
bool decodesDetailFromFile(const QString &path);

struct Entry {
    QString mediaVersion;
    // The decoded record without its pixel cache and without its preview image.
    LoadedImage image;
};

} // namespace ImagePreviewCache

// The cached record of the path when its stored version equals the given one; a stale entry is removed.
// A miss gives an empty record (null image).
LoadedImage lookupImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                               const QString &version);

// Stores the record (without its pixel cache and preview image) under the path; refuses partial, animated
// and SVG records and any record costing more than the whole cache. A prefetched record goes only into free
// room unless its path is cached already; any other insert evicts the least recently used entries.
bool storeImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                       const QString &version, LoadedImage record, bool prefetched);
