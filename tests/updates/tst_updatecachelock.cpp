#include "updates/updateservice.h"

#include "support/updateserver.h"
#include "support/updateuitesthelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

using updates::UpdateService;
using updateserver::Release;

// Two copies of the program on one update cache, each in a process of its own: only the copy that owns the cache
// downloads, stages or cleans up there, the other one says so and leaves every folder alone, and the cache passes
// to the other copy once its owner ends, however it ends.
namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
const QByteArray kAssetPath = "/files/Orvex-2.1.0.zip";

using updateuitest::readAll;

// The states a copy has reported so far, one "state <number> <code>" line each.
QStringList reported(QProcess &process, QByteArray *buffer)
{
    buffer->append(process.readAllStandardOutput());
    QStringList lines;
    for (const QString &text : QString::fromUtf8(*buffer).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << text.trimmed();
    return lines;
}

QString line(UpdateService::State state, const QString &code = QString())
{
    return QStringLiteral("state %1 %2").arg(int(state)).arg(code).trimmed();
}

} // namespace

class UpdateCacheLockTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        updateserver::isolate(m_dir.path());
        UpdateService::setTimingsForTesting({INT_MAX, INT_MAX, INT_MAX});
        QString error;
        QVERIFY2(updateserver::startServer(&m_server, m_dir.path(), &error), qPrintable(error));
        m_release.assetUrl = m_server.url(QString::fromLatin1(kAssetPath)).toString();
        QVERIFY(updateserver::makeArchive(m_dir.path(), m_dir.filePath(QStringLiteral("release/Orvex.zip")), &m_release));
        m_archive = readAll(m_dir.filePath(QStringLiteral("release/Orvex.zip")));
        // The parent and the copies share the cache of the parent's isolated settings.
        m_cache = qEnvironmentVariable("XDG_CACHE_HOME");
    }

    void init()
    {
        updateserver::startOver(&m_server);
        updateserver::publish(&m_server, "/version.json", m_release.bytes(), kKeyFolder);
        QDir(UpdateService::cacheRoot()).removeRecursively();
    }

    void cleanup()
    {
        for (const auto &process : m_copies) {
            process->kill();
            process->waitForFinished();
        }
        m_copies.clear();
    }

    // A copy that is downloading owns the cache; a second copy started meanwhile fails plainly with
    // "CacheInUse" and creates, resumes and removes nothing; the first one ends ready with its download whole.
    void secondCopyLeavesTheOwnersDownloadAlone()
    {
        serveSlowly();
        QProcess &first = startCopy(QStringLiteral("first"));
        QByteArray firstOutput;
        QTRY_VERIFY_WITH_TIMEOUT(reported(first, &firstOutput).contains(line(UpdateService::Downloading)), 30000);
        const QStringList folders = QDir(UpdateService::cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);

        // The copies are waited for with the event loop running: this process serves their requests.
        QProcess &second = startCopy(QStringLiteral("second"));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QByteArray secondOutput;
        const QStringList secondStates = reported(second, &secondOutput);
        QCOMPARE(secondStates.constLast(), line(UpdateService::Failed, QStringLiteral("CacheInUse")));
        QVERIFY(!secondStates.contains(line(UpdateService::Downloading)));

        QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::NotRunning, 60000);
        QCOMPARE(reported(first, &firstOutput).constLast(), line(UpdateService::Ready));
        QCOMPARE(QDir(UpdateService::cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
        const QString folder = QDir(UpdateService::cacheRoot()).filePath(folders.first());
        QCOMPARE(readAll(folder + QStringLiteral("/download.part")), m_archive);
        QVERIFY(QFileInfo(folder + QStringLiteral("/Orvex.app")).isDir());
        int archiveFetches = 0;
        for (const HttpsServer::Request &request : m_server.requests())
            archiveFetches += request.path == kAssetPath ? 1 : 0;
        QCOMPARE(archiveFetches, 1);
    }

    // A copy killed in the middle of its download releases the cache with its death: this process then resumes
    // the partial file where it stopped. While this process owns the cache, a new copy keeps off it in turn.
    void cachePassesOnWhenTheOwnerEnds()
    {
        serveSlowly();
        QProcess &first = startCopy(QStringLiteral("killed"));
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT(reported(first, &output).contains(line(UpdateService::Downloading)), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(partialBytes() > 0, 30000);
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        const qint64 held = partialBytes();
        QVERIFY2(held > 0 && held < m_release.size, qPrintable(QStringLiteral("%1 of %2").arg(held).arg(m_release.size)));

        m_server.setRoute(kAssetPath, archiveRoute());
        m_server.clearRequests();
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder),
                              nullptr);
        service.setInstalledProbe([] { return false; });
        service.check(true);
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Available, 30000);
        service.startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(service.state() == UpdateService::Ready || service.state() == UpdateService::Failed,
                                 60000);
        QCOMPARE(service.state(), UpdateService::Ready);
        QVERIFY(service.ownsCache());
        QCOMPARE(m_server.requests().constLast().header("Range"), "bytes=" + QByteArray::number(held) + '-');

        QProcess &later = startCopy(QStringLiteral("later"));
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 30000);
        QByteArray laterOutput;
        QCOMPARE(reported(later, &laterOutput).constLast(), line(UpdateService::Failed, QStringLiteral("CacheInUse")));
        QVERIFY(QFileInfo(service.stagedBundle()).isDir());
    }

    // An install while another copy of the application runs is refused before anything starts, with a code the
    // update panel turns into what the user has to do.
    void installWithAnotherCopyOpen()
    {
        m_server.setRoute(kAssetPath, archiveRoute());
        UpdateService service(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder),
                              nullptr);
        service.setInstalledProbe([] { return true; });
        service.setRunningCopiesProbe([] { return 2; });
        int launches = 0;
        service.setHelperLauncher([&launches](const QString &, const updates::Manifest &, bool, QString *, QString *) {
            ++launches;
            return false;
        });
        service.m_prepareExit = [] { return true; };
        service.check(true);
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Ready, 60000);
        service.install();
        QCOMPARE(service.state(), UpdateService::Failed);
        QCOMPARE(service.error().kind, QStringLiteral("install"));
        QCOMPARE(service.error().code, QStringLiteral("OtherCopiesRunning"));
        QVERIFY(service.error().retryable);
        QCOMPARE(launches, 0);
        QVERIFY(service.ownsCache()); // the staged bundle stays this copy's
    }

