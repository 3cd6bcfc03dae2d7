// A maker note as the copy takes it. The metadata library writes a maker note anew from the tags it read, under a
// header of its own making, and carries only the data it knows as such: for some makers that header is not one it
// reads back (a newer Olympus note comes out under another maker's name), or a tag that points at data is left
// pointing past the note. A note whose tags the library's own writing would not read back goes into the copy as
// it was stored instead, when the library reads every tag of it there, wherever the note now lies: its offsets
// then count from its own start, and its header, its previews and what the library does not know stay whole.
//
// A maker note the library does not read at all (an iPhone's, a maker it does not know) is still most often a
// directory of tags, under a header of the maker's own: exposure, focus and run-time values that hold no picture.
// After an edit that takes something out the save walks such a note itself and keeps it in place, byte for byte,
// but for what it cannot vouch for: a value that holds a picture, and bytes no directory refers to.

#include "editor/savedmetadatainternal.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace saved_metadata::detail {

namespace {

const char kMakerNote[] = "Exif.Photo.MakerNote";

// The tags the library reads inside the maker note, and its notes on where the note lay.
bool isMakerNoteTag(const Exiv2::Exifdatum &datum)
{
    return Exiv2::ExifTags::isMakerGroup(datum.groupName()) || datum.key().rfind("Exif.MakerNote.", 0) == 0;
}

std::set<std::string> makerNoteKeys(const Exiv2::ExifData &exif)
{
    std::set<std::string> keys;
    for (const Exiv2::Exifdatum &datum : exif) {
        if (Exiv2::ExifTags::isMakerGroup(datum.groupName()))
            keys.insert(datum.key());
    }
    return keys;
}

// Whether `exif`, written as the copy's EXIF is and read again, holds every one of `keys`.
bool readsBack(const Exiv2::ExifData &exif, const std::set<std::string> &keys)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    Exiv2::ExifData back;
    if (blob.empty() || Exiv2::ExifParser::decode(back, blob.data(), uint32_t(blob.size())) == Exiv2::invalidByteOrder)
        return false;
    std::set<std::string> read;
    for (const Exiv2::Exifdatum &datum : back)
        read.insert(datum.key());
    return std::includes(read.begin(), read.end(), keys.begin(), keys.end());
}

// After an edit, every picture in the stored note is written over in place, so that every offset around it still
// holds: a JPEG (also one stored with 00 for the first byte of its SOI, or after the maker's header, as a field
// the library reads as a preview) with one made from the edit at its size, padded to its length. One that cannot be made stays after a
// drawing; after an edit that takes something out (`strict`) it is written over with zero bytes, as is any other
// picture.
void writeOverPictures(const Exiv2::ExifData &source, const Edit &edit, bool strict, QByteArray *note,
                       Removals *removed)
{
    std::vector<std::pair<qint64, qint64>> spans;
    for (const PictureStream &stream : pictureStreams(*note))
        spans.emplace_back(stream.start, stream.size);
    const bool noteRead = makerNoteRead(source);
    for (const Exiv2::Exifdatum &datum : source) {
        if (!Exiv2::ExifTags::isMakerGroup(datum.groupName()) || datum.sizeDataArea() > 0
            || exifField(datum, noteRead) != ExifField::Preview || datum.size() <= 0)
            continue;
        QByteArray bytes(int(datum.size()), '\0');
        datum.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), Exiv2::littleEndian);
        const int at = note->indexOf(bytes);
        if (at >= 0)
            spans.emplace_back(at, bytes.size());
    }
    std::sort(spans.begin(), spans.end());
    qint64 end = 0;
    for (const auto &[start, size] : spans) {
        if (start < end)
            continue; // inside one written over
        end = start + size;
        const QByteArray old = note->mid(int(start), int(size));
        QByteArray made = makerPreviewStart(old) >= 0 ? previewInPlace(edit, old) : QByteArray();
        if (made.isEmpty()) {
            if (!strict)
                continue;
            made = QByteArray(old.size(), '\0');
            *removed |= MakerNotePreview;
        }
        note->replace(int(start), made.size(), made);
    }
}

