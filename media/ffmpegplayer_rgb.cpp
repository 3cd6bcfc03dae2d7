// Conversion of 8-bit 4:2:0 video frames at their own size to RGB32 images: the common case of playback at
// full size (phones and cameras record it). The scaler's general path costs a good part of a 4K frame's
// decoding; this one converts two lines per line of chroma, 32 pixels at a time where the processor has
// AVX2, and is then bound by the memory it writes (33 MB per 4K frame) rather than by arithmetic; it writes
// past the cache, which spares reading every line in first.

#include "media/ffmpegplayer_p.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace ffmpeg_engine {

namespace {

// Fixed-point factors of one matrix and range. Luma is taken as Y << 8 and multiplied by yFactor
// (1.0 = 1 << 13), less yBias; chroma as (C - 128) << 8 and multiplied by the chroma factors (1.0 = 1 << 13).
// The high halves of the products carry 5 fractional bits; yBias also holds the rounding of the sum.
struct YuvFactors {
    int yFactor = 0;
    int yBias = 0;
    int redV = 0;
    int blueU = 0;
    int greenU = 0;
    int greenV = 0;
};

// The same coefficients and range expansion that the scaler applies, so both paths give the same colours.
YuvFactors yuvFactors(int colourSpace, bool fullRange)
{
    const int *table = sws_getCoefficients(colourSpace); // crv, cbu, cgu, cgv in 1/65536
    double chroma = 1.0 / 65536;
    double luma = 1.0;
    int lumaOffset = 0;
    if (fullRange) {
        chroma *= 224.0 / 255.0;
    } else {
        luma = 255.0 / 219.0;
        lumaOffset = 16;
    }
    YuvFactors factors;
    factors.yFactor = qRound(luma * (1 << 13));
    factors.yBias = qRound(lumaOffset * luma * 32) - 16;
    factors.redV = qRound(table[0] * chroma * (1 << 13));
    factors.blueU = qRound(table[1] * chroma * (1 << 13));
    factors.greenU = qRound(table[2] * chroma * (1 << 13));
    factors.greenV = qRound(table[3] * chroma * (1 << 13));
    return factors;
}

// The high half of a 16 × 16-bit product, as the vector code computes it.
inline int highProduct(int a, int b)
{
    return (a * b) >> 16;
}

inline uint32_t packPixel(int red, int green, int blue)
{
    return 0xff000000u | uint32_t(std::clamp(red >> 5, 0, 255)) << 16 | uint32_t(std::clamp(green >> 5, 0, 255)) << 8
           | uint32_t(std::clamp(blue >> 5, 0, 255));
}

// Converts pixels [from, width) of one line with plain arithmetic.
void convertLineTail(const uint8_t *luma, const uint8_t *u, const uint8_t *v, uint32_t *out, int from, int width,
                     const YuvFactors &f)
{
    for (int x = from; x < width; ++x) {
        const int y = highProduct(luma[x] * 256, f.yFactor) - f.yBias;
        const int cu = (u[x / 2] - 128) * 256;
        const int cv = (v[x / 2] - 128) * 256;
        out[x] = packPixel(y + highProduct(cv, f.redV), y - highProduct(cu, f.greenU) - highProduct(cv, f.greenV),
                           y + highProduct(cu, f.blueU));
    }
}

#if defined(__SSE2__)
struct ChromaTerms {
    __m128i red[2];   // pixels 0-7 and 8-15 of the group
    __m128i green[2];
    __m128i blue[2];
};

// Writes 16 pixels of one line: luma plus the chroma terms, in the memory order of RGB32 (blue, green, red,
// alpha).
inline void convertGroup(const uint8_t *luma, const ChromaTerms &c, __m128i *target, __m128i yFactor, __m128i yBias)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(luma));
    __m128i red[2], green[2], blue[2];
    for (int half = 0; half < 2; ++half) {
        const __m128i wide = half ? _mm_unpackhi_epi8(zero, y8) : _mm_unpacklo_epi8(zero, y8); // Y << 8
        const __m128i y = _mm_sub_epi16(_mm_mulhi_epu16(wide, yFactor), yBias);
        red[half] = _mm_srai_epi16(_mm_add_epi16(y, c.red[half]), 5);
        green[half] = _mm_srai_epi16(_mm_sub_epi16(y, c.green[half]), 5);
        blue[half] = _mm_srai_epi16(_mm_add_epi16(y, c.blue[half]), 5);
    }
    const __m128i r = _mm_packus_epi16(red[0], red[1]);
    const __m128i g = _mm_packus_epi16(green[0], green[1]);
    const __m128i b = _mm_packus_epi16(blue[0], blue[1]);
    const __m128i alpha = _mm_set1_epi8(char(0xff));
    const __m128i blueGreenLow = _mm_unpacklo_epi8(b, g);
    const __m128i blueGreenHigh = _mm_unpackhi_epi8(b, g);
    const __m128i redAlphaLow = _mm_unpacklo_epi8(r, alpha);
    const __m128i redAlphaHigh = _mm_unpackhi_epi8(r, alpha);
    const __m128i pixels[4] = {_mm_unpacklo_epi16(blueGreenLow, redAlphaLow),
                               _mm_unpackhi_epi16(blueGreenLow, redAlphaLow),
                               _mm_unpacklo_epi16(blueGreenHigh, redAlphaHigh),
                               _mm_unpackhi_epi16(blueGreenHigh, redAlphaHigh)};
    for (int i = 0; i < 4; ++i)
        _mm_storeu_si128(target + i, pixels[i]);
}

