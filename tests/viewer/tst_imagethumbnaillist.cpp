/*
 * Drives the thumbnail strip and checks which files it decodes, in which order, and what its tiles
 * show. Most tests build a Rig, whose FakeDecoders take the place of the image loader and the
 * video requester before setFiles() starts the work. Items are then appended and decodes started
 * from two timers, and settled() runs the event loop until both are idle, after which item roles,
 * cache and load window are compared. Image jobs run off the GUI thread and share a mutex-guarded
 * record with the test, while a video request stays open until the test calls its stored callback.
 * Two tests use the real decoders on files written to temporary folders.
 */
#include "viewer/imagethumbnaillist.h"

#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "canvastesthelpers.h"
#include "support/jpegsegments.h"
#include "support/motionfixtures.h"
#include "support/pngfixture.h"
#include "support/streamedjpeg.h"
#include "media/pngchunks.h"
#include "support/tiffwriter.h"
#include "support/videofixtures.h"

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>

using namespace widget_test;

namespace {

// Stand-ins for the decoders, so the tests see and steer every job.
//  - Image jobs: the path picks the picture (a colour from the file's number), "broken" gives a null
//    image, "live" a motion photo. While held, each job waits until the test lets one (or all) through.
//  - Video requests are only recorded; the test answers them.
// The hand-overs use the standard primitives so that the thread sanitizer follows them.
struct FakeDecoders
{
    // One entry per loader call, appended in the order the jobs start, so an index tells when the
    // strip asked for a file.
    struct ImageCall
    {
        QString path;
        double ratio;
        // A copy of the strip's flag that shares its state: a test can keep it and see a
        // cancellation that happens later.
        CancelFlag cancel;
    };
    struct VideoRequest
    {
        QString path;
        int maximumDimension;
        // Calling this answers the request; a null image stands for a video without a readable
        // frame.
        std::function<void(const QImage &)> callback;
        // The same flag the strip got back from its request, kept so a test can see whether the
        // strip cancelled it.
        CancelFlag flag;
    };

    // Guards imageCalls, held, permits and notLiveAnyMore, which the job thread and the GUI thread
    // both touch. The two counters below are atomic because they change outside the lock.
    std::mutex mutex;
    std::condition_variable released;
    QVector<ImageCall> imageCalls;
    // While true, a job needs a permit to go on; while false, jobs pass and leave permits alone.
    bool held = false;
    int permits = 0;
    // Paths that still contain "live" but are to be reported without a motion part from now on.
    QSet<QString> notLiveAnyMore;
    std::atomic_int running{0};
    std::atomic_int maxRunning{0};
    QVector<VideoRequest> videoRequests;   // GUI thread only

    // Plays one decode on the job thread: counts itself as running, records the call, waits if
    // held, then makes the picture from the path alone. It never looks at the cancel flag, so a
    // cancelled job still takes its time and delivers a result that the strip has to drop.
    ThumbnailImage loadImage(const QString &path, double ratio, const CancelFlag &cancel)
    {
        const int now = ++running;
        int seen = maxRunning.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends when
        // now is stored or another thread has stored a value at least as high.
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        bool live = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            imageCalls.append({path, ratio, cancel});
            // The call is recorded before the wait, and waiting releases the mutex, so callCount()
            // already counts a job that is still held. The predicate also covers spurious
            // wake-ups.
            released.wait(lock, [this] { return !held || permits > 0; });
            // Using up the permit under the same lock makes one letOneThrough() release exactly
            // one held job.
            if (held)
                --permits;
            // Read under the lock, after the wait, so forgetLive() still affects a job that is
            // being held.
            live = path.contains(QLatin1String("live")) && !notLiveAnyMore.contains(path);
        }
        --running;
        // Tested after the wait, so broken files are recorded and held like the others; the result
        // is a null image that is not live.
        if (path.contains(QLatin1String("broken")))
            return {};
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(colourOf(path));
        return {image, live};
    }

    // Has to come before setFiles() to catch the first job, as a job already past its wait is not
    // stopped.
    void hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void letOneThrough()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++permits;
        }
        // Notifies after the lock is released, so the woken job does not run straight into a mutex
        // that is still taken.
        released.notify_all();
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        released.notify_all();
    }
    void forgetLive(const QString &path)
    {
        std::lock_guard<std::mutex> lock(mutex);
        notLiveAnyMore.insert(path);
    }
    int callCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return imageCalls.size();
    }
    // Returns a copy, because the vector may reallocate as soon as the lock is gone and another
    // job appends.
    ImageCall call(int index)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return imageCalls.at(index);
    }

    // Derives the hue from the digits of the base name, so a test can compute the expected colour
    // without decoding: img0007.jpg gives 7 * 37 = 259, img0010.jpg gives 370 % 360 = 10. The
    // suffix is cut off first, so the 4 of "mp4" does not count; a name without digits gives hue
    // 0.
    static QColor colourOf(const QString &path)
    {
        const int number = QFileInfo(path).completeBaseName().remove(QRegularExpression("[^0-9]")).toInt();
        return QColor::fromHsv((number * 37) % 360, 160, 220);
    }

    QStringList imagePaths()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList paths;
        // qAsConst keeps the loop from detaching, and so copying, the shared vector.
        for (const ImageCall &call : qAsConst(imageCalls))
            paths << call.path;
        return paths;
    }

    // Both lambdas capture this, so the fake has to stay alive as long as the strip may call them.
    // Must run before setFiles(), or the first jobs would reach the real decoders.
    void install(ImageThumbnailList &strip)
    {
        strip.setImageLoaderForTest([this](const QString &path, double ratio, const CancelFlag &cancel) {
            return loadImage(path, ratio, cancel);
        });
        strip.setVideoFrameRequesterForTest([this](QObject *, const QString &path, int maximumDimension,
                                                   std::function<void(const QImage &)> callback) {
            CancelFlag flag = makeCancelFlag();
            // Nothing is answered here. The request stays open, and the strip's next video waits,
            // until the test calls the stored callback.
            videoRequests.append({path, maximumDimension, std::move(callback), flag});
            return flag;
        });
    }
};

