/*
 * Runs a secret store through both of its back ends: a JSON file in a given folder, and the system
 * keyring, which is made unreachable so that its failure paths give the same result on any
 * machine. The tests that store something build their own store, and those using a folder also
 * take a fresh temporary one, so no entry passes from test to test. They check the returned flag
 * together with the error text or problem code, because false alone can mean a missing entry or a
 * failure. The last two tests need no store of their own: one feeds error codes straight into the
 * mapping to reasons, the other asks the program-wide store which back end it uses.
 */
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
    // Qt Test calls this once before the first test function, so the address is in place before
    // any store tries to reach the bus.
    void initTestCase()
    {
        // No Secret Service can be reached from this process: the keyring rows test the refusal path.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvex-no-bus");
    }

    void folderStoreRoundTrip()
    {
        QTemporaryDir dir;
        // The test does not create this subfolder: the first read meets a folder that does not
        // exist, and the first write has to make it.
        const QString folder = dir.filePath(QStringLiteral("settings"));
        SecretStore store(QStringLiteral("Quorvelind"), folder);
        QVERIFY(!store.usesSystemKeyring());
        QString value;
        // Filled beforehand so that the comparison below proves the read cleared it: a missing
        // entry gives false with an empty error, unlike a failed read.
        QString error = QStringLiteral("stale");
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value, &error));
        QCOMPARE(error, QString());

        QVERIFY(store.write(QStringLiteral("ai/apiKey"), QStringLiteral("sk-1 ü"), &error));
        QVERIFY(store.write(QStringLiteral("proxy/password"), QStringLiteral("pw"), &error));
        // Writing a name again replaces its value, so the reads below expect sk-2, while
        // proxy/password in the same file must survive the rewrite.
        QVERIFY(store.write(QStringLiteral("ai/apiKey"), QStringLiteral("sk-2"), &error));

        // A second store on the same folder sees the entries: they are on disk, readable by the owner only.
        SecretStore again(QStringLiteral("Quorvelind"), folder);
        QVERIFY(again.read(QStringLiteral("ai/apiKey"), &value));
        QCOMPARE(value, QStringLiteral("sk-2"));
        const QFileInfo file(QDir(folder).filePath(QStringLiteral("test-keychain.json")));
        QVERIFY(file.exists());
        // Masks out the owner's bits and expects nothing to remain: mode 0600 leaves an empty set,
        // while 0640 would leave ReadGroup and fail.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        // Removed through the second store and then looked up through the first, which must notice
        // the change instead of answering from what it wrote earlier.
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

        // useFolder returns the folder used until now, which lets a caller keep it and move the
        // store back later, as the second call does.
        QCOMPARE(store.useFolder(other), own);
        QString value;
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value));
        // The same name gets a different value here, so a mix-up of the two folders would show as
        // the wrong text and not just as a missing entry.
        QVERIFY(store.write(QStringLiteral("ai/apiKey"), QStringLiteral("fixture-key")));
        QCOMPARE(store.useFolder(own), other);

        QVERIFY(store.read(QStringLiteral("ai/apiKey"), &value));
        QCOMPARE(value, QStringLiteral("user-key"));
        // A separate store opened on the other folder shows that the value written during the move
        // went to disk there.
        SecretStore moved(QStringLiteral("Quorvelind"), other);
        QVERIFY(moved.read(QStringLiteral("ai/apiKey"), &value));
        QCOMPARE(value, QStringLiteral("fixture-key"));
    }

    // An unreadable file must not pass for an empty store: the read returns false as for a missing
    // entry, and the non-empty error is what tells the two apart.
    void damagedFolderStoreIsAnError()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("test-keychain.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        // Closing flushes the buffered bytes, so the store finds the broken text on disk and not
        // an empty file.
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
        QTest::addColumn<QString>("told");
        QTest::newRow("no Secret Service")
            << true
            << "The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.";
        QTest::newRow("unwritable folder")
            << false << "The key could not be saved in the system keyring. It is kept only until Orvex quits.";
    }

    void unsavedValueIsKeptForTheRun()
    {
        QFETCH(bool, keyring);
        QFETCH(QString, told);
        QTemporaryDir dir;
        // A plain file stands where the store needs a parent folder, so blocked/sub cannot be
        // created. Unlike removed write permission, this also holds when the tests run as root.
        QFile blocker(dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A null folder selects the system keyring, a path selects the file in that folder; the
        // next check confirms the choice for both rows.
        SecretStore store(QStringLiteral("OrvexTest"), keyring ? QString() : dir.filePath(QStringLiteral("blocked/sub")));
        QCOMPARE(store.usesSystemKeyring(), keyring);

        QString error;
        // Has to be announced before the write that logs it, and the test fails if the warning
        // does not come. The pattern ends before the reason, which may differ between the rows.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Secret ai/apiKey not saved: ")));
        QVERIFY(!store.write(QStringLiteral("ai/apiKey"), QStringLiteral("sk-memory"), &error));
        QCOMPARE(error, told);

        QString value;
        // The write returned false, yet the read succeeds from memory and clears the error left by
        // the write.
        QVERIFY(store.read(QStringLiteral("ai/apiKey"), &value, &error));
        QCOMPARE(value, QStringLiteral("sk-memory"));
        QCOMPARE(error, QString());

        // Nothing was written in the clear anywhere in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("blocked")});

        // Removing must also drop the copy in memory, otherwise the read below would still find
        // sk-memory.
        store.remove(QStringLiteral("ai/apiKey"));
        QVERIFY(!store.read(QStringLiteral("ai/apiKey"), &value));
    }

    // With no session bus the keyring cannot be reached: said in a sentence of the catalogues, never with the
    // keyring's own text ("Could not connect: No such file or directory"), whether the caller waits or not.
    void keyringOutOfReachIsWorded_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("told");
        QTest::newRow("read") << "read" << "The key could not be read: the system keyring cannot be reached.";
        QTest::newRow("read later") << "read later" << "The key could not be read: the system keyring cannot be reached.";
        QTest::newRow("write")
            << "write" << "The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.";
        QTest::newRow("write later")
            << "write later" << "The key could not be saved: the system keyring cannot be reached. It is kept only until Orvex quits.";
    }

    void keyringOutOfReachIsWorded()
    {
        QFETCH(QString, operation);
        QFETCH(QString, told);
        SecretStore store(QStringLiteral("OrvexTest"), QString());
        const QString name = QStringLiteral("ai/apiKey");
        QString value;
        QString error;
        SecretStore::Problem problem = SecretStore::Problem::None;
        // One pattern serves all four operations: reads log "not read", writes log "not saved".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Secret ai/apiKey not (read|saved): ")));
        if (operation == QLatin1String("read")) {
            QVERIFY(!store.read(name, &value, &error, &problem));
        } else if (operation == QLatin1String("write")) {
            QVERIFY(!store.write(name, QStringLiteral("sk-x"), &error, &problem));
        } else if (operation == QLatin1String("read later")) {
            // Becomes true only if the callback reports a failure. An unexpected success leaves it
            // false, so the wait below runs out and the test fails.
            bool answered = false;
            store.readLater(name, [&](bool found, const QString &, SecretStore::Problem why) {
                answered = !found;
                problem = why;
            });
            // Spins the event loop until the callback has run, since the answer may arrive after
            // readLater has returned.
            QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
            // The callback carries a problem code and no text, so the sentence is made from the
            // code here and must equal the one the waiting call hands out.
            error = SecretStore::readProblemText(problem);
        } else {
            bool answered = false;
            store.writeLater(name, QStringLiteral("sk-x"), [&](bool saved, SecretStore::Problem why) {
                answered = !saved;
                problem = why;
            });
            QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
            error = SecretStore::writeProblemText(problem);
        }
        QVERIFY(problem == SecretStore::Problem::Unreachable);
        QCOMPARE(error, told);
    }

    // QtKeychain's answers as the reasons the user is told.
    void keychainAnswersAsReasons_data()
    {
        QTest::addColumn<int>("keychainError");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("reachable");
        // The enum travels as an int, so the test table does not need it as a type of its own.
        QTest::addColumn<int>("problem");
        using P = SecretStore::Problem;
        // A missing entry is no problem at all, which matches the empty error that a read of an
        // unknown name gives.
        QTest::newRow("no entry") << 1 << "Entry not found" << true << int(P::None);
        QTest::newRow("user declined") << 3 << "" << true << int(P::Refused);
        QTest::newRow("locked collection") << 4 << "Cannot create an item in a locked collection" << true << int(P::Locked);
        QTest::newRow("no backend") << 5 << "" << true << int(P::Unreachable);
        // Code 7 covers many causes, so the rows that share it are told apart by the reachable
        // flag and the detail text. Here the flag is false and the answer is Unreachable.
        QTest::newRow("no bus") << 7 << "Could not connect: No such file or directory" << false << int(P::Unreachable);
        QTest::newRow("no dbus-launch") << 7 << "Failed to execute child process \u201cdbus-launch\u201d" << false
                                        << int(P::Unreachable);
        // The bus answers, so the flag is true, but ServiceUnknown in the detail still leads to
        // Unreachable.
        QTest::newRow("no Secret Service on the bus")
            << 7 << "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name is not activatable" << true
            << int(P::Unreachable);
        QTest::newRow("bus policy refuses")
            << 7 << "GDBus.Error:org.freedesktop.DBus.Error.AccessDenied: Rejected send message" << true
            << int(P::Refused);
        // The message after the error name is in German and speaks of denied access, yet Locked is
        // expected: the D-Bus error name decides, not the translated words.
        QTest::newRow("locked, in the service's words")
            << 7 << "GDBus.Error:org.freedesktop.Secret.Error.IsLocked: Zugriff verweigert" << true << int(P::Locked);
        // A code 7 whose detail matches none of the known causes falls back to Failed.
        QTest::newRow("anything else") << 7 << "Object does not exist at path" << true << int(P::Failed);
    }

    void keychainAnswersAsReasons()
    {
        QFETCH(int, keychainError);
        QFETCH(QString, detail);
        QFETCH(bool, reachable);
        QFETCH(int, problem);
        QCOMPARE(int(SecretStore::problemOf(keychainError, detail, reachable)), problem);
    }

    // Holds for either environment: an unset or empty variable must give the keyring, a folder
    // name must give the file store.
    void programStoreFollowsTestSettingsFolder()
    {
        // The environment is read once, on first use; the test run sets no folder, so the keyring is used.
        QCOMPARE(SecretStore::instance().usesSystemKeyring(), qEnvironmentVariableIsEmpty("ORVEX_TEST_SETTINGS_DIR"));
    }
};

// Creates a QCoreApplication without a display, which provides the event loop that the delayed
// reads and writes wait on.
QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secretstore.moc"
