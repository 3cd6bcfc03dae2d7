/*
 * Draws tool buttons into images and compares single pixels with the expected colours, allowing a
 * small tolerance. Before each test the theme mode, the accent and the cursor are put back to
 * fixed values, because the theme is shared by the whole process. Tests of colours and backgrounds
 * grab buttons that were never shown and set their state directly. Tests of hover bookkeeping need
 * a shown window, real cursor positions and events or signals sent by hand. The last test lays out
 * the program's icon resources in both themes and saves a picture of each.
 */
#include "app/svgtoolbutton.h"

#include "app/viewertheme.h"
#include "widgettesthelpers.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace widget_test;

namespace {

// Geometry of the test button: 40 x 36 with a 22 x 22 icon, so the icon covers (9, 7)..(30, 28) and the
// 28 x 28 hover square (6, 4)..(33, 31).
const QPoint kCentre(20, 18);
// x = 7 lies between the left edge of the hover square at 6 and that of the icon at 9, so this
// pixel shows the background alone.
const QPoint kInsideHoverOutsideIcon(7, 18);
// Lies outside the hover square, so it shows the plain window colour that other pixels are
// compared with.
const QPoint kCorner(1, 1);

} // namespace

class TestSvgToolButton : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void construction();
    void inks_data();
    void inks();
    void neutralFollowsThemeWithoutReload();
    void accentFollowsAccentChanges();
    void accentIconKeepsItsNeutralInk();
    void backgrounds_data();
    void backgrounds();
    void disabledIconIsFaded();
    void unreadableFileKeepsIcon();
    void invalidSvgPaintsOnlyBackground();
    void hiddenWhileHoveredLosesHover();
    void leaveAndActivation();
    void menuCloseResyncsHover();
    void resourceIconsScreens();

private:
    QString fixture(const QString &name, const QByteArray &body);
    QString block(const QByteArray &ink);
    QImage shot(SvgToolButton &button);
    SvgToolButton *shownInWindow(QWidget &window);

    // One folder for the whole run: fixtures of the same name overwrite each other, and the
    // settings are directed here too.
    QTemporaryDir m_dir;
};

void TestSvgToolButton::initTestCase()
{
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

// Writes the theme storage directly. Some tests change mode or accent through setMode and
// saveAccent, and without this reset the next test would start from their values.
void TestSvgToolButton::init()
{
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
    QCursor::setPos(QPoint(790, 590));
}

// Wraps the body in a 24 x 24 drawing, so coordinates in the body run from 0 to 24 whatever size
// the icon is drawn at. Returns a null string if the file cannot be opened.
QString TestSvgToolButton::fixture(const QString &name, const QByteArray &body)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">" + body
               + "</svg>");
    return path;
}

// An icon that fills its whole square with one ink.
QString TestSvgToolButton::block(const QByteArray &ink)
{
    // The ink keeps its letter case in the drawing, which matters to the colour tests; only the
    // "#" is taken out for the file name, so "#aaaaaa" gives block_aaaaaa.svg.
    QByteArray name = ink;
    name.replace('#', "");
    return fixture(QStringLiteral("block_%1.svg").arg(QString::fromLatin1(name)),
                   "<rect x=\"0\" y=\"0\" width=\"24\" height=\"24\" fill=\"" + ink + "\"/>");
}

// Grabbing renders a widget even when it is not on screen, so the colour tests need no window.
QImage TestSvgToolButton::shot(SvgToolButton &button)
{
    return button.grab().toImage();
}

// These sizes must stay in step with the pixel constants above: (40 - 22) / 2 = 9 and (36 - 22) /
// 2 = 7 place the icon, (40 - 28) / 2 = 6 and (36 - 28) / 2 = 4 the hover square.
static void setUp(SvgToolButton &button)
{
    button.setFixedSize(40, 36);
    button.setIconSize(QSize(22, 22));
}

