// Crop mode: a selection over the picture that can be redrawn, moved, resized by eight handles, held to a
// ratio and nudged, then applied as one undo step or cancelled.

#include "editor/imageeditorwidget.h"

#include "app/viewertheme.h"
#include "editor/imageeditorinternal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

using namespace image_editor;

namespace {

// Continues the handle numbers 0 to 7 from cropHandlePoints(), so one int holds whatever the mouse
// grabbed. m_cropDrag is -1 when nothing is being dragged.
constexpr int kMoveDrag = 8;
constexpr int kNewDrag = 9;
// In image pixels, not screen pixels. Only resizing by a handle enforces it; a newly drawn
// selection just has to reach 2 by 2 in cropRelease().
constexpr double kMinSelection = 8;

QString sizeText(const QRectF &rect)
{
    return QStringLiteral("%1 × %2").arg(std::lround(rect.width())).arg(std::lround(rect.height()));
}

// Moves rect inside bounds where it sticks out, then cuts what is still outside.
QRectF pushedInside(QRectF rect, const QRectF &bounds)
{
    // The left and top tests compare with 0, so bounds has to start at the origin. A rect wider
    // than bounds ends up cut: with bounds 100 wide, x -10 and width 120 first moves to 0, then
    // its right edge moves to 100 and x becomes -20, and the intersection leaves 0 to 100.
    if (rect.x() < 0)
        rect.moveLeft(0);
    if (rect.y() < 0)
        rect.moveTop(0);
    if (rect.right() > bounds.right())
        rect.moveRight(bounds.right());
    if (rect.bottom() > bounds.bottom())
        rect.moveBottom(bounds.bottom());
    return rect & bounds;
}

} // namespace

void ImageEditorWidget::enterCrop()
{
    // Entering again while crop mode is on keeps the current selection and ratio and only
    // refreshes the bar.
    if (m_cropMode || !hasImage()) {
        updateCropBar();
        return;
    }
    m_cropMode = true;
    m_cropDrag = -1;
    m_cropAspect = 0;
    // The selection is measured from the top left of the current m_crop, whatever the position of
    // m_crop itself. Starting with all of it means that applying at once changes nothing.
    m_cropRect = QRectF(0, 0, m_crop.width(), m_crop.height());
    m_cropBar->show();
    positionCropBar();
    updateCropBar();
    update();
}

// The part Apply and Cancel share. It leaves the picture and m_cropRect as they are.
void ImageEditorWidget::exitCropSession()
{
    m_cropMode = false;
    m_cropDrag = -1;
    m_cropBar->hide();
    update();
}

// After Apply or Cancel the editor goes back to the Rectangle tool.
void ImageEditorWidget::leaveCropTool()
{
    commitText();
    m_drawing = false;
    m_dragging = false;
    if (m_tool != Rectangle)
        m_selected = -1;
    m_tool = Rectangle;
    updateOptions();
    update();
}

void ImageEditorWidget::applyCrop()
{
    if (!m_cropMode)
        return;
    const QRect whole(0, 0, m_crop.width(), m_crop.height());
    const QRect rounded = roundedRect(m_cropRect) & whole;
    exitCropSession();
    // rounded lies inside whole, so equal sizes mean the same rectangle, and no undo step is spent
    // on a crop that cuts nothing off. Results under 2 pixels on a side are dropped as well.
    if (rounded.width() >= 2 && rounded.height() >= 2 && rounded.size() != whole.size()) {
        // Has to come before cropTo(), while the picture is still uncropped, for undo to bring it
        // back.
        remember();
        cropTo(rounded);
    }
    leaveCropTool();
}

void ImageEditorWidget::cancelCrop()
{
    if (!m_cropMode)
        return;
    exitCropSession();
    leaveCropTool();
}

