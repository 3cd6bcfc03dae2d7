#include "editor/savedmetadata.h"

#include "editor/savedmetadatablocks.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QSet>
#include <QVector>
#include <QtDebug>

// The library's 0.27 interface hands out std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <map>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

struct saved_metadata::Source::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    // A JPEG's comment, as stored.
    std::string comment;
    // A PNG's text chunks, but for those that hold its EXIF, IPTC or XMP.
    QVector<saved_metadata::blocks::PngText> pngText;
};

namespace saved_metadata {

namespace {

using blocks::PngText;

const char kCameraNamespace[] = "http://ns.google.com/photos/1.0/camera/";
const char kContainerNamespace[] = "http://ns.google.com/photos/1.0/container/";
const char kContainerItemNamespace[] = "http://ns.google.com/photos/1.0/container/item/";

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

void setIfPresent(Exiv2::ExifData &exif, const char *key, quint32 value)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found != exif.end())
        *found = uint32_t(value);
}

void setIfPresent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found != xmp.end())
        *found = value;
}

std::string namespaceOf(const Exiv2::Xmpdatum &datum)
{
    try {
        return Exiv2::XmpProperties::ns(datum.groupName());
    } catch (const std::exception &) {
        return std::string();
    }
}

// A motion photo's XMP names a video appended to the file; the edited copy has none.
bool describesMotionVideo(const Exiv2::Xmpdatum &datum)
{
    const std::string ns = namespaceOf(datum);
    if (ns == kContainerNamespace || ns == kContainerItemNamespace)
        return true;
    const std::string name = datum.tagName();
    return ns == kCameraNamespace && (name.rfind("MotionPhoto", 0) == 0 || name.rfind("MicroVideo", 0) == 0);
}

Exiv2::ExifData exifForCopy(Exiv2::ExifData exif, const QSize &size)
{
    if (exif.empty())
        return exif;
    // The pixels are stored the way they are shown.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    Exiv2::ExifThumb(exif).erase();
    setIfPresent(exif, "Exif.Photo.PixelXDimension", quint32(size.width()));
    setIfPresent(exif, "Exif.Photo.PixelYDimension", quint32(size.height()));
    setIfPresent(exif, "Exif.Image.ImageWidth", quint32(size.width()));
    setIfPresent(exif, "Exif.Image.ImageLength", quint32(size.height()));
    return exif;
}

// Names the extension of a JPEG's XMP, which was joined to the rest when it was read; a copy that needs
// one gets its own.
const char kHasExtendedXmp[] = "Xmp.xmpNote.HasExtendedXMP";

Exiv2::XmpData xmpForCopy(Exiv2::XmpData xmp, const QSize &size)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (describesMotionVideo(*it) || it->key() == kHasExtendedXmp)
            it = xmp.erase(it);
        else
            ++it;
    }
    setIfPresent(xmp, "Xmp.tiff.Orientation", "1");
    setIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(size.width()));
    setIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(size.height()));
    setIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(size.width()));
    setIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(size.height()));
    return xmp;
}


// A JPEG comment names no character set: UTF-8 when it reads as such, Latin-1 otherwise.
QString commentText(const std::string &comment)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForMib(106)->toUnicode(comment.data(), int(comment.size()), &state);
    return state.invalidChars == 0 ? text : QString::fromLatin1(comment.data(), int(comment.size()));
}

// Text a JPEG has no chunk for goes to the EXIF and XMP fields that mean the same; a field the photo
// already fills keeps its value.

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

void setExifIfAbsent(Exiv2::ExifData &exif, const char *key, const std::string &value)
{
    if (exif.findKey(Exiv2::ExifKey(key)) == exif.end())
        exif[key] = value;
}

void setXmpIfAbsent(Exiv2::XmpData &xmp, const char *key, const Exiv2::Value &value)
{
    const Exiv2::XmpKey xmpKey(key);
    if (xmp.findKey(xmpKey) == xmp.end())
        xmp.add(xmpKey, &value);
}

void setXmpTextIfAbsent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    setXmpIfAbsent(xmp, key, Exiv2::XmpTextValue(value));
}

void setXmpLanguageTextIfAbsent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    Exiv2::LangAltValue text;
    text.read("lang=x-default " + value);
    setXmpIfAbsent(xmp, key, text);
}

