// Saving the edited picture under a new name or over the document, and copying it to the clipboard.

#include "editor/imageeditorwidget.h"

#include "editor/imageeditorinternal.h"
#include "editor/imagewriters.h"
#include "editor/keptblocks.h"
#include "editor/picturememory.h"
#include "editor/printresolution.h"
#include "editor/savedmetadata.h"
#include "editor/savedmetadatablocks.h"
#include "editor/savedpixels.h"
#include "editor/savedpng.h"
#include "editor/savebusystate.h"
#include "editor/writerlimits.h"

#include "app/clipboardimage.h"
#include "app/messagedialog.h"
#include "app/viewertheme.h"
#include "media/jpegdecode.h"
#include "media/jpegencode.h"
#include "media/platformfiles.h"

#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QtDebug>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace {

ImageEditorWidget::FileSystem &fileSystemSeam()
{
    static ImageEditorWidget::FileSystem fileSystem;
    return fileSystem;
}

bool isWritable(const QString &path)
{
    const auto &seam = fileSystemSeam().isWritable;
    return seam ? seam(path) : QFileInfo(path).isWritable();
}

bool commit(QSaveFile &file)
{
    const auto &seam = fileSystemSeam().commit;
    return seam ? seam(file) : file.commit();
}

struct EncodeResult
{
    bool ok = false;
    QString error;
    // The picture was saved, but the photo's metadata could not be read at all (the library's words, for
    // the log).
    QString metadataError;
    // What the user is told of the photo's metadata.
    saved_metadata::Outcome metadata;
    // The file as written: the document's next version when the save is kept, and the stamp of the file it
    // went into, taken from that file itself (whatever another program puts at the path afterwards).
    QByteArray encoded;
    regular_file::Stamp writtenStamp;
    // The flattened picture the file was made from.
    QImage picture;
};

bool isJpegFormat(const QByteArray &format)
{
    return format == "jpg" || format == "jpeg";
}

// The part rect of picture over the same pixels, read only (a write would copy it first), for comparing
// pixels: it has no colour space. picture must outlive it. The whole picture is the picture itself.
QImage sharedPart(const QImage &picture, const QRect &rect)
{
    if (rect == picture.rect() || picture.isNull())
        return picture;
    return QImage(picture.constScanLine(rect.top()) + qsizetype(rect.left()) * (picture.depth() / 8), rect.width(),
                  rect.height(), picture.bytesPerLine(), picture.format());
}

// The part rect of *picture over the same pixels, to be written in place (a write to a picture shared with
// another would copy it first); it has no colour space. *picture must outlive it.
QImage writablePart(QImage *picture, const QRect &rect)
{
    const qsizetype at =
        qsizetype(rect.top()) * picture->bytesPerLine() + qsizetype(rect.left()) * (picture->depth() / 8);
    return QImage(picture->bits() + at, rect.width(), rect.height(), picture->bytesPerLine(), picture->format());
}

// What a save needs of the edit, taken on the GUI thread and handed to the worker.
struct SaveJob
{
    // The edit as it stands, flattened on the worker into picture: the GUI thread takes only a snapshot.
    ImageEditorWidget::Flattening flattening;
    // The flattened picture, in sRGB as shown, in the editor's format.
    QImage picture;
    // The picture the edit started from, before the crop (shared with the editor, which keeps it unchanged).
    QImage uneditedWhole;
    // The picture of the version the save starts from, over baselineRect of uneditedWhole: the picture the edit
    // began from, or the one last saved when that version's bytes could not be kept. What the edit changed is
    // found against it.
    QImage baseline;
    QRect baselineRect;
    // The bytes are the file this editor wrote: its own pixels need no check against the picture.
    bool ownSave = false;
    // The file the document's path named when its version was read (a link's target), when known.
    QString documentFile;
    QString path;
    QByteArray format;
    // The document and the stamp of its version on disk as the editor knows it (the one the edit began from,
    // or the file last saved); the bytes of the version the save starts from (empty when they could not be kept).
    QString source;
    regular_file::Stamp sourceStamp;
    QFuture<QByteArray> sourceContent;
    // Where the upright pixels of the version the save starts from lie in the edit's picture.
    saved_pixels::Layout layout;
    // Something was drawn, and a mosaic among it.
    bool drawn = false;
    bool hides = false;
    // The crop over the (turned) picture the edit started from.
    QRect crop;
    // Overwriting: the file the user chose to replace, which must still be the one on disk at the end.
    bool replacing = false;
    regular_file::Stamp replaced;
};

// The read holds bytes, or is still running (a save waits for it then).
bool holdsContent(const QFuture<QByteArray> &content)
{
    return !content.isCanceled() && (!content.isFinished() || !content.result().isEmpty());
}

bool deepFormat(QImage::Format format)
{
    return format == QImage::Format_RGBA64 || format == QImage::Format_RGBX64
        || format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

// More than 8 bits per channel in the file, as its header says.
bool hasDeepChannels(const QByteArray &content)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    return deepFormat(QImageReader(&buffer).imageFormat());
}

