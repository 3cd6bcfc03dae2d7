// What a JPEG holds after its picture, carried into a copy that keeps the picture's coded blocks: every copy of
// the photo among it (a camera's preview, a phone's HDR gain map) follows the edit, so that none of them shows
// what a drawing or a mosaic covered; what the save does not know stays after a drawing and goes after a mosaic.

#include "editor/savedmetadatainternal.h"

#include "editor/picturecopies.h"
#include "editor/savedpixels.h"
#include "media/byteorder.h"
#include "media/jpegappended.h"
#include "media/jpegdecode.h"
#include "media/jpegencode.h"
#include "media/jpegmarkers.h"

#include <QBuffer>
#include <QColorSpace>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace saved_metadata::detail {

QByteArrayList describingSegments(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    if (!buffer.open(QIODevice::ReadOnly) || buffer.read(2) != "\xff\xd8")
        return {};
    QByteArrayList kept;
    const auto visit = [&](const jpeg_markers::Segment &segment) {
        const uchar code = segment.marker;
        if ((code < 0xe0 || code > 0xef) && code != 0xfe)
            return jpeg_markers::Step::Next;
        QByteArray payload;
        if (!jpeg_markers::readPayload(buffer, segment, &payload))
            return jpeg_markers::Step::Fail;
        if ((code == 0xe0 && payload.startsWith("JFIF")) || (code == 0xee && payload.startsWith("Adobe")))
            return jpeg_markers::Step::Next;
        kept.append(blocks::jpegSegment(code, payload));
        return jpeg_markers::Step::Next;
    };
    jpeg_markers::walk(buffer, CancelFlag(), visit);
    return kept;
}

