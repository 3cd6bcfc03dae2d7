#include "editor/printresolution.h"

#include "editor/savedmetadatainternal.h"
#include "media/jpegmarkers.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cmath>

namespace print_resolution {

namespace {

constexpr double kMetresPerInch = 0.0254;

// Densities beyond what any printer or scanner uses are taken for a damaged header.
bool plausible(double perMetre)
{
    return std::isfinite(perMetre) && perMetre >= 1 && perMetre <= 100000000;
}

Density checked(double x, double y)
{
    if (!plausible(x) || !plausible(y))
        return {};
    return {x, y};
}

// The JFIF header's payload: "JFIF", a zero byte, the version (2 bytes), the units and the density across and
// down (2 bytes each). Units 1 are per inch, 2 per centimetre; 0 gives only the pixels' aspect ratio.
constexpr int kJfifUnits = 7;
constexpr int kJfifSize = 12;

// Where the JFIF header's payload starts in the JPEG on `device`; -1 when it has none.
qint64 jfifPayload(QIODevice &device)
{
    qint64 found = -1;
    jpeg_markers::walk(device, CancelFlag(), [&device, &found](const jpeg_markers::Segment &segment) {
        if (segment.marker != 0xe0 || segment.payloadSize < kJfifSize)
            return jpeg_markers::Step::Next;
        if (device.read(5) == QByteArray("JFIF\0", 5)) {
            found = segment.payloadStart;
            return jpeg_markers::Step::Stop;
        }
        return jpeg_markers::Step::Next;
    });
    return found;
}

Density jfifDensity(QIODevice &device)
{
    const qint64 payload = jfifPayload(device);
    if (payload < 0 || !device.seek(payload + kJfifUnits))
        return {};
    const QByteArray fields = device.read(5);
    if (fields.size() != 5)
        return {};
    const double x = qFromBigEndian<quint16>(fields.constData() + 1);
    const double y = qFromBigEndian<quint16>(fields.constData() + 3);
    if (fields[0] == 1)
        return checked(x / kMetresPerInch, y / kMetresPerInch);
    if (fields[0] == 2)
        return checked(x * 100, y * 100);
    return {};
}

// A PNG's pHYs chunk, in pixels per metre (unit 1); unit 0 gives only the aspect ratio.
Density physDensity(QIODevice &device)
{
    Density density;
    saved_metadata::blocks::forEachPngChunk(
        &device, [](const QByteArray &type) { return type == "pHYs"; },
        [&density](const QByteArray &, const QByteArray &data) {
            if (data.size() == 9 && data[8] == 1)
                density = checked(qFromBigEndian<quint32>(data.constData()), qFromBigEndian<quint32>(data.constData() + 4));
        });
    return density;
}

double rationalValue(const Exiv2::ExifData &exif, const char *key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->count() < 1)
        return 0;
    const Exiv2::Rational value = found->toRational(0);
    return value.second > 0 ? double(value.first) / value.second : 0;
}

// The EXIF resolution (a TIFF's own resolution tags are read the same way), unit 2 inches (the default) or 3
// centimetres.
Density exifDensity(const QString &path)
{
    saved_metadata::detail::initialise();
    try {
        // Opened as a plain file: the library's own path parsing would take names such as "-" for standard input.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(std::string(QFile::encodeName(path).constData())));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get())
            return {};
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        const double x = rationalValue(exif, "Exif.Image.XResolution");
        const double y = rationalValue(exif, "Exif.Image.YResolution");
        if (x <= 0 || y <= 0)
            return {};
        long unit = 2;
        const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
        if (found != exif.end() && found->count() > 0)
            unit = found->toLong();
        if (unit == 2)
            return checked(x / kMetresPerInch, y / kMetresPerInch);
        if (unit == 3)
            return checked(x * 100, y * 100);
        return {};
    } catch (...) {
        return {};
    }
}

} // namespace

int Density::xDotsPerMetre() const
{
    return int(std::lround(xPerMetre));
}

int Density::yDotsPerMetre() const
{
    return int(std::lround(yPerMetre));
}

Density read(const QString &path, bool *declaresNone)
{
    if (declaresNone)
        *declaresNone = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray signature = file.peek(8);
    const bool jpeg = signature.startsWith("\xff\xd8");
    const bool png = signature == QByteArray("\x89PNG\r\n\x1a\n", 8);
    const bool tiff = signature.startsWith("II*\0") || signature.startsWith("MM\0*");
    Density density;
    if (jpeg)
        density = jfifDensity(file);
    else if (png)
        density = physDensity(file);
    file.close();
    if (!density.isValid())
        density = exifDensity(path);
    if (declaresNone && !density.isValid())
        *declaresNone = jpeg || png || tiff;
    return density;
}

void removeDensity(QByteArray *encoded)
{
    if (!encoded)
        return;
    if (encoded->startsWith("\xff\xd8")) {
        QBuffer buffer(encoded);
        qint64 payload = -1;
        if (buffer.open(QIODevice::ReadOnly))
            payload = jfifPayload(buffer);
        buffer.close();
        // Units 0, density 1 by 1: square pixels, no size.
        const char aspectOnly[5] = {0, 0, 1, 0, 1};
        if (payload >= 0)
            encoded->replace(int(payload) + kJfifUnits, 5, aspectOnly, 5);
        return;
    }
    saved_metadata::blocks::removePngChunks(encoded, [](const QByteArray &type, const QByteArray &) {
        return type == "pHYs";
    });
}

} // namespace print_resolution
