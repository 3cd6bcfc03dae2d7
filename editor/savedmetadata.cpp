#include "editor/savedmetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

// The library's 0.27 interface hands out std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <exception>
#include <mutex>
#include <string>

struct saved_metadata::Source::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

namespace saved_metadata {

namespace {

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

Exiv2::XmpData xmpForCopy(Exiv2::XmpData xmp, const QSize &size)
{
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (describesMotionVideo(*it))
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

} // namespace

bool Source::isEmpty() const
{
    return iccProfile.isEmpty() && (!data || (data->exif.empty() && data->iptc.empty() && data->xmp.empty()));
}

Source read(const QString &path)
{
    Source source;
    if (!QFileInfo(path).isFile())
        return source;
    initialise();
    try {
        // Opened as a plain file: the library's own path parsing would take names such as "-" or "http://..."
        // for standard input or a download.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(std::string(QFile::encodeName(path).constData())));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get())
            return source; // a format that holds no metadata the library knows (BMP, for example)
        image->readMetadata();
        auto data = std::make_shared<Source::Data>();
        data->exif = image->exifData();
        data->iptc = image->iptcData();
        data->xmp = image->xmpData();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf *profile = image->iccProfile();
            const QByteArray bytes(reinterpret_cast<const char *>(profile->pData_), int(profile->size_));
            // The copy holds RGB pixels: a profile of grey or CMYK data (bytes 16 to 19 of its header) would
            // not describe them.
            if (bytes.mid(16, 4) == "RGB ")
                source.iccProfile = bytes;
        }
        source.data = std::move(data);
    } catch (const std::exception &error) {
        source.error = errorText(error);
    } catch (...) {
        source.error = QStringLiteral("Unknown error while reading the photo's metadata");
    }
    return source;
}

bool write(const Source &source, const QSize &pixelSize, QByteArray *encoded, QString *error)
{
    if (source.isEmpty() || !encoded || encoded->isEmpty())
        return true;
    initialise();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte *>(encoded->constData()), long(encoded->size()));
        if (!image.get())
            throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType);
        // What the writer put in (its colour profile) stays unless the source has its own.
        image->readMetadata();
        if (source.data) {
            image->setExifData(exifForCopy(source.data->exif, pixelSize));
            image->setIptcData(source.data->iptc);
            image->setXmpData(xmpForCopy(source.data->xmp, pixelSize));
        }
        if (!source.iccProfile.isEmpty()) {
            Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte *>(source.iccProfile.constData()),
                                   long(source.iccProfile.size()));
            image->setIccProfile(profile);
        }
        image->writeMetadata();

        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0)
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path(), Exiv2::strError());
        const long size = long(io.size());
        QByteArray written(int(size), Qt::Uninitialized);
        const long read = io.read(reinterpret_cast<Exiv2::byte *>(written.data()), size);
        io.close();
        if (read != size)
            throw Exiv2::Error(Exiv2::kerInputDataReadFailed);
        *encoded = std::move(written);
        return true;
    } catch (const std::exception &failure) {
        if (error)
            *error = errorText(failure);
    } catch (...) {
        if (error)
            *error = QStringLiteral("Unknown error while writing the photo's metadata");
    }
    return false;
}

} // namespace saved_metadata
