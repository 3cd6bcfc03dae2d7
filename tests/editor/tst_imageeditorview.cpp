// The editor page: where the picture sits, zoom and pan, the toolbar and option bar, theme and texts.

#include "editortesthelpers.h"

#include "app/uilanguage.h"
#include "app/viewertheme.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QTranslator>
#include <QVBoxLayout>

#include <cmath>

using namespace editor_test;
using Editor = ImageEditorWidget;

namespace {

// Answers one long text for "Done" and nothing else.
class LongDoneTranslator : public QTranslator
{
public:
    // Qt asks the installed translators from the newest back and takes the first result that is
    // not null. Context and source text are both compared, so a "Done" belonging to another class
    // keeps its usual text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // The answer is far wider than the 31 px minimum that doneWidensForLongTranslation works
        // with, so the button has to grow with the text.
        if (QLatin1String(context) == QLatin1String("ImageEditorWidget") && QLatin1String(sourceText) == QLatin1String("Done"))
            return QStringLiteral("Fertigstellen und schließen");
        // A null string means "no translation here", and the lookup goes on to older translators
        // and then to the source text. An empty but non-null string would count as a translation
        // and blank every other label.
        return QString();
    }
    // A QTranslator that has loaded no catalogue counts as empty, and Qt does not announce a
    // language change when an empty one is installed. This one has a text to give, so it says so.
    bool isEmpty() const override { return false; }
};

// The average colour of an icon's opaque ink.
QColor ink(const QIcon &icon, QIcon::State state)
{
    // The state picks the drawing for a checked (On) or unchecked (Off) button. The loops below
    // run over the image's own size, as a pixmap need not come back at exactly the size asked for.
    const QImage image = icon.pixmap(QSize(48, 48), QIcon::Normal, state).toImage();
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Antialiased edge pixels are left out: at low alpha, rounding shifts their colour and
            // would pull the average away from the ink. Callers still compare with a tolerance of
            // 8 instead of exactly.
            if (c.alpha() >= 240) {
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
    }
    // With no opaque pixel the result is an invalid QColor, which also avoids a division by zero.
    // The averages are cut down to whole numbers.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

} // namespace

// Each test builds its own editor, so zoom, pan and drawings do not carry over. The theme mode,
// the accent and the UI language are global, though: init() resets the theme, and the test that
// switches the language puts it back itself. ImageEditorTestAccess reaches the editor's inner
// state, and its zoom() and pan() can be assigned to, which lets a test set a view without sending
// events.
class TestImageEditorView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void imageRectAndPoint_data();
    void imageRectAndPoint();
    void imagePointClamps();
    void wheelZoomsAboutTheCursor();
    void wheelClampsZoom();
    void pixelDeltaWheel();
    void wheelIgnoredWhileDrawing();
    void spacePanning();
    void middleButtonPanning();
    void focusLossEndsPan();
    void fitButtonResetsView();
    void construction();
    void lightThemeSheets();
    void accentRecolours();
    void doneWidensForLongTranslation();
    void undoTooltipNamesTheKey_data();
    void undoTooltipNamesTheKey();
    void optionBarPerTool_data();
    void optionBarPerTool();
    void optionBarFollowsTheToolbar();
    void screens();

private:
    // Lives as long as the test object, so the directory the settings are redirected to exists
    // through all the tests and is removed after them.
    QTemporaryDir m_dir;
};

