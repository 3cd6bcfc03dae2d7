#include "updates/updateservice.h"

#include "updatehelper/updateclock.h"

#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>

// What the service does by itself once constructed: the outcome of the last install, a second look at it when
// the relaunched version confirms itself, the start-up cleanup, restore and check, and the timed checks.
namespace updates {

namespace {

constexpr qint64 kDefaultIntervalMinutes = 360;
constexpr qint64 kMinimumIntervalSeconds = 1800;
constexpr qint64 kBaseBackOffSeconds = 300;
constexpr int kMaximumDoublings = 8;

std::atomic<UpdateService::ResultSource> g_resultSource{nullptr};
UpdateService::Timings g_timings;

LastInstallResult lastInstallResult()
{
    if (const UpdateService::ResultSource source = g_resultSource.load())
        return source();
    return MacUpdateInstaller::lastResultRecord();
}

// The update program's result file stays as it is (it belongs to the update program, which reads it before
// every install); which result this program has shown is kept in its own settings, so that a completion or
// a rollback is reported at one start, not at every later one.
const QString kReportedKey = QStringLiteral("updates/reportedResult");

bool alreadyReported(const LastInstallResult &result)
{
    return !result.id.isEmpty() && QSettings().value(kReportedKey).toString() == result.id;
}

void markReported(const LastInstallResult &result)
{
    if (result.id.isEmpty())
        return;
    QSettings settings;
    settings.setValue(kReportedKey, result.id);
    settings.sync();
}

QTimer *namedTimer(QObject *owner, const QString &name, int milliseconds, bool singleShot)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setSingleShot(singleShot);
    timer->setInterval(milliseconds);
    return timer;
}

} // namespace

qint64 scheduledCheckWait(const QVariant &intervalMinutes, int failures)
{
    // Unreadable or absurd values fall back to the bounds instead of overflowing the product.
    qint64 minutes = intervalMinutes.isValid() ? intervalMinutes.toLongLong() : kDefaultIntervalMinutes;
    minutes = std::clamp<qint64>(minutes, 0, std::numeric_limits<qint64>::max() / 60);
    const qint64 interval = std::max(minutes * 60, kMinimumIntervalSeconds);
    const qint64 backOff = kBaseBackOffSeconds << std::clamp(failures, 0, kMaximumDoublings);
    return std::max(interval, backOff);
}

bool scheduledCheckDue(qint64 now, qint64 lastAttempt, qint64 wait)
{
    return lastAttempt > now || now - lastAttempt >= wait;
}

void UpdateService::setTimingsForTesting(const Timings &timings)
{
    g_timings = timings;
}

void UpdateService::setLastResultSourceForTesting(ResultSource source)
{
    g_resultSource.store(source);
}

void UpdateService::reportLastInstall()
{
    const LastInstallResult last = lastInstallResult();
    const QString &result = last.state;
    if (result == QLatin1String("completed")) {
        if (alreadyReported(last))
            return;
        m_completedThisRun = true;
        clearFailures();
        setState(Completed, QStringLiteral("Update completed / 更新完成"));
        markReported(last);
    } else if (result == QLatin1String("rolledBack")) {
        if (alreadyReported(last))
            return;
        // Marked as reported once the user has seen it (reportSeen): until then it is shown at every start, and
        // nothing that starts by itself replaces it. Shown, not counted: showing it again at the next start is
        // no further failed attempt.
        m_error = UpdateError{QStringLiteral("recovery"), QStringLiteral("RolledBack"), true, 0,
                              QStringLiteral("Retry or download manually")};
        setState(Failed, QStringLiteral("recovery: RolledBack"));
        m_unseenReport = last.id.isEmpty() ? QStringLiteral("-") : last.id;
        if (last.build > 0) {
            QSettings settings;
            settings.setValue(kRolledBackBuildKey, last.build);
            settings.sync();
        }
    } else if (result == QLatin1String("recoveryRequired")) {
        // Not marked: the update program refuses every install until the recovery has run, so this stays true
        // and is shown at every start.
        // Shown, not counted: only failed attempts of this program raise the back-off.
        m_error = UpdateError{QStringLiteral("recovery"), QStringLiteral("RecoveryRequired"), false, 0,
                              QStringLiteral("Download manually")};
        setState(ManualRequired, QStringLiteral("Recovery required / 更新需要恢复"));
    }
}

bool UpdateService::holdingReport() const
{
    return !m_unseenReport.isEmpty() && m_state == Failed && m_error.code == QLatin1String("RolledBack");
}

void UpdateService::reportSeen()
{
    if (!holdingReport())
        return;
    markReported(LastInstallResult{QStringLiteral("rolledBack"), m_unseenReport});
    m_unseenReport.clear();
}

void UpdateService::startTimers()
{
    const Timings timings = g_timings;

    // A relaunched version starts before it has confirmed itself; the update program records the completion a
    // moment later.
    QTimer *report = namedTimer(this, QStringLiteral("updateReportTimer"), timings.reportMs, true);
    connect(report, &QTimer::timeout, this, &UpdateService::reportCompletion);
    report->start();

    QTimer *ticker = namedTimer(this, QStringLiteral("updateTickTimer"), timings.tickMs, false);
    connect(ticker, &QTimer::timeout, this, &UpdateService::tick);
    ticker->start();

    QTimer *startup = namedTimer(this, QStringLiteral("updateStartupTimer"), timings.startupMs, true);
    connect(startup, &QTimer::timeout, this, &UpdateService::checkOnStartup);
    startup->start();
}

void UpdateService::reportCompletion()
{
    if (m_state != Idle)
        return;
    if (takeCompletion())
        setState(Completed, QStringLiteral("Update completed / 更新完成"));
}

bool UpdateService::takeCompletion()
{
    const LastInstallResult last = lastInstallResult();
    if (last.state != QLatin1String("completed") || alreadyReported(last))
        return false;
    markReported(last);
    m_completedThisRun = true;
    clearFailures();
    return true;
}

void UpdateService::checkOnStartup()
{
    if (!enabled() || !installedCopy())
        return;
    // The restore waits for the cleanup: run side by side, the cleanup could remove the very folder that the
    // restore is re-verifying and about to adopt.
    cleanupCache([this] {
        if (m_state == ManualRequired || m_state == Ready || m_reply || m_busy || holdingReport())
            return;
        if (restoreCachedUpdate(true, false, true))
            return;
        if (autoCheckEnabled() && backOffElapsed())
            check(false);
    });
}

bool UpdateService::backOffElapsed() const
{
    if (m_failures <= 0)
        return true;
    const qint64 lastAttempt = QSettings().value(QStringLiteral("updates/lastAttempt"), 0).toLongLong();
    return scheduledCheckDue(macupdate::currentUtc().toSecsSinceEpoch(), lastAttempt,
                             kBaseBackOffSeconds << std::min(m_failures, kMaximumDoublings));
}

void UpdateService::tick()
{
    if (!enabled() || !installedCopy() || !autoCheckEnabled() || holdingReport())
        return;
    const QSettings settings;
    const qint64 wait = scheduledCheckWait(settings.value(QStringLiteral("updates/intervalMinutes")), m_failures);
    const qint64 lastAttempt = settings.value(QStringLiteral("updates/lastAttempt"), 0).toLongLong();
    if (!scheduledCheckDue(macupdate::currentUtc().toSecsSinceEpoch(), lastAttempt, wait))
        return;
    switch (m_state) {
    case Idle:
    case UpToDate:
    case Available:
    case Completed:
    case Cancelled:
    case Failed:
        check(false);
        break;
    default:
        break;
    }
}

} // namespace updates
