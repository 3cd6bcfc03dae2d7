#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QVector>

// Photoshop image resources built by hand, as Photoshop stores them in a JPEG's APP13 segment: IPTC records,
// a saved path with its clipping-path name, resolution info and a thumbnail.
namespace photoshop_fixtures {

// One resource: "8BIM", the ID, the name as a Pascal string padded to an even length, the size and the data
// padded to an even length.
QByteArray resource(quint16 id, const QByteArray &data, const QByteArray &name = QByteArray());
// An IPTC dataset of record 2 (application record): 1C 02, the dataset number, the length and the bytes.
QByteArray iptcDataset(quint8 dataset, const QByteArray &value);
// A closed path through `corners` (fractions of the picture's size), in Photoshop's path records.
QByteArray closedPath(const QVector<QPointF> &corners);
// The clipping-path resource's data: the path's name as a Pascal string and the flatness (fixed 1.0, 0x0001 0000).
QByteArray clippingPathName(const QByteArray &name);
// Resolution info: 72 pixels per inch across and down.
QByteArray resolutionInfo();
// The thumbnail resource's data around a JPEG picture.
QByteArray thumbnail(const QByteArray &jpeg, int width, int height);
// The APP13 segment: "Photoshop 3.0", a zero byte and `resources`.
QByteArray app13(const QByteArray &resources);

// A JPEG of `picture` whose Photoshop block holds the IPTC keyword "harbour", a saved path "Pier outline" with
// its clipping-path name and, when `withThumbnail`, a small thumbnail.
QByteArray jpegWithPath(const QImage &picture, bool withThumbnail);

} // namespace photoshop_fixtures
