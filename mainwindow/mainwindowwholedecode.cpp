// The whole decode of a shown photo that is larger than what is shown: once the photo has stayed on screen a
// moment and nothing else is queued (the shown decode, its first look, the neighbour prefetch and a swipe
// neighbour are done), the file is decoded whole at full resolution in the background, and the canvas cuts its
// 1:1 and zoomed detail from that picture as it paints, with no decode after the key. The next open cancels the
// decode and the canvas lets go of the picture with the photo.

#include "mainwindow/mainwindow.h"
#include "mainwindow/threadpriority.h"

#include "media/albumfiles.h"
#include "media/imagedecode.h"
#include "viewer/imagepreviewlabel.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>


namespace {

// How long a photo opened on its own (not a step shortly after another) stays on screen before it is decoded
// whole: a moment, so that a photo opened to be looked at is whole soon, even on a busy machine.
constexpr int kFreshDwellMs = 150;
// While the user steps, a photo counts as looked at only after half as long again as the last step took
// (a press every second never starts a whole decode), and never before this, up to the longest.
constexpr int kDwellMs = 700;
constexpr int kLongestDwellMs = 3000;
// Opens closer together than this are steps through the folder.
constexpr qint64 kSteppingMs = 2000;
// While something else is still queued, the dwell timer looks again after this.
constexpr int kBusyRetryMs = 100;
// Larger photos keep their region decodes: 64 MP at 4 bytes a pixel is 256 MiB held while the photo is shown.
constexpr qint64 kMostPixels = 64LL * 1000 * 1000;
// Threads of one whole decode, the pool's own among them (each decodes one horizontal band).
constexpr int kDecodeThreads = 3;
// A background decode yields to the shown decode, the prefetch and the interface, but only a little: it must
// still finish while the user looks at the photo on a busy machine.
constexpr int kWholeDecodeNiceValue = 2;

} // namespace

QThreadPool *MainWindow::wholeDecodePool()
{
    // Shared by every window; one whole decode at a time.
    static QThreadPool pool;
    static const bool limited = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(limited);
    return &pool;
}

bool MainWindow::isWholeDecodeScheduled() const
{
    return m_wholeDecodeTimer && m_wholeDecodeTimer->isActive();
}

void MainWindow::noteOpenForWholeDecode()
{
    cancel(m_wholeDecodeCancel);
    if (m_wholeDecodeTimer)
        m_wholeDecodeTimer->stop();
    const qint64 sinceLast = m_wholeDecodeOpenClock.isValid() ? m_wholeDecodeOpenClock.restart() : -1;
    if (!m_wholeDecodeOpenClock.isValid())
        m_wholeDecodeOpenClock.start();
    m_wholeDecodeDwellMs = sinceLast >= 0 && sinceLast < kSteppingMs
        ? int(std::clamp<qint64>(sinceLast * 3 / 2, kDwellMs, kLongestDwellMs))
        : kFreshDwellMs;
}

void MainWindow::scheduleWholeDecode(const LoadedImage &record)
{
    if (!record.downscaled || record.partial || record.animated || record.image.isNull()
        || qint64(record.sourceSize.width()) * record.sourceSize.height() > kMostPixels)
        return;
    const QString suffix = QFileInfo(m_currentPath).suffix().toLower();
    if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg"))
        return;
    if (!m_wholeDecodeTimer) {
        m_wholeDecodeTimer = new QTimer(this);
        m_wholeDecodeTimer->setSingleShot(true);
        connect(m_wholeDecodeTimer, &QTimer::timeout, this, &MainWindow::startWholeDecode);
    }
    m_wholeDecodeTimer->start(m_wholeDecodeDwellMs > 0 ? m_wholeDecodeDwellMs : kFreshDwellMs);
}

void MainWindow::startWholeDecode()
{
    ImagePreviewLabel *label = canvas();
    if (m_closed || isVideoMode() || isEditing() || !label || m_currentImage.isNull() || !label->wholeSource().isNull())
        return;
    // A cancelled whole decode of the photo before returns within a few rows.
    const bool busy = m_wholeDecodeRunning || m_imageDecodeRunning || !m_reducedLooks.isEmpty() || m_prefetchRunning
        || (m_prefetchTimer && m_prefetchTimer->isActive()) || m_slideNeighborRunning || m_editingLoadPending;
    if (busy) {
        m_wholeDecodeTimer->start(kBusyRetryMs);
        return;
    }

    // The centre at 1:1 first, a quicker decode than the whole: a 1:1 key pressed before the whole photo is
    // there finds its view decoded.
    label->prepareActualSizeDetail();
    m_wholeDecodeRunning = true;
    const QString path = m_currentPath;
    const quint64 generation = m_openGeneration;
    const QString version = album_files::mediaFileVersion(path);
    const CancelFlag token = makeCancelFlag();
    m_wholeDecodeCancel = token;

    auto *watcher = new QFutureWatcher<LoadedImage>(this);
    connect(watcher, &QFutureWatcher<LoadedImage>::finished, this, [this, watcher, path, generation, version, token] {
        const LoadedImage record = watcher->result();
        watcher->deleteLater();
        m_wholeDecodeRunning = false;
        if (m_closed || isCancelled(token) || generation != m_openGeneration || path != m_currentPath || isVideoMode()
            || isEditing() || record.image.isNull() || album_files::mediaFileVersion(path) != version)
            return;
        if (ImagePreviewLabel *shown = canvas())
            shown->setWholeSource(record.image);
    });
    watcher->setFuture(QtConcurrent::run(wholeDecodePool(), [path, token] {
        lowerCurrentThreadPriority(kWholeDecodeNiceValue);
        // The buffers kept for the decodes of quick steps stay: the next steps' decodes would otherwise fault
        // in fresh pages, which on a busy machine costs them more than the decoding, and the first steps
        // after a photo was looked at would fall behind the presses. Held beside the whole picture they still
        // stay below what stepping holds at its peak (cache, kept buffers and decodes in flight).
        return loadWholeJpeg(path, kMostPixels, kDecodeThreads, token);
    }));
}
