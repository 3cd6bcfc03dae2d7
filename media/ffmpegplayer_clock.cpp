// The presentation step of FfmpegPlayer on the GUI thread: advances the media clock, takes the frame that
// is due, feeds the audio device, detects stalls and the end, and reports decode errors once.

#include "media/ffmpegplayer_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using namespace ffmpeg_engine;

void appendVideoLog(const QString &text)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Orvex/Logs");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/video.log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + text
                         + QLatin1Char('\n');
    file.write(line.toUtf8());
}

namespace {

void takeFrame(Shared &shared, QImage *image, qint64 *lastFrameEndMs)
{
    QueuedVideoFrame &frame = shared.videoQueue.front();
    *image = std::move(frame.image);
    *lastFrameEndMs = frame.endMs;
    shared.queuedVideoBytes -= image->sizeInBytes();
    shared.videoQueue.pop_front();
}

} // namespace

void FfmpegPlayer::Impl::tick()
{
    if (!shared)
        return;
    QImage image;
    QString errorToReport;
    FfmpegPlayer::Failure failureToReport = FfmpegPlayer::Failure::Other;
    const bool backlog = audioOutput && audioDevice && audioOutput->bytesFree() < audioOutput->bufferSize() - 4;
    const qint64 oldPositionMs = positionMs;
    positionMs = clampedMediaNow();

    bool announceDuration = false;
    qint64 nextFrameMs = -1;
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->errorText.isEmpty()) {
            errorToReport = shared->errorText;
            failureToReport = shared->failure;
        }
        if (shared->durationKnown && (!durationKnown || shared->durationMs > durationMs)) {
            durationKnown = true;
            durationMs = shared->durationMs;
            announceDuration = true;
        }

        auto &videoQueue = shared->videoQueue;
        auto &audioQueue = shared->audioQueue;
        if (awaitingFrame) {
            // After open or seek the first frame is shown whatever its time, and the clock starts from it.
            if (!videoQueue.empty()) {
                takeFrame(*shared, &image, &lastFrameEndMs);
                awaitingFrame = false;
                if (playing)
                    restartClockAt(positionMs);
            } else if (shared->inputEnded) {
                // The input ended without a frame at or after the target (a seek into the last frame): nothing
                // more will come, so let the clock run on to the end instead of waiting forever.
                awaitingFrame = false;
                if (playing)
                    restartClockAt(positionMs);
            }
        } else if (playing) {
            if (!clockRunning && (!videoQueue.empty() || !audioQueue.empty() || shared->inputEnded))
                restartClockAt(positionMs);
            // Late steps skip to the newest frame that is due.
            while (!videoQueue.empty() && videoQueue.front().ptsMs <= positionMs + 1)
                takeFrame(*shared, &image, &lastFrameEndMs);
        }

        if (playing && clockRunning) {
            if (!shared->inputEnded && videoQueue.empty() && audioQueue.empty() && !backlog
                && positionMs >= lastFrameEndMs) {
                // The decoder is behind: hold the clock at the end of the last frame until data arrives.
                positionMs = std::max(oldPositionMs, lastFrameEndMs);
                clockRunning = false;
            } else {
                nextFrameMs = videoQueue.empty() ? -1 : videoQueue.front().ptsMs;
                while (!audioQueue.empty()) {
                    QueuedAudioChunk &chunk = audioQueue.front();
                    if (chunk.ptsMs > positionMs + kAudioLeadMs)
                        break;
                    if (audioDevice) {
                        const qint64 free = audioOutput->bytesFree();
                        if (free < 1)
                            break;
                        const qint64 wanted = std::min<qint64>(free, chunk.pcm.size() - chunk.offset);
                        const qint64 written = audioDevice->write(chunk.pcm.constData() + chunk.offset, wanted);
                        if (written < 1)
                            break;
                        chunk.offset += int(written);
                        shared->queuedAudioBytes -= written;
                        if (chunk.offset < chunk.pcm.size())
                            break;
                    } else {
                        if (!audioAttempted)
                            break; // the output is created later in this step
                        shared->queuedAudioBytes -= chunk.pcm.size() - chunk.offset; // unplayable: discard when due
                    }
                    audioQueue.pop_front();
                }
                if (shared->inputEnded && videoQueue.empty() && audioQueue.empty()
                    && !(durationMs >= 1 && positionMs < durationMs)) {
                    if (!audioOutput || !audioDevice || audioOutput->state() == QAudio::IdleState)
                        ended = true;
                    else
                        ended = audioOutput->bytesFree() >= audioOutput->bufferSize() - 4; // the last sound played
                }
            }
        }
    }
    shared->wake.notify_all();

    if (playing && clockRunning)
        startAudio();
    else if (audioOutput)
        audioOutput->suspend();

    int interval = kMaxTickIntervalMs;
    if (nextFrameMs >= 0) {
        const double untilDue = double(nextFrameMs - clampedMediaNow() - 1) / rate;
        interval = std::isnan(untilDue) ? 1 : int(std::ceil(std::max(std::min(untilDue, double(kMaxTickIntervalMs)), 1.0)));
    }
    tickTimer.start(interval);

    if (errorToReport.isEmpty() || !errorText.isEmpty()) {
        // A receiver may stop the player or open another file from a signal; the rest of this step then
        // belongs to a state that no longer exists.
        const Shared *current = shared.get();
        if (announceDuration) {
            emit owner->durationChanged(durationMs);
            emit owner->controlsChanged();
        }
        if (!image.isNull() && shared.get() == current)
            emit owner->frameReady(image);
        if (shared.get() != current)
            return;
        if (playing)
            emit owner->positionChanged(positionMs);
        if (ended && shared.get() == current) {
            clockRunning = false;
            playing = false;
            atEndFlag = true;
            if (audioOutput)
                audioOutput->suspend();
            emit owner->finished();
            emit owner->stateChanged();
        }
        return;
    }

    errorText = errorToReport;
    failure = failureToReport;
    clockRunning = false;
    playing = false;
    dropAudioOutput();
    audioAttempted = false;
    appendVideoLog(errorText);
    emit owner->errorOccurred();
    emit owner->stateChanged();
}
