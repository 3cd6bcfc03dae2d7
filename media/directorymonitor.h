#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

class QFileSystemWatcher;
class QThread;

// Watches one folder and one file in it on a thread of its own, so that no watch is ever added or removed on
// the GUI thread. Re-targeting is cheap and may happen at any rate: requests that arrive while one is still
// queued are folded into it. Every change the watcher reports arrives as one changed() on the owner's thread.
// The folder's parent is watched as well: a folder renamed or moved away reports nothing of its own, so the
// folder going from its place (renamed, moved, removed) is reported through the parent. While the folder is
// not there, the nearest folder above its path that is there is watched instead, so that the path coming back
// (the folder itself, or a folder higher up renamed back) is reported too. A media file of the folder written
// in place (which makes, removes and renames nothing) is reported when its writer closes it. The watched file
// itself changed as a whole (written and closed, renamed onto its name, its attributes or times changed) is
// reported besides, through fileChanged(), so that the owner need not wait for the rest of a busy folder.
class DirectoryMonitor : public QObject {
    Q_OBJECT

public:
    explicit DirectoryMonitor(QObject *parent = nullptr);
    ~DirectoryMonitor() override;

    // Watch `folder` and `file` (either may be empty) instead of what was watched before. A folder that was
    // not watched yet produces one changed() once the watch is in place.
    void watch(const QString &folder, const QString &file);

signals:
    void changed();
    // The watched file was written and closed, replaced through a rename, or had its attributes or times
    // changed: a change that is complete when it is reported. A write in progress reports only changed().
    void fileChanged();

public:
    struct State {
        std::atomic_bool stopping{false};
        std::atomic_bool pending{false};
        QMutex mutex;
        QString wantedFolder;
        QString wantedFile;
        // Touched on the monitor thread only: what is watched now, and whether the folder was there when
        // last looked at.
        QString folder;
        QString file;
        bool folderPresent = false;
        QObject *writes = nullptr; // the folder's write watch, a child of the watcher
        // A report of a write is on its way to the owner's thread; later writes until it arrives go with it.
        std::atomic_bool writeReportQueued{false};
        std::atomic_bool fileReportQueued{false};
    };

private:
    std::shared_ptr<State> m_state;
    QFileSystemWatcher *m_watcher = nullptr;
    QPointer<QThread> m_thread;
};
