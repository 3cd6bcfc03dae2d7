/*
 * Builds small Exif blocks, JPEG files and HEIF-like files in memory, runs them through the reader
 * and compares the records or display texts that come back. The tag tests pass a TiffIfd through
 * tiffwriter and parse it directly. The container tests wrap the same kind of block in JPEG
 * segments or ISO boxes, so that finding the block is tested apart from decoding it. The HEIF
 * files come from a HeifFixture whose defaults give a readable file, and a row changes the few
 * fields it is about. Many rows come in pairs on both sides of a limit, so a changed limit in the
 * reader shows up here as a failing row.
 */
#include "media/exifreader.h"

#include "support/boxwriter.h"
#include "support/fixtureprogram.h"
#include "support/jpegsegments.h"
#include "support/tiffwriter.h"

#include <QBuffer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <QtTest>

namespace {

using namespace exiftag;

// The sign expected after whole or decimal seconds, as in 2.5 followed by U+2033. Fractions such
// as 1/250 carry no sign.
const QString kDoublePrime = QString(QChar(0x2033));

// A photo's Exif with every tag the reader knows.
TiffIfd fullIfd0()
{
    // These tags belong in the Exif sub-directory. The reader is expected to ignore the lens and
    // ISO tags when they stand in IFD0, as two rows of tagValues_data show.
    TiffIfd exif;
    exif.rational(ExposureTime, 1, 250)
        .rational(FNumber, 28, 10)
        .shortValue(IsoSpeed, 200)
        .ascii(DateTimeOriginal, "2024:05:01 10:20:30")
        .rational(FocalLength, 686, 100)
        .shortValue(FocalLength35mm, 26)
        .ascii(LensModel, "Nova Lens 26mm f/2.8");
    // DateTime is deliberately a year earlier than DateTimeOriginal above, so a capture time of
    // 2024 proves that the original date was preferred.
    TiffIfd ifd0;
    ifd0.ascii(Make, "Nova").ascii(Model, "Z7").shortValue(Orientation, 6).ascii(DateTime, "2023:01:02 03:04:05");
    ifd0.subIfd(ExifIfdPointer, exif);
    return ifd0;
}

// Puts the given directory behind the Exif pointer of an IFD0 that also has a make, so a row about
// one Exif tag still gets a normal two-level structure.
TiffIfd withExif(const TiffIfd &exif)
{
    TiffIfd ifd0;
    ifd0.ascii(Make, "Nova").subIfd(ExifIfdPointer, exif);
    return ifd0;
}

// Lets a table row name the member it checks. A new member needs a line here before a row can use
// it, because an unknown name falls through to an invalid variant.
QVariant field(const ExifMetadata &m, const QString &name)
{
    if (name == "make") return m.make;
    if (name == "model") return m.model;
    if (name == "lens") return m.lens;
    if (name == "captureTime") return m.captureTime;
    if (name == "fNumber") return m.fNumber;
    if (name == "exposureTime") return m.exposureTime;
    if (name == "iso") return m.iso;
    if (name == "focalLength") return m.focalLength;
    if (name == "focalLength35mm") return m.focalLength35mm;
    if (name == "orientation") return m.orientation;
    return {};
}

// Compares doubles exactly, which works because both sides come from the same divisions. A member
// added to ExifMetadata must be added here too, or differences in it go unnoticed.
bool sameMetadata(const ExifMetadata &a, const ExifMetadata &b)
{
    return a.make == b.make && a.model == b.model && a.lens == b.lens && a.captureTime == b.captureTime
           && a.fNumber == b.fNumber && a.exposureTime == b.exposureTime && a.iso == b.iso
           && a.focalLength == b.focalLength && a.focalLength35mm == b.focalLength35mm
           && a.orientation == b.orientation;
}

// QString treats null and empty as equal, so the comparison alone would accept an empty string
// that had been assigned. The isNull checks demand that the three texts were left untouched.
bool isEmpty(const ExifMetadata &m)
{
    return sameMetadata(m, ExifMetadata()) && m.make.isNull() && m.model.isNull() && m.lens.isNull();
}

// The date text in these tags names no time zone, and the reader returns it as local time, so the
// expected values are built the same way.
QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// ---------------------------------------------------------------------------------------------------------
// ISO base media fixtures

QByteArray sized(quint64 value, int size)
{
    // Writes the lowest size bytes of value, most significant first: sized(0x1234, 2) gives 12 34.
    // Size 0 gives an empty array, which is how optional iloc fields disappear. Higher bytes are
    // dropped without notice, so the caller must choose a width that fits, and size must not
    // exceed 8 because of the shift.
    QByteArray out;
    for (int i = size - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

using boxwriter::box;

// Fixes the flags at 0, since no fixture here needs others.
QByteArray fullBox(const QByteArray &type, int version, const QByteArray &payload)
{
    return boxwriter::fullBox(type, quint8(version), 0, payload);
}

// An HEIF-like file: ftyp, optional free boxes, meta (hdlr, pitm, iinf, iloc, optional free) and an mdat
// holding a fake coded picture (item 1) and the Exif item.
struct HeifFixture {
    // Version 0 has no construction method, 1 adds it, and 2 also widens the item IDs and the item
    // count from 2 to 4 bytes.
    int ilocVersion = 1;
    // This and the next three are field widths in bytes. Width 0 leaves the field out, and each
    // must fit in 4 bits because two of them share one header byte.
    int offsetSize = 4;
    int lengthSize = 4;
    int baseOffsetSize = 0;
    // Must stay 0 with iloc version 0: the header then announces no index, while ilocItem would
    // still write one for each extent.
    int indexSize = 0;
    // Written for the Exif item alone, and from iloc version 1 on. The offsets made here are
    // absolute file positions, which is what method 0 means.
    int constructionMethod = 0;
    // Version 0 stores the entry count in 2 bytes, later versions in 4.
    int iinfVersion = 0;
    // From version 3 on the item ID takes 4 bytes instead of 2.
    int infeVersion = 2;
    // An ID above 65535 needs both infeVersion 3 and ilocVersion 2, otherwise its upper bits are
    // cut off and a different ID is written.
    quint32 exifItemId = 2;
    int extentCount = 1;
    int tiffHeaderOffset = 6;      // bytes ("Exif" 00 00 and more) between the offset word and the TIFF
    qint64 declaredTiffOffset = -1; // -1: tiffHeaderOffset
    int exifItemSize = 0;           // when set, the item is padded with trailing bytes to this size
    // Added to the length of the last extent without adding data. The Exif item ends the file, so
    // a delta of 1 already reaches one byte past the end.
    qint64 lastExtentLengthDelta = 0;
    bool zeroLengthExtent = false;
    // ftyp is the first box of the file, so n free boxes make meta box number n + 2.
    int leadingFreeBoxes = 0;
    int metaBoxSize = 0;            // when set, meta is padded with a free child to this size
    bool largeSizeMeta = false;
    bool duplicateExifEntry = false; // an earlier "Exif" entry with ID 7 that iloc does not know
    int ilocItemsBefore = 0;         // items without extents listed in iloc between item 1 and the Exif item
};

// The item is a 4-byte offset word, the bytes that the offset skips, then the TIFF. With the
// defaults the word is 6 and the TIFF starts at byte 4 + 6 = 10 of the item.
QByteArray exifItemData(const HeifFixture &f, const QByteArray &tiff)
{
    const qint64 declared = f.declaredTiffOffset < 0 ? f.tiffHeaderOffset : f.declaredTiffOffset;
    // The last argument also lets the text be cut, so a tiffHeaderOffset of 0 removes it entirely,
    // while an offset above 6 fills up with 'j'.
    QByteArray prefix = QByteArray("Exif\0\0", 6).leftJustified(f.tiffHeaderOffset, 'j', true);
    QByteArray data = sized(quint64(declared), 4) + prefix + tiff;
    // Padding goes behind the TIFF and never shortens it: a size below the natural length has no
    // effect.
    if (f.exifItemSize > 0)
        data = data.leftJustified(f.exifItemSize, 'p');
    return data;
}

QByteArray infe(const HeifFixture &f, quint32 id, const QByteArray &type)
{
    const QByteArray idBytes = sized(id, f.infeVersion >= 3 ? 4 : 2);
    // After the ID come a 2-byte protection index, the item type and an empty name. Version 1 gets
    // the same body as version 2, so the row about version 1 differs from the default in the
    // version byte alone.
    return fullBox("infe", f.infeVersion, idBytes + sized(0, 2) + type + QByteArray("\0", 1));
}

// Writes one item record of iloc. Its field order and widths must agree with the size bytes that
// buildMeta writes ahead of the items, because a parser has nothing else to find the next record
// by.
QByteArray ilocItem(const HeifFixture &f, quint32 id, quint64 base, const QVector<QPair<quint64, quint64>> &extents)
{
    QByteArray out = sized(id, f.ilocVersion == 2 ? 4 : 2);
    if (f.ilocVersion >= 1)
        out += sized(quint64(id == f.exifItemId ? f.constructionMethod : 0), 2);
    // The first two zero bytes are the data reference index, meaning this same file. The extent
    // count follows the base offset and may be 0, as it is for the filler items.
    out += sized(0, 2) + sized(base, f.baseOffsetSize) + sized(quint64(extents.size()), 2);
    for (const auto &extent : extents)
        out += sized(1, f.indexSize) + sized(extent.first, f.offsetSize) + sized(extent.second, f.lengthSize);
    return out;
}

// Builds the whole meta box for a known position of the mdat payload. The position changes the
// values in it but not their widths, so a call with position 0 returns a box of the final size.
QByteArray buildMeta(const HeifFixture &f, qint64 mdatPayloadStart, int exifSize, int metaPadding)
{
    const QByteArray hdlr = fullBox("hdlr", 0, sized(0, 4) + "pict" + QByteArray(12, '\0') + QByteArray("\0", 1));
    const QByteArray pitm = fullBox("pitm", 0, sized(1, 2));
    // Item 1 stands for the picture, so the reader has to pick the Exif item by its type and not
    // by its place in the list.
    QByteArray entries = infe(f, 1, "hvc1");
    int entryCount = 1;
    // Entry 7 gets no location in iloc. It stands before the real one, so a reader that settled on
    // the first Exif entry would find nothing.
    if (f.duplicateExifEntry) {
        entries += infe(f, 7, "Exif");
        ++entryCount;
    }
    entries += infe(f, f.exifItemId, "Exif");
    ++entryCount;
    const QByteArray iinf = fullBox("iinf", f.iinfVersion, sized(quint64(entryCount), f.iinfVersion == 0 ? 2 : 4) + entries);

    // The position goes either into the base offset or into the extents, never into both. With a
    // payload at 500, an extent at 16 is written as base 500 plus 16, or as a plain 516.
    const quint64 base = f.baseOffsetSize > 0 ? quint64(mdatPayloadStart) : 0;
    const quint64 relative = f.baseOffsetSize > 0 ? 0 : quint64(mdatPayloadStart);
    QVector<QPair<quint64, quint64>> exifExtents;
    const int pieces = qMax(1, f.extentCount);
    int done = 0;
    for (int i = 0; i < pieces; ++i) {
        // The last piece takes what the division leaves over. An item of 1000 bytes in 64 pieces
        // gives 63 pieces of 15 bytes and a last one of 55.
        const int length = i == pieces - 1 ? exifSize - done : exifSize / pieces;
        // The 16 steps over the fake coded picture, which lies at the start of the mdat payload.
        // The pieces follow each other without gaps, so joining them in order gives back the item.
        exifExtents.append({relative + 16 + quint64(done), quint64(length)});
        done += length;
    }
    // Damages the last extent when asked to. The zero length takes precedence over the delta, and
    // in both cases the bytes in mdat stay as they were.
    exifExtents.last().second = f.zeroLengthExtent ? 0 : quint64(qint64(exifExtents.last().second) + f.lastExtentLengthDelta);
    QByteArray items = ilocItem(f, 1, base, {{relative, 16}});
    // Filler IDs count up from 100, clear of items 1, 2 and 7. They have no extents and are not
    // listed in iinf, so they add to the item count and to nothing else.
    for (int i = 0; i < f.ilocItemsBefore; ++i)
        items += ilocItem(f, quint32(100 + i), base, {});
    items += ilocItem(f, f.exifItemId, base, exifExtents);
    const quint64 itemCount = 2 + quint64(f.ilocItemsBefore);
    // Each byte holds two widths, the first in the upper half: offsets and lengths of 4 bytes give
    // 0x44. The last half-byte is reserved in version 0, hence the 0 there.
    const QByteArray sizes = sized(quint64((f.offsetSize << 4) | f.lengthSize), 1)
                             + sized(quint64((f.baseOffsetSize << 4) | (f.ilocVersion >= 1 ? f.indexSize : 0)), 1);
    const QByteArray iloc = fullBox("iloc", f.ilocVersion, sizes + sized(itemCount, f.ilocVersion == 2 ? 4 : 2) + items);
    QByteArray children = hdlr + pitm + iinf + iloc;
    // A box needs 8 bytes for its header, so a smaller padding cannot be expressed and adds
    // nothing.
    if (metaPadding >= 8)
        children += box("free", QByteArray(metaPadding - 8, '\0'));
    return fullBox("meta", 0, children);
}

// Lays out ftyp, free boxes, meta and mdat in that order. The offsets in meta depend on the length
// of meta itself, so the box is built once to measure it and again with the real position.
QByteArray buildHeif(const HeifFixture &f, const QByteArray &tiff)
{
    QByteArray head = box("ftyp", QByteArray("heic") + sized(0, 4) + "mif1heic");
    for (int i = 0; i < f.leadingFreeBoxes; ++i)
        head += box("free", QByteArray());
    const QByteArray exif = exifItemData(f, tiff);
    // A 64-bit size field makes the box header 8 bytes longer. This has to enter both the padding
    // and the mdat position, although the header is exchanged last.
    const int largeExtra = f.largeSizeMeta ? 8 : 0;
    // Offsets do not change the layout's sizes, so a first pass measures the meta box.
    int padding = 0;
    QByteArray meta = buildMeta(f, 0, exif.size(), 0);
    if (f.metaBoxSize > 0) {
        // The free child fills the gap between the measured size and the wanted one. A wanted size
        // less than 8 bytes above the measured one cannot be reached.
        padding = f.metaBoxSize - meta.size() - largeExtra;
        meta = buildMeta(f, 0, exif.size(), padding);
    }
    // The final 8 is the header of mdat, so this is the file position of its first payload byte.
    const qint64 mdatPayloadStart = head.size() + meta.size() + largeExtra + 8;
    meta = buildMeta(f, mdatPayloadStart, exif.size(), padding);
    // The first 8 bytes of meta are its short header. They are cut off before wrapping, while the
    // version and flags stay as the start of the payload.
    if (f.largeSizeMeta)
        meta = boxwriter::largeBox("meta", meta.mid(8));
    // Nothing may be appended after mdat: the row with an extent one byte too long relies on the
    // item ending exactly at the end of the file.
    return head + meta + box("mdat", QByteArray(16, 'c') + exif);
}

// QBuffer needs a byte array it may write to, hence the copy of the constant input.
QByteArray heifSegmentOf(const QByteArray &file, const CancelFlag &cancel = {})
{
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(buffer.size() / 2); // the reader starts from offset 0 whatever the position
    return heifExifSegment(&buffer, cancel);
}

// Gives an empty path when the file cannot be opened or is written short. The file is closed on
// return, so the bytes are flushed before the reader opens the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

// Lets Qt Test carry these two types in data columns. The macro must stand at global scope,
// outside the anonymous namespace that holds HeifFixture.
Q_DECLARE_METATYPE(HeifFixture)
Q_DECLARE_METATYPE(TiffIfd)

class TestExifReader : public QObject
{
    Q_OBJECT

private slots:
    void bothByteOrdersGiveTheFullRecord();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row, so the two names must be changed together.
    void tagValues_data();
    void tagValues();
    void unusableStructures_data();
    void unusableStructures();
    void ifdEntryLimit_data();
    void ifdEntryLimit();
    void valueMustEndInsideTheStructure();

    void cameraText_data();
    void cameraText();
    void fNumberText_data();
    void fNumberText();
    void exposureText_data();
    void exposureText();
    void focalText_data();
    void focalText();

    void jpegSegments_data();
    void jpegSegments();
    void jpegScanLimit_data();
    void jpegScanLimit();
    void jpegCancelledOrMissing();

    void heifItems_data();
    void heifItems();
    void heifThroughFilePath();
    void heifCancelled();
    void realHeicFromEncoder();
};

void TestExifReader::bothByteOrdersGiveTheFullRecord()
{
    const ExifMetadata little = parseExifSegment(tiffwriter::exifBlock(fullIfd0(), tiffwriter::LittleEndian));
    const ExifMetadata big = parseExifSegment(tiffwriter::exifBlock(fullIfd0(), tiffwriter::BigEndian));
    // With both records equal, the checks below need to look at just one of them.
    QVERIFY(sameMetadata(little, big));
    QCOMPARE(big.make, QStringLiteral("Nova"));
    QCOMPARE(big.model, QStringLiteral("Z7"));
    QCOMPARE(big.lens, QStringLiteral("Nova Lens 26mm f/2.8"));
    QCOMPARE(big.captureTime, local(2024, 5, 1, 10, 20, 30));
    QCOMPARE(big.captureTime.timeSpec(), Qt::LocalTime);
    QCOMPARE(big.fNumber, 2.8);
    QCOMPARE(big.exposureTime, 1.0 / 250);
    QCOMPARE(big.iso, 200);
    // The tag holds 686/100. Two decimals survive here and in the focal text below, whereas the
    // f-number text is rounded to one.
    QCOMPARE(big.focalLength, 6.86);
    QCOMPARE(big.focalLength35mm, 26.0);
    QCOMPARE(big.orientation, 6);
    QCOMPARE(exifCameraText(big), QStringLiteral("Nova Z7"));
    QCOMPARE(exifFNumberText(big.fNumber), QStringLiteral("f/2.8"));
    QCOMPARE(exifExposureText(big.exposureTime), QStringLiteral("1/250"));
    QCOMPARE(exifFocalText(big), QStringLiteral("6.86 mm (35mm: 26 mm)"));
}

// Each row has one directory, the member to look at and its expected value. The value is a
// QVariant so that texts, integers, doubles and dates fit in one table. Texts that are refused are
// expected empty, numbers 0 and dates invalid.
void TestExifReader::tagValues_data()
{
    QTest::addColumn<TiffIfd>("ifd0");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    const auto ifd0 = [](const std::function<void(TiffIfd &)> &fill) {
        TiffIfd ifd;
        fill(ifd);
        return ifd;
    };
    // For tags that count inside the Exif directory. The ifd0 helper above places them directly in
    // the first directory, which is also how the rows about misplaced tags are made.
    const auto exif = [](const std::function<void(TiffIfd &)> &fill) {
        TiffIfd ifd;
        fill(ifd);
        return withExif(ifd);
    };

    // Text
    QTest::newRow("make trimmed") << ifd0([](TiffIfd &i) { i.ascii(Make, "  Nova \t"); }) << "make" << QVariant("Nova");
    // The length of 9 is given explicitly because the literal contains a zero byte, where a plain
    // C string would end.
    QTest::newRow("make cut at zero") << ifd0([](TiffIfd &i) { i.ascii(Make, QByteArray("Nova\0junk", 9)); })
                                      << "make" << QVariant("Nova");
    // The byte E9 is é in Latin-1 and is not valid UTF-8 on its own, so decoding as UTF-8 would
    // fail this row.
    QTest::newRow("make Latin-1") << ifd0([](TiffIfd &i) { i.ascii(Make, "Caf\xE9"); }) << "make"
                                  << QVariant(QStringLiteral("Caf\u00E9"));
    QTest::newRow("make undefined type") << ifd0([](TiffIfd &i) { i.undefined(Make, "Nova"); }) << "make" << QVariant("");
    // rawEntry takes tag, type, count and value or offset. Here offset 8 is inside the block and
    // the count runs out of it; the next row has a small count and an offset that is already
    // outside.
    QTest::newRow("make count past the end") << ifd0([](TiffIfd &i) { i.rawEntry(Make, 2, 100000, 8); }) << "make"
                                             << QVariant("");
    QTest::newRow("make offset past the end") << ifd0([](TiffIfd &i) { i.rawEntry(Make, 2, 10, 5000); }) << "make"
                                              << QVariant("");
    // The value bytes are the letters A to D, so a reader that ignored the type would return text
    // here.
    QTest::newRow("make unknown type") << ifd0([](TiffIfd &i) { i.rawEntry(Make, 13, 4, 0x41424344); }) << "make"
                                       << QVariant("");
    // A directory may hold the same tag twice; the earlier entry counts.
    QTest::newRow("first of two makes") << ifd0([](TiffIfd &i) { i.ascii(Make, "First").ascii(Make, "Second"); })
                                        << "make" << QVariant("First");
    QTest::newRow("model") << ifd0([](TiffIfd &i) { i.ascii(Model, "Z7"); }) << "model" << QVariant("Z7");
    QTest::newRow("lens") << exif([](TiffIfd &i) { i.ascii(LensModel, "Wide"); }) << "lens" << QVariant("Wide");
    QTest::newRow("lens in IFD0 is not read") << ifd0([](TiffIfd &i) { i.ascii(LensModel, "Wide"); }) << "lens"
                                              << QVariant("");

    // Orientation
    QTest::newRow("orientation short 6") << ifd0([](TiffIfd &i) { i.shortValue(Orientation, 6); }) << "orientation" << QVariant(6);
    QTest::newRow("orientation long 8") << ifd0([](TiffIfd &i) { i.longValue(Orientation, 8); }) << "orientation" << QVariant(8);
    QTest::newRow("orientation byte 3") << ifd0([](TiffIfd &i) { i.byteValue(Orientation, 3); }) << "orientation" << QVariant(3);
    // 9 is outside the defined range of 1 to 8. Like the 0 in the next row it is reported as 0,
    // the value that also stands for no orientation.
    QTest::newRow("orientation 9") << ifd0([](TiffIfd &i) { i.shortValue(Orientation, 9); }) << "orientation" << QVariant(0);
    QTest::newRow("orientation 0") << ifd0([](TiffIfd &i) { i.shortValue(Orientation, 0); }) << "orientation" << QVariant(0);
    QTest::newRow("orientation rational") << ifd0([](TiffIfd &i) { i.rational(Orientation, 6, 1); }) << "orientation"
                                          << QVariant(0);

    // ISO
    QTest::newRow("iso short") << exif([](TiffIfd &i) { i.shortValue(IsoSpeed, 400); }) << "iso" << QVariant(400);
    // 3000000000 does not fit a signed 32-bit int. The reader limits the value to 1073741824,
    // which is 2 to the power of 30, instead of letting it turn negative; the next row shows that
    // one less passes unchanged.
    QTest::newRow("iso long capped") << exif([](TiffIfd &i) { i.longValue(IsoSpeed, 3000000000u); }) << "iso"
                                     << QVariant(1073741824);
    QTest::newRow("iso long just below cap") << exif([](TiffIfd &i) { i.longValue(IsoSpeed, 1073741823u); }) << "iso"
                                             << QVariant(1073741823);
    // The byte 0x64 is 100: a single byte of undefined type is read as a number here, although the
    // same type is refused for text.
    QTest::newRow("iso undefined byte") << exif([](TiffIfd &i) { i.undefined(IsoSpeed, "\x64"); }) << "iso" << QVariant(100);
    QTest::newRow("iso slong") << exif([](TiffIfd &i) { i.slongValue(IsoSpeed, 1600); }) << "iso" << QVariant(1600);
    QTest::newRow("iso negative slong") << exif([](TiffIfd &i) { i.slongValue(IsoSpeed, -5); }) << "iso" << QVariant(0);
    QTest::newRow("iso rational") << exif([](TiffIfd &i) { i.rational(IsoSpeed, 100, 1); }) << "iso" << QVariant(0);
    // Three shorts take 6 bytes and no longer fit in the 4-byte value field, so this also covers a
    // number that is read through an offset.
    QTest::newRow("iso of several shorts takes the first")
        << exif([](TiffIfd &i) { i.values(IsoSpeed, TiffIfd::Short, {800, 100, 200}); }) << "iso" << QVariant(800);
    QTest::newRow("iso in IFD0 is not read") << ifd0([](TiffIfd &i) { i.shortValue(IsoSpeed, 400); }) << "iso" << QVariant(0);

    // Numbers
    QTest::newRow("f-number rational") << exif([](TiffIfd &i) { i.rational(FNumber, 18, 10); }) << "fNumber" << QVariant(1.8);
    // Both parts are negative, so -28 / -10 gives 2.8. Reading them as unsigned would give a value
    // near 1.
    QTest::newRow("f-number srational") << exif([](TiffIfd &i) { i.srational(FNumber, -28, -10); }) << "fNumber"
                                        << QVariant(2.8);
    // Division by zero must give 0, not infinity, because 0 is what the text functions treat as
    // missing.
    QTest::newRow("f-number zero denominator") << exif([](TiffIfd &i) { i.rational(FNumber, 28, 0); }) << "fNumber"
                                               << QVariant(0.0);
    QTest::newRow("f-number short") << exif([](TiffIfd &i) { i.shortValue(FNumber, 4); }) << "fNumber" << QVariant(4.0);
    QTest::newRow("f-number long") << exif([](TiffIfd &i) { i.longValue(FNumber, 11); }) << "fNumber" << QVariant(11.0);
    QTest::newRow("f-number ascii") << exif([](TiffIfd &i) { i.ascii(FNumber, "2.8"); }) << "fNumber" << QVariant(0.0);
    // The value is the bit pattern of 2.8 as a double, so the expected 0 shows that the type is
    // refused and not that the number was bad.
    QTest::newRow("f-number double") << exif([](TiffIfd &i) { i.values(FNumber, TiffIfd::Double, {0x4006666666666666ull}); })
                                     << "fNumber" << QVariant(0.0);
    QTest::newRow("exposure rational") << exif([](TiffIfd &i) { i.rational(ExposureTime, 1, 250); }) << "exposureTime"
                                       << QVariant(0.004);
    // Both parts are above the signed 32-bit maximum of 2147483647, so reading them as signed
    // would give a wrong quotient.
    QTest::newRow("exposure large rational") << exif([](TiffIfd &i) { i.rational(ExposureTime, 4000000000u, 1000000000u); })
                                             << "exposureTime" << QVariant(4.0);
    QTest::newRow("focal rational") << exif([](TiffIfd &i) { i.rational(FocalLength, 686, 100); }) << "focalLength"
                                    << QVariant(6.86);
    QTest::newRow("focal 35mm short") << exif([](TiffIfd &i) { i.shortValue(FocalLength35mm, 26); }) << "focalLength35mm"
                                      << QVariant(26.0);
    // Unlike the plain focal length, this tag is not accepted as a rational, even though 26/1
    // would be a whole number.
    QTest::newRow("focal 35mm rational") << exif([](TiffIfd &i) { i.rational(FocalLength35mm, 26, 1); }) << "focalLength35mm"
                                         << QVariant(0.0);

    // Dates
    QTest::newRow("original date") << exif([](TiffIfd &i) { i.ascii(DateTimeOriginal, "2024:05:01 10:20:30"); })
                                   << "captureTime" << QVariant(local(2024, 5, 1, 10, 20, 30));
    QTest::newRow("date time only") << ifd0([](TiffIfd &i) { i.ascii(DateTime, "2023:01:02 03:04:05"); })
                                    << "captureTime" << QVariant(local(2023, 1, 2, 3, 4, 5));
    // Text that is blank after trimming counts as missing, so the date in IFD0 is used.
    QTest::newRow("empty original falls back") << ifd0([](TiffIfd &i) {
        TiffIfd e;
        e.ascii(DateTimeOriginal, "   ");
        i.ascii(DateTime, "2023:01:02 03:04:05").subIfd(ExifIfdPointer, e);
    }) << "captureTime" << QVariant(local(2023, 1, 2, 3, 4, 5));
    // Text that is present but wrong counts as an answer. The result is an invalid time, and the
    // good date in IFD0 is not consulted.
    QTest::newRow("malformed original does not fall back") << ifd0([](TiffIfd &i) {
        TiffIfd e;
        e.ascii(DateTimeOriginal, "2024-05-01 10:20:30");
        i.ascii(DateTime, "2023:01:02 03:04:05").subIfd(ExifIfdPointer, e);
    }) << "captureTime" << QVariant(QDateTime());
    // The colons remain after trimming, so this is malformed rather than blank.
    QTest::newRow("blank camera date") << exif([](TiffIfd &i) { i.ascii(DateTimeOriginal, "    :  :     :  :  "); })
                                       << "captureTime" << QVariant(QDateTime());
    // The text has the right form, but February 2024 ends on the 29th.
    QTest::newRow("impossible date") << exif([](TiffIfd &i) { i.ascii(DateTimeOriginal, "2024:02:30 10:20:30"); })
                                     << "captureTime" << QVariant(QDateTime());

    // The Exif IFD pointer
    QTest::newRow("exif pointer below 8") << ifd0([](TiffIfd &i) { i.rawEntry(ExifIfdPointer, 4, 1, 4); }) << "iso" << QVariant(0);
    // The offset lies beyond the block, so the Exif directory is skipped and its tags keep their
    // defaults.
    QTest::newRow("exif pointer past the end") << ifd0([](TiffIfd &i) { i.rawEntry(ExifIfdPointer, 4, 1, 90000); })
                                               << "iso" << QVariant(0);
    QTest::newRow("exif pointer of another type is still followed")
        << ifd0([](TiffIfd &i) {
               // IFD0 holds two entries, so the directory that follows it starts at 8 + 2 + 24 + 4 = 38.
               TiffIfd e;
               e.shortValue(IsoSpeed, 64);
               // Type 3 is a short, where a pointer is normally a long. The entry under 0xC000 is
               // there to have the directory written out at all. Another entry in this IFD0 would
               // move that directory by 12 bytes, and the 38 would have to follow.
               i.rawEntry(ExifIfdPointer, 3, 1, 38).subIfd(0xC000, e);
           })
        << "iso" << QVariant(64);
}

void TestExifReader::tagValues()
{
    QFETCH(TiffIfd, ifd0);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    // Running each row in both byte orders keeps a value from passing by accident through a
    // missing byte swap.
    for (auto order : {tiffwriter::LittleEndian, tiffwriter::BigEndian}) {
        const ExifMetadata metadata = parseExifSegment(tiffwriter::exifBlock(ifd0, order));
        // The local variable field hides the helper function of that name, so the call needs the
        // leading colons.
        const QVariant actual = ::field(metadata, field);
        // Texts are compared as strings, where null and empty are equal, so a row may write "" for
        // a tag that was never set.
        if (expected.userType() == QMetaType::QString)
            QCOMPARE(actual.toString(), expected.toString());
        else
            QCOMPARE(actual, expected);
    }
}

void TestExifReader::unusableStructures_data()
{
    QTest::addColumn<QByteArray>("block");
    const QByteArray good = tiffwriter::exifBlock(fullIfd0(), tiffwriter::LittleEndian);
    // Makes sure that the undamaged block is readable. Otherwise the rows below would pass for the
    // wrong reason.
    QVERIFY(!parseExifSegment(good).make.isEmpty());

    // Offsets count from the start of the TIFF, as in the format itself; the 6 added to them skips
    // the Exif prefix. wide selects a 4-byte value instead of a 2-byte one.
    auto patched = [&](int offset, quint32 value, bool wide) {
        QByteArray block = good;
        if (wide)
            tiffwriter::put32(block, 6 + offset, value, tiffwriter::LittleEndian);
        else
            tiffwriter::put16(block, 6 + offset, quint16(value), tiffwriter::LittleEndian);
        return block;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no Exif prefix") << good.mid(6);
    QTest::newRow("prefix without zero bytes") << QByteArray("Exif") + good.mid(6);
    QTest::newRow("unknown byte order") << QByteArray("Exif\0\0XX", 8) + good.mid(8);
    // The data stays little-endian while the mark says big-endian, so the magic number 42 reads as
    // 0x2A00 and is refused.
    QTest::newRow("byte order swapped") << QByteArray("Exif\0\0MM", 8) + good.mid(8);
    QTest::newRow("magic 43") << patched(2, 43, false);
    // The TIFF header takes bytes 0 to 7, so 8 is the lowest offset a directory can have.
    QTest::newRow("IFD0 offset 7") << patched(4, 7, true);
    // good.size() includes the 6 prefix bytes, so the offset lies 6 bytes beyond the end of the
    // TIFF.
    QTest::newRow("IFD0 offset past the end") << patched(4, quint32(good.size()), true);
    QTest::newRow("TIFF of 7 bytes") << good.left(6 + 7);
    QTest::newRow("IFD0 with no entries") << patched(8, 0, false);
    // 1000 entries of 12 bytes need 12000 bytes, far more than the block has. The count stays
    // below the limit of 1024, so it is the missing data that makes this fail.
    QTest::newRow("IFD0 entries past the end") << patched(8, 1000, false);
}

void TestExifReader::unusableStructures()
{
    QFETCH(QByteArray, block);
    // Nothing may be filled in from a broken structure, not even a single tag that could still be
    // read.
    QVERIFY(isEmpty(parseExifSegment(block)));
}

void TestExifReader::ifdEntryLimit_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("usable");
    // The limit is inclusive. One entry more makes the whole directory unusable; it is not read up
    // to the limit.
    QTest::newRow("1024 entries") << 1024 << true;
    QTest::newRow("1025 entries") << 1025 << false;
}

void TestExifReader::ifdEntryLimit()
{
    QFETCH(int, entries);
    QFETCH(bool, usable);
    TiffIfd ifd0;
    // Three letters and the closing zero fit in the 4-byte value field, so the make is in the
    // directory itself. The loop starts at 1 because this entry is the first of the count.
    ifd0.ascii(Make, "Nov");
    for (int i = 1; i < entries; ++i)
        ifd0.shortValue(0xF000, 1);
    for (auto order : {tiffwriter::LittleEndian, tiffwriter::BigEndian})
        QCOMPARE(parseExifSegment(tiffwriter::exifBlock(ifd0, order)).make, usable ? QStringLiteral("Nov") : QString());
}

void TestExifReader::valueMustEndInsideTheStructure()
{
    // The make's text is the last thing in the block, so cutting bytes off its end moves it past the end.
    TiffIfd ifd0;
    // The orientation is stored inside its entry and does not depend on the end of the block,
    // which makes it the witness that the rest is still read after the cut.
    ifd0.shortValue(Orientation, 3).ascii(Make, "Nova Camera");
    for (auto order : {tiffwriter::LittleEndian, tiffwriter::BigEndian}) {
        const QByteArray block = tiffwriter::exifBlock(ifd0, order);
        // Checks the layout the test relies on: if tiffwriter put anything after the text, the cut
        // below would hit something else.
        QVERIFY(block.endsWith(QByteArray("Nova Camera\0", 12)));
        QCOMPARE(parseExifSegment(block).make, QStringLiteral("Nova Camera"));
        // The count of 12 includes the closing zero. Losing that one byte puts the value past the
        // end, and the make is dropped as a whole rather than shortened.
        const ExifMetadata cut = parseExifSegment(block.left(block.size() - 1));
        QVERIFY(cut.make.isEmpty());
        QCOMPARE(cut.orientation, 3);
        // The directory itself may end exactly at the end of the data (no next-IFD word).
        TiffIfd inline0;
        inline0.ascii(Make, "Nov");
        const QByteArray compact = tiffwriter::exifBlock(inline0, order);
        // 6 bytes of prefix, 8 of TIFF header, 2 of entry count and 12 for the one entry make 28.
        // One byte fewer leaves the entry incomplete.
        const int directoryEnd = 6 + 8 + 2 + 12;
        QCOMPARE(parseExifSegment(compact.left(directoryEnd)).make, QStringLiteral("Nov"));
        QVERIFY(parseExifSegment(compact.left(directoryEnd - 1)).make.isEmpty());
    }
}

void TestExifReader::cameraText_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("expected");
    QTest::newRow("make and model") << "Nova" << "Z7" << "Nova Z7";
    QTest::newRow("model starts with make") << "Nova" << "Nova Z7" << "Nova Z7";
    // The comparison of the make with the start of the model ignores case, and the model's own
    // spelling is the one shown.
    QTest::newRow("model starts with make in other case") << "NOVA" << "Nova Z7" << "Nova Z7";
    QTest::newRow("no model") << "Nova" << "" << "Nova";
    QTest::newRow("no make") << "" << "Z7" << "Z7";
    QTest::newRow("neither") << "" << "" << "";
}

void TestExifReader::cameraText()
{
    QFETCH(QString, make);
    QFETCH(QString, model);
    QFETCH(QString, expected);
    ExifMetadata metadata;
    metadata.make = make;
    metadata.model = model;
    QCOMPARE(exifCameraText(metadata), expected);
}

void TestExifReader::fNumberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("locale"); // empty: the C locale
    QTest::newRow("2.8") << 2.8 << "f/2.8" << QString();
    QTest::newRow("2.0") << 2.0 << "f/2" << QString();
    // The text has one decimal at most, so 1.78 becomes 1.8, and a trailing zero is dropped, as in
    // 2.0 above.
    QTest::newRow("1.78") << 1.78 << "f/1.8" << QString();
    QTest::newRow("22") << 22.0 << "f/22" << QString();
    QTest::newRow("10") << 10.0 << "f/10" << QString();
    QTest::newRow("zero") << 0.0 << "" << QString();
    QTest::newRow("negative") << -2.8 << "" << QString();
    QTest::newRow("5.6 in German") << 5.6 << "f/5,6" << QStringLiteral("de_DE");
    QTest::newRow("5.6 in Spanish") << 5.6 << "f/5,6" << QStringLiteral("es_ES");
    // Korean writes a decimal point, so this row shows that the separator follows the language and
    // not merely the presence of a locale.
    QTest::newRow("5.6 in Korean") << 5.6 << "f/5.6" << QStringLiteral("ko_KR");
}

void TestExifReader::fNumberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QFETCH(QString, locale);
    // The locale column is a name rather than a QLocale, so a row can leave it empty and get the C
    // locale here.
    QCOMPARE(exifFNumberText(value, locale.isEmpty() ? QLocale::c() : QLocale(locale)), expected);
}

