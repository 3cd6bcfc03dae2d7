#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One exiftool kept open for the whole test program (its -stay_open mode), for tests that read a saved file back
// with exiftool row after row. Starting exiftool means starting Perl and loading its modules, a third of a second
// of work on a quiet machine and many seconds with every core busy; a test that starts it a few hundred times
// then spends most of its time limit on starting it. Kept open, each command costs only its own work.
//
// A command here gives what the same command run on its own gives: its standard output byte for byte (binary
// blocks with -b too), its error output and its exit status. Arguments go to exiftool one to a line as UTF-8 and
// file names are taken as UTF-8, so paths with letters beyond ASCII are found as on a command line. Options
// last for their own command only, as on a command line. The process starts on first use, from the main thread
// (a command from another thread runs on its own, as before), ends with the test program however that ends, and
// is told to finish when the application object goes.
namespace exiftool_session {

struct Result
{
    bool ok = false;      // the command ran to its end with exit status 0
    int status = -1;      // its exit status; -1 when it did not run to its end
    QByteArray output;    // what it wrote to its standard output
    QByteArray errors;    // what it wrote to its error output
    QString failure;      // when not ok: the command line, what went wrong and its error output
};

// Runs one exiftool command to its end.
Result run(const QStringList &arguments);

// Runs one exiftool command; its standard output, or a null array (with a warning naming the command and what
// it wrote to its error output) when it failed - as metadata_fixtures::exiftool does with a process of its own.
QByteArray exiftool(const QStringList &arguments);

} // namespace exiftool_session
