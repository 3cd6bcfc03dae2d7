#pragma once

#include "media/livparchive.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class ImagePixelCache;

// Where the motion video of a still photo lives, and the facts that tell later that nothing changed.
// The default-constructed record means "no motion video".
struct MotionPhotoInfo {
    enum class Kind { None, Livp, Paired, Embedded };

    qint64 videoOffset = 0;
    qint64 videoSize = 0;
    qint64 photoSize = 0;
    qint64 photoModifiedMs = -1;
    qint64 presentationTimestampUs = -1;
    QString pairedVideoPath;
    QString contentIdentifier;
    qint64 pairedVideoModifiedMs = 0;
    bool pairedByFileName = false;
    LivpArchive livp;

    bool hasMotionVideo() const;
    Kind kind() const;
    // The file that holds the video's bytes: the photo (embedded), the archive (LIVP) or the paired video.
    // photoPath is the photo file (or LIVP archive) the record was probed from.
    QString videoContainerPath(const QString &photoPath) const;
    // Checks that the video's byte range in its container is a complete MP4/QuickTime stream (see
    // verifyVideoBoxRange); a record without a motion video never verifies.
    bool verifyVideo(const QString &photoPath, const CancelFlag &cancel = {}) const;

    bool operator==(const MotionPhotoInfo &other) const;
    bool operator!=(const MotionPhotoInfo &other) const { return !(*this == other); }
};

// One decoded still image, handed between threads by value.
struct LoadedImage {
    enum FailureKind { Unspecified = 0, Damaged = 1, DecoderUnavailable = 2, Unsupported = 3 };

    MotionPhotoInfo motion;
    QByteArray svgData;
    std::shared_ptr<ImagePixelCache> pixelCache;
    QImage image;
    QImage scalingSource;
    QSize sourceSize = QSize(-1, -1);
    bool downscaled = false;
    bool partial = false;
    // The decoder left some of the picture's data unread, though the file goes on: it stopped before the data's
    // end (damage inside it), the rest of the picture grey, or passed over coded data (a frame of fewer rows or
    // columns than its scan codes). The file is whole, unlike a partial one: an edit of it may be saved, but not
    // over it, which would lose what the file holds beyond what was shown.
    bool dataStopsEarly = false;
    bool animated = false;
    QString error;
    int failureKind = Unspecified;
};

// The one conversion every decoded picture passes through before anything shows it: into the display format
// (32-bit RGB, or 32-bit ARGB with alpha; premultiplied ARGB is kept as it is) and into sRGB, converted when
// it carries another valid colour space, else tagged sRGB. Any QImage format comes out right: indexed and
// grey images of every depth, 10- and 16-bit samples, with or without a colour space.
QImage viewerSrgbImage(QImage image);
