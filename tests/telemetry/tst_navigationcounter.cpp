#include "telemetryfixture.h"

#include "app/regularfile.h"
#include "telemetry/navigationcounter.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

namespace QTest {
template <>
char *toString(const NavigationCounter::Counts &counts)
{
    return qstrdup(QByteArray("photo ") + QByteArray::number(counts[0]) + ", video " + QByteArray::number(counts[1])
                   + ", live " + QByteArray::number(counts[2]));
}
} // namespace QTest

Q_DECLARE_METATYPE(NavigationCounter::Counts)

namespace {

using Counts = NavigationCounter::Counts;

// How long a bounded wait for the worker may take on a loaded machine; never a fixed sleep.
constexpr int WaitMs = 20000;

QString settingsFile()
{
    return QSettings().fileName();
}

QString countsFile()
{
    return NavigationCounter::filePathFor(settingsFile());
}

// The counts as the file holds them, read the way a person would: the text, key by key.
Counts countsOnDisk()
{
    QFile file(countsFile());
    Counts counts{};
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    const QList<QByteArray> lines = file.readAll().split('\n');
    const char *keys[] = {"navPhoto=", "navVideo=", "navLive="};
    for (const QByteArray &line : lines) {
        for (int i = 0; i < 3; ++i) {
            if (line.startsWith(keys[i]))
                counts[i] = line.mid(int(qstrlen(keys[i]))).toLongLong();
        }
    }
    return counts;
}

// Holds the counter's worker inside a write until the test lets it go. The worker waits a bounded time only, and
// says so when it had to go on by itself; the gate outlives a test function that returns early, whose worker
// may still be in it.
struct WriteGate
{
    QSemaphore entered;
    QSemaphore release;
    QAtomicInt timedOut;

    // On the worker: tells the test it is inside, then waits for its release.
    void hold()
    {
        entered.release();
        if (!release.tryAcquire(1, WaitMs))
            timedOut.storeRelease(1);
    }
};

void step(int photos, int videos, int lives)
{
    for (int i = 0; i < photos; ++i)
        StartupTelemetry::noteNavigation(StartupTelemetry::Photo);
    for (int i = 0; i < videos; ++i)
        StartupTelemetry::noteNavigation(StartupTelemetry::Video);
    for (int i = 0; i < lives; ++i)
        StartupTelemetry::noteNavigation(StartupTelemetry::Live);
}

} // namespace