// A maker note walked as directories: where each lies, and the values their tags point at. Every position counts
// from the note's start.
struct NoteWalk {
    struct Value {
        qint64 start = 0;
        qint64 size = 0;
    };
    // The maker's header before the first directory, and every directory's entries and the pointer after them.
    std::vector<std::pair<qint64, qint64>> structure;
    std::vector<Value> values;
};

// The sizes of the TIFF types 1 to 13 (BYTE ... IFD); 0 for none.
constexpr int kTypeSize[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
constexpr quint16 kIfdType = 13;
// More entries than any maker's directory holds; a count above it is no directory.
constexpr int kMostEntries = 1024;
// How deep directories that point at directories are followed.
constexpr int kDeepest = 4;
// The longest header a maker puts before its directory (a signature, a version, a byte order, a TIFF header).
constexpr int kLongestHeader = 32;

class NoteReader
{
public:
    NoteReader(const QByteArray &note, bool big) : m_note(note), m_big(big) {}

    qint64 size() const { return m_note.size(); }
    quint16 u16(qint64 at) const
    {
        const auto *bytes = reinterpret_cast<const uchar *>(m_note.constData() + at);
        return m_big ? quint16((bytes[0] << 8) | bytes[1]) : quint16(bytes[0] | (bytes[1] << 8));
    }
    quint32 u32(qint64 at) const
    {
        return m_big ? (quint32(u16(at)) << 16) | u16(at + 2) : quint32(u16(at)) | (quint32(u16(at + 2)) << 16);
    }

private:
    const QByteArray &m_note;
    bool m_big;
};

// Walks the directory at `at` into `walk`, its offsets counting from `shift` bytes before the note's start (0: from
// the note's start; the note's own place in the EXIF when they count from its TIFF header). False when it is no
// directory: a count of entries or a type no directory has, or a value outside the note. A directory a tag or the
// pointer after the entries leads to is followed too, when it is one; when not, its bytes are only unreferenced.
bool walkDirectory(const NoteReader &note, qint64 at, qint64 shift, int depth, std::set<qint64> *visited,
                   NoteWalk *walk)
{
    if (at < 0 || at + 2 > note.size() || depth > kDeepest || !visited->insert(at).second)
        return false;
    const int entries = note.u16(at);
    const qint64 end = at + 2 + 12 * qint64(entries);
    if (entries < 1 || entries > kMostEntries || end > note.size())
        return false;
    // Some makers leave out the pointer to a next directory.
    const bool pointer = end + 4 <= note.size();
    NoteWalk found;
    found.structure.emplace_back(at, (pointer ? end + 4 : end) - at);
    std::vector<qint64> directories;
    for (qint64 entry = at + 2; entry < end; entry += 12) {
        const quint16 type = note.u16(entry + 2);
        const quint32 count = note.u32(entry + 4);
        if (type < 1 || type > kIfdType || count > quint32(note.size()))
            return false;
        const qint64 size = qint64(count) * kTypeSize[type];
        const qint64 start = size <= 4 ? entry + 8 : qint64(note.u32(entry + 8)) - shift;
        if (start < 0 || start + size > note.size())
            return false;
        if (size > 4)
            found.values.push_back({start, size});
        if (type == kIfdType) {
            for (quint32 i = 0; i < count; ++i)
                directories.push_back(qint64(note.u32(start + 4 * i)) - shift);
        }
    }
    if (pointer && note.u32(end) != 0)
        directories.push_back(qint64(note.u32(end)) - shift);
    for (const qint64 directory : directories) {
        NoteWalk inner;
        if (walkDirectory(note, directory, shift, depth + 1, visited, &inner)) {
            found.structure.insert(found.structure.end(), inner.structure.begin(), inner.structure.end());
            found.values.insert(found.values.end(), inner.values.begin(), inner.values.end());
        }
    }
    walk->structure.insert(walk->structure.end(), found.structure.begin(), found.structure.end());
    walk->values.insert(walk->values.end(), found.values.begin(), found.values.end());
    return true;
}

// Whether what the walk found lies as a directory's parts lie: no value over the header or a directory, and no
// two values that overlap but for one inside the other (a maker may point twice at the same bytes).
bool laidOut(const NoteWalk &walk)
{
    for (const NoteWalk::Value &value : walk.values) {
        for (const auto &[start, size] : walk.structure) {
            if (value.start < start + size && start < value.start + value.size)
                return false;
        }
    }
    std::vector<NoteWalk::Value> values = walk.values;
    std::sort(values.begin(), values.end(), [](const NoteWalk::Value &a, const NoteWalk::Value &b) {
        return a.start != b.start ? a.start < b.start : a.size > b.size;
    });
    for (size_t i = 1; i < values.size(); ++i) {
        const NoteWalk::Value &previous = values[i - 1];
        const NoteWalk::Value &value = values[i];
        if (value.start < previous.start + previous.size && value.start + value.size > previous.start + previous.size)
            return false;
    }
    return true;
}

// Walks the note from a directory at `at`, under a header of `header` bytes, its offsets counting from the note's
// start or (`shifts`) from elsewhere.
std::optional<NoteWalk> walkFrom(const QByteArray &bytes, qint64 header, qint64 at, bool big,
                                 const std::vector<qint64> &shifts)
{
    const NoteReader note(bytes, big);
    for (const qint64 shift : shifts) {
        NoteWalk walk;
        if (header > 0)
            walk.structure.emplace_back(0, header);
        std::set<qint64> visited;
        if (walkDirectory(note, at, shift, 0, &visited, &walk) && laidOut(walk))
            return walk;
    }
    return std::nullopt;
}

// Where the note lay in the EXIF when its offsets count from the TIFF header, as makers lay such notes out: the
// values first after the directory (and the pointer after it).
std::vector<qint64> shiftsFor(const QByteArray &bytes, qint64 at, bool big)
{
    std::vector<qint64> shifts = {0};
    const NoteReader note(bytes, big);
    if (at + 2 > note.size())
        return shifts;
    const int entries = note.u16(at);
    const qint64 end = at + 2 + 12 * qint64(entries);
    if (entries < 1 || entries > kMostEntries || end > note.size())
        return shifts;
    qint64 lowest = -1;
    for (qint64 entry = at + 2; entry < end; entry += 12) {
        const quint16 type = note.u16(entry + 2);
        if (type < 1 || type > kIfdType || qint64(note.u32(entry + 4)) * kTypeSize[type] <= 4)
            continue;
        const qint64 offset = note.u32(entry + 8);
        lowest = lowest < 0 ? offset : std::min(lowest, offset);
    }
    for (const qint64 valuesAt : {end + 4, end}) {
        if (lowest >= 0 && lowest - valuesAt != 0)
            shifts.push_back(lowest - valuesAt);
    }
    return shifts;
}

// The note walked as directories, under the headers makers put before them: Apple's ("Apple iOS" 00, a version,
// then "MM"), a TIFF header of the note's own from which its offsets count, a byte order ("II" or "MM") right
// before the directory, or none; offsets from the note's start or from the EXIF's TIFF header. None when no such
// walk holds.
std::optional<NoteWalk> walkNote(const QByteArray &note)
{
    if (note.size() <= kVouchBound)
        return std::nullopt;
    const auto order = [&note](qint64 at) -> std::optional<bool> {
        const QByteArray mark = note.mid(int(at), 2);
        if (mark == "MM")
            return true;
        if (mark == "II")
            return false;
        return std::nullopt;
    };
    if (note.startsWith(QByteArray("Apple iOS\0", 10)) && order(12))
        return walkFrom(note, 14, 14, *order(12), {0});
    for (qint64 header = 0; header <= kLongestHeader && header + 8 <= note.size(); header += 2) {
        const std::optional<bool> big = order(header);
        if (!big || NoteReader(note, *big).u16(header + 2) != 42)
            continue;
        const qint64 at = header + NoteReader(note, *big).u32(header + 4);
        if (at >= header + 8 && at <= note.size()) {
            if (std::optional<NoteWalk> walk = walkFrom(note, header + 8, at, *big, {-header}))
                return walk;
        }
    }
    for (qint64 at = 0; at <= kLongestHeader && at + 2 <= note.size(); at += 2) {
        const std::optional<bool> marked = at >= 2 ? order(at - 2) : std::nullopt;
        for (const bool big : {true, false}) {
            if (marked && *marked != big)
                continue;
            if (std::optional<NoteWalk> walk = walkFrom(note, at, at, big, shiftsFor(note, at, big)))
                return walk;
        }
    }
    return std::nullopt;
}

// Whether a value holds a picture: as bytes, compressed or written as text (holdsPictureData()), or a JPEG as
// makers store one.
bool holdsPictureIn(const QByteArray &bytes)
{
    return holdsPictureData(bytes) || makerPreviewStart(bytes) >= 0;
}

} // namespace

