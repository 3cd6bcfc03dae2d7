// Pointer, wheel, keyboard and pinch input of the image canvas.

#include "viewer/imagepreviewlabel.h"

#include "viewer/imageslideoverlay.h"

#include <QClipboard>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPropertyAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Share of a drag's overshoot beyond the pan bounds that remains visible.
constexpr double kElasticFactor = 0.28;
// Milliseconds the image takes to glide back inside its pan bounds after a drag.
constexpr int kPanBackMs = 260;
// Gaps shorter than this, in the units of the pan offset, are closed at once instead of being
// animated.
constexpr double kPanBackSnapDistance = 1.0;
constexpr double kWheelZoomIn = 1.15;
// The reciprocal of the zoom-in factor, so one step in and one step out return to the starting
// scale, unless setCustomScale limits a step.
constexpr double kWheelZoomOut = 0.8695652173913044; // 1 / 1.15
constexpr double kKeyZoomStep = 1.25;
// Keeps the scale factor positive: a pinch value of -1 or less would otherwise give zero or a
// negative scale.
constexpr double kPinchFactorFloor = 0.1;

QPointF eventPosition(const QMouseEvent *event)
{
    return QPointF(event->pos());
}

} // namespace

// Inside the bounds the constrained offset equals the given one and nothing changes. Beyond them
// only the excess is shortened: 50 past the bound shows as 0.28 * 50 = 14.
QPointF ImagePreviewLabel::elasticPanOffset(const QPointF &offset) const
{
    const QPointF constrained = constrainedPanOffset(offset);
    return constrained + (offset - constrained) * kElasticFactor;
}

// Ends a drag. The elastic offset may lie outside the bounds, so it is brought back to the nearest
// state constrainedPanOffset allows. A gap of (0.6, 0.6) has length 0.85 and snaps; (3, 4) has
// length 5 and is animated.
void ImagePreviewLabel::animatePanBackIfNeeded()
{
    const QPointF target = constrainedPanOffset(m_panOffset);
    const QPointF gap = m_panOffset - target;
    if (std::hypot(gap.x(), gap.y()) < kPanBackSnapDistance) {
        m_panOffset = target;
        update();
        return;
    }
    // Created on first use and then reused; the label is its parent and deletes it. It works by
    // writing the "panOffset" property by name, so renaming that property breaks the glide without
    // a compile error.
    if (!m_panAnimation) {
        m_panAnimation = new QPropertyAnimation(this, "panOffset", this);
        m_panAnimation->setEasingCurve(QEasingCurve::OutCubic);
    }
    m_panAnimation->stop();
    m_panAnimation->setDuration(kPanBackMs);
    m_panAnimation->setStartValue(m_panOffset);
    m_panAnimation->setEndValue(target);
    m_panAnimation->start();
}

// Tests text before image, the same order as mousePressEvent, so the cursor announces what a press
// at this point would start.
void ImagePreviewLabel::updateCursor(const QPointF &pos)
{
    if (m_selecting || characterIndexAt(pos, true) >= 0) {
        setCursor(Qt::IBeamCursor);
        return;
    }
    if (!hasImage()) {
        unsetCursor();
        return;
    }
    if (imageDisplayRect().contains(pos))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

// A left press starts either a text selection or a drag, never both; a character under the pointer
// wins over the image below it.
void ImagePreviewLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = eventPosition(event);
    const int index = characterIndexAt(pos, true);
    if (index >= 0) {
        m_selectionAnchor = index;
        m_selectionCursor = index;
        m_selecting = true;
        setCursor(Qt::IBeamCursor);
    } else {
        // A press off the text drops the old selection, even when it lands outside the image.
        m_selectionAnchor = -1;
        m_selectionCursor = -1;
        m_selecting = false;
        if (hasImage() && imageDisplayRect().contains(pos)) {
            m_dragging = true;
            m_lastDragPos = event->pos();
            // A pan-back still running would go on writing the offset and fight the drag.
            stopPanAnimation();
            setCursor(Qt::ClosedHandCursor);
        }
    }
    update();
    event->accept();
}

void ImagePreviewLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = eventPosition(event);
    if (m_selecting) {
        const int index = characterIndexAt(pos, false);
        // With no character found, the selection keeps its last end.
        if (index >= 0 && m_selectionAnchor >= 0) {
            m_selectionCursor = index;
            update();
        }
        event->accept();
        return;
    }
    if (m_dragging) {
        // raw starts from the current, already elastic offset, so each further move beyond the bound adds
        // only the elastic share of the movement to the overshoot.
        const QPointF raw = m_panOffset + QPointF(event->pos() - m_lastDragPos);
        m_panOffset = elasticPanOffset(raw);
        m_lastDragPos = event->pos();
        setCursor(Qt::ClosedHandCursor);
        update();
        event->accept();
        return;
    }
    updateCursor(pos);
    QLabel::mouseMoveEvent(event);
}

void ImagePreviewLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases that end neither a drag nor a selection go to the base class. That includes the one
    // after a double click, so a line selected there stays selected.
    if (event->button() != Qt::LeftButton || (!m_dragging && !m_selecting)) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    const QPointF pos = eventPosition(event);
    if (m_dragging) {
        m_dragging = false;
        animatePanBackIfNeeded();
    }
    if (m_selecting) {
        const int index = characterIndexAt(pos, false);
        if (index >= 0 && m_selectionAnchor >= 0) {
            m_selectionCursor = index;
            update();
        }
        m_selecting = false;
    }
    // Must follow the clearing of both flags: while m_selecting is set, updateCursor always shows
    // the I-beam.
    updateCursor(pos);
    event->accept();
}

void ImagePreviewLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const int index = characterIndexAt(eventPosition(event), true);
    if (index < 0) {
        toggleFitActual();
    } else {
        // Widens the selection from the clicked character to its whole line. This relies on the
        // boxes of a line being adjacent: for line indices 0, 0, 1, 1, 1, 2 and a click on index
        // 3, it selects 2 to 4.
        const QVector<CharacterBox> &boxes = characterBoxes();
        const int line = boxes.at(index).lineIndex;
        int first = index;
        int last = index;
        while (first > 0 && boxes.at(first - 1).lineIndex == line)
            --first;
        while (last + 1 < boxes.size() && boxes.at(last + 1).lineIndex == line)
            ++last;
        m_selectionAnchor = first;
        m_selectionCursor = last;
        update();
    }
    event->accept();
}

void ImagePreviewLabel::wheelEvent(QWheelEvent *event)
{
    ImageSlideOverlay *overlay = slideOverlay();
    const bool allowStart = m_fitToWindow && hasImage() && event->modifiers() == Qt::NoModifier;
    // The overlay sees each wheel event first, even when allowStart is false; panning and zooming
    // get only what it declines.
    if (overlay->wheel(event, allowStart)) {
        event->accept();
        return;
    }
    if (!hasImage()) {
        QLabel::wheelEvent(event);
        return;
    }
    const QPoint pixelDelta = event->pixelDelta();
    // Without a pixel delta, as from an ordinary mouse wheel, the event zooms; Ctrl makes a
    // trackpad scroll zoom too.
    if (pixelDelta.isNull() || (event->modifiers() & Qt::ControlModifier)) {
        const int steps = event->angleDelta().y();
        // A purely horizontal turn has no zoom direction, so it is left to the parent widget.
        if (steps == 0) {
            event->ignore();
            return;
        }
        // One event is one step, whatever the size of the delta.
        const double factor = steps > 0 ? kWheelZoomIn : kWheelZoomOut;
        setCustomScale(currentScale() * factor, QPointF(event->position().toPoint()));
        event->accept();
        return;
    }
    // Trackpad scrolling pans, without an elastic edge.
    stopPanAnimation();
    m_panOffset = constrainedPanOffset(m_panOffset + QPointF(pixelDelta));
    update();
    event->accept();
}

bool ImagePreviewLabel::nativeGestureEvent(QNativeGestureEvent *event)
{
    if (!hasImage())
        return false;
    // Done for every native gesture over an image, also for those then reported as unhandled.
    resetSlideOverlay();
    if (event->gestureType() != Qt::ZoomNativeGesture)
        return false;
    // The value is a relative change: 0.05 multiplies the scale by 1.05, while -1.2 is held at
    // 0.1.
    setCustomScale(currentScale() * std::max(event->value() + 1.0, kPinchFactorFloor), event->localPos());
    event->accept();
    return true;
}

void ImagePreviewLabel::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = event->key();
    const QPointF centre(rect().center());

    if (event->matches(QKeySequence::Copy)) {
        if (hasTextSelection())
            copySelectedText();
        else
            copyImageAsAsked();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAllText();
        event->accept();
        return;
    }
    // Accepted even with nothing selected, so Escape does not travel on to the parent widget.
    if (key == Qt::Key_Escape) {
        clearSelection();
        update();
        event->accept();
        return;
    }
    // Modifiers are compared for equality, not tested as bits, so Ctrl+1 or Shift+R falls through
    // to the base class.
    const bool plain = modifiers == Qt::NoModifier;
    const bool keypad = modifiers == Qt::KeypadModifier;
    // Shift is allowed because many keyboard layouts need it to type a plus.
    if ((key == Qt::Key_Plus || key == Qt::Key_Equal) && (plain || keypad || modifiers == Qt::ShiftModifier)) {
        setCustomScale(currentScale() * kKeyZoomStep, centre);
        event->accept();
        return;
    }
    if (key == Qt::Key_Minus && (plain || keypad)) {
        setCustomScale(currentScale() / kKeyZoomStep, centre);
        event->accept();
        return;
    }
    // A 1 typed on the keypad carries KeypadModifier and therefore does not switch to actual size.
    if (plain) {
        switch (key) {
        case Qt::Key_1:
            actualSize();
            event->accept();
            return;
        case Qt::Key_F:
            fitToWindow();
            event->accept();
            return;
        case Qt::Key_R:
            if (hasImage())
                rotateBy(90);
            event->accept();
            return;
        // A quarter turn the other way, written as 270 rather than -90.
        case Qt::Key_L:
            if (hasImage())
                rotateBy(270);
            event->accept();
            return;
        default:
            break;
        }
    }
    QLabel::keyPressEvent(event);
}