void setXmpListIfAbsent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    Exiv2::XmpArrayValue list(Exiv2::xmpSeq);
    list.read(value);
    setXmpIfAbsent(xmp, key, list);
}

// The metadata as it goes into the copy.
struct Blocks {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
};

// Where a PNG text chunk went in a JPEG: the fields that now hold it (kCommentField for the JPEG's comment);
// none when no field means the same.
struct MappedText {
    QString keyword;
    QStringList fields;
};
const char kCommentField[] = "comment";

// A PNG's Creation Time as an XMP date. The PNG specification asks for the form of RFC 1123, but programs
// write ISO 8601 and the EXIF form as well. Empty when the text is no date.
std::string xmpDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    QDateTime time = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (!time.isValid())
        time = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!time.isValid())
        time = QDateTime::fromString(trimmed, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return time.isValid() ? utf8(time.toString(Qt::ISODate)) : std::string();
}

QVector<MappedText> mapPngTextForJpeg(const QVector<PngText> &chunks, Blocks *blocks)
{
    QVector<MappedText> mapped;
    for (const PngText &chunk : chunks) {
        const std::string text = utf8(chunk.text);
        if (text.empty())
            continue;
        MappedText entry{chunk.keyword, {}};
        const auto exif = [&](const char *key) {
            setExifIfAbsent(blocks->exif, key, text);
            entry.fields << QLatin1String(key);
        };
        const auto xmp = [&](const char *key, void (*set)(Exiv2::XmpData &, const char *, const std::string &),
                             const std::string &value) {
            set(blocks->xmp, key, value);
            entry.fields << QLatin1String(key);
        };
        if (chunk.keyword == QLatin1String("Title")) {
            xmp("Xmp.dc.title", setXmpLanguageTextIfAbsent, text);
        } else if (chunk.keyword == QLatin1String("Author")) {
            exif("Exif.Image.Artist");
            xmp("Xmp.dc.creator", setXmpListIfAbsent, text);
        } else if (chunk.keyword == QLatin1String("Description")) {
            exif("Exif.Image.ImageDescription");
            xmp("Xmp.dc.description", setXmpLanguageTextIfAbsent, text);
        } else if (chunk.keyword == QLatin1String("Copyright")) {
            exif("Exif.Image.Copyright");
            xmp("Xmp.dc.rights", setXmpLanguageTextIfAbsent, text);
        } else if (chunk.keyword == QLatin1String("Software")) {
            exif("Exif.Image.Software");
            xmp("Xmp.xmp.CreatorTool", setXmpTextIfAbsent, text);
        } else if (chunk.keyword == QLatin1String("Creation Time")) {
            const std::string date = xmpDate(chunk.text);
            if (!date.empty())
                xmp("Xmp.xmp.CreateDate", setXmpTextIfAbsent, date);
        } else if (chunk.keyword == QLatin1String("Comment")) {
            // The JPEG's own comment, and the EXIF field for a user's comment.
            const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x80; });
            setExifIfAbsent(blocks->exif, "Exif.Photo.UserComment", (ascii ? "charset=Ascii " : "charset=Unicode ") + text);
            entry.fields << QStringLiteral("Exif.Photo.UserComment");
            if (blocks->comment.empty())
                blocks->comment = text;
            entry.fields << QLatin1String(kCommentField);
        }
        mapped.append(entry);
    }
    return mapped;
}

// Reading, each block on its own.