void TestExifReader::exposureText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("locale"); // empty: the C locale
    QTest::newRow("1 s") << 1.0 << QString("1" + kDoublePrime) << QString();
    QTest::newRow("2.5 s") << 2.5 << QString("2.5" + kDoublePrime) << QString();
    QTest::newRow("30 s") << 30.0 << QString("30" + kDoublePrime) << QString();
    QTest::newRow("1/250") << 0.004 << "1/250" << QString();
    // Below one second the text is 1 over the rounded reciprocal: 1 / 0.3 is 3.33, which gives 3.
    QTest::newRow("0.3") << 0.3 << "1/3" << QString();
    // 1 / 0.4 is 2.5, which becomes 3. Rounding halves to the even neighbour would give 2.
    QTest::newRow("half rounds away from zero") << 0.4 << "1/3" << QString();
    // 1 / 0.9 is 1.11 and rounds to 1. The form is chosen by the value before rounding, so the
    // text stays a fraction.
    QTest::newRow("just below 1 s") << 0.9 << "1/1" << QString();
    QTest::newRow("1/8000") << 1.0 / 8000 << "1/8000" << QString();
    QTest::newRow("zero") << 0.0 << "" << QString();
    QTest::newRow("negative") << -0.5 << "" << QString();
    QTest::newRow("2.5 s in French") << 2.5 << QString("2,5" + kDoublePrime) << QStringLiteral("fr_FR");
    QTest::newRow("1/250 in German") << 0.004 << "1/250" << QStringLiteral("de_DE");
}

