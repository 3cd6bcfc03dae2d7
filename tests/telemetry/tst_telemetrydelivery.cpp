#include "telemetryfixture.h"

#include <QJsonArray>
#include <QTest>

#include <optional>

namespace {
ChatService::Reply answer(int status, qint64 bodyBytes = 0)
{
    ChatService::Reply reply = ChatService::json("{\"status\":1}", status);
    reply.fillBytes = bodyBytes;
    return reply;
}
} // namespace

// Delivery against a loopback HTTP service: the request on the wire, what each reply does to the queue and
// the retry schedule, and feedback with its outcome.
class TelemetryDeliveryTest : public QObject
{
    Q_OBJECT

private:
    std::optional<TelemetryFixture> m_world;

    ChatService &service() { return m_world->service; }

    // Queues one event and returns its file's path.
    QString queueOne(StartupTelemetry &client, int selected = 2)
    {
        const QStringList before = TelemetryFixture::queued();
        if (!client.enqueueEvent(TelemetryFixture::choiceEvent(selected)))
            return QString();
        for (const QString &name : TelemetryFixture::queued()) {
            if (!before.contains(name))
                return TelemetryFixture::queueFolder() + '/' + name;
        }
        return QString();
    }

    static QJsonObject fileEvent(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The request as the service saw it: a POST to /batch/ with the two headers and exactly this event.
    void checkRequest(const ChatService::Request &request, const QJsonObject &event)
    {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/batch/"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Orvex-PostHog/1"));
        const QJsonDocument document = QJsonDocument::fromJson(request.body);
        QVERIFY(document.isObject());
        QCOMPARE(request.body, document.toJson(QJsonDocument::Compact));
        const QJsonObject body = document.object();
        QCOMPARE(body.keys(), (QStringList{"api_key", "batch"}));
        QCOMPARE(body.value("api_key"), QJsonValue(QString::fromUtf8(m_world->key)));
        QCOMPARE(body.value("batch").toArray().size(), 1);
        QCOMPARE(body.value("batch").toArray().at(0).toObject(), event);
    }

    // Idle in both senses: no batch in flight, and no flush due at once. A rejected event starts the next
    // flush with no delay; that timer fires a turn of the event loop after the reply, which on a busy
    // machine can be after the reply has been seen.
    void waitUntilIdle(StartupTelemetry &client)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!client.batchInFlight() && client.pendingFlushDelay() != 0, 30000);
    }

