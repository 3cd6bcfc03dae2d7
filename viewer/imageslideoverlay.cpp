/*
 * Turns a phased wheel gesture into a page-turn drawn over the parent widget. wheel() sums the
 * deltas, settles on an axis and, once that is horizontal, takes the snapshot and asks for a
 * neighbour; finishGesture() then chooses between completing and springing back, and the animation
 * drives the same m_offset that paintEvent() reads. A completed turn leaves m_committed set until
 * reset() is called, and wheel() swallows new gestures until then. m_requestGeneration ties a late
 * reply to the request it answers.
 */
#include "viewer/imageslideoverlay.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kAxisDecisionDistance = 12;
constexpr double kAxisDominance = 1.5;
constexpr double kRubberBand = 0.12;
constexpr double kRubberBandSpan = 0.3;
constexpr int kFrameGap = 16;
constexpr qint64 kFlickMaxIdleMs = 99;
constexpr double kFlickSpeed = 650.0;
constexpr int kFlickDistance = 39;
constexpr double kCommitShare = 0.22;
constexpr int kSettleMs = 180;

} // namespace

ImageSlideOverlay::ImageSlideOverlay(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    connect(&m_slideAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toReal();
        update();
    });
    connect(&m_slideAnimation, &QVariantAnimation::finished, this, [this] { animationFinished(); });
}

ImageSlideOverlay::~ImageSlideOverlay() = default;

qint64 ImageSlideOverlay::elapsedMs() const
{
    if (m_testClock)
        return m_testClock();
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

int ImageSlideOverlay::slideWidth() const
{
    return width();
}

double ImageSlideOverlay::fingerOffset() const
{
    const double w = slideWidth();
    // Without a neighbour the drag meets growing resistance: at width 1000, a travel of 300 gives
    // 120 * tanh(1), about 91, and no travel gets past 120. The floor of 1.0 keeps the divisor
    // from being zero at width 0.
    if (m_neighborFrame.isNull())
        return kRubberBand * w * std::tanh(m_totalDx / std::max(kRubberBandSpan * w, 1.0));
    // With a neighbour the page follows the fingers one to one, up to the point where the
    // neighbour fills the view.
    const double limit = w + kFrameGap;
    return std::clamp(double(m_totalDx), -limit, limit);
}

bool ImageSlideOverlay::wheel(QWheelEvent *event, bool allowStart)
{
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::NoScrollPhase)
        return false;

    if (phase == Qt::ScrollBegin) {
        // A new gesture while the last one still settles or waits for its item is swallowed whole.
        if (m_active || m_slideAnimation.state() == QAbstractAnimation::Running || m_committed) {
            m_consuming = true;
            return true;
        }
        if (!allowStart) {
            m_consuming = false;
            return false;
        }
        m_consuming = bool(neighborProvider);
        if (!m_consuming)
            return false;
        m_active = true;
        m_totalDx = 0;
        m_totalDy = 0;
        m_lastDx = 0;
        m_axis = 0;
        m_direction = 0;
        m_velocity = 0;
        m_clock.restart();
        m_lastEventTime = 0;
        // The begin event's own delta counts: fall through to the update step.
    } else {
        if (!m_consuming)
            return false;
        // Momentum settles the swipe but leaves m_consuming set, so the coasting events are
        // swallowed too until ScrollEnd arrives.
        if (phase == Qt::ScrollEnd || phase == Qt::ScrollMomentum) {
            if (m_active)
                finishGesture();
            if (phase == Qt::ScrollEnd)
                m_consuming = false;
            return true;
        }
    }

    // A swallowed gesture gets here with m_active false: its events are consumed without moving
    // anything.
    if (!m_active)
        return true;

    const QPoint delta = event->pixelDelta();
    m_totalDx += delta.x();
    m_totalDy += delta.y();

    // A drag of 14 across and 6 down is horizontal, as 14 > 1.5 * 6. At 12 and 10 neither axis
    // wins, and the decision waits for more movement.
    if (m_axis == 0 && std::max(std::abs(m_totalDx), std::abs(m_totalDy)) >= kAxisDecisionDistance) {
        if (std::abs(m_totalDx) > kAxisDominance * std::abs(m_totalDy))
            m_axis = 1;
        else if (std::abs(m_totalDy) > kAxisDominance * std::abs(m_totalDx))
            m_axis = 2;
    }

    const qint64 now = elapsedMs();
    // Two events in the same millisecond would divide by zero, so the second keeps the earlier
    // speed. Moving 13 in 10 ms gives 1300 per second.
    if (now - m_lastEventTime >= 1)
        m_velocity = (m_totalDx - m_lastDx) * 1000.0 / double(now - m_lastEventTime);
    m_lastEventTime = now;
    m_lastDx = m_totalDx;

    if (m_axis != 1)
        return true;

    if (m_currentFrame.isNull()) {
        QWidget *host = parentWidget();
        if (host)
            setPalette(host->palette());
        m_currentFrame = frameProvider ? frameProvider() : QImage();
        if (host)
            setGeometry(0, 0, host->width(), host->height());
        raise();
        show();
        if (swipeStarted)
            swipeStarted();
    }

    const int dir = m_totalDx < 0 ? 1 : -1;
    // Crossing back over the start point flips the direction. The old neighbour and its action go
    // before the other side is asked for, so a lift in between can't commit the wrong item.
    if (dir != m_direction) {
        m_direction = dir;
        m_neighborFrame = QImage();
        m_commitAction = nullptr;
        const quint64 generation = ++m_requestGeneration;
        QPointer<ImageSlideOverlay> self(this);
        const NeighborReply reply = [self, generation](const QImage &frame, const CommitAction &commit) {
            // m_active is already set when the provider is called, so an immediate answer is
            // accepted; one that arrives after lift, a change of direction or reset() is dropped.
            if (!self || self->m_requestGeneration != generation || !self->m_active)
                return;
            self->m_neighborFrame = frame;
            self->m_commitAction = commit;
            self->m_offset = self->fingerOffset();
            self->update();
        };
        if (neighborProvider)
            neighborProvider(dir, reply);
    }

    m_offset = fingerOffset();
    update();
    return true;
}

