#pragma once

#include <QByteArray>
#include <QVector>

// A phone's photo built byte by byte: a primary JPEG with a Multi-Picture Format index (APP2 "MPF" 00) that
// lists a second JPEG stored after the primary's EOI (an HDR gain map or a large preview), optionally followed
// by a maker's trailer. The index's sizes and offsets are those a phone writes: the first entry's size is the
// primary's, its offset 0; the second's offset counts from the TIFF header inside the index's segment.
namespace mpf_fixture {

struct Photo {
    QByteArray bytes;
    // Where the second picture lies in `bytes`, and where the index's TIFF header does.
    qint64 secondAt = -1;
    qint64 indexHeader = -1;
    // The size of the primary, from its SOI to its EOI, index included.
    qint64 primarySize = 0;
};

// `primary` and `second` are complete JPEGs; the index goes after the primary's leading APP segments.
// `attributes` is the second entry's image attribute (0 for a gain map, 0x010001 for a large preview).
Photo build(const QByteArray &primary, const QByteArray &second, const QByteArray &trailer = QByteArray(),
            bool bigEndian = true, quint32 attributes = 0);

// A trailer as Samsung's camera appends it: named data blocks, then the "SEFH" directory that finds them by
// their distance from it, its size and "SEFT".
QByteArray samsungTrailer();
// The same with the given blocks (type, name, data), in their order.
struct TrailerBlock {
    quint16 type;
    QByteArray name;
    QByteArray data;
};
QByteArray samsungTrailer(const QVector<TrailerBlock> &blocks);

// The XMP a gain-map photo's primary carries: the gain map's version and the container directory that names
// the primary and the gain map of `gainMapLength` bytes.
QByteArray gainMapPrimaryXmp(qint64 gainMapLength);
// The XMP of the gain map picture itself, with its range of log2 gains and its gamma.
QByteArray gainMapXmp(double min = 0, double max = 2.3, double gamma = 1);

// The ISO 21496-1 APP2 segments of a gain-map photo: the photo's, which gives only the version, and the gain
// map's, which gives one channel's parameters (log2 gains and gamma) over a common denominator.
QByteArray isoVersionSegment();
QByteArray isoGainMapSegment(double min, double max, double gamma);
// The APP1 segment of an EXIF block that gives only the orientation.
QByteArray orientationExif(int orientation);

} // namespace mpf_fixture
