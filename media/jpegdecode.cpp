#include "media/jpegdecode.h"

#include "media/exifreader.h"
#include "media/pixelbufferpool.h"

#include <QColorSpace>
#include <QFile>
#include <QTransform>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace jpeg_decode {

namespace {

// How often the row loop looks at the token: a 24 MP picture has 4,000 rows, so a stale decode stops within
// a few milliseconds.
constexpr int kRowsBetweenChecks = 32;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// Format_RGB32 is 0xffRRGGBB in a 32-bit word: B, G, R, FF in memory on a little-endian machine.
constexpr J_COLOR_SPACE kDisplayOrder = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kDisplayOrder = JCS_EXT_ARGB;
#endif

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    // The data ended before the scans did: libjpeg fills the rest with grey and goes on.
    if (info->err->msg_code == JWRN_JPEG_EOF)
        manager->truncated = true;
    ++info->err->num_warnings;
}

void outputMessage(j_common_ptr) {}

// The file is read in chunks into one small buffer: reading a whole photo into memory first would fault in
// pages for every byte of it, which costs more than the reads.
constexpr qint64 kReadChunk = 256 * 1024;

struct FileSource {
    jpeg_source_mgr base;
    QFile *file;
    JOCTET *buffer;
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<FileSource *>(info->src);
    qint64 got = source->file->read(reinterpret_cast<char *>(source->buffer), kReadChunk);
    if (got <= 0) {
        // The data ends inside the picture: an end marker lets libjpeg finish with grey rows, and the warning
        // tells the caller the file is cut off.
        info->err->msg_code = JWRN_JPEG_EOF;
        (*info->err->emit_message)(reinterpret_cast<j_common_ptr>(info), -1);
        source->buffer[0] = 0xff;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<FileSource *>(info->src);
    if (count <= 0)
        return;
    while (count > long(source->base.bytes_in_buffer)) {
        count -= long(source->base.bytes_in_buffer);
        fillInputBuffer(info);
    }
    source->base.next_input_byte += count;
    source->base.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

// Everything the decode writes lives here, behind a pointer, so that nothing of it sits in a register when
// libjpeg jumps back on an error.
struct State {
    QFile file;
    QByteArray buffer;
    Request request;
    CancelFlag cancel;
    bool headerOnly = false;
    Result result;
    QByteArray icc;
    QByteArray exif;
};

int orientationFromExif(const QByteArray &segment)
{
    const int value = parseExifSegment(segment).orientation;
    return value >= 1 && value <= 8 ? value : 1;
}

// CMYK as Adobe stores it (inverted: 255 is no ink) into B, G, R, FF, in place: both are four bytes a pixel.
void cmykRowToDisplay(uchar *row, int width)
{
    for (int x = 0; x < width; ++x, row += 4) {
        const int c = row[0], m = row[1], y = row[2], k = row[3];
        const QRgb rgb = qRgb(k * c / 255, k * m / 255, k * y / 255);
        *reinterpret_cast<QRgb *>(row) = rgb;
    }
}

// The libjpeg part: no object that needs destroying is alive across a libjpeg call, which may jump back.
void run(State *state)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = errorExit;
    errors.base.emit_message = emitMessage;
    errors.base.output_message = outputMessage;
    errors.truncated = false;
    errors.message[0] = '\0';
    jpeg_create_decompress(&info);

    if (setjmp(errors.jump)) {
        state->result.error = QString::fromLatin1(errors.message);
        state->result.image = QImage();
        jpeg_destroy_decompress(&info);
        return;
    }

    FileSource source;
    source.base.init_source = initSource;
    source.base.fill_input_buffer = fillInputBuffer;
    source.base.skip_input_data = skipInputData;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = termSource;
    source.base.next_input_byte = nullptr;
    source.base.bytes_in_buffer = 0;
    source.file = &state->file;
    source.buffer = reinterpret_cast<JOCTET *>(state->buffer.data());
    info.src = &source.base;
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);

