/*
 * Supplies the steps for saving an edit without touching the pixels it left alone. A file is
 * decoded to upright, unpremultiplied values, turned and cropped to the part the edit works on,
 * and compared with what the editor was given. The mask from comparing the picture before and
 * after the edit then decides which pixels merge() overwrites, and the orientation functions carry
 * points, rectangles and pictures back to the file's own layout. Nothing is shared between calls;
 * the two heavy passes split the rows into bands, and a picture that cannot be made comes back
 * null.
 */
#include "editor/savedpixels.h"

#include "editor/picturememory.h"
#include "editor/storedtiff.h"

#include "media/cancelflag.h"
#include "media/imagedecode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QTemporaryFile>
#include <QTransform>
#include <QVector>

#include <atomic>
#include <cstring>

namespace saved_pixels {

namespace {

// Looks only at the box type in bytes 4 to 7, not at the brand after it, so other files built from
// such boxes also take the media library's route.
bool isHeif(const QByteArray &content)
{
    return content.size() >= 12 && content.mid(4, 4) == "ftyp";
}

// The formats with 16 bits a channel. Format_Grayscale16 has a depth of only 16, so a test for a
// depth of 64 would miss it.
bool deep(QImage::Format format)
{
    return format == QImage::Format_RGBA64 || format == QImage::Format_RGBX64
        || format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

// Clockwise, as y runs downwards. A whole turn returns the same shared picture without a copy.
QImage turned(const QImage &image, int degrees)
{
    return degrees % 360 == 0 ? image : image.transformed(QTransform().rotate(degrees));
}

// Expects 32 or 64 bits a pixel and a point inside the picture. 16-bit channels are brought down
// to 8; premultiplied values stay premultiplied.
QRgb argbAt(const QImage &image, int x, int y)
{
    if (image.depth() == 64)
        return reinterpret_cast<const QRgba64 *>(image.constScanLine(y))[x].toArgb32();
    return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
}

} // namespace

// Tries three routes in turn: HEIF through a temporary file, TIFF with unassociated alpha through
// its own reader, the rest through Qt.
QImage stored(const QByteArray &content)
{
    if (content.isEmpty())
        return QImage();
    if (isHeif(content)) {
        // libheif is reached through the media library, which reads files.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/orvex-stored-XXXXXX.heic"));
        // The loader opens the file by name, so bytes still in the write buffer would be lost to
        // it without the flush. The file is removed when this block is left, after the pixels are
        // loaded.
        if (!file.open() || file.write(content) != content.size() || !file.flush())
            return QImage();
        return loadStoredPixels(file.fileName(), CancelFlag());
    }
    // Qt reads a TIFF with unassociated alpha premultiplied, losing the colour under transparent pixels.
    const QImage unassociated = stored_tiff::unassociatedAlpha(content);
    if (!unassociated.isNull()) {
        const int shown = orientation(content);
        // toStored() with the inverse orientation turns stored pixels upright: for 6 the inverse
        // is 8, which rotates by 90 degrees clockwise, just what 6 asks for.
        QImage upright = shown == 1 ? unassociated : toStored(unassociated, inverseOrientation(shown));
        upright.setColorSpace(unassociated.colorSpace());
        return upright;
    }
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    // Kept aside because the picture built around the pixels below starts without a colour space.
    const QColorSpace space = image.colorSpace();
    QImage::Format format = QImage::Format_RGB32;
    // Depth is asked first: a 16-bit picture with alpha would otherwise end in ARGB32 and lose
    // half its bits.
    if (deep(image.format()))
        format = QImage::Format_RGBA64;
    else if (image.hasAlphaChannel())
        format = QImage::Format_ARGB32;
    image = std::move(image).convertToFormat(format);
    // A picture of the reader's pixels without its text entries, which would go into the saved file beside the
    // source's own: it owns the reader's picture, so the pixels are not copied.
    auto *held = new QImage(std::move(image));
    // The non-const bits() makes a writable picture, so merge() can change it in place when it is
    // the only holder. From constBits() the first write would copy everything.
    QImage values(held->bits(), held->width(), held->height(), held->bytesPerLine(), held->format(),
                  [](void *picture) { delete static_cast<QImage *>(picture); }, held);
    // A null picture has not taken held over and will not run the cleanup function, so held is
    // freed here.
    if (values.isNull()) {
        delete held;
        return QImage();
    }
    values.setColorSpace(space);
    return values;
}

// The reader's flags are compared as a whole, since they combine: mirror and flip together are the
// rotation by 180 degrees. Content the reader cannot make out gives 1.
int orientation(const QByteArray &content)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    const QImageIOHandler::Transformations transformation = QImageReader(&buffer).transformation();
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

// The reader's size ignores the orientation, so for 5 to 8 its width and height are swapped
// against those of stored().
QSize storedSize(const QByteArray &content)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// Turns first and crops second, as layout.rect and crop are both given in the turned picture's
// coordinates.
QImage asEdited(const QImage &upright, const Layout &layout, const QRect &crop)
{
    if (upright.isNull() || !layout.rect.contains(crop))
        return QImage();
    QImage laidOut = turned(upright, layout.turn);
    if (laidOut.size() != layout.rect.size())
        return QImage();
    // From the edit's picture into the laid out one: with rect starting at (100, 50), a crop at
    // (150, 70) starts at (50, 20). A crop of the whole rect skips the copy.
    const QRect part = crop.translated(-layout.rect.topLeft());
    if (part != laidOut.rect())
        laidOut = laidOut.copy(part);
    laidOut.setColorSpace(upright.colorSpace());
    return laidOut;
}

QImage touchedMask(const QImage &edited, const QImage &unedited, QRect *bounds)
{
    return touchedMask(edited, unedited, edited.rect(), bounds);
}

QImage touchedMask(const QImage &edited, const QImage &unedited, const QRect &area, QRect *bounds)
{
    // Cleared before the checks, so that a failed call leaves an empty rectangle and not the
    // caller's old one.
    if (bounds)
        *bounds = QRect();
    if (edited.size() != unedited.size() || edited.format() != unedited.format() || edited.depth() != 32)
        return QImage();
    QImage mask = picture_memory::uninitialised(edited.size(), QImage::Format_Grayscale8);
    if (mask.isNull())
        return QImage();
    // An area wholly outside the picture gives an empty rectangle, whose bottom lies above its
    // top: no row is compared and the mask stays black.
    const QRect compared = area & edited.rect();
    const int from = compared.left(), width = compared.width();
    // Fetched once, before the bands start: bits() may detach the picture, which must not happen
    // while several threads write to it.
    uchar *const bits = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    // Each band of rows finds the bounds of what changed in it; together they give the whole.
    struct Found
    {
        // A left of the full width and a right of -1 are the starting values for the minimum and
        // maximum; a right still at -1 means the band found no change.
        int left, right = -1, top = -1, bottom = -1;
    };
    QVector<Found> found;
    QMutex taking;
    picture_memory::inBands(mask.height(), size_t(stride) * size_t(mask.height()), [&](int first, int end) {
        // The mask's memory starts uninitialised, so whole rows are cleared, including those
        // outside the compared area.
        std::memset(bits + first * stride, 0, size_t(stride) * size_t(end - first));
        Found band{edited.width()};
        for (int y = qMax(first, compared.top()); y < qMin(end, compared.bottom() + 1); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(edited.constScanLine(y)) + from;
            const auto *b = reinterpret_cast<const QRgb *>(unedited.constScanLine(y)) + from;
            // Passes over equal rows quickly. A row that gets beyond this has at least one changed
            // pixel, which is why top and bottom can be set without asking again.
            if (std::memcmp(a, b, size_t(width) * 4) == 0)
                continue;
            uchar *out = bits + y * stride + from;
            for (int x = 0; x < width; ++x) {
                if (a[x] != b[x]) {
                    out[x] = 255;
                    band.left = qMin(band.left, from + x);
                    band.right = qMax(band.right, from + x);
                }
            }
            if (band.top < 0)
                band.top = y;
            band.bottom = y;
        }
        if (band.right >= 0) {
            // Taken at most once a band, after its comparing is done. The order in which bands
            // arrive does not matter, as their rectangles are only united.
            QMutexLocker lock(&taking);
            found.append(band);
        }
    });
    if (bounds) {
        for (const Found &band : qAsConst(found))
            *bounds |= QRect(QPoint(band.left, band.top), QPoint(band.right, band.bottom));
    }
    return mask;
}

// Compares 1024 points instead of the whole picture, so only those need a colour conversion. own
// must have 32 or 64 bits a pixel.
bool agrees(const QImage &own, const QImage &unedited)
{
    if (own.isNull() || own.size() != unedited.size() || unedited.depth() != 32)
        return false;
    constexpr int kGrid = 32;
    constexpr int kTolerance = 12;
    QImage samples(kGrid * kGrid, 1, QImage::Format_ARGB32);
    QVector<QRgb> shown;
    shown.reserve(kGrid * kGrid);
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            // The centres of a 32 by 32 grid: at a width of 3200, columns 50, 150 and so on to
            // 3150. The result stays below the width; pictures smaller than the grid are sampled
            // repeatedly at the same pixels.
            const int x = int((i + 0.5) * own.width() / kGrid), y = int((j + 0.5) * own.height() / kGrid);
            // shown.size() is the index of the sample being taken, so the append must come after
            // this line to keep both lists in step.
            reinterpret_cast<QRgb *>(samples.scanLine(0))[shown.size()] = argbAt(own, x, y);
            shown.append(reinterpret_cast<const QRgb *>(unedited.constScanLine(y))[x]);
        }
    }
    const QColorSpace srgb(QColorSpace::SRgb);
    // A picture without a colour space is compared as if it were sRGB.
    if (own.colorSpace().isValid() && own.colorSpace() != srgb) {
        samples.setColorSpace(own.colorSpace());
        samples.convertToColorSpace(srgb);
    }
    int compared = 0, agreeing = 0;
    for (int n = 0; n < shown.size(); ++n) {
        const QRgb a = reinterpret_cast<const QRgb *>(samples.constScanLine(0))[n];
        const QRgb b = shown.at(n);
        // Translucent pixels are left out, since one side may be premultiplied and the other not,
        // and their values would differ for the same colour.
        if (qAlpha(a) != 255 || qAlpha(b) != 255)
            continue;
        ++compared;
        if (qAbs(qRed(a) - qRed(b)) <= kTolerance && qAbs(qGreen(a) - qGreen(b)) <= kTolerance
            && qAbs(qBlue(a) - qBlue(b)) <= kTolerance)
            ++agreeing;
    }
    // Nine in ten must agree: of 1024 compared, 922 are enough and 921 are not. With no opaque
    // pair to compare, the answer is true.
    return agreeing * 10 >= compared * 9;
}