// Converts the first (width & ~15) pixels of a pair of lines that share one line of chroma (lumaB and outB
// null for a last line of its own), 16 at a time. Returns the number of pixels converted.
int convertLinePairVector(const uint8_t *lumaA, const uint8_t *lumaB, const uint8_t *u, const uint8_t *v,
                          uint32_t *outA, uint32_t *outB, int width, const YuvFactors &f)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i signFlip = _mm_set1_epi16(short(0x8000)); // C << 8 to (C - 128) << 8
    const __m128i yFactor = _mm_set1_epi16(short(f.yFactor));
    const __m128i yBias = _mm_set1_epi16(short(f.yBias));
    const __m128i redV = _mm_set1_epi16(short(f.redV));
    const __m128i blueU = _mm_set1_epi16(short(f.blueU));
    const __m128i greenU = _mm_set1_epi16(short(f.greenU));
    const __m128i greenV = _mm_set1_epi16(short(f.greenV));
    const int end = width & ~15;
    for (int x = 0; x < end; x += 16) {
        const __m128i u8 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(u + x / 2));
        const __m128i v8 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(v + x / 2));
        const __m128i cu = _mm_xor_si128(_mm_unpacklo_epi8(zero, u8), signFlip);
        const __m128i cv = _mm_xor_si128(_mm_unpacklo_epi8(zero, v8), signFlip);
        // One chroma term per pair of pixels, widened to both.
        const __m128i red = _mm_mulhi_epi16(cv, redV);
        const __m128i blue = _mm_mulhi_epi16(cu, blueU);
        const __m128i green = _mm_add_epi16(_mm_mulhi_epi16(cu, greenU), _mm_mulhi_epi16(cv, greenV));
        const ChromaTerms terms{{_mm_unpacklo_epi16(red, red), _mm_unpackhi_epi16(red, red)},
                                {_mm_unpacklo_epi16(green, green), _mm_unpackhi_epi16(green, green)},
                                {_mm_unpacklo_epi16(blue, blue), _mm_unpackhi_epi16(blue, blue)}};
        convertGroup(lumaA + x, terms, reinterpret_cast<__m128i *>(outA + x), yFactor, yBias);
        if (lumaB)
            convertGroup(lumaB + x, terms, reinterpret_cast<__m128i *>(outB + x), yFactor, yBias);
    }
    return end;
}
#endif

