// The last look, after an edit that takes something out of the picture, at the file a save wrote: no run of the
// original's bytes that went may be left in it. What is looked for is only what went as it holds a picture and
// what is of a kind the save does not know: the pictures a text held, as their coding stands in the text and as
// it decodes, never the text typed around them; the fields, segments and resources the save does not understand
// and whatever lay after the picture, as they were. Never a text that went for another reason, never typed text:
// the same caption is kept in other carriers (the EXIF, the IPTC and the XMP hold it in step), and would be found
// there. The check goes by bytes, not by what the bytes look like: those parts are indexed as windows of kWindow
// bytes sampled every kStride bytes, and a rolling hash finds every window again wherever it lies, however it got
// there; each find is grown to the whole run of equal bytes.
//
// What the save keeps it keeps whole. A field it keeps that holds such a run, as it stands or as it decodes, goes
// as the field it is before anything is written (withoutCarried(), which the question before Overwrite asks the
// same way): an XMP list's item or property, an EXIF field, an IPTC dataset, a comment, a PNG's text chunk, a
// Photoshop resource. In the file written a run that lies in an XMP packet takes the property or the item that
// holds it out of the packet (blanked, so that every offset holds), and in a PNG's text chunk the chunk's field;
// nothing the save keeps is written over into something else. Only the bytes of parts it does not know are
// written over in place, with zero bytes, or in a PNG go with their chunk, named as the save named the part when
// it left it out (a maker's segment, Photoshop's resources, the data after the picture), a picture a text held as
// another copy of the picture.
//
// kWindow + kStride - 1 = 63: every run of 63 bytes or more of an indexed part holds a whole sampled window, so
// every run longer than kVouchBound (64) is found. The index holds one entry per kStride bytes of what went,
// never the photo's own coded data, and the written file is looked at outside its coded data: a 25 MB photo costs
// a walk over its markers and a few milliseconds, whatever its size.

#include "editor/savedmetadatainternal.h"

#include "media/byteorder.h"
#include "media/jpegmarkers.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace saved_metadata {

namespace detail {

namespace {

constexpr int kWindow = 32;
constexpr int kStride = 32;
static_assert(kWindow + kStride - 1 <= kVouchBound, "every run longer than the bound must hold a sampled window");

constexpr quint64 kBase = 0x100000001b3ULL;
// The filter that turns most windows away before the index is searched: 2^20 bits.
constexpr int kFilterBits = 20;

using Span = std::pair<qint64, qint64>; // start and end

quint64 hashOf(const uchar *bytes)
{
    quint64 hash = 0;
    for (int i = 0; i < kWindow; ++i)
        hash = hash * kBase + bytes[i] + 1;
    return hash;
}

quint64 highestPower()
{
    quint64 power = 1;
    for (int i = 1; i < kWindow; ++i)
        power *= kBase;
    return power;
}

// A window of padding or of a plain pattern (at most two byte values) is no part of a picture that would show
// anything, and is what a save writes itself (zero bytes over what goes, the padding of a preview made anew).
bool isPlain(const uchar *bytes)
{
    const uchar first = bytes[0];
    int other = -1;
    for (int i = 1; i < kWindow; ++i) {
        if (bytes[i] == first || bytes[i] == other)
            continue;
        if (other >= 0)
            return false;
        other = bytes[i];
    }
    return true;
}

bool validTables(const QByteArray &bytes, qint64 at, qint64 length, uchar marker)
{
    // at: the payload's start; length: its size.
    qint64 position = at;
    const qint64 end = at + length;
    if (marker == 0xc4) {
        while (position < end) {
            const uchar kind = uchar(bytes[int(position)]);
            if ((kind >> 4) > 1 || (kind & 0x0f) > 3 || position + 17 > end)
                return false;
            int symbols = 0;
            for (int i = 1; i <= 16; ++i)
                symbols += uchar(bytes[int(position + i)]);
            if (symbols > 256)
                return false;
            position += 17 + symbols;
        }
        return position == end;
    }
    while (position < end) {
        const uchar kind = uchar(bytes[int(position)]);
        if ((kind >> 4) > 1 || (kind & 0x0f) > 3)
            return false;
        position += 1 + ((kind >> 4) ? 128 : 64);
    }
    return position == end;
}

// Where the coding tables of the JPEGs among `bytes` lie, and the structure of its PNGs but their picture data:
// any picture the save codes anew may have the same tables as one that goes, and they show nothing.
void addStructure(const QByteArray &bytes, std::vector<Span> *spans)
{
    const qint64 size = bytes.size();
    for (qint64 at = bytes.indexOf('\xff'); at >= 0 && at + 4 <= size; at = bytes.indexOf('\xff', int(at + 1))) {
        const uchar marker = uchar(bytes[int(at + 1)]);
        const qint64 length = byte_order::be16(bytes, int(at + 2));
        if (length < 2 || at + 2 + length > size)
            continue;
        bool structure = false;
        if (marker == 0xc4 || marker == 0xdb)
            structure = validTables(bytes, at + 4, length - 2, marker);
        else if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc8 && marker != 0xcc)
            structure = at + 9 < size && length == 8 + 3 * uchar(bytes[int(at + 9)]);
        else if (marker == 0xda)
            structure = at + 4 < size && length == 6 + 2 * uchar(bytes[int(at + 4)]);
        else if (marker == 0xdd)
            structure = length == 4;
        else if (marker == 0xe0)
            structure = length == 16 && bytes.mid(int(at + 4), 5) == QByteArray("JFIF\0", 5);
        if (structure)
            spans->emplace_back(at, at + 2 + length);
    }
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    for (qint64 at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, int(at + 1))) {
        qint64 chunk = at + signature.size();
        spans->emplace_back(at, chunk);
        while (chunk + 12 <= size) {
            const qint64 length = byte_order::be32(bytes.constData() + chunk);
            if (length > size - chunk - 12)
                break;
            const QByteArray type = bytes.mid(int(chunk + 4), 4);
            if (type == "IDAT" || type == "fdAT")
                spans->emplace_back(chunk, chunk + 8); // the picture data is the picture
            else
                spans->emplace_back(chunk, chunk + 12 + length);
            if (type == "IEND")
                break;
            chunk += 12 + length;
        }
    }
}

bool isBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=';
}

// The same for base64 text: the characters that code the structure of the pictures it holds.
void addStructureOfText(const QByteArray &text, std::vector<Span> *spans)
{
    for (qint64 at = 0; at < text.size();) {
        if (!isBase64(text[int(at)])) {
            ++at;
            continue;
        }
        qint64 end = at;
        while (end < text.size() && isBase64(text[int(end)]))
            ++end;
        const QByteArray run = text.mid(int(at), int(end - at));
        std::vector<Span> decoded;
        addStructure(QByteArray::fromBase64(run), &decoded);
        for (const Span &span : decoded)
            spans->emplace_back(at + span.first / 3 * 4, std::min(end, at + (span.second + 2) / 3 * 4));
        at = end;
    }
}

