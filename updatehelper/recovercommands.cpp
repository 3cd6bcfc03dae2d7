#include "updatehelper/recovercommands.h"

#include "updatehelper/bundlechecks.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/processidentity.h"
#include "updatehelper/runlock.h"
#include "updatehelper/settlement.h"
#include "updatehelper/updatejournal.h"
#include "updatehelper/updaterroot.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

bool isLink(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Directly inside the updater root and reached without a link below it (the root itself, say inside a home
// folder reached through /home -> /var/home, is resolved once).
bool inUpdaterRoot(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return QFileInfo(folder).path() == updaterRoot() && !canonical.isEmpty()
        && canonical == resolvedBelowRoot(folder, updaterRoot());
}

// "/Applications" or the home folder's "Applications", with no link below "/" or the home folder.
bool applicationsFolder(const QString &folder)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    if (folder == QLatin1String("/Applications"))
        return QFileInfo(folder).canonicalFilePath() == folder;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return folder == home + QStringLiteral("/Applications") && !canonical.isEmpty()
        && canonical == resolvedBelowRoot(folder, home);
}

// Removes what earlier transactions left, keeping this one's folders until the next settlement.
void removeOtherLeftovers(const UpdateJournal &journal)
{
    QStringList keepIds{journal.id}, keepFolders{journal.transaction};
    keepForResult(&keepIds, &keepFolders);
    removeLeftovers(journal.target, keepIds, keepFolders);
}

// The journal of the folder when it has a "target" and an "id" in UUID form.
std::optional<UpdateJournal> readJournal(const QString &folder)
{
    const auto object = readJSON(QDir(folder).filePath(QStringLiteral("transaction.json")));
    if (!object || !object->contains(QStringLiteral("target")) || !object->contains(QStringLiteral("id")))
        return std::nullopt;
    const UpdateJournal journal = UpdateJournal::fromJson(*object);
    if (journal.id.size() != 36 || QUuid::fromString(journal.id).isNull())
        return std::nullopt;
    return journal;
}

QString besideTarget(const UpdateJournal &journal, const QString &prefix)
{
    return QDir(QFileInfo(journal.target).path()).filePath(prefix + journal.id);
}

// States in which the new bundle is in place and waits for proof that it runs. An install that died after the
// second rename leaves "installing" or "awaitingHealth"; the running new version completes those as well.
bool awaitingCompletion(const QString &state)
{
    return state == QLatin1String("awaitingLaunch") || state == QLatin1String("awaitingHealth")
        || state == QLatin1String("installing");
}

} // namespace

int runCompleteInstall(const QString &transaction, const QString &processId, const HelperSettings &settings)
{
    if (!inUpdaterRoot(transaction) || !pathExists(transaction) || isLink(transaction))
        return 2;
    auto journal = readJournal(transaction);
    if (!journal || journal->transaction != transaction)
        return 2;
    journal->settings = &settings;
    if (!trustedTarget(journal->target) || journal->backup != besideTarget(*journal, QStringLiteral(".orvex-backup-")))
        return 2;
    if (lockApplicationsFolder(journal->target) < 0)
        return 1;
    // "transaction.json" is written first: a result one step behind it is the same install, ended between the
    // two writes.
    const auto result = readJSON(resultPath());
    if (!result || !resultAgrees(*journal, *result))
        return 1;
    if (journal->state == QLatin1String("completed")) {
        if (result->value(QStringLiteral("state")).toString() != journal->state
            && !journal->writeState(QStringLiteral("completed")))
            return 1;
        removeOtherLeftovers(*journal);
        return removeTree(journal->backup) ? 0 : 1;
    }
    if (!awaitingCompletion(journal->state))
        return 1;
    finishInterruptedSwap(*journal, settings.team);
    if (!signedBundle(journal->target, settings.team, journal->version, journal->build, QString())
        || !signedBundle(journal->backup, settings.team, QString(), journal->oldBuild, QString()))
        return 1;

    const qint64 pid = leadingInteger(processId);
    const auto health = readJSON(QDir(transaction).filePath(QStringLiteral("health.json")));
    if (pid < 1 || !health || health->value(QStringLiteral("id")).toString() != journal->id
        || health->value(QStringLiteral("build")).toVariant().toString() != journal->build
        || qint64(health->value(QStringLiteral("pid")).toDouble()) != pid)
        return 1;
    const auto identity = processIdentity(pid);
    const QString resolvedTarget = resolvedBundlePath(journal->target);
    if (!identity || identity->owner != ::getuid() || resolvedTarget.isEmpty()
        || !identity->executable.startsWith(resolvedTarget + QStringLiteral("/Contents/MacOS/")))
        return 1;
    if (!journal->writeState(QStringLiteral("completed")))
        return 1;
    settings.reach("completed");
    const bool removed = removeTree(journal->backup);
    removeOtherLeftovers(*journal);
    return removed ? 0 : 1;
}

