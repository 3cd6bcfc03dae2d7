#include "app/clipboardimage.h"

#include "media/exifreader.h"
#include "media/jpegmarkers.h"

#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMimeData>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent>

#include <zlib.h>

#include <limits>
#include <new>
#include <vector>

namespace clipboard_image {
namespace {

// The test seam's hook, read by every coding thread.
QMutex &codingHookLock()
{
    static QMutex lock;
    return lock;
}

std::function<void()> &codingHook()
{
    static std::function<void()> hook;
    return hook;
}

// Strips of about this many bytes of filtered rows are deflated side by side. Each strip starts a new deflate
// window, which costs a few bytes of the 30 MB of a 24 MP photo; smaller strips would spread the work better
// but start more streams.
constexpr int kStripBytes = 2 << 20;

struct Strip
{
    int firstRow = 0;
    int rowCount = 0;
    bool last = false;
    QByteArray deflated;
    uLong adler = 1;
    bool ok = false;
};

void putBigEndian(char *at, quint32 value)
{
    at[0] = char(value >> 24);
    at[1] = char(value >> 16);
    at[2] = char(value >> 8);
    at[3] = char(value);
}

// One chunk, its data given in pieces so that the large ones are not joined first.
void appendChunk(QByteArray &png, const char *type, std::initializer_list<QByteArray> pieces)
{
    qint64 length = 0;
    for (const QByteArray &piece : pieces)
        length += piece.size();
    char head[8];
    putBigEndian(head, quint32(length));
    memcpy(head + 4, type, 4);
    png.append(head, 8);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(type), 4);
    for (const QByteArray &piece : pieces) {
        png.append(piece);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(piece.constData()), uInt(piece.size()));
    }
    char tail[4];
    putBigEndian(tail, quint32(crc));
    png.append(tail, 4);
}

// One row as PNG samples: R, G, B and, with alpha, A.
void packRow(const QImage &image, int y, bool alpha, uchar *out)
{
    const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    const int width = image.width();
    if (alpha) {
        for (int x = 0; x < width; ++x, out += 4) {
            const QRgb p = pixels[x];
            out[0] = uchar(qRed(p));
            out[1] = uchar(qGreen(p));
            out[2] = uchar(qBlue(p));
            out[3] = uchar(qAlpha(p));
        }
    } else {
        for (int x = 0; x < width; ++x, out += 3) {
            const QRgb p = pixels[x];
            out[0] = uchar(qRed(p));
            out[1] = uchar(qGreen(p));
            out[2] = uchar(qBlue(p));
        }
    }
}

// Filters the strip's rows with the "Up" filter (each byte less the byte above it: cheap, and on photos at this
// compression level as small as the adaptive choice) and deflates them as a piece of one zlib stream: raw
// deflate ending on a byte boundary (a sync flush) so that the next strip's piece follows it, the last strip
// ending the stream. The Adler-32 of the filtered bytes is combined by the caller.
void codeStrip(Strip &strip, const QImage &image, bool alpha, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return;
    try {
        const int rowBytes = image.width() * (alpha ? 4 : 3);
        std::vector<uchar> above(static_cast<size_t>(rowBytes), 0);
        std::vector<uchar> row(static_cast<size_t>(rowBytes));
        if (strip.firstRow > 0)
            packRow(image, strip.firstRow - 1, alpha, above.data());
        std::vector<uchar> filtered(size_t(strip.rowCount) * size_t(rowBytes + 1));
        uchar *out = filtered.data();
        for (int y = strip.firstRow; y < strip.firstRow + strip.rowCount; ++y) {
            packRow(image, y, alpha, row.data());
            *out++ = 2; // Up
            for (int i = 0; i < rowBytes; ++i)
                out[i] = uchar(row[size_t(i)] - above[size_t(i)]);
            out += rowBytes;
            row.swap(above);
        }
        if (isCancelled(cancel))
            return;
        strip.adler = adler32(adler32(0L, Z_NULL, 0), filtered.data(), uInt(filtered.size()));

        z_stream stream{};
        if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return;
        // The bound is for a finished stream; a sync flush adds an empty stored block instead of the end.
        strip.deflated.resize(int(deflateBound(&stream, uLong(filtered.size())) + 64));
        stream.next_in = filtered.data();
        stream.avail_in = uInt(filtered.size());
        stream.next_out = reinterpret_cast<Bytef *>(strip.deflated.data());
        stream.avail_out = uInt(strip.deflated.size());
        const int result = deflate(&stream, strip.last ? Z_FINISH : Z_SYNC_FLUSH);
        const bool whole = strip.last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
        strip.deflated.resize(strip.deflated.size() - int(stream.avail_out));
        strip.deflated.squeeze(); // the bound was for data that does not compress; all strips are kept till the end
        deflateEnd(&stream);
        strip.ok = whole && stream.avail_out > 0;
    } catch (const std::bad_alloc &) {
        strip.deflated.clear();
    }
}

