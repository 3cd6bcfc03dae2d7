#pragma once

// Internals of FfmpegPlayer shared by its source files (opening and decoding, presentation, audio output)
// and by the first-frame decoder. Not for use outside media/ except by the engine's tests and benchmark.

#include "media/ffmpegplayer.h"

#include <QAudioOutput>
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace ffmpeg_engine {

constexpr int kMaxQueuedVideoFrames = 16;
constexpr qint64 kMaxQueuedVideoBytes = 134217728;  // 128 MiB
constexpr int kAudioChunksBeforeWaiting = 24;
constexpr qint64 kMaxQueuedAudioBytes = 8388608;    // 8 MiB
// Once a frame of the current seek is on its way to the screen, the producer stops reading ahead while this
// much sound (about 11 s) waits to be played, whether or not video is queued beside it: a video track that
// pauses (a cover picture, a long still) or ends before the sound must not grow the queue to its limit.
constexpr qint64 kAudioAheadBytes = 2097152;        // 2 MiB
constexpr int kMaxFrameSide = 16384;
// Decoded frames waiting for their conversion to an image, beside the one being converted.
constexpr int kConversionDepth = 2;
constexpr qint64 kDefaultFrameDurationMs = 40;
constexpr int kOutputSampleRate = 48000;
constexpr int kOutputBytesPerSampleFrame = 4;       // stereo, signed 16-bit
constexpr int kAudioBufferBytes = 38400;            // 200 ms of the output format
constexpr qint64 kAudioLeadMs = 100;
constexpr int kMaxTickIntervalMs = 15;
constexpr double kMinRate = 0.5;
constexpr double kMaxRate = 2.0;

struct QueuedVideoFrame {
    QImage image;     // RGB32
    qint64 ptsMs = 0; // start, never negative
    qint64 endMs = 0; // start plus the frame duration, never negative
};

struct QueuedAudioChunk {
    QByteArray pcm;   // interleaved stereo S16LE at 48 kHz
    qint64 ptsMs = 0; // never negative
    int offset = 0;   // bytes already written to the audio device
};

// The state of one opened file that the GUI thread and the decode thread share. Everything except the two
// atomics is guarded by mutex.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic_bool stopRequested{false};
    std::deque<QueuedVideoFrame> videoQueue;
    std::deque<QueuedAudioChunk> audioQueue;
    qint64 queuedVideoBytes = 0;
    qint64 queuedAudioBytes = 0;
    qint64 durationMs = 0;
    qint64 seekTargetMs = -1;
    quint64 seekSerial = 0;
    double rate = 1.0;
    std::atomic_int frameLimit{0};
    bool durationKnown = false;
    bool inputEnded = false;
    QString errorText;
    FfmpegPlayer::Failure failure = FfmpegPlayer::Failure::Other; // the kind of errorText
    // Packets or frames a decoder rejected since the file was opened; they are skipped, and the first one's
    // text ("FFmpeg packet: ...") is kept for the log line written when the file is closed.
    int skippedPackets = 0;
    QString firstSkipText;

    bool stopping() const { return stopRequested.load(std::memory_order_acquire); }
};

// The time and cancellation budget of one first-frame decode; also the opaque value of its FFmpeg
// interrupt callback.
struct FirstFrameBudget {
    CancelFlag cancel;
    QElapsedTimer timer;
    int timeoutMs = 0;

    bool spent() const { return isCancelled(cancel) || timer.elapsed() >= timeoutMs; }
};

// Recycles the RGB32 images that converted frames are written into. A pooled image whose every other copy
// (in the queue, on the screen) has been let go is written again, so a full-size stream does not allocate
// and fault in megabytes of fresh memory for each frame.
class FrameImagePool {
public:
    // An image of this size held only by the pool or by the caller's returned reference, ready to be
    // written; copy it after writing (writing through a shared copy would detach it).
    QImage &acquire(const QSize &size);

private:
    static constexpr size_t kMaxImages = kMaxQueuedVideoFrames + 4; // the queue, the screen and a margin
    std::vector<QImage> m_images;
    QImage m_unpooled;
};

// The parameters a scaling context was made for; a frame that differs needs a new context.
struct ScalerKey {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int sourceFormat = -1;
    int targetWidth = 0;
    int targetHeight = 0;
    int colourSpace = -1;
    bool fullRange = false;
    bool operator==(const ScalerKey &other) const
    {
        return sourceWidth == other.sourceWidth && sourceHeight == other.sourceHeight
               && sourceFormat == other.sourceFormat && targetWidth == other.targetWidth
               && targetHeight == other.targetHeight && colourSpace == other.colourSpace
               && fullRange == other.fullRange;
    }
};

