#include "media/pixelbufferpool.h"

#include <QColorSpace>
#include <QtTest>

class TestPixelBufferPool : public QObject
{
    Q_OBJECT

private slots:
    // A large buffer let go of is handed out again for a picture of about its size; small pictures come from
    // the ordinary heap.
    void largeBuffersAreReused()
    {
        const QSize size(2000, 1500); // 12 MB
        const uchar *first = nullptr;
        {
            QImage image = pixel_buffers::allocate(size);
            QVERIFY(!image.isNull());
            QCOMPARE(image.size(), size);
            QCOMPARE(image.format(), QImage::Format_RGB32);
            image.fill(Qt::red);
            first = image.constBits();
        }
        QVERIFY(pixel_buffers::pooledBytes() >= qint64(size.width()) * size.height() * 4);
        const QImage again = pixel_buffers::allocate(QSize(1990, 1500));
        QCOMPARE(again.constBits(), first);

        const QImage small = pixel_buffers::allocate(QSize(64, 64));
        QVERIFY(!small.isNull());
        QCOMPARE(small.size(), QSize(64, 64));
    }

    // Released, the kept buffers are gone; a buffer still in use is kept again when its image lets go of it.
    void releasedBuffersAreGone()
    {
        QImage inUse = pixel_buffers::allocate(QSize(2000, 1500));
        { const QImage kept = pixel_buffers::allocate(QSize(1800, 1500)); }
        QVERIFY(pixel_buffers::pooledBytes() > 0);
        pixel_buffers::releaseKept();
        QCOMPARE(pixel_buffers::pooledBytes(), qint64(0));
        inUse = QImage();
        QVERIFY(pixel_buffers::pooledBytes() >= qint64(2000) * 1500 * 4);
    }

    // A view shares the pixels of the rectangle and keeps the whole picture alive.
    void viewSharesThePixels()
    {
        QImage whole = pixel_buffers::allocate(QSize(1500, 1200));
        whole.fill(Qt::blue);
        whole.setPixel(700, 500, qRgb(1, 2, 3));
        whole.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QImage part = pixel_buffers::view(whole, QRect(600, 400, 300, 200));
        QCOMPARE(part.size(), QSize(300, 200));
        QCOMPARE(part.pixel(100, 100), qRgb(1, 2, 3));
        QCOMPARE(part.colorSpace(), whole.colorSpace());
        whole = QImage();
        QCOMPARE(part.pixel(100, 100), qRgb(1, 2, 3));
        QCOMPARE(part.pixel(0, 0), QColor(Qt::blue).rgb());
        QVERIFY(pixel_buffers::view(part, QRect(400, 0, 10, 10)).isNull()); // outside
    }
};

QTEST_MAIN(TestPixelBufferPool)
#include "tst_pixelbufferpool.moc"
