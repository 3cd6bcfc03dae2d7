// What a save after a mosaic, a crop or a turn vouches holds no picture of the photo as it was: the fields of
// its metadata that it read and understands, small parts, and what it made anew. A part it cannot vouch for goes
// whatever its kind, so that a copy of a kind the save does not know leaves no more than one it knows.

#include "editor/savedmetadatainternal.h"

#include "media/jpegappended.h"

#include <QTextCodec>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace saved_metadata {

bool takesOut(const Edit &edit)
{
    return edit.reshaped || (edit.hides && (edit.drawn || !edit.touched.isNull()));
}

namespace detail {

namespace {

bool isControl(uint code)
{
    return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || (code >= 0x7f && code < 0xa0);
}

// How many small parts of a kind the save does not know it lets pass (Photoshop resources, maker segments of
// any markers): more of them may carry a picture in pieces.
constexpr int kFewUnknown = 8;

bool isBlobType(Exiv2::TypeId type)
{
    return type == Exiv2::unsignedByte || type == Exiv2::signedByte || type == Exiv2::undefined;
}

QByteArray valueBytes(const Exiv2::Exifdatum &datum)
{
    QByteArray bytes(int(datum.size()), '\0');
    if (!bytes.isEmpty())
        datum.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
    return bytes;
}

// A user comment: eight bytes that name its character set, then the text. The text as UTF-8 as well, when it is
// stored in UCS-2 ("UNICODE", in either byte order): a picture written as text in it is decoded from that.
QVector<QByteArray> commentTexts(const QByteArray &value)
{
    QVector<QByteArray> texts{value};
    if (!value.startsWith(QByteArray("UNICODE\0", 8)))
        return texts;
    const QByteArray stored = value.mid(8);
    for (const bool high : {false, true}) {
        QString decoded;
        for (int i = 0; i + 1 < stored.size(); i += 2) {
            decoded += QChar(high ? ushort((uchar(stored[i]) << 8) | uchar(stored[i + 1]))
                                  : ushort(uchar(stored[i]) | (uchar(stored[i + 1]) << 8)));
        }
        texts.append(decoded.toUtf8());
    }
    return texts;
}

// The user comment and the GPS texts: stored as "undefined" bytes, with their character set first.
bool storesCommentText(const Exiv2::Exifdatum &datum)
{
    const std::string key = datum.key();
    return datum.typeId() == Exiv2::comment || key == "Exif.Photo.UserComment"
        || key == "Exif.GPSInfo.GPSProcessingMethod" || key == "Exif.GPSInfo.GPSAreaInformation";
}

// The fields Windows keeps its title, comment, author, keywords and subject in: UCS-2, little-endian, in bytes.
bool isWindowsText(const Exiv2::Exifdatum &datum)
{
    return datum.groupName() == "Image" && datum.tag() >= 0x9c9b && datum.tag() <= 0x9c9f;
}

QByteArray windowsText(const QByteArray &value)
{
    QString decoded;
    for (int i = 0; i + 1 < value.size(); i += 2)
        decoded += QChar(ushort(uchar(value[i]) | (uchar(value[i + 1]) << 8)));
    return decoded.toUtf8();
}

// Photoshop's resources that by their definition hold settings, outlines or text, and no picture: resolution,
// print and display settings, halftoning and transfer functions, guides, slices, layer and colour-sampler state,
// captions, URLs, version and the like. The thumbnails, the EXIF and XMP blocks and anything unknown are not
// among them.
bool holdsNoPicture(quint16 id)
{
    static const std::set<quint16> ids = {
        0x03e8, 0x03e9, 0x03ea, 0x03eb, 0x03ed, 0x03ee, 0x03ef, 0x03f0, 0x03f1, 0x03f2, 0x03f3, 0x03f4, 0x03f5,
        0x03f6, 0x03f7, 0x03f8, 0x03f9, 0x03fa, 0x03fb, 0x03fd, 0x03fe, 0x0400, 0x0401, 0x0402, 0x0405, 0x0406,
        0x0408, 0x040a, 0x040b, 0x040d, 0x040e, 0x040f, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416,
        0x0417, 0x0419, 0x041a, 0x041b, 0x041c, 0x041d, 0x041e, 0x0421, 0x0425, 0x0426, 0x0428, 0x0429, 0x042a,
        0x042b, 0x042d, 0x042e, 0x042f, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0438, 0x043a,
        0x043b, 0x043c, 0x043d, 0x043e, 0x043f, 0x0440, 0x1b58, 0x1b59, 0x1b5a, 0x1b5b, 0x1f40, 0x1f41, 0x2710};
    return ids.count(id) != 0;
}

} // namespace

bool isText(const QByteArray &bytes)
{
    QByteArray text = bytes;
    while (text.endsWith('\0'))
        text.chop(1);
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars == 0)
        return std::none_of(utf8.begin(), utf8.end(), [](QChar c) { return isControl(c.unicode()); });
    return std::none_of(text.begin(), text.end(), [](char c) { return isControl(uchar(c)); });
}

