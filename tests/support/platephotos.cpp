/*
 * Makes photos with a striped plate in them and finds out how clearly the plate still shows in any
 * picture that can be dug out of a file. readableBytes() gathers the file's bytes with embedded,
 * split and base64-coded data laid open, carved() decodes the pictures found there, and
 * plateContrast() scores each one; plainestCopy() joins these steps and returns the highest score.
 * longestRun() instead looks for stretches of known bytes that survive in other bytes. The
 * remaining functions build JPEGs, among them one segment with a preview inside maker notes.
 */
#include "support/platephotos.h"

#include "support/exiftoolsession.h"
#include "support/fixtureprogram.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRandomGenerator>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace plate_photos {

// The plate is made of vertical stripes of grey 20 and 235, free of noise, so that its contrast is
// a known number; the fixed seed keeps the surroundings alike from run to run.
QImage scene()
{
    QImage image(kPhoto, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(noise.bounded(7)) - 3;
            if (kPlate.contains(x, y)) {
                const int v = ((x - kPlate.left()) / kStripe) % 2 ? 235 : 20;
                line[x] = qRgb(v, v, v);
            } else {
                line[x] = qRgb(qBound(0, 60 + x * 120 / image.width() + n, 255),
                               qBound(0, 90 + y * 100 / image.height() + n, 255), 140);
            }
        }
    }
    return image;
}

// Returns the difference between the mean greys of the two sets of stripes: 235 - 20 = 215 for the
// untouched scene, and about 0 where the plate is covered by one colour. `frame` is where the
// picture belongs in the full photo, so a thumbnail is scaled up to it before the plate's place is
// measured.
int plateContrast(const QImage &picture, const QRect &frame)
{
    // Null images, as carved() can return, have no width and end here with 0, as do pictures too
    // small to show stripes.
    if (picture.width() < 16 || picture.height() < 12)
        return 0;
    QImage shown(kPhoto, QImage::Format_RGB32);
    // What the picture does not cover stays one grey and adds no contrast.
    shown.fill(Qt::gray);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, picture.convertToFormat(QImage::Format_RGB32));
    painter.end();
    qint64 sums[2] = {0, 0}, counts[2] = {0, 0};
    // One stripe's width is left out along each side of the plate, where scaling mixes in the
    // surroundings.
    const QRect inner = kPlate.adjusted(kStripe, kStripe, -kStripe, -kStripe);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const int offset = (x - kPlate.left()) % kStripe;
            if (offset < 2 || offset > kStripe - 3)
                continue; // the stripes' soft edges in a small copy
            const int stripe = ((x - kPlate.left()) / kStripe) % 2;
            sums[stripe] += qGray(shown.pixel(x, y));
            ++counts[stripe];
        }
    }
    // qMax() guards the division in case a set of stripes has no measured pixel.
    return int(qAbs(sums[1] / qMax<qint64>(1, counts[1]) - sums[0] / qMax<qint64>(1, counts[0])));
}

// The outcome of the program is not reported: callers judge by the bytes, and no output decodes to
// a null image.
QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    fixture_program::Options options;
    options.input = input;
    QByteArray out;
    fixture_program::run(program, arguments, nullptr, &out, options);
    return out;
}

// Without an -outfile option cjpeg writes the JPEG to its standard output, from which it is
// returned. source.ppm in the folder is overwritten by each call, so calls that share a folder
// must not overlap.
QByteArray cjpeg(const QString &folder, const QImage &picture, const QStringList &options)
{
    const QString ppm = folder + QStringLiteral("/source.ppm");
    if (!picture.save(ppm, "PPM"))
        return QByteArray();
    QByteArray out;
    QString error;
    if (!fixture_program::run(QStringLiteral("cjpeg"), QStringList(options) << ppm, &error, &out)) {
        qWarning() << error;
        return QByteArray();
    }
    return out;
}

namespace {

bool isBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=';
}

// The content-credentials stores of a JPEG, each joined from its APP11 segments in their order: the first
// segment of a box gives it from its header on, the others repeat the box's header before their part.
QByteArray joinedStores(const QByteArray &jpeg)
{
    // Keyed by the box's instance number, then by the sequence number; both maps are ordered, so
    // segments stored out of order still join correctly. Of two with the same pair of numbers, the
    // later replaces the earlier.
    std::map<QByteArray, std::map<quint32, QByteArray>> boxes;
    // The marker is looked for at any position instead of walking the segments, so stores of JPEGs
    // embedded further on are found too. Chance matches are mostly dropped by the "JP" test.
    for (int at = jpeg.indexOf("\xff\xeb"); at >= 0 && at + 12 <= jpeg.size(); at = jpeg.indexOf("\xff\xeb", at + 2)) {
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        // A segment's length counts its own two bytes, hence the 2 taken off.
        const QByteArray payload = jpeg.mid(at + 4, length - 2);
        // The payload begins with "JP", two bytes of instance number and four of sequence number;
        // 16 bytes also leave room for the eight-byte box header behind them.
        if (!payload.startsWith("JP") || payload.size() < 16)
            continue;
        const quint32 sequence = (uchar(payload[4]) << 24) | (uchar(payload[5]) << 16) | (uchar(payload[6]) << 8)
            | uchar(payload[7]);
        boxes[payload.mid(2, 2)][sequence] = payload.mid(8);
    }
    QByteArray joined;
    for (const auto &box : boxes) {
        bool first = true;
        for (const auto &part : box.second) {
            joined += first ? part.second : part.second.mid(8);
            first = false;
        }
    }
    return joined;
}

