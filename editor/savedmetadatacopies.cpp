// The smaller copies of the photo that its metadata blocks hold (the EXIF thumbnail, Photoshop's thumbnail
// resource and the XMP's thumbnails), made anew from the edited picture: a copy of the picture as it was
// would show what the edit drew over or cut away, and a copy the file no longer holds would be missed.

#include "editor/savedmetadatainternal.h"

#include "editor/picturecopies.h"

#include <QBuffer>
#include <QImageReader>
#include <QMap>
#include <QtEndian>

#include <algorithm>

#include <string>

namespace saved_metadata::detail {

namespace {

// What an EXIF block may take in a JPEG segment, after its "Exif" header.
constexpr long kExifSegmentLimit = 65533 - 6;
// What the thumbnail's directory adds beside its bytes: six entries, their count, the link and two rationals.
constexpr long kThumbnailDirectory = 256;
// A copy whose old size cannot be read takes the size writers commonly give it, on its longer side.
constexpr int kExifThumbnailEdge = 160;
constexpr int kXmpThumbnailEdge = 256;
constexpr quint16 kBgrThumbnail = 0x0409;
// Photoshop's header before the JFIF bytes of its thumbnail.
constexpr int kPhotoshopHeader = 28;

// The size of a JPEG's picture, read from its header; invalid when it is none.
QSize jpegSize(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    if (!buffer.open(QIODevice::ReadOnly))
        return QSize();
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

// The old copy's size as the box of the new one, its longer side where the picture's is now: the thumbnail of
// a photo stored on its side and saved upright, or cropped from across to down, keeps its long edge. A size no
// copy of the picture can have (more pixels than the picture, or than the common size when it is smaller) is
// taken as one that cannot be read.
QSize boxFor(QSize old, const QSize &picture, int edge)
{
    if (!picture_copies::fitsBeside(old, picture.expandedTo(QSize(edge, edge))))
        old = QSize(edge, edge);
    if ((old.width() > old.height()) != (picture.width() > picture.height()) && old.width() != old.height()
        && picture.width() != picture.height())
        old.transpose();
    return old;
}

// An EXIF thumbnail is a bare JPEG stream, without a JFIF segment of its own: the EXIF around it says the rest.
QByteArray withoutJfif(QByteArray jpeg)
{
    if (jpeg.size() > 11 && jpeg.startsWith("\xff\xd8\xff\xe0")) {
        const int length = (uchar(jpeg[4]) << 8) | uchar(jpeg[5]);
        if (jpeg.mid(6, 5) == QByteArray("JFIF\0", 5) && 4 + length <= jpeg.size())
            jpeg.remove(2, 2 + length);
    }
    return jpeg;
}

bool isThumbnailKey(const std::string &key)
{
    return key.rfind("Exif.Thumbnail.", 0) == 0;
}

} // namespace

bool hasExifThumbnail(const Exiv2::ExifData &exif)
{
    const auto found = exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat"));
    return found != exif.end() && Exiv2::ExifThumbC(exif).copy().size_ > 0;
}

namespace {

// The EXIF says it has a JPEG thumbnail, but its bytes are not there: the offset points outside the block.
bool hasDamagedExifThumbnail(const Exiv2::ExifData &exif)
{
    return exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")) != exif.end()
        && !hasExifThumbnail(exif);
}

// `jpeg` padded with zero bytes to `length`, which readers pass over after its EOI; empty when it is longer.
QByteArray padded(const QByteArray &jpeg, int length)
{
    return jpeg.isEmpty() || jpeg.size() > length ? QByteArray() : jpeg + QByteArray(length - jpeg.size(), '\0');
}

} // namespace

QByteArray previewToFit(const Edit &edit, const QByteArray &old, int length)
{
    const QSize size = jpegSize(old);
    if (edit.picture.isNull() || !size.isValid())
        return QByteArray();
    // Its long edge where the picture's is now: a turned photo's preview is turned too.
    const QImage copy =
        picture_copies::scaled(edit.picture, boxFor(size, edit.picture.size(), std::max(size.width(), size.height())));
    // Stored as the old one was: a maker's preview without a JFIF segment is read by where its tables begin.
    const bool bare = withoutJfif(old).size() == old.size();
    const auto coded = [bare](const QImage &picture, int quality) {
        const QByteArray jpeg = picture_copies::coded(picture, quality);
        return bare ? withoutJfif(jpeg) : jpeg;
    };
    for (const int quality : {90, 75, 60, 40, 20}) {
        const QByteArray made = padded(coded(copy, quality), length);
        if (!made.isEmpty())
            return made;
    }
    QImage plain(copy.size(), QImage::Format_RGB32);
    plain.fill(Qt::gray);
    return padded(coded(plain, 20), length);
}

namespace {

// One maker stores its preview with 00 for the first byte of its SOI, some after a header of its own; it is read,
// and made anew, as the JPEG after that header.
QByteArray asJpeg(const QByteArray &preview)
{
    QByteArray readable = preview.mid(std::max(makerPreviewStart(preview), 0));
    if (readable.startsWith('\0'))
        readable[0] = '\xff';
    return readable;
}

} // namespace

bool previewMakeable(const Edit &edit, const QByteArray &old)
{
    const QSize size = jpegSize(asJpeg(old));
    return size.isValid() && picture_copies::fitsBeside(size, edit.picture.isNull() ? size : edit.picture.size());
}

QByteArray previewInPlace(const Edit &edit, const QByteArray &old)
{
    if (edit.picture.isNull() || !previewMakeable(edit, old))
        return QByteArray();
    const int start = std::max(makerPreviewStart(old), 0);
    QByteArray made = previewToFit(edit, asJpeg(old), old.size() - start);
    if (made.isEmpty())
        return made;
    if (old.at(start) == '\0')
        made[0] = '\0';
    return old.left(start) + made;
}

void remakeMakerNotePreviews(const Edit &edit, bool strict, Exiv2::ExifData *exif, Removals *removed, bool planning)
{
    const bool noteRead = makerNoteRead(*exif);
    for (Exiv2::Exifdatum &datum : *exif) {
        if (exifField(datum, noteRead) != ExifField::Preview)
            continue;
        const bool area = datum.sizeDataArea() > 0;
        QByteArray old;
        if (area) {
            const Exiv2::DataBuf bytes = datum.dataArea();
            old = QByteArray(reinterpret_cast<const char *>(bytes.pData_), int(bytes.size_));
        } else {
            old = QByteArray(int(datum.size()), '\0');
            datum.copy(reinterpret_cast<Exiv2::byte *>(old.data()), Exiv2::littleEndian);
        }
        if (planning) {
            if (!previewMakeable(edit, old) && strict)
                *removed |= MakerNotePreview;
            continue;
        }
        QByteArray made = previewInPlace(edit, old);
        if (made.isEmpty()) {
            // After a drawing that hides nothing and cuts nothing away, a preview that cannot be made anew stays.
            if (!strict)
                continue;
            made = QByteArray(old.size(), '\0');
            *removed |= MakerNotePreview;
        }
        if (area) {
            datum.setDataArea(bytePointer(made), long(made.size()));
        } else {
            const Exiv2::DataValue value(bytePointer(made), long(made.size()), Exiv2::invalidByteOrder, datum.typeId());
            datum.setValue(&value);
        }
    }
}

void remakeExifThumbnail(const Exiv2::ExifData &source, const Edit &edit, bool inJpeg, Exiv2::ExifData *exif,
                         Removals *removed)
{
    for (auto datum = exif->begin(); datum != exif->end();) {
        if (isThumbnailKey(datum->key()))
            datum = exif->erase(datum);
        else
            ++datum;
    }
    const bool damaged = hasDamagedExifThumbnail(source);
    // An uncompressed thumbnail (in strips) is made anew as a JPEG one, which every reader takes.
    const bool strips = source.findKey(Exiv2::ExifKey("Exif.Thumbnail.StripOffsets")) != source.end();
    if (!hasExifThumbnail(source) && !damaged && !strips)
        return;
    if (edit.picture.isNull()) {
        // Nothing to make it from: the old one still shows the picture when nothing changed it; a damaged one
        // is not there to keep.
        if (edit.changed || edit.reshaped || damaged) {
            *removed |= Thumbnail;
        } else {
            for (const Exiv2::Exifdatum &datum : source) {
                if (isThumbnailKey(datum.key()))
                    exif->add(datum);
            }
        }
        return;
    }
    const Exiv2::DataBuf old = Exiv2::ExifThumbC(source).copy();
    QSize oldSize = jpegSize(QByteArray(reinterpret_cast<const char *>(old.pData_), int(old.size_)));
    const auto width = source.findKey(Exiv2::ExifKey("Exif.Thumbnail.ImageWidth"));
    const auto height = source.findKey(Exiv2::ExifKey("Exif.Thumbnail.ImageLength"));
    if (!oldSize.isValid() && width != source.end() && height != source.end() && width->count() > 0
        && height->count() > 0)
        oldSize = QSize(int(width->toLong()), int(height->toLong()));
    const QImage copy = picture_copies::scaled(edit.picture, boxFor(oldSize, edit.picture.size(), kExifThumbnailEdge));
    // A JPEG's EXIF fits one segment: the thumbnail takes what the rest leaves, at a lower quality if need be.
    long room = -1;
    if (inJpeg) {
        Exiv2::Blob rest;
        Exiv2::ExifParser::encode(rest, Exiv2::littleEndian, *exif);
        room = kExifSegmentLimit - long(rest.size()) - kThumbnailDirectory;
    }
    for (const int quality : {90, 75, 60, 40}) {
        const QByteArray jpeg = withoutJfif(picture_copies::coded(copy, quality));
        if (jpeg.isEmpty())
            break;
        if (room >= 0 && jpeg.size() > room)
            continue;
        // The resolution writers give a thumbnail: 72 pixels an inch either way.
        Exiv2::ExifThumb(*exif).setJpegThumbnail(bytePointer(jpeg), long(jpeg.size()), Exiv2::URational(72, 1),
                                                 Exiv2::URational(72, 1), 2);
        return;
    }
    *removed |= Thumbnail;
}

bool remakePhotoshopThumbnail(const Edit &edit, blocks::PhotoshopResource *resource)
{
    if (edit.picture.isNull())
        return false;
    const QByteArray &data = resource->data;
    QSize oldSize;
    if (data.size() >= kPhotoshopHeader) {
        oldSize = QSize(int(qFromBigEndian<quint32>(data.constData() + 4)),
                        int(qFromBigEndian<quint32>(data.constData() + 8)));
        if (oldSize.isEmpty() || oldSize.width() > 0x10000 || oldSize.height() > 0x10000)
            oldSize = jpegSize(data.mid(kPhotoshopHeader));
    }
    QImage copy =
        picture_copies::scaled(edit.picture, boxFor(oldSize, edit.picture.size(), kExifThumbnailEdge));
    // Photoshop 4's resource holds its JFIF with red and blue traded; the later one as it should be.
    if (resource->id == kBgrThumbnail)
        copy = copy.rgbSwapped();
    const QByteArray jpeg = picture_copies::coded(copy);
    if (jpeg.isEmpty())
        return false;
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    const quint32 width = quint32(copy.width());
    const quint32 height = quint32(copy.height());
    // A row of 24-bit pixels padded to whole 32-bit words.
    const quint32 rowBytes = (width * 24 + 31) / 32 * 4;
    QByteArray header;
    header += bigEndian(1); // JFIF
    header += bigEndian(width);
    header += bigEndian(height);
    header += bigEndian(rowBytes);
    header += bigEndian(rowBytes * height);
    header += bigEndian(quint32(jpeg.size()));
    header += QByteArray("\0\x18\0\x01", 4); // 24 bits a pixel, one plane
    resource->data = header + jpeg;
    return true;
}

void remakeXmpThumbnails(const Exiv2::XmpData &source, const Edit &edit, Exiv2::XmpData *xmp, Removals *removed)
{
    static const std::string property = "Xmp.xmp.Thumbnails";
    // The alternatives by their index, each with its fields by name.
    QMap<int, QMap<std::string, std::string>> items;
    bool held = false;
    for (const Exiv2::Xmpdatum &datum : source) {
        const std::string key = datum.key();
        if (key.rfind(property, 0) != 0 || (key.size() > property.size() && key[property.size()] != '['))
            continue;
        held = true;
        const size_t close = key.find(']', property.size());
        if (key.size() == property.size() || close == std::string::npos)
            continue;
        const int index = std::atoi(key.c_str() + property.size() + 1);
        if (index <= 0)
            continue;
        const size_t colon = key.find(':', close);
        QMap<std::string, std::string> &fields = items[index];
        if (colon != std::string::npos && key.find('/', colon) == std::string::npos)
            fields[key.substr(colon + 1)] = datum.toString();
    }
    if (!held)
        return;
    if (edit.picture.isNull()) {
        if (edit.changed || edit.reshaped) {
            *removed |= Thumbnail;
        } else {
            for (const Exiv2::Xmpdatum &datum : source) {
                if (datum.key().rfind(property, 0) == 0)
                    xmp->add(datum);
            }
        }
        return;
    }
    if (items.isEmpty())
        return;
    Exiv2::XmpData made;
    Exiv2::XmpTextValue alternatives;
    alternatives.setXmpArrayType(Exiv2::XmpValue::xaAlt);
    made.add(Exiv2::XmpKey(property), &alternatives);
    int index = 0;
    for (auto item = items.cbegin(); item != items.cend(); ++item) {
        const QMap<std::string, std::string> &fields = item.value();
        QSize oldSize(std::atoi(fields.value("width").c_str()), std::atoi(fields.value("height").c_str()));
        if (oldSize.isEmpty())
            oldSize = jpegSize(QByteArray::fromBase64(QByteArray::fromStdString(fields.value("image"))));
        const QImage copy =
            picture_copies::scaled(edit.picture, boxFor(oldSize, edit.picture.size(), kXmpThumbnailEdge));
        const QByteArray jpeg = picture_copies::coded(copy);
        if (jpeg.isEmpty()) {
            *removed |= Thumbnail;
            return;
        }
        const std::string prefix = property + '[' + std::to_string(++index) + ']';
        Exiv2::XmpTextValue structure;
        structure.setXmpStruct();
        made.add(Exiv2::XmpKey(prefix), &structure);
        made[prefix + "/xmpGImg:format"] = std::string("JPEG");
        made[prefix + "/xmpGImg:width"] = std::to_string(copy.width());
        made[prefix + "/xmpGImg:height"] = std::to_string(copy.height());
        made[prefix + "/xmpGImg:image"] = jpeg.toBase64().toStdString();
    }
    for (const Exiv2::Xmpdatum &datum : made)
        xmp->add(datum);
}

} // namespace saved_metadata::detail