void TestExifReader::exposureText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QFETCH(QString, locale);
    QCOMPARE(exifExposureText(value, locale.isEmpty() ? QLocale::c() : QLocale(locale)), expected);
}

void TestExifReader::focalText_data()
{
    QTest::addColumn<double>("focal");
    QTest::addColumn<double>("equivalent");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("locale"); // empty: the C locale
    QTest::newRow("phone") << 6.86 << 26.0 << "6.86 mm (35mm: 26 mm)" << QString();
    QTest::newRow("equal") << 50.0 << 50.0 << "50 mm" << QString();
    // The two lengths are 0.25 apart, too close for the equivalent to be worth showing. In the
    // next row they are 0.5 apart and both appear.
    QTest::newRow("close") << 4.25 << 4.0 << "4.25 mm" << QString();
    QTest::newRow("half apart") << 24.5 << 24.0 << "24.5 mm (35mm: 24 mm)" << QString();
    QTest::newRow("no equivalent") << 35.0 << 0.0 << "35 mm" << QString();
    QTest::newRow("rounded to 2 decimals") << 4.256 << 0.0 << "4.26 mm" << QString();
    // The equivalent is an addition to the focal length and is never shown by itself.
    QTest::newRow("no focal length") << 0.0 << 26.0 << "" << QString();
    QTest::newRow("phone in Portuguese") << 6.86 << 26.0 << "6,86 mm (35mm: 26 mm)" << QStringLiteral("pt_PT");
}

