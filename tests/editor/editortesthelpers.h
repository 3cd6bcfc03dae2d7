#pragma once

// Shared by the editor tests: a view into the editor's state, pictures, and pointer, wheel and key input
// given in source pixels of the current crop.

#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "viewer/canvastesthelpers.h"
#include "editor/imageeditorwidget.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

// Reads and sets the editor's members and calls its internal operations, as the tests need them.
class ImageEditorTestAccess
{
public:
    using Editor = ImageEditorWidget;
    using Element = ImageEditorWidget::Element;
    using State = ImageEditorWidget::State;

    explicit ImageEditorTestAccess(Editor &editor)
        : e(editor)
    {
    }

    // The block edge a mosaic is flattened with on a picture of that size.
    static double renderedMosaicBlock(const Element &element, const QSize &picture)
    {
        return Editor::renderedMosaicBlock(element, picture);
    }
    QVector<Element> &elements() { return e.m_elements; }
    QVector<Element> &savedElements() { return e.m_savedElements; }
    QVector<State> &undoStack() { return e.m_undoStack; }
    QVector<State> &redoStack() { return e.m_redoStack; }
    QRect &crop() { return e.m_crop; }
    QRectF &cropRect() { return e.m_cropRect; }
    QImage &source() { return e.m_source; }
    QImage &displayCache() { return e.m_displayCache; }
    double &zoom() { return e.m_zoom; }
    QPointF &pan() { return e.m_pan; }
    bool &spaceHeld() { return e.m_spaceHeld; }
    bool &panning() { return e.m_panning; }
    bool &drawing() { return e.m_drawing; }
    bool &dragging() { return e.m_dragging; }
    bool &cropMode() { return e.m_cropMode; }
    int &cropAspect() { return e.m_cropAspect; }
    int &selected() { return e.m_selected; }
    int &editingIndex() { return e.m_editingIndex; }
    Editor::Tool &tool() { return e.m_tool; }
    QColor &color() { return e.m_color; }
    int &lineWidth() { return e.m_lineWidth; }
    int &fontPixelSize() { return e.m_fontPixelSize; }
    QString &path() { return e.m_path; }
    // The bytes of the document version the edit started from, read on a worker once the edit begins.
    QFuture<QByteArray> &documentContent() { return e.m_documentContent; }

    QWidget *options() { return e.m_options; }
    QWidget *colorRow() { return e.m_colorRow; }
    QWidget *cropBar() { return e.m_cropBar; }
    QLabel *cropSizeLabel() { return e.m_cropSizeLabel; }
    QPlainTextEdit *textInput() { return e.m_textInput; }
    QToolButton *undoButton() { return e.m_undoButton; }
    QList<QToolButton *> toolButtons() { return e.m_toolButtons; }
    QList<QToolButton *> actionButtons() { return e.m_actionButtons; }
    QList<QToolButton *> sizeButtons() { return e.m_sizeButtons; }
    QList<QToolButton *> colorButtons() { return e.m_colorButtons; }
    QList<QToolButton *> cropAspectButtons() { return e.m_cropAspectButtons; }
    QPushButton *doneButton() { return e.m_toolbar->findChild<QPushButton *>(QStringLiteral("editorDoneButton")); }

    QRectF imageRect() const { return e.imageRect(); }
    QPointF imagePoint(const QPointF &page) const { return e.imagePoint(page); }
    double scale() const { return e.displayScale(); }
    QRectF elementBounds(const Element &element) const { return e.elementBounds(element); }
    int hitElement(const QPointF &point) const { return e.hitElement(point); }
    int hitHandle(const QPointF &point) const { return e.hitHandle(point); }
    int hitCrop(const QPointF &page) const { return e.hitCrop(page); }
    QRectF cropDisplayRect() const { return e.cropDisplayRect(); }
    State state() const { return e.state(); }
    void restore(const State &state) { e.restore(state); }
    void remember() { e.remember(); }
    void setTool(Editor::Tool tool) { e.setTool(tool); }
    void changeSize(int index) { e.changeSize(index); }
    void changeColor(const QColor &color) { e.changeColor(color); }
    void selectElement(int index) { e.selectElement(index); }
    void setCropAspect(int index) { e.setCropAspect(index); }
    void applyCrop() { e.applyCrop(); }
    void cancelCrop() { e.cancelCrop(); }
    void positionCropBar() { e.positionCropBar(); }
    void editText(int index, const QPointF &anchor) { e.editText(index, anchor); }
    bool saveToPath(const QString &path) { return e.saveToPath(path); }
    bool exportToFile(const QString &path, QString *error) { return e.exportToFile(path, error); }

