#pragma once

#include "media/exifreader.h"

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>

// The facts of a still photo that tie it to a separately stored movie. The caller starts from the defaults
// and lets readPhotoCaptureInfo update the record once per Exif block; what a block lacks stays as it was.
struct PhotoCaptureInfo {
    QString contentIdentifier;             // Apple maker note tag 0x0011, normalised
    QSize pixelSize = QSize(-1, -1);       // PixelXDimension x PixelYDimension
    int orientation = 1;                   // 1 to 8
    QDateTime captureTime;                 // the camera's wall-clock reading, labelled UTC, not converted
    int utcOffsetSeconds = 0;
    bool hasUtcOffset = false;
};

// What a Motion Photo XMP packet declares about the video appended to the photo file.
struct MotionPhotoXmp {
    qint64 videoLength = 0;                // bytes of the appended video; 0 when nothing is declared
    qint64 padding = 0;                    // bytes between the end of the video and the end of the file
    qint64 presentationTimestampUs = -1;   // the still frame's time within the video
};

// The working state of the XMP reader while it walks one packet.
struct MotionPhotoXmpState {
    bool motionPhoto = false;
    bool microVideo = false;
    qint64 microVideoOffset = 0;
    qint64 presentationTimestampUs = -1;
    bool itemFound = false;
    qint64 itemLength = 0;
    qint64 itemPadding = 0;
};

// Updates the record from an Exif block ("Exif" 00 00 and a TIFF structure: a JPEG APP1 payload or what
// heifExifSegment returns). Blocks of another kind are ignored.
void readPhotoCaptureInfo(const QByteArray &exifBlock, PhotoCaptureInfo &info);

// Reads the Motion Photo declaration of an XMP APP1 payload. Payloads of another kind, malformed XML and
// packets with a document type declaration declare nothing.
MotionPhotoXmp readMotionPhotoXmp(const QByteArray &app1Payload);

// Applies one camera-namespace property (written as an attribute or as an element) to the working state.
void applyMotionPhotoXmpProperty(const QString &name, const QString &value, MotionPhotoXmpState &state);

// The text of the ASCII entry at entryOffset (negative: the tag was not found), cut at its first zero byte
// and trimmed; empty unless the entry is ASCII with a count of 1 to 64 that lies inside the data.
QByteArray readTiffAsciiTag(const QByteArray &tiff, TiffView::ByteOrder order, int entryOffset);
