#pragma once

#include "media/cancelflag.h"
#include "media/mediarecords.h"

#include <QString>
#include <QStringList>

struct PhotoCaptureInfo;
struct QuickTimeMovieInfo;

// Which video file beside a photo is its motion video: one with the photo's content identifier, or, when
// neither carries an identifier and same-name pairing is on, a same-name movie that looks like the photo's
// live part. The answer is the empty record or a paired record.
MotionPhotoInfo findPairedVideo(const QString &photoPath, const PhotoCaptureInfo &capture, const CancelFlag &cancel);

// Whether a photo of this kind (JPEG or HEIF, by its suffix) can have a same-name video.
bool canHaveSameNameVideo(const QString &photoPath);
// The regular files beside a file that carry its complete base name and a video suffix, in the order
// .mov, .MOV, .Mov, .mp4, .MP4, .Mp4, as absolute paths. On a case-insensitive volume several of them may
// name one file.
QStringList sameNameVideoCandidates(const QString &path);

// The process-wide same-name pairing switch (initially on). Off: only content identifiers pair.
void setSameNamePairingEnabled(bool enabled);
bool sameNamePairingEnabled();

// Whether a movie without identifier passes for the live part of a photo without identifier: short, with
// a video track, at most one audio track, no chapters, and matching shape and capture time.
bool similarToPhoto(const PhotoCaptureInfo &photo, const QuickTimeMovieInfo &movie);
