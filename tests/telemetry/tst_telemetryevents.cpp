/*
 * Checks the JSON that StartupTelemetry builds for startup, association and feedback events, along
 * with the rules for installation and session ids. Nothing is sent: each test calls a static
 * builder and inspects the returned object. Qt Test runs init() and cleanup() around every test
 * function and every data row, so each row starts with fresh settings, a clock fixed at Start and
 * fixed system names. The settings are shared state between test and builder: a test writes keys
 * before the call and reads back what the builder stored. A refused event shows up as an empty
 * object, which the tables encode as an empty string or a false flag.
 */
#include "telemetry/startuptelemetry.h"
#include "telemetry/telemetryevents.h"
#include "orvexversion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>

using association_actions::SetResult;

namespace {
const qint64 Start = 1735689600000; // 2025-01-01T00:00:00Z

// A missing "properties" key gives an empty object, so reading a field of a refused event yields
// an empty string instead of failing.
QJsonObject props(const QJsonObject &event) { return event.value(QStringLiteral("properties")).toObject(); }

// Turns a table cell into builder input: "ok" becomes a success, and any other word becomes a
// failure carrying that word as its stage. The list {"ok", "odd"} thus gives one success and one
// failure with stage "odd".
QVector<SetResult> results(const QStringList &stages)
{
    QVector<SetResult> list;
    for (const QString &stage : stages) {
        SetResult result;
        result.ok = stage == QLatin1String("ok");
        result.stage = stage;
        list.append(result);
    }
    return list;
}
} // namespace

// The four event kinds, the installation id and the session id, with the clock and the system names fixed.
class TelemetryEventsTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by emplace() in init(), which deletes the previous folder, so ids and counters
    // stored by one row can't reach the next.
    std::optional<QTemporaryDir> m_dir;
    // The clock lambda reads this member on every call, so changing it moves the time without
    // installing the clock again.
    qint64 m_now = Start;

