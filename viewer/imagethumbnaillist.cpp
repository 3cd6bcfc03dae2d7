/*
 * Shows a file list as a strip of tiles, filled in lazily. setFiles() starts a timer that appends
 * items in batches, and a second timer runs loadNextThumbnail(), which picks one row per pass near
 * the visible area and hands it to the image loader or the video queue. Results come back through
 * imageJobFinished() and videoFrameArrived() into storeThumbnail(), which also clears the tiles
 * the cache gives up. m_requestedRows holds the rows that are loading or loaded, and m_generation
 * lets results for an earlier state be dropped; code that discards tiles has to keep both in step
 * with the cache.
 */
#include "viewer/imagethumbnaillist.h"

#include "app/viewertheme.h"
#include "media/firstvideoframe.h"
#include "media/supportedmedia.h"

#include <QEvent>
#include <QFutureWatcher>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

namespace {

constexpr int kStripWidth = 216;
constexpr int kLeftMargin = 14;
constexpr int kTile = 54;
constexpr int kGrid = 62;
constexpr int kAppendBatch = 48;
constexpr int kAppendTickMs = 8;
constexpr int kLoadTickMs = 16;

// One decode thread for every strip of the process, so tiles never compete with the shown image's decode.
QThreadPool &thumbnailPool()
{
    // Created on first use and never deleted, so no static destructor waits for a running decode
    // at exit.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

ImageThumbnailList::ImageThumbnailList(QWidget *parent)
    : QWidget(parent)
    , m_imageCancel(makeCancelFlag())
    , m_imageLoader(&loadThumbnailImage)
    , m_videoRequester(&requestFirstVideoFrame)
{
    setObjectName(QStringLiteral("imageThumbnailList"));
    setFixedWidth(kStripWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kLeftMargin, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("thumbnailList"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setIconSize(QSize(kTile, kTile));
    m_list->setGridSize(QSize(kGrid, kGrid));
    m_list->setSpacing(0);
    m_list->setUniformItemSizes(true);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(kAppendBatch);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setItemDelegate(createThumbnailDelegate(m_list));
    layout->addWidget(m_list);

    m_loadTimer = new QTimer(this);
    m_loadTimer->setInterval(kLoadTickMs);
    connect(m_loadTimer, &QTimer::timeout, this, &ImageThumbnailList::loadNextThumbnail);
    m_appendTimer = new QTimer(this);
    m_appendTimer->setObjectName(QStringLiteral("thumbnailAppendTimer"));
    m_appendTimer->setInterval(kAppendTickMs);
    connect(m_appendTimer, &QTimer::timeout, this, &ImageThumbnailList::appendNextItems);

    QScrollBar *scrollBar = m_list->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        // The direction decides which side of the view is loaded further ahead. An unchanged value
        // keeps the last direction.
        if (value != m_lastScrollValue)
            m_scrollDirection = value > m_lastScrollValue ? 1 : -1;
        m_lastScrollValue = value;
        m_loadTimer->start();
        loadNextThumbnail();
    });
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this] {
        m_loadTimer->start();
        if (m_scrollToCurrentPending)
            scrollToCurrent();
    });

    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        // Selections made by setCurrentFile() and appendNextItems() set the flag, so only other
        // changes, such as a click or a key press, report an activated file.
        if (m_selectingProgrammatically || !current)
            return;
        emit fileActivated(current->data(ThumbnailPathRole).toString());
    });

    viewer_theme::applyStyle(this, QStringLiteral("QWidget#imageThumbnailList { background: #242424; border: 0; }"
                                                  "QListWidget#thumbnailList { background: transparent; border: 0; outline: 0; }"
                                                  "QListWidget#thumbnailList::item { background: transparent; border: 0; }")
                                       + viewer_theme::scrollbars());
    applyCollapsedState();
}

ImageThumbnailList::~ImageThumbnailList()
{
    cancel(m_imageCancel);
    cancel(m_videoCancel);
}

void ImageThumbnailList::applyCollapsedState()
{
    setFixedWidth(m_collapsed ? 0 : kStripWidth);
    setVisible(!m_files.isEmpty() && !m_collapsed);
    layout()->setContentsMargins(kLeftMargin, 0, 0, 0);
    // Collapsing hides the widget, and the next load pass then stops its own timer, so expanding
    // has to start it again.
    if (!m_collapsed)
        m_loadTimer->start();
    m_list->setVisible(!m_collapsed);
}

void ImageThumbnailList::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    applyCollapsedState();
    emit collapsedChanged(collapsed);
}

