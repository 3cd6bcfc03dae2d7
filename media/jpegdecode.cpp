#include "media/jpegdecode.h"

#include "media/exifreader.h"
#include "media/jpegerrors.h"
#include "media/pixelbufferpool.h"

#include <QColorSpace>
#include <QBuffer>
#include <QFile>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include <lcms2.h>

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

// The file is read in chunks into one small buffer: reading a whole photo into memory first would fault in
// pages for every byte of it, which costs more than the reads.
constexpr qint64 kReadChunk = 256 * 1024;
// The last bytes of the chunk before, kept in front of each chunk: the error manager looks at the bytes libjpeg
// just passed over before a marker, which may lie across two chunks.
constexpr qint64 kCarry = jpeg_errors::kMostPaddingBytes;

struct FileSource {
    jpeg_source_mgr base;
    QIODevice *file;
    JOCTET *buffer; // kCarry bytes, then the chunk
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<FileSource *>(info->src);
    JOCTET *const chunk = source->buffer + kCarry;
    // libjpeg asks again once the chunk is used up: the chunk before ends where its bytes end.
    const JOCTET *before = source->base.next_input_byte ? source->base.next_input_byte + source->base.bytes_in_buffer
                                                        : chunk;
    std::memmove(source->buffer, before - kCarry, size_t(kCarry));
    qint64 got = source->file->read(reinterpret_cast<char *>(chunk), kReadChunk);
    if (got <= 0) {
        // The data ends inside the picture: an end marker lets libjpeg finish with grey rows, and the warning
        // tells the caller the file is cut off.
        info->err->msg_code = JWRN_JPEG_EOF;
        (*info->err->emit_message)(reinterpret_cast<j_common_ptr>(info), -1);
        chunk[0] = 0xff;
        chunk[1] = JPEG_EOI;
        got = 2;
    }
    source->base.next_input_byte = chunk;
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

// CMYK samples brought to sRGB through the CMYK profile the file carries, with LittleCMS: Qt's colour spaces
// read RGB and grey profiles only. Samples are taken in Adobe's inverted convention, as the plain conversion
// takes them; the output is B, G, R and a fourth byte that the caller sets opaque.
class CmykProfileTransform
{
public:
    CmykProfileTransform() = default;
    CmykProfileTransform(const CmykProfileTransform &) = delete;
    CmykProfileTransform &operator=(const CmykProfileTransform &) = delete;
    ~CmykProfileTransform()
    {
        if (m_transform)
            cmsDeleteTransform(m_transform);
    }

    // False (and the plain conversion stays) for a profile LittleCMS cannot read, one that is not of CMYK
    // data, or one it cannot build a transform from (a device link, an abstract profile).
    bool open(const QByteArray &icc)
    {
        cmsHPROFILE cmyk = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
        if (!cmyk)
            return false;
        if (cmsGetColorSpace(cmyk) == cmsSigCmykData) {
            cmsHPROFILE srgb = cmsCreate_sRGBProfile();
            if (srgb) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
                const cmsUInt32Number output = TYPE_BGRA_8;
#else
                const cmsUInt32Number output = TYPE_ARGB_8;
#endif
                m_transform = cmsCreateTransform(cmyk, TYPE_CMYK_8_REV, srgb, output, INTENT_PERCEPTUAL, 0);
                cmsCloseProfile(srgb);
            }
        }
        cmsCloseProfile(cmyk);
        return m_transform != nullptr;
    }

    bool isOpen() const { return m_transform != nullptr; }

    void apply(const uchar *cmyk, uchar *display, int width) const
    {
        cmsDoTransform(m_transform, cmyk, display, cmsUInt32Number(width));
        auto *pixels = reinterpret_cast<QRgb *>(display);
        for (int x = 0; x < width; ++x)
            pixels[x] |= 0xff000000u;
    }

private:
    cmsHTRANSFORM m_transform = nullptr;
};

