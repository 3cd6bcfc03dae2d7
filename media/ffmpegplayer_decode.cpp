// The decode thread of one opened file: reads packets, decodes them, converts video frames and resamples
// audio, and queues both for the GUI thread, honouring seeks, the queue bounds and the stop flag.

#include "media/ffmpegplayer_p.h"

#include <QtGlobal>

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
}

namespace ffmpeg_engine {

bool videoQueueAdmits(size_t count, qint64 queuedBytes, qint64 frameBytes)
{
    if (count == 0)
        return true;
    return count <= size_t(kMaxQueuedVideoFrames - 1) && queuedBytes + frameBytes <= kMaxQueuedVideoBytes;
}

namespace {

// The decode thread's own view of the current seek.
struct DecodeState {
    qint64 seekTargetMs = 0;  // frames ending before this are dropped
    quint64 serial = 0;       // seekSerial of the last seek taken
    double rate = 1.0;        // playback rate of the last seek, applied by the resampler
    qint64 nextVideoMs = 0;   // expected start of the next frame of each kind when one has no timestamp
    qint64 nextAudioMs = 0;
    bool inputDrained = false;
};

enum class FrameOutcome {
    Next,       // go on with the next decoded frame
    Interrupted, // a stop or a new seek: stop draining, let the main loop act
    Failed,     // an error was stored: end the thread
};

void setDecodeError(Shared &shared, const char *stage, int code)
{
    const QString text = QString::fromLatin1(stage) + QStringLiteral(": ") + ffmpegErrorText(code);
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.errorText = text;
}

bool outdated(const Shared &shared, const DecodeState &state)
{
    return shared.stopping() || shared.seekSerial != state.serial;
}

FrameOutcome queueVideoFrame(MediaDecoder &decoder, Shared &shared, DecodeState &state, qint64 pts)
{
    AVStream *stream = decoder.format->streams[decoder.videoStream];
    const AVRational frameRate = av_guess_frame_rate(decoder.format, stream, decoder.frame);
    const qint64 durationMs = frameRate.num >= 1 && frameRate.den >= 1
                                  ? qint64(qRound(1000.0 / (double(frameRate.num) / frameRate.den)))
                                  : kDefaultFrameDurationMs;
    state.nextVideoMs = pts + durationMs;
    if (pts + 2 < state.seekTargetMs)
        return FrameOutcome::Next;

    const QImage image = convertVideoFrame(decoder, shared.frameLimit.load(std::memory_order_relaxed));
    if (image.isNull()) {
        setDecodeError(shared, "FFmpeg video conversion", AVERROR(ENOMEM));
        return FrameOutcome::Failed;
    }
    const qint64 bytes = image.sizeInBytes();

    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.wake.wait(lock, [&] {
        return outdated(shared, state) || videoQueueAdmits(shared.videoQueue.size(), shared.queuedVideoBytes, bytes);
    });
    if (outdated(shared, state))
        return FrameOutcome::Interrupted;
    shared.durationMs = std::max(shared.durationMs, state.nextVideoMs);
    shared.queuedVideoBytes += bytes;
    shared.videoQueue.push_back({image, std::max<qint64>(pts, 0), std::max<qint64>(state.nextVideoMs, 0)});
    return FrameOutcome::Next;
}

int createResampler(MediaDecoder &decoder, double rate)
{
    const AVCodecContext *codec = decoder.audioCodec;
    AVChannelLayout input;
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&input, codec->ch_layout.nb_channels); // remixing needs known positions
    else if (av_channel_layout_copy(&input, &codec->ch_layout) < 0)
        return AVERROR(ENOMEM);
    AVChannelLayout output = AV_CHANNEL_LAYOUT_STEREO;
    const int inputRate = std::max(qRound(rate * codec->sample_rate), 1);
    int result = swr_alloc_set_opts2(&decoder.resampler, &output, AV_SAMPLE_FMT_S16, kOutputSampleRate, &input,
                                     codec->sample_fmt, inputRate, 0, nullptr);
    av_channel_layout_uninit(&input);
    if (result >= 0)
        result = swr_init(decoder.resampler);
    return result;
}

FrameOutcome queueAudioFrame(MediaDecoder &decoder, Shared &shared, DecodeState &state, qint64 pts)
{
    const AVFrame *frame = decoder.frame;
    const int sampleRate = decoder.audioCodec->sample_rate;
    const qint64 durationMs = sampleRate > 0 ? av_rescale(frame->nb_samples, 1000, sampleRate) : 0;
    state.nextAudioMs = pts + durationMs;
    if (pts + durationMs <= state.seekTargetMs)
        return FrameOutcome::Next;

    if (!decoder.resampler) {
        const int result = createResampler(decoder, state.rate);
        if (result < 0) {
            swr_free(&decoder.resampler);
            setDecodeError(shared, "FFmpeg audio conversion", result);
            return FrameOutcome::Failed;
        }
    }

    const int capacity = std::max(swr_get_out_samples(decoder.resampler, frame->nb_samples), 0);
    QByteArray pcm(capacity * kOutputBytesPerSampleFrame, Qt::Uninitialized);
    uint8_t *output[1] = {reinterpret_cast<uint8_t *>(pcm.data())};
    const int converted = swr_convert(decoder.resampler, output, capacity,
                                      const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (converted < 0) {
        setDecodeError(shared, "FFmpeg audio conversion", converted);
        return FrameOutcome::Failed;
    }
    pcm.resize(converted * kOutputBytesPerSampleFrame);
    if (pts < state.seekTargetMs) {
        // Output samples per millisecond of media time: 48 at rate 1, fewer when played faster.
        const int skip = std::min(converted, int(double(state.seekTargetMs - pts) * 48.0 / state.rate));
        pcm.remove(0, skip * kOutputBytesPerSampleFrame);
        pts = state.seekTargetMs;
    }

    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.wake.wait(lock, [&] {
        return outdated(shared, state) || shared.audioQueue.size() < size_t(kAudioChunksBeforeWaiting)
               || shared.videoQueue.empty();
    });
    if (outdated(shared, state))
        return FrameOutcome::Interrupted;
    if (shared.queuedAudioBytes + pcm.size() > kMaxQueuedAudioBytes) {
        shared.errorText = QStringLiteral("Audio interleave exceeds playback buffer limit");
        return FrameOutcome::Failed;
    }
    shared.queuedAudioBytes += pcm.size();
    if (!pcm.isEmpty())
        shared.audioQueue.push_back({pcm, std::max<qint64>(pts, 0), 0});
    return FrameOutcome::Next;
}

// Takes every frame the decoder has ready. False ends the thread (an error or a stop).
bool drainDecodedFrames(MediaDecoder &decoder, Shared &shared, DecodeState &state, bool video)
{
    if (shared.stopping())
        return false;
    AVCodecContext *codec = video ? decoder.videoCodec : decoder.audioCodec;
    const AVStream *stream = decoder.format->streams[video ? decoder.videoStream : decoder.audioStream];
    for (;;) {
        const int result = avcodec_receive_frame(codec, decoder.frame);
        if (result == AVERROR_EOF || result == AVERROR(EAGAIN))
            return true;
        if (result < 0) {
            setDecodeError(shared, "FFmpeg decode", result);
            return false;
        }
        const int64_t timestamp = decoder.frame->best_effort_timestamp;
        const qint64 pts = timestamp == AV_NOPTS_VALUE
                               ? (video ? state.nextVideoMs : state.nextAudioMs)
                               : av_rescale_q(timestamp, stream->time_base, AVRational{1, 1000}) - decoder.startTimeMs;
        const FrameOutcome outcome = video ? queueVideoFrame(decoder, shared, state, pts)
                                           : queueAudioFrame(decoder, shared, state, pts);
        av_frame_unref(decoder.frame);
        if (outcome == FrameOutcome::Failed)
            return false;
        if (outcome == FrameOutcome::Interrupted)
            return true;
        if (shared.stopping())
            return false;
    }
}

// Sends the current packet (null: end of input) to one decoder and drains it. False ends the thread.
bool decodePacket(MediaDecoder &decoder, Shared &shared, DecodeState &state, bool video, const AVPacket *packet)
{
    AVCodecContext *codec = video ? decoder.videoCodec : decoder.audioCodec;
    int result = avcodec_send_packet(codec, packet);
    if (result == AVERROR(EAGAIN)) {
        if (!drainDecodedFrames(decoder, shared, state, video))
            return false;
        result = avcodec_send_packet(codec, packet);
    }
    if (result < 0 && !(packet == nullptr && result == AVERROR_EOF)) {
        setDecodeError(shared, "FFmpeg packet", result);
        return false;
    }
    return drainDecodedFrames(decoder, shared, state, video);
}

// Performs a seek taken from the shared state. False ends the thread.
bool performSeek(MediaDecoder &decoder, Shared &shared, DecodeState &state)
{
    const int64_t timestamp = (state.seekTargetMs + decoder.startTimeMs) * 1000;
    const int result = avformat_seek_file(decoder.format, -1, INT64_MIN, timestamp, INT64_MAX, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        if (!shared.stopping())
            setDecodeError(shared, "FFmpeg seek", result);
        return false;
    }
    avcodec_flush_buffers(decoder.videoCodec);
    if (decoder.audioCodec)
        avcodec_flush_buffers(decoder.audioCodec);
    swr_free(&decoder.resampler);
    state.inputDrained = false;
    state.nextVideoMs = state.nextAudioMs = state.seekTargetMs;
    return true;
}

void runDecodeLoop(MediaDecoder &decoder, Shared &shared, DecodeState &state)
{
    while (!shared.stopping()) {
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            if (state.inputDrained && shared.seekTargetMs < 0)
                shared.wake.wait(lock, [&] { return shared.stopping() || shared.seekTargetMs >= 0; });
            if (shared.stopping())
                return;
            if (shared.seekTargetMs >= 0) {
                state.seekTargetMs = shared.seekTargetMs;
                state.serial = shared.seekSerial;
                state.rate = shared.rate;
                shared.seekTargetMs = -1;
                shared.inputEnded = false;
                lock.unlock();
                if (!performSeek(decoder, shared, state))
                    return;
            }
        }

        const int result = av_read_frame(decoder.format, decoder.packet);
        if (result == AVERROR_EOF) {
            if (!decodePacket(decoder, shared, state, true, nullptr))
                return;
            if (decoder.audioCodec && !decodePacket(decoder, shared, state, false, nullptr))
                return;
            std::lock_guard<std::mutex> lock(shared.mutex);
            if (shared.seekSerial == state.serial) {
                shared.inputEnded = true;
                state.inputDrained = true;
            }
            continue;
        }
        if (result < 0) {
            if (!shared.stopping())
                setDecodeError(shared, "FFmpeg read", result);
            return;
        }

        const int streamIndex = decoder.packet->stream_index;
        const bool video = streamIndex == decoder.videoStream;
        const bool audio = decoder.audioCodec && streamIndex == decoder.audioStream;
        const bool keepGoing = !(video || audio) || decodePacket(decoder, shared, state, video, decoder.packet);
        av_packet_unref(decoder.packet);
        if (!keepGoing)
            return;
    }
}

} // namespace

void decodeThreadMain(QString path, std::shared_ptr<Shared> shared)
{
    MediaDecoder decoder;
    allocateDecoderBuffers(decoder);
    DecodeState state;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        state.rate = shared->rate;
    }

    const int result = openMediaDecoder(decoder, path, shared.get(), nullptr);
    if (result < 0) {
        if (!shared->stopping())
            setDecodeError(*shared, "FFmpeg open", result);
        closeMediaDecoder(decoder);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->durationMs = decoder.format->duration == AV_NOPTS_VALUE ? 0 : decoder.format->duration / 1000;
        shared->durationKnown = true;
    }
    runDecodeLoop(decoder, *shared, state);
    closeMediaDecoder(decoder);
}

} // namespace ffmpeg_engine
