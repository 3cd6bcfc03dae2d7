#pragma once

#include "media/jpegencode.h"

#include <QByteArray>
#include <QColorSpace>
#include <QFuture>
#include <QImage>
#include <QRect>
#include <QSize>

// The photo's own pixels around a drawing, for a JPEG saved over a JPEG on its block grid: only the blocks
// around what the edit changed are decoded and coded anew, into a picture of the grid's size whose other pixels
// are never filled (the coder copies those blocks as they were coded). Reentrant; any thread.
namespace kept_blocks {

// The whole MCUs of the stored picture (in pixels of the block grid `grid`) around `area` of the saved
// picture, which shows the stored pixels turned by the EXIF `orientation`.
QRect blocksAround(const QRect &area, const QRect &grid, int orientation, const QSize &mcu);

// What is decoded of the photo for `blocks` of the grid: the blocks with one of margin, within the photo. A
// block at the edge of what is decoded has its colour upsampled without its neighbours; with the margin each
// block comes out as from the whole photo, whichever others are decoded with it, so two saves code a block they
// both draw alike the same way.
QRect decodedAround(const QRect &blocks, const QRect &grid, const jpeg_encode::Coding &coding);

// Where the pixels of a picture of the grid's size lie, written through from any thread (a picture itself would
// copy them first when shared).
struct GridPixels
{
    uchar *bits = nullptr;
    qsizetype stride = 0;
};
GridPixels pixelsOf(QImage *picture);

// Decodes the blocks `blocks` of the grid `grid` into `pixels` (of a 32-bit picture of the grid's size, in the
// stored orientation) where they lie, each band of rows with its margin on a thread of its own; *space is set to
// the colour space the photo's pixels are in. False when the photo cannot be decoded there.
bool decode(const QByteArray &content, const jpeg_encode::Coding &coding, const QRect &grid, const QRect &blocks,
            const GridPixels &pixels, QColorSpace *space);

// What was decoded of the photo into the picture its kept blocks are coded from, before the save knew which of
// them it codes anew: the blocks around where the edit drew.
struct DecodedAhead
{
    QRect blocks;
    QColorSpace space;
    bool decoded = false;
};
// decode() of `blocks` on the global pool, while the caller goes on (flattening the edit). The pixels must stay
// until the future is finished.
QFuture<DecodedAhead> decodeAhead(const QByteArray &content, const jpeg_encode::Coding &coding, const QRect &grid,
                                  const QRect &blocks, const GridPixels &pixels);

} // namespace kept_blocks
