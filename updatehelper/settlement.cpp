#include "updatehelper/settlement.h"

#include "updatehelper/bundlechecks.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/updaterroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

bool plainFolder(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool untouchedState(const QString &state)
{
    return state == QLatin1String("prepared") || state == QLatin1String("backingUp")
        || state == QLatin1String("installing") || state == QLatin1String("cancelled");
}

} // namespace

// Executables of all running processes, links resolved (the form /proc gives).
QStringList runningExecutables()
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : pids) {
        bool numeric = false;
        name.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString executable = QFileInfo(QStringLiteral("/proc/") + name + QStringLiteral("/exe")).symLinkTarget();
        if (!executable.isEmpty())
            found << executable;
    }
    return found;
}

bool pathExists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString intactBuild(const QString &path, const QString &team)
{
    return signedBundle(path, team, QString(), QString(), QString()) ? bundleBuild(path) : QString();
}

bool finishInterruptedSwap(const UpdateJournal &journal, const QString &team)
{
    if (pathExists(journal.backup))
        return intactBuild(journal.backup, team) == journal.oldBuild;
    if (journal.stage.isEmpty() || intactBuild(journal.stage, team) != journal.oldBuild
        || intactBuild(journal.target, team) != journal.build)
        return false;
    return movePath(journal.stage, journal.backup);
}

bool settleInterrupted(UpdateJournal &journal, const QString &team, bool newVersionRuns)
{
    if (finalState(journal.state))
        return true;
    if (journal.state == QLatin1String("recoveryRequired"))
        return false;
    finishInterruptedSwap(journal, team);
    const QString atTarget = intactBuild(journal.target, team);
    if (atTarget.isEmpty())
        return false;
    // The previous build at the target with no copy of it left at the backup path (a rollback's exchange may
    // have left the new build there).
    if (atTarget == journal.oldBuild && intactBuild(journal.backup, team) != journal.oldBuild)
        return journal.writeState(untouchedState(journal.state) ? QStringLiteral("cancelled") : QStringLiteral("rolledBack"));
    if (atTarget == journal.build && newVersionRuns && journal.state != QLatin1String("prepared")) {
        if (!journal.writeState(QStringLiteral("completed")))
            return false;
        removeTree(journal.backup);
        return true;
    }
    return false;
}

void keepForResult(QStringList *keepIds, QStringList *keepFolders)
{
    const auto result = readJSON(QDir(updaterRoot()).filePath(QStringLiteral("result.json")));
    if (!result)
        return;
    // A final result is read from "result.json" alone (by the application, and by the next install); its
    // transaction folder holds nothing anyone needs any more. An open one is settled from its folder.
    if (finalState(result->value(QStringLiteral("state")).toString()))
        return;
    keepFolders->append(result->value(QStringLiteral("transaction")).toString());
    keepIds->append(result->value(QStringLiteral("id")).toString());
}

void removeLeftovers(const QString &target, const QStringList &keepIds, const QStringList &keepFolders)
{
    // Beside the target: ".orvex-<kind>-<ID>", and the failed new bundle "<stage>-failed".
    static const QRegularExpression besideTarget(QStringLiteral(
        "^\\.orvex-(new|backup|extract|failed)-([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})(-failed)?$"));
    const QDir applications(QFileInfo(target).path());
    const QStringList names = applications.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = besideTarget.match(name);
        if (match.hasMatch() && !keepIds.contains(match.captured(2)))
            removeTree(applications.filePath(name));
    }

    // Transaction folders: only those an update program has worked in, so that a folder the application has
    // just made for a program it is about to start stays.
    const QString root = updaterRoot();
    const QStringList executables = runningExecutables();
    const QStringList markers{QStringLiteral("transaction.json"), QStringLiteral("ready"), QStringLiteral("failed"),
                              QStringLiteral("cancel"), QStringLiteral("update.zip"), QStringLiteral("manifest.json")};
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : folders) {
        const QString folder = QDir(root).filePath(name);
        if (keepFolders.contains(folder) || QUuid::fromString(name).isNull() || !plainFolder(folder))
            continue;
        bool worked = false;
        for (const QString &marker : markers)
            worked = worked || pathExists(QDir(folder).filePath(marker));
        if (!worked)
            continue;
        const QString resolved = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
        bool live = false;
        for (const QString &executable : executables)
            live = live || executable.startsWith(resolved);
        if (!live)
            removeTree(folder);
    }
}

} // namespace macupdate
