#pragma once

#include <QObject>

// The process-wide start-up statistics client. Only the parts the viewer window and the program entry call
// exist so far: the switches, the navigation counter and scheduling, which does nothing yet.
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
};
