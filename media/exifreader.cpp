/*
 * Finds the Exif block of a photo, turns it into typed metadata and formats that metadata for
 * display. A file starting with FF D8 is searched as JPEG; other files are tried as ISO base
 * media, where iinf names the Exif item and iloc tells where its bytes lie. Both routes yield the
 * same form, the six-byte prefix plus a TIFF structure, so one parser serves both. TiffView checks
 * ranges before bytes are read, and the value readers rely on the ranges it accepted. Failures
 * come back as empty results, and ExifItemSearch carries errors between the two item steps.
 */
#include "media/exifreader.h"

#include "media/byteorder.h"
#include "media/containerboxes.h"
#include "media/jpegmarkers.h"

#include <QFile>
#include <QIODevice>
#include <QVector>

#include <cmath>

namespace {

// These limits bound the work and memory that one damaged file can cause. A box with index 64 ends
// the search for "meta".
constexpr int kMaxTopLevelBoxes = 64;
// Compared with the whole box, header included, before the payload is read into memory.
constexpr qint64 kMaxMetaBoxSize = 4 * 1024 * 1024;
// Items past this number are not examined, so an Exif item listed later counts as not found.
constexpr int kMaxIlocItems = 4096;
constexpr int kMaxItemExtents = 64;
// Holds for a single extent and for the sum of the item's extents.
constexpr qint64 kMaxExifItemSize = 1024 * 1024;
constexpr int kMaxIfdEntries = 1024;
// LONG values are cut to 2^30 so that they still fit an int, which the ISO speed is converted to.
constexpr quint32 kLongCeiling = 1u << 30;

// Spelled as single characters so that the array has exactly six bytes; a string literal would add
// a third zero.
const char kExifPrefix[] = {'E', 'x', 'i', 'f', '\0', '\0'};
constexpr int kExifPrefixSize = 6;

// The size test comes first because memcmp reads six bytes whatever the array holds.
bool hasExifPrefix(const QByteArray &bytes)
{
    return bytes.size() >= kExifPrefixSize && memcmp(bytes.constData(), kExifPrefix, kExifPrefixSize) == 0;
}

// The length is passed explicitly, since a length found by searching for a zero would lose the
// last two bytes.
QByteArray exifPrefix()
{
    return QByteArray(kExifPrefix, kExifPrefixSize);
}

// ---------------------------------------------------------------------------------------------------------
// JPEG

QByteArray jpegExifSegment(QFile &file, const CancelFlag &cancel)
{
    // Stays null unless a segment matches, so it alone tells the caller whether the walk found
    // anything.
    QByteArray exif;
    jpeg_markers::walk(file, cancel, [&](const jpeg_markers::Segment &segment) {
        // 0xE1 is APP1, which Exif shares with other data, so the marker alone does not settle the
        // match and the payload prefix is tested below.
        if (segment.marker != 0xE1)
            return jpeg_markers::Step::Next;
        QByteArray payload;
        // An unreadable payload ends the walk instead of being skipped, and the result stays null.
        if (!jpeg_markers::readPayload(file, segment, &payload))
            return jpeg_markers::Step::Fail;
        if (!hasExifPrefix(payload))
            return jpeg_markers::Step::Next; // XMP or another APP1
        exif = payload;
        return jpeg_markers::Step::Stop;
    });
    return exif;
}

// ---------------------------------------------------------------------------------------------------------
// ISO base media file

// The payload of the first top-level "meta" box, or a null array.
QByteArray readTopLevelMetaPayload(QIODevice *device, const CancelFlag &cancel)
{
    // An empty type means that no "meta" box has been seen yet; both the callback and the check
    // after the walk depend on it.
    DeviceBox meta;
    const BoxWalk walk = walkDeviceBoxes(device, 0, device->size(), cancel, [&](int index, const DeviceBox &box) {
        if (index >= kMaxTopLevelBoxes)
            return false;
        if (box.type == "meta")
            meta = box;
        // Keeps walking until the first "meta" box is stored, so a later one cannot replace it.
        return meta.type.isEmpty();
    });
    // The walk also stops at the box limit, which is why Stopped alone is not enough and the type
    // is tested too. The size is checked before the read so that a huge declared box allocates
    // nothing.
    if (walk != BoxWalk::Stopped || meta.type.isEmpty() || meta.size > quint64(kMaxMetaBoxSize)
        || !device->seek(meta.start + meta.headerLength))
        return {};
    // The box size counts its own header: a box of 108 bytes with an 8-byte header has 100 bytes
    // of payload.
    const qint64 payloadSize = qint64(meta.size) - meta.headerLength;
    const QByteArray payload = device->read(payloadSize);
    return payload.size() == payloadSize ? payload : QByteArray();
}

// Reads a big-endian unsigned field of 0, 2, 4 or 8 bytes at *cursor inside [.., end) and advances.
bool readSizedField(const QByteArray &buffer, qint64 *cursor, qint64 end, int fieldSize, quint64 *value)
{
    // The iloc box states its field widths in 4-bit numbers, so values such as 3 or 15 can arrive
    // here and are refused. On failure neither the cursor nor the value changes.
    if (fieldSize != 0 && fieldSize != 2 && fieldSize != 4 && fieldSize != 8)
        return false;
    if (*cursor + fieldSize > end)
        return false;
    switch (fieldSize) {
    // A width of 0 means that the field is absent; it reads as 0 and the cursor stays in place.
    case 0: *value = 0; break;
    case 2: *value = byte_order::be16(buffer, *cursor); break;
    case 4: *value = byte_order::be32(buffer, *cursor); break;
    default: *value = byte_order::be64(buffer, *cursor); break;
    }
    *cursor += fieldSize;
    return true;
}

// State shared by findExifItemId and gatherExifItem. An itemId of 0 means that no Exif item was
// found. Once failed is set it stays set, and heifExifSegment then returns nothing even if the
// item's bytes were gathered.
struct ExifItemSearch {
    quint32 itemId = 0;
    bool failed = false;
};

// Finds the ID of the last "Exif" item declared by the "iinf" children of "meta".
bool findExifItemId(const QByteArray &meta, const QVector<BoxEntry> &children, ExifItemSearch *search)
{
    for (const BoxEntry &iinf : children) {
        if (iinf.type != "iinf")
            continue;
        // The first four bytes are version and flags, and the version is read from them below.
        if (iinf.payloadEnd - iinf.payloadStart < 4)
            return false;
        // Version 0 stores the entry count in 2 bytes, later versions in 4. The count is only
        // stepped over; the entries are listed from the child boxes themselves.
        const int countSize = meta.at(iinf.payloadStart) == 0 ? 2 : 4;
        const int entriesStart = iinf.payloadStart + 4 + countSize;
        if (entriesStart > iinf.payloadEnd)
            return false;
        QVector<BoxEntry> entries;
        if (!listChildBoxes(meta, entriesStart, iinf.payloadEnd, entries))
            return false;
        for (const BoxEntry &infe : entries) {
            // One payload byte is enough to read the version; the longer fields are checked
            // separately once their width is known.
            if (infe.type != "infe" || infe.payloadEnd - infe.payloadStart < 1)
                continue;
            const int version = uchar(meta.at(infe.payloadStart));
            // Entries before version 2 carry no four-character item type, so they cannot be
            // recognised as Exif here.
            if (version < 2)
                continue;
            // The ID must lie inside its own entry, so that a short entry cannot borrow its neighbour's bytes.
            const int idSize = version == 2 ? 2 : 4;
            const qint64 idOffset = qint64(infe.payloadStart) + 4;
            // Recorded instead of returned at once: the scan goes on, but the final result will be
            // empty.
            if (idOffset + idSize > infe.payloadEnd) {
                search->failed = true;
                continue;
            }
            const quint32 id = idSize == 2 ? byte_order::be16(meta, idOffset) : byte_order::be32(meta, idOffset);
            // Two bytes of protection index lie between ID and type. In version 2 the type starts
            // at 4 + 2 + 2 = 8 bytes into the payload, in version 3 at 4 + 4 + 2 = 10.
            const qint64 typeOffset = idOffset + idSize + 2;
            if (typeOffset + 4 <= infe.payloadEnd && meta.mid(int(typeOffset), 4) == "Exif")
                search->itemId = id;
        }
    }
    return true;
}

// NotFound lets the caller try the next iloc box, Found ends the search, and Empty means that the
// item is listed here but cannot be used, so the search is given up.
enum class IlocOutcome { NotFound, Found, Empty };

// Walks one "iloc" box; when it holds the Exif item, gathers that item's bytes from the device.
IlocOutcome gatherExifItem(const QByteArray &meta, const BoxEntry &iloc, QIODevice *device, quint32 exifId,
                           ExifItemSearch *search, QByteArray *gathered)
{
    const qint64 end = iloc.payloadEnd;
    qint64 cursor = iloc.payloadStart;
    // Four bytes of version and flags plus two bytes of packed field widths must be present before
    // they are read.
    if (cursor + 6 > end) {
        search->failed = true;
        return IlocOutcome::NotFound;
    }
    const int version = uchar(meta.at(int(cursor)));
    if (version > 2)
        return IlocOutcome::NotFound; // a layout this reader does not know
    // Each byte packs two widths. For example 0x44 gives 4-byte offsets and 4-byte lengths, and a
    // following 0x80 gives 8-byte base offsets and no index.
    const uchar sizes = uchar(meta.at(int(cursor) + 4));
    const uchar moreSizes = uchar(meta.at(int(cursor) + 5));
    const int offsetSize = sizes >> 4;
    const int lengthSize = sizes & 0x0F;
    const int baseOffsetSize = moreSizes >> 4;
    // Version 0 has no extent index; its low four bits are reserved and must not add to the extent
    // size.
    const int indexSize = version >= 1 ? (moreSizes & 0x0F) : 0;
    // All widths are checked before the loop because extentSize is used to skip foreign items
    // without calling readSizedField on their extents.
    for (int size : {offsetSize, lengthSize, baseOffsetSize, indexSize}) {
        if (size != 0 && size != 2 && size != 4 && size != 8) {
            search->failed = true;
            return IlocOutcome::NotFound;
        }
    }
    const int extentSize = indexSize + offsetSize + lengthSize;
    cursor += 6;
    const int idSize = version == 2 ? 4 : 2;
    quint64 itemCount = 0;
    if (!readSizedField(meta, &cursor, end, idSize, &itemCount)) {
        search->failed = true;
        return IlocOutcome::NotFound;
    }
    const qint64 deviceSize = device->size();
    // Only the number of items examined is capped; a larger declared count is not an error in
    // itself.
    const quint64 examined = qMin<quint64>(itemCount, kMaxIlocItems);
    for (quint64 item = 0; item < examined; ++item) {
        quint64 itemId = 0;
        quint64 method = 0;
        quint64 ignored = 0;
        quint64 baseOffset = 0;
        quint64 extentCount = 0;
        bool ok = readSizedField(meta, &cursor, end, idSize, &itemId);
        if (ok && version >= 1) {
            // Present from version 1 on. The low four bits hold the construction method and the
            // rest is reserved; in version 0 the method stays 0, meaning plain file offsets.
            ok = readSizedField(meta, &cursor, end, 2, &method);
            method &= 0x0F;
        }
        // The two ignored bytes are the data reference index. The chain stops at the first field
        // that does not fit, so the cursor does not move on past a failure.
        ok = ok && readSizedField(meta, &cursor, end, 2, &ignored)
             && readSizedField(meta, &cursor, end, baseOffsetSize, &baseOffset)
             && readSizedField(meta, &cursor, end, 2, &extentCount);
        if (!ok) {
            search->failed = true;
            return IlocOutcome::NotFound;
        }
        if (itemId != exifId) {
            // Not ours: step over its extents without reading them.
            const qint64 skip = qint64(extentCount) * extentSize;
            if (cursor + skip > end) {
                search->failed = true;
                return IlocOutcome::NotFound;
            }
            cursor += skip;
            continue;
        }
        // The Exif item: it is gathered whole or not at all.
        if (method != 0 || extentCount > quint64(kMaxItemExtents))
            return IlocOutcome::Empty;
        for (quint64 extent = 0; extent < extentCount; ++extent) {
            quint64 extentOffset = 0;
            quint64 extentLength = 0;
            // A field cut off here may leave earlier extents in the gathered bytes; the failed
            // flag makes the caller discard them.
            if (!readSizedField(meta, &cursor, end, indexSize, &ignored)
                || !readSizedField(meta, &cursor, end, offsetSize, &extentOffset)
                || !readSizedField(meta, &cursor, end, lengthSize, &extentLength)) {
                search->failed = true;
                return IlocOutcome::NotFound;
            }
            // A zero length is refused too, including the case where the length field is absent.
            // Testing the single length first keeps the sum that follows from overflowing.
            if (extentLength < 1 || extentLength > quint64(kMaxExifItemSize)
                || quint64(gathered->size()) + extentLength > quint64(kMaxExifItemSize))
                return IlocOutcome::Empty;
            // base + offset + length within the device, without overflowing.
            if (baseOffset > quint64(deviceSize) || extentOffset > quint64(deviceSize) - baseOffset
                || extentLength > quint64(deviceSize) - baseOffset - extentOffset)
                return IlocOutcome::Empty;
            if (!device->seek(qint64(baseOffset + extentOffset)))
                return IlocOutcome::Empty;
            const QByteArray bytes = device->read(qint64(extentLength));
            // A short read would shift the bytes of later extents, so the whole item is dropped.
            if (bytes.size() != qint64(extentLength))
                return IlocOutcome::Empty;
            gathered->append(bytes);
        }
        return IlocOutcome::Found;
    }
    return IlocOutcome::NotFound;
}

// ---------------------------------------------------------------------------------------------------------
// TIFF values

int tiffTypeSize(quint16 type)
{
    // Bytes per element for the TIFF type codes. An unknown code gives 0, which makes entryValue
    // treat the entry as having no value.
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
    }
}

