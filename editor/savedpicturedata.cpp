// Whether a text or a small part of metadata holds a picture, found by reading what it holds the way pictures are
// stored: the bytes as they are, and the bytes its runs of base64, hex and ascii85 decode to, looked at for a
// header that reads as a picture format's, or for compressed data that inflates to one. How its letters look
// decides nothing: a caption that quotes a checksum, a booking link or keywords such as D850 and Portra400 hold
// no picture, and stay.

#include "editor/savedmetadatainternal.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace saved_metadata::detail {

namespace {

// The most that compressed data may inflate to while it is looked at, each stream and in all for one look: more
// would cost the question after Done its speed, and a picture's header lies at the start of what it inflates to.
constexpr int kInflateLimit = 4 << 20;
constexpr qint64 kInflateBudget = 16 << 20;
// The largest side of a picture that is taken for one: a header that claims more is no header.
constexpr qint64 kLargestSide = 1 << 17;
// A run whose bytes are fewer than this holds no picture on its own (the smallest header read here, a PNM
// bitmap of one pixel, takes eight bytes); the pieces of a list are also looked at joined, where it counts.
constexpr int kSmallestPicture = 8;

// What one look may still inflate.
struct Budget {
    qint64 inflate = kInflateBudget;
};

// Bounds-checked reads from a byte array.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_size(bytes.size())
    {
    }
    int size() const { return m_size; }
    bool has(qint64 at, qint64 count) const { return at >= 0 && count >= 0 && at + count <= m_size; }
    uchar u8(qint64 at) const { return m_data[at]; }
    quint32 be16(qint64 at) const { return quint32(m_data[at] << 8 | m_data[at + 1]); }
    quint32 le16(qint64 at) const { return quint32(m_data[at] | m_data[at + 1] << 8); }
    quint32 be32(qint64 at) const { return be16(at) << 16 | be16(at + 2); }
    quint32 le32(qint64 at) const { return le16(at) | le16(at + 2) << 16; }
    bool matches(qint64 at, const char *text, int count) const
    {
        return has(at, count) && std::memcmp(m_data + at, text, size_t(count)) == 0;
    }
    const uchar *data() const { return m_data; }

private:
    const uchar *m_data;
    int m_size;
};

// The length of what follows `at` up to the end of the bytes: a picture cut off there still shows its part.
qint64 toEnd(const Reader &r, qint64 at)
{
    return r.size() - at;
}

bool isFrameMarker(uchar marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// The segment of a frame header: its size for its components, a sample precision, a width, one to four
// components with sampling factors of 1 to 4 and a table of 0 to 3.
bool saneFrame(const Reader &r, qint64 at, quint32 length)
{
    const uchar precision = r.u8(at);
    const quint32 width = r.be16(at + 3);
    const uchar components = r.u8(at + 5);
    if ((precision != 8 && precision != 12 && precision != 16) || width == 0 || components < 1 || components > 4
        || length != 8 + 3u * components)
        return false;
    for (int c = 0; c < components; ++c) {
        const uchar sampling = r.u8(at + 7 + 3 * c);
        const uchar table = r.u8(at + 8 + 3 * c);
        if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 || (sampling & 15) > 4 || table > 3)
            return false;
    }
    return true;
}

// Quantisation tables that fill their segment exactly, each of 8 or 16 bits and a number of 0 to 3.
bool saneQuantisation(const Reader &r, qint64 at, qint64 end)
{
    if (at >= end)
        return false;
    while (at < end) {
        const uchar kind = r.u8(at);
        if ((kind >> 4) > 1 || (kind & 15) > 3)
            return false;
        at += 1 + ((kind >> 4) ? 128 : 64);
    }
    return at == end;
}

// Huffman tables that fill their segment exactly: a class and a number, sixteen counts of codes and the values.
bool saneHuffman(const Reader &r, qint64 at, qint64 end)
{
    if (at >= end)
        return false;
    while (at < end) {
        if (at + 17 > end)
            return false;
        const uchar kind = r.u8(at);
        if ((kind >> 4) > 1 || (kind & 15) > 3)
            return false;
        int codes = 0;
        for (int i = 1; i <= 16; ++i)
            codes += r.u8(at + i);
        if (codes == 0 || codes > 256)
            return false;
        at += 17 + codes;
    }
    return at == end;
}