// Width divided by height for the chosen button; 0 means a free selection, and callers test for
// ratio > 0 before dividing by it.
double ImageEditorWidget::cropAspectRatio() const
{
    switch (m_cropAspect) {
    case 1:
        return m_crop.height() < 1 ? 0.0 : double(m_crop.width()) / m_crop.height();
    case 2:
        return 1.0;
    case 3:
        return 1.5;
    case 4:
        return 4.0 / 3.0;
    case 5:
        return 16.0 / 9.0;
    case 6:
        return 0.5625;
    default:
        return 0.0;
    }
}

void ImageEditorWidget::setCropAspect(int index)
{
    m_cropAspect = qBound(0, index, 6);
    const double ratio = cropAspectRatio();
    if (ratio > 0 && m_cropMode) {
        // The ratio is fitted to the whole picture around the selection's centre, not into the selection: a
        // box fitted into the one before would shrink with every ratio chosen, and 1:1 then 16:9 would not
        // give the widest 16:9 the picture holds.
        const QPointF centre = m_cropRect.center();
        // Starts from the whole picture and shortens the side that is too long. For 6000 × 4000,
        // 1:1 gives 4000 × 4000, and 16:9 gives 6000 × 3375.
        QSizeF size(m_crop.width(), m_crop.height());
        if (size.height() < size.width() / ratio)
            size.setWidth(ratio * size.height());
        else
            size.setHeight(size.width() / ratio);
        QRectF fitted(QPointF(), size);
        fitted.moveCenter(centre);
        // The fitted box is no larger than the picture, so this only shifts it. With a centre at x
        // 1000, a 4000 wide box would start at -1000 and is moved to 0.
        m_cropRect = pushedInside(fitted, QRectF(0, 0, m_crop.width(), m_crop.height()));
    }
    updateCropBar();
    update();
}

// Converts the selection from image pixels to widget coordinates for painting and hit testing. The
// result is empty when there is no picture on display.
QRectF ImageEditorWidget::cropDisplayRect() const
{
    const QRectF display = imageRect();
    if (display.isEmpty() || m_crop.width() < 1)
        return QRectF();
    const double s = displayScale();
    return QRectF(display.x() + s * m_cropRect.x(), display.y() + s * m_cropRect.y(), s * m_cropRect.width(),
                  s * m_cropRect.height());
}

// Clockwise from the top left corner: even indexes are corners, odd ones are edge middles.
// hitCrop() returns these indexes, and cropMove() relies on the order for its edges and cursor
// shapes.
QVector<QPointF> ImageEditorWidget::cropHandlePoints(const QRectF &rect)
{
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    return {QPointF(x, y),         QPointF(x + w / 2, y),     QPointF(x + w, y),     QPointF(x + w, y + h / 2),
            QPointF(x + w, y + h), QPointF(x + w / 2, y + h), QPointF(x, y + h),     QPointF(x, y + h / 2)};
}

int ImageEditorWidget::hitCrop(const QPointF &pagePoint) const
{
    const QRectF selection = cropDisplayRect();
    if (selection.isEmpty())
        return -1;
    const QVector<QPointF> handles = cropHandlePoints(selection);
    for (int i = 0; i < handles.size(); ++i) {
        // The distance is in widget pixels, so handles are as easy to grab at any zoom. They are
        // tested before the inside of the selection, so a handle wins over a move, and where
        // handles crowd together the lowest index wins.
        if (QLineF(handles.at(i), pagePoint).length() <= 9)
            return i;
    }
    return selection.contains(pagePoint) ? kMoveDrag : -1;
}

void ImageEditorWidget::updateCropBar()
{
    for (int i = 0; i < m_cropAspectButtons.size(); ++i)
        m_cropAspectButtons.at(i)->setChecked(i == m_cropAspect);
    m_cropSizeLabel->setText(sizeText(m_cropRect));
    positionCropBar();
}

void ImageEditorWidget::positionCropBar()
{
    // The size text changes the bar's width, so the bar is resized before its width is used for
    // centring.
    m_cropBar->adjustSize();
    const int e = width() - m_cropBar->width();
    // Centred, with at least 8 pixels on the left: 100 spare pixels give x 50. A bar wider than
    // the widget makes e negative and also starts at 8.
    const int x = e < 17 ? 8 : qMax(8, qMin(e - 8, e / 2));
    const int y = height() - m_cropBar->height() < 21 ? 8 : height() - m_cropBar->height() - 12;
    m_cropBar->move(x, y);
    m_cropBar->raise();
}

