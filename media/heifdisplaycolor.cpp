/*
 * Brings decoded RGB or RGBA samples to 8-bit sRGB. The constructor samples one transfer curve
 * into a table, which the conversion methods read instead of evaluating the curve for a pixel. The
 * SDR methods linearise through that table, or trust an ICC profile, and leave the change of
 * primaries and the sRGB curve to Qt. The HDR method does the matrix, the highlight compression
 * and the encoding itself. Callers choose by isHdr(): a method given the other kind of transfer
 * returns a null image, as it does on bad input or cancellation.
 */
#include "media/heifdisplaycolor.h"

#include "media/byteorder.h"
#include "media/mediarecords.h"

#include <QColorTransform>
#include <QPointF>
#include <QRgba64>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Must equal the length of transferTable in the class. sdrImage also writes the last index out as
// 4095, so the three change together.
constexpr int kTableSize = 4096;
constexpr double kReferenceWhite = 203.0; // cd/m² of SDR white in HDR content

inline quint16 sample16(const uchar *p)
{
    return byte_order::le16(reinterpret_cast<const char *>(p));
}

// The usual 16-to-8-bit rounding.
inline int to8(int c)
{
    // Divides by 257 rather than 256, so full scale lands on 255: 65535 + 128 = 65663, less 65663
    // >> 8 = 256 leaves 65407, and 65407 >> 8 = 255.
    return (c + 128 - ((c + 128) >> 8)) >> 8;
}

inline int nearestClamped(double value, int high)
{
    return int(qBound(0.0, std::round(value), double(high)));
}

// Linear sRGB light (0..1) to the nearest 8-bit sRGB code. The 255 points where the rounded code changes are
// found once; each lookup is a binary search, which is exact and cheaper than a power per channel.
int encodeSrgb8(double c)
{
    static const std::array<double, 255> thresholds = [] {
        std::array<double, 255> t{};
        for (int k = 0; k < 255; ++k) {
            // Halfway between codes k and k + 1, so t[k] is the linear light at which rounding
            // switches from one to the other.
            const double encoded = (k + 0.5) / 255.0;
            t[size_t(k)] = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    // The number of thresholds at or below c is the code itself: 0.0002 passes the first (about
    // 0.000152) but not the second (about 0.000455) and gives 1. Light of 1.0 passes all 255 of
    // them.
    return int(std::upper_bound(thresholds.begin(), thresholds.end(), c) - thresholds.begin());
}

// Per-pixel alpha fraction and un-premultiplication shared by the two 16-bit paths.
struct Rgba16Reader {
    int maxCode;
    bool hasAlpha;
    bool premultiplied;

    double alpha(const uchar *pixel) const
    {
        if (!hasAlpha)
            return 1.0;
        // Capped so that a sample above the code range cannot give an alpha over 1.
        return double(std::min<int>(sample16(pixel + 6), maxCode)) / maxCode;
    }
    double colour(const uchar *pixel, int channel, double a) const
    {
        double v = double(sample16(pixel + 2 * channel)) / maxCode;
        // Dividing by alpha restores straight colour: 10-bit 256 under alpha 512 gives 0.5. A
        // fully transparent pixel becomes black instead of dividing by zero. The result exceeds 1
        // when the colour sample is larger than its alpha, so the callers clamp it.
        if (premultiplied)
            v = a > 0 ? v / a : 0.0;
        return v;
    }
};

bool validPlane(const uchar *data, int stride, const QSize &size, int bits)
{
    // The row length is computed in 64 bits because width times 8 can overflow an int; a negative
    // stride fails here too. The range of `bits` keeps the maximum code the callers divide by
    // between 255 and 65535.
    return data && size.width() >= 1 && size.height() >= 1 && bits >= 8 && bits <= 16
        && qint64(stride) >= qint64(size.width()) * 8;
}

// Converts a linear RGBA64 image in `source` to sRGB and writes 8-bit channels into `out`, keeping the alpha
// the caller put into `out` beforehand.
bool transformWideToSrgb(QImage &wide, const QColorSpace &source, QImage &out, const CancelFlag &cancel)
{
    // The tag tells Qt how to read the samples and leaves them unchanged; the conversion after it
    // rewrites them. `wide` must have 64-bit pixels and the size of `out`, since the loop below
    // walks it by the dimensions of `out`.
    wide.setColorSpace(source);
    wide.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    if (wide.isNull())
        return false;
    for (int y = 0; y < out.height(); ++y) {
        if (isCancelled(cancel))
            return false;
        const QRgba64 *from = reinterpret_cast<const QRgba64 *>(wide.constScanLine(y));
        QRgb *to = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            to[x] = qRgba(to8(from[x].red()), to8(from[x].green()), to8(from[x].blue()), qAlpha(to[x]));
    }
    return true;
}

} // namespace

QColorSpace linearPrimariesColorSpace(int primaries)
{
    switch (primaries) {
    case 9:
        return QColorSpace(QPointF(0.3127, 0.329), QPointF(0.708, 0.292), QPointF(0.17, 0.797), QPointF(0.131, 0.046),
                           QColorSpace::TransferFunction::Linear);
    case 12:
        return QColorSpace(QColorSpace::Primaries::DciP3D65, QColorSpace::TransferFunction::Linear);
    default:
        return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Linear);
    }
}

