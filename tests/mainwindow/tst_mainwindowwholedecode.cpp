// The whole decode of a shown photo larger than what is shown: started a moment after the photo is on screen,
// handed to the canvas as the source of its detail, dropped with the photo; and not started while the user
// steps at a pace.

#include "mainwindow/navigationtesthelpers.h"

#include "viewer/imagepreviewlabel.h"

using namespace navigation_test;

namespace {

// Larger than the 4,096 px box of the shown image: shown reduced, decoded whole afterwards.
const QSize kLargePhoto(4400, 3000);

} // namespace

class TestMainWindowWholeDecode : public QObject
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

    void largePhotoIsDecodedWholeAndDroppedWithIt()
    {
        QVERIFY(writeImage(path("a.jpg"), Qt::darkGreen, kLargePhoto));
        QVERIFY(writeImage(path("b.jpg"), Qt::darkRed, kLargePhoto));
        MainWindow window;
        window.resize(800, 600);
        ImagePreviewLabel *canvas = window.canvas();
        QVERIFY(canvas);
        QVERIFY(window.openImageFile(path("a.jpg"), false));
        QVERIFY(waitUntil([&] { return !canvas->wholeSource().isNull(); }));
        QCOMPARE(canvas->wholeSource().size(), kLargePhoto);
        QVERIFY(window.currentImage().width() < kLargePhoto.width()); // the shown image stays the reduced one
        QVERIFY(qAbs(qGreen(canvas->wholeSource().pixel(2200, 1500)) - 128) < 8);

        // The next photo: the whole picture of the last one goes at once, and the new one gets its own.
        QVERIFY(window.openImageFile(path("b.jpg"), false));
        QVERIFY(canvas->wholeSource().isNull());
        QVERIFY(waitUntil([&] { return !canvas->wholeSource().isNull(); }));
        QVERIFY(qAbs(qRed(canvas->wholeSource().pixel(10, 10)) - 128) < 8);
    }

    void photoWithinTheBoxIsNotDecodedAgain()
    {
        QVERIFY(writeImage(path("small.jpg"), Qt::darkGreen, QSize(1200, 800)));
        MainWindow window;
        QVERIFY(window.openImageFile(path("small.jpg"), false));
        QVERIFY(waitUntil([&] { return !window.currentImage().isNull() && idle(window); }));
        QTest::qWait(400); // past the dwell of a photo opened on its own
        QVERIFY(!window.isWholeDecodeScheduled());
        QVERIFY(!window.isWholeDecodeRunning());
        QVERIFY(window.canvas()->wholeSource().isNull());
    }

    void steppingLengthensTheDwell()
    {
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            QVERIFY(writeImage(path(name), Qt::darkCyan, kLargePhoto));
        MainWindow window;
        // Each clock starts before an open and is read after the next one: the time between the two opens is
        // at most that. Opens closer together than 2 s are steps.
        QElapsedTimer sinceA;
        sinceA.start();
        QVERIFY(window.openImageFile(path("a.jpg"), false));
        const int fresh = window.wholeDecodeDwell();
        QVERIFY2(fresh < 500, qPrintable(QString::number(fresh)));
        // Two opens a moment apart are steps: a photo counts as looked at only well after the next step
        // would have come at that pace.
        QTest::qWait(100);
        QElapsedTimer sinceB;
        sinceB.start();
        QVERIFY(window.openImageFile(path("b.jpg"), false));
        if (const qint64 took = sinceA.elapsed(); took >= 2000)
            QSKIP(qPrintable(QStringLiteral("Two opens meant 100 ms apart took %1 ms on this busy machine: no step")
                                 .arg(took)));
        QVERIFY(window.wholeDecodeDwell() >= 700);
        QTest::qWait(1000);
        QVERIFY(window.openImageFile(path("c.jpg"), false));
        if (const qint64 took = sinceB.elapsed(); took >= 2000)
            QSKIP(qPrintable(QStringLiteral("Two opens meant 1 s apart took %1 ms on this busy machine: no step")
                                 .arg(took)));
        QVERIFY2(window.wholeDecodeDwell() >= 1500, qPrintable(QString::number(window.wholeDecodeDwell())));
        // A step lets go of the whole picture and cancels a running or scheduled whole decode.
        QVERIFY(waitUntil([&] { return window.isWholeDecodeScheduled() || window.isWholeDecodeRunning()
                                      || !window.canvas()->wholeSource().isNull(); }));
        QVERIFY(window.openImageFile(path("a.jpg"), false));
        QVERIFY(window.canvas()->wholeSource().isNull());
    }
};

QTEST_MAIN(TestMainWindowWholeDecode)
#include "tst_mainwindowwholedecode.moc"
