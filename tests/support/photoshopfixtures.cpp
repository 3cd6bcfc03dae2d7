/*
 * Assembles Photoshop's image resource block from big-endian pieces and puts it into a JPEG.
 * Builders such as closedPath() and thumbnail() make the data alone, resource() wraps data with
 * its ID and name, and app13() wraps the joined resources into one segment. jpegWithPath() runs
 * the whole chain for a ready picture. Sizes and name lengths are written without range checks, so
 * callers keep them within their fields.
 */
#include "support/photoshopfixtures.h"

#include "support/jpegsegments.h"

#include <cmath>

namespace photoshop_fixtures {

namespace {

QByteArray be16(quint16 value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xff);
}

QByteArray be32(quint32 value)
{
    return be16(quint16(value >> 16)) + be16(quint16(value & 0xffff));
}

// A path point: vertical, then horizontal, each a signed 8.24 fixed-point fraction of the picture's size.
QByteArray point(const QPointF &at)
{
    // Scaling by 2^24 leaves 24 fraction bits: 0.5 becomes 0x00800000. Going through qint32 keeps
    // the sign of points left of or above the picture.
    const auto fixed = [](double value) { return be32(quint32(qint32(std::lround(value * (1 << 24))))); };
    return fixed(at.y()) + fixed(at.x());
}

QByteArray record(quint16 type, const QByteArray &body)
{
    const QByteArray bytes = be16(type) + body;
    // Path records are 26 bytes long, two of type and 24 of body, so a shorter body is filled up
    // with zeros. A body must not exceed 24 bytes; the three points of a knot fill it exactly.
    return bytes + QByteArray(26 - bytes.size(), '\0');
}

} // namespace

QByteArray resource(quint16 id, const QByteArray &data, const QByteArray &name)
{
    // The length byte counts towards the padding: "Pier outline" takes 1 + 12 = 13 bytes and gets
    // a zero to make 14, and an empty name is two zero bytes. The length byte holds the unpadded
    // length, at most 255.
    QByteArray pascal = QByteArray(1, char(name.size())) + name;
    if (pascal.size() & 1)
        pascal += '\0';
    QByteArray bytes = QByteArray("8BIM") + be16(id) + pascal + be32(quint32(data.size())) + data;
    // The size written above stays that of the data without this padding byte, as readers skip the
    // padding themselves.
    if (data.size() & 1)
        bytes += '\0';
    return bytes;
}

QByteArray iptcDataset(quint8 dataset, const QByteArray &value)
{
    return QByteArray("\x1c\x02", 2) + char(dataset) + be16(quint16(value.size())) + value;
}

QByteArray closedPath(const QVector<QPointF> &corners)
{
    // The fill rule, the initial fill, the subpath's length, and a linked knot per corner whose control points
    // lie on it (straight sides).
    QByteArray path = record(6, {}) + record(8, {}) + record(0, be16(quint16(corners.size())));
    for (const QPointF &corner : corners)
        path += record(1, point(corner) + point(corner) + point(corner));
    return path;
}

QByteArray clippingPathName(const QByteArray &name)
{
    return QByteArray(1, char(name.size())) + name + be32(0x00010000) + be16(0);
}

QByteArray resolutionInfo()
{
    // 72.0 as 16.16 fixed point, pixels per inch, inches; the same down.
    return be32(72 << 16) + be16(1) + be16(1) + be32(72 << 16) + be16(1) + be16(1);
}

QByteArray thumbnail(const QByteArray &jpeg, int width, int height)
{
    // Rows of 24-bit pixels are rounded up to whole 32-bit words: 16 pixels are 384 bits, so 48
    // bytes, and 17 are 408 bits, so 52.
    const quint32 rowBytes = quint32((width * 24 + 31) / 32 * 4);
    return be32(1) + be32(quint32(width)) + be32(quint32(height)) + be32(rowBytes)
        + be32(rowBytes * quint32(height)) + be32(quint32(jpeg.size())) + be16(24) + be16(1) + jpeg;
}

QByteArray app13(const QByteArray &resources)
{
    return jpegsegments::segment(0xed, QByteArray("Photoshop 3.0\0", 14) + resources);
}

QByteArray jpegWithPath(const QImage &picture, bool withThumbnail)
{
    // The clipping path refers to the saved path by name, so both resources must carry the same
    // "Pier outline".
    QByteArray resources = resource(0x0404, iptcDataset(25, "harbour"))
        + resource(0x07d0, closedPath({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}), "Pier outline")
        + resource(0x0bb7, clippingPathName("Pier outline"));
    if (withThumbnail)
        resources += resource(0x040c, thumbnail(jpegsegments::minimalJpeg(picture.scaled(16, 16)), 16, 16));
    return jpegsegments::withSegments(jpegsegments::minimalJpeg(picture), app13(resources));
}

} // namespace photoshop_fixtures
