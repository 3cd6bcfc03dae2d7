#include "updates/updateservice.h"

#include "updatehelper/updateclock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QtConcurrent>

// The user's commands on a known release (download, install, retry, cancel, ignore, the manual download page)
// and the rule that ties an install to the end of the program: the windows are asked whether the program may
// quit, the update program is started on a pool thread, and the program quits once it has reported ready.
namespace updates {

namespace {

const QString kReady = QStringLiteral("Ready / 已就绪");

} // namespace

void UpdateService::download()
{
    if (m_busy || m_reply || m_state != Available)
        return;
    if (restoreCachedUpdate(false, true, false))
        return;
    startDownload();
}

void UpdateService::installWithPolicy(bool relaunch)
{
    if (m_state != Ready)
        return;
    if (m_manifest.expiresAt < macupdate::currentUtc()) {
        fail(QStringLiteral("install"), QStringLiteral("ManifestExpired"), true);
        return;
    }
    if (!enabled() || !installedCopy()) {
        fail(QStringLiteral("install"), QStringLiteral("NotInstalled"), false);
        return;
    }
    // Another copy's update program holds the folder: it installs this update once the copies have ended, and
    // one started here would only be refused.
    noteInstallElsewhere();
    if (m_installElsewhere) {
        emit changed();
        return;
    }
    // The staged bundle lies in the cache, which the update program reads until it is ready.
    if (!claimCache()) {
        fail(QStringLiteral("install"), QStringLiteral("CacheInUse"), true);
        return;
    }
    // The update program replaces the bundle only when this copy is the one running from it; with another copy
    // open it would refuse, so the user is told which step is theirs instead.
    if (runningCopies() > 1) {
        fail(QStringLiteral("install"), QStringLiteral("OtherCopiesRunning"), true);
        return;
    }
    const quint64 generation = ++m_installGeneration;
    setState(PreparingExit, QStringLiteral("Preparing exit / 准备退出"));
    const bool mayExit = m_prepareExit && m_prepareExit();
    // The windows may have asked the user in a nested event loop, in which the update could be cancelled.
    if (m_state != PreparingExit || generation != m_installGeneration)
        return;
    if (!mayExit) {
        setState(Ready, kReady);
        return;
    }
    setState(PreparingUpdate, QStringLiteral("Preparing update / 正在准备更新"));

    struct Result {
        bool ok = false;
        QString error;
        QString transaction;
    };
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, relaunch, generation] {
        watcher->deleteLater();
        const Result result = watcher->result();
        finishInstall(result.ok, result.error, result.transaction, relaunch, generation);
    });
    if (!relaunch && m_clearSession)
        m_clearSession();
    // The worker gets copies only: the update program's start blocks for up to about 30 seconds.
    const HelperLauncher launcher = m_launchHelper ? m_launchHelper : HelperLauncher(&MacUpdateInstaller::launchHelper);
    const QString staged = m_stagedBundle;
    const Manifest manifest = m_manifest;
    watcher->setFuture(QtConcurrent::run([launcher, staged, manifest, relaunch] {
        Result result;
        result.ok = launcher(staged, manifest, relaunch, &result.error, &result.transaction);
        if (result.ok)
            result.error.clear();
        else
            result.transaction.clear();
        return result;
    }));
}

void UpdateService::finishInstall(bool ok, const QString &error, const QString &transaction, bool relaunch,
                                  quint64 generation)
{
    if (m_state != PreparingUpdate || generation != m_installGeneration) {
        // Nobody waits for this hand-over any more: an update program that is ready would otherwise swap the
        // bundle whenever the program ends.
        if (ok)
            MacUpdateInstaller::cancelHelper(transaction);
        return;
    }
    if (!ok) {
        QString code = error.isEmpty() ? QStringLiteral("HelperLaunchFailed") : error;
        // Another copy's update program took the folder first: that install goes on, and nothing failed here.
        if (code == QLatin1String("Busy")) {
            if (m_clearSession)
                m_clearSession();
            setState(Ready, kReady);
            if (!relaunch)
                scheduleQuit(); // the user closed the program; the other install follows
            return;
        }
        // The update program refuses a process it cannot tell apart from another copy of the program; when one
        // was started meanwhile, that is what the user can act on.
        if (code == QLatin1String("ProcessIdentityMismatch") && runningCopies() > 1)
            code = QStringLiteral("OtherCopiesRunning");
        // The update program never installs a build that is not above the installed one: like a release that
        // fails its integrity checks, this one is dropped with its download and not fetched again by itself.
        const bool never = code == QLatin1String("DowngradeRejected");
        if (never) {
            rejectRelease(code);
            m_installedBuild = 0; // the installed bundle may have been replaced since it was read
        }
        fail(QStringLiteral("install"), code, !never);
        if (!relaunch)
            scheduleQuit(); // the user closed the program; it ends without the update
        else if (m_clearSession)
            m_clearSession();
        return;
    }
    m_transactionDir = transaction;
    const bool mayExit = m_prepareExit && m_prepareExit();
    if (mayExit && m_state == PreparingUpdate && generation == m_installGeneration) {
        if (relaunch && m_saveSession)
            m_saveSession();
        QSettings settings;
        settings.sync();
        // Scheduled before the state is shown, so that a close vetoed on the way calls this quit off too.
        scheduleQuit();
        if (relaunch)
            setState(Restarting, QStringLiteral("Restarting / 正在重启"));
        else
            setState(QuittingAfterUpdate, QStringLiteral("Quitting after update / 更新后退出"));
        return;
    }
    MacUpdateInstaller::cancelHelper(m_transactionDir);
    m_transactionDir.clear();
    if (m_clearSession)
        m_clearSession();
    if (m_state == PreparingUpdate)
        setState(Ready, kReady);
}

