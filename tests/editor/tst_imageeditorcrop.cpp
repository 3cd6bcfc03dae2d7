// Crop mode: the selection drawn, moved, resized, held to ratios and nudged, then applied or cancelled.

#include "editortesthelpers.h"

#include "app/viewertheme.h"

#include <QSignalSpy>

#include <cmath>

using namespace editor_test;
using Editor = ImageEditorWidget;
using Element = ImageEditorWidget::Element;

namespace {

// A 200 x 100 picture at display scale 1 in crop mode on a 232 x 300 page.
void setUpCrop(Editor &editor)
{
    // The page is 232 wide so that the 200 pixel picture fits with 16 pixels on either side and is
    // shown at scale 1. Source and page distances are then the same, which keeps the numbers in
    // the tests below readable.
    start(editor, QSize(232, 300), solid(200, 100, QColor(90, 120, 160)));
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Crop);
    // A failed check here returns from this helper alone: the calling test goes on, already marked
    // as failed.
    QVERIFY(access.cropMode());
    QCOMPARE(access.scale(), 1.0);
}

// Compares the four numbers with an absolute limit. Pointer positions pass through page
// coordinates and ratios such as 16:9 give endless fractions, so exact equality is too strict, and
// a relative limit would be of no use where 0 is expected.
bool nearRect(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 && std::abs(a.width() - b.width()) < 1e-6
        && std::abs(a.height() - b.height()) < 1e-6;
}

// Text for the failure message of QVERIFY2. The returned bytes are a temporary that lives until
// the end of the checking statement, which is long enough for the message to be read.
QByteArray describe(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toUtf8();
}

// A pointer drag in crop mode, in source pixels; the press lands on the page point of the first one.
void cropDrag(Editor &editor, const QVector<QPointF> &points)
{
    drag(editor, points);
}

} // namespace

// Slots ending in _data fill the rows for the slot of the same name. Each test builds its own
// editor, so no selection, crop or undo step passes from one test or row to the next; shared are
// just the settings directory and the theme.
class TestImageEditorCrop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void enteringSelectsEverything();
    void applyRightAfterEnteringChangesNothing();
    void smallSelectionIsNotApplied_data();
    void smallSelectionIsNotApplied();
    void pointerSequences_data();
    void pointerSequences();
    void ratios_data();
    void ratios();
    void ratioSequences_data();
    void ratioSequences();
    void originalRatioNeedsHeight();
    void keys_data();
    void keys();
    void applyAndUndoInOneStep();
    void everyCropResetsTheView();
    void reenteringStartsWithFree();
    void cropToolDragWithoutCropMode();
    void undoRedoAndHitTestsOffInCropMode();
    void doubleClickAndFinishApply();
    void cancelButtonAndEscape();
    void beginAndReleaseLeaveCropMode();
    void hoverCursors();
    void cropThroughMosaic_data();
    void cropThroughMosaic();
    void cropBarPlacement_data();
    void cropBarPlacement();
    void screens();

private:
    // Holds the settings for the whole run and is removed together with the test object, so it has
    // to be a member and not a local of initTestCase().
    QTemporaryDir m_dir;
};

void TestImageEditorCrop::initTestCase()
{
    // Checked first: if the directory could not be made, the function returns here and no settings
    // are pointed at an empty path.
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

void TestImageEditorCrop::init()
{
    // Runs before each test function and each data row, so a theme mode set by one test does not
    // colour the next.
    resetTheme();
}

void TestImageEditorCrop::enteringSelectsEverything()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    // The selection is counted from the top left of the current crop, in source pixels. Here the
    // crop is still the whole picture, so the two systems agree; applyAndUndoInOneStep() shows
    // them apart.
    QCOMPARE(access.cropRect(), QRectF(0, 0, 200, 100));
    QCOMPARE(access.cropAspect(), 0);
    QVERIFY(access.cropBar()->isVisible());
    // The crop bar takes the place of the tool options: one is shown while the other is hidden,
    // and leaving crop mode swaps them back.
    QVERIFY(!access.options()->isVisible());
    QVERIFY(access.cropAspectButtons().at(0)->isChecked());
    QCOMPARE(access.cropSizeLabel()->text(), QStringLiteral("200 × 100"));
    // The left edge is (232 - 200) / 2 = 16, and the size equals the picture's because the scale
    // is 1.
    QCOMPARE(access.imageRect(), QRectF(16, 88, 200, 100));
}

void TestImageEditorCrop::applyRightAfterEnteringChangesNothing()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    // Goes through the button, so its connection is tested along with the crop itself.
    access.cropBar()->findChild<QPushButton *>(QStringLiteral("cropApplyButton"))->click();
    QVERIFY(!access.cropMode());
    QVERIFY(access.cropBar()->isHidden());
    QCOMPARE(access.crop(), QRect(0, 0, 200, 100));
    // A selection equal to the current crop changes nothing, so it must not leave an undo step or
    // mark the picture as needing to be saved, although crop mode still ends.
    QVERIFY(access.undoStack().isEmpty());
    QCOMPARE(access.tool(), Editor::Rectangle);
    QVERIFY(access.options()->isVisible());
    QVERIFY(!editor.needsSave());
}

