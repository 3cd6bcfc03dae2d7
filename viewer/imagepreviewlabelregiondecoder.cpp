// The canvas's default region decoder: sharp detail is cut from a streamed PNG's tile cache when there is
// one, and decoded from the file otherwise.

#include "viewer/imagepreviewlabel.h"

#include "media/imagedecode.h"
#include "media/imagepixelcache.h"

ImagePreviewLabel::RegionDecoder ImagePreviewLabel::defaultRegionDecoder()
{
    return [](const QString &path, const std::shared_ptr<ImagePixelCache> &cache, const QRect &region, int target,
              const CancelFlag &cancel) {
        if (cache)
            return readCachedImageRegion(cache, region, target, cancel);
        return loadViewerImageRegion(path, region, target, cancel);
    };
}
