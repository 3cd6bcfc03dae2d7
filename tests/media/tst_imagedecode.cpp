/*
 * Checks image loading end to end: fixtures are encoded, damaged or assembled at run time, loaded
 * through the viewer's entry points, and compared with pixels computed from the formula that drew
 * them or with a second decode by another route. The functions ending in _data fill tables of
 * inputs and expected results, and the function of the same name runs once per row. Fixtures live
 * in one temporary directory, while TMPDIR points the decoders at a second one, which is inspected
 * after each run for leftovers. Several tests call external encoders, and the memory bounds are
 * measured through Linux's /proc.
 */
#include "media/decodegeometry.h"
#include "media/imagedecode.h"
#include "media/imagepixelcache.h"
#include "media/jpegdecode.h"
#include "media/jpegerrors.h"

#include "support/cmykprofile.h"
#include "support/damagedjpeg.h"
#include "support/fixtureprogram.h"
#include "support/heiffixture.h"
#include "support/jpegsegments.h"
#include "support/photofixtures.h"
#include "support/pngfixture.h"
#include "support/streamedjpeg.h"
#include "support/tiffwriter.h"
#include "support/zipwriter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QThread>
#include <QtEndian>
#include <QtTest>

using photo_fixtures::detailedPicture;

namespace {

// How a load is expected to be served. The test tables carry it as an int, and budgetRouting()
// derives its checks from it: ScaledRead and Streamed imply a downscaled result, Streamed implies
// a pixel cache when one is allowed, and TooLarge implies an error and no image.
enum Route { FullRead, ScaledRead, Streamed, TooLarge };

// Inserts an Exif block holding nothing but the orientation tag (0x0112) and leaves the coded
// pixels as they are. The turning seen in a result is therefore the loader's work. Orientations 5
// to 8 swap width and height when shown, 2 to 4 keep them.
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    TiffIfd ifd0;
    ifd0.shortValue(0x0112, quint16(orientation));
    return jpegsegments::withSegments(jpeg, jpegsegments::exifApp1(tiffwriter::exifBlock(ifd0, tiffwriter::BigEndian)));
}

// A smooth picture with distinct corners, so orientation and crops can be told apart.
QImage testPicture(int width, int height)
{
    // RGB32 stores one 32-bit QRgb per pixel, which is what lets a scan line be written through a
    // QRgb pointer below.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Red runs from 0 at the left to 255 at the right, green likewise from top to bottom, and
        // blue stays at 128. At x = 150 of 300 red is 150 * 255 / 299 = 127. qMax keeps the
        // divisor at 1 for a picture one pixel wide or high.
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 128);
    }
    return image;
}

// Mean absolute difference over the red, green and blue values of two images, cut to a whole
// number: a mean of 1.9 returns 1, so a check for <= 1 accepts means below 2. Alpha is ignored.
// The images must not be empty, because their pixel count is the divisor.
int meanDifference(const QImage &a, const QImage &b)
{
    // 1000 lies beyond the largest possible mean of 255, so a size mismatch fails whatever
    // threshold the caller applies.
    if (a.size() != b.size())
        return 1000;
    // The sum needs 64 bits: a 6000 x 4000 pair could reach 24,000,000 * 3 * 255, over 18 billion.
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return int(total / (qint64(a.width()) * a.height() * 3));
}

// Runs an external program and prints its error as a warning, so that the test log says why a
// fixture is absent. Callers wrap it in QVERIFY: a tool that cannot do its work fails the test, it
// does not skip it.
bool runTool(const QString &program, const QStringList &arguments)
{
    fixture_program::Options options;
    options.mergeOutput = true;
    QString error;
    if (!fixture_program::run(program, arguments, &error, nullptr, options)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}


// An APP2 segment carrying a whole ICC profile in one chunk.
QByteArray iccApp2(const QByteArray &profile)
{
    // The length of 12 takes in the literal's terminating zero, which belongs to the ICC marker's
    // identifier. The two bytes after it say chunk 1 of 1. A JPEG segment holds at most 65,533
    // bytes after its length field, so the profile may be no longer than 65,519 bytes.
    return jpegsegments::segment(0xe2, QByteArray("ICC_PROFILE", 12) + char(1) + char(1) + profile);
}

// The largest difference of one channel between two equally large images, in the rectangle `inside` only.
int largestDifference(const QImage &a, const QImage &b, const QRect &inside)
{
    // Reports the worst channel where meanDifference() averages, so that one wrong row or pixel
    // cannot disappear in a large picture. The rectangle must lie inside both images, since pixels
    // are read without a check. An empty rectangle compares nothing and gives 0, the same answer
    // as equal images.
    int worst = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = qMax(worst, qMax(qAbs(qRed(p) - qRed(q)), qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)))));
        }
    return worst;
}

