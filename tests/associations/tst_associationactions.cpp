/*
 * Checks the association model without any window: the display texts, the results of setting
 * defaults, the queried states and the gate of the first-run prompt. The sandbox is made once and
 * reset before every test, after which no bundle lies beside the executable folder. Tests that
 * need a working program call placeBundle first and then go through setDefaults, which turns the
 * model's callback into a value to compare. Environment variables, the executable folder and the
 * settings belong to the whole process, so a test that changes them relies on init or on its own
 * clean-up to keep the next one independent.
 */
#include "associations/associationactions.h"
#include "associations/launchservices.h"
#include "media/supportedmedia.h"
#include "xdgsandbox.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

#include <optional>

using association_actions::SetResult;


namespace {
// What the callback delivered, together with how often it came, so that a missing or repeated
// completion shows as well as a wrong result.
struct Completion
{
    int calls = 0;
    QVector<SetResult> results;
    QString error;
};

// The callback writes into a local that is returned straight after the call. This works because
// setDefaults of the model completes before it returns; with a later completion the tests would
// read calls as 0.
Completion setDefaults(const QStringList &extensions)
{
    Completion completion;
    association_actions::setDefaults(extensions, nullptr, [&completion](const QVector<SetResult> &results,
                                                                         const QString &error) {
        ++completion.calls;
        completion.results = results;
        completion.error = error;
    });
    return completion;
}

// Joins the four fields so that a mismatch prints them together. An empty application name leaves
// a trailing blank, as in "zzqx failed not-effective ", and the expected strings must carry it.
QString row(const SetResult &result)
{
    return QStringLiteral("%1 %2 %3 %4").arg(result.extension, result.ok ? "ok" : "failed", result.stage, result.currentApp);
}
} // namespace

// The association model in a throw-away home: texts, the per-extension results of a change and the
// first-run prompt's gate.
class AssociationActionsTest : public QObject
{
    Q_OBJECT

private:
    // Empty until initTestCase fills it, which Qt Test runs before the first init; from then on it
    // stays for the whole run.
    std::optional<XdgSandbox> m_sandbox;

    // Puts the bundle into a "bin" folder and makes that same folder the executable's, so that the
    // program finds Orvex.app beside itself.
    void placeBundle()
    {
        const QString folder = m_sandbox->bundles() + QStringLiteral("/bin");
        XdgSandbox::addBundle(folder + QStringLiteral("/Orvex.app"));
        launch_services::setExecutableFolderForTesting(folder);
    }

private slots:
    void initTestCase()
    {
        m_sandbox.emplace();
        // Format, path and names must be in place before the first default-constructed QSettings,
        // because setPath has no effect on objects that already exist.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_sandbox->path() + QStringLiteral("/settings"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
    }

    void init()
    {
        m_sandbox->reset();
        launch_services::setExecutableFolderForTesting(m_sandbox->bundles());
        // setDefaultsMapping sets this variable and leaves it set; a leftover "Foo" would bring
        // desktop-specific lists into later tests.
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    // The rows cover upper case, two spellings of one format and input that has no name. A leading
    // blank is not trimmed, so " jpg" is as unknown as "txt".
    void friendlyName_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name"); // null = none
        QTest::newRow("png") << "png" << "PNG image";
        QTest::newRow("JPG") << "JPG" << "JPEG image";
        QTest::newRow("jpeg") << "jpeg" << "JPEG image";
        QTest::newRow("heif") << "heif" << "HEIF photo";
        QTest::newRow("hif") << "hif" << "HIF photo";
        QTest::newRow("livp") << "livp" << "iPhone Live Photo";
        QTest::newRow("webm") << "webm" << "WebM video";
        QTest::newRow("leading blank") << " jpg" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("unknown") << "txt" << QString();
    }

    void friendlyName()
    {
        QFETCH(QString, extension);
        QFETCH(QString, name);
        const QString found = association_actions::friendlyName(extension);
        QCOMPARE(found, name);
        // QCOMPARE treats a null and an empty string as equal, so null, which stands for "no
        // name", needs its own comparison.
        QCOMPARE(found.isNull(), name.isNull());
    }

    void everyFormatHasADescription()
    {
        // The fixed counts, 14 and 7, make a format added to or dropped from the model's tables
        // show up here; the loop then asks for a name for every suffix.
        QCOMPARE(association_actions::cachedImageTypes()->size(), 14);
        QCOMPARE(association_actions::cachedVideoTypes()->size(), 7);
        for (const QString &extension : supported_media::imageTypes() + supported_media::videoTypes())
            QVERIFY2(!association_actions::friendlyName(extension).isEmpty(), qPrintable(extension));
    }

