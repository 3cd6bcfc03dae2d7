/*
 * Builds the JSON events for program starts, file association choices and results, and feedback,
 * along with the session ids and form checks they rest on. Builders that take arguments from the
 * user interface check them first, then add their own properties to the common ones from
 * baseEvent. An empty object or byte array means that no event could be built. Building an event
 * also extends or renews the one process-wide session. The installation id and older navigation
 * counts live in QSettings, while time, system version and architecture can be overridden for
 * tests.
 */
#include "telemetry/telemetryevents.h"

#include "app/uilanguage.h"
#include "telemetry/navigationcounter.h"
#include "telemetry/startuptelemetry.h"
#include "orvexversion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QUuid>

#include <limits>

namespace {

// The build number this program reports; the restart session and the statistics share it.
constexpr int ApplicationBuild = ORVEX_BUILD_NUMBER;

// Returned by reference, so that setClockForTesting can assign through it; while the function is
// empty, telemetryNowMs reads the system clock.
std::function<qint64()> &clockOverride()
{
    static std::function<qint64()> clock;
    return clock;
}

QString &productVersionOverride()
{
    static QString value;
    return value;
}

QString &architectureOverride()
{
    static QString value;
    return value;
}

QString installationId()
{
    QSettings settings;
    QString id = settings.value(QStringLiteral("telemetry/installationId")).toString();
    // A missing or damaged id is replaced and written at once, so that later starts report the
    // same installation. A valid one is returned without touching the settings file.
    if (!isCanonicalUuidV4(id)) {
        id = newUuidV4();
        settings.setValue(QStringLiteral("telemetry/installationId"), id);
        settings.sync();
    }
    return id;
}

QString architecture()
{
    // Qt's names are mapped to the ones the events use. Others, such as arm64, pass unchanged, and
    // baseEvent then refuses those it doesn't list.
    const QString name = architectureOverride().isEmpty() ? QSysInfo::buildCpuArchitecture() : architectureOverride();
    if (name == QLatin1String("x86_64"))
        return QStringLiteral("x64");
    if (name == QLatin1String("i386"))
        return QStringLiteral("x86");
    return name;
}

QString osVersion()
{
    QString version = productVersionOverride().isEmpty() ? QSysInfo::productVersion() : productVersionOverride();
    // A version of one number gets a second group, "12" becoming "12.0", because
    // isTelemetryVersion demands at least two. Text that isn't a plain number stays as it is and
    // is left for that check to judge.
    static const QRegularExpression bare(QStringLiteral("^\\d{1,6}$"));
    if (bare.match(version).hasMatch())
        version += QStringLiteral(".0");
    return version;
}

// A missing or non-numeric value reads as 0, and a negative one is raised to 0.
int clampedCounter(QSettings &settings, const QString &key) { return qMax(0, settings.value(key, 0).toInt()); }

} // namespace

// --- sessions, identifiers, stages ---------------------------------------------------------------------

TelemetrySession &TelemetrySession::current()
{
    static TelemetrySession session;
    return session;
}

QString TelemetrySession::idAt(TelemetrySession &session, qint64 now)
{
    // A new session starts when there is none, when the clock has gone back before the last use,
    // 24 hours after the start, or after 30 minutes without an event. The bounds are the last
    // millisecond still allowed: a gap of 1799999 ms keeps the session, 1800000 ms ends it. The
    // 24-hour bound agrees with validAt, which accepts ages below 86400000 ms.
    if (session.id.isEmpty() || now < session.lastMs || now - session.startedMs > 86399999
        || now - session.lastMs > 1799999) {
        QByteArray bytes = QUuid::createUuid().toRfc4122();
        // The first six bytes take the time in milliseconds, highest byte first: i = 0 shifts by
        // 40 bits, i = 5 by none. A time of 0x0123456789ab gives an id starting 01234567-89ab. The
        // remaining bytes keep their random bits, apart from the version and variant set next.
        for (int i = 0; i < 6; ++i)
            bytes[i] = char((now >> (8 * (5 - i))) & 0xff);
        // The high four bits become version 7 and, below, the top two bits of byte 8 become binary
        // 10. That is why validAt expects a 7 in the third group and one of 8, 9, a or b at the
        // start of the fourth.
        bytes[6] = char(0x70 | (bytes[6] & 0x0f));
        bytes[8] = char(0x80 | (bytes[8] & 0x3f));
        session.id = QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toLower();
        session.startedMs = now;
    }
    // Moved forward on every call, so the 30 minutes count from the latest event and not from the
    // session's start.
    session.lastMs = now;
    return session.id;
}