void TestImageEditorCrop::smallSelectionIsNotApplied_data()
{
    QTest::addColumn<QRectF>("selection");
    QTest::addColumn<QRect>("crop");
    // Edges are rounded, not the width: 10.2 becomes 10 and 10.2 + 1.2 = 11.4 becomes 11, which
    // leaves 1 pixel. Under 2 the crop is refused and the whole picture stays.
    QTest::newRow("1 px wide after rounding") << QRectF(10.2, 10, 1.2, 50) << QRect(0, 0, 200, 100);
    // The same for the height: 10.6 becomes 11 and 11.8 becomes 12, again 1 pixel.
    QTest::newRow("1 px high after rounding") << QRectF(10, 10.6, 50, 1.2) << QRect(0, 0, 200, 100);
    // The smallest crop that is accepted; with the two rows above it pins the limit at 2 pixels in
    // each direction.
    QTest::newRow("2 x 2 is applied") << QRectF(10, 10, 2, 2) << QRect(10, 10, 2, 2);
    // Left 10.4 to 10 and right 40.6 to 41 give a width of 31, where rounding the width 30.2 by
    // itself would give 30. Top 20.6 to 21 and bottom 60.9 to 61 give a height of 40.
    QTest::newRow("rounded edge by edge") << QRectF(10.4, 20.6, 30.2, 40.3) << QRect(10, 21, 31, 40);
}

void TestImageEditorCrop::smallSelectionIsNotApplied()
{
    QFETCH(QRectF, selection);
    QFETCH(QRect, crop);
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    // Set directly, because fractions this fine are easier to state than to reach with a pointer.
    access.cropRect() = selection;
    access.applyCrop();
    QCOMPARE(access.crop(), crop);
    // A refused crop adds no undo step, an accepted one adds exactly one. Crop mode ends in both
    // cases.
    QCOMPARE(access.undoStack().size(), crop == QRect(0, 0, 200, 100) ? 0 : 1);
    QVERIFY(!access.cropMode());
}

void TestImageEditorCrop::pointerSequences_data()
{
    // Each inner list is one press, its moves and the release, in source pixels. The lists run in
    // order on one editor, so a later drag meets the selection the earlier one left.
    QTest::addColumn<QVector<QVector<QPointF>>>("drags");
    QTest::addColumn<QRectF>("selection");

    using Drags = QVector<QVector<QPointF>>;
    // Inside the untouched full selection a press starts a new one.
    QTest::newRow("new inside the full selection") << Drags{{QPointF(20, 20), QPointF(60, 50), QPointF(120, 80)}}
                                                   << QRectF(20, 20, 100, 60);
    // Drawn against the axes, the selection still comes out with a positive width and height.
    QTest::newRow("new drawn up and left") << Drags{{QPointF(120, 80), QPointF(20, 20)}} << QRectF(20, 20, 100, 60);
    // Then inside it, a press moves it, held inside the picture.
    QTest::newRow("moved") << Drags{{QPointF(20, 20), QPointF(120, 80)}, {QPointF(70, 50), QPointF(80, 55)}}
                           << QRectF(30, 25, 100, 60);
    // The pointer moves by (130, 50), which would put the corner at (150, 70). The size is kept
    // and the position held at 200 - 100 = 100 and 100 - 60 = 40.
    QTest::newRow("moved to the corner") << Drags{{QPointF(20, 20), QPointF(120, 80)}, {QPointF(70, 50), QPointF(200, 100)}}
                                         << QRectF(100, 40, 100, 60);
    // A new selection under 2 px on release brings back the one before.
    QTest::newRow("tiny new selection") << Drags{{QPointF(20, 20), QPointF(120, 80)}, {QPointF(150, 90), QPointF(151, 95)}}
                                        << QRectF(20, 20, 100, 60);
    // A single point is a press and a release without a move. Outside the selection it starts an
    // empty one, which is dropped in favour of the one before.
    QTest::newRow("click outside") << Drags{{QPointF(20, 20), QPointF(120, 80)}, {QPointF(150, 90)}}
                                   << QRectF(20, 20, 100, 60);
    // Handles: each follows with its edges, never under 8 x 8.
    const QVector<QPointF> make = {QPointF(20, 20), QPointF(120, 80)};
    // A side handle follows one axis: the right edge goes from 120 to 150, and the pointer's
    // change in y from 50 to 30 has no effect.
    QTest::newRow("right handle") << Drags{make, {QPointF(120, 50), QPointF(150, 30)}} << QRectF(20, 20, 130, 60);
    // The top edge goes from 20 to 5 while the bottom stays at 80, hence a height of 75; the
    // change in x is ignored.
    QTest::newRow("top handle") << Drags{make, {QPointF(70, 20), QPointF(90, 5)}} << QRectF(20, 5, 100, 75);
    // The pointer would leave 1 x 1 pixel. The top left corner stays fixed at (20, 20) and the
    // size stops at 8 x 8.
    QTest::newRow("bottom-right to the top-left") << Drags{make, {QPointF(120, 80), QPointF(21, 21)}}
                                                  << QRectF(20, 20, 8, 8);
    // The right edge stays at 120. Following the pointer to 118 would leave 2 pixels, so the left
    // edge stops at 120 - 8 = 112.
    QTest::newRow("left handle past the right edge") << Drags{make, {QPointF(20, 50), QPointF(118, 50)}}
                                                     << QRectF(112, 20, 8, 60);
    // The limit works for each axis by itself: the left edge follows to 40, while the top is
    // stopped at 80 - 8 = 72 instead of 79.
    QTest::newRow("top-left past the bottom") << Drags{make, {QPointF(20, 20), QPointF(40, 79)}}
                                              << QRectF(40, 72, 80, 8);
    // The pointer is held inside the picture, at (200, 0), so the box reaches from its fixed
    // corner (20, 80) to there: 180 x 80.
    QTest::newRow("top-right out of the picture") << Drags{make, {QPointF(120, 20), QPointF(260, -40)}}
                                                  << QRectF(20, 0, 180, 80);
}

