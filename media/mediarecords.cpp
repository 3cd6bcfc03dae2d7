#include "media/mediarecords.h"

#include "media/containerboxes.h"

#include <QColorSpace>
#include <QFile>

#include <utility>

bool MotionPhotoInfo::hasMotionVideo() const
{
    if (videoSize < 1)
        return false;
    return videoOffset > 0 || !pairedVideoPath.isEmpty()
        || (livp.photo.uncompressedSize >= 1 && livp.movie.uncompressedSize >= 1);
}

MotionPhotoInfo::Kind MotionPhotoInfo::kind() const
{
    if (!hasMotionVideo())
        return Kind::None;
    if (livp.photo.uncompressedSize >= 1 && livp.movie.uncompressedSize >= 1)
        return Kind::Livp;
    if (!pairedVideoPath.isEmpty())
        return Kind::Paired;
    return Kind::Embedded;
}

QString MotionPhotoInfo::videoContainerPath(const QString &photoPath) const
{
    return kind() == Kind::Paired ? pairedVideoPath : photoPath;
}

bool MotionPhotoInfo::verifyVideo(const QString &photoPath, const CancelFlag &cancel) const
{
    const Kind k = kind();
    if (k == Kind::None)
        return false;
    QFile file(videoContainerPath(photoPath));
    // Unbuffered: the walk reads one small header per box, and buffering would read ahead past each of them.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 expectedDeviceSize = k == Kind::Paired ? videoSize : photoSize;
    return verifyVideoBoxRange(&file, videoOffset, videoSize, expectedDeviceSize, k == Kind::Embedded, cancel);
}

bool MotionPhotoInfo::operator==(const MotionPhotoInfo &other) const
{
    return videoOffset == other.videoOffset && videoSize == other.videoSize && photoSize == other.photoSize
        && photoModifiedMs == other.photoModifiedMs && presentationTimestampUs == other.presentationTimestampUs
        && pairedVideoPath == other.pairedVideoPath && contentIdentifier == other.contentIdentifier
        && pairedVideoModifiedMs == other.pairedVideoModifiedMs && pairedByFileName == other.pairedByFileName
        && livp == other.livp;
}

namespace {

bool isDisplayFormat(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

QImage viewerSrgbImage(QImage image)
{
    if (image.isNull())
        return image;
    const QColorSpace srgb(QColorSpace::SRgb);
    const QColorSpace space = image.colorSpace();
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format display = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;

    if (space.isValid() && space != srgb) {
        // QImage's colour transform works on 32-bit and 64-bit pixels only: any other format is widened for
        // it and then turned back into the format it came in, which for a 1-bit image means dithering the
        // transformed colours to black and white, and for a grey or indexed one re-quantising them. The
        // pixels are therefore widened here first, and stay wide: 10- and 16-bit samples are transformed at
        // their own precision before they come down to 8 bits.
        const QImage::Format format = image.format();
        const bool wide = image.depth() > 32 || format == QImage::Format_Grayscale16 || format == QImage::Format_BGR30
            || format == QImage::Format_A2BGR30_Premultiplied || format == QImage::Format_RGB30
            || format == QImage::Format_A2RGB30_Premultiplied;
        if (wide)
            image = std::move(image).convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
        else if (!isDisplayFormat(image.format()))
            image = std::move(image).convertToFormat(display);
        if (image.isNull())
            return image;
        image.setColorSpace(space);
        image.convertToColorSpace(srgb);
    }
    if (!isDisplayFormat(image.format()))
        image = std::move(image).convertToFormat(display);
    image.setColorSpace(srgb);
    return image;
}
