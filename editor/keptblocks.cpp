/*
 * Fills chosen blocks of a grid-sized picture with pixels decoded from the photo's JPEG bytes.
 * blocksAround() widens a drawn area to whole MCUs; decode() splits such a rectangle into bands,
 * decodes each with the margin of decodedAround() and copies it without the margin; decodeAhead()
 * runs the same on the global pool. Bands write to separate rows of one buffer, so the pixels need
 * no lock.
 */
#include "editor/keptblocks.h"

#include "editor/savedpixels.h"
#include "media/cancelflag.h"
#include "media/jpegdecode.h"

#include <QThread>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <atomic>
#include <cstring>

namespace kept_blocks {

// Edges move outwards to multiples of the MCU size, then stop at the grid's end. With MCUs 16 wide
// in a grid 100 wide, columns 20 to 50 become 16 to 63, and 90 to 97 become 80 to 99.
QRect blocksAround(const QRect &area, const QRect &grid, int orientation, const QSize &mcu)
{
    const QRect around = saved_pixels::storedRect(area, grid.size(), orientation);
    return QRect(QPoint(around.left() / mcu.width() * mcu.width(), around.top() / mcu.height() * mcu.height()),
                 QPoint(qMin((around.right() / mcu.width() + 1) * mcu.width(), grid.width()) - 1,
                        qMin((around.bottom() / mcu.height() + 1) * mcu.height(), grid.height()) - 1));
}

QRect decodedAround(const QRect &blocks, const QRect &grid, const jpeg_encode::Coding &coding)
{
    const QSize mcu = coding.mcuSize();
    return blocks.translated(grid.topLeft())
        .adjusted(-mcu.width(), -mcu.height(), mcu.width(), mcu.height())
        .intersected(QRect(QPoint(0, 0), coding.size));
}

GridPixels pixelsOf(QImage *picture)
{
    return {picture->bits(), picture->bytesPerLine()};
}

bool decode(const QByteArray &content, const jpeg_encode::Coding &coding, const QRect &grid, const QRect &blocks,
            const GridPixels &pixels, QColorSpace *space)
{
    constexpr int kLeastBandRows = 8; // MCU rows: below this a band's margin costs more than its thread gains
    const int mcuHeight = coding.mcuSize().height();
    const int rows = (blocks.height() + mcuHeight - 1) / mcuHeight;
    // A progressive photo's every scan is read whole before its first row comes out, into coefficients of the
    // whole picture: each band would read and hold all of it again. It is decoded in one.
    const int bands = coding.progressive ? 1 : qBound(1, qMin(QThread::idealThreadCount(), 4), qMax(1, rows / kLeastBandRows));
    QVector<QRect> parts;
    for (int band = 0; band < bands; ++band) {
        // Cuts fall on whole MCU rows: 20 rows of 16 pixels in two bands split at 160. The last
        // band ends at the rectangle's own bottom, as the grid may cut its last MCU row short.
        const int top = blocks.top() + rows * band / bands * mcuHeight;
        const int bottom =
            band + 1 == bands ? blocks.bottom() + 1 : blocks.top() + rows * (band + 1) / bands * mcuHeight;
        parts.append(QRect(blocks.left(), top, blocks.width(), bottom - top));
    }
    uchar *const bits = pixels.bits;
    const qsizetype stride = pixels.stride;
    std::atomic<bool> failed{false};
    const auto decodePart = [&](const QRect &part) {
        jpeg_decode::Request request;
        request.region = decodedAround(part, grid, coding);
        request.applyOrientation = false;
        const QImage decoded = jpeg_decode::decode(content, request, CancelFlag()).image;
        // With another size, a null image included, the copy below could read outside the decoded
        // rows. The whole decode then reports false, though other bands may already be written.
        if (decoded.size() != request.region.size()) {
            failed = true;
            return;
        }
        // Where the band starts inside what was decoded: one MCU in, or less where the photo's
        // edge clipped the margin.
        const QPoint from = part.topLeft() + grid.topLeft() - request.region.topLeft();
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(bits + (part.top() + y) * stride + qsizetype(part.left()) * 4,
                        decoded.constScanLine(from.y() + y) + qsizetype(from.x()) * 4, size_t(part.width()) * 4);
        // Every band is in the one colour space: the first one says it.
        if (part == parts.first())
            *space = decoded.colorSpace();
    };
    if (parts.size() == 1)
        decodePart(parts.first());
    else
        QtConcurrent::blockingMap(parts, decodePart);
    return !failed;
}

QFuture<DecodedAhead> decodeAhead(const QByteArray &content, const jpeg_encode::Coding &coding, const QRect &grid,
                                  const QRect &blocks, const GridPixels &pixels)
{
    // Captured by value, so the caller's arguments may go away while the task runs; `pixels` still
    // points into the caller's picture.
    return QtConcurrent::run(QThreadPool::globalInstance(), [content, coding, grid, blocks, pixels] {
        DecodedAhead decoded;
        decoded.blocks = blocks;
        decoded.decoded = decode(content, coding, grid, blocks, pixels, &decoded.space);
        return decoded;
    });
}

} // namespace kept_blocks
