#include "media/imagedecode.h"

#include "media/decodegeometry.h"
#include "media/heifdecode.h"
#include "media/imagepixelcache.h"
#include "media/jpegmarkers.h"
#include "media/livparchive.h"
#include "media/motionphoto.h"
#include "media/pngchunks.h"
#include "media/pngwholedecode.h"
#include "media/streamingpng.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <utility>

namespace {

constexpr int kJpegRegionLimit = 32768;

LoadedImage streamedPng(const QString &path, int maxDimension, const QRect &rect, bool allowPixelCache,
                        const CancelFlag &cancel)
{
    LoadedImage result;
    loadStreamingPngRegion(result, path, maxDimension, rect, allowPixelCache, cancel);
    return result;
}

// Qt's JPEG reader shows the missing rows of a cut-off file as grey and reports success.
bool jpegTruncated(const QString &path, const CancelFlag &cancel)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && jpeg_markers::imageDataTruncated(file, cancel);
}

bool startsWithFtyp(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.mid(4, 4) == "ftyp";
}

LoadedImage loadSvgImage(const QString &path, int maxDimension, qint64 byteBudget)
{
    LoadedImage result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.svgData = file.readAll();
    QSvgRenderer renderer(result.svgData);
    if (!renderer.isValid()) {
        result.error = QStringLiteral("Invalid SVG document");
        return result;
    }
    QSize size = renderer.defaultSize();
    if (size.width() < 1 || size.height() < 1) {
        const QSizeF viewBox = renderer.viewBoxF().size();
        size = QSize(int(std::round(viewBox.width())), int(std::round(viewBox.height())));
    }
    result.sourceSize = size;
    if (size.width() < 1 || size.height() < 1) {
        result.error = QStringLiteral("SVG has no valid dimensions");
        return result;
    }
    const int limit = qMin(maxDimension, decode_geometry::budgetSide(byteBudget));
    const QSize target = decode_geometry::shrinkToFit(size, limit);
    result.downscaled = target != size;
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        result.error = QStringLiteral("Cannot allocate SVG preview");
        return result;
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, target.width(), target.height()));
    painter.end();
    result.image = image;
    return result;
}

LoadedImage loadLivpImage(const QString &path, int maxDimension, qint64 byteBudget, bool allowPixelCache,
                          const CancelFlag &cancel)
{
    LoadedImage result;
    const LivpArchive archive = readLivpArchive(path, cancel, &result.error);
    if (archive.photo.uncompressedSize < 1 || archive.movie.uncompressedSize < 1)
        return result;

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvex-livp-XXXXXX"));
    if (!folder.isValid()) {
        result.error = QStringLiteral("Cannot create LIVP temporary directory");
        return result;
    }
    const QString coverPath = folder.filePath(QStringLiteral("cover.") + archive.photo.suffix);
    if (!extractLivpEntry(path, archive, archive.photo, coverPath, cancel, &result.error))
        return result;

    result = loadViewerImage(coverPath, maxDimension, byteBudget, allowPixelCache, cancel);
    if (!result.image.isNull())
        result.motion = probeLivpMotionPhoto(path, archive, coverPath, cancel);

    const QFileInfo now(path);
    if (isCancelled(cancel) || now.size() != archive.size
        || now.lastModified().toMSecsSinceEpoch() != archive.modifiedMs)
        return LoadedImage();
    return result;
}

