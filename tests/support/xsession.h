#pragma once

#include <QByteArray>
#include <QStringList>

#include <sys/types.h>

// A private X server for tests that need a real one (Qt's desktop services, window-manager behaviour), and
// an optional window manager on it. Both are started before the application object exists.
namespace x_session {

// Starts an Xvfb on a free display with one screen of the given size and depth; its process id and the
// display name, or -1 when it could not start.
pid_t startXvfb(QByteArray *display, const char *screen = "1280x800x24");
// Starts the openbox window manager on the display and waits until it manages the screen; its process id,
// or -1 when it is not installed or did not come up.
pid_t startWindowManager(const QByteArray &display);
// Ends a process started above and reaps it.
void stop(pid_t pid);

// Starts an Xvfb as startXvfb does and points this process's Qt at it (DISPLAY, the xcb platform); its process
// id, or -1 when it could not start (Qt then stays on the platform the environment names). The display's name
// lands in *display when given.
pid_t useXvfb(const char *screen = "1280x800x24", QByteArray *display = nullptr);

// Input as a user gives it, through the X server (its XTEST extension): the key of an X keysym pressed and let
// go, and a click of the first button at a point of the screen. Queued behind what the server holds already, and
// handed to whichever window has the focus or lies under the point. False without the display or the extension.
bool pressKey(const QByteArray &display, unsigned long keysym);
bool click(const QByteArray &display, int x, int y);

// The atom names of a window's _NET_WM_STATE property, read straight from the X server (empty when unset).
QStringList netWmState(const QByteArray &display, quint32 window);

} // namespace x_session
