#include "media/directorymonitor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMutexLocker>
#include <QThread>

namespace {

// Runs on the monitor thread: brings the watcher to the wanted folder and file.
void applyWantedPaths(const std::shared_ptr<DirectoryMonitor::State> &state, QFileSystemWatcher *watcher,
                      DirectoryMonitor *monitor)
{
    QString folder;
    QString file;
    {
        QMutexLocker lock(&state->mutex);
        folder = state->wantedFolder;
        file = state->wantedFile;
        state->pending.store(false);
    }
    if (state->stopping.load())
        return;

    bool folderAdded = false;
    const QStringList wantedFolders{folder};
    if (watcher->directories() != wantedFolders) {
        const QStringList watched = watcher->directories();
        if (!watched.isEmpty())
            watcher->removePaths(watched);
        if (!folder.isEmpty())
            folderAdded = watcher->addPath(folder);
    }
    if (state->stopping.load())
        return;

    const QStringList wantedFiles{file};
    if (watcher->files() != wantedFiles) {
        const QStringList watched = watcher->files();
        if (!watched.isEmpty())
            watcher->removePaths(watched);
        const QFileInfo info(file);
        if (!file.isEmpty() && info.exists() && info.isFile() && info.absolutePath() == folder)
            watcher->addPath(file);
    }

    if (folderAdded) {
        // The folder may have changed before the watch was in place: one report lets the owner catch up.
        QMutexLocker lock(&state->mutex);
        if (!state->stopping.load())
            QMetaObject::invokeMethod(monitor, [monitor] { emit monitor->changed(); }, Qt::QueuedConnection);
    }
}

} // namespace

DirectoryMonitor::DirectoryMonitor(QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
    , m_watcher(new QFileSystemWatcher)
{
    QThread *thread = new QThread(QCoreApplication::instance());
    thread->setObjectName(QStringLiteral("directory-monitor"));
    m_thread = thread;
    m_watcher->moveToThread(thread);

    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &DirectoryMonitor::changed, Qt::QueuedConnection);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &DirectoryMonitor::changed, Qt::QueuedConnection);
    connect(thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    // The thread must be gone before the application object deletes it among its children.
    auto stopThread = [thread] {
        thread->quit();
        thread->wait();
    };
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, thread, stopThread, Qt::DirectConnection);
        connect(app, &QObject::destroyed, thread, stopThread, Qt::DirectConnection);
    }
    thread->start(QThread::InheritPriority);
}

DirectoryMonitor::~DirectoryMonitor()
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->stopping.store(true);
    }
    if (m_thread)
        m_thread->quit();
}

void DirectoryMonitor::watch(const QString &folder, const QString &file)
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->wantedFolder = folder;
        m_state->wantedFile = file;
    }
    if (!m_thread || m_thread->isFinished())
        return; // the application is quitting: the watcher is gone with its thread
    if (m_state->pending.exchange(true))
        return; // the queued update has not taken the paths yet and will see these
    std::shared_ptr<State> state = m_state;
    QFileSystemWatcher *watcher = m_watcher;
    DirectoryMonitor *monitor = this;
    QMetaObject::invokeMethod(
        m_watcher, [state, watcher, monitor] { applyWantedPaths(state, watcher, monitor); }, Qt::QueuedConnection);
}
