// Whether a text or a small part of metadata holds a picture is found by decoding it, never by how its letters
// look. Every format the save knows is found as bytes, after other bytes too, and written as text: base64 (also for
// URLs, with a blank every four characters, in lines, after an ordinary word), hex (with blanks, colons, "0x" or
// "\x" between its bytes), ascii85, or compressed by zlib or gzip first. Three bytes that happen to match a format's
// and headers that do not read as the format's are none. The texts a photographer writes hold none, however they
// look: a caption that quotes a SHA-512 checksum, a booking link, keywords of cameras, lenses, aircraft and film, a
// keyword of base64 that is no picture, Photoshop's document IDs, Windows text, a copyright split by a zero byte, a
// share link's token. Of pieces in their order only those a picture's bytes came from are marked: a picture among
// keywords, split over keywords as text or coded piece by piece, split over small segments as bytes.

#include "editor/savedmetadatainternal.h"
#include "support/codedbytes.h"
#include "support/platephotos.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>


using namespace saved_metadata::detail;

namespace {

// A small picture of the photo's covered place, as a save may find one among metadata.
QImage covered()
{
    return plate_photos::scene().copy(plate_photos::kPlate).scaled(24, 12, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation);
}

// The picture in `format`: Qt's writer for the formats it writes, ImageMagick for the others (a "plain" PNM is
// written in digits).
QByteArray encoded(const QString &format, const QString &folder)
{
    const QImage picture = covered();
    if (format == QLatin1String("jpeg") || format == QLatin1String("png") || format == QLatin1String("bmp")
        || format == QLatin1String("ppm") || format == QLatin1String("pgm") || format == QLatin1String("pbm")) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage written = picture;
        if (format == QLatin1String("pgm"))
            written = picture.convertToFormat(QImage::Format_Grayscale8);
        else if (format == QLatin1String("pbm"))
            written = picture.convertToFormat(QImage::Format_Mono);
        return written.save(&buffer, format.toLatin1().constData()) ? bytes : QByteArray();
    }
    const QString source = folder + QStringLiteral("/covered.png");
    const QString target = folder + QStringLiteral("/covered.out");
    if (!picture.save(source, "PNG"))
        return QByteArray();
    QStringList arguments{source};
    QString kind = format;
    if (format.startsWith(QLatin1String("plain "))) {
        arguments << QStringLiteral("-compress") << QStringLiteral("none");
        kind = format.mid(6);
    }
    QFile::remove(target);
    plate_photos::run(QStringLiteral("/usr/bin/convert"), arguments << kind + QLatin1Char(':') + target);
    QFile file(target);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `text` with `separator` after every `every` characters.
QByteArray spaced(const QByteArray &text, int every, const QByteArray &separator)
{
    QByteArray out;
    for (int at = 0; at < text.size(); at += every)
        out += (at ? separator : QByteArray()) + text.mid(at, every);
    return out;
}

// Bytes that look like nothing, the same every run.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// A caption of about 2,000 characters that quotes the SHA-512 checksum of the original file.
QByteArray checksumCaption()
{
    QByteArray caption = "Harbour at dusk, Bergen. Shot on a D850 with the EF24-70 at f/8, 1/125 s, ISO 400. ";
    caption += "The original file's SHA-512 checksum, for the archive: "
        + QCryptographicHash::hash("harbour at dusk", QCryptographicHash::Sha512).toHex() + ". ";
    while (caption.size() < 2000)
        caption += "Boats come in from the fjord as the light goes; the fish market closes and the gulls settle "
                   "on the roofs of the old wharf, while a ferry leaves for Ålesund. ";
    return caption;
}

QByteArray bookingLink()
{
    return "Stayed at https://www.booking.example.com/hotel/no/bryggen-harbour.en-gb.html?aid=304142&label=gen173nr-"
           "1FCAEoggI46AdIM1gEaLsBiAEBmAExuAEXyAEM2AEB6AEB-AECiAIBqAIDuAKi8JKnBsACAdICJGE4ZmM2YjEwLTM0ZWQtNGI2Yy04"
           "&sid=7b4e9f1c2a3d5e6f708192a3b4c5d6e7&checkin=2023-06-14&checkout=2023-06-17&group_adults=2&no_rooms=1"
           "&srpvid=5a1b2c3d4e5f6071&highlighted_blocks=1234567_89012345_2_2_0#hotelTmpl";
}

QVector<QByteArray> cameraKeywords()
{
    return {"D850", "EF24-70", "A380", "Route66", "Day3", "Apollo11", "Portra400", "Bergen", "Ålesund",
            "harbour at dusk"};
}

QByteArray shareToken()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QRandomGenerator generator(70);
    QByteArray token;
    for (int i = 0; i < 70; ++i)
        token += alphabet[generator.bounded(64)];
    return token;
}

} // namespace

