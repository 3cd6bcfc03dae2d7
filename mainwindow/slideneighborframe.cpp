/*
 * Renders the still picture of a neighbouring item at a given size, by direct painting for a video
 * and through a temporary canvas widget for an image. A video with no picture yet gives a plain
 * background frame.
 */
#include "mainwindow/slideneighborframe.h"

#include "viewer/imagepreviewlabel.h"

#include <QPainter>
#include <QPalette>

QImage renderSlideNeighborFrame(const SlideFrameContext &context, const QImage &image)
{
    if (context.video) {
        if (context.target.isEmpty())
            return QImage();
        QImage frame(context.target, QImage::Format_RGB32);
        frame.fill(context.background);
        if (image.isNull())
            return frame;
        // The larger size that fits is centred: 1920 by 1080 in 1000 by 1000 becomes 1000 by 562,
        // with 219 px above it.
        const QSize scaled = image.size().scaled(context.target, Qt::KeepAspectRatio);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint((context.target.width() - scaled.width()) / 2,
                                       (context.target.height() - scaled.height()) / 2),
                                scaled),
                          image);
        return frame;
    }

    // Drawn by a canvas of its own, never shown, so the neighbour looks exactly as it will once opened.
    ImagePreviewLabel canvas(nullptr);
    canvas.resize(context.target);
    QPalette palette = canvas.palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(context.background));
    canvas.setPalette(palette);
    canvas.setImage(image);
    // Fitting comes last, once the canvas has its size and image.
    canvas.fitToWindow();
    return canvas.slideFrame();
}
