// FfmpegPlayer's public operations on the GUI thread: opening, stopping, play and pause, seeking, rate,
// volume and frame size. Presentation is in ffmpegplayer_clock.cpp, the audio output in
// ffmpegplayer_audio.cpp, the decode thread in ffmpegplayer_decode.cpp.

#include "media/ffmpegplayer_p.h"

#include <QFileInfo>

#include <algorithm>

using namespace ffmpeg_engine;

// The timer is single-shot, so each start gives one tick. The clock is started here so that
// elapsed() has a valid origin; whether it counts as running is decided by clockRunning.
FfmpegPlayer::Impl::Impl(FfmpegPlayer *ownerPlayer)
    : owner(ownerPlayer)
{
    tickTimer.setInterval(kMaxTickIntervalMs);
    tickTimer.setSingleShot(true);
    tickTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tickTimer, &QTimer::timeout, owner, [this] { tick(); });
    clock.start();
}

FfmpegPlayer::Impl::~Impl()
{
    dropAudioOutput();
}

qint64 FfmpegPlayer::Impl::mediaNow() const
{
    if (!clockRunning)
        return positionMs;
    return clockBaseMs + qRound64(rate * double(clock.elapsed()));
}

qint64 FfmpegPlayer::Impl::clampedMediaNow() const
{
    qint64 now = std::max<qint64>(mediaNow(), 0);
    // A duration of 0 means not known, and then only the lower bound applies.
    if (durationMs >= 1)
        now = std::min(now, durationMs);
    return now;
}

void FfmpegPlayer::Impl::restartClockAt(qint64 mediaMs)
{
    clockBaseMs = mediaMs;
    clock.restart();
    clockRunning = true;
}

// Muting leaves volumePercent alone, so unmuting brings back the earlier level. 75 percent becomes
// 0.75.
void FfmpegPlayer::Impl::applyOutputVolume()
{
    if (audioOutput)
        audioOutput->setVolume(muted ? 0.0 : volumePercent / 100.0);
}

// Needs a shared state, so stop() calls it before letting that go. The values are copied under the
// lock and the log is written after it is released.
void FfmpegPlayer::Impl::logSkippedPackets()
{
    int skipped = 0;
    QString firstText;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        skipped = shared->skippedPackets;
        firstText = shared->firstSkipText;
    }
    // A failure already has its line; damaged data that playback went past gets one line per file.
    if (skipped > 0 && errorText.isEmpty())
        appendVideoLog(firstText + QStringLiteral(" (damaged packets skipped: %1)").arg(skipped));
}

void FfmpegPlayer::Impl::dropAudioOutput()
{
    if (audioOutput) {
        audioOutput->stop();
        audioOutput.reset();
    }
    audioDevice = nullptr;
}

FfmpegPlayer::FfmpegPlayer(QObject *parent)
    : QObject(parent)
    , d(new Impl(this))
{
}

FfmpegPlayer::~FfmpegPlayer()
{
    stop();
}

// The previous file is closed first, so a false result still leaves the player without a file.
bool FfmpegPlayer::open(const QString &path)
{
    stop();
    if (!QFileInfo(path).isFile())
        return false;

    // Each file gets its own shared state, which the thread co-owns. Rate and frame limit are
    // filled in before the thread starts, so no lock is needed for them here.
    auto shared = std::make_shared<Shared>();
    shared->rate = d->rate;
    shared->frameLimit.store(d->frameLimit);
    d->shared = shared;
    d->durationKnown = false;
    d->atEndFlag = false;
    // Keeps play() from starting the clock before there is a picture to show.
    d->awaitingFrame = true;
    d->errorText.clear();
    d->failure = Failure::None;
    d->decodeThread = std::thread(decodeThreadMain, path, shared);
    d->tickTimer.start(kMaxTickIntervalMs);
    return true;
}

// May be called with no file open; it then resets the fields and still emits stateChanged().
void FfmpegPlayer::stop()
{
    d->tickTimer.stop();
    d->clockRunning = false;
    d->playing = false;
    d->lastFrameEndMs = 0;
    if (d->shared) {
        d->shared->stopRequested.store(true, std::memory_order_release);
        {
            // Taking the lock orders the flag before any waiter re-checks it, so no wake-up is lost.
            std::lock_guard<std::mutex> lock(d->shared->mutex);
        }
        d->shared->wake.notify_all();
    }
    // Blocks until the decode thread has ended. The shared state is read for the log and released
    // only after this, when the skip count is final.
    if (d->decodeThread.joinable())
        d->decodeThread.join();
    if (d->shared)
        d->logSkippedPackets();
    d->dropAudioOutput();
    d->audioAttempted = false; // the next open tries the output afresh
    d->shared.reset();
    d->atEndFlag = false;
    d->positionMs = d->durationMs = d->clockBaseMs = 0;
    emit stateChanged();
}

void FfmpegPlayer::play()
{
    if (!d->shared || !d->errorText.isEmpty() || d->playing)
        return;
    // Playing again from the end starts over at 0. The seek also sets awaitingFrame, so the clock
    // below stays stopped until a picture arrives.
    if (d->atEndFlag)
        setPosition(0);
    d->atEndFlag = false;
    d->clockBaseMs = d->positionMs;
    d->clock.restart();
    d->playing = true;
    d->clockRunning = !d->awaitingFrame;
    emit stateChanged();
}

