#pragma once

#include "media/cancelflag.h"

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

class QIODevice;

// Readers of ISO base media (MP4, QuickTime, HEIF) boxes. None reports an error: a malformed or
// unexpected structure yields false, an empty list or text, or a result whose `found` is false.

// One child box found in a buffer.
struct BoxEntry {
    int payloadStart = 0; // offset of the first payload byte
    int payloadEnd = 0;   // one past the box's last byte
    QByteArray type;      // the four type bytes
};

struct QuickTimeMovieInfo {
    bool found = false;
    QString contentIdentifier;
    qint64 durationMs = -1;
    QSize videoPixelSize = QSize(-1, -1);
    int rotationDegrees = 0;
    QDateTime creationTime;
    int videoTrackCount = 0;
    int audioTrackCount = 0;
    bool hasChapters = false;
};

// One box header found on a device.
struct DeviceBox {
    qint64 start = 0;     // offset of the header's first byte
    quint64 size = 0;     // the whole box, header included; a size-0 box gets the rest of the range
    int headerLength = 8; // 16 with a 64-bit size
    QByteArray type;      // the four type bytes
};

// How a walk over device boxes ended.
enum class BoxWalk {
    Complete,     // the boxes tile the range exactly
    Stopped,      // the visitor ended the walk
    Malformed,    // a size below its header or beyond the range, a short read or a failed seek
    ShortTail,    // fewer than 8 bytes are left where the next header belongs
    TooManyBoxes, // 4096 boxes were seen before the end of the range
    Cancelled,
};

// Walks the boxes of [start, end) on a seekable device one after another, reading headers only. `visit` sees
// each box with its index and returns false to end the walk.
BoxWalk walkDeviceBoxes(QIODevice *device, qint64 start, qint64 end, const CancelFlag &cancel,
                        const std::function<bool(int index, const DeviceBox &box)> &visit);

// Appends the boxes of buffer[start, end) in file order; true when they tile the range exactly. A list never
// grows past 4096 entries: a range that needs more fails. Entries appended before a failure stay.
bool listChildBoxes(const QByteArray &buffer, int start, int end, QVector<BoxEntry> &entries);

// Whether [start, start + length) of the device is a complete, well-formed MP4/QuickTime stream.
bool verifyVideoBoxRange(QIODevice *device, qint64 start, qint64 length, qint64 expectedDeviceSize,
                         bool requireLeadingFtyp, const CancelFlag &cancel);

// Reads the first "moov" (at most 16 MiB) of [start, start + length); a negative length means up to the end
// of the device.
QuickTimeMovieInfo readQuickTimeMovieInfo(QIODevice *device, const CancelFlag &cancel, qint64 start, qint64 length);

// The "com.apple.quicktime.content.identifier" item of a "moov" payload; the first call passes depth 0.
QString findQuickTimeContentIdentifier(const QByteArray &buffer, int start, int end, int depth);

// The canonical text of a content identifier, so that a photo and its movie compare equal.
QString normalizedContentIdentifier(const QByteArray &raw);
