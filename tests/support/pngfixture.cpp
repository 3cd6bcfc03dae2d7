/*
 * Builds PNG files byte by byte. write() assembles the signature and header chunks in memory, then
 * passes rows one at a time through a single zlib stream whose output goes to disk as IDAT chunks,
 * so neither the picture nor its compressed data is held whole. The rows come from the picture's
 * callback in the PNG's own sample layout; an interlaced picture has them made again for each pass
 * and thinned out. Image data cut short on purpose ends the file without IEND and still counts as
 * success.
 */
#include "pngfixture.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace png_fixture {

namespace {

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

QByteArray deflated(const QByteArray &data)
{
    // compressBound() gives the worst-case size; compress2() then sets size to the bytes it used,
    // and the array is cut down to that.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 9);
    out.resize(int(size));
    return out;
}

// Streams the deflated image data into IDAT chunks of at most 256 KiB, honouring a truncation point.
class IdatWriter
{
public:
    IdatWriter(QFile &file, int level, qint64 truncateAfter)
        : m_file(file)
        , m_limit(truncateAfter)
    {
        // Zeroed allocator fields make zlib use its own malloc and free; deflateInit() reads them,
        // so the clearing has to come first.
        std::memset(&m_stream, 0, sizeof m_stream);
        deflateInit(&m_stream, level);
        m_out.resize(1 << 18);
    }
    ~IdatWriter() { deflateEnd(&m_stream); }

    bool truncated() const { return m_truncated; }

    // Compresses `size` bytes behind what m_out already holds. Output stays there between calls,
    // so one IDAT usually spans many rows; it is written out when the buffer is full or, with
    // `finish`, when the stream has ended. False means that writing to the file failed.
    bool add(const char *data, int size, bool finish)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_stream.avail_in = uInt(size);
        int status = Z_OK;
        do {
            m_stream.next_out = reinterpret_cast<Bytef *>(m_out.data() + m_pending);
            m_stream.avail_out = uInt(m_out.size() - m_pending);
            status = deflate(&m_stream, finish ? Z_FINISH : Z_NO_FLUSH);
            m_pending = m_out.size() - int(m_stream.avail_out);
            if (m_pending == m_out.size() || (finish && status == Z_STREAM_END)) {
                if (!flushChunk())
                    return false;
            }
        } while (m_stream.avail_in > 0 || (finish && status != Z_STREAM_END));
        return true;
    }

private:
    bool flushChunk()
    {
        if (m_truncated || m_pending == 0)
            return true;
        int size = m_pending;
        // The limit counts compressed bytes over all IDATs, without chunk headers and CRCs; a
        // negative one means no limit. With a limit of 300000 the first full chunk of 262144 bytes
        // goes out whole and the second is cut to 37856. The shortened chunk still gets a matching
        // length and CRC, so only the zlib stream inside it is incomplete.
        if (m_limit >= 0 && m_written + size >= m_limit) {
            size = int(m_limit - m_written);
            m_truncated = true;
        }
        m_pending = 0;
        if (size <= 0)
            return true;
        const QByteArray bytes = chunk("IDAT", QByteArray::fromRawData(m_out.constData(), size));
        m_written += size;
        return m_file.write(bytes) == bytes.size();
    }

    QFile &m_file;
    z_stream m_stream;
    QByteArray m_out;
    // Bytes at the front of m_out that no chunk has taken yet; deflate() continues writing behind
    // them.
    int m_pending = 0;
    qint64 m_written = 0;
    qint64 m_limit;
    bool m_truncated = false;
};

// One Adam7 pass: the first column and row it takes, then its steps across and down.
struct Pass {
    int x0, y0, dx, dy;
};

} // namespace

int channels(int colorType)
{
    switch (colorType) {
    case Grey:
    case Palette:
        return 1;
    case GreyAlpha:
        return 2;
    case Rgb:
        return 3;
    default:
        return 4;
    }
}

int rowBytes(const Picture &picture)
{
    // Rounds up to whole bytes: 5 grey pixels of 1 bit give (5 + 7) / 8 = 1. The product is taken
    // in 64 bits because the bit count of a very wide row can exceed an int.
    return int((qint64(picture.width) * channels(picture.colorType) * picture.bitDepth + 7) / 8);
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray body = type + data;
    // The CRC covers the type and the data but not the length, and the length counts the data
    // alone.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    return be32(quint32(data.size())) + body + be32(crc);
}

