// Stepping through a folder of large, different JPEGs inside one offscreen window, as a user pressing the
// right arrow key at a fixed pace would: how long after each press the photo's own image is on the canvas, how
// often and how long the canvas is empty, whether a photo passed on the way ever comes back after the right
// one, and the process's peak memory. The program's own view of it (no screen polling: bench/viewer does that
// against other viewers); run it beside a build to see the loaded case.
//
//   bench_stepping [--work DIR] [--count N] [--interval MS] [--size WxH] [--hold N]
//   bench_stepping --actual FILE [--runs N]   1:1 of a large JPEG: from the key to the sharp detail on the canvas
//     --interval  time between presses (default 300); --hold N adds N presses 50 ms apart at the end (a held
//                 key) and reports how the window lands.
//
// Fixtures are made on the first run and kept in the work folder (default: <temp>/orvex-bench-stepping-WxH).

#include "mainwindow/mainwindow.h"
#include "viewer/imagepreviewlabel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A photograph-like picture that differs from file to file: shading, discs, grain.
QImage photo(const QSize &size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    const double phase = seed * 0.7;
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 h = quint32(x + seed * 7919) * 73856093u ^ quint32(y) * 19349663u;
            const int grain = int((h >> 13) & 15) - 8;
            const double fx = x * 0.0021, fy = y * 0.0017;
            const int r = int(128 + 90 * std::sin(fx * 3.1 + fy + phase)) + grain;
            const int g = int(120 + 80 * std::cos(fy * 2.3 - fx * 0.7 + phase)) + grain;
            const int dx = (x + seed * 331) % 900 - 450, dy = (y + seed * 217) % 700 - 350;
            const int b = (dx * dx + dy * dy < 200 * 200 ? 220 : 60 + (x & 63)) + grain;
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(int(values.size()) - 1, int(std::floor(p * values.size())))];
}

