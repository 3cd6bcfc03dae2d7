/*
 * Drives the settings dialog on real viewer windows and checks what it shows, stores, restyles and
 * sends. Open builds a window, then the dialog on it, shows it without exec() and hands out its
 * widgets; a test acts through them and reads the outcome back from QSettings, SecretStore, the
 * theme functions or a local ChatService. Settings, key store, theme and the dialog's static hooks
 * belong to the whole process, so init() resets them before a test, and a test that sets a hook
 * other than the key writer puts it back itself. The dialog writes the key only when its field is
 * left or the dialog closes, so tests move the focus or end the scope of Open before they look for
 * it, and late answers are awaited with the QTRY macros.
 */
#include "settings/settingsdialog.h"

#include "app/secretstore.h"
#include "app/settingsstore.h"
#include "app/settingscombobox.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "associations/launchservices.h"
#include "mainwindow/mainwindow.h"
#include "media/samenamepairing.h"
#include "settings/colorpickerdialog.h"
#include "support/chatservice.h"
#include "telemetry/startuptelemetry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace widget_test;

namespace {

// A real viewer window that counts how often the dialog drops its translated image.
class CountingWindow : public MainWindow
{
public:
    // Counts first and then lets MainWindow do its real work, so the window under test behaves as
    // it does in the program.
    void resetImageTranslation() override
    {
        ++resets;
        MainWindow::resetImageTranslation();
    }
    // Tests set it to 0 just before a step when calls made while setting up must not count.
    int resets = 0;
};

// One open dialog on a real window, shown without a nested event loop so that the test can drive it.
struct Open
{
    // Must stay declared before the dialog: the dialog is built with a pointer to this window, so
    // the window has to exist first and be destroyed last.
    CountingWindow window;
    std::unique_ptr<SettingsDialog> dialog;

    explicit Open(bool welcome = false, bool about = false, const QString &language = QStringLiteral("en-US"))
    {
        // The language is set and applied before the dialog is built. Checks that compare literal
        // English texts rest on this order and on the en-US default.
        window.setLanguage(language);
        window.applyLanguage();
        window.show();
        dialog = std::make_unique<SettingsDialog>(&window, welcome, about);
        show();
    }
    // Shown and active, as the modal dialog would be, so that keys reach it rather than the window.
    void show()
    {
        dialog->show();
        dialog->activateWindow();
        // The window system may activate a window with some delay. hasFocus() is true only inside
        // the active window, so the tests that move the focus or type need this wait.
        QTRY_VERIFY(dialog->isActiveWindow());
    }
    // Closes and deletes the dialog while the window is still whole. A key that was typed but not
    // yet written is written at this moment, so tests end the scope of an Open to provoke that
    // write.
    ~Open() { dialog.reset(); }

    // Searches all descendants and returns the first match, or null when none has both the name
    // and the type. A name used on two pages needs a narrower starting point, as status() does.
    template<typename T> T *find(const QString &name) const { return dialog->findChild<T *>(name); }
    QTabWidget *tabs() const { return find<QTabWidget>(QStringLiteral("settingsTabs")); }
    QDialogButtonBox *buttons() const { return dialog->findChild<QDialogButtonBox *>(); }
    QPushButton *testButton() const { return find<QPushButton>(QStringLiteral("settingsTestButton")); }
    // The General page's own status line (the association page has one of the same name).
    QLabel *status() const
    {
        return tabs()->widget(SettingsDialog::GeneralTab)->findChild<QLabel *>(QStringLiteral("settingsTestStatus"));
    }
    QLineEdit *accentField() const { return find<QLineEdit>(QStringLiteral("themeAccentField")); }
    SettingsComboBox *modeCombo() const { return find<SettingsComboBox>(QStringLiteral("themeModeCombo")); }
    SettingsComboBox *languageCombo() const { return find<SettingsComboBox>(QStringLiteral("settingsLanguageCombo")); }
    SettingsComboBox *targetCombo() const { return find<SettingsComboBox>(QStringLiteral("translationTargetCombo")); }
    // The four AI fields in page order: key, base URL, text model, vision model.
    QLineEdit *aiField(int index) const
    {
        // The four fields share one object name, so only their place on the page tells them apart.
        // The order is therefore that of the laid-out dialog, and a change of the page's layout
        // changes what each index means.
        QList<QLineEdit *> fields;
        const auto all = dialog->findChildren<QLineEdit *>(QStringLiteral("settingsField"));
        for (QLineEdit *field : all)
            fields.append(field);
        // A field's own y() is relative to its parent widget, which need not be the same for all
        // of them, so positions are mapped to the dialog before they are compared.
        std::sort(fields.begin(), fields.end(), [this](QLineEdit *a, QLineEdit *b) {
            return a->mapTo(dialog.get(), QPoint()).y() < b->mapTo(dialog.get(), QPoint()).y();
        });
        // An index outside the list gives null here instead of an assertion, which is why saving()
        // verifies the pointer before typing.
        return fields.value(index);
    }
    QLineEdit *keyField() const { return aiField(0); }
    QLineEdit *baseUrlField() const { return aiField(1); }
    QLineEdit *textModelField() const { return aiField(2); }
    QLineEdit *visionModelField() const { return aiField(3); }
    // The AI fields as a user would have filled them in before pressing Test (set from code: nothing is saved).
    void fillAi(const QString &key, const QString &baseUrl, const QString &textModel,
                const QString &visionModel = QString()) const
    {
        // setText() emits textChanged but not textEdited, and settingTextFromCodeSavesNothing()
        // makes sure that such a change reaches neither the settings nor the key store.
        keyField()->setText(key);
        baseUrlField()->setText(baseUrl);
        textModelField()->setText(textModel);
        visionModelField()->setText(visionModel);
    }
    QStringList visibleButtonTexts() const
    {
        QStringList texts;
        const auto all = buttons()->buttons();
        for (QAbstractButton *button : all) {
            // isVisibleTo() tells whether the button would show if the dialog were on screen, so a
            // button hidden on its own is left out whatever the state of the dialog.
            if (button->isVisibleTo(dialog.get()))
                texts.append(button->text());
        }
        // Sorted so that the result does not depend on the order in which the box keeps its
        // buttons. Expected lists must be alphabetical too, as in Done, Set up later.
        texts.sort();
        return texts;
    }
};

// The result of read() is dropped, so an empty string does not tell a missing key from one that
// could not be read. Checks that expect a key therefore compare with its full text.
QString storedKey()
{
    QString value;
    SecretStore::instance().read(SecretStore::aiApiKeyName(), &value);
    return value;
}

// Sends key events, so the field reports the change as a user's edit, unlike setText(). Taking the
// focus also makes the field typed in before lose it, which is what gets a pending key written.
// Nothing is cleared and the cursor stays at the end, so calls add up: "sk" and then "-" leave
// "sk-".
void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

} // namespace

// QtTest runs the private slots in the order declared here, with init() and cleanup() around each
// data row. A slot ending in _data supplies the rows for the test of the same name, so the two
// names have to be changed together.
class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modes_data();
    void modes();
    void testButtonFollowsTab();
    void height_data();
    void height();
    void entryPoints_data();
    void entryPoints();
    void welcomeSetUpLater_data();
    void welcomeSetUpLater();

    void saving_data();
    void saving();
    void typingRestylesNothing();
    void settingTextFromCodeSavesNothing();
    void translationTargetResetsOnce();
    void accentSavesAtSeventhCharacter();
    void legacyKeyMovesIntoStore();
    void mixedCaseKeyStoredAsTyped();
    void keyWrittenWhenFieldLeftAndOnClose();
    void keyReadWithoutWaiting_data();
    void keyReadWithoutWaiting();
    void keyUnreadableSaidAtField();
    void keyProblemWordedInTheLanguage_data();
    void keyProblemWordedInTheLanguage();
    void unwritableSettingsToldOnce();
    void unwritableSettingsToldInTheNewLanguage();
    void refusedKeySaidAtFieldNeverInClear();
    void newWindowsAndPairingSwitches();
    void associationListTakesThePageHeight_data();
    void associationListTakesThePageHeight();

    void modeSwitchRestylesEverything();
    void placeholderPaintsDimmerThanTyping_data();
    void placeholderPaintsDimmerThanTyping();
    void accentForegrounds_data();
    void accentForegrounds();
    void pickerReportsReachDialogOnce();
    void escapeAndCloseControl();

    void languageSwitchesLiveWindows();
    void languageRelabelsDialog();

    void connection_data();
    void connection();
    void connectionModelChoice_data();
    void connectionModelChoice();
    void connectionMissingConfig();
    void connectionTimeOut();
    void connectionTwoQuickClicks();
    void connectionPlainHttpRefused();
    void connectionHidesUserInfo();
    void connectionReplyCap();
    void testStatusShowsReplyAsPlainText_data();
    void testStatusShowsReplyAsPlainText();
    void testResultBesideButtonOnSmallScreen();

    void screens_data();
    void screens();

private:
    // Removed with its contents when the test object is destroyed, so it lasts as long as any test
    // can write settings.
    QTemporaryDir m_settings;
};

void TestSettingsDialog::initTestCase()
{
    QVERIFY(m_settings.isValid());
    // This has to come before the first init(), which clears QSettings: the settings must lie in
    // the temporary folder by then.
    isolateProgramSettings(m_settings.path());
    // Every test counts as an installed program unless it says otherwise; welcomeSetUpLater()
    // replaces this probe for its rows and then puts it back.
    SettingsDialog::setInstallationProbeForTest([] { return true; });
}

// Gives each test, and each data row, the same start: no settings, no stored key, the dark theme
// with the green accent, pairing on and no replaced key writer.
void TestSettingsDialog::init()
{
    QSettings settings;
    settings.clear();
    // Writes the cleared state to the file at once, because some tests look at the file itself
    // rather than at QSettings.
    settings.sync();
    // The key is kept outside QSettings, so clear() does not reach it.
    SecretStore::instance().remove(SecretStore::aiApiKeyName());
    // Mode and accent are also held in memory, so clearing the settings alone would leave the
    // theme of the test before.
    viewer_theme::setMode(QStringLiteral("dark"));
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
    setSameNamePairingEnabled(true);
    SettingsDialog::setKeyWriterForTest({});
}

