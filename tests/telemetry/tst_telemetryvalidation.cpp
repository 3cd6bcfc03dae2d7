/*
 * Checks the two telemetry validators, isValidQueuedEvent and isValidFeedbackEvent, against events
 * from the real builders. Each row names a JSON path, a value and a verdict; the test builds a
 * fresh event with built(), applies that one change with changed() and compares the validator's
 * answer. initTestCase has to run first, because it points QSettings at a temporary folder and
 * pins the clock and system values. Rows share no event, only those settings.
 */
#include "telemetry/startuptelemetry.h"
#include "telemetry/telemetryevents.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>

namespace {
const qint64 Start = 1735689600000; // 2025-01-01T00:00:00Z

// A session id that began `before` ms before Start.
QString sessionStartedBefore(qint64 before)
{
    // A new session for each call, so nothing carries over from an earlier row. A negative
    // `before` gives a session later than Start: -1 asks for Start + 1.
    TelemetrySession session;
    return TelemetrySession::idAt(session, Start - before);
}

// Sets (or, with an invalid value, removes) one member; "properties.x" reaches into the properties.
QJsonObject changed(QJsonObject event, const QString &path, const QJsonValue &value)
{
    // Undefined is the mark for removal. A JSON null is a different value and would be inserted.
    const bool remove = value.isUndefined();
    if (path.startsWith(QLatin1String("properties."))) {
        // toObject() returns a copy, so the edit reaches the event only through the insert that
        // ends this branch.
        QJsonObject p = event.value(QStringLiteral("properties")).toObject();
        // 11 is the length of "properties.", so "properties.build" leaves "build".
        const QString key = path.mid(11);
        if (remove)
            p.remove(key);
        else
            p.insert(key, value);
        event.insert(QStringLiteral("properties"), p);
    } else if (!path.isEmpty()) {
        if (remove)
            event.remove(path);
        else
            event.insert(path, value);
    }
    return event;
}

// The brackets let a bare value such as 1 or "ios" parse, since a QJsonDocument holds an array or
// an object. Text that does not parse gives an empty array, whose at(0) is Undefined, and
// changed() would then remove the member.
QJsonValue json(const char *text) { return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0); }
} // namespace

// One row per rule of the two validators, each a change to an event the builders made.
class TelemetryValidationTest : public QObject
{
    Q_OBJECT

private:
    std::optional<QTemporaryDir> m_dir;

    // Returns the unchanged event for a row's kind. A kind that matches none of the three tests
    // ends in the start-up branch, so a misspelt kind gives a start-up event and no error.
    QJsonObject built(const QString &kind)
    {
        if (kind == QLatin1String("choice"))
            return StartupTelemetry::associationChoiceEvent(QStringLiteral("set_default"), 2, 21);
        if (kind == QLatin1String("result")) {
            // One success and two failures with different stages. The rows that alter the outcome
            // or the failure stages depend on this mix.
            QVector<association_actions::SetResult> results(3);
            results[0].ok = true;
            results[1].stage = QStringLiteral("not-effective");
            results[2].stage = QStringLiteral("unavailable");
            return StartupTelemetry::associationResultEvent(QStringLiteral("settings"), 3, results, false);
        }
        if (kind == QLatin1String("feedback"))
            return StartupTelemetry::feedbackEvent(QStringLiteral("bug"), QStringLiteral("It broke"), QString());
        // Written for each start-up event, 0 included, so that the 2 of an earlier row does not
        // stay behind. It comes before startupPayload() so that the payload can pick it up; the
        // navigation total is then 2, and the row that sets 3 is one too high.
        QSettings().setValue(QStringLiteral("telemetry/navPhoto"), kind == QLatin1String("started+nav") ? 2 : 0);
        return QJsonDocument::fromJson(StartupTelemetry::startupPayload()).object();
    }

private slots:
    // The format, path and names must be set before the first QSettings() is built, because a
    // default-constructed QSettings takes its file from them.
    void initTestCase()
    {
        QVERIFY(m_dir.emplace().isValid());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // Keeps default-constructed settings out of the user's own. It reaches them only because
        // the line above makes INI the default format.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
        // The version has to be numeric for the feedback event: its validator refuses free text
        // such as "dev".
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.24"));
        StartupTelemetry::setClockForTesting([] { return Start; });
        StartupTelemetry::setSystemForTesting(QStringLiteral("12"), QStringLiteral("x86_64"));
    }

