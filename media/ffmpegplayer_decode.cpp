// The decode thread of one opened file: reads packets, decodes them, converts video frames and resamples
// audio, and queues both for the GUI thread, honouring seeks, the queue bounds and the stop flag.

#include "media/ffmpegplayer_p.h"

#include <QFileInfo>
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

// Consecutive errors from one decoder's output after which the thread goes back to reading packets.
constexpr int kDecodeErrorsInARow = 32;

// The newest video frame dropped because it starts before the seek target. When the sound runs far past
// the target without a later frame (the video pauses there, or has ended), this is the picture at the
// target and is shown after all.
struct HeldFrame {
    AVFrame *frame = av_frame_alloc();
    qint64 ptsMs = 0;
    qint64 endMs = 0;

    ~HeldFrame() { av_frame_free(&frame); }
    bool present() const { return frame && frame->buf[0]; }
    void clear()
    {
        if (frame)
            av_frame_unref(frame);
    }
    void hold(AVFrame *source, qint64 pts, qint64 end)
    {
        clear();
        if (frame && av_frame_ref(frame, source) >= 0) {
            ptsMs = pts;
            endMs = end;
        }
    }
};

class ConversionStage;

// The decode thread's own view of the current seek.
struct DecodeState {
    qint64 seekTargetMs = 0;  // frames ending before this are dropped
    quint64 serial = 0;       // seekSerial of the last seek taken
    double rate = 1.0;        // playback rate of the last seek, applied by the resampler
    qint64 nextVideoMs = 0;   // expected start of the next frame of each kind when one has no timestamp
    qint64 nextAudioMs = 0;
    bool inputDrained = false;
    bool frameQueued = false;  // a video frame of the current seek is on its way to the screen
    bool videoDecoded = false; // the video decoder has given out a frame since the file was opened
    // The first video packet the decoder rejected, or the read error at a cut-off end: reported as the
    // failure when the input ends before any frame could be decoded.
    QString failureText;
    HeldFrame held;
    ConversionStage *stage = nullptr; // where decoded video frames go to be converted
};

enum class FrameOutcome {
    Next,       // go on with the next decoded frame
    Interrupted, // a stop or a new seek: stop draining, let the main loop act
    Failed,     // an error was stored: end the thread
};

QString stageText(const char *stage, int code)
{
    return QString::fromLatin1(stage) + QStringLiteral(": ") + ffmpegErrorText(code);
}

void setDecodeError(Shared &shared, const QString &text)
{
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.errorText = text;
}

void setDecodeError(Shared &shared, const char *stage, int code)
{
    setDecodeError(shared, stageText(stage, code));
}

// Counts a packet or frame that a decoder rejected (damaged data); playback goes on without it. False when
// the cause is one that skipping cannot help (memory ran out), which ends the thread with the error.
bool skipRejected(Shared &shared, DecodeState &state, bool video, const char *stage, int code)
{
    const QString text = stageText(stage, code);
    if (code == AVERROR(ENOMEM)) {
        setDecodeError(shared, text);
        return false;
    }
    if (video && state.failureText.isEmpty())
        state.failureText = text;
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.skippedPackets++ == 0)
        shared.firstSkipText = text;
    return true;
}

// True when a failed read stopped at the end of the bytes that exist: a file cut short (an interrupted
// download or copy) whose missing part the demuxer tried to reach.
bool atTruncatedEnd(AVFormatContext *format)
{
    AVIOContext *io = format->pb;
    if (!io)
        return false;
    const int64_t size = avio_size(io);
    return avio_feof(io) || (size > 0 && avio_tell(io) >= size);
}

bool outdated(const Shared &shared, quint64 serial)
{
    return shared.stopping() || shared.seekSerial != serial;
}

bool outdated(const Shared &shared, const DecodeState &state)
{
    return outdated(shared, state.serial);
}

