/*
 * Treats a JPEG as a run of marker segments: one helper frames a payload, the Exif, XMP and filler
 * builders go through it, and the result can be spliced into a file. The declared frame size is
 * patched without touching the coded image.
 */
#include "jpegsegments.h"

#include <QBuffer>

namespace jpegsegments {

QByteArray minimalJpeg(const QImage &image)
{
    QImage source = image;
    if (source.isNull()) {
        source = QImage(16, 16, QImage::Format_RGB32);
        source.fill(qRgb(128, 128, 128));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "JPEG", 90);
    return bytes;
}

QByteArray segment(quint8 marker, const QByteArray &payload)
{
    Q_ASSERT(payload.size() <= 65533);
    const int length = payload.size() + 2;
    QByteArray out;
    out.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    return out + payload;
}

QByteArray exifApp1(const QByteArray &exifBlock)
{
    return segment(0xE1, exifBlock);
}

QByteArray xmpApp1Payload(const QByteArray &xml)
{
    // The 29 bytes are the literal's 28 characters and its terminating zero.
    return QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xml;
}

QByteArray xmpApp1(const QByteArray &xml)
{
    return segment(0xE1, xmpApp1Payload(xml));
}

QByteArray fillerSegments(int size)
{
    Q_ASSERT(size == 0 || size >= 4);
    constexpr int largest = 65533 + 4;
    QByteArray out;
    while (size > 0) {
        int take = qMin(size, largest);
        // A segment takes at least 4 bytes, so a rest of 1 to 3 could not be filled: of 65,539,
        // taking 65,537 would leave 2, so 65,533 are taken and 6 remain.
        if (size - take > 0 && size - take < 4)
            take -= 4; // leave room for one more whole segment
        out += segment(0xFE, QByteArray(take - 4, 'x'));
        size -= take;
    }
    return out;
}

QByteArray withSegments(const QByteArray &jpeg, const QByteArray &segments)
{
    Q_ASSERT(jpeg.startsWith("\xFF\xD8"));
    return jpeg.left(2) + segments + jpeg.mid(2);
}

QByteArray declaringSize(QByteArray jpeg, const QSize &size)
{
    for (int at = 2; at + 9 <= jpeg.size() && uchar(jpeg[at]) == 0xff;) {
        const int marker = uchar(jpeg[at + 1]);
        if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2 || marker == 0xc9 || marker == 0xca) {
            // The height follows the marker, two length bytes and one precision byte; 300 is
            // stored as 01 2C.
            jpeg[at + 5] = char(size.height() >> 8);
            jpeg[at + 6] = char(size.height());
            jpeg[at + 7] = char(size.width() >> 8);
            jpeg[at + 8] = char(size.width());
            return jpeg;
        }
        // The length counts its own two bytes but not the FF and marker, hence the 2.
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return QByteArray();
}

} // namespace jpegsegments
