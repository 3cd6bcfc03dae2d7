// A phone's HDR gain map beside its photo: the gain that leaves the picture as it is, read from the map's own
// metadata, and the map coded again with that gain under what was drawn, its other blocks kept.

#include "editor/savedmetadatainternal.h"

#include "editor/picturecopies.h"
#include "media/byteorder.h"
#include "media/jpegdecode.h"
#include "media/jpegencode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace saved_metadata::detail {

namespace {

// A picture's own XMP, parsed; empty when it has none.
Exiv2::XmpData xmpOf(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    const blocks::JpegSegments segments = blocks::readJpegSegments(&buffer);
    Exiv2::XmpData xmp;
    try {
        if (!segments.xmp.isEmpty() && Exiv2::XmpParser::decode(xmp, segments.xmp.toStdString()) != 0)
            xmp.clear();
    } catch (const std::exception &) {
        xmp.clear();
    }
    return xmp;
}

// The stored value of a gain map that leaves the picture as it is (a gain of 1, log2 0), per channel, from its
// parameters: v = clamp((0 - min) / (max - min), 0, 1) ^ gamma, each of min, max and gamma one value or one per
// channel.
std::array<int, 3> neutralValues(const std::array<double, 3> &min, const std::array<double, 3> &max,
                                 const std::array<double, 3> &gamma)
{
    std::array<int, 3> values{};
    for (int c = 0; c < 3; ++c) {
        const double range = max[c] - min[c];
        double v = range > 0 ? std::clamp((0.0 - min[c]) / range, 0.0, 1.0) : 0.0;
        if (gamma[c] > 0)
            v = std::pow(v, gamma[c]);
        values[c] = int(std::lround(v * 255.0));
    }
    return values;
}

// The gain map's parameters from its own hdrgm XMP: GainMapMax is required, GainMapMin is 0 and Gamma 1 when
// not given.
std::optional<std::array<int, 3>> neutralFromXmp(const Exiv2::XmpData &xmp)
{
    std::array<double, 3> min{0, 0, 0}, max{0, 0, 0}, gamma{1, 1, 1};
    bool hasMax = false;
    const auto take = [](const Exiv2::Xmpdatum &datum, std::array<double, 3> *values) {
        const long count = datum.count();
        if (count <= 0)
            return false;
        for (int c = 0; c < 3; ++c) {
            const std::string text = datum.toString(count >= 3 ? c : 0);
            try {
                (*values)[c] = std::stod(text);
            } catch (const std::exception &) {
                return false;
            }
        }
        return true;
    };
    for (const Exiv2::Xmpdatum &datum : xmp) {
        if (namespaceOf(datum) != kGainMapNamespace)
            continue;
        const std::string name = datum.tagName();
        if (name == "GainMapMin" && !take(datum, &min))
            return std::nullopt;
        if (name == "GainMapMax") {
            if (!take(datum, &max))
                return std::nullopt;
            hasMax = true;
        }
        if (name == "Gamma" && !take(datum, &gamma))
            return std::nullopt;
    }
    if (!hasMax)
        return std::nullopt;
    return neutralValues(min, max, gamma);
}

// The same from the binary ISO 21496-1 metadata of the gain map's APP2 (big-endian): the versions, the flags
// (multi-channel 0x80, a common denominator 0x08), the headrooms, then per channel the log2 minimum and maximum
// gain, the gamma and the two offsets, as fractions.
std::optional<std::array<int, 3>> neutralFromIso(const QByteArray &payload)
{
    const QByteArray data = payload.mid(kIsoGainMapSignature.size());
    int at = 0;
    bool ok = true;
    const auto u32 = [&]() -> quint32 {
        if (at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        const quint32 value = byte_order::be32(data, at);
        at += 4;
        return value;
    };
    if (data.size() < 5 || data[0] != 0 || data[1] != 0)
        return std::nullopt;
    at = 4;
    const uchar flags = uchar(data[at++]);
    const int channels = flags & 0x80 ? 3 : 1;
    const bool common = flags & 0x08;
    std::array<double, 3> min{}, max{}, gamma{};
    if (common) {
        const quint32 denominator = u32();
        u32(); // the base rendition's headroom
        u32(); // the alternate rendition's
        for (int c = 0; c < channels && ok; ++c) {
            min[c] = qint32(u32());
            max[c] = qint32(u32());
            gamma[c] = u32();
            u32();
            u32(); // the offsets
            if (denominator == 0)
                return std::nullopt;
            min[c] /= denominator;
            max[c] /= denominator;
            gamma[c] /= denominator;
        }
    } else {
        for (int i = 0; i < 4; ++i)
            u32(); // both headrooms, as fractions
        for (int c = 0; c < channels && ok; ++c) {
            const qint32 minN = qint32(u32());
            const quint32 minD = u32();
            const qint32 maxN = qint32(u32());
            const quint32 maxD = u32();
            const quint32 gammaN = u32();
            const quint32 gammaD = u32();
            for (int i = 0; i < 4; ++i)
                u32(); // the offsets
            if (minD == 0 || maxD == 0 || gammaD == 0)
                return std::nullopt;
            min[c] = double(minN) / minD;
            max[c] = double(maxN) / maxD;
            gamma[c] = double(gammaN) / gammaD;
        }
    }
    if (!ok)
        return std::nullopt;
    for (int c = channels; c < 3; ++c) {
        min[c] = min[0];
        max[c] = max[0];
        gamma[c] = gamma[0];
    }
    return neutralValues(min, max, gamma);
}

} // namespace

QImage touchedCells(const QImage &touched, const QSize &map)
{
    QImage cells(map, QImage::Format_Grayscale8);
    if (cells.isNull() || touched.isNull())
        return QImage();
    cells.fill(0);
    const int width = touched.width(), height = touched.height();
    for (int y = 0; y < height; ++y) {
        const uchar *line = touched.constScanLine(y);
        const int row = int(qint64(y) * map.height() / height);
        uchar *cellLine = cells.scanLine(row);
        for (int x = 0; x < width; ++x) {
            if (line[x] != 0)
                cellLine[qint64(x) * map.width() / width] = 255;
        }
    }
    QImage grown = cells.copy();
    for (int y = 0; y < map.height(); ++y) {
        const uchar *line = cells.constScanLine(y);
        for (int x = 0; x < map.width(); ++x) {
            if (line[x] == 0)
                continue;
            for (int dy = std::max(0, y - 1); dy <= std::min(map.height() - 1, y + 1); ++dy) {
                uchar *to = grown.scanLine(dy);
                for (int dx = std::max(0, x - 1); dx <= std::min(map.width() - 1, x + 1); ++dx)
                    to[dx] = 255;
            }
        }
    }
    return grown;
}

const QByteArray kIsoGainMapSignature("urn:iso:std:iso:ts:21496:-1\0", 28);

bool isIsoGainMapSegment(const QByteArray &segment)
{
    return segment.size() > 4 && uchar(segment[1]) == 0xe2 && segment.mid(4).startsWith(kIsoGainMapSignature);
}

std::optional<std::array<int, 3>> neutralGain(const QByteArray &map)
{
    std::optional<std::array<int, 3>> neutral = neutralFromXmp(xmpOf(map));
    for (const QByteArray &segment : describingSegments(map)) {
        if (!neutral && isIsoGainMapSegment(segment))
            neutral = neutralFromIso(segment.mid(4));
    }
    return neutral;
}

void fillCells(QImage *picture, const QImage &cells, const std::array<int, 3> &values)
{
    const QRgb value = qRgb(values[0], values[1], values[2]);
    for (int y = 0; y < picture->height() && y < cells.height(); ++y) {
        const uchar *mask = cells.constScanLine(y);
        auto *line = reinterpret_cast<QRgb *>(picture->scanLine(y));
        for (int x = 0; x < picture->width() && x < cells.width(); ++x) {
            if (mask[x] != 0)
                line[x] = value;
        }
    }
}

QByteArray remadeGainMap(const QByteArray &map, const QImage &touched)
{
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(map);
    if (!coding.valid || coding.ink || coding.size.isEmpty()) {
        qWarning() << "Photo metadata: a gain map that cannot be coded again:" << coding.error;
        return QByteArray();
    }
    // Its cells, its pixels and its coefficients are all of the size it declares.
    if (!picture_copies::fitsBeside(coding.size, touched.size())) {
        qWarning() << "Photo metadata: a gain map of" << coding.size << "beside a photo of" << touched.size();
        return QByteArray();
    }
    const std::optional<std::array<int, 3>> neutral = neutralGain(map);
    const QByteArrayList segments = describingSegments(map);
    if (!neutral) {
        qWarning("Photo metadata: a gain map without parameters that say which gain leaves the picture alone");
        return QByteArray();
    }
    const QImage cells = touchedCells(touched, coding.size);
    if (cells.isNull())
        return QByteArray();
    jpeg_decode::Request request;
    request.applyOrientation = false;
    request.maxPixels = qint64(coding.size.width()) * coding.size.height();
    const jpeg_decode::Result decoded = jpeg_decode::decode(map, request, CancelFlag());
    if (decoded.image.size() != coding.size)
        return QByteArray();
    // The stored values as they are: a gain map is no colour picture.
    QImage picture = decoded.image.convertToFormat(QImage::Format_RGB32);
    picture.setColorSpace(QColorSpace());
    fillCells(&picture, cells, *neutral);
    QByteArray coded;
    QString error;
    if (!jpeg_encode::encodeKeepingBlocks(map, picture, QPoint(0, 0), cells, &coded, &error)) {
        qWarning() << "Photo metadata: the gain map could not be coded again:" << error;
        return QByteArray();
    }
    blocks::insertJpegSegments(&coded, segments.join());
    return coded;
}

} // namespace saved_metadata::detail
