/*
 * Decides whether a file still has the bytes it was decoded from, trying the cheap stamp first and
 * the content only when the stamp has moved. Reading brackets the bytes between two stamps, so a
 * version never mixes two states of a file. The later checks start from such a version and may
 * refresh its stamp in place, which keeps the next check to a stat.
 */
#include "app/documentversion.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

namespace document_version {

namespace {

QString fileBehind(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The stamp of the file a descriptor read, against the stamp the path gives: the same file, unchanged.
bool sameFile(const regular_file::Stamp &read, const regular_file::Stamp &named)
{
    return read.device == named.device && read.inode == named.inode && read.size == named.size
        && read.modifiedNs == named.modifiedNs && read.changedNs == named.changedNs;
}

} // namespace

Version read(const QString &path, qint64 maxBytes)
{
    Version version;
    const regular_file::Stamp before = regular_file::documentStamp(path);
    if (before.size < 0)
        return version;
    const QString file = fileBehind(path);
    // A larger file skips this block and returns with its stamp but no content: with a limit of
    // 10, a 12-byte file is known, yet hasContent() is false.
    if (before.size <= maxBytes) {
        QByteArray content;
        regular_file::Stamp readStamp;
        if (!regular_file::read(path, maxBytes, &content, &readStamp) || !sameFile(readStamp, before))
            return version;
        version.content = content;
    }
    // The second stamp catches a change after the first one, also for a file too large to be read
    // here.
    if (regular_file::documentStamp(path) != before)
        return Version();
    version.stamp = before;
    version.file = file;
    return version;
}

bool unchanged(const QString &path, const Version &version)
{
    return version.isKnown() && regular_file::documentStamp(path) == version.stamp;
}

bool holds(const QString &path, Version *version)
{
    if (!version || !version->isKnown())
        return false;
    const regular_file::Stamp now = regular_file::documentStamp(path);
    if (now.size < 0)
        return false;
    if (now == version->stamp)
        return true;
    if (!version->hasContent() || now.size != version->stamp.size)
        return false;
    // The limit is the old size, so a file that has grown meanwhile comes back without content and
    // does not match.
    const Version onDisk = read(path, version->content.size());
    if (!onDisk.hasContent() || onDisk.content != version->content)
        return false;
    version->stamp = onDisk.stamp;
    version->file = onDisk.file;
    return true;
}

bool holdsWaiting(const QString &path, Version *version)
{
    if (!version || !version->isKnown())
        return false;
    // Only another stamp of the same size, with the bytes at hand, needs the file read; the rest is a stat.
    const regular_file::Stamp now = regular_file::documentStamp(path);
    if (now == version->stamp || !version->hasContent() || now.size != version->stamp.size)
        return holds(path, version);
    QFutureWatcher<QPair<bool, Version>> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // The worker gets its own copy, so it never touches the caller's version from another thread.
    const Version asked = *version;
    watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path, asked] {
        Version copy = asked;
        const bool same = holds(path, &copy);
        return qMakePair(same, copy);
    }));
    // Other handlers run inside this loop, so the caller must keep `version` alive until it
    // returns.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
    const QPair<bool, Version> answer = watcher.result();
    // On a mismatch the caller's version keeps its old stamp and bytes.
    if (answer.first)
        *version = answer.second;
    return answer.first;
}

Version written(const QByteArray &content, const regular_file::Stamp &stamp, const QString &file)
{
    Version version;
    version.stamp = stamp;
    version.content = content;
    version.file = file;
    return version;
}

} // namespace document_version