// Queues a converted frame once the video queue has room for it.
FrameOutcome pushVideoFrame(Shared &shared, quint64 serial, const QImage &image, qint64 pts, qint64 end)
{
    const qint64 bytes = image.sizeInBytes();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.wake.wait(lock, [&] {
        return outdated(shared, serial) || videoQueueAdmits(shared.videoQueue.size(), shared.queuedVideoBytes, bytes);
    });
    if (outdated(shared, serial))
        return FrameOutcome::Interrupted;
    shared.durationMs = std::max(shared.durationMs, end);
    shared.queuedVideoBytes += bytes;
    shared.videoQueue.push_back({image, std::max<qint64>(pts, 0), std::max<qint64>(end, 0)});
    return FrameOutcome::Next;
}

// Converts decoded video frames to images on a thread of its own, in decoding order. While one frame is
// converted, the decode thread already sends the next packets: at full size the conversion costs a good part
// of the decoding, and done between two packets it would leave the decoder's own threads waiting. Only this
// thread uses the decoder's scaler and image pool while it runs.
class ConversionStage
{
public:
    ConversionStage(MediaDecoder &decoder, Shared &shared)
        : m_decoder(decoder)
        , m_shared(shared)
        , m_thread([this] { run(); })
    {
    }

    ~ConversionStage()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        for (Pending &pending : m_pending)
            av_frame_free(&pending.frame);
    }

    // Hands over a reference to the frame; waits while the stage is full. Interrupted for a stop or a new
    // seek, Failed when a conversion failed (the error is stored).
    FrameOutcome submit(const AVFrame *frame, qint64 pts, qint64 end, quint64 serial)
    {
        AVFrame *copy = av_frame_alloc();
        if (!copy || av_frame_ref(copy, frame) < 0) {
            av_frame_free(&copy);
            setDecodeError(m_shared, "FFmpeg video conversion", AVERROR(ENOMEM));
            return FrameOutcome::Failed;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [&] { return m_failed || m_pending.size() < kDepth || stale(serial); });
        if (m_failed || stale(serial)) {
            av_frame_free(&copy);
            return m_failed ? FrameOutcome::Failed : FrameOutcome::Interrupted;
        }
        m_pending.push_back({copy, pts, end, serial});
        lock.unlock();
        m_wake.notify_all();
        return FrameOutcome::Next;
    }

    // Waits until every frame handed over is converted and queued (or dropped as outdated); false when a
    // conversion failed.
    bool drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [&] { return m_failed || (m_pending.empty() && !m_busy) || m_shared.stopping(); });
        return !m_failed;
    }

    // Releases the stage's waits after a stop or a seek request (the shared wake does not reach them).
    void notify() { m_wake.notify_all(); }

    // A decoder with a fixed pool of hardware surfaces needs this many more for the frames held here.
    static constexpr size_t kDepth = size_t(kConversionDepth);

private:
    struct Pending {
        AVFrame *frame = nullptr;
        qint64 pts = 0;
        qint64 end = 0;
        quint64 serial = 0;
    };

    // The seek serial is the GUI's to change, under the shared mutex.
    bool stale(quint64 serial)
    {
        std::lock_guard<std::mutex> lock(m_shared.mutex);
        return outdated(m_shared, serial);
    }

    void run()
    {
        for (;;) {
            Pending pending;
            bool stop = false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_pending.empty(); });
                if (m_pending.empty())
                    return; // stopping with nothing left
                pending = m_pending.front();
                m_pending.pop_front();
                m_busy = true;
                stop = m_stop;
            }
            m_wake.notify_all();
            bool failed = false;
            if (!stop && !stale(pending.serial)) {
                const QImage image = convertVideoFrame(m_decoder, pending.frame,
                                                       m_shared.frameLimit.load(std::memory_order_relaxed));
                if (image.isNull()) {
                    setDecodeError(m_shared, "FFmpeg video conversion", AVERROR(ENOMEM));
                    failed = true;
                } else {
                    pushVideoFrame(m_shared, pending.serial, image, pending.pts, pending.end);
                }
            }
            av_frame_free(&pending.frame);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_busy = false;
                m_failed = m_failed || failed;
            }
            m_wake.notify_all();
        }
    }

    MediaDecoder &m_decoder;
    Shared &m_shared;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Pending> m_pending;
    bool m_busy = false;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

