// The helpers a test program starts (its X server and window manager, its private session bus and keyring) end
// with it when it is killed by its process id, as CTest's time limit or a person does: left running, they would
// keep the output pipe they inherited open, and CTest would wait on it until its own limit. The test program
// here is a child (fixtures/helperchild.cpp) that starts the helpers through the suite's own support code and
// writes to a pipe of this test, as a test writes to CTest's.

#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Gone, or a zombie nobody has reaped yet: either way it holds nothing open.
bool processGone(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readAll();
    const int name = line.lastIndexOf(')');
    return name > 0 && line.mid(name + 2, 1) == "Z";
}

// Reads what the pipe gives until its end or until the deadline; true at its end.
bool readToEnd(int fd, const QDeadlineTimer &deadline, QByteArray *read)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, int(qMin<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got > 0)
            read->append(buffer, int(got));
        else if (errno != EINTR)
            return false;
    }
}

} // namespace

class TestHelperProcesses : public QObject
{
    Q_OBJECT

private slots:
    void helpersEndWithTheirKilledTest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("helpers");
        QTest::newRow("X server and window manager") << "x session" << QStringList{"Xvfb", "openbox"};
        QTest::newRow("private session bus and keyring")
            << "session bus" << QStringList{"dbus-daemon", "gnome-keyring-daemon"};
    }

    void helpersEndWithTheirKilledTest()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, helpers);
        for (const QString &helper : helpers)
            QVERIFY2(!QStandardPaths::findExecutable(helper).isEmpty(), qPrintable(helper + " is not installed"));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());

        // The child writes its output and its errors into the pipe, and reads nothing.
        int output[2];
        QCOMPARE(::pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        const QByteArray program(ORVEX_HELPER_CHILD);
        const QByteArray kindArgument = kind.toLocal8Bit();
        const QByteArray folderArgument = QFile::encodeName(folder.path());
        char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(kindArgument.constData()),
                              const_cast<char *>(folderArgument.constData()), nullptr};
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, program.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        QCOMPARE(spawned, 0);

        // Whatever happens below, nothing this test started outlives it.
        QMap<QString, pid_t> started;
        auto end = qScopeGuard([&] {
            for (const pid_t pid : qAsConst(started)) {
                if (!processGone(pid))
                    ::kill(pid, SIGKILL);
            }
            if (child > 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            }
            ::close(output[0]);
        });

        // "ready" once its helpers run. A first start of the window manager builds its font cache.
        QByteArray said;
        const QDeadlineTimer startDeadline(120000);
        while (!said.contains("ready\n") && !startDeadline.hasExpired()) {
            pollfd watched{output[0], POLLIN, 0};
            if (::poll(&watched, 1, 200) > 0) {
                char buffer[4096];
                const ssize_t got = ::read(output[0], buffer, sizeof buffer);
                if (got > 0)
                    said.append(buffer, int(got));
            }
            if (::waitpid(child, nullptr, WNOHANG) == child) {
                child = -1;
                break;
            }
        }
        QVERIFY2(child > 0 && said.contains("ready\n"), qPrintable("the child did not start its helpers:\n" + said));
        QFile startedFile(folder.filePath(QStringLiteral("started")));
        QVERIFY2(startedFile.open(QIODevice::ReadOnly), qPrintable(startedFile.errorString()));
        for (const QByteArray &line : startedFile.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2 && helpers.contains(QString::fromLatin1(words.at(0))) && words.at(1).toInt() > 0)
                started.insert(QString::fromLatin1(words.at(0)), pid_t(words.at(1).toInt()));
        }
        QStringList expected = helpers;
        expected.sort();
        QVERIFY2(started.keys() == expected,
                 qPrintable("the child named " + QStringList(started.keys()).join(", ") + "; it said:\n" + said));

        QCOMPARE(::kill(child, SIGKILL), 0);
        QCOMPARE(::waitpid(child, nullptr, 0), child);
        child = -1;

        // Nothing holds the pipe any more: a reader (CTest) sees its end.
        QByteArray after;
        const bool ended = readToEnd(output[0], QDeadlineTimer(20000), &after);
        QStringList running;
        for (auto it = started.cbegin(); it != started.cend(); ++it) {
            if (!processGone(it.value()))
                running << it.key();
        }
        QVERIFY2(ended, qPrintable("the killed test's output pipe stayed open; still running: " + running.join(", ")));
        for (auto it = started.cbegin(); it != started.cend(); ++it)
            QTRY_VERIFY2_WITH_TIMEOUT(processGone(it.value()), qPrintable(it.key() + " outlived its test"), 20000);
    }
};

QTEST_GUILESS_MAIN(TestHelperProcesses)
#include "tst_helperprocesses.moc"