// What went, indexed by windows of its bytes.
class Index
{
public:
    // `text`: the part is binary data written as text (base64), in which pictures are looked for as such.
    // `named`: what a find of it outside every field the save keeps is named, as the save named the part when it
    // left it out (a picture a text held is another copy of the picture).
    void add(const QByteArray &content, bool text, Removals named)
    {
        if (content.size() <= kVouchBound)
            return;
        std::vector<Span> excluded;
        addStructure(content, &excluded);
        if (text)
            addStructureOfText(content, &excluded);
        std::sort(excluded.begin(), excluded.end());
        std::vector<Span> merged;
        for (const Span &span : excluded) {
            if (merged.empty() || span.first > merged.back().second)
                merged.push_back(span);
            else
                merged.back().second = std::max(merged.back().second, span.second);
        }
        const auto *bytes = reinterpret_cast<const uchar *>(content.constData());
        const quint32 number = quint32(m_contents.size());
        size_t next = 0;
        m_entries.reserve(m_entries.size() + size_t(content.size() / kStride) + 1);
        for (qint64 at = 0; at + kWindow <= content.size(); at += kStride) {
            while (next < merged.size() && merged[next].second <= at)
                ++next;
            if ((next < merged.size() && merged[next].first < at + kWindow) || isPlain(bytes + at))
                continue;
            m_entries.push_back({hashOf(bytes + at), number, quint32(at)});
        }
        m_contents.push_back(content);
        m_names.push_back(named);
    }

    bool isEmpty() const { return m_entries.empty(); }

    void finish()
    {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry &a, const Entry &b) { return a.hash < b.hash; });
        m_filter.assign((size_t(1) << kFilterBits) / 64, 0);
        for (const Entry &entry : m_entries) {
            const quint64 bit = entry.hash >> (64 - kFilterBits);
            m_filter[bit / 64] |= quint64(1) << (bit % 64);
        }
    }

    // A run of bytes found again: where it lies, and the part it came from.
    struct Found {
        qint64 start = 0;
        qint64 end = 0;
        quint32 content = 0;
    };

    // The longest run of equal bytes, longer than the bound, that the window of `bytes` at `at` (of hash `hash`)
    // starts in some indexed part, grown within [from, to); empty when there is none.
    Found runAt(const QByteArray &bytes, qint64 from, qint64 to, qint64 at, quint64 hash) const
    {
        const quint64 bit = hash >> (64 - kFilterBits);
        if (!(m_filter[bit / 64] & (quint64(1) << (bit % 64))))
            return {};
        const auto range = std::equal_range(m_entries.begin(), m_entries.end(), Entry{hash, 0, 0},
                                            [](const Entry &a, const Entry &b) { return a.hash < b.hash; });
        Found best;
        const char *written = bytes.constData();
        for (auto entry = range.first; entry != range.second; ++entry) {
            const QByteArray &content = m_contents[entry->content];
            const char *original = content.constData();
            if (std::memcmp(written + at, original + entry->at, kWindow) != 0)
                continue;
            qint64 start = at, from_original = entry->at;
            while (start > from && from_original > 0 && written[start - 1] == original[from_original - 1]) {
                --start;
                --from_original;
            }
            qint64 end = at + kWindow, to_original = entry->at + kWindow;
            while (end < to && to_original < content.size() && written[end] == original[to_original]) {
                ++end;
                ++to_original;
            }
            if (end - start > kVouchBound && end - start > best.end - best.start)
                best = {start, end, entry->content};
        }
        return best;
    }

    // What the part a run came from is named.
    Removals named(quint32 content) const { return m_names[content]; }

private:
    struct Entry {
        quint64 hash;
        quint32 content;
        quint32 at;
    };
    std::vector<QByteArray> m_contents;
    std::vector<Removals> m_names;
    std::vector<Entry> m_entries;
    std::vector<quint64> m_filter;
};

using Found = Index::Found;

// Every run of `bytes` in [from, to) that the index finds.
void findRuns(const Index &index, const QByteArray &bytes, qint64 from, qint64 to, std::vector<Found> *runs)
{
    if (to - from < kWindow)
        return;
    static const quint64 power = highestPower();
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    qint64 at = from;
    quint64 hash = hashOf(data + at);
    for (;;) {
        const Found run = index.runAt(bytes, from, to, at, hash);
        if (run.end > run.start) {
            runs->push_back(run);
            at = run.end;
            if (at + kWindow > to)
                return;
            hash = hashOf(data + at);
            continue;
        }
        if (at + kWindow >= to)
            return;
        hash = (hash - (data[at] + 1) * power) * kBase + data[at + kWindow] + 1;
        ++at;
    }
}

// Whether a value holds a run of what went, as it stands or as any run of base64, hex or ascii85 in it decodes.
bool holdsRun(const Index &index, const QByteArray &value)
{
    if (value.size() <= kVouchBound)
        return false;
    std::vector<Found> runs;
    findRuns(index, value, 0, value.size(), &runs);
    if (!runs.empty())
        return true;
    for (const QByteArray &decoded : decodedRuns(value)) {
        if (decoded.size() > kVouchBound)
            findRuns(index, decoded, 0, decoded.size(), &runs);
        if (!runs.empty())
            return true;
    }
    return false;
}

// How many pieces a text is cut into at most to find where the pictures it holds lie.
constexpr int kTextPieces = 1 << 16;

// Where in `text` the pictures it holds lie: as bytes, or written as base64, hex or ascii85 from the first
// character of their coding to the last. The text around them, what the user typed, is no part of them: the text
// is cut into pieces (each character one, but in a text of more than kTextPieces characters), and the pieces a
// picture's bytes came from are marked, of the typed text no more than a piece's length less one at either end,
// far less than a run.
std::vector<Span> pictureCodings(const QByteArray &text)
{
    const int length = text.size() / kTextPieces + 1;
    QVector<QByteArray> pieces;
    pieces.reserve(text.size() / length + 1);
    for (int at = 0; at < text.size(); at += length)
        pieces.append(QByteArray::fromRawData(text.constData() + at, std::min(length, text.size() - at)));
    const QVector<bool> marked = picturePieces(pieces);
    std::vector<Span> spans;
    for (int i = 0; i < marked.size(); ++i) {
        if (!marked[i])
            continue;
        const qint64 start = qint64(i) * length, end = std::min<qint64>(start + length, text.size());
        if (!spans.empty() && spans.back().second == start)
            spans.back().second = end;
        else
            spans.emplace_back(start, end);
    }
    return spans;
}

// The picture among `bytes`, from where it opens on; empty when none does.
QByteArray fromPicture(const QByteArray &bytes)
{
    for (int at = 0; at < bytes.size(); ++at) {
        if (opensPicture(bytes, at))
            return bytes.mid(at);
    }
    return QByteArray();
}

