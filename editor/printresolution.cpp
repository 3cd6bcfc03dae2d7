#include "editor/printresolution.h"

#include "editor/savedmetadatainternal.h"
#include "media/jpegmarkers.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

// Not among what the library's main header brings in.
#include <exiv2/webpimage.hpp>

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

// A BMP's header: its file header (14 bytes), then the size of the info header that follows, which holds the
// pixels per metre across and down from its 40-byte form on (the shorter forms of OS/2 have none).
constexpr int kBmpInfoHeader = 14;
constexpr int kBmpPixelsPerMetre = kBmpInfoHeader + 24;

bool isBmp(const QByteArray &content)
{
    return content.startsWith("BM");
}

// The size of a BMP's info header; 0 when the file is cut short in it.
quint32 bmpInfoHeaderSize(const QByteArray &content)
{
    if (!isBmp(content) || content.size() < kBmpInfoHeader + 4)
        return 0;
    const quint32 size = qFromLittleEndian<quint32>(content.constData() + kBmpInfoHeader);
    return size >= 12 && size <= quint32(content.size() - kBmpInfoHeader) ? size : 0;
}

bool bmpHasDensityFields(const QByteArray &content)
{
    return bmpInfoHeaderSize(content) >= 40;
}

Density bmpDensity(const QByteArray &content)
{
    if (!bmpHasDensityFields(content))
        return {};
    return checked(qFromLittleEndian<qint32>(content.constData() + kBmpPixelsPerMetre),
                   qFromLittleEndian<qint32>(content.constData() + kBmpPixelsPerMetre + 4));
}

// The EXIF resolution (a TIFF's own resolution tags are read the same way), unit 2 inches (the default) or 3
// centimetres. `read` is set when the metadata library read the file and the format keeps its density nowhere
// else: what it finds is then all there is.
Density exifDensity(const QByteArray &content, bool *read)
{
    *read = false;
    saved_metadata::detail::initialise();
    try {
        // Over the bytes as they are: the library reads them in place, without a copy.
        Exiv2::BasicIo::AutoPtr io(
            new Exiv2::MemIo(saved_metadata::detail::bytePointer(content), long(content.size())));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get())
            return {};
        image->readMetadata();
        // The formats that keep a density, if any, in their EXIF or TIFF tags alone (or in a header read
        // apart); others, such as Photoshop's or JPEG 2000, keep one where the library does not look.
        switch (image->imageType()) {
        case Exiv2::ImageType::tiff:
        case Exiv2::ImageType::cr2:
        case Exiv2::ImageType::orf:
        case Exiv2::ImageType::rw2:
            // The first directory of a TIFF-structured file is its picture's: none read, the file was not.
            *read = !image->exifData().empty();
            break;
        case Exiv2::ImageType::jpeg:
        case Exiv2::ImageType::png:
        case Exiv2::ImageType::webp:
        case Exiv2::ImageType::bmff:
        case Exiv2::ImageType::gif:
        case Exiv2::ImageType::tga:
            *read = true;
            break;
        default:
            break;
        }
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
        *read = false;
        return {};
    }
}

// Pictures Qt reads whose formats have no place for a density at all (an SVG is drawn at any size).
bool formatHoldsNoDensity(QBuffer &buffer)
{
    static const QList<QByteArray> without = {"svg", "svgz", "pbm", "pgm", "ppm", "xbm", "xpm", "wbmp"};
    buffer.seek(0);
    return without.contains(QImageReader::imageFormat(&buffer));
}

// The TIFF tags of the resolution, and the size of a directory's entry.
constexpr quint16 kXResolution = 0x011a;
constexpr quint16 kYResolution = 0x011b;
constexpr quint16 kResolutionUnit = 0x0128;
constexpr int kIfdEntry = 12;

// Takes the resolution tags out of the first directory of the TIFF `encoded`, in place: the entries after them
// move up, the count and the offset of the next directory follow, and the freed bytes are zeroed. Their values
// stay where they were, unreferenced, so that no other offset in the file changes.
void removeTiffDensity(QByteArray *encoded)
{
    const bool little = encoded->startsWith(QByteArray("II*\0", 4));
    if ((!little && !encoded->startsWith(QByteArray("MM\0*", 4))) || encoded->size() < 8)
        return;
    const auto get16 = [&](qint64 at) {
        const char *p = encoded->constData() + at;
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const auto put16 = [&](qint64 at, quint16 value) {
        char *p = encoded->data() + at;
        little ? qToLittleEndian(value, p) : qToBigEndian(value, p);
    };
    const char *header = encoded->constData() + 4;
    const qint64 ifd = little ? qFromLittleEndian<quint32>(header) : qFromBigEndian<quint32>(header);
    if (ifd < 8 || ifd + 2 > encoded->size())
        return;
    const int count = get16(ifd);
    const qint64 end = ifd + 2 + qint64(count) * kIfdEntry + 4;
    if (end > encoded->size())
        return;
    QByteArray kept;
    for (int n = 0; n < count; ++n) {
        const qint64 entry = ifd + 2 + qint64(n) * kIfdEntry;
        const quint16 tag = get16(entry);
        if (tag != kXResolution && tag != kYResolution && tag != kResolutionUnit)
            kept += encoded->mid(int(entry), kIfdEntry);
    }
    const int removed = count - kept.size() / kIfdEntry;
    if (removed == 0)
        return;
    const QByteArray next = encoded->mid(int(end - 4), 4);
    put16(ifd, quint16(count - removed));
    QByteArray directory = kept + next + QByteArray(removed * kIfdEntry, '\0');
    encoded->replace(int(ifd + 2), directory.size(), directory);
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

Density read(const QByteArray &content, bool *declaresNone)
{
    if (declaresNone)
        *declaresNone = false;
    if (content.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(content);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    const bool jpeg = content.startsWith("\xff\xd8");
    const bool png = content.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
    // Whether every place the file could declare a density in was read.
    bool read = jpeg || png;
    Density density;
    if (jpeg) {
        density = jfifDensity(buffer);
    } else if (png) {
        density = physDensity(buffer);
    } else if (isBmp(content)) {
        density = bmpDensity(content);
        read = bmpInfoHeaderSize(content) != 0;
    }
    if (!density.isValid()) {
        bool readByLibrary = false;
        density = exifDensity(content, &readByLibrary);
        read = read || readByLibrary || formatHoldsNoDensity(buffer);
    }
    if (declaresNone && !density.isValid())
        *declaresNone = read;
    return density;
}

Density read(const QString &path, bool *declaresNone)
{
    if (declaresNone)
        *declaresNone = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return read(content, declaresNone);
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
    if (encoded->startsWith("II") || encoded->startsWith("MM")) {
        removeTiffDensity(encoded);
        return;
    }
    if (bmpHasDensityFields(*encoded)) {
        // Zero across and down: none declared.
        encoded->replace(kBmpPixelsPerMetre, 8, QByteArray(8, '\0'));
        return;
    }
    saved_metadata::blocks::removePngChunks(encoded, [](const QByteArray &type, const QByteArray &) {
        return type == "pHYs";
    });
}

} // namespace print_resolution
