#include "updatehelper/recovercommands.h"

#include "updatehelper/bundlechecks.h"
#include "updatehelper/fileprimitives.h"
#include "updatehelper/installsteps.h"
#include "updatehelper/processidentity.h"
#include "updatehelper/updatejournal.h"
#include "updatehelper/updaterroot.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool isLink(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool inUpdaterRoot(const QString &folder)
{
    return QFileInfo(folder).path() == updaterRoot() && folder == QFileInfo(folder).canonicalFilePath();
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
    if (!inUpdaterRoot(transaction) || !exists(transaction) || isLink(transaction))
        return 2;
    auto journal = readJournal(transaction);
    if (!journal || journal->transaction != transaction)
        return 2;
    if (!trustedTarget(journal->target) || journal->backup != besideTarget(*journal, QStringLiteral(".orvex-backup-")))
        return 2;
    if (lockApplicationsFolder(journal->target) < 0)
        return 1;
    const auto result = readJSON(resultPath());
    if (!result || result->value(QStringLiteral("id")).toString() != journal->id
        || result->value(QStringLiteral("transaction")).toString() != transaction
        || result->value(QStringLiteral("target")).toString() != journal->target)
        return 1;
    const QString resultState = result->value(QStringLiteral("state")).toString();
    if (journal->state == QLatin1String("completed") && resultState == QLatin1String("completed"))
        return 0;
    if (journal->state != resultState || !awaitingCompletion(journal->state))
        return 1;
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
    if (!identity || identity->owner != ::getuid()
        || !identity->executable.startsWith(journal->target + QStringLiteral("/Contents/MacOS/")))
        return 1;
    if (!journal->writeState(QStringLiteral("completed")))
        return 1;
    settings.reach("completed");
    return removeTree(journal->backup) ? 0 : 1;
}

int runRecover(const QString &transaction, const HelperSettings &settings)
{
    if (!inUpdaterRoot(transaction))
        return 2;
    auto journal = readJournal(transaction);
    if (!journal)
        return 2;
    const QString folder = QFileInfo(journal->target).path();
    if ((folder != QLatin1String("/Applications") && folder != QDir::homePath() + QStringLiteral("/Applications"))
        || folder != QFileInfo(folder).canonicalFilePath() || QFileInfo(journal->target).suffix() != QLatin1String("app"))
        return 2;
    if (journal->backup != besideTarget(*journal, QStringLiteral(".orvex-backup-")))
        return 2;
    if (lockApplicationsFolder(journal->target) < 0)
        return 1;

    // An untouched target is settled before the test for running applications: nothing is moved, and the
    // previous version may well be running again already.
    const bool untouchedState = journal->state == QLatin1String("prepared")
        || journal->state == QLatin1String("backingUp") || journal->state == QLatin1String("cancelled");
    if (!exists(journal->backup) && untouchedState
        && signedBundle(journal->target, settings.team, QString(), journal->oldBuild, QString())) {
        if (!journal->writeState(QStringLiteral("cancelled")))
            return 1;
        if (journal->stage == besideTarget(*journal, QStringLiteral(".orvex-new-")))
            removeTree(journal->stage);
        return 0;
    }

    if (!running(journal->target).isEmpty() || !running(journal->backup).isEmpty())
        return 1;
    if (!signedBundle(journal->backup, settings.team, QString(), QString(), QString()))
        return 1;
    const QString aside = besideTarget(*journal, QStringLiteral(".orvex-failed-"));
    if (exists(aside))
        return 1;
    if (exists(journal->target)) {
        if (isLink(journal->target) || !signedBundle(journal->target, settings.team, QString(), QString(), QString())
            || !movePath(journal->target, aside))
            return 1;
        settings.reach("recoverAside");
    }
    if (!movePath(journal->backup, journal->target))
        return 1;
    if (!journal->writeState(QStringLiteral("rolledBack")))
        return 1;
    return startApplication(journal->target) ? 0 : 1;
}

} // namespace macupdate