// Location of an entry's value within the TIFF data. An offset of -1 marks it as invalid; a valid
// one has had its full range checked by entryValue.
struct TiffValue {
    quint16 type = 0;
    qint64 offset = -1; // where the value's bytes start
    qint64 size = 0;
    bool isValid() const { return offset >= 0; }
};

// Accepts the result of findEntry directly: a negative entry gives an invalid value, so callers
// need no test for a missing tag. An entry holds the tag at 0, type at 2, count at 4 and value or
// offset at 8.
TiffValue entryValue(const TiffView &tiff, int entry)
{
    TiffValue value;
    quint16 type = 0;
    quint32 count = 0;
    if (entry < 0 || !tiff.readU16(entry + 2, &type) || !tiff.readU32(entry + 4, &count))
        return value;
    const int typeSize = tiffTypeSize(type);
    // Multiplied in 64 bits, because a 32-bit count times 8 would overflow a 32-bit integer.
    const qint64 size = qint64(count) * typeSize;
    if (size == 0 || size > tiff.size())
        return value;
    qint64 offset = entry + 8;
    // Up to 4 bytes are stored in the entry itself; longer values are stored elsewhere and the
    // entry holds their offset. Text of 4 bytes is read at entry + 8, while a rational of 8 bytes
    // is read where the stored offset points.
    if (size > 4) {
        quint32 stored = 0;
        if (!tiff.readU32(entry + 8, &stored))
            return value;
        offset = stored;
    }
    // Needed for both cases, and it lets the readers use raw pointers without further checks.
    if (!tiff.contains(offset, size))
        return value;
    value.type = type;
    value.offset = offset;
    value.size = size;
    return value;
}

