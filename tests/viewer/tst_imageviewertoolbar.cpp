/*
 * Checks an ImageViewerToolBar from outside: each test feeds it state through its setters and a
 * width, then reads back the buttons, separators, overflow menu, tooltips and icons. Helpers in
 * the unnamed namespace find a button by name, list what the bar shows, and fill the menu by
 * emitting its aboutToShow signal, so a test must call menuEntries() before it looks up an action
 * with menuAction(). Theme mode and accent are global state that init() resets before each test.
 * Tests that depend on overflow show the bar first and resize it afterwards. Further tests cover
 * viewerMenuIcon() and save pictures of the bar and its menu.
 */
#include "viewer/imageviewertoolbar.h"

#include "app/svgtoolbutton.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "viewer/viewermenuicon.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <numeric>

using namespace widget_test;

namespace {

// The bar's buttons in bar order, named by their icon file (the view-mode button by its object name).
const QStringList kBarOrder = {
    "mac_previous", "mac_next", "mac_grid", "mac_zoom_out", "mac_zoom_in", "viewModeButton",
    "mac_rotate", "mac_edit", "mac_translate", "mac_ocr", "download", "trash"};
// A subset of kBarOrder in the same relative order: video mode keeps the first group and, from the
// last group, only save and delete.
const QStringList kVideoBar = {"mac_previous", "mac_next", "mac_grid", "download", "trash"};

// The inputs the window feeds the toolbar; editing -1 means setEditingEnabled is never called.
struct Inputs
{
    // With both hasImage and video false the bar stands for a window with nothing open.
    bool hasImage;
    bool video;
    bool readOnly;
    // 0 calls setEditingEnabled(false), 1 calls it with true. The third value matters because a
    // bar without a decision follows readOnly, while an explicit decision overrides it for the
    // edit button.
    int editing;
    bool ocr;
    bool canCopy;
    bool canSwitch;
};

} // namespace

// Lets QVariant carry Inputs, which addColumn<Inputs> and QFETCH need. The macro has to stand at
// global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Inputs)

class TestImageViewerToolBar : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the tests and init before every test function and
    // every data row. A slot ending in _data supplies the rows for the slot of the same name
    // without the suffix.
    void initTestCase();
    void init();
    void construction();
    void overflowByWidth_data();
    void overflowByWidth();
    void sizeHints();
    void videoModeLeavesBarAndMenu();
    void menuListsOverflowedButtonsByGroup();
    void menuEntriesFollowButtons();
    void checkedButtonsShowAccentInMenu();
    void enableRulesIgnoreSetterOrder_data();
    void enableRulesIgnoreSetterOrder();
    void toolTips();
    void fitModeAndActiveStates();
    void menuIconInks_data();
    void menuIconInks();
    void menuIconOfMissingFile();
    void screens();

private:
    // Lives as long as the test object and is deleted with it. It serves isolateSettings and also
    // holds the SVG that menuIconInks writes.
    QTemporaryDir m_dir;
};

