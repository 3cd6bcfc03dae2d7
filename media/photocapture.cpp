/*
 * Collects facts from a still photo's metadata through two independent entry points.
 * readPhotoCaptureInfo walks the TIFF directories of an Exif block, once for the maker note's
 * content identifier and once for orientation, time and size, and writes only the values that pass
 * their checks into the caller's record. readMotionPhotoXmp streams through an XMP packet, gathers
 * properties and the container item in a MotionPhotoXmpState, and decides only at the end which
 * declaration counts. Nothing is kept between calls.
 */
#include "media/photocapture.h"

#include "media/containerboxes.h"

#include <QXmlStreamReader>

namespace {

constexpr int kMaxIfdEntries = 1024;
// Larger LONG values are replaced before they reach an int: a width of 4,000,000,000 would not
// fit, while 2^30 (1,073,741,824) does.
constexpr quint32 kLongCeiling = 1u << 30;
constexpr int kMaxAsciiCount = 64;

// The namespaces of the Motion Photo XMP format: camera properties, the container directory and its items.
const QString kCameraNamespace = QStringLiteral("http://ns.google.com/photos/1.0/camera/");
const QString kContainerNamespace = QStringLiteral("http://ns.google.com/photos/1.0/container/");
const QString kContainerItemNamespace = QStringLiteral("http://ns.google.com/photos/1.0/container/item/");

const char kXmpIdentifier[] = "http://ns.adobe.com/xap/1.0/"; // followed by one zero byte in the payload
constexpr int kXmpIdentifierSize = sizeof(kXmpIdentifier);      // 29, the zero byte included

// Packets are small; a generous ceiling on entity expansion keeps a hostile one from growing without bound.
constexpr int kXmpEntityExpansionLimit = 1024;

// --------------------------------------------------------------------------------------------------------
// Content identifier from the Apple maker note

QString appleMakerNoteIdentifier(const QByteArray &note)
{
    // Layout relied on here: the 10-byte signature at 0, the big-endian mark "MM" at 12, the entry
    // count at 14 and 12-byte entries from 16 on.
    if (note.size() < 16 || !note.startsWith(QByteArray("Apple iOS\0", 10)) || note.mid(12, 2) != "MM")
        return {};
    const TiffView view(note, TiffView::ByteOrder::BigEndian);
    quint16 count = 0;
    view.readU16(14, &count);
    // Two entries, for example, need 16 + 24 = 40 bytes. Once this holds, every entry lies inside
    // the note, which is why the reads in the loop ignore their results.
    if (count < 1 || count > kMaxIfdEntries || 16 + 12 * qint64(count) > note.size())
        return {};
    for (int index = 0; index < count; ++index) {
        const int entry = 16 + 12 * index;
        quint16 tag = 0;
        view.readU16(entry, &tag);
        if (tag != 0x0011)
            continue;
        quint16 type = 0;
        quint32 valueCount = 0;
        quint32 valueOffset = 0;
        view.readU16(entry + 2, &type);
        view.readU32(entry + 4, &valueCount);
        view.readU32(entry + 8, &valueOffset);
        // A value of 36 bytes or more cannot sit in the entry's own four value bytes, so the last
        // field is always an offset here. The first entry with the tag decides: if it is
        // malformed, the search ends without a result.
        if (type != 2 || valueCount < 36 || valueCount > 64 || !view.contains(valueOffset, valueCount))
            return {};
        return normalizedContentIdentifier(note.mid(int(valueOffset), int(valueCount)));
    }
    return {};
}

void readContentIdentifier(const TiffView &tiff, PhotoCaptureInfo &info)
{
    quint32 ifd0 = 0;
    if (tiff.size() > 7)
        tiff.readU32(4, &ifd0);
    if (ifd0 > tiff.size() - 2)
        return;
    const int pointer = tiff.findEntry(ifd0, 0x8769);
    quint16 type = 0;
    quint32 count = 0;
    quint32 exifIfd = 0;
    // The order matters: a negative result of findEntry must be ruled out before it is used as an
    // offset. The Exif pointer has to be a single LONG (type 4) that leaves room for the two-byte
    // entry count of its directory.
    if (pointer < 0 || !tiff.readU16(pointer + 2, &type) || !tiff.readU32(pointer + 4, &count)
        || !tiff.readU32(pointer + 8, &exifIfd) || type != 4 || count != 1 || exifIfd > tiff.size() - 2)
        return;
    const int makerNote = tiff.findEntry(exifIfd, 0x927C);
    quint32 noteOffset = 0;
    if (makerNote < 0 || !tiff.readU16(makerNote + 2, &type) || !tiff.readU32(makerNote + 4, &count)
        || !tiff.readU32(makerNote + 8, &noteOffset) || type != 7 || count < 18 || !tiff.contains(noteOffset, count))
        return;
    // The note is cut out as a block of its own because the offsets inside it are taken from the
    // start of the note, not from the start of the TIFF data.
    const QString identifier = appleMakerNoteIdentifier(tiff.data().mid(int(noteOffset), int(count)));
    if (!identifier.isEmpty())
        info.contentIdentifier = identifier;
}

// --------------------------------------------------------------------------------------------------------
// Capture facts

// An unsigned SHORT or LONG value of an entry; LONG values of 2^30 or more give `ceilingValue`.
bool readUnsigned(const TiffView &tiff, int entry, quint32 ceilingValue, quint32 *value)
{
    // A directory entry holds its tag at 0, type at 2, count at 4 and value at 8. On failure
    // `value` stays untouched, so callers set their default beforehand.
    quint16 type = 0;
    if (entry < 0 || !tiff.readU16(entry + 2, &type))
        return false;
    // A SHORT fills only the first two of the four value bytes, so reading it as a LONG would give
    // a wrong number in big-endian data.
    if (type == 3) {
        quint16 shortValue = 0;
        if (!tiff.readU16(entry + 8, &shortValue))
            return false;
        *value = shortValue;
        return true;
    }
    if (type == 4) {
        quint32 longValue = 0;
        if (!tiff.readU32(entry + 8, &longValue))
            return false;
        *value = longValue >= kLongCeiling ? ceilingValue : longValue;
        return true;
    }
    return false;
}

// "yyyy:MM:dd HH:mm:ss" as a wall-clock reading with the UTC label; parsed as plain date and time so that a
// local daylight-saving gap cannot shift or drop it.
QDateTime wallClockTime(const QByteArray &text)
{
    // Cut at the first zero byte, within the array's size, before the length is checked: the text
    // must then be exactly 19 characters, 10 for the date, a space and 8 for the time.
    const QString string = QString::fromLatin1(text.left(int(qstrnlen(text.constData(), uint(text.size())))));
    if (string.size() != 19 || string.at(10) != QLatin1Char(' '))
        return {};
    const QDate date = QDate::fromString(string.left(10), QStringLiteral("yyyy:MM:dd"));
    const QTime time = QTime::fromString(string.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "+HH:MM" or "-HH:MM", hours up to 14 and minutes up to 59.
bool parseUtcOffset(const QByteArray &text, int *seconds)
{
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':')
        return false;
    if (!isDigit(text[1]) || !isDigit(text[2]) || !isDigit(text[4]) || !isDigit(text[5]))
        return false;
    const int hours = (text[1] - '0') * 10 + (text[2] - '0');
    const int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    if (hours > 14 || minutes > 59)
        return false;
    // "-05:30" gives 5 * 3600 + 30 * 60 = 19,800 and so -19,800 seconds.
    const int total = hours * 3600 + minutes * 60;
    *seconds = text[0] == '-' ? -total : total;
    return true;
}

void readCaptureFacts(const TiffView &tiff, PhotoCaptureInfo &info)
{
    quint32 ifd0 = 0;
    if (!tiff.readU32(4, &ifd0) || ifd0 < 8 || ifd0 > tiff.size() - 2)
        return;

    quint32 orientation = 0;
    // With 0 as the ceiling value, an oversized LONG falls outside 1 to 8 and is rejected like any
    // other bad orientation.
    if (readUnsigned(tiff, tiff.findEntry(ifd0, 0x0112), 0, &orientation) && orientation >= 1 && orientation <= 8)
        info.orientation = int(orientation);

    const int pointer = tiff.findEntry(ifd0, 0x8769);
    quint32 exifIfd = 0;
    const bool hasExifIfd = pointer >= 0 && tiff.readU32(pointer + 8, &exifIfd) && exifIfd >= 8
                            && exifIfd <= tiff.size() - 2;
    // Without a usable Exif directory this gives -1, which the readers below take as "tag not
    // found", so the main directory's date can still be used.
    const auto exifEntry = [&](quint16 tag) { return hasExifIfd ? tiff.findEntry(exifIfd, tag) : -1; };
    const auto ascii = [&](int entry) { return readTiffAsciiTag(tiff.data(), tiff.byteOrder(), entry); };

    // Each date tag goes with its own offset tag.
    QByteArray date = ascii(exifEntry(0x9003));
    QByteArray offset = ascii(exifEntry(0x9011));
    // The next pair is tried only when the date text is empty. A date that is present but
    // malformed does not fall back; it leaves the capture time as it was.
    if (date.isEmpty()) {
        date = ascii(exifEntry(0x9004));
        offset = ascii(exifEntry(0x9012));
    }
    if (date.isEmpty()) {
        date = ascii(tiff.findEntry(ifd0, 0x0132));
        offset = ascii(exifEntry(0x9010));
    }
    const QDateTime captureTime = wallClockTime(date);
    if (captureTime.isValid())
        info.captureTime = captureTime;
    int offsetSeconds = 0;
    // Judged apart from the date, so a valid offset is stored even when the time could not be
    // parsed.
    if (parseUtcOffset(offset, &offsetSeconds)) {
        info.utcOffsetSeconds = offsetSeconds;
        info.hasUtcOffset = true;
    }

    quint32 width = 0;
    quint32 height = 0;
    // The results can be ignored: a failed read leaves 0, which the check below refuses.
    readUnsigned(tiff, exifEntry(0xA002), kLongCeiling, &width);
    readUnsigned(tiff, exifEntry(0xA003), kLongCeiling, &height);
    // A size the record already holds, from the caller or an earlier block, wins over the Exif
    // dimensions.
    const bool known = info.pixelSize.width() >= 1 && info.pixelSize.height() >= 1;
    if (!known && width >= 1 && height >= 1)
        info.pixelSize = QSize(int(width), int(height));
}

} // namespace

void readPhotoCaptureInfo(const QByteArray &exifBlock, PhotoCaptureInfo &info)
{
    const TiffView tiff = TiffView::fromExifBlock(exifBlock);
    if (!tiff.isValid())
        return;
    // Each pass looks up the directories for itself, so giving up in the first does not keep the
    // second from running.
    readContentIdentifier(tiff, info);
    readCaptureFacts(tiff, info);
}

QByteArray readTiffAsciiTag(const QByteArray &tiff, TiffView::ByteOrder order, int entryOffset)
{
    if (entryOffset < 0)
        return {};
    const TiffView view(tiff, order);
    quint16 type = 0;
    quint32 count = 0;
    if (!view.readU16(entryOffset + 2, &type) || !view.readU32(entryOffset + 4, &count) || type != 2 || count < 1
        || count > kMaxAsciiCount)
        return {};
    // Up to four bytes are stored in the entry itself: with the entry at 20 and a count of 4, the
    // text starts at 28. A longer text has its offset in that place instead.
    quint32 valueOffset = quint32(entryOffset) + 8;
    if (count > 4 && !view.readU32(entryOffset + 8, &valueOffset))
        valueOffset = 0;
    if (!view.contains(valueOffset, count))
        return {};
    const QByteArray value = tiff.mid(int(valueOffset), int(count));
    return value.left(int(qstrnlen(value.constData(), uint(value.size())))).trimmed();
}

// -------------------------------------------------------------------------------------------------------------
// Motion Photo XMP

void applyMotionPhotoXmpProperty(const QString &name, const QString &value, MotionPhotoXmpState &state)
{
    bool ok = false;
    if (name == QLatin1String("MotionPhoto")) {
        state.motionPhoto = value == QLatin1String("1");
    } else if (name == QLatin1String("MicroVideo")) {
        state.microVideo = value == QLatin1String("1");
    } else if (name == QLatin1String("MicroVideoOffset")) {
        const qint64 offset = value.toLongLong(&ok, 10);
        // An unusable offset resets the state to 0, which means no declared length, whereas an
        // unusable timestamp below keeps the earlier value.
        state.microVideoOffset = ok && offset > 0 ? offset : 0;
    } else if (name == QLatin1String("MotionPhotoPresentationTimestampUs")
               || name == QLatin1String("MicroVideoPresentationTimestampUs")) {
        const qint64 timestamp = value.toLongLong(&ok, 10);
        if (ok && timestamp >= 0)
            state.presentationTimestampUs = timestamp;
    }
}

namespace {

enum class ItemOutcome { Continue, Abort };

// One Container:Item of the directory. The motion-photo item must be the last one and must be an MP4.
ItemOutcome readContainerItem(const QXmlStreamAttributes &attributes, MotionPhotoXmpState &state)
{
    // Any item after the motion-photo item, whatever its kind, voids the whole packet, since the
    // video would no longer be the last part.
    if (state.itemFound)
        return ItemOutcome::Abort;
    const QString semantic = attributes.value(kContainerItemNamespace, QStringLiteral("Semantic")).toString();
    if (semantic != QLatin1String("MotionPhoto"))
        return ItemOutcome::Continue;
    const QString mime = attributes.value(kContainerItemNamespace, QStringLiteral("Mime")).toString();
    const QString paddingText = attributes.value(kContainerItemNamespace, QStringLiteral("Padding")).toString();
    const QString lengthText = attributes.value(kContainerItemNamespace, QStringLiteral("Length")).toString();
    bool paddingOk = true;
    // A missing padding counts as 0, but one that is present and not a number aborts.
    const qint64 padding = paddingText.isEmpty() ? 0 : paddingText.toLongLong(&paddingOk, 10);
    if (mime != QLatin1String("video/mp4") || !paddingOk || padding < 0)
        return ItemOutcome::Abort;
    bool lengthOk = false;
    const qint64 length = lengthText.toLongLong(&lengthOk, 10);
    // A bad length does not abort: the item still counts as found, with length 0, and so also
    // rules out the older MicroVideo declaration.
    state.itemLength = lengthOk && length > 0 ? length : 0;
    state.itemPadding = padding;
    state.itemFound = true;
    return ItemOutcome::Continue;
}

} // namespace

MotionPhotoXmp readMotionPhotoXmp(const QByteArray &app1Payload)
{
    const MotionPhotoXmp nothing;
    // The size is tested first so that memcmp stays inside the payload; the 29 bytes compared
    // include the terminating zero.
    if (app1Payload.size() < kXmpIdentifierSize || memcmp(app1Payload.constData(), kXmpIdentifier, kXmpIdentifierSize) != 0)
        return nothing;

    QXmlStreamReader reader(app1Payload.mid(kXmpIdentifierSize));
    reader.setNamespaceProcessing(true);
    reader.setEntityExpansionLimit(kXmpEntityExpansionLimit);
    MotionPhotoXmpState state;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // A document type declaration is where entity tricks live; XMP never needs one.
        if (token == QXmlStreamReader::DTD)
            return nothing;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // Checked on every element, because the properties may be attributes of whichever element
        // carries them; comparing namespace URIs makes the prefix irrelevant.
        for (const QXmlStreamAttribute &attribute : attributes) {
            if (attribute.namespaceUri() == kCameraNamespace)
                applyMotionPhotoXmpProperty(attribute.name().toString(), attribute.value().toString(), state);
        }
        if (reader.namespaceUri() == kContainerNamespace && reader.name() == QLatin1String("Item")) {
            if (readContainerItem(attributes, state) == ItemOutcome::Abort)
                return nothing;
        } else if (reader.namespaceUri() == kCameraNamespace) {
            // The name is copied before readElementText moves the reader on to the end tag. A
            // child element inside the property raises a reader error, which discards the packet
            // below.
            const QString name = reader.name().toString();
            const QString text = reader.readElementText();
            applyMotionPhotoXmpProperty(name, text, state);
        }
    }
    // Properties gathered before a syntax error or a premature end are dropped too, so a damaged
    // packet never gives a partial declaration.
    if (reader.hasError())
        return nothing;

    MotionPhotoXmp result;
    // MotionPhoto needs its flag and an item; MicroVideo counts only when no item was found. With
    // MotionPhoto "1", an item length of 5000 and MicroVideoOffset 7000, the result is 5000. An
    // item without the MotionPhoto flag gives length 0, even if MicroVideo is set.
    if (state.motionPhoto && state.itemFound) {
        result.videoLength = state.itemLength;
        result.padding = state.itemPadding;
    } else if (state.microVideo && !state.itemFound) {
        result.videoLength = state.microVideoOffset;
    }
    result.presentationTimestampUs = state.presentationTimestampUs;
    return result;
}
