// The comparison after a save: what the copy holds, read back as the source was read, against what was meant to
// go into it, block by block.

#include "editor/savedmetadatainternal.h"

#include <QBuffer>

#include <algorithm>
#include <map>
#include <unordered_set>

namespace saved_metadata::detail {

namespace {

// What the copy holds, read back as the source was read.
Source readBack(const QByteArray &written, bool png)
{
    Source back;
    auto data = std::make_shared<Source::Data>();
    QBuffer buffer;
    buffer.setData(written);
    buffer.open(QIODevice::ReadOnly);
    if (!png)
        readJpeg(&buffer, data.get(), &back.iccProfile, &back.damaged);
    else
        readPng(&buffer, data.get(), &back.iccProfile, &back.damaged, &back.damagedText);
    back.data = std::move(data);
    return back;
}

template <typename Data>
std::unordered_set<std::string> keysOf(const Data &data)
{
    std::unordered_set<std::string> keys;
    for (const auto &datum : data)
        keys.insert(datum.key());
    return keys;
}

// Whether the field `key` of the copy holds `value` (any value for kAnyValue): one of a language
// alternative's texts, one of a list's items, or the text itself.
bool holds(const Source::Data &held, const QString &key, const std::string &value)
{
    try {
        if (key == QLatin1String(kCommentField))
            return held.comment == value;
        const std::string name = key.toStdString();
        if (key.startsWith(QLatin1String("Exif."))) {
            const auto found = held.exif.findKey(Exiv2::ExifKey(name));
            // A user comment reads back with its character set named first.
            return found != held.exif.end() && (value.empty() || found->toString().find(value) != std::string::npos);
        }
        const auto found = held.xmp.findKey(Exiv2::XmpKey(name));
        if (found == held.xmp.end())
            return false;
        if (value.empty())
            return true;
        if (found->typeId() == Exiv2::langAlt) {
            const auto &texts = static_cast<const Exiv2::LangAltValue &>(found->value()).value_;
            return std::any_of(texts.begin(), texts.end(), [&value](const auto &text) { return text.second == value; });
        }
        for (long i = 0; i < found->count(); ++i) {
            if (found->toString(i) == value)
                return true;
        }
        return found->toString() == value;
    } catch (const std::exception &) {
        return false;
    }
}

// A tag that says where a directory of the EXIF lies. The library writes it anew wherever the directory's tags
// go, and not at all with none under it, as when it led back to a directory already read: what the directory
// holds is compared tag by tag.
bool pointsToDirectory(const Exiv2::Exifdatum &datum)
{
    const std::string key = datum.key();
    return key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag" || key == "Exif.Photo.InteroperabilityTag"
        || datum.typeId() == Exiv2::tiffIfd;
}

} // namespace

// The blocks of which the copy holds less than was meant to go in, and the text chunks with no place in it.
Losses compare(const Source &source, const Blocks &meant, const QVector<MappedText> &text, const QByteArray &written,
               bool png, const QByteArray &profile, const QVector<QByteArray> &comments,
               const QVector<QByteArray> &makerSegments)
{
    Losses losses;
    const Source back = readBack(written, png);
    const Source::Data &held = *back.data;
    const std::unordered_set<std::string> exifKeys = keysOf(held.exif);
    for (const Exiv2::Exifdatum &datum : meant.exif) {
        // The maker note's position is worked out anew on every read; a thumbnail the library left out to make
        // the rest fit is a copy of the picture left out; where a directory lies is no part of what it holds.
        if (datum.key().rfind("Exif.MakerNote.", 0) != 0 && datum.key().rfind("Exif.Thumbnail.", 0) != 0
            && !pointsToDirectory(datum) && exifKeys.count(datum.key()) == 0) {
            losses.parts |= Exif;
            break;
        }
    }
    if (hasExifThumbnail(meant.exif) && !hasExifThumbnail(held.exif))
        losses.removed |= Thumbnail;
    std::map<std::string, long> records;
    for (const Exiv2::Iptcdatum &datum : meant.iptc)
        ++records[datum.key()];
    for (const Exiv2::Iptcdatum &datum : held.iptc)
        --records[datum.key()];
    if (std::any_of(records.begin(), records.end(), [](const auto &entry) { return entry.second > 0; }))
        losses.parts |= Iptc;
    for (const blocks::PhotoshopResource &resource : meant.photoshop) {
        const auto same = [&resource](const blocks::PhotoshopResource &other) {
            return other.id == resource.id && other.data == resource.data;
        };
        if (resource.id != blocks::kIptcResource && std::none_of(held.photoshop.begin(), held.photoshop.end(), same)) {
            losses.parts |= Photoshop;
            break;
        }
    }
    const std::unordered_set<std::string> xmpKeys = keysOf(held.xmp);
    for (const Exiv2::Xmpdatum &datum : meant.xmp) {
        if (xmpKeys.count(datum.key()) == 0) {
            losses.parts |= Xmp;
            break;
        }
    }
    if (!profile.isEmpty() && back.iccProfile != profile)
        losses.parts |= Icc;
    if (!png && ((!meant.comment.empty() && held.comment != meant.comment) || held.comments != comments))
        losses.parts |= Comment;
    if (source.data && !source.data->makerSegments.isEmpty()
        && (png || held.makerSegments != makerSegments))
        losses.parts |= MakerSegments;
    for (const MappedText &entry : text) {
        const bool kept = std::any_of(entry.fields.begin(), entry.fields.end(),
                                      [&held](const auto &field) { return holds(held, field.first, field.second); });
        if (!kept) {
            losses.parts |= Text;
            losses.text << entry.keyword;
        }
    }
    return losses;
}

} // namespace saved_metadata::detail
