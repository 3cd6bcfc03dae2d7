/*
 * Checks how photo metadata blocks are turned into a PhotoCaptureInfo or a MotionPhotoXmp. Test
 * rows describe TIFF directories or XMP packets with small builders, which are serialised to bytes
 * and passed to the readers; Exif directories are written in both byte orders and must give the
 * same record. A reader updates a record passed in by the caller, so several tests start from
 * chosen values to tell "left alone" from "set". Malformed input is expected to leave the
 * defaults: no identifier, an invalid time, orientation 1, size -1 by -1, video length 0 and
 * timestamp -1.
 */
#include "media/photocapture.h"

#include "support/jpegsegments.h"
#include "support/tiffwriter.h"
#include "support/xmpbuilder.h"

#include <QtTest>

#include <functional>

#include <time.h>

namespace {

using namespace exiftag;

// The same UUID in two spellings: the notes carry the lower-case form, and the reader must return
// upper case without braces.
const QByteArray kUuidLower = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const QString kUuidUpper = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

// Lets a table row describe a directory within one expression; the callback fills a fresh
// directory that is then returned by value.
TiffIfd build(const std::function<void(TiffIfd &)> &fill)
{
    TiffIfd ifd;
    fill(ifd);
    return ifd;
}

// IFD0 with an Exif IFD that carries the given maker note bytes.
TiffIfd withMakerNote(const QByteArray &note)
{
    // The maker note has to be of type undefined; rows further down show that the same bytes as
    // ASCII are not accepted.
    TiffIfd exif;
    exif.undefined(MakerNote, note);
    TiffIfd ifd0;
    ifd0.ascii(Make, "Apple").subIfd(ExifIfdPointer, exif);
    return ifd0;
}

// An Apple maker note whose directory holds a few other tags and then the content identifier.
QByteArray appleNote(const QByteArray &identifier)
{
    TiffIfd note;
    // The last argument suppresses the terminating zero, so the entry's count equals the
    // identifier's length and the rows can test exact counts.
    note.longValue(0x0001, 14).ascii(0x0008, "junk").ascii(AppleContentIdentifier, identifier, false);
    return tiffwriter::appleMakerNote(note);
}

// Puts the filled directory behind an IFD0 that holds just a maker and the Exif pointer.
TiffIfd withExif(const std::function<void(TiffIfd &)> &fill)
{
    TiffIfd exif;
    fill(exif);
    TiffIfd ifd0;
    ifd0.ascii(Make, "Nova").subIfd(ExifIfdPointer, exif);
    return ifd0;
}

// Changes the type and count of an IFD0 entry in a built block.
QByteArray withEntryForm(const QByteArray &block, tiffwriter::ByteOrder order, quint16 tag, quint16 type, quint32 count)
{
    QByteArray copy = block;
    const TiffView view = TiffView::fromExifBlock(block);
    // Entry offsets count from the TIFF header, and IFD0 starts at 8 there, directly after the
    // header. The tag must exist in IFD0.
    const int entry = view.findEntry(8, tag);
    Q_ASSERT(entry >= 0);
    // The 6 skips the Exif prefix in front of the TIFF data. Within a 12-byte entry the type is at
    // 2 and the count at 4; the value field at 8 stays as it was, so a changed pointer still holds
    // its offset.
    tiffwriter::put16(copy, 6 + entry + 2, type, order);
    tiffwriter::put32(copy, 6 + entry + 4, count, order);
    return copy;
}

// Capture times are compared as UTC values that carry the camera's clock reading, which keeps the
// machine's own time zone out of the result.
QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

const auto kOrders = {tiffwriter::LittleEndian, tiffwriter::BigEndian};

// The record after reading the directory's block, once written in each byte order, from the same start.
QVector<PhotoCaptureInfo> readInBothOrders(const TiffIfd &ifd0, const PhotoCaptureInfo &start = {})
{
    QVector<PhotoCaptureInfo> results;
    for (auto order : kOrders) {
        // Starting again from the given record keeps a value read in one byte order from hiding a
        // failure in the other.
        PhotoCaptureInfo info = start;
        readPhotoCaptureInfo(tiffwriter::exifBlock(ifd0, order), info);
        results.append(info);
    }
    return results;
}

QByteArray packet(const MotionPhotoXmpBuilder &builder)
{
    return builder.app1Payload();
}

} // namespace

// The type has to be known to the meta-object system before it can be a column of a test table.
Q_DECLARE_METATYPE(TiffIfd)

class TestPhotoCapture : public QObject
{
    Q_OBJECT

private slots:
    // A slot with the suffix _data fills the table for the slot that follows it; slots without
    // such a partner run once.
    void contentIdentifier_data();
    void contentIdentifier();
    void identifierSurvivesLaterBlocks();
    void exifPointerFormMattersOnlyForTheIdentifier_data();
    void exifPointerFormMattersOnlyForTheIdentifier();

    void captureTime_data();
    void captureTime();
    void captureTimeInsideALocalClockGap();
    void orientation_data();
    void orientation();
    void pixelSize_data();
    void pixelSize();
    void blocksOfAnotherKindChangeNothing_data();
    void blocksOfAnotherKindChangeNothing();

    void asciiTag_data();
    void asciiTag();
    void asciiValueFieldPastTheEnd();

    void motionPhotoXmp_data();
    void motionPhotoXmp();
    void documentTypeIsRefused_data();
    void documentTypeIsRefused();
    void applyProperty_data();
    void applyProperty();
};