void TestImageEditorCrop::pointerSequences()
{
    QFETCH(QVector<QVector<QPointF>>, drags);
    QFETCH(QRectF, selection);
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    for (const QVector<QPointF> &points : drags)
        cropDrag(editor, points);
    QVERIFY2(nearRect(access.cropRect(), selection), describe(access.cropRect()));
    QCOMPARE(access.cropSizeLabel()->text(),
             QStringLiteral("%1 × %2").arg(std::lround(selection.width())).arg(std::lround(selection.height())));
    // Drawing and changing the selection must leave the picture alone: the crop and the undo stack
    // change when the selection is applied, not before.
    QCOMPARE(access.crop(), QRect(0, 0, 200, 100));
    QVERIFY(access.undoStack().isEmpty());
}

void TestImageEditorCrop::ratios_data()
{
    // The index of the button in the crop bar; ratioSequences_data() lists what each one stands
    // for.
    QTest::addColumn<int>("aspect");
    // Starts on a handle of the fitted box, not of the selection drawn before it, since clicking
    // the ratio has already replaced that one.
    QTest::addColumn<QVector<QPointF>>("handleDrag");
    QTest::addColumn<QRectF>("fitted");
    QTest::addColumn<QRectF>("selection");

    // From the selection (20, 20, 100, 60), centre (70, 50): each ratio takes the largest box of its shape that
    // the 200 x 100 picture holds, around that centre, pushed back inside the picture.
    const double w169 = 100 * 16.0 / 9;
    // The fitted box is 177.8 x 100; around x 70 it would begin at -18.9, so it is pushed to 0.
    // Dragging the right edge to 160 gives a height of 160 * 9 / 16 = 90, centred on y 50, so the
    // top is at 5.
    QTest::newRow("16:9 fitted, right handle keeps the centre")
        << 5 << QVector<QPointF>{QPointF(w169, 50), QPointF(160, 50)} << QRectF(0, 0, w169, 100)
        << QRectF(0, 5, 160, 90);
    // The bottom right corner (177.8, 100) stays. The pointer at x 20 asks for a width of 157.8
    // and so a height of 88.75; its y of 30 asks for just 70. The width decides, and the top lands
    // at 11.25, above the pointer.
    QTest::newRow("16:9, top-left keeps the bottom edge")
        << 5 << QVector<QPointF>{QPointF(0, 0), QPointF(20, 30)} << QRectF(0, 0, w169, 100)
        << QRectF(20, 100 - (w169 - 20) * 9 / 16, w169 - 20, (w169 - 20) * 9 / 16);
    // The 100 x 100 box around x 70 spans 20 to 120. The pointer at (110, 90) asks for 90 in both
    // directions, with the corner (20, 0) fixed.
    QTest::newRow("1:1 fitted, bottom-right keeps the top edge")
        << 2 << QVector<QPointF>{QPointF(120, 100), QPointF(110, 90)} << QRectF(20, 0, 100, 100)
        << QRectF(20, 0, 90, 90);
    // A height of 100 gives a width of 56.25. With the bottom at 80 the width becomes 0.5625 * 80
    // = 45, spread evenly around x 70, so the left edge is at 47.5.
    QTest::newRow("9:16, bottom handle keeps the centre")
        << 6 << QVector<QPointF>{QPointF(70, 100), QPointF(70, 80)} << QRectF(70 - 56.25 / 2, 0, 56.25, 100)
        << QRectF(70 - 0.5625 * 80 / 2, 0, 0.5625 * 80, 80);
    // The 150 x 100 box would begin at 70 - 75 = -5 and is pushed to 0. With the left edge at 10
    // the width is 140 and the height 93.3, centred on y 50, so the top is at 3.3.
    QTest::newRow("3:2, left handle keeps the middle")
        << 3 << QVector<QPointF>{QPointF(0, 50), QPointF(10, 50)} << QRectF(0, 0, 150, 100)
        << QRectF(10, 50 - 140 / 1.5 / 2, 140, 140 / 1.5);
}

void TestImageEditorCrop::ratios()
{
    QFETCH(int, aspect);
    QFETCH(QVector<QPointF>, handleDrag);
    QFETCH(QRectF, fitted);
    QFETCH(QRectF, selection);
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    // Drawn before the ratio is chosen, because its centre (70, 50) decides where the fitted box
    // goes.
    cropDrag(editor, {QPointF(20, 20), QPointF(120, 80)});
    access.cropAspectButtons().at(aspect)->click();
    QCOMPARE(access.cropAspect(), aspect);
    QVERIFY(access.cropAspectButtons().at(aspect)->isChecked());
    QVERIFY(!access.cropAspectButtons().at(0)->isChecked());
    QVERIFY2(nearRect(access.cropRect(), fitted), describe(access.cropRect()));
    cropDrag(editor, handleDrag);
    QVERIFY2(nearRect(access.cropRect(), selection), describe(access.cropRect()));
}

