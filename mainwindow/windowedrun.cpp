/*
 * Builds the update service, the primary window and the window registry as locals of one function
 * and runs the event loop over them. Quit requests, later file opens and the update hooks reach
 * the windows through the registry, by lambdas that hold references to those locals. The order
 * matters: handlers and hooks are set before the loop starts, and the application's two handlers
 * are dropped before the locals go. A path on the command line is opened before the window is
 * shown; without one, an update session may be restored after the native launch.
 */
#include "mainwindow/windowedrun.h"

#include "app/installguide.h"
#include "app/macwindowchrome.h"
#include "app/secretstore.h"
#include "app/startuptrace.h"
#include "app/viewerapplication.h"
#include "associations/associationentry.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/viewerwindows.h"
#include "telemetry/startuptelemetry.h"
#include "updates/updateservice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace windowed_run {

namespace {

constexpr int AcknowledgeLaunchDelayMs = 1500;

// A relative path is resolved against the current directory, so the trace holds a full path.
void traceMediaPath(const QString &path)
{
    startup_trace::state().currentMediaPath = QFileInfo(path).absoluteFilePath();
}

} // namespace

bool closeEveryWindow(const ViewerWindows &registry)
{
    // Closing one window may close or delete another (nested event loops): re-check each before asking it.
    QList<QPointer<MainWindow>> windows;
    for (MainWindow *window : registry.windows())
        windows.append(window);
    for (const QPointer<MainWindow> &window : qAsConst(windows)) {
        // A null pointer means the window was deleted meanwhile, isClosed() that it closed but its
        // object remains. Neither counts as a refusal.
        if (!window || window->isClosed())
            continue;
        if (!window->close())
            return false;
    }
    return true;
}

// The lambdas capture the service and the registry by reference and look up the windows at each
// call, so windows made later are included.
void installUpdateHooks(updates::UpdateService &service, ViewerWindows &registry)
{
    service.m_prepareExit = [&registry] {
        // The first refusal ends the walk: later windows are not asked, while earlier ones have
        // already run their preparation. With no live window the answer is true.
        for (MainWindow *window : registry.windows()) {
            if (!window->prepareUpdateExit())
                return false;
        }
        return true;
    };
    service.m_saveSession = [&registry, &service] {
        // With no live window nothing is saved. The build number comes from the manifest the
        // service holds at the time of the call.
        if (MainWindow *window = registry.activeWindow())
            window->saveUpdateSession(service.manifest().build);
    };
    service.m_clearSession = [] {
        QSettings settings;
        settings.remove(QStringLiteral("updates/restartSession"));
        settings.sync();
    };
}

int testQuitDelay()
{
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("ORVEX_TEST_QUIT_AFTER_MS", &ok);
    // "250" gives 250; "abc", "-5" and "0" all give 0.
    return ok && delay > 0 ? delay : 0;
}

bool testQuitWhenUpdateReady()
{
    return qgetenv("ORVEX_TEST_QUIT_WHEN_UPDATE_READY") == "1";
}

int run(ViewerApplication &application, const QStringList &arguments)
{
    return runWithUpdateConfig(application, arguments, updates::UpdateConfig::fromBuild());
}

