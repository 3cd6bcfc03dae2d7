// Turning the edit model into pixels: on the page for every repaint, and flattened for saving and copying.

#include "editor/imageeditorwidget.h"

#include "app/viewertheme.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPolygonF>
#include <QRegion>

#include <algorithm>
#include <cmath>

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

// A mosaic over rect of picture: blocks of block x block pixels, each the average of what it covers.
void pixelate(QImage &picture, const QRect &rect, int blocksAcross, int blocksDown)
{
    const QImage blocks = picture.copy(rect).scaled(qMax(1, blocksAcross), qMax(1, blocksDown), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
    const QImage enlarged = blocks.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(&picture);
    // The blocks replace what is under them, transparent parts included, so nothing shows through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), enlarged);
}

// The mosaic preview in the layer's own pixels: a grid of across x down blocks laid over whole, each block of
// visible filled with the average of its pixels in visible (premultiplied, as the layer holds them). Pixels
// outside visible are neither read nor changed.
void pixelateVisible(QImage &layer, const QRect &whole, const QRect &visible, int across, int down)
{
    const auto edge = [](int start, int length, int index, int count) {
        return start + int(qint64(length) * index / count);
    };
    for (int row = 0; row < down; ++row) {
        const int top = qMax(edge(whole.top(), whole.height(), row, down), visible.top());
        const int bottom = qMin(edge(whole.top(), whole.height(), row + 1, down), visible.bottom() + 1);
        if (top >= bottom)
            continue;
        for (int column = 0; column < across; ++column) {
            const int left = qMax(edge(whole.left(), whole.width(), column, across), visible.left());
            const int right = qMin(edge(whole.left(), whole.width(), column + 1, across), visible.right() + 1);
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

QFont ImageEditorWidget::elementFont(int pixelSize) const
{
    QFont result = font();
    result.setWeight(QFont::Normal);
    result.setPixelSize(qMax(1, pixelSize));
    return result;
}

bool ImageEditorWidget::isEditedInTextBox(int index) const
{
    return index >= 0 && index == m_editingIndex && textBoxOpen();
}

QRectF ImageEditorWidget::elementBounds(const Element &element) const
{
    QRectF rect;
    switch (element.type) {
    case Text: {
        const QFontMetricsF metrics(elementFont(element.fontPixelSize));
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

void ImageEditorWidget::drawElement(QPainter &painter, const Element &element) const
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
        painter.setFont(elementFont(element.fontPixelSize));
        painter.setPen(element.color);
        painter.drawText(elementBounds(element), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, element.text);
        break;
    case Mosaic:
    case Crop:
        painter.setPen(QPen(Qt::white, 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(rect);
        break;
    }
    painter.restore();
}

QImage ImageEditorWidget::image() const
{
    if (!hasImage())
        return QImage();
    QImage picture = m_crop == m_source.rect() ? m_source : m_source.copy(m_crop);
    for (int i = 0; i < m_elements.size(); ++i) {
        const Element &element = m_elements.at(i);
        if (element.type == Mosaic) {
            const QRect rect = normalizedRect(element.start, element.end).toAlignedRect() & picture.rect();
            if (rect.isEmpty())
                continue;
            const int block = qMax(1, int(std::lround(renderedMosaicBlock(element, picture.size()))));
            pixelate(picture, rect, rect.width() / block, rect.height() / block);
            continue;
        }
        if (isEditedInTextBox(i))
            continue;
        QPainter painter(&picture);
        drawElement(painter, element);
    }
    return picture;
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
    const QRect clip = display.toAlignedRect() & rect();
    if (!clip.isEmpty()) {
        page.save();
        page.setClipRect(clip);
        page.setBrushOrigin(clip.topLeft());
        page.fillRect(clip, QBrush(checkerTile()));

        const double dpr = devicePixelRatioF();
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

QRect ImageEditorWidget::paintLayer(const QRect &pageDirty, double dpr, const QRect &clip, const QRectF &display)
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
    const QRect layerClip = clip & dirty;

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
    const QRect deviceClip = QRect(QPoint(int(std::ceil(layerClip.left() * dpr)), int(std::ceil(layerClip.top() * dpr))),
                                   QPoint(int(std::floor((layerClip.right() + 1) * dpr)) - 1,
                                          int(std::floor((layerClip.bottom() + 1) * dpr)) - 1))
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
        // Previewed in device pixels of the layer, so that the blocks look like the saved ones at any zoom. The
        // grid is laid over the whole mosaic, wherever the page cuts it, so its blocks stay where they are on the
        // picture when it is panned or partly repainted; only the pixels this pass painted are pixelated.
        const QRect whole = layer.deviceTransform().mapRect(normalizedRect(element.start, element.end)).toAlignedRect();
        const QRect visible = whole & deviceClip;
        if (visible.isEmpty())
            continue;
        layer.end();
        const double block = qMax(1.0, dpr * s * renderedMosaicBlock(element, m_crop.size()));
        pixelateVisible(m_layer, whole, visible, qMax(1, int(std::lround(whole.width() / block))),
                        qMax(1, int(std::lround(whole.height() / block))));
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