void TestImageEditorCrop::ratioSequences_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRectF>("selection"); // drawn before the ratios; empty for the whole picture
    QTest::addColumn<QVector<int>>("ratios"); // crop bar buttons, clicked in order
    QTest::addColumn<QRectF>("result");

    // 0 Free, 1 Original, 2 1:1, 3 3:2, 4 4:3, 5 16:9, 6 9:16. A ratio never fits into the box the one before
    // left: it takes the largest box of its shape the picture holds, around the selection's centre.
    const QSize wide(1600, 1200);
    // 1:1 gives 1200 x 1200 at x 200. 16:9 then takes the picture's full width, 1600 x 900, with
    // the top at 600 - 450 = 150; fitted into the square it would have been just 1200 x 675.
    QTest::newRow("1:1 then 16:9") << wide << QRectF() << QVector<int>{2, 5} << QRectF(0, 150, 1600, 900);
    QTest::newRow("16:9 then 1:1") << wide << QRectF() << QVector<int>{5, 2} << QRectF(200, 0, 1200, 1200);
    QTest::newRow("1:1, 16:9, 1:1") << wide << QRectF() << QVector<int>{2, 5, 2} << QRectF(200, 0, 1200, 1200);
    QTest::newRow("9:16 then 4:3") << wide << QRectF() << QVector<int>{6, 4} << QRectF(0, 0, 1600, 1200);
    // Runs through the ratios one after another: if a step shrank the box for good, the last one
    // would come out smaller than 1600 x 1066.7.
    QTest::newRow("every ratio then 3:2") << wide << QRectF() << QVector<int>{2, 3, 4, 5, 6, 1, 3}
                                           << QRectF(0, 66.6666666667, 1600, 1066.6666666667);
    QTest::newRow("16:9 then Original") << wide << QRectF() << QVector<int>{5, 1} << QRectF(0, 0, 1600, 1200);
    // Free has no shape to fit, so it lifts the ratio and leaves the box as it was.
    QTest::newRow("16:9 then Free keeps the box") << wide << QRectF() << QVector<int>{5, 0}
                                                  << QRectF(0, 150, 1600, 900);
    // The centre is (600, 550). A side of 1200 puts the left edge at exactly 0, and the top, which
    // would be at -50, is pushed to 0.
    QTest::newRow("small selection, 1:1 around its centre")
        << wide << QRectF(500, 500, 200, 100) << QVector<int>{2} << QRectF(0, 0, 1200, 1200);
    // The centre (1350, 300) cannot be kept: the box is as wide as the picture, so x is 0, and the
    // top would be at 300 - 450, so it is held at 0.
    QTest::newRow("selection at the top right, 16:9")
        << wide << QRectF(1200, 200, 300, 200) << QVector<int>{5} << QRectF(0, 0, 1600, 900);
    QTest::newRow("selection in the middle, 9:16 stays around it")
        << wide << QRectF(700, 500, 200, 200) << QVector<int>{6} << QRectF(800 - 337.5, 0, 675, 1200);
    const QSize tall(1200, 1600);
    // On a tall picture 16:9 is limited by the width (1200 x 675) and 9:16 by the height (900 x
    // 1600), so the left edge is at (1200 - 900) / 2 = 150.
    QTest::newRow("portrait, 16:9 then 9:16") << tall << QRectF() << QVector<int>{5, 6} << QRectF(150, 0, 900, 1600);
    QTest::newRow("portrait, 9:16 then 16:9") << tall << QRectF() << QVector<int>{6, 5}
                                              << QRectF(0, 800 - 337.5, 1200, 675);
}

void TestImageEditorCrop::ratioSequences()
{
    QFETCH(QSize, picture);
    QFETCH(QRectF, selection);
    QFETCH(QVector<int>, ratios);
    QFETCH(QRectF, result);
    Editor editor;
    start(editor, QSize(640, 560), solid(picture.width(), picture.height(), QColor(90, 120, 160)));
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Crop);
    // An empty rectangle means no drag, which leaves the full selection that entering crop mode
    // made.
    if (!selection.isEmpty())
        cropDrag(editor, {selection.topLeft(), selection.bottomRight()});
    for (int ratio : ratios)
        access.cropAspectButtons().at(ratio)->click();
    // A wider limit than nearRect() has: these pictures are larger than the page, so a drawn
    // selection is scaled down to the page and back.
    QVERIFY2(std::abs(access.cropRect().x() - result.x()) < 1e-3 && std::abs(access.cropRect().y() - result.y()) < 1e-3
                 && std::abs(access.cropRect().width() - result.width()) < 1e-3
                 && std::abs(access.cropRect().height() - result.height()) < 1e-3,
             describe(access.cropRect()));
    QCOMPARE(access.cropAspect(), ratios.last());
    QCOMPARE(access.cropSizeLabel()->text(),
             QStringLiteral("%1 × %2").arg(std::lround(result.width())).arg(std::lround(result.height())));
}

void TestImageEditorCrop::originalRatioNeedsHeight()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    cropDrag(editor, {QPointF(20, 20), QPointF(60, 80)});
    access.setCropAspect(1);
    // The crop's own 2:1 is the whole picture again, whatever the selection was.
    QVERIFY2(nearRect(access.cropRect(), QRectF(0, 0, 200, 100)), describe(access.cropRect()));
    // A crop under one pixel high has no ratio: the selection is left alone.
    access.crop().setHeight(0);
    // An odd selection on purpose: had the ratio been applied, this one would not have come
    // through unchanged.
    access.cropRect() = QRectF(10, 0, 30, 0);
    access.setCropAspect(1);
    QCOMPARE(access.cropRect(), QRectF(10, 0, 30, 0));
    // crop() gives access to the editor's own rectangle, so the height changed above is put back
    // before the editor is used or destroyed.
    access.crop().setHeight(100);
}

