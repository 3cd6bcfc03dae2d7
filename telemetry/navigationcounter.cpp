#include "telemetry/navigationcounter.h"

#include "telemetry/startuptelemetry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QSettings>
#include <QtConcurrent>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int WriteDelayMs = 5000;
constexpr qint64 MaxCount = std::numeric_limits<int>::max();
// A counts file is a few dozen bytes; anything much larger is not one of ours and is read as far as this.
constexpr qint64 MaxFileBytes = 4096;
const char *const Keys[] = {"navPhoto", "navVideo", "navLive"};

QPointer<NavigationCounter> theCounter;

int slotOf(int kind)
{
    return kind == StartupTelemetry::Photo ? 0 : kind == StartupTelemetry::Video ? 1 : 2;
}

qint64 sum(qint64 a, qint64 b)
{
    return qMin(MaxCount, a + b);
}

bool isZero(const NavigationCounter::Counts &counts)
{
    return counts[0] == 0 && counts[1] == 0 && counts[2] == 0;
}

// The file's text: an INI group that a settings reader (or a person) can read. A key given twice counts once.
NavigationCounter::Counts parse(const QByteArray &bytes)
{
    NavigationCounter::Counts counts{};
    bool seen[3] = {false, false, false};
    for (const QByteArray &line : bytes.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        for (int i = 0; i < 3; ++i) {
            if (seen[i] || key != Keys[i])
                continue;
            seen[i] = true;
            bool ok = false;
            const qint64 value = line.mid(equals + 1).trimmed().toLongLong(&ok);
            counts[i] = ok ? qBound<qint64>(0, value, MaxCount) : 0;
        }
    }
    return counts;
}

QByteArray format(const NavigationCounter::Counts &counts)
{
    QByteArray text("[telemetry]\n");
    for (int i = 0; i < 3; ++i)
        text += QByteArray(Keys[i]) + '=' + QByteArray::number(counts[i]) + '\n';
    return text;
}

