#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

#include "updates/macupdateinstaller.h"
#include "updates/manifest.h"
#include "updates/sha256digest.h"
#include "updates/updatecachelock.h"
#include "updates/updateconfig.h"

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace updates {

// The last failure of the update service; a check starts from the empty record.
struct UpdateError {
    QString kind;   // "network", "manifest", "download", "verify", "install" or "recovery"
    QString code;   // a CamelCase word
    bool retryable = false;
    qint64 build = 0; // the build of the release in hand when the failure was recorded
    QString action;
    // What the server said or that it could not be reached, for a request that failed so (the user is told).
    int httpStatus = 0;       // the server's answer other than success (404, 500, …); 0 when it gave none
    bool unreachable = false; // no connection to the server could be made
    bool timedOut = false;    // the server sent nothing (more) within the time limit, and nothing was received
    bool untrustedCertificate = false; // the server's certificate is not one this system trusts
};

// Why a feed or archive request failed, when it is known: the server's answer, no connection at all, no answer
// in time, or a certificate that is not trusted.
struct RequestCause {
    int httpStatus = 0;
    bool unreachable = false;
    bool timedOut = false;
    bool untrustedCertificate = false;
};

// The release in hand itself was refused (its build is not above this copy's, its archive does not match the
// signed digest, the application inside is not the release), as opposed to a failure to reach the feed, to
// download or to write: a retry asks the feed first, as the release may have been corrected, and the timed
// checks do not back off for it.
bool refusedRelease(const UpdateError &error);

// The setting that holds the build of the release whose install was rolled back last: the automatic checks and
// the start-up restore leave that release alone.
inline const QString kRolledBackBuildKey = QStringLiteral("updates/rolledBackBuild");

// The seconds the timed check waits after the last attempt: the stored interval in minutes (unset: 360), never
// less than 30 minutes, or the back-off after failures (300 s, doubled per failure up to eight), whichever is
// longer.
qint64 scheduledCheckWait(const QVariant &intervalMinutes, int failures);
// Whether the timed check is due at now after the attempt at lastAttempt (seconds since the epoch, 0 for none).
// An attempt stamped later than now (the clock was set back since) does not hold the checks off.
bool scheduledCheckDue(qint64 now, qint64 lastAttempt, qint64 wait);

// The one update service of a windowed run: the state the update user interface shows, the offered release
// with its signed bytes, the last failure, the download in hand and the network access of all update
// requests. GUI thread only; background work runs on the global pool and reports back through watchers.
class UpdateService : public QObject
{
    Q_OBJECT

public:
    enum State {
        Idle,
        Checking,
        UpToDate,
        Available,
        Downloading,
        Verifying,
        Ready,
        PreparingExit,
        PreparingUpdate,
        Restarting,
        Completed,
        Cancelled,
        Failed,
        ManualRequired,
        QuittingAfterUpdate,
    };

    // The delays of the start-up steps and the period of the timed check, in milliseconds.
    struct Timings {
        int reportMs = 3500;  // a second look at the update program's result, for a confirmed completion
        int tickMs = 60000;   // the timed check looks whether one is due
        int startupMs = 5000; // cache cleanup, cached restore and the start-up check
    };

    // With the release endpoints and signing key this program was built with. Construction reports the last
    // install's outcome and starts the start-up and schedule timers.
    explicit UpdateService(QObject *parent = nullptr);
    UpdateService(const UpdateConfig &config, QObject *parent);
    ~UpdateService() override;

    // The live service, or null in the command-line and self-test runs.
    static UpdateService *instance();

    State state() const { return m_state; }
    QString statusText() const { return m_status; }
    UpdateError error() const { return m_error; }
    Manifest manifest() const { return m_manifest; }
    // Failures since the last successful check; the timed checks back off by it.
    int failureCount() const { return m_failures; }
    // The cache folder of the update in hand and its staged bundle; empty when none.
    QString downloadDir() const { return m_downloadDir; }
    // Bytes of the archive held so far (while downloading) and the archive's signed size.
    qint64 receivedBytes() const { return m_received; }
    QString stagedBundle() const { return m_stagedBundle; }

    void setState(State state, const QString &status);
    // Records the failure and shows it; every failure but a refusal of the release counts for the back-off.
    void fail(const QString &kind, const QString &code, bool retryable, const RequestCause &cause = RequestCause());

    // A feed address and an update-signing key were built in.
    bool enabled() const;
    bool canInstall() const;
    // Why this copy may not install updates (see MacUpdateInstaller::notInstalledReason); empty when it may.
    QString notInstalledReason() const;
    // The build number a release must exceed to be installed over this copy.
    qint64 installedBuild() const;
    static bool autoCheckEnabled();
    static void setAutoCheckEnabled(bool enabled);
    static bool titleBarButtonEnabled();
    static void setTitleBarButtonEnabled(bool enabled);
    bool shouldShowTitleBarButton() const;

    // Fetches, verifies and parses the signed feed. manual is false for the timed and start-up checks, which
    // treat an ignored version as up to date.
    void check(bool manual);
    // One GET of at most maxBytes over https; done gets the body, a failure is recorded instead.
    void request(const QUrl &url, qint64 maxBytes, std::function<void(QByteArray)> done);

    // Prepares the cache folder of the offered release and starts or resumes its download.
    void startDownload();
    // Fetches the archive from byte offset; that many bytes are already in "download.part" and in the digest.
    void beginDownload(qint64 offset);
    // Adopts a complete, verified download from the cache; true when a verification was started.
    bool restoreCachedUpdate(bool adoptAny, bool downloadOnMiss, bool onlyIfAutomatic);
    // Removes outdated releases from the cache in the background; then, when given, runs on the GUI thread once
    // the task has finished, so that nothing else works on a folder the cleanup may remove.
    void cleanupCache(std::function<void()> then = nullptr);

    // The user's commands once a release is known (updateinstall.cpp). download adopts a verified copy from the
    // cache or fetches the release. install hands the staged bundle to the update program and quits: relaunch
    // starts the new version right away, otherwise it starts at the next launch. The windows are asked first
    // and once more when the update program is ready; each refusal returns to Ready.
    void download();
    void install() { installWithPolicy(true); }
    void installWithPolicy(bool relaunch);
    // Installs the staged bundle again after an install failure, else offers the download again or checks.
    void retry();
    // Stops what runs: state Cancelled, the request in flight aborted. Not while the hand-over is prepared.
    void cancel();
    // Never offers this release again and removes its download.
    void ignore();
    // The user has seen the report of a rolled-back install (the update panel showed it): it is not shown at the
    // next start, and what starts by itself may replace it now.
    void reportSeen();
    // A check found the release whose install was rolled back last and held it back (state UpToDate); a
    // manual check offers it.
    bool holdsBackRelease() const;
    // The web page for a manual download.
    QUrl downloadPage() const;
    // The product web site's download section (the panel's help link); empty when this build names no site.
    QUrl productDownloadPage() const { return updates::productDownloadPage(m_config); }
    // Asked before the last window closes; false vetoes the close. In Ready it starts the quit-mode install,
    // which quits the program itself once the update program is ready.
    bool prepareForClose();
    // A close that prepareForClose allowed was vetoed later: the prepared hand-over must not run.
    void abortPreparedInstall();

    // Starts the update program for a staged bundle and waits for its answer; runs on a pool thread. Tests
    // start a fixture bundle's update program instead of the running program's.
    using HelperLauncher = std::function<bool(const QString &stagedBundle, const Manifest &manifest, bool relaunch,
                                              QString *error, QString *transaction)>;
    void setHelperLauncher(HelperLauncher launcher) { m_launchHelper = std::move(launcher); }
    // What ends the program after a hand-over (QCoreApplication::quit); tests count instead of quitting.
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }

    // "<cache location>/updates": one folder per downloaded release.
    static QString cacheRoot();

    // Time limits of a feed request (60 s) and of one archive fetch (10 min), shortened by tests.
    void setRequestTimeout(int milliseconds) { m_requestTimeoutMs = milliseconds; }
    void setDownloadTimeout(int milliseconds) { m_downloadTimeoutMs = milliseconds; }
    // How long an archive fetch may receive nothing before it fails (60 s), shortened by tests.
    void setStallTimeout(int milliseconds) { m_stallTimeoutMs = milliseconds; }
    // Timings and the source of the update program's last result for services constructed afterwards; tests
    // shorten the timers and stand in for the result file of a bundle. nullptr restores the real source.
    static void setTimingsForTesting(const Timings &timings);
    using ResultSource = LastInstallResult (*)();
    static void setLastResultSourceForTesting(ResultSource source);

    // Whether this copy may install updates (an installed direct distribution); tests stand in for a bundle.
    void setInstalledProbe(std::function<bool()> probe)
    {
        m_installed = probe ? [probe] { return probe() ? QString() : QStringLiteral("NotInstalled"); }
                            : std::function<QString()>();
    }
    // The same with the reason a copy may not install updates (empty when it may).
    void setNotInstalledProbe(std::function<QString()> probe) { m_installed = std::move(probe); }
    // The copies of this application that run now (this one included); an install needs this one alone, as
    // the update program refuses to replace a bundle that another copy still runs from. Tests stand in.
    void setRunningCopiesProbe(std::function<int()> probe) { m_runningCopies = std::move(probe); }
    // Whether another copy's update program holds the Applications folder (it waits for the copies to end, and
    // installs then); tests stand in.
    void setInstallElsewhereProbe(std::function<bool()> probe) { m_installElsewhereProbe = std::move(probe); }
    // In Ready: another copy's install holds the folder, so this copy offers no install of its own; it is looked
    // at again every second until that install has let the folder go.
    bool installWaitsElsewhere() const { return m_installElsewhere; }
    // Whether this service owns the update cache now (see CacheLock).
    bool ownsCache() const { return m_cacheLock.held(); }
    // Bytes free on the volume of a folder; tests stand in for a full disk.
    void setFreeSpaceProbe(std::function<qint64(const QString &)> probe) { m_freeSpace = std::move(probe); }

    // Hooks the program entry sets: may the program quit for an install (empty: no), save the active
    // window's viewing session for the pending build, drop a saved session.
    std::function<bool()> m_prepareExit;
    std::function<void()> m_saveSession;
    std::function<void()> m_clearSession;

signals:
    void changed();
    void progress(qint64 done, qint64 total);

private:
    struct Transfer;

    void reportLastInstall();
    // A completed install ends the back-off of the failures before it.
    void clearFailures();
    void reportCompletion();
    // A completion the update program confirmed since the start and not reported yet: marks it reported.
    bool takeCompletion();
    void startTimers();
    void checkOnStartup();
    // No failure since the last successful check, or the back-off after them has passed since the last attempt;
    // the start-up check waits for it like the timed one, also across starts.
    bool backOffElapsed() const;
    void tick();
    void continueAfterCheck();
    void manifestStep(const QUrl &address, bool manual, const QByteArray &bytes);
    void signatureStep(bool manual, const QByteArray &signature);
    void acceptRelease(bool manual);
    // What a failed reply tells of its cause: the server's error status, that no connection was made, that the
    // time limit ended it (see watchReply), or that the server's certificate was refused.
    static RequestCause causeOf(const QNetworkReply &reply);
    // Notes on the reply what causeOf reads: certificate errors, and an abort by one of its time limits (the
    // returned function aborts it so).
    static std::function<void()> watchReply(QNetworkReply *reply);
    void receive(QNetworkReply *reply, qint64 offset, const std::shared_ptr<Transfer> &transfer);
    void completeDownload(QNetworkReply *reply, qint64 offset, const std::shared_ptr<Transfer> &transfer);
    // The folder in hand, then the 64 newest folders of the cache.
    QStringList candidateFolders() const;
    QString resumeFolder() const;
    QString emptyFolderOfRelease() const;
    // The user's Retry fetches a release again that failed its integrity checks before.
    static void forgetRejectedRelease();
    // The release in hand can never be installed (its archive fails its integrity checks, or the update program
    // refuses its build): its cache folder goes, and it is not fetched again by itself.
    void rejectRelease(const QString &code);
    // The release of these signed manifest bytes was rejected so.
    static bool rejectedRelease(const QByteArray &manifestBytes);
    // A higher version under a higher build number than this copy's: what the update program installs.
    bool installable(const Manifest &release) const;
    // The report of a rolled-back install is on screen and not seen yet: nothing that starts by itself replaces
    // it.
    bool holdingReport() const;
    void finishInstall(bool ok, const QString &error, const QString &transaction, bool relaunch,
                       quint64 generation);
    void scheduleQuit();
    bool installedCopy() const { return m_installed ? m_installed().isEmpty() : MacUpdateInstaller::installed(); }
    int runningCopies() const;
    // Looks whether another install holds the folder (in Ready only) and keeps looking while it does.
    void noteInstallElsewhere();
    // Takes the update cache for this service (a no-op while it is held); false while another copy has it.
    bool claimCache();
    // Lets the cache go once nothing of it is in hand: no task or request running, no download, staged bundle
    // or install in progress.
    void settleCacheLock();

    UpdateConfig m_config;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    State m_state = Idle;
    QString m_status;
    QString m_downloadDir;
    QString m_stagedBundle;
    QString m_transactionDir;
    Manifest m_manifest;
    UpdateError m_error;
    QByteArray m_manifestBytes;
    QByteArray m_signatureBytes;
    QFile m_partFile;
    std::shared_ptr<Sha256Digest> m_hash;
    qint64 m_received = 0;
    int m_failures = 0;
    bool m_busy = false;
    bool m_cleaning = false;
    // This run reported the completion of the install that started it.
    bool m_completedThisRun = false;
    // The result of the rolled-back install whose report the user has not seen yet; empty when none.
    QString m_unseenReport;
    mutable qint64 m_installedBuild = 0;
    CacheLock m_cacheLock;

    int m_requestTimeoutMs = 60000;
    int m_downloadTimeoutMs = 600000;
    int m_stallTimeoutMs = 60000;
    std::function<qint64(const QString &)> m_freeSpace;
    std::function<QString()> m_installed;
    std::function<int()> m_runningCopies;
    std::function<bool()> m_installElsewhereProbe;
    bool m_installElsewhere = false;
    QTimer *m_installElsewhereTimer = nullptr;
    HelperLauncher m_launchHelper;
    std::function<void()> m_quit;
    // Raised by every install and by a vetoed close; an install's completion and its quit act only while it
    // still matches.
    quint64 m_installGeneration = 0;
};

} // namespace updates