// A JPEG from its SOI: a chain of marker segments, each of a length that leads to the next marker, reaching a
// frame header of sane dimensions or at least tables that read as such; on through its scans to its EOI.
qint64 jpegLength(const Reader &r, qint64 at)
{
    if (!r.has(at, 4) || r.u8(at) != 0xff || r.u8(at + 1) != 0xd8 || r.u8(at + 2) != 0xff)
        return 0;
    bool frame = false, tables = false;
    qint64 p = at + 2;
    const auto cutOff = [&] { return frame || tables ? toEnd(r, at) : 0; };
    for (;;) {
        if (p >= r.size())
            return cutOff();
        if (r.u8(p) != 0xff)
            return frame || tables ? p - at : 0;
        while (p < r.size() && r.u8(p) == 0xff)
            ++p;
        if (p >= r.size())
            return cutOff();
        const uchar marker = r.u8(p++);
        if (marker == 0xd9)
            return frame || tables ? p - at : 0;
        // Restart markers and the like belong in the scans, and the reserved markers in no picture.
        if (marker < 0xc0 || (marker >= 0xd0 && marker <= 0xd8))
            return frame || tables ? p - 2 - at : 0;
        if (!r.has(p, 2))
            return cutOff();
        const quint32 length = r.be16(p);
        if (length < 2)
            return frame || tables ? p - 2 - at : 0;
        const qint64 end = p + length;
        if (end > r.size())
            return cutOff();
        if (isFrameMarker(marker)) {
            if (length < 11 || !saneFrame(r, p + 2, length))
                return frame || tables ? p - 2 - at : 0;
            frame = true;
        } else if (marker == 0xdb) {
            if (!saneQuantisation(r, p + 2, end))
                return frame || tables ? p - 2 - at : 0;
            tables = true;
        } else if (marker == 0xc4) {
            if (!saneHuffman(r, p + 2, end))
                return frame || tables ? p - 2 - at : 0;
            tables = true;
        } else if (marker == 0xdd && length != 4) {
            return frame || tables ? p - 2 - at : 0;
        } else if (marker == 0xda) {
            const uchar components = length >= 3 ? r.u8(p + 2) : 0;
            if (!frame || components < 1 || components > 4 || length != 6 + 2u * components)
                return frame || tables ? p - 2 - at : 0;
            // The coded data, up to the next marker that is neither a stuffed byte nor a restart marker.
            qint64 q = end;
            for (;;) {
                const void *found = std::memchr(r.data() + q, 0xff, size_t(r.size() - q));
                if (!found)
                    return toEnd(r, at);
                q = static_cast<const uchar *>(found) - r.data();
                if (q + 1 >= r.size())
                    return toEnd(r, at);
                const uchar next = r.u8(q + 1);
                if (next == 0 || (next >= 0xd0 && next <= 0xd7) || next == 0xff) {
                    q += next == 0xff ? 1 : 2;
                    continue;
                }
                break;
            }
            p = q;
            continue;
        }
        p = end;
    }
}

quint32 crc(const Reader &r, qint64 at, qint64 count)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), r.data() + at, uInt(count)));
}

