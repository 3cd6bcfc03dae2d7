/*
 * Times two ways of listing one generated folder and prints their medians beside fixed targets.
 * The folder is made, or found complete, before the clock starts, so its making is not counted.
 * The file counts printed come from the last run. A missed target does not change the exit status;
 * failing to make the folder does.
 */
#include "listing.h"

#include "fixtures.h"
#include "mainwindow/mainwindow.h"
#include "media/albumfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

namespace {

// Gives 0 for an empty list, where bench_figures::median gives -1. The values 1, 2, 3 and 10 give
// 2.5.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int runListingBench(const QString &workFolder, int runs)
{
    QTextStream out(stdout);
    const QString folder = QDir(workFolder).filePath(QStringLiteral("listing-10000"));
    constexpr int kFiles = 10000;
    if (!bench_fixtures::makeListingFolder(folder, kFiles)) {
        out << "cannot make the listing folder " << folder << "\n";
        return 1;
    }

    QVector<double> listing, fullScan;
    int listed = 0, shown = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        bool denied = false;
        const QStringList files = MainWindow::imageFilesInDirectory(folder, &denied, CancelFlag());
        // Nanoseconds divided by 1e6 keep the fractions of a millisecond.
        listing.append(clock.nsecsElapsed() / 1e6);
        listed = files.size();

        // The scan as the window runs it: one pass with the version stamps, then the pairing.
        clock.restart();
        const album_files::FolderListing folderListing = album_files::listMediaFolder(folder, true, CancelFlag());
        const QStringList scanned = album_files::withoutPairedVideos(folderListing.files, CancelFlag());
        fullScan.append(clock.nsecsElapsed() / 1e6);
        shown = scanned.size();
    }

    const double listingMedian = median(listing);
    out << "case 3: folder listing, " << kFiles << " files (" << listed << " media, " << shown
        << " after pairing), median of " << runs << " runs\n";
    // The ratio is time over target: 150 ms against 100 ms prints 1.50, and 1.00 or less meets it.
    out << QString::asprintf("  imageFilesInDirectory (list + natural sort): %8.1f ms   target 100 ms   ratio %.2f\n",
                             listingMedian, listingMedian / 100.0);
    const double scanMedian = median(fullScan);
    out << QString::asprintf("  full scan (one pass + versions + pairing):   %8.1f ms   target 300 ms   ratio %.2f\n",
                             scanMedian, scanMedian / 300.0);
    return 0;
}
