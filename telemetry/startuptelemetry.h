#pragma once

#include "associations/associationactions.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <functional>

struct TelemetryConfig;

// The process-wide start-up statistics client: the switches, the navigation counter, the configuration
// file, the event builders and the schema checks. The queue and its delivery are not built yet, so
// scheduling does nothing so far.
class StartupTelemetry : public QObject
{
public:
    enum NavigationKind : int { Photo = 0, Video = 1, Live = 2 };

    explicit StartupTelemetry(QObject *parent = nullptr);

    // True when the developer switch is off and the user switch ("telemetry/startupEnabled", default on) is on.
    static bool enabled();
    // The developer switch of the separate "Orvex"/"Telemetry" store; nothing in the program writes it.
    static bool developerDisabled();
    // Counts one switch of the shown medium, except in test runs and while statistics are off.
    static void noteNavigation(NavigationKind kind);
    // Creates the client once per run; nothing is recorded or sent yet, so it does nothing so far.
    static void schedule();

    // True when the client has a usable endpoint, loading "telemetry.json" the first time it succeeds.
    bool loadConfiguration();
    QUrl endpoint() const { return m_endpoint; }
    QByteArray projectKey() const { return m_projectKey; }
    // Checks a configuration file against this build's allowed hosts and key prefix.
    static bool parseConfiguration(const QByteArray &bytes, QUrl &endpoint, QByteArray &projectKey);

    // The event builders; each gives an empty object (or empty bytes) when an input or the environment
    // fails its check.
    static QJsonObject baseEvent(const QString &name);
    static QByteArray startupPayload();
    static QJsonObject associationChoiceEvent(const QString &action, int selectedCount, int totalCount);
    static QJsonObject associationResultEvent(const QString &source, int requestedCount,
                                              const QVector<association_actions::SetResult> &results,
                                              bool fatalError);
    static QJsonObject feedbackEvent(const QString &category, const QString &message, const QString &contact);

    // Seams for tests: the folder the configuration is looked for from, the clock in milliseconds since the
    // epoch, and the system's version and architecture names. Empty values restore the real ones.
    static void setExecutableFolderForTesting(const QString &folder);
    static void setClockForTesting(std::function<qint64()> clock);
    static void setSystemForTesting(const QString &productVersion, const QString &cpuArchitecture);
    // The allowed hosts and key prefix in place of this build's; null restores them.
    static void setConfigForTesting(const TelemetryConfig *config);

private:
    QUrl m_endpoint;
    QByteArray m_projectKey;
};
