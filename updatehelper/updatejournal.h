#pragma once

#include <QJsonObject>
#include <QString>

// The update program's journal of one install: "transaction.json" in the transaction folder, copied to
// "result.json" in the updater root after every state change.
namespace macupdate {

struct UpdateJournal {
    QString id;
    QString target;
    QString stage;
    QString backup;
    QString version;
    QString build;
    QString oldBuild;
    QString transaction;
    bool relaunch = true;
    QString state;

    QJsonObject toJson() const;
    static UpdateJournal fromJson(const QJsonObject &object);

    // Sets the state, writes "transaction.json" and then "result.json"; true only when both were written.
    bool writeState(const QString &newState);
};

QString resultPath(); // "result.json" in the updater root

// Writes {"error": code} to "failed" in the folder; the outcome is ignored by every caller.
void writeFailure(const QString &transactionFolder, const QString &code);

} // namespace macupdate
