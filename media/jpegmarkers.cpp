#include "media/jpegmarkers.h"

#include "media/byteorder.h"

#include <QIODevice>

#include <limits>

namespace jpeg_markers {

namespace {

bool readByte(QIODevice &device, uchar *byte)
{
    char c = 0;
    if (!device.getChar(&c))
        return false;
    *byte = uchar(c);
    return true;
}

// One FF, any fill FFs, then the marker code. A run of fill bytes stops at the limit, so that an endless run
// is not read to the end of the file.
bool readMarker(QIODevice &device, qint64 limit, uchar *marker)
{
    uchar byte = 0;
    if (!readByte(device, &byte) || byte != 0xFF || !readByte(device, &byte))
        return false;
    while (byte == 0xFF) {
        if (device.pos() >= limit || !readByte(device, &byte))
            return false;
    }
    *marker = byte;
    return true;
}

} // namespace

End walk(QIODevice &device, const CancelFlag &cancel, const std::function<Step(const Segment &)> &visit,
         qint64 *scanPosition, qint64 scanLimit)
{
    const qint64 fileSize = device.size();
    const qint64 limit = qMin(fileSize, scanLimit);
    if (!device.seek(2))
        return End::Failed;
    for (;;) {
        if (isCancelled(cancel))
            return End::Failed;
        if (device.pos() >= limit)
            return End::Limit;
        uchar marker = 0;
        if (!readMarker(device, limit, &marker))
            return End::Failed;
        if (marker == 0xD9)
            return End::EndOfImage;
        if (marker == 0xDA) {
            if (scanPosition)
                *scanPosition = device.pos();
            return End::StartOfScan;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        char lengthBytes[2];
        if (device.read(lengthBytes, 2) != 2)
            return End::Failed;
        const qint64 length = byte_order::be16(lengthBytes);
        Segment segment;
        segment.marker = marker;
        segment.payloadStart = device.pos();
        segment.payloadSize = length - 2;
        if (length < 2 || segment.payloadSize > fileSize - segment.payloadStart)
            return End::Failed;
        switch (visit(segment)) {
        case Step::Stop:
            return End::Stopped;
        case Step::Fail:
            return End::Failed;
        case Step::Next:
            break;
        }
        const qint64 next = segment.payloadStart + segment.payloadSize;
        if (device.pos() != next && !device.seek(next))
            return End::Failed;
    }
}

namespace {

enum class ScanEnd { EndOfImage, CutOff, Broken };

// From `position` (the length field of a scan header) through the scans, tables and restarts of a progressive
// or multi-scan image to its EOI; *end is then the offset right after it. `visit`, when given, sees every segment
// after that first scan header, whole within the file, and may read it.
ScanEnd scanToEnd(QIODevice &device, const CancelFlag &cancel, qint64 position, qint64 *end,
                  const std::function<void(const Segment &)> &visit = nullptr)
{
    const qint64 size = device.size();
    uchar current = 0xDA;
    bool first = true;
    for (;;) {
        char lengthBytes[2];
        if (!device.seek(position) || device.read(lengthBytes, 2) != 2)
            return ScanEnd::CutOff;
        const qint64 length = byte_order::be16(lengthBytes);
        if (length < 2)
            return ScanEnd::Broken;
        const Segment segment{current, position + 2, length - 2};
        position += length;
        if (position > size)
            return ScanEnd::CutOff;
        if (visit && !first)
            visit(segment);
        first = false;
        if (!device.seek(position))
            return ScanEnd::Broken;
        // Entropy-coded data up to the next marker: FF 00 is a stuffed byte, FF D0 to D7 a restart, FF FF fill.
        bool afterFF = false;
        uchar marker = 0;
        while (marker == 0) {
            if (isCancelled(cancel))
                return ScanEnd::Broken;
            const qint64 chunkStart = device.pos();
            const QByteArray chunk = device.read(65536);
            if (chunk.isEmpty())
                return ScanEnd::CutOff;
            for (int i = 0; i < chunk.size(); ++i) {
                const uchar byte = uchar(chunk[i]);
                if (!afterFF) {
                    afterFF = byte == 0xFF;
                    continue;
                }
                if (byte == 0xFF)
                    continue;
                afterFF = false;
                if (byte == 0x00 || byte == 0x01 || (byte >= 0xD0 && byte <= 0xD7))
                    continue;
                marker = byte;
                position = chunkStart + i + 1;
                break;
            }
        }
        if (marker == 0xD9) {
            *end = position;
            return ScanEnd::EndOfImage;
        }
        // A picture has one SOI, at its start: another is where the next picture begins, and this one is cut off
        // there, before its EOI. Walked on, it would read every picture after it as its own.
        if (marker == 0xD8)
            return ScanEnd::CutOff;
        current = marker;
    }
}

} // namespace

bool imageDataTruncated(QIODevice &device, const CancelFlag &cancel)
{
    const qint64 size = device.size();
    if (size >= 2 && device.seek(size - 2) && device.read(2) == QByteArray("\xFF\xD9", 2))
        return false;
    qint64 position = 0;
    if (walk(device, cancel, [](const Segment &) { return Step::Next; }, &position) != End::StartOfScan)
        return false;
    qint64 end = 0;
    return scanToEnd(device, cancel, position, &end) == ScanEnd::CutOff;
}

qint64 imageEnd(QIODevice &device, const CancelFlag &cancel, const std::function<void(const Segment &)> &afterScan)
{
    qint64 position = 0;
    if (walk(device, cancel, [](const Segment &) { return Step::Next; }, &position,
             std::numeric_limits<qint64>::max())
        != End::StartOfScan)
        return -1;
    qint64 end = 0;
    return scanToEnd(device, cancel, position, &end, afterScan) == ScanEnd::EndOfImage ? end : -1;
}

int frameComponents(QIODevice &device)
{
    int components = 0;
    const auto visit = [&](const Segment &segment) {
        const uchar m = segment.marker;
        // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
        if (m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC)
            return Step::Next;
        QByteArray payload;
        if (segment.payloadSize < 6 || !readPayload(device, segment, &payload))
            return Step::Fail;
        components = uchar(payload[5]);
        return Step::Stop;
    };
    walk(device, CancelFlag(), visit, nullptr, std::numeric_limits<qint64>::max());
    return components;
}

bool readPayload(QIODevice &device, const Segment &segment, QByteArray *payload)
{
    *payload = device.read(segment.payloadSize);
    return payload->size() == segment.payloadSize;
}

} // namespace jpeg_markers
