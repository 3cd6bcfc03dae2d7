// The video page: building it, opening and playing, the player's signals, the controls' states, the layout
// of the surface, the swipe picture and saving a copy. Placement and hiding of the floating controls and the
// pointer and trackpad handling are in videocontrols.cpp.

#include "viewer/videoplayerwidget.h"

#include "app/svgtoolbutton.h"
#include "app/viewertheme.h"
#include "media/ffmpegplayer.h"
#include "media/platformfiles.h"
#include "media/supportedmedia.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/mediaseekslider.h"
#include "viewer/videopagewidgets.h"
#include "viewer/viewerpagebutton.h"

#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The slider counts ten-thousandths of the video rather than milliseconds, so its range stays the
// same for every duration. In a ten-minute video one step is 60 ms.
constexpr int kSeekSteps = 10000;
constexpr int kCentreButtonSize = 48;
constexpr int kSpinnerSize = 64;
// The most saveCopy holds in memory at a time, whatever the size of the video.
constexpr qint64 kCopyChunk = 1048576;

const char kSurfaceStyle[] = "background: #242424;";

const char kControlsStyle[] =
    "QWidget#videoControls { background: transparent; } "
    "QLabel { color: white; background: transparent; font-size: 14px; }";

const char kCentreButtonStyle[] =
    "QToolButton { background: rgba(0,0,0,80); border: 1px solid white; border-radius: 24px; } "
    "QToolButton:hover { background: rgba(0,0,0,140); }";

const char kRateMenuStyle[] =
    "QMenu { background: rgba(0,0,0,170); color: white; border: none; border-radius: 10px; padding: 6px; }"
    "QMenu::item { padding: 7px 36px 7px 18px; border-radius: 6px; font-size: 13px; }"
    "QMenu::item:selected { background: rgba(255,255,255,22); color: white; }"
    "QMenu::item:checked { color: white; }"
    "QMenu::indicator { width: 12px; height: 12px; margin-left: 8px; }"
    "QMenu::indicator:checked { background: white; border-radius: 6px; }";

const char kPageStyle[] =
    "QWidget#videoPlayer, QScrollArea { background: #242424; border: 0; }"
    "QWidget#videoControls { border: none; }"
    "QSlider#videoVolume { background: transparent; }"
    "QLabel { color: #ffffff; background: transparent; font-size: 14px; }"
    "QLabel#videoMessage { padding: 12px; color: #e6b8b8; }"
    "QSlider::groove:horizontal { background: #505050; height: 3px; border-radius: 1px; }"
    "QSlider::sub-page:horizontal { background: #ffffff; border-radius: 1px; }"
    "QSlider::handle:horizontal { background: #ffffff; width: 14px; margin: -6px 0; border-radius: 7px; }"
    "QToolButton { background: transparent; border: none; }";

const double kRates[] = {0.5, 1.0, 1.5, 2.0};

QString rateText(double rate)
{
    // The 'g' format drops needless zeros: 1.0 reads "1" and 1.5 reads "1.5".
    return QString::number(rate, 'g', 6);
}

// A button of the floating bar, added to the bar's row as it is made.
SvgToolButton *barButton(QWidget *bar, QHBoxLayout *row, const char *objectName)
{
    auto *button = new SvgToolButton(bar);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(24, 32);
    button->setIconSize(QSize(20, 20));
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
    return button;
}

// The clock's labels are this wide up to 99:59, wider for longer videos.
constexpr int kTimeLabelWidth = 40;

QLabel *timeLabel(QWidget *bar, const char *objectName)
{
    auto *label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFixedWidth(kTimeLabelWidth);
    return label;
}

} // namespace