bool opensJpeg(const QByteArray &bytes)
{
    if (bytes.size() < 4 || (uchar(bytes[0]) != 0xff && bytes[0] != 0) || uchar(bytes[1]) != 0xd8
        || uchar(bytes[2]) != 0xff)
        return false;
    int at = 3;
    while (at < bytes.size() && uchar(bytes[at]) == 0xff)
        ++at;
    if (at >= bytes.size())
        return false;
    const uchar marker = uchar(bytes[at]);
    return (marker >= 0xc0 && marker <= 0xcf) || (marker >= 0xe0 && marker <= 0xef) || marker == 0xdb
        || marker == 0xdd || marker == 0xfe;
}

int makerPreviewStart(const QByteArray &bytes)
{
    if (opensJpeg(bytes))
        return 0;
    return bytes.size() > kMakerPreviewHeader && opensJpeg(bytes.mid(kMakerPreviewHeader)) ? kMakerPreviewHeader : -1;
}

bool makerNoteRead(const Exiv2::ExifData &exif)
{
    return std::any_of(exif.begin(), exif.end(), [](const Exiv2::Exifdatum &datum) {
        return datum.key().rfind("Exif.MakerNote.", 0) == 0 || Exiv2::ExifTags::isMakerGroup(datum.groupName());
    });
}

ExifField exifField(const Exiv2::Exifdatum &datum, bool noteRead)
{
    const std::string key = datum.key();
    // The thumbnail is made anew (remakeExifThumbnail), and so is a preview the maker notes keep as data of
    // their own.
    if (key.rfind("Exif.Thumbnail.", 0) == 0)
        return ExifField::Vouched;
    const bool maker = Exiv2::ExifTags::isMakerGroup(datum.groupName());
    if (datum.sizeDataArea() > 0)
        return maker ? ExifField::Preview : ExifField::Unvouched;
    // Maker notes the library read are written anew from their fields; the bytes as stored stand for nothing.
    if (key == "Exif.Photo.MakerNote" && noteRead)
        return ExifField::Vouched;
    const Exiv2::TypeId type = datum.typeId();
    // Text stays as stored, whatever its character set or length (a copyright holds the photographer's and the
    // editor's notice apart by a zero byte), unless it holds a picture: as bytes, or written as text.
    if (type == Exiv2::asciiString || storesCommentText(datum) || (isWindowsText(datum) && isBlobType(type))) {
        const QByteArray bytes = valueBytes(datum);
        QVector<QByteArray> texts{bytes};
        if (storesCommentText(datum))
            texts = commentTexts(bytes);
        else if (type != Exiv2::asciiString)
            texts.append(windowsText(bytes));
        const bool picture = std::any_of(texts.begin(), texts.end(), [](const QByteArray &text) {
            return holdsPictureData(text);
        });
        return picture ? ExifField::Unvouched : ExifField::Vouched;
    }
    if (datum.size() <= kVouchBound)
        return ExifField::Vouched;
    const QByteArray bytes = valueBytes(datum);
    if (!isBlobType(type))
        return ExifField::Vouched; // numbers
    if (maker)
        return makerPreviewStart(bytes) >= 0 ? ExifField::Preview : ExifField::Unvouched;
    // The standard fields whose bytes the EXIF defines (the print settings, the sensor's response, the user's
    // comment in UCS-2) hold none; maker notes the library could not read, the maker notes a raw file's
    // converter kept (DNGPrivateData) and tags it does not know are bytes it cannot vouch for. A maker note the
    // save walks itself keeps what holds no picture.
    if (key == "Exif.Photo.MakerNote" && walksAsDirectory(bytes))
        return ExifField::Walked;
    if (key == "Exif.Photo.MakerNote" || datum.tag() == 0xc634 || datum.tagName().rfind("0x", 0) == 0)
        return ExifField::Unvouched;
    return ExifField::Vouched;
}

