/*
 * Builds photo and movie test data as byte arrays. Movies and heif-enc images come from external
 * programs that work in temporary folders, while JPEG segments, trailers and archives are
 * assembled in memory. A PhotoSpec passes through exifBlock into jpeg, whose result heic hands to
 * its encoder; movie bytes can then be embedded with sefMotionPhoto or livp. The builders that run
 * a program signal failure with an empty array, so callers must test for that. Finished movies are
 * the state kept between calls, held behind a mutex in movie.
 */
#include "support/motionfixtures.h"

#include "support/ffmpegfixture.h"
#include "support/fixtureprogram.h"
#include "support/jpegsegments.h"
#include "support/tiffwriter.h"
#include "support/xmpbuilder.h"
#include "support/zipwriter.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace motionfixtures {

namespace {

// Low byte first: 0x0A30 becomes the bytes 30 0A.
QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

// The low half goes first, so 107 becomes 6B 00 00 00.
QByteArray le32(quint32 value)
{
    return le16(quint16(value & 0xFFFF)) + le16(quint16(value >> 16));
}

// Cache key for movie. Every MovieSpec field must take part, because two specs with equal keys
// share one movie; a new field has to be added here too. The default spec gives
// "3000|160x120|0|||0|0|mov".
QString movieKey(const MovieSpec &spec)
{
    return QStringLiteral("%1|%2x%3|%4|%5|%6|%7|%8|%9")
        .arg(spec.durationMs)
        .arg(spec.size.width())
        .arg(spec.size.height())
        .arg(spec.rotation)
        .arg(QString::fromLatin1(spec.contentIdentifier))
        .arg(spec.creationTime.isValid() ? spec.creationTime.toString(Qt::ISODate) : QString())
        .arg(spec.audioTracks)
        .arg(spec.chapters)
        .arg(QString::fromLatin1(spec.format));
}

// Encodes generated test sources in a first ffmpeg pass and, if a rotation is wanted, copies the
// streams into a second file that carries it. The result is not cached here; movie does that.
QByteArray makeMovie(const MovieSpec &spec, QString *error)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder");
        return {};
    }
    // Fixed notation with three decimals keeps the milliseconds: 2500 becomes "2.500". The value
    // goes to -t, which ends the otherwise endless test sources.
    const QString seconds = QString::number(spec.durationMs / 1000.0, 'f', 3);
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=%1x%2:rate=10").arg(spec.size.width()).arg(spec.size.height())};
    // Each track is an input of its own with its own pitch, 440 Hz, then 550 Hz, so that the
    // tracks can be told apart.
    for (int i = 0; i < spec.audioTracks; ++i)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=%1:sample_rate=8000").arg(440 + 110 * i);
    // Inputs are numbered in the order of their -i options: the video is 0 and the sounds follow.
    // With two audio tracks the chapter file is input 3, so it must be added after them.
    const int metadataInput = 1 + spec.audioTracks;
    // The chapters cover 0 to 1 s and 1 to 2 s whatever durationMs says.
    if (spec.chapters) {
        QFile chapters(dir.filePath(QStringLiteral("chapters.txt")));
        if (!chapters.open(QIODevice::WriteOnly))
            return {};
        chapters.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n"
                       "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n");
        chapters.close();
        args << QStringLiteral("-i") << chapters.fileName();
    }
    // Once a -map is given ffmpeg no longer picks streams by itself, so each audio input has to be
    // mapped too, or its track would be absent.
    args << QStringLiteral("-map") << QStringLiteral("0:v");
    for (int i = 0; i < spec.audioTracks; ++i)
        args << QStringLiteral("-map") << QStringLiteral("%1:a").arg(1 + i);
    if (spec.chapters)
        args << QStringLiteral("-map_chapters") << QString::number(metadataInput);
    args << QStringLiteral("-t") << seconds << QStringLiteral("-c:v") << QStringLiteral("mpeg4")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (spec.audioTracks > 0)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("32k");
    // Kept in a separate list because the rotation pass must repeat it. The movflag lets the muxer
    // store keys it has no fixed place for, such as the content identifier.
    QStringList metadata{QStringLiteral("-movflags"), QStringLiteral("use_metadata_tags")};
    if (!spec.contentIdentifier.isEmpty())
        metadata << QStringLiteral("-metadata")
                 << QStringLiteral("com.apple.quicktime.content.identifier=")
                + QString::fromLatin1(spec.contentIdentifier);
    if (spec.creationTime.isValid())
        metadata << QStringLiteral("-metadata")
                 << QStringLiteral("creation_time=") + spec.creationTime.toUTC().toString(Qt::ISODate);
    args << metadata;
    // A relative name: the file lands in the temporary folder passed to run, and dir.filePath
    // finds it there afterwards.
    const QString first = QStringLiteral("first.") + QString::fromLatin1(spec.format);
    args << QStringLiteral("-f") << QString::fromLatin1(spec.format) << first;
    if (!ffmpegfixture::run(args, dir.path(), error))
        return {};

    QString output = first;
    // A clockwise rotation of 90 is passed as rotate=270. The question mark in "0:a?" makes audio
    // optional, so that the copy also works for a movie without sound.
    if (spec.rotation != 0) {
        // The rotation tag is written into the track matrix only on a stream copy.
        output = QStringLiteral("rotated.") + QString::fromLatin1(spec.format);
        // The movie header's creation time is not carried over by the copy: it is given again. FFmpeg 5.1
        // turns a "rotate" tag of r into a matrix of r degrees counter-clockwise, hence 360 - r.
        const QStringList copy = QStringList{QStringLiteral("-i"), first, QStringLiteral("-map"), QStringLiteral("0:v"),
                                             QStringLiteral("-map"), QStringLiteral("0:a?"), QStringLiteral("-c"),
                                             QStringLiteral("copy")}
            + metadata
            + QStringList{QStringLiteral("-metadata:s:v:0"),
                          QStringLiteral("rotate=%1").arg((360 - spec.rotation) % 360), QStringLiteral("-f"),
                          QString::fromLatin1(spec.format), output};
        if (!ffmpegfixture::run(copy, dir.path(), error))
            return {};
    }
    // The bytes are read while dir still exists; its destructor deletes the folder on return.
    return readFile(dir.filePath(output));
}

