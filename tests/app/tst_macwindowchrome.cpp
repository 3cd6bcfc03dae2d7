/*
 * Exercises the window, dialog and theme helpers on Qt's offscreen platform, where no Cocoa code
 * runs. For the theme tests it starts a private D-Bus daemon and answers portal requests from an
 * object living in a second thread; each test picks how that portal behaves before asking for the
 * system theme. The bus, the portal object and its connection are shared by the whole run, while
 * the palette and the theme variable are put back after each test. If the bus cannot be started,
 * the tests that need a portal are skipped and the others still run.
 */
#include "app/macwindowchrome.h"
#include "app/uilanguage.h"

#include "app/viewertheme.h"
#include "support/helperprocess.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPalette>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest>

// A stand-in for the desktop portal's settings interface, served from its own thread so that the blocking
// call of the code under test gets its answer.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // The colour scheme to report: 1 prefers dark, 2 prefers light and 0 states no preference. It
    // is atomic because the test thread sets it while the portal thread reads it.
    QAtomicInt scheme = 0;
    // With 0 here, ReadOne answers as an unknown method, the way a portal offering only Read
    // would.
    QAtomicInt hasReadOne = 1;

public slots:
    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        // Once sendErrorReply() has answered, Qt sends no second reply for this call, so the empty
        // return value goes nowhere.
        if (!hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        if (!known(group, key))
            return {};
        // The double cast ends in uint so that the value travels as an unsigned D-Bus integer; a
        // plain int would arrive with another type.
        return QDBusVariant(QVariant::fromValue(uint(int(scheme))));
    }

    // The older method wraps the value in one more variant.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (!known(group, key))
            return {};
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(int(scheme))))));
    }

private:
    // Sends the error reply itself for an unknown setting, so a caller has nothing left to do but
    // return.
    bool known(const QString &group, const QString &key)
    {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return true;
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Unknown setting"));
        return false;
    }
};

class TestMacWindowChrome : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void windowFunctionsDoNothingOffCocoa();
    void alwaysOnTopSetsTheWindowHint();
    void videoControlsStayAboveTheVideoWindow();
    void afterLaunchRunsFromTheEventLoop();
    void afterLaunchNeverRunsForADeadContext();
    void systemPrefersDark_data();
    void systemPrefersDark();
    void environmentOverridesThePortal();
    void openDialog_data();
    void openDialog();
    void germanFileDialogReadsGerman();
    void windowManagerRaces_data();
    void windowManagerRaces();

private:
    // The portal object is created only after the bus has started, printed its address and
    // accepted a connection, so a null pointer also stands for any of those steps failing.
    bool portalAvailable() const { return m_portal != nullptr; }
    void setPortal(const QString &mode, int scheme);

    helper_process::Process m_bus;
    QThread m_portalThread;
    FakePortal *m_portal = nullptr;
    // QDBusConnection keeps connections by name. setPortal() and cleanupTestCase() get back to the
    // same one through this string.
    QString m_portalConnection = QStringLiteral("fakePortal");
    QPalette m_palette;
};

void TestMacWindowChrome::initTestCase()
{
    // Taken before any test changes the palette, since cleanup() restores this copy.
    m_palette = QApplication::palette();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));

    // A private session bus, so that neither the host's portal nor other tests can interfere.
    m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    // The address is read from the daemon's standard output, so there must be output before
    // readLine(). Returning early does not fail the run: m_portal stays null and the tests that
    // need it skip themselves.
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(5000))
        return;
    const QByteArray address = m_bus.readLine().trimmed();
    if (address.isEmpty())
        return;
    // Qt connects to the session bus once and then keeps that connection, so the address has to be
    // in place before the code under test first uses the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromUtf8(address), m_portalConnection);
    if (!connection.isConnected())
        return;
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread. cleanupTestCase() deletes it.
    m_portal = new FakePortal;
    m_portal->moveToThread(&m_portalThread);
    m_portalThread.start();
    // The object stays registered for the whole run; setPortal() makes the portal appear and
    // vanish by claiming and giving up the service name alone.
    QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal,
                                      QDBusConnection::ExportAllSlots));
}