// Whether a text is base64 all through (line breaks aside): no word typed around it, as a picture written as
// text mostly is. It is looked at whole then, which is quicker than character by character.
bool base64AllThrough(const QByteArray &text, QByteArray::Base64Options *options)
{
    bool url = false, standard = false;
    for (const char c : text) {
        if (c == '-' || c == '_')
            url = true;
        else if (c == '+' || c == '/')
            standard = true;
        else if (!isBase64(c) && c != '\n' && c != '\r')
            return false;
    }
    *options = url ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding;
    return !(url && standard);
}

// The pictures a text holds, as their coding stands in it and as it decodes; false when it holds none.
bool addPictureText(Index *index, const QByteArray &text)
{
    QByteArray::Base64Options options;
    if (base64AllThrough(text, &options)) {
        const QByteArray picture = fromPicture(QByteArray::fromBase64(text, options));
        if (!picture.isEmpty()) {
            index->add(text, true, UnmadePicture);
            index->add(picture, false, UnmadePicture);
            return true;
        }
    }
    const std::vector<Span> codings = pictureCodings(text);
    for (const Span &span : codings) {
        const QByteArray coding = text.mid(int(span.first), int(span.second - span.first));
        index->add(coding, true, UnmadePicture);
        for (const QByteArray &decoded : decodedRuns(coding)) {
            if (decoded.size() > kVouchBound)
                index->add(fromPicture(decoded), false, UnmadePicture);
        }
    }
    return !codings.empty();
}

// The pieces of one field or part that went (the items of a list, the datasets of one IPTC tag, a JPEG's
// comments), `gone` marking them: bytes that are no text as they are, a text for the pictures it holds, and a
// piece of a picture split over pieces whole, as it is coded data all through, and joined with the others.
void addPieces(Index *index, const QVector<QByteArray> &pieces, const QVector<bool> &gone)
{
    QByteArray joined;
    int count = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        if (!gone.value(i))
            continue;
        const QByteArray &piece = pieces[i];
        if (!isText(piece)) {
            index->add(piece, false, UnmadePicture);
        } else if (!addPictureText(index, piece)) {
            // A piece of a picture split over pieces: what they join to is found too.
            index->add(piece, true, UnmadePicture);
            joined += piece;
            ++count;
        }
    }
    if (count > 1)
        addPictureText(index, joined);
}

void addText(Index *index, const QByteArray &text)
{
    addPieces(index, {text}, {true});
}

QByteArray valueBytes(const Exiv2::Exifdatum &datum)
{
    QByteArray bytes(int(datum.size()), '\0');
    if (!bytes.isEmpty())
        datum.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
    return bytes;
}

QByteArray ucs2Text(const QByteArray &bytes, bool bigEndian)
{
    QString text;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(ushort(bigEndian ? (uchar(bytes[i]) << 8) | uchar(bytes[i + 1])
                                       : uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    return text.toUtf8();
}

// The texts an EXIF field holds as the user wrote them: an ASCII field's, a user comment's after its character
// set (UCS-2 in either byte order), Windows' UCS-2; none for a field of numbers or bytes.
QVector<QByteArray> exifTexts(const Exiv2::Exifdatum &datum, const QByteArray &bytes)
{
    const std::string key = datum.key();
    if (datum.typeId() == Exiv2::asciiString)
        return {bytes};
    if (datum.typeId() == Exiv2::comment || key == "Exif.Photo.UserComment" || key == "Exif.GPSInfo.GPSProcessingMethod"
        || key == "Exif.GPSInfo.GPSAreaInformation") {
        if (bytes.startsWith(QByteArray("UNICODE\0", 8)))
            return {ucs2Text(bytes.mid(8), false), ucs2Text(bytes.mid(8), true)};
        return {bytes.mid(8)};
    }
    if (datum.groupName() == "Image" && datum.tag() >= 0x9c9b && datum.tag() <= 0x9c9f)
        return {ucs2Text(bytes, false)};
    return {};
}

bool inMakerNotes(const Exiv2::Exifdatum &datum)
{
    return Exiv2::ExifTags::isMakerGroup(datum.groupName()) || datum.key() == "Exif.Photo.MakerNote"
        || datum.tag() == 0xc634;
}

// The EXIF's fields that went: a text field for the pictures it holds (the first of its readings that holds
// one), any other as it is, with its data; `thumbnailRemade`: its thumbnail is made anew (the photo's), else it
// goes (a picture's stored beside the photo).
void addExif(Index *index, const Exiv2::ExifData &exif, bool thumbnailRemade)
{
    const bool noteRead = makerNoteRead(exif);
    for (const Exiv2::Exifdatum &datum : exif) {
        if (exifField(datum, noteRead) != ExifField::Unvouched)
            continue;
        const QByteArray bytes = valueBytes(datum);
        const QVector<QByteArray> texts = inMakerNotes(datum) ? QVector<QByteArray>() : exifTexts(datum, bytes);
        if (texts.isEmpty() || !isText(texts.first())
            || std::none_of(texts.begin(), texts.end(),
                            [index](const QByteArray &text) { return addPictureText(index, text); }))
            index->add(bytes, false, inMakerNotes(datum) ? MakerNoteData : ExifData);
        if (datum.sizeDataArea() > 0) {
            const Exiv2::DataBuf area = datum.dataArea();
            index->add(QByteArray(reinterpret_cast<const char *>(area.pData_), int(area.size_)), false, UnmadePicture);
        }
    }
    if (!thumbnailRemade) {
        const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(exif).copy();
        index->add(QByteArray(reinterpret_cast<const char *>(thumbnail.pData_), int(thumbnail.size_)), false,
                   UnmadePicture);
    }
}

const char kImageNamespace[] = "http://ns.google.com/photos/1.0/image/";

// The XMP's items that went for the pictures they hold (xmpPictureItems(), over the whole packet, joined in its
// order as a picture may be split over items and properties); `ownRules`: thumbnails and a depth map are made
// anew by rules of their own (the photo's), else they go too. They and the picture before a depth effect are
// coded data all through.
void addXmp(Index *index, const Exiv2::XmpData &xmp, bool ownRules)
{
    const std::vector<QVector<bool>> pictures = xmpPictureItems(xmp);
    QVector<QByteArray> pieces;
    QVector<bool> gone;
    size_t at = 0;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const QVector<bool> &items = pictures[at++];
        if (datum.key() == kHasExtendedXmp)
            continue;
        const QVector<QByteArray> own = xmpPieces(datum);
        if (madeByOwnRules(datum)) {
            // The picture before a depth effect always goes.
            if (ownRules && namespaceOf(datum) != kImageNamespace)
                continue;
            for (const QByteArray &piece : own) {
                index->add(piece, true, UnmadePicture);
                index->add(fromPicture(QByteArray::fromBase64(piece)), false, UnmadePicture);
            }
            continue;
        }
        if (items.isEmpty())
            continue;
        pieces += own;
        gone += items;
    }
    addPieces(index, pieces, gone);
}

void addIptc(Index *index, const Exiv2::IptcData &iptc)
{
    const std::vector<bool> vouched = vouchedIptc(iptc);
    // The datasets of one tag are the items of one list.
    std::map<std::pair<uint16_t, uint16_t>, std::pair<QVector<QByteArray>, QVector<bool>>> byTag;
    size_t at = 0;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        QByteArray value(int(datum.size()), '\0');
        if (!value.isEmpty())
            datum.copy(reinterpret_cast<Exiv2::byte *>(value.data()), Exiv2::bigEndian);
        auto &tag = byTag[{datum.record(), datum.tag()}];
        tag.first.append(value);
        tag.second.append(!vouched[at++]);
    }
    for (const auto &tag : byTag)
        addPieces(index, tag.second.first, tag.second.second);
}

