#include "media/pngwholedecode.h"

#include "media/byteorder.h"
#include "media/pngcicp.h"

#include <QColorSpace>
#include <QFile>
#include <QPointF>

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr uchar kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The largest uncompressed ICC profile taken from an iCCP chunk.
constexpr uLong kIccLimit = 4 * 1024 * 1024;
// The file buffer a thread keeps for the next decode.
constexpr size_t kKeptScratch = 32 * 1024 * 1024;

enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct Header {
    quint32 width = 0;
    quint32 height = 0;
    int colourType = -1;
    int channels = 0;
    int bitDepth = 8;
};

struct Colour {
    QByteArray iccProfile;
    bool srgb = false;
    quint32 gamma = 0; // gAMA times 100,000
    bool chromaticities = false;
    std::array<quint32, 8> chrm{}; // white x, y, red x, y, green x, y, blue x, y, times 100,000
};

int channelsOf(int colourType)
{
    switch (colourType) {
    case Grey:
    case Palette:
        return 1;
    case GreyAlpha:
        return 2;
    case Rgb:
        return 3;
    case Rgba:
        return 4;
    default:
        return 0;
    }
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

QByteArray inflateProfile(const uchar *data, qint64 size)
{
    QByteArray profile(int(kIccLimit), Qt::Uninitialized);
    uLongf length = kIccLimit;
    if (uncompress(reinterpret_cast<Bytef *>(profile.data()), &length, data, uLong(size)) != Z_OK)
        return QByteArray();
    profile.truncate(int(length));
    return profile;
}

// The colour space as Qt's PNG reader builds it: an ICC profile it can read; else sRGB for an sRGB chunk;
// else the gamma of gAMA, with cHRM's primaries when the file has them, else sRGB's.
QColorSpace colourSpaceOf(const Colour &colour)
{
    QColorSpace space;
    if (!colour.iccProfile.isEmpty())
        space = QColorSpace::fromIccProfile(colour.iccProfile);
    if (colour.srgb)
        return QColorSpace(QColorSpace::SRgb);
    if (space.isValid() || colour.gamma == 0)
        return space;
    const float gamma = 100000.0f / float(colour.gamma);
    if (!colour.chromaticities)
        return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, gamma);
    const auto point = [&colour](int i) { return QPointF(colour.chrm[size_t(i)] / 100000.0, colour.chrm[size_t(i) + 1] / 100000.0); };
    return QColorSpace(point(0), point(2), point(4), point(6), QColorSpace::TransferFunction::Gamma, gamma);
}

quint32 be32(const uchar *p)
{
    return byte_order::be32(reinterpret_cast<const char *>(p));
}

quint16 be16(const uchar *p)
{
    return byte_order::be16(reinterpret_cast<const char *>(p));
}

// The pixels of a large image in huge pages where the system gives them on request: one page fault per
// 2 MiB instead of one per 4 KiB, which on a virtual machine costs more than the inflate into them.
uchar *allocatePixels(size_t bytes)
{
    constexpr size_t kHugePage = 2 * 1024 * 1024;
    if (bytes < 4 * kHugePage)
        return static_cast<uchar *>(std::malloc(bytes));
    void *memory = nullptr;
    if (posix_memalign(&memory, kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage) != 0)
        return nullptr;
    madvise(memory, bytes, MADV_HUGEPAGE);
    return static_cast<uchar *>(memory);
}

struct Scratch {
    uchar *data = nullptr;
    size_t capacity = 0;

    ~Scratch() { std::free(data); }
    bool reserve(size_t bytes)
    {
        if (bytes <= capacity)
            return true;
        std::free(data);
        data = allocatePixels(bytes);
        capacity = data ? bytes : 0;
        return data != nullptr;
    }
    void trim()
    {
        if (capacity > kKeptScratch) {
            std::free(data);
            data = nullptr;
            capacity = 0;
        }
    }
};

uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = qAbs(p - a), pb = qAbs(p - b), pc = qAbs(p - c);
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
}

// Undoes the row's filter in place; `previous` is the unfiltered row above (zeros for the first).
bool unfilter(int filter, uchar *row, const uchar *previous, int bytes, int bpp)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (int i = bpp; i < bytes; ++i)
            row[i] = uchar(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (int i = 0; i < bytes; ++i)
            row[i] = uchar(row[i] + previous[i]);
        return true;
    case 3:
        for (int i = 0; i < bpp; ++i)
            row[i] = uchar(row[i] + (previous[i] >> 1));
        for (int i = bpp; i < bytes; ++i)
            row[i] = uchar(row[i] + ((row[i - bpp] + previous[i]) >> 1));
        return true;
    case 4:
        for (int i = 0; i < bpp; ++i)
            row[i] = uchar(row[i] + previous[i]);
        for (int i = bpp; i < bytes; ++i)
            row[i] = uchar(row[i] + paeth(row[i - bpp], previous[i], previous[i - bpp]));
        return true;
    default:
        return false;
    }
}

} // namespace

