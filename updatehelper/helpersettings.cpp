#include "updatehelper/helpersettings.h"

#include <csignal>
#include <unistd.h>

namespace macupdate {

void HelperSettings::reach(const char *step) const
{
    if (!crashAt.isEmpty() && crashAt == QLatin1String(step))
        ::kill(::getpid(), SIGKILL);
}

} // namespace macupdate
