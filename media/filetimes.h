#pragma once

#include <QDateTime>
#include <QFileInfo>

// A file's modification time in milliseconds since the epoch; -1 when the file reports none.
inline qint64 fileModifiedMs(const QFileInfo &info)
{
    const QDateTime time = info.lastModified();
    return time.isValid() ? time.toMSecsSinceEpoch() : -1;
}
