// The canvas's default region decoder: sharp detail is cut from a streamed PNG's tile cache when there is
// one, and decoded from the file otherwise.

#include "viewer/imagepreviewlabel.h"

// The decoders arrive with the media library's decode entry; until it is in the build the canvas decodes
// no detail (paints keep the reduced image). Once both headers are present the real decoders are bound.
#if __has_include("media/imagedecode.h") && __has_include("media/imagepixelcache.h")
#include "media/imagedecode.h"
#include "media/imagepixelcache.h"
#define ORVEX_CANVAS_HAS_REGION_DECODERS 1
#endif

ImagePreviewLabel::RegionDecoder ImagePreviewLabel::defaultRegionDecoder()
{
#ifdef ORVEX_CANVAS_HAS_REGION_DECODERS
    return [](const QString &path, const std::shared_ptr<ImagePixelCache> &cache, const QRect &region, int target,
              const CancelFlag &cancel) {
        if (cache)
            return readCachedImageRegion(cache, region, target, cancel);
        return loadViewerImageRegion(path, region, target, cancel);
    };
#else
    return [](const QString &, const std::shared_ptr<ImagePixelCache> &, const QRect &, int, const CancelFlag &) {
        return LoadedImage();
    };
#endif
}
