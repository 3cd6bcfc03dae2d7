#include "media/directorymonitor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

constexpr int quietMs = 400; // long enough for a report that should not come

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(content);
}

QThread *monitorThread()
{
    const auto threads = QCoreApplication::instance()->findChildren<QThread *>(QStringLiteral("directory-monitor"),
                                                                              Qt::FindDirectChildrenOnly);
    // The newest running one belongs to the monitor under test.
    for (auto it = threads.crbegin(); it != threads.crend(); ++it) {
        if ((*it)->isRunning())
            return *it;
    }
    return nullptr;
}

// Holds the monitor thread's event loop until released, so that requests queue up behind it.
class ThreadBlocker {
public:
    explicit ThreadBlocker(QThread *thread)
        : m_gates(std::make_shared<Gates>())
    {
        auto *object = new QObject;
        object->moveToThread(thread);
        std::shared_ptr<Gates> gates = m_gates;
        QMetaObject::invokeMethod(object, [gates, object] {
            gates->entered.release();
            gates->release.acquire();
            object->deleteLater();
        }, Qt::QueuedConnection);
        m_gates->entered.acquire();
    }
    ~ThreadBlocker() { m_gates->release.release(); }

private:
    struct Gates {
        QSemaphore entered;
        QSemaphore release;
    };
    std::shared_ptr<Gates> m_gates;
};

} // namespace

class TestDirectoryMonitor : public QObject {
    Q_OBJECT

private slots:
    void freshWatchReportsOnce()
    {
        QTemporaryDir dir;
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(dir.path(), QString());
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 1);

        // The same folder again: nothing changes, nothing is reported.
        monitor.watch(dir.path(), QString());
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 1);

        // A new file in the folder is reported.
        writeFile(dir.filePath("new.jpg"), "x");
        QVERIFY(spy.wait());
    }

    void runsOnItsOwnThread()
    {
        QTemporaryDir dir;
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(dir.path(), QString());
        QVERIFY(spy.wait());
        QThread *thread = monitorThread();
        QVERIFY(thread);
        QVERIFY(thread != QThread::currentThread());
        QCOMPARE(thread->parent(), QCoreApplication::instance());
    }

    void missingFolderReportsNothing()
    {
        QTemporaryDir dir;
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(dir.filePath("missing"), QString());
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 0);
    }

    // A folder renamed away reports nothing of its own; its parent's watch tells the owner that it went, and
    // again that it came back. Other changes beside it in the parent are not reported.
    void folderRenamedAwayAndBackIsReported()
    {
        QTemporaryDir parent;
        const QString folder = parent.filePath("Camera");
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + "/a.jpg", "a");
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(folder, folder + "/a.jpg");
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();

        writeFile(parent.filePath("beside.txt"), "x");
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 0);

        QVERIFY(QDir().rename(folder, parent.filePath("Camera_moved")));
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();
        QVERIFY(QDir().rename(parent.filePath("Camera_moved"), folder));
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();
        // Watched again where it is now.
        writeFile(folder + "/b.jpg", "b");
        QVERIFY(spy.wait());
    }

    void quickRetargetsCoalesce()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(QString(), QString());
        QTest::qWait(50);
        {
            ThreadBlocker blocker(monitorThread());
            monitor.watch(first.path(), QString());
            monitor.watch(second.path(), QString());
        }
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 1);

        writeFile(first.filePath("a"), "x");
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 1); // the first folder was never watched
        writeFile(second.filePath("b"), "x");
        QVERIFY(spy.wait());
    }

    void swapsTheWatchedFile()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.jpg"), "a");
        writeFile(dir.filePath("b.jpg"), "b");
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(dir.path(), dir.filePath("a.jpg"));
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();

        writeFile(dir.filePath("a.jpg"), "more"); // a content change is seen only through the file watch
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();

        monitor.watch(dir.path(), dir.filePath("b.jpg"));
        { ThreadBlocker applied(monitorThread()); } // the swap ran before this turn of the monitor's thread
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 0); // same folder: no report for the swap
        writeFile(dir.filePath("a.jpg"), "more");
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 0);
        writeFile(dir.filePath("b.jpg"), "more");
        QVERIFY(spy.wait());
    }

    void ignoresFilesOutsideTheFolder()
    {
        QTemporaryDir dir;
        QTemporaryDir other;
        writeFile(other.filePath("a.jpg"), "a");
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(dir.path(), other.filePath("a.jpg"));
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();
        writeFile(other.filePath("a.jpg"), "more");
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 0);
        writeFile(dir.filePath("c"), "x"); // the folder is still watched
        QVERIFY(spy.wait());
    }

    void emptyTargetRemovesEveryWatch()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.jpg"), "a");
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(dir.path(), dir.filePath("a.jpg"));
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();
        monitor.watch(QString(), QString());
        { ThreadBlocker applied(monitorThread()); } // the watches went before this turn of the monitor's thread
        QTest::qWait(quietMs);
        writeFile(dir.filePath("a.jpg"), "more");
        writeFile(dir.filePath("b.jpg"), "b");
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 0);
    }

    void destroyedWithQueuedUpdateStaysQuiet()
    {
        QTemporaryDir dir;
        auto *monitor = new DirectoryMonitor;
        QSignalSpy spy(monitor, &DirectoryMonitor::changed);
        monitor->watch(QString(), QString());
        QTest::qWait(50);
        QPointer<QThread> thread = monitorThread();
        QVERIFY(thread);
        {
            ThreadBlocker blocker(thread);
            monitor->watch(dir.path(), QString());
            delete monitor;
        }
        // The thread ends and deletes itself; nothing is reported.
        QTRY_VERIFY(thread.isNull());
        QTest::qWait(quietMs / 2);
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDirectoryMonitor)
#include "tst_directorymonitor.moc"