    Header &header = state->result.header;
    header.storedSize = QSize(int(info.image_width), int(info.image_height));
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0
            && state->exif.isEmpty())
            state->exif = QByteArray(reinterpret_cast<const char *>(marker->data), int(marker->data_length));
    }
    header.orientation = state->exif.isEmpty() ? 1 : orientationFromExif(state->exif);
    if (state->headerOnly) {
        header.valid = true;
        jpeg_destroy_decompress(&info);
        return;
    }
    JOCTET *profile = nullptr;
    unsigned int profileLength = 0;
    if (jpeg_read_icc_profile(&info, &profile, &profileLength) && profile) {
        state->icc = QByteArray(reinterpret_cast<const char *>(profile), int(profileLength));
        std::free(profile);
    }

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (!cmyk && info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr
        && info.jpeg_color_space != JCS_RGB) {
        state->result.error = QStringLiteral("Unsupported JPEG colour space");
        jpeg_destroy_decompress(&info);
        return;
    }
    info.out_color_space = cmyk ? JCS_CMYK : kDisplayOrder;
    if (state->request.plan && !state->request.plan(header, state->request)) {
        state->result.declined = true;
        header.valid = true;
        jpeg_destroy_decompress(&info);
        return;
    }
    const int eighths = scaleEighthsFor(header.storedSize, state->request.minimumSize);
    info.scale_num = unsigned(eighths);
    info.scale_denom = 8;
    state->result.scaleEighths = eighths;
    jpeg_calc_output_dimensions(&info);
    const int outWidth = int(info.output_width);
    const int outHeight = int(info.output_height);

    // The wanted rectangle in output pixels: edges rounded outwards.
    int left = 0, top = 0, right = outWidth, bottom = outHeight;
    const QRect region = state->request.region;
    if (!region.isNull()) {
        const QRect clipped = region.intersected(QRect(QPoint(0, 0), header.storedSize));
        if (clipped.isEmpty()) {
            jpeg_destroy_decompress(&info);
            header.valid = true;
            return;
        }
        left = int(qint64(clipped.left()) * eighths / 8);
        top = int(qint64(clipped.top()) * eighths / 8);
        right = std::min(outWidth, int((qint64(clipped.right() + 1) * eighths + 7) / 8));
        bottom = std::min(outHeight, int((qint64(clipped.bottom() + 1) * eighths + 7) / 8));
        right = std::max(right, left + 1);
        bottom = std::max(bottom, top + 1);
    }

    jpeg_start_decompress(&info);
    JDIMENSION cropLeft = JDIMENSION(left);
    JDIMENSION cropWidth = JDIMENSION(right - left);
    if (left > 0 || right < outWidth)
        jpeg_crop_scanline(&info, &cropLeft, &cropWidth); // widens to whole iMCU columns
    const int rows = bottom - top;
    state->result.image = pixel_buffers::allocate(QSize(int(cropWidth), rows));
    if (state->result.image.isNull()) {
        state->result.error = QStringLiteral("Cannot allocate the decoded image");
        jpeg_destroy_decompress(&info);
        return;
    }
    if (top > 0)
        jpeg_skip_scanlines(&info, JDIMENSION(top));

    int row = 0;
    while (row < rows && info.output_scanline < info.output_height) {
        if (row % kRowsBetweenChecks == 0 && isCancelled(state->cancel)) {
            state->result.cancelled = true;
            state->result.image = QImage();
            jpeg_destroy_decompress(&info);
            return;
        }
        JSAMPROW line = state->result.image.scanLine(row);
        const JDIMENSION got = jpeg_read_scanlines(&info, &line, 1);
        if (got != 1)
            break;
        if (cmyk)
            cmykRowToDisplay(line, int(cropWidth));
        ++row;
    }
    if (row == rows && bottom == outHeight && region.isNull())
        jpeg_finish_decompress(&info); // meets the end of the data, and so tells a cut-off file
    else
        jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    header.valid = true;
    state->result.truncated = errors.truncated;
    if (row < rows) {
        // Rows the decoder could not give: grey, as it gives the missing rows of a cut-off file.
        for (int y = row; y < rows; ++y)
            std::memset(state->result.image.scanLine(y), 0x80, size_t(cropWidth) * 4);
        state->result.truncated = true;
    }
    if (int(cropLeft) != left || int(cropWidth) != right - left)
        state->result.image = pixel_buffers::view(state->result.image, QRect(left - int(cropLeft), 0, right - left, rows));
}

bool openFile(State *state, const QString &path, QString *error)
{
    state->file.setFileName(path);
    if (!state->file.open(QIODevice::ReadOnly)) {
        *error = state->file.errorString();
        return false;
    }
    if (!isJpeg(state->file.peek(3))) {
        *error = QStringLiteral("Not a JPEG file");
        return false;
    }
    state->buffer.resize(int(kReadChunk));
    return true;
}

} // namespace

QSize Header::shownSize() const
{
    return orientation >= 5 ? storedSize.transposed() : storedSize;
}

