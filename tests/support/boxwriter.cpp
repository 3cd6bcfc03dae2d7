/*
 * Builds media boxes from the inside out: the integer helpers produce big-endian bytes, the
 * builders string them into payloads, and box() puts a size and type in front. Since children are
 * finished byte arrays before their parent is made, the parent's size follows from their real
 * length. largeBox(), openEndedBox() and the count override of keys() depart from this to write
 * special or deliberately untrue values. SparseDevice then presents such bytes at chosen offsets
 * of a device that may be far larger than memory.
 */
#include "support/boxwriter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace boxwriter {

QByteArray be16(quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    // The length is passed explicitly because the bytes may contain zeros, which would end a C
    // string.
    return QByteArray(bytes, 2);
}

QByteArray be32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray be64(quint64 value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 8);
}

QByteArray join(std::initializer_list<QByteArray> parts)
{
    QByteArray out;
    for (const QByteArray &part : parts)
        out += part;
    return out;
}

QByteArray box(const QByteArray &type, const QByteArray &payload)
{
    Q_ASSERT(type.size() == 4);
    // The size counts its own four bytes and the type, so an empty payload gives 8 and a 10-byte
    // payload gives 18.
    return be32(quint32(8 + payload.size())) + type + payload;
}

QByteArray container(const QByteArray &type, std::initializer_list<QByteArray> children)
{
    return box(type, join(children));
}

QByteArray largeBox(const QByteArray &type, const QByteArray &payload, quint64 extraSize)
{
    // The header takes 4 + 4 + 8 = 16 bytes. A 4-byte payload with extraSize 100 announces 120
    // bytes while 20 are written.
    return be32(1) + type + be64(quint64(16 + payload.size()) + extraSize) + payload;
}

QByteArray openEndedBox(const QByteArray &type, const QByteArray &payload)
{
    // Anything appended after this box in the same range reads as part of its payload, so it
    // belongs last.
    return be32(0) + type + payload;
}

QByteArray fullBox(const QByteArray &type, quint8 version, quint32 flags, const QByteArray &payload)
{
    // The mask keeps oversized flags out of the version byte: version 1 with flags 7 becomes
    // 0x01000007.
    return box(type, be32((quint32(version) << 24) | (flags & 0xffffff)) + payload);
}

QByteArray repeatedBoxes(const QByteArray &type, int count, int payloadSize)
{
    const QByteArray one = box(type, QByteArray(payloadSize, '\0'));
    QByteArray out;
    // Reserving the full size up front avoids repeated reallocation for large counts. A count of 0
    // returns an empty array.
    out.reserve(one.size() * count);
    for (int i = 0; i < count; ++i)
        out += one;
    return out;
}

QByteArray boxOfSize(const QByteArray &type, int totalSize)
{
    Q_ASSERT(totalSize >= 8);
    // The 8 header bytes are part of the total, so a total of 8 is a bare header and 12 leaves
    // four zero bytes.
    return box(type, QByteArray(totalSize - 8, '\0'));
}

QByteArray ftyp(const QByteArray &majorBrand, quint32 minorVersion, const QVector<QByteArray> &compatibleBrands)
{
    // No brand count is written; a reader works it out from the box size. The default arguments
    // give 8 + 4 + 4 + 2 * 4 = 24 bytes.
    QByteArray payload = majorBrand + be32(minorVersion);
    for (const QByteArray &brand : compatibleBrands)
        payload += brand;
    return box("ftyp", payload);
}

namespace {

QByteArray matrixBytes(const Matrix &matrix)
{
    Q_ASSERT(matrix.size() == 9);
    QByteArray out;
    // The cast keeps the two's complement bits, so -0x10000 is written as ff ff 00 00.
    for (qint32 value : matrix)
        out += be32(quint32(value));
    return out;
}

} // namespace