// A strip of the given height whose decoders are the fakes.
struct Rig
{
    // Declared before the strip and therefore destroyed after it, since the strip holds lambdas
    // that point into the fake.
    FakeDecoders fake;
    ImageThumbnailList strip;

    explicit Rig(int height = 300)
    {
        fake.install(strip);
        strip.resize(216, height);
    }
};

QStringList fileList(int count, const QString &pattern = QStringLiteral("/fake/img%1.jpg"))
{
    QStringList files;
    // Pads the number to four digits, so 5 gives img0005.jpg. The pattern has to contain %1.
    for (int i = 0; i < count; ++i)
        files << pattern.arg(i, 4, 10, QLatin1Char('0'));
    return files;
}

QListWidget *listOf(ImageThumbnailList &strip)
{
    return strip.findChild<QListWidget *>(QStringLiteral("thumbnailList"));
}

QTimer *appendTimer(ImageThumbnailList &strip)
{
    return strip.findChild<QTimer *>(QStringLiteral("thumbnailAppendTimer"), Qt::FindDirectChildrenOnly);
}

// Finds the load timer by its missing object name. Naming it, or giving the strip a second unnamed
// timer as a direct child, would break this helper and settled(), which uses the result without a
// null check.
QTimer *loadTimer(ImageThumbnailList &strip)
{
    const auto timers = strip.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTimer *timer : timers) {
        if (timer->objectName().isEmpty())
            return timer;
    }
    return nullptr;
}

// Everything appended and the load passes have found nothing more to start. The limit only ends a test that
// never settles: a sanitizer build on a busy machine takes many seconds for what is otherwise instant.
bool settled(ImageThumbnailList &strip, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Runs the event loop before the first look at the timers, so work that is already queued
        // can start them again before they are judged.
        QTest::qWait(20);
        // An unanswered video request does not keep the timers running, so true can be returned
        // while one is still open; tests with videos rely on that or wait for the cache as well.
        if (!appendTimer(strip)->isActive() && !loadTimer(strip)->isActive())
            return true;
    }
    return false;
}

// A null pixmap means that the row has no tile, because it was never decoded, was invalidated or
// was evicted. The item itself must already be appended, as item() gives null for a row beyond the
// end.
QPixmap tileOf(ImageThumbnailList &strip, int row)
{
    return listOf(strip)->item(row)->data(ImageThumbnailList::ThumbnailPixmapRole).value<QPixmap>();
}

bool isLive(ImageThumbnailList &strip, int row)
{
    return listOf(strip)->item(row)->data(ImageThumbnailList::ThumbnailLiveRole).toBool();
}

// Despite its name this samples a quarter of the way in, (13, 13) on a 54 pixel tile. That keeps
// the probe off the white mark that video tiles carry in the middle.
QColor tileCentre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 4, image.height() / 4);
}

QList<int> rowsWithTiles(ImageThumbnailList &strip)
{
    QList<int> rows;
    for (int row = 0; row < listOf(strip)->count(); ++row) {
        if (!tileOf(strip, row).isNull())
            rows << row;
    }
    return rows;
}

// Both ends are included; a last below first gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> rows;
    for (int row = first; row <= last; ++row)
        rows << row;
    return rows;
}

// The rows of the screen and the reach of the load window as the strip computes them from its viewport.
struct Screen
{
    int columns;
    int firstVisible;
    int lastVisible;
    // Rows in one screen of tiles plus one extra line of them; the load window is measured in
    // multiples of this.
    int span;
};

// Repeats the strip's arithmetic so that tests can compare the window exactly. A viewport 216 wide
// and 310 high gives 216 / 62 = 3 columns; from row 0 the last visible row is (5 + 3) * 3 = 24 and
// the span is 3 * (5 + 1) = 18. A change to the strip's formula has to be made here too.
Screen screenOf(ImageThumbnailList &strip)
{
    QListWidget *list = listOf(strip);
    const int columns = qMax(1, list->viewport()->width() / 62);
    const int h = list->viewport()->height();
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    // When no item lies under the corner, the scroll value is taken as pixels: 620 / 62 = 10
    // lines, which is row 30 with 3 columns.
    const int first = top.isValid() ? top.row() : (list->verticalScrollBar()->value() / 62) * columns;
    return {columns, first, qMin(list->count() - 1, first + (h / 62 + 3) * columns),
            columns * (int(std::ceil(h / 62.0)) + 1)};
}

} // namespace

class TestImageThumbnailList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void construction();
    void appendsInBatches();
    void decodesAroundVisibleRows();
    void oneImageJobAtATime();
    void oneVideoRequestAtATime();
    void replacedListDropsStaleImageJob();
    void replacedListDropsStaleVideoFrame();
    void invalidateRedecodesOneTile();
    void currentFileBeforeItsItemExists();
    void clickActivatesOnce();
    void collapseSignalsOnlyOnChange();
    void evictedTilesComeBackWhenScrolledTo();
    void tilePixmaps_data();
    void tilePixmaps();
    void decodeSizes_data();
    void decodeSizes();
    void loadsRealFiles();
    void realFolderEndToEnd();
    void screens();

private:
    // Holds the isolated settings and the files of loadsRealFiles(); the folder is removed
    // together with the test object.
    QTemporaryDir m_dir;
};

void TestImageThumbnailList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

// Qt Test runs this before each test function and each data row, so theme, accent and pointer
// position never carry over from the previous one.
void TestImageThumbnailList::init()
{
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
    QCursor::setPos(QPoint(1900, 1000));
}

