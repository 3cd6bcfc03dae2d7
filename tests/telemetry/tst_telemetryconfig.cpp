/*
 * Checks how a client gets its endpoint and project key from a small JSON file. The parser tests
 * feed bytes straight to telemetry_config::parse with a made-up set of allowed hosts and key
 * prefix. The loading tests write real files into a temporary folder and point StartupTelemetry at
 * it through static overrides. Those overrides are shared by all clients in the process, so they
 * must be set before a client loads and are undone after each test.
 */
#include "telemetry/startuptelemetry.h"
#include "telemetry/telemetryconfig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Stand-ins for the vendor's values; the tests never reach any host.
TelemetryConfig testConfig()
{
    return {{QStringLiteral("https://us.ingest.example"), QStringLiteral("https://eu.ingest.example")},
            QStringLiteral("abc_")};
}

// Compact output has no spare whitespace, so the size tests can pad it to an exact byte count.
QByteArray file(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The default key has 16 characters after the prefix, the shortest tail that is accepted, so a row
// that changes another member fails for that change alone.
QJsonObject valid(const QString &key = QStringLiteral("abc_") + QString(16, QLatin1Char('k')))
{
    return {{"provider", "posthog"}, {"host", "https://us.ingest.example"}, {"project_key", key}};
}

// QVERIFY returns from the function it stands in, so a failed open is recorded as a test failure
// but leaves only this helper, not the calling test. The parent folders are made first because
// QFile does not create them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}
} // namespace

