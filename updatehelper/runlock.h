#pragma once

#include <QString>

// Keeps a starting copy of the application and the swap of its bundle apart. Every copy started from an
// installed bundle, by any user who can read it, holds a shared lock on the bundle's run lock file for as long
// as it runs; the update program holds it exclusively across its last checks and the swap, and across a
// rollback. A copy that starts meanwhile waits, and then runs the program now at the path it was started by (the
// new version): no copy ever runs from a backup folder, and none starts unseen between the update program's
// check for running copies and the swap.
namespace macupdate {

// ".orvex-run-<bundle name>.lock" beside the bundle.
QString runLockPath(const QString &bundlePath);

// Called first thing by a starting copy, before it starts any thread. When the program was started from a
// bundle with a run lock (see holdRunLock), waits for and keeps the shared lock for the life of the process;
// when the bundle was swapped while it waited, starts the program at the same path in place of this process,
// with the same arguments (argv as main received it). Anywhere else it does nothing.
void enterBundle(char **argv);

// The shared lock of a copy started from the bundle, waited for: the descriptor (kept open by the copy), or -1
// when there is no lock to hold. A user who may replace the bundle (see trustedTarget) creates the lock file,
// mode 0644; any other user holds it through that file, opened for reading, unless the folder may be written
// by anyone. Never follows a link; refuses a lock file that users other than its owner may write.
int holdRunLock(const QString &bundlePath);

// The update program: the run lock of the bundle, taken exclusively without waiting. The descriptor, or -1 while
// a copy holds it (or when it cannot be opened). Released by releaseRunLock or when the program ends.
int lockOutCopies(const QString &bundlePath);
void releaseRunLock(int descriptor);

} // namespace macupdate