void TestExifReader::focalText()
{
    QFETCH(double, focal);
    QFETCH(double, equivalent);
    QFETCH(QString, expected);
    QFETCH(QString, locale);
    ExifMetadata metadata;
    metadata.focalLength = focal;
    metadata.focalLength35mm = equivalent;
    QCOMPARE(exifFocalText(metadata, locale.isEmpty() ? QLocale::c() : QLocale(locale)), expected);
}

void TestExifReader::jpegSegments_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("make"); // empty: no block

    TiffIfd first;
    first.ascii(Make, "First");
    TiffIfd second;
    second.ascii(Make, "Second");
    const QByteArray exifA = jpegsegments::exifApp1(tiffwriter::exifBlock(first, tiffwriter::BigEndian));
    const QByteArray exifB = jpegsegments::exifApp1(tiffwriter::exifBlock(second, tiffwriter::LittleEndian));
    // XMP also travels in an APP1 segment, so the marker alone does not identify Exif; the reader
    // must look at the start of the payload.
    const QByteArray xmp = jpegsegments::xmpApp1("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    const QByteArray jpeg = jpegsegments::minimalJpeg();
    const QByteArray soi("\xFF\xD8", 2);
    const QByteArray sos = jpegsegments::segment(0xDA, QByteArray(10, '\0'));

    QTest::newRow("exif first") << jpegsegments::withSegments(jpeg, exifA) << "First";
    QTest::newRow("xmp then exif") << jpegsegments::withSegments(jpeg, xmp + exifB) << "Second";
    QTest::newRow("first exif wins") << jpegsegments::withSegments(jpeg, exifA + exifB) << "First";
    // FF DA marks the start of the scan, the last place in front of which a header segment can
    // stand.
    const int scan = jpeg.indexOf("\xFF\xDA");
    QTest::newRow("after other segments") << jpegsegments::withSegments(jpeg, jpegsegments::segment(0xE0, "JFIF") + exifA)
                                          << "First";
    QTest::newRow("exif at the end of the header") << jpeg.left(scan) + exifA + jpeg.mid(scan) << "First";
    QTest::newRow("no exif") << jpegsegments::withSegments(jpeg, xmp) << "";
    // mid(1) removes the FF of the segment's own marker. Of the three put in front, two are fill
    // bytes and the third belongs to the marker.
    QTest::newRow("fill bytes") << soi + QByteArray("\xFF\xFF\xFF", 3) + exifA.mid(1) << "First";
    // These markers stand alone. Taking the bytes after them as a length would throw the reader
    // off before it reaches the Exif segment.
    QTest::newRow("markers without length") << soi + QByteArray("\xFF\x01\xFF\xD0\xFF\xD7", 6) + exifA << "First";
    // The data after a scan start is coded picture data, so the search ends there even if
    // something like a segment follows.
    QTest::newRow("exif after scan start") << soi + sos + exifA << "";
    QTest::newRow("exif after end of image") << soi + QByteArray("\xFF\xD9", 2) + exifA << "";
    QTest::newRow("garbage between segments") << soi + QByteArray("\x00", 1) + exifA << "";
    // The length field counts its own 2 bytes, so 1 is impossible and ends the search.
    QTest::newRow("length below 2") << soi + QByteArray("\xFF\xE0\x00\x01", 4) + exifA << "";
    QTest::newRow("length past the end") << soi + exifA.left(exifA.size() - 1) << "";
    // Three bytes hold the marker and half of the length field.
    QTest::newRow("exif app1 cut short") << soi + exifA.left(3) << "";
    // The payload starts with the right four letters but lacks the two zero bytes. It is passed
    // over and does not end the search, so the segment after it is found.
    QTest::newRow("app1 with Exif but no zero bytes") << soi + jpegsegments::segment(0xE1, "Exif12345678") + exifB << "Second";
}

