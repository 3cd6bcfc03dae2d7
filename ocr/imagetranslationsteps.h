#pragma once

#include "ocr/imagetranslation.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QSize>

#include <functional>

class QTextLayout;

// The steps of image_translation::render, one function each, for the renderer and its tests.
namespace image_translation::steps {

// The regions of a reply, or the error text that ends the call.
struct ReplyRegions
{
    QVector<TranslatedRegion> regions;
    QString error;
};
// Idempotent for the fence: a reply fenced on several lines is unwrapped, anything else parsed as is.
QString unfenced(const QString &reply);
ReplyRegions readReply(const QString &reply, const QVector<OcrLine> &ocrLines, const QSize &imageSize,
                       const CancelFlag &cancel);

// |Δred| + |Δgreen| + |Δblue|.
int colourDistance(QRgb a, QRgb b);

// The most frequent 12-bit colour on a grid of about 80 steps over the box, averaged; white without
// samples. False when cancelled.
bool backgroundColour(const QImage &image, const QRect &box, const CancelFlag &cancel, QColor *colour);
// A pixel is ink when its colour distance from the background exceeds kInkDistance, and part of the faint
// anti-aliased rim of a stroke above kFaintDistance.
constexpr int kInkDistance = 180;
constexpr int kFaintDistance = 60;
// The rim is at most this many lines wide; ink is looked for at least kPaintMinReach px beyond a box.
constexpr int kFaintRim = 2;
constexpr int kPaintMinReach = 8;
// The box grown over the lettering it holds: each side follows the ink outward until a gap without ink
// (a quarter of the box's height, at least 2 lines), up to the box's height beyond it, then takes in the
// faint rim. Stopped by the image edge, by the middle of the gap to a blocking line box beside, above or
// below, and by any other blocking box.
QRect paintRect(const QImage &image, const QRect &box, const QColor &background, const QVector<QRect> &blocking);
// The longest run of ink rows gives the starting size; 4–128 px, at most max(4, box height). False when
// cancelled.
bool startFontSize(const QImage &image, const QRect &box, const QColor &background, const CancelFlag &cancel,
                   int *pixelSize);
// Lays the text out at pixelSize in lines of the given width; returns the summed line height.
qreal layoutText(QTextLayout *layout, int pixelSize, int width);
// Shrinks from startSize by 1 px while the layout's text is taller than the box, down to 4 px; the layout
// is left laid out at the final size.
struct Fit
{
    int pixelSize = 0;
    qreal height = 0;
    bool fits = false;
};
Fit fitText(QTextLayout *layout, int startSize, const QSize &box);
// Where each grapheme cluster of the laid-out text lands when the layout is drawn at `origin`: its span on its
// line, between the cursor positions at its two ends, by the line's height. In text order.
QVector<QRectF> paintedClusters(const QTextLayout &layout, const QPointF &origin);
// The upper median, per channel, of the 3 × 3 pixels beyond a corner in direction (dx, dy); fallback when
// none lies inside the image.
QColor dominantBorderColor(const QImage &image, const QColor &fallback, int x, int y, int dx, int dy);
// A patch blending the four corner colours (top-left, top-right, bottom-left, bottom-right), taken as
// lying 2 px outside its corners. Null with *cancelled set when cancelled; null alone when out of memory.
QImage gradientPatch(const QSize &size, const QColor &c1, const QColor &c2, const QColor &c3, const QColor &c4,
                     const CancelFlag &cancel, bool *cancelled);

// The pen for text drawn over `under`, the pixels painted beneath it: the first of rgb(25, 25, 25),
// rgb(245, 245, 245), black and white whose contrast ratio with the lightest and the darkest of those pixels
// (the 5th and 95th percentiles of their luminance, so that a speck of grain does not decide) is at least
// 4.5:1, else the one with the best such contrast. Any flat patch gets one of the four.
QColor penFor(const QImage &under);
// The contrast ratio of two colours, (lighter + 0.05) / (darker + 0.05) of their relative luminance.
double contrastRatio(QRgb a, QRgb b);

// The deadline render gives its repairs.
constexpr int kRepairDeadlineMs = 20000;

struct RenderOptions
{
    // One deadline for all background repairs of the call; started when the options are made.
    QDeadlineTimer repairDeadline{kRepairDeadlineMs};
    // Threads that repair regions at once, the calling one included; 0 for one per processor.
    int repairThreads = 0;
    // Called on the rendering thread after each painted region, with its position in the reply.
    std::function<void(int)> regionPainted;
};

// render with its deadline, parallelism and progress made explicit. Each repair reads only the source
// image, so the result does not depend on the number of threads, except where the deadline or a repair's
// own time budget cut a repair.
Result render(const QImage &image, const QString &reply, const QVector<OcrLine> &ocrLines,
              const CancelFlag &cancel, const RenderOptions &options);

} // namespace image_translation::steps
