/*
 * A horizontal slider whose handle jumps to the pointer on a left press and follows it until
 * release, with its own painting. The value is set only while the slider counts as down, so
 * listeners to valueChanged can tell a drag from a value set by code.
 */
#include "viewer/mediaseekslider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

MediaSeekSlider::MediaSeekSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
}

MediaSeekSlider::~MediaSeekSlider() = default;

// Centres the handle on x. With a handle 14 wide in a slider 214 wide, x 107 gives position 100 of
// 200, which is value 5 in a range of 0 to 10. Positions beyond the ends give the minimum or
// maximum.
void MediaSeekSlider::setValueFromX(int x)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int position = x - handle.width() / 2;
    const int span = qMax(1, width() - handle.width());
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), position, span, option.upsideDown));
}

void MediaSeekSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    // Must come before the value changes, or the page would ignore the jump to the pressed
    // position.
    setSliderDown(true);
    setValueFromX(qRound(event->localPos().x()));
    event->accept();
}

void MediaSeekSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setValueFromX(qRound(event->localPos().x()));
    event->accept();
}

void MediaSeekSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isSliderDown()) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    setValueFromX(qRound(event->localPos().x()));
    // Emits sliderReleased, whose receiver reads value(), so the last position has to be set
    // first.
    setSliderDown(false);
    event->accept();
}

void MediaSeekSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isEnabled() ? QColor(Qt::white) : QColor(0x8a, 0x8a, 0x8a);
    // An empty range would divide by zero; the handle then rests at the left end.
    const double fraction = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0.0;
    const double w = width();
    const double cy = height() / 2.0;
    const double ex = qMax(w - 14, 0.0) * fraction + 7;

    QPen track(QColor(0x64, 0x64, 0x64), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(track);
    painter.drawLine(QPointF(7, cy), QPointF(w - 7, cy));
    QPen played(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(played);
    painter.drawLine(QPointF(7, cy), QPointF(ex, cy));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(ex - 7, cy - 7, 14, 14));
}
