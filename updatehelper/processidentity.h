#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace macupdate {

// What the update program needs to know about the application it waits for, read from /proc.
struct ProcessIdentity {
    QString executable;   // /proc/<pid>/exe, links resolved
    uid_t owner = 0;      // owner of /proc/<pid>
    quint64 startTime = 0; // field 22 of /proc/<pid>/stat: clock ticks after boot
};

// Nothing for pid <= 0, a process that is gone, or one whose files cannot be read.
std::optional<ProcessIdentity> processIdentity(qint64 pid);

// True while the process exists and still started at startTime (an identifier reused by a newer process
// counts as ended).
bool sameProcessRunning(qint64 pid, quint64 startTime);

} // namespace macupdate
