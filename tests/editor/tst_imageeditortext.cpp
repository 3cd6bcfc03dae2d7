// The in-place text box: opening, typing, committing, discarding, and its size and place on the page.

#include "editortesthelpers.h"

#include "app/viewertheme.h"
#include "support/clipboardpicture.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>

using namespace editor_test;
using Editor = ImageEditorWidget;
using Element = ImageEditorWidget::Element;

namespace {

// A 200 x 100 picture at display scale 1 on a 232 x 300 page (picture at 16, 116).
void setUpPage(Editor &editor)
{
    // A picture point (x, y) lands on the page at (x + 16, y + 116), so the tests can work out
    // page positions by hand: picture x 150 is page x 166.
    start(editor, QSize(232, 300), solid(200, 100, QColor(40, 40, 40)));
    // A failing QCOMPARE returns only from this helper. The test is marked as failed, but the
    // calling test function still runs on.
    QCOMPARE(ImageEditorTestAccess(editor).scale(), 1.0);
}

// A click with the Text tool: an empty box opens there.
void openNewText(Editor &editor, const QPointF &source)
{
    // The tool must be set before the click, and it stays set, so later plain clicks in the same
    // test open further boxes.
    ImageEditorTestAccess(editor).setTool(Editor::Text);
    click(editor, source);
}

// Rebuilds the font the box is expected to use: the editor's own family at normal weight and the
// given pixel size. The expected box sizes are computed from its metrics, so it has to change
// together with the box's font.
QFont boxFont(Editor &editor, int pixelSize)
{
    QFont font = editor.font();
    font.setWeight(QFont::Normal);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

// Each test builds its own editor, so elements and undo steps do not carry over from one test to
// the next. What outlives a test is global: the settings, the theme and the clipboard.
class TestImageEditorText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void typingMakesOneElement();
    void emptyTextAddsNothing();
    void clearedTextIsDeletedInOneStep();
    void enterWithoutChangeAddsNoStep();
    void doubleClickOpensTheText();
    void largeWhileTyping();
    void colourWhileTyping();
    void enterKeys();
    void escapeDiscards();
    void boxGeometry();
    void boxNarrowsAtTheRightEdge();
    void fontNeverBelowEight();
    void boxFollowsZoomAndPan();
    void toolChangeUndoAndCopyCommit();
    void undoKeysInTheBox_data();
    void undoKeysInTheBox();
    void deleteWithBoxOpen();
    void arrowKeysWithBoxOpen();
    void typingShowsTheChosenColour_data();
    void typingShowsTheChosenColour();
    void screens();

private:
    // A member, so that the settings directory lasts for the whole run and is removed with the
    // test object.
    QTemporaryDir m_dir;
};

void TestImageEditorText::initTestCase()
{
    // A failure here makes Qt Test skip all the test functions, so none of them runs without its
    // settings directory.
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

// Qt Test calls this before each test function and each data row. It is needed because
// typingShowsTheChosenColour() writes the global theme mode.
void TestImageEditorText::init()
{
    resetTheme();
}

void TestImageEditorText::typingMakesOneElement()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    openNewText(editor, QPointF(20, 30));
    QVERIFY(!access.textInput()->isHidden());
    // Where the platform never activates the test window, no widget has focus at all; that case is
    // accepted, but focus on some other widget is not.
    QVERIFY(access.textInput()->hasFocus() || !QApplication::focusWidget());
    // -1 means the box belongs to no existing element, so the commit has to append a new one.
    QCOMPARE(access.editingIndex(), -1);
    QTest::keyClicks(access.textInput(), QStringLiteral("Hello"));
    key(access.textInput(), Qt::Key_Return);
    QVERIFY(access.textInput()->isHidden());
    QCOMPARE(access.elements().size(), 1);
    // Five typed letters and the commit make a single undo step, not one per key.
    QCOMPARE(access.undoStack().size(), 1);
    const Element &text = access.elements().first();
    QCOMPARE(text.type, Editor::Text);
    QCOMPARE(text.start, QPointF(20, 30));
    QCOMPARE(text.text, QStringLiteral("Hello"));
    // No size was chosen, so this is the default one. It lies between the 28 of size index 0 and
    // the 60 of size index 2.
    QCOMPARE(text.fontPixelSize, 42);
    QCOMPARE(text.color, QColor(QStringLiteral("#ea5d5a")));
    QCOMPARE(access.selected(), 0);
    QVERIFY(access.undoButton()->isEnabled());
}

void TestImageEditorText::emptyTextAddsNothing()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    openNewText(editor, QPointF(20, 30));
    QVERIFY(!access.textInput()->isHidden());
    // A click elsewhere commits the empty box and opens a new one there.
    click(editor, QPointF(120, 60));
    QVERIFY(access.elements().isEmpty());
    QVERIFY(access.undoStack().isEmpty());
    // The keypad's Enter is a different key code from Return and has to close the box as well.
    key(access.textInput(), Qt::Key_Enter);
    QVERIFY(access.textInput()->isHidden());
    QVERIFY(access.elements().isEmpty());
    QVERIFY(access.undoStack().isEmpty());
}