QString formatVideoTime(qint64 milliseconds)
{
    // Negative times read 00:00. Minutes are not carried into hours: 65,500 ms gives 01:05 and
    // 6,000,000 ms gives 100:00, which is why the labels may have to widen.
    milliseconds = std::max<qint64>(milliseconds, 0);
    const qint64 minutes = milliseconds / 60000;
    const qint64 seconds = (milliseconds / 1000) % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

VideoPlayerWidget::VideoPlayerWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("videoPlayer"));
    m_player = new FfmpegPlayer(this);

    m_previousButton = new ViewerPageButton(QStringLiteral(":/icons/arrow_left.svg"), this, true);
    m_previousButton->setObjectName(QStringLiteral("videoPrevious"));
    m_previousButton->hide();
    m_nextButton = new ViewerPageButton(QStringLiteral(":/icons/arrow_right.svg"), this, true);
    m_nextButton->setObjectName(QStringLiteral("videoNext"));
    m_nextButton->hide();
    connect(m_previousButton, &QToolButton::clicked, this, &VideoPlayerWidget::previousMediaRequested);
    connect(m_nextButton, &QToolButton::clicked, this, &VideoPlayerWidget::nextMediaRequested);

    // Polls the pointer while the page is shown in an active window, so that leaving the page is
    // noticed even when no widget receives an event.
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setObjectName(QStringLiteral("videoPageHoverTimer"));
    m_hoverTimer->setInterval(80);
    connect(m_hoverTimer, &QTimer::timeout, this, &VideoPlayerWidget::hoverCheck);
    m_hideTimer = new QTimer(this);
    m_hideTimer->setObjectName(QStringLiteral("videoControlsHideTimer"));
    // Single-shot: every start gives the bar another full 2.5 seconds, and hideTimerExpired has to
    // start it again if the bar must stay.
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(2500);
    connect(m_hideTimer, &QTimer::timeout, this, &VideoPlayerWidget::hideTimerExpired);

    setMouseTracking(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scrollArea = new QScrollArea(this);
    layout->addWidget(m_scrollArea, 1);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setAlignment(Qt::AlignCenter);
    // The surface's size is set by resizeVideo. A resizable scroll area would stretch it to the
    // viewport and undo the actual-size view.
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->viewport()->installEventFilter(this);
    m_scrollArea->viewport()->setMouseTracking(true);
    viewer_theme::applyStyle(m_scrollArea->viewport(), QString::fromLatin1(kSurfaceStyle));

    m_surface = new QWidget;
    viewer_theme::applyStyle(m_surface, QString::fromLatin1(kSurfaceStyle));
    m_surface->setAttribute(Qt::WA_NativeWindow);
    // The scroll area takes ownership, which is why the surface was created without a parent.
    m_scrollArea->setWidget(m_surface);

    m_canvas = new WidgetVideoCanvas(m_surface);
    m_canvas->setObjectName(QStringLiteral("videoCanvas"));
    // Spares Qt from erasing the background before each frame. This holds only as long as the
    // canvas paints its whole rectangle.
    m_canvas->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_player, &FfmpegPlayer::frameReady, this, &VideoPlayerWidget::handleFrame);
    m_canvas->installEventFilter(this);
    m_canvas->setMouseTracking(true);

    m_endFrameLabel = new QLabel(m_surface);
    m_endFrameLabel->setObjectName(QStringLiteral("videoEndFrame"));
    m_endFrameLabel->setMouseTracking(true);
    // The label gets the frame at its decoded size and stretches it to the surface, so the still
    // picture covers the same area as the live one.
    m_endFrameLabel->setScaledContents(true);
    m_endFrameLabel->hide();
    m_endFrameLabel->installEventFilter(this);

    m_centerPlayButton = new CenterPlayButton(m_surface);
    m_centerPlayButton->setObjectName(QStringLiteral("videoCenterPlay"));
    m_centerPlayButton->setFixedSize(kCentreButtonSize, kCentreButtonSize);
    m_centerPlayButton->setIconSize(QSize(24, 24));
    m_centerPlayButton->setCursor(Qt::PointingHandCursor);
    m_centerPlayButton->setFocusPolicy(Qt::NoFocus);
    m_centerPlayButton->setStyleSheet(QString::fromLatin1(kCentreButtonStyle));
    m_centerPlayButton->hide();
    connect(m_centerPlayButton, &QToolButton::clicked, this, &VideoPlayerWidget::togglePlayback);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("videoMessage"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->hide();

    m_loadingOverlay = new VideoLoadingOverlay(m_surface);

    m_controls = new VideoControlsPanel(this);
    m_controls->setObjectName(QStringLiteral("videoControls"));
    m_controls->setStyleSheet(QString::fromLatin1(kControlsStyle));
    // The Tool flag turns this child into a window of its own while the page still owns it. The
    // isWindow() tests in the placement code depend on it.
    m_controls->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    m_controls->setAttribute(Qt::WA_TranslucentBackground);
    // Showing the bar must not take the activation from the page's window, since losing it makes
    // handleWindowEvent hide every control.
    m_controls->setAttribute(Qt::WA_ShowWithoutActivating);
    m_controls->setMouseTracking(true);
    m_controls->installEventFilter(this);
    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    m_controls->setFixedHeight(40);

    m_playButton = barButton(m_controls, row, "videoPlay");
    m_positionLabel = timeLabel(m_controls, "videoPositionTime");
    row->addWidget(m_positionLabel);
    m_seekSlider = new MediaSeekSlider(m_controls);
    m_seekSlider->setObjectName(QStringLiteral("videoSeek"));
    m_seekSlider->setOrientation(Qt::Horizontal);
    m_seekSlider->setFixedHeight(20);
    m_seekSlider->setRange(0, kSeekSteps);
    m_seekSlider->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_seekSlider, 1);
    m_durationLabel = timeLabel(m_controls, "videoDurationTime");
    row->addWidget(m_durationLabel);
    m_rateButton = barButton(m_controls, row, "videoRate");
    m_rateButton->setSvg(QStringLiteral(":/icons/video_speed.svg"));
    m_rateButton->setCursor(Qt::PointingHandCursor);
    m_muteButton = barButton(m_controls, row, "videoMute");
    m_muteButton->setIconSize(QSize(16, 16));
    m_fullScreenButton = barButton(m_controls, row, "videoFullScreen");
    m_fullScreenButton->setSvg(QStringLiteral(":/icons/video_fullscreen.svg"));
    m_fullScreenButton->hide();
    m_controls->hide();

    m_rateMenu = new QMenu(this);
    m_rateMenu->setObjectName(QStringLiteral("videoRateMenu"));
    m_rateMenu->setWindowFlags(m_rateMenu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_rateMenu->setAttribute(Qt::WA_TranslucentBackground);
    viewer_theme::applyStyle(m_rateMenu, QString::fromLatin1(kRateMenuStyle));
    auto *rates = new QActionGroup(m_rateMenu);
    // Keeps one speed ticked at a time; updatePlaybackRate ticks the one the player reports.
    rates->setExclusive(true);
    for (const double rate : kRates) {
        QAction *action = m_rateMenu->addAction(rateText(rate));
        action->setCheckable(true);
        action->setData(rate);
        rates->addAction(action);
        // The rate is captured by value because the loop variable is gone when the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, rate] {
            m_player->setPlaybackRate(rate);
            updatePlaybackRate();
        });
    }

    m_volumeSlider = new VideoVolumeSlider(this);
    m_volumeSlider->setObjectName(QStringLiteral("videoVolume"));
    m_volumeSlider->setOrientation(Qt::Vertical);
    m_volumeSlider->setFixedSize(28, 108);
    m_volumeSlider->setCursor(Qt::PointingHandCursor);
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setValue(80);
    m_volumeSlider->setFocusPolicy(Qt::NoFocus);
    m_volumeSlider->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                                   | Qt::NoDropShadowWindowHint);
    m_volumeSlider->setAttribute(Qt::WA_TranslucentBackground);
    m_volumeSlider->setAttribute(Qt::WA_ShowWithoutActivating);
    m_volumeSlider->hide();
    // The filter on the button and the popup brings Enter and Leave of both to showVolume and
    // hideVolumeLater, which lets the pointer pass from one to the other.
    m_muteButton->installEventFilter(this);
    m_volumeSlider->installEventFilter(this);

    m_controls->raise();
    viewer_theme::applyStyle(this, QString::fromLatin1(kPageStyle) + viewer_theme::scrollbars());

    connect(m_playButton, &QToolButton::clicked, this, &VideoPlayerWidget::togglePlayback);
    connect(m_muteButton, &QToolButton::clicked, this, &VideoPlayerWidget::toggleMuted);
    connect(m_fullScreenButton, &QToolButton::clicked, this, &VideoPlayerWidget::fullScreenRequested);
    connect(m_rateButton, &QToolButton::clicked, this, &VideoPlayerWidget::openRateMenu);
    connect(m_rateMenu, &QMenu::aboutToShow, this, [this] {
        m_hideTimer->stop();
        // Again at every opening, so the menu follows the current theme.
        viewer_theme::applyStyle(m_rateMenu, QString::fromLatin1(kRateMenuStyle));
    });
    connect(m_rateMenu, &QMenu::aboutToHide, this, &VideoPlayerWidget::scheduleHideControls);
    connect(m_volumeSlider, &QSlider::sliderReleased, this, &VideoPlayerWidget::hideVolumeLater);
    // Any volume above zero also ends muting, while zero leaves the player's mute flag alone. The
    // controls are refreshed because the speaker icon depends on the slider's value as well as on
    // that flag.
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this](int value) {
        m_player->setVolume(value);
        if (value != 0)
            m_player->setMuted(false);
        updateControls();
    });
    // Whether the video was playing is noted before the pause, or it would always read false and
    // playback would never resume after the drag.
    connect(m_seekSlider, &QSlider::sliderPressed, this, [this] {
        m_hideTimer->stop();
        m_seeking = true;
        m_resumeAfterSeek = m_player->isPlaying();
        m_player->pause();
    });
    // Only a drag writes the clock from here. During playback handlePosition moves the slider too,
    // and its rounded step would overwrite the exact time. In a 120,000 ms video, step 2500 shows
    // 30,000 ms.
    connect(m_seekSlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_seeking)
            updateTime(qint64(value) * m_player->duration() / kSeekSteps);
    });
    // The seeking flag is cleared before the position is set, so that position signals from the
    // player reach the slider and clock again. The end-frame state is dropped as well: a drag that
    // starts after the video has finished must return to live frames.
    connect(m_seekSlider, &QSlider::sliderReleased, this, [this] {
        const qint64 target = m_player->duration() * m_seekSlider->value() / kSeekSteps;
        m_seeking = false;
        m_videoActive = true;
        m_showingEndFrame = false;
        m_player->setPosition(target);
        showLiveVideo();
        if (m_resumeAfterSeek)
            m_player->play();
        else
            m_player->pause();
        scheduleHideControls();
    });
    connect(m_player, &FfmpegPlayer::positionChanged, this, &VideoPlayerWidget::handlePosition);
    // A new duration changes the clock's width and whether seeking is possible, so time, layout
    // and controls are all refreshed.
    connect(m_player, &FfmpegPlayer::durationChanged, this, [this] {
        updateTime(m_player->position());
        resizeVideo();
        updateControls();
    });
    connect(m_player, &FfmpegPlayer::stateChanged, this, &VideoPlayerWidget::updateControls);
    connect(m_player, &FfmpegPlayer::errorOccurred, this, &VideoPlayerWidget::showError);
    connect(m_player, &FfmpegPlayer::finished, this, &VideoPlayerWidget::handleFinished);
    connect(m_player, &FfmpegPlayer::controlsChanged, this, [this] {
        updatePlaybackRate();
        updateControls();
    });

    // Sets the tooltips and the menu's speed texts for the first time and, through updateControls,
    // the first state of the buttons. It needs every widget above to exist.
    setLanguage(QStringLiteral("zh-CN"));
}

