#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The session that groups events used within 30 minutes of each other; process-wide, never saved.
struct TelemetrySession
{
    QString id;
    qint64 startedMs = 0;
    qint64 lastMs = 0;

    // The session id for an event built at nowMs, starting a new session when the old one lapsed.
    static QString idAt(TelemetrySession &session, qint64 nowMs);
    // The id has the version-7 form and its embedded start lies within the 24 hours up to timeMs.
    static bool validAt(const QString &id, qint64 timeMs);
    // The record the builders use.
    static TelemetrySession &current();
};

bool isCanonicalUuidV4(const QString &text);
const QStringList &knownFailureStages();
void countFailureStage(QJsonObject &stages, const QString &stage);
QString associationOutcome(int successCount, int failureCount, const QJsonObject &stages, bool fatal);
bool isSupportedTelemetryLocale(const QString &locale);
// Two to four dot-separated groups of 1 to 6 digits, the form of application and system versions.
bool isTelemetryVersion(const QString &text);
// A new random version-4 UUID, lower case, without braces.
QString newUuidV4();

bool isValidQueuedEvent(const QJsonObject &event);
bool isValidFeedbackEvent(const QJsonObject &event);
bool hasValidSession(const QJsonObject &event);
