#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// The pixels an edited picture is saved with. The editor draws in 8-bit sRGB, premultiplied, as every photo is
// shown; a save must not turn the rest of the photo into that: where the edit drew nothing, the file gets the
// photo's own stored values back (its colour space, its bit depth, the colour under transparent pixels), and
// only what was drawn is brought from sRGB into the photo's colour space. Reentrant; any thread.
namespace saved_pixels {

// A file's own pixels, upright as its orientation shows them, with the values it stores: Format_RGB32 or
// Format_ARGB32 (not premultiplied) for 8 bits and less, Format_RGBA64 for deeper samples; the colour space
// the file describes is set (none when it describes none). Null when the content cannot be decoded.
QImage stored(const QByteArray &content);

// The EXIF orientation (1 to 8) a file's pixels are shown with; 1 when it has none.
int orientation(const QByteArray &content);
// The size of the pixels as the file stores them, before its orientation; invalid when unknown.
QSize storedSize(const QByteArray &content);

// Where the upright pixels of one version of the document lie in the picture the edit works on: turned
// clockwise by `turn` degrees, they cover `rect` of it.
struct Layout {
    int turn = 0;
    QRect rect;
};

// `upright` laid out as the part `crop` of the edit's picture; null when crop reaches outside layout.rect or
// the turned pixels do not have its size.
QImage asEdited(const QImage &upright, const Layout &layout, const QRect &crop);

// Where `edited` differs from `unedited` (the same part of the picture without the edit; both of one size and
// format): Format_Grayscale8, 255 where the edit changed the pixel. `bounds` (when given) is the smallest
// rectangle holding every changed pixel, empty when there is none.
QImage touchedMask(const QImage &edited, const QImage &unedited, QRect *bounds = nullptr);
// The same where only the pixels inside `area` can differ: the rest is taken as untouched without a look.
QImage touchedMask(const QImage &edited, const QImage &unedited, const QRect &area, QRect *bounds = nullptr);

// Whether `own` shows what `unedited` (sRGB, as the editor was given it) shows: a sample of own's pixels brought
// into sRGB must agree with it. Another decoder, or a file that is not the one shown, does not.
bool agrees(const QImage &own, const QImage &unedited);

// `own` with every pixel that `touched` marks taken from `edited`, brought from sRGB into own's colour space;
// in own's format. Untouched pixels keep their values bit for bit.
// Given a picture of its own (moved in), own is changed in place.
QImage merge(QImage own, const QImage &edited, const QImage &touched);

// A point of the upright picture (of a file of `stored` size shown with `orientation`) in stored pixels.
QPoint storedPoint(const QPoint &upright, const QSize &stored, int orientation);
// A rectangle of the upright picture in stored pixels.
QRect storedRect(const QRect &upright, const QSize &stored, int orientation);
// An upright picture turned back into the orientation the file stores its pixels in.
QImage toStored(const QImage &upright, int orientation);
// The orientation that turns a file's upright pixels back into stored ones: each undoes the other.
int inverseOrientation(int orientation);

// Laid on white, in 8-bit RGB: what a format without transparency shows of the picture.
QImage onWhite(const QImage &picture);

} // namespace saved_pixels
