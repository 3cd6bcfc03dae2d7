#include "updates/updateservice.h"

#include "updatehelper/fileprimitives.h"
#include "updatehelper/updaterroot.h"
#include "updates/updateproxy.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

// The service itself: construction, states, the failure record and the update settings. The feed check is in
// updatecheck.cpp, the download in updatedownload.cpp, the cache in updatecache.cpp, the start-up steps and the
// timed checks in updateschedule.cpp, the user's commands, the install and the exit policy in updateinstall.cpp.
namespace updates {

namespace {

UpdateService *g_instance = nullptr;
const QString kFailuresKey = QStringLiteral("updates/failures");

bool settingFlag(const QString &key)
{
    return QSettings().value(key, true).toBool();
}

} // namespace

UpdateService::UpdateService(QObject *parent)
    : UpdateService(UpdateConfig::fromBuild(), parent)
{
}

UpdateService::UpdateService(const UpdateConfig &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_hash(std::make_shared<Sha256Digest>())
{
    g_instance = this;
    // The back-off outlives the run: a start right after failed attempts must not try again at once.
    m_failures = qMax(0, QSettings().value(kFailuresKey, 0).toInt());
    reportLastInstall();
    m_network = new QNetworkAccessManager(this);
    m_network->setProxyFactory(new SystemUpdateProxy);
    startTimers();
}

UpdateService::~UpdateService()
{
    if (g_instance == this)
        g_instance = nullptr;
}

UpdateService *UpdateService::instance()
{
    return g_instance;
}

void UpdateService::setState(State state, const QString &status)
{
    // A release in hand and ready to install leaves any earlier failure behind: a retry that got this far
    // must not show the old failure again.
    if (state == Ready)
        m_error = UpdateError();
    m_state = state;
    m_status = status;
    noteInstallElsewhere();
    settleCacheLock();
    emit changed();
}

bool UpdateService::claimCache()
{
    return m_cacheLock.acquire(cacheRoot());
}

void UpdateService::settleCacheLock()
{
    if (!m_cacheLock.held() || m_busy || m_reply || m_cleaning || !m_stagedBundle.isEmpty())
        return;
    switch (m_state) {
    case Downloading:
    case Verifying:
    case Ready:
    case PreparingExit:
    case PreparingUpdate:
    case Restarting:
    case QuittingAfterUpdate:
        return;
    default:
        m_cacheLock.release();
    }
}

int UpdateService::runningCopies() const
{
    if (m_runningCopies)
        return m_runningCopies();
    // Running processes are listed by their resolved paths.
    const QString bundle = installer::bundleOfProgramFolder(QCoreApplication::applicationDirPath());
    return bundle.isEmpty() ? 1 : int(macupdate::running(bundle).size());
}

void UpdateService::noteInstallElsewhere()
{
    bool held = false;
    if (m_state == Ready) {
        held = m_installElsewhereProbe ? m_installElsewhereProbe()
                                       : installer::installHeldAt(MacUpdateInstaller::bundlePath());
    }
    if (held && !m_installElsewhereTimer) {
        m_installElsewhereTimer = new QTimer(this);
        m_installElsewhereTimer->setInterval(1000);
        connect(m_installElsewhereTimer, &QTimer::timeout, this, [this] {
            const bool before = m_installElsewhere;
            noteInstallElsewhere();
            if (m_installElsewhere != before)
                emit changed();
        });
    }
    if (held && !m_installElsewhereTimer->isActive())
        m_installElsewhereTimer->start();
    else if (!held && m_installElsewhereTimer)
        m_installElsewhereTimer->stop();
    m_installElsewhere = held;
}

bool refusedRelease(const UpdateError &error)
{
    const QString &code = error.code;
    if (code == QLatin1String("BuildNotHigher") || code == QLatin1String("DowngradeRejected")
        || code == QLatin1String("HashOrSizeMismatch"))
        return true;
    if (error.kind == QLatin1String("verify"))
        return installer::integrityFailure(code);
    // The update program refused the archive or the application inside it.
    return error.kind == QLatin1String("install")
        && (code.contains(QLatin1String("Bundle")) || code.contains(QLatin1String("Authentication")));
}

void UpdateService::fail(const QString &kind, const QString &code, bool retryable, const RequestCause &cause)
{
    m_error = UpdateError{kind, code, retryable, m_manifest.build, QStringLiteral("Retry or download manually"),
                          cause.httpStatus, cause.unreachable, cause.timedOut, cause.untrustedCertificate};
    // The back-off spares the feed and the network after failed attempts; a release this copy refused is
    // fetched no more often for it, and waiting longer would only delay its correction.
    if (!refusedRelease(m_error)) {
        ++m_failures;
        QSettings().setValue(kFailuresKey, m_failures);
    }
    setState(Failed, kind + QStringLiteral(": ") + code);
}

void UpdateService::clearFailures()
{
    m_failures = 0;
    QSettings settings;
    settings.remove(kFailuresKey);
    settings.sync();
}

bool UpdateService::holdsBackRelease() const
{
    return m_state == UpToDate && m_manifest.build > 0
        && QSettings().value(kRolledBackBuildKey).toLongLong() == m_manifest.build
        && m_manifest.newerThan(QCoreApplication::applicationVersion());
}

bool UpdateService::enabled() const
{
    return m_config.feedUrl.toString().startsWith(QLatin1String("https://")) && !m_config.publicKey.isEmpty();
}

bool UpdateService::canInstall() const
{
    return enabled() && installedCopy();
}

QString UpdateService::notInstalledReason() const
{
    return m_installed ? m_installed() : MacUpdateInstaller::notInstalledReason();
}

qint64 UpdateService::installedBuild() const
{
    // The running bundle does not change while the program runs; its build is read once.
    if (m_installedBuild <= 0)
        m_installedBuild = MacUpdateInstaller::installedBuild();
    return m_installedBuild;
}

bool UpdateService::installable(const Manifest &release) const
{
    return release.newerThan(QCoreApplication::applicationVersion()) && release.build > installedBuild();
}

bool UpdateService::autoCheckEnabled()
{
    return settingFlag(QStringLiteral("updates/autoCheck")) && settingFlag(QStringLiteral("updates/autoDownload"));
}

void UpdateService::setAutoCheckEnabled(bool enabled)
{
    QSettings settings;
    settings.setValue(QStringLiteral("updates/autoCheck"), enabled);
    settings.setValue(QStringLiteral("updates/autoDownload"), enabled);
    settings.sync();
}

bool UpdateService::titleBarButtonEnabled()
{
    return settingFlag(QStringLiteral("update/showTitleBarButton"));
}

void UpdateService::setTitleBarButtonEnabled(bool enabled)
{
    QSettings settings;
    settings.setValue(QStringLiteral("update/showTitleBarButton"), enabled);
    settings.sync();
}

bool UpdateService::shouldShowTitleBarButton() const
{
    if (!enabled() || !titleBarButtonEnabled())
        return false;
    if (QSettings().value(QStringLiteral("updates/ignoredVersion")).toString() == m_manifest.version)
        return false;
    switch (m_state) {
    case Available:
    case Downloading:
    case Verifying:
    case Ready:
    case PreparingExit:
    case PreparingUpdate:
        return true;
    case Failed:
        return m_manifest.newerThan(QCoreApplication::applicationVersion());
    default:
        return false;
    }
}

QString UpdateService::cacheRoot()
{
    // A cache reached through a link (a linked ~/.cache, /home -> /var/home) is resolved here once; the checks on
    // the folders inside refuse links only below this root.
    return macupdate::resolvedRootPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                       + QStringLiteral("/updates"));
}

} // namespace updates
