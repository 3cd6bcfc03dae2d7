#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "updates/manifest.h"

namespace updates {

// The update program's last result for this application: its state ("completed", "rolledBack", …; a null
// string when there is no result for this bundle) and the transaction identifier it belongs to.
struct LastInstallResult {
    QString state;
    QString id;
    qint64 build = 0;      // the build being installed
    bool relaunch = false; // the new version is started right after the swap
};

// The application's side of an update hand-over: whether this copy may update itself, staging a downloaded
// archive, starting the update program in a private transaction folder, calling a prepared install off, the
// health record after a relaunch, and the update program's last result. No function keeps state; stage,
// reuseStaged and launchHelper block (archives of gigabytes, a handshake of up to minutes) and belong on a
// pool thread, the others are quick. Failures come back as a false result with a code in *error.
class MacUpdateInstaller
{
public:
    // The folder around Contents/MacOS of the running program; empty outside an application bundle.
    static QString bundlePath();
    // Whether reopening a file at path after an update needs the user's renewed permission.
    static bool needsFileReauthorization(const QString &path);
    // A direct distribution with in-app updates on, placed where it may replace itself.
    static bool installed();
    // Why this copy may not update itself: empty when it may (installed), installer::folderWritableByOthers when
    // its Applications folder may be written by other users, "NotInstalled" for anything else.
    static QString notInstalledReason();
    static bool eligible(QString *error);
    static bool stage(const QString &archive, const QString &folder, const Manifest &manifest, QString *stagedPath,
                      QString *error);
    static bool reuseStaged(const QString &folder, const Manifest &manifest, QString *stagedPath, QString *error);
    // Failure codes: the ManualRequired sentence, "UnsafeTransactionDirectory", "HelperCopyFailed",
    // "HelperLaunchFailed", the code the update program wrote to "failed" when it refused, "HelperEnded" when it
    // ended without an answer, and "HelperHandshakeFailed" when it did not answer in time.
    static bool launchHelper(const QString &stagedBundle, const Manifest &manifest, bool relaunch, QString *error,
                             QString *transaction = nullptr);
    static void cancelHelper(const QString &transaction);
    // Tells a waiting (or finished quit-mode) update transaction that this start is healthy.
    static void acknowledgeLaunch();
    // The state of the update program's last result for this application, or a null string.
    static QString lastResult();
    static LastInstallResult lastResultRecord();
    // The build number of the running copy as the update program reads it (its bundle's CFBundleVersion), which
    // a release must exceed to be installed; this build's own number outside a bundle. Reads a small file.
    static qint64 installedBuild();
};

// The same operations for an explicit bundle, key and process, which the static functions above fill in from
// the running program; tests drive fixture bundles through them.
namespace installer {

inline const QString manualRequired =
    QStringLiteral("ManualRequired: install a valid bundle in a writable Applications folder");
inline const QString folderWritableByOthers = QStringLiteral("FolderWritableByOthers");

QString bundleOfProgramFolder(const QString &programFolder);
// path with a leading resolved home folder written as home (when home is reached through a link); else as given.
QString inHomeForm(const QString &path, const QString &home);
// Pure: path cleaned, home the home folder, signatureFlags null when the program's signature cannot be read.
bool reauthorizationNeeded(const QString &path, const QString &home, std::optional<quint32> signatureFlags);
// The flags of the bundle's signature (its seal); null when there is none to read.
std::optional<quint32> runningSignatureFlagsFor(const QString &bundle);
bool installedAt(const QString &bundle);
QString notInstalledReason(const QString &bundle);
// Failure codes: folderWritableByOthers when the Applications folder may be written by other users, else the
// manualRequired sentence.
bool eligibleAt(const QString &bundle, QString *error);
// The bundle's CFBundleVersion as a number; 0 when it cannot be read.
qint64 bundleBuildNumber(const QString &bundle);
// Verifies the archive and unpacks it into folder (replacing an "Orvex.app" left there). Failure codes:
// "UpdateSignatureOrArchiveInvalid" and "BundleIdentityMismatch" for a release that fails its integrity checks,
// "InsufficientSpace" for a full disk and "ExtractFailed" for another fault of the system while unpacking.
bool stageWithKey(const QByteArray &publicKey, const QString &archive, const QString &folder,
                  const Manifest &manifest, QString *stagedPath, QString *error);
// A staging failure that the same archive always fails again (hash, size, signature, archive audit, bundle
// identity), as opposed to one of the system that it may pass once the disk has room again.
bool integrityFailure(const QString &code);
bool reuseStagedWithKey(const QByteArray &publicKey, const QString &folder, const Manifest &manifest,
                        QString *stagedPath, QString *error);
// Polls of 100 ms granted to the update program before "ready": 300, and 10 more per started 8 MiB of archive.
int handshakePolls(qint64 archiveSize);
// The failure code in the update program's "failed" file; "HelperHandshakeFailed" when it holds none.
QString refusalCode(const QString &failedFile);
bool launchHelperFrom(const QString &bundle, qint64 pid, const QString &stagedBundle, const Manifest &manifest,
                      bool relaunch, QString *error, QString *transaction);
// A folder directly in the updater root, equal to its resolved path, existing and not a link.
bool safeTransactionFolder(const QString &folder);
// Settles the last install for a start of the bundle (health record, completion, recovery); when there is
// nothing to settle, removes the leftovers of earlier installs in the background. True when it started the
// update program.
bool acknowledgeLaunchOf(const QString &bundle, qint64 pid);
// Who holds the lock beside the bundle, looked up without taking it: nobody, this copy (its clean-up of leftovers,
// or an update program that waits for this copy: the one this copy handed an install to, or the completion of
// its start) or another copy's update program (an install that waits for the copies to end).
enum class FolderHold { Free, ThisCopy, AnotherCopy };
FolderHold folderHoldAt(const QString &bundle);
bool installHeldAt(const QString &bundle);
// Removes what no running update program owns beside the bundle and in the updater root; blocks, and does
// nothing while an update program holds the lock beside the bundle.
void removeLeftoversOf(const QString &bundle);
QString lastResultFor(const QString &bundle);
LastInstallResult lastResultRecordFor(const QString &bundle);

} // namespace installer

} // namespace updates
