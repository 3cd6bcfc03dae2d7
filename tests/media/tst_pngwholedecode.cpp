/*
 * Holds decodeWholePng to the results of Qt's own PNG reader. Pictures described through
 * png_fixture are written to a temporary directory and decoded; for the 8-bit, non-interlaced
 * kinds the pixels and the colour space must equal what QImageReader gives. A null image is how
 * the decoder declines, expected here for 16-bit, 4-bit and interlaced files, cut or damaged image
 * data and a cancelled flag. A default CancelFlag() is passed wherever no cancellation is wanted.
 */
#include "media/pngwholedecode.h"

#include "support/pngfixture.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Samples of an 8-bit row of `channels` per pixel that differ from pixel to pixel and row to row, so that
// every filter the writer picks has something to undo.
std::function<void(int, QByteArray &)> sampleRows(int channels)
{
    // Captures channels by value, since the lambda outlives this call. With 3 channels, byte 6 of
    // row 1 is 222 + 101 + 2 * 4 = 331, stored as 75.
    return [channels](int y, QByteArray &row) {
        for (int i = 0; i < row.size(); ++i)
            row[i] = char((i * 37 + y * 101 + (i / channels) * (y + 3)) & 0xff);
    };
}

// Big-endian, as PNG stores its integers: 45455 is 0xb18f and becomes 00 00 b1 8f.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

// PNG stores these values times 100000, so 45455 is a gamma of 0.45455, about 1/2.2. The cHRM
// numbers are x and y of the white point, then of red, green and blue, an order the format fixes:
// 31270 and 32900 mean 0.3127 and 0.3290.
QByteArray gammaChunks(bool chromaticities)
{
    QByteArray chunks = png_fixture::chunk("gAMA", be32(45455));
    if (chromaticities) {
        QByteArray chrm;
        for (const quint32 v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
            chrm += be32(v);
        chunks += png_fixture::chunk("cHRM", chrm);
    }
    return chunks;
}

} // namespace

