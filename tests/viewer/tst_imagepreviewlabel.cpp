// The image canvas's display model: geometry, view modes, view state, painting and the swipe snapshot.

#include "canvastesthelpers.h"

#include "viewer/imagepreviewlabel.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/transparencybackground.h"

#include <QJsonObject>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace canvas_test;

namespace {

using Canvas = CanvasFixture;

} // namespace

// Exercises an ImagePreviewLabel without showing it: tests set an image and a widget size through
// the fixture, change the view, then read back geometry, signals or pixels. Painting is forced
// with grab(), which renders a hidden widget synchronously, and slideFrame() gives the separate
// swipe snapshot. Functions ending in _data supply the rows for the test of the same name.
// Rotating returns the view to fit mode, so tests that need a turned image at a custom scale
// rotate first and set the scale afterwards. Signal spies are mostly created after the setup, so
// that they count only the step under test.
class TestImagePreviewLabel : public QObject
{
    Q_OBJECT

private slots:
    void constructionDefaults();
    void fitGeometry_data();
    void fitGeometry();
    void zoomKeepsAnchor_data();
    void zoomKeepsAnchor();
    void scaleClamps_data();
    void scaleClamps();
    void panBounds_data();
    void panBounds();
    void modeTransitions();
    void operationsNeedAnImage();
    void actualSizeUsesSourceScale_data();
    void actualSizeUsesSourceScale();
    void rotationGeometry();
    void rotationPixels_data();
    void rotationPixels();
    void displayRectForImageRect();
    void viewStateRoundTrip();
    void restoreViewState_data();
    void restoreViewState();
    void setImageResetsItemState();
    void replaceImagePreservingView();
    void firstImagePaintedOncePerImage();
    void svgData();
    void checkerKeepsSquareSize();
    void transparentImageShowsChecker();
    void motionFramePaintedInPlace();
    void slideFrame();
    void slideFrameOfHiddenCanvasUsesScalingSource();
    void overlayResetTriggers();
    void grabs();
};

void TestImagePreviewLabel::constructionDefaults()
{
    // Without an image the geometry calls must still give usable answers: the rotated size is the
    // invalid QSize(-1, -1), the fit scale is 1 so that nothing divides by an empty size, the
    // transform is the identity, and a requested pan of (50, 50) collapses to zero.
    ImagePreviewLabel label;
    QCOMPARE(label.minimumSize(), QSize(240, 240));
    QCOMPARE(label.focusPolicy(), Qt::StrongFocus);
    QVERIFY(label.hasMouseTracking());
    // With the Ignored policy a layout disregards the label's size hint, so a large picture can't
    // force the window to grow; the 240 x 240 minimum still holds.
    QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    QCOMPARE(label.alignment(), Qt::AlignCenter);
    QVERIFY(label.isFitToWindow());
    QCOMPARE(label.rotation(), 0);
    QCOMPARE(label.customScale(), 1.0);
    QCOMPARE(label.language(), QStringLiteral("zh-CN"));
    QVERIFY(!label.hasImage());
    QCOMPARE(label.rotatedImageSize(), QSize(-1, -1));
    QCOMPARE(label.fitScale(), 1.0);
    QVERIFY(label.imageDisplayRect().isNull());
    QVERIFY(label.imageToDisplayTransform().isIdentity());
    QCOMPARE(label.constrainedPanOffset(QPointF(50, 50)), QPointF(0, 0));
}

void TestImagePreviewLabel::fitGeometry_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<int>("turns");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRectF>("display");

    // The fit scale is the smaller of the width and height ratios, capped at 1. Here the ratios
    // are 1.25 and about 1.17, so the image stays at 1.0 and is centred: (1000 - 800) / 2 = 100
    // and (700 - 600) / 2 = 50.
    QTest::newRow("small image is not enlarged") << QSize(800, 600) << QSize(1000, 700) << 0 << 1.0
                                                 << QRectF(100, 50, 800, 600);
    QTest::newRow("large image fits") << QSize(4000, 3000) << QSize(800, 600) << 0 << 0.2 << QRectF(0, 0, 800, 600);
    QTest::newRow("fits the narrower axis") << QSize(4000, 3000) << QSize(800, 700) << 0 << 0.2
                                            << QRectF(0, 50, 800, 600);
    // Turned, the image counts as 3000 x 4000. The ratios are 800 / 3000 = 0.267 and 600 / 4000 =
    // 0.15; the smaller one gives 450 x 600, centred at x = (800 - 450) / 2 = 175.
    QTest::newRow("quarter turn swaps the sides") << QSize(4000, 3000) << QSize(800, 600) << 1 << 0.15
                                                  << QRectF(175, 0, 450, 600);
    // Centring gives x = (1000 - 101) / 2 = 449.5 and y = (700 - 101) / 2 = 299.5. The origin is
    // rounded to whole pixels, 450 and 300, while the size stays 101 x 101.
    QTest::newRow("half pixels round away from zero") << QSize(101, 101) << QSize(1000, 700) << 0 << 1.0
                                                       << QRectF(450, 300, 101, 101);
}

