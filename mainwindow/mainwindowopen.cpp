#include "mainwindow/mainwindow.h"

#include "mainwindow/versionedimage.h"

#include "media/albumfiles.h"
#include "media/directorymonitor.h"
#include "media/imagedecode.h"
#include "media/supportedmedia.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"

#include <QDebug>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The shown image: a 4,096 px box, 96 MiB of pixels, and the tile cache of very large PNGs.
constexpr int kShownImageMaxDimension = 4096;
constexpr qint64 kShownImageByteBudget = 96LL * 1024 * 1024;

} // namespace

bool MainWindow::openImageFile(const QString &path)
{
    return openImageFile(path, true);
}

bool MainWindow::openImageFile(const QString &path, bool refresh)
{
    return openMedium(path, refresh, false);
}

// A step never stays where it was: a listed neighbour that left the disk becomes the shown item all the same,
// with the card that says why, and the next step goes on from there.
bool MainWindow::stepOnto(const QString &path)
{
    return openMedium(path, false, true);
}

bool MainWindow::openMedium(const QString &path, bool refresh, bool evenWhenGone)
{
    if (!supported_media::isImageFile(path) && !supported_media::isVideoFile(path))
        return false;
    // A file that left the disk since it was listed opens nothing, and the user hears why. A step lands on it
    // (its decode fails and the card names the reason) unless its whole folder went, which the toast says.
    const bool gone = !QFileInfo(path).isFile();
    if (gone && (!evenWhenGone || !QFileInfo(QFileInfo(path).absolutePath()).isDir())) {
        if (ImagePreviewLabel *label = canvas())
            label->slideOverlay()->reset();
        noteVanishedFile(QFileInfo(path).absoluteFilePath());
        return false;
    }
    if (!confirmDiscardEdits())
        return false;

    m_imageLoadFailure.reset();
    m_boundaryHintPath.clear();
    m_boundaryHintDirection = 0;
    // Steps still waiting for a listing belonged to what was shown before this open.
    m_stepsAwaitingListing.clear();

    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    // What was said about the file shown before would be read as news about this one.
    hideToastAboutAnotherFile(absolute);
    // A committed swipe opens exactly its neighbour and keeps its slide running into the new medium.
    if (absolute != m_slideCommitPath) {
        if (ImagePreviewLabel *label = canvas())
            label->slideOverlay()->reset();
    }
    m_closed = false;
    noteOpenForWholeDecode();

    if (!gone && VideoPlayerWidget::supportsFile(path))
        return openVideoFile(path, refresh);

    if (!gone && !info.isFile())
        return false;

    dropShownMediumState();

    // Looked up before the listing request below, which empties the cache when the folder changes.
    const QString version = album_files::mediaFileVersion(absolute);
    document_version::Version cachedVersion;
    LoadedImage cached = lookupImagePreview(m_previewCache, absolute, version, &cachedVersion);
    // The picture must be of the file as it is now: a cached one of a file that changed in any way since is
    // decoded again (by the bytes it is the same version; telling that would cost a read here).
    if (!cached.image.isNull() && !document_version::unchanged(absolute, cachedVersion)) {
        m_previewCache.remove(absolute);
        cached = LoadedImage();
    }

    if (refresh)
        refreshDirectoryImages(info.absolutePath(), absolute, false);
    else if (gone && info.absolutePath() == m_currentDirectory)
        refreshDirectoryImages(m_currentDirectory, absolute, false); // the listing catches up with the disk

    resetImageTranslation(true);
    if (m_videoPlayer)
        m_videoPlayer->stop();
    if (m_mediaStack && m_imageViewer)
        m_mediaStack->setCurrentWidget(m_imageViewer);
    m_currentPath = absolute;
    if (m_directoryMonitor)
        m_directoryMonitor->watch(m_currentDirectory, m_currentPath);

    // A prefetch that is decoding this very file is taken over as its shown decode, not cancelled and begun
    // again: stepping onto a neighbour a moment before its prefetch ends is the common case.
    const bool adopt = cached.image.isNull() && m_prefetchRunning && m_prefetchPath == absolute
        && !isCancelled(m_prefetchCancel);
    cancel(m_decodeCancel);
    if (!adopt)
        cancel(m_prefetchCancel);
    ++m_openGeneration;
    if (adopt) {
        m_adoptedPrefetchGeneration = m_openGeneration;
        ++m_prefetchAdoptions;
    }
    m_prefetchAttempted.clear();
    // A first look of the file left behind could only appear after this step asked for another one; only a
    // held key's repeats let it still come, as a photo along the way.
    if (!m_stepKeyRepeating)
        cancelReducedDecodes(true);
    ++m_ocrGeneration;
    m_ocrFuture.cancel();
    cancelScheduledRecognition();

    m_currentImage = QImage();
    ImagePreviewLabel *label = canvas();
    if (cached.image.isNull()) {
        // The previous picture stays up until the new one is there: an empty canvas between two photos reads
        // as a flash. Only a canvas without a picture (or with an error card) is cleared.
        if (label && label->hasImage())
            label->holdImageUntilNextSet();
        else if (m_imageViewer)
            m_imageViewer->setImage(m_currentImage);
    }
    if (m_thumbnailList)
        m_thumbnailList->setCurrentFile(m_currentPath);
    clearOcrText();
    syncAssistantText();
    updateUiState(QString());

    if (cached.image.isNull()) {
        if (label)
            label->setImageLoading(true);
        // An adopted fetch is a full decode that may still take most of a step on a busy machine: the file's
        // first look runs beside it, so that the photo pressed is on screen before the next press comes.
        if (!adopt)
            startImageDecode();
        startReducedDecode();
    } else {
        applyLoadedImage(cached, cachedVersion);
    }
    return true;
}

