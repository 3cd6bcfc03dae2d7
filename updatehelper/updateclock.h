#pragma once

#include <QDateTime>

// The current time as the update checks read it (publication and expiry dates). One seam for both programs,
// so tests fix the time instead of sleeping; the production clock is the system's UTC time.
namespace macupdate {

using ClockFunction = QDateTime (*)();

QDateTime currentUtc();

// Replaces the clock for the whole process (nullptr restores the system clock). Tests only.
void setClockForTesting(ClockFunction clock);

} // namespace macupdate
