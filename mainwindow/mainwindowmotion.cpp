/*
 * Plays the video part of a motion photo in the still's place and brings the still back
 * afterwards. playMotionPhoto extracts the video on a worker thread, or reuses the folder of an
 * earlier run, and startMotionPhotoPlayback opens it in the player. Frames then arrive at
 * showMotionPhotoFrame, and endMotionPhotoPlayback leads back through returnToMotionPhoto. The
 * preparing and active flags tell the two phases apart, and syncMotionPhotoUi derives the button's
 * look from them. File versions are compared around each phase, so a file changed on disk is not
 * played as the old one.
 */
#include "mainwindow/mainwindow.h"

#include "mainwindow/motionphotobutton.h"
#include "media/albumfiles.h"
#include "media/ffmpegplayer.h"
#include "media/motionphoto.h"
#include "media/motionvideoextraction.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"

#include <QDir>
#include <QFutureWatcher>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

// A photo's motion video is written once into a private temporary folder and played by the video page's player
// while the viewer page stays current: its frames are painted on the canvas in the still's place. The folder is
// kept for replays until another medium opens. Every way out of playback advances the motion generation, so
// that a late extraction result or a queued end of an earlier run finds itself stale.

namespace {

// FFmpeg reads the container from the content, so a QuickTime movie plays under this name too.
const QString kMotionVideoName = QStringLiteral("motion.mp4");

} // namespace

// Returned by reference so that a caller can redirect the extraction folders; while it is empty,
// the system's temporary folder is used.
QString &MainWindow::motionPhotoTemporaryRoot()
{
    static QString root;
    return root;
}

void MainWindow::playMotionPhoto()
{
    if (!m_motionPhoto.hasMotionVideo() || m_motionPhotoPreparing || m_motionPhotoActive || m_closed)
        return;
    const QString path = m_currentPath;
    const QString version = album_files::mediaFileVersion(path);
    // A photo or paired video changed since it was shown: read it again rather than play what it was.
    if (version != m_motionPhotoVersion || !pairedMotionPhotoUnchanged(m_motionPhoto)) {
        openImageFile(path, false);
        return;
    }
    // Taking a new number makes results still on their way from earlier runs stale; this run
    // carries its own copy to compare later.
    const quint64 generation = ++m_motionPhotoGeneration;
    // The folder member is set only by startMotionPhotoPlayback, after a successful extraction, so
    // a replay can skip the worker.
    if (m_motionPhotoDir) {
        startMotionPhotoPlayback(m_motionPhotoDir, path, version, generation);
        return;
    }

    const QString root = motionPhotoTemporaryRoot().isEmpty() ? QDir::tempPath() : motionPhotoTemporaryRoot();
    auto folder = std::make_shared<QTemporaryDir>(root + QStringLiteral("/orvex-motion-XXXXXX"));
    if (!folder->isValid()) {
        showFileToast(tr("Cannot prepare motion-photo playback"), path);
        return;
    }
    // Set before the worker starts, so that a second request during the extraction is turned away
    // by the guard at the top.
    m_motionPhotoPreparing = true;
    updateUiState(QString());
    const CancelFlag token = makeCancelFlag();
    m_motionPhotoCancel = token;
    ++m_motionPhotoExtractions;

    auto *watcher = new QFutureWatcher<QString>(this);
    // Connected before setFuture, so that even an extraction that finishes at once is noticed. The
    // handler runs in the window's thread, and its copy of the folder pointer keeps the directory
    // on disk until the result has been dealt with.
    connect(watcher, &QFutureWatcher<QString>::finished, this,
            [this, watcher, folder, path, version, generation, token] {
                const QString error = watcher->result();
                watcher->deleteLater();
                // A stale result leaves without touching the preparing flag, which may by now
                // belong to a newer run.
                if (m_closed || generation != m_motionPhotoGeneration || isCancelled(token) || path != m_currentPath)
                    return;
                m_motionPhotoPreparing = false;
                updateUiState(QString());
                if (error.isEmpty() && album_files::mediaFileVersion(path) == version) {
                    startMotionPhotoPlayback(folder, path, version, generation);
                    return;
                }
                showFileToast(tr("Cannot prepare motion photo: ") + (error.isEmpty() ? tr("Source file changed") : error),
                              path);
            });
    // The worker gets copies and never reads the window's members, which may change while it runs.
    const MotionPhotoInfo info = m_motionPhoto;
    watcher->setFuture(QtConcurrent::run([path, info, folder, token] {
        QString error;
        if (extractMotionPhotoVideo(path, info, folder->filePath(kMotionVideoName), token, &error))
            return QString();
        // An empty string means success to the finished handler, so a failure without a text needs
        // this substitute.
        return error.isEmpty() ? QStringLiteral("Cannot extract motion-photo video") : error;
    }));
}

