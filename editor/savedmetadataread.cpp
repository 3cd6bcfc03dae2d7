// Reading a photo's metadata for an edited copy: a JPEG's and a PNG's blocks each on its own, so that a
// damaged block costs only itself; other formats whole through the metadata library.

#include "editor/savedmetadatainternal.h"

#include "media/jpegappended.h"
#include "media/jpegmarkers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace saved_metadata {

namespace detail {

const char kHasExtendedXmp[] = "Xmp.xmpNote.HasExtendedXMP";

namespace {

void logMessage(int level, const char *message)
{
    if (level >= Exiv2::LogMsg::error)
        qWarning("Photo metadata: %s", message);
}

void xmpLock(void *data, bool lock)
{
    auto *mutex = static_cast<std::recursive_mutex *>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

} // namespace

// The library keeps process-wide state: its log, the XMP toolkit (not thread-safe without a lock) and the
// switch for HEIF-family files, which it reads only when asked to.
void initialise()
{
    static std::once_flag once;
    static std::recursive_mutex xmpMutex;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::LogMsg::setHandler(logMessage);
        Exiv2::XmpParser::initialize(xmpLock, &xmpMutex);
        Exiv2::enableBMFF(true);
        // The note that ties a JPEG's extended XMP to its standard packet; registered here, since not every
        // packet the library reads declares it.
        Exiv2::XmpProperties::registerNs("http://ns.adobe.com/xmp/note/", "xmpNote");
    });
}

QString errorText(const std::exception &error)
{
    return QString::fromLocal8Bit(error.what());
}

