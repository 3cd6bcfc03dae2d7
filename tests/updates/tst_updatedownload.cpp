/*
 * Runs the update service through whole download cycles against an HTTPS test server and checks
 * its states, error codes, cache folders and the requests that the server saw. Tests obtain a
 * service from offered(), which serves a signed manifest and waits for the feed check, or from
 * brokenOffAfter(), which also lets a first download break off. They then set the archive route,
 * start or retry, and spin the event loop until settled() holds. Server, archive, cache root and
 * fake clock are shared, so init() resets them before each row. Two table tests at the top check
 * address computation alone.
 */
#include "updates/updateservice.h"

#include "support/updateserver.h"
#include "updatehelper/archiveaudit.h"
#include "updatehelper/updateclock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <climits>
#include <memory>

using updates::UpdateConfig;
using updates::UpdateService;
using updateserver::Release;

namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
const QByteArray kAssetPath = "/files/Orvex-2.1.0.zip";

// The clock handed to the update code. It stands still unless a test moves it, so manifest expiry
// doesn't depend on the day the tests run; init() sets it back after a test has moved it.
QDateTime g_now = QDateTime(QDate(2031, 3, 2), QTime(10, 30), Qt::UTC);
QDateTime testNow()
{
    return g_now;
}

// A file that can't be opened reads as empty, the same as an empty file. Comparisons against
// non-empty expected bytes therefore fail for a missing file without a separate existence check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates, so existing content is replaced. True means that the full byte
// count was accepted, and the file is closed before the caller goes on.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sets a folder's modification time to secondsAgo before now.
bool age(const QString &path, qint64 secondsAgo)
{
    // Uses the system clock and not g_now, because folders that the tests and the service create
    // get their modification times from the file system, and the two must be comparable.
    const qint64 when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    struct timeval times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

// Available counts as unsettled because a service with in-app updates passes through it on the way
// from the check to the download. Idle and Checking count as settled, so a wait that follows
// check() or a retry that reads the feed must also rule out Checking.
bool settled(const UpdateService &service)
{
    return service.state() != UpdateService::Downloading && service.state() != UpdateService::Verifying
        && service.state() != UpdateService::Available;
}

// A fixed set of official hosts for the address tests. They make no request, so the names only
// have to match the ones in the table rows.
UpdateConfig officialHosts()
{
    UpdateConfig config;
    config.webHost = QStringLiteral("orvex.example");
    config.downloadHost = QStringLiteral("dl.orvex.example");
    config.releaseHost = QStringLiteral("releases.example");
    config.feedUrl = QUrl(QStringLiteral("https://orvex.example/version.json"));
    return config;
}

} // namespace

class UpdateDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, in an order that matters: the settings and cache are isolated before a service
    // can exist, and the server must be up before its address can go into m_release.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        updateserver::isolate(m_dir.path());
        // A plain function pointer is registered, so later changes to g_now take effect without
        // registering again.
        macupdate::setClockForTesting(testNow);
        // The start-up cleanup and the timed checks would act on the cache and the feed behind these tests.
        UpdateService::setTimingsForTesting({INT_MAX, INT_MAX, INT_MAX});
        QString error;
        QVERIFY2(updateserver::startServer(&m_server, m_dir.path(), &error), qPrintable(error));
        m_release.assetUrl = m_server.url(QString::fromLatin1(kAssetPath)).toString();
        m_archivePath = m_dir.filePath(QStringLiteral("release/Orvex-2.1.0.zip"));
        // Takes m_release by pointer and completes it for the archive it builds; the tests later
        // compare m_release.size and m_release.sha256 with what was downloaded.
        QVERIFY(updateserver::makeArchive(m_dir.path(), m_archivePath, &m_release));
        m_archive = readAll(m_archivePath);
        // Several tests cut the archive at 100 or 200 bytes, or at half plus 10, and need those
        // cuts to fall well inside it.
        QVERIFY(m_archive.size() > 1000);
    }

    void cleanupTestCase()
    {
        // The test clock is a process-wide hook, so it is taken out again once the last test has
        // run.
        macupdate::setClockForTesting(nullptr);
    }

    // Qt Test calls this before each test function and, for table tests, before each row. Without
    // the reset a cache folder left by one row could be resumed by the next, and a moved clock
    // would let manifests expire.
    void init()
    {
        g_now = QDateTime(QDate(2031, 3, 2), QTime(10, 30), Qt::UTC);
        updateserver::startOver(&m_server);
        QDir(UpdateService::cacheRoot()).removeRecursively();
        // Tests that need a misbehaving server replace this route later; the others rely on the
        // intact archive with range support being there.
        serveArchive(asset());
    }

    void officialDownloadAddress_data()
    {
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        const QString web = QStringLiteral("https://orvex.example/version.json");
        // Path prefix of the release host. The tag and file name after it are the parts that must
        // survive a change of host, for example "v2.1.0/Orvex-2.1.0.zip".
        const QString hosted = QStringLiteral("https://releases.example/morlu/orvex-releases/releases/download/");
        QTest::newRow("web host, website") << "https://orvex.example/releases/v2.1.0/Orvex-2.1.0.zip" << web
                                           << "website" << "https://orvex.example/releases/v2.1.0/Orvex-2.1.0.zip";
        QTest::newRow("web host, github") << "https://orvex.example/releases/v2.1.0/Orvex-2.1.0.zip" << web
                                          << "github" << hosted + "v2.1.0/Orvex-2.1.0.zip";
        // The file name carries no version here, so the tag with its build suffix has to be
        // carried over whole: "v2.1.0-build300" appears unchanged in the result.
        QTest::newRow("download host, github")
            << "https://dl.orvex.example/releases/v2.1.0-build300/Orvex.zip" << web << "github"
            << hosted + "v2.1.0-build300/Orvex.zip";
        QTest::newRow("download host, website")
            << "https://dl.orvex.example/releases/v2.1.0-build300/Orvex.zip" << web << "website"
            << "https://orvex.example/releases/v2.1.0-build300/Orvex.zip";
        QTest::newRow("hosted, website") << hosted + "v2.1.0/Orvex-2.1.0.zip" << web << "website"
                                         << "https://orvex.example/releases/v2.1.0/Orvex-2.1.0.zip";
        QTest::newRow("hosted, github") << hosted + "v2.1.0/Orvex-2.1.0.zip" << web << "github"
                                        << hosted + "v2.1.0/Orvex-2.1.0.zip";
        QTest::newRow("hosted with build tag, website") << hosted + "v2.1.0-build300/Orvex.zip" << web << "website"
                                                        << "https://orvex.example/releases/v2.1.0-build300/Orvex.zip";
        // From here on the rows expect the asset address back unchanged. An explicit port, a
        // query, another file name, a two-number tag, an unofficial feed or an unknown host each
        // stops the rewriting, whichever source was chosen.
        QTest::newRow("port") << "https://orvex.example:8443/releases/v2.1.0/Orvex.zip" << web << "github"
                              << "https://orvex.example:8443/releases/v2.1.0/Orvex.zip";
        QTest::newRow("query") << hosted + "v2.1.0/Orvex.zip?x=1" << web << "website"
                               << hosted + "v2.1.0/Orvex.zip?x=1";
        QTest::newRow("name not beginning with Orvex") << hosted + "v2.1.0/Viewer.zip" << web << "website"
                                                       << hosted + "v2.1.0/Viewer.zip";
        QTest::newRow("tag of two numbers") << hosted + "v2.1/Orvex.zip" << web << "website"
                                            << hosted + "v2.1/Orvex.zip";
        QTest::newRow("unofficial feed") << hosted + "v2.1.0/Orvex.zip" << "https://mirror.example/version.json"
                                         << "website" << hosted + "v2.1.0/Orvex.zip";
        QTest::newRow("other host") << "https://cdn.example/releases/v2.1.0/Orvex.zip" << web << "github"
                                    << "https://cdn.example/releases/v2.1.0/Orvex.zip";
    }

    void officialDownloadAddress()
    {
        QFETCH(QString, asset);
        QFETCH(QString, feed);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // Compares QUrl values and not strings, so the check is on the parsed address.
        QCOMPARE(updates::officialDownloadUrl(QUrl(asset), QUrl(feed), source, officialHosts()), QUrl(expected));
    }

    void mirrorAddress_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("mirror");
        QTest::addColumn<QString>("expected"); // empty: the mirror is invalid
        const QString unofficial = QStringLiteral("https://feed.example/version.json");
        QTest::newRow("no mirror") << unofficial << QString() << "https://cdn.example/v/Orvex.zip";
        QTest::newRow("trailing slash") << unofficial << "https://mirror.example/updates/"
                                        << "https://mirror.example/updates/Orvex.zip";
        // The last path segment is replaced as in relative URL resolution: "latest.zip" gives way
        // to "Orvex.zip". With a trailing slash that segment is empty and the name is simply
        // appended.
        QTest::newRow("no trailing slash") << unofficial << "https://mirror.example/updates/latest.zip"
                                           << "https://mirror.example/updates/Orvex.zip";
        QTest::newRow("host only") << unofficial << "https://mirror.example" << "https://mirror.example/Orvex.zip";
        // An invalid mirror yields an empty address plus the invalid flag, not a silent return to
        // the address in the manifest.
        QTest::newRow("http mirror") << unofficial << "http://mirror.example/" << QString();
        QTest::newRow("no host") << unofficial << "https:///updates/" << QString();
        // With an official feed the mirror isn't consulted at all. Even an http mirror, invalid in
        // the row above, leaves the flag unset and the manifest's address in force.
        QTest::newRow("beside an official feed") << "https://orvex.example/version.json" << "http://bad.example/"
                                                 << "https://cdn.example/v/Orvex.zip";
    }

    void mirrorAddress()
    {
        QFETCH(QString, feed);
        QFETCH(QString, mirror);
        QFETCH(QString, expected);
        bool invalid = false;
        const QUrl address = updates::archiveAddress(QUrl(QStringLiteral("https://cdn.example/v/Orvex.zip")),
                                                     QUrl(feed), QStringLiteral("website"), mirror, officialHosts(),
                                                     &invalid);
        // One column drives both checks: an empty expectation demands the invalid flag and, since
        // QUrl of an empty string is empty, an empty address.
        QCOMPARE(invalid, expected.isEmpty());
        QCOMPARE(address, QUrl(expected));
    }

    // The full undisturbed path: state sequence, progress limits, the layout of the cache folder,
    // the staged bundle and the headers of the archive request.
    void downloadsVerifiesAndStages()
    {
        auto service = offered();
        // The spy and the state recorder are attached before the start, since the first signals
        // may come from inside startDownload() itself.
        QSignalSpy progress(service.get(), &UpdateService::progress);
        QStringList states;
        connect(service.get(), &UpdateService::changed, this,
                [&states, &service] { states << service->statusText(); });
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(service->statusText(), QStringLiteral("Ready to restart / 已就绪，可重启安装"));
        // The exact list also proves that there were no extra change signals: one for each of the
        // three phases, and none repeated while bytes arrive.
        QCOMPARE(states, QStringList({QStringLiteral("Downloading / 正在下载"), QStringLiteral("Verifying / 正在校验"),
                                      QStringLiteral("Ready to restart / 已就绪，可重启安装")}));
        // Progress begins at zero of the signed size and must end at exactly that size, so a
        // display built on it reaches its full length.
        QCOMPARE(progress.first(), QVariantList({qint64(0), m_release.size}));
        QCOMPARE(progress.last(), QVariantList({m_release.size, m_release.size}));

        const QString folder = service->downloadDir();
        QCOMPARE(QFileInfo(folder).path(), UpdateService::cacheRoot());
        QVERIFY(QUuid::fromString(QFileInfo(folder).fileName()).isNull() == false);
        // A UUID written without braces has 32 hex digits and 4 hyphens, 36 characters; with
        // braces it would be 38. The parse above accepts both forms, so the length settles which
        // one is used.
        QCOMPARE(QFileInfo(folder).fileName().size(), 36);
        // The mask keeps the read, write and execute bits of owner, user, group and others.
        // Equality with the owner and user bits alone means that group and others have no access
        // to the folder, mode 0700.
        QCOMPARE(QFile::permissions(folder) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser | QFileDevice::ExeUser);
        // The finished download keeps the name "download.part", and the manifest is stored byte
        // for byte. Later starts depend on both to recognise the folder.
        QCOMPARE(readAll(folder + QStringLiteral("/download.part")), m_archive);
        QCOMPARE(readAll(folder + QStringLiteral("/manifest.json")), m_manifestBytes);
        QCOMPARE(service->stagedBundle(), folder + QStringLiteral("/Orvex.app"));
        QVERIFY(QFileInfo(service->stagedBundle() + QStringLiteral("/Contents/Info.plist")).isFile());

        // The feed and signature requests made by offered() are still in the log, so the archive
        // request is the last one, not the first.
        const HttpsServer::Request request = m_server.requests().constLast();
        QCOMPARE(request.path, kAssetPath);
        // Asking for the identity coding keeps the body equal to the archive bytes. Resume offsets
        // and the signed size count those bytes and would not fit a compressed body.
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Orvex-Updater/1"));
        QVERIFY(request.header("Range").isEmpty());
    }

    // A first fetch breaks off halfway; the second start resumes it and the server answers as the row says.
    void resumeAnswer_data()
    {
        QTest::addColumn<int>("status");        // 0: the true ranged answer
        QTest::addColumn<bool>("ranges");       // the server honours Range
        QTest::addColumn<QString>("contentRange"); // %1 the offset, %2 the size, %3 the last byte
        QTest::addColumn<qint64>("extra");
        QTest::addColumn<QString>("code");      // empty: Ready
        QTest::addColumn<bool>("kept");         // "download.part" still holds the first half

        // Two rows end in Ready. With range support the second half is appended; without it the
        // server sends the whole archive, and the final comparison shows that it wasn't appended
        // to the half already held.
        QTest::newRow("resumed") << 0 << true << QString() << qint64(0) << QString() << false;
        QTest::newRow("200 to a resume") << 0 << false << QString() << qint64(0) << QString() << false;
        // For an archive of 2001 bytes the half is 1000 and a correct header reads "bytes
        // 1000-2000/2001". This row sends "bytes 1-2000/2001", which doesn't begin at the
        // requested offset.
        QTest::newRow("wrong first byte") << 0 << true << "bytes 1-%3/%2" << qint64(0) << "InvalidContentRange"
                                          << false;
        // Byte positions count from zero, so the last valid one is the size minus 1. With 2001
        // bytes this row claims "bytes 1000-2001/2001", one too far.
        QTest::newRow("last byte at the size") << 0 << true << "bytes %1-%2/%2" << qint64(0) << "InvalidContentRange"
                                               << false;
        QTest::newRow("last byte before the offset") << 0 << true << "bytes %1-0/%2" << qint64(0)
                                                     << "InvalidContentRange" << false;
        // The digit 1 is put before the size, so 2001 becomes a total of 12001 while first and
        // last byte stay right. The total alone must be enough to refuse the answer.
        QTest::newRow("wrong total") << 0 << true << "bytes %1-%3/1%2" << qint64(0) << "InvalidContentRange" << false;
        QTest::newRow("missing header") << 0 << true << "-" << qint64(0) << "InvalidContentRange" << false;
        QTest::newRow("not bytes") << 0 << true << "items %1-%3/%2" << qint64(0) << "InvalidContentRange" << false;
        // The header is correct here and the body isn't: 7 surplus bytes follow the announced
        // range. Such a download is thrown away instead of being cut to length.
        QTest::newRow("body longer than its range") << 0 << true << QString() << qint64(7) << "InvalidContentRange"
                                                    << false;
        // A refusal by status says nothing against the bytes already held, so these rows expect
        // the first half to stay, unlike the rows with a wrong range.
        QTest::newRow("404") << 404 << true << QString() << qint64(0) << "NetworkFailure" << true;
        QTest::newRow("416") << 416 << true << QString() << qint64(0) << "NetworkFailure" << true;
        QTest::newRow("500") << 500 << true << QString() << qint64(0) << "NetworkFailure" << true;
    }

    void resumeAnswer()
    {
        QFETCH(int, status);
        QFETCH(bool, ranges);
        QFETCH(QString, contentRange);
        QFETCH(qint64, extra);
        QFETCH(QString, code);
        QFETCH(bool, kept);
        const qint64 half = m_release.size / 2;
        auto service = brokenOffAfter(half);
        QCOMPARE(service->error().code, QStringLiteral("NetworkFailure"));
        const QString part = service->downloadDir() + QStringLiteral("/download.part");
        // Confirms the starting point: exactly the first half is on disk, and the expected Range
        // offset below is derived from it.
        QCOMPARE(readAll(part), m_archive.left(int(half)));

        HttpsServer::Route answer = status ? HttpsServer::text("refused", status) : asset();
        answer.ranges = ranges;
        // An empty column leaves the route's own header in place. Otherwise the marks are filled
        // in: with 2001 bytes, "bytes %1-%3/%2" becomes "bytes 1000-2000/2001". A column of "-"
        // holds no marks and passes through unchanged.
        if (!contentRange.isEmpty())
            answer.contentRange = QString(contentRange)
                                      .replace(QStringLiteral("%1"), QString::number(half))
                                      .replace(QStringLiteral("%2"), QString::number(m_release.size))
                                      .replace(QStringLiteral("%3"), QString::number(m_release.size - 1))
                                      .toLatin1();
        answer.extraBytes = extra;
        serveArchive(answer);
        // Empties the log so that the count and the first entry below concern the resumed attempt
        // alone.
        m_server.clearRequests();
        // A download starts only from Available, and the broken attempt left the service in
        // Failed, so the state is put back by hand instead of running a new check.
        service->setState(UpdateService::Available, QStringLiteral("retry"));
        service->startDownload();
        // Checked before the event loop runs again: the bytes on disk are prepared first, and that
        // phase is shown as Verifying with its own status text.
        QCOMPARE(service->state(), UpdateService::Verifying);
        QCOMPARE(service->statusText(), QStringLiteral("Preparing resume / 正在准备续传"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);

        // Exactly one request, so a refused resume isn't followed by an automatic second attempt
        // for the whole archive.
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().header("Range"), "bytes=" + QByteArray::number(half) + '-');
        if (code.isEmpty()) {
            QCOMPARE(service->state(), UpdateService::Ready);
            QCOMPARE(readAll(part), m_archive);
            return;
        }
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, code);
        QVERIFY(service->error().retryable);
        // Whether the partial file survives depends on the failure: bytes next to a contradictory
        // range can't be relied on and go, while those of a plain HTTP refusal remain for another
        // resume.
        QCOMPARE(QFile::exists(part), kept);
        if (kept)
            QCOMPARE(readAll(part), m_archive.left(int(half)));
    }

    // A server that compresses the archive although "identity" was asked for: the attempt fails, nothing of it
    // stays in "download.part", and the next one starts over from the first byte.
    void encodedResponseIsDiscarded_data()
    {
        QTest::addColumn<bool>("resuming");
        QTest::addColumn<QByteArray>("coding");
        QTest::newRow("fresh download, gzip") << false << QByteArray("gzip");
        QTest::newRow("resume, gzip") << true << QByteArray("gzip");
        QTest::newRow("resume, br") << true << QByteArray("br");
    }

    void encodedResponseIsDiscarded()
    {
        QFETCH(bool, resuming);
        QFETCH(QByteArray, coding);
        // Both branches leave a service with m_release on offer; the resuming one already holds
        // half the archive, so the refusal has to remove earlier bytes too.
        auto service = resuming ? brokenOffAfter(m_release.size / 2) : offered();
        if (resuming) {
            QCOMPARE(service->error().code, QStringLiteral("NetworkFailure"));
            // Needed for the resuming rows alone: the broken attempt ended in Failed, while a
            // fresh service is still Available.
            service->setState(UpdateService::Available, QString());
        }
        HttpsServer::Route encoded = asset();
        // The body stays the plain archive and only the header claims a coding. The failure
        // therefore has to come from the header, before digest or size could say anything.
        encoded.headers << qMakePair(QByteArray("Content-Encoding"), coding);
        serveArchive(encoded);
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, QStringLiteral("EncodedResponse"));
        QVERIFY(service->error().retryable);
        const QString folder = service->downloadDir();
        QVERIFY(!QFile::exists(folder + QStringLiteral("/download.part")));

        downloadAgain(service.get());
        QCOMPARE(service->state(), UpdateService::Ready);
        // No Range header on the next attempt shows that the partial file was really given up, and
        // the comparison below that nothing of the encoded answer got into the new one.
        QVERIFY(m_server.requests().first().header("Range").isEmpty());
        QCOMPARE(readAll(service->downloadDir() + QStringLiteral("/download.part")), m_archive);
    }

    void wrongDigestStartsOverFromTheFirstByte()
    {
        Release wrong = m_release;
        // Size and address stay true, so the archive arrives in full and only the digest in the
        // signed manifest disagrees with it.
        wrong.sha256 = QString(64, QLatin1Char('0'));
        auto service = offered(wrong);
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->error().code, QStringLiteral("HashOrSizeMismatch"));
        const QString folder = service->downloadDir();
        QVERIFY(!QFile::exists(folder + QStringLiteral("/download.part")));
        // The manifest stays although the bytes are gone. Compare the folder reuse checked in
        // failedEmptyAttemptsShareOneFolder().
        QVERIFY(QFile::exists(folder + QStringLiteral("/manifest.json")));

        m_server.clearRequests();
        service->setState(UpdateService::Available, QStringLiteral("retry"));
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(m_server.requests().size(), 1);
        // With the rejected file deleted there is no offset to resume from, so the request must
        // ask for the whole archive.
        QVERIFY(m_server.requests().first().header("Range").isEmpty());
    }

    void timeLimitKeepsThePartialFile()
    {
        HttpsServer::Route slow = asset();
        // At 64 bytes every 20 ms about 20 pieces, or 1280 bytes, fit into the 400 ms limit set
        // below. The limit has to strike after the first piece and before the last.
        slow.pieceBytes = 64;
        slow.pieceIntervalMs = 20;
        serveArchive(slow);
        auto service = offered();
        service->setDownloadTimeout(400);
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->error().code, QStringLiteral("NetworkFailure"));
        const qint64 held = QFileInfo(service->downloadDir() + QStringLiteral("/download.part")).size();
        // Both bounds matter: zero bytes would mean that the limit discarded the file, the full
        // size that it never struck.
        QVERIFY(held > 0 && held < m_release.size);
    }

    void mirrorThatCounts_data()
    {
        QTest::addColumn<QString>("mirrorPath");
        QTest::newRow("trailing slash") << "/mirror/";
        QTest::newRow("no trailing slash") << "/mirror/latest";
    }

    void mirrorThatCounts()
    {
        QFETCH(QString, mirrorPath);
        m_server.setRoute("/mirror/Orvex-2.1.0.zip", asset());
        // Written to the settings before the service is created. Of the two forms,
        // "/mirror/latest" loses its last segment and "/mirror/" gains the file name, so both lead
        // to the one route set above.
        QSettings().setValue(QStringLiteral("updates/assetMirror"), m_server.url(mirrorPath).toString());
        auto service = offered();
        // Drops the feed requests, so the first entry left is the archive request and its path
        // shows which host path was used.
        m_server.clearRequests();
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(m_server.requests().first().path, QByteArray("/mirror/Orvex-2.1.0.zip"));
    }

    void invalidMirror()
    {
        QSettings().setValue(QStringLiteral("updates/assetMirror"), QStringLiteral("http://127.0.0.1/mirror/"));
        auto service = offered();
        m_server.clearRequests();
        service->startDownload();
        // No waiting here: the refusal happens inside startDownload() itself, before control
        // returns to the event loop.
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, QStringLiteral("MirrorInvalid"));
        QVERIFY(!service->error().retryable);
        // The cache folder and its empty partial file are already prepared when the mirror is
        // refused, so an existing "download.part" doesn't prove that a request was made.
        QVERIFY(QFile::exists(service->downloadDir() + QStringLiteral("/download.part")));
        // Lets the event loop run for a moment, so that a request queued in spite of the failure
        // would reach the server and show up in its log.
        QTest::qWait(100);
        QVERIFY(m_server.requests().isEmpty());
    }

    void refusedStarts()
    {
        auto service = offered();
        // The download needs three times the archive size. For 10000 bytes, 29999 free bytes are
        // refused and 30000 are the least that suffices.
        service->setFreeSpaceProbe([this](const QString &) { return 3 * m_release.size - 1; });
        service->startDownload();
        QCOMPARE(service->error().code, QStringLiteral("InsufficientSpace"));
        // The space check comes before the folder is created, so a refused start leaves nothing
        // behind in the cache.
        QVERIFY(QDir(UpdateService::cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

        // Raised to exactly the required amount, so that space can't be the reason for the refusal
        // that follows.
        service->setFreeSpaceProbe([this](const QString &) { return 3 * m_release.size; });
        service->setState(UpdateService::Available, QString());
        // The service still holds the manifest it fetched before the clock moved. Validity is
        // therefore judged again at the start of the download, not only during the check.
        g_now = g_now.addDays(31);
        service->startDownload();
        QCOMPARE(service->error().code, QStringLiteral("ManifestExpired"));
        QVERIFY(service->error().retryable);

        service->setState(UpdateService::Idle, QString());
        service->startDownload(); // only an offered release downloads
        QCOMPARE(service->state(), UpdateService::Idle);
    }

    // Cancels between startDownload() and the first request, while the bytes on disk are still
    // being prepared for the resume.
    void cancelDuringHashing()
    {
        // Has to come first: it fills m_manifestBytes and m_signatureBytes, and the prepared
        // folder below must match the offered release in both.
        auto service = offered();
        const QString folder = UpdateService::cacheRoot() + QStringLiteral("/resume");
        QVERIFY(updateserver::writeDownload(folder, m_manifestBytes, QString(), kKeyFolder));
        QVERIFY(writeAll(folder + QStringLiteral("/manifest.json.sig"), m_signatureBytes));
        // Part of the archive, neither empty nor complete, is what makes the folder a candidate
        // for a resume.
        QVERIFY(writeAll(folder + QStringLiteral("/download.part"), m_archive.left(100)));
        m_server.clearRequests();
        service->startDownload();
        QCOMPARE(service->state(), UpdateService::Verifying);
        // The event loop hasn't run since the start, so the preparation can't have reported back
        // yet. Its late result must not send a request or change the state.
        service->cancel();
        QTest::qWait(300);
        QCOMPARE(service->state(), UpdateService::Cancelled);
        QVERIFY(m_server.requests().isEmpty());
        // Cancelling keeps what was already on disk, so a later start could still resume from byte
        // 100.
        QCOMPARE(QFileInfo(folder + QStringLiteral("/download.part")).size(), qint64(100));
    }

    void cancelDuringVerification()
    {
        auto service = offered();
        connect(service.get(), &UpdateService::changed, this, [&service] {
            // The text is compared and not the state, because Verifying also covers the
            // preparation of a resume.
            if (service->statusText() == QStringLiteral("Verifying / 正在校验"))
                QTimer::singleShot(0, service.get(), [&service] { service->cancel(); });
        });
        service->startDownload();
        QTRY_COMPARE_WITH_TIMEOUT(service->state(), UpdateService::Cancelled, 60000);
        // Gives work still running in the background time to finish; its result must not turn
        // Cancelled into Ready or set a staged bundle.
        QTest::qWait(500);
        QCOMPARE(service->state(), UpdateService::Cancelled);
        QVERIFY(service->stagedBundle().isEmpty());
    }

    // Which cache folder a start resumes: the folder in hand first, then the 64 newest, never a linked one, one
    // of another manifest, or one whose download is complete.
    void resumeCandidates_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("resumes");
        QTest::newRow("newest matching folder") << "match" << true;
        QTest::newRow("65th newest") << "match-65th" << false;
        QTest::newRow("linked folder") << "link" << false;
        QTest::newRow("manifest one byte off") << "manifest-byte" << false;
        QTest::newRow("complete part") << "complete" << false;
        QTest::newRow("empty part") << "empty" << false;
        QTest::newRow("part is a link") << "part-link" << false;
    }

    void resumeCandidates()
    {
        QFETCH(QString, layout);
        QFETCH(bool, resumes);
        auto service = offered();
        const QString root = UpdateService::cacheRoot();
        QString folder = root + QStringLiteral("/candidate");
        QByteArray manifest = m_manifestBytes;
        // A trailing space leaves the JSON content the same but not the bytes, so a folder is
        // matched on the exact manifest and not on its parsed fields.
        if (layout == QLatin1String("manifest-byte"))
            manifest.append(' ');
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeAll(folder + QStringLiteral("/manifest.json"), manifest));
        QVERIFY(writeAll(folder + QStringLiteral("/manifest.json.sig"), m_signatureBytes));
        // The complete layout holds the full size, the empty one nothing, and the others 100
        // bytes, which is the offset expected in the Range header below.
        const qint64 held = layout == QLatin1String("complete") ? m_release.size
                          : layout == QLatin1String("empty")      ? 0
                                                                  : 100;
        QVERIFY(writeAll(folder + QStringLiteral("/download.part"), m_archive.left(int(held))));
        // The bytes are valid but reached through a link. The real file is moved next to the
        // folder and a symbolic link takes its place.
        if (layout == QLatin1String("part-link")) {
            QVERIFY(QFile::rename(folder + QStringLiteral("/download.part"), root + QStringLiteral("/elsewhere.part")));
            QVERIFY(QFile::link(root + QStringLiteral("/elsewhere.part"), folder + QStringLiteral("/download.part")));
        }
        // The whole folder moves out of the cache and a link with the same name points to it, so
        // its content would match if the link were followed.
        if (layout == QLatin1String("link")) {
            QVERIFY(QFile::rename(folder, m_dir.filePath(QStringLiteral("outside"))));
            QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("outside")), folder));
        }
        // Ages are set after the files are written, since adding files renews a folder's time. The
        // candidate is 1000 seconds old and the 64 others 10 to 73 seconds, which puts it in 65th
        // place.
        if (layout == QLatin1String("match-65th")) {
            QVERIFY(age(folder, 1000));
            for (int i = 0; i < 64; ++i) {
                const QString other = root + QStringLiteral("/newer-%1").arg(i);
                QVERIFY(QDir().mkpath(other));
                QVERIFY(age(other, 10 + i));
            }
        }
        m_server.clearRequests();
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        // Refusing a candidate is no failure: all layouts end in Ready, and only the Range header
        // tells a resume from a fresh download.
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(m_server.requests().first().header("Range"), resumes ? QByteArray("bytes=100-") : QByteArray());
        // A folder of the same release without a byte is not resumed, but taken again for the new attempt.
        QCOMPARE(service->downloadDir() == folder, resumes || layout == QLatin1String("empty"));
        // The file behind the link must still hold its 100 bytes: the service neither appended to
        // it nor replaced or removed it.
        if (layout == QLatin1String("link"))
            QCOMPARE(readAll(m_dir.filePath(QStringLiteral("outside/download.part"))), m_archive.left(100));
        // The link is removed first, then its target. init() clears the cache root only, so the
        // folder outside it has to be cleaned up here.
        if (layout == QLatin1String("link"))
            QVERIFY(QFile::remove(folder) && QDir(m_dir.filePath(QStringLiteral("outside"))).removeRecursively());
    }

    // A cache reached through a link (a linked ~/.cache, or a home under /home -> /var/home): an interrupted
    // download resumes, a finished one is restored at the next start, and the cleanup still removes an outdated
    // release.
    void linkedCacheFolder_data()
    {
        QTest::addColumn<bool>("linkedHome");
        QTest::newRow("linked cache folder") << false;
        QTest::newRow("linked home, default cache folder") << true;
    }

    void linkedCacheFolder()
    {
        QFETCH(bool, linkedHome);
        // Both variables are saved because the rows change different ones: either the cache folder
        // itself is a link, or the home folder is and the cache location follows from it.
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        const QByteArray savedHome = qgetenv("HOME");
        const QString real = m_dir.filePath(QStringLiteral("real"));
        const QString linked = m_dir.filePath(QStringLiteral("linked"));
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, linked));
        if (linkedHome) {
            qputenv("HOME", linked.toUtf8());
            qunsetenv("XDG_CACHE_HOME");
        } else {
            qputenv("XDG_CACHE_HOME", linked.toUtf8());
        }
        // Restores the environment in its destructor, so it also happens when a failed check
        // returns early. It is declared before the services, which are therefore destroyed first,
        // while their cache folder still exists.
        struct Restore {
            QByteArray cache;
            QByteArray home;
            QString real;
            QString linked;
            ~Restore()
            {
                qputenv("XDG_CACHE_HOME", cache);
                qputenv("HOME", home);
                // Removes the link itself and not what it points to; the real folder is deleted
                // separately.
                QFile::remove(linked);
                QDir(real).removeRecursively();
            }
        } restore{savedCache, savedHome, real, linked};

        auto service = brokenOffAfter(100);
        QCOMPARE(service->error().code, QStringLiteral("NetworkFailure"));
        const QString folder = service->downloadDir();
        // The service reports the folder under its resolved path and not under the linked one,
        // which the later comparisons with this folder rely on.
        QVERIFY(folder.startsWith(QFileInfo(real).canonicalFilePath() + QLatin1Char('/')));

        serveArchive(asset());
        m_server.clearRequests();
        // Destroyed before its successor is created, so the new service has no folder in hand and
        // must find the partial download by searching the cache.
        service.reset();
        service = offered();
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(service->downloadDir(), folder);
        QCOMPARE(m_server.requests().constLast().header("Range"), QByteArray("bytes=100-"));

        Release outdated = m_release;
        // A version below the running one, so the cleanup has a folder to remove next to the
        // finished download that it has to keep.
        outdated.version = QStringLiteral("0.1.0");
        const QString old = UpdateService::cacheRoot() + QStringLiteral("/outdated");
        QVERIFY(updateserver::writeDownload(old, outdated.bytes(), QString(), kKeyFolder));
        service.reset();
        UpdateService restored(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder),
                               nullptr);
        bool cleaned = false;
        // The cleanup reports its end through the callback, which runs from the event loop.
        // Checking the folder before that could see it half done.
        restored.cleanupCache([&cleaned] { cleaned = true; });
        QTRY_VERIFY_WITH_TIMEOUT(cleaned, 30000);
        QVERIFY(!QFileInfo::exists(old));
        // The return value only says that a cached download was found. It is verified again in the
        // background, so the state must first leave Verifying.
        QVERIFY(restored.restoreCachedUpdate(true, false, false));
        QTRY_VERIFY_WITH_TIMEOUT(restored.state() != UpdateService::Verifying, 60000);
        QCOMPARE(restored.state(), UpdateService::Ready);
        QCOMPARE(restored.downloadDir(), folder);
    }

    // A release whose complete, intact download fails verification is not fetched again until the feed offers
    // another manifest: not by the check that found it again, not by the check at the next start.
    void rejectedReleaseIsNotFetchedAgain()
    {
        // An archive of build 301 published as build 300: of the signed size and digest, but not the release.
        Release wrong = m_release;
        wrong.build = 301;
        const QString path = m_dir.filePath(QStringLiteral("release/Orvex-301.zip"));
        QVERIFY(updateserver::makeArchive(m_dir.path(), path, &wrong));
        Release published = m_release;
        // The size and digest of the wrong archive go into a manifest that still names build 300.
        // Both checks on the bytes pass, and the mismatch shows only when the bundle itself is
        // examined.
        published.size = wrong.size;
        published.sha256 = wrong.sha256;
        HttpsServer::Route route = HttpsServer::text(readAll(path));
        // The route is built by hand because asset() serves m_archive, not this second archive.
        route.ranges = true;
        serveArchive(route);

        auto service = offered(published, true);
        // With in-app updates installed the check leads into the download by itself. The service
        // may still be Available at this point, which settled() counts as unfinished.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().kind, QStringLiteral("verify"));
        QCOMPARE(service->error().code, QStringLiteral("BundleIdentityMismatch"));
        QCOMPARE(archiveFetches(), 1);

        // The check that finds the same release again does not fetch it.
        service->check(false);
        // settled() is already true while the feed is being checked, so Checking has to be
        // excluded or the wait would end at once.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service) && service->state() != UpdateService::Checking, 30000);
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, QStringLiteral("BundleIdentityMismatch"));
        // The log hasn't been cleared since the first download, so a count that is still 1 means
        // that the second check added no fetch.
        QCOMPARE(archiveFetches(), 1);
        // A refused release is no failure to reach the feed: the checks do not back off for it.
        QCOMPARE(service->failureCount(), 0);
        service.reset();

        // The next start checks, finds the same release and still does not fetch it.
        UpdateService::setTimingsForTesting({INT_MAX, INT_MAX, 20});
        const auto config = updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder);
        m_server.clearRequests();
        {
            UpdateService restarted(config, nullptr);
            restarted.setInstalledProbe([] { return true; });
            QTRY_COMPARE_WITH_TIMEOUT(restarted.state(), UpdateService::Failed, 30000);
            QCOMPARE(restarted.error().code, QStringLiteral("BundleIdentityMismatch"));
            QCOMPARE(m_server.requests().size(), 2); // the feed and its signature
            QCOMPARE(archiveFetches(), 0);
        }

        // The timings are static and outlive the service, so the long values must return before
        // another one is created; otherwise it would check on its own and disturb the counts.
        UpdateService::setTimingsForTesting({INT_MAX, INT_MAX, INT_MAX});

        // The user's Retry always fetches again.
        {
            UpdateService restarted(config, nullptr);
            restarted.setInstalledProbe([] { return true; });
            m_server.clearRequests();
            restarted.retry();
            // Retry ends in the same refusal, since the archive hasn't changed. The single fetch
            // is what shows that the remembered rejection doesn't hold it back.
            QTRY_VERIFY_WITH_TIMEOUT(settled(restarted) && restarted.state() != UpdateService::Checking, 60000);
            QCOMPARE(archiveFetches(), 1);
            QCOMPARE(restarted.error().code, QStringLiteral("BundleIdentityMismatch"));
        }

        // Another manifest is fetched again.
        published.extraRoot.insert(QStringLiteral("notes"), QJsonObject{{QStringLiteral("en"), QStringLiteral("Fixed")}});
        m_server.clearRequests();
        service = offered(published, true);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(archiveFetches(), 1);
    }

    // The feed offers a release whose signed digest is wrong; the distributor corrects and re-signs it. Retry
    // after the refused download asks the feed first and gets the corrected release; Retry after a broken
    // connection resumes the download without asking.
    void retryAfterARefusalReadsTheFeedAgain()
    {
        Release wrongDigest = m_release;
        wrongDigest.sha256 = QString(64, QLatin1Char('b'));
        auto service = offered(wrongDigest, true);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, QStringLiteral("HashOrSizeMismatch"));
        QCOMPARE(service->failureCount(), 0);

        retryAfterTheReleaseIsPublishedAgain(service.get());
        // A failed check inside the helper only leaves the helper. Without this the test would go
        // on with a service in an unexpected state.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(service->manifest().sha256, m_release.sha256);
        QCOMPARE(archiveFetches(), 1);

        // A connection broken halfway: Retry resumes from what arrived, without a check.
        QDir(UpdateService::cacheRoot()).removeRecursively();
        // Runs on an emptied cache; otherwise the finished download from the first part would lie
        // beside the new attempt.
        auto broken = brokenOffAfter(m_release.size / 2);
        QCOMPARE(broken->state(), UpdateService::Failed);
        QCOMPARE(broken->error().code, QStringLiteral("NetworkFailure"));
        serveArchive(asset());
        m_server.clearRequests();
        broken->retry();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*broken), 60000);
        QCOMPARE(broken->state(), UpdateService::Ready);
        // A single request means that neither the manifest nor its signature was read again, in
        // contrast to the refused download above.
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().header("Range"),
                 QByteArray("bytes=") + QByteArray::number(m_release.size / 2) + '-');
    }

    // The archive address of the release answers 404 (or another refusal); the distributor publishes the release
    // again with a working address. Retry asks the feed first and downloads from the new address; the refused
    // one is not asked again.
    void retryAfterTheArchiveWasRefusedReadsTheFeedAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("gone") << 410;
        QTest::newRow("forbidden") << 403;
    }
    void retryAfterTheArchiveWasRefusedReadsTheFeedAgain()
    {
        QFETCH(int, status);
        Release misplaced = m_release;
        misplaced.assetUrl = m_server.url(QStringLiteral("/files/misplaced.zip")).toString();
        // The manifest is valid and signed, and only its archive address is bad. The intact
        // archive stays at its usual path, to which the republished manifest points.
        m_server.setRoute("/files/misplaced.zip", HttpsServer::text("refused", status));
        auto service = offered(misplaced, true);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().httpStatus, status);

        retryAfterTheReleaseIsPublishedAgain(service.get());
        if (QTest::currentTestFailed())
            return;
        // Covers all requests since the helper cleared the log, so the old address isn't tried
        // even before the feed has been read again.
        for (const auto &request : m_server.requests())
            QVERIFY(request.path != "/files/misplaced.zip");
        QCOMPARE(archiveFetches(), 1);
    }

    // A full disk while the verified download is unpacked is no fault of the release: the download stays, nothing
    // marks the release as rejected, and a retry once there is room again stages the same bytes, in the same
    // folder and without fetching them again.
    void fullDiskDuringUnpackThenRetryInstalls()
    {
        auto service = offered();
        // The hook receives the bytes written so far and returns an errno value, 0 meaning no
        // fault. The disk thus appears full once unpacking has begun to write, not before.
        macupdate::setExtractWriteFaultForTesting([](qint64 written) { return written > 0 ? ENOSPC : 0; });
        // Takes the process-wide hook out even when a check returns early; otherwise later tests
        // couldn't unpack anything.
        auto restore = qScopeGuard([] { macupdate::setExtractWriteFaultForTesting(nullptr); });
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, QStringLiteral("InsufficientSpace"));
        QVERIFY(service->error().retryable);
        const QString folder = service->downloadDir();
        QCOMPARE(readAll(folder + QStringLiteral("/download.part")), m_archive);
        // The bundle that was unpacked in part must be gone, so that it can't be taken for a
        // staged one.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Orvex.app")));

        macupdate::setExtractWriteFaultForTesting(nullptr);
        service->retry();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(service->downloadDir(), folder);
        QCOMPARE(service->stagedBundle(), folder + QStringLiteral("/Orvex.app"));
        QCOMPARE(QDir(UpdateService::cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        // The log isn't cleared between the attempts, so one fetch covers both: the retry unpacks
        // the bytes already on disk.
        QCOMPARE(archiveFetches(), 1);
    }

    // A server that stops sending without closing: the download fails after the stall limit and keeps what
    // arrived; Cancel stops such a download at once.
    void stalledServer()
    {
        const qint64 half = m_release.size / 2;
        HttpsServer::Route stalled = asset();
        stalled.stallAfter = half;
        serveArchive(stalled);
        auto service = offered();
        service->setStallTimeout(600);
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 30000);
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, QStringLiteral("NetworkFailure"));
        QVERIFY(service->error().retryable);
        const QString part = service->downloadDir() + QStringLiteral("/download.part");
        QCOMPARE(readAll(part), m_archive.left(int(half)));

        // Resumed, it stalls again after the next few bytes; with the full limit only Cancel ends it.
        stalled.stallAfter = 10;
        serveArchive(stalled);
        service->setStallTimeout(60000);
        service->setState(UpdateService::Available, QString());
        service->startDownload();
        // receivedBytes() includes the half from the earlier attempt. Waiting for the exact sum
        // ensures that the cancel comes while the server is silent.
        QTRY_VERIFY_WITH_TIMEOUT(service->state() == UpdateService::Downloading && service->receivedBytes() == half + 10,
                                 30000);
        service->cancel();
        QCOMPARE(service->state(), UpdateService::Cancelled);
        QTest::qWait(200);
        QCOMPARE(service->state(), UpdateService::Cancelled);
        // Cancelling keeps the 10 new bytes as well as the half before them, so the next attempt
        // can go on from there.
        QCOMPARE(readAll(part), m_archive.left(int(half + 10)));
        downloadAgain(service.get());
        QCOMPARE(service->state(), UpdateService::Ready);
    }

    // A server that announces far more than the archive and sends the archive: its signed size and digest
    // decide, whether the server then closes or keeps the connection open; one cache folder.
    void announcedLengthBeyondTheArchive_data()
    {
        QTest::addColumn<bool>("keepsOpen");
        QTest::newRow("closes after the archive") << false;
        QTest::newRow("keeps the connection open") << true;
    }

    void announcedLengthBeyondTheArchive()
    {
        QFETCH(bool, keepsOpen);
        HttpsServer::Route lying = asset();
        // 2 to the power of 40 bytes, or 1 TiB. A space check or a read loop that followed the
        // announced length would refuse the download or never finish it.
        lying.announcedLength = qint64(1) << 40;
        // Silence after the last archive byte without a close: the service must stop at the signed
        // size and not wait for the rest or for the stall limit.
        if (keepsOpen)
            lying.stallAfter = m_release.size;
        serveArchive(lying);
        auto service = offered();
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 30000);
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(readAll(service->downloadDir() + QStringLiteral("/download.part")), m_archive);
        QCOMPARE(QDir(UpdateService::cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    }

    // An https address that redirects to plain http is refused as what it is (not as an interrupted download
    // that a retry would resume), and no empty partial file stays behind.
    void refusedRedirectLeavesNoPartialFile()
    {
        QUrl plain = m_server.url(QString::fromLatin1(kAssetPath));
        // Host, port and path stay the same, so the scheme is the only reason for the refusal.
        plain.setScheme(QStringLiteral("http"));
        serveArchive(HttpsServer::redirect(plain));
        auto service = offered();
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 30000);
        QCOMPARE(service->state(), UpdateService::Failed);
        QCOMPARE(service->error().code, QStringLiteral("InsecureRedirect"));
        QVERIFY(!service->error().retryable);
        QVERIFY(!QFileInfo::exists(service->downloadDir() + QStringLiteral("/download.part")));
        // The folder itself remains with its manifest, so the missing partial file is not just the
        // result of a missing folder.
        QVERIFY(QFileInfo::exists(service->downloadDir() + QStringLiteral("/manifest.json")));
    }

    // A download that failed without a byte leaves its folder with the signed manifest; the next attempt of the
    // same release starts there again instead of adding a folder per failure, and the cleanup at the next start
    // removes such a folder of an earlier release too.
    void failedEmptyAttemptsShareOneFolder()
    {
        serveArchive(HttpsServer::text("gone", 404));
        auto service = offered();
        service->startDownload();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
        QCOMPARE(service->error().code, QStringLiteral("NetworkFailure"));
        const QString folder = service->downloadDir();
        service.reset();
        // Each round uses a new service that doesn't know the earlier folder. Finding the same one
        // again shows that it is recognised by its manifest in the cache.
        for (int attempt = 0; attempt < 2; ++attempt) {
            service = offered();
            service->startDownload();
            QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
            QCOMPARE(service->downloadDir(), folder);
        }
        QCOMPARE(QDir(UpdateService::cacheRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

        // Leftovers of an earlier release: an empty attempt, and a second copy of a partial download that holds
        // fewer bytes than the first one.
        Release earlier = m_release;
        earlier.version = QStringLiteral("2.0.9");
        const QString root = UpdateService::cacheRoot();
        QVERIFY(updateserver::writeDownload(root + QStringLiteral("/empty"), earlier.bytes(), QString(), kKeyFolder));
        QVERIFY(updateserver::writeDownload(root + QStringLiteral("/more"), earlier.bytes(), QString(), kKeyFolder));
        QVERIFY(writeAll(root + QStringLiteral("/more/download.part"), m_archive.left(200)));
        QVERIFY(updateserver::writeDownload(root + QStringLiteral("/fewer"), earlier.bytes(), QString(), kKeyFolder));
        QVERIFY(writeAll(root + QStringLiteral("/fewer/download.part"), m_archive.left(100)));
        // A folder without a manifest can't be told to be a download, so the cleanup has to leave
        // it alone.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/foreign")));
        QVERIFY(writeAll(root + QStringLiteral("/foreign/notes.txt"), "not ours"));
        service.reset();
        UpdateService restarted(updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder),
                                nullptr);
        bool cleaned = false;
        restarted.cleanupCache([&cleaned] { cleaned = true; });
        QTRY_VERIFY_WITH_TIMEOUT(cleaned, 30000);
        QStringList left = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        left.sort();
        // Two survivors: of the two partial copies the one with 200 bytes, and the unknown folder.
        // The copy with 100 bytes, the empty folder and the folder of the failed attempts above
        // are gone.
        QCOMPARE(left, QStringList({QStringLiteral("foreign"), QStringLiteral("more")}));
    }

    // The folder of the current download is tried first, even when 64 newer folders lie beside it.
    void folderInHandIsTriedFirst()
    {
        auto service = brokenOffAfter(100);
        const QString folder = service->downloadDir();
        // The same ages as in the 65th-newest row of resumeCandidates(), where the folder isn't
        // resumed. The difference here is that the service itself still refers to it.
        QVERIFY(age(folder, 1000));
        for (int i = 0; i < 64; ++i) {
            const QString other = UpdateService::cacheRoot() + QStringLiteral("/newer-%1").arg(i);
            QVERIFY(QDir().mkpath(other));
            QVERIFY(age(other, 10 + i));
        }
        downloadAgain(service.get());
        QCOMPARE(service->state(), UpdateService::Ready);
        QCOMPARE(service->downloadDir(), folder);
        QCOMPARE(m_server.requests().first().header("Range"), QByteArray("bytes=100-"));
    }

    // With in-app updates installed, a check that finds a release goes on into the download by itself.
    void checkContinuesIntoTheDownload_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("automatic updates on") << true;
        QTest::newRow("automatic updates off") << false;
    }

    void checkContinuesIntoTheDownload()
    {
        QFETCH(bool, automatic);
        // Set before offered(), since the service decides at the end of the check whether to go
        // on.
        UpdateService::setAutoCheckEnabled(automatic);
        auto service = offered(m_release, true);
        if (automatic) {
            QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
            QCOMPARE(service->state(), UpdateService::Ready);
        } else {
            // Nothing signals that a download was left out, so the test waits a while and then
            // checks that the offer still stands and no folder was made.
            QTest::qWait(300);
            QCOMPARE(service->state(), UpdateService::Available);
            QVERIFY(service->downloadDir().isEmpty());
        }
    }

