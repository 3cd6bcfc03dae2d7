#include "updatehelper/processidentity.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace macupdate {

namespace {

// Field 22 (starttime) of /proc/<pid>/stat; the command name in field 2 may hold spaces and parentheses, so
// counting starts after its last ")".
std::optional<quint64> startTimeOf(qint64 pid, bool *zombie = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // fields[0] is field 3 (state), so field 22 is fields[19].
    if (fields.size() < 20)
        return std::nullopt;
    if (zombie)
        *zombie = fields.at(0) == "Z";
    bool ok = false;
    const quint64 value = fields.at(19).toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

} // namespace

std::optional<ProcessIdentity> processIdentity(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray folder = "/proc/" + QByteArray::number(pid);
    char buffer[4096];
    const ssize_t length = ::readlink((folder + "/exe").constData(), buffer, sizeof buffer);
    if (length <= 0 || length >= ssize_t(sizeof buffer))
        return std::nullopt;
    struct stat info;
    if (::stat(folder.constData(), &info) != 0)
        return std::nullopt;
    const auto start = startTimeOf(pid);
    if (!start)
        return std::nullopt;
    ProcessIdentity identity;
    identity.executable = QFile::decodeName(QByteArray(buffer, int(length)));
    identity.owner = info.st_uid;
    identity.startTime = *start;
    return identity;
}

bool sameProcessRunning(qint64 pid, quint64 startTime)
{
    if (pid <= 0)
        return false;
    // A zombie has ended; only its parent has not collected it yet.
    bool zombie = false;
    const auto start = startTimeOf(pid, &zombie);
    return start && *start == startTime && !zombie;
}

} // namespace macupdate