void MainWindow::startMotionPhotoPlayback(const std::shared_ptr<QTemporaryDir> &folder, const QString &path,
                                          const QString &version, quint64 generation)
{
    // Checked again here because time may have passed since the request: the extraction can
    // outlast a change of picture.
    if (m_closed || generation != m_motionPhotoGeneration || path != m_currentPath
        || album_files::mediaFileVersion(path) != version)
        return;
    m_motionPhotoPreparing = false;
    m_motionPhotoDir = folder;

    // The still's recognition waits until the still is back.
    m_ocrRerunRequested = false;
    // Moves the recognition generation on as well as cancelling, since cancel() on a
    // QtConcurrent::run future does not stop a function already running. Only the viewer's lines
    // are cleared; m_ocrLines stays for returnToMotionPhoto to put back.
    ++m_ocrGeneration;
    m_ocrFuture.cancel();
    if (m_imageViewer)
        m_imageViewer->setOcrLines(QVector<OcrLine>());

    ensureVideoPlayer();
    // Set before the file is opened: frames and end notices are ignored while this flag is false,
    // and the frame size computed next depends on it.
    m_motionPhotoActive = true;
    updateMotionPhotoFrameDimension();
    if (FfmpegPlayer *player = m_videoPlayer->player())
        player->setPlaybackRate(1.0);
    if (!m_videoPlayer->openFile(folder->filePath(kMotionVideoName), true, 0)) {
        returnToMotionPhoto();
        showFileToast(tr("Cannot play this motion photo"), path);
    }
    updateUiState(QString());
}

// Serves as the way back from both phases, a running extraction as well as playback, and does
// nothing when neither is under way.
void MainWindow::returnToMotionPhoto()
{
    if (!m_motionPhotoActive && !m_motionPhotoPreparing)
        return;
    ++m_motionPhotoGeneration;
    ::cancel(m_motionPhotoCancel);
    // Both flags fall before stop(), so a frame or end notice that arrives during it finds
    // playback already over.
    m_motionPhotoActive = false;
    m_motionPhotoPreparing = false;
    if (m_videoPlayer)
        m_videoPlayer->stop();

    ImagePreviewLabel *label = canvas();
    if (label) {
        label->setMotionFrame(QImage());
        label->update();
    }
    if (m_imageViewer)
        m_imageViewer->setOcrLines(m_ocrLines);
    if (m_mediaStack && m_imageViewer)
        m_mediaStack->setCurrentWidget(m_imageViewer);

    // An unchanged photo only needs its interface restored and the recognition that playback
    // interrupted started again; a changed one is loaded anew from disk.
    if (album_files::mediaFileVersion(m_currentPath) == m_motionPhotoVersion
        && pairedMotionPhotoUnchanged(m_motionPhoto)) {
        syncMotionPhotoUi();
        if (label)
            label->setFocus();
        updateUiState(QString());
        recognizeCurrentImageSilently();
    } else {
        openImageFile(m_currentPath, false);
    }
}

void MainWindow::endMotionPhotoPlayback(bool failed, const QString &message)
{
    if (!m_motionPhotoActive)
        return;
    // One event-loop turn later, so that the player has finished its own handling of the end.
    const quint64 generation = m_motionPhotoGeneration;
    // The generation is the one at the time of the call, so if the user returns or replays before
    // this fires, the late end cannot stop the newer run.
    QTimer::singleShot(0, this, [this, generation, failed, message] {
        if (!m_motionPhotoActive || generation != m_motionPhotoGeneration)
            return;
        returnToMotionPhoto();
        if (failed)
            showFileToast(tr("Motion-photo playback failed: ") + message, m_currentPath);
    });
}

