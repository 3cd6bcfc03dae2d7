#include "media/ffmpegplayer.h"

#include "support/videofixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using video_fixtures::frameNumberOf;

namespace {

// Every signal of a player in emission order, with the check that each came on the GUI thread.
struct SignalLog {
    QStringList names;
    QVector<QImage> frames;
    QVector<qint64> positions;
    int offThread = 0;

    void attach(FfmpegPlayer *player)
    {
        auto note = [this](const char *name) {
            names << QString::fromLatin1(name);
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                ++offThread;
        };
        QObject::connect(player, &FfmpegPlayer::frameReady, player, [this, note](const QImage &image) {
            note("frame");
            frames << image;
        }, Qt::DirectConnection);
        QObject::connect(player, &FfmpegPlayer::positionChanged, player, [this, note](qint64 ms) {
            note("position");
            positions << ms;
        }, Qt::DirectConnection);
        QObject::connect(player, &FfmpegPlayer::durationChanged, player, [note] { note("duration"); }, Qt::DirectConnection);
        QObject::connect(player, &FfmpegPlayer::stateChanged, player, [note] { note("state"); }, Qt::DirectConnection);
        QObject::connect(player, &FfmpegPlayer::controlsChanged, player, [note] { note("controls"); }, Qt::DirectConnection);
        QObject::connect(player, &FfmpegPlayer::finished, player, [note] { note("finished"); }, Qt::DirectConnection);
        QObject::connect(player, &FfmpegPlayer::errorOccurred, player, [note] { note("error"); }, Qt::DirectConnection);
    }
    int count(const char *name) const { return names.count(QString::fromLatin1(name)); }
    void clear()
    {
        names.clear();
        frames.clear();
        positions.clear();
    }
};

// A player with every signal logged. The log is declared first so that it outlives the player, whose
// destructor still signals.
struct LoggedPlayer {
    SignalLog log;
    FfmpegPlayer player;
    LoggedPlayer() { log.attach(&player); }
};

// Where the decode thread is when a test stops the player.
enum class StopAt { Opening, FirstFrameShown, FrameQueueFull, InputEnded };

QStringList logLines()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orvex/Logs/video.log");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestFfmpegPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void openRejectsWhatIsNotAFile_data();
    void openRejectsWhatIsNotAFile();
    void openShowsFirstFramePaused_data();
    void openShowsFirstFramePaused();
    void frameGeometry_data();
    void frameGeometry();
    void pausedSeekShowsOneFrame_data();
    void pausedSeekShowsOneFrame();
    void playsToTheEndAndRestarts_data();
    void playsToTheEndAndRestarts();
    void pauseFreezesPosition();
    void controlsClampAndSignal();
    void pausedChangeRedecodesSamePosition_data();
    void pausedChangeRedecodesSamePosition();
    void queuesStayBounded_data();
    void queuesStayBounded();
    void stopJoinsTheDecoder_data();
    void stopJoinsTheDecoder();
    void undecodableAudioPlaysSilently();
    void durationGrowsWithFramesPastTheContainer();
    void errorReportedOnceWithOneLogLine_data();
    void errorReportedOnceWithOneLogLine();
    void soundOutlastingTheVideoPlays_data();
    void soundOutlastingTheVideoPlays();
    void seekIntoAStillShowsThePictureThere_data();
    void seekIntoAStillShowsThePictureThere();
    void damagedDataIsSkipped_data();
    void damagedDataIsSkipped();
    void fullSizeFrameMatchesFfmpegConversion_data();
    void fullSizeFrameMatchesFfmpegConversion();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    // Opens a file and waits for the first frame.
    bool openAndWaitForFrame(FfmpegPlayer &player, SignalLog &log, const QString &path);

    QTemporaryDir m_dir;
};