void TestSettingsDialog::cleanup()
{
    // Writers set by tests capture local variables by reference, so none may outlive its test.
    // QtTest calls cleanup() after a failed check as well, which covers a test that returned
    // early.
    SettingsDialog::setKeyWriterForTest({});
    // The installed language belongs to the whole process. Without this, a test that ended in
    // German would break later ones that compare English texts.
    ui_language::install(QStringLiteral("en-US"));
}

// ---- Frame and modes ------------------------------------------------------------------------------------

void TestSettingsDialog::modes_data()
{
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<bool>("about");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("normal") << false << false << 0 << "Orvex Settings" << QStringList{};
    QTest::newRow("welcome") << true << false << 1 << "Welcome to Orvex" << QStringList{"Done", "Set up later"};
    QTest::newRow("about") << false << true << 3 << "Orvex Settings" << QStringList{};
    // With both flags set, About decides the tab while welcome still decides the title and the
    // buttons.
    QTest::newRow("welcome and about") << true << true << 3 << "Welcome to Orvex"
                                       << QStringList{"Done", "Set up later"};
}

void TestSettingsDialog::modes()
{
    QFETCH(bool, welcome);
    QFETCH(bool, about);
    QFETCH(int, tab);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    Open o(welcome, about);
    QCOMPARE(o.dialog->objectName(), QStringLiteral("aiSettingsDialog"));
    QCOMPARE(o.dialog->windowTitle(), title);
    QCOMPARE(o.find<QLabel>(QStringLiteral("settingsWindowTitle"))->text(), title);
    QCOMPARE(o.tabs()->count(), 4);
    const QStringList tabs{"General / AI", "File associations", "Appearance", "About"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(o.tabs()->tabText(i), tabs.at(i));
    QCOMPARE(o.tabs()->currentIndex(), tab);
    QCOMPARE(o.visibleButtonTexts(), buttons);
    QVERIFY(o.dialog->minimumWidth() >= 640);
    if (welcome) {
        // The box's Save button is the one labelled Done and its Cancel button the one labelled
        // Set up later; other tests look them up by these standard roles too.
        QPushButton *done = o.buttons()->button(QDialogButtonBox::Save);
        QVERIFY(done->isDefault());
        // The program's own icons, never the desktop theme's.
        for (QPushButton *button : {done, o.buttons()->button(QDialogButtonBox::Cancel)}) {
            QVERIFY(!button->icon().isNull());
            // An icon taken from a desktop theme carries its theme name, while one loaded from a
            // resource file has none.
            QVERIFY(button->icon().name().isEmpty());
        }
        QCOMPARE(done->icon().pixmap(QSize(14, 14)).toImage(),
                 QIcon(QStringLiteral(":/icons/checkbox_check_dark.svg")).pixmap(QSize(14, 14)).toImage());
    } else {
        // Outside welcome mode the box has no Save button at all, so button() returns null and the
        // result must not be used unchecked.
        QVERIFY(!o.buttons()->button(QDialogButtonBox::Save));
        QVERIFY(!o.buttons()->isVisible());
    }
}

void TestSettingsDialog::testButtonFollowsTab()
{
    Open o;
    QVERIFY(o.testButton()->isVisible());
    o.tabs()->setCurrentIndex(SettingsDialog::AppearanceTab);
    QVERIFY(!o.testButton()->isVisible());
    // A restyle (here through a swatch) keeps it hidden away from the first tab.
    o.dialog->findChildren<QPushButton *>(QStringLiteral("themeSwatch")).at(1)->click();
    // A restyle that showed all of the dialog's controls again would bring the button back on the
    // wrong tab; that is what the click on the swatch provokes.
    QVERIFY(!o.testButton()->isVisible());
    o.tabs()->setCurrentIndex(SettingsDialog::GeneralTab);
    QVERIFY(o.testButton()->isVisible());
}

void TestSettingsDialog::height_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("height");
    // The rows stand on both sides of the limit: 900 px leave room for the full 660, 600 px do not
    // and give 540. An available height of 0 means that no screen is known and must yield the full
    // height, not a dialog without any.
    QTest::newRow("900 px screen") << 900 << 660;
    QTest::newRow("600 px screen") << 600 << 540;
    QTest::newRow("no screen") << 0 << 660;
}

void TestSettingsDialog::height()
{
    QFETCH(int, available);
    QFETCH(int, height);
    QCOMPARE(SettingsDialog::dialogHeight(available), height);
    // The dialog itself is sized by the rule for the screen it has, but never below what its pages need: each
    // page has one scroll area at most, and the association page's list keeps a few rows in view.
    Open o;
    const int screenHeight = QGuiApplication::primaryScreen()->availableGeometry().height();
    // The larger of the two wins. If the rule gave 540 and the pages needed 560, the dialog would
    // be 560 high.
    const int wanted = std::max(SettingsDialog::dialogHeight(screenHeight), o.dialog->minimumSizeHint().height());
    QCOMPARE(o.dialog->size(), QSize(680, wanted));
    QVERIFY(wanted <= screenHeight);
}

void TestSettingsDialog::entryPoints_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::newRow("more menu") << "menu" << 0 << "Orvex Settings";
    QTest::newRow("Ctrl+,") << "shortcut" << 0 << "Orvex Settings";
    QTest::newRow("assistant") << "assistant" << 0 << "Orvex Settings";
    QTest::newRow("install guide") << "guide" << 1 << "Welcome to Orvex";
    QTest::newRow("about") << "about" << 3 << "Orvex Settings";
}

// Opens the dialog in each way a user can and checks that it comes up on the right tab with the
// right title. The calls block while the dialog is open, so the checks run from inside its event
// loop.
void TestSettingsDialog::entryPoints()
{
    QFETCH(QString, entry);
    QFETCH(int, tab);
    QFETCH(QString, title);
    MainWindow window;
    window.setLanguage(QStringLiteral("en-US"));
    window.applyLanguage();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A key combination acts as a shortcut only in the active window, so the window is exposed and
    // activated before Ctrl+, is sent.
    window.activateWindow();

    // Stays false when no dialog came up. The checks in the callback would then not have run at
    // all, so this flag is what makes the test fail.
    bool seen = false;
    // The dialog runs modally: look at it from the event loop it runs, then close it with Escape.
    widget_test::whenModalDialogShows(&window, [&](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("aiSettingsDialog"));
        QCOMPARE(dialog->windowTitle(), title);
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("settingsTabs"));
        QVERIFY(tabs);
        QCOMPARE(tabs->currentIndex(), tab);
    }, &seen, [](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // Whichever branch is taken returns only once the dialog has closed, so the watcher that
    // inspects and closes it had to be set up before.
    if (entry == QLatin1String("menu")) {
        auto *action = window.findChild<QAction *>(QStringLiteral("settingsAction"));
        QVERIFY(action);
        action->trigger();
    } else if (entry == QLatin1String("shortcut")) {
        QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    } else if (entry == QLatin1String("assistant")) {
        window.findChild<QPushButton *>(QStringLiteral("assistantSettingsButton"))->click();
    } else if (entry == QLatin1String("guide")) {
        window.showFileAssociationSetup();
    } else {
        window.showSettingsDialog(false, true);
    }
    QVERIFY(seen);
    // A dialog still modal here would block the input of the windows in the rows that follow.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestSettingsDialog::welcomeSetUpLater_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed bundle") << true;
    QTest::newRow("bundle elsewhere") << false;
}

// Choosing Set up later is remembered only for an installed program. A copy run from elsewhere
// leaves no setting behind, not even a false one, which is why the check asks isValid() before the
// value.
void TestSettingsDialog::welcomeSetUpLater()
{
    QFETCH(bool, installed);
    // Set before the dialog opens, so that the dialog meets this answer whenever it asks.
    SettingsDialog::setInstallationProbeForTest([installed] { return installed; });
    MainWindow window;
    window.setLanguage(QStringLiteral("en-US"));
    window.applyLanguage();
    window.show();
    // Returns null both when there is no button box and when the box has no Cancel button, so the
    // two callbacks can share it.
    const auto laterButton = [](QDialog *dialog) {
        auto *box = dialog->findChild<QDialogButtonBox *>();
        return box ? box->button(QDialogButtonBox::Cancel) : nullptr;
    };
    bool checked = false;
    widget_test::whenModalDialogShows(&window, [&](QDialog *dialog) {
        QVERIFY(laterButton(dialog));
        QCOMPARE(laterButton(dialog)->text(), QStringLiteral("Set up later"));
    }, &checked, [&](QDialog *dialog) {
        // If the button is missing, the check above has already failed; rejecting the dialog still
        // ends its event loop, so the test goes on instead of hanging.
        if (QPushButton *later = laterButton(dialog))
            later->click();
        else
            dialog->reject();
    });
    window.showFileAssociationSetup();
    // Put back before the checks, because a failing check returns from the function and would
    // leave the row's answer to later tests.
    SettingsDialog::setInstallationProbeForTest([] { return true; });
    QVERIFY(checked);
    // The setting exists exactly when the program counts as installed, so one comparison serves
    // both rows.
    QCOMPARE(QSettings().value(QStringLiteral("onboarding/macFileAssociationsV1")).isValid(), installed);
    if (installed)
        QVERIFY(QSettings().value(QStringLiteral("onboarding/macFileAssociationsV1")).toBool());
}

// ---- Saving ---------------------------------------------------------------------------------------------

void TestSettingsDialog::saving_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");      // "ai/…" setting, or "secret" for the key
    QTest::addColumn<QString>("stored");
    // Each typed value has a blank at one end at least, so a row fails if its field is saved
    // untrimmed. The first number is the index that aiField() takes.
    QTest::newRow("key trimmed") << 0 << "  sk-abc  " << "secret" << "sk-abc";
    QTest::newRow("base URL trimmed") << 1 << " http://127.0.0.1:9/v1 " << "ai/baseUrl" << "http://127.0.0.1:9/v1";
    QTest::newRow("text model") << 2 << "gpt-test " << "ai/textModel" << "gpt-test";
    QTest::newRow("vision model") << 3 << " vision-1 " << "ai/visionModel" << "vision-1";
}

