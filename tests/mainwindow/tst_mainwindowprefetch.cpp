#include "mainwindow/neighbourtesthelpers.h"
#include "mainwindowtestaccess.h"

#include "media/albumfiles.h"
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
    // time back (as a sync client or a careful tool does), and so is another file the name now leads to (a link
    // moved on) although its size and both its times are those of the cached one: the cache's key tells the
    // two files apart by neither. BMP, so that the rewrite is byte for byte as long.
    void aCachedPictureIsShownOnlyWhileTheFileIsUnchanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "none";
        QTest::newRow("rewritten") << "rewrite";
        QTest::newRow("rewritten, same size and modification time") << "rewrite, same time";
        QTest::newRow("a link that leads to another file of the same size and times") << "other file";
    }

    void aCachedPictureIsShownOnlyWhileTheFileIsUnchanged()
    {
        QFETCH(QString, change);
        const bool rewrite = change != QLatin1String("none");
        const QSize size(64, 48);
        // For "other file": a.bmp is a link to a link in another folder (so that the folder shown never
        // changes), which leads to the red picture and then to a green one of the same size, modification time
        // and change time. The change time cannot be set: the two files are made until the clock gives both
        // the same one.
        QTemporaryDir store;
        QVERIFY(store.isValid());
        const QString current = store.filePath(QStringLiteral("current"));
        QString green;
        if (change == QLatin1String("other file")) {
            for (int attempt = 0; attempt < 100 && green.isEmpty(); ++attempt) {
                const QString red = store.filePath(QStringLiteral("red%1.bmp").arg(attempt));
                const QString other = store.filePath(QStringLiteral("green%1.bmp").arg(attempt));
                QVERIFY(writeImage(red, Qt::red, size));
                QVERIFY(writeImage(other, Qt::green, size));
                const timespec times[2] = {{1600000000, 123456789}, {1600000000, 123456789}};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(red).constData(), times, 0), 0);
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
                struct stat redStatus, otherStatus;
                QCOMPARE(::stat(QFile::encodeName(red).constData(), &redStatus), 0);
                QCOMPARE(::stat(QFile::encodeName(other).constData(), &otherStatus), 0);
                if (redStatus.st_ctim.tv_sec == otherStatus.st_ctim.tv_sec
                    && redStatus.st_ctim.tv_nsec == otherStatus.st_ctim.tv_nsec) {
                    QCOMPARE(qint64(otherStatus.st_size), qint64(redStatus.st_size));
                    QVERIFY(QFile::link(red, current));
                    green = other;
                }
            }
            QVERIFY2(!green.isEmpty(), "no two files got the same change time");
            QVERIFY(QFile::link(current, path("a.bmp")));
        } else {
            QVERIFY(writeImage(path("a.bmp"), Qt::red, size));
        }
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
        const QString versionBefore = album_files::mediaFileVersion(path("a.bmp"));
        if (change.startsWith(QLatin1String("rewrite"))) {
            QVERIFY(writeImage(path("a.bmp"), Qt::green, size));
            struct stat after;
            QCOMPARE(::stat(name.constData(), &after), 0);
            QCOMPARE(qint64(after.st_size), qint64(before.st_size));
            if (change.endsWith(QLatin1String("same time"))) {
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
                QCOMPARE(::stat(name.constData(), &after), 0);
                QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
                QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            }
        } else if (change == QLatin1String("other file")) {
            // The link is replaced at once, as a sync client puts a file in place.
            const QString next = store.filePath(QStringLiteral("next"));
            QVERIFY(QFile::link(green, next));
            QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(current).constData()), 0);
            // The cache's key is the same: only the file's identity tells.
            QCOMPARE(album_files::mediaFileVersion(path("a.bmp")), versionBefore);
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
            QVERIFY2(atOnce != QColor(Qt::red), "the cached picture of the file before its change showed");
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        QVERIFY(settle(window));
        const QColor shown = rewrite ? QColor(Qt::green) : QColor(Qt::red);
        QCOMPARE(window.currentImage().pixelColor(size.width() / 2, size.height() / 2), shown);
        QCOMPARE(window.canvas()->image().pixelColor(size.width() / 2, size.height() / 2), shown);
        // A changed file is decoded again (the folder's watch may ask for one more when it sees the change).
        if (rewrite)
            QVERIFY(window.imageDecodeStartCount() > decodes);
        else
            QCOMPARE(window.imageDecodeStartCount(), decodes);
        QString screen = change;
        screen.replace(QLatin1String(", "), QLatin1String("_")).replace(QLatin1Char(' '), QLatin1Char('_'));
        QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_cached_picture_%1").arg(screen)));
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
