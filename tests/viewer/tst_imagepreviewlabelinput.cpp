// Pointer, wheel, keyboard and pinch input of the image canvas, driven by synthetic events.

#include "canvastesthelpers.h"

#include "support/clipboardpicture.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageslideoverlay.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace canvas_test;

namespace {

// Puts the image first so a test can write Canvas(sized(4000, 3000)) and get the 800 x 600 widget.
// With no arguments the image is a null QImage, which is how the tests build an empty canvas. Both
// helpers deliver the event synchronously, so the label's state can be checked as soon as they
// return.
struct Canvas : CanvasFixture {
    explicit Canvas(const QImage &image = QImage(), const QSize &size = QSize(800, 600))
        : CanvasFixture(size, image)
    {
    }
    // Sends a key and answers whether the canvas accepted it.
    bool key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
    {
        // Qt constructs a key event already accepted, so false here means that a handler
        // explicitly ignored it. No call in these tests passes a text, so keys must be recognised
        // by key code and modifiers alone.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(&label, &event);
        return event.isAccepted();
    }
    bool wheel(const QPointF &pos, const QPoint &pixelDelta, const QPoint &angleDelta, Qt::ScrollPhase phase,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event = wheelEvent(pos, pixelDelta, angleDelta, phase, modifiers);
        QCoreApplication::sendEvent(&label, &event);
        return event.isAccepted();
    }
};

// Used on points from imagePointUnder, so the tolerances at the call sites are in image pixels,
// not widget pixels.
double distance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// At 1:1 with the image at its right pan bound (4000 x 3000 in 800 x 600), a drag 100 pixels further.
void dragPastTheRightBound(Canvas &canvas)
{
    // 1:1 has to come first: in fit mode the image has no room to pan, while at scale 1 the bound
    // is (4000 - 800) / 2 = 1600, the offset set next.
    canvas.label.actualSize();
    canvas.label.setPanOffset(QPointF(1600, 0));
    // The button is still down when this helper returns, so the caller can go on dragging or send
    // the release that starts the pan-back.
    press(&canvas.label, QPoint(400, 300));
    drag(&canvas.label, QPoint(500, 300));
}

// Two wide lines of text on a 1000 x 500 image.
QVector<OcrLine> twoLines()
{
    // Characters are numbered through both lines without counting the line break: "abcdefgh" holds
    // 0 to 7 and "ijklmn" holds 8 to 13. The selection tests rely on these indices, so changing a
    // text here changes their expected values.
    return {OcrLine{QRect(100, 100, 400, 40), QStringLiteral("abcdefgh"), 0.f},
            OcrLine{QRect(100, 200, 300, 40), QStringLiteral("ijklmn"), 0.f}};
}

} // namespace

// Qt Test calls the private slots by name. A slot ending in _data fills a table first, then the
// slot of the same name runs once per row and reads its columns with QFETCH. Every test builds its
// own Canvas, so no view state passes from one row to the next; the system clipboard in copyKey is
// the one thing shared beyond them.
class TestImagePreviewLabelInput : public QObject
{
    Q_OBJECT

private slots:
    void elasticDrag_data();
    void elasticDrag();
    void furtherMovesAddOnlyTheElasticShare();
    void pressOutsideTheImageStartsNothing();
    void viewChangeStopsThePanBack();
    void wheel_data();
    void wheel();
    void wheelWithoutImageGoesToTheBase();
    void trackpadSwipeRouting_data();
    void trackpadSwipeRouting();
    void keys_data();
    void keys();
    void copyKey();
    void pinch_data();
    void pinch();
    void doubleClick();
    void textDragExtendsToNearest();
    void cursorShapes();
};

