// The image canvas's context menu: entries and enable rules as a state table, dispatch, the menu style and
// the keyed texts.

#include "canvastesthelpers.h"

#include "app/popupsurface.h"
#include "app/viewertheme.h"
#include "support/clipboardpicture.h"
#include "viewer/imagepreviewlabel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace canvas_test;

namespace {

// The menu as text: "-" for a separator, "Text" for an enabled entry, "(Text)" for a disabled one.
QStringList describeMenu(QMenu *menu)
{
    // Separators are tested first because they carry no useful text. The order of the actions is
    // kept, so a comparison with the result checks order, wording and enabled state in one go.
    QStringList entries;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << (action->isEnabled() ? action->text() : QStringLiteral("(%1)").arg(action->text()));
    }
    return entries;
}

// Exact match on the visible text, first hit wins, null if there is none. The texts here are
// therefore tied to the wording of the menu.
QAction *findAction(QMenu *menu, const QString &text)
{
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

// The defaults describe a plain still photo with text features on, so each data row sets only what
// differs from that.
struct State {
    bool image = true;
    bool animated = false;
    bool paused = false;
    // Set when a frame of the motion video is on the canvas; it is independent of motionVideo,
    // which only says that there is a video.
    bool motionFrame = false;
    bool motionVideo = false;
    bool textFeatures = true;
    bool exportBusy = false;
};

// Brings a fresh label into the given state through its public setters. A state without an image
// simply never calls setImage, so the label must not have held one before.
void apply(ImagePreviewLabel &label, const State &state)
{
    if (state.image)
        label.setImage(solid(200, 100, Qt::red));
    label.setAnimationMenuState(state.animated, state.paused);
    if (state.motionFrame)
        label.setMotionFrame(solid(20, 10, Qt::blue));
    label.setHasMotionVideo(state.motionVideo);
    label.setTextFeaturesEnabled(state.textFeatures);
    label.setMediaExportBusy(state.exportBusy);
}

} // namespace

// Lets State travel through QTest::addColumn and QFETCH, which store values as QVariant. The macro
// specialises a template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(State)

class TestImagePreviewLabelMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entries_data();
    void entries();
    void dispatch_data();
    void dispatch();
    void copyPrefersTheSelectedText();
    void contextMenuEventRunsTheMenu();
    void dismissedMenuDoesNothing();
    void menuMetrics();
    void icons();
    void uiTexts_data();
    void uiTexts();
    void grabs_data();
    void grabs();

private:
    QTemporaryDir m_settings;
};

void TestImagePreviewLabelMenu::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
    viewer_theme::setMode(QStringLiteral("dark"));
    // accentStorage hands out a reference, so this writes the accent itself. grabs compares the
    // hovered row with the same value; change both together.
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
}

