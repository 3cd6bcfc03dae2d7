#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <functional>

class QObject;

// The native window layer under the program's own title bars. Windows are passed as Qt window identifiers.
// configure, refreshTitlebarAppearance and beginDrag act only on the "cocoa" platform and do nothing
// elsewhere; setAlwaysOnTop uses the window manager's stays-on-top hint outside macOS; macAttachVideoControls,
// systemPrefersDark, openFileOrFolderDialog and afterApplicationLaunch work on every platform. GUI thread only.
namespace mac_window_chrome {

// Prepares the window's native frame and tells it where the Qt title bar is (window coordinates).
void configure(WId window, const QRect &titleBar);
// Re-applies the theme's appearance and background to the native frame.
void refreshTitlebarAppearance(WId window);
// Starts a native window drag from the current left-button press.
void beginDrag(WId window);
void setAlwaysOnTop(WId window, bool onTop);

// Whether transparent parts of a window show what lies below it: true where a compositor runs (macOS,
// Windows, Wayland, and X11 while a compositing manager owns the screen), false on X11 without one, where
// they show black, and on platforms without a window system. Asked anew each time: a compositor may start
// or stop while the program runs.
bool windowTransparencyComposited();

// X11: when a modal window hides, Qt looks for the window under the pointer by walking down the X window
// tree, while the window manager is already tearing down the hidden window's frame; asked about the gone
// frame, the X server answers with a BadWindow error on TranslateCoords that Qt logs, and the walk just ends
// there. Installs a log handler that drops exactly that line and passes every other message on (before the
// application object is made). isWindowManagerRace tells whether a logged line is that error.
void quietWindowManagerRaces();
bool isWindowManagerRace(const QString &message);

// Whether the system asks for a dark appearance: the desktop portal's colour scheme where one answers, else
// the application palette (light text on a dark window).
bool systemPrefersDark();

// A modal open dialog in which one file or one folder can be chosen. Extensions limit the files shown
// (trimmed, lower-cased, empty entries dropped). lastFolder, when given, receives the folder the dialog
// showed last, whichever way it was closed. Returns the chosen path, or an empty string when cancelled.
QString openFileOrFolderDialog(const QString &title, const QString &startFolder, const QStringList &extensions,
                               QString *lastFolder = nullptr);

// Runs the callback from the event loop once the application has finished launching (at the next turn of
// the event loop when it already runs), and never when the context object is destroyed first.
void afterApplicationLaunch(QObject *context, std::function<void()> callback);

} // namespace mac_window_chrome

// Keeps the floating video controls window attached above the video window: a child window on macOS, a window
// transient for the video window (and raised) elsewhere. Identifiers of windows not yet created are ignored.
void macAttachVideoControls(WId videoWindow, WId controlsWindow);