void TestSettingsDialog::saving()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    Open o;
    QLineEdit *edit = o.aiField(field);
    QVERIFY(edit);
    type(edit, typed);
    // The field keeps what was typed; the store gets it without the surrounding blanks.
    QCOMPARE(edit->text(), typed);
    if (key == QLatin1String("secret")) {
        o.baseUrlField()->setFocus(); // the key is written when its field is left
        // The store may take its time, so the key is awaited, for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(storedKey(), stored, 20000);
        // The key must not appear in the settings under its own name either.
        QVERIFY(!QSettings().contains(SecretStore::aiApiKeyName()));
    } else {
        // No wait is needed: these fields save with each keystroke, so the setting is there as
        // soon as the last key has been handled.
        QCOMPARE(QSettings().value(key).toString(), stored);
    }
}

// Each keystroke in an AI field saves; it must not restyle the window (every restyle re-polishes every widget
// of it and of the dialog). A change of the accent still does.
void TestSettingsDialog::typingRestylesNothing()
{
    Open o;
    QLineEdit *field = o.visionModelField();
    field->setFocus();
    // Taking the focus restyles the field as well. The focus is awaited and the queued events are
    // handled before counting starts, so that only typing is measured.
    QTRY_VERIFY(field->hasFocus());
    QCoreApplication::processEvents();

    struct StyleChanges : QObject
    {
        int count = 0;
        // Returns false so that each event still reaches its receiver; the filter only watches.
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The comparison adds 1 for a style change and 0 for any other event.
            count += event->type() == QEvent::StyleChange;
            return false;
        }
    } changes;
    // Installed on the application, so it sees the events of the window and the dialog alike and
    // not just those of the field.
    qApp->installEventFilter(&changes);
    QTest::keyClicks(field, QStringLiteral("vision-model-with-thirty-chars"));
    QCoreApplication::processEvents();
    // Taken before the swatch is clicked, so that restyles from typing and from the accent change
    // stay apart.
    const int typing = changes.count;
    o.dialog->findChildren<QPushButton *>(QStringLiteral("themeSwatch")).at(1)->click();
    qApp->removeEventFilter(&changes);

    QCOMPARE(QSettings().value(QStringLiteral("ai/visionModel")).toString(),
             QStringLiteral("vision-model-with-thirty-chars"));
    QCOMPARE(typing, 0);
    // Shows that the filter does notice restyles; without this the count of zero above would prove
    // nothing.
    QVERIFY(changes.count > 0);
    // The second swatch, at index 1, stands for this colour, and the window behind the dialog has
    // to take it over.
    QCOMPARE(o.window.property("appliedThemeAccent").toString(), QStringLiteral("#528bdf"));
}

// Filling a field from code, as the dialog does with the key it has read and as fillAi() does for
// the connection tests, must not count as a user's edit.
void TestSettingsDialog::settingTextFromCodeSavesNothing()
{
    Open o;
    o.keyField()->setText(QStringLiteral("sk-code"));
    o.baseUrlField()->setText(QStringLiteral("http://127.0.0.1:9"));
    QVERIFY(storedKey().isEmpty());
    QVERIFY(!QSettings().contains(QStringLiteral("ai/baseUrl")));
}

void TestSettingsDialog::translationTargetResetsOnce()
{
    Open o;
    QCOMPARE(o.targetCombo()->currentData().toString(), QStringLiteral("follow"));
    o.window.resets = 0;
    // The entry is found by its data, since its label changes with the interface language.
    o.targetCombo()->setCurrentIndex(o.targetCombo()->findData(QStringLiteral("en-US")));
    QCOMPARE(o.window.resets, 1);
    QCOMPARE(QSettings().value(QStringLiteral("ai/translationTarget")).toString(), QStringLiteral("en-US"));
    // Another save with the same target resets nothing.
    type(o.textModelField(), QStringLiteral("m"));
    // The count stays at 1 because the save compares the target with the one already in force, so
    // an image translation is not thrown away by an unrelated edit.
    QCOMPARE(o.window.resets, 1);
}

// A colour is kept once it is complete. "#12345" has six characters and must not be saved; the 6
// typed next makes it "#123456", which is stored and applied without any further step.
void TestSettingsDialog::accentSavesAtSeventhCharacter()
{
    Open o;
    QLineEdit *field = o.accentField();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("#12345"));
    // Checked after the sixth character, when a save on each keystroke would already have left
    // something here.
    QVERIFY(!QSettings().contains(QStringLiteral("app/themeAccent")));
    QTest::keyClick(field, Qt::Key_6);
    QCOMPARE(QSettings().value(QStringLiteral("app/themeAccent")).toString(), QStringLiteral("#123456"));
    QCOMPARE(viewer_theme::accentStorage(), QColor(QStringLiteral("#123456")));
    // The owner window carries the accent at once.
    QCOMPARE(o.window.property("appliedThemeAccent").toString(), QStringLiteral("#123456"));
    // A seven-letter colour name recolours the dialog but is not kept.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("skyblue"));
    QCOMPARE(o.dialog->dialogAccent(), QColor(QStringLiteral("skyblue")));
    QCOMPARE(QSettings().value(QStringLiteral("app/themeAccent")).toString(), QStringLiteral("#123456"));
}

void TestSettingsDialog::legacyKeyMovesIntoStore()
{
    {
        // The inner scope destroys the QSettings object, which writes the value out before the
        // dialog is built and looks for it.
        QSettings settings;
        settings.setValue(SecretStore::aiApiKeyName(), QStringLiteral("sk-legacy"));
    }
    {
        // Ends the life of the dialog at the closing brace, so that the checks below see what
        // closing did.
        Open o;
        QCOMPARE(o.keyField()->text(), QStringLiteral("sk-legacy"));
        type(o.textModelField(), QStringLiteral("m"));
    }
    // Closing the dialog moves it, whichever field was edited.
    QTRY_VERIFY_WITH_TIMEOUT(!QSettings().contains(SecretStore::aiApiKeyName()), 20000);
    QCOMPARE(storedKey(), QStringLiteral("sk-legacy"));
}

void TestSettingsDialog::mixedCaseKeyStoredAsTyped()
{
    // Typed key by key, Shift pressed and released around each capital, as a keyboard delivers it. The
    // keyring is the test session's real one when ./test.sh provides it, else a keyring that answers late;
    // either way nothing may ask it while a key is being handled.
    const QString typed = QStringLiteral("sk-ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef0123");
    // Decides which of two keyrings takes the key: the real one of the session or a map filled
    // after a delay. The checks on when a write may happen are the same for both.
    const bool realKeyring = !qEnvironmentVariableIsEmpty("ORVEX_TEST_KEYRING");
    // A random service name keeps this entry apart from others in the same keyring and from
    // another run at the same time.
    const QString service = QStringLiteral("OrvexTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SecretStore keyring(service, QString());
    QHash<QString, QString> lateKeyring;
    int writes = 0;
    int writesInKeyEvents = 0;
    struct KeyDepth : QObject
    {
        // Only grows: it is the number of key presses and releases seen so far, not a nesting
        // level.
        int depth = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                ++depth;
            return false;
        }
    } keys;
    // The count at the last moment when no key was being handled. If it is 10 and a press raises
    // the filter's count to 11, a write made while that press is handled finds 11 against 10 and
    // is recorded as made inside a key event.
    int depthSeen = 0;
    SettingsDialog::setKeyWriterForTest([&](const QString &name, const QString &value, SettingsDialog::KeyWritten done) {
        ++writes;
        // Adds 1 when the two counts differ, that is when the write comes from within the handling
        // of a key.
        writesInKeyEvents += keys.depth != depthSeen;
        if (realKeyring) {
            keyring.writeLater(name, value, std::move(done));
            return;
        }
        // Name, value and callback are captured by copy because the timer fires 300 ms later, when
        // this call has long returned.
        QTimer::singleShot(300, qApp, [&lateKeyring, name, value, done] {
            lateKeyring.insert(name, value);
            done(true, SecretStore::Problem::None);
        });
    });
    Open o;
    QLineEdit *field = o.keyField();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    qApp->installEventFilter(&keys);
    for (const QChar c : typed) {
        // From here until the update at the end of the step, any key event makes the counts
        // differ.
        depthSeen = keys.depth;
        if (c.isUpper()) {
            // Shift is sent as a key of its own, so that a capital arrives as four events and the
            // field gets keys without text between the letters.
            QTest::keyPress(field, Qt::Key_Shift);
            QTest::keyClick(field, c.toLatin1(), Qt::ShiftModifier);
            QTest::keyRelease(field, Qt::Key_Shift, Qt::ShiftModifier);
        } else {
            QTest::keyClick(field, c.toLatin1());
        }
        // Brings the count up to date, so that a write outside the handling of keys, such as the
        // one after the focus moves on, is not recorded.
        depthSeen = keys.depth;
    }
    qApp->removeEventFilter(&keys);
    QCOMPARE(field->text(), typed);
    QCOMPARE(writesInKeyEvents, 0);
    // The focus is still in the key field, so not even a delayed write may have been started.
    QCOMPARE(writes, 0);
    // Once the field is left, the key is written once, whole.
    o.baseUrlField()->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(writes, 1, 20000);
    QString stored;
    if (realKeyring) {
        // Reads through a second store with the same service name, so that the value comes from
        // the keyring and not from the object that wrote it.
        QTRY_VERIFY_WITH_TIMEOUT(SecretStore(service, QString()).read(SecretStore::aiApiKeyName(), &stored), 20000);
        // The service name is random, so nothing else would find and remove this entry later.
        keyring.remove(SecretStore::aiApiKeyName());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(lateKeyring.contains(SecretStore::aiApiKeyName()), 20000);
        stored = lateKeyring.value(SecretStore::aiApiKeyName());
    }
    QCOMPARE(stored, typed);
    // Asked again after the wait for the stored value, so that a second write in the meantime is
    // noticed.
    QCOMPARE(writes, 1);
}