namespace {

// MPF picture types (the low 24 bits of an entry's attributes): a camera's large previews.
constexpr quint32 kTypeMask = 0x00ffffff;
constexpr quint32 kLargeThumbnailVga = 0x010001;
constexpr quint32 kLargeThumbnailFullHd = 0x010002;

// A picture's own XMP, parsed; empty when it has none.
Exiv2::XmpData xmpOf(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    const blocks::JpegSegments segments = blocks::readJpegSegments(&buffer);
    Exiv2::XmpData xmp;
    try {
        if (!segments.xmp.isEmpty() && Exiv2::XmpParser::decode(xmp, segments.xmp.toStdString()) != 0)
            xmp.clear();
    } catch (const std::exception &) {
        xmp.clear();
    }
    return xmp;
}

// The stored value of a gain map that leaves the picture as it is (a gain of 1, log2 0), per channel, from its
// parameters: v = clamp((0 - min) / (max - min), 0, 1) ^ gamma, each of min, max and gamma one value or one per
// channel.
std::array<int, 3> neutralValues(const std::array<double, 3> &min, const std::array<double, 3> &max,
                                 const std::array<double, 3> &gamma)
{
    std::array<int, 3> values{};
    for (int c = 0; c < 3; ++c) {
        const double range = max[c] - min[c];
        double v = range > 0 ? std::clamp((0.0 - min[c]) / range, 0.0, 1.0) : 0.0;
        if (gamma[c] > 0)
            v = std::pow(v, gamma[c]);
        values[c] = int(std::lround(v * 255.0));
    }
    return values;
}

// The gain map's parameters from its own hdrgm XMP: GainMapMax is required, GainMapMin is 0 and Gamma 1 when
// not given.
std::optional<std::array<int, 3>> neutralFromXmp(const Exiv2::XmpData &xmp)
{
    std::array<double, 3> min{0, 0, 0}, max{0, 0, 0}, gamma{1, 1, 1};
    bool hasMax = false;
    const auto take = [](const Exiv2::Xmpdatum &datum, std::array<double, 3> *values) {
        const long count = datum.count();
        if (count <= 0)
            return false;
        for (int c = 0; c < 3; ++c) {
            const std::string text = datum.toString(count >= 3 ? c : 0);
            try {
                (*values)[c] = std::stod(text);
            } catch (const std::exception &) {
                return false;
            }
        }
        return true;
    };
    for (const Exiv2::Xmpdatum &datum : xmp) {
        if (namespaceOf(datum) != kGainMapNamespace)
            continue;
        const std::string name = datum.tagName();
        if (name == "GainMapMin" && !take(datum, &min))
            return std::nullopt;
        if (name == "GainMapMax") {
            if (!take(datum, &max))
                return std::nullopt;
            hasMax = true;
        }
        if (name == "Gamma" && !take(datum, &gamma))
            return std::nullopt;
    }
    if (!hasMax)
        return std::nullopt;
    return neutralValues(min, max, gamma);
}

// The same from the binary ISO 21496-1 metadata of the gain map's APP2 (big-endian): the versions, the flags
// (multi-channel 0x80, a common denominator 0x08), the headrooms, then per channel the log2 minimum and maximum
// gain, the gamma and the two offsets, as fractions.
std::optional<std::array<int, 3>> neutralFromIso(const QByteArray &payload)
{
    const QByteArray data = payload.mid(kIsoGainMapSignature.size());
    int at = 0;
    bool ok = true;
    const auto u32 = [&]() -> quint32 {
        if (at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        const quint32 value = byte_order::be32(data, at);
        at += 4;
        return value;
    };
    if (data.size() < 5 || data[0] != 0 || data[1] != 0)
        return std::nullopt;
    at = 4;
    const uchar flags = uchar(data[at++]);
    const int channels = flags & 0x80 ? 3 : 1;
    const bool common = flags & 0x08;
    std::array<double, 3> min{}, max{}, gamma{};
    if (common) {
        const quint32 denominator = u32();
        u32(); // the base rendition's headroom
        u32(); // the alternate rendition's
        for (int c = 0; c < channels && ok; ++c) {
            min[c] = qint32(u32());
            max[c] = qint32(u32());
            gamma[c] = u32();
            u32();
            u32(); // the offsets
            if (denominator == 0)
                return std::nullopt;
            min[c] /= denominator;
            max[c] /= denominator;
            gamma[c] /= denominator;
        }
    } else {
        for (int i = 0; i < 4; ++i)
            u32(); // both headrooms, as fractions
        for (int c = 0; c < channels && ok; ++c) {
            const qint32 minN = qint32(u32());
            const quint32 minD = u32();
            const qint32 maxN = qint32(u32());
            const quint32 maxD = u32();
            const quint32 gammaN = u32();
            const quint32 gammaD = u32();
            for (int i = 0; i < 4; ++i)
                u32(); // the offsets
            if (minD == 0 || maxD == 0 || gammaD == 0)
                return std::nullopt;
            min[c] = double(minN) / minD;
            max[c] = double(maxN) / maxD;
            gamma[c] = double(gammaN) / gammaD;
        }
    }
    if (!ok)
        return std::nullopt;
    for (int c = channels; c < 3; ++c) {
        min[c] = min[0];
        max[c] = max[0];
        gamma[c] = gamma[0];
    }
    return neutralValues(min, max, gamma);
}

} // namespace

QImage touchedCells(const QImage &touched, const QSize &map)
{
    QImage cells(map, QImage::Format_Grayscale8);
    if (cells.isNull() || touched.isNull())
        return QImage();
    cells.fill(0);
    const int width = touched.width(), height = touched.height();
    for (int y = 0; y < height; ++y) {
        const uchar *line = touched.constScanLine(y);
        const int row = int(qint64(y) * map.height() / height);
        uchar *cellLine = cells.scanLine(row);
        for (int x = 0; x < width; ++x) {
            if (line[x] != 0)
                cellLine[qint64(x) * map.width() / width] = 255;
        }
    }
    QImage grown = cells.copy();
    for (int y = 0; y < map.height(); ++y) {
        const uchar *line = cells.constScanLine(y);
        for (int x = 0; x < map.width(); ++x) {
            if (line[x] == 0)
                continue;
            for (int dy = std::max(0, y - 1); dy <= std::min(map.height() - 1, y + 1); ++dy) {
                uchar *to = grown.scanLine(dy);
                for (int dx = std::max(0, x - 1); dx <= std::min(map.width() - 1, x + 1); ++dx)
                    to[dx] = 255;
            }
        }
    }
    return grown;
}

const QByteArray kIsoGainMapSignature("urn:iso:std:iso:ts:21496:-1\0", 28);

bool isIsoGainMapSegment(const QByteArray &segment)
{
    return segment.size() > 4 && uchar(segment[1]) == 0xe2 && segment.mid(4).startsWith(kIsoGainMapSignature);
}

std::optional<std::array<int, 3>> neutralGain(const QByteArray &map)
{
    std::optional<std::array<int, 3>> neutral = neutralFromXmp(xmpOf(map));
    for (const QByteArray &segment : describingSegments(map)) {
        if (!neutral && isIsoGainMapSegment(segment))
            neutral = neutralFromIso(segment.mid(4));
    }
    return neutral;
}

void fillCells(QImage *picture, const QImage &cells, const std::array<int, 3> &values)
{
    const QRgb value = qRgb(values[0], values[1], values[2]);
    for (int y = 0; y < picture->height() && y < cells.height(); ++y) {
        const uchar *mask = cells.constScanLine(y);
        auto *line = reinterpret_cast<QRgb *>(picture->scanLine(y));
        for (int x = 0; x < picture->width() && x < cells.width(); ++x) {
            if (mask[x] != 0)
                line[x] = value;
        }
    }
}

QByteArray remadeGainMap(const QByteArray &map, const QImage &touched)
{
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(map);
    if (!coding.valid || coding.ink || coding.size.isEmpty()) {
        qWarning() << "Photo metadata: a gain map that cannot be coded again:" << coding.error;
        return QByteArray();
    }
    // Its cells, its pixels and its coefficients are all of the size it declares.
    if (!picture_copies::fitsBeside(coding.size, touched.size())) {
        qWarning() << "Photo metadata: a gain map of" << coding.size << "beside a photo of" << touched.size();
        return QByteArray();
    }
    const std::optional<std::array<int, 3>> neutral = neutralGain(map);
    const QByteArrayList segments = describingSegments(map);
    if (!neutral) {
        qWarning("Photo metadata: a gain map without parameters that say which gain leaves the picture alone");
        return QByteArray();
    }
    const QImage cells = touchedCells(touched, coding.size);
    if (cells.isNull())
        return QByteArray();
    jpeg_decode::Request request;
    request.applyOrientation = false;
    request.maxPixels = qint64(coding.size.width()) * coding.size.height();
    const jpeg_decode::Result decoded = jpeg_decode::decode(map, request, CancelFlag());
    if (decoded.image.size() != coding.size)
        return QByteArray();
    // The stored values as they are: a gain map is no colour picture.
    QImage picture = decoded.image.convertToFormat(QImage::Format_RGB32);
    picture.setColorSpace(QColorSpace());
    fillCells(&picture, cells, *neutral);
    QByteArray coded;
    QString error;
    if (!jpeg_encode::encodeKeepingBlocks(map, picture, QPoint(0, 0), cells, &coded, &error)) {
        qWarning() << "Photo metadata: the gain map could not be coded again:" << error;
        return QByteArray();
    }
    blocks::insertJpegSegments(&coded, segments.join());
    return coded;
}

namespace {

const QByteArray kExifSignature("Exif\0\0", 6);
const QByteArray kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kPhotoshopSignature("Photoshop 3.0\0", 14);

// An EXIF segment without its thumbnail, which would show the picture as it was; empty when it cannot be read.
QByteArray exifWithoutThumbnail(const QByteArray &segment)
{
    const QByteArray block = segment.mid(4 + kExifSignature.size());
    try {
        Exiv2::ExifData exif;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(exif, bytePointer(block), uint32_t(block.size()));
        Exiv2::ExifThumb thumb(exif);
        if (thumb.copy().size_ == 0)
            return segment;
        thumb.erase();
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, order, exif);
        return blocks::jpegSegment(
            0xe1, kExifSignature + QByteArray(reinterpret_cast<const char *>(blob.data()), int(blob.size())));
    } catch (const std::exception &) {
        return QByteArray();
    }
}

// Photoshop's resources without their thumbnails; empty when they cannot be read.
QByteArray photoshopWithoutThumbnails(const QByteArray &segment)
{
    QVector<blocks::PhotoshopResource> resources;
    if (!blocks::readPhotoshopResources(segment.mid(4 + kPhotoshopSignature.size()), &resources))
        return QByteArray();
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [](const blocks::PhotoshopResource &resource) {
                                       return blocks::isPhotoshopThumbnail(resource.id);
                                   }),
                    resources.end());
    const QByteArray block = kPhotoshopSignature + blocks::photoshopBlock(resources);
    return block.size() <= 65533 ? blocks::jpegSegment(0xed, block) : QByteArray();
}