// Besides the look, this pins the object names, grid and timers that the helpers above depend on.
void TestImageThumbnailList::construction()
{
    ImageThumbnailList strip;
    QCOMPARE(strip.objectName(), QStringLiteral("imageThumbnailList"));
    QCOMPARE(strip.width(), 216);
    QVERIFY(!strip.hasFiles());
    QVERIFY(strip.isHidden());
    QListWidget *list = listOf(strip);
    QVERIFY(list);
    QCOMPARE(list->viewMode(), QListView::IconMode);
    QCOMPARE(list->gridSize(), QSize(62, 62));
    QCOMPARE(list->iconSize(), QSize(54, 54));
    QCOMPARE(list->movement(), QListView::Static);
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The different intervals, 8 and 16 ms, also show that the two lookups found two different
    // timers.
    QCOMPARE(appendTimer(strip)->interval(), 8);
    QCOMPARE(loadTimer(strip)->interval(), 16);
    // Asked with an invalid index, so the size cannot depend on the item: every cell is as large
    // as the grid.
    QVERIFY(list->itemDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()) == QSize(62, 62));
}

void TestImageThumbnailList::appendsInBatches()
{
    Rig rig;
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    QVector<int> counts;
    // Slots run in the order they were connected. This one comes after the strip's own, so it
    // reads the count once the tick's batch is in, and the first entry is 48 rather than 0.
    connect(appendTimer(strip), &QTimer::timeout, &strip, [&] { counts << listOf(strip)->count(); });

    const QStringList files = fileList(1000);
    strip.setFiles(files);
    QVERIFY(strip.hasFiles());
    QVERIFY(strip.isVisible());
    // setFiles() itself creates no items; they come with the timer, which needs the event loop.
    QCOMPARE(listOf(strip)->count(), 0);
    QVERIFY(settled(strip));

    // Batches of 48 give 48, 96 and so on up to 960, which is 20 ticks, and a last one adds the
    // remaining 40. The comparison also fails if the timer ticks once more after everything is in.
    QVector<int> expected;
    for (int n = 48; n < 1000; n += 48)
        expected << n;
    expected << 1000;
    QCOMPARE(counts, expected);
    QCOMPARE(counts.size(), 21);
    QListWidgetItem *item = listOf(strip)->item(517);
    QCOMPARE(item->data(ImageThumbnailList::ThumbnailPathRole).toString(), files.at(517));
    QCOMPARE(item->data(Qt::ToolTipRole).toString(), files.at(517));
    QVERIFY(item->text().isEmpty());
    // The picture is kept under ThumbnailPixmapRole only, not as an icon of the item.
    QVERIFY(item->icon().isNull());
    // Only a small part of the folder was decoded.
    QVERIFY2(fake.callCount() < 100, qPrintable(QString::number(fake.callCount())));

    // An empty list hides the strip again.
    strip.setFiles({});
    QVERIFY(!strip.hasFiles());
    QVERIFY(strip.isHidden());
    QCOMPARE(listOf(strip)->count(), 0);
}

void TestImageThumbnailList::decodesAroundVisibleRows()
{
    Rig rig(310);
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    const QStringList files = fileList(1000);
    strip.setFiles(files);
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QVERIFY(settled(strip));

    // At the top: the screen, then one screen and a row more twice over below it.
    Screen screen = screenOf(strip);
    QCOMPARE(screen.firstVisible, 0);
    // With a viewport of 3 columns and 310 pixels, the last visible row 24 plus 2 * 18 makes the
    // window end at row 60.
    QCOMPARE(strip.loadWindowLastForTest(), screen.lastVisible + 2 * screen.span);
    QCOMPARE(rowsWithTiles(strip), range(0, strip.loadWindowLastForTest()));
    // One call per row of the window, so no row was decoded twice.
    QCOMPARE(fake.callCount(), strip.loadWindowLastForTest() + 1);
    // Visible rows come first, in order.
    for (int row = 0; row <= screen.lastVisible; ++row)
        QCOMPARE(fake.call(row).path, files.at(row));

    // Scrolled down into the middle: decoding reaches twice as far down as up.
    QScrollBar *bar = listOf(strip)->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QVERIFY(settled(strip));
    screen = screenOf(strip);
    // Far enough from both ends that the window is not cut off by the list, which the exact sums
    // below need.
    QVERIFY(screen.firstVisible > 300);
    // The jump went down, so the single span lies above the screen and the double one below it.
    QCOMPARE(strip.loadWindowFirstForTest(), screen.firstVisible - screen.span);
    QCOMPARE(strip.loadWindowLastForTest(), screen.lastVisible + 2 * screen.span);
    const QList<int> middle = range(strip.loadWindowFirstForTest(), strip.loadWindowLastForTest());
    for (int row : middle)
        QVERIFY2(!tileOf(strip, row).isNull(), qPrintable(QString::number(row)));

    // A small step up turns the direction: now twice as far up.
    bar->setValue(bar->value() - 62);
    QVERIFY(settled(strip));
    screen = screenOf(strip);
    // One line of tiles upwards is enough to swap the two reaches. Only the window itself is
    // checked after this, as tiles from the earlier window may still be there.
    QCOMPARE(strip.loadWindowFirstForTest(), screen.firstVisible - 2 * screen.span);
    QCOMPARE(strip.loadWindowLastForTest(), screen.lastVisible + screen.span);
    for (int row = strip.loadWindowFirstForTest(); row <= strip.loadWindowLastForTest(); ++row)
        QVERIFY2(!tileOf(strip, row).isNull(), qPrintable(QString::number(row)));
    // Nothing far from the screen was touched.
    for (const QString &path : fake.imagePaths()) {
        const int row = files.indexOf(path);
        // Two regions may have been decoded: the window at the top, with some slack up to row 80,
        // and rows from 40 before the present window onwards.
        QVERIFY2(row <= 80 || row >= strip.loadWindowFirstForTest() - 40, qPrintable(path));
    }
}

