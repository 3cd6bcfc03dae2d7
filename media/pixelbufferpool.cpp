#include "media/pixelbufferpool.h"

#include <QColorSpace>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <deque>

namespace pixel_buffers {

namespace {

// Below this a buffer comes from the ordinary heap, which reuses small blocks by itself.
constexpr qint64 kSmallestPooled = 4LL << 20;
// What the pool keeps for reuse: one reduced 24 MP photo and change.
constexpr qint64 kKeptBytes = 48LL << 20;
// A kept buffer serves a request of at least half its size, so little of it is wasted.
constexpr qint64 kMostWaste = 2;

struct Block {
    void *data = nullptr;
    qint64 capacity = 0;
};

struct Pool {
    QMutex mutex;
    std::deque<Block> kept; // oldest first
    qint64 keptBytes = 0;
};

Pool &pool()
{
    // Never destroyed: images may let go of their buffers while other statics are torn down at exit.
    static Pool *instance = new Pool;
    return *instance;
}

void giveBack(void *info)
{
    auto *block = static_cast<Block *>(info);
    Pool &p = pool();
    std::deque<Block> dropped;
    {
        QMutexLocker lock(&p.mutex);
        if (block->capacity <= kKeptBytes) {
            while (!p.kept.empty() && p.keptBytes + block->capacity > kKeptBytes) {
                dropped.push_back(p.kept.front());
                p.keptBytes -= p.kept.front().capacity;
                p.kept.pop_front();
            }
            p.kept.push_back(*block);
            p.keptBytes += block->capacity;
        } else {
            dropped.push_back(*block);
        }
    }
    for (const Block &b : dropped)
        std::free(b.data);
    delete block;
}

} // namespace

QImage allocate(const QSize &size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const qint64 bytesPerLine = qint64(size.width()) * 4;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < kSmallestPooled || bytesPerLine > 0x7fffffff)
        return QImage(size, format);

    Block block;
    {
        Pool &p = pool();
        QMutexLocker lock(&p.mutex);
        auto best = p.kept.end();
        for (auto it = p.kept.begin(); it != p.kept.end(); ++it) {
            if (it->capacity >= bytes && it->capacity <= bytes * kMostWaste
                && (best == p.kept.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != p.kept.end()) {
            block = *best;
            p.keptBytes -= best->capacity;
            p.kept.erase(best);
        }
    }
    if (!block.data) {
        block.data = std::malloc(size_t(bytes));
        block.capacity = bytes;
        if (!block.data)
            return QImage();
    }
    auto *info = new Block(block);
    QImage image(static_cast<uchar *>(block.data), size.width(), size.height(), int(bytesPerLine), format, giveBack,
                 info);
    if (image.isNull())
        giveBack(info);
    return image;
}

QImage view(const QImage &image, const QRect &rect)
{
    const QRect part = rect.intersected(image.rect());
    if (part.isEmpty() || image.depth() != 32)
        return QImage();
    if (part == image.rect())
        return image;
    auto *owner = new QImage(image);
    // constBits: the part must not detach the whole image it lives in.
    uchar *first = const_cast<uchar *>(owner->constBits()) + part.y() * owner->bytesPerLine() + part.x() * 4;
    QImage result(first, part.width(), part.height(), int(owner->bytesPerLine()), owner->format(),
                  [](void *info) { delete static_cast<QImage *>(info); }, owner);
    result.setColorSpace(image.colorSpace());
    return result;
}

void releaseKept()
{
    Pool &p = pool();
    std::deque<Block> dropped;
    {
        QMutexLocker lock(&p.mutex);
        dropped.swap(p.kept);
        p.keptBytes = 0;
    }
    for (const Block &b : dropped)
        std::free(b.data);
}

qint64 pooledBytes()
{
    Pool &p = pool();
    QMutexLocker lock(&p.mutex);
    return p.keptBytes;
}

} // namespace pixel_buffers
