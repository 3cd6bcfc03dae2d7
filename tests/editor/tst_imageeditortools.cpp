// Tools, selection and pointer editing, driven by pointer events and the window's key-map calls.

#include "editortesthelpers.h"

#include "app/viewertheme.h"

#include <QSignalSpy>

#include <cmath>

using namespace editor_test;
using Editor = ImageEditorWidget;
using Element = ImageEditorWidget::Element;

namespace {

// A 200 x 100 picture on a page where it fits at scale 1; the zoom then gives the display scale.
void setUpPage(Editor &editor, double zoom)
{
    // Drives the tests' usual set-up through the editor's own state: the picture fills the page at
    // scale 1, so the value written to the zoom below is the resulting display scale. Calling this
    // first fixes how source pixels map to page positions for every later pointer event in the
    // test.
    start(editor, QSize(232, 300), solid(200, 100, QColor(40, 40, 40)));
    ImageEditorTestAccess access(editor);
    access.zoom() = zoom;
    // A failed comparison here marks the test as failed but returns from this helper alone, so the
    // calling test still runs on at the wrong scale. Read this failure before any that follow it.
    QCOMPARE(access.scale(), zoom);
}

// Hit tests use source pixels with display-pixel tolerances: at zoom 4 a mixed-up scale shows.
void addZoomRows()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("zoom 1") << 1.0;
    QTest::newRow("zoom 4") << 4.0;
}

// The rectangle most tests work on, unselected.
ImageEditorWidget::Element placeBox(ImageEditorTestAccess &access, double width = 2)
{
    // With the default width of 2 the bounds are 49..151 by 29..71, half a line width outside the
    // shape on each side. The returned copy lets a test check later that the stored element is
    // unchanged or restored.
    const ImageEditorWidget::Element box = element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, width);
    access.setElements({box});
    access.selectElement(-1);
    return box;
}

// Pointer positions are mapped from source to page and back, which can leave rounding errors. The
// tolerance is absolute, per axis, so it behaves the same near 0 as near 200.
bool samePoint(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

} // namespace

// Qt Test runs initTestCase() once, then init() before each test function and each data row; a
// slot ending in _data supplies the rows of the test with the same name. Each test builds its own
// editor and reaches its state through ImageEditorTestAccess, so tests don't depend on each
// other's elements or undo steps.
class TestImageEditorTools : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void drags_data();
    void drags();
    void outlineHitsAndSelection_data();
    void outlineHitsAndSelection();
    void textAndMosaicHitInsideBounds_data();
    void textAndMosaicHitInsideBounds();
    void topmostWins();
    void handleHits_data();
    void handleHits();
    void hoverCursors();
    void clickSelectsWithoutStep_data();
    void clickSelectsWithoutStep();
    void pressInsideSelectedDragsIt();
    void moveClampedToTheCrop();
    void wideElementMovesFreely();
    void resizeByCorner();
    void textResizeKeepsFontInRange_data();
    void textResizeKeepsFontInRange();
    void cornerNearOppositeKeepsElement_data();
    void cornerNearOppositeKeepsElement();
    void selectingAdoptsSettings();
    void smallThinsInOneStep();
    void sameColourStillAddsStep();
    void keyMapMovesAndDeletes_data();
    void keyMapMovesAndDeletes();
    void toolChangeClearsSelection();
    void escapeCascade();
    void escapeDuringDragRestores();
    void escapeWithNothingSelected();
    void pressOutsidePictureClearsSelection();
    void screens();

private:
    // Holds the isolated settings. The directory is deleted together with this object, so it has
    // to stay a member and outlive all the tests.
    QTemporaryDir m_dir;
};

