/*
 * Checks ColorPlane on its own, both as the saturation and brightness plane and as the hue strip.
 * Counted gives the widget a fixed size, so a pixel position maps to a known value, and counts its
 * change callbacks. The tests send presses, drags and keys, then compare hue, saturation, value
 * and the count; the last one grabs the widgets and looks at single pixels. Input the widget
 * handles reports once, even when the value is already at its limit, while setters and ignored
 * input report nothing.
 */
#include "settings/colorplane.h"

#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace widget_test;

namespace {

// Colour area 280 x 200 starting at (6, 6).
constexpr int kPlaneWidth = 292;
// The 6 pixel margin on both sides adds 12 to each dimension: 280 + 12 and 200 + 12.
constexpr int kPlaneHeight = 212;

// The callback holds a pointer to this object, so a Counted has to stay where it was built.
struct Counted
{
    ColorPlane plane;
    int calls = 0;
    explicit Counted(bool strip)
        : plane(strip)
    {
        // With the size fixed, x = 146 is (146 - 6) / 280 = 0.5 exactly. The strip gets 26, its
        // maximum height.
        plane.setFixedSize(kPlaneWidth, strip ? 26 : kPlaneHeight);
        plane.setOnChanged([this] { ++calls; });
    }
};

} // namespace

// Slots ending in _data supply the rows for the test they are named after.
class TestColorPlane : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction_data();
    void construction();
    void planePick_data();
    void planePick();
    void stripPick_data();
    void stripPick();
    void dragFollowsHeldLeftButton();
    void otherButtonsAndBareMovesIgnored();
    void pressTakesFocus();
    void keys_data();
    void keys();
    void settersDoNotReport();
    void paintsPlaneStripAndFocus();

private:
    QTemporaryDir m_settingsDir;
};

void TestColorPlane::initTestCase()
{
    isolateSettings(m_settingsDir.path());
    viewer_theme::modeStorage() = QStringLiteral("dark");
    // A clearly blue accent: paintsPlaneStripAndFocus() tells the focus frame by how far blue
    // exceeds red.
    viewer_theme::accentStorage() = QColor(QStringLiteral("#528bdf"));
}

// The strip's height is pinned at 26 from both sides, while the plane may grow without limit.
void TestColorPlane::construction_data()
{
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<int>("maximumHeight");
    QTest::addColumn<QString>("accessible");
    QTest::newRow("plane") << false << QSize(280, 200) << QWIDGETSIZE_MAX << "Saturation and brightness";
    QTest::newRow("strip") << true << QSize(280, 26) << 26 << "Hue";
}

void TestColorPlane::construction()
{
    QFETCH(bool, strip);
    QFETCH(QSize, minimum);
    QFETCH(int, maximumHeight);
    QFETCH(QString, accessible);
    ColorPlane plane(strip);
    QCOMPARE(plane.isHueStrip(), strip);
    QCOMPARE(plane.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(plane.cursor().shape(), Qt::CrossCursor);
    QCOMPARE(plane.minimumSize(), minimum);
    QCOMPARE(plane.maximumHeight(), maximumHeight);
    QCOMPARE(plane.accessibleName(), accessible);
    // A new widget stands at hue 0, saturation 0 and value 1, which is white. Tests that expect no
    // change compare with these.
    QCOMPARE(plane.hue(), 0.0);
    QCOMPARE(plane.saturation(), 0.0);
    QCOMPARE(plane.value(), 1.0);
}

// Saturation grows to the right and value grows upwards. For the quarter row, (76 - 6) / 280 =
// 0.25 and 1 - (156 - 6) / 200 = 0.25. Points outside the colour area, in the margin or beyond the
// widget, take the nearest edge.
void TestColorPlane::planePick_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::newRow("top left corner") << QPoint(6, 6) << 0.0 << 1.0;
    QTest::newRow("top right corner") << QPoint(286, 6) << 1.0 << 1.0;
    QTest::newRow("bottom left corner") << QPoint(6, 206) << 0.0 << 0.0;
    QTest::newRow("bottom right corner") << QPoint(286, 206) << 1.0 << 0.0;
    QTest::newRow("centre") << QPoint(146, 106) << 0.5 << 0.5;
    QTest::newRow("quarter") << QPoint(76, 156) << 0.25 << 0.25;
    QTest::newRow("margin above left clamps") << QPoint(1, 1) << 0.0 << 1.0;
    QTest::newRow("margin below right clamps") << QPoint(291, 211) << 1.0 << 0.0;
    QTest::newRow("far outside clamps") << QPoint(900, -300) << 1.0 << 1.0;
}