void ImageThumbnailList::setFiles(const QStringList &files)
{
    m_appendTimer->stop();
    m_loadTimer->stop();
    // From here on a running image job is stale, and imageJobFinished() drops its result.
    // m_imageLoading is deliberately not touched: the old job still clears it when it ends, which
    // keeps image jobs to one at a time.
    ++m_generation;
    cancel(m_imageCancel);
    cancel(m_videoCancel);
    // The running job holds the cancelled flag, so jobs for the new list need a fresh one.
    m_imageCancel = makeCancelFlag();
    m_videoQueue.clear();

    clearThumbnailCache();

    m_files = files;
    m_pendingCurrentFile.clear();
    m_appendedCount = 0;
    m_list->clear();
    m_scrollToCurrentPending = false;
    m_lastScrollValue = 0;
    m_scrollDirection = 1;

    applyCollapsedState();
    if (!m_files.isEmpty())
        m_appendTimer->start();
}

void ImageThumbnailList::appendNextItems()
{
    // With 100 files the ticks stop at 48, 96 and 100, and the last one ends the timer. Spreading
    // the work this way lets the event loop run between batches.
    const int end = qMin(m_appendedCount + kAppendBatch, m_files.size());
    for (int row = m_appendedCount; row < end; ++row) {
        const QString &path = m_files.at(row);
        auto *item = new QListWidgetItem;
        item->setData(ThumbnailPathRole, path);
        item->setData(ThumbnailLiveRole, false);
        item->setData(Qt::ToolTipRole, path);
        item->setData(Qt::TextAlignmentRole, int(Qt::AlignHCenter));
        m_list->addItem(item);
        // setCurrentFile() may have named a file whose item didn't exist yet; the selection is
        // made up for as soon as its row is appended.
        if (!m_pendingCurrentFile.isEmpty() && path == m_pendingCurrentFile) {
            QScopedValueRollback<bool> selecting(m_selectingProgrammatically, true);
            m_list->setCurrentItem(item);
            scrollToCurrent();
            m_pendingCurrentFile.clear();
        }
    }
    m_appendedCount = qMax(m_appendedCount, end);

    if (!m_loadTimer->isActive() && m_list->count() > 0)
        m_loadTimer->start();
    if (m_appendedCount >= m_files.size())
        m_appendTimer->stop();
}

void ImageThumbnailList::setCurrentFile(const QString &path)
{
    // The path stays pending unless the loop finds its item, so a file that is still to be
    // appended is selected later by appendNextItems().
    m_pendingCurrentFile = path;
    QScopedValueRollback<bool> selecting(m_selectingProgrammatically, true);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (item->data(ThumbnailPathRole).toString() == path) {
            m_list->setCurrentItem(item);
            scrollToCurrent();
            m_pendingCurrentFile.clear();
            return;
        }
    }
}

// The view lays items out in batches after they are added, the scroll range grows only as the layout reaches
// them, and every appended batch starts the layout over (which pulls the scroll position back). So until the
// item is on screen with every item appended, each change of the range tries again.
void ImageThumbnailList::scrollToCurrent()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item) {
        m_scrollToCurrentPending = false;
        return;
    }
    m_list->scrollToItem(item, QAbstractItemView::EnsureVisible);
    const QRect rect = m_list->visualItemRect(item);
    // An empty rectangle means the item has no place in the layout yet, so the rangeChanged
    // handler has to call this again.
    m_scrollToCurrentPending = rect.isEmpty() || !m_list->viewport()->rect().contains(rect)
        || m_appendTimer->isActive();
}

bool ImageThumbnailList::rowHoldsFile(int row, const QString &path) const
{
    // Late results carry the row and path they were started for. value() gives an empty string for
    // a row out of range instead of asserting.
    return row >= 0 && row < m_list->count() && m_files.value(row) == path;
}

void ImageThumbnailList::setItemPixmap(int row, const QPixmap &pixmap)
{
    if (QListWidgetItem *item = m_list->item(row))
        item->setData(ThumbnailPixmapRole, pixmap.isNull() ? QVariant() : QVariant::fromValue(pixmap));
}

void ImageThumbnailList::queueLoadPass()
{
    m_loadTimer->start();
    // The zero timer starts the next load on the coming turn of the event loop instead of after a
    // full tick, without recursing from the callback that just finished. The repeating timer
    // covers the passes after it.
    QTimer::singleShot(0, this, &ImageThumbnailList::loadNextThumbnail);
}

