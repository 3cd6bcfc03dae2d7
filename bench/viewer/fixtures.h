#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace bench_fixtures {

// The hue (degrees) of the index-th photo. Consecutive indices are a golden angle apart, so any two photos
// within seven steps of each other differ by 20 degrees or more: the poller tells a photo from its
// neighbours by hue alone.
double photoHue(int index);

// A photo-like picture of one hue: soft light and dark discs over a slow gradient, a fine texture and
// grain, different in every photo. Every pixel has the photo's hue at saturation 0.7 and varying brightness,
// so any point of it identifies the photo, while the content compresses and decodes like a photograph.
// With `checker`, the middle fifth of each side is a neutral one-pixel black-and-white checkerboard, which
// looks grey until it is shown at 1:1.
QImage photoImage(const QSize &size, int index, bool checker = false);

// Writes photoImage(size, index, checker) once (an existing non-empty file is kept); format "jpeg" (quality
// 90) or "png" (with the gAMA and cHRM chunks that ImageMagick writes).
bool writePhoto(const QString &path, const QSize &size, int index, const char *format, bool checker = false);

// `count` distinct 24 MP JPEG photos photo-000.jpg ... in `folder`, made on a few threads the first time.
QStringList makePhotoSet(const QString &folder, int count, int threads);

// A 4032 x 3024 phone-style HEIC (photo `index`) with a 320 px thumbnail image, made through heif-enc;
// the reason in `error` when it cannot be made.
bool makePhoneHeic(const QString &path, int index, QString *error);

// A folder of `count` entries 00001.jpg ..., hard links to `photos` in turn (neighbours differ); returns the
// entries in order, empty on failure.
QStringList makeLinkedFolder(const QString &folder, const QStringList &photos, int count);

// 10,000 files of a camera folder: stills and videos (some videos paired with a same-name still), sidecars
// and other files, with natural names that need a numeric sort.
bool makeListingFolder(const QString &folder, int count);

} // namespace bench_fixtures
