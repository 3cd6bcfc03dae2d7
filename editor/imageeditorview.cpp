// Where the picture sits on the page: fit, zoom about the cursor, panning, and the page's keys and focus.

#include "editor/imageeditorwidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace {

// Computes where the cropped picture lies on the page and turns page positions back into source
// pixels. imageRect derives that place from the page size, m_crop, m_zoom and m_pan on each call,
// so the wheel and drag handlers change just zoom and pan, then move the text box and request a
// repaint. The key and focus handlers maintain m_spaceHeld, which decides whether a left press
// pans.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 16.0;

} // namespace

// Fits the crop into the page undistorted, then applies zoom and pan. For an 832 by 656 page, a
// 1600 by 1200 crop, zoom 1, no pan and no crop mode, the room is 800 by 600, fit is 0.5 and the
// result is 800 by 600 at (16, 44).
QRectF ImageEditorWidget::imageRect() const
{
    if (!hasImage() || m_crop.isEmpty())
        return QRectF();
    const double pageWidth = width();
    const double pageHeight = height();
    const double roomWidth = qMax(1.0, qMax(pageWidth, 33.0) - 32);
    const double roomHeight = qMax(1.0, pageHeight - (m_cropMode ? 112 : 56));
    const double fit = qMin(roomWidth / m_crop.width(), roomHeight / m_crop.height());
    const double w = m_crop.width() * fit * m_zoom;
    const double h = m_crop.height() * fit * m_zoom;
    const double bottomBand = m_cropMode ? 64 : 8;
    const double x = m_pan.x() + (pageWidth - w) / 2;
    const double y = m_pan.y() + 40 + ((pageHeight - 40 - bottomBand) - h) / 2;
    return QRectF(x, y, w, h);
}

double ImageEditorWidget::displayScale() const
{
    const QRectF display = imageRect();
    if (display.isEmpty() || m_crop.width() < 1)
        return 1.0;
    return display.width() / m_crop.width();
}

QPointF ImageEditorWidget::imagePoint(const QPointF &pagePoint) const
{
    const QRectF display = imageRect();
    if (display.isEmpty())
        return QPointF();
    const QPointF point = (pagePoint - display.topLeft()) * (m_crop.width() / display.width());
    // The clamp holds a point outside the picture at its nearest edge; the right and bottom edges
    // are included.
    return QPointF(qBound(0.0, point.x(), double(m_crop.width())), qBound(0.0, point.y(), double(m_crop.height())));
}

void ImageEditorWidget::resetView()
{
    resetViewState();
    positionTextInput();
    update();
}

bool ImageEditorWidget::startPan(QMouseEvent *event)
{
    if (!(event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && m_spaceHeld)))
        return false;
    m_panning = true;
    m_lastPanPos = event->localPos();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
    return true;
}

bool ImageEditorWidget::continuePan(QMouseEvent *event)
{
    if (!m_panning)
        return false;
    m_pan += event->localPos() - m_lastPanPos;
    m_lastPanPos = event->localPos();
    positionTextInput();
    update();
    return true;
}

bool ImageEditorWidget::endPan(QMouseEvent *event)
{
    if (!m_panning || !(event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton))
        return false;
    m_panning = false;
    // Space may have been released during the pan, so the cursor follows the key's present state.
    setCursor(m_spaceHeld ? Qt::OpenHandCursor : Qt::CrossCursor);
    return true;
}

void ImageEditorWidget::wheelEvent(QWheelEvent *event)
{
    if (!hasImage() || m_drawing || m_dragging || m_panning) {
        event->ignore();
        return;
    }
    double step = event->angleDelta().y() / 120.0;
    if (step == 0)
        step = event->pixelDelta().y() / 60.0;
    if (step == 0) {
        event->ignore();
        return;
    }
    const double oldZoom = m_zoom;
    const double newZoom = qBound(kMinZoom, oldZoom * std::pow(1.2, step), kMaxZoom);
    const QPointF cursor = event->position();
    const QRectF before = imageRect();
    m_zoom = newZoom;
    const QRectF after = imageRect();
    // Cancels the shift of the point under the cursor. With left edge 100, width 400 and cursor x
    // 200, zooming from 1 to 1.2 moves the left edge to 60 and the point to 180, so the pan gains
    // 20.
    m_pan += cursor - (after.topLeft() + (cursor - before.topLeft()) * (newZoom / oldZoom));
    positionTextInput();
    update();
    event->accept();
}

void ImageEditorWidget::keyPressEvent(QKeyEvent *event)
{
    if (m_cropMode && cropKey(event))
        return;
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat()) {
            m_spaceHeld = true;
            if (!m_panning)
                setCursor(Qt::OpenHandCursor);
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImageEditorWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // A held key can send repeated releases; acting on them would drop m_spaceHeld while Space
        // is still down.
        if (!event->isAutoRepeat()) {
            m_spaceHeld = false;
            if (!m_panning)
                setCursor(Qt::CrossCursor);
        }
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void ImageEditorWidget::focusOutEvent(QFocusEvent *event)
{
    // Once focus is gone the release of Space may reach another widget, which would leave the flag
    // stuck.
    m_spaceHeld = false;
    m_panning = false;
    setCursor(Qt::CrossCursor);
    QWidget::focusOutEvent(event);
}

bool ImageEditorWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toolbar) {
        const QEvent::Type type = event->type();
        // The zero timer runs after the current event is done, so the options bar is placed
        // against the toolbar's new geometry.
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)
            QTimer::singleShot(0, this, &ImageEditorWidget::positionOptions);
    } else if (watched == m_textInput && event->type() == QEvent::KeyPress) {
        if (textInputKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ImageEditorWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    positionOptions();
    positionTextInput();
    positionCropBar();
}
