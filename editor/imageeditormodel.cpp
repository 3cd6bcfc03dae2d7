// The edit model: starting and ending an edit, the undo and redo history and the saved baseline.

#include "editor/imageeditorwidget.h"

#include "editor/imageeditorinternal.h"

#include <QPlainTextEdit>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrent>

using namespace image_editor;

namespace {

// Applies to the undo stack and the redo stack separately, as trimHistory() is run on each by
// itself.
constexpr int kMaxHistoryStates = 50;
constexpr qint64 kMaxHistoryBytes = 32 * 1024 * 1024;

// The order counts too: elements are painted in list order, so the same ones in another order make
// another picture.
bool sameElements(const QVector<ImageEditorWidget::Element> &a, const QVector<ImageEditorWidget::Element> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

// The largest document whose bytes an edit keeps; a larger one is read again from disk while it is unchanged.
constexpr qint64 kMaxKeptDocument = qint64(1) << 30;

// The bytes of the version `stamp` names, read on a worker; empty when the file is another version by now.
QFuture<QByteArray> readDocument(const QString &path, const regular_file::Stamp &stamp)
{
    // A default-made future that holds no result at all, unlike the empty array the worker returns
    // for a file that has changed or can't be read.
    if (path.isEmpty() || stamp.size < 0)
        return QFuture<QByteArray>();
    return QtConcurrent::run(QThreadPool::globalInstance(), [path, stamp] {
        QByteArray content;
        // The stamp is compared on both sides of the read, so a file replaced before or during it
        // yields nothing instead of bytes that belong to another version.
        if (regular_file::documentStamp(path) != stamp || !regular_file::read(path, kMaxKeptDocument, &content)
            || regular_file::documentStamp(path) != stamp)
            return QByteArray();
        return content;
    });
}

} // namespace

namespace image_editor {

QFuture<QByteArray> readyContent(const QByteArray &content)
{
    QFutureInterface<QByteArray> ready;
    ready.reportStarted();
    ready.reportResult(content);
    ready.reportFinished();
    return ready.future();
}

} // namespace image_editor

// Coordinates are compared with nearlyEqual(), so rounding left by moving an element there and
// back doesn't count as a change; the other fields must match exactly.
bool ImageEditorWidget::Element::operator==(const Element &other) const
{
    if (type != other.type || !nearlyEqual(start, other.start) || !nearlyEqual(end, other.end)
        || points.size() != other.points.size())
        return false;
    for (int i = 0; i < points.size(); ++i) {
        if (!nearlyEqual(points.at(i), other.points.at(i)))
            return false;
    }
    return color == other.color && width == other.width && sizeLevel == other.sizeLevel
        && fontPixelSize == other.fontPixelSize && text == other.text && block == other.block;
}

void ImageEditorWidget::translateElement(Element &element, const QPointF &offset)
{
    // Both the corner points and the stroke points move, because a pen stroke is drawn from points
    // and the other types from start and end.
    element.start += offset;
    element.end += offset;
    for (QPointF &point : element.points)
        point += offset;
}

qint64 ImageEditorWidget::historySize(const State &state)
{
    // An estimate: a state with one pen stroke of 100 points and no text counts 32 + 88 + 1600 =
    // 1720 bytes. Data that Qt shares between states is counted again in each of them.
    qint64 bytes = 32 + 88 * qint64(state.elements.size());
    for (const Element &element : state.elements)
        bytes += 16 * qint64(element.points.size()) + 2 * qint64(element.text.size());
    return bytes;
}

void ImageEditorWidget::trimHistory(QVector<State> &stack)
{
    qint64 total = 0;
    for (const State &state : qAsConst(stack))
        total += historySize(state);
    int drop = 0;
    // The oldest states, at the front, go first. The newest stays even if it alone exceeds the
    // byte limit: of three states of 20 MB, two are dropped (60, 40, then 20 MB left).
    while (stack.size() - drop > kMaxHistoryStates || (stack.size() - drop >= 2 && total > kMaxHistoryBytes)) {
        total -= historySize(stack.at(drop));
        ++drop;
    }
    if (drop > 0)
        stack.remove(0, drop);
}

void ImageEditorWidget::begin(const QImage &image, const QString &path, int turn,
                              const document_version::Version &shown, bool dataStopsEarly)
{
    exitCropSession();
    discardText();
    const QImage::Format format = image.format();
    // Whatever format comes in, m_source ends up with 32 bits per pixel.
    m_source = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_savedCrop = m_crop = m_source.rect();
    // The cache is matched by crop and display size only, so a new picture of equal size would
    // otherwise be shown with the old one's pixels.
    m_displayCache = QImage();
    m_displayCacheCrop = QRect();
    m_savedElements.clear();
    m_elements.clear();
    m_selected = -1;
    resetViewState();
    positionTextInput();
    m_path = path;
    // Brought into 0 to 359, negative turns included: -90 becomes 270 and 450 becomes 90.
    m_turn = ((turn % 360) + 360) % 360;
    m_document = shown;
    if (!m_document.isKnown())
        m_document.stamp = regular_file::documentStamp(path);
    m_documentTurn = m_turn;
    m_documentRect = m_source.rect();
    m_baseline = m_source;
    m_documentWritten = false;
    m_documentStopsEarly = dataStopsEarly;
    m_documentContent = m_document.hasContent() ? readyContent(m_document.content)
                                                : readDocument(path, m_document.stamp);
    // Both futures share one result, so the document is read at most once here.
    m_originContent = m_documentContent;
    m_undoStack.clear();
    m_redoStack.clear();
    m_drawing = false;
    m_dragging = false;
    m_undoButton->setEnabled(false);
    updateOptions();
    update();
    setFocus(Qt::OtherFocusReason);
}

void ImageEditorWidget::releaseImage()
{
    exitCropSession();
    discardText();
    m_selected = -1;
    m_source = QImage();
    m_displayCache = QImage();
    m_layer = QImage();
    m_crop = QRect();
    m_displayCacheCrop = QRect();
    m_savedCrop = QRect();
    m_turn = 0;
    // Letting go of the futures doesn't stop a read under way; the worker has its own copies of
    // path and stamp and finishes without the widget.
    m_originContent = QFuture<QByteArray>();
    m_documentContent = QFuture<QByteArray>();
    m_document = document_version::Version();
    m_baseline = QImage();
    m_documentWritten = false;
    m_documentStopsEarly = false;
    m_documentRect = QRect();
    m_documentTurn = 0;
    m_elements.clear();
    m_savedElements.clear();
    m_undoStack.clear();
    m_redoStack.clear();
    m_drawing = false;
    m_dragging = false;
    resetViewState();
    m_undoButton->setEnabled(false);
    update();
}

void ImageEditorWidget::resetViewState()
{
    m_pan = QPointF();
    m_zoom = 1.0;
    m_spaceHeld = false;
    m_panning = false;
    setCursor(Qt::CrossCursor);
}

bool ImageEditorWidget::needsSave() const
{
    if (m_crop != m_savedCrop)
        return true;
    // Text still being typed is applied to a copy, so asking changes neither the elements nor the
    // open box.
    QVector<Element> elements = m_elements;
    if (textBoxOpen()) {
        const QString typed = m_textInput->toPlainText();
        if (m_editingIndex >= 0 && m_editingIndex < elements.size()) {
            // An existing text emptied in the box counts as removed, while an empty new box counts
            // as nothing.
            if (typed.isEmpty()) {
                elements.remove(m_editingIndex);
            } else {
                Element &edited = elements[m_editingIndex];
                edited.text = typed;
                edited.color = m_color;
                edited.fontPixelSize = m_fontPixelSize;
            }
        } else if (m_editingIndex < 0 && !typed.isEmpty()) {
            return true;
        }
    }
    return !sameElements(elements, m_savedElements);
}

bool ImageEditorWidget::modified() const
{
    // Measured against the untouched source, not the saved baseline: a crop that is already saved
    // still counts here, but not in needsSave().
    return m_crop != m_source.rect() || !m_elements.isEmpty();
}

ImageEditorWidget::State ImageEditorWidget::state() const
{
    State current;
    current.crop = m_crop;
    current.elements = m_elements;
    current.selected = m_selected;
    return current;
}

void ImageEditorWidget::restore(const State &state)
{
    // Zoom and pan are reset only if the crop differs, so undoing a stroke leaves the view where
    // it was.
    if (state.crop != m_crop) {
        m_crop = state.crop;
        m_displayCache = QImage();
        resetViewState();
        positionTextInput();
        update();
    }
    m_elements = state.elements;
    m_selected = state.selected >= 0 && state.selected < m_elements.size() ? state.selected : -1;
    m_drawing = false;
    m_dragging = false;
    updateHistory();
    selectElement(m_selected);
}

void ImageEditorWidget::remember()
{
    // Has to run before the change it is meant to undo, as it stores the present state. Clearing
    // redo drops the steps that no longer follow from it.
    m_undoStack.append(state());
    m_redoStack.clear();
    trimHistory(m_undoStack);
}

void ImageEditorWidget::updateHistory()
{
    m_undoButton->setEnabled(!m_undoStack.isEmpty());
}

void ImageEditorWidget::undo()
{
    if (m_cropMode)
        return;
    commitText();
    // A shape still being drawn is not in m_elements yet, so undo just drops it and leaves the
    // history alone.
    if (m_drawing) {
        m_drawing = false;
        update();
        return;
    }
    if (m_undoStack.isEmpty())
        return;
    // The present state is stored before restore() overwrites it, and takeLast() shortens the
    // stack before restore() updates the undo button.
    m_redoStack.append(state());
    trimHistory(m_redoStack);
    restore(m_undoStack.takeLast());
}

void ImageEditorWidget::redo()
{
    if (m_cropMode)
        return;
    commitText();
    if (m_redoStack.isEmpty())
        return;
    // Appended directly, because remember() would clear the redo stack this step is about to take
    // from.
    m_undoStack.append(state());
    trimHistory(m_undoStack);
    restore(m_redoStack.takeLast());
}

void ImageEditorWidget::finish()
{
    if (m_cropMode)
        applyCrop();
    commitText();
    m_drawing = false;
    m_dragging = false;
    // Emitted last, so receivers find the crop applied and no drawing or drag under way.
    emit finishRequested();
}

void ImageEditorWidget::cropTo(const QRect &rect)
{
    // The rectangle is relative to the present crop, m_crop to the source. With a crop at (100,
    // 50), a rectangle at (20, 10) gives one at (120, 60), and an element at (50, 40) moves to
    // (30, 30), staying on the same source pixel. Elements left outside are kept. No undo step is
    // stored here.
    m_crop = rect.translated(m_crop.topLeft());
    m_displayCache = QImage();
    resetViewState();
    positionTextInput();
    update();
    const QPointF offset = -QPointF(rect.topLeft());
    for (Element &element : m_elements)
        translateElement(element, offset);
    m_selected = -1;
    updateHistory();
}
