// Turning the edit model into pixels: on the page for every repaint, and flattened for saving and copying.

#include "editor/imageeditorwidget.h"

#include "app/viewertheme.h"
#include "editor/picturememory.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPolygonF>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kCheckerCell = 12;

// A mosaic block is never smaller than this share of the picture's longer side, so that even one drawn
// zoomed far in on a large photo hides what it covers.
constexpr double kMosaicFloorShare = 1.0 / 100;

// Two cells by two, light at the top-left; laid with the brush origin at the picture's top-left corner.
const QImage &checkerTile()
{
    static const QImage tile = [] {
        QImage image(2 * kCheckerCell, 2 * kCheckerCell, QImage::Format_RGB32);
        image.fill(QColor(QStringLiteral("#f5f5f5")));
        QPainter painter(&image);
        const QColor dark(QStringLiteral("#e3e3e3"));
        painter.fillRect(QRect(kCheckerCell, 0, kCheckerCell, kCheckerCell), dark);
        painter.fillRect(QRect(0, kCheckerCell, kCheckerCell, kCheckerCell), dark);
        return image;
    }();
    return tile;
}

bool isDot(const QVector<QPointF> &points)
{
    return std::all_of(points.begin(), points.end(), [&](const QPointF &point) { return point == points.first(); });
}

QRectF normalizedRect(const QPointF &a, const QPointF &b)
{
    return QRectF(a, b).normalized();
}

// The toolkit scales a picture to no more than this many pixels across or down the way it scales smaller ones.
constexpr int kScaledAlike = 0x7fff;