void TestImagePreviewLabelInput::elasticDrag_data()
{
    QTest::addColumn<bool>("fit");
    QTest::addColumn<QPointF>("start");      // pan before the drag
    QTest::addColumn<int>("move");           // one horizontal move
    QTest::addColumn<double>("dragged");     // pan x while the button is down
    QTest::addColumn<double>("settled");     // pan x after the pan-back
    QTest::addColumn<bool>("animated");

    // 4000 x 3000 at 1:1 in 800 x 600: the pan bounds are +-1600 and +-1200.
    QTest::newRow("100 past the right bound") << false << QPointF(1600, 0) << 100 << 1628.0 << 1600.0 << true;
    // Only 0.28 of the way past a bound is shown: 3 pixels give 0.84, which is under one pixel, so
    // the release sets the pan to 1600 directly without an animation.
    QTest::newRow("overshoot below a pixel snaps") << false << QPointF(1600, 0) << 3 << 1600.84 << 1600.0 << false;
    // 100 is well inside +-1600, so the pan follows the pointer one to one and the release has
    // nothing to bring back.
    QTest::newRow("inside the bounds") << false << QPointF(0, 0) << 100 << 100.0 << 100.0 << false;
    // The fitted image leaves no pan range, so the bound is 0 and the whole move counts as
    // overshoot: 100 * 0.28 = 28.
    QTest::newRow("fit mode shows the elastic share") << true << QPointF(0, 0) << 100 << 28.0 << 0.0 << true;
    // The share works the same in the negative direction: -1600 - 50 * 0.28 = -1614.
    QTest::newRow("past the left bound") << false << QPointF(-1600, 0) << -50 << -1614.0 << -1600.0 << true;
}

void TestImagePreviewLabelInput::elasticDrag()
{
    QFETCH(bool, fit);
    QFETCH(QPointF, start);
    QFETCH(int, move);
    QFETCH(double, dragged);
    QFETCH(double, settled);
    QFETCH(bool, animated);

    Canvas canvas(sized(4000, 3000));
    // Fit rows keep the pan at its initial zero, so their start column is only used for the y
    // comparison and the animation's end value.
    if (!fit) {
        canvas.label.actualSize();
        canvas.label.setPanOffset(start);
    }
    const QPoint from(400, 300);
    press(&canvas.label, from);
    QVERIFY(canvas.label.isDragging());
    drag(&canvas.label, from + QPoint(move, 0));
    // Compared with a tolerance because the expected values come from a product with 0.28, which
    // has no exact binary form.
    QVERIFY(qAbs(canvas.label.panOffset().x() - dragged) < 1e-9);
    QCOMPARE(canvas.label.panOffset().y(), start.y());

    release(&canvas.label, from + QPoint(move, 0));
    QVERIFY(!canvas.label.isDragging());
    // The pointer may be null when no pan-back was ever needed, hence the guard. The state is read
    // right after the release, before the event loop can advance the animation.
    QPropertyAnimation *animation = canvas.label.panAnimation();
    const bool running = animation && animation->state() == QAbstractAnimation::Running;
    QCOMPARE(running, animated);
    if (running) {
        QCOMPARE(animation->duration(), 260);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutCubic);
        QCOMPARE(animation->endValue().toPointF(), QPointF(settled, start.y()));
        // The animation needs a running event loop, which this macro provides while it polls. The
        // limit is far above the 260 ms duration so that a slow machine doesn't fail the test; the
        // wait ends as soon as the animation stops.
        QTRY_VERIFY_WITH_TIMEOUT(animation->state() == QAbstractAnimation::Stopped, 10000);
    }
    QVERIFY(qAbs(canvas.label.panOffset().x() - settled) < 1e-9);
}

void TestImagePreviewLabelInput::furtherMovesAddOnlyTheElasticShare()
{
    Canvas canvas(sized(4000, 3000));
    dragPastTheRightBound(canvas);
    drag(&canvas.label, QPoint(600, 300));
    // 28 after the first move; the second adds 0.28 of (28 + 100) beyond the bound.
    QVERIFY(qAbs(canvas.label.panOffset().x() - (1600 + 128 * 0.28)) < 1e-9);
    // Both axes are treated independently: x is 100 past 1600 and y is 100 past -1200, so each
    // keeps 28 of its excess. The call takes an unlimited offset and returns the damped one.
    QCOMPARE(canvas.label.elasticPanOffset(QPointF(1700, -1300)), QPointF(1628, -1228));
}