// A WebP coded without loss (its VP8L bitstream) is saved without loss again.
bool isLosslessWebp(const QByteArray &content)
{
    if (!content.startsWith("RIFF") || content.mid(8, 4) != "WEBP")
        return false;
    for (int at = 12; at + 8 <= content.size();) {
        const QByteArray type = content.mid(at, 4);
        if (type == "VP8L")
            return true;
        if (type == "VP8 ")
            return false;
        const quint32 size = quint8(content[at + 4]) | quint32(quint8(content[at + 5])) << 8
            | quint32(quint8(content[at + 6])) << 16 | quint32(quint8(content[at + 7])) << 24;
        at += 8 + int(qMin<quint32>(size + (size & 1), quint32(content.size())));
    }
    return false;
}

// The quality of the image writer is the JPEG level; for PNG it stands for the zlib level (100 - quality) * 9 / 91.
// zlib level 1 writes a large photo several times faster than the default for a file about a tenth larger.
constexpr int kJpegQuality = 95;
constexpr int kPngFastQuality = 85;

// The print resolution the source declares, for the pixels as saved: across and down trade places when the
// stored pixels and the saved ones lie a quarter turn apart (the file's own orientation and the edit's turn
// together). False when the source is known to declare none, so that the copy declares none either.
bool takeSourceDensity(QImage *picture, const QByteArray &content, int turn, bool storedOrientation)
{
    bool declaresNone = false;
    print_resolution::Density density = print_resolution::read(content, &declaresNone);
    if (!density.isValid())
        return !declaresNone;
    const bool sideways = saved_pixels::orientation(content) >= 5;
    if (!storedOrientation && sideways != (turn % 180 != 0))
        density = density.transposed();
    picture->setDotsPerMeterX(density.xDotsPerMetre());
    picture->setDotsPerMeterY(density.yDotsPerMetre());
    return true;
}

// The saved picture in the source's own terms: its stored values where the edit drew nothing, what was drawn
// brought into its colour space. Without the source's pixels (a file that could not be read again, another
// decoder), the whole picture is converted into the profile's space, which clips what sRGB cannot hold.
QImage savedValues(const SaveJob &job, QImage own, const QImage &touched, const QByteArray &iccProfile)
{
    if (!own.isNull() && !touched.isNull()) {
        QImage merged = saved_pixels::merge(std::move(own), job.picture, touched);
        if (!merged.isNull())
            return merged;
    }
    QImage picture = job.picture;
    const QColorSpace space = QColorSpace::fromIccProfile(iccProfile);
    // A profile Qt cannot read was not applied when the photo was decoded either: the pixels still hold the
    // photo's own values, which the profile describes as it is.
    if (!space.isValid())
        return picture;
    if (!picture.colorSpace().isValid())
        picture.setColorSpace(QColorSpace(QColorSpace::SRgb));
    if (picture.colorSpace() != space)
        picture.convertToColorSpace(space);
    return picture;
}

struct Coded
{
    QByteArray bytes;
    // The pixels lie as the source stores them, under its own orientation.
    bool storedOrientation = false;
    QSize pixelSize;
    // The source declares a print resolution, or is not known to declare none.
    bool keepsDensity = true;
};

// Where a JPEG saved over a JPEG can keep the original's coded blocks: the saved picture still lies on the
// original's block grid, not turned and cropped (in the stored orientation) at a corner of a block row and
// column. The rectangle of stored pixels it covers then; null when it cannot. Each save of a photo would
// otherwise lose a little more of it.
QRect keptBlockGrid(const saved_pixels::Layout &layout, const QRect &crop, const QByteArray &content,
                    const jpeg_encode::Coding &coding)
{
    if (!coding.valid || layout.turn % 360 != 0 || !layout.rect.contains(crop))
        return QRect();
    const QRect part = crop.translated(-layout.rect.topLeft());
    const QRect stored = saved_pixels::storedRect(part, coding.size, saved_pixels::orientation(content));
    const QSize mcu = coding.mcuSize();
    if (stored.isEmpty() || mcu.isEmpty() || stored.x() % mcu.width() != 0 || stored.y() % mcu.height() != 0)
        return QRect();
    return stored;
}

// A CMYK or YCCK JPEG whose ink this edit's save would not keep: only a copy that keeps its blocks keeps it.
bool inkCodedAnew(const QByteArray &document, const saved_pixels::Layout &layout, const QRect &crop)
{
    if (jpeg_encode::losesInk(document))
        return true;
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(document);
    return coding.ink && keptBlockGrid(layout, crop, document, coding).isNull();
}

// A mosaic is meant to hide what lies under it.
bool hidesSomething(const QVector<ImageEditorWidget::Element> &elements)
{
    return std::any_of(elements.cbegin(), elements.cend(),
                       [](const ImageEditorWidget::Element &element) { return element.type == ImageEditorWidget::Mosaic; });
}