void MainWindow::showMotionPhotoFrame(const QImage &frame)
{
    if (!m_motionPhotoActive || frame.isNull())
        return;
    ImagePreviewLabel *label = canvas();
    if (!label)
        return;
    // Has to be read before the new frame is set, or the first frame could not be told from later
    // ones.
    const bool first = label->motionFrame().isNull();
    label->setMotionFrame(frame);
    label->update();
    // The first frame ends the busy arc.
    if (first)
        syncMotionPhotoUi();
}

// Forgets the photo altogether, where returnToMotionPhoto keeps its data and folder for a replay.
void MainWindow::resetMotionPhoto()
{
    ++m_motionPhotoGeneration;
    ::cancel(m_motionPhotoCancel);
    m_motionPhotoPreparing = false;
    if (m_motionPhotoActive && m_videoPlayer)
        m_videoPlayer->stop();
    m_motionPhotoActive = false;

    // Released after the player has stopped. The directory is removed with its last owner, so an
    // extraction still running keeps it until it ends.
    m_motionPhotoDir.reset();
    m_motionPhoto = MotionPhotoInfo();
    m_motionPhotoVersion = QString();

    if (ImagePreviewLabel *label = canvas()) {
        label->setMotionFrame(QImage());
        label->update();
    }
    syncMotionPhotoUi();
}

void MainWindow::syncMotionPhotoUi()
{
    updateMotionPhotoFrameDimension();
    const bool hasMotion = m_motionPhoto.hasMotionVideo();
    ImagePreviewLabel *label = canvas();
    if (label)
        label->setHasMotionVideo(hasMotion);
    if (!m_liveButton)
        return;

    const bool on = m_motionPhotoActive || m_motionPhotoPreparing;
    m_liveButton->setVisible(hasMotion);
    m_liveButton->setText(tr("Live"));
    m_liveButton->setAccessibleName(tr("Live photo"));
    m_liveButton->setChecked(on);
    m_liveButton->setToolTip(on ? tr("Return to photo · Esc (Space to pause / resume)")
                                : tr("Play live photo · Space"));
    m_liveButton->setPlaying(m_motionPhotoActive && m_videoPlayer && m_videoPlayer->isPlaying());
    // Busy covers the extraction and also the gap between the start of playback and the first
    // painted frame.
    m_liveButton->setBusy(m_motionPhotoPreparing
                          || (m_motionPhotoActive && (!label || label->motionFrame().isNull())));

    QTimer *spin = m_liveButton->spinTimer();
    // The timer runs only while there is a visible arc to turn, so a hidden button causes no
    // repeated wake-ups.
    if (m_liveButton->isBusy() && m_liveButton->isVisible()) {
        if (!spin->isActive())
            spin->start();
    } else {
        spin->stop();
    }
    m_liveButton->update();
}

// Gives -1 when playback is off, 0 when the picture is not fitted to the window, and otherwise the
// longer displayed side in device pixels: 800 by 600 at a ratio of 1.5 gives 1200.
int MainWindow::motionPhotoFrameDimension(bool active, bool fitToWindow, const QRectF &displayRect,
                                          qreal devicePixelRatio)
{
    if (!active)
        return -1;
    if (!fitToWindow)
        return 0;
    // Without a picture on the canvas there is nothing to fit: full-size frames.
    return qRound(std::max(displayRect.width(), displayRect.height()) * devicePixelRatio);
}

void MainWindow::updateMotionPhotoFrameDimension()
{
    if (!m_videoPlayer)
        return;
    ImagePreviewLabel *label = canvas();
    // A missing canvas counts as fitted with an empty rectangle, which comes out as 0 during
    // playback.
    const bool fit = !label || label->isFitToWindow();
    const QRectF display = label ? label->imageDisplayRect() : QRectF();
    const qreal ratio = label ? label->devicePixelRatioF() : 1.0;
    m_videoPlayer->setFrameDimensionOverride(motionPhotoFrameDimension(m_motionPhotoActive, fit, display, ratio));
}

bool MainWindow::shownPhotoHasMotionVideo() const
{
    return m_motionPhoto.hasMotionVideo();
}