void TestImageEditorCrop::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QRectF>("selection");
    QTest::newRow("right") << int(Qt::Key_Right) << false << 1 << QRectF(21, 20, 100, 60);
    QTest::newRow("shift+right") << int(Qt::Key_Right) << true << 1 << QRectF(30, 20, 100, 60);
    // Ten steps of 10 would bring x to 120; it stops at 200 - 100 = 100, where the right edge
    // touches the picture's. The size never shrinks.
    QTest::newRow("shift+right stops at the edge") << int(Qt::Key_Right) << true << 10 << QRectF(100, 20, 100, 60);
    QTest::newRow("left stops at zero") << int(Qt::Key_Left) << true << 3 << QRectF(0, 20, 100, 60);
    QTest::newRow("up") << int(Qt::Key_Up) << false << 3 << QRectF(20, 17, 100, 60);
    // Three steps would bring y to 50; it stops at 100 - 60 = 40.
    QTest::newRow("shift+down stops at the edge") << int(Qt::Key_Down) << true << 3 << QRectF(20, 40, 100, 60);
}

void TestImageEditorCrop::keys()
{
    // This local hides the helper of the same name, which is why the call for Return below is
    // written with editor_test::.
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(int, presses);
    QFETCH(QRectF, selection);
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    cropDrag(editor, {QPointF(20, 20), QPointF(120, 80)});
    for (int i = 0; i < presses; ++i) {
        QKeyEvent event(QEvent::KeyPress, key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &event);
        // The editor has to accept the key also when the selection is already at the edge and does
        // not move, otherwise the key would be passed on to a parent.
        QVERIFY(event.isAccepted());
    }
    QVERIFY2(nearRect(access.cropRect(), selection), describe(access.cropRect()));
    QVERIFY(access.cropMode());

    // Return applies.
    editor_test::key(&editor, Qt::Key_Return);
    QVERIFY(!access.cropMode());
    QCOMPARE(access.crop(), selection.toRect());
}

void TestImageEditorCrop::applyAndUndoInOneStep()
{
    Editor editor;
    start(editor, QSize(232, 300), solid(200, 100, QColor(90, 120, 160)));
    ImageEditorTestAccess access(editor);
    // An element drawn before the crop shows whether elements move along with it; it accounts for
    // the first undo step.
    drag(editor, {QPointF(50, 50), QPointF(90, 80)});
    QCOMPARE(access.undoStack().size(), 1);
    access.setTool(Editor::Crop);
    cropDrag(editor, {QPointF(20, 10), QPointF(120, 70)});
    access.applyCrop();
    QCOMPARE(access.crop(), QRect(20, 10, 100, 60));
    QCOMPARE(access.undoStack().size(), 2);
    // Elements are kept relative to the crop's corner: (50, 50) minus (20, 10) is (30, 40). Both
    // the start and the list of points have to be shifted.
    QCOMPARE(access.elements().first().start, QPointF(30, 40));
    QCOMPARE(access.elements().first().points.first(), QPointF(30, 40));
    QCOMPARE(editor.image().size(), QSize(100, 60));
    QVERIFY(editor.needsSave());

    // A crop of the crop stays in source pixels.
    access.setTool(Editor::Crop);
    // Counted from the current crop, so (10, 5) means (20 + 10, 10 + 5) = (30, 15) in the source.
    access.cropRect() = QRectF(10, 5, 50, 40);
    access.applyCrop();
    QCOMPARE(access.crop(), QRect(30, 15, 50, 40));
    // Shifted once more by the new corner: (30 - 10, 40 - 5).
    QCOMPARE(access.elements().first().start, QPointF(20, 35));

    // One undo takes back the crop and the shift of the elements together; taking back just one of
    // them would leave the drawing in the wrong place.
    editor.undo();
    QCOMPARE(access.crop(), QRect(20, 10, 100, 60));
    editor.undo();
    QCOMPARE(access.crop(), QRect(0, 0, 200, 100));
    QCOMPARE(access.elements().first().start, QPointF(50, 50));
    // What is left is the step of the drawing itself.
    QCOMPARE(access.undoStack().size(), 1);
    editor.redo();
    QCOMPARE(access.crop(), QRect(20, 10, 100, 60));
    QCOMPARE(access.elements().first().start, QPointF(30, 40));
}

void TestImageEditorCrop::everyCropResetsTheView()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    wheel(&editor, QPointF(100, 130), QPoint(0, 240));
    // Zoom and pan are both moved off their defaults, so that the checks below show a real reset.
    access.pan() += QPointF(5, 5);
    access.cropRect() = QRectF(10, 10, 100, 50);
    access.applyCrop();
    QCOMPARE(access.zoom(), 1.0);
    QCOMPARE(access.pan(), QPointF());
    // The view is disturbed again before undo and before redo. The crop has just reset it, so
    // without this the checks would pass even if undo and redo did nothing to the view.
    wheel(&editor, QPointF(100, 130), QPoint(0, 240));
    editor.undo();
    QCOMPARE(access.zoom(), 1.0);
    wheel(&editor, QPointF(100, 130), QPoint(0, 240));
    editor.redo();
    QCOMPARE(access.zoom(), 1.0);
}

