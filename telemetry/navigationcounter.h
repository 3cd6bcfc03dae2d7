#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <functional>

// The media-switch counts of the start-up statistics, from one reported start to the next, for the whole
// process: every window counts into the one counter.
//
// A switch is counted in memory: stepping never waits on the disk. What was counted is added to the stored
// counts at most every few seconds on a worker of the counter's own (one write at a time), and once more
// when the event loop ends and when the application object goes, so the next start reports the last
// seconds of a run too.
//
// The stored counts live in a small file beside the settings file, not in it. Every write of the settings
// file takes a lock file and replaces the file, and Qt forces both to the disk; while another program
// writes a large file that takes seconds. A worker doing it would also hold the settings of the whole
// process for that long (every read on the GUI thread included), and a write of the settings would write
// whatever another settings object had pending. The counts file is rewritten in place under a file lock, so
// that copies of the program running side by side add up, and it is never forced to the disk: a crash of
// the machine may cost the last counts, nothing else.
class NavigationCounter : public QObject
{
    Q_OBJECT

public:
    using Counts = std::array<qint64, 3>; // indexed by StartupTelemetry::NavigationKind: photo, video, live

    ~NavigationCounter() override;

    // The counter of the process, made on the first call (GUI thread) as a child of the application
    // object; null without one.
    static NavigationCounter *instance();
    // The counter when one was made, else null; never makes one.
    static NavigationCounter *existing();

    // Counts one switch of the kind (anything but photo and video counts as live), in memory only; a write
    // follows within writeDelay(). GUI thread.
    void add(int kind);
    // Drops what was counted and not yet handed to a write.
    void discardPending();
    // Hands what is pending to the worker now instead of after the delay. With checkSwitch, nothing is
    // written (and the pending counts are dropped) while statistics are off.
    void writeSoon(bool checkSwitch = true);
    // The exit path: waits for the writes under way and writes what is still pending on the calling thread
    // (dropped while statistics are off). Also runs when the event loop ends and when the counter goes.
    void writePending();
    Counts pending() const;

    // The counts file that belongs to a settings file: beside it, named after it.
    static QString filePathFor(const QString &settingsFile);
    // The counts stored in a counts file; zeros for a missing or unreadable one. Any thread.
    static Counts readStored(const QString &path);
    // Reads the stored counts and empties the file when any is above 0 (they are being reported). Any
    // thread; a write under way is waited for.
    static Counts takeStored(const QString &path);
    // Adds to the stored counts; false when the file cannot be written. Any thread.
    static bool addStored(const QString &path, const Counts &deltas);

    // How long counts wait in memory before they are written.
    int writeDelay() const { return m_timer.interval(); }
    bool writeScheduled() const { return m_timer.isActive(); }
    // Seams for tests: another delay (0 restores the 5 s), and a function the writing thread calls right
    // before each write (null for none).
    void setWriteDelayForTesting(int ms);
    void setBeforeWriteForTesting(std::function<void()> hook);

signals:
    // A write handed to the worker ended; ok is false when the file could not be written (its counts stay
    // pending for the next write).
    void written(bool ok);

private:
    explicit NavigationCounter(QObject *parent);

    // Takes the pending counts (zeros are left behind).
    Counts takePending();
    // Adds deltas to the file at path, or gives them back to the pending counts when it fails. Any thread,
    // one at a time.
    bool write(const QString &path, const Counts &deltas);

    mutable QMutex m_pendingMutex;
    Counts m_pending{};
    QMutex m_writeMutex;
    std::function<void()> m_beforeWrite;
    QTimer m_timer;
    QThreadPool m_pool; // last: destroyed first, waiting for a write under way
};
