/*
 * Drives the first-run file association prompt from its scheduler to its result pages with Qt
 * Test, working on a sandboxed home and an isolated settings store. The state under test is
 * process-wide: environment variables, QSettings, the executable folder override and the theme. It
 * is therefore set up afresh before a case, and a case that wants the scheduler to arm first
 * clears the variables that hold it back. Scheduler cases read a dynamic property and the child
 * timers of a plain window. Dialog cases find widgets by text, object name or property, click them
 * and compare what the visible page says.
 */
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "associations/associationentry.h"
#include "associations/firstrunassociationdialog.h"
#include "associations/launchservices.h"
#include "associations/xdgmimeapps.h"
#include "telemetry/telemetryfixture.h"
#include "dialogtesthelpers.h"
#include "xdgsandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <optional>

namespace {
using dialog_test::buttonWithText;
// Tells the onNextDialog handlers which dialog to act on. tickWaitsForModalDialogs needs this,
// because another QDialog is still open when it registers its handler.
const QString PromptName = QStringLiteral("firstRunAssociationDialog");

// Matches the full text and returns the first hit, or null. Group headers carry their count, so
// "Image formats (14)" is no longer found once the number of image formats changes.
QCheckBox *checkWithText(QWidget *root, const QString &text)
{
    for (QCheckBox *check : root->findChildren<QCheckBox *>()) {
        if (check->text() == text)
            return check;
    }
    return nullptr;
}

// Group headers and format rows are both QCheckBox; the dynamic property "extension" tells them
// apart, since property() returns an invalid QVariant where it was not set. The list keeps the
// order of findChildren, and the cases index into it: 0 to 13 are images, 14 to 20 videos.
QList<QCheckBox *> formatChecks(QWidget *root)
{
    QList<QCheckBox *> checks;
    for (QCheckBox *check : root->findChildren<QCheckBox *>()) {
        if (check->property("extension").isValid())
            checks << check;
    }
    return checks;
}

// Reads through a new QSettings object, so it sees what the dialog code has just stored. A missing
// key reads as false, the same as a stored false.
bool flag(const char *key) { return QSettings().value(QLatin1String(key), false).toBool(); }

} // namespace

// The first-run prompt: when its scheduler arms, when a tick opens it, and the dialog's choice and result
// pages, on the real desktop layer of a throw-away home.
class FirstRunAssociationDialogTest : public QObject
{
    Q_OBJECT

private:
    // Stays empty until initTestCase(), so that the settings are isolated before the sandbox is
    // built.
    std::optional<XdgSandbox> m_sandbox;
    // Holds the settings of the whole run. choiceRecordedOnce moves the settings elsewhere for a
    // while and returns to this path at its end.
    QTemporaryDir m_settings;
    // The folder that contains Orvex.app, not the bundle itself. init() renews it, and a case that
    // switches to another copy uses it to switch back.
    QString m_bundleFolder;

    // Adds the current theme to the name, so "association_prompt_choice" is saved as
    // "association_prompt_choice_dark" or "association_prompt_choice_light". A failing QVERIFY
    // leaves just this helper: the case is marked as failed, but its caller runs on.
    static void grab(QWidget &widget, const QString &name)
    {
        QVERIFY(widget_test::saveScreen(widget.grab(), name + (viewer_theme::isDark() ? "_dark" : "_light")));
    }

    // Removes the variables instead of emptying them or setting them to 0, because the scheduler
    // treats ORVEX_AUTOMATED_TEST as set even with the value "0".
    void clearEnvironment()
    {
        qunsetenv("ORVEX_AUTOMATED_TEST");
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
        qunsetenv("ORVEX_FORCE_ASSOCIATION_PROMPT");
    }

private slots:
    void initTestCase()
    {
        widget_test::isolateSettings(m_settings.path());
        m_sandbox.emplace();
    }

    // Runs before each test function and, for the data-driven ones, before each row. The bundle is
    // added after the reset because it lives inside the sandbox.
    void init()
    {
        m_sandbox->reset();
        // The results rows that keep a foreign default set this to "Foo"; unsetting it here stops
        // that desktop's own list from applying to the next row.
        qunsetenv("XDG_CURRENT_DESKTOP");
        m_bundleFolder = m_sandbox->bundles() + QStringLiteral("/bin");
        XdgSandbox::addBundle(m_bundleFolder + QStringLiteral("/Orvex.app"));
        // The override outlives a case, so this also undoes rows that pointed it to a folder
        // without a program.
        launch_services::setExecutableFolderForTesting(m_bundleFolder);
        // Drops the two "shown" flags as well; otherwise a case that opened the prompt would keep
        // later ones from arming.
        QSettings().clear();
        viewer_theme::setMode(QStringLiteral("dark"));
    }