VideoPlayerWidget::~VideoPlayerWidget()
{
    m_player->stop();
    // The children outlive this part of the page: the player signals again from its own destructor, and a
    // menu that is open says it hides. Neither may reach the page's handlers any more.
    disconnect(m_player, nullptr, this, nullptr);
    disconnect(m_rateMenu, nullptr, this, nullptr);
}

bool VideoPlayerWidget::supportsFile(const QString &path)
{
    return supported_media::isVideoFile(path);
}

bool VideoPlayerWidget::openFile(const QString &path, bool autoplay, qint64 startMs)
{
    const QFileInfo info(path);
    // Refused before stop(), so an unsuitable path leaves the present video playing. A failure
    // after this point has already replaced it.
    if (!info.isFile() || !supported_media::isVideoFile(path))
        return false;
    stop();

    // Without autoplay the bar stays hidden and the first frame waits under the centre button
    // until togglePlayback sets this flag.
    m_playbackStarted = autoplay;
    // Set before the player opens the file, because handleFrame and showError ignore signals while
    // the path is empty.
    m_path = info.absoluteFilePath();
    m_videoActive = false;
    m_showingEndFrame = false;
    m_hasError = false;
    // Stands for "no frame yet": resizeVideo then fills the viewport, and the first frame counts
    // as a size change and sets the real layout.
    m_frameSize = QSize(-1, -1);

    m_canvas->hide();
    m_endFrameLabel->clear();
    // The empty still label stands in for the canvas while opening. It stays if opening fails, and
    // is replaced as soon as open returns true.
    m_endFrameLabel->show();
    // Switched off again by the first frame, by an error or by stop().
    setSpinnerActive(true);
    m_messageLabel->hide();

    m_fitToWindow = true;
    emit viewModeChanged(true);

    // Given before opening, so the limit is in place when decoding starts. It is taken from the
    // viewport because the surface may still have the previous video's size; resizeVideo sets the
    // closer limit later.
    m_player->setMaximumFrameDimension(m_frameDimensionOverride >= 0 ? m_frameDimensionOverride
                                                                     : viewportFrameDimension());
    const bool opened = m_player->open(m_path);
    if (opened) {
        m_videoActive = true;
        m_endFrameLabel->hide();
        m_canvas->show();
        // Zero or a negative start means the beginning. The position is set before play so that
        // playback begins there.
        if (startMs > 0)
            m_player->setPosition(startMs);
        if (autoplay)
            m_player->play();
        else
            m_player->pause();
    }

    resizeVideo();
    updateControls();
    if (isVisible())
        revealControls();
    return opened;
}