QByteArray bytesOf(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

const Exiv2::byte *bytePointer(const QByteArray &bytes)
{
    return reinterpret_cast<const Exiv2::byte *>(bytes.constData());
}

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

// The IPTC records of a JPEG's Photoshop image resources.
bool readIptc(const QByteArray &photoshop, Exiv2::IptcData *iptc)
{
    try {
        QByteArray records;
        const Exiv2::byte *at = bytePointer(photoshop);
        const Exiv2::byte *end = at + photoshop.size();
        while (at < end) {
            const Exiv2::byte *record = nullptr;
            uint32_t headerSize = 0;
            uint32_t size = 0;
            const int found = Exiv2::Photoshop::locateIptcIrb(at, long(end - at), &record, &headerSize, &size);
            if (found < 0)
                throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
            if (found != 0)
                break;
            records.append(reinterpret_cast<const char *>(record + headerSize), int(size));
            at = record + headerSize + size + (size & 1);
        }
        if (records.isEmpty() || Exiv2::IptcParser::decode(*iptc, bytePointer(records), uint32_t(records.size())) == 0)
            return true;
    } catch (const std::exception &) {
    }
    iptc->clear();
    return false;
}

// The standard packet and, when it names one, its extension joined and merged into it. The note that names
// the extension is dropped: a copy that needs an extension gets one of its own. False when the packet or
// the extension is damaged; what could be read is kept.
bool readXmp(const blocks::JpegSegments &segments, Exiv2::XmpData *xmp)
{
    try {
        if (Exiv2::XmpParser::decode(*xmp, segments.xmp.toStdString()) != 0) {
            xmp->clear();
            return false;
        }
        const auto note = xmp->findKey(Exiv2::XmpKey(kHasExtendedXmp));
        if (note == xmp->end())
            return true;
        const QByteArray guid = bytesOf(note->toString()).trimmed();
        xmp->erase(note);
        bool damaged = false;
        const QByteArray extension = blocks::joinedXmpExtension(segments.xmpExtension, guid, &damaged);
        Exiv2::XmpData extended;
        if (damaged || Exiv2::XmpParser::decode(extended, extension.toStdString()) != 0)
            return false;
        for (const Exiv2::Xmpdatum &datum : extended) {
            if (xmp->findKey(Exiv2::XmpKey(datum.key())) == xmp->end())
                xmp->add(datum);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void readJpeg(QIODevice *device, Source::Data *data, QByteArray *iccProfile, Parts *damaged)
{
    const blocks::JpegSegments segments = blocks::readJpegSegments(device);
    if (!segments.exif.isEmpty() && !readExif(segments.exif, &data->exif))
        *damaged |= Exif;
    if (!segments.photoshop.isEmpty() && !readIptc(segments.photoshop, &data->iptc))
        *damaged |= Iptc;
    if (!segments.xmp.isEmpty() && !readXmp(segments, &data->xmp))
        *damaged |= Xmp;
    bool iccDamaged = false;
    *iccProfile = blocks::joinedIccProfile(segments, &iccDamaged);
    if (iccDamaged)
        *damaged |= Icc;
    // Writers end the comment with a zero byte or more, which are not part of it.
    QByteArray comment = segments.comment;
    while (comment.endsWith('\0'))
        comment.chop(1);
    data->comment = comment.toStdString();
}

// A PNG the library gave up on, read block by block. False when the file is no PNG.
bool readPng(const QString &path, Source::Data *data, QByteArray *iccProfile, Parts *damaged)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.peek(8).startsWith("\x89PNG"))
        return false;
    const blocks::PngMetadata png = blocks::readPngMetadata(&file);
    *damaged |= Parts(QFlag(png.damaged));
    if (!png.exif.isEmpty() && !readExif(png.exif, &data->exif))
        *damaged |= Exif;
    if (!png.iptc.isEmpty()) {
        bool read = false;
        if (png.iptc.contains("8BIM")) {
            read = readIptc(png.iptc, &data->iptc);
        } else {
            try {
                read = Exiv2::IptcParser::decode(data->iptc, bytePointer(png.iptc), uint32_t(png.iptc.size())) == 0;
            } catch (const std::exception &) {
            }
        }
        if (!read) {
            data->iptc.clear();
            *damaged |= Iptc;
        }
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
    if (file.seek(0))
        data->pngText = blocks::readPngText(&file);
    return true;
}

// The whole file through the metadata library (PNG and the other formats it knows).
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

// Writing.

Exiv2::Image::AutoPtr openEncoded(const QByteArray &encoded)
{
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(encoded.constData()), long(encoded.size()));
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType);
    return image;
}

std::string serialised(const Exiv2::XmpData &xmp, uint16_t options)
{
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, options) != 0)
        throw Exiv2::Error(Exiv2::kerErrorMessage, "The XMP could not be serialised");
    return packet;
}