void TestImageEditorTools::initTestCase()
{
    // A failure here stops the whole run, so no test goes on without its own settings directory.
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

void TestImageEditorTools::init()
{
    // Runs before each data row too, so a theme set by one test doesn't carry over into the next.
    resetTheme();
}

// Tool and size travel as plain ints and are cast back in drags(). Points are in source pixels.
// Rows that expect no element return before the width is compared, so their 0.0 is just a filler.
void TestImageEditorTools::drags_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<bool>("added");
    QTest::addColumn<double>("width");

    // Three points, so that the middle one shows whether moves between press and release are
    // recorded.
    const QVector<QPointF> path = {QPointF(10, 10), QPointF(20, 15), QPointF(40, 30)};
    // At zoom 2 a Medium stroke (4 display pixels) is 2 source pixels wide, Small 1, Large 3.5.
    QTest::newRow("rectangle") << int(Editor::Rectangle) << 1 << path << true << 2.0;
    // The Small preset of 2 display pixels at zoom 2 gives 2 / 2 = 1 source pixel.
    QTest::newRow("ellipse small") << int(Editor::Ellipse) << 0 << path << true << 1.0;
    QTest::newRow("arrow large") << int(Editor::Arrow) << 2 << path << true << 3.5;
    QTest::newRow("pen") << int(Editor::Pen) << 1 << path << true << 2.0;
    // A mosaic keeps the raw preset.
    QTest::newRow("mosaic medium") << int(Editor::Mosaic) << 1 << path << true << 4.0;
    // The stored width is 7, where the arrow with the same preset gets 7 / 2 = 3.5.
    QTest::newRow("mosaic large") << int(Editor::Mosaic) << 2 << path << true << 7.0;
    // Under 2 x 2 after rounding: 10.2..11.4 rounds to 10..11.
    const QVector<QPointF> thin = {QPointF(10.2, 10), QPointF(11.4, 20)};
    // The same limit on the other axis: y 10..11.2 rounds to 10..11, a height of 1, and the width
    // of 20 doesn't make up for it.
    const QVector<QPointF> flat = {QPointF(10, 10), QPointF(30, 11.2)};
    QTest::newRow("thin rectangle") << int(Editor::Rectangle) << 1 << thin << false << 0.0;
    QTest::newRow("flat ellipse") << int(Editor::Ellipse) << 1 << flat << false << 0.0;
    QTest::newRow("thin mosaic") << int(Editor::Mosaic) << 1 << thin << false << 0.0;
    // The smallest shape that is kept. The raw extent is just 1.6, but 11.6 rounds to 12, so the
    // rounded box is 10..12 on both axes; the limit must be applied after rounding.
    QTest::newRow("rectangle of 2 x 2") << int(Editor::Rectangle) << 1 << QVector<QPointF>{QPointF(10, 10), QPointF(11.6, 11.6)}
                                        << true << 2.0;
    // Arrow and pen clicks are kept.
    QTest::newRow("arrow click") << int(Editor::Arrow) << 1 << QVector<QPointF>{QPointF(10, 10)} << true << 2.0;
    QTest::newRow("pen click") << int(Editor::Pen) << 1 << QVector<QPointF>{QPointF(10, 10)} << true << 2.0;
    // The same points that are refused for a rectangle: the minimum size doesn't apply to arrows.
    QTest::newRow("thin arrow") << int(Editor::Arrow) << 1 << thin << true << 2.0;
}

// Sets tool, size and colour, draws once at zoom 2 and checks what the new element took from those
// settings, or that a refused shape left no trace.
void TestImageEditorTools::drags()
{
    QFETCH(int, tool);
    QFETCH(int, size);
    QFETCH(QVector<QPointF>, points);
    QFETCH(bool, added);
    QFETCH(double, width);

    Editor editor;
    setUpPage(editor, 2);
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Tool(tool));
    access.changeSize(size);
    access.changeColor(QColor(QStringLiteral("#46a6f3")));
    drag(editor, points);
    QVERIFY(!access.drawing());
    // A refused shape must leave neither an element nor an undo step, otherwise Undo would be
    // enabled with nothing to take back. Returning here also keeps first() below from being called
    // on an empty list.
    if (!added) {
        QVERIFY(access.elements().isEmpty());
        QVERIFY(access.undoStack().isEmpty());
        QVERIFY(!access.undoButton()->isEnabled());
        return;
    }
    QCOMPARE(access.elements().size(), 1);
    QCOMPARE(access.undoStack().size(), 1);
    QVERIFY(access.undoButton()->isEnabled());
    // A freshly drawn element is not selected, so the next change of size or colour sets up the
    // next shape and leaves this one alone.
    QCOMPARE(access.selected(), -1);
    const Element &made = access.elements().first();
    QCOMPARE(int(made.type), tool);
    QVERIFY(samePoint(made.start, points.first()));
    QVERIFY(samePoint(made.end, points.last()));
    // Every point of the drag, the press first and the release last.
    QVector<QPointF> expected = points;
    // The release adds its own point, so the last position appears twice: the path above gives 4
    // points, (10, 10), (20, 15), (40, 30), (40, 30), and a single click gives 2.
    expected.append(points.last());
    // Comparing the sizes first keeps at(i) below within range.
    QCOMPARE(made.points.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY(samePoint(made.points.at(i), expected.at(i)));
    QCOMPARE(made.width, width);
    QCOMPARE(made.sizeLevel, size);
    QCOMPARE(made.color, QColor(QStringLiteral("#46a6f3")));
    // The font size is stored for every tool, not just text, and comes from the size level alone:
    // Medium is 42 here although the zoom is 2.
    QCOMPARE(made.fontPixelSize, QVector<int>({28, 42, 60}).at(size));
}

void TestImageEditorTools::outlineHitsAndSelection_data()
{
    addZoomRows();
}