LoadedImage loadReaderImage(const QString &path, int maxDimension, qint64 byteBudget, bool allowPixelCache,
                            const CancelFlag &cancel)
{
    LoadedImage result;
    QImageReader reader(path, QByteArray());
    reader.setAutoTransform(true);
    // Knowing the format needs only the signature; the size already makes Qt's reader go through the chunks.
    const QByteArray format = reader.format();
    if (format == "png") {
        result.error = pngChunkLengthError(path);
        if (!result.error.isEmpty()) {
            result.failureKind = LoadedImage::Damaged;
            return result;
        }
        if (pngMisreadByQt(path)) {
            // The streaming decoder reads it right, and keeps the full size within the maximum dimension.
            LoadedImage streamed = streamedPng(path, maxDimension, QRect(), allowPixelCache, cancel);
            if (!streamed.image.isNull() || isCancelled(cancel))
                return streamed;
        }
    }
    result.sourceSize = reader.size();
    if (format == "jpeg")
        result.motion = probeMotionPhoto(path, cancel);
    result.animated = reader.supportsAnimation() && reader.imageCount() != 1;

    const qint64 bytes = qint64(result.sourceSize.width()) * qint64(result.sourceSize.height()) * 4;
    bool scaled = false;
    if (byteBudget < bytes) {
        if (format == "png")
            return streamedPng(path, maxDimension, QRect(), allowPixelCache, cancel);
        if (!reader.supportsOption(QImageIOHandler::ScaledSize)) {
            result.error = QStringLiteral("This image is too large for a full decode");
            return result;
        }
        // A scaled read only ever shrinks: an image that already fits the box is read at its own size.
        if (qMax(result.sourceSize.width(), result.sourceSize.height()) > maxDimension) {
            reader.setScaledSize(decode_geometry::fitSquare(result.sourceSize, maxDimension));
            result.downscaled = true;
            scaled = true;
        }
    }
    const bool rotated = reader.transformation() & QImageIOHandler::TransformationRotate90;

    // A photo PNG spends most of Qt's read in zlib's inflate: read whole, it decodes several times faster.
    QImage read = format == "png" ? decodeWholePng(path, cancel) : QImage();
    if (read.isNull())
        read = reader.read();
    result.error = reader.errorString();
    if (isCancelled(cancel))
        return LoadedImage();
    // Handed over, not shared: tagging a shared image with its colour space would copy every pixel.
    result.image = viewerSrgbImage(std::move(read));
    if (rotated && scaled)
        result.sourceSize.transpose();
    if (result.image.isNull() && format == "png")
        return streamedPng(path, maxDimension, QRect(), allowPixelCache, cancel);
    if (!scaled && qMax(result.image.width(), result.image.height()) > maxDimension)
        result.scalingSource = result.image.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!result.image.isNull()) {
        result.error.clear();
        if (!scaled)
            result.sourceSize = result.image.size();
    }
    if (format == "jpeg" && jpegTruncated(path, cancel)) {
        // Shown like a cut-off PNG: the rows that arrived, marked incomplete.
        if (result.image.isNull())
            result.failureKind = LoadedImage::Damaged;
        else
            result.partial = true;
        result.error = QStringLiteral("Incomplete JPEG data");
    }
    return result;
}

} // namespace

QStringList nativeImageSuffixes()
{
    return {QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("hif"), QStringLiteral("avif"),
            QStringLiteral("livp")};
}

bool isNativeImageFile(const QString &path)
{
    return nativeImageSuffixes().contains(QFileInfo(path).suffix().toLower());
}

LoadedImage loadViewerImage(const QString &path, int maxDimension, qint64 byteBudget, bool allowPixelCache,
                            const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return LoadedImage();
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("livp"), Qt::CaseInsensitive) == 0)
        return loadLivpImage(path, maxDimension, byteBudget, allowPixelCache, cancel);

    if (isNativeImageFile(path) && startsWithFtyp(path)) {
        LoadedImage result = loadHeifImage(path, maxDimension, byteBudget, cancel);
        if (!result.image.isNull())
            result.motion = probeMotionPhoto(path, cancel);
        return result;
    }

    const int clamped = decode_geometry::clampDimension(maxDimension);
    if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return loadSvgImage(path, clamped, byteBudget);
    return loadReaderImage(path, clamped, byteBudget, allowPixelCache, cancel);
}