    // Qt Test calls this after a failed case too, so the variable that holds the prompt back is
    // set again between cases, however a case ended.
    void cleanup()
    {
        clearEnvironment();
        qputenv("ORVEX_AUTOMATED_TEST", "1");
    }

    // The rows fix an order of precedence. A set ORVEX_AUTOMATED_TEST or a test settings folder
    // wins over everything, including force. Force comes next and overrides both the shown flags
    // and a missing program folder. Without force, the prompt needs unset flags and a program
    // folder.
    void schedulerArms_data()
    {
        QTest::addColumn<QByteArray>("automatedTest"); // "-" = unset
        // Empty means the variable is left unset, here and in the force column.
        QTest::addColumn<QByteArray>("testSettingsDir");
        QTest::addColumn<QByteArray>("force");
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<bool>("bundle");
        QTest::addColumn<bool>("armed");
        QTest::newRow("first start") << QByteArray("-") << QByteArray() << QByteArray() << false << true << true;
        QTest::newRow("shown before") << QByteArray("-") << QByteArray() << QByteArray() << true << true << false;
        // The value is "0" on purpose: being set is what counts, not the number.
        QTest::newRow("automated test 0") << QByteArray("0") << QByteArray() << QByteArray() << false << true << false;
        QTest::newRow("test settings folder") << QByteArray("-") << QByteArray("/tmp/x") << QByteArray() << false << true
                                              << false;
        QTest::newRow("no program folder") << QByteArray("-") << QByteArray() << QByteArray() << false << false << false;
        QTest::newRow("forced, shown before, no program folder")
            << QByteArray("-") << QByteArray() << QByteArray("1") << true << false << true;
        // Only "1" forces. With "true" the shown flags still decide, and they are set in this row,
        // so nothing arms.
        QTest::newRow("forced with true") << QByteArray("-") << QByteArray() << QByteArray("true") << true << true << false;
        QTest::newRow("forced in a test run") << QByteArray("1") << QByteArray() << QByteArray("1") << false << true << false;
        QTest::newRow("forced with test settings") << QByteArray("-") << QByteArray("/tmp/x") << QByteArray("1") << false
                                                   << true << false;
    }

    void schedulerArms()
    {
        QFETCH(QByteArray, automatedTest);
        QFETCH(QByteArray, testSettingsDir);
        QFETCH(QByteArray, force);
        QFETCH(bool, shownBefore);
        QFETCH(bool, bundle);
        QFETCH(bool, armed);
        // cleanup() leaves ORVEX_AUTOMATED_TEST at 1 after the previous row, which would disarm
        // the rows that expect an unset variable.
        clearEnvironment();
        if (automatedTest != "-")
            qputenv("ORVEX_AUTOMATED_TEST", automatedTest);
        if (!testSettingsDir.isEmpty())
            qputenv("ORVEX_TEST_SETTINGS_DIR", testSettingsDir);
        if (!force.isEmpty())
            qputenv("ORVEX_FORCE_ASSOCIATION_PROMPT", force);
        // Both flags get the same value, so the rows cover "both set" and "neither set", not a mix
        // of the two.
        QSettings().setValue("associations/promptShownV1", shownBefore);
        QSettings().setValue("onboarding/macFileAssociationsV1", shownBefore);
        if (!bundle)
            launch_services::setExecutableFolderForTesting(m_sandbox->path() + QStringLiteral("/nowhere"));

        QWidget window;
        scheduleFirstRunAssociationPrompt(&window);
        // No event loop runs between scheduling and these checks, so the timer cannot fire and
        // open a dialog here. The property and the timer count must agree: true with one timer, or
        // false with none.
        QCOMPARE(window.property("associationPromptScheduled").toBool(), armed);
        QCOMPARE(window.findChildren<QTimer *>().size(), armed ? 1 : 0);
        // A second call while armed arms nothing more.
        scheduleFirstRunAssociationPrompt(&window);
        QCOMPARE(window.findChildren<QTimer *>().size(), armed ? 1 : 0);
    }