void ImageEditorWidget::cropPress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    int hit = hitCrop(event->localPos());
    const QPointF point = imagePoint(event->localPos());
    m_cropPressPoint = point;
    // Moves and resizes are worked out from this copy, and cropRelease() goes back to it when a
    // new selection stays too small.
    m_cropPressRect = m_cropRect;
    if (hit == kMoveDrag) {
        const bool whole = nearlyEqual(m_cropRect.x(), 0) && nearlyEqual(m_cropRect.y(), 0)
            && nearlyEqual(m_cropRect.width(), m_crop.width()) && nearlyEqual(m_cropRect.height(), m_crop.height());
        // The untouched full selection cannot move: a press inside it starts a new one.
        if (whole)
            hit = -1;
    }
    if (hit >= 0) {
        m_cropDrag = hit;
    } else {
        m_cropDrag = kNewDrag;
        m_cropAnchor = point;
        // The negative size marks a selection that has no area yet. The overlay skips it, and a
        // click without a drag fails the size test in cropRelease(), which restores the old
        // selection.
        m_cropRect = QRectF(point, QSizeF(-1, -1));
    }
    update();
}

void ImageEditorWidget::cropMove(QMouseEvent *event)
{
    if (m_cropDrag < 0) {
        const int hit = hitCrop(event->localPos());
        // Indexed by the result of hitCrop(): the eight handles in their clockwise order, then
        // kMoveDrag.
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeAllCursor};
        if (!m_spaceHeld)
            setCursor(hit < 0 ? Qt::CrossCursor : shapes[hit]);
        return;
    }
    const QPointF point = imagePoint(event->localPos());
    const QRectF bounds(0, 0, m_crop.width(), m_crop.height());
    if (m_cropDrag == kNewDrag) {
        // normalized() lets the drag go up or left of the anchor as well.
        m_cropRect = QRectF(m_cropAnchor, point).normalized();
    } else if (m_cropDrag == kMoveDrag) {
        const QRectF &from = m_cropPressRect;
        const QPointF offset = point - m_cropPressPoint;
        // Limits the offset instead of the result, so the size never changes. A selection from 30
        // to 80 in a picture 100 wide can move by -30 to 20.
        const double dx = qBound(-from.x(), offset.x(), bounds.width() - from.right());
        const double dy = qBound(-from.y(), offset.y(), bounds.height() - from.bottom());
        m_cropRect = from.translated(dx, dy);
    } else {
        const int handle = m_cropDrag;
        // Each event starts again from the rectangle at the press, so rounding and limits from
        // earlier events do not add up.
        double left = m_cropPressRect.left(), right = m_cropPressRect.right();
        double top = m_cropPressRect.top(), bottom = m_cropPressRect.bottom();
        const bool leftEdge = handle == 0 || handle == 6 || handle == 7;
        if (leftEdge)
            left = point.x();
        if (handle == 2 || handle == 3 || handle == 4)
            right = point.x();
        if (handle == 0 || handle == 1 || handle == 2)
            top = point.y();
        if (handle == 4 || handle == 5 || handle == 6)
            bottom = point.y();
        const double ratio = cropAspectRatio();
        if (ratio > 0) {
            if (handle == 1 || handle == 5) {
                // A top or bottom handle sets the height, and the width follows evenly on both
                // sides. At ratio 1.5, a height of 200 around centre 500 gives 350 to 650.
                const double centre = (left + right) / 2;
                const double w = ratio * (bottom - top);
                left = centre - w / 2;
                right = centre + w / 2;
            } else if (handle == 3 || handle == 7) {
                const double centre = (top + bottom) / 2;
                const double h = (right - left) / ratio;
                top = centre - h / 2;
                bottom = centre + h / 2;
            } else {
                // For a corner the width decides and the pointer's y is overridden. The horizontal
                // edge opposite the handle stays: at 1.5, a width of 300 puts the other edge 200
                // away.
                const double h = (right - left) / ratio;
                if (handle == 0 || handle == 2)
                    top = bottom - h;
                else
                    bottom = top + h;
            }
        }
        // Dragging an edge past the opposite one swaps them here, so the width and height tested
        // below are not negative.
        QRectF rect = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
        if (rect.width() < kMinSelection) {
            if (leftEdge)
                rect.setLeft(rect.right() - kMinSelection);
            else
                rect.setWidth(kMinSelection);
        }
        if (rect.height() < kMinSelection) {
            if (handle == 0 || handle == 1 || handle == 2)
                rect.setTop(rect.bottom() - kMinSelection);
            else
                rect.setHeight(kMinSelection);
        }
        m_cropRect = pushedInside(rect, bounds);
    }
    updateCropBar();
    update();
}

