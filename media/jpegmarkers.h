#pragma once

#include "media/cancelflag.h"

#include <QtGlobal>

#include <functional>

class QIODevice;

// The marker segments of a JPEG, walked from the first marker after SOI (offset 2) up to the start of scan.
// By default only the first 2 MiB of the file are looked at: metadata that matters for showing a photo sits near
// the start, and a bound keeps a damaged or hostile file cheap.
namespace jpeg_markers {

constexpr qint64 kDefaultScanLimit = 2 * 1024 * 1024;

// One segment that carries a length.
struct Segment {
    uchar marker = 0;
    qint64 payloadStart = 0; // the byte after the two length bytes
    qint64 payloadSize = 0;  // the length minus its own two bytes; inside the file
};

// What the visitor wants after seeing a segment. With Next the walk goes on after the payload, whether or not
// the visitor read it.
enum class Step { Next, Stop, Fail };

enum class End {
    Limit,       // the walk reached min(file size, limit) without meeting EOI or SOS
    EndOfImage,  // EOI (D9)
    StartOfScan, // SOS (DA); *scanPosition is the position right after its marker byte
    Stopped,     // the visitor asked to stop
    Failed,      // a broken marker stream, a bad length, a failed read or seek, Step::Fail or cancellation
};

// Walks the segments of the JPEG on the device. Markers 01 and D0 to D7 carry no length and are passed over.
// `visit` may read the payload from the device (it is positioned at payloadStart). Segments that start at or
// past `limit` bytes are not looked at.
End walk(QIODevice &device, const CancelFlag &cancel, const std::function<Step(const Segment &)> &visit,
         qint64 *scanPosition = nullptr, qint64 limit = kDefaultScanLimit);

// Whether the file ends inside its image data: the scans run to the end of the file without meeting EOI, as
// in a download or copy that stopped early. Qt's reader fills the missing part with grey and reports
// success, so this is the only way to tell. The whole file is read when it does not end with EOI (a motion
// photo's trailer, for example); false when the image is complete, or the marker stream is broken before the
// first scan (the decoder reports that itself).
bool imageDataTruncated(QIODevice &device, const CancelFlag &cancel);

// The offset right after the EOI that ends the picture (the first one when more follow it: a phone's second
// pictures, or a maker's data appended to the file), found by walking its segments and scans whatever their
// size; -1 when the picture is cut off or its marker stream is broken. `afterScan`, when given, sees every
// segment between the first scan's data and that EOI (tables and headers of later scans, comments), in order,
// and may read it from the device.
qint64 imageEnd(QIODevice &device, const CancelFlag &cancel,
                const std::function<void(const Segment &)> &afterScan = nullptr);

// The number of components the frame header gives (1 grey, 3 colour, 4 CMYK or YCCK); 0 when no frame header
// comes before the scan.
int frameComponents(QIODevice &device);

// Reads a segment's whole payload; false on a short read.
bool readPayload(QIODevice &device, const Segment &segment, QByteArray *payload);

} // namespace jpeg_markers