// An unselected rectangle or ellipse is hit on its line alone, a selected one anywhere in its
// bounds. The probes sit just inside and just outside the limit at both zooms.
void TestImageEditorTools::outlineHitsAndSelection()
{
    QFETCH(double, zoom);
    Editor editor;
    setUpPage(editor, zoom);
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, 2),
                        element(Editor::Ellipse, QPointF(160, 10), QPointF(190, 90), Qt::red, 2)});
    access.selectElement(-1);
    // The tolerance of 6 display pixels in source pixels: 6 at zoom 1, 1.5 at zoom 4.
    const double t = 6 / zoom;
    QCOMPARE(access.hitElement(QPointF(100, 50)), -1);
    QCOMPARE(access.hitElement(QPointF(50, 50)), 0);
    // Half the line width of 2 comes on top of the tolerance, so the limit lies t + 1 from the
    // edge. At zoom 4 that is 2.5: x = 47.6 still hits and x = 47.4 misses.
    QCOMPARE(access.hitElement(QPointF(50 - (t + 0.9), 50)), 0);
    QCOMPARE(access.hitElement(QPointF(50 - (t + 1.1), 50)), -1);
    QCOMPARE(access.hitElement(QPointF(100, 70 + t + 0.9)), 0);
    // The centre of the ellipse misses like the inside of the rectangle; its leftmost point, (160,
    // 50), hits.
    QCOMPARE(access.hitElement(QPointF(175, 50)), -1);
    QCOMPARE(access.hitElement(QPointF(160, 50)), 1);

    // A press inside the unselected outline starts a new element.
    drag(editor, {QPointF(90, 45), QPointF(110, 55)});
    QCOMPARE(access.elements().size(), 3);
    // Takes the third element away again. Its top and bottom edges, y 45 and 55, are 5 pixels from
    // (100, 50), within the tolerance at zoom 1, so the probes of that point below would find it.
    editor.undo();

    // Selected by its outline, the whole bounds are a hit.
    click(editor, QPointF(50, 50));
    QCOMPARE(access.selected(), 0);
    QCOMPARE(access.hitElement(QPointF(100, 50)), 0);
    // Being selected widens the hit area of that one element: the inside of the ellipse still
    // misses while the rectangle is selected, and the other way round below.
    QCOMPARE(access.hitElement(QPointF(175, 50)), -1);
    access.selectElement(1);
    QCOMPARE(access.hitElement(QPointF(175, 50)), 1);
    QCOMPARE(access.hitElement(QPointF(100, 50)), -1);
}

void TestImageEditorTools::textAndMosaicHitInsideBounds_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("text");
    QTest::newRow("text zoom 1") << 1.0 << true;
    QTest::newRow("text zoom 4") << 4.0 << true;
    QTest::newRow("mosaic zoom 1") << 1.0 << false;
    QTest::newRow("mosaic zoom 4") << 4.0 << false;
}

// Text and mosaics are hit over their whole area even when unselected, unlike the outlined shapes.
void TestImageEditorTools::textAndMosaicHitInsideBounds()
{
    QFETCH(double, zoom);
    QFETCH(bool, text);
    Editor editor;
    setUpPage(editor, zoom);
    ImageEditorTestAccess access(editor);
    Element item = text ? textElement(QPointF(40, 20), QStringLiteral("Hello"), 28)
                        : element(Editor::Mosaic, QPointF(40, 20), QPointF(90, 60), Qt::red, 4);
    access.setElements({item});
    access.selectElement(-1);
    // Asked from the editor because the extent of a text depends on the font metrics of the
    // machine.
    const QRectF bounds = access.elementBounds(item);
    // Measured outward from the bounds with nothing added for a line width; the probes lie 0.05
    // source pixels on either side of it.
    const double t = 6 / zoom;
    QCOMPARE(access.hitElement(bounds.center()), 0);
    QCOMPARE(access.hitElement(QPointF(bounds.right() + t - 0.05, bounds.center().y())), 0);
    QCOMPARE(access.hitElement(QPointF(bounds.right() + t + 0.05, bounds.center().y())), -1);
    QCOMPARE(access.hitElement(QPointF(bounds.center().x(), bounds.top() - t + 0.05)), 0);
    QCOMPARE(access.hitElement(QPointF(bounds.center().x(), bounds.top() - t - 0.05)), -1);
}

// Elements later in the list lie on top, so where several match, the highest index is the hit.
void TestImageEditorTools::topmostWins()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Mosaic, QPointF(10, 10), QPointF(80, 80), Qt::red, 4),
                        element(Editor::Mosaic, QPointF(40, 40), QPointF(120, 90), Qt::red, 4),
                        element(Editor::Rectangle, QPointF(60, 20), QPointF(70, 95), Qt::blue, 2)});
    access.selectElement(-1);
    // (20, 20) lies in the first mosaic alone, (50, 50) in both, and (60, 50) in both and on the
    // left edge of the rectangle as well.
    QCOMPARE(access.hitElement(QPointF(20, 20)), 0);
    QCOMPARE(access.hitElement(QPointF(50, 50)), 1);
    QCOMPARE(access.hitElement(QPointF(60, 50)), 2);
    // Inside both mosaics and 10 pixels from the left edge of the rectangle, beyond its reach of 6
    // + 1, so the second mosaic gets the click.
    click(editor, QPointF(50, 60));
    QCOMPARE(access.selected(), 1);
}

