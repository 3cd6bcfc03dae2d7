#pragma once

#include "telemetry/associationresult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
struct TelemetryConfig;

// The process-wide start-up statistics client: the switches, the navigation counts, the configuration
// file, the event builders and schema checks, the on-disk queue and its delivery, and feedback.
class StartupTelemetry : public QObject
{
public:
    enum NavigationKind : int { Photo = 0, Video = 1, Live = 2 };

    explicit StartupTelemetry(QObject *parent = nullptr);

    // True when the developer switch is off and the user switch ("telemetry/startupEnabled", default on) is on.
    static bool enabled();
    // The developer switch of the separate "Orvex"/"Telemetry" store; nothing in the program writes it.
    static bool developerDisabled();
    // Stores the user switch; a scheduled client starts again (or stops and empties its queue) at once.
    static void setEnabled(bool on);
    // Counts one switch of the shown medium, except in test runs and while statistics are off. In memory
    // only: the count reaches the disk a few seconds later, off the GUI thread (NavigationCounter).
    static void noteNavigation(NavigationKind kind);
    // Creates the scheduled client once per run (never in a test run) and records the start 5 s later.
    static void schedule();
    // The client schedule() created; null before, and in test runs.
    static StartupTelemetry *scheduledInstance();
    // The first-run association prompt's choice ("set_default", "later" or "close") and a default-application
    // change's outcome ("onboarding" or "settings"); queued and sent by the scheduled client, nothing in test
    // runs or while statistics are off.
    static void noteAssociationPromptChoice(const QString &action, int selectedCount, int totalCount);
    static void noteAssociationResult(const QString &source, int requestedCount,
                                      const QVector<association_actions::SetResult> &results, bool fatalError);
    // Sends the user's feedback through the scheduled client, or a feedback-only one when none runs; the user
    // switch is not consulted. done (when set) gets the outcome exactly once, at once (false) while the
    // developer switch is on, in a test run, or when nothing can be sent.
    static void submitFeedback(const QString &category, const QString &message, const QString &contact,
                               std::function<void(bool)> done);

    // Queues this run's "app.started" event once and sends it; stops the client while statistics are off.
    void recordStartup();
    // Queue and send one association event; stop the client while statistics are off.
    void recordAssociationChoice(const QString &action, int selectedCount, int totalCount);
    void recordAssociationResult(const QString &source, int requestedCount,
                                 const QVector<association_actions::SetResult> &results, bool fatalError);
    // Stops the timers and the batch request and empties the queue; used while statistics are off.
    void stop();

    // True when the client has a usable endpoint, loading "telemetry.json" the first time it succeeds.
    bool loadConfiguration();
    // Whether this copy has anywhere to send to: the build allows an ingestion host and its "telemetry.json"
    // names one. A build without a host never sends statistics or feedback, whatever the user does.
    static bool hasIngestionHost();
    QUrl endpoint() const { return m_endpoint; }
    QByteArray projectKey() const { return m_projectKey; }
    // Checks a configuration file against this build's allowed hosts and key prefix.
    static bool parseConfiguration(const QByteArray &bytes, QUrl &endpoint, QByteArray &projectKey);

    // The queue folder; empty when the system names no local data location.
    QString directory() const;
    // Writes a valid event into the queue (at most eight files right after); true when it was written.
    bool enqueueEvent(const QJsonObject &event);
    // Sends the oldest valid queued event when no batch request is in flight and retries remain.
    void flush();
    // Sends one feedback event directly; done (when set) gets the outcome exactly once, at once when
    // nothing can be sent.
    void sendFeedback(const QString &category, const QString &message, const QString &contact,
                      std::function<void(bool)> done);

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
    // epoch (events, sessions and the queue's age limit), and the system's version and architecture names.
    // Empty values restore the real ones.
    static void setExecutableFolderForTesting(const QString &folder);
    static void setClockForTesting(std::function<qint64()> clock);
    static void setSystemForTesting(const QString &productVersion, const QString &cpuArchitecture);
    // The allowed hosts and key prefix in place of this build's; null restores them.
    static void setConfigForTesting(const TelemetryConfig *config);
    // How long a request may run before it is aborted; 0 restores the 10 s.
    static void setReplyTimeoutForTesting(int ms);
    // The delay the next flush or the start-up record is waiting for, -1 when none is pending; and running
    // that pending step now, as if its delay had passed (false when none was pending). Tests never wait
    // out the retry delays.
    int pendingFlushDelay() const { return m_flushTimer.isActive() ? m_flushTimer.interval() : -1; }
    bool runPendingFlush();
    int pendingStartupDelay() const { return m_startupTimer.isActive() ? m_startupTimer.interval() : -1; }
    bool runPendingStartup();
    int sendAttempts() const { return m_sendAttempts; }
    bool batchInFlight() const { return m_batchReply != nullptr; }

private:
    // Reads and checks "telemetry.json" beside the executable; only on success are endpoint and key written.
    static bool readConfiguration(QUrl &endpoint, QByteArray &projectKey);
    // The steps every recorded event takes: the switch, the configuration, then the event built and queued.
    void recordEvent(const std::function<QJsonObject()> &build);
    // Builds and posts the batch request for one event, with the reply limits set.
    QNetworkReply *post(const QJsonObject &event);
    // name: the queue file the request carries.
    void batchFinished(QNetworkReply *reply, const QString &name);

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_batchReply = nullptr;
    QNetworkReply *m_feedbackReply = nullptr;
    QTimer m_flushTimer;
    QTimer m_startupTimer;
    QUrl m_endpoint;
    QByteArray m_projectKey;
    bool m_startupRecorded = false;
    int m_sendAttempts = 0;
};
