#pragma once

#include "media/cancelflag.h"
#include "ocr/ocrtypes.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QRect>
#include <QVector>

namespace image_translation {

// The repaired pixels of a rectangle, or why there are none:
//   {image, textured}: busy background, repaired (image at the clipped rectangle's top-left corner);
//   {null, textured}:  busy background that cannot be repaired within the limits;
//   {null, !textured}: flat or too small surroundings; the caller fills with a gradient.
struct BackgroundRepair
{
    QImage image;
    bool textured = false;
};

// Removes the lettering inside rect when its surroundings are busy, filling the text pixels patch by
// patch from clean 5 × 5 windows of the surroundings. Windows touching a recognised line's box never serve
// as sources. Bounded: at most a 500,000 px work area, 30,000 text pixels and 3 s.
BackgroundRepair repairTextBackground(const QImage &image, const QRect &rect, const QVector<OcrLine> &ocrLines,
                                      const CancelFlag &cancel);
// The same with a deadline shared by all repairs of one rendering: once it has passed, a busy background
// is given up like one past its own time budget.
BackgroundRepair repairTextBackground(const QImage &image, const QRect &rect, const QVector<OcrLine> &ocrLines,
                                      const CancelFlag &cancel, const QDeadlineTimer &deadline);

} // namespace image_translation