QImage merge(QImage own, const QImage &edited, const QImage &touched)
{
    if (own.size() != edited.size() || touched.size() != edited.size() || edited.depth() != 32)
        return QImage();
    // Moved, so that a picture handed over by its only holder is not shared and bits() below need
    // not copy it.
    QImage result = std::move(own);
    const QColorSpace srgb(QColorSpace::SRgb);
    const bool converts = result.colorSpace().isValid() && result.colorSpace() != srgb;
    const QColorTransform transform =
        converts ? srgb.transformationToColorSpace(result.colorSpace()) : QColorTransform();
    const bool premultiplied = edited.format() == QImage::Format_ARGB32_Premultiplied;
    // Without an alpha channel the top byte is still written as 255, whatever alpha the drawn
    // pixel has.
    const bool opaque = !result.hasAlphaChannel();
    const bool deep = result.depth() == 64;
    uchar *const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    // Set by a band that gets no memory for its strip; merge() then returns null instead of a
    // picture with some bands unmerged.
    std::atomic<bool> failed{false};
    // Only the drawn pixels are converted: a colour transform of a whole photo costs seconds. They are taken a
    // strip at a time, however many there are, and each is converted by itself, so the strip's size changes no
    // value; bands of rows are merged side by side.
    const auto mergeRows = [&](int first, int end) {
        // A strip holds 4096 * 16 = 65536 pixels, 256 KB. Each call has its own, so bands do not
        // share one.
        constexpr int kRow = 4096;
        constexpr int kRows = 16;
        QImage drawn;
        if (converts) {
            drawn = QImage(kRow, kRows, QImage::Format_ARGB32);
            if (drawn.isNull()) {
                failed = true;
                return;
            }
            // The transform runs over the whole strip, also where no run has been laid, so those
            // pixels need defined values.
            drawn.fill(Qt::transparent);
        }
        // The runs of drawn pixels in the strip: row, first column, length.
        struct Run
        {
            int y, x, length;
        };
        QVector<Run> runs;
        int taken = 0;
        const auto put = [&](const QRgb *from, int y, int x, int length) {
            if (deep) {
                auto *to = reinterpret_cast<QRgba64 *>(bits + y * stride) + x;
                // Widening repeats the byte: 0x80 becomes 0x8080, and 255 becomes the full 65535.
                for (int i = 0; i < length; ++i)
                    to[i] = QRgba64::fromArgb32(opaque ? from[i] | 0xff000000u : from[i]);
            } else {
                auto *to = reinterpret_cast<QRgb *>(bits + y * stride) + x;
                for (int i = 0; i < length; ++i)
                    to[i] = opaque ? from[i] | 0xff000000u : from[i];
            }
        };
        const auto flush = [&] {
            // Also keeps the call after the last row from touching drawn, which is null when
            // nothing is converted.
            if (taken == 0)
                return;
            drawn.applyColorTransform(transform);
            int at = 0;
            for (const Run &run : qAsConst(runs)) {
                for (int done = 0; done < run.length;) {
                    // Runs lie end to end in the strip and may cross its rows. A run of 300
                    // starting at 4000 is put back as 96 pixels from one row and 204 from the
                    // next.
                    const int length = qMin(run.length - done, kRow - at % kRow);
                    put(reinterpret_cast<const QRgb *>(drawn.constScanLine(at / kRow)) + at % kRow, run.y,
                        run.x + done, length);
                    done += length;
                    at += length;
                }
            }
            runs.clear();
            taken = 0;
        };
        // Indexed by the picture's column, so it is as wide as the picture; left empty when there
        // is nothing to unpremultiply.
        QVector<QRgb> line(premultiplied ? edited.width() : 0);
        for (int y = first; y < end; ++y) {
            const uchar *mark = touched.constScanLine(y);
            const auto *pixels = reinterpret_cast<const QRgb *>(edited.constScanLine(y));
            for (int x = 0; x < touched.width();) {
                if (!mark[x]) {
                    ++x;
                    continue;
                }
                int runEnd = x + 1;
                while (runEnd < touched.width() && mark[runEnd])
                    ++runEnd;
                const QRgb *from = pixels + x;
                if (premultiplied) {
                    // The stored formats and the colour transform work on plain values: a red of
                    // 64 at alpha 128 becomes 128.
                    for (int i = x; i < runEnd; ++i)
                        line[i] = qUnpremultiply(pixels[i]);
                    from = line.constData() + x;
                }
                if (!converts) {
                    put(from, y, x, runEnd - x);
                    x = runEnd;
                    continue;
                }
                // Into the strip, in pieces where it fills up.
                for (int start = x; start < runEnd;) {
                    // A run longer than the room left is split: with 65500 taken, a run of 100
                    // gives 36, a flush, then 64. A full strip is flushed at once, so there is
                    // room for at least one pixel here.
                    const int length = qMin(runEnd - start, kRow * kRows - taken);
                    for (int i = 0; i < length; ++i) {
                        const int at = taken + i;
                        reinterpret_cast<QRgb *>(drawn.scanLine(at / kRow))[at % kRow] = from[start - x + i];
                    }
                    runs.append({y, start, length});
                    taken += length;
                    start += length;
                    if (taken == kRow * kRows)
                        flush();
                }
                x = runEnd;
            }
        }
        // The last strip is seldom full; without this its pixels would never reach the result.
        flush();
    };
    picture_memory::inBands(result.height(), size_t(stride) * size_t(result.height()), mergeRows);
    return failed ? QImage() : result;
}