void TestFfmpegPlayer::initTestCase()
{
    // These tests read the player's log file: keep it (and every other file the player writes) apart from the
    // players of the tests that run beside this one.
    QVERIFY(m_dir.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    if (!video_fixtures::ffmpegAvailable())
        QSKIP("the ffmpeg tool is needed to make the fixtures");
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(video_fixtures::makeCommonFixtures(m_dir.path(), &error), qPrintable(error));
    using video_fixtures::VideoSpec;
    VideoSpec shortClip; // 160x90, 25 fps, H.264 + AAC, numbered frames
    shortClip.seconds = 1.0;
    QVERIFY2(video_fixtures::makeVideo(fixture("short.mp4"), shortClip, &error), qPrintable(error));
    QVERIFY2(video_fixtures::makeUndecodableAudioCopy(fixture("main.mp4"), fixture("mute.mp4"), &error), qPrintable(error));
    VideoSpec raw; // an elementary stream: no container duration at all
    raw.audio = false;
    raw.extraOutputArguments = QStringList{"-f", "h264"};
    QVERIFY2(video_fixtures::makeVideo(fixture("raw.h264"), raw, &error), qPrintable(error));
    VideoSpec longClip; // many small frames: the frame count bounds the video queue
    longClip.seconds = 10.0;
    longClip.numberedFrames = false;
    longClip.audio = false;
    QVERIFY2(video_fixtures::makeVideo(fixture("long.mp4"), longClip, &error), qPrintable(error));

    // Video that pauses or ends long before its sound.
    QVERIFY2(video_fixtures::makeCoverArtSound(fixture("cover-art.mp4"), 60, &error), qPrintable(error));
    QVERIFY2(video_fixtures::makeShortVideoLongSound(fixture("1s-video-70s-sound.mp4"), 1, 70, &error),
             qPrintable(error));
    QVERIFY2(video_fixtures::makeTwoFramesInAMinute(fixture("two-frames-in-60s.mp4"), &error), qPrintable(error));

    // Damaged data, in main.mp4's frames with the index first so that a cut-off copy still opens.
    QVERIFY2(video_fixtures::makeIndexFirstVideo(fixture("index-first.mp4"), &error), qPrintable(error));
    const QList<qint64> packets = video_fixtures::videoPacketOffsets(fixture("index-first.mp4"));
    QCOMPARE(packets.size(), 50);
    QVERIFY2(video_fixtures::makeDamagedCopy(fixture("index-first.mp4"), fixture("60-damaged-bytes.mp4"),
                                             packets[20], 60, &error),
             qPrintable(error));
    QVERIFY2(video_fixtures::makeTruncatedCopy(fixture("index-first.mp4"), fixture("cut-at-60-percent.mp4"), 0.6, &error),
             qPrintable(error));
    // Cut inside the first video packet: the file opens, but not one frame decodes.
    const double firstPacketEnd = double(packets[0] + 100) / QFileInfo(fixture("index-first.mp4")).size();
    QVERIFY2(video_fixtures::makeTruncatedCopy(fixture("index-first.mp4"), fixture("cut-in-first-frame.mp4"),
                                               firstPacketEnd, &error),
             qPrintable(error));
}

void TestFfmpegPlayer::cleanup()
{
    qunsetenv("ORVEX_DISABLE_HW_VIDEO");
}

bool TestFfmpegPlayer::openAndWaitForFrame(FfmpegPlayer &player, SignalLog &log, const QString &path)
{
    if (!player.open(path))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (log.frames.isEmpty() && player.errorString().isEmpty() && timer.elapsed() < 60000)
        QTest::qWait(5);
    return !log.frames.isEmpty();
}

void TestFfmpegPlayer::openRejectsWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("folder") << QDir::tempPath();
    QTest::newRow("missing") << QDir::tempPath() + "/orvex-no-such-video.mp4";
    QTest::newRow("empty") << QString();
}

void TestFfmpegPlayer::openRejectsWhatIsNotAFile()
{
    QFETCH(QString, path);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(!player.open(path));
    QCOMPARE(log.names, QStringList{"state"}); // only the stop's announcement
    QTest::qWait(60);
    QCOMPARE(log.names, QStringList{"state"}); // no presentation timer runs
    QVERIFY(!player.isPlaying());
    QVERIFY(player.errorString().isEmpty());
    player.play();
    QVERIFY(!player.isPlaying());
}

void TestFfmpegPlayer::openShowsFirstFramePaused_data()
{
    QTest::addColumn<bool>("disableHardware");
    QTest::newRow("hardware allowed") << false;
    QTest::newRow("ORVEX_DISABLE_HW_VIDEO=1") << true;
}

void TestFfmpegPlayer::openShowsFirstFramePaused()
{
    QFETCH(bool, disableHardware);
    if (disableHardware)
        qputenv("ORVEX_DISABLE_HW_VIDEO", "1");
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(openAndWaitForFrame(player, log, fixture("main.mp4")));
    QTRY_VERIFY(player.isSeekable());
    QTest::qWait(150);

    QCOMPARE(log.count("frame"), 1);
    QCOMPARE(log.frames.first().format(), QImage::Format_RGB32);
    QCOMPARE(log.frames.first().size(), QSize(160, 90));
    QCOMPARE(frameNumberOf(log.frames.first()), 0);
    QCOMPARE(log.count("duration"), 1);
    QCOMPARE(player.duration(), qint64(2000));
    QCOMPARE(player.position(), qint64(0));
    QVERIFY(!player.isPlaying());
    QVERIFY(!player.atEnd());
    QVERIFY(player.errorString().isEmpty());
    QCOMPARE(log.count("position"), 0); // nothing moves while paused
    // The announcement order: the duration with its controls change.
    const int duration = log.names.indexOf("duration");
    QCOMPARE(log.names.value(duration + 1), QString("controls"));
    QCOMPARE(log.offThread, 0);
}

