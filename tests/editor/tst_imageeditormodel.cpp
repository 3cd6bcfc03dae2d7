// The edit model: element equality, the bounded undo and redo history, the saved baseline and begin.

#include "editortesthelpers.h"

#include "app/viewertheme.h"

using namespace editor_test;
using Editor = ImageEditorWidget;
using Element = ImageEditorWidget::Element;
using State = ImageEditorWidget::State;


namespace {

// The i-th small rectangle of a grid, drawn with the pointer; each press lands on empty space.
void addRectangle(Editor &editor, int i)
{
    // The remainder picks the column and the quotient the row, so i = 23 starts at (31, 21). With
    // a pitch of 10 and a side of 3, seven units stay free between neighbours, and i = 50 still
    // ends at y = 54, inside the 80-high picture the callers use.
    const QPointF corner(10 * (i % 10) + 1, 10 * (i / 10) + 1);
    drag(editor, {corner, corner + QPointF(3, 3)});
}

} // namespace

// Qt Test calls initTestCase first and then the slots in declaration order, running a slot once
// per row when a matching _data slot exists. The tests build their own editors and share only the
// settings folder and the theme mode, so they do not depend on one another's edits.
class TestImageEditorModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void elementEquality_data();
    void elementEquality();
    void fiftyFirstChangeDropsTheOldest();
    void historyOverBudgetKeepsNewestState();
    void historySizeEstimate();
    void redoStackIsTrimmedAndKeptByRedo();
    void undoWhileDrawingDropsOnlyTheShape();
    void undoAndRedoRestoreStates();
    void needsSaveFollowsTheBaseline();
    void needsSaveCountsPendingTyping();
    void beginConvertsFormats_data();
    void beginConvertsFormats();
    void settingsSurviveBegin();
    void releaseImageEmptiesEverything();
    void idleEditorIgnoresInput();

private:
    // A member rather than a local, because the folder is deleted with its object and the
    // redirected settings path must stay valid until the last test has run.
    QTemporaryDir m_dir;
};

void TestImageEditorModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
    // Fixing the mode makes the page colour predictable: idleEditorIgnoresInput expects the dark
    // background.
    viewer_theme::modeStorage() = QStringLiteral("dark");
}

void TestImageEditorModel::elementEquality_data()
{
    QTest::addColumn<Element>("a");
    QTest::addColumn<Element>("b");
    QTest::addColumn<bool>("equal");

    const Element base = element(Editor::Rectangle, QPointF(100, 200), QPointF(300, 400));
    // Applies one mutation to a fresh copy of base, so a row differs from it in a single respect
    // and a failure points at that field.
    auto changed = [&](const std::function<void(Element &)> &change) {
        Element copy = base;
        change(copy);
        return copy;
    };
    QTest::newRow("same") << base << base << true;
    QTest::newRow("moved below 1e-12 relative")
        << base << changed([](Element &e) { e.start.rx() += 100 * 0.5e-12; }) << true;
    // The tolerance scales with the coordinate. At x = 100 the limit is about 1e-10: the row above
    // moves by 5e-11 and stays equal, this one moves by 2e-10 and does not.
    QTest::newRow("moved above 1e-12 relative")
        << base << changed([](Element &e) { e.start.rx() += 100 * 2e-12; }) << false;
    // Points follow the same relative rule as start. On a scale of 400 the limit is about 4e-10,
    // so 2e-10 passes here and 1e-6 in the next row is far beyond it.
    QTest::newRow("point moved below the rule")
        << base << changed([](Element &e) { e.points[1].ry() += 400 * 0.5e-12; }) << true;
    QTest::newRow("point moved above the rule")
        << base << changed([](Element &e) { e.points[1].ry() += 1e-6; }) << false;

    // A relative tolerance has nothing to scale by at zero, so the difference itself is held
    // against 1e-12. Both axes may be off by exactly that much, while 3e-12 on one axis is already
    // a change.
    Element atZero = element(Editor::Arrow, QPointF(0, 0), QPointF(10, 0));
    Element nearZero = atZero;
    nearZero.start = QPointF(1e-12, -1e-12);
    QTest::newRow("zero against 1e-12") << atZero << nearZero << true;
    nearZero.start = QPointF(3e-12, 0);
    QTest::newRow("zero against 3e-12") << atZero << nearZero << false;

    // Width gets no tolerance, unlike the coordinates: a difference of 1e-15 makes the elements
    // unequal.
    QTest::newRow("width by 1e-15") << base << changed([](Element &e) { e.width += 1e-15; }) << false;
    // The added point repeats the end position, so the length of the list alone has to tell the
    // two apart.
    QTest::newRow("point count") << base << changed([](Element &e) { e.points.append(e.end); }) << false;
    QTest::newRow("type") << base << changed([](Element &e) { e.type = Editor::Ellipse; }) << false;
    QTest::newRow("colour") << base << changed([](Element &e) { e.color = QColor(254, 0, 0); }) << false;
    QTest::newRow("size level") << base << changed([](Element &e) { e.sizeLevel = 2; }) << false;
    QTest::newRow("font size") << base << changed([](Element &e) { e.fontPixelSize = 43; }) << false;
    QTest::newRow("text") << base << changed([](Element &e) { e.text = QStringLiteral("a"); }) << false;
}

