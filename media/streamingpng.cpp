#include "media/streamingpng.h"

#include "media/decodegeometry.h"
#include "media/imagepixelcache.h"
#include "media/pngchunks.h"
#include "media/pngcicp.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <png.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace pixel_tiles;

namespace {

constexpr quint32 kUserDimensionLimit = 0x40000;   // 262,144 px a side
constexpr qint64 kPreviewPixelLimit = 2000000000;
constexpr int kCacheWidthLimit = 65536;
constexpr qint64 kCachePixelLimit = qint64(1) << 29;
constexpr qint64 kCacheSpareBytes = qint64(256) << 20;

const char kCancelledText[] = "Image loading cancelled";

QMutex &spaceProbeMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<qint64(const QString &)> &spaceProbe()
{
    static std::function<qint64(const QString &)> probe;
    return probe;
}

// The whole state of one decode run. libpng reports errors by long-jumping back into
// loadStreamingPngRegion, across the frames of the row loop; everything that must survive that jump, or be
// released after it, lives here rather than in locals of those frames.
struct PngStreamContext {
    CancelFlag cancel;
    QColorSpace colorSpace;
    PngCicp cicp; // when usable, it decides the colours instead of colorSpace
    QFile input;
    QTemporaryFile tileFile;
    QStorageInfo storage;
    LoadedImage result;
    QByteArray rowBuffer;
    int rowsRead = 0;
    int previewRowsDone = 0;
    QRect region;
    QByteArray bandBuffer;
    int bandRows = 0;
    // Interlaced images: for every source column (row) of the region from its left (top) edge, the first
    // preview column (row) that samples it or a later one; one more entry closes the last range.
    std::vector<int> firstPreviewColumn;
    std::vector<int> firstPreviewRow;
    bool previewTouched = false;

    png_structp png = nullptr;
    png_infop info = nullptr;
    QString tempFolder;
    bool wholeImage = false;
    bool previewFinished = false;
};

void pngStreamError(png_structp png, png_const_charp message)
{
    auto *ctx = static_cast<PngStreamContext *>(png_get_error_ptr(png));
    ctx->result.error = QString::fromLatin1(message);
    png_longjmp(png, 1);
}

void pngStreamWarning(png_structp, png_const_charp)
{
}

void pngStreamRead(png_structp png, png_bytep data, png_size_t length)
{
    auto *ctx = static_cast<PngStreamContext *>(png_get_io_ptr(png));
    if (isCancelled(ctx->cancel))
        png_error(png, kCancelledText);
    if (ctx->input.read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "Incomplete PNG data");
}

qint64 availableTempBytes(PngStreamContext &ctx)
{
    {
        QMutexLocker lock(&spaceProbeMutex());
        if (spaceProbe())
            return spaceProbe()(ctx.tempFolder);
    }
    ctx.storage.refresh();
    return ctx.storage.bytesAvailable();
}

// The PNG's colour space, decided as Qt's own PNG reader decides it, so that a PNG shows the same colours
// whether it was read whole or streamed: a usable iCCP profile; else an sRGB chunk; else a gAMA chunk with the
// primaries of a cHRM chunk (sRGB primaries without one). Two-colour diagrams written by ImageMagick carry
// gAMA and cHRM. A cICP chunk (read before libpng starts) takes precedence over all of them.
void readColorSpace(PngStreamContext &ctx)
{
    if (ctx.cicp.isUsable())
        return;
    if (png_get_valid(ctx.png, ctx.info, PNG_INFO_iCCP)) {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(ctx.png, ctx.info, &name, &compression, &profile, &length) && profile && length > 0)
            ctx.colorSpace =
                QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(profile), int(length)));
        if (ctx.colorSpace.isValid())
            return;
    }
    int intent = 0;
    if (png_get_sRGB(ctx.png, ctx.info, &intent)) {
        ctx.colorSpace = QColorSpace(QColorSpace::SRgb);
        return;
    }
    double gamma = 0;
    if (!png_get_gAMA(ctx.png, ctx.info, &gamma) || !(gamma > 0))
        return;
    const float transferGamma = 1.0f / float(gamma);
    double wx = 0, wy = 0, rx = 0, ry = 0, gx = 0, gy = 0, bx = 0, by = 0;
    if (png_get_valid(ctx.png, ctx.info, PNG_INFO_cHRM)
        && png_get_cHRM(ctx.png, ctx.info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by)) {
        const QColorSpace chromatic(QPointF(wx, wy), QPointF(rx, ry), QPointF(gx, gy), QPointF(bx, by),
                                    QColorSpace::TransferFunction::Gamma, transferGamma);
        if (chromatic.isValid()) {
            ctx.colorSpace = chromatic;
            return;
        }
    }
    ctx.colorSpace = QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, transferGamma);
}