void TestImagePreviewLabelInput::pressOutsideTheImageStartsNothing()
{
    Canvas canvas(sized(400, 300)); // shown at (200, 150)
    canvas.label.setOcrLines({OcrLine{QRect(0, 0, 400, 40), QStringLiteral("text"), 0.f}});
    // Selecting everything first gives the press something to clear; the anchor of -1 below then
    // shows that a press beside the image drops the selection.
    canvas.label.selectAllText();
    press(&canvas.label, QPoint(50, 50));
    QVERIFY(!canvas.label.isDragging());
    QVERIFY(!canvas.label.isSelecting());
    QCOMPARE(canvas.label.selectionAnchor(), -1);
    release(&canvas.label, QPoint(50, 50));

    // Without an image nothing starts either.
    Canvas empty;
    press(&empty.label, QPoint(400, 300));
    QVERIFY(!empty.label.isDragging());
    // Other buttons are not handled.
    sendMouseAt(&canvas.label, QEvent::MouseButtonPress, QPoint(300, 200), Qt::RightButton, Qt::RightButton);
    QVERIFY(!canvas.label.isDragging());
}

void TestImagePreviewLabelInput::viewChangeStopsThePanBack()
{
    Canvas canvas(sized(4000, 3000));
    dragPastTheRightBound(canvas);
    release(&canvas.label, QPoint(500, 300));
    QCOMPARE(canvas.label.panAnimation()->state(), QAbstractAnimation::Running);
    // Called while the pan is still on its way from 1628 to 1600. If the animation kept running,
    // its next step would overwrite the zero offset that fit mode sets.
    canvas.label.fitToWindow();
    QCOMPARE(canvas.label.panAnimation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(canvas.label.panOffset(), QPointF(0, 0));
}

void TestImagePreviewLabelInput::wheel_data()
{
    QTest::addColumn<QPoint>("pixelDelta");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("scale"); // after the event, from 1:1
    QTest::addColumn<QPointF>("pan");  // expected pan when the event pans

    // Marks rows that do not pan. wheel() compares against the same value, so no row can use (-1,
    // -1) as a real expected pan.
    const QPointF noPan(-1, -1);
    // One step down divides by the factor that one step up multiplies by: 1 / 1.15 = 0.8695..., so
    // a notch each way returns to the starting scale.
    QTest::newRow("mouse notch down") << QPoint() << QPoint(0, -120) << 0 << true << 0.8695652173913044 << noPan;
    QTest::newRow("mouse notch up") << QPoint() << QPoint(0, 120) << 0 << true << 1.15 << noPan;
    // 960 is eight notches of 120, yet the scale changes by 1.15 once and not by its eighth power:
    // only the sign of the delta counts.
    QTest::newRow("a big delta is still one step") << QPoint() << QPoint(0, 960) << 0 << true << 1.15 << noPan;
    QTest::newRow("horizontal mouse wheel is ignored") << QPoint() << QPoint(120, 0) << 0 << false << 1.0 << noPan;
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier.
    // With it held, a trackpad delta takes the zoom path although pixelDelta is set.
    QTest::newRow("command + trackpad zooms") << QPoint(0, 4) << QPoint(0, 8) << int(Qt::ControlModifier) << true
                                              << 1.15 << noPan;
    // A non-null pixelDelta is what sets the trackpad rows apart from the mouse rows. The delta is
    // added to the pan unscaled, in widget pixels.
    QTest::newRow("trackpad pans") << QPoint(30, -20) << QPoint(30, -20) << 0 << true << 1.0 << QPointF(30, -20);
    // 5000 is cut to the bound of 1600. With the elastic share of a mouse drag it would end at
    // 1600 + 3400 * 0.28 = 2552.
    QTest::newRow("trackpad pan has no elastic edge") << QPoint(5000, 0) << QPoint(5000, 0) << 0 << true << 1.0
                                                      << QPointF(1600, 0);
}

void TestImagePreviewLabelInput::wheel()
{
    QFETCH(QPoint, pixelDelta);
    QFETCH(QPoint, angleDelta);
    QFETCH(int, modifiers);
    QFETCH(bool, accepted);
    QFETCH(double, scale);
    QFETCH(QPointF, pan);

    Canvas canvas(sized(4000, 3000));
    canvas.label.actualSize();
    const QPointF pointer(250.4, 170.6);
    // Taken before the event and at the rounded position, because that is the anchor of the zoom.
    // Measured at the raw (250.4, 170.6), the image point would drift by 0.4 - 0.4 / 1.15, about
    // 0.05 pixels on each axis, far above the tolerance.
    const QPointF under = canvas.imagePointUnder(QPointF(250, 171));
    QCOMPARE(canvas.wheel(pointer, pixelDelta, angleDelta, Qt::NoScrollPhase, Qt::KeyboardModifiers(modifiers)),
             accepted);
    QCOMPARE(canvas.label.currentScale(), scale);
    // Three outcomes: a pan row compares the offset, a zoom row checks the anchor, and the ignored
    // horizontal wheel matches neither branch, so it is covered by the accepted and scale checks
    // above.
    if (pan != QPointF(-1, -1)) {
        QCOMPARE(canvas.label.panOffset(), pan);
    } else if (scale != 1.0) {
        QVERIFY(!canvas.label.isFitToWindow());
        // The pointer's position, rounded to whole pixels, keeps its image point.
        QVERIFY(distance(canvas.imagePointUnder(QPointF(250, 171)), under) < 1e-6);
    }
}

void TestImagePreviewLabelInput::wheelWithoutImageGoesToTheBase()
{
    Canvas canvas;
    QVERIFY(!canvas.wheel(QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoScrollPhase));
    QVERIFY(canvas.label.slideOverlay()); // made on the first wheel event
    QCOMPARE(canvas.label.currentScale(), 1.0);
}

void TestImagePreviewLabelInput::trackpadSwipeRouting_data()
{
    QTest::addColumn<bool>("fit");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("provider");
    QTest::addColumn<bool>("overlayTakesIt");

    // The overlay takes a swipe only when the image is fitted, no modifier is held and a neighbour
    // provider is set. Each following row breaks exactly one of these conditions.
    QTest::newRow("fit mode swipe") << true << 0 << true << true;
    QTest::newRow("zoomed in pans instead") << false << 0 << true << false;
    QTest::newRow("shift held") << true << int(Qt::ShiftModifier) << true << false;
    QTest::newRow("option held") << true << int(Qt::AltModifier) << true << false;
    QTest::newRow("command held") << true << int(Qt::ControlModifier) << true << false;
    QTest::newRow("control held") << true << int(Qt::MetaModifier) << true << false;
    QTest::newRow("no neighbour provider") << true << 0 << false << false;
}

void TestImagePreviewLabelInput::trackpadSwipeRouting()
{
    QFETCH(bool, fit);
    QFETCH(int, modifiers);
    QFETCH(bool, provider);
    QFETCH(bool, overlayTakesIt);

    Canvas canvas(sized(4000, 3000));
    if (!fit)
        canvas.label.actualSize();
    // Fetched before the first wheel event so that the provider is already in place when the
    // gesture begins, which is when the routing is decided.
    ImageSlideOverlay *overlay = canvas.label.slideOverlay();
    int requests = 0;
    if (provider)
        overlay->neighborProvider = [&requests](int, const ImageSlideOverlay::NeighborReply &) { ++requests; };
    const auto mods = Qt::KeyboardModifiers(modifiers);
    const QPointF before = canvas.label.panOffset();
    const bool began = canvas.wheel(QPointF(300, 300), QPoint(-4, 0), QPoint(-4, 0), Qt::ScrollBegin, mods);
    const bool updated = canvas.wheel(QPointF(300, 300), QPoint(-60, 0), QPoint(-60, 0), Qt::ScrollUpdate, mods);
    // Checked between the update and the end, while the gesture is still open.
    QCOMPARE(overlay->isTracking(), overlayTakesIt);
    // Two events have arrived but the provider is asked once per swipe, not once per event. It
    // never replies here, and tracking goes on without an answer.
    QCOMPARE(requests, overlayTakesIt ? 1 : 0);
    if (overlayTakesIt) {
        QVERIFY(began && updated);
        QCOMPARE(canvas.label.panOffset(), before); // the canvas itself did nothing
    }
    // The end of the gesture belongs to whoever took its begin.
    QCOMPARE(canvas.wheel(QPointF(300, 300), QPoint(), QPoint(), Qt::ScrollEnd, mods), overlayTakesIt);
}

void TestImagePreviewLabelInput::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<int>("rotation");

    // From 1:1 (scale 1, custom mode) of a 4000 x 3000 image in 800 x 600.
    const int none = Qt::NoModifier;
    QTest::newRow("+") << int(Qt::Key_Plus) << none << true << true << 1.25 << false << 0;
    // On common layouts "+" is typed with Shift, so Shift is allowed for this key. For "-" it is
    // not, as the row further down shows.
    QTest::newRow("shift +") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << true << true << 1.25 << false << 0;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << true << true << 1.25 << false << 0;
    QTest::newRow("command + is not ours") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << true << false << 1.0
                                           << false << 0;
    QTest::newRow("=") << int(Qt::Key_Equal) << none << true << true << 1.25 << false << 0;
    // Keys use a bigger step than the wheel, 1.25, and zooming out divides by it: 1 / 1.25 = 0.8.
    QTest::newRow("-") << int(Qt::Key_Minus) << none << true << true << 0.8 << false << 0;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << true << true << 0.8 << false << 0;
    QTest::newRow("shift - is not ours") << int(Qt::Key_Minus) << int(Qt::ShiftModifier) << true << false << 1.0
                                         << false << 0;
    // The fitted scale is the smaller of 800 / 4000 and 600 / 3000, both 0.2.
    QTest::newRow("F") << int(Qt::Key_F) << none << true << true << 0.2 << true << 0;
    QTest::newRow("command F is not ours") << int(Qt::Key_F) << int(Qt::ControlModifier) << true << false << 1.0
                                           << false << 0;
    // A quarter turn makes the image 3000 x 4000, so the height decides: 600 / 4000 = 0.15 against
    // 800 / 3000 = 0.267. Rotating also leaves 1:1 and returns to fit mode.
    QTest::newRow("R") << int(Qt::Key_R) << none << true << true << 0.15 << true << 90;
    // Turning left is stored as 270 and not as -90, so the angle stays within 0 to 359.
    QTest::newRow("L") << int(Qt::Key_L) << none << true << true << 0.15 << true << 270;
    // Without an image the keys are still accepted but change nothing. The rows expect fit mode
    // because actualSize() has no effect on an empty canvas, so the view never left it.
    QTest::newRow("R without image") << int(Qt::Key_R) << none << false << true << 1.0 << true << 0;
    QTest::newRow("1 without image") << int(Qt::Key_1) << none << false << true << 1.0 << true << 0;
    QTest::newRow("F without image") << int(Qt::Key_F) << none << false << true << 1.0 << true << 0;
    QTest::newRow("other key") << int(Qt::Key_Q) << none << true << false << 1.0 << false << 0;
}