// An XMP packet without its thumbnails; empty when it cannot be read.
QByteArray xmpWithoutThumbnails(const QByteArray &segment)
{
    try {
        Exiv2::XmpData xmp;
        if (Exiv2::XmpParser::decode(xmp, segment.mid(4 + kXmpSignature.size()).toStdString()) != 0)
            return QByteArray();
        for (auto datum = xmp.begin(); datum != xmp.end();) {
            if (datum->key().rfind("Xmp.xmp.Thumbnails", 0) == 0)
                datum = xmp.erase(datum);
            else
                ++datum;
        }
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0)
            return QByteArray();
        const QByteArray block = kXmpSignature + bytesOf(packet);
        return block.size() <= 65533 ? blocks::jpegSegment(0xe1, block) : QByteArray();
    } catch (const std::exception &) {
        return QByteArray();
    }
}

// The segments of a picture made anew without the copies of the old picture they hold: its EXIF thumbnail, and
// after a mosaic Photoshop's and the XMP's thumbnails too and every segment that still holds a picture.
QByteArray withoutCopies(const QByteArrayList &segments, bool hides)
{
    QByteArray kept;
    for (QByteArray segment : segments) {
        const uchar code = uchar(segment[1]);
        const QByteArray payload = segment.mid(4);
        if (code == 0xe1 && payload.startsWith(kExifSignature))
            segment = exifWithoutThumbnail(segment); // an EXIF that cannot be read is left out
        else if (hides && code == 0xed && payload.startsWith(kPhotoshopSignature))
            segment = photoshopWithoutThumbnails(segment);
        else if (hides && code == 0xe1 && payload.startsWith(kXmpSignature))
            segment = xmpWithoutThumbnails(segment);
        if (hides && holdsPicture(segment.mid(4)))
            continue;
        kept += segment;
    }
    return kept;
}