QByteArray overdeclaredChunkPng(const QByteArray &type, quint32 declaredLength, bool afterImageData)
{
    // The false length goes over the first four bytes of a finished empty chunk. Its CRC stays
    // correct, since the length is not part of it.
    QByteArray overdeclared = chunk(type, QByteArray());
    qToBigEndian(declaredLength, reinterpret_cast<uchar *>(overdeclared.data()));
    const QByteArray header = chunk("IHDR", be32(1) + be32(1) + QByteArray("\x08\0\0\0\0", 5));
    QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + header;
    if (afterImageData)
        bytes += chunk("IDAT", deflated(QByteArray("\0\x80", 2)));
    return bytes + overdeclared + chunk("IEND", QByteArray());
}

void putSample(QByteArray &row, int index, int depth, int value)
{
    uchar *bytes = reinterpret_cast<uchar *>(row.data());
    if (depth == 16) {
        bytes[index * 2] = uchar(value >> 8);
        bytes[index * 2 + 1] = uchar(value);
    } else if (depth == 8) {
        bytes[index] = uchar(value);
    } else {
        // For index 5 at depth 2, bit is 10, so the sample goes into byte 1, shifted left by 8 - 2
        // - 2 = 4. The value is ORed in unmasked: it must fit in `depth` bits or it spills into
        // its neighbours.
        const int bit = index * depth;
        bytes[bit / 8] |= uchar(value << (8 - depth - bit % 8));
    }
}

QRgb patternPixel(int x, int y, bool withAlpha)
{
    const int alpha = withAlpha ? (x * 3 + y * 5) % 256 : 255;
    return qRgba((x * 7 + y * 3) & 0xff, ((x * 5) ^ (y * 11)) & 0xff, (x + y * 13) & 0xff, alpha);
}

std::function<void(int, QByteArray &)> patternRows(int width, bool withAlpha)
{
    // The lambda writes 3 or 4 bytes a pixel without checking the row's size, so `withAlpha` has
    // to agree with the picture's colour type and the depth has to be 8.
    return [width, withAlpha](int y, QByteArray &row) {
        uchar *p = reinterpret_cast<uchar *>(row.data());
        for (int x = 0; x < width; ++x) {
            const QRgb c = patternPixel(x, y, withAlpha);
            *p++ = uchar(qRed(c));
            *p++ = uchar(qGreen(c));
            *p++ = uchar(qBlue(c));
            if (withAlpha)
                *p++ = uchar(qAlpha(c));
        }
    };
}

Picture patternPicture(int width, int height, bool withAlpha)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = withAlpha ? Rgba : Rgb;
    picture.rows = patternRows(width, withAlpha);
    return picture;
}