void TestImageEditorCrop::reenteringStartsWithFree()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    access.setCropAspect(5);
    access.cancelCrop();
    QCOMPARE(access.tool(), Editor::Rectangle);
    // Entered again by the button, as the user does. The ratio chosen before must not come back,
    // neither in the value nor on the buttons.
    access.toolButtons().at(Editor::Crop)->click();
    QVERIFY(access.cropMode());
    QCOMPARE(access.cropAspect(), 0);
    QCOMPARE(access.cropRect(), QRectF(0, 0, 200, 100));
    QVERIFY(access.cropAspectButtons().at(0)->isChecked());
}

void TestImageEditorCrop::cropToolDragWithoutCropMode()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    // The editor is left in crop mode and started again: the Crop tool stays, crop mode does not.
    editor.begin(solid(200, 100, QColor(90, 120, 160)), QStringLiteral("/tmp/b.png"));
    QCOMPARE(access.tool(), Editor::Crop);
    QVERIFY(!access.cropMode());
    QVERIFY(access.cropBar()->isHidden());
    drag(editor, {QPointF(10, 10), QPointF(60, 40)});
    // Without crop mode there is no selection to confirm: the release of the drag crops at once,
    // from (10, 10) to (60, 40), and adds its undo step.
    QCOMPARE(access.crop(), QRect(10, 10, 50, 30));
    QCOMPARE(access.undoStack().size(), 1);
    QCOMPARE(access.tool(), Editor::Crop);
    QVERIFY(!access.cropMode());
    // Under 2 x 2 it does nothing.
    drag(editor, {QPointF(10, 10), QPointF(11, 30)});
    // That drag was 1 pixel wide, so the crop and the undo stack stay as they were.
    QCOMPARE(access.crop(), QRect(10, 10, 50, 30));
    QCOMPARE(access.undoStack().size(), 1);
    editor.undo();
    QCOMPARE(access.crop(), QRect(0, 0, 200, 100));
}

void TestImageEditorCrop::undoRedoAndHitTestsOffInCropMode()
{
    Editor editor;
    start(editor, QSize(232, 300), solid(200, 100, QColor(90, 120, 160)));
    ImageEditorTestAccess access(editor);
    drag(editor, {QPointF(50, 50), QPointF(90, 80)});
    access.setTool(Editor::Crop);
    editor.undo();
    // There is a step to undo, yet the element is still there: undo is ignored while a selection
    // is open, since it could change the crop beneath it.
    QCOMPARE(access.elements().size(), 1);
    editor.redo();
    // A press on the element draws a selection instead of picking it.
    cropDrag(editor, {QPointF(50, 50), QPointF(150, 90)});
    QCOMPARE(access.selected(), -1);
    QVERIFY(nearRect(access.cropRect(), QRectF(50, 50, 100, 40)));
    // The drag began on the element's corner, so had it been picked, it would have been moved or
    // resized.
    QCOMPARE(access.elements().first().start, QPointF(50, 50));
}

void TestImageEditorCrop::doubleClickAndFinishApply()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    cropDrag(editor, {QPointF(20, 20), QPointF(120, 80)});
    // Outside the selection a double click must not apply; its presses start no lasting selection
    // either, as the crop checked below is still the one drawn.
    doubleClick(editor, QPointF(180, 90));
    QVERIFY(access.cropMode());
    doubleClick(editor, QPointF(70, 50));
    QVERIFY(!access.cropMode());
    QCOMPARE(access.crop(), QRect(20, 20, 100, 60));

    QSignalSpy finish(&editor, &Editor::finishRequested);
    access.setTool(Editor::Crop);
    access.cropRect() = QRectF(0, 0, 50, 50);
    // Finishing applies the open selection first, then signals once. The selection (0, 0, 50, 50)
    // lies in the crop at (20, 20), so the result keeps that corner.
    editor.finish();
    QCOMPARE(finish.count(), 1);
    QCOMPARE(access.crop(), QRect(20, 20, 50, 50));
    QCOMPARE(access.undoStack().size(), 2);
}

void TestImageEditorCrop::cancelButtonAndEscape()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    // Watches the signal for leaving the whole editor. Leaving crop mode by button, Escape or
    // cancel() must not send it.
    QSignalSpy canceled(&editor, &Editor::canceled);
    cropDrag(editor, {QPointF(20, 20), QPointF(120, 80)});
    access.cropBar()->findChild<QPushButton *>(QStringLiteral("cropCancelButton"))->click();
    QVERIFY(!access.cropMode());
    QCOMPARE(access.crop(), QRect(0, 0, 200, 100));
    QCOMPARE(access.tool(), Editor::Rectangle);

    access.setTool(Editor::Crop);
    key(&editor, Qt::Key_Escape);
    QVERIFY(!access.cropMode());
    access.setTool(Editor::Crop);
    // Through the window's key map: the crop goes first, nothing is signalled.
    editor.cancel();
    QVERIFY(!access.cropMode());
    QCOMPARE(canceled.count(), 0);
    QVERIFY(access.undoStack().isEmpty());
    // Another tool leaves crop mode without cropping.
    access.setTool(Editor::Crop);
    // A selection that differs from the crop, so that a change of tool which applied it would
    // show.
    access.cropRect() = QRectF(0, 0, 50, 50);
    access.toolButtons().at(Editor::Arrow)->click();
    QVERIFY(!access.cropMode());
    QCOMPARE(access.crop(), QRect(0, 0, 200, 100));
    QCOMPARE(access.tool(), Editor::Arrow);
}

