// Tools, sizes and colours; drawing new elements; selecting, moving and resizing them with the pointer;
// keyboard editing and the Escape cascade.

#include "editor/imageeditorwidget.h"

#include "editor/imageeditorinternal.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

using namespace image_editor;

namespace {

QPainterPath outline(const ImageEditorWidget::Element &element)
{
    QPainterPath path;
    switch (element.type) {
    case ImageEditorWidget::Rectangle:
        path.addRect(QRectF(element.start, element.end).normalized());
        break;
    case ImageEditorWidget::Ellipse:
        path.addEllipse(QRectF(element.start, element.end).normalized());
        break;
    case ImageEditorWidget::Arrow:
        path.moveTo(element.start);
        path.lineTo(element.end);
        break;
    case ImageEditorWidget::Pen:
        if (element.points.isEmpty())
            break;
        path.moveTo(element.points.first());
        for (int i = 1; i < element.points.size(); ++i)
            path.lineTo(element.points.at(i));
        break;
    default:
        break;
    }
    return path;
}

} // namespace

double ImageEditorWidget::sourceLineWidth() const
{
    return m_lineWidth / qMax(displayScale(), 0.0001);
}

ImageEditorWidget::Element ImageEditorWidget::draft() const
{
    Element element;
    element.type = m_tool;
    element.start = m_dragStart;
    element.end = m_dragEnd;
    element.points = m_penPoints;
    element.color = m_color;
    element.width = m_tool == Mosaic ? double(m_lineWidth) : sourceLineWidth();
    element.sizeLevel = strokeLevel(m_lineWidth);
    element.fontPixelSize = m_fontPixelSize;
    if (m_tool == Mosaic)
        element.block = mosaicBlock(m_lineWidth);
    return element;
}

void ImageEditorWidget::setTool(Tool tool)
{
    commitText();
    m_drawing = false;
    m_dragging = false;
    if (tool == Crop) {
        if (m_tool != Crop)
            m_selected = -1;
        m_tool = Crop;
        if (!m_cropMode && hasImage())
            enterCrop();
        updateCropBar();
    } else {
        if (m_cropMode)
            exitCropSession();
        if (tool != m_tool)
            m_selected = -1;
        m_tool = tool;
    }
    updateOptions();
    update();
}

void ImageEditorWidget::selectElement(int index)
{
    m_selected = index >= 0 && index < m_elements.size() ? index : -1;
    if (m_selected >= 0) {
        const Element &element = m_elements.at(m_selected);
        m_tool = element.type;
        m_color = element.color;
        m_lineWidth = strokePreset(element.sizeLevel);
        m_fontPixelSize = element.fontPixelSize;
    }
    updateOptions();
    update();
}

void ImageEditorWidget::clearSelection()
{
    m_selected = -1;
    updateOptions();
    update();
}

void ImageEditorWidget::changeSize(int index)
{
    m_lineWidth = strokePreset(index);
    m_fontPixelSize = textPreset(index);
    if (m_selected >= 0 && !textBoxOpen()) {
        const Element &current = m_elements.at(m_selected);
        const bool changes = current.type == Text ? current.fontPixelSize != m_fontPixelSize : current.sizeLevel != index;
        if (changes) {
            remember();
            Element &element = m_elements[m_selected];
            if (element.type == Mosaic) {
                element.width = m_lineWidth;
                element.block = mosaicBlock(m_lineWidth);
            } else if (element.type == Text) {
                element.fontPixelSize = m_fontPixelSize;
            } else {
                element.width = sourceLineWidth();
            }
            element.sizeLevel = index;
            updateHistory();
        }
    }
    positionTextInput();
    updateOptions();
    update();
}

void ImageEditorWidget::changeColor(const QColor &color)
{
    m_color = color;
    if (m_selected >= 0 && !textBoxOpen()) {
        remember();
        m_elements[m_selected].color = color;
        updateHistory();
    }
    positionTextInput();
    updateOptions();
    update();
}