// Accepts ASCII values only. The text ends at the first zero or at the value's size, so a missing
// terminator does not lead past the value.
QString readText(const TiffView &tiff, int entry)
{
    const TiffValue value = entryValue(tiff, entry);
    if (!value.isValid() || value.type != 2)
        return {};
    const char *bytes = tiff.data().constData() + value.offset;
    const int length = int(qstrnlen(bytes, uint(value.size)));
    return QString::fromLatin1(bytes, length).trimmed();
}

// Reads the first element only. The value must be valid, since no range is checked here; on an
// unsupported type the result is left untouched.
bool readInteger(const TiffView &tiff, const TiffValue &value, qint64 *result)
{
    const char *bytes = tiff.data().constData() + value.offset;
    const bool big = tiff.byteOrder() == TiffView::ByteOrder::BigEndian;
    switch (value.type) {
    case 1: case 7:
        *result = uchar(bytes[0]);
        return true;
    case 3:
        *result = byte_order::u16(bytes, big);
        return true;
    // 4294967295 becomes 1073741824, which survives a later conversion to int.
    case 4:
        *result = qMin(byte_order::u32(bytes, big), kLongCeiling);
        return true;
    case 9:
        *result = qint32(byte_order::u32(bytes, big));
        return true;
    default:
        return false;
    }
}