void addPhotoshop(Index *index, const QVector<blocks::PhotoshopResource> &resources, bool thumbnailsRemade)
{
    for (const blocks::PhotoshopResource &resource : resources) {
        if (blocks::isPhotoshopThumbnail(resource.id) ? !thumbnailsRemade : !vouchesPhotoshop(resource, resources))
            index->add(resource.data, false,
                       blocks::isPhotoshopThumbnail(resource.id) ? UnmadePicture : PhotoshopData);
    }
}

// A JPEG's comments that went.
void addComments(Index *index, const QVector<QByteArray> &comments)
{
    const QVector<QByteArray> kept = vouchedComments(comments);
    QVector<bool> gone;
    for (const QByteArray &comment : comments)
        gone.append(!kept.contains(comment));
    addPieces(index, comments, gone);
}

const QByteArray kExifSignature("Exif\0\0", 6);
const QByteArray kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kXmpExtensionSignature("http://ns.adobe.com/xmp/extension/\0", 35);
const QByteArray kPhotoshopSignature("Photoshop 3.0\0", 14);
// An extension segment's GUID, the extension's full length and this part's offset in it, before the part.
constexpr int kXmpExtensionHeader = 35 + 32 + 4 + 4;

// The segments of a picture stored beside the photo (a gain map, a depth map, a preview): what of them went, as
// of the photo's own, but that their copies are not made anew.
void addSegments(Index *index, const QByteArray &picture)
{
    const QByteArrayList segments = describingSegments(picture);
    const QVector<QByteArray> all = segments.toVector();
    QVector<QByteArray> comments;
    for (const QByteArray &segment : segments) {
        const uchar code = uchar(segment[1]);
        const QByteArray payload = segment.mid(4);
        try {
            if (code == 0xe1 && payload.startsWith(kExifSignature)) {
                Exiv2::ExifData exif;
                const QByteArray block = payload.mid(kExifSignature.size());
                Exiv2::ExifParser::decode(exif, bytePointer(block), uint32_t(block.size()));
                addExif(index, exif, false);
            } else if (code == 0xe1 && payload.startsWith(kXmpSignature)) {
                Exiv2::XmpData xmp;
                if (Exiv2::XmpParser::decode(xmp, payload.mid(kXmpSignature.size()).toStdString()) == 0)
                    addXmp(index, xmp, false);
                else
                    index->add(payload, true, UnmadePicture);
            } else if (code == 0xed && payload.startsWith(kPhotoshopSignature)) {
                QVector<blocks::PhotoshopResource> resources;
                if (blocks::readPhotoshopResources(payload.mid(kPhotoshopSignature.size()), &resources))
                    addPhotoshop(index, resources, false);
                else
                    index->add(payload, false, PhotoshopData);
            } else if (code == 0xfe) {
                comments.append(payload);
            } else if (!(code == 0xe2 && payload.startsWith("ICC_PROFILE"))) {
                if (const Removals goes = segmentGoes(segment, all))
                    index->add(segment, false, goes);
            }
        } catch (const std::exception &) {
            index->add(payload, false, UnmadePicture);
        }
    }
    addComments(index, comments);
}

// What lay after the photo: everything but the pictures the save makes anew or follows (of which only their
// own segments it does not vouch for) and the parts of a maker's trailer that stay; a picture among it named as
// such, the rest as the data after the picture.
void addAppended(Index *index, const Source::Data &data)
{
    if (data.appended.isEmpty())
        return;
    const AppendedLayout layout = appendedLayout(data);
    std::vector<Span> skipped, pictures;
    for (const AppendedLayout::Picture &picture : layout.pictures) {
        if (!picture.remade) {
            pictures.emplace_back(picture.start, picture.start + picture.size);
            continue;
        }
        addSegments(index, data.appended.mid(int(picture.start), int(picture.size)));
        skipped.emplace_back(picture.start, picture.start + picture.size);
    }
    for (const auto &span : layout.keptTrailer)
        skipped.emplace_back(span.first, span.first + span.second);
    std::sort(skipped.begin(), skipped.end());
    std::sort(pictures.begin(), pictures.end());
    // In place: the source outlives the look, and what lay after a photo can be megabytes.
    const auto add = [&](qint64 from, qint64 to) {
        const auto part = [&data](qint64 start, qint64 end, Removals named) {
            return std::make_pair(QByteArray::fromRawData(data.appended.constData() + start, int(end - start)), named);
        };
        qint64 at = from;
        for (const Span &picture : pictures) {
            const qint64 start = std::max(picture.first, at), end = std::min(picture.second, to);
            if (start >= end)
                continue;
            for (const auto &piece : {part(at, start, TrailingData), part(start, end, UnmadePicture)})
                index->add(piece.first, false, piece.second);
            at = end;
        }
        if (at < to)
            index->add(part(at, to, TrailingData).first, false, TrailingData);
    };
    qint64 at = 0;
    for (const Span &span : skipped) {
        if (span.first > at)
            add(at, span.first);
        at = std::max(at, span.second);
    }
    if (at < data.appended.size())
        add(at, data.appended.size());
}

Index carriedIndex(const Source::Data &data)
{
    Index index;
    addExif(&index, data.exif, true);
    addXmp(&index, data.xmp, true);
    addIptc(&index, data.iptc);
    addPhotoshop(&index, data.photoshop, true);
    addComments(&index, data.comments);
    if (data.comments.isEmpty() && !vouchesComment(bytesOf(data.comment)))
        addText(&index, bytesOf(data.comment));
    for (const blocks::PngText &chunk : data.pngText) {
        if (!vouchesText(chunk))
            addText(&index, chunk.text.toUtf8());
    }
    for (const QByteArray &segment : data.makerSegments) {
        if (const Removals goes = segmentGoes(segment, data.makerSegments))
            index.add(segment, false, goes);
    }
    addAppended(&index, data);
    index.finish();
    return index;
}

// The fields the save keeps that hold a run of what went, each as the unit that goes: an EXIF field by its key,
// an IPTC dataset, a comment, a PNG text chunk and a Photoshop resource by their place in the source, an XMP
// property by its key, an item of its list by its place in it, an item of a list of structures (a region, a
// step of the history) by the list's path and its number there.
struct Carried {
    std::set<std::string> exif;
    std::set<int> iptc;
    std::set<int> comments;
    bool comment = false;
    std::set<int> text;
    std::set<int> photoshop;
    std::set<std::string> xmpProperties;
    std::map<std::string, std::set<int>> xmpItems;
    std::map<std::string, std::set<long>> xmpStructures;