void TestImageEditorText::clearedTextIsDeletedInOneStep()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    // The elements are put in place without an undo step, so the stack counted below holds only
    // what the box adds.
    access.setElements({textElement(QPointF(20, 30), QStringLiteral("Bye"), 28)});
    // Starting with nothing selected shows that the double-click alone finds the text and opens
    // it.
    access.selectElement(-1);
    doubleClick(editor, QPointF(25, 40));
    QVERIFY(!access.textInput()->isHidden());
    QCOMPARE(access.textInput()->toPlainText(), QStringLiteral("Bye"));
    access.textInput()->selectAll();
    key(access.textInput(), Qt::Key_Backspace);
    QVERIFY(access.textInput()->toPlainText().isEmpty());
    key(access.textInput(), Qt::Key_Return);
    QVERIFY(access.elements().isEmpty());
    QCOMPARE(access.selected(), -1);
    // Clearing the text and removing its element count as one step, so a single undo brings the
    // whole element back.
    QCOMPARE(access.undoStack().size(), 1);
    editor.undo();
    QCOMPARE(access.elements().size(), 1);
}

void TestImageEditorText::enterWithoutChangeAddsNoStep()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    access.setElements({textElement(QPointF(20, 30), QStringLiteral("Same"), 28, QColor(QStringLiteral("#46a6f3")))});
    // Makes the current elements the saved state. Without this, needsSave() at the end could be
    // true because of the setup rather than the box.
    access.savedElements() = access.elements();
    access.selectElement(-1);
    doubleClick(editor, QPointF(25, 40));
    QVERIFY(!access.textInput()->isHidden());
    // The press of the double-click selected it and took over its colour and size.
    QCOMPARE(access.color(), QColor(QStringLiteral("#46a6f3")));
    QCOMPARE(access.fontPixelSize(), 28);
    key(access.textInput(), Qt::Key_Return);
    QVERIFY(access.textInput()->isHidden());
    // The box was committed with the same text, colour and size, so neither a step nor an unsaved
    // change may result.
    QVERIFY(access.undoStack().isEmpty());
    QVERIFY(!editor.needsSave());
}

void TestImageEditorText::doubleClickOpensTheText()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Rectangle, QPointF(130, 20), QPointF(180, 80), Qt::red, 2),
                        textElement(QPointF(20, 30), QStringLiteral("Open"), 28)});
    access.selectElement(-1);
    // (130, 50) lies on the left edge of the rectangle, which runs from y 20 to y 80.
    // Double-clicking an element that is not a text must not open the box.
    doubleClick(editor, QPointF(130, 50));
    QVERIFY(access.textInput()->isHidden());
    doubleClick(editor, QPointF(25, 40));
    QVERIFY(!access.textInput()->isHidden());
    // The text is second in the list, behind the rectangle, so a wrong default of 0 would show up
    // here.
    QCOMPARE(access.editingIndex(), 1);
    QCOMPARE(access.selected(), 1);
    // The top left corner of the box sits on the text's start, converted to page coordinates and
    // rounded to whole pixels.
    QCOMPARE(access.textInput()->pos(), access.pagePoint(QPointF(20, 30)).toPoint());
}

