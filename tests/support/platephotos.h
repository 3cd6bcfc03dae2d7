#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// A photo with a number plate in it (vertical stripes that a mosaic averages away), and the tools to look for the
// plate in every copy a reader could carve out of a file: the tests that a mosaic or a crop leaves no copy of what
// it covers or cuts away. The carving reads the file as a reader would, not as the save does: every JPEG from each
// SOI on (also one stored with 00 for its first byte, or with fill bytes after the SOI), every PNG, WebP, GIF,
// BMP and TIFF, the first frame of every ISO file, the blocks exiftool extracts, a content-credentials store joined
// from its APP11 segments and binary data written as base64, decoded.
namespace plate_photos {

inline constexpr QSize kPhoto(480, 352);
// The place the mosaic covers: vertical stripes of 8 pixels, which the mosaic's blocks of 32 average away and
// which still show in a copy a quarter of the size.
inline constexpr QRect kPlate(160, 128, 192, 96);
constexpr int kStripe = 8;
constexpr int kBlock = 32;
// A contrast between the stripes (0 to 255) from which on a picture shows the plate.
constexpr int kShowsPlate = 40;

QImage scene();

// How plainly a picture of the photo (any size) shows the stripes of the covered place: the difference between
// the mean grey of its dark and its light stripes, 0 to 255. `frame`: the part of the photo the picture shows (a
// copy of a cropped edit shows the crop).
int plateContrast(const QImage &picture, const QRect &frame = QRect(QPoint(0, 0), kPhoto));

// The standard output of a tool, also when it stopped at damaged data after giving what it could read.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray());
// A JPEG of `picture` coded by libjpeg's cjpeg (in `folder`) with `options`.
QByteArray cjpeg(const QString &folder, const QImage &picture, const QStringList &options = {});

// Every byte a reader could find in the file at `path`: the file, what exiftool extracts of it (its blocks, its
// previews and thumbnails), a content-credentials store joined from its segments, and the binary data its text
// holds as base64, decoded.
QByteArray readableBytes(const QString &path);
// Every picture a reader could carve out of `bytes` (`folder` for the files the tools need).
QVector<QImage> carved(const QByteArray &bytes, const QString &folder);
// The highest plate contrast of any picture carved from the file's readable bytes; `crop`, when given, is the
// part of the photo a copy of a cropped edit shows.
int plainestCopy(const QString &path, const QString &folder, const QRect &crop = QRect());
// The same among pictures carved from `readable` (as readableBytes() gives them).
int plainestCopyIn(const QByteArray &readable, const QString &folder, const QRect &crop = QRect());
// The longest run of `planted`'s bytes that `bytes` still hold, up to `bound` + 1: more than `bound` means some
// run longer than it is left.
int longestRun(const QByteArray &planted, const QByteArray &bytes, int bound);

QByteArray le16(quint16 v);
QByteArray le32(quint32 v);
QByteArray be16(quint16 v);
QByteArray be32(quint32 v);

// An EXIF APP1 of a Nikon camera: its make, and maker notes of the kind that keep a preview in a directory of its
// own (its offset and length), counted from the maker notes' own TIFF header.
QByteArray nikonExif(const QByteArray &preview);
// The JPEG with `segments` after its JFIF segment.
QByteArray afterJfif(const QByteArray &jpeg, const QByteArray &segments);
// A JPEG stream without its JFIF segment, as makers store their previews: FF D8 FF DB.
QByteArray bareJpeg(const QByteArray &jpeg);

} // namespace plate_photos