// No keyring call while the user is in the key field, however long typing pauses: the key is written when the
// field is left for another control and when the dialog closes.
void TestSettingsDialog::keyWrittenWhenFieldLeftAndOnClose()
{
    QStringList written;
    int writesInField = 0;
    // Turns null by itself when the field is deleted, so the writer can ask it at any time, even
    // while a dialog is closing.
    QPointer<QLineEdit> keyField;
    SettingsDialog::setKeyWriterForTest([&](const QString &name, const QString &value, SettingsDialog::KeyWritten done) {
        written.append(value);
        writesInField += keyField && keyField->hasFocus();
        // The key still goes to the real store, so that storedKey() can confirm what the recorded
        // list says.
        SecretStore::instance().writeLater(name, value, std::move(done));
    });
    const QString file = QSettings().fileName();
    // Looks into the file on disk. QSettings would answer from memory at once and so could not
    // show that time has passed and the settings were written out.
    const auto fileHolds = [&file](const QByteArray &text) {
        QFile settings(file);
        return settings.open(QIODevice::ReadOnly) && settings.readAll().contains(text);
    };
    {
        Open o;
        keyField = o.keyField();
        // This value serves as a clock: once it is in the file, the pause in typing was long
        // enough for a delayed save to have run.
        type(o.baseUrlField(), QStringLiteral("http://127.0.0.1"));
        type(o.keyField(), QStringLiteral("sk"));
        type(o.keyField(), QStringLiteral("-"));
        // Typing has paused long enough for the settings file to take the base URL: still no key written.
        QTRY_VERIFY_WITH_TIMEOUT(fileHolds("127.0.0.1"), 20000);
        QVERIFY(o.keyField()->hasFocus());
        QVERIFY(written.isEmpty());
        // Another window in front is not leaving the field.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // The event is sent directly, because only its reason matters: the field loses the focus
        // to another window and not to another control.
        QCoreApplication::sendEvent(o.keyField(), &away);
        QVERIFY(written.isEmpty());
        // Moves the focus to another field of the dialog, which is the moment at which the key has
        // to be written.
        type(o.textModelField(), QStringLiteral("m"));
        QCOMPARE(written, QStringList{QStringLiteral("sk-")});
        QTRY_COMPARE_WITH_TIMEOUT(storedKey(), QStringLiteral("sk-"), 20000);
        // A trailing blank changes nothing that is stored.
        type(o.keyField(), QStringLiteral(" "));
        o.visionModelField()->setFocus();
        // The field now holds "sk- ", which trims to the "sk-" already stored, so leaving it
        // causes no second write.
        QCOMPARE(written.size(), 1);
        // Closing the dialog right after a keystroke writes the key.
        type(o.keyField(), QStringLiteral("x"));
        // The key field still has the focus when the dialog closes, and that write is allowed.
        // With the pointer cleared, the writer does not count it.
        keyField.clear(); // the dialog closes now
    }
    // The blank typed before the x now stands inside the key and stays, as trimming takes only the
    // ends: "sk-", " " and "x" give "sk- x".
    QCOMPARE(written, (QStringList{QStringLiteral("sk-"), QStringLiteral("sk- x")}));
    QCOMPARE(writesInField, 0);
    QCOMPARE(storedKey(), QStringLiteral("sk- x"));
}

// Reading the key waits for nothing: the dialog opens at once, the field is filled when the keyring answers,
// and what the user typed meanwhile stays.
void TestSettingsDialog::keyReadWithoutWaiting_data()
{
    QTest::addColumn<bool>("typeFirst");
    QTest::newRow("answer fills the field") << false;
    QTest::newRow("typed before the answer") << true;
}

void TestSettingsDialog::keyReadWithoutWaiting()
{
    QFETCH(bool, typeFirst);
    // The reader below captures a local variable by reference, so it is removed on every way out,
    // including a failed check.
    const auto restore = qScopeGuard([] { SettingsDialog::setKeyReaderForTest({}); });
    SettingsDialog::KeyRead answer;
    // Keeps the callback instead of calling it, so the test decides when the keyring answers.
    SettingsDialog::setKeyReaderForTest([&answer](const QString &, SettingsDialog::KeyRead done) { answer = done; });
    QStringList written;
    SettingsDialog::setKeyWriterForTest([&](const QString &, const QString &value, SettingsDialog::KeyWritten done) {
        written.append(value);
        done(true, SecretStore::Problem::None);
    });
    {
        Open o;
        // Set by now, so the dialog asked for the key while it opened and did not wait for the
        // answer.
        QVERIFY(answer);
        QVERIFY(o.keyField()->text().isEmpty());
        QCOMPARE(o.keyField()->placeholderText(), QStringLiteral("Reading the system keyring…"));
        if (typeFirst)
            type(o.keyField(), QStringLiteral("sk-typed"));
        // Plays the keyring's late answer. It may fill an untouched field but must not overwrite
        // what was typed in the meantime.
        answer(true, QStringLiteral("sk-stored"), SecretStore::Problem::None);
        QCOMPARE(o.keyField()->text(), typeFirst ? QStringLiteral("sk-typed") : QStringLiteral("sk-stored"));
        QCOMPARE(o.keyField()->placeholderText(), QStringLiteral("sk-…"));
        QVERIFY(!o.find<QLabel>(QStringLiteral("settingsKeyStatus"))->isVisibleTo(o.dialog.get()));
    }
    // Only a key that differs from the stored one is written back.
    QCOMPARE(written, typeFirst ? QStringList{QStringLiteral("sk-typed")} : QStringList());
}

// A keyring that could not be read (an unlock cancelled) is named at the field; the empty field then never
// replaces the stored key, a typed one does.
void TestSettingsDialog::keyUnreadableSaidAtField()
{
    const auto restore = qScopeGuard([] { SettingsDialog::setKeyReaderForTest({}); });
    SettingsDialog::setKeyReaderForTest([](const QString &, SettingsDialog::KeyRead done) {
        // Answers from the event loop and not inside the call, so the dialog has to cope with a
        // failure that arrives after it was opened.
        QTimer::singleShot(0, qApp, [done] { done(false, QString(), SecretStore::Problem::Locked); });
    });
    QStringList written;
    SettingsDialog::setKeyWriterForTest([&](const QString &, const QString &value, SettingsDialog::KeyWritten done) {
        written.append(value);
        done(true, SecretStore::Problem::None);
    });
    {
        Open o;
        auto *status = o.find<QLabel>(QStringLiteral("settingsKeyStatus"));
        QVERIFY(status);
        QTRY_VERIFY(status->isVisibleTo(o.dialog.get()));
        QCOMPARE(status->text(), QStringLiteral("The key could not be read: the system keyring stayed locked."));
        QCOMPARE(status->textFormat(), Qt::PlainText);
        QVERIFY(o.keyField()->text().isEmpty());
        type(o.baseUrlField(), QStringLiteral("http://127.0.0.1"));
        // The focus enters the empty key field and leaves it again, which is when a key is
        // normally written; here that must not happen.
        o.keyField()->setFocus();
        o.textModelField()->setFocus();
        QVERIFY(saveScreen(o.dialog->grab(), QStringLiteral("settingsdialog-key-unreadable")));
    }
    // Closing the dialog was a second occasion to store the empty field over the key that could
    // not be read. Neither may have been used.
    QVERIFY(written.isEmpty());
    {
        Open o;
        auto *status = o.find<QLabel>(QStringLiteral("settingsKeyStatus"));
        QTRY_VERIFY(status->isVisibleTo(o.dialog.get()));
        // A key the user types is a clear wish to replace the old one, so it is written although
        // the old one was never read.
        type(o.keyField(), QStringLiteral("sk-new"));
        // Once the typed key is in the store, the line about the old one goes.
        o.baseUrlField()->setFocus();
        // No wait: the writer of this test reports success inside the call, so the line has gone
        // by the time setFocus() returns.
        QVERIFY(!status->isVisibleTo(o.dialog.get()));
    }
    QCOMPARE(written, QStringList{QStringLiteral("sk-new")});
}

// Why the key could not be read or saved is said at the key's field, in words of the interface language for
// each case, never the keyring's own text; the line follows a language switch in the open dialog. The Test
// button's line is left alone.
void TestSettingsDialog::keyProblemWordedInTheLanguage_data()
{
    QTest::addColumn<bool>("writing");
    // The problem travels as an int, which QtTest can keep in a data column without the enum being
    // registered as a metatype.
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("english");
    using P = SecretStore::Problem;
    QTest::newRow("read: keyring out of reach") << false << int(P::Unreachable)
                                                << "The key could not be read: the system keyring cannot be reached.";
    QTest::newRow("read: unlock cancelled") << false << int(P::Locked)
                                            << "The key could not be read: the system keyring stayed locked.";
    QTest::newRow("read: access refused") << false << int(P::Refused)
                                          << "The key could not be read: the system keyring refused access.";
    QTest::newRow("read: other failure") << false << int(P::Failed)
                                         << "The key could not be read from the system keyring.";
    QTest::newRow("write: keyring out of reach")
        << true << int(P::Unreachable)
        << "The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.";
    QTest::newRow("write: stayed locked")
        << true << int(P::Locked)
        << "The key could not be saved: the system keyring stayed locked. It is kept only until Orvex quits.";
    QTest::newRow("write: access refused")
        << true << int(P::Refused)
        << "The key could not be saved: the system keyring refused access. It is kept only until Orvex quits.";
    QTest::newRow("write: other failure")
        << true << int(P::Failed) << "The key could not be saved in the system keyring. It is kept only until Orvex quits.";
}

