// TEMPORARY: stand-ins until the motion-photo probe is merged.
#include "media/motionphoto.h"

MotionPhotoInfo probeMotionPhoto(const QString &, const CancelFlag &)
{
    return MotionPhotoInfo();
}

MotionPhotoInfo probeLivpMotionPhoto(const QString &, const LivpArchive &, const QString &, const CancelFlag &)
{
    return MotionPhotoInfo();
}