// Rows vary the identifier text, the note's header and the directory entries. A note that breaks
// any of these rules gives an empty identifier, not a partial one.
void TestPhotoCapture::contentIdentifier_data()
{
    QTest::addColumn<TiffIfd>("ifd0");
    QTest::addColumn<QString>("expected");

    const QByteArray braced = "{" + kUuidLower + "}";
    // Braces and a closing zero make 39 bytes: 36 for the UUID, 2 for the braces and 1 for the
    // zero.
    QTest::newRow("braces, lower case, zero byte") << withMakerNote(appleNote(braced + '\0')) << kUuidUpper;
    QTest::newRow("count 36") << withMakerNote(appleNote(kUuidLower)) << kUuidUpper;
    // 36 characters and 28 zeros are 64 bytes, the longest text accepted; one more zero in the
    // next row makes the entry count as absent.
    QTest::newRow("count 64") << withMakerNote(appleNote(kUuidLower + QByteArray(28, '\0'))) << kUuidUpper;
    QTest::newRow("count 65") << withMakerNote(appleNote(kUuidLower + QByteArray(29, '\0'))) << QString();
    QTest::newRow("count 35") << withMakerNote(appleNote(kUuidLower.left(35))) << QString();
    // This text has 36 characters, the length of a UUID, so the length alone cannot decide.
    QTest::newRow("not a UUID") << withMakerNote(appleNote("this text is no identifier at all...")) << QString();
    // The nil UUID is well formed but identifies nothing, so it is dropped. Otherwise two
    // unrelated files that carry it would match.
    QTest::newRow("nil UUID") << withMakerNote(appleNote("00000000-0000-0000-0000-000000000000")) << QString();

    QByteArray littleNote = appleNote(kUuidLower);
    // Bytes 12 and 13 hold the note's own byte-order mark, which is independent of the order of
    // the surrounding block. Only MM is accepted.
    littleNote.replace(12, 2, "II");
    QTest::newRow("II maker note") << withMakerNote(littleNote) << QString();
    QByteArray otherMaker = appleNote(kUuidLower);
    // The replacement is as long as the original name, so the offsets behind it stay valid and
    // only the name differs.
    otherMaker.replace(0, 9, "Apple iPS");
    QTest::newRow("other maker") << withMakerNote(otherMaker) << QString();
    QByteArray noZero = appleNote(kUuidLower);
    // Byte 9 is the zero that ends the maker's name and is part of the signature.
    noZero[9] = ' ';
    QTest::newRow("no zero after the maker") << withMakerNote(noZero) << QString();

    QTest::newRow("identifier of type undefined")
        << withMakerNote(tiffwriter::appleMakerNote(build([](TiffIfd &n) { n.undefined(AppleContentIdentifier, kUuidLower); })))
        << QString();
    // The first entry has the wrong type and the second would be valid. The search stops at the
    // first match of the tag and does not go on to the second.
    QTest::newRow("first identifier entry decides")
        << withMakerNote(tiffwriter::appleMakerNote(build([](TiffIfd &n) {
               n.undefined(AppleContentIdentifier, kUuidLower).ascii(AppleContentIdentifier, kUuidLower, false);
           })))
        << QString();
    // The entry claims 40 bytes of ASCII at offset 5000, far beyond the note.
    QTest::newRow("identifier past the note's end")
        << withMakerNote(tiffwriter::appleMakerNote(build([](TiffIfd &n) { n.rawEntry(AppleContentIdentifier, 2, 40, 5000); })))
        << QString();

    // The identifier comes after the fillers, so the directory has one entry more than the
    // argument says: 1023 fillers make 1024 entries, which is the largest directory accepted.
    const auto noteWithEntries = [](int fillers) {
        TiffIfd note;
        for (int i = 0; i < fillers; ++i)
            note.shortValue(0x0002, 1);
        note.ascii(AppleContentIdentifier, kUuidLower, false);
        return tiffwriter::appleMakerNote(note);
    };
    QTest::newRow("1024 maker-note entries") << withMakerNote(noteWithEntries(1023)) << kUuidUpper;
    QTest::newRow("1025 maker-note entries") << withMakerNote(noteWithEntries(1024)) << QString();

    QTest::newRow("maker note as ASCII") << build([](TiffIfd &i) {
        TiffIfd exif;
        exif.ascii(MakerNote, appleNote(kUuidLower), false);
        i.subIfd(ExifIfdPointer, exif);
    }) << QString();
    // Type 7 is undefined, so the type is right and the row fails on its range alone: 100 bytes at
    // offset 90000.
    QTest::newRow("maker note past the end") << withExif([](TiffIfd &e) { e.rawEntry(MakerNote, 7, 100, 90000); })
                                             << QString();
    // The note is looked for only in the Exif directory, not in IFD0.
    QTest::newRow("maker note in IFD0") << build([](TiffIfd &i) { i.undefined(MakerNote, appleNote(kUuidLower)); })
                                        << QString();
}

void TestPhotoCapture::contentIdentifier()
{
    QFETCH(TiffIfd, ifd0);
    QFETCH(QString, expected);
    for (const PhotoCaptureInfo &info : readInBothOrders(ifd0))
        QCOMPARE(info.contentIdentifier, expected);
}

// A photo can hold several Exif blocks, which are read into one record. A block without a valid
// identifier must leave the earlier one alone, while a later valid one replaces it.
void TestPhotoCapture::identifierSurvivesLaterBlocks()
{
    const QByteArray withId = tiffwriter::exifBlock(withMakerNote(appleNote(kUuidLower)), tiffwriter::BigEndian);
    // The byte orders differ between blocks on purpose; the order has to be taken from each block
    // anew.
    const QByteArray without = tiffwriter::exifBlock(withMakerNote(appleNote("not an identifier, only words....")),
                                                     tiffwriter::LittleEndian);
    const QByteArray other = tiffwriter::exifBlock(withMakerNote(appleNote("11111111-2222-4333-8444-555555555555")),
                                                   tiffwriter::LittleEndian);
    PhotoCaptureInfo info;
    readPhotoCaptureInfo(withId, info);
    readPhotoCaptureInfo(without, info);
    QCOMPARE(info.contentIdentifier, kUuidUpper);
    readPhotoCaptureInfo(other, info);
    // This UUID has only digits, so the change to upper case does not show.
    QCOMPARE(info.contentIdentifier, QStringLiteral("11111111-2222-4333-8444-555555555555"));
}

