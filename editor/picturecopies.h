#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// The smaller copies of a photo that a file holds beside its picture (an EXIF or Photoshop thumbnail, an XMP
// one, a camera's preview after the picture), made anew from the edited picture so that none of them shows
// what the edit drew over or cut away. Reentrant; any thread.
namespace picture_copies {

// Whether a picture that declares `declared` pixels can be one that a file holds beside its photo of `photo`
// pixels (a smaller copy of it, a camera's preview, an HDR gain map): not empty, no more pixels than the photo,
// and within the editor's own budget of 256 MiB of 4-byte pixels. A size the file declares is no promise of what
// it holds: one beyond this is damaged or made to exhaust memory, and nothing of it is decoded or coded.
bool fitsBeside(const QSize &declared, const QSize &photo);

// The size a copy of a `picture`-sized picture takes in `box`: the box itself when their proportions agree to
// within a pixel, else the largest size of the picture's proportions inside it.
QSize fitted(const QSize &picture, const QSize &box);

// `picture` scaled smoothly to fitted(picture.size(), box) and laid on white, without a print resolution: the
// copy before it is coded. Null when the picture or the box is empty.
QImage scaled(const QImage &picture, const QSize &box);

// `copy` (as scaled() gives it) coded as a JPEG at `quality`; empty when the coding fails.
QByteArray coded(const QImage &copy, int quality = 90);

// coded(scaled(picture, box), quality). Empty when the picture or the box is empty, or the coding fails.
QByteArray jpeg(const QImage &picture, const QSize &box, int quality = 90);

} // namespace picture_copies
