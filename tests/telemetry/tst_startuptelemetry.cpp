#include "telemetry/navigationcounter.h"
#include "telemetry/startuptelemetry.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The switches and the media-switch counter. Settings live in INI files of a throw-away folder chosen
// without ORVEX_TEST_SETTINGS_DIR, since that variable alone makes a test run that counts nothing.
class StartupTelemetryTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.emplace().isValid());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
        // The developer switch's own store is a native one: keep it out of the real home as well.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
        qunsetenv("ORVEX_AUTOMATED_TEST");
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
    }

    void cleanup()
    {
        qputenv("ORVEX_AUTOMATED_TEST", "1");
        m_dir.reset();
    }

    void enabled_data()
    {
        QTest::addColumn<QVariant>("userSwitch"); // invalid = never written
        QTest::addColumn<QVariant>("developerSwitch");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("developerDisabled");
        QTest::newRow("defaults") << QVariant() << QVariant() << true << false;
        QTest::newRow("user off") << QVariant(false) << QVariant() << false << false;
        QTest::newRow("developer off") << QVariant(true) << QVariant(true) << false << true;
        QTest::newRow("both off") << QVariant(false) << QVariant(true) << false << true;
        QTest::newRow("developer switch written false") << QVariant() << QVariant(false) << true << false;
    }

    // The developer switch lives in its own store ("Orvex"/"Telemetry") and wins over the user switch.
    void enabled()
    {
        QFETCH(QVariant, userSwitch);
        QFETCH(QVariant, developerSwitch);
        QFETCH(bool, enabled);
        QFETCH(bool, developerDisabled);
        if (userSwitch.isValid())
            QSettings().setValue(QStringLiteral("telemetry/startupEnabled"), userSwitch);
        if (developerSwitch.isValid())
            QSettings(QStringLiteral("Orvex"), QStringLiteral("Telemetry"))
                .setValue(QStringLiteral("DeveloperDisabled"), developerSwitch);
        QCOMPARE(StartupTelemetry::developerDisabled(), developerDisabled);
        QCOMPARE(StartupTelemetry::enabled(), enabled);
    }

    void noteNavigation_data()
    {
        QTest::addColumn<QByteArray>("automatedTest"); // empty = unset
        QTest::addColumn<QByteArray>("testSettingsDir");
        QTest::addColumn<bool>("statisticsOn");
        QTest::addColumn<bool>("counted");
        QTest::newRow("ordinary run") << QByteArray() << QByteArray() << true << true;
        QTest::newRow("automated test 1") << QByteArray("1") << QByteArray() << true << false;
        QTest::newRow("automated test 0x1") << QByteArray("0x1") << QByteArray() << true << false;
        QTest::newRow("automated test 01") << QByteArray("01") << QByteArray() << true << false;
        QTest::newRow("automated test true") << QByteArray("true") << QByteArray() << true << true;
        QTest::newRow("automated test 0") << QByteArray("0") << QByteArray() << true << true;
        QTest::newRow("test settings folder") << QByteArray() << QByteArray("/tmp/elsewhere") << true << false;
        QTest::newRow("statistics off") << QByteArray() << QByteArray() << false << false;
    }

    // Each kind has its own counter; no configuration file is needed to count.
    void noteNavigation()
    {
        QFETCH(QByteArray, automatedTest);
        QFETCH(QByteArray, testSettingsDir);
        QFETCH(bool, statisticsOn);
        QFETCH(bool, counted);
        if (!automatedTest.isEmpty())
            qputenv("ORVEX_AUTOMATED_TEST", automatedTest);
        if (!testSettingsDir.isEmpty())
            qputenv("ORVEX_TEST_SETTINGS_DIR", testSettingsDir);
        QSettings().setValue(QStringLiteral("telemetry/startupEnabled"), statisticsOn);
        QSettings().setValue(QStringLiteral("telemetry/navVideo"), 4);

        StartupTelemetry::noteNavigation(StartupTelemetry::Photo);
        StartupTelemetry::noteNavigation(StartupTelemetry::Photo);
        StartupTelemetry::noteNavigation(StartupTelemetry::Video);
        StartupTelemetry::noteNavigation(StartupTelemetry::Live);
        StartupTelemetry::noteNavigation(static_cast<StartupTelemetry::NavigationKind>(7));
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");

        // Read from disk after the exit path (a step only counts in memory): the counts file beside the
        // settings adds to what the settings file held.
        if (NavigationCounter *counter = NavigationCounter::existing())
            counter->writePending();
        QSettings onDisk(QSettings().fileName(), QSettings::IniFormat);
        const NavigationCounter::Counts stored =
            NavigationCounter::readStored(NavigationCounter::filePathFor(onDisk.fileName()));
        const auto total = [&](const char *key, int kind) { return onDisk.value(QLatin1String(key), 0).toInt() + stored[kind]; };
        QCOMPARE(total("telemetry/navPhoto", StartupTelemetry::Photo), counted ? 2 : 0);
        QCOMPARE(total("telemetry/navVideo", StartupTelemetry::Video), counted ? 5 : 4);
        QCOMPARE(total("telemetry/navLive", StartupTelemetry::Live), counted ? 2 : 0);
    }

private:
    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(StartupTelemetryTest)
#include "tst_startuptelemetry.moc"
