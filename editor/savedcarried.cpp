// The last look, after an edit that takes something out of the picture, at the file a save wrote: no run of the
// original's bytes that the save does not vouch for may be left in it. The check goes by bytes, not by what the
// bytes look like: every part of the original the save does not vouch for (by the rules of savedvouched.cpp) is
// indexed as windows of kWindow bytes sampled every kStride bytes, and a rolling hash over the written file finds
// every window again wherever it lies, however it got there; each find is grown to the whole run of equal bytes.
//
// kWindow + kStride - 1 = 63: every run of 63 bytes or more of an indexed part holds a whole sampled window, so
// every run longer than kVouchBound (64) is found. The index holds one entry per kStride bytes of the parts the
// save does not vouch for (the metadata's unknown fields and whatever lay after the picture), never the photo's
// own coded data, and the written file is looked at outside its coded data: a 25 MB photo costs a walk over its
// markers and a few milliseconds, whatever its size.

#include "editor/savedmetadatainternal.h"

#include "media/byteorder.h"
#include "media/jpegmarkers.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>
#include <limits>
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

// What the save does not vouch for in the original, indexed by windows of its bytes.
class Index
{
public:
    // `text`: the part is binary data written as text (base64), in which pictures are looked for as such.
    void add(const QByteArray &content, bool text = false)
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

    // The longest run of equal bytes, longer than the bound, that the window of `bytes` at `at` (of hash `hash`)
    // starts in some indexed part, grown within [from, to); empty when there is none.
    Span runAt(const QByteArray &bytes, qint64 from, qint64 to, qint64 at, quint64 hash) const
    {
        const quint64 bit = hash >> (64 - kFilterBits);
        if (!(m_filter[bit / 64] & (quint64(1) << (bit % 64))))
            return {0, 0};
        const auto range = std::equal_range(m_entries.begin(), m_entries.end(), Entry{hash, 0, 0},
                                            [](const Entry &a, const Entry &b) { return a.hash < b.hash; });
        Span best{0, 0};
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
            if (end - start > kVouchBound && end - start > best.second - best.first)
                best = {start, end};
        }
        return best;
    }

private:
    struct Entry {
        quint64 hash;
        quint32 content;
        quint32 at;
    };
    std::vector<QByteArray> m_contents;
    std::vector<Entry> m_entries;
    std::vector<quint64> m_filter;
};