void VideoPlayerWidget::stop()
{
    m_playbackStarted = false;
    // Cleared before the player stops, so that frames or errors it still sends are dropped by the
    // handlers.
    m_path.clear();
    m_player->stop();
    m_videoActive = false;
    m_showingEndFrame = false;
    // Has to be false before the slider is reset below; otherwise valueChanged would treat the
    // reset as a drag.
    m_seeking = false;
    m_resumeAfterSeek = false;
    m_cursorWasOverChrome = false;
    // With no last frame, updateControls hides the centre button and showEndFrame has nothing to
    // show.
    m_lastFrame = QImage();
    setSpinnerActive(false);
    m_endFrameLabel->clear();
    m_endFrameLabel->hide();
    m_canvas->show();
    m_volumeSlider->hide();
    m_canvas->setImage(QImage());
    m_canvas->update();
    m_messageLabel->hide();
    m_seekSlider->setValue(0);
    updateTime(0);
    updateControls();
    // Stopped and hidden directly, so a bar whose controls are in use does not outlive the video.
    m_hideTimer->stop();
    m_controls->hide();
}

void VideoPlayerWidget::togglePlayback()
{
    // Refused during a drag, because the press has paused the player and the release decides from
    // m_resumeAfterSeek whether to go on.
    if (m_path.isEmpty() || m_hasError || m_seeking)
        return;
    if (m_player->isPlaying()) {
        m_player->pause();
        return;
    }
    m_videoActive = true;
    m_playbackStarted = true;
    // Cleared before playing, or handleFrame would cover the new live frames with the still label.
    m_showingEndFrame = false;
    showLiveVideo();
    m_player->play();
    revealControls();
}