void TestImageThumbnailList::oneImageJobAtATime()
{
    Rig rig;
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    // Held before the list is set, so that the very first job blocks.
    fake.hold();
    strip.setFiles(fileList(40));
    QTRY_COMPARE(fake.callCount(), 1);
    // Long enough for several ticks of the 16 ms load timer, each of which could wrongly start a
    // second job.
    QTest::qWait(100);
    QCOMPARE(fake.callCount(), 1);
    QVERIFY(tileOf(strip, 0).isNull());

    // One permit finishes the first job. The strip takes its result and starts the second, which
    // blocks in turn, so the count stops at 2.
    fake.letOneThrough();
    QTRY_COMPARE(fake.callCount(), 2);
    QTRY_VERIFY(!tileOf(strip, 0).isNull());
    QTest::qWait(50);
    QCOMPARE(fake.callCount(), 2);

    fake.open();
    QVERIFY(settled(strip));
    // The fake records the maximum itself, so an overlap too short for the test's polling would
    // still show up here.
    QCOMPARE(fake.maxRunning.load(), 1);
    QCOMPARE(rowsWithTiles(strip), range(0, 39));
    QCOMPARE(fake.call(0).ratio, strip.devicePixelRatioF());
}

void TestImageThumbnailList::oneVideoRequestAtATime()
{
    Rig rig;
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    // Videos and photos mixed: a video request and an image job run side by side.
    QStringList files = fileList(12, QStringLiteral("/fake/clip%1.mp4"));
    // Puts the photo at row 1 and moves each video from the second one on down by a row, so video
    // i sits at row i + 1 for i of 1 and more.
    files.insert(1, QStringLiteral("/fake/photo0001.jpg"));
    strip.setFiles(files);
    // Returns although the first video request is still unanswered, since an open request leaves
    // both timers idle.
    QVERIFY(settled(strip));

    QCOMPARE(fake.videoRequests.size(), 1);
    QCOMPARE(fake.videoRequests.at(0).path, files.at(0));
    // The frame is asked for at the strip's width in device pixels, rounded up: 216 at a ratio of
    // 1, 324 at 1.5.
    QCOMPARE(fake.videoRequests.at(0).maximumDimension, int(std::ceil(strip.devicePixelRatioF() * 216)));
    QCOMPARE(fake.imagePaths(), QStringList{files.at(1)});
    // Every video row waits with the placeholder tile.
    const QColor placeholder = tileCentre(thumbnailTilePixmap(QImage(), true, strip.devicePixelRatioF()));
    for (int row = 0; row < files.size(); ++row) {
        if (row != 1)
            QCOMPARE(tileCentre(tileOf(strip, row)), placeholder);
    }

    QImage frame(216, 120, QImage::Format_RGB32);
    frame.fill(QColor(200, 40, 40));
    for (int i = 0; i < files.size() - 1; ++i) {
        QCOMPARE(fake.videoRequests.size(), i + 1);
        // i counts videos, not rows. The null frame for i == 3 therefore belongs to row 4, which
        // is checked after the loop.
        fake.videoRequests.at(i).callback(i == 3 ? QImage() : frame);
        // Lets the strip take the frame and send its next request, which the following round
        // expects to find.
        QTest::qWait(1);
    }
    QVERIFY(settled(strip));
    QCOMPARE(fake.videoRequests.size(), files.size() - 1);
    QVERIFY(near(tileCentre(tileOf(strip, 0)), QColor(200, 40, 40), 2));
    // A video without a readable frame keeps the placeholder.
    QCOMPARE(tileCentre(tileOf(strip, 4)), placeholder);
    // The video without a frame is cached as well, with its placeholder, so the count equals the
    // number of rows.
    QCOMPARE(strip.cacheForTest().count(), files.size());
}

void TestImageThumbnailList::replacedListDropsStaleImageJob()
{
    Rig rig;
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    fake.hold();
    strip.setFiles(fileList(10, QStringLiteral("/old/a%1.jpg")));
    QTRY_COMPARE(fake.callCount(), 1);
    // Taken while the old list is current, as the strip uses another flag for the new one.
    const CancelFlag oldToken = fake.call(0).cancel;

    const QStringList fresh = fileList(10, QStringLiteral("/new/b%1.jpg"));
    strip.setFiles(fresh);
    QVERIFY2(isCancelled(oldToken), "the old list's jobs are told to stop");
    // The cancelled job is still blocked inside the fake, which ignores the flag, so the strip's
    // only job slot stays taken.
    QTest::qWait(100);
    QCOMPARE(fake.callCount(), 1);   // the new list waits for the running job

    fake.open();
    QVERIFY(settled(strip));
    QCOMPARE(fake.call(1).path, fresh.at(0));
    QVERIFY(!isCancelled(fake.call(1).cancel));
    // Call 0 belongs to the old list. The rest has to be the new list, each file once and in
    // order.
    QCOMPARE(fake.imagePaths().mid(1), fresh);
    // Row 0 shows the new file's picture, not the old job's.
    QVERIFY(near(tileCentre(tileOf(strip, 0)), FakeDecoders::colourOf(fresh.at(0)), 2));
    QCOMPARE(strip.cacheForTest().count(), 10);
}

