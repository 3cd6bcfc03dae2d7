#pragma once

#include <QByteArray>
#include <QString>

// Reading a configuration file from a folder the program does not own, where anyone may have put a FIFO, a
// device or a huge file under the expected name: the file is opened without blocking and read only when it
// is a regular file of at most maxBytes. Links are followed, since users link their configuration files.
namespace regular_file {

// What identifies one version of a file: a cache keyed by it re-reads the file after any replacement or write.
// The change time is part of it: a rewrite of the same size that puts the old modification time back (as
// copying tools that keep times do) still moves it, and no program can set it.
struct Stamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    // The symbolic link the path is, when the stamp was taken through one (documentStamp); 0 for none.
    quint64 linkInode = 0;
    bool operator==(const Stamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs
            && changedNs == other.changedNs && linkInode == other.linkInode;
    }
    bool operator!=(const Stamp &other) const { return !(*this == other); }
};

// The stamp of a regular file; size -1 when the path names no regular file. Links are followed.
Stamp stamp(const QString &path);

// The stamp of the document a viewer or editor shows at path, for telling whether the file there is still
// the version that was read. The path itself is looked at first: when it is a symbolic link, the stamp holds
// the link's own identity besides the stamp of the file it names, so a file replaced by a link (whose write
// would land in another file) differs, and a document opened through a link still sees its file rewritten.
// size -1 when the path names no regular file, through a link or not.
Stamp documentStamp(const QString &path);

// The stamp of the regular file an open descriptor names, wherever it lies now; size -1 for anything else.
Stamp stampOf(int fd);

// The whole content of a regular file of at most maxBytes; false (content emptied) for anything else:
// missing, unreadable, not a regular file, or larger than maxBytes. stampOut (when given) receives the
// stamp of the file that was read.
bool read(const QString &path, qint64 maxBytes, QByteArray *content, Stamp *stampOut = nullptr);
// The same for a descriptor the caller opened without blocking (relative to a folder's descriptor, say); the
// descriptor is closed. A negative descriptor reads nothing.
bool readOpened(int fd, qint64 maxBytes, QByteArray *content, Stamp *stampOut = nullptr);

} // namespace regular_file