// A missing entry, an unsupported type and a stored 0 all give 0, so callers take 0 as "not
// stated".
qint64 readIntegerValue(const TiffView &tiff, int entry)
{
    const TiffValue value = entryValue(tiff, entry);
    qint64 result = 0;
    if (!value.isValid() || !readInteger(tiff, value, &result))
        return 0;
    return result;
}

// Accepts SHORT, LONG and both rational types. An exposure time stored as 1/125 gives 0.008; a
// zero denominator gives 0 instead of infinity.
double readNumber(const TiffView &tiff, int entry)
{
    const TiffValue value = entryValue(tiff, entry);
    if (!value.isValid())
        return 0;
    const char *bytes = tiff.data().constData() + value.offset;
    const bool big = tiff.byteOrder() == TiffView::ByteOrder::BigEndian;
    switch (value.type) {
    case 3: case 4: case 9: {
        qint64 integer = 0;
        readInteger(tiff, value, &integer);
        return double(integer);
    }
    case 5: {
        const quint32 numerator = byte_order::u32(bytes, big);
        const quint32 denominator = byte_order::u32(bytes + 4, big);
        return denominator == 0 ? 0 : double(numerator) / double(denominator);
    }
    case 10: {
        // Both halves of a signed rational are reinterpreted as signed, so a negative result is
        // possible; the display functions leave such values out.
        const auto numerator = qint32(byte_order::u32(bytes, big));
        const auto denominator = qint32(byte_order::u32(bytes + 4, big));
        return denominator == 0 ? 0 : double(numerator) / double(denominator);
    }
    default:
        return 0;
    }
}