// TIFF type 4 is a 32-bit long and type 3 a 16-bit short. Only a long with count 1 leads to the
// identifier.
void TestPhotoCapture::exifPointerFormMattersOnlyForTheIdentifier_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("identified");
    QTest::newRow("long, count 1") << 4 << 1 << true;
    QTest::newRow("short") << 3 << 1 << false;
    QTest::newRow("count 2") << 4 << 2 << false;
}

// The same altered pointer is followed for the capture time but not for the identifier. Making
// both readings equally strict, or equally lenient, would break one of the two comparisons.
void TestPhotoCapture::exifPointerFormMattersOnlyForTheIdentifier()
{
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(bool, identified);
    TiffIfd exif;
    exif.undefined(MakerNote, appleNote(kUuidLower)).ascii(DateTimeOriginal, "2024:05:01 10:20:30");
    TiffIfd ifd0;
    ifd0.subIfd(ExifIfdPointer, exif);
    for (auto order : kOrders) {
        // The entry must be rewritten in the order used for the block, or the type and count would
        // be read with swapped bytes.
        const QByteArray block =
            withEntryForm(tiffwriter::exifBlock(ifd0, order), order, ExifIfdPointer, quint16(type), quint32(count));
        PhotoCaptureInfo info;
        readPhotoCaptureInfo(block, info);
        QCOMPARE(info.contentIdentifier, identified ? kUuidUpper : QString());
        QCOMPARE(info.captureTime, utc(2024, 5, 1, 10, 20, 30));
    }
}

// The expected offset is in seconds and is reported beside the time, not applied to it: 10:20:30
// with +02:00 stays 10:20:30. The rows also fix the order of sources, which is original,
// digitized, then the plain date of IFD0.
void TestPhotoCapture::captureTime_data()
{
    QTest::addColumn<TiffIfd>("ifd0");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<bool>("hasOffset");
    QTest::addColumn<int>("offset");

    const QDateTime original = utc(2024, 5, 1, 10, 20, 30);
    const QDateTime digitized = utc(2024, 5, 2, 11, 0, 0);
    const QDateTime plain = utc(2023, 1, 2, 3, 4, 5);
    const auto dto = [](const char *offset) {
        return withExif([offset](TiffIfd &e) {
            e.ascii(DateTimeOriginal, "2024:05:01 10:20:30").ascii(OffsetTimeOriginal, offset);
        });
    };
    // 2 hours times 3600 gives 7200.
    QTest::newRow("original +02:00") << dto("+02:00") << original << true << 7200;
    // The sign covers hours and minutes: -(5 * 3600 + 30 * 60) is -19800.
    QTest::newRow("original -05:30") << dto("-05:30") << original << true << -19800;
    // The largest offset in the table that is accepted: 14 * 3600 + 59 * 60 is 53940. The next
    // hour, +15:00, is refused.
    QTest::newRow("original +14:59") << dto("+14:59") << original << true << 53940;
    // A known offset of zero differs from an unknown one, so the flag has to be read before the
    // number.
    QTest::newRow("original +00:00") << dto("+00:00") << original << true << 0;
    QTest::newRow("offset +2:00") << dto("+2:00") << original << false << 0;
    QTest::newRow("offset +15:00") << dto("+15:00") << original << false << 0;
    QTest::newRow("offset +02:60") << dto("+02:60") << original << false << 0;
    // Six characters like a valid offset, but the first is a digit where the sign belongs.
    QTest::newRow("offset without sign") << dto("02:00:") << original << false << 0;
    QTest::newRow("offset with letters") << dto("+0a:00") << original << false << 0;
    // A general number parser would take "-1" as the hours; both positions must hold digits.
    QTest::newRow("offset with inner sign") << dto("+-1:00") << original << false << 0;
    QTest::newRow("offset with dash") << dto("+02-00") << original << false << 0;

    // The offset belonging to the original time is present as well and must not be taken for the
    // digitized one.
    QTest::newRow("digitized uses its own offset") << withExif([](TiffIfd &e) {
        e.ascii(OffsetTimeOriginal, "+01:00").ascii(DateTimeDigitized, "2024:05:02 11:00:00").ascii(OffsetTimeDigitized, "+03:00");
    }) << digitized << true << 10800;
    QTest::newRow("original never takes the digitized offset") << withExif([](TiffIfd &e) {
        e.ascii(DateTimeOriginal, "2024:05:01 10:20:30").ascii(OffsetTimeDigitized, "+03:00");
    }) << original << false << 0;
    // The plain date sits in IFD0 while its offset sits in the Exif directory, so the two are read
    // from different directories. -8 * 3600 is -28800.
    QTest::newRow("date time with offset time") << build([](TiffIfd &i) {
        TiffIfd e;
        e.ascii(OffsetTime, "-08:00").ascii(OffsetTimeOriginal, "+01:00");
        i.ascii(DateTime, "2023:01:02 03:04:05").subIfd(ExifIfdPointer, e);
    }) << plain << true << -28800;
    QTest::newRow("date time without exif directory") << build([](TiffIfd &i) { i.ascii(DateTime, "2023:01:02 03:04:05"); })
                                                      << plain << false << 0;
    // A text entry that is present but cannot be parsed still decides the source: the time stays
    // invalid and that source's offset is reported.
    QTest::newRow("malformed original keeps its offset") << withExif([](TiffIfd &e) {
        e.ascii(DateTimeOriginal, "2024-05-01 10:20:30").ascii(OffsetTimeOriginal, "+01:00");
    }) << QDateTime() << true << 3600;
    // An entry of the wrong type counts as absent, so the next source is used. This differs from
    // the malformed text in the row before.
    QTest::newRow("original as undefined falls through") << withExif([](TiffIfd &e) {
        e.undefined(DateTimeOriginal, "2024:05:01 10:20:30").ascii(DateTimeDigitized, "2024:05:02 11:00:00");
    }) << digitized << false << 0;
    // The 19 characters of the date are padded with zeros to the limit of 64 bytes, and the text
    // ends at the first zero.
    QTest::newRow("original padded to 64 bytes") << withExif([](TiffIfd &e) {
        e.ascii(DateTimeOriginal, QByteArray("2024:05:01 10:20:30").leftJustified(64, '\0'), false);
    }) << original << false << 0;
    // One byte above the limit makes the entry count as absent, so the digitized time is taken.
    QTest::newRow("original padded to 65 bytes falls through") << withExif([](TiffIfd &e) {
        e.ascii(DateTimeOriginal, QByteArray("2024:05:01 10:20:30").leftJustified(65, '\0'), false)
            .ascii(DateTimeDigitized, "2024:05:02 11:00:00");
    }) << digitized << false << 0;
}