LoadedImage loadReducedJpeg(const QString &path, const QSize &area, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return LoadedImage();
    QImageReader reader(path, QByteArray());
    reader.setAutoTransform(true);
    if (reader.format() != "jpeg")
        return LoadedImage();
    const QSize stored = reader.size();
    const bool rotated = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = rotated ? stored.transposed() : stored;
    const int eighths = decode_geometry::reducedJpegEighths(shown, area);
    if (eighths == 0)
        return LoadedImage();
    // At most the decoder's own output size, so that Qt has nothing left to rescale.
    reader.setScaledSize(QSize(qMax(1, stored.width() * eighths / 8), qMax(1, stored.height() * eighths / 8)));
    QImage read = reader.read();
    if (isCancelled(cancel) || read.isNull())
        return LoadedImage();
    LoadedImage result;
    result.image = viewerSrgbImage(std::move(read));
    result.sourceSize = shown;
    result.downscaled = true;
    return result;
}

LoadedImage loadFirstLook(const QString &path, const QSize &area, const CancelFlag &cancel)
{
    if (!isNativeImageFile(path) || !startsWithFtyp(path))
        return loadReducedJpeg(path, area, cancel);
    LoadedImage look = loadHeifThumbnail(path, cancel);
    // The canvas shows a small picture at its own size; a thumbnail stands for the whole photo and is
    // enlarged to the size at which the photo itself will fill the canvas.
    const QSize shown = look.sourceSize.scaled(area, Qt::KeepAspectRatio).boundedTo(look.sourceSize);
    if (!look.image.isNull() && shown.width() > look.image.width())
        look.image = look.image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return look;
}

LoadedImage loadViewerImageRegion(const QString &path, const QRect &sourceRect, int maxDimension, const CancelFlag &cancel)
{
    LoadedImage result;
    if (isCancelled(cancel))
        return result;
    const int clamped = decode_geometry::clampDimension(maxDimension);
    QImageReader reader(path, QByteArray());
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (format == "png")
        return streamedPng(path, clamped, sourceRect, false, cancel);
    if (format != "jpeg" || !reader.supportsOption(QImageIOHandler::ClipRect)
        || reader.transformation() != QImageIOHandler::TransformationNone) {
        result.error = QStringLiteral("Source region loading is unavailable for this format/orientation");
        return result;
    }

    result.sourceSize = reader.size();
    const QRect bounds(QPoint(0, 0), result.sourceSize);
    const QRect region = sourceRect.intersected(bounds);
    if (region.isEmpty())
        return result;

    QRect aligned = region;
    bool scaled = false;
    if (qMax(region.width(), region.height()) > clamped) {
        const int left = region.left() / 8 * 8;
        const int top = region.top() / 8 * 8;
        const qint64 right = (qint64(region.right()) / 8 + 1) * 8;   // exclusive
        const qint64 bottom = (qint64(region.bottom()) / 8 + 1) * 8; // exclusive
        if (qMax(right - left, bottom - top) > kJpegRegionLimit) {
            result.error = QStringLiteral("JPEG detail exceeds the bounded decoder region");
            return result;
        }
        aligned = QRect(left, top, int(right - left), int(bottom - top));
        reader.setScaledSize(decode_geometry::fitSquare(aligned.size(), clamped));
        scaled = true;
    }
    reader.setClipRect(aligned);

    QImage image = viewerSrgbImage(reader.read());
    if (scaled && !image.isNull()) {
        const QRect decoded = aligned.intersected(bounds);
        const double fx = double(image.width()) / decoded.width();
        const double fy = double(image.height()) / decoded.height();
        QImage cut(decode_geometry::fitSquare(region.size(), clamped), image.format());
        cut.setColorSpace(image.colorSpace());
        if (!cut.isNull()) {
            cut.fill(Qt::transparent);
            QPainter painter(&cut);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF from(fx * (region.left() - decoded.left()), fy * (region.top() - decoded.top()),
                              fx * region.width(), fy * region.height());
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(cut.size())), image, from);
            painter.end();
        }
        image = cut;
    }
    if (isCancelled(cancel))
        return LoadedImage();
    result.image = image;
    if (image.isNull())
        result.error = reader.errorString();
    return result;
}