void TestImageThumbnailList::replacedListDropsStaleVideoFrame()
{
    Rig rig;
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    strip.setFiles(fileList(3, QStringLiteral("/old/v%1.mov")));
    QTRY_COMPARE(fake.videoRequests.size(), 1);

    const QStringList fresh = fileList(3, QStringLiteral("/new/w%1.mp4"));
    strip.setFiles(fresh);
    QVERIFY(isCancelled(fake.videoRequests.at(0).flag));
    // Cancelling alone does not free the video slot; the new list's first request has to wait for
    // the old answer.
    QTest::qWait(50);
    QCOMPARE(fake.videoRequests.size(), 1);

    QImage frame(64, 64, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // A late answer to a cancelled request does two things at once: its frame is dropped and the
    // next request may go out.
    fake.videoRequests.at(0).callback(frame);
    QTRY_COMPARE(fake.videoRequests.size(), 2);
    QCOMPARE(fake.videoRequests.at(1).path, fresh.at(0));
    QVERIFY(!near(tileCentre(tileOf(strip, 0)), QColor(Qt::red), 30));
    // The cache is keyed by row, so a stale frame that got through would sit under 0 and pass for
    // the new file's tile.
    QVERIFY(!strip.cacheForTest().contains(0));
}

void TestImageThumbnailList::invalidateRedecodesOneTile()
{
    Rig rig;
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    QStringList files = fileList(20);
    files[5] = QStringLiteral("/fake/live0005.jpg");
    strip.setFiles(files);
    QVERIFY(settled(strip));
    QVERIFY(isLive(strip, 5));
    QCOMPARE(fake.callCount(), 20);
    // Kept as the reference for the size of a full cache, which has to be reached again after the
    // tile is decoded anew.
    const qint64 bytes = strip.cacheForTest().bytes();

    // The paired video is gone: the badge goes at once and the new result has none.
    fake.forgetLive(files.at(5));
    // The second path is not in the list and must be ignored: the call record below shows one
    // extra decode only.
    strip.invalidateFiles({files.at(5), QStringLiteral("/fake/not-in-list.jpg")});
    // Checked before the event loop runs again, so badge, tile and cache entry have to be gone
    // when invalidateFiles() returns.
    QVERIFY(!isLive(strip, 5));
    QVERIFY(tileOf(strip, 5).isNull());
    QVERIFY(strip.cacheForTest().bytes() < bytes);
    QVERIFY(settled(strip));
    // The first 20 calls filled the strip; the one after them has to be the invalidated file.
    QCOMPARE(fake.imagePaths().mid(20), QStringList{files.at(5)});
    QVERIFY(!tileOf(strip, 5).isNull());
    QVERIFY(!isLive(strip, 5));
    // The fake's pictures all have the same size, so equal bytes mean that the old entry was
    // subtracted and the new one counted once.
    QCOMPARE(strip.cacheForTest().bytes(), bytes);
}

void TestImageThumbnailList::currentFileBeforeItsItemExists()
{
    Rig rig;
    ImageThumbnailList &strip = rig.strip;
    QSignalSpy activated(&strip, &ImageThumbnailList::fileActivated);
    const QStringList files = fileList(1000);
    strip.setFiles(files);
    strip.setCurrentFile(files.at(900));
    // No timer tick has run yet, so there is no item to select. The strip has to remember the path
    // until the batch with row 900 arrives, the 19th, holding rows 864 to 911.
    QCOMPARE(listOf(strip)->currentRow(), -1);
    QVERIFY(settled(strip));
    QCOMPARE(listOf(strip)->currentRow(), 900);
    // The selection is scrolled to when it is made; a partly visible tile is enough here.
    QVERIFY(listOf(strip)->viewport()->rect().intersects(listOf(strip)->visualItemRect(listOf(strip)->item(900))));
    // The tiles around the selection were decoded.
    QVERIFY(!tileOf(strip, 900).isNull());

    // An appended item is selected at once, without a signal either.
    strip.setCurrentFile(files.at(3));
    QCOMPARE(listOf(strip)->currentRow(), 3);
    QCOMPARE(activated.count(), 0);

    // A new list forgets a selection that was still waiting for its item.
    strip.setFiles(fileList(100, QStringLiteral("/other/x%1.jpg")));
    strip.setCurrentFile(QStringLiteral("/other/x0090.jpg"));
    strip.setFiles(fileList(100, QStringLiteral("/other/x%1.jpg")));
    // The second list contains x0090.jpg too, so the selection stays empty only if setFiles()
    // forgets the waiting path instead of matching it again.
    QVERIFY(settled(strip));
    QCOMPARE(listOf(strip)->currentRow(), -1);
    QCOMPARE(activated.count(), 0);
}

void TestImageThumbnailList::clickActivatesOnce()
{
    Rig rig;
    ImageThumbnailList &strip = rig.strip;
    const QStringList files = fileList(30);
    strip.setFiles(files);
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QVERIFY(settled(strip));
    // Makes row 0 current, so the click on row 4 is a real change, and does it before the spy
    // exists.
    strip.setCurrentFile(files.at(0));

    QSignalSpy activated(&strip, &ImageThumbnailList::fileActivated);
    QListWidget *list = listOf(strip);
    // Item rectangles are only reliable once the window is exposed and all items are laid out,
    // hence the two waits above.
    const QPoint tile = list->visualItemRect(list->item(4)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, tile);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), files.at(4));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, tile);
    // Clicking the file that is already current sends no second signal.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(list->currentRow(), 4);
}

void TestImageThumbnailList::collapseSignalsOnlyOnChange()
{
    Rig rig;
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    QSignalSpy collapsed(&strip, &ImageThumbnailList::collapsedChanged);

    strip.setCollapsed(true);
    strip.setCollapsed(true);
    // The repeated call changes nothing and therefore must not signal again.
    QCOMPARE(collapsed.count(), 1);
    QCOMPARE(collapsed.at(0).at(0).toBool(), true);
    QVERIFY(strip.isCollapsed());
    QCOMPARE(strip.width(), 0);

    // A collapsed strip takes its list but stays hidden and decodes nothing.
    strip.setFiles(fileList(30));
    QVERIFY(strip.hasFiles());
    QVERIFY(strip.isHidden());
    // A fixed wait, because the point is that nothing gets decoded during many load ticks. Items
    // are still appended meanwhile, as the count of 30 shows.
    QTest::qWait(150);
    QCOMPARE(fake.callCount(), 0);
    QCOMPARE(listOf(strip)->count(), 30);

    strip.setCollapsed(false);
    QCOMPARE(collapsed.count(), 2);
    QCOMPARE(collapsed.at(1).at(0).toBool(), false);
    QCOMPARE(strip.width(), 216);
    QVERIFY(strip.isVisible());
    QVERIFY(settled(strip));
    // Expanding alone starts the decoding; the list does not have to be set again.
    QCOMPARE(fake.callCount(), 30);
    strip.setCollapsed(false);
    QCOMPARE(collapsed.count(), 2);
}

