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
// Whether the paired video a record describes is still the file that was probed (true without a paired video).
bool pairedMotionPhotoUnchanged(const MotionPhotoInfo &info);
// The suffix for a file holding the extracted video: the LIVP movie's, the paired video's (lower case), or "mp4".
QString motionPhotoVideoSuffix(const MotionPhotoInfo &info);
// Whether two paths name the same file (equal paths, equal canonical paths, or the same device and inode).
bool sameMediaFile(const QString &first, const QString &second);

// Test seam: called on the probing thread between the detection and the final check of probeMotionPhoto, so
// that a test can change the photo while it is probed. Null removes it.
using MotionProbeHook = void (*)(const QString &photoPath);
void setMotionProbeHookForTesting(MotionProbeHook hook);
