/*
 * Turns a media file into one strip tile in three stages. loadThumbnailImage picks a decoder by
 * suffix and format and returns a reduced QImage plus the live flag; thumbnailTilePixmap crops
 * that picture into a square pixmap, or draws a placeholder when it is null; and the delegate
 * paints the finished pixmap from the item's roles. tileDeviceSide gives decoding and painting the
 * same device size, so a tile is not resampled to a different resolution in between. Cancellation
 * is polled between the decoding steps and ends in an empty result, the same one a failed decode
 * gives.
 */
#include "viewer/imagethumbnaillisttiles.h"

#include "app/viewertheme.h"
#include "media/imagedecode.h"
#include "media/mediarecords.h"
#include "media/motionphoto.h"
#include "media/pngchunks.h"
#include "media/pngcicp.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/transparencybackground.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// Tile side in logical pixels. The glyph position in paintBrokenTile, the 52 px frame and badge
// offsets in paint and the 62 px size hint are literals that fit 54, so they have to change with
// it.
constexpr int kTile = 54;
constexpr qint64 kSmallBudget = 1024 * 1024;
constexpr qint64 kLargeBudget = 96 * 1024 * 1024;
constexpr int kDecoderMaxDimension = 512;
// Pixel count, not a side length: a 6000 x 4000 PNG has 24,000,000 pixels and stays with Qt's
// reader, while 8000 x 4000 has 32,000,000 and goes to decoderImage.
constexpr qint64 kStreamingPngPixels = 25165824;
constexpr int kMaxDecodeSide = 2048;

int tileDeviceSide(double devicePixelRatio)
{
    // Rounds up so that a fractional ratio still covers the whole tile: at 1.25 the product is
    // 67.5 and the side becomes 68.
    return int(std::ceil(devicePixelRatio * kTile));
}

QImage decoderImage(const QString &path, qint64 budget, const CancelFlag &cancel)
{
    // Only the picture is kept here; the motion information in the loaded result is dropped, which
    // is why loadThumbnailImage probes for it separately.
    return loadViewerImage(path, kDecoderMaxDimension, budget, false, cancel).image;
}

// The program's decoders deliver up to 512 px. Painting that into a 54 px tile samples it bilinearly and
// aliases fine detail; the tile is drawn instead from a smooth reduction to its decode size, as a reader's
// scaled read gives it.
QImage tileSized(const QImage &image, double devicePixelRatio)
{
    const QSize size = thumbnailDecodeSize(image.size(), devicePixelRatio);
    // Reduces only, never enlarges. A 512 x 384 picture at ratio 1 becomes 72 x 54, while one that
    // a scaled read already brought to 72 x 54 is returned as it is.
    if (image.isNull() || size.width() >= image.width() || size.height() >= image.height())
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void paintBrokenTile(QPainter &painter, const QRectF &rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect.translated(0, 1.5), QColor(0, 0, 0, 70));
    painter.fillRect(rect, QColor(0x2b, 0x2d, 0x30));
    painter.setPen(QPen(QColor(255, 255, 255, 34), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));

    // Fixed coordinates centred on (27, 27), so the caller has to pass the 54 px square at the
    // origin.
    const QRectF glyph(22, 16, 10, 22);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 2));
    painter.drawRoundedRect(glyph, 3, 3);
    const int y = int(glyph.center().y());
    painter.drawLine(QPoint(int(glyph.left() + 6), y), QPoint(int(glyph.right() - 6), y));
}

void paintVideoMark(QPainter &painter, const QPointF &centre)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 145));
    painter.drawEllipse(centre, 10, 10);
    painter.setBrush(Qt::white);
    // The triangle reaches 3 px left and 5 px right of the centre, which puts its centroid close
    // to the middle of the disc.
    const QPolygonF triangle({centre + QPointF(-3, -5), centre + QPointF(5, 0), centre + QPointF(-3, 5)});
    painter.drawPolygon(triangle);
}

