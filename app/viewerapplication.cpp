#include "app/viewerapplication.h"

#include <QFileOpenEvent>
#include <QThreadPool>
#include <QUrl>

ViewerApplication::ViewerApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

ViewerApplication::~ViewerApplication()
{
    m_fileOpenHandler = nullptr;
    // A pool's destruction waits for its running tasks; they may still use the application and its other
    // children, so the pools go first.
    const QList<QThreadPool *> pools = findChildren<QThreadPool *>(QString(), Qt::FindDirectChildrenOnly);
    for (QThreadPool *pool : pools)
        delete pool;
}

void ViewerApplication::setQuitHandler(std::function<bool()> handler)
{
    m_quitHandler = std::move(handler);
}

void ViewerApplication::setFileOpenHandler(std::function<void(const QString &)> handler)
{
    m_fileOpenHandler = std::move(handler);
    const QStringList queued = m_pendingPaths;
    m_pendingPaths.clear();
    for (const QString &path : queued) {
        // The handler may be replaced while it runs; each path goes to the handler of its own turn.
        if (m_fileOpenHandler)
            m_fileOpenHandler(path);
        else
            m_pendingPaths.append(path);
    }
}

bool ViewerApplication::event(QEvent *event)
{
    if (event->type() == QEvent::Quit && m_quitHandler && !m_inQuitHandler) {
        // Closing windows can spin nested event loops that deliver another quit request: that one is not
        // asked again but quits at once.
        struct Reset
        {
            bool &flag;
            ~Reset() { flag = false; }
        } reset{m_inQuitHandler};
        m_inQuitHandler = true;
        const std::function<bool()> handler = m_quitHandler;
        if (!handler()) {
            event->ignore();
            return true;
        }
    } else if (event->type() == QEvent::FileOpen) {
        const auto *open = static_cast<QFileOpenEvent *>(event);
        QString path = open->file();
        if (path.isEmpty())
            path = open->url().toLocalFile();
        if (!path.isEmpty()) {
            if (m_fileOpenHandler) {
                const std::function<void(const QString &)> handler = m_fileOpenHandler;
                handler(path);
            } else {
                m_pendingPaths.append(path);
            }
            event->accept();
            return true;
        }
    }
    return QApplication::event(event);
}
