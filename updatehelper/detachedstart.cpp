/*
 * Starts a program through two forks and reports whether its exec succeeded. The caller prepares
 * the argument and path bytes, the middle child opens a new session and forks again, and the
 * grandchild resets its surroundings and calls execv. The caller reaps the middle child, then
 * reads the pipe, which stays open until the grandchild's exec or exit.
 */
#include "updatehelper/detachedstart.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace macupdate {

namespace {

// Closes every descriptor from 3 upwards except keep; used between fork and exec, so no allocation.
void closeInherited(int keep)
{
    // With keep at 3 the lower range would be empty; with keep at 5 this closes 3 and 4, and the
    // next call everything from 6.
    if (keep > 3)
        ::close_range(3, static_cast<unsigned>(keep - 1), 0);
    ::close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
}

[[noreturn]] void runGrandchild(const char *program, char *const *argv, const char *folder, int report)
{
    // Blocked and ignored signals survive exec, so without this the program would start with the
    // caller's settings.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(folder) != 0) {
        const int error = errno;
        (void)!::write(report, &error, sizeof error);
        ::_exit(127);
    }
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // If the caller had a standard stream closed, null may itself be 0, 1 or 2 and must stay open.
    if (null > 2)
        ::close(null);
    closeInherited(report);
    ::execv(program, argv);
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

} // namespace

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    // Everything the children need is prepared here: after fork only async-signal-safe calls are allowed.
    const QByteArray programBytes = QFile::encodeName(program);
    const QByteArray folderBytes = QFile::encodeName(workingFolder);
    std::vector<QByteArray> argumentBytes;
    argumentBytes.push_back(programBytes);
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        // Forking after setsid means the grandchild does not lead the session and so cannot
        // acquire a controlling terminal.
        const pid_t grandchild = ::fork();
        if (grandchild == 0)
            runGrandchild(programBytes.constData(), argv.data(), folderBytes.constData(), report[1]);
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // If the second fork failed, the pipe also ends without data; only the middle child's exit
    // status of 1 tells this apart from a successful exec.
    const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The pipe ends without data when exec succeeded (close-on-exec) and carries errno when it did not.
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return forked && got == 0;
}

} // namespace macupdate