// A whole JPEG with the copies its own segments hold left out, as withoutCopies() after a mosaic.
QByteArray withoutOwnCopies(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    if (!buffer.open(QIODevice::ReadOnly) || buffer.read(2) != "\xff\xd8")
        return jpeg;
    QByteArray rest = jpeg.left(2);
    qint64 copied = 2;
    const auto visit = [&](const jpeg_markers::Segment &segment) {
        const uchar code = segment.marker;
        const QByteArray head = jpeg.mid(int(segment.payloadStart), 5);
        if (((code < 0xe0 || code > 0xef) && code != 0xfe) || (code == 0xe0 && head.startsWith("JFIF"))
            || (code == 0xee && head.startsWith("Adobe")))
            return jpeg_markers::Step::Next;
        // The segments between the describing ones stay, the describing ones go, to come back without copies.
        rest += jpeg.mid(int(copied), int(segment.payloadStart - 4 - copied));
        copied = segment.payloadStart + segment.payloadSize;
        return jpeg_markers::Step::Next;
    };
    if (jpeg_markers::walk(buffer, CancelFlag(), visit, nullptr, std::numeric_limits<qint64>::max())
        != jpeg_markers::End::StartOfScan)
        return jpeg;
    QByteArray bytes = rest + jpeg.mid(int(copied));
    blocks::insertJpegSegments(&bytes, withoutCopies(describingSegments(jpeg), true));
    return bytes;
}

// The orientation a JPEG's own EXIF gives its pixels; 0 when it gives none.
int ownOrientation(const QByteArray &jpeg)
{
    const int orientation = saved_pixels::orientation(jpeg);
    if (orientation != 1)
        return orientation;
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    const blocks::JpegSegments segments = blocks::readJpegSegments(&buffer);
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, bytePointer(segments.exif), uint32_t(segments.exif.size()));
        return exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end() ? 1 : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// A camera's preview made anew from the edited picture: its size, a JPEG again, its pixels turned as its own
// orientation (the photo's when it gives none) shows them, with its own segments. Empty when it cannot be.
QByteArray remadePreview(const QByteArray &preview, const Edit &edit, int orientation)
{
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(preview);
    if (!coding.valid || !picture_copies::fitsBeside(coding.size, edit.picture.size()))
        return QByteArray();
    const int own = ownOrientation(preview);
    QImage picture = edit.picture;
    if (own != 0 && own != orientation)
        picture = saved_pixels::toStored(jpeg_decode::oriented(picture, orientation), own);
    QByteArray bytes = picture_copies::jpeg(picture, coding.size);
    if (bytes.isEmpty())
        return QByteArray();
    blocks::insertJpegSegments(&bytes, withoutCopies(describingSegments(preview), edit.hides));
    return bytes;
}

enum class Kind { GainMap, DepthMap, Preview, Other };

struct Piece {
    int entry = -1; // in the MPF index; -1 for a picture it does not list
    qint64 start = 0;
    qint64 size = 0;
    Kind kind = Kind::Other;
};

bool looksLikeGainMap(const QByteArray &picture)
{
    return picture.contains(kGainMapNamespace) || picture.contains(kIsoGainMapSignature)
        || picture.contains("HDRGainMap");
}

