// The window-level behaviour of the video page: where its floating tool windows go (the bar, the page buttons,
// the volume popup), when they show and hide, and how the page reads the pointer and the trackpad over the
// video. The floating parts are windows of their own because the video surface is a native window; they are
// placed in global coordinates and attached to the page's window so they stay above it.

#include "viewer/videoplayerwidget.h"

#include "app/macwindowchrome.h"
#include "app/svgtoolbutton.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/videopagewidgets.h"
#include "viewer/viewerpagebutton.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// Must agree with the fixed height the page's constructor gives the bar, since positionControls
// places the bar by this value.
constexpr int kBarHeight = 40;
constexpr int kBarMaximumWidth = 632;
constexpr int kBarInset = 16;
constexpr int kPageButtonInset = 28;
// The zones are measured from the page's edges: in a page 800 wide the left one is x = 0 to 96 and
// the right one x = 704 to 799.
constexpr int kLeftEdgeZone = 97;
constexpr int kRightEdgeZone = 96;
constexpr int kVolumeGap = 8;
constexpr int kVolumeHideDelayMs = 180;
constexpr int kSwipeDistance = 80;
constexpr double kSwipeDominance = 1.5;

// A widget's rectangle in global coordinates (a floating window's own geometry).
QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

// The page's window counts as active also while one of the page's own floating parts holds the activation,
// which platforms without a window manager (offscreen) hand to every window that is shown.
bool VideoPlayerWidget::windowActive() const
{
    return window()->isActiveWindow() || isOwnFloatingWindow(QApplication::activeWindow());
}

bool VideoPlayerWidget::windowMinimized() const
{
    return window()->isMinimized();
}

void VideoPlayerWidget::attachFloating(QWidget *floating)
{
    // Only a real window can be attached natively. As an ordinary child the part just needs to be
    // on top of its siblings.
    if (floating->isWindow())
        macAttachVideoControls(window()->winId(), floating->winId());
    else
        floating->raise();
}

void VideoPlayerWidget::positionControls()
{
    const QRect page = rect();
    const QRect viewport(m_scrollArea->viewport()->mapTo(this, QPoint(0, 0)), m_scrollArea->viewport()->size());
    const QRect content(m_surface->mapTo(this, QPoint(0, 0)), m_surface->size());
    // The part of the video that can really be seen: a video larger than the viewport is cut to
    // it, so the bar is not placed at a scrolled-away edge.
    QRect area = content & viewport & page;

    const int minimum = m_controls->layout() ? m_controls->layout()->minimumSize().width() : 0;
    // A video too small to hold the bar with its insets gives up its claim, and the bar is placed
    // against the whole viewport instead.
    if (area.width() < minimum + 2 * kBarInset || area.height() < m_controls->height() + 2 * kBarInset)
        area = viewport & page;

    // The layout's minimum beats the insets, and the maximum beats both. An area 500 wide gives a
    // bar of 468; one 800 wide would give 768 and is cut to 632.
    const int width = std::min(std::max(area.width() - 2 * kBarInset, minimum), kBarMaximumWidth);
    const QPoint topLeft((area.left() + area.right()) / 2 - width / 2,
                         area.top() + area.height() - kBarHeight - kBarInset);
    m_controls->resize(width, kBarHeight);
    if (m_controls->isWindow()) {
        m_controls->move(mapToGlobal(topLeft));
    } else {
        m_controls->move(topLeft);
        m_controls->raise();
    }

    // The other floating parts follow from here, so a caller that moves or resizes the page needs
    // only positionControls. The volume popup comes after the bar because it is placed from the
    // bar's new top.
    positionPageButtons();
    if (m_volumeSlider->isVisible())
        positionVolume();
    // Attaching is left out while the page's window is inactive or the bar is hidden;
    // revealControls therefore shows the bar before it calls this method.
    if (windowActive() && m_controls->isVisible())
        attachFloating(m_controls);
}

void VideoPlayerWidget::positionPageButtons()
{
    const int y = std::max((height() - m_previousButton->height()) / 2, 0);
    const QPoint previous(kPageButtonInset, y);
    // In a very narrow page the next button stops at the left inset instead of getting a negative
    // position.
    const QPoint next(std::max(width() - m_nextButton->width() - kPageButtonInset, kPageButtonInset), y);
    const bool active = windowActive();
    for (const auto &[button, point] : {std::pair{m_previousButton, previous}, std::pair{m_nextButton, next}}) {
        if (button->isWindow()) {
            button->move(mapToGlobal(point));
        } else {
            button->move(point);
            button->raise();
        }
        if (button->isVisible() && active)
            attachFloating(button);
    }
}