void TestMacWindowChrome::cleanupTestCase()
{
    // The order matters: first no new calls can arrive, then the portal thread ends, and only then
    // is the object that lived in it deleted. After a failed start these steps do nothing harmful,
    // as the thread never ran and the pointer is null.
    QDBusConnection::disconnectFromBus(m_portalConnection);
    m_portalThread.quit();
    m_portalThread.wait();
    delete m_portal;
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }
}

void TestMacWindowChrome::cleanup()
{
    // Runs after each test and each data row, failed ones included, so neither a dark palette nor
    // a forced theme leaks into the next.
    QApplication::setPalette(m_palette);
    qunsetenv("ORVEX_SYSTEM_THEME");
}

// mode: "none" (no portal on the bus), "readOne" (a current portal) or "read" (an older portal).
void TestMacWindowChrome::setPortal(const QString &mode, int scheme)
{
    QDBusConnection connection(m_portalConnection);
    // Giving up the name first means each mode starts from a bus without a portal, and "none"
    // simply leaves it so. The scheme and the method flag are set before the name is claimed
    // again, so no request can meet a half-configured portal. Callers must have checked
    // portalAvailable(), since m_portal is dereferenced here.
    connection.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    m_portal->scheme = scheme;
    m_portal->hasReadOne = mode == QLatin1String("readOne") ? 1 : 0;
    if (mode != QLatin1String("none"))
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
}

void TestMacWindowChrome::windowFunctionsDoNothingOffCocoa()
{
    QWidget window;
    window.setGeometry(40, 40, 300, 200);
    QWidget controls;
    controls.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window.show();
    controls.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Recorded after exposure, so that changes made by showing the window are not blamed on the
    // calls below.
    const Qt::WindowFlags flags = window.windowFlags();
    const QRect geometry = window.geometry();

    mac_window_chrome::configure(window.winId(), QRect(0, 0, window.width(), 40));
    // Repeating the call checks that configuring a window twice is as harmless as once.
    mac_window_chrome::configure(window.winId(), QRect(0, 0, window.width(), 40));
    mac_window_chrome::refreshTitlebarAppearance(window.winId());
    mac_window_chrome::beginDrag(window.winId());
    // An id of 0 belongs to no window, and the call has to pass over it.
    mac_window_chrome::setAlwaysOnTop(0, true);
    mac_window_chrome::configure(0, QRect());
    QCoreApplication::processEvents();

    QCOMPARE(window.windowFlags(), flags);
    QCOMPARE(window.geometry(), geometry);
    QVERIFY(!controls.windowHandle()->transientParent());
}

// Off macOS keeping a window on top is the window manager's stays-on-top hint; the window stays shown.
void TestMacWindowChrome::alwaysOnTopSetsTheWindowHint()
{
    QWidget window;
    window.setGeometry(40, 40, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    mac_window_chrome::setAlwaysOnTop(window.winId(), true);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the flags of a shown QWidget hides it, so this check proves that the window was
    // shown again afterwards.
    QVERIFY(window.isVisible());
    mac_window_chrome::setAlwaysOnTop(window.winId(), true);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    mac_window_chrome::setAlwaysOnTop(window.winId(), false);
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());

    // A hidden window keeps the hint for when it is shown.
    window.hide();
    mac_window_chrome::setAlwaysOnTop(window.winId(), true);
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!window.isVisible());
}

// Off macOS the floating controls window becomes transient for the video window, which keeps it above.
void TestMacWindowChrome::videoControlsStayAboveTheVideoWindow()
{
    QWidget window;
    window.setGeometry(40, 40, 300, 200);
    QWidget controls;
    controls.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    QWidget other;
    window.show();
    controls.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect geometry = window.geometry();

    // Null ids, a window attached to itself and an id that belongs to no widget here must all
    // leave the controls without a transient parent.
    macAttachVideoControls(0, 0);
    macAttachVideoControls(window.winId(), window.winId());
    macAttachVideoControls(window.winId(), 12345);
    QVERIFY(!controls.windowHandle()->transientParent());

    macAttachVideoControls(window.winId(), controls.winId());
    QCOMPARE(controls.windowHandle()->transientParent(), window.windowHandle());
    // Attaching the same pair again must change nothing.
    macAttachVideoControls(window.winId(), controls.winId());
    QCOMPARE(controls.windowHandle()->transientParent(), window.windowHandle());
    QCOMPARE(window.geometry(), geometry);

    // Attached to another video window, it follows that one.
    other.show();
    macAttachVideoControls(other.winId(), controls.winId());
    QCOMPARE(controls.windowHandle()->transientParent(), other.windowHandle());
}