class TestPictureData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void picturesAreFound_data();
    void picturesAreFound();
    void headersThatDoNotReadAreNone_data();
    void headersThatDoNotReadAreNone();
    void codedPicturesAreFound_data();
    void codedPicturesAreFound();
    void runsDecodeOverSeparators_data();
    void runsDecodeOverSeparators();
    void writtenTextHoldsNone_data();
    void writtenTextHoldsNone();
    void onlyThePiecesOfAPictureAreMarked_data();
    void onlyThePiecesOfAPictureAreMarked();

private:
    QTemporaryDir m_dir;
    QMap<QString, QByteArray> m_pictures;
};

void TestPictureData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *format : {"jpeg", "png", "gif", "webp", "bmp", "tiff", "heic", "avif", "ppm", "pgm", "pbm",
                               "plain ppm", "plain pgm", "plain pbm", "pam"}) {
        const QByteArray bytes = encoded(QLatin1String(format), m_dir.path());
        QVERIFY2(bytes.size() > 40, format);
        m_pictures.insert(QLatin1String(format), bytes);
    }
}

// The picture in every format, as it is, after other bytes, and compressed: found, and where it lies.
void TestPictureData::picturesAreFound_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("compression");
    for (const char *format : {"jpeg", "png", "gif", "webp", "bmp", "tiff", "heic", "avif", "ppm", "pgm", "pbm",
                               "plain ppm", "plain pgm", "plain pbm", "pam"}) {
        QTest::addRow("%s", format) << format << QByteArray() << QString();
        QTest::addRow("%s after other bytes", format) << format << noise(37, 3) << QString();
    }
    QTest::newRow("PNG compressed by zlib") << "png" << QByteArray("comment: ") << "zlib";
    QTest::newRow("JPEG compressed by gzip") << "jpeg" << noise(11, 5) << "gzip";
    QTest::newRow("GIF compressed by zlib") << "gif" << QByteArray() << "zlib";
}

void TestPictureData::picturesAreFound()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, before);
    QFETCH(QString, compression);
    QByteArray picture = m_pictures.value(format);
    if (compression == QLatin1String("zlib"))
        picture = coded_bytes::compressed(picture, false);
    else if (compression == QLatin1String("gzip"))
        picture = coded_bytes::compressed(picture, true);
    const QByteArray bytes = before + picture + QByteArray("and after it");
    QVERIFY(holdsPictureBytes(bytes));
    QVERIFY(holdsPictureData(bytes));
    QVERIFY(opensPicture(bytes, before.size()));
    QVERIFY(!opensPicture(bytes, before.size() + 1));
}

// What only starts as a picture does, or names a format in words: no picture.
void TestPictureData::headersThatDoNotReadAreNone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = m_pictures.value(QStringLiteral("jpeg"));
    const QByteArray png = m_pictures.value(QStringLiteral("png"));
    QByteArray badCrc = png;
    badCrc[29] = char(badCrc[29] ^ 1);
    QByteArray noFrame = jpeg.left(2) + "\xff\xe0" + jpeg.mid(4, 2) + jpeg.mid(6, 14) + noise(300, 9);
    QTest::newRow("three bytes of a JPEG") << QByteArray("\xff\xd8\xff", 3) + noise(500, 1);
    QTest::newRow("a JPEG's SOI and APP0, then no segment") << noFrame;
    QTest::newRow("a PNG's IHDR whose CRC fails") << badCrc.left(200);
    QTest::newRow("a PNG's signature alone") << png.left(8) + noise(200, 2);
    QTest::newRow("GIF89a in a sentence") << QByteArray("Saved as GIF89a format, then as PNG; both look the same.");
    QTest::newRow("BM and bytes") << QByteArray("BM") + noise(60, 4);
    QTest::newRow("a TIFF header without its directory") << QByteArray("II*\0\x08\0\0\0", 8) + noise(20, 6);
    QTest::newRow("P6 in a sentence") << QByteArray("Bay P6 12 8 255 rooms with a view of the harbour and its boats, "
                                                    "all booked for the summer; the rest of the words fill it up.");
    QTest::newRow("a video's ftyp") << QByteArray("\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2", 24) + noise(100, 8);
    QTest::newRow("zlib of text") << coded_bytes::compressed(checksumCaption(), false);
    QTest::newRow("64 KB of noise") << noise(65536, 7);
}

void TestPictureData::headersThatDoNotReadAreNone()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!holdsPictureBytes(bytes));
    QVERIFY(!holdsPictureData(bytes));
}

