/*
 * Draws synthetic photos and writes them, and folders of files, to disk for later runs to reuse.
 * The pixels come from photoImage, which depends on nothing but its arguments; writePhoto and
 * makePhoneHeic encode them, and makePhotoSet runs writePhoto on a thread pool. Single photos are
 * written under a temporary name and renamed at the end, so a non-empty file under the final name
 * counts as finished. makeLinkedFolder then spreads a few such photos over many names, while
 * makeListingFolder needs no pictures at all.
 */
#include "fixtures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <array>
#include <cmath>
#include <zlib.h>
#include <unistd.h>

namespace bench_fixtures {

namespace {

// Integer hash: its xor-shifts and odd multiplications can all be undone, so distinct inputs give
// distinct outputs. mix(0) is 0; photoImage adds 1 to the index, so that photo 0 gets a salt other
// than 0.
quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// The slow part of the picture at an eighth of its size: a gradient and soft discs of light and shadow.
QImage lightLayer(const QSize &size, int index)
{
    // A 6000 x 4000 photo gets a 750 x 500 layer; the lower bound keeps a pixel for sides shorter
    // than 8.
    const QSize small(qMax(1, size.width() / 8), qMax(1, size.height() / 8));
    QImage layer(small, QImage::Format_RGB32);
    // Seeded from the index, so a photo looks the same on each run. Adding, dropping or reordering
    // draws below changes the pictures, while fixtures already on disk keep their old look.
    QRandomGenerator random(quint32(index) * 2654435761u + 17u);
    QPainter painter(&layer);
    const double angle = random.bounded(360) * M_PI / 180.0;
    const QPointF centre(small.width() / 2.0, small.height() / 2.0);
    const QPointF reach(std::cos(angle) * small.width() / 2.0, std::sin(angle) * small.height() / 2.0);
    QLinearGradient gradient(centre - reach, centre + reach);
    gradient.setColorAt(0, QColor(200, 200, 200));
    gradient.setColorAt(1, QColor(110, 110, 110));
    painter.fillRect(layer.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        // Greys run from 70 to 249 and alphas from 90 to 229, so a disc lets what lies under it
        // show through.
        const int grey = 70 + int(random.bounded(180));
        painter.setBrush(QColor(grey, grey, grey, 90 + int(random.bounded(140))));
        const double radius = 3 + random.bounded(small.width() / 10.0);
        painter.drawEllipse(QPointF(random.bounded(double(small.width())), random.bounded(double(small.height()))),
                            radius, radius);
    }
    painter.end();
    return layer.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Builds length, type, data and CRC, with numbers in big-endian order. The length counts the data
// alone, while the CRC covers type and data; a decoder rejects or skips a chunk that mixes these
// up. The type must have four characters.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    const auto put32 = [&chunk](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((value >> shift) & 0xff));
    };
    put32(quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk.append(body);
    put32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return chunk;
}

// gAMA 1/2.2 and the sRGB chromaticities after the header, as ImageMagick (and many other tools) write into
// every PNG: a viewer that honours them converts from gamma 2.2 to sRGB.
bool addGammaChunks(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    QByteArray gamma, chromaticities;
    const auto put = [](QByteArray &to, quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            to.append(char((value >> shift) & 0xff));
    };
    // PNG stores gamma times 100000: 1/2.2 becomes 45455. The chromaticities use the same scale,
    // in the order white point, red, green, blue, x before y.
    put(gamma, 45455);
    for (const quint32 value : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        put(chromaticities, value);
    // 8 bytes of signature and 25 of IHDR (length 4, type 4, data 13, CRC 4). Both chunks must
    // come before the image data, and this is the first place allowed. The header's type sits at
    // byte 12, after signature and length.
    constexpr int kAfterHeader = 8 + 25;
    if (bytes.size() < kAfterHeader || bytes.mid(12, 4) != "IHDR")
        return false;
    bytes.insert(kAfterHeader, pngChunk("gAMA", gamma) + pngChunk("cHRM", chromaticities));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Index 3 gives 412.52 - 360 = 52.52 degrees. readGrid calls this too when it looks for a photo on
// the screen, so drawing and recognising stay in step.
double photoHue(int index)
{
    return std::fmod(index * 137.50776405, 360.0);
}

QImage photoImage(const QSize &size, int index, bool checker)
{
    const QImage light = lightLayer(size, index);
    QImage image(size, QImage::Format_RGB32);
    if (light.isNull() || image.isNull())
        return QImage();
    // Every brightness of the photo's hue: the colour of a pixel is the tint scaled by its brightness.
    const QColor tint = QColor::fromHsvF(photoHue(index) / 360.0, 0.7, 1.0);
    // One entry for each brightness, worked out once instead of per pixel. Scaling all three
    // channels by v / 255 keeps hue and saturation, apart from integer rounding.
    std::array<QRgb, 256> shade{};
    for (int v = 0; v < 256; ++v)
        shade[size_t(v)] = qRgb(tint.red() * v / 255, tint.green() * v / 255, tint.blue() * v / 255);
    const quint32 salt = mix(quint32(index) + 1u);
    // The middle third of each side: in a 6000 x 4000 photo, x from 2000 to 3999 and y from 1333
    // to 2665.
    const QRect board(size.width() / 3, size.height() / 3, size.width() / 3, size.height() / 3);
    for (int y = 0; y < size.height(); ++y) {
        const auto *base = reinterpret_cast<const QRgb *>(light.constScanLine(y));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const bool boardRow = checker && y >= board.top() && y <= board.bottom();
        for (int x = 0; x < size.width(); ++x) {
            if (boardRow && x >= board.left() && x <= board.right()) {
                // Neighbours across and down differ by 224 at 1:1, well over the step of 100 that
                // sharpShare counts. Scaling down blends them into grey.
                line[x] = ((x + y) & 1) ? qRgb(240, 240, 240) : qRgb(16, 16, 16);
                continue;
            }
            // Dropping the two low bits gives a 4 x 4 block one shared value, the texture (-16 to
            // 15); the grain below is hashed for each pixel (-8 to 7).
            const quint32 cell = mix((quint32(x >> 2) * 73856093u) ^ (quint32(y >> 2) * 19349663u) ^ salt);
            const quint32 grain = mix((quint32(x) * 83492791u) ^ (quint32(y) * 2971215073u) ^ salt);
            const int texture = int(cell & 31) - 16;
            const int noise = int(grain & 15) - 8;
            // The layer is grey, so its blue channel stands for the brightness. The floor of 60
            // keeps pixels above the value of 40 under which readGrid ignores a point.
            line[x] = shade[size_t(qBound(60, qBlue(base[x]) + texture + noise, 250))];
        }
    }
    return image;
}

bool writePhoto(const QString &path, const QSize &size, int index, const char *format, bool checker)
{
    // Size, index and checker are not compared with what is on disk, so a path must stand for one
    // combination of them. A missing file has size 0 and is made.
    if (QFileInfo(path).size() > 0)
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QImage image = photoImage(size, index, checker);
    // Written beside and moved into place, so that a run stopped half-way leaves no truncated fixture.
    const QString partial = path + QStringLiteral(".part");
    // The format has to be passed along, since the ending ".part" names none.
    QImageWriter writer(partial, format);
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(90);
    if (image.isNull() || !writer.write(image))
        return false;
    if (qstrcmp(format, "png") == 0 && !addGammaChunks(partial))
        return false;
    // QFile::rename does not replace an existing file, and an empty one may be in the way here.
    QFile::remove(path);
    return QFile::rename(partial, path);
}

QStringList makePhotoSet(const QString &folder, int count, int threads)
{
    QStringList photos;
    // The names are complete before the first task starts, because the workers read this list by
    // reference while it must not change.
    for (int i = 0; i < count; ++i)
        photos.append(QDir(folder).filePath(QString::asprintf("photo-%03d.jpg", i)));
    QThreadPool pool;
    pool.setMaxThreadCount(qMax(1, threads));
    QList<QFuture<bool>> written;
    for (int i = 0; i < count; ++i)
        written.append(QtConcurrent::run(&pool, [&photos, i] { return writePhoto(photos.at(i), QSize(6000, 4000), i, "jpeg"); }));
    bool complete = true;
    // result() blocks until its task is done. It stands before the &&, so that the remaining tasks
    // are waited for after a failure too.
    for (QFuture<bool> &future : written)
        complete = future.result() && complete;
    return complete ? photos : QStringList();
}

bool makePhoneHeic(const QString &path, int index, QString *error)
{
    if (QFileInfo(path).size() > 0)
        return true;
    const QString encoder = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    if (encoder.isEmpty()) {
        *error = QStringLiteral("heif-enc is not installed");
        return false;
    }
    QTemporaryDir scratch;
    const QString source = scratch.filePath(QStringLiteral("source.png"));
    if (!photoImage(QSize(4032, 3024), index).save(source, "PNG")) {
        *error = QStringLiteral("cannot write the HEIC source");
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A phone writes a small thumbnail image beside the primary one; heif-enc makes one of 320 px.
    QProcess process;
    // With both channels merged, the encoder's complaints are in readAll() for the error text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(encoder, {QStringLiteral("-q"), QStringLiteral("60"), QStringLiteral("-t"), QStringLiteral("320"),
                            QStringLiteral("-o"), path + QStringLiteral(".part.heic"), source});
    // Waits up to ten minutes; an encoder that could not be started ends up here as well.
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        *error = QStringLiteral("heif-enc failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return QFile::rename(path + QStringLiteral(".part.heic"), path);
}

// Entry i + 1 links to photo i modulo the number of photos: with 12 photos, 00013.jpg is the first
// photo again. The list must not be empty unless count is 0. Entries that exist are kept without
// checking what they link to.
QStringList makeLinkedFolder(const QString &folder, const QStringList &photos, int count)
{
    QDir().mkpath(folder);
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        const QString entry = QDir(folder).filePath(QString::asprintf("%05d.jpg", i + 1));
        if (!QFileInfo::exists(entry)) {
            const QByteArray source = QFile::encodeName(photos.at(i % photos.size()));
            // Hard links cannot cross file systems, so the folder has to be on the one that holds
            // the photos.
            if (::link(source.constData(), QFile::encodeName(entry).constData()) != 0)
                return QStringList();
        }
        entries.append(entry);
    }
    return entries;
}

// The number of files decides whether the folder is reused. On a mismatch everything in it is
// deleted, so it must hold nothing but these fixtures.
bool makeListingFolder(const QString &folder, int count)
{
    QDir dir(folder);
    if (dir.exists() && dir.entryList(QDir::Files).size() == count)
        return true;
    dir.removeRecursively();
    QDir().mkpath(folder);
    // Per 20 files: 10 JPEG stills, 2 HEIC, 2 PNG, 2 videos (one paired with a still), a sidecar, a text,
    // a live photo archive and an AAE edit file.
    static const char *const kPattern[] = {"IMG_%1.JPG", "IMG_%1.xmp", "IMG_%1 (2).jpg", "photo %1.png",
                                           "IMG_%1.MOV", "clip-%1.mp4", "IMG_E%1.HEIC", "shot_%1.heic",
                                           "notes %1.txt", "IMG_%1.AAE", "DSC%1.jpg", "DSC%1.jpeg",
                                           "pano %1.jpg", "scan-%1.png", "img%1.jpg", "live_%1.livp",
                                           "Screenshot %1.jpg", "edit %1.jpg", "a%1b.jpg", "Z%1.jpg"};
    constexpr int kPerRound = int(sizeof(kPattern) / sizeof(kPattern[0]));
    for (int i = 0; i < count; ++i) {
        // File 23 takes pattern 3 in round 2 and becomes "photo 2.png". The number keeps names of
        // different rounds apart.
        const QString name = QString::fromLatin1(kPattern[i % kPerRound]).arg(i / kPerRound + 1);
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Filler of 64 to 263 bytes, no real media: these files suit code that goes by names and
        // file attributes, not by content.
        file.write(QByteArray(64 + i % 200, char(i)));
    }
    return dir.entryList(QDir::Files).size() == count;
}

} // namespace bench_fixtures