bool walksAsDirectory(const QByteArray &note)
{
    return walkNote(note).has_value();
}

Removals writeOverInWalkedNote(Exiv2::Exifdatum *datum, bool planning)
{
    QByteArray note(int(datum->size()), '\0');
    if (!note.isEmpty())
        datum->copy(reinterpret_cast<Exiv2::byte *>(note.data()), Exiv2::littleEndian);
    const std::optional<NoteWalk> walk = walkNote(note);
    std::vector<std::pair<qint64, qint64>> goes;
    if (!walk) {
        goes.emplace_back(0, note.size());
    } else {
        // Each value on its own: a small one holds no picture that shows anything.
        for (const NoteWalk::Value &value : walk->values) {
            const QByteArray bytes = QByteArray::fromRawData(note.constData() + value.start, int(value.size));
            if (value.size > kVouchBound && holdsPictureIn(bytes))
                goes.emplace_back(value.start, value.size);
        }
        // What no directory refers to is data the save cannot vouch for, but for padding and a few bytes.
        std::vector<bool> referred(size_t(note.size()), false);
        const auto mark = [&referred](qint64 start, qint64 size) {
            std::fill(referred.begin() + start, referred.begin() + start + size, true);
        };
        for (const auto &[start, size] : walk->structure)
            mark(start, size);
        for (const NoteWalk::Value &value : walk->values)
            mark(value.start, value.size);
        for (qint64 at = 0; at < note.size();) {
            if (referred[size_t(at)]) {
                ++at;
                continue;
            }
            qint64 end = at;
            bool padding = true;
            for (; end < note.size() && !referred[size_t(end)]; ++end)
                padding = padding && note[int(end)] == '\0';
            if (!padding && end - at > kVouchBound)
                goes.emplace_back(at, end - at);
            at = end;
        }
    }
    if (goes.empty())
        return {};
    if (!planning) {
        for (const auto &[start, size] : goes)
            std::fill(note.begin() + start, note.begin() + start + size, '\0');
        const Exiv2::TypeId type = datum->typeId() == Exiv2::unsignedByte || datum->typeId() == Exiv2::signedByte
            ? datum->typeId()
            : Exiv2::undefined;
        const Exiv2::DataValue value(bytePointer(note), long(note.size()), Exiv2::invalidByteOrder, type);
        datum->setValue(&value);
    }
    return MakerNoteData;
}

