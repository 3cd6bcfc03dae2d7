/*
 * Runs UpdateService against a cache folder laid out by the test and checks which download it
 * takes up, which it passes over and what it does when none holds. init empties the cache and
 * resets the server before each test and each data row. releaseOf and placeDownload then lay out
 * folders, and offer gives a service that has already checked the local server.
 * restoreCachedUpdate answers at once whether there is a candidate; the verification that follows
 * ends later, so the tests wait for the state to change.
 */
#include "updates/updateservice.h"

#include "support/updatefixtures.h"
#include "support/updateserver.h"
#include "updatehelper/buildinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/time.h>

#include <memory>

using updates::UpdateService;
using updateserver::Release;

namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets access and modification time alike. Call it after the folder's content is complete:
// creating, renaming or removing an entry inside sets a folder's modification time to now again.
bool age(const QString &path, qint64 secondsAgo)
{
    const qint64 when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    struct timeval times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

constexpr qint64 kDay = 86400;

} // namespace

class UpdateCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        updateserver::isolate(m_dir.path());
        QString error;
        QVERIFY2(updateserver::startServer(&m_server, m_dir.path(), &error), qPrintable(error));
    }

    void init()
    {
        updateserver::startOver(&m_server);
        m_cache = UpdateService::cacheRoot();
        QDir(m_cache).removeRecursively();
        QVERIFY(QDir().mkpath(m_cache));
    }

    void emptyCacheStartsNothing()
    {
        // Removes even the empty folder that init made, so the case covered is a cache root that
        // does not exist.
        QDir(m_cache).removeRecursively();
        UpdateService service(config(), nullptr);
        QVERIFY(!service.restoreCachedUpdate(true, false, true));
        QCOMPARE(service.state(), UpdateService::Idle);
    }

    // Adopted is false where restoreCachedUpdate itself turns the folder down, before the state
    // moves to Verifying; that is why the test can compare its return value directly.
    void candidateTests_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("sound") << QString() << true;
        QTest::newRow("linked folder") << "folder-link" << false;
        QTest::newRow("manifest is a link") << "manifest-link" << false;
        QTest::newRow("no download") << "no-part" << false;
        QTest::newRow("manifest over 1 MiB") << "manifest-size" << false;
        QTest::newRow("signature over 16 KiB") << "signature-size" << false;
        QTest::newRow("bad signature") << "signature" << false;
        QTest::newRow("manifest not parsed") << "product" << false;
        QTest::newRow("not newer") << "version" << false;
        // The update program refuses a build that is not above the installed one, whatever the version.
        QTest::newRow("newer version, build not higher") << "build" << false;
        QTest::newRow("ignored version") << "ignored" << false;
        QTest::newRow("needs a newer system") << "system" << false;
        QTest::newRow("download one byte short") << "short" << false;
    }

    void candidateTests()
    {
        QFETCH(QString, fault);
        QFETCH(bool, adopted);
        // Faults in the manifest's content are set on the release before placeDownload signs it,
        // so the signature is good and the refusal has to come from the content. Faults in the
        // files are made afterwards on the finished folder.
        Release release = releaseOf(QStringLiteral("2.3.0"), 230);
        int padTo = 0;
        if (fault == QLatin1String("version"))
            release = releaseOf(QStringLiteral("0.1.24"), 186);
        // Exactly the running build, so the row also fixes the edge: equal is refused, not just
        // lower.
        if (fault == QLatin1String("build"))
            release = releaseOf(QStringLiteral("2.3.0"), macupdate::buildNumber());
        if (fault == QLatin1String("system"))
            release.minimumOS = QStringLiteral("99.0");
        if (fault == QLatin1String("product"))
            release.extraRoot.insert(QStringLiteral("product"), QStringLiteral("other"));
        // 1 MiB is 1024 * 1024 = 1048576 bytes, so this is one byte over.
        if (fault == QLatin1String("manifest-size"))
            padTo = 1048577;
        QString folder = m_cache + QStringLiteral("/candidate");
        QVERIFY(placeDownload(folder, release, padTo));
        const QDir dir(folder);
        if (fault == QLatin1String("folder-link")) {
            // The folder moves out of the cache whole and a link takes its name, so the link
            // itself is the one thing wrong.
            const QString outside = m_dir.filePath(QStringLiteral("outside"));
            QDir(outside).removeRecursively();
            QVERIFY(QFile::rename(folder, outside));
            QVERIFY(QFile::link(outside, folder));
        } else if (fault == QLatin1String("manifest-link")) {
            QVERIFY(QFile::rename(dir.filePath(QStringLiteral("manifest.json")), m_cache + QStringLiteral("/m.json")));
            QVERIFY(QFile::link(m_cache + QStringLiteral("/m.json"), dir.filePath(QStringLiteral("manifest.json"))));
        } else if (fault == QLatin1String("no-part")) {
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("download.part"))));
        } else if (fault == QLatin1String("signature-size")) {
            QVERIFY(writeAll(dir.filePath(QStringLiteral("manifest.json.sig")),
                             readAll(dir.filePath(QStringLiteral("manifest.json.sig"))) + QByteArray(16384, '\0')));
        } else if (fault == QLatin1String("signature")) {
            QByteArray signature = readAll(dir.filePath(QStringLiteral("manifest.json.sig")));
            signature[5] = char(signature.at(5) ^ 1);
            QVERIFY(writeAll(dir.filePath(QStringLiteral("manifest.json.sig")), signature));
        } else if (fault == QLatin1String("ignored")) {
            QSettings().setValue(QStringLiteral("updates/ignoredVersion"), release.version);
        } else if (fault == QLatin1String("short")) {
            // One byte short shows in the file size, hence the refusal at once. Damage that keeps
            // the size, as in missFallsBack, is noticed only during verification.
            QFile part(dir.filePath(QStringLiteral("download.part")));
            QVERIFY(part.resize(release.size - 1));
        }

        UpdateService service(config(), nullptr);
        // Gives the service a state to lose: a refused restore has to leave Completed in place and
        // not fall to Idle.
        service.setState(UpdateService::Completed, QStringLiteral("before"));
        QCOMPARE(service.restoreCachedUpdate(true, false, true), adopted);
        if (!adopted) {
            QCOMPARE(service.state(), UpdateService::Completed);
            return;
        }
        QCOMPARE(service.state(), UpdateService::Verifying);
        QCOMPARE(service.statusText(), QStringLiteral("Verifying cached update / 正在校验已下载更新"));
        // Verification runs on after the call returns; the 60 seconds are an upper limit and the
        // loop ends as soon as Ready is reached.
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Ready, 60000);
        QCOMPARE(service.statusText(), QStringLiteral("Ready to restart / 已就绪，可重启安装"));
        QCOMPARE(service.downloadDir(), folder);
        QCOMPARE(service.stagedBundle(), folder + QStringLiteral("/Orvex.app"));
        QCOMPARE(service.manifest().version, QStringLiteral("2.3.0"));
        QVERIFY(!service.restoreCachedUpdate(true, false, true)); // Ready: nothing more to restore
    }

    void newestVersionIsTriedFirst_data()
    {
        QTest::addColumn<bool>("newestBroken");
        QTest::newRow("2.4.0 verifies") << false;
        QTest::newRow("2.4.0 broken") << true;
    }

    void newestVersionIsTriedFirst()
    {
        QFETCH(bool, newestBroken);
        const QString older = m_cache + QStringLiteral("/a-2.3.0");
        const QString newer = m_cache + QStringLiteral("/b-2.4.0");
        QVERIFY(placeDownload(older, releaseOf(QStringLiteral("2.3.0"), 230)));
        QVERIFY(placeDownload(newer, releaseOf(QStringLiteral("2.4.0"), 240)));
        // By modification time 2.3.0 is the newer folder; the version decides.
        QVERIFY(age(newer, 3 * kDay));
        QVERIFY(age(older, kDay));
        // Overwrites one byte and keeps the length, so 2.4.0 still looks whole by its size and
        // fails during verification. The QFile is closed at the end of this block, before the
        // service reads the file.
        if (newestBroken) {
            QFile part(newer + QStringLiteral("/download.part"));
            QVERIFY(part.open(QIODevice::ReadWrite));
            part.seek(40);
            part.write("#");
        }
        UpdateService service(config(), nullptr);
        QVERIFY(service.restoreCachedUpdate(true, false, true));
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Ready, 60000);
        // With 2.4.0 broken, the one restore call goes on to 2.3.0 by itself; the test does not
        // ask a second time.
        QCOMPARE(service.manifest().version, newestBroken ? QStringLiteral("2.3.0") : QStringLiteral("2.4.0"));
        QCOMPARE(service.downloadDir(), newestBroken ? older : newer);
    }

    void onlyTheReleaseInHandWithoutAdoptAny_data()
    {
        QTest::addColumn<qint64>("cachedBuild");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("same build") << qint64(241) << true;
        QTest::newRow("build 240 for 241") << qint64(240) << false;
    }

    void onlyTheReleaseInHandWithoutAdoptAny()
    {
        QFETCH(qint64, cachedBuild);
        QFETCH(bool, adopted);
        // The cached release has the same version as the offered one in both rows, so in the
        // second the version cannot tell build 240 from 241.
        const Release offered = releaseOf(QStringLiteral("2.4.0"), 241);
        const QString folder = m_cache + QStringLiteral("/cached");
        QVERIFY(placeDownload(folder, releaseOf(QStringLiteral("2.4.0"), cachedBuild)));
        auto service = offer(offered);
        QCOMPARE(service->state(), UpdateService::Available);
        // With the first argument false a cached release other than the offered one may not be
        // taken, even though it is complete and signed; with the second false there is no download
        // to fall back on.
        QCOMPARE(service->restoreCachedUpdate(false, false, false), adopted);
        if (adopted) {
            QTRY_COMPARE_WITH_TIMEOUT(service->state(), UpdateService::Ready, 60000);
            QCOMPARE(service->downloadDir(), folder);
            QCOMPARE(service->manifest().build, qint64(241));
        }
    }

    // A staged bundle that no longer matches its release (or is missing) is staged afresh from the download in
    // its own folder: one release never takes two folders of the cache.
    void bundleIdentityMismatchStagesAfresh_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("changed bundle") << false;
        QTest::newRow("bundle missing") << true;
    }

    void bundleIdentityMismatchStagesAfresh()
    {
        QFETCH(bool, missing);
        const QString folder = m_cache + QStringLiteral("/staged");
        const Release release = releaseOf(QStringLiteral("2.3.0"), 230);
        QVERIFY(placeDownload(folder, release));
        {
            // Lets the first service stage and then go out of scope, so the second one starts as
            // after a restart, with just the files on disk to go by.
            UpdateService first(config(), nullptr);
            QVERIFY(first.restoreCachedUpdate(true, false, true));
            QTRY_COMPARE_WITH_TIMEOUT(first.state(), UpdateService::Ready, 60000);
            QCOMPARE(first.downloadDir(), folder);
        }
        const QString notes = folder + QStringLiteral("/Orvex.app/Contents/Resources/notes.txt");
        if (missing)
            QVERIFY(QDir(folder + QStringLiteral("/Orvex.app")).removeRecursively());
        else
            QVERIFY(writeAll(notes, "changed"));

        UpdateService service(config(), nullptr);
        QVERIFY(service.restoreCachedUpdate(true, false, true));
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Ready, 60000);
        QCOMPARE(service.downloadDir(), folder);
        QCOMPARE(service.stagedBundle(), folder + QStringLiteral("/Orvex.app"));
        // The fixture's own text is back in both rows, which shows that the altered bundle was
        // replaced and not accepted.
        QCOMPARE(readAll(notes), QByteArray("release notes\n"));
        QCOMPARE(QDir(m_cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("staged")});
    }

    void cancelDuringVerification()
    {
        QVERIFY(placeDownload(m_cache + QStringLiteral("/candidate"), releaseOf(QStringLiteral("2.3.0"), 230)));
        UpdateService service(config(), nullptr);
        QVERIFY(service.restoreCachedUpdate(true, false, true));
        service.cancel();
        // Leaves time for the cancelled verification to finish in the background, since a late
        // result must not turn Cancelled into Ready or bring back the folder and manifest.
        QTest::qWait(1500);
        QCOMPARE(service.state(), UpdateService::Cancelled);
        QVERIFY(service.downloadDir().isEmpty());
        QVERIFY(service.stagedBundle().isEmpty());
        QVERIFY(service.manifest().version.isEmpty());
    }

    // What a miss leads to, by the caller's arguments: the start-up restore checks, the continuation after a check
    // and the user's download command download.
    void missFallsBack_data()
    {
        // The first three columns go to restoreCachedUpdate in this order. In the rows,
        // onlyIfAutomatic with automatic off means that nothing is requested; the download command
        // passes false and so downloads with automatic checks off.
        QTest::addColumn<bool>("adoptAny");
        QTest::addColumn<bool>("downloadOnMiss");
        QTest::addColumn<bool>("onlyIfAutomatic");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QByteArray>("requested"); // the path fetched after the miss; empty: none
        QTest::newRow("start-up, automatic") << true << false << true << true << QByteArray("/version.json");
        QTest::newRow("start-up, manual only") << true << false << true << false << QByteArray();
        QTest::newRow("after a check, automatic") << false << true << true << true << QByteArray("/Orvex.zip");
        QTest::newRow("after a check, manual only") << false << false << true << false << QByteArray();
        QTest::newRow("download command") << false << true << false << false << QByteArray("/Orvex.zip");
    }

    void missFallsBack()
    {
        QFETCH(bool, adoptAny);
        QFETCH(bool, downloadOnMiss);
        QFETCH(bool, onlyIfAutomatic);
        QFETCH(bool, automatic);
        QFETCH(QByteArray, requested);
        Release release = releaseOf(QStringLiteral("2.3.0"), 230);
        // Points the asset at the test server, so a download shows up in its request list as
        // /Orvex.zip. The test compares the path asked for, not whether the download succeeds.
        release.assetUrl = m_server.url(QStringLiteral("/Orvex.zip")).toString();
        const QString folder = m_cache + QStringLiteral("/broken");
        QVERIFY(placeDownload(folder, release));
        QFile part(folder + QStringLiteral("/download.part"));
        QVERIFY(part.open(QIODevice::ReadWrite));
        part.seek(40);
        part.write("#");
        // part lives until the end of the test, so it is closed here; otherwise the changed byte
        // could still sit in its buffer while the service reads the file.
        part.close();

        std::unique_ptr<UpdateService> service;
        if (adoptAny) {
            service = std::make_unique<UpdateService>(config(), nullptr);
            service->setState(UpdateService::Completed, QStringLiteral("Update completed / 更新完成"));
        } else {
            service = offer(release);
        }
        const UpdateService::State before = service->state();
        const QString status = service->statusText();
        UpdateService::setAutoCheckEnabled(automatic);
        // offer has already fetched /version.json, which would otherwise be the first request in
        // the list and be taken for the result of the miss.
        m_server.clearRequests();
        QVERIFY(service->restoreCachedUpdate(adoptAny, downloadOnMiss, onlyIfAutomatic));
        QTRY_VERIFY_WITH_TIMEOUT(service->state() != UpdateService::Verifying, 60000);
        if (requested.isEmpty()) {
            QCOMPARE(service->state(), before);
            QCOMPARE(service->statusText(), status);
            QTest::qWait(200);
            QVERIFY(m_server.requests().isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!m_server.requests().isEmpty(), 30000);
            QCOMPARE(m_server.requests().first().path, requested);
        }
        QTest::qWait(100);
    }

    void cleanupKeepsWhatMatters()
    {
        const auto place = [this](const QString &name, const QString &version, qint64 build) {
            return placeDownload(m_cache + QLatin1Char('/') + name, releaseOf(version, build));
        };
        QVERIFY(place(QStringLiteral("in-hand"), QStringLiteral("2.9.0"), 290));
        UpdateService service(config(), nullptr);
        QVERIFY(service.restoreCachedUpdate(true, false, true));
        QTRY_COMPARE_WITH_TIMEOUT(service.state(), UpdateService::Ready, 60000);
        QCOMPARE(service.downloadDir(), m_cache + QStringLiteral("/in-hand"));

        QVERIFY(place(QStringLiteral("running"), QStringLiteral("0.1.24"), 186));
        // A newer version that the update program would refuse: its build is not above the running one.
        QVERIFY(place(QStringLiteral("build-not-higher"), QStringLiteral("2.5.0"), macupdate::buildNumber() - 1));
        // The two oldest carry the higher versions, 2.3.0 and 2.4.0, and still go, while day-1 and
        // day-10 stay. A higher version does not make up for age.
        QVERIFY(place(QStringLiteral("day-1"), QStringLiteral("2.1.0"), 210));
        QVERIFY(place(QStringLiteral("day-10"), QStringLiteral("2.2.0"), 220));
        QVERIFY(place(QStringLiteral("day-40"), QStringLiteral("2.3.0"), 230));
        QVERIFY(place(QStringLiteral("day-50"), QStringLiteral("2.4.0"), 240));
        // Old version and, later, 90 days of age: both would speak for removal, yet a folder whose
        // manifest does not pass its signature or names another product is left alone, as is one
        // with no manifest at all.
        QVERIFY(place(QStringLiteral("bad-signature"), QStringLiteral("0.1.0"), 100));
        QByteArray signature = readAll(m_cache + QStringLiteral("/bad-signature/manifest.json.sig"));
        signature[3] = char(signature.at(3) ^ 1);
        QVERIFY(writeAll(m_cache + QStringLiteral("/bad-signature/manifest.json.sig"), signature));
        Release other = releaseOf(QStringLiteral("0.1.0"), 100);
        other.extraRoot.insert(QStringLiteral("product"), QStringLiteral("another"));
        QVERIFY(placeDownload(m_cache + QStringLiteral("/other-product"), other));
        QVERIFY(QDir().mkpath(m_cache + QStringLiteral("/unrelated")));

        // The ages are set last, since adding files to a folder renews its time. Age 0 for running
        // and build-not-higher means that they are removed for their version or build and not for
        // being old.
        QVERIFY(age(m_cache + QStringLiteral("/running"), 0));
        QVERIFY(age(m_cache + QStringLiteral("/build-not-higher"), 0));
        QVERIFY(age(m_cache + QStringLiteral("/day-1"), kDay));
        QVERIFY(age(m_cache + QStringLiteral("/day-10"), 10 * kDay));
        QVERIFY(age(m_cache + QStringLiteral("/day-40"), 40 * kDay));
        QVERIFY(age(m_cache + QStringLiteral("/day-50"), 50 * kDay));
        // Older than day-50, which goes, so what keeps this folder is that the service is using
        // it.
        QVERIFY(age(m_cache + QStringLiteral("/in-hand"), 60 * kDay));
        for (const QString &name : {QStringLiteral("bad-signature"), QStringLiteral("other-product"),
                                    QStringLiteral("unrelated")})
            QVERIFY(age(m_cache + QLatin1Char('/') + name, 90 * kDay));

        bool finished = false;
        // The work ends through the callback, and the folder is listed only after that; listed
        // sooner, folders due for removal could still be there.
        service.cleanupCache([&finished] { finished = true; });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 60000);
        QStringList left = QDir(m_cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The expected list below is in the same sorted order, so a new name has to be put in its
        // alphabetical place.
        left.sort();
        QCOMPARE(left, QStringList({QStringLiteral("bad-signature"), QStringLiteral("day-1"), QStringLiteral("day-10"),
                                    QStringLiteral("in-hand"), QStringLiteral("other-product"),
                                    QStringLiteral("unrelated")}));
    }

