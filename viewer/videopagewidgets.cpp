/*
 * Paints the page's video frame, play button, spinner, bar background and volume popup with
 * QPainter alone. The spinner's timer is tied to its show and hide events, so the angle advances
 * only while it is visible. The volume slider shares one track geometry between pointer mapping
 * and painting, and its press, move and release handlers keep the slider's down state, from which
 * the page learns of a drag.
 */
#include "viewer/videopagewidgets.h"

#include "app/viewertheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <algorithm>

namespace {

QPen strokePen(const QColor &colour, qreal width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    return QPen(colour, width, Qt::SolidLine, cap, Qt::BevelJoin);
}

// The volume track: from y = 89 at the minimum up to y = 19 at the maximum.
constexpr int kTrackBottom = 89;
constexpr int kTrackTop = 19;
constexpr int kTrackLength = kTrackBottom - kTrackTop;

} // namespace

WidgetVideoCanvas::WidgetVideoCanvas(QWidget *parent)
    : QWidget(parent)
{
}

WidgetVideoCanvas::~WidgetVideoCanvas() = default;

void WidgetVideoCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the whole widget before anything else, because the page marks the canvas as opaque and
    // Qt then erases nothing; old pixels would otherwise remain beside the frame.
    painter.fillRect(rect(), viewer_theme::isDark() ? QColor(0x24, 0x24, 0x24) : QColor(0xf5, 0xf5, 0xf5));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A 1920 x 1080 frame in an 800 x 600 canvas becomes 800 x 450, drawn from y = 75.
    const QSize target = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect area((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(),
                     target.height());
    painter.drawImage(area, m_image);
}

CenterPlayButton::CenterPlayButton(QWidget *parent)
    : QToolButton(parent)
{
}

CenterPlayButton::~CenterPlayButton() = default;

void CenterPlayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(strokePen(Qt::white, 1.4));
    painter.setBrush(QColor(0, 0, 0, underMouse() ? 130 : 70));
    painter.drawEllipse(QRect(2, 2, width() - 4, height() - 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Fixed coordinates for the 48-pixel button. The triangle spans x = 20 to 34, a little right
    // of centre, so that it looks centred.
    painter.drawPolygon(QPolygon({QPoint(20, 15), QPoint(20, 33), QPoint(34, 24)}));
}

VideoLoadingOverlay::VideoLoadingOverlay(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
    , m_visibility(this)
{
    setObjectName(QStringLiteral("videoLoadingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Twelve degrees every 40 ms make a full turn in 30 steps, or 1.2 seconds.
    m_timer->setInterval(40);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
    m_timer->stop();
    // Starts hidden; from here on the page changes it through visibility().
    hide();
}

VideoLoadingOverlay::~VideoLoadingOverlay() = default;

void VideoLoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(rect(), 12, 12, Qt::AbsoluteSize);

    const QRect ring(20, 20, 24, 24);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokePen(QColor(255, 255, 255, 45), 3));
    painter.drawEllipse(ring);
    painter.setPen(strokePen(Qt::white, 3, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, hence the factor: a 100-degree arc starting at
    // the current angle.
    painter.drawArc(ring, m_angle * 16, 100 * 16);
}

void VideoLoadingOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void VideoLoadingOverlay::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

VideoControlsPanel::VideoControlsPanel(QWidget *parent)
    : QWidget(parent)
{
}

VideoControlsPanel::~VideoControlsPanel() = default;

void VideoControlsPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(rect(), 12, 12, Qt::AbsoluteSize);
}

VideoVolumeSlider::VideoVolumeSlider(QWidget *parent)
    : QSlider(Qt::Vertical, parent)
{
}

VideoVolumeSlider::~VideoVolumeSlider() = default;

int VideoVolumeSlider::valueForY(int y) const
{
    // Positions beyond the track's ends are clamped, so a drag may leave the popup. With a range
    // of 0 to 100, y = 54 gives 35 / 70 = 0.5 and so 50.
    const double fraction = std::clamp(double(kTrackBottom - y) / kTrackLength, 0.0, 1.0);
    return qRound(fraction * (maximum() - minimum()) + minimum());
}

void VideoVolumeSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    // Down before the value changes, so listeners already see a drag when valueChanged arrives.
    setSliderDown(true);
    setValue(valueForY(qRound(event->localPos().y())));
    event->accept();
}

void VideoVolumeSlider::mouseMoveEvent(QMouseEvent *event)
{
    // Without a press of the left button a move is only hovering and must not change the value.
    if (!isSliderDown()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setValue(valueForY(qRound(event->localPos().y())));
    event->accept();
}

void VideoVolumeSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isSliderDown()) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    // The last position is taken before the slider goes up, since sliderReleased is sent from
    // setSliderDown and its listeners should find the final value.
    setValue(valueForY(qRound(event->localPos().y())));
    setSliderDown(false);
    event->accept();
}

void VideoVolumeSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawRoundedRect(rect(), 8, 8, Qt::AbsoluteSize);

    const double x = width() * 0.5;
    painter.setPen(strokePen(QColor(0x64, 0x64, 0x64), 2));
    painter.drawLine(QPointF(x, kTrackTop), QPointF(x, kTrackBottom));

    const int span = maximum() - minimum();
    // An empty range would divide by zero; the handle then rests at the bottom.
    const double fraction = span > 0 ? double(value() - minimum()) / span : 0.0;
    // The inverse of valueForY: 80 of 100 gives 0.2 * 70 + 19 = 33, and y = 33 maps back to 80. A
    // change to one must be made in the other.
    const double y = (1.0 - fraction) * kTrackLength + kTrackTop;
    painter.setPen(strokePen(Qt::white, 2));
    painter.drawLine(QPointF(x, y), QPointF(x, kTrackBottom));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x - 7, y - 7, 14, 14));
}