bool allocatePreview(PngStreamContext &ctx, const QSize &previewSize, int width)
{
    ctx.result.image = QImage(previewSize, QImage::Format_RGBA8888);
    if (ctx.result.image.isNull())
        return false;
    ctx.result.image.fill(Qt::transparent);
    ctx.result.downscaled = previewSize != ctx.result.sourceSize;
    ctx.rowBuffer = QByteArray(width * kBytesPerPixel, '\0');
    return true;
}

// Opens the tile file for a whole image when the limits and the free space allow; decoding goes on without
// a cache when they do not.
void openPixelCache(PngStreamContext &ctx, int width, int height)
{
    const QSize size(width, height);
    if (width > kCacheWidthLimit || qint64(width) * height > kCachePixelLimit)
        return;
    // The tile file rounds every band up to whole tiles, so its real size, not width x height x 4, must fit
    // with room to spare.
    if (availableTempBytes(ctx) <= fileBytes(size) + kCacheSpareBytes)
        return;
    ctx.tileFile.setFileTemplate(ctx.tempFolder + QStringLiteral("/orvex-pixels-XXXXXX"));
    if (!ctx.tileFile.open())
        return;
    auto cache = std::make_shared<ImagePixelCache>();
    cache->path = ctx.tileFile.fileName();
    cache->size = size;
    cache->colorSpace = ctx.colorSpace;
    cache->cicp = ctx.cicp;
    cache->rowsWritten = 0;
    ctx.result.pixelCache = std::move(cache);
    ctx.tileFile.setAutoRemove(false);
    ctx.bandBuffer = QByteArray(int(tileColumns(width) * kTileBytes), '\0');
}

void dropPixelCache(PngStreamContext &ctx)
{
    ctx.tileFile.close();
    ctx.result.pixelCache.reset(); // its destructor removes the file
    ctx.bandBuffer.clear();
}

void flushPixelBand(PngStreamContext &ctx)
{
    if (ctx.result.pixelCache && ctx.bandRows > 0) {
        if (ctx.tileFile.write(ctx.bandBuffer) == ctx.bandBuffer.size())
            ctx.bandBuffer.fill('\0');
        else
            dropPixelCache(ctx);
    }
    ctx.bandRows = 0;
}

void closeTileFile(PngStreamContext &ctx)
{
    if (!ctx.tileFile.isOpen())
        return;
    if (!ctx.tileFile.flush()) {
        dropPixelCache(ctx);
        return;
    }
    ctx.tileFile.close();
}

void finishPreview(PngStreamContext &ctx)
{
    if (ctx.previewFinished)
        return;
    ctx.previewFinished = true;
    if (ctx.result.image.isNull())
        return;
    if (ctx.cicp.isUsable()) {
        ctx.result.image = pngCicpToSrgb(std::move(ctx.result.image), ctx.cicp, ctx.cancel);
        return;
    }
    ctx.result.image.setColorSpace(ctx.colorSpace);
    ctx.result.image = viewerSrgbImage(std::move(ctx.result.image));
}

void storeRowInBand(PngStreamContext &ctx, int width)
{
    const int columns = tileColumns(width);
    const char *row = ctx.rowBuffer.constData();
    char *band = ctx.bandBuffer.data();
    for (int t = 0; t < columns; ++t) {
        const int pixels = qMin(width - t * kTileWidth, kTileWidth);
        std::memcpy(band + t * kTileBytes + ctx.bandRows * kTileRowBytes, row + qint64(t) * kTileRowBytes,
                    size_t(pixels) * kBytesPerPixel);
    }
}

void samplePreviewRows(PngStreamContext &ctx, int y)
{
    QImage &preview = ctx.result.image;
    const int previewWidth = preview.width();
    const int previewHeight = preview.height();
    const QRect &region = ctx.region;
    const char *row = ctx.rowBuffer.constData();
    while (ctx.previewRowsDone < previewHeight) {
        const qint64 sourceRow = region.top() + qint64(region.height()) * ctx.previewRowsDone / previewHeight;
        if (sourceRow > y)
            break;
        uchar *out = preview.scanLine(ctx.previewRowsDone);
        for (int c = 0; c < previewWidth; ++c) {
            const qint64 x = region.left() + qint64(region.width()) * c / previewWidth;
            std::memcpy(out + c * kBytesPerPixel, row + x * kBytesPerPixel, kBytesPerPixel);
        }
        ++ctx.previewRowsDone;
    }
}