QByteArray mvhd(quint8 version, quint64 creationTime, quint32 timeScale, quint64 duration)
{
    QByteArray payload;
    // The creation time also fills the modification field. Versions other than 1 use the 32-bit
    // layout, which keeps the low 32 bits of times and duration. The finished box is 108 bytes
    // long in that layout and 120 in version 1.
    if (version == 1)
        payload = be64(creationTime) + be64(creationTime) + be32(timeScale) + be64(duration);
    else
        payload = be32(quint32(creationTime)) + be32(quint32(creationTime)) + be32(timeScale) + be32(quint32(duration));
    payload += be32(0x10000);            // preferred rate 1.0
    payload += be16(0x100);              // preferred volume 1.0
    payload += QByteArray(10, '\0');     // reserved
    payload += matrixBytes(rotationMatrix(0));
    payload += QByteArray(24, '\0');     // pre-defined
    payload += be32(2);                  // next track id
    return fullBox("mvhd", version, 0, payload);
}

Matrix rotationMatrix(int degrees)
{
    // Both constants mean 1.0, but in different fixed-point formats: 16 fraction bits here and 30
    // for the last matrix element.
    const qint32 one = 0x10000;
    const qint32 w = 0x40000000;
    switch (degrees) {
    case 90:
        // With x' = a*x + c*y and y' = b*x + d*y, the point (1, 0) goes to (0, 1). As y points
        // down on screen, that is a clockwise quarter turn.
        return {0, one, 0, -one, 0, 0, 0, 0, w};
    case 180:
        return {-one, 0, 0, 0, -one, 0, 0, 0, w};
    case 270:
        return {0, -one, 0, one, 0, 0, 0, 0, w};
    // Any other angle, 0 included, yields the identity matrix.
    default:
        return {one, 0, 0, 0, one, 0, 0, 0, w};
    }
}

QByteArray tkhd(quint8 version, quint32 width, quint32 height, const Matrix &matrix, quint32 trackId)
{
    QByteArray payload;
    // The order is creation time, modification time, track id, reserved word, duration. Version 1
    // widens the times and the duration but not the two words between them.
    if (version == 1)
        payload = be64(0) + be64(0) + be32(trackId) + be32(0) + be64(0);
    else
        payload = be32(0) + be32(0) + be32(trackId) + be32(0) + be32(0);
    payload += QByteArray(8, '\0');      // reserved
    payload += be16(0) + be16(0);        // layer, alternate group
    payload += be16(0) + be16(0);        // volume, reserved
    payload += matrixBytes(matrix);
    // Sizes are 16.16 fixed point, so 1920 is written as 0x07800000. Values must stay below 65536
    // to survive the shift.
    payload += be32(width << 16) + be32(height << 16);
    return fullBox("tkhd", version, 7, payload);
}

QByteArray hdlr(const QByteArray &handlerType, const QByteArray &name)
{
    // The name ends with a zero byte, so an empty name still contributes one byte.
    return fullBox("hdlr", 0, 0, be32(0) + handlerType + QByteArray(12, '\0') + name + '\0');
}

QByteArray trak(const QByteArray &trackHeader, const QByteArray &handlerType,
                std::initializer_list<QByteArray> extraChildren)
{
    return box("trak", trackHeader + container("mdia", {hdlr(handlerType)}) + join(extraChildren));
}

QByteArray tref(const QByteArray &referenceType, const QVector<quint32> &trackIds)
{
    QByteArray ids;
    for (quint32 id : trackIds)
        ids += be32(id);
    // The ids are packed without a count: two ids make a 16-byte reference box inside a 24-byte
    // "tref".
    return container("tref", {box(referenceType, ids)});
}

QByteArray chpl(const QVector<QPair<quint64, QByteArray>> &chapters)
{
    // The chapter count and each title length take a single byte, which limits a list to 255
    // chapters and a title to 255 bytes.
    QByteArray payload = be32(0) + char(chapters.size());
    for (const auto &chapter : chapters)
        payload += be64(chapter.first) + char(chapter.second.size()) + chapter.second;
    return fullBox("chpl", 1, 0, payload);
}

