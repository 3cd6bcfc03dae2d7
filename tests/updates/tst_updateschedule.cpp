/*
 * Tests when the update service checks for a new version by itself and what it says about the last
 * install. Everything the service takes from outside is replaced: a frozen clock, an install
 * result held in globals, short timer lengths and an HTTPS test server as the feed. A typical test
 * prepares globals, settings and cache first, constructs a service, runs the event loop until a
 * named timer has fired and the service is quiet, then compares state, stored settings and the
 * server's request list. The wait and due rules are also tested directly as plain functions.
 */
#include "updates/updateservice.h"

#include "support/updatefixtures.h"
#include "support/updateserver.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcherBase>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <climits>
#include <tuple>

using updates::UpdateService;
using updateserver::Release;

namespace {

// The macro must expand to a string literal, because QStringLiteral accepts nothing else. The same
// folder goes to the helpers that write downloads, publish the feed and build the configuration,
// so what is signed and what is verified belong to one key pair.
const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
constexpr qint64 kNow = 1796083200; // 2026-12-01 00:00:00 UTC
// As a timer length in milliseconds this is about 24.8 days, so a timer set to it cannot fire
// during a test run.
constexpr int kNever = INT_MAX;

// The clock stands still, so a stored attempt time can be compared with kNow exactly, and a check
// stamped now is never due again however long the test takes.
QDateTime fixedNow()
{
    return QDateTime::fromSecsSinceEpoch(kNow, Qt::UTC);
}

// What the update program's result file says; each test sets it before constructing a service.
QString g_result;
// Identifies the install that the result belongs to. A completion already shown for one id is not
// shown again, so tests that need a fresh report choose their own id. init() does not reset the id
// or the build.
QString g_resultId = QStringLiteral("transaction-1");
// Build number of the release the result speaks of; 0 when a test does not tie the result to a
// release.
qint64 g_resultBuild = 0;

// Reads the globals at the moment of the call. A test can therefore change g_result while a
// service is alive, and the service's second look gets the new value.
updates::LastInstallResult currentResult()
{
    return {g_result, g_resultId, g_resultBuild};
}

// All three arguments are plain ints, so their order matters: report, tick, startup. For example
// timings(kNever, 20, kNever) lets just the periodic tick run, every 20 ms.
UpdateService::Timings timings(int reportMs, int tickMs, int startupMs)
{
    UpdateService::Timings timings;
    timings.reportMs = reportMs;
    timings.tickMs = tickMs;
    timings.startupMs = startupMs;
    return timings;
}

// Finds a timer by object name among the service's children, so these tests depend on the names
// given there as well as on the timers being children of the service.
QTimer *timerOf(const UpdateService &service, const char *name)
{
    return service.findChild<QTimer *>(QLatin1String(name));
}

// No background task of the service (cleanup, restore) and no check is left running.
bool quiet(const UpdateService &service)
{
    // A running background task is recognised by its future watcher being a child of the service.
    // This works as long as a watcher is deleted once its task has ended; one that stayed would
    // make the waits time out.
    return service.findChildren<QFutureWatcherBase *>().isEmpty() && service.state() != UpdateService::Checking;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another with _data added supplies
// its rows. The values in a row must match the column types exactly, hence the int() and qint64()
// casts in the tables.
class UpdateScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests; if a check in here fails, Qt Test runs none of them. The clock
    // and result source are process-wide, so they hold for each service constructed later.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        updateserver::isolate(m_dir.path());
        QString error;
        QVERIFY2(updateserver::startServer(&m_server, m_dir.path(), &error), qPrintable(error));
        macupdate::setClockForTesting(fixedNow);
        UpdateService::setLastResultSourceForTesting(currentResult);
    }

    // Takes out the process-wide replacements set by initTestCase() and restores default timings.
    void cleanupTestCase()
    {
        macupdate::setClockForTesting(nullptr);
        UpdateService::setLastResultSourceForTesting(nullptr);
        UpdateService::setTimingsForTesting(UpdateService::Timings());
    }

    // Runs before each test and again before each data row, so rows do not inherit cached
    // downloads or a result from the row before.
    void init()
    {
        updateserver::startOver(&m_server);
        g_result.clear();
        QDir(UpdateService::cacheRoot()).removeRecursively();
        QVERIFY(QDir().mkpath(UpdateService::cacheRoot()));
        // With all timers out of reach a new service does nothing by itself. A test that needs a
        // timer sets new timings before it constructs the service.
        UpdateService::setTimingsForTesting(timings(kNever, kNever, kNever));
    }