// The counts file, opened and locked against every other reader and writer of it, in this process or in
// another copy of the program. Whatever stands under the name that is not a regular file (a FIFO would
// block) is left alone, as is a file that cannot be opened.
class LockedFile
{
public:
    LockedFile(const QString &path, bool create)
    {
        if (create)
            QDir().mkpath(QFileInfo(path).absolutePath());
        const int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
        m_fd = ::open(QFile::encodeName(path).constData(), flags, 0666);
        if (m_fd < 0)
            return;
        struct stat info;
        int locked = -1;
        if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode)) {
            do {
                locked = ::flock(m_fd, LOCK_EX);
            } while (locked != 0 && errno == EINTR);
        }
        if (locked != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd); // also lets go of the lock
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool read(NavigationCounter::Counts *counts) const
    {
        QByteArray bytes(int(MaxFileBytes), Qt::Uninitialized);
        qint64 total = 0;
        while (total < MaxFileBytes) {
            const ssize_t got = ::pread(m_fd, bytes.data() + total, size_t(MaxFileBytes - total), off_t(total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            total += got;
        }
        bytes.truncate(int(total));
        *counts = parse(bytes);
        return true;
    }

    // Rewritten in place, under the lock every reader takes as well.
    bool replace(const NavigationCounter::Counts &counts) const
    {
        const QByteArray text = format(counts);
        qint64 done = 0;
        while (done < text.size()) {
            const ssize_t put = ::pwrite(m_fd, text.constData() + done, size_t(text.size() - done), off_t(done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
        return ::ftruncate(m_fd, off_t(text.size())) == 0;
    }

    bool clear() const { return ::ftruncate(m_fd, 0) == 0; }

private:
    int m_fd = -1;
};

} // namespace

NavigationCounter::NavigationCounter(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
    m_timer.setSingleShot(true);
    m_timer.setInterval(WriteDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { writeSoon(); });
    // The windows are closed by then; counts made in the last seconds are written before the program ends.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &NavigationCounter::writePending);
}

NavigationCounter::~NavigationCounter()
{
    writePending();
}

NavigationCounter *NavigationCounter::instance()
{
    if (!theCounter && QCoreApplication::instance())
        theCounter = new NavigationCounter(QCoreApplication::instance());
    return theCounter;
}

NavigationCounter *NavigationCounter::existing()
{
    return theCounter;
}

void NavigationCounter::add(int kind)
{
    {
        QMutexLocker locker(&m_pendingMutex);
        qint64 &count = m_pending[slotOf(kind)];
        count = sum(count, 1);
    }
    if (!m_timer.isActive())
        m_timer.start();
}

void NavigationCounter::discardPending()
{
    takePending();
}

NavigationCounter::Counts NavigationCounter::pending() const
{
    QMutexLocker locker(&m_pendingMutex);
    return m_pending;
}

NavigationCounter::Counts NavigationCounter::takePending()
{
    QMutexLocker locker(&m_pendingMutex);
    const Counts taken = m_pending;
    m_pending = Counts{};
    return taken;
}

void NavigationCounter::writeSoon(bool checkSwitch)
{
    m_timer.stop();
    if (isZero(pending()))
        return;
    // Read here, on the GUI thread, at most once a delay: a settings object made on the worker could end
    // up writing what another one has pending, holding the settings of the process meanwhile.
    if (checkSwitch && !StartupTelemetry::enabled()) {
        discardPending();
        return;
    }
    const QString path = filePathFor(QSettings().fileName());
    const Counts deltas = takePending();
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        watcher->deleteLater();
        emit written(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [this, path, deltas] { return write(path, deltas); }));
}

void NavigationCounter::writePending()
{
    m_timer.stop();
    m_pool.waitForDone();
    if (isZero(pending()))
        return;
    if (!StartupTelemetry::enabled()) {
        discardPending();
        return;
    }
    write(filePathFor(QSettings().fileName()), takePending());
}

bool NavigationCounter::write(const QString &path, const Counts &deltas)
{
    QMutexLocker writing(&m_writeMutex);
    if (m_beforeWrite)
        m_beforeWrite();
    if (addStored(path, deltas))
        return true;
    // Kept for the next write (the next count starts one) or the one on the way out.
    QMutexLocker locker(&m_pendingMutex);
    for (int i = 0; i < 3; ++i)
        m_pending[i] = sum(m_pending[i], deltas[i]);
    return false;
}

QString NavigationCounter::filePathFor(const QString &settingsFile)
{
    const QFileInfo settings(settingsFile);
    return settings.absolutePath() + QLatin1Char('/') + settings.completeBaseName() + QStringLiteral(".counts");
}

NavigationCounter::Counts NavigationCounter::readStored(const QString &path)
{
    Counts counts{};
    const LockedFile file(path, false);
    if (!file.isOpen() || !file.read(&counts))
        return Counts{};
    return counts;
}

NavigationCounter::Counts NavigationCounter::takeStored(const QString &path)
{
    Counts counts{};
    const LockedFile file(path, false);
    if (!file.isOpen() || !file.read(&counts))
        return Counts{};
    if (!isZero(counts) && !file.clear())
        return Counts{}; // they stay stored and are reported by a later start
    return counts;
}

bool NavigationCounter::addStored(const QString &path, const Counts &deltas)
{
    const LockedFile file(path, true);
    Counts counts{};
    if (!file.isOpen() || !file.read(&counts))
        return false;
    for (int i = 0; i < 3; ++i)
        counts[i] = sum(counts[i], deltas[i]);
    return file.replace(counts);
}

void NavigationCounter::setWriteDelayForTesting(int ms)
{
    m_timer.setInterval(ms > 0 ? ms : WriteDelayMs);
}

void NavigationCounter::setBeforeWriteForTesting(std::function<void()> hook)
{
    QMutexLocker writing(&m_writeMutex);
    m_beforeWrite = std::move(hook);
}