QString toolPath(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// An empty program, which is what toolPath returns for a tool that is not found, is reported
// through error without starting anything.
bool runTool(const QString &program, const QStringList &args, QString *error)
{
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("tool not installed");
        return false;
    }
    fixture_program::Options options;
    options.mergeOutput = true;
    return fixture_program::run(program, args, error, nullptr, options);
}

} // namespace

// The lock is held while ffmpeg runs, so a second thread asking for the same spec waits and then
// finds the finished movie. Threads asking for different specs wait as well.
QByteArray movie(const MovieSpec &spec, QString *error)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> made;
    const QString key = movieKey(spec);
    QMutexLocker lock(&mutex);
    auto found = made.constFind(key);
    if (found != made.constEnd())
        return found.value();
    const QByteArray bytes = makeMovie(spec, error);
    // A failure is not remembered: the next call tries again and can fill in its own error text.
    if (!bytes.isEmpty())
        made.insert(key, bytes);
    return bytes;
}

// Works from the inside out: the maker note goes into the Exif directory, which then goes into
// IFD0. Empty strings, orientation 0 and an invalid pixel size leave their tags out.
QByteArray exifBlock(const PhotoSpec &spec)
{
    TiffIfd exif;
    if (!spec.dateTimeOriginal.isEmpty())
        exif.ascii(exiftag::DateTimeOriginal, spec.dateTimeOriginal);
    if (!spec.offsetTimeOriginal.isEmpty())
        exif.ascii(exiftag::OffsetTimeOriginal, spec.offsetTimeOriginal);
    if (spec.exifPixelSize.isValid())
        exif.longValue(exiftag::PixelXDimension, quint32(spec.exifPixelSize.width()))
            .longValue(exiftag::PixelYDimension, quint32(spec.exifPixelSize.height()));
    if (!spec.contentIdentifier.isEmpty()) {
        TiffIfd apple;
        apple.longValue(0x0001, 14).ascii(exiftag::AppleContentIdentifier, spec.contentIdentifier);
        exif.undefined(exiftag::MakerNote, tiffwriter::appleMakerNote(apple));
    }
    // Happens, for example, when the orientation is the one fact given, since that tag belongs to
    // IFD0.
    if (exif.entryCount() == 0)
        exif.undefined(0x9000, "0232"); // ExifVersion: keeps the directory non-empty
    TiffIfd ifd0;
    ifd0.ascii(exiftag::Make, "Orvex");
    if (spec.orientation != 0)
        ifd0.shortValue(exiftag::Orientation, quint16(spec.orientation));
    ifd0.subIfd(exiftag::ExifIfdPointer, exif);
    return tiffwriter::exifBlock(ifd0, tiffwriter::BigEndian);
}

