/*
 * Decides whether a configuration file may be used and yields the batch address and project key it
 * names. The build options give the allowed hosts and key prefix, and parse holds the file's bytes
 * against them, so a file can pick among permitted hosts but not add one.
 */
#include "telemetry/telemetryconfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#ifndef ORVEX_TELEMETRY_US_HOST
#define ORVEX_TELEMETRY_US_HOST ""
#endif
#ifndef ORVEX_TELEMETRY_EU_HOST
#define ORVEX_TELEMETRY_EU_HOST ""
#endif
#ifndef ORVEX_TELEMETRY_KEY_PREFIX
#define ORVEX_TELEMETRY_KEY_PREFIX ""
#endif

namespace {
constexpr int MaximumFileBytes = 4096;

bool validPrefix(const QString &prefix)
{
    // \A and \z pin the whole string, whereas $ would also accept a trailing newline.
    static const QRegularExpression form(QStringLiteral("\\A[a-z]{3}_\\z"));
    return form.match(prefix).hasMatch();
}
} // namespace

TelemetryConfig TelemetryConfig::built()
{
    TelemetryConfig config;
    for (const char *host : {ORVEX_TELEMETRY_US_HOST, ORVEX_TELEMETRY_EU_HOST}) {
        // An option left empty is skipped, so the list never holds an empty host.
        if (*host)
            config.allowedHosts.append(QString::fromUtf8(host));
    }
    config.keyPrefix = QString::fromUtf8(ORVEX_TELEMETRY_KEY_PREFIX);
    return config;
}

namespace telemetry_config {

bool parse(const QByteArray &bytes, const TelemetryConfig &config, QUrl &endpoint, QByteArray &projectKey)
{
    if (bytes.size() > MaximumFileBytes)
        return false;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QString host = object.value(QStringLiteral("host")).toString();
    const QString key = object.value(QStringLiteral("project_key")).toString();
    static const QRegularExpression keyTail(QStringLiteral("\\A[A-Za-z0-9_-]{16,252}\\z"));
    // Bytes that aren't a JSON object give an empty one, which fails the size test here. Exactly
    // three members are required, so an extra member rejects the file as surely as a missing one.
    if (object.size() != 3 || object.value(QStringLiteral("provider")) != QJsonValue(QStringLiteral("posthog")))
        return false;
    if (host.isEmpty() || !config.allowedHosts.contains(host))
        return false;
    // Without a well-formed prefix (a default build has none) no key can be right.
    if (!validPrefix(config.keyPrefix) || !key.startsWith(config.keyPrefix)
        || !keyTail.match(key.mid(config.keyPrefix.size())).hasMatch())
        return false;
    endpoint = QUrl(host + QStringLiteral("/batch/"), QUrl::TolerantMode);
    projectKey = key.toUtf8();
    return true;
}

QString filePath(const QString &executableFolder)
{
    // In a macOS bundle the file lies beside the executable's folder: /A.app/Contents/MacOS leads
    // to /A.app/Contents/MacOS/../Resources/telemetry.json.
    if (executableFolder.endsWith(QLatin1String("/Contents/MacOS")))
        return executableFolder + QStringLiteral("/../Resources/telemetry.json");
    return executableFolder + QStringLiteral("/telemetry.json");
}

} // namespace telemetry_config
