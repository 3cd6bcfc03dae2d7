/*
 * Checks that exporting a decoded frame writes a PNG with identical pixels or fails with the
 * expected message, and that the source media stay as they were either way. exportFrame runs once
 * for each row of exportFrame_data in a fresh temporary folder and compares the folder's file list
 * and the source bytes from before and after the call. Two short tests cover a caller without an
 * error string and the pool returned by mediaExportPool.
 */
#include "media/mediaexport.h"
#include "support/motionfixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

// The factors keep each channel within a byte: x stops at 63, giving red 252, and y at 39, giving
// green 234. Alpha is a constant 200, so an export that drops transparency fails the comparison in
// exportFrame.
QImage sampleFrame()
{
    QImage image(64, 40, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 6, 128, 200));
    return image;
}

} // namespace

class MediaExportTest : public QObject
{
    Q_OBJECT

private slots:
    void exportFrame_data()
    {
        QTest::addColumn<QString>("target");   // relative to the test folder; "<source>" = the first source
        QTest::addColumn<bool>("nullImage");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("error");    // empty = success; "*" = any error text

        QTest::newRow("png") << QStringLiteral("out.png") << false << false << QString();
        QTest::newRow("PNG in capitals") << QStringLiteral("out.PNG") << false << false << QString();
        QTest::newRow("over an older export") << QStringLiteral("older.png") << false << false << QString();
        QTest::newRow("jpg") << QStringLiteral("out.jpg") << false << false
                             << QStringLiteral("Use the PNG extension for a frame export");
        QTest::newRow("no suffix") << QStringLiteral("out") << false << false
                                   << QStringLiteral("Use the PNG extension for a frame export");
        // This row and the next three reach a source directly, through a link and through a path
        // with "..", so comparing plain path strings would miss the last two.
        QTest::newRow("the source itself") << QStringLiteral("source.png") << false << false
                                           << QStringLiteral("The original media cannot be overwritten");
        QTest::newRow("the second source") << QStringLiteral("second.png") << false << false
                                           << QStringLiteral("The original media cannot be overwritten");
        QTest::newRow("the source through a link") << QStringLiteral("link.png") << false << false
                                                   << QStringLiteral("The original media cannot be overwritten");
        QTest::newRow("the source by another spelling") << QStringLiteral("sub/../source.png") << false << false
                                                        << QStringLiteral("The original media cannot be overwritten");
        QTest::newRow("no image") << QStringLiteral("out.png") << true << false
                                  << QStringLiteral("No decoded frame available");
        QTest::newRow("cancelled") << QStringLiteral("out.png") << false << true << QStringLiteral("Cancelled");
        QTest::newRow("missing folder") << QStringLiteral("absent/out.png") << false << false << QStringLiteral("*");
    }

    void exportFrame()
    {
        QFETCH(QString, target);
        QFETCH(bool, nullImage);
        QFETCH(bool, cancelled);
        QFETCH(QString, error);

        QTemporaryDir dir;
        QDir folder(dir.path());
        QVERIFY(folder.mkdir(QStringLiteral("sub")));
        const QString source = folder.filePath(QStringLiteral("source.png"));
        const QString second = folder.filePath(QStringLiteral("second.png"));
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(source));
        QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(second));
        QVERIFY(QFile::link(source, folder.filePath(QStringLiteral("link.png"))));
        {
            // These five bytes are no PNG, and a successful export must decode, so the row that
            // targets this file passes only if they are replaced. The block closes the file before
            // the folder is listed.
            QFile older(folder.filePath(QStringLiteral("older.png")));
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("stale");
        }
        const QByteArray sourceBytes = motionfixtures::readFile(source);
        const QByteArray secondBytes = motionfixtures::readFile(second);
        // Hidden files are listed too, so a temporary file left under a dot name shows up in the
        // comparison.
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        const QString output = folder.filePath(target);

        const CancelFlag flag = makeCancelFlag();
        if (cancelled)
            cancel(flag);
        // Starts non-empty so that a successful export has to clear it: message must then equal
        // the empty error.
        QString message = QStringLiteral("stale");
        const bool ok = exportMediaFrame(nullImage ? QImage() : sampleFrame(), output, {source, second}, flag, &message);

        QCOMPARE(ok, error.isEmpty());
        if (error == QLatin1String("*"))
            QVERIFY(!message.isEmpty());
        else
            QCOMPARE(message, error);
        // The sources are never touched, and a failed export leaves no file of its own behind.
        QCOMPARE(motionfixtures::readFile(source), sourceBytes);
        QCOMPARE(motionfixtures::readFile(second), secondBytes);
        QStringList after = folder.entryList(QDir::Files | QDir::Hidden);
        if (ok) {
            QImageReader reader(output);
            QCOMPARE(reader.format(), QByteArray("png"));
            const QImage written = reader.read();
            QCOMPARE(written.convertToFormat(QImage::Format_ARGB32), sampleFrame());
            // The output is dropped from both lists because it may have existed before: older.png
            // is in both, out.png only in after. The remaining files must be the same.
            after.removeAll(QFileInfo(output).fileName());
            QStringList expected = before;
            expected.removeAll(QFileInfo(output).fileName());
            QCOMPARE(after, expected);
        } else {
            QCOMPARE(after, before);
        }
    }

    void nullErrorTextIsAllowed()
    {
        // A null image makes the call fail, and failure is the path that has a message to store,
        // so the null pointer is really exercised.
        QVERIFY(!exportMediaFrame(QImage(), QStringLiteral("/tmp/x.png"), {}, {}, nullptr));
    }

    void onePoolForTheProcess()
    {
        QThreadPool *pool = mediaExportPool();
        QVERIFY(pool);
        QCOMPARE(mediaExportPool(), pool);
        QCOMPARE(pool->objectName(), QStringLiteral("viewerExportPool"));
        QCOMPARE(pool->maxThreadCount(), 1);
        // As a child of the application object the pool is destroyed with it, after waiting for
        // running work.
        QCOMPARE(pool->parent(), QCoreApplication::instance());
        QCOMPARE(QCoreApplication::instance()->findChildren<QThreadPool *>(QStringLiteral("viewerExportPool")).size(), 1);
    }
};

// Creates the QCoreApplication that the pool test expects as parent; QImage needs no GUI
// application.
QTEST_GUILESS_MAIN(MediaExportTest)
#include "tst_mediaexport.moc"
