/*
 * Drives the settings combo box with simulated keys, clicks and focus changes, then checks its
 * index, signals, sizes, popup position and painted pixels. The popup is a separate top-level
 * window, so hostOf() has to search the application's windows for the one whose rows carry the
 * combo box's texts. Tests that depend on focus or on a screen position build a Form and show it,
 * which waits until the window is active, before they send any input. Theme mode, accent colour
 * and popup translucency are state shared between tests; init() sets them again before each test
 * function and each data row, so a test may leave them changed.
 */
#include "app/settingscombobox.h"

#include "app/popupsurface.h"
#include "app/viewertheme.h"
#include "widgettesthelpers.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace widget_test;

namespace {

// A window with a line edit before and after the combo box, so focus has somewhere to go.
struct Form
{
    // Owns the three widgets below through Qt's parent relation, so the raw pointers are valid
    // exactly as long as the form lives and must not be deleted by a test.
    QWidget window;
    QLineEdit *before;
    SettingsComboBox *combo;
    QLineEdit *after;

    // Each item's data is ten times its row, so a test can tell data from index: row 2 carries 20.
    // Tests that need an empty combo box or texts of their own pass 0.
    explicit Form(int items = 5)
    {
        auto *layout = new QHBoxLayout(&window);
        before = new QLineEdit(&window);
        combo = new SettingsComboBox(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(combo);
        layout->addWidget(after);
        for (int i = 0; i < items; ++i)
            combo->addItem(QStringLiteral("Item %1").arg(i), i * 10);
    }

    // Returns false when the window does not become active in time; callers wrap it in QVERIFY,
    // since key and focus checks mean nothing in an inactive window.
    bool show(const QPoint &at = QPoint(20, 20))
    {
        window.move(at);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // The combo box hands its focus to the trigger button through a focus proxy, so this
        // leaves the trigger focused.
        combo->setFocus();
        return true;
    }

    // Looks the button up by object name because the combo box is tested from outside; renaming
    // the object in the widget makes this return null.
    QPushButton *trigger() const { return combo->findChild<QPushButton *>(QStringLiteral("settingsComboTrigger")); }
};

} // namespace

// QtTest runs the private slots as tests in the order declared here. A slot ending in _data fills
// the table for the test of the same name, which then runs once per row, with init() before each
// run.
class TestSettingsComboBox : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void construction();
    void firstItemBecomesCurrent();
    void setCurrentIndex_data();
    void setCurrentIndex();
    void clearAndRefill();
    void itemTextAndData();
    void sizeHints_data();
    void sizeHints();
    void popupHeight_data();
    void popupHeight();
    void popupWidth();
    void triggerKeys_data();
    void triggerKeys();
    void keysOnEmptyComboDoNothing();
    void popupKeys_data();
    void popupKeys();
    void triggerClickToggles();
    void listClickCommits();
    void emptyComboNeverOpens();
    void placement_data();
    void placement();
    void themeSwitchWhileClosed();
    void focusLeavingClosesPopup();
    void destructionDeletesPopup();
    void paintsThemeAndAccent();
    void squareAndOpaqueWithoutCompositor();

private:
    // Stands under plain private and not among the slots, so QtTest does not take it for a test.
    QFrame *hostOf(SettingsComboBox *combo);
    // A member rather than a local of initTestCase(), because the directory is deleted with this
    // object and has to exist while the tests run.
    QTemporaryDir m_dir;
};

void TestSettingsComboBox::initTestCase()
{
    isolateSettings(m_dir.path());
}

void TestSettingsComboBox::init()
{
    // The storage functions return references, so mode and accent are set by plain assignment.
    // themeSwitchWhileClosed() goes through setMode() instead.
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
    // As on a desktop with a compositor, unless a test says otherwise.
    popup_surface::setTranslucencyForTesting(1);
}

// The popup host is a parentless window of its own: find the one whose rows are this combo box's items
// (the last one created when several match).
QFrame *TestSettingsComboBox::hostOf(SettingsComboBox *combo)
{
    // Stays null when no window matches. Many callers use the result unchecked, so a combo box
    // whose popup is not found ends the test program rather than failing one check.
    QFrame *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *frame = qobject_cast<QFrame *>(widget);
        // Other top-level windows, such as the form itself, are passed over here by type and
        // object name.
        if (!frame || frame->objectName() != QLatin1String("settingsComboPopupHost"))
            continue;
        auto *list = frame->findChild<QListWidget *>(QStringLiteral("settingsComboList"));
        // Comparing the counts first also keeps the loop below within the list. Two empty combo
        // boxes cannot be told apart: with no rows to compare, any empty popup matches.
        if (!list || list->count() != combo->count())
            continue;
        bool same = true;
        for (int i = 0; i < combo->count() && same; ++i)
            same = list->item(i)->text() == combo->itemText(i);
        // The loop goes on after a match, so a later match replaces an earlier one. Texts used by
        // a test should therefore differ from those of any other combo box alive at the same time.
        if (same)
            found = frame;
    }
    return found;
}

