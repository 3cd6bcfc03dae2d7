#include "mainwindow/neighbourtesthelpers.h"
#include "mainwindowtestaccess.h"

#include "support/motionfixtures.h"

#include "support/videofixtures.h"
#include "viewer/imagepreviewlabel.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace navigation_test;
using namespace neighbour_test;

class TestMainWindowPrefetch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return absolute(m_dir.filePath(name)); }

    // A window showing `name` from its listed folder, recording every prefetch start.
    void open(MainWindow &window, const QString &name, QStringList *fetched)
    {
        window.setPrefetchObserverForTest([fetched](const QString &p) { fetched->append(QFileInfo(p).fileName()); });
        QVERIFY(window.openPath(path(name)));
        QVERIFY(settle(window));
        QCOMPARE(window.currentFilePathForTest(), path(name));
    }

private slots:
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
    }

    // The neighbour in the direction of the last step first, then the other; a cached one is not fetched.
    void fetchesNeighboursInTheDirectionOfTravel()
    {
        for (const char *name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
            QVERIFY(writeImage(path(name)));
        MainWindow window;
        QStringList fetched;
        open(window, "c.png", &fetched);
        QCOMPARE(fetched, QStringList({"d.png", "b.png"}));
        QVERIFY(window.previewCache().contains(path("d.png")));
        QVERIFY(window.previewCache().contains(path("b.png")));

        // Back to b: shown from the cache; only a is new, c is cached.
        fetched.clear();
        window.openAdjacentImage(-1);
        QVERIFY(!window.currentImage().isNull());
        QVERIFY(settle(window));
        QCOMPARE(window.imageDecodeStartCount(), 1);
        QCOMPARE(window.navigationDirection(), -1);
        QCOMPARE(fetched, QStringList({"a.png"}));
    }

    void wrapsAroundAtTheLastItem()
    {
        for (const char *name : {"a.png", "b.png", "c.png"})
            QVERIFY(writeImage(path(name)));
        MainWindow window;
        QStringList fetched;
        open(window, "c.png", &fetched);
        QCOMPARE(fetched, QStringList({"a.png", "b.png"}));
    }

    void twoItemFolderFetchesItsNeighbourOnce()
    {
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        MainWindow window;
        QStringList fetched;
        open(window, "a.png", &fetched);
        QCOMPARE(fetched, QStringList({"b.png"}));
    }

    // Neighbours that are not worth fetching ahead: a video is never tried; the others are tried once and
    // leave nothing in the cache.
    void skippedNeighbours_data()
    {
        QTest::addColumn<QString>("neighbour");
        QTest::addColumn<bool>("attempted");
        QTest::newRow("video") << "b.mp4" << false;
        QTest::newRow("svg") << "b.svg" << true;
        QTest::newRow("animation support") << "b.gif" << true;
        QTest::newRow("size unknown beforehand") << "b.jpg" << true;
    }

    void skippedNeighbours()
    {
        QFETCH(QString, neighbour);
        QFETCH(bool, attempted);
        QVERIFY(writeImage(path("a.png")));
        const QString file = path(neighbour);
        if (neighbour.endsWith(".mp4")) {
            QString error;
            QVERIFY2(video_fixtures::makeVideo(file, video_fixtures::VideoSpec(), &error), qPrintable(error));
        } else if (neighbour.endsWith(".svg")) {
            QVERIFY(writeBytes(file, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"));
        } else if (neighbour.endsWith(".gif")) {
            // One white pixel; the GIF reader reports animation support whatever the frame count.
            QVERIFY(writeBytes(file, QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                                                "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                                                "\x00\x00\x02\x02" "D\x01\x00;",
                                                43)));
        } else {
            // Its reader cannot tell a size from these bytes.
            QVERIFY(writeBytes(file, "not really a picture"));
        }
        MainWindow window;
        QStringList fetched;
        open(window, "a.png", &fetched);
        QCOMPARE(fetched, attempted ? QStringList({neighbour}) : QStringList());
        QVERIFY(!window.previewCache().contains(file));
    }

    // Fetching ahead runs on its own thread: a slow decode of the shown image does not hold it back.
    void fetchesBesideTheShownImageDecode()
    {
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        MainWindow window;
        QStringList fetched;
        window.setPrefetchObserverForTest([&](const QString &p) { fetched.append(QFileInfo(p).fileName()); });
        {
            PoolBlocker blocker(MainWindow::imageDecodePool());
            QVERIFY(window.openPath(path("a.png")));
            QVERIFY(waitUntil([&] { return !fetched.isEmpty(); }));
            QVERIFY(window.isImageDecodeRunning());
            QCOMPARE(fetched, QStringList({"b.png"}));
        }
        QVERIFY(settle(window));
        QCOMPARE(fetched, QStringList({"b.png"}));
        QVERIFY(window.previewCache().contains(path("b.png")));
    }

    // Opening the file that the prefetch is decoding takes that prefetch over as the shown decode: it is not
    // cancelled and started again, and the previous picture stays on the canvas until it arrives.
    void openingTheFetchedFileAdoptsThePrefetch()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red, QSize(80, 60)));
        QVERIFY(writeImage(path("b.png"), Qt::blue, QSize(40, 30)));
        MainWindow window;
        QStringList fetched;
        {
            PoolBlocker neighbours(MainWindow::adjacentImagePool());
            window.setPrefetchObserverForTest([&](const QString &p) { fetched.append(QFileInfo(p).fileName()); });
            QVERIFY(window.openPath(path("a.png")));
            QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && window.isPrefetchRunning(); }));
            QCOMPARE(fetched, QStringList({"b.png"}));
            const int decodes = window.imageDecodeStartCount();
            QVERIFY(window.openImageFile(path("b.png"), false));
            QCOMPARE(window.prefetchAdoptionCount(), 1);
            QCOMPARE(window.imageDecodeStartCount(), decodes);
            QVERIFY(window.isPrefetchRunning());
            QVERIFY(window.currentImage().isNull());
            QCOMPARE(window.canvas()->rotatedImageSize(), QSize(80, 60));
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QCOMPARE(window.currentImage().size(), QSize(40, 30));
        QCOMPARE(window.canvas()->rotatedImageSize(), QSize(40, 30));
        QVERIFY(settle(window));
        QCOMPARE(window.imageDecodeStartCount(), 1);
        QVERIFY(window.previewCache().contains(path("b.png")));
    }

    // A photo taken over from its fetch still gets its quick first look beside it: on a busy machine the
    // fetch's full decode can outlast the time to the next press, and the photo pressed would never be seen.
    void anAdoptedPrefetchShowsTheFirstLookMeanwhile()
    {
        QVERIFY(writeImage(path("a.jpg"), Qt::red, QSize(1600, 1200)));
        QVERIFY(writeImage(path("b.jpg"), Qt::blue, QSize(1600, 1200)));
        MainWindow window;
        QVector<QPair<QString, bool>> shown;
        {
            PoolBlocker neighbours(MainWindow::adjacentImagePool());
            QVERIFY(window.openPath(path("a.jpg")));
            QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && window.isPrefetchRunning(); }));
            window.setShownPictureObserverForTest(
                [&](const QString &p, bool firstLook) { shown.append({QFileInfo(p).fileName(), firstLook}); });
            QVERIFY(window.openImageFile(path("b.jpg"), false));
            QCOMPARE(window.prefetchAdoptionCount(), 1);
            QVERIFY(waitUntil([&] { return !shown.isEmpty(); }));
            QCOMPARE(shown, (QVector<QPair<QString, bool>>{{"b.jpg", true}}));
            QVERIFY(window.currentImage().isNull());
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QCOMPARE(shown.last(), qMakePair(QStringLiteral("b.jpg"), false));
        QVERIFY(settle(window));
        QCOMPARE(window.imageDecodeStartCount(), 1);
    }

    // A prefetch that skips the file it was taken over for hands it to the shown decode.
    void anAdoptedPrefetchThatSkipsFallsBackToTheDecode()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red, QSize(80, 60)));
        QVERIFY(writeBytes(path("b.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"));
        MainWindow window;
        {
            PoolBlocker neighbours(MainWindow::adjacentImagePool());
            QVERIFY(window.openPath(path("a.png")));
            QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && window.isPrefetchRunning(); }));
            QVERIFY(window.openImageFile(path("b.svg"), false));
            QCOMPARE(window.prefetchAdoptionCount(), 1);
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QCOMPARE(window.currentImage().size(), QSize(10, 10));
        QVERIFY(settle(window));
        QCOMPARE(window.imageDecodeStartCount(), 2);
    }

    void nothingOnTheVideoPage()
    {
        QString error;
        QVERIFY2(video_fixtures::makeVideo(path("a.mp4"), video_fixtures::VideoSpec(), &error), qPrintable(error));
        QVERIFY(writeImage(path("b.png")));
        QVERIFY(writeImage(path("c.png")));
        MainWindow window;
        QStringList fetched;
        window.setPrefetchObserverForTest([&](const QString &p) { fetched.append(QFileInfo(p).fileName()); });
        window.openPath(path("a.mp4"));
        QVERIFY(waitUntil([&] { return !window.isScanRunning(); }));
        QTest::qWait(300);
        QVERIFY(window.isVideoMode());
        QVERIFY(fetched.isEmpty());
    }

    // A result that comes back after the user moved on is dropped, and the chain goes on for the new image.
    void staleResultRearmsTheChain()
    {
        for (const char *name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
            QVERIFY(writeImage(path(name)));
        MainWindow window;
        QStringList fetched;
        window.setPrefetchObserverForTest([&](const QString &p) { fetched.append(QFileInfo(p).fileName()); });
        {
            PoolBlocker blocker(MainWindow::adjacentImagePool());
            QVERIFY(window.openPath(path("b.png")));
            QVERIFY(waitUntil([&] { return window.isPrefetchRunning(); }));
            QCOMPARE(fetched, QStringList({"c.png"}));
            QVERIFY(window.openImageFile(path("e.png"), false));
        }
        QVERIFY(settle(window));
        QVERIFY(!window.previewCache().contains(path("c.png")));
        // e is last in the list: its neighbour ahead wraps to a, then d behind.
        QCOMPARE(fetched, QStringList({"c.png", "a.png", "d.png"}));
        QVERIFY(window.previewCache().contains(path("a.png")));
        QVERIFY(window.previewCache().contains(path("d.png")));
    }

    // A picture in the cache is shown at once only while it is still the file on disk: a rewritten file is
    // decoded again and shows its new pixels, also when the rewrite kept the size and put the modification
    // time back (as a sync client or a careful tool does). BMP, so that the rewrite is byte for byte as long.
    void aCachedPictureIsShownOnlyWhileTheFileIsUnchanged_data()
    {
        QTest::addColumn<bool>("rewrite");
        QTest::addColumn<bool>("keepTime");
        QTest::newRow("unchanged") << false << false;
        QTest::newRow("rewritten") << true << false;
        QTest::newRow("rewritten, same size and modification time") << true << true;
    }

    void aCachedPictureIsShownOnlyWhileTheFileIsUnchanged()
    {
        QFETCH(bool, rewrite);
        QFETCH(bool, keepTime);
        const QSize size(64, 48);
        QVERIFY(writeImage(path("a.bmp"), Qt::red, size));
        QVERIFY(writeImage(path("b.bmp"), Qt::blue, size));
        MainWindow window;
        QStringList fetched;
        open(window, "a.bmp", &fetched);
        window.openAdjacentImage(1);
        QVERIFY(settle(window));
        QCOMPARE(window.currentFilePathForTest(), path("b.bmp"));
        QVERIFY(window.previewCache().contains(path("a.bmp")));
        const int decodes = window.imageDecodeStartCount();

        const QByteArray name = QFile::encodeName(path("a.bmp"));
        struct stat before;
        QCOMPARE(::stat(name.constData(), &before), 0);
        if (rewrite) {
            QVERIFY(writeImage(path("a.bmp"), Qt::green, size));
            struct stat after;
            QCOMPARE(::stat(name.constData(), &after), 0);
            QCOMPARE(qint64(after.st_size), qint64(before.st_size));
            if (keepTime) {
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
                QCOMPARE(::stat(name.constData(), &after), 0);
                QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
                QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            }
        }

        window.openAdjacentImage(-1);
        QCOMPARE(window.currentFilePathForTest(), path("a.bmp"));
        const QColor atOnce = window.canvas()->image().pixelColor(size.width() / 2, size.height() / 2);
        if (!rewrite) {
            // A hit: on the canvas before the call returns, without a decode.
            QVERIFY(!window.currentImage().isNull());
            QCOMPARE(atOnce, QColor(Qt::red));
        } else {
            // No hit: the old pixels never show; the canvas holds the picture before it until the decode ends.
            QVERIFY(window.currentImage().isNull());
            QVERIFY2(atOnce != QColor(Qt::red), "the cached picture of the file before its rewrite showed");
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QVERIFY(settle(window));
        const QColor shown = rewrite ? QColor(Qt::green) : QColor(Qt::red);
        QCOMPARE(window.currentImage().pixelColor(size.width() / 2, size.height() / 2), shown);
        QCOMPARE(window.canvas()->image().pixelColor(size.width() / 2, size.height() / 2), shown);
        // A rewrite is decoded again (the folder's watch may ask for one more when it sees the change).
        if (rewrite)
            QVERIFY(window.imageDecodeStartCount() > decodes);
        else
            QCOMPARE(window.imageDecodeStartCount(), decodes);
        QVERIFY(widget_test::saveScreen(
            window.grab(), QStringLiteral("mainwindow_cached_picture_%1").arg(rewrite ? (keepTime ? "same_time" : "rewritten") : "unchanged")));
    }

    // The photo's media version covers more than the file: a same-name video that appears beside a cached photo
    // makes it a live photo, so the photo is decoded again (paired) instead of shown from the cache, although
    // the file itself is untouched.
    void aCachedPhotoIsDecodedAgainWhenItsSameNameVideoAppears()
    {
        QVERIFY(writeBytes(path("a.jpg"), motionfixtures::jpeg()));
        QVERIFY(writeImage(path("b.png"), Qt::blue));
        MainWindow window;
        QStringList fetched;
        open(window, "a.jpg", &fetched);
        QVERIFY(!MainWindowTestAccess::motionPhoto(window).hasMotionVideo());
        window.openAdjacentImage(1);
        QVERIFY(settle(window));
        QCOMPARE(window.currentFilePathForTest(), path("b.png"));
        QVERIFY(window.previewCache().contains(path("a.jpg")));
        const int decodes = window.imageDecodeStartCount();

        QString error;
        const QByteArray movie = motionfixtures::movie(motionfixtures::MovieSpec(), &error);
        QVERIFY2(!movie.isEmpty(), qPrintable(error));
        QVERIFY(writeBytes(path("a.MOV"), movie));

        QVERIFY(window.openImageFile(path("a.jpg"), false));
        QVERIFY(window.currentImage().isNull());
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QVERIFY(settle(window));
        QCOMPARE(window.currentFilePathForTest(), path("a.jpg"));
        QVERIFY(window.imageDecodeStartCount() > decodes);
        QCOMPARE(MainWindowTestAccess::motionPhoto(window).pairedVideoPath, path("a.MOV"));
    }

    // Photos of 4,096 x 2,731 pixels: two fill most of the cache. Each step forward is answered from the
    // cache, because the image ahead may push out older entries (never the shown one).
    void everyForwardStepIsAnsweredFromTheCache()
    {
        const QSize size(4096, 2731);
        const QStringList names{"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"};
        int hue = 0;
        for (const QString &name : names)
            QVERIFY(writeImage(path(name), QColor::fromHsv((hue += 60) % 360, 200, 200), size));
        MainWindow window;
        QStringList fetched;
        open(window, "p1.png", &fetched);
        for (int step = 1; step < names.size() - 1; ++step) {
            window.openAdjacentImage(1);
            QVERIFY2(!window.currentImage().isNull(), qPrintable(names.at(step)));
            QVERIFY(settle(window));
            QVERIFY(window.previewCache().contains(window.currentFilePathForTest()));
            QVERIFY(window.previewCache().contains(path(names.at(step + 1))));
        }
        QCOMPARE(window.imageDecodeStartCount(), 1);
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowPrefetch)
#include "tst_mainwindowprefetch.moc"
