#include "updatehelper/installtransaction.h"

#include "updatehelper/archiveaudit.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/processidentity.h"
#include "updatehelper/updatejournal.h"
#include "updatehelper/updaterroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

constexpr int PollIntervalMs = 100;
const QString kRecoveryRequired = QStringLiteral("RecoveryRequired: inspect previous transaction and retained backup");

bool isPlainFolder(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool finalState(const QString &state)
{
    return state == QLatin1String("completed") || state == QLatin1String("rolledBack")
        || state == QLatin1String("cancelled");
}

class Install
{
public:
    Install(const InstallRequest &request, const HelperSettings &settings)
        : m_request(request), m_settings(settings)
    {
    }

    int run();

private:
    int fail(const QString &code)
    {
        writeFailure(m_request.transaction, code);
        return 1;
    }
    bool checkProcess();
    bool copyAndVerify();
    bool unpackToStage();
    int waitForExit();
    int relaunchAndConfirm();
    bool healthy() const;
    QString inTransaction(const QString &name) const { return QDir(m_request.transaction).filePath(name); }

    const InstallRequest &m_request;
    const HelperSettings &m_settings;
    QString m_folder; // the target's Applications folder
    qint64 m_pid = 0;
    quint64 m_startTime = 0;
    UpdateJournal m_journal;
};

int Install::run()
{
    const InstallRequest &r = m_request;
    if (r.team != m_settings.team)
        return fail(QStringLiteral("TransactionPathRejected"));
    // Compared as strings: a link or a deeper folder never names the same text as a folder of the root.
    if (QFileInfo(r.transaction).path() != updaterRoot() || !isPlainFolder(r.transaction)
        || QDir::cleanPath(r.transaction) != r.transaction)
        return fail(QStringLiteral("TransactionPathRejected"));
    if (!trustedTarget(r.target))
        return fail(QStringLiteral("TargetNotWritableOrUntrusted"));
    if (!signedBundle(r.target, r.team, QString(), QString(), QString()))
        return fail(QStringLiteral("InstalledBundleInvalid"));
    if (!signedBundle(r.staged, r.team, r.version, r.build, QString()))
        return fail(QStringLiteral("PreviewBundleInvalid"));
    const QString oldBuild = bundleBuild(r.target);
    if (leadingInteger(oldBuild) >= leadingInteger(r.build))
        return fail(QStringLiteral("DowngradeRejected"));
    m_folder = QFileInfo(r.target).path();
    if (lockApplicationsFolder(r.target) < 0)
        return fail(QStringLiteral("Busy"));
    if (const auto result = readJSON(resultPath())) {
        if (!finalState(result->value(QStringLiteral("state")).toString()))
            return fail(kRecoveryRequired);
    }
    if (!checkProcess())
        return fail(QStringLiteral("ProcessIdentityMismatch"));

    m_journal.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_journal.target = r.target;
    m_journal.stage = QDir(m_folder).filePath(QStringLiteral(".orvex-new-") + m_journal.id);
    m_journal.backup = QDir(m_folder).filePath(QStringLiteral(".orvex-backup-") + m_journal.id);
    m_journal.version = r.version;
    m_journal.build = r.build;
    m_journal.oldBuild = oldBuild;
    m_journal.transaction = r.transaction;
    m_journal.relaunch = r.relaunch;

    if (!copyAndVerify())
        return fail(QStringLiteral("UpdateAuthenticationFailed"));
    if (!unpackToStage())
        return fail(QStringLiteral("SameVolumeStageFailed"));
    if (!m_journal.writeState(QStringLiteral("prepared")))
        return fail(QStringLiteral("JournalFailed"));
    m_settings.reach("prepared");
    if (!writeJSON(inTransaction(QStringLiteral("ready")), QJsonObject{{QStringLiteral("id"), m_journal.id}}))
        return fail(QStringLiteral("JournalFailed"));

    if (const int cancelled = waitForExit())
        return cancelled;

    if (!running(r.target).isEmpty() || !trustedTarget(r.target)
        || !signedBundle(r.target, r.team, QString(), oldBuild, QString())
        || !signedBundle(m_journal.stage, r.team, r.version, r.build, QString()))
        return fail(QStringLiteral("TargetChangedOrBusy"));

    if (!m_journal.writeState(QStringLiteral("backingUp"))) {
        m_journal.writeState(QStringLiteral("cancelled"));
        return fail(QStringLiteral("SwapFailed"));
    }
    m_settings.reach("backingUp");
    if (!movePath(r.target, m_journal.backup)) {
        m_journal.writeState(QStringLiteral("cancelled"));
        return fail(QStringLiteral("SwapFailed"));
    }
    m_settings.reach("movedAside");
    if (!m_journal.writeState(QStringLiteral("installing")) || (m_settings.reach("installing"), !movePath(m_journal.stage, r.target))) {
        m_journal.writeState(movePath(m_journal.backup, r.target) ? QStringLiteral("rolledBack")
                                                                   : QStringLiteral("recoveryRequired"));
        return fail(QStringLiteral("SwapFailed"));
    }
    m_settings.reach("movedIn");

    if (!r.relaunch) {
        if (!m_journal.writeState(QStringLiteral("awaitingLaunch")))
            return fail(QStringLiteral("JournalFailedAfterSwap"));
        return 0;
    }
    if (!m_journal.writeState(QStringLiteral("awaitingHealth")))
        return fail(QStringLiteral("JournalFailedAfterSwap"));
    m_settings.reach("awaitingHealth");
    return relaunchAndConfirm();
}

bool Install::checkProcess()
{
    m_pid = leadingInteger(m_request.processId);
    const auto identity = processIdentity(m_pid);
    if (!identity || identity->owner != ::getuid())
        return false;
    if (!identity->executable.startsWith(m_request.target + QStringLiteral("/Contents/MacOS/")))
        return false;
    if (running(m_request.target).size() != 1)
        return false;
    m_startTime = identity->startTime;
    return true;
}

bool Install::copyAndVerify()
{
    const QDir cache(QFileInfo(m_request.staged).path());
    if (!QFile::copy(cache.filePath(QStringLiteral("download.part")), inTransaction(QStringLiteral("update.zip")))
        || !QFile::copy(cache.filePath(QStringLiteral("manifest.json")), inTransaction(QStringLiteral("manifest.json")))
        || !QFile::copy(cache.filePath(QStringLiteral("manifest.json.sig")),
                        inTransaction(QStringLiteral("manifest.json.sig"))))
        return false;
    return verifyArchive(inTransaction(QStringLiteral("update.zip")), inTransaction(QStringLiteral("manifest.json")),
                         inTransaction(QStringLiteral("manifest.json.sig")), m_settings.publicKey,
                         QStringLiteral("stable"), m_request.version, m_request.build);
}

bool Install::unpackToStage()
{
    const QString extract = QDir(m_folder).filePath(QStringLiteral(".orvex-extract-") + m_journal.id);
    const QString archive = inTransaction(QStringLiteral("update.zip"));
    // An extraction folder that already exists holds something other than the verified archive: never install it.
    if (QFileInfo::exists(extract) || QFileInfo(extract).isSymLink()) {
        QFile::remove(archive);
        return false;
    }
    const QString unpacked = QDir(extract).filePath(QStringLiteral("Orvex.app"));
    const bool ok = extractZip(archive, extract) && (m_settings.reach("unpacked"), true)
        && releaseBundle(unpacked, m_request.team, m_request.version, m_request.build)
        && movePath(unpacked, m_journal.stage);
    removeTree(extract);
    QFile::remove(archive);
    return ok;
}

// 0 when the application has ended; otherwise the exit code after calling the install off.
int Install::waitForExit()
{
    for (int poll = 0; poll < m_settings.exitPolls; ++poll) {
        if (QFileInfo::exists(inTransaction(QStringLiteral("cancel"))))
            break;
        if (!sameProcessRunning(m_pid, m_startTime))
            return 0;
        m_settings.reach("waiting");
        QThread::msleep(PollIntervalMs);
    }
    removeTree(m_journal.stage);
    m_journal.writeState(QStringLiteral("cancelled"));
    return 1;
}

bool Install::healthy() const
{
    const auto record = readJSON(inTransaction(QStringLiteral("health.json")));
    if (!record || record->value(QStringLiteral("id")).toString() != m_journal.id
        || record->value(QStringLiteral("build")).toVariant().toString() != m_journal.build)
        return false;
    const qint64 pid = qint64(record->value(QStringLiteral("pid")).toDouble());
    for (const RunningApplication &application : running(m_journal.target)) {
        if (application.processIdentifier == pid)
            return true;
    }
    return false;
}

int Install::relaunchAndConfirm()
{
    if (startApplication(m_journal.target)) {
        for (int poll = 0; poll < m_settings.healthPolls; ++poll) {
            if (healthy()) {
                if (!m_journal.writeState(QStringLiteral("completed")))
                    break;
                m_settings.reach("completed");
                removeTree(m_journal.backup);
                return 0;
            }
            m_settings.reach("healthWait");
            QThread::msleep(PollIntervalMs);
        }
    }
    if (!running(m_journal.target).isEmpty()) {
        m_journal.writeState(QStringLiteral("recoveryRequired"));
        return 1;
    }
    if (movePath(m_journal.target, m_journal.stage + QStringLiteral("-failed"))
        && movePath(m_journal.backup, m_journal.target)) {
        m_journal.writeState(QStringLiteral("rolledBack"));
        startApplication(m_journal.target);
    } else {
        m_journal.writeState(QStringLiteral("recoveryRequired"));
    }
    return 1;
}

} // namespace

int runInstall(const InstallRequest &request, const HelperSettings &settings)
{
    return Install(request, settings).run();
}

} // namespace macupdate