// The enable rules by example: the image switches the file entries, text features the two text
// entries, and animation or motion state decides whether the export entries are there at all.
void TestImagePreviewLabelMenu::entries_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QStringList>("menu");

    // Shared by the rows that have an image and text features on. The leading separator closes the
    // group that each row lists itself.
    const QStringList tail = {"-", "Extract text", "Translate", "-", "Open in default application", "Open containing folder", "-",
                              "Rename", "Delete"};
    State still;
    QTest::newRow("still photo") << still
                                 << (QStringList{"Copy", "Save as", "Image information"} + tail);

    State motion;
    // A video but no frame on the canvas: the frame export is listed yet disabled, while the
    // original video can already be exported.
    motion.motionVideo = true;
    QTest::newRow("motion photo, video not playing")
        << motion << (QStringList{"Copy", "Save as", "(Export current frame)", "Export original video", "Image information"} + tail);

    State playing = motion;
    // With a frame on the canvas the frame export becomes available too.
    playing.motionFrame = true;
    QTest::newRow("motion photo playing")
        << playing << (QStringList{"Copy", "Save as", "Export current frame", "Export original video", "Image information"} + tail);

    // While an export runs both export entries stay in place but cannot start a second one.
    State playingWhileExporting = playing;
    playingWhileExporting.exportBusy = true;
    QTest::newRow("motion photo playing, export running")
        << playingWhileExporting
        << (QStringList{"Copy", "Save as", "(Export current frame)", "(Export original video)", "Image information"} + tail);

    State gif;
    // An animation puts its play or pause entry and a separator on top and offers the frame
    // export, but not the original video, which needs motionVideo.
    gif.animated = true;
    QTest::newRow("animation playing")
        << gif << (QStringList{"Pause animation", "-", "Copy", "Save as", "Export current frame", "Image information"} + tail);

    State pausedGif = gif;
    // Only the wording of the first entry changes; pausing does not touch the export entries.
    pausedGif.paused = true;
    QTest::newRow("animation paused")
        << pausedGif << (QStringList{"Play animation", "-", "Copy", "Save as", "Export current frame", "Image information"} + tail);

    State gifWhileExporting = gif;
    gifWhileExporting.exportBusy = true;
    QTest::newRow("animation, export running")
        << gifWhileExporting
        << (QStringList{"Pause animation", "-", "Copy", "Save as", "(Export current frame)", "Image information"} + tail);

    State stillWhileExporting;
    // A still photo has no export entries, so a running export must leave its menu unchanged.
    stillWhileExporting.exportBusy = true;
    QTest::newRow("still photo, export running")
        << stillWhileExporting << (QStringList{"Copy", "Save as", "Image information"} + tail);

    State noText;
    // The two text entries are disabled in place and not removed, so the menu keeps its shape.
    noText.textFeatures = false;
    QTest::newRow("text features off")
        << noText << QStringList{"Copy", "Save as", "Image information", "-", "(Extract text)", "(Translate)", "-",
                                 "Open in default application", "Open containing folder", "-", "Rename", "Delete"};

    State empty;
    // Without an image nothing can be chosen, although textFeatures is still true here: the text
    // entries need both.
    empty.image = false;
    QTest::newRow("no image") << empty
                              << QStringList{"(Copy)", "(Save as)", "(Image information)", "-", "(Extract text)",
                                             "(Translate)", "-", "(Open in default application)", "(Open containing folder)", "-",
                                             "(Rename)", "(Delete)"};

    State emptyAnimated = empty;
    // The animation and export entries follow their own flags and do not look at the image, so
    // they stay enabled.
    emptyAnimated.animated = true;
    emptyAnimated.motionVideo = true;
    QTest::newRow("no image, animation and export entries stay enabled")
        << emptyAnimated << QStringList{"Pause animation", "-", "(Copy)", "(Save as)", "Export current frame",
                                        "Export original video", "(Image information)", "-", "(Extract text)",
                                        "(Translate)", "-", "(Open in default application)", "(Open containing folder)", "-",
                                        "(Rename)", "(Delete)"};
}

void TestImagePreviewLabelMenu::entries()
{
    QFETCH(State, state);
    QFETCH(QStringList, menu);
    ImagePreviewLabel label;
    apply(label, state);
    // The caller owns the menu although the label is its parent. It is declared after the label
    // and so is destroyed first, which takes it off the label's list of children and prevents a
    // second delete.
    std::unique_ptr<QMenu> built(label.createContextMenu());
    QCOMPARE(describeMenu(built.get()), menu);
    QCOMPARE(built->objectName(), QStringLiteral("viewerContextMenu"));
    QCOMPARE(built->parentWidget(), &label);
    QVERIFY(built->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(built->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(built->font().pixelSize(), 13);
    QCOMPARE(built->font().weight(), int(QFont::Normal));
    // The style is a child of the menu and goes with it. QWidget::setStyle does not take
    // ownership, so without a parent each menu would leave a style behind.
    QCOMPARE(built->style()->parent(), built.get());
}

// Signals are kept as SIGNAL strings because a data row cannot hold pointers to members of varying
// type; QSignalSpy accepts the string form. Copy has no row, as copyPrefersTheSelectedText checks
// it through the clipboard.
void TestImagePreviewLabelMenu::dispatch_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("animation") << "Pause animation" << QByteArray(SIGNAL(toggleAnimationRequested()));
    QTest::newRow("save") << "Save as" << QByteArray(SIGNAL(saveImageRequested()));
    QTest::newRow("frame") << "Export current frame" << QByteArray(SIGNAL(exportFrameRequested()));
    QTest::newRow("video") << "Export original video" << QByteArray(SIGNAL(exportMotionVideoRequested()));
    QTest::newRow("info") << "Image information" << QByteArray(SIGNAL(imageInfoRequested()));
    QTest::newRow("extract") << "Extract text" << QByteArray(SIGNAL(extractTextRequested()));
    QTest::newRow("translate") << "Translate" << QByteArray(SIGNAL(translateRequested()));
    QTest::newRow("preview") << "Open in default application" << QByteArray(SIGNAL(openExternallyRequested()));
    QTest::newRow("reveal") << "Open containing folder" << QByteArray(SIGNAL(revealFileRequested()));
    QTest::newRow("rename") << "Rename" << QByteArray(SIGNAL(renameFileRequested()));
    QTest::newRow("delete") << "Delete" << QByteArray(SIGNAL(deleteFileRequested()));
}

// Runs the menu through contextMenuEvent and picks one entry with the keyboard.
static void chooseFromMenu(ImagePreviewLabel &label, const QString &entry)
{
    bool found = false;
    // Queued before the event is sent: the context menu runs its own event loop inside sendEvent,
    // and the timer fires there, when the popup is open. Code placed after sendEvent would run
    // only once the menu had gone.
    QTimer::singleShot(0, &label, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (QAction *action = findAction(menu, entry)) {
            found = true;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // Closes the menu when the entry is missing, as its loop would otherwise wait for
            // input for good and hang the test.
            menu->close();
        }
    });
    // Carries both positions, since the canvas receives the local one while the menu opens at the
    // global one.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), label.mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(&label, &event);
    // A failed check returns from this helper only; the calling test goes on to its own checks.
    QVERIFY2(found, qPrintable(entry));
}