bool isChunkType(const Reader &r, qint64 at)
{
    for (qint64 i = at; i < at + 4; ++i) {
        const uchar c = r.u8(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// A PNG: its signature and an IHDR chunk of 13 bytes, of a size, a depth and a colour type that go together, whose
// CRC holds; on over its chunks to its IEND.
qint64 pngLength(const Reader &r, qint64 at)
{
    if (!r.matches(at, "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) || !r.has(at + 8, 25))
        return 0;
    const qint64 header = at + 16;
    const quint32 width = r.be32(header), height = r.be32(header + 4);
    const uchar depth = r.u8(header + 8), colour = r.u8(header + 9);
    const bool depthFits = (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16))
        || (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8))
        || ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff || !depthFits || r.u8(header + 10) != 0
        || r.u8(header + 11) != 0 || r.u8(header + 12) > 1 || crc(r, at + 12, 17) != r.be32(at + 29))
        return 0;
    qint64 p = at + 33;
    while (r.has(p, 12) && isChunkType(r, p + 4)) {
        const quint32 length = r.be32(p);
        if (length > 0x7fffffff)
            break;
        const bool end = r.matches(p + 4, "IEND", 4);
        p += 12 + qint64(length);
        if (end || p > r.size())
            return std::min<qint64>(p, r.size()) - at;
    }
    return std::min<qint64>(p, r.size()) - at;
}

// The data sub-blocks of a GIF from `p`: where they end (after their closing empty block); the end of the bytes
// when they are cut off.
qint64 gifSubBlocks(const Reader &r, qint64 p)
{
    while (p < r.size()) {
        const uchar size = r.u8(p++);
        if (size == 0)
            return p;
        p += size;
    }
    return r.size();
}

// A GIF: its signature, a screen of a size, and then what a GIF holds (an image with its LZW code size, or an
// extension of a known kind) as far as the bytes go, to its trailer.
qint64 gifLength(const Reader &r, qint64 at)
{
    if (!(r.matches(at, "GIF87a", 6) || r.matches(at, "GIF89a", 6)) || !r.has(at, 13))
        return 0;
    if (r.le16(at + 6) == 0 || r.le16(at + 8) == 0)
        return 0;
    const uchar packed = r.u8(at + 10);
    qint64 p = at + 13 + ((packed & 0x80) ? 3 << ((packed & 7) + 1) : 0);
    bool image = false, extension = false;
    while (p < r.size()) {
        const uchar block = r.u8(p);
        if (block == 0x2c) {
            if (!r.has(p, 11))
                break;
            const uchar local = r.u8(p + 9);
            p += 10 + ((local & 0x80) ? 3 << ((local & 7) + 1) : 0);
            if (p >= r.size())
                break;
            const uchar codeSize = r.u8(p);
            if (codeSize < 2 || codeSize > 8)
                break;
            image = true;
            p = gifSubBlocks(r, p + 1);
        } else if (block == 0x21) {
            if (!r.has(p, 2))
                break;
            const uchar label = r.u8(p + 1);
            if (label != 0xf9 && label != 0xfe && label != 0x01 && label != 0xff)
                break;
            extension = true;
            p = gifSubBlocks(r, p + 2);
        } else {
            if (block == 0x3b)
                ++p;
            break;
        }
    }
    return image || extension ? std::min<qint64>(p, r.size()) - at : 0;
}

// A WebP: a RIFF file of the WEBP form whose first chunk is a frame (lossy or lossless) or the extended header,
// each with the marks its format gives and a size.
qint64 webpLength(const Reader &r, qint64 at)
{
    if (!r.matches(at, "RIFF", 4) || !r.matches(at + 8, "WEBP", 4) || !r.has(at, 30))
        return 0;
    const qint64 size = qint64(r.le32(at + 4)) + 8;
    const qint64 data = at + 20;
    bool sane = false;
    if (r.matches(at + 12, "VP8 ", 4)) {
        // The frame tag of a key frame, then its start code and a size.
        sane = (r.u8(data) & 1) == 0 && ((r.u8(data) >> 1) & 7) <= 3 && r.matches(data + 3, "\x9d\x01\x2a", 3)
            && (r.le16(data + 6) & 0x3fff) != 0 && (r.le16(data + 8) & 0x3fff) != 0;
    } else if (r.matches(at + 12, "VP8L", 4)) {
        // Its signature, then width and height less one, an alpha bit and a version of 0.
        sane = r.u8(data) == 0x2f && (r.le32(data + 1) >> 29) == 0;
    } else if (r.matches(at + 12, "VP8X", 4)) {
        sane = r.le32(at + 16) == 10 && (r.u8(data) & 0xc1) == 0 && r.u8(data + 1) == 0 && r.u8(data + 2) == 0
            && r.u8(data + 3) == 0;
    }
    if (!sane || size < 20)
        return 0;
    return std::min<qint64>(size, toEnd(r, at));
}

// A BMP: "BM", then a DIB header of a size some version gives, one plane, a depth and a size.
qint64 bmpLength(const Reader &r, qint64 at)
{
    if (!r.matches(at, "BM", 2) || !r.has(at, 26))
        return 0;
    const quint32 fileSize = r.le32(at + 2);
    const quint32 offset = r.le32(at + 10);
    const quint32 dib = r.le32(at + 14);
    if (dib == 12) {
        const quint32 depth = r.le16(at + 24);
        if (r.le16(at + 18) == 0 || r.le16(at + 20) == 0 || r.le16(at + 22) != 1
            || !(depth == 1 || depth == 4 || depth == 8 || depth == 24))
            return 0;
    } else if (dib == 16 || dib == 40 || dib == 52 || dib == 56 || dib == 64 || dib == 108 || dib == 124) {
        if (!r.has(at, 34))
            return 0;
        const qint64 width = qint32(r.le32(at + 18));
        const qint64 height = qint32(r.le32(at + 22));
        const quint32 depth = r.le16(at + 28);
        const quint32 compression = r.le32(at + 30);
        if (width <= 0 || width > kLargestSide || height == 0 || std::abs(height) > kLargestSide
            || r.le16(at + 26) != 1
            || !(depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32)
            || (dib >= 20 && compression > 13) || (dib >= 20 && compression > 6 && compression < 11))
            return 0;
    } else {
        return 0;
    }
    if (offset < 14 + dib)
        return 0;
    return fileSize >= offset ? std::min<qint64>(fileSize, toEnd(r, at)) : toEnd(r, at);
}

// A TIFF: its byte order, 42, and a first directory that can be read and gives a width and a length; it reaches
// as far as that directory's values and strips or tiles do.
qint64 tiffLength(const Reader &r, qint64 at)
{
    const bool little = r.matches(at, "II*\0", 4);
    if (!little && !r.matches(at, "MM\0*", 4))
        return 0;
    const auto u16 = [&](qint64 p) { return little ? r.le16(p) : r.be16(p); };
    const auto u32 = [&](qint64 p) { return little ? r.le32(p) : r.be32(p); };
    if (!r.has(at, 8))
        return 0;
    const qint64 directory = u32(at + 4);
    if (directory < 8 || !r.has(at + directory, 2))
        return 0;
    const quint32 count = u16(at + directory);
    if (count == 0 || count > 1000 || !r.has(at + directory + 2, 12 * qint64(count)))
        return 0;
    static const int kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    qint64 end = directory + 2 + 12 * qint64(count) + 4;
    quint32 width = 0, length = 0;
    // The strips or tiles: where they start and how long they are, each as an array of one entry.
    qint64 offsets = -1, sizes = -1, offsetsCount = 0, offsetsType = 0, sizesType = 0;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = at + directory + 2 + 12 * qint64(i);
        const quint32 tag = u16(entry), type = u16(entry + 2), values = u32(entry + 4);
        if (type == 0 || type > 13)
            return 0;
        const qint64 bytes = qint64(values) * kTypeSizes[type];
        const qint64 valueAt = bytes <= 4 ? entry + 8 - at : qint64(u32(entry + 8));
        if (bytes > 4)
            end = std::max(end, valueAt + bytes);
        const auto value = [&] { return type == 3 ? u16(entry + 8) : type == 4 ? u32(entry + 8) : 0u; };
        if (tag == 256)
            width = value();
        else if (tag == 257)
            length = value();
        if ((tag == 273 || tag == 324) && (type == 3 || type == 4)) {
            offsets = valueAt;
            offsetsCount = values;
            offsetsType = type;
        } else if ((tag == 279 || tag == 325) && (type == 3 || type == 4)) {
            sizes = valueAt;
            sizesType = type;
        }
    }
    if (width == 0 || length == 0)
        return 0;
    if (offsets >= 0 && sizes >= 0 && offsetsCount > 0 && offsetsCount <= 1 << 16) {
        const int offsetSize = offsetsType == 3 ? 2 : 4, sizeSize = sizesType == 3 ? 2 : 4;
        for (qint64 i = 0; i < offsetsCount; ++i) {
            const qint64 o = at + offsets + i * offsetSize, s = at + sizes + i * sizeSize;
            if (!r.has(o, offsetSize) || !r.has(s, sizeSize))
                break;
            const qint64 start = offsetSize == 2 ? u16(o) : u32(o);
            const qint64 size = sizeSize == 2 ? u16(s) : u32(s);
            end = std::max(end, start + size);
        }
    }
    return std::min(end, toEnd(r, at));
}

bool isPnmBlank(uchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A number of a PNM header from `*p`, after blanks and comments; -1 when there is none. `lineBreak` is set when a
// line break was passed over.
qint64 pnmNumber(const Reader &r, qint64 *p, bool *lineBreak)
{
    bool blank = false;
    while (*p < r.size()) {
        const uchar c = r.u8(*p);
        if (isPnmBlank(c)) {
            blank = true;
            *lineBreak = *lineBreak || c == '\n' || c == '\r';
            ++*p;
        } else if (c == '#') {
            while (*p < r.size() && r.u8(*p) != '\n' && r.u8(*p) != '\r')
                ++*p;
        } else {
            break;
        }
    }
    if (!blank)
        return -1;
    qint64 value = 0;
    const qint64 start = *p;
    while (*p < r.size() && r.u8(*p) >= '0' && r.u8(*p) <= '9' && *p - start < 7)
        value = value * 10 + (r.u8((*p)++) - '0');
    return *p > start ? value : -1;
}

// A PNM (P1 to P7): its magic, a width and a height (and the largest value), then its
// pixels, every one of them for the formats in bytes and a row's worth at least for those in digits. A bitmap's
// header, which has no largest value, is read only over lines as its writers write it.
qint64 pnmLength(const Reader &r, qint64 at)
{
    if (!r.has(at, 3) || r.u8(at) != 'P' || r.u8(at + 1) < '1' || r.u8(at + 1) > '7')
        return 0;
    const int kind = r.u8(at + 1) - '0';
    qint64 p = at + 2;
    qint64 width = 0, height = 0, maximum = 1, depth = kind == 3 || kind == 6 ? 3 : 1;
    bool lineBreak = false;
    if (kind == 7) {
        // Lines of a keyword and a value, up to ENDHDR.
        const int headerEnd = QByteArray::fromRawData(reinterpret_cast<const char *>(r.data()) + at,
                                                      int(std::min<qint64>(toEnd(r, at), 1024)))
                                  .indexOf("\nENDHDR\n");
        if (headerEnd < 0 || r.u8(at + 2) != '\n')
            return 0;
        const QList<QByteArray> lines =
            QByteArray(reinterpret_cast<const char *>(r.data()) + at + 3, headerEnd - 2).split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() != 2)
                continue;
            const qint64 value = words.at(1).toLongLong();
            if (words.at(0) == "WIDTH")
                width = value;
            else if (words.at(0) == "HEIGHT")
                height = value;
            else if (words.at(0) == "DEPTH")
                depth = value;
            else if (words.at(0) == "MAXVAL")
                maximum = value;
        }
        p = at + headerEnd + 8;
        lineBreak = true;
        if (depth < 1 || depth > 4)
            return 0;
    } else {
        width = pnmNumber(r, &p, &lineBreak);
        height = pnmNumber(r, &p, &lineBreak);
        if (kind != 1 && kind != 4)
            maximum = pnmNumber(r, &p, &lineBreak);
        else if (!lineBreak)
            return 0;
        // One blank ends the header.
        if (p >= r.size() || !isPnmBlank(r.u8(p)))
            return 0;
        ++p;
    }
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || maximum < 1 || maximum > 65535)
        return 0;
    const qint64 samples = width * height * depth;
    if (kind >= 4) {
        const qint64 bytes = kind == 4 ? (width + 7) / 8 * height : samples * (maximum > 255 ? 2 : 1);
        return r.has(p, bytes) ? p + bytes - at : 0;
    }
    // Digits: a bitmap's may stand without blanks between them.
    qint64 read = 0;
    const qint64 wanted = std::min<qint64>(samples, std::max<qint64>(width * depth, 4));
    while (p < r.size() && read < samples) {
        const uchar c = r.u8(p);
        if (isPnmBlank(c)) {
            ++p;
        } else if (c >= '0' && c <= '9') {
            if (kind == 1) {
                if (c > '1')
                    break;
                ++p;
            } else {
                while (p < r.size() && r.u8(p) >= '0' && r.u8(p) <= '9')
                    ++p;
            }
            ++read;
        } else {
            break;
        }
    }
    return read >= wanted ? p - at : 0;
}

