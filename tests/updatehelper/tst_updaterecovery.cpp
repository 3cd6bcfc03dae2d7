// The update program's recovery and completion commands, and installs killed at every step.
#include "updateprogramfixture.h"

class UpdateRecoveryTest : public UpdateProgramFixture {
    Q_OBJECT

private:
    QStringList m_matrix;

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
        if (install(*transaction, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")) != 0)
            return 0;
        m_environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"), QStringLiteral("1"));
        const qint64 pid = startApplication();
        m_environment.remove(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"));
        return pid;
    }

    void writeHealth(const QString &transaction, const QString &id, qint64 pid)
    {
        QVERIFY(macupdate::writeJSON(transaction + QStringLiteral("/health.json"),
                                     {{QStringLiteral("id"), id}, {QStringLiteral("build"), QStringLiteral("210")},
                                      {QStringLiteral("pid"), pid}}));
    }

private slots:
    void initTestCase() { setUpHome(); }
    void init() { freshInstall(); }
    void cleanupTestCase()
    {
        qInfo().noquote() << "\nCrash matrix\n" + m_matrix.join(QLatin1Char('\n'));
        tearDownHome();
    }

    void completeInstallTwice()
    {
        QString transaction;
        const qint64 pid = awaitingLaunch(&transaction);
        QVERIFY(pid > 0);
        const QString id = journalOf(transaction).value(QStringLiteral("id")).toString();
        const QString backup = journalOf(transaction).value(QStringLiteral("backup")).toString();
        writeHealth(transaction, id, pid);
        const QStringList arguments{QStringLiteral("--complete-install"), transaction, QString::number(pid)};
        QCOMPARE(run(arguments), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
        QVERIFY(!QFileInfo::exists(backup));
        // The second run finds the install completed and has nothing left to delete.
        QVERIFY(QDir().mkpath(backup));
        QCOMPARE(run(arguments), 0);
        QVERIFY(QFileInfo::exists(backup));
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
        writeHealth(transaction, fault == QLatin1String("other id") ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : id,
                    fault == QLatin1String("other pid") ? pid + 1 : pid);
        QStringList arguments{QStringLiteral("--complete-install"), transaction, QString::number(pid)};
        int expected = 1;
        if (fault == QLatin1String("pid 0")) {
            arguments[2] = QStringLiteral("0");
            writeHealth(transaction, id, 0);
        } else if (fault == QLatin1String("newer result")) {
            QJsonObject result = *macupdate::readJSON(resultFile());
            result.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            QVERIFY(macupdate::writeJSON(resultFile(), result));
        } else if (fault == QLatin1String("slash")) {
            arguments[1] += QLatin1Char('/');
            expected = 2;
        }
        QCOMPARE(run(arguments), expected);
        QCOMPARE(journalOf(transaction).value(QStringLiteral("state")).toString(), QStringLiteral("awaitingLaunch"));
        QCOMPARE(sealedBuild(journalOf(transaction).value(QStringLiteral("backup")).toString()), QStringLiteral("186"));
    }

    void recoverBetweenTheRenames()
    {
        const QString transaction = newTransaction();
        QCOMPARE(crashAt(transaction, QStringLiteral("installing"), QStringLiteral("relaunch")), -1);
        QVERIFY(!QFileInfo::exists(m_target));
        QCOMPARE(run({QStringLiteral("--recover"), transaction}), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("rolledBack"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
    }

    void recoverUntouchedTargetWhileTheApplicationRuns()
    {
        // Applications that do not acknowledge their launch, which would settle the journal by themselves.
        m_environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"), QStringLiteral("1"));
        const QString transaction = newTransaction();
        QCOMPARE(crashAt(transaction, QStringLiteral("prepared"), QStringLiteral("relaunch")), -1);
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
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("relaunch"), QStringLiteral("quit"), extra), 1);
        QCOMPARE(state(resultFile()), QStringLiteral("recoveryRequired"));
        QJsonObject journal = journalOf(transaction);
        const QString backup = journal.value(QStringLiteral("backup")).toString();
        QString folder = transaction;
        if (fault != QLatin1String("running"))
            killApplicationsOf(m_target);
        if (fault == QLatin1String("backup gone")) {
            QVERIFY(macupdate::removeTree(backup));
            journal.insert(QStringLiteral("state"), QStringLiteral("awaitingHealth"));
            QVERIFY(macupdate::writeJSON(transaction + QStringLiteral("/transaction.json"), journal));
        } else if (fault == QLatin1String("aside")) {
            QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Applications/.orvex-failed-")
                                  + journal.value(QStringLiteral("id")).toString()));
        } else if (fault == QLatin1String("slash")) {
            folder += QLatin1Char('/');
        } else if (fault == QLatin1String("link")) {
            folder = QDir(root()).filePath(QStringLiteral("linked"));
            QVERIFY(QFile::link(transaction, folder));
        }
        const QString stateBefore = journalOf(transaction).value(QStringLiteral("state")).toString();
        QCOMPARE(run({QStringLiteral("--recover"), folder}), exitCode);
        QCOMPARE(journalOf(transaction).value(QStringLiteral("state")).toString(), stateBefore);
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
    }

    void crashMatrix_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("mode");
        const QStringList relaunchSteps{"unpacked", "prepared", "waiting", "backingUp", "movedAside", "installing",
                                        "movedIn", "awaitingHealth", "healthWait", "completed"};
        for (const QString &step : relaunchSteps)
            QTest::newRow(qPrintable(QStringLiteral("relaunch, ") + step)) << step << "relaunch";
        const QStringList quitSteps{"unpacked", "prepared", "waiting", "backingUp", "movedAside", "installing", "movedIn"};
        for (const QString &step : quitSteps)
            QTest::newRow(qPrintable(QStringLiteral("quit, ") + step)) << step << "quit";
    }
    void crashMatrix()
    {
        QFETCH(QString, step);
        QFETCH(QString, mode);
        const QString transaction = newTransaction();
        QCOMPARE(crashAt(transaction, step, mode), -1);
        stopApplications();
        killApplicationsOf(m_target);

        // (1) An intact bundle, old or new, at the target or at the journal's backup or stage path.
        const QJsonObject journal = journalOf(transaction);
        QStringList intact;
        for (const QString &path : {m_target, journal.value(QStringLiteral("backup")).toString(),
                                    journal.value(QStringLiteral("stage")).toString()}) {
            if (!path.isEmpty() && !sealedBuild(path).isEmpty())
                intact << sealedBuild(path);
        }
        QVERIFY2(!intact.isEmpty(), "no intact bundle left");

        // (2) The next start of the application settles it, or "--recover" by hand when the target is empty.
        QString settledBy;
        if (QFileInfo::exists(m_target)) {
            settledBy = QStringLiteral("next start");
            startApplication();
        } else {
            settledBy = QStringLiteral("--recover");
            QCOMPARE(run({QStringLiteral("--recover"), transaction}), 0);
        }
        const QStringList finals{QStringLiteral("completed"), QStringLiteral("cancelled"), QStringLiteral("rolledBack")};
        const bool beforePrepared = journal.isEmpty();
        QVERIFY(waitFor([&] { return beforePrepared || finals.contains(state(resultFile())); }, 15000));
        const QString settled = state(resultFile());
        const QString expectedBuild = settled == QLatin1String("completed") ? QStringLiteral("210") : QStringLiteral("186");
        QCOMPARE(sealedBuild(m_target), expectedBuild);

        // (3) A following install succeeds.
        stopApplications();
        killApplicationsOf(m_target);
        nextReleaseAfter(expectedBuild);
        const QString next = newTransaction();
        QCOMPARE(install(next, startApplication(), QStringLiteral("relaunch"), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
        QCOMPARE(sealedBuild(m_target), m_nextBuild);

        m_matrix << QStringLiteral("| %1 | %2 | intact: %3 | settled by %4 | %5 | build %6 | next install ok |")
                        .arg(mode, -8)
                        .arg(step, -14)
                        .arg(intact.join(QLatin1Char('+')), -7)
                        .arg(settledBy, -10)
                        .arg(settled, -10)
                        .arg(expectedBuild);
    }
};

QTEST_GUILESS_MAIN(UpdateRecoveryTest)
#include "tst_updaterecovery.moc"
