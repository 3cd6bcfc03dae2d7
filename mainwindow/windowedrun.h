#pragma once

#include <QStringList>

class ViewerApplication;
class ViewerWindows;

namespace updates {
class UpdateService;
struct UpdateConfig;
}

// The windowed run of the program: update service, primary window, window registry, open-file handling,
// the deferred start-up jobs and the event loop. The program entry calls it after parsing the command line.
namespace windowed_run {

// Runs the windows until the event loop ends and returns its exit code. Only the first path is opened.
int run(ViewerApplication &application, const QStringList &paths);
// The same with the update service pointed at other release endpoints (a test feed and key).
int runWithUpdateConfig(ViewerApplication &application, const QStringList &paths,
                        const updates::UpdateConfig &updateConfig);

// The quit handler: closes every live window in registry order; the first window that refuses ends the
// walk and vetoes the quit (false). Windows that closed before the refusal stay closed.
bool closeEveryWindow(const ViewerWindows &registry);

// The update service's three hooks: may the program exit for an install (every window agrees), keep the
// active window's viewing state for the staged build, and forget a kept state. The service and the registry
// must outlive the hooks' use (both live until after the event loop).
void installUpdateHooks(updates::UpdateService &service, ViewerWindows &registry);

// For tests: ORVEX_TEST_QUIT_AFTER_MS (a positive number of milliseconds) posts one quit request that
// long after the event loop starts, so a test can end a windowed run the way a user's quit would (through
// the quit handler). Returns the delay, or 0 when the variable is unset or not a positive number.
int testQuitDelay();

// For tests of a whole release: with ORVEX_TEST_QUIT_WHEN_UPDATE_READY equal to "1", the first time the update
// service has a verified update ready, one quit request is posted, as a user who quits then would; the quit
// installs the update and the next start completes it.
bool testQuitWhenUpdateReady();

} // namespace windowed_run