// A neutral button at (10, 10) in a shown 200 x 100 window, for the hover bookkeeping; null if not shown.
SvgToolButton *TestSvgToolButton::shownInWindow(QWidget &window)
{
    // Owned by the window, which the caller keeps on its stack; the pointer is valid only as long
    // as that window.
    auto *button = new SvgToolButton(&window);
    setUp(*button);
    button->setSvg(block("#aaaaaa"));
    window.resize(200, 100);
    button->move(10, 10);
    window.show();
    // Null lets the caller end the test with its own QVERIFY, as that macro can only return from
    // the function it stands in.
    return QTest::qWaitForWindowExposed(&window) ? button : nullptr;
}

void TestSvgToolButton::construction()
{
    SvgToolButton button;
    QVERIFY(button.testAttribute(Qt::WA_LayoutUsesWidgetRect));
    QVERIFY(button.svgPath().isEmpty());
    QVERIFY(button.icon().isNull());
    const QString path = block("#aaaaaa");
    button.setSvg(path);
    QCOMPARE(button.svgPath(), path);
    QVERIFY2(!button.icon().isNull(), "the plain icon is kept as the tool button's ordinary icon");
}

// An empty colour means no override. The inks are matched by their exact spelling: "#aaaaaa" and
// "#F0F0F0" count as neutral, while the same colours in the other letter case are drawn as they
// are.
void TestSvgToolButton::inks_data()
{
    QTest::addColumn<QByteArray>("fileInk");
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("neutral, dark") << QByteArray("#aaaaaa") << "" << true << QColor("#aaaaaa");
    QTest::newRow("neutral, light") << QByteArray("#aaaaaa") << "" << false << QColor("#555555");
    QTest::newRow("upper-case light ink, dark") << QByteArray("#F0F0F0") << "" << true << QColor("#aaaaaa");
    QTest::newRow("upper-case light ink, light") << QByteArray("#F0F0F0") << "" << false << QColor("#555555");
    QTest::newRow("lower-case f0f0f0 untouched, dark") << QByteArray("#f0f0f0") << "" << true << QColor("#f0f0f0");
    QTest::newRow("lower-case f0f0f0 untouched, light") << QByteArray("#f0f0f0") << "" << false << QColor("#f0f0f0");
    // Uses the light theme on purpose: in the dark one a neutral ink is also drawn as #aaaaaa, and
    // the row could not tell the two apart.
    QTest::newRow("upper-case AAAAAA untouched") << QByteArray("#AAAAAA") << "" << false << QColor("#aaaaaa");
    QTest::newRow("white stays white") << QByteArray("#ffffff") << "" << false << QColor("#ffffff");
    QTest::newRow("colour override, dark") << QByteArray("#aaaaaa") << "#ff0000" << true << QColor("#ff0000");
    QTest::newRow("colour override, light") << QByteArray("#F0F0F0") << "#ff0000" << false << QColor("#ff0000");
    QTest::newRow("accent ink") << QByteArray("#4aa068") << "" << true << QColor("#47b571");
    QTest::newRow("second accent ink, light") << QByteArray("#429d69") << "" << false << QColor("#47b571");
    // The accent ink given as an override stands for the current accent, so #47b571 is expected
    // and not the literal #429d69.
    QTest::newRow("neutral loaded as accent") << QByteArray("#aaaaaa") << "#429d69" << false << QColor("#47b571");
}

void TestSvgToolButton::inks()
{
    QFETCH(QByteArray, fileInk);
    QFETCH(QString, color);
    QFETCH(bool, dark);
    QFETCH(QColor, expected);
    viewer_theme::modeStorage() = dark ? QStringLiteral("dark") : QStringLiteral("light");
    SvgToolButton button;
    setUp(button);
    button.setSvg(block(fileInk), color);
    // The block fills the whole icon, so its centre pixel has the pure ink, with no blended edge;
    // the tolerance of 1 allows for rounding.
    const QColor actual = pixel(shot(button), kCentre);
    QVERIFY2(near(actual, expected, 1), describe(actual, expected));
}