void TestImagePreviewLabelMenu::dispatch()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, signal);
    ImagePreviewLabel label;
    label.resize(400, 300);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    State state;
    // These two flags together make all eleven entries of dispatch_data present and enabled: the
    // animation brings the toggle and the frame export, the motion video its own export.
    state.animated = true;
    state.motionVideo = true;
    apply(label, state);

    QSignalSpy chosen(&label, signal.constData());
    // QSignalSpy is a QObject and cannot be copied, while QList needs copyable elements, hence the
    // shared pointers.
    QList<std::shared_ptr<QSignalSpy>> others;
    const QByteArray all[] = {SIGNAL(toggleAnimationRequested()), SIGNAL(saveImageRequested()),
                              SIGNAL(exportFrameRequested()), SIGNAL(exportMotionVideoRequested()),
                              SIGNAL(imageInfoRequested()), SIGNAL(extractTextRequested()),
                              SIGNAL(translateRequested()), SIGNAL(openExternallyRequested()),
                              SIGNAL(revealFileRequested()), SIGNAL(renameFileRequested()),
                              SIGNAL(deleteFileRequested())};
    // Watching the remaining ten signals catches an entry that is wired to a second action or to
    // the wrong one.
    for (const QByteArray &other : all)
        if (other != signal)
            others << std::make_shared<QSignalSpy>(&label, other.constData());

    chooseFromMenu(label, entry);
    QCOMPARE(chosen.count(), 1);
    for (const auto &spy : qAsConst(others))
        QCOMPARE(spy->count(), 0);
    // No popup may be left open, or it would be the active one in the next row.
    QVERIFY(!QApplication::activePopupWidget());
}

void TestImagePreviewLabelMenu::copyPrefersTheSelectedText()
{
    ImagePreviewLabel label;
    // With the minimum cleared, the resize below cannot be held at a larger size.
    label.setMinimumSize(0, 0);
    label.resize(400, 300);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    label.setImage(solid(400, 300, Qt::white));
    // One recognised line is enough: selectAllText further down then has exactly "hello" to
    // select.
    label.setOcrLines({OcrLine{QRect(10, 10, 300, 30), QStringLiteral("hello"), 0.f}});
    QClipboard *clipboard = QGuiApplication::clipboard();

    clipboard->clear();
    // Created before the copy so that it sees each coding the copy starts.
    clipboard_picture::CodingWatch watch;
    chooseFromMenu(label, QStringLiteral("Copy"));
    // No selection: the image, coded off the GUI thread before it reaches the clipboard.
    QTRY_COMPARE_WITH_TIMEOUT(clipboard_picture::pasted().size(), QSize(400, 300), 60000);
    QVERIFY(watch.codings() >= 1);
    QCOMPARE(watch.onGuiThread(), 0);

    // Removes the picture of the first copy, which would otherwise spoil the isNull check at the
    // end.
    clipboard->clear();
    label.selectAllText();
    chooseFromMenu(label, QStringLiteral("Copy"));
    // Compared without waiting: text has to be on the clipboard by the time the menu call returns.
    QCOMPARE(clipboard->text(), QStringLiteral("hello"));
    QVERIFY(clipboard_picture::pasted().isNull());
}

