#include "mainwindow/mainwindow.h"

#include "mainwindow/versionedimage.h"

#include "mainwindow/slideneighborframe.h"
#include "media/albumfiles.h"
#include "media/ffmpegplayer.h"
#include "media/imagedecode.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/videoplayerwidget.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// A swipe neighbour decodes with the prefetch's budget; a video neighbour shows its first frame.
constexpr int kNeighbourMaxDimension = 4096;
constexpr qint64 kNeighbourByteBudget = 48LL * 1024 * 1024;
constexpr int kVideoFrameMaxDimension = 2048;
constexpr int kVideoFrameTimeoutMs = 5000;

LoadedImage decodeSlideNeighbour(const QString &path, bool video, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return LoadedImage();
    if (!video)
        return loadViewerImage(path, kNeighbourMaxDimension, kNeighbourByteBudget, false, cancel,
                               DecodePurpose::Display);
    LoadedImage record;
    record.image = FfmpegPlayer::firstFrame(path, kVideoFrameMaxDimension, cancel, kVideoFrameTimeoutMs);
    return record;
}

} // namespace

void MainWindow::requestSlideNeighbor(int direction, std::function<void(QImage, std::function<void()>)> reply)
{
    // One neighbour job per window: a newer request cancels the running one and waits for its end; only the
    // newest deferred request survives.
    if (m_slideNeighborRunning) {
        cancel(m_slideNeighborCancel);
        m_pendingSlideNeighborRequest = [this, direction, reply] { requestSlideNeighbor(direction, reply); };
        return;
    }

    const QStringList files = m_imageFiles;
    const int index = files.indexOf(m_currentPath);
    const int count = files.size();
    if (index < 0 || count < 2 || boundaryHintBlocks(direction, files, index)) {
        reply(QImage(), std::function<void()>());
        return;
    }
    const QString neighbour = files.at((index + direction + count) % count);
    const QString version = album_files::mediaFileVersion(neighbour);
    // SVG documents are painted from source when opened; a swipe does not slide them in.
    if (QFileInfo(neighbour).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        reply(QImage(), std::function<void()>());
        return;
    }

    SlideFrameContext context;
    context.target = m_mediaStack ? m_mediaStack->size() : size();
    if (ImagePreviewLabel *label = canvas())
        context.background = label->palette().color(QPalette::Window);
    context.video = VideoPlayerWidget::supportsFile(neighbour);
    const quint64 generation = m_openGeneration;
    const QString origin = m_currentPath;

    const auto commit = [this, direction, generation, origin, neighbour, version] {
        const auto resetOverlay = [this] {
            if (ImagePreviewLabel *label = canvas())
                label->slideOverlay()->reset();
        };
        // The window moved on, or the neighbour changed, since the swipe began: the slide cannot land.
        if (m_closed || generation != m_openGeneration || origin != m_currentPath
            || album_files::mediaFileVersion(neighbour) != version) {
            resetOverlay();
            return;
        }
        m_navigationDirection = direction;
        m_slideCommitPath = neighbour;
        const bool opened = openImageFile(neighbour, false);
        m_slideCommitPath = QString();
        if (!opened)
            resetOverlay();
    };

    if (!context.video) {
        const LoadedImage cached = lookupImagePreview(m_previewCache, neighbour, version);
        if (!cached.image.isNull()) {
            reply(renderSlideNeighborFrame(context, cached.image), commit);
            return;
        }
    }

    m_slideNeighborRunning = true;
    const CancelFlag token = makeCancelFlag();
    m_slideNeighborCancel = token;
    auto *watcher = new QFutureWatcher<VersionedImage>(this);
    connect(watcher, &QFutureWatcher<VersionedImage>::finished, this,
            [this, watcher, token, generation, neighbour, version, context, reply, commit] {
                // The bytes the picture was decoded from go with it into the cache: the swipe shows it next.
                const VersionedImage decoded = watcher->result();
                const LoadedImage &record = decoded.record;
                watcher->deleteLater();
                m_slideNeighborRunning = false;
                if (!m_closed && !isCancelled(token) && generation == m_openGeneration
                    && album_files::mediaFileVersion(neighbour) == version) {
                    if (!context.video) {
                        // Decoded for a show that is about to happen: it may push out older entries.
                        LoadedImage copy = record;
                        copy.scalingSource = QImage();
                        rememberImagePreview(neighbour, copy, false, decoded.version);
                    }
                    if (record.image.isNull())
                        reply(QImage(), std::function<void()>());
                    else
                        reply(renderSlideNeighborFrame(context, record.image), commit);
                }
                const std::function<void()> deferred = std::move(m_pendingSlideNeighborRequest);
                m_pendingSlideNeighborRequest = nullptr;
                if (!m_closed && deferred)
                    deferred();
            });
    const bool video = context.video;
    watcher->setFuture(QtConcurrent::run(adjacentImagePool(), [neighbour, video, token] {
        // A video's frame is never edited: its file is not read whole.
        if (video)
            return VersionedImage{decodeSlideNeighbour(neighbour, video, token), document_version::Version()};
        return decodeVersioned(neighbour, [&] { return decodeSlideNeighbour(neighbour, video, token); });
    }));
}
