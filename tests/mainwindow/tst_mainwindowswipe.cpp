/*
 * Drives the swipe from one file to its neighbour in a real MainWindow, from the request for the
 * neighbour's picture to the commit that opens it. The usual path is to write files into a freshly
 * emptied folder, open one with show(), ask the overlay's provider through request() and read the
 * outcome from a Reply. An answer can come inside the request or later through the event loop, so
 * the tests either check the count at once or wait for it. Two tests leave this path: one sends
 * wheel events to the overlay, the other calls the frame renderer without a window.
 */
#include "mainwindow/neighbourtesthelpers.h"

#include "mainwindow/slideneighborframe.h"
#include "media/ffmpegplayer.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageslideoverlay.h"

#include <QProcess>
#include <QStackedWidget>
#include <QWheelEvent>

using namespace navigation_test;
using namespace neighbour_test;

namespace {

// What one request to the overlay's neighbour provider got back.
struct Reply {
    // A count rather than a flag, so that a request answered twice fails as well as one not
    // answered.
    int calls = 0;
    QImage frame;
    ImageSlideOverlay::CommitAction commit;
};

} // namespace

class TestMainWindowSwipe : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests; init() empties it before each one.
    QTemporaryDir m_dir;
    // The same string writes a file, looks it up in the preview cache and is compared with the
    // window's current path, so all of them must be spelled alike.
    QString path(const QString &name) const { return absolute(m_dir.filePath(name)); }

    static ImageSlideOverlay *overlay(MainWindow &window) { return window.canvas()->slideOverlay(); }

    // Asks the window, through the provider its wiring installed, for the neighbour in a direction.
    static void request(MainWindow &window, int direction, Reply *reply)
    {
        // A failing QVERIFY leaves only this helper. The calling test runs on and then finds a
        // Reply with no calls.
        QVERIFY(overlay(window)->neighborProvider);
        // The reply is captured by pointer and may be filled after request() has returned, so the
        // caller's Reply has to live until the answer is in.
        overlay(window)->neighborProvider(direction,
                                          [reply](const QImage &frame, const ImageSlideOverlay::CommitAction &commit) {
                                              ++reply->calls;
                                              reply->frame = frame;
                                              reply->commit = commit;
                                          });
    }

    // The window is exposed before the file is opened, so that its widgets have real sizes by
    // then. Callers rely on the closing settle(): right after it they expect a still neighbour in
    // the preview cache.
    void show(MainWindow &window, const QString &name)
    {
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openPath(path(name)));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QVERIFY(settle(window));
    }

