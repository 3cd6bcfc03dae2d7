#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the built `Orvex` program as a user would, but in a sandbox: HOME and the XDG folders point into a
// throw-away folder, ORVEX_TEST_SETTINGS_DIR names a settings folder, and without a display the program
// picks its own platform.
namespace orvexprocess {

struct Result
{
    bool started = false;
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// The program inside the built application folder.
QString programPath();

// A sandbox environment under root: HOME=root/home, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR inside it, ORVEX_TEST_SETTINGS_DIR=settingsDir when not empty, ORVEX_AUTOMATED_TEST=1,
// and DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM and the start-up trace variables removed.
QProcessEnvironment sandbox(const QString &root, const QString &settingsDir);

// Runs the program with the arguments in the environment and waits up to timeoutMs for it to end.
Result run(const QStringList &arguments, const QProcessEnvironment &environment, int timeoutMs = 60000);

} // namespace orvexprocess
