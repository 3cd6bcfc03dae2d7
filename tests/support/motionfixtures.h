#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QVector>

// Motion-photo fixtures made at test time: real movies from the ffmpeg program, JPEG photos with the Exif
// facts that tie them to a movie, the trailers and boxes that embed a movie in a photo, HEIC photos from
// heif-enc and LIVP archives.
namespace motionfixtures {

// Two distinct content identifiers for photo/movie pairs.
inline const QByteArray idX = "1F0B5A4C-2D3E-4F50-8A9B-0C1D2E3F4A5B";
inline const QByteArray idY = "9E8D7C6B-5A49-4837-A625-1403F2E1D0C9";

// A movie made by ffmpeg (an MPEG-4 Part 2 test pattern). Identical specs are made once per process.
struct MovieSpec {
    int durationMs = 3000;
    QSize size = QSize(160, 120);
    int rotation = 0;               // clockwise display rotation in the track matrix (0, 90, 180, 270)
    QByteArray contentIdentifier;   // "com.apple.quicktime.content.identifier" in the QuickTime metadata
    QDateTime creationTime;         // invalid: none written (the movie header then holds 0)
    int audioTracks = 0;
    bool chapters = false;
    QByteArray format = "mov";      // "mov" (major brand "qt  ") or "mp4" (major brand "isom")
};
// The movie's bytes; empty, with the reason in *error, when ffmpeg is missing or fails.
QByteArray movie(const MovieSpec &spec, QString *error = nullptr);

// Exif facts of a still photo.
struct PhotoSpec {
    QSize size = QSize(160, 120);   // the JPEG's pixel size
    QByteArray contentIdentifier;   // Apple maker note tag 0x0011 (the raw text written)
    QByteArray dateTimeOriginal;    // "yyyy:MM:dd HH:mm:ss"
    QByteArray offsetTimeOriginal;  // "+02:00"
    int orientation = 0;            // 0: no orientation tag
    QSize exifPixelSize;            // PixelXDimension / PixelYDimension; invalid: none
};
// "Exif" 00 00 and a big-endian TIFF structure holding the PhotoSpec's facts.
QByteArray exifBlock(const PhotoSpec &spec);
// A decodable JPEG of the PhotoSpec's size with its Exif block (when it holds anything) and then `extraSegments`
// right after the SOI marker.
QByteArray jpeg(const PhotoSpec &spec = PhotoSpec(), const QByteArray &extraSegments = {});
// An APP1 segment with a Motion Photo XMP packet declaring a "video/mp4" item of `length` bytes, with an
// optional padding and presentation timestamp (negative: not written).
QByteArray motionPhotoXmpSegment(qint64 length, qint64 padding = -1, qint64 timestampUs = -1);
// The position right after the DA marker of a JPEG (where its scan starts).
qint64 scanPosition(const QByteArray &jpeg);

// One entry of an SEF directory, pointing at `position` in the file (absolute), `length` bytes long.
struct SefEntry {
    quint16 type = 0x0A30;
    qint64 position = 0;
    qint64 length = 0;
};
// The 24-byte head of a motion-photo data block ("MotionPhoto_Data") followed by the video.
QByteArray sefDataBlock(const QByteArray &video);
// The SEF directory and footer to append to `fileSoFar` (the entries' offsets count back from the directory).
QByteArray sefTrailer(qint64 fileSoFarSize, const QVector<SefEntry> &entries);
// jpeg + data block + SEF trailer; *videoOffset (may be null) receives where the video starts.
QByteArray sefMotionPhoto(const QByteArray &jpeg, const QByteArray &video, qint64 *videoOffset = nullptr);
// The 40-byte "LIVE_" trailer: the text followed by zero bytes.
QByteArray liveTrailer(const QByteArray &text);
QByteArray liveTrailerFor(qint64 videoLength);

// A HEIC image of `size` made by heif-enc from a JPEG with the PhotoSpec's Exif block. Empty, with the reason in
// *error, when heif-enc is missing or fails.
QByteArray heic(const PhotoSpec &spec, QString *error = nullptr);
// Another ISO base media image: an AVIF made by heif-enc.
QByteArray avif(QString *error = nullptr);

// A LIVP archive holding the photo and the movie under the given names, stored or deflated.
struct LivpSpec {
    QByteArray photoName = "IMG_0001.JPG";
    QByteArray photo;
    QByteArray movieName = "IMG_0001.MOV";
    QByteArray movie;
    bool deflateMovie = false;
};
QByteArray livp(const LivpSpec &spec, qint64 *movieDataOffset = nullptr);

// Writes bytes to a file (replacing it); false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// Sets the modification time of a file or folder (millisecond precision).
bool setModified(const QString &path, const QDateTime &time);

} // namespace motionfixtures

// Makes a movie into `var` inside a test function, failing the test with ffmpeg's message when it cannot.
#define MAKE_MOVIE(var, spec)                                                                                      \
    QByteArray var;                                                                                                \
    do {                                                                                                           \
        QString error_;                                                                                            \
        var = motionfixtures::movie(spec, &error_);                                                                \
        QVERIFY2(!var.isEmpty(), qPrintable(error_));                                                              \
    } while (false)
