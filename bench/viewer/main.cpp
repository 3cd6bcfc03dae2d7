// The viewer window against qimgv and eog, and the folder listing on its own.
//
//   bench_viewer [--work DIR] [--orvex PATH] [--runs N] [--steps N] [--photos N] [--threads N] [--load N]
//                [--busy-mb N] [--viewers Orvex,qimgv,eog] [case ...]
//   cases: startup (first paint of a 24 MP JPEG), png, heic (first paint of a PNG, of a phone HEIC),
//          step (1 press/s), brisk (a press every 300 ms), hold (Right held down, the server repeating it
//          every 50 ms), taps (a separate press and release every 50 ms), actual (1:1 key to sharp), folder
//          (a step right after opening a 10,000-file folder), memory (peak RSS while stepping through every
//          photo), busydisk (stepping as in "memory" with the disk idle, then while another program rewrites a
//          large file with conv=fsync on the file system of the settings: the busy median over the idle one,
//          and for Orvex whether it stays within 1.5x), listing (the folder listing alone); default: all.
//   --load N runs N busy loops beside the viewers, standing in for a build.
//   --busy-mb N: the size of the busy-disk case's file (default 512 MB), written again and again.
//   ORVEX_BENCH_TRACE=1 prints every screen reading of the stepping cases (which photo, how much of the grid).
// The keys: Right to step; 1:1 is "1" in Orvex and eog and "3" in qimgv.
// Every windowed case needs an X server (run.sh). Fixtures are made on the first run and kept in the work
// folder (default: <temp>/orvex-bench-viewer). Nothing here is a test: run it by hand, never in CI.

#include "listing.h"
#include "windowed.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

int main(int argc, char **argv)
{
    // Only QImage and the file model are used: no window of our own.
    QCoreApplication app(argc, argv);
    WindowedOptions options;
    options.workFolder = QDir::temp().filePath(QStringLiteral("orvex-bench-viewer"));
    options.orvexProgram = QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/MacOS/Orvex");
    int listingRuns = 10;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--work") && hasValue)
            options.workFolder = arguments.at(++i);
        else if (argument == QLatin1String("--orvex") && hasValue)
            options.orvexProgram = arguments.at(++i);
        else if (argument == QLatin1String("--runs") && hasValue)
            listingRuns = options.runs = qMax(1, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--steps") && hasValue)
            options.steps = qMax(1, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--photos") && hasValue)
            options.photos = qMax(12, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--threads") && hasValue)
            options.threads = qMax(1, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--load") && hasValue)
            options.load = qMax(0, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--busy-mb") && hasValue)
            options.busyMegabytes = qMax(16, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--viewers") && hasValue)
            options.viewers = arguments.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            options.cases.append(argument);
    }
    const QStringList windowed{"startup", "png", "heic", "step", "brisk", "hold", "taps", "actual", "folder", "memory",
                               "busydisk"};
    if (options.cases.isEmpty())
        options.cases = windowed + QStringList{"listing"};
    QDir().mkpath(options.workFolder);

    int status = 0;
    for (const QString &name : qAsConst(options.cases)) {
        if (windowed.contains(name)) {
            status |= runWindowedBench(options);
            break;
        }
    }
    if (options.cases.contains(QStringLiteral("listing")))
        status |= runListingBench(options.workFolder, listingRuns);
    return status;
}
