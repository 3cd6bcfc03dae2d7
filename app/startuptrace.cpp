/*
 * Appends launch stages as compact JSON lines to a file named by the environment. begin() has to
 * run first: it fills the one shared State that enabled() and mark() read, and until then the path
 * is empty and a mark writes nothing.
 */
#include "app/startuptrace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace startup_trace {

State &state()
{
    static State s;
    return s;
}

void begin()
{
    State &s = state();
    s.tracePath = qEnvironmentVariable("ORVEX_STARTUP_TRACE");
    s.token = qEnvironmentVariable("ORVEX_STARTUP_TOKEN");
    s.currentMediaPath.clear();
    s.clock.start();
}

bool enabled()
{
    return !state().tracePath.isEmpty();
}

void mark(const QString &stage)
{
    const State &s = state();
    if (s.tracePath.isEmpty())
        return;
    QFile file(s.tracePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // QJsonObject keeps its keys sorted, which is the record's key order.
    QJsonObject record;
    // A clock that was never started counts as 0, because elapsed() is undefined before start().
    // JSON numbers are doubles, which hold whole milliseconds exactly up to 2^53.
    record.insert(QStringLiteral("elapsed_ms"), double(s.clock.isValid() ? s.clock.elapsed() : 0));
    record.insert(QStringLiteral("path"), s.currentMediaPath);
    record.insert(QStringLiteral("pid"), double(QCoreApplication::applicationPid()));
    record.insert(QStringLiteral("stage"), stage);
    record.insert(QStringLiteral("timestamp_ms"), double(QDateTime::currentMSecsSinceEpoch()));
    record.insert(QStringLiteral("token"), s.token);
    QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact);
    line.append('\n');
    file.write(line);
    file.close();
}

} // namespace startup_trace
