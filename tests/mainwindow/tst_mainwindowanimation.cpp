/*
 * Drives a real MainWindow through playing, pausing, stepping, seeking and losing animated GIFs. A
 * test makes its GIF in a temporary directory, opens it with openAnimation(), emits the signals of
 * the viewer, canvas or shortcuts by hand, and then compares the QMovie, the canvas image and the
 * recognition count. Colour ties these together: makeGif() paints each frame from kFrameColours
 * and frameOf() turns a pixel back into a frame number. The fixture helpers leave their reason in
 * m_failure, which is worth reading only after they returned nothing. The window and the counter
 * are shared through the fixture and cleared after each test.
 */
#include "mainwindow/navigationtesthelpers.h"
#include "mainwindowtestaccess.h"
#include "recognitioncounter.h"
#include "support/fixtureprogram.h"

#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"

#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QShortcut>
#include <QSignalSpy>
#include <QSlider>

using namespace navigation_test;
using Access = MainWindowTestAccess;

namespace {

// One solid colour per frame, so that a frame is known by any of its pixels.
const QVector<QColor> kFrameColours = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// A looping GIF made by ImageMagick; `delay` in hundredths of a second per frame. False with convert's
// complaint in error when it fails.
bool makeGif(const QString &path, int frames, int delay, QString *error, const QSize &size = QSize(80, 60))
{
    // The order matters to convert: size and delay are settings that apply to the images named
    // after them, so they must come before the xc: entries.
    QStringList arguments = {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                             QStringLiteral("-delay"), QString::number(delay)};
    // Colours repeat after the fourth frame: frame 4 would be red again and frameOf() would report
    // it as 0, so tests that identify frames need at most four.
    for (int i = 0; i < frames; ++i)
        arguments << QStringLiteral("xc:%1").arg(kFrameColours.at(i % kFrameColours.size()).name());
    // A loop count of 0 means endless, so a running player goes back to frame 0 instead of
    // finishing.
    arguments << QStringLiteral("-loop") << QStringLiteral("0") << path;
    return fixture_program::run(QStringLiteral("/usr/bin/convert"), arguments, error);
}

// The frame a colour belongs to, -1 for none.
int frameOf(const QImage &image)
{
    if (image.isNull())
        return -1;
    // The alpha bits are forced to opaque because QColor::rgb() below is opaque too; without that,
    // an image with another alpha value would match no colour. An 80x60 frame is sampled at (40,
    // 30).
    const QRgb centre = image.pixel(image.width() / 2, image.height() / 2) | 0xff000000u;
    for (int i = 0; i < kFrameColours.size(); ++i) {
        if (kFrameColours.at(i).rgb() == centre)
            return i;
    }
    return -1;
}

// The same lookup for a colour already taken from an image. Nothing is masked here, so the value
// must be opaque to match; anything else gives -1.
int frameOfColour(QRgb colour)
{
    for (int i = 0; i < kFrameColours.size(); ++i) {
        if (kFrameColours.at(i).rgb() == colour)
            return i;
    }
    return -1;
}

// Searches all descendants of the window, not just its direct children, and returns the first
// shortcut with that key, or null when there is none.
QShortcut *shortcutFor(MainWindow &window, const QKeySequence &sequence)
{
    const QList<QShortcut *> shortcuts = window.findChildren<QShortcut *>();
    for (QShortcut *shortcut : shortcuts) {
        if (shortcut->key() == sequence)
            return shortcut;
    }
    return nullptr;
}

} // namespace

// Animated images in the window: the player, its panel, stepping and seeking, recognition of paused frames
// only, and the player's end.
class MainWindowAnimationTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before everything else, while init() and cleanup() surround every
    // data row, so each row starts with an empty directory and no window.
    void initTestCase();
    void init();
    void cleanup();
    void playsOnTheCanvasWithItsPanel();
    void toggleByState_data();
    void toggleByState();
    void nextFrame_data();
    void nextFrame();
    void previousFrame_data();
    void previousFrame();
    void seekClamps_data();
    void seekClamps();
    void seekWhilePlayingPausesWithoutIntermediateFrames();
    void seekOnAGifPromisingMoreFramesThanItHoldsEnds();
    void stillFramesAreRecognisedAndPlayingClearsTheLines_data();
    void stillFramesAreRecognisedAndPlayingClearsTheLines();
    void truncatedGifGivesTheToastAndKeepsTheFrame_data();
    void truncatedGifGivesTheToastAndKeepsTheFrame();
    void openingAnotherFileDeletesThePlayer();
    void spaceGoesThroughTheShortcutActivationRule();

