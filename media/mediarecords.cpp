#include "media/mediarecords.h"

#include "media/containerboxes.h"

#include <QColorSpace>
#include <QFile>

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

QImage viewerSrgbImage(QImage image)
{
    if (image.isNull())
        return image;
    const QColorSpace srgb(QColorSpace::SRgb);
    const QColorSpace cs = image.colorSpace();
    if (cs.isValid() && cs != srgb) {
        image.convertToColorSpace(srgb);
        return image;
    }
    image.setColorSpace(srgb);
    return image;
}