// The first preview line at or after each source line of a region [start, start + length) that `count`
// preview lines sample (line i samples start + length * i / count), plus one closing entry.
void fillFirstPreviewLines(std::vector<int> &first, int start, int length, int count)
{
    first.assign(size_t(length) + 1, count);
    int line = 0;
    for (int i = 0; i <= length; ++i) {
        while (line < count && start + qint64(length) * line / count < start + i)
            ++line;
        first[size_t(i)] = line;
    }
}

// The preview lines [first, second) that sample the source lines [from, from + extent) of the region that
// starts at `regionStart` and is `regionLength` lines long; an empty span outside it.
std::pair<int, int> previewSpan(const std::vector<int> &firstPreviewLine, int from, int extent, int regionStart,
                                int regionLength)
{
    const int start = qMax(from, regionStart);
    const int end = qMin(from + extent, regionStart + regionLength);
    if (start >= end)
        return {0, 0};
    return {firstPreviewLine[size_t(start - regionStart)], firstPreviewLine[size_t(end - regionStart)]};
}

// One row of an Adam7 pass. Every pixel paints the block that it stands for until later passes fill in
// the pixels between (8 x 8 for the first pass, down to 1 x 1 for the last), so a file cut off after some
// passes still shows the whole picture, coarser; once all passes are read every preview pixel holds its
// own sample, since no later pass's block covers a pixel of an earlier pass.
void sampleInterlacedRow(PngStreamContext &ctx, int pass, int passRow, int width)
{
    static const int blockWidth[7] = {8, 4, 4, 2, 2, 1, 1};
    static const int blockHeight[7] = {8, 8, 4, 4, 2, 2, 1};
    const QRect &region = ctx.region;
    const int y = int(PNG_ROW_FROM_PASS_ROW(png_uint_32(passRow), pass));
    const std::pair<int, int> rows = previewSpan(ctx.firstPreviewRow, y, blockHeight[pass], region.top(), region.height());
    if (rows.first >= rows.second)
        return;
    QImage &preview = ctx.result.image;
    const char *row = ctx.rowBuffer.constData();
    const int columns = int(PNG_PASS_COLS(png_uint_32(width), pass));
    for (int c = 0; c < columns; ++c) {
        const int x = int(PNG_COL_FROM_PASS_COL(png_uint_32(c), pass));
        const std::pair<int, int> span =
            previewSpan(ctx.firstPreviewColumn, x, blockWidth[pass], region.left(), region.width());
        for (int r = rows.first; r < rows.second; ++r) {
            uchar *out = preview.scanLine(r);
            for (int p = span.first; p < span.second; ++p)
                std::memcpy(out + p * kBytesPerPixel, row + c * kBytesPerPixel, kBytesPerPixel);
        }
    }
    ctx.previewTouched = true;
}

// The passes of an interlaced image, each a smaller picture of its own, read whole (a region needs pixels
// of every pass) and spread over the preview as they arrive.
void decodeInterlacedRows(PngStreamContext &ctx, int width, int height)
{
    const QSize previewSize = ctx.result.image.size();
    fillFirstPreviewLines(ctx.firstPreviewColumn, ctx.region.left(), ctx.region.width(), previewSize.width());
    fillFirstPreviewLines(ctx.firstPreviewRow, ctx.region.top(), ctx.region.height(), previewSize.height());
    for (int pass = 0; pass < 7; ++pass) {
        // libpng skips a pass without pixels (an image narrower or shorter than its grid).
        const int columns = int(PNG_PASS_COLS(png_uint_32(width), pass));
        const int rows = int(PNG_PASS_ROWS(png_uint_32(height), pass));
        if (columns == 0 || rows == 0)
            continue;
        for (int r = 0; r < rows; ++r) {
            if (isCancelled(ctx.cancel))
                png_error(ctx.png, kCancelledText);
            png_read_row(ctx.png, reinterpret_cast<png_bytep>(ctx.rowBuffer.data()), nullptr);
            sampleInterlacedRow(ctx, pass, r, width);
        }
    }
}

