/*
 * Loads pictures for the viewer, choosing a decoder by suffix and then by the format found in the
 * file. loadViewerImage sends LIVP archives, HEIF files and SVGs to their own loaders and the rest
 * to loadReaderImage, where JPEG and PNG try dedicated decoders with Qt's reader behind them. The
 * other entry points give a fast first look, stored pixels, a JPEG at a chosen size or whole, and
 * a region for zooming. Many JPEG requests carry a plan that settles the decode size once the
 * header is known and leaves its findings in the caller's variables. Cancellation is tested
 * between steps and gives an empty record or null image, without an error text.
 */
#include "media/imagedecode.h"

#include "media/decodegeometry.h"
#include "media/heifdecode.h"
#include "media/imagepixelcache.h"
#include "media/jpegdecode.h"
#include "media/jpegmarkers.h"
#include "media/livparchive.h"
#include "media/motionphoto.h"
#include "media/pngchunks.h"
#include "media/pngcicp.h"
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

// Longest side, in source pixels, of a JPEG region that is accepted for decoding; it is tested
// before any reduction.
constexpr int kJpegRegionLimit = 32768;

// The callers here pass an empty `rect` when they want the whole picture.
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
    // The first four bytes hold the size of the leading box and the next four its type. Testing
    // the content lets a file with a HEIF suffix but other data go to a different decoder.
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
    // The source text stays in the record even when parsing or sizing fails below.
    result.svgData = file.readAll();
    QSvgRenderer renderer(result.svgData);
    if (!renderer.isValid()) {
        result.error = QStringLiteral("Invalid SVG document");
        return result;
    }
    QSize size = renderer.defaultSize();
    // A document without a usable default size takes the size of its viewBox, rounded to whole
    // pixels.
    if (size.width() < 1 || size.height() < 1) {
        const QSizeF viewBox = renderer.viewBoxF().size();
        size = QSize(int(std::round(viewBox.width())), int(std::round(viewBox.height())));
    }
    result.sourceSize = size;
    if (size.width() < 1 || size.height() < 1) {
        result.error = QStringLiteral("SVG has no valid dimensions");
        return result;
    }
    // The smaller of the two limits wins, so a tight budget shrinks the rendering even when
    // maxDimension would allow more.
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
    // Painting has to end before the image is handed on, so that the record does not take it from
    // an active painter.
    painter.end();
    result.image = image;
    return result;
}

LoadedImage loadLivpImage(const QString &path, int maxDimension, qint64 byteBudget, bool allowPixelCache,
                          const CancelFlag &cancel, DecodePurpose purpose)
{
    LoadedImage result;
    const LivpArchive archive = readLivpArchive(path, cancel, &result.error);
    // A LIVP needs both parts; with either one missing the record holds just what readLivpArchive
    // put into its error.
    if (archive.photo.uncompressedSize < 1 || archive.movie.uncompressedSize < 1)
        return result;

    // The folder and the cover in it vanish when this function returns, so whatever reads
    // coverPath must be done before then.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvex-livp-XXXXXX"));
    if (!folder.isValid()) {
        result.error = QStringLiteral("Cannot create LIVP temporary directory");
        return result;
    }
    // The entry's suffix is kept because loadViewerImage picks the decoder by it.
    const QString coverPath = folder.filePath(QStringLiteral("cover.") + archive.photo.suffix);
    if (!extractLivpEntry(path, archive, archive.photo, coverPath, cancel, &result.error))
        return result;

    // This replaces the whole record, so the motion data has to be set afterwards.
    result = loadViewerImage(coverPath, maxDimension, byteBudget, allowPixelCache, cancel, purpose);
    if (!result.image.isNull())
        result.motion = probeLivpMotionPhoto(path, archive, coverPath, cancel);

    // The archive is read in several passes. If the file's size or modification time no longer
    // matches what was recorded for it, the parts may come from different contents, and the result
    // is dropped.
    const QFileInfo now(path);
    if (isCancelled(cancel) || now.size() != archive.size
        || now.lastModified().toMSecsSinceEpoch() != archive.modifiedMs)
        return LoadedImage();
    return result;
}