void ImageSlideOverlay::finishGesture()
{
    m_active = false;
    if (m_axis != 1 || m_currentFrame.isNull()) {
        reset();
        return;
    }
    const qint64 now = elapsedMs();
    // The product of speed and travel is negative when the fingers were pulling back at the end,
    // so that is no flick however fast it was.
    const bool flick = now - m_lastEventTime <= kFlickMaxIdleMs && std::abs(m_velocity) > kFlickSpeed
        && m_velocity * m_totalDx > 0 && std::abs(m_totalDx) > kFlickDistance;
    const int w = slideWidth();
    // At width 1000 a slow drag has to cover 220 to commit, while a flick gets by with 40. Neither
    // commits before the neighbour and its action have arrived.
    m_willCommit = !m_neighborFrame.isNull() && bool(m_commitAction)
        && (flick || std::abs(m_totalDx) >= kCommitShare * w);

    m_slideAnimation.stop();
    m_slideAnimation.setDuration(kSettleMs);
    m_slideAnimation.setEasingCurve(QEasingCurve::OutCubic);
    m_slideAnimation.setStartValue(m_offset);
    // For direction 1 at width 1000 the target is -1016, which brings the neighbour's slot to
    // exactly 0.
    m_slideAnimation.setEndValue(m_willCommit ? -m_direction * double(w + kFrameGap) : 0.0);
    m_slideAnimation.start();
}

void ImageSlideOverlay::animationFinished()
{
    if (!m_willCommit) {
        reset();
        return;
    }
    m_committed = true;
    // A copy: the action may reset the overlay (and so drop the stored one) while it runs.
    const CommitAction action = m_commitAction;
    if (action)
        action();
    else
        reset();
}

void ImageSlideOverlay::reset()
{
    ++m_requestGeneration;
    m_slideAnimation.stop();
    m_active = false;
    m_committed = false;
    m_commitAction = nullptr;
    m_currentFrame = QImage();
    m_neighborFrame = QImage();
    m_offset = 0.0;
    hide();
}

void ImageSlideOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    const QColor background = backgroundProvider ? backgroundProvider() : palette().color(QPalette::Window);
    painter.fillRect(rect(), background);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    const double dpr = devicePixelRatioF();
    // Offsets snap to whole device pixels: at ratio 2, 10.3 becomes 10.5.
    const double x = qRound(m_offset * dpr) / dpr;
    const double w = width();
    const double h = height();
    if (!m_currentFrame.isNull())
        painter.drawImage(QRectF(x, 0, w, h), m_currentFrame);
    if (!m_neighborFrame.isNull()) {
        // The neighbour keeps its aspect ratio and is centred in its slot: 2000 by 1000 in a 1000
        // by 800 view is drawn 1000 by 500, 150 from the top.
        const QSizeF fitted = QSizeF(m_neighborFrame.size()).scaled(w, h, Qt::KeepAspectRatio);
        const double slot = x + m_direction * (w + kFrameGap);
        painter.drawImage(QRectF(slot + (w - fitted.width()) / 2, (h - fitted.height()) / 2, fitted.width(),
                                 fitted.height()),
                          m_neighborFrame);
    }
}