QByteArray keys(const QVector<Key> &entries, qint64 countOverride)
{
    // A negative override means "use the real count", so 0 can be written as a false count too.
    // Each entry's size covers itself and the namespace: a 38-byte name gives 46.
    QByteArray payload = be32(quint32(countOverride >= 0 ? countOverride : entries.size()));
    for (const Key &key : entries)
        payload += be32(quint32(8 + key.second.size())) + key.first + key.second;
    return fullBox("keys", 0, 0, payload);
}

QByteArray dataBox(quint32 typeWord, const QByteArray &value)
{
    return box("data", be32(typeWord) + be32(0) + value);
}

QByteArray ilstItem(quint32 keyIndex, std::initializer_list<QByteArray> values)
{
    // The index takes the place of the four-character type; be32() supplies exactly the four bytes
    // box() asserts.
    return box(be32(keyIndex), join(values));
}

QByteArray meta(std::initializer_list<QByteArray> children, bool versionWord)
{
    return box("meta", (versionWord ? be32(0) : QByteArray()) + join(children));
}

QByteArray contentIdentifierMeta(const QByteArray &identifier, bool versionWord)
{
    // The item's index 1 points at the first and only entry of "keys", so the two must stay in
    // step.
    return meta({hdlr("mdta", QByteArray()), keys({{"mdta", "com.apple.quicktime.content.identifier"}}),
                 container("ilst", {ilstItem(1, {dataBox(1, identifier)})})},
                versionWord);
}

QByteArray moov(quint32 timeScale, quint32 duration, const QVector<MovieTrack> &tracks,
                std::initializer_list<QByteArray> extraChildren)
{
    QByteArray payload = mvhd(0, 0, timeScale, duration);
    quint32 trackId = 1;
    // Track ids follow the order of the vector, starting at 1, so a caller can refer to a track by
    // its position.
    for (const MovieTrack &track : tracks)
        payload += trak(tkhd(0, track.width, track.height, rotationMatrix(track.rotation), trackId++), track.handlerType);
    return box("moov", payload + join(extraChildren));
}

QByteArray minimalMovie(const QByteArray &moovBox, int mdatPayload)
{
    return ftyp() + moovBox + box("mdat", QByteArray(mdatPayload, '\x5a'));
}

SparseDevice::SparseDevice(qint64 size, QObject *parent)
    : QIODevice(parent)
    , m_size(size)
{
}

void SparseDevice::place(qint64 offset, const QByteArray &bytes)
{
    Q_ASSERT(offset >= 0 && offset + bytes.size() <= m_size);
    // A segment placed at an offset already in use replaces the earlier one.
    m_segments.insert(offset, bytes);
}

qint64 SparseDevice::size() const
{
    return m_size;
}

qint64 SparseDevice::readData(char *data, qint64 maxSize)
{
    const qint64 from = pos();
    // At or beyond the end this gives 0, never a negative count; a read crossing the end is cut
    // short.
    const qint64 count = std::max<qint64>(0, std::min(maxSize, m_size - from));
    std::memset(data, 0, size_t(count));
    // Lays the overlapping part of each segment over the zeros. The map runs in ascending offset
    // order, so where segments overlap, the one starting later wins.
    for (auto it = m_segments.cbegin(); it != m_segments.cend(); ++it) {
        const qint64 segStart = it.key();
        const qint64 segEnd = segStart + it.value().size();
        // Reading 10 bytes from 100 with a 20-byte segment at 105 gives lo = 105 and hi = 110:
        // five bytes go to data + 5 from the segment's start. Without overlap lo is not below hi
        // and nothing is copied.
        const qint64 lo = std::max(from, segStart);
        const qint64 hi = std::min(from + count, segEnd);
        if (lo < hi)
            std::memcpy(data + (lo - from), it.value().constData() + (lo - segStart), size_t(hi - lo));
    }
    // Zeros from the gaps count as well.
    m_served += count;
    return count;
}

} // namespace boxwriter