// The largest IDCT reduction of the stored picture whose shown size fits the box (the whole picture when it
// fits already): one pass of the decoder straight into the display format, with no full-size buffer and no
// smooth downscale after it. Zooming in past it decodes sharp regions of the file (detail decoding).
QSize storedSizeWithinBox(const jpeg_decode::Header &header, int maxDimension)
{
    // Comparing stored sides works for turned pictures too, since a quarter turn leaves the longer
    // side as long as it was.
    const QSize stored = header.storedSize;
    if (qMax(stored.width(), stored.height()) <= maxDimension)
        return stored;
    // Tries 7/8 down to 2/8, rounding sizes up. A 4000x3000 picture with a limit of 2048 fails at
    // 3500, 3000 and 2500 and stops at 4/8 with 2000x1500.
    for (int m = 7; m > 1; --m) {
        const QSize out((stored.width() * qint64(m) + 7) / 8, (stored.height() * qint64(m) + 7) / 8);
        if (qMax(out.width(), out.height()) <= maxDimension)
            return out;
    }
    // One eighth is the smallest reduction, returned even when it is still over the limit;
    // loadJpegImage then scales the rest of the way.
    return QSize((stored.width() + 7) / 8, (stored.height() + 7) / 8);
}

// JPEGs through libjpeg-turbo. `handled` is false when the decoder could not read the file at all, so that
// Qt's reader gets its turn (and gives its own error text for a broken file).
LoadedImage loadJpegImage(const QString &path, int maxDimension, qint64 byteBudget, DecodePurpose purpose,
                          const CancelFlag &cancel, bool *handled)
{
    LoadedImage result;
    *handled = true;
    result.motion = probeMotionPhoto(path, cancel);
    bool whole = false;
    QSize box;
    jpeg_decode::Request request;
    // Runs inside decode() once the header is read, and sets `box` and `whole` for the steps after
    // the decode. It captures locals by reference, so the request must not outlive this function.
    request.plan = [&](const jpeg_decode::Header &header, jpeg_decode::Request &wanted) {
        const QSize shown = header.shownSize();
        const bool larger = qMax(shown.width(), shown.height()) > maxDimension;
        box = larger ? decode_geometry::fitSquare(shown, maxDimension) : shown;
        // For display the byte budget is not consulted and `whole` stays false: the picture is
        // reduced to the box even if all of it would fit.
        if (purpose == DecodePurpose::Display) {
            wanted.minimumSize = storedSizeWithinBox(header, maxDimension);
            return true;
        }
        // Within the budget the whole picture; beyond it the smallest eighth that covers the box.
        whole = byteBudget >= qint64(shown.width()) * shown.height() * 4 || !larger;
        // minimumSize is in stored axes, while the box is in shown ones. Orientations 5 and above
        // swap width and height, so the box is turned back for them.
        wanted.minimumSize = whole ? header.storedSize : (header.orientation >= 5 ? box.transposed() : box);
        return true;
    };
    // The tests after this run from specific to general. The refusals below also come without a
    // usable picture, so testing for a null image first would pass them to Qt's reader.
    jpeg_decode::Result decoded = jpeg_decode::decode(path, request, cancel);
    if (decoded.cancelled || isCancelled(cancel))
        return LoadedImage();
    if (decoded.image.isNull() && decoded.unsupportedPrecision != 0) {
        // Qt's reader, built on the same library, cannot read it either.
        LoadedImage failure;
        failure.error = jpeg_decode::precisionError(decoded.unsupportedPrecision);
        failure.failureKind = LoadedImage::Unsupported;
        return failure;
    }
    if (decoded.overdeclared || decoded.tooLarge) {
        // Damaged, or beyond what a decode may take, and not handed to Qt's reader, which would allocate what the
        // frame declares. A too large one is told by its text ("too large"), as other decoders tell theirs.
        LoadedImage failure;
        failure.error = decoded.error;
        failure.failureKind = decoded.overdeclared ? LoadedImage::Damaged : LoadedImage::Unspecified;
        return failure;
    }
    if (decoded.image.isNull()) {
        *handled = false;
        return LoadedImage();
    }
    result.sourceSize = decoded.header.shownSize();
    QImage image = std::move(decoded.image);
    // Beyond the box (a tiny thumbnail box, or a reduced read for the pixels): a smooth scale to fit it.
    if (!whole && image.size() != box && qMax(image.width(), image.height()) > maxDimension)
        image = image.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Compared after any scaling and in shown axes, so both the decoder's reduction and the smooth
    // scale count.
    result.downscaled = image.size() != result.sourceSize;
    result.image = viewerSrgbImage(std::move(image));
    // The full picture stays in `image`, and a copy that fits the box goes beside it.
    if (whole && qMax(result.image.width(), result.image.height()) > maxDimension)
        result.scalingSource = result.image.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (decoded.truncated) {
        // Shown like a cut-off PNG: the rows that arrived, marked incomplete.
        result.partial = true;
        result.error = QStringLiteral("Incomplete JPEG data");
    } else if (decoded.stoppedEarly) {
        // Unlike a truncated file, this one gets neither the partial mark nor an error text.
        result.dataStopsEarly = true;
    }
    return result;
}