// A file of ISO boxes whose "ftyp" box names a brand of HEIF or AVIF pictures; it reaches over the boxes that
// follow it.
qint64 heifLength(const Reader &r, qint64 at)
{
    if (!r.has(at, 16) || !r.matches(at + 4, "ftyp", 4))
        return 0;
    const qint64 size = r.be32(at);
    if (size < 16 || size > 4096 || size % 4 != 0 || !r.has(at, size))
        return 0;
    static const char *const kBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs",
                                          "mif1", "msf1", "mif2", "avif", "avis", "avio"};
    bool still = false;
    for (qint64 brand = at + 8; brand + 4 <= at + size && !still; brand += brand == at + 8 ? 8 : 4) {
        for (const char *known : kBrands)
            still = still || r.matches(brand, known, 4);
    }
    if (!still)
        return 0;
    qint64 p = at;
    while (r.has(p, 8) && isChunkType(r, p + 4)) {
        qint64 box = r.be32(p);
        if (box == 1 && r.has(p, 16))
            box = qint64(quint64(r.be32(p + 8)) << 32 | r.be32(p + 12));
        else if (box == 0)
            box = toEnd(r, p);
        if (box < 8)
            break;
        p += box;
    }
    return std::min<qint64>(p, r.size()) - at;
}

qint64 pictureLength(const Reader &r, qint64 at, Budget *budget, bool inflated);