class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~ThumbnailDelegate() override = default;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view hands the same painter to one item after another, so the pen, brush, font and
        // hints set here must be undone by the restore at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);

        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const bool current = view && view->currentIndex() == index;
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QRect r = option.rect;
        if (current || hovered) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(255, 255, 255, 18));
            painter->drawRoundedRect(QRect(r.x() + 5, r.y() + 4, r.width() - 10, r.height() - 8), 7, 7);
        }

        const QRect tile(r.x() + (r.width() - kTile) / 2, r.y() + 4, kTile, kTile);
        const QVariant pixmapData = index.data(ImageThumbnailList::ThumbnailPixmapRole);
        const QPixmap pixmap = pixmapData.value<QPixmap>();
        // A row without a stored pixmap yields a null one and gets plain grey. A file that failed
        // to decode looks different, because its broken tile is a real pixmap.
        if (pixmap.isNull())
            painter->fillRect(tile, QColor(0x30, 0x30, 0x30));
        else
            painter->drawPixmap(tile, pixmap);

        if (!pixmap.isNull() && index.data(ImageThumbnailList::ThumbnailLiveRole).toBool()) {
            const QRectF badge(tile.x() + 3, tile.y() + 42, 35, 13);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 0, 0, 190));
            painter->drawRoundedRect(badge, 3, 3);
            painter->setPen(QPen(Qt::white, 0.8));
            painter->setBrush(Qt::NoBrush);
            const QPointF ring(badge.left() + 6, badge.center().y());
            painter->drawEllipse(ring, 3, 3);
            painter->drawEllipse(ring, 1.4, 1.4);
            QFont font = option.font;
            font.setPixelSize(9);
            font.setBold(true);
            painter->setFont(font);
            painter->drawText(QRectF(badge.x() + 11, badge.y(), 22, 13), Qt::AlignCenter, QStringLiteral("LIVE"));
        }

        if (current) {
            painter->setPen(QPen(viewer_theme::accentStorage(), 2));
            painter->setBrush(Qt::NoBrush);
            // The 2 px pen is centred on its line, so an inset of 1 and a side of 52 keep the
            // frame exactly within the 54 px tile.
            painter->drawRect(QRect(tile.x() + 1, tile.y() + 1, 52, 52));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The 54 px tile plus 4 px on either side. The index is ignored, so every row has the same
        // height.
        return QSize(62, 62);
    }
};

} // namespace

QSize thumbnailDecodeSize(const QSize &sourceSize, double devicePixelRatio)
{
    if (!sourceSize.isValid() || sourceSize.isEmpty())
        return sourceSize;
    const int target = tileDeviceSide(devicePixelRatio);
    // Covers the square first, so the short side keeps full tile resolution: 4000 x 3000 at ratio
    // 1 gives 72 x 54. A 10000 x 100 strip at ratio 2 would give 10800 x 108, so the limit below
    // brings it to 2048 x 20.
    QSize size = sourceSize.scaled(target, target, Qt::KeepAspectRatioByExpanding);
    if (qMax(size.width(), size.height()) > kMaxDecodeSide)
        size = size.scaled(kMaxDecodeSide, kMaxDecodeSide, Qt::KeepAspectRatio);
    // On very long strips the integer division can bring the short side to 0, for instance 30000 x
    // 10; at least one pixel is kept.
    return size.expandedTo(QSize(1, 1));
}

