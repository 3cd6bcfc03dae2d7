// Folder listing benchmark, run on demand:
//   bench_listing [--folder DIR] [--files N] [--runs N]
// Makes (once) a folder of N files (default 10,000) named as a phone and a camera name them: stills, HEIC,
// PNG, videos of which some pair with a still, sidecars and other files. Then times, median of --runs:
//  - the scan: album_files::listMediaFolder with version stamps, then album_files::withoutPairedVideos, as the
//    viewer window's folder scan runs it (target: 300 ms for 10,000 files);
//  - the same result from per-file queries (directory iterator, then mediaFileVersion for every file), the
//    way the scan was made before, for comparison.
// The page cache is warm for both (a folder just opened was just read).

#include "media/albumfiles.h"
#include "media/supportedmedia.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

bool makeFolder(const QString &folder, int count)
{
    QDir dir(folder);
    if (dir.exists() && dir.entryList(QDir::Files).size() == count)
        return true;
    dir.removeRecursively();
    QDir().mkpath(folder);
    // Per 20 files: 10 JPEG stills, 2 HEIC, 2 PNG, 2 videos (one paired by name with a still), a sidecar, a
    // text, a live photo archive and an edit file.
    static const char *const kPattern[] = {"IMG_%1.JPG", "IMG_%1.xmp", "IMG_%1 (2).jpg", "photo %1.png",
                                           "IMG_%1.MOV", "clip-%1.mp4", "IMG_E%1.HEIC", "shot_%1.heic",
                                           "notes %1.txt", "IMG_%1.AAE", "DSC%1.jpg", "DSC%1.jpeg",
                                           "pano %1.jpg", "scan-%1.png", "img%1.jpg", "live_%1.livp",
                                           "Screenshot %1.jpg", "edit %1.jpg", "a%1b.jpg", "Z%1.jpg"};
    constexpr int kPerRound = int(sizeof(kPattern) / sizeof(kPattern[0]));
    for (int i = 0; i < count; ++i) {
        QFile file(dir.filePath(QString::fromLatin1(kPattern[i % kPerRound]).arg(i / kPerRound + 1)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray(64 + i % 200, char(i)));
    }
    return dir.entryList(QDir::Files).size() == count;
}

// The scan as the window runs it.
int scanNow(const QString &folder)
{
    album_files::FolderListing listing = album_files::listMediaFolder(folder, true, CancelFlag());
    const QStringList files = album_files::withoutPairedVideos(listing.files, CancelFlag());
    return listing.versions.size() >= files.size() ? files.size() : -1;
}

// The same from per-file queries.
int scanPerFile(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Readable);
    while (it.hasNext()) {
        it.next();
        const QString path = it.fileInfo().absoluteFilePath();
        if (supported_media::isImageFile(path) || supported_media::isVideoFile(path))
            files.append(path);
    }
    album_files::sortMediaFiles(files, QCollator());
    files = album_files::withoutPairedVideos(files, CancelFlag());
    QHash<QString, QString> versions;
    for (const QString &file : qAsConst(files))
        versions.insert(file, album_files::mediaFileVersion(file));
    return files.size();
}

template<typename Scan>
double timeRuns(const Scan &scan, int runs, int *listed)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        *listed = scan();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString folder = QDir::tempPath() + QStringLiteral("/orvex-bench-listing");
    int count = 10000;
    int runs = 7;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--folder"))
            folder = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--files"))
            count = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--runs"))
            runs = std::max(1, arguments[i + 1].toInt());
    }
    folder = QDir(folder).filePath(QStringLiteral("files-%1").arg(count));
    if (!makeFolder(folder, count)) {
        out() << "cannot make " << folder << Qt::endl;
        return 1;
    }
    int listedNow = 0;
    int listedPerFile = 0;
    // Alternating, so that load from elsewhere falls on both alike.
    std::vector<double> now, perFile;
    for (int run = 0; run < runs; ++run) {
        now.push_back(timeRuns([&] { return scanNow(folder); }, 1, &listedNow));
        perFile.push_back(timeRuns([&] { return scanPerFile(folder); }, 1, &listedPerFile));
    }
    const double nowMs = median(now);
    const double perFileMs = median(perFile);
    out() << "folder: " << folder << " (" << count << " files, " << listedNow << " media after pairing)\n";
    out() << QString::asprintf("scan (one pass, pairing, versions):   %8.1f ms   target 300 ms   ratio %.2f\n",
                               nowMs, nowMs / 300.0);
    out() << QString::asprintf("per-file queries (the former scan):   %8.1f ms   (%d media)\n", perFileMs,
                               listedPerFile);
    out() << QString::asprintf("speed-up: %.1fx   (median of %d alternating runs)\n", perFileMs / nowMs, runs);
    return listedNow == listedPerFile ? 0 : 1;
}
