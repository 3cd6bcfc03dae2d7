// Where a JPEG's picture ends, as the walk over its segments and scans finds it among the bytes that follow it:
// a second picture, a picture inside a segment, the scans of a progressive picture, and a picture cut off before
// its EOI, which ends nowhere: it never takes a later picture's end for its own.

#include "media/cancelflag.h"
#include "media/jpegmarkers.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray jpeg(const QSize &size, int quality, bool progressive = false)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(quint32(size.width() * 31 + size.height()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(int(random.bounded(256)), x * 255 / size.width(), y * 255 / size.height()));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

// The picture with an APP1 segment that holds `inside` after its SOI.
QByteArray withSegment(const QByteArray &picture, const QByteArray &inside)
{
    QByteArray length(2, Qt::Uninitialized);
    qToBigEndian(quint16(inside.size() + 2), length.data());
    return picture.left(2) + QByteArray("\xff\xe1", 2) + length + inside + picture.mid(2);
}

qint64 imageEnd(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return jpeg_markers::imageEnd(buffer, CancelFlag());
}

} // namespace

class TestJpegMarkers : public QObject
{
    Q_OBJECT

private slots:
    void imageEnd_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("end");
        const QByteArray small = jpeg(QSize(64, 48), 80);
        // Larger than the length a walk would read from the next picture's first segment marker.
        const QByteArray large = jpeg(QSize(400, 300), 97);
        QVERIFY(large.size() > 0x10000);
        const QByteArray cutOff = small.left(small.size() - 2);
        const QByteArray progressive = jpeg(QSize(120, 90), 85, true);
        const QByteArray holding = withSegment(large, QByteArray("Exif\0\0", 6) + small);
        QTest::newRow("one picture") << small << qint64(small.size());
        QTest::newRow("a second picture after it") << small + large << qint64(small.size());
        QTest::newRow("a picture inside a segment") << holding + small << qint64(holding.size());
        QTest::newRow("progressive scans") << progressive + small << qint64(progressive.size());
        QTest::newRow("cut off") << cutOff << qint64(-1);
        QTest::newRow("cut off, a large picture after it") << cutOff + large << qint64(-1);
        QTest::newRow("cut off, small pictures after it") << cutOff + small + small << qint64(-1);
        QTest::newRow("cut off, its like after it") << cutOff + cutOff + cutOff << qint64(-1);
    }

    void imageEnd()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, end);
        QCOMPARE(::imageEnd(bytes), end);
    }
};

QTEST_MAIN(TestJpegMarkers)
#include "tst_jpegmarkers.moc"
