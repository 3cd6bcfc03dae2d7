// Video engine benchmark, run on demand:
//   bench_video [--cache DIR] [--seconds N] [--runs N (0: decode rates only)] [--rounds N] [--only NAME]
// Makes (once, cached) 1080p and 4K H.264 and HEVC clips at the bit rates phones record with the ffmpeg tool, then
// measures, beside the ffmpeg tool on the same file in the same run:
//  - first frame: FfmpegPlayer::firstFrame at full size against `ffmpeg -i F -frames:v 1 -f null -` (the
//    whole process, as a thumbnailer would start it); median of --runs, alternating;
//  - stop(): how long the player takes to join its decode thread while it decodes, and firstFrame to return once
//    cancelled mid-way (median and longest of --runs);
//  - software decode rate at full size and fitted into 1280 px: the engine's decode thread with its frames
//    taken from the queue as fast as they come, against `ffmpeg -threads 0 -i F -f null -` (which converts
//    nothing); best of --rounds, each round running all three back to back so that load from elsewhere
//    falls on all of them alike; each round's full-size ratio is printed with the load average, and their
//    median is a row of the table. CPU time per frame is printed too: a busy machine disturbs it less.
// Ratios are ffmpeg's time over the engine's (or the engine's rate over ffmpeg's): 1 or more means the
// engine is no slower.

#include "media/ffmpegplayer.h"
#include "media/ffmpegplayer_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

struct Clip {
    QString name;
    QString file;
    QString size; // width x height
    QStringList encoderArguments;
};

struct Row {
    QString clip;
    QString measure;
    double engine = 0;
    double reference = 0;
    double ratio = 0;
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// CPU seconds (user + system) used so far by this process, or by its waited-for children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The one-minute load average.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 0);
}

bool runTool(const QStringList &arguments, double *elapsedMs = nullptr, double *cpu = nullptr)
{
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-nostdin", "-loglevel", "error"} + arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return false;
    if (elapsedMs)
        *elapsedMs = timer.nsecsElapsed() / 1e6;
    if (cpu)
        *cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool makeClip(const QString &path, const Clip &clip, int seconds)
{
    if (QFileInfo::exists(path))
        return true;
    out() << "making " << path << " ..." << Qt::endl;
    // A moving pattern with film-like noise so the encoder has real work to describe.
    const QString source = QStringLiteral("testsrc2=s=%1:r=30:d=%2,noise=alls=12:allf=t").arg(clip.size).arg(seconds);
    const QString partial = path + QStringLiteral(".part.mp4");
    if (!runTool(QStringList{"-y", "-f", "lavfi", "-i", source} + clip.encoderArguments
                 + QStringList{"-pix_fmt", "yuv420p", partial}))
        return false;
    return QFile::rename(partial, path);
}

// Runs the engine's decode thread over the whole file and takes its frames as fast as they come.
bool engineDecodeRate(const QString &path, int frameLimit, int *frames, double *seconds, double *cpu)
{
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    auto shared = std::make_shared<ffmpeg_engine::Shared>();
    shared->frameLimit.store(frameLimit);
    QElapsedTimer timer;
    timer.start();
    std::thread thread(ffmpeg_engine::decodeThreadMain, path, shared);
    int count = 0;
    bool ok = true;
    for (;;) {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->wake.wait_for(lock, std::chrono::milliseconds(1), [&] {
            return !shared->videoQueue.empty() || shared->inputEnded || !shared->errorText.isEmpty();
        });
        count += int(shared->videoQueue.size());
        shared->videoQueue.clear();
        shared->queuedVideoBytes = 0;
        shared->audioQueue.clear();
        shared->queuedAudioBytes = 0;
        if (!shared->errorText.isEmpty()) {
            out() << "  engine error: " << shared->errorText << Qt::endl;
            ok = false;
            break;
        }
        if (shared->inputEnded)
            break;
        lock.unlock();
        shared->wake.notify_all();
    }
    *seconds = timer.elapsed() / 1000.0;
    shared->stopRequested.store(true);
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
    }
    shared->wake.notify_all();
    thread.join();
    *cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    *frames = count;
    return ok;
}

