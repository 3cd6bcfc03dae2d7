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
constexpr int kMaxFrameSide = 16384;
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

// Every FFmpeg object of one decode; closeMediaDecoder frees them all.
struct MediaDecoder {
    AVFormatContext *format = nullptr;
    AVCodecContext *videoCodec = nullptr;
    AVCodecContext *audioCodec = nullptr;
    SwsContext *scaler = nullptr;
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
    std::unique_ptr<QAudioOutput> audioOutput;
    QIODevice *audioDevice = nullptr;
};

// Appends one line "<ISO local date-time> <text>" to video.log in the program's log folder.
void appendVideoLog(const QString &text);