void TestImageEditorText::largeWhileTyping()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    openNewText(editor, QPointF(20, 30));
    QTest::keyClicks(access.textInput(), QStringLiteral("Big"));
    QCOMPARE(access.textInput()->font().pixelSize(), 42);
    access.sizeButtons().at(2)->click();
    QCOMPARE(access.textInput()->font().pixelSize(), 60);
    QVERIFY(!access.textInput()->isHidden());
    // A size change while the box is open belongs to the pending typing; it reaches the undo stack
    // only as part of the commit.
    QVERIFY(access.undoStack().isEmpty());
    key(access.textInput(), Qt::Key_Return);
    QCOMPARE(access.elements().first().fontPixelSize, 60);

    // Resizing an open existing text leaves the element alone until the commit.
    access.editText(0, access.elements().first().start);
    access.changeSize(0);
    QCOMPARE(access.elements().first().fontPixelSize, 60);
    QCOMPARE(access.textInput()->font().pixelSize(), 28);
    key(access.textInput(), Qt::Key_Return);
    QCOMPARE(access.elements().first().fontPixelSize, 28);
    // One step for the new text and one for the commit that took it from 60 to 28. The size change
    // itself added none.
    QCOMPARE(access.undoStack().size(), 2);
}

void TestImageEditorText::colourWhileTyping()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    openNewText(editor, QPointF(20, 30));
    access.colorButtons().at(0)->click();
    // Both colour groups are checked because Qt paints with the inactive one while the window is
    // not active. Setting only the active group would show the wrong colour there.
    QCOMPARE(access.textInput()->palette().color(QPalette::Active, QPalette::Text), QColor(QStringLiteral("#46a6f3")));
    QCOMPARE(access.textInput()->palette().color(QPalette::Inactive, QPalette::Text), QColor(QStringLiteral("#46a6f3")));
    QTest::keyClicks(access.textInput(), QStringLiteral("c"));
    key(access.textInput(), Qt::Key_Return);
    QCOMPARE(access.elements().first().color, QColor(QStringLiteral("#46a6f3")));
    QCOMPARE(access.undoStack().size(), 1);
}

