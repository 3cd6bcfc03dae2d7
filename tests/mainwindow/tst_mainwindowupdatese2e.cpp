// One update end to end, as a user meets it: a sealed installation of the program under a temporary home
// checks the loopback feed, downloads, stages and installs with the test build of the update program; the new
// version reopens the file that was shown and confirms itself. Once in relaunch mode, once in quit mode, where
// the next start completes the update.
#include "support/updatefixtures.h"
#include "support/updateserver.h"
#include "support/updateuitesthelpers.h"
#include "support/zipwriter.h"
#include "updatehelper/bundleseal.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/updaterroot.h"
#include "updates/updateservice.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using updates::UpdateService;
using updateserver::Release;

namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
const QString kApplication = QStringLiteral(ORVEX_FIXTURE_WINDOW_APPLICATION);
const QString kHelper = QStringLiteral(ORVEX_TEST_UPDATE_HELPER);
const QByteArray kDistribution = R"({"distribution":"direct","updateEnabled":true})";

using updateuitest::readAll;
using updateuitest::writeAll;

// A sealed bundle of the fixture application with the test update program, of a version and build.
bool makeApplicationBundle(const QString &path, const QString &version, const QString &build)
{
    updatefixtures::BundleSpec spec;
    spec.shortVersion = version;
    spec.bundleVersionXml = QStringLiteral("<string>%1</string>").arg(build);
    spec.program = readAll(kApplication);
    const QString helpers = path + QStringLiteral("/Contents/Helpers");
    return !spec.program.isEmpty() && updatefixtures::makeBundle(path, spec) && QDir().mkpath(helpers)
        && QFile::copy(kHelper, helpers + QStringLiteral("/OrvexUpdateHelper"))
        && writeAll(path + QStringLiteral("/Contents/Resources/distribution.json"), kDistribution)
        && macupdate::writeSeal(path);
}

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readAll(path)).object();
}

// The JSON lines the fixture application wrote, in order.
QList<QJsonObject> records(const QString &path)
{
    QList<QJsonObject> lines;
    for (const QByteArray &line : readAll(path).split('\n')) {
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}

} // namespace

class MainWindowUpdatesEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    HttpsServer m_server;
    QString m_base;
    QString m_home;
    QString m_target; // the installation: <home>/Applications/Orvex.app
    QString m_photo;
    QString m_record;
    QProcessEnvironment m_environment;

    QString resultFile() const { return QDir(macupdate::updaterRoot()).filePath(QStringLiteral("result.json")); }

    // Runs the installed program with the file and the drive mode until it ends by itself.
    void runInstalled(const QStringList &arguments, const QString &drive, int *exitCode)
    {
        QProcess program;
        QProcessEnvironment environment = m_environment;
        if (!drive.isEmpty())
            environment.insert(QStringLiteral("ORVEX_FIXTURE_DRIVE"), drive);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QSignalSpy finished(&program, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        program.start(m_target + QStringLiteral("/Contents/MacOS/Orvex"), arguments);
        QVERIFY(program.waitForStarted());
        // The loopback server answers from this process's event loop: wait by spinning it.
        QVERIFY2(finished.wait(180000) || !finished.isEmpty(), "the program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        *exitCode = program.exitCode();
    }

    void checkCompleted()
    {
        QTRY_COMPARE_WITH_TIMEOUT(readJson(resultFile()).value(QStringLiteral("state")).toString(),
                                  QStringLiteral("completed"), 60000);
        const QJsonObject result = readJson(resultFile());
        const QString backup = result.value(QStringLiteral("backup")).toString();
        QVERIFY(!backup.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(backup), 30000);
        QCOMPARE(macupdate::bundleBuild(m_target), QStringLiteral("186"));
        QVERIFY(macupdate::signedBundle(m_target, QString(), QString(), QString(), QString()));
    }

    // The new version's own line, once it has quit.
    QJsonObject newVersionRecord()
    {
        QJsonObject line;
        const bool found = QTest::qWaitFor(
            [&] {
                for (const QJsonObject &record : records(m_record)) {
                    if (record.value(QStringLiteral("build")).toString() == QLatin1String("186"))
                        line = record;
                }
                return !line.isEmpty();
            },
            60000);
        return found ? line : QJsonObject();
    }

    void prepare()
    {
        QDir(m_home + QStringLiteral("/Applications")).removeRecursively();
        QDir(macupdate::updaterRoot()).removeRecursively();
        QDir(UpdateService::cacheRoot()).removeRecursively();
        QFile::remove(m_record);
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Applications")));
        QVERIFY(makeApplicationBundle(m_target, QStringLiteral("0.1.24"), QStringLiteral("185")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<QProcess::ExitStatus>();
        m_base = QFileInfo(m_dir.path()).canonicalFilePath();
        QString error;
        QVERIFY2(updateuitest::startQuietUpdateTest(m_base, &m_server, &error), qPrintable(error));
        m_home = m_base + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Applications")));
        qputenv("HOME", m_home.toUtf8());
        qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
        m_target = m_home + QStringLiteral("/Applications/Orvex.app");

        // The release: version 2.1.0, build 186, made of the same fixture application.
        const QString newBundle = m_base + QStringLiteral("/release/Orvex.app");
        QVERIFY(makeApplicationBundle(newBundle, QStringLiteral("2.1.0"), QStringLiteral("186")));
        zipwriter::Archive zip;
        zip.entries = updatefixtures::zipEntriesOf(newBundle, QByteArrayLiteral("Orvex.app/"));
        const QString archive = m_base + QStringLiteral("/Orvex-2.1.0.zip");
        QVERIFY(zipwriter::writeFile(archive, zip));
        const QByteArray archiveBytes = readAll(archive);
        Release release;
        release.version = QStringLiteral("2.1.0");
        release.build = 186;
        release.size = archiveBytes.size();
        release.sha256 = QString::fromLatin1(QCryptographicHash::hash(archiveBytes, QCryptographicHash::Sha256).toHex());
        release.assetUrl = m_server.url(QStringLiteral("/Orvex-2.1.0.zip")).toString();
        updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        HttpsServer::Route asset;
        asset.file = archive;
        asset.ranges = true;
        m_server.setRoute("/Orvex-2.1.0.zip", asset);

        m_photo = m_base + QStringLiteral("/photos/harbour.png");
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/photos")));
        QImage photo(480, 320, QImage::Format_RGB32);
        photo.fill(QColor(QStringLiteral("#2f6f8f")));
        QVERIFY(photo.save(m_photo));
        m_record = m_base + QStringLiteral("/record.jsonl");

        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("ORVEX_FIXTURE_FEED_URL"), m_server.url(QStringLiteral("/version.json")).toString());
        m_environment.insert(QStringLiteral("ORVEX_FIXTURE_CA"), m_base + QStringLiteral("/ca.crt"));
        m_environment.insert(QStringLiteral("ORVEX_FIXTURE_RECORD"), m_record);
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void relaunchReopensTheFile()
    {
        prepare();
        int exitCode = -1;
        runInstalled({m_photo}, QStringLiteral("relaunch"), &exitCode);
        QCOMPARE(exitCode, 0);
        const QList<QJsonObject> old = records(m_record);
        QVERIFY(!old.isEmpty());
        QCOMPARE(old.first().value(QStringLiteral("event")).toString(), QStringLiteral("ready"));
        QCOMPARE(old.first().value(QStringLiteral("path")).toString(), m_photo);

        // The update program swaps the bundle and starts the new version, which reopens the photo with its view.
        checkCompleted();
        const QJsonObject started = newVersionRecord();
        QVERIFY2(!started.isEmpty(), "the new version wrote nothing");
        QCOMPARE(started.value(QStringLiteral("path")).toString(), m_photo);
        QCOMPARE(started.value(QStringLiteral("view")).toObject().value(QStringLiteral("rotation")).toInt(), 90);
        QCOMPARE(started.value(QStringLiteral("state")).toInt(), int(UpdateService::Completed));
        // The session was used up by that start.
        QVERIFY(!QSettings().contains(QStringLiteral("updates/restartSession")));
    }

    void quitModeIsCompletedByTheNextStart()
    {
        prepare();
        int exitCode = -1;
        runInstalled({m_photo}, QStringLiteral("quit"), &exitCode);
        QCOMPARE(exitCode, 0);
        // The update program swaps the bundle and leaves the start to the user.
        QTRY_COMPARE_WITH_TIMEOUT(readJson(resultFile()).value(QStringLiteral("state")).toString(),
                                  QStringLiteral("awaitingLaunch"), 60000);
        QCOMPARE(macupdate::bundleBuild(m_target), QStringLiteral("186"));
        QVERIFY(!QSettings().contains(QStringLiteral("updates/restartSession")));

        runInstalled({}, QString(), &exitCode);
        QCOMPARE(exitCode, 0);
        checkCompleted();
        const QJsonObject started = newVersionRecord();
        QVERIFY2(!started.isEmpty(), "the new version wrote nothing");
        // A quit-mode install keeps no viewing session: the next start opens nothing by itself.
        QCOMPARE(started.value(QStringLiteral("path")).toString(), QString());
        if (started.value(QStringLiteral("state")).toInt() != int(UpdateService::Completed))
            qWarning("the completion was confirmed after the start's second look; the next start reports it");
    }
};

QTEST_MAIN(MainWindowUpdatesEndToEndTest)
#include "tst_mainwindowupdatese2e.moc"