void TestImageEditorCrop::beginAndReleaseLeaveCropMode()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    editor.releaseImage();
    QVERIFY(!access.cropMode());
    QVERIFY(access.cropBar()->isHidden());
    // Unlike applying or cancelling, which end on Rectangle, releasing the image ends crop mode
    // and leaves the tool as it is.
    QCOMPARE(access.tool(), Editor::Crop);
    // With no image the Crop tool does not enter crop mode.
    access.toolButtons().at(Editor::Crop)->click();
    QVERIFY(!access.cropMode());
}

void TestImageEditorCrop::hoverCursors()
{
    Editor editor;
    setUpCrop(editor);
    ImageEditorTestAccess access(editor);
    cropDrag(editor, {QPointF(20, 20), QPointF(120, 80)});
    // The eight handles clockwise from the top left, then the inside, then a point outside.
    // Opposite corners share a diagonal cursor.
    const QVector<std::pair<QPointF, Qt::CursorShape>> expected = {
        {QPointF(20, 20), Qt::SizeFDiagCursor}, {QPointF(70, 20), Qt::SizeVerCursor},
        {QPointF(120, 20), Qt::SizeBDiagCursor}, {QPointF(120, 50), Qt::SizeHorCursor},
        {QPointF(120, 80), Qt::SizeFDiagCursor}, {QPointF(70, 80), Qt::SizeVerCursor},
        {QPointF(20, 80), Qt::SizeBDiagCursor}, {QPointF(20, 50), Qt::SizeHorCursor},
        {QPointF(70, 50), Qt::SizeAllCursor},   {QPointF(160, 90), Qt::CrossCursor},
    };
    for (const auto &entry : expected) {
        hover(editor, entry.first);
        QCOMPARE(editor.cursor().shape(), entry.second);
    }
    // Handles reach 9 page pixels.
    QCOMPARE(access.hitCrop(access.pagePoint(QPointF(20, 20)) + QPointF(6, 6)), 0);
    // The reach is a straight distance: (6, 6) is 8.5 pixels away and hits the corner, (7, 7) is
    // 9.9 and does not. The same offset then counts as the inside (8) or, on the other side of the
    // corner, as outside (-1).
    QCOMPARE(access.hitCrop(access.pagePoint(QPointF(20, 20)) + QPointF(7, 7)), 8);
    QCOMPARE(access.hitCrop(access.pagePoint(QPointF(20, 20)) - QPointF(7, 7)), -1);
}

void TestImageEditorCrop::cropThroughMosaic_data()
{
    // Each row's view is painted three times: with the whole mosaic, with the mosaic cut by the
    // crop, and again after undo.
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("pan");
    QTest::newRow("fitted") << 1.0 << QPointF();
    QTest::newRow("zoomed out") << 0.25 << QPointF();
    QTest::newRow("zoomed out, panned over the left edge") << 0.25 << QPointF(-190, 0);
    QTest::newRow("2x") << 2.0 << QPointF();
    QTest::newRow("4x, panned right") << 4.0 << QPointF(300, 40);
    QTest::newRow("8x, panned up and left") << 8.0 << QPointF(-500, -400);
    QTest::newRow("16x") << 16.0 << QPointF();
    QTest::newRow("fitted, panned over the bottom edge") << 1.0 << QPointF(0, 150);
}

// A mosaic reaching past the page's edge, cut by a crop or outside the view when zoomed in or panned: every
// repaint must end. A repaint that never returns is caught by the test function's time limit.
void TestImageEditorCrop::cropThroughMosaic()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, pan);
    Editor editor;
    start(editor, QSize(400, 300), finePattern(300, 200));
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Mosaic);
    drag(editor, {QPointF(60, 40), QPointF(150, 100), QPointF(240, 160)});
    QCOMPARE(access.elements().size(), 1);

    // Sets the view directly and grabs the page, so each call paints at the new zoom and pan
    // before it returns.
    const auto showAt = [&](double z, const QPointF &p) {
        access.zoom() = z;
        access.pan() = p;
        return grabImage(editor);
    };
    // Before any crop, the mosaic is partly outside the view at this zoom and pan.
    showAt(zoom, pan);
    // Back to the fitted view, so that the drag of the crop handle below does not depend on the
    // row.
    showAt(1.0, QPointF());

    // The left edge dragged through the mosaic, then Apply.
    access.toolButtons().at(Editor::Crop)->click();
    QVERIFY(access.cropMode());
    // (0, 100) is the middle of the left edge of the full 300 x 200 selection, so the press takes
    // the left handle; the right edge stays at 300.
    cropDrag(editor, {QPointF(0, 100), QPointF(200, 100)});
    QCOMPARE(access.cropRect(), QRectF(200, 0, 100, 200));
    access.cropBar()->findChild<QPushButton *>(QStringLiteral("cropApplyButton"))->click();
    QCOMPARE(access.crop(), QRect(200, 0, 100, 200));
    // The mosaic now starts 140 source pixels left of the picture, past the page's left edge.
    QCOMPARE(access.elements().first().start, QPointF(-140, 40));
    QVERIFY(access.pagePoint(QPointF(-140, 40)).x() < 0);

    QImage shown = showAt(1.0, QPointF());
    // After the crop the mosaic spans x -140 to 40 and y 40 to 160, so (20, 100) is well inside
    // it.
    const QColor fitted = pageColor(shown, editor, QPointF(20, 100));
    // Inside the mosaic the fine pattern is averaged into blocks; outside it the pattern shows.
    QVERIFY2(fitted.red() > 60 && fitted.red() < 200, qPrintable(fitted.name()));
    // These samples, x 60 to 80 at y 180.5, lie right of and below the mosaic. A wide spread there
    // shows that the pattern was not averaged beyond the mosaic's edges.
    int darkest = 255, lightest = 0;
    for (int x = 60; x < 80; ++x) {
        const int red = pageColor(shown, editor, QPointF(x + 0.5, 180.5)).red();
        darkest = qMin(darkest, red);
        lightest = qMax(lightest, red);
    }
    QVERIFY2(lightest - darkest > 60, qPrintable(QStringLiteral("%1 to %2").arg(darkest).arg(lightest)));

    shown = showAt(zoom, pan);
    const QPoint inside = access.pagePoint(QPointF(20, 100)).toPoint();
    // In some of the rows the zoom and pan may carry this point off the page, and then there is no
    // pixel to read.
    if (editor.rect().contains(inside)) {
        const QColor block = shown.pixelColor(inside);
        QVERIFY2(block.red() > 60 && block.red() < 200, qPrintable(block.name()));
    }
    if (QTest::currentDataTag() == QByteArray("4x, panned right"))
        QVERIFY(saveScreen(shown, QStringLiteral("editor_crop_through_mosaic_zoomed")));

    // A partial repaint over the mosaic (what a pointer move asks for) ends too, and nothing was lost.
    editor.repaint(QRect(0, 0, 40, 40));
    // repaint() paints before it returns, where update() would merely ask for it, so a paint that
    // does not end is caught here.
    editor.repaint(editor.rect().adjusted(10, 10, -10, -10));
    QCOMPARE(access.elements().size(), 1);
    QVERIFY(editor.needsSave());
    QCOMPARE(editor.image().size(), QSize(100, 200));
    editor.undo();
    QCOMPARE(access.crop(), QRect(0, 0, 300, 200));
    // With the crop undone the mosaic is whole again and is painted once more in the row's view.
    showAt(zoom, pan);
}