void TestPhotoCapture::captureTime()
{
    QFETCH(TiffIfd, ifd0);
    QFETCH(QDateTime, time);
    QFETCH(bool, hasOffset);
    QFETCH(int, offset);
    for (const PhotoCaptureInfo &info : readInBothOrders(ifd0)) {
        QCOMPARE(info.captureTime, time);
        // Equality of two QDateTime values compares the instant, so the time spec and the clock
        // reading are checked separately. An invalid time has neither.
        if (time.isValid()) {
            QCOMPARE(info.captureTime.timeSpec(), Qt::UTC);
            QCOMPARE(info.captureTime.time(), time.time());
        }
        QCOMPARE(info.hasUtcOffset, hasOffset);
        QCOMPARE(info.utcOffsetSeconds, offset);
    }
}

void TestPhotoCapture::captureTimeInsideALocalClockGap()
{
    // 02:30 on that day does not exist on Berlin's clocks; the camera's reading must survive unchanged.
    const QByteArray oldZone = qgetenv("TZ");
    // The C library and Qt take the local zone from this variable. A reader that went through
    // local time would move the nonexistent 02:30 to another hour.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the variable again; without the call it can keep using the earlier
    // zone.
    tzset();
    const auto results = readInBothOrders(withExif([](TiffIfd &e) { e.ascii(DateTimeOriginal, "2024:03:31 02:30:00"); }));
    // A null value means the variable was not set, which is different from set but empty, and the
    // two are restored differently.
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    // The zone is restored before the comparisons, because a failing QCOMPARE returns from the
    // slot and would leave later tests in the Berlin zone.
    tzset();
    for (const PhotoCaptureInfo &info : results)
        QCOMPARE(info.captureTime, utc(2024, 3, 31, 2, 30, 0));
}

// Valid orientations run from 1 to 8 and can be stored as short or long. For other values the
// record keeps what it had, so the start value is also the expected one.
void TestPhotoCapture::orientation_data()
{
    QTest::addColumn<TiffIfd>("ifd0");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::newRow("short 6") << build([](TiffIfd &i) { i.shortValue(Orientation, 6); }) << 1 << 6;
    QTest::newRow("long 3") << build([](TiffIfd &i) { i.longValue(Orientation, 3); }) << 1 << 3;
    QTest::newRow("short 9") << build([](TiffIfd &i) { i.shortValue(Orientation, 9); }) << 1 << 1;
    QTest::newRow("short 0") << build([](TiffIfd &i) { i.shortValue(Orientation, 0); }) << 1 << 1;
    QTest::newRow("byte 6") << build([](TiffIfd &i) { i.byteValue(Orientation, 6); }) << 1 << 1;
    // The lower 16 bits are 6, a valid orientation, so a reader that cut the number down to a
    // short would wrongly accept it.
    QTest::newRow("long past 2^30") << build([](TiffIfd &i) { i.longValue(Orientation, (1u << 30) + 6); }) << 1 << 1;
    // Starting at 8 instead of the default 1 shows that an absent tag does not reset the record.
    QTest::newRow("absent keeps the record") << build([](TiffIfd &i) { i.ascii(Make, "Nova"); }) << 8 << 8;
    QTest::newRow("invalid keeps the record") << build([](TiffIfd &i) { i.shortValue(Orientation, 12); }) << 5 << 5;
}

// The start record goes through both byte orders, which catches a short read from the wrong half
// of its value field.
void TestPhotoCapture::orientation()
{
    QFETCH(TiffIfd, ifd0);
    QFETCH(int, start);
    QFETCH(int, expected);
    PhotoCaptureInfo initial;
    initial.orientation = start;
    for (const PhotoCaptureInfo &info : readInBothOrders(ifd0, initial))
        QCOMPARE(info.orientation, expected);
}