// A picture written as text in each of the ways writers write binary data.
void TestPictureData::codedPicturesAreFound_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray jpeg = m_pictures.value(QStringLiteral("jpeg"));
    const QByteArray png = m_pictures.value(QStringLiteral("png"));
    const QByteArray gif = m_pictures.value(QStringLiteral("gif"));
    QTest::newRow("base64") << jpeg.toBase64();
    QTest::newRow("base64 with a blank every 4 characters") << spaced(jpeg.toBase64(), 4, " ");
    QTest::newRow("base64 in lines of 76") << spaced(png.toBase64(), 76, "\r\n");
    QTest::newRow("base64 for URLs") << gif.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QTest::newRow("base64 after a word") << "Preview:" + jpeg.toBase64();
    QTest::newRow("base64 after a word and a blank") << "see " + png.toBase64();
    QTest::newRow("hex") << "Snapshot " + gif.toHex();
    QTest::newRow("hex with a blank between bytes") << jpeg.toHex(' ');
    QTest::newRow("hex with colons between bytes") << png.toHex(':');
    QTest::newRow("hex as 0x, and a comma") << "0x" + gif.toHex(',').replace(",", ", 0x");
    QTest::newRow("hex as \\x") << "\\x" + jpeg.toHex('\\').replace("\\", "\\x");
    QTest::newRow("hex in lines") << spaced(png.toHex(), 64, "\n");
    QTest::newRow("ascii85") << coded_bytes::ascii85(jpeg, true);
    QTest::newRow("ascii85 after a word") << "Thumbnail " + coded_bytes::ascii85(png, true);
    QTest::newRow("zlib in base64") << coded_bytes::compressed(png, false).toBase64();
    QTest::newRow("gzip in hex") << coded_bytes::compressed(jpeg, true).toHex(' ');
    QTest::newRow("the picture's bytes") << "Pier " + gif;
}

void TestPictureData::codedPicturesAreFound()
{
    QFETCH(QByteArray, text);
    QVERIFY(holdsPictureData(text));
    QCOMPARE(picturePieces({"Bergen", text, "Ålesund"}), QVector<bool>({false, true, false}));
}

// The bytes a run decodes to, whatever is passed over between them, at the alignment where it starts.
void TestPictureData::runsDecodeOverSeparators_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jfif("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
    QTest::newRow("hex with blanks") << QByteArray("ff d8 ff e0 00 10 4a 46 49 46") << jfif;
    QTest::newRow("hex with colons") << QByteArray("FF:D8:FF:E0:00:10:4A:46:49:46") << jfif;
    QTest::newRow("hex with 0x") << QByteArray("{0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46}") << jfif;
    QTest::newRow("hex after a word") << QByteArray("Bytes ffd8ffe000104a464946") << jfif;
    QTest::newRow("base64 with blanks") << QByteArray("/9j/ 4AAQ SkZJ Rg==") << jfif;
    QTest::newRow("base64 in lines") << QByteArray("/9j/4A\r\nAQSk\nZJRg") << jfif;
    QTest::newRow("base64 after a word") << QByteArray("Photo/9j/4AAQSkZJRg") << jfif;
    QTest::newRow("base64 for URLs") << QByteArray("_9j_4AAQSkZJRg") << jfif;
    QTest::newRow("ascii85") << coded_bytes::ascii85(jfif, true) << jfif;
}

void TestPictureData::runsDecodeOverSeparators()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    const QVector<QByteArray> runs = decodedRuns(text);
    QVERIFY2(std::any_of(runs.begin(), runs.end(), [&bytes](const QByteArray &run) { return run.contains(bytes); }),
             qPrintable(QStringList([&] {
                 QStringList hex;
                 for (const QByteArray &run : runs)
                     hex << QString::fromLatin1(run.toHex(' '));
                 return hex;
             }()).join(QLatin1String(" | "))));
}

// What a photographer, a catalogue or Photoshop writes: no picture, alone or as the items of a list.
void TestPictureData::writtenTextHoldsNone_data()
{
    QTest::addColumn<QVector<QByteArray>>("pieces");
    const QByteArray coded = noise(75, 100).toBase64();
    QTest::newRow("a 2,000-character caption that quotes a SHA-512 checksum") << QVector<QByteArray>{checksumCaption()};
    QTest::newRow("a hotel booking link with a query string") << QVector<QByteArray>{bookingLink()};
    QTest::newRow("keywords of cameras, lenses, aircraft and film") << cameraKeywords();
    QTest::newRow("the same keywords in one field") << QVector<QByteArray>{
        QByteArrayList(cameraKeywords().toList()).join(", ")};
    QTest::newRow("a keyword of 100 characters of base64") << (cameraKeywords() << coded);
    QTest::newRow("Photoshop's document ancestors") << QVector<QByteArray>{
        "0A1B2C3D4E5F60718293A4B5C6D7E8F9", "9F8E7D6C5B4A39281706F5E4D3C2B1A0", "5D41402ABC4B2A76B9719D911017C592"};
    QTest::newRow("Photoshop's document IDs of other forms") << QVector<QByteArray>{
        "xmp.did:0a1b2c3d4e5f60718293a4b5c6d7e8f9", "adobe:docid:photoshop:9f8e7d6c-5b4a-3928-1706-f5e4d3c2b1a0"};
    QTest::newRow("Windows text") << QVector<QByteArray>{QByteArray("\x93Harbour at dusk\x94 \x96 Bergen, 2023")};
    QTest::newRow("a copyright with the editor's after a zero byte")
        << QVector<QByteArray>{QByteArray("(c) 2023 Anna Berg\0(c) 2023 Ben Olsen, editor\0", 46)};
    QTest::newRow("a share link with a 70-character token")
        << QVector<QByteArray>{"https://photos.example.com/share/" + shareToken() + "?key=" + shareToken().left(22)};
}

