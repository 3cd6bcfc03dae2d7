#include "telemetry/startuptelemetry.h"

#include <QSettings>

StartupTelemetry::StartupTelemetry(QObject *parent)
    : QObject(parent)
{
}

bool StartupTelemetry::enabled()
{
    return false;
}

bool StartupTelemetry::developerDisabled()
{
    return false;
}

void StartupTelemetry::noteNavigation(NavigationKind)
{
}

void StartupTelemetry::schedule()
{
}