// The peak of this process's resident memory, in KiB, since it was last reset; 0 where it cannot be read.
qint64 peakResidentKib()
{
    // The kernel tracks this high-water mark for the process, so a buffer that was allocated,
    // filled and freed again during a load still shows in it. Reading the current resident size
    // after the load would miss such a buffer.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   51200 kB" loses its first six characters, is trimmed to "51200
        // kB", and the part before the space is converted to 51200.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Sets the peak of the resident memory back to what is resident now; false where it cannot be.
bool resetPeakResident()
{
    // Writing 5 to clear_refs tells Linux to reset the peak of the resident set. QFile buffers the
    // byte and hands it to the kernel when it is closed by its destructor, so the reset takes
    // place as this function returns and before the caller reads its starting value.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

// Qt Test calls the private slots in the order of their declaration, with initTestCase() before
// them and cleanup() after each run of a test function, once per data row. The object, and with it
// both directories, lives through the whole run, so tests share the fixture directory and a
// repeated file name replaces the earlier file.
class TestImageDecode : public QObject
{
    Q_OBJECT

private:
    // Holds the fixtures. Nothing clears it between tests; it is removed with its contents when
    // the test object is destroyed, which is why the tests with huge files delete theirs
    // themselves.
    QTemporaryDir m_dir;
    // Becomes TMPDIR in initTestCase(). Being separate from the fixtures, it contains what the
    // decoders put there, so leftovers can be found by listing it.
    QTemporaryDir m_temp;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes an image into the fixture directory and returns its full path, or an empty string
    // when the writer fails, which callers check before loading. Without a format the writer goes
    // by the suffix of the name; with one, the format decides.
    QString saveImage(const QString &name, const QImage &image, const char *format = nullptr, int quality = 95)
    {
        const QString file = path(name);
        QImageWriter writer(file, format);
        writer.setQuality(quality);
        return writer.write(image) ? file : QString();
    }

    // Writes raw bytes and returns the full path, or an empty string on failure. Opening with
    // WriteOnly truncates, so a shorter fixture leaves no tail of a longer one of the same name.
    // The file is closed when this function returns, so its bytes are flushed before the caller
    // loads it.
    QString saveBytes(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }

    // Encodes in memory with Qt's JPEG writer at quality 95. Tests that patch markers build on its
    // output: twelveBitJpegIsUnsupported() expects a baseline frame (FF C0) of 8-bit samples in it
    // and checks for both.
    QByteArray jpegBytes(const QImage &image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 95);
        return bytes;
    }

    // Lists what the decoders left in TMPDIR under their two name patterns. Directories are
    // included along with files, because an extracted LIVP cover sits in a directory of its own.
    // The patterns have to follow the names the decoders use, or cleanup() would find nothing to
    // report.
    QStringList tileFiles() const
    {
        return QDir(m_temp.path()).entryList({QStringLiteral("orvex-pixels-*"), QStringLiteral("orvex-livp-*")},
                                            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

private slots:
    // Must run before the first load: from here on temporary files go where tileFiles() looks.
    // Both directories were created with the test object, under the previous temporary path, so
    // neither ends up inside the other.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_temp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }

    // Runs after each data row, when the local results of the test function have been destroyed. A
    // pixel cache or extracted cover still on disk then has outlived its owner, and the run fails
    // with the names of the leftovers.
    void cleanup() { QVERIFY2(tileFiles().isEmpty(), qPrintable(tileFiles().join(QLatin1Char(' ')))); }

    // The decision rests on the name alone, since none of these files exists. Letter case does not
    // matter, and the last suffix counts: "b.heic.png" is a PNG by name, and a bare "heic" has no
    // suffix at all.
    void nativeSuffixes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("native");
        QTest::newRow("heic") << "/a/b.heic" << true;
        QTest::newRow("upper case") << "/a/b.HEIC" << true;
        QTest::newRow("heif") << "b.heif" << true;
        QTest::newRow("hif") << "b.Hif" << true;
        QTest::newRow("avif") << "b.avif" << true;
        QTest::newRow("livp") << "b.LIVP" << true;
        QTest::newRow("jpeg") << "b.jpg" << false;
        QTest::newRow("no suffix") << "heic" << false;
        QTest::newRow("double suffix") << "b.heic.png" << false;
    }
    void nativeSuffixes()
    {
        QFETCH(QString, file);
        QFETCH(bool, native);
        QCOMPARE(isNativeImageFile(file), native);
        // Compares the order of the list as well as its contents.
        QCOMPARE(nativeImageSuffixes(), QStringList({"heic", "heif", "hif", "avif", "livp"}));
    }

    // Each row pairs a memory budget in bytes and a box in pixels with the route the load should
    // take. The budget is inclusive: at 240,000 bytes the PNG is read whole, at 239,999 it is
    // streamed.
    void budgetRouting_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("maxDimension");
        QTest::addColumn<bool>("allowCache");
        QTest::addColumn<int>("route");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QSize>("scalingSize");
        // The picture is 300 x 200: 240,000 bytes decoded.
        QTest::newRow("PNG in budget") << "png" << qint64(240000) << 4096 << true << int(FullRead) << QSize(300, 200) << QSize();
        // The full image is kept and a second, smaller one comes with it. Fitted into 100 x 100,
        // 300 x 200 becomes 100 x 66, because 200 * 100 / 300 = 66.7 is cut to 66.
        QTest::newRow("PNG in budget, larger than the box") << "png" << qint64(1 << 20) << 100 << true << int(FullRead)
                                                            << QSize(300, 200) << QSize(100, 66);
        QTest::newRow("PNG over budget streams with cache") << "png" << qint64(239999) << 100 << true << int(Streamed)
                                                            << QSize(100, 66) << QSize();
        // Without permission for a cache the preview is the same, but the result carries no pixel
        // cache.
        QTest::newRow("PNG over budget streams without cache") << "png" << qint64(1000) << 100 << false << int(Streamed)
                                                               << QSize(100, 66) << QSize();
        // A JPEG over budget takes another way than a PNG: it is reduced as it is read, so there
        // is no cache even though the row allows one.
        QTest::newRow("JPEG over budget is read scaled") << "jpeg" << qint64(1000) << 100 << true << int(ScaledRead)
                                                         << QSize(100, 66) << QSize();
        // The box does not make the picture smaller, so it is read at full size although 240,000
        // bytes exceed the budget of 1000.
        QTest::newRow("JPEG over budget inside the box") << "jpeg" << qint64(1000) << 4096 << true << int(FullRead)
                                                         << QSize(300, 200) << QSize();
        QTest::newRow("maximum clamped to 4096") << "jpeg" << qint64(1000) << 100000 << true << int(FullRead)
                                                 << QSize(300, 200) << QSize();
        // A negative maximum counts as 1. Fitting 300 x 200 into one pixel would give a height of
        // 200 / 300 = 0; the expected 1 x 1 shows that a side does not drop below one pixel.
        QTest::newRow("maximum clamped to 1") << "jpeg" << qint64(1000) << -5 << true << int(ScaledRead) << QSize(1, 1) << QSize();
        QTest::newRow("BMP in budget") << "bmp" << qint64(240000) << 4096 << true << int(FullRead) << QSize(300, 200) << QSize();
        // The same picture one byte over budget: a BMP is neither streamed nor read scaled, so the
        // load ends in an error although the size is already known.
        QTest::newRow("BMP over budget is too large") << "bmp" << qint64(239999) << 4096 << true << int(TooLarge) << QSize() << QSize();
    }
    // The size of the source is expected on all routes, also when the picture is refused. The
    // refusal for size carries a text but leaves failureKind at 0, so it is told apart by its text
    // and not by its kind.
    void budgetRouting()
    {
        QFETCH(QString, format);
        QFETCH(qint64, budget);
        QFETCH(int, maxDimension);
        QFETCH(bool, allowCache);
        QFETCH(int, route);
        QFETCH(QSize, imageSize);
        QFETCH(QSize, scalingSize);
        const QString file = saveImage("route." + format, testPicture(300, 200), format.toLatin1().constData());
        QVERIFY(!file.isEmpty());
        const LoadedImage result = loadViewerImage(file, maxDimension, budget, allowCache, CancelFlag());
        QCOMPARE(result.sourceSize, QSize(300, 200));
        QVERIFY(result.motion == MotionPhotoInfo());
        QVERIFY(!result.animated);
        QCOMPARE(result.failureKind, 0);
        if (route == TooLarge) {
            QVERIFY(result.image.isNull());
            QCOMPARE(result.error, QStringLiteral("This image is too large for a full decode"));
            return;
        }
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), imageSize);
        // A null QImage reports 0 x 0, while the default QSize in the table is -1 x -1. The
        // conversion lets QSize() in a row mean "no scaling source".
        QCOMPARE(result.scalingSource.size(), scalingSize.isValid() ? scalingSize : QSize(0, 0));
        QCOMPARE(result.downscaled, route == ScaledRead || route == Streamed);
        QCOMPARE(bool(result.pixelCache), route == Streamed && allowCache);
        QCOMPARE(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        // In the 100 x 66 preview, pixel (50, 33) corresponds to x = 50 * 300 / 100 = 150 and y =
        // 33 * 200 / 66 = 100 of the source. Forcing the alpha bits makes the comparison one of
        // colour alone, whatever the preview's format keeps there.
        if (route == Streamed) // the preview samples the nearest source pixel
            QCOMPARE(result.image.pixel(50, 33) | 0xff000000, testPicture(300, 200).pixel(150, 100));
    }

    // A PNG that is cut off still shows the rows it has. The budget of 96 MiB is far above the
    // 80,000 bytes of this picture, so size alone does not send it to the streaming decoder; the
    // damage does.
    void pngReaderFailureFallsBackToStreaming()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(200, 100);
        picture.compressionLevel = 0;
        // A row takes 200 * 4 bytes plus one filter byte, 801 in all, so 50 rows make 40,050
        // bytes. With compression level 0 the bytes are stored unshrunk, and the cut falls near
        // row 50 instead of at an unpredictable place.
        picture.truncateImageDataAfter = 50 * (200 * 4 + 1);
        QVERIFY(png_fixture::write(path(QStringLiteral("cut.png")), picture));
        const LoadedImage result = loadViewerImage(path(QStringLiteral("cut.png")), 4096, 96 << 20, false, CancelFlag());
        QVERIFY(result.partial);
        QCOMPARE(result.error, QStringLiteral("Incomplete PNG data"));
        // Rows 10 and 90 lie well on either side of the cut, so the few bytes of zlib framing do
        // not matter. What was decoded has its exact colour; what is missing is fully transparent.
        QCOMPARE(result.image.pixel(3, 10), png_fixture::patternPixel(3, 10, true));
        QCOMPARE(qAlpha(result.image.pixel(3, 90)), 0);

        // An interlaced PNG: read by Qt's reader within budget, by the streaming decoder beyond it.
        png_fixture::Picture interlaced = png_fixture::patternPicture(40, 30);
        // The picture needs 40 * 30 * 4 = 4800 bytes, so a budget of 1 MiB reads it whole and one
        // of 100 bytes streams it. Row 29 is odd and is filled by the seventh and last Adam7 pass;
        // its last pixel is right only if the decoder went through all passes.
        interlaced.interlaced = true;
        QVERIFY(png_fixture::write(path(QStringLiteral("adam7.png")), interlaced));
        const LoadedImage read = loadViewerImage(path(QStringLiteral("adam7.png")), 4096, 1 << 20, true, CancelFlag());
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        QCOMPARE(read.image.pixel(39, 29), png_fixture::patternPixel(39, 29, true));
        const LoadedImage streamed = loadViewerImage(path(QStringLiteral("adam7.png")), 4096, 100, true, CancelFlag());
        QVERIFY2(streamed.error.isEmpty(), qPrintable(streamed.error));
        QCOMPARE(streamed.image.pixel(39, 29), png_fixture::patternPixel(39, 29, true));
    }

    // A chunk that claims more bytes than the file has must be refused ahead of the PNG readers,
    // which might otherwise try to allocate the claimed length. The rows vary the chunk type, its
    // place before or after the pixels, and the budget that chooses the reader.
    void overdeclaredPngChunkIsRefusedBeforeAnyReader_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("afterImageData");
        QTest::addColumn<qint64>("budget");
        // Qt's reader meets a chunk in front of the image data while it reads the size, one behind it while
        // it reads the pixels; beyond the budget the streaming decoder takes the file.
        QTest::newRow("text, Qt's reader") << QByteArray("tEXt") << false << qint64(96 << 20);
        QTest::newRow("suggested palette, Qt's reader") << QByteArray("sPLT") << false << qint64(96 << 20);
        QTest::newRow("text behind the pixels, Qt's reader") << QByteArray("zTXt") << true << qint64(96 << 20);
        QTest::newRow("text, streaming decoder") << QByteArray("iTXt") << false << qint64(0);
    }
    void overdeclaredPngChunkIsRefusedBeforeAnyReader()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, afterImageData);
        QFETCH(qint64, budget);
        // 0x40000000 is 1 GiB. PNG permits lengths up to 2^31 - 1, so the number is legal in
        // itself and can be judged wrong only against the size of the file.
        const QString file = saveBytes(QStringLiteral("overdeclared.png"),
                                       png_fixture::overdeclaredChunkPng(type, 0x40000000, afterImageData));
        QVERIFY(!file.isEmpty());
        const LoadedImage result = loadViewerImage(file, 4096, budget, true, CancelFlag());
        QCOMPARE(result.error, QStringLiteral("PNG ancillary chunk runs past the end of the file"));
        QCOMPARE(result.failureKind, int(LoadedImage::Damaged));
        QVERIFY(result.image.isNull());
        // The region entry point has to refuse with the same text, even for a single pixel.
        const LoadedImage region = loadViewerImageRegion(file, QRect(0, 0, 1, 1), 4096, CancelFlag());
        QCOMPARE(region.error, result.error);
        QVERIFY(region.image.isNull());
    }

    // 6000 x 4000 at four bytes is 96,000,000 bytes, just inside the budget of 96 MiB
    // (100,663,296). The full decode is kept, and since it is larger than the box a reduced copy
    // comes along: 4000 * 4096 / 6000 = 2730.7, cut to 2730. The result is not marked downscaled,
    // because its main image has the source's size.
    void keepsFullDecodeWithScalingSource()
    {
        const QString file = saveImage(QStringLiteral("6000x4000.jpg"), testPicture(6000, 4000), "jpeg", 80);
        const LoadedImage result = loadViewerImage(file, 4096, 96ll << 20, true, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), QSize(6000, 4000));
        QCOMPARE(result.scalingSource.size(), QSize(4096, 2730));
        QCOMPARE(result.sourceSize, QSize(6000, 4000));
        QVERIFY(!result.downscaled);
    }

    void largeJpegForDisplayIsReducedInTheDecoder()
    {
        // For display, within the budget but larger than the box: no full-size decode and no smooth downscale
        // after it, but the largest eighth of the picture that fits the box, straight from the decoder.
        const QString file = saveImage(QStringLiteral("6000x4000.jpg"), testPicture(6000, 4000), "jpeg", 80);
        const LoadedImage result = loadViewerImage(file, 4096, 96ll << 20, true, CancelFlag(), DecodePurpose::Display);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // Five eighths of 6000 x 4000 is 3750 x 2500. Six eighths would be 4500 wide and no longer
        // fit the box of 4096.
        QCOMPARE(result.image.size(), QSize(3750, 2500));
        QVERIFY(result.scalingSource.isNull());
        QCOMPARE(result.sourceSize, QSize(6000, 4000));
        QVERIFY(result.downscaled);
        QCOMPARE(result.image.format(), QImage::Format_RGB32);
        QCOMPARE(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));

        // A box smaller than an eighth: that eighth, smoothly scaled to fit.
        const LoadedImage tiny = loadViewerImage(file, 100, 96ll << 20, true, CancelFlag(), DecodePurpose::Display);
        // One eighth is 750 x 500, still larger than the box of 100, so a further scaling step
        // brings it to 100 x 66.
        QCOMPARE(tiny.image.size(), QSize(100, 66));
        QVERIFY(tiny.downscaled);
        // Inside the box: the whole picture.
        const QString small = saveImage(QStringLiteral("300x200.jpg"), testPicture(300, 200), "jpeg", 80);
        const LoadedImage whole = loadViewerImage(small, 4096, 96ll << 20, true, CancelFlag(), DecodePurpose::Display);
        QCOMPARE(whole.image.size(), QSize(300, 200));
        QVERIFY(!whole.downscaled);
    }

    // The expected corner follows from where the stored corners go. With orientation 6 the stored
    // bottom-left corner is shown at the top left, hence red 0 and green 255; with 8 it is the
    // stored top-right corner, hence red 255 and green 0. sourceSize is the size as shown, after
    // turning.
    void exifOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QSize>("sourceSize");
        QTest::addColumn<QRgb>("topLeft"); // colour expected at the displayed top-left corner
        // The stored picture is 300 x 200, red growing to the right, green downwards.
        QTest::newRow("normal") << 1 << false << QSize(300, 200) << QSize(300, 200) << qRgb(0, 0, 128);
        QTest::newRow("upside down") << 3 << false << QSize(300, 200) << QSize(300, 200) << qRgb(255, 255, 128);
        QTest::newRow("rotated 90") << 6 << false << QSize(200, 300) << QSize(200, 300) << qRgb(0, 255, 128);
        QTest::newRow("rotated 270") << 8 << false << QSize(200, 300) << QSize(200, 300) << qRgb(255, 0, 128);
        QTest::newRow("rotated 90, scaled") << 6 << true << QSize(100, 150) << QSize(200, 300) << qRgb(0, 255, 128);
        QTest::newRow("rotated 270, scaled") << 8 << true << QSize(100, 150) << QSize(200, 300) << qRgb(255, 0, 128);
        QTest::newRow("upside down, scaled") << 3 << true << QSize(150, 100) << QSize(300, 200) << qRgb(255, 255, 128);
    }
    // Runs each orientation through the full read and, for the scaled rows, through a budget of
    // 1000 bytes with a box of 150, so that both routes are seen to turn the picture. A shown size
    // of 200 x 300 fits that box as 100 x 150.
    void exifOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(bool, scaled);
        QFETCH(QSize, imageSize);
        QFETCH(QSize, sourceSize);
        QFETCH(QRgb, topLeft);
        const QString file = saveBytes(QStringLiteral("oriented-%1.jpg").arg(orientation),
                                       withExifOrientation(jpegBytes(testPicture(300, 200)), orientation));
        const LoadedImage result = loadViewerImage(file, scaled ? 150 : 4096, scaled ? 1000 : (96 << 20), false, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), imageSize);
        QCOMPARE(result.sourceSize, sourceSize);
        QCOMPARE(result.downscaled, scaled);
        // A pixel just inside the corner is compared with a tolerance of 12 per channel. The
        // colour ramps and JPEG rounding stay below that, while the four corners differ by 255 in
        // red or green. Blue is the same everywhere and cannot tell corners apart, so it is not
        // checked.
        const QRgb corner = result.image.pixel(1, 1);
        QVERIFY2(qAbs(qRed(corner) - qRed(topLeft)) < 12 && qAbs(qGreen(corner) - qGreen(topLeft)) < 12,
                 qPrintable(QStringLiteral("%1").arg(corner, 8, 16)));
    }

    // Complete files stand beside cut ones so that the partial flag is seen both set and unset.
    // The trailer row is complete too: what follows the end of the image must not make it look cut
    // off.
    void truncatedJpegIsPartial_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("keptPercent"); // of the file's bytes
        QTest::addColumn<bool>("partial");
        QTest::newRow("baseline, complete") << "baseline" << 100 << false;
        QTest::newRow("baseline, cut in the scan") << "baseline" << 60 << true;
        QTest::newRow("progressive, complete") << "progressive" << 100 << false;
        QTest::newRow("progressive, cut in a later scan") << "progressive" << 70 << true;
        QTest::newRow("restart markers, cut") << "restarts" << 50 << true;
        QTest::newRow("video after the image") << "trailer" << 100 << false;
    }
    // Qt's reader paints the rows a cut-off JPEG lacks grey and reports success: the record must say that
    // the file is incomplete, as it does for a cut-off PNG.
    void truncatedJpegIsPartial()
    {
        QFETCH(QString, kind);
        QFETCH(int, keptPercent);
        QFETCH(bool, partial);
        const QString source = path(QStringLiteral("source-%1.png").arg(kind));
        QVERIFY(testPicture(160, 120).save(source));
        const QString encoded = path(QStringLiteral("encoded-%1.jpg").arg(kind));
        QStringList arguments{source, QStringLiteral("-quality"), QStringLiteral("90")};
        if (kind == QLatin1String("progressive"))
            arguments << QStringLiteral("-interlace") << QStringLiteral("JPEG");
        if (kind == QLatin1String("restarts"))
            arguments << QStringLiteral("-define") << QStringLiteral("jpeg:restart-interval=2");
        QVERIFY(runTool(QStringLiteral("/usr/bin/convert"), arguments << encoded));
        QFile in(encoded);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // Multiplying as 64-bit keeps size * 100 from overflowing an int, which it would from
        // about 21 MB on. At 100 percent nothing is removed.
        bytes.truncate(int(qint64(bytes.size()) * keptPercent / 100));
        // The appended bytes look like the head of an MP4 file, followed by 0xff bytes, which in a
        // JPEG would introduce markers. The literal is split after \x18 because the f of ftyp is a
        // hexadecimal digit and would be taken into the escape; the length of 12 is given because
        // the text begins with zero bytes.
        if (kind == QLatin1String("trailer"))
            bytes += QByteArray("\0\0\0\x18" "ftypmp42", 12) + QByteArray(200, '\xFF');
        const QString file = saveBytes(QStringLiteral("cut-%1-%2.jpg").arg(kind).arg(keptPercent), bytes);

        const LoadedImage result = loadViewerImage(file, 4096, 96 << 20, false, CancelFlag());
        QVERIFY(!result.image.isNull());
        // A cut file keeps its declared size and still yields an image. Its error text accompanies
        // the picture instead of replacing it, and failureKind stays 0.
        QCOMPARE(result.image.size(), QSize(160, 120));
        QCOMPARE(result.partial, partial);
        QCOMPARE(result.error, partial ? QStringLiteral("Incomplete JPEG data") : QString());
        QCOMPARE(result.failureKind, 0);
    }

    // A JPEG whose data the decoder stops reading before its end, though the file goes on (a stray marker in
    // mid-scan, restart markers without a DRI, a DRI without markers, a restart marker of another number), or
    // whose coded data it leaves unread (a frame that declares fewer rows or columns than its scan codes, an
    // arithmetic-coded or progressive scan read out of step after one changed byte), is shown with the rest grey
    // and said to stop early: an edit may not replace it. It is not partial: the file is whole. A warning that
    // loses nothing (bytes that belong to no segment before the first scan, a few fill bytes before the end
    // marker, as cameras write them) says nothing. Both ways a photo is shown, whole and reduced in the decoder,
    // tell it.
    void jpegDataThatStopsEarlyIsTold_data()
    {
        // Each kind of damage is loaded at two sizes, because the whole and the reduced decode are
        // separate ways through the loader. The size in a row selects the way, and the row's name
        // says which one it is.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("stopsEarly");
        // At 160 the picture is 160 x 120 and needs 76,800 bytes. At 1600 it is 1600 x 1200 and
        // needs 7,680,000, beyond the 1 MiB budget the test then sets and wider than its box of
        // 1024.
        for (const int size : {160, 1600}) {
            const QByteArray shown = size > 1000 ? QByteArrayLiteral("reduced") : QByteArrayLiteral("whole");
            QTest::addRow("sound, %s", shown.constData()) << "sound" << size << false;
            QTest::addRow("a stray RST in mid-scan, %s", shown.constData()) << "RST" << size << true;
            QTest::addRow("a stray DHT in mid-scan, %s", shown.constData()) << "DHT" << size << true;
            QTest::addRow("restart markers without a DRI, %s", shown.constData()) << "no DRI" << size << true;
            QTest::addRow("a DRI without restart markers, %s", shown.constData()) << "no markers" << size << true;
            QTest::addRow("a restart marker of another number, %s", shown.constData()) << "renumbered" << size << true;
            QTest::addRow("extraneous bytes before a marker, %s", shown.constData()) << "extraneous" << size << false;
            QTest::addRow("a frame of fewer rows than its scan, %s", shown.constData()) << "fewer rows" << size << true;
            QTest::addRow("a frame of fewer rows than its scan, restart markers every 7 MCUs, %s", shown.constData())
                << "fewer rows, restarts" << size << true;
            QTest::addRow("a frame 24 columns narrower than its scan, %s", shown.constData()) << "narrower" << size << true;
            QTest::addRow("arithmetic coded, a byte changed mid-way, %s", shown.constData()) << "arithmetic" << size << true;
            QTest::addRow("progressive, a byte changed late, %s", shown.constData()) << "progressive" << size << true;
            QTest::addRow("zero bytes before the end marker, %s", shown.constData()) << "zeros" << size << false;
            QTest::addRow("0xff fill before the end marker, %s", shown.constData()) << "fill" << size << false;
            QTest::addRow("zero bytes before the end marker, arithmetic coded, %s", shown.constData())
                << "zeros, arithmetic" << size << false;
            // The counterpart of the rows with a few zeros: 64 zero bytes are too many to pass for
            // padding, so here the load has to say that it stopped early.
            QTest::addRow("more zero bytes than padding before the end marker, %s", shown.constData())
                << "many zeros" << size << true;
        }
    }

    // Encodes a sound file with the coding the damage needs, changes its bytes, and loads the
    // outcome. The first chain of conditions chooses encoder options and the second applies the
    // damage; a new kind of damage may need an entry in both.
    void jpegDataThatStopsEarlyIsTold()
    {
        QFETCH(QString, damage);
        QFETCH(int, size);
        QFETCH(bool, stopsEarly);
        const QString source = path(QStringLiteral("source-%1.ppm").arg(size));
        const QSize pictureSize(size, size * 3 / 4);
        QVERIFY(detailedPicture(pictureSize.width(), pictureSize.height()).save(source, "PPM"));
        QStringList coding;
        // Removing the restart interval or renumbering a restart marker needs a file that has
        // restart markers, so these two are encoded with one per MCU row. In cjpeg a plain number
        // counts MCU rows, and the suffix B in "7B" below counts single MCUs.
        if (damage == QLatin1String("no DRI") || damage == QLatin1String("renumbered"))
            coding << QStringLiteral("-restart") << QStringLiteral("1");
        else if (damage == QLatin1String("fewer rows, restarts"))
            coding << QStringLiteral("-restart") << QStringLiteral("7B");
        else if (damage.contains(QLatin1String("arithmetic")))
            coding << QStringLiteral("-arithmetic");
        else if (damage == QLatin1String("progressive"))
            coding << QStringLiteral("-progressive");
        // The options become part of the name, for example "encoded-160--restart1.jpg", so
        // differently coded files of one size do not replace each other.
        const QString encoded = path(QStringLiteral("encoded-%1-%2.jpg").arg(size).arg(coding.join(QString())));
        QStringList arguments{QStringLiteral("-quality"), QStringLiteral("90")};
        QVERIFY(runTool(QStringLiteral("cjpeg"), arguments << coding << QStringLiteral("-outfile") << encoded << source));
        QFile in(encoded);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray sound = in.readAll();
        // Starts as a copy, so the "sound" rows match no branch below and load the file just as
        // the encoder wrote it.
        QByteArray bytes = sound;
        // Whole-string and prefix comparisons are mixed on purpose of meaning: "fewer rows" and
        // "zeros" match by prefix and so cover their restart and arithmetic variants, while
        // "arithmetic" must match in full, or "zeros, arithmetic" would get a changed byte instead
        // of zeros. The frame with fewer rows declares 93 of 120 rows, or 937 of 1200, and leaves
        // the scan data untouched.
        if (damage == QLatin1String("RST"))
            bytes = damaged_jpeg::strayMarker(sound, 0.4, 0xd3);
        else if (damage == QLatin1String("DHT"))
            bytes = damaged_jpeg::strayMarker(sound, 0.4, 0xc4);
        else if (damage == QLatin1String("no DRI"))
            bytes = damaged_jpeg::withoutRestartInterval(sound);
        else if (damage == QLatin1String("no markers"))
            bytes = damaged_jpeg::withRestartInterval(sound, 4);
        else if (damage == QLatin1String("renumbered"))
            bytes = damaged_jpeg::renumberedRestart(sound, 5);
        else if (damage == QLatin1String("extraneous"))
            bytes = damaged_jpeg::extraneousBytes(sound, 7);
        else if (damage.startsWith(QLatin1String("fewer rows")))
            // As a 1024 x 768 photo whose frame says 600 rows.
            bytes = jpegsegments::declaringSize(sound, QSize(pictureSize.width(), pictureSize.height() * 600 / 768));
        else if (damage == QLatin1String("narrower"))
            bytes = jpegsegments::declaringSize(sound, QSize(pictureSize.width() - 24, pictureSize.height()));
        else if (damage == QLatin1String("arithmetic"))
            bytes = damaged_jpeg::changedByte(sound, 0.5);
        else if (damage == QLatin1String("progressive"))
            bytes = damaged_jpeg::changedByte(sound, 0.75);
        else if (damage.startsWith(QLatin1String("zeros")))
            bytes = damaged_jpeg::beforeEnd(sound, QByteArray(5, '\0'));
        else if (damage == QLatin1String("fill"))
            bytes = damaged_jpeg::beforeEnd(sound, QByteArray(6, '\xff'));
        else if (damage == QLatin1String("many zeros"))
            bytes = damaged_jpeg::beforeEnd(sound, QByteArray(64, '\0'));
        // Empty bytes would give a load that fails for another reason than the damage under test,
        // so the row ends here.
        QVERIFY(!bytes.isEmpty());
        const QString file = saveBytes(QStringLiteral("damaged-%1.jpg").arg(size), bytes);

        // Beyond the budget, reduced in the decoder.
        const LoadedImage result = loadViewerImage(file, 1024, size > 1024 ? 1 << 20 : 96 << 20, false, CancelFlag());
        QVERIFY2(!result.image.isNull(), qPrintable(result.error));
        // Confirms which decoder ran: the larger picture must have come through the reduced
        // decode, or the row would test the whole decode twice.
        QCOMPARE(result.downscaled, size > 1024);
        // Stopping early is reported apart from partial. The image exists, failureKind is 0 and
        // partial is false even for the damaged rows, so dataStopsEarly is the field that carries
        // the news.
        QCOMPARE(result.dataStopsEarly, stopsEarly);
        QVERIFY(!result.partial);
        QCOMPARE(result.failureKind, 0);
    }

    // A file of a few kilobytes whose frame declares 65,500 pixels square, its scan coded with Huffman tables
    // (which spend at least a bit on every block), is damaged: it is refused once its header is read, by the
    // decode that shows it and by the first look alike, and opening it costs no memory of the size it declares.
    // Bounded by the growth of the peak resident memory over the load, not by time.
    void jpegDeclaringMoreThanItsDataHoldsIsRefused_data()
    {
        // The first row declares the picture's true size and has to open, which shows that the
        // refusals come from the declared size and not from the fixture. The 65500 x 1200 row has
        // one modest side, so a check of both sides against a limit would not be enough.
        QTest::addColumn<QString>("load");
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<bool>("refused");
        QTest::newRow("as it is, shown") << "shown" << QSize(64, 48) << false;
        QTest::newRow("65500 x 65500, shown") << "shown" << QSize(65500, 65500) << true;
        QTest::newRow("65500 x 65500, first look") << "first look" << QSize(65500, 65500) << true;
        QTest::newRow("65500 x 1200, shown") << "shown" << QSize(65500, 1200) << true;
    }

    // Changes the frame's size in a 64 x 48 JPEG and measures memory around a single load. 65500 x
    // 65500 means 8188 * 8188 blocks of 8 x 8, about 67 million; at one bit per block the data
    // would need over 8 MB. The 65500 x 1200 frame still needs some 153 KB, far more than the file
    // has.
    void jpegDeclaringMoreThanItsDataHoldsIsRefused()
    {
        QFETCH(QString, load);
        QFETCH(QSize, declared);
        QFETCH(bool, refused);
        const QString source = path(QStringLiteral("small.ppm"));
        QVERIFY(detailedPicture(64, 48).save(source, "PPM"));
        const QString encoded = path(QStringLiteral("small.jpg"));
        QVERIFY(runTool(QStringLiteral("cjpeg"), {QStringLiteral("-outfile"), encoded, source}));
        QFile in(encoded);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = jpegsegments::declaringSize(in.readAll(), declared);
        QVERIFY(!bytes.isEmpty());
        // Keeps the fixture honest: the refusal rests on the file holding too little data, which
        // is plain below 4096 bytes.
        QVERIFY(bytes.size() < 4096);
        const QString file = saveBytes(QStringLiteral("declares-%1x%2.jpg").arg(declared.width()).arg(declared.height()), bytes);

        // The reset comes after the fixture is made, so that memory used for drawing and encoding
        // does not raise the mark beforehand. A higher old peak would hide the growth caused by
        // the load.
        if (!resetPeakResident())
            QSKIP("The peak of the resident memory cannot be reset here");
        const qint64 before = peakResidentKib();
        QVERIFY(before > 0);
        // As the window opens a photo: the shown decode, and the first look on a canvas of 1200 x 800.
        const LoadedImage result = load == QLatin1String("shown")
            ? loadViewerImage(file, 4096, 96 << 20, true, CancelFlag(), DecodePurpose::Display)
            : loadFirstLook(file, QSize(1200, 800), CancelFlag());
        const qint64 grown = peakResidentKib() - before;
        qInfo() << "peak resident memory grew by" << grown << "KiB";
        // The limit is 32 MiB. One 32-bit image of the largest declared size would take about 17
        // GB, so an allocation of that order cannot slip under it once its pages are touched.
        QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
        QCOMPARE(result.image.isNull(), refused);
        // For the first look it is enough that no image comes back. The kind of failure and its
        // text are checked on the decode that shows the photo.
        if (load == QLatin1String("shown")) {
            QCOMPARE(result.failureKind, refused ? int(LoadedImage::Damaged) : 0);
            QCOMPARE(result.error.contains(QLatin1String("more than its")), refused);
        }
    }

    // What a JPEG's decode may allocate and go through is bounded before anything of the size its frame declares
    // is allocated, in every coding: by what its scans' data can code (Huffman), by a ceiling on the whole-frame
    // buffers and by one on the blocks its scans go through. A frame its data cannot code is damaged; one past a
    // ceiling too large. Real photos, and flat pictures (the most compressible, coded as tightly as libjpeg codes
    // them), within the ceilings still open. Bounded by the growth of the peak resident memory over the load as
    // the window shows a photo, not by time.
    void jpegDecodeIsBoundedBeforeItsFrameIsAllocated_data()
    {
        // "damaged" means that the data cannot code the declared frame, "too large" that it might
        // but passes a ceiling, and "opens" guards against bounds so tight that they turn real
        // pictures away. The opening rows therefore use flat pictures, which spend the fewest bits
        // on a block.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("progressive photo of 160 KB declaring 16384 x 16384") << "photo 16384" << "damaged";
        QTest::newRow("the same zero-padded after its end to 524 KB, declaring 32768 x 32768")
            << "photo 32768 padded" << "damaged";
        QTest::newRow("the same zero-padded after its end to 2.1 MB, declaring 65500 x 65500")
            << "photo 65500 padded" << "damaged";
        // Arithmetic coding can spend far less than a bit on a block, so the file's small size
        // does not prove damage. These frames are refused by the ceilings and expected as too
        // large.
        QTest::newRow("arithmetic coded, 1 KB, declaring 65500 x 65500") << "arithmetic 65500" << "too large";
        QTest::newRow("progressive arithmetic coded, declaring 32768 x 32768") << "progressive arithmetic 32768"
                                                                               << "too large";
        // 24000 x 24000 is 3000 * 3000 blocks. With 64 coefficients of two bytes each they take
        // 1,152,000,000 bytes, because a progressive decode keeps the coefficients of the whole
        // frame. The 8000 x 8000 row needs a ninth of that, 128 MB, and opens.
        QTest::newRow("flat progressive DC scan, 24000 x 24000: 1.1 GB of coefficients") << "dc only 24000"
                                                                                         << "too large";
        // A pair of rows around one rule: when the scan covers one of three components the file is
        // damaged, and when it covers all three the same flat picture opens.
        QTest::newRow("flat progressive DC scan of one of its three components") << "dc only 2000 of 3" << "damaged";
        QTest::newRow("flat progressive DC scan of all three components") << "dc only 2000 of 3 3" << "opens";
        QTest::newRow("real progressive photo, 10000 x 7500") << "photo 10000" << "opens";
        QTest::newRow("flat, sequential 4:2:0, optimised Huffman, 16376 x 16376") << "flat huffman 420" << "opens";
        QTest::newRow("flat, progressive 4:4:4, 4096 x 4096") << "flat progressive 444" << "opens";
        QTest::newRow("flat, progressive grey, 8192 x 8192") << "flat progressive grey" << "opens";
        QTest::newRow("flat progressive DC scan, 8000 x 8000") << "dc only 8000" << "opens";
        QTest::newRow("flat, arithmetic sequential grey, 11584 x 11584") << "flat arithmetic grey" << "opens";
        QTest::newRow("flat, arithmetic progressive 4:2:0, 4000 x 4000") << "flat arithmetic progressive" << "opens";
    }

    void jpegDecodeIsBoundedBeforeItsFrameIsAllocated()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, verdict);
        using streamed_jpeg::Coding;
        // Writes a JPEG through the streaming encoder and reads it back whole. The old file is
        // removed first, so a failed write cannot return the previous row's bytes. On failure the
        // result is empty, which the check after the chain of fixtures catches.
        const auto coded = [&](const Coding &coding, const streamed_jpeg::Row &row) {
            const QString file = path(QStringLiteral("bounded.jpg"));
            QFile::remove(file);
            if (!streamed_jpeg::write(file, coding, row))
                return QByteArray();
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        };
        // Detailed content in three components, as a stand for camera photos: it compresses
        // poorly, unlike the flat pictures below.
        const auto photo = [&](const QSize &size, bool arithmetic, bool progressive) {
            Coding coding;
            coding.size = size;
            coding.arithmetic = arithmetic;
            coding.progressive = progressive;
            return coded(coding, streamed_jpeg::photoLike(3));
        };
        // One colour throughout with optimised Huffman tables, which brings the data per block
        // close to the least the format can spend. If the bounds were set too high, these files
        // would be the first to be refused.
        const auto flat = [&](const QSize &size, int components, const QSize &sampling, bool arithmetic,
                              bool progressive) {
            Coding coding;
            coding.size = size;
            coding.components = components;
            coding.lumaSampling = sampling;
            coding.arithmetic = arithmetic;
            coding.progressive = progressive;
            coding.optimized = true;
            return coded(coding, streamed_jpeg::flat(components, 200));
        };
        QByteArray bytes;
        if (fixture.startsWith(QLatin1String("photo 16384")) || fixture.startsWith(QLatin1String("photo 32768"))
            || fixture.startsWith(QLatin1String("photo 65500"))) {
            bytes = photo(QSize(1130, 850), false, true);
            // The rows speak of a photo of 160 KB. The window of 140 to 180 KiB stops the test if
            // an encoder produces something else, as the verdicts depend on how much data stands
            // against the declared size.
            QVERIFY2(bytes.size() > 140 * 1024 && bytes.size() < 180 * 1024, qPrintable(QString::number(bytes.size())));
            // In "photo 32768 padded" the five characters from position 6 are the side, 32768.
            const int side = fixture.mid(6, 5).toInt();
            bytes = jpegsegments::declaringSize(bytes, QSize(side, side));
            // The zeros follow the end of the image, so they enlarge the file without adding scan
            // data. The file must still be judged damaged, which a bound taken from the file's
            // size might get wrong.
            if (fixture.endsWith(QLatin1String("padded")))
                bytes += QByteArray((side == 32768 ? 524 * 1024 : 2100 * 1024) - bytes.size(), '\0');
        } else if (fixture == QLatin1String("arithmetic 65500")) {
            bytes = jpegsegments::declaringSize(photo(QSize(48, 32), true, false), QSize(65500, 65500));
            QVERIFY2(bytes.size() < 1536, qPrintable(QString::number(bytes.size())));
        } else if (fixture == QLatin1String("progressive arithmetic 32768")) {
            bytes = jpegsegments::declaringSize(photo(QSize(320, 240), true, true), QSize(32768, 32768));
        } else if (fixture.startsWith(QLatin1String("dc only"))) {
            // "dc only SIDE", or "dc only SIDE of COMPONENTS [SCANNED]"
            const QStringList words = fixture.mid(8).split(QLatin1Char(' '));
            // "dc only 2000 of 3 3" splits into 2000, of, 3 and 3: side 2000, three components,
            // three of them scanned. "dc only 8000" has no further words, so both counts fall back
            // to 1.
            const int side = words.value(0).toInt();
            const int components = words.value(2, QStringLiteral("1")).toInt();
            bytes = streamed_jpeg::flatDcOnlyProgressive(QSize(side, side), components,
                                                         words.value(3, QStringLiteral("1")).toInt());
        } else if (fixture == QLatin1String("photo 10000")) {
            bytes = photo(QSize(10000, 7500), false, true);
        } else if (fixture == QLatin1String("flat huffman 420")) {
            bytes = flat(QSize(16376, 16376), 3, QSize(2, 2), false, false);
        } else if (fixture == QLatin1String("flat progressive 444")) {
            bytes = flat(QSize(4096, 4096), 3, QSize(1, 1), false, true);
        } else if (fixture == QLatin1String("flat progressive grey")) {
            bytes = flat(QSize(8192, 8192), 1, QSize(1, 1), false, true);
        } else if (fixture == QLatin1String("flat arithmetic grey")) {
            bytes = flat(QSize(11584, 11584), 1, QSize(1, 1), true, false);
        } else if (fixture == QLatin1String("flat arithmetic progressive")) {
            bytes = flat(QSize(4000, 4000), 3, QSize(2, 2), true, true);
        }
        // Also catches a fixture name that matches no branch above, since the bytes then stay
        // empty.
        QVERIFY(!bytes.isEmpty());
        const QString file = saveBytes(QStringLiteral("bounded.jpg"), bytes);
        QVERIFY(!file.isEmpty());
        qInfo() << fixture << "is" << bytes.size() << "bytes";

        // Making the fixtures can take far more memory than the load, so the peak is reset after
        // they are built. The bytes still held here are part of the starting value and do not
        // count as growth.
        if (!resetPeakResident())
            QSKIP("The peak of the resident memory cannot be reset here");
        const qint64 before = peakResidentKib();
        QVERIFY(before > 0);
        const LoadedImage result = loadViewerImage(file, 4096, 96 << 20, true, CancelFlag(), DecodePurpose::Display);
        const qint64 grown = peakResidentKib() - before;
        qInfo() << "peak resident memory grew by" << grown << "KiB:" << result.error;
        if (verdict == QLatin1String("opens")) {
            QVERIFY2(!result.image.isNull(), qPrintable(result.error));
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            QVERIFY(!result.partial && !result.dataStopsEarly);
            // kMostFrameBytes is shifted from bytes to KiB to match the measurement. The 256 MiB
            // on top leave room for the output image and working buffers besides the frame's
            // coefficients.
            QVERIFY(grown < (jpeg_errors::kMostFrameBytes >> 10) + 256 * 1024);
            return;
        }
        // Refused files may raise the peak by less than 64 MiB, however large the size they
        // declare. The bound is wider than the one for small files because the fixtures here reach
        // two megabytes and more.
        QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
        QVERIFY(result.image.isNull());
        if (verdict == QLatin1String("damaged")) {
            QCOMPARE(result.failureKind, int(LoadedImage::Damaged));
            QVERIFY2(result.error.contains(QLatin1String("more than its")), qPrintable(result.error));
        } else {
            // The window's card says "too large" by this text.
            QCOMPARE(result.failureKind, 0);
            QVERIFY2(result.error.contains(QLatin1String("too large")), qPrintable(result.error));
        }
    }

    // The cut at scan + 6 keeps the scan marker, its length, the component count and the first
    // component's number, so the file ends inside the scan header and before any coded data. Two
    // outcomes are accepted: an image marked partial, or no image and a damaged file.
    void jpegCutBeforeItsImageDataIsDamaged()
    {
        const QByteArray jpeg = jpegBytes(testPicture(60, 40));
        const int scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
        QVERIFY(scan > 0);
        const LoadedImage result =
            loadViewerImage(saveBytes(QStringLiteral("header-only.jpg"), jpeg.left(scan + 6)), 4096, 96 << 20, false,
                            CancelFlag());
        if (!result.image.isNull()) {
            QVERIFY(result.partial); // the reader drew nothing but grey
            return;
        }
        QCOMPARE(result.failureKind, int(LoadedImage::Damaged));
        QCOMPARE(result.error, QStringLiteral("Incomplete JPEG data"));
    }

    // A JPEG of 12-bit samples is reported as a precision the program does not support, not as damaged. No
    // tool here writes one: an 8-bit baseline JPEG becomes one by turning its frame into an extended
    // sequential frame of 12-bit precision (its tables and scan stay valid for that precision).
    void twelveBitJpegIsUnsupported()
    {
        QByteArray jpeg = jpegBytes(testPicture(40, 30));
        const int frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
        QVERIFY(frame > 0);
        // After the two marker bytes come two for the segment's length, so the sample precision is
        // the fifth byte, at frame + 4. Checking that it is 8 confirms that the search found the
        // real frame header before it is patched.
        QCOMPARE(int(uchar(jpeg.at(frame + 4))), 8);
        // C0 marks a baseline frame, which is limited to 8-bit samples, and C1 an extended
        // sequential one, which may have 12. Both bytes must change together, or the file would be
        // invalid instead of unsupported.
        jpeg[frame + 1] = char(0xC1);
        jpeg[frame + 4] = char(12);
        const QString file = saveBytes(QStringLiteral("scan-12bit.jpg"), jpeg);
        // Both purposes are tried, since a decode for display may take another way than one for
        // the pixels and must give the same verdict and text.
        for (DecodePurpose purpose : {DecodePurpose::Pixels, DecodePurpose::Display}) {
            const LoadedImage result = loadViewerImage(file, 4096, 96 << 20, false, CancelFlag(), purpose);
            QVERIFY(result.image.isNull());
            QCOMPARE(result.failureKind, int(LoadedImage::Unsupported));
            QCOMPARE(result.error, jpeg_decode::precisionError(12));
        }
    }

    // A JPEG under a HEIF or AVIF name opens as the JPEG it is. The suffix alone must not send it
    // to the HEIF decoder, which would reject it.
    void contentDecidesOverSuffix()
    {
        const QByteArray jpeg = jpegBytes(testPicture(30, 20));
        for (const QString &name : {QStringLiteral("photo.heic"), QStringLiteral("photo.HEIC"), QStringLiteral("photo.avif")}) {
            const LoadedImage result = loadViewerImage(saveBytes(name, jpeg), 4096, 1 << 20, false, CancelFlag());
            QVERIFY2(result.error.isEmpty(), qPrintable(name + ": " + result.error));
            QCOMPARE(result.image.size(), QSize(30, 20));
            QCOMPARE(result.failureKind, 0);
        }
        // Shorter than 12 bytes: not HEIF, and not anything the reader knows either.
        const LoadedImage tiny = loadViewerImage(saveBytes(QStringLiteral("tiny.heic"), QByteArray("\0\0\0\x18" "ftyp", 8)), 4096,
                                                 1 << 20, false, CancelFlag());
        QVERIFY(tiny.image.isNull());
        QVERIFY(!tiny.error.isEmpty());
        // Errors of the HEIF decoder begin with this prefix. Its absence shows that the eight
        // bytes, a box size and "ftyp" without a brand, were not handed to that decoder in spite
        // of the suffix.
        QVERIFY(!tiny.error.startsWith(QLatin1String("HEIC/HEIF")));
    }

    // Encodes one picture for three suffixes and loads it through the decoder for HEIF. A pixel
    // cache is allowed but none is expected, since these files do not take the streaming route of
    // PNG.
    void heifFilesGoToLibheif()
    {
        QVERIFY(heif_fixture::haveHeifEnc());
        const QString png = saveImage(QStringLiteral("for-heif.png"), testPicture(64, 48));
        QString error;
        for (const QString &suffix : {QStringLiteral("heic"), QStringLiteral("avif"), QStringLiteral("HIF")}) {
            const QString file = path(QStringLiteral("picture.") + suffix);
            // For the upper-case HIF name the encoder writes "picture.HIF.heic", and the file is
            // renamed afterwards. The unusual suffix thus reaches the loader but not the encoder.
            QVERIFY2(heif_fixture::encodeFile(png, file + (suffix == QLatin1String("HIF") ? ".heic" : ""), {}, &error), qPrintable(error));
            if (suffix == QLatin1String("HIF"))
                QVERIFY(QFile::rename(file + ".heic", file));
            const LoadedImage result = loadViewerImage(file, 4096, 96 << 20, true, CancelFlag());
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            QCOMPARE(result.image.size(), QSize(64, 48));
            QVERIFY(!result.pixelCache);
            QVERIFY(result.motion == MotionPhotoInfo());
        }
        // The HEIF decoder gets the caller's maximum dimension unclamped and its own failure kinds.
        const LoadedImage broken = loadViewerImage(saveBytes(QStringLiteral("broken.heic"),
                                                             QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24)),
                                                   4096, 1 << 20, false, CancelFlag());
        // The 24 bytes are one complete ftyp box: size, type, main brand heic, a zero version and
        // the brands mif1 and heic. That is enough to be recognised as HEIF, but there is no
        // picture behind it, so the HEIF decoder itself has to report the damage.
        QVERIFY(broken.error.startsWith(QLatin1String("HEIC/HEIF: ")));
        QCOMPARE(broken.failureKind, int(LoadedImage::Damaged));
    }

    // The two GIFs differ in their number of frames, one against two, so the flag must come from
    // the file's content and not from the format. The animated file still gives its picture at 8 x
    // 6.
    void animationFlag()
    {
        QVERIFY(runTool(QStringLiteral("/usr/bin/convert"), {QStringLiteral("-size"), QStringLiteral("8x6"), QStringLiteral("xc:red"),
                                                             path(QStringLiteral("still.gif"))}));
        QVERIFY(runTool(QStringLiteral("/usr/bin/convert"),
                        {QStringLiteral("-delay"), QStringLiteral("10"), QStringLiteral("-size"), QStringLiteral("8x6"),
                         QStringLiteral("xc:red"), QStringLiteral("xc:blue"), path(QStringLiteral("moving.gif"))}));
        const LoadedImage still = loadViewerImage(path(QStringLiteral("still.gif")), 4096, 1 << 20, false, CancelFlag());
        QVERIFY2(still.error.isEmpty(), qPrintable(still.error));
        QVERIFY(!still.animated);
        const LoadedImage moving = loadViewerImage(path(QStringLiteral("moving.gif")), 4096, 1 << 20, false, CancelFlag());
        QVERIFY2(moving.error.isEmpty(), qPrintable(moving.error));
        QVERIFY(moving.animated);
        QCOMPARE(moving.image.size(), QSize(8, 6));
    }

    // Covers how a drawing's size is found and limited. A valid expected image size means that
    // something is drawn; QSize() means an error and no image.
    void svg_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("maxDimension");
        QTest::addColumn<QSize>("sourceSize");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<bool>("downscaled");
        QTest::addColumn<QString>("error");
        const QByteArray square = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                                  "<rect width='100' height='100' fill='#ff0000'/></svg>";
        QTest::newRow("plain") << square << qint64(1 << 20) << 4096 << QSize(100, 100) << QSize(100, 100) << false << QString();
        QTest::newRow("box") << square << qint64(1 << 20) << 40 << QSize(100, 100) << QSize(40, 40) << true << QString();
        // 100 bytes hold 25 pixels of four bytes, so the square drawing is reduced to 5 x 5. The
        // budget limits a drawing by shrinking it, where a BMP over budget is refused.
        QTest::newRow("budget of 100 bytes") << square << qint64(100) << 4096 << QSize(100, 100) << QSize(5, 5) << true << QString();
        // Without width and height the size comes from the view box and is rounded: 10.5 becomes
        // 11 and 20.4 becomes 20.
        QTest::newRow("view box only") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10.5 20.4'>"
                                                     "<rect width='10' height='20'/></svg>")
                                       << qint64(1 << 20) << 4096 << QSize(11, 20) << QSize(11, 20) << false << QString();
        // The width is brought from 8000 to 4096 and the height follows: 10 * 4096 / 8000 = 5.12,
        // cut to 5.
        QTest::newRow("wide") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8000' height='10'/>") << qint64(1 << 30)
                              << 4096 << QSize(8000, 10) << QSize(4096, 5) << true << QString();
        // A readable document with an empty size reports 0 x 0, while the one below, which is no
        // SVG, reports the unset size of -1 x -1. The two cases also have different error texts.
        QTest::newRow("no size") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'/>") << qint64(1 << 20)
                                 << 4096 << QSize(0, 0) << QSize() << false << "SVG has no valid dimensions";
        QTest::newRow("not SVG") << QByteArray("<html>no</html>") << qint64(1 << 20) << 4096 << QSize(-1, -1) << QSize() << false
                                 << "Invalid SVG document";
    }
    // The upper-case suffix in the file name checks that SVG is recognised whatever the letter
    // case. The document's bytes come back unchanged in svgData even when it cannot be drawn.
    void svg()
    {
        QFETCH(QByteArray, document);
        QFETCH(qint64, budget);
        QFETCH(int, maxDimension);
        QFETCH(QSize, sourceSize);
        QFETCH(QSize, imageSize);
        QFETCH(bool, downscaled);
        QFETCH(QString, error);
        const QString file = saveBytes(QStringLiteral("drawing.SVG"), document);
        const LoadedImage result = loadViewerImage(file, maxDimension, budget, true, CancelFlag());
        QCOMPARE(result.svgData, document);
        QCOMPARE(result.error, error);
        QCOMPARE(result.sourceSize, sourceSize);
        QCOMPARE(result.downscaled, downscaled);
        if (!imageSize.isValid()) {
            QVERIFY(result.image.isNull());
            return;
        }
        QCOMPARE(result.image.size(), imageSize);
        QCOMPARE(result.image.format(), QImage::Format_ARGB32_Premultiplied);
        // Drawings are premultiplied ARGB without a colour space, unlike the photos in the other
        // tests, which are tagged sRGB.
        QVERIFY(!result.image.colorSpace().isValid());
        // The tag is a C string; comparing it with a QByteArray compares the text, where two plain
        // C strings would compare their addresses.
        if (QTest::currentDataTag() == QByteArray("plain"))
            QCOMPARE(result.image.pixel(50, 50), qRgb(255, 0, 0));
    }

    // A missing drawing reports the system's own message and leaves svgData empty, so a caller can
    // tell an unreadable file from an unreadable document.
    void svgMissingFile()
    {
        const LoadedImage result = loadViewerImage(path(QStringLiteral("nothing.svg")), 4096, 1 << 20, true, CancelFlag());
        QCOMPARE(result.error, QStringLiteral("No such file or directory"));
        QVERIFY(result.svgData.isEmpty());
    }

    // A detail region must match the same area cut from a full decode. One file serves regions at
    // full scale, reduced, at the picture's corner, partly outside and wholly outside.
    void regionEqualsCropOfFullDecode()
    {
        const QImage picture = testPicture(2000, 1500);
        const QString file = saveImage(QStringLiteral("region.jpg"), picture, "jpeg", 90);
        const LoadedImage full = loadViewerImage(file, 4096, 96 << 20, false, CancelFlag());
        QVERIFY(!full.image.isNull());

        // Neither 333 nor 222 is a multiple of 8, so the region starts in the middle of the JPEG's
        // blocks and the decoder has to cut its output to the exact place.
        const QRect rect(333, 222, 400, 300);
        const LoadedImage region = loadViewerImageRegion(file, rect, 4096, CancelFlag());
        QVERIFY2(region.error.isEmpty(), qPrintable(region.error));
        QCOMPARE(region.sourceSize, QSize(2000, 1500));
        QCOMPARE(region.image.size(), rect.size());
        QVERIFY(!region.downscaled);
        QVERIFY(!region.partial);
        QVERIFY2(meanDifference(region.image, full.image.copy(rect)) <= 1,
                 qPrintable(QString::number(meanDifference(region.image, full.image.copy(rect)))));

        // 1000 x 1000 at (3, 5) with a box of 500: decoded from the 8-aligned (0, 0)-(1007, 1007), cut back.
        const QRect big(3, 5, 1000, 1000);
        const LoadedImage scaled = loadViewerImageRegion(file, big, 500, CancelFlag());
        QVERIFY2(scaled.error.isEmpty(), qPrintable(scaled.error));
        QCOMPARE(scaled.image.size(), QSize(500, 500));
        const QImage reference = full.image.copy(big).scaled(500, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The reference is scaled from decoded pixels, while the region may be reduced inside the
        // decoder. The two filters differ slightly, so this check allows one step more than the
        // one at full scale.
        QVERIFY2(meanDifference(scaled.image, reference) <= 2, qPrintable(QString::number(meanDifference(scaled.image, reference))));

        // The 8-aligned rectangle of a region at the corner reaches past the image (2000 x 1504).
        const QRect corner(1500, 1000, 500, 500);
        const LoadedImage cornerScaled = loadViewerImageRegion(file, corner, 100, CancelFlag());
        QCOMPARE(cornerScaled.image.size(), QSize(100, 100));
        const QImage cornerReference = full.image.copy(corner).scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(meanDifference(cornerScaled.image, cornerReference) <= 2,
                 qPrintable(QString::number(meanDifference(cornerScaled.image, cornerReference))));

        // Clipped to the image.
        const LoadedImage edge = loadViewerImageRegion(file, QRect(1900, 1400, 500, 500), 4096, CancelFlag());
        // From (1900, 1400) there are 100 columns and 100 rows left in the 2000 x 1500 picture, so
        // 500 x 500 shrinks to 100 x 100. It is clipped and neither padded nor enlarged.
        QCOMPARE(edge.image.size(), QSize(100, 100));
        const LoadedImage outside = loadViewerImageRegion(file, QRect(5000, 5000, 10, 10), 4096, CancelFlag());
        // A region wholly outside is no failure: there is no image and no error, but the source's
        // size is reported.
        QVERIFY(outside.image.isNull());
        QVERIFY(outside.error.isEmpty());
        QCOMPARE(outside.sourceSize, QSize(2000, 1500));
    }

    void regionRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("error");
        QTest::newRow("BMP") << "bmp" << QRect(0, 0, 10, 10) << "Source region loading is unavailable for this format/orientation";
        // The picture is 40,000 pixels wide and the region asks for its full width, which is
        // beyond the 32,768 named in the row.
        QTest::newRow("region wider than 32768") << "wide" << QRect(0, 0, 40000, 50) << "JPEG detail exceeds the bounded decoder region";
    }
    void regionRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, rect);
        QFETCH(QString, error);
        QString file;
        if (kind == QLatin1String("bmp"))
            file = saveImage(QStringLiteral("r.bmp"), testPicture(64, 48), "bmp");
        else
            file = saveImage(QStringLiteral("wide.jpg"), testPicture(40000, 50), "jpeg", 50);
        QVERIFY(!file.isEmpty());
        const LoadedImage result = loadViewerImageRegion(file, rect, 4096, CancelFlag());
        QCOMPARE(result.error, error);
        QVERIFY(result.image.isNull());
        // The wide JPEG is refused after its header was read, so its size is known. The BMP is
        // refused without its size being recorded, which leaves the unset -1 x -1.
        QCOMPARE(result.sourceSize, kind == QLatin1String("wide") ? QSize(40000, 50) : QSize(-1, -1));
    }

    void jpegRegionEqualsFullDecode_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("maxDimension");
        // Regions in shown pixels of a 640 x 480 picture (480 x 640 when turned), at full scale and reduced.
        for (const int orientation : {1, 2, 3, 4, 5, 6, 7, 8}) {
            // Both rectangles end before 480 in either direction (the first at x 240 and y 252,
            // the second at x 416 and y 360), so they lie inside the picture whether or not its
            // sides are swapped. The first starts at odd coordinates, off the JPEG's block grid.
            QTest::newRow(qPrintable(QStringLiteral("orientation %1, full scale").arg(orientation)))
                << orientation << QRect(37, 101, 203, 151) << 4096;
            QTest::newRow(qPrintable(QStringLiteral("orientation %1, reduced").arg(orientation)))
                << orientation << QRect(16, 40, 400, 320) << 100;
        }
    }
    void jpegRegionEqualsFullDecode()
    {
        // A detail region is the same area of the picture as the whole decode shows it, turned as the file says.
        QFETCH(int, orientation);
        QFETCH(QRect, rect);
        QFETCH(int, maxDimension);
        const QString file = saveBytes(QStringLiteral("region-%1.jpg").arg(orientation),
                                       withExifOrientation(jpegBytes(testPicture(640, 480)), orientation));
        QVERIFY(!file.isEmpty());
        const LoadedImage full = loadViewerImage(file, 4096, 96 << 20, true, CancelFlag());
        QVERIFY2(!full.image.isNull(), qPrintable(full.error));
        const LoadedImage region = loadViewerImageRegion(file, rect, maxDimension, CancelFlag());
        QVERIFY2(!region.image.isNull(), qPrintable(region.error));
        QCOMPARE(region.sourceSize, full.sourceSize);
        const QSize target = rect.size().scaled(maxDimension, maxDimension, Qt::KeepAspectRatio);
        // QSize::scaled() also enlarges: for a box of 4096 it would turn 203 x 151 into more than
        // 4000 pixels of width. A region that fits is expected at its own size, so the scaled size
        // counts only when the box is smaller: 400 x 320 in a box of 100 gives 100 x 80.
        QCOMPARE(region.image.size(), maxDimension >= qMax(rect.width(), rect.height()) ? rect.size() : target);
        const QImage expected = full.image.copy(rect).scaled(region.image.size(), Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation);
        // Same decoder, same data: equal but for the rounding of the upsampler at the crop's edges and, reduced,
        // the IDCT's scaling against a smooth one.
        qint64 sum = 0;
        int worst = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = region.image.pixel(x, y), b = expected.pixel(x, y);
                const int d = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
                worst = qMax(worst, d);
                sum += d;
            }
        }
        const double mean = double(sum) / (expected.width() * expected.height());
        const bool reduced = maxDimension < 4096;
        // The worst pixel and the mean are bounded together. A wrong turn or an offset moves the
        // mean, while a fault in a single row shows in the worst value. Reduced regions get wider
        // limits, 48 and 3.0 against 6 and 0.5.
        QVERIFY2(worst <= (reduced ? 48 : 6) && mean <= (reduced ? 3.0 : 0.5),
                 qPrintable(QStringLiteral("worst %1, mean %2").arg(worst).arg(mean)));
    }


    void wholeJpegEqualsRegionsAndFullDecode_data()
    {
        QTest::addColumn<QString>("encoding"); // how ImageMagick writes the file; "qt" for Qt's writer (4:2:0)
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("stored");
        // Odd sides leave the last chroma sample of 4:2:0 covering a single column and a single
        // row, which is where bands and crops can go wrong at the right and bottom edges.
        QTest::newRow("4:2:0, odd size") << QStringLiteral("qt") << 1 << QSize(1001, 777);
        QTest::newRow("4:4:4") << QStringLiteral("4:4:4") << 1 << QSize(640, 481);
        QTest::newRow("4:2:2, tall") << QStringLiteral("4:2:2") << 1 << QSize(333, 901);
        QTest::newRow("progressive") << QStringLiteral("progressive") << 1 << QSize(517, 389);
        QTest::newRow("CMYK") << QStringLiteral("cmyk") << 1 << QSize(400, 301);
        QTest::newRow("CMYK with its own CMYK profile") << QStringLiteral("cmyk-profile") << 1 << QSize(400, 301);
        QTest::newRow("grey") << QStringLiteral("grey") << 1 << QSize(350, 263);
        QTest::newRow("Adobe RGB profile") << QStringLiteral("icc") << 1 << QSize(480, 320);
        for (int orientation = 2; orientation <= 8; ++orientation)
            QTest::newRow(qPrintable(QStringLiteral("EXIF orientation %1").arg(orientation)))
                << QStringLiteral("qt") << orientation << QSize(641, 479);
    }
    void wholeJpegEqualsRegionsAndFullDecode()
    {
        // The canvas cuts its detail from the whole decode once there is one: that must show what the region
        // decode shows at the same place, and what a decode of the whole file in one pass shows.
        QFETCH(QString, encoding);
        QFETCH(int, orientation);
        QFETCH(QSize, stored);
        const QImage picture = detailedPicture(stored.width(), stored.height());
        QString file;
        // Qt's writer serves the rows that need their own segments, because the orientation and
        // the profile can be inserted into its bytes. The other encodings come from ImageMagick,
        // which takes the sampling, the progressive mode and the colour space as options.
        if (encoding == QLatin1String("qt") || encoding == QLatin1String("icc")) {
            QByteArray bytes = jpegBytes(picture);
            if (orientation != 1)
                bytes = withExifOrientation(bytes, orientation);
            if (encoding == QLatin1String("icc"))
                bytes = jpegsegments::withSegments(bytes, iccApp2(QColorSpace(QColorSpace::AdobeRgb).iccProfile()));
            file = saveBytes(QStringLiteral("whole-%1.jpg").arg(QString::fromLatin1(QTest::currentDataTag())), bytes);
        } else {
            const QString png = saveImage(QStringLiteral("whole-source.png"), picture, "png");
            QVERIFY(!png.isEmpty());
            // ImageMagick reads a colon in a file argument as the end of a format prefix. Dropping
            // the colons turns "4:4:4" into "whole-444.jpg".
            file = path(QStringLiteral("whole-%1.jpg").arg(QString(encoding).remove(QLatin1Char(':'))));
            QStringList arguments{png, QStringLiteral("-quality"), QStringLiteral("92")};
            if (encoding == QLatin1String("progressive"))
                arguments << QStringLiteral("-interlace") << QStringLiteral("JPEG");
            else if (encoding == QLatin1String("cmyk"))
                arguments << QStringLiteral("-colorspace") << QStringLiteral("CMYK");
            else if (encoding == QLatin1String("cmyk-profile"))
                arguments << QStringLiteral("-colorspace") << QStringLiteral("CMYK") << QStringLiteral("-profile")
                          << saveBytes(QStringLiteral("press-cmyk.icc"), cmyk_profile::pressProfile());
            else if (encoding == QLatin1String("grey"))
                arguments << QStringLiteral("-colorspace") << QStringLiteral("Gray");
            else
                arguments << QStringLiteral("-sampling-factor") << encoding;
            QVERIFY(runTool(QStringLiteral("/usr/bin/convert"), arguments << file));
        }
        QVERIFY(!file.isEmpty());
        // Orientations 5 to 8 turn the picture by a quarter, so 641 x 479 as stored is shown as
        // 479 x 641.
        const QSize shown = orientation >= 5 ? stored.transposed() : stored;

        // The limit is 64 Mi pixels, well above these fixtures, and the decode may use three
        // threads. Its result has a fixed form, RGB32 and sRGB, also for the CMYK, grey and Adobe
        // RGB sources.
        const LoadedImage whole = loadWholeJpeg(file, 64LL << 20, 3, CancelFlag());
        QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
        QCOMPARE(whole.image.size(), shown);
        QCOMPARE(whole.sourceSize, shown);
        QCOMPARE(whole.image.format(), QImage::Format_RGB32);
        QCOMPARE(whole.image.colorSpace(), QColorSpace(QColorSpace::SRgb));

        // Three bands on three threads give exactly the pixels of one pass over the file.
        const LoadedImage onePass = loadViewerImage(file, 4096, 1LL << 30, false, CancelFlag());
        QVERIFY2(!onePass.image.isNull(), qPrintable(onePass.error));
        QCOMPARE(onePass.image.size(), shown);
        // No tolerance here: splitting the work must not change one pixel. Both images are
        // compared as RGB32, so a difference in format does not count.
        QCOMPARE(largestDifference(whole.image, onePass.image.convertToFormat(QImage::Format_RGB32), whole.image.rect()), 0);

        // Regions at full scale: the middle, across the band seams, the corners and the whole picture. The region
        // decoder treats its crop's edges as the picture's edges when it upsamples the chroma, so the rows and
        // columns at a crop edge (one chroma sample, two pixels) may differ; on the saturated one-pixel stripes of
        // this picture by up to a sixth of the range. Inside, the pixels are equal.
        const int w = shown.width(), h = shown.height();
        // The rectangles stay inside the smallest pictures of the table, 333 wide and 263 high.
        // The last one is the whole picture; it has no crop edges, so it must be equal to its
        // border.
        const QVector<QRect> regions{QRect(w / 4, h / 4, w / 2, h / 2), QRect(3, h / 2 - 40, w - 10, 81),
                                     QRect(0, 0, 97, 61), QRect(w - 83, h - 71, 83, 71), QRect(0, 0, w, h)};
        for (const QRect &rect : regions) {
            const LoadedImage region = loadViewerImageRegion(file, rect, 4096, CancelFlag());
            QVERIFY2(!region.image.isNull(), qPrintable(region.error));
            QCOMPARE(region.image.size(), rect.size());
            const QImage cut = whole.image.copy(rect);
            const QImage decoded = region.image.convertToFormat(QImage::Format_RGB32);
            // Inset by the rows and columns next to a crop edge that is not an edge of the picture.
            const QRect inner = QRect(QPoint(rect.left() > 0 ? 2 : 0, rect.top() > 0 ? 2 : 0),
                                      QPoint(rect.width() - 1 - (rect.right() < w - 1 ? 2 : 0),
                                             rect.height() - 1 - (rect.bottom() < h - 1 ? 2 : 0)));
            // For a region of 500 x 388 in the middle of the picture, the inner rectangle runs
            // from (2, 2) to (497, 385) in the region's own coordinates. There the difference must
            // be 0, and up to 48 is accepted when the edges are included.
            const int inside = largestDifference(cut, decoded, inner);
            const int edges = largestDifference(cut, decoded, cut.rect());
            QVERIFY2(inside == 0 && edges <= 48, qPrintable(QStringLiteral("region %1,%2 %3x%4: inside %5, at the edges %6")
                                                           .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                                                           .arg(inside).arg(edges)));
        }
    }

    // A caller's pixel limit declines a larger picture once its header is read, without an error.
    void jpegAboveTheCallersPixelLimitIsDeclined_data()
    {
        // The limit is inclusive. 320 * 240 = 76,800 pixels pass with a limit of 76,800 and are
        // declined at 76,799, and 0 stands for no limit.
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<bool>("declined");
        QTest::newRow("no limit") << qint64(0) << false;
        QTest::newRow("the picture's pixels") << qint64(320 * 240) << false;
        QTest::newRow("one pixel fewer") << qint64(320 * 240 - 1) << true;
    }
    // Calls the JPEG decoder directly on bytes in memory, without the file handling around it. A
    // declined picture has its header filled in and no error, so the caller can tell "not wanted"
    // from "broken" and still knows the size.
    void jpegAboveTheCallersPixelLimitIsDeclined()
    {
        QFETCH(qint64, maxPixels);
        QFETCH(bool, declined);
        jpeg_decode::Request request;
        request.maxPixels = maxPixels;
        const jpeg_decode::Result result = jpeg_decode::decode(jpegBytes(detailedPicture(320, 240)), request, CancelFlag());
        QCOMPARE(result.declined, declined);
        QCOMPARE(result.image.isNull(), declined);
        QCOMPARE(result.header.storedSize, QSize(320, 240));
        QCOMPARE(result.error, QString());
    }

    // Separates the cases in which no whole picture is simply the answer (over the limit,
    // cancelled, no JPEG), which leave the error empty, from a damaged file, which sets it.
    void wholeJpegRefusals()
    {
        const QString jpeg = saveBytes(QStringLiteral("whole-refusals.jpg"), jpegBytes(detailedPicture(320, 240)));
        QVERIFY(!jpeg.isEmpty());
        // Above the pixel limit: declined without an error (the region decodes serve it).
        LoadedImage result = loadWholeJpeg(jpeg, 320 * 240 - 1, 3, CancelFlag());
        QVERIFY(result.image.isNull());
        QVERIFY(result.error.isEmpty());
        // A set token gives the empty record.
        const CancelFlag cancelled = makeCancelFlag();
        cancel(cancelled);
        result = loadWholeJpeg(jpeg, 64LL << 20, 3, cancelled);
        QVERIFY(result.image.isNull());
        QVERIFY(result.error.isEmpty());
        // No JPEG: the empty record.
        const QString png = saveImage(QStringLiteral("whole-refusals.png"), detailedPicture(32, 24), "png");
        result = loadWholeJpeg(png, 64LL << 20, 3, CancelFlag());
        QVERIFY(result.image.isNull());
        QVERIFY(result.error.isEmpty());
        // Cut off inside its scans: no whole picture (the shown decode marks the file incomplete).
        const QByteArray bytes = jpegBytes(detailedPicture(320, 240));
        const QString cut = saveBytes(QStringLiteral("whole-cut.jpg"), bytes.left(bytes.size() * 2 / 3));
        result = loadWholeJpeg(cut, 64LL << 20, 3, CancelFlag());
        // loadViewerImage() shows what a cut file holds and marks it partial; this entry point
        // gives no image at all, so a caller cannot cut details from an incomplete picture.
        QVERIFY(result.image.isNull());
        QVERIFY(!result.error.isEmpty());
    }

    // Pixel (10, 20) of the region is (600 + 10, 200 + 20) = (610, 220) of the picture, compared
    // exactly because PNG is lossless. The region ends flush with the right edge at 700. Reading a
    // region leaves no pixel cache behind.
    void pngRegionIsStreamed()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(700, 300);
        QVERIFY(png_fixture::write(path(QStringLiteral("region.png")), picture));
        const LoadedImage result = loadViewerImageRegion(path(QStringLiteral("region.png")), QRect(600, 200, 100, 50), 4096, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), QSize(100, 50));
        QCOMPARE(result.sourceSize, QSize(700, 300));
        QCOMPARE(result.image.pixel(10, 20), png_fixture::patternPixel(610, 220, true));
        QVERIFY(!result.pixelCache);
    }

    // Builds an archive as a ZIP with a stored HEIC cover and a deflated video. The result must
    // have the cover's size, and the video's 5000 filler bytes must not disturb it.
    void livpDecodesItsCover()
    {
        const QString png = saveImage(QStringLiteral("cover.png"), testPicture(64, 48));
        QString error;
        QVERIFY2(heif_fixture::encodeFile(png, path(QStringLiteral("cover.heic")), {}, &error), qPrintable(error));
        QFile heic(path(QStringLiteral("cover.heic")));
        QVERIFY(heic.open(QIODevice::ReadOnly));
        zipwriter::Archive archive;
        archive.entries << zipwriter::storedEntry("IMG_0001.HEIC", heic.readAll())
                        << zipwriter::deflatedEntry("IMG_0001.MOV", QByteArray(5000, 'm'));
        const QString file = path(QStringLiteral("live.LIVP"));
        QVERIFY(zipwriter::writeFile(file, archive));
        const LoadedImage result = loadViewerImage(file, 4096, 96 << 20, true, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), QSize(64, 48));

        // A damaged cover keeps the HEIF decoder's failure kind.
        archive.entries[0] = zipwriter::storedEntry("IMG_0001.HEIC", QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24));
        QVERIFY(zipwriter::writeFile(file, archive));
        const LoadedImage broken = loadViewerImage(file, 4096, 96 << 20, true, CancelFlag());
        QVERIFY(broken.image.isNull());
        // The archive itself is sound here and its cover is an ftyp box without a picture. The
        // kind of failure must come through from the decoder of the cover.
        QCOMPARE(broken.failureKind, int(LoadedImage::Damaged));

        // Not a LIVP archive: the reader's text.
        const LoadedImage notZip = loadViewerImage(saveBytes(QStringLiteral("junk.livp"), QByteArray(100, 'j')), 4096, 1 << 20,
                                                   true, CancelFlag());
        QVERIFY(notZip.image.isNull());
        QVERIFY(!notZip.error.isEmpty());
    }

    // A file replaced during its decode must not yield a picture of its earlier state. The load
    // runs on another thread while this one waits for the extracted cover to appear and then
    // changes the archive's time.
    void livpChangedWhileDecodingGivesNothing()
    {
        zipwriter::Archive archive;
        // The cover is large so that decoding it takes long enough for the change below to fall
        // between extraction and the end of the load.
        archive.entries << zipwriter::storedEntry("IMG_0002.JPG", jpegBytes(testPicture(6000, 4000)))
                        << zipwriter::storedEntry("IMG_0002.MOV", QByteArray(5000, 'm'));
        const QString file = path(QStringLiteral("changing.livp"));
        QVERIFY(zipwriter::writeFile(file, archive));
        // The path is captured by value, so the worker thread has its own copy.
        QFuture<LoadedImage> future = QtConcurrent::run([file] { return loadViewerImage(file, 4096, 96 << 20, true, CancelFlag()); });
        // Once the cover has been extracted the archive was read; touch it while the cover decodes.
        QElapsedTimer timer;
        timer.start();
        bool extracted = false;
        // Stops when the cover is seen, after ten seconds, or when the load has ended. In the last
        // case the moment was missed, and the check below reports that instead of waiting on.
        while (!extracted && timer.elapsed() < 10000 && future.isRunning()) {
            for (const QString &folder : QDir(m_temp.path()).entryList({QStringLiteral("orvex-livp-*")}, QDir::Dirs))
                extracted = extracted || QFileInfo::exists(QDir(m_temp.path()).filePath(folder + "/cover.jpg"));
            QThread::usleep(100);
        }
        QVERIFY2(extracted, "the cover was never extracted");
        QFile touch(file);
        QVERIFY(touch.open(QIODevice::ReadWrite));
        // Setting the time needs an open file. Moving it 60 seconds ahead makes it differ from the
        // recorded one even on file systems that store times coarsely.
        QVERIFY(touch.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        touch.close();
        const LoadedImage result = future.result();
        QVERIFY(result.image.isNull());
        QVERIFY(result.error.isEmpty());
        // The result is the empty record, the same as after a cancellation: no image, no error and
        // no size.
        QCOMPARE(result.sourceSize, QSize(-1, -1));

        // Unchanged, the same archive decodes.
        const LoadedImage again = loadViewerImage(file, 4096, 96 << 20, true, CancelFlag());
        // Runs on the file with its new time, which shows that the earlier empty result came from
        // the change during the load and not from the date itself.
        QCOMPARE(again.sourceSize, QSize(6000, 4000));
        QVERIFY(!again.image.isNull());
    }

    // The expected number is the fewest eighths of the source that still cover the picture as
    // fitted into the area, or 0 when more than four would be needed or a size is missing. 6000 x
    // 4000 in 810 x 708 is shown at 810 x 540; one eighth is 750 wide and too small, so two are
    // needed.
    void reducedJpegScale_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("eighths");
        QTest::newRow("24 MP photo in a window") << QSize(6000, 4000) << QSize(810, 708) << 2;
        QTest::newRow("an eighth covers the area") << QSize(6000, 4000) << QSize(750, 500) << 1;
        // The area is tall, but the picture is limited by its width of 1000. One eighth gives 750,
        // two give 1500, so the height of 4000 plays no part.
        QTest::newRow("the fitting side decides") << QSize(6000, 4000) << QSize(1000, 4000) << 2;
        QTest::newRow("exactly a half") << QSize(4000, 3000) << QSize(2000, 1500) << 4;
        // The fitted picture is 2001 wide, one pixel more than half of 4000, so no reduced scale
        // serves it.
        QTest::newRow("more than a half") << QSize(4000, 3000) << QSize(2001, 1600) << 0;
        QTest::newRow("smaller than the area") << QSize(640, 480) << QSize(810, 708) << 0;
        QTest::newRow("one pixel of area") << QSize(6000, 4000) << QSize(1, 1) << 1;
        QTest::newRow("no area") << QSize(6000, 4000) << QSize() << 0;
        QTest::newRow("no source size") << QSize() << QSize(810, 708) << 0;
    }
    void reducedJpegScale()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, area);
        QFETCH(int, eighths);
        QCOMPARE(decode_geometry::reducedJpegEighths(source, area), eighths);
    }

    // Expects the sizes that follow from the eighths above on a real file. Rows with an empty
    // image size stand for "no reduced decode": too large an area, another format, or no file.
    void reducedJpeg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("orientation"); // 0: no Exif block
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("imageSize"); // empty: no reduced decode
        QTest::addColumn<QSize>("sourceSize");
        // Stored 1600 x 1200.
        QTest::newRow("a quarter fills the area") << "large.jpg" << 0 << QSize(400, 300) << QSize(400, 300) << QSize(1600, 1200);
        QTest::newRow("the tighter side decides") << "large.jpg" << 0 << QSize(500, 300) << QSize(400, 300) << QSize(1600, 1200);
        // In 450 x 340 the picture is shown 450 wide. Two eighths give 400, which is too few, so
        // three are decoded: 600 x 450, larger than the area and left for the caller to fit.
        QTest::newRow("rounded up to the next eighth") << "large.jpg" << 0 << QSize(450, 340) << QSize(600, 450) << QSize(1600, 1200);
        QTest::newRow("half") << "large.jpg" << 0 << QSize(800, 600) << QSize(800, 600) << QSize(1600, 1200);
        QTest::newRow("more than half is left to the full decode") << "large.jpg" << 0 << QSize(900, 700) << QSize() << QSize(-1, -1);
        // The area is measured against the picture as shown, 1200 x 1600 after turning, of which a
        // quarter is 300 x 400.
        QTest::newRow("rotated by Exif") << "rotated.jpg" << 6 << QSize(300, 400) << QSize(300, 400) << QSize(1200, 1600);
        QTest::newRow("content decides, not the suffix") << "jpeg-named.png" << 0 << QSize(200, 150) << QSize(200, 150) << QSize(1600, 1200);
        QTest::newRow("PNG") << "large.png" << 0 << QSize(400, 300) << QSize() << QSize(-1, -1);
        QTest::newRow("missing file") << "missing.jpg" << 0 << QSize(400, 300) << QSize() << QSize(-1, -1);
    }
    void reducedJpeg()
    {
        QFETCH(QString, name);
        QFETCH(int, orientation);
        QFETCH(QSize, area);
        QFETCH(QSize, imageSize);
        QFETCH(QSize, sourceSize);
        const QImage picture = testPicture(1600, 1200);
        QString file = path(name);
        // The file named "jpeg-named.png" does not end in "large.png" and so receives JPEG bytes
        // under its PNG name. For the missing file nothing is written and the path alone is passed
        // on.
        if (name.endsWith(QLatin1String("large.png")))
            file = saveImage(name, picture, "png");
        else if (!name.startsWith(QLatin1String("missing")))
            file = saveBytes(name, orientation ? withExifOrientation(jpegBytes(picture), orientation) : jpegBytes(picture));
        QVERIFY(!file.isEmpty());

        const LoadedImage result = loadReducedJpeg(file, area, CancelFlag());
        QCOMPARE(result.image.isNull(), imageSize.isEmpty());
        if (!imageSize.isEmpty())
            QCOMPARE(result.image.size(), imageSize);
        QCOMPARE(result.sourceSize, sourceSize);
        QCOMPARE(result.downscaled, !imageSize.isEmpty());
        // Also holds for the rows without an image: declining is silent, so a caller can go on to
        // the full decode without showing an error.
        QVERIFY(result.error.isEmpty());
        if (imageSize.isEmpty())
            return;
        // The same picture as the full decode, only smaller (and turned like it).
        const LoadedImage full = loadViewerImage(file, 4096, 96 << 20, false, CancelFlag());
        const QImage expected = full.image.scaled(imageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int difference = meanDifference(result.image.convertToFormat(QImage::Format_RGB32),
                                              expected.convertToFormat(QImage::Format_RGB32));
        // The reduced decode scales inside the decoder and the reference is smoothly scaled
        // afterwards, so they are close but not equal. A wrong orientation or a shifted picture
        // would push the mean past 6 on these ramps.
        QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
    }

    // The file is sound and the area would allow a reduced decode, as the first row of the test
    // above shows, so the missing image is due to the flag.
    void reducedJpegCancelled()
    {
        const QString file = saveBytes(QStringLiteral("cancelled.jpg"), jpegBytes(testPicture(1600, 1200)));
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        const LoadedImage result = loadReducedJpeg(file, QSize(400, 300), flag);
        QVERIFY(result.image.isNull());
        QVERIFY(result.error.isEmpty());
    }

    // None of these files exists. An empty error shows that the flag is looked at before the file
    // is opened, since a missing drawing otherwise reports "No such file or directory". One name
    // per kind of loader covers the separate ways in.
    void cancelledAtEntry()
    {
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        for (const QString &name : {QStringLiteral("nowhere.png"), QStringLiteral("nowhere.heic"), QStringLiteral("nowhere.livp"),
                                    QStringLiteral("nowhere.svg")}) {
            const LoadedImage result = loadViewerImage(path(name), 4096, 1 << 20, true, flag);
            QVERIFY(result.image.isNull());
            QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
            QCOMPARE(result.sourceSize, QSize(-1, -1));
            const LoadedImage region = loadViewerImageRegion(path(name), QRect(0, 0, 5, 5), 100, flag);
            QVERIFY(region.error.isEmpty());
        }
    }

    // Made at test time: 20000 x 20000 is 1.6 GB of pixels, streamed from the generator and the decoder.
    void hugePngStreamsIntoTileFile()
    {
        const int side = 20000;
        png_fixture::Picture picture;
        picture.width = side;
        picture.height = side;
        picture.colorType = png_fixture::Rgb;
        // Blocks of 97 x 89 pixels share a colour. Across 20,000 pixels x / 97 reaches 206 and y /
        // 89 reaches 224, both below 256, so no value wraps and a colour names its block: a tile
        // written to the wrong place would be noticed. The large flat blocks also compress well.
        auto colour = [](int x, int y) { return qRgb((x / 97) & 255, (y / 89) & 255, ((x / 97) ^ (y / 89)) & 255); };
        // Produces one row at a time, 3 * 20,000 = 60,000 bytes, so the picture does not have to
        // exist in memory. The row buffer must already have that length, since it is filled
        // through a raw pointer.
        picture.rows = [colour, side](int y, QByteArray &row) {
            uchar *p = reinterpret_cast<uchar *>(row.data());
            for (int x = 0; x < side; ++x) {
                const QRgb c = colour(x, y);
                *p++ = uchar(qRed(c));
                *p++ = uchar(qGreen(c));
                *p++ = uchar(qBlue(c));
            }
        };
        const QString file = path(QStringLiteral("huge.png"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(png_fixture::write(file, picture));
        // restart() returns the time spent writing and starts the clock again, so the next message
        // gives the time of the load alone.
        qInfo("wrote %d x %d PNG (%lld MB) in %lld ms", side, side, QFileInfo(file).size() >> 20, timer.restart());

        LoadedImage result = loadViewerImage(file, 4096, 96ll << 20, true, CancelFlag());
        qInfo("streamed in %lld ms", timer.elapsed());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.sourceSize, QSize(side, side));
        QCOMPARE(result.image.size(), QSize(4096, 4096));
        QVERIFY(result.downscaled);
        QVERIFY(result.pixelCache);
        QCOMPARE(result.pixelCache->rowsWritten, side);
        // A complete row count and the exact file size together show that the tile file holds the
        // whole picture, not just what the preview needed.
        QCOMPARE(QFileInfo(result.pixelCache->path).size(), pixel_tiles::fileBytes(QSize(side, side)));
        // The preview takes the nearest source pixel: 4095 * 20,000 / 4096 = 19,995.1, cut to
        // 19,995, in both directions.
        QCOMPARE(result.image.pixel(4095, 4095) | 0xff000000,
                 colour(int(qint64(side) * 4095 / 4096), int(qint64(side) * 4095 / 4096)));
        const LoadedImage detail = readCachedImageRegion(result.pixelCache, QRect(19000, 19500, 1000, 500), 4096, CancelFlag());
        QCOMPARE(detail.image.size(), QSize(1000, 500));
        // The region starts at (19000, 19500), so its last pixel (999, 499) is the last one of the
        // picture, (19999, 19999). It is read from the tile file without going back to the PNG.
        QCOMPARE(detail.image.pixel(999, 499) | 0xff000000, colour(19999, 19999));
        const QString tiles = result.pixelCache->path;
        // Assigning an empty record drops the result's hold on the pixel cache, and the tile file
        // has to disappear with it. The path is copied beforehand because the cache that owns it
        // is gone afterwards.
        result = LoadedImage();
        QVERIFY(!QFile::exists(tiles));
        // Frees the disk space now; the fixture directory itself lasts until the end of the run.
        QFile::remove(file);
    }

    // The JPEG counterpart of the huge PNG: 1.6 GB decoded against a budget of 96 MiB. It is
    // reduced while being read, so it needs neither a tile file nor a separate scaling source.
    void hugeJpegIsReadScaled()
    {
        const QString file = path(QStringLiteral("huge.jpg"));
        QVERIFY(runTool(QStringLiteral("/usr/bin/vips"), {QStringLiteral("black"), file, QStringLiteral("20000"), QStringLiteral("20000")}));
        const LoadedImage result = loadViewerImage(file, 4096, 96ll << 20, true, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), QSize(4096, 4096));
        QCOMPARE(result.sourceSize, QSize(20000, 20000));
        QVERIFY(result.downscaled);
        QVERIFY(!result.pixelCache);
        QVERIFY(result.scalingSource.isNull());
        QFile::remove(file);
    }
};

// Supplies main(), which creates the application object and runs the slots. The include after it
// brings in the meta-object code that Q_OBJECT needs when a class is defined in a .cpp file;
// without it the program does not link.
QTEST_MAIN(TestImageDecode)
#include "tst_imagedecode.moc"
