#pragma once

#include "app/documentversion.h"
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
    // The version the picture was decoded from (its bytes and stamp), which an edit of it starts from
    // (unknown when none was given).
    document_version::Version version;
};

// How a record enters the cache.
enum class Insert {
    // Shown or decoded for a swipe: evicts least recently used entries as needed.
    Shown,
    // Fetched ahead away from the user's direction: only into free room.
    Prefetched,
    // Fetched ahead in the user's direction: evicts least recently used entries, but never the kept path's.
    PrefetchedAhead,
};

// The cost of a record's image in KiB, rounded up.
qint64 costKiB(const QImage &image);

// What the cache keeps of a decoded record of the path: for PNG and JPEG files with a preview image, that
// preview stands in for the image (the canvas decodes detail from the file).
LoadedImage recordToRemember(const QString &path, const LoadedImage &record);

} // namespace ImagePreviewCache

// The cached record of the path when its stored version equals the given one and its paired motion video is
// unchanged; a stale entry is removed. A hit moves the entry to the front and gives the file version it was
// stored with to *fileVersion (when given). A miss gives an empty record.
LoadedImage lookupImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                               const QString &version, document_version::Version *fileVersion = nullptr);

// Stores the record (without its pixel cache and preview image) under the path; refuses partial, animated
// and SVG records and any record costing more than the whole cache. A prefetched record goes only into free
// room unless its path is cached already; any other insert evicts the least recently used entries. fileVersion
// is what the record was decoded from; its bytes count in the entry's cost.
bool storeImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                       const QString &version, LoadedImage record, bool prefetched,
                       const document_version::Version &fileVersion = document_version::Version());

// The same with the insert's kind; `keep` is the path that a PrefetchedAhead insert must not evict (the
// shown image). A PrefetchedAhead record that fits only by evicting `keep` is refused.
bool storeImagePreview(QCache<QString, ImagePreviewCache::Entry> &cache, const QString &path,
                       const QString &version, LoadedImage record, ImagePreviewCache::Insert kind,
                       const QString &keep = QString(),
                       const document_version::Version &fileVersion = document_version::Version());