QByteArray bytesOf(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

const Exiv2::byte *bytePointer(const QByteArray &bytes)
{
    return reinterpret_cast<const Exiv2::byte *>(bytes.constData());
}

namespace {

bool readExif(const QByteArray &block, Exiv2::ExifData *exif)
{
    try {
        if (Exiv2::ExifParser::decode(*exif, bytePointer(block), uint32_t(block.size())) != Exiv2::invalidByteOrder)
            return true;
    } catch (const std::exception &) {
    }
    exif->clear();
    return false;
}

bool readIptcRecords(const QByteArray &records, Exiv2::IptcData *iptc)
{
    try {
        if (Exiv2::IptcParser::decode(*iptc, bytePointer(records), uint32_t(records.size())) == 0)
            return true;
    } catch (const std::exception &) {
    }
    iptc->clear();
    return false;
}

QVector<blocks::PhotoshopResource> photoshopResources(const QByteArray &block, Parts *damaged)
{
    QVector<blocks::PhotoshopResource> resources;
    if (!blocks::readPhotoshopResources(block, &resources))
        *damaged |= Photoshop;
    return resources;
}

// Photoshop image resources and the IPTC records among them. The resources are kept, to be written back
// beside the IPTC; damaged IPTC is left out of them.
void takePhotoshop(QVector<blocks::PhotoshopResource> resources, Source::Data *data, Parts *damaged)
{
    QByteArray records;
    for (const blocks::PhotoshopResource &resource : resources) {
        if (resource.id == blocks::kIptcResource)
            records += resource.data;
    }
    if (!records.isEmpty() && !readIptcRecords(records, &data->iptc)) {
        *damaged |= Iptc;
        resources.erase(std::remove_if(resources.begin(), resources.end(),
                                       [](const blocks::PhotoshopResource &resource) {
                                           return resource.id == blocks::kIptcResource;
                                       }),
                        resources.end());
    }
    data->photoshop = resources;
}

void readPhotoshop(const QByteArray &block, Source::Data *data, Parts *damaged)
{
    takePhotoshop(photoshopResources(block, damaged), data, damaged);
}

// ImageMagick keeps a PNG's Photoshop block in a profile of its own and its IPTC once more in the IPTC profile,
// which other programs update alone: the IPTC comes from there when the file has one, and the resources
// beside it there join those of the block.
void readPngPhotoshop(const blocks::PngMetadata &png, Source::Data *data, Parts *damaged)
{
    QVector<blocks::PhotoshopResource> resources = photoshopResources(png.photoshop, damaged);
    QVector<blocks::PhotoshopResource> beside;
    if (png.iptc.contains("8BIM"))
        beside = photoshopResources(png.iptc, damaged);
    else if (!png.iptc.isEmpty())
        beside.append({QByteArrayLiteral("8BIM"), blocks::kIptcResource, QByteArray(), png.iptc});
    const auto isIptc = [](const blocks::PhotoshopResource &resource) { return resource.id == blocks::kIptcResource; };
    for (const blocks::PhotoshopResource &resource : beside) {
        const auto sameId = [&resource](const blocks::PhotoshopResource &other) { return other.id == resource.id; };
        if (isIptc(resource)) {
            const int at = int(std::find_if(resources.begin(), resources.end(), isIptc) - resources.begin());
            resources.erase(std::remove_if(resources.begin(), resources.end(), isIptc), resources.end());
            resources.insert(std::min(at, int(resources.size())), resource);
        } else if (std::none_of(resources.begin(), resources.end(), sameId)) {
            resources.append(resource);
        }
    }
    takePhotoshop(resources, data, damaged);
}

// The standard packet and, when it names one, its extension joined and merged into it. The note that names
// the extension is dropped: a copy that needs an extension gets one of its own. An extension that is not in
// the file at all costs nothing the photo still had; one that is there but damaged is named. What could be
// read is kept.
Parts readXmp(const blocks::JpegSegments &segments, Exiv2::XmpData *xmp)
{
    try {
        if (Exiv2::XmpParser::decode(*xmp, segments.xmp.toStdString()) != 0) {
            xmp->clear();
            return Xmp;
        }
        const auto note = xmp->findKey(Exiv2::XmpKey(kHasExtendedXmp));
        if (note == xmp->end())
            return {};
        const QByteArray guid = bytesOf(note->toString()).trimmed();
        xmp->erase(note);
        const bool present = std::any_of(segments.xmpExtension.begin(), segments.xmpExtension.end(),
                                         [&guid](const blocks::XmpExtensionPart &part) {
                                             return part.guid.compare(guid, Qt::CaseInsensitive) == 0;
                                         });
        if (!present)
            return {};
        bool damaged = false;
        const QByteArray extension = blocks::joinedXmpExtension(segments.xmpExtension, guid, &damaged);
        Exiv2::XmpData extended;
        if (damaged || Exiv2::XmpParser::decode(extended, extension.toStdString()) != 0)
            return XmpExtension;
        std::unordered_set<std::string> keys;
        for (const Exiv2::Xmpdatum &datum : *xmp)
            keys.insert(datum.key());
        for (const Exiv2::Xmpdatum &datum : extended) {
            if (keys.insert(datum.key()).second)
                xmp->add(datum);
        }
        return {};
    } catch (const std::exception &) {
        return xmp->empty() ? Xmp : XmpExtension;
    }
}

// The pictures among a JPEG's appended bytes (those the MPF index lists, else JPEGs one after another from
// the start), and whether more follows them; a second picture is a gain map when its own metadata or the
// photo's says so.
Removals appendedKinds(const Source::Data &data)
{
    if (data.appended.isEmpty())
        return {};
    qint64 covered = 0;
    bool pictures = false;
    bool holds = true;
    for (const ListedPicture &picture : listedPictures(data, &holds)) {
        pictures = true;
        covered = std::max(covered, picture.start + picture.size);
    }
    if (data.mpf.isEmpty() || jpeg_appended::entries(data.mpf).isEmpty()) {
        while (data.appended.mid(int(covered), 2) == "\xff\xd8") {
            QBuffer picture;
            picture.setData(data.appended.mid(int(covered)));
            picture.open(QIODevice::ReadOnly);
            const qint64 end = jpeg_markers::imageEnd(picture, CancelFlag());
            if (end <= 0)
                break;
            pictures = true;
            covered += end;
        }
    }
    if (!holds) {
        // An index whose entries do not hold finds no picture for sure: every one among the bytes is named.
        for (const PictureStream &stream : pictureStreams(data.appended)) {
            pictures = pictures || stream.kind != PictureStream::Movie;
            covered = std::max(covered, stream.start + stream.size);
        }
    }
    Removals kinds;
    if (pictures) {
        const bool gainMap = data.appended.contains("http://ns.adobe.com/hdr-gain-map/1.0/")
            || data.appended.contains("HDRGainMap")
            || std::any_of(data.xmp.begin(), data.xmp.end(), [](const Exiv2::Xmpdatum &datum) {
                   return datum.groupName() == "hdrgm" || datum.toString() == "GainMap";
               });
        kinds |= gainMap ? GainMap : SecondPicture;
    }
    // Zero or FF bytes that some writers pad a file with after its picture hold nothing; a motion photo's video
    // is named as such.
    const qint64 rest = std::min<qint64>(covered, data.appended.size());
    kinds |= videoOrData(QByteArray::fromRawData(data.appended.constData() + rest, int(data.appended.size() - rest)));
    return kinds;
}

} // namespace

bool readPng(QIODevice *device, Source::Data *data, QByteArray *iccProfile, Parts *damaged, QStringList *damagedText)
{
    if (!device->peek(8).startsWith("\x89PNG"))
        return false;
    const blocks::PngMetadata png = blocks::readPngMetadata(device);
    data->shownAsStored = true;
    *damaged |= Parts(QFlag(png.damaged));
    if (!png.exif.isEmpty() && !readExif(png.exif, &data->exif))
        *damaged |= Exif;
    if (!png.photoshop.isEmpty()) {
        readPngPhotoshop(png, data, damaged);
    } else if (!png.iptc.isEmpty()) {
        if (png.iptc.contains("8BIM"))
            readPhotoshop(png.iptc, data, damaged);
        else if (!readIptcRecords(png.iptc, &data->iptc))
            *damaged |= Iptc;
    }
    if (!png.xmp.isEmpty()) {
        bool read = false;
        try {
            read = Exiv2::XmpParser::decode(data->xmp, png.xmp.toStdString()) == 0;
        } catch (const std::exception &) {
        }
        if (!read) {
            data->xmp.clear();
            *damaged |= Xmp;
        }
    }
    *iccProfile = png.iccProfile;
    if (device->seek(0))
        data->pngText = blocks::readPngText(device, damagedText);
    if (!damagedText->isEmpty()) {
        *damaged |= Text;
        damagedText->removeAll(QString());
    }
    return true;
}

void readJpeg(QIODevice *device, Source::Data *data, QByteArray *iccProfile, Parts *damaged)
{
    const blocks::JpegSegments segments = blocks::readJpegSegments(device);
    if (!segments.exif.isEmpty() && !readExif(segments.exif, &data->exif))
        *damaged |= Exif;
    if (!segments.photoshop.isEmpty())
        readPhotoshop(segments.photoshop, data, damaged);
    if (!segments.xmp.isEmpty())
        *damaged |= readXmp(segments, &data->xmp);
    bool iccDamaged = false;
    *iccProfile = blocks::joinedIccProfile(segments, &iccDamaged);
    if (iccDamaged)
        *damaged |= Icc;
    // Writers end the comment with a zero byte or more, which are not part of it.
    QByteArray comment = segments.comment;
    while (comment.endsWith('\0'))
        comment.chop(1);
    data->comments = segments.comments;
    data->makerSegments = segments.makerSegments;
    // A comment after the picture data, before its end, is a comment like the others, after them.
    data->imageEnd = jpeg_markers::imageEnd(*device, CancelFlag(), [&](const jpeg_markers::Segment &segment) {
        QByteArray payload;
        if (segment.marker == 0xfe && device->seek(segment.payloadStart)
            && jpeg_markers::readPayload(*device, segment, &payload))
            data->comments.append(payload);
    });
    if (comment.isEmpty() && !data->comments.isEmpty()) {
        comment = data->comments.first();
        while (comment.endsWith('\0'))
            comment.chop(1);
    }
    data->comment = comment.toStdString();
    auto *const buffer = qobject_cast<QBuffer *>(device);
    if (data->imageEnd > 0 && buffer && data->imageEnd < buffer->data().size()) {
        data->content = buffer->data();
        data->appended = QByteArray::fromRawData(data->content.constData() + data->imageEnd,
                                                 int(data->content.size() - data->imageEnd));
    } else if (data->imageEnd > 0 && device->seek(data->imageEnd)) {
        data->appended = device->readAll();
        countAppendedCopy(data->appended.size());
    }
    if (!data->appended.isEmpty() && !segments.mpf.isEmpty()) {
        data->mpf = segments.mpf;
        data->mpfHeader = segments.mpfPayloadStart + 4;
        data->mpfRepeated = segments.mpfCount > 1;
    }
    data->jfifThumbnail = segments.jfifThumbnail;
    data->secondExif = segments.exifCount > 1;
    data->appendedKinds = appendedKinds(*data);
}

void readWhole(Exiv2::Image &image, Source::Data *data, QByteArray *iccProfile)
{
    image.readMetadata();
    data->exif = image.exifData();
    data->iptc = image.iptcData();
    data->xmp = image.xmpData();
    if (image.imageType() != Exiv2::ImageType::png)
        data->comment = image.comment();
    if (image.iccProfileDefined()) {
        const Exiv2::DataBuf *profile = image.iccProfile();
        *iccProfile = QByteArray(reinterpret_cast<const char *>(profile->pData_), int(profile->size_));
    }
}

Exiv2::Image::AutoPtr openEncoded(const QByteArray &encoded)
{
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()), long(encoded.size()));
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType);
    return image;
}