void VideoPlayerWidget::toggleMuted()
{
    // The icon is not touched here; it follows when the player reports controlsChanged.
    m_player->setMuted(!m_player->isMuted());
}

void VideoPlayerWidget::seekBy(qint64 deltaMs)
{
    if (m_seeking || !m_player->isSeekable())
        return;
    m_videoActive = true;
    showLiveVideo();
    m_showingEndFrame = false;
    // Kept within the video: from 3,000 ms a step of -5,000 goes to 0, and from 58,000 of 60,000
    // ms a step of +5,000 goes to 60,000. Whether the video plays or is paused is left as it was.
    const qint64 target = std::max<qint64>(0, std::min(m_player->duration(), m_player->position() + deltaMs));
    m_player->setPosition(target);
}

void VideoPlayerWidget::setFitToWindow(bool fit)
{
    m_fitToWindow = fit;
    resizeVideo();
    emit viewModeChanged(fit);
}

void VideoPlayerWidget::setFrameDimensionOverride(int dimension)
{
    // All negative values mean "no override" and are made equal, so that passing -7 after -1 is
    // not taken for a change. Zero is a real override and is passed on to the player.
    dimension = dimension < 0 ? -1 : dimension;
    if (dimension == m_frameDimensionOverride)
        return;
    m_frameDimensionOverride = dimension;
    resizeVideo();
}

void VideoPlayerWidget::setFullScreenState(bool fullScreen)
{
    m_fullScreen = fullScreen;
    updateControls();
}

void VideoPlayerWidget::setCanSwitchMedia(bool canSwitch)
{
    // Allowing switching shows nothing by itself: the buttons appear at the next pointer check if
    // the pointer is in an edge zone.
    m_canSwitchMedia = canSwitch;
    if (!canSwitch) {
        m_previousButton->hide();
        m_nextButton->hide();
    }
}

void VideoPlayerWidget::setLanguage(const QString &code)
{
    // The texts come from tr(), so the translation has to be in place before this call. Calling it
    // again renews the tooltips and any error message on show.
    Q_UNUSED(code);
    updatePlaybackRate();
    m_rateButton->setToolTip(tr("Playback speed"));
    m_volumeSlider->setToolTip(tr("Volume"));
    m_previousButton->setToolTip(tr("Previous · Left"));
    m_nextButton->setToolTip(tr("Next · Right"));
    m_seekSlider->setToolTip(tr("Seek · Shift + Left / Right: 5 seconds"));
    if (m_hasError)
        updateMessageText();
    updateControls();
}