void TestImageEditorTools::handleHits_data()
{
    addZoomRows();
}

void TestImageEditorTools::handleHits()
{
    QFETCH(double, zoom);
    Editor editor;
    setUpPage(editor, zoom);
    ImageEditorTestAccess access(editor);
    const Element box = placeBox(access);
    // This is the top-left corner of the bounds, where a handle would be, but handles exist on a
    // selected element only.
    QCOMPARE(access.hitHandle(QPointF(49, 29)), -1);
    access.selectElement(0);
    const QRectF bounds = access.elementBounds(box);
    // A handle reaches 7 display pixels: 7 source pixels at zoom 1, 1.75 at zoom 4.
    const double reach = 7 / zoom;
    // Clockwise from the top left. The position in this array is the handle number that
    // hitHandle() returns, so the order matters.
    const QPointF corners[4] = {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(access.hitHandle(corners[i]), i);
        QCOMPARE(access.hitHandle(corners[i] + QPointF(0, reach - 0.01)), i);
        // Shows that the reach is a circle, not a square: 0.6 on both axes is a distance of about
        // 0.85 of the reach and hits, while 0.72 on both is about 1.02 and misses, though neither
        // axis alone exceeds it.
        QCOMPARE(access.hitHandle(corners[i] + QPointF(reach * 0.6, reach * 0.6)), i);
        QCOMPARE(access.hitHandle(corners[i] + QPointF(reach * 0.72, reach * 0.72)), -1);
    }
}

void TestImageEditorTools::hoverCursors()
{
    Editor editor;
    setUpPage(editor, 2);
    ImageEditorTestAccess access(editor);
    const Element box = element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, 2);
    // The second argument is the index to select, so the handles are active from the start.
    access.setElements({box}, 0);
    const QRectF bounds = access.elementBounds(box);
    hover(editor, bounds.topLeft());
    // Opposite corners share a diagonal: top left and bottom right use one cursor shape, the other
    // two its mirror image.
    QCOMPARE(editor.cursor().shape(), Qt::SizeFDiagCursor);
    hover(editor, bounds.bottomRight());
    QCOMPARE(editor.cursor().shape(), Qt::SizeFDiagCursor);
    hover(editor, bounds.topRight());
    QCOMPARE(editor.cursor().shape(), Qt::SizeBDiagCursor);
    hover(editor, bounds.bottomLeft());
    QCOMPARE(editor.cursor().shape(), Qt::SizeBDiagCursor);
    hover(editor, QPointF(100, 50));
    QCOMPARE(editor.cursor().shape(), Qt::OpenHandCursor);
    hover(editor, QPointF(10, 90));
    QCOMPARE(editor.cursor().shape(), Qt::CrossCursor);
    // Without the selection the same inside point shows the cross again, since a press there would
    // start a new shape; the hand appears on the outline alone.
    access.selectElement(-1);
    hover(editor, QPointF(100, 50));
    QCOMPARE(editor.cursor().shape(), Qt::CrossCursor);
    hover(editor, QPointF(50, 50));
    QCOMPARE(editor.cursor().shape(), Qt::OpenHandCursor);
    // Pressing on it closes the hand.
    sendMouse(&editor, QEvent::MouseButtonPress, access.pagePoint(QPointF(50, 50)), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(editor.cursor().shape(), Qt::ClosedHandCursor);
    // The last argument is the set of buttons still held after the event, hence none for a
    // release. A move is the reverse: no button of its own, but the left one held.
    sendMouse(&editor, QEvent::MouseButtonRelease, access.pagePoint(QPointF(50, 50)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(editor.cursor().shape(), Qt::OpenHandCursor);
}

void TestImageEditorTools::clickSelectsWithoutStep_data()
{
    addZoomRows();
}

// Selecting is not an edit. A press may become a drag, but the undo step must wait until the
// pointer has really moved.
void TestImageEditorTools::clickSelectsWithoutStep()
{
    QFETCH(double, zoom);
    Editor editor;
    setUpPage(editor, zoom);
    ImageEditorTestAccess access(editor);
    const Element box = placeBox(access);
    click(editor, QPointF(50, 50));
    QCOMPARE(access.selected(), 0);
    QVERIFY(access.undoStack().isEmpty());
    QVERIFY(!access.undoButton()->isEnabled());

    // Under 2 display pixels: nothing moves and no step is added.
    drag(editor, {QPointF(50, 50), QPointF(50 + 1.9 / zoom, 50)});
    // The threshold is in display pixels: 1.9 / 4 = 0.475 source pixels at zoom 4 still counts as
    // a click.
    QVERIFY(access.undoStack().isEmpty());
    QVERIFY(access.elements().first() == box);

    // 2 display pixels and more: exactly one step for the whole drag.
    drag(editor, {QPointF(50, 50), QPointF(50 + 2 / zoom, 50), QPointF(60, 55), QPointF(70, 60)});
    QCOMPARE(access.undoStack().size(), 1);
    // The element moves by the way from press to release, (20, 10), including the part before the
    // threshold was passed: 50 + 20 = 70 and 30 + 10 = 40.
    QVERIFY(samePoint(access.elements().first().start, QPointF(70, 40)));
    QVERIFY(samePoint(access.elements().first().end, QPointF(170, 80)));
    // The recorded points have to move along with start and end.
    QVERIFY(samePoint(access.elements().first().points.last(), QPointF(170, 80)));
    editor.undo();
    QVERIFY(access.elements().first() == box);
}

// The press is far from the outline, so without the selection it would draw a new rectangle. The
// list must still hold one element, shifted by (-10, -5).
void TestImageEditorTools::pressInsideSelectedDragsIt()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    const Element box = element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, 2);
    access.setElements({box}, 0);
    drag(editor, {QPointF(100, 50), QPointF(90, 45)});
    QCOMPARE(access.elements().size(), 1);
    QVERIFY(samePoint(access.elements().first().start, QPointF(40, 25)));
}