void TestImagePreviewLabel::fitGeometry()
{
    QFETCH(QSize, imageSize);
    QFETCH(QSize, widgetSize);
    QFETCH(int, turns);
    QFETCH(double, scale);
    QFETCH(QRectF, display);

    Canvas canvas(widgetSize, sized(imageSize.width(), imageSize.height()));
    for (int i = 0; i < turns; ++i)
        canvas.label.rotateRight();
    QVERIFY(canvas.label.isFitToWindow());
    QVERIFY(qFuzzyCompare(canvas.label.fitScale(), scale));
    QVERIFY(qFuzzyCompare(canvas.label.currentScale(), scale));
    const QRectF rect = canvas.label.imageDisplayRect();
    // An absolute tolerance is used because several expected coordinates are 0, and qFuzzyCompare
    // is relative: it would reject even a tiny rounding error next to zero.
    QVERIFY2(qAbs(rect.x() - display.x()) < 1e-9 && qAbs(rect.y() - display.y()) < 1e-9
                 && qAbs(rect.width() - display.width()) < 1e-9 && qAbs(rect.height() - display.height()) < 1e-9,
             qPrintable(QStringLiteral("display %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));
}

void TestImagePreviewLabel::zoomKeepsAnchor_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<double>("startScale"); // 0 = fit
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<double>("expectedScale");

    // One zoom step multiplies by 1.25, so the fit scale of 0.2 becomes 0.25. zoomIn() takes no
    // anchor; (399, 299) is the centre QRect reports for 800 x 600, since its last pixel is (799,
    // 599).
    QTest::newRow("zoomIn from fit at the centre pixel") << "zoomIn" << 0.0 << QPointF(399, 299) << 0.25;
    QTest::newRow("zoomOut from 1") << "zoomOut" << 1.0 << QPointF(399, 299) << 0.8;
    QTest::newRow("custom scale at a corner point") << "custom:2" << 1.0 << QPointF(100, 120) << 2.0;
    // In fit mode the point (650, 420) shows image point (3250, 2100). At 0.5 that point lies
    // 1625, 1050 from the image's corner, so the corner must move to (-975, -630). Centred it
    // would be at (-600, -450), which makes the pan (-375, -180). The limits are 600 and 450, so
    // clamping doesn't disturb the anchor.
    QTest::newRow("custom scale off-centre from fit") << "custom:0.5" << 0.0 << QPointF(650, 420) << 0.5;
}

void TestImagePreviewLabel::zoomKeepsAnchor()
{
    QFETCH(QString, operation);
    QFETCH(double, startScale);
    QFETCH(QPointF, anchor);
    QFETCH(double, expectedScale);

    Canvas canvas(QSize(800, 600), sized(4000, 3000));
    // A start scale of 0 leaves the fresh canvas in fit mode. The point under the anchor is read
    // only after this step, because it changes the mapping.
    if (startScale > 0)
        canvas.label.setCustomScale(startScale, QPointF(399, 299));
    const QPointF before = canvas.imagePointUnder(anchor);

    QSignalSpy modes(&canvas.label, &ImagePreviewLabel::viewModeChanged);
    if (operation == QLatin1String("zoomIn"))
        canvas.label.zoomIn();
    else if (operation == QLatin1String("zoomOut"))
        canvas.label.zoomOut();
    else
        canvas.label.setCustomScale(operation.section(QLatin1Char(':'), 1).toDouble(), anchor);

    QVERIFY(qFuzzyCompare(canvas.label.currentScale(), expectedScale));
    QVERIFY(!canvas.label.isFitToWindow());
    // The signal is expected once even in the rows that already start at a custom scale: it
    // reports the mode after an operation, not just a switch between modes.
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).toBool(), false);
    const QPointF after = canvas.imagePointUnder(anchor);
    QVERIFY2(std::hypot(after.x() - before.x(), after.y() - before.y()) < 1e-6,
             qPrintable(QStringLiteral("before %1,%2 after %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
}

void TestImagePreviewLabel::scaleClamps_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("expected");
    // Custom scales are limited to the range 0.05 to 8. Values outside it are moved to the nearer
    // limit instead of being refused, and both the stored custom scale and the scale in use must
    // show the limited value.
    QTest::newRow("above the maximum") << 20.0 << 8.0;
    QTest::newRow("below the minimum") << 0.01 << 0.05;
    QTest::newRow("inside") << 3.0 << 3.0;
}

void TestImagePreviewLabel::scaleClamps()
{
    QFETCH(double, requested);
    QFETCH(double, expected);
    Canvas canvas(QSize(800, 600), solid(400, 300, Qt::gray));
    canvas.label.setCustomScale(requested, QPointF(10, 10));
    QCOMPARE(canvas.label.customScale(), expected);
    QCOMPARE(canvas.label.currentScale(), expected);
}

void TestImagePreviewLabel::panBounds_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("turns");
    QTest::addColumn<QPointF>("wanted");
    QTest::addColumn<QPointF>("expected");

    // The limit on each axis is half of what overhangs the widget. At 0.25 the image measures 1000
    // x 750 in 800 x 600, so the pan may reach (1000 - 800) / 2 = 100 and (750 - 600) / 2 = 75 in
    // either direction.
    QTest::newRow("clamped to both bounds") << 0.25 << 0 << QPointF(500, -500) << QPointF(100, -75);
    QTest::newRow("inside the bounds") << 0.25 << 0 << QPointF(-40, 30) << QPointF(-40, 30);
    QTest::newRow("image no larger than the widget") << 0.2 << 0 << QPointF(30, 30) << QPointF(0, 0);
    // After a quarter turn the shown size is 750 x 1000. The width fits within 800, so the
    // horizontal pan is forced to 0, while the height allows (1000 - 600) / 2 = 200.
    QTest::newRow("turned image: only the long axis pans") << 0.25 << 1 << QPointF(300, 300) << QPointF(0, 200);
}

void TestImagePreviewLabel::panBounds()
{
    QFETCH(double, scale);
    QFETCH(int, turns);
    QFETCH(QPointF, wanted);
    QFETCH(QPointF, expected);

    Canvas canvas(QSize(800, 600), sized(4000, 3000));
    for (int i = 0; i < turns; ++i)
        canvas.label.rotateRight();
    canvas.label.setCustomScale(scale, QPointF(399, 299));
    QCOMPARE(canvas.label.constrainedPanOffset(wanted), expected);
}

void TestImagePreviewLabel::modeTransitions()
{
    Canvas canvas(QSize(800, 600), sized(4000, 3000));
    QSignalSpy modes(&canvas.label, &ImagePreviewLabel::viewModeChanged);

    canvas.label.actualSize();
    QVERIFY(!canvas.label.isFitToWindow());
    QCOMPARE(canvas.label.currentScale(), 1.0);
    QCOMPARE(canvas.label.panOffset(), QPointF(0, 0));

    // At 1:1 the limits are 1600 and 1200, so this pan is a valid one. It is set to make the
    // following return to fit mode prove that the offset is cleared.
    canvas.label.setPanOffset(QPointF(300, 200));
    canvas.label.toggleFitActual(); // custom -> fit
    QVERIFY(canvas.label.isFitToWindow());
    QCOMPARE(canvas.label.panOffset(), QPointF(0, 0));
    canvas.label.toggleFitActual(); // fit -> 1:1
    QVERIFY(!canvas.label.isFitToWindow());

    canvas.label.fitToWindow();
    // Rotation wraps within 0 to 270: left from 0 gives 270, the first right turn comes back to 0
    // and the second gives 90.
    canvas.label.rotateLeft();
    QCOMPARE(canvas.label.rotation(), 270);
    canvas.label.rotateRight();
    canvas.label.rotateRight();
    QCOMPARE(canvas.label.rotation(), 90);

    // The entries follow the calls above: actualSize, two toggles, fitToWindow, then three
    // rotations. Rotating reports fit mode again even though the view is already fitted, whereas
    // setPanOffset adds no entry.
    const QList<bool> expected = {false, true, false, true, true, true, true};
    QCOMPARE(modes.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(modes.at(i).at(0).toBool(), expected.at(i));
}

void TestImagePreviewLabel::operationsNeedAnImage()
{
    Canvas canvas(QSize(800, 600));
    QSignalSpy modes(&canvas.label, &ImagePreviewLabel::viewModeChanged);
    // None of these calls may leave a trace on an empty canvas. A scale or rotation stored now
    // would otherwise turn up later on an image it was never chosen for.
    canvas.label.actualSize();
    canvas.label.toggleFitActual();
    canvas.label.rotateLeft();
    canvas.label.rotateRight();
    canvas.label.zoomIn();
    canvas.label.setCustomScale(3, QPointF(1, 1));
    canvas.label.restoreViewState(QJsonObject{{"fit", false}, {"scale", 2.0}});
    QCOMPARE(modes.count(), 0);
    QVERIFY(canvas.label.isFitToWindow());
    QCOMPARE(canvas.label.rotation(), 0);
    QCOMPARE(canvas.label.customScale(), 1.0);

    // Fit works without an image.
    canvas.label.fitToWindow();
    QCOMPARE(modes.count(), 1);
}

void TestImagePreviewLabel::actualSizeUsesSourceScale_data()
{
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<double>("sourceWidth");
    QTest::addColumn<double>("expected");
    // A large file may be decoded at reduced size. With 1000 pixels decoded from a source 4000
    // wide, showing the source at 1:1 needs a scale of 4000 / 1000 = 4. A source narrower than the
    // decoded image would give 0.5, which is raised to 1.
    QTest::newRow("reduced decode") << 1000 << 4000.0 << 4.0;
    QTest::newRow("full decode") << 1000 << 1000.0 << 1.0;
    QTest::newRow("never below 1") << 1000 << 500.0 << 1.0;
}

void TestImagePreviewLabel::actualSizeUsesSourceScale()
{
    QFETCH(int, imageWidth);
    QFETCH(double, sourceWidth);
    QFETCH(double, expected);
    Canvas canvas(QSize(800, 600), solid(imageWidth, imageWidth * 3 / 4, Qt::gray));
    // The source width has to be set after the image it belongs to, since setting an image
    // discards it. The second half of the test relies on this: the same picture set again without
    // a source width is back at 1.0.
    canvas.label.setActualSizeScale(sourceWidth);
    canvas.label.actualSize();
    QCOMPARE(canvas.label.currentScale(), expected);

    // A new image resets the 1:1 scale.
    canvas.label.setImage(solid(imageWidth, imageWidth * 3 / 4, Qt::gray));
    canvas.label.actualSize();
    QCOMPARE(canvas.label.currentScale(), 1.0);
}

void TestImagePreviewLabel::rotationGeometry()
{
    Canvas canvas(QSize(800, 600), sized(4000, 3000));
    canvas.label.setCustomScale(0.5, QPointF(10, 10));
    canvas.label.setPanOffset(QPointF(100, 100));
    QSignalSpy modes(&canvas.label, &ImagePreviewLabel::viewModeChanged);
    canvas.label.rotateRight();
    QCOMPARE(canvas.label.rotatedImageSize(), QSize(3000, 4000));
    QVERIFY(canvas.label.isFitToWindow());
    QCOMPARE(canvas.label.panOffset(), QPointF(0, 0));
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).toBool(), true);

    // The image's top-left pixel lands at the display rectangle's top-right corner.
    const QRectF display = canvas.label.imageDisplayRect();
    // The fitted, turned image occupies (175, 0, 450, 600), so image point (0, 0) must land at
    // (625, 0). QRectF::right() is x plus width, without the one-pixel difference that QRect has,
    // so the edges can be compared directly.
    const QPointF topLeft = canvas.label.imageToDisplayTransform().map(QPointF(0, 0));
    QVERIFY(qAbs(topLeft.x() - display.right()) < 1e-9);
    QVERIFY(qAbs(topLeft.y() - display.top()) < 1e-9);
    const QRectF mapped = canvas.label.imageToDisplayTransform().mapRect(QRectF(0, 0, 4000, 3000));
    QVERIFY(qAbs(mapped.left() - display.left()) < 1e-9 && qAbs(mapped.bottom() - display.bottom()) < 1e-9);
}

