/*
 * Wraps the system calls for JSON files, child processes, process listing and renames, and turns
 * their failures into plain results. Writing JSON and both rename functions go through syncPath,
 * because a rename is durable only once the folder holding the name is flushed. writeJSON counts a
 * failed flush as failure, while movePath and exchangePaths ignore it and report only the rename.
 */
#include "updatehelper/fileprimitives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace macupdate {

namespace {

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Closes a descriptor when it leaves scope, so that every early return closes it.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes the descriptor held before taking over the new one; without an argument it leaves the
    // object empty, so the destructor does not close the same number twice.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

} // namespace

std::optional<QJsonObject> readJSON(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so the error state has to be asked for
    // separately.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool syncPath(const QString &path)
{
    // A read-only descriptor is enough for fsync and is the only kind a folder can be opened with.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeJSON(const QString &path, const QJsonObject &object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // QSaveFile writes a temporary file beside the target and renames it over the target on commit, so a
    // reader sees either the old or the new content; a missing folder makes open fail and creates nothing.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // The commit has already replaced the target, so false from here means that the new content is
    // in place but may not survive a power failure.
    return syncPath(path) && syncPath(folderOf(path));
}

bool run(const QString &tool, const QStringList &arguments, QString *output)
{
    // Everything the child needs is prepared before the spawn.
    const QByteArray program = QFile::encodeName(tool);
    QList<QByteArray> encoded;
    encoded << program;
    for (const QString &argument : arguments)
        encoded << argument.toUtf8();
    std::vector<char *> argv;
    // The pointers lead into the byte arrays in encoded, which must stay alive and unchanged until
    // the spawn.
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    Descriptor readEnd(pipeFds[0]);
    Descriptor writeEnd(pipeFds[1]);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // dup2 clears close-on-exec on the copies, so the child keeps exactly standard output and error.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    // The parent's copy of the write end must go before reading: while it is open, the pipe never
    // reports its end and the loop below would wait forever.
    writeEnd.reset();

    QByteArray captured;
    bool readFailed = false;
    char buffer[65536];
    // The pipe is emptied before waiting for the exit, since a tool that fills it blocks until
    // someone reads and would never finish.
    for (;;) {
        const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
        if (n > 0) {
            captured.append(buffer, int(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            readFailed = true;
            break;
        }
    }
    readEnd.reset();

    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // The output is handed over even when the tool failed, so a caller can show its message.
    if (output)
        *output = QString::fromUtf8(captured);
    return !readFailed && waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QList<RunningApplication> running(const QString &bundlePath)
{
    // A bundle's main executable lives in Contents/MacOS; /proc/<pid>/exe names it with every link resolved.
    static const QString marker = QStringLiteral("/Contents/MacOS/");
    QList<RunningApplication> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : pids) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric || pid <= 0)
            continue;
        const QByteArray link = QByteArrayLiteral("/proc/") + name.toLatin1() + QByteArrayLiteral("/exe");
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        // readlink does not say when it cuts a path short, so a completely filled buffer counts as
        // unreadable. Processes that have ended or may not be inspected are passed over as well.
        if (length <= 0 || length == ssize_t(sizeof target))
            continue;
        const QString executable = QFile::decodeName(QByteArray(target, int(length)));
        // For /Applications/Orvex.app/Contents/MacOS/Orvex the marker starts at 23, and the 23
        // characters before it are the bundle. The last marker counts, so a program in a bundle
        // nested inside another belongs to the inner one.
        const int at = executable.lastIndexOf(marker);
        if (at <= 0)
            continue;
        const QString bundle = executable.left(at);
        if (bundle == bundlePath)
            found.append({bundle, pid});
    }
    return found;
}

} // namespace macupdate

bool movePath(const QString &source, const QString &destination)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
        return false;
    // cleanPath drops a trailing slash, without which the parent would come out wrong: /a/b/ would
    // give /a/b instead of /a.
    macupdate::syncPath(QFileInfo(QDir::cleanPath(source)).absolutePath());
    return true;
}

// Both paths must exist and lie on one file system. A missing path fails with ENOENT and leaves
// unsupported false, so the caller can tell it from a file system without exchange.
bool exchangePaths(const QString &first, const QString &second, bool *unsupported)
{
    *unsupported = false;
    const QByteArray a = QFile::encodeName(first);
    const QByteArray b = QFile::encodeName(second);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) != 0) {
        // EINVAL: this file system has no exchange; ENOSYS: neither has the kernel.
        *unsupported = errno == EINVAL || errno == ENOSYS;
        return false;
    }
    macupdate::syncPath(QFileInfo(QDir::cleanPath(first)).absolutePath());
    return true;
}