void TestImageEditorView::initTestCase()
{
    // A failure here makes Qt Test skip the whole run, so no test goes on without the redirected
    // settings.
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

void TestImageEditorView::init()
{
    // Runs before every test function and every data row. lightThemeSheets, accentRecolours and
    // screens leave their mode or accent behind, and tests such as accentRecolours begin by
    // expecting the default colours.
    resetTheme();
}

// The expected rectangles follow one rule. The picture is centred in an area that starts 40 px
// down and ends 8 px above the page's bottom (64 px in crop mode). The room it is fitted into is
// that area less 8 px in height, and the page less 32 px in width. For 800 x 600 the area is 552
// high and the room 768 x 544, so the top is 40 + (552 - 544) / 2 = 44.
void TestImageEditorView::imageRectAndPoint_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("cropMode");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<QRectF>("expected");

    // Room 768 x 544: the height limits, 300 x 1.81333 = 544.
    QTest::newRow("fit by height") << QSize(800, 600) << QSize(400, 300) << false << 1.0 << QPointF()
                                   << QRectF(37.3333, 44, 725.3333, 544);
    // Room 368 x 544: the width limits, 1.84.
    QTest::newRow("fit by width") << QSize(400, 600) << QSize(400, 300) << false << 1.0 << QPointF()
                                  << QRectF(16, 40 + (552 - 276) / 2.0, 368, 276);
    // Crop mode: room height 488, bottom band 64.
    QTest::newRow("crop mode") << QSize(800, 600) << QSize(400, 300) << true << 1.0 << QPointF()
                               << QRectF(74.6667, 44, 650.6667, 488);
    // Zoom multiplies the fitted size, 725.3333 x 544 becoming 1450.6667 x 1088, and the result is
    // centred again before the pan is added. The left edge is 10 + (800 - 1450.6667) / 2 =
    // -315.3333 and the top is -20 + 40 - 268 = -248, so a zoomed picture may start outside the
    // page.
    QTest::newRow("zoom and pan") << QSize(800, 600) << QSize(400, 300) << false << 2.0 << QPointF(10, -20)
                                  << QRectF(10 + (800 - 1450.6667) / 2, -20 + 40 + (552 - 1088) / 2.0, 1450.6667, 1088);
    // A 30 px page still leaves a 1 px room.
    QTest::newRow("30 px page") << QSize(30, 200) << QSize(100, 100) << false << 1.0 << QPointF()
                                << QRectF(14.5, 40 + (152 - 1) / 2.0, 1, 1);
    // The area is 50 - 48 = 2 px high, and 8 less would make the room negative, so it is held at 1
    // px. The square picture then shrinks to 1 x 1, centred at x = (300 - 1) / 2 = 149.5, and the
    // scale stays above zero for the way back from page to picture.
    QTest::newRow("short page") << QSize(300, 50) << QSize(100, 100) << false << 1.0 << QPointF()
                                << QRectF(149.5, 40 + (2 - 1) / 2.0, 1, 1);
}

void TestImageEditorView::imageRectAndPoint()
{
    // Each row gives the page, the picture and the view, and the rectangle is checked first
    // because the mapping checked after it is relative to that rectangle.
    QFETCH(QSize, page);
    QFETCH(QSize, picture);
    QFETCH(bool, cropMode);
    QFETCH(double, zoom);
    QFETCH(QPointF, pan);
    QFETCH(QRectF, expected);

    Editor editor;
    editor.resize(page);
    editor.begin(solid(picture.width(), picture.height(), Qt::white), QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    if (cropMode)
        access.setTool(Editor::Crop);
    // Checks that the tool alone decides the mode, before relying on it: the crop row's numbers
    // hold only with the taller band at the bottom.
    QCOMPARE(access.cropMode(), cropMode);
    access.zoom() = zoom;
    access.pan() = pan;
    const QRectF rect = access.imageRect();
    QVERIFY2(std::abs(rect.x() - expected.x()) < 1e-3 && std::abs(rect.y() - expected.y()) < 1e-3
                 && std::abs(rect.width() - expected.width()) < 1e-3
                 && std::abs(rect.height() - expected.height()) < 1e-3,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));

    // The page point at a quarter of the picture maps back to that source point.
    const QPointF quarter(picture.width() / 4.0, picture.height() / 4.0);
    // Taken from the measured rectangle, so the check holds for any zoom and pan. In the "zoom and
    // pan" row the quarter point lies 362.6667 px right of the left edge and must come back as 100
    // of the picture's 400 px, within a millionth.
    const QPointF page_point = rect.topLeft() + QPointF(rect.width() / 4, rect.height() / 4);
    const QPointF back = access.imagePoint(page_point);
    QVERIFY(std::abs(back.x() - quarter.x()) < 1e-6 && std::abs(back.y() - quarter.y()) < 1e-6);
}

