#pragma once

#include "media/cancelflag.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

// Plays one video file through FFmpeg. A decode thread per opened file demuxes, decodes, converts frames to
// RGB32 images fitted into the maximum frame dimension and resamples audio to 48 kHz stereo 16-bit; the GUI
// thread presents them from a timer against a wall clock scaled by the playback rate. Every public function
// is called on the GUI thread, and every signal is emitted there. Media time is in milliseconds.
class FfmpegPlayer : public QObject {
    Q_OBJECT

public:
    explicit FfmpegPlayer(QObject *parent = nullptr);
    ~FfmpegPlayer() override;

    // Starts decoding the file, paused; false (and nothing started) when the path is not an existing regular
    // file. Failures found later arrive through errorOccurred().
    bool open(const QString &path);
    void play();
    void pause();
    void stop();
    void setPosition(qint64 milliseconds);
    void setPlaybackRate(double rate);      // 0.5 to 2; other values are ignored
    void setVolume(int percent);            // clamped to 0..100
    void setMuted(bool muted);
    void setMaximumFrameDimension(int dimension); // 0 = no limit

    bool isPlaying() const;
    bool isMuted() const;
    bool atEnd() const;
    bool isSeekable() const;
    qint64 position() const;
    qint64 duration() const;
    double playbackRate() const;
    int volume() const;
    int maximumFrameDimension() const;
    QString errorString() const;
    // What kind of failure errorString() describes, for a message in the user's words: a file of 0 bytes, a file
    // with sound but no video stream, or anything else.
    enum class Failure { None, Empty, NoPicture, Other };
    Failure failure() const;

    // Decodes the first video frame of a file in software on the calling thread, within timeoutMs and until
    // cancel is set; null on any failure. Safe on any thread.
    static QImage firstFrame(const QString &path, int maximumDimension, CancelFlag cancel, int timeoutMs);

    // What the decode thread has queued for presentation; lets tests and benchmarks watch the queue bounds.
    struct QueueState {
        int videoFrames = 0;
        qint64 videoBytes = 0;
        int audioChunks = 0;
        qint64 audioBytes = 0;
        bool inputEnded = false;
        int skippedPackets = 0; // rejected by a decoder and skipped since the file was opened
    };
    QueueState queueStateForTest() const;

signals:
    void frameReady(const QImage &image);
    void positionChanged(qint64 milliseconds);
    void durationChanged(qint64 milliseconds);
    void stateChanged();
    void controlsChanged();
    void finished();
    void errorOccurred();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};