void TestSettingsComboBox::construction()
{
    SettingsComboBox combo;
    // The text is unique because hostOf() below recognises the popup by its rows alone.
    combo.addItem(QStringLiteral("Unique construction item"), 1);
    QCOMPARE(combo.objectName(), QStringLiteral("settingsComboBox"));
    QCOMPARE(combo.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(combo.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(combo.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(combo.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(combo.layout()->spacing(), 0);
    QCOMPARE(combo.maxVisibleItems(), 8);

    auto *trigger = combo.findChild<QPushButton *>(QStringLiteral("settingsComboTrigger"));
    QVERIFY(trigger);
    QVERIFY(trigger->testAttribute(Qt::WA_Hover));
    QCOMPARE(trigger->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(trigger->isCheckable());
    QCOMPARE(trigger->focusPolicy(), Qt::StrongFocus);
    // Focus given to the combo box must land on the trigger, which is the widget that handles the
    // keys. Form::show() relies on this.
    QCOMPARE(combo.focusProxy(), trigger);
    // An auto-default button in a dialog can become the one that Return presses, which would open
    // this popup by accident.
    QVERIFY(!trigger->autoDefault());
    // Equal minimum and maximum pin the height at 38, the same height that sizeHints() expects
    // from both size hints.
    QCOMPARE(trigger->minimumHeight(), 38);
    QCOMPARE(trigger->maximumHeight(), 38);
    QCOMPARE(trigger->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(trigger->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    QFrame *host = hostOf(&combo);
    QVERIFY(host);
    // Without a parent the popup is not deleted by Qt along with the combo box;
    // destructionDeletesPopup() checks that the combo box does it.
    QVERIFY(!host->parentWidget());
    QVERIFY(host->windowFlags().testFlag(Qt::Popup));
    QVERIFY(host->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(host->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    QVERIFY(host->testAttribute(Qt::WA_TranslucentBackground));
    // Qt can replay the press that closes a popup to the widget underneath. Over the trigger, that
    // would open the popup again straight after closing it.
    QVERIFY(host->testAttribute(Qt::WA_NoMouseReplay));
    // The whole style sheet is compared as one string, so any change of colour, radius or even
    // spacing in the widget has to be repeated here. The rounded frame on a transparent host is
    // the form used with a compositor, which init() has switched on.
    QCOMPARE(host->property("orvexDarkStyle").toString(),
             QStringLiteral("QFrame#settingsComboPopupHost { background: transparent; border: 0; }"
                            "QFrame#settingsComboPopup { background: #1c1c1c; border: 1px solid #393939; border-radius: 8px; }"
                            "QListWidget#settingsComboList { background: transparent; border: 0; outline: 0; color: #eeeeee; }"));
    // The room left around the visible frame for its shadow: left 10, top 5, right 10, bottom 14.
    // The shadow falls 4 pixels down, and the bottom has more room than the top. placement() and
    // paintsThemeAndAccent() count with the same margins.
    QCOMPARE(host->layout()->contentsMargins(), QMargins(10, 5, 10, 14));

    auto *popup = host->findChild<QFrame *>(QStringLiteral("settingsComboPopup"));
    QVERIFY(popup);
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(popup->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), 22.0);
    QCOMPARE(shadow->offset(), QPointF(0, 4));
    // These 6 pixels on each side are the 12 that the popup's height and width gain over its rows.
    QCOMPARE(popup->layout()->contentsMargins(), QMargins(6, 6, 6, 6));

    auto *list = popup->findChild<QListWidget *>(QStringLiteral("settingsComboList"));
    QVERIFY(list);
    QVERIFY(list->hasMouseTracking());
    QVERIFY(list->viewport()->testAttribute(Qt::WA_Hover));
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, a list longer than the visible rows is moved by keys or wheel
    // only, and no row loses width to a bar.
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(list->textElideMode(), Qt::ElideRight);
    QVERIFY(!list->wordWrap());
    QCOMPARE(list->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->frameShape(), QFrame::NoFrame);
    // 36 is the height of one row, from which popupHeight() derives its numbers.
    QCOMPARE(list->item(0)->data(Qt::SizeHintRole).toSize(), QSize(1, 36));
}

void TestSettingsComboBox::firstItemBecomesCurrent()
{
    SettingsComboBox combo;
    QSignalSpy changed(&combo, &SettingsComboBox::currentIndexChanged);
    // An empty combo box has index -1 and no valid data; the first item added moves it to 0 with
    // one signal, and the later ones leave index and signal count alone.
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(!combo.currentData().isValid());
    combo.addItem(QStringLiteral("Dark"), QStringLiteral("dark"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    combo.addItem(QStringLiteral("Light"), QStringLiteral("light"));
    combo.addItem(QStringLiteral("System"), QStringLiteral("system"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(combo.currentData().toString(), QStringLiteral("dark"));
    // The trigger's accessible name follows the current item's text, and the tests read it as the
    // text that the closed control shows.
    QCOMPARE(combo.findChild<QPushButton *>(QStringLiteral("settingsComboTrigger"))->accessibleName(),
             QStringLiteral("Dark"));

    QListWidget *list = hostOf(&combo)->findChild<QListWidget *>();
    QCOMPARE(list->count(), 3);
    // This role marks the current item's row in the list. It is kept apart from the list's own
    // current row, which the arrow keys move before anything is committed.
    QCOMPARE(list->item(0)->data(Qt::UserRole + 1).toBool(), true);
    QCOMPARE(list->item(1)->data(Qt::UserRole + 1).toBool(), false);
    QCOMPARE(list->item(2)->data(Qt::SizeHintRole).toSize(), QSize(1, 36));
}

void TestSettingsComboBox::setCurrentIndex_data()
{
    // The test has four items and starts at row 1, so valid indexes are 0 to 3. Both -1 and 4 lie
    // just outside and must leave row 1 in place without a signal.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("signalled");
    QTest::newRow("another row") << 2 << 2 << true;
    QTest::newRow("last row") << 3 << 3 << true;
    QTest::newRow("the current row") << 1 << 1 << false;
    QTest::newRow("minus one") << -1 << 1 << false;
    QTest::newRow("the row count") << 4 << 1 << false;
}

void TestSettingsComboBox::setCurrentIndex()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    QFETCH(bool, signalled);
    SettingsComboBox combo;
    for (const char *text : {"zero", "one", "two", "three"})
        combo.addItem(QString::fromLatin1(text), QString::fromLatin1(text));
    combo.setCurrentIndex(1);
    // Created after the start row is set, so that only the call under test is counted.
    QSignalSpy changed(&combo, &SettingsComboBox::currentIndexChanged);
    combo.setCurrentIndex(index);
    QCOMPARE(combo.currentIndex(), expected);
    QCOMPARE(changed.count(), signalled ? 1 : 0);
    if (signalled)
        QCOMPARE(changed.at(0).at(0).toInt(), expected);
    QListWidget *list = hostOf(&combo)->findChild<QListWidget *>();
    // The popup's list must follow the index even while it is closed, both in its current row and
    // in the flag that marks one row as chosen.
    QCOMPARE(list->currentRow(), expected);
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(list->item(row)->data(Qt::UserRole + 1).toBool(), row == expected);
}

void TestSettingsComboBox::clearAndRefill()
{
    SettingsComboBox combo;
    combo.addItem(QStringLiteral("Clear me A"), 1);
    combo.addItem(QStringLiteral("Clear me B"), 2);
    combo.setCurrentIndex(1);
    // Fetched before clear(), since afterwards there are no rows left by which hostOf() could tell
    // this popup from another empty one.
    QFrame *host = hostOf(&combo);
    QSignalSpy changed(&combo, &SettingsComboBox::currentIndexChanged);
    combo.clear();
    // Clearing drops the index from 1 to -1 silently. Code that listens to the signal hears
    // nothing until the refill below makes row 0 current.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.count(), 0);
    QVERIFY(!combo.currentData().isValid());
    QVERIFY(combo.findChild<QPushButton *>(QStringLiteral("settingsComboTrigger"))->accessibleName().isEmpty());
    QCOMPARE(host->findChild<QListWidget *>()->count(), 0);

    combo.addItem(QStringLiteral("Again"), 3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    QCOMPARE(combo.currentData().toInt(), 3);
}

void TestSettingsComboBox::itemTextAndData()
{
    SettingsComboBox combo;
    combo.addItem(QStringLiteral("English"), QStringLiteral("en-US"));
    combo.addItem(QStringLiteral("Deutsch"), QStringLiteral("de-DE"));
    combo.addItem(QStringLiteral("Number"), 42);
    QCOMPARE(combo.findData(QStringLiteral("de-DE")), 1);
    // Data is found by value whatever its type: one list holds strings and a number here. A value
    // that is not there gives -1.
    QCOMPARE(combo.findData(42), 2);
    QCOMPARE(combo.findData(QStringLiteral("fr-FR")), -1);

    QSignalSpy changed(&combo, &SettingsComboBox::currentIndexChanged);
    auto *trigger = combo.findChild<QPushButton *>(QStringLiteral("settingsComboTrigger"));
    combo.setItemText(1, QStringLiteral("German"));
    QCOMPARE(combo.itemText(1), QStringLiteral("German"));
    // Renaming row 1 must not touch the trigger, because row 0 is current; renaming row 0 must.
    QCOMPARE(trigger->accessibleName(), QStringLiteral("English"));
    combo.setItemText(0, QStringLiteral("Englisch"));
    QCOMPARE(trigger->accessibleName(), QStringLiteral("Englisch"));
    // With three items, 5 and -1 are out of range and must be ignored. Renaming does not signal
    // either, as the index stays the same.
    combo.setItemText(5, QStringLiteral("ignored"));
    combo.setItemText(-1, QStringLiteral("ignored"));
    QCOMPARE(changed.count(), 0);
    QListWidget *list = hostOf(&combo)->findChild<QListWidget *>();
    QCOMPARE(list->item(1)->text(), QStringLiteral("German"));
}

void TestSettingsComboBox::sizeHints_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("controlWidth");
    // A switch rather than an amount: the text's width depends on the font of the machine, so the
    // test works out the expected width itself and the row's width of 0 is not used.
    QTest::addColumn<int>("extraText");   // when > 0: expected width is the text width plus 72
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minimumWidth");
    QTest::newRow("empty") << QStringList() << -1 << 0 << 142 << 142;
    // Text narrower than 70 pixels counts as 70, and 72 are added around it: 70 + 72 = 142. The
    // empty combo box gets the same width.
    QTest::newRow("short texts count as 70") << QStringList({"A", "B"}) << -1 << 0 << 142 << 142;
    // Only the preferred width grows with the text; the minimum stays at 142, so a layout may
    // still squeeze the control.
    QTest::newRow("long text") << QStringList({"A", "A rather long entry for the list"}) << -1 << 1 << 0 << 142;
    // A fixed width wins over the text for both hints, even where the text would need more.
    QTest::newRow("fixed control width") << QStringList({"A rather long entry for the list"}) << 200 << 0 << 200 << 200;
}

void TestSettingsComboBox::sizeHints()
{
    QFETCH(QStringList, texts);
    QFETCH(int, controlWidth);
    QFETCH(int, extraText);
    QFETCH(int, width);
    QFETCH(int, minimumWidth);
    SettingsComboBox combo;
    for (const QString &text : texts)
        combo.addItem(text);
    if (controlWidth > 0)
        combo.setControlWidth(controlWidth);
    auto *trigger = combo.findChild<QPushButton *>(QStringLiteral("settingsComboTrigger"));
    // Measured with the trigger's own font, which a style may have changed. The long text is the
    // last one in its row, hence last().
    if (extraText > 0)
        width = trigger->fontMetrics().horizontalAdvance(texts.last()) + 72;
    QCOMPARE(combo.sizeHint(), QSize(width, 38));
    QCOMPARE(combo.minimumSizeHint(), QSize(minimumWidth, 38));
    if (controlWidth > 0) {
        // Minimum and maximum must both equal the control width, or a layout could still stretch
        // or shrink the combo box.
        QCOMPARE(combo.minimumWidth(), controlWidth);
        QCOMPARE(combo.maximumWidth(), controlWidth);
        QCOMPARE(trigger->maximumWidth(), controlWidth);
    }
}

void TestSettingsComboBox::popupHeight_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("maxVisible");
    // Rows shown times 36, plus 12 for the frame's padding: eight rows give 8 * 36 + 12 = 300,
    // three give 3 * 36 + 12 = 120.
    QTest::addColumn<int>("height");
    QTest::newRow("twenty items, eight shown") << 20 << 8 << 300;
    QTest::newRow("fewer items than the maximum") << 3 << 8 << 120;
    // A maximum below one is raised to one, so the popup shows a single row: 36 + 12 = 48.
    QTest::newRow("zero means one") << 20 << 0 << 48;
    QTest::newRow("negative means one") << 20 << -4 << 48;
    // With no items only the padding is left. Such a popup is not shown, but the hint must still
    // be a sound number.
    QTest::newRow("no items") << 0 << 8 << 12;
}

void TestSettingsComboBox::popupHeight()
{
    QFETCH(int, items);
    QFETCH(int, maxVisible);
    QFETCH(int, height);
    SettingsComboBox combo;
    for (int i = 0; i < items; ++i)
        combo.addItem(QStringLiteral("Row %1").arg(i));
    combo.setMaxVisibleItems(maxVisible);
    QCOMPARE(combo.popupHeightHint(), height);
}

void TestSettingsComboBox::popupWidth()
{
    Form form(0);
    form.combo->setControlWidth(180);
    // The popup's rows are at least as wide as the control, and the frame's padding adds 6 on each
    // side: 180 + 12 = 192. A short item changes nothing.
    QCOMPARE(form.combo->popupWidthHint(), 180 + 12);
    form.combo->addItem(QStringLiteral("Short"));
    QCOMPARE(form.combo->popupWidthHint(), 180 + 12);
    const QString longText = QStringLiteral("An entry far wider than the closed control is");
    form.combo->addItem(longText);
    QListWidget *list = hostOf(form.combo)->findChild<QListWidget *>();
    const int textWidth = list->fontMetrics().horizontalAdvance(longText);
    // Makes sure that on this machine's font the text really outgrows the control; otherwise the
    // next check would expect the wrong branch.
    QVERIFY(textWidth + 64 > 180);
    QCOMPARE(form.combo->popupWidthHint(), textWidth + 64 + 12);
    form.combo->setExpandPopupToContent(false);
    // With expansion off the popup is exactly as wide as the control, without the 12 pixels of
    // padding added.
    QCOMPARE(form.combo->popupWidthHint(), 180);
}

void TestSettingsComboBox::triggerKeys_data()
{
    // The form has five items, rows 0 to 4, so End leads to 4, and Up at 0 or Down at 4 has
    // nowhere to go and does not wrap round.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("opens");
    const int none = int(Qt::NoModifier);
    QTest::newRow("Home") << 3 << int(Qt::Key_Home) << none << 0 << false;
    QTest::newRow("End") << 1 << int(Qt::Key_End) << none << 4 << false;
    QTest::newRow("Up") << 3 << int(Qt::Key_Up) << none << 2 << false;
    QTest::newRow("Up at the top stays") << 0 << int(Qt::Key_Up) << none << 0 << false;
    QTest::newRow("Down") << 1 << int(Qt::Key_Down) << none << 2 << false;
    QTest::newRow("Down at the bottom stays") << 4 << int(Qt::Key_Down) << none << 4 << false;
    // The modifier decides: Down alone steps to the next row with the popup closed, while Alt+Down
    // opens the popup and keeps the row.
    QTest::newRow("Alt+Down opens") << 2 << int(Qt::Key_Down) << int(Qt::AltModifier) << 2 << true;
    QTest::newRow("Space opens") << 2 << int(Qt::Key_Space) << none << 2 << true;
    QTest::newRow("Return opens") << 2 << int(Qt::Key_Return) << none << 2 << true;
    QTest::newRow("Enter opens") << 2 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 2 << true;
    QTest::newRow("F4 opens") << 2 << int(Qt::Key_F4) << none << 2 << true;
    QTest::newRow("a letter does nothing") << 2 << int(Qt::Key_A) << none << 2 << false;
    QTest::newRow("Page Down does nothing") << 2 << int(Qt::Key_PageDown) << none << 2 << false;
}

void TestSettingsComboBox::triggerKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    QFETCH(bool, opens);
    Form form;
    QVERIFY(form.show());
    form.combo->setCurrentIndex(start);
    QSignalSpy changed(form.combo, &SettingsComboBox::currentIndexChanged);
    QTest::keyClick(form.trigger(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form.combo->currentIndex(), expected);
    // A key that leaves the row as it was must not signal, whether it opens the popup, hits an end
    // of the list or is ignored.
    QCOMPARE(changed.count(), expected == start ? 0 : 1);
    QFrame *host = hostOf(form.combo);
    QCOMPARE(host->isVisible(), opens);
    QCOMPARE(form.trigger()->isChecked(), opens);
    if (opens) {
        // An open popup puts the focus in its list, so that further keys go there and not to the
        // trigger.
        QCOMPARE(QApplication::focusWidget(), host->findChild<QListWidget *>());
        form.combo->hidePopup();
    }
}

void TestSettingsComboBox::keysOnEmptyComboDoNothing()
{
    Form form(0);
    QVERIFY(form.show());
    QSignalSpy changed(form.combo, &SettingsComboBox::currentIndexChanged);
    // Covers both kinds of keys, those that move and those that open: neither may leave index -1,
    // show an empty popup or leave the trigger checked.
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_F4})
        QTest::keyClick(form.trigger(), key);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(form.combo->currentIndex(), -1);
    QVERIFY(!hostOf(form.combo)->isVisible());
    QVERIFY(!form.trigger()->isChecked());
}

void TestSettingsComboBox::popupKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    // Names the form's widget that must hold the focus afterwards. QtTest stores the plain
    // literals in the rows as QString, which is why they fit this column.
    QTest::addColumn<QString>("focus");
    const int none = int(Qt::NoModifier);
    // The test opens at row 1 and moves down to row 3 before sending the key, so 1 here means the
    // move was dropped and 3 that it was committed.
    QTest::newRow("Escape keeps the value") << int(Qt::Key_Escape) << none << 1 << "trigger";
    QTest::newRow("Return commits") << int(Qt::Key_Return) << none << 3 << "trigger";
    QTest::newRow("Enter commits") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 3 << "trigger";
    QTest::newRow("Space commits") << int(Qt::Key_Space) << none << 3 << "trigger";
    QTest::newRow("Tab commits and moves on") << int(Qt::Key_Tab) << none << 3 << "after";
    QTest::newRow("Shift+Tab commits and moves back") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << 3 << "before";
    // Shift+Tab can reach a widget as Key_Tab with Shift or as Key_Backtab, so both must lead back
    // to the field before.
    QTest::newRow("Backtab commits and moves back") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 3 << "before";
}

void TestSettingsComboBox::popupKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    QFETCH(QString, focus);
    Form form;
    QVERIFY(form.show());
    form.combo->setCurrentIndex(1);
    form.combo->showPopup();
    QFrame *host = hostOf(form.combo);
    QVERIFY(host->isVisible());
    auto *list = host->findChild<QListWidget *>();
    QCOMPARE(list->currentRow(), 1);

    // Arrows move the list's row without committing it.
    QSignalSpy changed(form.combo, &SettingsComboBox::currentIndexChanged);
    // Two steps from row 1 reach row 3 in the list only; the combo box must still report row 1
    // without a signal until a key commits.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(form.combo->currentIndex(), 1);
    QCOMPARE(changed.count(), 0);

    QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(form.combo->currentIndex(), expected);
    // One commit, one signal: passing over row 2 on the way must not have been reported.
    QCOMPARE(changed.count(), expected == 1 ? 0 : 1);
    QVERIFY(!host->isVisible());
    QVERIFY(!form.trigger()->isChecked());
    // The casts give all branches one type, since a button pointer and a line edit pointer have no
    // common type the conditional could pick.
    QWidget *wanted = focus == QLatin1String("trigger") ? static_cast<QWidget *>(form.trigger())
        : focus == QLatin1String("after")               ? static_cast<QWidget *>(form.after)
                                                        : static_cast<QWidget *>(form.before);
    // Polls rather than comparing once, because the focus may settle only after further events.
    QTRY_COMPARE(QApplication::focusWidget(), wanted);
}

void TestSettingsComboBox::triggerClickToggles()
{
    Form form;
    QVERIFY(form.show());
    QFrame *host = hostOf(form.combo);
    QTest::mouseClick(form.trigger(), Qt::LeftButton);
    QVERIFY(host->isVisible());
    QVERIFY(form.trigger()->isChecked());
    QTest::mouseClick(form.trigger(), Qt::LeftButton);
    // Lets queued events run before the check, so that a popup reopened by a delayed event would
    // be caught.
    QCoreApplication::processEvents();
    QVERIFY2(!host->isVisible(), "a click on the trigger closes the open popup and does not reopen it");
    QVERIFY(!form.trigger()->isChecked());
}

void TestSettingsComboBox::listClickCommits()
{
    Form form;
    QVERIFY(form.show());
    QSignalSpy changed(form.combo, &SettingsComboBox::currentIndexChanged);
    form.combo->showPopup();
    QFrame *host = hostOf(form.combo);
    auto *list = host->findChild<QListWidget *>();
    // The rectangle is in the viewport's coordinates, so the click below must go to the viewport
    // and not to the list.
    const QRect row = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QCOMPARE(form.combo->currentIndex(), 2);
    QCOMPARE(changed.count(), 1);
    // Row 2 of the form carries 2 * 10 = 20, which shows that data and index moved together.
    QCOMPARE(form.combo->currentData().toInt(), 20);
    QVERIFY(!host->isVisible());
    QVERIFY(!form.trigger()->isChecked());
}

void TestSettingsComboBox::emptyComboNeverOpens()
{
    Form form(0);
    QVERIFY(form.show());
    form.combo->showPopup();
    QVERIFY(!hostOf(form.combo)->isVisible());
    // A checkable button checks itself on a click, before it is known whether anything opens. With
    // no items the combo box has to undo that.
    QTest::mouseClick(form.trigger(), Qt::LeftButton);
    QVERIFY(!hostOf(form.combo)->isVisible());
    QVERIFY2(!form.trigger()->isChecked(), "an empty combo box is not left looking open");
}

void TestSettingsComboBox::placement_data()
{
    QTest::addColumn<QPoint>("windowAt");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("composited");
    QTest::newRow("below") << QPoint(20, 20) << 5 << false << "below" << true;
    QTest::newRow("above near the bottom") << QPoint(20, 430) << 5 << false << "above" << true;
    // Eight visible rows need 300 pixels instead of the 192 of five rows, so the popup no longer
    // fits below a window that stands well above the one in the row before.
    QTest::newRow("above with eight of twenty rows") << QPoint(20, 300) << 20 << false << "above" << true;
    QTest::newRow("shifted left at the right edge") << QPoint(560, 20) << 5 << true << "left" << true;
    QTest::newRow("never past the left edge") << QPoint(20, 20) << 5 << true << "clamped" << true;
    // Without a compositor the window is the frame itself: no room for a shadow around it.
    QTest::newRow("below without a compositor") << QPoint(20, 20) << 5 << false << "below" << false;
}

void TestSettingsComboBox::placement()
{
    QFETCH(QPoint, windowAt);
    QFETCH(int, items);
    QFETCH(bool, wide);
    QFETCH(QString, where);
    QFETCH(bool, composited);
    // Not restored at the end, as init() switches translucency back on before the next row.
    popup_surface::setTranslucencyForTesting(composited ? 1 : 0);
    Form form(0);
    for (int i = 0; i < items; ++i)
        form.combo->addItem(QStringLiteral("Row %1").arg(i));
    if (wide) {
        const QString text = where == QLatin1String("clamped")
            ? QStringLiteral("An entry so long that its row is wider than the whole screen of the test machine, "
                             "which is eight hundred pixels across, so the popup cannot fit anywhere at all")
            : QStringLiteral("A fairly long entry that widens the popup");
        // Added as one more row beyond the given items, so the popup is one row higher in the wide
        // cases.
        form.combo->addItem(text);
    }
    QVERIFY(form.show(windowAt));
    form.combo->showPopup();
    QFrame *host = hostOf(form.combo);
    QVERIFY(host->isVisible());

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint triggerTop = form.trigger()->mapToGlobal(QPoint(0, 0));
    // The preferred place for the frame: level with the trigger's left edge and 6 pixels below its
    // bottom edge.
    const QPoint anchor = triggerTop + QPoint(0, form.trigger()->height() + 6);
    const int w = form.combo->popupWidthHint();
    const int h = form.combo->popupHeightHint();
    const QMargins margins = composited ? QMargins(10, 5, 10, 14) : QMargins();
    // The size hints cover only the visible frame; the window adds the shadow's room. Five rows
    // give 5 * 36 + 12 = 192 for the frame and 192 + 5 + 14 = 211 for the window.
    QCOMPARE(host->size(), QSize(w, h).grownBy(margins));
    // Placement is judged by the visible frame, not by the window, which starts 10 pixels further
    // left and 5 higher when there is a shadow.
    const QPoint frame = host->pos() + QPoint(margins.left(), margins.top());
    QCOMPARE(host->findChild<QFrame *>(QStringLiteral("settingsComboPopup"))->geometry(),
             QRect(margins.left(), margins.top(), w, h));

    if (where == QLatin1String("below")) {
        QCOMPARE(frame, anchor);
    } else if (where == QLatin1String("above")) {
        // Confirms that the popup really would not fit below; on a larger screen this fails here
        // instead of pointing at the placement code.
        QVERIFY(anchor.y() + h > area.bottom());
        QCOMPARE(frame.x(), anchor.x());
        // The frame's lower end keeps the same gap of 6 pixels, now to the top of the trigger.
        QCOMPARE(frame.y() + h, triggerTop.y() - 6);
    } else if (where == QLatin1String("left")) {
        QVERIFY(anchor.x() + w > area.right());
        // QRect::right() is one less than left plus width, so on an area from 0 that is 800 wide,
        // a frame of 300 starts at 799 - 300 = 499.
        QCOMPARE(frame, QPoint(area.right() - w, anchor.y()));
    } else {
        QVERIFY(w > area.width());
        // Shifting left by the rule above would put the start off the area, so the left edge wins
        // and the popup runs out at the right, keeping the start of its rows visible.
        QCOMPARE(frame, QPoint(area.left(), anchor.y()));
    }
    form.combo->hidePopup();
}

void TestSettingsComboBox::themeSwitchWhileClosed()
{
    Form form;
    QVERIFY(form.show());
    QFrame *host = hostOf(form.combo);
    // Fetched once and read again after the switch: the same effect object must be recoloured, not
    // replaced, or this pointer would dangle.
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(
        host->findChild<QFrame *>(QStringLiteral("settingsComboPopup"))->graphicsEffect());
    form.combo->showPopup();
    QVERIFY(host->styleSheet().contains(QStringLiteral("background: #1c1c1c;")));
    QCOMPARE(shadow->color(), QColor(0, 0, 0, 150));
    form.combo->hidePopup();

    viewer_theme::setMode(QStringLiteral("light"));
    // The popup was closed during the switch, so what counts is that it wears the new colours by
    // the time it is open again. The shadow changes too, from alpha 150 to 46.
    form.combo->showPopup();
    QVERIFY(host->styleSheet().contains(QStringLiteral("QFrame#settingsComboPopup { background: #ffffff; "
                                                       "border: 1px solid #e8e8e8;")));
    QVERIFY(host->styleSheet().contains(QStringLiteral("color: #242424;")));
    QCOMPARE(shadow->color(), QColor(0, 0, 0, 46));
    form.combo->hidePopup();
}

void TestSettingsComboBox::focusLeavingClosesPopup()
{
    Form form;
    QVERIFY(form.show());
    form.combo->showPopup();
    QFrame *host = hostOf(form.combo);
    QVERIFY(host->isVisible());
    QCOMPARE(QApplication::focusWidget(), host->findChild<QListWidget *>());
    // Focus moving inside the popup or back to the trigger keeps it open.
    emit qApp->focusChanged(nullptr, form.trigger());
    // The signal is emitted by hand, so the combo box sees a report of focus in its own parts
    // while the real focus stays in the list.
    emit qApp->focusChanged(nullptr, host);
    QVERIFY(host->isVisible());

    // This time the focus really moves, to a field outside the combo box, and the popup closes
    // from that alone.
    form.after->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!host->isVisible());
    QVERIFY(!form.trigger()->isChecked());

    // Focus leaving the application altogether.
    form.combo->showPopup();
    QVERIFY(host->isVisible());
    // A null new widget is how Qt reports that no widget of the application has the focus any
    // more.
    emit qApp->focusChanged(host->findChild<QListWidget *>(), nullptr);
    QVERIFY(!host->isVisible());
}

void TestSettingsComboBox::destructionDeletesPopup()
{
    // Made on the heap so that the test picks the moment of deletion and can look at the popup
    // afterwards.
    auto *combo = new SettingsComboBox;
    combo->addItem(QStringLiteral("Destroyed with its combo box"));
    // QPointer turns null when its object is deleted, which makes the check after the delete
    // possible; a plain pointer would only dangle.
    QPointer<QFrame> host = hostOf(combo);
    QVERIFY(host);
    delete combo;
    QVERIFY(!host);
    // The focus connection went with it.
    QLineEdit edit;
    // Nothing is compared here: the test passes if the signal reaches no slot that would still use
    // the deleted combo box.
    emit qApp->focusChanged(nullptr, &edit);
}

void TestSettingsComboBox::paintsThemeAndAccent()
{
    for (const bool dark : {true, false}) {
        viewer_theme::modeStorage() = dark ? QStringLiteral("dark") : QStringLiteral("light");
        viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
        // Built anew for each theme and destroyed at the end of the round, so hostOf() does not
        // meet the popup of the round before, which has the same texts.
        Form form(0);
        QPalette palette = form.window.palette();
        palette.setColor(QPalette::Window, QColor(dark ? "#242424" : "#f5f5f5"));
        form.window.setPalette(palette);
        form.window.setAutoFillBackground(true);
        for (const char *text : {"Follow the system", "Dark", "Light"})
            form.combo->addItem(QString::fromLatin1(text));
        form.combo->setCurrentIndex(1);
        QVERIFY(form.show());
        // Form::show() left the focus on the trigger; moving it away makes the first picture show
        // the control at rest.
        form.before->setFocus();
        QCoreApplication::processEvents();

        QPushButton *trigger = form.trigger();
        // Sample points chosen to miss the text: 7 pixels in from the left at mid height lies on
        // the fill, and the middle of row 0 lies on the border line, clear of the rounded corners.
        const QPoint fill(7, trigger->height() / 2);
        const QPoint topEdge(trigger->width() / 2, 0);
        QImage closed = trigger->grab().toImage();
        QVERIFY2(near(pixel(closed, fill), QColor(dark ? "#1c1c1c" : "#ffffff")), describe(pixel(closed, fill), QColor(dark ? "#1c1c1c" : "#ffffff")));
        QVERIFY2(near(pixel(closed, topEdge), QColor(dark ? "#414141" : "#d0d0d0")), describe(pixel(closed, topEdge), QColor(dark ? "#414141" : "#d0d0d0")));
        QVERIFY(saveScreen(form.window.grab(), dark ? QStringLiteral("combo_closed_dark") : QStringLiteral("combo_closed_light")));

        form.combo->showPopup();
        QFrame *host = hostOf(form.combo);
        QCoreApplication::processEvents();
        QImage open = trigger->grab().toImage();
        QVERIFY2(near(pixel(open, fill), QColor(dark ? "#222222" : "#ffffff")), describe(pixel(open, fill), QColor(dark ? "#222222" : "#ffffff")));
        // While the popup is open, the trigger's border takes the accent colour in place of the
        // grey it had when closed.
        QVERIFY2(near(pixel(open, topEdge), QColor("#47b571"), 6), describe(pixel(open, topEdge), QColor("#47b571")));

        // The popup frame is painted in the theme's surface colour.
        const QPixmap popupShot = host->grab();
        const QImage popup = popupShot.toImage();
        // Past the shadow's margins of 10 and 5, then 3 pixels into the frame: beyond its border
        // of 1 but still inside the padding of 6, so no row covers the point. With three rows the
        // window is 139 high and y is 5 + 69 - 10 = 64.
        const QPoint frameInside(10 + 3, 5 + host->height() / 2 - 10);
        QVERIFY2(near(pixel(popup, frameInside), QColor(dark ? "#1c1c1c" : "#ffffff")),
                 describe(pixel(popup, frameInside), QColor(dark ? "#1c1c1c" : "#ffffff")));

        // One picture with the control and its open popup where they sit on the screen.
        const QRect windowRect = form.window.frameGeometry();
        const QRect popupRect(host->pos(), host->size());
        // The smallest rectangle on the screen that holds both windows. Taking away its top left
        // corner below turns screen positions into positions in the picture.
        const QRect both = windowRect.united(popupRect);
        QPixmap composed(both.size());
        composed.fill(QColor(dark ? "#101010" : "#d8d8d8"));
        {
            // The block ends the painter before the pixmap is handed on, since a pixmap should not
            // be read or copied while it is being painted.
            QPainter painter(&composed);
            // Placed by geometry() and not frameGeometry(), because grab() takes the window's
            // content without the title bar or border around it.
            painter.drawPixmap(form.window.geometry().topLeft() - both.topLeft(), form.window.grab());
            painter.drawPixmap(popupRect.topLeft() - both.topLeft(), popupShot);
        }
        QVERIFY(saveScreen(composed, dark ? QStringLiteral("combo_open_dark") : QStringLiteral("combo_open_light")));

        // A new accent shows on the next paint of the open trigger.
        viewer_theme::accentStorage() = QColor(QStringLiteral("#d0487a"));
        // Only the stored colour changed, with no call to the combo box in between, so the trigger
        // has to read the accent while painting and not keep a copy.
        open = trigger->grab().toImage();
        QVERIFY2(near(pixel(open, topEdge), QColor("#d0487a"), 6), describe(pixel(open, topEdge), QColor("#d0487a")));
        form.combo->hidePopup();
    }
}

// Where no compositor runs, transparent window pixels show black: the popup's window is then wholly painted,
// square and opaque, in both themes.
void TestSettingsComboBox::squareAndOpaqueWithoutCompositor()
{
    popup_surface::setTranslucencyForTesting(0);
    for (const bool dark : {true, false}) {
        viewer_theme::modeStorage() = dark ? QStringLiteral("dark") : QStringLiteral("light");
        Form form;
        QVERIFY(form.show());
        form.combo->showPopup();
        QFrame *host = hostOf(form.combo);
        QVERIFY(host->isVisible());
        QCoreApplication::processEvents();
        const QImage popup = host->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(saveScreen(QPixmap::fromImage(popup), dark ? QStringLiteral("combo_popup_opaque_dark")
                                                          : QStringLiteral("combo_popup_opaque_light")));
        // Counts pixels that are not fully opaque, each comparison adding 1 or 0. A single one in
        // the whole window, edges included, fails the test.
        int transparent = 0;
        for (int y = 0; y < popup.height(); ++y) {
            for (int x = 0; x < popup.width(); ++x)
                transparent += qAlpha(popup.pixel(x, y)) < 255;
        }
        QCOMPARE(transparent, 0);
        // Square: the corner pixels are the frame's border, not a rounded corner's background.
        const QColor border(dark ? "#393939" : "#e8e8e8");
        // Two opposite corners stand for the four. With the rounded frame they would lie outside
        // the curve and not show the border colour.
        for (const QPoint corner : {QPoint(0, 0), QPoint(popup.width() - 1, popup.height() - 1)})
            QVERIFY2(near(pixel(popup, corner), border), describe(pixel(popup, corner), border));
        // Without the shadow's margins the frame starts at 0, so 3 pixels in is again between the
        // border and the rows.
        const QPoint inside(3, popup.height() / 2);
        const QColor surface(dark ? "#1c1c1c" : "#ffffff");
        QVERIFY2(near(pixel(popup, inside), surface), describe(pixel(popup, inside), surface));
        form.combo->hidePopup();
    }
}

// This variant creates a QApplication, which must exist before the first widget. The include after
// it brings in the moc output that a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(TestSettingsComboBox)
#include "tst_settingscombobox.moc"
