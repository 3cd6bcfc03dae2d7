#pragma once

// What the JPEG encoder and the copy that keeps a JPEG's blocks share: libjpeg set up to write into and read from
// byte arrays, the coding a file describes, and 32-bit picture rows.

#include "media/jpegencode.h"

#include <QByteArray>
#include <QImage>

#include <cstdio> // jpeglib.h wants FILE declared

extern "C" {
#include <jpeglib.h>
}

namespace jpeg_encode {
namespace detail {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Format_RGB32 is 0xffRRGGBB in a 32-bit word: B, G, R, FF in memory on a little-endian machine. The fourth byte
// is skipped, which is also how the alpha of an already composed ARGB32 picture is ignored.
constexpr J_COLOR_SPACE kPictureOrder = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kPictureOrder = JCS_EXT_XRGB;
#endif

// The most the output grows by at a time.
constexpr int kLargestOutputStep = 16 * 1024 * 1024;

// Compressed data into a QByteArray that grows as libjpeg fills it.
struct ByteArrayDestination {
    jpeg_destination_mgr base;
    QByteArray *bytes;
    int firstSize;
};
// The compressor writes into `bytes`, which starts with room for `firstSize` bytes (at least 4 KiB).
void setDestination(jpeg_compress_struct *info, ByteArrayDestination *destination, QByteArray *bytes, int firstSize);
void setSource(jpeg_decompress_struct *info, const QByteArray &bytes);

// The coding of a decompressor that has read the header from `bytes` bytes: once the coefficients are read, each
// component's table is the one its scans were decoded with.
void describe(const jpeg_decompress_struct &info, const QByteArray &jpeg, Coding *coding);
// Sets up a compressor for 32-bit picture rows with the coding of `like`, or 4:4:4 YCbCr at `quality` when `like`
// is not valid.
void configure(jpeg_compress_struct *info, const Coding &like, int quality);
// The JFIF APP0 as Qt's JPEG writer fills it: the picture's resolution in dots per inch.
void setDensity(jpeg_compress_struct *info, const QImage &picture);

// The picture in a 32-bit format the compressor takes rows of, converted only when it is in another.
QImage rowsOf(const QImage &picture);
inline JSAMPROW pictureRow(const QImage &picture, int y, int x)
{
    return const_cast<JSAMPROW>(picture.constScanLine(y) + x * 4);
}

} // namespace detail
} // namespace jpeg_encode
