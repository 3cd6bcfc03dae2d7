// The last look a save takes, after a mosaic, a crop or a turn, at the file it wrote (saved_metadata::hideCarried):
// a 24 MP photo (6000 x 4000, noisy, quality 96, about 25 MB) whose original carries a picture in a series of APP9
// segments, in the maker notes of an unknown maker, in an XMP property and 8 MB of other bytes after the picture.
// Printed: the time to read the original's metadata (saved_metadata::read, which the save does anyway), the time
// of the look at a clean copy (the photo alone, as a save writes it) and at a copy that still holds every
// unvouched part (all of them found and written over), and the growth of the peak resident memory over each.
//
//   bench_carried [--runs N]
//
// Targets: each look well under the time to code the photo (a few hundred milliseconds), its memory a small
// part of the file's size.

#include "editor/savedmetadata.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The peak resident memory since the last reset (VmHWM), in bytes; resetPeak() starts it anew from what the
// process holds now.
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

qint64 resident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray segment(uchar marker, const QByteArray &payload)
{
    const int length = payload.size() + 2;
    return QByteArray(1, char(0xff)) + char(marker) + char(length >> 8) + char(length & 0xff) + payload;
}

QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8); }
QByteArray le32(quint32 v) { return le16(quint16(v)) + le16(quint16(v >> 16)); }

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QImage noisy(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(48));
            line[x] = qRgb((x * 255 / width + n) & 0xff, (y * 255 / height + n) & 0xff, (x + y + n) & 0xff);
        }
    }
    return image;
}

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    const QStringList arguments = app.arguments();
    const int at = arguments.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < arguments.size())
        runs = qMax(1, arguments.at(at + 1).toInt());

    const QByteArray photo = jpeg(noisy(6000, 4000, 1), 96);
    const QByteArray copy = jpeg(noisy(640, 480, 2), 80);
    // A picture over an APP9 series, in the maker notes of a maker the library does not know, in an XMP property.
    QByteArray segments;
    for (int i = 0; i < 4; ++i)
        segments += segment(0xe9, copy.mid(i * copy.size() / 4, copy.size() / 4 + 1));
    const QByteArray make("ACME OPTICAL\0", 13);
    const QByteArray notes = QByteArray("ACMECAM\0", 8) + le16(1) + le16(0x0101) + le16(7) + le32(quint32(copy.size() / 2))
        + le32(8 + 2 + 2 * 12 + 4 + 14 + 2 + 12 + 4 + 8 + 2 + 12 + 4) + le32(0) + copy.left(copy.size() / 2);
    QByteArray tiff = QByteArray("II*\0", 4) + le32(8) + le16(2) + le16(0x010f) + le16(2) + le32(13)
        + le32(8 + 2 + 2 * 12 + 4) + le16(0x8769) + le16(4) + le32(1) + le32(8 + 2 + 2 * 12 + 4 + 14) + le32(0) + make
        + '\0' + le16(1) + le16(0x927c) + le16(7) + le32(quint32(notes.size())) + le32(8 + 2 + 2 * 12 + 4 + 14 + 2 + 12 + 4)
        + le32(0) + notes;
    segments += segment(0xe1, QByteArray("Exif\0\0", 6) + tiff);
    segments += segment(0xe1, "http://ns.adobe.com/xap/1.0/" + QByteArray(1, '\0')
                                  + "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                    "rdf:about=\"\" xmlns:acme=\"http://ns.example.com/acme/1.0/\"><acme:Snapshot>"
                                  + copy.left(30000).toBase64()
                                  + "</acme:Snapshot></rdf:Description></rdf:RDF></x:xmpmeta>");
    const int jfif = 4 + ((uchar(photo[4]) << 8) | uchar(photo[5]));
    const QByteArray head = photo.left(jfif) + segments;
    const QByteArray original = head + photo.mid(jfif) + randomBytes(8 << 20, 3);
    // A copy as a save writes it, and one that still holds every part (the photo's own coded blocks kept).
    const QByteArray clean = photo;
    const QByteArray carrying = original;
    out() << "original " << original.size() / 1e6 << " MB (photo " << photo.size() / 1e6 << " MB)\n";

    QElapsedTimer clock;
    for (int run = 0; run < runs; ++run) {
        resetPeak();
        qint64 before = resident();
        clock.start();
        const saved_metadata::Source source = saved_metadata::read(original);
        const qint64 readMs = clock.elapsed();
        const qint64 readGrowth = peakResident() - before;

        QByteArray written = clean;
        written.detach();
        resetPeak();
        before = resident();
        clock.start();
        const saved_metadata::Removals cleanFound = saved_metadata::hideCarried(source, &written);
        const qint64 cleanMs = clock.elapsed();
        const qint64 cleanGrowth = peakResident() - before;

        written = carrying;
        written.detach();
        resetPeak();
        before = resident();
        clock.start();
        const saved_metadata::Removals carriedFound = saved_metadata::hideCarried(source, &written);
        const qint64 carriedMs = clock.elapsed();
        const qint64 carriedGrowth = peakResident() - before;

        out() << "run " << run + 1 << ": read " << readMs << " ms (+" << readGrowth / 1024 / 1024 << " MiB peak), "
              << "look at a clean copy " << cleanMs << " ms (+" << cleanGrowth / 1024 / 1024 << " MiB, found "
              << (cleanFound ? "something" : "nothing") << "), at a copy holding every part " << carriedMs
              << " ms (+" << carriedGrowth / 1024 / 1024 << " MiB, found "
              << (carriedFound ? "and wrote over" : "NOTHING") << ")\n";
        out().flush();
    }
    return 0;
}