void TestExifReader::jpegSegments()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, make);
    QTemporaryDir dir;
    const QString path = writeFile(dir, "photo.jpg", file);
    QVERIFY(!path.isEmpty());
    const QByteArray block = exifSegmentForFile(path);
    // Compared as two booleans, so a block that should not be there fails as clearly as a missing
    // one.
    QCOMPARE(block.isEmpty(), make.isEmpty());
    if (!make.isEmpty()) {
        QVERIFY(block.startsWith(QByteArray("Exif\0\0", 6)));
        QCOMPARE(readExifMetadata(path).make, make);
    } else {
        QVERIFY(isEmpty(readExifMetadata(path)));
    }
}

void TestExifReader::jpegScanLimit_data()
{
    QTest::addColumn<int>("exifOffset");
    QTest::addColumn<bool>("found");
    // The limit applies to where the segment starts. In the first row nearly the whole segment
    // lies beyond 2 MiB and is still read.
    constexpr int limit = 2 * 1024 * 1024;
    QTest::newRow("starts one byte below 2 MiB") << limit - 1 << true;
    QTest::newRow("starts at 2 MiB") << limit << false;
}

void TestExifReader::jpegScanLimit()
{
    QFETCH(int, exifOffset);
    QFETCH(bool, found);
    TiffIfd ifd0;
    ifd0.ascii(Make, "Far");
    const QByteArray jpeg = jpegsegments::minimalJpeg();
    const QByteArray exif = jpegsegments::exifApp1(tiffwriter::exifBlock(ifd0, tiffwriter::BigEndian));
    // The 2 taken off is the start-of-image marker in front of the filler. The next check confirms
    // the resulting position, on which the boundary rows depend.
    const QByteArray file = jpegsegments::withSegments(jpeg, jpegsegments::fillerSegments(exifOffset - 2) + exif);
    QCOMPARE(file.indexOf(exif), exifOffset);
    QTemporaryDir dir;
    const QString path = writeFile(dir, "far.jpg", file);
    QCOMPARE(readExifMetadata(path).make, found ? QStringLiteral("Far") : QString());
}