int runRecover(const QString &transaction, const HelperSettings &settings)
{
    if (!inUpdaterRoot(transaction))
        return 2;
    auto journal = readJournal(transaction);
    if (!journal)
        return 2;
    journal->settings = &settings;
    const QString folder = QFileInfo(journal->target).path();
    if (!applicationsFolder(folder) || QFileInfo(journal->target).suffix() != QLatin1String("app"))
        return 2;
    if (journal->backup != besideTarget(*journal, QStringLiteral(".orvex-backup-")))
        return 2;
    if (lockApplicationsFolder(journal->target) < 0)
        return 1;

    // An exchange whose second step did not happen left the previous bundle at the stage path.
    finishInterruptedSwap(*journal, settings.team);
    const QString atTarget = intactBuild(journal->target, settings.team);
    const bool backupIntact = intactBuild(journal->backup, settings.team) == journal->oldBuild
        && !journal->oldBuild.isEmpty();

    // The previous version already at the target, with no copy of it at the backup path: the target was never
    // touched, or an earlier recovery (or rollback) put it back and ended before it wrote the journal. Settled
    // before the test for running applications: nothing is moved, and the previous version may well be
    // running again already.
    if (!backupIntact && !journal->oldBuild.isEmpty() && atTarget == journal->oldBuild && !isLink(journal->target)) {
        const bool untouched = journal->state == QLatin1String("prepared")
            || journal->state == QLatin1String("backingUp") || journal->state == QLatin1String("installing")
            || journal->state == QLatin1String("cancelled");
        if (!journal->writeState(untouched ? QStringLiteral("cancelled") : QStringLiteral("rolledBack")))
            return 1;
        removeOtherLeftovers(*journal);
        if (untouched && journal->stage == besideTarget(*journal, QStringLiteral(".orvex-new-")))
            removeTree(journal->stage);
        return 0;
    }

    // No copy may run from the target or the backup, nor start there while the bundles move (the run lock is
    // held until this program ends).
    const QString resolvedTarget = resolvedBundlePath(journal->target);
    if (lockOutCopies(journal->target) < 0 || resolvedTarget.isEmpty() || !running(resolvedTarget).isEmpty()
        || !running(resolvedBundlePath(journal->backup)).isEmpty())
        return 1;
    if (!backupIntact)
        return 1;
    const QString aside = besideTarget(*journal, QStringLiteral(".orvex-failed-"));
    if (pathExists(journal->target)) {
        // Something is at the target: it is moved aside, which needs a free aside name.
        if (pathExists(aside) || isLink(journal->target) || atTarget.isEmpty())
            return 1;
        // One exchange puts the previous version back, so the target never stands empty.
        bool unsupported = !settings.exchange;
        if (settings.exchange && exchangePaths(journal->backup, journal->target, &unsupported)) {
            settings.reach("recoverExchanged");
            if (!movePath(journal->backup, aside))
                return 1;
        } else if (!unsupported || !movePath(journal->target, aside)) {
            return 1;
        } else {
            settings.reach("recoverAside");
            if (!movePath(journal->backup, journal->target))
                return 1;
        }
    } else if (!movePath(journal->backup, journal->target)) {
        // Nothing at the target (an install or a recovery interrupted between two renames): the backup is
        // restored whether or not the aside name is taken.
        return 1;
    }
    settings.reach("recoverRestored");
    if (!journal->writeState(QStringLiteral("rolledBack")))
        return 1;
    removeOtherLeftovers(*journal);
    return startApplication(journal->target) ? 0 : 1;
}

} // namespace macupdate