void TestPictureData::writtenTextHoldsNone()
{
    QFETCH(QVector<QByteArray>, pieces);
    for (const QByteArray &piece : qAsConst(pieces))
        QVERIFY2(!holdsPictureData(piece), piece.constData());
    QCOMPARE(picturePieces(pieces), QVector<bool>(pieces.size(), false));
}

// Pieces in their order: those the picture's bytes came from are marked, and no other.
void TestPictureData::onlyThePiecesOfAPictureAreMarked_data()
{
    QTest::addColumn<QVector<QByteArray>>("pieces");
    QTest::addColumn<QVector<bool>>("marked");
    const QByteArray jpeg = m_pictures.value(QStringLiteral("jpeg"));
    const QByteArray gif = m_pictures.value(QStringLiteral("gif"));
    const QVector<QByteArray> keywords{"Bergen", "Ålesund", "harbour at dusk"};
    // One keyword holds the picture as base64; the keyword after it is a word of base64's letters.
    QTest::newRow("a picture as one keyword among others")
        << QVector<QByteArray>{"Bergen", gif.toBase64(QByteArray::OmitTrailingEquals), "Oslo2023", "harbour at dusk"}
        << QVector<bool>{false, true, false, false};
    // The text cut into keywords of 16 characters.
    QVector<QByteArray> split = keywords;
    QVector<bool> splitMarks(keywords.size(), false);
    const QByteArray text = gif.toBase64();
    for (int at = 0; at < text.size(); at += 16) {
        split.insert(split.size() - 1, text.mid(at, 16));
        splitMarks.insert(splitMarks.size() - 1, true);
    }
    QTest::newRow("a picture's base64 split over keywords") << split << splitMarks;
    QVector<QByteArray> hex{"D850", "Portra400"};
    for (int at = 0; at < gif.size(); at += 20)
        hex << gif.mid(at, 20).toHex(' ');
    hex << "Apollo11";
    QVector<bool> hexMarks(hex.size(), true);
    hexMarks.first() = hexMarks[1] = hexMarks.last() = false;
    QTest::newRow("a picture's spaced hex split over keywords") << hex << hexMarks;
    // Its bytes split first, each piece written as base64 of its own.
    QVector<QByteArray> coded{"Route66"};
    for (int at = 0; at < gif.size(); at += 50)
        coded << gif.mid(at, 50).toBase64();
    coded << "Day3";
    QVector<bool> codedMarks(coded.size(), true);
    codedMarks.first() = codedMarks.last() = false;
    QTest::newRow("a picture's bytes coded piece by piece") << coded << codedMarks;
    // As a maker's small segments hold it: each a header of its own and a piece of the picture.
    QVector<QByteArray> segments{QByteArray("Ducky\0\x01\0\x04\0\0\0\x50", 13)};
    const int piece = (gif.size() + 7) / 8;
    for (int i = 0; i < 8; ++i)
        segments << gif.mid(i * piece, piece);
    segments << QByteArray("Adobe\0\x64\0\0\0\x01", 12);
    QVector<bool> segmentMarks(segments.size(), true);
    segmentMarks.first() = segmentMarks.last() = false;
    QTest::newRow("a picture's bytes split over eight segments") << segments << segmentMarks;
    QTest::newRow("a JPEG split over comments")
        << QVector<QByteArray>{jpeg.left(300), jpeg.mid(300, 300), jpeg.mid(600), "Harbour at dusk"}
        << QVector<bool>{true, true, true, false};
}

void TestPictureData::onlyThePiecesOfAPictureAreMarked()
{
    QFETCH(QVector<QByteArray>, pieces);
    QFETCH(QVector<bool>, marked);
    QCOMPARE(picturePieces(pieces), marked);
}

QTEST_MAIN(TestPictureData)
#include "tst_picturedata.moc"