// Width and height are accepted as a pair: if one is absent, zero or of another type, the size
// stays as it was. A valid size already in the record has priority over the tags.
void TestPhotoCapture::pixelSize_data()
{
    QTest::addColumn<TiffIfd>("ifd0");
    QTest::addColumn<QSize>("start");
    QTest::addColumn<QSize>("expected");
    const QSize unknown(-1, -1);
    // Being constexpr, these constants can be used in the lambdas below without a capture.
    constexpr quint16 X = PixelXDimension;
    constexpr quint16 Y = PixelYDimension;
    const TiffIfd large = withExif([](TiffIfd &e) { e.longValue(X, 4032).longValue(Y, 3024); });
    QTest::newRow("long") << large << unknown << QSize(4032, 3024);
    QTest::newRow("short") << withExif([](TiffIfd &e) { e.shortValue(X, 640).shortValue(Y, 480); }) << unknown
                           << QSize(640, 480);
    // 3000000000 does not fit a signed 32-bit int, so the value is capped at 2^30, or 1073741824.
    // Orientation treats such a number differently and refuses it.
    QTest::newRow("long past 2^30") << withExif([](TiffIfd &e) { e.longValue(X, 3000000000u).shortValue(Y, 2); })
                                    << unknown << QSize(1 << 30, 2);
    QTest::newRow("only width") << withExif([](TiffIfd &e) { e.longValue(X, 4032); }) << unknown << unknown;
    QTest::newRow("zero height") << withExif([](TiffIfd &e) { e.longValue(X, 4032).longValue(Y, 0); }) << unknown
                                 << unknown;
    // A rational 4032/1 equals a whole number, yet only short and long are read, and the valid
    // height alone is not enough.
    QTest::newRow("rational") << withExif([](TiffIfd &e) { e.rational(X, 4032, 1).longValue(Y, 3024); }) << unknown
                              << unknown;
    QTest::newRow("known size stays") << large << QSize(100, 50) << QSize(100, 50);
    // A width of 0 makes the start size unusable, so the tags may replace it; the row before has a
    // usable size, which stays.
    QTest::newRow("invalid size is replaced") << large << QSize(0, 50) << QSize(4032, 3024);
    // The dimensions count only in the Exif directory.
    QTest::newRow("in IFD0 not read") << build([](TiffIfd &i) { i.longValue(X, 4032).longValue(Y, 3024); })
                                      << unknown << unknown;
}

void TestPhotoCapture::pixelSize()
{
    QFETCH(TiffIfd, ifd0);
    QFETCH(QSize, start);
    QFETCH(QSize, expected);
    PhotoCaptureInfo initial;
    initial.pixelSize = start;
    for (const PhotoCaptureInfo &info : readInBothOrders(ifd0, initial))
        QCOMPARE(info.pixelSize, expected);
}

// The good block carries an identifier, a time and an orientation, so anything read from a damaged
// copy would show in the record.
void TestPhotoCapture::blocksOfAnotherKindChangeNothing_data()
{
    QTest::addColumn<QByteArray>("block");
    TiffIfd exif;
    exif.undefined(MakerNote, appleNote(kUuidLower)).ascii(DateTimeOriginal, "2024:05:01 10:20:30");
    TiffIfd ifd0;
    ifd0.shortValue(Orientation, 6).subIfd(ExifIfdPointer, exif);
    const QByteArray good = tiffwriter::exifBlock(ifd0, tiffwriter::LittleEndian);
    QByteArray badMagic = good;
    // Index 8 is the Exif prefix of 6 bytes plus 2, the low byte of the TIFF magic number 42 in
    // little-endian order.
    badMagic[8] = 43;
    QByteArray lowIfd0 = good;
    // The offset of IFD0 is at 6 + 4 = 10. A value of 7 would place the directory inside the
    // 8-byte header.
    tiffwriter::put32(lowIfd0, 10, 7, tiffwriter::LittleEndian);

    QTest::newRow("XMP payload") << packet(MotionPhotoXmpBuilder::motionPhoto(1000));
    // Cutting 6 bytes removes the prefix and leaves valid TIFF data; the reader requires the
    // prefix.
    QTest::newRow("TIFF without the Exif prefix") << good.mid(6);
    QTest::newRow("bad magic") << badMagic;
    QTest::newRow("IFD0 offset 7") << lowIfd0;
    // The length is given because the text contains zeros, at which a plain string literal would
    // end.
    QTest::newRow("prefix only") << QByteArray("Exif\0\0", 6);
}

// The record must still equal a freshly constructed one after the call, so a refused block has no
// partial effect.
void TestPhotoCapture::blocksOfAnotherKindChangeNothing()
{
    QFETCH(QByteArray, block);
    PhotoCaptureInfo info;
    readPhotoCaptureInfo(block, info);
    QVERIFY(info.contentIdentifier.isEmpty());
    QVERIFY(!info.captureTime.isValid());
    QCOMPARE(info.orientation, 1);
    QCOMPARE(info.pixelSize, QSize(-1, -1));
    QVERIFY(!info.hasUtcOffset);
}

// Covers where the text is stored (up to 4 bytes sit in the entry itself), how it is trimmed, and
// which entries give an empty result.
void TestPhotoCapture::asciiTag_data()
{
    QTest::addColumn<TiffIfd>("ifd0");
    QTest::addColumn<int>("entry"); // index in IFD0, or -1
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no entry") << build([](TiffIfd &i) { i.ascii(Make, "Nova"); }) << -1 << QByteArray();
    // Three characters and the closing zero fill the 4-byte value field exactly, so no offset is
    // involved.
    QTest::newRow("inline") << build([](TiffIfd &i) { i.ascii(Make, "abc"); }) << 0 << QByteArray("abc");
    // Four characters without a zero also fit; the count ends the text when no zero does.
    QTest::newRow("inline without zero") << build([](TiffIfd &i) { i.ascii(Make, "abcd", false); }) << 0 << QByteArray("abcd");
    QTest::newRow("second entry") << build([](TiffIfd &i) { i.ascii(Make, "abc").ascii(Make, "longer text"); }) << 1
                                  << QByteArray("longer text");
    QTest::newRow("trimmed") << build([](TiffIfd &i) { i.ascii(Make, "  padded \t"); }) << 0 << QByteArray("padded");
    // The explicit length keeps the bytes after the inner zero in the input, so the reader has to
    // do the cutting.
    QTest::newRow("cut at zero") << build([](TiffIfd &i) { i.ascii(Make, QByteArray("ab\0cd", 5)); }) << 0 << QByteArray("ab");
    // 63 characters and the closing zero make 64 bytes, the limit. One character more gives an
    // empty result, not a shortened text.
    QTest::newRow("64 bytes") << build([](TiffIfd &i) { i.ascii(Make, QByteArray(63, 'x')); }) << 0 << QByteArray(63, 'x');
    QTest::newRow("65 bytes") << build([](TiffIfd &i) { i.ascii(Make, QByteArray(64, 'x')); }) << 0 << QByteArray();
    QTest::newRow("count 0") << build([](TiffIfd &i) { i.rawEntry(Make, 2, 0, 0); }) << 0 << QByteArray();
    QTest::newRow("undefined type") << build([](TiffIfd &i) { i.undefined(Make, "abcdef"); }) << 0 << QByteArray();
    // Ten bytes at offset 9999 lie outside the data, so the result is empty.
    QTest::newRow("value past the end") << build([](TiffIfd &i) { i.rawEntry(Make, 2, 10, 9999); }) << 0 << QByteArray();
}