void TestSvgToolButton::neutralFollowsThemeWithoutReload()
{
    SvgToolButton button;
    setUp(button);
    // Loaded once only. The pictures below must change colour with the mode although setSvg is not
    // called again.
    button.setSvg(block("#aaaaaa"));
    QVERIFY(near(pixel(shot(button), kCentre), QColor("#aaaaaa"), 1));
    viewer_theme::setMode(QStringLiteral("light"));
    QVERIFY(near(pixel(shot(button), kCentre), QColor("#555555"), 1));
    viewer_theme::setMode(QStringLiteral("dark"));
    QVERIFY(near(pixel(shot(button), kCentre), QColor("#aaaaaa"), 1));
}

void TestSvgToolButton::accentFollowsAccentChanges()
{
    // Three cases side by side: accent ink in the file, a neutral file loaded with the accent ink
    // as its override, and a fixed override that must ignore both accent and mode.
    SvgToolButton accentIcon;
    setUp(accentIcon);
    accentIcon.setSvg(block("#4aa068"));
    SvgToolButton activeNeutral;
    setUp(activeNeutral);
    activeNeutral.setSvg(block("#aaaaaa"), QStringLiteral("#429d69"));
    SvgToolButton fixedColour;
    setUp(fixedColour);
    fixedColour.setSvg(block("#aaaaaa"), QStringLiteral("#d04040"));

    QVERIFY(near(pixel(shot(accentIcon), kCentre), QColor("#47b571"), 1));
    QVERIFY(near(pixel(shot(activeNeutral), kCentre), QColor("#47b571"), 1));

    viewer_theme::saveAccent(QColor("#1a5fb4"));
    const QColor blue("#1a5fb4");
    QVERIFY2(near(pixel(shot(accentIcon), kCentre), blue, 1), describe(pixel(shot(accentIcon), kCentre), blue));
    QVERIFY(near(pixel(shot(activeNeutral), kCentre), blue, 1));
    QVERIFY(near(pixel(shot(fixedColour), kCentre), QColor("#d04040"), 1));
    viewer_theme::setMode(QStringLiteral("light"));
    QVERIFY(near(pixel(shot(fixedColour), kCentre), QColor("#d04040"), 1));
    QVERIFY(near(pixel(shot(accentIcon), kCentre), blue, 1));
}

void TestSvgToolButton::accentIconKeepsItsNeutralInk()
{
    // Left half neutral, right half accent: an icon with accent ink is re-tinted only for the accent.
    const QString path = fixture(QStringLiteral("mixed.svg"),
                                 "<rect x=\"0\" y=\"0\" width=\"12\" height=\"24\" fill=\"#aaaaaa\"/>"
                                 "<rect x=\"12\" y=\"0\" width=\"12\" height=\"24\" fill=\"#4aa068\"/>");
    // The light mode gives the test its meaning: a purely neutral icon would turn to #555555 here,
    // while the neutral half of this one must stay #aaaaaa.
    viewer_theme::setMode(QStringLiteral("light"));
    SvgToolButton button;
    setUp(button);
    button.setSvg(path);
    const QImage image = shot(button);
    // The icon spans x = 9 to 30 and its halves meet at 20, so x = 12 samples the neutral half and
    // x = 27 the accent half.
    QVERIFY(near(pixel(image, QPoint(12, 18)), QColor("#aaaaaa"), 1));
    QVERIFY(near(pixel(image, QPoint(27, 18)), QColor("#47b571"), 1));
}