void TestImagePreviewLabelInput::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, image);
    QFETCH(bool, accepted);
    QFETCH(double, scale);
    QFETCH(bool, fit);
    QFETCH(int, rotation);

    Canvas canvas(image ? sized(4000, 3000) : QImage());
    canvas.label.actualSize();
    QCOMPARE(canvas.key(key, Qt::KeyboardModifiers(modifiers)), accepted);
    QVERIFY2(qAbs(canvas.label.currentScale() - scale) < 1e-9, qPrintable(QString::number(canvas.label.currentScale())));
    QCOMPARE(canvas.label.isFitToWindow(), fit);
    QCOMPARE(canvas.label.rotation(), rotation);
    if (image && !fit) {
        // Key zoom is anchored at the widget's integer centre.
        QCOMPARE(canvas.label.panOffset(), canvas.label.constrainedPanOffset(canvas.label.panOffset()));
    }

    if (key == Qt::Key_F && image) {
        // "1" brings back 1:1.
        QVERIFY(canvas.key(Qt::Key_1));
        QCOMPARE(canvas.label.currentScale(), 1.0);
        QVERIFY(!canvas.label.isFitToWindow());
    }
}

void TestImagePreviewLabelInput::copyKey()
{
    Canvas canvas(solid(1000, 500, Qt::red), QSize(1000, 500));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Removes whatever earlier programs or tests left behind, so the size found below can only
    // come from this key press.
    clipboard->clear();
    // Without a selection the image is copied.
    QVERIFY(canvas.key(Qt::Key_C, Qt::ControlModifier));
    // Polled because the picture may reach the clipboard after the key event has returned. The
    // text copy further down is compared at once.
    QTRY_COMPARE_WITH_TIMEOUT(clipboard_picture::pasted().size(), QSize(1000, 500), 60000);

    canvas.label.setOcrLines(twoLines());
    QVERIFY(canvas.key(Qt::Key_A, Qt::ControlModifier));
    QCOMPARE(canvas.label.selectionAnchor(), 0);
    // The cursor is the index of the last selected character, not one past it: 14 characters end
    // at 13. The line break in the copied text is added between lines and has no index.
    QCOMPARE(canvas.label.selectionCursor(), 13);
    QVERIFY(canvas.key(Qt::Key_C, Qt::ControlModifier));
    QCOMPARE(clipboard->text(), QStringLiteral("abcdefgh\nijklmn"));

    QVERIFY(canvas.key(Qt::Key_Escape));
    QCOMPARE(canvas.label.selectionAnchor(), -1);
    QCOMPARE(canvas.label.selectionCursor(), -1);

    // Select All without recognised text selects nothing.
    canvas.label.setOcrLines({});
    QVERIFY(canvas.key(Qt::Key_A, Qt::ControlModifier));
    QCOMPARE(canvas.label.selectionAnchor(), -1);
}

