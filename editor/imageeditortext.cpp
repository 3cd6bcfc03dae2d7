// The in-place text box: text is typed straight onto the picture at its final size and colour.

#include "editor/imageeditorwidget.h"

#include "app/viewertheme.h"
#include "editor/imageeditorinternal.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

bool ImageEditorWidget::textBoxOpen() const
{
    return !m_textInput->isHidden();
}

void ImageEditorWidget::editText(int index, const QPointF &anchor)
{
    m_editingIndex = index >= 0 && index < m_elements.size() ? index : -1;
    m_textAnchor = anchor;
    m_selected = m_editingIndex;
    m_textInput->setPlainText(m_editingIndex >= 0 ? m_elements.at(m_editingIndex).text : QString());
    // Typing goes on at the end of an existing text.
    m_textInput->moveCursor(QTextCursor::End);
    m_textInput->show();
    positionTextInput();
    m_textInput->raise();
    m_textInput->setFocus(Qt::OtherFocusReason);
    update();
}

void ImageEditorWidget::hideTextInput()
{
    // A hidden focus widget hands the focus on to the next one in the tab chain, which may be any text field
    // of the window; the window's editing keys (undo, redo) do not act while a text field has the focus. The
    // page takes the focus back instead, as it had it before the box opened.
    const bool hadFocus = m_textInput->hasFocus();
    if (hadFocus && isVisible())
        setFocus(Qt::OtherFocusReason);
    m_textInput->hide();
}

void ImageEditorWidget::positionTextInput()
{
    if (!textBoxOpen() || !hasImage())
        return;
    const double s = displayScale();
    const QRectF display = imageRect();
    const QFont font = elementFont(qMax(8, int(std::lround(s * m_fontPixelSize))));
    m_textInput->setFont(font);
    QPalette palette = m_textInput->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, m_color);
    m_textInput->setPalette(palette);
    // A window's style sheet that names a text colour for text fields wins over the palette, so the box's
    // own sheet carries the colour. Written as rgba() so the light theme's colour table leaves it alone.
    const QString sheet = QLatin1String(image_editor::kTextInputSheet)
        + QStringLiteral(" QPlainTextEdit { color: rgba(%1, %2, %3, %4); }")
              .arg(m_color.red())
              .arg(m_color.green())
              .arg(m_color.blue())
              .arg(m_color.alpha());
    if (m_textInput->property("orvexDarkStyle").toString() != sheet)
        viewer_theme::applyStyle(m_textInput, sheet);

    const QFontMetricsF metrics(font);
    const QStringList lines = m_textInput->toPlainText().split(QLatin1Char('\n'));
    double boxWidth = 40;
    for (const QString &line : lines)
        boxWidth = qMax(boxWidth, metrics.horizontalAdvance(line) + 12);
    const double boxHeight = metrics.lineSpacing() * lines.size() + 10;
    const int x = int(std::lround(display.x() + s * m_textAnchor.x()));
    const int y = int(std::lround(display.y() + s * m_textAnchor.y()));
    m_textInput->setGeometry(x, y, qMax(30, qMin(int(std::lround(boxWidth)), width() - x)),
                             qMax(24, int(std::lround(boxHeight))));
}

void ImageEditorWidget::commitText()
{
    if (!textBoxOpen())
        return;
    const QString typed = m_textInput->toPlainText();
    hideTextInput();
    if (m_editingIndex < 0) {
        if (!typed.isEmpty()) {
            remember();
            Element element = draft();
            element.type = Text;
            element.start = element.end = m_textAnchor;
            element.points.clear();
            element.text = typed;
            m_elements.append(element);
            m_selected = m_elements.size() - 1;
        }
    } else if (m_editingIndex < m_elements.size()) {
        const Element &current = m_elements.at(m_editingIndex);
        if (current.text != typed || current.color != m_color || current.fontPixelSize != m_fontPixelSize) {
            remember();
            if (typed.isEmpty()) {
                m_elements.remove(m_editingIndex);
                m_selected = -1;
            } else {
                Element &element = m_elements[m_editingIndex];
                element.text = typed;
                element.color = m_color;
                element.fontPixelSize = m_fontPixelSize;
                m_selected = m_editingIndex;
            }
        }
    }
    m_editingIndex = -1;
    updateHistory();
    update();
}

void ImageEditorWidget::discardText()
{
    hideTextInput();
    m_editingIndex = -1;
}

bool ImageEditorWidget::textInputKey(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Shift+Return is the line break; every other Return commits.
        if (event->modifiers() == Qt::ShiftModifier)
            return false;
        commitText();
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (key == Qt::Key_Escape) {
        discardText();
        setFocus(Qt::OtherFocusReason);
        update();
        return true;
    }
    // The box keeps its own undo for the typing in it. With nothing typed to take back (a box just opened by
    // a click), the keys reach the picture's history, which would otherwise stay out of reach until Escape.
    if (event->matches(QKeySequence::Undo) && !m_textInput->document()->isUndoAvailable()) {
        undo();
        return true;
    }
    if (event->matches(QKeySequence::Redo) && !m_textInput->document()->isRedoAvailable()) {
        redo();
        return true;
    }
    return false;
}
