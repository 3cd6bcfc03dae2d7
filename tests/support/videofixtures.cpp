/*
 * Makes small media files for tests and reads facts back from them. Most makers build an argument
 * list around synthetic lavfi sources and hand it to runFfmpeg; the damaged, truncated and
 * undecodable copies are made by editing bytes directly. Numbered frames carry their index as a
 * grey level, written by numberedSource and decoded by frameNumberOf, and the two share the same
 * constants. ffprobe supplies packet offsets and frame counts. Makers return false on failure and
 * put the reason in *error when the caller gave one.
 */
#include "videofixtures.h"

#include "ffmpegfixture.h"
#include "fixtureprogram.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace video_fixtures {

namespace {

// Grey level step between numbered frames: luma 16 + 4n, read back from the red channel of full-range RGB.
constexpr double kLumaStep = 4.0;
// Video luma runs from 16 to 235, which is 219 steps, and is stretched to 0 to 255 in RGB. One
// luma step is thus about 1.164 red levels and one frame step about 4.66. Frame 54, at luma 232,
// is the last that fits below 235; red reaches its ceiling just above that.
constexpr double kRgbPerLuma = 255.0 / 219.0;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString number(double value)
{
    // Fixed notation with a decimal point whatever the locale, as ffmpeg's options expect: 2.0
    // becomes "2.000", and small values never turn into exponents.
    return QString::number(value, 'f', 3);
}

// A lavfi source of flat grey frames whose level encodes the frame number (read back by frameNumberOf).
QString numberedSource(const QString &size, double fps, double seconds)
{
    // geq counts N from 0, so frame 10 gets luma 56, while both chroma planes at 128 keep it grey.
    // For 160x90, 25 fps and 2 s the text begins "color=c=black:s=160x90:r=25.000:d=2.000". That
    // clip has frames 0 to 49, and its brightest luma is 212.
    return QStringLiteral("color=c=black:s=%1:r=%2:d=%3,geq=lum='16+%4*N':cb=128:cr=128")
        .arg(size, number(fps), number(seconds))
        .arg(kLumaStep);
}

} // namespace

bool ffmpegAvailable()
{
    // Only searches the executable path; the tool is not run.
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

bool runFfmpeg(const QStringList &arguments, QString *error)
{
    fixture_program::Options options;
    options.mergeOutput = true;
    // The common options stand first, before any input. -nostdin keeps ffmpeg from waiting on a
    // terminal, and -y replaces existing outputs without the question that could then not be
    // answered. With the log level at "error", the merged output holds little besides real
    // failures.
    return fixture_program::run(QStringLiteral("ffmpeg"),
                                QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                                            QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")}
                                    + arguments,
                                error, nullptr, options);
}

bool makeVideo(const QString &path, const VideoSpec &spec, QString *error)
{
    const QString size = QStringLiteral("%1x%2").arg(spec.size.width()).arg(spec.size.height());
    QString source = spec.numberedFrames
                         ? numberedSource(size, spec.fps, spec.seconds)
                         : QStringLiteral("testsrc2=s=%1:r=%2:d=%3").arg(size).arg(spec.fps).arg(number(spec.seconds));
    // Changes only the declared pixel shape, not the pixel count: "2/1" on 160x90 frames asks a
    // player to show them 320 wide.
    if (!spec.sampleAspect.isEmpty())
        source += QStringLiteral(",setsar=") + spec.sampleAspect;

    // ffmpeg applies options to the next file named, so both inputs must come before the codec
    // options, and the output path must come last.
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
    if (spec.audio)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(number(spec.seconds));
    arguments << QStringLiteral("-c:v") << spec.videoCodec;
    // These options are kept to the two encoders that know the preset. With yuv420p, libx264
    // refuses an odd width or height, so a spec for it needs even sizes.
    if (spec.videoCodec == QLatin1String("libx264") || spec.videoCodec == QLatin1String("libx265"))
        arguments << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt")
                  << QStringLiteral("yuv420p");
    // x265 has a log of its own that ffmpeg's -loglevel does not silence.
    if (spec.videoCodec == QLatin1String("libx265"))
        arguments << QStringLiteral("-x265-params") << QStringLiteral("log-level=error");
    if (spec.audio)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
    // Placed after the codec options and before the path, so the extra arguments act on the output
    // file.
    arguments << spec.extraOutputArguments << path;
    return runFfmpeg(arguments, error);
}

bool makeAudioOnly(const QString &path, double seconds, QString *error)
{
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=%1").arg(number(seconds)), QStringLiteral("-c:a"),
                      QStringLiteral("aac"), path},
                     error);
}

