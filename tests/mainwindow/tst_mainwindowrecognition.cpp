/*
 * Drives MainWindow objects through recognition requests and checks what reaches the cache, the
 * text model, the canvas and the status description. Pictures are handed to the window directly
 * and told apart by their width, which the expected text repeats. The test thread and the
 * recognition thread meet through the shared gate() semaphores: a request is made, the engine is
 * seen to enter, one call is let through, and the event loop then turns until the window has taken
 * the result. The pool and the engine factory are shared by the whole process, so a test that
 * swaps them puts the usual ones back before it ends.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/ocrworkerpool.h"
#include "mainwindowtestaccess.h"
#include "ocrgatetesthelpers.h"

#include "ocr/ocrcancel.h"

#include "app/widgettesthelpers.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Access = MainWindowTestAccess;

namespace {

// The width doubles as the image's identity: an image 10 pixels wide is expected to be read as
// "10", so a result that came from the wrong image shows up in the text.
QImage imageOfWidth(int width)
{
    QImage image(width, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// False when the file cannot be opened or fewer bytes were written than given. Opening with
// WriteOnly drops earlier contents, so a second call replaces the file; the destructor closes it
// and flushes the data.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An engine that works until its recognition is stopped, as a long one would, except on images of
// quickWidth, which it reads at once (the width as text).
class StoppableEngine : public OcrEngine
{
public:
    // The semaphore is borrowed, so it must outlive the engine and the pool that holds it.
    StoppableEngine(QSemaphore *entered, int quickWidth) : m_entered(entered), m_quickWidth(quickWidth) {}
    QString displayName() const override { return QStringLiteral("Stoppable"); }
    // The immediate reading. The cancellable overload hands images of the quick width to it, and
    // width 20 gives the text "20".
    OcrResult recognize(const QImage &image, const QStringList &) override
    {
        OcrResult result;
        result.engine = displayName();
        result.success = true;
        result.text = QString::number(image.width());
        return result;
    }
    // Blocks the recognition thread until the cancel's hook fires; no test permit can end it, so a
    // run that finishes proves the cancel arrived.
    OcrResult recognize(const QImage &image, const QStringList &languages, const OcrCancel &cancel) override
    {
        if (image.width() == m_quickWidth)
            return recognize(image, languages);
        // Declared before the hook so that it is destroyed after it: the hook's lambda refers to
        // this semaphore.
        QSemaphore stopped;
        const OcrStopHookScope hook(&cancel, [&stopped] { stopped.release(); });
        // Signalled once the hook is in place, so a cancel sent after the test has seen this
        // signal finds the hook registered.
        m_entered->release();
        stopped.acquire();
        return cancelledResult(displayName());
    }

private:
    QSemaphore *m_entered;
    const int m_quickWidth;
};

} // namespace

// Recognition of the shown frame: when it runs, what the cache answers, which results are dropped as stale,
// and how a result reaches the canvas and the hidden text model.
class MainWindowRecognitionTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the first three slots by name: initTestCase once, then init before and cleanup
    // after each test function, or each row of one that has a matching _data slot.
    void initTestCase();
    void init();
    void cleanup();
    void eventSequences_data();
    void eventSequences();
    void guardsDoNothing_data();
    void guardsDoNothing();
    void queuedTaskOfAClosedWindowNeverRuns();
    void cachedFailureReadsCachedOcrFailed();
    void missingFileIsAppliedButNotCached();
    void cacheEmptiesAtItsLimit();
    void keyCarriesFrameSizeAndTime();
    void twoWindowsShareOnePoolAndEngine();
    void windowDestroyedMidRun();
    void engineThatCannotBeBuiltIsReportedAndRetried();
    void applyOcrResult_data();
    void applyOcrResult();
    void steppingStartsNoRecognitionStayingStartsOne();
    void openStopsTheRunningRecognition();

private:
    void releaseOne();
    void requestAndEnter(MainWindow &window);
    QString file(const QString &name, const QByteArray &bytes = QByteArray("x"));
    // Holds the program's settings for the run, so that the user's own are neither read nor
    // changed.
    QTemporaryDir m_settings;
    // Shared by the tests, so a file one of them creates is still there for the next; use a new
    // name when the contents matter.
    QTemporaryDir m_dir;
};

void MainWindowRecognitionTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QVERIFY(m_dir.isValid());
    // Has to come before the first window is built, since that may already read settings.
    widget_test::isolateProgramSettings(m_settings.path());
    // The factory counts the engines it builds, which lets a test tell a shared engine from one
    // built per window.
    OcrWorkerPool::setEngineFactoryForTest([](const QString &) -> std::unique_ptr<OcrEngine> {
        gate().created.fetchAndAddOrdered(1);
        return std::make_unique<GatedEngine>();
    });
}

// Resets just the plain counters. The semaphores are emptied in cleanup, and the count of built
// engines is zeroed by the test that reads it.
void MainWindowRecognitionTest::init()
{
    gate().calls.storeRelease(0);
    gate().failing.storeRelease(0);
}

void MainWindowRecognitionTest::cleanup()
{
    // Never leave a task blocked: the pool waits for it at exit.
    gate().gate.release(8);
    // The semaphores may be drained only after the tasks have ended: a task still running could
    // signal again afterwards. A permit left in the gate would let the next test's engine call
    // through before its releaseOne, and a leftover entered signal would pass for a task that has
    // not started.
    OcrWorkerPool::instance()->waitForDone();
    gate().gate.acquire(gate().gate.available());
    gate().done.acquire(gate().done.available());
    gate().entered.acquire(gate().entered.available());
}

// Waits for the engine only when this request started a task. A request made during a run, or one
// answered from the cache, causes no new entry, and waiting for one would run into the 60 second
// limit.
void MainWindowRecognitionTest::requestAndEnter(MainWindow &window)
{
    // A task that starts is waited for until the engine holds it, so that a cancel afterwards cannot keep it
    // from running.
    const bool wasRunning = Access::ocrRunning(window);
    Access::recognize(window);
    if (!wasRunning && Access::ocrRunning(window))
        QVERIFY(gate().entered.tryAcquire(1, 60000));
}

// Lets one engine call finish and waits until it says so. The wait blocks this thread without
// turning the event loop, so on return the window has not yet handled the result; callers follow
// with a QTRY wait.
void MainWindowRecognitionTest::releaseOne()
{
    gate().gate.release();
    QVERIFY(gate().done.tryAcquire(1, 60000));
}

// Creates the file on first use and afterwards returns the path alone, so other bytes given for an
// existing name are not written. The default content is no image and need not be: the picture is
// passed to the window separately, and the file has to exist for the window to form a cache key.
QString MainWindowRecognitionTest::file(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    if (!QFile::exists(path))
        writeBytes(path, bytes);
    return path;
}

void MainWindowRecognitionTest::eventSequences_data()
{
    // Steps: "req" requests recognition; "open:<name>:<width>" switches the shown file as an open does;
    // "bump" changes the frame without cancelling the task;
    // "release" lets one engine call through; "idle" waits for the handler.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("runningAfter");
    QTest::addColumn<bool>("markAfter");
    QTest::addColumn<int>("engineCalls");
    QTest::addColumn<int>("cached");
    QTest::addColumn<QString>("text");

    QTest::newRow("a request while idle starts a task")
        << QStringList{"req"} << true << false << 0 << 0 << QString();
    QTest::newRow("a request while running only marks")
        << QStringList{"req", "req"} << true << true << 0 << 0 << QString();
    // The counts mean engine calls, then cache entries: here one call, one entry, and the text
    // "10" for the image 10 wide.
    QTest::newRow("the current result is cached and applied")
        << QStringList{"req", "release", "idle"} << false << false << 1 << 1 << "10";
    // The second request asks for the frame already being read, so the finished result satisfies
    // it: the mark is cleared and the call count stays at 1.
    QTest::newRow("a current result consumes the mark without running again")
        << QStringList{"req", "req", "release", "idle"} << false << false << 1 << 1 << "10";
    // The last request finds the key in the cache, so no task starts and no third signal is
    // awaited; the count stays at 1 and the window is idle right after it.
    QTest::newRow("the same frame again is answered from the cache")
        << QStringList{"req", "release", "idle", "req"} << false << false << 1 << 1 << "10";
    // The request for b.png comes while a.png is still held, so it only leaves a mark. The first
    // release ends the a.png run, whose result is dropped and whose handler starts b.png; the
    // second release lets that through. Hence two calls, one cache entry and the text "20".
    QTest::newRow("an open during a run: the old report starts the new recognition")
        << QStringList{"req", "open:b.png:20", "req", "release", "release", "idle"} << false << false << 2 << 1
        << "20";
    QTest::newRow("a frame change makes the running result stale: not cached nor applied")
        << QStringList{"req", "bump", "release", "idle"} << false << false << 1 << 0 << QString();
    // Both runs read the same image 10 wide. The first result is dropped because the frame changed
    // under it, the second is kept, which gives two calls but one entry.
    QTest::newRow("a stale result with a mark starts the next recognition")
        << QStringList{"req", "bump", "req", "release", "release", "idle"} << false << false << 2 << 1 << "10";
    // The engine already holds the task when the open cancels it, so the call still counts as 1.
    // Nothing was requested for b.png, so cache and text stay empty.
    QTest::newRow("a cancelled result is not cached nor applied")
        << QStringList{"req", "open:b.png:20", "release", "idle"} << false << false << 1 << 0 << QString();
}

void MainWindowRecognitionTest::eventSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, runningAfter);
    QFETCH(bool, markAfter);
    QFETCH(int, engineCalls);
    QFETCH(int, cached);
    QFETCH(QString, text);

    MainWindow window;
    Access::showStill(window, file(QStringLiteral("a.png")), imageOfWidth(10));
    for (const QString &step : steps) {
        if (step == QLatin1String("req")) {
            // Goes through the helper so that a later "open" cancels a task the engine has already
            // entered; otherwise the expected number of calls would depend on timing.
            requestAndEnter(window);
        } else if (step == QLatin1String("bump")) {
            Access::bumpOcrGeneration(window);
        } else if (step == QLatin1String("release")) {
            releaseOne();
            // The handler of a cancelled or stale task may start the next one; let it reach the engine.
            bool settled = false;
            // The condition takes a permit as a side effect, and the macro may evaluate it again
            // after it first held. The settled flag remembers the success, so a second evaluation
            // neither fails nor takes another permit.
            QTRY_VERIFY_WITH_TIMEOUT(settled || (settled = !Access::ocrRunning(window) || gate().entered.tryAcquire()),
                                     60000);
        } else if (step == QLatin1String("idle")) {
            QTRY_VERIFY_WITH_TIMEOUT(!Access::ocrRunning(window), 60000);
        } else if (step.startsWith(QLatin1String("open:"))) {
            // "open:b.png:20" splits into "open", "b.png" and "20": the file name is at 1 and the
            // image width at 2.
            const QStringList parts = step.split(QLatin1Char(':'));
            Access::switchTo(window, file(parts.at(1)), imageOfWidth(parts.at(2).toInt()));
        }
    }
    QCOMPARE(Access::ocrRunning(window), runningAfter);
    QCOMPARE(Access::rerunRequested(window), markAfter);
    QCOMPARE(gate().calls.loadAcquire(), engineCalls);
    QCOMPARE(Access::ocrCache(window).size(), cached);
    QCOMPARE(Access::ocrText(window)->toPlainText(), text);
    if (runningAfter)
        QCOMPARE(window.imageViewer()->accessibleDescription(), QStringLiteral("OCR recognizing..."));
}

void MainWindowRecognitionTest::guardsDoNothing_data()
{
    QTest::addColumn<QString>("guard");
    QTest::newRow("motion video active") << "motionActive";
    QTest::newRow("motion video preparing") << "motionPreparing";
    QTest::newRow("animation running") << "animationRunning";
    QTest::newRow("null image") << "nullImage";
    QTest::newRow("no path") << "noPath";
    QTest::newRow("closed window") << "closed";
}

void MainWindowRecognitionTest::guardsDoNothing()
{
    QFETCH(QString, guard);
    const QString gif = m_dir.filePath(QStringLiteral("running.gif"));
    // Only the animation row needs the file. Two frames with an endless loop keep the movie in the
    // Running state however long the test takes.
    if (guard == QLatin1String("animationRunning") && !QFile::exists(gif)) {
        QVERIFY(QProcess::execute(QStringLiteral("/usr/bin/convert"),
                                  {"-delay", "10", "-size", "8x8", "xc:red", "xc:blue", "-loop", "0", gif})
                == 0);
    }

    MainWindow window;
    Access::showStill(window, file(QStringLiteral("a.png")), imageOfWidth(10));
    QMovie movie(gif);
    // Each guard is tested while a recognition is also in flight, so a passing guard would leave a mark.
    Access::recognize(window);
    QVERIFY(Access::ocrRunning(window));
    if (guard == QLatin1String("motionActive"))
        Access::setMotionState(window, true, false);
    else if (guard == QLatin1String("motionPreparing"))
        Access::setMotionState(window, false, true);
    else if (guard == QLatin1String("animationRunning")) {
        movie.start();
        QCOMPARE(movie.state(), QMovie::Running);
        Access::setImageMovie(window, &movie);
    } else if (guard == QLatin1String("nullImage"))
        Access::showStill(window, file(QStringLiteral("a.png")), QImage());
    else if (guard == QLatin1String("noPath"))
        Access::showStill(window, QString(), imageOfWidth(10));
    else if (guard == QLatin1String("closed"))
        Access::setClosed(window, true);
    // The request under test. With the first task still held, an unguarded request would set the
    // rerun mark, as the "only marks" row of eventSequences shows. The held task is let go in
    // cleanup.
    Access::recognize(window);
    QVERIFY(!Access::rerunRequested(window));
    // The movie is declared after the window and so is destroyed before it; it is detached here so
    // that the window does not keep a pointer to a dead movie.
    Access::setImageMovie(window, nullptr);
}

void MainWindowRecognitionTest::queuedTaskOfAClosedWindowNeverRuns()
{
    MainWindow first;
    Access::showStill(first, file(QStringLiteral("a.png")), imageOfWidth(10));
    auto second = std::make_unique<MainWindow>();
    Access::showStill(*second, file(QStringLiteral("b.png")), imageOfWidth(20));
    Access::recognize(first);
    Access::recognize(*second);   // queued behind the first on the one thread
    // The window is closed and destroyed while its task still waits in the queue, before the first
    // one is let through; the order matters, since a release first could let the second task
    // start.
    QVERIFY(second->close());
    second.reset();
    releaseOne();
    QTRY_VERIFY_WITH_TIMEOUT(!Access::ocrRunning(first), 60000);
    // Gives the queued task its turn to run or be skipped before the calls are counted; the single
    // call is the first window's.
    OcrWorkerPool::instance()->waitForDone();
    QCOMPARE(gate().calls.loadAcquire(), 1);
    QCOMPARE(Access::ocrText(first)->toPlainText(), QStringLiteral("10"));
}

// Failures are cached like successes: the repeated request is answered without a second engine
// call, and the status gains the word "Cached" while the placeholder still shows the engine's
// error.
void MainWindowRecognitionTest::cachedFailureReadsCachedOcrFailed()
{
    gate().failing.storeRelease(1);
    MainWindow window;
    Access::showStill(window, file(QStringLiteral("a.png")), imageOfWidth(10));
    Access::recognize(window);
    releaseOne();
    QTRY_VERIFY_WITH_TIMEOUT(!Access::ocrRunning(window), 60000);
    QCOMPARE(window.imageViewer()->accessibleDescription(), QStringLiteral("OCR failed"));
    QCOMPARE(Access::ocrCache(window).size(), 1);
    Access::recognize(window);
    QVERIFY(!Access::ocrRunning(window));
    QCOMPARE(gate().calls.loadAcquire(), 1);
    QCOMPARE(window.imageViewer()->accessibleDescription(), QStringLiteral("Cached OCR failed"));
    QCOMPARE(Access::ocrTextView(window)->placeholderText(), QStringLiteral("engine broke"));
}

// A file that does not exist yields an empty cache key. The recognition still runs and its text is
// shown, but nothing is stored, since there is no key to find it by again.
void MainWindowRecognitionTest::missingFileIsAppliedButNotCached()
{
    MainWindow window;
    Access::showStill(window, m_dir.filePath(QStringLiteral("gone.png")), imageOfWidth(30));
    QVERIFY(Access::cacheKey(window).isEmpty());
    Access::recognize(window);
    releaseOne();
    QTRY_VERIFY_WITH_TIMEOUT(!Access::ocrRunning(window), 60000);
    QCOMPARE(Access::ocrText(window)->toPlainText(), QStringLiteral("30"));
    QVERIFY(Access::ocrCache(window).isEmpty());
}

// At the limit the whole cache is dropped, not just the oldest entry. Keys 0 to 127 fill it to
// 128. Key "5" is already among them, yet the insert still empties it and leaves 1, so the limit
// is checked without regard to whether the key is held.
void MainWindowRecognitionTest::cacheEmptiesAtItsLimit()
{
    QHash<QString, OcrResult> cache;
    for (int i = 0; i < 128; ++i)
        Access::insertOcrCacheEntry(cache, QString::number(i), OcrResult());
    QCOMPARE(cache.size(), 128);
    Access::insertOcrCacheEntry(cache, QStringLiteral("5"), OcrResult());   // 128 held: emptied first
    QCOMPARE(cache.size(), 1);
    Access::insertOcrCacheEntry(cache, QStringLiteral("5"), OcrResult());   // same key replaces
    QCOMPARE(cache.size(), 1);
}

void MainWindowRecognitionTest::keyCarriesFrameSizeAndTime()
{
    // The last field is the animation frame. A frame of -1 leaves it empty but keeps its
    // separator, so the number of fields stays the same.
    QCOMPARE(Access::ocrCacheKey("/p/a.gif", 12, 34, "auto", 7), QStringLiteral("/p/a.gif|12|34|auto|7"));
    QCOMPARE(Access::ocrCacheKey("/p/a.png", 12, 34, "auto", -1), QStringLiteral("/p/a.png|12|34|auto|"));

    const QString gif = m_dir.filePath(QStringLiteral("frames.gif"));
    QStringList args{"-delay", "10", "-size", "8x8"};
    // Nine shades give frames 0 to 8, so that frame 7, used below, exists.
    for (int i = 0; i < 9; ++i)
        args << QStringLiteral("xc:gray%1").arg(i * 10);
    args << gif;
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/convert"), args), 0);

    MainWindow window;
    QMovie movie(gif);
    movie.setCacheMode(QMovie::CacheAll);   // so that a stopped movie can be put on a frame
    QVERIFY(movie.jumpToFrame(7));
    QCOMPARE(movie.currentFrameNumber(), 7);
    Access::showStill(window, gif, imageOfWidth(8));
    Access::setImageMovie(window, &movie);
    const QString key = Access::cacheKey(window);
    QVERIFY2(key.endsWith(QLatin1String("|auto|7")), qPrintable(key));
    Access::setImageMovie(window, nullptr);

    const QString still = file(QStringLiteral("rewritten.png"), "1234");
    Access::showStill(window, still, imageOfWidth(8));
    const QString before = Access::cacheKey(window);
    QVERIFY(before.endsWith(QLatin1String("|auto|")));
    // Grows the file from 4 to 6 bytes, so the key must change even if both writes fall within one
    // tick of the file system's clock.
    QVERIFY(writeBytes(still, "123456"));
    QVERIFY(Access::cacheKey(window) != before);   // another size
    const QString resized = Access::cacheKey(window);
    QFile touched(still);
    // ReadWrite keeps the contents, where WriteOnly would truncate them: the size stays at 6 bytes
    // and the modification time is the only difference left. The file must be open for setFileTime
    // to work.
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    touched.close();
    QVERIFY(Access::cacheKey(window) != resized);   // another modification time
}

void MainWindowRecognitionTest::twoWindowsShareOnePoolAndEngine()
{
    delete OcrWorkerPool::instance();   // a fresh pool builds its engine again
    // Zeroed after the old pool is gone, so that the count covers only the engine the new pool
    // builds for both windows.
    gate().created.storeRelease(0);
    MainWindow first;
    MainWindow second;
    Access::showStill(first, file(QStringLiteral("a.png")), imageOfWidth(10));
    Access::showStill(second, file(QStringLiteral("b.png")), imageOfWidth(20));
    Access::recognize(first);
    Access::recognize(second);
    // The pool has one thread, so the two tasks run one after the other and each needs its own
    // release.
    releaseOne();
    releaseOne();
    QTRY_VERIFY_WITH_TIMEOUT(!Access::ocrRunning(first) && !Access::ocrRunning(second), 60000);
    QCOMPARE(Access::ocrText(first)->toPlainText(), QStringLiteral("10"));
    QCOMPARE(Access::ocrText(second)->toPlainText(), QStringLiteral("20"));
    QCOMPARE(gate().created.loadAcquire(), 1);
    // The pool is looked up by object name among the application's direct children; a pool made
    // per window would show up as a second match or not as a child of the application.
    QCOMPARE(qApp->findChildren<QThreadPool *>(QStringLiteral("viewerOcrPool"), Qt::FindDirectChildrenOnly).size(),
             1);
    QCOMPARE(OcrWorkerPool::instance()->maxThreadCount(), 1);
}

void MainWindowRecognitionTest::windowDestroyedMidRun()
{
    auto window = std::make_unique<MainWindow>();
    Access::showStill(*window, file(QStringLiteral("a.png")), imageOfWidth(10));
    // The engine must hold the task before the window goes away; a task cancelled while still
    // queued might not run, and the call count below would not be 1.
    requestAndEnter(*window);
    window.reset();
    releaseOne();
    OcrWorkerPool::instance()->waitForDone();
    // Delivers whatever the finished task posted, which must do nothing now that its window is
    // gone.
    QCoreApplication::processEvents();
    QCOMPARE(gate().calls.loadAcquire(), 1);

    MainWindow next;   // the pool and engine serve the next window
    Access::showStill(next, file(QStringLiteral("b.png")), imageOfWidth(20));
    Access::recognize(next);
    releaseOne();
    QTRY_COMPARE_WITH_TIMEOUT(Access::ocrText(next)->toPlainText(), QStringLiteral("20"), 60000);
}

void MainWindowRecognitionTest::openStopsTheRunningRecognition()
{
    // A pool keeps the engine it has built, so the old one is deleted to make the next use build a
    // StoppableEngine.
    delete OcrWorkerPool::instance();
    QSemaphore entered;
    OcrWorkerPool::setEngineFactoryForTest([&entered](const QString &) -> std::unique_ptr<OcrEngine> {
        return std::make_unique<StoppableEngine>(&entered, 20);
    });
    {
        MainWindow window;
        Access::showStill(window, file(QStringLiteral("a.png")), imageOfWidth(10));
        Access::recognize(window);
        QVERIFY(entered.tryAcquire(1, 60000));
        // The step cancels the running recognition: it ends without being let through, and nothing of it
        // is kept or shown.
        Access::switchTo(window, file(QStringLiteral("b.png")), imageOfWidth(20));
        // No permit is given here, so the run can end only through the cancel that switchTo sends.
        QTRY_VERIFY_WITH_TIMEOUT(!Access::ocrRunning(window), 60000);
        QVERIFY(Access::ocrCache(window).isEmpty());
        QVERIFY(Access::ocrText(window)->toPlainText().isEmpty());
        QVERIFY(!Access::ocrText(window)->property("ocrErrorMessage").isValid());
        // The one recognition thread is free for the new image at once.
        Access::recognize(window);
        QTRY_COMPARE_WITH_TIMEOUT(Access::ocrText(window)->toPlainText(), QStringLiteral("20"), 60000);
    }
    // The engine points to the local semaphore, so its pool goes before this function returns. The
    // window was destroyed with the inner block, and the usual factory is put back for the tests
    // that follow.
    delete OcrWorkerPool::instance();
    OcrWorkerPool::setEngineFactoryForTest([](const QString &) -> std::unique_ptr<OcrEngine> {
        gate().created.fetchAndAddOrdered(1);
        return std::make_unique<GatedEngine>();
    });
}

void MainWindowRecognitionTest::engineThatCannotBeBuiltIsReportedAndRetried()
{
    delete OcrWorkerPool::instance();
    int builds = 0;
    // A separate pool without a parent, called directly on this thread, so no window, queue or
    // gate takes part.
    OcrWorkerPool pool(nullptr);
    OcrWorkerPool::setEngineFactoryForTest([&builds](const QString &) -> std::unique_ptr<OcrEngine> {
        ++builds;
        return nullptr;
    });
    const OcrResult first = pool.recognize(imageOfWidth(4), "auto", {}, "Could not create OCR engine: %1");
    const OcrResult second = pool.recognize(imageOfWidth(4), "auto", {}, "Could not create OCR engine: %1");
    // Put back before the checks, because a failing QVERIFY returns at once and would leave a
    // factory that refers to the dead local counter.
    OcrWorkerPool::setEngineFactoryForTest([](const QString &) -> std::unique_ptr<OcrEngine> {
        gate().created.fetchAndAddOrdered(1);
        return std::make_unique<GatedEngine>();
    });
    QVERIFY(!first.success);
    QCOMPARE(first.error, QStringLiteral("Could not create OCR engine: auto"));
    QVERIFY(first.engine.isEmpty() && first.text.isEmpty() && first.lines.isEmpty());
    // Two recognitions made two attempts to build: a failure is not remembered, so an engine that
    // becomes available later can still be used.
    QCOMPARE(builds, 2);
    QCOMPARE(pool.engineName, QStringLiteral("auto"));
}

void MainWindowRecognitionTest::applyOcrResult_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("translationShown");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("noText");
    QTest::addColumn<int>("canvasLines");

    const QString defaultHolder = QStringLiteral("Local OCR text will appear here.");
    const QString noTextHolder = QStringLiteral(
        "No readable text found. For small or blurry text, try a close-up image or AI recognition.");
    // The text keeps its inner and outer spaces in the model; trimming only decides whether there
    // is any text at all. In the next row two spaces count as none, which brings the hint and the
    // noText flag.
    QTest::newRow("text") << true << "ONNX" << " hello \nworld" << QString() << false << defaultHolder << false << 2;
    QTest::newRow("no text") << true << "ONNX" << "  " << QString() << false << noTextHolder << true << 0;
    QTest::newRow("failure") << false << "ONNX" << QString() << "model missing" << false << "model missing" << false
                             << 0;
    // The engine's own texts are read in the interface's language, their paths and the runtime's words kept.
    QTest::newRow("runtime not found")
        << false << "ONNX" << QString() << QStringLiteral("无法加载 ONNX Runtime：未找到库文件") << false
        << "Could not load ONNX Runtime: the library file was not found" << false << 0;
    QTest::newRow("runtime refused by the loader")
        << false << "ONNX" << QString() << QStringLiteral("无法加载 ONNX Runtime：libonnxruntime.so.1: cannot open shared object file")
        << false << "Could not load ONNX Runtime: libonnxruntime.so.1: cannot open shared object file" << false << 0;
    QTest::newRow("runtime of another version")
        << false << "ONNX" << QString() << QStringLiteral("无法加载 ONNX Runtime：/opt/ort/libonnxruntime.so.1 不提供所需的 API 版本 21")
        << false << "Could not load ONNX Runtime: /opt/ort/libonnxruntime.so.1 does not provide the required API version 21"
        << false << 0;
    QTest::newRow("model missing")
        << false << "ONNX" << QString() << QStringLiteral("未找到 ONNX 模型：/app/models/ctc_rec/model.onnx") << false
        << "Recognition model not found: /app/models/ctc_rec/model.onnx" << false << 0;
    // For this engine name the error passed in is not shown; a fixed message takes its place.
    QTest::newRow("unsupported engine")
        << false << "Unsupported" << QString() << "ignored" << false
        << "Quorvelind engine is not bundled in this build." << false << 0;
    // The result carries two lines, but the canvas keeps the one it had, so 1 is expected.
    QTest::newRow("translated image shown: canvas untouched")
        << true << "ONNX" << "hello" << QString() << true << defaultHolder << false << 1;
}

void MainWindowRecognitionTest::applyOcrResult()
{
    QFETCH(bool, success);
    QFETCH(QString, engine);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, translationShown);
    QFETCH(QString, placeholder);
    QFETCH(bool, noText);
    QFETCH(int, canvasLines);

    MainWindow window;
    window.imageViewer()->setImage(imageOfWidth(40));
    // A line from before makes the outcomes distinguishable on the canvas: 1 means left alone, 2
    // replaced by the result, 0 cleared.
    window.imageViewer()->setOcrLines({OcrLine{QRect(0, 0, 5, 5), QStringLiteral("before"), 0.0f}});
    Access::setTranslation(window, translationShown ? imageOfWidth(40) : QImage(), {}, translationShown);
    OcrResult result;
    result.success = success;
    result.engine = engine;
    result.text = text;
    result.error = error;
    if (success && !text.trimmed().isEmpty())
        result.lines = {OcrLine{QRect(1, 1, 4, 2), "hello", 0.0f}, OcrLine{QRect(1, 4, 4, 2), "world", 0.0f}};
    Access::applyOcrResult(window, result, false);

    QPlainTextEdit *model = Access::ocrText(window);
    QCOMPARE(model->toPlainText(), success ? text : QString());
    QCOMPARE(model->property("ocrNoText").toBool(), noText);
    QCOMPARE(model->property("ocrErrorMessage").isValid(), !success);
    QCOMPARE(Access::ocrTextView(window)->placeholderText(), placeholder);
    // The window keeps the result's lines even while a translated image is shown: 2 here against 1
    // on the canvas in that row.
    QCOMPARE(Access::ocrLines(window).size(), result.lines.size());
    QCOMPARE(window.imageViewer()->preview()->ocrLines().size(), canvasLines);
    if (!success)
        QCOMPARE(window.imageViewer()->accessibleDescription(), QStringLiteral("OCR failed"));
}

QTEST_MAIN(MainWindowRecognitionTest)

// Shown images are recognised only once they stay: stepping on as soon as each image shows starts no
// recognition, and the image the user stays on is recognised once.
void MainWindowRecognitionTest::steppingStartsNoRecognitionStayingStartsOne()
{
    const QString folder = m_dir.filePath(QStringLiteral("dwell"));
    QVERIFY(QDir().mkpath(folder));
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        // Widths run from 11 to 15, so the text "15" at the end can only come from the last image.
        // These are real PNG files because the window loads them itself.
        QImage image(11 + i, 9, QImage::Format_RGB32);
        image.fill(Qt::white);
        files << QFileInfo(QDir(folder).filePath(QStringLiteral("s%1.png").arg(i))).absoluteFilePath();
        QVERIFY(image.save(files.last()));
    }

    MainWindow window;
    QVERIFY(window.openImageDirectory(folder, files.first()));
    // The file list is awaited as well as the first image, since stepping to the neighbour depends
    // on it.
    QTRY_VERIFY_WITH_TIMEOUT(window.currentFilePathForTest() == files.first() && !window.currentImage().isNull()
                                 && window.imageFilesInCurrentDirectory() == files,
                             60000);
    for (int i = 1; i < files.size(); ++i) {
        window.openAdjacentImage(1);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentFilePathForTest() == files.at(i) && !window.currentImage().isNull(),
                                 60000);
        // Checked right after each image shows, before it has stayed long enough to be recognised.
        QCOMPARE(gate().entered.available(), 0);
        QVERIFY(!Access::ocrRunning(window));
    }

    // The dwell timer runs on this thread: the event loop turns while the recognition is awaited.
    QTRY_VERIFY_WITH_TIMEOUT(gate().entered.available() > 0, 60000);
    // The wait above only looks at the count, because its condition may be evaluated more than
    // once; the permit is taken here, exactly once.
    QVERIFY(gate().entered.tryAcquire());
    releaseOne();
    QTRY_COMPARE_WITH_TIMEOUT(Access::ocrText(window)->toPlainText(), QStringLiteral("15"), 60000);
    // One call for five images shown: the four that were stepped past left no task behind, running
    // or queued.
    QCOMPARE(gate().calls.loadAcquire(), 1);
    QCOMPARE(gate().entered.available(), 0);
    QVERIFY(!Access::ocrRunning(window));
}

#include "tst_mainwindowrecognition.moc"