void TestImageEditorText::enterKeys()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    openNewText(editor, QPointF(20, 20));
    QTest::keyClicks(access.textInput(), QStringLiteral("one"));
    const int oneLine = access.textInput()->height();
    const double spacing = QFontMetricsF(boxFont(editor, 42)).lineSpacing();
    // One line is the line spacing plus 10 pixels, rounded once at the end.
    QCOMPARE(oneLine, int(std::lround(spacing + 10)));
    // Return with Shift alone breaks the line and keeps the box open; it ends up as the "\n" in
    // the committed text.
    key(access.textInput(), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(!access.textInput()->isHidden());
    QTest::keyClicks(access.textInput(), QStringLiteral("two"));
    // The spacing is doubled before rounding. With a spacing of 49.4, one line gives 59 and two
    // give 109, whereas adding a rounded 49 to the first height would give 108.
    QCOMPARE(access.textInput()->height(), int(std::lround(2 * spacing + 10)));
    key(access.textInput(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(access.textInput()->isHidden());
    QCOMPARE(access.elements().first().text, QStringLiteral("one\ntwo"));
    // Closing the box hands the keyboard focus back to the editor. As in typingMakesOneElement(),
    // no focus at all is accepted too.
    QVERIFY(editor.hasFocus() || !QApplication::focusWidget());

    // Shift with another modifier commits too.
    click(editor, QPointF(140, 10));
    QTest::keyClicks(access.textInput(), QStringLiteral("x"));
    // Qt reports the keypad's Enter with KeypadModifier, so the modifiers are not exactly Shift
    // and the key commits instead of breaking the line.
    key(access.textInput(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QVERIFY(access.textInput()->isHidden());
    QCOMPARE(access.elements().size(), 2);
}

void TestImageEditorText::escapeDiscards()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    access.setElements({textElement(QPointF(20, 30), QStringLiteral("Keep"), 28)});
    access.savedElements() = access.elements();
    QVERIFY(!editor.needsSave());
    access.editText(0, QPointF(20, 30));
    QTest::keyClicks(access.textInput(), QStringLiteral(" more"));
    // Typing that is still in the box already counts as an unsaved change, before any commit.
    QVERIFY(editor.needsSave());
    key(access.textInput(), Qt::Key_Escape);
    QVERIFY(access.textInput()->isHidden());
    QCOMPARE(access.editingIndex(), -1);
    QCOMPARE(access.elements().first().text, QStringLiteral("Keep"));
    QVERIFY(access.undoStack().isEmpty());
    // Discarding the typing also takes back the unsaved state, since the elements again equal the
    // saved ones.
    QVERIFY(!editor.needsSave());
}

void TestImageEditorText::boxGeometry()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Text);
    // Chosen before the box exists, so this also shows that a new box opens with the current size,
    // here 28.
    access.changeSize(0);
    click(editor, QPointF(10, 20));
    const QPoint anchor = access.pagePoint(QPointF(10, 20)).toPoint();
    QCOMPARE(access.textInput()->pos(), anchor);
    // Empty: 40 wide at least, one line high.
    const QFontMetricsF metrics(boxFont(editor, 28));
    // The height has a floor of 24. With a line spacing of 33 the box would be 43 high; the floor
    // matters only for spacings below 14.
    QCOMPARE(access.textInput()->size(), QSize(40, qMax(24, int(std::lround(metrics.lineSpacing() + 10)))));
    QTest::keyClicks(access.textInput(), QStringLiteral("Wide text"));
    // The width follows the text plus 12 pixels, up to the editor's right edge. The anchor is at
    // page x 26, so the limit is 232 - 26 = 206.
    QCOMPARE(access.textInput()->width(),
             qMin(int(std::lround(metrics.horizontalAdvance(QStringLiteral("Wide text")) + 12)), editor.width() - anchor.x()));
    QCOMPARE(access.textInput()->font().pixelSize(), 28);
    QCOMPARE(access.textInput()->font().weight(), int(QFont::Normal));
}

void TestImageEditorText::boxNarrowsAtTheRightEdge()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Text);
    // Picture right edge at page x 216 of 232.
    click(editor, QPointF(150, 20));
    QTest::keyClicks(access.textInput(), QStringLiteral("A long line of text"));
    // 150 + 16 = 166. The box may run past the picture's edge at 216 but stops at the page's edge,
    // which leaves 66 pixels for this long line.
    QCOMPARE(access.textInput()->x(), 166);
    QCOMPARE(access.textInput()->width(), 232 - 166);
    access.textInput()->hide();

    click(editor, QPointF(199, 20));
    QTest::keyClicks(access.textInput(), QStringLiteral("A long line of text"));
    QCOMPARE(access.textInput()->x(), 215);
    // From x 215 only 17 pixels are left on the page. The minimum width of 30 wins over the limit,
    // so the box reaches 13 pixels beyond the edge.
    QCOMPARE(access.textInput()->width(), 30);
}

void TestImageEditorText::fontNeverBelowEight()
{
    Editor editor;
    // The page is shown without a picture first, because setUpPage() would load the small one and
    // insist on scale 1.
    showPage(editor, QSize(232, 300));
    // Scale 0.1: 28-pixel text would show 2.8 pixels high.
    editor.begin(solid(2000, 1000, Qt::white), QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    QCOMPARE(access.scale(), 0.1);
    access.setTool(Editor::Text);
    access.changeSize(0);
    click(editor, QPointF(100, 100));
    // 28 * 0.1 = 2.8 is raised to 8 so that the typing stays readable.
    QCOMPARE(access.textInput()->font().pixelSize(), 8);
    QTest::keyClicks(access.textInput(), QStringLiteral("tiny"));
    key(access.textInput(), Qt::Key_Return);
    // The floor of 8 applies to the box alone. The element keeps its size in picture pixels, or
    // the commit would shrink the text.
    QCOMPARE(access.elements().first().fontPixelSize, 28);
}

void TestImageEditorText::boxFollowsZoomAndPan()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    openNewText(editor, QPointF(40, 30));
    // 120 is one notch of a standard wheel and zooms in by a factor of 1.2.
    wheel(&editor, QPointF(100, 150), QPoint(0, 120));
    // pagePoint() is asked again after the zoom, so the expected place uses the new scale and
    // offset.
    QCOMPARE(access.textInput()->pos(), access.pagePoint(QPointF(40, 30)).toPoint());
    // 1.2 * 42 = 50.4, which rounds to 50.
    QCOMPARE(access.textInput()->font().pixelSize(), int(std::lround(1.2 * 42)));
    // A middle-button pan commits nothing and moves the box along.
    sendMouse(&editor, QEvent::MouseButtonPress, QPointF(100, 150), Qt::MiddleButton, Qt::MiddleButton);
    // In Qt a move event names no button of its own; the held middle button appears only in the
    // set of pressed buttons.
    sendMouse(&editor, QEvent::MouseMove, QPointF(90, 160), Qt::NoButton, Qt::MiddleButton);
    sendMouse(&editor, QEvent::MouseButtonRelease, QPointF(90, 160), Qt::MiddleButton, Qt::NoButton);
    QVERIFY(!access.textInput()->isHidden());
    QCOMPARE(access.textInput()->pos(), access.pagePoint(QPointF(40, 30)).toPoint());
}

