#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QWheelEvent;

// The page-turn of a horizontal two-finger trackpad swipe: a snapshot of what is shown follows the fingers
// and the neighbouring item slides in beside it; on lift the turn either completes (the neighbour's commit
// action runs) or springs back. It knows nothing about files: its owners install the four providers.
class ImageSlideOverlay : public QWidget
{
public:
    using CommitAction = std::function<void()>;
    using NeighborReply = std::function<void(const QImage &frame, const CommitAction &commit)>;

    explicit ImageSlideOverlay(QWidget *parent = nullptr);
    ~ImageSlideOverlay() override;

    // Called when a horizontal swipe shows the overlay.
    std::function<void()> swipeStarted;
    // Asked for the neighbour in a direction (+1 next, -1 previous); answers now, later or never.
    std::function<void(int direction, const NeighborReply &reply)> neighborProvider;
    // Fill colour behind the frames; the palette's Window colour when empty.
    std::function<QColor()> backgroundProvider;
    // Snapshot of what is shown when a swipe starts; no snapshot when empty.
    std::function<QImage()> frameProvider;

    // Feeds one wheel event; true when the overlay consumed it. allowStart says whether the caller's view
    // permits starting a swipe now.
    bool wheel(QWheelEvent *event, bool allowStart);
    // Cancels any swipe and hides the overlay.
    void reset();

    // The commit action has run; the overlay stays until the new item is on screen.
    bool isCommitted() const { return m_committed; }
    bool isTracking() const { return m_active; }
    bool isSettling() const { return m_slideAnimation.state() == QAbstractAnimation::Running; }
    double offset() const { return m_offset; }
    double velocity() const { return m_velocity; }
    int axis() const { return m_axis; }
    int direction() const { return m_direction; }
    QImage currentFrame() const { return m_currentFrame; }
    QImage neighborFrame() const { return m_neighborFrame; }

    // Replaces the gesture clock (milliseconds since the gesture began) so timing can be driven by tests.
    void setClockForTest(std::function<qint64()> clock) { m_testClock = std::move(clock); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finishGesture();
    void animationFinished();
    qint64 elapsedMs() const;
    int slideWidth() const;
    double fingerOffset() const;

    QVariantAnimation m_slideAnimation;
    QElapsedTimer m_clock;
    int m_totalDx = 0;
    int m_totalDy = 0;
    QImage m_currentFrame;
    QImage m_neighborFrame;
    CommitAction m_commitAction;
    quint64 m_requestGeneration = 0;
    qint64 m_lastEventTime = 0;
    double m_offset = 0.0;
    double m_velocity = 0.0;
    double m_lastDx = 0.0;
    int m_axis = 0;
    int m_direction = 0;
    bool m_consuming = false;
    bool m_active = false;
    bool m_willCommit = false;
    bool m_committed = false;
    std::function<qint64()> m_testClock;
};