void ImageThumbnailList::loadNextThumbnail()
{
    // A hidden strip loads nothing; event() starts the timer again on Show.
    if (!isVisible()) {
        m_loadTimer->stop();
        return;
    }
    const int count = m_list->count();
    if (count == 0)
        return;

    // The rows on screen, then the load window: one screen and a row beyond them, twice that in the
    // direction of the last scroll.
    const QWidget *viewport = m_list->viewport();
    const int columns = qMax(1, viewport->width() / kGrid);
    const int h = viewport->height();
    const QModelIndex topLeft = m_list->indexAt(QPoint(1, 1));
    // Where no item lies under the corner, the row is worked out from the scroll position: a value
    // of 620 with 3 columns gives 620 / 62 * 3 = 30.
    const int firstVisible = topLeft.isValid() ? topLeft.row()
                                               : (m_list->verticalScrollBar()->value() / kGrid) * columns;
    const int lastVisible = qMin(count - 1, firstVisible + (h / kGrid + 3) * columns);
    // Example with 3 columns, height 620 and row 60 first, scrolling down in a long list: the last
    // visible row is 60 + 13 * 3 = 99, the span is 3 * 11 = 33, and the window runs from 60 - 33 =
    // 27 to 99 + 66 = 165.
    const int span = (m_list->flow() == QListView::LeftToRight ? columns : 1) * (int(std::ceil(h / double(kGrid))) + 1);
    m_windowFirst = qMax(0, firstVisible - span * (m_scrollDirection < 0 ? 2 : 1));
    m_windowLast = qMin(count - 1, lastVisible + span * (m_scrollDirection >= 1 ? 2 : 1));
    const auto inWindow = [this](int row) { return row >= m_windowFirst && row <= m_windowLast; };

    m_cache.touchRange(m_windowFirst, m_windowLast);

    // Queued videos that have left the window are forgotten along with their placeholder. Taking
    // them out of m_requestedRows is what allows a later pass to pick them again when the user
    // scrolls back.
    QList<int> keptVideos;
    for (int row : qAsConst(m_videoQueue)) {
        if (inWindow(row)) {
            keptVideos.append(row);
        } else if (!m_cache.contains(row)) {
            m_requestedRows.remove(row);
            setItemPixmap(row, QPixmap());
        }
    }
    m_videoQueue = keptVideos;

    // Cancelling doesn't free the video slot: m_videoLoading is cleared only in
    // videoFrameArrived(), so the next queued video waits for that call.
    if (m_videoLoading && m_videoRow >= 0 && !inWindow(m_videoRow)) {
        cancel(m_videoCancel);
        if (!m_cache.contains(m_videoRow))
            m_requestedRows.remove(m_videoRow);
    }

    // Checked only now, so that scrolling trims the video work even while an image is decoding.
    if (m_imageLoading)
        return;

    const auto firstFree = [this](int from, int to, int step) {
        // The sign of step sets the end test, so one loop searches both ways. An empty range falls
        // straight through to -1.
        for (int row = from; step > 0 ? row <= to : row >= to; row += step) {
            if (!m_requestedRows.contains(row))
                return row;
        }
        return -1;
    };
    int row = firstFree(firstVisible, lastVisible, 1);
    // Visible rows come first, then the rows ahead in the scroll direction, then those behind. The
    // upward search starts next to the view, so the nearest rows fill first.
    if (row < 0) {
        const int down = m_scrollDirection > 0 ? firstFree(lastVisible + 1, m_windowLast, 1) : -1;
        row = down >= 0 ? down : firstFree(firstVisible - 1, m_windowFirst, -1);
        if (row < 0 && m_scrollDirection <= 0)
            row = firstFree(lastVisible + 1, m_windowLast, 1);
    }
    // Everything in the window is requested or loaded. The timer rests until a scroll, a resize,
    // new items or a finished load starts it again.
    if (row < 0 || row > m_windowLast) {
        m_loadTimer->stop();
        return;
    }

    // Marked before the load starts, so the next tick can't pick the same row twice. The mark
    // stays while the tile is cached.
    m_requestedRows.insert(row);
    const QString path = m_files.value(row);
    const double ratio = devicePixelRatioF();

    // The program plays a file as a video exactly when its suffix is a video suffix.
    if (supported_media::isVideoFile(path)) {
        // A placeholder tile stands in until the frame arrives. m_imageLoading stays false on this
        // path, so later ticks go on with images while the video is being read.
        setItemPixmap(row, thumbnailTilePixmap(QImage(), true, ratio));
        m_videoQueue.append(row);
        loadNextVideoThumbnail();
        return;
    }

    m_imageLoading = true;
    auto *watcher = new QFutureWatcher<ThumbnailImage>(this);
    // Captured by value, since the list, the generation and the screen may all have changed by the
    // time the job ends.
    const qint64 generation = m_generation;
    connect(watcher, &QFutureWatcher<ThumbnailImage>::finished, this, [this, watcher, row, path, generation, ratio] {
        const ThumbnailImage result = watcher->result();
        watcher->deleteLater();
        imageJobFinished(row, path, generation, ratio, result);
    });
    watcher->setFuture(QtConcurrent::run(&thumbnailPool(), m_imageLoader, path, ratio, m_imageCancel));
}

