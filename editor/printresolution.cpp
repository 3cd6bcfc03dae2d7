#include "editor/printresolution.h"

#include "editor/savedmetadatainternal.h"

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

// A JPEG's JFIF header: units 1 (per inch) or 2 (per centimetre); 0 gives only the pixels' aspect ratio.
Density jfifDensity(QFile &file)
{
    if (!file.seek(2))
        return {};
    for (;;) {
        const QByteArray marker = file.read(4);
        if (marker.size() < 4 || uchar(marker[0]) != 0xff)
            return {};
        const uchar type = uchar(marker[1]);
        // The header comes before the frame; past it there is none.
        if (type == 0xda || type == 0xd9 || (type >= 0xc0 && type <= 0xcf && type != 0xc4 && type != 0xc8 && type != 0xcc))
            return {};
        const int length = qFromBigEndian<quint16>(marker.constData() + 2);
        if (length < 2)
            return {};
        if (type == 0xe0 && length >= 16) {
            const QByteArray app0 = file.read(14);
            if (app0.size() == 14 && app0.startsWith(QByteArray("JFIF\0", 5))) {
                const uchar units = uchar(app0[7]);
                const double x = qFromBigEndian<quint16>(app0.constData() + 8);
                const double y = qFromBigEndian<quint16>(app0.constData() + 10);
                if (units == 1)
                    return checked(x / kMetresPerInch, y / kMetresPerInch);
                if (units == 2)
                    return checked(x * 100, y * 100);
                return {};
            }
            if (!file.seek(file.pos() - app0.size()))
                return {};
        }
        if (!file.seek(file.pos() + length - 2))
            return {};
    }
}

// A PNG's pHYs chunk, in pixels per metre (unit 1); unit 0 gives only the aspect ratio.
Density physDensity(QFile &file)
{
    if (!file.seek(8))
        return {};
    for (;;) {
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            return {};
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        // pHYs comes before the pixel data.
        if (type == "IDAT" || type == "IEND" || length > 0x7fffffff)
            return {};
        if (type == "pHYs") {
            const QByteArray data = file.read(9);
            if (length != 9 || data.size() != 9 || data[8] != 1)
                return {};
            return checked(qFromBigEndian<quint32>(data.constData()), qFromBigEndian<quint32>(data.constData() + 4));
        }
        if (!file.seek(file.pos() + qint64(length) + 4))
            return {};
    }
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
        int at = 2;
        while (at + 4 <= encoded->size() && uchar(encoded->at(at)) == 0xff) {
            const uchar type = uchar(encoded->at(at + 1));
            const int length = qFromBigEndian<quint16>(encoded->constData() + at + 2);
            if (type == 0xda || length < 2 || at + 2 + length > encoded->size())
                return;
            if (type == 0xe0 && length >= 16 && encoded->mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
                // Units 0, density 1 by 1: square pixels, no size.
                const char aspectOnly[5] = {0, 0, 1, 0, 1};
                encoded->replace(at + 11, 5, aspectOnly, 5);
                return;
            }
            at += 2 + length;
        }
        return;
    }
    if (!encoded->startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return;
    int at = 8;
    while (at + 12 <= encoded->size()) {
        const quint32 length = qFromBigEndian<quint32>(encoded->constData() + at);
        const QByteArray type = encoded->mid(at + 4, 4);
        if (length > quint32(encoded->size() - at - 12) || type == "IDAT" || type == "IEND")
            return;
        if (type == "pHYs") {
            encoded->remove(at, int(length) + 12);
            return;
        }
        at += int(length) + 12;
    }
}

} // namespace print_resolution