void TestImageEditorModel::elementEquality()
{
    QFETCH(Element, a);
    QFETCH(Element, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    // Checking both directions catches a comparison that scales its tolerance by only one operand.
    QCOMPARE(b == a, equal);
    QCOMPARE(a != b, !equal);
}

void TestImageEditorModel::fiftyFirstChangeDropsTheOldest()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, Qt::white));
    ImageEditorTestAccess access(editor);
    // Fifty-one changes, each adding a rectangle through the pointer.
    for (int i = 0; i < 51; ++i)
        addRectangle(editor, i);
    QCOMPARE(access.elements().size(), 51);
    // A change stores the state before it, so 51 changes produce states of 0 to 50 elements. The
    // empty one is dropped at the limit of 50, while the drawing itself keeps its 51 rectangles.
    QCOMPARE(access.undoStack().size(), 50);
    // The oldest kept state is the one before the second change: it holds one element.
    QCOMPARE(access.undoStack().first().elements.size(), 1);
    // Ten more undos than there are stored states: the surplus calls must do nothing. The empty
    // picture is out of reach, so one rectangle remains.
    for (int i = 0; i < 60; ++i)
        editor.undo();
    QCOMPARE(access.elements().size(), 1);
    QVERIFY(!access.undoButton()->isEnabled());
}

void TestImageEditorModel::historyOverBudgetKeepsNewestState()
{
    Element pen = element(Editor::Pen, QPointF(0, 0), QPointF(1, 1));
    // At 16 bytes a point this is 24,000,000 bytes: more than half of the 32 MiB budget
    // (33,554,432) but less than all of it. One such state fits and two do not.
    pen.points = QVector<QPointF>(1500000, QPointF(1, 1));
    State big;
    big.elements = {pen};
    State small;
    QVERIFY(Editor::historySize(big) > 16 * 1024 * 1024);

    // Three big states (shared vectors, so cheap here) pass 32 MiB: the oldest go until the rest fit.
    QVector<State> stack = {small, big, big, big};
    // The stack runs from oldest to newest and is trimmed from the front. The estimate counts
    // shared vectors in full for every state, so the small state and two big ones go.
    Editor::trimHistory(stack);
    QCOMPARE(stack.size(), 1);
    QCOMPARE(stack.first().elements.first().points.size(), 1500000);

    // One state over the whole budget stays.
    Element huge = pen;
    // 33,600,000 bytes of points, just over the budget. Trimming must stop at the last state even
    // so, or the latest change could not be undone.
    huge.points = QVector<QPointF>(2100000, QPointF(2, 2));
    State alone;
    alone.elements = {huge};
    QVERIFY(Editor::historySize(alone) > 32 * 1024 * 1024);
    QVector<State> single = {alone};
    Editor::trimHistory(single);
    QCOMPARE(single.size(), 1);

    // Through the editor: a state with a 2.1 M point stroke, then one more change.
    Editor editor;
    start(editor, QSize(300, 200), solid(100, 80, Qt::white));
    ImageEditorTestAccess access(editor);
    access.setElements({huge});
    // The states recorded from here on contain the huge stroke, so any two of them exceed the
    // budget and only the newest survives each time. The drawing is not trimmed: the stroke and
    // the dragged shape make two elements.
    access.remember();
    access.remember();
    drag(editor, {QPointF(10, 10), QPointF(40, 40)});
    QCOMPARE(access.undoStack().size(), 1);
    QCOMPARE(access.elements().size(), 2);
}

