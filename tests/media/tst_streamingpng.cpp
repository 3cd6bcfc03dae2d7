/*
 * Writes PNG files whose pixels follow known formulas, decodes them with loadStreamingPngRegion
 * and compares the preview, the error state and the tile file on disk with those formulas. The
 * tile file holds the full-size pixels and is read back both through readCachedImageRegion and
 * byte by byte. It lives as long as some LoadedImage shares its pixelCache. initTestCase()
 * therefore sends temporary files to a private folder, and cleanup() demands that the folder has
 * no tile files left after every test. Other tests cover damaged, oversized and cancelled input,
 * colour spaces, and the limits beyond which an image is decoded without a tile file.
 */
#include "media/imagepixelcache.h"
#include "media/streamingpng.h"

#include "support/pngfixture.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using png_fixture::Picture;

namespace {

using PixelFunction = std::function<QRgb(int x, int y)>;

// A picture and what the decoder must make of each pixel (straight RGBA, 8 bits).
struct Variant {
    Picture picture;
    // Takes coordinates of the full picture, not of a cut-out region.
    PixelFunction expected;
};

// A 16-bit sample rounded to the nearest 8-bit value, as Qt's reader and the streaming decoder round it.
int to8(quint16 value)
{
    // 65535 / 255 is 257, so the value changes halfway, between 128 and 129: 128 * 255 + 32895 =
    // 65535 shifts down to 0, and 129 * 255 + 32895 = 65790 gives 1. The top value 65535 gives
    // 255, and the product fits an int.
    return (value * 255 + 32895) >> 16;
}

// PNG stores 16-bit samples with the high byte first. The index counts samples, not bytes, and the
// row must already be long enough, since the write goes through a raw pointer.
void put16(QByteArray &row, int index, quint16 value)
{
    qToBigEndian(value, reinterpret_cast<uchar *>(row.data()) + 2 * index);
}

// Packs a sub-byte sample, most significant bits first.
void putBits(QByteArray &row, int index, int bits, int value)
{
    // With 2 bits a sample, index 5 starts at bit 10: byte 1, shifted left by 8 - 2 - 2 = 4. The
    // value is merged with OR, so the target bits must be zero beforehand and each index may be
    // written only once per row.
    const int bit = index * bits;
    uchar &byte = reinterpret_cast<uchar &>(row.data()[bit / 8]);
    byte |= uchar(value << (8 - bits - bit % 8));
}

// Builds the row writer and the expected pixels of one layout from the same formula, so the two
// cannot drift apart. The lambdas outlive this call and capture width, sample and palettes by
// value. A kind that matches no branch comes back with just its size set and an empty expected
// function.
Variant variant(const QString &kind, int width, int height)
{
    Variant v;
    v.picture.width = width;
    v.picture.height = height;
    if (kind == QLatin1String("rgba8")) {
        v.picture.rows = png_fixture::patternRows(width, true);
        v.expected = [](int x, int y) { return png_fixture::patternPixel(x, y, true); };
    } else if (kind == QLatin1String("rgb8")) {
        v.picture.colorType = png_fixture::Rgb;
        v.picture.rows = png_fixture::patternRows(width, false);
        v.expected = [](int x, int y) { return png_fixture::patternPixel(x, y, false); };
    } else if (kind == QLatin1String("rgba16")) {
        v.picture.bitDepth = 16;
        // The cast wraps modulo 65536 to spread the values over the whole range. For x 36, y 22, c
        // 3 the product is 392348, which wraps to 64668 and rounds to 252. Writer and expectation
        // both use this lambda, so they wrap alike.
        auto sample = [](int x, int y, int c) { return quint16((x * 977 + y * 131 + c * 20011) * (c + 1)); };
        v.picture.rows = [width, sample](int y, QByteArray &row) {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    put16(row, x * 4 + c, sample(x, y, c));
        };
        v.expected = [sample](int x, int y) {
            return qRgba(to8(sample(x, y, 0)), to8(sample(x, y, 1)), to8(sample(x, y, 2)), to8(sample(x, y, 3)));
        };
    } else if (kind == QLatin1String("grey16")) {
        v.picture.bitDepth = 16;
        v.picture.colorType = png_fixture::Grey;
        v.picture.rows = [width](int y, QByteArray &row) {
            for (int x = 0; x < width; ++x)
                put16(row, x, quint16(x * 1000 + y * 3));
        };
        v.expected = [](int x, int y) {
            const int g = to8(quint16(x * 1000 + y * 3));
            return qRgb(g, g, g);
        };
    } else if (kind == QLatin1String("palette8+tRNS")) {
        v.picture.colorType = png_fixture::Palette;
        for (int i = 0; i < 256; ++i)
            v.picture.palette << qRgba(i, 255 - i, (i * 7) & 255, (i * 13) & 255);
        v.picture.rows = [width](int y, QByteArray &row) {
            for (int x = 0; x < width; ++x)
                row[x] = char((x + y * 3) & 255);
        };
        // Copied once the table is complete. Capturing v by reference would leave the lambda
        // pointing at a local that is gone after the return.
        const QVector<QRgb> palette = v.picture.palette;
        v.expected = [palette](int x, int y) { return palette[(x + y * 3) & 255]; };
    } else if (kind == QLatin1String("palette4")) {
        v.picture.colorType = png_fixture::Palette;
        v.picture.bitDepth = 4;
        for (int i = 0; i < 16; ++i)
            v.picture.palette << qRgb(i * 16, 100, 255 - i * 16);
        v.picture.rows = [width](int y, QByteArray &row) {
            // Two pixels share a byte, the left one in the upper half. The palette index runs from
            // 0 to 15 and so uses all 16 entries.
            for (int x = 0; x < width; ++x)
                putBits(row, x, 4, (x * 3 + y) % 16);
        };
        const QVector<QRgb> palette = v.picture.palette;
        v.expected = [palette](int x, int y) { return palette[(x * 3 + y) % 16]; };
    } else if (kind == QLatin1String("grey2")) {
        v.picture.colorType = png_fixture::Grey;
        v.picture.bitDepth = 2;
        v.picture.rows = [width](int y, QByteArray &row) {
            for (int x = 0; x < width; ++x)
                putBits(row, x, 2, (x + y) % 4);
        };
        v.expected = [](int x, int y) {
            // Two bits give the levels 0 to 3, spread over 8 bits in steps of 255 / 3 = 85, so
            // that 3 becomes full white.
            const int g = ((x + y) % 4) * 85;
            return qRgb(g, g, g);
        };
    } else if (kind == QLatin1String("grey1")) {
        v.picture.colorType = png_fixture::Grey;
        v.picture.bitDepth = 1;
        v.picture.rows = [width](int y, QByteArray &row) {
            for (int x = 0; x < width; ++x)
                putBits(row, x, 1, (x ^ y) & 1);
        };
        v.expected = [](int x, int y) { return (x ^ y) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); };
    } else if (kind == QLatin1String("grey+alpha")) {
        v.picture.colorType = png_fixture::GreyAlpha;
        v.picture.rows = [width](int y, QByteArray &row) {
            for (int x = 0; x < width; ++x) {
                // The cast to char keeps the low 8 bits, matching the & 255 in the expectation: at
                // x 36, y 22 the alpha is 108 + 154 = 262, stored as 6.
                row[2 * x] = char(x * 5 + y);
                row[2 * x + 1] = char(x * 3 + y * 7);
            }
        };
        v.expected = [](int x, int y) {
            const int g = (x * 5 + y) & 255;
            return qRgba(g, g, g, (x * 3 + y * 7) & 255);
        };
    } else if (kind == QLatin1String("grey8+tRNS")) {
        v.picture.colorType = png_fixture::Grey;
        // tRNS holds the key as a 16-bit sample even for 8-bit images. The explicit length is
        // needed because the leading zero byte would otherwise end the string.
        v.picture.transparency = QByteArray("\0\x4d", 2); // grey 77 is transparent
        v.picture.rows = [width](int y, QByteArray &row) {
            for (int x = 0; x < width; ++x)
                row[x] = char((x + y) & 255);
        };
        v.expected = [](int x, int y) {
            const int g = (x + y) & 255;
            return qRgba(g, g, g, g == 77 ? 0 : 255);
        };
    } else if (kind == QLatin1String("rgb8+tRNS")) {
        v.picture.colorType = png_fixture::Rgb;
        v.picture.transparency = QByteArray("\0\x0a\0\x14\0\x1e", 6); // (10, 20, 30) is transparent
        v.picture.rows = [width](int y, QByteArray &row) {
            for (int x = 0; x < width; ++x) {
                // Every fifth pixel along a row gets the key colour. The others have blue 99
                // instead of 30, so none of them can match the key by accident, and the expected
                // transparent pixels keep their colour (10, 20, 30).
                const bool key = (x + y) % 5 == 0;
                row[3 * x] = char(key ? 10 : x);
                row[3 * x + 1] = char(key ? 20 : y);
                row[3 * x + 2] = char(key ? 30 : 99);
            }
        };
        v.expected = [](int x, int y) {
            return (x + y) % 5 == 0 ? qRgba(10, 20, 30, 0) : qRgb(x & 255, y & 255, 99);
        };
    }
    return v;
}