void TestMacWindowChrome::afterLaunchRunsFromTheEventLoop()
{
    QObject context;
    QStringList calls;
    mac_window_chrome::afterApplicationLaunch(&context, [&] { calls << QStringLiteral("first"); });
    mac_window_chrome::afterApplicationLaunch(&context, [&] { calls << QStringLiteral("second"); });
    QVERIFY2(calls.isEmpty(), "never inside the call, even when the application already runs");
    QTRY_COMPARE(calls, QStringList({"first", "second"}));
    // Gives a callback that was wrongly queued twice the time to show up before counting.
    QTest::qWait(10);
    QCOMPARE(calls.size(), 2);
}

void TestMacWindowChrome::afterLaunchNeverRunsForADeadContext()
{
    int calls = 0;
    auto *context = new QObject;
    mac_window_chrome::afterApplicationLaunch(context, [&] { ++calls; });
    // The context dies between the request and the next turn of the event loop, which must cancel
    // the callback. A null context counts as already dead.
    delete context;
    mac_window_chrome::afterApplicationLaunch(nullptr, [&] { ++calls; });
    QTest::qWait(20);
    QCOMPARE(calls, 0);
}

void TestMacWindowChrome::systemPrefersDark_data()
{
    // `portal` is a mode for setPortal(). Where the portal states a preference, the row's palette
    // says the opposite, so the result shows which one won: scheme 2 with a dark palette must give
    // light. With scheme 0 or no portal the palette decides.
    QTest::addColumn<QString>("portal");
    QTest::addColumn<int>("scheme");
    QTest::addColumn<bool>("darkPalette");
    QTest::addColumn<bool>("dark");
    QTest::newRow("no portal, light palette") << "none" << 0 << false << false;
    QTest::newRow("no portal, dark palette") << "none" << 0 << true << true;
    QTest::newRow("portal prefers dark") << "readOne" << 1 << false << true;
    QTest::newRow("portal prefers light") << "readOne" << 2 << true << false;
    QTest::newRow("portal without preference, dark palette") << "readOne" << 0 << true << true;
    QTest::newRow("portal without preference, light palette") << "readOne" << 0 << false << false;
    QTest::newRow("older portal prefers dark") << "read" << 1 << false << true;
    QTest::newRow("older portal prefers light") << "read" << 2 << true << false;
}

void TestMacWindowChrome::systemPrefersDark()
{
    QFETCH(QString, portal);
    QFETCH(int, scheme);
    QFETCH(bool, darkPalette);
    QFETCH(bool, dark);
    if (portal != QLatin1String("none") && !portalAvailable())
        QSKIP("dbus-daemon could not be started for a private session bus");
    // Without a bus the "none" rows still run, but setPortal() must then be left out because it
    // needs the portal object.
    if (portalAvailable())
        setPortal(portal, scheme);
    // The palettes differ clearly in both roles: light text on a dark window here, dark text on a
    // light window below.
    if (darkPalette) {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor("#202020"));
        palette.setColor(QPalette::WindowText, QColor("#eeeeee"));
        QApplication::setPalette(palette);
    } else {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor("#f0f0f0"));
        palette.setColor(QPalette::WindowText, QColor("#101010"));
        QApplication::setPalette(palette);
    }
    // Only the answer is checked: how fast a missing portal is noticed depends on the machine's load.
    QCOMPARE(mac_window_chrome::systemPrefersDark(), dark);
}

