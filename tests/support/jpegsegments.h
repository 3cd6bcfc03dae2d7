#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Builds JPEG files segment by segment: a real, decodable JPEG from Qt's writer with extra marker segments
// spliced in after its SOI.
namespace jpegsegments {

// A baseline JPEG of the image as Qt writes it (SOI, APP0, tables, frame, scan, EOI); a null image gives a
// 16 x 16 grey picture.
QByteArray minimalJpeg(const QImage &image = QImage());
// FF, the marker, the big-endian length (payload size + 2) and the payload (at most 65,533 bytes).
QByteArray segment(quint8 marker, const QByteArray &payload);
// An APP1 segment carrying an Exif block ("Exif" 00 00 and the TIFF structure).
QByteArray exifApp1(const QByteArray &exifBlock);
// The APP1 payload of an XMP packet: the XMP identifier, one zero byte and the packet text.
QByteArray xmpApp1Payload(const QByteArray &xml);
QByteArray xmpApp1(const QByteArray &xml);
// Comment segments that take exactly `size` bytes of the file (0, or 4 and more), to move what follows
// to a chosen offset.
QByteArray fillerSegments(int size);
// The JPEG with `segments` inserted right after its SOI marker.
QByteArray withSegments(const QByteArray &jpeg, const QByteArray &segments);
// The JPEG with its frame header (sequential or progressive, Huffman or arithmetic coded) declaring `size` (width
// and height), whatever its scans hold; empty when it has no such frame header.
QByteArray declaringSize(QByteArray jpeg, const QSize &size);

} // namespace jpegsegments