// How long the current video frame stays on screen: the duration the container gives for it, else one
// period of the stream's frame rate. In a variable-frame-rate stream the rate is only an average, so a
// last frame timed by it could run far past the end (two frames a minute apart average one per 30 s).
qint64 videoFrameDurationMs(MediaDecoder &decoder)
{
    AVStream *stream = decoder.format->streams[decoder.videoStream];
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 0, 0)
    const int64_t own = decoder.frame->duration;
#else
    const int64_t own = decoder.frame->pkt_duration;
#endif
    if (own > 0) {
        const qint64 ms = av_rescale_q(own, stream->time_base, AVRational{1, 1000});
        if (ms > 0)
            return ms;
    }
    const AVRational frameRate = av_guess_frame_rate(decoder.format, stream, decoder.frame);
    return frameRate.num >= 1 && frameRate.den >= 1 ? qint64(qRound(1000.0 / (double(frameRate.num) / frameRate.den)))
                                                    : kDefaultFrameDurationMs;
}

// Hands a frame of the current seek to the conversion stage; from then on it is on its way to the screen.
FrameOutcome submitVideoFrame(ConversionStage &stage, DecodeState &state, const AVFrame *frame, qint64 pts,
                              qint64 end)
{
    const FrameOutcome outcome = stage.submit(frame, pts, end, state.serial);
    if (outcome == FrameOutcome::Next) {
        state.frameQueued = true;
        state.held.clear();
    }
    return outcome;
}

FrameOutcome queueVideoFrame(MediaDecoder &decoder, ConversionStage &stage, DecodeState &state, qint64 pts)
{
    state.nextVideoMs = pts + videoFrameDurationMs(decoder);
    if (pts + 2 < state.seekTargetMs) {
        state.held.hold(decoder.frame, pts, state.nextVideoMs);
        return FrameOutcome::Next;
    }
    return submitVideoFrame(stage, state, decoder.frame, pts, state.nextVideoMs);
}

// Shows the held frame when the sound queued since the seek has run far ahead without a frame at or after
// the target.
FrameOutcome releaseHeldFrame(ConversionStage &stage, Shared &shared, DecodeState &state, qint64 incomingBytes)
{
    if (state.frameQueued || !state.held.present())
        return FrameOutcome::Next;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.queuedAudioBytes + incomingBytes <= kAudioAheadBytes)
            return FrameOutcome::Next;
    }
    return submitVideoFrame(stage, state, state.held.frame, state.held.ptsMs, state.held.endMs);
}

