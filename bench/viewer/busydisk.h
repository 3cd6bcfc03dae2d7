#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include <functional>

// Another program writing a large file, as copying a camera card does: `dd` rewrites a file of `megabytes`
// in a loop, each pass forced to the disk at its end (conv=fsync), so dirty pages are written out the whole
// time. The file lives in a scratch folder inside `parent`, which must be on the file system the viewers keep
// their settings on. Stopped (and the file removed) when the object goes.
class DiskWriter
{
public:
    DiskWriter(const QString &parent, int megabytes);
    ~DiskWriter();
    DiskWriter(const DiskWriter &) = delete;
    DiskWriter &operator=(const DiskWriter &) = delete;

    // False when the writer could not be started; error() says why.
    bool isRunning() const;
    QString error() const { return m_error; }
    // Waits (up to timeoutMs) until the file has grown past a few hundred megabytes, so that the stepping
    // starts with the disk already busy. False when it never did.
    bool waitUntilBusy(int timeoutMs);

private:
    QTemporaryDir m_scratch;
    QString m_file;
    QProcess m_process;
    QString m_error;
    int m_megabytes = 0;
};

// True when both paths are on the same file system (the same device).
bool sameFileSystem(const QString &a, const QString &b);
// The kernel's count of 512-byte sectors written to the disks so far, for what the disk wrote during a series.
qint64 sectorsWritten();

// One viewer's series with the disk idle and with a DiskWriter of `megabytes` in `parent` running, two of each.
struct BusyDiskResult {
    QVector<double> idle;   // press to photo, ms
    QVector<double> busy;
    int busyShown = 0;      // presses of the busy series that showed their photo
    int busySeries = 0;
    double diskMBs = -1;    // what the disks wrote per second during the busy series
    QString error;          // why there are no figures
};
// series runs one stepping series in a fresh process and gives the latencies and how many presses showed
// their photo; it returns an error text, empty on success. The disk is settled (sync) after each busy one.
using BusyDiskSeries = std::function<QString(QVector<double> *latencies, int *shown)>;
BusyDiskResult measureBusyDisk(const QString &parent, int megabytes, const BusyDiskSeries &series);