private:
    // A shown window with the GIF open and its player running on frame `frame` (paused there when >= 0).
    MainWindow *openAnimation(const QString &path);
    // The GIF's path, or empty with the reason in m_failure.
    QString gif(const QString &name, int frames, int delay);

    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    // Declared after the directories and so destroyed before them: a window still alive at the end
    // goes while its files exist.
    std::unique_ptr<MainWindow> m_window;
    // Why the last gif() or openAnimation() gave nothing: the fixture or the window.
    QString m_failure;
};

void MainWindowAnimationTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_dir.isValid());
    // Has to come before the first MainWindow is built, which happens later in openAnimation().
    widget_test::isolateProgramSettings(m_home.path());
    // A skip in initTestCase() skips all the tests of the class, as every one of them needs a
    // generated GIF.
    if (!QFileInfo(QStringLiteral("/usr/bin/convert")).isExecutable())
        QSKIP("ImageMagick's convert is not installed");
    recognition_counter::install();
}

void MainWindowAnimationTest::init()
{
    // removeRecursively() deletes the directory itself along with its contents, so it is created
    // again under the same path before a test writes into it.
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void MainWindowAnimationTest::cleanup()
{
    // The window goes first, so that anything counted while it is being torn down is wiped by the
    // reset and does not leak into the next test.
    m_window.reset();
    recognition_counter::reset();
}

QString MainWindowAnimationTest::gif(const QString &name, int frames, int delay)
{
    const QString path = m_dir.filePath(name);
    if (!makeGif(path, frames, delay, &m_failure))
        return QString();
    return path;
}

// Takes the result of gif() directly, so a failed fixture passes through as an empty path and
// keeps its own reason. The returned pointer belongs to m_window and is valid until cleanup().
// Nothing is paused or sought here; tests that count on frame 0 use long delays instead.
MainWindow *MainWindowAnimationTest::openAnimation(const QString &path)
{
    if (path.isEmpty())
        return nullptr; // the fixture failed; m_failure says how
    // Set before the attempts so that every early return below already has its reason; it stays
    // set on success as well.
    m_failure = QStringLiteral("the window did not open and play %1").arg(path);
    m_window = std::make_unique<MainWindow>();
    m_window->resize(900, 600);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()) || !m_window->openImageFile(path, false))
        return nullptr;
    // Waits for the player and the image together, since callers dereference the movie and compare
    // pictures at once.
    if (!waitUntil([this] { return Access::imageMovie(*m_window) && !m_window->currentImage().isNull(); }))
        return nullptr;
    return m_window.get();
}

void MainWindowAnimationTest::playsOnTheCanvasWithItsPanel()
{
    // A delay of 3 is 30 ms per frame, so one pass over the four frames takes about 120 ms.
    const QString path = gif(QStringLiteral("four.gif"), 4, 3);
    QVERIFY2(!path.isEmpty(), qPrintable(m_failure));
    MainWindow *window = openAnimation(path);
    QVERIFY2(window, qPrintable(m_failure));
    QMovie *movie = Access::imageMovie(*window);
    QCOMPARE(movie->objectName(), QStringLiteral("imageAnimation"));
    // Without a cache the movie keeps no earlier frames, so going back means reading the file from
    // its start again. The truncated file test depends on that.
    QCOMPARE(movie->cacheMode(), QMovie::CacheNone);
    QCOMPARE(movie->parent(), static_cast<QObject *>(window));
    QCOMPARE(movie->state(), QMovie::Running);

    // The frames follow one another on the canvas, the view kept.
    window->canvas()->zoomIn();
    // Measured after zooming in, so the view has left fit-to-window; a frame change that refitted
    // the image would show in the two checks after the loop.
    const double scale = window->canvas()->currentScale();
    QSet<int> seen;
    // Polling can miss a frame in one pass, but the GIF loops and a later pass adds it to the set.
    QVERIFY(waitUntil([&] {
        seen.insert(frameOf(window->canvas()->image()));
        return seen.size() == 4;
    }));
    QCOMPARE(window->canvas()->currentScale(), scale);
    QVERIFY(!window->canvas()->isFitToWindow());

    auto *panel = window->imageViewer()->findChild<QWidget *>(QStringLiteral("imageAnimationControls"));
    auto *slider = window->imageViewer()->findChild<QSlider *>(QStringLiteral("imageAnimationSeek"));
    QVERIFY(panel && slider);
    QVERIFY(panel->isVisible());
    // The slider counts from zero: four frames give a maximum of 3.
    QCOMPARE(slider->maximum(), 3);
    // Shown without being recognised: the animation has not stopped on a frame yet.
    QCOMPARE(recognition_counter::calls(), 0);

    Access::toggleImageAnimation(*window);
    QTRY_VERIFY(!window->canvas()->ocrLines().isEmpty());
    emit window->imageViewer()->seekAnimationFrameRequested(1);
    QTRY_VERIFY(!window->canvas()->ocrLines().isEmpty());
    QCOMPARE(slider->value(), 1);
    QVERIFY(widget_test::saveScreen(window->grab(), QStringLiteral("mainwindow_animation_panel")));
}

