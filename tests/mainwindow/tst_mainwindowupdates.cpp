/*
 * Runs real main windows beside an update service and checks how the title-bar button and its
 * popover follow the service, how a session saved for a restart is written and read back, and when
 * a window agrees to exit for an update. The button tests publish a release on a loopback HTTPS
 * server, let the service find it through a check, and then force later states with setState(),
 * fail() or a hand-emitted progress signal. The service is created before the window, and the
 * window finds it without being given a pointer. The session tests read or write the same
 * QSettings entry as the window. Media files and the release template are made once and shared by
 * all tests, while init() runs before each data row.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindowtestaccess.h"

#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "support/updateserver.h"
#include "support/updateuitesthelpers.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"
#include "updates/updatepanel.h"
#include "updates/updateservice.h"
#include "updates/updatetitlebutton.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/videoplayerwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using updates::UpdateService;
using updateserver::Release;

// Lets the state travel inside a QVariant, which is how addColumn() and QFETCH carry row data. The
// macro specializes a Qt template, so it has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(UpdateService::State)

namespace {

// Goes both into the service's config and into publish(), so that the two sides work with the same
// keys.
const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
// Has to be the entry that saveUpdateSession() writes and restoreUpdateSession() removes, because
// the tests plant and inspect sessions behind the window's back.
const QString kSessionKey = QStringLiteral("updates/restartSession");

// The update clock held still during a restore, so that an age of exactly 900 s stays 900 s.
constexpr qint64 kNow = 1900000000;
// A plain function, so that restore() can install it as the clock by name and take it out again
// with nullptr.
QDateTime fixedNow()
{
    return QDateTime::fromSecsSinceEpoch(kNow, Qt::UTC);
}

// Gives an empty array when the entry is absent, so absent and empty look alike here. Tests that
// care about removal ask QSettings::contains() instead.
QByteArray storedSession()
{
    return QSettings().value(kSessionKey).toByteArray();
}

// Plants a session before a window is created. The bytes are stored as they are, which lets
// restore() plant broken or oversized text too.
void storeSession(const QByteArray &bytes)
{
    QSettings settings;
    settings.setValue(kSessionKey, bytes);
    settings.sync();
}

// Delivers the event synchronously: the receiver's handlers have run when this returns, so the
// next line can check their effect. Sending Enter and Leave by hand keeps the hover tests
// independent of where the real pointer is. The event may live on the stack because sendEvent(),
// unlike postEvent(), doesn't take ownership.
void sendEvent(QObject *target, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(target, &event);
}

// Builds a changelog with a single entry. The sections object maps a language code to the array
// made by groups(), and callers pass the offered release's own version so that the entry belongs
// to that release.
QJsonArray changelogOf(const QString &version, const QJsonObject &sections)
{
    return QJsonArray{QJsonObject{{QStringLiteral("version"), version},
                                  {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                                  {QStringLiteral("sections"), sections}}};
}

// Wraps the items in a single group. The title may be empty, which is how popoverNotesArea reaches
// the default heading.
QJsonArray groups(const QString &title, const QStringList &items)
{
    return QJsonArray{QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("items"), QJsonArray::fromStringList(items)}}};
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase() once, init() before each row, and a slot
// ending in _data ahead of its namesake to fill the table. Helpers therefore stay in the plain
// private section, where they aren't taken for tests.
class MainWindowUpdatesTest : public QObject
{
    Q_OBJECT

private:
    // Holds the media files. As the first member it is destroyed last, after the server.
    QTemporaryDir m_dir;
    HttpsServer m_server;
    // A template without a changelog. Tests that need notes change a copy, because
    // popoverHoverTiming expects the text for a release that has none.
    Release m_release;
    QString m_image;
    QString m_otherImage;
    // Stays empty when ffmpeg isn't available, and the video tests skip themselves on that.
    QString m_clip;

    // Makes a service whose feed is the loopback server. Callers declare the result before their
    // windows, so that the windows are destroyed first and don't outlive the service.
    std::unique_ptr<UpdateService> makeService()
    {
        auto service = std::make_unique<UpdateService>(
            updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder), nullptr);
        service->setInstalledProbe([] { return false; }); // a check stops at Available
        // An empty handler, so that reaching the quit step doesn't end the test process.
        service->setQuitHandler([] {});
        return service;
    }

    // The service offers the release through a check against the loopback feed.
    bool offer(UpdateService *service, const Release &release)
    {
        // The feed has to be in place before check() asks for it.
        updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        service->check(true);
        // Waits for the end of Checking, not for Available, so a check that ends in another state
        // returns false at once instead of using up the 30 s. This relies on check() having
        // entered Checking before it returns; otherwise the wait would end too early.
        return QTest::qWaitFor([service] { return service->state() != UpdateService::Checking; }, 30000)
            && service->state() == UpdateService::Available;
    }

    static QWidget *titleBar(const MainWindow &window) { return MainWindowTestAccess::titleBar(window); }

    // The size is fixed before the window shows, so that the title bar has the same width in each
    // test. A QVERIFY that fails in a helper like this one marks the test as failed but returns
    // only from the helper; the caller runs on.
    static void showWindow(MainWindow &window)
    {
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The title bar's right end with the button, and the popover where it stands, on one picture.
    static void saveGrab(MainWindow &window, const QString &name)
    {
        UpdateTitleButton *button = window.updateButton();
        QWidget *bar = titleBar(window);
        // The title bar lays out the button's new width when its posted layout request is handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The rightmost 520 px of the bar. With a bar 900 px wide the strip starts at x = 380.
        const QRect area(bar->width() - 520, 0, 520, bar->height());
        const QPixmap barPixmap = bar->grab(area);
        QFrame *popover = button->popover();
        const bool withPopover = popover && popover->isVisible();
        // The popover's pos() is a global position, so it is mapped into the bar and then shifted
        // by the strip's left edge. In a 900 px bar, a popover at bar x = 500 lands at x = 120 in
        // the picture.
        const QPoint popoverAt = withPopover ? bar->mapFromGlobal(popover->pos()) - area.topLeft() : QPoint();
        // With a popover the picture reaches 12 px below its lower edge; without one it is just as
        // high as the title bar.
        QImage picture(QSize(area.width(), withPopover ? popoverAt.y() + popover->height() + 12 : area.height()),
                       QImage::Format_ARGB32);
        // The area beside and below the popover is covered by neither grab, so it needs a
        // background of its own, matched to the theme.
        picture.fill(viewer_theme::isDark() ? QColor(QStringLiteral("#1e1e1e")) : QColor(QStringLiteral("#f2f2f2")));
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, barPixmap);
        if (withPopover)
            painter.drawPixmap(popoverAt, popover->grab());
        // Drawn last so that it lies on top of the other two grabs. mapTo() needs the bar to be an
        // ancestor of the close button.
        if (UpdateTitleButton::DismissButton *dismiss = button->dismissButton(); dismiss && dismiss->isVisible())
            painter.drawPixmap(dismiss->mapTo(bar, QPoint()) - area.topLeft(), dismiss->grab());
        painter.end();
        // QImage::save() doesn't create folders, so the target has to exist first.
        QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
        QVERIFY(picture.save(QStringLiteral(ORVEX_SCREENS_DIR "/updatebutton-%1-%2.png")
                                 .arg(name, viewer_theme::isDark() ? QStringLiteral("dark") : QStringLiteral("light"))));
    }

    // Needs all three conditions: the path already changes while the decode is still running, and
    // a non-null image alone could be the one shown before.
    void waitForImage(MainWindow &window, const QString &path)
    {
        QTRY_VERIFY_WITH_TIMEOUT(window.currentFilePathForTest() == path && !window.currentImage().isNull()
                                     && !window.isImageDecodeRunning(),
                                 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Resolves symbolic links in the temporary path up front, because the tests compare paths
        // as strings with those the window reports. canonicalFilePath() is empty for a path that
        // doesn't exist, hence the validity check before it.
        const QString base = QFileInfo(m_dir.path()).canonicalFilePath();
        QString error;
        QVERIFY2(updateuitest::startQuietUpdateTest(base, &m_server, &error), qPrintable(error));
        // Taken after the call above has been given the server, since the address is the server's
        // own.
        m_release.assetUrl = m_server.url(QStringLiteral("/Orvex-2.1.0.zip")).toString();

        QDir().mkpath(base + QStringLiteral("/media"));
        m_image = base + QStringLiteral("/media/photo.png");
        m_otherImage = base + QStringLiteral("/media/other.png");
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(QStringLiteral("#3a6ea5")));
        QVERIFY(image.save(m_image));
        image.fill(QColor(QStringLiteral("#a55a3a")));
        QVERIFY(image.save(m_otherImage));
        // The clip gets a separate folder, so that the folder of the pictures holds only the two
        // pictures.
        if (video_fixtures::ffmpegAvailable()) {
            m_clip = base + QStringLiteral("/clips/clip.mp4");
            QDir().mkpath(base + QStringLiteral("/clips"));
            QVERIFY2(makeSilentClip(m_clip, QSize(64, 36), 5, 15.0, &error), qPrintable(error));
        }
    }

    void init()
    {
        updateserver::startOver(&m_server);
        // Some tests switch to the light theme, and one that fails halfway returns before it
        // switches back.
        viewer_theme::setMode(QStringLiteral("dark"));
    }

    // Title-bar button ------------------------------------------------------------------------------------

    void buttonStates_data()
    {
        QTest::addColumn<UpdateService::State>("state");
        QTest::addColumn<int>("percent"); // the last progress report, -1 none
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("fill"); // -1: no progress mode

        QTest::newRow("available") << UpdateService::Available << -1 << true << "Update" << "Update" << true << -1;
        QTest::newRow("downloading at 42 %") << UpdateService::Downloading << 42 << true << "42%" << "Updating… 42%"
                                             << true << 42;
        // Without a total the button still is in progress mode, with a fill of 0 and not -1.
        QTest::newRow("downloading without total") << UpdateService::Downloading << -1 << true << "0%"
                                                   << "Updating… 0%" << true << 0;
        QTest::newRow("verifying") << UpdateService::Verifying << -1 << true << "Update" << "Verifying update…" << true
                                   << -1;
        QTest::newRow("ready") << UpdateService::Ready << -1 << true << "Restart" << "Restart to update" << true << -1;
        QTest::newRow("preparing exit") << UpdateService::PreparingExit << -1 << true << "Preparing…"
                                        << "Preparing update…" << false << -1;
        QTest::newRow("preparing update") << UpdateService::PreparingUpdate << -1 << true << "Preparing…"
                                          << "Preparing update…" << false << -1;
        QTest::newRow("failed with a newer release") << UpdateService::Failed << -1 << true << "Update"
                                                     << "Update failed" << true << -1;
        QTest::newRow("up to date") << UpdateService::UpToDate << -1 << false << "" << "" << true << -1;
        QTest::newRow("cancelled") << UpdateService::Cancelled << -1 << false << "" << "" << true << -1;
        QTest::newRow("restarting") << UpdateService::Restarting << -1 << false << "" << "" << true << -1;
    }

    void buttonStates()
    {
        QFETCH(UpdateService::State, state);
        QFETCH(int, percent);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QFETCH(bool, enabled);
        QFETCH(int, fill);

        auto service = makeService();
        MainWindow window;
        showWindow(window);
        UpdateTitleButton *button = window.updateButton();
        QVERIFY(button);
        // Before a release is offered, the button must not show.
        QVERIFY(button->isHidden());
        // The offer comes first in every row, so that the forced state meets a service that
        // already knows a newer release.
        QVERIFY(offer(service.get(), m_release));
        QVERIFY(button->isVisible());
        // Failed is entered through fail(), which takes a stage and a reason with it, where
        // setState() takes only a status line.
        if (state == UpdateService::Failed)
            service->fail(QStringLiteral("download"), QStringLiteral("NetworkFailure"), true);
        else
            service->setState(state, QStringLiteral("status line"));
        // The percentage is scaled to a total of 1000: 42 becomes 420 of 1000. The row with -1 in
        // Downloading sends bytes with a total of 0 instead, which must not lead to a division by
        // zero or a made-up percentage.
        if (percent >= 0)
            emit service->progress(percent * 10, 1000);
        else if (state == UpdateService::Downloading)
            emit service->progress(12345, 0);

        QCOMPARE(button->isVisible(), visible);
        if (!visible)
            return;
        QCOMPARE(button->text(), text);
        QCOMPARE(button->toolTip(), tip);
        QCOMPARE(button->accessibleDescription(), tip);
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->isProgressMode(), fill >= 0);
        // Outside progress mode the expected fill is -1, yet progressPercent() reports 0, so the
        // expectation is raised to 0.
        QCOMPARE(button->progressPercent(), qMax(0, fill));
        // The width is that of the word "Update", whatever the button reads.
        QCOMPARE(button->width(), qMax(30, QFontMetrics(button->font()).horizontalAdvance(QStringLiteral("Update"))) + 30);
        QCOMPARE(button->dismissButton()->toolTip(),
                 QStringLiteral("Hide update button. Enable it again in Settings > About."));
        QCOMPARE(button->dismissButton()->accessibleName(), QStringLiteral("Hide update button"));
    }

    void buttonFollowsTheSettingAndTheIgnoredVersion()
    {
        auto service = makeService();
        MainWindow window;
        showWindow(window);
        QVERIFY(offer(service.get(), m_release));
        QVERIFY(window.updateButton()->isVisible());
        UpdateService::setTitleBarButtonEnabled(false);
        // Emitted by hand so that the window looks at the setting again right away.
        emit service->changed();
        QVERIFY(window.updateButton()->isHidden());
        // Switched back on first, so that only the ignored version can be what hides the button in
        // the next check.
        UpdateService::setTitleBarButtonEnabled(true);
        QSettings().setValue(QStringLiteral("updates/ignoredVersion"), m_release.version);
        emit service->changed();
        QVERIFY(window.updateButton()->isHidden());
    }

    void progressRepaintsOncePerPercent()
    {
        auto service = makeService();
        MainWindow window;
        showWindow(window);
        QVERIFY(offer(service.get(), m_release));
        service->setState(UpdateService::Downloading, QStringLiteral("Downloading"));
        UpdateTitleButton *button = window.updateButton();
        QSignalSpy refreshed(service.get(), &UpdateService::changed);
        emit service->progress(420, 1000);
        QCOMPARE(button->text(), QStringLiteral("42%"));
        // Overwrites the text from outside to make a refresh visible: a refresh would replace the
        // marker with the percentage.
        button->setText(QStringLiteral("marker"));
        // 429 of 1000 is 42.9 %, which is cut to 42, the same value as for 420.
        emit service->progress(429, 1000); // still 42 %: nothing is refreshed
        QCOMPARE(button->text(), QStringLiteral("marker"));
        emit service->progress(2000, 1000); // clamped to 100
        QCOMPARE(button->text(), QStringLiteral("100%"));
        QCOMPARE(button->progressPercent(), 100);
        emit service->progress(5, 0); // no total: the fill goes
        QCOMPARE(button->text(), QStringLiteral("0%"));
        QCOMPARE(button->progressPercent(), 0);
        // Leaving Downloading forgets the percentage.
        service->setState(UpdateService::Verifying, QStringLiteral("Verifying"));
        service->setState(UpdateService::Downloading, QStringLiteral("Downloading"));
        QCOMPARE(button->text(), QStringLiteral("0%"));
    }

    void popoverHoverTiming()
    {
        auto service = makeService();
        MainWindow window;
        showWindow(window);
        QVERIFY(offer(service.get(), m_release));
        UpdateTitleButton *button = window.updateButton();

        sendEvent(button, QEvent::Enter);
        // Entering the button only starts a delay. The popover may not have been created yet, so
        // the next check accepts a null pointer as well as a hidden one, while the close button
        // shows without delay.
        QVERIFY(button->isShowPending());
        QVERIFY(!button->popover() || button->popover()->isHidden());
        QVERIFY(button->dismissButton()->isVisible());
        // Runs the event loop until the show delay has passed.
        QTRY_VERIFY(button->popover() && button->popover()->isVisible());
        QFrame *popover = button->popover();
        QCOMPARE(popover->width(), 340);
        QCOMPARE(popover->findChild<QLabel *>(QStringLiteral("updatePopoverTitle"))->text(), QStringLiteral("Orvex 2.1.0"));
        QCOMPARE(popover->findChild<QLabel *>(QStringLiteral("updatePopoverStatus"))->text(), QStringLiteral("Update"));
        QCOMPARE(popover->findChild<QLabel *>(QStringLiteral("updatePopoverNotes"))->text(),
                 QStringLiteral("No update notes yet."));
        // Right edges line up, 8 px below the button.
        const QPoint below = button->mapToGlobal(QPoint(button->width(), button->height() + 8));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The position is checked only where the popover fits on the screen, because otherwise it
        // is moved, as popoverStaysOnScreen checks. QRect's right edge is its last pixel, hence
        // the added 1: with x = 560 and a width of 340 the right edge reads 899, and 900 is the
        // end of the button.
        if (available.contains(QRect(below - QPoint(popover->width(), 0), popover->size())))
            QCOMPARE(popover->geometry().topRight() + QPoint(1, 0), below);

        // From the button onto the popover: it stays; leaving both closes it and the close button.
        sendEvent(button, QEvent::Leave);
        // Leaving starts a delay as well, which gives the pointer time to cross the 8 px gap.
        // Entering the popover cancels it.
        QVERIFY(button->isHidePending());
        sendEvent(popover, QEvent::Enter);
        QVERIFY(!button->isHidePending());
        QVERIFY(popover->isVisible());
        sendEvent(popover, QEvent::Leave);
        QVERIFY(button->isHidePending());
        QTRY_VERIFY(popover->isHidden());
        QVERIFY(button->dismissButton()->isHidden());

        // A tooltip request opens it at once.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        // sendEvent() returns true only if the button handled the request itself. The popover must
        // be visible without a wait, in contrast to hovering.
        QVERIFY(QCoreApplication::sendEvent(button, &help));
        QVERIFY(popover->isVisible());

        // Disabled (PreparingExit): popover and close button go.
        sendEvent(button, QEvent::Enter);
        // The close button was hidden when the pointer left, so Enter brings it back. Popover and
        // close button are then both visible, and the disabled state has something to hide.
        QVERIFY(button->dismissButton()->isVisible());
        service->setState(UpdateService::PreparingExit, QStringLiteral("Preparing exit"));
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Preparing…"));
        QVERIFY(popover->isHidden());
        QVERIFY(button->dismissButton()->isHidden());
    }

    void popoverNotesArea_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("height");
        QTest::newRow("one line") << QStringList{QStringLiteral("Faster start")} << 40;
        QStringList many;
        // Forty wrapping items need far more than 220 px, so this row shows that the notes area
        // stops growing at that height.
        for (int i = 0; i < 40; ++i)
            many << QStringLiteral("A change of some length that wraps over the popover's width, number %1").arg(i);
        QTest::newRow("long notes scroll") << many << 220;
    }

    void popoverNotesArea()
    {
        QFETCH(QStringList, items);
        QFETCH(int, height);
        Release release = m_release;
        // Goes into a copy of the release, so that the shared template stays without notes.
        release.extraRoot.insert(QStringLiteral("changelog"),
                                 changelogOf(release.version, {{QStringLiteral("en-US"), groups(QString(), items)}}));
        auto service = makeService();
        MainWindow window;
        // Set explicitly, so that the choice of notes doesn't depend on the language the window
        // starts with.
        window.setLanguage(QStringLiteral("en-US"));
        showWindow(window);
        QVERIFY(offer(service.get(), release));
        UpdateTitleButton *button = window.updateButton();
        button->showPopover();
        QVERIFY(button->popover()->isVisible());
        // A group without a title is shown under "What's new".
        if (height == 40)
            QCOMPARE(button->popover()->findChild<QLabel *>(QStringLiteral("updatePopoverNotes"))->text(),
                     QStringLiteral("What's new\n• Faster start"));
        // Checked for both rows: 40 px for the single item, 220 px for the long list.
        QCOMPARE(button->popover()->findChild<QScrollArea *>(QStringLiteral("updatePopoverScroll"))->height(), height);
    }

    void chineseNotesInAnEnglishWindow()
    {
        Release release = m_release;
        // Only a zh-CN section is published. An English window must fall back to it instead of
        // claiming that there are no notes, and a group with its own title keeps that title.
        release.extraRoot.insert(
            QStringLiteral("changelog"),
            changelogOf(release.version,
                        {{QStringLiteral("zh-CN"), groups(QStringLiteral("新功能"), {QStringLiteral("更快启动")})}}));
        auto service = makeService();
        MainWindow window;
        window.setLanguage(QStringLiteral("en-US"));
        showWindow(window);
        QVERIFY(offer(service.get(), release));
        window.updateButton()->showPopover();
        QCOMPARE(window.updateButton()->popover()->findChild<QLabel *>(QStringLiteral("updatePopoverNotes"))->text(),
                 QStringLiteral("新功能\n• 更快启动"));
    }

    void popoverStaysOnScreen()
    {
        auto service = makeService();
        MainWindow window;
        showWindow(window);
        QVERIFY(offer(service.get(), m_release));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The window reaches past the right edge of the screen, so the button sits near or beyond it.
        window.move(available.right() - window.width() + 300, available.top() + 40);
        // A window move may take effect later, so this waits until the button's left edge is less
        // than the popover's 340 px from the right edge of the screen. With a right edge of 1919,
        // a 900 px window goes to x = 1319 and the wait ends once the button is past 1579.
        QTRY_VERIFY(window.updateButton()->mapToGlobal(QPoint()).x() > available.right() - 340);
        UpdateTitleButton *button = window.updateButton();
        button->showPopover();
        QFrame *popover = button->popover();
        QVERIFY(popover->isVisible());
        // For a right edge of 1919 the popover starts at 1919 - 340 - 8 = 1571. Its last pixel is
        // then 1571 + 340 - 1 = 1910, which is why the next line expects 9 and not 8.
        QCOMPARE(popover->x(), available.right() - popover->width() - 8);
        QCOMPARE(available.right() - popover->geometry().right(), 9);
    }

    void dismissHidesTheButtonEverywhere()
    {
        auto service = makeService();
        MainWindow first;
        MainWindow second;
        UpdatePanel panel(nullptr);
        QVERIFY(offer(service.get(), m_release));
        // The offer arrived while both windows were hidden, and the button must still be there
        // once they show. isVisible() holds right after show(), so no wait for exposure is needed.
        first.show();
        second.show();
        QVERIFY(first.updateButton()->isVisible());
        QVERIFY(second.updateButton()->isVisible());
        auto *check = panel.findChild<QCheckBox *>(QStringLiteral("updateTitleBarCheck"));
        QVERIFY(check->isChecked());
        // One click in one window has to reach the stored setting, the other window and the check
        // box in the panel, none of which the test connects with each other.
        first.updateButton()->dismissButton()->click();
        QVERIFY(!UpdateService::titleBarButtonEnabled());
        QVERIFY(first.updateButton()->isHidden());
        QVERIFY(second.updateButton()->isHidden());
        QVERIFY(!check->isChecked());
        // The panel's check box brings it back everywhere.
        check->setEnabled(true);
        // click() does nothing on a disabled check box, which is why it is enabled first.
        check->click();
        QVERIFY(first.updateButton()->isVisible());
        QVERIFY(second.updateButton()->isVisible());
    }

    void clickInReadyInstalls()
    {
        auto service = makeService();
        MainWindow window;
        showWindow(window);
        QVERIFY(offer(service.get(), m_release));
        // Replaced only after the offer, because the probe that returns false is what makes the
        // check stop at Available.
        service->setInstalledProbe([] { return true; });
        service->setState(UpdateService::Ready, QStringLiteral("Ready / 已就绪"));
        QList<UpdateService::State> states;
        // Records the state at each change, so that a state passed through within one click is
        // seen too.
        connect(service.get(), &UpdateService::changed, this, [&] { states << service->state(); });
        // No hook asks the windows here, so the install goes back to Ready at once.
        window.updateButton()->click();
        // The extra parentheses keep the macro from taking the comma inside the braces as the end
        // of an argument.
        QCOMPARE(states, (QList<UpdateService::State>{UpdateService::PreparingExit, UpdateService::Ready}));
    }

    // Another window's install holds the folder and waits for every copy to end: the button offers no restart,
    // and a click shows the update panel, which says when the update installs.
    void readyWhileAnotherInstallWaits()
    {
        auto service = makeService();
        MainWindow window;
        showWindow(window);
        QVERIFY(offer(service.get(), m_release));
        service->setInstalledProbe([] { return true; });
        // The one difference from clickInReadyInstalls: the same Ready state now has to lead to
        // another text, tooltip and click action.
        service->setInstallElsewhereProbe([] { return true; });
        service->setState(UpdateService::Ready, QStringLiteral("Ready / 已就绪"));
        UpdateTitleButton *button = window.updateButton();
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), QStringLiteral("Update"));
        QCOMPARE(button->toolTip(), QStringLiteral("Installs when every Orvex window is closed"));
        QVERIFY(button->isEnabled());
        QList<UpdateService::State> states;
        connect(service.get(), &UpdateService::changed, this, [&] { states << service->state(); });
        bool settingsShown = false;
        QTimer closer;
        // The click opens a modal dialog, whose own event loop keeps click() from returning. This
        // timer still fires inside that loop and closes the dialog; without it the test would
        // hang.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                settingsShown = true;
                modal->close();
            }
        });
        // Has to run before the click, since nothing after click() is reached while the dialog is
        // open.
        closer.start(50);
        button->click();
        closer.stop();
        QVERIFY(settingsShown);
        // No state change at all means that the click didn't begin an install, not even one that
        // was taken back.
        QVERIFY(states.isEmpty());
        QCOMPARE(service->state(), UpdateService::Ready);
    }

    // Saves eight pictures for people to look at, four per theme, with names such as
    // updatebutton-idle-dark.png. No pixels are compared; the test fails only if a step or a save
    // fails.
    void buttonGrabs()
    {
        Release release = m_release;
        release.extraRoot.insert(
            QStringLiteral("changelog"),
            changelogOf(release.version,
                        {{QStringLiteral("en-US"),
                          groups(QStringLiteral("Viewing"), {QStringLiteral("Photos open faster from large folders"),
                                                             QStringLiteral("The thumbnail strip remembers its state")})},
                         {QStringLiteral("zh-CN"), groups(QStringLiteral("浏览"), {QStringLiteral("大文件夹打开更快")})}}));
        for (const bool dark : {true, false}) {
            viewer_theme::setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // A new service and window per theme, so that the second pass starts from Available
            // again and not from the Ready state that the first one ends in.
            auto service = makeService();
            MainWindow window;
            window.setLanguage(QStringLiteral("en-US"));
            showWindow(window);
            window.applyThemeMode();
            QVERIFY(offer(service.get(), release));
            saveGrab(window, QStringLiteral("idle"));
            service->setState(UpdateService::Downloading, QStringLiteral("Downloading"));
            emit service->progress(42, 100);
            saveGrab(window, QStringLiteral("42percent"));
            service->setState(UpdateService::Ready, QStringLiteral("Ready"));
            saveGrab(window, QStringLiteral("restart"));
            // Enter brings up the close button, and the direct showPopover() call spares the hover
            // delay, so both are in the picture.
            sendEvent(window.updateButton(), QEvent::Enter);
            window.updateButton()->showPopover();
            QVERIFY(window.updateButton()->popover()->isVisible());
            saveGrab(window, QStringLiteral("popover"));
            sendEvent(window.updateButton(), QEvent::Leave);
        }
        viewer_theme::setMode(QStringLiteral("dark"));
    }

    // More menu -----------------------------------------------------------------------------------------------

    void moreMenuChecksForUpdates()
    {
        auto service = makeService();
        // Only published, not checked as offer() would do, because the menu entry itself has to
        // start the check.
        updateserver::publish(&m_server, "/version.json", m_release.bytes(), kKeyFolder);
        MainWindow window;
        auto *menu = window.findChild<QMenu *>(QStringLiteral("viewerMoreMenu"));
        QVERIFY(menu);
        QAction *entry = menu->findChild<QAction *>(QStringLiteral("checkForUpdatesAction"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Check for updates…"));
        for (const bool dark : {true, false}) {
            viewer_theme::setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // popup() returns at once, whereas exec() would block until the menu closes.
            menu->popup(QPoint(40, 40));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QVERIFY(menu->grab().save(QStringLiteral(ORVEX_SCREENS_DIR "/updatemoremenu-%1.png")
                                          .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            menu->hide();
        }
        viewer_theme::setMode(QStringLiteral("dark"));
        // The entry starts a check and opens the settings on their About page, modally.
        bool seen = false;
        // Installed before trigger(), because the settings dialog is modal and trigger() doesn't
        // return until it has closed. The check must already be under way when the dialog shows.
        // The flag proves that the handler ran; without it, a dialog that never opened would go
        // unnoticed.
        widget_test::whenModalDialogShows(&window, [&](QDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("aiSettingsDialog"));
            auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("settingsTabs"));
            QVERIFY(tabs);
            QCOMPARE(tabs->currentIndex(), 3);
            QCOMPARE(service->state(), UpdateService::Checking);
        }, &seen);
        entry->trigger();
        QVERIFY(seen);
        // The check goes on after the dialog has closed and still has to find the release.
        QTRY_COMPARE_WITH_TIMEOUT(service->state(), UpdateService::Available, 30000);
    }

    // Restart session -------------------------------------------------------------------------------------

    void saveWithNothingShownRemovesTheSession()
    {
        // Something has to be stored beforehand, otherwise a missing entry afterwards wouldn't
        // prove that it was removed.
        storeSession("{}");
        MainWindow window;
        window.saveUpdateSession(186);
        QVERIFY(!QSettings().contains(kSessionKey));
    }

    void saveWithAnImage()
    {
        MainWindow window;
        showWindow(window);
        QVERIFY(window.openPath(m_image));
        waitForImage(window, m_image);
        // These values differ from an untouched view, so a session that recorded only defaults
        // would fail the rotation check below.
        window.canvas()->restoreViewState(QJsonObject{{QStringLiteral("fit"), false},
                                                      {QStringLiteral("scale"), 2.0},
                                                      {QStringLiteral("rotation"), 90}});
        window.thumbnailList()->setCollapsed(true);
        // savedAt has to lie between this reading and one taken after the save. Both ends are
        // inclusive, since whole seconds can be equal.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        // The argument comes back as "build". It is the build number that the restoring program
        // compares with its own, as the rows of restore_data show.
        window.saveUpdateSession(300);
        const QByteArray bytes = storedSession();
        // Compact JSON puts no spaces between its tokens. The check holds as long as the temporary
        // path has no space in it.
        QVERIFY(!bytes.contains(' '));
        const QJsonObject session = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(session.value(QStringLiteral("path")).toString(), m_image);
        QCOMPARE(session.value(QStringLiteral("build")).toDouble(), 300.0);
        QVERIFY(session.value(QStringLiteral("savedAt")).toDouble() >= before);
        QVERIFY(session.value(QStringLiteral("savedAt")).toDouble() <= QDateTime::currentSecsSinceEpoch());
        // The default is true, so a missing key fails here instead of passing as false.
        QCOMPARE(session.value(QStringLiteral("thumbnails")).toBool(true), false);
        QCOMPARE(session.value(QStringLiteral("view")).toObject(), window.canvas()->viewState());
        QCOMPARE(session.value(QStringLiteral("view")).toObject().value(QStringLiteral("rotation")).toInt(), 90);
        // Path, build, savedAt, thumbnails and view, and nothing else.
        QCOMPARE(session.size(), 5);
    }

    void saveWithAVideo()
    {
        if (m_clip.isEmpty())
            QSKIP("ffmpeg is not installed");
        MainWindow window;
        showWindow(window);
        // Puts the video at a known position through the pending restore, so that the test needn't
        // play the clip for a certain time.
        MainWindowTestAccess::setPendingRestore(window, m_clip, QJsonObject{{QStringLiteral("position"), 4321.0}});
        QVERIFY(window.openPath(m_clip));
        QVERIFY(window.isVideoMode());
        window.saveUpdateSession(186);
        const QJsonObject session = QJsonDocument::fromJson(storedSession()).object();
        QCOMPARE(session.value(QStringLiteral("path")).toString(), m_clip);
        // Compares the whole object: for a video the view holds only the position and none of the
        // image keys such as scale or rotation.
        QCOMPARE(session.value(QStringLiteral("view")).toObject(),
                 (QJsonObject{{QStringLiteral("position"), double(window.videoPlayer()->position())}}));
        QCOMPARE(window.videoPlayer()->position(), qint64(4321));
    }

    // The restore table: what a stored session brings back, and what is dropped.
    void restore_data()
    {
        // Names the one change that restore() makes to a valid session, so a rejected row can be
        // put down to that change. Empty means no change, and the numbers after "age " and "size "
        // are read from the text.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("restored");
        QTest::newRow("this build, just saved") << "" << true;
        QTest::newRow("an older build") << "build 185" << false;
        QTest::newRow("build as text") << "build text" << false;
        // This pair and the 16 KiB pair each test both sides of a limit: the limit itself is
        // accepted, one more is not.
        QTest::newRow("saved 900 s ago") << "age 900" << true;
        QTest::newRow("saved 901 s ago") << "age 901" << false;
        QTest::newRow("saved in the future") << "age -1" << false;
        QTest::newRow("exactly 16 KiB") << "size 16384" << true;
        QTest::newRow("one byte more") << "size 16385" << false;
        QTest::newRow("relative path") << "relative" << false;
        QTest::newRow("vanished file") << "vanished" << false;
        QTest::newRow("window already shows a file") << "showing" << false;
        QTest::newRow("not JSON") << "garbage" << false;
        QTest::newRow("without thumbnails key") << "no thumbnails" << true;
    }

    void restore()
    {
        QFETCH(QString, variant);
        QFETCH(bool, restored);
        // Installed before the age is worked out and before the window reads the session.
        macupdate::setClockForTesting(fixedNow);
        // Takes the clock out again on every way out of the function, including the early returns
        // of a failed check, so that later tests don't run with frozen time.
        const auto clock = qScopeGuard([] { macupdate::setClockForTesting(nullptr); });
        const qint64 now = kNow;
        // The valid session from which each row starts. JSON numbers are doubles, hence the casts
        // of the integers.
        QJsonObject session{{QStringLiteral("path"), m_image},
                            {QStringLiteral("build"), double(macupdate::buildNumber())},
                            {QStringLiteral("savedAt"), double(now)},
                            {QStringLiteral("thumbnails"), true},
                            {QStringLiteral("view"), QJsonObject{{QStringLiteral("fit"), false},
                                                                 {QStringLiteral("scale"), 2.0},
                                                                 {QStringLiteral("x"), 0.0},
                                                                 {QStringLiteral("y"), 0.0},
                                                                 {QStringLiteral("rotation"), 180}}}};
        // "age 901" gives savedAt = 1900000000 - 901 = 1899999099, and "age -1" gives 1900000001,
        // one second ahead of the clock.
        if (variant == QLatin1String("build 185"))
            session.insert(QStringLiteral("build"), 185.0);
        else if (variant == QLatin1String("build text"))
            session.insert(QStringLiteral("build"), QString::number(macupdate::buildNumber()));
        else if (variant.startsWith(QLatin1String("age ")))
            session.insert(QStringLiteral("savedAt"), double(now - variant.mid(4).toInt()));
        else if (variant == QLatin1String("relative"))
            session.insert(QStringLiteral("path"), QStringLiteral("media/photo.png"));
        else if (variant == QLatin1String("vanished"))
            session.insert(QStringLiteral("path"), QFileInfo(m_image).path() + QStringLiteral("/gone.png"));
        else if (variant == QLatin1String("no thumbnails"))
            session.remove(QStringLiteral("thumbnails"));
        QByteArray bytes = QJsonDocument(session).toJson(QJsonDocument::Compact);
        // Pads with spaces after the closing brace, up to the length given in the row. Trailing
        // spaces leave the JSON valid, so only the size can decide.
        if (variant.startsWith(QLatin1String("size ")))
            bytes = bytes.leftJustified(variant.mid(5).toInt(), ' ');
        if (variant == QLatin1String("garbage"))
            bytes = "{\"path\": ";
        storeSession(bytes);

        MainWindow window;
        showWindow(window);
        // Collapsed beforehand, so that a stored "thumbnails": true has a visible effect that the
        // last check can tell from no effect.
        window.thumbnailList()->setCollapsed(true);
        if (variant == QLatin1String("showing")) {
            QVERIFY(window.openPath(m_otherImage));
            waitForImage(window, m_otherImage);
        }
        QCOMPARE(window.restoreUpdateSession(), restored);
        // The entry is gone whether the session was accepted or not, so a bad session can't be
        // tried again at the next start.
        QVERIFY(!QSettings().contains(kSessionKey));
        if (!restored) {
            // A rejected session must leave nothing behind: no view waiting for a later file, and
            // the window still showing what it showed before.
            QVERIFY(MainWindowTestAccess::pendingRestorePath(window).isEmpty());
            QCOMPARE(window.currentFilePathForTest(),
                     variant == QLatin1String("showing") ? m_otherImage : QString());
            return;
        }
        // The view can be checked only once the image is there. By then the pending entry must be
        // used up.
        waitForImage(window, m_image);
        QVERIFY(MainWindowTestAccess::pendingRestorePath(window).isEmpty());
        const QJsonObject view = window.canvas()->viewState();
        QCOMPARE(view.value(QStringLiteral("rotation")).toInt(), 180);
        QCOMPARE(view.value(QStringLiteral("fit")).toBool(), false);
        QCOMPARE(view.value(QStringLiteral("scale")).toDouble(), 2.0);
        // A stored true opens the strip that was collapsed above, while a session without the key
        // ends up with it collapsed.
        QCOMPARE(window.thumbnailList()->isCollapsed(), variant == QLatin1String("no thumbnails"));
    }

    void restoredVideoStartsAtItsPosition()
    {
        if (m_clip.isEmpty())
            QSKIP("ffmpeg is not installed");
        // Uses the real time, so the session is only moments old and well within the 900 s.
        storeSession(QJsonDocument(QJsonObject{{QStringLiteral("path"), m_clip},
                                               {QStringLiteral("build"), double(macupdate::buildNumber())},
                                               {QStringLiteral("savedAt"), double(QDateTime::currentSecsSinceEpoch())},
                                               {QStringLiteral("view"), QJsonObject{{QStringLiteral("position"), 7000.0}}}})
                         .toJson(QJsonDocument::Compact));
        MainWindow window;
        showWindow(window);
        QVERIFY(window.restoreUpdateSession());
        QVERIFY(window.isVideoMode());
        // Checked without a wait: the player has to report the stored position as soon as the
        // restore returns.
        QCOMPARE(window.videoPlayer()->position(), qint64(7000));
        QVERIFY(window.thumbnailList()->isCollapsed()); // no "thumbnails" key
    }

    void openingAnotherFileDropsThePendingView()
    {
        MainWindow window;
        showWindow(window);
        // Simulates a restore that is still waiting for its image when the user opens something
        // else.
        MainWindowTestAccess::setPendingRestore(window, m_image, QJsonObject{{QStringLiteral("rotation"), 90}});
        QVERIFY(window.openPath(m_otherImage));
        // Checked before the other image has been decoded, so the view has to be dropped on
        // opening and not on completion.
        QVERIFY(MainWindowTestAccess::pendingRestorePath(window).isEmpty());
        waitForImage(window, m_otherImage);
        QVERIFY(window.openPath(m_image));
        waitForImage(window, m_image);
        // The stored rotation of 90 must not turn up when the file is opened later in the ordinary
        // way.
        QCOMPARE(window.canvas()->viewState().value(QStringLiteral("rotation")).toInt(), 0);
    }

    // Exit question -----------------------------------------------------------------------------------------

    void exitQuestionWaitsForWork()
    {
        MainWindow window;
        showWindow(window);
        // A window that shows nothing has no work to wait for and agrees to exit.
        QVERIFY(window.isUpdateIdle());
        QVERIFY(window.prepareUpdateExit());
        QVERIFY(window.openPath(m_image));
        // The decode of the shown image is in flight.
        QVERIFY(window.isImageDecodeRunning());
        // Follows openPath() without a wait that would let the decode end. The refusal must come
        // with a message, so that the user learns why the update didn't go ahead.
        QVERIFY(!window.isUpdateIdle());
        QVERIFY(!window.prepareUpdateExit());
        QCOMPARE(window.toastLabel()->text(), QStringLiteral("Wait for active tasks to finish, then retry update."));
        waitForImage(window, m_image);
        // Polled on its own, because the window may turn idle later than the image appears.
        QTRY_VERIFY_WITH_TIMEOUT(window.isUpdateIdle(), 20000);
        QVERIFY(window.prepareUpdateExit());
    }
};

// Creates the QApplication that the widgets need and runs the slots. The .moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MainWindowUpdatesTest)
#include "tst_mainwindowupdates.moc"