namespace {

// Accepts an object name or the base name of the current icon, so "viewerThumbnailsButton" and
// "mac_grid" find the same button. An icon name matches only while that icon is set: once the
// thumbnails button is checked its file is mac_grid_active.svg and "mac_grid" no longer finds it.
// Returns null when nothing matches.
QToolButton *button(ImageViewerToolBar &bar, const QString &name)
{
    const auto buttons = bar.findChildren<QToolButton *>();
    for (QToolButton *b : buttons) {
        if (b->objectName() == name)
            return b;
        const auto *svg = dynamic_cast<SvgToolButton *>(b);
        if (svg && QFileInfo(svg->svgPath()).completeBaseName() == name)
            return b;
    }
    return nullptr;
}

// The result follows the order of the list passed in, not the positions in the layout, and a name
// without a button is skipped just like a hidden one. Buttons outside the list go unnoticed, so
// pass kBarOrder to prove that image buttons are gone.
QStringList visibleBar(ImageViewerToolBar &bar, const QStringList &order)
{
    QStringList names;
    for (const QString &name : order) {
        QToolButton *b = button(bar, name);
        // isHidden() reads the button's own flag, so the answer holds even when the bar itself has
        // not been shown, where isVisible() would be false for every button.
        if (b && !b->isHidden())
            names << name;
    }
    return names;
}

// Visibility of the three group separators in bar order, then the overflow separator.
QVector<bool> separators(ImageViewerToolBar &bar)
{
    QVector<bool> shown;
    const auto boxes = bar.findChildren<QFrame *>(QStringLiteral("imageViewerToolBarSeparatorBox"));
    QVector<QFrame *> ordered(boxes.begin(), boxes.end());
    // The order in which findChildren returns the boxes is not bar order, so they are sorted by
    // layout index to match the expected vectors position by position.
    std::sort(ordered.begin(), ordered.end(), [&](QFrame *a, QFrame *b) {
        return bar.layout()->indexOf(a) < bar.layout()->indexOf(b);
    });
    for (QFrame *box : ordered)
        shown << !box->isHidden();
    return shown;
}

// A shown bar: resizes of hidden widgets are deferred, and the overflow follows resize events.
void show(ImageViewerToolBar &bar)
{
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
}

// The menu is found by object name and is a child of the overflow button; findChild searches
// recursively, so starting at the bar is enough.
QMenu *overflowMenu(ImageViewerToolBar &bar)
{
    return bar.findChild<QMenu *>(QStringLiteral("viewerOverflowMenu"));
}

// The menu as the user sees it: action texts, "-" for separators.
QStringList menuEntries(ImageViewerToolBar &bar)
{
    QMenu *menu = overflowMenu(bar);
    // The bar fills the menu in response to this signal. Emitting it by hand gives the current
    // entries without opening a popup, and replaces the actions of an earlier call.
    emit menu->aboutToShow();
    QStringList entries;
    const auto actions = menu->actions();
    for (QAction *action : actions)
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// Searches the entries left by the last menuEntries() call and returns null if the text is absent,
// which is also the case when the button is in the bar rather than in the menu.
QAction *menuAction(ImageViewerToolBar &bar, const QString &text)
{
    const auto actions = overflowMenu(bar)->actions();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The colour of an icon's stroke: the average of its nearly opaque pixels.
QColor strokeInk(const QImage &image)
{
    // Only pixels with alpha 240 or more count, which leaves out the blended edges of the stroke.
    // The integer division truncates, so reds of 222 and 221 average to 221; callers therefore
    // compare with a small tolerance. An image without such pixels gives an invalid colour.
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() >= 240) {
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
    }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

} // namespace

void TestImageViewerToolBar::initTestCase()
{
    // The directory has to exist before its path is handed on as the place for the settings.
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

void TestImageViewerToolBar::init()
{
    // Both storages are assigned through the returned reference and keep their value between
    // tests. Without this reset the accent set in checkedButtonsShowAccentInMenu or the light mode
    // from menuIconInks would reach the tests that follow.
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
    // A fixed pointer position keeps hover effects from depending on where the mouse happened to
    // be.
    QCursor::setPos(QPoint(1900, 1000));
}

void TestImageViewerToolBar::construction()
{
    ImageViewerToolBar bar;
    QCOMPARE(bar.objectName(), QStringLiteral("imageViewerToolBar"));
    QCOMPARE(bar.height(), 40);
    QCOMPARE(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    // These object names are the stable handles for the buttons, since icon files can change with
    // state.
    for (const char *name : {"viewerThumbnailsButton", "extractTextButton", "translateImageButton", "editImageButton",
                             "saveMediaButton", "deleteFileButton", "viewModeButton", "toolbarOverflowButton"})
        QVERIFY2(bar.findChild<QToolButton *>(QLatin1String(name)), name);
    QVERIFY(button(bar, "viewerThumbnailsButton")->isCheckable());
    QVERIFY(button(bar, "translateImageButton")->isCheckable());
    QVERIFY(button(bar, "extractTextButton")->isCheckable());

    // Nothing shown yet: only the thumbnails toggle works.
    for (const QString &name : kBarOrder)
        QCOMPARE(button(bar, name)->isEnabled(), name == QLatin1String("mac_grid"));
    // The four off-bar buttons exist, hidden, in no group.
    for (const char *name : {"open_folder", "rotate_right", "copy_text", "settings"}) {
        QVERIFY2(button(bar, name), name);
        QVERIFY(button(bar, name)->isHidden());
    }
    QVERIFY(!button(bar, "copy_text")->isEnabled());
    QVERIFY(button(bar, "toolbarOverflowButton")->isHidden());
    // Ownership: the menu is destroyed together with the overflow button.
    QCOMPARE(overflowMenu(bar)->parent(), button(bar, "toolbarOverflowButton"));
    QCOMPARE(overflowMenu(bar)->minimumWidth(), 180);
}

void TestImageViewerToolBar::overflowByWidth_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("inBar");
    QTest::addColumn<bool>("overflowButton");
    QTest::addColumn<QVector<bool>>("separatorsShown");   // three group boxes, then the overflow box

    using S = QVector<bool>;
    // 519 is the image-mode size hint. One pixel less costs two buttons, not one, because the
    // overflow button and its separator then need room as well.
    QTest::newRow("519: everything fits") << false << 519 << 12 << false << S{true, true, true, false};
    QTest::newRow("518: save and delete overflow") << false << 518 << 10 << true << S{true, true, true, true};
    QTest::newRow("500: ten stay") << false << 500 << 10 << true << S{true, true, true, true};
    QTest::newRow("491: nine stay") << false << 491 << 9 << true << S{true, true, true, true};
    // Eight buttons reach as far as mac_edit. Translate, OCR, save and delete make up the fourth
    // group, so with all of them in the menu the separator before that group has to go too.
    QTest::newRow("451: eight stay, group 4 gone") << false << 451 << 8 << true << S{true, true, false, true};
    QTest::newRow("93: one button and the box") << false << 93 << 1 << true << S{false, false, false, true};
    // With no button left in the bar the overflow separator has nothing to divide, so it
    // disappears one pixel below the 93 case.
    QTest::newRow("92: only the overflow button") << false << 92 << 0 << true << S{false, false, false, false};
    QTest::newRow("0: only the overflow button") << false << 0 << 0 << true << S{false, false, false, false};
    // Groups two and three are empty in video mode, so only the third box stays, standing between
    // mac_grid and download.
    QTest::newRow("video 213: five fit") << true << 213 << 5 << false << S{false, false, true, false};
    // One pixel short again moves save and delete out together; the group box goes with them and
    // the overflow box takes over.
    QTest::newRow("video 212: three stay") << true << 212 << 3 << true << S{false, false, false, true};
}

void TestImageViewerToolBar::overflowByWidth()
{
    QFETCH(bool, video);
    QFETCH(int, width);
    QFETCH(int, inBar);
    QFETCH(bool, overflowButton);
    QFETCH(QVector<bool>, separatorsShown);

    ImageViewerToolBar bar;
    // The bar must be visible before resize() below, otherwise the overflow would not yet reflect
    // the new width when it is checked.
    show(bar);
    bar.setHasImage(true);
    bar.setVideoMode(video);
    bar.resize(width, 40);
    const QStringList order = video ? kVideoBar : kBarOrder;
    // Comparing with a prefix states the rule that buttons leave from the right end: for width 451
    // the expected list is the first eight names of kBarOrder. Neither a gap nor a different order
    // of removal would pass.
    QCOMPARE(visibleBar(bar, order), order.mid(0, inBar));
    QCOMPARE(!button(bar, "toolbarOverflowButton")->isHidden(), overflowButton);
    QCOMPARE(separators(bar), separatorsShown);
    // The overflow button is shown exactly when the menu has something to list.
    QCOMPARE(!menuEntries(bar).isEmpty(), overflowButton);
}

void TestImageViewerToolBar::sizeHints()
{
    ImageViewerToolBar bar;
    bar.setHasImage(true);
    // The hint is the smallest width at which nothing overflows, so 519 and 213 must stay in step
    // with the rows in overflowByWidth_data.
    QCOMPARE(bar.sizeHint(), QSize(519, 40));
    QCOMPARE(bar.minimumSizeHint(), QSize(40, 40));
    bar.setVideoMode(true);
    QCOMPARE(bar.sizeHint(), QSize(213, 40));

    // In a layout the bar takes its hint and no more, and may be squeezed down to the overflow button.
    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *inHost = new ImageViewerToolBar(&host);
    inHost->setHasImage(true);
    layout->addWidget(inHost);
    // The stretch takes the remaining 800 - 519 = 281 pixels; the Maximum size policy keeps the
    // bar from claiming them.
    layout->addStretch();
    host.resize(800, 40);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(inHost->width(), 519);
    QCOMPARE(visibleBar(*inHost, kBarOrder).size(), 12);
}

void TestImageViewerToolBar::videoModeLeavesBarAndMenu()
{
    ImageViewerToolBar bar;
    show(bar);
    bar.setHasImage(true);
    // 60 is below the 93 pixels that the first button needs, so every button that belongs to the
    // current mode is in the menu.
    bar.resize(60, 40);
    const QStringList imageMenu = menuEntries(bar);
    // Separators are listed as "-" and subtracted: 15 entries less 3 separators leave the 12
    // buttons.
    QCOMPARE(imageMenu.size() - imageMenu.count(QStringLiteral("-")), 12);

    bar.setVideoMode(true);
    // Separators appear only between groups that have entries, so the two absent groups leave a
    // single "-" and not three in a row. The save entry also changes its text with the mode.
    QCOMPARE(menuEntries(bar), QStringList({"Previous image", "Next image", "Show/hide thumbnails", "-",
                                            "Save video as", "Delete file"}));
    bar.resize(600, 40);
    // Passing all of kBarOrder shows that the seven image-only buttons are hidden even though 600
    // pixels would hold them.
    QCOMPARE(visibleBar(bar, kBarOrder), kVideoBar);

    bar.setVideoMode(false);
    QCOMPARE(visibleBar(bar, kBarOrder), kBarOrder);
    QCOMPARE(button(bar, "saveMediaButton")->toolTip(), QStringLiteral("Save image as"));
}

void TestImageViewerToolBar::menuListsOverflowedButtonsByGroup()
{
    ImageViewerToolBar bar;
    show(bar);
    bar.setHasImage(true);
    bar.resize(80, 40);
    QCOMPARE(menuEntries(bar),
             QStringList({"Previous image", "Next image", "Show/hide thumbnails", "-", "Zoom out", "Zoom in",
                          "Actual size", "-", "Rotate left", "Edit image", "-", "Translate image", "Extract text",
                          "Save image as", "Delete file"}));
    // Opening the menu again rebuilds it rather than appending.
    QCOMPARE(menuEntries(bar).size(), 15);

    // Both overflowed buttons belong to the last group, so the menu has no separator, not even a
    // leading one.
    bar.resize(500, 40);
    QCOMPARE(menuEntries(bar), QStringList({"Save image as", "Delete file"}));
}

void TestImageViewerToolBar::menuEntriesFollowButtons()
{
    ImageViewerToolBar bar;
    show(bar);
    bar.setHasImage(true);
    bar.setOcrFeaturesEnabled(false);
    bar.resize(0, 40);
    // Called only to fill the menu; the menuAction() lookups below depend on it.
    menuEntries(bar);
    // setCanSwitchImage was never called and the text features are off; either one is enough to
    // disable this entry.
    QVERIFY(!menuAction(bar, "Previous image")->isEnabled());
    QVERIFY(!menuAction(bar, "Extract text")->isEnabled());
    QVERIFY(menuAction(bar, "Zoom in")->isEnabled());

    // The spies watch the bar, not the actions, so a count of one proves that a menu entry takes
    // the same route as its button.
    QSignalSpy zoom(&bar, &ImageViewerToolBar::zoomInRequested);
    QSignalSpy previous(&bar, &ImageViewerToolBar::previousRequested);
    QSignalSpy thumbnails(&bar, &ImageViewerToolBar::thumbnailsRequested);
    menuAction(bar, "Zoom in")->trigger();
    menuAction(bar, "Previous image")->trigger();   // disabled: nothing happens
    QCOMPARE(zoom.count(), 1);
    QCOMPARE(previous.count(), 0);

    // The thumbnails entry toggles the button, which swaps its icon.
    auto *grid = dynamic_cast<SvgToolButton *>(button(bar, "viewerThumbnailsButton"));
    // The button was fetched by object name beforehand because this step changes its icon file,
    // and with it the name that an icon lookup would need.
    menuAction(bar, "Show/hide thumbnails")->trigger();
    QCOMPARE(thumbnails.count(), 1);
    QVERIFY(grid->isChecked());
    QCOMPARE(grid->svgPath(), QStringLiteral(":/icons/mac_grid_active.svg"));
    QCOMPARE(grid->iconSize(), QSize(24, 24));
    // Unchecking from code restores the icon too, so the swap follows the checked state and not
    // only a click.
    grid->setChecked(false);
    QCOMPARE(grid->svgPath(), QStringLiteral(":/icons/mac_grid.svg"));
}

void TestImageViewerToolBar::checkedButtonsShowAccentInMenu()
{
    viewer_theme::accentStorage() = QColor(QStringLiteral("#d04040"));
    ImageViewerToolBar bar;
    show(bar);
    bar.setHasImage(true);
    // Marks the translate button as checked. Extract text stays unchecked and serves as the
    // comparison, expected in the normal ink of the dark theme.
    bar.setTranslationActive(true);
    bar.resize(0, 40);
    menuEntries(bar);
    const QImage checked = menuAction(bar, "Translate image")->icon().pixmap(QSize(36, 36)).toImage();
    const QImage plain = menuAction(bar, "Extract text")->icon().pixmap(QSize(36, 36)).toImage();
    const QColor accent = strokeInk(checked);
    QVERIFY2(near(accent, QColor("#d04040"), 2), describe(accent, QColor("#d04040")));
    const QColor theme = strokeInk(plain);
    QVERIFY2(near(theme, QColor("#dedede"), 2), describe(theme, QColor("#dedede")));
    QCOMPARE(checked.size(), QSize(36, 36));

    // The menu style carries the accent's components.
    QVERIFY(overflowMenu(bar)->styleSheet().contains(QStringLiteral("rgba(208,64,64,45)")));
}

void TestImageViewerToolBar::enableRulesIgnoreSetterOrder_data()
{
    QTest::addColumn<Inputs>("inputs");
    QTest::addColumn<QStringList>("enabled");   // bar buttons plus "copy_text" that end up enabled

    const QStringList everything = {"mac_previous", "mac_next", "mac_grid", "mac_zoom_out", "mac_zoom_in",
                                    "viewModeButton", "mac_rotate", "rotate_right", "mac_edit", "mac_translate",
                                    "mac_ocr", "download", "trash", "copy_text"};
    // Removing names from the full list keeps its order, which matters because the test compares
    // ordered lists.
    auto without = [&](const QStringList &names) {
        QStringList list = everything;
        for (const QString &name : names)
            list.removeAll(name);
        return list;
    };
    const QStringList imageOnly = {"mac_zoom_out", "mac_zoom_in", "viewModeButton", "mac_rotate", "rotate_right",
                                   "mac_edit", "mac_translate", "mac_ocr", "download", "trash"};

    QTest::newRow("nothing shown") << Inputs{false, false, false, -1, true, false, false}
                                   << QStringList({"mac_grid"});
    // Copying and switching depend on their own flags and not on an image being shown, so they
    // stay enabled here, while editing set to 1 enables nothing without an image.
    QTest::newRow("nothing shown, stale text") << Inputs{false, false, false, 1, true, true, true}
                                               << QStringList({"mac_previous", "mac_next", "mac_grid", "copy_text"});
    QTest::newRow("plain image") << Inputs{true, false, false, 1, true, true, true} << everything;
    QTest::newRow("read-only, no editing decision") << Inputs{true, false, true, -1, true, true, true}
                                                    << without({"mac_edit", "mac_translate"});
    QTest::newRow("read-only, editing refused") << Inputs{true, false, true, 0, true, true, true}
                                                << without({"mac_edit", "mac_translate"});
    // An explicit permission outranks readOnly for editing, but translation still goes by readOnly
    // alone. Compare the two rows above, where both are disabled.
    QTest::newRow("downscaled preview: editable, not translatable") << Inputs{true, false, true, 1, true, true, true}
                                                                    << without({"mac_translate"});
    // Refusing to edit leaves translation enabled; copy_text is missing only because canCopy is
    // false in this row.
    QTest::newRow("editing refused") << Inputs{true, false, false, 0, true, false, true}
                                     << without({"mac_edit", "copy_text"});
    // Turning the text features off also disables previous and next, although canSwitch is true,
    // and copy_text, although canCopy is true.
    QTest::newRow("text features off") << Inputs{true, false, false, 1, false, true, false}
                                       << without({"mac_previous", "mac_next", "mac_ocr", "mac_translate", "copy_text"});
    // Save and delete work for a video without hasImage, whereas the image tools stay disabled
    // even with editing allowed.
    QTest::newRow("video") << Inputs{false, true, false, 1, true, false, true}
                           << QStringList({"mac_previous", "mac_next", "mac_grid", "download", "trash"});
    // Without an editing decision an image that is not read-only can be edited.
    QTest::newRow("single image, no neighbours") << Inputs{true, false, false, -1, true, false, false}
                                                 << QStringList(QStringList{"mac_grid"} + imageOnly);
}

void TestImageViewerToolBar::enableRulesIgnoreSetterOrder()
{
    QFETCH(Inputs, inputs);
    QFETCH(QStringList, enabled);

    // Each setter applies one input; the state before is the opposite of the wanted one where it can be.
    using Setter = std::function<void(ImageViewerToolBar &, bool opposite)>;
    // The comparison with o acts as an exclusive or: for hasImage true, o = true passes false and
    // o = false passes true. The position in this list is the number printed when an order fails,
    // from 0 for setHasImage to 5 for setCanSwitchImage, with 6 for setEditingEnabled.
    QVector<Setter> setters = {
        [&](ImageViewerToolBar &b, bool o) { b.setHasImage(inputs.hasImage != o); },
        [&](ImageViewerToolBar &b, bool o) { b.setVideoMode(inputs.video != o); },
        [&](ImageViewerToolBar &b, bool o) { b.setReadOnlyImage(inputs.readOnly != o); },
        [&](ImageViewerToolBar &b, bool o) { b.setOcrFeaturesEnabled(inputs.ocr != o); },
        [&](ImageViewerToolBar &b, bool o) { b.setCanCopyText(inputs.canCopy != o); },
        [&](ImageViewerToolBar &b, bool o) { b.setCanSwitchImage(inputs.canSwitch != o); },
    };
    // Leaving the setter out, rather than passing some default, is what keeps the bar without a
    // decision for rows with -1.
    if (inputs.editing >= 0)
        setters << [&](ImageViewerToolBar &b, bool o) { b.setEditingEnabled((inputs.editing == 1) != o, QString()); };

    const QStringList names = {"mac_previous", "mac_next", "mac_grid", "mac_zoom_out", "mac_zoom_in",
                               "viewModeButton", "mac_rotate", "rotate_right", "mac_edit", "mac_translate",
                               "mac_ocr", "download", "trash", "copy_text"};
    // One bar for every order: before each order it is driven to the opposite state in the same order.
    // (A bar that never gets an editing decision keeps having none.)
    ImageViewerToolBar bar;
    QVector<QToolButton *> buttons;
    // Looked up once, since the loop below runs up to 5040 times; the pointers stay valid because
    // the bar outlives the loop.
    for (const QString &name : names)
        buttons << button(bar, name);
    QVector<int> order(setters.size());
    // next_permutation stops after the last order in sorting sequence, so it visits all of them
    // only when it starts from ascending numbers.
    std::iota(order.begin(), order.end(), 0);
    int orders = 0;
    do {
        // Going through the opposite state first makes each call in the second pass a real change
        // and keeps the previous order's result from hiding a rule that was not re-evaluated.
        for (int i : order)
            setters.at(i)(bar, true);
        for (int i : order)
            setters.at(i)(bar, false);
        QStringList actual;
        for (int i = 0; i < names.size(); ++i) {
            if (buttons.at(i)->isEnabled())
                actual << names.at(i);
        }
        // The lists are compared with their order, so expected rows must name the buttons in the
        // sequence of names.
        if (actual != enabled) {
            QStringList calls;
            for (int i : order)
                calls << QString::number(i);
            QFAIL(qPrintable(QStringLiteral("order %1: enabled %2, want %3")
                                 .arg(calls.join(','), actual.join(' '), enabled.join(' '))));
        }
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    // Six setters give 6! = 720 orders; with an editing decision there are seven, giving 5040.
    QVERIFY(orders >= 720);
}

void TestImageViewerToolBar::toolTips()
{
    ImageViewerToolBar bar;
    QCOMPARE(ImageViewerToolBar::toolTipText(QStringLiteral("openFolder")), QStringLiteral("Open folder"));
    QCOMPARE(ImageViewerToolBar::toolTipText(QStringLiteral("copyText")), QStringLiteral("Copy recognized text"));
    // An unknown key comes back unchanged instead of as an empty text.
    QCOMPARE(ImageViewerToolBar::toolTipText(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));
    QCOMPARE(button(bar, "viewModeButton")->toolTip(), QStringLiteral("Actual size"));
    QCOMPARE(button(bar, "toolbarOverflowButton")->toolTip(), QStringLiteral("More tools"));
    // Runs before any text is passed to setEditingEnabled, so it covers only the bar's own
    // tooltips.
    for (QToolButton *b : bar.findChildren<QToolButton *>())
        QVERIFY2(!b->toolTip().contains(QStringLiteral(" · ")), qPrintable(b->toolTip()));

    bar.setEditingEnabled(false, QStringLiteral("Loading original image…"));
    QCOMPARE(button(bar, "editImageButton")->toolTip(), QStringLiteral("Loading original image…"));
    // An empty reason brings back the standard tooltip; the earlier reason must not linger.
    bar.setEditingEnabled(false, QString());
    QCOMPARE(button(bar, "editImageButton")->toolTip(), QStringLiteral("Edit image"));
    bar.setEditingEnabled(true, QStringLiteral("Edit · load the full-resolution original"));
    bar.setVideoMode(true);
    // After the language is set, the tooltips match the current state: the save text is the video
    // one, the edit text is the standard one, and the view-mode text changes from its initial
    // "Actual size" to the wording for fit mode.
    bar.setLanguage(QStringLiteral("en-US"));
    QCOMPARE(button(bar, "editImageButton")->toolTip(), QStringLiteral("Edit image"));
    QCOMPARE(button(bar, "saveMediaButton")->toolTip(), QStringLiteral("Save video as"));
    QCOMPARE(button(bar, "viewModeButton")->toolTip(), QStringLiteral("Switch to 1:1"));
}

void TestImageViewerToolBar::fitModeAndActiveStates()
{
    ImageViewerToolBar bar;
    auto *viewMode = dynamic_cast<SvgToolButton *>(button(bar, "viewModeButton"));
    QCOMPARE(viewMode->svgPath(), QStringLiteral(":/icons/mac_actual.svg"));
    // Icon and tooltip name the mode a click would lead to, not the current one, so leaving fit
    // mode shows the fit icon.
    bar.setFitToWindowMode(false);
    QCOMPARE(viewMode->svgPath(), QStringLiteral(":/icons/mac_fit.svg"));
    QCOMPARE(viewMode->toolTip(), QStringLiteral("Fit to window"));
    bar.setFitToWindowMode(true);
    QCOMPARE(viewMode->svgPath(), QStringLiteral(":/icons/mac_actual.svg"));
    QCOMPARE(viewMode->toolTip(), QStringLiteral("Switch to 1:1"));

    // The view-mode button asks for the other mode through one signal in both modes.
    bar.setHasImage(true);
    QSignalSpy actual(&bar, &ImageViewerToolBar::actualSizeRequested);
    // click() does nothing on a disabled button, so the image has to be set first for the signal
    // to arrive.
    viewMode->click();
    bar.setFitToWindowMode(false);
    viewMode->click();
    QCOMPARE(actual.count(), 2);

    bar.setTranslationActive(true);
    QVERIFY(button(bar, "translateImageButton")->isChecked());
    bar.setExtractTextActive(true);
    QVERIFY(button(bar, "extractTextButton")->isChecked());
    bar.setTranslationActive(false);
    bar.setExtractTextActive(false);
    QVERIFY(!button(bar, "translateImageButton")->isChecked());
    QVERIFY(!button(bar, "extractTextButton")->isChecked());
}

void TestImageViewerToolBar::menuIconInks_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QColor>("ink");

    QTest::newRow("normal, dark") << true << "#47b571" << int(QIcon::Normal) << QColor("#dedede");
    QTest::newRow("normal, light") << false << "#47b571" << int(QIcon::Normal) << QColor("#555555");
    // The ink on a selected entry depends on how light the accent is: near-black on #47b571, white
    // on #1a3f9a in the next row.
    QTest::newRow("selected on a light accent") << true << "#47b571" << int(QIcon::Selected) << QColor("#151515");
    QTest::newRow("selected on a dark accent") << true << "#1a3f9a" << int(QIcon::Selected) << QColor("#ffffff");
    QTest::newRow("disabled") << true << "#47b571" << int(QIcon::Disabled) << QColor("#888888");
}

void TestImageViewerToolBar::menuIconInks()
{
    QFETCH(bool, dark);
    QFETCH(QString, accent);
    QFETCH(int, mode);
    QFETCH(QColor, ink);
    // Set before the icon is created and painted, so both steps see the theme of this row.
    viewer_theme::modeStorage() = dark ? QStringLiteral("dark") : QStringLiteral("light");
    viewer_theme::accentStorage() = QColor(accent);

    // Three stripes: neutral #F0F0F0, neutral #aaaaaa, and a colour that is not ink and stays.
    const QString path = m_dir.filePath(QStringLiteral("stripes.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
               "<rect x=\"0\" y=\"0\" width=\"8\" height=\"24\" fill=\"#F0F0F0\"/>"
               "<rect x=\"8\" y=\"0\" width=\"8\" height=\"24\" fill=\"#aaaaaa\"/>"
               "<rect x=\"16\" y=\"0\" width=\"8\" height=\"24\" fill=\"#ff0000\"/></svg>");
    // Closing flushes the buffered bytes to disk; the icon is loaded from the path, not from this
    // object.
    file.close();

    const QIcon icon = viewerMenuIcon(path);
    QCOMPARE(icon.availableSizes(QIcon::Mode(mode)), QList<QSize>({QSize(36, 36)}));
    const QImage image = icon.pixmap(QSize(36, 36), QIcon::Mode(mode)).toImage();
    QCOMPARE(image.size(), QSize(36, 36));
    // 24 units drawn at 36 pixels scale by 1.5, so each stripe is 12 pixels wide: 0 to 11, 12 to
    // 23 and 24 to 35. Sampling at x = 3, 18 and 33 stays clear of the blended borders between
    // them.
    QVERIFY2(near(image.pixelColor(3, 18), ink, 1), describe(image.pixelColor(3, 18), ink));
    QVERIFY2(near(image.pixelColor(18, 18), ink, 1), describe(image.pixelColor(18, 18), ink));
    // Holds in every mode, disabled included: only the neutral inks are recoloured.
    QVERIFY(near(image.pixelColor(33, 18), QColor("#ff0000"), 1));
}

void TestImageViewerToolBar::menuIconOfMissingFile()
{
    // Nothing creates this file. The result must be an icon without sizes, not a blank picture
    // that would look valid.
    const QIcon icon = viewerMenuIcon(m_dir.filePath(QStringLiteral("missing.svg")));
    QVERIFY(icon.availableSizes().isEmpty());
    QVERIFY(icon.pixmap(QSize(18, 18)).isNull());
}

void TestImageViewerToolBar::screens()
{
    // Returns a bool because QVERIFY ends in a plain return, which a function with a result cannot
    // use; the calls below check it instead.
    auto shoot = [](int width, bool video, const QString &name) {
        QWidget host;
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, QColor(QStringLiteral("#2b2b2b")));
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        // Owned by host, which destroys it when the lambda returns.
        auto *bar = new ImageViewerToolBar(&host);
        bar->setHasImage(true);
        bar->setCanSwitchImage(true);
        bar->setCanCopyText(true);
        bar->setVideoMode(video);
        bar->setExtractTextActive(!video);
        bar->setFitToWindowMode(true);
        host.resize(width, 40);
        // The host has no layout, so the bar gets its width directly and may be narrower than its
        // size hint.
        bar->setGeometry(0, 0, width, 40);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            return false;
        const bool saved = saveScreen(host.grab(), name);
        // At 560 for an image and 300 for a video everything fits and there is no menu to capture;
        // only the 300-pixel image bar goes on.
        if (bar->findChild<QToolButton *>(QStringLiteral("toolbarOverflowButton"))->isHidden())
            return saved;
        QMenu *menu = overflowMenu(*bar);
        // popup() returns at once, whereas exec() would block here until the menu closed. The
        // point lies just under the bar's last 40 pixels: (260, 40) in the host for a width of
        // 300.
        menu->popup(host.mapToGlobal(QPoint(width - 40, 40)));
        if (!QTest::qWaitForWindowExposed(menu))
            return false;
        const bool menuSaved = saveScreen(menu->grab(), name + QStringLiteral("_menu"));
        menu->hide();
        return saved && menuSaved;
    };
    QVERIFY(shoot(560, false, QStringLiteral("toolbar_wide")));
    QVERIFY(shoot(300, false, QStringLiteral("toolbar_narrow")));
    QVERIFY(shoot(300, true, QStringLiteral("toolbar_video")));
}

// Supplies main() with an application object and runs the slots. The moc include after it is
// needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestImageViewerToolBar)
#include "tst_imageviewertoolbar.moc"