void TestMacWindowChrome::environmentOverridesThePortal()
{
    if (!portalAvailable())
        QSKIP("dbus-daemon could not be started for a private session bus");
    // The portal says dark while the variable says light, so a light answer can come only from the
    // variable.
    setPortal(QStringLiteral("readOne"), 1);
    qputenv("ORVEX_SYSTEM_THEME", "light");
    QVERIFY(!viewer_theme::detectSystemDark());
    // The unrecognised word is ignored and the portal's dark preference shows through again.
    qputenv("ORVEX_SYSTEM_THEME", "Light");   // only the exact words count
    QVERIFY(viewer_theme::detectSystemDark());
    // The portal now says light, against the "dark" set next. Once the variable is removed its
    // answer must return, so an earlier result may not stick.
    setPortal(QStringLiteral("readOne"), 2);
    qputenv("ORVEX_SYSTEM_THEME", "dark");
    QVERIFY(viewer_theme::detectSystemDark());
    qunsetenv("ORVEX_SYSTEM_THEME");
    QVERIFY(!viewer_theme::detectSystemDark());
}

void TestMacWindowChrome::openDialog_data()
{
    QTest::addColumn<QString>("action");   // what the user does in the dialog
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QString>("start");    // relative to the fixture folder; "missing" does not exist
    QTest::addColumn<QString>("result");   // relative to the fixture folder; empty: nothing chosen
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("filters");

    // Blanks, mixed case and an empty entry are mixed in on purpose: " JPG", "" and "Png " must
    // come out as "*.jpg *.png".
    const QStringList media = {" JPG", "", "Png "};
    const QStringList mediaFilter = {"Supported files (*.jpg *.png)"};
    QTest::newRow("choose a file") << "pick photo.jpg" << media << "" << "photo.jpg" << "" << mediaFilter;
    QTest::newRow("choose a folder") << "pick album" << media << "" << "album" << "" << mediaFilter;
    QTest::newRow("a link resolves to its target") << "pick link.jpg" << media << "" << "photo.jpg" << "" << mediaFilter;
    QTest::newRow("cancel") << "cancel" << media << "" << "" << "" << mediaFilter;
    QTest::newRow("cancel after browsing reports the folder") << "browse album" << media << "" << "" << "album"
                                                             << mediaFilter;
    QTest::newRow("no extensions, no filter") << "cancel" << QStringList() << "" << "" << "" << QStringList();
    QTest::newRow("only empty extensions") << "cancel" << QStringList({" ", ""}) << "" << "" << ""
                                          << QStringList();
    QTest::newRow("start folder") << "pick sunset.png" << media << "album" << "album/sunset.png" << "album"
                                  << mediaFilter;
    // The leading "!" tells openDialog() to expect the folder the dialog really opened in, as the
    // requested one does not exist.
    QTest::newRow("missing start folder") << "cancel" << media << "missing" << "" << "!missing" << mediaFilter;
}