void FfmpegPlayer::pause()
{
    // Must be read before clockRunning is cleared; afterwards mediaNow() would return the old
    // stored position.
    d->positionMs = d->mediaNow();
    d->clockRunning = false;
    d->playing = false;
    if (d->audioOutput)
        d->audioOutput->suspend();
    emit positionChanged(d->positionMs);
    emit stateChanged();
}

void FfmpegPlayer::setPosition(qint64 milliseconds)
{
    if (!d->shared)
        return;
    qint64 target = std::max<qint64>(milliseconds, 0);
    // The last millisecond is the furthest target: with a duration of 10000, a request for 12000
    // goes to 9999.
    if (d->durationMs >= 1)
        target = std::max<qint64>(0, std::min(milliseconds, d->durationMs - 1));
    {
        // Target, serial, queues and byte counts change under one lock, so the decode thread
        // cannot see new values beside old queues. The serial grows even when the target repeats,
        // which keeps two seeks to the same place distinct.
        std::lock_guard<std::mutex> lock(d->shared->mutex);
        d->shared->seekTargetMs = target;
        d->shared->seekSerial += 1;
        d->shared->rate = d->rate;
        d->shared->videoQueue.clear();
        d->shared->audioQueue.clear();
        d->shared->inputEnded = false;
        d->shared->queuedVideoBytes = 0;
        d->shared->queuedAudioBytes = 0;
    }
    d->clockBaseMs = d->positionMs = target;
    d->clock.restart();
    // The position stays at the target until the clock is restarted; the playing flag is
    // untouched, so a seek does not pause playback.
    d->clockRunning = false;
    d->atEndFlag = false;
    d->awaitingFrame = true;
    // Sound already handed to the output belongs to the old position and is dropped with it.
    d->dropAudioOutput();
    d->audioAttempted = false;
    d->shared->wake.notify_all();
    emit positionChanged(target);
}

void FfmpegPlayer::setPlaybackRate(double rate)
{
    // Written so that NaN is ignored as well.
    if (!(rate >= kMinRate && rate <= kMaxRate))
        return;
    if (qFuzzyCompare(rate, d->rate))
        return;
    // Taken at the old rate, before the change would rescale the time already elapsed. With a file
    // open, the seek to this position hands the new rate to the decode thread and drops what was
    // queued at the old one.
    const qint64 now = d->mediaNow();
    d->rate = rate;
    if (d->shared)
        setPosition(now);
    emit controlsChanged();
}

void FfmpegPlayer::setVolume(int percent)
{
    d->volumePercent = std::clamp(percent, 0, 100);
    d->applyOutputVolume();
    emit controlsChanged();
}

void FfmpegPlayer::setMuted(bool muted)
{
    d->muted = muted;
    d->volumePercent = std::clamp(d->volumePercent, 0, 100);
    d->applyOutputVolume();
    emit controlsChanged();
}

void FfmpegPlayer::setMaximumFrameDimension(int dimension)
{
    dimension = std::max(dimension, 0);
    if (dimension == d->frameLimit)
        return;
    d->frameLimit = dimension;
    if (!d->shared)
        return;
    d->shared->frameLimit.store(dimension);
    // While paused, a seek to the same position has the current picture decoded again at the new
    // size. At the end it is left out, because seeking would clear the end flag.
    if (d->durationKnown && !d->playing && !d->atEndFlag)
        setPosition(d->positionMs);
}

bool FfmpegPlayer::isPlaying() const { return d->playing; }
bool FfmpegPlayer::isMuted() const { return d->muted; }
bool FfmpegPlayer::atEnd() const { return d->atEndFlag; }
bool FfmpegPlayer::isSeekable() const { return d->durationKnown && d->durationMs > 0; }
// Returns the stored position, not the running clock, so between updates it can lag behind
// mediaNow().
qint64 FfmpegPlayer::position() const { return d->positionMs; }
qint64 FfmpegPlayer::duration() const { return d->durationMs; }
double FfmpegPlayer::playbackRate() const { return d->rate; }
int FfmpegPlayer::volume() const { return d->volumePercent; }
int FfmpegPlayer::maximumFrameDimension() const { return d->frameLimit; }
QString FfmpegPlayer::errorString() const { return d->errorText; }
// The error text decides: without one, the result is None whatever kind is stored.
FfmpegPlayer::Failure FfmpegPlayer::failure() const { return d->errorText.isEmpty() ? Failure::None : d->failure; }

// All fields are read under one lock and so describe the same moment. With no file open the state
// has its default zeros.
FfmpegPlayer::QueueState FfmpegPlayer::queueStateForTest() const
{
    QueueState state;
    if (!d->shared)
        return state;
    std::lock_guard<std::mutex> lock(d->shared->mutex);
    state.videoFrames = int(d->shared->videoQueue.size());
    state.videoBytes = d->shared->queuedVideoBytes;
    state.audioChunks = int(d->shared->audioQueue.size());
    state.audioBytes = d->shared->queuedAudioBytes;
    state.inputEnded = d->shared->inputEnded;
    state.skippedPackets = d->shared->skippedPackets;
    return state;
}
