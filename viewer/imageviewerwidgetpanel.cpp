/*
 * Paints the animation panel's box and its grip, and turns drags on the grip into wanted panel
 * positions. The grip never moves the panel itself: it calls m_moveTo and m_reset, and their owner
 * clamps and applies the position.
 */
#include "viewer/imageviewerwidgetpanel.h"

#include <QMouseEvent>
#include <QPainter>

AnimationControlsPanel::~AnimationControlsPanel() = default;

void AnimationControlsPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

AnimationDragHandle::~AnimationDragHandle() = default;

void AnimationDragHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    const QPoint panelPosition = parentWidget() ? parentWidget()->pos() : QPoint();
    // Screen coordinates are used because the grip moves along with the panel. With the panel at
    // (280, 644) and a press at (500, 800), the offset is (220, 156); a move to (520, 790) then
    // asks for (300, 634).
    m_pressOffset = event->screenPos().toPoint() - panelPosition;
    setCursor(Qt::ClosedHandCursor);
    update();
    event->accept();
}

void AnimationDragHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (m_moveTo)
        m_moveTo(event->screenPos().toPoint() - m_pressOffset);
    event->accept();
}

void AnimationDragHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    update();
    event->accept();
}

// The base handler would treat the double click as another press and start a drag, so it is not
// called for the left button.
void AnimationDragHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (m_reset)
        m_reset();
    event->accept();
}

void AnimationDragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, m_dragging || underMouse() ? 230 : 140));
    for (const double x : {4.0, 9.0}) {
        for (const double y : {9.5, 14.5, 19.5})
            painter.drawEllipse(QRectF(x, y, 3, 3));
    }
}
