#include "app/macwindowchrome.h"
#include "app/programentry.h"
#include "app/viewerapplication.h"
#include "mainwindow/windowedrun.h"
#include "selftest/bundleselftest.h"
#include "updatehelper/runlock.h"

int main(int argc, char **argv)
{
    // Before anything else, and before any thread: a copy started while an update swaps the application folder
    // waits for the swap and then runs the new version.
    macupdate::enterBundle(argv);
    program_entry::enterProcess();
    mac_window_chrome::quietWindowManagerRaces();
    program_entry::setApplicationAttributes();
    program_entry::useRasterWidgetsOnly();
    program_entry::useOwnDialogs();
    program_entry::useOffscreenPlatformWithoutDisplay();
    ViewerApplication application(argc, argv);
    return program_entry::run(application, windowed_run::run, [] { return runBundleSelfTest(); });
}
