// Reveal and open-in-the-default-application against the real desktop plumbing: the session bus (the test
// run's own dbus-run-session) with a file manager object of this test, and the xdg-open that Qt's desktop
// services start on X11, here a stub on PATH that writes down its arguments. The X server is an Xvfb that
// this program starts for itself.

#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"
#include "mainwindow/viewerwindows.h"

#include "viewer/imagepreviewlabel.h"
#include "support/xsession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QUrl>


using file_commands_test::readAll;
using file_commands_test::toastText;
using navigation_test::absolute;
using navigation_test::waitUntil;
using navigation_test::writeImage;

// The session's file manager as this test plays it: it writes down what it was asked to show.
class TestFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown << uris;
    }
};

namespace {

QString g_openLog;   // where the stub xdg-open appends its arguments
QString g_openStub;

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

class TestMainWindowDesktop : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photo;

    QStringList opened() const
    {
        return QString::fromUtf8(readAll(g_openLog)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void showPhoto(MainWindow &window)
    {
        QVERIFY(file_commands_test::showWindow(window));
        QVERIFY(file_commands_test::openAndSettle(window, m_photo));
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("No X server for Qt's desktop services");
        QVERIFY(m_dir.isValid());
        m_photo = absolute(m_dir.filePath(QStringLiteral("harbour photo.png")));
        QVERIFY(writeImage(m_photo));
    }

    void init() { QFile::remove(g_openLog); }

    void openExternallyStartsTheDefaultApplication()
    {
        MainWindow window;
        showPhoto(window);
        emit window.canvas()->openExternallyRequested();
        QVERIFY(waitUntil([&] { return !opened().isEmpty(); }, 10000));
        QCOMPARE(opened(), QStringList{QUrl::fromLocalFile(m_photo).toString(QUrl::FullyEncoded)});

        // A file that is gone does nothing.
        MainWindowTestAccess::showStill(window, m_dir.filePath(QStringLiteral("gone.png")), window.currentImage());
        QFile::remove(g_openLog);
        MainWindowTestAccess::openCurrentFileExternally(window);
        QTest::qWait(300);
        QVERIFY(opened().isEmpty());
    }

    // With this program as the desktop's default for the file, the file opens in a second window of this
    // process, 28 px right of and below the first, and no second process is started.
    void openExternallyWithThisProgramAsDefaultOpensASecondWindow()
    {
        const QString entry = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))
            + QStringLiteral("/applications/local.quorvelind.viewer.desktop");
        const QString list = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/mimeapps.list");
        QVERIFY(QDir().mkpath(QFileInfo(entry).path()) && QDir().mkpath(QFileInfo(list).path()));
        QVERIFY(writeText(entry, "[Desktop Entry]\nType=Application\nName=Orvex\nExec=sh %F\nMimeType=image/png;\n"));
        QVERIFY(writeText(list, "[Default Applications]\nimage/png=local.quorvelind.viewer.desktop;\n"));

        auto *primary = new MainWindow;
        ViewerWindows windows(primary);
        windows.adopt(primary);
        QVERIFY(windows.open(m_photo, primary) == primary);
        QVERIFY(waitUntil([&] { return !primary->currentImage().isNull() && navigation_test::idle(*primary); }));
        emit primary->canvas()->openExternallyRequested();
        QCOMPARE(windows.windows().size(), 2);
        MainWindow *second = windows.windows().last();
        QVERIFY(second != primary);
        QCOMPARE(second->currentFilePathForTest(), m_photo);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QVERIFY(waitUntil([&] {
            return second->geometry().topLeft() == primary->geometry().topLeft() + QPoint(28, 28);
        }, 5000));
        QTest::qWait(300);
        QVERIFY(opened().isEmpty());

        QFile::remove(entry);
        QFile::remove(list);
        delete primary;
    }

    void revealAsksTheFileManager()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("No session bus (run through ./test.sh, which starts one)");
        TestFileManager manager;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        MainWindow window;
        showPhoto(window);
        emit window.canvas()->revealFileRequested();
        QVERIFY(waitUntil([&] { return !manager.shown.isEmpty(); }, 10000));
        QCOMPARE(manager.shown, QStringList{QUrl::fromLocalFile(m_photo).toString(QUrl::FullyEncoded)});
        QTest::qWait(300);
        QVERIFY(opened().isEmpty());   // no folder opened besides
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }

    void revealWithoutFileManagerOpensTheFolder()
    {
        MainWindow window;
        showPhoto(window);
        MainWindowTestAccess::revealCurrentFile(window);
        QVERIFY(waitUntil([&] { return !opened().isEmpty(); }, 10000));
        QCOMPARE(opened(), QStringList{QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded)});
    }

    void nothingToStartShowsTheToasts()
    {
        MainWindow window;
        showPhoto(window);
        // Qt found the opener earlier in this run; now it cannot be started.
        QVERIFY(QFile::rename(g_openStub, g_openStub + QStringLiteral(".gone")));
        MainWindowTestAccess::openCurrentFileExternally(window);
        QCOMPARE(toastText(window), QStringLiteral("Unable to open the image in the default application"));
        MainWindowTestAccess::revealCurrentFile(window);
        QVERIFY(waitUntil([&] { return toastText(window) == QLatin1String("Unable to open the containing folder"); },
                          10000));
        QVERIFY(QFile::rename(g_openStub + QStringLiteral(".gone"), g_openStub));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    navigation_test::isolateHome(home.path());

    // The stub opener, first on PATH.
    const QString bin = home.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    g_openLog = home.filePath(QStringLiteral("xdg-open.log"));
    g_openStub = bin + QStringLiteral("/xdg-open");
    {
        QFile stub(g_openStub);
        if (!stub.open(QIODevice::WriteOnly))
            return 2;
        stub.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + QFile::encodeName(g_openLog)
                   + "'; done\n");
        stub.close();
        stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));

    const pid_t xvfb = x_session::useXvfb();
    int result = 0;
    {
        QApplication app(argc, argv);
        widget_test::isolateSettings(home.path() + QStringLiteral("/settings"));
        TestMainWindowDesktop test;
        result = QTest::qExec(&test, argc, argv);
    }
    x_session::stop(xvfb);
    return result;
}

#include "tst_mainwindowdesktop.moc"