    void queued_data()
    {
        QTest::addColumn<QString>("kind"); // choice, result, started, started+nav
        QTest::addColumn<QString>("path"); // empty = unchanged
        QTest::addColumn<QJsonValue>("value"); // undefined = removed
        QTest::addColumn<bool>("valid");
        const QJsonValue removed(QJsonValue::Undefined);
        // The unchanged events are the baseline: a refusal further down says something about its
        // rule only if the same event passes without the change.
        QTest::newRow("choice as built") << "choice" << "" << removed << true;
        QTest::newRow("result as built") << "result" << "" << removed << true;
        QTest::newRow("start-up as built") << "started" << "" << removed << true;
        QTest::newRow("start-up with counts") << "started+nav" << "" << removed << true;
        QTest::newRow("sixth member") << "choice" << "extra" << json("1") << false;
        QTest::newRow("feedback kind") << "choice" << "event" << json("\"feedback.submitted\"") << false;
        QTest::newRow("uuid in capitals") << "choice" << "uuid" << json("\"0F8FAD5B-D9CB-469F-A165-70867728950E\"") << false;
        QTest::newRow("uuid equals distinct id") << "choice" << "uuid" << removed << true; // replaced below
        QTest::newRow("distinct id with braces") << "choice" << "distinct_id"
                                                 << json("\"{0f8fad5b-d9cb-469f-a165-70867728950e}\"") << false;
        QTest::newRow("timestamp without ms") << "choice" << "timestamp" << json("\"2025-01-01T00:00:00\"") << true;
        QTest::newRow("timestamp not a date") << "choice" << "timestamp" << json("\"yesterday\"") << false;
        QTest::newRow("properties not an object") << "choice" << "properties" << json("[]") << false;
        QTest::newRow("unknown property") << "choice" << "properties.extra" << json("1") << false;
        QTest::newRow("common key missing") << "result" << "properties.channel" << removed << false;
        QTest::newRow("kind key missing") << "choice" << "properties.action" << removed << false;
        QTest::newRow("platform windows") << "choice" << "properties.platform" << json("\"windows\"") << true;
        QTest::newRow("platform macos") << "choice" << "properties.platform" << json("\"macos\"") << true;
        QTest::newRow("platform other") << "choice" << "properties.platform" << json("\"ios\"") << false;
        QTest::newRow("arch other") << "choice" << "properties.arch" << json("\"riscv64\"") << false;
        QTest::newRow("empty locale") << "choice" << "properties.locale" << json("\"\"") << false;
        QTest::newRow("unsupported locale") << "choice" << "properties.locale" << json("\"en-GB\"") << false;
        QTest::newRow("65-character channel") << "choice" << "properties.channel"
                                              << QJsonValue(QString(65, 'c')) << false;
        QTest::newRow("free app version") << "choice" << "properties.app_version" << json("\"dev\"") << true;
        // The build must be a JSON number, whole and above zero; these three rows break one
        // condition each.
        QTest::newRow("build 0") << "choice" << "properties.build" << json("0") << false;
        QTest::newRow("build 1.5") << "choice" << "properties.build" << json("1.5") << false;
        QTest::newRow("build as text") << "choice" << "properties.build" << json("\"186\"") << false;
        QTest::newRow("person profile true") << "choice" << "properties.$process_person_profile" << json("true") << false;
        QTest::newRow("other lib") << "choice" << "properties.$lib" << json("\"posthog-js\"") << false;
        QTest::newRow("set default with none") << "choice" << "properties.selected_count" << json("0") << false;
        QTest::newRow("selected fraction") << "choice" << "properties.selected_count" << json("1.5") << false;
        QTest::newRow("total 65") << "choice" << "properties.total_count" << json("65") << false;
        QTest::newRow("other action") << "choice" << "properties.action" << json("\"dismiss\"") << false;
        QTest::newRow("outcome differs") << "result" << "properties.outcome" << json("\"failed\"") << false;
        // Two associations failed in the built event but this map accounts for one. The next row
        // adds up to 2 and is refused because "ok" is not a failure stage.
        QTest::newRow("stages do not add up") << "result" << "properties.failure_stages"
                                              << json(R"({"not-effective":1})") << false;
        QTest::newRow("stage ok") << "result" << "properties.failure_stages"
                                  << json(R"({"not-effective":1,"ok":1})") << false;
        QTest::newRow("fatal as number") << "result" << "properties.fatal_error" << json("0") << false;
        QTest::newRow("other source") << "result" << "properties.source" << json("\"prompt\"") << false;
        // The navigation keys must come as a full set; without the total, three of the four
        // remain.
        QTest::newRow("three navigation keys") << "started+nav" << "properties.prev_nav_total" << removed << false;
        QTest::newRow("total off by one") << "started+nav" << "properties.prev_nav_total" << json("3") << false;
        QTest::newRow("count of 100,000,001") << "started+nav" << "properties.prev_nav_video" << json("100000001")
                                              << false;
        // On a start-up event the flag is accepted as true and refused as false; on a choice event
        // even true is refused.
        QTest::newRow("geoip disable false") << "started" << "properties.$geoip_disable" << json("false") << false;
        QTest::newRow("geoip disable true") << "started" << "properties.$geoip_disable" << json("true") << true;
        QTest::newRow("geoip on another kind") << "choice" << "properties.$geoip_disable" << json("true") << false;
        // 86,400,000 ms is exactly 24 h and already too old; one millisecond less passes in the
        // next row. A session that begins 1 ms after its event is refused as well.
        QTest::newRow("session began 24 h before") << "choice" << "properties.$session_id"
                                                   << QJsonValue(sessionStartedBefore(86400000)) << false;
        QTest::newRow("session began just under 24 h before") << "choice" << "properties.$session_id"
                                                   << QJsonValue(sessionStartedBefore(86399999)) << true;
        QTest::newRow("session later than the event") << "choice" << "properties.$session_id"
                                                      << QJsonValue(sessionStartedBefore(-1)) << false;
        // A version-4 id holds random bits and no start time, so there is no age to check and it
        // passes.
        QTest::newRow("version-4 session") << "choice" << "properties.$session_id"
                                           << json("\"0f8fad5b-d9cb-469f-a165-70867728950e\"") << true;
    }