    void waitAfterLastAttempt_data()
    {
        QTest::addColumn<QVariant>("intervalMinutes");
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("wait");
        // An invalid QVariant means that the setting is absent, which gives the default of 360
        // minutes. A stored 0 is a different case and falls under the minimum.
        QTest::newRow("unset: six hours") << QVariant() << 0 << qint64(21600);
        QTest::newRow("10 minutes: raised to 30") << QVariant(10) << 0 << qint64(1800);
        QTest::newRow("0: raised to 30") << QVariant(0) << 0 << qint64(1800);
        QTest::newRow("negative: raised to 30") << QVariant(-5) << 0 << qint64(1800);
        // Text that is no number ends at the 30-minute minimum, not at the six-hour default used
        // for an absent setting.
        QTest::newRow("not a number: raised to 30") << QVariant(QStringLiteral("often")) << 0 << qint64(1800);
        QTest::newRow("30 minutes") << QVariant(30) << 0 << qint64(1800);
        QTest::newRow("31 minutes") << QVariant(31) << 0 << qint64(1860);
        QTest::newRow("720 minutes: 12 hours") << QVariant(720) << 0 << qint64(43200);
        QTest::newRow("stored as text") << QVariant(QStringLiteral("60")) << 0 << qint64(3600);
        // 2^62 minutes times 60 does not fit in 64 bits. The expected value divides before it
        // multiplies, which gives the largest multiple of 60 that fits, so the minutes have to be
        // limited before they are turned into seconds.
        QTest::newRow("huge: no overflow") << QVariant(qint64(1) << 62) << 0 << qint64(INT64_MAX / 60 * 60);
        QTest::newRow("huge negative: no overflow") << QVariant(-(qint64(1) << 62)) << 0 << qint64(1800);
        // The expected back-offs follow 300 s doubled per failure: 3 failures give 2400, 5 give
        // 9600. One failure gives 600 s, less than the 1800 s interval, and the longer of the two
        // wins.
        QTest::newRow("1 failure: back-off below interval") << QVariant(30) << 1 << qint64(1800);
        QTest::newRow("3 failures: 2400 s") << QVariant(30) << 3 << qint64(2400);
        QTest::newRow("5 failures: 9600 s") << QVariant(30) << 5 << qint64(9600);
        // The back-off of 9600 s does not shorten the chosen interval of 43200 s.
        QTest::newRow("5 failures under a longer interval") << QVariant(720) << 5 << qint64(43200);
        QTest::newRow("8 failures: 76800 s") << QVariant(30) << 8 << qint64(76800);
        // Growth stops at the 76800 s that eight failures reach. Unlimited doubling would give
        // about ten years at 20 failures.
        QTest::newRow("20 failures: capped") << QVariant(30) << 20 << qint64(76800);
        // The cap limits the back-off, not the interval: 2880 minutes are 172800 s and stay as
        // they are.
        QTest::newRow("20 failures, 2-day interval") << QVariant(2880) << 20 << qint64(172800);
    }

    void waitAfterLastAttempt()
    {
        QFETCH(QVariant, intervalMinutes);
        QFETCH(int, failures);
        QFETCH(qint64, wait);
        QCOMPARE(updates::scheduledCheckWait(intervalMinutes, failures), wait);
    }

    void dueAfterWait_data()
    {
        QTest::addColumn<qint64>("lastAttempt");
        QTest::addColumn<bool>("due");
        // An attempt time of 0 stands for no attempt so far, which is also what a missing setting
        // reads as.
        QTest::newRow("never attempted") << qint64(0) << true;
        // Against a wait of 1800 s, 1799 s elapsed is too early and 1800 s is due, so the limit
        // itself counts as over.
        QTest::newRow("a second short") << kNow - 1799 << false;
        QTest::newRow("exactly the wait") << kNow - 1800 << true;
        QTest::newRow("long ago") << kNow - 100000 << true;
        QTest::newRow("just now") << kNow << false;
        // A stamp ahead of the clock counts as due. Otherwise a clock that was once wrong would
        // block the checks until that time had passed.
        QTest::newRow("stamped in the future") << kNow + 86400 << true;
    }