// Sets `error` only when the file cannot be opened; a failed write returns false and leaves it
// untouched, with the partial file still on disk.
bool write(const QString &path, const Picture &picture, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray head("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr = be32(quint32(picture.width)) + be32(quint32(picture.height));
    ihdr.append(char(picture.bitDepth));
    ihdr.append(char(picture.colorType));
    ihdr.append('\0');
    ihdr.append('\0');
    ihdr.append(char(picture.interlaced ? 1 : 0));
    head += chunk("IHDR", ihdr);
    head += picture.chunksAfterHeader;
    if (!picture.iccProfile.isEmpty())
        head += chunk("iCCP", QByteArray("test profile", 12) + QByteArray(2, '\0') + deflated(picture.iccProfile));
    if (!picture.palette.isEmpty()) {
        QByteArray plte;
        QByteArray alphas;
        bool translucent = false;
        for (QRgb c : picture.palette) {
            plte.append(char(qRed(c)));
            plte.append(char(qGreen(c)));
            plte.append(char(qBlue(c)));
            alphas.append(char(qAlpha(c)));
            translucent = translucent || qAlpha(c) < 255;
        }
        head += chunk("PLTE", plte);
        // Palette alphas give way to an explicit transparency payload, so that the file never gets
        // two tRNS chunks from here. Either way tRNS comes after PLTE and before the image data,
        // as PNG requires.
        if (translucent && picture.transparency.isEmpty())
            head += chunk("tRNS", alphas);
    }
    if (!picture.transparency.isEmpty())
        head += chunk("tRNS", picture.transparency);
    head += picture.chunksBeforeImageData;
    if (file.write(head) != head.size())
        return false;
    // A limit of 0 is handled apart because IdatWriter drops a chunk cut to nothing and would
    // leave no IDAT at all.
    if (picture.truncateImageDataAfter == 0) {
        // Only the header: an empty IDAT tells readers where the image data would begin.
        const QByteArray idat = chunk("IDAT", QByteArray());
        return file.write(idat) == idat.size();
    }

    const int bytesPerRow = rowBytes(picture);
    QByteArray row(bytesPerRow, '\0');
    QByteArray line(bytesPerRow + 1, '\0'); // filter byte 0 (none), then the samples
    IdatWriter idat(file, picture.compressionLevel, picture.truncateImageDataAfter);
    // The row is cleared each time because putSample() ORs small samples into it and would
    // otherwise mix in those of the row before. Without a callback all samples are 0.
    auto fillRow = [&](int y) {
        row.fill('\0');
        if (picture.rows)
            picture.rows(y, row);
    };

    if (!picture.interlaced) {
        for (int y = 0; y < picture.height && !idat.truncated(); ++y) {
            fillRow(y);
            std::memcpy(line.data() + 1, row.constData(), size_t(bytesPerRow));
            if (!idat.add(line.constData(), line.size(), false))
                return false;
        }
    } else {
        const int pixelBits = channels(picture.colorType) * picture.bitDepth;
        const Pass passes[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const Pass &pass : passes) {
            // Rounds up the number of pixels the pass takes. For the second pass, a width of 5
            // gives (5 - 4 + 7) / 8 = 1 and a width of 4 gives 0. An empty pass is skipped whole,
            // as PNG stores no filter bytes for it.
            const int w = (picture.width - pass.x0 + pass.dx - 1) / pass.dx;
            const int h = (picture.height - pass.y0 + pass.dy - 1) / pass.dy;
            if (w <= 0 || h <= 0)
                continue;
            QByteArray sub(int((qint64(w) * pixelBits + 7) / 8) + 1, '\0');
            for (int j = 0; j < h; ++j) {
                // The callback sees the same y in several passes and not in rising order: a
                // picture 8 x 8 asks for row 0 four times. It must give the same samples each
                // time.
                fillRow(pass.y0 + j * pass.dy);
                sub.fill('\0');
                if (pixelBits >= 8) {
                    const int pixelBytes = pixelBits / 8;
                    for (int i = 0; i < w; ++i)
                        std::memcpy(sub.data() + 1 + i * pixelBytes,
                                    row.constData() + (pass.x0 + i * pass.dx) * pixelBytes, size_t(pixelBytes));
                } else {
                    // Sub-byte samples are packed from the most significant bit in the pass's rows too.
                    const int mask = (1 << pixelBits) - 1;
                    // At 2 bits in the sixth pass, i = 2 reads x = 5: from is 10, so byte 1
                    // shifted right by 4. It lands at to = 4, in byte 0 shifted left by 2.
                    for (int i = 0; i < w; ++i) {
                        const int from = (pass.x0 + i * pass.dx) * pixelBits;
                        const int value = (uchar(row[from / 8]) >> (8 - pixelBits - from % 8)) & mask;
                        const int to = i * pixelBits;
                        sub[1 + to / 8] = char(uchar(sub[1 + to / 8]) | (value << (8 - pixelBits - to % 8)));
                    }
                }
                if (!idat.add(sub.constData(), sub.size(), false))
                    return false;
            }
        }
    }
    // deflate() holds data back until it is told to finish, so this call brings out the rest of
    // the stream and the last IDAT.
    if (!idat.add(nullptr, 0, true))
        return false;
    if (idat.truncated())
        return true;
    QByteArray tail = picture.chunksAfterImageData + chunk("IEND", QByteArray());
    return file.write(tail) == tail.size();
}

} // namespace png_fixture
