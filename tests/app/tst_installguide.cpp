/*
 * Checks when the macOS installation guide is offered. One function reads the packaging file
 * beside the program and a done flag, another decides from the program's folder whether the bundle
 * is already in an Applications folder, and a scheduler calls back later if the guide is due. The
 * first two are run against bundle trees built in temporary folders. The scheduler looks at the
 * running program itself, so its test places a packaging file next to the test executable and
 * redirects the settings.
 */
#include "app/installguide.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Lays out <root>/<bundle>/Contents/{MacOS, Resources/distribution.json} and returns the MacOS folder.
QString makeBundle(const QString &root, const QString &bundle, const QByteArray &distribution = QByteArray())
{
    const QString contents = QDir(root).filePath(bundle + QStringLiteral("/Contents"));
    QDir().mkpath(contents + QStringLiteral("/MacOS"));
    QDir().mkpath(contents + QStringLiteral("/Resources"));
    // A null array means no file at all, while an empty one still creates a file of zero bytes.
    // The rows "no file" and "empty file" depend on this difference.
    if (!distribution.isNull()) {
        QFile file(contents + QStringLiteral("/Resources/distribution.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(distribution);
    }
    // The functions under test take the program's folder, Contents/MacOS, from which Resources is
    // a sibling.
    return contents + QStringLiteral("/MacOS");
}

} // namespace

class InstallGuideTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldShow_data()
    {
        QTest::addColumn<QByteArray>("distribution"); // null: no file
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one") << QByteArray("{\"installationGuide\": 1}") << false << true;
        // JSON has a single number type, so 1 and 1.0 must be treated alike. The later rows show
        // that the string "1", true and 1.5 are not converted to 1.
        QTest::newRow("one point zero") << QByteArray("{\"installationGuide\": 1.0}") << false << true;
        QTest::newRow("one with other members") << QByteArray("{\"channel\":\"dmg\",\"installationGuide\":1}") << false << true;
        QTest::newRow("done") << QByteArray("{\"installationGuide\": 1}") << true << false;
        QTest::newRow("string") << QByteArray("{\"installationGuide\": \"1\"}") << false << false;
        QTest::newRow("true") << QByteArray("{\"installationGuide\": true}") << false << false;
        QTest::newRow("two") << QByteArray("{\"installationGuide\": 2}") << false << false;
        QTest::newRow("zero") << QByteArray("{\"installationGuide\": 0}") << false << false;
        QTest::newRow("fraction") << QByteArray("{\"installationGuide\": 1.5}") << false << false;
        QTest::newRow("missing member") << QByteArray("{\"other\": 1}") << false << false;
        QTest::newRow("array") << QByteArray("[1]") << false << false;
        QTest::newRow("invalid json") << QByteArray("{\"installationGuide\": 1") << false << false;
        QTest::newRow("empty file") << QByteArray("") << false << false;
        QTest::newRow("no file") << QByteArray() << false << false;
    }

    void shouldShow()
    {
        QFETCH(QByteArray, distribution);
        QFETCH(bool, done);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        const QString macOs = makeBundle(dir.path(), QStringLiteral("Orvex.app"), distribution);
        QCOMPARE(macInstallGuideShouldShow(macOs, done), expected);
    }

    void isInstalled_data()
    {
        QTest::addColumn<QString>("bundlePath");  // relative to the test folder, "~" = the test home
        QTest::addColumn<QString>("linkPath");    // a symbolic link to the bundle the program runs from; empty = none
        QTest::addColumn<QString>("runFrom");     // the MacOS folder below the bundle or link, or a custom path
        QTest::addColumn<bool>("expected");

        QTest::newRow("home Applications") << QStringLiteral("~/Applications/Orvex.app") << QString()
                                           << QStringLiteral("Contents/MacOS") << true;
        QTest::newRow("home Applications subfolder") << QStringLiteral("~/Applications/Tools/Orvex.app") << QString()
                                                     << QStringLiteral("Contents/MacOS") << true;
        QTest::newRow("Downloads") << QStringLiteral("~/Downloads/Orvex.app") << QString()
                                   << QStringLiteral("Contents/MacOS") << false;
        // Only the system's and the home's Applications folders count, not one of that name anywhere else.
        QTest::newRow("Applications outside home") << QStringLiteral("Applications/Orvex.app") << QString()
                                                   << QStringLiteral("Contents/MacOS") << false;
        QTest::newRow("lower-case applications") << QStringLiteral("~/applications/Orvex.app") << QString()
                                                 << QStringLiteral("Contents/MacOS") << false;
        QTest::newRow("Applications as a prefix only") << QStringLiteral("~/ApplicationsOld/Orvex.app") << QString()
                                                       << QStringLiteral("Contents/MacOS") << false;
        // The two link rows are mirror images: where the bundle really lies decides, not the path
        // it was started through. A link under Volumes to a bundle in the home's Applications
        // counts as installed, and a link in Applications to one in Downloads does not.
        QTest::newRow("link into home Applications")
            << QStringLiteral("~/Applications/Orvex.app") << QStringLiteral("Volumes/Orvex.app")
            << QStringLiteral("Contents/MacOS") << true;
        QTest::newRow("link out of home Applications")
            << QStringLiteral("~/Downloads/Orvex.app") << QStringLiteral("~/Applications/Orvex.app")
            << QStringLiteral("Contents/MacOS") << false;
        // The bundle's name has to end in ".app" with exactly that case, so both "Orvex" and
        // "Orvex.APP" are refused even inside Applications.
        QTest::newRow("not a bundle name") << QStringLiteral("~/Applications/Orvex") << QString()
                                           << QStringLiteral("Contents/MacOS") << false;
        QTest::newRow("upper-case APP") << QStringLiteral("~/Applications/Orvex.APP") << QString()
                                        << QStringLiteral("Contents/MacOS") << false;
        QTest::newRow("not in MacOS") << QStringLiteral("~/Applications/Orvex.app") << QString()
                                      << QStringLiteral("Contents/Resources") << false;
        QTest::newRow("trailing slash") << QStringLiteral("~/Applications/Orvex.app") << QString()
                                        << QStringLiteral("Contents/MacOS/") << true;
    }

    void isInstalled()
    {
        QFETCH(QString, bundlePath);
        QFETCH(QString, linkPath);
        QFETCH(QString, runFrom);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        // The temporary folder may itself be reached through a link, as /tmp is on macOS. With the
        // root resolved first, `home` stays a prefix of the resolved bundle path.
        const QString root = QDir(dir.path()).canonicalPath();
        const QString home = QDir(root).filePath(QStringLiteral("home"));
        // "~/Applications/Orvex.app" becomes home + "/Applications/Orvex.app", since mid(1) keeps
        // the slash, and "Volumes/Orvex.app" goes directly below the root.
        const auto place = [&](const QString &path) {
            return path.startsWith(QLatin1Char('~')) ? home + path.mid(1) : root + QLatin1Char('/') + path;
        };
        const QString bundle = place(bundlePath);
        // Both folders exist for each row, so "not in MacOS" is refused for the folder it names
        // and not because the path is missing.
        QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
        QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Contents/Resources")));
        QString runBundle = bundle;
        if (!linkPath.isEmpty()) {
            runBundle = place(linkPath);
            // Only the link's parent folder is created, as the link itself must not exist yet when
            // QFile::link() makes it.
            QVERIFY(QDir().mkpath(QFileInfo(runBundle).path()));
            QVERIFY(QFile::link(bundle, runBundle));
        }
        QCOMPARE(macInstallGuideIsInstalled(runBundle + QLatin1Char('/') + runFrom, home), expected);
    }

    // The build's own application folder asks for no guide: it carries no packaging request.
    void builtBundleAsksForNoGuide()
    {
        QVERIFY(!macInstallGuideShouldShow(QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/MacOS"), false));
        // A build folder that itself lies below some Applications folder may rightly count as
        // installed, so the check gives way in that case.
        QVERIFY(!macInstallGuideIsInstalled(QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/MacOS"), QDir::homePath())
                || QStringLiteral(ORVEX_BUNDLE_DIR).contains(QStringLiteral("/Applications/")));
    }

    // The test program's folder stands in for the application folder: its "../Resources" gets a packaging
    // file asking for the guide, and the program is not in an Applications folder.
    void schedule_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("window");
        QTest::addColumn<int>("calls");
        QTest::newRow("visible window") << false << true << true << 1;
        QTest::newRow("hidden window") << false << false << true << 0;
        QTest::newRow("associations done") << true << true << true << 0;
        QTest::newRow("no window") << false << true << false << 0;
    }

    void schedule()
    {
        QFETCH(bool, done);
        QFETCH(bool, visible);
        QFETCH(bool, window);
        QFETCH(int, calls);
        const QString resources = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
        const QString distribution = resources + QStringLiteral("/distribution.json");
        // Skipping here keeps the test from overwriting, and later deleting, a packaging file it
        // did not create.
        if (QFile::exists(distribution))
            QSKIP("a packaging file already lies beside the test program");
        // True only if this test created the folder, so the clean-up leaves an existing Resources
        // folder alone.
        const bool madeFolder = !QFileInfo::exists(resources) && QDir().mkpath(resources);
        {
            // The inner scope closes the file, which flushes its contents to disk before the
            // scheduler can look for it.
            QFile file(distribution);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"installationGuide\": 1}");
        }
        QTemporaryDir settingsDir;
        // Default-constructed QSettings now use an INI file in the temporary folder, so the done
        // flag reaches the scheduler without touching the user's own settings. This has to come
        // before the first QSettings object.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        QSettings().setValue(QStringLiteral("onboarding/macFileAssociationsV1"), done);

        QWidget widget;
        if (visible)
            widget.show();
        int called = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 calledAfter = -1;
        scheduleMacInstallGuide(window ? &widget : nullptr, [&] {
            ++called;
            calledAfter = clock.elapsed();
        });
        // The guard also runs when a failing check returns early. It fires at the end of the
        // function, so the packaging file is still there throughout the waits below.
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(distribution);
            if (madeFolder)
                QDir().rmdir(resources);
        });
        if (calls)
            QTRY_COMPARE_WITH_TIMEOUT(called, calls, 30000);
        else
            QTest::qWait(700); // well past the guide's delay, for a call that must not come
        // For the rows that expect no call this is the real check, made after the 700 ms have
        // passed.
        QCOMPARE(called, calls);
        // A callback run inside the scheduling call would record a time near 0 and fail here, so
        // the bound proves that the guide is delayed.
        if (calls)
            QVERIFY(calledAfter >= 390);
    }
};

QTEST_MAIN(InstallGuideTest)
#include "tst_installguide.moc"