void TestSvgToolButton::backgrounds_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("expected");   // invalid: the window background shows
    QTest::newRow("idle") << "idle" << true << QColor();
    QTest::newRow("hover, dark") << "hover" << true << QColor("#48484a");
    QTest::newRow("hover, light") << "hover" << false << QColor("#e2e2e2");
    QTest::newRow("pressed, dark") << "pressed" << true << QColor("#505052");
    QTest::newRow("pressed, light") << "pressed" << false << QColor("#d0d0d0");
    QTest::newRow("checked has no look") << "checked" << true << QColor();
    // A disabled button must show no background even when it is hovered or pressed.
    QTest::newRow("disabled under the mouse") << "disabledHover" << true << QColor();
    QTest::newRow("disabled and pressed") << "disabledPressed" << false << QColor();
}

void TestSvgToolButton::backgrounds()
{
    QFETCH(QString, state);
    QFETCH(bool, dark);
    QFETCH(QColor, expected);
    viewer_theme::modeStorage() = dark ? QStringLiteral("dark") : QStringLiteral("light");
    SvgToolButton button;
    setUp(button);
    // A small dot in the middle keeps the icon's ink well away from the background pixel sampled
    // at x = 7.
    button.setSvg(fixture(QStringLiteral("dot.svg"), "<rect x=\"10\" y=\"10\" width=\"4\" height=\"4\" fill=\"#aaaaaa\"/>"));
    // The attribute is what underMouse() reports. Setting it by hand gives hover without moving
    // the cursor over a button that is not on screen.
    if (state == QLatin1String("hover") || state == QLatin1String("disabledHover"))
        button.setAttribute(Qt::WA_UnderMouse, true);
    if (state == QLatin1String("pressed") || state == QLatin1String("disabledPressed"))
        button.setDown(true);
    if (state == QLatin1String("checked")) {
        button.setCheckable(true);
        button.setChecked(true);
    }
    if (state.startsWith(QLatin1String("disabled")))
        button.setEnabled(false);

    const QImage image = shot(button);
    const QColor window = pixel(image, kCorner);
    // For rows without a colour the expected value is the corner pixel of the same image, so the
    // test does not depend on the platform's window colour.
    const QColor want = expected.isValid() ? expected : window;
    const QColor actual = pixel(image, kInsideHoverOutsideIcon);
    QVERIFY2(near(actual, want, 1), describe(actual, want));
    QVERIFY2(near(pixel(image, QPoint(3, 18)), window, 1), "nothing is painted outside the 28 px square");
}

void TestSvgToolButton::disabledIconIsFaded()
{
    SvgToolButton button;
    setUp(button);
    button.setSvg(block("#aaaaaa"), QStringLiteral("#ff0000"));
    button.setEnabled(false);
    const QImage image = shot(button);
    const QColor window = pixel(image, kCorner);
    // The icon is expected at 38 % opacity over the window. Pure red adds 0.38 to the red channel
    // and nothing to the others: a window channel of 0.5 gives 0.38 + 0.31 = 0.69 for red and 0.31
    // for green and blue.
    const QColor expected = QColor::fromRgbF(0.38 * 1.0 + 0.62 * window.redF(), 0.62 * window.greenF(),
                                             0.62 * window.blueF());
    const QColor actual = pixel(image, kCentre);
    QVERIFY2(near(actual, expected, 2), describe(actual, expected));
}

void TestSvgToolButton::unreadableFileKeepsIcon()
{
    SvgToolButton button;
    setUp(button);
    const QString path = block("#aaaaaa");
    button.setSvg(path);
    // The failed call must change nothing at all: path and picture stay, and the red override
    // passed with it is dropped as well.
    button.setSvg(m_dir.filePath(QStringLiteral("missing.svg")), QStringLiteral("#ff0000"));
    QCOMPARE(button.svgPath(), path);
    QVERIFY(near(pixel(shot(button), kCentre), QColor("#aaaaaa"), 1));
}

void TestSvgToolButton::invalidSvgPaintsOnlyBackground()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is not an SVG document");
    // Closed before loading, so that the text is on disk when the button reads it.
    file.close();

    SvgToolButton button;
    setUp(button);
    button.setSvg(path);
    // Unlike a missing file, a file that can be read but not drawn does replace the path.
    QCOMPARE(button.svgPath(), path);
    button.setAttribute(Qt::WA_UnderMouse, true);
    const QImage image = shot(button);
    // The centre is where an icon would be; here it shows the dark hover colour instead.
    QVERIFY(near(pixel(image, kCentre), QColor("#48484a"), 1));
}

