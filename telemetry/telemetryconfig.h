#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// Which analytics project a "telemetry.json" may name. The vendor's ingestion hosts and the prefix of its
// public project keys are build options that are empty by default: a default build accepts no
// configuration file and so never sends anything.
struct TelemetryConfig
{
    QStringList allowedHosts; // whole base URLs, "https://" and the host name only
    QString keyPrefix;        // the four characters every public project key starts with

    // The values this build was configured with.
    static TelemetryConfig built();
};

namespace telemetry_config {
// Checks the bytes of a configuration file against the allowed hosts and the key form; only on success
// are endpoint and key written.
bool parse(const QByteArray &bytes, const TelemetryConfig &config, QUrl &endpoint, QByteArray &projectKey);
// The file's path for a program whose executable lies in the given folder.
QString filePath(const QString &executableFolder);
} // namespace telemetry_config