Removals writeOverUnvouched(Exiv2::ExifData *exif, bool planning, QStringList *fields)
{
    Removals removed;
    const bool noteRead = makerNoteRead(*exif);
    for (auto datum = exif->begin(); datum != exif->end();) {
        const ExifField field = exifField(*datum, noteRead);
        if (field == ExifField::Walked)
            removed |= writeOverInWalkedNote(&*datum, planning);
        if (field != ExifField::Unvouched) {
            ++datum;
            continue;
        }
        const bool inMakerNote = Exiv2::ExifTags::isMakerGroup(datum->groupName())
            || datum->key() == "Exif.Photo.MakerNote" || datum->tag() == 0xc634;
        // A text field of the EXIF's own directories goes whole, named as the field it is: the library lays
        // them out anew.
        const bool textField = !inMakerNote
            && (datum->typeId() == Exiv2::asciiString || storesCommentText(*datum) || isWindowsText(*datum));
        if (textField) {
            nameField(fields, QString::fromStdString(datum->key()));
            datum = planning ? std::next(datum) : exif->erase(datum);
            continue;
        }
        removed |= inMakerNote ? MakerNoteData : ExifData;
        if (planning) {
            ++datum;
            continue;
        }
        // In place, of the same size: what points past it still points where it did.
        const QByteArray zeros(int(datum->size()), '\0');
        const Exiv2::DataValue value(bytePointer(zeros), long(zeros.size()), Exiv2::invalidByteOrder,
                                     isBlobType(datum->typeId()) ? datum->typeId() : Exiv2::undefined);
        datum->setValue(&value);
        if (datum->sizeDataArea() > 0) {
            const QByteArray area(int(datum->sizeDataArea()), '\0');
            datum->setDataArea(bytePointer(area), long(area.size()));
        }
        ++datum;
    }
    return removed;
}

bool madeByOwnRules(const Exiv2::Xmpdatum &datum)
{
    const std::string ns = namespaceOf(datum);
    return topProperty(datum.key()) == "Xmp.xmp.Thumbnails" || ns == kDepthNamespace
        || ns == "http://ns.google.com/photos/1.0/image/";
}

QVector<QByteArray> xmpPieces(const Exiv2::Xmpdatum &datum)
{
    // A text in several languages: each language's text is an item of its own.
    if (datum.typeId() == Exiv2::langAlt) {
        if (const auto *text = dynamic_cast<const Exiv2::LangAltValue *>(&datum.value())) {
            QVector<QByteArray> items;
            for (const auto &alternative : text->value_)
                items.append(bytesOf(alternative.second));
            return items;
        }
    }
    if (datum.typeId() != Exiv2::xmpBag && datum.typeId() != Exiv2::xmpSeq && datum.typeId() != Exiv2::xmpAlt)
        return {bytesOf(datum.toString())};
    QVector<QByteArray> items;
    for (long i = 0; i < datum.count(); ++i)
        items.append(bytesOf(datum.toString(i)));
    return items;
}

bool vouchesXmp(const Exiv2::Xmpdatum &datum)
{
    if (madeByOwnRules(datum))
        return true;
    const QVector<bool> pictures = picturePieces(xmpPieces(datum));
    return std::none_of(pictures.begin(), pictures.end(), [](bool piece) { return piece; });
}

std::vector<QVector<bool>> xmpPictureItems(const Exiv2::XmpData &xmp)
{
    std::vector<QVector<bool>> items;
    QVector<QByteArray> pieces;
    QVector<QPair<int, int>> owners; // the property and its item each piece is
    for (const Exiv2::Xmpdatum &datum : xmp) {
        items.emplace_back();
        if (madeByOwnRules(datum) || datum.key() == kHasExtendedXmp)
            continue;
        const QVector<QByteArray> own = xmpPieces(datum);
        items.back() = QVector<bool>(own.size(), false);
        for (int i = 0; i < own.size(); ++i) {
            pieces.append(own[i]);
            owners.append({int(items.size()) - 1, i});
        }
    }
    // The whole packet in its order: a picture split over the items of a list, or over properties, is found.
    const QVector<bool> pictures = picturePieces(pieces);
    for (int i = 0; i < pieces.size(); ++i) {
        if (pictures[i])
            items[size_t(owners[i].first)][owners[i].second] = true;
    }
    for (QVector<bool> &item : items) {
        if (std::none_of(item.begin(), item.end(), [](bool piece) { return piece; }))
            item.clear();
    }
    return items;
}