void TestImagePreviewLabelMenu::contextMenuEventRunsTheMenu()
{
    ImagePreviewLabel label;
    label.resize(400, 300);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    label.setImage(solid(400, 300, Qt::white));
    // A QPointer turns null when its object is deleted, which is how the end of the test detects
    // that the menu is gone.
    QPointer<QMenu> seen;
    QPoint shownAt;
    QTimer::singleShot(0, &label, [&] {
        seen = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (seen) {
            // Read while the menu is still open, since it no longer exists after sendEvent.
            shownAt = seen->pos();
            seen->close();
        }
    });
    const QPoint global = label.mapToGlobal(QPoint(50, 60));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 60), global);
    QCoreApplication::sendEvent(&label, &event);
    QVERIFY(event.isAccepted());
    // The menu's corner sits exactly on the global position of the event, with no offset for its
    // margins.
    QCOMPARE(shownAt, global);
    // The menu is destroyed once it has been handled.
    QVERIFY(!seen);
}

void TestImagePreviewLabelMenu::dismissedMenuDoesNothing()
{
    ImagePreviewLabel label;
    label.resize(400, 300);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    label.setImage(solid(400, 300, Qt::white));
    QSignalSpy rename(&label, &ImagePreviewLabel::renameFileRequested);
    // Runs inside the menu's event loop, as in chooseFromMenu, and closes it by keyboard with
    // nothing chosen.
    QTimer::singleShot(0, &label, [] {
        if (QWidget *menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    // The keyboard form, without a global position: Qt fills in the cursor's place. No check here
    // depends on where the menu opens.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QCoreApplication::sendEvent(&label, &event);
    QCOMPARE(rename.count(), 0);
    QCOMPARE(label.image().size(), QSize(400, 300));
}

void TestImagePreviewLabelMenu::menuMetrics()
{
    ImagePreviewLabel label;
    label.setImage(solid(200, 100, Qt::red));
    std::unique_ptr<QMenu> menu(label.createContextMenu());
    // Applies style and font before anything is measured; a widget that has never been shown has
    // not been polished yet.
    menu->ensurePolished();
    menu->adjustSize();
    QStyle *style = menu->style();
    QCOMPARE(style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu.get()), 0);
    QCOMPARE(style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, menu.get()), 5);
    QCOMPARE(style->pixelMetric(QStyle::PM_MenuVMargin, nullptr, menu.get()), 5);

    // A short text asks for 162 x 34, a separator for a row of 11.
    QStyleOptionMenuItem item;
    // Takes over the menu's palette and state; font, metrics, text and item type are then set by
    // hand, because the size calculation reads them from the option.
    item.initFrom(menu.get());
    item.font = menu->font();
    item.fontMetrics = QFontMetrics(menu->font());
    item.text = QStringLiteral("Copy");
    item.menuItemType = QStyleOptionMenuItem::Normal;
    // An empty contents size is passed on purpose: the result must come from the option's text and
    // the style's minimum of 162 x 34.
    QCOMPARE(style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(), menu.get()), QSize(162, 34));
    item.menuItemType = QStyleOptionMenuItem::Separator;
    QCOMPARE(style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(), menu.get()).height(), 11);
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("A considerably longer entry text for the menu width");
    // Beyond the minimum the width is the text plus 50 pixels, so a text 300 pixels wide asks for
    // 350.
    QCOMPARE(style->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(), menu.get()).width(),
             item.fontMetrics.horizontalAdvance(item.text) + 50);

    // The menu lays its rows out with those heights, all as wide as the widest entry, inside 5 pixel margins.
    const QList<QAction *> actions = menu->actions();
    // Starts at the style's minimum, so entries with short texts cannot pull the expected width
    // below it. A longest text of 150 pixels gives 200.
    int widest = 162;
    for (QAction *action : actions) {
        if (!action->isSeparator())
            widest = qMax(widest, QFontMetrics(menu->font()).horizontalAdvance(action->text()) + 50);
    }
    for (QAction *action : actions) {
        // Separators are measured as well: they are 11 high but span the same width as the
        // entries.
        QCOMPARE(menu->actionGeometry(action).height(), action->isSeparator() ? 11 : 34);
        QCOMPARE(menu->actionGeometry(action).width(), widest);
    }
    QCOMPARE(menu->actionGeometry(actions.first()).topLeft(), QPoint(5, 5));
    // Five pixels of margin on each side; the panel width of 0 adds nothing.
    QCOMPARE(menu->width(), widest + 10);
}

