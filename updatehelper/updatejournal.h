#pragma once

#include "updatehelper/helpersettings.h"

#include <QJsonObject>
#include <QString>

#include <optional>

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

    // The test hooks of the program's build (a crash between the two writes, a full disk); may stay null.
    const HelperSettings *settings = nullptr;

    QJsonObject toJson() const;
    static UpdateJournal fromJson(const QJsonObject &object);

    // Sets the state, writes "transaction.json" and then "result.json"; true only when both were written.
    bool writeState(const QString &newState);
};

// States that need nothing more: a new install may begin.
bool finalState(const QString &state);

// "transaction.json" is written first and so always counts. A result that names the same transaction and
// holds the journal's state, or the state written just before it (the program ended between the two
// writes), agrees with the journal; anything else does not.
bool resultAgrees(const UpdateJournal &journal, const QJsonObject &result);

QString resultPath(); // "result.json" in the updater root

// Writes {"error": code} to "failed" in the folder; the outcome is ignored by every caller.
void writeFailure(const QString &transactionFolder, const QString &code);

} // namespace macupdate
