#include "telemetry/startuptelemetry.h"

#include "app/regularfile.h"
#include "telemetry/navigationcounter.h"
#include "telemetry/telemetryconfig.h"
#include "telemetry/telemetryqueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>

#include <optional>

namespace {

// Test runs neither count nor record anything; the switches still work.
bool isTestRun()
{
    return qEnvironmentVariableIntValue("ORVEX_AUTOMATED_TEST") == 1
        || !qEnvironmentVariableIsEmpty("ORVEX_TEST_SETTINGS_DIR");
}

QString &executableFolderOverride()
{
    static QString folder;
    return folder;
}

std::optional<TelemetryConfig> &configOverride()
{
    static std::optional<TelemetryConfig> config;
    return config;
}

// The client that records and sends queued events; a child of the application object once scheduled.
QPointer<StartupTelemetry> scheduledClient;

constexpr int StartupDelayMs = 5000;

} // namespace

StartupTelemetry::StartupTelemetry(QObject *parent)
    : QObject(parent),
      m_manager(new QNetworkAccessManager(this))
{
    m_flushTimer.setSingleShot(true);
    m_startupTimer.setSingleShot(true);
    QObject::connect(&m_flushTimer, &QTimer::timeout, this, [this] { flush(); });
    QObject::connect(&m_startupTimer, &QTimer::timeout, this, [this] { recordStartup(); });
}

bool StartupTelemetry::enabled()
{
    return !developerDisabled() && QSettings().value(QStringLiteral("telemetry/startupEnabled"), true).toBool();
}

bool StartupTelemetry::developerDisabled()
{
    return QSettings(QStringLiteral("Orvex"), QStringLiteral("Telemetry"))
        .value(QStringLiteral("DeveloperDisabled"), false)
        .toBool();
}

void StartupTelemetry::setEnabled(bool on)
{
    const bool wasOn = enabled();
    QSettings settings;
    settings.setValue(QStringLiteral("telemetry/startupEnabled"), on);
    settings.sync();
    // Switches are counted in memory and the switch is looked at when they are written: what was counted
    // while statistics were on goes out now, what was counted while they were off never does.
    if (NavigationCounter *counter = NavigationCounter::existing()) {
        if (wasOn && !on)
            counter->writeSoon(false);
        else if (!wasOn && on)
            counter->discardPending();
    }
    StartupTelemetry *client = scheduledClient;
    if (!client)
        return; // no client is made here; the feedback-only one is left alone
    if (!enabled()) {
        client->stop();
        return;
    }
    if (client->m_startupRecorded)
        client->m_flushTimer.start(1000);
    else
        client->m_startupTimer.start(StartupDelayMs);
}

void StartupTelemetry::noteNavigation(NavigationKind kind)
{
    // A step between photos neither reads nor writes settings: even making a settings object writes the
    // file (and waits for the disk) when another one has changes pending. The counter writes later, on a
    // worker, and checks the switches then.
    if (isTestRun())
        return;
    if (NavigationCounter *counter = NavigationCounter::instance())
        counter->add(kind);
}

void StartupTelemetry::schedule()
{
    if (scheduledClient || isTestRun())
        return;
    scheduledClient = new StartupTelemetry(QCoreApplication::instance());
    // The switches are looked at when the start is recorded, not here.
    scheduledClient->m_startupTimer.start(StartupDelayMs);
}

StartupTelemetry *StartupTelemetry::scheduledInstance() { return scheduledClient; }

namespace {

// The client an association note goes to, scheduling it first when none runs; null in test runs and while
// statistics are off.
StartupTelemetry *associationClient()
{
    if (isTestRun() || !StartupTelemetry::enabled())
        return nullptr;
    if (!scheduledClient)
        StartupTelemetry::schedule();
    return scheduledClient;
}

} // namespace

void StartupTelemetry::noteAssociationPromptChoice(const QString &action, int selectedCount, int totalCount)
{
    if (StartupTelemetry *client = associationClient())
        client->recordAssociationChoice(action, selectedCount, totalCount);
}