void TestImagePreviewLabelMenu::icons()
{
    ImagePreviewLabel label;
    label.setImage(solid(200, 100, Qt::red));
    std::unique_ptr<QMenu> menu(label.createContextMenu());
    QAction *extract = findAction(menu.get(), QStringLiteral("Extract text"));
    QAction *translate = findAction(menu.get(), QStringLiteral("Translate"));
    QVERIFY(extract && translate);
    // Both icons go through the same checks, as each needs a picture for the normal and for the
    // selected row.
    for (QAction *action : {extract, translate}) {
        const QIcon icon = action->icon();
        QVERIFY(!icon.isNull());
        const QImage normal = icon.pixmap(QSize(18, 18), QIcon::Normal).toImage();
        const QImage selected = icon.pixmap(QSize(18, 18), QIcon::Selected).toImage();
        QCOMPARE(normal.size(), QSize(18, 18));
        // The normal ink is the theme's light grey; the selected ink is the text colour on the accent.
        QColor strongest(Qt::transparent);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x)
                if (normal.pixelColor(x, y).alpha() > strongest.alpha())
                    strongest = normal.pixelColor(x, y);
        QVERIFY(strongest.alpha() > 128);
        // This colour belongs to the dark mode that initTestCase sets, so a test that changes the
        // mode has to put it back.
        QVERIFY2(near(strongest, QColor("#dedede"), 6), describe(strongest, QColor("#dedede")).constData());
        QVERIFY(normal != selected);
    }
    // Other entries have no icon.
    QVERIFY(findAction(menu.get(), QStringLiteral("Rename"))->icon().isNull());
}

// Keys and wording are separate: openInPreview, for example, yields "Open in default application".
void TestImagePreviewLabelMenu::uiTexts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("copySelection") << "copySelection" << "Copy selected text";
    QTest::newRow("copyAllText") << "copyAllText" << "Copy all text";
    // The ellipsis is outside ASCII, so the literal is decoded as UTF-8 explicitly.
    QTest::newRow("saveImage") << "saveImage" << QString::fromUtf8("Save image as…");
    QTest::newRow("openInPreview") << "openInPreview" << "Open in default application";
    QTest::newRow("openContainingFolder") << "openContainingFolder" << "Open containing folder";
    QTest::newRow("copyImage") << "copyImage" << "Copy image";
    QTest::newRow("fit") << "fit" << "Fit to window";
    QTest::newRow("actualSize") << "actualSize" << "Actual size";
    QTest::newRow("rotateLeft") << "rotateLeft" << "Rotate left";
    QTest::newRow("rotateRight") << "rotateRight" << "Rotate right";
    QTest::newRow("emptyHint") << "emptyHint" << "Open an image or folder, or drop an image here to view";
    // The fallback: a key without a text comes back unchanged and not as an empty string.
    QTest::newRow("unknown key returns itself") << "noSuchKey" << "noSuchKey";
}

void TestImagePreviewLabelMenu::uiTexts()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    ImagePreviewLabel label;
    QCOMPARE(label.uiText(key), text);
}

// compositor stands for a desktop that can show see-through windows; the last row forces the
// opaque square form.
void TestImagePreviewLabelMenu::grabs_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("compositor");
    QTest::newRow("dark") << "dark" << true;
    QTest::newRow("light") << "light" << true;
    QTest::newRow("light, no compositor") << "light" << false;
}