// QImage::pixel() of a non-premultiplied RGBA8888 image gives straight ARGB; transparent pixels keep their colour.
QString firstMismatch(const QImage &image, const PixelFunction &expected, int left = 0, int top = 0)
{
    // left and top give the source position of the image's first pixel, so a region cut at (20,
    // 30) is compared from there on. An empty string means no difference was found; an image
    // without pixels gives that too, so the size needs a check of its own.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb actual = image.pixel(x, y);
            const QRgb want = expected(left + x, top + y);
            if (actual != want)
                return QStringLiteral("pixel (%1, %2): %3 vs %4").arg(left + x).arg(top + y).arg(actual, 8, 16).arg(want, 8, 16);
        }
    return QString();
}

// Wraps the output parameter so that a test can keep the result const. A null rect asks for the
// whole image, and cache asks for a tile file, which the decoder may still decline.
LoadedImage stream(const QString &path, int maxDimension, const QRect &rect, bool cache, const CancelFlag &flag = CancelFlag())
{
    LoadedImage result;
    loadStreamingPngRegion(result, path, maxDimension, rect, cache, flag);
    return result;
}

} // namespace

class TestStreamingPng : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_temp; // the decoder's temporary folder, so leftover tile files can be counted

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns an empty path on failure and logs the reason, since the caller has no other way to
    // see it.
    QString write(const QString &name, const Picture &picture)
    {
        const QString file = path(name);
        QString error;
        if (!png_fixture::write(file, picture, &error)) {
            qWarning().noquote() << error;
            return QString();
        }
        return file;
    }

    QStringList tileFiles() const
    {
        return QDir(m_temp.path()).entryList({QStringLiteral("orvex-pixels-*")}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_temp.isValid());
        // QDir::tempPath() reads TMPDIR on Unix, so this must happen before the first decode. The
        // check after it makes sure that the redirection took effect; otherwise tileFiles() would
        // look in the wrong folder and leaks would go unnoticed.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        QCOMPARE(QDir::tempPath(), QDir(m_temp.path()).absolutePath());
    }

    void cleanup()
    {
        // A probe set by a test may refer to that test's local variables, which no longer exist
        // here, so it must not stay installed. The test's LoadedImage objects are gone as well, so
        // any tile file still present has lost its owner without being removed.
        setPixelCacheSpaceProbe({});
        QVERIFY2(tileFiles().isEmpty(), qPrintable(tileFiles().join(QLatin1Char(' '))));
    }

    void decodesEveryPixelLayout_data()
    {
        QTest::addColumn<QString>("kind");
        // The names must be spelled exactly as in variant(), which selects the layout by them.
        for (const char *kind : {"rgba8", "rgb8", "rgba16", "grey16", "palette8+tRNS", "palette4", "grey2", "grey1",
                                 "grey+alpha", "grey8+tRNS", "rgb8+tRNS"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void decodesEveryPixelLayout()
    {
        QFETCH(QString, kind);
        // The odd width makes packed rows end inside a byte: 37 samples take 148 bits at 4 bits
        // each, 74 at 2 bits and 37 at 1 bit. The size also stays below one 512 x 64 tile, so the
        // cached read has to leave out the padding.
        const Variant v = variant(kind, 37, 23);
        const QString file = write(kind + ".png", v.picture);
        QVERIFY(!file.isEmpty());
        // 4096 is far above the picture's size, so nothing is scaled and pixels can be compared
        // one to one.
        const LoadedImage result = stream(file, 4096, QRect(), true);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.sourceSize, QSize(37, 23));
        QCOMPARE(result.image.size(), QSize(37, 23));
        QCOMPARE(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        QVERIFY(!result.downscaled);
        QVERIFY(!result.partial);
        QVERIFY(!result.animated);
        QVERIFY(result.scalingSource.isNull());
        QCOMPARE(result.failureKind, 0);
        const QString mismatch = firstMismatch(result.image, v.expected);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        // The tile file holds the same pixels.
        QVERIFY(result.pixelCache);
        // Equal to the height, which marks the tile file as complete.
        QCOMPARE(result.pixelCache->rowsWritten, 23);
        const LoadedImage cached = readCachedImageRegion(result.pixelCache, QRect(0, 0, 37, 23), 4096, CancelFlag());
        QVERIFY(!cached.partial);
        const QString cacheMismatch = firstMismatch(cached.image, v.expected);
        QVERIFY2(cacheMismatch.isEmpty(), qPrintable(cacheMismatch));
    }

    void tileFileLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("columns");
        QTest::newRow("512 wide: one tile column") << 512 << 70 << 1;
        QTest::newRow("1000 wide: two tile columns") << 1000 << 64 << 2;
        QTest::newRow("1025 wide: three tile columns") << 1025 << 130 << 3;
    }
    void tileFileLayout()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, columns);
        png_fixture::Picture picture = png_fixture::patternPicture(width, height);
        const QString file = write(QStringLiteral("tiles-%1.png").arg(width), picture);
        // The preview is limited to 256 pixels, yet the tile file must keep the full size; the
        // checks below use the original width and height.
        LoadedImage result = stream(file, 256, QRect(), true);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(result.pixelCache);
        const QString tilePath = result.pixelCache->path;
        QVERIFY(tilePath.startsWith(QDir(m_temp.path()).filePath(QStringLiteral("orvex-pixels-"))));
        QCOMPARE(result.pixelCache->size, QSize(width, height));
        QCOMPARE(result.pixelCache->rowsWritten, height);

        QFile tiles(tilePath);
        QVERIFY(tiles.open(QIODevice::ReadOnly));
        const QByteArray bytes = tiles.readAll();
        // Rounds up to whole bands of 64 rows: 64 rows need one band, 70 need two and 130 need
        // three.
        const int bands = (height + 63) / 64;
        // A tile is 512 x 64 pixels of 4 bytes, 131072 bytes, and edge tiles are stored whole. For
        // 1025 x 130 that makes 3 bands of 3 tiles, 1179648 bytes.
        QCOMPARE(qint64(bytes.size()), qint64(bands) * columns * 131072);
        auto at = [&](int x, int y) {
            // Tiles run left to right within a band, and rows of 2048 bytes follow each other
            // within a tile. With two columns, pixel (600, 10) lies in tile 1 at column 88: 131072
            // + 10 * 2048 + 88 * 4 = 151904.
            const qint64 offset = (qint64(y / 64) * columns + x / 512) * 131072 + (y % 64) * 2048 + (x % 512) * 4;
            const uchar *p = reinterpret_cast<const uchar *>(bytes.constData() + offset);
            return qRgba(p[0], p[1], p[2], p[3]);
        };
        // Steps of 7 and 13 share no factor with the tile size, so the samples fall on changing
        // positions inside the tiles. The last pixel is checked separately because the steps may
        // jump over it.
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 13)
                QCOMPARE(at(x, y), png_fixture::patternPixel(x, y, true));
        QCOMPARE(at(width - 1, height - 1), png_fixture::patternPixel(width - 1, height - 1, true));
        // Padding right of the image and below the last row is zero.
        if (width % 512)
            QCOMPARE(at(columns * 512 - 1, 0), QRgb(0));
        if (height % 64)
            QCOMPARE(at(0, bands * 64 - 1), QRgb(0));

        // A copy keeps the file; the last owner removes it.
        LoadedImage copy = result;
        result = LoadedImage();
        QVERIFY(QFile::exists(tilePath));
        copy = LoadedImage();
        QVERIFY(!QFile::exists(tilePath));
    }

    void previewIsSampledNearest()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(1000, 500);
        const QString file = write(QStringLiteral("nearest.png"), picture);
        const LoadedImage result = stream(file, 100, QRect(), false);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), QSize(100, 50));
        QVERIFY(result.downscaled);
        QVERIFY(!result.pixelCache);
        // The scale is exactly 10, so output pixel (99, 49) must equal source pixel (990, 490).
        // Taking the first pixel of each 10 x 10 block, with no averaging, is what allows an exact
        // comparison.
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < 100; ++c)
                QCOMPARE(result.image.pixel(c, r), png_fixture::patternPixel(c * 10, r * 10, true));
    }

    void regionIsCutExactly()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(300, 200);
        const QString file = write(QStringLiteral("region.png"), picture);
        const LoadedImage result = stream(file, 4096, QRect(20, 30, 50, 40), true);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.sourceSize, QSize(300, 200));
        QCOMPARE(result.image.size(), QSize(50, 40));
        // Set although the pixels are at full scale: the result shows less than the whole source.
        QVERIFY(result.downscaled);
        QVERIFY(!result.pixelCache); // only whole images get a tile file
        const QString mismatch = firstMismatch(result.image, [](int x, int y) { return png_fixture::patternPixel(x, y, true); },
                                               20, 30);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        // Partly outside: clipped to the image.
        const LoadedImage clipped = stream(file, 4096, QRect(280, 190, 50, 50), false);
        // Only 300 - 280 = 20 columns and 200 - 190 = 10 rows of the request lie inside the
        // picture.
        QCOMPARE(clipped.image.size(), QSize(20, 10));
        QCOMPARE(clipped.image.pixel(0, 0), png_fixture::patternPixel(280, 190, true));
    }

    void regionStopsAtItsLastRow()
    {
        // Stored (uncompressed) image data cut after 150 rows, then a chunk libpng would reject: a region that
        // ends at row 99 never reaches either.
        png_fixture::Picture picture = png_fixture::patternPicture(200, 50000, false);
        picture.compressionLevel = 0;
        // A row is 200 * 3 colour bytes plus one filter byte. Without compression the cut falls
        // close to a row boundary; with compressed data a byte count would say nothing about rows.
        picture.truncateImageDataAfter = qint64(150) * (200 * 3 + 1);
        const QString file = write(QStringLiteral("region-early.png"), picture);
        const LoadedImage region = stream(file, 4096, QRect(0, 0, 200, 100), false);
        QVERIFY2(region.error.isEmpty(), qPrintable(region.error));
        QVERIFY(!region.partial);
        QCOMPARE(region.image.size(), QSize(200, 100));
        QCOMPARE(region.sourceSize, QSize(200, 50000));

        // The same file read as a whole does run into the cut, which shows that the region above
        // succeeded by stopping early.
        const LoadedImage whole = stream(file, 4096, QRect(), false);
        QCOMPARE(whole.error, QStringLiteral("Incomplete PNG data"));
        QVERIFY(whole.partial);
    }

    void truncatedDataKeepsDecodedRows()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(300, 400);
        picture.compressionLevel = 0;
        // Rows are 1201 bytes here, so the data ends after 150 * 1201 + 600 = 180750 bytes.
        picture.truncateImageDataAfter = qint64(150) * (300 * 4 + 1) + 600; // in the middle of row 150
        const QString file = write(QStringLiteral("truncated.png"), picture);
        const LoadedImage result = stream(file, 4096, QRect(), true);
        QCOMPARE(result.error, QStringLiteral("Incomplete PNG data"));
        QVERIFY(result.partial);
        QCOMPARE(result.image.size(), QSize(300, 400));
        QCOMPARE(result.sourceSize, QSize(300, 400));
        QVERIFY(result.pixelCache);
        const int rows = result.pixelCache->rowsWritten;
        // Row 150 is incomplete, so 150 rows are the most that can be written; up to ten fewer are
        // accepted. The checks below use the count actually reported, so preview and tile file
        // must agree on where the picture ends.
        QVERIFY2(rows >= 140 && rows <= 150, qPrintable(QString::number(rows)));
        for (int y = 0; y < 400; y += 3) {
            const QRgb expected = y < rows ? png_fixture::patternPixel(5, y, true) : QRgb(0);
            QCOMPARE(result.image.pixel(5, y), expected);
        }
        // Region reads below the written rows come back partial with transparent rows.
        const LoadedImage below = readCachedImageRegion(result.pixelCache, QRect(0, rows - 10, 300, 20), 4096, CancelFlag());
        QVERIFY(below.partial);
        QCOMPARE(below.image.pixel(7, 9), png_fixture::patternPixel(7, rows - 1, true));
        QCOMPARE(qAlpha(below.image.pixel(7, 10)), 0);
    }

    // An interlaced PNG is read pass by pass, without a tile file (the passes do not arrive band by band).
    // Cut off after the first pass, every pixel shows the first-pass pixel of its 8 x 8 block.
    void interlacedPassesFillThePreview()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(100, 100);
        picture.interlaced = true;
        const LoadedImage whole = stream(write(QStringLiteral("adam7.png"), picture), 4096, QRect(), true);
        QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
        QVERIFY(!whole.partial);
        QVERIFY(!whole.pixelCache);
        QCOMPARE(whole.image.size(), QSize(100, 100));
        // This pixel, in an odd column and an even row, arrives only in the sixth of the seven
        // passes, so later passes must replace the blocks filled by the first.
        QCOMPARE(whole.image.pixel(99, 98), png_fixture::patternPixel(99, 98, true));

        picture.compressionLevel = 0;
        // The first pass holds one pixel in eight each way: 100 / 8 rounds up to 13 rows of 13
        // pixels, with 4 bytes a pixel and a filter byte per row, 689 bytes in all. The 10 extra
        // bytes are less than one row of the second pass, which is 49 bytes long, so no pixel of
        // it can appear.
        const qint64 firstPass = qint64(13) * (13 * 4 + 1);
        picture.truncateImageDataAfter = 2 + 5 + firstPass + 10; // zlib and stored-block headers, a bit of pass 2
        const LoadedImage cut = stream(write(QStringLiteral("adam7-cut.png"), picture), 4096, QRect(), true);
        QCOMPARE(cut.error, QStringLiteral("Incomplete PNG data"));
        QVERIFY(cut.partial);
        QCOMPARE(cut.image.pixel(7, 7), png_fixture::patternPixel(0, 0, true));
        // 99 rounds down to 96, the origin of the last block, which the picture's edge cuts to 4 x
        // 4 pixels.
        QCOMPARE(cut.image.pixel(99, 99), png_fixture::patternPixel(96, 96, true));
        QCOMPARE(cut.image.pixel(50, 20), png_fixture::patternPixel(48, 16, true));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // The four rows are refused for different reasons. 100000 x 30000 is 3 * 10^9 pixels, over
        // the preview limit. 300000 x 1 is a small picture in total, but its width alone makes the
        // header invalid for libpng. The region lies wholly outside the picture, and the last file
        // does not exist.
        QTest::newRow("3 gigapixels") << "huge" << "PNG dimensions exceed the preview limit";
        QTest::newRow("beyond user limits") << "wide" << "Invalid IHDR data";
        QTest::newRow("empty region") << "region" << "Empty image region";
        QTest::newRow("missing file") << "missing" << "No such file or directory";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        png_fixture::Picture picture = png_fixture::patternPicture(100, 100);
        QRect rect;
        if (kind == QLatin1String("huge")) {
            picture.width = 100000;
            picture.height = 30000;
            // The file is written without image data, so it stays small despite its header; the
            // refusal has to come from the header alone.
            picture.truncateImageDataAfter = 0;
        } else if (kind == QLatin1String("wide")) {
            picture.width = 300000;
            picture.height = 1;
            picture.truncateImageDataAfter = 0;
        } else if (kind == QLatin1String("region")) {
            rect = QRect(500, 500, 10, 10);
        }
        const QString file = kind == QLatin1String("missing") ? path(QStringLiteral("missing.png")) : write(kind + ".png", picture);
        const LoadedImage result = stream(file, 4096, rect, true);
        QCOMPARE(result.error, error);
        QVERIFY(result.image.isNull());
        QVERIFY(!result.partial);
        QVERIFY(!result.pixelCache);
        // The size has been read by the time this refusal happens, so a caller can still report
        // it.
        if (kind == QLatin1String("huge"))
            QCOMPARE(result.sourceSize, QSize(100000, 30000));
    }

    void overdeclaredChunkIsRefusedBeforeLibpng_data()
    {
        QTest::addColumn<bool>("afterImageData");
        QTest::newRow("in front of the image data") << false;
        QTest::newRow("behind the image data") << true;
    }
    void overdeclaredChunkIsRefusedBeforeLibpng()
    {
        QFETCH(bool, afterImageData);
        const QString file = path(QStringLiteral("huge-text.png"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The chunk claims 0x40000000 bytes, 1 GiB, which the file does not contain. The refusal
        // must come from comparing the claim with the file's end and not from trying to read that
        // much.
        out.write(png_fixture::overdeclaredChunkPng("tEXt", 0x40000000, afterImageData));
        out.close();
        // The second request needs only the first row. It must be refused even when the bad chunk
        // lies behind the image data, so the chunk lengths are checked over the whole file and not
        // just up to the last row needed.
        for (const QRect &rect : {QRect(), QRect(0, 0, 1, 1)}) {
            const LoadedImage result = stream(file, 4096, rect, true);
            QCOMPARE(result.error, QStringLiteral("PNG ancillary chunk runs past the end of the file"));
            QCOMPARE(result.failureKind, int(LoadedImage::Damaged));
            QVERIFY(result.image.isNull());
            QVERIFY(!result.pixelCache);
        }
    }

    void colourSpaceAsTheReaderSeesIt_data()
    {
        auto be32 = [](quint32 v) {
            QByteArray b(4, '\0');
            qToBigEndian(v, reinterpret_cast<uchar *>(b.data()));
            return b;
        };
        QByteArray chrm;
        // cHRM holds four x, y pairs in units of 1/100000, the white point first and then red,
        // green and blue: 31270 means 0.3127. gAMA uses the same unit, so 55556 stands for
        // 0.55556.
        for (quint32 v : {31270u, 32900u, 64000u, 33000u, 21000u, 71000u, 15000u, 6000u})
            chrm += be32(v);
        const QByteArray gama = png_fixture::chunk("gAMA", be32(55556));
        const QByteArray srgb = png_fixture::chunk("sRGB", QByteArray(1, '\0'));
        QTest::addColumn<QByteArray>("chunks");
        QTest::addColumn<bool>("icc");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("gAMA") << gama << false;
        QTest::newRow("gAMA and cHRM") << gama + png_fixture::chunk("cHRM", chrm) << false;
        QTest::newRow("sRGB and gAMA") << srgb + gama << false;
        // The profile does not go in as a raw chunk; the flag tells the test to hand it to the
        // fixture instead.
        QTest::newRow("iCCP") << QByteArray() << true;
    }
    // A PNG too large for the reader's budget shows the colours it shows when it is small enough.
    void colourSpaceAsTheReaderSeesIt()
    {
        QFETCH(QByteArray, chunks);
        QFETCH(bool, icc);
        png_fixture::Picture picture = png_fixture::patternPicture(16, 8, false);
        picture.chunksAfterHeader = chunks;
        if (icc)
            picture.iccProfile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        const QString file = write(QStringLiteral("space.png"), picture);
        const LoadedImage result = stream(file, 4096, QRect(), true);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // Qt's own reader supplies the expected result, so this test states no colour values
        // itself: both paths must agree on the colour space and, after conversion to sRGB, on the
        // pixels.
        QImageReader reader(file);
        const QImage read = reader.read();
        QCOMPARE(result.pixelCache->colorSpace, read.colorSpace());
        QImage converted = read;
        // An image without colour information has an invalid colour space and is compared as it
        // is.
        if (read.colorSpace().isValid())
            converted.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        const QString mismatch = firstMismatch(result.image, [&](int x, int y) { return converted.pixel(x, y); });
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void iccProfileIsApplied()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(40, 30, false);
        picture.iccProfile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        const QString file = write(QStringLiteral("p3.png"), picture);
        const LoadedImage result = stream(file, 4096, QRect(), true);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // The cache records the colour space of the source, while the preview is already in sRGB.
        // A read from the cache must therefore convert, which the comparison further down covers.
        QCOMPARE(result.pixelCache->colorSpace, QColorSpace(QColorSpace::DisplayP3));

        QImage reference(40, 30, QImage::Format_RGBA8888);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                reference.setPixel(x, y, png_fixture::patternPixel(x, y, false));
        reference.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        reference.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        // Comes after the colour conversion, and is needed because QImage's comparison treats
        // images of different formats as unequal.
        reference = reference.convertToFormat(QImage::Format_ARGB32); // the display format
        QCOMPARE(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        QCOMPARE(result.image, reference);
        const LoadedImage cached = readCachedImageRegion(result.pixelCache, QRect(0, 0, 40, 30), 4096, CancelFlag());
        QCOMPARE(cached.image, reference);

        // A damaged chunk after the image data: the complete preview, flagged partial, converted only once.
        picture.chunksAfterImageData = png_fixture::chunk("IHDR", QByteArray(13, '\1'));
        const QString late = write(QStringLiteral("p3-late-error.png"), picture);
        const LoadedImage lateResult = stream(late, 4096, QRect(), true);
        QVERIFY(lateResult.partial);
        QCOMPARE(lateResult.error, QStringLiteral("IHDR: out of place"));
        QCOMPARE(lateResult.image, reference);
        QVERIFY(lateResult.pixelCache);
        QCOMPARE(lateResult.pixelCache->rowsWritten, 30);
    }

    void damagedDataReportsLibpngMessage()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(64, 64);
        const QString file = write(QStringLiteral("crc.png"), picture);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int idat = bytes.indexOf("IDAT");
        // indexOf points at the chunk name, so the data starts 4 bytes later, and offset 6 is the
        // first byte after the two-byte zlib header. XOR with a non-zero value always changes the
        // byte.
        bytes[idat + 6] = char(bytes[idat + 6] ^ 0x55); // breaks the data and the chunk's CRC
        // readAll() left the position at the end; without the seek the damaged copy would be
        // appended and the original data would still decode.
        f.seek(0);
        f.write(bytes);
        f.close();
        const LoadedImage result = stream(file, 4096, QRect(), true);
        QVERIFY(!result.error.isEmpty());
        // The exact wording depends on which check in the libraries fails first, so only the
        // message for truncated data is ruled out. Whether some rows survive is left open too, but
        // partial must agree with the presence of an image.
        QVERIFY(result.error != QLatin1String("Incomplete PNG data"));
        QCOMPARE(result.partial, !result.image.isNull());
    }

    void cancelledBeforeStart()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(64, 64);
        const QString file = write(QStringLiteral("cancel.png"), picture);
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        const LoadedImage result = stream(file, 4096, QRect(), true, flag);
        QCOMPARE(result.error, QStringLiteral("Image loading cancelled"));
        QVERIFY(result.image.isNull());
        QVERIFY(!result.pixelCache);
        // The size is still invalid, so the flag is looked at before the header is reported.
        QCOMPARE(result.sourceSize, QSize(-1, -1));
    }

    void cancelledWhileWritingTiles()
    {
        // Large enough to leave time for cancelling: 94 bands of 12 tiles make a tile file of
        // about 141 MiB.
        png_fixture::Picture picture = png_fixture::patternPicture(6000, 6000);
        const QString file = write(QStringLiteral("cancel-big.png"), picture);
        const CancelFlag flag = makeCancelFlag();
        // The lambda holds its own copies of the path and the flag. The copied flag must share its
        // state with the one here, or cancel() below would not reach the worker thread.
        QFuture<LoadedImage> future = QtConcurrent::run([file, flag] { return stream(file, 4096, QRect(), true, flag); });
        // Wait until the tile file has data, then cancel.
        QElapsedTimer timer;
        timer.start();
        // The wait is bounded, so a decode that never creates a tile file cannot hang the test.
        while (timer.elapsed() < 20000) {
            const QStringList files = tileFiles();
            if (!files.isEmpty() && QFileInfo(QDir(m_temp.path()).filePath(files.first())).size() > 0)
                break;
            QThread::usleep(200);
        }
        // A decode that has already ended would make the checks below meaningless, so that case is
        // reported as a failure of its own.
        QVERIFY2(future.isRunning(), "the decode finished before it could be cancelled");
        cancel(flag);
        // Blocks until the worker has returned, so the tile file must already be gone when the
        // folder is listed.
        const LoadedImage result = future.result();
        QCOMPARE(result.error, QStringLiteral("Image loading cancelled"));
        QVERIFY(result.image.isNull());
        QVERIFY(!result.pixelCache);
        QVERIFY(tileFiles().isEmpty());
    }

    // The tile file rounds every band up to whole 512 x 64 tiles; the free-space check must count those.
    void freeSpaceDecidesOnTheCache_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("cached");
        // 256 MiB must remain free beyond the tile file itself.
        const qint64 spare = qint64(256) << 20;
        const qint64 tileFile = qint64(2) * 2 * 131072; // 1000 x 100: 2 bands of 2 tiles
        const qint64 raw = qint64(1000) * 100 * 4;
        QTest::newRow("plenty") << spare * 4 << true;
        // The comparison is strict: one byte more than the file and the spare is enough, the exact
        // sum is not.
        QTest::newRow("just enough") << tileFile + spare + 1 << true;
        QTest::newRow("exactly the file and the spare") << tileFile + spare << false;
        // The raw pixels take 400000 bytes and the tiles 524288. A check that counted only pixels
        // would accept this amount and fail the row.
        QTest::newRow("raw pixels would fit, tiles not") << raw + spare + 1 << false;
        QTest::newRow("nothing") << qint64(0) << false;
    }
    void freeSpaceDecidesOnTheCache()
    {
        QFETCH(qint64, available);
        QFETCH(bool, cached);
        png_fixture::Picture picture = png_fixture::patternPicture(1000, 100);
        const QString file = write(QStringLiteral("space.png"), picture);
        QString probedFolder;
        // The probe replaces the real query for free space and notes the folder it is asked about,
        // which must be the one where tile files are created. It refers to a local variable;
        // cleanup() removes it after the test.
        setPixelCacheSpaceProbe([&probedFolder, available](const QString &folder) {
            probedFolder = folder;
            return available;
        });
        const LoadedImage result = stream(file, 4096, QRect(), true);
        // Too little space is no error: the picture is still decoded in full and only the tile
        // file is missing.
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), QSize(1000, 100));
        QCOMPARE(bool(result.pixelCache), cached);
        QCOMPARE(probedFolder, QDir::tempPath());
    }

    void cacheLimits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("cached");
        // The widest picture that gets a tile file is 65536 pixels. One more still decodes without
        // an error but is not cached. Two rows of grey keep both files small.
        QTest::newRow("65536 wide") << QSize(65536, 2) << true;
        QTest::newRow("65537 wide") << QSize(65537, 2) << false;
    }
    void cacheLimits()
    {
        QFETCH(QSize, size);
        QFETCH(bool, cached);
        Picture picture;
        picture.width = size.width();
        picture.height = size.height();
        picture.colorType = png_fixture::Grey;
        const QString file = write(QStringLiteral("limits.png"), picture);
        const LoadedImage result = stream(file, 64, QRect(), true);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(bool(result.pixelCache), cached);
    }

    void failedTileWriteDropsTheCache()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(2000, 700);
        // The PNG has to be written before the limit is lowered, or the limit could hit the
        // fixture instead of the tile file.
        const QString file = write(QStringLiteral("short-write.png"), picture);

        // Let the process write files of at most 1 MiB: the tile file (4 MiB a band) hits the limit.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit
        // fails with an error that the decoder can handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit changes. The hard limit stays, so the process may raise the soft one
        // again afterwards. 2000 x 700 pixels need 44 tiles, 5767168 bytes, well over this 1 MiB.
        limited.rlim_cur = 1 << 20;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const LoadedImage result = stream(file, 4096, QRect(), true);
        // Limit and handler are restored before any check on the result, because a failing check
        // leaves the function and would pass the limit on to the remaining tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY(!result.pixelCache);
        QVERIFY(!result.partial);
        // The last pixel shows that decoding went on to the end after the tile file was given up.
        QCOMPARE(result.image.pixel(1999, 699), png_fixture::patternPixel(1999, 699, true));
        QVERIFY(tileFiles().isEmpty());
    }
};

// Sets up the application object before the first test runs. The include after it brings in the
// moc code for the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestStreamingPng)
#include "tst_streamingpng.moc"