// Everything between the header and the end of the image data. May long-jump out of any libpng call, so it
// holds no locals with destructors; helpers that build Qt objects return before libpng is called again.
void decodeRows(PngStreamContext &ctx, int maxDimension, const QRect &sourceRect, bool allowPixelCache)
{
    png_structp png = ctx.png;
    png_infop info = ctx.info;
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);
    ctx.result.sourceSize = QSize(int(width), int(height));
    if (qint64(width) * qint64(height) > kPreviewPixelLimit)
        png_error(png, "PNG dimensions exceed the preview limit");
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;

    readColorSpace(ctx);

    // Rounded to the nearest 8-bit value, as Qt's reader rounds 16-bit samples, so that a PNG shows the same
    // pixels whichever path read it (stripping the low byte would darken every sample by up to one level).
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    else if (!(colorType & PNG_COLOR_MASK_ALPHA))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * kBytesPerPixel)
        png_error(png, "Unexpected PNG pixel layout");

    ctx.wholeImage = sourceRect.isNull();
    const QRect bounds(0, 0, int(width), int(height));
    ctx.region = ctx.wholeImage ? bounds : sourceRect.intersected(bounds);
    if (ctx.region.isEmpty())
        png_error(png, "Empty image region");

    if (!allocatePreview(ctx, decode_geometry::shrinkToFit(ctx.region.size(), maxDimension), int(width)))
        png_error(png, "Not enough memory for PNG region");

    if (interlaced) {
        // No tile file: its bands are written top down, and the passes deliver every band seven times.
        decodeInterlacedRows(ctx, int(width), int(height));
        finishPreview(ctx);
        if (ctx.wholeImage)
            png_read_end(png, nullptr);
        return;
    }

    if (allowPixelCache && ctx.wholeImage)
        openPixelCache(ctx, int(width), int(height));

    const int lastRow = ctx.region.bottom();
    for (int y = 0; y <= lastRow; ++y) {
        if (isCancelled(ctx.cancel))
            png_error(png, kCancelledText);
        png_read_row(png, reinterpret_cast<png_bytep>(ctx.rowBuffer.data()), nullptr);
        ctx.rowsRead = y + 1;
        if (ctx.result.pixelCache) {
            storeRowInBand(ctx, int(width));
            ctx.result.pixelCache->rowsWritten = y + 1;
            if (++ctx.bandRows == kTileHeight)
                flushPixelBand(ctx);
        }
        samplePreviewRows(ctx, y);
    }

    finishPreview(ctx);
    if (ctx.wholeImage) {
        flushPixelBand(ctx);
        closeTileFile(ctx);
        png_read_end(png, nullptr);
    }
}

void recoverFromError(PngStreamContext &ctx)
{
    if (isCancelled(ctx.cancel)) {
        ctx.tileFile.close();
        ctx.result = LoadedImage(); // releases the pixel cache and with it the tile file
        ctx.result.error = QString::fromLatin1(kCancelledText);
        return;
    }
    // After the last row the preview is already in sRGB; a late error (chunks after the image data) must not
    // convert it twice.
    finishPreview(ctx);
    const bool filled = ctx.previewRowsDone > 0 || ctx.previewTouched;
    ctx.result.partial = filled;
    if (!filled)
        ctx.result.image = QImage();
    flushPixelBand(ctx);
    closeTileFile(ctx);
}

} // namespace

void setPixelCacheSpaceProbe(std::function<qint64(const QString &)> probe)
{
    QMutexLocker lock(&spaceProbeMutex());
    spaceProbe() = std::move(probe);
}

void loadStreamingPngRegion(LoadedImage &result, const QString &path, int maxDimension, const QRect &sourceRect,
                            bool allowPixelCache, const CancelFlag &cancel)
{
    std::unique_ptr<PngStreamContext> ctx(new PngStreamContext);
    ctx->cancel = cancel;
    ctx->tempFolder = QDir::tempPath();
    ctx->storage.setPath(ctx->tempFolder);

    ctx->input.setFileName(path);
    if (!ctx->input.open(QIODevice::ReadOnly)) {
        result = LoadedImage();
        result.error = ctx->input.errorString();
        return;
    }

    const QString chunkError = pngChunkLengthError(path);
    if (!chunkError.isEmpty()) {
        result = LoadedImage();
        result.error = chunkError;
        result.failureKind = LoadedImage::Damaged;
        return;
    }

    ctx->cicp = readPngCicp(path);

    ctx->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ctx.get(), pngStreamError, pngStreamWarning);
    if (!ctx->png) {
        result = LoadedImage();
        return;
    }
    ctx->info = png_create_info_struct(ctx->png);
    if (!ctx->info) {
        png_destroy_read_struct(&ctx->png, nullptr, nullptr);
        result = LoadedImage();
        return;
    }

    if (setjmp(png_jmpbuf(ctx->png))) {
        recoverFromError(*ctx);
    } else {
        png_set_read_fn(ctx->png, ctx.get(), pngStreamRead);
        png_set_user_limits(ctx->png, kUserDimensionLimit, kUserDimensionLimit);
        png_set_chunk_malloc_max(ctx->png, png_alloc_size_t(kMaxPngAncillaryChunkBytes));
        decodeRows(*ctx, maxDimension, sourceRect, allowPixelCache);
    }
    png_destroy_read_struct(&ctx->png, &ctx->info, nullptr);
    result = std::move(ctx->result);
}
