#include "media/pngcicp.h"

#include "media/byteorder.h"
#include "media/heifdisplaycolor.h"
#include "media/mediarecords.h"

#include <QColorSpace>
#include <QFile>
#include <QRgba64>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const char kSignature[] = "\x89PNG\r\n\x1a\n";
// Colour chunks come before the image data; a file with more chunks than this in front of it is not read for them.
constexpr int kMaxChunksBeforeImageData = 4096;
constexpr double kReferenceWhite = 203.0;

bool isHdrTransfer(int transfer)
{
    return transfer == 16 || transfer == 18;
}

// Narrow-range samples (16 to 235 at 8 bits, the same scaled by 256 at 16) stretched to the full range.
void expandNarrowRange(QImage &wide, bool eightBitSamples)
{
    const double black = eightBitSamples ? 16.0 * 257 : 16.0 * 256;
    const double span = eightBitSamples ? 219.0 * 257 : 219.0 * 256;
    for (int y = 0; y < wide.height(); ++y) {
        auto *line = reinterpret_cast<QRgba64 *>(wide.scanLine(y));
        for (int x = 0; x < wide.width(); ++x) {
            const auto full = [&](quint16 v) {
                return quint16(qBound(0.0, std::round((v - black) / span * 65535.0), 65535.0));
            };
            const QRgba64 p = line[x];
            line[x] = QRgba64::fromRgba64(full(p.red()), full(p.green()), full(p.blue()), p.alpha());
        }
    }
}

} // namespace

bool PngCicp::isUsable() const
{
    if (primaries < 0 || transfer < 0 || matrix != 0)
        return false;
    // The tone mapping knows the primaries of BT.709, BT.2020 and Display P3 only.
    return !isHdrTransfer(transfer) || primaries == 1 || primaries == 9 || primaries == 12;
}

void readCicpChunk(const uchar *data, quint32 length, PngCicp *cicp)
{
    if (length != 4 || data[3] > 1)
        return;
    cicp->primaries = data[0];
    cicp->transfer = data[1];
    cicp->matrix = data[2];
    cicp->fullRange = data[3] == 1;
}

void readCllChunk(const uchar *data, quint32 length, PngCicp *cicp)
{
    if (length != 8)
        return;
    // In units of 0.0001 cd/m². As for HEIF: a level at or below SDR white says nothing useful.
    const double maxContentLight = byte_order::be32(reinterpret_cast<const char *>(data)) / 10000.0;
    cicp->peakNits = maxContentLight > kReferenceWhite ? std::min(maxContentLight, 10000.0) : 1000.0;
}

PngCicp readPngCicp(const QString &path)
{
    PngCicp cicp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray(kSignature, 8))
        return cicp;
    for (int count = 0; count < kMaxChunksBeforeImageData; ++count) {
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            break;
        const quint32 length = byte_order::be32(header.constData());
        const QByteArray type = header.mid(4);
        if (type == "IDAT" || type == "IEND" || length > 0x7fffffffu)
            break;
        if ((type == "cICP" && length == 4) || (type == "cLLi" && length == 8)) {
            const QByteArray body = file.read(qint64(length) + 4);
            if (body.size() != qint64(length) + 4)
                break;
            const auto *bytes = reinterpret_cast<const uchar *>(body.constData());
            uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type.constData()), 4);
            crc = crc32(crc, bytes, length);
            if (quint32(crc) != byte_order::be32(body.constData() + length))
                continue;
            if (type == "cICP")
                readCicpChunk(bytes, length, &cicp);
            else
                readCllChunk(bytes, length, &cicp);
        } else if (!file.seek(file.pos() + qint64(length) + 4)) {
            break;
        }
    }
    return cicp;
}

QImage pngCicpToSrgb(QImage image, const PngCicp &cicp, const CancelFlag &cancel)
{
    if (image.isNull() || isCancelled(cancel))
        return QImage();
    const HeifDisplayColor colour(cicp.primaries, cicp.transfer, QColorSpace(), cicp.peakNits);
    const bool eightBitSamples = image.depth() <= 32;
    if (eightBitSamples && !colour.isHdr() && cicp.fullRange)
        return colour.sdrImage(std::move(image), cancel);
    // Wide: 16-bit samples keep their precision, and 8-bit ones are widened for the mapping's 16-bit paths,
    // which take interleaved little-endian R, G, B, A samples: QImage's RGBA64 layout on this byte order.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGBA64 pixels are read as little-endian samples");
    const bool alpha = image.hasAlphaChannel();
    QImage wide = std::move(image).convertToFormat(QImage::Format_RGBA64);
    if (wide.isNull())
        return QImage();
    if (!cicp.fullRange)
        expandNarrowRange(wide, eightBitSamples);
    if (colour.isHdr())
        return colour.hdrRgba16(wide.constBits(), int(wide.bytesPerLine()), wide.size(), 16, alpha, false, cancel);
    return colour.sdrRgba16(wide.constBits(), int(wide.bytesPerLine()), wide.size(), 16, alpha, false, cancel);
}

QImage pngReaderImageToSrgb(const QString &path, QImage image, const CancelFlag &cancel)
{
    if (image.isNull())
        return image;
    const PngCicp cicp = readPngCicp(path);
    if (cicp.isUsable())
        return pngCicpToSrgb(std::move(image), cicp, cancel);
    return viewerSrgbImage(std::move(image));
}