    // A copy the install guide still asks to move arms nothing: the guide takes that start.
    void installGuideTakesTheFirstStart()
    {
        clearEnvironment();
        const QString macOS = m_sandbox->bundles() + QStringLiteral("/Downloads/Orvex.app/Contents/MacOS");
        // Two path() steps lead from Orvex.app/Contents/MacOS up to Orvex.app: the first drops
        // MacOS, the second Contents. The JSON file below needs one step, as Resources sits next
        // to MacOS.
        XdgSandbox::addBundle(QFileInfo(QFileInfo(macOS).path()).path());
        XdgSandbox::write(QFileInfo(macOS).path() + QStringLiteral("/Resources/distribution.json"),
                          "{\"installationGuide\": 1}");
        launch_services::setExecutableFolderForTesting(macOS);
        QWidget window;
        scheduleFirstRunAssociationPrompt(&window);
        QVERIFY(!window.property("associationPromptScheduled").toBool());
    }

    // The tick waits while another modal dialog is open, writes both flags before the prompt opens, and a
    // hidden window ends the waiting without writing any.
    void tickWaitsForModalDialogs()
    {
        clearEnvironment();
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QDialog other(&window);
        other.setModal(true);
        // Opened before scheduling, so that the very first tick already finds a modal dialog in
        // the way.
        other.show();
        scheduleFirstRunAssociationPrompt(&window);
        QTimer *timer = window.findChild<QTimer *>();
        QVERIFY(timer);
        QSignalSpy ticks(timer, &QTimer::timeout);
        // Each wait needs a new timeout signal within three seconds. Two in a row show that the
        // timer keeps repeating while it is blocked, instead of giving up after its first tick.
        QVERIFY(ticks.wait(3000));
        QVERIFY(ticks.wait(3000));
        QVERIFY(!flag("associations/promptShownV1"));
        QVERIFY(window.property("associationPromptScheduled").toBool());

        bool flagsBeforeOpening = false;
        // Registered before the other dialog closes, because the next tick after that may open the
        // prompt. The handler reads the flags while the prompt is open, which proves they were
        // written before it opened and not when it was answered.
        dialog_test::onNextDialog(
            [&](QDialog *dialog) {
                flagsBeforeOpening = flag("associations/promptShownV1") && flag("onboarding/macFileAssociationsV1");
                buttonWithText(dialog, QStringLiteral("Not now"))->click();
            },
            PromptName);
        other.close();
        QTRY_VERIFY_WITH_TIMEOUT(flagsBeforeOpening, 5000);
        QTRY_VERIFY(!window.property("associationPromptScheduled").toBool());
        // Accepts a deleted timer as well as a stopped one; what must not remain is a timer that
        // still ticks.
        QVERIFY(window.findChildren<QTimer *>().isEmpty() || !window.findChild<QTimer *>()->isActive());

        // Hidden at the tick: the waiting ends and nothing is written, so a later start tries again.
        QSettings().clear();
        QWidget hidden;
        hidden.show();
        scheduleFirstRunAssociationPrompt(&hidden);
        // Hidden before control returns to the event loop, so the first tick already meets a
        // hidden window.
        hidden.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!hidden.property("associationPromptScheduled").toBool(), 5000);
        QVERIFY(!flag("associations/promptShownV1"));
        QVERIFY(!flag("onboarding/macFileAssociationsV1"));
    }

    // Takes a picture of the page in both themes, then checks how the format boxes, the two group
    // links, the group header and the confirm button follow each other. The second dialog is not
    // shown: click() works on a hidden button, as long as it is enabled.
    void choicePage()
    {
        for (const QString &mode : {QStringLiteral("dark"), QStringLiteral("light")}) {
            viewer_theme::setMode(mode);
            QWidget parent;
            FirstRunAssociationDialog dialog(&parent);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            grab(dialog, "association_prompt_choice");
        }
        QWidget parent;
        FirstRunAssociationDialog dialog(&parent);
        const QList<QCheckBox *> checks = formatChecks(&dialog);
        // 14 image formats plus 7 video formats. The index ranges used further down depend on this
        // split.
        QCOMPARE(checks.size(), 21);
        QPushButton *confirm = buttonWithText(&dialog, QStringLiteral("Set as default"));
        QCheckBox *images = checkWithText(&dialog, QStringLiteral("Image formats (14)"));
        QVERIFY(images && checkWithText(&dialog, QStringLiteral("Video formats (7)")));
        const QList<QPushButton *> links = dialog.findChildren<QPushButton *>(QStringLiteral("associationLink"));
        QCOMPARE(links.size(), 2);
        // The link offers "Select none" at first because the formats start ticked. Link 0 belongs
        // to the images, link 1 to the videos.
        QCOMPARE(links.at(0)->text(), QStringLiteral("Select none"));

        // Unticking everything disables the change; one tick enables it again.
        links.at(0)->click();
        links.at(1)->click();
        QVERIFY(std::none_of(checks.begin(), checks.end(), [](QCheckBox *c) { return c->isChecked(); }));
        QVERIFY(!confirm->isEnabled());
        QCOMPARE(links.at(0)->text(), QStringLiteral("Select all"));
        QCOMPARE(images->checkState(), Qt::Unchecked);
        // Index 15 is the second video format, so the image group stays fully unticked for the
        // partial state tested next.
        checks.at(15)->click();
        QVERIFY(confirm->isEnabled());

        // Three of 14 images: the header shows the partial state; the link ticks them all.
        for (int i : {0, 4, 9})
            checks.at(i)->click();
        QCOMPARE(images->checkState(), Qt::PartiallyChecked);
        QCOMPARE(links.at(0)->text(), QStringLiteral("Select all"));
        links.at(0)->click();
        QVERIFY(std::all_of(checks.begin(), checks.begin() + 14, [](QCheckBox *c) { return c->isChecked(); }));
        QCOMPARE(links.at(0)->text(), QStringLiteral("Select none"));
        QCOMPARE(images->checkState(), Qt::Checked);

        // Only the Live Photo row carries the chip.
        const QList<QLabel *> chips = dialog.findChildren<QLabel *>(QStringLiteral("assocPromptChip"));
        QCOMPARE(chips.size(), 1);
        // Goes from the chip to its parent, the row widget, and from there to the row's check box,
        // to learn which format the chip stands beside.
        QCOMPARE(chips.first()->parentWidget()->findChild<QCheckBox *>()->text(), QStringLiteral(".livp"));
    }

    // The setup name selects the preparation in results() and also ends up in the picture's file
    // name. A page without failures is 320 high, one that lists failed formats 480. The counts
    // follow the ticked boxes: 21 ticked with .mkv kept by another program gives 20 set and 1
    // failed.
    void results_data()
    {
        QTest::addColumn<QString>("setup"); // "all", "mkv kept" or "no program folder"
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("successTitle"); // empty = no success box
        QTest::addColumn<QStringList>("failed");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("title");
        QTest::newRow("all") << "all" << "All 21 formats now open with Orvex when double-clicked."
                             << "Set as default (21)" << QStringList() << 320 << "Setup complete";
        QTest::newRow("mkv kept") << "mkv kept"
                                  << "20 formats now open with Orvex. 1 format could not be updated automatically; "
                                     "you can change it in Settings → File associations or in your desktop's default "
                                     "applications settings."
                                  << "Set as default (20)" << QStringList{".mkv"} << 480 << "Setup incomplete";
        // Just .png and .mkv are ticked and .mkv is refused, so both halves of the summary must
        // use the singular.
        QTest::newRow("one of two kept") << "one of two kept"
                                         << "1 format now opens with Orvex. 1 format could not be updated "
                                            "automatically; you can change it in Settings → File associations or in "
                                            "your desktop's default applications settings."
                                         << "Set as default (1)" << QStringList{".mkv"} << 480 << "Setup incomplete";
        QTest::newRow("one") << "one" << "1 format now opens with Orvex when double-clicked." << "Set as default (1)"
                             << QStringList() << 320 << "Setup complete";
        // The null success title stands for a hidden success box. Both ticked formats fail, which
        // makes the list title "Not applied (2)".
        QTest::newRow("no program folder") << "no program folder"
                                           << "Start Orvex from its program folder (Orvex.app) to configure file associations."
                                           << QString() << QStringList{".png", ".jpg"} << 480 << "Setup failed";
    }

    void results()
    {
        QFETCH(QString, setup);
        QFETCH(QString, summary);
        QFETCH(QString, successTitle);
        QFETCH(QStringList, failed);
        QFETCH(int, height);
        QFETCH(QString, title);
        if (setup == QLatin1String("mkv kept") || setup == QLatin1String("one of two kept")) {
            // With the desktop named "Foo", foo-mimeapps.list takes precedence over the general
            // mimeapps.list. The player therefore stays the default for Matroska even after the
            // general list has been changed, and the dialog has to report .mkv as not applied.
            qputenv("XDG_CURRENT_DESKTOP", "Foo");
            XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("player"), QStringLiteral("Player"),
                                       {"video/x-matroska"});
            XdgSandbox::write(m_sandbox->configHome() + QStringLiteral("/foo-mimeapps.list"),
                              "[Default Applications]\nvideo/x-matroska=player.desktop;\n");
        } else if (setup == QLatin1String("no program folder")) {
            launch_services::setExecutableFolderForTesting(m_sandbox->path() + QStringLiteral("/nowhere"));
        }
        // A leftover from an earlier failure. It must be gone after a run, also in the row where
        // .png fails again.
        QSettings().setValue("associations/lastFailureStage/png", "old");
        // The sandbox is not reset between the themes, so the light pass starts from the
        // associations the dark pass left behind and must still produce the same page.
        for (const QString &mode : {QStringLiteral("dark"), QStringLiteral("light")}) {
            viewer_theme::setMode(mode);
            QWidget parent;
            FirstRunAssociationDialog dialog(&parent);
            dialog.show();
            const QList<QCheckBox *> checks = formatChecks(&dialog);
            if (setup == QLatin1String("no program folder")) {
                // Leaves the first two formats ticked, .png and .jpg, which are the ones this row
                // expects in the failed list.
                for (int i = 2; i < checks.size(); ++i)
                    checks.at(i)->setChecked(false);
            } else if (setup == QLatin1String("one of two kept") || setup == QLatin1String("one")) {
                for (QCheckBox *check : checks)
                    check->setChecked(check->text() == QLatin1String(".png")
                                      || (setup == QLatin1String("one of two kept") && check->text() == QLatin1String(".mkv")));
            }
            buttonWithText(&dialog, QStringLiteral("Set as default"))->click();
            QStringList summaries;
            // The dialog can hold several labels with this name on its different pages, so only
            // those that show count. Comparing with a one-element list also catches two intros
            // showing at once.
            for (QLabel *label : dialog.findChildren<QLabel *>(QStringLiteral("assocPromptIntro"))) {
                if (label->isVisibleTo(&dialog))
                    summaries << label->text();
            }
            QCOMPARE(summaries, QStringList{summary});
            QStringList titles;
            for (QLabel *label : dialog.findChildren<QLabel *>(QStringLiteral("assocPromptTitle"))) {
                if (label->isVisibleTo(&dialog))
                    titles << label->text();
            }
            QCOMPARE(titles, QStringList{title});
            QWidget *box = dialog.findChild<QWidget *>(QStringLiteral("assocSuccessBox"));
            QCOMPARE(box->isVisibleTo(&dialog), !successTitle.isEmpty());
            if (!successTitle.isEmpty())
                QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("assocSuccessTitle"))->text(), successTitle);
            QLabel *failedTitle = dialog.findChild<QLabel *>(QStringLiteral("assocFailedTitle"));
            QCOMPARE(failedTitle->isVisibleTo(&dialog), !failed.isEmpty());
            if (!failed.isEmpty())
                QCOMPARE(failedTitle->text(), QStringLiteral("Not applied (%1)").arg(failed.size()));
            QStringList rows;
            for (QLabel *label : dialog.findChildren<QLabel *>()) {
                // Failed rows are recognised by a leading dot and a minimum width of 56. If the
                // dialog changes that width, this list comes out empty and the rows with failures
                // no longer match.
                if (label->text().startsWith(QLatin1Char('.')) && label->minimumWidth() == 56)
                    rows << label->text();
            }
            QCOMPARE(rows, failed);
            // Finder is the macOS file manager, so a reason shown on an XDG desktop must not
            // mention it.
            for (QLabel *reason : dialog.findChildren<QLabel *>(QStringLiteral("assocFailedReason")))
                QVERIFY2(!reason->text().contains(QLatin1String("Finder")), qPrintable(reason->text()));
            QCOMPARE(dialog.height(), height);
            QVERIFY(!QSettings().contains("associations/lastFailureStage/png"));
            QTest::qWait(50); // the result page's height settles with the next layout pass
            grab(dialog, QStringLiteral("association_prompt_result_%1").arg(setup).replace(QLatin1Char(' '), QLatin1Char('_')));
            // Return closes the result page, whatever it lists.
            QTest::keyClick(&dialog, Qt::Key_Return);
            QVERIFY(!dialog.isVisible());
            // Leaving the result page counts as accepted even when formats failed, whereas "Not
            // now" on the choice page ends as rejected.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
    }

    // A mimeapps.list that cannot be written: the summary names the file and the reason, and no format is
    // listed with a reason that blames the desktop.
    void unwritableListIsNamed()
    {
        const QString list = m_sandbox->configHome() + QStringLiteral("/mimeapps.list");
        // Creates a folder where the file belongs. Opening it for writing fails whatever rights
        // the user running the test has, which changed file permissions would not ensure.
        QVERIFY(QDir().mkpath(list));
        QWidget parent;
        FirstRunAssociationDialog dialog(&parent);
        dialog.show();
        buttonWithText(&dialog, QStringLiteral("Set as default"))->click();
        QString summary;
        for (QLabel *label : dialog.findChildren<QLabel *>(QStringLiteral("assocPromptIntro"))) {
            if (label->isVisibleTo(&dialog))
                summary = label->text();
        }
        QVERIFY2(summary.contains(list) && summary.contains(QLatin1String("it is a folder")), qPrintable(summary));
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("assocFailedTitle"))->isVisibleTo(&dialog));
        // The title of the failed list exists but stays hidden, while the reason labels must not
        // have been created at all.
        QVERIFY(dialog.findChildren<QLabel *>(QStringLiteral("assocFailedReason")).isEmpty());
        grab(dialog, QStringLiteral("association_prompt_result_unwritable"));
    }

    // A write that fails (an immutable mimeapps.list) changed nothing: the page heads as a failure and lists no
    // format as set, also where a format already opened with this program before.
    void failedWriteHeadsAsFailure()
    {
        // Two formats already open with this program, so a page that judged by the current
        // defaults alone would count them as set although the write failed.
        XdgSandbox::write(m_sandbox->configHome() + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nimage/png=local.quorvelind.viewer.desktop;\n"
                          "image/jpeg=local.quorvelind.viewer.desktop;\n");
        xdg::setWriteErrorForTesting(EPERM);
        QWidget parent;
        FirstRunAssociationDialog dialog(&parent);
        dialog.show();
        buttonWithText(&dialog, QStringLiteral("Set as default"))->click();
        // Reset right after the click and before the first check, since a failing check returns at
        // once and would carry the forced error into later cases.
        xdg::setWriteErrorForTesting(0);
        QStringList titles;
        QString summary;
        for (QLabel *label : dialog.findChildren<QLabel *>(QStringLiteral("assocPromptTitle"))) {
            if (label->isVisibleTo(&dialog))
                titles << label->text();
        }
        for (QLabel *label : dialog.findChildren<QLabel *>(QStringLiteral("assocPromptIntro"))) {
            if (label->isVisibleTo(&dialog))
                summary = label->text();
        }
        QCOMPARE(titles, QStringList{QStringLiteral("Setup failed")});
        QVERIFY2(summary.startsWith(QLatin1String("Setting defaults did not finish.")), qPrintable(summary));
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("assocSuccessBox"))->isVisibleTo(&dialog));
        grab(dialog, QStringLiteral("association_prompt_result_write_refused"));
    }

    // A click on a partly ticked group header ticks the whole group; a click on a ticked one clears it.
    void partlyTickedHeader()
    {
        QWidget parent;
        FirstRunAssociationDialog dialog(&parent);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The boxes start ticked, so the two clicks below untick indexes 1 and 5 and leave 12 of
        // 14.
        const QList<QCheckBox *> checks = formatChecks(&dialog);
        QCheckBox *images = checkWithText(&dialog, QStringLiteral("Image formats (14)"));
        for (int i : {1, 5})
            checks.at(i)->click();
        QCOMPARE(images->checkState(), Qt::PartiallyChecked);
        // Clicks near the left edge instead of the default centre: a check box reacts only over
        // its indicator and label, and the centre of a wide one can lie beyond them.
        QTest::mouseClick(images, Qt::LeftButton, {}, QPoint(10, images->height() / 2));
        QVERIFY(std::all_of(checks.begin(), checks.begin() + 14, [](QCheckBox *c) { return c->isChecked(); }));
        QCOMPARE(images->checkState(), Qt::Checked);
        QTest::mouseClick(images, Qt::LeftButton, {}, QPoint(10, images->height() / 2));
        QVERIFY(std::none_of(checks.begin(), checks.begin() + 14, [](QCheckBox *c) { return c->isChecked(); }));
        QCOMPARE(images->checkState(), Qt::Unchecked);
        // Qt's own three-state cycle goes from unchecked to partially checked. The header has to
        // skip that step and tick the whole group at once.
        QTest::mouseClick(images, Qt::LeftButton, {}, QPoint(10, images->height() / 2));
        QVERIFY(std::all_of(checks.begin(), checks.begin() + 14, [](QCheckBox *c) { return c->isChecked(); }));
        QCOMPARE(images->checkState(), Qt::Checked);
        // The three header clicks must not have touched the video group.
        QVERIFY(std::all_of(checks.begin() + 14, checks.end(), [](QCheckBox *c) { return c->isChecked(); }));
    }

    // Only the copy the desktop entry names offers the prompt; another copy started later arms nothing.
    void onlyTheCopyTheEntryNamesOffersThePrompt()
    {
        clearEnvironment();
        macRegisterApplicationBundle(); // the first copy's start writes the entry
        const QString second = m_sandbox->bundles() + QStringLiteral("/second");
        XdgSandbox::addBundle(second + QStringLiteral("/Orvex.app"));
        launch_services::setExecutableFolderForTesting(second);
        // Registering the second copy must leave the entry with the first one; the check below
        // relies on that.
        macRegisterApplicationBundle();
        QWidget window;
        scheduleFirstRunAssociationPrompt(&window);
        QVERIFY(!window.property("associationPromptScheduled").toBool());
        // The same window arms once the first copy is back in place, which shows that the refusal
        // came from the copy and not from the window or the settings.
        launch_services::setExecutableFolderForTesting(m_bundleFolder);
        scheduleFirstRunAssociationPrompt(&window);
        QVERIFY(window.property("associationPromptScheduled").toBool());
    }

    // "Not now" records the choice once, with the ticked count and the 21 offered; the dialog's end records
    // nothing more. Recorded for real: this part runs as an ordinary run with a statistics world of its own.
    void choiceRecordedOnce()
    {
        // Keeps the value from before the fixture exists, so that it can be put back once the
        // fixture's scope has ended.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        {
            TelemetryFixture world;
            widget_test::isolateSettings(world.dir.filePath(QStringLiteral("settings")));
            clearEnvironment();
            // A client an earlier case scheduled would record its start into this queue once its timer fires,
            // which a busy machine lets happen within this case.
            if (StartupTelemetry *client = StartupTelemetry::scheduledInstance())
                client->stop();
            ChatService::Reply slow; // the event stays queued while its request waits
            slow.delayMs = 60000;
            world.service.enqueue(slow);
            QWidget parent;
            FirstRunAssociationDialog dialog(&parent);
            // One of the 21 boxes is unticked, so the event must report 20 selected and still 21
            // in total.
            formatChecks(&dialog).at(3)->setChecked(false);
            // Must be registered before exec(), which blocks until the dialog is closed.
            dialog_test::onNextDialog(
                [](QDialog *shown) { buttonWithText(shown, QStringLiteral("Not now"))->click(); }, PromptName);
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
            const QStringList files = TelemetryFixture::queued();
            // The queue is read after the dialog has ended, so a second event recorded on closing
            // would show up here as a second file.
            QCOMPARE(files.size(), 1);
            QFile file(TelemetryFixture::queueFolder() + QLatin1Char('/') + files.first());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject event = QJsonDocument::fromJson(file.readAll()).object();
            QCOMPARE(event.value("event").toString(), QStringLiteral("association.prompt_choice"));
            const QJsonObject properties = event.value("properties").toObject();
            QCOMPARE(properties.value("action").toString(), QStringLiteral("later"));
            QCOMPARE(properties.value("selected_count").toInt(), 20);
            QCOMPARE(properties.value("total_count").toInt(), 21);
            // A client scheduled during this case is stopped while the fixture still exists, so it
            // does not run on past it.
            if (StartupTelemetry *client = StartupTelemetry::scheduledInstance())
                client->stop();
        }
        qputenv("XDG_DATA_HOME", dataHome);
        widget_test::isolateSettings(m_settings.path());
    }
};

// Creates the QApplication and runs the private slots in the order they are declared. The moc file
// is included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(FirstRunAssociationDialogTest)
#include "tst_firstrunassociationdialog.moc"