// The drag asks for (150, 50), but the bounds have room for 49 to the right (151 to 200) and 29
// down (71 to 100). Each axis is held separately.
void TestImageEditorTools::moveClampedToTheCrop()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    const Element box = placeBox(access);
    // Far to the right and down: the bounds (49..151, 29..71) stop at 200 x 100.
    drag(editor, {QPointF(50, 50), QPointF(200, 100)});
    const QRectF moved = access.elementBounds(access.elements().first());
    QVERIFY(std::abs(moved.right() - 200) < 1e-9);
    QVERIFY(std::abs(moved.bottom() - 100) < 1e-9);
    // And to the top-left corner.
    drag(editor, {moved.center(), moved.center() - QPointF(200, 200)});
    const QRectF back = access.elementBounds(access.elements().first());
    // The element is still selected after the first drag, so a press in the middle of its bounds
    // catches it. The request of -200 on both axes ends with the bounds at 0, 0.
    QVERIFY(std::abs(back.left()) < 1e-9);
    QVERIFY(std::abs(back.top()) < 1e-9);
}

// An element larger than the crop on one axis can't be kept inside it there, so that axis is left
// free while the other is still held.
void TestImageEditorTools::wideElementMovesFreely()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    // Wider than the crop, not taller.
    const Element wide = element(Editor::Arrow, QPointF(-20, 50), QPointF(220, 50), Qt::red, 2);
    access.setElements({wide});
    access.selectElement(-1);
    drag(editor, {QPointF(100, 50), QPointF(130, 100)});
    const Element &moved = access.elements().first();
    // The arrow spans 240 pixels in a 200 pixel crop, so the full 30 is applied: -20 + 30 = 10.
    // Downwards 50 is asked for, but the line stops at y = 94.
    QCOMPARE(moved.start.x(), 10.0);
    // Vertically it is held: its bounds (margin 6) reach the bottom.
    QVERIFY(std::abs(access.elementBounds(moved).bottom() - 100) < 1e-9);
}

// The corner opposite the dragged handle stays fixed, also when the pointer passes beyond it.
void TestImageEditorTools::resizeByCorner()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    // Width 0 keeps the bounds equal to the shape.
    const Element box = element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, 0);
    access.setElements({box}, 0);
    // The bottom-right corner to (100, 90): the top-left stays.
    drag(editor, {QPointF(150, 70), QPointF(120, 80), QPointF(100, 90)});
    // Two moves and a release still make one step.
    QCOMPARE(access.undoStack().size(), 1);
    const Element &resized = access.elements().first();
    QVERIFY(samePoint(resized.start, QPointF(50, 30)));
    QVERIFY(samePoint(resized.end, QPointF(100, 90)));
    // After the release the cursor is the open hand, even though the pointer rests on the corner
    // it has just dragged.
    QCOMPARE(editor.cursor().shape(), Qt::OpenHandCursor);
    QCOMPARE(access.selected(), 0);

    // The top-left handle: the rectangle is mapped into the one from the new bottom-right to the pointer.
    drag(editor, {QPointF(50, 30), QPointF(120, 95)});
    const Element &flipped = access.elements().first();
    // The pointer ends beyond the fixed corner (100, 90), so the shape now spans 100..120 by
    // 90..95. Start and end may have changed sides, hence the normalizing before the comparison.
    QVERIFY(samePoint(QRectF(flipped.start, flipped.end).normalized().topLeft(), QPointF(100, 90)));
    QVERIFY(samePoint(QRectF(flipped.start, flipped.end).normalized().bottomRight(), QPointF(120, 95)));
}

void TestImageEditorTools::textResizeKeepsFontInRange_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("font");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("expected");
    // The font follows the scale of the bounds: 42 x 0.5 = 21. The other rows would give 2.4 and
    // 1440 and stop at the limits.
    QTest::newRow("half") << QSize(800, 600) << 42 << 0.5 << 21;
    QTest::newRow("never below 8") << QSize(800, 600) << 12 << 0.2 << 8;
    // Three times a 480 pixel font would not fit into 800 x 600, hence the larger picture.
    QTest::newRow("never above 512") << QSize(4000, 3000) << 480 << 3.0 << 512;
}