void TestImagePreviewLabelInput::pinch_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<double>("scale");

    QTest::newRow("spread") << int(Qt::ZoomNativeGesture) << 0.5 << true << true << 1.5;
    QTest::newRow("pinch") << int(Qt::ZoomNativeGesture) << -0.2 << true << true << 0.8;
    // The factor is 1 + value, so -0.95 would give 0.05; it is held at 0.1. Without a floor, a
    // value of -1 or less would make the scale zero or negative.
    QTest::newRow("factor floor") << int(Qt::ZoomNativeGesture) << -0.95 << true << true << 0.1;
    QTest::newRow("rotate gesture passes on") << int(Qt::RotateNativeGesture) << 10.0 << true << false << 1.0;
    QTest::newRow("no image") << int(Qt::ZoomNativeGesture) << 0.5 << false << false << 1.0;
}

void TestImagePreviewLabelInput::pinch()
{
    QFETCH(int, type);
    QFETCH(double, value);
    QFETCH(bool, image);
    QFETCH(bool, handled);
    QFETCH(double, scale);

    Canvas canvas(image ? sized(4000, 3000) : QImage());
    canvas.label.actualSize();
    ImageSlideOverlay *overlay = canvas.label.slideOverlay();
    // An empty provider is enough: the test only needs the overlay to exist and be shown, not to
    // receive a neighbour image.
    overlay->neighborProvider = [](int, const ImageSlideOverlay::NeighborReply &) {};
    canvas.label.fitToWindow();
    canvas.label.actualSize();
    // A swipe in progress is cancelled by any gesture on an image.
    overlay->show();
    const QPointF at(210.25, 330.75);
    const QPointF under = canvas.imagePointUnder(at);
    QNativeGestureEvent event(Qt::NativeGestureType(type), nullptr, at, at, at, value, 0, 0);
    // For this event the return value of the handler is checked, where the key and wheel helpers
    // read the accepted flag.
    QCOMPARE(QCoreApplication::sendEvent(&canvas.label, &event), handled);
    // The rotate row is not handled but still hides the overlay, since the cancel comes before the
    // gesture type is looked at. Without an image the overlay stays as it was. isHidden() reports
    // an explicit hide, so it does not depend on the window being on screen.
    QCOMPARE(overlay->isHidden(), image);
    QVERIFY(qAbs(canvas.label.currentScale() - scale) < 1e-9);
    // At 0.1 the image is 400 x 300, smaller than the canvas, so it has no pan range with which to
    // hold the point under the fingers.
    if (handled && scale > 0.2) // anchored at the unrounded position (while the image can pan)
        QVERIFY(distance(canvas.imagePointUnder(at), under) < 1e-6);
}

