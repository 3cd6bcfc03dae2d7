#include "editor/picturememory.h"

#include <QColorSpace>
#include <QPair>
#include <QThread>
#include <QVector>
#include <QtConcurrent>

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace picture_memory {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Smaller pictures fault little enough as they are.
constexpr size_t kLargeEnough = 8 * kHugePage;
// Threads that share the rows of a large picture at most.
constexpr int kMostBands = 4;

} // namespace

QImage uninitialised(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage(size, format);
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    if (depth < 8 || bytes < kLargeEnough)
        return QImage(size, format);
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory)
        return QImage(size, format);
    // Advice only: without huge pages the memory is as any other.
    ::madvise(memory, rounded, MADV_HUGEPAGE);
    QImage image(static_cast<uchar *>(memory), size.width(), size.height(), bytesPerLine, format,
                 [](void *data) { std::free(data); }, memory);
    if (image.isNull())
        std::free(memory);
    return image;
}

void inBands(int height, size_t bytes, const std::function<void(int first, int end)> &rows)
{
    const int bands =
        bytes < kLargeEnough || height < 2 ? 1 : qBound(1, QThread::idealThreadCount(), qMin(height, kMostBands));
    if (bands == 1) {
        rows(0, height);
        return;
    }
    QVector<QPair<int, int>> parts;
    for (int band = 0; band < bands; ++band)
        parts.append({int(qint64(height) * band / bands), int(qint64(height) * (band + 1) / bands)});
    QtConcurrent::blockingMap(parts, [&rows](const QPair<int, int> &part) { rows(part.first, part.second); });
}

void copyInto(const QImage &source, const QRect &from, QImage *target, const QPoint &at)
{
    const size_t rowBytes = size_t(from.width()) * size_t(source.depth() / 8);
    const size_t fromLeft = size_t(from.left()) * size_t(source.depth() / 8);
    const size_t toLeft = size_t(at.x()) * size_t(target->depth() / 8);
    uchar *const to = target->bits();
    const qsizetype toStride = target->bytesPerLine();
    inBands(from.height(), rowBytes * size_t(from.height()), [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(to + (at.y() + y) * toStride + toLeft, source.constScanLine(from.top() + y) + fromLeft,
                        rowBytes);
    });
}

QImage copyOf(const QImage &picture, const QRect &rect)
{
    const QRect part = rect & picture.rect();
    if (picture.depth() < 8)
        return picture.copy(part);
    QImage copy = uninitialised(part.size(), picture.format());
    if (copy.isNull() || part.isEmpty())
        return copy;
    copyInto(picture, part, &copy, QPoint(0, 0));
    copy.setColorSpace(picture.colorSpace());
    copy.setDotsPerMeterX(picture.dotsPerMeterX());
    copy.setDotsPerMeterY(picture.dotsPerMeterY());
    copy.setOffset(picture.offset());
    for (const QString &key : picture.textKeys())
        copy.setText(key, picture.text(key));
    return copy;
}

} // namespace picture_memory