bool isJpeg(const QByteArray &head)
{
    return head.size() >= 3 && uchar(head[0]) == 0xff && uchar(head[1]) == 0xd8 && uchar(head[2]) == 0xff;
}

int scaleEighthsFor(const QSize &stored, const QSize &wanted)
{
    if (wanted.isEmpty() || stored.isEmpty())
        return 8;
    for (int m = 1; m < 8; ++m) {
        const qint64 width = (qint64(stored.width()) * m + 7) / 8;
        const qint64 height = (qint64(stored.height()) * m + 7) / 8;
        if (width >= wanted.width() && height >= wanted.height())
            return m;
    }
    return 8;
}

QImage oriented(QImage image, int orientation)
{
    switch (orientation) {
    case 2:
        return std::move(image).mirrored(true, false); // in place: the image is not shared
    case 3:
        return std::move(image).mirrored(true, true);
    case 4:
        return std::move(image).mirrored(false, true);
    case 5:
    case 6:
    case 7:
    case 8:
        break;
    default:
        return image;
    }
    // A quarter turn, into a recycled buffer: phones store most photos turned, and a fresh buffer the size of
    // the picture costs more than the turn itself. Copied in 64-pixel squares, so both sides stay in cache.
    const int w = image.width(), h = image.height();
    QImage turned = pixel_buffers::allocate(QSize(h, w), image.format());
    if (turned.isNull() || image.depth() != 32)
        return image;
    turned.setColorSpace(image.colorSpace());
    const uchar *from = image.constBits();
    uchar *to = turned.bits();
    const qsizetype fromStride = image.bytesPerLine(), toStride = turned.bytesPerLine();
    constexpr int kTile = 64;
    for (int ty = 0; ty < h; ty += kTile) {
        for (int tx = 0; tx < w; tx += kTile) {
            for (int y = ty; y < std::min(ty + kTile, h); ++y) {
                const quint32 *line = reinterpret_cast<const quint32 *>(from + y * fromStride);
                for (int x = tx; x < std::min(tx + kTile, w); ++x) {
                    // Where stored pixel (x, y) lands in the shown picture (h wide, w high).
                    int sx = 0, sy = 0;
                    switch (orientation) {
                    case 5: sx = y; sy = x; break;                 // flipped, then turned clockwise
                    case 6: sx = h - 1 - y; sy = x; break;         // turned clockwise
                    case 7: sx = h - 1 - y; sy = w - 1 - x; break; // mirrored, then turned clockwise
                    default: sx = y; sy = w - 1 - x; break;        // turned anticlockwise
                    }
                    reinterpret_cast<quint32 *>(to + sy * toStride)[sx] = line[x];
                }
            }
        }
    }
    return turned;
}

QRect storedRect(const QRect &shownRect, const QSize &stored, int orientation)
{
    const int w = stored.width(), h = stored.height();
    // Where the stored pixel of a shown pixel (x, y) lies.
    const auto back = [&](int x, int y) {
        switch (orientation) {
        case 2: return QPoint(w - 1 - x, y);
        case 3: return QPoint(w - 1 - x, h - 1 - y);
        case 4: return QPoint(x, h - 1 - y);
        case 5: return QPoint(y, x);
        case 6: return QPoint(y, h - 1 - x);
        case 7: return QPoint(w - 1 - y, h - 1 - x);
        case 8: return QPoint(w - 1 - y, x);
        default: return QPoint(x, y);
        }
    };
    if (shownRect.isEmpty())
        return QRect();
    const QPoint a = back(shownRect.left(), shownRect.top());
    const QPoint b = back(shownRect.right(), shownRect.bottom());
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

Header readHeader(const QString &path)
{
    State state;
    if (!openFile(&state, path, &state.result.header.error))
        return state.result.header;
    state.headerOnly = true;
    run(&state);
    Header header = state.result.header;
    if (!header.valid)
        header.error = state.result.error;
    return header;
}

Result decode(const QString &path, const Request &request, const CancelFlag &cancel)
{
    State state;
    if (isCancelled(cancel)) {
        state.result.cancelled = true;
        return state.result;
    }
    if (!openFile(&state, path, &state.result.error))
        return state.result;
    state.request = request;
    state.cancel = cancel;
    run(&state);
    Result result = std::move(state.result);
    if (result.cancelled || result.image.isNull())
        return result;
    if (!state.icc.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(state.icc);
        if (space.isValid())
            result.image.setColorSpace(space);
    }
    if (state.request.applyOrientation)
        result.image = oriented(std::move(result.image), result.header.orientation);
    return result;
}

} // namespace jpeg_decode
