#include "editor/savebusystate.h"

#include "editor/imageeditorwidget.h"

#include "app/viewertheme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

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
    if (m_window)
        m_window->installEventFilter(this);
}

SaveBusyState::~SaveBusyState()
{
    QGuiApplication::restoreOverrideCursor();
    delete m_note.data();
    if (!m_window)
        return;
    m_window->removeEventFilter(this);
    if (m_closeHeld)
        QTimer::singleShot(0, m_window.data(), [window = m_window] {
            if (window)
                window->close();
        });
}

bool SaveBusyState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        m_closeHeld = true;
        event->ignore();
        return true;
    }
    return false;
}