    void dueAfterWait()
    {
        QFETCH(qint64, lastAttempt);
        QFETCH(bool, due);
        QCOMPARE(updates::scheduledCheckDue(kNow, lastAttempt, 1800), due);
    }

    void startupReportsLastInstall_data()
    {
        QTest::addColumn<QString>("result");
        // States travel through the tables as int and are cast back to State for the comparison,
        // so the tables do not need the enum to be a registered metatype.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("retryable");
        QTest::addColumn<QString>("action");
        // Each start is made after four failed attempts: a completed install ends their back-off, the report of a
        // rolled-back one adds nothing to it.
        QTest::newRow("completed") << "completed" << int(UpdateService::Completed)
                                   << QStringLiteral("Update completed / 更新完成") << 0 << QString() << false
                                   << QString();
        QTest::newRow("rolled back") << "rolledBack" << int(UpdateService::Failed) << "recovery: RolledBack" << 4
                                     << "RolledBack" << true << "Retry or download manually";
        QTest::newRow("recovery required")
            << "recoveryRequired" << int(UpdateService::ManualRequired)
            << QStringLiteral("Recovery required / 更新需要恢复") << 4 << "RecoveryRequired" << false
            << "Download manually";
        // The install is not confirmed yet, so nothing is reported and the failure count stays.
        QTest::newRow("awaiting health") << "awaitingHealth" << int(UpdateService::Idle) << QString() << 4
                                         << QString() << false << QString();
        QTest::newRow("no result") << QString() << int(UpdateService::Idle) << QString() << 4 << QString() << false
                                   << QString();
        // The result words are case-sensitive: a capital C makes this an unknown word, which is
        // treated like no result.
        QTest::newRow("unknown word") << "Completed" << int(UpdateService::Idle) << QString() << 4 << QString()
                                      << false << QString();
    }

    void startupReportsLastInstall()
    {
        QFETCH(QString, result);
        QFETCH(int, state);
        QFETCH(QString, status);
        QFETCH(int, failures);
        QFETCH(QString, code);
        QFETCH(bool, retryable);
        QFETCH(QString, action);
        g_result = result;
        // Stored before the service is constructed, because the count is compared right after the
        // constructor with no event loop in between.
        QSettings().setValue(QStringLiteral("updates/failures"), 4);
        UpdateService service(config(), nullptr);
        QCOMPARE(service.state(), UpdateService::State(state));
        QCOMPARE(service.statusText(), status);
        QCOMPARE(service.failureCount(), failures);
        // Also as the next start reads it.
        QCOMPARE(QSettings().value(QStringLiteral("updates/failures"), 0).toInt(), failures);
        QCOMPARE(service.error().code, code);
        QCOMPARE(service.error().kind, code.isEmpty() ? QString() : QStringLiteral("recovery"));
        QCOMPARE(service.error().retryable, retryable);
        QCOMPARE(service.error().build, qint64(0));
        QCOMPARE(service.error().action, action);
    }