void TestFfmpegPlayer::frameGeometry_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("plain mjpeg") << "plain.mov" << 0 << QSize(320, 240);
    QTest::newRow("display matrix -90 turns to portrait") << "rotated.mov" << 0 << QSize(240, 320);
    QTest::newRow("rotated and limited") << "rotated.mov" << 160 << QSize(120, 160);
    QTest::newRow("non-square pixels widen") << "anamorphic.mp4" << 0 << QSize(320, 90);
    QTest::newRow("limit keeps the aspect") << "main.mp4" << 100 << QSize(100, 56);
    QTest::newRow("limit above the size changes nothing") << "main.mp4" << 1000 << QSize(160, 90);
}

void TestFfmpegPlayer::frameGeometry()
{
    QFETCH(QString, file);
    QFETCH(int, limit);
    QFETCH(QSize, expected);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    player.setMaximumFrameDimension(limit);
    QVERIFY(openAndWaitForFrame(player, log, fixture(file)));
    QCOMPARE(log.frames.first().size(), expected);
}

void TestFfmpegPlayer::pausedSeekShowsOneFrame_data()
{
    QTest::addColumn<qint64>("request");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<int>("frame");
    // 25 fps: frame n starts at 40 n ms; the first frame at or after the target is shown.
    QTest::newRow("on a frame start") << qint64(1000) << qint64(1000) << 25;
    QTest::newRow("just before a frame") << qint64(999) << qint64(999) << 25;
    QTest::newRow("inside a frame") << qint64(1010) << qint64(1010) << 26;
    QTest::newRow("negative lands on 0") << qint64(-50) << qint64(0) << 0;
    // The last frame starts at 1960: no frame starts at or after 1999, so the last one is shown, the picture
    // at that position (a step past the end shows the end).
    QTest::newRow("past the end lands on duration - 1") << qint64(99999) << qint64(1999) << 49;
}

void TestFfmpegPlayer::pausedSeekShowsOneFrame()
{
    QFETCH(qint64, request);
    QFETCH(qint64, target);
    QFETCH(int, frame);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(openAndWaitForFrame(player, log, fixture("main.mp4")));
    QTRY_COMPARE(player.duration(), qint64(2000));
    log.clear();

    player.setPosition(request);
    QCOMPARE(log.names, QStringList{"position"});
    QCOMPARE(log.positions, QVector<qint64>{target});
    QCOMPARE(player.position(), target);
    if (frame < 0) {
        QTRY_VERIFY(player.queueStateForTest().inputEnded);
        QTest::qWait(50);
        QCOMPARE(log.names, QStringList{"position"});
        // Playing from there still reaches the end instead of waiting for a frame that never comes.
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.atEnd(), 60000);
        QCOMPARE(log.count("finished"), 1);
        return;
    }
    QTRY_COMPARE(log.count("frame"), 1);
    QTest::qWait(150);
    QCOMPARE(log.count("frame"), 1);
    QCOMPARE(frameNumberOf(log.frames.first()), frame);
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.position(), target);
    QCOMPARE(log.names, (QStringList{"position", "frame"}));
}

void TestFfmpegPlayer::playsToTheEndAndRestarts_data()
{
    QTest::addColumn<double>("rate");
    QTest::newRow("normal speed") << 1.0;
    QTest::newRow("double speed") << 2.0;
    QTest::newRow("half speed") << 0.5;
}