void addKeptItems(Exiv2::XmpData *xmp, const Exiv2::Xmpdatum &datum, const QVector<bool> &goes)
{
    if (std::none_of(goes.begin(), goes.end(), [](bool piece) { return piece; })) {
        xmp->add(datum);
        return;
    }
    if (std::all_of(goes.begin(), goes.end(), [](bool piece) { return piece; }))
        return;
    if (datum.typeId() == Exiv2::langAlt) {
        const auto *text = dynamic_cast<const Exiv2::LangAltValue *>(&datum.value());
        if (!text)
            return;
        Exiv2::LangAltValue kept;
        int i = 0;
        for (const auto &alternative : text->value_) {
            if (!goes.value(i++))
                kept.value_.insert(alternative);
        }
        xmp->add(Exiv2::XmpKey(datum.key()), &kept);
    } else if (datum.typeId() == Exiv2::xmpBag || datum.typeId() == Exiv2::xmpSeq || datum.typeId() == Exiv2::xmpAlt) {
        Exiv2::XmpArrayValue kept(datum.typeId());
        for (long i = 0; i < datum.count(); ++i) {
            if (!goes.value(int(i)))
                kept.read(datum.toString(i));
        }
        xmp->add(Exiv2::XmpKey(datum.key()), &kept);
    }
}

bool vouchesPhotoshop(const blocks::PhotoshopResource &resource, const QVector<blocks::PhotoshopResource> &all)
{
    if (blocks::isPhotoshopThumbnail(resource.id))
        return false;
    if (resource.id == blocks::kIptcResource || blocks::isPhotoshopPath(resource.id))
        return true;
    // Settings and text (a caption, a URL) hold no picture by their kind, unless one was put in them.
    if (holdsNoPicture(resource.id))
        return !holdsPictureData(resource.data);
    const auto unknown = [](const blocks::PhotoshopResource &other) {
        return other.id != blocks::kIptcResource && !blocks::isPhotoshopPath(other.id) && !holdsNoPicture(other.id)
            && !blocks::isPhotoshopThumbnail(other.id);
    };
    if (resource.data.size() > kVouchBound || std::count_if(all.begin(), all.end(), unknown) > kFewUnknown)
        return false;
    // The small ones that stay are looked at joined in their order: a picture split over them goes.
    QVector<QByteArray> pieces;
    int self = -1;
    for (const blocks::PhotoshopResource &other : all) {
        if (!unknown(other) || other.data.size() > kVouchBound)
            continue;
        if (self < 0 && (&other == &resource || (other.id == resource.id && other.data == resource.data)))
            self = pieces.size();
        pieces.append(other.data);
    }
    if (self < 0) {
        self = pieces.size();
        pieces.append(resource.data);
    }
    return !picturePieces(pieces)[self];
}

bool vouchesComment(const QByteArray &comment)
{
    return !holdsPictureData(comment);
}

QVector<QByteArray> vouchedComments(const QVector<QByteArray> &all)
{
    // The comments are one field, which a writer may split over many segments: judged as the items of a list.
    const QVector<bool> pictures = picturePieces(all);
    QVector<QByteArray> kept;
    for (int i = 0; i < all.size(); ++i) {
        if (!pictures[i])
            kept.append(all[i]);
    }
    return kept;
}

namespace {

// A PNG's text as its chunk stores it: Latin-1 in tEXt and zTXt, UTF-8 in iTXt.
QByteArray storedText(const blocks::PngText &chunk)
{
    const QByteArray latin1 = chunk.text.toLatin1();
    return QString::fromLatin1(latin1) == chunk.text ? latin1 : chunk.text.toUtf8();
}

} // namespace

bool vouchesText(const blocks::PngText &chunk)
{
    // Its chunk's bytes too: a zTXt's or iTXt's compressed text is inflated there.
    return !holdsPictureData(storedText(chunk)) && !holdsPictureBytes(chunk.data);
}