// What a save of the part `crop` of the edit's picture does to the document's version (`content`, laid out as
// `layout`), as its metadata needs to know, before any pixel is rendered: the save and the plan shown before it
// both take it from here, so that they agree. `keepsBlocks`: the copy keeps the JPEG's coded blocks.
saved_metadata::Edit plannedEdit(const QByteArray &content, const saved_pixels::Layout &layout, const QRect &crop,
                                 bool drawn, bool hides, bool keepsBlocks)
{
    saved_metadata::Edit edit;
    edit.reshaped = crop != layout.rect || layout.turn != 0;
    edit.quarterTurn = layout.turn % 180 != 0;
    edit.changed = edit.reshaped || drawn;
    edit.drawn = drawn;
    edit.hides = hides;
    edit.keepsOrientation = keepsBlocks;
    edit.keepsBlocks = keepsBlocks;
    // The document's pixels cover the whole stored picture, or the save is reshaped. The stored size is before
    // the file's orientation and the layout is upright and turned: a photo stored on its side is no smaller for it.
    const QSize stored = saved_pixels::storedSize(content);
    const int orientation = saved_pixels::orientation(content);
    QSize shown = stored;
    if (orientation >= 5)
        shown.transpose();
    if (layout.turn % 180 != 0)
        shown.transpose();
    if (shown.isValid() && shown != layout.rect.size())
        edit.reshaped = true;
    else if (shown.isValid() && layout.rect.contains(crop))
        edit.geometry = saved_metadata::copyGeometry(stored, orientation, layout.turn,
                                                     crop.translated(-layout.rect.topLeft()), keepsBlocks);
    return edit;
}

// Whether a save codes only the touched blocks of the JPEG it starts from, as far as can be told before the
// picture is rendered: something is drawn, and the copy lies on the original's block grid.
bool keepsBlocksOf(const QByteArray &content, const QByteArray &format, const saved_pixels::Layout &layout,
                   const QRect &crop, bool drawn)
{
    return drawn && isJpegFormat(format) && content.startsWith("\xff\xd8")
        && !keptBlockGrid(layout, crop, content, jpeg_encode::readCoding(content)).isNull();
}

// Codes a JPEG over its original on the block grid `grid` (stored pixels the saved picture covers) from
// `picture`, a picture of the grid's size: only the blocks around what the edit changed are decoded into it,
// brought to the file's values (the photo's own pixels, what was drawn converted into its colour space) and
// coded again; all others are copied as they were coded. `ahead`, when not cancelled, decodes some blocks into
// the picture first; those around the change need no decode of their own then.
bool codeTouchedBlocks(const SaveJob &job, const QByteArray &content, const jpeg_encode::Coding &coding,
                       const QRect &grid, QImage picture, const QImage &unedited, const QImage &touched,
                       const QRect &touchedBounds, const QFuture<kept_blocks::DecodedAhead> &ahead, Coded *coded)
{
    const int orientation = saved_pixels::orientation(content);
    const kept_blocks::DecodedAhead decodedAhead = ahead.isCanceled() ? kept_blocks::DecodedAhead() : ahead.result();
    if (!touchedBounds.isEmpty()) {
        const QRect blocks = kept_blocks::blocksAround(touchedBounds, grid, orientation, coding.mcuSize());
        QColorSpace space = decodedAhead.space;
        if (!(decodedAhead.decoded && decodedAhead.blocks.contains(blocks))
            && !kept_blocks::decode(content, coding, grid, blocks, kept_blocks::pixelsOf(&picture), &space))
            return false;
        // The blocks' own pixels, upright, merged with what was drawn where they lie: in place in the picture,
        // or in a picture of their own turned as the photo is.
        QImage own = orientation == 1 ? writablePart(&picture, blocks)
                                      : jpeg_decode::oriented(picture.copy(blocks), orientation);
        own.setColorSpace(space);
        const QRect upright =
            saved_pixels::storedRect(blocks, job.picture.size(), saved_pixels::inverseOrientation(orientation));
        if (own.size() != upright.size() || (!job.ownSave && !saved_pixels::agrees(own, sharedPart(unedited, upright))))
            return false;
        const QImage touchedPart = sharedPart(touched, upright);
        const QImage merged = saved_pixels::merge(std::move(own), sharedPart(job.picture, upright), touchedPart);
        if (merged.size() != upright.size())
            return false;
        if (orientation != 1 || coding.ink) {
            QImage stored = saved_pixels::toStored(merged, orientation).convertToFormat(QImage::Format_RGB32);
            if (coding.ink) {
                // Ink stays as the file stores it; what was drawn is given ink through the file's profile.
                jpeg_decode::Request request;
                request.region = kept_blocks::decodedAround(blocks, grid, coding);
                request.applyOrientation = false;
                request.storedInk = true;
                const jpeg_decode::Result ink = jpeg_decode::decode(content, request, CancelFlag());
                const jpeg_encode::InkConversion conversion(jpeg_encode::embeddedProfile(content));
                const QImage touchedStored = saved_pixels::toStored(touchedPart, orientation);
                stored = jpeg_encode::inkWhereTouched(
                    sharedPart(ink.image, blocks.translated(grid.topLeft() - request.region.topLeft())), stored,
                    touchedStored, conversion);
            }
            if (stored.size() != blocks.size())
                return false;
            picture_memory::copyInto(stored, stored.rect(), &picture, blocks.topLeft());
        }
    }
    coded->keepsDensity = takeSourceDensity(&picture, content, 0, true);
    QString error;
    if (!jpeg_encode::encodeKeepingBlocks(content, picture, grid.topLeft(), saved_pixels::toStored(touched, orientation),
                                          &coded->bytes, &error)) {
        qWarning() << "Saving" << job.path << "with every block coded again:" << error;
        return false;
    }
    coded->storedOrientation = true;
    coded->pixelSize = grid.size();
    return true;
}

