#include "updates/updateservice.h"

#include "support/updatefixtures.h"
#include "support/updateserver.h"
#include "support/updateuitesthelpers.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"
#include "updatehelper/updaterroot.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using updates::UpdateService;
using updateserver::Release;

Q_DECLARE_METATYPE(UpdateService::State)

namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
const QString kReady = QStringLiteral("Ready / 已就绪");

QDateTime fortyDaysLater()
{
    return QDateTime::currentDateTimeUtc().addDays(40);
}

// The transaction folders the update program was started in.
QStringList transactions()
{
    QStringList folders;
    for (const QFileInfo &entry :
         QDir(macupdate::updaterRoot()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders << entry.absoluteFilePath();
    return folders;
}

// The arguments the stand-in update program was started with.
QStringList startArguments(const QString &transaction)
{
    QFile file(QDir(transaction).filePath(QStringLiteral("arguments.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("arguments")).toArray())
        arguments << value.toString();
    return arguments;
}

} // namespace

class UpdateInstallTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    HttpsServer m_server;
    QString m_home;
    QString m_bundle;       // the installed fixture bundle whose update program is the hand-over stand-in
    QString m_archive;
    QString m_download;     // the cache folder of the staged release
    Release m_release;
    QString m_calls;        // p: may exit asked, s: session saved, c: session cleared
    QString m_answers;      // the windows' answers to the may-exit question, in order; missing ones are yes
    int m_quits = 0;

    updates::UpdateConfig config() const
    {
        return updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder);
    }

    // The release as a finished download leaves it in the cache, staged.
    bool placeDownload()
    {
        m_download = QDir(UpdateService::cacheRoot()).filePath(QStringLiteral("release"));
        if (QFileInfo::exists(m_download + QStringLiteral("/Orvex.app")))
            return true;
        QDir(m_download).removeRecursively();
        updates::Manifest manifest;
        QString error;
        QString staged;
        return updateserver::writeDownload(m_download, m_release.bytes(), m_archive, kKeyFolder)
            && updates::Manifest::parse(m_release.bytes(), QStringLiteral("stable"), macupdate::platformKey(),
                                        &manifest, &error)
            && updates::installer::stageWithKey(updatefixtures::publicKeyBase64(kKeyFolder),
                                                m_download + QStringLiteral("/download.part"), m_download, manifest,
                                                &staged, &error);
    }

    // A service of an installed copy whose hooks are recorded and whose quit is counted.
    std::unique_ptr<UpdateService> makeService()
    {
        auto service = std::make_unique<UpdateService>(config(), nullptr);
        service->setInstalledProbe([] { return true; });
        const QString bundle = m_bundle;
        service->setHelperLauncher([bundle](const QString &staged, const updates::Manifest &manifest, bool relaunch,
                                            QString *error, QString *transaction) {
            return updates::installer::launchHelperFrom(bundle, QCoreApplication::applicationPid(), staged, manifest,
                                                        relaunch, error, transaction);
        });
        service->setQuitHandler([this] { ++m_quits; });
        service->m_prepareExit = [this] {
            const bool yes = m_answers.isEmpty() || m_answers.at(0) != QLatin1Char('n');
            if (!m_answers.isEmpty())
                m_answers.remove(0, 1);
            m_calls += QLatin1Char('p');
            return yes;
        };
        service->m_saveSession = [this] { m_calls += QLatin1Char('s'); };
        service->m_clearSession = [this] { m_calls += QLatin1Char('c'); };
        return service;
    }

    // A service in Ready with the cached release adopted.
    std::unique_ptr<UpdateService> readyService()
    {
        if (!placeDownload())
            return nullptr;
        auto service = makeService();
        if (!service->restoreCachedUpdate(true, false, true)
            || !QTest::qWaitFor([&service] { return service->state() != UpdateService::Verifying; }, 60000)
            || service->state() != UpdateService::Ready)
            return nullptr;
        return service;
    }

    // A service whose check offers the release: Available, nothing downloaded in this run.
    std::unique_ptr<UpdateService> availableService()
    {
        updateserver::publish(&m_server, "/version.json", m_release.bytes(), kKeyFolder);
        auto service = makeService();
        service->setInstalledProbe([] { return false; }); // the check stops at Available
        service->check(true);
        if (!QTest::qWaitFor([&service] { return service->state() != UpdateService::Checking; }, 30000)
            || service->state() != UpdateService::Available)
            return nullptr;
        service->setInstalledProbe([] { return true; });
        return service;
    }

    // Lets the worker's completion and a quit scheduled by it run.
    static void settle(UpdateService *service)
    {
        QTRY_VERIFY_WITH_TIMEOUT(service->state() != UpdateService::PreparingUpdate, 30000);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString base = QFileInfo(m_dir.path()).canonicalFilePath();
        updateserver::isolate(base);
        m_home = base + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Applications")));
        qputenv("HOME", m_home.toUtf8());
        qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
        QString error;
        QVERIFY2(updateserver::startServer(&m_server, base, &error), qPrintable(error));
        UpdateService::Timings timings;
        timings.startupMs = 3600000;
        timings.tickMs = 3600000;
        UpdateService::setTimingsForTesting(timings);

        m_bundle = m_home + QStringLiteral("/Applications/Orvex.app");
        QVERIFY(updateserver::makeInstalledBundle(m_bundle, R"({"distribution":"direct","updateEnabled":true})",
                                                  QStringLiteral("186"), QStringLiteral(ORVEX_HANDSHAKE_PROGRAM)));
        // Anything fetched comes from the loopback server.
        m_release.assetUrl = m_server.url(QStringLiteral("/Orvex-2.1.0.zip")).toString();
        m_archive = base + QStringLiteral("/Orvex-2.1.0.zip");
        QVERIFY(updateserver::makeArchive(base + QStringLiteral("/bundles"), m_archive, &m_release));
    }

    void init()
    {
        QSettings settings;
        settings.clear();
        settings.sync();
        m_server.clearRoutes();
        m_calls.clear();
        m_answers.clear();
        m_quits = 0;
        qputenv("ORVEX_HANDSHAKE_ANSWER", "ready");
    }

    void cleanup()
    {
        macupdate::setClockForTesting(nullptr);
        qunsetenv("ORVEX_HANDSHAKE_DELAY_MS");
        QDir(macupdate::updaterRoot()).removeRecursively();
    }

    // Every path of an install with the windows' answers, the update program's answer and the hooks it calls.
    void installPaths_data()
    {
        QTest::addColumn<bool>("relaunch");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QByteArray>("handshake");
        QTest::addColumn<UpdateService::State>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("quits");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("calledOff");

        const QString restarting = QStringLiteral("Restarting / 正在重启");
        const QString quitting = QStringLiteral("Quitting after update / 更新后退出");
        const QString failed = QStringLiteral("install: HelperHandshakeFailed");
        QTest::newRow("relaunch, ready, windows agree twice")
            << true << "yy" << QByteArray("ready") << UpdateService::Restarting << restarting << "pps" << 1 << true
            << false;
        QTest::newRow("quit mode, ready, windows agree twice")
            << false << "yy" << QByteArray("ready") << UpdateService::QuittingAfterUpdate << quitting << "pcp" << 1
            << true << false;
        QTest::newRow("relaunch, windows refuse at the start")
            << true << "n" << QByteArray("ready") << UpdateService::Ready << kReady << "p" << 0 << false << false;
        QTest::newRow("quit mode, windows refuse at the start")
            << false << "n" << QByteArray("ready") << UpdateService::Ready << kReady << "p" << 0 << false << false;
        QTest::newRow("relaunch, windows refuse once the update program is ready")
            << true << "yn" << QByteArray("ready") << UpdateService::Ready << kReady << "ppc" << 0 << true << true;
        QTest::newRow("quit mode, windows refuse once the update program is ready")
            << false << "yn" << QByteArray("ready") << UpdateService::Ready << kReady << "pcpc" << 0 << true << true;
        QTest::newRow("relaunch, update program failed")
            << true << "y" << QByteArray("failed") << UpdateService::Failed << failed << "pc" << 0 << true << true;
        QTest::newRow("quit mode, update program failed: the program still quits")
            << false << "y" << QByteArray("failed") << UpdateService::Failed << failed << "pc" << 1 << true << true;
    }
    void installPaths()
    {
        QFETCH(bool, relaunch);
        QFETCH(QString, answers);
        QFETCH(QByteArray, handshake);
        QFETCH(UpdateService::State, state);
        QFETCH(QString, status);
        QFETCH(QString, calls);
        QFETCH(int, quits);
        QFETCH(bool, started);
        QFETCH(bool, calledOff);
        qputenv("ORVEX_HANDSHAKE_ANSWER", handshake);
        auto service = readyService();
        QVERIFY(service);
        m_answers = answers;
        QSignalSpy changes(service.get(), &UpdateService::changed);

        service->installWithPolicy(relaunch);
        settle(service.get());

        QCOMPARE(service->state(), state);
        QCOMPARE(service->statusText(), status);
        QCOMPARE(m_calls, calls);
        QCOMPARE(m_quits, quits);
        const QStringList folders = transactions();
        QCOMPARE(folders.size(), started ? 1 : 0);
        if (started) {
            const QStringList arguments = startArguments(folders.first());
            QCOMPARE(arguments.value(1), service->stagedBundle());
            QCOMPARE(arguments.value(7), relaunch ? QStringLiteral("relaunch") : QStringLiteral("quit"));
            QCOMPARE(QFileInfo::exists(folders.first() + QStringLiteral("/cancel")), calledOff);
            QVERIFY(changes.size() >= 3); // PreparingExit, PreparingUpdate, then the outcome
        }
        if (state == UpdateService::Failed) {
            QCOMPARE(service->error().kind, QStringLiteral("install"));
            QVERIFY(service->error().retryable);
        }
        // Nothing of the download goes: a failed or refused install can be retried without a new download.
        QVERIFY(QFileInfo::exists(service->stagedBundle()));
        QVERIFY(QFileInfo::exists(m_download + QStringLiteral("/download.part")));
    }

    // The update program refuses the release because its build is not above the installed one: that never
    // changes, so the release goes with its download (not kept for a retry), and it is not fetched again by
    // itself.
    void downgradeRefusalDropsTheRelease()
    {
        qputenv("ORVEX_HANDSHAKE_ANSWER", "failed");
        qputenv("ORVEX_HANDSHAKE_ERROR", R"({"error":"DowngradeRejected"})");
        auto unset = qScopeGuard([] { qunsetenv("ORVEX_HANDSHAKE_ERROR"); });
        auto service = readyService();
        QVERIFY(service);
        const QByteArray manifest = updateuitest::readAll(m_download + QStringLiteral("/manifest.json"));
        QVERIFY(!manifest.isEmpty());
        service->install();
        settle(service.get());
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, QStringLiteral("DowngradeRejected"));
        QVERIFY(!service->error().retryable);
        QVERIFY(service->stagedBundle().isEmpty());
        QVERIFY(!QFileInfo::exists(m_download));

        // The same signed release offered again by the feed: the download is refused before a byte is fetched.
        service.reset();
        m_server.clearRequests();
        updateserver::publish(&m_server, "/version.json", manifest, kKeyFolder);
        auto again = makeService();
        again->setInstalledProbe([] { return false; }); // the check stops at Available
        again->check(true);
        QTRY_VERIFY_WITH_TIMEOUT(again->state() != UpdateService::Checking, 30000);
        QCOMPARE(again->state(), UpdateService::Available);
        again->setInstalledProbe([] { return true; });
        again->download();
        QCOMPARE(again->state(), UpdateService::Failed);
        QCOMPARE(again->error().code, QStringLiteral("DowngradeRejected"));
        for (const HttpsServer::Request &request : m_server.requests())
            QVERIFY2(!request.path.endsWith(".zip"), request.path.constData());
    }

    void installRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<UpdateService::State>("state");
        QTest::addColumn<QString>("code");
        QTest::newRow("expired release") << "expired" << UpdateService::Failed << "ManifestExpired";
        QTest::newRow("copy that cannot update itself") << "not installed" << UpdateService::Failed << "NotInstalled";
        QTest::newRow("no may-exit hook") << "no hook" << UpdateService::Ready << QString();
        QTest::newRow("not Ready") << "cancelled" << UpdateService::Cancelled << QString();
    }
    void installRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(UpdateService::State, state);
        QFETCH(QString, code);
        auto service = readyService();
        QVERIFY(service);
        if (situation == QLatin1String("expired"))
            macupdate::setClockForTesting(fortyDaysLater);
        else if (situation == QLatin1String("not installed"))
            service->setInstalledProbe([] { return false; });
        else if (situation == QLatin1String("no hook"))
            service->m_prepareExit = nullptr;
        else
            service->cancel();

        service->install();
        settle(service.get());
        QCOMPARE(service->state(), state);
        QCOMPARE(service->error().code, code);
        if (!code.isEmpty())
            QCOMPARE(service->error().retryable, code == QLatin1String("ManifestExpired"));
        QCOMPARE(m_calls, QString());
        QVERIFY(transactions().isEmpty());
        QCOMPARE(m_quits, 0);
    }

    // Another copy's update program holds the folder while it waits for the copies to end (this one included):
    // an install here starts no update program of its own, and one that answers "Busy" (it took the folder
    // after this copy looked) is no failure: the state stays Ready, nothing is counted for the back-off, and the
    // install is offered again once the folder is free.
    void installWhileAnotherInstallWaits_data()
    {
        QTest::addColumn<bool>("folderHeld");
        QTest::newRow("the folder is held") << true;
        QTest::newRow("the update program answers Busy") << false;
    }
    void installWhileAnotherInstallWaits()
    {
        QFETCH(bool, folderHeld);
        auto service = readyService();
        QVERIFY(service);
        const QString bundle = m_bundle;
        service->setInstallElsewhereProbe([bundle] { return updates::installer::installHeldAt(bundle); });
        // The other copy's update program is another process; this copy's own hold on the folder (its clean-up)
        // is not another install.
        std::unique_ptr<updatefixtures::LockHolder> otherInstall;
        if (folderHeld) {
            otherInstall = std::make_unique<updatefixtures::LockHolder>(
                QFileInfo(m_bundle).path() + QStringLiteral("/.orvex-update.lock"), QStringList{QStringLiteral("600")});
            QVERIFY(otherInstall->held());
        } else {
            qputenv("ORVEX_HANDSHAKE_ANSWER", "failed");
            qputenv("ORVEX_HANDSHAKE_ERROR", R"({"error":"Busy"})");
        }
        auto unset = qScopeGuard([] { qunsetenv("ORVEX_HANDSHAKE_ERROR"); });
        QSignalSpy changed(service.get(), &UpdateService::changed);
        for (int attempt = 0; attempt < 2; ++attempt) {
            service->install();
            settle(service.get());
            QCOMPARE(service->state(), UpdateService::Ready);
            QCOMPARE(service->error().code, QString());
            QCOMPARE(service->failureCount(), 0);
            QCOMPARE(m_quits, 0);
        }
        if (folderHeld) {
            QVERIFY(service->installWaitsElsewhere());
            QVERIFY(transactions().isEmpty());
            QCOMPARE(m_calls, QString());
            // The other install ends: this copy offers its own again.
            changed.clear();
            otherInstall->release();
            QTRY_VERIFY_WITH_TIMEOUT(!service->installWaitsElsewhere(), 10000);
            QVERIFY(!changed.isEmpty());
        }
    }

    // The windows refuse once the update program is ready (a task still runs): it is called off and lets the
    // folder go only when its next poll sees that. The user quits again at once: this copy's own update program
    // is no other copy's install to wait for, and the new one does not find the folder busy: the install is
    // handed over again and the program quits.
    void quitAgainRightAfterTheWindowsRefused()
    {
        qputenv("ORVEX_HANDSHAKE_ANSWER", "ready");
        qputenv("ORVEX_HANDSHAKE_HOLD_FOLDER", "1");
        auto unset = qScopeGuard([] { qunsetenv("ORVEX_HANDSHAKE_HOLD_FOLDER"); });
        auto service = readyService();
        QVERIFY(service);
        const QString bundle = m_bundle;
        service->setInstallElsewhereProbe([bundle] { return updates::installer::installHeldAt(bundle); });
        m_answers = QStringLiteral("yn");
        QVERIFY(!service->prepareForClose());
        settle(service.get());
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(transactions().size(), 1);
        QVERIFY(!service->installWaitsElsewhere());

        QVERIFY(!service->prepareForClose());
        settle(service.get());
        QCOMPARE(service->state(), UpdateService::QuittingAfterUpdate);
        QCOMPARE(service->error().code, QString());
        QCOMPARE(m_quits, 1);
        // The prepared update program is called off in turn and lets the folder go for the next test.
        service->abortPreparedInstall();
        QTRY_VERIFY_WITH_TIMEOUT(updates::installer::folderHoldAt(m_bundle) == updates::installer::FolderHold::Free,
                                 30000);
    }

    // While the update program is being prepared, every other command waits and every close is vetoed; the
    // hand-over then goes on and the program quits by itself.
    void closeDuringPreparation()
    {
        qputenv("ORVEX_HANDSHAKE_DELAY_MS", "1500");
        auto service = readyService();
        QVERIFY(service);
        QVERIFY(!service->prepareForClose()); // starts the quit-mode install
        QCOMPARE(service->state(), UpdateService::PreparingUpdate);
        QVERIFY(!service->prepareForClose());
        service->cancel();
        service->retry();
        service->install();
        service->check(true);
        QCOMPARE(service->state(), UpdateService::PreparingUpdate);
        settle(service.get());
        QCOMPARE(service->state(), UpdateService::QuittingAfterUpdate);
        QCOMPARE(m_quits, 1);
        QCOMPARE(m_calls, QStringLiteral("pcp"));
        QCOMPARE(transactions().size(), 1);
        QCOMPARE(startArguments(transactions().first()).value(7), QStringLiteral("quit"));
    }

    void prepareForClose_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<UpdateService::State>("state");
        QTest::newRow("nothing in hand") << "idle" << true << UpdateService::Idle;
        QTest::newRow("cancelled") << "cancelled" << true << UpdateService::Cancelled;
        QTest::newRow("Ready, install fails at once") << "not installed" << true << UpdateService::Failed;
        QTest::newRow("Ready, windows refuse") << "refuse" << false << UpdateService::Ready;
        QTest::newRow("Ready, the hand-over is prepared") << "ready" << false << UpdateService::PreparingUpdate;
        // Another copy's install waits for this one to end.
        QTest::newRow("Ready, another install waits") << "elsewhere" << true << UpdateService::Ready;
    }
    void prepareForClose()
    {
        QFETCH(QString, situation);
        QFETCH(bool, allowed);
        QFETCH(UpdateService::State, state);
        auto service = situation == QLatin1String("idle") ? makeService() : readyService();
        QVERIFY(service);
        if (situation == QLatin1String("cancelled"))
            service->cancel();
        else if (situation == QLatin1String("not installed"))
            service->setInstalledProbe([] { return false; });
        else if (situation == QLatin1String("refuse"))
            m_answers = QStringLiteral("n");
        else if (situation == QLatin1String("elsewhere"))
            service->setInstallElsewhereProbe([] { return true; });
        QCOMPARE(service->prepareForClose(), allowed);
        QCOMPARE(service->state(), state);
        settle(service.get());
        if (situation == QLatin1String("refuse")) {
            QCOMPARE(m_calls, QStringLiteral("p"));
            QVERIFY(QFileInfo::exists(service->stagedBundle()));
        }
    }

    // A close allowed after the hand-over was prepared is vetoed by a later check: the update program is told
    // not to proceed, the saved session goes, and the program keeps running.
    void abortPreparedInstall_data()
    {
        QTest::addColumn<bool>("relaunch");
        QTest::newRow("relaunch") << true;
        QTest::newRow("quit mode") << false;
    }
    void abortPreparedInstall()
    {
        QFETCH(bool, relaunch);
        auto service = readyService();
        QVERIFY(service);
        service->abortPreparedInstall(); // Ready: nothing prepared
        QCOMPARE(service->state(), UpdateService::Ready);
        bool allowed = false;
        connect(service.get(), &UpdateService::changed, service.get(), [&] {
            if (service->state() == UpdateService::Restarting
                || service->state() == UpdateService::QuittingAfterUpdate) {
                allowed = service->prepareForClose();
                const QString before = m_calls;
                service->abortPreparedInstall();
                m_calls = before + QLatin1Char('|') + m_calls.mid(before.size());
            }
        });
        service->installWithPolicy(relaunch);
        settle(service.get());
        QVERIFY(allowed);
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(service->statusText(), kReady);
        QCOMPARE(m_calls, relaunch ? QStringLiteral("pps|c") : QStringLiteral("pcp|c"));
        QCOMPARE(transactions().size(), 1);
        QVERIFY(QFileInfo::exists(transactions().first() + QStringLiteral("/cancel")));
        QCOMPARE(m_quits, 0);
        service->abortPreparedInstall(); // nothing prepared any more
        QCOMPARE(m_calls.count(QLatin1Char('c')), relaunch ? 1 : 2);
    }

    // The windows' answer can run a nested event loop in which the user cancels: the install stops there.
    void cancelWhileWindowsAreAsked()
    {
        auto service = readyService();
        QVERIFY(service);
        UpdateService *raw = service.get();
        service->m_prepareExit = [this, raw] {
            m_calls += QLatin1Char('p');
            raw->cancel();
            return true;
        };
        service->install();
        settle(raw);
        QCOMPARE(service->state(), UpdateService::Cancelled);
        QCOMPARE(m_calls, QStringLiteral("p"));
        QVERIFY(transactions().isEmpty());
    }

    // The update program's answer arrives after the service has moved on: it is dropped, and the update
    // program, ready to swap the bundle at the next exit, is called off.
    void staleResultIsDropped()
    {
        qputenv("ORVEX_HANDSHAKE_DELAY_MS", "800");
        auto service = readyService();
        QVERIFY(service);
        service->install();
        QCOMPARE(service->state(), UpdateService::PreparingUpdate);
        service->setState(UpdateService::Cancelled, QStringLiteral("Cancelled / 已取消"));
        QTRY_COMPARE_WITH_TIMEOUT(transactions().size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(transactions().first() + QStringLiteral("/ready")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(transactions().first() + QStringLiteral("/cancel")), 10000);
        QCoreApplication::processEvents();
        QCOMPARE(service->state(), UpdateService::Cancelled);
        QCOMPARE(m_calls, QStringLiteral("p"));
        QCOMPARE(m_quits, 0);
    }

    void retry_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("code");
        QTest::addColumn<UpdateService::State>("state");
        QTest::addColumn<QString>("calls");
        // An install failure reinstalls the staged bundle at once (the windows refuse here, so it stops in Ready).
        QTest::newRow("update program could not start") << "failed" << "HelperLaunchFailed" << UpdateService::Ready << "p";
        QTest::newRow("expired release") << "failed" << "ManifestExpired" << UpdateService::Ready << "p";
        // A code that names the bundle or an authentication problem: the update program refused the release, which
        // may have been corrected on the feed since; the feed is asked first.
        QTest::newRow("bundle code") << "failed" << "BundleIdentityMismatch" << UpdateService::Checking << "";
        QTest::newRow("authentication code") << "failed" << "AuthenticationFailed" << UpdateService::Checking << "";
        QTest::newRow("cancelled") << "cancelled" << QString() << UpdateService::Verifying << "";
        QTest::newRow("cancelled, nothing in the cache") << "cancelled, empty cache" << QString()
                                                         << UpdateService::Downloading << "";
        QTest::newRow("cancelled, release expired") << "cancelled, expired" << QString() << UpdateService::Checking << "";
        QTest::newRow("Ready: nothing to retry") << "ready" << QString() << UpdateService::Ready << "";
    }
    void retry()
    {
        QFETCH(QString, situation);
        QFETCH(QString, code);
        QFETCH(UpdateService::State, state);
        QFETCH(QString, calls);
        auto service = readyService();
        QVERIFY(service);
        m_answers = QStringLiteral("n");
        if (situation == QLatin1String("failed"))
            service->fail(QStringLiteral("install"), code, true);
        else if (situation.startsWith(QLatin1String("cancelled")))
            service->cancel();
        if (situation.endsWith(QLatin1String("empty cache")))
            QDir(m_download).removeRecursively();
        if (situation.endsWith(QLatin1String("expired")))
            macupdate::setClockForTesting(fortyDaysLater);
        QStringList statuses;
        connect(service.get(), &UpdateService::changed, service.get(),
                [&statuses, &service] { statuses << service->statusText(); });

        service->retry();
        QCOMPARE(service->state(), state);
        QCOMPARE(m_calls, calls);
        const bool offeredAgain = state == UpdateService::Verifying || state == UpdateService::Downloading;
        QCOMPARE(statuses.value(0) == QStringLiteral("Retry download / 重试下载"), offeredAgain);
        if (state == UpdateService::Verifying)
            QTRY_COMPARE_WITH_TIMEOUT(service->state(), UpdateService::Ready, 60000);
        // Once the retry has reached Ready, the failure it started from is gone from the record.
        if (service->state() == UpdateService::Ready)
            QCOMPARE(service->error().code, QString());
        service->cancel();
    }

    void cancel()
    {
        auto service = readyService();
        QVERIFY(service);
        service->cancel();
        QCOMPARE(service->state(), UpdateService::Cancelled);
        QCOMPARE(service->statusText(), QStringLiteral("Cancelled / 已取消"));
        QVERIFY(QFileInfo::exists(service->stagedBundle()));
    }

    void downloadAdoptsTheCachedCopy()
    {
        QVERIFY(placeDownload());
        auto service = availableService();
        QVERIFY(service);
        service->download();
        QCOMPARE(service->state(), UpdateService::Verifying);
        service->download(); // busy: nothing more
        QTRY_COMPARE_WITH_TIMEOUT(service->state(), UpdateService::Ready, 60000);
        QCOMPARE(service->stagedBundle(), m_download + QStringLiteral("/Orvex.app"));
        service->download(); // Ready: nothing to download
        QCOMPARE(service->state(), UpdateService::Ready);
    }

    void ignore_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("ignored");
        QTest::newRow("Ready") << "ready" << true;
        QTest::newRow("Available") << "available" << true;
        QTest::newRow("while the cached copy is verified") << "verifying" << false;
        QTest::newRow("Cancelled") << "cancelled" << false;
    }
    void ignore()
    {
        QFETCH(QString, situation);
        QFETCH(bool, ignored);
        QVERIFY(placeDownload());
        auto service = situation == QLatin1String("verifying") ? availableService() : readyService();
        QVERIFY(service);
        if (situation == QLatin1String("available")) {
            // The release in hand offered again, as after a failed download: its cache folder is known.
            service->setState(UpdateService::Available, QStringLiteral("Retry download / 重试下载"));
        } else if (situation == QLatin1String("verifying")) {
            service->download();
            QCOMPARE(service->state(), UpdateService::Verifying);
        } else if (situation == QLatin1String("cancelled")) {
            service->cancel();
        }
        const UpdateService::State before = service->state();
        service->ignore();
        const QString stored = QSettings().value(QStringLiteral("updates/ignoredVersion")).toString();
        QCOMPARE(stored, ignored ? m_release.version : QString());
        QCOMPARE(QFileInfo::exists(m_download), !ignored);
        if (ignored) {
            QCOMPARE(service->state(), UpdateService::UpToDate);
            QCOMPARE(service->statusText(), QStringLiteral("Version ignored / 已忽略此版本"));
            QVERIFY(service->stagedBundle().isEmpty());
        } else {
            QCOMPARE(service->state(), before);
        }
        QTRY_VERIFY_WITH_TIMEOUT(service->state() != UpdateService::Verifying, 60000);
    }

    void downloadPage_data()
    {
        QTest::addColumn<bool>("official");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("manifestPage");
        QTest::addColumn<QString>("page");
        const QString latest = QStringLiteral("https://releases.example/morlu/orvex-releases/releases/latest");
        const QString web = QStringLiteral("https://orvex.example/#download");
        const QString own = QStringLiteral("https://mirror.example/releases/2.1.0");
        QTest::newRow("official, github") << true << "github" << own << latest;
        QTest::newRow("official, website") << true << "website" << own << web;
        QTest::newRow("official, other value") << true << "gitlab" << own << web;
        QTest::newRow("other feed, release page") << false << "github" << own << own;
        QTest::newRow("other feed, no release page") << false << "website" << QString() << latest;
        QTest::newRow("other feed, page not on the web") << false << "website" << "file:///etc/passwd" << latest;
    }
    void downloadPage()
    {
        QFETCH(bool, official);
        QFETCH(QString, source);
        QFETCH(QString, manifestPage);
        QFETCH(QString, page);
        updates::UpdateConfig config;
        config.webHost = QStringLiteral("orvex.example");
        config.downloadHost = QStringLiteral("dl.orvex.example");
        config.releaseHost = QStringLiteral("releases.example");
        config.feedUrl = QUrl(official ? QStringLiteral("https://orvex.example/version.json")
                                       : QStringLiteral("https://mirror.example/version.json"));
        QCOMPARE(updates::downloadPageUrl(config, source, QUrl(manifestPage)), QUrl(page));
    }

    void downloadPageOfTheServiceIsTheReleasePage()
    {
        QVERIFY(placeDownload());
        auto service = readyService();
        QVERIFY(service);
        QCOMPARE(service->downloadPage(), QUrl(QStringLiteral("https://example.org/releases/2.1.0")));
    }
};

QTEST_GUILESS_MAIN(UpdateInstallTest)
#include "tst_updateinstall.moc"