void MainWindow::startImageDecode()
{
    // One decode per window: a decode that is running finds itself stale when it returns and starts the
    // decode of whatever is current then.
    // A picture already shown is decoded again only when it is the editor's picture of a file it saved.
    if (m_closed || m_imageDecodeRunning || isVideoMode() || m_currentPath.isEmpty()
        || (!m_currentImage.isNull() && !m_shownFromEditor))
        return;
    // The prefetch in flight decodes the current file already; its result is shown when it comes.
    if (m_prefetchRunning && m_adoptedPrefetchGeneration == m_openGeneration)
        return;

    m_imageDecodeRunning = true;
    ++m_imageDecodeStarts;
    const QString path = m_currentPath;
    const quint64 generation = m_openGeneration;
    const QString version = album_files::mediaFileVersion(path);
    const CancelFlag token = makeCancelFlag();
    m_decodeCancel = token;

    auto *watcher = new QFutureWatcher<VersionedImage>(this);
    connect(watcher, &QFutureWatcher<VersionedImage>::finished, this, [this, watcher, path, generation, version, token] {
        const VersionedImage decoded = watcher->result();
        const LoadedImage &record = decoded.record;
        watcher->deleteLater();
        m_imageDecodeRunning = false;
        if (m_closed)
            return;
        if (generation != m_openGeneration || path != m_currentPath || isVideoMode() || isCancelled(token)
            || album_files::mediaFileVersion(path) != version) {
            startImageDecode();
            return;
        }
        if (record.image.isNull()) {
            qWarning() << "Image decode failed:" << path << record.error;
            // The error card shows only on an empty canvas; a reduced first look, or the editor's picture of the
            // file it saved, may still be on it.
            m_currentImage = QImage();
            m_shownFromEditor = false;
            if (m_imageViewer && canvas() && canvas()->hasImage())
                m_imageViewer->setImage(QImage());
            LoadedImage failure;
            failure.error = record.error;
            failure.failureKind = record.failureKind;
            m_imageLoadFailure = failure;
            updateImageLoadFailureText();
            return;
        }
        applyLoadedImage(record, decoded.version);
    });
    watcher->setFuture(QtConcurrent::run(imageDecodePool(), [path, token] {
        return decodeVersioned(path, [&] {
            return loadViewerImage(path, kShownImageMaxDimension, kShownImageByteBudget, true, token,
                                   DecodePurpose::Display);
        });
    }));
}

