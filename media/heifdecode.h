#pragma once

#include "media/cancelflag.h"
#include "media/heifdisplaycolor.h"
#include "media/mediarecords.h"

#include <QImage>
#include <QString>

class QThreadPool;
struct heif_image;

// Decodes the primary image of a HEIC, HEIF or AVIF file with libheif into 8-bit sRGB: whole when the
// decoded pixels fit the byte budget (or the file has no tiling), else tile by tile, each tile scaled into a
// preview that fits min(maxDimension clamped to 1..4096, the budget's square side). Sets `failureKind`.
LoadedImage loadHeifImage(const QString &path, int maxDimension, qint64 byteBudget, const CancelFlag &cancel);

// A quick first look at a HEIF photo while its full decode runs: the thumbnail image that phones store beside
// the primary one, decoded, turned, mirrored and cropped as the primary image is, in display colours.
// `sourceSize` is the primary's displayed size and `downscaled` is set. The empty record when the file has no
// thumbnail, when the primary is too small for one to pay off, when the thumbnail's shape does not match the
// primary's, when anything fails, or when the token is set.
LoadedImage loadHeifThumbnail(const QString &path, const CancelFlag &cancel);

// The primary image as the file stores its colours: 8 bits a channel, turned, mirrored and cropped as the
// file says, in the colour space of its embedded ICC profile (the image is tagged with it; untagged without
// one), with no conversion to display colours. A null image for an HDR picture, on failure or when the token
// is set.
QImage loadHeifStoredPixels(const QString &path, const CancelFlag &cancel);

// The pool on which the tiles of every decode run, shared by all decodes so that concurrent ones (the shown
// image, prefetch, thumbnails, detail) never hold more than its few threads between them. Process-wide.
QThreadPool *heifTilePool();

// One decoded libheif image (interleaved RGBA, 8 bit, or 16 bit little-endian when `wide`) to sRGB.
QImage heifImageToQImage(const heif_image *image, bool hasAlpha, bool wide, const HeifDisplayColor &color,
                         const CancelFlag &cancel);

// "HEIC/HEIF: <message>", or the fallback when libheif gave no message.
QString heifErrorText(const char *message, const QString &fallback);
