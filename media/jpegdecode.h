#pragma once

#include "media/cancelflag.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

// JPEG decoding straight into the display format with libjpeg-turbo: 32-bit RGB written by the decoder itself
// (no 24-bit pass and no conversion afterwards), reduced in the IDCT (M/8 of the stored size) when a smaller
// picture is wanted, and restricted to a rectangle (only the columns of the rectangle go through the IDCT, the
// rows above it are skipped) for detail views. The colour space of an embedded ICC profile is set on the
// image; CMYK data (Adobe's inverted convention, as cameras and Photoshop write it) is brought to sRGB through
// its embedded CMYK profile (LittleCMS), or to RGB by the plain ink formula when it has none; and the EXIF
// orientation is read so the caller can apply it. Reentrant; polls the token every few rows.
namespace jpeg_decode {

struct Header {
    bool valid = false;
    QSize storedSize;      // as the scans hold it, before the orientation
    int orientation = 1;   // EXIF 1 to 8; 1 when absent or out of range
    QString error;

    // The size as shown: the stored size with width and height swapped for the orientations that turn by 90°.
    QSize shownSize() const;
};

struct Request {
    // The smallest picture wanted, in stored orientation: the decode picks the smallest M/8 scale whose
    // output covers it in both dimensions (a size larger than the stored one, or an empty one, means the
    // full size).
    QSize minimumSize;
    // When set, called once the header is read: it may fill minimumSize and region from what the header
    // says, or return false to decline the decode (the result then has no image and no error).
    std::function<bool(const Header &, Request &)> plan;
    // In stored full-size pixels; a null rectangle means the whole picture. The result shows exactly this
    // rectangle clipped to the picture, at the chosen scale.
    QRect region;
    // Turn the result as the EXIF orientation says (a region is then the stored rectangle turned).
    bool applyOrientation = true;
    // CMYK and YCCK data as the file stores it: each pixel's four bytes hold its C, M, Y and K samples (inverted,
    // as Adobe writes them) in that order, not converted to RGB, and the image has no colour space.
    bool storedInk = false;
    // When positive, a picture of more stored pixels is declined once the header is read, before anything of
    // its size is allocated: a size the file declares is no promise of what it holds.
    qint64 maxPixels = 0;
};

struct Result {
    QImage image;          // Format_RGB32; carries the ICC profile's colour space when the file has a usable one
                           // (sRGB for CMYK converted through its profile)
    Header header;
    int scaleEighths = 8;  // the IDCT scale used, in eighths
    bool truncated = false; // the data ended inside the scans: the missing rows are grey
    // The decoder left some of the picture's data unread, though the file goes on (jpeg_errors::Manager): it
    // stopped before the data's end (a marker inside it, a restart marker lost), the rest of a stretch of it grey,
    // or it was done with a scan before its data was (a frame of fewer rows or columns than the scan codes).
    bool stoppedEarly = false;
    bool cancelled = false;
    bool declined = false;
    // The frame declares more pixels than the file's picture data can code (jpeg_errors::judgeFrame): damage,
    // refused once the header is read, before anything of the size it declares is allocated. The error says so.
    bool overdeclared = false;
    // Decoding the frame would take more memory or work than a decode may (jpeg_errors::judgeFrame), or libjpeg
    // held a whole-frame buffer back at its memory limit: refused before that is allocated. The error says "too
    // large".
    bool tooLarge = false;
    QString error;
    // The sample precision in bits of a JPEG that this build of libjpeg cannot decode (12-bit JPEG), else 0.
    int unsupportedPrecision = 0;
};

bool isJpeg(const QByteArray &head);
// The error text of a JPEG whose samples have a precision this library cannot decode (Result's
// unsupportedPrecision); the decode entry reports it with the failure kind Unsupported, and the window's
// load-failure card names 12-bit JPEG by it.
QString precisionError(int bits);
Header readHeader(const QString &path);
Result decode(const QString &path, const Request &request, const CancelFlag &cancel);
// The same for a file already in memory.
Result decode(const QByteArray &content, const Request &request, const CancelFlag &cancel);

// The smallest M in 1..8 whose M/8 scale of `stored` (rounded up, as libjpeg does) covers `wanted`.
int scaleEighthsFor(const QSize &stored, const QSize &wanted);
// The picture turned and mirrored as the EXIF orientation says.
QImage oriented(QImage image, int orientation);
// Writes `rows` rows of `width` stored pixels (the rows from `storedTop` on of a stored picture of size
// `stored`) to where the orientation shows them in the picture at `to`; 32-bit pixels.
void placeOriented(const uchar *from, qsizetype fromStride, int width, int rows, int storedTop, const QSize &stored,
                   int orientation, uchar *to, qsizetype toStride);
// The first rows (multiples of `alignment`) of at most `bands` horizontal bands of a picture `height` rows
// high, placed so that the bands finish together when each one first skips the rows above it at
// `entropyShare` of the cost of decoding them.
std::vector<int> bandStarts(int height, int bands, int alignment, double entropyShare);
// The whole picture at full size, decoded in horizontal bands on `threads` threads (the caller's one among
// them), turned as the EXIF orientation says, each chunk of rows tagged with the ICC profile's colour space and
// passed through `toDisplay` (which must give Format_RGB32 of the same size), the result tagged sRGB. Declined
// (no image, no error) above `maxPixels`; an error for a damaged or cut-off file; cancelled by the token.
Result decodeWhole(const QString &path, int threads, qint64 maxPixels, const std::function<QImage(QImage)> &toDisplay,
                   const CancelFlag &cancel);

// The rectangle of the stored picture (of size `stored`) that the orientation shows as `shownRect`.
QRect storedRect(const QRect &shownRect, const QSize &stored, int orientation);

} // namespace jpeg_decode
