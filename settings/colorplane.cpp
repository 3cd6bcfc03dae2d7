/*
 * Draws a colour area and turns mouse and key input into numbers from 0 to 1: saturation and value
 * on the plane, hue on the strip. User input goes through pick or keyPressEvent, which store the
 * clamped result and call changed to repaint and notify the owner. The setters store values too
 * but skip changed, so an owner can write back from inside its callback without a loop. Picking
 * and painting use the same inset area, which keeps the marker under the pointer.
 */
#include "settings/colorplane.h"

#include "app/viewertheme.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Position along a span of the colour area, 0 at its start and 1 at its end.
double fraction(int position, int start, int length)
{
    // A widget no wider or taller than twice the inset has no colour area; this avoids dividing by
    // zero.
    if (length <= 0)
        return 0;
    // In a 280 pixel wide widget the area starts at 6 and is 268 long, so x = 140 gives 134 / 268
    // = 0.5, and x = 300 is held at 1.
    return clamp01(double(position - start) / length);
}

} // namespace

ColorPlane::ColorPlane(bool hueStrip, QWidget *parent)
    : QWidget(parent)
    , m_isHueStrip(hueStrip)
{
    // Lets the widget take focus by Tab as well as by click, which the arrow keys need.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    if (hueStrip) {
        setMinimumSize(280, 26);
        setFixedHeight(26);
        setAccessibleName(QStringLiteral("Hue"));
    } else {
        setMinimumSize(280, 200);
        setAccessibleName(QStringLiteral("Saturation and brightness"));
    }
}

ColorPlane::~ColorPlane() = default;

void ColorPlane::setHue(double hue)
{
    m_hue = std::clamp(hue, 0.0, kMaxHue);
    update();
}

void ColorPlane::setSaturationValue(double saturation, double value)
{
    m_saturation = clamp01(saturation);
    m_value = clamp01(value);
    update();
}

// For a 280 by 200 widget this is 268 by 188 pixels, starting at (6, 6).
QRect ColorPlane::colorRect() const
{
    return QRect(kInset, kInset, width() - 2 * kInset, height() - 2 * kInset);
}

// The position may lie outside the widget during a drag; fraction then holds it at the nearest
// edge. The strip ignores y, and the plane turns y round so that the top is full value.
void ColorPlane::pick(const QPointF &position)
{
    const int x = qRound(position.x());
    const int y = qRound(position.y());
    const double t = fraction(x, kInset, width() - 2 * kInset);
    if (m_isHueStrip) {
        m_hue = std::min(t, kMaxHue);
    } else {
        m_saturation = t;
        m_value = 1.0 - fraction(y, kInset, height() - 2 * kInset);
    }
    changed();
}

void ColorPlane::changed()
{
    repaint();
    if (m_onChanged)
        m_onChanged();
}

void ColorPlane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    pick(event->localPos());
}

void ColorPlane::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no button of its own, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton)
        pick(event->localPos());
}

void ColorPlane::keyPressEvent(QKeyEvent *event)
{
    // One key press moves by a hundredth of the range, or a tenth with Shift; on the strip that is
    // 3.6 or 36 degrees. Values stop at the ends and do not wrap.
    const double step = (event->modifiers() & Qt::ShiftModifier) ? 0.1 : 0.01;
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const double delta = key == Qt::Key_Left ? -step : step;
        if (m_isHueStrip)
            m_hue = std::clamp(m_hue + delta, 0.0, kMaxHue);
        else
            m_saturation = clamp01(m_saturation + delta);
    } else if (!m_isHueStrip && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        m_value = clamp01(m_value + (key == Qt::Key_Up ? step : -step));
    } else {
        // Other keys, and Up and Down on the strip, go to the base class, which leaves them for
        // the parent, so Escape still reaches the dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    changed();
}

void ColorPlane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = colorRect();

    QPainterPath clip;
    clip.addRoundedRect(QRectF(r), 5, 5);
    painter.setClipPath(clip);
    if (m_isHueStrip) {
        QLinearGradient gradient(r.left(), 0, r.right(), 0);
        // Stops sit every 60 degrees, where the hue circle has its corners, so straight blending
        // between them gives the true hues. The last stop uses hue 0, the same red as a full turn.
        for (int i = 0; i <= 6; ++i)
            gradient.setColorAt(i / 6.0, QColor::fromHsvF(i == 6 ? 0.0 : i / 6.0, 1, 1));
        painter.fillRect(r, gradient);
    } else {
        QLinearGradient across(r.left(), 0, r.right(), 0);
        across.setColorAt(0, Qt::white);
        across.setColorAt(1, QColor::fromHsvF(m_hue, 1, 1));
        painter.fillRect(r, across);
        // Black over the white-to-hue layer gives the HSV colour. For red at saturation 0.5 and
        // value 0.5, the first layer gives about (255, 128, 128) and half black makes it about
        // (128, 64, 64).
        QLinearGradient down(0, r.top(), 0, r.bottom());
        down.setColorAt(0, QColor(0, 0, 0, 0));
        down.setColorAt(1, Qt::black);
        painter.fillRect(r, down);
    }
    // The marker may sit on the edge of the area, where the rounded clip would cut it.
    painter.setClipping(false);

    // The reverse of pick: saturation 0.5 on a 280 pixel wide plane lands at 6 + 134 = 140.
    const QPointF centre = m_isHueStrip
        ? QPointF(r.left() + m_hue * r.width(), r.top() + r.height() / 2.0)
        : QPointF(r.left() + m_saturation * r.width(), r.top() + (1 - m_value) * r.height());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(centre, 5, 5);
    // A thin white ring over a wider black one stays visible on light and dark colours alike.
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(centre, 5, 5);

    if (hasFocus()) {
        // The process-wide accent, not the colour being edited: the frame marks focus, not the choice.
        painter.setPen(QPen(viewer_theme::accentStorage(), 1));
        painter.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 6, 6);
    }
}