void ImageEditorWidget::cropRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_cropDrag < 0)
        return;
    // Only a new selection is undone here; a finished move or resize is kept.
    if (m_cropDrag == kNewDrag && (m_cropRect.width() < 2 || m_cropRect.height() < 2))
        m_cropRect = m_cropPressRect;
    m_cropDrag = -1;
    setCursor(Qt::CrossCursor);
    updateCropBar();
    update();
}

// Returns false without accepting the event for keys crop mode does not use, so the caller can
// handle them.
bool ImageEditorWidget::cropKey(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        applyCrop();
    } else if (key == Qt::Key_Escape) {
        cancelCrop();
    } else if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
        const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
        const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
        const QRectF bounds(0, 0, m_crop.width(), m_crop.height());
        // At a border the selection stops without shrinking: from x 5, a step of 10 to the left
        // gives -5, which is moved to 0.
        m_cropRect = pushedInside(m_cropRect.translated(dx, dy), bounds);
        updateCropBar();
        update();
    } else {
        return false;
    }
    event->accept();
    return true;
}

void ImageEditorWidget::paintCropOverlay(QPainter &painter) const
{
    const QRectF selection = cropDisplayRect();
    if (!(selection.width() > 0 && selection.height() > 0))
        return;
    painter.save();
    QPainterPath shade;
    shade.addRect(rect());
    QPainterPath hole;
    hole.addRect(selection);
    // Darkens everything in the widget except the selection, which keeps the picture's own
    // brightness.
    painter.fillPath(shade.subtracted(hole), QColor(0, 0, 0, 110));

    painter.setPen(QPen(QColor(255, 255, 255, 80), 1));
    for (int i = 1; i <= 2; ++i) {
        const double x = selection.x() + i * selection.width() / 3;
        const double y = selection.y() + i * selection.height() / 3;
        painter.drawLine(QPointF(x, selection.top()), QPointF(x, selection.bottom()));
        painter.drawLine(QPointF(selection.left(), y), QPointF(selection.right(), y));
    }
    painter.setPen(QPen(viewer_theme::accentStorage(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(selection);

    painter.setPen(QPen(QColor(QStringLiteral("#3a3a3c")), 1));
    painter.setBrush(Qt::white);
    for (const QPointF &handle : cropHandlePoints(selection))
        painter.drawRect(QRectF(handle.x() - 5, handle.y() - 5, 10, 10));

    QFont labelFont = font();
    labelFont.setPixelSize(12);
    painter.setFont(labelFont);
    const QString text = sizeText(m_cropRect);
    const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(text) + 16;
    QRectF label(selection.x(), selection.y() - 24, labelWidth, 20);
    // The label sits above the selection unless that would put it within 2 pixels of the widget's
    // top. At y 26 it stays above, at 2; at y 25 it goes inside, at 29.
    if (selection.y() - 24 < 2)
        label.moveTop(selection.y() + 4);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 160));
    painter.drawRoundedRect(label, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
    painter.restore();
}
