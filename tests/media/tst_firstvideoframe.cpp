/*
 * Tests how the first frame of a video is fetched, both directly through FfmpegPlayer::firstFrame
 * and in the background through requestFirstVideoFrame. The fixtures are made once by initTestCase
 * with the ffmpeg tool and then shared by the tests. The direct tests check size, colour and the
 * limits that end a search with a null image. The request tests check the callback: which thread
 * it runs on, how often, and what happens when the flag is set or the context object dies.
 * PoolBlocker holds the global thread pool so that cancelling surely comes before the job starts.
 */
#include "media/ffmpegplayer.h"
#include "media/firstvideoframe.h"

#include "support/videofixtures.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

using video_fixtures::frameNumberOf;

namespace {

// Occupies every thread of the global pool until released, so a queued job provably has not started.
class PoolBlocker {
public:
    PoolBlocker()
    {
        m_count = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < m_count; ++i)
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_release.acquire();
            });
        // Waits until every blocking job runs; otherwise some could still be queued and a pool
        // thread would be free for the request.
        m_started.acquire(m_count);
    }
    ~PoolBlocker() { release(); }
    // May be called twice: the count drops to zero after the first call, so the destructor then
    // releases nothing more. The destructor's call keeps a test that returns early from leaving
    // the pool blocked.
    void release()
    {
        m_release.release(m_count);
        m_count = 0;
    }

private:
    int m_count = 0;
    QSemaphore m_started;
    QSemaphore m_release;
};

// What a callback received. The count is kept so that a second delivery is noticed as well as a
// missing one.
struct Delivery {
    int calls = 0;
    QImage image;
    QThread *thread = nullptr;
};

} // namespace

class TestFirstVideoFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void firstFrame_data();
    void firstFrame();
    void threadedConversionKeepsColours();
    void budgetSpentBeforeStart_data();
    void budgetSpentBeforeStart();
    void packetBudgetEndsSoon();
    void requestDeliversOnContextThread();
    void requestDeliversToContextOnAnotherThread();
    void settingTheFlagDeliversNull();
    void destroyedContextGetsNoCallback();
    void destroyingContextStopsRunningDecode();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    // Lives as long as the test object, so the fixtures outlast each test and are removed at the
    // end.
    QTemporaryDir m_dir;
};

void TestFirstVideoFrame::initTestCase()
{
    // A skip in initTestCase skips all the tests of the class, since each depends on the fixtures.
    if (!video_fixtures::ffmpegAvailable())
        QSKIP("the ffmpeg tool is needed to make the fixtures");
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(video_fixtures::makeCommonFixtures(m_dir.path(), &error), qPrintable(error));
    video_fixtures::VideoSpec hevc;
    hevc.videoCodec = "libx265";
    hevc.audio = false;
    hevc.seconds = 1.0;
    QVERIFY2(video_fixtures::makeVideo(fixture("hevc.mp4"), hevc, &error), qPrintable(error));
    QVERIFY2(video_fixtures::makeCoverArtSound(fixture("cover-art.mp4"), 5, &error), qPrintable(error));
    // A saturated colour in full-range BT.709, where the default matrix and range would both be wrong.
    QVERIFY2(video_fixtures::runFfmpeg({"-f", "lavfi", "-i", "color=c=0x2090e0:s=1920x1080:d=0.2", "-vf",
                                        "scale=out_color_matrix=bt709:out_range=pc", "-c:v", "libx264",
                                        "-preset", "ultrafast", "-pix_fmt", "yuvj420p", "-colorspace", "bt709",
                                        "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "pc",
                                        fixture("bt709-full-range.mp4")},
                                       &error),
             qPrintable(error));
    QVERIFY2(video_fixtures::makeIndexFirstVideo(fixture("index-first.mp4"), &error), qPrintable(error));
    // Keeps the first 60 % of a file whose index stands at the front, so the index and the early
    // frames survive the cut.
    QVERIFY2(video_fixtures::makeTruncatedCopy(fixture("index-first.mp4"), fixture("cut-at-60-percent.mp4"), 0.6, &error),
             qPrintable(error));
}

