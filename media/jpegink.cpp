// A JPEG of ink values (CMYK or YCCK): whether a copy can keep them, and what is drawn on it given ink through
// the file's own profile.

#include "media/jpegencode.h"

#include "media/jpegmarkers.h"

#include <QBuffer>

#include <algorithm>

#include <lcms2.h>

namespace jpeg_encode {

bool losesInk(const QByteArray &document)
{
    if (!document.startsWith("\xff\xd8"))
        return false;
    QBuffer buffer;
    buffer.setData(document);
    if (!buffer.open(QIODevice::ReadOnly) || jpeg_markers::frameComponents(buffer) != 4)
        return false;
    const Coding coding = readCoding(document);
    if (!coding.valid || !coding.ink)
        return true;
    const QByteArray profile = embeddedProfile(document);
    return !profile.isEmpty() && !InkConversion(profile).isValid();
}

InkConversion::InkConversion(const QByteArray &cmykProfile)
{
    if (cmykProfile.isEmpty())
        return;
    m_valid = false;
    cmsHPROFILE cmyk = cmsOpenProfileFromMem(cmykProfile.constData(), cmsUInt32Number(cmykProfile.size()));
    if (!cmyk)
        return;
    if (cmsGetColorSpace(cmyk) == cmsSigCmykData) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        const cmsUInt32Number input = TYPE_BGRA_8;
#else
        const cmsUInt32Number input = TYPE_ARGB_8;
#endif
        // Inverted ink, as the decoder takes it back.
        for (const cmsUInt32Number intent : {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC}) {
            if (srgb && !m_transform && cmsIsIntentSupported(cmyk, intent, LCMS_USED_AS_OUTPUT))
                m_transform = cmsCreateTransform(srgb, input, cmyk, TYPE_CMYK_8_REV, intent, 0);
        }
        if (srgb)
            cmsCloseProfile(srgb);
    }
    cmsCloseProfile(cmyk);
    m_valid = m_transform != nullptr;
}

InkConversion::~InkConversion()
{
    if (m_transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

void InkConversion::convert(const QRgb *from, uchar *to, int count) const
{
    if (m_transform) {
        cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), from, to, cmsUInt32Number(count));
        return;
    }
    if (!m_valid)
        return;
    // The decoder shows stored (inverted) c, m, y, k as k * c / 255 and so on: the brightest channel is k,
    // and each channel over it its ink.
    for (int i = 0; i < count; ++i, to += 4) {
        const int r = qRed(from[i]), g = qGreen(from[i]), b = qBlue(from[i]);
        const int k = std::max(r, std::max(g, b));
        to[0] = uchar(k ? (r * 255 + k / 2) / k : 255);
        to[1] = uchar(k ? (g * 255 + k / 2) / k : 255);
        to[2] = uchar(k ? (b * 255 + k / 2) / k : 255);
        to[3] = uchar(k);
    }
}

QImage inkWhereTouched(const QImage &ink, const QImage &rgb, const QImage &touched, const InkConversion &conversion)
{
    if (ink.size() != rgb.size() || ink.size() != touched.size() || ink.depth() != 32
        || touched.format() != QImage::Format_Grayscale8 || !conversion.isValid())
        return QImage();
    QImage result = ink.copy();
    // Rows of 32-bit pixels to read the colours from, as the coder reads a picture.
    const bool rows = rgb.format() == QImage::Format_RGB32 || rgb.format() == QImage::Format_ARGB32
        || rgb.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage colours = rows ? rgb : rgb.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        const uchar *mask = touched.constScanLine(y);
        const auto *from = reinterpret_cast<const QRgb *>(colours.constScanLine(y));
        uchar *to = result.scanLine(y);
        for (int x = 0; x < result.width();) {
            if (!mask[x]) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < result.width() && mask[end])
                ++end;
            conversion.convert(from + x, to + 4 * x, end - x);
            x = end;
        }
    }
    return result;
}

} // namespace jpeg_encode
