#include "support/helperprocess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace helper_process {

void dieWithParent(pid_t test)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before the call above sends no signal: the child was handed to another already.
    if (::getppid() != test)
        ::_exit(127);
}

Process::Process(QObject *parent) : QProcess(parent), m_test(::getpid())
{
}

void Process::setupChildProcess()
{
    dieWithParent(m_test);
}

} // namespace helper_process
