/*
 * Reads the time through one atomic function pointer, so a clock replaced on one thread is seen by
 * others.
 */
#include "updatehelper/updateclock.h"

#include <atomic>

namespace macupdate {

namespace {
std::atomic<ClockFunction> g_clock{nullptr};
}

QDateTime currentUtc()
{
    if (const ClockFunction clock = g_clock.load())
        return clock();
    return QDateTime::currentDateTimeUtc();
}

void setClockForTesting(ClockFunction clock)
{
    g_clock.store(clock);
}

} // namespace macupdate