void TestImageThumbnailList::evictedTilesComeBackWhenScrolledTo()
{
    Rig rig;
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    // Sets a byte limit of 1 GiB, far beyond what these tiles need, so that the limit of 30
    // entries is the one that takes effect.
    strip.setCacheBudgetForTest(1 << 30, 30);
    const QStringList files = fileList(600);
    strip.setFiles(files);
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QVERIFY(settled(strip));
    // Everything cached lies in the load window, which is larger than the budget: nothing is evicted.
    const int topWindow = strip.loadWindowLastForTest() + 1;
    // The test depends on this: only a window larger than the budget shows that tiles inside it
    // are spared.
    QVERIFY(topWindow > 30);
    QCOMPARE(strip.cacheForTest().count(), topWindow);
    QCOMPARE(rowsWithTiles(strip), range(0, topWindow - 1));

    // Far down, the rows at the top are evicted, oldest first, while new tiles come in.
    QScrollBar *bar = listOf(strip)->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(settled(strip));
    QVERIFY(tileOf(strip, 0).isNull());
    QVERIFY(!tileOf(strip, 599).isNull());
    const int windowSize = strip.loadWindowLastForTest() - strip.loadWindowFirstForTest() + 1;
    // Eviction stops at the budget or at the window, whichever is larger: with a window of 40
    // rows, 40 tiles stay although only 30 are allowed.
    QCOMPARE(strip.cacheForTest().count(), qMax(30, windowSize));
    for (int row : rowsWithTiles(strip))
        QVERIFY2(row >= strip.loadWindowFirstForTest(), qPrintable(QString::number(row)));

    // Back at the top the evicted rows are decoded again.
    bar->setValue(0);
    QVERIFY(settled(strip));
    QVERIFY(!tileOf(strip, 0).isNull());
    // Once for the first screen and once more after the eviction, so the tile was really decoded
    // again.
    QCOMPARE(fake.imagePaths().count(files.at(0)), 2);
}

void TestImageThumbnailList::tilePixmaps_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("video");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("probe");       // in logical tile coordinates
    QTest::addColumn<QColor>("expected");

    // Four vertical stripes, red, green, blue, yellow: covering the square keeps only the middle two.
    QImage stripes(200, 100, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is copied into the data rows; an image
        // should not be shared while it is still being painted on.
        QPainter painter(&stripes);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
        for (int i = 0; i < 4; ++i)
            painter.fillRect(i * 50, 0, 50, 100, colours[i]);
    }
    QImage clear(20, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);

    QTest::newRow("broken file") << QImage() << false << 1.0 << QPoint(8, 8) << QColor("#2b2d30");
    QTest::newRow("broken file, 2x") << QImage() << false << 2.0 << QPoint(8, 8) << QColor("#2b2d30");
    QTest::newRow("video without frame") << QImage() << true << 1.0 << QPoint(8, 8) << QColor("#303030");
    QTest::newRow("video mark: white triangle") << stripes << true << 1.0 << QPoint(28, 27) << QColor(Qt::white);
    // Covering a 54 pixel square scales 200 x 100 to 108 x 54 and cuts 27 pixels off each side.
    // Green then fills x from 0 to 26 and blue from 27 to 53, so probes at 2 and 51 hit one each.
    QTest::newRow("wide image: left edge is the second stripe") << stripes << false << 1.0 << QPoint(2, 27)
                                                                << QColor(Qt::green);
    QTest::newRow("wide image: right edge is the third stripe") << stripes << false << 1.0 << QPoint(51, 27)
                                                                 << QColor(Qt::blue);
    QTest::newRow("wide image, 1.5x") << stripes << false << 1.5 << QPoint(51, 27) << QColor(Qt::blue);
    // The checker changes between x = 2 and x = 10, so this row and the next sample two
    // neighbouring squares.
    QTest::newRow("transparent image shows the checker") << clear << false << 1.0 << QPoint(2, 2)
                                                         << QColor("#dcdcdc");
    QTest::newRow("transparent image, light square") << clear << false << 1.0 << QPoint(10, 2)
                                                     << QColor("#f4f4f4");
}

void TestImageThumbnailList::tilePixmaps()
{
    QFETCH(QImage, image);
    QFETCH(bool, video);
    QFETCH(double, ratio);
    QFETCH(QPoint, probe);
    QFETCH(QColor, expected);

    const QPixmap tile = thumbnailTilePixmap(image, video, ratio);
    // The side is in device pixels, 54 at a ratio of 1 and 81 at 1.5, while the pixmap's own ratio
    // keeps its logical size at 54.
    const int side = int(std::ceil(54 * ratio));
    QCOMPARE(tile.size(), QSize(side, side));
    QCOMPARE(tile.devicePixelRatio(), ratio);
    const QImage pixels = tile.toImage();
    // Turns the logical probe into device pixels, cutting fractions off: (51, 27) at 1.5 becomes
    // (76, 40).
    const QColor actual = pixels.pixelColor(int(probe.x() * ratio), int(probe.y() * ratio));
    QVERIFY2(near(actual, expected, 2), describe(actual, expected));
}