qint64 peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("ORVEX_AUTOMATED_TEST", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.first() == QLatin1String("--actual")) {
        const int runs = args.size() >= 4 && args.at(2) == QLatin1String("--runs") ? qMax(1, args.at(3).toInt()) : 5;
        QVector<double> times;
        for (int run = 0; run < runs; ++run) {
            MainWindow window;
            window.resize(1920, 1080);
            window.show();
            window.openImageFile(args.at(1), false);
            ImagePreviewLabel *canvas = window.canvas();
            while (window.currentImage().isNull() || window.isImageDecodeRunning())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 500)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QElapsedTimer clock;
            clock.start();
            canvas->actualSize();
            canvas->repaint();
            // Sharp: a detail decoded at full resolution covers the view.
            while (clock.elapsed() < 20000
                   && (canvas->detailImage().isNull() || canvas->detailImage().width() < canvas->detailRect().width()))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            times << double(clock.elapsed());
            window.close();
        }
        double load[3] = {0, 0, 0};
        getloadavg(load, 3);
        out() << "bench_stepping --actual: key to sharp 1:1 detail, median " << percentile(times, 0.5) << " ms, min "
              << *std::min_element(times.begin(), times.end()) << " ms over " << runs << " runs; load " << load[0]
              << Qt::endl;
        return 0;
    }
    int count = 40;
    int interval = 300;
    int hold = 0;
    QSize size(6000, 4000);
    QString work;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--work"))
            work = next, ++i;
        else if (a == QLatin1String("--count"))
            count = qMax(3, next.toInt()), ++i;
        else if (a == QLatin1String("--interval"))
            interval = qMax(10, next.toInt()), ++i;
        else if (a == QLatin1String("--hold"))
            hold = qMax(0, next.toInt()), ++i;
        else if (a == QLatin1String("--size")) {
            const QStringList wh = next.split(QLatin1Char('x'));
            if (wh.size() == 2)
                size = QSize(wh.at(0).toInt(), wh.at(1).toInt());
            ++i;
        }
    }
    if (work.isEmpty())
        work = QDir(QDir::tempPath()).filePath(QStringLiteral("orvex-bench-stepping-%1x%2").arg(size.width()).arg(size.height()));
    QDir().mkpath(work);
    const int total = count + hold + 1;
    QStringList files;
    for (int i = 0; i < total; ++i) {
        const QString file = QDir(work).filePath(QStringLiteral("photo-%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (!QFileInfo::exists(file)) {
            QImageWriter writer(file, "jpeg");
            writer.setQuality(90);
            if (!writer.write(photo(size, i))) {
                out() << "could not write " << file << Qt::endl;
                return 2;
            }
        }
        files << file;
    }

    MainWindow window;
    window.resize(1600, 1000);
    window.show();
    ImagePreviewLabel *canvas = window.canvas();
    QElapsedTimer clock;
    clock.start();
    window.openPath(files.first());
    while (window.currentImage().isNull() || window.isScanRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    // Per press: when its own image was applied, and what the canvas did meanwhile.
    struct Step {
        QString path;
        qint64 pressed = -1;
        qint64 applied = -1;   // the file's own image is the window's current image
        qint64 firstChange = -1; // the canvas picture changed after the press (a first look or the image)
    };
    QVector<Step> steps;
    qint64 blankMs = 0;
    int blankEpisodes = 0;
    bool wasBlank = false;
    qint64 lastSample = clock.elapsed();
    qint64 canvasKey = canvas->image().cacheKey();
    int staleAfterLanding = 0;
    bool landed = false;
    const int presses = count + hold;

    auto sample = [&] {
        const qint64 now = clock.elapsed();
        const bool blank = !canvas->hasImage();
        if (blank && wasBlank)
            blankMs += now - lastSample;
        if (blank && !wasBlank)
            ++blankEpisodes;
        wasBlank = blank;
        lastSample = now;
        if (steps.isEmpty())
            return;
        Step &step = steps.last();
        if (canvas->image().cacheKey() != canvasKey) {
            canvasKey = canvas->image().cacheKey();
            if (step.firstChange < 0)
                step.firstChange = now - step.pressed;
            if (landed)
                ++staleAfterLanding;
        }
        for (Step &s : steps)
            if (s.applied < 0 && window.currentFilePathForTest() == s.path && !window.currentImage().isNull())
                s.applied = now - s.pressed;
        if (steps.size() == presses && steps.last().applied >= 0 && !landed) {
            landed = true;
            canvasKey = canvas->image().cacheKey();
        }
    };

    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sampler.start(2);
    int index = 0;
    QTimer presser;
    presser.setTimerType(Qt::PreciseTimer);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (steps.size() >= presses) {
            presser.stop();
            return;
        }
        index = (index + 1) % files.size();
        Step step;
        step.path = QFileInfo(files.at(index)).absoluteFilePath();
        step.pressed = clock.elapsed();
        steps.append(step);
        window.openAdjacentImage(1);
        sample();
        if (steps.size() == count && hold > 0)
            presser.setInterval(50);
    });
    presser.start(interval);
    const qint64 deadline = clock.elapsed() + qint64(presses) * interval + 30000;
    while (clock.elapsed() < deadline && !(steps.size() == presses && steps.last().applied >= 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A moment more, to see whether anything stale comes after the landing.
    const qint64 settleUntil = clock.elapsed() + 1000;
    while (clock.elapsed() < settleUntil)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    QVector<double> applied, firstChange;
    int neverBeforeNext = 0;
    for (int i = 0; i < count && i < steps.size(); ++i) {
        const Step &s = steps.at(i);
        applied << (s.applied < 0 ? 1e9 : double(s.applied));
        if (s.firstChange >= 0)
            firstChange << double(s.firstChange);
        if (s.applied < 0 || s.applied > interval)
            ++neverBeforeNext;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    out() << "bench_stepping: " << count << " presses every " << interval << " ms through " << files.size() << " "
          << size.width() << "x" << size.height() << " JPEGs, load " << load[0] << Qt::endl;
    out() << QString::asprintf("  own image applied after the press: median %.0f ms, p90 %.0f ms; not before the next press: %d of %d",
                               percentile(applied, 0.5), percentile(applied, 0.9), neverBeforeNext, count)
          << Qt::endl;
    out() << QString::asprintf("  canvas picture first changed after the press: median %.0f ms, p90 %.0f ms",
                               percentile(firstChange, 0.5), percentile(firstChange, 0.9))
          << Qt::endl;
    out() << "  empty canvas: " << blankEpisodes << " times, " << blankMs << " ms in all" << Qt::endl;
    if (hold > 0) {
        const Step &last = steps.last();
        out() << "  held key (" << hold << " presses 50 ms apart): landed " << last.applied
              << " ms after the last press; pictures changed after landing: " << staleAfterLanding << Qt::endl;
    }
    out() << "  peak memory (VmHWM): " << peakMemoryKiB() / 1024 << " MiB; shown-image decodes started: "
          << window.imageDecodeStartCount() << ", prefetches taken over: " << window.prefetchAdoptionCount() << Qt::endl;
    window.close();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