double HeifDisplayColor::transferValue(int transferCode, double e)
{
    switch (transferCode) {
    case 16: {
        const double p = std::pow(e, 0.012683313515655966);
        // Below the curve's black point the difference turns negative, and a negative base with a
        // fractional exponent gives NaN, hence the max. At e = 1 both numerator and denominator
        // are 0.1640625, so the result is the full 10000 cd/m².
        return 10000.0 * std::pow(std::max(p - 0.8359375, 0.0) / (18.8515625 - 18.6875 * p), 6.277394636015326);
    }
    case 1:
    case 6:
    case 14:
        return e < 0.081 ? e / 4.5 : std::pow((e + 0.099) / 1.099, 1.0 / 0.45);
    case 15:
        return e < 0.08145 ? e / 4.5 : std::pow((e + 0.0993) / 1.0993, 1.0 / 0.45);
    case 4:
        return std::pow(e, 2.2);
    case 5:
        return std::pow(e, 2.8);
    case 8:
        return e;
    case 18:
        // The two pieces meet at e = 0.5, where both give about 1/12; e = 1 gives about 1.
        return e <= 0.5 ? e * e / 3.0 : (std::exp((e - 0.55991073) / 0.17883277) + 0.28466892) / 12.0;
    default:
        return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
    }
}

HeifDisplayColor::HeifDisplayColor(int primaries, int transfer, const QColorSpace &iccSpace, double peakNits)
    : primaries(primaries)
    , transfer(transfer)
    , peakNits(qBound(204.0, peakNits, 10000.0))
    , iccSpace(iccSpace)
{
    // Entry i holds the light of code i / 4095, so the ends are exactly 0 and 1. The bound on
    // peakNits above keeps it over the 203 of reference white; hdrRgba16 divides by p - 1 and
    // needs that to stay positive.
    for (int i = 0; i < kTableSize; ++i)
        transferTable[size_t(i)] = float(transferValue(transfer, double(i) / (kTableSize - 1)));
}