// The payloads of a JPEG's APP segments that come as a series of the same marker, joined in their order: a
// picture split over them reads whole again.
QByteArray joinedSeries(const QByteArray &jpeg)
{
    std::map<int, QByteArrayList> series;
    // Walks from marker to marker after the SOI, up to the scan (DA), the end (D9) or the first
    // byte that is no marker. Each step moves on by at least two bytes, so a zero length cannot
    // hang it.
    for (int at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff;) {
        const int marker = uchar(jpeg[at + 1]);
        if (marker == 0xda || marker == 0xd9)
            break;
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (marker >= 0xe1 && marker <= 0xef)
            series[marker] << jpeg.mid(at + 4, length - 2);
        at += 2 + length;
    }
    QByteArray joined;
    for (const auto &parts : series) {
        // A segment that stands alone is already whole in the file's own bytes, so only series are
        // joined.
        if (parts.second.size() > 1)
            joined += parts.second.join();
    }
    return joined;
}

// Binary data that text holds as base64 (XMP properties, text chunks), decoded.
QByteArray decodedText(const QByteArray &bytes)
{
    QByteArray decoded;
    const int size = bytes.size();
    const char *data = bytes.constData();
    for (int at = 0; at < size;) {
        if (!isBase64(data[at])) {
            ++at;
            continue;
        }
        // Over line breaks, as long lines of base64 are split.
        QByteArray run;
        int end = at;
        while (end < size) {
            // Takes one line of base64, then steps over a line break if more base64 or a line feed
            // follows. CR LF is crossed in two rounds: the CR because a line feed follows, then,
            // after an empty line, the LF because base64 follows.
            int line = end;
            while (line < size && isBase64(data[line]))
                ++line;
            run.append(data + end, line - end);
            end = line;
            if (end < size && (data[end] == '\n' || data[end] == '\r') && end + 1 < size
                && (isBase64(data[end + 1]) || data[end + 1] == '\n'))
                ++end;
            else
                break;
        }
        // Ordinary words consist of base64 characters too, so runs under 100 characters, 75
        // decoded bytes, are passed over.
        if (run.size() >= 100)
            decoded += QByteArray::fromBase64(run);
        at = std::max(end, at + 1);
    }
    return decoded;
}

// ffmpeg reads the bytes from a file whose suffix names the format and returns the first frame as
// a PPM. Each call with the same suffix overwrites the last file. A null image means that nothing
// could be decoded.
QImage decodedBy(const QString &folder, const QByteArray &bytes, const char *suffix)
{
    const QString file = folder + QStringLiteral("/carved.") + QLatin1String(suffix);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QImage();
    out.close();
    return QImage::fromData(run(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-i"), file,
                                 QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                 QStringLiteral("image2pipe"), QStringLiteral("-vcodec"), QStringLiteral("ppm"),
                                 QStringLiteral("-")}),
                            "PPM");
}

} // namespace

// The order matters: exiftool's extracts are added first, then joined stores and series, and
// base64 is decoded last, over all of it, so that text found inside an extract is decoded as well.
// Base64 within decoded base64 is not opened again.
QByteArray readableBytes(const QString &path)
{
    QByteArray bytes = metadata_fixtures::readAll(path);
    QStringList arguments = {QStringLiteral("-a"), QStringLiteral("-b")};
    for (const char *tag : {"PreviewImage", "ThumbnailImage", "ObjectPreviewData", "PhotoshopThumbnail",
                            "ThumbnailsImage", "MPImage2", "MPImage3", "JpgFromRaw", "OtherImage", "EXIF", "XMP",
                            "Photoshop", "IPTC", "JUMBF", "DepthImage", "ImageData"})
        arguments << QLatin1String("-") + QLatin1String(tag);
    // Through the exiftool kept open for the program: the tests ask this of file after file.
    bytes += exiftool_session::exiftool(arguments << path);
    // joinedStores() searches everything gathered so far, while joinedSeries() starts at the
    // beginning and so follows the file's own segments.
    bytes += joinedStores(bytes) + joinedSeries(bytes);
    bytes += decodedText(bytes);
    return bytes;
}