private:
    // The distributor publishes the working release again; Retry reads the feed before anything else and ends
    // with the release ready.
    void retryAfterTheReleaseIsPublishedAgain(UpdateService *service)
    {
        // Puts the correct manifest, signed with the test key, in place of the bad one. The
        // service still holds the old manifest until it asks.
        updateserver::publish(&m_server, "/version.json", m_release.bytes(), kKeyFolder);
        m_server.clearRequests();
        service->retry();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service) && service->state() != UpdateService::Checking, 60000);
        QCOMPARE(service->state(), UpdateService::Ready);
        // Guards the first() below, which must not be called on an empty list.
        QVERIFY(!m_server.requests().isEmpty());
        QCOMPARE(m_server.requests().first().path, QByteArray("/version.json"));
    }

    // The starting point for the misbehaving routes: callers take this copy and change single
    // fields. Range support is switched on because resumes are the normal case here.
    HttpsServer::Route asset() const
    {
        HttpsServer::Route route = HttpsServer::text(m_archive);
        route.ranges = true;
        return route;
    }

    void serveArchive(const HttpsServer::Route &route) { m_server.setRoute(kAssetPath, route); }

    // A service offering the release whose first download the server broke off after the given bytes.
    std::unique_ptr<UpdateService> brokenOffAfter(qint64 bytes)
    {
        auto service = offered();
        // The route is replaced after offered() and before the start. It stays in place on return,
        // so callers must serve another answer before they resume.
        HttpsServer::Route broken = asset();
        broken.closeAfter = bytes;
        serveArchive(broken);
        service->startDownload();
        // The QTRY macros return without a value and can't be used in a function that returns one.
        // A timeout only warns; the caller's own state check then fails.
        if (!QTest::qWaitFor([&service] { return settled(*service); }, 60000))
            qWarning("the first download did not end");
        return service;
    }

    // The whole archive offered again and the download started anew, until it has settled.
    void downloadAgain(UpdateService *service)
    {
        serveArchive(asset());
        // Callers read requests().first() afterwards, so older entries have to go before the
        // start.
        m_server.clearRequests();
        service->setState(UpdateService::Available, QString());
        service->startDownload();
        // A timeout returns from this helper alone, which is why the callers check the state
        // themselves.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*service), 60000);
    }

    // Counts requests for the archive path since the log was last cleared, whatever the answer
    // was. Fetches from other paths, such as a mirror, aren't included.
    int archiveFetches() const
    {
        int fetches = 0;
        for (const HttpsServer::Request &request : m_server.requests())
            fetches += request.path == kAssetPath ? 1 : 0;
        return fetches;
    }

    // A service that has checked the feed and offers the release (no continuation unless installed is set).
    std::unique_ptr<UpdateService> offered(const Release &release, bool installed = false)
    {
        // Kept in members because tests write the same bytes into hand-made cache folders, and a
        // folder is resumed only if its manifest matches exactly.
        m_manifestBytes = release.bytes();
        m_signatureBytes = updateserver::sign(m_manifestBytes, kKeyFolder);
        m_server.setRoute("/version.json", HttpsServer::text(m_manifestBytes));
        m_server.setRoute("/version.json.sig", HttpsServer::text(m_signatureBytes));
        auto service = std::make_unique<UpdateService>(
            updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        // Set before the check, because its answer decides whether a found release is downloaded
        // without a further call.
        service->setInstalledProbe([installed] { return installed; });
        service->check(true);
        // Returns as soon as the check is over. With installed set the download may be under way
        // by then, so those callers wait on settled() next.
        if (!QTest::qWaitFor([&service] { return service->state() != UpdateService::Checking; }, 30000))
            qWarning("the check did not end");
        return service;
    }

    std::unique_ptr<UpdateService> offered() { return offered(m_release); }

    // Declared first and so destroyed last: the server's files, the archive and the isolated cache
    // lie in this folder.
    QTemporaryDir m_dir;
    HttpsServer m_server;
    // Describes the correct release. Tests that need a wrong one change a copy, so this stays
    // valid for the tests after them.
    Release m_release;
    QString m_archivePath;
    QByteArray m_archive;
    // Manifest and signature of the latest offered() call, not necessarily those of m_release.
    QByteArray m_manifestBytes;
    QByteArray m_signatureBytes;
};

// Runs with a core application and no GUI, which still supplies the event loop that the waits
// depend on.
QTEST_GUILESS_MAIN(UpdateDownloadTest)
#include "tst_updatedownload.moc"
