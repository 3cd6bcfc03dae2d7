#pragma once

// Shared by the update program tests: the test build of OrvexUpdateHelper against sealed fixture bundles in a
// temporary home, with the stand-in application running from the installed bundle.
#include "updatehelper/archiveaudit.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/bundleseal.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/runlock.h"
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

namespace updateprogramtest {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
const QString kHelper = QStringLiteral(ORVEX_TEST_UPDATE_HELPER);
const QString kRecoveryRequired = QStringLiteral("RecoveryRequired: inspect previous transaction and retained backup");

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline bool waitFor(const std::function<bool()> &condition, int ms)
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

inline QString state(const QString &jsonPath)
{
    const auto object = macupdate::readJSON(jsonPath);
    return object ? object->value(QStringLiteral("state")).toString() : QStringLiteral("<none>");
}

} // namespace updateprogramtest

using namespace updateprogramtest;

class UpdateProgramFixture : public QObject {
protected:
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
            && QFile::copy(QStringLiteral(ORVEX_SHARED_COPY), path + QStringLiteral("/Contents/MacOS/shared-copy"))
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

    // The release the next install brings: 1.4.0 (210) over 0.1.24 (186), or 1.5.0 (211) over 1.4.0.
    QString m_nextStaged;
    QString m_nextVersion = QStringLiteral("1.4.0");
    QString m_nextBuild = QStringLiteral("210");

    QStringList installArguments(const QString &transaction, qint64 pid, const QString &mode = QStringLiteral("relaunch"))
    {
        const QString staged = m_nextStaged.isEmpty() ? m_staged : m_nextStaged;
        QStringList arguments{m_target, staged, QString::number(pid), m_nextVersion,
                              m_nextBuild, transaction, QString()};
        if (!mode.isEmpty())
            arguments << mode;
        return arguments;
    }