void TestImageEditorText::toolChangeUndoAndCopyCommit()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    openNewText(editor, QPointF(20, 20));
    QTest::keyClicks(access.textInput(), QStringLiteral("a"));
    // The buttons are indexed by the tool's enum value, so their order has to match the enum.
    // Picking another tool commits the open box.
    access.toolButtons().at(Editor::Arrow)->click();
    QCOMPARE(access.elements().size(), 1);

    openNewText(editor, QPointF(120, 20));
    QTest::keyClicks(access.textInput(), QStringLiteral("b"));
    // Undo commits the typing first, then takes that step back.
    editor.undo();
    QCOMPARE(access.elements().size(), 1);
    editor.redo();
    QCOMPARE(access.elements().size(), 2);

    click(editor, QPointF(170, 75));
    QTest::keyClicks(access.textInput(), QStringLiteral("c"));
    // Emptied first, so that a picture found below can only come from copyImage().
    QGuiApplication::clipboard()->clear();
    editor.copyImage();
    QVERIFY(access.textInput()->isHidden());
    QCOMPARE(access.elements().size(), 3);
    // Polled for up to a minute, because the picture may reach the clipboard after copyImage() has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(!clipboard_picture::pasted().isNull(), 60000);
    // QImage treats images of different formats as unequal even when their pixels match, so both
    // are converted first. The copy must equal the picture with "c" already committed.
    QVERIFY(clipboard_picture::pasted().convertToFormat(QImage::Format_ARGB32)
            == editor.image().convertToFormat(QImage::Format_ARGB32));
}

// The rows turn on whether the box has typing of its own to take back. In the third one, the first
// undo removes "x" and leaves an empty open box; the second finds nothing there, closes the box
// and removes "Two" from the picture.
void TestImageEditorText::undoKeysInTheBox_data()
{
    QTest::addColumn<bool>("undoneFirst");  // "Two" is taken back before the new box opens
    QTest::addColumn<QString>("typing");    // typed into the new box
    QTest::addColumn<QStringList>("keys");  // "undo" is Ctrl+Z, "redo" the desktop's redo key
    QTest::addColumn<QStringList>("texts"); // the text elements afterwards
    QTest::addColumn<bool>("boxOpen");

    QTest::newRow("Ctrl+Z in an empty box takes back the text")
        << false << QString() << QStringList{"undo"} << QStringList() << false;
    QTest::newRow("Ctrl+Z takes back the typing in the box first")
        << false << QStringLiteral("x") << QStringList{"undo"} << QStringList{"Two"} << true;
    QTest::newRow("then the text before it")
        << false << QStringLiteral("x") << QStringList{"undo", "undo"} << QStringList() << false;
    QTest::newRow("redo in an empty box brings the text back")
        << true << QString() << QStringList{"redo"} << QStringList{"Two"} << false;
}

