#pragma once

#include <QProcess>

#include <sys/types.h>

// Programs a test starts (an X server, a window manager, a session bus, a keyring, a lock holder) end with the
// test program, even when it is killed: a helper left running keeps the test's output pipe open, and CTest then
// waits out its time limit and calls a finished test a timeout.
namespace helper_process {

// For the child between fork and exec (async-signal-safe): the kernel kills it when `test` (the process that
// forked it, from the thread that lives as long as the child should) ends, however it ends; when `test` is gone
// already, the child ends at once. The signal survives the exec.
void dieWithParent(pid_t test);

// A QProcess whose program dies with the test program. Start it from the thread that outlives the program
// (the main thread for one that runs for the whole test).
class Process : public QProcess
{
public:
    explicit Process(QObject *parent = nullptr);

protected:
    void setupChildProcess() override;

private:
    pid_t m_test;
};

} // namespace helper_process
