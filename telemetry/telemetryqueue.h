#pragma once

#include <QString>
#include <QVector>

// The files of the statistics queue: one event per "<uuid>.json", oldest first. Links are never followed;
// they are deleted wherever they are met.
namespace telemetry_queue {

constexpr qint64 MaximumFileBytes = 65536;
constexpr qint64 MaximumAgeMs = qint64(7) * 24 * 60 * 60 * 1000;
// Files that may stay beside a newly queued event.
constexpr int MaximumOlderFiles = 7;

struct Entry
{
    QString path;
    bool link = false;
    qint64 size = 0;
    qint64 modifiedMs = 0; // of the entry itself, not of a link's target
};

// Every "*.json" entry of the folder that is a file or a symbolic link, oldest modification first. An
// empty folder path lists nothing.
QVector<Entry> entries(const QString &folder);
// Modified more than seven days before nowMs.
bool tooOld(const Entry &entry, qint64 nowMs);

} // namespace telemetry_queue