void TestExifReader::jpegCancelledOrMissing()
{
    const QByteArray jpeg = jpegsegments::withSegments(jpegsegments::minimalJpeg(),
                                                       jpegsegments::exifApp1(tiffwriter::exifBlock(fullIfd0(), tiffwriter::BigEndian)));
    QTemporaryDir dir;
    const QString path = writeFile(dir, "photo.jpg", jpeg);
    // A flag that is present but not set must change nothing; without this check the cancelled
    // case could pass because of a bad file.
    QVERIFY(!exifSegmentForFile(path, makeCancelFlag()).isEmpty());
    const CancelFlag cancelled = makeCancelFlag();
    cancel(cancelled);
    QVERIFY(exifSegmentForFile(path, cancelled).isEmpty());
    QVERIFY(isEmpty(readExifMetadata(path, cancelled)));
    QVERIFY(exifSegmentForFile(dir.filePath("missing.jpg")).isEmpty());
    QVERIFY(isEmpty(readExifMetadata(dir.filePath("missing.jpg"))));
    // A folder cannot be read as a file and is treated like a missing one.
    QVERIFY(exifSegmentForFile(dir.path()).isEmpty());
}

void TestExifReader::heifItems_data()
{
    QTest::addColumn<HeifFixture>("fixture");
    QTest::addColumn<bool>("found");

    const auto with = [](const std::function<void(HeifFixture &)> &change) {
        HeifFixture f;
        change(f);
        return f;
    };
    QTest::newRow("iloc v0") << with([](HeifFixture &f) { f.ilocVersion = 0; }) << true;
    QTest::newRow("iloc v1") << HeifFixture() << true;
    // 70000 does not fit in 16 bits, so the ID is matched correctly only if it is read with 4
    // bytes in both iinf and iloc.
    QTest::newRow("iloc v2, infe v3") << with([](HeifFixture &f) {
        f.ilocVersion = 2;
        f.infeVersion = 3;
        f.exifItemId = 70000;
    }) << true;
    QTest::newRow("8-byte offsets and lengths") << with([](HeifFixture &f) { f.offsetSize = 8; f.lengthSize = 8; }) << true;
    QTest::newRow("2-byte lengths") << with([](HeifFixture &f) { f.lengthSize = 2; }) << true;
    QTest::newRow("base offset") << with([](HeifFixture &f) { f.baseOffsetSize = 4; }) << true;
    QTest::newRow("base offset 8 and index 4") << with([](HeifFixture &f) { f.baseOffsetSize = 8; f.indexSize = 4; }) << true;
    QTest::newRow("iinf v1") << with([](HeifFixture &f) { f.iinfVersion = 1; }) << true;
    QTest::newRow("TIFF right after the offset word") << with([](HeifFixture &f) { f.tiffHeaderOffset = 0; }) << true;
    QTest::newRow("split over 3 extents") << with([](HeifFixture &f) { f.extentCount = 3; }) << true;
    // The padding to 1000 bytes gives each extent some data. The small item would otherwise be
    // split into very short pieces.
    QTest::newRow("64 extents") << with([](HeifFixture &f) { f.extentCount = 64; f.exifItemSize = 1000; }) << true;
    QTest::newRow("65 extents") << with([](HeifFixture &f) { f.extentCount = 65; f.exifItemSize = 1000; }) << false;
    QTest::newRow("meta with 64-bit size") << with([](HeifFixture &f) { f.largeSizeMeta = true; }) << true;
    QTest::newRow("later Exif entry wins") << with([](HeifFixture &f) { f.duplicateExifEntry = true; }) << true;
    // ftyp, 62 free boxes and meta make 64, the last box the reader looks at.
    QTest::newRow("meta is the 64th box") << with([](HeifFixture &f) { f.leadingFreeBoxes = 62; }) << true;
    QTest::newRow("meta is the 65th box") << with([](HeifFixture &f) { f.leadingFreeBoxes = 63; }) << false;
    // The limit of 4 MiB covers the whole meta box, header included, and is inclusive.
    QTest::newRow("meta of 4 MiB") << with([](HeifFixture &f) { f.metaBoxSize = 4 * 1024 * 1024; }) << true;
    QTest::newRow("meta of 4 MiB + 1") << with([](HeifFixture &f) { f.metaBoxSize = 4 * 1024 * 1024 + 1; }) << false;
    QTest::newRow("Exif item of 1 MiB") << with([](HeifFixture &f) { f.exifItemSize = 1024 * 1024; }) << true;
    QTest::newRow("Exif item of 1 MiB + 1") << with([](HeifFixture &f) { f.exifItemSize = 1024 * 1024 + 1; }) << false;
    // Two extents of about half the size each stay far below 1 MiB, so the failing row shows that
    // the limit applies to their sum.
    const auto twoExtents = [](int size) {
        HeifFixture f;
        f.exifItemSize = size;
        f.extentCount = 2;
        return f;
    };
    QTest::newRow("two extents of 1 MiB total") << twoExtents(1024 * 1024) << true;
    QTest::newRow("two extents past 1 MiB") << twoExtents(1024 * 1024 + 1) << false;
    // Item 1, 4094 fillers and the Exif item make 4096.
    QTest::newRow("Exif item is the 4096th") << with([](HeifFixture &f) { f.ilocItemsBefore = 4094; }) << true;
    QTest::newRow("Exif item is the 4097th") << with([](HeifFixture &f) { f.ilocItemsBefore = 4095; }) << false;
    QTest::newRow("construction method 1") << with([](HeifFixture &f) { f.constructionMethod = 1; }) << false;
    // The entry and its location agree with each other, so the file fails for the ID alone: 0 is
    // not accepted as an item.
    QTest::newRow("item ID 0") << with([](HeifFixture &f) { f.exifItemId = 0; }) << false;
    QTest::newRow("infe v1 entries are skipped") << with([](HeifFixture &f) { f.infeVersion = 1; }) << false;
    QTest::newRow("extent past the end") << with([](HeifFixture &f) { f.lastExtentLengthDelta = 1; }) << false;
    QTest::newRow("extent of length 0") << with([](HeifFixture &f) { f.zeroLengthExtent = true; }) << false;
    QTest::newRow("offset size 3") << with([](HeifFixture &f) { f.offsetSize = 3; }) << false;
    // The offset word points beyond the item, although the TIFF itself is intact.
    QTest::newRow("TIFF offset past the data") << with([](HeifFixture &f) { f.declaredTiffOffset = 100000; }) << false;
}