void TestSvgToolButton::hiddenWhileHoveredLosesHover()
{
    QWidget window;
    SvgToolButton *button = shownInWindow(window);
    QVERIFY(button);
    button->setAttribute(Qt::WA_UnderMouse, true);
    button->setDown(true);
    button->hide();
    // Hiding must clear both states at once, as a hidden widget cannot count on a leave or release
    // event to do so.
    QVERIFY(!button->underMouse());
    QVERIFY(!button->isDown());
    // The button covers (10, 10) to (49, 45) in the window, so (180, 90) is clear of it and
    // showing it again finds no cursor to take hover from.
    QCursor::setPos(window.mapToGlobal(QPoint(180, 90)));
    button->show();
    QCoreApplication::processEvents();
    QVERIFY(!button->underMouse());
    const QImage image = button->grab().toImage();
    QVERIFY(near(pixel(image, kInsideHoverOutsideIcon), pixel(image, kCorner), 1));
}

void TestSvgToolButton::leaveAndActivation()
{
    QWidget window;
    SvgToolButton *button = shownInWindow(window);
    QVERIFY(button);

    button->setAttribute(Qt::WA_UnderMouse, true);
    // Events are sent straight to the button, so the result does not hang on how the window system
    // delivers them.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    QVERIFY(!button->underMouse());

    // Activation takes hover from where the cursor is and releases a stuck press.
    QCursor::setPos(button->mapToGlobal(QPoint(20, 18)));
    button->setDown(true);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(button, &activate);
    QVERIFY(!button->isDown());
    QVERIFY(button->underMouse());

    // The cursor is still over the button from the step before, yet deactivation must drop the
    // hover as well as the press.
    button->setDown(true);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(button, &deactivate);
    QVERIFY(!button->isDown());
    QVERIFY(!button->underMouse());

    QCursor::setPos(window.mapToGlobal(QPoint(180, 90)));
    // The same activation with the cursor elsewhere must leave hover off, which shows that it is
    // worked out from the position and not simply switched on.
    QCoreApplication::sendEvent(button, &activate);
    QVERIFY(!button->underMouse());
}

void TestSvgToolButton::menuCloseResyncsHover()
{
    QWidget window;
    SvgToolButton *button = shownInWindow(window);
    QVERIFY(button);

    QMenu menu;
    menu.addAction(QStringLiteral("Entry"));
    // The menu is never opened: emitting aboutToHide by hand stands for its closing, which is the
    // signal the button reacts to.
    button->setMenu(&menu);
    QCOMPARE(button->menu(), &menu);

    // Closed with the cursor still over the button: hover stays, the press is released a turn later.
    QCursor::setPos(button->mapToGlobal(QPoint(20, 18)));
    button->setDown(true);
    emit menu.aboutToHide();
    QVERIFY2(button->isDown(), "the resync waits for the next turn of the event loop");
    QTRY_VERIFY(!button->isDown());
    QVERIFY(button->underMouse());

    // Closed with the cursor elsewhere: no hover.
    QCursor::setPos(window.mapToGlobal(QPoint(180, 90)));
    // The press serves as a marker here: once it is released the delayed resync has run, and hover
    // can be checked.
    button->setDown(true);
    emit menu.aboutToHide();
    QTRY_VERIFY(!button->isDown());
    QVERIFY(!button->underMouse());

    // Another menu replaces the old connection; without a menu nothing is connected.
    QMenu other;
    button->setMenu(&other);
    button->setDown(true);
    emit menu.aboutToHide();
    // Allows a delayed resync time to run if one was queued. The press still being down afterwards
    // shows that the first menu no longer reaches the button.
    QTest::qWait(20);
    QVERIFY(button->isDown());
    emit other.aboutToHide();
    QTRY_VERIFY(!button->isDown());

    button->setMenu(nullptr);
    QVERIFY(!button->menu());
    button->setDown(true);
    emit other.aboutToHide();
    // The same wait after removing the menu: the last menu's signal must have no effect either.
    QTest::qWait(20);
    QVERIFY(button->isDown());
}

