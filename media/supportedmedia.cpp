/*
 * Sorts paths into images and videos by the file name's last suffix alone, without opening the
 * file.
 */
#include "media/supportedmedia.h"

#include <QFileInfo>

namespace supported_media {

const QStringList &imageTypes()
{
    // Entries must be lower case and without a dot, since the lookup lowercases the suffix and
    // then compares case-sensitively. Built on the first call, so the returned reference stays
    // valid between calls.
    static const QStringList types{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                   QStringLiteral("bmp"),  QStringLiteral("gif"),  QStringLiteral("webp"),
                                   QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("svg"),
                                   QStringLiteral("livp"), QStringLiteral("heic"), QStringLiteral("heif"),
                                   QStringLiteral("hif"),  QStringLiteral("avif")};
    return types;
}

const QStringList &videoTypes()
{
    static const QStringList types{QStringLiteral("mp4"), QStringLiteral("m4v"),  QStringLiteral("mov"),
                                   QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("avi"),
                                   QStringLiteral("wmv")};
    return types;
}

bool isImageFile(const QString &path)
{
    // "a.b.PNG" gives "png" and matches; a name without a dot gives an empty suffix and does not.
    return imageTypes().contains(QFileInfo(path).suffix().toLower(), Qt::CaseSensitive);
}

bool isVideoFile(const QString &path)
{
    // "clip.mp4.jpg" is no video: only "jpg" is looked up.
    return videoTypes().contains(QFileInfo(path).suffix().toLower(), Qt::CaseSensitive);
}

} // namespace supported_media
