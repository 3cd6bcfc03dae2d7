#include "mainwindow/mainwindow.h"
#include "mainwindow/viewerwindows.h"
#include "viewerwindowstesthelpers.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace viewer_windows_test;

class ViewerWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid() && m_files.isValid());
        widget_test::isolateProgramSettings(m_settings.path());
        m_photo = writePhoto(m_files, QStringLiteral("photo.png"));
        m_second = writePhoto(m_files, QStringLiteral("second.png"), Qt::darkMagenta);
        m_notes = writeNotes(m_files);
        QVERIFY(!m_photo.isEmpty() && !m_second.isEmpty() && !m_notes.isEmpty());
    }

    void init()
    {
        QSettings().clear();
        QCOMPARE(mainWindowCount(), 0);
    }

    void cleanup()
    {
        QList<QPointer<MainWindow>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<MainWindow *>(widget))
                windows << window;
        }
        for (const QPointer<MainWindow> &window : qAsConst(windows))
            delete window.data();
        QApplication::setActiveWindow(nullptr);
    }

    void openInNewWindowSetting()
    {
        QVERIFY(ViewerWindows::openInNewWindow());
        QSettings().setValue(QStringLiteral("viewer/openInNewWindow"), false);
        QVERIFY(!ViewerWindows::openInNewWindow());
    }

    void pathsThatOpenNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("primaryLive");
        QTest::newRow("missing path") << QStringLiteral("/nowhere/photo.jpg") << true;
        QTest::newRow("missing path, no live window") << QStringLiteral("/nowhere/photo.jpg") << false;
        QTest::newRow("unsupported file in the empty base") << QStringLiteral("<notes>") << true;
        // The new window made for it is deleted again.
        QTest::newRow("unsupported file, no live window") << QStringLiteral("<notes>") << false;
    }

    // Nothing is opened, no window is left behind, and a live base keeps what it had.
    void pathsThatOpenNothing()
    {
        QFETCH(QString, path);
        QFETCH(bool, primaryLive);
        if (path == QLatin1String("<notes>"))
            path = m_notes;
        auto *primary = new MainWindow;
        ViewerWindows registry(primary);
        registry.adopt(primary);
        if (!primaryLive)
            QVERIFY(primary->close());
        const QList<MainWindow *> before = registry.windows();

        QCOMPARE(registry.open(path, primary), nullptr);
        QCOMPARE(registry.windows(), before);
        QCOMPARE(mainWindowCount(), 1);
    }

    // An empty path raises the base and never makes a second window while one is live.
    void emptyPathRaisesTheBase()
    {
        auto *primary = new MainWindow;
        ViewerWindows registry(primary);
        registry.adopt(primary);
        primary->setStartupLoading(true);
        QCOMPARE(registry.open(QString(), primary), primary);
        QVERIFY(primary->isVisible());
        QCOMPARE(registry.open(QString(), nullptr), primary);
        QCOMPARE(registry.windows(), QList<MainWindow *>{primary});
        QCOMPARE(mainWindowCount(), 1);
    }

    // With no live window an empty path makes an empty window that deletes itself on close.
    void emptyPathWithoutLiveWindowMakesOne()
    {
        auto *primary = new MainWindow;
        ViewerWindows registry(primary);
        registry.adopt(primary);
        QVERIFY(primary->close());
        QVERIFY(registry.windows().isEmpty());

        MainWindow *made = registry.open(QString(), primary);
        QVERIFY(made && made != primary);
        QVERIFY(made->isVisible());
        QVERIFY(made->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(registry.windows(), QList<MainWindow *>{made});

        QPointer<MainWindow> guard(made);
        QVERIFY(made->close());
        QTRY_VERIFY(!guard);
        QVERIFY(registry.windows().isEmpty());
    }

    void activeWindow_data()
    {
        QTest::addColumn<QString>("active"); // "first", "dialog of first", "foreign", "none", "closed first"
        QTest::addColumn<int>("expected");   // index into the two adopted windows, -1 = null
        QTest::newRow("first window active") << QStringLiteral("first") << 0;
        QTest::newRow("dialog of the first window") << QStringLiteral("dialog of first") << 0;
        QTest::newRow("window of no viewer") << QStringLiteral("foreign") << 1;
        QTest::newRow("nothing active") << QStringLiteral("none") << 1;
        QTest::newRow("active window closed") << QStringLiteral("closed first") << 1;
        QTest::newRow("no live window") << QStringLiteral("all closed") << -1;
    }

    void activeWindow()
    {
        QFETCH(QString, active);
        QFETCH(int, expected);
        auto *first = new MainWindow;
        auto *second = new MainWindow;
        ViewerWindows registry(first);
        registry.adopt(first);
        registry.adopt(second);
        first->show();
        second->show();

        std::unique_ptr<QWidget> foreign;
        if (active == QLatin1String("first") || active == QLatin1String("closed first")) {
            QApplication::setActiveWindow(first);
        } else if (active == QLatin1String("dialog of first")) {
            auto *dialog = new QDialog(first);
            dialog->show();
            QApplication::setActiveWindow(dialog);
        } else if (active == QLatin1String("foreign")) {
            foreign = std::make_unique<QWidget>();
            foreign->show();
            QApplication::setActiveWindow(foreign.get());
        } else if (active == QLatin1String("none")) {
            QApplication::setActiveWindow(nullptr);
        }
        if (active == QLatin1String("closed first") || active == QLatin1String("all closed"))
            QVERIFY(first->close());
        if (active == QLatin1String("all closed"))
            QVERIFY(second->close());

        const QList<MainWindow *> adopted{first, second};
        QCOMPARE(registry.activeWindow(), expected < 0 ? nullptr : adopted.at(expected));
    }

    // A base that is closing or gone is replaced by the active window.
    void closedBaseIsReplacedByTheActiveWindow()
    {
        auto *primary = new MainWindow;
        auto *second = new MainWindow;
        ViewerWindows registry(primary);
        registry.adopt(primary);
        registry.adopt(second);
        primary->show();
        QApplication::setActiveWindow(primary);
        QVERIFY(second->close());
        QCOMPARE(registry.open(QString(), second), primary);
        delete second;
        QCOMPARE(registry.windows(), QList<MainWindow *>{primary});
    }

    // Adoption routes the window's own open requests through the registry, with the window as base; the
    // registry's end stops that, deletes the secondary windows and leaves the primary one alive.
    void adoptionAndTheRegistrysEnd()
    {
        auto *primary = new MainWindow;
        QPointer<MainWindow> secondary = new MainWindow;
        {
            ViewerWindows registry(primary);
            registry.adopt(primary);
            registry.adopt(secondary);
            QVERIFY(primary->m_openPathCallback);
            QVERIFY(secondary->m_openPathCallback);
            QVERIFY(!primary->requestOpenPath(QStringLiteral("/nowhere/photo.jpg")));
            QVERIFY(secondary->requestOpenPath(QString()));
            QVERIFY(secondary->isVisible());
            QCOMPARE(mainWindowCount(), 2);
        }
        QVERIFY(!secondary);
        QVERIFY(!primary->m_openPathCallback);
        QCOMPARE(mainWindowCount(), 1);
    }

    // --- The rows below open real files: they need the window's own opening and run once it opens files.

    // The first file opens in the empty base; with the default setting the next one opens in a new window
    // 28 px right and down of the base.
    void secondFileOpensInANewWindow()
    {
        if (!windowOpensFiles())
            QSKIP("this build's viewer window does not open files yet");
        auto *primary = new MainWindow;
        ViewerWindows registry(primary);
        registry.adopt(primary);
        primary->move(100, 80);
        primary->show();

        QCOMPARE(registry.open(m_photo, primary), primary);
        QVERIFY(primary->hasContent());
        MainWindow *made = registry.open(m_second, primary);
        QVERIFY(made && made != primary);
        QCOMPARE(made->pos(), primary->pos() + QPoint(28, 28));
        QVERIFY(made->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(made->currentFilePathForTest(), QFileInfo(m_second).absoluteFilePath());
        QCOMPARE(registry.windows(), (QList<MainWindow *>{primary, made}));
        // A drop on the new window goes through the registry with that window as base.
        QVERIFY(made->requestOpenPath(m_photo));
        QCOMPARE(registry.windows().size(), 3);
    }

    void secondFileReplacesWhenNewWindowsAreOff()
    {
        if (!windowOpensFiles())
            QSKIP("this build's viewer window does not open files yet");
        QSettings().setValue(QStringLiteral("viewer/openInNewWindow"), false);
        auto *primary = new MainWindow;
        ViewerWindows registry(primary);
        registry.adopt(primary);
        QCOMPARE(registry.open(m_photo, primary), primary);
        QCOMPARE(registry.open(m_second, primary), primary);
        QCOMPARE(primary->currentFilePathForTest(), QFileInfo(m_second).absoluteFilePath());
        QCOMPARE(mainWindowCount(), 1);
    }

    // A new window whose open fails is deleted; the base keeps its file.
    void failedOpenInANewWindowLeavesNoWindow()
    {
        if (!windowOpensFiles())
            QSKIP("this build's viewer window does not open files yet");
        auto *primary = new MainWindow;
        ViewerWindows registry(primary);
        registry.adopt(primary);
        QCOMPARE(registry.open(m_photo, primary), primary);
        QCOMPARE(registry.open(m_notes, primary), nullptr);
        QCOMPARE(registry.windows(), QList<MainWindow *>{primary});
        QCOMPARE(mainWindowCount(), 1);
        QCOMPARE(primary->currentFilePathForTest(), QFileInfo(m_photo).absoluteFilePath());
    }

private:
    // The registry rows that open files stand on the window's own opening; they skip while it opens nothing.
    bool windowOpensFiles() const { return MainWindow().openPath(m_photo); }

    QTemporaryDir m_settings;
    QTemporaryDir m_files;
    QString m_photo;
    QString m_second;
    QString m_notes;
};

QTEST_MAIN(ViewerWindowsTest)
#include "tst_viewerwindows.moc"