// A mosaic over rect of picture: blocks of block x block pixels, each the average of what it covers.
void pixelate(QImage &picture, const QRect &rect, int blocksAcross, int blocksDown)
{
    const int across = qMax(1, blocksAcross), down = qMax(1, blocksDown);
    // Averaged from the picture's own pixels, read in place.
    QImage part(picture.constScanLine(rect.top()) + qsizetype(rect.left()) * (picture.depth() / 8), rect.width(),
                rect.height(), picture.bytesPerLine(), picture.format());
    part.setDevicePixelRatio(picture.devicePixelRatio());
    const QImage blocks = part.scaled(across, down, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    part = QImage();
    if (picture.depth() == 32 && blocks.format() == picture.format() && rect.width() <= kScaledAlike
        && rect.height() <= kScaledAlike) {
        // Enlarged straight into the picture, as the toolkit enlarges them (nearest pixel, across and down each
        // by itself): each row of the mosaic is a row of blocks widened, and which one a picture of the row
        // numbers enlarged down tells. No picture of the mosaic's size is made.
        const QImage widened = blocks.scaled(rect.width(), down, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QImage numbers(1, down, QImage::Format_RGB32);
        for (int y = 0; y < down; ++y)
            numbers.setPixel(0, y, qRgb(0, y >> 8, y & 0xff));
        const QImage rowOf = numbers.scaled(1, rect.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (widened.size() == QSize(rect.width(), down) && rowOf.height() == rect.height()) {
            const size_t bytes = size_t(rect.width()) * 4;
            for (int y = 0; y < rect.height(); ++y) {
                const QRgb number = rowOf.pixel(0, y);
                std::memcpy(picture.scanLine(rect.top() + y) + size_t(rect.left()) * 4,
                            widened.constScanLine(qGreen(number) << 8 | qBlue(number)), bytes);
            }
            return;
        }
    }
    const QImage enlarged = blocks.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(&picture);
    // The blocks replace what is under them, transparent parts included, so nothing shows through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), enlarged);
}

// The blocks a mosaic is saved with: its rectangle widened to whole pixels and cut to the picture, and the
// count of blocks across and down, the block edge dividing the rectangle with truncation.
struct MosaicGrid
{
    QRect area;
    int across = 1;
    int down = 1;
};

MosaicGrid mosaicGrid(const QRectF &rect, const QSize &picture, double block)
{
    MosaicGrid grid;
    grid.area = rect.toAlignedRect() & QRect(QPoint(0, 0), picture);
    const int edge = qMax(1, int(std::lround(block)));
    grid.across = qMax(1, grid.area.width() / edge);
    grid.down = qMax(1, grid.area.height() / edge);
    return grid;
}

// The first of length pixels that block index of count takes when the saved mosaic enlarges its count blocks
// to length pixels (QImage::scaled, fast). The raster engine walks the small picture in 16.16 fixed point from
// the first pixel's centre, with a truncated step; this follows its arithmetic so that the preview's edges fall
// on the saved ones, not where an exact division would put them. (Enlargements of 512 times or more take
// another path in Qt, whose edges may lie a pixel off these.)
int savedBlockStart(int index, int count, int length)
{
    if (index <= 0)
        return 0;
    if (index >= count)
        return length;
    const qint64 step = qMax(1, int(65536 / (double(length) / count)));
    const qint64 first = qint64(std::ceil(0.5 * double(step))) - 1;
    return int(qBound<qint64>(0, ((qint64(index) << 16) - first + step - 1) / step, length));
}

// The mosaic preview in the layer's own pixels: each block, its edges given in columns and rows (one more
// than the blocks), is filled with the average of its pixels in visible (premultiplied, as the layer holds
// them). Pixels outside visible are neither read nor changed.
void pixelateVisible(QImage &layer, const QVector<int> &columns, const QVector<int> &rows, const QRect &visible)
{
    for (int row = 0; row + 1 < rows.size(); ++row) {
        const int top = qMax(rows.at(row), visible.top());
        const int bottom = qMin(rows.at(row + 1), visible.bottom() + 1);
        if (top >= bottom)
            continue;
        for (int column = 0; column + 1 < columns.size(); ++column) {
            const int left = qMax(columns.at(column), visible.left());
            const int right = qMin(columns.at(column + 1), visible.right() + 1);
            if (left >= right)
                continue;
            quint64 a = 0, r = 0, g = 0, b = 0;
            for (int y = top; y < bottom; ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
                for (int x = left; x < right; ++x) {
                    a += qAlpha(line[x]);
                    r += qRed(line[x]);
                    g += qGreen(line[x]);
                    b += qBlue(line[x]);
                }
            }
            const quint64 count = quint64(bottom - top) * quint64(right - left);
            const QRgb average = qRgba(int((r + count / 2) / count), int((g + count / 2) / count),
                                       int((b + count / 2) / count), int((a + count / 2) / count));
            for (int y = top; y < bottom; ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(layer.scanLine(y));
                std::fill(line + left, line + right, average);
            }
        }
    }
}

// The device pixel an edge at page coordinate x falls on: the raster engine fills the pixels whose centres
// lie inside a scaled picture, so its edges round to the nearest pixel boundary.
int deviceEdge(double x, double dpr)
{
    return int(std::floor(x * dpr + 0.5));
}

// The same for an edge inside the picture, with halves always rounded up: an edge halfway between two pixel
// boundaries, as block edges often are at simple scales, would otherwise round by the last bit of the
// picture's position and a block change width as the picture is panned.
int blockEdge(double x, double dpr)
{
    return int(std::floor(x * dpr + 0.5 + 1e-6));
}

// The device pixels the picture covers on the page when shown in display.
QRect devicePicture(const QRectF &display, double dpr)
{
    return QRect(QPoint(deviceEdge(display.left(), dpr), deviceEdge(display.top(), dpr)),
                 QPoint(deviceEdge(display.right(), dpr) - 1, deviceEdge(display.bottom(), dpr) - 1));
}

} // namespace

// The preset is an edge on screen (8, 12 or 21 display pixels): the block is what the user sees at the zoom
// the mosaic is drawn at, so the saved file hides as much as the page showed.
double ImageEditorWidget::mosaicBlock(double preset) const
{
    const double onScreen = qMax(8.0, 3 * preset);
    return qMax(onScreen / qMax(displayScale(), 0.0001), kMosaicFloorShare * qMax(m_crop.width(), m_crop.height()));
}

double ImageEditorWidget::renderedMosaicBlock(const Element &element, const QSize &picture)
{
    const double drawn = element.block > 0 ? element.block : qMax(8.0, 3 * element.width);
    return qMax(drawn, kMosaicFloorShare * qMax(picture.width(), picture.height()));
}

QFont ImageEditorWidget::elementFont(const QFont &base, int pixelSize)
{
    QFont result = base;
    result.setWeight(QFont::Normal);
    result.setPixelSize(qMax(1, pixelSize));
    return result;
}

bool ImageEditorWidget::isEditedInTextBox(int index) const
{
    return index >= 0 && index == m_editingIndex && textBoxOpen();
}

QRectF ImageEditorWidget::elementBounds(const Element &element, const QFont &base)
{
    QRectF rect;
    switch (element.type) {
    case Text: {
        const QFontMetricsF metrics(elementFont(base, element.fontPixelSize));
        const QStringList lines = element.text.split(QLatin1Char('\n'));
        double widest = 0;
        for (const QString &line : lines)
            widest = qMax(widest, metrics.horizontalAdvance(line));
        rect = QRectF(element.start, QSizeF(qMax(1.0, widest) + 2, metrics.lineSpacing() * lines.size() + 2));
        break;
    }
    case Pen: {
        if (element.points.isEmpty()) {
            rect = QRectF(0, 0, 0, 0);
            break;
        }
        double left = element.points.first().x(), right = left;
        double top = element.points.first().y(), bottom = top;
        for (const QPointF &point : element.points) {
            left = qMin(left, point.x());
            right = qMax(right, point.x());
            top = qMin(top, point.y());
            bottom = qMax(bottom, point.y());
        }
        rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        break;
    }
    default:
        rect = normalizedRect(element.start, element.end);
        break;
    }
    const double margin = element.type == Mosaic ? 0 : element.type == Arrow ? 3 * element.width : 0.5 * element.width;
    return rect.adjusted(-margin, -margin, margin, margin);
}

void ImageEditorWidget::drawElement(QPainter &painter, const Element &element, const QFont &base)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(element.color, element.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF rect = normalizedRect(element.start, element.end);
    switch (element.type) {
    case Rectangle:
        painter.drawRect(rect);
        break;
    case Ellipse:
        painter.drawEllipse(rect);
        break;
    case Arrow: {
        const QPointF delta = element.end - element.start;
        const double angle = std::atan2(delta.y(), delta.x());
        const double head = qMin(6 * element.width, std::hypot(delta.x(), delta.y()));
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(element.start, element.end - 0.7 * head * direction);
        QPolygonF triangle;
        triangle << element.end << element.end - head * QPointF(std::cos(angle - 0.5), std::sin(angle - 0.5))
                 << element.end - head * QPointF(std::cos(angle + 0.5), std::sin(angle + 0.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(element.color);
        painter.drawPolygon(triangle, Qt::OddEvenFill);
        break;
    }
    case Pen:
        // A click without movement leaves equal points; a path through them would paint nothing.
        if (element.points.isEmpty())
            break;
        if (isDot(element.points)) {
            painter.drawPoint(element.points.first());
        } else {
            QPainterPath path(element.points.first());
            for (int i = 1; i < element.points.size(); ++i)
                path.lineTo(element.points.at(i));
            painter.drawPath(path);
        }
        break;
    case Text:
        painter.setFont(elementFont(base, element.fontPixelSize));
        painter.setPen(element.color);
        painter.drawText(elementBounds(element, base), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, element.text);
        break;
    case Mosaic:
    case Crop:
        painter.setPen(QPen(Qt::white, 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(rect);
        break;
    }
    painter.restore();
}

namespace {

std::function<void()> &flattenHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void ImageEditorWidget::setFlattenHookForTest(const std::function<void()> &hook)
{
    flattenHook() = hook;
}

ImageEditorWidget::Flattening ImageEditorWidget::flattening() const
{
    Flattening flattening;
    if (!hasImage())
        return flattening;
    flattening.source = m_source;
    flattening.crop = m_crop;
    flattening.font = font();
    flattening.elements.reserve(m_elements.size());
    for (int i = 0; i < m_elements.size(); ++i) {
        if (!isEditedInTextBox(i))
            flattening.elements.append(m_elements.at(i));
    }
    return flattening;
}

QImage ImageEditorWidget::image() const
{
    return flatten(flattening());
}

QImage ImageEditorWidget::flatten(const Flattening &flattening)
{
    if (flattening.source.isNull())
        return QImage();
    if (flattenHook())
        flattenHook()();
    const QImage &source = flattening.source;
    // Drawn on, the picture is a copy of the source's crop (the source stays as it is for the edit to go on).
    QImage picture = flattening.elements.isEmpty() && flattening.crop == source.rect()
        ? source
        : picture_memory::copyOf(source, flattening.crop);
    for (const Element &element : flattening.elements) {
        if (element.type == Mosaic) {
            const MosaicGrid grid = mosaicGrid(normalizedRect(element.start, element.end), picture.size(),
                                               renderedMosaicBlock(element, picture.size()));
            if (grid.area.isEmpty())
                continue;
            pixelate(picture, grid.area, grid.across, grid.down);
            continue;
        }
        QPainter painter(&picture);
        drawElement(painter, element, flattening.font);
    }
    return picture;
}

QRect ImageEditorWidget::drawnArea(const Flattening &flattening)
{
    const QRect picture(QPoint(0, 0), flattening.crop.size());
    QRect area;
    for (const Element &element : flattening.elements) {
        if (element.type == Mosaic) {
            area |= mosaicGrid(normalizedRect(element.start, element.end), picture.size(),
                               renderedMosaicBlock(element, picture.size()))
                        .area;
            continue;
        }
        // Antialiasing reaches a pixel past a shape, a stroke's cap and join up to its width past its points,
        // and a glyph may overhang the advance the bounds are measured by.
        double margin = 2 + element.width;
        if (element.type == Text)
            margin += element.fontPixelSize;
        area |= elementBounds(element, flattening.font).adjusted(-margin, -margin, margin, margin).toAlignedRect();
    }
    return area & picture;
}

QRect ImageEditorWidget::pageArea(const QRectF &sourceRect, double extra) const
{
    const QRectF display = imageRect();
    const double s = displayScale();
    const QRectF onPage(display.x() + s * sourceRect.x(), display.y() + s * sourceRect.y(), s * sourceRect.width(),
                        s * sourceRect.height());
    const double grow = extra + 2;
    return onPage.adjusted(-grow, -grow, grow, grow).toAlignedRect();
}

void ImageEditorWidget::paintEvent(QPaintEvent *event)
{
    QPainter page(this);
    page.fillRect(rect(), QColor(viewer_theme::isDark() ? QStringLiteral("#242424") : QStringLiteral("#f5f5f5")));
    if (!hasImage())
        return;

    const QRectF display = imageRect();
    const double dpr = devicePixelRatioF();
    // The checkerboard, like everything else, stays on the pixels the picture covers: the outward-rounded
    // rectangle would leave a line of it along an edge that falls inside a pixel.
    const QRect covered = devicePicture(display, dpr);
    const QRectF clip = QRectF(covered.x() / dpr, covered.y() / dpr, covered.width() / dpr, covered.height() / dpr)
        & QRectF(rect());
    if (!clip.isEmpty()) {
        page.save();
        page.setClipRect(clip);
        page.setBrushOrigin(clip.topLeft());
        page.fillRect(clip, QBrush(checkerTile()));

        const QSize layerSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
        QRect dirty = event->rect();
        if (m_layer.size() != layerSize || m_layer.devicePixelRatioF() != dpr) {
            m_layer = QImage(layerSize, QImage::Format_ARGB32_Premultiplied);
            if (m_layer.isNull()) {
                page.restore();
                return;
            }
            m_layer.setDevicePixelRatio(dpr);
            dirty = rect();
        }
        const QRect mosaics = paintLayer(dirty, dpr, clip, display);
        page.drawImage(QPointF(0, 0), m_layer);
        page.restore();
        // A mosaic touched by this paint was redrawn whole in the layer, but the page shows only what this
        // paint was asked for: the rest of it follows at once, so no block shows half old, half new.
        if (!mosaics.isEmpty() && !(QRegion(mosaics) - event->region()).isEmpty())
            update(mosaics);
    }

    if (m_selected >= 0 && m_selected < m_elements.size() && !textBoxOpen())
        paintSelection(page, display);
    if (m_cropMode)
        paintCropOverlay(page);
}

QRect ImageEditorWidget::paintLayer(const QRect &pageDirty, double dpr, const QRectF &clip, const QRectF &display)
{
    const double s = displayScale();
    const int cropW = m_crop.width();
    const int cropH = m_crop.height();
    // A mosaic shows what lies under all of it, so an area that touches one is redrawn with the whole of it.
    // Only its part on the page counts: a mosaic reaching past the page's edge (zoomed in, panned, or cut by a
    // crop) can never be held whole by an area of the page, and each pass must end with the area grown or
    // left as it is.
    QRect dirty = pageDirty & rect();
    for (bool grown = true; grown;) {
        grown = false;
        for (const Element &element : qAsConst(m_elements)) {
            if (element.type != Mosaic)
                continue;
            const QRect area = pageArea(normalizedRect(element.start, element.end), 1) & rect();
            if (area.intersects(dirty) && !dirty.contains(area)) {
                dirty |= area;
                grown = true;
            }
        }
    }
    const QRectF layerClip = clip & QRectF(dirty);

    QPainter layer(&m_layer);
    layer.setCompositionMode(QPainter::CompositionMode_Source);
    layer.fillRect(dirty, Qt::transparent);
    layer.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QRect mosaics;
    for (const Element &element : qAsConst(m_elements)) {
        if (element.type == Mosaic) {
            const QRect area = pageArea(normalizedRect(element.start, element.end), 1) & rect();
            if (area.intersects(dirty))
                mosaics |= area;
        }
    }
    if (layerClip.isEmpty())
        return mosaics;
    // The layer's pixels that this pass paints: those wholly inside the clip.
    const QRect deviceClip = QRect(QPoint(int(std::ceil(layerClip.left() * dpr - 1e-9)),
                                          int(std::ceil(layerClip.top() * dpr - 1e-9))),
                                   QPoint(int(std::floor(layerClip.right() * dpr + 1e-9)) - 1,
                                          int(std::floor(layerClip.bottom() * dpr + 1e-9)) - 1))
        & m_layer.rect();
    auto setUp = [&] {
        layer.setClipRect(layerClip);
        layer.translate(display.topLeft());
        layer.scale(s, s);
    };
    setUp();
    layer.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // The picture: shown smaller than its pixels, from a copy scaled once per crop and display size.
    const int tw = qMax(1, int(std::lround(display.width() * dpr)));
    const int th = qMax(1, int(std::lround(display.height() * dpr)));
    const QRectF target(0, 0, cropW, cropH);
    if (s * dpr < 1 && tw <= dpr * width() && th <= dpr * height()) {
        if (m_displayCacheCrop != m_crop || m_displayCache.size() != QSize(tw, th)) {
            const QImage cropped = m_crop == m_source.rect() ? m_source : m_source.copy(m_crop);
            m_displayCache = cropped.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_displayCacheCrop = m_crop;
        }
        layer.drawImage(target, m_displayCache);
    } else {
        layer.drawImage(target, m_source, QRectF(m_crop));
    }

    for (int i = 0; i < m_elements.size(); ++i) {
        const Element &element = m_elements.at(i);
        if (element.type != Mosaic) {
            if (!isEditedInTextBox(i))
                drawElement(layer, element);
            continue;
        }
        // Previewed in device pixels of the layer: the saved blocks, scaled, each filled with the average of
        // what the page shows under it. The grid is laid over the whole mosaic, wherever the page cuts it, so
        // its blocks stay where they are on the picture when it is panned or partly repainted; only the pixels
        // this pass painted are pixelated.
        const MosaicGrid grid = mosaicGrid(normalizedRect(element.start, element.end), m_crop.size(),
                                           renderedMosaicBlock(element, m_crop.size()));
        if (grid.area.isEmpty())
            continue;
        QVector<int> columns(grid.across + 1);
        for (int i = 0; i <= grid.across; ++i) {
            const int x = grid.area.left() + savedBlockStart(i, grid.across, grid.area.width());
            columns[i] = blockEdge(display.left() + s * x, dpr);
        }
        QVector<int> rows(grid.down + 1);
        for (int i = 0; i <= grid.down; ++i) {
            const int y = grid.area.top() + savedBlockStart(i, grid.down, grid.area.height());
            rows[i] = blockEdge(display.top() + s * y, dpr);
        }
        const QRect visible = QRect(QPoint(columns.first(), rows.first()), QPoint(columns.last() - 1, rows.last() - 1))
            & deviceClip;
        if (visible.isEmpty())
            continue;
        layer.end();
        pixelateVisible(m_layer, columns, rows, visible);
        layer.begin(&m_layer);
        setUp();
    }

    if (m_drawing)
        drawElement(layer, draft());
    return mosaics;
}

void ImageEditorWidget::paintSelection(QPainter &painter, const QRectF &display) const
{
    const double s = displayScale();
    const QRectF bounds = elementBounds(m_elements.at(m_selected));
    const QRectF onPage(display.x() + s * bounds.x(), display.y() + s * bounds.y(), s * bounds.width(),
                        s * bounds.height());
    painter.save();
    painter.setPen(QPen(QColor(QStringLiteral("#999999")), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(onPage);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(QStringLiteral("#aaaaaa")), 1));
    painter.setBrush(Qt::white);
    for (const QPointF &corner : {onPage.topLeft(), onPage.topRight(), onPage.bottomRight(), onPage.bottomLeft()})
        painter.drawEllipse(corner, 3.5, 3.5);
    painter.restore();
}