void TestFfmpegPlayer::playsToTheEndAndRestarts()
{
    QFETCH(double, rate);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    player.setPlaybackRate(rate);
    QVERIFY(openAndWaitForFrame(player, log, fixture("short.mp4")));
    QTRY_COMPARE(player.duration(), qint64(1000));
    log.clear();

    QElapsedTimer wall;
    wall.start();
    player.play();
    QVERIFY(player.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(player.atEnd(), 60000);
    const qint64 elapsed = wall.elapsed();
    // Presentation never runs ahead of the media time scaled by the rate. A busy machine only makes it later,
    // so there is no upper bound here.
    QVERIFY2(elapsed >= 1000 / rate * 0.8, qPrintable(QString::number(elapsed)));

    QVERIFY(!player.isPlaying());
    QCOMPARE(player.position(), qint64(1000));
    QCOMPARE(log.count("finished"), 1);
    QCOMPARE(log.names.mid(log.names.size() - 2), (QStringList{"finished", "state"}));
    QVERIFY(player.errorString().isEmpty());
    // Frames come in order, never an older one after a newer one, and reach the last frame.
    int previous = -1;
    for (const QImage &image : qAsConst(log.frames)) {
        const int n = frameNumberOf(image);
        QVERIFY2(n > previous, qPrintable(QString("frame %1 after %2").arg(n).arg(previous)));
        previous = n;
    }
    QCOMPARE(previous, 24);
    if (rate <= 1.0) // frames are shown one by one, not skipped to the end (some may drop on a busy machine)
        QVERIFY2(log.frames.size() >= 10, qPrintable(QString::number(log.frames.size())));
    for (int i = 1; i < log.positions.size(); ++i)
        QVERIFY(log.positions[i] >= log.positions[i - 1]);
    // Without an audio device the sound is discarded as it falls due, so nothing is left queued.
    const FfmpegPlayer::QueueState queues = player.queueStateForTest();
    QCOMPARE(queues.videoFrames, 0);
    QCOMPARE(queues.audioChunks, 0);
    QVERIFY(queues.inputEnded);
    QCOMPARE(log.offThread, 0);

    // Play again starts over from the beginning.
    log.clear();
    player.play();
    QVERIFY(player.isPlaying());
    QVERIFY(!player.atEnd());
    QCOMPARE(log.positions.value(0, -1), qint64(0));
    QTRY_VERIFY(!log.frames.isEmpty());
    QCOMPARE(frameNumberOf(log.frames.first()), 0);
}

void TestFfmpegPlayer::pauseFreezesPosition()
{
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(openAndWaitForFrame(player, log, fixture("main.mp4")));
    player.play();
    QTRY_VERIFY(player.position() >= 300);
    log.clear();
    player.pause();
    QCOMPARE(log.names, (QStringList{"position", "state"}));
    const qint64 frozen = player.position();
    QCOMPARE(log.positions.first(), frozen);
    QVERIFY(!player.isPlaying());
    QTest::qWait(200);
    QCOMPARE(player.position(), frozen);
    QCOMPARE(log.count("frame"), 0);
    QCOMPARE(log.count("position"), 1);
}

void TestFfmpegPlayer::controlsClampAndSignal()
{
    FfmpegPlayer player;
    QSignalSpy controls(&player, &FfmpegPlayer::controlsChanged);
    QSignalSpy positions(&player, &FfmpegPlayer::positionChanged);
    QCOMPARE(player.volume(), 80);
    QCOMPARE(player.playbackRate(), 1.0);

    for (double ignored : {2.5, 0.25, 0.49, 2.01, 1.0, 1.0 + 1e-14, qQNaN()})
        player.setPlaybackRate(ignored);
    QCOMPARE(controls.count(), 0);
    QCOMPARE(player.playbackRate(), 1.0);
    player.setPlaybackRate(0.5);
    player.setPlaybackRate(2.0);
    QCOMPARE(controls.count(), 2);
    QCOMPARE(player.playbackRate(), 2.0);
    QCOMPARE(positions.count(), 0); // nothing open: no seek

    controls.clear();
    player.setVolume(150);
    QCOMPARE(player.volume(), 100);
    player.setVolume(-3);
    QCOMPARE(player.volume(), 0);
    player.setVolume(42);
    QCOMPARE(player.volume(), 42);
    player.setMuted(true);
    QVERIFY(player.isMuted());
    QCOMPARE(player.volume(), 42);
    player.setMuted(false);
    QCOMPARE(controls.count(), 5);

    player.setMaximumFrameDimension(-5);
    QCOMPARE(player.maximumFrameDimension(), 0);
    player.setMaximumFrameDimension(640);
    QCOMPARE(player.maximumFrameDimension(), 640);

    // Stopped: play, pause targets and seeks have nothing to act on.
    player.setPosition(500);
    QCOMPARE(positions.count(), 0);
    player.play();
    QVERIFY(!player.isPlaying());
    QVERIFY(!player.isSeekable());
}

void TestFfmpegPlayer::pausedChangeRedecodesSamePosition_data()
{
    QTest::addColumn<bool>("changeRate"); // else the frame limit changes
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QSize>("size");
    QTest::newRow("playback rate") << true << QStringList{"position", "controls"} << QSize(160, 90);
    QTest::newRow("frame limit") << false << QStringList{"position"} << QSize(80, 45);
}

void TestFfmpegPlayer::pausedChangeRedecodesSamePosition()
{
    QFETCH(bool, changeRate);
    QFETCH(QStringList, emitted);
    QFETCH(QSize, size);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(openAndWaitForFrame(player, log, fixture("main.mp4")));
    QTRY_VERIFY(player.isSeekable());
    player.setPosition(800);
    QTRY_COMPARE(log.count("frame"), 2);
    log.clear();

    // The change re-seeks to the shown position, so the paused picture is decoded again.
    auto change = [&] { changeRate ? player.setPlaybackRate(1.5) : player.setMaximumFrameDimension(80); };
    change();
    QCOMPARE(log.names, emitted);
    QCOMPARE(log.positions, QVector<qint64>{800});
    QTRY_COMPARE(log.count("frame"), 1);
    QCOMPARE(log.frames.first().size(), size);
    QCOMPARE(frameNumberOf(log.frames.first()), 20);
    QCOMPARE(player.position(), qint64(800));
    QVERIFY(!player.isPlaying());

    // The same value again changes nothing.
    log.clear();
    change();
    QTest::qWait(100);
    QVERIFY(log.names.isEmpty());
}

void TestFfmpegPlayer::queuesStayBounded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("expectedFrames"); // -1: depends on the decoder's threading
    // 160x90 frames: the 16-frame cap. 3840x2160 RGB32 frames (33 MB each): four fit into 128 MiB.
    QTest::newRow("frame count") << "long.mp4" << 16;
    QTest::newRow("byte budget") << "large.mp4" << 4;
    // With sound, the decoder also stops once 24 audio chunks wait beside a queued frame.
    QTest::newRow("audio beside video") << "main.mp4" << -1;
}