bool VideoPlayerWidget::isPlaying() const
{
    return m_player->isPlaying();
}

bool VideoPlayerWidget::isMuted() const
{
    return m_player->isMuted();
}

qint64 VideoPlayerWidget::position() const
{
    return m_player->position();
}

qint64 VideoPlayerWidget::duration() const
{
    return m_player->duration();
}

void VideoPlayerWidget::handleFrame(const QImage &image)
{
    // A late frame must not bring back a stopped video or take away an error message.
    if (m_path.isEmpty() || m_hasError)
        return;
    const bool sizeChanged = image.size() != m_frameSize;
    m_frameSize = image.size();
    m_lastFrame = image;
    m_canvas->setImage(image);
    m_canvas->update();
    // Frames that arrive before openFile has marked the video active go to the still label, so the
    // first picture is seen without waiting for live playback.
    if (!m_videoActive) {
        m_endFrameLabel->setPixmap(QPixmap::fromImage(image));
        m_canvas->hide();
        m_endFrameLabel->show();
    }
    // After the end, a late frame renews the still picture instead of going live.
    if (m_showingEndFrame)
        showEndFrame();
    setSpinnerActive(false);
    m_messageLabel->hide();
    // Only a changed size needs a new layout; doing it for every frame would move the floating
    // windows all the time.
    if (sizeChanged)
        resizeVideo();
    updateControls();
    // A committed swipe keeps its overlay up until the new medium has its first picture: this is it.
    if (m_slideOverlay && m_slideOverlay->isCommitted())
        m_slideOverlay->reset();
}

void VideoPlayerWidget::handlePosition(qint64 ms)
{
    // Progress past the start brings back the canvas, except at the end of the video, where the
    // still picture stays.
    if (m_videoActive && ms > 0 && !m_showingEndFrame)
        showLiveVideo();
    // While the user drags, the handle and clock belong to the pointer; a position report would
    // pull them back.
    if (m_seeking)
        return;
    const qint64 duration = m_player->duration();
    // The inverse of the release handler: 30,000 of 120,000 ms gives step 2500. The product is
    // formed in 64 bits, since 10,000 times the milliseconds soon exceeds an int. An unknown
    // duration keeps the handle at the start.
    m_seekSlider->setValue(duration > 0 ? int(ms * kSeekSteps / duration) : 0);
    updateTime(ms);
}

void VideoPlayerWidget::handleFinished()
{
    m_showingEndFrame = true;
    showEndFrame();
    // Shows the full length, even if the last reported position fell a little short of it.
    updateTime(m_player->duration());
    updateControls();
}

void VideoPlayerWidget::showError()
{
    if (m_path.isEmpty())
        return;
    // Set before the pause, so that an update caused by the player's state change already treats
    // the video as failed and shows no play button. openFile clears it again.
    m_hasError = true;
    setSpinnerActive(false);
    m_player->pause();
    updateMessageText();
    placeMessage();
    m_messageLabel->show();
    m_messageLabel->raise();
    updateControls();
}

void VideoPlayerWidget::updateMessageText()
{
    // Said in the user's words only: the engine's own (English) text is in the video log.
    switch (m_player->failure()) {
    case FfmpegPlayer::Failure::Empty:
        m_messageLabel->setText(tr("The file is empty"));
        break;
    case FfmpegPlayer::Failure::NoPicture:
        m_messageLabel->setText(tr("This file has no picture (audio only)"));
        break;
    default:
        m_messageLabel->setText(tr("Cannot play this video. The file may be damaged or its codec is unsupported."));
        break;
    }
}

void VideoPlayerWidget::placeMessage()
{
    if (m_messageLabel)
        m_messageLabel->setGeometry(rect().adjusted(24, 24, -24, -24));
}

void VideoPlayerWidget::showEndFrame()
{
    // With no frame received there is no still picture, so the canvas stays.
    if (m_lastFrame.isNull())
        return;
    m_endFrameLabel->setPixmap(QPixmap::fromImage(m_lastFrame));
    m_canvas->hide();
    m_endFrameLabel->show();
    m_endFrameLabel->raise();
    // The bar comes back at the end, so that replay and seeking are at hand.
    if (isVisible())
        revealControls();
}

// Live frames go to the canvas; the still label steps aside.
void VideoPlayerWidget::showLiveVideo()
{
    m_endFrameLabel->hide();
    m_canvas->show();
}

