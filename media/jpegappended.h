#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// What a JPEG carries after the EOI of its picture, and the index that finds it: a phone's second pictures (an
// HDR gain map, a large preview) listed by the Multi-Picture Format index in an APP2 segment, and a maker's
// data appended to the file. Pure functions on bytes; reentrant.
namespace jpeg_appended {

// One picture the MPF index lists: its attributes (type and flags), its size, and where it starts, counted from
// the TIFF header inside the index's own segment (0 for the first picture, which holds the index).
struct Entry {
    quint32 attributes = 0;
    quint32 size = 0;
    quint32 offset = 0;
};

// The entries of an MPF APP2 payload ("MPF" 00 and a TIFF structure); empty when it is none or is damaged.
QVector<Entry> entries(const QByteArray &mpfPayload);

// The offset in `jpeg` of the TIFF header of its MPF index (the segment before the scan whose payload starts
// "MPF" 00); -1 when it has none.
qint64 indexHeader(const QByteArray &jpeg);

// One picture of the index as it is written anew: the entry it was (its number in the index as read, whose
// attributes and dependent pictures it keeps), its size now, and where it now starts, counted from the TIFF
// header inside the index's segment (0 for the first picture).
struct Placed {
    int entry = 0;
    quint32 size = 0;
    quint32 offset = 0;
};

// Writes the index of `jpeg` anew for the pictures `placed`, in that order: an entry left out of it is no longer
// listed, and the number of pictures the index gives follows. In place; the segment keeps its length. False when
// `jpeg` has no readable index, or `placed` names an entry it does not have.
bool placeEntries(QByteArray *jpeg, const QVector<Placed> &placed);

} // namespace jpeg_appended