void TestFirstVideoFrame::firstFrame_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QSize>("expected"); // invalid: a null image
    QTest::newRow("h264") << "main.mp4" << 0 << QSize(160, 90);
    QTest::newRow("hevc") << "hevc.mp4" << 0 << QSize(160, 90);
    // The longer side is fitted and the shape kept: 160 x 90 times 0.4 gives 64 x 36. A maximum of
    // 0 leaves the size alone.
    QTest::newRow("fitted into the maximum") << "main.mp4" << 64 << QSize(64, 36);
    // A quarter turn swaps the sides, 320 x 240 to 240 x 320, while the half turn in the next row
    // does not.
    QTest::newRow("display matrix -90: portrait") << "rotated.mov" << 0 << QSize(240, 320);
    QTest::newRow("display matrix 180 keeps the shape") << "rotated180.mov" << 0 << QSize(320, 240);
    QTest::newRow("non-square pixels") << "anamorphic.mp4" << 0 << QSize(320, 90);
    QTest::newRow("no video stream") << "audio.m4a" << 0 << QSize();
    QTest::newRow("truncated") << "truncated.mp4" << 0 << QSize();
    QTest::newRow("cut at 60 %, index first") << "cut-at-60-percent.mp4" << 0 << QSize(160, 90);
    QTest::newRow("cover picture beside sound") << "cover-art.mp4" << 0 << QSize(160, 90);
    QTest::newRow("frame too wide") << "wide.avi" << 0 << QSize();
    QTest::newRow("missing file") << "missing.mp4" << 0 << QSize();
}

void TestFirstVideoFrame::firstFrame()
{
    QFETCH(QString, file);
    QFETCH(int, maximum);
    QFETCH(QSize, expected);
    // The minute of time-out is generous so that a slow machine does not turn into a null image.
    const QImage image = FfmpegPlayer::firstFrame(fixture(file), maximum, makeCancelFlag(), 60000);
    if (!expected.isValid()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), expected);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    // The number read from the picture proves that it is frame 0 and not a later one, which the
    // size could not tell.
    if (file.endsWith(".mp4") && !file.startsWith("cover"))
        QCOMPARE(frameNumberOf(image), 0);
}

void TestFirstVideoFrame::threadedConversionKeepsColours()
{
    // Full size converts on several threads, 160 px on one: both apply the stream's matrix and range.
    const QImage full = FfmpegPlayer::firstFrame(fixture("bt709-full-range.mp4"), 0, {}, 60000);
    const QImage small = FfmpegPlayer::firstFrame(fixture("bt709-full-range.mp4"), 160, {}, 60000);
    QCOMPARE(full.size(), QSize(1920, 1080));
    QCOMPARE(small.size(), QSize(160, 90));
    // Both points are the centre of their image, and the fixture has a single colour. The two
    // conversions may differ by 2 per channel; the comparison with the source allows 4, as
    // encoding and conversion to YUV also round.
    const QColor a = full.pixelColor(960, 540);
    const QColor b = small.pixelColor(80, 45);
    QVERIFY2(qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2,
             qPrintable(QString("%1 vs %2").arg(a.name(), b.name())));
    // And they are the colour that was encoded.
    QVERIFY2(qAbs(a.red() - 0x20) <= 4 && qAbs(a.green() - 0x90) <= 4 && qAbs(a.blue() - 0xe0) <= 4, qPrintable(a.name()));
}

void TestFirstVideoFrame::budgetSpentBeforeStart_data()
{
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("cancelled");
    // Zero and negative values mean that no time is left, not that there is no limit.
    QTest::newRow("time-out 0") << 0 << false;
    QTest::newRow("negative time-out") << -20 << false;
    QTest::newRow("flag already set") << 5000 << true;
}

void TestFirstVideoFrame::budgetSpentBeforeStart()
{
    QFETCH(int, timeoutMs);
    QFETCH(bool, cancelled);
    const CancelFlag flag = makeCancelFlag();
    if (cancelled)
        cancel(flag);
    // This file does yield a frame, as the last check shows, so the null image comes from the
    // spent budget or the flag.
    QVERIFY(FfmpegPlayer::firstFrame(fixture("main.mp4"), 0, flag, timeoutMs).isNull());
    // A null flag never cancels.
    QVERIFY(!FfmpegPlayer::firstFrame(fixture("main.mp4"), 0, CancelFlag(), 60000).isNull());
}

void TestFirstVideoFrame::packetBudgetEndsSoon()
{
    // 100 s of audio come before the first video packet: the search gives up after 4,096 packets without a
    // frame. The time-out is far longer than any run, so only the budget can end the search without the frame
    // that lies past those packets.
    const QImage image = FfmpegPlayer::firstFrame(fixture("late.mkv"), 0, {}, 600000);
    QVERIFY(image.isNull());
}