void MainWindowAnimationTest::toggleByState_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("recognised");
    // Only pausing leaves a still frame to read, so only this row expects a recognition.
    QTest::newRow("running pauses and recognises") << int(QMovie::Running) << int(QMovie::Paused) << true;
    QTest::newRow("paused plays") << int(QMovie::Paused) << int(QMovie::Running) << false;
    QTest::newRow("stopped starts again") << int(QMovie::NotRunning) << int(QMovie::Running) << false;
}

void MainWindowAnimationTest::toggleByState()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, recognised);
    MainWindow *window = openAnimation(gif(QStringLiteral("toggle.gif"), 3, 20));
    QVERIFY2(window, qPrintable(m_failure));
    QMovie *movie = Access::imageMovie(*window);
    // The starting state is set on the movie directly and not through the window's toggle, which
    // is the thing being tested.
    if (before == QMovie::Paused)
        movie->setPaused(true);
    else if (before == QMovie::NotRunning)
        movie->stop();
    QCOMPARE(int(movie->state()), before);
    // Work already in the pool is finished before the baseline is taken, or a late call would be
    // blamed on the toggle.
    OcrWorkerPool::instance()->waitForDone();
    const int callsBefore = recognition_counter::calls();

    // The viewer page's play button and the canvas's menu entry both reach the toggle.
    if (before == QMovie::Running)
        emit window->canvas()->toggleAnimationRequested();
    else
        emit window->imageViewer()->toggleAnimationRequested();
    QCOMPARE(int(movie->state()), after);
    if (recognised)
        QTRY_COMPARE(recognition_counter::calls(), callsBefore + 1);
    // Lets the workers finish and delivers queued events before the final count. This is where a
    // second recognition after pausing, or an unwanted one after starting to play, would show.
    OcrWorkerPool::instance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(recognition_counter::calls(), callsBefore + (recognised ? 1 : 0));
}

void MainWindowAnimationTest::nextFrame_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");
    QTest::newRow("first to second") << 0 << 1;
    QTest::newRow("middle on") << 2 << 3;
    // The frames are 0 to 3, so the step after 3 lands on 0.
    QTest::newRow("last wraps to the first") << 3 << 0;
}

void MainWindowAnimationTest::nextFrame()
{
    QFETCH(int, from);
    QFETCH(int, expected);
    MainWindow *window = openAnimation(gif(QStringLiteral("next.gif"), 4, 20));
    QVERIFY2(window, qPrintable(m_failure));
    // The seek also pauses, so the step starts from a known frame however far the player got while
    // the window opened. The handler has finished when emit returns, which is why the state is
    // compared without waiting.
    emit window->imageViewer()->seekAnimationFrameRequested(from);
    QMovie *movie = Access::imageMovie(*window);
    QCOMPARE(movie->currentFrameNumber(), from);

    emit window->imageViewer()->nextAnimationFrameRequested();
    QCOMPARE(movie->state(), QMovie::Paused);
    QCOMPARE(movie->currentFrameNumber(), expected);
    // The number alone could be right while the picture is stale, so both the window's image and
    // the canvas are checked by colour.
    QCOMPARE(frameOf(window->currentImage()), expected);
    QCOMPARE(frameOf(window->canvas()->image()), expected);
}

void MainWindowAnimationTest::previousFrame_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");
    QTest::newRow("one back") << 4 << 2 << 1;
    QTest::newRow("first goes to the last") << 4 << 0 << 3;
    // With two frames the one before the first is also the one after it: 0 goes to 1 either way.
    QTest::newRow("two frames from the first") << 2 << 0 << 1;
}