private slots:
    // The order matters: the folder must exist before its path is handed to QSettings, and the
    // format, path and names must be set before the first QSettings object is made. Otherwise the
    // tests would read and write the user's real settings.
    void init()
    {
        QVERIFY(m_dir.emplace().isValid());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.24"));
        // This stored language is the value that commonPart() expects back as the event's locale.
        QSettings().setValue(QStringLiteral("app/language"), QStringLiteral("de-DE"));
        m_now = Start;
        StartupTelemetry::setClockForTesting([this] { return m_now; });
        StartupTelemetry::setSystemForTesting(QStringLiteral("12"), QStringLiteral("x86_64"));
    }

    // The clock lambda captures this test object, so it is taken out again after each row and
    // can't be called once the object is gone.
    void cleanup()
    {
        StartupTelemetry::setClockForTesting({});
        StartupTelemetry::setSystemForTesting(QString(), QString());
    }

    // The exact sizes, 5 top-level keys and 10 properties, match the fields checked one by one
    // below. A field added to the common part therefore fails here until the counts and checks are
    // extended.
    void commonPart()
    {
        const QJsonObject event = StartupTelemetry::baseEvent(QStringLiteral("association.prompt_choice"));
        QCOMPARE(event.size(), 5);
        QCOMPARE(event.value("event").toString(), QStringLiteral("association.prompt_choice"));
        QVERIFY(isCanonicalUuidV4(event.value("uuid").toString()));
        QCOMPARE(event.value("timestamp").toString(), QStringLiteral("2025-01-01T00:00:00.000Z"));
        const QJsonObject p = props(event);
        QCOMPARE(p.size(), 10);
        QCOMPARE(p.value("platform").toString(), QStringLiteral("linux"));
        QCOMPARE(p.value("arch").toString(), QStringLiteral("x64"));
        QCOMPARE(p.value("app_version").toString(), QStringLiteral("0.1.24"));
        QCOMPARE(p.value("build").toInt(), ORVEX_BUILD_NUMBER);
        QCOMPARE(p.value("os_version").toString(), QStringLiteral("12.0"));
        QCOMPARE(p.value("locale").toString(), QStringLiteral("de-DE"));
        QCOMPARE(p.value("channel").toString(), QStringLiteral("stable"));
        QCOMPARE(p.value("$lib").toString(), QStringLiteral("orvex-qt"));
        // Compared as a JSON value because toBool() would also give false for a missing key; an
        // undefined value does not equal false.
        QCOMPARE(p.value("$process_person_profile"), QJsonValue(false));
        QVERIFY(TelemetrySession::validAt(p.value("$session_id").toString(), Start));
        // The installation id is made once and kept.
        const QString id = event.value("distinct_id").toString();
        QVERIFY(isCanonicalUuidV4(id));
        QCOMPARE(QSettings().value("telemetry/installationId").toString(), id);
        // A second event with another name must carry the same id, which shows that it is read
        // back from the settings and not made anew.
        QCOMPARE(StartupTelemetry::baseEvent(QStringLiteral("x")).value("distinct_id").toString(), id);
    }

    // A lone number gains ".0", so "14" is sent as "14.0", while "14.4.1" passes unchanged. Five
    // groups, words or an unlisted architecture refuse the whole event, so such rows leave both
    // expected columns empty.
    void system_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("arch");
        QTest::addColumn<QString>("sentVersion"); // empty = no event
        QTest::addColumn<QString>("sentArch");
        QTest::newRow("bare number") << "14" << "x86_64" << "14.0" << "x64";
        QTest::newRow("three groups") << "14.4.1" << "x86_64" << "14.4.1" << "x64";
        QTest::newRow("five groups") << "15.0.1.2.3" << "x86_64" << "" << "";
        QTest::newRow("words") << "bookworm" << "x86_64" << "" << "";
        QTest::newRow("i386") << "12" << "i386" << "12.0" << "x86";
        QTest::newRow("arm64") << "12" << "arm64" << "12.0" << "arm64";
        QTest::newRow("unknown architecture") << "12" << "riscv64" << "" << "";
    }

    void system()
    {
        QFETCH(QString, version);
        QFETCH(QString, arch);
        QFETCH(QString, sentVersion);
        QFETCH(QString, sentArch);
        StartupTelemetry::setSystemForTesting(version, arch);
        // For a refused event both fields read as empty strings, so the same comparisons serve the
        // accepted and the refused rows.
        const QJsonObject p = props(StartupTelemetry::baseEvent(QStringLiteral("app.started")));
        QCOMPARE(p.value("os_version").toString(), sentVersion);
        QCOMPARE(p.value("arch").toString(), sentArch);
        // The startup payload must be refused in the same cases as the base event. Testing
        // sentVersion alone is enough, as the rows leave both columns empty together.
        QCOMPARE(StartupTelemetry::startupPayload().isEmpty(), sentVersion.isEmpty());
        // The installation id is stored before the checks, so even an empty event leaves one.
        QVERIFY(isCanonicalUuidV4(QSettings().value("telemetry/installationId").toString()));
    }

    // A suffix after the three numbers refuses the event; the plain "0.1.24" from init() is
    // accepted in commonPart().
    void appVersionChecked()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.24-beta"));
        QVERIFY(StartupTelemetry::baseEvent(QStringLiteral("app.started")).isEmpty());
    }

    // Each bad row breaks one rule of the good id. In "469f" the 4 is the version, which the
    // fourth row turns into 1. In "a165" the a is binary 1010 and its leading 10 is the variant; c
    // is 1100, so it fails.
    void storedInstallationId_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        const QString good = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        QTest::newRow("canonical") << good << true;
        QTest::newRow("capitals") << good.toUpper() << false;
        QTest::newRow("braces") << "{" + good + "}" << false;
        QTest::newRow("version 1") << QStringLiteral("0f8fad5b-d9cb-169f-a165-70867728950e") << false;
        QTest::newRow("variant c") << QStringLiteral("0f8fad5b-d9cb-469f-c165-70867728950e") << false;
    }

    void storedInstallationId()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        // Stored before the first event is built, because building one creates an id if there is
        // none.
        QSettings().setValue("telemetry/installationId", stored);
        const QString sent = StartupTelemetry::baseEvent(QStringLiteral("app.started")).value("distinct_id").toString();
        QCOMPARE(sent == stored, kept);
        QVERIFY(isCanonicalUuidV4(sent));
        // A rejected id is not just skipped: the new one replaces it in the settings, so later
        // events agree with this one.
        QCOMPARE(QSettings().value("telemetry/installationId").toString(), sent);
    }

    // Two limits, each tested on both sides: 30 minutes idle (1,800,000 ms) and 24 hours of age
    // (86,400,000 ms). Reaching a limit exactly already starts a new session. In the fourth row
    // the last event comes at 86,398,999 + 1,000 = 86,399,999 ms, one short of the limit; in the
    // fifth it comes at exactly 86,400,000.
    void sessions_data()
    {
        QTest::addColumn<qint64>("gap");      // since the last event
        QTest::addColumn<qint64>("age");      // of the session at the last event
        QTest::addColumn<bool>("same");
        QTest::newRow("1,799,999 ms apart") << qint64(1799999) << qint64(0) << true;
        QTest::newRow("1,800,000 ms apart") << qint64(1800000) << qint64(0) << false;
        QTest::newRow("clock set back 1 ms") << qint64(-1) << qint64(0) << false;
        QTest::newRow("just under 24 h old") << qint64(1000) << qint64(86399999 - 1000) << true;
        QTest::newRow("24 h old, used a moment ago") << qint64(1000) << qint64(86400000 - 1000) << false;
    }

    void sessions()
    {
        QFETCH(qint64, gap);
        QFETCH(qint64, age);
        QFETCH(bool, same);
        TelemetrySession session;
        const QString first = TelemetrySession::idAt(session, Start);
        // Without these calls the long rows would end by idleness and never reach the age limit.
        // For an age of 86,399,000 ms the last step falls at 85,500,000, leaving 899,000 ms to the
        // next call, well under 30 minutes. With age 0 the loop does not run.
        for (qint64 t = Start; t < Start + age; t += 1500000) // events every 25 minutes keep it alive
            QCOMPARE(TelemetrySession::idAt(session, t), first);
        QCOMPARE(TelemetrySession::idAt(session, Start + age), first);
        const QString next = TelemetrySession::idAt(session, Start + age + gap);
        QCOMPARE(next == first, same);
        // The last-use time follows the clock even when it went backwards or a new session began.
        QCOMPARE(session.lastMs, Start + age + gap);
        QVERIFY(TelemetrySession::validAt(next, Start + age + gap));
        // The version-7 layout: the start time in the first 48 bits.
        const QByteArray bytes = QUuid(next).toRfc4122();
        // Byte 6 follows the six time bytes and holds the version in its upper half; byte 8 holds
        // the variant 10 in its top two bits. The cast to quint8 matters where char is signed:
        // 0x9a shifted by 6 would give -2 instead of 2.
        QCOMPARE(quint8(bytes.at(6)) >> 4, 7);
        QCOMPARE(quint8(bytes.at(8)) >> 6, 2);
        // QUuid parses capitals too, so the byte checks above would not notice them.
        QCOMPARE(next, next.toLower());
    }

    // Accepted totals run from 1 to 64 and the ticked count from 0 to the total. "set_default"
    // also needs at least one ticked format, while "later" may have none.
    void choice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("built");
        QTest::newRow("set default") << "set_default" << 3 << 21 << true;
        QTest::newRow("later with none ticked") << "later" << 0 << 21 << true;
        QTest::newRow("close") << "close" << 21 << 21 << true;
        QTest::newRow("set default with none ticked") << "set_default" << 0 << 21 << false;
        QTest::newRow("65 formats") << "later" << 1 << 65 << false;
        QTest::newRow("64 formats") << "later" << 64 << 64 << true;
        QTest::newRow("no formats") << "later" << 0 << 0 << false;
        QTest::newRow("more ticked than offered") << "later" << 5 << 4 << false;
        QTest::newRow("negative ticked") << "later" << -1 << 4 << false;
        QTest::newRow("unknown action") << "dismiss" << 1 << 4 << false;
    }

    void choice()
    {
        QFETCH(QString, action);
        QFETCH(int, selected);
        QFETCH(int, total);
        QFETCH(bool, built);
        const QJsonObject event = StartupTelemetry::associationChoiceEvent(action, selected, total);
        QCOMPARE(!event.isEmpty(), built);
        if (built) {
            QCOMPARE(props(event).value("action").toString(), action);
            QCOMPARE(props(event).value("selected_count").toInt(), selected);
            QCOMPARE(props(event).value("total_count").toInt(), total);
            // An event that was built must also pass the check applied to queued events, so
            // builder and validator have to be changed together.
            QVERIFY(isValidQueuedEvent(event));
        }
    }

    // Every requested format must be accounted for. With five requested and three results, the two
    // without a result count as "error", giving 2 successes and 3 failures. A stage outside the
    // known ones, such as "odd", is counted as "error" as well. The fatal flag turns the outcome
    // into "error" even when all were set, and more results than requests refuse the event.
    void result_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QStringList>("stages"); // "ok" = success
        QTest::addColumn<bool>("fatal");
        QTest::addColumn<QString>("outcome");    // empty = no event
        QTest::addColumn<QString>("failures");   // compact JSON of failure_stages
        QTest::newRow("all set") << "settings" << 2 << QStringList{"ok", "ok"} << false << "success" << "{}";
        QTest::newRow("fatal with all set") << "settings" << 2 << QStringList{"ok", "ok"} << true << "error" << "{}";
        QTest::newRow("partial") << "onboarding" << 2 << QStringList{"ok", "not-effective"} << false << "partial"
                                 << R"({"not-effective":1})";
        QTest::newRow("only unavailable") << "settings" << 2 << QStringList{"unavailable", "unavailable"} << false
                                          << "requires_system_settings" << R"({"unavailable":2})";
        QTest::newRow("unavailable and error") << "settings" << 2 << QStringList{"unavailable", "odd"} << false
                                               << "failed" << R"({"error":1,"unavailable":1})";
        QTest::newRow("three results for five") << "settings" << 5 << QStringList{"ok", "ok", "not-effective"}
                                                << false << "partial" << R"({"error":2,"not-effective":1})";
        QTest::newRow("six results for five") << "settings" << 5 << QStringList{"ok", "ok", "ok", "ok", "ok", "ok"} << false << "" << "";
        QTest::newRow("nothing requested") << "settings" << 0 << QStringList() << false << "" << "";
        QTest::newRow("65 requested") << "settings" << 65 << QStringList() << false << "" << "";
        QTest::newRow("unknown source") << "prompt" << 1 << QStringList{"ok"} << false << "" << "";
    }

    void result()
    {
        QFETCH(QString, source);
        QFETCH(int, requested);
        QFETCH(QStringList, stages);
        QFETCH(bool, fatal);
        QFETCH(QString, outcome);
        QFETCH(QString, failures);
        const QJsonObject event = StartupTelemetry::associationResultEvent(source, requested, results(stages), fatal);
        QCOMPARE(event.isEmpty(), outcome.isEmpty());
        if (event.isEmpty())
            return;
        const QJsonObject p = props(event);
        QCOMPARE(p.value("outcome").toString(), outcome);
        // QJsonObject keeps its keys sorted, so the compact text is stable and the expected
        // strings list their keys alphabetically.
        QCOMPARE(QString::fromUtf8(QJsonDocument(p.value("failure_stages").toObject()).toJson(QJsonDocument::Compact)),
                 failures);
        QCOMPARE(p.value("success_count").toInt() + p.value("failure_count").toInt(), requested);
        QCOMPARE(p.value("fatal_error").toBool(), fatal);
        QVERIFY(isValidQueuedEvent(event));
    }

    // The two length limits are measured differently. The message counts before trimming: 2,000
    // letters with 10 spaces around them are refused. The contact counts after trimming: 138
    // characters that shrink to 128 are accepted.
    void feedback_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("built");
        const QString pad(5, QLatin1Char(' '));
        QTest::newRow("bug") << "bug" << "  crashes  " << "" << true;
        QTest::newRow("2,000 characters") << "other" << QString(2000, 'm') << "" << true;
        QTest::newRow("2,000 characters plus spaces") << "other" << pad + QString(2000, 'm') + pad << "" << false;
        QTest::newRow("only spaces") << "other" << pad << "" << false;
        QTest::newRow("contact 128 plus spaces") << "suggestion" << "x" << pad + QString(128, 'c') + pad << true;
        QTest::newRow("contact 129") << "suggestion" << "x" << QString(129, 'c') << false;
        QTest::newRow("unknown category") << "praise" << "x" << "" << false;
    }

    void feedback()
    {
        QFETCH(QString, category);
        QFETCH(QString, message);
        QFETCH(QString, contact);
        QFETCH(bool, built);
        const QJsonObject event = StartupTelemetry::feedbackEvent(category, message, contact);
        QCOMPARE(!event.isEmpty(), built);
        if (!built)
            return;
        const QJsonObject p = props(event);
        QCOMPARE(p.value("message").toString(), message.trimmed());
        // A blank contact leaves the key out altogether; the next comparison still holds because a
        // missing key reads as an empty string.
        QCOMPARE(p.contains("contact"), !contact.trimmed().isEmpty());
        QCOMPARE(p.value("contact").toString(), contact.trimmed());
        QVERIFY(isValidFeedbackEvent(event));
        // Feedback has its own validator and must fail the queue's check, so it can't be stored
        // among the queued events.
        QVERIFY(!isValidQueuedEvent(event));
    }

    // Negative counters are raised to 0 before adding, so -5, 2, 0 totals 2. A total of 0 leaves
    // the counters out of the event.
    void startupCounters_data()
    {
        QTest::addColumn<QVariantList>("stored"); // photo, video, live
        QTest::addColumn<bool>("reported");
        QTest::addColumn<int>("total");
        QTest::newRow("none") << QVariantList{0, 0, 0} << false << 0;
        QTest::newRow("some") << QVariantList{3, 1, 2} << true << 6;
        QTest::newRow("negative counts as 0") << QVariantList{-5, 2, 0} << true << 2;
        QTest::newRow("only negative") << QVariantList{-5, 0, 0} << false << 0;
    }

    void startupCounters()
    {
        QFETCH(QVariantList, stored);
        QFETCH(bool, reported);
        QFETCH(int, total);
        const QStringList keys{"telemetry/navPhoto", "telemetry/navVideo", "telemetry/navLive"};
        for (int i = 0; i < 3; ++i)
            QSettings().setValue(keys.at(i), stored.at(i));
        const QJsonObject event = QJsonDocument::fromJson(StartupTelemetry::startupPayload()).object();
        QCOMPARE(event.value("event").toString(), QStringLiteral("app.started"));
        const QJsonObject p = props(event);
        QCOMPARE(p.contains("prev_nav_total"), reported);
        QCOMPARE(p.contains("prev_nav_photo"), reported);
        if (reported) {
            QCOMPARE(p.value("prev_nav_total").toInt(), total);
            QCOMPARE(p.value("prev_nav_photo").toInt(), qMax(0, stored.at(0).toInt()));
            // Building the payload already resets the reported counters, with no sending involved,
            // so a second call would no longer report them.
            for (const QString &key : keys)
                QCOMPARE(QSettings().value(key).toInt(), 0);
        } else {
            // With nothing to report the stored values stay untouched, even the -5 of the last
            // row.
            QCOMPARE(QSettings().value(keys.at(0)).toInt(), stored.at(0).toInt()); // left as they were
        }
        QVERIFY(isValidQueuedEvent(event));
    }
};

QTEST_MAIN(TelemetryEventsTest)
#include "tst_telemetryevents.moc"
