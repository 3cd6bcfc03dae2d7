#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

class MainWindow;

// The registry of the viewer windows. Every request to open a path (command line, open-file request, drop,
// open panel) goes through open(), which decides between reusing a window and making a new one. The primary
// window belongs to the program entry; the registry owns the others: they delete themselves on close, are
// deleted after a failed first open, and whatever is left goes with the registry. GUI thread only.
class ViewerWindows
{
public:
    explicit ViewerWindows(MainWindow *primary);
    ~ViewerWindows();
    ViewerWindows(const ViewerWindows &) = delete;
    ViewerWindows &operator=(const ViewerWindows &) = delete;

    // Registers a window (never null) and routes its own open requests through the registry.
    void adopt(MainWindow *window);
    // The window that now shows the path, or null when nothing was opened. A base that is not a live window
    // is replaced by the active one; an empty path only raises that window (or makes one when none is live).
    // newWindow: a new window beside the base whatever "viewer/openInNewWindow" says (a path is required).
    MainWindow *open(const QString &path, MainWindow *base, bool newWindow = false);
    // The live windows (not destroyed, not closed) in adoption order.
    QList<MainWindow *> windows() const;
    // The live window that holds the application's active window, else the last live window, else null.
    MainWindow *activeWindow() const;

    // "viewer/openInNewWindow", default true.
    static bool openInNewWindow();

private:
    QPointer<MainWindow> m_primary;
    QVector<QPointer<MainWindow>> m_windows;
};

// Start-up trace hooks of a window.
namespace viewer_windows_trace {
// Marks "image_painted" each time the window's canvas paints a newly set image for the first time, with the
// window's file as the trace's media path.
void connectImagePainted(MainWindow *window);
// While tracing, marks "welcome_painted" on every paint of the window's welcome page (when it has one).
void watchWelcomePaints(MainWindow *window);
} // namespace viewer_windows_trace
