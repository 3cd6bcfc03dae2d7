#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

// JPEG encoding for the editor's save with libjpeg-turbo. A photo saved after an edit keeps the original file's
// coded DCT coefficients in every 8x8 block the edit did not touch, so that saving does not cost the rest of the
// picture another generation of loss; the touched blocks are coded again with the original's quantisation tables
// and chroma sampling, in the original's own colour space (grey, YCbCr, RGB, or CMYK and YCCK ink). Where the
// block grid cannot be kept, the picture is coded with the source's own sampling and tables, never coarser than
// the source (an original of ink lends nothing: a whole picture is coded from RGB). Failures come back as values; reentrant, callable from any thread.
namespace jpeg_encode {

// How a JPEG is coded, as far as a copy that must be no coarser needs it.
struct Coding {
    struct Component {
        int h = 1, v = 1;            // sampling factors
        int table = 0;               // the quantisation table slot the component uses
        std::array<quint16, 64> quant{}; // its quantisation table, in natural (not zigzag) order
    };

    bool valid = false;        // a baseline/progressive 8-bit JPEG with 1 (grey), 3 (YCbCr or RGB) or 4 (ink) components,
                               // whose bytes can hold the pixels it declares
    bool rgb = false;          // 3 components that hold red, green and blue as they are, not YCbCr
    bool ink = false;          // 4 components of ink: CMYK, or YCCK (Adobe's transform 2), inverted as Adobe writes it
    bool ycck = false;
    QSize size;                // stored size
    int components = 0;
    int maxH = 1, maxV = 1;    // largest sampling factors: an MCU is 8*maxH x 8*maxV pixels
    bool progressive = false;
    std::vector<Component> perComponent; // `components` entries when valid
    QString error;             // why it is not valid

    QSize mcuSize() const;
};
Coding readCoding(const QByteArray &jpeg);

// Whether a JPEG document holds ink values (4 components, CMYK or YCCK) that not even a copy keeping its blocks
// keeps: a coding encodeKeepingBlocks() cannot take, or a CMYK profile that colours cannot be converted into.
// Reads the header only; false for anything else.
bool losesInk(const QByteArray &document);
// The ICC profile a JPEG embeds, empty when none; reads the header only.
QByteArray embeddedProfile(const QByteArray &jpeg);

// sRGB pixels brought to the ink values a CMYK or YCCK JPEG stores (inverted, as Adobe writes them): through the
// file's CMYK profile (LittleCMS), or, without one, by undoing the plain ink formula such a file is shown with
// (black for what the brightest channel lacks, the rest in the coloured inks). One object per thread.
class InkConversion
{
public:
    explicit InkConversion(const QByteArray &cmykProfile = QByteArray());
    ~InkConversion();
    InkConversion(const InkConversion &) = delete;
    InkConversion &operator=(const InkConversion &) = delete;
    // False for a profile colours cannot be converted into (one that is not CMYK, or has no table from the
    // connection space to its inks).
    bool isValid() const { return m_valid; }
    // `count` 32-bit RGB pixels (0xffRRGGBB) to C, M, Y, K bytes, four a pixel, in that order.
    void convert(const QRgb *from, uchar *to, int count) const;

private:
    void *m_transform = nullptr;
    bool m_valid = true;
};

// Codes picture (QImage RGB32 / ARGB32 / ARGB32_Premultiplied; alpha ignored, the caller has composed it; other
// formats are converted to RGB32 first) as a complete JPEG: with `like`'s components, sampling factors and
// quantisation tables when it is valid; else YCbCr 4:4:4 at `quality` (standard tables scaled by libjpeg's
// quality). Writes a JFIF APP0 whose density is the picture's dotsPerMeterX/Y as dots per inch, units 1,
// rounded as Qt's JPEG writer does (qRound(dpm * 0.0254)). Progressive when `like` is progressive. Huffman
// tables optimised.
bool encode(const QImage &picture, const Coding &like, int quality, QByteArray *out, QString *error);

// `ink` (a file's stored ink, as jpeg_decode gives it with storedInk) with every pixel that `touched` (Grayscale8)
// marks given the ink of `rgb`'s pixel there; all of one size, else a null image.
QImage inkWhereTouched(const QImage &ink, const QImage &rgb, const QImage &touched, const InkConversion &conversion);

// Codes picture keeping the original's coded blocks. For an original of ink (Coding::ink) the picture's 32-bit
// pixels hold ink values as the file stores them: C, M, Y and K bytes in that order in memory. `picture` lies over the original's stored pixels with its
// top-left at `offset` (stored pixels, a multiple of the MCU size; offset + picture size within the stored
// size). `touched` is a Format_Grayscale8 image of picture's size, non-zero where the edit changed a pixel.
// Every MCU of the output with no touched pixel takes the original's coefficients of the MCU it covers
// (blocks copied, all components); every other MCU is coded from picture's pixels with the original's tables
// and sampling, giving the very coefficients a whole encode() of picture like the original would. The output
// has picture's size, the original's components, sampling, quantisation tables and progressive mode, and a
// JFIF APP0 as encode() writes it (Adobe's APP14 in its place for RGB and ink, whose transform it gives); no other
// APPn/COM markers (the caller adds the metadata afterwards). False
// with error when the original is not valid for this (see Coding::valid), the offset is not on the MCU grid,
// the sizes do not fit, or libjpeg fails.
bool encodeKeepingBlocks(const QByteArray &original, const QImage &picture, const QPoint &offset,
                         const QImage &touched, QByteArray *out, QString *error);

} // namespace jpeg_encode
