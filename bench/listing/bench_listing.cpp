// Folder listing benchmark, run on demand:
//   bench_listing [--folder DIR] [--files N] [--runs N]
// Makes (once) a folder of N files (default 10,000) named as a phone and a camera name them: stills, HEIC,
// PNG, videos of which some pair with a still, sidecars and other files. Then times, median of --runs:
//  - the scan: album_files::listMediaFolder with version stamps, then album_files::withoutPairedVideos, as the
//    viewer window's folder scan runs it (target: 300 ms for 10,000 files);
//  - the same result from per-file queries (directory iterator, then mediaFileVersion for every file), the
//    way the scan was made before, for comparison.
// The page cache is warm for both (a folder just opened was just read).

#include "../viewer/fixtures.h"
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
    if (!bench_fixtures::makeListingFolder(folder, count)) {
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