bool TelemetrySession::validAt(const QString &id, qint64 timeMs)
{
    static const QRegularExpression form(
        QStringLiteral("\\A[a-f0-9]{8}-[a-f0-9]{4}-7[a-f0-9]{3}-[89ab][a-f0-9]{3}-[a-f0-9]{12}\\z"));
    if (!form.match(id).hasMatch())
        return false;
    // Reverses the packing in idAt: the first six bytes, highest first, are the session's start.
    const QByteArray bytes = QUuid(id).toRfc4122();
    qint64 embedded = 0;
    for (int i = 0; i < 6; ++i)
        embedded = (embedded << 8) | quint8(bytes.at(i));
    // Negative when the id is younger than the event, which can't belong to that session and is
    // refused.
    const qint64 age = timeMs - embedded;
    return age >= 0 && age < 86400000;
}

bool isCanonicalUuidV4(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("\\A[a-f0-9]{8}-[a-f0-9]{4}-4[a-f0-9]{3}-[89ab][a-f0-9]{3}-[a-f0-9]{12}\\z"));
    return form.match(text).hasMatch();
}

QString newUuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

qint64 telemetryNowMs() { return clockOverride() ? clockOverride()() : QDateTime::currentMSecsSinceEpoch(); }

const QStringList &knownFailureStages()
{
    static const QStringList stages{QStringLiteral("not-effective"), QStringLiteral("helper-missing"),
                                    QStringLiteral("helper-failed"), QStringLiteral("write-failed"),
                                    QStringLiteral("unavailable"),   QStringLiteral("error")};
    return stages;
}

void countFailureStage(QJsonObject &stages, const QString &stage)
{
    // Unknown stages are counted as "error", so the object's keys stay within the known list. A
    // key not there yet reads as 0 and so starts at 1.
    const QString key = knownFailureStages().contains(stage) ? stage : QStringLiteral("error");
    stages.insert(key, stages.value(key).toInt() + 1);
}

QString associationOutcome(int successCount, int failureCount, const QJsonObject &stages, bool fatal)
{
    // The order of the tests matters: a fatal error outweighs any counts, even when every item
    // succeeded.
    if (fatal)
        return QStringLiteral("error");
    if (failureCount == 0)
        return QStringLiteral("success");
    if (successCount > 0)
        return QStringLiteral("partial");
    // Reached only when nothing succeeded. Stages of {"unavailable": 3} give
    // requires_system_settings, while {"unavailable": 2, "error": 1} has two keys and gives
    // failed.
    if (stages.size() == 1 && stages.contains(QStringLiteral("unavailable")))
        return QStringLiteral("requires_system_settings");
    return QStringLiteral("failed");
}

bool isTelemetryVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,6}(?:\\.\\d{1,6}){1,3}$"));
    return pattern.match(text).hasMatch();
}

bool isSupportedTelemetryLocale(const QString &locale)
{
    // The match is exact, case and hyphen included: "en" and "en_US" both fail.
    static const QStringList locales{"zh-CN", "zh-TW", "en-US", "ja-JP", "ko-KR", "de-DE", "fr-FR", "es-ES", "pt-PT"};
    return locales.contains(locale);
}

// --- builders ---------------------------------------------------------------------------------------------

void StartupTelemetry::setClockForTesting(std::function<qint64()> clock) { clockOverride() = std::move(clock); }

void StartupTelemetry::setSystemForTesting(const QString &productVersion, const QString &cpuArchitecture)
{
    // Empty strings bring back the real system values, since osVersion and architecture take empty
    // as no override.
    productVersionOverride() = productVersion;
    architectureOverride() = cpuArchitecture;
}

