#include "mainwindow/viewerwindows.h"

#include "app/startuptrace.h"
#include "mainwindow/mainwindow.h"
#include "viewer/imagepreviewlabel.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QWindow>

namespace {

constexpr int NewWindowOffset = 28;

// Feeds the start-up trace with the welcome page's paints; never stops a paint.
class WelcomePaintProbe : public QObject
{
public:
    using QObject::QObject;
    ~WelcomePaintProbe() override = default;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            startup_trace::mark(QStringLiteral("welcome_painted"));
        return false;
    }
};

// Keeps a new window NewWindowOffset px right of and below the window it came from, frame to frame. Before
// the window manager has framed a window its frame is unknown, so a frame position given then lands off by
// the frame's size; the new window is placed by its inner area instead, at the offset from the first one's.
// When it is first exposed, both windows placed by now, the placement is made again from where the first one
// stands then, which catches a first window that was itself not yet placed when the second one came.
class PlaceBesideBase : public QObject
{
public:
    PlaceBesideBase(QWidget *target, QWidget *base)
        : QObject(target)
        , m_target(target)
        , m_base(base)
    {
        const QPoint offset(NewWindowOffset, NewWindowOffset);
        target->setGeometry(QRect(base->geometry().topLeft() + offset, target->size()));
        if (QWindow *window = target->windowHandle())
            window->installEventFilter(this);
        else
            deleteLater();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() != QEvent::Expose || !window || !window->isExposed())
            return false;
        window->removeEventFilter(this);
        // The new window's own frame may not be known yet at this point; both frames are the window manager's
        // same decoration, so frame to frame is inner area to inner area.
        const QPoint position = m_base ? m_base->geometry().topLeft() + QPoint(NewWindowOffset, NewWindowOffset)
                                       : QPoint();
        if (m_base && m_target && m_base->isVisible() && m_target->geometry().topLeft() != position)
            m_target->setGeometry(QRect(position, m_target->size()));
        deleteLater();
        return false;
    }

private:
    QWidget *m_target;
    QPointer<QWidget> m_base;
};

} // namespace

namespace viewer_windows_trace {

void connectImagePainted(MainWindow *window)
{
    auto *canvas = window->findChild<ImagePreviewLabel *>();
    if (!canvas)
        return;
    QPointer<MainWindow> guard(window);
    QObject::connect(canvas, &ImagePreviewLabel::firstImagePainted, window, [guard] {
        if (!guard)
            return;
        if (startup_trace::enabled())
            startup_trace::state().currentMediaPath = guard->currentFilePathForTest();
        startup_trace::mark(QStringLiteral("image_painted"));
    });
}

void watchWelcomePaints(MainWindow *window)
{
    if (!startup_trace::enabled())
        return;
    auto *welcome = window->findChild<QWidget *>(QStringLiteral("viewerWelcomePage"));
    if (!welcome)
        return;
    welcome->installEventFilter(new WelcomePaintProbe(welcome));
}

} // namespace viewer_windows_trace

ViewerWindows::ViewerWindows(MainWindow *primary)
    : m_primary(primary)
{
}

ViewerWindows::~ViewerWindows()
{
    for (const QPointer<MainWindow> &window : qAsConst(m_windows)) {
        if (!window)
            continue;
        window->m_openPathCallback = nullptr;
        window->m_openInNewWindowCallback = nullptr;
        if (window != m_primary)
            delete window.data();
    }
}

bool ViewerWindows::openInNewWindow()
{
    return QSettings().value(QStringLiteral("viewer/openInNewWindow"), true).toBool();
}

void ViewerWindows::adopt(MainWindow *window)
{
    m_windows.append(window);
    QPointer<MainWindow> guard(window);
    window->m_openPathCallback = [this, guard](const QString &path) { return open(path, guard.data()) != nullptr; };
    window->m_openInNewWindowCallback = [this, guard](const QString &path) {
        return !path.isEmpty() && open(path, guard.data(), true) != nullptr;
    };
    // The primary window's hook is connected by the windowed run, which owns that window.
    const bool livePrimary = window == m_primary && !window->isClosed();
    if (!livePrimary)
        viewer_windows_trace::connectImagePainted(window);
}

QList<MainWindow *> ViewerWindows::windows() const
{
    QList<MainWindow *> live;
    for (const QPointer<MainWindow> &window : m_windows) {
        if (window && !window->isClosed())
            live.append(window.data());
    }
    return live;
}

MainWindow *ViewerWindows::activeWindow() const
{
    const QList<MainWindow *> live = windows();
    for (QObject *object = QApplication::activeWindow(); object; object = object->parent()) {
        auto *window = qobject_cast<MainWindow *>(object);
        if (window && live.contains(window))
            return window;
    }
    return live.isEmpty() ? nullptr : live.last();
}

MainWindow *ViewerWindows::open(const QString &path, MainWindow *base, bool newWindow)
{
    if (!path.isEmpty() && !QFileInfo::exists(path))
        return nullptr;
    if (!windows().contains(base))
        base = activeWindow();

    MainWindow *target = base;
    bool created = false;
    if (!base || (!path.isEmpty() && (newWindow || (openInNewWindow() && base->hasContent())))) {
        target = new MainWindow;
        target->setAttribute(Qt::WA_DeleteOnClose);
        created = true;
        if (base)
            new PlaceBesideBase(target, base);
    }
    if (!path.isEmpty() && !target->openPath(path)) {
        if (created)
            delete target;
        return nullptr;
    }
    if (created)
        adopt(target);
    target->setStartupLoading(false);
    if (target->isMinimized())
        target->showNormal();
    else
        target->show();
    target->raise();
    target->activateWindow();
    return target;
}