bool keepMakerNoteAsStored(const Exiv2::ExifData &source, const Edit &edit, bool strict, Exiv2::ExifData *exif,
                           Removals *removed)
{
    const std::set<std::string> keys = makerNoteKeys(source);
    const auto stored = source.findKey(Exiv2::ExifKey(kMakerNote));
    if (keys.empty() || stored == source.end() || stored->size() <= 0)
        return false;
    try {
        if (readsBack(*exif, keys))
            return false;
        QByteArray note(int(stored->size()), Qt::Uninitialized);
        stored->copy(reinterpret_cast<Exiv2::byte *>(note.data()), Exiv2::littleEndian);
        Removals written;
        if (edit.changed)
            writeOverPictures(source, edit, strict, &note, &written);
        Exiv2::ExifData asStored;
        for (const Exiv2::Exifdatum &datum : *exif) {
            if (!isMakerNoteTag(datum) && datum.key() != kMakerNote)
                asStored.add(datum);
        }
        Exiv2::DataValue value(Exiv2::undefined);
        value.read(bytePointer(note), long(note.size()));
        asStored.add(Exiv2::ExifKey(kMakerNote), &value);
        if (!readsBack(asStored, keys))
            return false;
        *exif = asStored;
        *removed |= written;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace saved_metadata::detail