void TestImageThumbnailList::decodeSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("expected");
    // The shorter side is brought to the tile's 54 pixels so that the picture covers the square:
    // 3000 becomes 54 and 4000 becomes 72.
    QTest::newRow("landscape photo") << QSize(4000, 3000) << 1.0 << QSize(72, 54);
    QTest::newRow("portrait photo") << QSize(3000, 4000) << 1.0 << QSize(54, 72);
    QTest::newRow("2x screen") << QSize(4000, 4000) << 2.0 << QSize(108, 108);
    QTest::newRow("1.5x screen rounds the side up") << QSize(1000, 1000) << 1.5 << QSize(81, 81);
    // Covering would need 5400 x 54. The long side is held at 2048 instead, which leaves 1000 *
    // 2048 / 100000 = 20 pixels of height, less than the tile.
    QTest::newRow("panorama is capped at 2048") << QSize(100000, 1000) << 1.0 << QSize(2048, 20);
    QTest::newRow("small image is scaled up") << QSize(10, 20) << 1.0 << QSize(54, 108);
    // An invalid size comes back invalid rather than as a size computed from it.
    QTest::newRow("unknown size") << QSize() << 1.0 << QSize();
}

void TestImageThumbnailList::decodeSizes()
{
    QFETCH(QSize, source);
    QFETCH(double, ratio);
    QFETCH(QSize, expected);
    QCOMPARE(thumbnailDecodeSize(source, ratio), expected);
}

void TestImageThumbnailList::loadsRealFiles()
{
    // A JPEG whose Exif orientation turns it upright (6: rotate 90° clockwise), a PNG with alpha, a
    // damaged file and a file that is not an image.
    QImage landscape(400, 200, QImage::Format_RGB32);
    landscape.fill(Qt::darkCyan);
    const QByteArray orientation = tiffwriter::exifBlock(TiffIfd().shortValue(exiftag::Orientation, 6), tiffwriter::BigEndian);
    const QByteArray jpeg = jpegsegments::withSegments(jpegsegments::minimalJpeg(landscape),
                                                       jpegsegments::exifApp1(orientation));
    const QString rotated = m_dir.filePath(QStringLiteral("rotated.jpg"));
    {
        // The file is closed at the end of the block, so all bytes are on disk before the loader
        // opens it.
        QFile file(rotated);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
    }
    const QString alpha = m_dir.filePath(QStringLiteral("alpha.png"));
    QImage translucent(300, 100, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 100));
    QVERIFY(translucent.save(alpha));
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.jpg"));
    {
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first 40 bytes still begin like a JPEG but hold no picture data.
        file.write(jpeg.left(40));
    }

    const ThumbnailImage upright = loadThumbnailImage(rotated, 1.0, makeCancelFlag());
    // Turned upright the photo is 200 x 400, so its width becomes 54 and its height 108; with the
    // orientation ignored the result would be 108 x 54.
    QCOMPARE(upright.image.size(), QSize(54, 108));
    QVERIFY(!upright.live);
    const ThumbnailImage withAlpha = loadThumbnailImage(alpha, 2.0, makeCancelFlag());
    // At a ratio of 2 the tile side is 108, so 300 x 100 grows to 324 x 108.
    QCOMPARE(withAlpha.image.size(), QSize(324, 108));
    QVERIFY(withAlpha.image.hasAlphaChannel());
    QVERIFY(loadThumbnailImage(damaged, 1.0, makeCancelFlag()).image.isNull());
    // Also covers an empty cancel flag, which the loader has to accept.
    QVERIFY(loadThumbnailImage(m_dir.filePath(QStringLiteral("missing.png")), 1.0, {}).image.isNull());
    // Qt's reader would show this one, after allocating the text chunk whole: a tile stays broken.
    png_fixture::Picture bloated = png_fixture::patternPicture(16, 16);
    // The length of 8 includes the zero byte that ends the keyword in a tEXt chunk. With the
    // filler behind it the chunk is 8 bytes over the limit.
    bloated.chunksBeforeImageData = png_fixture::chunk("tEXt", QByteArray("Comment", 8)
                                                                   + QByteArray(int(kMaxPngAncillaryChunkBytes), 'x'));
    const QString bloatedPath = m_dir.filePath(QStringLiteral("oversized-text-chunk.png"));
    QVERIFY(png_fixture::write(bloatedPath, bloated));
    // Confirms that Qt can read the file, so the null result below comes from the loader's own
    // limit and not from a faulty fixture.
    QVERIFY(QImage(bloatedPath).size() == QSize(16, 16));
    QVERIFY(loadThumbnailImage(bloatedPath, 1.0, makeCancelFlag()).image.isNull());
    // Nor is a JPEG the program's decoder refused before allocating its frame (here one whose scan codes one of
    // its three components): Qt's reader would show it, and one that declares gigabytes it would allocate.
    const QString uncoded = m_dir.filePath(QStringLiteral("uncoded-components.jpg"));
    {
        QFile file(uncoded);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(streamed_jpeg::flatDcOnlyProgressive(QSize(2000, 2000), 3, 1));
    }
    // The same cross-check: the file is readable for Qt, so the null below is the loader's
    // decision.
    QVERIFY(!QImage(uncoded).isNull());
    QVERIFY(loadThumbnailImage(uncoded, 1.0, makeCancelFlag()).image.isNull());

    CancelFlag cancelled = makeCancelFlag();
    cancel(cancelled);
    // This file loaded well above, so only the cancelled flag can explain the null image.
    QVERIFY(loadThumbnailImage(alpha, 1.0, cancelled).image.isNull());
}