namespace {

// The directories of the other pictures a TIFF-structured file holds: sub-images (a raw file's full-size data,
// reduced pages), further pages, and a raw format's own.
bool describesOtherPicture(const std::string &group)
{
    return group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0 || group == "Image2"
        || group == "Image3" || group == "PanasonicRaw";
}

// TIFF tags, by number: the metadata library has no names for some of them.
enum Tag : quint16 {
    NewSubfileType = 0x00fe, SubfileType = 0x00ff, ImageWidth = 0x0100, ImageLength = 0x0101,
    BitsPerSample = 0x0102, Compression = 0x0103, PhotometricInterpretation = 0x0106, Threshholding = 0x0107,
    FillOrder = 0x010a, StripOffsets = 0x0111, SamplesPerPixel = 0x0115, RowsPerStrip = 0x0116,
    StripByteCounts = 0x0117, MinSampleValue = 0x0118, MaxSampleValue = 0x0119, PlanarConfiguration = 0x011c,
    FreeOffsets = 0x0120, FreeByteCounts = 0x0121, TransferFunction = 0x012d, Predictor = 0x013d,
    ColorMap = 0x0140, TileWidth = 0x0142, TileLength = 0x0143, TileOffsets = 0x0144, TileByteCounts = 0x0145,
    SubIfds = 0x014a, ExtraSamples = 0x0152, SampleFormat = 0x0153, JpegTables = 0x015b, JpegProc = 0x0200,
    JpegInterchangeFormat = 0x0201, JpegInterchangeFormatLength = 0x0202, YCbCrCoefficients = 0x0211,
    YCbCrSubSampling = 0x0212, YCbCrPositioning = 0x0213, XmlPacket = 0x02bc, IptcNaa = 0x83bb,
    ImageResources = 0x8649, InterColorProfile = 0x8773,
};

bool pointsIntoFile(quint16 tag)
{
    switch (tag) {
    case PhotometricInterpretation: // left out with the strips by the library
    case StripOffsets:
    case RowsPerStrip:
    case StripByteCounts:
    case FreeOffsets:
    case FreeByteCounts:
    case TileOffsets:
    case TileByteCounts:
    case SubIfds:
    case JpegInterchangeFormat:
    case JpegInterchangeFormatLength:
    case XmlPacket:
    case IptcNaa:
    case ImageResources:
    case InterColorProfile:
        return true;
    default:
        return false;
    }
}

bool describesLayout(quint16 tag)
{
    switch (tag) {
    case NewSubfileType:
    case SubfileType:
    case ImageWidth:
    case ImageLength:
    case BitsPerSample:
    case Compression:
    case Threshholding:
    case FillOrder:
    case SamplesPerPixel:
    case MinSampleValue:
    case MaxSampleValue:
    case PlanarConfiguration:
    case TransferFunction:
    case Predictor:
    case ColorMap:
    case TileWidth:
    case TileLength:
    case ExtraSamples:
    case SampleFormat:
    case JpegTables:
    case JpegProc:
    case YCbCrCoefficients:
    case YCbCrSubSampling:
    case YCbCrPositioning:
        return true;
    default:
        return pointsIntoFile(tag);
    }
}

// A file whose first directory is its own picture's (TIFF, DNG and the raw formats built on TIFF), not a block
// of metadata beside the picture as in a JPEG, a WebP or a HEIF file.
bool isTiffStructured(const QByteArray &content, const Exiv2::Image &image)
{
    const int type = image.imageType();
    return content.startsWith(QByteArray("II*\0", 4)) || content.startsWith(QByteArray("MM\0*", 4))
        || type == Exiv2::ImageType::tiff || type == Exiv2::ImageType::orf || type == Exiv2::ImageType::rw2
        || type == Exiv2::ImageType::cr2;
}

// Leaves out what laid out the file's own pixels, keeping the photo's metadata.
void dropLayout(Exiv2::ExifData *exif)
{
    for (auto datum = exif->begin(); datum != exif->end();) {
        if (laysOutStoredPixels(*datum))
            datum = exif->erase(datum);
        else
            ++datum;
    }
}

} // namespace

