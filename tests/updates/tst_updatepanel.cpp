/*
 * Checks what the update panel shows and does for the states, failures and settings of an
 * UpdateService. A test usually creates the service, then a panel that is given no pointer to it,
 * then drives the service by setState(), fail() or a real check against a loopback HTTPS server,
 * and compares the panel's widgets with expected texts. The server, the release and its archive
 * are prepared once and shared; init() starts the server over and clears the update cache and the
 * recorded links before each test and row. Pages the panel opens are caught by a URL handler
 * instead of reaching a browser.
 */
#include "updates/updatepanel.h"

#include "app/settingscombobox.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "support/updateserver.h"
#include "support/updateuitesthelpers.h"
#include "updates/updatenotesdialog.h"
#include "updates/updateservice.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using updates::UpdateService;
using updateserver::Release;

// Lets QFETCH and the data tables carry the state as a column type. The macro has to stand at
// global scope and before the first use of the type in a column.
Q_DECLARE_METATYPE(UpdateService::State)

namespace {

const QString kKeyFolder = QStringLiteral(ORVEX_UPDATE_TEST_KEY_DIR);
// Expected in two places: as the reason an idle copy cannot update itself, and as the text of the
// failure code FolderWritableByOthers. The two must read the same.
const QString kFolderWritable = QStringLiteral(
    "This copy cannot update itself: its application folder can be written by other users. Remove their write "
    "access to that folder, or update Orvex manually.");

// Returns the same result on each call, as if the same report were found at every start. When the
// report stops showing, it is therefore because it was seen and not because it changed.
updates::LastInstallResult rolledBackResult()
{
    return {QStringLiteral("rolledBack"), QStringLiteral("transaction-seen"), 300};
}

// What the panel shows for one state.
struct Shown {
    // The visible flags mean "not hidden by the panel", not "on screen", since many tests read a
    // panel that was never shown.
    QString status;
    bool statusVisible = false;
    QString button;
    bool buttonEnabled = false;
    bool buttonVisible = false;
    bool progressVisible = false;
    // 1000 while a download counts its share in thousandths, 0 for a bar that only shows activity,
    // which is how Qt treats an empty range.
    int progressMaximum = 0;
    bool manualVisible = false;
    bool sourceEnabled = false;
};

// The archive served slowly, so that a download stays in Downloading for a while.
HttpsServer::Route slowRoute(const QString &file, int pieceBytes, int pieceIntervalMs)
{
    // The rate follows from both numbers: 64 bytes every 200 ms is about 320 bytes a second, 256
    // bytes every 20 ms about 12,800. Pick the first to stay in Downloading, the second to see a
    // download through to its end.
    HttpsServer::Route route;
    route.file = file;
    route.pieceBytes = pieceBytes;
    route.pieceIntervalMs = pieceIntervalMs;
    return route;
}

} // namespace

// Holds the shared server and release, and acts as the receiver for links opened by the panel.
// Services and panels belong to the single test, so the next one starts without a service.
class UpdatePanelTest : public QObject
{
    Q_OBJECT

public:
    // Addresses in the order they were opened. Tests compare the whole list, so a second,
    // unexpected page would fail them as well.
    QList<QUrl> m_opened;

public slots:
    // The system browser, as far as the panel can tell.
    void openUrl(const QUrl &url) { m_opened << url; }

private:
    QTemporaryDir m_dir;
    HttpsServer m_server;
    // Filled in initTestCase() and left unchanged afterwards. A test that needs another archive
    // address works on a copy, as failureNamesTheCause() does.
    Release m_release;
    QString m_archive;

    updates::UpdateConfig config(bool withKey = true) const
    {
        updates::UpdateConfig config = updateserver::config(m_server.url(QStringLiteral("/version.json")), kKeyFolder);
        // Without its public key the configuration counts as an unconfigured build, which is how
        // the tables get their "enabled = false" rows.
        if (!withKey)
            config.publicKey.clear();
        // Named so that there is a page for manual downloads and a help link. The tests open
        // neither over the network, as the URL handler takes the address first.
        config.webHost = QStringLiteral("orvex.example.org");
        config.releaseHost = QStringLiteral("releases.example.org");
        return config;
    }

    std::unique_ptr<UpdateService> makeService(bool enabled, bool installed)
    {
        auto service = std::make_unique<UpdateService>(config(enabled), nullptr);
        // Captured by value, because the probe is called long after this function has returned.
        service->setInstalledProbe([installed] { return installed; });
        // Does nothing on purpose: states such as Restarting or QuittingAfterUpdate must not be
        // able to end the test process.
        service->setQuitHandler([] {});
        return service;
    }

    // The release offered by a check against the loopback feed: the service stops in Available.
    bool offer(UpdateService *service, bool installed)
    {
        updateserver::publish(&m_server, "/version.json", m_release.bytes(), kKeyFolder);
        service->setInstalledProbe([] { return false; }); // the check stops at Available
        service->check(true);
        // Uses qWaitFor() and a bool result instead of the QTRY macros, which contain a plain
        // return and do not compile in a function with a return value. Callers wrap the call in
        // QVERIFY.
        if (!QTest::qWaitFor([service] { return service->state() != UpdateService::Checking; }, 30000))
            return false;
        // The wanted answer is set only now that the check is over. From here on the panel sees
        // the copy as installed or not, while the service still stands at Available with a
        // manifest loaded.
        service->setInstalledProbe([installed] { return installed; });
        return service->state() == UpdateService::Available;
    }

    static Shown shown(UpdatePanel &panel)
    {
        const auto label = panel.findChild<QLabel *>(QStringLiteral("updateStatus"));
        const auto bar = panel.findChild<QProgressBar *>(QStringLiteral("updateProgress"));
        // Three buttons share this object name, so they are told apart by position: 0 is the
        // primary action, 1 opens the history, 2 is the manual download. Inserting another button
        // of that name before them would break the tests that use these indexes.
        const QList<QPushButton *> buttons = panel.findChildren<QPushButton *>(QStringLiteral("settingsSecondaryButton"));
        Shown result;
        result.status = label->text();
        // isHidden() reports what the panel decided for the widget itself. isVisible() would be
        // false for each child of a panel that is not on screen.
        result.statusVisible = !label->isHidden();
        result.button = buttons.at(0)->text();
        result.buttonEnabled = buttons.at(0)->isEnabled();
        result.buttonVisible = !buttons.at(0)->isHidden();
        result.progressVisible = !bar->isHidden();
        result.progressMaximum = bar->maximum();
        result.manualVisible = !buttons.at(2)->isHidden();
        result.sourceEnabled = panel.findChild<SettingsComboBox *>(QStringLiteral("updateDownloadSource"))->isEnabled();
        return result;
    }

