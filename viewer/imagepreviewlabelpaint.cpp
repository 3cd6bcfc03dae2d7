// Painting of the image canvas and the snapshot it hands to the swipe overlay.

#include "viewer/imagepreviewlabel.h"

#include "viewer/imageslideoverlay.h"
#include "viewer/transparencybackground.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// Draws the canvas in layers: window colour, then the picture under the image-to-display
// transform, then the text overlays in widget coordinates. Without an image it falls back to the
// error card or the hint, or leaves the area to the spinner during a load. The snapshot repeats
// the transform on an image of bounded size, without sharp detail or text overlays. This box sets
// the longer side of that snapshot.
constexpr int kSlideFrameBox = 2048;

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// The motion frame fitted inside the image rectangle with its aspect ratio kept, centred.
QRectF fittedFrameRect(const QSize &frame, const QSize &image)
{
    // A 100 x 100 frame in a 400 x 200 image becomes 200 x 200, placed at x 100, y 0.
    const QSizeF fitted = QSizeF(frame).scaled(QSizeF(image), Qt::KeepAspectRatio);
    return QRectF((image.width() - fitted.width()) / 2.0, (image.height() - fitted.height()) / 2.0, fitted.width(),
                  fitted.height());
}

} // namespace

void ImagePreviewLabel::paintEvent(QPaintEvent *)
{
    // The item the overlay committed to is about to be on screen: the overlay has done its work.
    if (m_slideOverlay && m_slideOverlay->isCommitted() && (hasImage() || !m_errorTitle.isEmpty()))
        m_slideOverlay->reset();

    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));

    if (!hasImage()) {
        // Loading leaves the plain background; the spinner is a child widget and paints itself on
        // top.
        if (m_loading)
            return;
        if (!m_errorTitle.isEmpty()) {
            paintErrorCard(painter);
            return;
        }
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, uiText(QStringLiteral("emptyHint")));
        return;
    }

    const QRectF display = imageDisplayRect();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.save();
    // From here to the restore, coordinates are image pixels, so the drawing code needs no
    // knowledge of zoom or rotation.
    painter.setWorldTransform(imageToDisplayTransform());

    const QRectF imageRect(0, 0, m_image.width(), m_image.height());
    const bool hasMotion = !m_motionFrame.isNull();
    if (!hasMotion && m_image.hasAlphaChannel())
        paintTransparencyBackground(painter, rectPath(imageRect));

    const double dpr = devicePixelRatioF();
    // The display rectangle is measured after rotation, so it is compared with the rotated width.
    // A 4000 px wide image shown 1000 wide gives 0.25, and at a device ratio of 2 paintBitmap
    // receives 0.5.
    const double widgetPerImagePixel = display.width() / std::max(rotatedImageSize().width(), 1);
    if (hasMotion) {
        painter.fillRect(imageRect, palette().brush(QPalette::Window));
        painter.drawImage(fittedFrameRect(m_motionFrame.size(), m_image.size()), m_motionFrame);
    } else if (m_svgRenderer) {
        m_svgRenderer->render(&painter, imageRect);
    } else {
        paintBitmap(painter, widgetPerImagePixel * dpr);
    }

    if (!hasMotion && !m_detailSourcePath.isEmpty())
        paintDetail(painter, widgetPerImagePixel, dpr);
    painter.restore();

    if (!m_firstPaintDone) {
        // Set before the emit, so a repaint triggered by a receiver does not emit again.
        m_firstPaintDone = true;
        emit firstImagePainted();
    }
    // Comes after the restore because the overlays map image positions to the widget themselves.
    paintTextOverlays(painter);
}

QImage ImagePreviewLabel::slideFrame() const
{
    const int w = width();
    const int h = height();
    const double dpr = devicePixelRatioF();
    const QSize deviceSize(qRound(w * dpr), qRound(h * dpr));
    if (deviceSize.isEmpty())
        return QImage();
    // Scaling works both ways: 3840 x 2160 shrinks to 2048 x 1152, and 1000 x 800 grows to 2048 x
    // 1638.
    const QSize frameSize = deviceSize.scaled(kSlideFrameBox, kSlideFrameBox, Qt::KeepAspectRatio);
    // A very long, thin canvas can round to nothing here: 5000 x 1 gives a height of 0.
    if (frameSize.isEmpty())
        return QImage();

    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    frame.fill(palette().color(QPalette::Window));
    if (!hasImage())
        return frame;

    QPainter painter(&frame);
    painter.scale(double(frameSize.width()) / std::max(w, 1), double(frameSize.height()) / std::max(h, 1));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The second argument combines the transform with the scale above; without it the scale would
    // be replaced.
    painter.setWorldTransform(imageToDisplayTransform(), true);

    const QRectF imageRect(0, 0, m_image.width(), m_image.height());
    if (m_image.hasAlphaChannel())
        paintTransparencyBackground(painter, rectPath(imageRect));
    if (!m_motionFrame.isNull())
        painter.drawImage(fittedFrameRect(m_motionFrame.size(), m_image.size()), m_motionFrame);
    else if (!m_scalingSource.isNull())
        painter.drawImage(imageRect, m_scalingSource);
    else
        painter.drawImage(imageRect, m_image);
    return frame;
}