void TestImageEditorView::imagePointClamps()
{
    Editor editor;
    editor.resize(800, 600);
    ImageEditorTestAccess access(editor);
    // Before begin() there is no picture to map to, and the answer is the null point.
    QCOMPARE(access.imagePoint(QPointF(100, 100)), QPointF());
    editor.begin(solid(400, 300, Qt::white), QStringLiteral("/tmp/a.png"));
    QCOMPARE(access.imagePoint(QPointF(0, 0)), QPointF(0, 0));
    // The picture covers x from 37.33 to 762.67 and y from 44 to 588 here, so this point lies
    // beyond its far corner. The clamp goes to the full size, 400 x 300, not to the last pixel at
    // 399 x 299: these points are positions on edges, not pixel indexes.
    QCOMPARE(access.imagePoint(QPointF(799, 599)), QPointF(400, 300));
    // Each axis is clamped on its own: x is held at 0 while y is held at 300.
    QCOMPARE(access.imagePoint(QPointF(-50, 599)), QPointF(0, 300));
}

void TestImageEditorView::wheelZoomsAboutTheCursor()
{
    Editor editor;
    start(editor, QSize(800, 600), solid(400, 300, Qt::white));
    ImageEditorTestAccess access(editor);
    const QPointF cursor(300, 250);
    // The picture point under the cursor is noted before zooming. The cursor is off the page's
    // centre on purpose, as a zoom that ignored it would keep the centre point still and pass
    // there.
    const QPointF under = access.imagePoint(cursor);
    for (int i = 0; i < 10; ++i)
        wheel(&editor, cursor, QPoint(0, 120));
    // A delta of 120 multiplies the zoom by 1.2, so ten notches give 1.2^10, about 6.19. That is
    // well below the limit of 16, so no clamping disturbs the comparison.
    QVERIFY(std::abs(access.zoom() - std::pow(1.2, 10)) < 1e-9);
    const QPointF after = access.imagePoint(cursor);
    QVERIFY(std::abs(after.x() - under.x()) < 1e-6 && std::abs(after.y() - under.y()) < 1e-6);
    // Half a notch is half a step.
    wheel(&editor, cursor, QPoint(0, -60));
    // The step is an exponent, 1.2^(delta / 120): -60 divides by the square root of 1.2, leaving
    // 1.2^9.5. A step that was linear in the delta would miss this value.
    QVERIFY(std::abs(access.zoom() - std::pow(1.2, 9.5)) < 1e-9);
}

void TestImageEditorView::wheelClampsZoom()
{
    Editor editor;
    start(editor, QSize(800, 600), solid(400, 300, Qt::white));
    ImageEditorTestAccess access(editor);
    // From 1.0, 16 notches already pass the limit (1.2^16 is about 18.5). The rest check that the
    // zoom stays exactly on it, which is why the comparison needs no tolerance.
    for (int i = 0; i < 30; ++i)
        wheel(&editor, QPointF(400, 300), QPoint(0, 120));
    QCOMPARE(access.zoom(), 16.0);
    // Going from 16 down to 0.25 is a factor of 64, which takes 23 notches. The surplus ones have
    // to leave the zoom at the lower limit.
    for (int i = 0; i < 60; ++i)
        wheel(&editor, QPointF(400, 300), QPoint(0, -120));
    QCOMPARE(access.zoom(), 0.25);
    // A horizontal-only wheel does nothing.
    wheel(&editor, QPointF(400, 300), QPoint(120, 0));
    QCOMPARE(access.zoom(), 0.25);
}

void TestImageEditorView::pixelDeltaWheel()
{
    Editor editor;
    start(editor, QSize(800, 600), solid(400, 300, Qt::white));
    ImageEditorTestAccess access(editor);
    // The angle delta is null here and the movement comes in pixels, as touchpads may report it.
    // 60 px make one whole 1.2 step, the same as an angle of 120.
    wheel(&editor, QPointF(400, 300), QPoint(), QPoint(0, 60));
    QVERIFY(std::abs(access.zoom() - 1.2) < 1e-9);
    wheel(&editor, QPointF(400, 300), QPoint(), QPoint(0, -30));
    // -30 px are half a step, so the zoom falls to the square root of 1.2, about 1.095.
    QVERIFY(std::abs(access.zoom() - 1.2 / std::sqrt(1.2)) < 1e-9);
}