void TestImagePreviewLabel::rotationPixels_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<QString>("corner"); // where the red top-left pixel of the image is drawn
    QTest::newRow("0") << 0 << "topLeft";
    QTest::newRow("90") << 1 << "topRight";
    QTest::newRow("180") << 2 << "bottomRight";
    QTest::newRow("270") << 3 << "bottomLeft";
}

void TestImagePreviewLabel::rotationPixels()
{
    QFETCH(int, turns);
    QFETCH(QString, corner);

    // 3 x 2 pixels: red, green, blue on top; yellow, magenta, cyan below.
    QImage tiny(3, 2, QImage::Format_RGB32);
    const QColor colours[2][3] = {{Qt::red, Qt::green, Qt::blue}, {Qt::yellow, Qt::magenta, Qt::cyan}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            tiny.setPixelColor(x, y, colours[y][x]);

    Canvas canvas(QSize(300, 300), tiny);
    for (int i = 0; i < turns; ++i)
        canvas.label.rotateRight();
    // At scale 8 each image pixel becomes an 8 x 8 block, large enough to sample away from its
    // blended edges. This must follow the turns, as each of them drops the view back to fit mode,
    // where the image is only 3 x 2 pixels.
    canvas.label.setCustomScale(8, QPointF(150, 150));
    const QImage grab = canvas.label.grab().toImage();
    const QTransform toDisplay = canvas.label.imageToDisplayTransform();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Adding 0.5 aims at the middle of the image pixel, and so at the middle of its block
            // after scaling.
            const QPoint at = toDisplay.map(QPointF(x + 0.5, y + 0.5)).toPoint();
            const QColor got = grab.pixelColor(at);
            QVERIFY2(near(got, colours[y][x], 40), describe(got, colours[y][x]).constData());
        }
    }
    const QRectF display = canvas.label.imageDisplayRect();
    // This check doesn't use the transform, so a transform and a painting that were wrong in the
    // same way can't hide each other. The inset of 4 is half a block, which puts the sample in the
    // middle of the corner pixel.
    const QPointF inset(corner.contains(QLatin1String("Right")) ? display.right() - 4 : display.left() + 4,
                        corner.startsWith(QLatin1String("bottom")) ? display.bottom() - 4 : display.top() + 4);
    const QColor atCorner = grab.pixelColor(inset.toPoint());
    QVERIFY2(near(atCorner, Qt::red, 40), describe(atCorner, Qt::red).constData());
}