private:
    HttpsServer::Route archiveRoute() const
    {
        HttpsServer::Route route = HttpsServer::text(m_archive);
        route.ranges = true;
        return route;
    }

    // The archive in about 40 pieces, 100 ms apart.
    void serveSlowly()
    {
        HttpsServer::Route route = archiveRoute();
        route.pieceBytes = qMax(1, m_archive.size() / 40);
        route.pieceIntervalMs = 100;
        m_server.setRoute(kAssetPath, route);
    }

    qint64 partialBytes() const
    {
        const QDir root(UpdateService::cacheRoot());
        const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return folders.size() == 1 ? QFileInfo(root.filePath(folders.first() + QStringLiteral("/download.part"))).size()
                                   : -1;
    }

    QProcess &startCopy(const QString &name)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QStringLiteral(ORVEX_CACHE_INSTANCE),
                       {m_dir.filePath(QStringLiteral("copies/") + name), m_cache,
                        m_server.url(QStringLiteral("/version.json")).toString(), kKeyFolder,
                        m_dir.filePath(QStringLiteral("ca.crt"))});
        if (!process->waitForStarted(10000))
            qWarning("the copy did not start");
        m_copies.push_back(std::move(process));
        return *m_copies.back();
    }

    QTemporaryDir m_dir;
    HttpsServer m_server;
    Release m_release;
    QByteArray m_archive;
    QString m_cache;
    std::vector<std::unique_ptr<QProcess>> m_copies;
};

QTEST_GUILESS_MAIN(UpdateCacheLockTest)
#include "tst_updatecachelock.moc"