// Exif separates the date parts with colons as well. Text that does not fit the pattern gives an
// invalid date, which parseExifSegment does not store.
QDateTime parseExifDate(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// Fixed notation with the given decimals, then trailing zeros and a trailing point removed.
QString trimmedNumber(double value, int decimals, const QLocale &locale)
{
    QString text = QString::number(value, 'f', decimals);
    // Without a decimal point the zeros are significant: 100 written with no decimals must not
    // shrink to 1. With one decimal, 8.0 becomes 8 and 2.8 stays. The locale's sign is put in last
    // because the trimming looks for a point.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}

} // namespace

// -------------------------------------------------------------------------------------------------------------
// TiffView

TiffView TiffView::fromExifBlock(const QByteArray &block)
{
    if (!hasExifPrefix(block))
        return {};
    // The array refers to the block's memory past the prefix, so a temporary block must not be
    // passed in by callers who keep the view.
    const QByteArray tiff = QByteArray::fromRawData(block.constData() + kExifPrefixSize,
                                                    block.size() - kExifPrefixSize);
    if (tiff.size() < 4)
        return {};
    ByteOrder order;
    if (tiff.startsWith("II"))
        order = ByteOrder::LittleEndian;
    else if (tiff.startsWith("MM"))
        order = ByteOrder::BigEndian;
    else
        return {};
    return TiffView(tiff, order);
}

// Reads the magic number in the given byte order, so a wrong order makes the view invalid. The
// byte order mark itself is checked in fromExifBlock, not here.
TiffView::TiffView(const QByteArray &data, ByteOrder order)
    : m_data(data)
    , m_order(order)
{
    quint16 magic = 0;
    m_valid = readU16(2, &magic) && magic == 42;
}

// Compares the length with the space left instead of adding, so large arguments cannot overflow.
// With 100 bytes of data, offset 96 and length 4 fit, but offset 97 does not.
bool TiffView::contains(qint64 offset, qint64 length) const
{
    return offset >= 0 && length >= 0 && offset <= m_data.size() && length <= m_data.size() - offset;
}

bool TiffView::readU16(qint64 offset, quint16 *value) const
{
    if (!contains(offset, 2))
        return false;
    *value = byte_order::u16(m_data.constData() + offset, m_order == ByteOrder::BigEndian);
    return true;
}

bool TiffView::readU32(qint64 offset, quint32 *value) const
{
    if (!contains(offset, 4))
        return false;
    *value = byte_order::u32(m_data.constData() + offset, m_order == ByteOrder::BigEndian);
    return true;
}

// Scans linearly, so the entries need not be sorted by tag. The result is relative to the start of
// the TIFF data, as entryValue expects.
int TiffView::findEntry(qint64 ifdOffset, quint16 tag) const
{
    quint16 count = 0;
    // The count limit is tested before 12 * count is used, and the whole table is range-checked
    // once, which is why the read inside the loop needs no test of its own.
    if (!readU16(ifdOffset, &count) || count < 1 || count > kMaxIfdEntries || !contains(ifdOffset + 2, 12 * count))
        return -1;
    for (int index = 0; index < count; ++index) {
        const qint64 entry = ifdOffset + 2 + 12 * index;
        quint16 entryTag = 0;
        readU16(entry, &entryTag);
        if (entryTag == tag)
            return int(entry);
    }
    return -1;
}

// -------------------------------------------------------------------------------------------------------------
// Locators

QByteArray exifSegmentForFile(const QString &path, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Peeking leaves the position at the start for the JPEG walk. A file with this signature is
    // not tried as ISO base media afterwards, even when it has no Exif segment.
    const QByteArray start = file.peek(2);
    if (start.size() == 2 && uchar(start.at(0)) == 0xFF && uchar(start.at(1)) == 0xD8)
        return jpegExifSegment(file, cancel);
    if (!file.seek(0))
        return {};
    return heifExifSegment(&file, cancel);
}

QByteArray heifExifSegment(QIODevice *device, const CancelFlag &cancel)
{
    // The size of the device and seeking to absolute offsets are both needed, which a sequential
    // device cannot offer.
    if (!device || !device->isOpen() || !device->isReadable() || device->isSequential())
        return {};
    const QByteArray meta = readTopLevelMetaPayload(device, cancel);
    if (meta.size() < 4)
        return {};
    QVector<BoxEntry> children;
    // "meta" begins with four bytes of version and flags, so its child boxes start at 4.
    if (!listChildBoxes(meta, 4, meta.size(), children) || children.isEmpty())
        return {};

    // The ID is looked up in a pass of its own, so iinf and iloc may stand in either order.
    ExifItemSearch search;
    if (!findExifItemId(meta, children, &search) || search.itemId == 0)
        return {};

    QByteArray gathered;
    for (const BoxEntry &iloc : children) {
        if (iloc.type != "iloc")
            continue;
        const IlocOutcome outcome = gatherExifItem(meta, iloc, device, search.itemId, &search, &gathered);
        if (outcome == IlocOutcome::Empty)
            return {};
        if (outcome == IlocOutcome::Found)
            break;
    }
    // Eight bytes are the 4-byte offset field plus the smallest TIFF start that fromExifBlock
    // accepts.
    if (search.failed || gathered.size() < 8)
        return {};
    // The item starts with the distance from the end of this field to the TIFF header. A value of
    // 6 means that six bytes lie between, so the TIFF data starts at byte 4 + 6 = 10. The prefix
    // is then put in front to match the JPEG form.
    const quint32 tiffOffset = byte_order::be32(gathered, 0);
    if (tiffOffset > quint32(gathered.size() - 4))
        return {};
    return exifPrefix() + gathered.mid(4 + int(tiffOffset));
}

// -------------------------------------------------------------------------------------------------------------
// Parsing

ExifMetadata parseExifSegment(const QByteArray &segment)
{
    ExifMetadata metadata;
    const TiffView tiff = TiffView::fromExifBlock(segment);
    quint32 ifd0 = 0;
    // The TIFF header takes 8 bytes, with the offset of the first directory at 4; a directory
    // offset below 8 would point back into the header.
    if (!tiff.isValid() || tiff.size() < 8 || !tiff.readU32(4, &ifd0) || ifd0 < 8 || ifd0 > tiff.size())
        return metadata;

    metadata.make = readText(tiff, tiff.findEntry(ifd0, 0x010F));
    metadata.model = readText(tiff, tiff.findEntry(ifd0, 0x0110));
    const qint64 orientation = readIntegerValue(tiff, tiff.findEntry(ifd0, 0x0112));
    // Values outside the eight defined orientations leave the field at 0.
    if (orientation >= 1 && orientation <= 8)
        metadata.orientation = int(orientation);
    QString date = readText(tiff, tiff.findEntry(ifd0, 0x0132));

    // This entry's value is the offset of a second directory that holds the shooting data. Without
    // a usable one, only make, model, orientation and the general date are filled in.
    const int exifPointer = tiff.findEntry(ifd0, 0x8769);
    quint32 exifIfd = 0;
    if (exifPointer >= 0 && tiff.readU32(exifPointer + 8, &exifIfd) && exifIfd >= 8 && exifIfd <= tiff.size()) {
        metadata.lens = readText(tiff, tiff.findEntry(exifIfd, 0xA434));
        const QString original = readText(tiff, tiff.findEntry(exifIfd, 0x9003));
        // The time of shooting takes precedence over the general date read above, which an editing
        // program may have changed.
        if (!original.isEmpty())
            date = original;
        metadata.exposureTime = readNumber(tiff, tiff.findEntry(exifIfd, 0x829A));
        metadata.fNumber = readNumber(tiff, tiff.findEntry(exifIfd, 0x829D));
        // A negative speed (a signed LONG) is no speed at all.
        metadata.iso = int(qMax<qint64>(0, readIntegerValue(tiff, tiff.findEntry(exifIfd, 0x8827))));
        metadata.focalLength = readNumber(tiff, tiff.findEntry(exifIfd, 0x920A));
        metadata.focalLength35mm = double(readIntegerValue(tiff, tiff.findEntry(exifIfd, 0xA405)));
    }

    const QDateTime captureTime = parseExifDate(date);
    if (captureTime.isValid())
        metadata.captureTime = captureTime;
    return metadata;
}

ExifMetadata readExifMetadata(const QString &path, const CancelFlag &cancel)
{
    const QByteArray segment = exifSegmentForFile(path, cancel);
    if (segment.isEmpty())
        return {};
    return parseExifSegment(segment);
}

// -------------------------------------------------------------------------------------------------------------
// Display texts

QString exifCameraText(const ExifMetadata &metadata)
{
    // A model that already begins with the make is shown alone: make "Abc" with model "ABC 10"
    // gives "ABC 10", while model "X1" gives "Abc X1". With neither field the text is empty.
    if (metadata.model.isEmpty())
        return metadata.make;
    if (metadata.make.isEmpty() || metadata.model.startsWith(metadata.make, Qt::CaseInsensitive))
        return metadata.model;
    return metadata.make + QLatin1Char(' ') + metadata.model;
}

QString exifFNumberText(double fNumber, const QLocale &locale)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(fNumber > 0) || !std::isfinite(fNumber))
        return {};
    return QStringLiteral("f/") + trimmedNumber(fNumber, 1, locale);
}

