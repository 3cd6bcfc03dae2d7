#pragma once

#include <QString>
#include <QStringList>

namespace macupdate {

// Starts program (an absolute path) with the arguments in workingFolder as a process of its own: double fork and
// setsid, so it outlives the caller and its session; standard streams on /dev/null; no descriptor of the caller
// inherited; empty signal mask. Nothing is waited for after the start. True when the exec succeeded, learnt
// through a close-on-exec pipe. Safe to call from any thread.
bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder);

} // namespace macupdate