void TestFirstVideoFrame::requestDeliversOnContextThread()
{
    QObject context;
    Delivery delivery;
    // The callback can write to delivery without a lock: it runs on this thread, while
    // QTRY_COMPARE processes events.
    const CancelFlag flag = requestFirstVideoFrame(&context, fixture("main.mp4"), 80, [&](const QImage &image) {
        ++delivery.calls;
        delivery.image = image;
        delivery.thread = QThread::currentThread();
    });
    QVERIFY(flag);
    QVERIFY(!isCancelled(flag));
    QTRY_COMPARE_WITH_TIMEOUT(delivery.calls, 1, 60000);
    QCOMPARE(delivery.thread, QThread::currentThread());
    QCOMPARE(delivery.image.size(), QSize(80, 45));
    // Keeps processing events a little longer, so that a wrong second delivery would be counted.
    QTest::qWait(20);
    QCOMPARE(delivery.calls, 1);
    // Once delivered, a later destruction of the context leaves the flag alone.
    QCOMPARE(context.findChildren<QObject *>().size(), 0); // the watcher is gone
}

void TestFirstVideoFrame::requestDeliversToContextOnAnotherThread()
{
    QThread worker;
    worker.start();
    auto *context = new QObject;
    context->moveToThread(&worker);
    // Written on the worker and read here, hence atomic.
    std::atomic<QThread *> thread{nullptr};
    std::atomic_int calls{0};
    // The context lives on the worker, so the call is queued and the request is made there, on the
    // context's own thread.
    QMetaObject::invokeMethod(context, [&, context] {
        requestFirstVideoFrame(context, fixture("main.mp4"), 0, [&](const QImage &image) {
            if (!image.isNull())
                thread = QThread::currentThread();
            // Counted last: once the test sees 1, the thread has already been stored.
            ++calls;
        });
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls.load(), 1, 60000);
    QCOMPARE(thread.load(), &worker);
    QMetaObject::invokeMethod(context, [context] { delete context; });
    worker.quit();
    // A QThread must have finished before it is destroyed, and worker is a local object.
    QVERIFY(worker.wait(5000));
}

void TestFirstVideoFrame::settingTheFlagDeliversNull()
{
    QObject context;
    Delivery delivery;
    // Created before the request, so the decode job has to wait in the queue until release().
    PoolBlocker blocker;
    const CancelFlag flag = requestFirstVideoFrame(&context, fixture("main.mp4"), 0, [&](const QImage &image) {
        ++delivery.calls;
        delivery.image = image;
    });
    cancel(flag);
    blocker.release();
    // Cancelling by flag still delivers, exactly one callback with a null image, so a caller
    // waiting for an answer gets one. Destroying the context, in contrast, ends in no callback.
    QTRY_COMPARE_WITH_TIMEOUT(delivery.calls, 1, 60000);
    QVERIFY(delivery.image.isNull());
}

void TestFirstVideoFrame::destroyedContextGetsNoCallback()
{
    auto context = std::make_unique<QObject>();
    int calls = 0;
    PoolBlocker blocker;
    const CancelFlag flag = requestFirstVideoFrame(context.get(), fixture("main.mp4"), 0, [&](const QImage &) { ++calls; });
    context.reset();
    // The flag is set as part of the destruction, before the job has had a chance to run.
    QVERIFY(isCancelled(flag));
    blocker.release();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    // The pool is idle by now, but a delivery could still be queued as an event; processing events
    // gives it the chance to show up.
    QTest::qWait(50);
    QCOMPARE(calls, 0);
}

void TestFirstVideoFrame::destroyingContextStopsRunningDecode()
{
    // A slower job (the first frame of a 4K file) abandoned mid-way: the pool thread
    // returns (how soon is a figure of bench_video) and the callback never runs.
    auto context = std::make_unique<QObject>();
    int calls = 0;
    const CancelFlag flag = requestFirstVideoFrame(context.get(), fixture("large.mp4"), 0, [&](const QImage &) { ++calls; });
    // Gives the job a moment to start, with no blocker in the way, so the context normally dies
    // during the decode. The checks below hold even if the job has not started yet.
    QTest::qWait(5);
    context.reset();
    QVERIFY(isCancelled(flag));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QTest::qWait(50);
    QCOMPARE(calls, 0);
}

// Runs with a QCoreApplication and no display; QImage does not need a GUI application.
QTEST_GUILESS_MAIN(TestFirstVideoFrame)
#include "tst_firstvideoframe.moc"