void TestImageEditorView::wheelIgnoredWhileDrawing()
{
    Editor editor;
    start(editor, QSize(800, 600), solid(400, 300, Qt::white));
    ImageEditorTestAccess access(editor);
    // The press is not followed by a release, so the drawing is still under way when the wheel
    // turns. pagePoint() makes sure that the press lands on the picture.
    sendMouse(&editor, QEvent::MouseButtonPress, access.pagePoint(QPointF(10, 10)), Qt::LeftButton, Qt::LeftButton);
    wheel(&editor, QPointF(400, 300), QPoint(0, 120));
    QCOMPARE(access.zoom(), 1.0);
}

void TestImageEditorView::spacePanning()
{
    Editor editor;
    start(editor, QSize(800, 600), solid(400, 300, Qt::white));
    ImageEditorTestAccess access(editor);
    // Space goes down before the mouse button and comes up after it, and the cursor is checked at
    // each stage: open hand when ready, closed hand while dragging, open hand again while Space is
    // still held, and the tool's cross at the end.
    key(&editor, Qt::Key_Space);
    QVERIFY(access.spaceHeld());
    QCOMPARE(editor.cursor().shape(), Qt::OpenHandCursor);
    // A drawing tool is on, yet the left button pans.
    sendMouse(&editor, QEvent::MouseButtonPress, QPointF(300, 300), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(access.panning());
    QCOMPARE(editor.cursor().shape(), Qt::ClosedHandCursor);
    // A mouse move carries no button of its own, just the set of those held down, hence the two
    // different button arguments.
    sendMouse(&editor, QEvent::MouseMove, QPointF(330, 280), Qt::NoButton, Qt::LeftButton);
    sendMouse(&editor, QEvent::MouseMove, QPointF(340, 290), Qt::NoButton, Qt::LeftButton);
    // Two moves must add up to the distance from the press, (340, 290) - (300, 300). Adding the
    // whole distance again on each move would give (70, -30).
    QCOMPARE(access.pan(), QPointF(40, -10));
    sendMouse(&editor, QEvent::MouseButtonRelease, QPointF(340, 290), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!access.panning());
    QCOMPARE(editor.cursor().shape(), Qt::OpenHandCursor);
    key(&editor, Qt::Key_Space, Qt::NoModifier, QEvent::KeyRelease);
    QVERIFY(!access.spaceHeld());
    QCOMPARE(editor.cursor().shape(), Qt::CrossCursor);
    // A pan is not an edit: the drag left no element and no undo step, though a drawing tool was
    // selected.
    QVERIFY(access.elements().isEmpty());
    QVERIFY(access.undoStack().isEmpty());
}

void TestImageEditorView::middleButtonPanning()
{
    Editor editor;
    start(editor, QSize(800, 600), solid(400, 300, Qt::white));
    ImageEditorTestAccess access(editor);
    const QRectF before = access.imageRect();
    sendMouse(&editor, QEvent::MouseButtonPress, QPointF(300, 300), Qt::MiddleButton, Qt::MiddleButton);
    sendMouse(&editor, QEvent::MouseMove, QPointF(280, 350), Qt::NoButton, Qt::MiddleButton);
    sendMouse(&editor, QEvent::MouseButtonRelease, QPointF(280, 350), Qt::MiddleButton, Qt::NoButton);
    QCOMPARE(access.pan(), QPointF(-20, 50));
    // The pan shifts the rectangle on the page and leaves its size alone.
    QCOMPARE(access.imageRect(), before.translated(-20, 50));
    QCOMPARE(editor.cursor().shape(), Qt::CrossCursor);

    // In crop mode too.
    access.setTool(Editor::Crop);
    sendMouse(&editor, QEvent::MouseButtonPress, QPointF(300, 300), Qt::MiddleButton, Qt::MiddleButton);
    sendMouse(&editor, QEvent::MouseMove, QPointF(310, 300), Qt::NoButton, Qt::MiddleButton);
    sendMouse(&editor, QEvent::MouseButtonRelease, QPointF(310, 300), Qt::MiddleButton, Qt::NoButton);
    // A new drag adds to the pan already there: -20 + 10 = -10 across, and 50 stays as it was.
    // Going into crop mode has not reset it.
    QCOMPARE(access.pan(), QPointF(-10, 50));
}

void TestImageEditorView::focusLossEndsPan()
{
    Editor editor;
    start(editor, QSize(800, 600), solid(400, 300, Qt::white));
    ImageEditorTestAccess access(editor);
    key(&editor, Qt::Key_Space);
    sendMouse(&editor, QEvent::MouseButtonPress, QPointF(300, 300), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(access.panning() && access.spaceHeld());
    // Once focus is gone, the release of Space may go to another window. If the flags were not
    // cleared here, the editor would go on treating Space as held.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&editor, &out);
    QVERIFY(!access.panning());
    QVERIFY(!access.spaceHeld());
    QCOMPARE(editor.cursor().shape(), Qt::CrossCursor);
    // Moves after it neither pan nor draw.
    sendMouse(&editor, QEvent::MouseMove, QPointF(350, 300), Qt::NoButton, Qt::LeftButton);
    // The move still reports the left button as held, so a pan that had not ended would have moved
    // by 50 px.
    QCOMPARE(access.pan(), QPointF());
}

void TestImageEditorView::fitButtonResetsView()
{
    Editor editor;
    start(editor, QSize(800, 600), solid(400, 300, Qt::white));
    ImageEditorTestAccess access(editor);
    wheel(&editor, QPointF(100, 100), QPoint(0, 240));
    // Added on top of whatever the zoom about a corner did, so both values differ from the
    // defaults before the click.
    access.pan() += QPointF(30, 30);
    // The fourth action button is the fit one, in the order that construction() checks by tooltip.
    access.actionButtons().at(3)->click();
    QCOMPARE(access.zoom(), 1.0);
    QCOMPARE(access.pan(), QPointF());
}

void TestImageEditorView::construction()
{
    Editor editor;
    ImageEditorTestAccess access(editor);
    QCOMPARE(editor.objectName(), QStringLiteral("imageEditorCanvas"));
    QCOMPARE(editor.focusPolicy(), Qt::StrongFocus);
    QVERIFY(editor.hasMouseTracking());
    QCOMPARE(editor.toolbar()->objectName(), QStringLiteral("imageEditorToolbar"));
    QCOMPARE(editor.toolbar()->height(), 40);
    // The buttons stand in the order of the Editor::Tool values, which lets this and other tests
    // index the list by tool. A tool inserted in one place and not in the other would break those
    // lookups.
    QCOMPARE(access.toolButtons().size(), 7);
    const QStringList names = {"Rectangle", "Ellipse", "Arrow", "Pen", "Mosaic", "Text", "Crop"};
    for (int i = 0; i < 7; ++i) {
        QToolButton *button = access.toolButtons().at(i);
        QCOMPARE(button->toolTip(), names.at(i));
        QCOMPARE(button->accessibleName(), names.at(i));
        QCOMPARE(button->size(), QSize(36, 36));
        QVERIFY(button->isCheckable());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->property("editorIconBody").toString().isEmpty());
    }
    QVERIFY(access.toolButtons().at(Editor::Rectangle)->isChecked());
    const QStringList actions = {"Undo · Ctrl+Z", "Save edited image as", "Copy edited image",
                                 "Fit to window · Scroll to zoom, Space or middle button to pan"};
    QCOMPARE(access.actionButtons().size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(access.actionButtons().at(i)->toolTip(), actions.at(i));
    QCOMPARE(access.actionButtons().first(), access.undoButton());
    QVERIFY(!access.undoButton()->isEnabled());
    QCOMPARE(access.doneButton()->text(), QStringLiteral("Done"));
    QCOMPARE(access.doneButton()->height(), 24);
    QCOMPARE(access.colorButtons().size(), 6);
    QCOMPARE(access.colorButtons().at(0)->toolTip(), QStringLiteral("#46a6f3"));
    QVERIFY(access.colorButtons().at(5)->isChecked());
    QVERIFY(access.sizeButtons().at(1)->isChecked());
    QCOMPARE(access.textInput()->objectName(), QStringLiteral("imageEditorTextInput"));
    // isHidden() and not isVisible(): this editor is not shown, so every child would count as
    // invisible, while isHidden() tells whether the widget itself was hidden.
    QVERIFY(access.textInput()->isHidden());
    QVERIFY(access.cropBar()->isHidden());
    QCOMPARE(access.cropAspectButtons().size(), 7);
    QCOMPARE(access.cropAspectButtons().at(0)->text(), QStringLiteral("Free"));
    QCOMPARE(access.cropAspectButtons().at(5)->text(), QStringLiteral("16:9"));
}

void TestImageEditorView::lightThemeSheets()
{
    // Set before the editor is built, so this checks the sheets made by the constructor. The
    // second half changes the mode on a living editor, where applyTheme() has to replace them.
    viewer_theme::modeStorage() = QStringLiteral("light");
    Editor editor;
    ImageEditorTestAccess access(editor);
    QVERIFY(access.options()->styleSheet().contains(QStringLiteral("#ffffff")));
    QVERIFY(!access.options()->styleSheet().contains(QStringLiteral("#212121")));
    QVERIFY(access.cropBar()->styleSheet().contains(QStringLiteral("QLabel { color: #555555")));
    QVERIFY(editor.toolbar()->styleSheet().contains(QStringLiteral("#dddddd")));
    QVERIFY(access.textInput()->styleSheet().contains(QStringLiteral("#777777")));

    // Back to dark on a theme change.
    viewer_theme::modeStorage() = QStringLiteral("dark");
    editor.applyTheme();
    QVERIFY(access.options()->styleSheet().contains(QStringLiteral("#212121")));
    QVERIFY(editor.toolbar()->styleSheet().contains(QStringLiteral("#48484a")));
    QVERIFY(access.textInput()->styleSheet().contains(QStringLiteral("#999999")));
}

void TestImageEditorView::accentRecolours()
{
    Editor editor;
    ImageEditorTestAccess access(editor);
    // The same button is used before and after applyTheme(), while its icon is fetched anew each
    // time: a QIcon copied earlier would still show the old colour.
    QToolButton *rectangle = access.toolButtons().at(Editor::Rectangle);
    QVERIFY(widget_test::near(ink(rectangle->icon(), QIcon::Off), QColor(QStringLiteral("#aaaaaa")), 8));
    QVERIFY(widget_test::near(ink(rectangle->icon(), QIcon::On), QColor(QStringLiteral("#47b571")), 8));

    viewer_theme::accentStorage() = QColor(QStringLiteral("#3366ff"));
    editor.applyTheme();
    const QColor on = ink(rectangle->icon(), QIcon::On);
    QVERIFY2(widget_test::near(on, QColor(QStringLiteral("#3366ff")), 8), widget_test::describe(on, QColor("#3366ff")));
    QVERIFY(widget_test::near(ink(rectangle->icon(), QIcon::Off), QColor(QStringLiteral("#aaaaaa")), 8));
    QVERIFY(access.doneButton()->styleSheet().contains(QStringLiteral("background: #3366ff")));
    // The text colour on the button depends on the accent, so it is worked out through the theme's
    // own function and not written down here.
    QVERIFY(access.doneButton()->styleSheet().contains(
        QStringLiteral("color: %1").arg(viewer_theme::foreground(QColor(QStringLiteral("#3366ff"))))));
    QVERIFY(access.doneButton()->styleSheet().contains(QColor(QStringLiteral("#3366ff")).lighter(110).name()));
    QVERIFY(access.options()->styleSheet().contains(QStringLiteral("QToolButton:checked { color: #3366ff; }")));
    QVERIFY(access.cropBar()->styleSheet().contains(QStringLiteral("QToolButton:checked { color: #3366ff; }")));
    auto *apply = access.cropBar()->findChild<QPushButton *>(QStringLiteral("cropApplyButton"));
    QVERIFY(apply->styleSheet().contains(QStringLiteral("background: #3366ff")));
}

void TestImageEditorView::doneWidensForLongTranslation()
{
    Editor editor;
    ImageEditorTestAccess access(editor);
    const int englishWidth = access.doneButton()->width();
    // The text's width, but at least 31 px, plus 20 px of padding. A "Done" 28 px wide gives a 51
    // px button, and the width is taken from the font in use, so the test does not depend on one
    // font.
    QCOMPARE(englishWidth, qMax(access.doneButton()->fontMetrics().horizontalAdvance(QStringLiteral("Done")), 31) + 20);

    LongDoneTranslator translator;
    QCoreApplication::installTranslator(&translator);
    editor.retranslateUi();
    // Removed before the checks, because a failing QCOMPARE returns from the function at once. The
    // button keeps the text that retranslateUi() gave it.
    QCoreApplication::removeTranslator(&translator);
    const QString text = access.doneButton()->text();
    QCOMPARE(text, QStringLiteral("Fertigstellen und schließen"));
    QCOMPARE(access.doneButton()->width(), access.doneButton()->fontMetrics().horizontalAdvance(text) + 20);
    QVERIFY(access.doneButton()->width() > englishWidth);
}

void TestImageEditorView::undoTooltipNamesTheKey_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("tooltip");
    // The key as this desktop writes it, in the UI language, as Qt's own catalogue names the keys.
    QTest::newRow("en-US") << QStringLiteral("en-US") << QStringLiteral("Undo · Ctrl+Z");
    // Both halves change: the word comes from the program's texts and the key's name from Qt's. A
    // row fails if either catalogue is not loaded.
    QTest::newRow("de-DE") << QStringLiteral("de-DE") << QStringLiteral("Rückgängig · Strg+Z");
    QTest::newRow("es-ES") << QStringLiteral("es-ES") << QStringLiteral("Deshacer · Control+Z");
    QTest::newRow("ja-JP") << QStringLiteral("ja-JP") << QStringLiteral("取り消す · Ctrl+Z");
}

void TestImageEditorView::undoTooltipNamesTheKey()
{
    QFETCH(QString, language);
    QFETCH(QString, tooltip);
    Editor editor;
    ImageEditorTestAccess access(editor);
    QVERIFY(ui_language::install(language));
    editor.retranslateUi();
    // Both texts are copied while the language is on, and English is installed again before they
    // are compared. A failed comparison leaves the function, and later tests that expect English
    // texts would otherwise fail with it.
    const QString shown = access.undoButton()->toolTip();
    const QString named = access.undoButton()->accessibleName();
    QVERIFY(ui_language::install(QStringLiteral("en-US")));
    QCOMPARE(shown, tooltip);
    QCOMPARE(named, tooltip);
    QVERIFY(!shown.contains(QLatin1String("Cmd")));
}

void TestImageEditorView::optionBarPerTool_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<bool>("colorsShown");
    // These tools share one layout, with sizes and colours. Mosaic keeps the sizes but has no use
    // for a colour, and for Crop the whole bar goes away.
    for (int tool : {Editor::Rectangle, Editor::Ellipse, Editor::Arrow, Editor::Pen, Editor::Text})
        QTest::newRow(qPrintable(QString::number(tool))) << tool << true << true;
    QTest::newRow("mosaic") << int(Editor::Mosaic) << true << false;
    QTest::newRow("crop") << int(Editor::Crop) << false << false;
}