LoadedImage loadReaderImage(const QString &path, int maxDimension, qint64 byteBudget, bool allowPixelCache,
                            const CancelFlag &cancel, DecodePurpose purpose)
{
    LoadedImage result;
    QImageReader reader(path, QByteArray());
    reader.setAutoTransform(true);
    // Knowing the format needs only the signature; the size already makes Qt's reader go through the chunks.
    const QByteArray format = reader.format();
    if (format == "jpeg") {
        // When the JPEG decoder could not read the file, the code falls through and Qt's reader
        // handles it like any other format.
        bool handled = false;
        LoadedImage jpeg = loadJpegImage(path, maxDimension, byteBudget, purpose, cancel, &handled);
        if (handled)
            return jpeg;
    }
    bool misreadByQt = false;
    if (format == "png") {
        // Tested before reader.size() below, which would already walk through the damaged chunks.
        result.error = pngChunkLengthError(path);
        if (!result.error.isEmpty()) {
            result.failureKind = LoadedImage::Damaged;
            return result;
        }
        misreadByQt = pngMisreadByQt(path);
    }
    result.sourceSize = reader.size();
    if (format == "jpeg")
        result.motion = probeMotionPhoto(path, cancel);
    // Qt returns a count of 0 when it cannot tell the number of frames, so that counts as animated
    // too.
    result.animated = reader.supportsAnimation() && reader.imageCount() != 1;

    // Four bytes a pixel, multiplied in 64 bits: 40000x30000 pixels need 4.8 billion bytes, more
    // than an int holds.
    const qint64 bytes = qint64(result.sourceSize.width()) * qint64(result.sourceSize.height()) * 4;
    bool scaled = false;
    if (byteBudget < bytes) {
        if (format == "png")
            return streamedPng(path, maxDimension, QRect(), allowPixelCache, cancel);
        // Without a scaled read the reader would have to allocate the full size, so the file is
        // refused.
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
    // Rotate90 is a flag contained in every transformation with a quarter turn, the 270-degree one
    // included, so this single test finds those that swap width and height.
    const bool rotated = reader.transformation() & QImageIOHandler::TransformationRotate90;

    // A photo PNG spends most of Qt's read in zlib's inflate: read whole, it decodes several times faster.
    QImage read = format == "png" ? decodeWholePng(path, cancel) : QImage();
    if (read.isNull() && misreadByQt && !isCancelled(cancel)) {
        // The streaming decoder reads it right, and keeps the full size within the maximum dimension.
        LoadedImage streamed = streamedPng(path, maxDimension, QRect(), allowPixelCache, cancel);
        if (!streamed.image.isNull() || isCancelled(cancel))
            return streamed;
    }
    // Reached by formats other than PNG, and by PNGs that the decoders above did not deliver.
    if (read.isNull()) {
        read = reader.read();
        // Qt's reader does not know cICP.
        if (format == "png")
            read = pngReaderImageToSrgb(path, std::move(read), cancel);
    }
    // Taken whatever the outcome; it is cleared below once there is a picture.
    result.error = reader.errorString();
    if (isCancelled(cancel))
        return LoadedImage();
    // Handed over, not shared: tagging a shared image with its colour space would copy every pixel.
    result.image = viewerSrgbImage(std::move(read));
    // reader.size() gives the size before the turn. For a scaled read it is the sole record of the
    // full size, so its sides are swapped here; an unscaled read takes the size of the turned
    // image below.
    if (rotated && scaled)
        result.sourceSize.transpose();
    // Last resort for a PNG: the streaming decoder's record replaces this one, error text
    // included.
    if (result.image.isNull() && format == "png")
        return streamedPng(path, maxDimension, QRect(), allowPixelCache, cancel);
    if (!scaled && qMax(result.image.width(), result.image.height()) > maxDimension)
        result.scalingSource = result.image.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!result.image.isNull()) {
        result.error.clear();
        if (!scaled)
            result.sourceSize = result.image.size();
    }
    // Has to follow the block above, which clears the error for any picture that was read.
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

// A region of a JPEG in shown (oriented) pixels: only the stored rectangle under it is decoded, reduced in
// the IDCT as far as the target allows, then turned as the file says and brought to exactly the fitted size.
LoadedImage loadJpegRegion(const QString &path, const QRect &sourceRect, int maxDimension, const CancelFlag &cancel,
                           bool *handled)
{
    *handled = true;
    LoadedImage result;
    QRect region;
    QSize target;
    bool tooLarge = false;
    jpeg_decode::Request request;
    request.plan = [&](const jpeg_decode::Header &header, jpeg_decode::Request &wanted) {
        const QSize shown = header.shownSize();
        result.sourceSize = shown;
        // The part of the request outside the picture is cut off; nothing left makes the plan
        // decline, which ends in a record without image or error.
        region = sourceRect.intersected(QRect(QPoint(0, 0), shown));
        if (region.isEmpty())
            return false;
        if (qMax(region.width(), region.height()) > kJpegRegionLimit) {
            tooLarge = true;
            return false;
        }
        target = decode_geometry::shrinkToFit(region.size(), maxDimension);
        wanted.region = jpeg_decode::storedRect(region, header.storedSize, header.orientation);
        // The reduction applies to the whole stored picture: the region shrinks with it.
        const QSize stored = header.storedSize;
        const QSize storedTarget = header.orientation >= 5 ? target.transposed() : target;
        const QSize storedRegion = wanted.region.size();
        // Scales the full stored size by target over region, rounded up so that the reduced region
        // does not fall short of the target. With 8000 stored pixels, a region 2000 wide and a
        // target of 1000, it asks for 4000, half size.
        wanted.minimumSize = QSize(int((qint64(stored.width()) * storedTarget.width() + storedRegion.width() - 1) / storedRegion.width()),
                                   int((qint64(stored.height()) * storedTarget.height() + storedRegion.height() - 1) / storedRegion.height()));
        return true;
    };
    jpeg_decode::Result decoded = jpeg_decode::decode(path, request, cancel);
    if (decoded.cancelled || isCancelled(cancel))
        return LoadedImage();
    // Must come before the `declined` test: the plan returns false for an oversized region too,
    // and the error text would be lost.
    if (tooLarge) {
        result.error = QStringLiteral("JPEG detail exceeds the bounded decoder region");
        return result;
    }
    if (decoded.declined)
        return result; // an empty region: no image and no error
    if (decoded.overdeclared || decoded.tooLarge) {
        result.error = decoded.error;
        return result;
    }
    if (decoded.image.isNull()) {
        *handled = false;
        return LoadedImage();
    }
    QImage image = std::move(decoded.image);
    // The decoder reduces in fixed steps, so its result can be larger than the target.
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.image = viewerSrgbImage(std::move(image));
    return result;
}

} // namespace