    bool isEmpty() const
    {
        return exif.empty() && iptc.empty() && comments.empty() && !comment && text.empty() && photoshop.empty()
            && xmpProperties.empty() && xmpItems.empty() && xmpStructures.empty();
    }
};

// An XMP key inside an item of a list of structures ("Xmp.mwg-rs.Regions/mwg-rs:RegionList[2]/mwg-rs:Name"):
// the list's path, the item's number and what follows it; false for any other key.
bool structureItem(const std::string &key, std::string *path, long *number, std::string *rest)
{
    const size_t open = key.find('[');
    const size_t close = open == std::string::npos ? std::string::npos : key.find(']', open);
    if (close == std::string::npos)
        return false;
    try {
        *number = std::stol(key.substr(open + 1, close - open - 1));
    } catch (const std::exception &) {
        return false;
    }
    *path = key.substr(0, open);
    *rest = key.substr(close + 1);
    return true;
}

bool isXmpArray(const Exiv2::Xmpdatum &datum)
{
    return datum.typeId() == Exiv2::xmpBag || datum.typeId() == Exiv2::xmpSeq || datum.typeId() == Exiv2::xmpAlt
        || datum.typeId() == Exiv2::langAlt;
}

// The index of what went is made only when some field the save keeps is long enough to hold a run of it.
Carried keptWithRuns(const Source::Data &data)
{
    Carried carried;
    std::optional<Index> made;
    const auto holds = [&](const QByteArray &value) {
        if (value.size() <= kVouchBound)
            return false;
        if (!made)
            made = carriedIndex(data);
        return !made->isEmpty() && holdsRun(*made, value);
    };
    const bool noteRead = makerNoteRead(data.exif);
    for (const Exiv2::Exifdatum &datum : data.exif) {
        const std::string key = datum.key();
        if (keptByNoCopy(datum) || key.rfind("Exif.Thumbnail.", 0) == 0 || inMakerNotes(datum)
            || exifField(datum, noteRead) != ExifField::Vouched)
            continue;
        const QByteArray bytes = valueBytes(datum);
        const QVector<QByteArray> texts = exifTexts(datum, bytes);
        if (holds(bytes) || std::any_of(texts.begin(), texts.end(), holds))
            carried.exif.insert(key);
    }
    const std::vector<bool> vouched = vouchedIptc(data.iptc);
    int at = 0;
    for (const Exiv2::Iptcdatum &datum : data.iptc) {
        QByteArray value(int(datum.size()), '\0');
        if (!value.isEmpty())
            datum.copy(reinterpret_cast<Exiv2::byte *>(value.data()), Exiv2::bigEndian);
        const bool preview = datum.record() == 2 && datum.tag() >= 200 && datum.tag() <= 202;
        if (vouched[size_t(at)] && !preview && holds(value))
            carried.iptc.insert(at);
        ++at;
    }
    const QVector<QByteArray> comments = vouchedComments(data.comments);
    for (int i = 0; i < data.comments.size(); ++i) {
        if (comments.contains(data.comments[i]) && holds(data.comments[i]))
            carried.comments.insert(i);
    }
    const QByteArray comment = bytesOf(data.comment);
    carried.comment = data.comments.isEmpty() && vouchesComment(comment) && holds(comment);
    for (int i = 0; i < data.pngText.size(); ++i) {
        if (vouchesText(data.pngText[i]) && holds(data.pngText[i].text.toUtf8()))
            carried.text.insert(i);
    }
    for (int i = 0; i < data.photoshop.size(); ++i) {
        const blocks::PhotoshopResource &resource = data.photoshop[i];
        if (resource.id != blocks::kIptcResource && !blocks::isPhotoshopThumbnail(resource.id)
            && vouchesPhotoshop(resource, data.photoshop) && holds(resource.data))
            carried.photoshop.insert(i);
    }
    const std::vector<QVector<bool>> pictures = xmpPictureItems(data.xmp);
    size_t property = 0;
    for (const Exiv2::Xmpdatum &datum : data.xmp) {
        const QVector<bool> &gone = pictures[property++];
        const std::string key = datum.key();
        if (key == kHasExtendedXmp || madeByOwnRules(datum))
            continue;
        // Each item the save keeps, of a list some of whose items go for the pictures they hold too.
        const QVector<QByteArray> values = xmpPieces(datum);
        QVector<int> holding;
        for (int i = 0; i < values.size(); ++i) {
            if (!gone.value(i) && holds(values[i]))
                holding.append(i);
        }
        if (holding.isEmpty())
            continue;
        std::string path, rest;
        long number = 0;
        if (structureItem(key, &path, &number, &rest))
            carried.xmpStructures[path].insert(number);
        else if (key.find('/') != std::string::npos)
            carried.xmpProperties.insert(topProperty(key));
        else if (isXmpArray(datum))
            carried.xmpItems[key].insert(holding.begin(), holding.end());
        else
            carried.xmpProperties.insert(key);
    }
    return carried;
}

// The names of what goes, as the rest of the save names it: each field by its key, Photoshop's resources as such.
void nameCarried(const Carried &carried, const Source::Data &data, QStringList *fields, Removals *removed)
{
    for (const std::string &key : carried.exif)
        nameField(fields, QString::fromStdString(key));
    int at = 0;
    for (const Exiv2::Iptcdatum &datum : data.iptc) {
        if (carried.iptc.count(at++))
            nameField(fields, QString::fromStdString(datum.key()));
    }
    if (!carried.comments.empty() || carried.comment)
        nameField(fields, QLatin1String(kCommentKey));
    for (const int chunk : carried.text)
        nameField(fields, QLatin1String(kTextKeyPrefix) + data.pngText[chunk].keyword);
    std::set<std::string> properties = carried.xmpProperties;
    for (const auto &item : carried.xmpItems)
        properties.insert(item.first);
    for (const auto &structure : carried.xmpStructures)
        properties.insert(topProperty(structure.first));
    for (const std::string &property : properties)
        nameField(fields, QString::fromStdString(topProperty(property)));
    if (!carried.photoshop.empty() && removed)
        *removed |= PhotoshopData;
}

