// What a file holds beyond the one picture a save writes, read from its bytes alone: pages of a TIFF or
// BigTIFF in either byte order, its inks, the frames of an animated PNG, WebP or GIF; and damaged or looping
// structures end the walk without a hang or a read past the bytes.

#include "editor/savedmetadata.h"
#include "editor/writerlimits.h"

#include <QtTest>

namespace {

// Appends the low `size` bytes of `value`, highest byte first when `big` is set. For 42 in two
// bytes that gives 00 2a, and 2a 00 otherwise. `size` must not exceed 8, as the shift would then
// reach the width of the 64-bit value.
void put(QByteArray &bytes, quint64 value, int size, bool big)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char(big ? (value >> (8 * (size - 1 - i))) & 0xff : (value >> (8 * i)) & 0xff));
}

// A TIFF (or BigTIFF) of `pages` directories, each with a photometric interpretation and samples a pixel, one
// after the other; `nextOfLast` is the last directory's link (0 ends the chain, another offset loops).
QByteArray tiff(int pages, bool big, bool bigTiff, int photometric = 2, int samples = 3, qint64 nextOfLast = 0)
{
    QByteArray bytes = big ? QByteArray("MM") : QByteArray("II");
    const int countSize = bigTiff ? 8 : 2, entrySize = bigTiff ? 20 : 12, linkSize = bigTiff ? 8 : 4;
    const int header = bigTiff ? 16 : 8;
    // Two entries per directory make every page the same length: 2 + 24 + 4 = 30 bytes in a
    // classic TIFF, 8 + 40 + 8 = 56 in a BigTIFF. The links below are computed from this, so
    // adding an entry means changing the factor here as well.
    const int directory = countSize + 2 * entrySize + linkSize;
    if (bigTiff) {
        put(bytes, 43, 2, big);
        put(bytes, 8, 2, big);
        put(bytes, 0, 2, big);
        put(bytes, header, 8, big);
    } else {
        put(bytes, 42, 2, big);
        put(bytes, header, 4, big);
    }
    for (int page = 0; page < pages; ++page) {
        put(bytes, 2, countSize, big);
        for (const auto &entry : {qMakePair(262, photometric), qMakePair(277, samples)}) {
            put(bytes, quint64(entry.first), 2, big);
            put(bytes, 3, 2, big); // SHORT
            put(bytes, 1, bigTiff ? 8 : 4, big);
            put(bytes, quint64(entry.second), 2, big);
            // The SHORT sits in the leading bytes of its value field in both byte orders; the
            // padding fills the field to 4 or 8 bytes, which keeps the entry at 12 or 20.
            bytes.append(QByteArray(bigTiff ? 6 : 2, '\0'));
        }
        // Offsets count from the start of the file. In a classic TIFF the directories start at 8,
        // 38, 68 and so on, and the last one carries the caller's link.
        const qint64 next = page + 1 < pages ? header + (page + 1) * directory : nextOfLast;
        put(bytes, quint64(next), linkSize, big);
    }
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray bytes;
    // The length covers the data alone, not the type or the four closing bytes. Those stand where
    // the checksum goes and are left zero, so the PNG rows expect their frame counts without a
    // valid checksum.
    put(bytes, quint64(data.size()), 4, true);
    return bytes + type + data + QByteArray(4, '\0');
}

// A PNG's chunks up to its image data, with an animation control chunk of `frames` frames (none for 0), and
// a frame control chunk before the image data when the default image is the first frame.
QByteArray png(int frames, bool defaultIsFrame)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n");
    bytes += pngChunk("IHDR", QByteArray(13, '\1'));
    if (frames > 0) {
        QByteArray control;
        put(control, quint64(frames), 4, true);
        put(control, 0, 4, true);
        bytes += pngChunk("acTL", control);
    }
    // The position matters: a frame control chunk ahead of IDAT makes the default image part of
    // the animation. Without it the default image stands apart from the counted frames.
    if (defaultIsFrame)
        bytes += pngChunk("fcTL", QByteArray(26, '\0'));
    return bytes + pngChunk("IDAT", QByteArray(10, '\0')) + pngChunk("IEND", QByteArray());
}