QStringList nativeImageSuffixes()
{
    // Lower case and without the dot, as isNativeImageFile compares them. "livp" is in the list
    // although it is an archive, so a match does not yet mean HEIF content.
    return {QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("hif"), QStringLiteral("avif"),
            QStringLiteral("livp")};
}

bool isNativeImageFile(const QString &path)
{
    return nativeImageSuffixes().contains(QFileInfo(path).suffix().toLower());
}

LoadedImage loadViewerImage(const QString &path, int maxDimension, qint64 byteBudget, bool allowPixelCache,
                            const CancelFlag &cancel, DecodePurpose purpose)
{
    if (isCancelled(cancel))
        return LoadedImage();
    const QString suffix = QFileInfo(path).suffix();
    // Passes maxDimension on unclamped; the nested loadViewerImage call for the cover does the
    // clamping where its decoder needs it.
    if (suffix.compare(QLatin1String("livp"), Qt::CaseInsensitive) == 0)
        return loadLivpImage(path, maxDimension, byteBudget, allowPixelCache, cancel, purpose);

    // Both tests must pass. A file with a HEIF suffix but no ftyp box goes on to loadReaderImage,
    // which looks at its content.
    if (isNativeImageFile(path) && startsWithFtyp(path)) {
        LoadedImage result = loadHeifImage(path, maxDimension, byteBudget, cancel);
        if (!result.image.isNull())
            result.motion = probeMotionPhoto(path, cancel);
        return result;
    }

    const int clamped = decode_geometry::clampDimension(maxDimension);
    if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return loadSvgImage(path, clamped, byteBudget);
    return loadReaderImage(path, clamped, byteBudget, allowPixelCache, cancel, purpose);
}

