/*
 * Shows videos by switching m_mediaStack to a player page made on first use; the page on top is
 * what tells video mode from image mode. openVideoFile ends the work belonging to the previous
 * file, makes the video the current path, opens it in the player and starts a background digest of
 * its bytes. A start position reaches it through m_pendingRestorePath and m_pendingRestoreView,
 * which reopenChangedVideo also fills. The same player serves motion photos, and the export
 * functions hand the shown frame or motion video to m_mediaExport.
 */
#include "mainwindow/mainwindow.h"

#include "app/mediaexportcontroller.h"
#include "media/directorymonitor.h"
#include "media/ffmpegplayer.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QThreadPool>
#include <QtConcurrent>
#include <QMovie>
#include <QPlainTextEdit>
#include <QStackedWidget>

bool MainWindow::isVideoMode() const
{
    return m_videoPlayer && m_mediaStack && m_mediaStack->currentWidget() == m_videoPlayer;
}

// Safe to call before each use of the player: it returns at once when the player exists, so the
// connections below are made a single time.
void MainWindow::ensureVideoPlayer()
{
    if (m_videoPlayer)
        return;
    m_videoPlayer = new VideoPlayerWidget(m_mediaStack);
    m_mediaStack->addWidget(m_videoPlayer);
    // The player page borrows the canvas's overlay, so one overlay serves slides on both pages.
    if (ImagePreviewLabel *preview = canvas())
        m_videoPlayer->setSlideOverlay(preview->slideOverlay());
    m_videoPlayer->setLanguage(m_language);
    m_videoPlayer->setFullScreenState(isFullScreen());

    connect(m_videoPlayer, &VideoPlayerWidget::fullScreenRequested, this, [this] {
        toggleFullScreen();
        // The state is read back from the window after the toggle, so the player's control follows
        // what the window really did.
        m_videoPlayer->setFullScreenState(isFullScreen());
    });
    connect(m_videoPlayer, &VideoPlayerWidget::viewModeChanged, this, [this](bool fit) {
        // During a motion photo the player's mode must not change the toolbar, whose fit state
        // then belongs to the canvas.
        if (!m_motionPhotoActive && m_toolBar)
            m_toolBar->setFitToWindowMode(fit);
    });
    // Frames, the end and errors of the player matter to motion-photo playback only; a plain video's page
    // shows its own frames and errors.
    FfmpegPlayer *player = m_videoPlayer->player();
    if (player) {
        connect(player, &FfmpegPlayer::frameReady, this, &MainWindow::showMotionPhotoFrame);
        connect(player, &FfmpegPlayer::stateChanged, this, &MainWindow::syncMotionPhotoUi);
    }
    connect(m_videoPlayer, &VideoPlayerWidget::previousMediaRequested, this, [this] { openAdjacentImage(-1); });
    connect(m_videoPlayer, &VideoPlayerWidget::nextMediaRequested, this, [this] { openAdjacentImage(1); });
    if (player) {
        connect(player, &FfmpegPlayer::finished, this, [this] { endMotionPhotoPlayback(false, QString()); });
        connect(player, &FfmpegPlayer::errorOccurred, this,
                [this, player] { endMotionPhotoPlayback(true, player->errorString()); });
    }
}

