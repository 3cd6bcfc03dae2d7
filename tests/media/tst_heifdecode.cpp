/*
 * Tests the decoding of HEIC, HEIF and AVIF files into sRGB images at two levels. The colour tests
 * hand HeifDisplayColor small sample rows built in memory and compare pixels with reference
 * values. The file tests first make a fixture, by heif-enc or the heif_fixture helpers, sometimes
 * patch or cut its bytes, and then check the picture, sizes, error and flags that loadHeifImage or
 * loadHeifThumbnail return. The expected colours of the file tests largely repeat those of the
 * colour tests, so a changed curve or matrix has to be followed in both. Scratch files share one
 * temporary directory under distinct names, while the big grid is kept between runs.
 */
#include "media/heifdecode.h"
#include "media/heifdisplaycolor.h"

#include "support/heiffixture.h"
#include "support/pngfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <array>

namespace {

using Rgb16 = std::array<quint16, 3>;

// Interleaved little-endian RGBA plane of one row of pixels.
QByteArray rgba16Row(const QVector<std::array<quint16, 4>> &pixels)
{
    // Four samples of two bytes make 8 bytes a pixel, without padding, so row.size() also serves
    // as the stride.
    QByteArray row(pixels.size() * 8, '\0');
    uchar *p = reinterpret_cast<uchar *>(row.data());
    for (const auto &px : pixels) {
        // The low byte goes first whatever the host's byte order. The code sits in the low bits
        // and is not shifted up: the 10-bit code 800 (0x0320) becomes the bytes 20 03.
        for (quint16 v : px) {
            *p++ = uchar(v & 0xff);
            *p++ = uchar(v >> 8);
        }
    }
    return row;
}

QRgb pixelOf(const QImage &image, int x, int y)
{
    return image.pixel(x, y);
}

// Alpha is compared like the colours, so an expectation built with qRgb(), whose alpha is 255,
// also demands an opaque pixel.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
        && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance && qAbs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
}

QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// The threads of this process right now.
int threadCount()
{
    // Linux keeps one directory per thread there, so the number of entries is the number of
    // threads, the calling one included.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// An 8-bit 160 x 96 picture, red in its top-left quarter and blue elsewhere, stored losslessly with the given
// orientation and a thumbnail of that longer side (0: none).
heif_fixture::RgbImage quarterPicture(int orientation, int thumbnail)
{
    // Primaries 1 with transfer 13 are BT.709 with the sRGB curve, which is already the output
    // space: pure red and blue should come back as they went in.
    heif_fixture::RgbImage picture;
    picture.size = QSize(160, 96);
    picture.bits = 8;
    picture.primaries = 1;
    picture.transfer = 13;
    picture.orientation = orientation;
    picture.thumbnail = thumbnail;
    // The coordinates are those of the picture as coded, before the orientation turns or mirrors
    // it. The limits are half of 160 and half of 96.
    picture.pixel = [](int x, int y) {
        return x < 80 && y < 48 ? std::array<quint16, 4>{255, 0, 0, 255} : std::array<quint16, 4>{0, 0, 255, 255};
    };
    return picture;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which Qt Test
// then runs once per row. Rows of one slot share the scratch directory, so a file that differs
// between rows carries the row's value or tag in its name.
class TestHeifDecode : public QObject
{
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes away, so what is written here does not
    // outlast the run.
    QTemporaryDir m_dir;
    // A lasting directory beside the screenshots one, set by initTestCase(). It is for files too
    // slow to encode on each run.
    QString m_fixtures;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The most threads seen beside the callers' while `decodes` decodes of the file run at once, each on its own
    // thread; every result must be the 512 px tiled preview.
    int extraThreadsWhileDecoding(const QString &file, int decodes)
    {
        heifTilePool()->waitForDone(); // ends the pool's idle threads, so that both counts start alike
        // Taken before the callers' pool starts a thread, so that both the callers and the tile
        // workers show up as growth over this number.
        const int before = threadCount();
        // A pool of its own with one thread per decode lets them all run at once. On the global
        // pool, the number of cores could make some of them wait.
        QThreadPool callers;
        callers.setMaxThreadCount(decodes);
        QVector<QFuture<LoadedImage>> futures;
        // The budget of 1 << 20 bytes holds 512 x 512 pixels of 4 bytes, so the longer side
        // becomes 512 although 4096 would be allowed. The 3000 x 2000 grid then comes out as 512 x
        // 341, since 2000 * 512 / 3000 is 341.3.
        for (int i = 0; i < decodes; ++i)
            futures.append(QtConcurrent::run(&callers, [file] { return loadHeifImage(file, 4096, 1 << 20, CancelFlag()); }));
        int peak = before;
        bool tilesInPool = false;
        auto running = [&futures] {
            return std::any_of(futures.cbegin(), futures.cend(), [](const QFuture<LoadedImage> &f) { return !f.isFinished(); });
        };
        // Samples once a millisecond until the last decode is done. The peak is therefore the
        // highest count seen, and a thread that lives for less than a millisecond can be missed.
        while (running()) {
            peak = qMax(peak, threadCount());
            tilesInPool = tilesInPool || heifTilePool()->activeThreadCount() > 0;
            QThread::msleep(1);
        }
        // The futures have finished by now, so result() does not block.
        for (const QFuture<LoadedImage> &future : qAsConst(futures)) {
            const LoadedImage result = future.result();
            if (!result.error.isEmpty() || result.image.size() != QSize(512, 341)) {
                qWarning().noquote() << "unexpected result" << result.error << result.image.size();
                // A value far below zero marks a failed measurement; a real count that low cannot
                // occur with a handful of threads.
                return -1000;
            }
        }
        // Without a tile seen in the shared pool the count says nothing about sharing, so the
        // measurement is thrown away.
        if (!tilesInPool)
            qWarning("no tile ran on the tile pool");
        // The callers' own threads are taken off as well. With 3 threads before, 4 decodes and a
        // peak of 15, the result is 8.
        return tilesInPool ? peak - before - decodes : -1000;
    }

    // A strip of 16 x 16 blocks, one per colour, as an 8-bit PNG.
    QString blocks8(const QString &name, const QVector<QRgb> &colours, bool alpha)
    {
        // The format decides whether the PNG gets an alpha channel, and with it whether the
        // encoder sees one. Block i covers the columns 16 * i to 16 * i + 15, so its centre is at
        // 16 * i + 8.
        QImage image(16 * colours.size(), 16, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int i = 0; i < colours.size(); ++i)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    image.setPixel(i * 16 + x, y, colours[i]);
        const QString file = path(name);
        // An empty string means that the image could not be saved; tests check for it before they
        // go on.
        return image.save(file) ? file : QString();
    }

    // The same with 16-bit samples whose top `bits` bits carry the given codes.
    QString blocks16(const QString &name, const QVector<Rgb16> &codes, int bits)
    {
        png_fixture::Picture picture;
        picture.width = 16 * codes.size();
        picture.height = 16;
        picture.bitDepth = 16;
        picture.colorType = png_fixture::Rgb;
        // Writes the same samples for each row, hence the unnamed row number. It stores 6 bytes
        // per pixel through a raw pointer, so the buffer it is given must already have the full
        // row length. The codes are captured by value and do not depend on the caller's vector.
        picture.rows = [codes, bits](int, QByteArray &row) {
            uchar *p = reinterpret_cast<uchar *>(row.data());
            for (const Rgb16 &c : codes)
                for (int x = 0; x < 16; ++x)
                    for (quint16 v : c) {
                        // PNG stores 16-bit samples with the high byte first. The shift moves the
                        // code to the top of the sample: the 10-bit code 800 is written as 800 <<
                        // 6 = 51200.
                        qToBigEndian(quint16(v << (16 - bits)), p);
                        p += 2;
                    }
        };
        const QString file = path(name);
        return png_fixture::write(file, picture) ? file : QString();
    }

    // Encodes `input` into the scratch directory and returns the new path, or an empty string
    // after printing the encoder's message.
    QString encoded(const QString &input, const QString &name, const QStringList &options)
    {
        QString error;
        const QString out = path(name);
        if (!heif_fixture::encodeFile(input, out, options, &error)) {
            qWarning().noquote() << "heif-enc failed:" << error;
            return QString();
        }
        return out;
    }

    // 12000 x 9000, tiles of 1024 x 1024, tile (r, c) filled with tileColour(r, c). Kept between runs.
    static QColor tileColour(int row, int column) { return QColor(40 + column * 16, 40 + row * 20, 200 - column * 8); }
    // Returns the kept file without looking into it, so a change of size, tiles, colours or
    // options takes effect only under a new file name or once the old file is gone.
    QString largeGrid()
    {
        const QString file = QDir(m_fixtures).filePath(QStringLiteral("grid-12000x9000-v1.heic"));
        if (QFileInfo::exists(file))
            return file;
        QString error;
        // Encoding goes to another name first. A run that is stopped half way then leaves no
        // incomplete file under the final name, which later runs would take as finished.
        const QString partial = file + QStringLiteral(".part.heic");
        // The size needs 12 columns and 9 rows, the last ones cut by the picture's edge. The
        // colours stay within a byte: the tile in row 8, column 11 is (216, 200, 112).
        if (!heif_fixture::encodeGrid(path(QStringLiteral("grid-tiles")), QSize(12000, 9000), QSize(1024, 1024), tileColour,
                                      partial, {QStringLiteral("-q"), QStringLiteral("50"), QStringLiteral("-p"),
                                                QStringLiteral("preset=ultrafast")},
                                      &error)) {
            qWarning().noquote() << error;
            return QString();
        }
        QFile::rename(partial, file);
        return file;
    }

private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails, so a missing
    // encoder is reported once instead of by each test that makes a file.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(heif_fixture::haveHeifEnc(), "heif-enc (libheif-examples) is needed to make the fixtures");
        m_fixtures = QDir(QStringLiteral(ORVEX_SCREENS_DIR)).absoluteFilePath(QStringLiteral("../test-fixtures"));
        QDir().mkpath(m_fixtures);
    }

    void errorText_data()
    {
        QTest::addColumn<QByteArray>("message");
        // A separate column is needed because constData() of a null QByteArray still returns a
        // pointer to an empty string. The test passes nullptr itself when this is set.
        QTest::addColumn<bool>("nullMessage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message") << QByteArray("Invalid input: No ftyp box") << false << "HEIC/HEIF: Invalid input: No ftyp box";
        QTest::newRow("trimmed") << QByteArray("  Unsupported feature \n") << false << "HEIC/HEIF: Unsupported feature";
        // The two bytes are one UTF-8 character. Read as Latin-1 they would become two and the
        // comparison would fail.
        QTest::newRow("utf-8") << QByteArray("Fehler \xc3\xa4") << false << QString::fromUtf8("HEIC/HEIF: Fehler \xc3\xa4");
        QTest::newRow("empty") << QByteArray("") << false << "fallback";
        QTest::newRow("null") << QByteArray() << true << "fallback";
    }
    void errorText()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, nullMessage);
        QFETCH(QString, expected);
        QCOMPARE(heifErrorText(nullMessage ? nullptr : message.constData(), QStringLiteral("fallback")), expected);
    }

    // The table has an entry for each 12-bit code, so an index stands for index / 4095. Index 2048
    // is 0.50012, a shade above one half, and 4095 is exactly 1.
    void transferTable_data()
    {
        QTest::addColumn<int>("transfer");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("expected");
        // Values of the standard curves at the code values 0.25, 0.5 and 1.
        QTest::newRow("PQ 0.5") << 16 << 2048 << 92.2457 * (1 + 0.0005);
        // PQ entries are absolute luminance in cd/m², up to 10000. Those of the other curves are
        // relative and reach 1.0 at the full code.
        QTest::newRow("PQ 1") << 16 << 4095 << 10000.0;
        QTest::newRow("PQ 0") << 16 << 0 << 0.0;
        QTest::newRow("HLG 0.5") << 18 << 2048 << 0.0833740;
        QTest::newRow("HLG 1") << 18 << 4095 << 1.0;
        QTest::newRow("BT.709 0.25") << 1 << 1024 << 0.0782;
        QTest::newRow("BT.709 0.5") << 1 << 2048 << 0.25965;
        QTest::newRow("BT.2020 0.5") << 14 << 2048 << 0.25965;
        QTest::newRow("sRGB 0.5") << 13 << 2048 << 0.21410;
        // Code 2 means "unspecified" in the standard; the table then has to match that of code 13.
        QTest::newRow("unknown is sRGB") << 2 << 2048 << 0.21410;
        QTest::newRow("gamma 2.2") << 4 << 4095 << 1.0;
        QTest::newRow("linear") << 8 << 2048 << 2048.0 / 4095.0;
    }
    void transferTable()
    {
        QFETCH(int, transfer);
        QFETCH(int, index);
        QFETCH(double, expected);
        const HeifDisplayColor color(1, transfer, QColorSpace(), 1000);
        const double actual = color.transferTable[size_t(index)];
        // Allows 0.2 % of the expected value, but at least 1e-4, so that small values and the
        // expected 0 can pass too. For sRGB at one half that is 0.00043, for PQ at one half about
        // 0.18 cd/m².
        QVERIFY2(qAbs(actual - expected) <= qMax(1e-4, qAbs(expected) * 2e-3),
                 qPrintable(QStringLiteral("%1 vs %2").arg(actual, 0, 'g', 8).arg(expected, 0, 'g', 8)));
    }

    // The peak is held within 204 to 10000 cd/m²; the upper end is the largest luminance PQ can
    // express.
    void peakIsLimited_data()
    {
        QTest::addColumn<double>("peak");
        QTest::addColumn<double>("expected");
        QTest::newRow("below") << 100.0 << 204.0;
        QTest::newRow("inside") << 600.0 << 600.0;
        QTest::newRow("above") << 20000.0 << 10000.0;
    }
    void peakIsLimited()
    {
        QFETCH(double, peak);
        QFETCH(double, expected);
        QCOMPARE(HeifDisplayColor(9, 16, QColorSpace(), peak).peakNits, expected);
    }

    // Reference values computed independently from the published curves and matrices.
    void hdrPixels_data()
    {
        // The codes are red, green and blue in `bits` bits; the expected values are 8-bit sRGB
        // after tone mapping.
        QTest::addColumn<int>("primaries");
        QTest::addColumn<int>("transfer");
        QTest::addColumn<double>("peak");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QVector<int>>("codes");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("PQ 2020 grey 100 nits") << 9 << 16 << 1000.0 << 10 << QVector<int>{520, 520, 520} << QVector<int>{180, 180, 180};
        // Blue ends at 0 although its code is 400: with so much more red and green, the BT.2020
        // colour lies outside sRGB and the negative component is clipped.
        QTest::newRow("PQ 2020 highlight") << 9 << 16 << 10000.0 << 10 << QVector<int>{769, 600, 400} << QVector<int>{249, 77, 0};
        // This row and the next two send the same grey through three peaks. The higher the peak,
        // the more range is left for brighter highlights, so 700 gets darker: 252, 245 and 237.
        QTest::newRow("PQ 2020 peak 600") << 9 << 16 << 600.0 << 10 << QVector<int>{700, 700, 700} << QVector<int>{252, 252, 252};
        QTest::newRow("PQ 2020 peak 1000") << 9 << 16 << 1000.0 << 10 << QVector<int>{700, 700, 700} << QVector<int>{245, 245, 245};
        QTest::newRow("PQ 2020 peak 10000") << 9 << 16 << 10000.0 << 10 << QVector<int>{700, 700, 700} << QVector<int>{237, 237, 237};
        // The code 450 gives 136 here with a peak of 204, and also as the green of the BT.709 row
        // below with a peak of 1000: the low part of the tone curve does not move with the peak.
        QTest::newRow("PQ 2020 below knee") << 9 << 16 << 204.0 << 10 << QVector<int>{450, 450, 450} << QVector<int>{136, 136, 136};
        QTest::newRow("PQ 709") << 1 << 16 << 1000.0 << 10 << QVector<int>{400, 450, 300} << QVector<int>{106, 136, 60};
        QTest::newRow("PQ P3") << 12 << 16 << 4000.0 << 10 << QVector<int>{700, 500, 300} << QVector<int>{241, 83, 0};
        // Here the full code is 65535, which is also the most the row's 16-bit samples can hold.
        QTest::newRow("PQ P3 16-bit") << 12 << 16 << 1000.0 << 16 << QVector<int>{30000, 20000, 10000} << QVector<int>{159, 58, 0};
        QTest::newRow("HLG 2020 grey") << 9 << 18 << 1000.0 << 10 << QVector<int>{600, 600, 600} << QVector<int>{166, 166, 166};
        QTest::newRow("HLG 2020 colour") << 9 << 18 << 1000.0 << 10 << QVector<int>{800, 500, 200} << QVector<int>{231, 83, 3};
        QTest::newRow("HLG 709 peak 400") << 1 << 18 << 400.0 << 10 << QVector<int>{800, 500, 200} << QVector<int>{169, 90, 34};
        QTest::newRow("HLG 12-bit dark") << 1 << 18 << 1000.0 << 12 << QVector<int>{300, 200, 100} << QVector<int>{7, 3, 1};
    }
    void hdrPixels()
    {
        QFETCH(int, primaries);
        QFETCH(int, transfer);
        QFETCH(double, peak);
        QFETCH(int, bits);
        QFETCH(QVector<int>, codes);
        QFETCH(QVector<int>, expected);
        const HeifDisplayColor color(primaries, transfer, QColorSpace(), peak);
        // The full code for the bit depth, 1023 for 10 bits. The shift is done in int, so 16 bits
        // give 65535 without overflow.
        const quint16 max = quint16((1 << bits) - 1);
        const QByteArray row = rgba16Row({{quint16(codes[0]), quint16(codes[1]), quint16(codes[2]), max}});
        // The two flags after the bit depth say whether the fourth sample is alpha and whether the
        // colours are premultiplied by it. With the first one false the result is the opaque RGB32
        // format.
        const QImage image = color.hdrRgba16(reinterpret_cast<const uchar *>(row.constData()), row.size(), QSize(1, 1),
                                             bits, false, false, CancelFlag());
        QVERIFY(!image.isNull());
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        const QRgb want = qRgb(expected[0], expected[1], expected[2]);
        QVERIFY2(near(image.pixel(0, 0), want, 1), qPrintable(describe(image.pixel(0, 0)) + " vs " + describe(want)));
    }

    void sdrWidePixels_data()
    {
        QTest::addColumn<int>("primaries");
        QTest::addColumn<int>("transfer");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QVector<int>>("codes");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("BT.2020 with BT.709 curve") << 9 << 1 << 10 << QVector<int>{800, 400, 200} << QVector<int>{245, 94, 50};
        QTest::newRow("BT.2020 green") << 9 << 1 << 10 << QVector<int>{512, 700, 300} << QVector<int>{107, 188, 70};
        // Same primaries and curve as the output, so only the depth changes: 800 * 255 / 1023 is
        // 199.4, 400 gives 99.7 and 200 gives 49.9, hence 199, 100 and 50.
        QTest::newRow("sRGB 10-bit") << 1 << 13 << 10 << QVector<int>{800, 400, 200} << QVector<int>{199, 100, 50};
        QTest::newRow("sRGB 12-bit") << 1 << 13 << 12 << QVector<int>{3000, 1000, 200} << QVector<int>{187, 62, 12};
        QTest::newRow("Display P3") << 12 << 13 << 10 << QVector<int>{800, 400, 200} << QVector<int>{214, 92, 31};
    }
    void sdrWidePixels()
    {
        QFETCH(int, primaries);
        QFETCH(int, transfer);
        QFETCH(int, bits);
        QFETCH(QVector<int>, codes);
        QFETCH(QVector<int>, expected);
        const HeifDisplayColor color(primaries, transfer, QColorSpace(), 1000);
        const quint16 max = quint16((1 << bits) - 1);
        // Both pixels have the same colour codes, the second at half alpha. For 10 bits that is
        // 511, and 511 * 255 / 1023 is 127.4, hence the expected alpha of 127.
        const QByteArray row = rgba16Row({{quint16(codes[0]), quint16(codes[1]), quint16(codes[2]), max},
                                          {quint16(codes[0]), quint16(codes[1]), quint16(codes[2]), quint16(max / 2)}});
        const QImage image = color.sdrRgba16(reinterpret_cast<const uchar *>(row.constData()), row.size(), QSize(2, 1),
                                             bits, true, false, CancelFlag());
        QVERIFY(!image.isNull());
        // With alpha the format must be the straight ARGB32, not the premultiplied one, because
        // the colour of the second pixel is compared directly.
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        const QRgb want = qRgb(expected[0], expected[1], expected[2]);
        QVERIFY2(near(image.pixel(0, 0), want, 1), qPrintable(describe(image.pixel(0, 0)) + " vs " + describe(want)));
        // Straight alpha: the colour does not depend on it.
        QVERIFY2(near(image.pixel(1, 0), qRgba(expected[0], expected[1], expected[2], 127), 1),
                 qPrintable(describe(image.pixel(1, 0))));
    }

    // The 8-bit way through HeifDisplayColor, which takes a QImage instead of a raw plane.
    void sdrImagePixels_data()
    {
        QTest::addColumn<int>("primaries");
        QTest::addColumn<int>("transfer");
        QTest::addColumn<QRgb>("input");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("sRGB round trip") << 1 << 13 << qRgb(200, 100, 50) << qRgb(200, 100, 50);
        // The picture gets lighter because the two curves differ. Red 200 is 0.784; the BT.709
        // curve turns it into 0.615 of linear light, and sRGB writes that as 0.807, which is 206.
        QTest::newRow("BT.709 curve") << 1 << 1 << qRgb(200, 100, 50) << qRgb(206, 114, 66);
        QTest::newRow("gamma 2.2") << 1 << 4 << qRgb(200, 100, 50) << qRgb(201, 100, 46);
        QTest::newRow("Display P3") << 12 << 13 << qRgb(200, 100, 50) << qRgb(215, 93, 31);
        // Red 30 beside a strong green is out of reach for sRGB and is clipped to 0.
        QTest::newRow("Display P3 teal") << 12 << 13 << qRgb(30, 200, 180) << qRgb(0, 204, 180);
        QTest::newRow("BT.2020") << 9 << 1 << qRgb(200, 100, 50) << qRgb(246, 94, 50);
    }
    void sdrImagePixels()
    {
        QFETCH(int, primaries);
        QFETCH(int, transfer);
        QFETCH(QRgb, input);
        QFETCH(QRgb, expected);
        // An opaque, a partly transparent and a fully transparent pixel. RGBA8888 is not
        // premultiplied, so the second one keeps the colour codes of the first.
        QImage source(3, 1, QImage::Format_RGBA8888);
        source.setPixel(0, 0, input);
        source.setPixel(1, 0, qRgba(qRed(input), qGreen(input), qBlue(input), 64));
        source.setPixel(2, 0, qRgba(0, 0, 0, 0));
        const HeifDisplayColor color(primaries, transfer, QColorSpace(), 1000);
        const QImage image = color.sdrImage(source, CancelFlag());
        QVERIFY(!image.isNull());
        QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        QVERIFY2(near(image.pixel(0, 0), expected, 1), qPrintable(describe(image.pixel(0, 0)) + " vs " + describe(expected)));
        QVERIFY2(near(image.pixel(1, 0), qRgba(qRed(expected), qGreen(expected), qBlue(expected), 64), 1),
                 qPrintable(describe(image.pixel(1, 0))));
        // Only alpha is compared, as a fully transparent pixel has no visible colour to agree on.
        QCOMPARE(qAlpha(image.pixel(2, 0)), 0);
    }

    void sdrImageTrustsIccProfile()
    {
        QImage source(1, 1, QImage::Format_RGBA8888);
        source.setPixel(0, 0, qRgb(200, 100, 50));
        const QColorSpace p3(QColorSpace::DisplayP3);
        // The ICC profile wins over the NCLX codes (here a PQ-free BT.2020 that would give other colours).
        const QImage image = HeifDisplayColor(9, 1, p3, 1000).sdrImage(source, CancelFlag());
        // This is the result of the Display P3 row in sdrImagePixels_data(). Had the codes 9 and 1
        // been used instead, the colour would be that of the BT.2020 row there, (246, 94, 50).
        QVERIFY(near(image.pixel(0, 0), qRgb(215, 93, 31), 1));
        QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        // A profile that already is sRGB has to leave the pixels exactly as they were, so this
        // comparison allows no rounding difference.
        const QImage untouched = HeifDisplayColor(9, 1, QColorSpace(QColorSpace::SRgb), 1000).sdrImage(source, CancelFlag());
        QCOMPARE(untouched.pixel(0, 0), qRgb(200, 100, 50));
    }

    void premultipliedInputComesOutStraight()
    {
        // Half-transparent pixel stored premultiplied: the colour is recovered before conversion.
        const QByteArray row = rgba16Row({{400, 200, 100, 511}});
        // With alpha 511 of 1023 the stored 400 stands for 400 * 1023 / 511 = 800.8. Likewise 200
        // and 100 stand for 400.4 and 200.2.
        const HeifDisplayColor sdr(1, 13, QColorSpace(), 1000);
        const QImage straight = sdr.sdrRgba16(reinterpret_cast<const uchar *>(row.constData()), 8, QSize(1, 1), 10, true,
                                              true, CancelFlag());
        // The same colour written out in straight form and opaque, rounded to whole codes.
        const QByteArray reference = rgba16Row({{801, 400, 200, 1023}});
        const QImage opaque = sdr.sdrRgba16(reinterpret_cast<const uchar *>(reference.constData()), 8, QSize(1, 1), 10,
                                            true, false, CancelFlag());
        // The first pixel is made opaque for the comparison, since near() would otherwise fail on
        // 127 against 255. Its real alpha is checked on the next line.
        QVERIFY(near(straight.pixel(0, 0) | 0xff000000, opaque.pixel(0, 0), 1));
        QCOMPARE(qAlpha(straight.pixel(0, 0)), 127);

        const HeifDisplayColor hdr(9, 16, QColorSpace(), 1000);
        // 260 at alpha 511 stands for about 520, the grey that hdrPixels_data() expects as 180.
        // The second pixel has alpha 0, where there is nothing to divide by, and must come out as
        // all zeros.
        const QByteArray hdrRow = rgba16Row({{260, 260, 260, 511}, {0, 0, 0, 0}});
        const QImage hdrImage = hdr.hdrRgba16(reinterpret_cast<const uchar *>(hdrRow.constData()), 16, QSize(2, 1), 10,
                                              true, true, CancelFlag());
        QVERIFY2(near(hdrImage.pixel(0, 0), qRgba(180, 180, 180, 127), 1), qPrintable(describe(hdrImage.pixel(0, 0))));
        QCOMPARE(hdrImage.pixel(1, 0), qRgba(0, 0, 0, 0));
    }

    void rejectsUnusableInput_data()
    {
        QTest::addColumn<int>("function"); // 0 sdrRgba16, 1 hdrRgba16
        QTest::addColumn<int>("primaries");
        QTest::addColumn<int>("transfer");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("stride");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("nullData");
        QTest::addColumn<bool>("cancelled");
        // The control row: the same kind of call with nothing wrong has to give an image,
        // otherwise the null images of the other rows would prove nothing.
        QTest::newRow("valid sdr") << 0 << 1 << 13 << 10 << 16 << QSize(2, 1) << false << false;
        QTest::newRow("null data") << 0 << 1 << 13 << 10 << 16 << QSize(2, 1) << true << false;
        QTest::newRow("bits 7") << 0 << 1 << 13 << 7 << 16 << QSize(2, 1) << false << false;
        QTest::newRow("bits 17") << 1 << 9 << 16 << 17 << 16 << QSize(2, 1) << false << false;
        // Two pixels need 16 bytes, so a stride of 15 cannot hold a row.
        QTest::newRow("short stride") << 0 << 1 << 13 << 10 << 15 << QSize(2, 1) << false << false;
        QTest::newRow("empty") << 1 << 9 << 16 << 10 << 16 << QSize(0, 1) << false << false;
        // Transfer 16 is PQ. The SDR function has to refuse it, and the next row asks the same of
        // the HDR function for an SDR curve.
        QTest::newRow("sdr given HDR") << 0 << 9 << 16 << 10 << 16 << QSize(2, 1) << false << false;
        QTest::newRow("hdr given SDR") << 1 << 9 << 13 << 10 << 16 << QSize(2, 1) << false << false;
        // hdrPixels_data() has HDR rows for the primaries 1, 9 and 12; a set such as 5 is refused
        // rather than shown in wrong colours.
        QTest::newRow("hdr primaries 5") << 1 << 5 << 16 << 10 << 16 << QSize(2, 1) << false << false;
        QTest::newRow("cancelled") << 1 << 9 << 16 << 10 << 16 << QSize(2, 1) << false << true;
    }
    void rejectsUnusableInput()
    {
        QFETCH(int, function);
        QFETCH(int, primaries);
        QFETCH(int, transfer);
        QFETCH(int, bits);
        QFETCH(int, stride);
        QFETCH(QSize, size);
        QFETCH(bool, nullData);
        QFETCH(bool, cancelled);
        // Each sample reads as 0x1010 = 4112, far above the 10-bit maximum of 1023. The control
        // row thus also shows that codes out of range still give an image.
        const QByteArray row(16, '\x10');
        const uchar *data = nullData ? nullptr : reinterpret_cast<const uchar *>(row.constData());
        const CancelFlag flag = makeCancelFlag();
        if (cancelled)
            cancel(flag);
        const HeifDisplayColor color(primaries, transfer, QColorSpace(), 1000);
        const QImage image = function == 0 ? color.sdrRgba16(data, stride, size, bits, false, false, flag)
                                           : color.hdrRgba16(data, stride, size, bits, false, false, flag);
        // The name of the row decides what is expected, so renaming "valid sdr" in the table
        // breaks this test.
        QCOMPARE(image.isNull(), QByteArray(QTest::currentDataTag()) != "valid sdr");
        // These two checks do not depend on the row: sdrImage() refuses a PQ picture as well as a
        // null source. The pixel of the first one may stay uninitialised because its value is not
        // looked at.
        QVERIFY(HeifDisplayColor(9, 16, QColorSpace(), 1000).sdrImage(QImage(1, 1, QImage::Format_RGBA8888), CancelFlag()).isNull());
        QVERIFY(HeifDisplayColor(1, 13, QColorSpace(), 1000).sdrImage(QImage(), CancelFlag()).isNull());
    }

    // Lossless files from heif-enc, so the decoded samples are the encoded ones.
    void decodesFiles_data()
    {
        // Selects the colour blocks that decodesFiles() draws. The expected list gives the sRGB
        // result for each block in the same order.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QVector<QRgb>>("expected");
        QTest::addColumn<bool>("alpha");
        const QStringList sdr{QStringLiteral("-L"), QStringLiteral("--colour_primaries"), QStringLiteral("1"),
                              QStringLiteral("--transfer_characteristic"), QStringLiteral("13")};
        QTest::newRow("8-bit HEIC") << "rgb8" << sdr << "heic"
                                    << QVector<QRgb>{qRgb(200, 100, 50), qRgb(20, 220, 120), qRgb(255, 255, 255)} << false;
        // Input and options equal those of the row above; only the suffix of the output name
        // differs.
        QTest::newRow("8-bit AVIF") << "rgb8" << sdr << "avif"
                                    << QVector<QRgb>{qRgb(200, 100, 50), qRgb(20, 220, 120), qRgb(255, 255, 255)} << false;
        QTest::newRow("alpha") << "rgba8" << sdr << "heic"
                               << QVector<QRgb>{qRgba(200, 100, 50, 128), qRgba(20, 220, 120, 255), qRgba(0, 0, 0, 0)} << true;
        // heif-enc writes the NCLX codes asked for only in lossy mode; flat blocks at high quality with full
        // chroma come back within a code value or two.
        const QStringList lossy{QStringLiteral("-q"), QStringLiteral("96"), QStringLiteral("-p"), QStringLiteral("chroma=444")};
        QTest::newRow("Display P3") << "rgb8"
                                    << (QStringList(lossy) << QStringLiteral("--colour_primaries") << QStringLiteral("12")
                                                           << QStringLiteral("--transfer_characteristic") << QStringLiteral("13"))
                                    << "heic" << QVector<QRgb>{qRgb(215, 93, 31), qRgb(0, 224, 108), qRgb(255, 255, 255)} << false;
        QTest::newRow("10-bit BT.2020") << "rgb10"
                                        << (QStringList(lossy) << QStringLiteral("-b") << QStringLiteral("10")
                                                               << QStringLiteral("--colour_primaries") << QStringLiteral("9")
                                                               << QStringLiteral("--transfer_characteristic") << QStringLiteral("1"))
                                        << "heic" << QVector<QRgb>{qRgb(245, 94, 50), qRgb(107, 188, 70), qRgb(255, 255, 255)} << false;
        // The first two values are those of hdrPixels_data() for 520 and 700 at a peak of 1000, so
        // a file that states no light level has to be treated as mastered for 1000 cd/m².
        QTest::newRow("PQ") << "pq10"
                            << (QStringList(lossy) << QStringLiteral("-b") << QStringLiteral("10") << QStringLiteral("--colour_primaries")
                                                   << QStringLiteral("9") << QStringLiteral("--transfer_characteristic") << QStringLiteral("16"))
                            << "heic" << QVector<QRgb>{qRgb(180, 180, 180), qRgb(245, 245, 245), qRgb(255, 79, 0)} << false;
        QTest::newRow("HLG") << "hlg10"
                             << (QStringList(lossy) << QStringLiteral("-b") << QStringLiteral("10") << QStringLiteral("--colour_primaries")
                                                    << QStringLiteral("9") << QStringLiteral("--transfer_characteristic") << QStringLiteral("18"))
                             << "avif" << QVector<QRgb>{qRgb(166, 166, 166), qRgb(231, 83, 3), qRgb(247, 247, 247)} << false;
    }
    void decodesFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, options);
        QFETCH(QString, suffix);
        QFETCH(QVector<QRgb>, expected);
        QFETCH(bool, alpha);
        // The row's name becomes the file name, which keeps the PNG and the encoded file of one
        // row apart from those of the others.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        QString png;
        if (kind == QLatin1String("rgb8"))
            png = blocks8(tag + ".png", {qRgb(200, 100, 50), qRgb(20, 220, 120), qRgb(255, 255, 255)}, false);
        else if (kind == QLatin1String("rgba8"))
            png = blocks8(tag + ".png", {qRgba(200, 100, 50, 128), qRgba(20, 220, 120, 255), qRgba(0, 0, 0, 0)}, true);
        else if (kind == QLatin1String("rgb10"))
            png = blocks16(tag + ".png", {{800, 400, 200}, {512, 700, 300}, {1023, 1023, 1023}}, 10);
        else if (kind == QLatin1String("pq10"))
            png = blocks16(tag + ".png", {{520, 520, 520}, {700, 700, 700}, {769, 600, 400}}, 10);
        else
            png = blocks16(tag + ".png", {{600, 600, 600}, {800, 500, 200}, {940, 940, 940}}, 10);
        QVERIFY(!png.isEmpty());
        const QString file = encoded(png, tag + "." + suffix, options);
        QVERIFY(!file.isEmpty());

        // Allows 4096 pixels on the longer side and 96 MiB for the pixels. The 48 x 16 strip needs
        // 3 KiB, so neither limit touches it and the picture has to come back at its own size.
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.sourceSize, QSize(48, 16));
        QCOMPARE(result.image.size(), QSize(48, 16));
        QCOMPARE(result.image.format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        QCOMPARE(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        QVERIFY(!result.downscaled);
        QVERIFY(!result.partial);
        // No reduced copy is expected for a small picture; fullDecodeKeepsScalingSource() covers
        // the case in which there is one.
        QVERIFY(result.scalingSource.isNull());
        QCOMPARE(result.failureKind, 0);
        for (int i = 0; i < expected.size(); ++i) {
            // The centre of block i, 8 pixels from the nearest edge of the block, where lossy
            // coding does not mix in the neighbour's colour.
            const QRgb actual = pixelOf(result.image, i * 16 + 8, 8);
            // Where nothing is visible the colour may be anything, so only the transparency
            // counts.
            if (alpha && qAlpha(expected[i]) == 0) {
                QCOMPARE(qAlpha(actual), 0);
                continue;
            }
            QVERIFY2(near(actual, expected[i], 2),
                     qPrintable(QStringLiteral("block %1: %2 vs %3").arg(i).arg(describe(actual), describe(expected[i]))));
        }
    }

    // The greys are those of hdrPixels_data() for the code 700: 252 at a peak of 600, 245 at 1000
    // and 237 at 10000. No level and one of 150 thus both have to lead to 1000, and 20000 to the
    // upper limit of 10000.
    void contentLightLevelSetsPeak_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("expected");
        QTest::newRow("600 cd/m²") << 600 << 252;
        QTest::newRow("none") << 0 << 245;
        QTest::newRow("203 or less") << 150 << 245;
        QTest::newRow("20000 cd/m²") << 20000 << 237;
    }
    void contentLightLevelSetsPeak()
    {
        QFETCH(int, level);
        QFETCH(int, expected);
        // Depth, primaries and transfer stay at the fixture's defaults. The expected greys hold
        // for 10-bit PQ with BT.2020 primaries, so a change of those defaults would break this
        // test.
        heif_fixture::RgbImage picture;
        picture.size = QSize(16, 16);
        picture.maxContentLightLevel = level;
        picture.pixel = [](int, int) { return std::array<quint16, 4>{700, 700, 700, 1023}; };
        const QString file = path(QStringLiteral("cll-%1.heic").arg(level));
        QString error;
        QVERIFY2(heif_fixture::encodeRgb(file, picture, &error), qPrintable(error));
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY2(near(result.image.pixel(8, 8), qRgb(expected, expected, expected), 1), qPrintable(describe(result.image.pixel(8, 8))));
    }

    void refusesHdrWithOtherPrimaries()
    {
        heif_fixture::RgbImage picture;
        picture.primaries = 5;
        picture.pixel = [](int, int) { return std::array<quint16, 4>{500, 500, 500, 1023}; };
        const QString file = path(QStringLiteral("pq-primaries-5.heic"));
        QString error;
        QVERIFY2(heif_fixture::encodeRgb(file, picture, &error), qPrintable(error));
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY(result.image.isNull());
        // This message comes without the "HEIC/HEIF: " prefix that failures() asks for. The size
        // is still reported, although there is no picture.
        QCOMPARE(result.error, QStringLiteral("Unsupported HEIC HDR color primaries"));
        QCOMPARE(result.failureKind, 0);
        QCOMPARE(result.sourceSize, QSize(16, 16));
    }

    void embeddedIccProfileIsUsed()
    {
        png_fixture::Picture picture;
        picture.width = 16;
        picture.height = 16;
        picture.colorType = png_fixture::Rgb;
        // The PNG carries the profile and no NCLX options are passed to the encoder, so the
        // profile is what the test gives the decoder to go by.
        picture.iccProfile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        picture.rows = [](int, QByteArray &row) {
            for (int x = 0; x < 16; ++x) {
                // The buffer holds char, which is signed on common platforms, so 200 needs the
                // explicit conversion; the bit pattern stays the same. There are three bytes per
                // pixel.
                row[x * 3] = char(200);
                row[x * 3 + 1] = char(100);
                row[x * 3 + 2] = char(50);
            }
        };
        QVERIFY(png_fixture::write(path(QStringLiteral("p3-icc.png")), picture));
        const QString file = encoded(path(QStringLiteral("p3-icc.png")), QStringLiteral("p3-icc.heic"), {QStringLiteral("-L")});
        QVERIFY(!file.isEmpty());
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // The Display P3 result known from sdrImagePixels_data(). With the profile ignored, red
        // would stay near 200.
        QVERIFY2(near(result.image.pixel(8, 8), qRgb(215, 93, 31), 2), qPrintable(describe(result.image.pixel(8, 8))));
    }

    void withoutNclxMeansSrgb()
    {
        const QString png = blocks8(QStringLiteral("plain.png"), {qRgb(200, 100, 50)}, false);
        const QString file = encoded(png, QStringLiteral("no-nclx.heic"),
                                     {QStringLiteral("-L"), QStringLiteral("--colour_primaries"), QStringLiteral("12")});
        QVERIFY(!file.isEmpty());
        // Hide the colour box: the decoder must then assume BT.709 primaries with the sRGB curve.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The box type "colr" is followed directly by the colour type "nclx", so searching for
        // both finds this kind of colour box and not one with an ICC profile.
        const int at = bytes.indexOf("colrnclx");
        QVERIFY(at > 0);
        // "free" is the standard type for a box to be skipped. It is as long as the old name, so
        // the box sizes, the offsets to the coded data and the numbering of the properties all
        // stay valid.
        bytes.replace(at, 4, "free");
        // readAll() left the position at the end. Going back overwrites the file in place, and as
        // the length is unchanged nothing is left over behind it.
        f.seek(0);
        f.write(bytes);
        f.close();
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QVERIFY2(near(result.image.pixel(8, 8), qRgb(200, 100, 50), 2), qPrintable(describe(result.image.pixel(8, 8))));
    }

    void largeGridIsAssembledTileByTile()
    {
        const QString file = largeGrid();
        QVERIFY(!file.isEmpty());
        QElapsedTimer timer;
        timer.start();
        // The whole picture would take 12000 * 9000 * 4 = 432,000,000 bytes, over four times the
        // budget. The budget alone would allow a square of 5016 pixels, so here the limit of 4096
        // decides, and the height is 9000 * 4096 / 12000 = 3072.
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        qInfo("12000 x 9000 grid decoded in %lld ms", timer.elapsed());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.sourceSize, QSize(12000, 9000));
        QCOMPARE(result.image.size(), QSize(4096, 3072));
        QVERIFY(result.downscaled);
        QVERIFY(result.scalingSource.isNull());
        QCOMPARE(result.image.format(), QImage::Format_RGB32);
        QCOMPARE(result.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        const double scale = 4096.0 / 12000.0;
        for (int row = 0; row < 9; ++row) {
            for (int column = 0; column < 12; ++column) {
                // Probes 400 source pixels into the tile, clear of its seams even in the cut tiles
                // at the edge, which are 736 wide or 808 high. Column 11 gives int(11664 * 0.3413)
                // = 3981.
                const int x = int((column * 1024 + 400) * scale);
                const int y = int((row * 1024 + 400) * scale);
                if (x >= 4096 || y >= 3072)
                    continue;
                const QRgb actual = result.image.pixel(x, y);
                // The grid is encoded at quality 50, hence the wider tolerance.
                QVERIFY2(near(actual, tileColour(row, column).rgb(), 6),
                         qPrintable(QStringLiteral("tile %1,%2: %3 vs %4").arg(row).arg(column).arg(describe(actual),
                                                                                           describe(tileColour(row, column).rgb()))));
            }
        }
        // Saved beside the screenshots so that it can be looked at. The directory has to exist,
        // since a failed save fails the test.
        const QString preview = QDir(QStringLiteral(ORVEX_SCREENS_DIR)).filePath(QStringLiteral("heif-grid-preview.png"));
        QVERIFY(result.image.save(preview));
    }

    // A phone stores a small thumbnail image beside the primary one; the first look shows it as the full decode
    // will show the primary: turned and mirrored by the primary's transformations, in its shape. The picture
    // is red in its top-left quarter as coded and blue elsewhere; the corner says where that quarter ended up.
    void thumbnailFirstLook_data()
    {
        // Orientations are numbered as in Exif: 1 is upright, 2 mirrored left to right, 3 turned
        // by 180 degrees, 6 and 8 turned by a quarter.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QPointF>("redCorner"); // where the red quarter lies, as a fraction of the shown size
        QTest::newRow("upright") << 1 << QSize(160, 96) << QPointF(0.1, 0.1);
        QTest::newRow("mirrored") << 2 << QSize(160, 96) << QPointF(0.9, 0.1);
        QTest::newRow("turned half way") << 3 << QSize(160, 96) << QPointF(0.9, 0.9);
        // A quarter turn swaps the sides, so 160 x 96 is shown as 96 x 160. Turned clockwise, the
        // top-left corner moves to the top right.
        QTest::newRow("turned a quarter clockwise") << 6 << QSize(96, 160) << QPointF(0.9, 0.1);
        QTest::newRow("turned a quarter counter-clockwise") << 8 << QSize(96, 160) << QPointF(0.1, 0.9);
    }

    void thumbnailFirstLook()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, shown);
        QFETCH(QPointF, redCorner);
        const QString file = path(QStringLiteral("thumbnail-%1.heic").arg(orientation));
        QString error;
        QVERIFY2(heif_fixture::encodeRgb(file, quarterPicture(orientation, 40), &error), qPrintable(error));

        // The full decode is the yardstick: it is checked against the table first, and the
        // thumbnail then has to show the same layout.
        const LoadedImage full = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY2(!full.image.isNull(), qPrintable(full.error));
        QCOMPARE(full.image.size(), shown);
        const LoadedImage first = loadHeifThumbnail(file, CancelFlag());
        QVERIFY(!first.image.isNull());
        // The first look reports the size of the primary image as shown, not that of the 40-pixel
        // thumbnail, so a caller knows the final shape before the full decode.
        QCOMPARE(first.sourceSize, shown);
        QVERIFY(first.downscaled);
        QCOMPARE(qMax(first.image.width(), first.image.height()), 40);
        // Wider than high must stay so. A thumbnail left unturned would fail here for orientations
        // 6 and 8.
        QCOMPARE(first.image.width() > first.image.height(), shown.width() > shown.height());
        QCOMPARE(first.image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        // Pointers keep the two results from being copied. Both images are probed at the same
        // fractions, so their different sizes do not matter.
        for (const LoadedImage *decoded : {&full, &first}) {
            const QImage &image = decoded->image;
            const QRgb red = image.pixel(int(redCorner.x() * image.width()), int(redCorner.y() * image.height()));
            // The point mirrored through the centre. It lies in the opposite quarter, which is
            // blue for each orientation as just one quarter is red. For 96 x 160 and orientation
            // 6, red is read at (86, 16).
            const QRgb blue = image.pixel(int((1 - redCorner.x()) * image.width()), int((1 - redCorner.y()) * image.height()));
            QVERIFY2(near(red, qRgb(255, 0, 0), 24), qPrintable(describe(red)));
            QVERIFY2(near(blue, qRgb(0, 0, 255), 24), qPrintable(describe(blue)));
        }
    }

    // A thumbnail of 100 beside a primary of 160 is turned down, while the 40 used in
    // thumbnailFirstLook() is accepted.
    void thumbnailFirstLookNeedsAThumbnailWorthShowing_data()
    {
        QTest::addColumn<int>("thumbnail");
        QTest::newRow("no thumbnail") << 0;
        QTest::newRow("thumbnail about as large as the primary") << 100;
    }

    void thumbnailFirstLookNeedsAThumbnailWorthShowing()
    {
        QFETCH(int, thumbnail);
        const QString file = path(QStringLiteral("thumbnail-none-%1.heic").arg(thumbnail));
        QString error;
        QVERIFY2(heif_fixture::encodeRgb(file, quarterPicture(1, thumbnail), &error), qPrintable(error));
        QVERIFY(loadHeifThumbnail(file, CancelFlag()).image.isNull());
        // The lack of a usable thumbnail is no defect of the file: the full decode still has to
        // work.
        QVERIFY(!loadHeifImage(file, 4096, 96ll << 20, CancelFlag()).image.isNull());
    }

    void thumbnailFirstLookCancelled()
    {
        const QString file = path(QStringLiteral("thumbnail-cancelled.heic"));
        QString error;
        QVERIFY2(heif_fixture::encodeRgb(file, quarterPicture(1, 40), &error), qPrintable(error));
        CancelFlag flag = makeCancelFlag();
        cancel(flag);
        const LoadedImage result = loadHeifThumbnail(file, flag);
        QVERIFY(result.image.isNull());
        // The picture has a good thumbnail, so the empty result is due to the flag. Cancelling is
        // not reported as an error.
        QVERIFY(result.error.isEmpty());
    }

    void smallBudgetUsesTilesLikeFullDecode()
    {
        const QString file = path(QStringLiteral("small-grid.heic"));
        QString error;
        QVERIFY2(heif_fixture::encodeGrid(path(QStringLiteral("small-tiles")), QSize(1000, 700), QSize(256, 256),
                                          [](int r, int c) { return QColor(30 + 50 * c, 200 - 40 * r, 90); }, file,
                                          {QStringLiteral("-q"), QStringLiteral("90")}, &error),
                 qPrintable(error));
        // 1000 * 700 * 4 bytes are 2.8 MB, well within 96 MiB, so the picture is decoded in full
        // and can serve as the reference for the tiled way.
        const LoadedImage full = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY2(full.error.isEmpty(), qPrintable(full.error));
        QCOMPARE(full.image.size(), QSize(1000, 700));
        QVERIFY(!full.downscaled);

        // 400 x 400 px of budget: the square side is 400, below the maximum dimension.
        const LoadedImage tiled = loadHeifImage(file, 4096, 400 * 400 * 4, CancelFlag());
        QVERIFY2(tiled.error.isEmpty(), qPrintable(tiled.error));
        // The budget's side of 400 goes to the width, and the height follows as 700 * 400 / 1000 =
        // 280.
        QCOMPARE(tiled.image.size(), QSize(400, 280));
        QVERIFY(tiled.downscaled);
        QCOMPARE(tiled.sourceSize, QSize(1000, 700));
        // The full decode reduced to the same size shows what the tiles should add up to. The
        // tolerance of 12 leaves room for different filtering at the seams.
        const QImage reference = full.image.scaled(400, 280, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Steps of 37 and 41 do not divide the scaled tile side of 102.4 pixels, so the probes
        // fall on different places within the tiles.
        for (int y = 10; y < 280; y += 37)
            for (int x = 10; x < 400; x += 41)
                QVERIFY2(near(tiled.image.pixel(x, y), reference.pixel(x, y), 12),
                         qPrintable(QStringLiteral("%1,%2: %3 vs %4").arg(x).arg(y).arg(describe(tiled.image.pixel(x, y)),
                                                                                       describe(reference.pixel(x, y)))));

        // Cut off the data of the last tiles: the tile that cannot be read fails the whole preview.
        QFile whole(file);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString cut = path(QStringLiteral("small-grid-cut.heic"));
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Three quarters keep the boxes at the front, which is why the size can still be reported
        // below, but lose coded data at the end.
        out.write(bytes.left(bytes.size() * 3 / 4));
        out.close();
        const LoadedImage broken = loadHeifImage(cut, 4096, 400 * 400 * 4, CancelFlag());
        // A preview with holes is not acceptable: there has to be an error and no image at all.
        QVERIFY(broken.image.isNull());
        QVERIFY2(broken.error.startsWith(QLatin1String("HEIC/HEIF: ")), qPrintable(broken.error));
        QCOMPARE(broken.sourceSize, QSize(1000, 700));
    }

    void concurrentDecodesShareTheTilePool()
    {
        QThreadPool *tiles = heifTilePool();
        // The pool takes as many threads as the machine has cores, but at least 1 and at most 8.
        QCOMPARE(tiles->maxThreadCount(), qBound(1, QThread::idealThreadCount(), 8));
        const QString file = path(QStringLiteral("shared-grid.heic"));
        QString error;
        // This makes 12 columns by 8 rows, 96 tiles. In full the picture would need 24 MB, far
        // over the 1 MiB given in extraThreadsWhileDecoding(), so the tiled way is taken.
        QVERIFY2(heif_fixture::encodeGrid(path(QStringLiteral("shared-tiles")), QSize(3000, 2000), QSize(256, 256),
                                          [](int r, int c) { return QColor(20 * c, 250 - 20 * r, 120); }, file,
                                          {QStringLiteral("-q"), QStringLiteral("50"), QStringLiteral("-p"),
                                           QStringLiteral("preset=ultrafast")},
                                          &error),
                 qPrintable(error));

        // Decodes at once, each on a thread of its own as the shown image, prefetch and thumbnails have: the
        // threads that appear on top of the callers' stay those of one pool, however many decodes run.
        const int alone = extraThreadsWhileDecoding(file, 1);
        const int together = extraThreadsWhileDecoding(file, 4);
        qInfo("threads beside the callers: %d for one grid, %d for four at once", alone, together);
        // Rules out the -1000 of a failed measurement for the single decode. In the bound below, a
        // pool of 8 allows 2 * 8 + 4 = 20 extra threads for four decodes.
        QVERIFY(alone >= 0);
        // The pool's threads and at most about one more per worker's libheif decoder; threads of each decode's
        // own would make it about four times as many as for one.
        QVERIFY2(together <= 2 * tiles->maxThreadCount() + 4,
                 qPrintable(QStringLiteral("%1 for four, %2 for one").arg(together).arg(alone)));
    }

    void fullDecodeKeepsScalingSource()
    {
        // 5000 * 4000 * 4 bytes are 80 MB, which fits the 96 MiB budget, yet the longer side
        // exceeds 4096. Both limits must not apply at once for the case tested here.
        QImage image(5000, 4000, QImage::Format_RGB32);
        image.fill(qRgb(90, 120, 200));
        QVERIFY(image.save(path(QStringLiteral("big.png"))));
        const QString file = encoded(path(QStringLiteral("big.png")), QStringLiteral("big.heic"),
                                     {QStringLiteral("-q"), QStringLiteral("40"), QStringLiteral("-p"), QStringLiteral("preset=ultrafast")});
        QVERIFY(!file.isEmpty());
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.image.size(), QSize(5000, 4000));
        // The full picture is kept and a copy reduced to the maximum dimension comes with it. Its
        // height is 4000 * 4096 / 5000 = 3276.8, cut down to 3276.
        QCOMPARE(result.scalingSource.size(), QSize(4096, 3276));
        QVERIFY(!result.downscaled);

        // Over budget and untiled: one full decode scaled to the budget's square.
        const LoadedImage scaled = loadHeifImage(file, 4096, 1000 * 1000 * 4, CancelFlag());
        QVERIFY2(scaled.error.isEmpty(), qPrintable(scaled.error));
        QCOMPARE(scaled.image.size(), QSize(1000, 800));
        QVERIFY(scaled.downscaled);
        // The picture itself is already the reduced one, so no second copy is expected.
        QVERIFY(scaled.scalingSource.isNull());
    }

    void untiledHugeImageIsRefused()
    {
        // An uncompressed (ISO 23001-17) 10-bit image: its size comes from the spatial extent alone.
        const QString png = blocks16(QStringLiteral("huge.png"), {{100, 200, 300}}, 10);
        const QString file = encoded(png, QStringLiteral("huge.heif"),
                                     {QStringLiteral("-U"), QStringLiteral("--unci-compression"), QStringLiteral("deflate"),
                                      QStringLiteral("-b"), QStringLiteral("10")});
        QVERIFY(!file.isEmpty());
        // Claim 20000 x 20000 pixels in the image's spatial extent.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const int at = bytes.indexOf("ispe");
        QVERIFY(at > 0);
        // `at` points to the box type. Four bytes of type and four of version and flags come
        // before the width, which puts the width at +8 and the height at +12, both big-endian.
        qToBigEndian(quint32(20000), reinterpret_cast<uchar *>(bytes.data() + at + 8));
        qToBigEndian(quint32(20000), reinterpret_cast<uchar *>(bytes.data() + at + 12));
        f.seek(0);
        f.write(bytes);
        f.close();
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY(result.image.isNull());
        // The claimed size is reported although nothing was decoded. In full it would take 20000 *
        // 20000 * 4 = 1.6 GB, and there are no tiles from which a smaller picture could be built.
        QCOMPARE(result.sourceSize, QSize(20000, 20000));
        QCOMPARE(result.error, QStringLiteral("This HEIC/HEIF image is too large for a full decode"));
    }

    void failures_data()
    {
        // Names the file that failures() builds; "missing" has no branch there, so that no file is
        // made.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failureKind");
        QTest::newRow("missing file") << "missing" << 0;
        QTest::newRow("MP4 file") << "mp4" << 1;
        QTest::newRow("unsupported feature") << "unci" << 3;
        QTest::newRow("box past the end") << "garbage" << 1;
        // Decoding is strict: a file cut short is damaged and shows nothing, never a part of the picture.
        QTest::newRow("truncated") << "truncated" << 1;
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(int, failureKind);
        QString file = path(kind + QStringLiteral(".heic"));
        // Clears the name first, so that the "missing" row really finds no file.
        QFile::remove(file);
        if (kind == QLatin1String("mp4") || kind == QLatin1String("garbage")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The box is 0x18 = 24 bytes long: 8 here and the 16 written next. The length is
            // passed because the text contains zero bytes, and the literal is split because the
            // "f" of "ftyp" would otherwise count as part of the hex number.
            QByteArray box("\0\0\0\x18" "ftyp", 8);
            if (kind == QLatin1String("mp4")) {
                f.write(box + QByteArray("isom\0\0\0\0isomiso2", 16));
                // An empty-looking "moov" box of 0x10 = 16 bytes. The brands before it are those
                // of an MP4 file and name no HEIF type.
                f.write(QByteArray("\0\0\0\x10moov\0\0\0\0\0\0\0\0", 16));
            } else {
                // A box in front of "meta" that claims more bytes than the file has.
                f.write(box + QByteArray("heic\0\0\0\0mif1heic", 16));
                // The first four bytes read as a box size of 0x7f7f7f7f, over 2 GB, in a file of
                // 88 bytes.
                f.write(QByteArray(64, '\x7f'));
            }
        } else if (kind == QLatin1String("unci")) {
            // libheif 1.19 reads but cannot decode little-endian uncompressed components.
            const QString png = blocks16(QStringLiteral("unci.png"), {{100, 200, 300}}, 10);
            // Replaces the path chosen above, since this kind is written by the encoder under its
            // own suffix.
            file = encoded(png, QStringLiteral("unci.heif"), {QStringLiteral("-U"), QStringLiteral("-b"), QStringLiteral("10")});
            QVERIFY(!file.isEmpty());
        } else if (kind == QLatin1String("truncated")) {
            const QString png = blocks8(QStringLiteral("trunc.png"), {qRgb(10, 20, 30), qRgb(40, 50, 60)}, false);
            const QString whole = encoded(png, QStringLiteral("whole.heic"), {});
            QVERIFY(!whole.isEmpty());
            QFile in(whole);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray bytes = in.readAll();
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Takes off the last 40 bytes, so the boxes at the front stay readable and the damage
            // shows in what lies at the end.
            out.write(bytes.left(bytes.size() - 40));
        }
        // The QFile objects above have gone out of scope by now, which closed them and wrote their
        // buffers, so the decoder sees the complete contents.
        const LoadedImage result = loadHeifImage(file, 4096, 96ll << 20, CancelFlag());
        QVERIFY2(result.error.startsWith(QLatin1String("HEIC/HEIF: ")), qPrintable(result.error));
        QCOMPARE(result.failureKind, failureKind);
        QVERIFY(!result.partial);
        QVERIFY(result.image.isNull());
    }

    void cancelledBeforeStart()
    {
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        // The file does not exist. Opening it would give the error that failures() expects for a
        // missing file, so the empty error shows that the flag is looked at first.
        const LoadedImage result = loadHeifImage(path(QStringLiteral("does-not-exist.heic")), 4096, 1 << 20, flag);
        QVERIFY(result.image.isNull());
        QVERIFY(result.error.isEmpty());
        // (-1, -1) is a default-constructed QSize: no size was read.
        QCOMPARE(result.sourceSize, QSize(-1, -1));
    }

    void cancelledWhileDecodingTiles()
    {
        const QString file = largeGrid();
        QVERIFY(!file.isEmpty());
        const CancelFlag flag = makeCancelFlag();
        // The lambda holds its own copy of the flag, and the cancel() below has to reach the
        // decode through it. The test therefore relies on copies of a CancelFlag sharing their
        // state.
        QFuture<LoadedImage> future = QtConcurrent::run([file, flag] { return loadHeifImage(file, 4096, 96ll << 20, flag); });
        // Gives the decode time to get going, so that the cancel arrives in the middle of the work
        // and not before it as in cancelledBeforeStart().
        QThread::msleep(150);
        QVERIFY2(future.isRunning(), "the grid decoded too fast to be cancelled");
        // A cancelled decode returns nothing rather than the picture; how soon it returns is a figure of
        // bench_decode.
        cancel(flag);
        // Waits until the decode has returned. A decode that ignored the flag would deliver the
        // picture here and fail the checks.
        const LoadedImage result = future.result();
        QVERIFY(result.image.isNull());
        QVERIFY(result.error.isEmpty());
        // Even the source size is withheld, although the decode had begun, so a cancelled result
        // looks the same as one that never started.
        QCOMPARE(result.sourceSize, QSize(-1, -1));
    }
};

// Supplies main(). The .moc file included after it holds the meta-object code that Q_OBJECT needs
// for a class defined in a .cpp file, and it has to follow the class definition.
QTEST_MAIN(TestHeifDecode)
#include "tst_heifdecode.moc"