void TestImageEditorView::optionBarPerTool()
{
    QFETCH(int, tool);
    QFETCH(bool, barShown);
    QFETCH(bool, colorsShown);
    Editor editor;
    showPage(editor, QSize(800, 600));
    ImageEditorTestAccess access(editor);
    access.setTool(Editor::Tool(tool));
    QCOMPARE(access.options()->isVisible(), barShown);
    QCOMPARE(access.options()->height(), 36);
    int sizes = 0;
    for (QToolButton *button : access.sizeButtons()) {
        const int advance = button->fontMetrics().horizontalAdvance(button->text());
        // This equals the larger of 28 and the text's width plus 12: a 16 px label gives 28, one
        // of 17 px gives 29. Short labels thus share one width and long ones are not cut off.
        QCOMPARE(button->width(), advance < 17 ? 28 : advance + 12);
        sizes += button->width();
    }
    // A child of a hidden bar is never visible, so for Crop the colour row would tell nothing
    // about its own state.
    if (barShown)
        QCOMPARE(access.colorRow()->isVisible(), colorsShown);
    // The row's size hint does not depend on the bar being on screen. Crop therefore expects the
    // full width too, although its bar is hidden.
    const int colors = tool == Editor::Mosaic ? 0 : access.colorRow()->sizeHint().width();
    // 18 px of fixed space plus the buttons, plus 12 + 1 + 9 + 6 x 28 = 190 px when there are
    // colours. Mosaic's bar is narrower by exactly those 190 px, so a hidden row must not keep its
    // place.
    QCOMPARE(access.options()->width(), 18 + sizes + colors);
    if (tool != Editor::Mosaic)
        QCOMPARE(colors, 12 + 1 + 9 + 6 * 28);
}