void TestImagePreviewLabel::displayRectForImageRect()
{
    Canvas canvas(QSize(800, 600), solid(400, 300, Qt::gray));
    // Shown at 1:1 at (200, 150).
    QCOMPARE(canvas.label.displayRectForImageRect(QRect(10, 20, 30, 40)), QRectF(210, 170, 30, 40));
    // Clipped to the image.
    QCOMPARE(canvas.label.displayRectForImageRect(QRect(380, 290, 100, 100)), QRectF(580, 440, 20, 10));
    // A rectangle wholly outside the image gives a null result, not an empty strip at the image's
    // edge.
    QVERIFY(canvas.label.displayRectForImageRect(QRect(500, 500, 10, 10)).isNull());
    // The turned image is shown 300 x 400 at (250, 100). Image x now runs downwards and image y
    // runs left from the right edge at 550, so a rectangle 10 wide and 20 high becomes 20 wide and
    // 10 high, starting at x = 530.
    canvas.label.rotateRight();
    // Turned: image (0,0,10,20) lies along the top right.
    QCOMPARE(canvas.label.displayRectForImageRect(QRect(0, 0, 10, 20)),
             QRectF(250 + 300 - 20, 100, 20, 10));
}

void TestImagePreviewLabel::viewStateRoundTrip()
{
    Canvas source(QSize(800, 600), sized(4000, 3000));
    source.label.rotateRight();
    source.label.setCustomScale(0.5, QPointF(100, 100));
    // At 0.5 the turned image is 1500 x 2000, which allows a pan of 350 by 700. The offset (120,
    // -80) passes unchanged, so the restored state is compared with real, nonzero pan values.
    source.label.setPanOffset(source.label.constrainedPanOffset(QPointF(120, -80)));
    const QJsonObject state = source.label.viewState();
    // QJsonObject returns its keys sorted, so the list doesn't depend on the order in which they
    // were inserted.
    QCOMPARE(state.keys(), QStringList({"fit", "rotation", "scale", "x", "y"}));
    QCOMPARE(state.value("fit").toBool(), false);
    QCOMPARE(state.value("rotation").toInt(), 90);
    QCOMPARE(state.value("scale").toDouble(), 0.5);

    Canvas target(QSize(800, 600), sized(4000, 3000));
    QSignalSpy modes(&target.label, &ImagePreviewLabel::viewModeChanged);
    target.label.restoreViewState(state);
    QCOMPARE(target.label.viewState(), state);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).toBool(), false);

    // In fit mode the last custom scale is still reported.
    target.label.fitToWindow();
    QCOMPARE(target.label.viewState().value("scale").toDouble(), 0.5);
    QCOMPARE(target.label.viewState().value("fit").toBool(), true);
}

