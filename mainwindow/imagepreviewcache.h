#pragma once

#include "media/mediarecords.h"

#include <QCache>
#include <QString>

// The window's cache of decoded images by absolute path: cost in KiB of pixel data, least recently used out
// first; an entry counts only while the file's media version is the one it was stored with.
namespace ImagePreviewCache {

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
