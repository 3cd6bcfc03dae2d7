#include "updates/updateproxy.h"
#include "updates/updateservice.h"

#include "app/secretstore.h"
#include "support/updateserver.h"

#include <QFile>
#include <QNetworkProxy>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using updates::UpdateConfig;
using updates::UpdateService;

namespace {

UpdateConfig officialHosts()
{
    UpdateConfig config;
    config.webHost = QStringLiteral("orvex.example");
    config.downloadHost = QStringLiteral("dl.orvex.example");
    config.releaseHost = QStringLiteral("releases.example");
    config.feedUrl = QUrl(QStringLiteral("https://orvex.example/version.json"));
    config.publicKey = "key";
    return config;
}

const QString kReleaseFeed =
    QStringLiteral("https://releases.example/morlu/orvex-releases/releases/latest/download/version.json");

} // namespace

class UpdateServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        updateserver::isolate(m_dir.path());
    }

    void init()
    {
        QSettings settings;
        settings.clear();
        settings.sync();
    }

    void officialFeed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("emptyHosts");
        QTest::addColumn<bool>("official");
        QTest::newRow("web host") << "https://orvex.example/version.json" << false << true;
        QTest::newRow("download host") << "https://dl.orvex.example/version.json" << false << true;
        QTest::newRow("release host") << kReleaseFeed << false << true;
        QTest::newRow("port 443 written out") << "https://orvex.example:443/version.json" << false << false;
        QTest::newRow("query") << "https://orvex.example/version.json?x=1" << false << false;
        QTest::newRow("fragment") << "https://orvex.example/version.json#top" << false << false;
        QTest::newRow("bare question mark") << "https://orvex.example/version.json?" << false << true;
        QTest::newRow("bare hash") << "https://orvex.example/version.json#" << false << true;
        QTest::newRow("user info") << "https://me@orvex.example/version.json" << false << false;
        QTest::newRow("trailing slash") << "https://orvex.example/version.json/" << false << false;
        QTest::newRow("http") << "http://orvex.example/version.json" << false << false;
        QTest::newRow("release path on web host")
            << "https://orvex.example/morlu/orvex-releases/releases/latest/download/version.json" << false << false;
        QTest::newRow("other host") << "https://elsewhere.example/version.json" << false << false;
        QTest::newRow("upper-case path") << "https://orvex.example/Version.json" << false << false;
        QTest::newRow("empty host options") << "https:///version.json" << true << false;
        QTest::newRow("empty host options, named host") << "https://orvex.example/version.json" << true << false;
    }

    void officialFeed()
    {
        QFETCH(QString, url);
        QFETCH(bool, emptyHosts);
        QFETCH(bool, official);
        const UpdateConfig config = emptyHosts ? UpdateConfig() : officialHosts();
        QCOMPARE(updates::isOfficialFeedUrl(QUrl(url), config), official);
    }

    void feedPerSource_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        const QString web = QStringLiteral("https://orvex.example/version.json");
        const QString mirror = QStringLiteral("https://mirror.example/feed/version.json");
        QTest::newRow("web, website") << web << "website" << web;
        QTest::newRow("web, github") << web << "github" << kReleaseFeed;
        QTest::newRow("release, website") << kReleaseFeed << "website" << web;
        QTest::newRow("release, github") << kReleaseFeed << "github" << kReleaseFeed;
        QTest::newRow("download host, website")
            << "https://dl.orvex.example/version.json" << "website" << web;
        QTest::newRow("unofficial, github") << mirror << "github" << mirror;
        QTest::newRow("port written out, github")
            << "https://orvex.example:443/version.json" << "github" << "https://orvex.example:443/version.json";
    }

    void feedPerSource()
    {
        QFETCH(QString, url);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(updates::feedUrl(QUrl(url), source, officialHosts()), QUrl(expected));
    }

    void downloadSourceSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("missing") << QVariant() << "website";
        QTest::newRow("github") << QVariant(QStringLiteral("github")) << "github";
        QTest::newRow("GitHub") << QVariant(QStringLiteral("GitHub")) << "website";
        QTest::newRow("website") << QVariant(QStringLiteral("website")) << "website";
        QTest::newRow("empty") << QVariant(QString()) << "website";
        QTest::newRow("number") << QVariant(3) << "website";
    }

    void downloadSourceSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, read);
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("updates/downloadSource"), stored);
        QCOMPARE(updates::downloadSource(), read);
        updates::setDownloadSource(stored.toString());
        QSettings onDisk(QSettings().fileName(), QSettings::IniFormat);
        QCOMPARE(onDisk.value(QStringLiteral("updates/downloadSource")).toString(), read);
    }

    void autoCheckPairs_data()
    {
        QTest::addColumn<QVariant>("autoCheck");
        QTest::addColumn<QVariant>("autoDownload");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("unset") << QVariant() << QVariant() << true;
        QTest::newRow("both on") << QVariant(true) << QVariant(true) << true;
        QTest::newRow("check off") << QVariant(false) << QVariant(true) << false;
        QTest::newRow("download off") << QVariant(true) << QVariant(false) << false;
        QTest::newRow("both off") << QVariant(false) << QVariant(false) << false;
        QTest::newRow("only download off") << QVariant() << QVariant(false) << false;
    }

    void autoCheckPairs()
    {
        QFETCH(QVariant, autoCheck);
        QFETCH(QVariant, autoDownload);
        QFETCH(bool, enabled);
        QSettings settings;
        if (autoCheck.isValid())
            settings.setValue(QStringLiteral("updates/autoCheck"), autoCheck);
        if (autoDownload.isValid())
            settings.setValue(QStringLiteral("updates/autoDownload"), autoDownload);
        QCOMPARE(UpdateService::autoCheckEnabled(), enabled);
        UpdateService::setAutoCheckEnabled(!enabled);
        QCOMPARE(settings.value(QStringLiteral("updates/autoCheck")).toBool(), !enabled);
        QCOMPARE(settings.value(QStringLiteral("updates/autoDownload")).toBool(), !enabled);
        QCOMPARE(UpdateService::autoCheckEnabled(), !enabled);
    }

    void titleBarSetting()
    {
        QVERIFY(UpdateService::titleBarButtonEnabled());
        UpdateService::setTitleBarButtonEnabled(false);
        QCOMPARE(QSettings().value(QStringLiteral("update/showTitleBarButton")).toBool(), false);
        QVERIFY(!UpdateService::titleBarButtonEnabled());
    }

    void instanceAndFailureRecord()
    {
        QCOMPARE(UpdateService::instance(), nullptr);
        {
            UpdateService service(officialHosts(), nullptr);
            QCOMPARE(UpdateService::instance(), &service);
            QCOMPARE(service.state(), UpdateService::Idle);
            QVERIFY(service.statusText().isNull());
            QSignalSpy changed(&service, &UpdateService::changed);
            service.fail(QStringLiteral("download"), QStringLiteral("FileOpenFailed"), true);
            service.fail(QStringLiteral("network"), QStringLiteral("InsecureURL"), false);
            QCOMPARE(changed.count(), 2);
            QCOMPARE(service.state(), UpdateService::Failed);
            QCOMPARE(service.statusText(), QStringLiteral("network: InsecureURL"));
            QCOMPARE(service.failureCount(), 2);
            const updates::UpdateError error = service.error();
            QCOMPARE(error.kind, QStringLiteral("network"));
            QCOMPARE(error.code, QStringLiteral("InsecureURL"));
            QVERIFY(!error.retryable);
            QCOMPARE(error.build, qint64(0));
            QCOMPARE(error.action, QStringLiteral("Retry or download manually"));
        }
        QCOMPARE(UpdateService::instance(), nullptr);
    }

    void enabledNeedsHttpsFeedAndKey_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "https://orvex.example/version.json" << QByteArray("k") << true;
        QTest::newRow("no key") << "https://orvex.example/version.json" << QByteArray() << false;
        QTest::newRow("http feed") << "http://orvex.example/version.json" << QByteArray("k") << false;
        QTest::newRow("no feed") << QString() << QByteArray("k") << false;
    }

    void enabledNeedsHttpsFeedAndKey()
    {
        QFETCH(QString, feed);
        QFETCH(QByteArray, key);
        QFETCH(bool, enabled);
        UpdateConfig config;
        config.feedUrl = QUrl(feed);
        config.publicKey = key;
        UpdateService service(config, nullptr);
        QCOMPARE(service.enabled(), enabled);
        QVERIFY(!service.canInstall()); // a test program is no installed bundle
    }

    // A default build names no release endpoint and no key: every check asks for a manual update and writes
    // nothing.
    void defaultBuildIsUnconfigured()
    {
        if (!UpdateConfig::fromBuild().feedUrl.isEmpty() || !UpdateConfig::fromBuild().publicKey.isEmpty())
            QSKIP("this build was configured with release endpoints");
        UpdateService service;
        QVERIFY(!service.enabled());
        service.check(true);
        QCOMPARE(service.state(), UpdateService::ManualRequired);
        QCOMPARE(service.statusText(),
                 QStringLiteral("Development / unconfigured distribution: manual update required"));
        QVERIFY(!QSettings().contains(QStringLiteral("updates/lastAttempt")));
        QCOMPARE(service.failureCount(), 0);
    }

    void cancelLeavesInstallHandOverAlone_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("cancels");
        QTest::newRow("Idle") << int(UpdateService::Idle) << true;
        QTest::newRow("Ready") << int(UpdateService::Ready) << true;
        QTest::newRow("Failed") << int(UpdateService::Failed) << true;
        QTest::newRow("PreparingUpdate") << int(UpdateService::PreparingUpdate) << false;
        QTest::newRow("Restarting") << int(UpdateService::Restarting) << false;
        QTest::newRow("QuittingAfterUpdate") << int(UpdateService::QuittingAfterUpdate) << false;
    }

    void cancelLeavesInstallHandOverAlone()
    {
        QFETCH(int, state);
        QFETCH(bool, cancels);
        UpdateService service(officialHosts(), nullptr);
        service.setState(UpdateService::State(state), QStringLiteral("before"));
        service.cancel();
        QCOMPARE(service.state(), cancels ? UpdateService::Cancelled : UpdateService::State(state));
        QCOMPARE(service.statusText(), cancels ? QStringLiteral("Cancelled / 已取消") : QStringLiteral("before"));
    }

    void proxy_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        const int system = -1;
        QTest::newRow("socks5 with port") << "socks5://proxy.example:9050" << int(QNetworkProxy::Socks5Proxy)
                                          << "proxy.example" << 9050;
        QTest::newRow("socks5 without port") << "socks5://proxy.example" << int(QNetworkProxy::Socks5Proxy)
                                             << "proxy.example" << 1080;
        QTest::newRow("http without port") << "http://proxy.example" << int(QNetworkProxy::HttpProxy)
                                           << "proxy.example" << 8080;
        QTest::newRow("http with port") << "http://proxy.example:3128" << int(QNetworkProxy::HttpProxy)
                                        << "proxy.example" << 3128;
        QTest::newRow("https") << "https://proxy.example:3128" << system << QString() << 0;
        QTest::newRow("other scheme") << "ftp://proxy.example" << system << QString() << 0;
        QTest::newRow("no host") << "http://:8080" << system << QString() << 0;
        QTest::newRow("empty") << QString() << system << QString() << 0;
    }

    void proxy()
    {
        QFETCH(QString, setting);
        QFETCH(int, type);
        QFETCH(QString, host);
        QFETCH(int, port);
        QSettings().setValue(QStringLiteral("updates/proxy"), setting);
        SecretStore store(QStringLiteral("Quorvelind"), m_dir.filePath(QStringLiteral("proxy-store")));
        updates::SystemUpdateProxy factory(&store);
        const QNetworkProxyQuery query(QUrl(QStringLiteral("https://orvex.example/version.json")));
        const QList<QNetworkProxy> proxies = factory.queryProxy(query);
        if (type < 0) {
            QCOMPARE(proxies, QNetworkProxyFactory::systemProxyForQuery(query));
            return;
        }
        QCOMPARE(proxies.size(), 1);
        QCOMPARE(int(proxies.first().type()), type);
        QCOMPARE(proxies.first().hostName(), host);
        QCOMPARE(int(proxies.first().port()), port);
        QVERIFY(proxies.first().user().isEmpty());
    }

    void proxyCredentialsComeFromTheSecretStore()
    {
        QSettings().setValue(QStringLiteral("updates/proxy"), QStringLiteral("http://proxy.example:3128"));
        SecretStore store(QStringLiteral("Quorvelind"), m_dir.filePath(QStringLiteral("kept-store")));
        QVERIFY(store.write(updates::SystemUpdateProxy::credentialName(QStringLiteral("proxy.example"), 3128),
                            QStringLiteral("{\"user\":\"anna\",\"password\":\"s3cret\"}")));
        updates::SystemUpdateProxy factory(&store);
        const QNetworkProxy proxy = factory.queryProxy().value(0);
        QCOMPARE(proxy.user(), QStringLiteral("anna"));
        QCOMPARE(proxy.password(), QStringLiteral("s3cret"));
    }

    // An earlier version kept the proxy's user name and password inside "updates/proxy".
    void legacyProxyCredentialsMoveIntoTheSecretStore_data()
    {
        QTest::addColumn<bool>("storeWorks");
        QTest::newRow("store accepts") << true;
        QTest::newRow("store refuses") << false;
    }

    void legacyProxyCredentialsMoveIntoTheSecretStore()
    {
        QFETCH(bool, storeWorks);
        const QString legacy = QStringLiteral("socks5://anna:p%40ss%20word@proxy.example:9050");
        QSettings().setValue(QStringLiteral("updates/proxy"), legacy);
        // A store whose folder is a plain file can read (nothing) but never write.
        QString folder = m_dir.filePath(storeWorks ? QStringLiteral("moved-store") : QStringLiteral("blocked"));
        if (!storeWorks) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        SecretStore store(QStringLiteral("Quorvelind"), folder);
        updates::SystemUpdateProxy factory(&store);
        const QNetworkProxy proxy = factory.queryProxy().value(0);
        QCOMPARE(proxy.user(), QStringLiteral("anna"));
        QCOMPARE(proxy.password(), QStringLiteral("p@ss word"));
        QCOMPARE(proxy.port(), quint16(9050));

        QSettings onDisk(QSettings().fileName(), QSettings::IniFormat);
        const QString entry = updates::SystemUpdateProxy::credentialName(QStringLiteral("proxy.example"), 9050);
        QString kept;
        if (storeWorks) {
            QCOMPARE(onDisk.value(QStringLiteral("updates/proxy")).toString(),
                     QStringLiteral("socks5://proxy.example:9050"));
            SecretStore again(QStringLiteral("Quorvelind"), folder);
            QVERIFY(again.read(entry, &kept));
            QVERIFY(kept.contains(QStringLiteral("p@ss word")));
            // The next request finds them in the store alone.
            const QNetworkProxy next = factory.queryProxy().value(0);
            QCOMPARE(next.user(), QStringLiteral("anna"));
            QCOMPARE(next.password(), QStringLiteral("p@ss word"));
        } else {
            QCOMPARE(onDisk.value(QStringLiteral("updates/proxy")).toString(), legacy);
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(UpdateServiceTest)
#include "tst_updateservice.moc"