void TestImagePreviewLabel::restoreViewState_data()
{
    QTest::addColumn<QJsonObject>("state");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QPointF>("pan");

    // A missing key takes its default: fit mode on, scale 1, no rotation and no pan.
    QTest::newRow("empty object means fit") << QJsonObject() << true << 1.0 << 0 << QPointF(0, 0);
    QTest::newRow("rotation not a quarter turn")
        << QJsonObject{{"fit", true}, {"rotation", 45}} << true << 1.0 << 0 << QPointF(0, 0);
    // A rotation that isn't one of the accepted quarter turns falls back to 0; -90 is not
    // converted to 270.
    QTest::newRow("negative rotation") << QJsonObject{{"rotation", -90}} << true << 1.0 << 0 << QPointF(0, 0);
    // Without a "fit" key the view is fitted and the pan stays at zero, but the scale of 2 is
    // still remembered as the custom scale and the half turn is applied.
    QTest::newRow("missing fit ignores x and y")
        << QJsonObject{{"scale", 2.0}, {"x", 50.0}, {"y", 60.0}, {"rotation", 180}} << true << 2.0 << 180
        << QPointF(0, 0);
    QTest::newRow("scale clamped high") << QJsonObject{{"fit", false}, {"scale", 100.0}} << false << 8.0 << 0
                                        << QPointF(0, 0);
    QTest::newRow("scale clamped low") << QJsonObject{{"fit", false}, {"scale", 0.001}} << false << 0.05 << 0
                                       << QPointF(0, 0);
    // The saved pan is limited against the canvas as it is now. At 0.25 in 800 x 600 the limits
    // are 100 and 75, so a state saved in another window size can't push the image out of reach.
    QTest::newRow("pan clamped to the bounds")
        << QJsonObject{{"fit", false}, {"scale", 0.25}, {"x", 900.0}, {"y", -900.0}} << false << 0.25 << 0
        << QPointF(100, -75);
    QTest::newRow("pan inside the bounds")
        << QJsonObject{{"fit", false}, {"scale", 1.0}, {"x", 30.5}, {"y", -12.0}} << false << 1.0 << 0
        << QPointF(30.5, -12);
    // Values of the wrong JSON type count as missing, so the string "90" doesn't rotate the image.
    QTest::newRow("values of the wrong type")
        << QJsonObject{{"fit", "no"}, {"scale", "big"}, {"rotation", "90"}} << true << 1.0 << 0 << QPointF(0, 0);
}

void TestImagePreviewLabel::restoreViewState()
{
    QFETCH(QJsonObject, state);
    QFETCH(bool, fit);
    QFETCH(double, scale);
    QFETCH(int, rotation);
    QFETCH(QPointF, pan);

    Canvas canvas(QSize(800, 600), sized(4000, 3000));
    // Starting from a scale of 3 and a quarter turn makes the defaults visible: a restore that
    // skipped missing keys would keep these values and fail the rows that expect 1.0 and 0.
    canvas.label.setCustomScale(3, QPointF(1, 1));
    canvas.label.rotateRight();
    QSignalSpy modes(&canvas.label, &ImagePreviewLabel::viewModeChanged);
    canvas.label.restoreViewState(state);
    QCOMPARE(canvas.label.isFitToWindow(), fit);
    QCOMPARE(canvas.label.customScale(), scale);
    QCOMPARE(canvas.label.rotation(), rotation);
    QCOMPARE(canvas.label.panOffset(), pan);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).toBool(), fit);
}