// Works on a bare TIFF block and passes the byte order and the entry's position directly, with no
// search for the tag.
void TestPhotoCapture::asciiTag()
{
    QFETCH(TiffIfd, ifd0);
    QFETCH(int, entry);
    QFETCH(QByteArray, expected);
    for (auto order : kOrders) {
        const QByteArray tiff = tiffwriter::tiff(ifd0, order);
        const auto viewOrder = order == tiffwriter::BigEndian ? TiffView::ByteOrder::BigEndian
                                                              : TiffView::ByteOrder::LittleEndian;
        // The first entry starts at 10, after the 8-byte header and the 2-byte entry count, and an
        // entry takes 12 bytes, so entry 1 is at 22. A position of -1 stands for a tag that was
        // not found.
        QCOMPARE(readTiffAsciiTag(tiff, viewOrder, entry < 0 ? -1 : 10 + 12 * entry), expected);
    }
}

void TestPhotoCapture::asciiValueFieldPastTheEnd()
{
    // An entry whose value field lies beyond the data reads its value from offset 0.
    QByteArray little("II\x2A\x00\x08\x00\x00\x00" "\x0F\x01\x02\x00\x05\x00\x00\x00", 16);
    // The data ends at 16, right where the value field of the entry at 8 would begin. A count of 5
    // exceeds the 4 inline bytes, so the field is an offset, and it reads as 0. The five bytes
    // from there are I, I, *, 0 and 8, cut at the zero.
    QCOMPARE(readTiffAsciiTag(little, TiffView::ByteOrder::LittleEndian, 8), QByteArray("II*"));
    QByteArray big("MM\x00\x2A\x00\x00\x00\x08" "\x01\x0F\x00\x02\x00\x00\x00\x05", 16);
    // In big-endian order the zero byte comes before the *, so only the two letters remain.
    QCOMPARE(readTiffAsciiTag(big, TiffView::ByteOrder::BigEndian, 8), QByteArray("MM"));
    // An entry whose type and count lie beyond the data is absent.
    QCOMPARE(readTiffAsciiTag(little, TiffView::ByteOrder::LittleEndian, 12), QByteArray());
}

