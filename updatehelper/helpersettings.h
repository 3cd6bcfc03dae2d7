#pragma once

#include <QByteArray>
#include <QString>

// What the update program's commands take from the build they run in. The shipped program fills it from the
// build's configuration; only the test build of the program shortens the waits and may stop at a named step.
namespace macupdate {

struct HelperSettings {
    QByteArray publicKey;      // base64 of the update-signing key
    QString team;              // the built-in signing team identifier
    int exitPolls = 1200;      // 100 ms polls for the application to end
    int healthPolls = 900;     // 100 ms polls for the health record
    QString crashAt;           // test build only: the step at which the program kills itself

    // Test build only: ends the process with SIGKILL when step is crashAt, to prove an install survives a crash.
    void reach(const char *step) const;
};

} // namespace macupdate