QImage HeifDisplayColor::sdrImage(QImage image, const CancelFlag &cancel) const
{
    if (image.isNull() || isCancelled(cancel) || isHdr())
        return QImage();
    const QColorSpace srgb(QColorSpace::SRgb);
    // A valid profile wins over the primaries and transfer codes, and the table is not used.
    if (iccSpace.isValid()) {
        image.setColorSpace(iccSpace);
        return viewerSrgbImage(std::move(image));
    }

    const bool alpha = image.hasAlphaChannel();
    // Straight alpha is needed before the tables: the curve is not linear, so applying it to
    // premultiplied colour would give wrong values at partly transparent pixels.
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();

    // Linear 16-bit value of every 8-bit code.
    std::array<quint16, 256> linear{};
    // The 256 codes are spread over the 4096 entries, with the fraction cut off: code 128 reads
    // entry 2055 and code 255 reads entry 4095.
    for (int v = 0; v < 256; ++v)
        linear[size_t(v)] = quint16(nearestClamped(double(transferTable[size_t(v * 4095 / 255)]) * 65535.0, 65535));

    const QColorSpace source = linearPrimariesColorSpace(primaries);
    if (primaries != 9 && primaries != 12) {
        // Same primaries on both sides: the transform acts on each channel alone, so one table of 256 codes
        // gives every pixel's result.
        const QColorTransform transform = source.transformationToColorSpace(srgb);
        std::array<uchar, 256> out{};
        bool identity = true;
        for (int v = 0; v < 256; ++v) {
            const QRgba64 mapped = transform.map(QRgba64::fromRgba64(linear[size_t(v)], linear[size_t(v)], linear[size_t(v)], 65535));
            out[size_t(v)] = uchar(to8(mapped.red()));
            identity = identity && out[size_t(v)] == v;
        }
        // When each code maps to itself the loop is skipped and the pixels stay untouched.
        for (int y = 0; !identity && y < image.height(); ++y) {
            if (isCancelled(cancel))
                return QImage();
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                line[x] = qRgba(out[size_t(qRed(p))], out[size_t(qGreen(p))], out[size_t(qBlue(p))], qAlpha(p));
            }
        }
    } else {
        QImage wide(image.size(), alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
        if (wide.isNull())
            return QImage();
        for (int y = 0; y < image.height(); ++y) {
            if (isCancelled(cancel))
                return QImage();
            const QRgb *from = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            QRgba64 *to = reinterpret_cast<QRgba64 *>(wide.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = from[x];
                // Multiplying by 257 stretches 0..255 exactly over 0..65535, and to8 would bring
                // it back unchanged.
                to[x] = QRgba64::fromRgba64(linear[size_t(qRed(p))], linear[size_t(qGreen(p))], linear[size_t(qBlue(p))],
                                            quint16(qAlpha(p) * 257));
            }
        }
        // `image` is both the source read above and the target here. That works because `wide`
        // already holds its colours and only its alpha is still needed.
        if (!transformWideToSrgb(wide, source, image, cancel))
            return QImage();
    }
    image.setColorSpace(srgb);
    return image;
}