// The expected columns are video length, padding and presentation timestamp, with 0, 0 and -1 when
// nothing usable is found. The LL suffixes are needed because the type of a value must match its
// qint64 column exactly.
void TestPhotoCapture::motionPhotoXmp_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<qint64>("timestamp");

    using B = MotionPhotoXmpBuilder;
    // Starts from a valid packet for a 1000-byte video, so a row shows the effect of one change.
    const auto motion = [](const std::function<void(B &)> &change) {
        B builder = B::motionPhoto(1000);
        change(builder);
        return builder.app1Payload();
    };
    // Starts from a packet without motion properties, so a row lists what it needs itself.
    const auto plain = [](const std::function<void(B &)> &change) {
        B builder;
        change(builder);
        return builder.app1Payload();
    };
    const auto mp4 = [](B &b, const QString &length, const QString &padding) {
        b.item("video/mp4", "MotionPhoto", length, padding);
    };

    QTest::newRow("motion photo") << motion([](B &) {}) << 1000LL << 0LL << -1LL;
    QTest::newRow("with padding") << plain([&](B &b) {
        b.attribute("MotionPhoto", "1").item("image/jpeg", "Primary");
        mp4(b, "1000", "8");
    }) << 1000LL << 8LL << -1LL;
    QTest::newRow("empty padding") << plain([&](B &b) { b.attribute("MotionPhoto", "1"); mp4(b, "1000", ""); })
                                   << 1000LL << 0LL << -1LL;
    // The video is located from the end of the file, so its item must be the last one; a further
    // item of 10 bytes behind it makes the whole description unusable.
    QTest::newRow("item after the motion item") << motion([](B &b) { b.item("image/jpeg", "GainMap", "10"); })
                                                << 0LL << 0LL << -1LL;
    // Only video/mp4 is accepted as the type of the motion item.
    QTest::newRow("quicktime mime") << plain([](B &b) {
        b.attribute("MotionPhoto", "1").item("image/jpeg", "Primary").item("video/quicktime", "MotionPhoto", "1000");
    }) << 0LL << 0LL << -1LL;
    // Unusable padding discards the length too, because the start of the video depends on both
    // numbers.
    QTest::newRow("negative padding") << plain([&](B &b) { b.attribute("MotionPhoto", "1"); mp4(b, "1000", "-4"); })
                                      << 0LL << 0LL << -1LL;
    QTest::newRow("padding no number") << plain([&](B &b) { b.attribute("MotionPhoto", "1"); mp4(b, "1000", "four"); })
                                       << 0LL << 0LL << -1LL;
    QTest::newRow("length no number") << plain([&](B &b) { b.attribute("MotionPhoto", "1"); mp4(b, "lots", QString()); })
                                      << 0LL << 0LL << -1LL;
    QTest::newRow("negative length") << plain([&](B &b) { b.attribute("MotionPhoto", "1"); mp4(b, "-5", QString()); })
                                     << 0LL << 0LL << -1LL;
    // The row relies on the flag being the first property that motionPhoto() adds.
    QTest::newRow("motion photo 0") << motion([](B &b) { b.properties[0].value = "0"; }) << 0LL << 0LL << -1LL;
    QTest::newRow("motion photo without items") << plain([](B &b) { b.attribute("MotionPhoto", "1"); }) << 0LL << 0LL << -1LL;
    // The older form has no items: its offset counts back from the end of the file, so it serves
    // as the video's length.
    QTest::newRow("micro video") << plain([](B &b) { b.attribute("MicroVideo", "1").attribute("MicroVideoOffset", "2048"); })
                                 << 2048LL << 0LL << -1LL;
    QTest::newRow("micro video with timestamp") << plain([](B &b) {
        b.attribute("MicroVideo", "1").attribute("MicroVideoOffset", "2048").attribute("MicroVideoPresentationTimestampUs", "33000");
    }) << 2048LL << 0LL << 33000LL;
    // The item keeps the micro video from being used, and without the MotionPhoto flag the item
    // does not count either, so no video is reported.
    QTest::newRow("micro video ignored beside an item") << plain([&](B &b) {
        b.attribute("MicroVideo", "1").attribute("MicroVideoOffset", "2048");
        mp4(b, "1000", QString());
    }) << 0LL << 0LL << -1LL;
    QTest::newRow("micro video negative offset") << plain([](B &b) {
        b.attribute("MicroVideo", "1").attribute("MicroVideoOffset", "-3");
    }) << 0LL << 0LL << -1LL;
    QTest::newRow("micro video 2") << plain([](B &b) { b.attribute("MicroVideo", "2").attribute("MicroVideoOffset", "2048"); })
                                   << 0LL << 0LL << -1LL;
    QTest::newRow("timestamp") << motion([](B &b) { b.attribute("MotionPhotoPresentationTimestampUs", "1500000"); })
                               << 1000LL << 0LL << 1500000LL;
    // Zero is a valid moment, the first frame, and must stay distinct from -1 for unknown.
    QTest::newRow("timestamp 0") << motion([](B &b) { b.attribute("MotionPhotoPresentationTimestampUs", "0"); })
                                 << 1000LL << 0LL << 0LL;
    QTest::newRow("timestamp -1") << motion([](B &b) { b.attribute("MotionPhotoPresentationTimestampUs", "-1"); })
                                  << 1000LL << 0LL << -1LL;
    QTest::newRow("timestamp no number") << motion([](B &b) { b.attribute("MotionPhotoPresentationTimestampUs", "soon"); })
                                         << 1000LL << 0LL << -1LL;
    // The timestamp is reported on its own, so its presence does not tell a caller that there is a
    // video.
    QTest::newRow("timestamp without a video") << plain([](B &b) { b.attribute("MotionPhotoPresentationTimestampUs", "250"); })
                                               << 0LL << 0LL << 250LL;
    // XMP allows a property as an attribute or as a child element; both forms must give the same
    // values.
    QTest::newRow("properties as elements") << plain([&](B &b) {
        b.element("MotionPhoto", "1").element("MotionPhotoPresentationTimestampUs", "77");
        mp4(b, "4096", "16");
    }) << 4096LL << 16LL << 77LL;
    QTest::newRow("micro video as elements") << plain([](B &b) { b.element("MicroVideo", "1").element("MicroVideoOffset", "512"); })
                                             << 512LL << 0LL << -1LL;
    // Prefixes are free to choose in XML, so names must be resolved through their namespace URIs.
    // The three rows after this one show that the URIs are compared exactly, including case and
    // the final slash.
    QTest::newRow("other prefixes") << motion([](B &b) {
        b.cameraPrefix = "Cam";
        b.containerPrefix = "Dir";
        b.itemPrefix = "It";
    }) << 1000LL << 0LL << -1LL;
    QTest::newRow("camera namespace without slash") << motion([](B &b) { b.cameraUri.chop(1); }) << 0LL << 0LL << -1LL;
    QTest::newRow("item namespace in other case") << motion([](B &b) { b.itemUri = b.itemUri.toUpper(); })
                                                  << 0LL << 0LL << -1LL;
    QTest::newRow("container namespace in other case") << motion([](B &b) { b.containerUri = b.containerUri.toUpper(); })
                                                       << 0LL << 0LL << -1LL;

    const QByteArray good = packet(B::motionPhoto(1000));
    // The packet has to parse to its end. Cutting 40 bytes leaves it unclosed, and values seen
    // before the cut are not reported.
    QTest::newRow("truncated XML") << good.left(good.size() - 40) << 0LL << 0LL << -1LL;
    QByteArray nested = B().app1Payload();
    // A property holds plain text only; a child element inside it ends the reading with the empty
    // result.
    nested.replace("</rdf:Description>", "<GCamera:MotionPhoto>1<b/></GCamera:MotionPhoto></rdf:Description>");
    QTest::newRow("nested element in a property") << nested << 0LL << 0LL << -1LL;
    // The identifier is 28 characters and a closing zero, 29 bytes in total, so this leaves just
    // the XML.
    QTest::newRow("no XMP identifier") << good.mid(29) << 0LL << 0LL << -1LL;
    QTest::newRow("identifier without zero") << QByteArray("http://ns.adobe.com/xap/1.0/") + good.mid(29) << 0LL << 0LL << -1LL;
    // The identifier for extended XMP is 34 characters and a zero, hence the length of 35. The XML
    // behind it is valid, so the prefix alone causes the refusal.
    QTest::newRow("extended XMP") << QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) + good.mid(29)
                                  << 0LL << 0LL << -1LL;
    QTest::newRow("empty") << QByteArray() << 0LL << 0LL << -1LL;
    QTest::newRow("Exif block") << tiffwriter::exifBlock(withMakerNote(appleNote(kUuidLower)), tiffwriter::BigEndian)
                                << 0LL << 0LL << -1LL;
}

