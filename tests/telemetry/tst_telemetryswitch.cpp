#include "telemetryfixture.h"

#include <QTest>

#include <optional>

// The user switch and the association notes on the one scheduled client of a run. This program is an
// ordinary run (not a test run) so that the client exists; everything stays in the fixture's folder.
class TelemetrySwitchTest : public QObject
{
    Q_OBJECT

private:
    std::optional<TelemetryFixture> m_world;

    static QStringList queuedEventNames()
    {
        QStringList names;
        for (const QString &file : TelemetryFixture::queued()) {
            QFile queued(TelemetryFixture::queueFolder() + QLatin1Char('/') + file);
            if (queued.open(QIODevice::ReadOnly))
                names << QJsonDocument::fromJson(queued.readAll()).object().value("event").toString();
        }
        return names;
    }

private slots:
    void initTestCase()
    {
        qunsetenv("ORVEX_AUTOMATED_TEST");
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
        m_world.emplace();
        QVERIFY(m_world->service.isListening());
    }

    void cleanupTestCase()
    {
        m_world.reset();
        qputenv("ORVEX_AUTOMATED_TEST", "1");
    }

    // Without a client the switch only writes the setting; with one it starts and stops it, and switching
    // off empties the queue.
    void switchStartsAndStopsTheClient()
    {
        StartupTelemetry::setEnabled(false);
        QVERIFY(!StartupTelemetry::scheduledInstance());
        QCOMPARE(QSettings().value("telemetry/startupEnabled").toBool(), false);
        StartupTelemetry::setEnabled(true);
        QVERIFY(!StartupTelemetry::scheduledInstance());

        StartupTelemetry::schedule();
        StartupTelemetry *client = StartupTelemetry::scheduledInstance();
        QVERIFY(client);
        QCOMPARE(client->pendingStartupDelay(), 5000);

        TelemetryFixture::writeQueued("waiting.json", TelemetryFixture::compact(TelemetryFixture::choiceEvent()),
                                      TelemetryFixture::Start);
        StartupTelemetry::setEnabled(false);
        QVERIFY(!StartupTelemetry::enabled());
        QCOMPARE(client->pendingStartupDelay(), -1);
        QCOMPARE(client->pendingFlushDelay(), -1);
        QVERIFY(TelemetryFixture::queued().isEmpty());

        // On again before the start was recorded: the start is recorded 5 s later.
        StartupTelemetry::setEnabled(true);
        QCOMPARE(client->pendingStartupDelay(), 5000);
        ChatService::Reply accepted;
        m_world->service.enqueue(accepted);
        QVERIFY(client->runPendingStartup());
        QTRY_COMPARE(m_world->service.requests().size(), 1);
        QTRY_VERIFY(!client->batchInFlight());

        // Recorded already: switching on again only resumes sending, a second later.
        StartupTelemetry::setEnabled(false);
        StartupTelemetry::setEnabled(true);
        QCOMPARE(client->pendingStartupDelay(), -1);
        QCOMPARE(client->pendingFlushDelay(), 1000);

        // The developer switch wins: turning the user switch on stops the client.
        QSettings(QStringLiteral("Orvex"), QStringLiteral("Telemetry")).setValue(QStringLiteral("DeveloperDisabled"), true);
        StartupTelemetry::setEnabled(true);
        QCOMPARE(client->pendingFlushDelay(), -1);
        QSettings(QStringLiteral("Orvex"), QStringLiteral("Telemetry")).remove(QStringLiteral("DeveloperDisabled"));
    }

    void associationNotesQueueTheirEvents()
    {
        StartupTelemetry::setEnabled(true);
        StartupTelemetry *client = StartupTelemetry::scheduledInstance();
        QVERIFY(client);
        QTRY_VERIFY(!client->batchInFlight());
        client->stop(); // an empty queue and no timers: only the notes below queue anything
        StartupTelemetry::setEnabled(true);

        // The first note is sent at once. Its reply is held past the client's own 10 s limit, so that send
        // never succeeds and never takes its event out of the queue while the test looks at it.
        ChatService::Reply held;
        held.delayMs = 20000;
        m_world->service.enqueue(held);
        StartupTelemetry::noteAssociationPromptChoice(QStringLiteral("later"), 3, 21);
        QCOMPARE(queuedEventNames(), QStringList{"association.prompt_choice"});
        // An invalid choice (nothing ticked yet "set_default") builds no event.
        StartupTelemetry::noteAssociationPromptChoice(QStringLiteral("set_default"), 0, 21);
        QCOMPARE(queuedEventNames().size(), 1);

        association_actions::SetResult ok;
        ok.extension = QStringLiteral("png");
        ok.ok = true;
        ok.stage = QStringLiteral("ok");
        association_actions::SetResult failed;
        failed.extension = QStringLiteral("webp");
        failed.stage = QStringLiteral("not-effective");
        QTest::qWait(2); // distinct file times keep the queue's order
        StartupTelemetry::noteAssociationResult(QStringLiteral("settings"), 2, {ok, failed}, false);
        const QStringList names = queuedEventNames();
        QCOMPARE(names.size(), 2);
        QVERIFY(names.contains("association.set_result"));

        // Off: nothing more is queued, and what was queued goes.
        StartupTelemetry::setEnabled(false);
        StartupTelemetry::noteAssociationPromptChoice(QStringLiteral("close"), 21, 21);
        QVERIFY(TelemetryFixture::queued().isEmpty());
        StartupTelemetry::setEnabled(true);

        // A test run records nothing.
        qputenv("ORVEX_AUTOMATED_TEST", "1");
        StartupTelemetry::noteAssociationPromptChoice(QStringLiteral("close"), 21, 21);
        StartupTelemetry::noteAssociationResult(QStringLiteral("onboarding"), 1, {ok}, false);
        qunsetenv("ORVEX_AUTOMATED_TEST");
        QVERIFY(TelemetryFixture::queued().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TelemetrySwitchTest)
#include "tst_telemetryswitch.moc"
