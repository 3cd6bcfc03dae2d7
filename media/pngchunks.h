#pragma once

#include <QString>
#include <QtGlobal>

// libpng allocates and clears the declared length of an ancillary chunk (text, suggested palette,
// calibration, scale, EXIF, ICC profile...) before it reads a byte of it, and in a release build a length
// over its chunk limit is only a warning. A 57-byte file that declares a 1 GiB text chunk therefore costs a
// gigabyte and seconds in Qt's PNG reader and in the streaming decoder alike. Both paths run this check first.

// The largest ancillary chunk a PNG may carry here.
constexpr qint64 kMaxPngAncillaryChunkBytes = 8 * 1024 * 1024;

// Walks the chunk headers of the PNG at `path` without reading chunk data. Empty when the file is no PNG (the
// decoders report that) or when every ancillary chunk lies inside the file and within the bound above;
// otherwise the reason. A critical chunk cut off by the end of the file (a partial download) is left to the
// decoders, which keep the rows they can read.
QString pngChunkLengthError(const QString &path);

// Whether Qt's PNG reader misreads the PNG at `path`: a 16-bit RGB image with a tRNS colour key comes out of
// Qt 5.15's reader with its samples shifted across channels and pixels, and a palette image with fewer
// entries than its bit depth can index shows indices past the end in the colour of the first entry (libpng
// shows them opaque black). Such a file is decoded by the program's own decoders instead. False for anything
// else, and for a file that is no PNG.
bool pngMisreadByQt(const QString &path);