QImage loadStoredPixels(const QString &path, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return QImage();
    if (isNativeImageFile(path)) {
        // No fallback here, unlike loadViewerImage: a native suffix without an ftyp box gives a
        // null image.
        if (!startsWithFtyp(path))
            return QImage();
        return loadHeifStoredPixels(path, cancel);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() || isCancelled(cancel))
        return QImage();
    // Saved before the layout change and set again after it, so the pixels stay tagged with the
    // file's own colour space and are not converted to sRGB.
    const QColorSpace space = image.colorSpace();
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    image = std::move(image).convertToFormat(format);
    image.setColorSpace(space);
    return image;
}

LoadedImage loadReducedJpeg(const QString &path, const QSize &area, const CancelFlag &cancel)
{
    if (isCancelled(cancel))
        return LoadedImage();
    jpeg_decode::Request request;
    request.plan = [area](const jpeg_decode::Header &header, jpeg_decode::Request &wanted) {
        // Zero eighths means that no reduction suits this area; the plan declines and the caller
        // gets an empty record.
        const int eighths = decode_geometry::reducedJpegEighths(header.shownSize(), area);
        if (eighths == 0)
            return false;
        const QSize stored = header.storedSize;
        // Rounded down, so that the request does not pass the chosen eighth: 4001 pixels at 4/8
        // ask for 2000, which the 2001 of that step covers. The floor of 1 keeps tiny pictures
        // from asking for 0.
        wanted.minimumSize = QSize(qMax(1, stored.width() * eighths / 8), qMax(1, stored.height() * eighths / 8));
        return true;
    };
    jpeg_decode::Result decoded = jpeg_decode::decode(path, request, cancel);
    if (isCancelled(cancel) || decoded.image.isNull())
        return LoadedImage();
    LoadedImage result;
    result.image = viewerSrgbImage(std::move(decoded.image));
    result.sourceSize = decoded.header.shownSize();
    result.downscaled = true;
    return result;
}

