#include "telemetry/startuptelemetry.h"

#include "telemetry/telemetryconfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include <optional>

namespace {

// Test runs neither count nor record anything; the switches still work.
bool isTestRun()
{
    return qEnvironmentVariableIntValue("ORVEX_AUTOMATED_TEST") == 1
        || !qEnvironmentVariableIsEmpty("ORVEX_TEST_SETTINGS_DIR");
}

QString navigationKey(StartupTelemetry::NavigationKind kind)
{
    switch (kind) {
    case StartupTelemetry::Photo:
        return QStringLiteral("telemetry/navPhoto");
    case StartupTelemetry::Video:
        return QStringLiteral("telemetry/navVideo");
    default:
        return QStringLiteral("telemetry/navLive");
    }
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

} // namespace

StartupTelemetry::StartupTelemetry(QObject *parent)
    : QObject(parent)
{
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

void StartupTelemetry::noteNavigation(NavigationKind kind)
{
    if (isTestRun() || !enabled())
        return;
    QSettings settings;
    const QString key = navigationKey(kind);
    settings.setValue(key, settings.value(key, 0).toInt() + 1);
    settings.sync();
}

void StartupTelemetry::schedule()
{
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

bool StartupTelemetry::loadConfiguration()
{
    if (!m_endpoint.isEmpty())
        return true;
    const QString folder =
        executableFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : executableFolderOverride();
    QFile file(telemetry_config::filePath(folder));
    if (file.size() > 4096 || !file.open(QIODevice::ReadOnly))
        return false;
    return parseConfiguration(file.read(4097), m_endpoint, m_projectKey);
}
