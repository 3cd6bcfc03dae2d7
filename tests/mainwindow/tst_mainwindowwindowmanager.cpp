// The window under a real X server with a real window manager (Xvfb and openbox, started by this program):
// keeping the window on top while a video plays, and where a second window lands. Without an X server or
// the window manager the tests skip.

#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindowtestaccess.h"
#include "mainwindow/navigationtesthelpers.h"

#include "app/framelessdialogshell.h"
#include "app/widgettesthelpers.h"
#include "mainwindow/viewerwindows.h"
#include "support/videofixtures.h"
#include "support/xsession.h"
#include "media/ffmpegplayer.h"
#include "viewer/videoplayerwidget.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QtTest>

namespace {

QByteArray g_display;
bool g_windowManager = false;
QStringList g_xErrors;
QtMessageHandler g_previousHandler = nullptr;

// X errors reach Qt's log; every one is written down.
void recordXErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("XCB error")) || message.contains(QLatin1String("BadDrawable"))
        || message.contains(QLatin1String("BadGC")) || message.contains(QLatin1String("BadWindow")))
        g_xErrors << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The frame number the screen shows in the middle of the widget, read from the X server's own pixels.
int frameOnScreen(QWidget *widget)
{
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    const QImage shot = widget->screen()->grabWindow(0, centre.x() - 2, centre.y() - 2, 5, 5).toImage();
    return video_fixtures::frameNumberOf(shot);
}

// Whether the window manager has framed the widget's window. Asked of the native window, as the program does:
// the widget keeps the frame it knew at its last move or resize, and frame extents that arrive later never
// reach it.
bool framed(const QWidget *widget)
{
    const QWindow *window = widget->windowHandle();
    return window && window->isExposed() && !window->frameMargins().isNull();
}

// The window's outer top-left corner, frame included, from the frame the window system reports now.
QPoint frameTopLeft(const QWidget *widget)
{
    return widget->windowHandle()->frameGeometry().topLeft();
}

} // namespace

class TestMainWindowWindowManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_media;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !g_windowManager)
            QSKIP("Needs Xvfb and openbox");
        QVERIFY(m_media.isValid());
    }

    void init() { g_xErrors.clear(); }

    // Pinning changes the window manager's stacking of the window that exists: no new native window, so the
    // video surface inside goes on drawing where the user sees it, and the X server reports no error.
    void pinKeepsTheVideoDrawing()
    {
        const QString clip = m_media.filePath(QStringLiteral("numbered.mp4"));
        QString error;
        video_fixtures::VideoSpec spec;
        spec.size = QSize(320, 180);
        spec.fps = 5;
        spec.seconds = 10;
        spec.audio = false;
        QVERIFY2(video_fixtures::makeVideo(clip, spec, &error), qPrintable(error));

        MainWindow window;
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(MainWindowTestAccess::openVideoFile(window, clip));
        VideoPlayerWidget *page = window.videoPlayer();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->currentFrame().isNull(), 10000);
        if (!page->isPlaying())
            page->togglePlayback();
        QTRY_VERIFY_WITH_TIMEOUT(page->isPlaying(), 5000);

        // The frames are painted on a canvas inside the page's native surface.
        auto *drawn = page->findChild<QWidget *>(QStringLiteral("videoCanvas"));
        QVERIFY(drawn);
        QWidget *surface = drawn->nativeParentWidget();
        QVERIFY(surface && surface != &window);
        const WId windowId = window.winId();
        const WId surfaceId = surface->internalWinId();
        auto *pin = window.findChild<QAbstractButton *>(QStringLiteral("macPinButton"));
        QVERIFY(pin);
        QVERIFY(pin->isCheckable());

        pin->setChecked(true);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTRY_VERIFY_WITH_TIMEOUT(
            x_session::netWmState(g_display, quint32(windowId)).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
        QCOMPARE(window.winId(), windowId);
        QCOMPARE(surface->internalWinId(), surfaceId);

        // Frames keep arriving and reach the screen: what the server shows moves on with the clock.
        QSignalSpy frames(page->player(), &FfmpegPlayer::frameReady);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, 10000);
        const int first = frameOnScreen(drawn);
        QVERIFY(first >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(frameOnScreen(drawn) > first, 10000);
        const QRect frame = window.windowHandle()->frameGeometry();
        const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        QVERIFY(widget_test::saveScreen(shot, QStringLiteral("mainwindow_pinned_video")));

        pin->setChecked(false);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QTRY_VERIFY_WITH_TIMEOUT(
            !x_session::netWmState(g_display, quint32(windowId)).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
        QCOMPARE(window.winId(), windowId);
        const int later = frameOnScreen(drawn);
        QTRY_VERIFY_WITH_TIMEOUT(frameOnScreen(drawn) > later, 10000);
        page->stop();
        QVERIFY2(g_xErrors.isEmpty(), qPrintable(g_xErrors.join(QLatin1Char('\n'))));
    }

    // A second window sits 28 px right of and below the first, frame to frame, also when the first one was
    // only just shown and not yet placed by the window manager.
    void secondWindowSitsBesideTheFirst_data()
    {
        QTest::addColumn<bool>("settled");
        QTest::newRow("first window placed") << true;
        QTest::newRow("first window just shown") << false;
    }

    void secondWindowSitsBesideTheFirst()
    {
        QFETCH(bool, settled);
        const QString photoA = m_media.filePath(QStringLiteral("a.png"));
        const QString photoB = m_media.filePath(QStringLiteral("b.png"));
        QVERIFY(navigation_test::writeImage(photoA));
        QVERIFY(navigation_test::writeImage(photoB));

        ViewerWindows registry(nullptr);
        MainWindow *base = registry.open(photoA, nullptr);
        QVERIFY(base);
        if (settled)
            QTRY_VERIFY_WITH_TIMEOUT(framed(base), 5000);
        MainWindow *second = registry.open(photoB, base);
        QVERIFY(second);
        QVERIFY(second != base);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QTRY_VERIFY_WITH_TIMEOUT(framed(second), 5000); // the window manager framed it
        QTRY_COMPARE_WITH_TIMEOUT(frameTopLeft(second) - frameTopLeft(base), QPoint(28, 28), 5000);
    }

    // The window manager frames a dialog with its own title and close button, so the dialog's title bar shows
    // no second ×; without a frame (no window manager) the × is the only way to close it by pointer.
    void framedDialogShowsOneCloseButton()
    {
        QWidget owner;
        owner.resize(800, 600);
        owner.show();
        QTRY_VERIFY_WITH_TIMEOUT(framed(&owner), 5000);
        QDialog dialog(&owner);
        buildFramelessDialogShell(&dialog, QStringLiteral("Delete file"), QString(), QMargins(24, 20, 24, 20), 12);
        dialog.resize(460, 190);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY_WITH_TIMEOUT(framed(&dialog), 5000);
        auto *close = dialog.findChild<QPushButton *>(QStringLiteral("settingsTitleCloseButton"));
        QVERIFY(close);
        QTRY_VERIFY_WITH_TIMEOUT(!close->isVisible(), 10000);
        QVERIFY(widget_test::saveScreen(dialog.grab(), QStringLiteral("dialog_framed_by_window_manager")));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    navigation_test::isolateHome(home.path());
    const pid_t xvfb = x_session::useXvfb("1280x800x24", &g_display);
    pid_t manager = -1;
    if (xvfb > 0) {
        // Qt reports X errors in its platform category, which the test run silences otherwise.
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false;qt.qpa.xcb.warning=true");
        manager = x_session::startWindowManager(g_display);
        g_windowManager = manager > 0;
    }
    g_previousHandler = qInstallMessageHandler(recordXErrors);
    int result = 0;
    {
        QApplication app(argc, argv);
        widget_test::isolateSettings(home.path() + QStringLiteral("/settings"));
        TestMainWindowWindowManager test;
        result = QTest::qExec(&test, argc, argv);
    }
    x_session::stop(manager);
    x_session::stop(xvfb);
    return result;
}

#include "tst_mainwindowwindowmanager.moc"
