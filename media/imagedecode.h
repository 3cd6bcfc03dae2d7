#pragma once

#include "media/cancelflag.h"
#include "media/mediarecords.h"

#include <QRect>
#include <QString>
#include <QStringList>

// Decodes any supported still image into a LoadedImage. maxDimension is the largest side the caller wants to
// paint; byteBudget the largest full-size decode (4 bytes a pixel) it accepts; allowPixelCache lets a very
// large PNG keep its rows in a temporary tile file for later detail reads. A set token gives the empty record.
//
// What the picture is for. Pixels (editing, anything that works on the pixels): a picture within the budget
// is decoded at full size. Display (the shown image, prefetches, swipe neighbours): a JPEG larger than the box
// is reduced in the decoder to the largest eighth of its size that fits the box, with no full-size buffer and
// no smooth downscale; zooming in past it decodes sharp regions of the file (loadViewerImageRegion).
enum class DecodePurpose { Pixels, Display };
LoadedImage loadViewerImage(const QString &path, int maxDimension, qint64 byteBudget, bool allowPixelCache,
                            const CancelFlag &cancel, DecodePurpose purpose = DecodePurpose::Pixels);

// A quick first look at a large JPEG while its full decode runs: libjpeg decodes at 1/8, 1/4, 3/8 or 1/2 of
// the size, the smallest of them that still covers `area` (device pixels) with the picture fitted into it.
// `sourceSize` is the picture's displayed size and `downscaled` is set. The empty record when the file is
// no JPEG, when it is too small for a reduced decode to pay off, when it cannot be read, or when the token is set.
LoadedImage loadReducedJpeg(const QString &path, const QSize &area, const CancelFlag &cancel);

// A JPEG scaled to `storedSize` (in the stored orientation, as a reader's scaled size is) and then turned as
// its EXIF orientation says, for a small picture such as a thumbnail tile: the smallest reduction in the
// decoder that covers the size, then a smooth scale, as a reader's scaled read gives it, but with the
// program's own colour handling (a CMYK picture through its CMYK profile), in sRGB. A null image when the
// file is no JPEG the decoder can read, or when the token is set. *refused, when given, says whether the decoder
// refused the file as damaged or too large before allocating what its frame declares: no other reader should
// try it then.
QImage loadJpegAtSize(const QString &path, const QSize &storedSize, const CancelFlag &cancel, bool *refused = nullptr);

// The first look at any photo while its full decode runs: the reduced decode of a large JPEG, or the thumbnail
// image a HEIF photo carries (loadHeifThumbnail), enlarged to fill `area` as far as the photo will; the
// empty record when the file has neither.
LoadedImage loadFirstLook(const QString &path, const QSize &area, const CancelFlag &cancel);

// Decodes exactly `sourceRect` (clipped to the image) of a PNG or an untransformed JPEG, scaled down to fit
// maxDimension; `sourceSize` is the whole image's size.
LoadedImage loadViewerImageRegion(const QString &path, const QRect &sourceRect, int maxDimension, const CancelFlag &cancel);

// The whole of a JPEG at full size for the canvas's detail once a photo has stayed on screen: decoded in
// horizontal bands on `threads` threads, turned as the file says and brought to sRGB exactly as
// loadViewerImageRegion brings its regions, so that detail cut from it equals a region decode. `sourceSize` is
// the shown size. The empty record (no error) for a file that is no JPEG or has more than `maxPixels`
// pixels; an error for a damaged or cut-off file; the empty record when the token is set.
LoadedImage loadWholeJpeg(const QString &path, qint64 maxPixels, int threads, const CancelFlag &cancel);

// The picture as the file stores its colours, for writing the photo's own values back: 8 bits a channel,
// upright as the file's orientation says, in the colour space the file names (the image is tagged with it),
// with no conversion to display colours; at full size, whatever its size. A null image when the file cannot be
// read so (an HDR picture, an SVG, an archive), or when the token is set. Any thread.
QImage loadStoredPixels(const QString &path, const CancelFlag &cancel);

// Suffixes decoded by the program's own decoders rather than Qt's image readers.
QStringList nativeImageSuffixes();
bool isNativeImageFile(const QString &path);
