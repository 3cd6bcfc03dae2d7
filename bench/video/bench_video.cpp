// Video engine benchmark, run on demand:
//   bench_video [--cache DIR] [--seconds N] [--runs N]
// Makes (once, cached) 1080p H.264 and HEVC clips with the ffmpeg tool, then prints for each:
//  - first-frame latency of FfmpegPlayer::firstFrame (full size and a 256 px thumbnail) and of a player's
//    first frameReady after open;
//  - the software decode rate of the engine's decode thread (frames converted to RGB32 per second, full size
//    and fitted into 1280 px, taken from the queue on another thread as fast as they come) beside
//    `ffmpeg -threads 0 -i F -f null -` on the same file (which converts nothing), with the ratio; also the
//    CPU time per frame of both, which a busy machine disturbs less than wall time (ratio = ffmpeg / engine).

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
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

struct Clip {
    QString name;
    QString encoder;
    QStringList encoderOptions;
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

bool runTool(const QStringList &arguments, qint64 *elapsedMs = nullptr, double *cpu = nullptr)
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
        *elapsedMs = timer.elapsed();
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
    const QString source = QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1,noise=alls=12:allf=t").arg(seconds);
    const QString partial = path + QStringLiteral(".part.mp4");
    if (!runTool(QStringList{"-y", "-f", "lavfi", "-i", source, "-c:v", clip.encoder} + clip.encoderOptions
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString cache = QDir::tempPath() + QStringLiteral("/orvex-bench-video");
    int seconds = 10;
    int runs = 7;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--cache"))
            cache = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--seconds"))
            seconds = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--runs"))
            runs = std::max(1, arguments[i + 1].toInt());
    }
    QDir().mkpath(cache);
    qputenv("ORVEX_DISABLE_HW_VIDEO", "1"); // software decoding only

    const QVector<Clip> clips{
        {QStringLiteral("H.264"), QStringLiteral("libx264"), {"-preset", "veryfast", "-crf", "23"}},
        {QStringLiteral("HEVC"), QStringLiteral("libx265"), {"-preset", "ultrafast", "-crf", "26", "-x265-params", "log-level=error"}},
    };
    out() << "cpu threads: " << QThread::idealThreadCount() << ", runs per latency figure: " << runs << Qt::endl;
    for (const Clip &clip : clips) {
        const QString path = QStringLiteral("%1/%2-1080p-%3s.mp4").arg(cache, clip.encoder).arg(seconds);
        if (!makeClip(path, clip, seconds)) {
            out() << clip.name << ": could not make the clip" << Qt::endl;
            return 1;
        }
        out() << "\n== " << clip.name << " 1920x1080, " << seconds << " s at 30 fps (" << path << ")" << Qt::endl;

        for (int maximum : {0, 256}) {
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                const QImage image = FfmpegPlayer::firstFrame(path, maximum, {}, 5000);
                times.push_back(timer.nsecsElapsed() / 1e6);
                if (image.isNull())
                    out() << "  firstFrame failed" << Qt::endl;
            }
            out() << QStringLiteral("  first frame (firstFrame, max %1): median %2 ms, best %3 ms")
                         .arg(maximum ? QString::number(maximum) + " px" : QStringLiteral("none"))
                         .arg(median(times), 0, 'f', 1)
                         .arg(*std::min_element(times.begin(), times.end()), 0, 'f', 1)
                  << Qt::endl;
        }
        std::vector<double> playerTimes;
        for (int i = 0; i < runs; ++i)
            playerTimes.push_back(playerFirstFrameMs(path));
        out() << QStringLiteral("  first frame (player open -> frameReady): median %1 ms")
                     .arg(median(playerTimes), 0, 'f', 1)
              << Qt::endl;

        // Decode rates: the best of three rounds, each round running the reference and both engine variants
        // back to back, so that load from elsewhere falls on all of them alike.
        const int limits[2] = {0, 1280};
        qint64 referenceMs = -1;
        double referenceCpu = -1;
        double engineSeconds[2] = {-1, -1};
        double engineCpu[2] = {-1, -1};
        int frames = 0;
        auto keepLeast = [](double *best, double value) { *best = *best < 0 ? value : std::min(*best, value); };
        for (int round = 0; round < 3; ++round) {
            qint64 ms = 0;
            double cpu = 0;
            if (!runTool({"-threads", "0", "-i", path, "-f", "null", "-"}, &ms, &cpu)) {
                out() << "  ffmpeg reference run failed" << Qt::endl;
                return 1;
            }
            referenceMs = referenceMs < 0 ? ms : std::min(referenceMs, ms);
            keepLeast(&referenceCpu, cpu);
            for (int i = 0; i < 2; ++i) {
                double runSeconds = 0;
                if (!engineDecodeRate(path, limits[i], &frames, &runSeconds, &cpu))
                    return 1;
                keepLeast(&engineSeconds[i], runSeconds);
                keepLeast(&engineCpu[i], cpu);
            }
        }
        const double referenceFps = frames / (referenceMs / 1000.0);
        out() << QStringLiteral("  ffmpeg -threads 0 -f null: %1 frames in %2 s = %3 fps, %4 ms CPU per frame")
                     .arg(frames)
                     .arg(referenceMs / 1000.0, 0, 'f', 2)
                     .arg(referenceFps, 0, 'f', 1)
                     .arg(referenceCpu * 1000 / frames, 0, 'f', 2)
              << Qt::endl;
        for (int i = 0; i < 2; ++i) {
            const double engineFps = frames / engineSeconds[i];
            out() << QStringLiteral("  engine, RGB32 %1: %2 s = %3 fps (ratio %4), %5 ms CPU per frame (ratio %6)")
                         .arg(limits[i] ? QStringLiteral("fitted in 1280 px") : QStringLiteral("full size"))
                         .arg(engineSeconds[i], 0, 'f', 2)
                         .arg(engineFps, 0, 'f', 1)
                         .arg(engineFps / referenceFps, 0, 'f', 2)
                         .arg(engineCpu[i] * 1000 / frames, 0, 'f', 2)
                         .arg(referenceCpu / engineCpu[i], 0, 'f', 2)
                  << Qt::endl;
        }
    }
    return 0;
}