private slots:
    void init()
    {
        m_world.emplace();
        QVERIFY(m_world->dir.isValid());
        QVERIFY(service().isListening());
    }
    void cleanup() { m_world.reset(); }

    void reply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("bodyBytes"); // 0 = a short JSON body
        QTest::addColumn<bool>("fileKept");
        QTest::addColumn<int>("nextFlush"); // ms, -1 = none (or, after a rejection, already run and found nothing)
        QTest::addColumn<int>("attempts");
        QTest::newRow("200") << 200 << qint64(0) << false << 1000 << 0;
        QTest::newRow("200 with 4,096 bytes") << 200 << qint64(4096) << false << 1000 << 0;
        QTest::newRow("200 with 5,000 bytes") << 200 << qint64(5000) << true << -1 << 1;
        QTest::newRow("400") << 400 << qint64(0) << false << -1 << 0;
        QTest::newRow("413") << 413 << qint64(0) << false << -1 << 0;
        QTest::newRow("422") << 422 << qint64(0) << false << -1 << 0;
        QTest::newRow("404") << 404 << qint64(0) << true << -1 << 1;
        QTest::newRow("401") << 401 << qint64(0) << true << -1 << 1;
        QTest::newRow("201") << 201 << qint64(0) << true << -1 << 1;
        QTest::newRow("408") << 408 << qint64(0) << true << 30000 << 1;
        QTest::newRow("429") << 429 << qint64(0) << true << 30000 << 1;
        QTest::newRow("500") << 500 << qint64(0) << true << 30000 << 1;
        QTest::newRow("503") << 503 << qint64(0) << true << 30000 << 1;
    }

    // One queued event, one request, one reply: what happens to the file and when the next flush runs.
    void reply()
    {
        QFETCH(int, status);
        QFETCH(qint64, bodyBytes);
        QFETCH(bool, fileKept);
        QFETCH(int, nextFlush);
        QFETCH(int, attempts);
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        const QString path = queueOne(client);
        QVERIFY(!path.isEmpty());
        const QJsonObject event = fileEvent(path);
        service().enqueue(answer(status, bodyBytes));
        client.flush();
        QVERIFY(client.batchInFlight());
        QCOMPARE(client.sendAttempts(), 1);
        waitUntilIdle(client);
        QCOMPARE(service().requests().size(), 1);
        checkRequest(service().requests()[0], event);
        QCOMPARE(QFileInfo::exists(path), fileKept);
        QCOMPARE(client.pendingFlushDelay(), nextFlush);
        QCOMPARE(client.sendAttempts(), attempts);
    }

    // A redirect is a reply of its own: not followed, the file stays, nothing is scheduled.
    void redirectNotFollowed()
    {
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        const QString path = queueOne(client);
        ChatService::Reply moved = answer(302);
        moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere/")));
        service().enqueue(moved);
        client.flush();
        waitUntilIdle(client);
        QTest::qWait(100); // a followed redirect would be on its way by now
        QCOMPARE(service().requests().size(), 1);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(client.pendingFlushDelay(), -1);
    }

    // A service that does not answer in time is cut off; the request counts as failed without a reply.
    void requestTimesOut()
    {
        StartupTelemetry::setReplyTimeoutForTesting(200);
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        const QString path = queueOne(client);
        ChatService::Reply slow = answer(200);
        slow.delayMs = 20000;
        service().enqueue(slow);
        client.flush();
        waitUntilIdle(client);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(client.pendingFlushDelay(), 30000);
        QCOMPARE(client.sendAttempts(), 1);
    }

    // Three unavailable replies in a row: retried after 30 s, then after 120 s, then not again this run.
    void retriesThenGivesUp()
    {
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        const QString path = queueOne(client);
        for (int i = 0; i < 3; ++i)
            service().enqueue(answer(503));
        client.flush();
        waitUntilIdle(client);
        QCOMPARE(client.pendingFlushDelay(), 30000);
        QVERIFY(client.runPendingFlush());
        waitUntilIdle(client);
        QCOMPARE(service().requests().size(), 2);
        QCOMPARE(client.pendingFlushDelay(), 120000);
        QVERIFY(client.runPendingFlush());
        waitUntilIdle(client);
        QCOMPARE(service().requests().size(), 3);
        QCOMPARE(client.pendingFlushDelay(), -1);
        QCOMPARE(client.sendAttempts(), 3);

        client.flush(); // a later event would ask again: nothing more goes out this run
        QVERIFY(!client.batchInFlight());
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(client.enqueueEvent(TelemetryFixture::choiceEvent(7)));
        client.flush();
        QVERIFY(!client.batchInFlight());
        QCOMPARE(service().requests().size(), 3);
    }

    // While the service accepts, the queue drains oldest first, one file per flush.
    void drainsOldestFirst()
    {
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        const QString first = TelemetryFixture::writeQueued(
            "first.json", TelemetryFixture::compact(TelemetryFixture::choiceEvent(1)), TelemetryFixture::Start - 2000);
        const QString second = TelemetryFixture::writeQueued(
            "second.json", TelemetryFixture::compact(TelemetryFixture::choiceEvent(3)), TelemetryFixture::Start - 1000);
        const QJsonObject firstEvent = fileEvent(first);
        const QJsonObject secondEvent = fileEvent(second);
        client.flush();
        waitUntilIdle(client);
        QCOMPARE(client.pendingFlushDelay(), 1000);
        QVERIFY(client.runPendingFlush());
        waitUntilIdle(client);
        QCOMPARE(service().requests().size(), 2);
        checkRequest(service().requests()[0], firstEvent);
        checkRequest(service().requests()[1], secondEvent);
        QVERIFY(TelemetryFixture::queued().isEmpty());
    }

    // A rejected event is dropped and the next one goes out at once, without anyone asking.
    void rejectionMovesOn()
    {
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        TelemetryFixture::writeQueued("first.json", TelemetryFixture::compact(TelemetryFixture::choiceEvent(1)),
                                      TelemetryFixture::Start - 2000);
        const QString second = TelemetryFixture::writeQueued(
            "second.json", TelemetryFixture::compact(TelemetryFixture::choiceEvent(3)), TelemetryFixture::Start - 1000);
        const QJsonObject secondEvent = fileEvent(second);
        service().enqueue(answer(413));
        client.flush();
        QTRY_COMPARE(service().requests().size(), 2);
        checkRequest(service().requests()[1], secondEvent);
        waitUntilIdle(client);
        QVERIFY(TelemetryFixture::queued().isEmpty());
    }

    // A reply that comes after statistics were switched off changes nothing; the file is left for the stop.
    void replyAfterSwitchOff()
    {
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        const QString path = queueOne(client);
        client.flush();
        QSettings().setValue("telemetry/startupEnabled", false);
        waitUntilIdle(client);
        QCOMPARE(service().requests().size(), 1);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(client.pendingFlushDelay(), -1);
        QCOMPARE(client.sendAttempts(), 1);
    }

    // Switching off while a request runs: the stop aborts it and empties the queue.
    void stopAbortsRequest()
    {
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        const QString path = queueOne(client);
        ChatService::Reply slow = answer(200);
        slow.delayMs = 20000;
        service().enqueue(slow);
        client.flush();
        QTRY_COMPARE(service().requests().size(), 1);
        QSettings().setValue("telemetry/startupEnabled", false);
        client.stop();
        QVERIFY(!client.batchInFlight());
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(client.pendingFlushDelay(), -1);
    }

    // A client without a configuration sends nothing, though it still drops what may not be sent.
    void noConfigurationNoRequest()
    {
        StartupTelemetry::setExecutableFolderForTesting(m_world->dir.filePath("nowhere"));
        StartupTelemetry client;
        QVERIFY(!client.loadConfiguration());
        const QString path = queueOne(client);
        client.flush();
        QVERIFY(!client.batchInFlight());
        QCOMPARE(client.sendAttempts(), 0);
        QVERIFY(QFileInfo::exists(path));
    }

    // The start of the program is queued once per client with the counts since the last start, and sent.
    void recordStartup()
    {
        QSettings().setValue("telemetry/navPhoto", 3);
        QSettings().setValue("telemetry/navLive", 1);
        StartupTelemetry client;
        client.recordStartup();
        QVERIFY(client.batchInFlight());
        waitUntilIdle(client);
        QCOMPARE(service().requests().size(), 1);
        const QJsonObject event =
            QJsonDocument::fromJson(service().requests()[0].body).object().value("batch").toArray().at(0).toObject();
        QCOMPARE(event.value("event").toString(), QStringLiteral("app.started"));
        QCOMPARE(event.value("properties").toObject().value("prev_nav_total").toDouble(), 4.0);
        QCOMPARE(QSettings().value("telemetry/navPhoto").toInt(), 0);
        QVERIFY(TelemetryFixture::queued().isEmpty());

        client.recordStartup(); // once per client, also after the switch went off and on
        QVERIFY(TelemetryFixture::queued().isEmpty());
        QVERIFY(!client.batchInFlight());
    }

    // Without a configuration file the start is not recorded and the counts wait for a later start.
    void recordStartupWithoutConfiguration()
    {
        StartupTelemetry::setExecutableFolderForTesting(m_world->dir.filePath("nowhere"));
        QSettings().setValue("telemetry/navVideo", 2);
        StartupTelemetry client;
        client.recordStartup();
        QVERIFY(TelemetryFixture::queued().isEmpty());
        QCOMPARE(QSettings().value("telemetry/navVideo").toInt(), 2);
        QVERIFY(QDir().mkpath(m_world->dir.filePath("nowhere")));
        QVERIFY(QFile::copy(m_world->dir.filePath("bin/telemetry.json"), m_world->dir.filePath("nowhere/telemetry.json")));
        client.recordStartup(); // the file is picked up once it is there
        waitUntilIdle(client);
        QCOMPARE(service().requests().size(), 1);
        QCOMPARE(QSettings().value("telemetry/navVideo").toInt(), 0);
    }

    // With statistics off at the start the client stops and empties the queue; nothing is sent.
    void recordStartupWhileOff()
    {
        StartupTelemetry client;
        const QString path = queueOne(client);
        QSettings().setValue("telemetry/startupEnabled", false);
        client.recordStartup();
        QVERIFY(!QFileInfo::exists(path));
        QCoreApplication::processEvents();
        QCOMPARE(service().requests().size(), 0);
    }

    // Scheduling makes one client for the run, never in a test run, and records the start 5 s later.
    void schedule()
    {
        const QByteArray automated = qgetenv("ORVEX_AUTOMATED_TEST");
        qputenv("ORVEX_AUTOMATED_TEST", "1");
        StartupTelemetry::schedule();
        QVERIFY(!StartupTelemetry::scheduledInstance());
        qputenv("ORVEX_AUTOMATED_TEST", "0");
        StartupTelemetry::schedule();
        StartupTelemetry *client = StartupTelemetry::scheduledInstance();
        QVERIFY(client);
        QCOMPARE(client->parent(), static_cast<QObject *>(QCoreApplication::instance()));
        QCOMPARE(client->pendingStartupDelay(), 5000);
        QVERIFY(client->runPendingStartup());
        StartupTelemetry::schedule();
        QCOMPARE(StartupTelemetry::scheduledInstance(), client);
        QCOMPARE(client->pendingStartupDelay(), -1); // a second schedule does not start again
        waitUntilIdle(*client);
        QCOMPARE(service().requests().size(), 1);
        delete client;
        QVERIFY(!StartupTelemetry::scheduledInstance());
        qputenv("ORVEX_AUTOMATED_TEST", automated);
    }

    void feedback_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<bool>("sent");
        QTest::newRow("200") << 200 << qint64(0) << true;
        QTest::newRow("200 with 5,000 bytes") << 200 << qint64(5000) << false;
        QTest::newRow("400") << 400 << qint64(0) << false;
        QTest::newRow("503") << 503 << qint64(0) << false;
    }

    // Feedback goes out directly, also while statistics are off, and its outcome comes back once.
    void feedback()
    {
        QFETCH(int, status);
        QFETCH(qint64, bodyBytes);
        QFETCH(bool, sent);
        QSettings().setValue("telemetry/startupEnabled", false);
        service().enqueue(answer(status, bodyBytes));
        StartupTelemetry client;
        QList<bool> outcomes;
        client.sendFeedback("bug", "  It crashed  ", " me@example.org ", [&outcomes](bool ok) { outcomes << ok; });
        QVERIFY(outcomes.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, 30000);
        QCOMPARE(outcomes[0], sent);
        QCOMPARE(service().requests().size(), 1);
        const ChatService::Request &request = service().requests()[0];
        const QJsonObject event =
            QJsonDocument::fromJson(request.body).object().value("batch").toArray().at(0).toObject();
        checkRequest(request, event);
        QVERIFY(isValidFeedbackEvent(event));
        QCOMPARE(event.value("properties").toObject().value("message").toString(), QStringLiteral("It crashed"));
        QCOMPARE(event.value("properties").toObject().value("contact").toString(), QStringLiteral("me@example.org"));
        QCOMPARE(client.sendAttempts(), 0);
        QVERIFY(!QFileInfo::exists(TelemetryFixture::queueFolder()));
        QTest::qWait(50);
        QCOMPARE(outcomes.size(), 1);
    }

    void feedbackFailsAtOnce_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("developer switch on") << "developer";
        QTest::newRow("no configuration") << "configuration";
        QTest::newRow("blank message") << "message";
        QTest::newRow("unknown category") << "category";
    }

    // What cannot be sent fails before any request, inside the call.
    void feedbackFailsAtOnce()
    {
        QFETCH(QString, cause);
        QString category = "other";
        QString message = "Fine";
        if (cause == "developer")
            QSettings("Orvex", "Telemetry").setValue("DeveloperDisabled", true);
        if (cause == "configuration")
            StartupTelemetry::setExecutableFolderForTesting(m_world->dir.filePath("nowhere"));
        if (cause == "message")
            message = " \n ";
        if (cause == "category")
            category = "praise";
        StartupTelemetry client;
        QList<bool> outcomes;
        client.sendFeedback(category, message, QString(), [&outcomes](bool ok) { outcomes << ok; });
        QCOMPARE(outcomes, QList<bool>{false});
        client.sendFeedback(category, message, QString(), {}); // no completion: nothing to call
        QCoreApplication::processEvents();
        QCOMPARE(service().requests().size(), 0);
    }

    // One feedback request at a time: a second one while the first runs fails at once.
    void secondFeedbackWhileInFlight()
    {
        ChatService::Reply slow = answer(200);
        slow.delayMs = 300;
        service().enqueue(slow);
        StartupTelemetry client;
        QList<bool> first;
        QList<bool> second;
        client.sendFeedback("bug", "one", QString(), [&first](bool ok) { first << ok; });
        client.sendFeedback("bug", "two", QString(), [&second](bool ok) { second << ok; });
        QCOMPARE(second, QList<bool>{false});
        QTRY_COMPARE_WITH_TIMEOUT(first, QList<bool>{true}, 30000);
        QCOMPARE(service().requests().size(), 1);
        // Once it ended, the next one may go.
        client.sendFeedback("bug", "three", QString(), [&second](bool ok) { second << ok; });
        QTRY_COMPARE_WITH_TIMEOUT(second, (QList<bool>{false, true}), 30000);
    }
};

QTEST_GUILESS_MAIN(TelemetryDeliveryTest)
#include "tst_telemetrydelivery.moc"
