#include "updates/macupdateinstaller.h"

#include "updatehelper/bundleseal.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/updatejournal.h"
#include "updatehelper/updaterroot.h"

#include "support/updatefixtures.h"
#include "support/updateserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using updates::Manifest;
namespace installer = updates::installer;

namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);

// A file that cannot be opened gives the same empty bytes as an empty file, so a caller that needs
// to tell the two apart has to check for the file itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content and reports a short write as failure. The parent folder must already
// exist, because opening a file does not create it.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Uses lstat, so a link reports its own mode and not that of its target. The mask drops the file
// type and keeps the permission and special bits, for example 040700 becomes 0700; -1 means that
// nothing could be read and equals no real mode.
int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Waits for a file that a detached program writes; the limit only ends a test whose program never writes it.
bool appears(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    // Looks again after 20 ms, so a file that is already there costs no wait at all, while a
    // missing one ends the loop after 60 s.
    while (!QFileInfo::exists(path) && timer.elapsed() < 60000)
        QThread::msleep(20);
    // Asks once more instead of assuming a timeout, so a file that arrived during the last sleep
    // still counts.
    return QFileInfo::exists(path);
}

// The version and build are the ones that the staging cases publish and sign, 1.4.0 and 210, so
// the two must change together. The size sets how long a launch waits for an answer: 0 stands for
// an unknown size and gives the shortest wait.
Manifest release(qint64 size = 4096)
{
    Manifest manifest;
    manifest.version = QStringLiteral("1.4.0");
    manifest.build = 210;
    manifest.size = size;
    return manifest;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls cleanup() after each
// data row as well. Bundles that a case puts into the Applications folder stay there for the later
// cases, which is why the cases use different bundle names and leave m_bundle itself unchanged.
class MacUpdateInstallerTest : public QObject {
    Q_OBJECT

private:
    // Holds everything the cases write and is deleted together with the test object, so folders
    // left beside the updater root do not outlive the run.
    QTemporaryDir m_dir;
    // The resolved form of the temporary home. Cases build expected paths from it and compare them
    // as text with what the installer returns.
    QString m_home;
    QByteArray m_savedHome;
    QByteArray m_savedData;
    QString m_bundle; // the installed fixture bundle
    // The public half of the test key, in Base64. stage() hands it to the installer directly, so
    // the check runs against this key and not one built into the program.
    QByteArray m_key;

    // Asks again at each call because the answer follows the environment; cases that change
    // XDG_DATA_HOME or HOME see the new root at once.
    QString root() const { return macupdate::updaterRoot(); }

    // A sealed fixture bundle whose update program is the hand-over stand-in and whose main program is
    // programFile (the stand-in application when given).
    static bool makeSealedBundle(const QString &path, const QByteArray &distribution, const QString &build,
                                 const QString &programFile = QString())
    {
        return updateserver::makeInstalledBundle(path, distribution, build,
                                                 QStringLiteral(ORVEX_HANDSHAKE_PROGRAM), programFile);
    }

    // Makes a folder directly below the updater root, named like the ones a launch makes, and
    // creates the root too when it is missing. An empty string tells the caller that the folder
    // could not be made.
    QString newTransaction()
    {
        const QString folder = QDir(root()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
        return QDir().mkpath(folder) ? folder : QString();
    }

    // "transaction.json" and "result.json" as the update program writes them, for the target as it was passed.
    macupdate::UpdateJournal writeJournal(const QString &state, const QString &target, const QString &build,
                                          const QString &oldBuild, const QString &transaction)
    {
        // The staged bundle and the backup get names beside the target, both from the same
        // identifier: for a target ".../Applications/Orvex.app" the backup is
        // ".../Applications/.orvex-backup-<id>". They lie outside the updater root, so cleanup()
        // does not remove them and a case that creates one must do so itself.
        macupdate::UpdateJournal journal;
        journal.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        journal.target = target;
        journal.stage = QFileInfo(target).path() + QStringLiteral("/.orvex-new-") + journal.id;
        journal.backup = QFileInfo(target).path() + QStringLiteral("/.orvex-backup-") + journal.id;
        journal.version = QStringLiteral("1.4.0");
        journal.build = build;
        journal.oldBuild = oldBuild;
        journal.transaction = transaction;
        journal.relaunch = false;
        // This helper returns a value, so it cannot use QVERIFY, which returns without one. A
        // failed write shows up as a warning and then as a failure of the checks that read the
        // record.
        if (!journal.writeState(state))
            qWarning("journal not written");
        return journal;
    }

    // Writes the result record alone, without a journal in a transaction folder. A failed QVERIFY
    // here marks the case as failed but returns only from this helper, so the calling case goes
    // on.
    void writeResult(const QJsonObject &result)
    {
        QVERIFY(QDir().mkpath(root()));
        QVERIFY(macupdate::writeJSON(QDir(root()).filePath(QStringLiteral("result.json")), result));
    }

private slots:
    void initTestCase()
    {
        // The temporary folder may itself be reached through a link. Resolving it first keeps the
        // later text comparisons valid, since the updater root is reported in resolved form.
        m_home = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/home");
        // The folder's mode is set to 0755 below, whatever the umask of the session is, because an
        // Applications folder that others may write to makes the bundles in it ineligible.
        QVERIFY(QDir().mkpath(m_home + QStringLiteral("/Applications")));
        m_savedHome = qgetenv("HOME");
        m_savedData = qgetenv("XDG_DATA_HOME");
        // Both variables have to be redirected before anything asks for the updater root;
        // otherwise the cases would read and remove data in the real home of the person who runs
        // the test.
        qputenv("HOME", m_home.toUtf8());
        qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
        ::chmod(QFile::encodeName(m_home + QStringLiteral("/Applications")).constData(), 0755);
        m_bundle = m_home + QStringLiteral("/Applications/Orvex.app");
        QVERIFY(makeSealedBundle(m_bundle, R"({"distribution":"direct","updateEnabled":true})", QStringLiteral("186"),
                                 QStringLiteral(ORVEX_FIXTURE_APPLICATION)));
        m_key = updatefixtures::publicKeyBase64(kKeyFolder);
        QVERIFY(!m_key.isEmpty());
    }
    void cleanupTestCase()
    {
        qputenv("HOME", m_savedHome);
        qputenv("XDG_DATA_HOME", m_savedData);
    }
    void cleanup()
    {
        // A start with nothing to settle removes leftovers in the background; it must not reach into the next
        // case's folders.
        QThreadPool::globalInstance()->waitForDone();
        // Runs after the background work has ended, so nothing can write into the root while it is
        // removed. launchFromDownloadsCreatesNothing() depends on this, as it takes the mere
        // existence of the root as a failure.
        QDir(root()).removeRecursively();
        qunsetenv("ORVEX_HANDSHAKE_ANSWER");
        qunsetenv("ORVEX_HANDSHAKE_DELAY_MS");
    }

    void updaterRootFollowsXdg()
    {
        QCOMPARE(macupdate::updaterRoot(), m_home + QStringLiteral("/.local/share/OrvexUpdater"));
        // The XDG rules call for absolute paths, so a relative value is ignored and the root falls
        // back to ".local/share" below HOME, which gives the same path as before.
        qputenv("XDG_DATA_HOME", "relative/data");
        QCOMPARE(macupdate::updaterRoot(), m_home + QStringLiteral("/.local/share/OrvexUpdater"));
        // Put back by hand because cleanup() does not touch this variable and the later cases
        // expect the root below m_home.
        qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
    }

    // The answer has to come from the shape of the path, since these folders are not created here.
    // A bundle needs "Contents/MacOS" at the end and a named folder above it: "/Contents/MacOS"
    // has the ending, but nothing above it that could be the bundle.
    void bundleOfProgramFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("bundle");
        QTest::newRow("inside a bundle") << "/Applications/Orvex.app/Contents/MacOS" << "/Applications/Orvex.app";
        QTest::newRow("plain build folder") << "/work/build/bin" << QString();
        QTest::newRow("MacOS outside Contents") << "/opt/MacOS" << QString();
        QTest::newRow("Contents at the root") << "/Contents/MacOS" << QString();
    }
    void bundleOfProgramFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, bundle);
        QCOMPARE(installer::bundleOfProgramFolder(folder), bundle);
    }

    // The first two rows carry the same distribution record, so the place alone decides between
    // them. The other rows stay in Applications and vary the record: the flag must be a JSON
    // boolean, the text "true" does not count, and the distribution name is compared with its
    // case.
    void installed_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QByteArray>("distribution");
        QTest::addColumn<bool>("installed");
        const QByteArray direct = R"({"distribution":"direct","updateEnabled":true})";
        QTest::newRow("in Applications") << "Applications/Copy.app" << direct << true;
        QTest::newRow("a copy in Downloads") << "Downloads/Orvex.app" << direct << false;
        QTest::newRow("updateEnabled missing") << "Applications/NoFlag.app" << QByteArray(R"({"distribution":"direct"})") << false;
        QTest::newRow("updateEnabled as text")
            << "Applications/Text.app" << QByteArray(R"({"distribution":"direct","updateEnabled":"true"})") << false;
        QTest::newRow("store distribution")
            << "Applications/Store.app" << QByteArray(R"({"distribution":"store","updateEnabled":true})") << false;
        QTest::newRow("distribution in upper case")
            << "Applications/Upper.app" << QByteArray(R"({"distribution":"Direct","updateEnabled":true})") << false;
        QTest::newRow("no distribution.json") << "Applications/None.app" << QByteArray() << false;
        QTest::newRow("not JSON") << "Applications/Garbled.app" << QByteArray("direct") << false;
    }
    void installed()
    {
        QFETCH(QString, place);
        QFETCH(QByteArray, distribution);
        QFETCH(bool, installed);
        // The place is relative to the temporary home, so "Applications/Copy.app" lands beside
        // m_bundle and "Downloads/Orvex.app" outside that folder.
        const QString bundle = m_home + QLatin1Char('/') + place;
        QVERIFY(QDir().mkpath(QFileInfo(bundle).path()));
        QVERIFY(makeSealedBundle(bundle, distribution, QStringLiteral("186")));
        QCOMPARE(installer::installedAt(bundle), installed);
        QString error;
        // With an intact seal, eligibility has to agree with the installed check. The error stays
        // empty on success and is the generic request for a manual update otherwise.
        QCOMPARE(installer::eligibleAt(bundle, &error), installed);
        QCOMPARE(error, installed ? QString() : installer::manualRequired);
    }

    // An Applications folder that other users may write to (mode 1777, as a tmpfs has): the copy there does not
    // update itself, and the refusal names that reason instead of the generic one.
    void applicationsFolderWritableByOthers()
    {
        const QByteArray folder = QFile::encodeName(m_home + QStringLiteral("/Applications"));
        QCOMPARE(::chmod(folder.constData(), 01777), 0);
        // Restores the mode even when a check below returns early. Without it, the later cases
        // would all find their bundles ineligible for a reason that has nothing to do with them.
        auto restore = qScopeGuard([&folder] { ::chmod(folder.constData(), 0755); });
        QVERIFY(!installer::installedAt(m_bundle));
        QString error;
        QVERIFY(!installer::eligibleAt(m_bundle, &error));
        QCOMPARE(error, QStringLiteral("FolderWritableByOthers"));
        // Cleared so that the next comparison proves that the launch reported the reason itself
        // and does not pass on the text left by eligibleAt().
        error.clear();
        QString transaction;
        QVERIFY(!installer::launchHelperFrom(m_bundle, 4242, m_home + QStringLiteral("/cache/Orvex.app"), release(),
                                             true, &error, &transaction));
        QCOMPARE(error, QStringLiteral("FolderWritableByOthers"));
        // The refusal comes before a transaction folder is made, so there is none to report and
        // the caller has nothing to cancel.
        QVERIFY(transaction.isEmpty());

        // Only the write access of others counts: the same folder without it is fine.
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        QVERIFY(installer::eligibleAt(m_bundle, &error));
    }

    void fifoAsDistributionFileIsNotInstalled()
    {
        // Opening a FIFO for reading blocks until a writer comes; the check must answer at once instead.
        const QString bundle = m_home + QStringLiteral("/Applications/Fifo.app");
        QVERIFY(makeSealedBundle(bundle, R"({"distribution":"direct","updateEnabled":true})", QStringLiteral("186")));
        const QString file = bundle + QStringLiteral("/Contents/Resources/distribution.json");
        // Replacing the file also breaks the seal, but installedAt() does not look at the seal, as
        // unsealedBundleIsNotEligible() shows. The refusal therefore comes from the FIFO.
        QVERIFY(QFile::remove(file));
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        QVERIFY(!installer::installedAt(bundle));
    }

    void bundleReachedThroughLinkIsNotInstalled()
    {
        const QString link = m_home + QStringLiteral("/Applications/Linked.app");
        QVERIFY(QFile::link(m_bundle, link));
        QVERIFY(!installer::installedAt(link));
        // The same bundle passes under its own path, which shows that the link in the path causes
        // the refusal and not the content behind it.
        QVERIFY(installer::installedAt(m_bundle));
    }

    void unsealedBundleIsNotEligible()
    {
        const QString bundle = m_home + QStringLiteral("/Applications/Changed.app");
        QVERIFY(makeSealedBundle(bundle, R"({"distribution":"direct","updateEnabled":true})", QStringLiteral("186")));
        // Adds a file after the seal was written. The installed check still passes because place
        // and distribution record are unchanged; eligibleAt() compares the seal as well and
        // refuses.
        QVERIFY(writeAll(bundle + QStringLiteral("/Contents/Resources/notes.txt"), "changed"));
        QString error;
        QVERIFY(installer::installedAt(bundle));
        QVERIFY(!installer::eligibleAt(bundle, &error));
        QCOMPARE(error, installer::manualRequired);
    }

    void launchFromDownloadsCreatesNothing()
    {
        const QString bundle = m_home + QStringLiteral("/Downloads/Started.app");
        QVERIFY(makeSealedBundle(bundle, R"({"distribution":"direct","updateEnabled":true})", QStringLiteral("186")));
        QString error;
        QString transaction;
        QVERIFY(!installer::launchHelperFrom(bundle, 4242, m_bundle, release(), true, &error, &transaction));
        QCOMPARE(error, installer::manualRequired);
        QVERIFY(transaction.isEmpty());
        // The place is checked before anything is written, so a refused launch does not even
        // create the updater root.
        QVERIFY(!QFileInfo::exists(root()));
    }

    // An empty fault means that the release is left as published. The signature and archive rows
    // share one error, while the build and version rows pass the signature check and fail on what
    // the unpacked bundle says about itself.
    void stage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("good archive") << QString() << QString();
        QTest::newRow("bad signature") << "signature" << "UpdateSignatureOrArchiveInvalid";
        QTest::newRow("archive changed after signing") << "archive" << "UpdateSignatureOrArchiveInvalid";
        QTest::newRow("Info.plist with another build") << "build" << "BundleIdentityMismatch";
        QTest::newRow("Info.plist with another version") << "version" << "BundleIdentityMismatch";
    }
    void stage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("source/Orvex.app"));
        updatefixtures::BundleSpec spec;
        // The manifest below is published as 1.4.0 build 210 in each row, so a fault here makes
        // just the bundle disagree: it claims 1.3.9, or build 209.
        spec.shortVersion = fault == QLatin1String("version") ? QStringLiteral("1.3.9") : QStringLiteral("1.4.0");
        spec.bundleVersionXml = fault == QLatin1String("build") ? QStringLiteral("<string>209</string>")
                                                                : QStringLiteral("<string>210</string>");
        QVERIFY(updatefixtures::makeBundle(source, spec));
        // The seal covers the bundle with its faulty Info.plist, so a build or version row cannot
        // fail for a broken seal and has to be caught by the comparison with the manifest.
        QVERIFY(macupdate::writeSeal(source));
        const QString cache = work.filePath(QStringLiteral("cache"));
        QVERIFY(updatefixtures::publishRelease(source, cache, QStringLiteral("1.4.0"), 210, macupdate::platformKey(),
                                               kKeyFolder));
        const QString archive = cache + QStringLiteral("/download.part");
        if (fault == QLatin1String("signature")) {
            QByteArray signature = readAll(cache + QStringLiteral("/manifest.json.sig"));
            // Flips the lowest bit of one byte, for example 0x41 to 0x40. The signature keeps its
            // length, so it is refused for its content and not for its size.
            signature[10] = char(signature.at(10) ^ 1);
            QVERIFY(writeAll(cache + QStringLiteral("/manifest.json.sig"), signature));
        } else if (fault == QLatin1String("archive")) {
            // One extra byte makes the archive differ from what was signed. The file object closes
            // at the end of this block, so the byte is on disk before staging reads the archive.
            QFile file(archive);
            QVERIFY(file.open(QIODevice::Append));
            file.write("x");
        }
        QString staged;
        QString actual;
        const bool ok = installer::stageWithKey(m_key, archive, cache, release(), &staged, &actual);
        // Compared before the return value, so that a failing row prints the unexpected error code
        // and not just true against false.
        QCOMPARE(actual, error);
        QCOMPARE(ok, error.isEmpty());
        // On failure the output path stays empty, so a caller cannot go on with a bundle that was
        // refused.
        QCOMPARE(staged, ok ? cache + QStringLiteral("/Orvex.app") : QString());
        if (!ok)
            return;
        QVERIFY(macupdate::sealMatches(staged));

        // Staged earlier: verified again without unpacking; a changed bundle is not reused.
        QString reused;
        QVERIFY(installer::reuseStagedWithKey(m_key, cache, release(), &reused, &actual));
        QCOMPARE(reused, staged);
        // Breaks the seal of the staged copy while the manifest and its signature stay valid, so
        // the refusal has to come from checking the bundle again.
        QVERIFY(writeAll(staged + QStringLiteral("/Contents/Resources/notes.txt"), "changed"));
        // Still holds the path from the successful call; without clearing it, the check that a
        // refusal returns no path would fail.
        reused.clear();
        QVERIFY(!installer::reuseStagedWithKey(m_key, cache, release(), &reused, &actual));
        QCOMPARE(actual, QStringLiteral("BundleIdentityMismatch"));
        QVERIFY(reused.isEmpty());
        // The bundle is still the changed one, yet the error is now the signature one. This fixes
        // the order of the checks: the signed manifest comes first, the bundle after it.
        QVERIFY(QFile::remove(cache + QStringLiteral("/manifest.json")));
        QVERIFY(!installer::reuseStagedWithKey(m_key, cache, release(), &reused, &actual));
        QCOMPARE(actual, QStringLiteral("UpdateSignatureOrArchiveInvalid"));
    }

    void stageRefusesAnArchiveThatFailsTheAudit()
    {
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("source/Orvex.app"));
        QVERIFY(updatefixtures::makeBundle(source));
        // A link out of the bundle passes the seal tool only when absent, so add it after sealing.
        QVERIFY(macupdate::writeSeal(source));
        // The link starts in "Contents", so the three steps up pass the bundle and its "source"
        // folder and reach the work folder: the target is "outside" beside "source", two levels
        // above the bundle.
        QVERIFY(QFile::link(QStringLiteral("../../../outside"), source + QStringLiteral("/Contents/escape")));
        const QString cache = work.filePath(QStringLiteral("cache"));
        // Published after the link was added, so the manifest and signature fit this very archive
        // and the refusal has to come from its content.
        QVERIFY(updatefixtures::publishRelease(source, cache, QStringLiteral("1.4.0"), 210, macupdate::platformKey(),
                                               kKeyFolder));
        QString staged;
        QString error;
        QVERIFY(!installer::stageWithKey(m_key, cache + QStringLiteral("/download.part"), cache, release(), &staged,
                                         &error));
        QCOMPARE(error, QStringLiteral("UpdateSignatureOrArchiveInvalid"));
        // The refused bundle must not stay in the cache under the name that a later start would
        // look for when it reuses a staged copy.
        QVERIFY(!QFileInfo::exists(cache + QStringLiteral("/Orvex.app")));
    }

    // The rows follow 300 polls plus 10 for each started 8 MiB. One byte already counts as a
    // started block and gives 310, one byte over 8 MiB gives 320, 100 MiB is 13 blocks and gives
    // 430, and 8 GiB is 1024 blocks and gives 10540.
    void handshakePolls_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("polls");
        // The cast comes before the shift so that the sizes are 64-bit values; 8 GiB is 2 to the
        // power of 33 and would not fit into an int.
        const qint64 gib = qint64(1) << 30;
        const qint64 mib = qint64(1) << 20;
        QTest::newRow("unknown size") << qint64(0) << 300;
        QTest::newRow("one byte") << qint64(1) << 310;
        QTest::newRow("8 MiB") << 8 * mib << 310;
        QTest::newRow("8 MiB and a byte") << 8 * mib + 1 << 320;
        QTest::newRow("100 MiB") << 100 * mib << 430;
        QTest::newRow("1 GiB") << gib << 1580;
        QTest::newRow("8 GiB") << 8 * gib << 10540;
    }
    void handshakePolls()
    {
        QFETCH(qint64, size);
        QFETCH(int, polls);
        QCOMPARE(installer::handshakePolls(size), polls);
    }

    void launchWhenReady()
    {
        qputenv("ORVEX_HANDSHAKE_ANSWER", "ready");
        QString error;
        QString transaction;
        QVERIFY(installer::launchHelperFrom(m_bundle, 4242, m_home + QStringLiteral("/cache/Orvex.app"), release(),
                                            true, &error, &transaction));
        QVERIFY(error.isEmpty());
        // The transaction folder lies directly below the root, and its name has the 36 characters
        // of a UUID without braces. newTransaction() imitates this form.
        QCOMPARE(QFileInfo(transaction).path(), root());
        QCOMPARE(QFileInfo(transaction).fileName().size(), 36);
        // The root, the transaction folder and the copied program are open to their owner alone,
        // whatever the umask is, so other users can neither read nor replace what is about to run.
        QCOMPARE(modeOf(root()), 0700);
        QCOMPARE(modeOf(transaction), 0700);
        QCOMPARE(modeOf(transaction + QStringLiteral("/OrvexUpdateHelper")), 0700);
        // A "cancel" file would tell the update program to give up, so a launch that succeeded
        // must not leave one behind.
        QVERIFY(!QFileInfo::exists(transaction + QStringLiteral("/cancel")));
        const QString record = transaction + QStringLiteral("/arguments.json");
        // The program is detached and writes its record on its own schedule, so the launch may
        // return before the file exists.
        QVERIFY(appears(record));
        const QJsonObject started = macupdate::readJSON(record).value_or(QJsonObject());
        // The program reads its arguments by position, so their order is part of the contract:
        // installed bundle, staged bundle, process identifier, version and build come first, and
        // the choice between relaunching and quitting is last.
        const QJsonArray expected{m_bundle, m_home + QStringLiteral("/cache/Orvex.app"), QStringLiteral("4242"),
                                  QStringLiteral("1.4.0"), QStringLiteral("210"), transaction, QString(),
                                  QStringLiteral("relaunch")};
        QCOMPARE(started.value(QStringLiteral("arguments")).toArray(), expected);
        QCOMPARE(started.value(QStringLiteral("folder")).toString(), transaction);
        QCOMPARE(started.value(QStringLiteral("stdin")).toString(), QStringLiteral("/dev/null"));
        QCOMPARE(started.value(QStringLiteral("session")).toBool(), false); // double fork: not a session leader
        QCOMPARE(started.value(QStringLiteral("inherited")).toInt(), 0);

        // A second launch while the root and an earlier transaction already exist. It gets a
        // folder of its own, and false turns the last argument into "quit".
        QVERIFY(installer::launchHelperFrom(m_bundle, 4242, m_home + QStringLiteral("/cache/Orvex.app"), release(),
                                            false, &error, &transaction));
        QVERIFY(appears(transaction + QStringLiteral("/arguments.json")));
        const QJsonArray quitArguments =
            macupdate::readJSON(transaction + QStringLiteral("/arguments.json"))->value(QStringLiteral("arguments")).toArray();
        QCOMPARE(quitArguments.last().toString(), QStringLiteral("quit"));
    }

    // The update program's refusal stops the wait at once, and its own code is what the caller reports.
    void launchStopsAtFailed_data()
    {
        QTest::addColumn<QByteArray>("failed"); // the content of "failed"; null: the variable is not set
        QTest::addColumn<QString>("error");
        QTest::newRow("a refusal") << QByteArray("{\"error\":\"TargetNotWritableOrUntrusted\"}")
                                   << "TargetNotWritableOrUntrusted";
        // A code followed by an explanation is passed on whole, while text that does not begin
        // like a code, such as markup, is replaced by the general handshake error.
        QTest::newRow("recovery sentence")
            << QByteArray("{\"error\":\"RecoveryRequired: inspect previous transaction and retained backup\"}")
            << "RecoveryRequired: inspect previous transaction and retained backup";
        // A null value leaves the variable unset, which is not the same as setting it to empty
        // text; the test below asks isNull() for this reason.
        QTest::newRow("no code") << QByteArray() << "HelperHandshakeFailed";
        QTest::newRow("not a code") << QByteArray("{\"error\":\"<b>see the page</b>\"}") << "HelperHandshakeFailed";
    }
    void launchStopsAtFailed()
    {
        QFETCH(QByteArray, failed);
        QFETCH(QString, error);
        qputenv("ORVEX_HANDSHAKE_ANSWER", "failed");
        qputenv("ORVEX_HANDSHAKE_DELAY_MS", "2000");
        if (!failed.isNull())
            qputenv("ORVEX_HANDSHAKE_ERROR", failed);
        // cleanup() does not clear this variable, so the guard does, also when a check returns
        // early.
        auto unset = qScopeGuard([] { qunsetenv("ORVEX_HANDSHAKE_ERROR"); });
        QElapsedTimer timer;
        timer.start();
        QString reported;
        QString transaction;
        QVERIFY(!installer::launchHelperFrom(m_bundle, 4242, QStringLiteral("/nowhere/Orvex.app"), release(), true,
                                             &reported, &transaction));
        QVERIFY(timer.elapsed() < 20000); // long before the full wait of 30 s for this size
        QCOMPARE(reported, error);
        // Unlike a refusal before the launch, this one still returns the transaction folder, and
        // the installer adds "cancel" even though the program has already refused by itself.
        QVERIFY(QFileInfo::exists(transaction + QStringLiteral("/failed")));
        QVERIFY(QFileInfo::exists(transaction + QStringLiteral("/cancel")));
    }

    // An update program that ends without an answer (killed, say) ends the wait within a second or two.
    void launchStopsWhenTheProgramEndsWithoutAnswer()
    {
        QElapsedTimer timer;
        timer.start();
        QString error;
        QString transaction;
        QVERIFY(!installer::launchHelperFrom(m_bundle, 4242, QStringLiteral("/nowhere/Orvex.app"), release(0), true,
                                             &error, &transaction));
        QVERIFY(timer.elapsed() < 20000);
        // A code of its own separates a program that died from one that runs on and stays silent.
        QCOMPARE(error, QStringLiteral("HelperEnded"));
        QVERIFY(QFileInfo::exists(transaction + QStringLiteral("/cancel")));
        // Shows that the program really ran before it ended, so the error does not stem from a
        // launch that failed to start it.
        QVERIFY(QFileInfo::exists(transaction + QStringLiteral("/arguments.json")));
    }

    // Slow: waits the whole 30 s handshake once, for a program that runs on without answering.
    void launchWithoutAnswerWaitsThenCancels()
    {
        qputenv("ORVEX_HANDSHAKE_DELAY_MS", "40000");
        QElapsedTimer timer;
        timer.start();
        QString error;
        QString transaction;
        QVERIFY(!installer::launchHelperFrom(m_bundle, 4242, QStringLiteral("/nowhere/Orvex.app"), release(0), true,
                                             &error, &transaction));
        // The limit is one second below the nominal 30 s to allow for timer tolerance; a launch
        // that gave up early would still be caught.
        QVERIFY(timer.elapsed() >= 29000);
        QCOMPARE(error, QStringLiteral("HelperHandshakeFailed"));
        QVERIFY(QFileInfo::exists(transaction + QStringLiteral("/cancel")));
        QVERIFY(QFileInfo::exists(transaction + QStringLiteral("/arguments.json")));
        // The stand-in sleeps on; it is ended here (by its process identifier) so that it does not outlive the test.
        const QString program = QFileInfo(transaction + QStringLiteral("/OrvexUpdateHelper")).canonicalFilePath();
        for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool numeric = false;
            // Names in /proc that are not numbers, such as "self" or "meminfo", are no process
            // identifiers and are passed over; toInt() reports them through the flag.
            const int pid = name.toInt(&numeric);
            if (numeric && QFileInfo(QStringLiteral("/proc/") + name + QStringLiteral("/exe")).symLinkTarget() == program)
                ::kill(pid, SIGKILL);
        }
    }

    void launchRefusesLinkedUpdaterRoot()
    {
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Creates just the parent of the root, because the root itself has to be the link; making
        // the link fails when something already has that name.
        QVERIFY(QDir().mkpath(QFileInfo(root()).path()));
        QVERIFY(QFile::link(elsewhere, root()));
        QString error;
        QString transaction;
        QVERIFY(!installer::launchHelperFrom(m_bundle, 4242, QStringLiteral("/nowhere/Orvex.app"), release(), true,
                                             &error, &transaction));
        QCOMPARE(error, QStringLiteral("UnsafeTransactionDirectory"));
        QVERIFY(transaction.isEmpty());
        // The refusal comes before anything is written, so nothing has gone through the link into
        // the folder behind it.
        QVERIFY(QDir(elsewhere).isEmpty());
        // Removes the link and not the folder behind it. Clearing the root recursively in
        // cleanup() would not take the link away, and the next launches would be refused as well.
        QVERIFY(QFile::remove(root()));
    }

    // A data folder reached through a link (as every home is on systems with /home -> /var/home) is resolved once:
    // the hand-over works there and names its transaction folder in the resolved form.
    void launchWithLinkedDataFolder()
    {
        const QString real = m_dir.filePath(QStringLiteral("realdata"));
        const QString linked = m_dir.filePath(QStringLiteral("linkeddata"));
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, linked));
        qputenv("XDG_DATA_HOME", linked.toUtf8());
        const QString resolvedRoot = QFileInfo(real).canonicalFilePath() + QStringLiteral("/OrvexUpdater");
        QCOMPARE(macupdate::updaterRoot(), resolvedRoot);
        qputenv("ORVEX_HANDSHAKE_ANSWER", "ready");
        QString error;
        QString transaction;
        // The outcome is kept in a variable and checked after XDG_DATA_HOME has been put back. A
        // check right here would return early on failure and leave the changed variable to the
        // cases that follow.
        const bool launched = installer::launchHelperFrom(m_bundle, 4242, m_home + QStringLiteral("/cache/Orvex.app"),
                                                          release(), true, &error, &transaction);
        qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
        QVERIFY2(launched, qPrintable(error));
        QCOMPARE(QFileInfo(transaction).path(), resolvedRoot);
        QVERIFY(appears(transaction + QStringLiteral("/arguments.json")));
        // Set again because a transaction folder is judged against the current updater root; with
        // the usual data folder this one would lie outside it and "cancel" would not be written.
        qputenv("XDG_DATA_HOME", linked.toUtf8());
        QVERIFY(installer::safeTransactionFolder(transaction));
        updates::MacUpdateInstaller::cancelHelper(transaction);
        qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
        QVERIFY(QFileInfo::exists(transaction + QStringLiteral("/cancel")));
        // Both live beside the temporary home, where cleanup() does not reach. The link goes
        // first, as a link of its own and not as a way into the folder.
        QVERIFY(QFile::remove(linked));
        QVERIFY(QDir(real).removeRecursively());
    }

    void inHomeForm_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("linkedHome");
        QTest::addColumn<QString>("expected"); // %1 the home as given, %2 the resolved home
        QTest::newRow("linked home") << "%2/Applications/Orvex.app" << true << "%1/Applications/Orvex.app";
        QTest::newRow("plain home") << "%2/Applications/Orvex.app" << false << "%2/Applications/Orvex.app";
        QTest::newRow("outside the home") << "/opt/Applications/Orvex.app" << true << "/opt/Applications/Orvex.app";
        // The match has to end at a path separator: with a resolved home "/t/realhome", the path
        // "/t/realhomex/Applications/Orvex.app" lies elsewhere and stays as it is, while
        // "/t/realhome/Applications/Orvex.app" becomes "/t/linkedhome/Applications/Orvex.app".
        QTest::newRow("a name that only begins like the home") << "%2x/Applications/Orvex.app" << true
                                                               << "%2x/Applications/Orvex.app";
        QTest::newRow("empty") << QString() << true << QString();
    }

    void inHomeForm()
    {
        QFETCH(QString, path);
        QFETCH(bool, linkedHome);
        QFETCH(QString, expected);
        const QString real = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/realhome");
        const QString linked = m_dir.filePath(QStringLiteral("linkedhome"));
        QVERIFY(QDir().mkpath(real));
        // The body runs once for each row in the same temporary folder, so the link from the first
        // row is still there, and creating it again would fail.
        if (!QFileInfo(linked).isSymLink())
            QVERIFY(QFile::link(real, linked));
        const QString home = linkedHome ? linked : real;
        // Takes its text by value because replace() changes the string in place; the fetched row
        // stays as it was.
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%1"), home).replace(QStringLiteral("%2"), real);
        };
        QCOMPARE(installer::inHomeForm(fill(path), home), fill(expected));
    }

    void launchWithoutUpdateProgram()
    {
        const QString bundle = m_home + QStringLiteral("/Applications/NoHelper.app");
        QVERIFY(makeSealedBundle(bundle, R"({"distribution":"direct","updateEnabled":true})", QStringLiteral("186")));
        QVERIFY(QFile::remove(bundle + QStringLiteral("/Contents/Helpers/OrvexUpdateHelper")));
        // Sealed again after the removal, so the bundle still counts as eligible and the launch
        // gets as far as copying the program. With the old seal it would stop earlier with the
        // request for a manual update.
        QVERIFY(macupdate::writeSeal(bundle));
        QString error;
        QString transaction;
        QVERIFY(!installer::launchHelperFrom(bundle, 4242, QStringLiteral("/nowhere/Orvex.app"), release(), true,
                                             &error, &transaction));
        QCOMPARE(error, QStringLiteral("HelperCopyFailed"));
        QVERIFY(QFileInfo(transaction).isDir()); // left in place for the caller to know
    }

    // The path must name an existing folder directly below the updater root, written exactly so.
    // Even the right folder with a slash at the end is refused, as is a link that leads to it.
    void cancelHelper_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("transaction folder") << "direct" << true;
        QTest::newRow("outside the updater root") << "outside" << false;
        QTest::newRow("link to a transaction folder") << "link" << false;
        QTest::newRow("two levels down") << "deeper" << false;
        QTest::newRow("missing folder") << "missing" << false;
        QTest::newRow("trailing slash") << "slash" << false;
    }
    void cancelHelper()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        const QString transaction = newTransaction();
        QString target = transaction;
        if (kind == QLatin1String("outside")) {
            target = m_home + QStringLiteral("/outside");
            QVERIFY(QDir().mkpath(target));
        } else if (kind == QLatin1String("link")) {
            target = QDir(root()).filePath(QStringLiteral("linked"));
            QVERIFY(QFile::link(transaction, target));
        } else if (kind == QLatin1String("deeper")) {
            target = transaction + QStringLiteral("/inner");
            QVERIFY(QDir().mkpath(target));
        } else if (kind == QLatin1String("missing")) {
            target = QDir(root()).filePath(QStringLiteral("gone"));
        } else if (kind == QLatin1String("slash")) {
            target = transaction + QLatin1Char('/');
        }
        updates::MacUpdateInstaller::cancelHelper(target);
        // Looks into the real transaction folder in each row. For the link this matters: a file
        // written through it would turn up here under the real name.
        QCOMPARE(QFileInfo::exists(transaction + QStringLiteral("/cancel")), written);
        // For the refused rows the folder that was named must stay without a "cancel" file too;
        // the accepted row is exempt because there the file is expected.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/cancel")) || written);
        // Lies beside the updater root, so cleanup() would leave it to the later cases.
        QDir(m_home + QStringLiteral("/outside")).removeRecursively();
    }

    // The rows compare the running build 186 with the new and the old build of the journal. If the
    // new one runs, the launch is recorded and the install completed; if the old one runs although
    // an install was under way, recovery starts; if neither fits, nothing happens.
    void acknowledgeLaunch_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("target");      // "this" or another path
        QTest::addColumn<QString>("build");       // the new build; the running bundle is 186
        QTest::addColumn<QString>("oldBuild");
        QTest::addColumn<QString>("transaction"); // "inside", "outside", "link"
        QTest::addColumn<bool>("backupLeft");     // the previous bundle still beside the target
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("started");     // "complete", "recover" or nothing
        const QString complete = QStringLiteral("complete");
        const QString recover = QStringLiteral("recover");
        QTest::newRow("awaitingLaunch") << "awaitingLaunch" << "this" << "186" << "100" << "inside" << true << true << complete;
        QTest::newRow("awaitingHealth") << "awaitingHealth" << "this" << "186" << "100" << "inside" << true << true << complete;
        // The journal still says "installing", but the new build is the one running, so the
        // exchange did take place and the launch is treated like one that was awaited.
        QTest::newRow("installing, new build runs") << "installing" << "this" << "186" << "100" << "inside" << true << true << complete;
        // The new build would be 210 and the old one is 186, which is running, so the exchange did
        // not last. Recovery starts, and no health record is written because it would vouch for
        // the new build.
        QTest::newRow("installing, old build runs: recover") << "installing" << "this" << "210" << "186" << "inside" << false << false << recover;
        QTest::newRow("installing, other build") << "installing" << "this" << "187" << "100" << "inside" << false << false << QString();
        QTest::newRow("prepared, old build runs: recover") << "prepared" << "this" << "210" << "186" << "inside" << false << false << recover;
        QTest::newRow("backingUp, old build runs: recover") << "backingUp" << "this" << "210" << "186" << "inside" << false << false << recover;
        // In this state the old build is the one that counts. It is 100 here and 186 runs, so
        // nothing starts, even though the new build in the journal fits.
        QTest::newRow("prepared, other old build") << "prepared" << "this" << "186" << "100" << "inside" << false << false << QString();
        QTest::newRow("recoveryRequired stays") << "recoveryRequired" << "this" << "186" << "100" << "inside" << true << false << QString();
        // A completed install whose backup is still there needs another completion run to remove
        // it, but no second health record. The next row shows that without the backup nothing
        // starts.
        QTest::newRow("completed, backup left: completion removes it")
            << "completed" << "this" << "186" << "100" << "inside" << true << false << complete;
        QTest::newRow("completed, nothing left") << "completed" << "this" << "186" << "100" << "inside" << false << false << QString();
        QTest::newRow("completed by another build") << "completed" << "this" << "187" << "186" << "inside" << true << false << QString();
        QTest::newRow("foreign target") << "awaitingLaunch" << "/Applications/Other.app" << "186" << "100" << "inside" << false << false << QString();
        QTest::newRow("another build") << "awaitingHealth" << "this" << "187" << "100" << "inside" << false << false << QString();
        // The remaining rows would fit by state and build in part or in full, but the transaction
        // folder is outside the root or reached through a link, so nothing is written there and
        // nothing is started from it.
        QTest::newRow("transaction outside the root") << "awaitingLaunch" << "this" << "186" << "100" << "outside" << false << false << QString();
        QTest::newRow("transaction through a link") << "awaitingHealth" << "this" << "186" << "100" << "link" << false << false << QString();
        QTest::newRow("completed, transaction through a link") << "completed" << "this" << "186" << "100" << "link" << true << false << QString();
    }
    void acknowledgeLaunch()
    {
        QFETCH(QString, state);
        QFETCH(QString, target);
        QFETCH(QString, build);
        QFETCH(QString, oldBuild);
        QFETCH(QString, transaction);
        QFETCH(bool, backupLeft);
        QFETCH(bool, recorded);
        QFETCH(QString, started);
        // Made in each row, because the "link" row needs a real folder to point to; the two
        // branches below replace the name that goes into the journal.
        QString folder = newTransaction();
        if (transaction == QLatin1String("outside")) {
            folder = m_home + QStringLiteral("/outside");
            QVERIFY(QDir().mkpath(folder));
        } else if (transaction == QLatin1String("link")) {
            const QString link = QDir(root()).filePath(QStringLiteral("linked"));
            QVERIFY(QFile::link(folder, link));
            folder = link;
        }
        const macupdate::UpdateJournal journal = writeJournal(state, target == QLatin1String("this") ? m_bundle : target,
                                                              build, oldBuild, folder);
        if (backupLeft)
            QVERIFY(QDir().mkpath(journal.backup));
        // The backup lies beside the target in the Applications folder and not below the updater
        // root, so cleanup() would leave it behind.
        auto removeBackup = qScopeGuard([&] { QDir(journal.backup).removeRecursively(); });
        // Returns true just when a program was started. The process identifier is a made-up one
        // and has to come back unchanged in the health record and in the arguments.
        QCOMPARE(installer::acknowledgeLaunchOf(m_bundle, 5151), !started.isEmpty());
        const QString health = folder + QStringLiteral("/health.json");
        QCOMPARE(QFileInfo::exists(health), recorded);
        if (recorded) {
            // The identifier ties the record to this one install, and the build is the one that
            // runs. The process identifier is a JSON number here but text in the program's
            // arguments.
            const QJsonObject expected{{QStringLiteral("id"), journal.id},
                                       {QStringLiteral("build"), QStringLiteral("186")},
                                       {QStringLiteral("pid"), 5151}};
            QCOMPARE(*macupdate::readJSON(health), expected);
        }
        const QString arguments = folder + QStringLiteral("/arguments.json");
        if (!started.isEmpty()) {
            QVERIFY(appears(arguments));
            // Recovery needs no process identifier, while completion gets that of the new
            // application as its last argument.
            const QJsonArray expected = started == QLatin1String("recover")
                ? QJsonArray{QStringLiteral("--recover"), folder}
                : QJsonArray{QStringLiteral("--complete-install"), folder, QStringLiteral("5151")};
            QCOMPARE(macupdate::readJSON(arguments)->value(QStringLiteral("arguments")).toArray(), expected);
        } else {
            QVERIFY(!QFileInfo::exists(arguments));
        }
        QDir(m_home + QStringLiteral("/outside")).removeRecursively();
    }

    // The next start removes the last install's transaction folder (its copy of the update program, manifest and
    // journal) once the result is final: "result.json" alone tells what happened. An open result keeps it for
    // its settlement.
    void transactionFolderOfAFinalResult_data()
    {
        // The three states that are final let the folder go; the two that still need a launch or a
        // recovery keep it, since the journal in it is needed for that.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("kept");
        QTest::newRow("completed") << "completed" << false;
        QTest::newRow("rolled back") << "rolledBack" << false;
        QTest::newRow("cancelled") << "cancelled" << false;
        QTest::newRow("awaiting launch") << "awaitingLaunch" << true;
        QTest::newRow("recovery required") << "recoveryRequired" << true;
    }
    void transactionFolderOfAFinalResult()
    {
        QFETCH(QString, state);
        QFETCH(bool, kept);
        const QString folder = newTransaction();
        // A build that does not run here, so that nothing is settled first.
        writeJournal(state, m_bundle, QStringLiteral("187"), QStringLiteral("100"), folder);
        // Gives the folder the content of a real one, so the removal has to cope with files and an
        // executable and not just with an empty folder.
        QVERIFY(writeAll(folder + QStringLiteral("/manifest.json"), "{}"));
        QVERIFY(QFile::copy(QStringLiteral(ORVEX_HANDSHAKE_PROGRAM), folder + QStringLiteral("/OrvexUpdateHelper")));
        installer::removeLeftoversOf(m_bundle);
        QCOMPARE(QFileInfo::exists(folder), kept);
        // Removing the folder must not take the result with it, because it is the lasting record
        // of how the install ended.
        QVERIFY(QFileInfo::exists(QDir(root()).filePath(QStringLiteral("result.json"))));
        QDir(folder).removeRecursively();
    }

    // Whether another copy's install holds the folder. The lock taken by this copy itself (its clean-up of
    // leftovers) and by the update program that waits for this copy (an install it handed over and then called
    // off, which lets the folder go only once it has noticed) is no other install: this copy would otherwise
    // wait for itself.
    void installHeldByAnotherCopy_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("nobody") << "" << false;
        QTest::newRow("another copy's update program") << "other" << true;
        QTest::newRow("an update program that waits for another process") << "waits for 1" << true;
        QTest::newRow("the update program that waits for this copy") << "waits for us" << false;
        QTest::newRow("this copy's own clean-up") << "us" << false;
    }
    void installHeldByAnotherCopy()
    {
        QFETCH(QString, holder);
        QFETCH(bool, elsewhere);
        // The lock file lies beside the bundle, in the folder that the install changes, so copies
        // of the application in the same folder compete for the same lock.
        const QString lock = QFileInfo(m_bundle).path() + QStringLiteral("/.orvex-update.lock");
        QStringList command{QStringLiteral("600")};
        // The process identifier comes third in this list, the place that 4242 has in the
        // arguments checked by launchWhenReady(). The installer can tell by it whether the holder
        // waits for this process or for another one, such as process 1.
        if (holder.startsWith(QLatin1String("waits for")))
            command << QStringLiteral("0")
                    << (holder.endsWith(QLatin1String("us")) ? QString::number(::getpid()) : QStringLiteral("1"));
        // Owns the process that holds the lock until the end of the row, also when a check returns
        // early, so the next row finds the lock free.
        std::unique_ptr<updatefixtures::LockHolder> other;
        if (holder == QLatin1String("other") || holder.startsWith(QLatin1String("waits for"))) {
            other = std::make_unique<updatefixtures::LockHolder>(lock, command);
            QVERIFY(other->held());
        }
        int own = -1;
        // Captures the descriptor by reference because it is opened later; a value below 0 means
        // that this row did not open the file. Closing it also releases the lock.
        auto closeOwn = qScopeGuard([&own] {
            if (own >= 0)
                ::close(own);
        });
        if (holder == QLatin1String("us")) {
            own = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(own >= 0);
            // The lock belongs to this one opening of the file, so a second opening in the same
            // process would find it taken as well. That is why the installer has to find out who
            // the holder is and cannot rely on the failed lock alone.
            QCOMPARE(::flock(own, LOCK_EX | LOCK_NB), 0);
        }
        QCOMPARE(installer::installHeldAt(m_bundle), elsewhere);
    }

    // A home folder reached through a link (/home -> /var/home): the hand-over works there, and the result the
    // update program keeps for the target as it was passed belongs to the application whichever form it names
    // itself in.
    void linkedHome()
    {
        const QString linked = m_dir.filePath(QStringLiteral("linked-home"));
        QVERIFY(QFile::link(m_home, linked));
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        // Restores both variables and removes the link on each way out, because the later cases
        // compare with paths in the resolved home.
        auto restore = qScopeGuard([&] {
            qputenv("HOME", m_home.toUtf8());
            qputenv("XDG_DATA_HOME", savedData);
            QFile::remove(linked);
        });
        qputenv("HOME", QFile::encodeName(linked));
        qunsetenv("XDG_DATA_HOME");
        // Without XDG_DATA_HOME the root comes from HOME, which is a link here, and is still
        // reported in the resolved form.
        QCOMPARE(root(), m_home + QStringLiteral("/.local/share/OrvexUpdater"));
        const QString linkedBundle = linked + QStringLiteral("/Applications/Orvex.app");

        qputenv("ORVEX_HANDSHAKE_ANSWER", "ready");
        QString error;
        QString launched;
        QVERIFY2(installer::launchHelperFrom(linkedBundle, 4242, m_home + QStringLiteral("/cache/Orvex.app"), release(),
                                             true, &error, &launched),
                 qPrintable(error));
        QCOMPARE(QFileInfo(launched).path(), root());
        QVERIFY(appears(launched + QStringLiteral("/arguments.json")));

        const QString folder = newTransaction();
        const macupdate::UpdateJournal journal =
            writeJournal(QStringLiteral("awaitingLaunch"), linkedBundle, QStringLiteral("186"), QStringLiteral("100"), folder);
        // The journal names the target through the link, yet the resolved path has to find the
        // same record; otherwise an application that names itself by its resolved path would miss
        // its own update.
        for (const QString &bundle : {linkedBundle, m_bundle})
            QCOMPARE(installer::lastResultRecordFor(bundle).id, journal.id);

        // The stand-in application names itself as the real one does, from its resolved program path.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), linked);
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        QProcess application;
        application.setProcessEnvironment(environment);
        application.start(linkedBundle + QStringLiteral("/Contents/MacOS/Orvex"), QStringList());
        QVERIFY(application.waitForStarted());
        // Read while the process is still known to run, since QProcess reports 0 after it has
        // finished.
        const qint64 pid = application.processId();
        QVERIFY(application.waitForFinished(15000));
        const auto health = macupdate::readJSON(folder + QStringLiteral("/health.json"));
        QVERIFY(health);
        // JSON numbers are read as doubles, which hold a process identifier exactly, so the
        // conversion back loses nothing.
        QCOMPARE(qint64(health->value(QStringLiteral("pid")).toDouble()), pid);
        // The completion program is detached and may write its record after the application has
        // ended, so this needs a wait, while "health.json" must be there by the time the
        // application exits.
        QVERIFY(appears(folder + QStringLiteral("/arguments.json")));
        QCOMPARE(macupdate::readJSON(folder + QStringLiteral("/arguments.json"))->value(QStringLiteral("arguments")).toArray(),
                 (QJsonArray{QStringLiteral("--complete-install"), folder, QString::number(pid)}));
    }

    // The stand-in application from the installed bundle acknowledges its own launch as the real entry does.
    void fixtureApplicationAcknowledgesItsLaunch()
    {
        const QString folder = newTransaction();
        // Writes just the result and no journal into the folder, so the application has to find
        // its transaction through "result.json" alone.
        writeResult({{QStringLiteral("state"), QStringLiteral("awaitingHealth")},
                     {QStringLiteral("target"), m_bundle},
                     {QStringLiteral("build"), QStringLiteral("186")},
                     {QStringLiteral("id"), QStringLiteral("t-2")},
                     {QStringLiteral("transaction"), folder}});
        QProcess application;
        application.start(m_bundle + QStringLiteral("/Contents/MacOS/Orvex"), QStringList());
        QVERIFY(application.waitForStarted());
        const qint64 pid = application.processId();
        QVERIFY(application.waitForFinished(15000));
        QCOMPARE(application.exitCode(), 0);
        const auto health = macupdate::readJSON(folder + QStringLiteral("/health.json"));
        QVERIFY(health);
        QCOMPARE(qint64(health->value(QStringLiteral("pid")).toDouble()), pid);
    }

    void lastResult()
    {
        // Null means that there is no result for this application. The checks use isNull() because
        // a QString compares null and empty as equal.
        QVERIFY(installer::lastResultFor(m_bundle).isNull());
        // A record for this target without a state gives an empty string that is not null:
        // something was recorded, but it does not say what.
        writeResult({{QStringLiteral("target"), m_bundle}});
        QCOMPARE(installer::lastResultFor(m_bundle), QString(""));
        QVERIFY(!installer::lastResultFor(m_bundle).isNull());
        writeResult({{QStringLiteral("target"), m_bundle}, {QStringLiteral("state"), QStringLiteral("rolledBack")}});
        QCOMPARE(installer::lastResultFor(m_bundle), QStringLiteral("rolledBack"));
        QVERIFY(installer::lastResultFor(m_home + QStringLiteral("/Applications/Other.app")).isNull());
        // Valid JSON, but an array where an object is expected; it counts as no result, just like
        // a missing file.
        QVERIFY(writeAll(QDir(root()).filePath(QStringLiteral("result.json")), "[1]"));
        QVERIFY(installer::lastResultFor(m_bundle).isNull());
    }

    // The path has to lie in one of the protected places, and the signature must be ad-hoc or
    // unreadable. Names are compared as whole path parts and with their case, so "Documentsx" and
    // "documents" do not match.
    void needsFileReauthorization_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("signature"); // -1 unreadable, else the flags
        QTest::addColumn<bool>("needed");
        const int adHoc = 0x2;
        QTest::newRow("Documents, ad-hoc") << "~/Documents/a.png" << adHoc << true;
        QTest::newRow("Documents, real identity") << "~/Documents/a.png" << 0 << false;
        // A signature that cannot be read is treated like an ad-hoc one, so the user is asked once
        // too often and not left without access.
        QTest::newRow("Documents, no signature") << "~/Documents/a.png" << -1 << true;
        QTest::newRow("/Volumes itself") << "/Volumes" << adHoc << true;
        QTest::newRow("a disk under /Volumes") << "/Volumes/Disk/b.jpg" << adHoc << true;
        QTest::newRow("Documentsx") << "~/Documentsx/a.png" << adHoc << false;
        QTest::newRow("Pictures") << "~/Pictures/a.png" << adHoc << false;
        QTest::newRow("documents in lower case") << "~/documents/a.png" << adHoc << false;
        // The path is cleaned before it is compared: "/home/ann/Pictures/../Downloads/a.png"
        // becomes "/home/ann/Downloads/a.png", which is in a protected folder although the text
        // begins with Pictures.
        QTest::newRow("through ..") << "~/Pictures/../Downloads/a.png" << adHoc << true;
        QTest::newRow("double slash") << "~//Desktop//a.png" << adHoc << true;
        QTest::newRow("iCloud Drive") << "~/Library/Mobile Documents/x" << adHoc << true;
        QTest::newRow("cloud storage") << "~/Library/CloudStorage/y" << adHoc << true;
        QTest::newRow("/Volumesx") << "/Volumesx/c" << adHoc << false;
    }
    void needsFileReauthorization()
    {
        QFETCH(QString, path);
        QFETCH(int, signature);
        QFETCH(bool, needed);
        // The home is passed to the function as an argument, so these rows do not depend on HOME
        // or on folders that exist.
        path.replace(QLatin1Char('~'), QStringLiteral("/home/ann"));
        // An optional without a value stands for an unreadable signature, so it stays distinct
        // from flags of 0, which mean a real identity.
        const std::optional<quint32> flags = signature < 0 ? std::nullopt : std::optional<quint32>(quint32(signature));
        QCOMPARE(installer::reauthorizationNeeded(path, QStringLiteral("/home/ann"), flags), needed);
    }

    void sealCountsAsAdHocSignature()
    {
        // A sealed bundle reports the same flag value that needsFileReauthorization_data() names
        // ad-hoc, so files in protected places need a new permission after an update. Without a
        // bundle there are no flags at all.
        QCOMPARE(installer::runningSignatureFlagsFor(m_bundle), std::optional<quint32>(0x2));
        QCOMPARE(installer::runningSignatureFlagsFor(QString()), std::optional<quint32>());
    }
};

// The guiless main creates a QCoreApplication, which is enough for the processes and timers used
// here and needs no display.
QTEST_GUILESS_MAIN(MacUpdateInstallerTest)
#include "tst_macupdateinstaller.moc"