// A click elsewhere with the Text tool commits the typing and opens an empty box there; the undo key in that
// box must reach the picture's history, not only the box's own.
void TestImageEditorText::undoKeysInTheBox()
{
    // Qt Test looks the values up by variable name, so names and types must match the columns of
    // the _data function.
    QFETCH(bool, undoneFirst);
    QFETCH(QString, typing);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, texts);
    QFETCH(bool, boxOpen);
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    openNewText(editor, QPointF(20, 20));
    QTest::keyClicks(access.textInput(), QStringLiteral("Two"));
    click(editor, QPointF(120, 60));
    QCOMPARE(access.elements().size(), 1);
    QVERIFY(!access.textInput()->isHidden());
    QCOMPARE(access.textInput()->toPlainText(), QString());
    if (undoneFirst) {
        // Taken back from the page (as the window's key map does), then the empty box opened again.
        key(access.textInput(), Qt::Key_Escape);
        editor.undo();
        QVERIFY(access.elements().isEmpty());
        // Opening an empty box adds no undo step, so the step just taken back can still be redone.
        click(editor, QPointF(120, 60));
        QVERIFY(!access.textInput()->isHidden());
    }
    QTest::keyClicks(access.textInput(), typing);
    for (const QString &name : keys) {
        // Undo is sent as fixed keys, but the redo shortcut differs between desktops, so it is
        // taken from Qt's standard key.
        if (name == QLatin1String("undo"))
            QTest::keyClick(access.textInput(), Qt::Key_Z, Qt::ControlModifier);
        else
            QTest::keySequence(access.textInput(), QKeySequence(QKeySequence::Redo));
    }
    QStringList shown;
    // qAsConst keeps the range-for from detaching the list while it is only read.
    for (const Element &element : qAsConst(access.elements()))
        shown << element.text;
    QCOMPARE(shown, texts);
    QCOMPARE(!access.textInput()->isHidden(), boxOpen);
    if (boxOpen)
        QCOMPARE(access.textInput()->toPlainText(), QString());
    // In these rows a remaining "Two" is the only step that can be undone, so the button is
    // enabled exactly when a text is left.
    QCOMPARE(access.undoButton()->isEnabled(), !texts.isEmpty());
}

void TestImageEditorText::deleteWithBoxOpen()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    access.setElements({textElement(QPointF(20, 20), QStringLiteral("first"), 28),
                        textElement(QPointF(20, 60), QStringLiteral("second"), 28)});
    // The box is open on the second text and the focus has gone elsewhere; the window routes Delete.
    access.editText(1, QPointF(20, 60));
    QTest::keyClicks(access.textInput(), QStringLiteral("!"));
    editor.setFocus();
    editor.deleteSelected();
    QVERIFY(access.textInput()->isHidden());
    QCOMPARE(access.editingIndex(), -1);
    QCOMPARE(access.elements().size(), 1);
    QCOMPARE(access.elements().first().text, QStringLiteral("first"));
    // The typing was committed, then the element deleted: two steps.
    QCOMPARE(access.undoStack().size(), 2);
    // Takes back only the deletion. The element returns with the "!" because that typing was a
    // step of its own.
    editor.undo();
    QCOMPARE(access.elements().at(1).text, QStringLiteral("second!"));

    // Deleting the last element with the box open on it cannot leave a stale index behind.
    access.editText(1, QPointF(20, 60));
    editor.deleteSelected();
    QCOMPARE(access.elements().size(), 1);
    // One element is left, so an index of 1 kept from the closed box would point past the end of
    // the list when the editor is cancelled or finished.
    editor.cancel();
    editor.finish();
    QCOMPARE(access.elements().size(), 1);
}

void TestImageEditorText::arrowKeysWithBoxOpen()
{
    Editor editor;
    setUpPage(editor);
    ImageEditorTestAccess access(editor);
    access.setElements({textElement(QPointF(20, 20), QStringLiteral("first"), 28),
                        textElement(QPointF(20, 60), QStringLiteral("second"), 28)});
    access.editText(1, QPointF(20, 60));
    QTest::keyClicks(access.textInput(), QStringLiteral("?"));
    // The typing is committed before the move, and the moved element is the one the box was open
    // on: its x goes from 20 to 21 while the first text stays put.
    editor.moveSelected(QPointF(1, 0));
    QVERIFY(access.textInput()->isHidden());
    QCOMPARE(access.elements().at(1).text, QStringLiteral("second?"));
    QCOMPARE(access.elements().at(1).start, QPointF(21, 60));
    QCOMPARE(access.elements().at(0).start, QPointF(20, 20));
    // One step for the typing, one for the move.
    QCOMPARE(access.undoStack().size(), 2);
}