// A JPEG segment holds an XMP packet of 65,502 bytes; the standard packet stays a little below that.
constexpr size_t kStandardXmpLimit = 65000;

// The property a key belongs to at the top of the XMP tree ("Xmp.xmpMM.History" for
// "Xmp.xmpMM.History[3]/stEvt:action").
std::string topProperty(const std::string &key)
{
    const size_t name = key.find('.', 4);
    return name == std::string::npos ? key : key.substr(0, key.find_first_of("[/", name));
}

// An XMP too large for one JPEG segment, split as extended XMP: the largest properties move to the
// extension until the standard packet, which names the extension by its MD5, fits. Small properties
// such as the title stay where every reader finds them. `extension` stays empty when the XMP fits whole.
void splitForJpeg(Exiv2::XmpData *xmp, QByteArray *extension, QByteArray *guid)
{
    if (serialised(*xmp, Exiv2::XmpParser::useCompactFormat).size() <= kStandardXmpLimit)
        return;
    std::map<std::string, size_t> sizes;
    for (const Exiv2::Xmpdatum &datum : *xmp)
        sizes[topProperty(datum.key())] += datum.key().size() + datum.toString().size();
    std::vector<std::pair<size_t, std::string>> largestFirst;
    for (const auto &entry : sizes)
        largestFirst.emplace_back(entry.second, entry.first);
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });

    Exiv2::XmpData standard = *xmp;
    Exiv2::XmpData extended;
    for (const auto &property : largestFirst) {
        for (auto it = standard.begin(); it != standard.end();) {
            if (topProperty(it->key()) == property.second) {
                extended.add(*it);
                it = standard.erase(it);
            } else {
                ++it;
            }
        }
        standard[kHasExtendedXmp] = std::string(32, '0'); // the GUID's room
        if (serialised(standard, Exiv2::XmpParser::useCompactFormat).size() <= kStandardXmpLimit)
            break;
    }
    *extension = bytesOf(serialised(extended, Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat));
    *guid = blocks::xmpExtensionGuid(*extension);
    standard[kHasExtendedXmp] = guid->toStdString();
    *xmp = standard;
}

// Writes `blocks` and `iccProfile` into a copy of `encoded`; false with `error` set when the library refused.
bool writeBlocks(const QByteArray &encoded, const Blocks &blocks, const QByteArray &iccProfile, QByteArray *written,
                 QString *error)
{
    try {
        Exiv2::Image::AutoPtr image = openEncoded(encoded);
        // What the writer put in (its colour profile) stays unless the source has its own.
        image->readMetadata();
        const bool jpeg = image->imageType() == Exiv2::ImageType::jpeg;
        Exiv2::XmpData xmp = blocks.xmp;
        QByteArray extension, guid;
        if (jpeg)
            splitForJpeg(&xmp, &extension, &guid);
        image->setExifData(blocks.exif);
        image->setIptcData(blocks.iptc);
        image->setXmpData(xmp);
        // A PNG takes its text as chunks of its own, added afterwards; the library would call the comment a
        // description.
        if (image->imageType() == Exiv2::ImageType::png)
            image->clearComment();
        else if (!blocks.comment.empty())
            image->setComment(blocks.comment);
        if (!iccProfile.isEmpty()) {
            Exiv2::DataBuf profile(bytePointer(iccProfile), long(iccProfile.size()));
            image->setIccProfile(profile);
        }
        image->writeMetadata();

        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0)
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path(), Exiv2::strError());
        const long size = long(io.size());
        QByteArray bytes(int(size), Qt::Uninitialized);
        const long read = io.read(reinterpret_cast<Exiv2::byte *>(bytes.data()), size);
        io.close();
        if (read != size)
            throw Exiv2::Error(Exiv2::kerInputDataReadFailed);
        if (!extension.isEmpty())
            blocks::insertXmpExtension(&bytes, extension, guid);
        *written = std::move(bytes);
        return true;
    } catch (const std::exception &failure) {
        *error = errorText(failure);
    } catch (...) {
        *error = QStringLiteral("Unknown error while writing the photo's metadata");
    }
    return false;
}

