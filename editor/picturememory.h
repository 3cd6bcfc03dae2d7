#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

// Memory for the whole pictures a save makes. The first touch of each 4 KiB page of a fresh allocation costs a
// fault, and on some virtual machines a 24 MP picture's faults take longer than the pixels' own work; a large
// picture here asks the system for huge pages instead, a fault per 2 MiB. Reentrant; any thread.
namespace picture_memory {

// A picture of size and format with undefined pixels (a plain QImage when small or when memory runs short).
QImage uninitialised(const QSize &size, QImage::Format format);

// The part rect of picture (inside it), with its colour space, resolution, offset and texts.
QImage copyOf(const QImage &picture, const QRect &rect);

// Runs `rows` over the rows [first, end) of a picture `height` rows high that spans `bytes`, a large one in bands
// on threads side by side: work on fresh memory costs mostly the system's giving of its pages, which goes on in
// each thread at once. `rows` must be safe to run at once on different rows.
void inBands(int height, size_t bytes, const std::function<void(int first, int end)> &rows);

// Copies the part `from` of `source` into *target with its top left at `at` (32-bit pixels or deeper, of one
// size; both parts inside their pictures; *target is not shared).
void copyInto(const QImage &source, const QRect &from, QImage *target, const QPoint &at);

} // namespace picture_memory