// The profile's name in the PNG, a keyword that readers show at most: the names Qt gives the spaces it knows.
QByteArray profileName(const QColorSpace &space)
{
    const std::pair<QColorSpace::NamedColorSpace, const char *> known[] = {
        {QColorSpace::SRgb, "sRGB"},           {QColorSpace::SRgbLinear, "Linear sRGB"},
        {QColorSpace::AdobeRgb, "Adobe RGB"},  {QColorSpace::DisplayP3, "Display P3"},
        {QColorSpace::ProPhotoRgb, "ProPhoto RGB"}};
    for (const auto &entry : known) {
        if (space == QColorSpace(entry.first))
            return QByteArray(entry.second);
    }
    return QByteArrayLiteral("ICC Profile");
}

QImage turned(const QImage &image, int rotation)
{
    if (image.isNull() || rotation % 360 == 0)
        return image;
    return image.transformed(QTransform().rotate(rotation));
}

struct Coded
{
    QByteArray png;
    QByteArray jpeg;
};

// The copy waiting for its bytes, if any: a later copy or any change of the clipboard sets it.
CancelFlag &pendingCopy()
{
    static CancelFlag pending;
    return pending;
}

// The outer job of each copy runs here, one at a time, so that a copy never waits behind the decodes of the
// global pool to start; its strips go to the global pool. The application deletes its pools before it goes.
QThreadPool *copyPool()
{
    QCoreApplication *application = QCoreApplication::instance();
    const QString name = QStringLiteral("viewerClipboardPool");
    if (auto *pool = application->findChild<QThreadPool *>(name, Qt::FindDirectChildrenOnly))
        return pool;
    auto *pool = new QThreadPool(application);
    pool->setObjectName(name);
    pool->setMaxThreadCount(1);
    // A change of the clipboard made by anybody after a copy was asked for is newer than that copy.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, pool, [](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            cancel(pendingCopy());
    });
    return pool;
}

} // namespace

QByteArray encodePng(const QImage &source, const CancelFlag &cancel)
{
    std::function<void()> hook;
    {
        QMutexLocker locked(&codingHookLock());
        hook = codingHook();
    }
    if (hook)
        hook();
    if (source.isNull() || isCancelled(cancel))
        return {};
    try {
        const bool alpha = source.hasAlphaChannel();
        const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        const QImage image = source.format() == format ? source : source.convertToFormat(format);
        if (image.isNull())
            return {};
        const int width = image.width();
        const int height = image.height();
        const qint64 rowBytes = qint64(width) * (alpha ? 4 : 3) + 1;
        if (rowBytes > std::numeric_limits<int>::max() / 2)
            return {};

        const int stripRows = int(qBound<qint64>(1, kStripBytes / rowBytes, height));
        std::vector<Strip> strips;
        for (int first = 0; first < height; first += stripRows) {
            Strip strip;
            strip.firstRow = first;
            strip.rowCount = qMin(stripRows, height - first);
            strips.push_back(strip);
        }
        strips.back().last = true;
        const auto code = [&](Strip &strip) { codeStrip(strip, image, alpha, cancel); };
        if (strips.size() == 1)
            code(strips.front());
        else
            QtConcurrent::blockingMap(strips, code); // this thread takes strips too
        if (isCancelled(cancel))
            return {};

        qint64 deflated = 0;
        uLong adler = 1;
        for (const Strip &strip : strips) {
            if (!strip.ok)
                return {};
            deflated += strip.deflated.size();
            adler = &strip == &strips.front() ? strip.adler
                                              : adler32_combine(adler, strip.adler, z_off_t(strip.rowCount * rowBytes));
        }

        QByteArray png;
        png.reserve(int(qMin<qint64>(deflated + 64 * qint64(strips.size()) + 4096, std::numeric_limits<int>::max())));
        png.append("\x89PNG\r\n\x1a\n", 8);
        QByteArray header(13, '\0');
        putBigEndian(header.data(), quint32(width));
        putBigEndian(header.data() + 4, quint32(height));
        header[8] = 8;                 // bits a sample
        header[9] = char(alpha ? 6 : 2); // RGBA or RGB
        appendChunk(png, "IHDR", {header});

        const QColorSpace space = image.colorSpace();
        if (space.isValid()) {
            const QByteArray profile = space.iccProfile();
            if (!profile.isEmpty()) {
                QByteArray packed(int(compressBound(uLong(profile.size()))), '\0');
                uLongf packedSize = uLongf(packed.size());
                if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                              reinterpret_cast<const Bytef *>(profile.constData()), uLong(profile.size()),
                              Z_BEST_COMPRESSION)
                    == Z_OK) {
                    packed.resize(int(packedSize));
                    appendChunk(png, "iCCP", {profileName(space) + QByteArray(2, '\0'), packed});
                }
            }
        }
        if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0) {
            QByteArray resolution(9, '\0');
            putBigEndian(resolution.data(), quint32(qMax(0, image.dotsPerMeterX())));
            putBigEndian(resolution.data() + 4, quint32(qMax(0, image.dotsPerMeterY())));
            resolution[8] = 1; // per metre
            appendChunk(png, "pHYs", {resolution});
        }

        // One zlib stream over all strips: its two-byte header (deflate, 32 KiB window, fastest) before the
        // first piece, the Adler-32 of all filtered bytes after the last.
        char check[4];
        putBigEndian(check, quint32(adler));
        for (Strip &strip : strips) {
            const QByteArray before = &strip == &strips.front() ? QByteArray("\x78\x01", 2) : QByteArray();
            const QByteArray after = strip.last ? QByteArray(check, 4) : QByteArray();
            appendChunk(png, "IDAT", {before, strip.deflated, after});
            strip.deflated.clear();
        }
        appendChunk(png, "IEND", {});
        return png;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