    // Runs the program to its end and returns its exit code (-1 when it crashed or hung).
    int run(const QStringList &arguments, const QProcessEnvironment &extra = QProcessEnvironment(),
            QByteArray *output = nullptr, QByteArray *errors = nullptr)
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
        if (errors)
            *errors = helper.readAllStandardError();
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
        // Waiting on the process itself notices its end at once; its state() changes only through events,
        // which this loop does not process.
        QElapsedTimer timer;
        timer.start();
        bool finished = false;
        while (!dir.exists(QStringLiteral("ready")) && !dir.exists(QStringLiteral("failed"))
               && !(finished = helper.waitForFinished(25)) && timer.elapsed() < 60000) {
        }
        if (dir.exists(QStringLiteral("ready"))) {
            if (afterReady == QLatin1String("cancel"))
                writeAll(dir.filePath(QStringLiteral("cancel")), QByteArray());
            else if (afterReady == QLatin1String("quit"))
                stopApplications();
        }
        if ((!finished && !helper.waitForFinished(120000)) || helper.exitStatus() != QProcess::NormalExit)
            return -1;
        return helper.exitCode();
    }

    // Starts a quit-mode install of the stand-in application pid in the background and waits for "ready".
    bool startUntilReady(QProcess *helper, const QString &transaction, qint64 pid,
                         const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("ORVEX_FIXTURE_APP_STAY"), QStringLiteral("1"));
        for (const QString &key : extra.keys())
            environment.insert(key, extra.value(key));
        helper->setProcessEnvironment(environment);
        helper->start(kHelper, installArguments(transaction, pid, QStringLiteral("quit")));
        return waitFor([&] { return QFileInfo::exists(transaction + QStringLiteral("/ready")); }, 60000);
    }

    // True while no update program holds the lock beside the target (one that settled a journal may still be
    // removing what it left).
    bool lockFree() const
    {
        const int fd = ::open(QFile::encodeName(QFileInfo(m_target).path() + QStringLiteral("/.orvex-update.lock")).constData(),
                              O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return true;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }

    // The process is stopped (by SIGSTOP): the update program waits at a step a test named.
    static bool stopped(qint64 pid)
    {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const int end = stat.lastIndexOf(')');
        return end > 0 && stat.size() > end + 2 && stat.at(end + 2) == 'T';
    }

    // The process has the target's run lock file open while a request for a lock on that file waits: a
    // starting copy that waits for the run lock (the locks of an open file are not listed by process).
    bool waitsForRunLock(qint64 pid) const
    {
        const QString lock = macupdate::runLockPath(m_target);
        struct stat status;
        if (::stat(QFile::encodeName(lock).constData(), &status) != 0)
            return false;
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
        bool open = false;
        for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            open = open || QFileInfo(descriptors.filePath(name)).symLinkTarget() == lock;
        if (!open)
            return false;
        // "1: -> OFDLCK ADVISORY READ -1 fe:00:4711 0 EOF": a waiting request on device fe:00, inode 4711.
        const QByteArray inode = ':' + QByteArray::number(quint64(status.st_ino));
        for (const QByteArray &line : readAll(QStringLiteral("/proc/locks")).split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 6 && fields.at(1) == "->" && fields.at(6).endsWith(inode))
                return true;
        }
        return false;
    }

    // Starts the bundle's stand-in for another user's copy as the user nobody, for whom the bundle is readable
    // but its folder not writable (a shared install). The folders above the bundle are opened for reading.
    std::unique_ptr<QProcess> startSharedCopy()
    {
        for (QString folder = m_target; folder.startsWith(m_dir.path()); folder = QFileInfo(folder).path())
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        auto copy = std::make_unique<QProcess>();
        copy->setProcessEnvironment(m_environment);
        copy->start(QStringLiteral("/usr/bin/setpriv"),
                    {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                     m_target + QStringLiteral("/Contents/MacOS/shared-copy")});
        if (!copy->waitForStarted())
            return nullptr;
        return copy;
    }

    QString failure(const QString &transaction) const
    {
        const auto failed = macupdate::readJSON(QDir(transaction).filePath(QStringLiteral("failed")));
        return failed ? failed->value(QStringLiteral("error")).toString() : QString();
    }

    // What ran of the installed bundle at a wrong outcome: the copies the update program sees, and how each
    // stand-in this test started is doing (a copy that died at its start reads as a process that is not ours).
    QString applicationsReport() const
    {
        QStringList lines;
        for (const auto &application : macupdate::running(m_target))
            lines << QStringLiteral("running: %1").arg(application.processIdentifier);
        for (const auto &process : m_applications) {
            lines << QStringLiteral("started %1: %2, exit %3, %4")
                         .arg(process->processId())
                         .arg(process->state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("ended"))
                         .arg(process->exitCode())
                         .arg(QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
        }
        return lines.join(QLatin1String("; "));
    }

    void setUpHome()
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

        m_laterCache = m_home + QStringLiteral("/cache-later");
        const QString later = m_dir.filePath(QStringLiteral("later/Orvex.app"));
        QVERIFY(makeSealed(later, QStringLiteral("1.5.0"), QStringLiteral("211")));
        QVERIFY(updatefixtures::publishRelease(later, m_laterCache, QStringLiteral("1.5.0"), 211,
                                               macupdate::platformKey(), kKeyFolder));
        QVERIFY(macupdate::extractZip(m_laterCache + QStringLiteral("/download.part"), m_laterCache));
    }

    QString m_laterCache;

    // Points the next install at the release after the build now at the target.
    void nextReleaseAfter(const QString &installedBuild)
    {
        const bool later = installedBuild == QLatin1String("210");
        m_nextStaged = later ? m_laterCache + QStringLiteral("/Orvex.app") : QString();
        m_nextVersion = later ? QStringLiteral("1.5.0") : QStringLiteral("1.4.0");
        m_nextBuild = later ? QStringLiteral("211") : QStringLiteral("210");
    }

    void freshInstall()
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
        nextReleaseAfter(QStringLiteral("186"));
    }

    void tearDownHome()
    {
        stopApplications();
        killApplicationsOf(m_target);
        qputenv("HOME", m_savedHome);
        qputenv("XDG_DATA_HOME", m_savedData);
    }

};
