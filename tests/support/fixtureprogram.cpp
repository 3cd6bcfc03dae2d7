/*
 * Runs one program to its end while the caller waits, and turns each way it can stop into a bool,
 * an error text and the collected output. run takes its waiting time from timeLimitMs and sends
 * every failure through one lambda, so all messages have the same form.
 */
#include "fixtureprogram.h"

#include "helperprocess.h"

#include <QProcess>

namespace fixture_program {

int timeLimitMs()
{
    // Qt Test's watchdog ends a test function after QTEST_FUNCTION_TIMEOUT milliseconds (5 minutes when unset).
    bool ok = false;
    int function = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT", &ok);
    // Unset, unreadable or non-positive values count as 300000 ms, which gives 270000. The result
    // never falls below 10000.
    if (!ok || function <= 0)
        function = 5 * 60 * 1000;
    // A tenth is left for the test to report the tool's failure before the watchdog aborts the program.
    return qMax(10 * 1000, function - function / 10);
}

bool run(const QString &program, const QStringList &arguments, QString *error, QByteArray *output,
         const Options &options)
{
    helper_process::Process process;
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    if (!options.environment.isEmpty())
        process.setProcessEnvironment(options.environment);
    process.setProcessChannelMode(options.mergeOutput ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, arguments);
    const auto fail = [&](const QString &what) {
        const QByteArray written = process.readAllStandardOutput();
        if (output)
            *output = written;
        if (error) {
            QString text = QStringLiteral("%1 %2: %3").arg(program, arguments.join(QLatin1Char(' ')), what);
            // With merged channels the error output is already part of what was read above.
            const QByteArray said = options.mergeOutput ? written : process.readAllStandardError();
            if (!said.trimmed().isEmpty())
                text += QStringLiteral("\n") + QString::fromLocal8Bit(said).trimmed();
            *error = text;
        }
        return false;
    };
    if (!process.waitForStarted(timeLimitMs()))
        return fail(QStringLiteral("did not start (%1)").arg(process.errorString()));
    if (!options.input.isEmpty())
        process.write(options.input);
    // A tool that reads its standard input to the end would wait forever without this end of file.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeLimitMs())) {
        process.kill();
        // The killed process is waited for, so its last output can be read and it is gone before
        // the QProcess is destroyed.
        process.waitForFinished(-1);
        return fail(QStringLiteral("still running after %1 s, the test's own time limit").arg(timeLimitMs() / 1000));
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (process.exitStatus() != QProcess::NormalExit)
        return fail(QStringLiteral("crashed"));
    if (process.exitCode() != 0)
        return fail(QStringLiteral("exit status %1").arg(process.exitCode()));
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

} // namespace fixture_program
