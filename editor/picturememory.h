#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Memory for the whole pictures a save makes. The first touch of each 4 KiB page of a fresh allocation costs a
// fault, and on some virtual machines a 24 MP picture's faults take longer than the pixels' own work; a large
// picture here asks the system for huge pages instead, a fault per 2 MiB. Reentrant; any thread.
namespace picture_memory {

// A picture of size and format with undefined pixels (a plain QImage when small or when memory runs short).
QImage uninitialised(const QSize &size, QImage::Format format);

// The part rect of picture (inside it), with its colour space, resolution, offset and texts.
QImage copyOf(const QImage &picture, const QRect &rect);

} // namespace picture_memory