// What the copy holds, read back as the source was read.
Source readBack(const QByteArray &written, bool png)
{
    Source back;
    auto data = std::make_shared<Source::Data>();
    if (!png) {
        QBuffer buffer;
        buffer.setData(written);
        buffer.open(QIODevice::ReadOnly);
        readJpeg(&buffer, data.get(), &back.iccProfile, &back.damaged);
    } else {
        try {
            readWhole(*openEncoded(written), data.get(), &back.iccProfile);
        } catch (const std::exception &) {
        }
    }
    back.data = std::move(data);
    return back;
}

template <typename Data, typename Key>
bool hasKey(const Data &data, const std::string &key)
{
    try {
        return data.findKey(Key(key)) != data.end();
    } catch (const std::exception &) {
        return false;
    }
}

// The blocks of which the copy holds less than was meant to go in, and the text chunks with no place in it.
Losses compare(const Source &source, const Blocks &meant, const QVector<MappedText> &text, const QByteArray &written,
               bool png)
{
    Losses losses;
    const Source back = readBack(written, png);
    const Source::Data &held = *back.data;
    for (const Exiv2::Exifdatum &datum : meant.exif) {
        // The maker note's position is worked out anew on every read.
        if (datum.key().rfind("Exif.MakerNote.", 0) != 0 && !hasKey<Exiv2::ExifData, Exiv2::ExifKey>(held.exif, datum.key())) {
            losses.parts |= Exif;
            break;
        }
    }
    std::map<std::string, long> records;
    for (const Exiv2::Iptcdatum &datum : meant.iptc)
        ++records[datum.key()];
    for (const Exiv2::Iptcdatum &datum : held.iptc)
        --records[datum.key()];
    if (std::any_of(records.begin(), records.end(), [](const auto &entry) { return entry.second > 0; }))
        losses.parts |= Iptc;
    for (const Exiv2::Xmpdatum &datum : meant.xmp) {
        if (!hasKey<Exiv2::XmpData, Exiv2::XmpKey>(held.xmp, datum.key())) {
            losses.parts |= Xmp;
            break;
        }
    }
    if (!source.iccProfile.isEmpty() && back.iccProfile != source.iccProfile)
        losses.parts |= Icc;
    if (!png && !meant.comment.empty() && held.comment != meant.comment)
        losses.parts |= Comment;
    for (const MappedText &entry : text) {
        const bool kept = std::any_of(entry.fields.begin(), entry.fields.end(), [&](const QString &field) {
            const std::string key = field.toStdString();
            if (field == QLatin1String(kCommentField))
                return !held.comment.empty();
            return field.startsWith(QLatin1String("Exif.")) ? hasKey<Exiv2::ExifData, Exiv2::ExifKey>(held.exif, key)
                                                             : hasKey<Exiv2::XmpData, Exiv2::XmpKey>(held.xmp, key);
        });
        if (!kept) {
            losses.parts |= Text;
            losses.text << entry.keyword;
        }
    }
    return losses;
}

} // namespace

bool Source::isEmpty() const
{
    return iccProfile.isEmpty()
        && (!data
            || (data->exif.empty() && data->iptc.empty() && data->xmp.empty() && data->comment.empty()
                && data->pngText.isEmpty()));
}

Source read(const QString &path)
{
    Source source;
    if (!QFileInfo(path).isFile())
        return source;
    initialise();
    auto data = std::make_shared<Source::Data>();
    QByteArray iccProfile;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.peek(2) == QByteArray("\xff\xd8", 2)) {
        readJpeg(&file, data.get(), &iccProfile, &source.damaged);
    } else {
        file.close();
        try {
            // Opened as a plain file: the library's own path parsing would take names such as "-" or
            // "http://..." for standard input or a download.
            Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(std::string(QFile::encodeName(path).constData())));
            Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
            if (!image.get())
                return source; // a format that holds no metadata the library knows (BMP, for example)
            readWhole(*image, data.get(), &iccProfile);
            // The library takes a PNG's Description for its comment; the PNG's text chunks are read whole
            // instead.
            if (image->imageType() == Exiv2::ImageType::png && file.open(QIODevice::ReadOnly))
                data->pngText = blocks::readPngText(&file);
        } catch (const std::exception &error) {
            // One damaged block makes the library give up on the whole file; a PNG's blocks are then read
            // each on its own, so that the damaged one costs only itself.
            *data = Source::Data();
            iccProfile.clear();
            if (!readPng(path, data.get(), &iccProfile, &source.damaged)) {
                source.error = errorText(error);
                return source;
            }
        } catch (...) {
            source.error = QStringLiteral("Unknown error while reading the photo's metadata");
            return source;
        }
    }
    // The copy holds RGB pixels: a profile of grey or CMYK data (bytes 16 to 19 of its header) would not
    // describe them.
    if (iccProfile.mid(16, 4) == "RGB ")
        source.iccProfile = iccProfile;
    source.data = std::move(data);
    return source;
}