// A large JPEG takes a while to decode in full. Beside that decode, libjpeg decodes it at the smallest
// eighth of its size that still fills the canvas, and the canvas shows that until the full record arrives.
// The reduced image stays on the canvas only: it is not the current image, is never cached, recognised or
// edited. While the user holds an arrow key, one runs at a time and a repeated step does not cancel it: the
// first looks that finish are the photos shown along the way, each newer than the one before, and the next one
// starts for whatever file is current then. A real press cancels a look of a file already passed, so that
// nothing but the file asked for last appears after it. At the release the current file's look starts beside
// the one in flight, whose answer is then dropped: the toolkit cannot always tell a repeat's release from the
// last one, and the look of a passed file is still wanted when the key turns out to be held after all.
// Once the current file's own record is shown, none is.
void MainWindow::startReducedDecode()
{
    if (m_closed || isVideoMode() || m_currentPath.isEmpty() || !m_currentImage.isNull()
        || m_reducedRequestedGeneration == m_openGeneration)
        return;
    const int live = int(std::count_if(m_reducedLooks.cbegin(), m_reducedLooks.cend(),
                                       [](const QPair<CancelFlag, quint64> &look) { return !isCancelled(look.first); }));
    if (live >= (m_stepKeyRepeating ? 1 : 2))
        return;
    const ImagePreviewLabel *label = canvas();
    // Before the first layout the canvas has no size of its own yet; the window bounds it.
    const QSize logical = label && label->isVisible() ? label->size() : size();
    const QSize area = logical * devicePixelRatioF();
    const QString path = m_currentPath;
    const quint64 generation = m_openGeneration;
    const QString version = album_files::mediaFileVersion(path);
    const CancelFlag token = makeCancelFlag();
    m_reducedLooks.append({token, generation});
    m_reducedRequestedGeneration = generation;

    auto *watcher = new QFutureWatcher<LoadedImage>(this);
    connect(watcher, &QFutureWatcher<LoadedImage>::finished, this, [this, watcher, path, generation, version, token] {
        const LoadedImage record = watcher->result();
        watcher->deleteLater();
        m_reducedLooks.erase(std::remove_if(m_reducedLooks.begin(), m_reducedLooks.end(),
                                            [&token](const QPair<CancelFlag, quint64> &look) { return look.first == token; }),
                             m_reducedLooks.end());
        if (m_closed || isVideoMode())
            return;
        const bool wanted = generation == m_openGeneration || m_stepKeyRepeating;
        if (wanted && !record.image.isNull() && !isCancelled(token) && m_currentImage.isNull() && !m_imageLoadFailure
            && generation > m_reducedShownGeneration && album_files::mediaFileVersion(path) == version) {
            m_reducedShownGeneration = generation;
            if (m_imageViewer)
                m_imageViewer->setImage(record.image);
            if (m_shownPictureObserver)
                m_shownPictureObserver(path, true);
            if (ImagePreviewLabel *shown = canvas()) {
                shown->markImageAsStandIn();
                shown->setActualSizeScale(record.sourceSize.width());
                // A photo passed on the way: the file now current is still loading.
                if (generation != m_openGeneration)
                    shown->setImageLoading(true);
            }
        }
        startReducedDecode();
    });
    // The global pool: the decode pool's one thread is busy with the full decode.
    watcher->setFuture(QtConcurrent::run([path, area, token] { return loadFirstLook(path, area, token); }));
}

// The step key is up: a look still on its way for a file passed during the hold would appear after the photo
// the user stopped on was asked for, so its answer is dropped, and the current file's own look starts now.
void MainWindow::landOnCurrentImage()
{
    startReducedDecode();
}

void MainWindow::cancelReducedDecodes(bool passedOnly)
{
    for (const auto &look : qAsConst(m_reducedLooks)) {
        if (!passedOnly || look.second != m_openGeneration)
            cancel(look.first);
    }
}