// Compressed data (a zlib stream, or gzip's) from `at` that inflates to a picture: the length of the stream read.
qint64 compressedLength(const Reader &r, qint64 at, Budget *budget)
{
    if (!r.has(at, 8) || budget->inflate <= 0)
        return 0;
    const uchar first = r.u8(at), second = r.u8(at + 1);
    const bool gzip = first == 0x1f && second == 0x8b && r.u8(at + 2) == 8 && (r.u8(at + 3) & 0xe0) == 0;
    const bool zlib = (first & 0x0f) == 8 && (first >> 4) <= 7 && (quint32(first) << 8 | second) % 31 == 0
        && !(second & 0x20);
    if (!gzip && !zlib)
        return 0;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
        return 0;
    QByteArray out;
    const qint64 limit = std::min<qint64>(kInflateLimit, budget->inflate);
    stream.next_in = const_cast<Bytef *>(r.data() + at);
    stream.avail_in = uInt(r.size() - at);
    int status = Z_OK;
    while (status == Z_OK && out.size() < limit) {
        const int before = out.size();
        const int step = int(std::min<qint64>(limit - before, std::max(4096, before)));
        out.resize(before + step);
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + before);
        stream.avail_out = uInt(step);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + step - int(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break; // cut off: what was inflated so far counts
    }
    const qint64 consumed = qint64(stream.total_in);
    inflateEnd(&stream);
    budget->inflate -= out.size();
    if (out.size() < kSmallestPicture)
        return 0;
    const Reader inflated(out);
    for (qint64 p = 0; p < inflated.size(); ++p) {
        if (pictureLength(inflated, p, budget, true) > 0)
            return std::max<qint64>(consumed, 2);
    }
    return 0;
}