QImage decodeWholePng(const QString &path, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const qint64 size = file.size();
    // The whole file in a buffer that each decoding thread keeps (up to a size); the image data of the
    // chunks is then gathered at its front, in place.
    thread_local Scratch scratch;
    struct Trim {
        ~Trim() { scratch.trim(); }
    } trim;
    if (size <= 8 + 25 || size > (qint64(1) << 31) || !scratch.reserve(size_t(size))
        || file.read(reinterpret_cast<char *>(scratch.data), size) != size)
        return QImage();
    file.close();
    uchar *const data = scratch.data;
    if (std::memcmp(data, kSignature, 8) != 0)
        return QImage();

    // The chunks: header, palette, transparency, colour information and image data, each checked.
    Header header;
    Colour colour;
    qint64 gathered = 0;
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    int paletteSize = 0;
    bool transparency = false;
    std::array<quint16, 3> colourKey{};
    bool ended = false;
    PngCicp cicp;
    for (qint64 offset = 8; offset + 12 <= size && !ended;) {
        const quint32 length = be32(data + offset);
        if (length > 0x7fffffffu || offset + 12 + qint64(length) > size)
            return QImage();
        const uchar *type = data + offset + 4;
        const uchar *body = type + 4;
        const bool critical = (type[0] & 0x20) == 0;
        const bool sound = be32(body + length) == quint32(crc32(crc32(0, type, 4), body, length));
        if (!sound && critical)
            return QImage(); // the reader reports the damage
        offset += 12 + qint64(length);
        if (!sound)
            continue; // a damaged ancillary chunk is skipped, as libpng skips it
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13 || header.colourType >= 0)
                return QImage();
            header.width = be32(body);
            header.height = be32(body + 4);
            header.colourType = body[9];
            header.channels = channelsOf(header.colourType);
            header.bitDepth = body[8];
            // 8-bit samples (palettes of 1, 2 and 4 bits too), deflate, the standard filters, no interlacing:
            // anything else goes to the reader.
            const bool depthKnown = header.bitDepth == 8
                || (header.colourType == Palette && (header.bitDepth == 1 || header.bitDepth == 2 || header.bitDepth == 4));
            if (!depthKnown || body[10] != 0 || body[11] != 0 || body[12] != 0 || header.channels == 0)
                return QImage();
        } else if (header.colourType < 0) {
            return QImage();
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (length % 3 != 0 || length > 768)
                return QImage();
            paletteSize = int(length / 3);
            for (int i = 0; i < paletteSize; ++i)
                palette[size_t(i)] = qRgb(body[3 * i], body[3 * i + 1], body[3 * i + 2]);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            if (header.colourType == Palette) {
                for (quint32 i = 0; i < length && i < 256; ++i) {
                    const QRgb c = palette[i];
                    palette[i] = qRgba(qRed(c), qGreen(c), qBlue(c), body[i]);
                }
                transparency = length > 0;
            } else if (header.colourType == Grey && length == 2) {
                colourKey[0] = be16(body);
                transparency = true;
            } else if (header.colourType == Rgb && length == 6) {
                for (int i = 0; i < 3; ++i)
                    colourKey[size_t(i)] = be16(body + 2 * i);
                transparency = true;
            }
        } else if (std::memcmp(type, "iCCP", 4) == 0 && (header.channels > 2 || header.colourType == Palette)) {
            // libpng keeps no RGB profile for a grey image (and Qt's reader reads no grey one); a palette
            // holds RGB colours.
            const uchar *end = static_cast<const uchar *>(std::memchr(body, 0, qMin<quint32>(length, 80)));
            if (end && end + 2 <= body + length && end[1] == 0)
                colour.iccProfile = inflateProfile(end + 2, body + length - (end + 2));
        } else if (std::memcmp(type, "sRGB", 4) == 0) {
            colour.srgb = length == 1;
        } else if (std::memcmp(type, "gAMA", 4) == 0) {
            if (length == 4)
                colour.gamma = be32(body);
        } else if (std::memcmp(type, "cHRM", 4) == 0) {
            if (length == 32) {
                for (int i = 0; i < 8; ++i)
                    colour.chrm[size_t(i)] = be32(body + 4 * i);
                colour.chromaticities = true;
            }
        } else if (std::memcmp(type, "cICP", 4) == 0) {
            readCicpChunk(body, length, &cicp);
        } else if (std::memcmp(type, "cLLi", 4) == 0) {
            readCllChunk(body, length, &cicp);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            std::memmove(data + gathered, body, length);
            gathered += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (critical) {
            return QImage(); // an unknown critical chunk: not a PNG this decoder understands
        }
    }
    if (!ended || header.width < 1 || header.height < 1 || gathered == 0
        || (header.colourType == Palette && paletteSize == 0) || isCancelled(cancel))
        return QImage();

    // The decoded rows are inflated into the tail of the image's own buffer and converted from there top
    // down: a row's pixels (4 bytes each) never reach a compressed row that is still to be read, as long as
    // a line of the image is at least as long as a filtered row (filter byte and samples).
    const qint64 rowBytes = (qint64(header.width) * header.channels * header.bitDepth + 7) / 8;
    const qint64 stride = (qMax(qint64(header.width) * 4, rowBytes + 1) + 3) / 4 * 4;
    const qint64 total = stride * header.height;
    const qint64 rawSize = (rowBytes + 1) * header.height;
    if (stride > 0x7fffffff || total > (qint64(1) << 40))
        return QImage();
    uchar *buffer = allocatePixels(size_t(total));
    if (!buffer)
        return QImage();
    const bool alpha = transparency || header.colourType == GreyAlpha || header.colourType == Rgba;
    QImage image(buffer, int(header.width), int(header.height), int(stride),
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, std::free, buffer);
    if (image.isNull()) {
        std::free(buffer);
        return QImage();
    }
    uchar *raw = buffer + (total - rawSize);
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    size_t inflated = 0;
    if (!decompressor
        || libdeflate_zlib_decompress(decompressor.get(), data, size_t(gathered), raw, size_t(rawSize),
                                      &inflated)
            != LIBDEFLATE_SUCCESS
        || qint64(inflated) != rawSize)
        return QImage();

    std::vector<uchar> previousRow(static_cast<size_t>(rowBytes), 0);
    std::vector<uchar> currentRow(static_cast<size_t>(rowBytes));
    const int bpp = header.channels;
    const int width = int(header.width);
    for (int y = 0; y < int(header.height); ++y) {
        if ((y & 63) == 0 && isCancelled(cancel))
            return QImage();
        const uchar *filtered = raw + qint64(y) * (rowBytes + 1);
        std::memcpy(currentRow.data(), filtered + 1, size_t(rowBytes));
        if (!unfilter(filtered[0], currentRow.data(), previousRow.data(), int(rowBytes), bpp))
            return QImage();
        const uchar *s = currentRow.data();
        auto *out = reinterpret_cast<QRgb *>(buffer + qint64(y) * stride);
        switch (header.colourType) {
        case Grey:
            // A keyed grey is transparent black, as Qt's reader gives it (its colour table entry).
            for (int x = 0; x < width; ++x)
                out[x] = transparency && s[x] == colourKey[0] ? 0 : qRgb(s[x], s[x], s[x]);
            break;
        case GreyAlpha:
            for (int x = 0; x < width; ++x)
                out[x] = qRgba(s[2 * x], s[2 * x], s[2 * x], s[2 * x + 1]);
            break;
        case Rgb:
            for (int x = 0; x < width; ++x, s += 3) {
                const bool keyed = transparency && s[0] == colourKey[0] && s[1] == colourKey[1] && s[2] == colourKey[2];
                out[x] = qRgba(s[0], s[1], s[2], keyed ? 0 : 255);
            }
            break;
        case Rgba:
            for (int x = 0; x < width; ++x, s += 4)
                out[x] = qRgba(s[0], s[1], s[2], s[3]);
            break;
        case Palette:
            // Indices past the end of a short palette take its unused entries: opaque black, as libpng shows them.
            if (header.bitDepth == 8) {
                for (int x = 0; x < width; ++x)
                    out[x] = palette[s[x]];
            } else {
                const int depth = header.bitDepth;
                const int perByte = 8 / depth;
                const int mask = (1 << depth) - 1;
                for (int x = 0; x < width; ++x)
                    out[x] = palette[(s[x / perByte] >> (8 - depth * (x % perByte + 1))) & mask];
            }
            break;
        }
        std::swap(previousRow, currentRow);
    }
    if (cicp.isUsable())
        return pngCicpToSrgb(std::move(image), cicp, cancel);
    image.setColorSpace(colourSpaceOf(colour));
    return image;
}
