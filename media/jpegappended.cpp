/*
 * Reads and rewrites the index by which a JPEG lists further pictures, a small TIFF structure in
 * an APP2 segment. Both directions rest on layoutOf, which finds the byte order and the entry list
 * and checks their bounds. Reading starts from a segment's payload, while rewriting first locates
 * the segment in the whole file and then edits it in place, so the JPEG keeps its length.
 */
#include "media/jpegappended.h"

#include "media/byteorder.h"
#include "media/cancelflag.h"
#include "media/jpegmarkers.h"

#include <QBuffer>

#include <algorithm>
#include <limits>

namespace jpeg_appended {

namespace {

// The length is given because the signature ends in a zero byte, which a plain C string would
// drop.
const QByteArray kSignature("MPF\0", 4);
constexpr quint16 kEntryTag = 0xb002;
constexpr int kEntrySize = 16;

// The TIFF structure inside an index: its byte order, and where the MP entries lie in it.
struct Layout {
    bool bigEndian = false;
    int entriesAt = -1; // from the TIFF header
    int count = 0;
    // The directory entries of the entry list and of the number of pictures (-1 when the index has none).
    int entryTagAt = -1;
    int numberTagAt = -1;
};

constexpr quint16 kNumberTag = 0xb001;

quint16 read16(const QByteArray &tiff, int at, bool bigEndian)
{
    return bigEndian ? byte_order::be16(tiff.constData() + at) : byte_order::le16(tiff.constData() + at);
}

quint32 read32(const QByteArray &tiff, int at, bool bigEndian)
{
    return bigEndian ? byte_order::be32(tiff.constData() + at) : byte_order::le32(tiff.constData() + at);
}

void write32(char *to, quint32 value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        to[i] = char(bigEndian ? value >> (24 - 8 * i) : value >> (8 * i));
}

Layout layoutOf(const QByteArray &tiff)
{
    Layout layout;
    if (tiff.size() < 8)
        return layout;
    if (tiff.startsWith(QByteArray("MM\0*", 4)))
        layout.bigEndian = true;
    else if (!tiff.startsWith(QByteArray("II*\0", 4)))
        return layout;
    const quint32 ifd = read32(tiff, 4, layout.bigEndian);
    // The offset must lie past the 8-byte header and leave room for the 2-byte entry count; this
    // also keeps the casts to int below in range.
    if (ifd < 8 || qint64(ifd) + 2 > tiff.size())
        return layout;
    const int count = read16(tiff, int(ifd), layout.bigEndian);
    int numberAt = -1;
    for (int i = 0; i < count; ++i) {
        // A directory entry takes 12 bytes: tag at 0, type at 2, value count at 4, and the value
        // or its offset at 8.
        const int at = int(ifd) + 2 + 12 * i;
        if (at + 12 > tiff.size())
            return layout;
        const quint16 tag = read16(tiff, at, layout.bigEndian);
        // Type 4 is a 32-bit integer held in the entry itself, which is what lets placeEntries
        // overwrite it with write32.
        if (tag == kNumberTag && read16(tiff, at + 2, layout.bigEndian) == 4)
            numberAt = at;
        if (tag != kEntryTag)
            continue;
        const quint32 bytes = read32(tiff, at + 4, layout.bigEndian);
        const quint32 offset = read32(tiff, at + 8, layout.bigEndian);
        // A value of at most 4 bytes would sit in the offset field itself, so it cannot be a list
        // of 16-byte entries. A list of 48 bytes gives a count of 3.
        if (bytes % kEntrySize != 0 || bytes <= 4 || qint64(offset) + bytes > tiff.size())
            return layout;
        layout.entriesAt = int(offset);
        layout.count = int(bytes / kEntrySize);
        layout.entryTagAt = at;
    }
    // Set only once the whole directory has been read; an early return leaves it at -1, and
    // placeEntries then skips that field.
    layout.numberTagAt = numberAt;
    return layout;
}

} // namespace

QVector<Entry> entries(const QByteArray &mpfPayload)
{
    QVector<Entry> found;
    if (!mpfPayload.startsWith(kSignature))
        return found;
    const QByteArray tiff = mpfPayload.mid(kSignature.size());
    const Layout layout = layoutOf(tiff);
    for (int i = 0; layout.entriesAt >= 0 && i < layout.count; ++i) {
        const int at = layout.entriesAt + kEntrySize * i;
        found.append({read32(tiff, at, layout.bigEndian), read32(tiff, at + 4, layout.bigEndian),
                      read32(tiff, at + 8, layout.bigEndian)});
    }
    return found;
}

qint64 indexHeader(const QByteArray &jpeg)
{
    if (!jpeg.startsWith("\xff\xd8"))
        return -1;
    QBuffer buffer;
    buffer.setData(jpeg);
    if (!buffer.open(QIODevice::ReadOnly))
        return -1;
    qint64 header = -1;
    const auto visit = [&](const jpeg_markers::Segment &segment) {
        // Other data, such as ICC profiles, also uses APP2 (0xe2), so the signature decides. The
        // size test makes sure a TIFF header can follow it.
        if (segment.marker != 0xe2 || segment.payloadSize < kSignature.size() + 8)
            return jpeg_markers::Step::Next;
        if (buffer.read(kSignature.size()) != kSignature)
            return jpeg_markers::Step::Next;
        // The position returned is that of the TIFF header, from which the offsets inside the
        // index are counted.
        header = segment.payloadStart + kSignature.size();
        return jpeg_markers::Step::Stop;
    };
    jpeg_markers::walk(buffer, CancelFlag(), visit, nullptr, std::numeric_limits<qint64>::max());
    return header;
}

bool placeEntries(QByteArray *jpeg, const QVector<Placed> &placed)
{
    const qint64 header = indexHeader(*jpeg);
    if (header < 0 || placed.isEmpty())
        return false;
    // The segment's length field lies just before the signature and counts its own 2 bytes: a
    // length of 90 leaves 84 bytes of TIFF data.
    const int segmentLength = byte_order::be16(jpeg->constData() + header - kSignature.size() - 2);
    const QByteArray tiff = jpeg->mid(int(header), segmentLength - 2 - kSignature.size());
    const Layout layout = layoutOf(tiff);
    if (layout.entriesAt < 0 || placed.size() > layout.count)
        return false;
    for (const Placed &picture : placed) {
        // All entry numbers are checked before the first write, so a false result leaves the JPEG
        // unchanged.
        if (picture.entry < 0 || picture.entry >= layout.count)
            return false;
    }
    // Every slot is taken from the index as read before any is written.
    char *const base = jpeg->data() + header;
    for (int i = 0; i < placed.size(); ++i) {
        // Slots are packed in the order of `placed`: keeping entries 0 and 2 of three moves slot 2
        // into slot 1. Only size and offset are replaced; the other 8 bytes of the slot travel
        // along.
        QByteArray slot = tiff.mid(layout.entriesAt + kEntrySize * placed.at(i).entry, kEntrySize);
        write32(slot.data() + 4, placed.at(i).size, layout.bigEndian);
        write32(slot.data() + 8, placed.at(i).offset, layout.bigEndian);
        std::copy(slot.constBegin(), slot.constEnd(), base + layout.entriesAt + kEntrySize * i);
    }
    // The slots no longer used are cleared, and the index says how many it lists.
    std::fill(base + layout.entriesAt + kEntrySize * placed.size(), base + layout.entriesAt + kEntrySize * layout.count,
              '\0');
    // The tag counts bytes, not pictures, so two pictures are written as 32. Even one gives 16, so
    // the field at 8 remains an offset.
    write32(base + layout.entryTagAt + 4, quint32(kEntrySize * placed.size()), layout.bigEndian);
    if (layout.numberTagAt >= 0)
        write32(base + layout.numberTagAt + 8, quint32(placed.size()), layout.bigEndian);
    return true;
}

} // namespace jpeg_appended
