#include "media/directorymonitor.h"

#include "media/supportedmedia.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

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

// Qt's folder watch reports files made, removed, renamed or changed in their attributes, but not a file whose
// content is written in place (`cp` or `cat >` onto a name, an editor saving over its file): that makes,
// removes and renames nothing. The folder's own inotify watch reports each write when its writer closes the
// file, so a copy in progress is one report at its end, not one per block. Hidden files and files the listing
// does not hold (a log, an editor's swap file) are not reported: their writes change nothing the owner shows.
// The same watch tells the one watched file's complete changes by its name: written and closed, another file
// renamed onto it, or its attributes and times changed (chmod, a desktop tag, touch).
class FolderWriteWatch : public QObject
{
public:
    FolderWriteWatch(QObject *parent, std::function<void()> onWrite, std::function<void()> onFile)
        : QObject(parent)
        , m_onWrite(std::move(onWrite))
        , m_onFile(std::move(onFile))
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0)
            return;
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
    }

    ~FolderWriteWatch() override
    {
        if (m_fd >= 0) {
            delete m_notifier;
            ::close(m_fd);
        }
    }

    // Watches the folder now at `folder` instead of what was watched before; an empty folder stops watching.
    // Asking again for the same folder keeps its watch (the system hands back the same one), and a folder
    // made anew under the old name gets its own. `fileName` is the name of the file in it whose own changes
    // are told apart (empty for none).
    void watch(const QString &folder, const QString &fileName)
    {
        m_fileName = QFile::encodeName(fileName);
        if (m_fd < 0)
            return;
        const int wd = folder.isEmpty()
            ? -1
            : inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK);
        if (m_wd >= 0 && m_wd != wd)
            inotify_rm_watch(m_fd, m_wd);
        m_wd = wd;
    }

private:
    void readEvents()
    {
        alignas(inotify_event) char buffer[16384];
        bool written = false;
        bool fileChanged = false;
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    // Events were lost: one of them may have been a write, or the watched file's own change.
                    written = true;
                    fileChanged = !m_fileName.isEmpty();
                    continue;
                }
                if (event->wd != m_wd)
                    continue;
                if (event->mask & IN_IGNORED) {
                    m_wd = -1; // the folder went; the next look at the disk watches what is there then
                    continue;
                }
                if (event->len == 0)
                    continue;
                if (!m_fileName.isEmpty() && qstrcmp(event->name, m_fileName.constData()) == 0)
                    fileChanged = true;
                if (!(event->mask & IN_CLOSE_WRITE) || event->name[0] == '.')
                    continue;
                const QString name = QFile::decodeName(event->name);
                if (supported_media::isImageFile(name) || supported_media::isVideoFile(name))
                    written = true;
            }
        }
        if (written)
            m_onWrite();
        if (fileChanged)
            m_onFile();
    }

    std::function<void()> m_onWrite;
    std::function<void()> m_onFile;
    QByteArray m_fileName;
    int m_fd = -1;
    int m_wd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

// One queued report at a time of each kind: `queued` is the kind's flag, `signal` the signal that tells it.
void report(const std::shared_ptr<DirectoryMonitor::State> &state, DirectoryMonitor *monitor,
            std::atomic<bool> DirectoryMonitor::State::*queued, void (DirectoryMonitor::*signal)())
{
    if (((*state).*queued).exchange(true))
        return;
    QMutexLocker lock(&state->mutex);
    if (state->stopping.load())
        return;
    QMetaObject::invokeMethod(monitor, [state, monitor, queued, signal] {
        ((*state).*queued).store(false);
        emit(monitor->*signal)();
    }, Qt::QueuedConnection);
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

// Runs on the monitor thread: brings the watches to the folder as it is on disk now. A folder that is there is
// watched with its parent, its written files and the wanted file; a folder that is not, through the nearest
// folder above its path that is there. True when the folder's own watch was newly added.
bool watchFolderAsItIs(const std::shared_ptr<DirectoryMonitor::State> &state, QFileSystemWatcher *watcher)
{
    const QString &folder = state->folder;
    const bool present = !folder.isEmpty() && QFileInfo(folder).isDir();
    QStringList wanted;
    if (present) {
        wanted << folder;
        const QString parent = parentFolder(folder);
        if (!parent.isEmpty())
            wanted << parent;
    } else {
        QString above = parentFolder(folder);
        while (!above.isEmpty() && !QFileInfo(above).isDir())
            above = parentFolder(above);
        if (!above.isEmpty())
            wanted << above;
    }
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
    state->folderPresent = present;
    if (auto *writes = static_cast<FolderWriteWatch *>(state->writes)) {
        const QFileInfo file(state->file);
        const bool inFolder = !state->file.isEmpty() && file.absolutePath() == folder;
        writes->watch(present ? folder : QString(), inFolder ? file.fileName() : QString());
    }
    // The file's watch follows the folder: a file left under a name that is gone is no longer watched.
    watchFile(watcher, folder, present ? state->file : QString());
    return folderAdded;
}

// Runs on the monitor thread: brings the watcher to the wanted folder and file.
void applyWantedPaths(const std::shared_ptr<DirectoryMonitor::State> &state, QFileSystemWatcher *watcher,
                      DirectoryMonitor *monitor)
{
    {
        QMutexLocker lock(&state->mutex);
        state->folder = state->wantedFolder;
        state->file = state->wantedFile;
        state->pending.store(false);
    }
    if (state->stopping.load())
        return;
    if (!state->writes) {
        using State = DirectoryMonitor::State;
        const auto written = [state, monitor] {
            report(state, monitor, &State::writeReportQueued, &DirectoryMonitor::changed);
        };
        const auto fileChanged = [state, monitor] {
            report(state, monitor, &State::fileReportQueued, &DirectoryMonitor::fileChanged);
        };
        state->writes = new FolderWriteWatch(watcher, written, fileChanged);
    }

    const bool folderAdded = watchFolderAsItIs(state, watcher);
    // The folder may have changed before the watch was in place: one report lets the owner catch up.
    if (folderAdded && !state->stopping.load())
        reportChange(state, monitor);
}

// Runs on the monitor thread for every folder the watcher reports.
void folderChanged(const std::shared_ptr<DirectoryMonitor::State> &state, QFileSystemWatcher *watcher,
                   DirectoryMonitor *monitor, const QString &path)
{
    if (state->stopping.load())
        return;
    if (state->folder.isEmpty() || path == state->folder) {
        reportChange(state, monitor);
        return;
    }
    // The parent, or the folder above a missing one: only the folder leaving its place or coming back concerns
    // the owner. The watches follow what is on disk either way (a folder renamed higher up keeps its watches
    // under the old names, and a folder that came back needs its own).
    const bool wasPresent = state->folderPresent;
    watchFolderAsItIs(state, watcher);
    if (state->folderPresent != wasPresent)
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
