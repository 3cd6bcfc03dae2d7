#include "updatehelper/installtransaction.h"

#include "updatehelper/archiveaudit.h"
#include "updatehelper/bundlechecks.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/processidentity.h"
#include "updatehelper/runlock.h"
#include "updatehelper/settlement.h"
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
    bool settlePrevious();
    int swap();
    bool copyAndVerify();
    bool unpackToStage();
    int waitForExit();
    int lockOutCopies();
    int callOff();
    int relaunchAndConfirm();
    bool healthy() const;
    QString inTransaction(const QString &name) const { return QDir(m_request.transaction).filePath(name); }

    const InstallRequest &m_request;
    const HelperSettings &m_settings;
    QString m_folder; // the target's Applications folder
    QString m_resolvedTarget; // the target as running processes name it (a linked home folder resolved)
    qint64 m_pid = 0;
    quint64 m_startTime = 0;
    int m_polls = 0; // of the wait for the application (and any other copy) to end
    int m_runLock = -1; // the bundle's run lock, held from the last checks until the swap is recorded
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
    m_resolvedTarget = resolvedBundlePath(r.target);
    if (lockApplicationsFolder(r.target) < 0)
        return fail(QStringLiteral("Busy"));
    const auto result = readJSON(resultPath());
    const bool processChecked = checkProcess();
    if (result && !finalState(result->value(QStringLiteral("state")).toString()) && !settlePrevious())
        return fail(kRecoveryRequired);
    if (!processChecked)
        return fail(QStringLiteral("ProcessIdentityMismatch"));
    // Holding the lock, no other update program works beside this target: whatever earlier transactions left
    // there, and their transaction folders (the last result's among them: this install replaces that result),
    // go now.
    {
        QStringList keepIds, resultFolders;
        keepForResult(&keepIds, &resultFolders);
        removeLeftovers(r.target, keepIds, {r.transaction});
    }

    m_journal.settings = &m_settings;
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
    // From here until the swap is recorded no copy starts from the target: one that starts meanwhile waits for
    // the run lock and then runs the new version. A copy already running holds the swap off until it ends.
    if (const int cancelled = lockOutCopies())
        return cancelled;

    if (!trustedTarget(r.target) || !signedBundle(r.target, r.team, QString(), oldBuild, QString())
        || !signedBundle(m_journal.stage, r.team, r.version, r.build, QString()))
        return fail(QStringLiteral("TargetChangedOrBusy"));
    m_settings.reach("checked");

    if (const int failed = swap())
        return failed;

    if (!r.relaunch) {
        if (!m_journal.writeState(QStringLiteral("awaitingLaunch")))
            return fail(QStringLiteral("JournalFailedAfterSwap"));
        return 0;
    }
    if (!m_journal.writeState(QStringLiteral("awaitingHealth")))
        return fail(QStringLiteral("JournalFailedAfterSwap"));
    // The new version is started next and takes the run lock itself.
    releaseRunLock(m_runLock);
    m_runLock = -1;
    m_settings.reach("awaitingHealth");
    return relaunchAndConfirm();
}

// The previous transaction's journal is open, and its update program is gone (this one holds the lock).
// Settled from the disk: the previous build at the target ends it as called off or rolled back; the new build
// at the target, running as the application that asks for this install, completes it.
bool Install::settlePrevious()
{
    const auto result = readJSON(resultPath());
    if (!result || result->value(QStringLiteral("target")).toString() != m_request.target)
        return false;
    const QString transaction = result->value(QStringLiteral("transaction")).toString();
    if (QFileInfo(transaction).path() != updaterRoot() || !isPlainFolder(transaction))
        return false;
    const auto object = readJSON(QDir(transaction).filePath(QStringLiteral("transaction.json")));
    if (!object)
        return false;
    UpdateJournal previous = UpdateJournal::fromJson(*object);
    previous.settings = &m_settings;
    if (!resultAgrees(previous, *result) || previous.target != m_request.target
        || previous.backup != QDir(m_folder).filePath(QStringLiteral(".orvex-backup-") + previous.id)
        || previous.stage != QDir(m_folder).filePath(QStringLiteral(".orvex-new-") + previous.id))
        return false;
    // m_pid is set only once checkProcess has proven the application runs from the target.
    return settleInterrupted(previous, m_request.team, m_pid > 0 && bundleBuild(m_request.target) == previous.build);
}