void TestImageEditorView::optionBarFollowsTheToolbar()
{
    // A plain widget stands in for the window's title bar.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleBar = new QWidget(&window);
    titleBar->setFixedHeight(40);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto *spacer = new QWidget(titleBar);
    spacer->setFixedWidth(100);
    titleRow->addWidget(spacer);
    auto *editor = new Editor(&window);
    // Adding the toolbar to this layout moves it out of the editor and under the title bar. The
    // option bar stays on the page, so the two no longer share a coordinate system.
    titleRow->addWidget(editor->toolbar(), 1);
    column->addWidget(titleBar);
    column->addWidget(editor, 1);
    editor->toolbar()->show();
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ImageEditorTestAccess access(*editor);
    QCoreApplication::processEvents();

    // The bar is centred under the middle of the current tool's button, reached through global
    // coordinates, and then held between the page's edges. It is a lambda because the button, the
    // bar's width and the spacer change between the checks.
    auto expectedX = [&] {
        QToolButton *button = access.toolButtons().at(access.tool());
        const QPoint middle = editor->mapFromGlobal(button->mapToGlobal(QPoint(button->width() / 2, button->height())));
        return qBound(0, middle.x() - access.options()->width() / 2, editor->width() - access.options()->width());
    };
    access.setTool(Editor::Text);
    QCOMPARE(access.options()->x(), expectedX());
    QCOMPARE(access.options()->y(), 1);
    const int before = access.options()->x();

    spacer->setFixedWidth(220);
    // The layout applies the new spacer width when its events are handled, so the test waits.
    // Moving from 100 to 220 shifts the button by 120, and the bar follows by the same amount
    // since it is not held by an edge in either place.
    QTRY_COMPARE(access.options()->x(), before + 120);
    QCOMPARE(access.options()->x(), expectedX());

    // At the left edge the bar is held on the page.
    access.setTool(Editor::Rectangle);
    spacer->setFixedWidth(0);
    // Without the spacer the first button sits so close to the left that half the bar would stick
    // out. The lower bound of expectedX() applies and x is 0.
    QTRY_COMPARE(access.options()->x(), 0);
    QVERIFY(saveScreen(window.grab(), QStringLiteral("editor_toolbar_and_options")));
}

