#include "mainwindow/mainwindow.h"

#include "mainwindow/versionedimage.h"

#include "media/albumfiles.h"
#include "media/imagedecode.h"
#include "viewer/videoplayerwidget.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

namespace {

// Fetched-ahead neighbours: half the shown image's budget and no tile cache.
constexpr int kNeighbourMaxDimension = 4096;
constexpr qint64 kNeighbourByteBudget = 48LL * 1024 * 1024;
constexpr int kPrefetchQuietMs = 60;

// Decodes one neighbour ahead of its show; an empty record when the file is not worth fetching ahead:
// vector documents are painted from source, animations play from the file, and a file whose size the
// reader cannot tell up front could be of any size.
LoadedImage prefetchNeighbour(const QString &path, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return LoadedImage();
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return LoadedImage();
    {
        QImageReader reader(path, QByteArray());
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (reader.supportsAnimation() || size.width() < 0 || size.height() < 0)
            return LoadedImage();
    }
    return loadViewerImage(path, kNeighbourMaxDimension, kNeighbourByteBudget, false, cancel, DecodePurpose::Display);
}

} // namespace

bool MainWindow::rememberImagePreview(const QString &path, const LoadedImage &record, bool prefetched,
                                      const document_version::Version &version)
{
    return storeImagePreview(m_previewCache, path, album_files::mediaFileVersion(path),
                             ImagePreviewCache::recordToRemember(path, record), prefetched, version);
}

void MainWindow::prefetchAdjacentImages(bool atOnce)
{
    if (!m_prefetchTimer) {
        m_prefetchTimer = new QTimer(this);
        m_prefetchTimer->setSingleShot(true);
        connect(m_prefetchTimer, &QTimer::timeout, this, &MainWindow::doPrefetch);
    }
    // At once is still a queued call: the show that asked for it has returned to the event loop first.
    m_prefetchTimer->start(atOnce ? 0 : kPrefetchQuietMs);
}

bool MainWindow::isPrefetchScheduled() const
{
    return m_prefetchTimer && m_prefetchTimer->isActive();
}

void MainWindow::doPrefetch()
{
    // Fetching ahead runs on its own thread beside the shown image's decode, so a slow decode does not leave
    // the next step without its neighbour; the editing load still comes first.
    if (m_closed || m_prefetchRunning || m_editingLoadPending || isEditing() || isVideoMode())
        return;

    const QStringList files = m_imageFiles;
    const int index = files.indexOf(m_currentPath);
    const int count = files.size();
    if (index < 0 || count < 2)
        return;

    const int direction = m_navigationDirection < 0 ? -1 : 1;
    const int ahead = (index + direction + count) % count;
    const int behind = (index - direction + count) % count;
    QString path;
    for (const int candidate : {ahead, behind}) {
        const QString neighbour = files.at(candidate);
        if (VideoPlayerWidget::supportsFile(neighbour) || m_prefetchAttempted.contains(neighbour))
            continue;
        // The probe also moves a cached neighbour to the front, or drops it when stale.
        if (!lookupImagePreview(m_previewCache, neighbour, album_files::mediaFileVersion(neighbour)).image.isNull())
            continue;
        path = neighbour;
        break;
    }
    if (path.isEmpty())
        return;

    // The image in the direction of travel is the likely next show: it may push out older entries (never
    // the shown image). The one behind only takes free room, so that it never costs what was seen.
    const bool inDirection = path == files.at(ahead);
    m_prefetchRunning = true;
    m_prefetchPath = path;
    m_prefetchAttempted.insert(path);
    if (m_prefetchObserver)
        m_prefetchObserver(path);
    const quint64 generation = m_openGeneration;
    const QString version = album_files::mediaFileVersion(path);
    const CancelFlag token = makeCancelFlag();
    m_prefetchCancel = token;

    auto *watcher = new QFutureWatcher<VersionedImage>(this);
    connect(watcher, &QFutureWatcher<VersionedImage>::finished, this,
            [this, watcher, path, generation, version, token, inDirection] {
                // The bytes the picture was decoded from go with it: it may become the shown picture.
                const VersionedImage decoded = watcher->result();
                const LoadedImage &record = decoded.record;
                watcher->deleteLater();
                m_prefetchRunning = false;
                m_prefetchPath.clear();
                if (m_closed)
                    return;
                if (m_adoptedPrefetchGeneration == m_openGeneration && path == m_currentPath) {
                    // The user opened this file while it was being fetched: it is the shown decode.
                    m_adoptedPrefetchGeneration = 0;
                    if (!isCancelled(token) && !record.image.isNull() && !isVideoMode() && m_currentImage.isNull()
                        && album_files::mediaFileVersion(path) == version) {
                        applyLoadedImage(record, decoded.version);
                        return;
                    }
                    // Skipped (an animation, a vector file) or failed: the shown decode takes its own turn.
                    startImageDecode();
                    startReducedDecode();
                }
                if (!isCancelled(token) && generation == m_openGeneration && !record.image.isNull()
                    && album_files::mediaFileVersion(path) == version) {
                    storeImagePreview(m_previewCache, path, version,
                                      ImagePreviewCache::recordToRemember(path, record),
                                      inDirection ? ImagePreviewCache::Insert::PrefetchedAhead
                                                  : ImagePreviewCache::Insert::Prefetched,
                                      m_currentPath, decoded.version);
                }
                // A stale result still re-arms the chain: the next pass works for whatever is shown now.
                if (!isVideoMode())
                    prefetchAdjacentImages();
            });
    watcher->setFuture(QtConcurrent::run(adjacentImagePool(), [path, token] {
        return decodeVersioned(path, [&] { return prefetchNeighbour(path, token); });
    }));
}

QThreadPool *MainWindow::adjacentImagePool()
{
    static QThreadPool pool;
    static const bool limited = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(limited);
    return &pool;
}