QJsonObject StartupTelemetry::baseEvent(const QString &name)
{
    // The clock is read once for both session id and timestamp, so the timestamp can't fall before
    // the start embedded in the id.
    const qint64 now = telemetryNowMs();
    const QString session = TelemetrySession::idAt(TelemetrySession::current(), now);
    const QString installation = installationId();
    const QString arch = architecture();
    const QString os = osVersion();
    const QString appVersion = QCoreApplication::applicationVersion();
    // An event with a malformed version or unlisted architecture isn't built at all; callers
    // recognise this by the empty object. The session has been extended by then, and a new
    // installation id may have been stored.
    if (!isTelemetryVersion(appVersion) || !isTelemetryVersion(os)
        || !QStringList({"x64", "x86", "arm64"}).contains(arch))
        return QJsonObject();
    QSettings settings;
    const QString locale = ui_language::preferred(settings, QLocale::system().uiLanguages());

    const QJsonObject properties{
        {QStringLiteral("platform"), QStringLiteral("linux")},
        {QStringLiteral("arch"), arch},
        {QStringLiteral("app_version"), appVersion},
        {QStringLiteral("build"), ApplicationBuild},
        {QStringLiteral("os_version"), os},
        {QStringLiteral("locale"), locale},
        {QStringLiteral("channel"), QStringLiteral("stable")},
        {QStringLiteral("$session_id"), session},
        {QStringLiteral("$lib"), QStringLiteral("orvex-qt")},
        {QStringLiteral("$process_person_profile"), false},
    };
    return QJsonObject{
        {QStringLiteral("event"), name},
        {QStringLiteral("uuid"), newUuidV4()},
        {QStringLiteral("distinct_id"), installation},
        {QStringLiteral("timestamp"), QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODateWithMs)},
        {QStringLiteral("properties"), properties},
    };
}

QByteArray StartupTelemetry::startupPayload()
{
    QJsonObject event = baseEvent(QStringLiteral("app.started"));
    const QString platform = event.value(QStringLiteral("properties")).toObject().value(QStringLiteral("platform")).toString();
    // An empty base event has no platform and ends here, before the stored counts are taken or the
    // settings keys removed, so a start that can't be reported doesn't use them up.
    if (!QStringList({"macos", "windows", "linux"}).contains(platform))
        return QByteArray();
    QSettings settings;
    const QString keys[] = {QStringLiteral("telemetry/navPhoto"), QStringLiteral("telemetry/navVideo"),
                            QStringLiteral("telemetry/navLive")};
    // The counts file holds what the counter wrote since the last report (the last seconds before the
    // previous run ended included); the settings keys hold what earlier versions counted there.
    const NavigationCounter::Counts stored =
        NavigationCounter::takeStored(NavigationCounter::filePathFor(settings.fileName()));
    // The index picks the same kind in keys and in stored: 0 is photo, 1 video, 2 live. Both must
    // keep that order.
    const auto counter = [&](int i) {
        return int(qMin<qint64>(std::numeric_limits<int>::max(), clampedCounter(settings, keys[i]) + stored[i]));
    };
    const int photo = counter(0);
    const int video = counter(1);
    const int live = counter(2);
    // Widened first, because three int counts can add up to more than an int holds; the total
    // below is summed as a double for the same reason. With 3, 2 and 0 the total is 5; when all
    // are zero, no prev_nav properties are added.
    if (qint64(photo) + video + live > 0) {
        QJsonObject properties = event.value(QStringLiteral("properties")).toObject();
        properties.insert(QStringLiteral("prev_nav_photo"), photo);
        properties.insert(QStringLiteral("prev_nav_video"), video);
        properties.insert(QStringLiteral("prev_nav_live"), live);
        properties.insert(QStringLiteral("prev_nav_total"), double(photo) + video + live);
        event.insert(QStringLiteral("properties"), properties);
        // The settings file is written only while it still holds counts of an earlier version.
        bool removed = false;
        // Once in the event, the old counts must go, or the next start would add them again.
        for (const QString &key : keys) {
            if (settings.contains(key)) {
                settings.remove(key);
                removed = true;
            }
        }
        if (removed)
            settings.sync();
    }
    return QJsonDocument(event).toJson(QJsonDocument::Compact);
}

