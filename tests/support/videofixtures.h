#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Small video files made with the ffmpeg command-line tool at test time.
namespace video_fixtures {

// True when the ffmpeg tool can be started.
bool ffmpegAvailable();

// Runs ffmpeg quietly with the given arguments (overwriting outputs); false with the tool's messages in
// *error on failure.
bool runFfmpeg(const QStringList &arguments, QString *error = nullptr);

struct VideoSpec {
    QSize size{160, 90};
    int fps = 25;
    double seconds = 2.0;
    QString videoCodec = QStringLiteral("libx264"); // encoder name
    bool audio = true;                              // a 440 Hz AAC tone alongside
    QString sampleAspect;                           // e.g. "2/1" for non-square pixels
    // Frame n is a flat grey that frameNumberOf() reads back; otherwise a moving test pattern.
    bool numberedFrames = true;
    QStringList extraOutputArguments;
};

// Writes a video of the given kind to path; the container follows the suffix.
bool makeVideo(const QString &path, const VideoSpec &spec, QString *error = nullptr);
// An AAC file without video.
bool makeAudioOnly(const QString &path, double seconds, QString *error = nullptr);
// A stream copy of source whose video track carries a display matrix with the given rotation tag
// (the "rotate" metadata, written by FFmpeg 5.1 only on stream copy).
bool makeRotatedCopy(const QString &source, const QString &target, int rotateTag, QString *error = nullptr);
// A Matroska file whose video track starts after audioLeadSeconds of audio only.
bool makeLateVideo(const QString &path, double audioLeadSeconds, QString *error = nullptr);
// A copy of an MP4 with AAC sound whose audio sample entry and decoder configuration are renamed to
// unknown box types, so the audio track exists but no decoder is found for it.
bool makeUndecodableAudioCopy(const QString &source, const QString &target, QString *error = nullptr);
// Copies the first part of source (fraction of its size) to target.
bool makeTruncatedCopy(const QString &source, const QString &target, double fraction, QString *error = nullptr);

// main.mp4 of the common fixtures (160x90 numbered frames, 25 fps, 2 s, H.264 + AAC) with its index at the
// front, as files served for streaming have it: a copy cut short still opens and plays what it holds.
bool makeIndexFirstVideo(const QString &path, QString *error = nullptr);
// Sound of the given length with a still cover picture (160x90 PNG) as its second stream, the way music
// files carry their artwork: a video stream of one picture beside minutes of sound.
bool makeCoverArtSound(const QString &path, double seconds, QString *error = nullptr);
// Numbered frames (25 fps) for videoSeconds beside a 440 Hz tone for soundSeconds: the video ends long
// before the sound.
bool makeShortVideoLongSound(const QString &path, double videoSeconds, double soundSeconds,
                             QString *error = nullptr);
// A variable-frame-rate clip of two numbered frames, 0 at 0 s and 59 at 59 s, beside 60 s of sound.
bool makeTwoFramesInAMinute(const QString &path, QString *error = nullptr);
// The byte offsets of the first video stream's packets, in file order; empty when ffprobe fails.
QList<qint64> videoPacketOffsets(const QString &path);
// A copy of source with count bytes from offset overwritten with 0xff, as a bad sector or a bit-rotted
// download leaves them.
bool makeDamagedCopy(const QString &source, const QString &target, qint64 offset, int count,
                     QString *error = nullptr);
// The number of video frames ffprobe can decode from a file (it decodes past errors); -1 on failure.
int decodableFrameCount(const QString &path);

// The set of engine fixtures that the video tests share, written into folder:
//   main.mp4        160x90 numbered frames, 25 fps, 2 s, H.264 + AAC
//   plain.mov       320x240 MJPEG, 1 s; rotated.mov / rotated180.mov: its copies tagged rotate=270 / 180
//   anamorphic.mp4  160x90 H.264 with 2:1 pixels, 1 s
//   wide.avi        20000x8 MJPEG
//   audio.m4a       AAC only, 1 s
//   truncated.mp4   the first half of main.mp4 (its index is lost)
//   late.mkv        100 s of audio before the video starts
//   large.mp4       3840x2160 H.264, 15 frames, no sound
bool makeCommonFixtures(const QString &folder, QString *error = nullptr);

// The frame number of a numbered frame (VideoSpec::numberedFrames), -1 for a null image.
int frameNumberOf(const QImage &image);

} // namespace video_fixtures