private:
    updates::UpdateConfig config() const
    {
        return updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder);
    }

    // A release whose archive (of a sealed fixture bundle of that version and build) is made once and kept.
    Release releaseOf(const QString &version, qint64 build)
    {
        Release release;
        release.version = version;
        release.build = build;
        // The build is in the name because two releases may share a version, such as 2.4.0 with
        // 240 and 241: one file for both would carry the wrong build.
        const QString archive = m_dir.filePath(QStringLiteral("archives/%1-%2.zip").arg(version).arg(build));
        if (!updateserver::makeArchive(m_dir.filePath(QStringLiteral("bundles")), archive, &release))
            qWarning("could not make the archive of %s", qPrintable(version));
        // Lets placeDownload find the archive from the digest in the release alone.
        m_archives.insert(release.sha256, archive);
        return release;
    }

    // A cache folder as a finished download leaves it: the signed manifest, the archive and, when the manifest
    // is acceptable, the staged bundle.
    bool placeDownload(const QString &folder, const Release &release, int padTo = 0)
    {
        const QByteArray bytes = release.bytes(padTo);
        if (!updateserver::writeDownload(folder, bytes, m_archives.value(release.sha256), kKeyFolder))
            return false;
        updates::Manifest manifest;
        QString error;
        // A padded or unparsable manifest is there to be refused, so the folder is left without a
        // bundle and still reported as placed; false would end the calling test before the service
        // sees it.
        if (padTo > 0 || !updates::Manifest::parse(bytes, QStringLiteral("stable"), macupdate::platformKey(), &manifest,
                                                    &error))
            return true;
        QString staged;
        return updates::installer::stageWithKey(updatefixtures::publicKeyBase64(kKeyFolder),
                                                folder + QStringLiteral("/download.part"), folder, manifest, &staged,
                                                &error);
    }

    // A service whose check offers release.
    std::unique_ptr<UpdateService> offer(const Release &release)
    {
        updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        auto service = std::make_unique<UpdateService>(config(), nullptr);
        service->setInstalledProbe([] { return false; });
        service->check(true);
        // Waits for the check to end, whichever way. A failed check just leaves another state than
        // Available, which the caller has to look for.
        if (!QTest::qWaitFor([&service] { return service->state() != UpdateService::Checking; }, 30000))
            qWarning("the check did not end");
        return service;
    }

    // Declared before m_server and so destroyed after it: the server's folder outlasts the server.
    QTemporaryDir m_dir;
    HttpsServer m_server;
    QString m_cache;
    QHash<QString, QString> m_archives; // digest -> archive
};

QTEST_GUILESS_MAIN(UpdateCacheTest)
#include "tst_updatecache.moc"
