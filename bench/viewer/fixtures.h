#pragma once

#include <QString>
#include <QStringList>

namespace bench_fixtures {

// The hue (degrees) of the flat patch in the middle of the i-th photo; neighbours in a stepping folder
// differ by far more than the poller's tolerance.
int photoHue(int index);

// A 6000 x 4000 photo-like JPEG: shaded, edged and grainy all over, with a flat patch of its hue in the
// middle that the poller recognises. Made once and kept.
bool makePhoto(const QString &path, int hue);

// The folder of `count` entries, hard links to `distinct` photos in turn (neighbours differ), named
// 0001.jpg ...; returns the entries in order.
QStringList makeSteppingFolder(const QString &folder, const QStringList &photos, int count);

// 10,000 files of a camera folder: stills and videos (some videos paired with a same-name still), sidecars
// and other files, with natural names that need a numeric sort.
bool makeListingFolder(const QString &folder, int count);

} // namespace bench_fixtures
