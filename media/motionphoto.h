#pragma once

#include "media/cancelflag.h"
#include "media/livparchive.h"
#include "media/mediarecords.h"

#include <QString>

// Where a still photo's motion video lives: embedded in the photo, a same-name video beside it, or the movie
// of a LIVP archive. The empty record means no motion video (also when cancelled or when the photo changed).
MotionPhotoInfo probeMotionPhoto(const QString &photoPath, const CancelFlag &cancel);
MotionPhotoInfo probeLivpMotionPhoto(const QString &livpPath, const LivpArchive &archive,
                                     const QString &extractedPhotoPath, const CancelFlag &cancel);

bool isPairableVideoSuffix(const QString &suffix);
// Whether the paired video (or LIVP archive) a record describes is still the one that was probed.
bool pairedMotionPhotoUnchanged(const MotionPhotoInfo &info);
QString motionPhotoVideoSuffix(const MotionPhotoInfo &info);
bool sameMediaFile(const QString &first, const QString &second);
