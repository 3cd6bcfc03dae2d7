/*
 * Checks region reads from a file of raw pixel tiles against a pixel function that can be
 * recomputed at any coordinate. Each case writes a tile file, wraps it in an ImagePixelCache,
 * calls readCachedImageRegion and compares the returned image with that function or with known
 * values. The file must be complete before the cache reads it, and destroying the last owner of
 * the cache deletes the file, so the cases create their own files under one temporary directory.
 * The cases cover clipping, sampling, unwritten rows, empty results, in-memory bands, large
 * offsets, file ownership, colour conversion and parallel readers.
 */
#include "media/imagepixelcache.h"

#include "support/pngfixture.h"

#include <QColorSpace>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <cstring>

namespace {

QRgb pattern(int x, int y)
{
    return png_fixture::patternPixel(x, y, true);
}

// Writes a complete tile file (512 x 64 tiles of straight RGBA, bands from the top) whose first `rows` rows
// hold pattern(); the rest stays zero.
bool writeTileFile(const QString &path, const QSize &size, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const int columns = pixel_tiles::tileColumns(size.width());
    QByteArray band(int(columns * pixel_tiles::kTileBytes), '\0');
    for (qint64 b = 0; b < pixel_tiles::bandCount(size.height()); ++b) {
        // The buffer is reused for each band, so it must be cleared: with height 200 the last band
        // holds only rows 192 to 199, and its other 56 rows would otherwise repeat the band
        // before.
        band.fill('\0');
        for (int r = 0; r < 64; ++r) {
            const int y = int(b * 64 + r);
            // y grows with r, so the first row past either limit ends the band. The band is still
            // written in full, which keeps the file at its final size however few rows are filled.
            if (y >= rows || y >= size.height())
                break;
            for (int x = 0; x < size.width(); ++x) {
                // Tiles of one band lie side by side in the buffer, each 131072 bytes with 2048
                // bytes per row. For x = 1000 and r = 5 this is tile 1, column 488: 131072 + 10240
                // + 1952 = 143264.
                uchar *p = reinterpret_cast<uchar *>(band.data()) + (x / 512) * pixel_tiles::kTileBytes + r * 2048 + (x % 512) * 4;
                const QRgb c = pattern(x, y);
                p[0] = uchar(qRed(c));
                p[1] = uchar(qGreen(c));
                p[2] = uchar(qBlue(c));
                p[3] = uchar(qAlpha(c));
            }
        }
        if (file.write(band) != band.size())
            return false;
    }
    return true;
}

// The returned cache takes over the file at path: when the last shared pointer goes, the file goes
// too. The row count is passed on as given and must match what writeTileFile filled in, because
// the reader judges from it whether a region is complete.
std::shared_ptr<ImagePixelCache> makeCache(const QString &path, const QSize &size, int rows)
{
    auto cache = std::make_shared<ImagePixelCache>();
    cache->path = path;
    cache->size = size;
    cache->rowsWritten = rows;
    return cache;
}

// Image pixel (0, 0) is compared with the pattern at the region's top left corner, and the text
// returned is in source coordinates. An empty string means no difference, which is also the answer
// for a null image, so callers have to check for null or size separately.
QString firstMismatch(const QImage &image, const QRect &region)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != pattern(region.left() + x, region.top() + y))
                return QStringLiteral("(%1, %2)").arg(region.left() + x).arg(region.top() + y);
    return QString();
}

} // namespace

class TestImagePixelCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this first and skips the test functions if it fails, so they can rely on the
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readsRegions_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("region");
        QTest::newRow("inside one tile") << QRect(10, 5, 30, 20) << QRect(10, 5, 30, 20);
        QTest::newRow("across tile columns") << QRect(500, 10, 40, 8) << QRect(500, 10, 40, 8);
        QTest::newRow("across bands") << QRect(3, 60, 9, 10) << QRect(3, 60, 9, 10);
        QTest::newRow("across both") << QRect(1000, 120, 60, 20) << QRect(1000, 120, 60, 20);
        // The source is 1300 x 200, so from (1290, 190) only 10 columns and 10 rows remain of the
        // 100 x 100 asked for.
        QTest::newRow("clipped at the corner") << QRect(1290, 190, 100, 100) << QRect(1290, 190, 10, 10);
        QTest::newRow("whole") << QRect(0, 0, 1300, 200) << QRect(0, 0, 1300, 200);
    }
    void readsRegions()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, region);
        const QString file = path(QStringLiteral("regions.tiles"));
        // Runs again for every data row, since the previous row's cache deleted the file when it
        // was destroyed.
        QVERIFY(writeTileFile(file, QSize(1300, 200), 200));
        const auto cache = makeCache(file, QSize(1300, 200), 200);
        const LoadedImage result = readCachedImageRegion(cache, rect, 4096, CancelFlag());
        QCOMPARE(result.sourceSize, QSize(1300, 200));
        QCOMPARE(result.image.size(), region.size());
        QVERIFY(!result.partial);
        QVERIFY(!result.downscaled);
        QVERIFY(result.error.isEmpty());
        // The result carries no reference to the cache, so holding on to an image doesn't keep the
        // tile file alive.
        QVERIFY(!result.pixelCache);
        QCOMPARE(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        const QString mismatch = firstMismatch(result.image, region);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void scalesBySampling()
    {
        const QString file = path(QStringLiteral("scaled.tiles"));
        QVERIFY(writeTileFile(file, QSize(1300, 200), 200));
        const auto cache = makeCache(file, QSize(1300, 200), 200);
        const QRect region(100, 0, 1000, 200);
        const LoadedImage result = readCachedImageRegion(cache, region, 100, CancelFlag());
        QCOMPARE(result.image.size(), QSize(100, 20));
        // 1000 x 200 limited to 100 gives a step of 10, and each output pixel is the first source
        // pixel of its 10 x 10 block, not an average: output (3, 2) is source (130, 20).
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 100; ++j)
                QCOMPARE(result.image.pixel(j, i), pattern(100 + j * 10, i * 10));
        // The maximum dimension is clamped to 1..4096.
        QCOMPARE(readCachedImageRegion(cache, region, 0, CancelFlag()).image.size(), QSize(1, 1));
    }

    void missingRowsAreTransparent()
    {
        const QString file = path(QStringLiteral("partial.tiles"));
        QVERIFY(writeTileFile(file, QSize(600, 200), 70));
        const auto cache = makeCache(file, QSize(600, 200), 70);
        const LoadedImage result = readCachedImageRegion(cache, QRect(0, 60, 600, 20), 4096, CancelFlag());
        QVERIFY(result.partial);
        QCOMPARE(result.image.size(), QSize(600, 20));
        // Output row 9 is source row 69, the last one written; row 10 is source row 70 and comes
        // back fully transparent.
        QCOMPARE(result.image.pixel(599, 9), pattern(599, 69));
        QCOMPARE(result.image.pixel(599, 10), QRgb(0));
        QVERIFY(result.error.isEmpty());
        // Partial describes the requested region, not the whole image: rows 0 to 69 are all there,
        // although the image has 200.
        QVERIFY(!readCachedImageRegion(cache, QRect(0, 0, 600, 70), 4096, CancelFlag()).partial);
    }

    void emptyResults()
    {
        const QString file = path(QStringLiteral("empty.tiles"));
        QVERIFY(writeTileFile(file, QSize(100, 100), 100));
        const auto cache = makeCache(file, QSize(100, 100), 100);
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        for (const LoadedImage &result : {readCachedImageRegion(nullptr, QRect(0, 0, 10, 10), 100, CancelFlag()),
                                          readCachedImageRegion(cache, QRect(0, 0, 10, 10), 100, flag),
                                          readCachedImageRegion(cache, QRect(200, 200, 10, 10), 100, CancelFlag())}) {
            QVERIFY(result.image.isNull());
            QCOMPARE(result.sourceSize, QSize(-1, -1));
            QVERIFY(result.error.isEmpty());
        }
        // A missing or short file gives a null image, never an error text.
        const auto missing = makeCache(path(QStringLiteral("gone.tiles")), QSize(100, 100), 100);
        const LoadedImage gone = readCachedImageRegion(missing, QRect(0, 0, 10, 10), 100, CancelFlag());
        QVERIFY(gone.image.isNull());
        // Unlike the three cases above, a failed file read still reports the source size.
        QCOMPARE(gone.sourceSize, QSize(100, 100));
        QVERIFY(gone.error.isEmpty());
        // 1000 bytes is less than a single tile, so the band can't be read in full.
        QFile::resize(file, 1000);
        QVERIFY(readCachedImageRegion(cache, QRect(0, 0, 10, 10), 100, CancelFlag()).image.isNull());
    }

    void bandSpansAreCached()
    {
        const QString file = path(QStringLiteral("cached.tiles"));
        QVERIFY(writeTileFile(file, QSize(1100, 300), 300));
        const auto cache = makeCache(file, QSize(1100, 300), 300);
        QVERIFY(readCachedImageRegion(cache, QRect(520, 70, 100, 30), 4096, CancelFlag()).error.isEmpty());
        {
            // The lock lives in its own block because std::mutex isn't recursive: it has to be
            // released before this thread reads through the cache again.
            std::lock_guard<std::mutex> lock(cache->mutex);
            QCOMPARE(cache->bands.count(), 1); // band 1, tile column 1
        }
        // Wipe the file: a neighbouring area in the same bands and tile columns still comes from memory,
        // another band has to read the zeroed file.
        QFile wipe(file);
        // ReadWrite leaves the contents in place, so wipe.size() is still the full length;
        // WriteOnly alone would truncate the file to zero.
        QVERIFY(wipe.open(QIODevice::ReadWrite));
        QVERIFY(wipe.write(QByteArray(int(wipe.size()), '\0')) == wipe.size());
        wipe.close();
        // Rows 80 to 119 and columns 600 to 799 stay within band 1 (rows 64 to 127) and tile
        // column 1 (512 to 1023), the span loaded by the first read.
        const LoadedImage same = readCachedImageRegion(cache, QRect(600, 80, 200, 40), 4096, CancelFlag());
        QVERIFY(firstMismatch(same.image, QRect(600, 80, 200, 40)).isEmpty());
        const LoadedImage other = readCachedImageRegion(cache, QRect(600, 10, 20, 20), 4096, CancelFlag());
        QCOMPARE(other.image.pixel(0, 0), QRgb(0));
    }

    // Tile files of large images pass 2 GiB; a sparse file keeps the test small.
    void offsetsBeyondTwoGigabytes()
    {
        const QSize size(16000, 33500); // 32 tile columns, 524 bands: 2,197,815,296 bytes
        const QString file = path(QStringLiteral("sparse.tiles"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.resize(pixel_tiles::fileBytes(size)));
        QCOMPARE(f.size(), qint64(2197815296));
        auto put = [&](int x, int y, QRgb c) {
            // (15999, 33499) falls in band 523, tile column 31, row 27, column 127, which is in
            // the last tile of the file, at byte 2197740028. That is above 2147483647, so the
            // offset needs 64 bits.
            const qint64 offset = pixel_tiles::tileOffset(y / 64, 32, x / 512) + (y % 64) * 2048 + (x % 512) * 4;
            const char bytes[4] = {char(qRed(c)), char(qGreen(c)), char(qBlue(c)), char(qAlpha(c))};
            return f.seek(offset) && f.write(bytes, 4) == 4;
        };
        QVERIFY(put(15999, 33499, qRgba(1, 2, 3, 4))); // bands from 512 on start past 2 GiB
        QVERIFY(put(0, 33000, qRgba(5, 6, 7, 8)));
        QVERIFY(put(7777, 16400, qRgba(9, 10, 11, 12))); // about 1 GiB in
        f.close();

        auto cache = makeCache(file, size, size.height());
        const LoadedImage corner = readCachedImageRegion(cache, QRect(15990, 33490, 10, 10), 4096, CancelFlag());
        // At alpha 4 a round trip through premultiplied colour would lose these values, so
        // equality also shows that straight alpha is kept.
        QCOMPARE(corner.image.pixel(9, 9), qRgba(1, 2, 3, 4));
        const LoadedImage left = readCachedImageRegion(cache, QRect(0, 33000, 4, 4), 4096, CancelFlag());
        QCOMPARE(left.image.pixel(0, 0), qRgba(5, 6, 7, 8));
        const LoadedImage middle = readCachedImageRegion(cache, QRect(7777, 16400, 1, 1), 4096, CancelFlag());
        QCOMPARE(middle.image.pixel(0, 0), qRgba(9, 10, 11, 12));
        // The only owner is dropped here while the three results are still in scope, so the file
        // must go at once.
        cache.reset();
        QVERIFY(!QFile::exists(file));
    }

    void lifetimeOfTheFile()
    {
        const QString file = path(QStringLiteral("owned.tiles"));
        QVERIFY(writeTileFile(file, QSize(10, 10), 10));
        {
            LoadedImage record;
            record.pixelCache = makeCache(file, QSize(10, 10), 10);
            const LoadedImage copy = record;
            // Clears one of two owners; the copy still shares the cache, so the file stays until
            // the block ends.
            record = LoadedImage();
            QVERIFY(QFile::exists(file));
        }
        QVERIFY(!QFile::exists(file));
        // A cache without a path removes nothing.
        QVERIFY(writeTileFile(file, QSize(10, 10), 10));
        { ImagePixelCache unnamed; }
        QVERIFY(QFile::exists(file));
    }

    void colourSpaceIsApplied()
    {
        const QString file = path(QStringLiteral("p3.tiles"));
        QVERIFY(writeTileFile(file, QSize(20, 20), 20));
        auto cache = makeCache(file, QSize(20, 20), 20);
        cache->colorSpace = QColorSpace(QColorSpace::DisplayP3);
        const LoadedImage result = readCachedImageRegion(cache, QRect(0, 0, 20, 20), 4096, CancelFlag());
        QImage reference(20, 20, QImage::Format_RGBA8888);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                reference.setPixel(x, y, pattern(x, y));
        // setColorSpace only tags the pixels as Display P3; the conversion on the next line
        // changes their values.
        reference.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        reference.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        QCOMPARE(result.image, reference.convertToFormat(QImage::Format_ARGB32)); // the display format
    }

    void concurrentReaders()
    {
        const QString file = path(QStringLiteral("shared.tiles"));
        const QSize size(2100, 700);
        QVERIFY(writeTileFile(file, size, 700));
        const auto cache = makeCache(file, size, 700);
        // The cache is captured by value, so every task keeps it and its file alive even if a
        // failed check leaves the test early. Problems are returned as text and checked on the
        // test thread.
        auto reader = [cache, size](int seed) {
            QRandomGenerator random(quint32(seed) + 1);
            for (int i = 0; i < 40; ++i) {
                // The top left corner is always inside the image, but the size may run past the
                // edge: x = 2035 with width 200 is clipped to 65 columns. The expected region is
                // therefore the intersection, which is never empty.
                const QRect rect(random.bounded(size.width() - 64), random.bounded(size.height() - 64), 1 + random.bounded(200),
                                 1 + random.bounded(100));
                const LoadedImage result = readCachedImageRegion(cache, rect, 4096, CancelFlag());
                const QString mismatch = firstMismatch(result.image, rect.intersected(QRect(QPoint(), size)));
                // The null check is needed because firstMismatch finds nothing wrong with a null
                // image.
                if (result.image.isNull() || !mismatch.isEmpty())
                    return QStringLiteral("seed %1: %2").arg(seed).arg(mismatch);
            }
            return QString();
        };
        QVector<QFuture<QString>> readers;
        for (int seed = 0; seed < 16; ++seed)
            readers << QtConcurrent::run(reader, seed);
        // result() blocks until that reader has finished, so the loop also waits for the tasks.
        for (QFuture<QString> &future : readers)
            QVERIFY2(future.result().isEmpty(), qPrintable(future.result()));
    }
};

QTEST_MAIN(TestImagePixelCache)
#include "tst_imagepixelcache.moc"
