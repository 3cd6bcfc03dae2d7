/*
 * Runs an X server and a window manager as child processes and talks to the server as a client.
 * startXvfb() yields the display name that the other calls take, and the process ids it and
 * startWindowManager() return are meant for stop(). Queries go through xcb and faked input through
 * Xlib, on a connection opened for that one call and closed when it returns, so no connection
 * state is shared between calls.
 */
#include "support/xsession.h"

#include "support/helperprocess.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>
// Xlib names macros that Qt's headers use as names (None, KeyPress, Bool): it comes after them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace x_session {
namespace {

struct ConnectionCloser
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// Returns an empty pointer when the server can't be reached or lacks the wanted screen. *screen
// points into the connection's own setup data, so it is valid only while the returned connection
// lives, and it is left untouched on failure.
Connection connect(const QByteArray &display, xcb_screen_t **screen)
{
    int number = 0;
    Connection connection(xcb_connect(display.constData(), &number));
    if (!connection || xcb_connection_has_error(connection.get()))
        return Connection();
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Steps to the screen named in the display string: ":5" gives number 0 and takes no step.
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return Connection();
    *screen = it.data;
    return connection;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The 0 (only_if_exists) makes the server create an unknown atom, so NONE here means that the
    // request failed. xcb replies are allocated with malloc and must be freed by the caller.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

QString atomName(xcb_connection_t *connection, xcb_atom_t value)
{
    xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, value), nullptr);
    if (!reply)
        return QString();
    // The name in the reply has no terminating zero, so its length has to be passed.
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    free(reply);
    return name;
}

// A window manager that follows the EWMH names itself on the root window's supporting-check property.
bool windowManagerRuns(const QByteArray &display)
{
    xcb_screen_t *screen = nullptr;
    const Connection connection = connect(display, &screen);
    if (!connection)
        return false;
    const xcb_atom_t check = atom(connection.get(), "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection.get(), xcb_get_property(connection.get(), 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // One window id takes 4 bytes; an unset property gives length 0.
    const bool runs = reply && xcb_get_property_value_length(reply) >= 4;
    free(reply);
    return runs;
}

} // namespace

pid_t startXvfb(QByteArray *display, const char *screen)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    // Read before the fork, since getpid() in the child would give the child's own id.
    const pid_t test = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        helper_process::dieWithParent(test);
        close(pipeFds[0]);
        // The child keeps the write end open across exec. With -displayfd the server picks a free
        // display itself and writes its number to this descriptor.
        const QByteArray fd = QByteArray::number(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        // _exit skips the exit handlers and stream buffers copied from the test process.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read() would never report the end of the
    // pipe if the server died.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return -1;
    }
    // The server writes the number and then a line break in two writes; the pipe stays open until the line
    // break is in, or the server fails on the second write.
    QByteArray number;
    char byte = 0;
    // For "99" and a line break, number ends as "99" and byte as the line break. If the pipe ends
    // early or 16 characters come without a break, byte holds something else and the start counts
    // as failed.
    while (number.size() < 16) {
        const ssize_t got = read(pipeFds[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == '\n')
            break;
        number.append(byte);
    }
    close(pipeFds[0]);
    if (byte != '\n' || number.isEmpty()) {
        stop(pid);
        return -1;
    }
    *display = ":" + number;
    return pid;
}

// Polls two things in turn: whether the child has ended, and whether a manager has announced
// itself on the root window. Restarts share the one deadline, so they don't extend the wait.
pid_t startWindowManager(const QByteArray &display)
{
    const pid_t test = getpid();
    const auto launch = [&display, test] {
        const pid_t pid = fork();
        if (pid == 0) {
            helper_process::dieWithParent(test);
            setenv("DISPLAY", display.constData(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
            _exit(127);
        }
        return pid;
    };
    pid_t pid = launch();
    if (pid < 0)
        return -1;
    // Wait for the manager to claim the screen. A manager that gave up early (a server still settling) is
    // started again; one that is not installed gives up for good.
    const QDeadlineTimer deadline(60000);   // a first start builds its font cache
    while (!deadline.hasExpired()) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs. Once it returns pid, the child is reaped
        // and that id must not be used again.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // 127 is the status the child exits with above when execlp fails, so another try would
            // not help.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                return -1;
            QThread::msleep(100);
            pid = launch();
            if (pid < 0)
                return -1;
            continue;
        }
        if (windowManagerRuns(display))
            return pid;
        QThread::msleep(20);
    }
    // The manager still runs but never announced itself; end it so that no child is left behind.
    stop(pid);
    return -1;
}

void stop(pid_t pid)
{
    // A failed start's -1 may be passed in. Without this check kill(-1) would signal every process
    // the user may signal, and kill(0) the whole process group.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Blocks until the process has ended, so the caller can rely on it being gone.
    waitpid(pid, nullptr, 0);
}

QStringList netWmState(const QByteArray &display, quint32 window)
{
    xcb_screen_t *screen = nullptr;
    const Connection connection = connect(display, &screen);
    if (!connection)
        return {};
    const xcb_atom_t state = atom(connection.get(), "_NET_WM_STATE");
    // The length 64 counts 32-bit units, so at most 64 atoms are read.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection.get(), xcb_get_property(connection.get(), 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    QStringList names;
    if (reply) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The reply's length is in bytes: 8 bytes are two atoms.
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i)
            names << atomName(connection.get(), atoms[i]);
        free(reply);
    }
    return names;
}

namespace {

struct DisplayCloser
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using XDisplay = std::unique_ptr<Display, DisplayCloser>;

// A connection of its own that can fake input.
XDisplay inputDisplay(const QByteArray &display)
{
    XDisplay connection(XOpenDisplay(display.constData()));
    int event = 0, error = 0, major = 0, minor = 0;
    // A server without XTEST is treated like one that can't be reached: the connection is closed
    // and callers get an empty pointer.
    if (connection && !XTestQueryExtension(connection.get(), &event, &error, &major, &minor))
        connection.reset();
    return connection;
}

} // namespace

bool pressKey(const QByteArray &display, unsigned long keysym)
{
    const XDisplay connection = inputDisplay(display);
    if (!connection)
        return false;
    // 0 means that no key of the server's keyboard map produces this keysym. Only that key is
    // faked, without Shift or other modifiers.
    const KeyCode code = XKeysymToKeycode(connection.get(), keysym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(connection.get(), code, True, CurrentTime);
    XTestFakeKeyEvent(connection.get(), code, False, CurrentTime);
    // Xlib buffers requests; this sends them and waits until the server has processed them, before
    // the connection closes.
    XSync(connection.get(), False);
    return true;
}

bool click(const QByteArray &display, int x, int y)
{
    const XDisplay connection = inputDisplay(display);
    if (!connection)
        return false;
    // The pointer moves first, so that the button events land at the point. -1 stands for the
    // screen the pointer is on.
    XTestFakeMotionEvent(connection.get(), -1, x, y, CurrentTime);
    XTestFakeButtonEvent(connection.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(connection.get(), 1, False, CurrentTime);
    XSync(connection.get(), False);
    return true;
}

// The environment must be set before the application object is created, because Qt chooses its
// platform then. On failure neither the environment nor *display is changed.
pid_t useXvfb(const char *screen, QByteArray *display)
{
    QByteArray name;
    const pid_t xvfb = startXvfb(&name, screen);
    if (xvfb > 0) {
        qputenv("DISPLAY", name);
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (display)
            *display = name;
    }
    return xvfb;
}

} // namespace x_session