Losses everything(const Source &source)
{
    Losses losses;
    if (!source.iccProfile.isEmpty())
        losses.parts |= Icc;
    if (!source.data)
        return losses;
    const Source::Data &data = *source.data;
    if (!data.exif.empty())
        losses.parts |= Exif;
    if (!data.iptc.empty())
        losses.parts |= Iptc;
    if (!data.xmp.empty())
        losses.parts |= Xmp;
    if (!data.comment.empty())
        losses.parts |= Comment;
    if (!data.pngText.isEmpty())
        losses.parts |= Text;
    return losses;
}

bool write(const Source &source, const QSize &pixelSize, QByteArray *encoded, Losses *losses, QString *error)
{
    if (losses)
        *losses = {};
    if (source.isEmpty() || !encoded || encoded->isEmpty())
        return true;
    initialise();
    QString failure;
    try {
        const bool png = openEncoded(*encoded)->imageType() == Exiv2::ImageType::png;
        Blocks all;
        QVector<MappedText> text;
        if (source.data) {
            all.exif = exifForCopy(source.data->exif, pixelSize);
            all.iptc = source.data->iptc;
            all.xmp = xmpForCopy(source.data->xmp, pixelSize);
            if (!png) {
                all.comment = source.data->comment;
                text = mapPngTextForJpeg(source.data->pngText, &all);
            }
        }

        QByteArray written;
        if (!writeBlocks(*encoded, all, source.iccProfile, &written, &failure)) {
            // Some block does not fit (a JPEG segment holds 64 KB): each goes in on its own, and only what
            // the file cannot hold is left out.
            const QString wholeFailure = failure;
            Blocks kept;
            if (!writeBlocks(*encoded, kept, source.iccProfile, &written, &failure)) {
                if (error)
                    *error = wholeFailure;
                return false;
            }
            using Change = std::function<void(Blocks &)>;
            const auto tryBlock = [&](const Change &add, const Change &undo) {
                add(kept);
                QByteArray attempt;
                if (writeBlocks(*encoded, kept, source.iccProfile, &attempt, &failure))
                    written = std::move(attempt);
                else
                    undo(kept);
            };
            if (!all.exif.empty())
                tryBlock([&](Blocks &b) { b.exif = all.exif; }, [](Blocks &b) { b.exif.clear(); });
            if (!all.iptc.empty())
                tryBlock([&](Blocks &b) { b.iptc = all.iptc; }, [](Blocks &b) { b.iptc.clear(); });
            if (!all.xmp.empty())
                tryBlock([&](Blocks &b) { b.xmp = all.xmp; }, [](Blocks &b) { b.xmp.clear(); });
            if (!all.comment.empty())
                tryBlock([&](Blocks &b) { b.comment = all.comment; }, [](Blocks &b) { b.comment.clear(); });
            qWarning("Photo metadata: %s", qPrintable(wholeFailure));
        }

        if (png && source.data) {
            blocks::removePngText(&written);
            QByteArray chunks;
            for (const PngText &chunk : source.data->pngText)
                chunks += blocks::pngChunk(chunk.type, chunk.data);
            if (!source.data->comment.empty())
                chunks += blocks::commentChunk(commentText(source.data->comment));
            blocks::insertPngChunks(&written, chunks);
        }
        if (losses)
            *losses = compare(source, all, text, written, png);
        *encoded = std::move(written);
        return true;
    } catch (const std::exception &exception) {
        failure = errorText(exception);
    } catch (...) {
        failure = QStringLiteral("Unknown error while writing the photo's metadata");
    }
    if (error)
        *error = failure;
    return false;
}

} // namespace saved_metadata