void TestFfmpegPlayer::queuesStayBounded()
{
    QFETCH(QString, file);
    QFETCH(int, expectedFrames);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(openAndWaitForFrame(player, log, fixture(file)));
    // Paused after the first frame: the decoder fills the queues up to their bounds and then waits for room.
    FfmpegPlayer::QueueState state;
    int peak = 0;
    auto sample = [&] {
        state = player.queueStateForTest();
        peak = qMax(peak, state.videoFrames);
        QVERIFY(state.videoFrames <= 16);
        QVERIFY(state.videoBytes <= 134217728 || state.videoFrames == 1);
        QVERIFY(state.audioBytes <= 8388608);
    };
    auto full = [&] {
        return expectedFrames >= 0 ? state.videoFrames >= expectedFrames
                                   : state.videoFrames >= 1 && state.audioChunks >= 24;
    };
    QElapsedTimer timer;
    timer.start();
    do {
        QTest::qWait(10);
        sample();
    } while (!full() && timer.elapsed() < 30000);
    QVERIFY2(full(), qPrintable(QString("%1 frames, %2 chunks").arg(state.videoFrames).arg(state.audioChunks)));
    const FfmpegPlayer::QueueState reached = state;
    timer.restart();
    while (timer.elapsed() < 300) {
        QTest::qWait(10);
        sample();
    }
    QVERIFY(!state.inputEnded);
    QVERIFY(player.errorString().isEmpty());
    if (expectedFrames >= 0) {
        QCOMPARE(peak, expectedFrames);
        QCOMPARE(state.videoFrames, expectedFrames);
        QCOMPARE(state.audioChunks, 0);
    } else {
        // Audio no longer grows while a frame waits beside 24 or more chunks.
        QCOMPARE(state.audioChunks, reached.audioChunks);
    }
}

void TestFfmpegPlayer::stopJoinsTheDecoder_data()
{
    // What the decode thread is doing when stop() comes; each state is waited for, never assumed after a delay.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("reach");
    QTest::addColumn<bool>("play");
    QTest::newRow("while opening") << "large.mp4" << int(StopAt::Opening) << true;
    QTest::newRow("while decoding") << "large.mp4" << int(StopAt::FirstFrameShown) << true;
    QTest::newRow("waiting for queue room") << "long.mp4" << int(StopAt::FrameQueueFull) << false;
    QTest::newRow("after the input ended") << "short.mp4" << int(StopAt::InputEnded) << true;
}

// stop() joins the decode thread whatever it is doing, announces the stop once and is silent afterwards. How
// long the join takes is a figure of bench_video, not a limit here.
void TestFfmpegPlayer::stopJoinsTheDecoder()
{
    QFETCH(QString, file);
    QFETCH(int, reach);
    QFETCH(bool, play);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(player.open(fixture(file)));
    if (play)
        player.play();
    switch (StopAt(reach)) {
    case StopAt::Opening:
        break;
    case StopAt::FirstFrameShown:
        QTRY_VERIFY_WITH_TIMEOUT(!log.frames.isEmpty(), 30000);
        break;
    case StopAt::FrameQueueFull:
        QTRY_VERIFY_WITH_TIMEOUT(player.queueStateForTest().videoFrames >= 16, 30000);
        break;
    case StopAt::InputEnded:
        QTRY_VERIFY_WITH_TIMEOUT(player.queueStateForTest().inputEnded, 30000);
        break;
    }
    QVERIFY(player.errorString().isEmpty());
    log.clear();
    player.stop(); // returns once the decode thread has ended
    QCOMPARE(log.names, QStringList{"state"});
    const FfmpegPlayer::QueueState left = player.queueStateForTest();
    QCOMPARE(left.videoFrames, 0);
    QCOMPARE(left.audioChunks, 0);
    QVERIFY(!left.inputEnded);
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.position(), qint64(0));
    QCOMPARE(player.duration(), qint64(0));
    QVERIFY(player.errorString().isEmpty());
    QTest::qWait(60);
    QCOMPARE(log.names, QStringList{"state"}); // the stopped player stays silent
}