// Codes the saved picture in the target's format, with the source's print resolution. A picture moved in
// takes the resolution without a copy.
bool code(const SaveJob &job, const QByteArray &content, QImage picture, Coded *coded, QString *error)
{
    coded->pixelSize = picture.size();
    if (!isJpegFormat(job.format)) {
        coded->keepsDensity = takeSourceDensity(&picture, content, job.layout.turn, false);
        image_writers::Options options;
        options.quality = job.format == "png" ? kPngFastQuality : kJpegQuality;
        options.losslessWebp = job.format == "webp" && isLosslessWebp(content);
        return image_writers::encode(picture, job.format, options, &coded->bytes, error);
    }
    const jpeg_encode::Coding coding =
        content.startsWith("\xff\xd8") ? jpeg_encode::readCoding(content) : jpeg_encode::Coding();
    coded->keepsDensity = takeSourceDensity(&picture, content, job.layout.turn, false);
    // Coded as coarsely as the source at most: its own sampling and tables, or full colour at the writer's
    // quality for a source that is not a JPEG.
    return jpeg_encode::encode(saved_pixels::onWhite(picture), coding, kJpegQuality, &coded->bytes, error);
}

// Runs on a worker: the target is written through a save file and replaced only when everything was written.
// The photo's metadata (the version of the document the edit started from) goes into the encoded file before
// any byte of it reaches the target; when it cannot, the picture is saved without it.
EncodeResult encodeToFile(SaveJob job)
{
    EncodeResult result;
    const QString &path = job.path;
    const QByteArray &format = job.format;

    // The version the user edited, even when another program replaced the file since: its metadata, its
    // colours and its coded blocks are what the copy keeps. Without its bytes, the file serves only while it
    // is still that version.
    QByteArray content = job.sourceContent.isCanceled() ? QByteArray() : job.sourceContent.result();
    // A JPEG saved over a JPEG on its block grid codes only the blocks around what the edit changed: where the
    // elements drew, when only they can have changed a pixel. The photo is decoded there while the edit is
    // flattened.
    const bool fromBaseline = !job.baseline.isNull() && job.baselineRect.contains(job.crop);
    const bool onlyDrawn = !job.ownSave || !fromBaseline;
    const bool jpegOverJpeg = isJpegFormat(format) && content.startsWith("\xff\xd8");
    const jpeg_encode::Coding coding = jpegOverJpeg ? jpeg_encode::readCoding(content) : jpeg_encode::Coding();
    const QRect grid = jpegOverJpeg ? keptBlockGrid(job.layout, job.crop, content, coding) : QRect();
    const QRect drawnArea = ImageEditorWidget::drawnArea(job.flattening);
    // Only the blocks around the drawing are decoded into this picture, and they are all written before it is
    // coded: the rest is never filled, so a large photo costs no pass over memory it does not use.
    QImage blockPicture = grid.isNull() ? QImage() : picture_memory::uninitialised(grid.size(), QImage::Format_RGB32);
    QFuture<kept_blocks::DecodedAhead> ahead;
    // The decode ahead writes into the picture: it is over before the picture goes, whichever way this ends.
    struct Awaited
    {
        QFuture<kept_blocks::DecodedAhead> &future;
        ~Awaited() { future.waitForFinished(); }
    } awaited{ahead};
    // Written on the other thread while this one flattens the edit.
    if (!blockPicture.isNull() && onlyDrawn && !drawnArea.isEmpty())
        ahead = kept_blocks::decodeAhead(content, coding, grid,
                                         kept_blocks::blocksAround(drawnArea, grid, saved_pixels::orientation(content),
                                                                   coding.mcuSize()),
                                         kept_blocks::pixelsOf(&blockPicture));
    job.picture = ImageEditorWidget::flatten(job.flattening);
    result.picture = job.picture;
    // Without them (a file too large to keep that changed before the edit could read it), nothing of the
    // document is carried: the file as it is now is another version, whose metadata would describe other
    // pixels. The user is told that the photo's metadata could not be kept.
    const bool ownVersion = !content.isEmpty();
    if (!ownVersion && job.sourceStamp.size > 0)
        result.metadata.unreadable = true;

    // A document opened through a link is the file the link named then: a link another program turned to
    // another file since leads elsewhere, and nothing is written there.
    const QString changedText = ImageEditorWidget::tr(
        "Another program changed this file while it was being saved, so it was not overwritten. Your edits are "
        "still open.");
    const QString elsewhereText = ImageEditorWidget::tr(
        "This name now leads to another file, so nothing was written. Your edits are still open.");
    auto leadsElsewhere = [&job, &path] {
        const QFileInfo info(path);
        return job.replacing && job.sourceStamp.linkInode != 0 && !job.documentFile.isEmpty() && info.isSymLink()
            && info.canonicalFilePath() != job.documentFile;
    };
    if (leadsElsewhere()) {
        result.error = elsewhereText;
        return result;
    }

    QSaveFile file(path);
    // A document replaced by a symbolic link is replaced, link and all: the edit is never written into the
    // other file the link names.
    const bool replaceLink =
        job.replacing && job.sourceStamp.linkInode == 0 && QFileInfo(path).isSymLink();
    QString written = path;
    if (replaceLink) {
        const QFileInfo info(path);
        written = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".orvex-save");
        file.setFileName(written);
    }
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    const bool carriesMetadata = isJpegFormat(format) || format == "png";
    const saved_metadata::Source metadata =
        content.isEmpty() ? saved_metadata::Source() : saved_metadata::read(content);
    result.metadataError = metadata.error;
    result.metadata.unreadable = result.metadata.unreadable || !metadata.error.isEmpty();
    result.metadata.damaged = metadata.damaged;
    result.metadata.damagedText = metadata.damagedText;
    result.metadata.otherProfileSpace = metadata.otherProfileSpace;
    // Pages, frames and inks that no save keeps.
    writer_limits::noteLosses(content, &result.metadata);
    // The same part of the document's version as the editor knows it: the changes since then are what a save
    // codes anew; everything else is the version's own. It is only read, so it is not copied out.
    QImage unedited;
    if (fromBaseline)
        unedited = sharedPart(job.baseline, job.crop.translated(-job.baselineRect.topLeft()));
    else
        unedited = sharedPart(job.uneditedWhole, job.crop);
    // Against the picture the edit began from, nothing but the elements changed a pixel: only where they drew
    // is compared. A picture saved before held other elements, so against it every pixel is.
    const QRect compared = onlyDrawn ? drawnArea : job.picture.rect();
    QRect touchedBounds;
    const QImage touched = saved_pixels::touchedMask(job.picture, unedited, compared, &touchedBounds);
    Coded coded;
    bool codedAlready = false;
    // The format of the pixels coded anew (none when the blocks were kept).
    QImage::Format valuesFormat = QImage::Format_Invalid;
    // A PNG copy's colour chunks, taken from the source.
    QByteArray colourChunks;
    // The picture is written by the decode ahead until it is done.
    ahead.waitForFinished();
    if (!blockPicture.isNull() && !touched.isNull())
        codedAlready = codeTouchedBlocks(job, content, coding, grid, std::move(blockPicture), unedited, touched,
                                         touchedBounds, ahead, &coded);
    blockPicture = QImage();
    if (!codedAlready) {
        // The source's own pixels where they line up with the edit and show what the editor was given.
        QImage own =
            ownVersion ? saved_pixels::asEdited(saved_pixels::stored(content), job.layout, job.crop) : QImage();
        // Pixels without a colour space of their own are taken for sRGB, but for HEIF, whose colours may be
        // given otherwise.
        if (!own.isNull() && !own.colorSpace().isValid() && content.mid(4, 4) == "ftyp")
            own = QImage();
        if (!own.isNull() && !job.ownSave && !saved_pixels::agrees(own, unedited))
            own = QImage();
        // Moved in: the photo's own pixels become the saved ones where the edit drew nothing, without a copy.
        const bool ownValues = !own.isNull();
        QImage values = savedValues(job, std::move(own), ownValues ? touched : QImage(), metadata.iccProfile);
        // The file describes its colours as the source did: by its ICC profile (the metadata carries it into a
        // JPEG or PNG, the writer into other formats), or by a PNG's own colour chunks, copied below.
        if (metadata.iccProfile.isEmpty())
            values.setColorSpace(QColorSpace());
        valuesFormat = values.format();
        if (!code(job, content, std::move(values), &coded, &result.error)) {
            file.cancelWriting();
            return result;
        }
        if (ownValues && format == "png" && content.startsWith("\x89PNG") && metadata.iccProfile.isEmpty())
            colourChunks = saved_png::colourChunks(content, deepFormat(valuesFormat) ? 16 : 8);
    }
    // Only PNG and TIFF hold more than 8 bits a channel.
    const bool deepTarget = format == "png" || format == "tif" || format == "tiff";
    result.metadata.fewerBits = hasDeepChannels(content) && !(deepTarget && deepFormat(valuesFormat));
    saved_metadata::Edit edit = plannedEdit(content, job.layout, job.crop, job.drawn, job.hides, codedAlready);
    edit.drawn = !touched.isNull();
    if (coded.storedOrientation) {
        const int orientation = saved_pixels::orientation(content);
        edit.picture = saved_pixels::toStored(job.picture, orientation);
        edit.touched = touched.isNull() ? QImage() : saved_pixels::toStored(touched, orientation);
    } else {
        edit.picture = job.picture;
        edit.touched = touched;
    }
    // A PNG's metadata lies in the chunks before its picture data: only those go through the metadata code,
    // and the picture data, nearly all of a large file, joins them once at the end instead of being copied at
    // each step.
    int pictureData = format == "png" ? saved_png::pictureData(coded.bytes) : -1;
    QByteArray encoded = pictureData > 0 ? coded.bytes.left(pictureData) + saved_png::end() : coded.bytes;
    saved_metadata::blocks::insertPngChunks(&encoded, colourChunks);

    if (!carriesMetadata) {
        result.metadata.losses = saved_metadata::everything(metadata);
        result.metadata.formatWithoutMetadata = true;
        // The writer stores the picture's colour profile itself (WebP, TIFF): the photo's, kept, is no loss.
        if (saved_metadata::holdsProfile(encoded, metadata.iccProfile))
            result.metadata.losses.parts &= ~saved_metadata::Parts(saved_metadata::Icc);
    } else if (!metadata.isEmpty()) {
        QString writeError;
        if (!saved_metadata::write(metadata, coded.pixelSize, edit, &encoded, &result.metadata.losses, &writeError)) {
            qWarning() << "Saving" << path << "without the metadata of" << job.source << ":" << writeError;
            result.metadata.losses = saved_metadata::everything(metadata);
            if (!metadata.iccProfile.isEmpty()) {
                // Without the profile, the pixels as they were shown.
                Coded shown;
                QImage picture = job.picture;
                picture.setColorSpace(QColorSpace());
                if (!code(job, content, picture, &shown, &result.error)) {
                    file.cancelWriting();
                    return result;
                }
                encoded = shown.bytes;
                pictureData = -1;
                coded.keepsDensity = shown.keepsDensity;
            }
        }
    }
    // Nothing of the original that went may show what a mosaic hides or a crop cut away; what the save keeps, the
    // look keeps whole, and names what it takes out as the notice names the rest.
    if (saved_metadata::takesOut(edit) && ownVersion && carriesMetadata)
        result.metadata.losses.removed |=
            saved_metadata::hideCarried(metadata, &encoded, &result.metadata.losses.fields);
    if (!coded.keepsDensity)
        print_resolution::removeDensity(&encoded);
    if (pictureData > 0)
        encoded = saved_png::withPictureData(encoded, coded.bytes, pictureData);
    if (file.write(encoded) != encoded.size()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    // The file replaced keeps its tags, rating and group: the new file takes them before it takes its place.
    if (job.replacing) {
        const platform_files::AttributeLosses attributes = platform_files::copyAttributes(path, file.handle());
        result.metadata.attributes = attributes.attributes;
        result.metadata.group = attributes.group;
        if (!attributes.isEmpty())
            qWarning() << "Saving" << path << "without some of its attributes:" << attributes.error;
    }
    if (fileSystemSeam().beforeCommit)
        fileSystemSeam().beforeCommit(path);
    // Another program that rewrote the file while the picture was encoded wrote a newer version than the one
    // the user chose to replace: it stays, and the user decides again.
    if (job.replacing && regular_file::documentStamp(path) != job.replaced) {
        file.cancelWriting();
        result.error = leadsElsewhere() ? elsewhereText : changedText;
        return result;
    }
    // The file written keeps its own identity after it takes the target's place: its stamp is read from it,
    // not from whatever is at the path by then.
    const int writtenFd = ::dup(file.handle());
    struct WrittenFd
    {
        int fd;
        ~WrittenFd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } keepWritten{writtenFd};
    if (!commit(file)) {
        result.error = file.errorString();
        return result;
    }
    if (replaceLink) {
        if (regular_file::documentStamp(path) != job.replaced) {
            QFile::remove(written);
            result.error = changedText;
            return result;
        }
        if (!platform_files::renameReplacing(written, path, &result.error)) {
            QFile::remove(written);
            return result;
        }
    }
    if (!result.metadataError.isEmpty())
        qWarning() << "Saved" << path << "without the metadata of" << job.source << ":" << result.metadataError;
    result.encoded = encoded;
    result.writtenStamp = regular_file::stampOf(writtenFd);
    result.ok = true;
    return result;
}

} // namespace