// Everything the decode writes lives here, behind a pointer, so that nothing of it sits in a register when
// libjpeg jumps back on an error.
struct State {
    QFile file;
    // A file already in memory is read from here instead.
    QBuffer memory;
    QIODevice *device = &file;
    QByteArray buffer;
    Request request;
    CancelFlag cancel;
    bool headerOnly = false;
    // Every row is read: what is left is the end of the data.
    bool finishing = false;
    Result result;
    QByteArray icc;
    QByteArray exif;
    // CMYK data with a usable CMYK profile: the rows are converted to sRGB through it, and `icc` no longer
    // describes them.
    CmykProfileTransform cmykProfile;
    QByteArray cmykRow;
    // When set, the rows go to the sink in chunks of kChunkRows (first row of the chunk in output rows of the
    // whole picture, the chunk, its row count) instead of into one image of the whole result.
    std::function<bool(int, QImage &, int)> sink;
};

// Rows handed to a sink at a time: small enough to stay in cache while the sink turns or converts them.
constexpr int kChunkRows = 64;
// Rows skipped between two looks at the token: skipping still runs the entropy decoder over them.
constexpr int kRowsBetweenSkipChecks = 256;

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
    jpeg_errors::Manager errors;
    info.err = jpeg_errors::setUp(&errors);
    jpeg_create_decompress(&info);

    if (setjmp(errors.jump)) {
        if (state->finishing && errors.stoppedEarly) {
            // The rows were read before the damage that stopped the data also broke the segments after it (a
            // marker inside the data takes what follows for its segment): the picture is what libjpeg showed.
            jpeg_destroy_decompress(&info);
            state->result.header.valid = true;
            state->result.truncated = errors.truncated;
            state->result.stoppedEarly = true;
            return;
        }
        state->result.error = QString::fromLatin1(errors.message);
        if (jpeg_errors::isMemoryRefusal(errors.base.msg_code)) {
            // libjpeg's limit (jpeg_errors::limitMemory) held a whole-frame buffer back.
            state->result.error = jpeg_errors::memoryRefusal(info);
            state->result.tooLarge = true;
        }
        if (errors.base.msg_code == JERR_BAD_PRECISION)
            state->result.unsupportedPrecision = info.data_precision;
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
    source.file = state->device;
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

    // Memory and work go only to what the data can fill and the ceilings allow, judged before anything of the size
    // the frame declares is allocated: a few kilobytes that declare 65,500 pixels square would have hundreds of
    // megabytes of rows, and for a progressive file gigabytes of coefficients, allocated and painted grey.
    const jpeg_errors::FrameJudgement judgement = jpeg_errors::judgeFrame(info, state->device);
    if (judgement.verdict != jpeg_errors::FrameJudgement::Decodable) {
        state->result.error = judgement.reason;
        state->result.overdeclared = judgement.verdict == jpeg_errors::FrameJudgement::Damaged;
        state->result.tooLarge = judgement.verdict == jpeg_errors::FrameJudgement::TooLarge;
        jpeg_destroy_decompress(&info);
        return;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (!cmyk && info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr
        && info.jpeg_color_space != JCS_RGB) {
        state->result.error = QStringLiteral("Unsupported JPEG colour space");
        jpeg_destroy_decompress(&info);
        return;
    }
    info.out_color_space = cmyk ? JCS_CMYK : kDisplayOrder;
    if (cmyk && state->request.storedInk)
        state->icc.clear();
    else if (cmyk && !state->icc.isEmpty() && state->cmykProfile.open(state->icc))
        state->icc.clear();
    const qint64 maxPixels = state->request.maxPixels;
    if ((maxPixels > 0 && qint64(header.storedSize.width()) * header.storedSize.height() > maxPixels)
        || (state->request.plan && !state->request.plan(header, state->request))) {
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

    // The rows this decode holds at once, besides what libjpeg holds: the whole result, or a sink's chunk.
    const bool sinking = bool(state->sink);
    const qint64 heldBytes = std::min<qint64>(outWidth, right - left + 16 * qint64(info.max_h_samp_factor)) * 4
        * (sinking ? std::min(bottom - top, kChunkRows) : bottom - top);
    if (heldBytes + judgement.frameBufferBytes > jpeg_errors::kMostFrameBytes) {
        state->result.error = jpeg_errors::memoryRefusal(info);
        state->result.tooLarge = true;
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_errors::limitMemory(&info, heldBytes);
    jpeg_start_decompress(&info);
    JDIMENSION cropLeft = JDIMENSION(left);
    JDIMENSION cropWidth = JDIMENSION(right - left);
    if (left > 0 || right < outWidth)
        jpeg_crop_scanline(&info, &cropLeft, &cropWidth); // widens to whole iMCU columns
    const int rows = bottom - top;
    state->result.image = sinking ? QImage(QSize(int(cropWidth), std::min(rows, kChunkRows)), QImage::Format_RGB32)
                                  : pixel_buffers::allocate(QSize(int(cropWidth), rows));
    if (state->cmykProfile.isOpen())
        state->cmykRow.resize(int(cropWidth) * 4);
    if (state->result.image.isNull() || (state->cmykProfile.isOpen() && state->cmykRow.isNull())) {
        state->result.error = QStringLiteral("Cannot allocate the decoded image");
        jpeg_destroy_decompress(&info);
        return;
    }
    for (int skipped = 0; skipped < top;) {
        if (isCancelled(state->cancel)) {
            state->result.cancelled = true;
            state->result.image = QImage();
            jpeg_destroy_decompress(&info);
            return;
        }
        const int count = std::min(kRowsBetweenSkipChecks, top - skipped);
        jpeg_skip_scanlines(&info, JDIMENSION(count));
        skipped += count;
    }

    int row = 0;
    int chunkRow = 0; // rows of the current chunk (sink only)
    bool sinkFailed = false;
    while (row < rows && info.output_scanline < info.output_height) {
        if (row % kRowsBetweenChecks == 0 && isCancelled(state->cancel)) {
            state->result.cancelled = true;
            state->result.image = QImage();
            jpeg_destroy_decompress(&info);
            return;
        }
        uchar *const target = state->result.image.scanLine(sinking ? chunkRow : row);
        const bool profiled = state->cmykProfile.isOpen();
        JSAMPROW line = profiled ? reinterpret_cast<JSAMPROW>(state->cmykRow.data()) : target;
        const JDIMENSION got = jpeg_read_scanlines(&info, &line, 1);
        if (got != 1)
            break;
        if (profiled)
            state->cmykProfile.apply(line, target, int(cropWidth));
        else if (cmyk && !state->request.storedInk)
            cmykRowToDisplay(line, int(cropWidth));
        ++row;
        if (sinking && ++chunkRow == state->result.image.height()) {
            sinkFailed = !state->sink(top + row - chunkRow, state->result.image, chunkRow);
            chunkRow = 0;
            if (sinkFailed)
                break;
        }
    }
    if (sinking) {
        if (!sinkFailed && chunkRow > 0)
            sinkFailed = !state->sink(top + row - chunkRow, state->result.image, chunkRow);
        jpeg_abort_decompress(&info);
        jpeg_destroy_decompress(&info);
        header.valid = true;
        state->result.truncated = errors.truncated || row < rows;
        state->result.stoppedEarly = errors.stoppedEarly;
        if (sinkFailed)
            state->result.error = QStringLiteral("Cannot place the decoded rows");
        state->result.image = QImage();
        return;
    }
    if (row == rows && bottom == outHeight && region.isNull()) {
        state->finishing = true;
        jpeg_finish_decompress(&info); // meets the end of the data, and so tells a cut-off file
    }
    else
        jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    header.valid = true;
    state->result.truncated = errors.truncated;
    state->result.stoppedEarly = errors.stoppedEarly;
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
    state->buffer.fill('\0', int(kCarry + kReadChunk));
    return true;
}

bool openContent(State *state, const QByteArray &content, QString *error)
{
    state->memory.setData(content);
    state->memory.open(QIODevice::ReadOnly);
    state->device = &state->memory;
    if (!isJpeg(content.left(3))) {
        *error = QStringLiteral("Not a JPEG file");
        return false;
    }
    state->buffer.fill('\0', int(kCarry + kReadChunk));
    return true;
}

Result finishDecode(State &state)
{
    Result result = std::move(state.result);
    if (result.cancelled || result.image.isNull())
        return result;
    if (state.cmykProfile.isOpen()) {
        result.image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    } else if (!state.icc.isEmpty()) {
        const QColorSpace space = QColorSpace::fromIccProfile(state.icc);
        if (space.isValid())
            result.image.setColorSpace(space);
    }
    if (state.request.applyOrientation)
        result.image = oriented(std::move(result.image), result.header.orientation);
    return result;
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
    // the picture costs more than the turn itself.
    const int w = image.width(), h = image.height();
    QImage turned = pixel_buffers::allocate(QSize(h, w), image.format());
    if (turned.isNull() || image.depth() != 32)
        return image;
    turned.setColorSpace(image.colorSpace());
    placeOriented(image.constBits(), image.bytesPerLine(), w, h, 0, image.size(), orientation, turned.bits(),
                  turned.bytesPerLine());
    return turned;
}

void placeOriented(const uchar *from, qsizetype fromStride, int width, int rows, int storedTop, const QSize &stored,
                   int orientation, uchar *to, qsizetype toStride)
{
    const int w = stored.width(), h = stored.height();
    if (orientation < 2 || orientation > 8) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(to + (storedTop + y) * toStride, from + y * fromStride, size_t(width) * 4);
        return;
    }
    // Copied in 64-pixel squares, so both sides stay in cache when the copy turns.
    constexpr int kTile = 64;
    for (int ty = 0; ty < rows; ty += kTile) {
        for (int tx = 0; tx < width; tx += kTile) {
            for (int y = ty; y < std::min(ty + kTile, rows); ++y) {
                const quint32 *line = reinterpret_cast<const quint32 *>(from + y * fromStride);
                const int storedY = storedTop + y;
                for (int x = tx; x < std::min(tx + kTile, width); ++x) {
                    // Where stored pixel (x, storedY) lands in the shown picture.
                    int sx = 0, sy = 0;
                    switch (orientation) {
                    case 2: sx = w - 1 - x; sy = storedY; break;             // mirrored
                    case 3: sx = w - 1 - x; sy = h - 1 - storedY; break;     // turned half way
                    case 4: sx = x; sy = h - 1 - storedY; break;             // flipped
                    case 5: sx = storedY; sy = x; break;                     // flipped, then turned clockwise
                    case 6: sx = h - 1 - storedY; sy = x; break;             // turned clockwise
                    case 7: sx = h - 1 - storedY; sy = w - 1 - x; break;     // mirrored, then turned clockwise
                    default: sx = storedY; sy = w - 1 - x; break;            // turned anticlockwise
                    }
                    reinterpret_cast<quint32 *>(to + sy * toStride)[sx] = line[x];
                }
            }
        }
    }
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

QString precisionError(int bits)
{
    return QStringLiteral("Unsupported JPEG data precision %1").arg(bits);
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

namespace {

// A decode of whatever `open` sets the state up to read.
template <typename Open>
Result decodeOpened(const Open &open, const Request &request, const CancelFlag &cancel)
{
    State state;
    if (isCancelled(cancel)) {
        state.result.cancelled = true;
        return state.result;
    }
    if (!open(&state))
        return state.result;
    state.request = request;
    state.cancel = cancel;
    run(&state);
    return finishDecode(state);
}

} // namespace

Result decode(const QString &path, const Request &request, const CancelFlag &cancel)
{
    return decodeOpened([&path](State *state) { return openFile(state, path, &state->result.error); }, request,
                        cancel);
}

Result decode(const QByteArray &content, const Request &request, const CancelFlag &cancel)
{
    return decodeOpened([&content](State *state) { return openContent(state, content, &state->result.error); },
                        request, cancel);
}

std::vector<int> bandStarts(int height, int bands, int alignment, double entropyShare)
{
    // Band k skips what lies above it, which costs the entropy decoding of those rows (the share H of a full
    // decode), and then decodes its own rows in full. With equal finishing times c, each band starts where the
    // one before it started, shrunk by H, plus c: a_(k+1) = a_k (1 - H) + c, with a_0 = 0 and a_bands = 1.
    bands = std::max(1, bands);
    std::vector<double> unscaled(size_t(bands) + 1, 0.0);
    for (int k = 1; k <= bands; ++k)
        unscaled[size_t(k)] = unscaled[size_t(k) - 1] * (1.0 - entropyShare) + 1.0;
    std::vector<int> starts;
    for (int k = 0; k < bands; ++k) {
        const int row = int(std::lround(unscaled[size_t(k)] / unscaled[size_t(bands)] * height / alignment)) * alignment;
        if (row < height && (starts.empty() || row > starts.back()))
            starts.push_back(row);
    }
    return starts;
}

Result decodeWhole(const QString &path, int threads, qint64 maxPixels, const std::function<QImage(QImage)> &toDisplay,
                   const CancelFlag &cancel)
{
    Result result;
    if (isCancelled(cancel)) {
        result.cancelled = true;
        return result;
    }
    result.header = readHeader(path);
    if (!result.header.valid) {
        result.error = result.header.error;
        return result;
    }
    const QSize stored = result.header.storedSize;
    if (stored.isEmpty() || qint64(stored.width()) * stored.height() > maxPixels) {
        result.declined = true;
        return result;
    }
    // A plain allocation, not a recycled buffer: it is released as soon as the photo leaves the screen, and its
    // pages are only taken as the bands fill them, so a decode cancelled early has cost little memory.
    QImage whole(result.header.shownSize(), QImage::Format_RGB32);
    if (whole.isNull()) {
        result.error = QStringLiteral("Cannot allocate the decoded image");
        return result;
    }
    uchar *const bits = whole.bits();
    const qsizetype stride = whole.bytesPerLine();
    const int orientation = result.header.orientation;

    // About half of a photo's decode is the entropy decoding that every band has to run over the rows above it.
    constexpr double kEntropyShare = 0.5;
    // Whole iMCU rows of the largest sampling (16 rows), so that no band starts inside one.
    const std::vector<int> starts = bandStarts(stored.height(), threads, 16, kEntropyShare);
    std::vector<Result> bands(starts.size());
    const auto runBand = [&](size_t k) {
        State state;
        if (!openFile(&state, path, &bands[k].error))
            return;
        const int top = starts[k];
        const int bottom = k + 1 < starts.size() ? starts[k + 1] : stored.height();
        state.request.region = QRect(0, top, stored.width(), bottom - top);
        state.request.applyOrientation = false;
        state.cancel = cancel;
        QColorSpace space;
        bool spaceRead = false;
        State *self = &state;
        state.sink = [&, self](int firstRow, QImage &chunk, int rows) {
            if (!spaceRead) {
                spaceRead = true;
                if (self->cmykProfile.isOpen())
                    space = QColorSpace(QColorSpace::SRgb);
                else if (!self->icc.isEmpty())
                    space = QColorSpace::fromIccProfile(self->icc);
            }
            QImage part = pixel_buffers::view(chunk, QRect(0, 0, chunk.width(), rows));
            if (space.isValid())
                part.setColorSpace(space);
            part = toDisplay ? toDisplay(std::move(part)) : std::move(part);
            if (part.format() != QImage::Format_RGB32 || part.size() != QSize(chunk.width(), rows))
                return false;
            placeOriented(part.constBits(), part.bytesPerLine(), part.width(), rows, firstRow, stored, orientation, bits,
                          stride);
            return true;
        };
        run(&state);
        bands[k] = std::move(state.result);
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < starts.size(); ++k)
        helpers.emplace_back(runBand, k);
    runBand(0);
    for (std::thread &helper : helpers)
        helper.join();

    for (const Result &band : bands) {
        if (band.cancelled || isCancelled(cancel)) {
            result.cancelled = true;
            return result;
        }
        if (!band.error.isEmpty() || !band.header.valid || band.truncated || band.stoppedEarly) {
            // A damaged or cut-off file is shown from its own decode; the whole picture is only ever exact.
            result.error = band.error.isEmpty() ? QStringLiteral("Incomplete JPEG data") : band.error;
            return result;
        }
    }
    whole.setColorSpace(QColorSpace(QColorSpace::SRgb));
    result.image = std::move(whole);
    return result;
}

} // namespace jpeg_decode
