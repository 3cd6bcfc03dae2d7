/*
 * Paints a small checkable button by hand and steps its spinner. The setters in the header only
 * store state, so a repaint must be requested after them, while advanceSpinner requests its own.
 * The spin timer is created here with its interval, but its start and its link to advanceSpinner
 * are left to the owner. Hiding the button stops the timer, and showing it does not start it
 * again.
 */
#include "mainwindow/motionphotobutton.h"

#include "app/viewertheme.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int kSpinIntervalMs = 40;
// 360 / 12 is 30 ticks, so at 40 ms each a full turn takes 1.2 seconds.
constexpr int kSpinStepDegrees = 12;
constexpr qreal kIconSide = 16.0;
constexpr qreal kIconGap = 21.0;   // icon side plus the space before the text
constexpr qreal kLineWidth = 0.8;

} // namespace

MotionPhotoButton::MotionPhotoButton(QWidget *parent)
    : QToolButton(parent)
    , m_spinTimer(new QTimer(this))
{
    m_spinTimer->setInterval(kSpinIntervalMs);
    setObjectName(QStringLiteral("motionPhotoLiveButton"));
    // Layouts place the button by its full 76 by 36 rectangle, not by the item rectangle a style
    // may report.
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setFixedSize(76, 36);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void MotionPhotoButton::advanceSpinner()
{
    // The remainder keeps the angle within 0 to 348.
    m_angle = (m_angle + kSpinStepDegrees) % 360;
    update();
}

void MotionPhotoButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool dark = viewer_theme::isDark();
    const QColor ink = isChecked() ? viewer_theme::accentStorage()
                                   : QColor(dark ? QStringLiteral("#dddddd") : QStringLiteral("#555555"));
    const QRectF area = QRectF(rect());

    if (isDown() || underMouse()) {
        const char *fill = dark ? (isDown() ? "#505052" : "#48484a") : (isDown() ? "#d0d0d0" : "#e2e2e2");
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QLatin1String(fill)));
        painter.drawRoundedRect(area.adjusted(4, 4, -4, -4), 5, 5);
    }
    if (hasFocus()) {
        // The half pixel offset centres the 1 px line on a pixel row, so it stays sharp under
        // antialiasing.
        painter.setPen(QPen(ink, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(4.5, 4.5, -4.5, -4.5), 5, 5);
    }

    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(63);
    painter.setFont(font);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
    // Centres icon and text as one group: with text 26 wide, (76 - 47) / 2 puts the icon at 14.5
    // and the text at 35.5.
    const QRectF icon((width() - (textWidth + kIconGap)) / 2.0, (height() - kIconSide) / 2.0, kIconSide, kIconSide);
    const QPointF centre = icon.center();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, kLineWidth, Qt::DotLine, Qt::RoundCap));
    painter.drawEllipse(icon);

    painter.setPen(QPen(ink, kLineWidth, Qt::SolidLine));
    const QRectF inner = icon.adjusted(2, 2, -2, -2);
    if (m_busy) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // turns the arc clockwise. Busy wins over playing.
        painter.drawArc(inner, -m_angle * 16, 230 * 16);
    } else {
        painter.drawEllipse(inner);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        if (m_playing) {
            painter.drawRoundedRect(QRectF(centre.x() - 2.7, centre.y() - 3, 1.6, 6), 0.3, 0.3);
            painter.drawRoundedRect(QRectF(centre.x() + 1.1, centre.y() - 3, 1.6, 6), 0.3, 0.3);
        } else {
            const QPointF triangle[] = {QPointF(centre.x() - 1.8, centre.y() - 3), QPointF(centre.x() + 3, centre.y()),
                                        QPointF(centre.x() - 1.8, centre.y() + 3)};
            painter.drawPolygon(triangle, 3);
        }
    }

    painter.setPen(ink);
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QRectF(icon.x() + kIconGap, 0, textWidth, height()), Qt::AlignCenter, text());
}

void MotionPhotoButton::hideEvent(QHideEvent *event)
{
    m_spinTimer->stop();
    QToolButton::hideEvent(event);
}