void TestFfmpegPlayer::undecodableAudioPlaysSilently()
{
    QTest::ignoreMessage(QtWarningMsg, "Audio decoder unavailable; continuing video preview: Decoder not found");
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    player.setPlaybackRate(2.0);
    QVERIFY(openAndWaitForFrame(player, log, fixture("mute.mp4")));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.atEnd(), 60000);
    QCOMPARE(log.count("error"), 0);
    QCOMPARE(frameNumberOf(log.frames.last()), 49);
}

void TestFfmpegPlayer::durationGrowsWithFramesPastTheContainer()
{
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVector<qint64> durations;
    connect(&player, &FfmpegPlayer::durationChanged, this, [&](qint64 ms) { durations << ms; });
    player.setPlaybackRate(2.0); // before opening: a raw stream cannot seek, as a later rate change would
    QVERIFY(openAndWaitForFrame(player, log, fixture("raw.h264")));
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.atEnd(), 60000);
    QVERIFY2(durations.size() >= 2, qPrintable(QString::number(durations.size())));
    for (int i = 1; i < durations.size(); ++i)
        QVERIFY(durations[i] > durations[i - 1]); // announced only when it grows
    QCOMPARE(durations.last(), qint64(2000));
    QCOMPARE(player.duration(), qint64(2000));
    QCOMPARE(player.position(), qint64(2000));
    QVERIFY(player.isSeekable());
    QCOMPARE(log.count("error"), 0);
}

void TestFfmpegPlayer::errorReportedOnceWithOneLogLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("play");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no video stream") << "audio.m4a" << false << "FFmpeg open: Stream not found";
    QTest::newRow("truncated file") << "truncated.mp4" << true << "FFmpeg open: Invalid data found when processing input";
    QTest::newRow("frame too wide") << "wide.avi" << true << "FFmpeg video conversion: Cannot allocate memory";
    // 100 s of sound come before the first frame: no frame can be reached within the 8 MiB sound buffer.
    QTest::newRow("no frame within the sound buffer") << "late.mkv" << true
                                                      << "Audio interleave exceeds playback buffer limit";
    QTest::newRow("cut inside the first frame") << "cut-in-first-frame.mp4" << true
                                                << "FFmpeg packet: Invalid data found when processing input";
}

void TestFfmpegPlayer::errorReportedOnceWithOneLogLine()
{
    QFETCH(QString, file);
    QFETCH(bool, play);
    QFETCH(QString, expected);
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orvex/Logs/video.log");

    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(player.open(fixture(file)));
    if (play)
        player.play();
    QTRY_VERIFY_WITH_TIMEOUT(log.count("error") > 0, 60000);
    QTest::qWait(150);
    QCOMPARE(log.count("error"), 1);
    QCOMPARE(player.errorString(), expected);
    const int error = log.names.indexOf("error");
    QCOMPARE(log.names.value(error + 1), QString("state"));
    QVERIFY(!player.isPlaying());
    QCOMPARE(log.offThread, 0);

    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)? (.*)$");
    const QRegularExpressionMatch match = line.match(lines.first());
    QVERIFY2(match.hasMatch(), qPrintable(lines.first()));
    QCOMPARE(match.captured(2), expected);

    // A failed player does not play until the next open.
    player.play();
    QVERIFY(!player.isPlaying());
    QCOMPARE(log.count("error"), 1);

    // Stopping clears the error; a good file plays again in the same player.
    log.clear();
    QVERIFY(openAndWaitForFrame(player, log, fixture("short.mp4")));
    QVERIFY(player.errorString().isEmpty());
    QCOMPARE(logLines().size(), 1);
}

void TestFfmpegPlayer::soundOutlastingTheVideoPlays_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("cover picture as second stream") << "cover-art.mp4";
    QTest::newRow("1 s video, 70 s sound") << "1s-video-70s-sound.mp4";
    QTest::newRow("VFR, two frames in 60 s") << "two-frames-in-60s.mp4";
}

