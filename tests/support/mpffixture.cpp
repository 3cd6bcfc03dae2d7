/*
 * Assembles JPEG files that hold a second picture behind the first, along with the metadata that
 * describes such pairs. build inserts an MPF index into the primary, then appends the second
 * picture and an optional trailer, and reports the resulting positions in a Photo. The other
 * functions make the trailer, XMP packets and segments that a caller can put into the pictures
 * beforehand. Since build records sizes and offsets, the pictures must be complete before they are
 * passed in.
 */
#include "support/mpffixture.h"

#include "support/jpegsegments.h"

namespace mpf_fixture {

namespace {

// For 0x0112 this gives 01 12 in big-endian order and 12 01 otherwise.
QByteArray bytes16(quint16 value, bool bigEndian)
{
    const char b[2] = {char(bigEndian ? value >> 8 : value), char(bigEndian ? value : value >> 8)};
    return QByteArray(b, 2);
}

QByteArray bytes32(quint32 value, bool bigEndian)
{
    return bigEndian ? bytes16(quint16(value >> 16), true) + bytes16(quint16(value), true)
                     : bytes16(quint16(value), false) + bytes16(quint16(value >> 16), false);
}

// Adds no padding: value must already be exactly four bytes, or the 12-byte entry size that index
// calculates with no longer holds.
QByteArray ifdEntry(quint16 tag, quint16 type, quint32 count, const QByteArray &value, bool bigEndian)
{
    return bytes16(tag, bigEndian) + bytes16(type, bigEndian) + bytes32(count, bigEndian) + value;
}

// The index's payload with the given entries' sizes and the second picture's offset.
QByteArray index(quint32 primarySize, quint32 secondSize, quint32 secondOffset, bool bigEndian, quint32 attributes)
{
    constexpr quint16 undefinedType = 7, longType = 4;
    // Offset of the picture list from the TIFF header: 8 header bytes, a 2-byte count, three
    // 12-byte entries and the 4-byte link to a next directory make 50. Adding a directory entry
    // means changing both this 3 and the count written below.
    constexpr quint32 entriesAt = 8 + 2 + 3 * 12 + 4;
    // The explicit length is needed because the text contains a zero byte, at which a plain string
    // constructor would stop.
    QByteArray tiff = bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
    tiff += bytes32(8, bigEndian);
    tiff += bytes16(3, bigEndian);
    tiff += ifdEntry(0xb000, undefinedType, 4, QByteArray("0100"), bigEndian);
    tiff += ifdEntry(0xb001, longType, 1, bytes32(2, bigEndian), bigEndian);
    // The list is 32 bytes, two records of 16, too long for the four-byte value field, so the
    // field holds its offset instead.
    tiff += ifdEntry(0xb002, undefinedType, 32, bytes32(entriesAt, bigEndian), bigEndian);
    tiff += bytes32(0, bigEndian);
    // The representative baseline primary, then the second picture.
    tiff += bytes32(0x20030000, bigEndian) + bytes32(primarySize, bigEndian) + bytes32(0, bigEndian)
        + bytes16(0, bigEndian) + bytes16(0, bigEndian);
    tiff += bytes32(attributes, bigEndian) + bytes32(secondSize, bigEndian) + bytes32(secondOffset, bigEndian)
        + bytes16(0, bigEndian) + bytes16(0, bigEndian);
    // The signature comes before the TIFF header and is not part of the offsets, which count from
    // the header.
    return QByteArray("MPF\0", 4) + tiff;
}

// After the SOI and the APP segments that lead the JPEG.
int afterLeadingSegments(const QByteArray &jpeg)
{
    // Starts after the two SOI bytes and stops at the first marker outside E0 to EF. A leading
    // segment of length 16 moves the position from 2 to 20.
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff && uchar(jpeg[at + 1]) >= 0xe0 && uchar(jpeg[at + 1]) <= 0xef)
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    return at;
}

} // namespace

// The index states the primary's size, which includes the index itself. A placeholder with zeros
// settles that size first; the real segment is equally long because its fields have fixed widths.
Photo build(const QByteArray &primary, const QByteArray &second, const QByteArray &trailer, bool bigEndian,
            quint32 attributes)
{
    const int insertAt = afterLeadingSegments(primary);
    const QByteArray placeholder = jpegsegments::segment(0xe2, index(0, 0, 0, bigEndian, attributes));
    Photo photo;
    photo.primarySize = primary.size() + placeholder.size();
    // Skips the segment's marker and length, four bytes, and then the four-byte MPF signature,
    // arriving at the TIFF header.
    photo.indexHeader = insertAt + 4 + 4;
    photo.secondAt = photo.primarySize;
    // The second picture's offset counts from the index header, not from the file start. For a
    // 1000-byte primary with the insertion at 20, the 90-byte segment gives a primary size of
    // 1090, a header at 28 and an offset of 1062.
    const QByteArray segment = jpegsegments::segment(
        0xe2, index(quint32(photo.primarySize), quint32(second.size()), quint32(photo.secondAt - photo.indexHeader),
                    bigEndian, attributes));
    photo.bytes = primary.left(insertAt) + segment + primary.mid(insertAt) + second + trailer;
    return photo;
}

