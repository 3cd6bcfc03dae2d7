#include "fixtures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <cmath>
#include <unistd.h>

namespace bench_fixtures {

int photoHue(int index)
{
    // 20 hues 18 degrees apart, visited seven steps at a time so that neighbours are far apart.
    return (index * 7 % 20) * 18;
}

bool makePhoto(const QString &path, int hue)
{
    if (QFileInfo(path).size() > 0)
        return true;
    const int width = 6000;
    const int height = 4000;
    QImage image(width, height, QImage::Format_RGB32);
    const QColor tint = QColor::fromHsv(hue, 230, 220);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
            const int grain = int((h >> 13) & 15) - 8;
            const double fx = x * 0.0021, fy = y * 0.0017;
            const int r = int(128 + 90 * std::sin(fx * 3.1 + fy)) + grain;
            const int g = int(120 + 80 * std::cos(fy * 2.3 - fx * 0.7)) + grain;
            const int b = (((x / 640 + y / 480) & 1) ? 200 - (y & 63) : 60 + (x & 63)) + grain;
            // Tinted towards the photo's hue, so that every step changes the whole picture.
            line[x] = qRgb(qBound(0, (r + tint.red() * 2) / 3, 255), qBound(0, (g + tint.green() * 2) / 3, 255),
                           qBound(0, (b + tint.blue() * 2) / 3, 255));
        }
    }
    // The patch the poller reads: a flat square of the hue in the middle fifth.
    for (int y = height * 2 / 5; y < height * 3 / 5; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = width * 2 / 5; x < width * 3 / 5; ++x)
            line[x] = tint.rgb();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    return writer.write(image);
}

QStringList makeSteppingFolder(const QString &folder, const QStringList &photos, int count)
{
    QDir().mkpath(folder);
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        const QString entry = QDir(folder).filePath(QString::asprintf("%04d.jpg", i + 1));
        if (!QFileInfo::exists(entry)) {
            const QByteArray source = QFile::encodeName(photos.at(i % photos.size()));
            if (::link(source.constData(), QFile::encodeName(entry).constData()) != 0)
                return QStringList();
        }
        entries.append(entry);
    }
    return entries;
}

bool makeListingFolder(const QString &folder, int count)
{
    QDir dir(folder);
    if (dir.exists() && dir.entryList(QDir::Files).size() == count)
        return true;
    dir.removeRecursively();
    QDir().mkpath(folder);
    // Per 20 files: 10 JPEG stills, 2 HEIC, 2 PNG, 2 videos (one paired with a still), a sidecar, a text,
    // a live photo archive and an AAE edit file.
    static const char *const kPattern[] = {"IMG_%1.JPG", "IMG_%1.xmp", "IMG_%1 (2).jpg", "photo %1.png",
                                           "IMG_%1.MOV", "clip-%1.mp4", "IMG_E%1.HEIC", "shot_%1.heic",
                                           "notes %1.txt", "IMG_%1.AAE", "DSC%1.jpg", "DSC%1.jpeg",
                                           "pano %1.jpg", "scan-%1.png", "img%1.jpg", "live_%1.livp",
                                           "Screenshot %1.jpg", "edit %1.jpg", "a%1b.jpg", "Z%1.jpg"};
    constexpr int kPerRound = int(sizeof(kPattern) / sizeof(kPattern[0]));
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(kPattern[i % kPerRound]).arg(i / kPerRound + 1);
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray(64 + i % 200, char(i)));
    }
    return dir.entryList(QDir::Files).size() == count;
}

} // namespace bench_fixtures