void ImageEditorWidget::setFileSystemForTest(const FileSystem &fileSystem)
{
    fileSystemSeam() = fileSystem;
}

bool ImageEditorWidget::saveAs()
{
    commitText();
    if (!hasImage())
        return false;
    const QFileInfo document(m_path);
    const QString target = document.path() + QLatin1Char('/') + document.completeBaseName() + QStringLiteral("-edited.png");

    QFileDialog dialog(this, tr("Save edited image as"), QFileInfo(target).path());
    dialog.setObjectName(QStringLiteral("imageSaveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)")});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(QFileInfo(target).fileName());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(filter.startsWith(QLatin1String("JPEG")) ? QStringLiteral("jpg") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    // The document's own name replaces the document: the dialog's "already exists" knows nothing of a newer
    // version another program put there, so this takes the same way as Overwrite.
    // Another name of the same file (a hard link) is the name written: the user chose it.
    const QString chosen = QFileInfo(files.first()).absoluteFilePath();
    if (!m_path.isEmpty()
        && (chosen == QFileInfo(m_path).absoluteFilePath() || platform_files::sameFileIdentity(chosen, m_path))) {
        // Pages, frames or inks that no save keeps would be lost with the file itself; the refusal says which.
        const overwrite_reason::Reason reason = overwriteReason();
        if (!reason.allowsOverwrite() && QFileInfo(chosen).isFile()) {
            //: %1 is one sentence saying why the file cannot be replaced.
            const QString refusal = tr("%1 Save the edit under another name.").arg(overwrite_reason::sentence(reason));
            MessageDialog::information(this, tr("Save failed"), refusal);
            return false;
        }
        return saveOverDocument(chosen);
    }
    return saveToPath(files.first());
}

