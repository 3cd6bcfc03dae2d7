/*
 * Starts the built application as a child process, in an environment that keeps it away from the
 * user's own files, and collects what it printed. Callers build the environment with sandbox()
 * first and hand it to run(), which adds nothing to it. Failures come back in the Result, whose
 * exitCode stays -1 unless the program ended normally.
 */
#include "support/orvexprocess.h"

#include "support/helperprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace orvexprocess {

QString programPath()
{
    return QStringLiteral(ORVEX_BUNDLE_DIR "/Contents/MacOS/Orvex");
}

QProcessEnvironment sandbox(const QString &root, const QString &settingsDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = QDir(root).filePath(QStringLiteral("home"));
    const QString runtime = QDir(root).filePath(QStringLiteral("runtime"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    // The XDG base directory specification wants the runtime folder open to its owner alone, while
    // mkpath() leaves the mode to the umask.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("ORVEX_AUTOMATED_TEST"), QStringLiteral("1"));
    if (settingsDir.isEmpty())
        environment.remove(QStringLiteral("ORVEX_TEST_SETTINGS_DIR"));
    else
        environment.insert(QStringLiteral("ORVEX_TEST_SETTINGS_DIR"), settingsDir);
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ORVEX_STARTUP_TRACE", "ORVEX_STARTUP_TOKEN"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

Result run(const QStringList &arguments, const QProcessEnvironment &environment, int timeoutMs)
{
    Result result;
    helper_process::Process process;
    process.setProcessEnvironment(environment);
    process.start(programPath(), arguments);
    if (!process.waitForStarted(10000))
        return result;
    result.started = true;
    // A run that outlasts timeoutMs is killed and given five seconds to go; its Result has started
    // true, exitCode -1 and both outputs empty.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    // The exit code of a crashed process means nothing, so -1 stays, but what it printed before
    // the crash is still read.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace orvexprocess