// Time from FfmpegPlayer::open to its first frameReady.
double playerFirstFrameMs(const QString &path)
{
    FfmpegPlayer player;
    QEventLoop loop;
    QElapsedTimer timer;
    double elapsed = -1;
    QObject::connect(&player, &FfmpegPlayer::frameReady, &loop, [&] {
        elapsed = timer.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QObject::connect(&player, &FfmpegPlayer::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    timer.start();
    player.open(path);
    loop.exec();
    return elapsed;
}

// How long FfmpegPlayer::stop() takes to join a decode thread that is busy: the player plays the file and is
// stopped as soon as its first frame is shown, while the next frames are being decoded. Median and longest of
// runs, in ms; false when no frame came.
bool measureStop(const QString &path, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        FfmpegPlayer player;
        QEventLoop loop;
        bool shown = false;
        QObject::connect(&player, &FfmpegPlayer::frameReady, &loop, [&] {
            shown = true;
            loop.quit();
        });
        QObject::connect(&player, &FfmpegPlayer::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        player.open(path);
        player.play();
        loop.exec();
        if (!shown) {
            out() << "  no frame to stop at" << Qt::endl;
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        player.stop();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    out() << QStringLiteral("  stop() while decoding: median %1 ms, longest %2 ms of %3 runs; load %4")
                 .arg(median(times), 0, 'f', 1)
                 .arg(*std::max_element(times.begin(), times.end()), 0, 'f', 1)
                 .arg(runs)
                 .arg(loadAverage())
          << Qt::endl;

    // The same for a first-frame decode abandoned mid-way (a thumbnail no longer wanted): from the flag being
    // set to FfmpegPlayer::firstFrame returning.
    times.clear();
    for (int i = 0; i < runs; ++i) {
        const CancelFlag flag = makeCancelFlag();
        std::atomic<qint64> returnedNs{0};
        QElapsedTimer timer;
        timer.start();
        std::thread decode([&] {
            FfmpegPlayer::firstFrame(path, 0, flag, 20000);
            returnedNs.store(timer.nsecsElapsed());
        });
        QThread::msleep(20);
        const qint64 cancelledNs = timer.nsecsElapsed();
        cancel(flag);
        decode.join();
        if (returnedNs.load() > cancelledNs)
            times.push_back((returnedNs.load() - cancelledNs) / 1e6);
    }
    if (!times.empty())
        out() << QStringLiteral("  first frame cancelled after 20 ms: returns in median %1 ms, longest %2 ms of %3 "
                                "runs; load %4")
                     .arg(median(times), 0, 'f', 1)
                     .arg(*std::max_element(times.begin(), times.end()), 0, 'f', 1)
                     .arg(times.size())
                     .arg(loadAverage())
              << Qt::endl;
    return true;
}

bool measureFirstFrames(const Clip &clip, const QString &path, int runs, QVector<Row> *rows)
{
    std::vector<double> engine, reference, player;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QImage image = FfmpegPlayer::firstFrame(path, 0, {}, 5000);
        engine.push_back(timer.nsecsElapsed() / 1e6);
        if (image.isNull()) {
            out() << "  firstFrame failed" << Qt::endl;
            return false;
        }
        double ms = 0;
        if (!runTool({"-threads", "0", "-i", path, "-frames:v", "1", "-f", "null", "-"}, &ms)) {
            out() << "  ffmpeg -frames:v 1 failed" << Qt::endl;
            return false;
        }
        reference.push_back(ms);
        player.push_back(playerFirstFrameMs(path));
    }
    const double engineMs = median(engine);
    const double referenceMs = median(reference);
    rows->append({clip.name, QStringLiteral("first frame, full size (ms)"), engineMs, referenceMs, referenceMs / engineMs});
    const double playerMs = median(player);
    rows->append({clip.name, QStringLiteral("player open -> first frameReady (ms)"), playerMs, referenceMs,
                  referenceMs / playerMs});
    return true;
}

bool measureDecodeRates(const Clip &clip, const QString &path, int rounds, QVector<Row> *rows)
{
    const int limits[2] = {0, 1280};
    double referenceMs = -1;
    double referenceCpu = -1;
    double engineSeconds[2] = {-1, -1};
    double engineCpu[2] = {-1, -1};
    int frames = 0;
    std::vector<double> fullSizeRatios;
    auto keepLeast = [](double *best, double value) { *best = *best < 0 ? value : std::min(*best, value); };
    for (int round = 0; round < rounds; ++round) {
        double ms = 0;
        double cpu = 0;
        if (!runTool({"-threads", "0", "-i", path, "-f", "null", "-"}, &ms, &cpu)) {
            out() << "  ffmpeg reference run failed" << Qt::endl;
            return false;
        }
        keepLeast(&referenceMs, ms);
        keepLeast(&referenceCpu, cpu);
        double roundSeconds[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            if (!engineDecodeRate(path, limits[i], &frames, &roundSeconds[i], &cpu))
                return false;
            keepLeast(&engineSeconds[i], roundSeconds[i]);
            keepLeast(&engineCpu[i], cpu);
        }
        // Each round's own ratio, beside the load it ran under: the best-of figures below may come from
        // different rounds.
        fullSizeRatios.push_back(ms / 1000.0 / roundSeconds[0]);
        out() << QStringLiteral("  round %1: ffmpeg %2 s, engine full size %3 s (ratio %4), fitted %5 s; load %6")
                     .arg(round + 1)
                     .arg(ms / 1000.0, 0, 'f', 2)
                     .arg(roundSeconds[0], 0, 'f', 2)
                     .arg(fullSizeRatios.back(), 0, 'f', 2)
                     .arg(roundSeconds[1], 0, 'f', 2)
                     .arg(loadAverage())
              << Qt::endl;
    }
    rows->append({clip.name, QStringLiteral("full-size rate / ffmpeg's, median of rounds"), median(fullSizeRatios), 1.0,
                  median(fullSizeRatios)});
    const double referenceFps = frames / (referenceMs / 1000.0);
    for (int i = 0; i < 2; ++i) {
        const QString size = limits[i] ? QStringLiteral("fitted in 1280 px") : QStringLiteral("full size");
        const double engineFps = frames / engineSeconds[i];
        rows->append({clip.name, QStringLiteral("software decode, %1 (fps)").arg(size), engineFps, referenceFps,
                      engineFps / referenceFps});
        rows->append({clip.name, QStringLiteral("  CPU per frame, %1 (ms)").arg(size), engineCpu[i] * 1000 / frames,
                      referenceCpu * 1000 / frames, referenceCpu / engineCpu[i]});
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString cache = QDir::tempPath() + QStringLiteral("/orvex-bench-video");
    int seconds = 10;
    int runs = 7;
    int rounds = 3;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--cache"))
            cache = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--seconds"))
            seconds = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--runs"))
            runs = std::max(0, arguments[i + 1].toInt()); // 0: decode rates only
        else if (arguments[i] == QLatin1String("--rounds"))
            rounds = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--only"))
            continue;
    }
    QDir().mkpath(cache);
    qputenv("ORVEX_DISABLE_HW_VIDEO", "1"); // software decoding only

    const QVector<Clip> clips{
        {QStringLiteral("H.264"), QStringLiteral("h264-16M-1080p"), QStringLiteral("1920x1080"),
         {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "16M", "-maxrate", "16M", "-bufsize", "32M"}},
        {QStringLiteral("HEVC"), QStringLiteral("hevc-8M-1080p"), QStringLiteral("1920x1080"),
         {"-c:v", "libx265", "-preset", "ultrafast", "-b:v", "8M", "-x265-params", "log-level=error"}},
        {QStringLiteral("4K H.264"), QStringLiteral("h264-45M-2160p"), QStringLiteral("3840x2160"),
         {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "45M", "-maxrate", "45M", "-bufsize", "90M"}},
        {QStringLiteral("4K HEVC"), QStringLiteral("hevc-25M-2160p"), QStringLiteral("3840x2160"),
         {"-c:v", "libx265", "-preset", "ultrafast", "-b:v", "25M", "-x265-params", "log-level=error"}},
    };
    // --only NAME runs the clips whose name contains NAME (e.g. "4K").
    QString only;
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--only"))
            only = arguments[i + 1];
    }
    out() << "cpu threads: " << QThread::idealThreadCount() << ", first-frame runs: " << runs
          << ", decode rounds: " << rounds << Qt::endl;
    QVector<Row> rows;
    for (const Clip &clip : clips) {
        if (!only.isEmpty() && !clip.name.contains(only))
            continue;
        const QString path = QStringLiteral("%1/%2-30fps-%3s.mp4").arg(cache, clip.file).arg(seconds);
        if (!makeClip(path, clip, seconds)) {
            out() << clip.name << ": could not make the clip" << Qt::endl;
            return 1;
        }
        out() << clip.name << ": " << path << Qt::endl;
        if ((runs > 0 && (!measureFirstFrames(clip, path, runs, &rows) || !measureStop(path, runs)))
            || !measureDecodeRates(clip, path, rounds, &rows))
            return 1;
    }

    out() << QStringLiteral("\n%1 %2 %3 %4 %5\n")
                 .arg(QStringLiteral("clip"), -9)
                 .arg(QStringLiteral("measure"), -38)
                 .arg(QStringLiteral("engine"), 9)
                 .arg(QStringLiteral("ffmpeg"), 9)
                 .arg(QStringLiteral("ratio"), 6);
    for (const Row &row : qAsConst(rows))
        out() << QStringLiteral("%1 %2 %3 %4 %5\n")
                     .arg(row.clip, -9)
                     .arg(row.measure, -38)
                     .arg(row.engine, 9, 'f', 1)
                     .arg(row.reference, 9, 'f', 1)
                     .arg(row.ratio, 6, 'f', 2);
    out() << "(ratio: ffmpeg time / engine time; 1 or more means the engine is no slower)" << Qt::endl;
    return 0;
}