#if defined(__SSE2__) && defined(__GNUC__)
#define ORVEX_HAVE_AVX2_PATH 1
// Writes 32 pixels of one line; the same steps as convertGroup on twice the width. The unpacking works within
// each 128-bit half, so the four results hold pixels 0-3 and 16-19, 4-7 and 20-23, and so on: the stores
// put them back in order. stream: the target is 16-byte aligned and is written past the cache.
__attribute__((target("avx2"))) inline void convertGroupWide(const uint8_t *luma, const __m256i terms[6],
                                                               uint32_t *out, __m256i yFactor, __m256i yBias, bool stream)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i y8 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(luma));
    __m256i channel[3][2];
    for (int half = 0; half < 2; ++half) {
        const __m256i wide = half ? _mm256_unpackhi_epi8(zero, y8) : _mm256_unpacklo_epi8(zero, y8); // Y << 8
        const __m256i y = _mm256_sub_epi16(_mm256_mulhi_epu16(wide, yFactor), yBias);
        channel[0][half] = _mm256_srai_epi16(_mm256_add_epi16(y, terms[half]), 5);
        channel[1][half] = _mm256_srai_epi16(_mm256_sub_epi16(y, terms[2 + half]), 5);
        channel[2][half] = _mm256_srai_epi16(_mm256_add_epi16(y, terms[4 + half]), 5);
    }
    const __m256i r = _mm256_packus_epi16(channel[0][0], channel[0][1]);
    const __m256i g = _mm256_packus_epi16(channel[1][0], channel[1][1]);
    const __m256i b = _mm256_packus_epi16(channel[2][0], channel[2][1]);
    const __m256i alpha = _mm256_set1_epi8(char(0xff));
    const __m256i blueGreenLow = _mm256_unpacklo_epi8(b, g);
    const __m256i blueGreenHigh = _mm256_unpackhi_epi8(b, g);
    const __m256i redAlphaLow = _mm256_unpacklo_epi8(r, alpha);
    const __m256i redAlphaHigh = _mm256_unpackhi_epi8(r, alpha);
    const __m256i a = _mm256_unpacklo_epi16(blueGreenLow, redAlphaLow);
    const __m256i bb = _mm256_unpackhi_epi16(blueGreenLow, redAlphaLow);
    const __m256i c = _mm256_unpacklo_epi16(blueGreenHigh, redAlphaHigh);
    const __m256i d = _mm256_unpackhi_epi16(blueGreenHigh, redAlphaHigh);
    if (stream) {
        auto *target = reinterpret_cast<__m128i *>(out);
        _mm_stream_si128(target, _mm256_castsi256_si128(a));
        _mm_stream_si128(target + 1, _mm256_castsi256_si128(bb));
        _mm_stream_si128(target + 2, _mm256_castsi256_si128(c));
        _mm_stream_si128(target + 3, _mm256_castsi256_si128(d));
        _mm_stream_si128(target + 4, _mm256_extracti128_si256(a, 1));
        _mm_stream_si128(target + 5, _mm256_extracti128_si256(bb, 1));
        _mm_stream_si128(target + 6, _mm256_extracti128_si256(c, 1));
        _mm_stream_si128(target + 7, _mm256_extracti128_si256(d, 1));
        return;
    }
    auto *target = reinterpret_cast<__m256i *>(out);
    _mm256_storeu_si256(target, _mm256_permute2x128_si256(a, bb, 0x20));
    _mm256_storeu_si256(target + 1, _mm256_permute2x128_si256(c, d, 0x20));
    _mm256_storeu_si256(target + 2, _mm256_permute2x128_si256(a, bb, 0x31));
    _mm256_storeu_si256(target + 3, _mm256_permute2x128_si256(c, d, 0x31));
}