void TestMacWindowChrome::openDialog()
{
    QFETCH(QString, action);
    QFETCH(QStringList, extensions);
    QFETCH(QString, start);
    QFETCH(QString, result);
    QFETCH(QString, last);
    QFETCH(QStringList, filters);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Chosen paths come back with links resolved, so the expected paths are built on a resolved
    // root too.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath(QStringLiteral("album")));
    for (const char *name : {"photo.jpg", "notes.txt", "album/sunset.png"}) {
        QFile file(root + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QVERIFY(QFile::link(root + QStringLiteral("/photo.jpg"), root + QStringLiteral("/link.jpg")));

    const QString startFolder = start.isEmpty() ? root : root + QLatin1Char('/') + start;
    QString seenDirectory;
    QStringList seenFilters;
    QString seenTitle;
    // openFileOrFolderDialog() blocks in its own event loop until the dialog closes. The timer
    // keeps firing inside that loop and plays the user once the dialog is visible.
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before acting, so that a later tick cannot act on the same dialog twice.
        poll.stop();
        seenDirectory = dialog->directory().absolutePath();
        seenFilters = dialog->nameFilters();
        seenTitle = dialog->windowTitle();
        if (action.startsWith(QLatin1String("pick "))) {
            dialog->setDirectory(seenDirectory);
            // mid(5) cuts off "pick ", so "pick photo.jpg" selects photo.jpg in the folder the
            // dialog opened in.
            dialog->selectFile(QDir(seenDirectory).filePath(action.mid(5)));
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (action.startsWith(QLatin1String("browse "))) {
            dialog->setDirectory(QDir(seenDirectory).filePath(action.mid(7)));
            dialog->reject();
        } else {
            dialog->reject();
        }
    });
    poll.start();

    // A marker that no row expects, so the comparison at the end fails if the function leaves the
    // last folder unwritten.
    QString lastFolder = QStringLiteral("untouched");
    const QString chosen = mac_window_chrome::openFileOrFolderDialog(QStringLiteral("Open an image or a folder"),
                                                                     startFolder, extensions, &lastFolder);
    poll.stop();
    QCOMPARE(seenTitle, QStringLiteral("Open an image or a folder"));
    // Without usable extensions the dialog may still list a default filter of its own, so only the
    // absence of the "Supported files" entry is checked.
    if (filters.isEmpty())
        QVERIFY(!seenFilters.join(QString()).contains(QStringLiteral("Supported files")));
    else
        QCOMPARE(seenFilters, filters);
    // Which folder replaces a missing one is left open; it just has to exist and differ from the
    // requested path.
    if (start == QLatin1String("missing"))
        QVERIFY(seenDirectory != startFolder && QFileInfo(seenDirectory).isDir());
    else
        QCOMPARE(seenDirectory, startFolder);

    QCOMPARE(chosen, result.isEmpty() ? QString() : root + QLatin1Char('/') + result);
    // An empty `last` stands for the start folder, and another name is taken relative to the root:
    // "album" means root + "/album".
    if (last.startsWith(QLatin1Char('!')))
        QCOMPARE(lastFolder, seenDirectory);
    else
        QCOMPARE(lastFolder, last.isEmpty() ? startFolder : root + QLatin1Char('/') + last);
}

// Qt's own texts follow the interface language: a save dialog under German reads German.
void TestMacWindowChrome::germanFileDialogReadsGerman()
{
    // Installed before the dialog is built, because the buttons receive their texts during
    // construction.
    QVERIFY(ui_language::install(QStringLiteral("de-DE")));
    QStringList texts;
    {
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        // Qt's own dialog is needed here, since a native one would not offer its buttons as child
        // widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto *box = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(box);
        const QList<QAbstractButton *> buttons = box->buttons();
        // Removes the shortcut marker, so "&Speichern" compares as "Speichern".
        for (QAbstractButton *button : buttons)
            texts << button->text().remove(QLatin1Char('&'));
    }
    // Switches back to English so that the tests that follow do not run in German.
    QVERIFY(ui_language::install(QStringLiteral("en-US")));
    // The order of the buttons depends on the platform's style, so the texts are sorted before
    // comparing.
    texts.sort();
    QCOMPARE(texts, QStringList({QStringLiteral("Abbrechen"), QStringLiteral("Speichern")}));
}

// Only the toolkit's pointer walk meeting a frame the window manager has just destroyed is dropped from the log.
void TestMacWindowChrome::windowManagerRaces_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("race");
    // Both parts must match: BadWindow as the error and TranslateCoords as the request. The next
    // rows change the request, then the error as well, and the last has the request's name in an
    // ordinary message; none of them may be dropped.
    QTest::newRow("walk meets a gone frame")
        << "QXcbConnection: XCB error: 3 (BadWindow), sequence: 726, resource id: 2098028, major code: 40 "
           "(TranslateCoords), minor code: 0"
        << true;
    QTest::newRow("bad window elsewhere")
        << "QXcbConnection: XCB error: 3 (BadWindow), sequence: 80, resource id: 4194310, major code: 18 "
           "(ChangeProperty), minor code: 0"
        << false;
    QTest::newRow("bad drawable")
        << "QXcbConnection: XCB error: 9 (BadDrawable), sequence: 12, resource id: 4194310, major code: 62 "
           "(CopyArea), minor code: 0"
        << false;
    QTest::newRow("a plain warning") << "Image decode failed: TranslateCoords" << false;
}

void TestMacWindowChrome::windowManagerRaces()
{
    QFETCH(QString, message);
    QFETCH(bool, race);
    QCOMPARE(mac_window_chrome::isWindowManagerRace(message), race);
}

QTEST_MAIN(TestMacWindowChrome)
#include "tst_macwindowchrome.moc"
