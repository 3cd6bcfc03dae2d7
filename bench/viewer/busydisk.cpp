#include "busydisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <QElapsedTimer>

#include <sys/stat.h>
#include <unistd.h>

DiskWriter::DiskWriter(const QString &parent, int megabytes)
    : m_scratch(QDir(parent).filePath(QStringLiteral("orvex-bench-busy-XXXXXX"))),
      m_megabytes(megabytes)
{
    if (!m_scratch.isValid()) {
        m_error = QStringLiteral("cannot make a scratch folder in %1").arg(parent);
        return;
    }
    m_file = m_scratch.filePath(QStringLiteral("big"));
    // dd in the background so that the loop can stop it when it is told to: the shell waits for it, and a
    // TERM ends the running pass too.
    const QString script = QStringLiteral(
        "trap 'kill $pid 2>/dev/null; exit 0' TERM; "
        "while :; do dd if=/dev/zero of=\"$0\" bs=1M count=\"$1\" conv=fsync status=none & pid=$!; wait $pid; done");
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, m_file, QString::number(megabytes)});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start the writer: %1").arg(m_process.errorString());
        return;
    }
}

DiskWriter::~DiskWriter()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // The scratch folder goes with the file; the pages it left dirty are the kernel's to write.
}

bool DiskWriter::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

bool DiskWriter::waitUntilBusy(int timeoutMs)
{
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
    while (QDateTime::currentMSecsSinceEpoch() < deadline && isRunning()) {
        if (QFileInfo(m_file).size() >= qMin(256, m_megabytes / 2) * 1024LL * 1024)
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool sameFileSystem(const QString &a, const QString &b)
{
    struct stat first, second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev;
}

qint64 sectorsWritten()
{
    QFile stats(QStringLiteral("/proc/diskstats"));
    if (!stats.open(QIODevice::ReadOnly))
        return -1;
    qint64 sectors = 0;
    // Whole disks only (a partition's writes are in its disk's line too); loop and RAM devices are no disks.
    for (const QByteArray &line : stats.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10)
            continue;
        const QString name = QString::fromLatin1(fields.at(2));
        if (name.startsWith(QLatin1String("loop")) || name.startsWith(QLatin1String("ram"))
            || !QFileInfo::exists(QStringLiteral("/sys/block/") + name))
            continue;
        sectors += fields.at(9).toLongLong();
    }
    return sectors;
}

BusyDiskResult measureBusyDisk(const QString &parent, int megabytes, const BusyDiskSeries &series)
{
    BusyDiskResult result;
    // Idle, busy, busy, idle: a load that drifts over the minutes of the case (other programs, the thermal
    // state) weighs on both sides alike.
    const bool busyOrder[] = {false, true, true, false};
    qint64 sectors = 0, busyMs = 0;
    for (const bool busy : busyOrder) {
        QVector<double> latencies;
        int shown = 0;
        if (!busy) {
            result.error = series(&latencies, &shown);
            if (!result.error.isEmpty())
                return result;
            result.idle += latencies;
            QThread::msleep(300);
            continue;
        }
        {
            DiskWriter writer(parent, megabytes);
            if (!writer.isRunning() || !writer.waitUntilBusy(60000)) {
                result.error = QStringLiteral("the writer did not get going: ") + writer.error();
                return result;
            }
            const qint64 before = sectorsWritten();
            QElapsedTimer clock;
            clock.start();
            result.error = series(&latencies, &shown);
            sectors += sectorsWritten() - before;
            busyMs += clock.elapsed();
        }
        // The writer's file is gone; what it left dirty is written before the next series.
        ::sync();
        QThread::msleep(300);
        if (!result.error.isEmpty())
            return result;
        result.busy += latencies;
        result.busyShown += shown;
        result.busySeries += 1;
    }
    if (busyMs > 0)
        result.diskMBs = sectors * 512.0 / 1e6 / (busyMs / 1000.0);
    return result;
}
