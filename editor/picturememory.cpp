#include "editor/picturememory.h"

#include <QColorSpace>

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace picture_memory {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Smaller pictures fault little enough as they are.
constexpr size_t kLargeEnough = 8 * kHugePage;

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

QImage copyOf(const QImage &picture, const QRect &rect)
{
    const QRect part = rect & picture.rect();
    if (picture.depth() < 8)
        return picture.copy(part);
    QImage copy = uninitialised(part.size(), picture.format());
    if (copy.isNull() || part.isEmpty())
        return copy;
    const size_t pixelBytes = size_t(picture.depth() / 8);
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(copy.scanLine(y), picture.constScanLine(part.top() + y) + size_t(part.left()) * pixelBytes,
                    size_t(part.width()) * pixelBytes);
    copy.setColorSpace(picture.colorSpace());
    copy.setDotsPerMeterX(picture.dotsPerMeterX());
    copy.setDotsPerMeterY(picture.dotsPerMeterY());
    copy.setOffset(picture.offset());
    for (const QString &key : picture.textKeys())
        copy.setText(key, picture.text(key));
    return copy;
}

} // namespace picture_memory