// Each signature starts an attempt to decode everything from there on, as these formats tell where
// they end. A signature inside another picture gets its own attempt, so embedded previews are
// found too. The list may hold null images and the same picture more than once.
QVector<QImage> carved(const QByteArray &bytes, const QString &folder)
{
    QVector<QImage> pictures;
    const auto each = [&bytes](const QByteArray &signature, const std::function<void(int)> &take) {
        for (int at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1))
            take(at);
    };
    const auto djpeg = [&](QByteArray jpeg) {
        // Puts back the first byte for previews stored with a zero in place of FF, the second
        // signature below. The parameter is a copy, so `bytes` stays unchanged.
        jpeg[0] = '\xff';
        pictures << QImage::fromData(run(QStringLiteral("djpeg"), {QStringLiteral("-pnm")}, jpeg), "PPM");
    };
    each(QByteArray("\xff\xd8\xff", 3), [&](int at) { djpeg(bytes.mid(at)); });
    each(QByteArray("\0\xd8\xff", 3), [&](int at) { djpeg(bytes.mid(at)); });
    each(QByteArray("\x89PNG\r\n\x1a\n", 8), [&](int at) { pictures << QImage::fromData(bytes.mid(at), "PNG"); });
    each("RIFF", [&](int at) {
        if (bytes.mid(at + 8, 4) == "WEBP")
            pictures << QImage::fromData(bytes.mid(at), "WEBP");
    });
    each("GIF8", [&](int at) { pictures << QImage::fromData(bytes.mid(at), "GIF"); });
    // "BM" is short enough to turn up by chance in compressed data, so failed attempts are left
    // out of the list.
    each("BM", [&](int at) {
        const QImage bmp = QImage::fromData(bytes.mid(at), "BMP");
        if (!bmp.isNull())
            pictures << bmp;
    });
    for (const QByteArray &tiff : {QByteArray("II*\0", 4), QByteArray("MM\0*", 4)}) {
        each(tiff, [&](int at) {
            const QImage picture = QImage::fromData(bytes.mid(at), "TIFF");
            if (!picture.isNull())
                pictures << picture;
        });
    }
    // "ftyp" follows the four-byte size of its box, so the file starts four bytes earlier; a match
    // too close to the start has no room for that size.
    each("ftyp", [&](int at) {
        if (at >= 4)
            pictures << decodedBy(folder, bytes.mid(at - 4), "mp4");
    });
    return pictures;
}

int plainestCopy(const QString &path, const QString &folder, const QRect &crop)
{
    return plainestCopyIn(readableBytes(path), folder, crop);
}

// A copy may show the whole photo or just the crop, and nothing tells which, so it is measured
// both ways and the higher contrast counts. The result is 0 if no picture decodes.
int plainestCopyIn(const QByteArray &readable, const QString &folder, const QRect &crop)
{
    int plainest = 0;
    for (const QImage &picture : carved(readable, folder))
        plainest = std::max({plainest, plateContrast(picture), crop.isEmpty() ? 0 : plateContrast(picture, crop)});
    return plainest;
}

// Returns 0 if no run longer than `bound` is shared. With a bound of 3, "abcdef" and "xxabcdeyy"
// first match on the window "abcd", which grows to "abcde", so the result is 5. A rolling hash
// over windows of bound + 1 bytes avoids comparing every pair of positions. `bound` must not be
// negative.
int longestRun(const QByteArray &planted, const QByteArray &bytes, int bound)
{
    const int window = bound + 1;
    if (planted.size() < window || bytes.size() < window)
        return 0;
    constexpr quint64 base = 1099511628211ULL;
    // The weight of a window's first byte, base^(window - 1), needed to take that byte out again
    // when the window slides. All of this wraps modulo 2^64, which unsigned arithmetic defines.
    quint64 power = 1;
    for (int i = 1; i < window; ++i)
        power *= base;
    const auto hashes = [&](const QByteArray &data, const std::function<void(int, quint64)> &take) {
        const auto *p = reinterpret_cast<const uchar *>(data.constData());
        quint64 hash = 0;
        for (int i = 0; i < window; ++i)
            hash = hash * base + p[i] + 1;
        for (int at = 0;; ++at) {
            take(at, hash);
            if (at + window >= data.size())
                break;
            // Removes the oldest byte, shifts the rest up by one place and adds the next. The + 1
            // must match the one in the first window's hash.
            hash = (hash - (p[at] + 1) * power) * base + p[at + window] + 1;
        }
    };
    // The windows of what was planted (the smaller), looked for along the bytes.
    QHash<quint64, int> windows;
    windows.reserve(planted.size());
    // A window that occurs more than once in `planted` keeps its last position, so the run is
    // grown from there.
    hashes(planted, [&](int at, quint64 hash) { windows.insert(hash, at); });
    int longest = 0;
    int skipTo = 0;
    hashes(bytes, [&](int at, quint64 hash) {
        if (at < skipTo)
            return;
        const auto found = windows.constFind(hash);
        // Equal hashes do not prove equal bytes, so the window itself is compared.
        if (found == windows.constEnd()
            || std::memcmp(bytes.constData() + at, planted.constData() + *found, size_t(window)) != 0)
            return;
        int start = *found, from = at;
        while (start > 0 && from > 0 && planted[start - 1] == bytes[from - 1]) {
            --start;
            --from;
        }
        int length = at - from + window;
        while (start + length < planted.size() && from + length < bytes.size()
               && planted[start + length] == bytes[from + length])
            ++length;
        longest = std::max(longest, length);
        // Positions inside the run just measured are skipped; otherwise a long match would be
        // measured again from each of its bytes.
        skipTo = from + length;
    });
    return longest;
}

QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8); }
QByteArray le32(quint32 v) { return le16(quint16(v)) + le16(quint16(v >> 16)); }
QByteArray be16(quint16 v) { return QByteArray(1, char(v >> 8)) + char(v & 0xff); }
QByteArray be32(quint32 v) { return be16(quint16(v >> 16)) + be16(quint16(v)); }

QByteArray nikonExif(const QByteArray &preview)
{
    // The maker notes: "Nikon" 00 02 10 00 00, a big-endian TIFF header, a directory with the version and the
    // preview directory, which gives the preview's start and length.
    const quint32 previewDirectory = 8 + 2 + 2 * 12 + 4;
    // Offsets count from the notes' own "MM" header, not from "Nikon": the preview directory
    // starts at 8 + 2 + 24 + 4 = 38 and the preview at 38 + 30 = 68. Adding an entry to either
    // directory moves these by 12.
    const quint32 previewData = previewDirectory + 2 + 2 * 12 + 4;
    QByteArray notes = QByteArray("Nikon\0\x02\x10\0\0", 10) + QByteArray("MM\0\x2a", 4) + be32(8);
    notes += be16(2) + be16(0x0001) + be16(7) + be32(4) + QByteArray("0210");
    // Type 13 is an offset to a directory. The zero at the end says that no further directory
    // follows.
    notes += be16(0x0011) + be16(13) + be32(1) + be32(previewDirectory) + be32(0);
    notes += be16(2) + be16(0x0201) + be16(4) + be32(1) + be32(previewData);
    notes += be16(0x0202) + be16(4) + be32(1) + be32(quint32(preview.size())) + be32(0);
    notes += preview;
    // The EXIF: IFD0 with the make and the EXIF directory, which holds the maker notes.
    const QByteArray make("NIKON CORPORATION\0", 18);
    // These offsets count from the outer "II" header: the make lies at 38, the EXIF directory at
    // 38 + 18 = 56 and the notes at 56 + 18 = 74. The outer block is little-endian and the notes
    // big-endian, so a reader has to switch byte order. All of it, preview included, must fit one
    // JPEG segment, whose 16-bit length allows 65533 bytes of payload.
    const quint32 makeAt = 8 + 2 + 2 * 12 + 4;
    const quint32 exifAt = makeAt + quint32(make.size());
    const quint32 notesAt = exifAt + 2 + 12 + 4;
    QByteArray tiff = QByteArray("II\x2a\0", 4) + le32(8);
    tiff += le16(2) + le16(0x010f) + le16(2) + le32(quint32(make.size())) + le32(makeAt);
    tiff += le16(0x8769) + le16(4) + le32(1) + le32(exifAt) + le32(0) + make;
    tiff += le16(1) + le16(0x927c) + le16(7) + le32(quint32(notes.size())) + le32(notesAt) + le32(0) + notes;
    return jpegsegments::segment(0xe1, QByteArray("Exif\0\0", 6) + tiff);
}

// Bytes 4 and 5 hold the length of the first segment after the SOI, so 4 + length is where the
// next begins: 20 for the usual 16-byte JFIF header. JFIF must stay first, hence the insertion
// behind it. The JPEG must have a segment with a length right after its SOI.
QByteArray afterJfif(const QByteArray &jpeg, const QByteArray &segments)
{
    const int at = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    return jpeg.left(at) + segments + jpeg.mid(at);
}

// Keeps the SOI and drops the first segment, whatever its marker is, so it is meant for JPEGs that
// begin with JFIF.
QByteArray bareJpeg(const QByteArray &jpeg)
{
    const int at = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    return jpeg.left(2) + jpeg.mid(at);
}

} // namespace plate_photos