void TestImageEditorCrop::cropBarPlacement_data()
{
    QTest::addColumn<QSize>("page");
    QTest::newRow("large") << QSize(900, 600);
    QTest::newRow("narrow") << QSize(300, 600);
    // A width of 0 is filled in by the test, since the width of the bar is known only once it
    // exists.
    QTest::newRow("just wide enough") << QSize(0, 600);
    QTest::newRow("low") << QSize(900, 40);
}

void TestImageEditorCrop::cropBarPlacement()
{
    QFETCH(QSize, page);
    Editor editor;
    start(editor, QSize(900, 600), solid(200, 100, Qt::gray));
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Crop);
    const QSize bar = access.cropBar()->sizeHint();
    if (page.width() == 0)
        page.setWidth(bar.width() + 17);
    editor.resize(page);
    // Called directly, so the check does not depend on when the resize event arrives.
    access.positionCropBar();
    const int e = page.width() - bar.width();
    // e is the spare width. Below 17 the bar is held 8 pixels from the left, even if it then runs
    // off the right side; at 17, e / 2 is 8 too, so the two cases meet without a jump.
    const int x = e < 17 ? 8 : qMax(8, qMin(e - 8, e / 2));
    // The same idea for the height: with at least 21 spare pixels, 12 below the bar leave 9 or
    // more above it. With less room it is held 8 pixels from the top.
    const int y = page.height() - bar.height() < 21 ? 8 : page.height() - bar.height() - 12;
    QCOMPARE(access.cropBar()->size(), bar);
    QCOMPARE(access.cropBar()->pos(), QPoint(x, y));
    // Centred 12 pixels above the bottom on a large page; held 8 pixels in from the edges on a small one.
    if (page == QSize(900, 600))
        QCOMPARE(access.cropBar()->geometry(), QRect((900 - bar.width()) / 2, 600 - bar.height() - 12, bar.width(), bar.height()));
    if (page.width() < bar.width() + 17)
        QCOMPARE(access.cropBar()->x(), 8);
    if (page.height() == 40)
        QCOMPARE(access.cropBar()->y(), 8);
}

void TestImageEditorCrop::screens()
{
    for (const char *mode : {"dark", "light"}) {
        // Set before the editor is built, so that it is created in this mode. The next init()
        // resets the theme.
        viewer_theme::modeStorage() = QLatin1String(mode);
        Editor editor;
        start(editor, QSize(760, 520), photo(600, 400));
        ImageEditorTestAccess access(editor);
        access.setTool(Editor::Crop);
        drag(editor, {QPointF(90, 70), QPointF(470, 330)});
        // These pictures are for looking at: the test checks that they are written, not what they
        // show.
        QVERIFY(saveScreen(editor.grab(), QStringLiteral("editor_crop_overlay_%1").arg(QLatin1String(mode))));
        QVERIFY(saveScreen(access.cropBar()->grab(), QStringLiteral("editor_crop_bar_%1").arg(QLatin1String(mode))));
        if (QLatin1String(mode) == QLatin1String("dark")) {
            access.cropAspectButtons().at(5)->click();
            QVERIFY(saveScreen(editor.grab(), QStringLiteral("editor_crop_16_9")));
            // The label moves inside when the selection reaches the top of the page.
            access.cropRect() = QRectF(0, 0, 300, 200);
            // Moves the picture up, so that a selection starting at its top edge leaves no room
            // for the label above it.
            access.pan() = QPointF(0, -30);
            QVERIFY(saveScreen(editor.grab(), QStringLiteral("editor_crop_label_inside")));
        }
    }
}

// Supplies main() with an application object, which widgets need. The generated file below is
// included because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestImageEditorCrop)
#include "tst_imageeditorcrop.moc"