void TestImageEditorTools::textResizeKeepsFontInRange()
{
    QFETCH(QSize, picture);
    QFETCH(int, font);
    QFETCH(double, factor);
    QFETCH(int, expected);
    Editor editor;
    start(editor, QSize(600, 500), solid(picture.width(), picture.height(), Qt::white));
    ImageEditorTestAccess access(editor);
    const Element text = textElement(QPointF(100, 100), QStringLiteral("Size"), font);
    access.setElements({text}, 0);
    const QRectF bounds = access.elementBounds(text);
    // Both sides shrink or grow by the same factor, so it makes no difference which of them the
    // font size is taken from.
    const QPointF target = bounds.topLeft() + QPointF(bounds.width() * factor, bounds.height() * factor);
    drag(editor, {bounds.bottomRight(), target});
    QCOMPARE(access.elements().first().fontPixelSize, expected);
    // The top-left corner stays in place even when the font size is held at a limit and the text
    // no longer reaches the pointer.
    QVERIFY(samePoint(access.elements().first().start, QPointF(100, 100)));
}

void TestImageEditorTools::cornerNearOppositeKeepsElement_data()
{
    QTest::addColumn<QPointF>("offset");
    // From the top-left corner (the anchor of a bottom-right drag).
    QTest::newRow("1.5 right and far down") << QPointF(1.5, 30);
    // Exactly 2 pixels on one axis is still too close, however far the other axis reaches.
    QTest::newRow("far right and 2 down") << QPointF(40, 2);
    QTest::newRow("1 left of it") << QPointF(-1, -30);
    QTest::newRow("onto it") << QPointF(0, 0);
}

void TestImageEditorTools::cornerNearOppositeKeepsElement()
{
    QFETCH(QPointF, offset);
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    const Element box = element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, 0);
    access.setElements({box}, 0);
    // The point (120, 60) on the way is a valid size of 70 x 30. The element must still end as it
    // was before the drag, not at that last valid size.
    drag(editor, {QPointF(150, 70), QPointF(120, 60), QPointF(50, 30) + offset});
    QVERIFY(access.elements().first() == box);
}

// Selecting an element loads its tool, colour and size into the editor and its buttons, so that
// the controls show what a change would start from.
void TestImageEditorTools::selectingAdoptsSettings()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Pen);
    access.changeSize(2);
    access.changeColor(QColor(QStringLiteral("#a0cf3b")));
    drag(editor, {QPointF(20, 20), QPointF(60, 40), QPointF(100, 20)});
    // The stroke just drawn is not selected, so these calls alter the settings alone and give the
    // click something to override.
    access.setTool(Editor::Rectangle);
    access.changeSize(0);
    access.changeColor(QColor(QStringLiteral("#ea5d5a")));
    click(editor, QPointF(60, 40));
    QCOMPARE(access.selected(), 0);
    QCOMPARE(access.tool(), Editor::Pen);
    QCOMPARE(access.color(), QColor(QStringLiteral("#a0cf3b")));
    QCOMPARE(access.lineWidth(), 7);
    // Tool buttons are indexed by the Tool value, size buttons by level and colour buttons by
    // palette position; 1 is the stroke's colour and 5 the one set just before the click.
    QVERIFY(access.toolButtons().at(Editor::Pen)->isChecked());
    QVERIFY(access.sizeButtons().at(2)->isChecked());
    QVERIFY(access.colorButtons().at(1)->isChecked());
    QVERIFY(!access.colorButtons().at(5)->isChecked());
}

// With an element selected, a size button also changes that element, as a single undo step.
void TestImageEditorTools::smallThinsInOneStep()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Pen);
    access.changeSize(2);
    drag(editor, {QPointF(20, 20), QPointF(60, 40), QPointF(100, 20)});
    QCOMPARE(access.elements().first().width, 7.0);
    click(editor, QPointF(60, 40));
    // Counted after the click, because drawing the stroke has already added a step.
    const int steps = access.undoStack().size();
    access.sizeButtons().at(0)->click();
    QCOMPARE(access.undoStack().size(), steps + 1);
    QCOMPARE(access.elements().first().width, 2.0);
    QCOMPARE(access.elements().first().sizeLevel, 0);
    // The same size again changes nothing.
    access.sizeButtons().at(0)->click();
    QCOMPARE(access.undoStack().size(), steps + 1);
    editor.undo();
    QCOMPARE(access.elements().first().width, 7.0);

    // A text element follows its font size.
    access.setElements({textElement(QPointF(20, 20), QStringLiteral("T"), 42)}, 0);
    // For text the size level picks the font size, 42 to 60, in place of a line width.
    access.changeSize(2);
    QCOMPARE(access.elements().first().fontPixelSize, 60);
    QCOMPARE(access.elements().first().sizeLevel, 2);
    // A mosaic keeps the raw preset.
    access.setElements({element(Editor::Mosaic, QPointF(20, 20), QPointF(60, 60), Qt::red, 4)}, 0);
    access.changeSize(0);
    QCOMPARE(access.elements().first().width, 2.0);
}