    // A completion is shown at one start; a later start with the same result file stays Idle, a new
    // transaction's result is shown again. A rollback is shown at every start until the user has seen it. A
    // required recovery is shown at every start.
    void startupReportIsShownOnce_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("again");
        QTest::addColumn<int>("afterSeen");
        // The columns follow the starts in the test: first start, second start with the same id,
        // and a third one after reportSeen().
        QTest::newRow("completed") << "completed" << int(UpdateService::Completed) << int(UpdateService::Idle)
                                   << int(UpdateService::Idle);
        QTest::newRow("rolled back") << "rolledBack" << int(UpdateService::Failed) << int(UpdateService::Failed)
                                     << int(UpdateService::Idle);
        QTest::newRow("recovery required") << "recoveryRequired" << int(UpdateService::ManualRequired)
                                           << int(UpdateService::ManualRequired)
                                           << int(UpdateService::ManualRequired);
    }

    void startupReportIsShownOnce()
    {
        QFETCH(QString, result);
        QFETCH(int, first);
        QFETCH(int, again);
        QFETCH(int, afterSeen);
        g_result = result;
        g_resultId = QStringLiteral("transaction-a");
        // The service is a temporary that lives for this comparison, so what the next start knows
        // can come only from what was stored.
        QCOMPARE(UpdateService(config(), nullptr).state(), UpdateService::State(first));
        {
            UpdateService service(config(), nullptr);
            QCOMPARE(service.state(), UpdateService::State(again));
            // Called after the state was compared, so it affects the next start. For a rollback
            // the sequence is Failed, Failed, then Idle; a required recovery stays ManualRequired
            // even after this call.
            service.reportSeen();
        }
        QCOMPARE(UpdateService(config(), nullptr).state(), UpdateService::State(afterSeen));
        // A new id with the same result word counts as another install, so the first state is
        // expected again.
        g_resultId = QStringLiteral("transaction-b");
        QCOMPARE(UpdateService(config(), nullptr).state(), UpdateService::State(first));
        g_resultId = QStringLiteral("transaction-1");
    }

    // The completion confirmed after the start is reported once as well.
    void confirmedCompletionIsShownOnce()
    {
        UpdateService::setTimingsForTesting(timings(50, kNever, kNever));
        g_result = QStringLiteral("awaitingHealth");
        g_resultId = QStringLiteral("transaction-c");
        {
            UpdateService service(config(), nullptr);
            // The constructor has already read awaitingHealth. The report timer, 50 ms later,
            // calls the result source again and finds the completion.
            g_result = QStringLiteral("completed");
            QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Completed, 10000);
        }
        UpdateService later(config(), nullptr);
        // Waiting for the timer matters here: Idle straight after the constructor would not show
        // that the second look also keeps quiet about a completion already reported.
        QSignalSpy fired(timerOf(later, "updateReportTimer"), &QTimer::timeout);
        QVERIFY(fired.wait(10000));
        QCOMPARE(later.state(), UpdateService::Idle);
        g_resultId = QStringLiteral("transaction-1");
    }

    void secondLookAtResult_data()
    {
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<QString>("later");
        QTest::addColumn<int>("state");
        QTest::newRow("confirmed after start") << "awaitingHealth" << "completed" << int(UpdateService::Completed);
        QTest::newRow("still awaiting health") << "awaitingHealth" << "awaitingHealth" << int(UpdateService::Idle);
        QTest::newRow("no result, then completed") << QString() << "completed" << int(UpdateService::Completed);
        // The second look does not replace a failure that the start already reported, even if the
        // result now says completed.
        QTest::newRow("rolled back stays failed") << "rolledBack" << "completed" << int(UpdateService::Failed);
        // The second look reports nothing but a completion; a rollback that turns up this late is
        // left for the next start.
        QTest::newRow("rolled back later: not reported") << "awaitingHealth" << "rolledBack"
                                                          << int(UpdateService::Idle);
    }

    void secondLookAtResult()
    {
        QFETCH(QString, atStart);
        QFETCH(QString, later);
        QFETCH(int, state);
        UpdateService::setTimingsForTesting(timings(50, kNever, kNever));
        g_result = atStart;
        UpdateService service(config(), nullptr);
        // A QTimer fires only from the event loop, which has not run since the constructor, so the
        // spy cannot miss the timeout. When wait() returns, the service's directly connected slots
        // have run too.
        QSignalSpy fired(timerOf(service, "updateReportTimer"), &QTimer::timeout);
        g_result = later;
        QVERIFY(fired.wait(10000));
        QCOMPARE(service.state(), UpdateService::State(state));
        if (state == UpdateService::Completed)
            QCOMPARE(service.statusText(), QStringLiteral("Update completed / 更新完成"));
        // The report timer is single-shot: there is one second look, not a repeated one.
        QCOMPARE(timerOf(service, "updateReportTimer")->isActive(), false);
    }

    // After the relaunch, the start-up check finds this very version: the panel keeps saying what happened
    // ("Updated to …"), also when the completion was confirmed only after the second look at the result.
    void completionOutlastsTheStartupCheck_data()
    {
        QTest::addColumn<bool>("reportedFirst");
        QTest::newRow("confirmed before the check") << true;
        QTest::newRow("confirmed by the time the check ends") << false;
    }

    void completionOutlastsTheStartupCheck()
    {
        QFETCH(bool, reportedFirst);
        publishUpToDate();
        g_result = QStringLiteral("awaitingHealth");
        g_resultId = QStringLiteral("transaction-d");
        // In the first row the report comes after 20 ms and the check after 200 ms, which leaves
        // time to see Completed and attach the spy before the check starts. In the second row the
        // report timer never fires, so Completed must come from the start-up step or its check.
        UpdateService::setTimingsForTesting(timings(reportedFirst ? 20 : kNever, kNever, 200));
        UpdateService service(config(), nullptr);
        service.setInstalledProbe([] { return true; });
        g_result = QStringLiteral("completed");
        if (reportedFirst)
            QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Completed, 10000);
        QSignalSpy fired(timerOf(service, "updateStartupTimer"), &QTimer::timeout);
        QVERIFY(fired.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(quiet(service), 30000);
        // Shows that a check really ran. Without this, Completed could mean merely that nothing
        // had touched the state.
        QVERIFY(!m_server.requests().isEmpty());
        QCOMPARE(service.state(), UpdateService::Completed);
        QCOMPARE(service.statusText(), QStringLiteral("Update completed / 更新完成"));
        g_resultId = QStringLiteral("transaction-1");
    }

    // The five-second step: cleanup, then the cached restore, then an automatic check.
    void startupStep_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("autoCheck");
        QTest::addColumn<int>("state"); // set before the step; -1 leaves the start-up state
        QTest::addColumn<bool>("cleans");
        QTest::addColumn<bool>("checks");
        QTest::newRow("checks") << true << true << true << -1 << true << true;
        // A failed state does not stop the start-up check, whereas ManualRequired and Ready below
        // do; cleanup still runs for those two.
        QTest::newRow("after a failure") << true << true << true << int(UpdateService::Failed) << true << true;
        QTest::newRow("automatic checks off") << true << true << false << -1 << true << false;
        QTest::newRow("manual update required") << true << true << true << int(UpdateService::ManualRequired)
                                                << true << false;
        QTest::newRow("ready") << true << true << true << int(UpdateService::Ready) << true << false;
        // Without an installed app or a public key the step does nothing at all, so even the
        // outdated folder stays.
        QTest::newRow("not installed") << true << false << true << -1 << false << false;
        QTest::newRow("not enabled") << false << true << true << -1 << false << false;
    }

    void startupStep()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, installed);
        QFETCH(bool, autoCheck);
        QFETCH(int, state);
        QFETCH(bool, cleans);
        QFETCH(bool, checks);
        publishUpToDate();
        // A cached download of 0.1.0, older than the running version and without an archive.
        // Whether this folder disappears tells whether cleanup ran.
        const QString outdated = UpdateService::cacheRoot() + QStringLiteral("/outdated");
        Release old;
        old.version = QStringLiteral("0.1.0");
        QVERIFY(updateserver::writeDownload(outdated, old.bytes(), QString(), kKeyFolder));
        UpdateService::setAutoCheckEnabled(autoCheck);

        UpdateService::setTimingsForTesting(timings(kNever, kNever, 20));
        updates::UpdateConfig configuration = config();
        // An empty public key is how these tests make a service that is not enabled.
        if (!enabled)
            configuration.publicKey.clear();
        UpdateService service(configuration, nullptr);
        service.setInstalledProbe([installed] { return installed; });
        // Replaces the start-up state before the event loop runs, so the start-up step finds the
        // state given in the row.
        if (state >= 0)
            service.setState(UpdateService::State(state), QStringLiteral("before"));
        QSignalSpy fired(timerOf(service, "updateStartupTimer"), &QTimer::timeout);
        QVERIFY(fired.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(quiet(service), 30000);

        QCOMPARE(!QFileInfo::exists(outdated), cleans);
        // A check stamps its start with the frozen clock, so the stored value is exactly kNow;
        // with no check the setting is absent and reads as 0.
        QCOMPARE(QSettings().value(QStringLiteral("updates/lastAttempt")).toLongLong(), checks ? kNow : 0);
        QCOMPARE(m_server.requests().isEmpty(), !checks);
        if (checks)
            QCOMPARE(service.state(), UpdateService::UpToDate);
        else if (state >= 0)
            QCOMPARE(service.state(), UpdateService::State(state));
        QVERIFY(!timerOf(service, "updateStartupTimer")->isActive());
    }

    // A complete download from an earlier run is re-verified and offered without asking the feed.
    void startupAdoptsCachedDownload()
    {
        Release release;
        release.version = QStringLiteral("2.3.0");
        release.build = 230;
        const QString archive = m_dir.filePath(QStringLiteral("archives/2.3.0.zip"));
        // Receives the release by pointer, so release.bytes() is called only after it, when the
        // release is in its final form.
        QVERIFY(updateserver::makeArchive(m_dir.filePath(QStringLiteral("bundles")), archive, &release));
        const QString folder = UpdateService::cacheRoot() + QStringLiteral("/earlier");
        QVERIFY(updateserver::writeDownload(folder, release.bytes(), archive, kKeyFolder));
        updates::Manifest manifest;
        QString error;
        QVERIFY2(updates::Manifest::parse(release.bytes(), QStringLiteral("stable"), macupdate::platformKey(),
                                          &manifest, &error),
                 qPrintable(error));
        QString staged;
        // Unpacks the archive into the same folder beforehand, as an earlier run would have left
        // it. The service then finds the download, its signed manifest and the staged copy
        // together.
        QVERIFY2(updates::installer::stageWithKey(updatefixtures::publicKeyBase64(kKeyFolder),
                                                  folder + QStringLiteral("/download.part"), folder, manifest, &staged,
                                                  &error),
                 qPrintable(error));
        // The feed has an answer ready, so a check made by mistake would end as UpToDate and show
        // up in the request list instead of going unnoticed.
        publishUpToDate();

        UpdateService::setTimingsForTesting(timings(kNever, kNever, 20));
        UpdateService service(config(), nullptr);
        service.setInstalledProbe([] { return true; });
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Ready, 60000);
        QCOMPARE(service.manifest().version, QStringLiteral("2.3.0"));
        QCOMPARE(service.downloadDir(), folder);
        QVERIFY(m_server.requests().isEmpty());
    }

    // The report of a rolled-back install stays until the user has seen it: the start-up step neither adopts the
    // downloaded copy of that release nor checks, and the next start shows the report again. Once it has been
    // seen, the automatic checks hold that release back; a manual check offers it.
    void rollbackReportStaysUntilSeen()
    {
        Release release;
        release.version = QStringLiteral("2.3.0");
        release.build = 230;
        const QString archive = m_dir.filePath(QStringLiteral("archives/2.3.0.zip"));
        QVERIFY(updateserver::makeArchive(m_dir.filePath(QStringLiteral("bundles")), archive, &release));
        const QString folder = UpdateService::cacheRoot() + QStringLiteral("/rolled-back");
        QVERIFY(updateserver::writeDownload(folder, release.bytes(), archive, kKeyFolder));
        updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        g_result = QStringLiteral("rolledBack");
        g_resultId = QStringLiteral("transaction-r");
        // Ties the rollback to the release on offer: the feed, the cached download and the result
        // all carry build 230.
        g_resultBuild = release.build;
        // A failing QVERIFY or QCOMPARE returns from the test at once. The guard puts the globals
        // back on that path as well, so later tests do not start with this id and build.
        auto restore = qScopeGuard([] {
            g_resultId = QStringLiteral("transaction-1");
            g_resultBuild = 0;
        });

        // Both the start-up step and the ticks run, since either of them could start a check or
        // replace the report.
        UpdateService::setTimingsForTesting(timings(kNever, 20, 20));
        {
            UpdateService service(config(), nullptr);
            service.setInstalledProbe([] { return true; });
            QSignalSpy started(timerOf(service, "updateStartupTimer"), &QTimer::timeout);
            QSignalSpy ticks(timerOf(service, "updateTickTimer"), &QTimer::timeout);
            QVERIFY(started.wait(10000));
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(quiet(service), 30000);
            QCOMPARE(service.state(), UpdateService::Failed);
            QCOMPARE(service.error().code, QStringLiteral("RolledBack"));
            QVERIFY(m_server.requests().isEmpty());
            // The download of the rolled-back release is never installed by itself: its room is freed.
            QVERIFY(!QFileInfo::exists(folder));
        }

        // The timers are off from here on, so checks come only from the explicit calls below.
        UpdateService::setTimingsForTesting(timings(kNever, kNever, kNever));
        {
            UpdateService again(config(), nullptr);
            QCOMPARE(again.state(), UpdateService::Failed);
            again.reportSeen();
        }
        UpdateService later(config(), nullptr);
        later.setInstalledProbe([] { return false; }); // a manual check stops at Available
        QCOMPARE(later.state(), UpdateService::Idle);
        // An automatic check: the feed does offer build 230, but as the release that was rolled
        // back it is passed over and the result is UpToDate.
        later.check(false);
        QTRY_VERIFY_WITH_TIMEOUT(later.state() != UpdateService::Checking, 30000);
        QCOMPARE(later.state(), UpdateService::UpToDate);
        // A manual check of the same feed no longer holds the release back, so the user can still
        // choose to try it again.
        later.check(true);
        QTRY_VERIFY_WITH_TIMEOUT(later.state() != UpdateService::Checking, 30000);
        QCOMPARE(later.state(), UpdateService::Available);
        QCOMPARE(later.manifest().build, release.build);
    }

    // The timed check: every tick looks whether a check is due and whether the state allows one.
    void tick_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QVariant>("intervalMinutes");
        QTest::addColumn<qint64>("sinceAttempt"); // -1: never attempted
        QTest::addColumn<bool>("autoCheck");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checks");
        const int idle = UpdateService::Idle;
        QTest::newRow("never attempted") << idle << 0 << QVariant() << qint64(-1) << true << true << true << true;
        QTest::newRow("default interval not over") << idle << 0 << QVariant() << qint64(21599) << true << true
                                                   << true << false;
        QTest::newRow("default interval over") << idle << 0 << QVariant() << qint64(21600) << true << true << true
                                               << true;
        // The setting of 10 minutes is raised to 30, so 1740 s, which is 29 minutes, is too early
        // and 1800 s is due.
        QTest::newRow("10 minutes waits 30: 29 over") << idle << 0 << QVariant(10) << qint64(1740) << true << true
                                                      << true << false;
        QTest::newRow("10 minutes waits 30: 30 over") << idle << 0 << QVariant(10) << qint64(1800) << true << true
                                                      << true << true;
        // Three failures make the wait 2400 s, longer than the 1800 s interval, so the two rows
        // sit one second either side of that limit.
        QTest::newRow("3 failures: 2399 s") << int(UpdateService::Failed) << 3 << QVariant(30) << qint64(2399) << true
                                            << true << true << false;
        QTest::newRow("3 failures: 2400 s") << int(UpdateService::Failed) << 3 << QVariant(30) << qint64(2400) << true
                                            << true << true << true;
        QTest::newRow("20 failures: 76799 s") << int(UpdateService::Failed) << 20 << QVariant(30) << qint64(76799)
                                              << true << true << true << false;
        QTest::newRow("20 failures: 76800 s") << int(UpdateService::Failed) << 20 << QVariant(30) << qint64(76800)
                                              << true << true << true << true;
        // Far longer than the default interval of 21600 s, so in the rows below the time is never
        // the reason for a missing check; the state or a switch decides.
        const qint64 old = 1000000;
        // make_tuple turns the name literals into const char *, so the tuples all have one type,
        // as the braced list requires.
        for (const auto &[name, state, allowed] : {
                 std::make_tuple("UpToDate", UpdateService::UpToDate, true),
                 std::make_tuple("Available", UpdateService::Available, true),
                 std::make_tuple("Completed", UpdateService::Completed, true),
                 std::make_tuple("Cancelled", UpdateService::Cancelled, true),
                 std::make_tuple("Downloading", UpdateService::Downloading, false),
                 std::make_tuple("Verifying", UpdateService::Verifying, false),
                 std::make_tuple("Ready", UpdateService::Ready, false),
                 std::make_tuple("ManualRequired", UpdateService::ManualRequired, false),
                 std::make_tuple("PreparingUpdate", UpdateService::PreparingUpdate, false),
             })
            QTest::newRow(name) << int(state) << 0 << QVariant() << old << true << true << true << allowed;
        QTest::newRow("automatic checks off") << idle << 0 << QVariant() << old << false << true << true << false;
        QTest::newRow("not installed") << idle << 0 << QVariant() << old << true << false << true << false;
        QTest::newRow("not enabled") << idle << 0 << QVariant() << old << true << true << false << false;
    }

    void tick()
    {
        QFETCH(int, state);
        QFETCH(int, failures);
        QFETCH(QVariant, intervalMinutes);
        QFETCH(qint64, sinceAttempt);
        QFETCH(bool, autoCheck);
        QFETCH(bool, installed);
        QFETCH(bool, enabled);
        QFETCH(bool, checks);
        publishUpToDate();
        QSettings settings;
        if (intervalMinutes.isValid())
            settings.setValue(QStringLiteral("updates/intervalMinutes"), intervalMinutes);
        // Kept for the final comparison: where no check is expected, the stored stamp must still
        // be this value.
        const qint64 lastAttempt = sinceAttempt < 0 ? 0 : kNow - sinceAttempt;
        if (sinceAttempt >= 0)
            settings.setValue(QStringLiteral("updates/lastAttempt"), lastAttempt);
        UpdateService::setAutoCheckEnabled(autoCheck);

        UpdateService::setTimingsForTesting(timings(kNever, 20, kNever));
        updates::UpdateConfig configuration = config();
        if (!enabled)
            configuration.publicKey.clear();
        UpdateService service(configuration, nullptr);
        service.setInstalledProbe([installed] { return installed; });
        // The failure count is built up through fail(), as real failures would do it. setState()
        // comes afterwards, so the state from the row is the one the ticks see.
        for (int i = 0; i < failures; ++i)
            service.fail(QStringLiteral("network"), QStringLiteral("NetworkOrSizeFailure"), true);
        service.setState(UpdateService::State(state), QStringLiteral("before"));

        QSignalSpy ticks(timerOf(service, "updateTickTimer"), &QTimer::timeout);
        // At least two ticks, so that a second one has the chance to start another check if the
        // first did not push the due time out.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(quiet(service), 30000);
        QCOMPARE(settings.value(QStringLiteral("updates/lastAttempt")).toLongLong(), checks ? kNow : lastAttempt);
        // One check per due time: the check it started pushed the next one out.
        QCOMPARE(m_server.requests().count(), checks ? 2 : 0); // the feed and its signature
        QCOMPARE(service.state(), checks ? UpdateService::UpToDate : UpdateService::State(state));
        QCOMPARE(service.failureCount(), checks ? 0 : failures);
    }

    // A successful check clears the back-off: the next due time is the plain interval again.
    void successfulCheckResetsBackOff()
    {
        publishUpToDate();
        QSettings settings;
        settings.setValue(QStringLiteral("updates/intervalMinutes"), 30);
        UpdateService::setTimingsForTesting(timings(kNever, 20, kNever));
        UpdateService service(config(), nullptr);
        service.setInstalledProbe([] { return true; });
        for (int i = 0; i < 3; ++i)
            service.fail(QStringLiteral("network"), QStringLiteral("NetworkOrSizeFailure"), true);
        // 1900 s lies between the two waits: too early for the 2400 s after three failures, but
        // past the plain 1800 s interval. The same stamp is used again after the successful check,
        // so the failure count alone makes the difference.
        settings.setValue(QStringLiteral("updates/lastAttempt"), kNow - 1900);
        QSignalSpy ticks(timerOf(service, "updateTickTimer"), &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, 10000);
        QVERIFY(m_server.requests().isEmpty()); // 2400 s after three failures

        // A manual check does not wait for the due time, so it can succeed while the back-off
        // still holds the ticks back.
        service.check(true);
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::UpToDate, 30000);
        QCOMPARE(service.failureCount(), 0);
        // Drops the requests of the manual check, so that the count at the end covers the timed
        // one alone.
        m_server.clearRequests();
        settings.setValue(QStringLiteral("updates/lastAttempt"), kNow - 1900);
        // The stamp moving to kNow shows that a tick has started a check. The service writes it
        // through its own QSettings object, and objects for the same store in one process see each
        // other's changes.
        QTRY_COMPARE_WITH_TIMEOUT(settings.value(QStringLiteral("updates/lastAttempt")).toLongLong(), kNow, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(quiet(service), 30000);
        QCOMPARE(m_server.requests().count(), 2);
    }

private:
    // Returns a fresh configuration each time, so a test can clear the key in its copy without
    // affecting others. The server must have been started, as its address is part of the result.
    updates::UpdateConfig config() const
    {
        return updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder);
    }

    // The feed offers the running version: a check ends up to date.
    void publishUpToDate()
    {
        Release running;
        running.version = QStringLiteral("0.1.24");
        updateserver::publish(&m_server, "/version.json", running.bytes(), kKeyFolder);
    }

    // Declared before the server, so it is destroyed after it: the server was started with this
    // folder's path, and the folder outlives it.
    QTemporaryDir m_dir;
    HttpsServer m_server;
};

// Creates a QCoreApplication and no GUI, which is enough for the event loop that the timers and
// spies need.
QTEST_GUILESS_MAIN(UpdateScheduleTest)
#include "tst_updateschedule.moc"
