// The update program end to end: the test build of OrvexUpdateHelper against sealed fixture bundles in a
// temporary home, with the stand-in application running from the installed bundle.
#include "updatehelper/archiveaudit.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/bundleseal.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/updaterroot.h"

#include "support/updatefixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
const QString kHelper = QStringLiteral(ORVEX_TEST_UPDATE_HELPER);
const QString kRecoveryRequired = QStringLiteral("RecoveryRequired: inspect previous transaction and retained backup");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(25);
    }
    return true;
}

QString state(const QString &jsonPath)
{
    const auto object = macupdate::readJSON(jsonPath);
    return object ? object->value(QStringLiteral("state")).toString() : QStringLiteral("<none>");
}

} // namespace

class UpdateProgramTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_home;
    QByteArray m_savedHome;
    QByteArray m_savedData;
    QString m_target;
    QString m_cache;
    QString m_staged;
    std::vector<std::unique_ptr<QProcess>> m_applications;
    QProcessEnvironment m_environment;

    QString root() const { return macupdate::updaterRoot(); }
    QString resultFile() const { return QDir(root()).filePath(QStringLiteral("result.json")); }

    static bool makeSealed(const QString &path, const QString &version, const QString &build)
    {
        updatefixtures::BundleSpec spec;
        spec.shortVersion = version;
        spec.bundleVersionXml = QStringLiteral("<string>%1</string>").arg(build);
        spec.program = readAll(QStringLiteral(ORVEX_FIXTURE_APPLICATION));
        if (!updatefixtures::makeBundle(path, spec))
            return false;
        const QString helpers = path + QStringLiteral("/Contents/Helpers");
        return QDir().mkpath(helpers) && QFile::copy(kHelper, helpers + QStringLiteral("/OrvexUpdateHelper"))
            && macupdate::writeSeal(path);
    }

    // The sealed build at a path, empty when nothing intact is there.
    static QString sealedBuild(const QString &path)
    {
        return macupdate::signedBundle(path, QString(), QString(), QString(), QString()) ? macupdate::bundleBuild(path)
                                                                                         : QString();
    }

    void killApplicationsOf(const QString &bundle)
    {
        for (const auto &application : macupdate::running(bundle))
            ::kill(pid_t(application.processIdentifier), SIGKILL);
        waitFor([&] { return macupdate::running(bundle).isEmpty(); }, 5000);
    }

    qint64 startApplication(const QString &bundle = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_STAY"), QStringLiteral("1"));
        process->setProcessEnvironment(environment);
        process->start((bundle.isEmpty() ? m_target : bundle) + QStringLiteral("/Contents/MacOS/Orvex"), QStringList());
        if (!process->waitForStarted())
            return 0;
        const qint64 pid = process->processId();
        m_applications.push_back(std::move(process));
        return pid;
    }

    void stopApplications()
    {
        for (auto &process : m_applications) {
            process->kill();
            process->waitForFinished();
        }
        m_applications.clear();
    }

    QString newTransaction()
    {
        const QString folder = QDir(root()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        return folder;
    }

    QStringList installArguments(const QString &transaction, qint64 pid, const QString &mode = QStringLiteral("relaunch"))
    {
        QStringList arguments{m_target, m_staged, QString::number(pid), QStringLiteral("1.4.0"),
                              QStringLiteral("210"), transaction, QString()};
        if (!mode.isEmpty())
            arguments << mode;
        return arguments;
    }

    // Runs the program to its end and returns its exit code (-1 when it crashed or hung).
    int run(const QStringList &arguments, const QProcessEnvironment &extra = QProcessEnvironment(),
            QByteArray *output = nullptr)
    {
        QProcess helper;
        QProcessEnvironment environment = m_environment;
        for (const QString &key : extra.keys())
            environment.insert(key, extra.value(key));
        helper.setProcessEnvironment(environment);
        helper.start(kHelper, arguments);
        if (!helper.waitForFinished(120000) || helper.exitStatus() != QProcess::NormalExit)
            return -1;
        if (output)
            *output = helper.readAllStandardOutput();
        return helper.exitCode();
    }

    // An install the way the application drives it: the program starts, answers "ready", and the application
    // then quits (unless told to keep running or to write "cancel").
    int install(const QString &transaction, qint64 pid, const QString &mode, const QString &afterReady,
                const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcess helper;
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_STAY"), QStringLiteral("1"));
        for (const QString &key : extra.keys())
            environment.insert(key, extra.value(key));
        helper.setProcessEnvironment(environment);
        helper.start(kHelper, installArguments(transaction, pid, mode));
        const QDir dir(transaction);
        waitFor([&] {
            return helper.state() == QProcess::NotRunning || dir.exists(QStringLiteral("ready"))
                || dir.exists(QStringLiteral("failed"));
        }, 60000);
        if (dir.exists(QStringLiteral("ready"))) {
            if (afterReady == QLatin1String("cancel"))
                writeAll(dir.filePath(QStringLiteral("cancel")), QByteArray());
            else if (afterReady == QLatin1String("quit"))
                stopApplications();
        }
        if (!helper.waitForFinished(120000) || helper.exitStatus() != QProcess::NormalExit)
            return -1;
        return helper.exitCode();
    }

    QString failure(const QString &transaction) const
    {
        const auto failed = macupdate::readJSON(QDir(transaction).filePath(QStringLiteral("failed")));
        return failed ? failed->value(QStringLiteral("error")).toString() : QString();
    }

private slots:
    void initTestCase()
    {
        m_home = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Applications")));
        ::chmod(QFile::encodeName(m_home + QStringLiteral("/Applications")).constData(), 0755);
        m_savedHome = qgetenv("HOME");
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", m_home.toUtf8());
        qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("ORVEX_UPDATE_TEST_HEALTH_POLLS"), QStringLiteral("60"));
        m_target = m_home + QStringLiteral("/Applications/Orvex.app");

        // The new version, published and staged in a cache folder as the download leaves it.
        m_cache = m_home + QStringLiteral("/cache");
        const QString source = m_dir.filePath(QStringLiteral("source/Orvex.app"));
        QVERIFY(makeSealed(source, QStringLiteral("1.4.0"), QStringLiteral("210")));
        QVERIFY(updatefixtures::publishRelease(source, m_cache, QStringLiteral("1.4.0"), 210, macupdate::platformKey(),
                                               kKeyFolder));
        QVERIFY(macupdate::extractZip(m_cache + QStringLiteral("/download.part"), m_cache));
        m_staged = m_cache + QStringLiteral("/Orvex.app");
        QCOMPARE(sealedBuild(m_staged), QStringLiteral("210"));
    }

    void init()
    {
        // A fresh installed version and updater root for every case.
        stopApplications();
        killApplicationsOf(m_target);
        const QDir applications(m_home + QStringLiteral("/Applications"));
        for (const QString &name : applications.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System))
            macupdate::removeTree(applications.filePath(name));
        QDir(root()).removeRecursively();
        QVERIFY(QDir().mkpath(root()));
        QVERIFY(makeSealed(m_target, QStringLiteral("0.1.24"), QStringLiteral("186")));
    }

    void cleanupTestCase()
    {
        stopApplications();
        killApplicationsOf(m_target);
        qputenv("HOME", m_savedHome);
        qputenv("XDG_DATA_HOME", m_savedData);
    }

    void publicKeyPrintsTheTestKey()
    {
        QByteArray output;
        QCOMPARE(run({QStringLiteral("--public-key")}, {}, &output), 0);
        QCOMPARE(output, updatefixtures::publicKeyBase64(kKeyFolder).trimmed() + '\n');
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown word") << QStringList{"--install"};
        QTest::newRow("public key with an argument") << QStringList{"--public-key", "x"};
        QTest::newRow("audit without archive") << QStringList{"--audit-zip"};
        QTest::newRow("unknown word with two") << QStringList{"--audit", "x"};
        QTest::newRow("unknown word with three") << QStringList{"--complete", "x", "1"};
        QTest::newRow("unknown word with five") << QStringList{"--verify", "a", "b", "c", "d"};
        QTest::newRow("four arguments") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("six arguments") << QStringList{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("nine arguments") << QStringList{"a", "b", "c", "d", "e", "f", "g", "relaunch", "i"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QCOMPARE(run(arguments), 2);
    }

    void eighthWordOtherThanTheModes()
    {
        const QString transaction = newTransaction();
        QCOMPARE(run(installArguments(transaction, startApplication(), QStringLiteral("later"))), 2);
        QVERIFY(QDir(transaction).isEmpty());
    }

    void verifyCommands()
    {
        QCOMPARE(run({QStringLiteral("--audit-zip"), m_cache + QStringLiteral("/download.part")}), 0);
        QCOMPARE(run({QStringLiteral("--verify-bundle"), m_staged, QString(), QStringLiteral("1.4.0"), QStringLiteral("210")}), 0);
        QCOMPARE(run({QStringLiteral("--verify-bundle"), m_staged, QString(), QStringLiteral("1.4.0"), QStringLiteral("211")}), 1);
        const QStringList verify{QStringLiteral("--verify-update"), m_cache + QStringLiteral("/download.part"),
                                 m_cache + QStringLiteral("/manifest.json"), m_cache + QStringLiteral("/manifest.json.sig"),
                                 kKeyFolder + QStringLiteral("/public.b64"), QStringLiteral("1.4.0"), QStringLiteral("210")};
        QCOMPARE(run(verify), 0);
        QStringList missingKey = verify;
        missingKey[4] = m_home + QStringLiteral("/no-key");
        QCOMPARE(run(missingKey), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("code");
        QTest::newRow("team argument") << "team" << "TransactionPathRejected";
        QTest::newRow("transaction folder through a link") << "linked folder" << "TransactionPathRejected";
        QTest::newRow("transaction folder deeper") << "deeper folder" << "TransactionPathRejected";
        QTest::newRow("untrusted target") << "target in Downloads" << "TargetNotWritableOrUntrusted";
        QTest::newRow("installed bundle changed") << "installed changed" << "InstalledBundleInvalid";
        QTest::newRow("staged version differs") << "other version" << "PreviewBundleInvalid";
        QTest::newRow("equal build") << "installed 210" << "DowngradeRejected";
        QTest::newRow("lock held") << "lock held" << "Busy";
        QTest::newRow("result recoveryRequired") << "result recoveryRequired" << kRecoveryRequired;
        QTest::newRow("result awaitingLaunch") << "result awaitingLaunch" << kRecoveryRequired;
        QTest::newRow("result without state") << "result without state" << kRecoveryRequired;
        QTest::newRow("process outside the target") << "foreign process" << "ProcessIdentityMismatch";
        QTest::newRow("process of another user") << "other user" << "ProcessIdentityMismatch";
        QTest::newRow("two instances") << "two instances" << "ProcessIdentityMismatch";
        QTest::newRow("tampered archive") << "tampered archive" << "UpdateAuthenticationFailed";
    }
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, code);
        QString transaction = newTransaction();
        qint64 pid = startApplication();
        QVERIFY(pid > 0);
        QStringList arguments = installArguments(transaction, pid);
        QString failedIn = transaction;
        int lock = -1;
        std::unique_ptr<QProcess> stranger;
        if (change == QLatin1String("team")) {
            arguments[6] = QStringLiteral("TEAM123456");
        } else if (change == QLatin1String("linked folder")) {
            arguments[5] = QDir(root()).filePath(QStringLiteral("linked"));
            QVERIFY(QFile::link(transaction, arguments[5]));
        } else if (change == QLatin1String("deeper folder")) {
            arguments[5] = transaction + QStringLiteral("/inner");
            QVERIFY(QDir().mkpath(arguments[5]));
            failedIn = arguments[5];
        } else if (change == QLatin1String("target in Downloads")) {
            arguments[0] = m_home + QStringLiteral("/Downloads/Orvex.app");
            if (!QFileInfo::exists(arguments[0]))
                QVERIFY(makeSealed(arguments[0], QStringLiteral("0.1.24"), QStringLiteral("186")));
        } else if (change == QLatin1String("installed changed")) {
            QVERIFY(writeAll(m_target + QStringLiteral("/Contents/Resources/notes.txt"), "changed"));
        } else if (change == QLatin1String("other version")) {
            arguments[3] = QStringLiteral("1.4.1");
        } else if (change == QLatin1String("installed 210")) {
            stopApplications();
            QVERIFY(macupdate::removeTree(m_target));
            QVERIFY(makeSealed(m_target, QStringLiteral("1.4.0"), QStringLiteral("210")));
            arguments[2] = QString::number(startApplication());
        } else if (change == QLatin1String("lock held")) {
            lock = ::open(QFile::encodeName(m_home + QStringLiteral("/Applications/.orvex-update.lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
        } else if (change.startsWith(QLatin1String("result "))) {
            QJsonObject result{{QStringLiteral("target"), m_target}};
            if (change != QLatin1String("result without state"))
                result.insert(QStringLiteral("state"), change.mid(7));
            QVERIFY(macupdate::writeJSON(resultFile(), result));
        } else if (change == QLatin1String("foreign process")) {
            arguments[2] = QString::number(QCoreApplication::applicationPid());
        } else if (change == QLatin1String("other user")) {
            stranger = std::make_unique<QProcess>();
            stranger->start(QStringLiteral("/usr/bin/setpriv"),
                            {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                             QStringLiteral("--clear-groups"), m_target + QStringLiteral("/Contents/MacOS/Orvex")});
            QVERIFY(stranger->waitForStarted());
            stopApplications();
            QVERIFY(waitFor([&] { return macupdate::running(m_target).size() == 1; }, 5000));
            arguments[2] = QString::number(macupdate::running(m_target).first().processIdentifier);
        } else if (change == QLatin1String("two instances")) {
            QVERIFY(startApplication() > 0);
        } else if (change == QLatin1String("tampered archive")) {
            const QString copy = m_home + QStringLiteral("/cache-tampered");
            QDir().mkpath(copy);
            for (const QString &name : {QStringLiteral("download.part"), QStringLiteral("manifest.json"),
                                        QStringLiteral("manifest.json.sig")}) {
                QFile::remove(copy + QLatin1Char('/') + name);
                QVERIFY(QFile::copy(m_cache + QLatin1Char('/') + name, copy + QLatin1Char('/') + name));
            }
            QFile archive(copy + QStringLiteral("/download.part"));
            QVERIFY(archive.open(QIODevice::Append));
            archive.write("x");
            archive.close();
            if (!QFileInfo::exists(copy + QStringLiteral("/Orvex.app")))
                QVERIFY(macupdate::extractZip(m_cache + QStringLiteral("/download.part"), copy));
            arguments[1] = copy + QStringLiteral("/Orvex.app");
        }
        const QString before = sealedBuild(m_target);
        const int exitCode = run(arguments);
        if (lock >= 0)
            ::close(lock);
        if (stranger) {
            stranger->kill();
            stranger->waitForFinished();
        }
        QCOMPARE(exitCode, 1);
        QCOMPARE(failure(failedIn), code);
        QVERIFY(!QFileInfo::exists(transaction + QStringLiteral("/transaction.json")));
        QCOMPARE(sealedBuild(m_target), before);
        QVERIFY(!QFileInfo::exists(transaction + QStringLiteral("/ready")));
    }

    void relaunchInstallCompletes()
    {
        const QString transaction = newTransaction();
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("relaunch"), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
        QCOMPARE(state(transaction + QStringLiteral("/transaction.json")), QStringLiteral("completed"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
        const auto journal = macupdate::readJSON(resultFile());
        QVERIFY(!QFileInfo::exists(journal->value(QStringLiteral("backup")).toString()));
        QVERIFY(!QFileInfo::exists(transaction + QStringLiteral("/update.zip")));
        QCOMPARE(macupdate::readJSON(transaction + QStringLiteral("/ready"))->value(QStringLiteral("id")).toString(),
                 journal->value(QStringLiteral("id")).toString());
        QCOMPARE(macupdate::running(m_target).size(), 1); // the new version runs
    }

    void sevenArgumentsInstallInRelaunchMode()
    {
        const QString transaction = newTransaction();
        QCOMPARE(install(transaction, startApplication(), QString(), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("completed"));
    }

    void resultThatIsNotJsonAllowsAnInstall()
    {
        QVERIFY(writeAll(resultFile(), "not json"));
        const QString transaction = newTransaction();
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("awaitingLaunch"));
    }

    void quitInstallCompletesAtTheNextStart()
    {
        const QString transaction = newTransaction();
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("quit"), QStringLiteral("quit")), 0);
        QCOMPARE(state(resultFile()), QStringLiteral("awaitingLaunch"));
        QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
        const QString backup = macupdate::readJSON(resultFile())->value(QStringLiteral("backup")).toString();
        QCOMPARE(sealedBuild(backup), QStringLiteral("186"));
        QVERIFY(macupdate::running(m_target).isEmpty());
        // The user starts the new version: it writes its record and starts "--complete-install" itself.
        startApplication();
        QVERIFY(waitFor([&] { return state(resultFile()) == QLatin1String("completed"); }, 15000));
        QVERIFY(waitFor([&] { return !QFileInfo::exists(backup); }, 5000));
    }

    void calledOff_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel during the wait") << "cancel";
        QTest::newRow("application never quits") << "stay";
    }
    void calledOff()
    {
        QFETCH(QString, how);
        const QString transaction = newTransaction();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_EXIT_POLLS"), QStringLiteral("30"));
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("relaunch"), how, extra), 1);
        QCOMPARE(state(resultFile()), QStringLiteral("cancelled"));
        QVERIFY(failure(transaction).isEmpty());
        QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
        QVERIFY(!QFileInfo::exists(macupdate::readJSON(resultFile())->value(QStringLiteral("stage")).toString()));
    }

    void reusedProcessIdentifierCountsAsEnded()
    {
        // The application's identifier with another start time: the program must not wait for it.
        const QString transaction = newTransaction();
        const qint64 pid = startApplication();
        QProcess helper;
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("ORVEX_UPDATE_TEST_EXIT_POLLS"), QStringLiteral("600"));
        environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_STAY"), QStringLiteral("1"));
        helper.setProcessEnvironment(environment);
        helper.start(kHelper, installArguments(transaction, pid, QStringLiteral("quit")));
        QVERIFY(waitFor([&] { return QFileInfo::exists(transaction + QStringLiteral("/ready")); }, 60000));
        stopApplications();
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitCode(), 0);
    }

    void newVersionWithoutHealthRecord_data()
    {
        QTest::addColumn<bool>("keepsRunning");
        QTest::addColumn<QString>("finalState");
        QTest::newRow("exits: rolled back") << false << "rolledBack";
        QTest::newRow("keeps running: recovery required") << true << "recoveryRequired";
    }
    void newVersionWithoutHealthRecord()
    {
        QFETCH(bool, keepsRunning);
        QFETCH(QString, finalState);
        const QString transaction = newTransaction();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("ORVEX_FIXTURE_APP_NO_ACK"), QStringLiteral("1"));
        extra.insert(QStringLiteral("ORVEX_UPDATE_TEST_HEALTH_POLLS"), QStringLiteral("30"));
        if (!keepsRunning)
            extra.insert(QStringLiteral("ORVEX_FIXTURE_APP_STAY"), QStringLiteral("0"));
        QCOMPARE(install(transaction, startApplication(), QStringLiteral("relaunch"), QStringLiteral("quit"), extra), 1);
        QCOMPARE(state(resultFile()), finalState);
        const auto journal = *macupdate::readJSON(resultFile());
        const QString backup = journal.value(QStringLiteral("backup")).toString();
        const QString failedBundle = journal.value(QStringLiteral("stage")).toString() + QStringLiteral("-failed");
        if (keepsRunning) {
            QCOMPARE(sealedBuild(m_target), QStringLiteral("210"));
            QCOMPARE(sealedBuild(backup), QStringLiteral("186"));
        } else {
            QCOMPARE(sealedBuild(m_target), QStringLiteral("186"));
            QCOMPARE(sealedBuild(failedBundle), QStringLiteral("210"));
            QVERIFY(!QFileInfo::exists(backup));
            // The previous version was started again.
            QVERIFY(waitFor([&] { return !macupdate::running(m_target).isEmpty(); }, 5000));
        }
    }
};

QTEST_GUILESS_MAIN(UpdateProgramTest)
#include "tst_updateprogram.moc"