void TestPhotoCapture::motionPhotoXmp()
{
    QFETCH(QByteArray, payload);
    QFETCH(qint64, length);
    QFETCH(qint64, padding);
    QFETCH(qint64, timestamp);
    const MotionPhotoXmp xmp = readMotionPhotoXmp(payload);
    QCOMPARE(xmp.videoLength, length);
    QCOMPARE(xmp.padding, padding);
    QCOMPARE(xmp.presentationTimestampUs, timestamp);
}

// The packets are otherwise valid descriptions of a 1000-byte video, so a parser that tolerated
// the document type would report a length.
void TestPhotoCapture::documentTypeIsRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    MotionPhotoXmpBuilder plain = MotionPhotoXmpBuilder::motionPhoto(1000);
    plain.doctype = "<!DOCTYPE x:xmpmeta>";
    QTest::newRow("plain") << plain.app1Payload();

    MotionPhotoXmpBuilder entity = MotionPhotoXmpBuilder::motionPhoto(1000);
    entity.doctype = "<!DOCTYPE x:xmpmeta [<!ENTITY one \"1\">]>";
    QByteArray entityPayload = entity.app1Payload();
    // The flag now gets its 1 through the entity. The searched text must match the builder's
    // output exactly, prefix and quotes included.
    entityPayload.replace("GCamera:MotionPhoto=\"1\"", "GCamera:MotionPhoto=\"&one;\"");
    QTest::newRow("entity") << entityPayload;

    MotionPhotoXmpBuilder laughs = MotionPhotoXmpBuilder::motionPhoto(1000);
    // Nine levels with ten references to the level below make a9 expand to 10^9 copies of a
    // 3-character text, so the packet must be refused before entities are expanded.
    QByteArray declarations = "<!ENTITY a0 \"lol\">";
    for (int i = 1; i <= 9; ++i)
        declarations += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">")
                            .arg(i).arg(i - 1).toLatin1();
    laughs.doctype = "<!DOCTYPE x:xmpmeta [" + declarations + "]>";
    QByteArray laughsPayload = laughs.app1Payload();
    laughsPayload.replace("GCamera:MotionPhotoVersion=\"1\"", "GCamera:MotionPhotoVersion=\"&a9;\"");
    QTest::newRow("entity expansion") << laughsPayload;

    MotionPhotoXmpBuilder external = MotionPhotoXmpBuilder::motionPhoto(1000);
    // Resolving this entity would read a local file, which metadata from a photo must not cause.
    external.doctype = "<!DOCTYPE x:xmpmeta [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>";
    QByteArray externalPayload = external.app1Payload();
    externalPayload.replace("GCamera:MotionPhotoVersion=\"1\"", "GCamera:MotionPhotoVersion=\"&ext;\"");
    QTest::newRow("external entity") << externalPayload;
}

// The defaults must come back unchanged, including the timestamp, so nothing read before the
// refusal may leak out.
void TestPhotoCapture::documentTypeIsRefused()
{
    QFETCH(QByteArray, payload);
    const MotionPhotoXmp xmp = readMotionPhotoXmp(payload);
    QCOMPARE(xmp.videoLength, 0);
    QCOMPARE(xmp.padding, 0);
    QCOMPARE(xmp.presentationTimestampUs, -1);
}

// The expected columns list the whole state, so a row also shows that the other fields stay
// untouched.
void TestPhotoCapture::applyProperty_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("motionPhoto");
    QTest::addColumn<bool>("microVideo");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("timestamp");
    // The state starts with both flags set, offset 100 and timestamp 5.
    QTest::newRow("motion photo 1") << "MotionPhoto" << "1" << true << true << 100LL << 5LL;
    // Only the exact text 1 sets a flag; another value clears it, even "true".
    QTest::newRow("motion photo true") << "MotionPhoto" << "true" << false << true << 100LL << 5LL;
    QTest::newRow("micro video 0") << "MicroVideo" << "0" << true << false << 100LL << 5LL;
    QTest::newRow("offset") << "MicroVideoOffset" << "4096" << true << true << 4096LL << 5LL;
    QTest::newRow("offset zero") << "MicroVideoOffset" << "0" << true << true << 0LL << 5LL;
    // An offset that is no number becomes 0 and overwrites the old one. A negative timestamp, by
    // contrast, leaves the old one in place.
    QTest::newRow("offset no number") << "MicroVideoOffset" << "x" << true << true << 0LL << 5LL;
    QTest::newRow("timestamp") << "MotionPhotoPresentationTimestampUs" << "9" << true << true << 100LL << 9LL;
    // Both timestamp names write to the same field, and 0 is accepted as a value.
    QTest::newRow("micro timestamp") << "MicroVideoPresentationTimestampUs" << "0" << true << true << 100LL << 0LL;
    QTest::newRow("negative timestamp keeps") << "MicroVideoPresentationTimestampUs" << "-9" << true << true << 100LL << 5LL;
    // Property names are case-sensitive, so this one is ignored like an unknown name and the flag
    // stays set.
    QTest::newRow("name in other case") << "motionphoto" << "0" << true << true << 100LL << 5LL;
    QTest::newRow("other name") << "MotionPhotoVersion" << "1" << true << true << 100LL << 5LL;
}

void TestPhotoCapture::applyProperty()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    MotionPhotoXmpState state;
    // The start values differ from those that a refused property would write, so both a change and
    // its absence can be seen.
    state.motionPhoto = true;
    state.microVideo = true;
    state.microVideoOffset = 100;
    state.presentationTimestampUs = 5;
    applyMotionPhotoXmpProperty(name, value, state);
    // QTEST compares with the column of the given name in the current row, so these four need no
    // QFETCH.
    QTEST(state.motionPhoto, "motionPhoto");
    QTEST(state.microVideo, "microVideo");
    QTEST(state.microVideoOffset, "offset");
    QTEST(state.presentationTimestampUs, "timestamp");
}

// Runs with a core application only, so no display is needed; the readers work on byte arrays.
QTEST_GUILESS_MAIN(TestPhotoCapture)
#include "tst_photocapture.moc"