QByteArray le32Bytes(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

// What the bytes after the photo are, as the notice names a stream among them that goes.
Removals kindOf(const PictureStream &stream)
{
    return stream.kind == PictureStream::Movie ? Video : OtherPicture;
}

// After a mosaic: `bytes` without the pictures and videos among them, each named; the rest as it was.
QByteArray withoutPictures(const QByteArray &bytes, Removals *removed)
{
    QByteArray kept;
    qint64 copied = 0;
    for (const PictureStream &stream : pictureStreams(bytes)) {
        if (stream.start < copied)
            continue; // inside one that goes
        kept += bytes.mid(int(copied), int(stream.start - copied));
        copied = stream.start + stream.size;
        *removed |= kindOf(stream);
    }
    return kept + bytes.mid(int(copied));
}

enum class Trailer { None, Damaged, Read };

// A maker's trailer at the end of `tail` (blocks, then a "SEFH" directory of their type, distance back from it
// and length, its length and "SEFT") can hold pictures of its own: a second lens's shot, a depth picture, a
// motion photo's video. Under a mosaic they go, as any picture the save does not know, and the directory is
// written anew without them; the other blocks stay byte for byte. Read: `kept` is the trailer from its first
// block on without them, which lies at `start` in `tail`. Damaged: its directory does not hold together, or its
// pictures cannot be taken out alone.
Trailer trailerWithoutPictures(const QByteArray &tail, qint64 *start, QByteArray *kept, Removals *removed)
{
    const qint64 size = tail.size();
    if (!tail.endsWith("SEFT"))
        return Trailer::None;
    if (size < 20)
        return Trailer::Damaged;
    const qint64 length = byte_order::le32(tail, size - 8);
    const qint64 directory = size - 8 - length;
    if (length < 12 || directory < 0 || tail.mid(int(directory), 4) != "SEFH")
        return Trailer::Damaged;
    const qint64 count = byte_order::le32(tail, directory + 8);
    if (12 + 12 * count != length)
        return Trailer::Damaged;

    struct Block {
        QByteArray entry; // its 12 bytes in the directory
        qint64 start = 0;
        qint64 size = 0;
        Removals picture;
    };
    std::vector<Block> blocks;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = directory + 12 + 12 * i;
        Block block{tail.mid(int(at), 12), directory - qint64(byte_order::le32(tail, at + 4)),
                    qint64(byte_order::le32(tail, at + 8))};
        if (block.start < 0 || block.size < 8 || block.start + block.size > directory)
            return Trailer::Damaged;
        for (const PictureStream &stream : pictureStreams(tail.mid(int(block.start), int(block.size))))
            block.picture |= stream.kind == PictureStream::Movie ? Video : TrailerPicture;
        blocks.push_back(block);
    }
    std::vector<Block> byStart = blocks;
    std::sort(byStart.begin(), byStart.end(), [](const Block &a, const Block &b) { return a.start < b.start; });
    for (size_t i = 1; i < byStart.size(); ++i) {
        if (byStart[i].start < byStart[i - 1].start + byStart[i - 1].size)
            return Trailer::Damaged;
    }
    *start = byStart.empty() ? directory : byStart.front().start;
    if (std::none_of(blocks.begin(), blocks.end(), [](const Block &block) { return bool(block.picture); })) {
        *kept = tail.mid(int(*start));
        return Trailer::Read;
    }
    // Where a byte of the trailer lies once the pictures before it are out.
    const auto moved = [&byStart](qint64 at) {
        for (const Block &block : byStart) {
            if (block.picture && block.start + block.size <= at)
                at -= block.size;
        }
        return at;
    };
    QByteArray bytes;
    qint64 copied = *start;
    for (const Block &block : byStart) {
        if (!block.picture)
            continue;
        bytes += tail.mid(int(copied), int(block.start - copied));
        copied = block.start + block.size;
        *removed |= block.picture;
    }
    bytes += tail.mid(int(copied), int(directory - copied));
    QByteArray entries;
    quint32 left = 0;
    for (const Block &block : blocks) {
        if (block.picture)
            continue;
        entries += block.entry.left(4) + le32Bytes(quint32(moved(directory) - moved(block.start)))
            + block.entry.mid(8, 4);
        ++left;
    }
    bytes += tail.mid(int(directory), 8) + le32Bytes(left) + entries;
    bytes += le32Bytes(quint32(12 + entries.size())) + "SEFT";
    *kept = bytes;
    return Trailer::Read;
}