// The length of the picture (or the compressed data that inflates to one) that starts at `at`; 0 for none.
// `inflated`: the bytes were inflated already, and compressed data in them is not looked into again.
qint64 pictureLength(const Reader &r, qint64 at, Budget *budget, bool inflated)
{
    switch (r.u8(at)) {
    case 0xff:
        return jpegLength(r, at);
    case 0x89:
        return pngLength(r, at);
    case 'G':
        return gifLength(r, at);
    case 'R':
        return webpLength(r, at);
    case 'B':
        return bmpLength(r, at);
    case 'I':
    case 'M':
        return tiffLength(r, at);
    case 'P':
        return pnmLength(r, at);
    case 0:
        return heifLength(r, at);
    default:
        break;
    }
    if (!inflated && ((r.u8(at) & 0x0f) == 8 || r.u8(at) == 0x1f))
        return compressedLength(r, at, budget);
    return 0;
}

// A picture found among bytes: where it starts and how far it reaches.
struct Span {
    qint64 start = 0;
    qint64 size = 0;
};

// The pictures among `bytes`, in their order, none inside another; only the first when `first`.
QVector<Span> pictureSpans(const QByteArray &bytes, Budget *budget, bool first)
{
    QVector<Span> spans;
    const Reader r(bytes);
    for (qint64 at = 0; at < r.size(); ++at) {
        const qint64 size = pictureLength(r, at, budget, false);
        if (size <= 0)
            continue;
        spans.append({at, size});
        if (first)
            break;
        at += size - 1;
    }
    return spans;
}

bool holdsPictureBytes(const QByteArray &bytes, Budget *budget)
{
    return !pictureSpans(bytes, budget, true).isEmpty();
}

// The alphabets binary data is written in as text.
enum class Coding { Base64, Hex, Ascii85 };

