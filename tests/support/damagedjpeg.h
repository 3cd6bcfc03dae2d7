#pragma once

#include <QByteArray>
#include <QtGlobal>

// Damage of the kind cameras, cards and copies leave in a JPEG's coded data, made from a sound baseline JPEG of
// one scan (libjpeg's standard Huffman tables, or its own) written by libjpeg. Empty when the JPEG is not such a
// file or the damage cannot be made in it.
namespace damaged_jpeg {

// The scan coded again by hand from libjpeg's reading of the blocks, with the file's own tables and headers,
// the DC differences of the first component carrying its sum up by 65,536 over its first `ramp` blocks (at
// least 33, so that each step is a difference the tables code). libjpeg keeps the low 16 bits of the sum: the
// blocks of the ramp show garbage, every later block is what it was.
QByteArray wrappedDc(const QByteArray &jpeg, int ramp);

// `count` bits of the scan's data flipped at places drawn from `seed`, none of them making a marker: libjpeg
// reads on through such damage, finding other blocks than were coded.
QByteArray flippedBits(const QByteArray &jpeg, int count, quint32 seed);

// The two bytes of a marker (0xff, `marker`) put into the scan's data at `fraction` of it.
QByteArray strayMarker(const QByteArray &jpeg, double fraction, uchar marker);

// The DRI segment of a file coded with restart markers taken out: the markers stay in the data.
QByteArray withoutRestartInterval(const QByteArray &jpeg);

// A DRI segment (an interval of `interval` MCUs) put before the scan of a file coded without restart markers.
QByteArray withRestartInterval(const QByteArray &jpeg, int interval);

// Bytes that are no segment (`count` zeros) put before the tables, after the file's first segment, as some cameras
// write them: libjpeg passes over them with a warning, and reads the whole picture.
QByteArray extraneousBytes(const QByteArray &jpeg, int count);

// One byte of coded data (a scan's, not a segment's) changed, the first one at or after `fraction` of the file
// that neither is nor stands next to 0xff and does not become 0xff: no marker is made or lost. Arithmetic coding
// and progressive scans read out of step after such a change.
QByteArray changedByte(const QByteArray &jpeg, double fraction);

// The restart marker `which` (0 the first) in the data given the number after its own: libjpeg, finding a marker
// of another number than it expects, resynchronises and leaves data grey.
QByteArray renumberedRestart(const QByteArray &jpeg, int which);

// `bytes` put before the end marker, after the last scan's data: fill bytes, as some cameras write a few.
QByteArray beforeEnd(const QByteArray &jpeg, const QByteArray &bytes);

// Where the scan's data starts (the byte after its SOS segment) and ends (the marker after it); false when the
// file has none.
bool scanData(const QByteArray &jpeg, int *start, int *end);

} // namespace damaged_jpeg