QString exifExposureText(double seconds, const QLocale &locale)
{
    if (!(seconds > 0) || !std::isfinite(seconds))
        return {};
    // Times from one second up are shown as decimals with a double prime, so 2.5 gives 2.5″.
    // Shorter ones become a fraction: 0.008 has the reciprocal 125 and gives 1/125.
    if (seconds >= 1)
        return trimmedNumber(seconds, 1, locale) + QChar(0x2033);
    // Rounded half away from zero; capped so that a vanishing time cannot overflow the integer.
    const double reciprocal = qMin(1.0 / seconds, 1e15);
    const qint64 denominator = qMax<qint64>(1, qint64(std::floor(reciprocal + 0.5)));
    return QStringLiteral("1/%1").arg(denominator);
}

QString exifFocalText(const ExifMetadata &metadata, const QLocale &locale)
{
    const double focal = metadata.focalLength;
    if (!(focal > 0) || !std::isfinite(focal))
        return {};
    QString text = trimmedNumber(focal, 2, locale) + QStringLiteral(" mm");
    const double equivalent = metadata.focalLength35mm;
    // The equivalent is added only when it differs by at least half a millimetre. A focal length
    // of 4.25 with equivalent 26 gives "4.25 mm (35mm: 26 mm)"; 50 with 50 gives just "50 mm". An
    // equivalent of 0 means that none was stored.
    if (equivalent > 0 && std::abs(equivalent - focal) >= 0.5)
        text += QStringLiteral(" (35mm: %1 mm)").arg(QString::number(equivalent, 'f', 0));
    return text;
}