void TestSettingsDialog::keyProblemWordedInTheLanguage()
{
    QFETCH(bool, writing);
    QFETCH(int, problem);
    QFETCH(QString, english);
    const auto problemValue = static_cast<SecretStore::Problem>(problem);
    // Runs even after a failed check, so neither this reader nor the light theme set at the end of
    // the test reaches later ones.
    const auto restore = qScopeGuard([] {
        SettingsDialog::setKeyReaderForTest({});
        viewer_theme::setMode(QStringLiteral("dark"));
    });
    SettingsDialog::setKeyReaderForTest([writing, problemValue](const QString &, SettingsDialog::KeyRead done) {
        QTimer::singleShot(0, qApp, [=] {
            // In the rows about writing, the read has to succeed, so that the line at the field
            // can come only from the refused write.
            if (writing)
                done(true, QStringLiteral("sk-old"), SecretStore::Problem::None);
            else
                done(false, QString(), problemValue);
        });
    });
    SettingsDialog::setKeyWriterForTest([problemValue](const QString &, const QString &, SettingsDialog::KeyWritten done) {
        QTimer::singleShot(0, qApp, [=] { done(false, problemValue); });
    });
    Open o;
    auto *status = o.find<QLabel>(QStringLiteral("settingsKeyStatus"));
    QVERIFY(status);
    if (writing) {
        // The stored key is awaited before typing, because text typed earlier would keep the
        // answer out of the field. The added "-new" makes the key differ from the stored one; an
        // unchanged key would not be written and no problem would arise.
        QTRY_COMPARE(o.keyField()->text(), QStringLiteral("sk-old"));
        type(o.keyField(), QStringLiteral("-new"));
        o.baseUrlField()->setFocus();
    }
    QTRY_VERIFY(status->isVisibleTo(o.dialog.get()));
    QCOMPARE(status->text(), english);
    // The Test button has a line of its own, which must not be used for problems with the key.
    QCOMPARE(o.status()->text(), o.window.uiText(QStringLiteral("testReady")));

    o.languageCombo()->setCurrentIndex(o.languageCombo()->findData(QStringLiteral("de-DE")));
    // Asked for after the switch, so the text comes in the language that has just been installed.
    const QString german = writing ? SecretStore::writeProblemText(problemValue) : SecretStore::readProblemText(problemValue);
    // Fails when a translation is missing, since the text would then still be the English one and
    // the comparison below would say little.
    QVERIFY2(german != english, qPrintable(german));
    QCOMPARE(status->text(), german);
    QVERIFY(status->isVisibleTo(o.dialog.get()));
    QCOMPARE(o.status()->text(), o.window.uiText(QStringLiteral("testReady")));
    // The whole line shows under the field, in both themes.
    auto *page = qobject_cast<QScrollArea *>(o.tabs()->widget(SettingsDialog::GeneralTab));
    QVERIFY(page);
    for (const QString &mode : {QStringLiteral("dark"), QStringLiteral("light")}) {
        o.modeCombo()->setCurrentIndex(o.modeCombo()->findData(mode));
        QCoreApplication::processEvents();
        // The line may lie below the visible part of the page on a low screen, so it is scrolled
        // into view before the picture is taken.
        page->ensureWidgetVisible(status);
        QCoreApplication::processEvents();
        // heightForWidth() gives the height the wrapped text needs at the label's present width. A
        // label of at least that height shows all of its lines.
        QVERIFY(status->heightForWidth(status->width()) <= status->height());
        // Readable on the card in either theme: WCAG's 4.5:1 for text of its size.
        const QColor ink = status->palette().color(QPalette::WindowText);
        const QColor background = status->parentWidget()->grab().toImage().pixelColor(4, status->geometry().center().y());
        // Relative luminance as WCAG defines it: each sRGB channel is made linear and then
        // weighted. White gives 1 and black 0.
        const auto luminance = [](const QColor &c) {
            const auto channel = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        // The lighter of the two colours goes on top, so the order of ink and background does not
        // matter. White on black gives 1.05 / 0.05, or 21.
        const qreal contrast = (std::max(luminance(ink), luminance(background)) + 0.05)
            / (std::min(luminance(ink), luminance(background)) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(ink.name(), background.name()).arg(contrast)));
        QVERIFY(status->geometry().right() <= status->parentWidget()->contentsRect().right());
        // The card's rows from the key field down to its line.
        QWidget *card = status->parentWidget();
        const QPoint top = o.keyField()->mapTo(o.dialog.get(), QPoint(0, 0));
        const QPoint bottom = status->mapTo(o.dialog.get(), QPoint(0, status->height()));
        // As wide as the card, with 12 px more above the key field and below the line, so that the
        // picture shows the line in its surroundings.
        const QRect area(QPoint(card->mapTo(o.dialog.get(), QPoint(0, 0)).x(), top.y() - 12),
                         QPoint(card->mapTo(o.dialog.get(), QPoint(card->width(), 0)).x(), bottom.y() + 12));
        QVERIFY(saveScreen(o.dialog->grab(area), QStringLiteral("settingsdialog-key-%1-%2-de-%3")
                                                     .arg(writing ? QStringLiteral("write") : QStringLiteral("read"))
                                                     .arg(problem)
                                                     .arg(mode)));
    }
}

// A settings file that cannot be written is told once, naming the file and the reason.
void TestSettingsDialog::unwritableSettingsToldOnce()
{
    QStringList told;
    // Collects the messages in a list, so that no message box appears and holds up the test.
    settings_store::setReporterForTest([&told](const QString &, const QString &text) { told.append(text); });
    const QString file = QSettings().fileName();
    QFile::remove(file);
    // A folder at the path of the settings file makes writing fail even for a user whom file
    // permissions do not stop.
    QVERIFY(QDir().mkpath(file));
    // Its destructor runs on every way out and after the inner scope has closed the dialog. The
    // folder has to go because init() writes to the same path before the next test.
    struct Restore
    {
        QString file;
        ~Restore()
        {
            QDir(file).removeRecursively();
            settings_store::setReporterForTest({});
        }
    } restore{file};
    {
        Open o;
        type(o.baseUrlField(), QStringLiteral("http://127.0.0.1"));
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 20000);
        // Further saves, by a check box, by typing and by closing the dialog, fail as well and
        // must not bring a second message.
        o.find<QCheckBox>(QStringLiteral("openInNewWindow"))->click();
        type(o.textModelField(), QStringLiteral("m"));
    }
    QCOMPARE(told.size(), 1);
    // The expected text is built by the same function as the message, so this check covers the
    // file and the reason that were named.
    QCOMPARE(told.first(), settings_store::cannotSaveText(file, QStringLiteral("a folder is in its place")));
}

// The first write that fails may be the language switch's own: the message is worded whole in the language
// just chosen, heading and text alike.
void TestSettingsDialog::unwritableSettingsToldInTheNewLanguage()
{
    QString heading;
    QString told;
    // Keeps heading and text apart, because each of them could be left in the old language on its
    // own.
    settings_store::setReporterForTest([&](const QString &shownHeading, const QString &text) {
        heading = shownHeading;
        told = text;
    });
    const QString file = QSettings().fileName();
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    const auto restore = qScopeGuard([file] {
        QDir(file).removeRecursively();
        settings_store::setReporterForTest({});
    });
    Open o;
    o.languageCombo()->setCurrentIndex(o.languageCombo()->findData(QStringLiteral("de-DE")));
    QTRY_VERIFY(!told.isEmpty());
    // Looked up after the switch, so that translate() answers in the language now installed.
    const QString germanHeading = QCoreApplication::translate("SettingsStore", "Settings cannot be saved");
    // translate() returns the source text when it finds no translation, so this makes sure that
    // German and English can be told apart at all.
    QVERIFY(germanHeading != QLatin1String("Settings cannot be saved"));
    QCOMPARE(heading, germanHeading);
    const QString reason = QCoreApplication::translate("SettingsStore", "a folder is in its place");
    QVERIFY(reason != QLatin1String("a folder is in its place"));
    QCOMPARE(told, settings_store::cannotSaveText(file, reason));
    QVERIFY2(!told.startsWith(QLatin1String("Orvex cannot save")), qPrintable(told));
}

// A refused write is said at the key's field with its reason, every time it happens; the key is never put
// into the settings file in the clear.
void TestSettingsDialog::refusedKeySaidAtFieldNeverInClear()
{
    int writes = 0;
    SettingsDialog::setKeyWriterForTest([&](const QString &, const QString &, SettingsDialog::KeyWritten done) {
        ++writes;
        // Refuses from the event loop, after the dialog has gone on, so the reason appears later
        // and has to be awaited.
        QTimer::singleShot(0, qApp, [done] { done(false, SecretStore::Problem::Locked); });
    });
    Open o;
    auto *status = o.find<QLabel>(QStringLiteral("settingsKeyStatus"));
    type(o.keyField(), QStringLiteral("s"));
    o.baseUrlField()->setFocus();
    const QString refusal = SecretStore::writeProblemText(SecretStore::Problem::Locked);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), refusal, 20000);
    QVERIFY(status->isVisibleTo(o.dialog.get()));
    QCOMPARE(o.status()->text(), o.window.uiText(QStringLiteral("testReady")));
    // Emptied so that the same text showing again can only come from the second refusal.
    status->clear();
    // The field now holds "sk". The refused key was not stored, so leaving the field tries again.
    type(o.keyField(), QStringLiteral("k"));
    o.baseUrlField()->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(writes, 2, 20000);
    QTRY_COMPARE(status->text(), refusal);
    QVERIFY(!QSettings().contains(SecretStore::aiApiKeyName()));
    // Also asked by its literal name, so that the check does not depend on what aiApiKeyName()
    // returns.
    QVERIFY(!QSettings().contains(QStringLiteral("ai/apiKey")));
}

// All of these switches start on when no setting exists, which init() sees to.
void TestSettingsDialog::newWindowsAndPairingSwitches()
{
    Open o;
    auto *newWindows = o.find<QCheckBox>(QStringLiteral("openInNewWindow"));
    QVERIFY(newWindows->isChecked());
    newWindows->click();
    QCOMPARE(QSettings().value(QStringLiteral("viewer/openInNewWindow")).toBool(), false);
    auto *statistics = o.find<QCheckBox>(QStringLiteral("startupStatistics"));
    QVERIFY(statistics->isChecked());
    statistics->click();
    // A switch has to act on the running program as well as on the stored setting, so both are
    // checked.
    QVERIFY(!StartupTelemetry::enabled());
    QCOMPARE(QSettings().value(QStringLiteral("telemetry/startupEnabled")).toBool(), false);
    statistics->click();
    QVERIFY(StartupTelemetry::enabled());
    auto *pairing = o.find<QCheckBox>(QStringLiteral("pairSameNameMedia"));
    QVERIFY(pairing->isChecked());
    pairing->click();
    QVERIFY(!sameNamePairingEnabled());
    QCOMPARE(QSettings().value(QStringLiteral("viewer/pairSameNameMedia")).toBool(), false);
    pairing->click();
    QVERIFY(sameNamePairingEnabled());
}