void VideoPlayerWidget::updatePageButtons(const QPoint &pagePoint)
{
    bool showPrevious = false;
    bool showNext = false;
    // Both buttons stay hidden unless every condition holds, so a call with a point outside the
    // page is also the way to hide them.
    if (windowActive() && isVisible() && !windowMinimized() && m_canSwitchMedia && !m_path.isEmpty()
        && rect().contains(pagePoint)) {
        showPrevious = pagePoint.x() < kLeftEdgeZone;
        // The zones overlap in a page narrower than 193 pixels, and a pointer in the overlap shows
        // both buttons.
        showNext = pagePoint.x() >= width() - kRightEdgeZone;
    }
    m_previousButton->setVisible(showPrevious);
    m_nextButton->setVisible(showNext);
    positionPageButtons();
}

void VideoPlayerWidget::positionVolume()
{
    // Worked out in global coordinates, because the button sits in the bar, which may be a window
    // of its own. Only the final move differs between a window and a child.
    const QPoint mute = m_muteButton->mapToGlobal(m_muteButton->rect().center());
    const QPoint page = mapToGlobal(QPoint(0, 0));
    const int popupWidth = m_volumeSlider->width();
    // Centred over the mute button but kept 8 pixels inside the page's right edge. With the page
    // at x = 100, 800 wide, and a popup of 28, x is at most 100 + 772 - 8 = 864, so the popup ends
    // at 892.
    int x = std::min(page.x() + std::max(width() - popupWidth, kBarInset) - kVolumeGap, mute.x() - popupWidth / 2);
    // The left limit is applied last and so wins when the page is too narrow for both.
    x = std::max(x, page.x() + kVolumeGap);
    const int barTop = m_controls->mapToGlobal(QPoint(0, 0)).y();
    const int y = std::max(page.y() + kVolumeGap, barTop - m_volumeSlider->height() - kVolumeGap);
    if (m_volumeSlider->isWindow())
        m_volumeSlider->move(x, y);
    else
        m_volumeSlider->move(mapFromGlobal(QPoint(x, y)));
}

void VideoPlayerWidget::showVolume()
{
    if (!windowActive())
        return;
    // The bar must not time out under the open popup. The timer is started again when the pointer
    // leaves the button or the popup.
    m_hideTimer->stop();
    positionVolume();
    m_volumeSlider->show();
    attachFloating(m_volumeSlider);
}

void VideoPlayerWidget::hideVolumeLater()
{
    // The delay gives the pointer time to cross the gap between the button and the popup. The
    // state is read when the delay ends, not when it starts, so a pointer that has arrived on the
    // other part keeps the popup open. A drag that outlasts the delay is covered by
    // sliderReleased, which calls this method again.
    QTimer::singleShot(kVolumeHideDelayMs, this, [this] {
        if (m_muteButton->underMouse() || m_volumeSlider->underMouse() || m_volumeSlider->isSliderDown())
            return;
        m_volumeSlider->hide();
    });
}

bool VideoPlayerWidget::shouldKeepControlsVisible() const
{
    // Hiding the bar during a seek or under an open speed menu would take away the control in use,
    // so hideControlsNow gives way to this answer.
    if (m_seeking || m_rateMenu->isVisible())
        return true;
    return m_volumeSlider->isVisible()
        && (m_volumeSlider->isSliderDown() || m_volumeSlider->underMouse() || m_muteButton->underMouse());
}

void VideoPlayerWidget::revealControls()
{
    if (!m_playbackStarted || !isVisible() || m_path.isEmpty() || windowMinimized()) {
        // This may leave the bar up, since hideControlsNow refuses while a part is in use.
        hideControlsNow();
        return;
    }
    m_controls->show();
    positionControls();
    // In an inactive window the bar stays without a time limit; in an active one each call starts
    // the full delay afresh.
    if (!windowActive())
        m_hideTimer->stop();
    else if (m_controls->isVisible())
        m_hideTimer->start();
}

void VideoPlayerWidget::hideControlsNow()
{
    if (shouldKeepControlsVisible())
        return;
    m_hideTimer->stop();
    m_volumeSlider->hide();
    m_controls->hide();
}

