#include "telemetry/telemetryevents.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>

// The schema every event must pass before it is queued, again before it is sent, and for feedback. The
// rules repeat the builders' checks so that nothing malformed or foreign leaves the machine.

namespace {

const QStringList &commonKeys()
{
    static const QStringList keys{"platform", "arch", "app_version", "build", "os_version", "locale", "channel",
                                  "$session_id", "$lib", "$process_person_profile"};
    return keys;
}

QString text(const QJsonObject &object, const char *key) { return object.value(QLatin1String(key)).toString(); }

bool isIntegral(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number >= std::numeric_limits<int>::min()
           && number <= std::numeric_limits<int>::max() && number == double(int(number));
}

bool intIn(const QJsonValue &value, int low, int high)
{
    return isIntegral(value) && value.toInt() >= low && value.toInt() <= high;
}

bool shortString(const QJsonValue &value)
{
    return value.isString() && !value.toString().isEmpty() && value.toString().size() <= 64;
}

bool validTimestamp(const QJsonObject &event)
{
    return QDateTime::fromString(text(event, "timestamp"), Qt::ISODateWithMs).isValid();
}

bool validChoice(const QJsonObject &p)
{
    const QString action = text(p, "action");
    const QJsonValue selected = p.value(QStringLiteral("selected_count"));
    const QJsonValue total = p.value(QStringLiteral("total_count"));
    if (!QStringList({"set_default", "later", "close"}).contains(action) || !isIntegral(selected)
        || !isIntegral(total))
        return false;
    return total.toInt() >= 1 && total.toInt() <= 64 && selected.toInt() >= 0 && selected.toInt() <= total.toInt()
           && !(action == QLatin1String("set_default") && selected.toInt() == 0);
}

bool validResult(const QJsonObject &p)
{
    const QString source = text(p, "source");
    if ((source != QLatin1String("onboarding") && source != QLatin1String("settings"))
        || !p.value(QStringLiteral("fatal_error")).isBool() || !p.value(QStringLiteral("failure_stages")).isObject())
        return false;
    const QJsonValue requested = p.value(QStringLiteral("requested_count"));
    const QJsonValue success = p.value(QStringLiteral("success_count"));
    const QJsonValue failure = p.value(QStringLiteral("failure_count"));
    if (!intIn(requested, 0, 64) || !intIn(success, 0, 64) || !intIn(failure, 0, 64) || requested.toInt() < 1
        || requested.toInt() != success.toInt() + failure.toInt())
        return false;
    const QJsonObject stages = p.value(QStringLiteral("failure_stages")).toObject();
    int sum = 0;
    for (auto it = stages.begin(); it != stages.end(); ++it) {
        if (!knownFailureStages().contains(it.key()) || !intIn(it.value(), 1, 64))
            return false;
        sum += it.value().toInt();
    }
    const bool fatal = p.value(QStringLiteral("fatal_error")).toBool();
    return sum == failure.toInt()
           && text(p, "outcome") == associationOutcome(success.toInt(), failure.toInt(), stages, fatal);
}

bool validNavigation(const QJsonObject &p)
{
    double sum = 0;
    for (const char *key : {"prev_nav_photo", "prev_nav_video", "prev_nav_live"}) {
        const QJsonValue value = p.value(QLatin1String(key));
        if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() > 100000000)
            return false;
        sum += value.toDouble();
    }
    const QJsonValue total = p.value(QStringLiteral("prev_nav_total"));
    return total.isDouble() && total.toDouble() == sum;
}

} // namespace

bool hasValidSession(const QJsonObject &event)
{
    const QString id = event.value(QStringLiteral("properties")).toObject().value(QStringLiteral("$session_id")).toString();
    if (isCanonicalUuidV4(id))
        return true;
    const QDateTime time = QDateTime::fromString(text(event, "timestamp"), Qt::ISODateWithMs);
    return TelemetrySession::validAt(id, time.toMSecsSinceEpoch());
}