void StartupTelemetry::noteAssociationResult(const QString &source, int requestedCount,
                                             const QVector<association_actions::SetResult> &results, bool fatalError)
{
    if (StartupTelemetry *client = associationClient())
        client->recordAssociationResult(source, requestedCount, results, fatalError);
}

void StartupTelemetry::recordAssociationChoice(const QString &action, int selectedCount, int totalCount)
{
    recordEvent([&] { return associationChoiceEvent(action, selectedCount, totalCount); });
}

void StartupTelemetry::recordAssociationResult(const QString &source, int requestedCount,
                                               const QVector<association_actions::SetResult> &results, bool fatalError)
{
    recordEvent([&] { return associationResultEvent(source, requestedCount, results, fatalError); });
}

void StartupTelemetry::recordEvent(const std::function<QJsonObject()> &build)
{
    if (!enabled()) {
        stop();
        return;
    }
    if (!loadConfiguration())
        return;
    // An invalid input builds an empty object, which the queue refuses.
    if (enqueueEvent(build()))
        flush();
}

void StartupTelemetry::submitFeedback(const QString &category, const QString &message, const QString &contact,
                                      std::function<void(bool)> done)
{
    if (developerDisabled() || isTestRun()) {
        if (done)
            done(false);
        return;
    }
    // Without a scheduled client, one that only ever sends feedback; its timers never run.
    static QPointer<StartupTelemetry> feedbackClient;
    StartupTelemetry *client = scheduledClient;
    if (!client) {
        if (!feedbackClient)
            feedbackClient = new StartupTelemetry(QCoreApplication::instance());
        client = feedbackClient;
    }
    client->sendFeedback(category, message, contact, std::move(done));
}

void StartupTelemetry::recordStartup()
{
    if (!enabled()) {
        stop();
        return;
    }
    if (m_startupRecorded || !loadConfiguration())
        return; // without a configuration the navigation counters keep counting for a later start
    if (enqueueEvent(QJsonDocument::fromJson(startupPayload()).object())) {
        m_startupRecorded = true;
        flush();
    }
}

void StartupTelemetry::stop()
{
    m_flushTimer.stop();
    m_startupTimer.stop();
    if (m_batchReply)
        m_batchReply->abort();
    if (m_feedbackReply && developerDisabled())
        m_feedbackReply->abort();
    // Never creates the folder, and finds nothing when a link stands in its place.
    const std::unique_ptr<telemetry_queue::Folder> folder = telemetry_queue::openQueueFolder(false);
    for (const telemetry_queue::Entry &entry : folder->entries())
        folder->remove(entry.name);
}

bool StartupTelemetry::runPendingFlush()
{
    if (!m_flushTimer.isActive())
        return false;
    m_flushTimer.stop();
    flush();
    return true;
}

bool StartupTelemetry::runPendingStartup()
{
    if (!m_startupTimer.isActive())
        return false;
    m_startupTimer.stop();
    recordStartup();
    return true;
}

void StartupTelemetry::setExecutableFolderForTesting(const QString &folder) { executableFolderOverride() = folder; }

void StartupTelemetry::setConfigForTesting(const TelemetryConfig *config)
{
    if (config)
        configOverride() = *config;
    else
        configOverride().reset();
}

bool StartupTelemetry::parseConfiguration(const QByteArray &bytes, QUrl &endpoint, QByteArray &projectKey)
{
    return telemetry_config::parse(bytes, configOverride() ? *configOverride() : TelemetryConfig::built(), endpoint,
                                   projectKey);
}

bool StartupTelemetry::readConfiguration(QUrl &endpoint, QByteArray &projectKey)
{
    const QString folder =
        executableFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : executableFolderOverride();
    // The folder may hold anything under that name: a FIFO or device must neither block nor be read.
    QByteArray bytes;
    if (!regular_file::read(telemetry_config::filePath(folder), 4096, &bytes))
        return false;
    return parseConfiguration(bytes, endpoint, projectKey);
}

bool StartupTelemetry::loadConfiguration()
{
    if (!m_endpoint.isEmpty())
        return true;
    return readConfiguration(m_endpoint, m_projectKey);
}

bool StartupTelemetry::hasIngestionHost()
{
    QUrl endpoint;
    QByteArray projectKey;
    return readConfiguration(endpoint, projectKey);
}