void MainWindow::applyLoadedImage(const LoadedImage &record, const document_version::Version &version)
{
    m_imageLoadFailure.reset();
    cancelReducedDecodes(false); // a first look would come too late now
    m_currentImage = record.image;
    m_shownVersion = version;
    m_shownFromEditor = false;
    m_imageSourceSize = record.sourceSize;
    m_imageDownscaled = record.downscaled;
    m_imagePartial = record.partial;
    m_imageDataStopsEarly = record.dataStopsEarly;
    m_imageAnimated = record.animated;
    m_svgData = record.svgData;
    m_motionPhoto = record.motion;

    const bool live = record.motion.hasMotionVideo();
    countMediaSwitch(m_currentPath, live ? StartupTelemetry::Live : StartupTelemetry::Photo);
    m_motionPhotoVersion = live ? album_files::mediaFileVersion(m_currentPath) : QString();
    syncMotionPhotoUi();

    rememberImagePreview(m_currentPath, record, false, version);

    if (m_imageViewer)
        m_imageViewer->setImage(record.image);
    if (m_shownPictureObserver)
        m_shownPictureObserver(m_currentPath, false);
    ImagePreviewLabel *label = canvas();
    if (label) {
        label->setSvgData(record.svgData);
        label->setScalingSource(record.scalingSource);
        label->update();
        label->setActualSizeScale(record.sourceSize.width());
        if (record.downscaled && ImagePreviewCache::decodesDetailFromFile(m_currentPath))
            label->setHighResolutionSource(m_currentPath, record.sourceSize, record.pixelCache);
    }

    if (record.partial) {
        showFileToast(tr("Source file is incomplete. Available pixels are shown; missing data requires the original "
                         "file."),
                      m_currentPath);
        if (label)
            label->setToolTip(tr("Incomplete source file. Save As preserves its original bytes."));
    } else if (record.dataStopsEarly) {
        // The file holds more than is shown: an edit is saved beside it, never over it.
        showFileToast(tr("Source file is damaged. Part of its picture could not be read and is shown grey; edits "
                         "can only be saved as a copy."),
                      m_currentPath);
        if (label)
            label->setToolTip(tr("Damaged source file. Overwriting it would lose what could not be read."));
    } else if (label) {
        label->setToolTip(QString());
    }

    if (record.animated && !record.downscaled)
        startImageAnimation();

    if (m_currentPath == m_pendingRestorePath) {
        if (label)
            label->restoreViewState(m_pendingRestoreView);
        m_pendingRestorePath = QString();
        m_pendingRestoreView = QJsonObject();
    }

    updateUiState(QString());
    // The next photo's fetch starts as soon as this one is up, not after a pause: on a busy machine a decode
    // takes most of the time between two presses, and a fetch that starts late is a photo the screen skips.
    // While a key is held the pause stays, so that the repeats' first looks keep the processor.
    prefetchAdjacentImages(!m_stepKeyRepeating);

    if (!record.animated && !record.partial)
        scheduleRecognition();
    scheduleWholeDecode(record);
}

QThreadPool *MainWindow::imageDecodePool()
{
    // Shared by every window; it waits for its last decode when the program ends.
    static QThreadPool pool;
    static const bool limited = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(limited);
    return &pool;
}

// What belonged to the previous medium: its editing load, animation, motion photo and image flags.
void MainWindow::dropShownMediumState()
{
    cancelEditingLoad();
    ::cancel(m_wholeCopyCancel);
    stopImageAnimation();   // also puts the animation panel off
    resetMotionPhoto();
    m_svgData.clear();
    m_shownVersion = document_version::Version();
    ::cancel(m_shownVideoDigestCancel);
    m_shownVideoDigest = content_digest::Digest();
    m_shownFromEditor = false;
    m_imageSourceSize = QSize(-1, -1);
    m_imageDownscaled = false;
    m_imagePartial = false;
    m_imageDataStopsEarly = false;
    m_imageAnimated = false;
}