signed char base64Value(uchar c)
{
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A');
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return char(c - '0' + 52);
    // Both the standard alphabet and the one for URLs and file names.
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

signed char hexValue(uchar c)
{
    if (c >= '0' && c <= '9')
        return char(c - '0');
    if (c >= 'a' && c <= 'f')
        return char(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return char(c - 'A' + 10);
    return -1;
}

// What every coding passes over: blanks, line breaks and the zero bytes that close a text.
bool isBlank(uchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0;
}

// What hex passes over between its bytes besides blanks: "ff:d8", "ff-d8", "ff,d8", "%ff%d8", "\xff\xd8".
bool isHexSeparator(uchar c)
{
    return c == ':' || c == '-' || c == ',' || c == ';' || c == '.' || c == '|' || c == '_' || c == '%' || c == '\\'
        || c == '/';
}

bool inAlphabet(uchar c, Coding coding)
{
    switch (coding) {
    case Coding::Base64:
        return base64Value(c) >= 0;
    case Coding::Hex:
        return hexValue(c) >= 0;
    case Coding::Ascii85:
        return (c >= '!' && c <= 'u') || c == 'z';
    }
    return false;
}

// A run of one coding's characters in a text, the blanks and separators it passes over left out; with where each
// stood in the text when that is asked for.
struct Run {
    QByteArray chars;
    QVector<int> at;
};

// The runs of `coding` in `text`, each handed to `visit`.
template<typename Visit>
void forEachRun(const QByteArray &text, Coding coding, bool positions, Visit visit)
{
    Run run;
    const auto flush = [&] {
        if (!run.chars.isEmpty())
            visit(run);
        run.chars.clear();
        run.at.clear();
    };
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const uchar c = uchar(text[i]);
        if (inAlphabet(c, coding)) {
            run.chars += char(c);
            if (positions)
                run.at.append(i);
            continue;
        }
        if (isBlank(c))
            continue;
        if (coding == Coding::Hex) {
            if (isHexSeparator(c))
                continue;
            // "0x" before a byte: the zero is no digit of it.
            if ((c == 'x' || c == 'X') && i > 0) {
                const uchar before = uchar(text[i - 1]);
                if (before == '\\')
                    continue;
                if (before == '0' && (i == 1 || hexValue(uchar(text[i - 2])) < 0) && !run.chars.isEmpty()) {
                    run.chars.chop(1);
                    if (positions)
                        run.at.removeLast();
                    continue;
                }
            }
        }
        flush();
    }
    flush();
}

// Bytes decoded from a run, at one alignment: each byte's coding lies from the run's character `first(k)` to
// `last(k)`.
struct Decoded {
    QByteArray bytes;
    Coding coding = Coding::Base64;
    // Base64 and hex: the run's character the first byte starts at.
    int alignment = 0;
    // Which of the alignments tried it is.
    int thread = 0;
    // Ascii85: the run's character each group of four bytes starts at, and one past the last.
    QVector<int> groups;

    int first(int k) const
    {
        switch (coding) {
        case Coding::Base64:
            return alignment + k / 3 * 4 + k % 3;
        case Coding::Hex:
            return alignment + 2 * k;
        case Coding::Ascii85:
            return groups.value(k / 4);
        }
        return 0;
    }
    int last(int k) const
    {
        switch (coding) {
        case Coding::Base64:
            return alignment + k / 3 * 4 + k % 3 + 1;
        case Coding::Hex:
            return alignment + 2 * k + 1;
        case Coding::Ascii85:
            return groups.value(k / 4 + 1) - 1;
        }
        return 0;
    }
};

// The bytes a run decodes to at every alignment, each handed to `visit` until it answers true (ascii85 in pieces
// between the groups it cannot read). What decodes to fewer than `smallest` bytes is passed over.
template<typename Visit>
void decodeRun(const Run &run, Coding coding, int smallest, Visit visit)
{
    const int n = run.chars.size();
    const auto *chars = reinterpret_cast<const uchar *>(run.chars.constData());
    Decoded decoded;
    decoded.coding = coding;
    if (coding == Coding::Base64) {
        if (n * 3 / 4 < smallest)
            return;
        for (int a = 0; a < 4 && n - a >= 2; ++a) {
            decoded.alignment = decoded.thread = a;
            QByteArray &out = decoded.bytes;
            out.resize((n - a) * 3 / 4);
            int k = 0;
            for (int i = a; i + 1 < n; i += 4) {
                const int left = std::min(4, n - i);
                quint32 group = 0;
                for (int j = 0; j < 4; ++j)
                    group = group << 6 | (j < left ? quint32(base64Value(chars[i + j])) : 0);
                out[k++] = char(group >> 16);
                if (left > 2)
                    out[k++] = char(group >> 8);
                if (left > 3)
                    out[k++] = char(group);
            }
            out.resize(k);
            if (k >= smallest && visit(decoded))
                return;
        }
    } else if (coding == Coding::Hex) {
        if (n / 2 < smallest)
            return;
        for (int a = 0; a < 2 && n - a >= 2; ++a) {
            decoded.alignment = decoded.thread = a;
            QByteArray &out = decoded.bytes;
            out.resize((n - a) / 2);
            for (int k = 0; k < out.size(); ++k)
                out[k] = char(hexValue(chars[a + 2 * k]) << 4 | hexValue(chars[a + 2 * k + 1]));
            if (out.size() >= smallest && visit(decoded))
                return;
        }
    } else {
        if (n * 4 / 5 < smallest && run.chars.indexOf('z') < 0)
            return;
        // Each alignment goes on over the whole run: a group that cannot be read ends what was decoded, and
        // decoding starts again after it, in step with the groups before.
        for (int a = 0; a < 5 && a < n; ++a) {
            decoded.thread = a;
            int i = a;
            while (i < n) {
                decoded.bytes.clear();
                decoded.groups.clear();
                while (i < n) {
                    if (chars[i] == 'z') {
                        decoded.groups.append(i);
                        decoded.bytes.append(4, '\0');
                        ++i;
                        continue;
                    }
                    const int left = std::min(5, n - i);
                    if (left < 2)
                        break;
                    quint64 group = 0;
                    bool valid = true;
                    for (int j = 0; j < 5; ++j) {
                        const uchar c = j < left ? chars[i + j] : 'u';
                        valid = valid && c != 'z';
                        group = group * 85 + (c - '!');
                    }
                    if (!valid || group > 0xffffffffULL)
                        break;
                    decoded.groups.append(i);
                    const char bytes[4] = {char(group >> 24), char(group >> 16), char(group >> 8), char(group)};
                    decoded.bytes.append(bytes, left - 1);
                    i += left;
                }
                decoded.groups.append(i);
                if (decoded.bytes.size() >= smallest && visit(decoded))
                    return;
                i += 5;
            }
        }
    }
}

// Every decoding of `text`, each handed to `visit` with the run it came from; stops when `visit` answers true.
template<typename Visit>
bool forEachDecoding(const QByteArray &text, bool positions, int smallest, Visit visit)
{
    bool done = false;
    for (const Coding coding : {Coding::Base64, Coding::Hex, Coding::Ascii85}) {
        forEachRun(text, coding, positions, [&](const Run &run) {
            if (done)
                return;
            decodeRun(run, coding, smallest, [&](const Decoded &decoded) {
                done = visit(run, decoded);
                return done;
            });
        });
        if (done)
            return true;
    }
    return false;
}

bool holdsPictureData(const QByteArray &bytes, Budget *budget)
{
    if (holdsPictureBytes(bytes, budget))
        return true;
    return forEachDecoding(bytes, false, kSmallestPicture, [&](const Run &, const Decoded &decoded) {
        return holdsPictureBytes(decoded.bytes, budget);
    });
}

// Marks each piece, of those that start at `starts` in what was joined (and end where the next starts, the last
// at `end`), that the span of joined bytes from `first` to `last` touches.
void markTouched(const QVector<int> &starts, int end, qint64 first, qint64 last, QVector<bool> *marked)
{
    for (int i = 0; i < starts.size(); ++i) {
        const int pieceEnd = i + 1 < starts.size() ? starts[i + 1] : end;
        if (pieceEnd > starts[i] && starts[i] <= last && pieceEnd > first)
            (*marked)[i] = true;
    }
}

} // namespace