void TestExifReader::heifItems()
{
    QFETCH(HeifFixture, fixture);
    QFETCH(bool, found);
    TiffIfd ifd0;
    ifd0.ascii(Make, "Heif Maker").ascii(Model, "H1");
    for (auto order : {tiffwriter::LittleEndian, tiffwriter::BigEndian}) {
        // The bare TIFF without the Exif prefix, because an HEIF item has its own offset word in
        // front.
        const QByteArray tiff = tiffwriter::tiff(ifd0, order);
        const QByteArray file = buildHeif(fixture, tiff);
        const QByteArray block = heifSegmentOf(file);
        QCOMPARE(block.isEmpty(), !found);
        if (found) {
            // Only the start is compared, since padded items carry extra bytes behind the TIFF. In
            // the row with a TIFF offset of 0 the file has no Exif prefix, so the reader must add
            // it itself for parseExifSegment to accept the block.
            QVERIFY(block.startsWith(QByteArray("Exif\0\0", 6) + tiff));
            QCOMPARE(parseExifSegment(block).make, QStringLiteral("Heif Maker"));
        }
    }
}

void TestExifReader::heifThroughFilePath()
{
    const QByteArray file = buildHeif(HeifFixture(), tiffwriter::tiff(fullIfd0(), tiffwriter::BigEndian));
    QTemporaryDir dir;
    const QString path = writeFile(dir, "photo.heic", file);
    // Goes through the path-based entry that JPEG files use as well, so this covers the choice
    // between the two formats.
    const ExifMetadata metadata = readExifMetadata(path);
    QCOMPARE(metadata.model, QStringLiteral("Z7"));
    QCOMPARE(metadata.focalLength35mm, 26.0);
    // A file that is neither JPEG nor ISO base media has no block.
    QVERIFY(exifSegmentForFile(writeFile(dir, "note.txt", "plain text, nothing more")).isEmpty());
}