void TestImageEditorText::typingShowsTheChosenColour_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("red, dark theme") << "dark" << QColor(QStringLiteral("#ea5d5a"));
    QTest::newRow("blue, light theme") << "light" << QColor(QStringLiteral("#46a6f3"));
    QTest::newRow("white, light theme") << "light" << QColor(Qt::white);
    QTest::newRow("dark grey, dark theme") << "dark" << QColor(QStringLiteral("#4b4b4b"));
}

// The window around the editor styles every widget's text near-white; the box still shows the typing in the
// chosen colour before it is committed.
void TestImageEditorText::typingShowsTheChosenColour()
{
    QFETCH(QString, mode);
    QFETCH(QColor, colour);
    // Set before the window and the editor are created, so that both are built under the row's
    // theme.
    viewer_theme::modeStorage() = mode;
    QWidget window;
    viewer_theme::applyStyle(&window, QStringLiteral("QWidget { background: #242424; color: #f3f3f3; }"));
    // The window is the parent and deletes the editor when it goes out of scope.
    auto *editor = new Editor(&window);
    window.resize(232, 300);
    editor->resize(232, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    editor->begin(solid(200, 100, QColor(128, 128, 128)), QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(*editor);
    access.changeColor(colour);
    openNewText(*editor, QPointF(10, 10));
    QPlainTextEdit *box = access.textInput();
    // isVisible() is true only when the window is really shown, unlike the isHidden() checks
    // elsewhere; the grab below needs a visible box.
    QVERIFY(box->isVisible());
    // The straight strokes of "H" give pixels in the full text colour, not just blended ones at
    // the edges.
    QTest::keyClicks(box, QStringLiteral("HHHH"));
    QCOMPARE(box->toPlainText(), QStringLiteral("HHHH"));
    QApplication::processEvents();

    // The pixel of the box farthest from the grey picture is a letter's, in the chosen colour.
    const QImage grab = editor->grab(box->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    // Turns a row name into a usable file name: "red, dark theme" becomes "red_dark_theme".
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_");
    QVERIFY(saveScreen(grab, QStringLiteral("editor_text_box_colour_%1").arg(tag)));
    const QColor picture(128, 128, 128);
    QColor farthest = picture;
    int distance = 0;
    // Two pixels are left out on each side so that the edge of the box is not mistaken for a
    // letter.
    for (int y = 2; y < grab.height() - 2; ++y) {
        for (int x = 2; x < grab.width() - 2; ++x) {
            const QColor pixel = grab.pixelColor(x, y);
            // The distance is the sum of the three channel differences. For #ea5d5a against the
            // grey it is 106 + 35 + 38 = 179.
            const int d = qAbs(pixel.red() - 128) + qAbs(pixel.green() - 128) + qAbs(pixel.blue() - 128);
            if (d > distance) {
                distance = d;
                farthest = pixel;
            }
        }
    }
    // Near-white #f3f3f3 in the red row would be off by 9 + 150 + 153 = 312. A box without letters
    // leaves the grey itself, which is at least 159 away from each row's colour. Both are far
    // above the 60 allowed for blending.
    const int off = qAbs(farthest.red() - colour.red()) + qAbs(farthest.green() - colour.green())
        + qAbs(farthest.blue() - colour.blue());
    QVERIFY2(off < 60, qPrintable(farthest.name() + QStringLiteral(" for ") + colour.name()));
}

// Saves the same two-line text once in the open box and once committed, so the two pictures can be
// compared. The test itself checks only that they were saved.
void TestImageEditorText::screens()
{
    Editor editor;
    start(editor, QSize(720, 480), photo(600, 400));
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Text);
    access.changeColor(QColor(QStringLiteral("#ffffff")));
    click(editor, QPointF(120, 100));
    QTest::keyClicks(access.textInput(), QStringLiteral("Typed in place"));
    key(access.textInput(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(access.textInput(), QStringLiteral("second line"));
    QVERIFY(saveScreen(editor.grab(), QStringLiteral("editor_text_box_open")));
    key(access.textInput(), Qt::Key_Return);
    QVERIFY(saveScreen(editor.grab(), QStringLiteral("editor_text_committed")));
}

// Creates the QApplication the widgets need and runs the slots in the order they are declared. The
// .moc file is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(TestImageEditorText)
#include "tst_imageeditortext.moc"