// The XMP without what goes: an item of a list of structures goes with every field of it, and the items after it
// move up.
Exiv2::XmpData xmpWithout(const Exiv2::XmpData &xmp, const Carried &carried)
{
    Exiv2::XmpData kept;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        std::string key = datum.key();
        if (carried.xmpProperties.count(key) || carried.xmpProperties.count(topProperty(key)))
            continue;
        std::string path, rest;
        long number = 0;
        if (structureItem(key, &path, &number, &rest)) {
            const auto gone = carried.xmpStructures.find(path);
            if (gone != carried.xmpStructures.end()) {
                if (gone->second.count(number))
                    continue;
                const long before = long(std::distance(gone->second.begin(), gone->second.lower_bound(number)));
                key = path + '[' + std::to_string(number - before) + ']' + rest;
            }
        }
        const auto items = carried.xmpItems.find(key);
        if (items == carried.xmpItems.end()) {
            kept.add(Exiv2::XmpKey(key), &datum.value());
            continue;
        }
        if (datum.typeId() == Exiv2::langAlt) {
            Exiv2::LangAltValue value;
            int i = 0;
            for (const auto &text : static_cast<const Exiv2::LangAltValue &>(datum.value()).value_) {
                if (!items->second.count(i++))
                    value.value_.insert(text);
            }
            if (!value.value_.empty())
                kept.add(Exiv2::XmpKey(key), &value);
            continue;
        }
        Exiv2::XmpArrayValue value(datum.typeId());
        for (long i = 0; i < datum.count(); ++i) {
            if (!items->second.count(int(i)))
                value.read(datum.toString(i));
        }
        if (value.count() > 0)
            kept.add(Exiv2::XmpKey(key), &value);
    }
    return kept;
}

void takeOut(const Carried &carried, Source::Data *data)
{
    for (auto datum = data->exif.begin(); datum != data->exif.end();)
        datum = carried.exif.count(datum->key()) ? data->exif.erase(datum) : std::next(datum);
    if (!carried.iptc.empty()) {
        Exiv2::IptcData iptc;
        int at = 0;
        for (const Exiv2::Iptcdatum &datum : data->iptc) {
            if (!carried.iptc.count(at++))
                iptc.add(datum);
        }
        data->iptc = iptc;
        // The IPTC goes into a JPEG as Photoshop's resource holds it.
        const Exiv2::DataBuf records = Exiv2::IptcParser::encode(data->iptc);
        for (blocks::PhotoshopResource &resource : data->photoshop) {
            if (resource.id == blocks::kIptcResource)
                resource.data = QByteArray(reinterpret_cast<const char *>(records.pData_), int(records.size_));
        }
    }
    const auto without = [](auto *list, const std::set<int> &gone) {
        for (auto at = gone.rbegin(); at != gone.rend(); ++at)
            list->remove(*at);
    };
    without(&data->comments, carried.comments);
    if (!carried.comments.empty() || carried.comment) {
        QByteArray first = data->comments.value(0);
        while (first.endsWith('\0'))
            first.chop(1);
        data->comment = first.toStdString();
    }
    without(&data->pngText, carried.text);
    without(&data->photoshop, carried.photoshop);
    if (!carried.xmpProperties.empty() || !carried.xmpItems.empty() || !carried.xmpStructures.empty())
        data->xmp = xmpWithout(data->xmp, carried);
}

// The parts of an XMP packet that go on their own, where they lie in it: a property (an element under a top
// rdf:Description, or an attribute of one) and an item of a property's list (an rdf:li of its rdf:Bag, rdf:Seq or
// rdf:Alt), with the property's name as the packet writes it ("dc:subject").
struct XmpUnit {
    qint64 start = 0;
    qint64 end = 0;
    QByteArray name;
    // An item: the unit of its property; -1 for a property.
    int property = -1;
    // A property: the items of its list.
    int items = 0;
};

struct XmpLayout {
    std::vector<XmpUnit> units;
    // The packet's namespaces by prefix.
    std::map<QByteArray, QByteArray> namespaces;
};

// The units of a serialised XMP packet (or an extension's), read as far as they are well formed.
XmpLayout xmpLayout(const QByteArray &packet)
{
    XmpLayout layout;
    enum Role { Other, Rdf, Description, Property, Container, Item };
    struct Open {
        Role role;
        int unit;
    };
    std::vector<Open> open;
    const qint64 size = packet.size();
    const char *p = packet.constData();
    const auto startsWith = [&](qint64 at, const char *text) {
        const qint64 length = qint64(std::strlen(text));
        return at + length <= size && std::memcmp(p + at, text, size_t(length)) == 0;
    };
    const auto after = [&](qint64 from, const char *text) {
        const int at = packet.indexOf(text, int(from));
        return at < 0 ? size : qint64(at) + qint64(std::strlen(text));
    };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (qint64 at = 0; at < size;) {
        if (p[at] != '<') {
            ++at;
            continue;
        }
        if (startsWith(at, "<?")) {
            at = after(at, "?>");
            continue;
        }
        if (startsWith(at, "<!--")) {
            at = after(at, "-->");
            continue;
        }
        if (startsWith(at, "<![CDATA[")) {
            at = after(at, "]]>");
            continue;
        }
        if (startsWith(at, "<!")) {
            at = after(at, ">");
            continue;
        }
        if (startsWith(at, "</")) {
            const qint64 end = after(at, ">");
            if (!open.empty()) {
                if (open.back().unit >= 0)
                    layout.units[size_t(open.back().unit)].end = end;
                open.pop_back();
            }
            at = end;
            continue;
        }
        qint64 q = at + 1;
        while (q < size && !isSpace(p[q]) && p[q] != '>' && p[q] != '/')
            ++q;
        const QByteArray name = packet.mid(int(at + 1), int(q - at - 1));
        const Role parent = open.empty() ? Other : open.back().role;
        Role role = Other;
        if (name == "rdf:RDF")
            role = Rdf;
        else if (name == "rdf:Description" && parent == Rdf)
            role = Description;
        else if (parent == Description)
            role = Property;
        else if (parent == Property && (name == "rdf:Bag" || name == "rdf:Seq" || name == "rdf:Alt"))
            role = Container;
        else if (parent == Container && name == "rdf:li")
            role = Item;
        int unit = -1;
        if (role == Property || role == Item) {
            XmpUnit element;
            element.start = at;
            element.end = size;
            if (role == Property) {
                element.name = name;
            } else {
                element.property = open[open.size() - 2].unit;
                element.name = layout.units[size_t(element.property)].name;
                ++layout.units[size_t(element.property)].items;
            }
            unit = int(layout.units.size());
            layout.units.push_back(element);
        }
        bool closed = false;
        for (;;) {
            while (q < size && isSpace(p[q]))
                ++q;
            if (q >= size)
                break;
            if (p[q] == '>') {
                ++q;
                break;
            }
            if (p[q] == '/') {
                closed = true;
                q = after(q, ">");
                break;
            }
            const qint64 attribute = q;
            while (q < size && p[q] != '=' && !isSpace(p[q]) && p[q] != '>' && p[q] != '/')
                ++q;
            const QByteArray attributeName = packet.mid(int(attribute), int(q - attribute));
            while (q < size && isSpace(p[q]))
                ++q;
            if (q >= size || p[q] != '=') {
                q = std::max(q, attribute + 1);
                continue;
            }
            ++q;
            while (q < size && isSpace(p[q]))
                ++q;
            if (q >= size || (p[q] != '"' && p[q] != '\''))
                break;
            const qint64 value = q + 1;
            const int quote = packet.indexOf(p[q], int(value));
            q = quote < 0 ? size : quote + 1;
            if (attributeName.startsWith("xmlns:")) {
                layout.namespaces[attributeName.mid(6)] = packet.mid(int(value), int(q - 1 - value));
            } else if (role == Description && !attributeName.startsWith("rdf:") && !attributeName.startsWith("xml:")) {
                XmpUnit property;
                property.start = attribute;
                property.end = q;
                property.name = attributeName;
                layout.units.push_back(property);
            }
        }
        if (closed) {
            if (unit >= 0)
                layout.units[size_t(unit)].end = q;
        } else {
            open.push_back({role, unit});
        }
        at = q;
    }
    return layout;
}