int ImageEditorWidget::hitHandle(const QPointF &point) const
{
    if (m_selected < 0 || m_selected >= m_elements.size())
        return -1;
    const double tolerance = 7 / displayScale();
    const QRectF bounds = elementBounds(m_elements.at(m_selected));
    const QPointF corners[4] = {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        if (QLineF(corners[i], point).length() <= tolerance)
            return i;
    }
    return -1;
}

int ImageEditorWidget::hitElement(const QPointF &point) const
{
    const double tolerance = 6 / displayScale();
    for (int i = m_elements.size() - 1; i >= 0; --i) {
        const Element &element = m_elements.at(i);
        const QRectF bounds = elementBounds(element);
        if (!bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(point))
            continue;
        if ((i == m_selected && bounds.contains(point)) || element.type == Mosaic || element.type == Text)
            return i;
        const QPainterPath path = outline(element);
        // A dot: the tolerance box around it is the hit area.
        if (element.type == Pen && (element.points.size() < 2 || path.boundingRect().isNull()))
            return i;
        QPainterPathStroker stroker;
        stroker.setWidth(2 * tolerance + element.width);
        stroker.setCapStyle(Qt::RoundCap);
        if (stroker.createStroke(path).contains(point))
            return i;
    }
    return -1;
}

void ImageEditorWidget::mousePressEvent(QMouseEvent *event)
{
    if (!hasImage() || startPan(event))
        return;
    if (m_cropMode) {
        cropPress(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    commitText();
    setFocus(Qt::MouseFocusReason);
    if (!imageRect().contains(event->localPos())) {
        clearSelection();
        return;
    }
    const QPointF point = imagePoint(event->localPos());
    m_dragStart = m_dragEnd = point;
    m_activeHandle = hitHandle(point);
    const int candidate = m_activeHandle >= 0 ? m_selected : hitElement(point);
    if (candidate >= 0 && m_tool != Crop) {
        selectElement(candidate);
        m_dragOrigin = m_elements.at(candidate);
        m_dragging = true;
        m_dragChanged = false;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    clearSelection();
    if (m_tool == Text) {
        editText(-1, point);
        return;
    }
    m_penPoints = {point};
    m_drawing = true;
}

void ImageEditorWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!hasImage() || continuePan(event))
        return;
    if (m_cropMode) {
        cropMove(event);
        return;
    }
    const QPointF point = imagePoint(event->localPos());
    if (m_dragging) {
        dragTo(point);
        return;
    }
    if (m_drawing) {
        const Element before = draft();
        m_dragEnd = point;
        m_penPoints.append(point);
        updateDraft(before);
        return;
    }
    updateHoverCursor(point);
}

void ImageEditorWidget::updateHoverCursor(const QPointF &point)
{
    if (m_spaceHeld)
        return;
    const int handle = hitHandle(point);
    if (handle >= 0)
        setCursor(handle == 0 || handle == 2 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    else if (hitElement(point) >= 0)
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(Qt::CrossCursor);
}

// Repaints what the element being drawn covered before this move and covers now; a pen stroke only grows
// by its newest segment.
void ImageEditorWidget::updateDraft(const Element &before)
{
    const Element after = draft();
    const double s = displayScale();
    const double stroke = after.width * s / 2 + s + 2;
    const int count = after.points.size();
    if (after.type == Pen && count >= 2) {
        update(pageArea(QRectF(after.points.at(count - 2), after.points.at(count - 1)).normalized(), stroke));
        return;
    }
    update(pageArea(elementBounds(before).united(elementBounds(after)), stroke));
}

// One step of a move or resize of the selected element, always computed from the element at the press.
void ImageEditorWidget::dragTo(const QPointF &point)
{
    const double s = displayScale();
    if (!m_dragChanged) {
        if (QLineF(m_dragStart, point).length() * s < 2)
            return;
        remember();
        m_dragChanged = true;
    }
    Element element = m_dragOrigin;
    const QRectF bounds = elementBounds(m_dragOrigin);
    if (m_activeHandle < 0) {
        QPointF offset = point - m_dragStart;
        if (bounds.width() <= m_crop.width())
            offset.setX(qBound(-bounds.x(), offset.x(), m_crop.width() - (bounds.x() + bounds.width())));
        if (bounds.height() <= m_crop.height())
            offset.setY(qBound(-bounds.y(), offset.y(), m_crop.height() - (bounds.y() + bounds.height())));
        translateElement(element, offset);
    } else {
        const QPointF corners[4] = {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()};
        const QRectF target = QRectF(corners[(m_activeHandle + 2) % 4], point).normalized();
        if (bounds.width() > 0 && bounds.height() > 0 && target.width() > 2 && target.height() > 2) {
            auto map = [&](const QPointF &p) {
                return QPointF(target.x() + target.width() * (p.x() - bounds.x()) / bounds.width(),
                               target.y() + target.height() * (p.y() - bounds.y()) / bounds.height());
            };
            element.start = map(element.start);
            element.end = map(element.end);
            for (QPointF &p : element.points)
                p = map(p);
            if (element.type == Text) {
                const double factor = qMin(target.width() / bounds.width(), target.height() / bounds.height());
                element.fontPixelSize = qBound(8, int(std::lround(factor * m_dragOrigin.fontPixelSize)), 512);
            }
        }
    }
    const QRectF previous = elementBounds(m_elements.at(m_selected));
    m_elements[m_selected] = element;
    update(pageArea(previous.united(elementBounds(element)), element.width * s / 2 + 6));
}

void ImageEditorWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!hasImage() || endPan(event))
        return;
    if (m_cropMode) {
        cropRelease(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = imagePoint(event->localPos());
    if (m_dragging) {
        dragTo(point);
        m_dragging = false;
        m_activeHandle = -1;
        setCursor(Qt::OpenHandCursor);
        updateHistory();
        selectElement(m_selected);
    } else if (m_drawing) {
        m_dragEnd = point;
        m_penPoints.append(point);
        const QRect rounded = roundedRect(QRectF(m_dragStart, m_dragEnd).normalized());
        const bool needsArea = m_tool == Rectangle || m_tool == Ellipse || m_tool == Mosaic || m_tool == Crop;
        if (!needsArea || (rounded.width() >= 2 && rounded.height() >= 2)) {
            remember();
            if (m_tool == Crop) {
                cropTo(rounded & QRect(0, 0, m_crop.width(), m_crop.height()));
            } else {
                m_elements.append(draft());
                m_selected = -1;
                updateOptions();
            }
        }
        m_drawing = false;
        updateHistory();
    }
    update();
}

void ImageEditorWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!hasImage() || event->button() != Qt::LeftButton)
        return;
    if (m_cropMode) {
        if (hitCrop(event->localPos()) == 8)
            applyCrop();
        return;
    }
    const QPointF point = imagePoint(event->localPos());
    m_dragging = false;
    const int hit = hitElement(point);
    if (hit >= 0 && m_elements.at(hit).type == Text)
        editText(hit, m_elements.at(hit).start);
}