    void stageTexts_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("shortText"); // null = none
        QTest::addColumn<QString>("detail");
        // The texts name what a user has on this system: the desktop's settings and the file manager.
        const QString notApplied = QStringLiteral("The desktop did not apply the change. You can change it in your "
                                                  "desktop's default applications settings or in the file manager's "
                                                  "“Open With” dialog.");
        const QString unavailable =
            QStringLiteral("Start Orvex from its program folder (Orvex.app) to configure file associations.");
        // Success has no short text, yet the detail function still answers with the general
        // advice, since it has no special case for "ok".
        QTest::newRow("ok") << "ok" << "" << QString() << notApplied;
        QTest::newRow("not effective, named")
            << "not-effective" << "Image Viewer" << "Not applied"
            << "The desktop did not apply the change; this format is still opened by Image Viewer. You can change it "
               "in your desktop's default applications settings or in the file manager's “Open With” dialog.";
        QTest::newRow("not effective, no name") << "not-effective" << "" << "Not applied" << notApplied;
        QTest::newRow("unavailable ignores the name") << "unavailable" << "Image Viewer" << "Use system settings"
                                                      << unavailable;
        // An empty or unknown stage falls back to "Setting failed". Stages are matched with their
        // case, so "OK" lands here and not at "ok".
        QTest::newRow("empty stage") << "" << "" << "Setting failed" << notApplied;
        QTest::newRow("unexpected word") << "OK" << "" << "Setting failed" << notApplied;
    }

    void stageTexts()
    {
        QFETCH(QString, stage);
        QFETCH(QString, app);
        QFETCH(QString, shortText);
        QFETCH(QString, detail);
        QCOMPARE(association_actions::stageShortText(stage), shortText);
        QCOMPARE(association_actions::stageShortText(stage).isNull(), shortText.isNull());
        QCOMPARE(association_actions::stageDetailText(stage, app), detail);
    }

    // init has left an executable folder without a bundle, so all 14 + 7 = 21 requests come back
    // as failed. That is reported per format, while the overall error stays empty.
    void withoutBundleEverythingIsUnavailable()
    {
        const QStringList all = supported_media::imageTypes() + supported_media::videoTypes();
        const Completion completion = setDefaults(all);
        QCOMPARE(completion.calls, 1);
        QCOMPARE(completion.error, QString());
        QCOMPARE(completion.results.size(), 21);
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(row(completion.results.at(i)), all.at(i) + QStringLiteral(" failed unavailable "));
        // The refusal comes before anything is written: not even an empty list file may appear.
        QVERIFY(!QFileInfo::exists(m_sandbox->configHome() + QStringLiteral("/mimeapps.list")));
    }

    void emptyList()
    {
        // With the bundle in place, the empty result comes from the empty request and not from a
        // missing program.
        placeBundle();
        const Completion completion = setDefaults({});
        QCOMPARE(completion.calls, 1);
        QVERIFY(completion.results.isEmpty());
        QCOMPARE(completion.error, QString());
    }

    // Results in request order with the caller's spelling; a format a desktop-specific list keeps for another
    // application is "not-effective" with that application's name; a shared type is set once.
    void setDefaultsMapping()
    {
        placeBundle();
        // For a desktop named Foo, foo-mimeapps.list takes precedence over the plain
        // mimeapps.list, which is how the png default below withstands the change.
        qputenv("XDG_CURRENT_DESKTOP", "Foo");
        XdgSandbox::addApplication(m_sandbox->systemApplications(), QStringLiteral("other"),
                                   QStringLiteral("Image Viewer"), {"image/png"});
        XdgSandbox::write(m_sandbox->configHome() + QStringLiteral("/foo-mimeapps.list"),
                          "[Default Applications]\nimage/png=other.desktop;\n");
        // JPG and jpeg share one type, png is held by the Foo list, zzqx is no supported format
        // and mov is a video. One call therefore yields successes and failures side by side.
        const Completion completion = setDefaults({"JPG", "jpeg", "png", "zzqx", "mov"});
        QCOMPARE(completion.calls, 1);
        QStringList rows;
        for (const SetResult &result : completion.results) {
            rows << row(result);
            QVERIFY(result.reserved1.isEmpty() && result.reserved2.isEmpty());
        }
        QCOMPARE(rows, QStringList({"JPG ok ok Orvex", "jpeg ok ok Orvex", "png failed not-effective Image Viewer",
                                    "zzqx failed not-effective ", "mov ok ok Orvex"}));
        // Reads the defaults back through xdg-mime and not from the model's own results. The
        // image/jpeg entry stands for both JPG and jpeg.
        for (const QString &type : {QStringLiteral("image/jpeg"), macContentTypeForExtension(QStringLiteral("mov"))})
            QCOMPARE(m_sandbox->xdgMimeDefault(type), QStringLiteral("local.quorvelind.viewer.desktop"));
    }

    void queryStates()
    {
        // This entry has another id but carries the program's name. It is expected to count as
        // ours, with the name reported without its ".app" ending.
        XdgSandbox::addApplication(m_sandbox->userApplications(), QStringLiteral("lookalike"),
                                   QStringLiteral("Orvex.app"), {"image/gif"});
        XdgSandbox::addApplication(m_sandbox->userApplications(), QStringLiteral("viewer"), QStringLiteral("Viewer"),
                                   {"image/png"});
        // The desktop knows applications by their folder's cache; a default counts as this program's only when
        // it is written down.
        XdgSandbox::write(m_sandbox->userApplications() + QStringLiteral("/mimeinfo.cache"),
                          "[MIME Cache]\nimage/gif=lookalike.desktop;\nimage/png=viewer.desktop;\n");
        // Only gif gets a written default. Viewer is found for png through the cache alone, so the
        // two formats take different ways to their answer.
        XdgSandbox::write(m_sandbox->configHome() + QStringLiteral("/mimeapps.list"),
                          "[Default Applications]\nimage/gif=lookalike.desktop;\n");
        const QVector<association_actions::AssociationState> states =
            association_actions::queryStates({"GIF", "png", "zzqx"});
        QCOMPARE(states.size(), 3);
        // The state keeps the caller's spelling, upper case included, and its place in the
        // request.
        QCOMPARE(states.at(0).extension, QStringLiteral("GIF"));
        QCOMPARE(states.at(0).defaultAppName, QStringLiteral("Orvex"));
        QVERIFY(states.at(0).isOurs);
        QCOMPARE(states.at(1).defaultAppName, QStringLiteral("Viewer"));
        QVERIFY(!states.at(1).isOurs);
        QVERIFY(states.at(2).defaultAppName.isNull());
        QVERIFY(!states.at(2).isOurs);
    }

    // The variables are QVariant columns because three cases differ: unset, set but empty, and set
    // to a value.
    void firstRunPrompt_data()
    {
        QTest::addColumn<QVariant>("automated"); // invalid = unset
        QTest::addColumn<QVariant>("settingsDir");
        QTest::addColumn<QVariant>("force");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("expected");
        const QVariant unset;
        QTest::newRow("fresh") << unset << unset << unset << false << true;
        QTest::newRow("already shown") << unset << unset << unset << true << false;
        QTest::newRow("forced") << unset << unset << QVariant("1") << true << true;
        QTest::newRow("force true is no force") << unset << unset << QVariant("true") << true << false;
        QTest::newRow("automated 0") << QVariant("0") << unset << unset << false << false;
        // The mere presence of this variable suppresses the prompt, even with an empty value or
        // "0", and it also wins over force.
        QTest::newRow("automated empty") << QVariant("") << unset << unset << false << false;
        QTest::newRow("automated beats force") << QVariant("0") << unset << QVariant("1") << false << false;
        QTest::newRow("settings dir") << unset << QVariant("/tmp/x") << QVariant("1") << false << false;
        // Unlike the automated flag, an empty settings folder counts as unset; a non-empty one
        // suppresses the prompt even when forced.
        QTest::newRow("empty settings dir") << unset << QVariant("") << unset << false << true;
    }

    void firstRunPrompt()
    {
        QFETCH(QVariant, automated);
        QFETCH(QVariant, settingsDir);
        QFETCH(QVariant, force);
        QFETCH(bool, shown);
        QFETCH(bool, expected);
        // The mark is stored in the settings and could be left from an earlier row, so each row
        // starts by removing it.
        QSettings().remove(QStringLiteral("associations/promptShownV1"));
        if (shown)
            association_actions::markFirstRunPromptShown();
        // An invalid QVariant removes the variable, while an empty string sets it to an empty
        // value; the rows depend on that difference.
        const auto apply = [](const char *name, const QVariant &value) {
            if (value.isValid())
                qputenv(name, value.toString().toUtf8());
            else
                qunsetenv(name);
        };
        apply("ORVEX_AUTOMATED_TEST", automated);
        apply("ORVEX_TEST_SETTINGS_DIR", settingsDir);
        apply("ORVEX_FORCE_ASSOCIATION_PROMPT", force);
        const bool result = association_actions::shouldShowFirstRunPrompt();
        // The environment is put back before the comparisons, because a failing QCOMPARE returns
        // at once and would leave this row's values to later tests.
        qputenv("ORVEX_AUTOMATED_TEST", "1");
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
        qunsetenv("ORVEX_FORCE_ASSOCIATION_PROMPT");
        QCOMPARE(result, expected);
        // Asking whether to show the prompt must not itself record it as shown.
        QCOMPARE(QSettings().value(QStringLiteral("associations/promptShownV1"), false).toBool(), shown);
    }
};

// The test class is declared in this source file, so its generated moc code has to be included
// below.
QTEST_MAIN(AssociationActionsTest)
#include "tst_associationactions.moc"
