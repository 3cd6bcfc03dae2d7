/*
 * Lets a test kill or stop the process at a named step, or make chosen journal writes fail; an
 * empty setting turns its hook off.
 */
#include "updatehelper/helpersettings.h"

#include <QStringList>

#include <csignal>
#include <unistd.h>

namespace macupdate {

void HelperSettings::reach(const char *step) const
{
    reach(QLatin1String(step));
}

void HelperSettings::reach(const QString &step) const
{
    if (!crashAt.isEmpty() && crashAt == step)
        ::kill(::getpid(), SIGKILL);
    if (!stopAt.isEmpty() && stopAt == step)
        ::raise(SIGSTOP);
}

bool HelperSettings::writeFails(const QString &file, const QString &state) const
{
    if (failWrite.isEmpty())
        return false;
    const QStringList parts = failWrite.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.at(0) != file || parts.at(1) != state)
        return false;
    // With "result.json:completed:2" the first two matching writes fail and the third goes
    // through.
    if (parts.size() > 2 && m_failuresUsed >= parts.at(2).toInt())
        return false;
    ++m_failuresUsed;
    return true;
}

} // namespace macupdate
