// The update program's recovery and completion commands, and installs killed at every step.
#include "updateprogramfixture.h"

// Runs the update program through installs that are killed or fail part way, then through
// "--recover" and "--complete-install", and checks what is left on disk. The evidence is the
// journal in the transaction folder, the result file and the build of the bundle at the target,
// where 186 is the previous version and 210 the new one. Environment variables choose the step at
// which a run dies and whether the fixture application acknowledges its launch. A test first
// brings a transaction into a known state, then runs a command or starts the application again,
// and compares states and builds. The crash matrix also has to show that a later install works and
// clears the leftovers.
class UpdateRecoveryTest : public UpdateProgramFixture {
    Q_OBJECT

private:
    // One table line for each crashMatrix row that ran to its end. A failing check returns before
    // the append, so a failed row is missing from the table that cleanupTestCase() prints.
    QStringList m_matrix;

    // States in which a transaction is closed. "awaitingLaunch" and "recoveryRequired" are not
    // among them: a journal in either of these still needs a start, a recovery or a following
    // install.
    static QStringList finals()
    {
        return {QStringLiteral("completed"), QStringLiteral("cancelled"), QStringLiteral("rolledBack")};
    }

    // A journal that cannot be read gives an empty object, so a chained value() yields an empty
    // string and the caller's comparison with a state fails instead of the test crashing.
    QJsonObject journalOf(const QString &transaction) const
    {
        return macupdate::readJSON(transaction + QStringLiteral("/transaction.json")).value_or(QJsonObject());
    }