bool ImageEditorWidget::documentUnchanged()
{
    return document_version::holdsWaiting(m_path, &m_document);
}

bool ImageEditorWidget::saveOverDocument(const QString &target)
{
    const regular_file::Stamp onDisk = regular_file::documentStamp(target);
    // A file that is gone holds no newer version to ask about: the save puts the edit back under its name (and
    // still refuses if another program puts a file there meanwhile).
    if (onDisk.size >= 0 && !documentUnchanged()) {
        auto text = [](const char *source) { return QCoreApplication::translate("EditSaveDialog", source); };
        MessageDialog question(this, text(QT_TRANSLATE_NOOP("EditSaveDialog", "Save your edits?")),
                               text(QT_TRANSLATE_NOOP("EditSaveDialog",
                                                      "This file was changed by another program since you began "
                                                      "editing. Overwrite replaces that newer version.")));
        question.setObjectName(QStringLiteral("editSaveNewerQuestion"));
        QPushButton *keep = question.addAction(text(QT_TRANSLATE_NOOP("EditSaveDialog", "Keep editing")),
                                               QStringLiteral("editSaveContinue"), 0, false);
        question.addAction(text(QT_TRANSLATE_NOOP("EditSaveDialog", "Overwrite newer file")),
                           QStringLiteral("editSaveOverwrite"), 2, false);
        keep->setDefault(true);
        keep->setFocus();
        // The question is about the file as it was when it was asked: a change while it is open asks again.
        if (question.exec() != 2 || regular_file::documentStamp(target) != onDisk)
            return false;
    }
    return save(target, &onDisk);
}

