// TEMPORARY: stand-ins until the LIVP reader, the motion-photo probe and the box readers are merged.
#include "media/containerboxes.h"
#include "media/livparchive.h"
#include "media/motionphoto.h"

LivpArchive readLivpArchive(const QString &, const CancelFlag &, QString *error)
{
    if (error)
        *error = QStringLiteral("LIVP reader not merged yet");
    return LivpArchive();
}

bool extractLivpEntry(const QString &, const LivpArchive &, const LivpEntry &, const QString &, const CancelFlag &,
                      QString *)
{
    return false;
}

MotionPhotoInfo probeMotionPhoto(const QString &, const CancelFlag &)
{
    return MotionPhotoInfo();
}

MotionPhotoInfo probeLivpMotionPhoto(const QString &, const LivpArchive &, const QString &, const CancelFlag &)
{
    return MotionPhotoInfo();
}

bool verifyVideoBoxRange(QIODevice *, qint64, qint64, qint64, bool, const CancelFlag &)
{
    return false;
}