void VideoPlayerWidget::scheduleHideControls()
{
    if (m_controls->isVisible())
        m_hideTimer->start();
}

void VideoPlayerWidget::hideTimerExpired()
{
    // When a control is still in use the single-shot timer is started again, otherwise nothing
    // would hide the bar later.
    if (!shouldKeepControlsVisible())
        hideControlsNow();
    else if (m_controls->isVisible())
        m_hideTimer->start();
}

bool VideoPlayerWidget::cursorOverVideoChrome() const
{
    const QPoint cursor = QCursor::pos();
    if (globalRect(this).contains(cursor))
        return true;
    // The floating parts are tested by their own rectangles because they may reach beyond the
    // page, as the speed menu can.
    const QWidget *floating[] = {m_controls, m_volumeSlider, m_rateMenu, m_previousButton, m_nextButton};
    return std::any_of(std::begin(floating), std::end(floating), [&](const QWidget *part) {
        return part->isVisible() && globalRect(part).contains(cursor);
    });
}

void VideoPlayerWidget::noteCursorActivity()
{
    const QPoint cursor = QCursor::pos();
    const bool moved = cursor != m_lastCursorPos;
    if (cursorOverVideoChrome()) {
        // Remembers that the pointer has been here, so that a pointer which never touched the page
        // does not cause hiding.
        m_cursorWasOverChrome = true;
        // Only movement counts: a cursor resting over the video lets the controls hide.
        if (moved) {
            m_lastCursorPos = cursor;
            revealControls();
        }
        return;
    }
    if (moved)
        m_lastCursorPos = cursor;
    // The flag stays set after the pointer has left, so each later hover check asks again. A hide
    // that was refused during a drag is thus made up for once the drag is over.
    if (m_cursorWasOverChrome)
        hideControlsNow();
}

void VideoPlayerWidget::hoverCheck()
{
    noteCursorActivity();
    // Read from the global pointer rather than an event, so the page buttons also go away when the
    // pointer has left the page without a mouse event.
    updatePageButtons(mapFromGlobal(QCursor::pos()));
}

bool VideoPlayerWidget::isVideoSurface(QObject *object) const
{
    return object == static_cast<QObject *>(m_canvas) || object == static_cast<QObject *>(m_endFrameLabel)
        || object == m_scrollArea->viewport();
}

bool VideoPlayerWidget::isOwnFloatingWindow(const QWidget *widget) const
{
    return widget && (widget == m_controls || widget == m_volumeSlider || widget == m_previousButton
                      || widget == m_nextButton);
}

bool VideoPlayerWidget::handleSwipeWheel(QWheelEvent *event)
{
    // A swipe may start only in the fitted view; at actual size the same gesture has to scroll the
    // picture.
    const bool allowStart = m_canSwitchMedia && m_fitToWindow && event->modifiers() == Qt::NoModifier;
    // The overlay is asked first and, when it takes the event, the simple distance count below
    // never sees it.
    if (m_slideOverlay && m_slideOverlay->wheel(event, allowStart)) {
        event->accept();
        return true;
    }
    const Qt::ScrollPhase phase = event->phase();
    if (phase == Qt::ScrollBegin) {
        m_swipeTracking = allowStart;
        m_swipeDx = 0;
        m_swipeDy = 0;
    }
    // Wheel events outside a tracked gesture, such as those of a plain mouse wheel, go on to the
    // scroll area.
    if (!m_swipeTracking)
        return false;
    m_swipeDx += event->pixelDelta().x();
    m_swipeDy += event->pixelDelta().y();
    // Decided once, when the fingers lift or the momentum begins; clearing the flag keeps the
    // momentum events that follow from switching a second time.
    if (phase == Qt::ScrollEnd || phase == Qt::ScrollMomentum) {
        m_swipeTracking = false;
        // Far enough and clearly sideways: dx = -120 with dy = 30 passes (45 < 120) and asks for
        // the next medium, while dx = -90 with dy = 70 fails (105 > 90).
        if (std::abs(m_swipeDx) >= kSwipeDistance && kSwipeDominance * std::abs(m_swipeDy) < std::abs(m_swipeDx)) {
            if (m_swipeDx < 0)
                emit nextMediaRequested();
            else
                emit previousMediaRequested();
        }
    }
    event->accept();
    return true;
}