// Works on pixel indexes, hence the -1. With 6 and a stored size of 400 by 300, the upright (0, 0)
// is the stored (0, 299) and (299, 399) is (399, 0).
QPoint storedPoint(const QPoint &p, const QSize &stored, int orientation)
{
    const int sw = stored.width(), sh = stored.height(), x = p.x(), y = p.y();
    switch (orientation) {
    case 2:
        return QPoint(sw - 1 - x, y);
    case 3:
        return QPoint(sw - 1 - x, sh - 1 - y);
    case 4:
        return QPoint(x, sh - 1 - y);
    case 5:
        return QPoint(y, x);
    case 6:
        return QPoint(y, sh - 1 - x);
    case 7:
        return QPoint(sw - 1 - y, sh - 1 - x);
    case 8:
        return QPoint(sw - 1 - y, x);
    default:
        return p;
    }
}

QRect storedRect(const QRect &upright, const QSize &stored, int orientation)
{
    if (upright.isEmpty())
        return QRect();
    // Opposite corners are enough, but may change places: with 3 and 400 by 300, (10, 20) to (29,
    // 39) gives (389, 279) and (370, 260), which the minimum and maximum put in order.
    const QPoint a = storedPoint(upright.topLeft(), stored, orientation);
    const QPoint b = storedPoint(upright.bottomRight(), stored, orientation);
    return QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())), QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y())));
}

// Moves the pixels as storedPoint() moves a point, so the two must change together. For 5 and 7 a
// quarter turn and a mirroring make up the two diagonal flips.
QImage toStored(const QImage &upright, int orientation)
{
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.mirrored(true, true);
    case 4:
        return upright.mirrored(false, true);
    case 5:
        return upright.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return upright.transformed(QTransform().rotate(270));
    case 7:
        return upright.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return upright.transformed(QTransform().rotate(90));
    default:
        return upright;
    }
}

// Only the quarter turns 6 and 8 have another as their inverse; the mirrorings and the half turn
// undo themselves.
int inverseOrientation(int orientation)
{
    return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

QImage onWhite(const QImage &picture)
{
    // A picture without alpha in another format still goes on, as the result has to be RGB32.
    if (!picture.hasAlphaChannel() && picture.format() == QImage::Format_RGB32)
        return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    // Painting carries over pixels only, so the colour space and resolution are set by hand; the
    // values themselves stay in the picture's own space.
    flat.setColorSpace(picture.colorSpace());
    flat.setDotsPerMeterX(picture.dotsPerMeterX());
    flat.setDotsPerMeterY(picture.dotsPerMeterY());
    return flat;
}

} // namespace saved_pixels