void TestImageEditorModel::historySizeEstimate()
{
    State state;
    QCOMPARE(Editor::historySize(state), qint64(32));
    Element pen = element(Editor::Pen, QPointF(), QPointF());
    pen.points.resize(10);
    Element text = textElement(QPointF(), QStringLiteral("hello"));
    state.elements = {pen, text};
    // The estimate is 32 bytes per state, 88 per element, 16 per point and 2 per text character:
    // 32 + 176 + 160 + 10 = 378. A change to these weights also shifts which histories fit the
    // budget.
    QCOMPARE(Editor::historySize(state), qint64(32 + 2 * 88 + 16 * 10 + 2 * 5));
}

void TestImageEditorModel::redoStackIsTrimmedAndKeptByRedo()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, Qt::white));
    ImageEditorTestAccess access(editor);
    for (int i = 0; i < 3; ++i)
        addRectangle(editor, i);
    editor.undo();
    editor.undo();
    // Three rectangles less two undos leave one on the page and two states to redo.
    QCOMPARE(access.redoStack().size(), 2);
    editor.redo();
    // A redo keeps what is left to redo.
    QCOMPARE(access.redoStack().size(), 1);
    QCOMPARE(access.elements().size(), 2);
    // A new change empties it.
    addRectangle(editor, 20);
    QVERIFY(access.redoStack().isEmpty());
    // With nothing left to redo the call must be harmless: the two restored rectangles and the new
    // one stay.
    editor.redo();
    QCOMPARE(access.elements().size(), 3);

    // The redo stack is bounded like the undo stack.
    QVector<State> redo(55);
    // Fifty-five empty states come to only 1,760 bytes by the estimate, so it is the limit of 50
    // states that acts here, not the byte budget.
    Editor::trimHistory(redo);
    QCOMPARE(redo.size(), 50);
}

void TestImageEditorModel::undoWhileDrawingDropsOnlyTheShape()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, Qt::white));
    ImageEditorTestAccess access(editor);
    drag(editor, {QPointF(1, 1), QPointF(20, 30)});
    QCOMPARE(access.undoStack().size(), 1);

    // Press and move are sent separately because drag() would also release the button and finish
    // the shape. The press at (40, 40) is clear of the first rectangle.
    sendMouse(&editor, QEvent::MouseButtonPress, access.pagePoint(QPointF(40, 40)), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, access.pagePoint(QPointF(60, 60)), Qt::NoButton, Qt::LeftButton);
    QVERIFY(access.drawing());
    // Undo during a drag cancels the unfinished shape and takes nothing from the stack, so the
    // earlier rectangle and its undo step both survive.
    editor.undo();
    QVERIFY(!access.drawing());
    QCOMPARE(access.undoStack().size(), 1);
    QCOMPARE(access.elements().size(), 1);
    // The release after it adds nothing.
    sendMouse(&editor, QEvent::MouseButtonRelease, access.pagePoint(QPointF(60, 60)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(access.elements().size(), 1);
}

void TestImageEditorModel::undoAndRedoRestoreStates()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, Qt::white));
    ImageEditorTestAccess access(editor);
    drag(editor, {QPointF(1, 1), QPointF(20, 30)});
    // Held by value, so later edits in the editor cannot alter the snapshot that undo and redo are
    // compared with.
    const QVector<Element> one = access.elements();
    drag(editor, {QPointF(30, 30), QPointF(50, 50)});
    editor.undo();
    QVERIFY(access.elements() == one);
    QVERIFY(access.undoButton()->isEnabled());
    editor.undo();
    QVERIFY(access.elements().isEmpty());
    QVERIFY(!access.undoButton()->isEnabled());
    // An undo with an empty stack must leave the redo stack alone as well: the redo that follows
    // still has to bring back the one-element state.
    editor.undo();
    QVERIFY(access.elements().isEmpty());
    editor.redo();
    QVERIFY(access.elements() == one);
    QVERIFY(access.undoButton()->isEnabled());
}