bool makeRotatedCopy(const QString &source, const QString &target, int rotateTag, QString *error)
{
    // Both codecs are copied, so the pictures stay as encoded and only the track's metadata
    // differs from the source.
    return runFfmpeg({QStringLiteral("-i"), source, QStringLiteral("-c"), QStringLiteral("copy"),
                      QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(rotateTag), target},
                     error);
}

bool makeLateVideo(const QString &path, double audioLeadSeconds, QString *error)
{
    // -itsoffset shifts only the input after it, so it must stand between the two inputs. With a
    // lead of 100 the tone lasts 102 s and the 2 s of red run from 100 to 102, so both end
    // together. The explicit maps make the sound stream 0 and the video stream 1.
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(number(audioLeadSeconds + 2)),
                      QStringLiteral("-itsoffset"), number(audioLeadSeconds), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=red:s=64x48:r=25:d=2"),
                      QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"),
                      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                      QStringLiteral("-preset"), QStringLiteral("ultrafast"), path},
                     error);
}

bool makeUndecodableAudioCopy(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.errorString());
        return false;
    }
    QByteArray bytes = in.readAll();
    // The names are searched for in the whole file, not by walking the boxes. Exactly one match of
    // each is required: none means there is no AAC entry, and a second could be media data or
    // another track that the replacement would also change.
    if (bytes.count("mp4a") != 1 || bytes.count("esds") != 1) {
        setError(error, QStringLiteral("expected one AAC sample entry in %1").arg(source));
        return false;
    }
    // The new names are four bytes long like the old ones, so box sizes and the sample offsets in
    // the index stay valid.
    bytes.replace("mp4a", "xq7z").replace("esds", "xq7s");
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        setError(error, out.errorString());
        return false;
    }
    return true;
}

bool makeTruncatedCopy(const QString &source, const QString &target, double fraction, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.errorString());
        return false;
    }
    // The length is rounded down: half of 10001 bytes is 5000. ffmpeg writes an MP4's index at the
    // end by default, so a cut loses it unless the source came from makeIndexFirstVideo.
    const QByteArray head = in.read(qint64(double(in.size()) * fraction));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(head) != head.size()) {
        setError(error, out.errorString());
        return false;
    }
    return true;
}

bool makeIndexFirstVideo(const QString &path, QString *error)
{
    VideoSpec spec;
    // ffmpeg moves the index to the front in a second pass after encoding; the plus sign adds this
    // flag to those already set.
    spec.extraOutputArguments = QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart")};
    return makeVideo(path, spec, error);
}

bool makeCoverArtSound(const QString &path, double seconds, QString *error)
{
    // The picture source lasts 1 s and would give many frames, so -frames:v 1 keeps just the
    // first. The attached_pic disposition is what marks the stream as cover art rather than
    // ordinary video.
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=%1").arg(number(seconds)), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=160x90:d=1"),
                      QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"),
                      QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                      QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("-disposition:v:0"),
                      QStringLiteral("attached_pic"), path},
                     error);
}

bool makeShortVideoLongSound(const QString &path, double videoSeconds, double soundSeconds, QString *error)
{
    // Without -shortest, ffmpeg writes until the longer input ends, so the sound goes on after the
    // last frame. One second of video gives frames 0 to 24.
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      numberedSource(QStringLiteral("160x90"), 25, videoSeconds),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=%1").arg(number(soundSeconds)),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      QStringLiteral("-c:a"), QStringLiteral("aac"), path},
                     error);
}

bool makeTwoFramesInAMinute(const QString &path, QString *error)
{
    // One frame a second, numbered, of which only the first and the last are kept with their timestamps.
    const QString source = numberedSource(QStringLiteral("160x90"), 1, 60)
                           + QStringLiteral(",select='eq(n\\,0)+eq(n\\,59)'");
    // The sum of the two eq() terms is 1 for frames 0 and 59 and 0 for the rest, which select
    // drops. -fps_mode vfr keeps the gap between them; a constant rate would fill it with repeats
    // of frame 0.
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=60"), QStringLiteral("-fps_mode"),
                      QStringLiteral("vfr"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      QStringLiteral("-c:a"), QStringLiteral("aac"), path},
                     error);
}