void TestImagePreviewLabelInput::doubleClick()
{
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500)); // shown at 1:1 at the origin
    canvas.label.setOcrLines(twoLines());

    // The point lies in the second line's box, x 100 to 400 and y 200 to 240. A double click on
    // text selects that whole line and leaves the view mode alone.
    sendMouseAt(&canvas.label, QEvent::MouseButtonDblClick, QPoint(220, 215), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(canvas.label.selectionAnchor(), 8);
    QCOMPARE(canvas.label.selectionCursor(), 13);
    QCOMPARE(canvas.label.selectedText(), QStringLiteral("ijklmn"));
    QVERIFY(canvas.label.isFitToWindow());

    // Created after the double click on text, so it counts just the two toggles below. The image
    // fits this widget at exactly 1:1, so the scale is the same in both modes and only the mode
    // and its signal show the change.
    QSignalSpy modes(&canvas.label, &ImagePreviewLabel::viewModeChanged);
    sendMouseAt(&canvas.label, QEvent::MouseButtonDblClick, QPoint(700, 400), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!canvas.label.isFitToWindow());
    sendMouseAt(&canvas.label, QEvent::MouseButtonDblClick, QPoint(700, 400), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(canvas.label.isFitToWindow());
    QCOMPARE(modes.count(), 2);
}

void TestImagePreviewLabelInput::textDragExtendsToNearest()
{
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.setOcrLines(twoLines());

    press(&canvas.label, QPoint(102, 120)); // first character of line 1
    QVERIFY(canvas.label.isSelecting());
    QVERIFY(!canvas.label.isDragging());
    QCOMPARE(canvas.label.selectionAnchor(), 0);
    drag(&canvas.label, QPoint(390, 480)); // far below every line: the nearest character
    QCOMPARE(canvas.label.selectionCursor(), 13);
    drag(&canvas.label, QPoint(600, 125)); // right of line 1: its end
    QCOMPARE(canvas.label.selectionCursor(), 7);
    // The release carries a new position without a move before it, so the cursor going from 7 to 8
    // shows that the release itself extends the selection.
    release(&canvas.label, QPoint(50, 215)); // left of line 2: its start
    QCOMPARE(canvas.label.selectionCursor(), 8);
    QVERIFY(!canvas.label.isSelecting());
    QCOMPARE(canvas.label.selectedText(), QStringLiteral("abcdefgh\ni"));
}

void TestImagePreviewLabelInput::cursorShapes()
{
    Canvas canvas(solid(400, 300, Qt::white)); // shown at (200, 150)
    canvas.label.setOcrLines({OcrLine{QRect(0, 0, 400, 40), QStringLiteral("text"), 0.f}});
    // The text line covers x 200 to 600 and y 150 to 190 in the widget once the image origin is
    // added. The three points lie on the text, on the image below it, and outside the image.
    canvas.label.updateCursor(QPointF(300, 170));
    QCOMPARE(canvas.label.cursor().shape(), Qt::IBeamCursor);
    canvas.label.updateCursor(QPointF(300, 300));
    QCOMPARE(canvas.label.cursor().shape(), Qt::OpenHandCursor);
    canvas.label.updateCursor(QPointF(50, 50));
    QCOMPARE(canvas.label.cursor().shape(), Qt::ArrowCursor);

    // The hand closes although this 400 x 300 image has no pan range, because a press on the image
    // starts a drag regardless of its size.
    press(&canvas.label, QPoint(300, 300));
    QCOMPARE(canvas.label.cursor().shape(), Qt::ClosedHandCursor);
    release(&canvas.label, QPoint(300, 300));
    QCOMPARE(canvas.label.cursor().shape(), Qt::OpenHandCursor);

    // Hover moves update the cursor as well.
    sendMouseAt(&canvas.label, QEvent::MouseMove, QPoint(300, 165), Qt::NoButton, Qt::NoButton);
    QCOMPARE(canvas.label.cursor().shape(), Qt::IBeamCursor);
}

// Creates the application object before any test runs, which the widgets and the clipboard need.
// The moc file is included below because the Q_OBJECT class is defined in a source file and not in
// a header.
QTEST_MAIN(TestImagePreviewLabelInput)
#include "tst_imagepreviewlabelinput.moc"
