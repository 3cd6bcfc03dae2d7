#include "telemetryfixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

#include <sys/stat.h>

#include <optional>

// The on-disk queue: what a queued event looks like on disk, how the queue stays short, and what the next
// flush throws away before it sends anything.
class TelemetryQueueTest : public QObject
{
    Q_OBJECT

private:
    std::optional<TelemetryFixture> m_world;

private slots:
    void init() { m_world.emplace(); QVERIFY(m_world->dir.isValid()); QVERIFY(m_world->service.isListening()); }
    void cleanup() { m_world.reset(); }

    // One private folder, one private file per event holding exactly the event's compact text.
    void eventOnDisk()
    {
        const QJsonObject event = TelemetryFixture::choiceEvent();
        StartupTelemetry client;
        QCOMPARE(client.directory(), m_world->dir.filePath("data/Quorvelind/Quorvelind/startup-statistics-posthog"));
        QVERIFY(client.enqueueEvent(event));
        const QStringList files = TelemetryFixture::queued();
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].endsWith(QLatin1String(".json")));
        const QString name = files[0].chopped(5);
        QVERIFY(isCanonicalUuidV4(name));
        QVERIFY(name != event.value("uuid").toString());
        const QString path = client.directory() + '/' + files[0];
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), TelemetryFixture::compact(event));
        QCOMPARE(TelemetryFixture::mode(client.directory()), 0700);
        QCOMPARE(TelemetryFixture::mode(path), 0600);
        // No temporary files are left beside it.
        QCOMPARE(QDir(client.directory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }

    // The mode is set on a folder the client makes; one that was there keeps the mode it has.
    void existingFolderKeepsItsMode()
    {
        QVERIFY(QDir().mkpath(TelemetryFixture::queueFolder()));
        QFile::setPermissions(TelemetryFixture::queueFolder(), QFileDevice::Permissions(0x7750));
        QVERIFY(StartupTelemetry().enqueueEvent(TelemetryFixture::choiceEvent()));
        QCOMPARE(TelemetryFixture::mode(TelemetryFixture::queueFolder()), 0750);
    }

    void refused_data()
    {
        QTest::addColumn<bool>("statisticsOn");
        QTest::addColumn<bool>("validEvent");
        QTest::addColumn<bool>("folderPossible");
        QTest::newRow("statistics off") << false << true << true;
        QTest::newRow("invalid event") << true << false << true;
        QTest::newRow("folder cannot be made") << true << true << false;
    }

    // Nothing is written for an event that may not be queued, or when there is nowhere to write it.
    void refused()
    {
        QFETCH(bool, statisticsOn);
        QFETCH(bool, validEvent);
        QFETCH(bool, folderPossible);
        QSettings().setValue("telemetry/startupEnabled", statisticsOn);
        QJsonObject event = TelemetryFixture::choiceEvent();
        if (!validEvent)
            event.insert("extra", 1);
        if (!folderPossible) {
            // The data location lies below a plain file: no folder can be made there, even as root.
            QFile blocker(m_world->dir.filePath("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            qputenv("XDG_DATA_HOME", QFile::encodeName(m_world->dir.filePath("blocker")));
        }
        QVERIFY(!StartupTelemetry().enqueueEvent(event));
        QVERIFY(!QFileInfo::exists(m_world->dir.filePath("data/Quorvelind/Quorvelind/startup-statistics-posthog"))
                || TelemetryFixture::queued().isEmpty());
    }

    void pruning_data()
    {
        // Entries present before the new event, oldest first: f = fresh file, o = 8 days old, l = link.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("kept"); // indexes of the entries left beside the new file
        QTest::newRow("nine files") << "fffffffff" << "2345678";
        QTest::newRow("seven files") << "fffffff" << "0123456";
        QTest::newRow("eight files") << "ffffffff" << "1234567";
        QTest::newRow("a link ahead of few") << "lff" << "12";
        QTest::newRow("a link behind few waits for the flush") << "ffl" << "012";
        QTest::newRow("an old file among few") << "ofo" << "1";
        QTest::newRow("old files before nine") << "oofffffffff" << "456789a";
    }

    // Right after an event is queued at most seven older files remain; links and stale files never do.
    void pruning()
    {
        QFETCH(QString, before);
        QFETCH(QString, kept);
        const QByteArray text = TelemetryFixture::compact(TelemetryFixture::choiceEvent());
        QStringList names;
        for (int i = 0; i < before.size(); ++i) {
            const QString name = QStringLiteral("entry-%1.json").arg(i, 2, 10, QLatin1Char('0'));
            names << name;
            const qint64 time = TelemetryFixture::Start - (before.size() - i) * 60000
                                - (before[i] == 'o' ? 8 * TelemetryFixture::DayMs : 0);
            if (before[i] == 'l') {
                const QString target = TelemetryFixture::writeQueued("target.txt", text, time);
                QVERIFY(TelemetryFixture::linkQueued(name, target, time));
            } else {
                QVERIFY(!TelemetryFixture::writeQueued(name, text, time).isEmpty());
            }
        }
        QVERIFY(StartupTelemetry().enqueueEvent(TelemetryFixture::choiceEvent()));

        QStringList expected;
        for (const QChar index : kept)
            expected << names.at(QString(index).toInt(nullptr, 16));
        QStringList left = QDir(TelemetryFixture::queueFolder()).entryList({"*.json"}, QDir::Files | QDir::System);
        QCOMPARE(left.size(), expected.size() + 1);
        for (const QString &name : qAsConst(expected))
            QVERIFY2(left.removeOne(name), qPrintable(name));
        QVERIFY(isCanonicalUuidV4(left.value(0).chopped(5)));
    }

    // Before sending, the flush drops what may not be sent: none of these leads to a request.
    void flushDropsUnsendable()
    {
        const qint64 now = TelemetryFixture::Start;
        const QByteArray valid = TelemetryFixture::compact(TelemetryFixture::choiceEvent());
        QByteArray large = valid;
        large.append(QByteArray(65537 - large.size(), ' ')); // valid JSON, one byte too many
        TelemetryFixture::writeQueued("large.json", large, now - 5000);
        const QString target = TelemetryFixture::writeQueued("target.txt", valid, now - 4000);
        QVERIFY(TelemetryFixture::linkQueued("link.json", target, now - 4000));
        TelemetryFixture::writeQueued("stale.json", valid, now - 8 * TelemetryFixture::DayMs);
        TelemetryFixture::writeQueued("garbled.json", "{\"event\":", now - 3000);
        QJsonObject foreign = TelemetryFixture::choiceEvent();
        foreign.insert("event", "feedback.submitted");
        TelemetryFixture::writeQueued("foreign.json", TelemetryFixture::compact(foreign), now - 2000);
        QVERIFY(QDir(TelemetryFixture::queueFolder()).mkdir("folder.json"));

        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        client.flush();
        QVERIFY(!client.batchInFlight());
        QCOMPARE(client.sendAttempts(), 0);
        QVERIFY(TelemetryFixture::queued().isEmpty());
        QVERIFY(QFileInfo::exists(target)); // a link is removed, never what it points at
        QVERIFY(QFileInfo(TelemetryFixture::queueFolder() + "/folder.json").isDir());
        QCoreApplication::processEvents();
        QCOMPARE(m_world->service.requests().size(), 0);
    }

    // The first file that passes is the one sent; newer files wait their turn.
    void flushSendsOldestValid()
    {
        const QJsonObject oldest = TelemetryFixture::choiceEvent(1);
        TelemetryFixture::writeQueued("b.json", "not json", TelemetryFixture::Start - 3000);
        TelemetryFixture::writeQueued("c.json", TelemetryFixture::compact(oldest), TelemetryFixture::Start - 2000);
        TelemetryFixture::writeQueued("a.json", TelemetryFixture::compact(TelemetryFixture::choiceEvent(5)),
                                      TelemetryFixture::Start - 1000);
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        client.flush();
        QVERIFY(client.batchInFlight());
        QTRY_COMPARE(m_world->service.requests().size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(m_world->service.requests()[0].body).object();
        QCOMPARE(body.value("batch").toArray().at(0).toObject(), oldest);
        QTRY_VERIFY(!client.batchInFlight());
        QCOMPARE(TelemetryFixture::queued(), QStringList{"a.json"});
    }

    // Switched off, the client empties the queue, links included.
    void stopClearsQueue()
    {
        const QByteArray valid = TelemetryFixture::compact(TelemetryFixture::choiceEvent());
        TelemetryFixture::writeQueued("one.json", valid, TelemetryFixture::Start);
        TelemetryFixture::writeQueued("two.json", valid, TelemetryFixture::Start);
        TelemetryFixture::writeQueued("keep.txt", valid, TelemetryFixture::Start);
        QVERIFY(QFile::link(m_world->dir.filePath("nowhere"), TelemetryFixture::queueFolder() + "/link.json"));
        QSettings().setValue("telemetry/startupEnabled", false);
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        client.flush();
        QVERIFY(QDir(TelemetryFixture::queueFolder()).entryList({"*.json"}, QDir::AllEntries | QDir::System).isEmpty());
        QVERIFY(QFileInfo::exists(TelemetryFixture::queueFolder() + "/keep.txt"));
        QCOMPARE(m_world->service.requests().size(), 0);
    }

    // A symbolic link where the queue folder (or the program's own data folder above it) belongs leads
    // nowhere: queuing, sending and clearing leave the folder it points to, its files and its mode alone.
    void linkedQueueFolderIsNeverFollowed_data()
    {
        QTest::addColumn<bool>("linkAboveQueue"); // the program's data folder is the link, not the queue folder
        QTest::addColumn<QString>("action");
        for (const bool above : {false, true}) {
            for (const char *action : {"enqueue", "flush", "stop"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(above ? "data folder" : "queue folder", action)))
                    << above << QString::fromLatin1(action);
        }
    }

    void linkedQueueFolderIsNeverFollowed()
    {
        QFETCH(bool, linkAboveQueue);
        QFETCH(QString, action);
        const QString victim = m_world->dir.filePath(QStringLiteral("victim"));
        const QString victimFiles = linkAboveQueue ? victim + QStringLiteral("/startup-statistics-posthog") : victim;
        QVERIFY(QDir().mkpath(victimFiles));
        const QByteArray valid = TelemetryFixture::compact(TelemetryFixture::choiceEvent());
        for (const char *name : {"mine.json", "other.json", "notes.txt"}) {
            QFile file(victimFiles + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(valid);
        }
        QVERIFY(QFile::setPermissions(victimFiles, QFileDevice::Permissions(0x7755)));
        const QString queue = TelemetryFixture::queueFolder();
        const QString linkAt = linkAboveQueue ? QFileInfo(queue).path() : queue;
        QVERIFY(QDir().mkpath(QFileInfo(linkAt).path()));
        QVERIFY(QFile::link(victim, linkAt));

        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        if (action == QLatin1String("enqueue")) {
            QVERIFY(!client.enqueueEvent(TelemetryFixture::choiceEvent()));
        } else if (action == QLatin1String("flush")) {
            client.flush();
            QVERIFY(!client.batchInFlight());
        } else {
            QSettings().setValue("telemetry/startupEnabled", false);
            client.stop();
        }
        QCOMPARE(QDir(victimFiles).entryList(QDir::Files).size(), 3);
        QCOMPARE(QDir(victimFiles).entryList({"*.json"}, QDir::Files),
                 QStringList({QStringLiteral("mine.json"), QStringLiteral("other.json")}));
        QCOMPARE(TelemetryFixture::mode(victimFiles), 0755);
        QVERIFY(QFileInfo(linkAt).isSymLink());
        QCOMPARE(m_world->service.requests().size(), 0);
    }

    // A FIFO named like the configuration file is neither waited on nor read.
    void fifoConfigurationIsRefused()
    {
        const QString path = m_world->dir.filePath(QStringLiteral("bin/telemetry.json"));
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        StartupTelemetry client;
        QVERIFY(!client.loadConfiguration());
        client.flush();
        QVERIFY(!client.batchInFlight());
    }

    // A FIFO or a folder named like a queue file is left alone and never opened.
    void fifoInTheQueueIsNotRead()
    {
        QVERIFY(QDir().mkpath(TelemetryFixture::queueFolder()));
        QCOMPARE(::mkfifo(QFile::encodeName(TelemetryFixture::queueFolder() + "/pipe.json").constData(), 0600), 0);
        StartupTelemetry client;
        QVERIFY(client.loadConfiguration());
        client.flush();
        QVERIFY(!client.batchInFlight());
        QVERIFY(client.enqueueEvent(TelemetryFixture::choiceEvent()));
    }
};

QTEST_GUILESS_MAIN(TelemetryQueueTest)
#include "tst_telemetryqueue.moc"