void TestColorPlane::planePick()
{
    QFETCH(QPoint, point);
    QFETCH(double, saturation);
    QFETCH(double, value);
    Counted c(false);
    // A hue other than the default shows that picking on the plane leaves it alone.
    c.plane.setHue(0.4);
    QTest::mousePress(&c.plane, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(c.plane.saturation(), saturation);
    QCOMPARE(c.plane.value(), value);
    QCOMPARE(c.plane.hue(), 0.4);
    QCOMPARE(c.calls, 1);
}

// The hue ends at 359/360 because a full turn would be the same red as 0, and the marker's
// position could no longer be told from the colour.
void TestColorPlane::stripPick_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("hue");
    QTest::newRow("left end") << 6 << 0.0;
    QTest::newRow("middle") << 146 << 0.5;
    QTest::newRow("left of the area clamps") << -40 << 0.0;
    QTest::newRow("right end stops short of a full turn") << 286 << 359.0 / 360.0;
    QTest::newRow("right of the area stops short of a full turn") << 600 << 359.0 / 360.0;
}

void TestColorPlane::stripPick()
{
    QFETCH(int, x);
    QFETCH(double, hue);
    Counted c(true);
    // 13 is half the strip's height; only x decides the hue.
    QTest::mousePress(&c.plane, Qt::LeftButton, Qt::NoModifier, QPoint(x, 13));
    QCOMPARE(c.plane.hue(), hue);
    QCOMPARE(c.calls, 1);
}