// Every run of `bytes` in [from, to) that the index finds.
void findRuns(const Index &index, const QByteArray &bytes, qint64 from, qint64 to, std::vector<Span> *runs)
{
    if (to - from < kWindow)
        return;
    static const quint64 power = highestPower();
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    qint64 at = from;
    quint64 hash = hashOf(data + at);
    for (;;) {
        const Span run = index.runAt(bytes, from, to, at, hash);
        if (run.second > run.first) {
            runs->push_back(run);
            at = run.second;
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

QByteArray valueBytes(const Exiv2::Exifdatum &datum)
{
    QByteArray bytes(int(datum.size()), '\0');
    if (!bytes.isEmpty())
        datum.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
    return bytes;
}

// The EXIF's fields the save does not vouch for; `thumbnailRemade`: its thumbnail is made anew (the photo's),
// else it goes (a picture's stored beside the photo).
void addExif(Index *index, const Exiv2::ExifData &exif, bool thumbnailRemade)
{
    const bool noteRead = makerNoteRead(exif);
    for (const Exiv2::Exifdatum &datum : exif) {
        if (exifField(datum, noteRead) != ExifField::Unvouched)
            continue;
        index->add(valueBytes(datum));
        if (datum.sizeDataArea() > 0) {
            const Exiv2::DataBuf area = datum.dataArea();
            index->add(QByteArray(reinterpret_cast<const char *>(area.pData_), int(area.size_)));
        }
    }
    if (!thumbnailRemade) {
        const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(exif).copy();
        index->add(QByteArray(reinterpret_cast<const char *>(thumbnail.pData_), int(thumbnail.size_)));
    }
}

// The XMP's binary data the save does not make anew; `ownRules`: thumbnails and a depth map are made anew by
// rules of their own (the photo's), else they go too.
void addXmp(Index *index, const Exiv2::XmpData &xmp, bool ownRules)
{
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const QVector<QByteArray> pieces = xmpPieces(datum);
        const QVector<bool> coded = picturePieces(pieces);
        if (std::none_of(coded.begin(), coded.end(), [](bool piece) { return piece; }))
            continue;
        // The picture before a depth effect always goes.
        const bool unedited = namespaceOf(datum) == "http://ns.google.com/photos/1.0/image/";
        if (ownRules && madeByOwnRules(datum) && !unedited)
            continue;
        // The items as they lie in the packet, and together as the data they were split from.
        QByteArray joined;
        for (int i = 0; i < pieces.size(); ++i) {
            if (!coded[i])
                continue;
            index->add(pieces[i], true);
            joined += pieces[i];
        }
        if (pieces.size() > 1)
            index->add(joined, true);
    }
}

void addPhotoshop(Index *index, const QVector<blocks::PhotoshopResource> &resources, bool thumbnailsRemade)
{
    for (const blocks::PhotoshopResource &resource : resources) {
        if (blocks::isPhotoshopThumbnail(resource.id) ? !thumbnailsRemade : !vouchesPhotoshop(resource, resources))
            index->add(resource.data);
    }
}

const QByteArray kExifSignature("Exif\0\0", 6);
const QByteArray kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
const QByteArray kPhotoshopSignature("Photoshop 3.0\0", 14);

// The segments of a picture stored beside the photo (a gain map, a depth map, a preview): what of them the save
// does not vouch for, as of the photo's own, but that their copies are not made anew.
void addSegments(Index *index, const QByteArray &picture)
{
    const QByteArrayList segments = describingSegments(picture);
    const QVector<QByteArray> all = segments.toVector();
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
                    index->add(payload, true);
            } else if (code == 0xed && payload.startsWith(kPhotoshopSignature)) {
                QVector<blocks::PhotoshopResource> resources;
                if (blocks::readPhotoshopResources(payload.mid(kPhotoshopSignature.size()), &resources))
                    addPhotoshop(index, resources, false);
                else
                    index->add(payload);
            } else if (code == 0xfe) {
                if (!vouchesComment(payload))
                    index->add(payload, true);
            } else if (!(code == 0xe2 && payload.startsWith("ICC_PROFILE")) && segmentGoes(segment, all)) {
                index->add(segment);
            }
        } catch (const std::exception &) {
            index->add(payload);
        }
    }
}

// What lay after the photo: everything but the pictures the save makes anew or follows (of which only their
// own segments it does not vouch for) and the parts of a maker's trailer that stay.
void addAppended(Index *index, const Source::Data &data)
{
    if (data.appended.isEmpty())
        return;
    const AppendedLayout layout = appendedLayout(data);
    std::vector<Span> skipped;
    for (const AppendedLayout::Picture &picture : layout.pictures) {
        if (!picture.remade)
            continue;
        addSegments(index, data.appended.mid(int(picture.start), int(picture.size)));
        skipped.emplace_back(picture.start, picture.start + picture.size);
    }
    for (const auto &span : layout.keptTrailer)
        skipped.emplace_back(span.first, span.first + span.second);
    std::sort(skipped.begin(), skipped.end());
    // In place: the source outlives the look, and what lay after a photo can be megabytes.
    const auto part = [&data](qint64 from, qint64 to) {
        return QByteArray::fromRawData(data.appended.constData() + from, int(to - from));
    };
    qint64 at = 0;
    for (const Span &span : skipped) {
        if (span.first > at)
            index->add(part(at, span.first));
        at = std::max(at, span.second);
    }
    if (at < data.appended.size())
        index->add(part(at, data.appended.size()));
}

