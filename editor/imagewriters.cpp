/*
 * Turns a picture into the bytes of a file in memory, by one of three paths that encode() chooses
 * between. A BMP with a pixel less than opaque is put together here field by field, a WebP asked
 * for without loss goes to libwebp directly, and the rest is left to QImageWriter. The paths that
 * can fail return false with a text in the error string. No state is kept between calls.
 */
#include "editor/imagewriters.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>

#include <webp/encode.h>
#include <webp/mux.h>

#include <limits>
#include <memory>

namespace image_writers {

namespace {

// Low byte first whatever the machine's own order, as BMP fields are stored: 0x1234 comes out as
// 34 12.
void put16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char(value >> 8));
}

void put32(QByteArray &bytes, quint32 value)
{
    put16(bytes, quint16(value & 0xffff));
    put16(bytes, quint16(value >> 16));
}

// An alpha channel alone does not count: a picture whose pixels all have alpha 255 is opaque here.
// The scan stops at the first pixel below that.
bool hasTransparency(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return false;
    const QImage argb = picture.format() == QImage::Format_ARGB32 ? picture
                                                                 : picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return true;
        }
    }
    return false;
}

bool withQtWriter(const QImage &picture, const QByteArray &format, int quality, QByteArray *encoded, QString *error)
{
    encoded->clear();
    // Room for the raw pixels up front: a large file grown step by step would be copied over and over, and
    // the room it does not fill is never touched.
    encoded->reserve(int(qMin<qint64>(qint64(picture.sizeInBytes()) + (1 << 20), std::numeric_limits<int>::max() / 2)));
    QBuffer buffer(encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (writer.write(picture))
        return true;
    *error = writer.errorString();
    return false;
}

// WebPPictureFree releases the pixel memory held by the picture but not the struct itself, which
// comes from new; both have to go, in this order.
struct PictureDeleter {
    void operator()(WebPPicture *picture) const
    {
        WebPPictureFree(picture);
        delete picture;
    }
};

struct MuxDeleter {
    void operator()(WebPMux *mux) const { WebPMuxDelete(mux); }
};

} // namespace

// Four bytes a pixel make each row a multiple of four long, so the rows need no padding. A 2x2
// picture has 16 bytes of pixels, which start at byte 138, in a file of 154.
QByteArray bmpWithAlpha(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const quint32 rowBytes = quint32(argb.width()) * 4;
    const quint32 pixelBytes = rowBytes * quint32(argb.height());
    constexpr quint32 kFileHeader = 14, kInfoHeader = 124;
    QByteArray bytes;
    bytes.reserve(int(kFileHeader + kInfoHeader + pixelBytes));
    bytes.append("BM");
    put32(bytes, kFileHeader + kInfoHeader + pixelBytes);
    put32(bytes, 0);
    put32(bytes, kFileHeader + kInfoHeader);
    // The version 5 information header: bit fields with an alpha mask, in sRGB.
    put32(bytes, kInfoHeader);
    put32(bytes, quint32(argb.width()));
    put32(bytes, quint32(argb.height())); // positive: the bottom row first
    put16(bytes, 1);                      // planes
    put16(bytes, 32);                     // bits a pixel
    put32(bytes, 3);                      // BI_BITFIELDS
    put32(bytes, pixelBytes);
    put32(bytes, quint32(qMax(0, argb.dotsPerMeterX())));
    put32(bytes, quint32(qMax(0, argb.dotsPerMeterY())));
    put32(bytes, 0); // colours used
    put32(bytes, 0); // important colours
    // The masks of red, green, blue and alpha, in that order. They match the layout of QRgb, which
    // is why the loop below can write pixels unchanged.
    put32(bytes, 0x00ff0000);
    put32(bytes, 0x0000ff00);
    put32(bytes, 0x000000ff);
    put32(bytes, 0xff000000);
    put32(bytes, 0x73524742); // LCS_sRGB
    bytes.append(QByteArray(36 + 12, '\0')); // end points and gamma, unused for sRGB
    put32(bytes, 4);                         // LCS_GM_IMAGES
    put32(bytes, 0);                         // no profile
    put32(bytes, 0);
    put32(bytes, 0);
    // Last row first, as the positive height in the header promises; otherwise the picture would
    // show upside down.
    for (int y = argb.height() - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            put32(bytes, line[x]); // blue, green, red, alpha in the file's byte order
    }
    return bytes;
}

