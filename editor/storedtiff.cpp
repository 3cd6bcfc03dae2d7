/*
 * Decodes a TIFF held in memory into a QImage when it has 8-bit RGB samples followed by alpha that
 * is not multiplied into the colours, so the colour values arrive exactly as stored. The signature
 * is checked first, then libtiff opens the bytes through callbacks that share one Memory cursor,
 * and the tags decide whether the picture qualifies. Pixels are then copied by one of three
 * routes: contiguous tiles, contiguous scanlines or separate planes. Any other kind of file, and
 * any read that fails midway, gives a null image and never a partly filled one.
 */
#include "editor/storedtiff.h"

#include <QColorSpace>

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <vector>

namespace stored_tiff {

namespace {

// The bytes as a file libtiff reads from.
struct Memory {
    // Borrowed: the array must outlive the TIFF handle that reads through this.
    const QByteArray *bytes = nullptr;
    toff_t at = 0;
};

tmsize_t readMemory(thandle_t handle, void *buffer, tmsize_t size)
{
    auto *memory = static_cast<Memory *>(handle);
    // The position is clamped because a seek may leave it past the end. With 100 bytes, a read of
    // 20 at 90 gets 10, and a read at 130 gets 0 instead of wrapping below zero.
    const toff_t available = toff_t(memory->bytes->size()) - qMin<toff_t>(memory->at, toff_t(memory->bytes->size()));
    const toff_t count = qMin<toff_t>(toff_t(size), available);
    if (count > 0)
        std::memcpy(buffer, memory->bytes->constData() + memory->at, size_t(count));
    memory->at += count;
    return tmsize_t(count);
}

tmsize_t writeNothing(thandle_t, void *, tmsize_t)
{
    return 0;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto *memory = static_cast<Memory *>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = memory->at;
    else if (whence == SEEK_END)
        base = toff_t(memory->bytes->size());
    // No bound is applied here; readMemory turns a position past the end into an empty read.
    memory->at = base + offset;
    return memory->at;
}

int closeNothing(thandle_t)
{
    return 0;
}

toff_t memorySize(thandle_t handle)
{
    return toff_t(static_cast<Memory *>(handle)->bytes->size());
}

// A damaged file is a null picture here, and the caller's own reader says the rest: nothing is printed.
int quiet(TIFF *, void *, const char *, const char *, va_list)
{
    // Non-zero tells libtiff the message is dealt with, so its global handlers are not called.
    return 1;
}

struct Closer {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

} // namespace

QImage unassociatedAlpha(const QByteArray &content)
{
    // The lengths are given because the signatures contain zero bytes: without them "MM\0*" would
    // shrink to "MM". Both byte orders are accepted, for classic TIFF (*) and BigTIFF (+).
    if (content.size() < 8
        || !(content.startsWith(QByteArray("II*\0", 4)) || content.startsWith(QByteArray("MM\0*", 4))
             || content.startsWith(QByteArray("II+\0", 4)) || content.startsWith(QByteArray("MM\0+", 4))))
        return QImage();
    Memory memory{&content, 0};
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    // The "m" turns off memory mapping, which fits the null map callbacks, so all access goes
    // through readMemory and seekMemory. The handle is declared after memory and is therefore
    // closed before it goes.
    std::unique_ptr<TIFF, Closer> tiff(TIFFClientOpenExt("memory", "rm", &memory, readMemory, writeNothing, seekMemory,
                                                         closeNothing, memorySize, nullptr, nullptr, options));
    // libtiff copies what it needs from the options while opening, so they can be freed whether or
    // not that worked.
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return QImage();
    TIFF *t = tiff.get();
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, extraCount = 0;
    uint16_t *extra = nullptr;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height)
        || !TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits)
        || !TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples)
        || !TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)
        || !TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extra))
        return QImage();
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    // extra[0] describes the first sample after the three colours, which is sample 3, the one read
    // as alpha below. Premultiplied or unspecified alpha is turned away here.
    if (bits != 8 || photometric != PHOTOMETRIC_RGB || samples < 4 || extraCount < 1 || !extra
        || extra[0] != EXTRASAMPLE_UNASSALPHA || width == 0 || height == 0 || width > 65535 || height > 65535)
        return QImage();
    // ARGB32 keeps colour and alpha independent, so even a fully transparent pixel retains its
    // colour.
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    // Samples of one pixel lie together (RGBA…) or each in its own plane.
    auto put = [&](int y, int x, int sample, uint8_t value) {
        QRgb &pixel = reinterpret_cast<QRgb *>(image.scanLine(y))[x];
        switch (sample) {
        case 0: pixel = qRgba(value, qGreen(pixel), qBlue(pixel), qAlpha(pixel)); break;
        case 1: pixel = qRgba(qRed(pixel), value, qBlue(pixel), qAlpha(pixel)); break;
        case 2: pixel = qRgba(qRed(pixel), qGreen(pixel), value, qAlpha(pixel)); break;
        case 3: pixel = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), value); break;
        default: break;
        }
    };
    if (TIFFIsTiled(t)) {
        if (planar != PLANARCONFIG_CONTIG)
            return QImage();
        uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(t, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(t, TIFFTAG_TILELENGTH, &tileHeight);
        if (tileWidth == 0 || tileHeight == 0)
            return QImage();
        std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
        for (uint32_t ty = 0; ty < height; ty += tileHeight) {
            for (uint32_t tx = 0; tx < width; tx += tileWidth) {
                if (TIFFReadTile(t, tile.data(), tx, ty, 0, 0) < 0)
                    return QImage();
                // Edge tiles are stored at full size, so only the part inside the picture is
                // copied while the row stride stays tileWidth. At width 100 with tiles of 64, the
                // second tile supplies columns 64 to 99.
                for (uint32_t y = ty; y < qMin(height, ty + tileHeight); ++y) {
                    auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
                    const uint8_t *row = tile.data() + size_t(y - ty) * tileWidth * samples;
                    for (uint32_t x = tx; x < qMin(width, tx + tileWidth); ++x) {
                        // Stepping by samples skips any extra samples after the alpha.
                        const uint8_t *p = row + size_t(x - tx) * samples;
                        line[x] = qRgba(p[0], p[1], p[2], p[3]);
                    }
                }
            }
        }
    } else if (planar == PLANARCONFIG_CONTIG) {
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)));
        if (row.size() < size_t(width) * samples)
            return QImage();
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(t, row.data(), y, 0) < 0)
                return QImage();
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t *p = row.data() + size_t(x) * samples;
                line[x] = qRgba(p[0], p[1], p[2], p[3]);
            }
        }
    } else {
        // With separate planes a scanline holds one sample per pixel, hence the smaller minimum
        // than in the contiguous case.
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)));
        if (row.size() < size_t(width))
            return QImage();
        // Plane by plane keeps the reads in row order within each plane. The new image's memory is
        // unset, and a pixel is complete only after all four passes.
        for (uint16_t sample = 0; sample < 4; ++sample) {
            for (uint32_t y = 0; y < height; ++y) {
                if (TIFFReadScanline(t, row.data(), y, sample) < 0)
                    return QImage();
                for (uint32_t x = 0; x < width; ++x)
                    put(int(y), int(x), sample, row[x]);
            }
        }
    }
    uint32_t profileSize = 0;
    void *profile = nullptr;
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &profileSize, &profile) && profile && profileSize > 0)
        image.setColorSpace(QColorSpace::fromIccProfile(QByteArray(static_cast<const char *>(profile), int(profileSize))));
    return image;
}

} // namespace stored_tiff