void TestSvgToolButton::resourceIconsScreens()
{
    const QStringList icons = {
        "mac_previous", "mac_next", "mac_grid", "mac_zoom_out", "mac_zoom_in", "mac_actual", "mac_fit", "mac_rotate",
        "mac_edit", "mac_translate", "mac_ocr", "download", "trash", "toolbar_overflow", "open_folder", "settings",
    };
    for (const bool dark : {true, false}) {
        viewer_theme::modeStorage() = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QWidget strip;
        // The strip paints its own background, set for each theme below, so the saved pictures do
        // not depend on the platform palette.
        strip.setAutoFillBackground(true);
        QPalette palette = strip.palette();
        palette.setColor(QPalette::Window, QColor(dark ? "#2b2b2b" : "#f0f0f0"));
        strip.setPalette(palette);
        auto *layout = new QHBoxLayout(&strip);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(0);
        QList<SvgToolButton *> buttons;
        // Creates a button owned by the strip and appends it to both the layout and the list, so
        // the list order is the order on screen. The button is returned for callers that change
        // its state.
        const auto add = [&](const QString &name, const QString &color = QString()) {
            auto *button = new SvgToolButton(&strip);
            setUp(*button);
            button->setSvg(QStringLiteral(":/icons/%1.svg").arg(name), color);
            layout->addWidget(button);
            buttons << button;
            return button;
        };
        for (const QString &name : icons)
            add(name);
        // Must stay the first button added after the loop: the accent check below finds it at
        // index icons.size(), which is 16.
        add(QStringLiteral("mac_grid_active"));
        add(QStringLiteral("mac_ocr"), QStringLiteral("#429d69"));
        // Extra copies of two icons, so the picture shows the hovered and pressed looks beside the
        // plain ones.
        SvgToolButton *hovered = add(QStringLiteral("mac_zoom_in"));
        SvgToolButton *pressed = add(QStringLiteral("mac_zoom_out"));
        add(QStringLiteral("trash"))->setEnabled(false);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // After the window's activation, which takes hover from the cursor and releases presses.
        QCoreApplication::processEvents();
        hovered->setAttribute(Qt::WA_UnderMouse, true);
        pressed->setDown(true);
        for (SvgToolButton *button : qAsConst(buttons))
            QVERIFY2(!button->svgPath().isEmpty(), "every icon resource could be read");

        const QImage image = strip.grab().toImage();
        QVERIFY(saveScreen(strip.grab(), dark ? QStringLiteral("svgtoolbuttons_dark") : QStringLiteral("svgtoolbuttons_light")));
        // The active grid icon is drawn in the accent: some pixel of it is close to the accent colour.
        SvgToolButton *active = buttons.at(icons.size());
        // The button's place within the strip's picture. With a margin of 6, no spacing and 16
        // buttons of 40 before it, it starts at x = 6 + 16 * 40 = 646 and ends at 685.
        const QRect area(active->mapTo(&strip, QPoint(0, 0)), active->size());
        bool accentSeen = false;
        // QRect::bottom() and right() are the last row and column inside the area, hence the <= in
        // both loops; both stop at the first match.
        for (int y = area.top(); y <= area.bottom() && !accentSeen; ++y) {
            for (int x = area.left(); x <= area.right() && !accentSeen; ++x)
                accentSeen = near(image.pixelColor(x, y), QColor("#47b571"), 12);
        }
        QVERIFY(accentSeen);
    }
}

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestSvgToolButton)
#include "tst_svgtoolbutton.moc"
