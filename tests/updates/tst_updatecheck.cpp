/*
 * Checks of the update feed run here against an HTTPS server that lives in the test's own process,
 * so client and server both advance only while the event loop turns, inside the QTRY_ macros and
 * qWait. A test puts a manifest and its signature on the server, builds an UpdateService for that
 * address, calls check() and reads back the state, status text, error, failure count and stored
 * settings. The server, the settings and the replaced clock are shared between tests, and init()
 * starts the server over before each test and each data row. Some tests call setState(), fail() or
 * request() directly to reach a situation without playing out a whole update.
 */
#include "updates/updateservice.h"

#include "support/updateserver.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"

#include <QJsonArray>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using updates::UpdateService;
using updateserver::Release;

namespace {

// The same folder is given to publish() and sign() for signing and to config() for the service, so
// a signature made here is one the service accepts.
const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
// The clock stands still at this moment, which lets the tests compare stored times for equality
// and place an expiry exactly one second in the past.
const QDateTime kNow(QDate(2031, 3, 2), QTime(10, 30), Qt::UTC);

QDateTime fixedNow()
{
    return kNow;
}

// The running system's version as a minimum that equals it, and one major version above it.
QString systemVersion()
{
    // A bare major version gets a minor part, so "14" becomes "14.0" while "14.5" stays as it is.
    const QString version = QSysInfo::productVersion();
    return version.contains(QLatin1Char('.')) ? version : version + QStringLiteral(".0");
}

QString aboveSystemVersion()
{
    // Only the major part counts: "14.5" gives 14, then 15, then "15.0". The result is above the
    // running system whatever its minor version is.
    return QString::number(QSysInfo::productVersion().section(QLatin1Char('.'), 0, 0).toInt() + 1)
        + QStringLiteral(".0");
}

} // namespace

using Setup = std::function<void(HttpsServer &server)>;
// QTest keeps column values by their meta type, so without this declaration a Setup could be
// neither a column nor fetched with QFETCH.
Q_DECLARE_METATYPE(Setup)

class UpdateCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed QVERIFY leaves the function at once, so the steps below, which work inside this
        // folder, never run without it.
        QVERIFY(m_dir.isValid());
        updateserver::isolate(m_dir.path());
        // This replaces the clock for the whole process, not for one service; cleanupTestCase()
        // puts the real one back.
        macupdate::setClockForTesting(fixedNow);
        QString error;
        QVERIFY2(updateserver::startServer(&m_server, m_dir.path(), &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        macupdate::setClockForTesting(nullptr);
    }

    void init()
    {
        // The tests count on a fresh start: some expect an exact number of requests or the absence
        // of updates/lastSuccess, although checkOutcome() writes that setting in its rows.
        updateserver::startOver(&m_server);
    }

    void checkOutcome_data()
    {
        // The rows are built once, before the first of them runs. What a row does to the server or
        // the settings is therefore kept as a function, which checkOutcome() calls after init()
        // has started over for that row.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("succeeded"); // the signed manifest was accepted

        // The release and the padding are captured by value because the function runs long after
        // checkOutcome_data() has returned. A padTo of 0 leaves the manifest at its natural
        // length.
        const auto serve = [](const Release &release, int padTo = 0) {
            return Setup([release, padTo](HttpsServer &server) {
                updateserver::publish(&server, "/version.json", release.bytes(padTo), kKeyFolder);
            });
        };
        const int available = UpdateService::Available;
        const int failed = UpdateService::Failed;
        // A body over its limit, an HTTP error status and a missing file end in this one code, so
        // the rows below differ in their cause but not in what the service reports.
        const QString sizeFailure = QStringLiteral("network: NetworkOrSizeFailure");

        Release release;
        QTest::newRow("available") << serve(release) << true << available << "2.1.0 \u2014 0 MB" << QString() << true;
        Release big = release;
        // Megabytes are counted as 1048576 bytes: 99999999 / 1048576 is about 95.4, shown as 95.
        // Counting in millions would give 99 or 100.
        big.size = 99999999;
        QTest::newRow("95 MB") << serve(big) << false << available << "2.1.0 \u2014 95 MB" << QString() << true;
        Release same = release;
        // A release that is not newer is a good answer, not a failure: the code stays empty and
        // the check counts as succeeded.
        same.version = QStringLiteral("0.1.24");
        QTest::newRow("up to date") << serve(same) << true << int(UpdateService::UpToDate)
                                    << "Up to date / 已是最新版本" << QString() << true;
        // A higher version whose build number is not above this copy's: the update program would refuse it after
        // the download, so the check refuses it at once.
        Release lowerBuild = release;
        // Taken from the running build, so the row stays exactly one below it when the build
        // number moves. The rows that expect Available need that number to stay below 300, the
        // build a default Release carries.
        lowerBuild.build = macupdate::buildNumber() - 1;
        QTest::newRow("higher version, lower build") << serve(lowerBuild) << false << failed
                                                     << "manifest: BuildNotHigher" << "BuildNotHigher" << false;
        Release equalBuild = release;
        // The border case: an equal build is refused like a lower one, so the release's build has
        // to be strictly higher.
        equalBuild.build = macupdate::buildNumber();
        QTest::newRow("higher version, equal build") << serve(equalBuild) << true << failed
                                                     << "manifest: BuildNotHigher" << "BuildNotHigher" << false;
        // The manifest limit is inclusive: 1048576 bytes pass, and the next row's 1048577 fail as
        // a network error although the signature matches.
        QTest::newRow("manifest of 1 MiB") << serve(release, 1048576) << true << available << "2.1.0 \u2014 0 MB"
                                           << QString() << true;
        QTest::newRow("manifest of 1 MiB and a byte")
            << serve(release, 1048577) << true << failed << sizeFailure << "NetworkOrSizeFailure" << false;
        // These 16384 bytes are no signature, but they are within the size limit, so the failure
        // comes from the signature check. One byte more, in the next row, and the download itself
        // fails first.
        QTest::newRow("signature of 16 KiB") << Setup([](HttpsServer &server) {
            server.setRoute("/version.json", HttpsServer::text(Release().bytes()));
            server.setRoute("/version.json.sig", HttpsServer::text(QByteArray(16384, 's')));
        }) << true << failed << "manifest: SignatureMismatch" << "SignatureMismatch" << false;
        QTest::newRow("signature of 16 KiB and a byte") << Setup([](HttpsServer &server) {
            server.setRoute("/version.json", HttpsServer::text(Release().bytes()));
            server.setRoute("/version.json.sig", HttpsServer::text(QByteArray(16385, 's')));
        }) << true << failed << sizeFailure << "NetworkOrSizeFailure" << false;
        // The signature is well formed and made with the right key, but over a manifest with build
        // 301 instead of 300. It must belong to exactly the bytes that were served.
        QTest::newRow("bad signature") << Setup([](HttpsServer &server) {
            const QByteArray bytes = Release().bytes();
            server.setRoute("/version.json", HttpsServer::text(bytes));
            Release other;
            other.build = 301;
            server.setRoute("/version.json.sig", HttpsServer::text(updateserver::sign(other.bytes(), kKeyFolder)));
        }) << true << failed << "manifest: SignatureMismatch" << "SignatureMismatch" << false;
        // The setup adds no route, so this row depends on init() having removed those of the row
        // before.
        QTest::newRow("404") << Setup([](HttpsServer &) {}) << true << failed << sizeFailure << "NetworkOrSizeFailure"
                             << false;
        QTest::newRow("500") << Setup([](HttpsServer &server) {
            server.setRoute("/version.json", HttpsServer::text(Release().bytes(), 500));
        }) << true << failed << sizeFailure << "NetworkOrSizeFailure" << false;
        // The manifest alone is not enough: when its signature cannot be fetched, the check fails
        // with the same code as for a missing manifest.
        QTest::newRow("signature 404") << Setup([](HttpsServer &server) {
            server.setRoute("/version.json", HttpsServer::text(Release().bytes()));
        }) << true << failed << sizeFailure << "NetworkOrSizeFailure" << false;
        // Only the manifest moves. The signature stays at /version.json.sig, which shows that its
        // address comes from the configured feed address and not from the redirect's target.
        QTest::newRow("https to https followed") << Setup([](HttpsServer &server) {
            const QByteArray bytes = Release().bytes();
            server.setRoute("/version.json", HttpsServer::redirect(server.url(QStringLiteral("/moved.json"))));
            server.setRoute("/moved.json", HttpsServer::text(bytes));
            server.setRoute("/version.json.sig", HttpsServer::text(updateserver::sign(bytes, kKeyFolder)));
        }) << true << available << "2.1.0 \u2014 0 MB" << QString() << true;
        QTest::newRow("https to http refused") << Setup([](HttpsServer &server) {
            // Host and port stay the same and only the scheme changes, so the step down from https
            // is what the refusal rests on.
            QUrl plain = server.url(QStringLiteral("/moved.json"));
            plain.setScheme(QStringLiteral("http"));
            server.setRoute("/version.json", HttpsServer::redirect(plain));
        }) << true << failed << "network: InsecureRedirect" << "InsecureRedirect" << false;

        // Each code of the manifest parse, on a correctly signed manifest.
        const auto parseFailure = [&](const char *name, std::function<void(QJsonObject &)> change, const char *code) {
            // Each row starts from a valid manifest, makes one change and signs the result. The
            // signature check passes that way, and the code can only come from the parse.
            Setup setup = [change](HttpsServer &server) {
                QJsonObject root = Release().root();
                change(root);
                updateserver::publish(&server, "/version.json", QJsonDocument(root).toJson(), kKeyFolder);
            };
            QTest::newRow(name) << setup << true << failed << QStringLiteral("manifest: ") + QLatin1String(code)
                                << QString::fromLatin1(code) << false;
        };
        parseFailure("FeedInvalid", [](QJsonObject &root) { root.insert(QStringLiteral("product"), "other"); },
                     "FeedInvalid");
        // The manifest is otherwise valid but has no asset left that could fit this platform.
        parseFailure("UnsupportedPlatform", [](QJsonObject &root) { root.insert(QStringLiteral("assets"), QJsonObject()); },
                     "UnsupportedPlatform");
        parseFailure("VersionInvalid", [](QJsonObject &root) { root.insert(QStringLiteral("build"), 0); },
                     "VersionInvalid");
        // One second before the fixed clock, 10:29:59 against 10:30:00, is already expired.
        parseFailure("FeedExpiredOrInvalid",
                     [](QJsonObject &root) { root.insert(QStringLiteral("expiresAt"), kNow.addSecs(-1).toString(Qt::ISODate)); },
                     "FeedExpiredOrInvalid");
        parseFailure("AssetInvalid", [](QJsonObject &root) {
            // QJsonObject hands out copies, so the changed asset has to be put back into assets
            // and assets back into the root; without either step the size of 0 would never reach
            // the manifest.
            QJsonObject assets = root.value(QStringLiteral("assets")).toObject();
            QJsonObject asset = assets.begin().value().toObject();
            asset.insert(QStringLiteral("size"), 0);
            assets.insert(assets.begin().key(), asset);
            root.insert(QStringLiteral("assets"), assets);
        }, "AssetInvalid");

        Release ignored = release;
        // The ignored version is written inside the setup because init() runs before it. A manual
        // check offers the release all the same.
        QTest::newRow("ignored, manual") << Setup([ignored](HttpsServer &server) {
            QSettings().setValue(QStringLiteral("updates/ignoredVersion"), ignored.version);
            updateserver::publish(&server, "/version.json", ignored.bytes(), kKeyFolder);
        }) << true << available << "2.1.0 \u2014 0 MB" << QString() << true;
        // The same feed and setting as in the row above, but an automatic check: the ignored
        // release ends as UpToDate with a status of its own, and the check still counts as
        // succeeded.
        QTest::newRow("ignored, automatic") << Setup([ignored](HttpsServer &server) {
            QSettings().setValue(QStringLiteral("updates/ignoredVersion"), ignored.version);
            updateserver::publish(&server, "/version.json", ignored.bytes(), kKeyFolder);
        }) << false << int(UpdateService::UpToDate) << "Version ignored / 已忽略此版本" << QString() << true;
        Release equalSystem = release;
        // The minimum is inclusive: a release that asks for exactly the running version is
        // offered.
        equalSystem.minimumOS = systemVersion();
        QTest::newRow("minimum system equal") << serve(equalSystem) << true << available << "2.1.0 \u2014 0 MB"
                                              << QString() << true;
        Release newerSystem = release;
        // A system that is too old leads to ManualRequired rather than Failed, with no error code,
        // and the manifest counts as accepted.
        newerSystem.minimumOS = aboveSystemVersion();
        QTest::newRow("minimum system above") << serve(newerSystem) << true << int(UpdateService::ManualRequired)
                                              << "Unsupported macOS / 系统版本不兼容" << QString() << true;
    }

    // The service starts with one failure and an old success time, so the row can tell values that
    // were reset from values that were left alone.
    void checkOutcome()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, manual);
        QFETCH(int, state);
        QFETCH(QString, status);
        QFETCH(QString, code);
        QFETCH(bool, succeeded);
        setup(m_server);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        service.fail(QStringLiteral("download"), QStringLiteral("Earlier"), true); // one failure before the check
        // A marker no real check would write under the fixed clock: it must survive a failed check
        // and be replaced by a successful one.
        QSettings().setValue(QStringLiteral("updates/lastSuccess"), 7);

        service.check(manual);
        // No event loop has run since check(), so the state, the text and the cleared error must
        // have been set before check() returned.
        QCOMPARE(service.state(), UpdateService::Checking);
        QCOMPARE(service.statusText(), QStringLiteral("Checking / 正在检查"));
        QCOMPARE(service.error().code, QString()); // cleared when the check starts
        QTRY_VERIFY_WITH_TIMEOUT(service.state() != UpdateService::Checking, 30000);

        QCOMPARE(int(service.state()), state);
        QCOMPARE(service.statusText(), status);
        QCOMPARE(service.error().code, code);
        // A release refused for its build is no failure to reach or read the feed: the checks do not back off.
        const bool refused = code == QLatin1String("BuildNotHigher");
        // Starting from the one failure above, success resets the count to 0, a refused build
        // leaves it at 1, and any other failure makes it 2.
        QCOMPARE(service.failureCount(), succeeded ? 0 : refused ? 1 : 2);
        QSettings settings;
        // The attempt is recorded whatever the outcome, while lastSuccess below moves only when
        // the manifest was accepted.
        QCOMPARE(settings.value(QStringLiteral("updates/lastAttempt")).toLongLong(), kNow.toSecsSinceEpoch());
        QCOMPARE(settings.value(QStringLiteral("updates/lastSuccess")).toLongLong(),
                 succeeded ? kNow.toSecsSinceEpoch() : qint64(7));
        if (succeeded)
            QCOMPARE(service.manifest().build, qint64(300));
        // Covers the signature and redirected requests too, not just the first one.
        for (const HttpsServer::Request &request : m_server.requests())
            QCOMPARE(request.header("User-Agent"), QByteArray("Orvex-Updater/1"));
    }

    // A manifest of nearly 1 MiB, most of it changelog: the release's notes and the merged changelog come with
    // the manifest the check hands over, parsed off the GUI thread before the state changes.
    void largeChangelogArrivesWithTheManifest()
    {
        Release release;
        QJsonArray changelog;
        const QString item(300, QLatin1Char('x'));
        for (int i = 0; i < 2400; ++i)
            changelog.append(QJsonObject{
                {QStringLiteral("version"), QStringLiteral("1.5.%1").arg(i)},
                {QStringLiteral("sections"),
                 QJsonObject{{QStringLiteral("en-US"),
                              QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Changes")},
                                                     {QStringLiteral("items"), QJsonArray{item}}}}}}}});
        release.extraRoot.insert(QStringLiteral("changelog"), changelog);
        release.extraRoot.insert(QStringLiteral("notes"), QJsonObject{{QStringLiteral("en"), QStringLiteral("Faster")}});
        const QByteArray bytes = release.bytes();
        // The items alone take 2400 * 300 = 720000 bytes. The rest of the JSON, roughly 42 to 136
        // bytes per entry, has to bring the total above 819200 but keep it under the 1048576
        // limit, or the check would fail on size. Change the count or the item length with both
        // bounds in mind.
        QVERIFY(bytes.size() > 800 * 1024 && bytes.size() < 1048576);
        updateserver::publish(&m_server, "/version.json", bytes, kKeyFolder);

        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        QJsonObject notesAtChange;
        int entriesAtChange = -1;
        // The values are taken inside the signal, since reading them after the wait would not show
        // that they were there when the state changed. The -1 remains if the signal never comes
        // with Available.
        connect(&service, &UpdateService::changed, this, [&] {
            if (service.state() == UpdateService::Available) {
                notesAtChange = service.manifest().notes;
                entriesAtChange = service.manifest().changelog.size();
            }
        });
        service.check(true);
        QTRY_VERIFY_WITH_TIMEOUT(service.state() != UpdateService::Checking, 30000);
        QCOMPARE(service.state(), UpdateService::Available);
        // The notes were published under "en" and are read under "en-US", so the parse maps the
        // short language code to the full one.
        QCOMPARE(notesAtChange.value(QStringLiteral("en-US")).toString(), QStringLiteral("Faster"));
        // At least, not exactly, 2400: the merged changelog may hold entries beyond the published
        // ones.
        QVERIFY2(entriesAtChange >= 2400, qPrintable(QString::number(entriesAtChange)));
        // The entries were appended from 1.5.0 upwards, and the last one, 1.5.2399, comes first:
        // the merged list runs from the newest version down.
        QCOMPARE(service.manifest().changelog.first().toObject().value(QStringLiteral("version")).toString(),
                 QStringLiteral("1.5.2399"));
    }

    // Data keeps coming every 50 ms, so a limit on silence would not trip. In 400 ms only about 8
    // pieces of 16 bytes arrive, some 128 bytes, and the limit on the whole request ends it.
    void slowBodyBeyondTheLimit()
    {
        HttpsServer::Route slow = HttpsServer::text(Release().bytes());
        slow.pieceBytes = 16;
        slow.pieceIntervalMs = 50;
        m_server.setRoute("/version.json", slow);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        service.setRequestTimeout(400);
        service.check(true);
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Failed, 30000);
        QCOMPARE(service.error().code, QStringLiteral("NetworkOrSizeFailure"));
        QVERIFY(service.error().retryable);
        // After the manifest has failed, the signature is not asked for.
        QCOMPARE(m_server.requests().size(), 1);
    }

    void cancelDuringEitherRequest_data()
    {
        QTest::addColumn<QByteArray>("slowPath");
        QTest::newRow("manifest") << QByteArray("/version.json");
        QTest::newRow("signature") << QByteArray("/version.json.sig");
    }

    void cancelDuringEitherRequest()
    {
        QFETCH(QByteArray, slowPath);
        // Both files are published first, then the slow route replaces one of them, so the other
        // request is answered normally.
        updateserver::publish(&m_server, "/version.json", Release().bytes(), kKeyFolder);
        HttpsServer::Route slow = HttpsServer::text(slowPath.endsWith(".sig") ? updateserver::sign(Release().bytes(), kKeyFolder)
                                                           : Release().bytes());
        slow.delayMs = 2000;
        m_server.setRoute(slowPath, slow);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        service.check(true);
        // Waiting until the slow path is the latest request makes sure that cancel() hits that
        // request while its answer is still held back.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty()
                                     && m_server.requests().constLast().path == slowPath,
                                 30000);
        service.cancel();
        QCOMPARE(service.state(), UpdateService::Cancelled);
        // Longer than the 2000 ms delay, so a late answer would have had time to change the state.
        QTest::qWait(2500);
        QCOMPARE(service.state(), UpdateService::Cancelled);
        QCOMPARE(service.statusText(), QStringLiteral("Cancelled / 已取消"));
        // Cancelling counts neither as a failure nor as a success.
        QCOMPARE(service.failureCount(), 0);
        QVERIFY(!QSettings().contains(QStringLiteral("updates/lastSuccess")));
    }

    void architectureInTheFeedAddress()
    {
        // The service has to fill {{arch}} with the architecture the program was built for, for
        // example /arm64/version.json.
        const QByteArray path = "/" + QSysInfo::buildCpuArchitecture().toLatin1() + "/version.json";
        updateserver::publish(&m_server, path, Release().bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/{{arch}}/version.json")), kKeyFolder),
                              nullptr);
        service.check(false);
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Available, 30000);
        QCOMPARE(m_server.requests().size(), 2);
        // The order matters: the manifest first, then the signature at the same filled-in path
        // with ".sig" appended.
        QCOMPARE(m_server.requests().at(0).path, path);
        QCOMPARE(m_server.requests().at(1).path, path + ".sig");
    }

    void insecureAddressIsNeverFetched()
    {
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        QUrl plain = m_server.url(QStringLiteral("/version.json"));
        plain.setScheme(QStringLiteral("http"));
        bool called = false;
        // Called directly, with the server's real host and port, so that a request sent by mistake
        // would have somewhere to arrive. The refusal is immediate: the state is compared before
        // the event loop runs.
        service.request(plain, 100, [&called](const QByteArray &) { called = true; });
        QCOMPARE(service.state(), UpdateService::Failed);
        QCOMPARE(service.statusText(), QStringLiteral("network: InsecureURL"));
        QVERIFY(!service.error().retryable);
        // Gives a late callback or connection the time to show up before the checks that there was
        // none.
        QTest::qWait(200);
        QVERIFY(!called);
        QVERIFY(m_server.requests().isEmpty());
        QVERIFY(!m_server.hasPendingConnections());
    }

    void noCheckWhileBusyOrReady_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("Verifying") << int(UpdateService::Verifying);
        QTest::newRow("Ready") << int(UpdateService::Ready);
        QTest::newRow("PreparingUpdate") << int(UpdateService::PreparingUpdate);
        QTest::newRow("Restarting") << int(UpdateService::Restarting);
        QTest::newRow("QuittingAfterUpdate") << int(UpdateService::QuittingAfterUpdate);
    }

    void noCheckWhileBusyOrReady()
    {
        QFETCH(int, state);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        // Puts the service straight into the state, without the download or install that would
        // normally lead there.
        service.setState(UpdateService::State(state), QStringLiteral("kept"));
        service.check(true);
        QCOMPARE(int(service.state()), state);
        // The check is turned away before it records an attempt, not merely kept from changing the
        // state.
        QVERIFY(!QSettings().contains(QStringLiteral("updates/lastAttempt")));
    }

    // The title-bar button shows while a release is offered or on its way, unless the user ignored it.
    void titleBarButton_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("ignored");
        QTest::addColumn<bool>("shows");
        QTest::newRow("Idle") << int(UpdateService::Idle) << QString() << false;
        QTest::newRow("UpToDate") << int(UpdateService::UpToDate) << QString() << false;
        QTest::newRow("Available") << int(UpdateService::Available) << QString() << true;
        QTest::newRow("Available, ignored") << int(UpdateService::Available) << "2.1.0" << false;
        QTest::newRow("Available, other ignored") << int(UpdateService::Available) << "2.0.0" << true;
        QTest::newRow("Downloading") << int(UpdateService::Downloading) << QString() << true;
        QTest::newRow("Verifying") << int(UpdateService::Verifying) << QString() << true;
        QTest::newRow("Ready") << int(UpdateService::Ready) << QString() << true;
        QTest::newRow("PreparingExit") << int(UpdateService::PreparingExit) << QString() << true;
        QTest::newRow("PreparingUpdate") << int(UpdateService::PreparingUpdate) << QString() << true;
        QTest::newRow("Restarting") << int(UpdateService::Restarting) << QString() << false;
        QTest::newRow("Cancelled") << int(UpdateService::Cancelled) << QString() << false;
        // The button stays after a failure because the release found by the check is still newer;
        // failedWithoutNewerReleaseHidesTheButton() covers the opposite case.
        QTest::newRow("Failed, newer release") << int(UpdateService::Failed) << QString() << true;
        QTest::newRow("ManualRequired") << int(UpdateService::ManualRequired) << QString() << false;
    }

    void titleBarButton()
    {
        QFETCH(int, state);
        QFETCH(QString, ignored);
        QFETCH(bool, shows);
        updateserver::publish(&m_server, "/version.json", Release().bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        QVERIFY(!service.shouldShowTitleBarButton()); // no release known yet
        // A real check comes first because the button depends on a known release as well as on the
        // state; only then is the state forced to the row's value.
        service.check(true);
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Available, 30000);
        // Written after the check, so the button has to follow the setting without a new check.
        if (!ignored.isEmpty())
            QSettings().setValue(QStringLiteral("updates/ignoredVersion"), ignored);
        service.setState(UpdateService::State(state), QString());
        QCOMPARE(service.shouldShowTitleBarButton(), shows);
        // Switching the button off wins over any state. The call is static and not bound to this
        // service, so it has to be undone before the next row that expects a button.
        UpdateService::setTitleBarButtonEnabled(false);
        QVERIFY(!service.shouldShowTitleBarButton());
    }

    void failedWithoutNewerReleaseHidesTheButton()
    {
        Release same;
        same.version = QStringLiteral("0.1.24");
        updateserver::publish(&m_server, "/version.json", same.bytes(), kKeyFolder);
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        service.check(true);
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::UpToDate, 30000);
        // The state is the same as in the "Failed, newer release" row; the only difference is that
        // the last manifest offered nothing newer.
        service.fail(QStringLiteral("download"), QStringLiteral("NetworkFailure"), true);
        QVERIFY(!service.shouldShowTitleBarButton());
    }

private:
    // Declared before the server, so it is destroyed after it and the folder outlives the server
    // started in it.
    QTemporaryDir m_dir;
    HttpsServer m_server;
};

// Without a GUI there is still a QCoreApplication, whose event loop the server, the network
// requests and the timed waits need.
QTEST_GUILESS_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