Index carriedIndex(const Source::Data &data)
{
    Index index;
    addExif(&index, data.exif, true);
    addXmp(&index, data.xmp, true);
    const std::vector<bool> vouchedDatasets = vouchedIptc(data.iptc);
    size_t dataset = 0;
    for (const Exiv2::Iptcdatum &datum : data.iptc) {
        if (vouchedDatasets[dataset++])
            continue;
        QByteArray value(int(datum.size()), '\0');
        datum.copy(reinterpret_cast<Exiv2::byte *>(value.data()), Exiv2::bigEndian);
        index.add(value);
    }
    addPhotoshop(&index, data.photoshop, true);
    const QVector<QByteArray> comments = vouchedComments(data.comments);
    for (const QByteArray &comment : data.comments) {
        if (!comments.contains(comment))
            index.add(comment, true);
    }
    if (data.comments.isEmpty() && !vouchesComment(bytesOf(data.comment)))
        index.add(bytesOf(data.comment), true);
    for (const blocks::PngText &chunk : data.pngText) {
        if (!vouchesText(chunk))
            index.add(chunk.text.toUtf8(), true);
    }
    for (const QByteArray &segment : data.makerSegments) {
        if (segmentGoes(segment, data.makerSegments))
            index.add(segment);
    }
    addAppended(&index, data);
    index.finish();
    return index;
}

// In a JPEG: what is found is written over in place, but for the markers and lengths of the photo's own
// segments; in an XMP packet base64 "A"s keep it a packet.
Removals hideInJpeg(const Index &index, QByteArray *written)
{
    QBuffer buffer(written);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    std::vector<Span> headers, xmp;
    buffer.seek(2);
    const auto visit = [&](const jpeg_markers::Segment &segment) {
        headers.emplace_back(segment.payloadStart - 4, segment.payloadStart);
        const QByteArray head = written->mid(int(segment.payloadStart), 35);
        if (segment.marker == 0xe1 && (head.startsWith(kXmpSignature) || head.startsWith("http://ns.adobe.com/xmp/extension/")))
            xmp.emplace_back(segment.payloadStart, segment.payloadStart + segment.payloadSize);
        return jpeg_markers::Step::Next;
    };
    qint64 scan = -1;
    const jpeg_markers::End end =
        jpeg_markers::walk(buffer, CancelFlag(), visit, &scan, std::numeric_limits<qint64>::max());
    std::vector<Span> looked;
    if (end == jpeg_markers::End::StartOfScan && scan >= 2) {
        buffer.seek(0);
        const qint64 imageEnd = jpeg_markers::imageEnd(buffer, CancelFlag());
        looked.emplace_back(2, scan - 2);
        if (imageEnd > 0)
            looked.emplace_back(imageEnd, written->size());
    } else {
        looked.emplace_back(0, written->size());
    }
    buffer.close();
    std::vector<Span> runs;
    for (const Span &span : looked)
        findRuns(index, *written, span.first, span.second, &runs);
    if (runs.empty())
        return {};
    const auto inside = [](const std::vector<Span> &spans, qint64 at) {
        return std::any_of(spans.begin(), spans.end(),
                           [at](const Span &span) { return at >= span.first && at < span.second; });
    };
    char *bytes = written->data();
    for (const Span &run : runs) {
        for (qint64 at = run.first; at < run.second; ++at) {
            if (inside(headers, at))
                continue;
            if (inside(xmp, at))
                bytes[at] = isBase64(bytes[at]) ? 'A' : bytes[at];
            else
                bytes[at] = '\0';
        }
    }
    return UnmadePicture;
}

// In a PNG a chunk cannot be written over in place (its check sum), but every metadata chunk can go whole.
Removals hideInPng(const Index &index, QByteArray *written)
{
    Removals found;
    blocks::removePngChunks(written, [&](const QByteArray &type, const QByteArray &data) {
        if (type.isEmpty() || !(type[0] >= 'a' && type[0] <= 'z'))
            return false;
        for (const QByteArray &content : blocks::pngChunkContents(type, data)) {
            std::vector<Span> runs;
            findRuns(index, content, 0, content.size(), &runs);
            if (!runs.empty()) {
                found |= UnmadePicture;
                return true;
            }
        }
        return false;
    });
    return found;
}

} // namespace

} // namespace detail

using namespace detail;

Removals hideCarried(const Source &source, QByteArray *written)
{
    if (!source.data || !written || written->isEmpty())
        return {};
    initialise();
    const Index index = carriedIndex(*source.data);
    if (index.isEmpty())
        return {};
    if (written->startsWith("\x89PNG"))
        return hideInPng(index, written);
    if (written->startsWith("\xff\xd8"))
        return hideInJpeg(index, written);
    return {};
}

} // namespace saved_metadata