void VideoPlayerWidget::setSpinnerActive(bool active)
{
    m_loadingOverlay->visibility().setActive(active);
}

void VideoPlayerWidget::updateControls()
{
    // Every state is worked out afresh from the player and the page's flags, so any handler may
    // call this after any change, in any order and more than once.
    const bool playing = m_player->isPlaying();
    // The last frame must exist, which keeps the play button off the empty surface while a video
    // is still opening.
    m_centerPlayButton->setVisible(!playing && !m_hasError && !m_path.isEmpty() && !m_lastFrame.isNull());
    m_centerPlayButton->raise();
    // Before playback has begun the bar has no place on the page, whatever showed it.
    if (!m_playbackStarted) {
        m_controls->hide();
        m_volumeSlider->hide();
    }
    m_playButton->setSvg(playing ? QStringLiteral(":/icons/video_pause.svg") : QStringLiteral(":/icons/video_play.svg"),
                         QString());

    const bool usable = !m_path.isEmpty() && !m_hasError;
    m_playButton->setEnabled(usable);
    m_rateButton->setEnabled(usable);
    // Without a known duration a slider step has no time to stand for, so seeking is disabled.
    m_seekSlider->setEnabled(!m_hasError && m_player->duration() >= 1 && m_player->isSeekable());

    m_playButton->setToolTip(playing ? tr("Pause · Space") : tr("Play / replay · Space"));
    // A volume of zero shows the muted icon even when the player's mute flag is off.
    const bool silent = m_player->isMuted() || m_volumeSlider->value() == 0;
    m_muteButton->setSvg(silent ? QStringLiteral(":/icons/video_muted.svg") : QStringLiteral(":/icons/video_volume.svg"),
                         QString());
    m_muteButton->setToolTip(tr("Mute / unmute · M"));
    m_fullScreenButton->setToolTip(m_fullScreen ? tr("Exit fullscreen · Esc") : tr("Fullscreen · F11 / double-click"));
}

void VideoPlayerWidget::updateTime(qint64 ms)
{
    const qint64 duration = m_player->duration();
    qint64 shown;
    // With a known duration the clock never runs past it. With none, the elapsed time is shown as
    // it is and the duration reads 00:00.
    if (duration >= 1) {
        shown = std::min(ms, duration);
        if (shown < 1)
            shown = 0;
    } else {
        shown = std::max<qint64>(ms, 0);
    }
    const QString durationText = formatVideoTime(duration);
    m_positionLabel->setText(formatVideoTime(shown));
    // The widths depend on the duration's text alone, so the measuring below is skipped on
    // ordinary position updates.
    if (durationText == m_durationLabel->text())
        return;
    m_durationLabel->setText(durationText);
    // From 100 minutes on the clock has a third digit of minutes: both labels widen to the duration's digits
    // in the widest digit of the font, so neither is cut and the position does not shift the slider as it runs.
    const QFontMetrics metrics = m_durationLabel->fontMetrics();
    int widestDigit = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QLatin1Char(digit)));
    // Everything but the colon is a digit: "100:00" has five. With a widest digit of 9 pixels and
    // a colon of 4 the width is 45 + 4 + 1 = 50.
    const int digits = durationText.size() - 1;
    const int width = std::max(kTimeLabelWidth, digits * widestDigit + metrics.horizontalAdvance(QLatin1Char(':')) + 1);
    if (m_durationLabel->width() != width) {
        m_positionLabel->setFixedWidth(width);
        m_durationLabel->setFixedWidth(width);
    }
}

void VideoPlayerWidget::updatePlaybackRate()
{
    m_rateButton->setText(QString());
    const double current = m_player->playbackRate();
    const QList<QAction *> actions = m_rateMenu->actions();
    for (QAction *action : actions) {
        const double rate = action->data().toDouble();
        action->setText(rateText(rate));
        // Compared with a tolerance, since the rate may not come back from the player bit for bit.
        action->setChecked(qFuzzyCompare(rate, current));
    }
}

void VideoPlayerWidget::openRateMenu()
{
    updatePlaybackRate();
    const QSize hint = m_rateMenu->sizeHint();
    // Centred over the button and 6 pixels above it: a button 24 wide and a menu 104 wide give an
    // offset of -40. popup returns at once, and the visible menu itself keeps the bar up through
    // shouldKeepControlsVisible.
    m_rateMenu->popup(
        m_rateButton->mapToGlobal(QPoint((m_rateButton->width() - hint.width()) / 2, -hint.height() - 6)));
}