private slots:
    void init()
    {
        // removeRecursively() deletes the folder itself too, so it has to be made again before a
        // test can write into it.
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
    }

    void singleFileHasNoNeighbour()
    {
        QVERIFY(writeImage(path("only.png")));
        MainWindow window;
        show(window, "only.png");
        Reply reply;
        request(window, 1, &reply);
        // Checked without waiting: with nothing to decode the answer has to come inside the
        // request.
        QCOMPARE(reply.calls, 1);
        QVERIFY(reply.frame.isNull());
        QVERIFY(!reply.commit);
    }

    // Past the last file the first swipe gives the boundary hint; the second slides the first file in.
    void boundaryThenWrap()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red));
        QVERIFY(writeImage(path("b.png"), Qt::blue));
        MainWindow window;
        // The last of the two files, so direction 1 points past the end.
        show(window, "b.png");
        Reply first;
        request(window, 1, &first);
        QCOMPARE(first.calls, 1);
        QVERIFY(first.frame.isNull());

        Reply second;
        // The same direction again now wraps to a.png. This answer may need a decode, so it is
        // waited for.
        request(window, 1, &second);
        QVERIFY(waitUntil([&] { return second.calls == 1; }));
        QVERIFY(!second.frame.isNull());
        QVERIFY(second.commit);
        second.commit();
        QCOMPARE(window.currentFilePathForTest(), path("a.png"));
        // Wrapping from b.png to a.png still counts as a step forward, although a.png sorts before
        // b.png.
        QCOMPARE(window.navigationDirection(), 1);
    }

    void svgNeighbourSlidesNothing()
    {
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeBytes(path("b.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"));
        MainWindow window;
        show(window, "a.png");
        Reply reply;
        request(window, 1, &reply);
        // The same answer as for a folder with one file: at once, with a null frame and no commit.
        QCOMPARE(reply.calls, 1);
        QVERIFY(reply.frame.isNull());
        QVERIFY(!reply.commit);
    }

    // A neighbour fetched ahead is answered inside the request, drawn as the canvas will show it.
    void cachedNeighbourAnswersAtOnce()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red, QSize(400, 300)));
        QVERIFY(writeImage(path("b.png"), Qt::blue, QSize(400, 300)));
        MainWindow window;
        show(window, "a.png");
        // The precondition of this test: opening a.png has already fetched b.png.
        QVERIFY(window.previewCache().contains(path("b.png")));
        Reply reply;
        request(window, 1, &reply);
        QCOMPARE(reply.calls, 1);
        QVERIFY(!window.isSlideNeighborRunning());
        const QImage frame = reply.frame;
        QVERIFY(!frame.isNull());
        // The centre is sampled because it lies on the picture whatever margins the frame has.
        QCOMPARE(widget_test::pixel(frame, QPoint(frame.width() / 2, frame.height() / 2)), QColor(Qt::blue));
        QVERIFY(widget_test::saveScreen(QPixmap::fromImage(frame), "swipe-neighbour-frame"));
    }

    // A neighbour that is not cached (here: rewritten since) is decoded for the swipe and kept in the cache.
    void decodedNeighbourIsCached()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red));
        QVERIFY(writeImage(path("b.png"), Qt::blue));
        MainWindow window;
        show(window, "a.png");
        // b.png was fetched as blue when a.png opened. Rewriting it makes that cache entry out of
        // date, so the swipe has to decode again.
        QVERIFY(writeImage(path("b.png"), Qt::green));
        QVERIFY(touchLater(path("b.png")));
        Reply reply;
        request(window, 1, &reply);
        // The decode runs in the background, so nothing has been answered yet.
        QCOMPARE(reply.calls, 0);
        QVERIFY(window.isSlideNeighborRunning());
        QVERIFY(waitUntil([&] { return reply.calls == 1; }));
        QVERIFY(!reply.frame.isNull());
        QVERIFY(window.previewCache().contains(path("b.png")));
        reply.commit();
        QCOMPARE(window.currentFilePathForTest(), path("b.png"));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        // Green shows that the new bytes were opened; the old cache entry would give blue.
        QCOMPARE(window.currentImage().pixel(1, 1), QColor(Qt::green).rgb());
    }

    // A burst of swipe starts while a neighbour decodes: only the newest request is answered.
    void burstAnswersOnlyTheNewest()
    {
        for (const char *name : {"a.png", "b.png", "c.png"})
            QVERIFY(writeImage(path(name)));
        MainWindow window;
        show(window, "b.png");
        QVERIFY(writeImage(path("c.png"), Qt::green));
        QVERIFY(touchLater(path("c.png")));
        Reply first, second, third;
        {
            // Holds up the pool that decodes neighbours, so that the first request cannot finish
            // before the other two are made. The block ends before the wait, as the third could
            // not be answered otherwise.
            PoolBlocker blocker(MainWindow::adjacentImagePool());
            request(window, 1, &first);
            QVERIFY(window.isSlideNeighborRunning());
            request(window, 1, &second);
            request(window, 1, &third);
        }
        QVERIFY(waitUntil([&] { return third.calls == 1; }));
        // Gives late answers to the first two requests time to arrive. Without it their zero
        // counts could just mean "not yet".
        QVERIFY(settle(window));
        QCOMPARE(first.calls, 0);
        QCOMPARE(second.calls, 0);
        QCOMPARE(third.calls, 1);
        QVERIFY(!third.frame.isNull());
    }

    // The commit lands only where the swipe began: a keyboard step or a rewritten neighbour resets the
    // overlay and keeps what is shown.
    void staleCommitResetsTheOverlay_data()
    {
        QTest::addColumn<bool>("keyboardStep");
        QTest::newRow("keyboard step") << true;
        QTest::newRow("rewritten neighbour") << false;
    }

    void staleCommitResetsTheOverlay()
    {
        QFETCH(bool, keyboardStep);
        for (const char *name : {"a.png", "b.png", "c.png"})
            QVERIFY(writeImage(path(name)));
        MainWindow window;
        show(window, "b.png");
        Reply reply;
        request(window, 1, &reply);
        QVERIFY(waitUntil([&] { return reply.calls == 1; }));
        QVERIFY(reply.commit);
        QString expected = path("b.png");
        if (keyboardStep) {
            window.openAdjacentImage(-1);
            expected = path("a.png");
        } else {
            QVERIFY(touchLater(path("c.png")));
        }
        // Read after the keyboard step, which opens a file itself, so an unchanged value means
        // that the commit opened nothing.
        const quint64 generation = window.openGeneration();
        // No wheel event has shown the overlay here. Without this line the visibility check at the
        // end would pass whatever the commit did.
        overlay(window)->show();
        reply.commit();
        QCOMPARE(window.currentFilePathForTest(), expected);
        QCOMPARE(window.openGeneration(), generation);
        QVERIFY(!overlay(window)->isVisible());
    }

    // A video neighbour slides in as its first frame, letterboxed on the canvas background, and the commit
    // opens it on the video page.
    void videoNeighbourIsLetterboxed()
    {
        // The clip made next needs the ffmpeg program on the path: QProcess::execute() returns -2
        // when it cannot start it, and the comparison with 0 fails.
        QVERIFY(writeImage(path("a.png"), Qt::red));
        // A flat colour far from the canvas background, so that bars and picture tell apart.
        QCOMPARE(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                              "color=c=0x30A0E0:s=320x90:r=25:d=1", "-pix_fmt", "yuv420p",
                                              path("b.mp4")}),
                 0);
        MainWindow window;
        show(window, "a.png");
        Reply reply;
        request(window, 1, &reply);
        QVERIFY(waitUntil([&] { return reply.calls == 1; }));
        QVERIFY(!reply.frame.isNull());
        // The frame covers the whole media area, bars included.
        const QSize target = window.mediaStack()->size();
        QCOMPARE(reply.frame.size(), target);
        const QColor background = window.canvas()->palette().color(QPalette::Window);
        // A wide frame: bars above and below, the picture across the middle.
        const QColor bar = widget_test::pixel(reply.frame, QPoint(target.width() / 2, 2));
        QVERIFY2(widget_test::near(bar, background), widget_test::describe(bar, background).constData());
        // The expected colour is read from the decoded clip and not taken from 0x30A0E0, since the
        // way through yuv420p can shift it slightly.
        const QImage first = FfmpegPlayer::firstFrame(path("b.mp4"), 2048, CancelFlag(), 60000);
        QVERIFY(!first.isNull());
        const QColor expected = widget_test::pixel(first, QPoint(first.width() / 2, first.height() / 2));
        const QColor middle = widget_test::pixel(reply.frame, QPoint(target.width() / 2, target.height() / 2));
        QVERIFY2(widget_test::near(middle, expected, 6), widget_test::describe(middle, expected).constData());
        // Unlike a decoded still, a video's frame is not kept in the preview cache.
        QVERIFY(!window.previewCache().contains(path("b.mp4")));

        reply.commit();
        QCOMPARE(window.currentFilePathForTest(), path("b.mp4"));
        QVERIFY(window.isVideoMode());
    }

    // A trackpad swipe held half-way: the shown image slides aside and the cached neighbour slides in.
    void swipeHalfWay()
    {
        QVERIFY(writeImage(path("a.png"), QColor(200, 40, 40), QSize(400, 300)));
        QVERIFY(writeImage(path("b.png"), QColor(40, 40, 200), QSize(400, 300)));
        MainWindow window;
        show(window, "a.png");
        QVERIFY(window.previewCache().contains(path("b.png")));
        ImageSlideOverlay *slide = overlay(window);
        const int half = window.mediaStack()->width() / 2;
        // Half the width to the left, which is direction 1. No end event follows yet, so the slide
        // stays held where it is.
        QWheelEvent begin(QPointF(10, 10), QPointF(10, 10), QPoint(-half, 0), QPoint(), Qt::NoButton, Qt::NoModifier,
                          Qt::ScrollBegin, false);
        QVERIFY(slide->wheel(&begin, true));
        QVERIFY(slide->isTracking());
        QCOMPARE(slide->direction(), 1);
        QVERIFY(!slide->neighborFrame().isNull());
        QTest::qWait(50);
        const QImage screen = window.grab().toImage();
        QVERIFY(widget_test::saveScreen(QPixmap::fromImage(screen), "swipe-half-way"));
        const QImage stack = window.mediaStack()->grab().toImage();
        // One row across the middle has to contain both colours in the same grab, which shows that
        // both pictures are in view at once.
        bool red = false, blue = false;
        for (int x = 0; x < stack.width(); ++x) {
            const QColor colour = widget_test::pixel(stack, QPoint(x, stack.height() / 2));
            red = red || widget_test::near(colour, QColor(200, 40, 40), 8);
            blue = blue || widget_test::near(colour, QColor(40, 40, 200), 8);
        }
        QVERIFY(red);
        QVERIFY(blue);
        // Ends the gesture, so that the window is not destroyed in the middle of a swipe.
        QWheelEvent end(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(), Qt::NoButton, Qt::NoModifier,
                        Qt::ScrollEnd, false);
        slide->wheel(&end, true);
    }

    // The scale is the smaller of 400 / 50 = 8 and 100 / 100 = 1, so the picture keeps its 50 x
    // 100. The left margin is (400 - 50) / 2 = 175 and the picture covers the columns 175 to 224.
    void videoFrameFitsWithItsAspect()
    {
        QImage tall(50, 100, QImage::Format_RGB32);
        tall.fill(Qt::white);
        const QImage frame = renderSlideNeighborFrame({QSize(400, 100), Qt::black, true}, tall);
        QCOMPARE(frame.size(), QSize(400, 100));
        QCOMPARE(frame.format(), QImage::Format_RGB32);
        // Scaled to 50 x 100 at x = 175.
        QCOMPARE(QColor(frame.pixel(174, 50)), QColor(Qt::black));
        // The edge columns 175 and 224 are not sampled, only columns just inside and outside them.
        QCOMPARE(QColor(frame.pixel(176, 50)), QColor(Qt::white));
        QCOMPARE(QColor(frame.pixel(223, 50)), QColor(Qt::white));
        QCOMPARE(QColor(frame.pixel(226, 50)), QColor(Qt::black));
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowSwipe)
#include "tst_mainwindowswipe.moc"