QImage HeifDisplayColor::sdrRgba16(const uchar *data, int stride, const QSize &size, int bits, bool hasAlpha,
                                   bool premultiplied, const CancelFlag &cancel) const
{
    if (!validPlane(data, stride, size, bits) || isHdr() || isCancelled(cancel))
        return QImage();
    const Rgba16Reader reader{(1 << bits) - 1, hasAlpha, premultiplied};
    const bool icc = iccSpace.isValid();
    QImage out(size, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage wide(size, hasAlpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    if (out.isNull() || wide.isNull())
        return QImage();

    for (int y = 0; y < size.height(); ++y) {
        if (isCancelled(cancel))
            return QImage();
        const uchar *pixel = data + qint64(y) * stride;
        QRgba64 *to = reinterpret_cast<QRgba64 *>(wide.scanLine(y));
        QRgb *outLine = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x, pixel += 8) {
            const double a = reader.alpha(pixel);
            quint16 c[3];
            for (int ch = 0; ch < 3; ++ch) {
                const double v = qBound(0.0, reader.colour(pixel, ch, a), 1.0);
                double value;
                if (icc) {
                    // An ICC profile brings its own curve, so the samples stay encoded;
                    // linearising them here as well would apply a curve twice.
                    value = v * 65535.0;
                } else {
                    const double position = v * (kTableSize - 1);
                    // Interpolates between neighbouring entries: v = 0.5 gives position 2047.5,
                    // halfway between entries 2047 and 2048. At v = 1, k is already the last
                    // index, so the upper neighbour is held there.
                    const int k = int(position);
                    const double low = transferTable[size_t(k)];
                    const double high = transferTable[size_t(std::min(k + 1, kTableSize - 1))];
                    value = ((position - k) * (high - low) + low) * 65535.0;
                }
                c[ch] = quint16(nearestClamped(value, 65535));
            }
            to[x] = QRgba64::fromRgba64(c[0], c[1], c[2], quint16(nearestClamped(a * 65535.0, 65535)));
            // Parks just the alpha in `out`; transformWideToSrgb fills in the colours and reads
            // this alpha back.
            outLine[x] = qRgba(0, 0, 0, nearestClamped(a * 255.0, 255));
        }
    }
    if (!transformWideToSrgb(wide, icc ? iccSpace : linearPrimariesColorSpace(primaries), out, cancel))
        return QImage();
    out.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return out;
}

QImage HeifDisplayColor::hdrRgba16(const uchar *data, int stride, const QSize &size, int bits, bool hasAlpha,
                                   bool premultiplied, const CancelFlag &cancel) const
{
    if (!validPlane(data, stride, size, bits) || !isHdr() || (primaries != 1 && primaries != 9 && primaries != 12)
        || isCancelled(cancel))
        return QImage();
    QImage out(size, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return QImage();

    const Rgba16Reader reader{(1 << bits) - 1, hasAlpha, premultiplied};
    const bool hlg = transfer == 18;
    // Luminance weights of the source primaries, used for HLG alone. Each set sums to 1, so white
    // has luminance 1.
    double kr = 0.2126, kg = 0.7152, kb = 0.0722;
    if (primaries == 9) {
        kr = 0.2627; kg = 0.678; kb = 0.0593;
    } else if (primaries == 12) {
        kr = 0.228975; kg = 0.691739; kb = 0.079286;
    }
    const double p = peakNits / kReferenceWhite;
    // Chosen so that the curve below reaches exactly 1 at m = p, the peak. For 1000 cd/m², p is
    // about 4.93 and the knee about 0.525, which puts reference white (m = 1) at about 0.68.
    const double knee = (0.4 * p + 0.09) / (p - 1.0);

    for (int y = 0; y < size.height(); ++y) {
        if (isCancelled(cancel))
            return QImage();
        const uchar *pixel = data + qint64(y) * stride;
        QRgb *outLine = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x, pixel += 8) {
            const double a = reader.alpha(pixel);
            double rgb[3];
            for (int ch = 0; ch < 3; ++ch) {
                // Takes the nearest entry without interpolating. The clamp also catches colours
                // that went over 1 when alpha was divided out.
                const int index = nearestClamped(reader.colour(pixel, ch, a) * (kTableSize - 1), kTableSize - 1);
                rgb[ch] = transferTable[size_t(index)];
            }
            double r = rgb[0], g = rgb[1], b = rgb[2];
            if (hlg) {
                const double luminance = std::max(kr * r + kg * g + kb * b, 0.0);
                // Turns relative scene light into cd/m² on a display of this peak. One gain for
                // the three channels keeps their ratios. White gets the full peak; a grey of 1/12
                // at 1000 cd/m² gets a gain of about 608 and ends near 51.
                const double gain = peakNits * std::pow(luminance, 0.2);
                r *= gain;
                g *= gain;
                b *= gain;
            }
            // Moves the light to sRGB primaries while it is still linear. Each row sums to 1, so
            // greys stay grey; colours outside sRGB come out with negative channels. The
            // temporaries matter, as each row needs the old r, g and b.
            if (primaries == 12) {
                const double r2 = 1.22494 * r - 0.22494 * g;
                const double g2 = -0.042057 * r + 1.042057 * g;
                const double b2 = -0.019638 * r - 0.078636 * g + 1.098274 * b;
                r = r2; g = g2; b = b2;
            } else if (primaries == 9) {
                const double r2 = 1.660491 * r - 0.587641 * g - 0.07285 * b;
                const double g2 = -0.12455 * r + 1.1329 * g - 0.00835 * b;
                const double b2 = -0.018151 * r - 0.100579 * g + 1.11873 * b;
                r = r2; g = g2; b = b2;
            }
            r /= kReferenceWhite;
            g /= kReferenceWhite;
            b /= kReferenceWhite;
            // Compress highlights on the largest channel only, so the hue stays.
            const double m = std::max({r, g, b});
            // Light up to 0.3 of reference white passes unchanged, and the curve also gives 0.3 at
            // that point, so there is no step.
            const double mapped = m <= 0.3 ? m : ((knee + 0.6) * m - 0.09) / (knee + m);
            // Light beyond the assumed peak would map above 1, so it is capped. When no channel is
            // positive the scale is 0, which avoids a division by zero.
            const double scale = m > 0 ? std::min(mapped, 1.0) / m : 0.0;
            // The lower bound cuts off the negative channels the matrix can leave.
            r = qBound(0.0, r * scale, 1.0);
            g = qBound(0.0, g * scale, 1.0);
            b = qBound(0.0, b * scale, 1.0);
            outLine[x] = qRgba(encodeSrgb8(r), encodeSrgb8(g), encodeSrgb8(b), nearestClamped(a * 255.0, 255));
        }
    }
    out.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return out;
}
