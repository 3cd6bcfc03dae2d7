#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// What a swipe's neighbour frame is drawn into: the media stack's size, the canvas background and whether the
// neighbour is a video (its first frame is letterboxed rather than shown as the canvas shows images).
struct SlideFrameContext {
    QSize target;
    QColor background;
    bool video = false;
};

// The frame that slides in for the neighbour: a video frame fitted into the target on the background, an
// image as a canvas of the target size shows it fitted. GUI thread (the image path uses an off-screen canvas).
QImage renderSlideNeighborFrame(const SlideFrameContext &context, const QImage &image);
