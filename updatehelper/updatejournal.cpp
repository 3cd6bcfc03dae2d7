/*
 * Turns a journal into JSON and back, and stores each state change twice: first in the transaction
 * folder, then as the result file in the updater root. Both files receive the same object, so a
 * result can be matched to its journal by identifier, folder and target. When the program ends
 * between the two writes, the result lags by one state, and the table of preceding states here
 * lets resultAgrees accept that. The transaction path must be set before writeState, which builds
 * the first file's path from it.
 */
#include "updatehelper/updatejournal.h"

#include "updatehelper/fileprimitives.h"
#include "updatehelper/updaterroot.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <QDir>

#include <cerrno>

namespace macupdate {

QJsonObject UpdateJournal::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("target"), target},
            {QStringLiteral("stage"), stage},
            {QStringLiteral("backup"), backup},
            {QStringLiteral("version"), version},
            {QStringLiteral("build"), build},
            {QStringLiteral("oldBuild"), oldBuild},
            {QStringLiteral("transaction"), transaction},
            {QStringLiteral("relaunch"), relaunch},
            {QStringLiteral("state"), state}};
}

UpdateJournal UpdateJournal::fromJson(const QJsonObject &object)
{
    // The settings pointer is not part of the JSON and stays null here, so a caller that needs the
    // hooks sets it afterwards.
    UpdateJournal journal;
    journal.id = object.value(QStringLiteral("id")).toString();
    journal.target = object.value(QStringLiteral("target")).toString();
    journal.stage = object.value(QStringLiteral("stage")).toString();
    journal.backup = object.value(QStringLiteral("backup")).toString();
    journal.version = object.value(QStringLiteral("version")).toString();
    journal.build = object.value(QStringLiteral("build")).toString();
    journal.oldBuild = object.value(QStringLiteral("oldBuild")).toString();
    journal.transaction = object.value(QStringLiteral("transaction")).toString();
    // A journal without this key counts as one that asks for a relaunch; missing strings become
    // empty.
    journal.relaunch = object.value(QStringLiteral("relaunch")).toBool(true);
    journal.state = object.value(QStringLiteral("state")).toString();
    return journal;
}

namespace {

bool writeJournalFile(const QString &path, const QJsonObject &object, const HelperSettings *settings)
{
    // The simulated failure sets errno as a full disk would and leaves the file on disk untouched.
    if (settings && settings->writeFails(QFileInfo(path).fileName(), object.value(QStringLiteral("state")).toString())) {
        errno = ENOSPC;
        return false;
    }
    return writeJSON(path, object);
}

// The state or states written just before this one on some path of the install and its commands.
bool writtenJustBefore(const QString &earlier, const QString &later)
{
    // Keyed by the later state. settleInterrupted can go straight from "installing" to "completed"
    // or "cancelled", so both list it. A state without an entry, such as "prepared", yields an
    // empty list and has no accepted predecessor.
    static const QHash<QString, QStringList> previous{
        {QStringLiteral("backingUp"), {QStringLiteral("prepared")}},
        {QStringLiteral("installing"), {QStringLiteral("backingUp")}},
        {QStringLiteral("awaitingHealth"), {QStringLiteral("installing")}},
        {QStringLiteral("awaitingLaunch"), {QStringLiteral("installing")}},
        {QStringLiteral("completed"),
         {QStringLiteral("awaitingHealth"), QStringLiteral("awaitingLaunch"), QStringLiteral("installing")}},
        {QStringLiteral("cancelled"),
         {QStringLiteral("prepared"), QStringLiteral("backingUp"), QStringLiteral("installing")}},
        {QStringLiteral("rolledBack"),
         {QStringLiteral("backingUp"), QStringLiteral("installing"), QStringLiteral("awaitingHealth"),
          QStringLiteral("awaitingLaunch"), QStringLiteral("recoveryRequired"), QStringLiteral("completed")}},
        {QStringLiteral("recoveryRequired"), {QStringLiteral("installing"), QStringLiteral("awaitingHealth")}},
    };
    return previous.value(later).contains(earlier);
}

} // namespace

bool UpdateJournal::writeState(const QString &newState)
{
    // The state in memory changes even when a write below fails, so after false it may be ahead of
    // one or both files.
    state = newState;
    const QJsonObject object = toJson();
    if (!writeJournalFile(QDir(transaction).filePath(QStringLiteral("transaction.json")), object, settings))
        return false;
    if (settings)
        settings->reach(QStringLiteral("between:") + newState);
    return writeJournalFile(resultPath(), object, settings);
}

bool finalState(const QString &state)
{
    return state == QLatin1String("completed") || state == QLatin1String("rolledBack")
        || state == QLatin1String("cancelled");
}

bool resultAgrees(const UpdateJournal &journal, const QJsonObject &result)
{
    if (result.value(QStringLiteral("id")).toString() != journal.id
        || result.value(QStringLiteral("transaction")).toString() != journal.transaction
        || result.value(QStringLiteral("target")).toString() != journal.target)
        return false;
    const QString resultState = result.value(QStringLiteral("state")).toString();
    // With the journal at "installing", a result at "backingUp" agrees, but one at
    // "awaitingHealth" does not: the result is written second and cannot be ahead.
    return resultState == journal.state || writtenJustBefore(resultState, journal.state);
}

QString resultPath()
{
    return QDir(updaterRoot()).filePath(QStringLiteral("result.json"));
}

void writeFailure(const QString &transactionFolder, const QString &code)
{
    writeJSON(QDir(transactionFolder).filePath(QStringLiteral("failed")), QJsonObject{{QStringLiteral("error"), code}});
}

} // namespace macupdate