QByteArray riffChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray bytes = type;
    put(bytes, quint64(data.size()), 4, false);
    bytes += data;
    // RIFF chunks start at even offsets. The padding byte is not counted in the size written
    // above: an ANMF chunk with 21 bytes of data takes 8 + 21 + 1 = 30 bytes but states 21.
    if (data.size() & 1)
        bytes.append('\0');
    return bytes;
}

QByteArray webp(int frames)
{
    QByteArray extended(10, '\0');
    extended[0] = char(0x02 | 0x10);
    QByteArray body = riffChunk("VP8X", extended) + riffChunk("ANIM", QByteArray(6, '\0'));
    for (int i = 0; i < frames; ++i)
        body += riffChunk("ANMF", QByteArray(21, '\0'));
    QByteArray bytes("RIFF");
    // The RIFF size counts the four bytes of "WEBP" and the body, but not "RIFF" or the size
    // field. With one frame the body is 18 + 14 + 30 = 62 bytes, so 66 is written and the file is
    // 74 long.
    put(bytes, quint64(body.size() + 4), 4, false);
    return bytes + "WEBP" + body;
}

// A GIF of `frames` images with a global colour table, each behind a graphic control extension.
QByteArray gif(int frames)
{
    QByteArray bytes("GIF89a");
    put(bytes, 4, 2, false);
    put(bytes, 4, 2, false);
    // The top bit announces the global colour table and the low three bits give its length as
    // 2^(1+1) = 4 colours. The 12 bytes appended next must match that, or a reader would look for
    // the first block in the wrong place.
    bytes.append(char(0x81)).append('\0').append('\0');
    bytes.append(QByteArray(3 * 4, '\x7f'));
    for (int i = 0; i < frames; ++i) {
        bytes.append("\x21\xf9\x04", 3).append(QByteArray(4, '\0')).append('\0');
        bytes.append('\x2c').append(QByteArray(8, '\0')).append('\0');
        // The image data is a code size, one sub-block of two bytes and the zero that ends the
        // sub-blocks. Together with the 8 bytes of the extension and the 10 of the descriptor, one
        // frame takes 23 bytes.
        bytes.append('\x02').append('\x02').append("\x44\x01", 2).append('\0');
    }
    return bytes.append('\x3b');
}

} // namespace

class TestWriterLimits : public QObject
{
    Q_OBJECT

private slots:
    void inspect_data();
    void inspect();
    void noticeNamesWhatWasNotKept_data();
    void noticeNamesWhatWasNotKept();
};

void TestWriterLimits::inspect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("inks");
    QTest::newRow("one-page TIFF, little-endian") << tiff(1, false, false) << 1 << 0 << false;
    QTest::newRow("four-page TIFF, big-endian") << tiff(4, true, false) << 4 << 0 << false;
    QTest::newRow("three-page BigTIFF") << tiff(3, false, true) << 3 << 0 << false;
    // Photometric 5 with four samples counts as inks; the next row keeps the 5 but has a single
    // sample and must not.
    QTest::newRow("CMYK TIFF") << tiff(1, true, false, 5, 4) << 1 << 0 << true;
    QTest::newRow("separated but one ink") << tiff(1, false, false, 5, 1) << 1 << 0 << false;
    // Offset 8 is where the first directory of a classic TIFF starts, so the link leads back to
    // the directory it stands in. In the next row the second directory links to the first, and
    // both are still counted once.
    QTest::newRow("directory linking to itself") << tiff(1, false, false, 2, 3, 8) << 1 << 0 << false;
    QTest::newRow("two directories in a loop") << tiff(2, true, false, 2, 3, 8) << 2 << 0 << false;
    QTest::newRow("link past the end") << tiff(1, false, false, 2, 3, 1 << 30) << 1 << 0 << false;
    // Fourteen bytes hold the header, the entry count and four bytes of the first entry. Even with
    // no complete directory the expected answer is one page, the same as for no bytes at all.
    QTest::newRow("TIFF cut inside its directory") << tiff(2, false, false).left(14) << 1 << 0 << false;
    QTest::newRow("still PNG") << png(0, false) << 1 << 0 << false;
    QTest::newRow("animated PNG") << png(12, true) << 1 << 12 << false;
    // One animation frame still counts here, because it comes on top of the default image. In the
    // next row that single frame is the default image, so nothing lies beyond it and 0 is
    // expected.
    QTest::newRow("PNG animation without the default image") << png(1, false) << 1 << 1 << false;
    QTest::newRow("PNG of one frame") << png(1, true) << 1 << 0 << false;
    QTest::newRow("animated WebP") << webp(5) << 1 << 5 << false;
    QTest::newRow("WebP animation of one frame") << webp(1) << 1 << 0 << false;
    QTest::newRow("animated GIF") << gif(3) << 1 << 3 << false;
    QTest::newRow("still GIF") << gif(1) << 1 << 0 << false;
    // The first frame starts at byte 25 and its descriptor at 33, so 40 bytes end inside that
    // descriptor, before any image is complete.
    QTest::newRow("GIF cut short") << gif(3).left(40) << 1 << 0 << false;
    QTest::newRow("no bytes") << QByteArray() << 1 << 0 << false;
    QTest::newRow("JPEG") << QByteArray("\xff\xd8\xff\xe0 JFIF") << 1 << 0 << false;
}