// Unlike a repeated size, a repeated colour counts as an edit while something is selected.
void TestImageEditorTools::sameColourStillAddsStep()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), QColor("#46a6f3"), 2)}, 0);
    // The selection has already adopted the element's colour, so the first button below sets the
    // colour it has.
    QCOMPARE(access.color(), QColor(QStringLiteral("#46a6f3")));
    access.colorButtons().at(0)->click();
    QCOMPARE(access.undoStack().size(), 1);
    access.colorButtons().at(2)->click();
    QCOMPARE(access.undoStack().size(), 2);
    QCOMPARE(access.elements().first().color, QColor(QStringLiteral("#f6c73f")));
    // Without a selection only the setting changes.
    access.selectElement(-1);
    access.colorButtons().at(3)->click();
    // Still 2: with nothing selected there is no element to change, hence no step.
    QCOMPARE(access.undoStack().size(), 2);
    QCOMPARE(access.color(), QColor(QStringLiteral("#4b4b4b")));
}

void TestImageEditorTools::keyMapMovesAndDeletes_data()
{
    addZoomRows();
}

void TestImageEditorTools::keyMapMovesAndDeletes()
{
    QFETCH(double, zoom);
    Editor editor;
    setUpPage(editor, zoom);
    ImageEditorTestAccess access(editor);
    const Element box = placeBox(access);
    // Both calls do nothing without a selection; a step here would leave an undo that changes
    // nothing.
    editor.moveSelected(QPointF(1, 0));
    editor.deleteSelected();
    QVERIFY(access.undoStack().isEmpty());

    access.selectElement(0);
    // Right, Down, Left, Up as the window maps them: one source pixel each, one step each.
    editor.moveSelected(QPointF(1, 0));
    editor.moveSelected(QPointF(0, 1));
    editor.moveSelected(QPointF(1, 0));
    QCOMPARE(access.undoStack().size(), 3);
    // Two steps right and one down: 50 + 2 = 52 and 30 + 1 = 31. The row at zoom 4 expects the
    // same, so the offset isn't divided by the scale.
    QVERIFY(samePoint(access.elements().first().start, QPointF(52, 31)));
    // No clamping.
    for (int i = 0; i < 60; ++i)
        editor.moveSelected(QPointF(1, 0));
    // 150 + 2 + 60 = 212, beyond the picture width of 200, where a pointer drag would have
    // stopped.
    QVERIFY(samePoint(access.elements().first().end, QPointF(212, 71)));

    editor.deleteSelected();
    QVERIFY(access.elements().isEmpty());
    // The selection has to go with the element, or its index would point past the end of the list.
    QCOMPARE(access.selected(), -1);
    editor.undo();
    QCOMPARE(access.elements().size(), 1);
}

void TestImageEditorTools::toolChangeClearsSelection()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, 2)}, 0);
    // The selected element is a rectangle, so this is already the current tool: the selection
    // stays, and the button stays checked although it was clicked again.
    access.toolButtons().at(Editor::Rectangle)->click();
    QCOMPARE(access.selected(), 0);
    QVERIFY(access.toolButtons().at(Editor::Rectangle)->isChecked());
    access.toolButtons().at(Editor::Ellipse)->click();
    QCOMPARE(access.selected(), -1);
    QCOMPARE(access.tool(), Editor::Ellipse);
    QVERIFY(!access.toolButtons().at(Editor::Rectangle)->isChecked());
}

// Each cancel() ends one state: text entry, then drawing, then the selection. None of these may
// reach the signals that ask to leave the editor, which is why both spies run through the whole
// test.
void TestImageEditorTools::escapeCascade()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    QSignalSpy finish(&editor, &Editor::finishRequested);
    QSignalSpy canceled(&editor, &Editor::canceled);

    // 1. The text box: the typing is lost.
    access.setTool(Editor::Text);
    click(editor, QPointF(20, 20));
    QTest::keyClicks(access.textInput(), QStringLiteral("abc"));
    editor.cancel();
    QVERIFY(access.textInput()->isHidden());
    QVERIFY(access.elements().isEmpty());
    // No element may be left marked as being edited once the box is closed.
    QCOMPARE(access.editingIndex(), -1);

    // 2. Drawing: the shape is dropped.
    access.setTool(Editor::Rectangle);
    sendMouse(&editor, QEvent::MouseButtonPress, access.pagePoint(QPointF(20, 20)), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, access.pagePoint(QPointF(60, 60)), Qt::NoButton, Qt::LeftButton);
    editor.cancel();
    QVERIFY(!access.drawing());
    // The button is still down when the drawing is cancelled, so its release arrives later and
    // must not add the shape after all.
    sendMouse(&editor, QEvent::MouseButtonRelease, access.pagePoint(QPointF(60, 60)), Qt::LeftButton, Qt::NoButton);
    QVERIFY(access.elements().isEmpty());

    // 3. A selection is cleared.
    access.setElements({element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, 2)}, 0);
    editor.cancel();
    QCOMPARE(access.selected(), -1);
    QCOMPARE(finish.count() + canceled.count(), 0);
}

