// The viewer window against qimgv and eog, and the folder listing on its own.
//
//   bench_viewer [--work DIR] [--orvex PATH] [--runs N] [--steps N] [case ...]
//   cases: startup (1), step (2), listing (3); default: all. Cases 1 and 2 need an X server (run.sh).
//
// Fixtures are made on the first run and kept in the work folder (default: <temp>/orvex-bench-viewer).

#include "listing.h"
#include "windowed.h"

#include <QDir>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char **argv)
{
    // Only QImage and the file model are used: no window of our own.
    QCoreApplication app(argc, argv);
    QString work = QDir::temp().filePath(QStringLiteral("orvex-bench-viewer"));
    QString orvex = QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/MacOS/Orvex");
    int runs = 10;
    int steps = 50;
    QStringList cases;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--work") && i + 1 < arguments.size())
            work = arguments.at(++i);
        else if (argument == QLatin1String("--orvex") && i + 1 < arguments.size())
            orvex = arguments.at(++i);
        else if (argument == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = qMax(1, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--steps") && i + 1 < arguments.size())
            steps = qMax(1, arguments.at(++i).toInt());
        else
            cases.append(argument);
    }
    if (cases.isEmpty())
        cases = QStringList{"startup", "step", "listing"};
    QDir().mkpath(work);

    int status = 0;
    if (cases.contains("startup") || cases.contains("step"))
        status |= runWindowedBench(work, orvex, runs, steps, cases.contains("startup"), cases.contains("step"));
    if (cases.contains("listing"))
        status |= runListingBench(work, runs);
    return status;
}
