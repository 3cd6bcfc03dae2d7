#pragma once

// Photos made at test time with libjpeg's own tools, and read back with them: what a user's other programs
// would make of a file.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace photo_fixtures {

// A photo-like picture with saturated colours meeting at sharp edges, where chroma subsampling shows most:
// bars of pure green (1, 238, 0) beside magenta and blue, over a noisy gradient.
QImage colourEdges(int width, int height);

// Gradients with grain and one-pixel lines: a band that starts on the wrong row, a turned chunk placed wrongly,
// chroma taken from the wrong rows or coded data read out of step after damage shows as a large difference.
QImage detailedPicture(int width, int height);

// A JPEG of picture made by cjpeg with the given sampling ("1x1" for 4:4:4, "2x2" for 4:2:0) and quality; the
// path, or empty on failure.
QString cjpegPhoto(const QString &path, const QImage &picture, const QString &sampling, bool progressive,
                   bool grey = false, int quality = 88);

// The pixels as djpeg decodes them, without smooth chroma upsampling (each block decodes by itself), in the
// orientation the file stores them.
QImage djpeg(const QString &path);
// The same of a file whose data djpeg warns is damaged (it exits with status 2 then): what it shows of it.
QImage djpegDamaged(const QString &path);

// The pixels of two pictures of one size that differ by more than tolerance outside `skip` (-1 for another
// size); the largest difference in *largest.
int differingOutside(const QImage &a, const QImage &b, const QRect &skip, int tolerance = 0, int *largest = nullptr);

// The rectangle grown outward to whole blocks of the grid `block`.
QRect blocksAround(const QRect &rect, const QSize &block);

// Changes what the file's stamp says and none of its bytes: "chmod" its permissions, "link" a new hard link
// beside it, "touch" its times, "again" the same bytes delivered through a rename as a sync client does. False
// on failure.
bool changeOnlyTheStamp(const QString &path, const QString &how);

// Writes tags into the file in place with exiftool ("-Tag=value" assignments); false, with a warning, on failure.
bool exiftoolSet(const QString &path, const QStringList &assignments);
// One tag's value as exiftool reads it, as a number where it is one.
QString exiftoolValue(const QString &path, const QString &tag);

} // namespace photo_fixtures