void MainWindowAnimationTest::previousFrame()
{
    QFETCH(int, frames);
    QFETCH(int, from);
    QFETCH(int, expected);
    MainWindow *window = openAnimation(gif(QStringLiteral("previous.gif"), frames, 20));
    QVERIFY2(window, qPrintable(m_failure));
    // Pauses on the starting frame first, so that playback cannot move it before the step back.
    emit window->imageViewer()->seekAnimationFrameRequested(from);
    emit window->imageViewer()->previousAnimationFrameRequested();
    QMovie *movie = Access::imageMovie(*window);
    QCOMPARE(movie->state(), QMovie::Paused);
    QCOMPARE(movie->currentFrameNumber(), expected);
    QCOMPARE(frameOf(window->canvas()->image()), expected);
}

void MainWindowAnimationTest::seekClamps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("expected");
    QTest::newRow("forward") << 0 << 2 << 2;
    // From 3 to 1 the player cannot simply step on, and with no cached frames it has to begin at 0
    // again.
    QTest::newRow("backward restarts and steps") << 3 << 1 << 1;
    // The valid range is 0 to 3, so 99 ends on 3, and -5 in the next row ends on 0.
    QTest::newRow("beyond the count shows the last") << 0 << 99 << 3;
    QTest::newRow("below zero shows the first") << 2 << -5 << 0;
    // Seeking to the current frame must neither advance it nor set the player running.
    QTest::newRow("the same frame") << 2 << 2 << 2;
}

void MainWindowAnimationTest::seekClamps()
{
    QFETCH(int, start);
    QFETCH(int, target);
    QFETCH(int, expected);
    MainWindow *window = openAnimation(gif(QStringLiteral("seek.gif"), 4, 20));
    QVERIFY2(window, qPrintable(m_failure));
    // The first seek puts the player, paused, on the starting frame; the second is the one under
    // test.
    emit window->imageViewer()->seekAnimationFrameRequested(start);
    emit window->imageViewer()->seekAnimationFrameRequested(target);
    QMovie *movie = Access::imageMovie(*window);
    QCOMPARE(movie->state(), QMovie::Paused);
    QCOMPARE(movie->currentFrameNumber(), expected);
    QCOMPARE(frameOf(window->canvas()->image()), expected);
    auto *label = window->imageViewer()->findChild<QLabel *>(QStringLiteral("imageAnimationFrameLabel"));
    QVERIFY(label);
    // The label counts from one, so frame 3 must begin with "4". What follows the number is left
    // open.
    QVERIFY2(label->text().startsWith(QString::number(expected + 1)), qPrintable(label->text()));
}

void MainWindowAnimationTest::seekWhilePlayingPausesWithoutIntermediateFrames()
{
    // Slow frames: the player stays on its first frame while the test looks.
    MainWindow *window = openAnimation(gif(QStringLiteral("slow.gif"), 4, 500));
    QVERIFY2(window, qPrintable(m_failure));
    QMovie *movie = Access::imageMovie(*window);
    // Both conditions are needed for the test to mean anything: the seek must start from a running
    // player with three frames still ahead.
    QCOMPARE(movie->state(), QMovie::Running);
    QCOMPARE(movie->currentFrameNumber(), 0);
    // Attached once the window is open, so frames announced during opening are not counted.
    QSignalSpy frames(movie, &QMovie::frameChanged);

    emit window->imageViewer()->seekAnimationFrameRequested(3);
    QCOMPARE(movie->state(), QMovie::Paused);
    QCOMPARE(movie->currentFrameNumber(), 3);
    // Zero and not one: even the target frame is not announced through frameChanged, although the
    // canvas already shows it. Walking openly from 0 to 3 would have given three signals.
    QCOMPARE(frames.count(), 0);
    QCOMPARE(frameOf(window->canvas()->image()), 3);
}

