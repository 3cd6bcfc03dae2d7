#include "support/exiftoolsession.h"

#include "support/fixtureprogram.h"
#include "support/helperprocess.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <QtDebug>

#include <memory>

namespace exiftool_session {

namespace {

const QString kProgram = QStringLiteral("exiftool");

QString commandLine(const QStringList &arguments)
{
    return QStringLiteral("%1 %2").arg(kProgram, arguments.join(QLatin1Char(' ')));
}

Result failed(const QStringList &arguments, const QString &what, const QByteArray &output, const QByteArray &errors)
{
    Result result;
    result.output = output;
    result.errors = errors;
    result.failure = QStringLiteral("%1: %2").arg(commandLine(arguments), what);
    if (!errors.trimmed().isEmpty())
        result.failure += QStringLiteral("\n") + QString::fromLocal8Bit(errors).trimmed();
    return result;
}

// The command in a process of its own, for what the kept-open one cannot take.
Result runAlone(const QStringList &arguments)
{
    helper_process::Process process;
    process.start(kProgram, arguments);
    if (!process.waitForStarted(fixture_program::timeLimitMs()))
        return failed(arguments, QStringLiteral("did not start (%1)").arg(process.errorString()), {}, {});
    process.closeWriteChannel();
    if (!process.waitForFinished(fixture_program::timeLimitMs())) {
        process.kill();
        process.waitForFinished(-1);
        return failed(arguments,
                      QStringLiteral("still running after %1 s, the test's own time limit")
                          .arg(fixture_program::timeLimitMs() / 1000),
                      process.readAllStandardOutput(), process.readAllStandardError());
    }
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit)
        return failed(arguments, QStringLiteral("crashed"), output, errors);
    if (process.exitCode() != 0) {
        Result result = failed(arguments, QStringLiteral("exit status %1").arg(process.exitCode()), output, errors);
        result.status = process.exitCode();
        return result;
    }
    Result result;
    result.ok = true;
    result.status = 0;
    result.output = output;
    result.errors = errors;
    return result;
}

// An argument as a line of exiftool's argument file. exiftool takes a line as it is but for a few changes a
// command line does not make (it drops white space at the start, a line break or carriage return at the end and
// white space around the '=' of an assignment, passes over empty lines and takes a line that starts with '#' for
// a comment); a line that it would change goes as a C string after "#[CSTR]" instead. A C string cannot hold a
// plain '$' or '@' (exiftool escapes them), so an argument that needs one and has one cannot be spelled here:
// false then.
bool toLine(const QString &argument, QByteArray *line)
{
    static const QRegularExpression assignment(QStringLiteral("^(-[-:A-Za-z0-9_]+#?)\\s*([-+<]?=) ?"));
    const QByteArray bytes = argument.toUtf8();
    bool plain = !bytes.isEmpty() && bytes[0] != '#' && !QChar::isSpace(uchar(bytes[0])) && !bytes.contains('\n')
                 && !bytes.contains('\r');
    if (plain) {
        const QRegularExpressionMatch match = assignment.match(argument);
        plain = !match.hasMatch() || match.capturedLength(0) == match.capturedLength(1) + match.capturedLength(2);
    }
    if (plain) {
        *line = bytes + '\n';
        return true;
    }
    if (bytes.contains('$') || bytes.contains('@'))
        return false;
    QByteArray escaped;
    for (const char c : bytes) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    *line = "#[CSTR]" + escaped + '\n';
    return true;
}

// Arguments that steer the argument file itself rather than a command, options exiftool takes only on its
// command line, and "-", a file read from the standard input, which here is the argument file.
bool steersArgumentFile(const QString &argument)
{
    static const QRegularExpression steering(QStringLiteral("^-(stay_open|@|execute\\d*|common_args|config)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return steering.match(argument).hasMatch();
}

class Session
{
public:
    ~Session() { finish(); }

    // Runs the command in the kept-open exiftool, starting it when none runs. False when the command cannot
    // go through an argument file at all.
    bool run(const QStringList &arguments, Result *result)
    {
        QByteArray command;
        // File names go as UTF-8 (exiftool takes them as they come on Linux; the option says so where it would
        // take them otherwise).
        command += "-charset\nfilename=utf8\n";
        for (const QString &argument : arguments) {
            QByteArray line;
            if (steersArgumentFile(argument) || !toLine(argument, &line))
                return false;
            command += line;
        }
        const QByteArray number = QByteArray::number(++m_number);
        // After the command's own error output, a line that ends it and gives its exit status; after its standard
        // output, exiftool's "{ready<number>}".
        const QByteArray errorsEnd = "{done" + number + " ";
        const QByteArray outputEnd = "{ready" + number + "}\n";
        command += "-echo4\n" + errorsEnd + "${status}}\n-execute" + number + '\n';

        if (!m_process && !start(arguments, result))
            return true;
        m_process->write(command);

        QByteArray output;
        QByteArray errors;
        int errorsAt = -1;
        const auto errorsDone = [&] {
            // The marker line is the last the command wrote to its error output.
            if (!errors.endsWith("}\n"))
                return false;
            errorsAt = errors.lastIndexOf(errorsEnd);
            return errorsAt >= 0 && errors.indexOf('\n', errorsAt) == errors.size() - 1;
        };
        for (;;) {
            output += m_process->readAllStandardOutput();
            errors += m_process->readAllStandardError();
            const bool outputDone = output.endsWith(outputEnd);
            if (outputDone && errorsDone())
                break;
            // QProcess's wait returns on data for its current channel only (it keeps the other's meanwhile).
            m_process->setReadChannel(outputDone ? QProcess::StandardError : QProcess::StandardOutput);
            if (!m_process->waitForReadyRead(fixture_program::timeLimitMs())) {
                const QString what = m_process->state() == QProcess::NotRunning
                                         ? QStringLiteral("exiftool ended (%1)").arg(m_process->errorString())
                                         : QStringLiteral("no answer after %1 s, the test's own time limit")
                                               .arg(fixture_program::timeLimitMs() / 1000);
                output += m_process->readAllStandardOutput();
                errors += m_process->readAllStandardError();
                *result = failed(arguments, what, output, errors);
                // What it may still write belongs to no later command: a later one starts another exiftool.
                m_process->kill();
                m_process->waitForFinished(fixture_program::timeLimitMs());
                m_process.reset();
                return true;
            }
        }
        output.chop(outputEnd.size());
        const QByteArray marker = errors.mid(errorsAt);
        errors.truncate(errorsAt);
        bool numeric = false;
        const int status = marker.mid(errorsEnd.size(), marker.size() - errorsEnd.size() - 2).toInt(&numeric);
        if (!numeric) {
            *result = failed(arguments, QStringLiteral("no exit status in \"%1\"").arg(QString::fromUtf8(marker)),
                             output, errors);
        } else if (status != 0) {
            *result = failed(arguments, QStringLiteral("exit status %1").arg(status), output, errors);
            result->status = status;
        } else {
            result->ok = true;
            result->status = 0;
            result->output = output;
            result->errors = errors;
        }
        return true;
    }

    // Tells exiftool to finish and waits for it to.
    void finish()
    {
        if (!m_process)
            return;
        m_process->write("-stay_open\nFalse\n");
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(fixture_program::timeLimitMs())) {
            qWarning().noquote() << "exiftool kept open did not finish when told to; ending it";
            m_process->kill();
            m_process->waitForFinished(fixture_program::timeLimitMs());
        }
        m_process.reset();
    }

private:
    bool start(const QStringList &arguments, Result *result)
    {
        m_process = std::make_unique<helper_process::Process>();
        m_process->start(kProgram, {QStringLiteral("-stay_open"), QStringLiteral("True"), QStringLiteral("-@"),
                                    QStringLiteral("-")});
        if (m_process->waitForStarted(fixture_program::timeLimitMs()))
            return true;
        *result = failed(arguments,
                         QStringLiteral("exiftool kept open did not start (%1)").arg(m_process->errorString()), {},
                         {});
        m_process.reset();
        return false;
    }

    std::unique_ptr<helper_process::Process> m_process;
    quint64 m_number = 0;
};

Session *session()
{
    static Session *instance = nullptr;
    if (!instance) {
        instance = new Session;
        // Ended while the application (whose thread its process belongs to) still exists.
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return instance;
}

} // namespace

Result run(const QStringList &arguments)
{
    // The kept-open process belongs to the main thread; it is started after the application object exists so
    // that it is told to finish before that object goes.
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        Result result;
        if (session()->run(arguments, &result))
            return result;
    }
    return runAlone(arguments);
}

QByteArray exiftool(const QStringList &arguments)
{
    const Result result = run(arguments);
    if (!result.ok) {
        qWarning().noquote() << result.failure;
        return QByteArray();
    }
    return result.output.isNull() ? QByteArray("") : result.output;
}

} // namespace exiftool_session