// Swaps the bundles; 0 when the new one is at the target and the previous one at the backup path. With the
// exchange the target always holds a whole application; file systems without it get the two renames.
int Install::swap()
{
    const InstallRequest &r = m_request;
    if (!m_journal.writeState(QStringLiteral("backingUp"))) {
        m_journal.writeState(QStringLiteral("cancelled"));
        return fail(QStringLiteral("SwapFailed"));
    }
    m_settings.reach("backingUp");
    bool unsupported = !m_settings.exchange;
    if (m_settings.exchange) {
        if (!m_journal.writeState(QStringLiteral("installing"))) {
            m_journal.writeState(QStringLiteral("cancelled"));
            return fail(QStringLiteral("SwapFailed"));
        }
        m_settings.reach("installing");
        if (exchangePaths(m_journal.stage, r.target, &unsupported)) {
            m_settings.reach("exchanged");
            if (movePath(m_journal.stage, m_journal.backup)) {
                m_settings.reach("movedIn");
                return 0;
            }
            // The previous bundle stays at the stage path: exchange back and call the install off.
            bool ignored = false;
            const bool back = exchangePaths(m_journal.stage, r.target, &ignored);
            m_journal.writeState(back ? QStringLiteral("cancelled") : QStringLiteral("recoveryRequired"));
            return fail(QStringLiteral("SwapFailed"));
        }
        if (!unsupported) {
            m_journal.writeState(QStringLiteral("cancelled"));
            return fail(QStringLiteral("SwapFailed"));
        }
    }
    if (!movePath(r.target, m_journal.backup)) {
        m_journal.writeState(QStringLiteral("cancelled"));
        return fail(QStringLiteral("SwapFailed"));
    }
    m_settings.reach("movedAside");
    const bool written = m_journal.state == QLatin1String("installing") || m_journal.writeState(QStringLiteral("installing"));
    if (!written || (m_settings.reach("installingAside"), !movePath(m_journal.stage, r.target))) {
        m_journal.writeState(movePath(m_journal.backup, r.target) ? QStringLiteral("rolledBack")
                                                                   : QStringLiteral("recoveryRequired"));
        return fail(QStringLiteral("SwapFailed"));
    }
    m_settings.reach("movedIn");
    return 0;
}

bool Install::checkProcess()
{
    const qint64 pid = leadingInteger(m_request.processId);
    const auto identity = processIdentity(pid);
    if (!identity || identity->owner != ::getuid())
        return false;
    if (m_resolvedTarget.isEmpty() || !identity->executable.startsWith(m_resolvedTarget + QStringLiteral("/Contents/MacOS/")))
        return false;
    if (running(m_resolvedTarget).size() != 1)
        return false;
    m_pid = pid;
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
    const bool made = QDir().mkpath(extract);
    m_settings.reach("unpacking");
    const bool ok = made && extractZip(archive, extract) && (m_settings.reach("unpacked"), true)
        && releaseBundle(unpacked, m_request.team, m_request.version, m_request.build)
        && movePath(unpacked, m_journal.stage);
    removeTree(extract);
    QFile::remove(archive);
    return ok;
}

// 0 when the application has ended; otherwise the exit code after calling the install off.
int Install::waitForExit()
{
    for (; m_polls < m_settings.exitPolls; ++m_polls) {
        if (QFileInfo::exists(inTransaction(QStringLiteral("cancel"))))
            break;
        if (!sameProcessRunning(m_pid, m_startTime))
            return 0;
        m_settings.reach("waiting");
        QThread::msleep(PollIntervalMs);
    }
    return callOff();
}

// 0 once this program holds the target's run lock and no copy runs from the target; otherwise the exit code
// after calling the install off. Another copy started from the target while the install was prepared holds the
// swap off until it ends too (whichever copy ends last lets it go on), within the same limit and as long as
// nobody calls it off; the install then comes again at the next quit.
int Install::lockOutCopies()
{
    for (; m_polls < m_settings.exitPolls; ++m_polls) {
        if (QFileInfo::exists(inTransaction(QStringLiteral("cancel"))))
            break;
        m_runLock = macupdate::lockOutCopies(m_request.target);
        if (m_runLock >= 0) {
            // A copy that does not take the run lock (an earlier version) is still seen here.
            if (running(m_resolvedTarget).isEmpty())
                return 0;
            releaseRunLock(m_runLock);
            m_runLock = -1;
        }
        m_settings.reach("waitingForCopies");
        QThread::msleep(PollIntervalMs);
    }
    return callOff();
}

int Install::callOff()
{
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
    for (const RunningApplication &application : running(m_resolvedTarget)) {
        if (application.processIdentifier == pid)
            return true;
    }
    return false;
}

int Install::relaunchAndConfirm()
{
    if (startApplication(m_journal.target)) {
        for (int poll = 0; poll < m_settings.healthPolls; ++poll) {
            // A healthy new version whose "completed" could not be written (a full disk, say) is retried for
            // the rest of the health window rather than reported as needing recovery at once.
            if (healthy() && m_journal.writeState(QStringLiteral("completed"))) {
                m_settings.reach("completed");
                removeTree(m_journal.backup);
                return 0;
            }
            m_settings.reach("healthWait");
            QThread::msleep(PollIntervalMs);
        }
    }
    // The rollback moves the new version aside: no copy may run from it or start while it moves.
    m_runLock = macupdate::lockOutCopies(m_request.target);
    if (m_runLock < 0 || !running(m_resolvedTarget).isEmpty()) {
        m_journal.writeState(QStringLiteral("recoveryRequired"));
        return 1;
    }
    // The previous version comes back in one exchange, so the target never stands empty; the new one is then
    // kept under the failed name.
    bool unsupported = !m_settings.exchange;
    bool restored = false;
    if (m_settings.exchange && exchangePaths(m_journal.backup, m_journal.target, &unsupported)) {
        m_settings.reach("rollbackExchanged");
        restored = true;
        movePath(m_journal.backup, m_journal.stage + QStringLiteral("-failed"));
    } else if (unsupported) {
        restored = movePath(m_journal.target, m_journal.stage + QStringLiteral("-failed"))
            && movePath(m_journal.backup, m_journal.target);
    }
    releaseRunLock(m_runLock);
    m_runLock = -1;
    if (restored) {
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