void MainWindowAnimationTest::seekOnAGifPromisingMoreFramesThanItHoldsEnds()
{
    // Cut right after the last frame's image descriptor: the reader still counts four frames, the player reads
    // three and then wraps to the first.
    const QString whole = gif(QStringLiteral("whole.gif"), 4, 20);
    QVERIFY2(!whole.isEmpty(), qPrintable(m_failure));
    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Searching from the end finds the control block of the last frame; -1 would mean no such
    // block, which the next check rejects.
    const int lastControl = bytes.lastIndexOf(QByteArray("\x21\xf9\x04", 3));
    QVERIFY(lastControl > 0);
    const QString path = m_dir.filePath(QStringLiteral("cut-after-last-descriptor.gif"));
    // Counted from the start of the match: 8 bytes of control block, 10 of image descriptor and 3
    // more. A match at 300 keeps the first 321 bytes.
    QVERIFY(writeBytes(path, bytes.left(lastControl + 8 + 10 + 3)));
    // The premise of the test: with a count of 4, frame 3 is in range and is not clamped, so the
    // seek really tries to reach a frame that never comes.
    QCOMPARE(QImageReader(path).imageCount(), 4);

    MainWindow *window = openAnimation(path);
    QVERIFY2(window, qPrintable(m_failure));
    // The movie goes 0, 1, 2 and back to 0, so a seek that stepped until it saw 3 would never
    // return from this emit.
    emit window->imageViewer()->seekAnimationFrameRequested(3);
    QMovie *movie = Access::imageMovie(*window);
    QVERIFY(movie);
    QCOMPARE(movie->state(), QMovie::Paused);
    // Which frame the seek settles on is left open; it must be one that exists, and the canvas
    // must show that same one.
    QVERIFY(movie->currentFrameNumber() < 3);
    QCOMPARE(frameOf(window->canvas()->image()), movie->currentFrameNumber());
}

void MainWindowAnimationTest::stillFramesAreRecognisedAndPlayingClearsTheLines_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("frame");
    QTest::newRow("pause") << "pause" << 0;
    QTest::newRow("next frame") << "next" << 1;
    // All rows start on frame 0, so the previous frame is the last, 3. In the seek row the number
    // is also the target; in the others it is just the expectation.
    QTest::newRow("previous frame") << "previous" << 3;
    QTest::newRow("seek") << "seek" << 2;
}

void MainWindowAnimationTest::stillFramesAreRecognisedAndPlayingClearsTheLines()
{
    QFETCH(QString, action);
    QFETCH(int, frame);
    // A delay of 500 is five seconds per frame, so the player is still on frame 0 when the action
    // comes.
    MainWindow *window = openAnimation(gif(QStringLiteral("recognise.gif"), 4, 500));
    QVERIFY2(window, qPrintable(m_failure));
    QMovie *movie = Access::imageMovie(*window);
    QCOMPARE(movie->currentFrameNumber(), 0);

    if (action == QLatin1String("pause"))
        Access::toggleImageAnimation(*window);
    else if (action == QLatin1String("next"))
        emit window->imageViewer()->nextAnimationFrameRequested();
    else if (action == QLatin1String("previous"))
        emit window->imageViewer()->previousAnimationFrameRequested();
    else
        emit window->imageViewer()->seekAnimationFrameRequested(frame);

    QTRY_COMPARE(recognition_counter::calls(), 1);
    // The colour recorded with the call shows which frame was read, not merely that one was. With
    // no record, value(0) gives 0, which matches no frame.
    QCOMPARE(frameOfColour(recognition_counter::centres().value(0)), frame);
    // The count can rise before the result has reached the canvas, so the lines get a wait of
    // their own.
    QTRY_VERIFY(!window->canvas()->ocrLines().isEmpty());
    QCOMPARE(Access::currentRecognizedText(*window), QStringLiteral("frame"));

    // Playing again drops the lines and the text of the paused frame.
    Access::toggleImageAnimation(*window);
    QCOMPARE(movie->state(), QMovie::Running);
    QVERIFY(window->canvas()->ocrLines().isEmpty());
    QVERIFY(Access::currentRecognizedText(*window).isEmpty());
    // And a recognition asked while it plays does nothing.
    Access::recognize(*window);
    // Gives a wrongly started recognition time to run before the count is compared; it must still
    // be the one from the paused frame.
    OcrWorkerPool::instance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(recognition_counter::calls(), 1);
}

void MainWindowAnimationTest::truncatedGifGivesTheToastAndKeepsTheFrame_data()
{
    QTest::addColumn<bool>("stepping");
    QTest::newRow("while it plays") << false;
    QTest::newRow("stepping past its last frame") << true;
}