void TestImagePreviewLabel::setImageResetsItemState()
{
    Canvas canvas(QSize(800, 600), sized(4000, 3000));
    canvas.label.setCustomScale(2, QPointF(1, 1));
    canvas.label.rotateRight();
    // The scale is set a second time because the rotation has just returned the view to fit mode.
    // The new image therefore replaces a view that is both turned and at a custom scale.
    canvas.label.setCustomScale(2, QPointF(1, 1));
    canvas.label.setOcrLines({OcrLine{QRect(10, 10, 400, 50), QStringLiteral("text"), 0.9f}});
    canvas.label.selectAllText();
    // The scaling source, the motion frame and the new image each have their own colour, so the
    // centre pixel read at the end tells which of them was painted.
    canvas.label.setScalingSource(solid(100, 75, Qt::red));
    canvas.label.setMotionFrame(solid(100, 75, Qt::blue));
    canvas.label.setAnimationMenuState(true, true);
    canvas.label.setImageLoading(true);

    QSignalSpy modes(&canvas.label, &ImagePreviewLabel::viewModeChanged);
    canvas.label.setImage(solid(640, 480, Qt::green));
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).toBool(), true);
    QVERIFY(canvas.label.isFitToWindow());
    QCOMPARE(canvas.label.rotation(), 0);
    QCOMPARE(canvas.label.customScale(), 1.0);
    QCOMPARE(canvas.label.panOffset(), QPointF(0, 0));
    QVERIFY(canvas.label.ocrLines().isEmpty());
    QCOMPARE(canvas.label.selectionAnchor(), -1);
    QCOMPARE(canvas.label.selectionCursor(), -1);
    QVERIFY(!canvas.label.isImageLoading());
    QCOMPARE(canvas.label.image().size(), QSize(640, 480));
    // The still is painted again, not the motion frame.
    const QColor centre = canvas.label.grab().toImage().pixelColor(400, 300);
    QVERIFY2(near(centre, Qt::green), describe(centre, Qt::green).constData());
}

void TestImagePreviewLabel::replaceImagePreservingView()
{
    Canvas canvas(QSize(800, 600), sized(4000, 3000));
    canvas.label.rotateRight();
    canvas.label.setCustomScale(0.5, QPointF(100, 100));
    canvas.label.setPanOffset(canvas.label.constrainedPanOffset(QPointF(50, 50)));
    const QVector<OcrLine> lines = {OcrLine{QRect(10, 10, 400, 50), QStringLiteral("text"), 0.5f}};
    canvas.label.setOcrLines(lines);
    canvas.label.selectAllText();
    const QJsonObject state = canvas.label.viewState();

    QSignalSpy modes(&canvas.label, &ImagePreviewLabel::viewModeChanged);
    // A picture of the same size counts as another version of the same item. Zoom, rotation, pan
    // and OCR lines stay valid for it and no mode signal is sent, but the text selection is
    // dropped. The four character boxes are those of "text".
    canvas.label.replaceImagePreservingView(solid(4000, 3000, Qt::red));
    QCOMPARE(canvas.label.viewState(), state);
    QCOMPARE(canvas.label.ocrLines().size(), 1);
    QCOMPARE(canvas.label.characterBoxes().size(), 4);
    QCOMPARE(canvas.label.selectionAnchor(), -1);
    QCOMPARE(modes.count(), 0);

    // Another size is a new item.
    canvas.label.replaceImagePreservingView(solid(300, 200, Qt::red));
    QVERIFY(canvas.label.isFitToWindow());
    QCOMPARE(canvas.label.rotation(), 0);
    QVERIFY(canvas.label.ocrLines().isEmpty());
    QCOMPARE(modes.count(), 1);
}

void TestImagePreviewLabel::firstImagePaintedOncePerImage()
{
    Canvas canvas(QSize(400, 300));
    QSignalSpy painted(&canvas.label, &ImagePreviewLabel::firstImagePainted);
    // grab() runs a paint event even here, so this shows that painting an empty canvas doesn't use
    // up the signal.
    canvas.label.grab();
    QCOMPARE(painted.count(), 0); // nothing shown

    canvas.label.setImage(solid(100, 100, Qt::red));
    canvas.label.grab();
    canvas.label.grab();
    QCOMPARE(painted.count(), 1);

    // A replacement of the same size doesn't arm the signal again; only setImage() does, as the
    // last step shows. A listener can thus count on one signal per item, not per decoded version.
    canvas.label.replaceImagePreservingView(solid(100, 100, Qt::blue));
    canvas.label.grab();
    QCOMPARE(painted.count(), 1);

    canvas.label.setImage(solid(100, 100, Qt::green));
    canvas.label.grab();
    QCOMPARE(painted.count(), 2);
}