QByteArray samsungTrailer()
{
    return samsungTrailer({{0x0a01, "Image_UTC_Data", "1700000000000"}, {0x0b01, "Camera_Info", "Scene=Pier"}});
}

// Writes the blocks, then a directory that points back at them, then the directory's length and
// the end mark. Since offsets count back from the directory, the trailer can follow a file of any
// size.
QByteArray samsungTrailer(const QVector<TrailerBlock> &blocks)
{
    auto le32 = [](quint32 v) { return QByteArray(1, char(v)) + char(v >> 8) + char(v >> 16) + char(v >> 24); };
    QByteArray data;
    QVector<qint64> starts;
    for (const TrailerBlock &block : blocks) {
        // Noted before the block is appended, so it is the block's start within data.
        starts.append(data.size());
        data += QByteArray(2, '\0') + char(block.type) + char(block.type >> 8) + le32(quint32(block.name.size()))
            + block.name + block.data;
    }
    QByteArray directory = QByteArray("SEFH") + le32(0x6b) + le32(quint32(blocks.size()));
    for (int i = 0; i < blocks.size(); ++i) {
        // The 8 covers type and name length with the two zero bytes before them. In the default
        // trailer the blocks are 35 and 29 bytes, which gives distances of 64 and 29.
        const qint64 size = 8 + blocks.at(i).name.size() + blocks.at(i).data.size();
        directory += QByteArray(2, '\0') + char(blocks.at(i).type) + char(blocks.at(i).type >> 8)
            + le32(quint32(data.size() - starts.at(i))) + le32(quint32(size));
    }
    return data + directory + le32(quint32(directory.size())) + "SEFT";
}

// Returns the bare packet, not a segment. gainMapLength should be the byte size of the gain map
// picture as it is appended.
QByteArray gainMapPrimaryXmp(qint64 gainMapLength)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:Container=\"http://ns.google.com/photos/1.0/container/\" "
           "xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\" "
           "xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\" hdrgm:Version=\"1.0\">"
           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dusk</rdf:li></rdf:Alt></dc:title>"
           "<Container:Directory><rdf:Seq>"
           "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"Primary\" Item:Mime=\"image/jpeg\"/></rdf:li>"
           "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"GainMap\" Item:Mime=\"image/jpeg\" "
           "Item:Length=\""
        + QByteArray::number(gainMapLength)
        + "\"/></rdf:li></rdf:Seq></Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>";
}

QByteArray gainMapXmp(double min, double max, double gamma)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:hdrgm=\"http://ns.adobe.com/hdr-gain-map/1.0/\" hdrgm:Version=\"1.0\" "
           "hdrgm:GainMapMin=\"" + QByteArray::number(min) + "\" hdrgm:GainMapMax=\"" + QByteArray::number(max)
        + "\" hdrgm:Gamma=\"" + QByteArray::number(gamma) + "\" hdrgm:OffsetSDR=\"0.015625\" "
           "hdrgm:OffsetHDR=\"0.015625\" hdrgm:HDRCapacityMin=\"0\" hdrgm:HDRCapacityMax=\"" + QByteArray::number(max)
        + "\" hdrgm:BaseRenditionIsHDR=\"False\"/></rdf:RDF></x:xmpmeta>";
}

namespace {
// 27 characters and the terminating zero, which belongs to the signature and therefore needs the
// explicit length.
const QByteArray kIsoSignature("urn:iso:std:iso:ts:21496:-1\0", 28);
}

QByteArray isoVersionSegment()
{
    return jpegsegments::segment(0xe2, kIsoSignature + QByteArray(4, '\0'));
}

// Numbers are stored as big-endian numerators over one shared denominator, so their order in the
// payload is what identifies them. Values must stay within about 2147 either way to fit 32 bits.
QByteArray isoGainMapSegment(double min, double max, double gamma)
{
    constexpr quint32 denominator = 1000000;
    // 1/64 becomes 15625. The step through qint32 keeps a negative value as two's complement: -0.5
    // becomes FF F8 5E E0.
    const auto fraction = [](double value) { return bytes32(quint32(qint32(qRound(value * denominator))), true); };
    QByteArray payload = kIsoSignature + QByteArray(4, '\0');
    payload += char(0x08); // one channel, a common denominator
    payload += bytes32(denominator, true) + fraction(0) + fraction(max);
    payload += fraction(min) + fraction(max) + fraction(gamma) + fraction(1.0 / 64) + fraction(1.0 / 64);
    return jpegsegments::segment(0xe2, payload);
}

// A big-endian TIFF structure with a single entry at offset 8.
QByteArray orientationExif(int orientation)
{
    QByteArray tiff("MM\0*", 4);
    tiff += bytes32(8, true) + bytes16(1, true);
    // The 16-bit value sits at the front of the four-byte field and zeros fill the rest:
    // orientation 6 is written as 00 06 00 00.
    tiff += ifdEntry(0x0112, 3, 1, bytes16(quint16(orientation), true) + QByteArray(2, '\0'), true);
    tiff += bytes32(0, true);
    return jpegsegments::exifApp1(QByteArray("Exif\0\0", 6) + tiff);
}

} // namespace mpf_fixture