bool laysOutStoredPixels(const Exiv2::Exifdatum &datum)
{
    const std::string group = datum.groupName();
    return (group == "Image" && describesLayout(datum.tag())) || describesOtherPicture(group);
}

bool keptByNoCopy(const Exiv2::Exifdatum &datum)
{
    const std::string group = datum.groupName();
    return (group == "Image" && pointsIntoFile(datum.tag())) || describesOtherPicture(group);
}

} // namespace detail

using namespace detail;

bool Source::isEmpty() const
{
    return iccProfile.isEmpty() && otherProfile.isEmpty() && !ink
        && (!data
            || (data->exif.empty() && data->iptc.empty() && data->xmp.empty() && data->comment.empty()
                && data->pngText.isEmpty() && data->photoshop.isEmpty() && data->comments.isEmpty()
                && data->makerSegments.isEmpty() && data->appended.isEmpty()));
}

Source read(const QByteArray &content)
{
    Source source;
    if (content.isEmpty())
        return source;
    initialise();
    auto data = std::make_shared<Source::Data>();
    QByteArray iccProfile;
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    if (content.startsWith(QByteArray("\xff\xd8", 2))) {
        readJpeg(&buffer, data.get(), &iccProfile, &source.damaged);
    } else if (readPng(&buffer, data.get(), &iccProfile, &source.damaged, &source.damagedText)) {
        // read block by block
    } else {
        try {
            // Over the bytes as they are: the library reads them in place, without a copy.
            Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(bytePointer(content), long(content.size())));
            Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
            if (!image.get())
                return source; // a format that holds no metadata the library knows
            readWhole(*image, data.get(), &iccProfile);
            if (isTiffStructured(content, *image))
                dropLayout(&data->exif);
        } catch (const std::exception &error) {
            source.error = errorText(error);
            return source;
        } catch (...) {
            source.error = QStringLiteral("Unknown error while reading the photo's metadata");
            return source;
        }
    }
    // The copy holds RGB pixels: a profile of grey or CMYK data (bytes 16 to 19 of its header) would not
    // describe them.
    if (iccProfile.mid(16, 4) == "RGB ")
        source.iccProfile = iccProfile;
    else if (!iccProfile.isEmpty()) {
        source.otherProfileSpace = iccProfile.mid(16, 4).trimmed();
        source.otherProfile = iccProfile;
    }
    // Four components are ink, CMYK or YCCK.
    if (content.startsWith(QByteArray("\xff\xd8", 2)) && buffer.seek(0))
        source.ink = jpeg_markers::frameComponents(buffer) == 4;
    source.data = std::move(data);
    return source;
}

Source read(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return Source();
    QFile file(path);
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Source source;
        source.error = file.errorString();
        return source;
    }
    return read(content);
}

} // namespace saved_metadata
