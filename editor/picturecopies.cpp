/*
 * Makes a JPEG copy of a picture sized to a given box. jpeg() chains the steps: fitted() settles
 * the size, scaled() resamples to it and coded() encodes the result. Failure travels as emptiness,
 * from an empty size to a null image to an empty byte array, so jpeg() needs no checks of its own.
 */
#include "editor/picturecopies.h"

#include "editor/savedpixels.h"
#include "media/jpegencode.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace picture_copies {

namespace {

// The editor's budget: 256 MiB of 4-byte pixels.
constexpr qint64 kMostPixels = 268435456 / 4;

qint64 pixels(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

} // namespace

bool fitsBeside(const QSize &declared, const QSize &photo)
{
    return !declared.isEmpty() && pixels(declared) <= std::min(pixels(photo), kMostPixels);
}

QSize fitted(const QSize &picture, const QSize &box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QSize();
    // Rounding on the old copy's side: a 4000x3000 photo's 160x120 thumbnail stays 160x120.
    const double across = double(box.height()) * picture.width() / picture.height();
    // A 3000x2000 picture would need 180 across for a 160x120 box, so it misses this tolerance and
    // becomes 160x106 below.
    if (std::abs(across - box.width()) <= 1.0)
        return box;
    // A long, thin picture can round down to a side of 0: 10000x10 in a 160x120 box gives 160x0,
    // raised to 160x1.
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage scaled(const QImage &picture, const QSize &box)
{
    const QSize size = fitted(picture.size(), box);
    if (size.isEmpty())
        return QImage();
    const QImage small = picture.size() == size
        ? picture
        : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage flat = saved_pixels::onWhite(small);
    // A copy carries no print resolution of its own.
    flat.setDotsPerMeterX(0);
    flat.setDotsPerMeterY(0);
    return flat;
}

QByteArray coded(const QImage &copy, int quality)
{
    if (copy.isNull())
        return QByteArray();
    QByteArray bytes;
    QString error;
    if (!jpeg_encode::encode(copy, jpeg_encode::Coding(), quality, &bytes, &error)) {
        qWarning() << "A copy of the edited picture could not be coded:" << error;
        return QByteArray();
    }
    return bytes;
}

QByteArray jpeg(const QImage &picture, const QSize &box, int quality)
{
    return coded(scaled(picture, box), quality);
}

} // namespace picture_copies
