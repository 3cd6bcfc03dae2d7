/*
 * Lowers the calling thread's priority, by nice value on Linux and to QThread's lowest level
 * elsewhere.
 */
#include "mainwindow/threadpriority.h"

#include <QThread>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void lowerCurrentThreadPriority(int niceValue)
{
#if defined(Q_OS_LINUX)
    const auto thread = id_t(syscall(SYS_gettid));
    // -1 is also a valid nice value, so only errno shows failure.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && now < niceValue)
        setpriority(PRIO_PROCESS, thread, niceValue);
#else
    Q_UNUSED(niceValue);
    QThread::currentThread()->setPriority(QThread::LowestPriority);
#endif
}
