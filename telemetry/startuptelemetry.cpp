#include "telemetry/startuptelemetry.h"

#include <QSettings>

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
