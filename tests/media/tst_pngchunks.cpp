/*
 * Checks pngChunkLengthError, which gives an error text for a PNG whose chunk lengths or chunk
 * count it refuses and an empty string otherwise. Each test builds a file, saves it in one shared
 * temporary directory and compares the returned text exactly. Ancillary chunks that declare more
 * than the file holds or exceed kMaxPngAncillaryChunkBytes are refused; cut image data, files that
 * are not PNGs and missing files must pass.
 */
#include "media/pngchunks.h"

#include "support/pngfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compared character for character, so rewording a message in pngChunkLengthError means changing
// it here too.
const QString kPastTheEnd = QStringLiteral("PNG ancillary chunk runs past the end of the file");
const QString kTooLarge = QStringLiteral("PNG ancillary chunk is too large");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPngChunks : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A failed open or a short write gives an empty path for the test slot to check, since QVERIFY
    // returns only from the function it stands in. WriteOnly truncates, so data rows can reuse a
    // name, and the QFile closes on return, before the caller reads the path.
    QString save(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    QString savePicture(const QString &name, const png_fixture::Picture &picture)
    {
        const QString path = m_dir.filePath(name);
        return png_fixture::write(path, picture) ? path : QString();
    }

private slots:
    void overdeclaredChunks_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("afterImageData");
        QTest::addColumn<QString>("error");
        // The chunks libpng reads whole into a buffer of the declared size.
        for (const char *type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf", "iCCP"})
            QTest::newRow(type) << QByteArray(type) << false << kPastTheEnd;
        QTest::newRow("tEXt behind the image data") << QByteArray("tEXt") << true << kPastTheEnd;
        QTest::newRow("private chunk") << QByteArray("prVt") << false << kPastTheEnd;
        // A critical chunk cut off by the end of the file is a partial download; the decoders keep what they read.
        QTest::newRow("image data past the end") << QByteArray("IDAT") << false << QString();
    }
    void overdeclaredChunks()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, afterImageData);
        QFETCH(QString, error);
        // The declared 0x40000000 bytes (1 GiB) are a legal PNG length, below 2^31 - 1, so the
        // refusal has to come from comparing it with the file's real size.
        const QByteArray bytes = png_fixture::overdeclaredChunkPng(type, 0x40000000, afterImageData);
        // 57 bytes are 8 of signature, 25 of IHDR and 12 each for the chunk without its data and
        // the IEND.
        if (!afterImageData)
            QCOMPARE(bytes.size(), 57);
        const QString path = save(QString::fromLatin1(type) + QStringLiteral(".png"), bytes);
        QVERIFY(!path.isEmpty());
        QCOMPARE(pngChunkLengthError(path), error);
    }

    void boundOnChunksInsideTheFile_data()
    {
        QTest::addColumn<int>("textBytes");
        QTest::addColumn<bool>("afterImageData");
        QTest::addColumn<QString>("error");
        QTest::newRow("1 MiB text") << (1 << 20) << false << QString();
        // The bound is inclusive: exactly this many bytes pass and one more is refused.
        QTest::newRow("text at the bound") << int(kMaxPngAncillaryChunkBytes) << false << QString();
        QTest::newRow("text above the bound") << int(kMaxPngAncillaryChunkBytes) + 1 << false << kTooLarge;
        QTest::newRow("text above the bound behind the image") << int(kMaxPngAncillaryChunkBytes) + 1 << true
                                                               << kTooLarge;
    }
    void boundOnChunksInsideTheFile()
    {
        QFETCH(int, textBytes);
        QFETCH(bool, afterImageData);
        QFETCH(QString, error);
        png_fixture::Picture picture = png_fixture::patternPicture(16, 16);
        QByteArray text("Comment", 8); // keyword and its zero byte
        // Brings the chunk data to exactly textBytes: 1048576 takes the 8 bytes above and 1048568
        // of filler.
        text.append(QByteArray(textBytes - text.size(), 'x'));
        (afterImageData ? picture.chunksAfterImageData : picture.chunksBeforeImageData) = png_fixture::chunk("tEXt", text);
        const QString path = savePicture(QStringLiteral("text.png"), picture);
        QVERIFY(!path.isEmpty());
        QCOMPARE(pngChunkLengthError(path), error);
    }

    void otherFilesPass_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a PNG") << QByteArray("GIF89a") + QByteArray(100, '\xff');
        QTest::newRow("signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8);
        // Without the 12-byte IEND, the 5 zeros are a tail shorter than the 8 bytes of a chunk's
        // length and type, which must not count as an error.
        QTest::newRow("a few bytes after the last chunk")
            << png_fixture::overdeclaredChunkPng("tEXt", 0, true).chopped(12) + QByteArray(5, '\0');
    }
    void otherFilesPass()
    {
        QFETCH(QByteArray, bytes);
        const QString path = save(QStringLiteral("other.png"), bytes);
        QVERIFY(!path.isEmpty());
        QCOMPARE(pngChunkLengthError(path), QString());
        QCOMPARE(pngChunkLengthError(m_dir.filePath(QStringLiteral("missing.png"))), QString());
    }

    void ordinaryPicturesPass()
    {
        png_fixture::Picture picture = png_fixture::patternPicture(300, 200);
        picture.iccProfile = QByteArray(4096, '\x11');
        // The explicit 11 keeps the zero between keyword and text, where a plain C string would
        // end.
        picture.chunksAfterImageData = png_fixture::chunk("tEXt", QByteArray("Title\0Beach", 11));
        const QString path = savePicture(QStringLiteral("ordinary.png"), picture);
        QVERIFY(!path.isEmpty());
        QVERIFY(fileBytes(path).size() > 1000);
        QCOMPARE(pngChunkLengthError(path), QString());
    }

    void endlessSmallChunksAreRefused()
    {
        // Each empty private chunk takes 12 bytes; one more than the walk's bound.
        const QByteArray empty = png_fixture::chunk("prVt", QByteArray());
        QByteArray bytes = png_fixture::overdeclaredChunkPng("prVt", 0, false);
        bytes.chop(12); // the IEND
        // Takes 12 * 1048577 bytes, about 12 MiB, at once, so the loop appends without repeated
        // regrowth.
        bytes.reserve(bytes.size() + 12 * ((1 << 20) + 1));
        for (int i = 0; i <= (1 << 20); ++i)
            bytes += empty;
        const QString path = save(QStringLiteral("many.png"), bytes + png_fixture::chunk("IEND", QByteArray()));
        QVERIFY(!path.isEmpty());
        QCOMPARE(pngChunkLengthError(path), QStringLiteral("PNG has too many chunks"));
    }
};

QTEST_GUILESS_MAIN(TestPngChunks)
#include "tst_pngchunks.moc"