// The metadata library's key of a property the packet names "prefix:name".
QString xmpKey(const XmpLayout &layout, const QByteArray &name)
{
    const int colon = name.indexOf(':');
    QByteArray prefix = name.left(colon);
    const auto uri = layout.namespaces.find(prefix);
    if (uri != layout.namespaces.end()) {
        try {
            const std::string known = Exiv2::XmpProperties::prefix(uri->second.toStdString());
            if (!known.empty())
                prefix = QByteArray::fromStdString(known);
        } catch (const std::exception &) {
        }
    }
    return QStringLiteral("Xmp.") + QString::fromUtf8(prefix) + QLatin1Char('.')
        + QString::fromUtf8(name.mid(colon + 1));
}

// Takes out of an XMP packet (`packet`, bytes of the file written, of `size`) every property, or item of its list,
// that holds a part of one of `runs` (offsets into the packet), blanked so that the packet keeps its length and
// stays well formed, and names each. A list all of whose items go goes whole. Bytes of the packet's own markup are
// the save's writing, and stay.
void blankXmpUnits(char *packet, qint64 size, const std::vector<Span> &runs, QStringList *fields)
{
    const XmpLayout layout = xmpLayout(QByteArray::fromRawData(packet, int(size)));
    std::set<int> gone;
    for (const Span &run : runs) {
        for (int u = 0; u < int(layout.units.size()); ++u) {
            const XmpUnit &unit = layout.units[size_t(u)];
            if (unit.start >= run.second || run.first >= unit.end)
                continue;
            if (unit.property >= 0) {
                gone.insert(u);
                continue;
            }
            // A property goes whole unless what of the run lies in it lies in its items.
            qint64 at = std::max(run.first, unit.start);
            const qint64 end = std::min(run.second, unit.end);
            for (const XmpUnit &item : layout.units) {
                if (&item - layout.units.data() > u && item.property == u && item.start <= at && at < item.end)
                    at = std::min(end, item.end);
            }
            if (at < end || unit.items == 0)
                gone.insert(u);
        }
    }
    std::map<int, int> itemsGone;
    for (const int u : gone) {
        if (layout.units[size_t(u)].property >= 0)
            ++itemsGone[layout.units[size_t(u)].property];
    }
    for (const auto &property : itemsGone) {
        if (property.second == layout.units[size_t(property.first)].items)
            gone.insert(property.first);
    }
    for (const int u : gone) {
        const XmpUnit &unit = layout.units[size_t(u)];
        if (unit.property >= 0 && gone.count(unit.property))
            continue;
        std::memset(packet + unit.start, ' ', size_t(std::min(unit.end, size) - unit.start));
        nameField(fields, xmpKey(layout, unit.name));
    }
}

// In a JPEG: a run in the XMP takes out the property or item that holds it, in place; any other is written over
// in place with zero bytes, but for the markers and lengths of the photo's own segments.
Removals hideInJpeg(const Index &index, QByteArray *written, QStringList *fields)
{
    QBuffer buffer(written);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    std::vector<Span> headers;
    std::vector<jpeg_markers::Segment> segments;
    buffer.seek(2);
    const auto visit = [&](const jpeg_markers::Segment &segment) {
        headers.emplace_back(segment.payloadStart - 4, segment.payloadStart);
        segments.push_back(segment);
        return jpeg_markers::Step::Next;
    };
    qint64 scan = -1;
    const jpeg_markers::End end =
        jpeg_markers::walk(buffer, CancelFlag(), visit, &scan, std::numeric_limits<qint64>::max());
    std::vector<Span> looked;
    qint64 imageEnd = -1;
    if (end == jpeg_markers::End::StartOfScan && scan >= 2) {
        buffer.seek(0);
        imageEnd = jpeg_markers::imageEnd(buffer, CancelFlag());
        looked.emplace_back(2, scan - 2);
        if (imageEnd > 0)
            looked.emplace_back(imageEnd, written->size());
    } else {
        looked.emplace_back(0, written->size());
    }
    buffer.close();
    std::vector<Found> runs;
    for (const Span &span : looked)
        findRuns(index, *written, span.first, span.second, &runs);
    if (runs.empty())
        return {};
    const auto inside = [](const std::vector<Span> &spans, qint64 at) {
        return std::any_of(spans.begin(), spans.end(),
                           [at](const Span &span) { return at >= span.first && at < span.second; });
    };
    const auto payloadStarts = [&written](const jpeg_markers::Segment &segment, const QByteArray &signature) {
        return segment.payloadSize >= signature.size()
            && written->mid(int(segment.payloadStart), signature.size()) == signature;
    };
    // The standard packet, and the extension's parts by where they go in it.
    const jpeg_markers::Segment *packet = nullptr;
    std::vector<const jpeg_markers::Segment *> extension;
    for (const jpeg_markers::Segment &segment : segments) {
        if (segment.marker != 0xe1)
            continue;
        if (!packet && payloadStarts(segment, kXmpSignature))
            packet = &segment;
        else if (payloadStarts(segment, kXmpExtensionSignature) && segment.payloadSize > kXmpExtensionHeader)
            extension.push_back(&segment);
    }
    const auto partOffset = [&written](const jpeg_markers::Segment *part) {
        return byte_order::be32(*written, part->payloadStart + 35 + 32 + 4);
    };
    std::vector<Span> inPacket, inExtension;
    QByteArray joined;
    qint64 extensionLength = -1;
    for (const jpeg_markers::Segment *part : extension) {
        const quint32 full = byte_order::be32(*written, part->payloadStart + 35 + 32);
        if (extensionLength >= 0 && full != extensionLength)
            extension.clear();
        extensionLength = full;
    }
    Removals removed;
    char *bytes = written->data();
    for (const Found &run : runs) {
        // The segment it lies in, its marker and length too (a segment that goes is indexed whole).
        const auto segment = std::find_if(segments.begin(), segments.end(), [&run](const jpeg_markers::Segment &s) {
            return run.start >= s.payloadStart - 4 && run.start < s.payloadStart + s.payloadSize;
        });
        if (segment != segments.end() && packet == &*segment) {
            const qint64 start = packet->payloadStart + kXmpSignature.size();
            inPacket.emplace_back(std::max(run.start, start) - start,
                                  std::min(run.end, packet->payloadStart + packet->payloadSize) - start);
            continue;
        }
        const auto part = std::find(extension.begin(), extension.end(),
                                    segment == segments.end() ? nullptr : &*segment);
        if (part != extension.end()) {
            const qint64 start = (*part)->payloadStart + kXmpExtensionHeader;
            const qint64 offset = partOffset(*part);
            inExtension.emplace_back(offset + std::max(run.start, start) - start,
                                     offset + std::min(run.end, (*part)->payloadStart + (*part)->payloadSize) - start);
            continue;
        }
        removed |= index.named(run.content);
        for (qint64 at = run.start; at < run.end; ++at) {
            if (!inside(headers, at))
                bytes[at] = '\0';
        }
    }
    if (!inPacket.empty()) {
        const qint64 start = packet->payloadStart + kXmpSignature.size();
        blankXmpUnits(bytes + start, packet->payloadStart + packet->payloadSize - start, inPacket, fields);
    }
    if (!inExtension.empty() && extensionLength > 0 && extensionLength <= std::numeric_limits<int>::max()) {
        // The extension is read joined: its properties may lie over its parts. Blanked, it has another MD5, which
        // names it in its parts and in the standard packet.
        joined = QByteArray(int(extensionLength), ' ');
        for (const jpeg_markers::Segment *part : extension) {
            const qint64 offset = partOffset(part);
            const qint64 length = std::min<qint64>(part->payloadSize - kXmpExtensionHeader, extensionLength - offset);
            if (length > 0)
                std::memcpy(joined.data() + offset, bytes + part->payloadStart + kXmpExtensionHeader, size_t(length));
        }
        const QByteArray guid = written->mid(int(extension.front()->payloadStart + 35), 32);
        blankXmpUnits(joined.data(), joined.size(), inExtension, fields);
        const QByteArray newGuid = blocks::xmpExtensionGuid(joined);
        for (const jpeg_markers::Segment *part : extension) {
            const qint64 offset = partOffset(part);
            const qint64 length = std::min<qint64>(part->payloadSize - kXmpExtensionHeader, extensionLength - offset);
            if (length > 0)
                std::memcpy(bytes + part->payloadStart + kXmpExtensionHeader, joined.constData() + offset,
                            size_t(length));
            std::memcpy(bytes + part->payloadStart + 35, newGuid.constData(), 32);
        }
        if (packet) {
            const qint64 start = packet->payloadStart + kXmpSignature.size();
            const qint64 size = packet->payloadStart + packet->payloadSize - start;
            const int at = QByteArray::fromRawData(bytes + start, int(size)).indexOf(guid);
            if (at >= 0)
                std::memcpy(bytes + start + at, newGuid.constData(), 32);
        }
    }
    return removed;
}