void MainWindowAnimationTest::truncatedGifGivesTheToastAndKeepsTheFrame()
{
    QFETCH(bool, stepping);
    // At 2 the player runs 20 ms per frame and is soon back at the start by itself; at 500 it
    // stays put, so only the explicit step can take it there.
    const QString path = gif(QStringLiteral("truncated.gif"), 3, stepping ? 500 : 2);
    MainWindow *window = openAnimation(path);
    QVERIFY2(window, qPrintable(m_failure));
    // A guarded pointer, because the window deletes the player during this test; it turns null
    // then, which the last check waits for.
    QPointer<QMovie> movie = Access::imageMovie(*window);
    if (stepping)
        emit window->imageViewer()->seekAnimationFrameRequested(2);
    else
        QTRY_VERIFY(movie->currentFrameNumber() > 0);
    // Read before the file is overwritten, to compare with what stays on the canvas after the
    // failure.
    const int shown = frameOf(window->canvas()->image());

    // The player reads the file again when it goes back to the first frame; by then only a few bytes are left.
    QVERIFY(writeBytes(path, QByteArray("GIF89a")));
    // The player is paused on 2, the last of three frames, so this step wraps to 0 and forces the
    // file to be read again.
    if (stepping)
        emit window->imageViewer()->nextAnimationFrameRequested();
    QTRY_VERIFY(window->toastLabel()->isVisible());
    const QString toast = window->toastLabel()->text();
    QVERIFY2(toast.startsWith(QStringLiteral("Cannot play animation: ")), qPrintable(toast));
    // Some reason must follow the prefix; the prefix alone is not enough.
    QVERIFY(toast.size() > QStringLiteral("Cannot play animation: ").size());
    QVERIFY(!Access::imageMovie(*window));
    auto *panel = window->imageViewer()->findChild<QWidget *>(QStringLiteral("imageAnimationControls"));
    QVERIFY(!panel->isVisible());
    // While playing, the frame may have moved on between the reading above and the failure, so any
    // known frame will do. When stepping, the player was paused and the very same frame must
    // remain.
    QVERIFY(frameOf(window->canvas()->image()) >= 0);
    if (stepping)
        QCOMPARE(frameOf(window->canvas()->image()), shown);
    QCOMPARE(window->canvas()->image(), window->currentImage());
    // The window lets go of the player first, as checked above; the object itself may live until
    // the event loop runs, hence the wait.
    QTRY_VERIFY(movie.isNull());
}

void MainWindowAnimationTest::openingAnotherFileDeletesThePlayer()
{
    MainWindow *window = openAnimation(gif(QStringLiteral("first.gif"), 2, 10));
    QVERIFY2(window, qPrintable(m_failure));
    QPointer<QMovie> movie = Access::imageMovie(*window);
    QVERIFY(writeImage(m_dir.filePath(QStringLiteral("still.png"))));
    QVERIFY(window->openImageFile(m_dir.filePath(QStringLiteral("still.png")), false));
    // Checked without waiting: by the time openImageFile() returns, the window no longer has a
    // player, though its deletion may follow later.
    QVERIFY(!Access::imageMovie(*window));
    auto *panel = window->imageViewer()->findChild<QWidget *>(QStringLiteral("imageAnimationControls"));
    QVERIFY(!panel->isVisible());
    QTRY_VERIFY(movie.isNull());
}

void MainWindowAnimationTest::spaceGoesThroughTheShortcutActivationRule()
{
    const QString path = gif(QStringLiteral("keys.gif"), 3, 500);
    QVERIFY(writeImage(m_dir.filePath(QStringLiteral("z-next.png"))));
    MainWindow *window = openAnimation(path);
    QVERIFY2(window, qPrintable(m_failure));
    // Sets the file list explicitly, GIF first, so that Right has a definite next file.
    Access::setImageFiles(*window, {absolute(path), absolute(m_dir.filePath(QStringLiteral("z-next.png")))});
    QMovie *movie = Access::imageMovie(*window);
    QShortcut *space = shortcutFor(*window, QKeySequence(Qt::Key_Space));
    QVERIFY(space);

    // Emits the shortcut's signal instead of sending a key press, so the test covers what Space is
    // connected to and does not depend on keyboard focus.
    emit space->activated();
    QCOMPARE(movie->state(), QMovie::Paused);
    // Waits for the recognition of the paused frame before playing again, so the second activation
    // does not race with it.
    QTRY_COMPARE(recognition_counter::calls(), 1);
    emit space->activated();
    QCOMPARE(movie->state(), QMovie::Running);
    // Space must only have toggled the player and not moved to another file.
    QCOMPARE(window->currentFilePathForTest(), absolute(path));

    // Right still steps to the next file.
    emit shortcutFor(*window, QKeySequence(Qt::Key_Right))->activated();
    QCOMPARE(window->currentFilePathForTest(), absolute(m_dir.filePath(QStringLiteral("z-next.png"))));
    QVERIFY(!Access::imageMovie(*window));
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// moc output, required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MainWindowAnimationTest)
#include "tst_mainwindowanimation.moc"
