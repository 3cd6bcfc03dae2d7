// What a save after a mosaic, a crop or a turn vouches holds no picture of the photo as it was: the fields of
// its metadata that it read and understands, small parts, and what it made anew. A part it cannot vouch for goes
// whatever its kind, so that a copy of a kind the save does not know leaves no more than one it knows.

#include "editor/savedmetadatainternal.h"

#include "media/jpegappended.h"

#include <QTextCodec>

#include <algorithm>
#include <bitset>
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

bool isBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=' || c == '-' || c == '_';
}

// A line of coded data that one split over lines is made of: a line of binary data as text is this long at least.
constexpr int kBinaryLine = 40;
// The characters of its alphabet that base64, hex or ascii85 of a picture uses at least, over the bound.
constexpr size_t kBinaryAlphabet = 12;
// The punctuation of ascii85 that coded data uses at least: an identifier or a date has a separator or two.
constexpr size_t kAscii85Punctuation = 6;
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

// A user comment: eight bytes that name its character set, then the text. Whether it reads as text, and the text
// as UTF-8 in `text`.
bool commentText(const QByteArray &value, QByteArray *text)
{
    const QByteArray stored = value.mid(8);
    if (value.startsWith(QByteArray("UNICODE\0", 8))) {
        if (stored.size() % 2 != 0)
            return false;
        // Either byte order: every other byte of text in Latin-1 is zero.
        for (const bool high : {false, true}) {
            QString decoded;
            for (int i = 0; i + 1 < stored.size(); i += 2) {
                const ushort unit = high ? ushort((uchar(stored[i]) << 8) | uchar(stored[i + 1]))
                                         : ushort(uchar(stored[i]) | (uchar(stored[i + 1]) << 8));
                decoded += QChar(unit);
            }
            const auto control = [](QChar c) { return c.unicode() != 0 && isControl(c.unicode()); };
            if (std::none_of(decoded.begin(), decoded.end(), control)) {
                *text = decoded.toUtf8();
                return true;
            }
        }
        return false;
    }
    *text = stored;
    return isText(stored);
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

// The alphabets binary data is written as text in: base64 (and its URL form; hex is a part of it) and ascii85.
enum class Alphabet { Base64, Ascii85 };

bool inAlphabet(char c, Alphabet alphabet)
{
    return alphabet == Alphabet::Base64 ? isBase64(c) : (c >= '!' && c <= 'u') || c == 'z';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

enum CharClass { Upper = 0x1, Lower = 0x2, Digit = 0x4, Punctuation = 0x8 };

int classOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return Upper;
    if (c >= 'a' && c <= 'z')
        return Lower;
    if (c >= '0' && c <= '9')
        return Digit;
    return Punctuation;
}

// What a run of one alphabet's characters holds, as coded data and written words differ in it. Coded data takes
// most of its alphabet and every class of it (capitals, small letters and digits; ascii85 punctuation too), and
// switches between the classes every two characters or so, at random; words keep a class over several letters,
// a word of one letter repeated takes few characters, and the separators of a path or an identifier are few.
class RunShape
{
public:
    void add(char c)
    {
        ++m_length;
        m_held.set(uchar(c) & 0x7f);
        const int kind = classOf(c);
        m_classes |= kind;
        if (kind == Punctuation) {
            m_punctuation.set(uchar(c) & 0x7f);
            m_previous = 0; // a separator: the next letter or digit starts a word
            return;
        }
        m_hexOnly = m_hexOnly && isHexDigit(c);
        ++m_alphanumeric;
        // A capital before small letters starts a word with them.
        const bool goesOn = kind == m_previous || (m_previous == Upper && kind == Lower && m_wordLength == 1);
        if (!goesOn) {
            ++m_words;
            m_wordLength = 0;
        }
        ++m_wordLength;
        m_previous = kind;
    }
    // A line break goes on with the run: it does not join the words around it.
    void breakWord() { m_previous = 0; }

    int length() const { return m_length; }

    bool coded(Alphabet alphabet) const
    {
        if (m_length <= kVouchBound || m_held.count() < kBinaryAlphabet)
            return false;
        // Hex: sixteen characters, of which twelve are used only with digits and letters both.
        if (alphabet == Alphabet::Base64 && m_hexOnly)
            return true;
        const int wanted = Upper | Lower | Digit | (alphabet == Alphabet::Ascii85 ? Punctuation : 0);
        if ((m_classes & wanted) != wanted)
            return false;
        if (alphabet == Alphabet::Ascii85 && m_punctuation.count() < kAscii85Punctuation)
            return false;
        // Coded data switches class every 2.1 characters on average (base64) or fewer (ascii85); words every 4
        // or more, a series of model names every 3 or so.
        return m_alphanumeric * 4 <= m_words * 11;
    }

private:
    int m_length = 0;
    int m_alphanumeric = 0;
    int m_words = 0;
    int m_wordLength = 0;
    int m_previous = 0;
    int m_classes = 0;
    bool m_hexOnly = true;
    std::bitset<128> m_held;
    std::bitset<128> m_punctuation;
};

bool holdsCodedRun(const QByteArray &text, Alphabet alphabet)
{
    RunShape run;
    int line = 0; // the characters of the run's last line
    for (int i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (inAlphabet(c, alphabet)) {
            run.add(c);
            ++line;
            continue;
        }
        // A line break goes on with the run when the line before it was long.
        const bool lineBreak = c == '\n' || c == '\r';
        if (lineBreak && (line >= kBinaryLine || line == 0)) {
            run.breakWord();
        } else {
            if (run.coded(alphabet))
                return true;
            run = RunShape();
        }
        line = 0;
    }
    return false;
}

// A piece of text as the user wrote it, without the zero bytes that close it and the blanks around it.
QByteArray trimmedPiece(const QByteArray &piece)
{
    QByteArray text = piece;
    while (text.endsWith('\0'))
        text.chop(1);
    return text.trimmed();
}

// Whether a short piece of text may be a piece of coded data split up: all of it characters of `alphabet` (line
// breaks aside), in the mix of classes such data has: letters and digits, in base64 capitals and small letters
// (or only hex digits), in ascii85 punctuation too. A word, a name or a path of words has no such mix.
bool looksCodedPiece(const QByteArray &piece, Alphabet alphabet)
{
    if (piece.isEmpty())
        return false;
    int classes = 0;
    bool hexOnly = true;
    for (const char c : piece) {
        if (c == '\n' || c == '\r')
            continue;
        if (!inAlphabet(c, alphabet))
            return false;
        classes |= classOf(c);
        hexOnly = hexOnly && (isHexDigit(c) || classOf(c) == Punctuation);
    }
    if (!(classes & Digit) || !(classes & (Upper | Lower)))
        return false;
    if (alphabet == Alphabet::Ascii85)
        return (classes & (Upper | Lower | Punctuation)) == (Upper | Lower | Punctuation);
    return hexOnly || (classes & (Upper | Lower)) == (Upper | Lower);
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

bool looksBinary(const QByteArray &text)
{
    return holdsCodedRun(text, Alphabet::Base64) || holdsCodedRun(text, Alphabet::Ascii85);
}

QVector<bool> codedPieces(const QVector<QByteArray> &pieces)
{
    QVector<bool> coded(pieces.size(), false);
    for (int i = 0; i < pieces.size(); ++i)
        coded[i] = looksBinary(pieces[i]);
    // Data split over many pieces, each too short to tell: those that each look like a piece of it are judged
    // together, as one run, for each alphabet.
    for (const Alphabet alphabet : {Alphabet::Base64, Alphabet::Ascii85}) {
        QByteArray joined;
        QVector<int> members;
        for (int i = 0; i < pieces.size(); ++i) {
            const QByteArray piece = trimmedPiece(pieces[i]);
            if (coded[i] || !looksCodedPiece(piece, alphabet))
                continue;
            joined += QByteArray(piece).replace('\n', QByteArray()).replace('\r', QByteArray());
            members.append(i);
        }
        if (members.size() > 1 && looksBinary(joined)) {
            for (const int member : qAsConst(members))
                coded[member] = true;
        }
    }
    return coded;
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
    if (datum.size() <= kVouchBound)
        return ExifField::Vouched;
    const Exiv2::TypeId type = datum.typeId();
    const QByteArray bytes = valueBytes(datum);
    // Text is vouched for when it is text and holds no coded data, by the rule every text field follows.
    if (type == Exiv2::asciiString)
        return isText(bytes) && !looksBinary(bytes) ? ExifField::Vouched : ExifField::Unvouched;
    if (storesCommentText(datum)) {
        QByteArray text;
        return commentText(bytes, &text) && !looksBinary(text) ? ExifField::Vouched : ExifField::Unvouched;
    }
    if (isWindowsText(datum) && isBlobType(type))
        return !looksBinary(windowsText(bytes)) ? ExifField::Vouched : ExifField::Unvouched;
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
    const QVector<bool> coded = codedPieces(xmpPieces(datum));
    return std::none_of(coded.begin(), coded.end(), [](bool piece) { return piece; });
}

bool vouchesPhotoshop(const blocks::PhotoshopResource &resource, const QVector<blocks::PhotoshopResource> &all)
{
    if (blocks::isPhotoshopThumbnail(resource.id))
        return false;
    if (resource.id == blocks::kIptcResource || blocks::isPhotoshopPath(resource.id) || holdsNoPicture(resource.id))
        return true;
    const auto unknown = [](const blocks::PhotoshopResource &other) {
        return other.id != blocks::kIptcResource && !blocks::isPhotoshopPath(other.id) && !holdsNoPicture(other.id)
            && !blocks::isPhotoshopThumbnail(other.id);
    };
    return resource.data.size() <= kVouchBound && std::count_if(all.begin(), all.end(), unknown) <= kFewUnknown;
}

bool vouchesComment(const QByteArray &comment)
{
    return isText(comment) && !looksBinary(comment);
}

QVector<QByteArray> vouchedComments(const QVector<QByteArray> &all)
{
    // The comments are one field, which a writer may split over many segments: judged as the items of a list.
    QVector<QByteArray> text;
    for (const QByteArray &comment : all) {
        if (isText(comment))
            text.append(comment);
    }
    const QVector<bool> coded = codedPieces(text);
    QVector<QByteArray> kept;
    for (int i = 0; i < text.size(); ++i) {
        if (!coded[i])
            kept.append(text[i]);
    }
    return kept;
}

bool vouchesText(const blocks::PngText &chunk)
{
    return !looksBinary(chunk.text.toUtf8());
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
    QVector<blocks::PngText> kept;
    for (const blocks::PngText &chunk : chunks) {
        if (vouchesText(chunk))
            kept.append(chunk);
        else
            nameField(fields, QLatin1String(kTextKeyPrefix) + chunk.keyword);
    }
    return kept;
}

bool vouchesIptc(const Exiv2::Iptcdatum &datum)
{
    if (datum.size() <= kVouchBound)
        return true;
    QByteArray value(int(datum.size()), '\0');
    datum.copy(reinterpret_cast<Exiv2::byte *>(value.data()), Exiv2::bigEndian);
    return isText(value) && !looksBinary(value);
}

std::vector<bool> vouchedIptc(const Exiv2::IptcData &iptc)
{
    std::vector<bool> vouched;
    std::map<std::pair<uint16_t, uint16_t>, QVector<int>> byTag;
    int index = 0;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        vouched.push_back(vouchesIptc(datum));
        byTag[{datum.record(), datum.tag()}].append(index++);
    }
    // A dataset that repeats (keywords, people shown) is a list: judged as the items of one.
    std::vector<QByteArray> values;
    for (const Exiv2::Iptcdatum &datum : iptc) {
        QByteArray value(int(datum.size()), '\0');
        if (!value.isEmpty())
            datum.copy(reinterpret_cast<Exiv2::byte *>(value.data()), Exiv2::bigEndian);
        values.push_back(value);
    }
    for (const auto &tag : byTag) {
        QVector<QByteArray> pieces;
        for (const int at : tag.second)
            pieces.append(values[size_t(at)]);
        const QVector<bool> coded = codedPieces(pieces);
        for (int i = 0; i < tag.second.size(); ++i) {
            if (coded[i])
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
        && std::count_if(all.begin(), all.end(), small) <= kFewUnknown)
        return {};
    return holdsPicture(payload) || (marker == 0xe2 && payload.startsWith("FPXR"))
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