bool showsAsDecoded(const QByteArray &jpeg)
{
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8 || uchar(jpeg[2]) != 0xFF)
        return false;
    QBuffer device;
    device.setData(jpeg);
    if (!device.open(QIODevice::ReadOnly))
        return false;
    bool plain = true;
    int components = 0;
    const auto visit = [&](const jpeg_markers::Segment &segment) {
        const uchar m = segment.marker;
        if (m == 0xE1 || m == 0xE2) {
            QByteArray payload;
            if (!jpeg_markers::readPayload(device, segment, &payload))
                return jpeg_markers::Step::Fail;
            if (m == 0xE2 && payload.startsWith(QByteArray("ICC_PROFILE\0", 12)))
                plain = false;
            if (m == 0xE1 && payload.startsWith(QByteArray("Exif\0\0", 6)) && parseExifSegment(payload).orientation > 1)
                plain = false;
        } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            QByteArray payload;
            if (segment.payloadSize < 6 || !jpeg_markers::readPayload(device, segment, &payload))
                return jpeg_markers::Step::Fail;
            components = uchar(payload[5]);
        }
        return plain ? jpeg_markers::Step::Next : jpeg_markers::Step::Stop;
    };
    if (jpeg_markers::walk(device, CancelFlag(), visit) != jpeg_markers::End::StartOfScan || !plain)
        return false;
    if (components != 1 && components != 3)
        return false;
    return jpeg_markers::imageEnd(device, CancelFlag()) == jpeg.size();
}

QMimeData *readyMimeData(const QByteArray &png, const QByteArray &jpeg)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    if (!jpeg.isEmpty())
        data->setData(QStringLiteral("image/jpeg"), jpeg);
    return data;
}

CancelFlag copy(QObject *owner, Picture picture, std::function<void(bool copied)> done)
{
    QThreadPool *pool = copyPool();
    cancel(pendingCopy());
    const CancelFlag token = makeCancelFlag();
    pendingCopy() = token;

    auto *watcher = new QFutureWatcher<Coded>(owner);
    QObject::connect(watcher, &QFutureWatcher<Coded>::finished, owner, [watcher, token, done = std::move(done)] {
        const Coded coded = watcher->result();
        watcher->deleteLater();
        if (isCancelled(token))
            return;
        if (pendingCopy() == token)
            pendingCopy().reset();
        if (coded.png.isEmpty()) {
            if (done)
                done(false);
            return;
        }
        QGuiApplication::clipboard()->setMimeData(readyMimeData(coded.png, coded.jpeg), QClipboard::Clipboard);
        if (done)
            done(true);
    });
    watcher->setFuture(QtConcurrent::run(pool, [picture = std::move(picture), token] {
        Coded coded;
        if (isCancelled(token))
            return coded;
        try {
            coded.png = encodePng(turned(picture.image, picture.rotation), token);
        } catch (const std::bad_alloc &) {
            coded.png.clear();
        }
        if (!coded.png.isEmpty() && picture.rotation % 360 == 0 && !picture.fileBytes.isEmpty()
            && showsAsDecoded(picture.fileBytes))
            coded.jpeg = picture.fileBytes;
        return coded;
    }));
    return token;
}

void setCodingHookForTesting(std::function<void()> hook)
{
    QMutexLocker locked(&codingHookLock());
    codingHook() = std::move(hook);
}

} // namespace clipboard_image