void TestFfmpegPlayer::soundOutlastingTheVideoPlays()
{
    QFETCH(QString, file);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    player.setPlaybackRate(2.0);
    QVERIFY(openAndWaitForFrame(player, log, fixture(file)));
    QTRY_VERIFY(player.duration() >= 59000);
    player.play();
    // Past the point where the video has paused or ended, the sound goes on without a frame beside it.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 3000 || !player.errorString().isEmpty(), 60000);
    QCOMPARE(player.errorString(), QString());
    // The decoder reads the sound ahead of the clock only so far, then waits for it to be played.
    qint64 mostQueued = 0;
    for (int i = 0; i < 30; ++i) {
        QTest::qWait(10);
        mostQueued = qMax(mostQueued, player.queueStateForTest().audioBytes);
    }
    QVERIFY2(mostQueued <= 2 * 1048576 + 65536, qPrintable(QString::number(mostQueued)));
    QVERIFY(!player.queueStateForTest().inputEnded);
    QVERIFY(player.isPlaying());

    // And it plays through to the end of the sound.
    player.setPosition(player.duration() - 1000);
    QTRY_VERIFY_WITH_TIMEOUT(player.atEnd() || !player.errorString().isEmpty(), 60000);
    QCOMPARE(player.errorString(), QString());
    QCOMPARE(log.count("finished"), 1);
    QCOMPARE(log.count("error"), 0);
}

void TestFfmpegPlayer::seekIntoAStillShowsThePictureThere_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<int>("frame"); // -1: the cover picture, which carries no number
    QTest::newRow("past the end of a 1 s video") << "1s-video-70s-sound.mp4" << qint64(20000) << 24;
    QTest::newRow("between two frames 59 s apart") << "two-frames-in-60s.mp4" << qint64(30000) << 0;
    QTest::newRow("into a cover picture's sound") << "cover-art.mp4" << qint64(30000) << -1;
}

void TestFfmpegPlayer::seekIntoAStillShowsThePictureThere()
{
    QFETCH(QString, file);
    QFETCH(qint64, target);
    QFETCH(int, frame);
    LoggedPlayer rig;
    SignalLog &log = rig.log;
    FfmpegPlayer &player = rig.player;
    QVERIFY(openAndWaitForFrame(player, log, fixture(file)));
    QTRY_VERIFY(player.isSeekable());
    log.clear();

    player.setPosition(target);
    QTRY_VERIFY_WITH_TIMEOUT(log.count("frame") == 1 || !player.errorString().isEmpty(), 60000);
    QCOMPARE(player.errorString(), QString());
    QTest::qWait(100);
    QCOMPARE(log.names, (QStringList{"position", "frame"}));
    if (frame >= 0)
        QCOMPARE(frameNumberOf(log.frames.first()), frame);
    QCOMPARE(player.position(), target);
    QVERIFY(!player.isPlaying());
}

void TestFfmpegPlayer::damagedDataIsSkipped_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("lastFrame");
    QTest::newRow("60 damaged bytes") << "60-damaged-bytes.mp4" << 49;
    // Every frame that exists up to the cut is shown, the last one included.
    QTest::newRow("cut at 60 %") << "cut-at-60-percent.mp4"
                                 << video_fixtures::decodableFrameCount(fixture("cut-at-60-percent.mp4")) - 1;
}

void TestFfmpegPlayer::damagedDataIsSkipped()
{
    QFETCH(QString, file);
    QFETCH(int, lastFrame);
    QVERIFY(lastFrame > 10);
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orvex/Logs/video.log");
    {
        LoggedPlayer rig;
        SignalLog &log = rig.log;
        FfmpegPlayer &player = rig.player;
        player.setPlaybackRate(2.0);
        QVERIFY(openAndWaitForFrame(player, log, fixture(file)));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(player.atEnd() || !player.errorString().isEmpty(), 60000);
        QCOMPARE(player.errorString(), QString());
        QCOMPARE(log.count("error"), 0);
        QCOMPARE(log.count("finished"), 1);
        QCOMPARE(frameNumberOf(log.frames.last()), lastFrame);
        int previous = -1;
        for (const QImage &image : qAsConst(log.frames)) {
            QVERIFY(frameNumberOf(image) > previous);
            previous = frameNumberOf(image);
        }
        QVERIFY(player.queueStateForTest().skippedPackets >= 1);
        QVERIFY(logLines().isEmpty()); // written once, when the file is closed
    }
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    const QRegularExpression line("^\\S+ FFmpeg (packet|decode): Invalid data found when processing input "
                                  "\\(damaged packets skipped: [1-9]\\d*\\)$");
    QVERIFY2(line.match(lines.first()).hasMatch(), qPrintable(lines.first()));
}