QImage loadJpegAtSize(const QString &path, const QSize &storedSize, const CancelFlag &cancel, bool *refused)
{
    // Set before the early returns, so the caller can read it on every path.
    if (refused)
        *refused = false;
    if (isCancelled(cancel) || storedSize.isEmpty())
        return QImage();
    jpeg_decode::Request request;
    request.minimumSize = storedSize;
    // storedSize is in stored axes, so the scaling has to happen before the turn; oriented()
    // applies the turn at the end.
    request.applyOrientation = false;
    jpeg_decode::Result decoded = jpeg_decode::decode(path, request, cancel);
    // Tells a file that the decoder declined to take on from one that merely failed or was
    // cancelled, as those also give a null image.
    if (refused)
        *refused = decoded.overdeclared || decoded.tooLarge;
    if (isCancelled(cancel) || decoded.image.isNull())
        return QImage();
    QImage image = std::move(decoded.image);
    if (image.size() != storedSize)
        image = image.scaled(storedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return viewerSrgbImage(jpeg_decode::oriented(std::move(image), decoded.header.orientation));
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

LoadedImage loadWholeJpeg(const QString &path, qint64 maxPixels, int threads, const CancelFlag &cancel)
{
    LoadedImage result;
    if (isCancelled(cancel))
        return result;
    {
        // The block closes the file before decodeWhole opens the path itself. A file that does not
        // open or is no JPEG gives an empty record without an error, so the caller cannot tell the
        // two apart.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !jpeg_decode::isJpeg(file.peek(3)))
            return result;
    }
    // viewerSrgbImage goes in as the colour conversion, so the image that comes back is not
    // converted again below.
    jpeg_decode::Result decoded = jpeg_decode::decodeWhole(path, threads, maxPixels, viewerSrgbImage, cancel);
    if (decoded.cancelled || isCancelled(cancel))
        return LoadedImage();
    result.error = decoded.error;
    result.sourceSize = decoded.header.shownSize();
    result.image = std::move(decoded.image);
    return result;
}

LoadedImage loadViewerImageRegion(const QString &path, const QRect &sourceRect, int maxDimension, const CancelFlag &cancel)
{
    LoadedImage result;
    if (isCancelled(cancel))
        return result;
    const int clamped = decode_geometry::clampDimension(maxDimension);
    QImageReader reader(path, QByteArray());
    // Clipping works on stored pixels, so the reader must not turn the result; pictures with an
    // orientation are refused below.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    if (format == "png")
        return streamedPng(path, clamped, sourceRect, false, cancel);
    if (format == "jpeg") {
        bool handled = false;
        LoadedImage jpeg = loadJpegRegion(path, sourceRect, clamped, cancel, &handled);
        if (handled)
            return jpeg;
    }
    // PNG has returned by now, so what gets past this test is a JPEG that loadJpegRegion could not
    // read.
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
        // Widens the region to whole 8-pixel blocks, the unit in which JPEG is coded. A left edge
        // of 13 becomes 8, and an inclusive right edge of 100 becomes an exclusive 104. Regions
        // that fit the limit skip this and are clipped exactly.
        const int left = region.left() / 8 * 8;
        const int top = region.top() / 8 * 8;
        const qint64 right = (qint64(region.right()) / 8 + 1) * 8;   // exclusive
        const qint64 bottom = (qint64(region.bottom()) / 8 + 1) * 8; // exclusive
        if (qMax(right - left, bottom - top) > kJpegRegionLimit) {
            result.error = QStringLiteral("JPEG detail exceeds the bounded decoder region");
            return result;
        }
        aligned = QRect(left, top, int(right - left), int(bottom - top));
        // The scaled size belongs to the clipped block, not to the whole picture.
        reader.setScaledSize(decode_geometry::fitSquare(aligned.size(), clamped));
        scaled = true;
    }
    reader.setClipRect(aligned);

    QImage image = viewerSrgbImage(reader.read());
    if (scaled && !image.isNull()) {
        // The rounding can reach past the right or bottom edge of the picture. The factors must
        // use just the part that exists, or the cut below would be shifted and stretched.
        const QRect decoded = aligned.intersected(bounds);
        const double fx = double(image.width()) / decoded.width();
        const double fy = double(image.height()) / decoded.height();
        QImage cut(decode_geometry::fitSquare(region.size(), clamped), image.format());
        cut.setColorSpace(image.colorSpace());
        if (!cut.isNull()) {
            cut.fill(Qt::transparent);
            QPainter painter(&cut);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Finds the requested region inside the reduced block. With a region starting at 13, a
            // block at 8 and a factor of 0.5, it starts at 2.5, so the rectangle needs fractions
            // and the painter interpolates.
            const QRectF from(fx * (region.left() - decoded.left()), fy * (region.top() - decoded.top()),
                              fx * region.width(), fy * region.height());
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(cut.size())), image, from);
            painter.end();
        }
        image = cut;
    }
    if (isCancelled(cancel))
        return LoadedImage();
    // A null image, from a failed read or a failed allocation of the cut, gets the reader's
    // message as its error.
    result.image = image;
    if (image.isNull())
        result.error = reader.errorString();
    return result;
}