// The file is checked before anything is dropped, so a missing path or a folder returns false and
// leaves the shown medium alone.
bool MainWindow::openVideoFile(const QString &path, bool refreshListing)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;

    dropShownMediumState();

    const QString absolutePath = info.absoluteFilePath();
    if (refreshListing)
        refreshDirectoryImages(info.absolutePath(), absolutePath, false);

    ::cancel(m_decodeCancel);
    ::cancel(m_prefetchCancel);
    // Background results compare the generation they started with and drop themselves when it has
    // moved on, even if the same path is opened again.
    ++m_openGeneration;
    ++m_ocrGeneration;
    m_ocrFuture.cancel();
    resetImageTranslation(true);
    closeAssistantPanel();

    m_currentPath = absolutePath;
    if (m_directoryMonitor)
        m_directoryMonitor->watch(info.absolutePath(), absolutePath);

    // The old picture is cleared from both the window and the canvas, so image actions do not work
    // on it while a video is shown.
    m_currentImage = QImage();
    if (ImagePreviewLabel *preview = canvas())
        preview->setImage(QImage());
    m_ocrLines.clear();
    clearOcrText();
    syncAssistantText();

    ensureVideoPlayer();
    m_mediaStack->setCurrentWidget(m_videoPlayer);
    if (m_thumbnailList)
        m_thumbnailList->setCurrentFile(absolutePath);

    qint64 startMs = 0;
    // The saved place is used once and only for its own file. Another video starts at 0 and leaves
    // the pending place untouched.
    if (absolutePath == m_pendingRestorePath) {
        startMs = qint64(m_pendingRestoreView.value(QStringLiteral("position")).toDouble(0));
        m_pendingRestorePath = QString();
        m_pendingRestoreView = QJsonObject();
    }
    const bool opened = m_videoPlayer->openFile(absolutePath, false, startMs);
    if (opened) {
        countMediaSwitch(absolutePath, StartupTelemetry::Video);
        // Comes after m_currentPath and m_openGeneration have changed, since the digest captures
        // both to recognise its video later.
        startShownVideoDigest();
    }
    updateUiState(QString());
    return opened;
}

// The shown video's content is digested beside its playback, so that a later change of its stamp can be told
// from a change of its bytes.
void MainWindow::startShownVideoDigest()
{
    ::cancel(m_shownVideoDigestCancel);
    // Emptied first, so the digest of the video before is never taken for this one's while the new
    // one is being computed.
    m_shownVideoDigest = content_digest::Digest();
    const CancelFlag token = makeCancelFlag();
    m_shownVideoDigestCancel = token;
    const QString path = m_currentPath;
    const quint64 generation = m_openGeneration;
    auto *watcher = new QFutureWatcher<content_digest::Digest>(this);
    connect(watcher, &QFutureWatcher<content_digest::Digest>::finished, this, [this, watcher, path, generation, token] {
        const content_digest::Digest digest = watcher->result();
        // Released before the checks, so a result that is dropped frees its watcher too.
        watcher->deleteLater();
        // The token tells of a newer digest, the generation of a newer open. The path alone would
        // not do, as the same file can be opened twice.
        if (m_closed || isCancelled(token) || generation != m_openGeneration || path != m_currentPath || !isVideoMode())
            return;
        m_shownVideoDigest = digest;
    });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                         [path, token] { return content_digest::of(path, token); }));
}

// Another program replaced the shown video's bytes: it is opened again, at the place it was shown at and
// playing when it played, instead of playing on from the old file (or from a file rewritten under it).
void MainWindow::reopenChangedVideo()
{
    if (!m_videoPlayer)
        return;
    const QString path = m_currentPath;
    // Position and playing state are read before the open, which replaces both.
    const qint64 position = m_videoPlayer->position();
    const bool playing = m_videoPlayer->isPlaying();
    m_pendingRestorePath = path;
    m_pendingRestoreView = QJsonObject{{QStringLiteral("position"), double(position)}};
    // The file goes through the general open, which may fail or end in something other than this
    // video; playback is then left alone.
    if (!openImageFile(path, false) || !isVideoMode() || m_currentPath != path)
        return;
    // Toggled only when it is not yet playing, as a toggle would otherwise pause it.
    if (playing && !m_videoPlayer->isPlaying())
        m_videoPlayer->togglePlayback();
}

void MainWindow::exportCurrentFrame()
{
    if (m_closed || !m_mediaExport || m_mediaExport->isBusy())
        return;
    QImage frame;
    ImagePreviewLabel *preview = canvas();
    if (isVideoMode()) {
        frame = m_videoPlayer->currentFrame();
    } else if (preview && ((m_motionPhotoActive && !preview->motionFrame().isNull()) || m_imageMovie)) {
        // The frame on show goes before the still picture, which is used when an animation has no
        // motion frame. For a plain photo neither branch applies and the frame stays null.
        frame = preview->motionFrame().isNull() ? preview->image() : preview->motionFrame();
    }
    m_mediaExport->exportFrame(frame, m_currentPath, m_motionPhoto.pairedVideoPath);
}

void MainWindow::exportMotionVideo()
{
    if (m_closed || !m_mediaExport)
        return;
    m_mediaExport->exportVideo(m_currentPath, m_motionPhoto);
}