void ImageThumbnailList::imageJobFinished(int row, const QString &path, qint64 generation, double ratio,
                                          const ThumbnailImage &result)
{
    // Cleared for stale results too; otherwise a job outlived by its list would block image
    // loading for good.
    m_imageLoading = false;
    if (generation == m_generation && rowHoldsFile(row, path)) {
        m_list->item(row)->setData(ThumbnailLiveRole, result.live);
        storeThumbnail(row, thumbnailTilePixmap(result.image, false, ratio));
    }
    queueLoadPass();
}

void ImageThumbnailList::loadNextVideoThumbnail()
{
    // One video at a time. Both callers rely on this check: a pass that queues a row, and the
    // arrival of the previous frame.
    if (m_videoLoading || m_videoQueue.isEmpty())
        return;
    m_videoLoading = true;
    m_videoRow = m_videoQueue.takeFirst();
    const int row = m_videoRow;
    const QString path = m_files.value(row);
    const qint64 generation = m_generation;
    const double ratio = devicePixelRatioF();
    // The requested size is four tiles in device pixels, rounded up: 432 at ratio 2.
    m_videoCancel = m_videoRequester(this, path, int(std::ceil(ratio * kTile * 4)),
                                     [this, row, path, generation, ratio](const QImage &frame) {
                                         videoFrameArrived(row, path, generation, ratio, frame);
                                     });
}

void ImageThumbnailList::videoFrameArrived(int row, const QString &path, qint64 generation, double ratio,
                                           const QImage &frame)
{
    // This has to be tested before the flag is released below. A cancelled or outdated frame is
    // dropped, but the slot is freed and the queue moves on either way.
    if (!isCancelled(m_videoCancel) && generation == m_generation && rowHoldsFile(row, path))
        storeThumbnail(row, thumbnailTilePixmap(frame, true, ratio));
    m_videoLoading = false;
    m_videoRow = -1;
    m_videoCancel.reset();
    queueLoadPass();
    loadNextVideoThumbnail();
}

void ImageThumbnailList::storeThumbnail(int row, const QPixmap &pixmap)
{
    // Depth is in bits, so a 108 by 108 tile at 32 bits counts as 46656 bytes. The widening comes
    // first so that the product is computed in 64 bits.
    const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
    const QVector<int> evicted = m_cache.store(row, bytes, m_windowFirst, m_windowLast);
    setItemPixmap(row, pixmap);
    // A row that lost its tile must also lose its request mark, or it would stay blank when
    // scrolled back into the window.
    for (int victim : evicted) {
        m_requestedRows.remove(victim);
        setItemPixmap(victim, QPixmap());
    }
}

void ImageThumbnailList::clearThumbnailCache()
{
    // The row list is taken before the cache is emptied, as it tells which items still show a
    // pixmap.
    const QList<int> rows = m_cache.rows();
    for (int row : rows)
        setItemPixmap(row, QPixmap());
    m_requestedRows.clear();
    m_cache.clear();
}

void ImageThumbnailList::invalidateFiles(const QStringList &paths)
{
    m_videoQueue.clear();
    // The new generation voids the loads in progress for all files, not just the named ones. That
    // is why the loop below unmarks each row without a cached tile: its result will be dropped, so
    // it has to be requested again.
    ++m_generation;
    cancel(m_videoCancel);

    for (auto it = m_requestedRows.begin(); it != m_requestedRows.end();) {
        // erase() returns the next valid iterator, so the loop advances by itself only when it
        // keeps an entry.
        if (m_cache.contains(*it))
            ++it;
        else
            it = m_requestedRows.erase(it);
    }
    for (const QString &path : paths) {
        const int row = m_files.indexOf(path);
        if (row < 0)
            continue;
        // Named files lose their cached tile as well, which makes the next pass read them anew.
        m_cache.remove(row);
        m_requestedRows.remove(row);
        if (QListWidgetItem *item = m_list->item(row)) {
            item->setData(ThumbnailPixmapRole, QVariant());
            item->setData(ThumbnailLiveRole, false);
        }
    }
    m_loadTimer->start();
}

bool ImageThumbnailList::event(QEvent *event)
{
    // The base class handles the event first, so the visibility and size seen by later load passes
    // are current.
    const bool result = QWidget::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Resize)
        m_loadTimer->start();
    if (type == QEvent::Show || type == QEvent::ScreenChangeInternal) {
        const double ratio = devicePixelRatioF();
        // Tiles are rendered for one pixel ratio, so moving to a screen with another one discards
        // them all and voids the loads still running at the old ratio.
        if (!qFuzzyCompare(ratio, m_devicePixelRatio)) {
            m_devicePixelRatio = ratio;
            m_videoQueue.clear();
            ++m_generation;
            clearThumbnailCache();
            if (!m_files.isEmpty())
                m_loadTimer->start();
        }
    }
    return result;
}
