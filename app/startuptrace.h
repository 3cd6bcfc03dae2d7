#pragma once

#include <QElapsedTimer>
#include <QString>

// An opt-in trace of the launch. When ORVEX_STARTUP_TRACE names a file, every stage appends one JSON line
// with the time since process entry; without it a mark costs one emptiness test. GUI thread only: the
// state is not locked.
namespace startup_trace {

struct State
{
    QString tracePath;       // ORVEX_STARTUP_TRACE at process entry; empty means tracing is off
    QString token;           // ORVEX_STARTUP_TOKEN at process entry
    QString currentMediaPath; // the file the launch is about, empty until one is known
    QElapsedTimer clock;     // started at process entry
};

State &state();

// Fills the state from the environment at process entry and starts the clock.
void begin();

bool enabled();

// Appends one record for the stage. The file is opened and closed for every mark so that earlier lines are
// on disk even if the process dies; a file that cannot be opened is skipped silently.
void mark(const QString &stage);

} // namespace startup_trace