// convertLinePairVector for processors with AVX2, 32 pixels at a time.
__attribute__((target("avx2"))) int convertLinePairWide(const uint8_t *lumaA, const uint8_t *lumaB, const uint8_t *u,
                                                          const uint8_t *v, uint32_t *outA, uint32_t *outB, int width,
                                                          const YuvFactors &f)
{
    const __m256i signFlip = _mm256_set1_epi16(short(0x8000));
    const __m256i yFactor = _mm256_set1_epi16(short(f.yFactor));
    const __m256i yBias = _mm256_set1_epi16(short(f.yBias));
    const __m256i redV = _mm256_set1_epi16(short(f.redV));
    const __m256i blueU = _mm256_set1_epi16(short(f.blueU));
    const __m256i greenU = _mm256_set1_epi16(short(f.greenU));
    const __m256i greenV = _mm256_set1_epi16(short(f.greenV));
    // Lines on 16-byte boundaries (any width that is a multiple of 4) are written past the cache: a frame is
    // larger than the cache and is next read by another thread, so reading each line in before writing it
    // would only double the memory traffic.
    const bool streamA = (reinterpret_cast<uintptr_t>(outA) & 15) == 0;
    const bool streamB = (reinterpret_cast<uintptr_t>(outB) & 15) == 0;
    const int end = width & ~31;
    for (int x = 0; x < end; x += 32) {
        // 16 chroma samples in order across both halves: (C - 128) << 8.
        const __m256i cu = _mm256_xor_si256(
            _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(u + x / 2))), 8),
            signFlip);
        const __m256i cv = _mm256_xor_si256(
            _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(v + x / 2))), 8),
            signFlip);
        const __m256i red = _mm256_mulhi_epi16(cv, redV);
        const __m256i blue = _mm256_mulhi_epi16(cu, blueU);
        const __m256i green = _mm256_add_epi16(_mm256_mulhi_epi16(cu, greenU), _mm256_mulhi_epi16(cv, greenV));
        // Widened to both pixels of each pair; the halves line up with the luma unpacking.
        const __m256i terms[6] = {_mm256_unpacklo_epi16(red, red),     _mm256_unpackhi_epi16(red, red),
                                  _mm256_unpacklo_epi16(green, green), _mm256_unpackhi_epi16(green, green),
                                  _mm256_unpacklo_epi16(blue, blue),   _mm256_unpackhi_epi16(blue, blue)};
        convertGroupWide(lumaA + x, terms, outA + x, yFactor, yBias, streamA);
        if (lumaB)
            convertGroupWide(lumaB + x, terms, outB + x, yFactor, yBias, streamB);
    }
    return end;
}

bool processorHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

bool convertYuv420ToRgb32(const AVFrame *source, int colourSpace, bool fullRange, QImage &image)
{
    const AVPixelFormat format = AVPixelFormat(source->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P)
        return false;
    if (image.format() != QImage::Format_RGB32 || image.width() != source->width || image.height() != source->height)
        return false;
    const YuvFactors factors = yuvFactors(colourSpace, fullRange);
    const int width = source->width;
    const int height = source->height;
    uchar *bits = image.bits(); // no copy: the pool hands out images that nobody else holds
    const qsizetype stride = image.bytesPerLine();
#if defined(ORVEX_HAVE_AVX2_PATH)
    const bool wide = processorHasAvx2();
#endif
    for (int line = 0; line < height; line += 2) {
        const bool pair = line + 1 < height;
        const uint8_t *lumaA = source->data[0] + qsizetype(line) * source->linesize[0];
        const uint8_t *lumaB = pair ? lumaA + source->linesize[0] : nullptr;
        const uint8_t *u = source->data[1] + qsizetype(line / 2) * source->linesize[1];
        const uint8_t *v = source->data[2] + qsizetype(line / 2) * source->linesize[2];
        auto *outA = reinterpret_cast<uint32_t *>(bits + line * stride);
        auto *outB = pair ? reinterpret_cast<uint32_t *>(bits + (line + 1) * stride) : nullptr;
        int done = 0;
#if defined(ORVEX_HAVE_AVX2_PATH)
        if (wide)
            done = convertLinePairWide(lumaA, lumaB, u, v, outA, outB, width, factors);
#endif
#if defined(__SSE2__)
        if (!done)
            done = convertLinePairVector(lumaA, lumaB, u, v, outA, outB, width, factors);
#endif
        convertLineTail(lumaA, u, v, outA, done, width, factors);
        if (pair)
            convertLineTail(lumaB, u, v, outB, done, width, factors);
    }
#if defined(ORVEX_HAVE_AVX2_PATH)
    _mm_sfence(); // the streamed lines are in memory before the image is handed to another thread
#endif
    return true;
}

} // namespace ffmpeg_engine
