#pragma once

// What the tests of the update user interface share (header only: it brings the update service in, which not
// every program that links the test support has): isolated stores, the loopback feed server, the service's own
// timers held off so that only the test drives it, and whole-file reads and writes.

#include "support/updateserver.h"
#include "updates/updateservice.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace updateuitest {

// Isolates the stores in base, starts the trusted loopback server and keeps the service's start-up, report
// and schedule timers from firing during a test.
inline bool startQuietUpdateTest(const QString &base, HttpsServer *server, QString *error)
{
    updateserver::isolate(base);
    updates::UpdateService::Timings timings;
    timings.reportMs = 3600000;
    timings.startupMs = 3600000;
    timings.tickMs = 3600000;
    updates::UpdateService::setTimingsForTesting(timings);
    return updateserver::startServer(server, base, error);
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace updateuitest