void TestImageEditorModel::needsSaveFollowsTheBaseline()
{
    QTemporaryDir dir;
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, Qt::white), dir.filePath(QStringLiteral("a.png")));
    ImageEditorTestAccess access(editor);
    QVERIFY(!editor.needsSave());
    QVERIFY(!editor.modified());

    drag(editor, {QPointF(1, 1), QPointF(20, 30)});
    QVERIFY(editor.needsSave());
    QVERIFY(editor.modified());
    editor.undo();
    QVERIFY(!editor.needsSave());
    editor.redo();
    QVERIFY(editor.needsSave());

    // Saving makes the current state the new baseline for needsSave(), whereas modified() stays
    // true because it does not follow the save.
    QVERIFY(access.saveToPath(dir.filePath(QStringLiteral("b.png"))));
    QVERIFY(!editor.needsSave());
    QVERIFY(editor.modified());
    drag(editor, {QPointF(30, 30), QPointF(50, 50)});
    QVERIFY(editor.needsSave());
    editor.undo();
    QVERIFY(!editor.needsSave());
    // Back past the save point is a change again.
    editor.undo();
    // The picture is as empty as when editing began, but the saved baseline now holds one
    // rectangle, so this counts as unsaved.
    QVERIFY(editor.needsSave());

    // A crop differs from the baseline too.
    editor.redo();
    QVERIFY(!editor.needsSave());
    // Written straight into the crop, without an undo step; the elements still match the baseline,
    // so the crop alone causes the difference from the full 100 x 80.
    access.crop() = QRect(0, 0, 50, 50);
    QVERIFY(editor.needsSave());
}

void TestImageEditorModel::needsSaveCountsPendingTyping()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, Qt::white));
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Text);
    click(editor, QPointF(10, 10));
    QVERIFY(!access.textInput()->isHidden());
    // An open but empty text box is not a change yet.
    QVERIFY(!editor.needsSave());
    QTest::keyClicks(access.textInput(), QStringLiteral("hi"));
    // The typed text is not an element at this point, so needsSave() has to take the open text box
    // into account, or closing now could lose the words unnoticed.
    QVERIFY(editor.needsSave());
    QVERIFY(access.elements().isEmpty());
}

void TestImageEditorModel::beginConvertsFormats_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("format");

    QImage indexed(8, 8, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    // For an indexed image fill() takes a table index, so the pixels are red, the second entry.
    indexed.fill(1);
    QImage gray(8, 8, QImage::Format_Grayscale8);
    gray.fill(128);
    QTest::newRow("indexed") << indexed << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("grayscale") << gray << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("argb32") << solid(8, 8, QColor(0, 0, 255, 128), QImage::Format_ARGB32)
                            << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("rgb888") << solid(8, 8, Qt::green, QImage::Format_RGB888) << int(QImage::Format_ARGB32_Premultiplied);
    // RGB32 and premultiplied ARGB32 keep their format. The other formats in the table become
    // premultiplied, even opaque ones such as grayscale and RGB888.
    QTest::newRow("rgb32") << solid(8, 8, Qt::green) << int(QImage::Format_RGB32);
    QTest::newRow("premultiplied") << solid(8, 8, Qt::green, QImage::Format_ARGB32_Premultiplied)
                                   << int(QImage::Format_ARGB32_Premultiplied);
}

