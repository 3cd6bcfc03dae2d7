#pragma once

#include "media/cancelflag.h"
#include "media/mediarecords.h"

#include <QString>

// Writes the motion video that `record` (probed from `photoPath`) describes into `targetPath`: the embedded
// range, the LIVP movie, or a copy of the paired video. The sources must still be the ones probed, and neither
// the photo nor its paired video is ever written over. The target gets the complete video or stays as it was.
// `error` (may be null) is cleared on entry and receives the reason on failure.
bool extractMotionPhotoVideo(const QString &photoPath, const MotionPhotoInfo &record, const QString &targetPath,
                             const CancelFlag &cancel, QString *error);

// Test seam: called before every chunk a copy loop writes, with the bytes copied so far, so that a test can
// cancel or change a source in the middle of a copy. Null removes it.
using MotionExtractionHook = void (*)(qint64 copied);
void setMotionExtractionHookForTesting(MotionExtractionHook hook);
