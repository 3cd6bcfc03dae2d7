#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class CenterPlayButton;
class FfmpegPlayer;
class ImageSlideOverlay;
class MediaSeekSlider;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
class SvgToolButton;
class VideoControlsPanel;
class VideoLoadingOverlay;
class VideoVolumeSlider;
class ViewerPageButton;
class WidgetVideoCanvas;

// "mm:ss" of a media time; minutes do not wrap into hours (7,627,000 ms is "127:07"), negative times are 0.
QString formatVideoTime(qint64 milliseconds);

// The page of the main window that shows a video. It owns the player and puts its frames on a native surface
// inside a scroll area (fitted to the window, or 1:1 with scrolling), with a round play button while paused, a
// delayed spinner while the file opens, an error message, and the last frame as a still after the end. The
// controls float above the video in frameless tool windows placed in global coordinates, because the surface
// is a native window: the bar, the volume popup and the previous and next page buttons. They appear on cursor
// activity and hide 2,500 ms later. A horizontal two-finger swipe asks for the neighbouring medium, through the
// shared swipe overlay when one is installed. GUI thread only.
class VideoPlayerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VideoPlayerWidget(QWidget *parent = nullptr);
    ~VideoPlayerWidget() override;

    static bool supportsFile(const QString &path);

    // Opens and shows a video; false for a missing file, a folder, a suffix that is not a video's, or a player
    // that does not open. Without autoplay the first frame shows with the centre play button and no bar.
    bool openFile(const QString &path, bool autoplay, qint64 startMs = 0);
    // Stops the player and returns the page to "no file".
    void stop();
    void togglePlayback();
    void toggleMuted();
    void seekBy(qint64 deltaMs);
    void setFitToWindow(bool fit);
    void setFrameDimensionOverride(int dimension);
    void setFullScreenState(bool fullScreen);
    void setCanSwitchMedia(bool canSwitch);
    // Re-labels from the installed translator; the code itself is not kept.
    void setLanguage(const QString &code);
    void setSlideOverlay(ImageSlideOverlay *overlay) { m_slideOverlay = overlay; }

    FfmpegPlayer *player() const { return m_player; }
    // The page's current picture for swipe transitions, in device pixels.
    QImage slideFrame() const;
    // The last frame the page showed, null before the first; what a frame export saves.
    QImage currentFrame() const { return m_lastFrame; }
    // Copies the playing file to target through a save file; never onto the playing file itself, also not
    // through a link. False, with the target untouched, when anything fails.
    bool saveCopy(const QString &targetPath);

    bool isPlaying() const;
    bool isMuted() const;
    qint64 position() const;
    qint64 duration() const;
    QString currentPath() const { return m_path; }
    bool fitToWindow() const { return m_fitToWindow; }

signals:
    void fullScreenRequested();
    void previousMediaRequested();
    void nextMediaRequested();
    void viewModeChanged(bool fit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Playback and layout (videoplayerwidget.cpp).
    void handleFrame(const QImage &image);
    void handlePosition(qint64 ms);
    void handleFinished();
    void showError();
    // The failure card's text for the failure the player reports, in the interface language of the moment,
    // and its place: the page inset by 24 px, whatever size the page has now.
    void updateMessageText();
    void placeMessage();
    void showEndFrame();
    void showLiveVideo();
    void updateControls();
    void updateTime(qint64 ms);
    void updatePlaybackRate();
    void resizeVideo();
    void openRateMenu();
    void setSpinnerActive(bool active);
    int viewportFrameDimension() const;

    // Floating controls and gestures (videocontrols.cpp).
    void positionControls();
    void positionPageButtons();
    void updatePageButtons(const QPoint &pagePoint);
    void positionVolume();
    void showVolume();
    void hideVolumeLater();
    void revealControls();
    void hideControlsNow();
    void scheduleHideControls();
    void hideTimerExpired();
    void hoverCheck();
    bool shouldKeepControlsVisible() const;
    bool cursorOverVideoChrome() const;
    void noteCursorActivity();
    void attachFloating(QWidget *floating);
    bool isVideoSurface(QObject *object) const;
    bool isOwnFloatingWindow(const QWidget *widget) const;
    bool handleSwipeWheel(QWheelEvent *event);
    void handleWindowEvent(QEvent *event);
    bool windowActive() const;
    bool windowMinimized() const;

    ViewerPageButton *m_previousButton = nullptr;
    ViewerPageButton *m_nextButton = nullptr;
    QTimer *m_hoverTimer = nullptr;
    QTimer *m_hideTimer = nullptr;
    QPoint m_lastCursorPos;
    bool m_cursorWasOverChrome = false;
    bool m_canSwitchMedia = false;
    ImageSlideOverlay *m_slideOverlay = nullptr;
    bool m_swipeTracking = false;
    int m_swipeDx = 0;
    int m_swipeDy = 0;
    FfmpegPlayer *m_player = nullptr;
    WidgetVideoCanvas *m_canvas = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_surface = nullptr;
    QLabel *m_endFrameLabel = nullptr;
    QImage m_lastFrame;
    VideoLoadingOverlay *m_loadingOverlay = nullptr;
    bool m_videoActive = false;
    bool m_playbackStarted = false;
    CenterPlayButton *m_centerPlayButton = nullptr;
    MediaSeekSlider *m_seekSlider = nullptr;
    VideoVolumeSlider *m_volumeSlider = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    VideoControlsPanel *m_controls = nullptr;
    QLabel *m_messageLabel = nullptr;
    QMenu *m_rateMenu = nullptr;
    SvgToolButton *m_rateButton = nullptr;
    SvgToolButton *m_playButton = nullptr;
    SvgToolButton *m_muteButton = nullptr;
    SvgToolButton *m_fullScreenButton = nullptr;
    QString m_path;
    QSize m_frameSize{-1, -1};
    bool m_fitToWindow = true;
    int m_frameDimensionOverride = -1;
    bool m_seeking = false;
    bool m_resumeAfterSeek = false;
    bool m_showingEndFrame = false;
    bool m_hasError = false;
    bool m_fullScreen = false;
    // The window the page watches for activation, moves and state changes (installed while shown).
    QPointer<QWidget> m_watchedWindow;
};