ThumbnailImage loadThumbnailImage(const QString &path, double devicePixelRatio, const CancelFlag &cancel)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // For this suffix one load delivers both the picture and the motion information, so no
    // separate probe follows. The live flag stays false without a picture.
    if (suffix == QLatin1String("livp")) {
        const LoadedImage loaded = loadViewerImage(path, kDecoderMaxDimension, kSmallBudget, false, cancel);
        if (isCancelled(cancel))
            return {};
        return {tileSized(loaded.image, devicePixelRatio), !loaded.image.isNull() && loaded.motion.hasMotionVideo()};
    }
    if (isCancelled(cancel))
        return {};

    QImage image;
    if (isNativeImageFile(path)) {
        image = decoderImage(path, kSmallBudget, cancel);
    } else if (suffix == QLatin1String("svg")) {
        image = decoderImage(path, kLargeBudget, cancel);
    } else {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // Qt's PNG reader allocates whatever length a text or profile chunk declares; refuse such a file
        // before the reader walks its chunks, as the viewer's own decoders do.
        if (reader.format() == "png" && !pngChunkLengthError(path).isEmpty())
            return {};
        const QSize size = reader.size();
        // Huge PNGs, and those Qt's reader gets wrong, go to the program's own PNG decoder.
        if (reader.format() == "png"
            && ((size.isValid() && qint64(size.width()) * size.height() > kStreamingPngPixels)
                || pngMisreadByQt(path))) {
            image = decoderImage(path, kLargeBudget, cancel);
        } else {
            // A JPEG goes through the program's decoder, which shows a CMYK photo through its CMYK profile as
            // the canvas does; Qt's reader keeps what that decoder cannot read, but not what it refused as
            // damaged or too large (Qt's reader would allocate whatever the frame declares).
            bool refused = false;
            // refused separates a JPEG that was turned down from one that merely could not be
            // read; only the latter may fall through to Qt's reader below.
            if (reader.format() == "jpeg" && size.isValid())
                image = loadJpegAtSize(path, thumbnailDecodeSize(size, devicePixelRatio), cancel, &refused);
            if (image.isNull() && !refused && !isCancelled(cancel)) {
                if (size.isValid())
                    reader.setScaledSize(thumbnailDecodeSize(size, devicePixelRatio));
                // The scaled size applies before the automatic orientation. Since it covers a
                // square, a quarter turn still leaves enough pixels for the tile.
                image = reader.read();
                if (reader.format() == "png")
                    image = pngReaderImageToSrgb(path, std::move(image), cancel);
                else if (!image.isNull())
                    image = viewerSrgbImage(image);
            }
        }
    }
    if (isCancelled(cancel) || image.isNull())
        return {};
    // The probe runs only once a picture exists, so undecodable files do not pay for it.
    return {tileSized(image, devicePixelRatio), probeMotionPhoto(path, cancel).hasMotionVideo()};
}

QPixmap thumbnailTilePixmap(const QImage &image, bool videoMark, double devicePixelRatio)
{
    const int side = tileDeviceSide(devicePixelRatio);
    QPixmap pixmap(side, side);
    // From here the painter works in logical units, so the drawing code uses 54 at every ratio.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    const QRectF rect(0, 0, kTile, kTile);
    if (image.isNull() && !videoMark) {
        paintBrokenTile(painter, rect);
        return pixmap;
    }

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect.translated(0, 1.5), QColor(0, 0, 0, 78));
    painter.fillRect(rect, image.isNull() ? QColor(0x30, 0x30, 0x30) : QColor(0xec, 0xee, 0xf1));
    painter.setClipRect(rect);
    if (!image.isNull()) {
        if (image.hasAlphaChannel()) {
            QPainterPath area;
            area.addRect(rect);
            paintTransparencyBackground(painter, area);
        }
        // A 72 x 54 picture gets a target starting at x = 27 - 36 = -9, so 9 units are cut from
        // each side by the clip set above.
        const QSizeF cover = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(rect.center().x() - cover.width() / 2, rect.center().y() - cover.height() / 2,
                            cover.width(), cover.height());
        painter.drawImage(target, image);
    }
    if (videoMark)
        paintVideoMark(painter, rect.center());
    return pixmap;
}

QStyledItemDelegate *createThumbnailDelegate(QObject *parent)
{
    // The parent owns the delegate. The class itself is local to this file, so this is the way to
    // obtain one.
    return new ThumbnailDelegate(parent);
}