bool isValidQueuedEvent(const QJsonObject &event)
{
    if (event.size() != 5)
        return false;
    const QString name = text(event, "event");
    const bool choice = name == QLatin1String("association.prompt_choice");
    const bool result = name == QLatin1String("association.set_result");
    const bool started = name == QLatin1String("app.started");
    if (!event.value(QStringLiteral("event")).isString() || !(choice || result || started))
        return false;
    if (!isCanonicalUuidV4(text(event, "uuid")) || !isCanonicalUuidV4(text(event, "distinct_id"))
        || !validTimestamp(event) || !event.value(QStringLiteral("properties")).isObject())
        return false;

    const QJsonObject p = event.value(QStringLiteral("properties")).toObject();
    QStringList required = commonKeys();
    if (choice)
        required << "action" << "selected_count" << "total_count";
    if (result)
        required << "source" << "requested_count" << "success_count" << "failure_count" << "failure_stages"
                 << "outcome" << "fatal_error";
    static const QStringList navigation{"prev_nav_total", "prev_nav_photo", "prev_nav_video", "prev_nav_live"};
    for (const QString &key : p.keys()) {
        const bool optional = started && (navigation.contains(key) || key == QLatin1String("$geoip_disable"));
        if (!required.contains(key) && !optional)
            return false;
    }
    for (const QString &key : qAsConst(required)) {
        if (!p.contains(key))
            return false;
    }
    const int navigationKeys = int(std::count_if(navigation.begin(), navigation.end(),
                                                 [&p](const QString &key) { return p.contains(key); }));
    if (started && navigationKeys != 0 && navigationKeys != 4)
        return false;
    if (p.contains(QStringLiteral("$geoip_disable")) && p.value(QStringLiteral("$geoip_disable")) != QJsonValue(true))
        return false;

    for (const char *key : {"platform", "arch", "app_version", "os_version", "locale", "channel"}) {
        if (!shortString(p.value(QLatin1String(key))))
            return false;
    }
    if (!QStringList({"macos", "windows", "linux"}).contains(text(p, "platform"))
        || !QStringList({"x64", "x86", "arm64"}).contains(text(p, "arch"))
        || !isSupportedTelemetryLocale(text(p, "locale")) || !p.value(QStringLiteral("build")).isDouble()
        || p.value(QStringLiteral("build")).toInt() < 1)
        return false;
    if (choice && !validChoice(p))
        return false;
    if (result && !validResult(p))
        return false;
    if (started && navigationKeys == 4 && !validNavigation(p))
        return false;
    return p.value(QStringLiteral("$process_person_profile")) == QJsonValue(false)
           && p.value(QStringLiteral("$lib")) == QJsonValue(QStringLiteral("orvex-qt")) && hasValidSession(event);
}

bool isValidFeedbackEvent(const QJsonObject &event)
{
    if (event.size() != 5 || event.value(QStringLiteral("event")) != QJsonValue(QStringLiteral("feedback.submitted")))
        return false;
    const QString uuid = text(event, "uuid");
    const QString distinct = text(event, "distinct_id");
    if (!isCanonicalUuidV4(uuid) || !isCanonicalUuidV4(distinct) || uuid == distinct || !validTimestamp(event)
        || !event.value(QStringLiteral("properties")).isObject())
        return false;
    const QJsonObject p = event.value(QStringLiteral("properties")).toObject();
    QStringList required = commonKeys();
    required << "category" << "message";
    for (const QString &key : p.keys()) {
        if (!required.contains(key) && key != QLatin1String("contact"))
            return false;
    }
    for (const QString &key : qAsConst(required)) {
        if (!p.contains(key))
            return false;
    }
    const QJsonValue message = p.value(QStringLiteral("message"));
    const QJsonValue channel = p.value(QStringLiteral("channel"));
    if (!QStringList({"bug", "suggestion", "other"}).contains(text(p, "category")) || !message.isString()
        || message.toString().trimmed().isEmpty() || message.toString().size() > 2000)
        return false;
    if (p.contains(QStringLiteral("contact"))
        && (!p.value(QStringLiteral("contact")).isString() || p.value(QStringLiteral("contact")).toString().size() > 128))
        return false;
    if (!isSupportedTelemetryLocale(text(p, "locale")) || !shortString(channel)
        || !QStringList({"macos", "windows", "linux"}).contains(text(p, "platform"))
        || !QStringList({"x64", "x86", "arm64"}).contains(text(p, "arch")))
        return false;
    const QJsonValue appVersion = p.value(QStringLiteral("app_version"));
    const QJsonValue os = p.value(QStringLiteral("os_version"));
    if (!appVersion.isString() || !isTelemetryVersion(appVersion.toString()) || !os.isString()
        || !isTelemetryVersion(os.toString())
        || !p.value(QStringLiteral("build")).isDouble() || p.value(QStringLiteral("build")).toInt() < 1)
        return false;
    return p.value(QStringLiteral("$process_person_profile")) == QJsonValue(false)
           && p.value(QStringLiteral("$lib")) == QJsonValue(QStringLiteral("orvex-qt")) && hasValidSession(event);
}