// After a mosaic: what follows the last picture the index lists, without a picture or a video. A maker's
// trailer at its end keeps its other blocks; one that cannot be read goes whole, with all before it.
QByteArray hiddenTail(const QByteArray &tail, Removals *removed)
{
    qint64 start = tail.size();
    QByteArray trailer;
    Trailer read = trailerWithoutPictures(tail, &start, &trailer, removed);
    // A second trailer before the one at the end is none that its directory finds.
    if (read == Trailer::Read && tail.left(int(start)).contains("SEFT"))
        read = Trailer::Damaged;
    if (read == Trailer::Damaged) {
        *removed |= TrailingData;
        if (holdsPicture(tail))
            *removed |= TrailerPicture;
        return QByteArray();
    }
    return withoutPictures(tail.left(int(start)), removed) + trailer;
}

// The picture of a piece that the index lists ends with its own EOI: what its declared size runs on into is
// the next part's.
qint64 pictureSize(const QByteArray &appended, qint64 start, qint64 declared)
{
    QBuffer picture;
    picture.setData(QByteArray::fromRawData(appended.constData() + start, int(appended.size() - start)));
    if (!picture.open(QIODevice::ReadOnly))
        return declared;
    const qint64 end = jpeg_markers::imageEnd(picture, CancelFlag());
    return end > 0 && end < declared ? end : declared;
}

// A camera's preview as the save makes it anew; when planning, as it stands for one that can be.
QByteArray previewFor(const QByteArray &old, const Edit &edit, int orientation, bool planning)
{
    if (planning)
        return jpeg_encode::readCoding(old).valid ? old : QByteArray();
    return remadePreview(old, edit, orientation);
}

// A piece after the picture of a copy that keeps neither the picture's coded blocks nor its size: a gain map and
// a depth map are cut and turned with the picture, a camera's preview is made anew from it, and a picture of a
// kind the save does not know, which could not follow, goes.
QByteArray followingPiece(const Piece &piece, const QByteArray &old, const Edit &edit, int orientation,
                          bool planning, Appended *result)
{
    // After a mosaic, a copy's own copies of the picture (a gain map's EXIF thumbnail) go with the geometry too.
    const bool hides = edit.hides && (edit.drawn || !edit.touched.isNull());
    QByteArray now;
    switch (piece.kind) {
    case Kind::GainMap:
        now = followGeometry(old, Beside::GainMap, edit, planning);
        if (hides && !planning && !now.isEmpty())
            now = withoutOwnCopies(now);
        result->gainMapKept = !now.isEmpty();
        if (now.isEmpty())
            result->removed |= GainMap;
        else
            result->gainMapSize = now.size();
        break;
    case Kind::DepthMap:
        now = followGeometry(old, Beside::DepthMap, edit, planning);
        if (hides && !planning && !now.isEmpty())
            now = withoutOwnCopies(now);
        if (now.isEmpty())
            result->removed |= DepthMap;
        break;
    case Kind::Preview:
        now = previewFor(old, edit, orientation, planning);
        if (now.isEmpty())
            result->removed |= SecondPicture;
        break;
    case Kind::Other:
        // One the index lists is its second picture, one it does not is another.
        result->removed |= piece.entry >= 0 ? SecondPicture : OtherPicture;
        break;
    }
    return now;
}

// What lies after the last picture (a maker's trailer, a video) is laid out for the picture as it was: it goes
// with the geometry, and is named unless it is padding.
QByteArray followingTail(const QByteArray &tail, Removals *removed)
{
    if (!std::all_of(tail.begin(), tail.end(), [](char byte) { return byte == '\0' || byte == '\xff'; }))
        *removed |= TrailingData;
    return QByteArray();
}

} // namespace