// A drag goes on outside the widget as long as the left button is held, with the position clamped
// to the strip's end.
void TestColorPlane::dragFollowsHeldLeftButton()
{
    Counted c(true);
    c.plane.show();
    QTest::mousePress(&c.plane, Qt::LeftButton, Qt::NoModifier, QPoint(6, 13));
    QCOMPARE(c.plane.hue(), 0.0);
    // Moves carry the held button; positions are rounded before picking (146.4 -> 146).
    sendMouse(&c.plane, QEvent::MouseMove, c.plane.mapToGlobal(QPoint(146, 13)), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(c.plane.hue(), 0.5);
    sendMouse(&c.plane, QEvent::MouseMove, c.plane.mapToGlobal(QPoint(2000, 13)), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(c.plane.hue(), 359.0 / 360.0);
    // One for the press and one for each of the two moves.
    QCOMPARE(c.calls, 3);
}

// Neither a press nor a move counts unless the left button is involved, and a right press must not
// start a drag for the move that follows.
void TestColorPlane::otherButtonsAndBareMovesIgnored()
{
    Counted c(false);
    c.plane.show();
    QTest::mousePress(&c.plane, Qt::RightButton, Qt::NoModifier, QPoint(146, 106));
    QTest::mousePress(&c.plane, Qt::MiddleButton, Qt::NoModifier, QPoint(146, 106));
    sendMouse(&c.plane, QEvent::MouseMove, c.plane.mapToGlobal(QPoint(146, 106)), Qt::NoButton, Qt::NoButton);
    sendMouse(&c.plane, QEvent::MouseMove, c.plane.mapToGlobal(QPoint(146, 106)), Qt::NoButton, Qt::RightButton);
    QCOMPARE(c.calls, 0);
    QCOMPARE(c.plane.saturation(), 0.0);
    QCOMPARE(c.plane.value(), 1.0);
}

// Puts the focus on a line edit first, so that it is seen to stay there for the right button and
// to leave for the left one.
void TestColorPlane::pressTakesFocus()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *plane = new ColorPlane(false, &window);
    plane->setGeometry(0, 40, kPlaneWidth, kPlaneHeight);
    window.resize(300, 260);
    window.show();
    // hasFocus() is true only in the active window, so the checks below have to wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QVERIFY(other->hasFocus());
    // Sent directly (not as a spontaneous click, which Qt itself turns into click focus): the plane's own
    // handling takes the focus for the left button only.
    const QPoint global = plane->mapToGlobal(QPoint(50, 50));
    sendMouse(plane, QEvent::MouseButtonPress, global, Qt::RightButton, Qt::RightButton);
    QVERIFY(other->hasFocus());
    sendMouse(plane, QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(plane->hasFocus());
}

void TestColorPlane::keys_data()
{
    QTest::addColumn<bool>("strip");
    QTest::addColumn<double>("startHue");
    QTest::addColumn<double>("startSaturation");
    QTest::addColumn<double>("startValue");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("calls");
    const double maxHue = 359.0 / 360.0;
    QTest::newRow("plane right") << false << 0.3 << 0.5 << 0.5 << int(Qt::Key_Right) << false << 0.3 << 0.51 << 0.5 << 1;
    QTest::newRow("plane shift right tops out") << false << 0.3 << 0.95 << 0.5 << int(Qt::Key_Right) << true << 0.3 << 1.0 << 0.5 << 1;
    QTest::newRow("plane left at zero stays") << false << 0.3 << 0.0 << 0.5 << int(Qt::Key_Left) << false << 0.3 << 0.0 << 0.5 << 1;
    QTest::newRow("plane shift left") << false << 0.3 << 0.5 << 0.5 << int(Qt::Key_Left) << true << 0.3 << 0.4 << 0.5 << 1;
    QTest::newRow("plane up") << false << 0.3 << 0.5 << 0.5 << int(Qt::Key_Up) << false << 0.3 << 0.5 << 0.51 << 1;
    QTest::newRow("plane up at one stays") << false << 0.3 << 0.5 << 1.0 << int(Qt::Key_Up) << true << 0.3 << 0.5 << 1.0 << 1;
    QTest::newRow("plane shift down bottoms out") << false << 0.3 << 0.5 << 0.05 << int(Qt::Key_Down) << true << 0.3 << 0.5 << 0.0 << 1;
    QTest::newRow("plane other key") << false << 0.3 << 0.5 << 0.5 << int(Qt::Key_A) << false << 0.3 << 0.5 << 0.5 << 0;
    QTest::newRow("strip right") << true << 0.5 << 0.0 << 1.0 << int(Qt::Key_Right) << false << 0.51 << 0.0 << 1.0 << 1;
    QTest::newRow("strip shift right stops short of a turn") << true << 0.95 << 0.0 << 1.0 << int(Qt::Key_Right) << true << maxHue << 0.0 << 1.0 << 1;
    QTest::newRow("strip left at zero stays") << true << 0.005 << 0.0 << 1.0 << int(Qt::Key_Left) << false << 0.0 << 0.0 << 1.0 << 1;
    QTest::newRow("strip up ignored") << true << 0.5 << 0.0 << 1.0 << int(Qt::Key_Up) << false << 0.5 << 0.0 << 1.0 << 0;
    QTest::newRow("strip down ignored") << true << 0.5 << 0.0 << 1.0 << int(Qt::Key_Down) << true << 0.5 << 0.0 << 1.0 << 0;
}

void TestColorPlane::keys()
{
    QFETCH(bool, strip);
    QFETCH(double, startHue);
    QFETCH(double, startSaturation);
    QFETCH(double, startValue);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    QFETCH(int, calls);
    Counted c(strip);
    c.plane.setHue(startHue);
    c.plane.setSaturationValue(startSaturation, startValue);
    QTest::keyClick(&c.plane, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
    // qFuzzyCompare() is relative and would reject a tiny rounding error next to 0, so 1 is added
    // to both sides. The second argument prints the actual value on failure.
    QVERIFY2(qFuzzyCompare(1 + c.plane.hue(), 1 + hue), QByteArray::number(c.plane.hue()));
    QVERIFY2(qFuzzyCompare(1 + c.plane.saturation(), 1 + saturation), QByteArray::number(c.plane.saturation()));
    QVERIFY2(qFuzzyCompare(1 + c.plane.value(), 1 + value), QByteArray::number(c.plane.value()));
    QCOMPARE(c.calls, calls);
}

// Setters stay silent so that an owner can update the plane from its own change handler without
// being called back.
void TestColorPlane::settersDoNotReport()
{
    Counted c(false);
    c.plane.setHue(0.7);
    c.plane.setSaturationValue(0.2, 0.3);
    QCOMPARE(c.calls, 0);
    QCOMPARE(c.plane.hue(), 0.7);
    QCOMPARE(c.plane.saturation(), 0.2);
    QCOMPARE(c.plane.value(), 0.3);
}

void TestColorPlane::paintsPlaneStripAndFocus()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    other->setGeometry(0, 0, 100, 30);
    auto *plane = new ColorPlane(false, &window);
    plane->setGeometry(0, 40, kPlaneWidth, kPlaneHeight);
    auto *strip = new ColorPlane(true, &window);
    strip->setGeometry(0, 260, kPlaneWidth, 26);
    window.resize(kPlaneWidth, 300);
    plane->setHue(0);                       // red
    plane->setSaturationValue(0.5, 0.5);    // marker in the middle
    strip->setHue(0.5);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Takes the focus away from the plane, so that the first pictures are drawn without its focus
    // frame.
    other->setFocus();

    QImage image = plane->grab().toImage();
    QVERIFY(saveScreen(plane->grab(), QStringLiteral("colorplane")));
    // White at the top left, the hue at the top right, black along the bottom.
    QVERIFY2(near(pixel(image, QPoint(14, 7)), QColor(Qt::white), 12), describe(pixel(image, QPoint(14, 7)), Qt::white));
    // At (280, 12) the saturation is 274 / 280 = 0.98 and the value 1 - 6 / 200 = 0.97, so red
    // comes to about 247 and not 255. The tolerance allows for that.
    QVERIFY2(near(pixel(image, QPoint(280, 12)), QColor(Qt::red), 16), describe(pixel(image, QPoint(280, 12)), Qt::red));
    // Two pixels above the area's bottom edge the value is 0.01, which is nearly black.
    QVERIFY2(near(pixel(image, QPoint(146, 204)), QColor(Qt::black), 8), describe(pixel(image, QPoint(146, 204)), Qt::black));
    // The marker: white ring over a black one around (146, 106); its centre shows the plane.
    int lightest = 0;
    int darkest = 255;
    // Walks outwards from the marker's centre, so the rings are found without fixing their exact
    // radii. The plane itself is around lightness 96 here (128, 64, 64), so it can satisfy neither
    // limit below.
    for (int dx = 2; dx <= 8; ++dx) {
        lightest = qMax(lightest, pixel(image, QPoint(146 + dx, 106)).lightness());
        darkest = qMin(darkest, pixel(image, QPoint(146 + dx, 106)).lightness());
    }
    QVERIFY2(lightest > 200 && darkest < 40, QByteArray::number(lightest) + " " + QByteArray::number(darkest));
    // Without focus there is no frame around the colour area.
    const auto accentTinted = [](const QColor &c) { return c.blue() - c.red() > 40; };
    // This point lies in the margin, left of the colour area. The accent has blue 223 and red 82,
    // a difference of 141; half of it blended into a neutral background still leaves about 70,
    // above the limit of 40.
    QVERIFY(!accentTinted(pixel(image, QPoint(1, 100))));

    const QImage stripImage = strip->grab().toImage();
    QVERIFY(saveScreen(strip->grab(), QStringLiteral("colorhuestrip")));
    // The three points stand for hues 0, 1/3 and 5/6: x = 99 gives 93 / 280 = 0.33 and x = 239
    // gives 233 / 280 = 0.83. All are well away from the marker at x = 146.
    QVERIFY(near(pixel(stripImage, QPoint(8, 6 + 3)), QColor(Qt::red), 20));
    QVERIFY(near(pixel(stripImage, QPoint(99, 9)), QColor(Qt::green), 20));
    QVERIFY(near(pixel(stripImage, QPoint(239, 9)), QColor(Qt::magenta), 20));

    // Pressing the exact middle picks the 0.5 and 0.5 already set, so the focus is what changes in
    // the next picture.
    QTest::mousePress(plane, Qt::LeftButton, Qt::NoModifier, QPoint(146, 106));
    QVERIFY(plane->hasFocus());
    image = plane->grab().toImage();
    QVERIFY(saveScreen(plane->grab(), QStringLiteral("colorplane-focus")));
    // The focus frame is in the application's (blue) accent; its 1 px line is anti-aliased over two pixels.
    QVERIFY2(accentTinted(pixel(image, QPoint(1, 100))), qPrintable(pixel(image, QPoint(1, 100)).name()));
}

// The include after this line brings in the meta-object code for the Q_OBJECT class defined above.
QTEST_MAIN(TestColorPlane)
#include "tst_colorplane.moc"