// Every FFmpeg object of one decode; closeMediaDecoder frees them all.
struct MediaDecoder {
    AVFormatContext *format = nullptr;
    AVCodecContext *videoCodec = nullptr;
    AVCodecContext *audioCodec = nullptr;
    SwsContext *scaler = nullptr;
    ScalerKey scalerKey;         // what scaler was made for
    AVFrame *scaledFrame = nullptr; // wraps the target image's memory for the scaler
    FrameImagePool images;
    SwrContext *resampler = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    AVFrame *transferFrame = nullptr;
    AVBufferRef *hardwareDevice = nullptr;
    int hardwarePixelFormat = -1;
    bool hardwareActive = false;
    int videoStream = -1;
    int audioStream = -1;
    qint64 startTimeMs = 0;
    double rotationDegrees = 0.0;
};

// Marks a decoder opened for single frames: no hardware device, no audio decoder.
constexpr int kSoftwareOnlyPixelFormat = -2;

// The hardware device type this platform decodes with, AV_HWDEVICE_TYPE_NONE when there is none.
AVHWDeviceType platformHardwareDeviceType();

// Allocates packet and frames of a decoder record; false when one is missing (openMediaDecoder reports it).
void allocateDecoderBuffers(MediaDecoder &decoder);
// Opens the file and its decoders. Player mode: shared is given, budget null; first-frame mode: the reverse.
// Returns 0 or a negative FFmpeg error code.
int openMediaDecoder(MediaDecoder &decoder, const QString &path, Shared *shared, FirstFrameBudget *budget);
void closeMediaDecoder(MediaDecoder &decoder);
// Converts decoder.frame to an RGB32 image fitted into limit × limit (limit < 1: no limit), corrected for
// non-square pixels and turned by the display matrix. Null on failure.
QImage convertVideoFrame(MediaDecoder &decoder, int limit);
// The same for another decoded frame of the video stream.
QImage convertVideoFrame(MediaDecoder &decoder, AVFrame *frame, int limit);
// Converts an 8-bit 4:2:0 frame into an RGB32 image of the frame's own size with the matrix (SWS_CS_*) and
// range given. False, with the image untouched, for any other format or size: the scaler converts those.
bool convertYuv420ToRgb32(const AVFrame *source, int colourSpace, bool fullRange, QImage &image);
// True when a converted frame of this many bytes may join a video queue holding count frames of queuedBytes.
bool videoQueueAdmits(size_t count, qint64 queuedBytes, qint64 frameBytes);

// Body of the decode thread of one opened file.
void decodeThreadMain(QString path, std::shared_ptr<Shared> shared);

// FFmpeg error text for a code.
QString ffmpegErrorText(int code);

} // namespace ffmpeg_engine

class FfmpegPlayer::Impl {
public:
    explicit Impl(FfmpegPlayer *owner);
    ~Impl();

    void tick();
    void startAudio();

    // Media time now: the running clock scaled by the rate, else the last computed position.
    qint64 mediaNow() const;
    // mediaNow() kept within 0 and, once known, the duration.
    qint64 clampedMediaNow() const;
    void restartClockAt(qint64 mediaMs);
    void applyOutputVolume();
    void dropAudioOutput();
    // Writes the video log line for the damaged packets skipped in the file being closed, if any.
    void logSkippedPackets();

    FfmpegPlayer *owner;
    std::shared_ptr<ffmpeg_engine::Shared> shared;
    std::thread decodeThread;
    QTimer tickTimer;
    QElapsedTimer clock;
    qint64 clockBaseMs = 0;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    double rate = 1.0;
    int frameLimit = 0;
    int volumePercent = 80;
    bool clockRunning = false;
    bool audioAttempted = false;
    qint64 lastFrameEndMs = 0;
    bool playing = false;
    bool muted = false;
    bool atEndFlag = false;
    bool awaitingFrame = true;
    bool durationKnown = false;
    QString errorText;
    FfmpegPlayer::Failure failure = FfmpegPlayer::Failure::None;
    std::unique_ptr<QAudioOutput> audioOutput;
    QIODevice *audioDevice = nullptr;
};

// Appends one line "<ISO local date-time> <text>" to video.log in the program's log folder.
void appendVideoLog(const QString &text);