Appended remakeAppended(const Source::Data &data, const Edit &edit, int orientation, bool planning)
{
    Appended result;
    result.bytes = data.appended;
    const bool drawn = edit.drawn || !edit.touched.isNull();
    const bool hides = drawn && edit.hides;
    result.onlyRemade = hides;
    QVector<jpeg_appended::Entry> entries = jpeg_appended::entries(data.mpf);
    bool holds = true;
    QVector<ListedPicture> listed = listedPictures(data, &holds);
    // After a mosaic an index whose entries do not hold cannot say what is a picture: the bytes are searched for
    // pictures as with no index, and the index goes.
    if (hides && !holds && !entries.isEmpty()) {
        entries.clear();
        listed.clear();
        result.indexDropped = true;
    }
    // The pictures among the appended bytes, by where they start.
    std::vector<Piece> pieces;
    for (const ListedPicture &picture : qAsConst(listed)) {
        const quint32 type = picture.attributes & kTypeMask;
        Piece piece{picture.entry, picture.start, pictureSize(data.appended, picture.start, picture.size), Kind::Other};
        if (type == kLargeThumbnailVga || type == kLargeThumbnailFullHd)
            piece.kind = Kind::Preview;
        pieces.push_back(piece);
    }
    if (entries.isEmpty()) {
        for (qint64 at = 0; data.appended.mid(int(at), 2) == "\xff\xd8";) {
            QBuffer picture;
            picture.setData(data.appended.mid(int(at)));
            picture.open(QIODevice::ReadOnly);
            const qint64 end = jpeg_markers::imageEnd(picture, CancelFlag());
            if (end <= 0)
                break;
            pieces.push_back({-1, at, end, Kind::Other});
            at += end;
        }
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.start < b.start; });
    // A second picture is a gain map when its own metadata says so, or the photo's does and nothing else is one.
    bool gainMapFound = false;
    for (Piece &piece : pieces) {
        if (piece.kind == Kind::Other && looksLikeGainMap(data.appended.mid(int(piece.start), int(piece.size)))) {
            piece.kind = Kind::GainMap;
            gainMapFound = true;
        }
    }
    const bool photoNamesGainMap = std::any_of(data.xmp.begin(), data.xmp.end(), [](const Exiv2::Xmpdatum &datum) {
        return namespaceOf(datum) == kGainMapNamespace;
    });
    for (Piece &piece : pieces) {
        if (!gainMapFound && photoNamesGainMap && piece.kind == Kind::Other
            && (piece.entry < 0 || (entries.at(piece.entry).attributes & kTypeMask) == 0)) {
            piece.kind = Kind::GainMap;
            gainMapFound = true;
        }
    }
    for (Piece &piece : pieces) {
        if (piece.kind == Kind::Other && isContainerDepthMap(data.xmp, piece.start))
            piece.kind = Kind::DepthMap;
    }
    result.hadGainMap = gainMapFound;
    result.gainMapKept = gainMapFound;
    // A copy that keeps neither the picture's coded blocks nor its size keeps what can follow its geometry.
    result.followed = !(edit.keepsBlocks && !edit.reshaped);

    // Nothing drawn: every byte stays where it was. After a mosaic, what lies between the pictures and after
    // them holds none.
    const auto between = [&](const QByteArray &bytes) { return hides ? withoutPictures(bytes, &result.removed) : bytes; };
    QByteArray bytes;
    qint64 copied = 0;
    std::map<int, std::pair<qint64, qint64>> placed; // entry: start in the new bytes, size
    for (const Piece &piece : pieces) {
        if (piece.start < copied)
            continue; // overlapping entries: the first one stands
        bytes += between(data.appended.mid(int(copied), int(piece.start - copied)));
        const QByteArray old = data.appended.mid(int(piece.start), int(piece.size));
        copied = piece.start + piece.size;
        QByteArray now = old;
        if (result.followed) {
            now = followingPiece(piece, old, edit, orientation, planning, &result);
        } else if (drawn) {
            switch (piece.kind) {
            case Kind::GainMap:
                now = planning ? (remakesGainMap(old) ? old : QByteArray()) : remadeGainMap(old, edit.touched);
                if (hides && !planning && !now.isEmpty())
                    now = withoutOwnCopies(now);
                if (now.isEmpty()) {
                    result.removed |= GainMap;
                    result.gainMapKept = false;
                } else {
                    result.gainMapSize = now.size();
                }
                break;
            case Kind::Preview:
                now = previewFor(old, edit, orientation, planning);
                if (now.isEmpty())
                    result.removed |= SecondPicture;
                break;
            case Kind::DepthMap:
            case Kind::Other:
                // A picture the save does not know may show what a mosaic is meant to hide: one the index lists
                // is its second picture, one it does not is another.
                if (edit.hides) {
                    now.clear();
                    result.removed |= piece.entry >= 0 ? SecondPicture : OtherPicture;
                }
                break;
            }
        } else if (piece.kind == Kind::GainMap) {
            result.gainMapSize = old.size();
        }
        if (result.followed)
            result.followedSizes[piece.start] = now.size();
        if (!now.isEmpty() && piece.entry >= 0)
            placed[piece.entry] = {bytes.size(), now.size()};
        bytes += now;
    }
    const QByteArray tail = data.appended.mid(int(copied));
    if (result.followed)
        bytes += followingTail(tail, &result.removed);
    else
        bytes += hides ? hiddenTail(tail, &result.removed) : tail;
    result.bytes = bytes;
    // The index in its own order: the first picture, every listed picture that is still there, and those that
    // do not lie among the appended bytes as they were.
    for (int i = 0; i < entries.size(); ++i) {
        Appended::Picture picture;
        picture.entry = i;
        picture.size = entries.at(i).size;
        picture.offset = entries.at(i).offset;
        const auto found = placed.find(i);
        const bool isListed = std::any_of(pieces.begin(), pieces.end(), [i](const Piece &piece) { return piece.entry == i; });
        if (found != placed.end()) {
            picture.at = found->second.first;
            picture.size = quint32(found->second.second);
        } else if (i > 0 && isListed) {
            continue; // left out
        }
        result.pictures.append(picture);
    }
    return result;
}