// The undo step is added as soon as the drag starts to move, not at the release, so cancelling has
// to put the element back and remove that step as well.
void TestImageEditorTools::escapeDuringDragRestores()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    const Element box = placeBox(access);
    // Draws an unrelated shape first, so that there is an earlier step which the cancelled drag
    // must leave on the stack.
    drag(editor, {QPointF(10, 10), QPointF(30, 30)});
    QCOMPARE(access.undoStack().size(), 1);
    sendMouse(&editor, QEvent::MouseButtonPress, access.pagePoint(QPointF(50, 50)), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, access.pagePoint(QPointF(80, 60)), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(access.undoStack().size(), 2);
    editor.cancel();
    QVERIFY(!access.dragging());
    QVERIFY(access.elements().first() == box);
    QCOMPARE(access.undoStack().size(), 1);
    // The late release must not apply the move again.
    sendMouse(&editor, QEvent::MouseButtonRelease, access.pagePoint(QPointF(80, 60)), Qt::LeftButton, Qt::NoButton);
    QVERIFY(access.elements().first() == box);
    // A resize is undone the same way.
    access.selectElement(0);
    // The element equals the saved box again, so the box's bounds give the true position of the
    // handle.
    const QRectF bounds = access.elementBounds(box);
    sendMouse(&editor, QEvent::MouseButtonPress, access.pagePoint(bounds.bottomRight()), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, access.pagePoint(QPointF(190, 95)), Qt::NoButton, Qt::LeftButton);
    QVERIFY(!(access.elements().first() == box));
    editor.cancel();
    QVERIFY(access.elements().first() == box);
    QCOMPARE(access.undoStack().size(), 1);
}

// With nothing left to dismiss, cancel() leaves the editor: through canceled when there is no
// edit, through finishRequested when there is one.
void TestImageEditorTools::escapeWithNothingSelected()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    QSignalSpy finish(&editor, &Editor::finishRequested);
    QSignalSpy canceled(&editor, &Editor::canceled);
    editor.cancel();
    QCOMPARE(canceled.count(), 1);
    QCOMPARE(finish.count(), 0);
    // The new shape is not selected, so the next cancel() has no selection to clear and goes
    // straight to the signal.
    drag(editor, {QPointF(10, 10), QPointF(30, 30)});
    editor.cancel();
    QCOMPARE(finish.count(), 1);
    QCOMPARE(canceled.count(), 1);
    editor.undo();
    // The present state decides, not whether anything was ever drawn: after the undo it is
    // canceled again.
    editor.cancel();
    QCOMPARE(canceled.count(), 2);
}

void TestImageEditorTools::pressOutsidePictureClearsSelection()
{
    Editor editor;
    setUpPage(editor, 1);
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Rectangle, QPointF(50, 30), QPointF(150, 70), Qt::red, 2)}, 0);
    // These positions are page coordinates, passed without pagePoint(), because the spot lies
    // outside the picture. The pointer moves 35 pixels before the release, and still no shape may
    // be drawn.
    sendMouse(&editor, QEvent::MouseButtonPress, QPointF(5, 280), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseButtonRelease, QPointF(40, 290), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(access.selected(), -1);
    QCOMPARE(access.elements().size(), 1);
    QVERIFY(!access.drawing());
}

// Saves two pictures of the editor for viewing; the checks cover just the saving, not the pixels.
void TestImageEditorTools::screens()
{
    Editor editor;
    start(editor, QSize(720, 480), photo(600, 400));
    ImageEditorTestAccess access(editor);
    const Element box = element(Editor::Rectangle, QPointF(100, 80), QPointF(300, 220), QColor("#ea5d5a"), 5);
    access.setElements({box, element(Editor::Arrow, QPointF(350, 320), QPointF(520, 140), QColor("#46a6f3"), 5)}, 0);
    QVERIFY(saveScreen(editor.grab(), QStringLiteral("editor_selection_handles")));

    const QRectF bounds = access.elementBounds(box);
    sendMouse(&editor, QEvent::MouseButtonPress, access.pagePoint(bounds.bottomRight()), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, access.pagePoint(QPointF(380, 300)), Qt::NoButton, Qt::LeftButton);
    // Grabbed between press and release, while the resize is still going on; the release below
    // then ends the drag before the editor is destroyed.
    QVERIFY(saveScreen(editor.grab(), QStringLiteral("editor_resize_in_progress")));
    sendMouse(&editor, QEvent::MouseButtonRelease, access.pagePoint(QPointF(380, 300)), Qt::LeftButton, Qt::NoButton);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestImageEditorTools)
#include "tst_imageeditortools.moc"