QByteArray jpeg(const PhotoSpec &spec, const QByteArray &extraSegments)
{
    QImage image(spec.size, QImage::Format_RGB32);
    image.fill(qRgb(90, 140, 200));
    // Must name the same fields as exifBlock: a fact tested only there would be dropped when it is
    // the only one set. The image size does not count, so a default spec yields a JPEG without an
    // Exif segment.
    const bool hasFacts = !spec.contentIdentifier.isEmpty() || !spec.dateTimeOriginal.isEmpty()
        || !spec.offsetTimeOriginal.isEmpty() || spec.orientation != 0 || spec.exifPixelSize.isValid();
    const QByteArray exif = hasFacts ? jpegsegments::exifApp1(exifBlock(spec)) : QByteArray();
    return jpegsegments::withSegments(jpegsegments::minimalJpeg(image), exif + extraSegments);
}

// Zero is a real value for padding and timestamp and is written as "0"; only negative numbers mean
// absent.
QByteArray motionPhotoXmpSegment(qint64 length, qint64 padding, qint64 timestampUs)
{
    MotionPhotoXmpBuilder builder;
    builder.attribute(QStringLiteral("MotionPhoto"), QStringLiteral("1"));
    if (timestampUs >= 0)
        builder.attribute(QStringLiteral("MotionPhotoPresentationTimestampUs"), QString::number(timestampUs));
    builder.item(QStringLiteral("image/jpeg"), QStringLiteral("Primary"), QString(), QStringLiteral("0"));
    builder.item(QStringLiteral("video/mp4"), QStringLiteral("MotionPhoto"), QString::number(length),
                 padding >= 0 ? QString::number(padding) : QString());
    return jpegsegments::segment(0xE1, builder.app1Payload());
}

// Walks the segments from just after the two SOI bytes. Returns -1 when a marker does not start
// with FF or the data ends before a DA marker.
qint64 scanPosition(const QByteArray &jpeg)
{
    int at = 2;
    while (at + 4 <= jpeg.size()) {
        if (uchar(jpeg[at]) != 0xFF)
            return -1;
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xDA)
            return at + 2;
        // The stored length counts its own two bytes but not the marker, hence the extra 2: a
        // segment at 2 with length 16 puts the next one at 20.
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return -1;
}

// The head is 2 + 2 + 4 + 16 bytes, the le32 being the length of the name. sefMotionPhoto counts
// on this total of 24.
QByteArray sefDataBlock(const QByteArray &video)
{
    return le16(0) + le16(0x0A30) + le32(16) + QByteArray("MotionPhoto_Data") + video;
}