void VideoPlayerWidget::handleWindowEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // A floating part took the activation although it never takes focus: hand it back to the window.
        if (isOwnFloatingWindow(QApplication::activeWindow())) {
            window()->activateWindow();
            return;
        }
        // The window has really lost the activation. The parts are hidden directly, because
        // hideControlsNow would refuse while one of them is in use.
        m_swipeTracking = false;
        m_hideTimer->stop();
        m_hoverTimer->stop();
        m_previousButton->hide();
        m_nextButton->hide();
        m_volumeSlider->hide();
        m_controls->hide();
        return;
    case QEvent::WindowActivate:
        if (isVisible()) {
            revealControls();
            m_hoverTimer->start();
        }
        return;
    case QEvent::WindowStateChange:
    case QEvent::Move:
        if (windowMinimized()) {
            m_hideTimer->stop();
            m_controls->hide();
            m_previousButton->hide();
            m_nextButton->hide();
        } else if (isVisible() && windowActive()) {
            // The floating windows have global positions, so after a move they have to be placed
            // again; revealControls does that as well as showing the bar.
            revealControls();
        }
        m_volumeSlider->hide();
        return;
    default:
        return;
    }
}

bool VideoPlayerWidget::eventFilter(QObject *watched, QEvent *event)
{
    const bool surface = isVideoSurface(watched);
    const QEvent::Type type = event->type();

    if (surface && type == QEvent::Wheel && handleSwipeWheel(static_cast<QWheelEvent *>(event)))
        return true;

    // Does not return: the window still has to receive its own event.
    if (m_watchedWindow && watched == m_watchedWindow)
        handleWindowEvent(event);

    if (watched == static_cast<QObject *>(m_muteButton) || watched == static_cast<QObject *>(m_volumeSlider)) {
        if (type == QEvent::Enter) {
            showVolume();
        } else if (type == QEvent::Leave) {
            hideVolumeLater();
            scheduleHideControls();
        } else if (type == QEvent::Wheel && watched == static_cast<QObject *>(m_muteButton)) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            // Five points a notch. The slider clamps to its range, and its valueChanged handler
            // passes the volume to the player.
            m_volumeSlider->setValue(m_volumeSlider->value() + (wheel->angleDelta().y() > 0 ? 5 : -5));
            event->accept();
            return true;
        }
    }

    if ((type == QEvent::Enter || type == QEvent::MouseMove) && (surface || watched == static_cast<QObject *>(m_controls))) {
        noteCursorActivity();
        if (type == QEvent::MouseMove && surface) {
            const auto *move = static_cast<QMouseEvent *>(event);
            // The position is relative to the watched widget, which may be the canvas, the still
            // label or the viewport, so it is mapped to the page before the edge zones are tested.
            const QPoint local = move->localPos().toPoint();
            updatePageButtons(static_cast<QWidget *>(watched)->mapTo(this, local));
        }
    }

    if (type == QEvent::Resize && watched == m_scrollArea->viewport())
        resizeVideo();

    // Qt sends a release before and after the double click, so the branch below normally runs
    // twice and playback ends as it was.
    if (surface && type == QEvent::MouseButtonDblClick) {
        emit fullScreenRequested();
        return true;
    }
    if (surface && type == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        togglePlayback();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VideoPlayerWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    noteCursorActivity();
}

void VideoPlayerWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Waits for the next turn of the event loop, because leaving the page may only mean entering
    // one of its floating windows.
    QTimer::singleShot(0, this, [this] {
        if (!cursorOverVideoChrome() && !shouldKeepControlsVisible())
            hideControlsNow();
    });
}

void VideoPlayerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMessage();
    positionControls();
}

void VideoPlayerWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWidget *pageWindow = window();
    // The page may have been moved into another window since it was last shown, so the filter
    // follows it and the old window is let go.
    if (m_watchedWindow != pageWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = pageWindow;
    }
    pageWindow->installEventFilter(this);
    if (windowActive()) {
        revealControls();
        m_hoverTimer->start();
    } else {
        positionControls();
    }
}

void VideoPlayerWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Stops both timers and hides each part directly, so no drag or open menu can keep a floating
    // window on screen without its page.
    m_hideTimer->stop();
    m_hoverTimer->stop();
    m_controls->hide();
    m_volumeSlider->hide();
    m_rateMenu->hide();
    m_previousButton->hide();
    m_nextButton->hide();
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = nullptr;
}
