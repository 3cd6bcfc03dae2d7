#pragma once

#include <QByteArray>
#include <QString>

// Reading a configuration file from a folder the program does not own, where anyone may have put a FIFO, a
// device or a huge file under the expected name: the file is opened without blocking and read only when it
// is a regular file of at most maxBytes. Links are followed, since users link their configuration files.
namespace regular_file {

// What identifies one version of a file: a cache keyed by it re-reads the file after any replacement or write.
struct Stamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool operator==(const Stamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs;
    }
    bool operator!=(const Stamp &other) const { return !(*this == other); }
};

// The stamp of a regular file; size -1 when the path names no regular file.
Stamp stamp(const QString &path);

// The whole content of a regular file of at most maxBytes; false (content emptied) for anything else:
// missing, unreadable, not a regular file, or larger than maxBytes. stampOut (when given) receives the
// stamp of the file that was read.
bool read(const QString &path, qint64 maxBytes, QByteArray *content, Stamp *stampOut = nullptr);
// The same for a descriptor the caller opened without blocking (relative to a folder's descriptor, say); the
// descriptor is closed. A negative descriptor reads nothing.
bool readOpened(int fd, qint64 maxBytes, QByteArray *content, Stamp *stampOut = nullptr);

} // namespace regular_file
