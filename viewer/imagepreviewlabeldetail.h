#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

// The arithmetic of the canvas's background downscale and detail decoding, kept free of the widget so it
// can be checked on its own. "d" is device pixels per image pixel, "m" widget pixels per image pixel.
namespace canvas_detail {

// Below this many device pixels per image pixel a smooth background downscale is wanted.
constexpr double kDownscaleThreshold = 0.95;
// Above this many device pixels per image pixel a sharper region of the full-resolution source is wanted.
constexpr double kDetailThreshold = 1.05;
constexpr int kDetailMaxSide = 4096;
constexpr double kDetailResolutionTolerance = 0.002;

// The exact display size of an image at d device pixels per image pixel (at least 1 x 1).
QSize downscaleTargetSize(const QSize &imageSize, double devicePerImagePixel);
// A downscale may hold at most four screens of device pixels.
bool downscaleWithinBudget(const QSize &target, const QSize &widgetSize, double dpr);
// Halves smoothly while the image is at least four times the target in both dimensions, then scales
// smoothly to exactly the target.
QImage downscaleImage(const QImage &source, const QSize &target);

struct DetailPlan {
    QRect visible;           // visible source rectangle
    QRect region;            // source rectangle to decode: the visible part grown, bounded by the size limit
    int target = 0;          // long side of the decoded image
    double decodeScale = 0;  // decoded pixels per source pixel, at most 1
};

// visibleImageArea: the widget mapped into image pixels and clipped to the image; imageSize: the shown
// image; sourceSize: the full-resolution source; d: device pixels per image pixel.
DetailPlan planDetail(const QRectF &visibleImageArea, const QSize &imageSize, const QSize &sourceSize,
                      double devicePerImagePixel);
// An existing detail image serves the view when it covers the visible rectangle at the wanted resolution.
bool detailServes(const QImage &detail, const QRect &detailRect, const QRect &visible, double decodeScale);
// Where a detail of source rectangle detailRect lies in image pixels.
QRectF detailImageRect(const QRect &detailRect, const QSize &imageSize, const QSize &sourceSize);

} // namespace canvas_detail