void TestSettingsDialog::associationListTakesThePageHeight_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"de-DE", "fr-FR", "ja-JP", "zh-CN", "pt-PT", "en-US"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// On a 1024 x 600 screen, in languages whose buttons stand one below the other, the association list gets the
// height the page has: nothing empty is left under its buttons.
void TestSettingsDialog::associationListTakesThePageHeight()
{
    // Lays out a minimal program folder in a temporary place, points the lookup at it and then
    // measures how much of the page is left empty.
    QFETCH(QString, language);
    // A program folder beside the executable, as the packaged program has: the page can change associations,
    // so its status line has nothing to say.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString contents = bin.path() + QStringLiteral("/Orvex.app/Contents");
    QVERIFY(QDir().mkpath(contents + QStringLiteral("/MacOS")));
    QFile plist(contents + QStringLiteral("/Info.plist"));
    QVERIFY(plist.open(QIODevice::WriteOnly));
    plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                "  <key>CFBundleIdentifier</key>\n  <string>local.quorvelind.viewer</string>\n</dict>\n</plist>\n");
    plist.close();
    QFile program(contents + QStringLiteral("/MacOS/Orvex"));
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    // Set before the dialog is built, so that the association page finds the program from the
    // start and leaves its status line empty.
    launch_services::setExecutableFolderForTesting(bin.path());
    // Declared before the dialog and after the temporary folder. On the way out the dialog goes
    // first, then the lookup is set back, and the folder is deleted last.
    struct Restore
    {
        ~Restore() { launch_services::setExecutableFolderForTesting(QString()); }
    } restore;

    Open o(false, false, language);
    o.tabs()->setCurrentIndex(SettingsDialog::AssociationsTab);
    QWidget *page = o.find<QWidget>(QStringLiteral("fileAssociationSettings"));
    QApplication::processEvents();
    QVERIFY(saveScreen(o.dialog->grab(), QStringLiteral("settings_associations_%1").arg(language)));
    auto *status = page->findChild<QLabel *>(QStringLiteral("settingsTestStatus"));
    // Besides showing that the program was found, this matters for the measurement: a status line
    // with text would count as content below.
    QVERIFY(status->text().isEmpty());
    int lowest = 0;
    // Only direct children are looked at, because geometry() is relative to the parent and the
    // numbers could not be compared otherwise. An empty label is passed over, as it takes up room
    // without showing anything.
    for (QWidget *child : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *label = qobject_cast<QLabel *>(child);
        if (child->isVisibleTo(page) && !(label && label->text().isEmpty()))
            lowest = qMax(lowest, child->geometry().bottom() + 1);
    }
    // Nothing but the layout's own margin may remain. On a page 500 px high with the lowest edge
    // at 488, a bottom margin of 12 passes and one of 11 fails.
    QVERIFY2(page->height() - lowest <= page->layout()->contentsMargins().bottom(),
             qPrintable(QStringLiteral("%1 px left under the buttons").arg(page->height() - lowest)));
    // And the dialog keeps the height the screen gives it.
    QCOMPARE(o.dialog->height(), SettingsDialog::dialogHeight(QGuiApplication::primaryScreen()->availableGeometry().height()));
}

// ---- Theme and accent -----------------------------------------------------------------------------------

void TestSettingsDialog::modeSwitchRestylesEverything()
{
    Open o;
    MainWindow second;
    second.show();
    // This property holds the dark sheet from which the light one is made. In the dark mode that
    // init() sets, it equals the sheet in use.
    const QString secondDark = second.property("orvexDarkStyle").toString();
    QVERIFY(!secondDark.isEmpty());
    QCOMPARE(second.styleSheet(), secondDark);

    o.modeCombo()->setCurrentIndex(o.modeCombo()->findData(QStringLiteral("light")));
    QCOMPARE(viewer_theme::modeStorage(), QStringLiteral("light"));
    QCOMPARE(QSettings().value(QStringLiteral("app/themeMode")).toString(), QStringLiteral("light"));
    const QString dialogDark = o.dialog->property("orvexDarkStyle").toString();
    QCOMPARE(o.dialog->styleSheet(), viewer_theme::style(dialogDark));
    QVERIFY(o.dialog->styleSheet() != dialogDark);
    // This window does not own the dialog, so the switch has to reach all open windows and not
    // just the one behind the dialog.
    QCOMPARE(second.styleSheet(), viewer_theme::style(secondDark));
    QCOMPARE(o.keyField()->palette().color(QPalette::PlaceholderText), QColor(QStringLiteral("#666666")));
    // The queued second restyle changes nothing further.
    const QString sheet = o.dialog->styleSheet();
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(o.dialog->styleSheet(), sheet);

    o.modeCombo()->setCurrentIndex(o.modeCombo()->findData(QStringLiteral("dark")));
    // The dark sheet has to come back exactly. That holds as long as each switch starts from the
    // stored dark sheet and does not convert the sheet in use.
    QCOMPARE(second.styleSheet(), secondDark);
    QCOMPARE(o.keyField()->palette().color(QPalette::PlaceholderText), QColor(QStringLiteral("#999999")));
}

void TestSettingsDialog::placeholderPaintsDimmerThanTyping_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("dark") << QStringLiteral("dark");
    QTest::newRow("light") << QStringLiteral("light");
}

// What the user sees, not what the palette says: the style sheet of a field decides the placeholder's colour
// when it paints, so the painted glyphs are compared with typed ones.
void TestSettingsDialog::placeholderPaintsDimmerThanTyping()
{
    QFETCH(QString, mode);
    Open o;
    o.modeCombo()->setCurrentIndex(o.modeCombo()->findData(mode));
    QCoreApplication::processEvents();
    QLineEdit *field = o.textModelField();
    // The strongest contrast any pixel of the field's text area has with the field's background.
    const auto strongestInk = [field]() {
        const QImage image = field->grab().toImage();
        // A point near the left edge at half height serves as the field's background, as the
        // glyphs start further in.
        const QColor background = image.pixelColor(4, image.height() / 2);
        int strongest = 0;
        // The outer 4 rows and 10 columns are left out, so that the field's border is not taken
        // for ink.
        for (int y = 4; y < image.height() - 4; ++y) {
            for (int x = 10; x < image.width() - 10; ++x) {
                const int gray = qGray(image.pixel(x, y));
                // The distance counts in both directions, for light ink on dark and dark ink on
                // light. For example, ink of grey 153 on a background of grey 36 gives 117.
                strongest = std::max(strongest, std::abs(gray - qGray(background.rgb())));
            }
        }
        return strongest;
    };
    field->clear();
    // Focus comes and goes (each restyles the field); measured without the text cursor, drawn in the text colour.
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QCoreApplication::processEvents();
    field->clearFocus();
    QCoreApplication::processEvents();
    // An empty placeholder would paint nothing, and the comparison would then say nothing about
    // its colour.
    QVERIFY(!field->placeholderText().isEmpty());
    const int placeholder = strongestInk();
    QVERIFY(saveScreen(field->grab(), QStringLiteral("settingsdialog-placeholder-%1").arg(mode)));
    // The placeholder's own words are used as the typed text, so that both measurements see the
    // same glyphs and differ only in colour.
    field->setText(field->placeholderText());
    const int typed = strongestInk();
    field->clear();
    // Set back before the checks, which may return early.
    o.modeCombo()->setCurrentIndex(o.modeCombo()->findData(QStringLiteral("dark")));
    // The placeholder must be dimmer than typed text, yet it must not fade into the background
    // either.
    QVERIFY2(placeholder > 40, qPrintable(QStringLiteral("placeholder contrast %1").arg(placeholder)));
    // A whole-number form of at most 80 percent: 117 against 217 passes, as 1170 is not above
    // 1736.
    QVERIFY2(placeholder * 10 <= typed * 8,
             qPrintable(QStringLiteral("placeholder contrast %1, typed %2").arg(placeholder).arg(typed)));
}

void TestSettingsDialog::accentForegrounds_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<QString>("checkIcon");
    // A light accent needs dark text and a dark check mark, a dark accent light ones; the rows
    // take one clear case of each.
    QTest::newRow("white") << "#ffffff" << "#151515" << ":/icons/checkbox_check_dark.svg";
    QTest::newRow("dark") << "#242424" << "white" << ":/icons/checkbox_check_light.svg";
}

void TestSettingsDialog::accentForegrounds()
{
    QFETCH(QString, accent);
    QFETCH(QString, foreground);
    QFETCH(QString, checkIcon);
    Open o;
    // Everything is selected first, so that the typed colour replaces the present one instead of
    // being added to it.
    o.accentField()->selectAll();
    o.accentField()->setFocus();
    QTest::keyClicks(o.accentField(), accent);
    auto *preview = o.find<QPushButton>(QStringLiteral("themePreview"));
    // The property holds the sheet before any conversion for the light theme, so colours can be
    // compared as written. The accent #242424 gives rgba(36,36,36,255) with white text.
    QCOMPARE(preview->property("orvexDarkStyle").toString(),
             QStringLiteral("background: rgba(%1,%2,%3,255); color: %4; border: 0; border-radius: 6px; "
                            "min-height: 36px;")
                 .arg(QColor(accent).red())
                 .arg(QColor(accent).green())
                 .arg(QColor(accent).blue())
                 .arg(foreground));
    auto *pairing = o.find<QCheckBox>(QStringLiteral("pairSameNameMedia"));
    QVERIFY(pairing->property("orvexDarkStyle").toString().contains(QStringLiteral("image: url(%1)").arg(checkIcon)));
}

void TestSettingsDialog::pickerReportsReachDialogOnce()
{
    // Opened in welcome mode because only then is there a Save button, whose state is checked at
    // the end.
    Open o(true);
    QSignalSpy changes(o.accentField(), &QLineEdit::textChanged);
    // The click that opens the picker blocks until the picker closes, so the work inside it is
    // queued beforehand and runs in the picker's own event loop.
    QTimer::singleShot(0, o.dialog.get(), [] {
        QTRY_VERIFY(dynamic_cast<ColorPickerDialog *>(QApplication::activeModalWidget()));
        auto *picker = QApplication::activeModalWidget();
        const auto buttons = picker->findChildren<QPushButton *>();
        for (const QString &name : {QStringLiteral("#528bdf"), QStringLiteral("#de7777")}) {
            for (QPushButton *button : buttons) {
                // A colour button is recognised by its accessible name, which is the colour's
                // code.
                if (button->accessibleName() == name)
                    button->click();
            }
        }
        // Closes the picker, without which the click that opened it would not return.
        for (QPushButton *button : buttons) {
            if (button->text() == QLatin1String("Done"))
                button->click();
        }
    });
    QWidget *appearance = o.tabs()->widget(SettingsDialog::AppearanceTab);
    appearance->findChild<QPushButton *>(QStringLiteral("settingsSecondaryButton"))->click();
    // One report for each colour picked. Closing the picker with Done must not repeat the last
    // colour as a third change.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("#528bdf"));
    QCOMPARE(changes.at(1).at(0).toString(), QStringLiteral("#de7777"));
    QCOMPARE(o.dialog->dialogAccent(), QColor(QStringLiteral("#de7777")));
    QCOMPARE(QSettings().value(QStringLiteral("app/themeAccent")).toString(), QStringLiteral("#de7777"));
    QVERIFY(o.buttons()->button(QDialogButtonBox::Save)->isEnabled());
}

