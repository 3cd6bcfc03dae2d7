/*
 * Checks how the main window is put together and how its parts follow one another, using real
 * MainWindow objects made afresh in each test. The placement arithmetic is the exception: it is a
 * static function fed from a table. Some tests read a window that was never shown, while those
 * that need positions or pixels show it and wait until it is exposed. Theme mode and palette
 * belong to the whole application, so the test that changes them also switches them to dark again.
 */
#include "mainwindow/mainwindow.h"

#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/viewerwelcomepage.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class MainWindowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fittedGeometry_data();
    void fittedGeometry();
    void newWindowIsHiddenOnTheWelcomePage();
    void widgetTreeCarriesTheStyleNames();
    void menuBarShowsOnlyWhenNative();
    void thumbnailsButtonFollowsTheStrip();
    void pinKeepsTheWindowOnTop();
    void contentAndClosedAreReadByTheRegistry();
    void grabWelcomePage();
    void grabLightTheme();

private:
    // Temporary home for the settings, removed along with the test object.
    QTemporaryDir m_settings;
};

void MainWindowLayoutTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    widget_test::isolateSettings(m_settings.path());
}

// The expected rectangle mixes two things: its position is that of the frame, its size that of the
// client area without the frame extras.
void MainWindowLayoutTest::fittedGeometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("extras");
    QTest::addColumn<QRect>("expected");   // frame position, client size

    // Centre of 0..1279 is 639, of 0..799 is 399.
    QTest::newRow("1280x800 keeps the default size, centred")
        << QRect(0, 0, 1280, 800) << QSize(0, 0) << QRect(639 - 405, 399 - 354, 810, 708);
    // The default 810x708 does not fit, so the size becomes 700 - 48 = 652 by 500 - 48 = 452. Half
    // of that off the centre (349, 249) puts the frame at (23, 23).
    QTest::newRow("700x500 leaves 48 px on each axis")
        << QRect(0, 0, 700, 500) << QSize(0, 0) << QRect(349 - 326, 249 - 226, 652, 452);
    // 400 - 48 = 352 and 300 - 48 = 252 are below the minimum 480x360, which wins. Centring then
    // gives the negative position (-41, -31), and it is not clamped to the area.
    QTest::newRow("400x300 stays at the minimum, centred and partly off")
        << QRect(0, 0, 400, 300) << QSize(0, 0) << QRect(199 - 240, 149 - 180, 480, 360);
    // The frame as a whole is still 652x452 and so sits at (23, 23) as before; the client gets 652
    // - 10 = 642 by 452 - 30 = 422.
    QTest::newRow("frame extras come off the client size")
        << QRect(0, 0, 700, 500) << QSize(10, 30) << QRect(349 - 326, 249 - 226, 642, 422);
    // The area's own origin has to enter the result: the first row's (234, 45) moves by (1920, 24)
    // to (2154, 69).
    QTest::newRow("an area on a second screen")
        << QRect(1920, 24, 1280, 800) << QSize(0, 0) << QRect(1920 + 639 - 405, 24 + 399 - 354, 810, 708);
}

void MainWindowLayoutTest::fittedGeometry()
{
    QFETCH(QRect, available);
    QFETCH(QSize, extras);
    QFETCH(QRect, expected);
    QCOMPARE(MainWindow::fittedWindowGeometry(available, QSize(810, 708), QSize(480, 360), extras), expected);
}

// The window is never shown, so isVisible() would be false for all its children. isHidden() is
// asked instead, as it is true only for widgets that are themselves hidden and not merely waiting
// for their window.
void MainWindowLayoutTest::newWindowIsHiddenOnTheWelcomePage()
{
    MainWindow window;
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvex"));
    QCOMPARE(window.minimumSize(), QSize(480, 360));
    QVERIFY(window.acceptDrops());
    // QCOMPARE wants the same type on both sides, hence the cast to the base class.
    QCOMPARE(window.mediaStack()->currentWidget(), static_cast<QWidget *>(window.welcomePage()));
    QVERIFY(window.accessBanner()->isHidden());
    QVERIFY(window.assistantPanel()->isHidden());
    QVERIFY(window.toastLabel()->isHidden());
    QVERIFY(window.thumbnailList()->isHidden());
    QVERIFY(window.thumbnailList()->isCollapsed());
    QVERIFY(!window.videoPlayer());
    QVERIFY(window.toolBar()->isHidden());   // nothing to act on yet
    auto *live = window.findChild<QToolButton *>(QStringLiteral("motionPhotoLiveButton"));
    QVERIFY(live);
    QVERIFY(live->isHidden());
    auto *update = window.findChild<QPushButton *>(QStringLiteral("titleBarUpdateButton"));
    QVERIFY(update);
    QVERIFY(update->isHidden());
    QVERIFY(window.findChild<QFrame *>(QStringLiteral("thumbnailDivider"))->isHidden());
}

