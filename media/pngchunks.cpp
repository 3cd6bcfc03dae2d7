#include "media/pngchunks.h"

#include "media/byteorder.h"

#include <QFile>

namespace {

// Far more than any real PNG holds (one IDAT per row of the largest accepted image is 262,144 chunks), and a
// bound on the walk for a file made of nothing but tiny chunks.
constexpr int kMaxChunks = 1 << 20;
constexpr qint64 kWindowSize = 4096;
constexpr qint64 kChunkFrame = 12; // length, type and CRC

const char kSignature[] = "\x89PNG\r\n\x1a\n";

// Chunk headers read through a small window, so that runs of small chunks cost one read.
class HeaderReader
{
public:
    explicit HeaderReader(QFile &file)
        : m_file(file)
    {
    }

    // The 8 bytes at `offset`, or null when they cannot be read.
    const char *at(qint64 offset)
    {
        if (offset < m_start || offset + 8 > m_start + m_window.size()) {
            if (!m_file.seek(offset))
                return nullptr;
            m_window = m_file.read(kWindowSize);
            m_start = offset;
        }
        if (offset + 8 > m_start + m_window.size())
            return nullptr;
        return m_window.constData() + (offset - m_start);
    }

private:
    QFile &m_file;
    QByteArray m_window;
    qint64 m_start = 0;
};

} // namespace

QString pngChunkLengthError(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.read(8) != QByteArray(kSignature, 8))
        return {};
    const qint64 size = file.size();
    HeaderReader reader(file);
    qint64 offset = 8;
    for (int count = 0; size - offset >= 8; ++count) {
        if (count >= kMaxChunks)
            return QStringLiteral("PNG has too many chunks");
        const char *header = reader.at(offset);
        if (!header)
            return {}; // the decoders meet the same read failure and report it
        const qint64 length = byte_order::be32(header);
        const QByteArray type(header + 4, 4);
        const qint64 end = offset + kChunkFrame + length;
        // Bit 5 of the first type byte (a lower-case letter) marks a chunk a decoder may do without.
        const bool ancillary = (uchar(type.at(0)) & 0x20) != 0;
        if (ancillary && end > size)
            return QStringLiteral("PNG ancillary chunk runs past the end of the file");
        if (ancillary && length > kMaxPngAncillaryChunkBytes)
            return QStringLiteral("PNG ancillary chunk is too large");
        if (end > size || type == "IEND")
            return {};
        offset = end;
    }
    return {};
}

bool pngMisreadByQt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray(kSignature, 8))
        return false;
    const QByteArray header = file.read(25); // IHDR: length, type, 13 bytes of data, CRC
    if (header.size() != 25 || header.mid(4, 4) != "IHDR")
        return false;
    const int bitDepth = uchar(header.at(16));
    const int colourType = uchar(header.at(17));
    const bool keyedRgb16 = bitDepth == 16 && colourType == 2;
    const bool palette = colourType == 3 && bitDepth <= 8;
    if (!keyedRgb16 && !palette)
        return false;
    // The tRNS and PLTE chunks sit between the header and the image data.
    HeaderReader reader(file);
    qint64 offset = 8 + 25;
    for (int count = 0; count < kMaxChunks; ++count) {
        const char *chunkHeader = reader.at(offset);
        if (!chunkHeader)
            return false;
        const QByteArray type(chunkHeader + 4, 4);
        const qint64 length = byte_order::be32(chunkHeader);
        if (keyedRgb16 && type == "tRNS")
            return true;
        if (palette && type == "PLTE")
            return length / 3 < (qint64(1) << bitDepth);
        if (type == "IDAT" || type == "IEND")
            return false;
        offset += kChunkFrame + length;
    }
    return false;
}