void TestExifReader::heifCancelled()
{
    const QByteArray file = buildHeif(HeifFixture(), tiffwriter::tiff(fullIfd0(), tiffwriter::BigEndian));
    QVERIFY(!heifSegmentOf(file, makeCancelFlag()).isEmpty());
    const CancelFlag cancelled = makeCancelFlag();
    cancel(cancelled);
    QVERIFY(heifSegmentOf(file, cancelled).isEmpty());
    // A null device gives an empty result and must not be dereferenced.
    QVERIFY(heifExifSegment(nullptr).isEmpty());
}

void TestExifReader::realHeicFromEncoder()
{
    // The fixture above shares this project's view of the format. A file from an independent
    // encoder checks that view, on machines where the tool is installed.
    const QString encoder = QStandardPaths::findExecutable("heif-enc");
    if (encoder.isEmpty())
        QSKIP("heif-enc is not installed");
    QTemporaryDir dir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    // The encoder takes over the Exif block of its JPEG input, so the tags written here are
    // expected again in the HEIC file.
    const QByteArray jpeg = jpegsegments::withSegments(jpegsegments::minimalJpeg(image),
                                                       jpegsegments::exifApp1(tiffwriter::exifBlock(fullIfd0(), tiffwriter::LittleEndian)));
    const QString source = writeFile(dir, "source.jpg", jpeg);
    const QString target = dir.filePath("encoded.heic");
    QString error;
    // The error text is printed with the failure, which tells a failing tool apart from a failing
    // reader.
    QVERIFY2(fixture_program::run(encoder, {"-q", "50", source, "-o", target}, &error), qPrintable(error));
    const ExifMetadata metadata = readExifMetadata(target);
    QCOMPARE(metadata.make, QStringLiteral("Nova"));
    QCOMPARE(metadata.model, QStringLiteral("Z7"));
    QCOMPARE(metadata.fNumber, 2.8);
    QCOMPARE(metadata.captureTime, local(2024, 5, 1, 10, 20, 30));
}

// Starts the tests with a QCoreApplication, so they need no display; QImage works without one.
QTEST_GUILESS_MAIN(TestExifReader)
#include "tst_exifreader.moc"
