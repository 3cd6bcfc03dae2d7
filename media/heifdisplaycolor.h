#pragma once

#include "media/cancelflag.h"

#include <QColorSpace>
#include <QImage>
#include <QSize>

#include <array>

// Turns the RGB samples libheif delivers into 8-bit sRGB: linearises them with the transfer function the
// image's NCLX profile names (or trusts an embedded ICC profile), converts the primaries to sRGB and maps
// HDR content (PQ or HLG) down to standard dynamic range. Built once per decoded image.
class HeifDisplayColor
{
public:
    HeifDisplayColor(int primaries, int transfer, const QColorSpace &iccSpace, double peakNits);

    int primaries = 1;
    int transfer = 13;
    double peakNits = 1000;
    QColorSpace iccSpace;
    std::array<float, 4096> transferTable{};

    bool isHdr() const { return transfer == 16 || transfer == 18; }

    // An 8-bit image (any 32-bit RGB(A) layout, premultiplied or not) brought to sRGB; null for a null input, a set token
    // or an HDR transfer.
    QImage sdrImage(QImage image, const CancelFlag &cancel) const;
    // Interleaved little-endian 16-bit RGBA planes (8 bytes a pixel) of `bits` significant bits. The result
    // is ARGB32 (with alpha) or RGB32 in sRGB with straight alpha, or null on bad input or cancellation.
    QImage sdrRgba16(const uchar *data, int stride, const QSize &size, int bits, bool hasAlpha, bool premultiplied,
                     const CancelFlag &cancel) const;
    QImage hdrRgba16(const uchar *data, int stride, const QSize &size, int bits, bool hasAlpha, bool premultiplied,
                     const CancelFlag &cancel) const;

    // Linear light of the code value e (0..1) for an NCLX transfer characteristics code: cd/m² for PQ,
    // relative scene light for HLG, relative display light otherwise.
    static double transferValue(int transferCode, double e);
};

// The linear-light colour space of SDR samples with the given NCLX primaries: BT.2020 (9), Display P3 (12),
// else sRGB / BT.709.
QColorSpace linearPrimariesColorSpace(int primaries);
