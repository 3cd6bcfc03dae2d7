#pragma once

#include "updatehelper/updatejournal.h"

#include <QString>
#include <QStringList>

// Settling what an install left behind when it ended early (killed, power lost, a full disk), from the journal
// and what is on disk: the commands and the next install call these while they hold the lock beside the
// installed bundle, so no other update program is at work there.
namespace macupdate {

// Executables of all running processes, links resolved (the form /proc gives).
QStringList runningExecutables();

// Whether anything (a link included) is at the path.
bool pathExists(const QString &path);

// The sealed build of the bundle at the path; empty when nothing intact is there.
QString intactBuild(const QString &path, const QString &team);

// The exchange puts the previous bundle at the stage path before it is moved on to the backup path; an install
// that ended in between left it there. Moves it on when the target holds the new build and the stage path the
// previous one. True when the backup path holds the previous build afterwards.
bool finishInterruptedSwap(const UpdateJournal &journal, const QString &team);

// Settles an open journal from the disk: the previous build at the target makes it "cancelled" (nothing had
// been swapped) or "rolledBack"; the new build at the target, proven running by a checked process
// (newVersionRuns), makes it "completed" and removes the backup. "recoveryRequired" is left for a person.
// True when the journal is final afterwards.
bool settleInterrupted(UpdateJournal &journal, const QString &team, bool newVersionRuns);

// Removes what belongs to no live transaction: beside the target, the stage, backup, extraction and failed
// folders of every transaction but keepIds; in the updater root, every transaction folder but keepFolders in
// which an update program has worked (journal, markers or its copies of the update files) and from which no
// process runs any more.
void removeLeftovers(const QString &target, const QStringList &keepIds, const QStringList &keepFolders);

// The transaction identifier and folder removeLeftovers must keep for the result file: both while its state is
// not final (a later settlement needs them), neither once it is.
void keepForResult(QStringList *keepIds, QStringList *keepFolders);

} // namespace macupdate
