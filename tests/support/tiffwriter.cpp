/*
 * Records directory entries first and turns them into bytes later. The TiffIfd methods only append
 * to the entry list; TiffLayout::write then reserves the directory table, appends the data and the
 * sub-directories behind it, and fills the table in once the offsets are known. The byte order is
 * chosen at that point, so one TiffIfd can be written in either order. The tiffwriter functions
 * put the right header in front.
 */
#include "tiffwriter.h"

#include <QtEndian>

namespace {

// Bytes per element. The default covers the byte-sized types and also type numbers outside the
// enum.
int typeSize(quint16 type)
{
    switch (type) {
    case TiffIfd::Short: case TiffIfd::SShort: return 2;
    case TiffIfd::Long: case TiffIfd::SLong: case TiffIfd::Float: return 4;
    case TiffIfd::Rational: case TiffIfd::SRational: case TiffIfd::Double: return 8;
    default: return 1;
    }
}

// Appends the low `size` bytes of value. For 0x0102 and size 2, big-endian shifts by 8 then 0 and
// gives 01 02; little-endian gives 02 01. Higher bits are dropped.
void appendNumber(QByteArray &out, quint64 value, int size, tiffwriter::ByteOrder order)
{
    for (int index = 0; index < size; ++index) {
        const int shift = order == tiffwriter::BigEndian ? 8 * (size - 1 - index) : 8 * index;
        out.append(char((value >> shift) & 0xFF));
    }
}

} // namespace

// The count is the number of bytes, which equals the number of elements only for byte-sized types.
// The bytes are written as given in both byte orders.
TiffIfd &TiffIfd::bytes(quint16 tag, Type type, const QByteArray &bytes)
{
    Entry entry;
    entry.tag = tag;
    entry.type = type;
    entry.rawBytes = bytes;
    entry.count = quint32(bytes.size());
    m_entries.append(entry);
    return *this;
}

// The terminator is part of the count: "Nova" gives a count of 5 and so no longer fits the
// four-byte value field.
TiffIfd &TiffIfd::ascii(quint16 tag, const QByteArray &text, bool terminate)
{
    return bytes(tag, Ascii, terminate ? text + '\0' : text);
}

TiffIfd &TiffIfd::byteValue(quint16 tag, quint8 value)
{
    return values(tag, Byte, {value});
}

TiffIfd &TiffIfd::shortValue(quint16 tag, quint16 value)
{
    return values(tag, Short, {value});
}

TiffIfd &TiffIfd::longValue(quint16 tag, quint32 value)
{
    return values(tag, Long, {value});
}

TiffIfd &TiffIfd::slongValue(quint16 tag, qint32 value)
{
    // The cast keeps the 32-bit two's complement pattern: -1 is stored as 0xFFFFFFFF.
    return values(tag, SLong, {quint32(value)});
}

TiffIfd &TiffIfd::rational(quint16 tag, quint32 numerator, quint32 denominator)
{
    // 28/10 is packed as 0x0000001C0000000A; the layout step splits it again.
    return values(tag, Rational, {(quint64(numerator) << 32) | denominator});
}

TiffIfd &TiffIfd::srational(quint16 tag, qint32 numerator, qint32 denominator)
{
    // The denominator must pass through quint32: a negative one widened directly would be
    // sign-extended and overwrite the numerator in the high half.
    return values(tag, SRational, {(quint64(quint32(numerator)) << 32) | quint32(denominator)});
}

TiffIfd &TiffIfd::undefined(quint16 tag, const QByteArray &data)
{
    return bytes(tag, Undefined, data);
}

TiffIfd &TiffIfd::values(quint16 tag, Type type, const QVector<quint64> &elements)
{
    Entry entry;
    entry.tag = tag;
    entry.type = type;
    entry.elements = elements;
    entry.count = quint32(elements.size());
    m_entries.append(entry);
    return *this;
}

// Type and count are not compared with the value field, so an entry can claim data that is not
// there.
TiffIfd &TiffIfd::rawEntry(quint16 tag, quint16 type, quint32 count, quint32 valueField)
{
    Entry entry;
    entry.tag = tag;
    entry.type = type;
    entry.count = count;
    entry.raw = true;
    entry.valueField = valueField;
    m_entries.append(entry);
    return *this;
}

TiffIfd &TiffIfd::subIfd(quint16 tag, const TiffIfd &child)
{
    Entry entry;
    entry.tag = tag;
    entry.type = Long;
    entry.count = 1;
    // The child is copied here, so entries added to the caller's object afterwards are not
    // written. Fill a sub-directory before attaching it.
    entry.child = std::make_shared<TiffIfd>(child);
    m_entries.append(entry);
    return *this;
}