int VideoPlayerWidget::viewportFrameDimension() const
{
    const QSize viewport = m_scrollArea->viewport()->size();
    // The longer side in device pixels: a viewport of 800 x 600 at a pixel ratio of 2 gives 1600.
    return qRound(devicePixelRatioF() * std::max(viewport.width(), viewport.height()));
}

void VideoPlayerWidget::resizeVideo()
{
    const QSize viewport = m_scrollArea->viewport()->size();
    QSize surface = viewport;
    // Fitted, a 1280 x 720 frame in a 640 x 480 viewport gets a surface of 640 x 360. At actual
    // size the surface stays 1280 x 720 and the scroll area scrolls it.
    if (m_frameSize.width() >= 0 && m_frameSize.height() >= 0) {
        if (m_fitToWindow)
            surface = m_frameSize.scaled(viewport, Qt::KeepAspectRatio);
        else
            surface = m_frameSize;
    }
    m_surface->resize(surface);
    m_canvas->setGeometry(0, 0, surface.width(), surface.height());
    m_endFrameLabel->setGeometry(0, 0, surface.width(), surface.height());
    m_centerPlayButton->move((surface.width() - kCentreButtonSize) / 2, (surface.height() - kCentreButtonSize) / 2);
    m_loadingOverlay->setGeometry((surface.width() - kSpinnerSize) / 2, (surface.height() - kSpinnerSize) / 2,
                                  kSpinnerSize, kSpinnerSize);
    // The spinner is raised last, so it lies above the play button and both lie above the picture.
    m_centerPlayButton->raise();
    m_loadingOverlay->raise();

    // Called only after the surface has its new size, because the bar is placed against the
    // visible part of the surface.
    positionControls();

    // An override wins. Otherwise the fitted view asks for no more pixels than the canvas shows,
    // such as 1280 for a 640 x 360 canvas at a ratio of 2, and the actual-size view passes 0.
    int dimension = 0;
    if (m_frameDimensionOverride >= 0)
        dimension = m_frameDimensionOverride;
    else if (m_fitToWindow)
        dimension = qRound(devicePixelRatioF() * std::max(m_canvas->width(), m_canvas->height()));
    m_player->setMaximumFrameDimension(dimension);
}

QImage VideoPlayerWidget::slideFrame() const
{
    const qreal ratio = devicePixelRatioF();
    QImage frame(qRound(width() * ratio), qRound(height() * ratio), QImage::Format_RGB32);
    frame.fill(palette().color(QPalette::Window));
    // Before the first frame the swipe picture is the plain page background.
    if (m_lastFrame.isNull() || frame.isNull())
        return frame;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The image is measured in device pixels, so scaling lets the surface be drawn at its page
    // coordinates. Parts of a surface larger than the page fall outside the image.
    painter.scale(ratio, ratio);
    const QRect surface(m_surface->mapTo(this, QPoint(0, 0)), m_surface->size());
    painter.drawImage(surface, m_lastFrame);
    return frame;
}

bool VideoPlayerWidget::saveCopy(const QString &targetPath)
{
    if (m_path.isEmpty() || targetPath.isEmpty())
        return false;
    const QFileInfo target(targetPath);
    // Writing onto the source would replace the very file being played, so the target is compared
    // by path, then by resolved links, then by file identity.
    if (target.absoluteFilePath() == m_path)
        return false;
    // Empty when the target does not exist yet; that is the usual case and must not count as a
    // match.
    const QString canonicalTarget = target.canonicalFilePath();
    if (!canonicalTarget.isEmpty() && canonicalTarget == QFileInfo(m_path).canonicalFilePath())
        return false;
    // A hard link is the same file under a name of its own: only the file system's identity tells.
    if (target.exists() && platform_files::sameFileIdentity(targetPath, m_path))
        return false;

    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile output(targetPath);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed copy leaves
    // an existing target as it was. Without the fallback, opening fails where no temporary file
    // can be made, instead of writing over the target directly.
    output.setDirectWriteFallback(false);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    for (;;) {
        // Tested before reading, so an empty source is committed as an empty copy rather than
        // taken for a read error.
        if (source.atEnd())
            return output.commit();
        const QByteArray chunk = source.read(kCopyChunk);
        // An empty chunk before the end means reading failed, and a short write means the data did
        // not fit or could not be written; both abandon the copy.
        if (chunk.isEmpty() || output.write(chunk) < chunk.size()) {
            output.cancelWriting();
            return false;
        }
    }
}
