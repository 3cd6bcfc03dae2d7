#include "media/directorymonitor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMutexLocker>
#include <QThread>

namespace {

// The folder holding `folder`; empty for none (no folder, or the root).
QString parentFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    const QString parent = QFileInfo(folder).absolutePath();
    return parent == folder ? QString() : parent;
}

void reportChange(const std::shared_ptr<DirectoryMonitor::State> &state, DirectoryMonitor *monitor)
{
    QMutexLocker lock(&state->mutex);
    if (!state->stopping.load())
        QMetaObject::invokeMethod(monitor, [monitor] { emit monitor->changed(); }, Qt::QueuedConnection);
}

// Runs on the monitor thread: watches the file when it is there and lies in the watched folder.
void watchFile(QFileSystemWatcher *watcher, const QString &folder, const QString &file)
{
    const QStringList watched = watcher->files();
    if (watched == QStringList{file})
        return;
    if (!watched.isEmpty())
        watcher->removePaths(watched);
    const QFileInfo info(file);
    if (!file.isEmpty() && info.exists() && info.isFile() && info.absolutePath() == folder)
        watcher->addPath(file);
}

// Runs on the monitor thread: brings the watcher to the wanted folder, its parent and the file.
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

    const QString parent = parentFolder(folder);
    QStringList wanted;
    if (!folder.isEmpty())
        wanted << folder;
    if (!parent.isEmpty())
        wanted << parent;
    const QStringList watched = watcher->directories();
    QStringList unwanted;
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            unwanted << path;
    }
    if (!unwanted.isEmpty())
        watcher->removePaths(unwanted);
    bool folderAdded = false;
    for (const QString &path : qAsConst(wanted)) {
        if (!watched.contains(path)) {
            const bool added = watcher->addPath(path);
            if (path == folder)
                folderAdded = added;
        }
    }
    state->folder = folder;
    state->file = file;
    state->parent = parent;
    state->folderPresent = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (state->stopping.load())
        return;

    watchFile(watcher, folder, file);

    // The folder may have changed before the watch was in place: one report lets the owner catch up.
    if (folderAdded)
        reportChange(state, monitor);
}

// Runs on the monitor thread for every folder the watcher reports.
void folderChanged(const std::shared_ptr<DirectoryMonitor::State> &state, QFileSystemWatcher *watcher,
                   DirectoryMonitor *monitor, const QString &path)
{
    if (state->stopping.load())
        return;
    if (path != state->parent || state->folder.isEmpty()) {
        reportChange(state, monitor);
        return;
    }
    // Something changed beside the folder: only the folder leaving its place or coming back concerns the owner.
    const bool present = QFileInfo(state->folder).isDir();
    if (present == state->folderPresent)
        return;
    state->folderPresent = present;
    if (present) {
        if (!watcher->directories().contains(state->folder))
            watcher->addPath(state->folder);
        watchFile(watcher, state->folder, state->file);
    } else {
        // A renamed folder keeps its watch under the old name; a folder made later under that name needs a new
        // one, and the file's watch follows the folder.
        if (watcher->directories().contains(state->folder))
            watcher->removePath(state->folder);
        if (!watcher->files().isEmpty())
            watcher->removePaths(watcher->files());
    }
    reportChange(state, monitor);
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

    std::shared_ptr<State> state = m_state;
    QFileSystemWatcher *watcher = m_watcher;
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_watcher,
            [state, watcher, this](const QString &path) { folderChanged(state, watcher, this, path); });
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