bool ImageEditorWidget::saveToPath(const QString &path)
{
    return save(path, nullptr);
}

bool ImageEditorWidget::save(const QString &path, const regular_file::Stamp *replacing)
{
    QString error;
    document_version::Version written;
    QImage picture;
    if (!exportToFile(path, &error, replacing, &written, &picture)) {
        MessageDialog::information(this, tr("Save failed"), error);
        return false;
    }
    m_savedCrop = m_crop;
    m_savedElements = m_elements;
    m_path = QFileInfo(path).absoluteFilePath();
    // The file written is the version on disk now, the one a later Overwrite expects there. The next save still
    // starts from the version the edit began with; only when that one's bytes could not be kept does it start
    // from this file: its bytes, its pixels laid out as saved, and the picture saved as what the next changes are
    // found against (an undo after a save is a change too).
    m_document = written;
    m_documentContent = image_editor::readyContent(written.content);
    m_documentTurn = 0;
    m_documentRect = m_crop;
    m_baseline = picture;
    m_documentWritten = true;
    // The file written holds all of its picture.
    m_documentStopsEarly = false;
    emit saved(m_path);
    return true;
}

bool ImageEditorWidget::exportToFile(const QString &path, QString *error, const regular_file::Stamp *replacing,
                                     document_version::Version *written, QImage *saved)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    SaveBusyState busy(this);
    SaveJob job;
    // Pixels, coded blocks and metadata come from the version the edit began with, whatever was saved since:
    // where the picture shows it again (an undo, a drawing moved away), its own values come back. The file last
    // written stands in only when those bytes could not be kept.
    const bool fromWritten = savesFromWritten();
    job.flattening = flattening();
    job.uneditedWhole = m_source;
    job.baseline = fromWritten ? m_baseline : m_source;
    job.baselineRect = saveLayout().rect;
    job.ownSave = fromWritten;
    job.documentFile = m_document.file;
    job.path = path;
    job.format = format;
    job.source = m_path;
    job.sourceStamp = m_document.stamp;
    job.sourceContent = fromWritten ? m_documentContent : m_originContent;
    job.layout = saveLayout();
    job.drawn = !m_elements.isEmpty();
    job.hides = hidesSomething(m_elements);
    job.crop = m_crop;
    job.replacing = replacing != nullptr;
    if (replacing)
        job.replaced = *replacing;

    // A large picture takes seconds to encode: it is written on a worker while the window keeps painting and
    // shows that it is busy. Input given meanwhile is dropped (the busy state), so the edit cannot change under
    // the save and nothing is left over to act on the page shown after it; a close that arrives meanwhile is
    // held back and repeated once the save is over.
    auto *watcher = new QFutureWatcher<EncodeResult>();
    QEventLoop loop;
    connect(watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [job] { return encodeToFile(job); }));
    if (!watcher->isFinished())
        loop.exec();
    watcher->waitForFinished();
    const EncodeResult result = watcher->result();
    watcher->deleteLater();
    m_saveNotice = result.ok ? saved_metadata::notice(result.metadata) : QString();
    if (!result.ok && error)
        *error = result.error;
    if (result.ok && written) {
        const QFileInfo info(path);
        const QString file = info.canonicalFilePath();
        *written = document_version::written(result.encoded, result.writtenStamp,
                                             file.isEmpty() ? info.absoluteFilePath() : file);
    }
    if (result.ok && saved)
        *saved = result.picture;
    return result.ok;
}