void TestImageEditorModel::beginConvertsFormats()
{
    QFETCH(QImage, image);
    QFETCH(int, format);
    Editor editor;
    editor.begin(image, QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    QCOMPARE(int(access.source().format()), format);
    QCOMPARE(int(editor.image().format()), format);
    const QColor got = editor.image().pixelColor(3, 3);
    const QColor want = image.pixelColor(3, 3);
    // Premultiplying by an alpha of 128 rounds the colour channels, hence the tolerance of 2;
    // alpha itself must come through exactly.
    QVERIFY2(widget_test::near(got, want, 2) && got.alpha() == want.alpha(), widget_test::describe(got, want));
    if (image.format() == QImage::Format_RGB32)
        QCOMPARE(access.source().cacheKey(), image.cacheKey());
}

void TestImageEditorModel::settingsSurviveBegin()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, Qt::white));
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Pen);
    access.changeColor(QColor(QStringLiteral("#a0cf3b")));
    access.changeSize(2);
    drag(editor, {QPointF(10, 10), QPointF(40, 40)});
    // Tool, colour and size belong to the editor and outlive the picture; elements, history, crop
    // and path belong to the picture and start afresh with begin().
    editor.releaseImage();
    editor.begin(solid(60, 60, Qt::white), QStringLiteral("/tmp/b.png"));
    QCOMPARE(access.tool(), Editor::Pen);
    QCOMPARE(access.color(), QColor(QStringLiteral("#a0cf3b")));
    // Size level 2 gives a line width of 7 and, below, a font of 60 pixels on this picture.
    QCOMPARE(access.lineWidth(), 7);
    QCOMPARE(access.fontPixelSize(), 60);
    QVERIFY(access.elements().isEmpty());
    QVERIFY(access.undoStack().isEmpty());
    QCOMPARE(access.crop(), QRect(0, 0, 60, 60));
    QCOMPARE(access.path(), QStringLiteral("/tmp/b.png"));
    QVERIFY(access.toolButtons().at(Editor::Pen)->isChecked());
    QVERIFY(editor.hasFocus());
}

void TestImageEditorModel::releaseImageEmptiesEverything()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, Qt::white));
    ImageEditorTestAccess access(editor);
    drag(editor, {QPointF(10, 10), QPointF(40, 40)});
    // Zooms in first, so that the zoom check below shows a real reset.
    wheel(&editor, QPointF(200, 150), QPoint(0, 120));
    editor.releaseImage();
    QVERIFY(access.source().isNull());
    QVERIFY(editor.image().isNull());
    QVERIFY(access.elements().isEmpty());
    QVERIFY(access.undoStack().isEmpty() && access.redoStack().isEmpty());
    QCOMPARE(access.crop(), QRect());
    QCOMPARE(access.zoom(), 1.0);
    QCOMPARE(access.selected(), -1);
    QVERIFY(!access.undoButton()->isEnabled());
    // The drawn shape was never saved, yet without a picture there is nothing to save.
    QVERIFY(!editor.needsSave());
}

void TestImageEditorModel::idleEditorIgnoresInput()
{
    Editor editor;
    // The page is shown without begin(), so there is no picture. With one, the press and release
    // below would span a shape and the wheel would zoom.
    showPage(editor, QSize(300, 200));
    ImageEditorTestAccess access(editor);
    sendMouse(&editor, QEvent::MouseButtonPress, QPointF(150, 100), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseButtonRelease, QPointF(180, 150), Qt::LeftButton, Qt::NoButton);
    wheel(&editor, QPointF(150, 100), QPoint(0, 120));
    QVERIFY(access.elements().isEmpty());
    QCOMPARE(access.zoom(), 1.0);
    const QImage grab = grabImage(editor);
    QCOMPARE(grab.pixelColor(150, 100), QColor(QStringLiteral("#242424")));
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestImageEditorModel)
#include "tst_imageeditormodel.moc"