bool opensPicture(const QByteArray &bytes, int at)
{
    if (at < 0 || at >= bytes.size())
        return false;
    Budget budget;
    const Reader r(bytes);
    return pictureLength(r, at, &budget, false) > 0;
}

bool holdsPictureBytes(const QByteArray &bytes)
{
    Budget budget;
    return holdsPictureBytes(bytes, &budget);
}

QVector<QByteArray> decodedRuns(const QByteArray &text)
{
    QVector<QByteArray> runs;
    forEachDecoding(text, false, 1, [&runs](const Run &, const Decoded &decoded) {
        runs.append(decoded.bytes);
        return false;
    });
    return runs;
}

bool holdsPictureData(const QByteArray &bytes)
{
    Budget budget;
    return holdsPictureData(bytes, &budget);
}

QVector<bool> picturePieces(const QVector<QByteArray> &pieces)
{
    Budget budget;
    QVector<bool> marked(pieces.size(), false);
    for (int i = 0; i < pieces.size(); ++i)
        marked[i] = holdsPictureData(pieces[i], &budget);
    if (pieces.size() < 2)
        return marked;
    // Joined in their order: a picture split over pieces, as bytes or as text, and the pieces it came from.
    QByteArray joined;
    QVector<int> starts;
    for (const QByteArray &piece : pieces) {
        starts.append(joined.size());
        joined += piece;
    }
    for (const Span &span : pictureSpans(joined, &budget, false))
        markTouched(starts, joined.size(), span.start, span.start + span.size - 1, &marked);
    forEachDecoding(joined, true, kSmallestPicture, [&](const Run &run, const Decoded &decoded) {
        for (const Span &span : pictureSpans(decoded.bytes, &budget, false)) {
            const int first = run.at.value(decoded.first(int(span.start)));
            const int last = run.at.value(std::min(decoded.last(int(span.start + span.size - 1)), run.chars.size() - 1));
            markTouched(starts, joined.size(), first, last, &marked);
        }
        return false;
    });
    // Pieces each coded on their own, the picture's bytes split before they were written as text: what each
    // piece decodes to from its start, joined.
    for (const Coding coding : {Coding::Base64, Coding::Hex, Coding::Ascii85}) {
        QByteArray bytes;
        QVector<int> byteStarts;
        for (const QByteArray &piece : pieces) {
            byteStarts.append(bytes.size());
            forEachRun(piece, coding, false, [&](const Run &run) {
                decodeRun(run, coding, 1, [&](const Decoded &decoded) {
                    if (decoded.thread != 0)
                        return true;
                    bytes += decoded.bytes;
                    return false;
                });
            });
        }
        for (const Span &span : pictureSpans(bytes, &budget, false))
            markTouched(byteStarts, bytes.size(), span.start, span.start + span.size - 1, &marked);
    }
    return marked;
}

} // namespace saved_metadata::detail
