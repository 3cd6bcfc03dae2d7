#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// The files of the statistics queue: one event per "<uuid>.json", oldest first. The queue folder is reached
// through descriptors: neither it nor the folders the program makes above it are followed when they are
// symbolic links, and every file is listed, read, written and removed relative to the opened folder, so a
// link put in place of a folder can never turn the queue's clean-up onto someone else's files.
namespace telemetry_queue {

constexpr qint64 MaximumFileBytes = 65536;
constexpr qint64 MaximumAgeMs = qint64(7) * 24 * 60 * 60 * 1000;
// Files that may stay beside a newly queued event.
constexpr int MaximumOlderFiles = 7;

struct Entry
{
    QString name;
    bool link = false;
    qint64 size = 0;
    qint64 modifiedMs = 0; // of the entry itself, not of a link's target
};

// Modified more than seven days before nowMs.
bool tooOld(const Entry &entry, qint64 nowMs);

class Folder
{
public:
    // Opens base/components[0]/…/components[n-1]. The base is the user's own data folder and may be a link;
    // each component must be a real folder. With create, missing components are made (the last one with
    // mode 0700, set on the new folder's descriptor); an existing folder's mode is never changed.
    Folder(const QString &base, const QStringList &components, bool create);
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Every "*.json" entry that is a regular file or a symbolic link, oldest modification first.
    QVector<Entry> entries() const;
    bool remove(const QString &name) const;
    // The content of a regular file of at most maxBytes (never a link, FIFO or device); false otherwise.
    bool read(const QString &name, qint64 maxBytes, QByteArray *content) const;
    // Writes a new file with mode 0600 under a temporary name and renames it into place once every byte
    // was written; nothing is left behind on failure.
    bool write(const QString &name, const QByteArray &content) const;

private:
    int m_fd = -1;
};

// The queue folder of this program ("startup-statistics-posthog" in its local data folder); with create,
// made when missing. Check isOpen: a link, a file or an unusable place in its stead leaves it closed.
std::unique_ptr<Folder> openQueueFolder(bool create);

} // namespace telemetry_queue