int runWithUpdateConfig(ViewerApplication &application, const QStringList &arguments,
                        const updates::UpdateConfig &updateConfig)
{
    updates::UpdateService service(updateConfig, nullptr);
    // The variable's presence alone counts, even with an empty value.
    if (!qEnvironmentVariableIsSet("ORVEX_AUTOMATED_TEST"))
        macRegisterApplicationBundle();
    MainWindow primary;
    ViewerWindows registry(&primary);
    // Adopted before any open, so the primary window comes first in windows() and is the first one
    // asked to close.
    registry.adopt(&primary);

    application.setQuitHandler([&registry] { return closeEveryWindow(registry); });
    installUpdateHooks(service, registry);

    // The primary window is the timer's context, so the call is dropped if that window is
    // destroyed first.
    QTimer::singleShot(AcknowledgeLaunchDelayMs, &primary, [] { updates::MacUpdateInstaller::acknowledgeLaunch(); });
    startup_trace::mark(QStringLiteral("window_constructed"));
    // Both trace hooks go in before the first open, so that no early paint passes unmarked.
    viewer_windows_trace::watchWelcomePaints(&primary);
    viewer_windows_trace::connectImagePainted(&primary);

    QStringList paths = arguments;
    // Cleared after the command-line open whatever its outcome, or, without a path, in the launch
    // callback or after a failed file-open request.
    primary.setStartupLoading(true);
    QString missingPath;
    if (!paths.isEmpty()) {
        traceMediaPath(paths.first());
        startup_trace::mark(QStringLiteral("open_requested"));
        // A null result alone does not mean a missing path: a file that exists but did not open is
        // not reported here.
        if (!registry.open(paths.first(), &primary) && !QFileInfo::exists(paths.first()))
            missingPath = paths.first();
        primary.setStartupLoading(false);
    }
    // A path that names nothing opens nothing; the user is told, on the terminal and in the window.
    if (!missingPath.isEmpty()) {
        QTextStream err(stderr);
        err.setCodec("UTF-8");
        err << "path not found: " << QDir::toNativeSeparators(missingPath) << "\n";
    }

    // The null base leaves the choice of window to the registry.
    application.setFileOpenHandler([&registry, &primary](const QString &path) {
        traceMediaPath(path);
        startup_trace::mark(QStringLiteral("file_open_received"));
        if (!registry.open(path, nullptr))
            primary.setStartupLoading(false);
    });

    primary.show();
    if (paths.isEmpty()) {
        mac_window_chrome::afterApplicationLaunch(&primary, [&primary] {
            startup_trace::mark(QStringLiteral("native_launch_finished"));
            const QString result = updates::MacUpdateInstaller::lastResult();
            // Only these two installer results bring the kept session back; any other just ends
            // the loading state.
            if (result == QLatin1String("awaitingHealth") || result == QLatin1String("completed"))
                primary.restoreUpdateSession();
            primary.setStartupLoading(false);
        });
    }
    if (!missingPath.isEmpty()) {
        const QString shownPath = QDir::toNativeSeparators(missingPath);
        // The notice takes a function, so the text is translated when it is asked for; the path is
        // captured by value because this block's copy is gone by then.
        primary.showOpenFailureNotice([shownPath] { return MainWindow::tr("Nothing was found at %1").arg(shownPath); });
    }
    startup_trace::mark(QStringLiteral("window_shown"));

    StartupTelemetry::schedule();
    scheduleMacInstallGuide(&primary, [&primary] { primary.showFileAssociationSetup(); });
    scheduleFirstRunAssociationPrompt(&primary);

    if (const int delay = testQuitDelay())
        QTimer::singleShot(delay, &application, [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
    if (testQuitWhenUpdateReady()) {
        // changed() can fire again while the service is still Ready. The shared flag keeps it to
        // one quit event and lives as long as the connection that holds it.
        auto quitPosted = std::make_shared<bool>(false);
        QObject::connect(&service, &updates::UpdateService::changed, &application, [&service, quitPosted] {
            if (*quitPosted || service.state() != updates::UpdateService::Ready)
                return;
            *quitPosted = true;
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
        });
    }

    const int exitCode = application.exec();
    // Closing the windows saved what they held; a key on its way to the keyring still needs its answer.
    SecretStore::instance().finishWrites(10000);

    // The application outlives this function, and both handlers refer to its locals, so they must
    // be gone before the return.
    application.setQuitHandler(nullptr);
    application.setFileOpenHandler(nullptr);
    paths.clear();
    // On return the registry goes first (it deletes the secondary windows), then the primary window, then
    // the service, whose hooks refer to both.
    return exitCode;
}

} // namespace windowed_run