// fileSoFarSize must be the exact number of bytes that precede the trailer, because each entry
// stores its distance back from there rather than its absolute position.
QByteArray sefTrailer(qint64 fileSoFarSize, const QVector<SefEntry> &entries)
{
    QByteArray header = QByteArray("SEFH") + le32(107) + le32(quint32(entries.size()));
    for (const SefEntry &entry : entries)
        header += le16(0) + le16(entry.type) + le32(quint32(fileSoFarSize - entry.position))
            + le32(quint32(entry.length));
    // The length covers SEFH through the last entry, without itself and the closing SEFT. One
    // entry gives 12 + 12 = 24.
    return header + le32(quint32(header.size())) + QByteArray("SEFT");
}

// With a 1000-byte JPEG and a 500-byte video the block is 524 bytes, the video starts at 1024, and
// the directory entry stores 524 both as distance and as length.
QByteArray sefMotionPhoto(const QByteArray &jpeg, const QByteArray &video, qint64 *videoOffset)
{
    const QByteArray block = sefDataBlock(video);
    const QByteArray body = jpeg + block;
    if (videoOffset)
        *videoOffset = jpeg.size() + 24;
    return body + sefTrailer(body.size(), {SefEntry{0x0A30, jpeg.size(), block.size()}});
}

// Longer text is cut to 40 bytes, so the trailer has that size for any input.
QByteArray liveTrailer(const QByteArray &text)
{
    QByteArray trailer = text.left(40);
    trailer.append(QByteArray(40 - trailer.size(), '\0'));
    return trailer;
}

// A length of 12345 gives 18 characters of text and 22 zero bytes.
QByteArray liveTrailerFor(qint64 videoLength)
{
    return liveTrailer("123:456 LIVE_" + QByteArray::number(videoLength));
}

// heif-enc works on files, so the JPEG takes a detour through a temporary folder that is deleted
// on return.
QByteArray heic(const PhotoSpec &spec, QString *error)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.jpg"));
    const QString output = dir.filePath(QStringLiteral("photo.heic"));
    if (!writeFile(source, jpeg(spec)))
        return {};
    if (!runTool(toolPath(QStringLiteral("heif-enc")), {QStringLiteral("-q"), QStringLiteral("50"), source,
                                                        QStringLiteral("-o"), output}, error))
        return {};
    return readFile(output);
}

// Same path as heic, with -A choosing AVIF and a default photo that carries no Exif block.
QByteArray avif(QString *error)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.jpg"));
    const QString output = dir.filePath(QStringLiteral("photo.avif"));
    if (!writeFile(source, jpeg()))
        return {};
    if (!runTool(toolPath(QStringLiteral("heif-enc")),
                 {QStringLiteral("-A"), QStringLiteral("-q"), QStringLiteral("50"), source, QStringLiteral("-o"),
                  output},
                 error))
        return {};
    return readFile(output);
}

// The photo must be added first: the movie's offset is looked up as entry 1, with -1 if the layout
// has no such entry.
QByteArray livp(const LivpSpec &spec, qint64 *movieDataOffset)
{
    zipwriter::Archive archive;
    archive.entries.append(zipwriter::storedEntry(spec.photoName, spec.photo));
    archive.entries.append(spec.deflateMovie ? zipwriter::deflatedEntry(spec.movieName, spec.movie)
                                             : zipwriter::storedEntry(spec.movieName, spec.movie));
    zipwriter::Layout layout;
    const QByteArray bytes = zipwriter::build(archive, &layout);
    if (movieDataOffset)
        *movieDataOffset = layout.dataOffsets.value(1, -1);
    return bytes;
}

// Comparing the count makes a short write a failure as well. Empty input succeeds and leaves an
// empty file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unreadable file and an empty one look the same to the caller; both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool setModified(const QString &path, const QDateTime &time)
{
    // Works for folders too, which cannot be opened as files.
    const qint64 ms = time.toMSecsSinceEpoch();
    struct timespec times[2];
    // UTIME_OMIT leaves the access time as it is, so only the second slot takes effect.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // The milliseconds are split into whole seconds and nanoseconds: 1500 becomes 1 s and
    // 500000000 ns.
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace motionfixtures
