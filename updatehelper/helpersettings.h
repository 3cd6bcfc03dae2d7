#pragma once

#include <QByteArray>
#include <QString>

// What the update program's commands take from the build they run in. The shipped program fills it from the
// build's configuration; only the test build of the program shortens the waits, may stop at a named step, may
// make a journal write fail as a full disk would, and may swap without the atomic exchange.
namespace macupdate {

struct HelperSettings {
    QByteArray publicKey;      // base64 of the update-signing key
    QString team;              // the built-in signing team identifier
    int exitPolls = 1200;      // 100 ms polls for the application to end
    int healthPolls = 900;     // 100 ms polls for the health record
    QString crashAt;           // test build only: the step at which the program kills itself
    QString stopAt;            // test build only: the step at which the program stops itself (SIGSTOP)
    QString failWrite;         // test build only: "<file>:<state>[:<times>]", a journal write that fails
    bool exchange = true;      // false only in the test build: swap with two renames as without the exchange

    // Test build only: ends the process with SIGKILL when step is crashAt, to prove an install survives a crash;
    // stops it when step is stopAt, so that a test can act at that very point and then let it go on (SIGCONT).
    void reach(const char *step) const;
    void reach(const QString &step) const;
    // Test build only: true when the write of file ("transaction.json" or "result.json") for the state is to
    // fail with ENOSPC; each answer of true uses up one of the given times (default: every write fails).
    bool writeFails(const QString &file, const QString &state) const;

private:
    mutable int m_failuresUsed = 0;
};

} // namespace macupdate