// The object names are what style sheet selectors and findChild() go by. Renaming a widget breaks
// such lookups without a compile error, which is why they are pinned here.
void MainWindowLayoutTest::widgetTreeCarriesTheStyleNames()
{
    MainWindow window;
    const QStringList names = {"customTitleBar", "motionPhotoLiveButton", "titleBarUpdateButton", "macChromeButton",
                               "macPinButton", "titleBarRightSeparator", "directoryAccessBanner",
                               "chooseSiblingDirectory", "contentSplitter", "thumbnailDivider", "mediaStack",
                               "assistantPanel", "assistantCloseButton", "assistantSettingsButton",
                               "assistantCopyButton", "assistantPrimaryButton", "viewerToast"};
    for (const QString &name : names)
        QVERIFY2(window.findChild<QWidget *>(name), qPrintable(name));
    // These names are shared by several widgets, so the number is checked and not just the
    // presence.
    QCOMPARE(window.findChildren<QToolButton *>(QStringLiteral("assistantTabButton")).size(), 2);
    QCOMPARE(window.findChildren<QPlainTextEdit *>(QStringLiteral("assistantText")).size(), 2);
    QCOMPARE(window.findChildren<QPushButton *>(QStringLiteral("assistantSecondaryButton")).size(), 3);

    auto *splitter = window.findChild<QSplitter *>(QStringLiteral("contentSplitter"));
    QCOMPARE(splitter->widget(0), static_cast<QWidget *>(window.mediaStack()));
    QCOMPARE(splitter->widget(1), window.assistantPanel());
    QCOMPARE(window.mediaStack()->widget(0), static_cast<QWidget *>(window.imageViewer()));
    QCOMPARE(window.mediaStack()->widget(1), static_cast<QWidget *>(window.welcomePage()));

    // The content row ends with the splitter, the divider and the strip, left to right.
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The strip and its divider start out hidden and take no room in a layout. They are shown by
    // hand, and the events processed below let the layout place them before the geometry is read.
    window.thumbnailList()->show();
    auto *divider = window.findChild<QFrame *>(QStringLiteral("thumbnailDivider"));
    divider->show();
    QApplication::processEvents();
    // QRect::right() is left + width - 1, so neighbours that touch still pass the strict
    // comparison: a splitter 800 wide at 0 ends at 799, with the divider at 800.
    QVERIFY(splitter->geometry().right() < divider->geometry().left());
    QVERIFY(divider->geometry().right() < window.thumbnailList()->geometry().left());

    // The toast shows text as it is, never as markup.
    QCOMPARE(window.toastLabel()->textFormat(), Qt::PlainText);
    QVERIFY(window.property("mainThemeTemplate").toString().contains(QStringLiteral("QLabel#viewerToast")));
    QCOMPARE(window.property("appliedThemeAccent").toString(), viewer_theme::accentStorage().name());
}

void MainWindowLayoutTest::menuBarShowsOnlyWhenNative()
{
    MainWindow window;
    auto *menuBar = window.findChild<QMenuBar *>();
    QVERIFY(menuBar);
    QVERIFY(window.findChild<QAction *>(QStringLiteral("macCheckUpdatesAction")));
    // Holds on either kind of platform: a native menu bar must not be hidden, one that would be
    // drawn inside the window must be.
    QCOMPARE(!menuBar->isHidden(), menuBar->isNativeMenuBar());
}

// Drives the strip and only reads the button, so it covers the direction from strip to button.
void MainWindowLayoutTest::thumbnailsButtonFollowsTheStrip()
{
    MainWindow window;
    auto *button = window.toolBar()->findChild<QToolButton *>(QStringLiteral("viewerThumbnailsButton"));
    QVERIFY(button);
    QVERIFY(!button->isChecked());
    window.thumbnailList()->setCollapsed(false);
    QVERIFY(button->isChecked());
    window.thumbnailList()->setCollapsed(true);
    QVERIFY(!button->isChecked());
}

void MainWindowLayoutTest::pinKeepsTheWindowOnTop()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pin = window.findChild<QToolButton *>(QStringLiteral("macPinButton"));
    QVERIFY(pin);
    QVERIFY(pin->isCheckable());
    // The pin shows its state: accent-coloured ink while the window stays on top, the plain ink otherwise.
    const QColor accent = viewer_theme::accentStorage();
    // Renders the button anew at each call and looks for one pixel close to the accent colour.
    // Exact equality is not asked for, as smoothed edges blend the ink with the background.
    const auto accentInk = [pin, accent] {
        const QImage shot = pin->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (widget_test::near(shot.pixelColor(x, y), accent, 8))
                    return true;
        return false;
    };
    QVERIFY(!accentInk());
    pin->setChecked(true);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing window flags in Qt hides a shown window, so it has to be shown again after each
    // switch of the pin.
    QVERIFY(window.isVisible());
    QVERIFY(accentInk());
    QVERIFY(widget_test::saveScreen(pin->grab(), QStringLiteral("mainwindow_pin_checked")));
    pin->setChecked(false);
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    QVERIFY(!accentInk());
}

void MainWindowLayoutTest::contentAndClosedAreReadByTheRegistry()
{
    MainWindow window;
    QVERIFY(!window.hasContent());
    // Not yet shown does not count as closed; the flag turns true only through the accepted
    // close() below.
    QVERIFY(!window.isClosed());
    window.show();
    QVERIFY(window.close());
    QVERIFY(window.isClosed());
}

void MainWindowLayoutTest::grabWelcomePage()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_welcome")));
}

// The mode is set before the window is built, then applied, and the result is read from the
// application palette.
void MainWindowLayoutTest::grabLightTheme()
{
    viewer_theme::setMode(QStringLiteral("light"));
    MainWindow window;
    window.applyThemeMode();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor("#f5f5f5"));
    QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_light")));
    // Switches the same window back while it is open, which tests a live change and leaves the
    // application in dark mode.
    viewer_theme::setMode(QStringLiteral("dark"));
    window.applyThemeMode();
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor("#242424"));
}

QTEST_MAIN(MainWindowLayoutTest)
#include "tst_mainwindowlayout.moc"