int createResampler(MediaDecoder &decoder, double rate)
{
    const AVCodecContext *codec = decoder.audioCodec;
    AVChannelLayout input{}; // av_channel_layout_copy releases the target first, so it must start empty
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

    const FrameOutcome held = releaseHeldFrame(*state.stage, shared, state, pcm.size());
    if (held != FrameOutcome::Next)
        return held;

    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.wake.wait(lock, [&] {
        if (outdated(shared, state))
            return true;
        const bool besideVideo = shared.audioQueue.size() >= size_t(kAudioChunksBeforeWaiting)
                                 && !shared.videoQueue.empty();
        // With a frame on its way the clock will run, play the queued sound and make room; without one
        // nothing would ever drain the queue, so the producer reads on to find a frame.
        const bool farAhead = state.frameQueued && shared.queuedAudioBytes >= kAudioAheadBytes;
        return !besideVideo && !farAhead;
    });
    if (outdated(shared, state))
        return FrameOutcome::Interrupted;
    if (shared.queuedAudioBytes + pcm.size() > kMaxQueuedAudioBytes) {
        // No frame can be reached within the buffer: the video starts much later, or none of it decodes.
        shared.errorText = !state.videoDecoded && !state.failureText.isEmpty()
                               ? state.failureText
                               : QStringLiteral("Audio interleave exceeds playback buffer limit");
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
    for (int errors = 0;;) {
        const int result = avcodec_receive_frame(codec, decoder.frame);
        if (result == AVERROR_EOF || result == AVERROR(EAGAIN))
            return true;
        if (result < 0) {
            // A frame that did not decode is skipped like a rejected packet; the frames after it still come.
            if (!skipRejected(shared, state, video, "FFmpeg decode", result))
                return false;
            if (++errors >= kDecodeErrorsInARow)
                return true;
            continue;
        }
        errors = 0;
        if (video)
            state.videoDecoded = true;
        const int64_t timestamp = decoder.frame->best_effort_timestamp;
        const qint64 pts = timestamp == AV_NOPTS_VALUE
                               ? (video ? state.nextVideoMs : state.nextAudioMs)
                               : av_rescale_q(timestamp, stream->time_base, AVRational{1, 1000}) - decoder.startTimeMs;
        const FrameOutcome outcome = video ? queueVideoFrame(decoder, *state.stage, state, pts)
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
    if (result < 0 && !(packet == nullptr && result == AVERROR_EOF)
        && !skipRejected(shared, state, video, "FFmpeg packet", result))
        return false;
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
    state.frameQueued = false;
    state.held.clear();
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
        bool endOfInput = result == AVERROR_EOF;
        if (result < 0 && !endOfInput) {
            if (shared.stopping())
                return;
            if (!atTruncatedEnd(decoder.format)) {
                setDecodeError(shared, "FFmpeg read", result);
                return;
            }
            // The file was cut short: what exists plays, as far as it goes.
            if (state.failureText.isEmpty())
                state.failureText = stageText("FFmpeg read", result);
            endOfInput = true;
        }
        if (endOfInput) {
            if (!decodePacket(decoder, shared, state, true, nullptr))
                return;
            if (decoder.audioCodec && !decodePacket(decoder, shared, state, false, nullptr))
                return;
            if (!state.videoDecoded && !state.failureText.isEmpty()) {
                setDecodeError(shared, state.failureText); // damaged or cut off before a single frame
                return;
            }
            // A seek past the start of the last frame (a step beyond the end) finds no frame at or after its
            // target: the last frame before it is the picture at that position.
            if (!state.frameQueued && state.held.present()
                && submitVideoFrame(*state.stage, state, state.held.frame, state.held.ptsMs, state.held.endMs)
                       == FrameOutcome::Failed)
                return;
            // The last frames are still being converted: the input has ended only once they are queued.
            if (!state.stage->drain())
                return;
            std::lock_guard<std::mutex> lock(shared.mutex);
            if (shared.seekSerial == state.serial) {
                shared.inputEnded = true;
                state.inputDrained = true;
            }
            continue;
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

// Why a file could not be opened, in the terms the user is told: nothing in it, or sound without a picture.
FfmpegPlayer::Failure openFailure(const MediaDecoder &decoder, const QString &path, int result)
{
    if (QFileInfo(path).size() == 0)
        return FfmpegPlayer::Failure::Empty;
    if (result == AVERROR_STREAM_NOT_FOUND && decoder.format) {
        for (unsigned i = 0; i < decoder.format->nb_streams; ++i) {
            if (decoder.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                return FfmpegPlayer::Failure::NoPicture;
        }
    }
    return FfmpegPlayer::Failure::Other;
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
        if (!shared->stopping()) {
            // The kind first: the GUI side reads it together with the text, once the text is there.
            const FfmpegPlayer::Failure failure = openFailure(decoder, path, result);
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->failure = failure;
            }
            setDecodeError(*shared, "FFmpeg open", result);
        }
        closeMediaDecoder(decoder);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->durationMs = decoder.format->duration == AV_NOPTS_VALUE ? 0 : decoder.format->duration / 1000;
        shared->durationKnown = true;
    }
    {
        ConversionStage stage(decoder, *shared);
        state.stage = &stage;
        runDecodeLoop(decoder, *shared, state);
        state.held.clear();
    } // the stage's thread has ended here: nothing uses the decoder's scaler any more
    closeMediaDecoder(decoder);
}

} // namespace ffmpeg_engine
