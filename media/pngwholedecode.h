#pragma once

#include "media/cancelflag.h"

#include <QImage>
#include <QString>

// A whole PNG in one go, for the first paint: its compressed image data is inflated at once with libdeflate
// (several times faster than the streaming inflate every libpng reader does, which is most of a photo
// PNG's decode time), then unfiltered row by row straight into 32-bit RGB or ARGB. Non-interlaced images of
// 8-bit samples only (grey, grey with alpha, RGB, RGBA, palette, and palettes of 1, 2 and 4 bits; tRNS becomes
// alpha), tagged with the colour
// space their iCCP, sRGB or gAMA/cHRM chunks declare, as Qt's PNG reader tags them; a cICP chunk instead
// brings the pixels to sRGB (pngCicpToSrgb). Indices past the end of a short palette are opaque black.
//
// A null image for everything else: another bit depth, interlacing, a damaged or truncated file, a bad
// checksum, an unexpected amount of image data, or a set token. The caller then reads the file the usual
// way, which reports such files as the reader path always has.
QImage decodeWholePng(const QString &path, const CancelFlag &cancel);
