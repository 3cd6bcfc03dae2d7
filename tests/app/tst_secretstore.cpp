#include "app/secretstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class SecretStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No Secret Service can be reached from this process: the keyring rows test the refusal path.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvex-no-bus");
    }

    void folderStoreRoundTrip()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("settings"));
        SecretStore store(QStringLiteral("Quorvelind"), folder);
        QVERIFY(!store.usesSystemKeyring());
        QString value;
        QString error = QStringLiteral("stale");
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value, &error));
        QCOMPARE(error, QString());

        QVERIFY(store.write(QStringLiteral("ai/apiKey"), QStringLiteral("sk-1 ü"), &error));
        QVERIFY(store.write(QStringLiteral("proxy/password"), QStringLiteral("pw"), &error));
        QVERIFY(store.write(QStringLiteral("ai/apiKey"), QStringLiteral("sk-2"), &error));

        // A second store on the same folder sees the entries: they are on disk, readable by the owner only.
        SecretStore again(QStringLiteral("Quorvelind"), folder);
        QVERIFY(again.read(QStringLiteral("ai/apiKey"), &value));
        QCOMPARE(value, QStringLiteral("sk-2"));
        const QFileInfo file(QDir(folder).filePath(QStringLiteral("test-keychain.json")));
        QVERIFY(file.exists());
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        QVERIFY(again.remove(QStringLiteral("ai/apiKey"), &error));
        QVERIFY(again.remove(QStringLiteral("ai/apiKey"), &error)); // already gone counts as removed
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value));
        QVERIFY(store.read(QStringLiteral("proxy/password"), &value));
        QCOMPARE(value, QStringLiteral("pw"));
    }

    // A store moved to another folder reads and writes only there, and finds its own entries again once moved
    // back.
    void storeMovedToAnotherFolder()
    {
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("own"));
        const QString other = dir.filePath(QStringLiteral("other"));
        SecretStore store(QStringLiteral("Quorvelind"), own);
        QVERIFY(store.write(QStringLiteral("ai/apiKey"), QStringLiteral("user-key")));

        QCOMPARE(store.useFolder(other), own);
        QString value;
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value));
        QVERIFY(store.write(QStringLiteral("ai/apiKey"), QStringLiteral("fixture-key")));
        QCOMPARE(store.useFolder(own), other);

        QVERIFY(store.read(QStringLiteral("ai/apiKey"), &value));
        QCOMPARE(value, QStringLiteral("user-key"));
        SecretStore moved(QStringLiteral("Quorvelind"), other);
        QVERIFY(moved.read(QStringLiteral("ai/apiKey"), &value));
        QCOMPARE(value, QStringLiteral("fixture-key"));
    }

    void damagedFolderStoreIsAnError()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("test-keychain.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();
        SecretStore store(QStringLiteral("Quorvelind"), dir.path());
        QString value;
        QString error;
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value, &error));
        QVERIFY(!error.isEmpty());
    }

    // A store that cannot save keeps the value in memory for the run, tells the caller so, and writes it
    // nowhere else.
    void unsavedValueIsKeptForTheRun_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("no Secret Service") << true;
        QTest::newRow("unwritable folder") << false;
    }

    void unsavedValueIsKeptForTheRun()
    {
        QFETCH(bool, keyring);
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SecretStore store(QStringLiteral("OrvexTest"), keyring ? QString() : dir.filePath(QStringLiteral("blocked/sub")));
        QCOMPARE(store.usesSystemKeyring(), keyring);

        QString error;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Secret ai/apiKey not saved: ")));
        QVERIFY(!store.write(QStringLiteral("ai/apiKey"), QStringLiteral("sk-memory"), &error));
        QCOMPARE(error, QStringLiteral("The key could not be saved in the system keyring. It is kept only until Orvex quits."));

        QString value;
        QVERIFY(store.read(QStringLiteral("ai/apiKey"), &value, &error));
        QCOMPARE(value, QStringLiteral("sk-memory"));
        QCOMPARE(error, QString());

        // Nothing was written in the clear anywhere in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("blocked")});

        store.remove(QStringLiteral("ai/apiKey"));
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value));
    }

    void keyringReadFailureIsReported()
    {
        SecretStore store(QStringLiteral("OrvexTest"), QString());
        QString value;
        QString error;
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value, &error));
        QVERIFY(!error.isEmpty());
    }

    void programStoreFollowsTestSettingsFolder()
    {
        // The environment is read once, on first use; the test run sets no folder, so the keyring is used.
        QCOMPARE(SecretStore::instance().usesSystemKeyring(), qEnvironmentVariableIsEmpty("ORVEX_TEST_SETTINGS_DIR"));
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secretstore.moc"