class TestPngWholeDecode : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Every kind of file it takes comes out with the pixels and the colour space of Qt's PNG reader.
    void matchesQtReader_data()
    {
        QTest::addColumn<int>("colorType");
        QTest::addColumn<QByteArray>("transparency");
        QTest::addColumn<QByteArray>("colourChunks");
        QTest::addColumn<int>("compressionLevel");
        QTest::newRow("grey") << int(png_fixture::Grey) << QByteArray() << QByteArray() << 1;
        // A tRNS colour key takes two bytes a sample even at 8 bits: 0025 is grey 37, and the key
        // of the rgb row further down is 37, 202, 25.
        QTest::newRow("grey, colour key") << int(png_fixture::Grey) << QByteArray::fromHex("0025") << QByteArray() << 1;
        QTest::newRow("grey with alpha") << int(png_fixture::GreyAlpha) << QByteArray() << QByteArray() << 6;
        QTest::newRow("rgb") << int(png_fixture::Rgb) << QByteArray() << QByteArray() << 9;
        QTest::newRow("rgb, colour key") << int(png_fixture::Rgb) << QByteArray::fromHex("002500ca0019") << QByteArray() << 1;
        QTest::newRow("rgb, gamma") << int(png_fixture::Rgb) << QByteArray() << gammaChunks(false) << 1;
        QTest::newRow("rgb, gamma and chromaticities") << int(png_fixture::Rgb) << QByteArray() << gammaChunks(true) << 1;
        QTest::newRow("rgb, sRGB") << int(png_fixture::Rgb) << QByteArray()
                                   << png_fixture::chunk("sRGB", QByteArray(1, '\0')) + gammaChunks(true) << 1;
        QTest::newRow("rgba") << int(png_fixture::Rgba) << QByteArray() << QByteArray() << 1;
        QTest::newRow("palette") << int(png_fixture::Palette) << QByteArray() << QByteArray() << 1;
        // For a palette this array is only a switch: being non-empty it gives the entries alphas,
        // and its bytes never reach the picture.
        QTest::newRow("palette with alphas") << int(png_fixture::Palette) << QByteArray("alpha") << QByteArray() << 1;
    }

    void matchesQtReader()
    {
        QFETCH(int, colorType);
        QFETCH(QByteArray, transparency);
        QFETCH(QByteArray, colourChunks);
        QFETCH(int, compressionLevel);
        png_fixture::Picture picture;
        picture.width = 61;
        picture.height = 37;
        picture.colorType = colorType;
        picture.compressionLevel = compressionLevel;
        picture.chunksAfterHeader = colourChunks;
        // A row byte can take values up to 255 and is used as an index, so the palette has all 256
        // entries. Entry 200 is (200, 55, 120), with alpha 40 when alphas are asked for.
        if (colorType == png_fixture::Palette) {
            for (int i = 0; i < 256; ++i)
                picture.palette.append(transparency.isEmpty() ? qRgb(i, 255 - i, (i * 7) & 0xff)
                                                              : qRgba(i, 255 - i, (i * 7) & 0xff, (i * 13) & 0xff));
        } else {
            picture.transparency = transparency;
        }
        picture.rows = sampleRows(png_fixture::channels(colorType));
        const QString file = path(QStringLiteral("%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        QString error;
        QVERIFY2(png_fixture::write(file, picture, &error), qPrintable(error));

        const QImage whole = decodeWholePng(file, CancelFlag());
        QVERIFY(!whole.isNull());
        const QImage reference = QImageReader(file).read();
        QVERIFY(!reference.isNull());
        QCOMPARE(whole.colorSpace(), reference.colorSpace());
        // Qt's reader may return a grey or indexed format, and QImage equality includes the
        // format, so the reference is converted to the decoder's format before the pixels are
        // compared.
        QCOMPARE(whole.format(), reference.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        QCOMPARE(whole, reference.convertToFormat(whole.format()));
    }

    // What it does not take gives a null image, and the reader path reads the file as before.
    void leavesOtherFilesToTheReader_data()
    {
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<qint64>("truncateAfter");
        QTest::newRow("16-bit") << 16 << false << qint64(-1);
        QTest::newRow("4-bit") << 4 << false << qint64(-1);
        QTest::newRow("interlaced") << 8 << true << qint64(-1);
        QTest::newRow("truncated image data") << 8 << false << qint64(300);
    }

    void leavesOtherFilesToTheReader()
    {
        QFETCH(int, bitDepth);
        QFETCH(bool, interlaced);
        QFETCH(qint64, truncateAfter);
        png_fixture::Picture picture;
        picture.width = 40;
        picture.height = 30;
        picture.bitDepth = bitDepth;
        // PNG allows rgb only at 8 and 16 bits, so the 4-bit row has to be grey.
        picture.colorType = bitDepth == 4 ? png_fixture::Grey : png_fixture::Rgb;
        picture.interlaced = interlaced;
        picture.truncateImageDataAfter = truncateAfter;
        picture.rows = sampleRows(1);
        const QString file = path(QStringLiteral("other.png"));
        QString error;
        QVERIFY2(png_fixture::write(file, picture, &error), qPrintable(error));
        QVERIFY(decodeWholePng(file, CancelFlag()).isNull());
    }

    // A damaged checksum: on image data the file is left to the reader (which reports the damage), on an
    // ancillary chunk that chunk is skipped, as libpng skips it.
    void checksums()
    {
        png_fixture::Picture picture;
        picture.width = 32;
        picture.height = 16;
        picture.colorType = png_fixture::Rgb;
        picture.rows = sampleRows(3);
        picture.chunksAfterHeader = gammaChunks(false);
        const QString file = path(QStringLiteral("checked.png"));
        QVERIFY(png_fixture::write(file, picture));
        QFile source(file);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        source.close();

        QByteArray badGamma = bytes;
        // The CRC starts 8 bytes after this position, behind 4 bytes of type and 4 of data. XOR
        // with a nonzero value changes its first byte, so it can no longer match.
        const int gamma = badGamma.indexOf("gAMA");
        badGamma[gamma + 8] = char(badGamma[gamma + 8] ^ 0x5a); // the chunk's CRC
        QFile gammaFile(path(QStringLiteral("bad-gamma.png")));
        QVERIFY(gammaFile.open(QIODevice::WriteOnly));
        gammaFile.write(badGamma);
        // Closing flushes QFile's buffer; without it the decoder could find a short file.
        gammaFile.close();
        const QImage skipped = decodeWholePng(gammaFile.fileName(), CancelFlag());
        QVERIFY(!skipped.isNull());
        // gAMA is the one colour chunk the test adds, so an invalid colour space shows that it was
        // dropped.
        QVERIFY(!skipped.colorSpace().isValid());

        QByteArray badData = bytes;
        const int data = badData.indexOf("IDAT");
        // Offset 6 is past the type and the 2-byte zlib header, so the compressed data changes
        // while the stored CRC stays as it was.
        badData[data + 6] = char(badData[data + 6] ^ 0x01);
        QFile dataFile(path(QStringLiteral("bad-data.png")));
        QVERIFY(dataFile.open(QIODevice::WriteOnly));
        dataFile.write(badData);
        dataFile.close();
        QVERIFY(decodeWholePng(dataFile.fileName(), CancelFlag()).isNull());
    }

    void cancelled()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(20, 20);
        const QString file = path(QStringLiteral("cancelled.png"));
        QVERIFY(png_fixture::write(file, picture));
        // Set before the call, so the result does not depend on timing. Null also stands for a
        // file the decoder does not take, so the image alone cannot tell a caller which of the two
        // happened.
        CancelFlag flag = makeCancelFlag();
        cancel(flag);
        QVERIFY(decodeWholePng(file, flag).isNull());
    }
};

QTEST_GUILESS_MAIN(TestPngWholeDecode)
#include "tst_pngwholedecode.moc"