void TestImageEditorView::screens()
{
    // The window is built anew for each mode, after the mode is set, so each picture shows an
    // editor constructed in that theme.
    for (const char *mode : {"dark", "light"}) {
        viewer_theme::modeStorage() = QLatin1String(mode);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *titleBar = new QWidget(&window);
        titleBar->setObjectName(QStringLiteral("standInTitleBar"));
        titleBar->setAttribute(Qt::WA_StyledBackground);
        viewer_theme::applyStyle(titleBar, QStringLiteral("QWidget#standInTitleBar { background: #2b2b2b; }"));
        titleBar->setFixedHeight(40);
        auto *titleRow = new QHBoxLayout(titleBar);
        titleRow->setContentsMargins(80, 0, 0, 0);
        auto *editor = new Editor(&window);
        titleRow->addWidget(editor->toolbar());
        column->addWidget(titleBar);
        column->addWidget(editor, 1);
        editor->toolbar()->show();
        window.resize(900, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        editor->begin(photo(600, 400), QStringLiteral("/tmp/a.png"));
        ImageEditorTestAccess access(*editor);
        // The drawings are put in directly, without mouse events, so both pictures show the same
        // two elements at the same points.
        access.setElements({element(Editor::Rectangle, QPointF(60, 60), QPointF(220, 160), QColor("#ea5d5a"), 4),
                            element(Editor::Arrow, QPointF(300, 300), QPointF(450, 120), QColor("#46a6f3"), 4)});
        // -1 selects nothing, which keeps selection marks out of the saved picture.
        access.selectElement(-1);
        QCoreApplication::processEvents();
        QVERIFY(saveScreen(window.grab(), QStringLiteral("editor_page_%1").arg(QLatin1String(mode))));
    }
}

QTEST_MAIN(TestImageEditorView)
#include "tst_imageeditorview.moc"
