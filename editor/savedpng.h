#pragma once

#include <QByteArray>

// The PNG a save writes, at the level of its chunks. Reentrant; any thread.
namespace saved_png {

// The colour chunks of a PNG that describe its pixels without an ICC profile (gamma, primaries, the sRGB
// intent) and its background colour, for a copy of `copyDepth` bits whose pixels keep the stored values.
QByteArray colourChunks(const QByteArray &source, int copyDepth);

// A PNG's end chunk.
const QByteArray &end();

// Where a PNG's picture data begins (its first IDAT chunk); -1 for anything else.
int pictureData(const QByteArray &png);

// The chunks before a PNG's picture data (`head`, which may end with the end chunk), with the picture data of
// `whole` (from `from` on: IDAT to IEND) put back where the head ends.
QByteArray withPictureData(const QByteArray &head, const QByteArray &whole, int from);

} // namespace saved_png
