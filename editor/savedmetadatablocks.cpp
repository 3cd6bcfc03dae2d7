/*
 * Takes apart the metadata blocks of JPEG and PNG files and builds such blocks for an encoded
 * copy. Reading walks the segments or chunks and collects raw payloads; separate steps join the
 * ICC and extended XMP pieces and check them against the counts, lengths and digest they carry.
 * Writing builds complete segments or chunks, which the inserting functions splice in near the
 * front of the file. Only constants are shared: readers move the given device on from where it
 * stands, which must be the start of the picture, and writers change the given bytes in place.
 * Damage comes back as flags or empty results.
 */
#include "editor/savedmetadatablocks.h"

#include "media/byteorder.h"
#include "media/jpegmarkers.h"

#include <QCryptographicHash>
#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

namespace saved_metadata::blocks {

namespace {

// The signatures that open the payloads of the segments read here.
const QByteArray kExifSignature("Exif\0\0", 6);
// The lengths are given because the closing zero byte belongs to the signature; built from the
// literal alone, the array would end before it.
const QByteArray kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kXmpExtensionSignature("http://ns.adobe.com/xmp/extension/\0", 35);
const QByteArray kPhotoshopSignature("Photoshop 3.0\0", 14);
const QByteArray kIccSignature("ICC_PROFILE\0", 12);
const QByteArray kMpfSignature("MPF\0", 4);
const QByteArray kJfifSignature("JFIF\0", 5);
const QByteArray kJfxxSignature("JFXX\0", 5);
const QByteArray kAdobeSignature("Adobe");

// The signature, the GUID, the full length and the offset before each part of an extension.
constexpr int kExtensionHeader = 35 + 32 + 4 + 4;
// A segment holds 65,533 bytes after its length field; the parts stay a little below that.
constexpr int kExtensionPart = 65400;

QByteArray bigEndianBytes(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// The length field counts its own two bytes but not the marker: a payload of 300 bytes gives 302,
// stored as 01 2e. The field has 16 bits, so a payload may hold at most 65,533 bytes, and callers
// with more must cut it first.
QByteArray segment(uchar marker, const QByteArray &payload)
{
    const int length = payload.size() + 2;
    return QByteArray(1, char(0xff)) + char(marker) + char(length >> 8) + char(length & 0xff) + payload;
}

} // namespace

// Sorts the APP and comment segments by the signature that opens their payload. Of the EXIF, XMP
// and MPF blocks the first that is not empty is taken, while Photoshop, ICC and extended XMP
// pieces are all collected, as one block may span several segments. The result of the walk is not
// looked at, so whatever was gathered before a failure is still returned.
JpegSegments readJpegSegments(QIODevice *device)
{
    JpegSegments segments;
    if (device->read(2) != QByteArray("\xff\xd8", 2))
        return segments;
    segments.isJpeg = true;
    // Every segment up to the scan, however far: an extended XMP can run to megabytes.
    const auto visit = [&segments, device](const jpeg_markers::Segment &segment) {
        const uchar code = segment.marker;
        // Only APP0 to APP15 and comments are read; tables and frame headers are passed over
        // without loading their payload.
        if ((code < 0xe0 || code > 0xef) && code != 0xfe)
            return jpeg_markers::Step::Next;
        QByteArray payload;
        if (!jpeg_markers::readPayload(*device, segment, &payload))
            return jpeg_markers::Step::Fail;
        if (code == 0xe1 && payload.startsWith(kExifSignature)) {
            ++segments.exifCount;
            if (segments.exif.isEmpty())
                segments.exif = payload.mid(kExifSignature.size());
        } else if (code == 0xe1 && payload.startsWith(kXmpSignature)) {
            if (segments.xmp.isEmpty())
                segments.xmp = payload.mid(kXmpSignature.size());
        } else if (code == 0xe1 && payload.startsWith(kXmpExtensionSignature)) {
            // After the 35 bytes of signature come the GUID (32), the full length at 67 and the
            // offset at 71, so the data starts at 75. A part with no data is dropped.
            if (payload.size() > kExtensionHeader) {
                XmpExtensionPart part;
                part.guid = payload.mid(35, 32);
                part.fullLength = byte_order::be32(payload, 67);
                part.offset = byte_order::be32(payload, 71);
                part.data = payload.mid(kExtensionHeader);
                segments.xmpExtension.append(part);
            }
        } else if (code == 0xed && payload.startsWith(kPhotoshopSignature)) {
            // Joined in file order with nothing between, because a resource may begin in one
            // segment and end in the next.
            segments.photoshop += payload.mid(kPhotoshopSignature.size());
        } else if (code == 0xe2 && payload.startsWith(kIccSignature)) {
            if (payload.size() > 14) {
                // Byte 12 is the chunk's number, counted from 1, and byte 13 the number of chunks.
                // Each chunk goes to its own place whatever order the segments come in: if only
                // chunk 3 is there, the list has three entries and the first two stay empty, which
                // joinedIccProfile() takes as damage.
                const int sequence = uchar(payload[12]);
                segments.iccCount = std::max(segments.iccCount, int(uchar(payload[13])));
                if (sequence >= 1) {
                    if (segments.iccChunks.size() < sequence)
                        segments.iccChunks.resize(sequence);
                    segments.iccChunks[sequence - 1] = payload.mid(14);
                }
            }
        } else if (code == 0xe2 && payload.startsWith(kMpfSignature)) {
            ++segments.mpfCount;
            if (segments.mpf.isEmpty()) {
                // Kept with its signature and with its position in the file, since the offsets in
                // an MPF index are counted from a point inside this segment.
                segments.mpf = payload;
                segments.mpfPayloadStart = segment.payloadStart;
            }
        } else if (code == 0xfe) {
            if (segments.comment.isEmpty())
                segments.comment = payload;
            // Every comment is kept here, the empty ones too; the single field above holds the
            // first that has text.
            segments.comments.append(payload);
        } else if (code == 0xe0 && payload.startsWith(kJfifSignature)) {
            // The thumbnail's width and height follow the version, the units and the densities.
            if (payload.size() > 13 && payload[12] != 0 && payload[13] != 0)
                segments.jfifThumbnail = true;
        } else if (code == 0xe0 && payload.startsWith(kJfxxSignature)) {
            segments.jfifThumbnail = true;
        } else if (!(code == 0xee && payload.startsWith(kAdobeSignature))) {
            // What no branch above knows is stored as a whole segment, marker and length included,
            // ready for insertJpegSegments(). Adobe's APP14 is held back: it states the colour
            // transform of the coded data it came with and would misdescribe another picture's.
            segments.makerSegments.append(jpegSegment(code, payload));
        }
        return jpeg_markers::Step::Next;
    };
    jpeg_markers::walk(*device, CancelFlag(), visit, nullptr, std::numeric_limits<qint64>::max());
    return segments;
}

// No profile at all is an empty result without damage; an empty result with `damaged` set means
// that chunks were found but do not make a profile.
QByteArray joinedIccProfile(const JpegSegments &segments, bool *damaged)
{
    *damaged = false;
    if (segments.iccChunks.isEmpty())
        return QByteArray();
    QByteArray profile;
    for (const QByteArray &chunk : segments.iccChunks) {
        if (chunk.isEmpty()) {
            *damaged = true;
            return QByteArray();
        }
        profile += chunk;
    }
    // Catches chunks missing at the end, which leave no empty entry: with chunks 1 and 2 of 3 the
    // list has two entries against a count of 3.
    if (segments.iccChunks.size() != segments.iccCount || !isIccProfile(profile)) {
        *damaged = true;
        return QByteArray();
    }
    return profile;
}

// The size in the header must equal the bytes at hand exactly, so both a cut profile and one with
// bytes added are refused. The least size, 132, is the 128-byte header and the four-byte tag
// count.
bool isIccProfile(const QByteArray &profile)
{
    // The header: the profile's size, and the signature "acsp" at byte 36.
    return profile.size() >= 132 && byte_order::be32(profile, 0) == quint32(profile.size())
        && profile.mid(36, 4) == "acsp";
}

// The digest is the name of the extension and its checksum at once: 32 upper-case hex digits, just
// the width of the GUID field in each part's header.
QByteArray xmpExtensionGuid(const QByteArray &extension)
{
    return QCryptographicHash::hash(extension, QCryptographicHash::Md5).toHex().toUpper();
}

// Joins the parts that carry `guid`; parts of other extensions are passed over. `damaged` is set
// at the start and cleared only on success, so every early return reports damage, as does a call
// for which no part matches.
QByteArray joinedXmpExtension(const QVector<XmpExtensionPart> &parts, const QByteArray &guid, bool *damaged)
{
    *damaged = true;
    quint32 fullLength = 0;
    std::map<quint32, QByteArray> byOffset;
    for (const XmpExtensionPart &part : parts) {
        if (part.guid.compare(guid, Qt::CaseInsensitive) != 0)
            continue;
        if (fullLength == 0)
            fullLength = part.fullLength;
        if (part.fullLength != fullLength)
            return QByteArray();
        // The map sorts by offset, so the order of the segments does not matter, and a part
        // repeated at the same offset replaces the earlier one instead of doubling the data.
        byOffset[part.offset] = part.data;
    }
    // A length past what a JPEG's segments can carry is not believed.
    if (fullLength == 0 || fullLength > 256u << 20)
        return QByteArray();
    QByteArray joined;
    for (const auto &entry : byOffset) {
        // Each part must start where the one before ended: after a first part of 65,400 bytes the
        // next offset has to be 65400.
        if (entry.first != quint32(joined.size()))
            return QByteArray(); // a gap or an overlap
        joined += entry.second;
    }
    if (quint32(joined.size()) != fullLength || xmpExtensionGuid(joined).compare(guid, Qt::CaseInsensitive) != 0)
        return QByteArray();
    *damaged = false;
    return joined;
}

// Photoshop image resources.

namespace {

const QByteArray kResourceSignatures[] = {"8BIM", "PHUT", "AgHg", "DCSR", "MeSa"};
// Signature, ID, the shortest name (a zero length byte and its pad) and the data size.
constexpr int kResourceHeader = 4 + 2 + 2 + 4;
// A segment holds 65,533 bytes after its length field, the signature included.
constexpr int kPhotoshopPart = 65533 - 14;

bool isResourceSignature(const QByteArray &bytes)
{
    return std::any_of(std::begin(kResourceSignatures), std::end(kResourceSignatures),
                       [&bytes](const QByteArray &signature) { return bytes == signature; });
}

// The offset after the last APP segment that leads a JPEG, or after the standard XMP segment when
// `afterXmp` is set and there is one.
int leadingSegmentsEnd(const QByteArray &jpeg, bool afterXmp)
{
    // Starts behind the two-byte SOI marker, which is also the answer when no APP segment follows
    // it.
    int insertAt = 2;
    for (int at = 2; at + 4 <= jpeg.size() && uchar(jpeg.at(at)) == 0xff;) {
        const uchar code = uchar(jpeg.at(at + 1));
        if (code < 0xe0 || code > 0xef)
            break;
        const int length = byte_order::be16(jpeg, at + 2);
        const bool standardXmp = code == 0xe1 && jpeg.mid(at + 4, kXmpSignature.size()) == kXmpSignature;
        // The stored length leaves out the two marker bytes: a segment at 2 with length 16 ends at
        // 20.
        at += 2 + length;
        insertAt = at;
        if (afterXmp && standardXmp)
            break;
    }
    // A damaged length may point past the end of the data, and the result is used as a position to
    // insert at.
    return std::min(insertAt, int(jpeg.size()));
}

} // namespace

// `segments` must be complete, with markers and lengths. They go behind the last leading APP
// segment, so APP segments inserted by a later call follow those of an earlier one; a comment ends
// the leading run, and later insertions land before it.
bool insertJpegSegments(QByteArray *jpeg, const QByteArray &segments)
{
    if (!jpeg->startsWith("\xff\xd8"))
        return false;
    jpeg->insert(leadingSegmentsEnd(*jpeg, false), segments);
    return true;
}

QByteArray jpegSegment(uchar marker, const QByteArray &payload)
{
    return segment(marker, payload);
}

bool isPhotoshopThumbnail(quint16 id)
{
    return id == 0x0409 || id == 0x040c;
}

// In decimal, 2000 to 2998 are the saved paths and 2999 names the clipping path, which would point
// at nothing once the paths are gone.
bool isPhotoshopPath(quint16 id)
{
    return (id >= 0x07d0 && id <= 0x0bb6) || id == 0x0bb7 || id == 0x0bb8;
}

// Appends to `resources` without clearing it; on false, the resources read before the damage stay
// in the list.
bool readPhotoshopResources(const QByteArray &block, QVector<PhotoshopResource> *resources)
{
    int at = 0;
    while (at < block.size()) {
        const int left = block.size() - at;
        if (left < kResourceHeader || !isResourceSignature(block.mid(at, 4))) {
            // A tail too short for a resource header is accepted whatever it holds; a longer one
            // without a known signature only when it is all zeros.
            const bool padding = left < kResourceHeader || std::all_of(block.constBegin() + at, block.constEnd(),
                                                                       [](char c) { return c == 0; });
            return padding;
        }
        PhotoshopResource resource;
        resource.signature = block.mid(at, 4);
        resource.id = byte_order::be16(block, at + 4);
        const int nameLength = uchar(block.at(at + 6));
        // The length byte and the name together are padded to an even size: a name of 4 letters
        // takes 6 bytes, one of 5 letters also 6, an empty one 2.
        const int nameSize = (1 + nameLength + 1) & ~1;
        const int sizeAt = at + 6 + nameSize;
        if (sizeAt + 4 > block.size())
            return false;
        const quint32 size = byte_order::be32(block, sizeAt);
        // Compared with what is left rather than added to the position, so that a huge size cannot
        // overflow the sum.
        if (size > quint32(block.size() - sizeAt - 4))
            return false;
        // Kept with its length byte and padding, so photoshopBlock() can write it back unchanged.
        resource.name = block.mid(at + 6, nameSize);
        resource.data = block.mid(sizeAt + 4, int(size));
        resources->append(resource);
        // Data of odd size is followed by a pad byte that its size does not count. If the pad is
        // missing at the very end, the position passes the end and the loop simply stops.
        at = sizeAt + 4 + int(size) + int(size & 1);
    }
    return true;
}

// The reverse of readPhotoshopResources(). A resource's name must be in the stored form, length
// byte and padding included, or empty for none.
QByteArray photoshopBlock(const QVector<PhotoshopResource> &resources)
{
    QByteArray block;
    for (const PhotoshopResource &resource : resources) {
        block += resource.signature;
        block += char(resource.id >> 8);
        block += char(resource.id & 0xff);
        block += resource.name.isEmpty() ? QByteArray(2, '\0') : resource.name;
        block += bigEndianBytes(quint32(resource.data.size()));
        block += resource.data;
        if (resource.data.size() & 1)
            block += '\0';
    }
    return block;
}

// An empty block is a success that changes nothing; false means only that the data is no JPEG.
bool insertPhotoshopBlock(QByteArray *jpeg, const QByteArray &block)
{
    if (!jpeg->startsWith(QByteArray("\xff\xd8", 2)))
        return false;
    if (block.isEmpty())
        return true;
    QByteArray segments;
    // Cut by size alone, without regard to where resources end: 70,000 bytes become parts of
    // 65,519 and 4,481. Readers join the parts again, so they are inserted together and in order.
    for (int offset = 0; offset < block.size(); offset += kPhotoshopPart)
        segments += segment(0xed, kPhotoshopSignature + block.mid(offset, kPhotoshopPart));
    jpeg->insert(leadingSegmentsEnd(*jpeg, false), segments);
    return true;
}

// `guid` must be the 32 digits that xmpExtensionGuid() gives for `extension`, and the ones the
// standard packet names; joinedXmpExtension() refuses the parts otherwise.
bool insertXmpExtension(QByteArray *jpeg, const QByteArray &extension, const QByteArray &guid)
{
    if (!jpeg->startsWith(QByteArray("\xff\xd8", 2)))
        return false;
    // After the standard packet, else after the last leading APP segment.
    const int insertAt = leadingSegmentsEnd(*jpeg, true);
    QByteArray segments;
    const QByteArray header = kXmpExtensionSignature + guid + bigEndianBytes(quint32(extension.size()));
    // The offset counts bytes of the extension, not of the file: 150,000 bytes give parts at 0,
    // 65400 and 130800, the last with 19,200 bytes.
    for (int offset = 0; offset < extension.size(); offset += kExtensionPart)
        segments += segment(0xe1, header + bigEndianBytes(quint32(offset)) + extension.mid(offset, kExtensionPart));
    jpeg->insert(insertAt, segments);
    return true;
}

// PNG text chunks.

namespace {

// The array also holds the literal's closing zero, so users take just 8 bytes of it.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// More than any metadata a PNG chunk holds: a stream that inflates past it is not believed.
constexpr int kInflatedLimit = 256 << 20;

// A zlib stream, inflated into `bytes`; false when it is damaged or cut short, which an empty text is not.
bool inflate(const QByteArray &stream, QByteArray *bytes)
{
    bytes->clear();
    z_stream zlib{};
    if (inflateInit(&zlib) != Z_OK)
        return false;
    zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    zlib.avail_in = uInt(stream.size());
    char buffer[16384];
    int status = Z_OK;
    // A stream that passes the limit leaves the loop with the status still Z_OK and so counts as
    // damaged.
    while (status == Z_OK && bytes->size() <= kInflatedLimit) {
        zlib.next_out = reinterpret_cast<Bytef *>(buffer);
        zlib.avail_out = sizeof buffer;
        // Z_BUF_ERROR once the input ends before the stream does.
        status = ::inflate(&zlib, Z_NO_FLUSH);
        // Added before the status is judged, so a damaged stream leaves in `bytes` what could be
        // inflated up to the damage.
        bytes->append(buffer, int(sizeof buffer - zlib.avail_out));
    }
    inflateEnd(&zlib);
    return status == Z_STREAM_END;
}

// A zlib stream, inflated; empty when it is damaged.
QByteArray inflate(const QByteArray &stream)
{
    QByteArray bytes;
    return inflate(stream, &bytes) ? bytes : QByteArray();
}

// What a tEXt, zTXt or iTXt chunk says; false when it is damaged.
bool decodePngText(PngText *chunk)
{
    const QByteArray &data = chunk->data;
    const int end = data.indexOf('\0');
    if (end <= 0)
        return false;
    // Set before anything else is checked, so that a chunk damaged further on can still be named
    // by its keyword.
    chunk->keyword = QString::fromLatin1(data.left(end));
    if (chunk->type == "tEXt") {
        chunk->text = QString::fromLatin1(data.mid(end + 1));
        return true;
    }
    if (chunk->type == "zTXt") {
        if (data.size() < end + 2 || data.at(end + 1) != 0)
            return false;
        QByteArray text;
        const bool inflated = inflate(data.mid(end + 2), &text);
        chunk->text = QString::fromLatin1(text);
        // A chunk that ends right after the method byte has no stream to inflate and is taken as
        // an empty text, not as damage.
        return inflated || data.size() == end + 2;
    }
    // iTXt: compression flag and method, language tag, translated keyword, UTF-8 text.
    if (data.size() < end + 3)
        return false;
    const bool compressed = data.at(end + 1) != 0;
    // With the keyword "Title" the zero is at 5, the flag at 6, the method at 7 and the language
    // starts at 8. If the language and the translated keyword are empty, their zeros are at 8 and
    // 9 and the text starts at 10.
    const int languageEnd = data.indexOf('\0', end + 3);
    if (languageEnd > end + 3)
        chunk->language = QString::fromLatin1(data.mid(end + 3, languageEnd - end - 3));
    const int translatedEnd = languageEnd < 0 ? -1 : data.indexOf('\0', languageEnd + 1);
    if (translatedEnd < 0)
        return false;
    QByteArray text = data.mid(translatedEnd + 1);
    const bool inflated = !compressed || inflate(data.mid(translatedEnd + 1), &text);
    chunk->text = QString::fromUtf8(text);
    return inflated;
}

const char kRawProfile[] = "Raw profile type ";

// The keywords under which the metadata library keeps EXIF, IPTC and XMP in a PNG; it writes those itself.
bool heldByLibrary(const QString &keyword)
{
    // The prefix covers the Photoshop profile too, so code that must treat that one differently
    // asks isPhotoshopProfile() as well.
    return keyword.startsWith(QLatin1String(kRawProfile)) || keyword == QLatin1String("XML:com.adobe.xmp");
}

// The profile ImageMagick keeps Photoshop resources in, which the library neither reads nor writes.
bool isPhotoshopProfile(const QString &keyword)
{
    return keyword.compare(QLatin1String(kRawProfile) + QLatin1String("8bim"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Hands `take` the type and data of the chunks `wanted` picks, in file order, up to IEND or the
// first damage. The checksums are skipped, not compared. The device must be able to seek and know
// its size.
void forEachPngChunk(QIODevice *device, const std::function<bool(const QByteArray &)> &wanted,
                     const std::function<void(const QByteArray &, const QByteArray &)> &take)
{
    if (device->read(8) != QByteArray(kPngSignature, 8))
        return;
    for (;;) {
        const QByteArray header = device->read(8);
        if (header.size() != 8)
            break;
        const quint32 length = byte_order::be32(header.constData());
        const QByteArray type = header.mid(4);
        // The length is held against what the device has left before anything is read, so a
        // damaged one does not ask for gigabytes.
        if (type == "IEND" || qint64(length) > device->size() - device->pos())
            break;
        if (!wanted(type)) {
            if (!device->seek(device->pos() + qint64(length) + 4))
                break;
            continue;
        }
        const QByteArray data = device->read(qint64(length));
        if (data.size() != int(length) || !device->seek(device->pos() + 4))
            break;
        take(type, data);
    }
}

namespace {

bool isTextChunk(const QByteArray &type)
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

// A raw profile as ImageMagick and the metadata library store it in a text chunk: a line feed, the profile's
// name, a line feed, its length in decimal, and its bytes in hex over many lines. Null when damaged.
QByteArray rawProfile(const QString &text)
{
    // The text opens with a line feed, so the first line is empty, the name is the second and the
    // length the third, at index 2.
    const QStringList head = text.section(QLatin1Char('\n'), 0, 3).split(QLatin1Char('\n'));
    bool ok = false;
    const int length = head.value(2).trimmed().toInt(&ok);
    if (head.size() < 3 || !ok || length < 0)
        return QByteArray();
    QByteArray hex = text.section(QLatin1Char('\n'), 3).toLatin1();
    hex = hex.simplified().replace(' ', QByteArray());
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex() skips characters that are no hex digits instead of failing; comparing the size
    // with the stated length is what finds the damage.
    return bytes.size() == length ? bytes : QByteArray();
}

} // namespace

// The forms in which a chunk's content can be searched: first the data as stored, then the decoded
// text if it may be compressed, then the bytes that a raw profile spells in hex.
QByteArrayList pngChunkContents(const QByteArray &type, const QByteArray &data)
{
    QByteArrayList contents{data};
    if (!isTextChunk(type))
        return contents;
    PngText chunk;
    chunk.type = type;
    chunk.data = data;
    // The result is not needed: of a damaged chunk, whatever was decoded is still given.
    decodePngText(&chunk);
    if (type != "tEXt")
        contents.append(chunk.type == "iTXt" ? chunk.text.toUtf8() : chunk.text.toLatin1());
    if (chunk.keyword.startsWith(QLatin1String(kRawProfile)))
        contents.append(rawProfile(chunk.text));
    return contents;
}

// The bits set in `damaged` have the values of the Part flags: 1 EXIF, 2 IPTC, 4 XMP, 8 ICC, 0x40
// Photoshop. Of several blocks of one kind the first readable one is taken, whether it stands in a
// chunk of its own or in a raw profile; a damaged one sets its bit even when another could be
// read.
PngMetadata readPngMetadata(QIODevice *device)
{
    PngMetadata metadata;
    const auto wanted = [](const QByteArray &type) { return type == "eXIf" || type == "iCCP" || isTextChunk(type); };
    forEachPngChunk(device, wanted, [&metadata](const QByteArray &type, const QByteArray &data) {
        if (type == "eXIf") {
            if (metadata.exif.isEmpty())
                metadata.exif = data;
            return;
        }
        if (type == "iCCP") {
            // Name, zero byte, compression method, zlib stream.
            const int end = data.indexOf('\0');
            const QByteArray profile = end > 0 ? inflate(data.mid(end + 2)) : QByteArray();
            if (!isIccProfile(profile))
                metadata.damaged |= 8;
            else if (metadata.iccProfile.isEmpty())
                metadata.iccProfile = profile;
            return;
        }
        PngText chunk;
        chunk.type = type;
        chunk.data = data;
        const bool read = decodePngText(&chunk);
        const QString keyword = chunk.keyword.toLower();
        if (chunk.keyword == QLatin1String("XML:com.adobe.xmp")) {
            if (!read)
                metadata.damaged |= 4;
            else if (metadata.xmp.isEmpty())
                metadata.xmp = chunk.text.toUtf8();
        } else if (keyword == QLatin1String("raw profile type exif") || keyword == QLatin1String("raw profile type app1")) {
            QByteArray exif = read ? rawProfile(chunk.text) : QByteArray();
            // A raw profile may carry the JPEG signature, perhaps after a few bytes of segment
            // header. It is cut off so that the result starts at the TIFF header, as in an eXIf
            // chunk. A match at 16 or later would lie within the data and is left alone.
            const int tiff = exif.indexOf(kExifSignature);
            if (tiff >= 0 && tiff < 16)
                exif = exif.mid(tiff + kExifSignature.size());
            if (exif.isEmpty())
                metadata.damaged |= 1;
            else if (metadata.exif.isEmpty())
                metadata.exif = exif;
        } else if (keyword == QLatin1String("raw profile type xmp")) {
            const QByteArray xmp = read ? rawProfile(chunk.text) : QByteArray();
            if (xmp.isEmpty())
                metadata.damaged |= 4;
            else if (metadata.xmp.isEmpty())
                metadata.xmp = xmp;
        } else if (keyword == QLatin1String("raw profile type iptc")) {
            const QByteArray iptc = read ? rawProfile(chunk.text) : QByteArray();
            if (iptc.isEmpty())
                metadata.damaged |= 2;
            else if (metadata.iptc.isEmpty())
                metadata.iptc = iptc;
        } else if (isPhotoshopProfile(chunk.keyword)) {
            const QByteArray photoshop = read ? rawProfile(chunk.text) : QByteArray();
            if (photoshop.isEmpty())
                metadata.damaged |= 0x40;
            else if (metadata.photoshop.isEmpty())
                metadata.photoshop = photoshop;
        }
    });
    return metadata;
}

// Returns the text chunks that are not metadata profiles, repeated keywords included; those that
// do not decode add their keyword to `damaged`.
QVector<PngText> readPngText(QIODevice *device, QStringList *damaged)
{
    QVector<PngText> chunks;
    forEachPngChunk(device, isTextChunk, [&chunks, damaged](const QByteArray &type, const QByteArray &data) {
        PngText chunk;
        chunk.type = type;
        chunk.data = data;
        const bool read = decodePngText(&chunk);
        if (heldByLibrary(chunk.keyword))
            return;
        if (read)
            chunks.append(chunk);
        else
            damaged->append(chunk.keyword);
    });
    return chunks;
}

// The checksum covers the type and the data but not the length, hence the two joined first.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray typed = type + data;
    const uLong crc = ::crc32(0L, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndianBytes(quint32(data.size())) + typed + bigEndianBytes(quint32(crc));
}

QByteArray rawProfileChunk(const QByteArray &name, const QByteArray &bytes)
{
    // As ImageMagick writes it: the length right-aligned in eight places, then 36 bytes to a line.
    QByteArray text = '\n' + name + '\n' + QByteArray::number(bytes.size()).rightJustified(8, ' ') + '\n';
    // 36 bytes are 72 digits, so 100 bytes make lines of 72, 72 and 56 digits.
    const QByteArray hex = bytes.toHex();
    for (int at = 0; at < hex.size(); at += 72)
        text += hex.mid(at, 72) + '\n';
    // The two zero bytes end the keyword and name the compression method. qCompress() puts a
    // four-byte size before the zlib stream, which a PNG does not have, so it is cut off.
    return pngChunk("zTXt", kRawProfile + name + QByteArray(2, '\0') + qCompress(text).mid(4));
}

QByteArray commentChunk(const QString &text)
{
    const QByteArray latin1 = text.toLatin1();
    // toLatin1() replaces what it cannot hold, so only a text that survives the way back fits a
    // tEXt chunk. A zero byte is not allowed there either.
    if (QString::fromLatin1(latin1) == text && !latin1.contains('\0'))
        return pngChunk("tEXt", QByteArrayLiteral("Comment") + '\0' + latin1);
    // The five zeros are the end of the keyword, the compression flag (none), the method, and the
    // ends of the empty language tag and the empty translated keyword.
    return pngChunk("iTXt", QByteArrayLiteral("Comment") + QByteArray(4, '\0') + '\0' + text.toUtf8());
}

// Chunks are copied whole into a new array, so their checksums still hold, and `encoded` is
// replaced only once the walk has come to its end.
void removePngChunks(QByteArray *encoded, const std::function<bool(const QByteArray &, const QByteArray &)> &drop)
{
    if (!encoded->startsWith(QByteArray(kPngSignature, 8)))
        return;
    QByteArray kept = encoded->left(8);
    int at = 8;
    // 12 bytes are the smallest chunk: length, type and checksum around no data. A shorter tail is
    // carried over as it is.
    while (at + 12 <= encoded->size()) {
        const qint64 length = byte_order::be32(*encoded, at);
        if (length > encoded->size() - at - 12)
            return; // damaged: left as it is
        if (!drop(encoded->mid(at + 4, 4), encoded->mid(at + 8, int(length))))
            kept += encoded->mid(at, int(length) + 12);
        at += int(length) + 12;
    }
    kept += encoded->mid(at);
    *encoded = std::move(kept);
}

void removePngText(QByteArray *encoded)
{
    removePngChunks(encoded, [](const QByteArray &type, const QByteArray &data) {
        PngText chunk;
        chunk.type = type;
        chunk.data = data;
        // The profiles the metadata library keeps stay in the file, except the Photoshop one,
        // which it does not write itself.
        return isTextChunk(type) && decodePngText(&chunk)
            && !(heldByLibrary(chunk.keyword) && !isPhotoshopProfile(chunk.keyword));
    });
}

void insertPngChunks(QByteArray *encoded, const QByteArray &chunks)
{
    // The signature, the length and type of IHDR, its 13 bytes of data and its checksum: 33 bytes.
    // IHDR must be the first chunk, and a colour profile has to come before the palette and the
    // pixels, so this is the earliest place that suits all kinds.
    constexpr int kHeaderEnd = 8 + 8 + 13 + 4;
    if (chunks.isEmpty() || encoded->size() < kHeaderEnd || !encoded->startsWith(QByteArray(kPngSignature, 8))
        || encoded->mid(12, 4) != "IHDR")
        return;
    // Chunks from a later call land before those of an earlier one.
    encoded->insert(kHeaderEnd, chunks);
}

} // namespace saved_metadata::blocks