void TestSettingsDialog::escapeAndCloseControl()
{
    Open o;
    auto *close = o.find<QPushButton>(QStringLiteral("settingsTitleCloseButton"));
    QTRY_VERIFY(close->isVisible());
    QSignalSpy rejected(o.dialog.get(), &QDialog::rejected);
    // The dialog was opened with show(), so there is no exec() to return from here; the signal is
    // what tells that it was rejected.
    close->click();
    QCOMPARE(rejected.count(), 1);
    // Escape from inside a field closes the running dialog too.
    QTimer::singleShot(0, o.dialog.get(), [&o] {
        type(o.baseUrlField(), QStringLiteral("x"));
        // Sent to the field, which has to let Escape pass on to the dialog even while it holds
        // text being edited.
        QTest::keyClick(o.baseUrlField(), Qt::Key_Escape);
    });
    // The dialog was rejected above but not deleted, so the same object can be shown once more.
    QCOMPARE(o.dialog->exec(), int(QDialog::Rejected));
    QCOMPARE(rejected.count(), 2);
}

// ---- Language -------------------------------------------------------------------------------------------

void TestSettingsDialog::languageSwitchesLiveWindows()
{
    Open o;
    CountingWindow second;
    second.setLanguage(QStringLiteral("en-US"));
    second.show();
    CountingWindow closed;
    closed.setLanguage(QStringLiteral("en-US"));
    closed.show();
    // The window is closed while its object still lives. The switch must pass over such a window,
    // which keeps its language and its count.
    QVERIFY(closed.close());
    QVERIFY(closed.isClosed());
    closed.resets = 0;

    o.languageCombo()->setCurrentIndex(o.languageCombo()->findData(QStringLiteral("de-DE")));
    QCOMPARE(QSettings().value(QStringLiteral("app/language")).toString(), QStringLiteral("de-DE"));
    QCOMPARE(o.window.language(), QStringLiteral("de-DE"));
    QCOMPARE(second.language(), QStringLiteral("de-DE"));
    QCOMPARE(closed.language(), QStringLiteral("en-US"));
    // With the target following the interface, a translation of the old language goes in each live window.
    QCOMPARE(o.window.resets, 1);
    QCOMPARE(second.resets, 1);
    QCOMPARE(closed.resets, 0);

    // With a fixed target nothing is reset.
    o.targetCombo()->setCurrentIndex(o.targetCombo()->findData(QStringLiteral("en-US")));
    // Changing the target resets translations by itself, so the counts are cleared after it and
    // only the language switch is measured.
    o.window.resets = 0;
    second.resets = 0;
    o.languageCombo()->setCurrentIndex(o.languageCombo()->findData(QStringLiteral("zh-CN")));
    QCOMPARE(o.window.resets, 0);
    QCOMPARE(second.resets, 0);
}

void TestSettingsDialog::languageRelabelsDialog()
{
    Open o(true);
    // Stands for an earlier test result in the old language. It cannot be translated afterwards,
    // so the switch has to replace it with the ready text.
    o.status()->setText(QStringLiteral("Test passed: service returned a response. HTTP 200"));
    QLabel *title = o.find<QLabel>(QStringLiteral("settingsWindowTitle"));
    QTabWidget *tabs = o.tabs();
    QWidget *page = tabs->widget(0);
    // The dialog was opened as the welcome, so this one switch also has to cover the title and the
    // two buttons that exist only in that mode.
    o.languageCombo()->setCurrentIndex(o.languageCombo()->findData(QStringLiteral("de-DE")));
    // Re-labelled in place: the same widgets, the new language.
    QCOMPARE(tabs->widget(0), page);
    const QString generalDe = QCoreApplication::translate("MainWindow", "General / AI");
    // Without a translation translate() would return the English text, and the comparison after
    // this would pass on a dialog that was never relabelled.
    QVERIFY(generalDe != QLatin1String("General / AI"));
    QCOMPARE(tabs->tabText(0), generalDe);
    QCOMPARE(title->text(), QCoreApplication::translate("MainWindow", "Welcome to Orvex"));
    QCOMPARE(o.buttons()->button(QDialogButtonBox::Save)->text(), QCoreApplication::translate("MainWindow", "Done"));
    QCOMPARE(o.buttons()->button(QDialogButtonBox::Cancel)->text(),
             QCoreApplication::translate("MainWindow", "Set up later"));
    QCOMPARE(o.status()->text(), o.window.uiText(QStringLiteral("testReady")));
    QVERIFY(o.status()->text() != QLatin1String("You can test whether the current AI configuration works."));
    const QString version = QCoreApplication::applicationVersion();
    QCOMPARE(o.find<QLabel>(QStringLiteral("aboutVersion"))->text(),
             QCoreApplication::translate("MainWindow", "Version %1")
                 .arg(version.isEmpty() ? QStringLiteral("0.1.0") : version));
    // The target choice survives the re-fill.
    QCOMPARE(o.targetCombo()->currentData().toString(), QStringLiteral("follow"));
    // Still three entries, so filling the list again replaced the old ones and did not add to
    // them.
    QCOMPARE(o.targetCombo()->count(), 3);
}

// ---- Connection test ------------------------------------------------------------------------------------

void TestSettingsDialog::connection_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown"); // the start of the status text
    QTest::newRow("passed") << 200 << QByteArray(R"({"choices":[{"message":{"content":"OK"}}]})")
                            << "Test passed: service returned a response. HTTP 200";
    // A status of 200 is not enough to pass: the reply also has to contain text, and the message
    // tells an empty body from one without text.
    QTest::newRow("empty body") << 200 << QByteArray() << "Test failed: HTTP 200, empty response body.";
    QTest::newRow("empty object") << 200 << QByteArray("{}") << "Test failed: HTTP 200, no text parsed. Response: {}";
    QTest::newRow("malformed") << 200 << QByteArray("<html>oops</html>")
                               << "Test failed: HTTP 200, no text parsed. Response: <html>oops</html>";
    // Only the start is fixed here, since the rest quotes the service; the test looks for the
    // quoted words separately.
    QTest::newRow("401") << 401 << QByteArray(R"({"error":{"message":"bad key"}})") << "Test failed: ";
}

void TestSettingsDialog::connection()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    ChatService service;
    QVERIFY(service.start());
    service.enqueue(ChatService::json(body, status));
    Open o;
    // The blanks around the key and the slash after the base URL must not reach the request: it
    // has to carry "Bearer sk-test" and a path with a single slash before "chat".
    o.fillAi(QStringLiteral(" sk-test "), service.baseUrl().toString() + QStringLiteral("/"),
             QStringLiteral("text-model"), QStringLiteral("vision-model"));
    o.testButton()->click();
    // The button stays disabled while a test runs. Its coming back is the sign that the test has
    // ended, and the other connection tests wait for it too.
    QVERIFY(!o.testButton()->isEnabled());
    QTRY_VERIFY(o.testButton()->isEnabled());
    QVERIFY2(o.status()->text().startsWith(shown), qPrintable(o.status()->text()));
    if (status == 401)
        QVERIFY2(o.status()->text().contains(QStringLiteral("bad key")), qPrintable(o.status()->text()));

    // What the service received.
    QCOMPARE(service.requests().size(), 1);
    const ChatService::Request &request = service.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/v1/chat/completions"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer sk-test"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
    // Both sides are compared as parsed objects, so the order of the names does not matter, while
    // a missing or an extra one makes the check fail.
    const QJsonObject expected{
        {"model", "text-model"},
        {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", "Reply with plain text only."}},
                                QJsonObject{{"role", "user"}, {"content", "Reply exactly: OK"}}}},
        {"temperature", 0},
        {"max_tokens", 8},
        {"stream", false}};
    QCOMPARE(sent, expected);
    // Nothing of the test is saved.
    QVERIFY(!QSettings().contains(QStringLiteral("ai/baseUrl")));
}

void TestSettingsDialog::connectionModelChoice_data()
{
    QTest::addColumn<QString>("textModel");
    QTest::addColumn<QString>("visionModel");
    QTest::addColumn<QString>("sent");
    QTest::newRow("text model first") << "t" << "v" << "t";
    // A text model made only of blanks counts as not filled in, so the vision model takes its
    // place.
    QTest::newRow("vision model when no text model") << "  " << "v" << "v";
}

void TestSettingsDialog::connectionModelChoice()
{
    QFETCH(QString, textModel);
    QFETCH(QString, visionModel);
    QFETCH(QString, sent);
    ChatService service;
    QVERIFY(service.start());
    // This reply carries its text in output_text and not in choices, the other form in which the
    // dialog has to find it.
    service.enqueue(ChatService::json(R"({"output_text":"OK"})"));
    Open o;
    o.fillAi(QStringLiteral("k"), service.baseUrl().toString(), textModel, visionModel);
    o.testButton()->click();
    QTRY_COMPARE(service.requests().size(), 1);
    QCOMPARE(QJsonDocument::fromJson(service.requests().first().body).object().value("model").toString(), sent);
    // Lets the connection test end before the dialog and the service are destroyed.
    QTRY_VERIFY(o.testButton()->isEnabled());
}

// Without any model name the test must stop before it reaches the network. The service runs only
// to show that nobody connects.
void TestSettingsDialog::connectionMissingConfig()
{
    ChatService service;
    QVERIFY(service.start());
    Open o;
    o.fillAi(QStringLiteral("k"), service.baseUrl().toString(), QString());
    o.testButton()->click();
    QCOMPARE(o.status()->text(),
             QStringLiteral("Please fill in API Key, Base URL, and at least one model name first."));
    QVERIFY(o.testButton()->isEnabled());
    // A connection would be made and noticed in the event loop, so the loop gets some time before
    // the count is read.
    QTest::qWait(50);
    QCOMPARE(service.connectionCount(), 0);
}