    // A page point of a source point.
    QPointF pagePoint(const QPointF &source) const
    {
        const QRectF display = e.imageRect();
        return display.topLeft() + source * (display.width() / e.m_crop.width());
    }

    // Sets the elements without a history step (a fixture, not a user change).
    void setElements(const QVector<Element> &elements, int selected = -1)
    {
        State state = e.state();
        state.elements = elements;
        state.selected = selected;
        e.restore(state);
    }

private:
    Editor &e;
};

Q_DECLARE_METATYPE(ImageEditorWidget::Element)

namespace editor_test {

// The settings store in a throw-away folder, Qt's own included: a file dialog keeps its history (folders,
// view mode) through QSettings in the native format, which setDefaultFormat() does not reach, and would write
// it to the user's QtProject.conf.
inline void isolateSettings(const QString &folder)
{
    widget_test::isolateSettings(folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

using widget_test::saveScreen;

[[nodiscard]] inline bool saveScreen(const QImage &image, const QString &name)
{
    return widget_test::saveScreen(QPixmap::fromImage(image), name);
}

inline ImageEditorWidget::Element element(ImageEditorWidget::Tool type, const QPointF &start, const QPointF &end,
                                          const QColor &color = QColor(255, 0, 0), double width = 2)
{
    ImageEditorWidget::Element result;
    result.type = type;
    result.start = start;
    result.end = end;
    result.points = {start, end};
    result.color = color;
    result.width = width;
    return result;
}

inline ImageEditorWidget::Element textElement(const QPointF &start, const QString &text, int fontPixelSize = 42,
                                              const QColor &color = QColor(255, 0, 0))
{
    ImageEditorWidget::Element result;
    result.type = ImageEditorWidget::Text;
    result.start = result.end = start;
    result.text = text;
    result.fontPixelSize = fontPixelSize;
    result.color = color;
    return result;
}

inline QImage solid(int width, int height, const QColor &color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(color);
    return image;
}

// Black and white pixels in a fine checker pattern: any averaging turns it grey.
inline QImage finePattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return image;
}

// A picture that is easy to judge in a grab.
using canvas_test::photo;

// The editor as a shown page of the given size.
inline void showPage(ImageEditorWidget &editor, const QSize &size)
{
    editor.resize(size);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
}

// The editor shown as a page of the given size, editing picture.
inline void start(ImageEditorWidget &editor, const QSize &page, const QImage &picture,
                  const QString &path = QStringLiteral("/tmp/a.png"))
{
    showPage(editor, page);
    editor.begin(picture, path);
}

// Every test starts in the dark theme with the default accent.
inline void resetTheme()
{
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
}

inline void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &page, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, page, widget->mapToGlobal(page.toPoint()), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

// Press, moves along the way and release with the left button, all in source pixels.
inline void drag(ImageEditorWidget &editor, const QVector<QPointF> &sourcePoints)
{
    ImageEditorTestAccess access(editor);
    QVector<QPointF> page;
    for (const QPointF &point : sourcePoints)
        page << access.pagePoint(point);
    sendMouse(&editor, QEvent::MouseButtonPress, page.first(), Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i < page.size(); ++i)
        sendMouse(&editor, QEvent::MouseMove, page.at(i), Qt::NoButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseButtonRelease, page.last(), Qt::LeftButton, Qt::NoButton);
}

inline void click(ImageEditorWidget &editor, const QPointF &source)
{
    drag(editor, {source});
}

inline void doubleClick(ImageEditorWidget &editor, const QPointF &source)
{
    ImageEditorTestAccess access(editor);
    const QPointF page = access.pagePoint(source);
    sendMouse(&editor, QEvent::MouseButtonPress, page, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseButtonRelease, page, Qt::LeftButton, Qt::NoButton);
    sendMouse(&editor, QEvent::MouseButtonDblClick, page, Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseButtonRelease, page, Qt::LeftButton, Qt::NoButton);
}

inline void hover(ImageEditorWidget &editor, const QPointF &source)
{
    ImageEditorTestAccess access(editor);
    sendMouse(&editor, QEvent::MouseMove, access.pagePoint(source), Qt::NoButton, Qt::NoButton);
}

inline void wheel(QWidget *widget, const QPointF &page, const QPoint &angleDelta, const QPoint &pixelDelta = QPoint())
{
    QWheelEvent event(page, widget->mapToGlobal(page.toPoint()), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

inline void key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                QEvent::Type type = QEvent::KeyPress)
{
    QKeyEvent event(type, key, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

inline QImage grabImage(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour of a page pixel over a source point.
inline QColor pageColor(const QImage &grab, ImageEditorWidget &editor, const QPointF &source)
{
    return grab.pixelColor(ImageEditorTestAccess(editor).pagePoint(source).toPoint());
}

} // namespace editor_test