    static QPushButton *primary(UpdatePanel &panel)
    {
        return panel.findChildren<QPushButton *>(QStringLiteral("settingsSecondaryButton")).at(0);
    }

    // The panel on a dark or light page, as the settings' About page holds it, kept for a reviewer.
    static void saveGrab(UpdatePanel *panel, const QString &name)
    {
        // Renders twice and ends with the light page, so the dark mode has to be set again after
        // the loop for the tests that follow.
        for (const bool dark : {true, false}) {
            viewer_theme::setMode(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            QWidget page;
            page.setObjectName(QStringLiteral("aboutPage"));
            // The settings dialog's rules for what it shares with the panel, and a desktop's 13 px font.
            viewer_theme::applyStyle(&page, QStringLiteral("QWidget#aboutPage { background: #242424; }"
                                                           "QFrame#settingsCard { background: #252525; "
                                                           "border: 1px solid #373737; border-radius: 8px; }"
                                                           "QCheckBox { color: #eeeeee; }"
                                                           "QLabel#settingsLabel { color: #dddddd; font-size: 13px; }"));
            QFont font = QApplication::font();
            font.setPixelSize(13);
            QApplication::setFont(font);
            page.setAttribute(Qt::WA_StyledBackground);
            auto *layout = new QVBoxLayout(&page);
            layout->setContentsMargins(24, 20, 24, 20);
            // Adding the panel to the layout makes the page its parent. The old parent is
            // remembered because the page is destroyed at the end of each pass and would take the
            // panel with it.
            QWidget *parent = panel->parentWidget();
            layout->addWidget(panel);
            panel->setEnglish(true);
            viewer_theme::reapplyAll();
            // At least 560 pixels wide, more if the content asks for it; a hint of 700 gives 700,
            // one of 480 gives 560.
            page.resize(qMax(560, page.sizeHint().width()), page.sizeHint().height());
            page.show();
            // Lets the pending layout and show events run, so that the picture is taken of the
            // finished page.
            QCoreApplication::processEvents();
            QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
            QVERIFY(page.grab().save(QStringLiteral(ORVEX_SCREENS_DIR "/updatepanel-%1-%2.png")
                                         .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            // Takes the panel back out before the page goes out of scope. Without this the page
            // would delete a panel that the test still uses, in some tests one that lives on the
            // stack.
            panel->setParent(parent);
        }
        viewer_theme::setMode(QStringLiteral("dark"));
        viewer_theme::reapplyAll();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Resolves symbolic links, as a temporary folder may be reached through one, so that the
        // paths built from it are in their real form.
        const QString base = QFileInfo(m_dir.path()).canonicalFilePath();
        QString error;
        // Must come before the address below is formed: the server's port is known only once it is
        // listening.
        QVERIFY2(updateuitest::startQuietUpdateTest(base, &m_server, &error), qPrintable(error));
        m_release.assetUrl = m_server.url(QStringLiteral("/Orvex-2.1.0.zip")).toString();
        m_archive = base + QStringLiteral("/Orvex-2.1.0.zip");
        // Receives the release by pointer, so the description served in the feed can match the
        // archive made here. The tests that download for real depend on the two agreeing.
        QVERIFY(updateserver::makeArchive(base + QStringLiteral("/bundles"), m_archive, &m_release));
        // Qt calls the slot by its name, so renaming openUrl() without changing this string would
        // not be noticed by the compiler. Only https addresses are caught.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }

    // Qt keeps a pointer to this object as handler, so it is withdrawn before the object is
    // destroyed.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void init()
    {
        updateserver::startOver(&m_server);
        // A cancelled download keeps its received portion for the next attempt. Left in place, it
        // would let a later row begin with bytes that an earlier one fetched.
        QDir(UpdateService::cacheRoot()).removeRecursively();
        m_opened.clear();
    }

    // The state table, with the three variants of Idle.
    void stateTable_data()
    {
        QTest::addColumn<UpdateService::State>("state");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<bool>("buttonVisible");
        QTest::addColumn<int>("progress"); // -1 hidden, else the bar's maximum

        const QString check = QStringLiteral("Check for updates");
        // Neither enabled nor installed: the missing configuration is named first, and the button
        // stays visible but cannot be used.
        QTest::newRow("idle, unconfigured build")
            << UpdateService::Idle << false << false << "Automatic updates are unavailable in this build." << check
            << false << true << -1;
        QTest::newRow("idle, not installed")
            << UpdateService::Idle << true << false
            << "This copy was not installed by the Orvex installer, so it can only be updated manually." << check
            << true << true << -1;
        QTest::newRow("idle, installed") << UpdateService::Idle << true << true << "" << check << true << true << -1;
        QTest::newRow("checking") << UpdateService::Checking << true << true << "Checking for updates…" << "Cancel"
                                  << true << true << -1;
        QTest::newRow("up to date") << UpdateService::UpToDate << true << true << "Orvex 0.1.24 is up to date."
                                    << check << true << true << -1;
        // 2.1.0 is the release offered by the feed and 0.1.24 the running version. The row after
        // this one differs only in "installed", which turns the download into a visit to the
        // download page.
        QTest::newRow("available") << UpdateService::Available << true << true
                                   << "2.1.0 available  ·  current 0.1.24" << "Download update" << true << true << -1;
        QTest::newRow("available, not installed")
            << UpdateService::Available << true << false << "2.1.0 available  ·  current 0.1.24"
            << "Open download page" << true << true << -1;
        // A download and its verification can be cancelled at any time; the share held shows at once.
        QTest::newRow("downloading") << UpdateService::Downloading << true << true << "Downloading update… 0%"
                                     << "Cancel" << true << true << 1000;
        // Here the bar is visible with a maximum of 0: verification shows activity without a
        // share, unlike the 1000 steps of a download.
        QTest::newRow("verifying") << UpdateService::Verifying << true << true << "Verifying update…" << "Cancel"
                                   << true << true << 0;
        QTest::newRow("ready") << UpdateService::Ready << true << true
                               << "2.1.0 downloaded. Quit to install without reopening, or restart to update now."
                               << "Restart to update" << true << true << -1;
        QTest::newRow("preparing exit") << UpdateService::PreparingExit << true << true
                                        << "Preparing update. You can continue using this window…" << check << false
                                        << true << -1;
        QTest::newRow("preparing update") << UpdateService::PreparingUpdate << true << true
                                          << "Preparing update. You can continue using this window…" << check
                                          << false << true << -1;
        QTest::newRow("restarting") << UpdateService::Restarting << true << true << "Installing update…" << check
                                    << false << true << -1;
        QTest::newRow("quitting after update") << UpdateService::QuittingAfterUpdate << true << true
                                               << "Installing update…" << check << false << true << -1;
        QTest::newRow("completed") << UpdateService::Completed << true << true << "Updated to Orvex 0.1.24." << check
                                   << true << true << -1;
        // The button says "Resume" and not "Retry", in keeping with the text that the received
        // portion is kept.
        QTest::newRow("cancelled")
            << UpdateService::Cancelled << true << true
            << "Update cancelled. The downloaded portion is kept for your next attempt." << "Resume update" << true
            << true << -1;
        QTest::newRow("failed") << UpdateService::Failed << true << true
                                << "Could not update Orvex. Please try again or download it manually." << "Retry"
                                << true << true << -1;
        // Unconfigured, yet the manual download stays reachable.
        QTest::newRow("manual, unconfigured") << UpdateService::ManualRequired << false << false
                                              << "Automatic updates are unavailable in this build."
                                              << "Download manually" << true << true << -1;
    }

    void stateTable()
    {
        QFETCH(UpdateService::State, state);
        QFETCH(bool, enabled);
        QFETCH(bool, installed);
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(bool, buttonEnabled);
        QFETCH(bool, buttonVisible);
        QFETCH(int, progress);

        auto service = makeService(enabled, installed);
        // The check loads the manifest from which texts such as "2.1.0 available" are made, so it
        // runs even for rows that are then put back to Idle. Unconfigured rows skip it and go
        // straight to their state.
        if (enabled)
            QVERIFY(offer(service.get(), installed));
        // Built before the state is set, so for a state other than the present one the panel has
        // to react to the service's change and not just read the state once in its constructor.
        UpdatePanel panel(nullptr);
        // Failed is entered through fail(), since its text is chosen by the error code. The other
        // states get the line "status line", which no row expects: the panel must word its text
        // itself.
        if (state == UpdateService::Failed)
            service->fail(QStringLiteral("install"), QStringLiteral("ManifestExpired"), true);
        else
            service->setState(state, QStringLiteral("status line"));
        const Shown now = shown(panel);
        QCOMPARE(now.status, status);
        QCOMPARE(now.statusVisible, !status.isEmpty());
        QCOMPARE(now.button, button);
        QCOMPARE(now.buttonEnabled, buttonEnabled);
        QCOMPARE(now.buttonVisible, buttonVisible);
        QCOMPARE(now.progressVisible, progress >= 0);
        // The maximum is compared only for a visible bar; -1 in the table says hidden and nothing
        // about the range.
        if (progress >= 0)
            QCOMPARE(now.progressMaximum, progress);
        QCOMPARE(now.manualVisible, state == UpdateService::Failed);
        // The source cannot be switched while bytes are coming in. Verifying already allows it
        // again.
        QCOMPARE(now.sourceEnabled, state != UpdateService::Downloading);
        // Four states are set in bold: an update is on offer, on its way or waiting to be
        // installed. The weight is read from the style text kept for the dark theme, as the panel
        // has no other trace of it here.
        const bool emphasis = state == UpdateService::Available || state == UpdateService::Downloading
            || state == UpdateService::Verifying || state == UpdateService::Ready;
        const auto label = panel.findChild<QLabel *>(QStringLiteral("updateStatus"));
        QCOMPARE(label->property("orvexDarkStyle").toString().contains(QLatin1String("font-weight: 600")), emphasis);
        // Both check boxes need a configured build and an installed copy, as a copy that has to be
        // updated by hand has no use for either.
        QCOMPARE(panel.findChild<QCheckBox *>(QStringLiteral("updateAutoCheck"))->isEnabled(), enabled && installed);
        QCOMPARE(panel.findChild<QCheckBox *>(QStringLiteral("updateTitleBarCheck"))->isEnabled(),
                 enabled && installed);
    }

    // A copy in an Applications folder that other users may write to: the panel says so, not that the copy was
    // installed by other means.
    void idleNamesAFolderWritableByOthers()
    {
        auto service = makeService(true, false);
        // Set before the panel is built, so the reason is there when the panel first writes its
        // status.
        service->setNotInstalledProbe([] { return QStringLiteral("FolderWritableByOthers"); });
        UpdatePanel panel(nullptr);
        QCOMPARE(shown(panel).status, kFolderWritable);
    }

    // The report of a rolled-back install waits until the panel has been on screen: until then every start shows
    // it again.
    void rollbackReportIsSeenOnceThePanelShows()
    {
        // Has to precede the first service, which takes in the report while it is being
        // constructed: the services below are Failed or Idle without a check.
        UpdateService::setLastResultSourceForTesting(rolledBackResult);
        // The source is a global setting. The guard takes it out even when a failing check returns
        // early, so that later tests do not start with a rollback report.
        auto restore = qScopeGuard([] { UpdateService::setLastResultSourceForTesting(nullptr); });
        const QString rolledBack = QStringLiteral(
            "The update was rolled back. Your previous version is safe. You can retry or download manually.");
        {
            // Each block stands for one run of the program: its end destroys the panel and then
            // the service, and the next block starts anew with the same report.
            auto service = makeService(true, true);
            UpdatePanel panel(nullptr); // built, never shown
            QCOMPARE(shown(panel).status, rolledBack);
        }
        {
            auto service = makeService(true, true);
            // Still Failed on the second start, which shows that the panel built above without
            // being shown did not count as seen.
            QCOMPARE(service->state(), UpdateService::Failed);
            UpdatePanel panel(nullptr);
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            QCOMPARE(shown(panel).status, rolledBack);
        }
        auto service = makeService(true, true);
        // The panel was on screen in the second block, so the third start no longer brings the
        // report up.
        QCOMPARE(service->state(), UpdateService::Idle);
    }

    void withoutService()
    {
        UpdatePanel panel(nullptr);
        const Shown now = shown(panel);
        QCOMPARE(now.status, QStringLiteral("Automatic updates are unavailable in this build."));
        QCOMPARE(now.button, QStringLiteral("Check for updates"));
        QVERIFY(!now.buttonEnabled);
        // Index 2 is the manual download. Without a service there is no page to take an address
        // from, so the click must open nothing.
        QTest::mouseClick(panel.findChildren<QPushButton *>(QStringLiteral("settingsSecondaryButton")).at(2),
                          Qt::LeftButton);
        QVERIFY(m_opened.isEmpty());
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("status");
        // Texts shared by several codes are named once, so that a group of codes can be seen to
        // give the same answer. Codes with no text of their own end in the generic one.
        const QString network = QStringLiteral("Connection interrupted. Retry to resume the download.");
        const QString verification = QStringLiteral("Update verification failed. Retry or download a fresh installer.");
        const QString write = QStringLiteral(
            "Could not write the update. Check disk space and application folder permissions, or download manually.");
        const QString generic = QStringLiteral("Could not update Orvex. Please try again or download it manually.");
        QTest::newRow("network") << "NetworkFailure" << network;
        QTest::newRow("network or size") << "NetworkOrSizeFailure" << network;
        // Begins with a known code but is not one. It must give the generic text, so matching on
        // the beginning of the word would be wrong here.
        QTest::newRow("longer network word") << "NetworkFailureX" << generic;
        QTest::newRow("space") << "InsufficientSpace" << "Not enough disk space. Free some space and retry.";
        // The update program's own unpacking beside the installed copy ran out of room.
        QTest::newRow("space beside the installed copy")
            << "SameVolumeStageFailed" << "Not enough disk space. Free some space and retry.";
        QTest::newRow("insecure redirect")
            << "InsecureRedirect"
            << "The update server redirected to an insecure (http) address, so nothing was downloaded. Try again "
               "later or download the update manually.";
        const QString buildNotHigher = QStringLiteral(
            "This update cannot be installed: its build number is not higher than that of the installed copy. Wait "
            "for a corrected release or download it manually.");
        // Two codes for one situation, one from the check before the install and one from the
        // update program. The user reads the same advice for both.
        QTest::newRow("build not higher") << "BuildNotHigher" << buildNotHigher;
        QTest::newRow("downgrade refused by the update program") << "DowngradeRejected" << buildNotHigher;
        QTest::newRow("folder writable by others") << "FolderWritableByOthers" << kFolderWritable;
        QTest::newRow("signature") << "SignatureMismatch" << verification;
        QTest::newRow("bundle") << "BundleIdentityMismatch" << verification;
        QTest::newRow("authentication") << "AuthenticationFailed" << verification;
        QTest::newRow("hash") << "HashOrSizeMismatch" << verification;
        QTest::newRow("content range") << "InvalidContentRange" << verification;
        QTest::newRow("handshake") << "HelperHandshakeFailed"
                                   << "Preparing the installer timed out. Your current version is unchanged. Please "
                                      "retry.";
        QTest::newRow("rolled back") << "RolledBack"
                                     << "The update was rolled back. Your previous version is safe. You can retry or "
                                        "download manually.";
        QTest::newRow("not installed") << "NotInstalled" << write;
        QTest::newRow("not writable") << "TargetNotWritableOrUntrusted" << write;
        QTest::newRow("file") << "FileWriteFailed" << write;
        QTest::newRow("expired") << "ManifestExpired" << generic;
        // Differs from SignatureMismatch by its first letter alone and gets the generic text, so
        // the comparison has to respect case.
        QTest::newRow("lower case") << "signatureMismatch" << generic;
    }

    void failureTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, status);
        auto service = makeService(true, true);
        UpdatePanel panel(nullptr);
        // The stage is "download" in all rows, so differences between the texts come from the code
        // alone.
        service->fail(QStringLiteral("download"), code, true);
        QCOMPARE(shown(panel).status, status);
    }

    // A feed or an archive request that failed on the loopback server names its cause: the server's error
    // answer, no server at all, or a signed manifest that cannot be read.
    void failureNamesTheCause_data()
    {
        // The setup words steer the test below and are not mere labels: it compares them whole,
        // and also looks at the beginning "archive" and the ending "stalls". A new row has to fit
        // these patterns.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("status");
        // Keeps a placeholder for the status code: arg(404) gives "error 404", arg(500) "error
        // 500".
        const QString answered =
            QStringLiteral("The server answered with error %1. Retry later or download the update manually.");
        const QString unreachable =
            QStringLiteral("The server cannot be reached. Check the internet connection, then retry.");
        QTest::newRow("feed 404") << "feed 404" << answered.arg(404);
        QTest::newRow("feed 500") << "feed 500" << answered.arg(500);
        QTest::newRow("feed host unreachable") << "feed unreachable" << unreachable;
        QTest::newRow("archive 404") << "archive 404" << answered.arg(404);
        QTest::newRow("archive host unreachable") << "archive unreachable" << unreachable;
        QTest::newRow("signed manifest not JSON")
            << "not json"
            << "The release information from the update server is unreadable. Retry later or download the update "
               "manually.";
        // Nothing was downloaded in any of these: there is nothing to resume.
        const QString noAnswer =
            QStringLiteral("The update server did not answer in time. Retry later or download the update manually.");
        QTest::newRow("feed stalls after its headers") << "feed stalls" << noAnswer;
        QTest::newRow("archive stalls after its headers") << "archive stalls" << noAnswer;
        QTest::newRow("certificate not trusted")
            << "untrusted certificate"
            << "The update server's certificate is not trusted by this system, so nothing was downloaded. Retry "
               "later or download the update manually.";
        QTest::newRow("sign-in page answers for the feed")
            << "sign-in page"
            << "The update server's answer is not release information (a network sign-in page, perhaps). Sign in "
               "to the network if needed, then retry.";
    }
    void failureNamesTheCause()
    {
        QFETCH(QString, setup);
        QFETCH(QString, status);
        // A loopback port that nothing listens on.
        QTcpServer closed;
        // Listening for a moment makes the system assign a free port. Once closed, nothing answers
        // there and a connection is refused at once instead of running into a timeout.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 closedPort = closed.serverPort();
        closed.close();
        QUrl nowhere = m_server.url(QStringLiteral("/version.json"));
        nowhere.setPort(closedPort);

        // A copy, because the archive address may be changed below and the shared release must
        // keep its own.
        Release release = m_release;
        if (setup == QLatin1String("archive unreachable")) {
            QUrl asset(release.assetUrl);
            asset.setPort(closedPort);
            release.assetUrl = asset.toString();
        }
        // A server whose authority this system does not trust.
        HttpsServer untrusted;
        if (setup == QLatin1String("untrusted certificate")) {
            // A new authority made for this row alone, in its own folder. Its server offers a
            // valid release, so the failure can come only from the certificate and not from the
            // content.
            testtls::Authority authority;
            QString error;
            const QString folder = m_dir.filePath(QStringLiteral("untrusted-authority"));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY2(testtls::makeAuthority(folder, &authority, &error), qPrintable(error));
            QVERIFY(untrusted.start(authority));
            untrusted.setRoute("/version.json", HttpsServer::text(release.bytes()));
        }
        HttpsServer::Route stalled = HttpsServer::text(QByteArray(4096, 'x'));
        // With 0 the body stops before its first byte, although 4096 bytes were prepared. The
        // request has been accepted by then, so the client has to notice the silence itself.
        stalled.stallAfter = 0;
        const QByteArray signInPage = "<!DOCTYPE html><html><body><form>Sign in to the network</form></body></html>";
        if (setup == QLatin1String("archive stalls"))
            m_server.setRoute("/Orvex-2.1.0.zip", stalled);
        if (setup == QLatin1String("not json")) {
            // Published like a proper manifest, so its signature matches the broken bytes. The
            // check gets past the signature and fails at reading the JSON, which has a text of its
            // own.
            updateserver::publish(&m_server, "/version.json", "{\"schemaVersion\": 1, not json", kKeyFolder);
        } else if (setup == QLatin1String("feed stalls")) {
            m_server.setRoute("/version.json", stalled);
        } else if (setup == QLatin1String("sign-in page")) {
            // The page stands in for both the feed and its signature, as a network that intercepts
            // requests would answer both. The panel has to recognise it by content and not report
            // a failed signature.
            m_server.setRoute("/version.json", HttpsServer::text(signInPage));
            m_server.setRoute("/version.json.sig", HttpsServer::text(signInPage));
        } else if (setup == QLatin1String("feed 500")) {
            m_server.setRoute("/version.json", HttpsServer::text("broken", 500));
        } else if (setup != QLatin1String("feed 404")) {
            // The remaining setups need a good feed or do not ask this server for it. "feed 404"
            // is kept out of this branch, so its address stays unserved.
            updateserver::publish(&m_server, "/version.json", release.bytes(), kKeyFolder);
        }
        // "archive 404": the archive's address is not served.

        updates::UpdateConfig configuration = config();
        if (setup == QLatin1String("feed unreachable"))
            configuration.feedUrl = nowhere;
        if (setup == QLatin1String("untrusted certificate"))
            configuration.feedUrl = untrusted.url(QStringLiteral("/version.json"));
        UpdateService service(configuration, nullptr);
        // Not installed, so the check stops at Available and the archive rows can start the
        // download themselves.
        service.setInstalledProbe([] { return false; });
        // Short limits only where they are meant to run out.
        if (setup.endsWith(QLatin1String("stalls"))) {
            // 1.5 seconds is far below the 30 second waits, so the limit runs out before the test
            // gives up. The other rows keep the normal limits and cannot fail by a short delay.
            service.setRequestTimeout(1500);
            service.setStallTimeout(1500);
        }
        UpdatePanel panel(nullptr);
        service.check(true);
        QTRY_VERIFY_WITH_TIMEOUT(service.state() != UpdateService::Checking, 30000);
        // The archive rows fail in the second step: the check must first succeed and offer the
        // release, and only the download meets the error. The feed rows are already Failed here.
        if (setup.startsWith(QLatin1String("archive"))) {
            QCOMPARE(service.state(), UpdateService::Available);
            service.startDownload();
            QTRY_VERIFY_WITH_TIMEOUT(service.state() != UpdateService::Downloading, 30000);
        }
        QCOMPARE(service.state(), UpdateService::Failed);
        QCOMPARE(shown(panel).status, status);
        // One row is enough for the pictures, as the others differ from it in the text alone.
        if (setup == QLatin1String("feed 404")) {
            saveGrab(&panel, QStringLiteral("server-answered"));
            QVERIFY(QFileInfo::exists(QStringLiteral(ORVEX_SCREENS_DIR "/updatepanel-server-answered-dark.png")));
        }
    }

    // After a rollback the automatic check finds the same release on the feed and holds it back: the panel
    // says so rather than "up to date".
    void heldBackReleaseIsNamed()
    {
        auto service = makeService(true, true);
        QVERIFY(offer(service.get(), true));
        // Marks exactly the build on offer as rolled back. The value is written after offer(),
        // whose manual check is meant to find the release normally.
        QSettings().setValue(QStringLiteral("updates/rolledBackBuild"), m_release.build);
        // false makes this the automatic check, the kind that respects the mark. The panel's text
        // points to the manual one as the way to install the release anyway.
        service->check(false);
        QTRY_VERIFY_WITH_TIMEOUT(service->state() != UpdateService::Checking, 30000);
        // The state is the same as with no newer release at all, so the panel needs more than the
        // state to tell the two apart.
        QCOMPARE(service->state(), UpdateService::UpToDate);
        UpdatePanel panel(nullptr);
        QCOMPARE(shown(panel).status,
                 QStringLiteral("Orvex 2.1.0 is held back because its install was rolled back. Choose Check for "
                                "updates to install it anyway."));
        QCOMPARE(shown(panel).button, QStringLiteral("Check for updates"));
        saveGrab(&panel, QStringLiteral("held-back"));
        QVERIFY(QFileInfo::exists(QStringLiteral(ORVEX_SCREENS_DIR "/updatepanel-held-back-dark.png")));
    }

    void manualTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("status");
        QTest::newRow("recovery") << "RecoveryRequired" << "Recovery required / 更新需要恢复"
                                  << "The update could not finish. Your previous version backup is retained. Download "
                                     "the latest installer to repair the application.";
        // No error code here: the service's status line alone decides which text appears.
        QTest::newRow("system too old") << "" << "Unsupported macOS / 系统版本不兼容"
                                        << "This update requires a newer system version.";
        QTest::newRow("anything else") << "" << "Development / unconfigured distribution: manual update required"
                                       << "Automatic updates are unavailable in this build.";
    }

    void manualTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, statusLine);
        QFETCH(QString, status);
        auto service = makeService(true, true);
        // Comes before setState() because fail() sets a state itself. The code it leaves behind
        // must survive the change to ManualRequired, or the recovery text could not be chosen.
        if (!code.isEmpty())
            service->fail(QStringLiteral("recovery"), code, false);
        UpdatePanel panel(nullptr);
        service->setState(UpdateService::ManualRequired, statusLine);
        QCOMPARE(shown(panel).status, status);
        QTest::mouseClick(primary(panel), Qt::LeftButton);
        // Whatever the text, the button leads to the service's download page, and opens it once.
        QCOMPARE(m_opened, QList<QUrl>{service->downloadPage()});
    }

    // What a click on the primary button does in each state.
    void dispatch_data()
    {
        QTest::addColumn<UpdateService::State>("state");
        QTest::addColumn<bool>("installed");
        // Either "restart" or "page", or else the name of the state the click must lead to.
        QTest::addColumn<QString>("effect");
        QTest::newRow("checking: cancel") << UpdateService::Checking << true << "Cancelled";
        QTest::newRow("downloading: cancel") << UpdateService::Downloading << true << "Cancelled";
        QTest::newRow("available: download") << UpdateService::Available << true << "Downloading";
        QTest::newRow("available, not installed: page") << UpdateService::Available << false << "page";
        QTest::newRow("ready: restart action") << UpdateService::Ready << true << "restart";
        // Cancelled and Failed return to Downloading and not to Checking, since offer() has left
        // the service with a manifest to go on with.
        QTest::newRow("cancelled: retry") << UpdateService::Cancelled << true << "Downloading";
        QTest::newRow("failed: retry") << UpdateService::Failed << true << "Downloading";
        QTest::newRow("manual: page") << UpdateService::ManualRequired << true << "page";
        QTest::newRow("up to date: check") << UpdateService::UpToDate << true << "Checking";
        QTest::newRow("completed: check") << UpdateService::Completed << true << "Checking";
    }

    void dispatch()
    {
        QFETCH(UpdateService::State, state);
        QFETCH(bool, installed);
        QFETCH(QString, effect);
        // At this pace the transfer is still running when the state is compared after the click; a
        // fast one could already have moved on to Verifying.
        m_server.setRoute("/Orvex-2.1.0.zip", slowRoute(m_archive, 64, 200));

        auto service = makeService(true, installed);
        QVERIFY(offer(service.get(), installed));
        int restarts = 0;
        UpdatePanel panel([&restarts] { ++restarts; });
        if (state == UpdateService::Failed)
            service->fail(QStringLiteral("download"), QStringLiteral("NetworkFailure"), true);
        else if (state == UpdateService::Downloading)
            service->download();
        else if (state != UpdateService::Available)
            service->setState(state, QStringLiteral("status line"));
        // Confirms the starting point, as a state that had already moved on would make the click
        // test something else.
        QCOMPARE(service->state(), state);
        QTest::mouseClick(primary(panel), Qt::LeftButton);

        if (effect == QLatin1String("restart")) {
            QCOMPARE(restarts, 1);
            // The panel runs the action it was given and leaves the state to it. This action only
            // counts, so the service stays Ready.
            QCOMPARE(service->state(), UpdateService::Ready);
        } else if (effect == QLatin1String("page")) {
            QCOMPARE(m_opened, QList<QUrl>{service->downloadPage()});
        } else {
            // A click has exactly one effect: moving the service on must neither restart the
            // program nor open a page.
            QCOMPARE(restarts, 0);
            QVERIFY(m_opened.isEmpty());
            if (effect == QLatin1String("Cancelled"))
                QCOMPARE(service->state(), UpdateService::Cancelled);
            else if (effect == QLatin1String("Downloading"))
                QCOMPARE(service->state(), UpdateService::Downloading);
            else
                QCOMPARE(service->state(), UpdateService::Checking);
        }
        // Stops the slow transfer that some rows leave running, before the panel and the service
        // are destroyed.
        service->cancel();
    }

    // Another window's install holds the folder and waits for every copy to end: the panel offers no restart,
    // says when the update installs, and offers it again once that install has let the folder go.
    void readyWhileAnotherInstallWaits()
    {
        auto service = makeService(true, true);
        QVERIFY(offer(service.get(), true));
        bool held = true;
        // The probe reads the variable by reference, so changing it later changes the answer
        // without another call to the service.
        service->setInstallElsewhereProbe([&held] { return held; });
        int restarts = 0;
        UpdatePanel panel([&restarts] { ++restarts; }, nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        service->setState(UpdateService::Ready, QStringLiteral("Ready / 已就绪"));
        QCOMPARE(shown(panel).status, QStringLiteral("Another Orvex window is already installing 2.1.0. It installs "
                                                     "when every Orvex window is closed."));
        QVERIFY(!shown(panel).buttonEnabled);
        // The click goes to a disabled button, which ignores it, so the counter has to stay at 0.
        QTest::mouseClick(primary(panel), Qt::LeftButton);
        QCOMPARE(restarts, 0);
        saveGrab(&panel, QStringLiteral("install-elsewhere"));
        QVERIFY(QFileInfo::exists(QStringLiteral(ORVEX_SCREENS_DIR "/updatepanel-install-elsewhere-dark.png")));

        // Nothing announces the change: no signal is sent and no state set. The button must come
        // back by itself, for which the test allows 10 seconds.
        held = false;
        QTRY_VERIFY_WITH_TIMEOUT(shown(panel).buttonEnabled, 10000);
        QCOMPARE(shown(panel).status,
                 QStringLiteral("2.1.0 downloaded. Quit to install without reopening, or restart to update now."));
        QTest::mouseClick(primary(panel), Qt::LeftButton);
        QCOMPARE(restarts, 1);
    }

    void readyWithoutRestartActionDoesNothing()
    {
        auto service = makeService(true, true);
        // nullptr means there is no restart action. A click in Ready then has to be ignored, not
        // call an empty function.
        UpdatePanel panel(nullptr);
        service->setState(UpdateService::Ready, QStringLiteral("Ready / 已就绪"));
        QTest::mouseClick(primary(panel), Qt::LeftButton);
        QCOMPARE(service->state(), UpdateService::Ready);
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("status");
        // The bar counts in thousandths and the text in whole percent: 250 of 1000 bytes give a
        // value of 250 and "25%".
        QTest::newRow("a quarter") << qint64(250) << qint64(1000) << 250 << "Downloading update… 25%";
        // 999 of 1000 is 99.9 percent and is shown as 99, so the text does not say 100% before the
        // last byte is in.
        QTest::newRow("rounded down") << qint64(999) << qint64(1000) << 999 << "Downloading update… 99%";
        // With no known total there is no share to show: the bar stays at 0 and the text gives the
        // amount, 3670016 / 1048576 = 3.5 MB. A negative total is treated the same way.
        QTest::newRow("no total") << qint64(3670016) << qint64(0) << 0 << "Downloading update… 3.5 MB";
        QTest::newRow("negative total") << qint64(1048576) << qint64(-1) << 0 << "Downloading update… 1.0 MB";
    }

    void progress()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, value);
        QFETCH(QString, status);
        auto service = makeService(true, true);
        UpdatePanel panel(nullptr);
        // No transfer is running; the state is set and the service's signal sent by hand, so the
        // byte counts can be chosen freely.
        service->setState(UpdateService::Downloading, QStringLiteral("Downloading / 正在下载"));
        emit service->progress(done, total);
        QCOMPARE(panel.findChild<QProgressBar *>(QStringLiteral("updateProgress"))->value(), value);
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("updateStatus"))->text(), status);
    }

    // A size without a total is written with the decimal separator of the interface language.
    void downloadSizeDecimalSeparator_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("size");
        QTest::newRow("fr") << "fr-FR" << "3,5 MB";
        QTest::newRow("de") << "de-DE" << "3,5 MB";
        QTest::newRow("en") << "en-US" << "3.5 MB";
    }
    void downloadSizeDecimalSeparator()
    {
        QFETCH(QString, language);
        QFETCH(QString, size);
        // The language applies to the whole program, so English is put back even if a check below
        // fails and returns early.
        const auto restore = qScopeGuard([] { ui_language::install(QStringLiteral("en-US")); });
        QVERIFY(ui_language::install(language));
        auto service = makeService(true, true);
        UpdatePanel panel(nullptr);
        service->setState(UpdateService::Downloading, QStringLiteral("Downloading / 正在下载"));
        emit service->progress(3670016, 0);
        const QString text = panel.findChild<QLabel *>(QStringLiteral("updateStatus"))->text();
        // Only the end of the text is compared, because the words before the size are in the
        // language under test.
        QVERIFY2(text.endsWith(size), qPrintable(text));
    }

    // A real download against the loopback feed: the bar fills from the service's reports, then Ready.
    void downloadFillsTheBar()
    {
        // Slow enough for a value between start and end to be seen, yet quick enough for the
        // archive to arrive within the minute allowed below.
        m_server.setRoute("/Orvex-2.1.0.zip", slowRoute(m_archive, 256, 20));
        auto service = makeService(true, true);
        QVERIFY(offer(service.get(), true));
        UpdatePanel panel(nullptr);
        const auto bar = panel.findChild<QProgressBar *>(QStringLiteral("updateProgress"));
        QTest::mouseClick(primary(panel), Qt::LeftButton);
        // The first real report has reached the bar. The text then ends in a percent sign, which
        // shows that the total size was known.
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 30000);
        QVERIFY(panel.findChild<QLabel *>(QStringLiteral("updateStatus"))->text().endsWith(QLatin1Char('%')));
        QTRY_COMPARE_WITH_TIMEOUT(service->state(), UpdateService::Ready, 60000);
        QCOMPARE(primary(panel)->text(), QStringLiteral("Restart to update"));
        QVERIFY(panel.findChild<QProgressBar *>(QStringLiteral("updateProgress"))->isHidden());
    }

    void downloadSource()
    {
        // Not one of the values the panel stores, which are "website" and "github" in lower case.
        // The spelling is not matched loosely, and the selection falls back to the website.
        QSettings().setValue(QStringLiteral("updates/downloadSource"), QStringLiteral("GitHub"));
        auto service = makeService(true, true);
        UpdatePanel panel(nullptr);
        auto *combo = panel.findChild<SettingsComboBox *>(QStringLiteral("updateDownloadSource"));
        QCOMPARE(combo->currentData().toString(), QStringLiteral("website"));
        QCOMPARE(combo->itemText(0), QStringLiteral("Direct"));
        // Index 1 is GitHub and index 0 the website. A choice is written to the settings at once,
        // without a button to confirm it.
        combo->setCurrentIndex(1);
        QCOMPARE(QSettings().value(QStringLiteral("updates/downloadSource")).toString(), QStringLiteral("github"));
        combo->setCurrentIndex(0);
        QCOMPARE(QSettings().value(QStringLiteral("updates/downloadSource")).toString(), QStringLiteral("website"));
    }

    void checkBoxes()
    {
        auto service = makeService(true, true);
        UpdatePanel panel(nullptr);
        // A second panel on the same service, which is never clicked. It can only follow through
        // the service's changed signal.
        UpdatePanel other(nullptr);
        QSignalSpy changed(service.get(), &UpdateService::changed);
        auto *titleBar = panel.findChild<QCheckBox *>(QStringLiteral("updateTitleBarCheck"));
        QVERIFY(titleBar->isChecked());
        titleBar->click();
        QVERIFY(!UpdateService::titleBarButtonEnabled());
        // One click gives one signal. Two panels that answered each other's updates would raise
        // the count.
        QCOMPARE(changed.count(), 1);
        // Every panel follows at once.
        QVERIFY(!other.findChild<QCheckBox *>(QStringLiteral("updateTitleBarCheck"))->isChecked());

        auto *autoCheck = panel.findChild<QCheckBox *>(QStringLiteral("updateAutoCheck"));
        QVERIFY(autoCheck->isChecked());
        autoCheck->click();
        QVERIFY(!UpdateService::autoCheckEnabled());
        QCOMPARE(QSettings().value(QStringLiteral("updates/autoDownload")).toBool(), false);
    }

    void helpLinkAndManualDownload()
    {
        auto service = makeService(true, true);
        UpdatePanel panel(nullptr);
        auto *help = panel.findChild<QLabel *>(QStringLiteral("updateDownloadHelp"));
        QVERIFY(help->text().contains(QLatin1String("Update failed? Download the latest version from our website.")));
        QVERIFY(help->text().contains(QLatin1String("https://orvex.example.org/#download")));
        // Switching the language rewrites the label that already exists, so the same pointer is
        // used for the check below.
        panel.setEnglish(false);
        QVERIFY(help->text().contains(QStringLiteral("更新失败？前往官网下载最新版本")));
        // The address in the activated link is ignored: the panel opens the page from its
        // configuration, even when the signal names another host.
        emit help->linkActivated(QStringLiteral("https://elsewhere.example.org/"));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://orvex.example.org/#download"))});

        m_opened.clear();
        service->fail(QStringLiteral("download"), QStringLiteral("NetworkFailure"), true);
        QTest::mouseClick(panel.findChildren<QPushButton *>(QStringLiteral("settingsSecondaryButton")).at(2),
                          Qt::LeftButton);
        QCOMPARE(m_opened, QList<QUrl>{service->downloadPage()});
    }

    // A build that names no download host has no page for a manual download: the buttons that would open one
    // are not offered.
    void manualDownloadNeedsAHost()
    {
        // Without both hosts there is nothing to build a page address from. The key stays in
        // place, so this is still a configured build.
        updates::UpdateConfig bare = config();
        bare.webHost.clear();
        bare.releaseHost.clear();
        UpdateService service(bare, nullptr);
        UpdatePanel panel(nullptr);
        service.fail(QStringLiteral("download"), QStringLiteral("NetworkFailure"), true);
        QVERIFY(service.downloadPage().isEmpty());
        // In stateTable() the same state shows this button; here the empty download page is what
        // keeps it hidden.
        QVERIFY(!shown(panel).manualVisible);
        service.setState(UpdateService::ManualRequired, QStringLiteral("Recovery required / 更新需要恢复"));
        QVERIFY(!shown(panel).buttonVisible);
        QVERIFY(m_opened.isEmpty());
    }

    void historyOpensOverTheWindow()
    {
        auto service = makeService(true, true);
        // The completed check matters: the service already has its result, so the history opens at
        // once. Before a first check the click would have to wait for one, and the dialog would
        // not be there on the next line.
        QVERIFY(offer(service.get(), true));
        QWidget window;
        auto *panel = new UpdatePanel(nullptr, &window);
        QTest::mouseClick(panel->findChildren<QPushButton *>(QStringLiteral("settingsSecondaryButton")).at(1),
                          Qt::LeftButton);
        // Searched below the window, so the dialog must have been given a parent there, which also
        // ties its lifetime to the window.
        auto *dialog = window.findChild<UpdateNotesDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        dialog->close();
    }

    void addActionButton()
    {
        UpdatePanel panel(nullptr);
        auto *feedback = new QPushButton(QStringLiteral("Feedback"));
        panel.addActionButton(feedback);
        // A null button is accepted and has no effect.
        panel.addActionButton(nullptr);
        // The added button gets the same parent as the primary one, so the panel owns it and the
        // test does not delete it.
        QCOMPARE(feedback->parentWidget(), primary(panel)->parentWidget());
        QCOMPARE(feedback->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(feedback->text(), QStringLiteral("Feedback"));
    }

    void grabs()
    {
        // The wait for a third of the archive depends on this rate: 30 seconds allow at most 150
        // pieces of 64 bytes, or 9600 bytes. An archive much larger than 28 KB would need a faster
        // route.
        m_server.setRoute("/Orvex-2.1.0.zip", slowRoute(m_archive, 64, 200));
        auto service = makeService(true, true);
        QVERIFY(offer(service.get(), true));
        auto *panel = new UpdatePanel(nullptr);
        panel->addActionButton(new QPushButton(QStringLiteral("Feedback")));
        saveGrab(panel, QStringLiteral("available"));
        service->download();
        QCOMPARE(service->state(), UpdateService::Downloading);
        // The panel shows the service's own count (a theme switch refreshes it), so real bytes are waited for.
        QTRY_VERIFY_WITH_TIMEOUT(service->receivedBytes() * 3 >= service->manifest().size, 30000);
        // At least a third has arrived by now, so the picture shows a bar that is visibly filled.
        saveGrab(panel, QStringLiteral("downloading"));
        // Ends the transfer first; otherwise its later reports could change the state while the
        // next pictures are taken.
        service->cancel();
        service->setState(UpdateService::Ready, QStringLiteral("Ready / 已就绪"));
        saveGrab(panel, QStringLiteral("ready"));
        service->fail(QStringLiteral("download"), QStringLiteral("NetworkFailure"), true);
        saveGrab(panel, QStringLiteral("failed"));
        // saveGrab() returned the panel to its old parent, which was none, so the test has to
        // delete it. The service is still alive at this point.
        delete panel;
    }
};

QTEST_MAIN(UpdatePanelTest)
#include "tst_updatepanel.moc"