void TestSettingsDialog::connectionTimeOut()
{
    ChatService service;
    QVERIFY(service.start());
    ChatService::Reply slow = ChatService::json(R"({"output_text":"late"})");
    // The reply would come after 10 s, the dialog's limit is 300 ms and the wait below lasts 5 s,
    // so the button can come back only through the time-out.
    slow.delayMs = 10000;
    service.enqueue(slow);
    Open o;
    o.dialog->setConnectionTestTimeoutForTest(300);
    o.fillAi(QStringLiteral("k"), service.baseUrl().toString(), QStringLiteral("m"));
    o.testButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(o.testButton()->isEnabled(), 5000);
    QVERIFY2(o.status()->text().contains(QStringLiteral("timed out or was canceled")), qPrintable(o.status()->text()));
}

void TestSettingsDialog::connectionTwoQuickClicks()
{
    ChatService service;
    QVERIFY(service.start());
    ChatService::Reply reply = ChatService::json(R"({"output_text":"OK"})");
    // The delay keeps the first test running while the second click arrives.
    reply.delayMs = 200;
    service.enqueue(reply);
    // A second reply is ready, so that a second request would be answered and counted like the
    // first.
    service.enqueue(reply);
    Open o;
    o.fillAi(QStringLiteral("k"), service.baseUrl().toString(), QStringLiteral("m"));
    QTest::mouseClick(o.testButton(), Qt::LeftButton);
    // Goes to a button that the first click has disabled, so it must not start another request.
    QTest::mouseClick(o.testButton(), Qt::LeftButton);
    QTRY_VERIFY(o.testButton()->isEnabled());
    QCOMPARE(service.requests().size(), 1);
}

void TestSettingsDialog::connectionPlainHttpRefused()
{
    // The key would travel unencrypted to a public host: nothing is sent (no traffic leaves this machine).
    Open o;
    o.fillAi(QStringLiteral("sk-secret"), QStringLiteral("http://api.example.com/v1"), QStringLiteral("m"));
    o.testButton()->click();
    // Read right after the click: the refusal is decided before anything is sent. The other
    // connection tests use a local service over plain http, which is allowed.
    QCOMPARE(o.status()->text(), QStringLiteral("Not sent: the API key would travel unencrypted to "
                                                "http://api.example.com/v1/chat/completions. Use an https:// Base URL."));
    QVERIFY(o.testButton()->isEnabled());
}

void TestSettingsDialog::connectionHidesUserInfo()
{
    ChatService service;
    QVERIFY(service.start());
    ChatService::Reply reply = ChatService::json(R"({"output_text":"OK"})");
    // Holds the reply back, so that the line about the running test is still there to be read.
    reply.delayMs = 300;
    service.enqueue(reply);
    Open o;
    QUrl base = service.baseUrl();
    base.setUserName(QStringLiteral("bob"));
    base.setPassword(QStringLiteral("hunter2"));
    o.fillAi(QStringLiteral("k"), base.toString(), QStringLiteral("m"));
    o.testButton()->click();
    const QString shown = o.status()->text();
    // The expected address is built from the service's own URL, which has no user name or password
    // in it.
    QCOMPARE(shown, QStringLiteral("Testing connection: %1/chat/completions").arg(service.baseUrl().toString()));
    QVERIFY(!shown.contains(QStringLiteral("bob")));
    QVERIFY(!shown.contains(QStringLiteral("hunter2")));
    QTRY_VERIFY(o.testButton()->isEnabled());
}

void TestSettingsDialog::connectionReplyCap()
{
    ChatService service;
    QVERIFY(service.start());
    ChatService::Reply huge = ChatService::json(QByteArray());
    // One MiB above the limit of 16 MiB, so the cap is passed before the reply ends.
    huge.fillBytes = 17 * 1024 * 1024;
    // A chunked reply states no length in advance, so the dialog has to count the bytes as they
    // arrive.
    huge.chunked = true;
    service.enqueue(huge);
    Open o;
    o.fillAi(QStringLiteral("k"), service.baseUrl().toString(), QStringLiteral("m"));
    o.testButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(o.testButton()->isEnabled(), 30000);
    QCOMPARE(o.status()->text(), QStringLiteral("Test failed: AI reply larger than 16 MiB"));
}

// On a 1280 x 720 screen: one scroll area per page, and the test's result in view beside the Test button once the
// test has ended, however far the page had to scroll.
// The service's reply is quoted as it came, never rendered: bold, links and headings stay plain text.
void TestSettingsDialog::testStatusShowsReplyAsPlainText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("200 without text") << 200 << QByteArray("<h1>Hello</h1> <b>bold</b> <a href=\"x\">link</a>");
    QTest::newRow("502 page") << 502 << QByteArray("<html><body><h1>502</h1><b>upstream</b></body></html>");
}

void TestSettingsDialog::testStatusShowsReplyAsPlainText()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ChatService service;
    QVERIFY(service.start());
    service.enqueue(ChatService::html(body, status));
    Open o;
    o.fillAi(QStringLiteral("sk-test"), service.baseUrl().toString(), QStringLiteral("m"));
    o.testButton()->click();
    QTRY_VERIFY(o.testButton()->isEnabled());
    QVERIFY2(o.status()->text().contains(QStringLiteral("<b>")), qPrintable(o.status()->text()));
    // QLabel detects rich text by default and would render such tags, so the format has to be set
    // to plain text explicitly.
    QCOMPARE(o.status()->textFormat(), Qt::PlainText);
}

void TestSettingsDialog::testResultBesideButtonOnSmallScreen()
{
    ChatService service;
    QVERIFY(service.start());
    // The message is long on purpose, so that the result takes several lines and has to fit beside
    // the button.
    service.enqueue(ChatService::json(R"({"error":{"message":"The key is not valid for this service. Check it in )"
                                      R"(your account and paste it again without spaces."}})",
                                      401));
    Open o;
    o.dialog->resize(680, SettingsDialog::dialogHeight(720));
    // At this height each page shows one vertical scroll bar at most (a page scrolls as a whole only on a
    // shorter screen).
    for (int i = 0; i < o.tabs()->count(); ++i) {
        o.tabs()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget *page = o.tabs()->widget(i);
        QList<QScrollArea *> areas = page->findChildren<QScrollArea *>();
        // findChildren() returns descendants only, so a page that is a scroll area itself has to
        // be added by hand.
        if (auto *self = qobject_cast<QScrollArea *>(page))
            areas.append(self);
        int bars = 0;
        // Counts the bars that are showing; a scroll area whose content fits adds nothing.
        for (QScrollArea *area : qAsConst(areas))
            bars += area->verticalScrollBar()->isVisible();
        QVERIFY2(bars <= 1, qPrintable(o.tabs()->tabText(i)));
    }
    o.tabs()->setCurrentIndex(SettingsDialog::GeneralTab);
    auto *scroll = qobject_cast<QScrollArea *>(o.tabs()->widget(SettingsDialog::GeneralTab));
    QVERIFY(scroll);
    QCoreApplication::processEvents();
    o.fillAi(QStringLiteral("sk-test"), service.baseUrl().toString(), QStringLiteral("m"));
    QWidget *viewport = scroll->viewport();
    // The whole widget has to lie inside the viewport, so a result that is cut off at an edge does
    // not count as in view.
    const auto inView = [viewport](QWidget *widget) {
        const QRect rect(widget->mapTo(viewport, QPoint()), widget->size());
        return viewport->rect().contains(rect);
    };
    // Scrolls only as far as the button needs, which is where a user would be when pressing it.
    scroll->ensureWidgetVisible(o.testButton());
    QCoreApplication::processEvents();
    o.testButton()->click();
    QTRY_VERIFY(o.testButton()->isEnabled());
    QVERIFY2(o.status()->text().contains(QStringLiteral("not valid")), qPrintable(o.status()->text()));
    // Awaited, because the page may be laid out and scrolled again after the button has come back.
    QTRY_VERIFY(inView(o.status()));
    QVERIFY(inView(o.testButton()));
    // Beside it: on the same row, to its right.
    QVERIFY(o.status()->mapTo(viewport, QPoint()).x() > o.testButton()->mapTo(viewport, QPoint()).x());
    QVERIFY(saveScreen(o.dialog->grab(), QStringLiteral("settingsdialog-test-result-720")));
}

// ---- Grabs ----------------------------------------------------------------------------------------------

void TestSettingsDialog::screens_data()
{
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<QString>("mode");
    for (const char *mode : {"dark", "light"}) {
        QTest::addRow("normal %s", mode) << false << QString::fromLatin1(mode);
        QTest::addRow("welcome %s", mode) << true << QString::fromLatin1(mode);
    }
}

// Takes a picture of every page in both themes, in normal and in welcome mode, and checks on each
// that the window's surface has the colour of the theme.
void TestSettingsDialog::screens()
{
    QFETCH(bool, welcome);
    QFETCH(QString, mode);
    Open o(welcome);
    o.modeCombo()->setCurrentIndex(o.modeCombo()->findData(mode));
    QCoreApplication::processEvents();
    // Filled from code, so the pictures show example values while nothing is saved.
    o.keyField()->setText(QStringLiteral("sk-example"));
    o.baseUrlField()->setText(QStringLiteral("https://api.example.com/v1"));
    const QStringList pages{"general", "associations", "appearance", "about"};
    for (int i = 0; i < pages.size(); ++i) {
        o.tabs()->setCurrentIndex(i);
        // Lets the page that has just been chosen lay itself out before it is grabbed.
        QCoreApplication::processEvents();
        const QPixmap grab = o.dialog->grab();
        QVERIFY(saveScreen(grab, QStringLiteral("settingsdialog-%1-%2-%3")
                                     .arg(welcome ? QStringLiteral("welcome") : QStringLiteral("normal"), pages.at(i),
                                          mode)));
        // The window surface follows the theme.
        const QColor surface = pixel(grab.toImage(), QPoint(6, grab.height() - 6));
        // The light colour is derived from the dark one by the theme's own conversion, so the
        // check follows any change made there.
        const QColor wanted(mode == QLatin1String("dark") ? QStringLiteral("#242424")
                                                           : viewer_theme::lightColor(QStringLiteral("#242424")));
        QVERIFY2(near(surface, wanted, 6), describe(surface, wanted));
    }
    o.modeCombo()->setCurrentIndex(o.modeCombo()->findData(QStringLiteral("dark")));
}

// The class with Q_OBJECT is defined in this source file, so the .moc file has to be included
// here, after the class.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