void TestFfmpegPlayer::fullSizeFrameMatchesFfmpegConversion_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("scalerFlags"); // of the reference: 4:2:0 from the same chroma sample as ours
    // A width that is no multiple of 16 leaves pixels past the last whole group of 16.
    QTest::newRow("4:2:0, BT.709, limited") << "640x360" << "yuv420p" << "bt709" << "tv" << "bicubic";
    QTest::newRow("4:2:0, BT.601, limited, partial group") << "334x188" << "yuv420p" << "smpte170m" << "tv" << "bicubic";
    QTest::newRow("4:2:0, BT.709, full range") << "320x180" << "yuvj420p" << "bt709" << "pc" << "bicubic";
    QTest::newRow("4:2:0, BT.2020, limited") << "320x176" << "yuv420p" << "bt2020nc" << "tv" << "bicubic";
    QTest::newRow("4:2:0, 10 bits, via the scaler") << "320x180" << "yuv420p10le" << "bt709" << "tv" << "bilinear";
    QTest::newRow("4:4:4, via the scaler") << "320x180" << "yuv444p" << "bt709" << "tv" << "bilinear";
}

void TestFfmpegPlayer::fullSizeFrameMatchesFfmpegConversion()
{
    QFETCH(QString, size);
    QFETCH(QString, pixelFormat);
    QFETCH(QString, matrix);
    QFETCH(QString, range);
    QFETCH(QString, scalerFlags);
    // Noise over a moving pattern: every pixel differs from its neighbours, as in real footage.
    const QString file = fixture(QStringLiteral("colours-%1-%2-%3-%4.mkv").arg(size, pixelFormat, matrix, range));
    QString error;
    QVERIFY2(video_fixtures::runFfmpeg({"-y", "-f", "lavfi", "-i",
                                        QStringLiteral("testsrc2=s=%1:d=0.2,noise=alls=40:allf=t").arg(size), "-vf",
                                        QStringLiteral("scale=out_color_matrix=%1:out_range=%2")
                                            .arg(matrix == "smpte170m" ? "bt601" : matrix == "bt2020nc" ? "bt2020" : matrix,
                                                 range),
                                        "-c:v", "ffv1", "-pix_fmt", pixelFormat, "-colorspace", matrix,
                                        "-color_range", range, file},
                                       &error),
             qPrintable(error));
    // The ffmpeg tool's own RGB conversion of the same first frame.
    const QString reference = file + QStringLiteral(".bgra");
    QVERIFY2(video_fixtures::runFfmpeg(QStringList{"-y", "-i", file, "-frames:v", "1", "-sws_flags", scalerFlags, "-pix_fmt", "bgra",
                                                   "-f", "rawvideo", reference},
                                       &error),
             qPrintable(error));
    QFile raw(reference);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray expected = raw.readAll();

    qputenv("ORVEX_DISABLE_HW_VIDEO", "1");
    LoggedPlayer rig;
    QVERIFY(openAndWaitForFrame(rig.player, rig.log, file));
    const QImage frame = rig.log.frames.first();
    QCOMPARE(frame.format(), QImage::Format_RGB32);
    const QStringList dimensions = size.split('x');
    QCOMPARE(frame.size(), QSize(dimensions[0].toInt(), dimensions[1].toInt()));
    QCOMPARE(expected.size(), qsizetype(frame.width()) * frame.height() * 4);

    // The tool's fast 4:2:0 path truncates where ours rounds, so most pixels differ by a step; a wrong matrix,
    // range or chroma position differs by far more.
    int worst = 0;
    qint64 total = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        const auto *bytes = reinterpret_cast<const uchar *>(expected.constData()) + qsizetype(y) * frame.width() * 4;
        for (int x = 0; x < frame.width(); ++x) {
            const uchar *pixel = bytes + x * 4; // blue, green, red, alpha
            const int differences[3] = {qAbs(qBlue(line[x]) - pixel[0]), qAbs(qGreen(line[x]) - pixel[1]),
                                        qAbs(qRed(line[x]) - pixel[2])};
            for (int difference : differences) {
                worst = qMax(worst, difference);
                total += difference;
            }
            QCOMPARE(qAlpha(line[x]), 255);
        }
    }
    const double mean = double(total) / (qint64(frame.width()) * frame.height() * 3);
    QVERIFY2(worst <= 3 && mean < 1.25, qPrintable(QStringLiteral("worst %1, mean %2").arg(worst).arg(mean)));
}

QTEST_GUILESS_MAIN(TestFfmpegPlayer)
#include "tst_ffmpegplayer.moc"