    // Runs an install that kills itself at the named step; returns its exit code (-1 when killed). To die while
    // waiting, the program must find the application still running, so it is left running then.
    int crashAt(const QString &transaction, const QString &step, const QString &mode)
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_CRASH_AT"), step);
        const QString afterReady = step == QLatin1String("waiting") ? QStringLiteral("stay") : QStringLiteral("quit");
        return install(transaction, startApplication(), mode, afterReady, extra);
    }

    // A quit-mode install left in "awaitingLaunch" and the new version running without acknowledging.
    qint64 awaitingLaunch(QString *transaction)
    {
        *transaction = newTransaction();
        // The helper returns a value, so it cannot use QCOMPARE, which returns without one. It
        // reports a failed install as 0, and callers must check pid > 0 before going on.
        if (install(*transaction, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")) != 0)
            return 0;
        // Set for this one start only. An application that acknowledged its launch would settle
        // the journal by itself, before the test could run "--complete-install" on it.
        m_environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"), QStringLiteral("1"));
        const qint64 pid = startApplication();
        m_environment.remove(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"));
        return pid;
    }

    // Writes the health record in place of the silenced application. The id ties it to a
    // transaction and the pid to a running process; the build is fixed, so it fits only installs
    // of 210.
    void writeHealth(const QString &transaction, const QString &id, qint64 pid)
    {
        QVERIFY(macupdate::writeJSON(transaction + QStringLiteral("/health.json"),
                                     {{QStringLiteral("id"), id}, {QStringLiteral("build"), QStringLiteral("210")},
                                      {QStringLiteral("pid"), pid}}));
    }

private slots:
    void initTestCase() { setUpHome(); }
    // Qt Test calls init() before every test function and every data row, so no row starts from
    // what another left behind.
    void init() { freshInstall(); }
    void cleanupTestCase()
    {
        // Without noquote() the line breaks would be printed as escapes and the table would come
        // out as one long line.
        qInfo().noquote() << "\nCrash matrix\n" + m_matrix.join(QLatin1Char('\n'));
        tearDownHome();
    }

    void completeInstallTwice()
    {
        QString transaction;
        const qint64 pid = awaitingLaunch(&transaction);
        QVERIFY(pid > 0);
        const QString id = journalOf(transaction).value(QStringLiteral("id")).toString();
        // Read before the first run, because the path is needed again after completion has removed
        // the folder.
        const QString backup = journalOf(transaction).value(QStringLiteral("backup")).toString();
        writeHealth(transaction, id, pid);
        const QStringList arguments{QStringLiteral("--complete-install"), transaction, QString::number(pid)};
        QCOMPARE(run(arguments), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
        QVERIFY(!QFileInfo::exists(backup));
        // The second run finds the install completed; a folder at the backup path now is a leftover and goes.
        QVERIFY(QDir().mkpath(backup));
        QCOMPARE(run(arguments), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
        QVERIFY(!QFileInfo::exists(backup));
    }

    void completeInstallRefusals_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("process identifier 0") << "pid 0";
        QTest::newRow("record of another transaction") << "other id";
        QTest::newRow("record pid differs from the argument") << "other pid";
        QTest::newRow("result of a newer transaction") << "newer result";
        QTest::newRow("journal refused: trailing slash") << "slash";
    }
    void completeInstallRefusals()
    {
        QFETCH(QString, fault);
        QString transaction;
        const qint64 pid = awaitingLaunch(&transaction);
        QVERIFY(pid > 0);
        const QString id = journalOf(transaction).value(QStringLiteral("id")).toString();
        // The record is valid except for the one field the row spoils. With process 4321, for
        // example, the "other pid" row records 4322 while the argument stays 4321.
        writeHealth(transaction, fault == QLatin1String("other id") ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : id,
                    fault == QLatin1String("other pid") ? pid + 1 : pid);
        QStringList arguments{QStringLiteral("--complete-install"), transaction, QString::number(pid)};
        // The rows expect 1 when the path is accepted but the contents of the transaction rule the
        // command out, and 2 when the folder path itself is not accepted.
        int expected = 1;
        if (fault == QLatin1String("pid 0")) {
            // Argument and record are both set to 0, so they agree with each other and only the
            // value 0 can be the ground for the refusal.
            arguments[2] = QStringLiteral("0");
            writeHealth(transaction, id, 0);
        } else if (fault == QLatin1String("newer result")) {
            QJsonObject result = *macupdate::readJSON(resultFile());
            // Only the id changes. The result file then speaks for a different transaction than
            // the journal, which is how it looks once a newer install has started.
            result.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            QVERIFY(macupdate::writeJSON(resultFile(), result));
        } else if (fault == QLatin1String("slash")) {
            arguments[1] += QLatin1Char('/');
            expected = 2;
        }
        QCOMPARE(run(arguments), expected);
        // A refusal must change nothing: the journal stays open and the backup still holds a
        // complete 186, so both completing and going back remain possible.
        QCOMPARE(journalOf(transaction).value(QStringLiteral("state")).toString(), QStringLiteral("awaitingLaunch"));
        QCOMPARE(sealedBuild(journalOf(transaction).value(QStringLiteral("backup")).toString()), QStringLiteral("186"));
    }

    // An update program killed while it unpacks leaves its extraction folder beside the application and its
    // transaction folder; the next start of the application removes both, nothing else.
    void killedUnpackLeftoversGoAtTheNextStart()
    {
        const QString transaction = newTransaction();
        QCOMPARE(crashAt(transaction, QStringLiteral("unpacking"), QStringLiteral("relaunch")), -1);
        stopApplications();
        killApplicationsOf(m_target);
        const QDir applications(m_home + QStringLiteral("/Applications"));
        // The folder names begin with a dot. Without QDir::Hidden the list would be empty whether
        // or not the folder is there.
        const auto extraction = [&] {
            return applications.entryList({QStringLiteral(".orvex-extract-*")}, QDir::Dirs | QDir::Hidden);
        };
        // Shows that there is something to remove; otherwise the wait after the next start could
        // pass without any cleaning.
        QCOMPARE(extraction().size(), 1);
        QVERIFY(QFileInfo::exists(transaction + QStringLiteral("/update.zip")));

        startApplication();
        QVERIFY(waitFor([&] { return extraction().isEmpty() && !QFileInfo::exists(transaction); }, 15000));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
        QVERIFY(QFileInfo::exists(m_staged));
    }

    void recoverBetweenTheRenames()
    {
        // Only a file system without the exchange leaves the target empty between two renames.
        m_environment.insert(QStringLiteral("ORVEX_UPDATE_TEST_NO_EXCHANGE"), QStringLiteral("1"));
        const QString transaction = newTransaction();
        // The exit code is compared only after the variable is removed. A failing QCOMPARE returns
        // at once and would leave the setting in place for later tests.
        const int exitCode = crashAt(transaction, QStringLiteral("installingAside"), QStringLiteral("relaunch"));
        m_environment.remove(QStringLiteral("ORVEX_UPDATE_TEST_NO_EXCHANGE"));
        QCOMPARE(exitCode, -1);
        // The empty target proves that the kill fell between the two renames.
        QVERIFY(!QFileInfo::exists(m_target));
        QCOMPARE(run({QStringLiteral("--recover"), transaction}), 0);
        // The old bundle had already been moved, so putting it back counts as "rolledBack". When
        // the target was never touched, as in the next test, the outcome is "cancelled".
        QCOMPARE(state(resultFile()), QStringLiteral("rolledBack"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
    }

    void recoverUntouchedTargetWhileTheApplicationRuns()
    {
        // Applications that do not acknowledge their launch, which would settle the journal by themselves.
        m_environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"), QStringLiteral("1"));
        const QString transaction = newTransaction();
        QCOMPARE(crashAt(transaction, QStringLiteral("prepared"), QStringLiteral("relaunch")), -1);
        // Recovery must work with the application running: at "prepared" the new bundle lies only
        // at the stage path, so nothing has to be moved under the running process.
        startApplication();
        m_environment.remove(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"));
        const QString stage = journalOf(transaction).value(QStringLiteral("stage")).toString();
        QVERIFY(QFileInfo::exists(stage));
        QCOMPARE(run({QStringLiteral("--recover"), transaction}), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("cancelled"));
        QVERIFY(!QFileInfo::exists(stage));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
    }

    void recoverRefusals_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("backup gone, awaitingHealth") << "backup gone" << 1;
        QTest::newRow("new version still running") << "running" << 1;
        QTest::newRow("aside folder taken") << "aside" << 1;
        QTest::newRow("trailing slash") << "slash" << 2;
        QTest::newRow("linked transaction folder") << "link" << 2;
    }
    void recoverRefusals()
    {
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        // A relaunched version that never reports healthy and keeps running: "recoveryRequired", backup kept.
        const QString transaction = newTransaction();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"), QStringLiteral("1"));
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_HEALTH_POLLS"), QStringLiteral("20"));
        // The extra environment goes to the update program. It reports failure with 1, although
        // the new version stays at the target.
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("relaunch"), QStringLiteral("quit"), extra), 1);
        QCOMPARE(state(resultFile()), QStringLiteral("recoveryRequired"));
        QJsonObject journal = journalOf(transaction);
        const QString backup = journal.value(QStringLiteral("backup")).toString();
        QString folder = transaction;
        // Only the "running" row keeps the new version alive. In the others a live process could
        // cause the refusal and hide the fault under test.
        if (fault != QLatin1String("running"))
            killApplicationsOf(m_target);
        if (fault == QLatin1String("backup gone")) {
            QVERIFY(macupdate::removeTree(backup));
            // The install ended in "recoveryRequired", so the state is set back by hand to get a
            // journal that still waits for health while its backup is gone.
            journal.insert(QStringLiteral("state"), QStringLiteral("awaitingHealth"));
            QVERIFY(macupdate::writeJSON(transaction + QStringLiteral("/transaction.json"), journal));
        } else if (fault == QLatin1String("aside")) {
            // Takes the name that is formed from the journal's id, so recovery finds the place for
            // the failed version occupied.
            QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Applications/.orvex-failed-")
                                  + journal.value(QStringLiteral("id")).toString()));
        } else if (fault == QLatin1String("slash")) {
            folder += QLatin1Char('/');
        } else if (fault == QLatin1String("link")) {
            // A symbolic link leads to the same journal, so only the form of the path differs from
            // an accepted call.
            folder = QDir(root()).filePath(QStringLiteral("linked"));
            QVERIFY(QFile::link(transaction, folder));
        }
        // Read after the fault is in place, since the "backup gone" row rewrites the state itself.
        // The comparison below then shows that the refused command wrote nothing.
        const QString stateBefore = journalOf(transaction).value(QStringLiteral("state")).toString();
        QCOMPARE(run({QStringLiteral("--recover"), folder}), exitCode);
        QCOMPARE(journalOf(transaction).value(QStringLiteral("state")).toString(), stateBefore);
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
    }

    // Installs cut short at every step: killed at a named step (between the two journal writes of a state
    // among them), or meeting a full disk at one journal write; with the atomic exchange and with the two
    // renames of file systems without it. Every row must leave a complete application at the target (except
    // between the two renames, where only the exchange can promise that), a journal that the next start of the
    // application settles (or, where named, "--recover"), no leftovers once a following install has run, and
    // that install succeeding.
    void crashMatrix_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("crash");
        QTest::addColumn<QString>("failWrite");
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<QString>("settledBy"); // "start" or "--recover"
        // Exactly one of crash and failWrite is filled, and the empty one selects the wording of
        // the row name. "relaunch, kill at movedIn" and "relaunch, two renames, kill at movedIn"
        // stay distinct because the name mentions the missing exchange.
        const auto row = [](const QString &mode, const QString &crash, const QString &failWrite, bool exchange,
                            const QString &settledBy) {
            const QString what = crash.isEmpty() ? QStringLiteral("full disk at ") + failWrite : QStringLiteral("kill at ") + crash;
            QTest::newRow(qPrintable(mode + (exchange ? QString() : QStringLiteral(", two renames")) + QStringLiteral(", ") + what))
                << mode << crash << failWrite << exchange << settledBy;
        };
        const QString start = QStringLiteral("start");
        // Eleven steps in two modes give 22 rows. With the 5 relaunch rows, 1 quit row, 3 rename
        // rows and 12 full-disk rows below, the matrix has 43.
        for (const QString &mode : {QStringLiteral("relaunch"), QStringLiteral("quit")}) {
            // At "installing" nothing has moved yet: the previous version starts and recovery settles it.
            for (const char *step : {"unpacking", "unpacked", "between:prepared", "prepared", "waiting",
                                        "between:backingUp", "backingUp", "between:installing", "installing",
                                        "exchanged", "movedIn"})
                row(mode, QLatin1String(step), QString(), true, start);
        }
        // These steps belong to relaunch mode, where the program itself waits for the new version.
        // Quit mode ends in "awaitingLaunch" instead and so gets its own row.
        for (const char *step : {"between:awaitingHealth", "awaitingHealth", "healthWait", "between:completed", "completed"})
            row(QStringLiteral("relaunch"), QLatin1String(step), QString(), true, start);
        row(QStringLiteral("quit"), QStringLiteral("between:awaitingLaunch"), QString(), true, start);
        // Without the exchange the target stands empty between the two renames; "--recover" restores it.
        row(QStringLiteral("relaunch"), QStringLiteral("movedAside"), QString(), false, QStringLiteral("--recover"));
        row(QStringLiteral("relaunch"), QStringLiteral("installingAside"), QString(), false, QStringLiteral("--recover"));
        row(QStringLiteral("relaunch"), QStringLiteral("movedIn"), QString(), false, start);
        for (const QString &file : {QStringLiteral("transaction.json"), QStringLiteral("result.json")}) {
            // Each state is tried against both files, giving values such as
            // "transaction.json:prepared:1".
            for (const char *state : {"prepared", "backingUp", "installing", "awaitingHealth", "completed"})
                row(QStringLiteral("relaunch"), QString(), file + QLatin1Char(':') + QLatin1String(state) + QStringLiteral(":1"), true, start);
            row(QStringLiteral("quit"), QString(), file + QStringLiteral(":awaitingLaunch:1"), true, start);
        }
    }
    void crashMatrix()
    {
        QFETCH(QString, mode);
        QFETCH(QString, crash);
        QFETCH(QString, failWrite);
        QFETCH(bool, exchange);
        QFETCH(QString, settledBy);
        const QString transaction = newTransaction();
        QProcessEnvironment extra;
        if (!crash.isEmpty())
            extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_CRASH_AT"), crash);
        if (!failWrite.isEmpty())
            extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_FAIL_WRITE"), failWrite);
        if (!exchange)
            extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_NO_EXCHANGE"), QStringLiteral("1"));
        // To die while waiting, the program must find the application still running.
        const QString afterReady = crash == QLatin1String("waiting") ? QStringLiteral("stay") : QStringLiteral("quit");
        const int exitCode = install(transaction, startApplication(), mode, afterReady, extra);
        // -1 proves that the kill took place; a misspelt step name would let the install finish
        // and the row would test nothing. Full-disk rows have no fixed exit code, so theirs is not
        // compared.
        if (!crash.isEmpty())
            QCOMPARE(exitCode, -1);
        stopApplications();
        killApplicationsOf(m_target);

        // (1) A complete application at the target.
        const QString atTarget = sealedBuild(m_target);
        if (settledBy != QLatin1String("--recover"))
            QVERIFY2(!atTarget.isEmpty(), "no complete application at the target");

        // (2) Settled by the next start of the application (which starts the update program's completion or
        // recovery itself), by "--recover", or by the next install.
        const QStringList finals{QStringLiteral("completed"), QStringLiteral("cancelled"), QStringLiteral("rolledBack")};
        // A missing result file counts as nothing open. The row then skips the settling below and
        // is held to build 186.
        const bool open = QFileInfo::exists(resultFile()) && !finals.contains(state(resultFile()));
        QString settled = open ? QStringLiteral("open") : state(resultFile());
        if (open && settledBy == QLatin1String("start")) {
            startApplication();
            QVERIFY2(waitFor([&] { return finals.contains(state(resultFile())); }, 15000),
                     qPrintable(QStringLiteral("the next start left the journal ") + state(resultFile())));
            settled = state(resultFile());
            // The final state can be on disk before the lock is free. Going on at once could stop
            // the update program while it is still working.
            QVERIFY(waitFor([&] { return lockFree(); }, 15000));
        } else if (open && settledBy == QLatin1String("--recover")) {
            QCOMPARE(run({QStringLiteral("--recover"), transaction}), 0);
            settled = state(resultFile());
        }
        // Killed at "completed" before the previous bundle went: the next start removes it.
        const QString backup = journalOf(transaction).value(QStringLiteral("backup")).toString();
        // The result is already final here, so the block above may have been skipped and the
        // application not yet started. Only "completed" makes the backup superfluous.
        const bool backupLeft = settledBy == QLatin1String("start") && state(resultFile()) == QLatin1String("completed")
            && QFileInfo::exists(backup);
        if (backupLeft) {
            startApplication();
            QVERIFY2(waitFor([&] { return !QFileInfo::exists(backup); }, 15000), "the next start left the previous bundle");
            QVERIFY(waitFor([&] { return lockFree(); }, 15000));
        }
        stopApplications();
        killApplicationsOf(m_target);
        const QString build = sealedBuild(m_target);
        // From here on the rows killed between the renames must have a complete bundle too. 210 is
        // right only for "completed"; "cancelled" and "rolledBack" both mean 186.
        QVERIFY(!build.isEmpty());
        if (settled == QLatin1String("completed"))
            QCOMPARE(build, QStringLiteral("210"));
        else if (settled != QLatin1String("open"))
            QCOMPARE(build, QStringLiteral("186"));

        // (3) A following install succeeds, settles what is still open and removes every leftover.
        nextReleaseAfter(build);
        const QString next = newTransaction();
        QCOMPARE(install(next, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("awaitingLaunch"));
        QCOMPARE(sealedBuild(m_target), m_nextBuild);
        if (QFileInfo::exists(transaction + QStringLiteral("/transaction.json")))
            QVERIFY(finals.contains(state(transaction + QStringLiteral("/transaction.json"))));
        const QString nextBackup = QStringLiteral(".orvex-backup-")
            + macupdate::readJSON(resultFile())->value(QStringLiteral("id")).toString();
        // The list is exact and in name order, so any forgotten extraction, stage or aside folder
        // fails the row. The new backup belongs there, because a quit-mode install keeps it until
        // the new version has been launched. A further permanent file would have to be added in
        // its sorted place.
        QCOMPARE(QDir(m_home + QStringLiteral("/Applications")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{nextBackup, QStringLiteral(".orvex-run-Orvex.app.lock"), QStringLiteral(".orvex-update.lock"),
                              QStringLiteral("Orvex.app")}));
        QCOMPARE(QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QFileInfo(next).fileName()});

        // Each arg() fills the lowest remaining placeholder, so the order of the calls is the
        // order of the columns. Negative widths pad on the right, and "renames " carries a blank
        // to match the length of "exchange".
        m_matrix << QStringLiteral("| %1 | %2 | %3 | at target: %4 | settled by %5: %6 | next install ok |")
                        .arg(mode, -8)
                        .arg(exchange ? QStringLiteral("exchange") : QStringLiteral("renames "))
                        .arg(crash.isEmpty() ? QStringLiteral("ENOSPC ") + failWrite : QStringLiteral("kill ") + crash, -36)
                        .arg(atTarget.isEmpty() ? QStringLiteral("none") : atTarget)
                        .arg(open || backupLeft ? settledBy : QStringLiteral("-"), -9)
                        .arg(open ? settled : backupLeft ? QStringLiteral("previous bundle removed") : QStringLiteral("nothing open"));
    }

    // "--recover" killed at each of its own steps leaves a complete application or an empty target with the
    // backup intact, and running it again finishes.
    void recoverInterrupted_data()
    {
        QTest::addColumn<QString>("installCrash");
        QTest::addColumn<QString>("recoverCrash");
        QTest::addColumn<bool>("exchange");
        QTest::newRow("after the exchange, at its move aside") << "movedIn" << "recoverExchanged" << true;
        QTest::newRow("old bundle still at the stage path") << "exchanged" << "recoverExchanged" << true;
        QTest::newRow("two renames, at its first move") << "movedIn" << "recoverAside" << false;
        QTest::newRow("two renames, restored, journal unwritten") << "movedIn" << "recoverRestored" << false;
        QTest::newRow("empty target, restored, journal unwritten") << "installingAside" << "recoverRestored" << false;
    }
    void recoverInterrupted()
    {
        QFETCH(QString, installCrash);
        QFETCH(QString, recoverCrash);
        QFETCH(bool, exchange);
        QProcessEnvironment extra;
        // Kept in the environment for the install and both recoveries, so all three runs see the
        // same kind of file system.
        if (!exchange)
            extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_NO_EXCHANGE"), QStringLiteral("1"));
        const QString transaction = newTransaction();
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_CRASH_AT"), installCrash);
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("quit"), QStringLiteral("quit"), extra), -1);
        stopApplications();
        // Replaces the install's crash step under the same key, so the recovery dies at its own
        // step.
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_CRASH_AT"), recoverCrash);
        QCOMPARE(run({QStringLiteral("--recover"), transaction}, extra), -1);
        // Without this the second recovery would be told to die at the same step again.
        extra.remove(QStringLiteral("ORVEX_UPDATE_TEST_CRASH_AT"));
        // Only the exchange promises an occupied target at every moment. With two renames the
        // killed recovery may leave it empty, so nothing is checked until the second run.
        if (exchange)
            QVERIFY(!sealedBuild(m_target).isEmpty());
        QCOMPARE(run({QStringLiteral("--recover"), transaction}, extra), 0);
        QVERIFY(finals().contains(state(resultFile())));
        // Whichever final state was reached, the previous version must be back; this rules out a
        // "completed" that kept 210.
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
    }
};

// Runs with an event loop but without a window system. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(UpdateRecoveryTest)
#include "tst_updaterecovery.moc"