void UpdateService::scheduleQuit()
{
    const QPointer<UpdateService> self(this);
    const quint64 generation = m_installGeneration;
    QTimer::singleShot(0, QCoreApplication::instance(), [self, generation] {
        // A close vetoed in the meantime called the hand-over off; the program keeps running.
        if (self && self->m_installGeneration != generation)
            return;
        if (self && self->m_quit)
            self->m_quit();
        else
            QCoreApplication::quit();
    });
}

bool UpdateService::prepareForClose()
{
    if (m_state == PreparingExit || m_state == PreparingUpdate)
        return false;
    if (m_state != Ready)
        return true;
    installWithPolicy(false);
    // With another copy's install waiting, this copy's end is what that install waits for.
    return m_state == Restarting || m_state == Failed || m_state == ManualRequired || m_state == QuittingAfterUpdate
        || (m_state == Ready && m_installElsewhere);
}

void UpdateService::abortPreparedInstall()
{
    if ((m_state != QuittingAfterUpdate && m_state != Restarting) || m_transactionDir.isEmpty())
        return;
    ++m_installGeneration;
    MacUpdateInstaller::cancelHelper(m_transactionDir);
    m_transactionDir.clear();
    if (m_clearSession)
        m_clearSession();
    setState(Ready, kReady);
}

void UpdateService::retry()
{
    if (m_reply || m_busy || m_state == PreparingUpdate || m_state == Restarting || m_state == QuittingAfterUpdate)
        return;
    // An explicit retry always tries again, also a release whose download failed verification before.
    forgetRejectedRelease();
    if (m_state == Failed && m_error.kind == QLatin1String("install") && !m_stagedBundle.isEmpty()
        && !m_error.code.contains(QLatin1String("Bundle")) && !m_error.code.contains(QLatin1String("Authentication"))) {
        setState(Ready, kReady);
        installWithPolicy(true);
        return;
    }
    if (m_state != Cancelled && m_state != Failed) {
        check(true);
        return;
    }
    // A check that failed is retried as a check. A release that was refused (a digest, a build or an application
    // that does not match), and an archive address that the server refused (404, 410, …), are asked for again
    // before anything is fetched: the feed may have been corrected since, and the release in hand would only be
    // refused again. A download cut short resumes below.
    const bool archiveRefused = m_error.kind == QLatin1String("download") && m_error.httpStatus >= 400;
    if (m_state == Failed
        && (m_error.kind == QLatin1String("network") || m_error.kind == QLatin1String("manifest")
            || refusedRelease(m_error) || archiveRefused)) {
        check(true);
        return;
    }
    // A release this copy cannot install (its build is not higher) is asked for again: the feed may have
    // been corrected, and otherwise the check says why.
    if (!installable(m_manifest) || !(macupdate::currentUtc() < m_manifest.expiresAt)) {
        check(true);
        return;
    }
    setState(Available, QStringLiteral("Retry download / 重试下载"));
    if (m_busy || m_reply || m_state != Available)
        return;
    if (!restoreCachedUpdate(false, true, false))
        startDownload();
}

void UpdateService::cancel()
{
    if (m_state == PreparingUpdate || m_state == Restarting || m_state == QuittingAfterUpdate)
        return;
    setState(Cancelled, QStringLiteral("Cancelled / 已取消"));
    if (m_reply)
        m_reply->abort();
}

void UpdateService::ignore()
{
    if (m_busy || m_reply || (m_state != Available && m_state != Ready))
        return;
    {
        QSettings settings;
        settings.setValue(QStringLiteral("updates/ignoredVersion"), m_manifest.version);
        settings.sync();
    }
    if (!m_downloadDir.isEmpty()) {
        if (claimCache())
            QDir(m_downloadDir).removeRecursively();
        m_downloadDir.clear();
    }
    m_stagedBundle.clear();
    setState(UpToDate, QStringLiteral("Version ignored / 已忽略此版本"));
}

QUrl UpdateService::downloadPage() const
{
    return downloadPageUrl(m_config, downloadSource(), m_manifest.pageUrl);
}

} // namespace updates