// Lays out one directory, its data and its sub-directories at the end of `out`; offsets count from `origin`.
struct TiffLayout {
    static void write(QByteArray &out, int origin, const TiffIfd &ifd, tiffwriter::ByteOrder order)
    {
        const int start = out.size();
        const int count = ifd.m_entries.size();
        // Reserves the entry count, 12 bytes per entry and the 4-byte offset of the next
        // directory, 30 bytes for two entries. That last offset stays zero, which ends the chain
        // of directories.
        out.append(QByteArray(2 + 12 * count + 4, '\0'));
        tiffwriter::put16(out, start, quint16(count), order);

        QVector<QByteArray> valueFields(count);
        QVector<int> childEntries;
        for (int index = 0; index < count; ++index) {
            const TiffIfd::Entry &entry = ifd.m_entries.at(index);
            QByteArray value;
            if (entry.raw) {
                appendNumber(value, entry.valueField, 4, order);
                valueFields[index] = value;
                continue;
            }
            if (entry.child) {
                childEntries.append(index);
                continue;
            }
            if (!entry.elements.isEmpty()) {
                const int size = typeSize(entry.type);
                for (quint64 element : entry.elements) {
                    // A rational is two 4-byte numbers, each in the file's byte order. Written as
                    // one 8-byte number, little-endian output would put the denominator first.
                    if (size == 8 && (entry.type == TiffIfd::Rational || entry.type == TiffIfd::SRational)) {
                        appendNumber(value, element >> 32, 4, order);
                        appendNumber(value, element & 0xFFFFFFFFu, 4, order);
                    } else {
                        appendNumber(value, element, size, order);
                    }
                }
            } else {
                value = entry.rawBytes;
            }
            // Short values sit in the field itself, left-aligned in both byte orders: a big-endian
            // Short of 6 becomes 00 06 00 00.
            if (value.size() <= 4) {
                valueFields[index] = value.leftJustified(4, '\0');
            } else {
                // TIFF wants values at even offsets, so an odd end is padded before the offset is
                // taken.
                if (out.size() % 2)
                    out.append('\0');
                QByteArray field;
                appendNumber(field, quint64(out.size() - origin), 4, order);
                valueFields[index] = field;
                out.append(value);
            }
        }
        // The recursive call starts its directory at the current end of out, so the offset has to
        // be taken after padding and right before the call.
        for (int index : childEntries) {
            if (out.size() % 2)
                out.append('\0');
            QByteArray field;
            appendNumber(field, quint64(out.size() - origin), 4, order);
            valueFields[index] = field;
            write(out, origin, *ifd.m_entries.at(index).child, order);
        }
        // Each value field is exactly four bytes long by now, so replace() overwrites in place and
        // moves none of the data behind the table.
        for (int index = 0; index < count; ++index) {
            const TiffIfd::Entry &entry = ifd.m_entries.at(index);
            const int at = start + 2 + 12 * index;
            tiffwriter::put16(out, at, entry.tag, order);
            tiffwriter::put16(out, at + 2, entry.type, order);
            tiffwriter::put32(out, at + 4, entry.count, order);
            out.replace(at + 8, 4, valueFields.at(index));
        }
    }
};

namespace tiffwriter {

QByteArray tiff(const TiffIfd &ifd0, ByteOrder order)
{
    // Two bytes of order mark, two for 42 and four for the offset make 8 bytes, so the directory
    // starts where the header says.
    QByteArray out(order == BigEndian ? "MM" : "II");
    appendNumber(out, 42, 2, order);
    appendNumber(out, 8, 4, order);
    TiffLayout::write(out, 0, ifd0, order);
    return out;
}

QByteArray exifBlock(const TiffIfd &ifd0, ByteOrder order)
{
    // The TIFF part is built on its own, so its offsets count from its order mark and not from
    // "Exif". The explicit length keeps the two zero bytes.
    return QByteArray("Exif\0\0", 6) + tiff(ifd0, order);
}

QByteArray appleMakerNote(const TiffIfd &ifd)
{
    // The 14 bytes are already in out when the directory is appended, and origin 0 makes its
    // offsets include them.
    QByteArray out("Apple iOS\0\0\x01MM", 14);
    TiffLayout::write(out, 0, ifd, BigEndian);
    return out;
}

// Overwrites existing bytes and never grows the array: offset and the byte after it must lie
// inside. The same holds for put32 with four bytes.
void put16(QByteArray &bytes, int offset, quint16 value, ByteOrder order)
{
    if (order == BigEndian)
        qToBigEndian(value, bytes.data() + offset);
    else
        qToLittleEndian(value, bytes.data() + offset);
}

void put32(QByteArray &bytes, int offset, quint32 value, ByteOrder order)
{
    if (order == BigEndian)
        qToBigEndian(value, bytes.data() + offset);
    else
        qToLittleEndian(value, bytes.data() + offset);
}

} // namespace tiffwriter