namespace {
QJsonObject withProperties(QJsonObject event, const QJsonObject &extra)
{
    // An empty event is passed on as it is; adding properties would make a failed build look like
    // an event.
    if (event.isEmpty())
        return event;
    QJsonObject properties = event.value(QStringLiteral("properties")).toObject();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        properties.insert(it.key(), it.value());
    // value() returned a copy, so the extended properties have to be put back.
    event.insert(QStringLiteral("properties"), properties);
    return event;
}
} // namespace

QJsonObject StartupTelemetry::associationChoiceEvent(const QString &action, int selectedCount, int totalCount)
{
    // Choosing set_default with nothing selected is contradictory and refused, whereas later or
    // close with 0 of 5 selected is valid. Refused arguments return before baseEvent, so they
    // don't extend the session.
    const bool valid = QStringList({"set_default", "later", "close"}).contains(action) && totalCount >= 1
                       && totalCount <= 64 && selectedCount >= 0 && selectedCount <= totalCount
                       && !(action == QLatin1String("set_default") && selectedCount == 0);
    if (!valid)
        return QJsonObject();
    return withProperties(baseEvent(QStringLiteral("association.prompt_choice")),
                          {{QStringLiteral("action"), action},
                           {QStringLiteral("selected_count"), selectedCount},
                           {QStringLiteral("total_count"), totalCount}});
}

QJsonObject StartupTelemetry::associationResultEvent(const QString &source, int requestedCount,
                                                     const QVector<association_actions::SetResult> &results,
                                                     bool fatalError)
{
    if ((source != QLatin1String("onboarding") && source != QLatin1String("settings")) || requestedCount < 1
        || requestedCount > 64 || results.size() > requestedCount)
        return QJsonObject();
    int successes = 0;
    QJsonObject stages;
    for (const association_actions::SetResult &result : results) {
        if (result.ok)
            ++successes;
        else
            countFailureStage(stages, result.stage);
    }
    // Requested items without a result count as errors, which keeps the stage counts adding up to
    // failure_count. With 5 requested and 3 results, 2 of them ok and 1 write-failed, the stages
    // are write-failed 1 and error 2, failures are 3 and the outcome is partial.
    for (int i = results.size(); i < requestedCount; ++i)
        countFailureStage(stages, QStringLiteral("error"));
    const int failures = requestedCount - successes;
    return withProperties(baseEvent(QStringLiteral("association.set_result")),
                          {{QStringLiteral("source"), source},
                           {QStringLiteral("requested_count"), requestedCount},
                           {QStringLiteral("success_count"), successes},
                           {QStringLiteral("failure_count"), failures},
                           {QStringLiteral("failure_stages"), stages},
                           {QStringLiteral("fatal_error"), fatalError},
                           {QStringLiteral("outcome"), associationOutcome(successes, failures, stages, fatalError)}});
}

QJsonObject StartupTelemetry::feedbackEvent(const QString &category, const QString &message, const QString &contact)
{
    const QString text = message.trimmed();
    const QString reach = contact.trimmed();
    // The limit of 2000 counts the message with its surrounding blanks, the limit of 128 the
    // contact without them. Both count UTF-16 units, so an emoji outside the basic plane takes
    // two.
    if (!QStringList({"bug", "suggestion", "other"}).contains(category) || text.isEmpty() || message.size() > 2000
        || reach.size() > 128)
        return QJsonObject();
    QJsonObject extra{{QStringLiteral("category"), category}, {QStringLiteral("message"), text}};
    // The contact is optional: a blank one is left out and not sent as an empty string.
    if (!reach.isEmpty())
        extra.insert(QStringLiteral("contact"), reach);
    return withProperties(baseEvent(QStringLiteral("feedback.submitted")), extra);
}