bool isTextChunk(const QByteArray &type)
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt";
}

// In a PNG a chunk cannot be written over in place (its check sum), but it can be written anew: the XMP's chunk
// without the properties or items that hold a run, the EXIF's with the bytes of the run written over with zero
// bytes. A text chunk is one field and goes whole, named; so does any other chunk of what the save does not know.
Removals hideInPng(const Index &index, QByteArray *written, QStringList *fields)
{
    const QByteArray &png = *written;
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature))
        return {};
    Removals removed;
    QByteArray result = signature;
    bool changed = false;
    qint64 at = signature.size();
    while (at + 12 <= png.size()) {
        const qint64 length = byte_order::be32(png, at);
        if (length > png.size() - at - 12)
            break;
        const qint64 next = at + 12 + length;
        const QByteArray type = png.mid(int(at + 4), 4);
        const auto keep = [&] { result += QByteArray::fromRawData(png.constData() + at, int(next - at)); };
        if (!(type[0] >= 'a' && type[0] <= 'z')) {
            keep();
            at = next;
            if (type == "IEND")
                break;
            continue;
        }
        const QByteArray data = png.mid(int(at + 8), int(length));
        const QByteArray keyword = isTextChunk(type) ? data.left(data.indexOf('\0')) : QByteArray();
        const QByteArrayList contents = blocks::pngChunkContents(type, data);
        std::vector<Found> runs;
        int holding = -1;
        for (int i = 0; i < contents.size() && runs.empty(); ++i) {
            findRuns(index, contents[i], 0, contents[i].size(), &runs);
            holding = i;
        }
        if (runs.empty()) {
            keep();
        } else if (keyword == "XML:com.adobe.xmp") {
            // Written anew as it was, as international text that is not compressed.
            QByteArray text = type == "tEXt" ? data.mid(keyword.size() + 1) : contents.value(1);
            std::vector<Found> inText;
            findRuns(index, text, 0, text.size(), &inText);
            std::vector<Span> spans;
            for (const Found &run : inText)
                spans.emplace_back(run.start, run.end);
            blankXmpUnits(text.data(), text.size(), spans, fields);
            result += blocks::pngChunk("iTXt", keyword + QByteArray("\0\0\0\0\0", 5) + text);
            changed = true;
        } else if (type == "eXIf" && holding == 0) {
            QByteArray exif = data;
            for (const Found &run : runs) {
                removed |= index.named(run.content);
                std::memset(exif.data() + run.start, 0, size_t(run.end - run.start));
            }
            result += blocks::pngChunk(type, exif);
            changed = true;
        } else {
            if (isTextChunk(type) && !keyword.startsWith("Raw profile type"))
                nameField(fields, QLatin1String(kTextKeyPrefix) + QString::fromLatin1(keyword));
            else
                removed |= index.named(runs.front().content);
            changed = true;
        }
        at = next;
    }
    if (changed) {
        result += QByteArray::fromRawData(png.constData() + at, int(png.size() - at));
        *written = result;
    }
    return removed;
}

} // namespace

std::shared_ptr<const Source::Data> withoutCarried(const std::shared_ptr<const Source::Data> &data,
                                                   QStringList *fields, Removals *removed)
{
    if (!data)
        return data;
    initialise();
    try {
        const Carried carried = keptWithRuns(*data);
        if (carried.isEmpty())
            return data;
        auto kept = std::make_shared<Source::Data>(*data);
        takeOut(carried, kept.get());
        nameCarried(carried, *data, fields, removed);
        return kept;
    } catch (const std::exception &error) {
        qWarning("Photo metadata: %s", qPrintable(errorText(error)));
        return data;
    }
}

} // namespace detail

using namespace detail;

Removals hideCarried(const Source &source, QByteArray *written, QStringList *fields)
{
    if (!source.data || !written || written->isEmpty())
        return {};
    initialise();
    try {
        const Index index = carriedIndex(*source.data);
        if (index.isEmpty())
            return {};
        if (written->startsWith("\x89PNG"))
            return hideInPng(index, written, fields);
        if (written->startsWith("\xff\xd8"))
            return hideInJpeg(index, written, fields);
    } catch (const std::exception &error) {
        qWarning("Photo metadata: %s", qPrintable(errorText(error)));
    }
    return {};
}

} // namespace saved_metadata
