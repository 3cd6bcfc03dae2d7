#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the tools that make fixtures at test time (ImageMagick, ffmpeg, heif-enc, exiftool, openssl...).
// A tool has no time limit of its own: on a machine with every core busy it may take minutes of wall time for
// seconds of work, so it runs until the test function's own limit (QTEST_FUNCTION_TIMEOUT, as the test's
// environment sets it) is nearly spent, and only a tool still running then is ended. Every failure says which
// command failed and what it wrote to its error output, so a test names the fixture, not what it went on to do.
namespace fixture_program {

struct Options
{
    QString workingDirectory;   // empty: the test's own
    QProcessEnvironment environment;   // empty: the test's own
    QByteArray input;           // written to the tool's standard input, which is then closed
    bool mergeOutput = false;   // the tool's error output goes to output too
};

// Runs program with arguments to its end; what it wrote to its standard output goes to output. True when it
// exited normally with status 0. Otherwise false, with the command line, what went wrong and the tool's error
// output (with mergeOutput, its whole output) in error.
bool run(const QString &program, const QStringList &arguments, QString *error = nullptr,
         QByteArray *output = nullptr, const Options &options = Options());

// How long a tool may run: the test function's time limit less a margin for reporting, in milliseconds.
int timeLimitMs();

} // namespace fixture_program