bool ImageEditorWidget::savesFromWritten() const
{
    return m_documentWritten && !holdsContent(m_originContent);
}

saved_pixels::Layout ImageEditorWidget::saveLayout() const
{
    return savesFromWritten() ? saved_pixels::Layout{m_documentTurn, m_documentRect}
                              : saved_pixels::Layout{m_turn, m_source.rect()};
}

saved_metadata::Losses ImageEditorWidget::overwritePlan() const
{
    const QFuture<QByteArray> &future = savesFromWritten() ? m_documentContent : m_originContent;
    if (!hasImage() || !future.isResultReadyAt(0))
        return {};
    const QByteArray content = future.resultAt(0);
    if (content.isEmpty())
        return {};
    const QByteArray format = QFileInfo(m_path).suffix().toLower().toLatin1();
    const saved_pixels::Layout layout = saveLayout();
    const bool drawn = !m_elements.isEmpty();
    const saved_metadata::Edit edit = plannedEdit(content, layout, m_crop, drawn, hidesSomething(m_elements),
                                                  keepsBlocksOf(content, format, layout, m_crop, drawn));
    return saved_metadata::plan(saved_metadata::read(content), edit, format);
}

bool ImageEditorWidget::canOverwrite() const
{
    return overwriteReason().allowsOverwrite();
}

overwrite_reason::Reason ImageEditorWidget::overwriteReason() const
{
    using overwrite_reason::Reason;
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.exists() || !info.isFile())
        return {overwrite_reason::Gone};
    // A file with pages, frames or inks beyond what a save of this edit writes is not overwritten: Save as
    // makes a copy and names what it leaves out. Before the document's bytes are read, the name decides alone.
    // What no save can keep is named before what the user could change (the file's or folder's permissions).
    const QByteArray content =
        m_documentContent.isResultReadyAt(0) ? m_documentContent.resultAt(0) : QByteArray();
    const writer_limits::Beyond beyond = writer_limits::inspect(content);
    if (beyond.pages > 1)
        return {overwrite_reason::Pages, beyond.pages};
    if (beyond.frames > 0)
        return {overwrite_reason::Frames, beyond.frames};
    if (beyond.inkValues || inkCodedAnew(content, {m_documentTurn, m_documentRect}, m_crop))
        return {overwrite_reason::Ink};
    if (m_documentStopsEarly)
        return {overwrite_reason::DataStopsEarly};
    if (!QImageWriter::supportedImageFormats().contains(info.suffix().toLower().toLatin1()))
        return {overwrite_reason::NoWriter};
    if (!isWritable(info.absoluteFilePath()))
        return {overwrite_reason::ReadOnlyFile};
    if (!isWritable(info.absolutePath()))
        return {overwrite_reason::ReadOnlyFolder};
    return Reason();
}

bool ImageEditorWidget::saveOriginal()
{
    commitText();
    if (!hasImage() || !canOverwrite())
        return false;
    // The file on disk now is the one the user chose to overwrite.
    const regular_file::Stamp onDisk = regular_file::documentStamp(m_path);
    return save(m_path, &onDisk);
}

void ImageEditorWidget::copyImage()
{
    commitText();
    if (!hasImage())
        return;
    clipboard_image::Picture picture;
    picture.image = image();
    clipboard_image::copy(this, std::move(picture));
}
