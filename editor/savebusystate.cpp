#include "editor/savebusystate.h"

#include "editor/imageeditorwidget.h"

#include "app/viewertheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>

namespace {

// What a user gives the program by hand: keys, the pointer's buttons, moves and wheel, touches, a pen, gestures
// and drops.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

SaveBusyState::SaveBusyState(QWidget *page)
    : m_window(page->window())
{
    m_note = new QLabel(ImageEditorWidget::tr("Saving…"), page);
    m_note->setObjectName(QStringLiteral("imageEditorSavingNote"));
    m_note->setAlignment(Qt::AlignCenter);
    viewer_theme::applyStyle(m_note, QStringLiteral("QLabel#imageEditorSavingNote { background: #2b2b2b; "
                                                    "color: #f0f0f0; border: 1px solid #48484a; "
                                                    "border-radius: 8px; padding: 10px 20px; font-size: 14px; }"));
    m_note->adjustSize();
    m_note->move((page->width() - m_note->width()) / 2, (page->height() - m_note->height()) / 2);
    m_note->show();
    m_note->raise();
    m_note->repaint();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // Every event of the program passes here while the save runs: the event loop runs on for painting and the
    // save's own progress, and takes the window's input as it comes, only to drop it. The window system gives
    // keys to the native window before its widgets.
    QCoreApplication::instance()->installEventFilter(this);
}

SaveBusyState::~SaveBusyState()
{
    QGuiApplication::restoreOverrideCursor();
    delete m_note.data();
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_closeHeld && m_window)
        QTimer::singleShot(0, m_window.data(), [window = m_window] {
            if (window)
                window->close();
        });
}

bool SaveBusyState::forTheWindow(QObject *watched) const
{
    if (!m_window || !watched)
        return false;
    if (watched->isWidgetType())
        return static_cast<QWidget *>(watched)->window() == m_window;
    return watched->isWindowType() && watched == m_window->windowHandle();
}

bool SaveBusyState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        m_closeHeld = true;
        event->ignore();
        return true;
    }
    if (!forTheWindow(watched))
        return false;
    // A key first asks whether a shortcut may take it: taken here, no shortcut fires, and the key itself is
    // dropped below.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return isUserInput(event->type());
}