// The media-switch counts between the window and the disk: a step only counts in memory, the counts reach
// their file off the GUI thread within the write delay and on the way out, none is lost to a write under
// way, and the settings file is never touched by them. This program is an ordinary run (not a test run,
// which counts nothing); the settings live in a throw-away folder.
class NavigationCounterTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_world.emplace();
        QVERIFY(m_world->dir.isValid());
        qunsetenv("ORVEX_AUTOMATED_TEST");
        qunsetenv("ORVEX_TEST_SETTINGS_DIR");
        // Something the user set before: the settings file exists, as it does for anyone who steps.
        QSettings settings;
        settings.setValue(QStringLiteral("viewer/openInNewWindow"), false);
        settings.sync();
        QVERIFY(QFile::exists(settingsFile()));
    }

    void cleanup()
    {
        if (NavigationCounter *counter = NavigationCounter::existing()) {
            counter->writePending();
            counter->setBeforeWriteForTesting(nullptr);
            counter->setWriteDelayForTesting(0);
        }
        qputenv("ORVEX_AUTOMATED_TEST", "1");
        m_world.reset();
    }

    void stepsWriteNothingAtOnce_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("videos");
        QTest::addColumn<int>("lives");
        QTest::newRow("one step") << 1 << 0 << 0;
        QTest::newRow("a burst of photos") << 40 << 0 << 0;
        QTest::newRow("every kind") << 12 << 5 << 3;
    }

    // Right after a burst of steps neither file has moved and nothing was written; within the write delay
    // the counts are in their file, written by another thread, and the settings file is still as it was.
    void stepsWriteNothingAtOnce()
    {
        QFETCH(int, photos);
        QFETCH(int, videos);
        QFETCH(int, lives);
        const regular_file::Stamp settingsBefore = regular_file::stamp(settingsFile());
        QVERIFY(settingsBefore.size > 0);
        QVERIFY(!QFile::exists(countsFile()));
        QAtomicInt writes, writesOnGuiThread;
        QThread *gui = QThread::currentThread();
        NavigationCounter *counter = NavigationCounter::instance();
        QVERIFY(counter);
        QCOMPARE(counter->writeDelay(), 5000); // what a user's run waits at most; the test waits less
        counter->setWriteDelayForTesting(100);
        counter->setBeforeWriteForTesting([&] {
            writes.ref();
            if (QThread::currentThread() == gui)
                writesOnGuiThread.ref();
        });
        QSignalSpy written(counter, &NavigationCounter::written);

        step(photos, videos, lives);

        QCOMPARE(regular_file::stamp(settingsFile()), settingsBefore);
        QVERIFY(!QFile::exists(countsFile()));
        QCOMPARE(writes.loadAcquire(), 0);
        QVERIFY(counter->writeScheduled());

        QVERIFY(written.wait(WaitMs));
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.at(0).at(0).toBool(), true);
        QCOMPARE(writes.loadAcquire(), 1);
        QCOMPARE(writesOnGuiThread.loadAcquire(), 0);
        QCOMPARE(countsOnDisk(), (Counts{photos, videos, lives}));
        QCOMPARE(regular_file::stamp(settingsFile()), settingsBefore);
    }

    void countsAddUp_data()
    {
        QTest::addColumn<bool>("exitWhileWriting"); // the exit path runs while the first write still waits
        QTest::newRow("the later counts in the next write") << false;
        QTest::newRow("the later counts on the way out") << true;
    }

    // Two windows count into the one counter; counts that arrive while a write is under way go with the
    // next one, and what the file already held is added to, not replaced.
    void countsAddUp()
    {
        QFETCH(bool, exitWhileWriting);
        QVERIFY(NavigationCounter::addStored(countsFile(), Counts{7, 0, 1})); // from an earlier run
        NavigationCounter *counter = NavigationCounter::instance();
        QVERIFY(counter);
        const auto gate = std::make_shared<WriteGate>();
        const auto writes = std::make_shared<QAtomicInt>();
        counter->setWriteDelayForTesting(60000); // the writes start when the test says
        counter->setBeforeWriteForTesting([gate, writes] {
            if (writes->fetchAndAddOrdered(1) == 0)
                gate->hold();
        });
        QSignalSpy written(counter, &NavigationCounter::written);

        step(3, 1, 0); // the first window
        step(2, 0, 0); // the second one
        counter->writeSoon();
        QVERIFY(QTest::qWaitFor([&] { return gate->entered.available() > 0; }, WaitMs));
        QCOMPARE(counter->pending(), (Counts{0, 0, 0}));
        step(1, 2, 4); // either window, while the first write waits
        QCOMPARE(counter->pending(), (Counts{1, 2, 4}));
        if (exitWhileWriting) {
            // The exit path waits for the write under way, then writes the rest itself.
            QTimer::singleShot(0, [gate] { gate->release.release(); });
            bool quitting = false;
            QTimer::singleShot(0, [&] {
                quitting = true;
                QCoreApplication::quit();
            });
            QCoreApplication::exec();
            QVERIFY(quitting);
            QCOMPARE(writes->loadAcquire(), 2);
        } else {
            counter->writeSoon(); // waits for the first one to end
            gate->release.release();
            QVERIFY(QTest::qWaitFor([&] { return written.size() >= 2; }, WaitMs));
            QCOMPARE(written.at(0).at(0).toBool(), true);
            QCOMPARE(written.at(1).at(0).toBool(), true);
        }
        QVERIFY2(!gate->timedOut.loadAcquire(), "the write went on before the test released it");
        QCOMPARE(counter->pending(), (Counts{0, 0, 0}));
        QCOMPARE(countsOnDisk(), (Counts{7 + 3 + 2 + 1, 1 + 2, 1 + 4}));
    }

    // The last steps before the program quits are written when the event loop ends (no delay waited for),
    // and the next start reports every count of the run and empties the file.
    void lastStepsBeforeExit()
    {
        NavigationCounter *counter = NavigationCounter::instance();
        QVERIFY(counter);
        const regular_file::Stamp settingsBefore = regular_file::stamp(settingsFile());
        QTimer::singleShot(0, [] {
            step(4, 1, 2);
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        QVERIFY(!counter->writeScheduled());
        QCOMPARE(countsOnDisk(), (Counts{4, 1, 2}));
        QCOMPARE(regular_file::stamp(settingsFile()), settingsBefore);

        const QJsonObject started = QJsonDocument::fromJson(StartupTelemetry::startupPayload()).object();
        const QJsonObject properties = started.value(QStringLiteral("properties")).toObject();
        QCOMPARE(properties.value(QStringLiteral("prev_nav_photo")).toInt(), 4);
        QCOMPARE(properties.value(QStringLiteral("prev_nav_video")).toInt(), 1);
        QCOMPARE(properties.value(QStringLiteral("prev_nav_live")).toInt(), 2);
        QCOMPARE(properties.value(QStringLiteral("prev_nav_total")).toInt(), 7);
        QCOMPARE(countsOnDisk(), (Counts{0, 0, 0}));
        QCOMPARE(NavigationCounter::readStored(countsFile()), (Counts{0, 0, 0}));
    }

    void settingsWrittenMeanwhile_data()
    {
        QTest::addColumn<bool>("writeUnderWay"); // else only pending in memory
        QTest::newRow("counts pending") << false;
        QTest::newRow("a write under way") << true;
    }

    // A setting the GUI thread writes while counts are pending or being written keeps its value, and the
    // counts keep theirs.
    void settingsWrittenMeanwhile()
    {
        QFETCH(bool, writeUnderWay);
        NavigationCounter *counter = NavigationCounter::instance();
        QVERIFY(counter);
        const auto gate = std::make_shared<WriteGate>();
        counter->setWriteDelayForTesting(writeUnderWay ? 50 : 60000);
        counter->setBeforeWriteForTesting([gate] {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                return; // the exit path's own write
            gate->hold();
        });
        QSignalSpy written(counter, &NavigationCounter::written);
        step(5, 0, 1);
        if (writeUnderWay)
            QVERIFY(QTest::qWaitFor([&] { return gate->entered.available() > 0; }, WaitMs));
        {
            QSettings settings;
            settings.setValue(QStringLiteral("viewer/openInNewWindow"), true);
            settings.setValue(QStringLiteral("app/themeMode"), QStringLiteral("light"));
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        step(0, 2, 0);
        gate->release.release(8);
        if (writeUnderWay)
            QVERIFY(written.wait(WaitMs));
        counter->writePending();
        QVERIFY2(!gate->timedOut.loadAcquire(), "the write went on before the test released it");

        QCOMPARE(countsOnDisk(), (Counts{5, 2, 1}));
        QSettings onDisk(settingsFile(), QSettings::IniFormat);
        QCOMPARE(onDisk.value(QStringLiteral("viewer/openInNewWindow")).toBool(), true);
        QCOMPARE(onDisk.value(QStringLiteral("app/themeMode")).toString(), QStringLiteral("light"));
        QVERIFY(!onDisk.contains(QStringLiteral("telemetry/navPhoto")));
    }

    void switchWithCountsPending_data()
    {
        QTest::addColumn<bool>("onBefore");
        QTest::addColumn<Counts>("stored");
        QTest::newRow("switched off") << true << Counts{3, 0, 0};
        QTest::newRow("switched on") << false << Counts{0, 1, 0};
    }

    // The switch is looked at when counts are written, so the user switch settles what is pending when it
    // moves: what was counted while statistics were on is written, what was counted while they were off is
    // dropped.
    void switchWithCountsPending()
    {
        QFETCH(bool, onBefore);
        QFETCH(Counts, stored);
        StartupTelemetry::setEnabled(onBefore);
        NavigationCounter *counter = NavigationCounter::instance();
        QVERIFY(counter);
        counter->setWriteDelayForTesting(60000);
        step(3, 0, 0);
        StartupTelemetry::setEnabled(!onBefore);
        step(0, 1, 0);
        counter->writePending();
        QCOMPARE(counter->pending(), (Counts{0, 0, 0}));
        QCOMPARE(countsOnDisk(), stored);
    }

private:
    std::optional<TelemetryFixture> m_world;
};

QTEST_GUILESS_MAIN(NavigationCounterTest)
#include "tst_navigationcounter.moc"