    void queued()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(bool, valid);
        QJsonObject event = built(kind);
        // An empty event would be refused too, and the rows that expect false would then pass
        // without testing their rule.
        QVERIFY(!event.isEmpty());
        // The distinct id is known only once the event is built, so the table cannot carry it and
        // the row is found by its tag. If the tag were renamed in the table alone, the row would
        // remove uuid instead.
        if (QByteArray(QTest::currentDataTag()) == "uuid equals distinct id")
            event.insert(QStringLiteral("uuid"), event.value(QStringLiteral("distinct_id")));
        else
            event = changed(event, path, value);
        QCOMPARE(isValidQueuedEvent(event), valid);
    }

    // Stricter than the queued rules in places: a uuid equal to the distinct id and a free-text
    // app version both pass there and are refused here.
    void feedback_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("valid");
        const QJsonValue removed(QJsonValue::Undefined);
        QTest::newRow("as built") << "" << removed << true;
        QTest::newRow("uuid equals distinct id") << "uuid" << removed << false; // replaced below
        QTest::newRow("queued kind") << "event" << json("\"app.started\"") << false;
        QTest::newRow("other category") << "properties.category" << json("\"praise\"") << false;
        QTest::newRow("message 2,000") << "properties.message" << QJsonValue(QString(2000, 'm')) << true;
        QTest::newRow("message 2,001") << "properties.message" << QJsonValue(QString(2001, 'm')) << false;
        QTest::newRow("message blank") << "properties.message" << json("\"   \"") << false;
        // The contact may be empty but must be text: the number 5 is refused two rows below.
        QTest::newRow("empty contact") << "properties.contact" << json("\"\"") << true;
        QTest::newRow("contact 129") << "properties.contact" << QJsonValue(QString(129, 'c')) << false;
        QTest::newRow("contact number") << "properties.contact" << json("5") << false;
        QTest::newRow("platform linux") << "properties.platform" << json("\"linux\"") << true;
        QTest::newRow("app version free text") << "properties.app_version" << json("\"dev\"") << false;
        QTest::newRow("os version five groups") << "properties.os_version" << json("\"1.2.3.4.5\"") << false;
        QTest::newRow("build 0") << "properties.build" << json("0") << false;
        QTest::newRow("geoip disable") << "properties.$geoip_disable" << json("true") << false;
        QTest::newRow("message missing") << "properties.message" << removed << false;
        QTest::newRow("unsupported locale") << "properties.locale" << json("\"xx\"") << false;
    }

    void feedback()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(bool, valid);
        QJsonObject event = built(QStringLiteral("feedback"));
        QVERIFY(!event.isEmpty());
        if (QByteArray(QTest::currentDataTag()) == "uuid equals distinct id")
            event.insert(QStringLiteral("uuid"), event.value(QStringLiteral("distinct_id")));
        else
            event = changed(event, path, value);
        QCOMPARE(isValidFeedbackEvent(event), valid);
    }
};

QTEST_MAIN(TelemetryValidationTest)
#include "tst_telemetryvalidation.moc"
