// A maker note as the copy takes it. The metadata library writes a maker note anew from the tags it read, under a
// header of its own making, and carries only the data it knows as such: for some makers that header is not one it
// reads back (a newer Olympus note comes out under another maker's name), or a tag that points at data is left
// pointing past the note. A note whose tags the library's own writing would not read back goes into the copy as
// it was stored instead, when the library reads every tag of it there, wherever the note now lies: its offsets
// then count from its own start, and its header, its previews and what the library does not know stay whole.

#include "editor/savedmetadatainternal.h"

#include <algorithm>
#include <set>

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

} // namespace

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
