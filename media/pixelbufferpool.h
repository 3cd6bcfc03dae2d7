#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Large pixel buffers for decoded pictures, kept for reuse when their last image lets go of them. Touching
// fresh memory is what a large decode pays most for (every page is faulted in and zeroed by the kernel, which
// costs more than the IDCT on a busy machine), and stepping through a folder of photos decodes pictures of the
// same few sizes over and over: a recycled buffer is already mapped. The pool keeps a bounded number of bytes;
// thread-safe.
namespace pixel_buffers {

// An image of the given size and 32-bit format whose pixels come from the pool when one of its buffers fits
// (small images are allocated as usual). Null when the memory cannot be had. Contents are undefined.
QImage allocate(const QSize &size, QImage::Format format = QImage::Format_RGB32);

// The part `rect` of a 32-bit image as an image of its own that shares the pixels (no copy); the whole image
// stays alive as long as the part does.
QImage view(const QImage &image, const QRect &rect);

// Frees every buffer kept for reuse (buffers in use are kept when their images let go of them, as before).
void releaseKept();

// Bytes held by the pool for reuse (for tests and the bench).
qint64 pooledBytes();

} // namespace pixel_buffers
