#include "updates/macupdateinstaller.h"

#include "app/regularfile.h"

#include "updatehelper/bundlechecks.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/detachedstart.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/plistreader.h"
#include "updatehelper/settlement.h"
#include "updatehelper/updaterroot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <QtConcurrent>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <unistd.h>

// The hand-over with the update program: the transaction folder, the start and handshake, calling off, the
// health record and the last result. Files are the only channel; this side writes only "cancel" and "health.json".
namespace updates {

namespace installer {

namespace {

constexpr int PollIntervalMs = 100;
constexpr int MinimumPolls = 300;
// The update program copies, hashes, audits and unpacks the archive and checks the unpacked bundle before it
// answers: a second for every started 8 MiB of archive on top of the base wait.
constexpr int PollsPerStep = 10;
constexpr qint64 BytesPerStep = qint64(8) << 20;
// How often the wait looks whether the update program still runs.
constexpr int LivenessEveryPolls = 10;

QString helperInBundle(const QString &bundle)
{
    return QDir(bundle).filePath(QStringLiteral("Contents/Helpers/OrvexUpdateHelper"));
}

bool isPlainFolder(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p where every folder made here gets 0700 whatever the umask.
bool makePrivatePath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(current);
        if (::mkdir(name.constData(), 0700) == 0) {
            if (::chmod(name.constData(), 0700) != 0)
                return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return true;
}

bool safeFolder(const QString &folder)
{
    return folder == QFileInfo(folder).canonicalFilePath() && isPlainFolder(folder);
}

// The update program keeps the target as the application passed it, in the home folder's form; the application
// may name itself with a linked home folder resolved (or the other way round). Both are compared in that form.
bool sameBundle(const QString &target, const QString &bundle)
{
    const QString home = QDir::homePath();
    return !target.isEmpty()
        && inHomeForm(QDir::cleanPath(target), home) == inHomeForm(QDir::cleanPath(bundle), home);
}

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QString runningBuild(const QString &bundle)
{
    const auto info = macupdate::readPlistDictionary(QDir(bundle).filePath(QStringLiteral("Contents/Info.plist")));
    if (!info)
        return QString();
    const QVariant build = info->value(QStringLiteral("CFBundleVersion"));
    return build.type() == QVariant::String ? build.toString() : QString();
}

} // namespace

qint64 bundleBuildNumber(const QString &bundle)
{
    // Read as the update program reads it before it refuses a build that is not higher.
    return bundle.isEmpty() ? 0 : macupdate::leadingInteger(macupdate::bundleBuild(bundle));
}

int handshakePolls(qint64 archiveSize)
{
    const qint64 steps = archiveSize <= 0 ? 0 : (archiveSize + BytesPerStep - 1) / BytesPerStep;
    return int(MinimumPolls + steps * PollsPerStep);
}

QString refusalCode(const QString &failedFile)
{
    // The update program's own short code, or, when the file holds none that reads as one, the plain fact that
    // the hand-over failed. The code travels to the user interface, so only a word or the update program's one
    // sentence passes.
    static const QRegularExpression word(QStringLiteral("^[A-Z][A-Za-z]{1,63}$"));
    static const QString recovery = QStringLiteral("RecoveryRequired: inspect previous transaction and retained backup");
    QByteArray bytes;
    if (!regular_file::read(failedFile, 4096, &bytes))
        return QStringLiteral("HelperHandshakeFailed");
    const QString code = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("error")).toString();
    return word.match(code).hasMatch() || code == recovery ? code : QStringLiteral("HelperHandshakeFailed");
}

bool launchHelperFrom(const QString &bundle, qint64 pid, const QString &stagedBundle, const Manifest &manifest,
                      bool relaunch, QString *error, QString *transaction)
{
    if (!eligibleAt(bundle, error))
        return false;
    const QString root = macupdate::updaterRoot();
    if (!makePrivatePath(root) || !safeFolder(root)) {
        *error = QStringLiteral("UnsafeTransactionDirectory");
        return false;
    }
    const QString folder = QDir(root).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QByteArray folderName = QFile::encodeName(folder);
    if (::mkdir(folderName.constData(), 0700) != 0 || ::chmod(folderName.constData(), 0700) != 0) {
        *error = QStringLiteral("UnsafeTransactionDirectory");
        return false;
    }
    if (transaction)
        *transaction = folder;

    // What this copy let go of still holds the folder for a moment: an update program it called off (it notices
    // within its poll) or its clean-up of leftovers. The new one would find the folder busy and give up.
    for (int poll = 0; poll < MinimumPolls && folderHoldAt(bundle) == FolderHold::ThisCopy; ++poll)
        QThread::msleep(PollIntervalMs);

    const QString program = QDir(folder).filePath(QStringLiteral("OrvexUpdateHelper"));
    if (!QFile::copy(helperInBundle(bundle), program)
        || !QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("HelperCopyFailed");
        return false;
    }
    const QStringList arguments = {bundle,
                                   stagedBundle,
                                   QString::number(pid),
                                   manifest.version,
                                   QString::number(manifest.build),
                                   folder,
                                   QString(),
                                   relaunch ? QStringLiteral("relaunch") : QStringLiteral("quit")};
    if (!macupdate::startDetached(program, arguments, folder)) {
        *error = QStringLiteral("HelperLaunchFailed");
        return false;
    }

    // The update program re-verifies and unpacks the archive before it answers, so the wait grows with its size.
    // It ends early when the program refused (its code is passed on) or is gone without an answer.
    const QDir dir(folder);
    const QString ready = dir.filePath(QStringLiteral("ready"));
    const QString failed = dir.filePath(QStringLiteral("failed"));
    const QString resolvedProgram = QFileInfo(program).canonicalFilePath();
    const int polls = handshakePolls(manifest.size);
    QString code = QStringLiteral("HelperHandshakeFailed");
    for (int poll = 1; poll <= polls; ++poll) {
        if (QFileInfo::exists(ready))
            return true;
        if (QFileInfo::exists(failed)) {
            code = refusalCode(failed);
            break;
        }
        if (poll % LivenessEveryPolls == 0 && !resolvedProgram.isEmpty()
            && !macupdate::runningExecutables().contains(resolvedProgram)) {
            // It may have answered just before it ended.
            if (QFileInfo::exists(ready))
                return true;
            code = QFileInfo::exists(failed) ? refusalCode(failed) : QStringLiteral("HelperEnded");
            break;
        }
        QThread::msleep(PollIntervalMs);
    }
    touch(dir.filePath(QStringLiteral("cancel")));
    *error = code;
    return false;
}

bool safeTransactionFolder(const QString &folder)
{
    return QFileInfo(folder).path() == macupdate::updaterRoot() && safeFolder(folder);
}

namespace {

// Writes the health record and starts the update program's completion or recovery when the last install needs
// either; true when an update program was started.
bool settleLastInstall(const QString &bundle, qint64 pid)
{
    if (bundle.isEmpty())
        return false;
    const auto result = macupdate::readJSON(QDir(macupdate::updaterRoot()).filePath(QStringLiteral("result.json")));
    if (!result)
        return false;
    const QString state = result->value(QStringLiteral("state")).toString();
    const QString build = runningBuild(bundle);
    const QString id = result->value(QStringLiteral("id")).toString();
    if (!sameBundle(result->value(QStringLiteral("target")).toString(), bundle) || build.isEmpty()
        || !result->contains(QStringLiteral("id")))
        return false;
    // An update program that died mid-install leaves a journal that would block every later install. With the
    // new bundle in place and running, its completion settles it; with the target untouched (killed before the
    // swap, "installing" included), recovery does. Killed at "completed", it left the previous bundle beside
    // ours, which the completion removes. All of them take the lock beside the bundle, so they do nothing while
    // the update program is still alive.
    const bool newBundleRuns = result->value(QStringLiteral("build")).toString() == build;
    const bool newBundleWaits = newBundleRuns
        && (state == QLatin1String("awaitingHealth") || state == QLatin1String("awaitingLaunch")
            || state == QLatin1String("installing"));
    const bool oldBundleUntouched = !newBundleWaits && result->value(QStringLiteral("oldBuild")).toString() == build
        && (state == QLatin1String("prepared") || state == QLatin1String("backingUp")
            || state == QLatin1String("installing"));
    const bool backupLeft = newBundleRuns && state == QLatin1String("completed") && !QUuid::fromString(id).isNull()
        && isPlainFolder(QDir(QFileInfo(bundle).path()).filePath(QStringLiteral(".orvex-backup-") + id));
    if (!newBundleWaits && !oldBundleUntouched && !backupLeft)
        return false;
    if (!macupdate::signedBundle(bundle, QString(), QString(), QString(), QString()))
        return false;
    // Files go only into a transaction folder of our own updater root, never where a file points.
    const QString transaction = result->value(QStringLiteral("transaction")).toString();
    if (!safeTransactionFolder(transaction))
        return false;
    const auto startHelper = [&](const QStringList &arguments) {
        return macupdate::startDetached(helperInBundle(bundle), arguments, transaction);
    };
    if (oldBundleUntouched)
        return startHelper({QStringLiteral("--recover"), transaction});
    // A completed install needs no health record: the completion only removes what it left.
    if (newBundleWaits) {
        const QJsonObject health{{QStringLiteral("id"), result->value(QStringLiteral("id"))},
                                 {QStringLiteral("build"), build},
                                 {QStringLiteral("pid"), pid}};
        if (!macupdate::writeJSON(QDir(transaction).filePath(QStringLiteral("health.json")), health))
            return false;
    }
    return startHelper({QStringLiteral("--complete-install"), transaction, QString::number(pid)});
}

} // namespace

namespace {

// Whether the process that holds the lock is this copy or works for it: this copy's own clean-up of leftovers,
// or an update program whose command line names this copy as the process it waits for (an install handed over
// by this copy, called off and still winding down, or the completion of this start). The update program's
// command line carries that process as its third argument in both.
bool lockHolderIsOurs(qint64 holder)
{
    const qint64 self = qint64(::getpid());
    if (holder == self)
        return true;
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(holder));
    if (!commandLine.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    return arguments.size() > 3 && arguments.at(3) == QByteArray::number(self);
}

} // namespace

FolderHold folderHoldAt(const QString &bundle)
{
    if (bundle.isEmpty())
        return FolderHold::Free;
    struct stat status;
    const QString lock = QDir(QFileInfo(bundle).path()).filePath(QStringLiteral(".orvex-update.lock"));
    if (::stat(QFile::encodeName(lock).constData(), &status) != 0)
        return FolderHold::Free;
    // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:123456 0 EOF". Taking the lock to find out, however briefly, could
    // make an update program that starts at that moment give up.
    const QByteArray file = QByteArray::number(major(status.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(status.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(quint64(status.st_ino));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return FolderHold::Free;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields.at(1) == "FLOCK" && fields.at(3) == "WRITE" && fields.at(5) == file)
            return lockHolderIsOurs(fields.at(4).toLongLong()) ? FolderHold::ThisCopy : FolderHold::AnotherCopy;
    }
    return FolderHold::Free;
}

bool installHeldAt(const QString &bundle)
{
    return folderHoldAt(bundle) == FolderHold::AnotherCopy;
}

void removeLeftoversOf(const QString &bundle)
{
    // An update program that runs (from its transaction folder) may be about to take the lock: it removes
    // leftovers itself, and must not find the lock held by this cleanup.
    const QString root = QFileInfo(macupdate::updaterRoot()).canonicalFilePath();
    for (const QString &executable : macupdate::runningExecutables()) {
        if (!root.isEmpty() && executable.startsWith(root + QLatin1Char('/')))
            return;
    }
    // Holding the lock beside the bundle, no update program works there: what a killed or failed one left
    // (its extraction, stage or failed folders, and transaction folders no process runs from) goes.
    const int lock = macupdate::lockApplicationsFolder(bundle);
    if (lock < 0)
        return;
    QStringList keepIds;
    QStringList keepFolders;
    macupdate::keepForResult(&keepIds, &keepFolders);
    macupdate::removeLeftovers(bundle, keepIds, keepFolders);
    ::close(lock);
}

bool acknowledgeLaunchOf(const QString &bundle, qint64 pid)
{
    if (bundle.isEmpty())
        return false;
    if (settleLastInstall(bundle, pid))
        return true;
    // Nothing to settle, so no update program of ours is about to take the lock: the leftovers of earlier
    // installs go in the background (a killed unpacking leaves an application's worth of files).
    if (macupdate::trustedTarget(bundle))
        QtConcurrent::run(removeLeftoversOf, bundle);
    return false;
}

QString lastResultFor(const QString &bundle)
{
    return lastResultRecordFor(bundle).state;
}

LastInstallResult lastResultRecordFor(const QString &bundle)
{
    const auto result = macupdate::readJSON(QDir(macupdate::updaterRoot()).filePath(QStringLiteral("result.json")));
    if (!result || bundle.isEmpty() || !sameBundle(result->value(QStringLiteral("target")).toString(), bundle))
        return {};
    return {result->value(QStringLiteral("state")).toString(QStringLiteral("")),
            result->value(QStringLiteral("id")).toString(),
            result->value(QStringLiteral("build")).toString().toLongLong(),
            result->value(QStringLiteral("relaunch")).toBool()};
}

} // namespace installer

bool MacUpdateInstaller::launchHelper(const QString &stagedBundle, const Manifest &manifest, bool relaunch,
                                      QString *error, QString *transaction)
{
    return installer::launchHelperFrom(bundlePath(), QCoreApplication::applicationPid(), stagedBundle, manifest,
                                       relaunch, error, transaction);
}

void MacUpdateInstaller::cancelHelper(const QString &transaction)
{
    if (installer::safeTransactionFolder(transaction))
        installer::touch(QDir(transaction).filePath(QStringLiteral("cancel")));
}

void MacUpdateInstaller::acknowledgeLaunch()
{
    installer::acknowledgeLaunchOf(bundlePath(), QCoreApplication::applicationPid());
}

QString MacUpdateInstaller::lastResult()
{
    return installer::lastResultFor(bundlePath());
}

LastInstallResult MacUpdateInstaller::lastResultRecord()
{
    return installer::lastResultRecordFor(bundlePath());
}

qint64 MacUpdateInstaller::installedBuild()
{
    const qint64 build = installer::bundleBuildNumber(bundlePath());
    return build > 0 ? build : macupdate::buildNumber();
}

} // namespace updates
