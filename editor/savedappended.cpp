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
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace saved_metadata::detail {

namespace {

std::atomic<qint64> copiedAppended{0};

} // namespace

void countAppendedCopy(qint64 bytes)
{
    copiedAppended += bytes;
}

qint64 appendedBytesCopied()
{
    return copiedAppended;
}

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

const QByteArray kExifSignature("Exif\0\0", 6);
const QByteArray kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kPhotoshopSignature("Photoshop 3.0\0", 14);

// An EXIF segment without its thumbnail, which would show the picture as it was; empty when it cannot be read.
// `strict`: without what the save cannot vouch for either, the previews in its maker notes written over.
QByteArray exifWithoutThumbnail(const QByteArray &segment, bool strict)
{
    const QByteArray block = segment.mid(4 + kExifSignature.size());
    try {
        Exiv2::ExifData exif;
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(exif, bytePointer(block), uint32_t(block.size()));
        Exiv2::ExifThumb thumb(exif);
        Removals removed;
        QStringList fields;
        if (strict) {
            remakeMakerNotePreviews(Edit(), true, &exif, &removed);
            removed |= writeOverUnvouched(&exif, false, &fields);
        }
        if (thumb.copy().size_ == 0 && !removed && fields.isEmpty())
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

// Photoshop's resources without their thumbnails, and without those the save does not know; empty when they
// cannot be read.
QByteArray photoshopWithoutThumbnails(const QByteArray &segment)
{
    QVector<blocks::PhotoshopResource> resources;
    if (!blocks::readPhotoshopResources(segment.mid(4 + kPhotoshopSignature.size()), &resources))
        return QByteArray();
    const QVector<blocks::PhotoshopResource> all = resources;
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [&all](const blocks::PhotoshopResource &resource) {
                                       return !vouchesPhotoshop(resource, all);
                                   }),
                    resources.end());
    const QByteArray block = kPhotoshopSignature + blocks::photoshopBlock(resources);
    return block.size() <= 65533 ? blocks::jpegSegment(0xed, block) : QByteArray();
}

// An XMP packet without its thumbnails and its binary data; empty when it cannot be read.
QByteArray xmpWithoutThumbnails(const QByteArray &segment)
{
    try {
        Exiv2::XmpData xmp;
        if (Exiv2::XmpParser::decode(xmp, segment.mid(4 + kXmpSignature.size()).toStdString()) != 0)
            return QByteArray();
        // Only the items that hold a picture go, not their lists.
        const std::vector<QVector<bool>> pictures = xmpPictureItems(xmp);
        Exiv2::XmpData kept;
        size_t index = 0;
        for (const Exiv2::Xmpdatum &datum : xmp) {
            if (!madeByOwnRules(datum))
                addKeptItems(&kept, datum, pictures[index]);
            ++index;
        }
        xmp = kept;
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
// after an edit that takes something out (`strict`) only what the save vouches for, as of the photo's own:
// Photoshop's and the XMP's thumbnails and binary data, the EXIF's fields it does not understand, the comments
// that are no text and every segment it does not know go, and so does every segment that still holds a picture.
QByteArray withoutCopies(const QByteArrayList &segments, bool strict)
{
    QByteArray kept;
    const QVector<QByteArray> all = segments.toVector();
    for (QByteArray segment : segments) {
        const uchar code = uchar(segment[1]);
        const QByteArray payload = segment.mid(4);
        const bool known = (code == 0xe1 && (payload.startsWith(kExifSignature) || payload.startsWith(kXmpSignature)))
            || (code == 0xed && payload.startsWith(kPhotoshopSignature))
            || (code == 0xe2 && payload.startsWith("ICC_PROFILE")) || code == 0xfe;
        if (code == 0xe1 && payload.startsWith(kExifSignature))
            segment = exifWithoutThumbnail(segment, strict); // an EXIF that cannot be read is left out
        else if (strict && code == 0xed && payload.startsWith(kPhotoshopSignature))
            segment = photoshopWithoutThumbnails(segment);
        else if (strict && code == 0xe1 && payload.startsWith(kXmpSignature))
            segment = xmpWithoutThumbnails(segment);
        else if (strict && code == 0xfe && !vouchesComment(payload))
            continue;
        else if (strict && !known && segmentGoes(segment, all))
            continue;
        if (strict && holdsPicture(segment.mid(4)))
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
QByteArray remadePreview(const QByteArray &preview, const Edit &edit, int orientation, bool strict)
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
    blocks::insertJpegSegments(&bytes, withoutCopies(describingSegments(preview), strict));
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

// After an edit that takes something out: bytes among the appended ones that are no piece the save vouches
// for go, named by what they are.
QByteArray unvouched(const QByteArray &bytes, Removals *removed)
{
    *removed |= namedAs(bytes);
    return QByteArray();
}

enum class Trailer { None, Damaged, Read };

// The small blocks of a maker's trailer that stay after an edit that takes something out, at most.
constexpr int kFewBlocks = 16;

// A maker's trailer at the end of `tail` (blocks, then a "SEFH" directory of their type, distance back from it
// and length, its length and "SEFT") can hold pictures of its own: a second lens's shot, a depth picture, a
// motion photo's video. Under a mosaic they go, as any picture the save does not know, and the directory is
// written anew without them; the other blocks stay byte for byte. Read: `kept` is the trailer from its first
// block on without them, which lies at `start` in `tail`. Damaged: its directory does not hold together, or its
// pictures cannot be taken out alone.
// `keptSpans`: where the blocks that stay and the directory lie in `tail`, each as its start and size.
Trailer trailerWithoutPictures(const QByteArray &tail, qint64 *start, QByteArray *kept, Removals *removed,
                               std::vector<std::pair<qint64, qint64>> *keptSpans = nullptr)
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
                    qint64(byte_order::le32(tail, at + 8)), Removals()};
        if (block.start < 0 || block.size < 8 || block.start + block.size > directory)
            return Trailer::Damaged;
        for (const PictureStream &stream : pictureStreams(tail.mid(int(block.start), int(block.size))))
            block.picture |= stream.kind == PictureStream::Movie ? Video : TrailerPicture;
        // A block larger than a few values may hold a picture of a kind no signature tells.
        if (!block.picture && block.size > kVouchBound)
            block.picture = TrailingData;
        blocks.push_back(block);
    }
    // Many small blocks may carry a picture in pieces: past a few, they go too.
    if (std::count_if(blocks.begin(), blocks.end(), [](const Block &block) { return !block.picture; }) > kFewBlocks) {
        for (Block &block : blocks)
            block.picture = block.picture ? block.picture : Removals(TrailingData);
    }
    std::vector<Block> byStart = blocks;
    std::sort(byStart.begin(), byStart.end(), [](const Block &a, const Block &b) { return a.start < b.start; });
    for (size_t i = 1; i < byStart.size(); ++i) {
        if (byStart[i].start < byStart[i - 1].start + byStart[i - 1].size)
            return Trailer::Damaged;
    }
    *start = byStart.empty() ? directory : byStart.front().start;
    if (keptSpans) {
        for (const Block &block : byStart) {
            if (!block.picture)
                keptSpans->emplace_back(block.start, block.size);
        }
        keptSpans->emplace_back(directory, size - directory);
    }
    if (std::none_of(blocks.begin(), blocks.end(), [](const Block &block) { return bool(block.picture); })) {
        *kept = tail.mid(int(*start));
        return Trailer::Read;
    }
    // Where a byte of the trailer lies once the pictures before it are out: each picture is weighed against where
    // the byte lay, not where an earlier one moved it.
    const auto moved = [&byStart](qint64 at) {
        qint64 out = 0;
        for (const Block &block : byStart) {
            if (block.picture && block.start + block.size <= at)
                out += block.size;
        }
        return at - out;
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

// After a mosaic: what follows the last picture the index lists goes, but for a maker's trailer at its end that
// keeps its small blocks (a time stamp, a capture mode); one that cannot be read goes whole.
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
    return unvouched(tail.left(int(start)), removed) + trailer;
}

// The picture of a piece that the index lists ends with its own EOI: what its declared size runs on into is
// the next part's. -1 for one without an end of its own.
qint64 pictureSize(const QByteArray &appended, qint64 start, qint64 declared)
{
    QBuffer picture;
    picture.setData(QByteArray::fromRawData(appended.constData() + start, int(appended.size() - start)));
    if (!picture.open(QIODevice::ReadOnly))
        return -1;
    const qint64 end = jpeg_markers::imageEnd(picture, CancelFlag());
    if (end <= 0)
        return -1;
    return end < declared ? end : declared;
}

// Where a maker's trailer at the end of `appended` begins; the end of the bytes when there is none that holds
// together.
qint64 trailerStart(const QByteArray &appended)
{
    qint64 start = appended.size();
    QByteArray kept;
    Removals removed;
    return trailerWithoutPictures(appended, &start, &kept, &removed) == Trailer::Read ? start : appended.size();
}

// A camera's preview as the save makes it anew; when planning, as it stands for one that can be.
QByteArray previewFor(const QByteArray &old, const Edit &edit, int orientation, bool strict, bool planning)
{
    if (planning)
        return jpeg_encode::readCoding(old).valid ? old : QByteArray();
    return remadePreview(old, edit, orientation, strict);
}

// A picture stored beside the photo cut and turned with it (as Edit::geometry says), with neutral values under a
// mosaic; after an edit that takes something out, without the copies of the picture its own segments hold.
QByteArray followed(const QByteArray &old, Beside kind, const Edit &edit, bool strict, bool planning)
{
    QByteArray now = followGeometry(old, kind, edit, planning);
    if (strict && !planning && !now.isEmpty())
        now = withoutOwnCopies(now);
    return now;
}

// A piece after the picture of a copy that keeps neither the picture's coded blocks nor its size: a gain map and
// a depth map are cut and turned with the picture, a camera's preview is made anew from it, and a picture of a
// kind the save does not know, which could not follow, goes.
QByteArray followingPiece(const Piece &piece, const QByteArray &old, const Edit &edit, int orientation, bool strict,
                          bool planning, Appended *result)
{
    QByteArray now;
    switch (piece.kind) {
    case Kind::GainMap:
        now = followed(old, Beside::GainMap, edit, strict, planning);
        result->gainMapKept = !now.isEmpty();
        if (now.isEmpty())
            result->removed |= GainMap;
        else
            result->gainMapSize = now.size();
        break;
    case Kind::DepthMap:
        now = followed(old, Beside::DepthMap, edit, strict, planning);
        if (now.isEmpty())
            result->removed |= DepthMap;
        break;
    case Kind::Preview:
        now = previewFor(old, edit, orientation, strict, planning);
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

// What lies after the last picture (a maker's trailer, a motion photo's video) is laid out for the picture as
// it was: it goes with the geometry, named as a mosaic names it: a video as the video, the rest (but padding) as
// data.
QByteArray followingTail(const QByteArray &tail, Removals *removed)
{
    *removed |= videoOrData(tail);
    return QByteArray();
}

// The pictures among a JPEG's appended bytes, by where they start, and the index that lists them as it is
// trusted.
struct Pieces {
    std::vector<Piece> pieces;
    QVector<jpeg_appended::Entry> entries;
    // The index did not hold and is taken for none.
    bool indexDropped = false;
    bool gainMapFound = false;
};

// The pictures the MPF index lists among the appended bytes, or those that follow the photo back to back when
// it has none, and the depth map the photo's container directory lists after them; each a gain map when its own
// metadata or the photo's says so. `dropUnheldIndex`: an index whose entries do not hold cannot say what is a
// picture, and is taken for none.
Pieces findPieces(const Source::Data &data, bool dropUnheldIndex)
{
    Pieces found;
    found.entries = jpeg_appended::entries(data.mpf);
    bool holds = true;
    QVector<ListedPicture> listed = listedPictures(data, &holds);
    if (dropUnheldIndex && !holds && !found.entries.isEmpty()) {
        found.entries.clear();
        listed.clear();
        found.indexDropped = true;
    }
    // A piece without an end of its own ends where the next part begins: the next picture the index lists, or a
    // maker's trailer (found once, when a piece needs it).
    std::vector<qint64> starts;
    qint64 trailer = -1;
    const auto nextPart = [&](qint64 start) {
        if (trailer < 0) {
            trailer = trailerStart(data.appended);
            for (const ListedPicture &picture : qAsConst(listed))
                starts.push_back(picture.start);
            std::sort(starts.begin(), starts.end());
        }
        const auto after = std::upper_bound(starts.begin(), starts.end(), start);
        const qint64 next = after == starts.end() ? qint64(data.appended.size()) : *after;
        return trailer > start ? std::min(next, trailer) : next;
    };
    std::vector<Piece> &pieces = found.pieces;
    for (const ListedPicture &picture : qAsConst(listed)) {
        const quint32 type = picture.attributes & kTypeMask;
        qint64 size = pictureSize(data.appended, picture.start, picture.size);
        if (size < 0)
            size = std::min(picture.size, nextPart(picture.start) - picture.start);
        Piece piece{picture.entry, picture.start, size, Kind::Other};
        if (type == kLargeThumbnailVga || type == kLargeThumbnailFullHd)
            piece.kind = Kind::Preview;
        pieces.push_back(piece);
    }
    if (found.entries.isEmpty()) {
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
    // A depth map the container directory lists after what the index lists.
    for (const ContainerSpan &item : containerSpans(data.xmp)) {
        const bool covered = std::any_of(pieces.begin(), pieces.end(), [&item](const Piece &piece) {
            return item.start < piece.start + piece.size && piece.start < item.start + item.length;
        });
        if (!covered && item.semantic == "Depth" && item.start + item.length <= data.appended.size()
            && data.appended.mid(int(item.start), 2) == "\xff\xd8") {
            qint64 size = pictureSize(data.appended, item.start, item.length);
            if (size < 0)
                size = std::min(item.length, nextPart(item.start) - item.start);
            pieces.push_back({-1, item.start, size, Kind::Other});
        }
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.start < b.start; });
    // A second picture is a gain map when its own metadata says so, or the photo's does and nothing else is one.
    for (Piece &piece : pieces) {
        if (piece.kind == Kind::Other
            && looksLikeGainMap(
                QByteArray::fromRawData(data.appended.constData() + piece.start, int(piece.size)))) {
            piece.kind = Kind::GainMap;
            found.gainMapFound = true;
        }
    }
    const bool photoNamesGainMap = std::any_of(data.xmp.begin(), data.xmp.end(), [](const Exiv2::Xmpdatum &datum) {
        return namespaceOf(datum) == kGainMapNamespace;
    });
    for (Piece &piece : pieces) {
        if (!found.gainMapFound && photoNamesGainMap && piece.kind == Kind::Other
            && (piece.entry < 0 || (found.entries.at(piece.entry).attributes & kTypeMask) == 0)
            && !isContainerDepthMap(data.xmp, piece.start)) {
            piece.kind = Kind::GainMap;
            found.gainMapFound = true;
        }
    }
    for (Piece &piece : pieces) {
        if (piece.kind == Kind::Other && isContainerDepthMap(data.xmp, piece.start))
            piece.kind = Kind::DepthMap;
    }
    return found;
}

} // namespace

Appended remakeAppended(const Source::Data &data, const Edit &edit, int orientation, bool strict, bool planning)
{
    Appended result;
    result.bytes = data.appended;
    const bool drawn = edit.drawn || !edit.touched.isNull();
    const bool hides = drawn && edit.hides;
    result.onlyRemade = hides;
    const Pieces found = findPieces(data, hides);
    const std::vector<Piece> &pieces = found.pieces;
    const QVector<jpeg_appended::Entry> &entries = found.entries;
    result.indexDropped = found.indexDropped;
    result.hadGainMap = found.gainMapFound;
    result.gainMapKept = found.gainMapFound;
    // A copy that keeps neither the picture's coded blocks nor its size keeps what can follow its geometry.
    result.followed = !(edit.keepsBlocks && !edit.reshaped);

    // Nothing drawn: every byte stays where it was. After an edit that takes something out, what lies between
    // the pictures and after them goes.
    const auto between = [&](const QByteArray &bytes) { return strict ? unvouched(bytes, &result.removed) : bytes; };
    // The appended bytes are read in place, piece by piece; a plan only counts what a save would put together
    // from them, which can be tens of megabytes that the question after Done has no use for.
    QByteArray bytes;
    const auto put = [&](const QByteArray &part) {
        result.size += part.size();
        if (!planning) {
            bytes += part;
            countAppendedCopy(part.size());
        }
    };
    const auto span = [&data](qint64 start, qint64 size) {
        return QByteArray::fromRawData(data.appended.constData() + start, int(size));
    };
    qint64 copied = 0;
    std::map<int, std::pair<qint64, qint64>> placed; // entry: start in the new bytes, size
    for (const Piece &piece : pieces) {
        if (piece.start < copied)
            continue; // overlapping entries: the first one stands
        put(between(span(copied, piece.start - copied)));
        const QByteArray old = span(piece.start, piece.size);
        copied = piece.start + piece.size;
        QByteArray now = old;
        if (result.followed) {
            now = followingPiece(piece, old, edit, orientation, strict, planning, &result);
        } else if (drawn) {
            switch (piece.kind) {
            case Kind::GainMap:
                now = planning ? (remakesGainMap(old) ? old : QByteArray()) : remadeGainMap(old, edit.touched);
                if (strict && !planning && !now.isEmpty())
                    now = withoutOwnCopies(now);
                if (now.isEmpty()) {
                    result.removed |= GainMap;
                    result.gainMapKept = false;
                } else {
                    result.gainMapSize = now.size();
                }
                break;
            case Kind::Preview:
                now = previewFor(old, edit, orientation, strict, planning);
                if (now.isEmpty())
                    result.removed |= SecondPicture;
                break;
            case Kind::DepthMap:
                // Under a mosaic the depth map holds no relief where the mosaic lies.
                if (edit.hides) {
                    now = followed(old, Beside::DepthMap, edit, strict, planning);
                    if (now.isEmpty())
                        result.removed |= DepthMap;
                }
                break;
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
        if (result.followed || drawn)
            result.followedSizes[piece.start] = now.size();
        if (!now.isEmpty() && piece.entry >= 0)
            placed[piece.entry] = {result.size, now.size()};
        put(now);
    }
    const QByteArray tail = span(copied, data.appended.size() - copied);
    if (result.followed)
        put(followingTail(tail, &result.removed));
    else
        put(hides ? hiddenTail(tail, &result.removed) : tail);
    result.bytes = bytes;
    // The index in its own order: the first picture, every listed picture that is still there, and those that
    // do not lie among the appended bytes as they were.
    std::vector<bool> listed(size_t(entries.size()), false);
    for (const Piece &piece : pieces) {
        if (piece.entry >= 0 && piece.entry < entries.size())
            listed[size_t(piece.entry)] = true;
    }
    for (int i = 0; i < entries.size(); ++i) {
        Appended::Picture picture;
        picture.entry = i;
        picture.size = entries.at(i).size;
        picture.offset = entries.at(i).offset;
        const auto found = placed.find(i);
        const bool isListed = listed[size_t(i)];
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

AppendedLayout appendedLayout(const Source::Data &data)
{
    AppendedLayout layout;
    const Pieces found = findPieces(data, true);
    qint64 end = 0;
    for (const Piece &piece : found.pieces) {
        layout.pictures.append({piece.start, piece.size, piece.kind != Kind::Other});
        end = std::max(end, piece.start + piece.size);
    }
    qint64 start = 0;
    QByteArray kept;
    Removals removed;
    std::vector<std::pair<qint64, qint64>> spans;
    const QByteArray tail = data.appended.mid(int(end));
    if (trailerWithoutPictures(tail, &start, &kept, &removed, &spans) == Trailer::Read) {
        for (const auto &span : spans)
            layout.keptTrailer.append({end + span.first, span.second});
    }
    return layout;
}

void describeAppended(Exiv2::XmpData *xmp, const Appended &appended)
{
    // What followed the copy's geometry, and what stayed after a mosaic, is described item by item.
    if (appended.followed || appended.onlyRemade) {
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