void describeAppended(Exiv2::XmpData *xmp, const Appended &appended)
{
    if (appended.followed) {
        describeFollowed(xmp, appended);
        return;
    }
    if (!appended.hadGainMap && !appended.onlyRemade)
        return;
    // The container directory's items, by their number: the gain map's is found by its semantic.
    const auto itemOf = containerItemNumber;
    const auto endsWith = [](const std::string &key, const char *suffix) {
        const size_t length = std::char_traits<char>::length(suffix);
        return key.size() > length && key.compare(key.size() - length, length, suffix) == 0;
    };
    int gainMapItem = -1;
    std::string directory;
    // After a mosaic, the items that are pictures or videos but for the photo and its gain map: none of them is
    // left after the photo.
    std::set<int> gone;
    bool videoGone = appended.removed & Video;
    for (const Exiv2::Xmpdatum &datum : *xmp) {
        const std::string key = datum.key();
        if (namespaceOf(datum) != kContainerNamespace)
            continue;
        const std::string value = datum.toString();
        if (endsWith(key, ":Semantic") && value == "GainMap") {
            gainMapItem = itemOf(key);
            directory = key.substr(0, key.find('['));
        }
        if (appended.onlyRemade && endsWith(key, ":Mime") && itemOf(key) > 1
            && (value.rfind("image/", 0) == 0 || value.rfind("video/", 0) == 0)) {
            gone.insert(itemOf(key));
            directory = key.substr(0, key.find('['));
            videoGone = videoGone || value.rfind("video/", 0) == 0;
        }
    }
    if (gainMapItem >= 0 && appended.gainMapKept)
        gone.erase(gainMapItem);
    else if (gainMapItem >= 0)
        gone.insert(gainMapItem);
    if (appended.gainMapKept && gainMapItem >= 0 && appended.gainMapSize >= 0) {
        const std::string prefix = directory + "[" + std::to_string(gainMapItem) + "]/";
        for (Exiv2::Xmpdatum &datum : *xmp) {
            const std::string key = datum.key();
            if (key.rfind(prefix, 0) == 0 && endsWith(key, ":Length"))
                datum.setValue(std::to_string(appended.gainMapSize));
        }
    }
    if (gone.empty() && appended.gainMapKept && !videoGone)
        return;
    // What describes an item that went goes with it, and the items after it in the directory move up.
    Exiv2::XmpData kept;
    for (const Exiv2::Xmpdatum &datum : *xmp) {
        if (!appended.gainMapKept && namespaceOf(datum) == kGainMapNamespace)
            continue;
        if (videoGone && describesMotionPhoto(datum))
            continue;
        const std::string key = datum.key();
        if (!gone.empty() && !directory.empty() && key.rfind(directory + "[", 0) == 0) {
            const int item = itemOf(key);
            if (gone.count(item) != 0)
                continue;
            const int before = int(std::distance(gone.begin(), gone.lower_bound(item)));
            if (before > 0) {
                const size_t close = key.find(']');
                const std::string moved = directory + "[" + std::to_string(item - before) + key.substr(close);
                kept.add(Exiv2::XmpKey(moved), &datum.value());
                continue;
            }
        }
        kept.add(datum);
    }
    // A directory that lists only the photo itself says nothing.
    const bool onlyPrimary = std::none_of(kept.begin(), kept.end(), [&directory](const Exiv2::Xmpdatum &datum) {
        return !directory.empty() && datum.key().rfind(directory + "[2]", 0) == 0;
    });
    if (onlyPrimary && !directory.empty()) {
        Exiv2::XmpData without;
        for (const Exiv2::Xmpdatum &datum : kept) {
            const std::string ns = namespaceOf(datum);
            if (datum.key().rfind(directory, 0) != 0 && ns != kContainerNamespace && ns != kContainerItemNamespace)
                without.add(datum);
        }
        kept = without;
    }
    *xmp = kept;
}

} // namespace saved_metadata::detail
