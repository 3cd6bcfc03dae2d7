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

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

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

    // A folder whose path goes because a folder above it is renamed (which the owner learns when it looks again:
    // a step finds the file gone, lists the folder and re-targets), and comes back when that one is renamed
    // back: the return is reported, and the folder is watched again where it is.
    void pathComingBackFromHigherUpIsReported_data()
    {
        QTest::addColumn<QString>("renamed"); // the folder above Camera that is renamed away and back
        QTest::newRow("its parent") << "Photos/Trip";
        QTest::newRow("two levels up") << "Photos";
    }

    void pathComingBackFromHigherUpIsReported()
    {
        QFETCH(QString, renamed);
        QTemporaryDir root;
        const QString folder = root.filePath("Photos/Trip/Camera");
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + "/x2.jpg", "x");
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(folder, folder + "/x2.jpg");
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();

        const QString away = root.filePath(renamed) + "-moved";
        QVERIFY(QDir().rename(root.filePath(renamed), away));
        monitor.watch(folder, folder + "/x2.jpg");
        { ThreadBlocker applied(monitorThread()); }
        QTest::qWait(quietMs);
        spy.clear();

        QVERIFY(QDir().rename(away, root.filePath(renamed)));
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();
        // Watched again where it is now.
        writeFile(folder + "/y.jpg", "y");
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
        QTemporaryDir outside;
        QVERIFY(::link(QFile::encodeName(dir.filePath("a.jpg")).constData(),
                       QFile::encodeName(outside.filePath("a-link")).constData()) == 0);
        QVERIFY(::link(QFile::encodeName(dir.filePath("b.jpg")).constData(),
                       QFile::encodeName(outside.filePath("b-link")).constData()) == 0);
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
        // Written through links from outside the folder, the files are seen only through the file watch.
        writeFile(outside.filePath("a-link"), "more");
        QTest::qWait(quietMs);
        QCOMPARE(spy.count(), 0);
        writeFile(outside.filePath("b-link"), "more");
        QVERIFY(spy.wait());
    }

    // A file of the folder written in place (`cp` or `cat >` onto its name, an editor saving over it) makes,
    // removes and renames nothing, yet it is reported once its writer closes it; hidden files and files that
    // are no media are not.
    void writtenInPlaceIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reported");
        QTest::newRow("a photo") << "b.jpg" << true;
        QTest::newRow("a video") << "clip.mp4" << true;
        QTest::newRow("a hidden file") << ".b.jpg" << false;
        QTest::newRow("a text file") << "notes.txt" << false;
    }

    void writtenInPlaceIsReported()
    {
        QFETCH(QString, name);
        QFETCH(bool, reported);
        QTemporaryDir dir;
        writeFile(dir.filePath("a.jpg"), "a");
        writeFile(dir.filePath(name), "old");
        DirectoryMonitor monitor;
        QSignalSpy spy(&monitor, &DirectoryMonitor::changed);
        monitor.watch(dir.path(), dir.filePath("a.jpg"));
        QVERIFY(spy.wait());
        QTest::qWait(quietMs);
        spy.clear();

        {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write("new content"), qint64(11));
        }
        if (reported) {
            QVERIFY(spy.wait());
            QTest::qWait(quietMs);
            QCOMPARE(spy.count(), 1);
        } else {
            QTest::qWait(quietMs);
            QCOMPARE(spy.count(), 0);
        }
    }

    // The watched file changed as a whole is told apart from the rest of the folder, so that its owner can show
    // it without waiting for a busy folder to calm down; a write still in progress is not such a change yet.
    void wholeChangesOfTheWatchedFileAreToldApart_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("told");
        QTest::newRow("written and closed") << "write" << true;
        QTest::newRow("permissions changed") << "chmod" << true;
        QTest::newRow("times changed") << "touch" << true;
        QTest::newRow("another file renamed onto it") << "rename" << true;
        QTest::newRow("a write still open") << "open write" << false;
        QTest::newRow("another file written") << "other" << false;
    }

    void wholeChangesOfTheWatchedFileAreToldApart()
    {
        QFETCH(QString, change);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString shown = dir.filePath("a.jpg");
        writeFile(shown, "a");
        writeFile(dir.filePath("b.jpg"), "b");
        DirectoryMonitor monitor;
        QSignalSpy changed(&monitor, &DirectoryMonitor::changed);
        QSignalSpy whole(&monitor, &DirectoryMonitor::fileChanged);
        monitor.watch(dir.path(), shown);
        QVERIFY(changed.wait());
        QTest::qWait(quietMs);
        changed.clear();
        whole.clear();

        QFile open(shown);
        const QByteArray name = QFile::encodeName(shown);
        if (change == "write") {
            writeFile(shown, "more");
        } else if (change == "chmod") {
            QVERIFY(::chmod(name.constData(), 0600) == 0);
        } else if (change == "touch") {
            QVERIFY(::utimes(name.constData(), nullptr) == 0);
        } else if (change == "rename") {
            writeFile(dir.filePath(".a.jpg.part"), "a");
            QVERIFY(::rename(QFile::encodeName(dir.filePath(".a.jpg.part")).constData(), name.constData()) == 0);
        } else if (change == "open write") {
            QVERIFY(open.open(QIODevice::WriteOnly | QIODevice::Append));
            QVERIFY(open.write("more") == 4 && open.flush());
        } else {
            writeFile(dir.filePath("b.jpg"), "more");
        }
        QVERIFY(changed.wait());
        if (told) {
            QVERIFY(whole.count() > 0 || whole.wait());
        } else {
            QTest::qWait(quietMs);
            QCOMPARE(whole.count(), 0);
        }
        if (open.isOpen()) {
            open.close();
            QVERIFY(whole.wait()); // the write is whole once its writer closes the file
        }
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
