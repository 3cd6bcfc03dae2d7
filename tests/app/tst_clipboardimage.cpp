#include "app/clipboardimage.h"
#include "support/clipboardpicture.h"
#include "support/inkjpeg.h"
#include "support/jpegsegments.h"
#include "support/mpffixture.h"
#include "support/photofixtures.h"
#include "support/rgbprofiles.h"

#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTransform>

#include <memory>

namespace {

// A photo-like picture with an alpha channel that changes across it.
QImage translucent(int width, int height)
{
    QImage image = photo_fixtures::detailedPicture(width, height).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), (x * 7 + y * 3) % 256);
    }
    return image;
}

// The pixels as 32-bit ARGB, so that pictures of different formats compare by what they show.
QImage comparable(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// What QImage::save writes for the picture, decoded again: the reference for everything but the compression.
QImage savedByQt(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QImage::fromData(bytes, "PNG");
}

// The copy pool finishes what it has, and the results reach the GUI thread.
void settleCopies()
{
    if (auto *pool = qApp->findChild<QThreadPool *>(QStringLiteral("viewerClipboardPool")))
        pool->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

QByteArray iccApp2(const QByteArray &profile)
{
    return jpegsegments::segment(0xE2, QByteArray("ICC_PROFILE\0", 12) + QByteArray("\x01\x01", 2) + profile);
}

} // namespace

class TestClipboardImage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        settleCopies();
        clipboard_image::setCodingHookForTesting(nullptr);
    }

    // The PNG is the picture pixel for pixel, with the colour space and resolution that Qt's writer gives it,
    // whether it is coded in one strip or in many side by side.
    void pngHoldsTheExactPicture_data()
    {
        QTest::addColumn<QImage>("picture");
        QImage p3 = photo_fixtures::detailedPicture(300, 200);
        p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QImage srgb = photo_fixtures::detailedPicture(1600, 1400); // four strips
        srgb.setColorSpace(QColorSpace(QColorSpace::SRgb));
        srgb.setDotsPerMeterX(5906);
        srgb.setDotsPerMeterY(3937);
        QImage grey(257, 131, QImage::Format_Grayscale8);
        for (int y = 0; y < grey.height(); ++y) {
            for (int x = 0; x < grey.width(); ++x)
                grey.scanLine(y)[x] = uchar((x * 3 + y * 5) % 256);
        }
        QImage wide(800000, 2, QImage::Format_RGB32); // each row longer than a strip
        for (int y = 0; y < wide.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(wide.scanLine(y));
            for (int x = 0; x < wide.width(); ++x)
                line[x] = qRgb(x % 251, (x / 251) % 256, y * 100);
        }
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(qRgb(12, 34, 56));
        QTest::newRow("photo in sRGB, several strips") << srgb;
        QTest::newRow("photo in Display P3") << p3;
        QTest::newRow("translucent, several strips") << translucent(1200, 1300);
        QTest::newRow("premultiplied, as the editor draws") << translucent(200, 100).convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("grey") << grey;
        QTest::newRow("rows longer than a strip") << wide;
        QTest::newRow("one pixel") << one;
    }

    void pngHoldsTheExactPicture()
    {
        QFETCH(QImage, picture);
        const QByteArray png = clipboard_image::encodePng(picture);
        QVERIFY(!png.isEmpty());
        const QImage decoded = QImage::fromData(png, "PNG");
        const QImage reference = savedByQt(picture);
        QCOMPARE(decoded.size(), picture.size());
        QCOMPARE(decoded.hasAlphaChannel(), picture.hasAlphaChannel());
        QVERIFY(comparable(decoded) == comparable(reference));
        QCOMPARE(decoded.colorSpace(), reference.colorSpace());
        QCOMPARE(decoded.dotsPerMeterX(), reference.dotsPerMeterX());
        QCOMPARE(decoded.dotsPerMeterY(), reference.dotsPerMeterY());
    }

    // The copy is coded on a worker before the clipboard gets it; serving the data then hands out those bytes
    // and codes nothing: no format is offered that Qt's clipboard would code when another program asks.
    void servingTheCopyCodesNothing()
    {
        clipboard_picture::CodingWatch watch;
        QObject owner;
        const QImage picture = photo_fixtures::detailedPicture(1600, 1200);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        bool copied = false;
        clipboard_image::Picture copy;
        copy.image = picture;
        clipboard_image::copy(&owner, copy, [&](bool done) { copied = done; });
        QTRY_VERIFY_WITH_TIMEOUT(copied, 120000);
        QVERIFY(watch.codings() >= 1);
        QCOMPARE(watch.onGuiThread(), 0);

        const int coded = watch.codings();
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        QVERIFY(data);
        QCOMPARE(data->formats(), QStringList{QStringLiteral("image/png")});
        QVERIFY(!data->hasImage());
        for (const QString &format : data->formats())
            QVERIFY(!data->data(format).isEmpty());
        // What a reader may ask for beyond that gets nothing, and nothing is coded for it.
        QVERIFY(data->data(QStringLiteral("image/bmp")).isEmpty());
        QVERIFY(data->imageData().isNull());
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
        QCOMPARE(watch.codings(), coded);
        QVERIFY(comparable(clipboard_picture::pasted()) == comparable(picture));
    }

    // While a copy codes, whatever comes later wins: another copy, a text copied, the owner dropping the copy
    // (a window that closes) or the owner going away. The dropped copy leaves no trace and says nothing.
    void laterCopyWins_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("another copy") << "copy";
        QTest::newRow("a text copied") << "text";
        QTest::newRow("the copy dropped") << "drop";
        QTest::newRow("the owner gone") << "owner";
    }

    void laterCopyWins()
    {
        QFETCH(QString, meanwhile);
        // The first coding waits at its start until the test lets it go.
        QSemaphore entered;
        QSemaphore gate;
        auto first = std::make_shared<QAtomicInt>(1);
        clipboard_image::setCodingHookForTesting([&entered, &gate, first] {
            if (first->testAndSetOrdered(1, 0)) {
                entered.release();
                gate.acquire();
            }
        });
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        auto *owner = new QObject;
        QPointer<QObject> guarded(owner);
        QImage older(320, 200, QImage::Format_RGB32);
        older.fill(Qt::red);
        bool olderDone = false;
        clipboard_image::Picture copy;
        copy.image = older;
        const CancelFlag token = clipboard_image::copy(owner, copy, [&](bool) { olderDone = true; });
        QVERIFY(entered.tryAcquire(1, 60000));

        QImage newer(200, 320, QImage::Format_RGB32);
        newer.fill(Qt::blue);
        bool newerCopied = false;
        if (meanwhile == QLatin1String("copy")) {
            copy.image = newer;
            clipboard_image::copy(owner, copy, [&](bool done) { newerCopied = done; });
        } else if (meanwhile == QLatin1String("text")) {
            QGuiApplication::clipboard()->setText(QStringLiteral("newer"));
        } else if (meanwhile == QLatin1String("drop")) {
            cancel(token);
        } else {
            delete owner;
        }
        gate.release();
        settleCopies();
        QVERIFY(!olderDone);
        if (meanwhile == QLatin1String("copy")) {
            QTRY_VERIFY_WITH_TIMEOUT(newerCopied, 60000);
            QVERIFY(comparable(clipboard_picture::pasted()) == comparable(newer));
        } else {
            QVERIFY(clipboard_picture::pasted().isNull());
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     meanwhile == QLatin1String("text") ? QStringLiteral("newer") : QStringLiteral("before"));
        }
        delete guarded.data();
    }

    // The file's own bytes go beside the PNG only when they show as this very picture wherever they are pasted.
    void fileBytesGoBesideOnlyWhenTheyShowAsDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shows");
        const QImage picture = photo_fixtures::detailedPicture(64, 48);
        const QByteArray jpeg = jpegsegments::minimalJpeg(picture);
        QTest::newRow("a plain JPEG") << jpeg << true;
        QTest::newRow("a grey JPEG") << jpegsegments::minimalJpeg(picture.convertToFormat(QImage::Format_Grayscale8))
                                     << true;
        QTest::newRow("Exif orientation 1") << jpegsegments::withSegments(jpeg, mpf_fixture::orientationExif(1))
                                            << true;
        QTest::newRow("Exif orientation 6, turned") << jpegsegments::withSegments(jpeg, mpf_fixture::orientationExif(6))
                                                    << false;
        QTest::newRow("an ICC profile") << jpegsegments::withSegments(jpeg, iccApp2(rgb_profiles::adobeRgb())) << false;
        QTest::newRow("CMYK") << ink_jpeg::write(picture, false) << false;
        QTest::newRow("more after the picture") << jpeg + QByteArray(4096, 'v') << false;
        QTest::newRow("cut short") << jpeg.left(jpeg.size() - 64) << false;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QTest::newRow("a PNG") << png << false;
    }

    void fileBytesGoBesideOnlyWhenTheyShowAsDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shows);
        QCOMPARE(clipboard_image::showsAsDecoded(bytes), shows);
    }

    // Through a copy: the JPEG beside the PNG for the picture as the file holds it; a turned picture is a PNG
    // alone, turned.
    void copyOffersTheFileOnlyUnturned_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("withFile");
        QTest::newRow("as the file holds it") << 0 << true;
        QTest::newRow("turned right") << 90 << false;
        QTest::newRow("turned around") << 180 << false;
        QTest::newRow("turned left") << 270 << false;
    }

    void copyOffersTheFileOnlyUnturned()
    {
        QFETCH(int, rotation);
        QFETCH(bool, withFile);
        const QByteArray file = jpegsegments::minimalJpeg(photo_fixtures::detailedPicture(96, 40));
        const QImage picture = QImage::fromData(file, "JPEG");
        QObject owner;
        bool copied = false;
        clipboard_image::Picture copy;
        copy.image = picture;
        copy.rotation = rotation;
        copy.fileBytes = file;
        clipboard_image::copy(&owner, copy, [&](bool done) { copied = done; });
        QTRY_VERIFY_WITH_TIMEOUT(copied, 60000);
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        QStringList formats{QStringLiteral("image/png")};
        if (withFile)
            formats << QStringLiteral("image/jpeg");
        QCOMPARE(data->formats(), formats);
        if (withFile)
            QCOMPARE(data->data(QStringLiteral("image/jpeg")), file);
        QVERIFY(comparable(clipboard_picture::pasted())
                == comparable(picture.transformed(QTransform().rotate(rotation))));
    }

    // A picture that cannot be coded says so and leaves the clipboard as it was.
    void aPictureThatCannotBeCodedLeavesTheClipboard()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QObject owner;
        bool answered = false;
        bool copied = true;
        clipboard_image::copy(&owner, clipboard_image::Picture(), [&](bool done) {
            answered = true;
            copied = done;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
        QVERIFY(!copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }
};

QTEST_MAIN(TestClipboardImage)
#include "tst_clipboardimage.moc"