void TestWriterLimits::inspect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pages);
    QFETCH(int, frames);
    QFETCH(bool, inks);
    const writer_limits::Beyond beyond = writer_limits::inspect(bytes);
    QCOMPARE(beyond.pages, pages);
    QCOMPARE(beyond.frames, frames);
    QCOMPARE(beyond.inkValues, inks);
    QCOMPARE(writer_limits::overwriteKeepsAll(bytes), pages == 1 && frames == 0 && !inks);
    saved_metadata::Outcome outcome;
    writer_limits::noteLosses(bytes, &outcome);
    // The outcome uses 0 for no lost pages, while inspect() reports 1 for a single picture. Frames
    // need no such step, since a still image already reports 0.
    QCOMPARE(outcome.pages, pages > 1 ? pages : 0);
    QCOMPARE(outcome.frames, frames);
    QCOMPARE(outcome.inkValues, inks);
}

void TestWriterLimits::noticeNamesWhatWasNotKept_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("inks");
    QTest::addColumn<QByteArray>("profileSpace");
    QTest::addColumn<QStringList>("attributes");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("notice");
    // An outcome without losses must give an empty notice, not a bare "Image saved."
    QTest::newRow("nothing") << 0 << 0 << false << QByteArray() << QStringList() << QString() << QString();
    QTest::newRow("pages") << 5 << 0 << false << QByteArray() << QStringList() << QString()
                           << "Image saved. Not kept: pages 2–5 of the TIFF; only the first page was saved.";
    QTest::newRow("frames") << 0 << 12 << false << QByteArray() << QStringList() << QString()
                            << "Image saved. Not kept: the animation (12 frames); the first frame was saved.";
    QTest::newRow("inks") << 0 << 0 << true << QByteArray() << QStringList() << QString()
                          << "Image saved. Not kept: the CMYK ink values; colours are stored as RGB.";
    QTest::newRow("inks and their profile")
        << 0 << 0 << true << QByteArray("CMYK") << QStringList() << QString()
        << "Image saved. Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.";
    // Refused attributes and a lost group are reported in separate sentences, in this order. The
    // two attribute names are joined by "and".
    QTest::newRow("attributes and group")
        << 0 << 0 << false << QByteArray() << QStringList{QStringLiteral("user.xdg.tags"), QStringLiteral("user.baloo.rating")}
        << "photos"
        << "Image saved. Not kept, as the file system refused them: the file's attributes \u201cuser.xdg.tags\u201d and "
           "\u201cuser.baloo.rating\u201d. Not kept: the file's group \u201cphotos\u201d; the file now belongs to your own group.";
}

void TestWriterLimits::noticeNamesWhatWasNotKept()
{
    QFETCH(int, pages);
    QFETCH(int, frames);
    QFETCH(bool, inks);
    QFETCH(QByteArray, profileSpace);
    QFETCH(QStringList, attributes);
    QFETCH(QString, group);
    QFETCH(QString, notice);
    saved_metadata::Outcome outcome;
    outcome.pages = pages;
    outcome.frames = frames;
    outcome.inkValues = inks;
    outcome.otherProfileSpace = profileSpace;
    outcome.attributes = attributes;
    outcome.group = group;
    QCOMPARE(saved_metadata::notice(outcome), notice);
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file;
// without it the class's meta-object code would be missing.
QTEST_MAIN(TestWriterLimits)
#include "tst_writerlimits.moc"
