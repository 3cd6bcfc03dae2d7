#include "mainwindow/navigationtesthelpers.h"

#include "media/albumfiles.h"
#include "support/heiffixture.h"
#include "support/jpegsegments.h"
#include "support/streamedjpeg.h"
#include "support/videofixtures.h"
#include "viewer/imagepreviewlabel.h"

#include <QBuffer>
#include <QDateTime>
#include <QLabel>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>

#include <memory>
#include <vector>

using namespace navigation_test;

namespace {

// A JPEG four times the size of the window in each direction: large enough for a reduced first decode.
const QSize kLargeJpeg(3240, 2832);

// A small JPEG of a smooth gradient, whole; a test cuts it short where it needs a damaged file.
QByteArray gradientJpeg()
{
    QImage picture(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "JPEG", 92))
        return QByteArray();
    return bytes;
}

} // namespace


class TestMainWindowOpen : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
    }

    void opensAnImageAndListsItsFolder()
    {
        QVERIFY(writeImage(path("photo.png"), Qt::red, QSize(80, 60)));
        QVERIFY(writeImage(path("other.png")));
        MainWindow window;
        QVERIFY(window.openPath(path("photo.png")));
        QCOMPARE(window.currentFilePathForTest(), absolute(path("photo.png")));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QCOMPARE(window.currentImage().size(), QSize(80, 60));
        QCOMPARE(window.currentImage().pixel(10, 10), QColor(Qt::red).rgb());
        QVERIFY(!window.imageLoadFailure());
        QCOMPARE(window.imageDecodeStartCount(), 1);
        QCOMPARE(window.currentDirectory(), absolute(m_dir.path()));
        QCOMPARE(window.imageFilesInCurrentDirectory(),
                 QStringList({absolute(path("other.png")), absolute(path("photo.png"))}));
        QVERIFY(window.hasContent());
    }

    void pathsThatOpenNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.png";
        QTest::newRow("unsupported suffix") << "notes.txt";
        QTest::newRow("missing folder") << "gone/";
    }

    // The shown image stays when a path cannot be opened.
    void pathsThatOpenNothing()
    {
        QFETCH(QString, name);
        QVERIFY(writeImage(path("shown.png")));
        QVERIFY(writeBytes(path("notes.txt"), "text"));
        QVERIFY(QDir().mkpath(path("folder.png")));
        MainWindow window;
        QVERIFY(window.openImageFile(path("shown.png"), false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        const quint64 generation = window.openGeneration();

        QVERIFY(!window.openPath(path(name)));
        QVERIFY(!window.openImageFile(path(name), false));
        // A folder opens as a folder, never as an image, whatever its name.
        QVERIFY(!window.openImageFile(path("folder.png"), true));
        QCOMPARE(window.currentFilePathForTest(), absolute(path("shown.png")));
        QVERIFY(!window.currentImage().isNull());
        QCOMPARE(window.openGeneration(), generation);
    }

    // A video goes to the video page; none of the image steps run.
    void videoGoesToTheVideoPage()
    {
        QString error;
        QVERIFY2(video_fixtures::makeVideo(path("clip.mp4"), video_fixtures::VideoSpec(), &error), qPrintable(error));
        MainWindow window;
        const bool opened = window.openPath(path("clip.mp4"));
        // The window reports what the video page answered.
        QCOMPARE(opened, window.videoPlayer() != nullptr && window.isVideoMode());
        QCOMPARE(window.imageDecodeStartCount(), 0);
        QVERIFY(window.currentImage().isNull());
    }

    void reopeningTheShownImageComesFromTheCache()
    {
        QVERIFY(writeImage(path("a.png"), Qt::blue));
        MainWindow window;
        QVERIFY(window.openImageFile(path("a.png"), false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        const quint64 generation = window.openGeneration();

        QVERIFY(window.openImageFile(path("a.png"), false));
        // Shown inside the call, without a decode.
        QVERIFY(!window.currentImage().isNull());
        QCOMPARE(window.imageDecodeStartCount(), 1);
        QCOMPARE(window.openGeneration(), generation + 1);

        // A touched file no longer counts as cached.
        QVERIFY(writeImage(path("a.png"), Qt::green));
        QVERIFY(touchLater(path("a.png")));
        QVERIFY(window.openImageFile(path("a.png"), false));
        QVERIFY(window.currentImage().isNull());
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QCOMPARE(window.imageDecodeStartCount(), 2);
        QCOMPARE(window.currentImage().pixel(1, 1), QColor(Qt::green).rgb());
    }

    // One decode at a time: steps during a decode only cancel it, and one more decode follows for the file
    // that is current when it returns.
    void tenFastStepsStartAtMostTwoDecodes()
    {
        QStringList files;
        for (int i = 0; i < 12; ++i) {
            const QString name = path(QStringLiteral("step%1.png").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(writeImage(name, QColor::fromHsv(i * 30, 200, 200)));
            files << absolute(name);
        }
        MainWindow window;
        QVERIFY(window.openPath(m_dir.path()));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QCOMPARE(window.currentFilePathForTest(), files.first());
        const int before = window.imageDecodeStartCount();

        for (int i = 0; i < 10; ++i)
            QVERIFY(window.openAdjacentImageForTest(1));
        QCOMPARE(window.currentFilePathForTest(), files.at(10));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QCOMPARE(window.imageDecodeStartCount() - before, 2);
        QCOMPARE(window.currentImage().pixel(1, 1), QColor::fromHsv(300, 200, 200).rgb());
    }

    // The decode of a file that is rewritten before its result is applied is dropped and run again.
    void fileRewrittenMidDecodeIsDecodedAgain()
    {
        QVERIFY(writeImage(path("changing.png"), Qt::red, QSize(40, 30)));
        MainWindow window;
        QVERIFY(window.openImageFile(path("changing.png"), false));
        QVERIFY(window.isImageDecodeRunning());
        // The first decode ends on its thread; its result waits for the event loop.
        MainWindow::imageDecodePool()->waitForDone();
        QVERIFY(writeImage(path("changing.png"), Qt::blue, QSize(50, 20)));
        QVERIFY(touchLater(path("changing.png")));

        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        // Had the first result been shown, no second decode would have started.
        QCOMPARE(window.imageDecodeStartCount(), 2);
        QCOMPARE(window.currentImage().size(), QSize(50, 20));
        QCOMPARE(window.currentImage().pixel(1, 1), QColor(Qt::blue).rgb());
    }

    void nothingIsAppliedAfterClose()
    {
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        MainWindow window;
        {
            PoolBlocker blocker(MainWindow::imageDecodePool());
            QVERIFY(window.openImageFile(path("a.png"), false));
            QVERIFY(window.openPath(m_dir.path()));
            QVERIFY(window.isScanRunning());
            window.close();
            QVERIFY(window.isClosed());
        }
        MainWindow::imageDecodePool()->waitForDone();
        QVERIFY(waitUntil([&] { return idle(window); }));
        QVERIFY(window.currentImage().isNull());
        QCOMPARE(window.imageDecodeStartCount(), 1);
        QVERIFY(window.imageFilesInCurrentDirectory().isEmpty());
        QVERIFY(!window.isScanRunning());
    }

    // While the full decode of a large JPEG runs, the canvas shows a reduced decode of it; the window's image
    // is still the one to come, and the full decode then takes the canvas over.
    void largeJpegShowsAReducedDecodeFirst()
    {
        QVERIFY(writeImage(path("large.jpg"), Qt::darkGreen, kLargeJpeg));
        MainWindow window;
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(canvas);
        {
            PoolBlocker decode(MainWindow::imageDecodePool());
            QVERIFY(window.openImageFile(path("large.jpg"), false));
            QVERIFY(waitUntil([&] { return canvas->hasImage(); }));
            QVERIFY(window.currentImage().isNull());
            QVERIFY(window.isImageDecodeRunning());
            QVERIFY(!canvas->isImageLoading());
            QVERIFY2(canvas->rotatedImageSize().width() * 2 <= kLargeJpeg.width(),
                     qPrintable(QString::number(canvas->rotatedImageSize().width())));
            QCOMPARE(window.previewCache().size(), 0);
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QCOMPARE(window.currentImage().size(), kLargeJpeg);
        QCOMPARE(canvas->rotatedImageSize(), kLargeJpeg);
        QCOMPARE(window.imageDecodeStartCount(), 1);
    }

    // A phone HEIC carries a thumbnail image: while the full decode runs (held back here, so whatever the canvas
    // shows comes from the thumbnail), the canvas shows the thumbnail turned as the photo is and enlarged to
    // the photo's size on the canvas, and the full decode then takes the canvas over.
    void phoneHeicShowsItsThumbnailFirst()
    {
        heif_fixture::RgbImage picture;
        picture.size = QSize(480, 320);
        picture.bits = 8;
        picture.primaries = 1;
        picture.transfer = 13;
        picture.lossless = false;
        picture.orientation = 6; // shown turned a quarter clockwise: 320 x 480
        picture.thumbnail = 60;
        picture.pixel = [](int, int) { return std::array<quint16, 4>{40, 160, 60, 255}; };
        QString error;
        QVERIFY2(heif_fixture::encodeRgb(path("phone.heic"), picture, &error), qPrintable(error));
        MainWindow window;
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(canvas);
        {
            PoolBlocker decode(MainWindow::imageDecodePool());
            QVERIFY(window.openImageFile(path("phone.heic"), false));
            QVERIFY(waitUntil([&] { return canvas->hasImage(); }));
            QVERIFY(window.currentImage().isNull());
            QVERIFY(window.isImageDecodeRunning());
            const QSize first = canvas->rotatedImageSize();
            QVERIFY2(first.width() >= 40 && first.width() <= 320 && qAbs(first.height() * 2 - first.width() * 3) <= 3,
                     qPrintable(QStringLiteral("%1 x %2").arg(first.width()).arg(first.height())));
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QCOMPARE(window.currentImage().size(), QSize(320, 480));
        QCOMPARE(canvas->rotatedImageSize(), QSize(320, 480));
        QCOMPARE(window.imageDecodeStartCount(), 1);
    }

    // A reduced decode whose answer arrives after another open (not a held key's repeat) is of a file the user
    // has left: it would appear after the newer file was asked for, so it is dropped and the canvas waits.
    void reducedDecodeOfAnEarlierOpenIsDropped()
    {
        QVERIFY(writeImage(path("large.jpg"), Qt::darkGreen, kLargeJpeg));
        QVERIFY(writeImage(path("next.png"), Qt::red, QSize(80, 60)));
        MainWindow window;
        ImagePreviewLabel *canvas = window.canvas();
        {
            PoolBlocker decode(MainWindow::imageDecodePool());
            QVERIFY(window.openImageFile(path("large.jpg"), false));
            // The reduced decode ends on its thread; its answer waits for the event loop.
            QThreadPool::globalInstance()->waitForDone();
            QVERIFY(window.openImageFile(path("next.png"), false));
            QCoreApplication::processEvents();
            QVERIFY(window.currentImage().isNull());
            QVERIFY(canvas->isImageLoading());
            QVERIFY(!canvas->hasImage());
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(window.currentImage().size(), QSize(80, 60));
        QCOMPARE(canvas->rotatedImageSize(), QSize(80, 60));
    }

    // Stepping to a file that is not decoded yet keeps the previous picture on the canvas until the new one is
    // set: the canvas is never empty in between.
    void previousImageStaysUntilTheNextIsSet()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red, QSize(80, 60)));
        QVERIFY(writeImage(path("b.png"), Qt::blue, QSize(40, 30)));
        MainWindow window;
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(window.openImageFile(path("a.png"), false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        {
            PoolBlocker decode(MainWindow::imageDecodePool());
            QVERIFY(window.openImageFile(path("b.png"), false));
            QVERIFY(window.currentImage().isNull());
            QVERIFY(canvas->hasImage());
            QVERIFY(canvas->isHoldingImage());
            QCOMPARE(canvas->rotatedImageSize(), QSize(80, 60));
            QVERIFY(canvas->isImageLoading());
            QVERIFY(canvas->ocrLines().isEmpty());
        }
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QCOMPARE(canvas->rotatedImageSize(), QSize(40, 30));
        QVERIFY(!canvas->isHoldingImage());
        QVERIFY(!canvas->isImageLoading());
    }

    // A held picture gives way to the error card when the new file fails to decode.
    void heldImageGivesWayToTheErrorCard()
    {
        QVERIFY(writeImage(path("a.png"), Qt::red, QSize(80, 60)));
        QFile broken(path("broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\n not a picture");
        broken.close();
        MainWindow window;
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(window.openImageFile(path("a.png"), false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QVERIFY(window.openImageFile(path("broken.png"), false));
        QVERIFY(waitUntil([&] { return window.imageLoadFailure().has_value() && idle(window); }));
        QVERIFY(!canvas->hasImage());
        QVERIFY(!canvas->loadErrorTitle().isEmpty());
    }

    // Once the full image is shown, a late reduced decode leaves it alone.
    void reducedDecodeAfterTheFullImageIsDropped()
    {
        QVERIFY(writeImage(path("large.jpg"), Qt::darkGreen, kLargeJpeg));
        MainWindow window;
        {
            GlobalPoolBlocker global;
            QVERIFY(window.openImageFile(path("large.jpg"), false));
            QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(window.canvas()->rotatedImageSize(), kLargeJpeg);
        QCOMPARE(window.currentImage().size(), kLargeJpeg);
    }

    // A full decode that fails takes the reduced image off the canvas, so that the error card shows.
    void failedFullDecodeTakesTheReducedImageOff()
    {
        QVERIFY(writeImage(path("large.jpg"), Qt::darkGreen, kLargeJpeg));
        MainWindow window;
        ImagePreviewLabel *canvas = window.canvas();
        {
            PoolBlocker decode(MainWindow::imageDecodePool());
            QVERIFY(window.openImageFile(path("large.jpg"), false));
            QVERIFY(waitUntil([&] { return canvas->hasImage(); }));
            // Damaged before the full decode reads it.
            QVERIFY(writeBytes(path("large.jpg"), QByteArray("\xff\xd8\xff", 3) + QByteArray(64, 'x')));
            QVERIFY(touchLater(path("large.jpg")));
        }
        QVERIFY(waitUntil([&] { return window.imageLoadFailure().has_value() && idle(window); }));
        QVERIFY(window.currentImage().isNull());
        QVERIFY(!canvas->hasImage());
        QVERIFY2(canvas->loadErrorTitle().contains("large.jpg"), qPrintable(canvas->loadErrorTitle()));
    }

    // A JPEG cut off in its image data decodes with grey rows; the user is told the file is incomplete, as
    // for a cut-off PNG.
    void truncatedJpegSaysItIsIncomplete()
    {
        const QByteArray bytes = gradientJpeg();
        QVERIFY(!bytes.isEmpty());
        QVERIFY(writeBytes(path("cut.jpg"), bytes.left(bytes.size() * 3 / 5)));
        QVERIFY(writeBytes(path("whole.jpg"), bytes));

        MainWindow window;
        QVERIFY(window.openImageFile(path("cut.jpg"), false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QVERIFY(!window.imageLoadFailure());
        QCOMPARE(window.toastLabel()->text(), QStringLiteral("Source file is incomplete. Available pixels are shown; "
                                                             "missing data requires the original file."));
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(canvas);
        QCOMPARE(canvas->toolTip(), QStringLiteral("Incomplete source file. Save As preserves its original bytes."));

        QVERIFY(window.openImageFile(path("whole.jpg"), false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QVERIFY(canvas->toolTip().isEmpty());
    }

    // What the toast says of a cut-off JPEG is about that file: a step to the next one, made while it still
    // shows, takes it away, also when the next file fails with a card of its own. A plain toast shown later is
    // not about any file and stays through a step.
    void incompleteFileToastGoesWithTheFile_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("a whole photo next") << QStringLiteral("b-next.png");
        QTest::newRow("an empty file next") << QStringLiteral("b-empty.jpg");
    }

    void incompleteFileToastGoesWithTheFile()
    {
        QFETCH(QString, next);
        const QByteArray bytes = gradientJpeg();
        QVERIFY(!bytes.isEmpty());
        QVERIFY(writeBytes(path("a-cut.jpg"), bytes.left(bytes.size() * 3 / 5)));
        if (next.startsWith(QLatin1String("b-empty")))
            QVERIFY(writeBytes(path(next), QByteArray()));
        else
            QVERIFY(writeImage(path(next), Qt::darkGreen, QSize(120, 90)));
        QVERIFY(writeImage(path("c-last.png"), Qt::darkBlue, QSize(120, 90)));

        MainWindow window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.openPath(path("a-cut.jpg")));
        QTRY_VERIFY_WITH_TIMEOUT(!window.currentImage().isNull() && idle(window)
                                     && window.imageFilesInCurrentDirectory().size() == 3,
                                 30000);
        QLabel *toast = window.toastLabel();
        QVERIFY(toast->isVisible());
        QVERIFY2(toast->text().startsWith(QLatin1String("Source file is incomplete.")), qPrintable(toast->text()));

        QVERIFY(window.openAdjacentImageForTest(1));
        QCOMPARE(window.currentFilePathForTest(), absolute(path(next)));
        QVERIFY(!toast->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT((!window.currentImage().isNull() || window.imageLoadFailure().has_value())
                                     && idle(window),
                                 30000);
        QVERIFY2(!toast->isVisible(), qPrintable(toast->text()));
        QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_step_after_incomplete_%1")
                                                           .arg(QFileInfo(next).completeBaseName())));

        window.showToast(QStringLiteral("Image copied"));
        QVERIFY(window.openAdjacentImageForTest(1));
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->text(), QStringLiteral("Image copied"));
    }

    // A JPEG whose frame its data cannot code gets the damaged card, one whose decode would pass a ceiling the too
    // large card, both refused before anything of the declared size is allocated; the next photo then shows.
    void jpegPastItsBoundsGetsItsCardAndTheNextShows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a small JPEG declaring 65500 x 65500") << "damaged" << "The file may be damaged or incomplete.";
        QTest::newRow("a flat progressive JPEG of 1.1 GB of coefficients") << "too large"
                                                                            << "The image is too large to decode.";
    }

    void jpegPastItsBoundsGetsItsCardAndTheNextShows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QByteArray bytes = kind == QLatin1String("damaged")
            ? jpegsegments::declaringSize(gradientJpeg(), QSize(65500, 65500))
            : streamed_jpeg::flatDcOnlyProgressive(QSize(24000, 24000));
        QVERIFY(!bytes.isEmpty());
        QVERIFY(writeBytes(path("b-declares.jpg"), bytes));
        QVERIFY(writeImage(path("c-next.png"), Qt::darkGreen, QSize(120, 90)));

        MainWindow window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(canvas);
        QVERIFY(window.openPath(path("b-declares.jpg")));
        QTRY_VERIFY_WITH_TIMEOUT(window.imageLoadFailure().has_value() && idle(window)
                                     && window.imageFilesInCurrentDirectory().size() == 2,
                                 30000);
        QVERIFY(!canvas->hasImage());
        QVERIFY2(canvas->accessibleDescription().contains(reason), qPrintable(canvas->accessibleDescription()));

        QVERIFY(window.openAdjacentImageForTest(1));
        QCOMPARE(window.currentFilePathForTest(), absolute(path("c-next.png")));
        QTRY_VERIFY_WITH_TIMEOUT(!window.currentImage().isNull() && idle(window), 30000);
        QCOMPARE(window.currentImage().size(), QSize(120, 90));
        QVERIFY(!window.imageLoadFailure());
    }

    void failedDecodeShowsTheErrorCard()
    {
        QVERIFY(writeBytes(path("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x')));
        MainWindow window;
        QVERIFY(window.openImageFile(path("broken.png"), false));
        QVERIFY(waitUntil([&] { return idle(window); }));
        QVERIFY(window.currentImage().isNull());
        QVERIFY(window.imageLoadFailure().has_value());
        QVERIFY(!window.imageLoadFailure()->error.isEmpty());
        if (ImagePreviewLabel *canvas = window.canvas()) {
            QVERIFY2(canvas->loadErrorTitle().contains("broken.png"), qPrintable(canvas->loadErrorTitle()));
            QVERIFY(!canvas->isImageLoading());
        }

        // The next successful show forgets the failure.
        QVERIFY(writeImage(path("fine.png")));
        QVERIFY(window.openImageFile(path("fine.png"), false));
        QVERIFY(!window.imageLoadFailure());
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull(); }));
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowOpen)
#include "tst_mainwindowopen.moc"
