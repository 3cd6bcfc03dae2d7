#include "app/viewerapplication.h"

#include <QEventLoop>
#include <QFileOpenEvent>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdio>

namespace {

ViewerApplication *application()
{
    return static_cast<ViewerApplication *>(QCoreApplication::instance());
}

void postFileOpen(const QString &file)
{
    QCoreApplication::postEvent(application(), new QFileOpenEvent(file));
}

// Runs an event loop in which a quit request arrives first and a marker after it: a quit that goes ahead
// ends the loop with 0, else the marker ends it with 7. The loop runs inside the application's own exec(),
// which clears the quit state on entry and exit, so every row starts as a fresh run would.
int loopAfterQuitRequest()
{
    int result = -2;
    QTimer::singleShot(0, [&result] {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [] { QCoreApplication::postEvent(application(), new QEvent(QEvent::Quit)); });
        QTimer::singleShot(0, &loop, [&loop] {
            QTimer::singleShot(0, &loop, [&loop] {
                if (loop.isRunning())
                    loop.exit(7);
            });
        });
        result = loop.exec();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    return result;
}

} // namespace

class ViewerApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        application()->setQuitHandler(nullptr);
        application()->setFileOpenHandler(nullptr);
        QCoreApplication::processEvents();
        // Whatever a row left queued is dropped with a throw-away handler.
        application()->setFileOpenHandler([](const QString &) {});
        application()->setFileOpenHandler(nullptr);
    }

    // Requests delivered before the handler exists are handed to it in arrival order when it is installed.
    void openRequestsBeforeTheHandlerAreReplayedInOrder()
    {
        postFileOpen(QStringLiteral("/photos/first.jpg"));
        postFileOpen(QStringLiteral("/photos/second.mov"));
        QCoreApplication::processEvents();
        QCOMPARE(application()->pendingPaths(),
                 (QStringList{QStringLiteral("/photos/first.jpg"), QStringLiteral("/photos/second.mov")}));

        QStringList received;
        application()->setFileOpenHandler([&received](const QString &path) { received << path; });
        QCOMPARE(received, (QStringList{QStringLiteral("/photos/first.jpg"), QStringLiteral("/photos/second.mov")}));
        QVERIFY(application()->pendingPaths().isEmpty());

        postFileOpen(QStringLiteral("/photos/third.png"));
        QCoreApplication::processEvents();
        QCOMPARE(received.last(), QStringLiteral("/photos/third.png"));
    }

    void openRequestPath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QStringList>("received");
        QTest::newRow("file name") << QStringLiteral("/a/b.jpg") << QUrl() << QStringList{QStringLiteral("/a/b.jpg")};
        QTest::newRow("empty file name, file url")
            << QString() << QUrl::fromLocalFile(QStringLiteral("/a/c d.png")) << QStringList{QStringLiteral("/a/c d.png")};
        QTest::newRow("no path at all") << QString() << QUrl() << QStringList();
        QTest::newRow("remote url") << QString() << QUrl(QStringLiteral("https://example.org/x.jpg")) << QStringList();
    }

    // The path is the event's file name, else the local file of its URL; an empty path is not acted on.
    void openRequestPath()
    {
        QFETCH(QString, file);
        QFETCH(QUrl, url);
        QFETCH(QStringList, received);

        QStringList actual;
        application()->setFileOpenHandler([&actual](const QString &path) { actual << path; });
        QFileOpenEvent event = url.isEmpty() ? QFileOpenEvent(file) : QFileOpenEvent(url);
        QCoreApplication::sendEvent(application(), &event);
        QCOMPARE(actual, received);
        QVERIFY(application()->pendingPaths().isEmpty());
    }

    // Removing the handler queues requests again; an empty handler keeps the queue through a replay.
    void requestsQueueWhileNoHandlerIsInstalled()
    {
        QStringList received;
        application()->setFileOpenHandler([&received](const QString &path) { received << path; });
        application()->setFileOpenHandler(nullptr);
        postFileOpen(QStringLiteral("/late.jpg"));
        QCoreApplication::processEvents();
        application()->setFileOpenHandler(nullptr);
        QCOMPARE(application()->pendingPaths(), QStringList{QStringLiteral("/late.jpg")});
        QVERIFY(received.isEmpty());
    }

    void quitRequest_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("loopResult");
        QTest::newRow("no handler quits") << false << false << 0;
        QTest::newRow("handler agrees") << true << true << 0;
        QTest::newRow("handler vetoes") << true << false << 7;
    }

    void quitRequest()
    {
        QFETCH(bool, installed);
        QFETCH(bool, answer);
        QFETCH(int, loopResult);
        int asked = 0;
        if (installed)
            application()->setQuitHandler([&asked, answer] {
                ++asked;
                return answer;
            });
        QCOMPARE(loopAfterQuitRequest(), loopResult);
        QCOMPARE(asked, installed ? 1 : 0);
    }

    // The quit event itself is marked ignored when vetoed, and reported handled either way.
    void vetoedQuitEventIsIgnored()
    {
        application()->setQuitHandler([] { return false; });
        QEvent quit(QEvent::Quit);
        QVERIFY(QCoreApplication::sendEvent(application(), &quit));
        QVERIFY(!quit.isAccepted());
    }

    // A quit request that arrives while the handler runs (from a nested event loop while windows close) is
    // not asked again: it quits at once, whatever the handler then answers.
    void quitDuringTheHandlerQuitsAtOnce()
    {
        int asked = 0;
        application()->setQuitHandler([&asked] {
            ++asked;
            QEvent nested(QEvent::Quit);
            QCoreApplication::sendEvent(application(), &nested);
            return false;
        });
        QCOMPARE(loopAfterQuitRequest(), 0);
        QCOMPARE(asked, 1);
        // The guard is down again: the next request asks the handler.
        application()->setQuitHandler([&asked] {
            ++asked;
            return false;
        });
        QCOMPARE(loopAfterQuitRequest(), 7);
        QCOMPARE(asked, 2);
    }
};

// The destructor deletes the application's thread pools first, waiting for their running tasks, before any
// other child goes; pools further down the object tree are left to their parents.
int checkDestructorDeletesPoolsFirst(int argc, char **argv)
{
    QStringList destroyed;
    std::atomic<bool> taskFinished{false};
    {
        ViewerApplication app(argc, argv);
        auto *earlier = new QObject(&app);
        QObject::connect(earlier, &QObject::destroyed, [&destroyed] { destroyed << QStringLiteral("earlier child"); });
        auto *pool = new QThreadPool(&app);
        QObject::connect(pool, &QObject::destroyed, [&destroyed, &taskFinished] {
            destroyed << (taskFinished ? QStringLiteral("pool after its task") : QStringLiteral("pool before its task"));
        });
        pool->start([&taskFinished] {
            QThread::msleep(50);
            taskFinished = true;
        });
    }
    const QStringList expected{QStringLiteral("pool after its task"), QStringLiteral("earlier child")};
    if (destroyed != expected) {
        std::fprintf(stderr, "FAIL: application destruction order: %s\n", qPrintable(destroyed.join(QStringLiteral(", "))));
        return 1;
    }
    std::fprintf(stdout, "PASS   : application destructor deletes its thread pools first\n");
    return 0;
}

int main(int argc, char **argv)
{
    int result = 0;
    {
        ViewerApplication app(argc, argv);
        ViewerApplicationTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    if (result == 0)
        result = checkDestructorDeletesPoolsFirst(argc, argv);
    return result;
}

#include "tst_viewerapplication.moc"