// "telemetry.json": the strict form, where it is looked for, and that a default build accepts none.
class TelemetryConfigTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each data row as well, so a row never sees the overrides of the one
    // before.
    void cleanup()
    {
        StartupTelemetry::setConfigForTesting(nullptr);
        StartupTelemetry::setExecutableFolderForTesting(QString());
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        const QString prefix = QStringLiteral("abc_");
        QTest::newRow("valid") << file(valid()) << true;
        QTest::newRow("EU host") << file(QJsonObject{{"provider", "posthog"}, {"host", "https://eu.ingest.example"},
                                                     {"project_key", prefix + QString(20, 'x')}})
                                 << true;
        QJsonObject fourth = valid();
        fourth.insert("comment", "x");
        QTest::newRow("fourth member") << file(fourth) << false;
        QJsonObject missing = valid();
        missing.remove("provider");
        QTest::newRow("member missing") << file(missing) << false;
        QJsonObject numberProvider = valid();
        numberProvider.insert("provider", 1);
        QTest::newRow("provider not a string") << file(numberProvider) << false;
        QJsonObject otherProvider = valid();
        otherProvider.insert("provider", "PostHog");
        QTest::newRow("other provider") << file(otherProvider) << false;
        // The host must match an allowed entry character for character. Port 443 is the https
        // default and host names ignore case, yet both spellings are rejected, as is a lone
        // trailing slash.
        for (const char *host : {"https://us.ingest.example/", "https://US.ingest.example", "http://us.ingest.example",
                                 "https://us.ingest.example/batch", "https://us.ingest.example:443"}) {
            QJsonObject wrong = valid();
            wrong.insert("host", host);
            QTest::newRow(host) << file(wrong) << false;
        }
        QJsonObject hostNumber = valid();
        hostNumber.insert("host", 5);
        QTest::newRow("host not a string") << file(hostNumber) << false;
        QTest::newRow("key 15") << file(valid(prefix + QString(15, 'a'))) << false;
        QTest::newRow("key 16") << file(valid(prefix + QString(16, 'a'))) << true;
        // The length counts only what follows the prefix: 250 letters plus "_-" make 252, the
        // upper limit. The row also shows that underscore and hyphen are allowed.
        QTest::newRow("key 252") << file(valid(prefix + QString(250, 'a') + "_-")) << true;
        QTest::newRow("key 253") << file(valid(prefix + QString(253, 'a'))) << false;
        // The tail is 10 + 1 + 10 = 21 characters, well inside the length limits, so only the
        // space can cause the rejection.
        QTest::newRow("key with space") << file(valid(prefix + QString(10, 'a') + " " + QString(10, 'a'))) << false;
        QTest::newRow("key with dot") << file(valid(prefix + QString(10, 'a') + "." + QString(10, 'a'))) << false;
        QTest::newRow("key other prefix") << file(valid("abd_" + QString(20, 'a'))) << false;
        QByteArray padded = file(valid());
        // The spaces go in right after the opening brace, where JSON ignores them, so the document
        // stays valid and only its size changes.
        padded.insert(1, QByteArray(4096 - padded.size(), ' '));
        QTest::newRow("4,096 bytes") << padded << true;
        QTest::newRow("4,097 bytes") << QByteArray(" " + padded) << false;
        QTest::newRow("array") << QByteArray("[1,2,3]") << false;
        QTest::newRow("not JSON") << QByteArray("provider=posthog") << false;
    }

    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        // Both outputs start with recognisable values, so a rejected input can be shown to leave
        // them untouched rather than cleared or half filled.
        QUrl endpoint(QStringLiteral("https://before.example/batch/"));
        QByteArray key("before");
        QCOMPARE(telemetry_config::parse(bytes, testConfig(), endpoint, key), accepted);
        if (accepted) {
            const QJsonObject object = QJsonDocument::fromJson(bytes).object();
            QCOMPARE(endpoint.toString(), object.value("host").toString() + "/batch/");
            QCOMPARE(key, object.value("project_key").toString().toUtf8());
        } else {
            QCOMPARE(endpoint.toString(), QStringLiteral("https://before.example/batch/"));
            QCOMPARE(key, QByteArray("before"));
        }
    }

    // Without the build options nothing is allowed: no host and no key prefix.
    void defaultBuildAcceptsNothing()
    {
        QUrl endpoint;
        QByteArray key;
        QVERIFY(!StartupTelemetry::parseConfiguration(file(valid()), endpoint, key));
        const TelemetryConfig built = TelemetryConfig::built();
        QVERIFY(built.allowedHosts.isEmpty());
        QVERIFY(built.keyPrefix.isEmpty());
        // With the host allowed but the prefix empty, parsing still fails: an empty prefix matches
        // no key instead of every key.
        QVERIFY(!telemetry_config::parse(file(valid()), TelemetryConfig{{"https://us.ingest.example"}, QString()},
                                         endpoint, key));
    }

    void location_data()
    {
        QTest::addColumn<QString>("executable"); // relative folder of the program
        QTest::addColumn<QString>("written");    // relative path of the file written
        QTest::addColumn<bool>("loaded");
        QTest::newRow("outside a bundle") << "bin" << "bin/telemetry.json" << true;
        QTest::newRow("in a bundle's resources") << "Orvex.app/Contents/MacOS" << "Orvex.app/Contents/Resources/telemetry.json"
                                                 << true;
        // Inside a bundle only the Resources folder counts; there is no fallback to the
        // executable's own folder.
        QTest::newRow("beside the executable in a bundle") << "Orvex.app/Contents/MacOS"
                                                           << "Orvex.app/Contents/MacOS/telemetry.json" << false;
        QTest::newRow("none") << "bin" << "bin/other.json" << false;
    }

    void location()
    {
        QFETCH(QString, executable);
        QFETCH(QString, written);
        QFETCH(bool, loaded);
        QTemporaryDir dir;
        // Declared before the client, so it is destroyed after it; the override is given its
        // address.
        const TelemetryConfig config = testConfig();
        StartupTelemetry::setConfigForTesting(&config);
        // In the Resources row, writing the file does not create the MacOS folder, so the
        // executable's folder is made separately.
        QDir().mkpath(dir.filePath(executable));
        writeFile(dir.filePath(written), file(valid()));
        StartupTelemetry::setExecutableFolderForTesting(dir.filePath(executable));
        StartupTelemetry client;
        QCOMPARE(client.loadConfiguration(), loaded);
        QCOMPARE(client.endpoint().isEmpty(), !loaded);
    }

    // A client loads once: deleting the file later changes nothing; a failed load is retried each time.
    void loadOnceAndRetryFailures()
    {
        QTemporaryDir dir;
        const TelemetryConfig config = testConfig();
        StartupTelemetry::setConfigForTesting(&config);
        StartupTelemetry::setExecutableFolderForTesting(dir.path());
        const QString path = dir.filePath(QStringLiteral("telemetry.json"));
        StartupTelemetry client;
        QVERIFY(!client.loadConfiguration());
        writeFile(path, file(valid()));
        // The same client that just failed succeeds now, so a failure is not remembered.
        QVERIFY(client.loadConfiguration());
        QVERIFY(QFile::remove(path));
        QVERIFY(client.loadConfiguration());
        QCOMPARE(client.endpoint(), QUrl(QStringLiteral("https://us.ingest.example/batch/")));
        QCOMPARE(client.projectKey(), QByteArray("abc_") + QByteArray(16, 'k'));

        QByteArray big = file(valid());
        // Padded to 4,097 bytes, one over the limit, to show that the size rule also holds when
        // the file is read from disk.
        big.insert(1, QByteArray(4097 - big.size(), ' '));
        writeFile(path, big);
        // This needs a new client: the one above has already loaded and would return true without
        // looking at the oversized file.
        QVERIFY(!StartupTelemetry().loadConfiguration());
    }
};

QTEST_MAIN(TelemetryConfigTest)
#include "tst_telemetryconfig.moc"