QList<qint64> videoPacketOffsets(const QString &path)
{
    QString output;
    if (!ffmpegfixture::probe({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                               QStringLiteral("packet=pos"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                              &output))
        return {};
    QList<qint64> offsets;
    // ffprobe prints one position per line. Text that is not a number converts to 0 and so sorts
    // to the front.
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        offsets << line.trimmed().toLongLong();
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

bool makeDamagedCopy(const QString &source, const QString &target, qint64 offset, int count, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, in.errorString());
        return false;
    }
    QByteArray bytes = in.readAll();
    // The range may end exactly at the end of the file: with 1000 bytes, 10 from offset 990 pass
    // and 11 are refused. Staying inside keeps the file's length, so offsets stored in its index
    // still point to the same places.
    if (offset < 0 || offset + count > bytes.size()) {
        setError(error, QStringLiteral("damage at %1 lies outside %2").arg(offset).arg(source));
        return false;
    }
    bytes.replace(int(offset), count, QByteArray(count, char(0xff)));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        setError(error, out.errorString());
        return false;
    }
    return true;
}

int decodableFrameCount(const QString &path)
{
    QString output;
    if (!ffmpegfixture::probe({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-count_frames"),
                               QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                               QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                              &output))
        return -1;
    bool ok = false;
    // An answer that is not a number, such as empty output, counts as failure, so 0 means that
    // ffprobe did report a count of zero.
    const int count = output.toInt(&ok);
    return ok ? count : -1;
}

bool makeCommonFixtures(const QString &folder, QString *error)
{
    const QDir dir(folder);
    VideoSpec main;
    VideoSpec mjpeg;
    mjpeg.size = QSize(320, 240);
    mjpeg.videoCodec = QStringLiteral("mjpeg");
    mjpeg.audio = false;
    mjpeg.seconds = 1.0;
    // Copied from main before the changes, so it keeps H.264 with sound; wide is likewise copied
    // from mjpeg and keeps its codec and silence. At 25 fps, 0.2 s gives wide 5 frames.
    VideoSpec anamorphic = main;
    anamorphic.sampleAspect = QStringLiteral("2/1");
    anamorphic.seconds = 1.0;
    VideoSpec wide = mjpeg;
    wide.size = QSize(20000, 8);
    wide.seconds = 0.2;
    wide.numberedFrames = false;
    VideoSpec large;
    large.size = QSize(3840, 2160);
    large.seconds = 0.6;
    large.numberedFrames = false;
    large.audio = false;
    // The order matters: main.mp4 must exist before its truncated copy, and plain.mov before the
    // two rotated ones. The chain stops at the first failure, so *error describes that step and
    // later files are not written.
    return makeVideo(dir.filePath(QStringLiteral("main.mp4")), main, error)
           && makeVideo(dir.filePath(QStringLiteral("plain.mov")), mjpeg, error)
           && makeRotatedCopy(dir.filePath(QStringLiteral("plain.mov")), dir.filePath(QStringLiteral("rotated.mov")), 270, error)
           && makeRotatedCopy(dir.filePath(QStringLiteral("plain.mov")), dir.filePath(QStringLiteral("rotated180.mov")), 180, error)
           && makeVideo(dir.filePath(QStringLiteral("anamorphic.mp4")), anamorphic, error)
           && makeVideo(dir.filePath(QStringLiteral("wide.avi")), wide, error)
           && makeAudioOnly(dir.filePath(QStringLiteral("audio.m4a")), 1.0, error)
           && makeTruncatedCopy(dir.filePath(QStringLiteral("main.mp4")), dir.filePath(QStringLiteral("truncated.mp4")), 0.5, error)
           && makeLateVideo(dir.filePath(QStringLiteral("late.mkv")), 100, error)
           && makeVideo(dir.filePath(QStringLiteral("large.mp4")), large, error);
}

int frameNumberOf(const QImage &image)
{
    if (image.isNull())
        return -1;
    // A numbered frame is one flat colour, so a single pixel is enough, and the centre lies
    // farthest from any edge effects.
    const QColor colour = image.pixelColor(image.width() / 2, image.height() / 2);
    // Undoes the encoding: frame 10 has luma 56, which shows as red 47, and 47 / 4.66 rounds to
    // 10. Rounding absorbs an error of about two red levels from compression. An image that is not
    // a numbered frame still gives some number from 0 to 55.
    return int(std::lround(colour.red() / (kLumaStep * kRgbPerLuma)));
}

} // namespace video_fixtures