// The menu as the window shows it: the window's style sheet reaches the canvas and its menu, and must not take
// over the painting. One entry is disabled (text features off), one hovered.
void TestImagePreviewLabelMenu::grabs()
{
    QFETCH(QString, mode);
    QFETCH(bool, compositor);
    const bool dark = mode == QLatin1String("dark");
    viewer_theme::setMode(mode);
    // Has to be forced before the menu is created, because createContextMenu already sets the
    // translucent attribute that is checked right after it. The -1 further down ends the override
    // once the picture is taken.
    popup_surface::setTranslucencyForTesting(compositor ? 1 : 0);
    QWidget window;
    // The sheet addresses plain QWidget and so matches the menu too; the colour checks below show
    // whether the menu's own style still does the painting.
    viewer_theme::applyStyle(&window, QStringLiteral("QWidget { background: #242424; color: #f3f3f3; }"));
    auto *label = new ImagePreviewLabel(&window);
    State state;
    state.animated = true;
    state.textFeatures = false;
    apply(*label, state);
    // Declared after the window, which owns the label, so the menu is deleted before its parent.
    std::unique_ptr<QMenu> menu(label->createContextMenu());
    QCOMPARE(menu->testAttribute(Qt::WA_TranslucentBackground), compositor);
    menu->popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QAction *hovered = findAction(menu.get(), QStringLiteral("Save as"));
    QAction *enabled = findAction(menu.get(), QStringLiteral("Image information"));
    QAction *disabled = findAction(menu.get(), QStringLiteral("Extract text"));
    QVERIFY(hovered && enabled && disabled && !disabled->isEnabled());
    menu->setActiveAction(hovered);
    // Brought into a format with an alpha channel, as the corner check reads transparency from it.
    const QImage shot = menu->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    popup_surface::setTranslucencyForTesting(-1);
    // The grab of a translucent menu has no backdrop: lay it on a neutral one to look at.
    QImage framed(shot.size() + QSize(24, 24), QImage::Format_RGB32);
    framed.fill(dark ? QColor(70, 70, 70) : QColor(200, 200, 200));
    QPainter painter(&framed);
    painter.drawImage(12, 12, shot);
    painter.end();
    // Turns the row name into a file name: "light, no compositor" becomes "light-no-compositor".
    QVERIFY(saveScreen(framed, QStringLiteral("canvas-context-menu-%1").arg(QString(QTest::currentDataTag()).replace(QLatin1String(", "), QLatin1String("-")).replace(QLatin1Char(' '), QLatin1Char('-')))));

    const QColor fill(dark ? "#242424" : "#f5f5f5");
    const QColor border(dark ? "#383838" : "#cccccc");
    // Rounded see-through corners with a compositor, square opaque ones without; the border runs along the top.
    if (compositor)
        QCOMPARE(shot.pixelColor(0, 0).alpha(), 0);
    else
        QVERIFY2(near(shot.pixelColor(0, 0), border, 6), describe(shot.pixelColor(0, 0), border).constData());
    QVERIFY2(near(shot.pixelColor(shot.width() / 2, 0), border, 6),
             describe(shot.pixelColor(shot.width() / 2, 0), border).constData());
    // Two pixels down is past the border line but still above the first row, which starts at 5, so
    // only the panel fill can be here.
    QVERIFY2(near(shot.pixelColor(shot.width() / 2, 2), fill, 3), describe(shot.pixelColor(shot.width() / 2, 2), fill).constData());

    // The hovered row is filled with the accent, away from its rounded ends and its text.
    const QRect hoveredRow = menu->actionGeometry(hovered);
    const QPoint inHovered(hoveredRow.right() - 20, hoveredRow.center().y());
    QVERIFY2(near(shot.pixelColor(inHovered), QColor("#47b571"), 3),
             describe(shot.pixelColor(inHovered), QColor("#47b571")).constData());

    // Text ink of a row: the pixel farthest from the panel fill among the text column.
    const auto ink = [&](QAction *action) {
        const QRect row = menu->actionGeometry(action);
        QColor farthest = fill;
        // Below any real distance, so the first pixel is always taken and farthest comes from the
        // picture.
        int best = -1;
        for (int y = row.top() + 4; y < row.bottom() - 4; ++y) {
            // The insets leave out the icon column on the left and the end of the row on the
            // right, so an icon cannot pass for text.
            for (int x = row.left() + 32; x < row.right() - 12; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Sum of the three channel differences, which works for light ink on a dark panel
                // and the reverse.
                const int distance = qAbs(c.red() - fill.red()) + qAbs(c.green() - fill.green()) + qAbs(c.blue() - fill.blue());
                if (distance > best) {
                    best = distance;
                    farthest = c;
                }
            }
        }
        return farthest;
    };
    const QColor enabledInk = ink(enabled);
    const QColor disabledInk = ink(disabled);
    const QColor enabledText(dark ? "#dedede" : "#444444");
    // The tolerance is wider than for the flat areas because thin antialiased strokes may not
    // reach the full text colour.
    QVERIFY2(near(enabledInk, enabledText, 16), describe(enabledInk, enabledText).constData());
    // One grey serves for disabled entries in both modes.
    QVERIFY2(near(disabledInk, QColor("#767679"), 16), describe(disabledInk, QColor("#767679")).constData());
    menu->close();
    // There is no per-test init in this class, so the mode set in initTestCase has to be restored
    // here for whatever runs next.
    viewer_theme::setMode(QStringLiteral("dark"));
}

QTEST_MAIN(TestImagePreviewLabelMenu)
#include "tst_imagepreviewlabelmenu.moc"