void TestImagePreviewLabel::svgData()
{
    Canvas canvas(QSize(400, 300), solid(100, 100, Qt::white));
    // The raster image is white and the SVG red, so the centre pixel reveals which one is drawn.
    // The SVG has priority while it is loaded.
    canvas.label.setSvgData("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                            "<rect width='100' height='100' fill='#ff0000'/></svg>");
    QVERIFY(canvas.label.hasSvgRenderer());
    const QColor centre = canvas.label.grab().toImage().pixelColor(200, 150);
    QVERIFY2(near(centre, Qt::red), describe(centre, Qt::red).constData());

    // Data that can't be parsed also removes the previous renderer, so the canvas falls back to
    // the raster image and doesn't go on showing the old SVG.
    canvas.label.setSvgData("not an svg");
    QVERIFY(!canvas.label.hasSvgRenderer());
    const QColor raster = canvas.label.grab().toImage().pixelColor(200, 150);
    QVERIFY2(near(raster, Qt::white), describe(raster, Qt::white).constData());

    canvas.label.setSvgData("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
    QVERIFY(canvas.label.hasSvgRenderer());
    canvas.label.setImage(solid(100, 100, Qt::white));
    QVERIFY(!canvas.label.hasSvgRenderer());
}

void TestImagePreviewLabel::checkerKeepsSquareSize()
{
    const QColor light(QStringLiteral("#f4f4f4"));
    const QColor dark(QStringLiteral("#dcdcdc"));
    const double scales[] = {1.0, 3.0, 0.37};
    for (double scale : scales) {
        QImage target(64, 64, QImage::Format_RGB32);
        target.fill(Qt::black);
        QPainter painter(&target);
        painter.scale(scale, scale);
        QPainterPath path;
        // Dividing by the scale makes the path cover 40 x 40 device pixels at each scale, so the
        // same sample points serve all of them and (45, 45) stays outside.
        path.addRect(QRectF(0, 0, 40 / scale, 40 / scale));
        paintTransparencyBackground(painter, path);
        painter.end();
        // Squares of 8 device pixels anchored at the device origin, whatever the world scale.
        QCOMPARE(target.pixelColor(1, 1), dark);
        // A square is dark when its column plus row is even. Pixel (9, 1) is in column 1, row 0,
        // hence light; (17, 1) is in column 2, row 0, hence dark; (30, 38) is in column 3, row 4,
        // hence light.
        QCOMPARE(target.pixelColor(9, 1), light);
        QCOMPARE(target.pixelColor(9, 9), dark);
        QCOMPARE(target.pixelColor(17, 1), dark);
        QCOMPARE(target.pixelColor(30, 38), light);
        // Nothing outside the path.
        QCOMPARE(target.pixelColor(45, 45), QColor(Qt::black));
    }
}

void TestImagePreviewLabel::transparentImageShowsChecker()
{
    QImage clear(100, 100, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    Canvas canvas(QSize(300, 300), clear);
    QPalette palette = canvas.label.palette();
    // A black window colour differs from both checker greys, so a checker painted beyond the image
    // would be noticed just above its top edge.
    palette.setColor(QPalette::Window, Qt::black);
    canvas.label.setPalette(palette);
    const QImage grab = canvas.label.grab().toImage();
    // The image sits at (100, 100); checker squares are anchored at the widget origin.
    QCOMPARE(grab.pixelColor(101, 101), QColor("#dcdcdc")); // 101 mod 16 = 5: a dark square
    QCOMPARE(grab.pixelColor(105, 97), QColor(Qt::black));  // outside the image
    QCOMPARE(grab.pixelColor(109, 101), QColor("#f4f4f4"));

    // An opaque image gets no checker.
    canvas.label.setImage(solid(100, 100, Qt::blue));
    QCOMPARE(canvas.label.grab().toImage().pixelColor(101, 101), QColor(Qt::blue));
}

void TestImagePreviewLabel::motionFramePaintedInPlace()
{
    Canvas canvas(QSize(400, 400), solid(200, 100, Qt::red));
    QPalette palette = canvas.label.palette();
    palette.setColor(QPalette::Window, Qt::black);
    canvas.label.setPalette(palette);
    // A square frame is fitted inside the 200 x 100 image rectangle (at 100,150) and centred: 100 x 100 at
    // x 150; the rest of the image rectangle shows the window colour.
    canvas.label.setMotionFrame(solid(50, 50, Qt::green));
    const QImage grab = canvas.label.grab().toImage();
    QCOMPARE(grab.pixelColor(200, 200), QColor(Qt::green));
    // This point is inside the image rectangle but left of the frame, which spans x 150 to 250.
    // Black here means that the still isn't painted underneath, where it would show as red bars
    // beside the frame.
    QCOMPARE(grab.pixelColor(120, 200), QColor(Qt::black));
    // A null frame ends the motion display and brings the still back.
    canvas.label.setMotionFrame(QImage());
    QCOMPARE(canvas.label.grab().toImage().pixelColor(120, 200), QColor(Qt::red));
}

void TestImagePreviewLabel::slideFrame()
{
    Canvas canvas(QSize(800, 600));
    QPalette palette = canvas.label.palette();
    palette.setColor(QPalette::Window, QColor(10, 20, 30));
    canvas.label.setPalette(palette);

    const QImage empty = canvas.label.slideFrame();
    // The snapshot's long side is 2048 whatever the widget's size, and the other follows its
    // aspect ratio: 2048 * 600 / 800 = 1536. An empty canvas still yields a full frame in the
    // window colour.
    QCOMPARE(empty.size(), QSize(2048, 1536));
    QCOMPARE(empty.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(empty.pixelColor(1000, 700), QColor(10, 20, 30));

    canvas.label.setImage(solid(400, 300, Qt::red));
    const QImage frame = canvas.label.slideFrame();
    QCOMPARE(frame.size(), QSize(2048, 1536));
    // The image covers the middle half of the view: (200..600, 150..450) of 800 x 600.
    QCOMPARE(frame.pixelColor(1024, 768), QColor(Qt::red));
    // One widget pixel is 2.56 frame pixels here, so the image spans x 512 to 1536 and y 384 to
    // 1152. The point (400, 300) lies outside it and shows the background.
    QCOMPARE(frame.pixelColor(400, 300), QColor(10, 20, 30));

    // Tall views keep their aspect ratio with the long side at 2048.
    canvas.label.resize(300, 600);
    QCOMPARE(canvas.label.slideFrame().size(), QSize(1024, 2048));

    // A motion frame replaces the still; selection, OCR boxes and detail are not part of the frame.
    canvas.label.resize(800, 600);
    canvas.label.setMotionFrame(solid(40, 30, Qt::blue));
    QCOMPARE(canvas.label.slideFrame().pixelColor(1024, 768), QColor(Qt::blue));
}

void TestImagePreviewLabel::slideFrameOfHiddenCanvasUsesScalingSource()
{
    Canvas canvas(QSize(1000, 500), solid(4000, 2000, Qt::red));
    // The scaling source is a smaller copy with the same proportions. Its different colour shows
    // that the snapshot is drawn from it and not from the 4000 x 2000 image.
    canvas.label.setScalingSource(solid(1000, 500, Qt::green));
    QVERIFY(!canvas.label.isVisible());
    const QImage frame = canvas.label.slideFrame();
    QCOMPARE(frame.size(), QSize(2048, 1024));
    QCOMPARE(frame.pixelColor(1024, 512), QColor(Qt::green));
}

void TestImagePreviewLabel::overlayResetTriggers()
{
    Canvas canvas(QSize(800, 600), solid(400, 300, Qt::gray));
    ImageSlideOverlay *overlay = canvas.label.slideOverlay();
    QCOMPARE(overlay->parentWidget(), &canvas.label);
    QVERIFY(!overlay->isVisible());
    QVERIFY(canvas.label.slideOverlay() == overlay);

    int requests = 0;
    // The provider counts requests but never replies, so no neighbour image can arrive and change
    // the overlay during the test.
    overlay->neighborProvider = [&requests](int, const ImageSlideOverlay::NeighborReply &) { ++requests; };
    // A swipe takes two events: the first opens the gesture and the second moves it further to one
    // side. The overlay must accept both and then hold a snapshot, which gives each reset below
    // something to clear.
    auto startSwipe = [&] {
        QWheelEvent begin = wheelEvent(QPointF(100, 100), QPoint(-5, 0), QPoint(), Qt::ScrollBegin);
        QVERIFY(overlay->wheel(&begin, true));
        QWheelEvent update = wheelEvent(QPointF(100, 100), QPoint(-40, 0), QPoint(), Qt::ScrollUpdate);
        QVERIFY(overlay->wheel(&update, true));
        QVERIFY(!overlay->currentFrame().isNull());
    };

    startSwipe();
    // The snapshot came from the canvas.
    QCOMPARE(overlay->currentFrame().size(), QSize(2048, 1536));
    // Each trigger needs its own swipe, since the one before has already cleared the frame.
    // sendEvent() delivers synchronously, so the frame can be checked right after it.
    canvas.label.zoomIn();
    QVERIFY(overlay->currentFrame().isNull());

    startSwipe();
    canvas.label.resize(700, 500);
    QResizeEvent resize(QSize(700, 500), QSize(800, 600)); // a hidden widget gets no resize event of its own
    QCoreApplication::sendEvent(&canvas.label, &resize);
    QVERIFY(overlay->currentFrame().isNull());

    startSwipe();
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&canvas.label, &deactivate);
    QVERIFY(overlay->currentFrame().isNull());

    startSwipe();
    canvas.label.setImage(solid(400, 300, Qt::gray));
    QVERIFY(overlay->currentFrame().isNull());
    // Four swipes were started, so at least four requests are due. Further ones are allowed,
    // because an overlay may ask for more than one neighbour per swipe.
    QVERIFY(requests >= 4);
}

void TestImagePreviewLabel::grabs()
{
    // The pictures are written out for viewing; the test itself only requires that each can be
    // saved. They cover a fitted photo, the checker behind a transparent image, a turned photo and
    // the empty canvas.
    Canvas fitted(QSize(800, 560), photo(3000, 2000));
    QVERIFY(saveScreen(fitted.label.grab(), QStringLiteral("canvas-fitted-photo")));

    Canvas transparent(QSize(600, 450), transparentImage(400, 300));
    transparent.label.setCustomScale(1.2, QPointF(300, 225));
    QVERIFY(saveScreen(transparent.label.grab(), QStringLiteral("canvas-transparent-checker")));

    Canvas rotated(QSize(800, 560), photo(3000, 2000));
    rotated.label.rotateRight();
    QVERIFY(saveScreen(rotated.label.grab(), QStringLiteral("canvas-rotated-right")));

    Canvas empty(QSize(600, 400));
    QVERIFY(saveScreen(empty.label.grab(), QStringLiteral("canvas-empty-hint")));
}

QTEST_MAIN(TestImagePreviewLabel)
#include "tst_imagepreviewlabel.moc"