QVector<QByteArray> commentsForCopy(const QVector<QByteArray> &comments, bool strict, QStringList *fields)
{
    if (!strict)
        return comments;
    const QVector<QByteArray> kept = vouchedComments(comments);
    if (kept.size() != comments.size())
        nameField(fields, QLatin1String(kCommentKey));
    return kept;
}

QVector<blocks::PngText> textForCopy(const QVector<blocks::PngText> &chunks, bool strict, QStringList *fields)
{
    if (!strict)
        return chunks;
    // Each chunk on its own, and the chunks joined in their order.
    QVector<QByteArray> texts;
    for (const blocks::PngText &chunk : chunks)
        texts.append(storedText(chunk));
    const QVector<bool> pictures = picturePieces(texts);
    QVector<blocks::PngText> kept;
    for (int i = 0; i < chunks.size(); ++i) {
        if (!pictures[i] && vouchesText(chunks[i]))
            kept.append(chunks[i]);
        else
            nameField(fields, QLatin1String(kTextKeyPrefix) + chunks[i].keyword);
    }
    return kept;
}

namespace {

QByteArray iptcValue(const Exiv2::Iptcdatum &datum)
{
    QByteArray value(int(datum.size()), '\0');
    if (!value.isEmpty())
        datum.copy(reinterpret_cast<Exiv2::byte *>(value.data()), Exiv2::bigEndian);
    return value;
}

// A dataset the IPTC defines as text (a caption, a keyword, a name), whatever character set it is in.
bool isTextDataset(const Exiv2::Iptcdatum &datum)
{
    return datum.typeId() == Exiv2::string
        && Exiv2::IptcDataSets::dataSetName(datum.tag(), datum.record()).rfind("0x", 0) != 0;
}

} // namespace

bool vouchesIptc(const Exiv2::Iptcdatum &datum)
{
    const QByteArray value = iptcValue(datum);
    if (holdsPictureData(value))
        return false;
    // A dataset of another kind, or one the library does not know, stays when it is small or reads as text.
    return isTextDataset(datum) || datum.size() <= kVouchBound || isText(value);
}

std::vector<bool> vouchedIptc(const Exiv2::IptcData &iptc)
{
    std::vector<bool> vouched;
    std::map<std::pair<uint16_t, uint16_t>, QVector<int>> byTag;
    std::vector<QByteArray> values;
    int index = 0;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        vouched.push_back(vouchesIptc(datum));
        byTag[{datum.record(), datum.tag()}].append(index++);
        values.push_back(iptcValue(datum));
    }
    // A dataset that repeats (keywords, people shown) is a list: judged as the items of one.
    for (const auto &tag : byTag) {
        if (tag.second.size() < 2)
            continue;
        QVector<QByteArray> pieces;
        for (const int at : tag.second)
            pieces.append(values[size_t(at)]);
        const QVector<bool> pictures = picturePieces(pieces);
        for (int i = 0; i < tag.second.size(); ++i) {
            if (pictures[i])
                vouched[size_t(tag.second[i])] = false;
        }
    }
    return vouched;
}

QByteArray rebuiltIndex(const QByteArray &mpf)
{
    const QVector<jpeg_appended::Entry> entries = jpeg_appended::entries(mpf);
    if (entries.isEmpty() || mpf.size() < 12)
        return QByteArray();
    const bool big = mpf.mid(4, 2) == "MM";
    const auto u16 = [big](quint16 value) {
        return big ? QByteArray(1, char(value >> 8)) + char(value & 0xff)
                   : QByteArray(1, char(value & 0xff)) + char(value >> 8);
    };
    const auto u32 = [&u16, big](quint32 value) {
        return big ? u16(quint16(value >> 16)) + u16(quint16(value)) : u16(quint16(value)) + u16(quint16(value >> 16));
    };
    // The TIFF header, one directory of three entries, and the entries' values after it.
    const quint32 valuesAt = 8 + 2 + 3 * 12 + 4;
    QByteArray index = mpf.left(4) + mpf.mid(4, 2) + u16(42) + u32(8);
    index += u16(3);
    index += u16(0xb000) + u16(7) + u32(4) + QByteArray("0100");
    index += u16(0xb001) + u16(4) + u32(1) + u32(quint32(entries.size()));
    index += u16(0xb002) + u16(7) + u32(quint32(16 * entries.size())) + u32(valuesAt);
    index += u32(0);
    for (const jpeg_appended::Entry &entry : entries)
        index += u32(entry.attributes) + u32(entry.size) + u32(entry.offset) + u16(0) + u16(0);
    return index;
}