void TestImageThumbnailList::realFolderEndToEnd()
{
    // The real decoders and first-frame request: photos, a photo with an embedded motion video, a damaged
    // file and a video.
    if (!video_fixtures::ffmpegAvailable())
        QSKIP("ffmpeg is not installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto path = [&](const char *name) { return folder.filePath(QLatin1String(name)); };

    QVERIFY(canvas_test::solid(640, 400, QColor(250, 150, 60)).save(path("a_sunset.jpg")));
    QImage badge(200, 200, QImage::Format_ARGB32);
    badge.fill(Qt::transparent);
    {
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(40, 120, 220));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(30, 30, 140, 140));
    }
    QVERIFY(badge.save(path("b_badge.png")));
    QString error;
    const QByteArray movie = motionfixtures::movie(motionfixtures::MovieSpec(), &error);
    QVERIFY2(!movie.isEmpty(), qPrintable(error));
    motionfixtures::PhotoSpec photo;
    photo.size = QSize(320, 240);
    QVERIFY(motionfixtures::writeFile(path("c_motion.jpg"),
                                      motionfixtures::sefMotionPhoto(motionfixtures::jpeg(photo), movie)));
    QVERIFY(motionfixtures::writeFile(path("d_damaged.jpg"), motionfixtures::jpeg(photo).left(60)));
    video_fixtures::VideoSpec clip;
    clip.numberedFrames = false;
    clip.audio = false;
    clip.seconds = 1.0;
    QVERIFY2(video_fixtures::makeVideo(path("e_clip.mp4"), clip, &error), qPrintable(error));
    // Through the program's own decoders: an SVG, a LIVP archive (a live photo) and, when heif-enc is
    // there, a HEIC photo.
    QVERIFY(motionfixtures::writeFile(path("f_shape.svg"),
                                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"80\">"
                                      "<rect width=\"120\" height=\"80\" fill=\"#3c8c50\"/></svg>"));
    motionfixtures::LivpSpec livp;
    livp.photo = motionfixtures::jpeg(photo);
    livp.movie = movie;
    QVERIFY(motionfixtures::writeFile(path("g_archive.livp"), motionfixtures::livp(livp)));
    QStringList files = {path("a_sunset.jpg"), path("b_badge.png"), path("c_motion.jpg"),
                         path("d_damaged.jpg"), path("e_clip.mp4"), path("f_shape.svg"), path("g_archive.livp")};
    const QByteArray heic = motionfixtures::heic(photo, &error);
    // The HEIC file joins the list only if it could be made, which is why its tile is checked at
    // the end only when there are more than 7 files.
    if (!heic.isEmpty() && motionfixtures::writeFile(path("h_photo.heic"), heic))
        files << path("h_photo.heic");

    ImageThumbnailList strip;
    strip.resize(216, 260);
    strip.setFiles(files);
    strip.setCurrentFile(files.at(0));
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    const double ratio = strip.devicePixelRatioF();
    // Rendered at the strip's own ratio, so that a video tile still without a frame would compare
    // equal to it.
    const QImage placeholder = thumbnailTilePixmap(QImage(), true, ratio).toImage();
    // settled() alone is not enough here, as it can return while the video's first frame is still
    // on its way. Every row ends up in the cache, the damaged photo included.
    QTRY_VERIFY_WITH_TIMEOUT(strip.cacheForTest().count() == files.size(), 15000);
    QVERIFY(settled(strip));

    QVERIFY(!isLive(strip, 0));
    QVERIFY(isLive(strip, 2));
    QVERIFY(!isLive(strip, 3));
    // The tolerance leaves room for JPEG loss; the checks of drawn tiles such as the checker use
    // less.
    QVERIFY(near(tileCentre(tileOf(strip, 0)), QColor(250, 150, 60), 4));
    // The transparent PNG shows the checker in its corner.
    const QColor corner = tileOf(strip, 1).toImage().pixelColor(int(2 * ratio), int(2 * ratio));
    QVERIFY2(near(corner, QColor("#dcdcdc"), 2) || near(corner, QColor("#f4f4f4"), 2), describe(corner, QColor("#dcdcdc")));
    QVERIFY(near(tileCentre(tileOf(strip, 3)), QColor("#2b2d30"), 2));
    QVERIFY2(tileOf(strip, 4).toImage() != placeholder, "the video tile shows its first frame");
    QVERIFY(near(tileCentre(tileOf(strip, 5)), QColor("#3c8c50"), 3));
    QVERIFY(isLive(strip, 6));
    QVERIFY(!near(tileCentre(tileOf(strip, 6)), QColor("#2b2d30"), 2));
    if (files.size() > 7)
        QVERIFY(!near(tileCentre(tileOf(strip, 7)), QColor("#2b2d30"), 2));
    QVERIFY(saveScreen(strip.grab(), QStringLiteral("thumbnail_strip_real_files")));
}

void TestImageThumbnailList::screens()
{
    // Photos, a LIVE photo, a broken file and videos (one with a frame, one without), current item set.
    Rig rig(260);
    FakeDecoders &fake = rig.fake;
    ImageThumbnailList &strip = rig.strip;
    const QStringList files = {"/s/img0001.jpg", "/s/live0002.heic", "/s/img0003.png", "/s/clip0004.mp4",
                               "/s/broken0005.jpg", "/s/img0006.jpg", "/s/clip0007.mov", "/s/img0008.jpg",
                               "/s/live0009.jpg", "/s/img0010.webp", "/s/img0011.jpg", "/s/img0012.jpg"};
    strip.setFiles(files);
    // Set before any item exists, so the highlight also depends on the strip remembering the path.
    strip.setCurrentFile(files.at(2));
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QTRY_COMPARE(fake.videoRequests.size(), 1);
    // Requests come in row order, so this frame goes to clip0004.mp4 and the null one after it to
    // clip0007.mov, which keeps its placeholder.
    fake.videoRequests.at(0).callback(canvas_test::photo(216, 122));
    QTRY_COMPARE(fake.videoRequests.size(), 2);
    fake.videoRequests.at(1).callback(QImage());
    QVERIFY(settled(strip));
    QVERIFY(isLive(strip, 1));
    QVERIFY(!isLive(strip, 0));
    QVERIFY(saveScreen(strip.grab(), QStringLiteral("thumbnail_strip")));
}

// The moc include after this is needed because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(TestImageThumbnailList)
#include "tst_imagethumbnaillist.moc"