bool losslessWebp(const QImage &picture, const QByteArray &iccProfile, QByteArray *encoded, QString *error)
{
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        *error = QStringLiteral("libwebp: version mismatch");
        return false;
    }
    config.lossless = 1;
    config.exact = 1;
    if (!WebPValidateConfig(&config)) {
        *error = QStringLiteral("libwebp: invalid configuration");
        return false;
    }
    std::unique_ptr<WebPPicture, PictureDeleter> webp(new WebPPicture);
    if (!WebPPictureInit(webp.get())) {
        *error = QStringLiteral("libwebp: version mismatch");
        return false;
    }
    // The storage and the size must be set before the import, which allocates and fills the
    // picture by them. Without use_argb it would convert to YUV and lose colour.
    webp->use_argb = 1;
    webp->width = picture.width();
    webp->height = picture.height();
    const bool alpha = picture.hasAlphaChannel();
    const QImage argb = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage's 32-bit pixels lie in memory as blue, green, red, alpha on a little-endian machine and the other
    // way round on a big-endian one; libwebp imports by the order of the bytes.
    const auto *pixels = argb.constBits();
    const int stride = int(argb.bytesPerLine());
    int imported = 0;
    // The import copies the pixels, so a temporary conversion need only last until the call
    // returns. It has four bytes a pixel as well, so the stride holds for it too.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        imported = alpha ? WebPPictureImportBGRA(webp.get(), pixels, stride) : WebPPictureImportBGRX(webp.get(), pixels, stride);
    else
        imported = alpha ? WebPPictureImportRGBA(webp.get(), argb.convertToFormat(QImage::Format_RGBA8888).constBits(), stride)
                         : WebPPictureImportRGBX(webp.get(), argb.convertToFormat(QImage::Format_RGBX8888).constBits(), stride);
    if (!imported) {
        *error = QStringLiteral("libwebp: out of memory");
        return false;
    }
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    webp->writer = WebPMemoryWrite;
    webp->custom_ptr = &memory;
    const bool coded = WebPEncode(&config, webp.get());
    // Copied out, and the writer cleared, before the result is looked at, so that a failed
    // encoding frees its partial output too.
    const QByteArray bitstream(reinterpret_cast<const char *>(memory.mem), int(memory.size));
    WebPMemoryWriterClear(&memory);
    if (!coded) {
        *error = QStringLiteral("libwebp: encoding failed (%1)").arg(int(webp->error_code));
        return false;
    }
    // Without a profile the encoder's output is already a whole WebP file; the mux below is there
    // to add the ICCP chunk.
    if (iccProfile.isEmpty()) {
        *encoded = bitstream;
        return true;
    }
    // The 0 passed to WebPMuxCreate and WebPMuxSetChunk makes the mux point into `bitstream` and
    // `iccProfile` instead of copying them, so both must stay unchanged until it is deleted.
    const WebPData image{reinterpret_cast<const uint8_t *>(bitstream.constData()), size_t(bitstream.size())};
    std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&image, 0));
    const WebPData profile{reinterpret_cast<const uint8_t *>(iccProfile.constData()), size_t(iccProfile.size())};
    WebPData assembled{nullptr, 0};
    if (!mux || WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0) != WEBP_MUX_OK
        || WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK) {
        WebPDataClear(&assembled);
        *error = QStringLiteral("libwebp: the colour profile could not be added");
        return false;
    }
    *encoded = QByteArray(reinterpret_cast<const char *>(assembled.bytes), int(assembled.size));
    WebPDataClear(&assembled);
    return true;
}

bool encode(const QImage &picture, const QByteArray &format, const Options &options, QByteArray *encoded,
            QString *error)
{
    // The format is compared byte for byte: "BMP" in capitals would pass this test by and reach
    // Qt's writer.
    if (format == "bmp" && hasTransparency(picture)) {
        *encoded = bmpWithAlpha(picture);
        return true;
    }
    if (format == "webp" && options.losslessWebp) {
        // An invalid colour space has no profile to give; the empty array makes losslessWebp()
        // leave out the chunk.
        const QColorSpace space = picture.colorSpace();
        return losslessWebp(picture, space.isValid() ? space.iccProfile() : QByteArray(), encoded, error);
    }
    return withQtWriter(picture, format, options.quality, encoded, error);
}

} // namespace image_writers
