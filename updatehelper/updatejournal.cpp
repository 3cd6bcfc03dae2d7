#include "updatehelper/updatejournal.h"

#include "updatehelper/fileprimitives.h"
#include "updatehelper/updaterroot.h"

#include <QDir>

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
    UpdateJournal journal;
    journal.id = object.value(QStringLiteral("id")).toString();
    journal.target = object.value(QStringLiteral("target")).toString();
    journal.stage = object.value(QStringLiteral("stage")).toString();
    journal.backup = object.value(QStringLiteral("backup")).toString();
    journal.version = object.value(QStringLiteral("version")).toString();
    journal.build = object.value(QStringLiteral("build")).toString();
    journal.oldBuild = object.value(QStringLiteral("oldBuild")).toString();
    journal.transaction = object.value(QStringLiteral("transaction")).toString();
    journal.relaunch = object.value(QStringLiteral("relaunch")).toBool(true);
    journal.state = object.value(QStringLiteral("state")).toString();
    return journal;
}

bool UpdateJournal::writeState(const QString &newState)
{
    state = newState;
    const QJsonObject object = toJson();
    return writeJSON(QDir(transaction).filePath(QStringLiteral("transaction.json")), object)
        && writeJSON(resultPath(), object);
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
