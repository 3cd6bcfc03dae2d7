/*
 * Decodes the two built-in animations with QImageReader and compares what comes out with their
 * description. Each row supplies the encoded bytes, the expected format and a colour tolerance,
 * and one test method reads both frames in order.
 */
#include "selftest/animationfixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

// The animations the self-test plays must be what they claim: two 16 × 16 frames of 150 ms, red then blue,
// looping without end, in the format their file name gives.
class AnimationFixturesTest : public QObject
{
    Q_OBJECT

private slots:
    void framesAsDescribed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        // Largest difference allowed in each colour channel: with 24, a red of 231 still passes
        // for 255, while the GIF must match exactly.
        QTest::addColumn<int>("tolerance"); // the WebP frames are lossy
        QTest::newRow("gif") << animation_fixtures::gif() << QByteArray("gif") << 0;
        QTest::newRow("webp") << animation_fixtures::webp() << QByteArray("webp") << 24;
    }

    void framesAsDescribed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QFETCH(int, tolerance);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // The reader is given no format or file name, so this is what it detects from the bytes
        // themselves.
        QCOMPARE(reader.format(), format);
        QVERIFY(reader.supportsAnimation());
        QCOMPARE(reader.imageCount(), 2);
        // QImageReader reports endless looping as a negative count; zero is accepted too, and a
        // positive, finite count fails.
        QVERIFY2(reader.loopCount() < 0 || reader.loopCount() == 0, qPrintable(QString::number(reader.loopCount())));
        const QList<QColor> colours{QColor(255, 0, 0), QColor(0, 0, 255)};
        for (const QColor &expected : colours) {
            const QImage frame = reader.read();
            QVERIFY2(!frame.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(frame.size(), QSize(16, 16));
            // Asked after read(), the delay belongs to the frame just decoded, so the order of
            // these calls matters.
            QCOMPARE(reader.nextImageDelay(), 150);
            const QColor centre = frame.pixelColor(8, 8);
            QVERIFY2(qAbs(centre.red() - expected.red()) <= tolerance && qAbs(centre.green() - expected.green()) <= tolerance
                         && qAbs(centre.blue() - expected.blue()) <= tolerance,
                     qPrintable(centre.name()));
        }
    }
};

QTEST_MAIN(AnimationFixturesTest)
#include "tst_animationfixtures.moc"