Removals segmentGoes(const QByteArray &segment, const QVector<QByteArray> &all)
{
    if (segment.size() < 4 || isIsoGainMapSegment(segment))
        return {};
    const uchar marker = uchar(segment[1]);
    const QByteArray payload = segment.mid(4);
    // A content-credentials store (JUMBF boxes in APP11, "JP" and the box's instance and sequence) signs the
    // picture as it was, and may hold its thumbnail over any of its segments.
    if (marker == 0xeb && payload.startsWith("JP"))
        return Credentials;
    // A small segment stays when it cannot be a piece of a series: it is the only segment of its marker, and the
    // picture holds few small segments in all, whatever their markers, so that a picture split over one segment
    // of each marker kind goes as one split over a single marker does.
    const auto sameMarker = [marker](const QByteArray &other) {
        return other.size() > 1 && uchar(other[1]) == marker && !isIsoGainMapSegment(other);
    };
    const auto small = [](const QByteArray &other) {
        return other.size() >= 4 && other.size() - 4 <= kVouchBound && !isIsoGainMapSegment(other);
    };
    if (payload.size() <= kVouchBound && std::count_if(all.begin(), all.end(), sameMarker) == 1
        && std::count_if(all.begin(), all.end(), small) <= kFewUnknown) {
        // The small segments that stay are looked at joined in their order: a picture split over them goes.
        std::map<uchar, int> perMarker;
        for (const QByteArray &other : all) {
            if (other.size() > 1 && !isIsoGainMapSegment(other))
                ++perMarker[uchar(other[1])];
        }
        QVector<QByteArray> pieces;
        int self = -1;
        for (const QByteArray &other : all) {
            if (!small(other) || perMarker[uchar(other[1])] != 1)
                continue;
            if (self < 0 && other == segment)
                self = pieces.size();
            pieces.append(other.mid(4));
        }
        return self >= 0 && picturePieces(pieces)[self] ? MakerPicture : Removals();
    }
    return holdsPicture(payload) || holdsPictureData(payload) || (marker == 0xe2 && payload.startsWith("FPXR"))
            || (marker == 0xe1 && payload.startsWith("FLIR"))
        ? MakerPicture
        : MakerData;
}

Removals namedAs(const QByteArray &bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == '\0' || byte == '\xff'; }))
        return {};
    Removals named;
    for (const PictureStream &stream : pictureStreams(bytes))
        named |= stream.kind == PictureStream::Movie ? Video : OtherPicture;
    // Pictures of other kinds, or stored as makers store them.
    const auto found = [&bytes](const QByteArray &signature, const std::function<bool(int)> &opens) {
        for (int at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1)) {
            if (opens(at))
                return true;
        }
        return false;
    };
    if (!(named & OtherPicture)
        && (found("RIFF", [&bytes](int at) { return bytes.mid(at + 8, 4) == "WEBP"; })
            || found("GIF8", [](int) { return true; })
            || found(QByteArray("\xd8\xff", 2), [&bytes](int at) { return at > 0 && opensJpeg(bytes.mid(at - 1, 24)); })))
        named |= OtherPicture;
    return named ? named : TrailingData;
}

Removals videoOrData(const QByteArray &bytes)
{
    const auto padding = [](char byte) { return byte == '\0' || byte == '\xff'; };
    Removals named;
    qint64 at = 0;
    bool data = false;
    for (const PictureStream &stream : pictureStreams(bytes)) {
        if (stream.kind != PictureStream::Movie || stream.start < at)
            continue;
        data = data || !std::all_of(bytes.begin() + at, bytes.begin() + stream.start, padding);
        at = std::min<qint64>(stream.start + stream.size, bytes.size());
        named |= Video;
    }
    if (data || !std::all_of(bytes.begin() + at, bytes.end(), padding))
        named |= TrailingData;
    return named;
}

} // namespace detail

} // namespace saved_metadata