void ImageEditorWidget::deleteSelected()
{
    // An open text box may be editing the selected element: settle it before the list changes.
    commitText();
    if (m_selected < 0)
        return;
    remember();
    m_elements.remove(m_selected);
    m_selected = -1;
    updateHistory();
    update();
}

void ImageEditorWidget::moveSelected(const QPointF &offset)
{
    commitText();
    if (m_selected < 0)
        return;
    remember();
    translateElement(m_elements[m_selected], offset);
    updateHistory();
    update();
}

void ImageEditorWidget::cancel()
{
    if (m_cropMode) {
        cancelCrop();
    } else if (textBoxOpen()) {
        discardText();
        setFocus(Qt::OtherFocusReason);
        update();
    } else if (m_dragging) {
        if (m_selected >= 0)
            m_elements[m_selected] = m_dragOrigin;
        m_dragging = false;
        m_activeHandle = -1;
        if (m_dragChanged && !m_undoStack.isEmpty())
            m_undoStack.removeLast();
        m_dragChanged = false;
        updateHistory();
        update();
    } else if (m_drawing) {
        m_drawing = false;
        update();
    } else if (m_selected < 0) {
        if (needsSave())
            emit finishRequested();
        else
            emit canceled();
    } else {
        clearSelection();
    }
}
