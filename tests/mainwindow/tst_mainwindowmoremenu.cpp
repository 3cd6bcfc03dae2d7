/*
 * Drives real MainWindow objects through file drags and drops, the More menu, the feedback form,
 * the Delete key and a double click on the title bar. The helpers at the top turn an interaction
 * into plain values: one refreshes the menu and returns its flags, two build a drag or drop event
 * and return whether the window took it. The image, text and video files are written once before
 * the first test and shared, so a test must leave them in place. Each test makes its own window,
 * but the language reaches beyond a window and has to be set back by the test that changes it.
 */
#include "mainwindow/filecommandstesthelpers.h"
#include "mainwindow/mainwindowtestaccess.h"

#include "app/mediaexportcontroller.h"
#include "app/svgtoolbutton.h"
#include "mainwindow/viewerwindows.h"
#include "viewer/imagethumbnaillist.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMovie>
#include <QSemaphore>
#include <QStackedWidget>
#include <QUrl>

using file_commands_test::onNextModal;
using navigation_test::absolute;
using navigation_test::waitUntil;
using navigation_test::writeBytes;
using navigation_test::writeImage;

namespace {

QMenu *moreMenu(const MainWindow &window)
{
    return MainWindowTestAccess::moreButton(window)->menu();
}

// A name that matches no action gives null, and the callers use the result at once, so these
// strings have to follow the object names given to the menu's actions.
QAction *entry(const MainWindow &window, const char *name)
{
    return moreMenu(window)->findChild<QAction *>(QLatin1String(name));
}

// What the menu shows once it is about to open.
struct MenuState {
    // refreshedMenu() fills these five by position. They share one type, so a changed order here
    // would compile and silently swap the answers.
    bool frameVisible, frameEnabled, videoVisible, videoEnabled, revealEnabled;
};

MenuState refreshedMenu(const MainWindow &window)
{
    // The signal is emitted by hand, so the window brings its entries up to date without a popup
    // on the screen. The flags read next belong to the actions themselves and can be read while
    // the menu stays closed.
    emit moreMenu(window)->aboutToShow();
    QAction *frame = entry(window, "exportCurrentFrameAction");
    QAction *video = entry(window, "exportMotionVideoAction");
    return {frame->isVisible(), frame->isEnabled(), video->isVisible(), video->isEnabled(),
            entry(window, "openContainingFolderAction")->isEnabled()};
}

// A paired motion video record, as a shown live photo carries it.
MotionPhotoInfo pairedMotion(const QString &video)
{
    // The size is a fixed figure and is not read from the file. That is enough for menuState(),
    // which shows the entries but never plays or exports the video.
    MotionPhotoInfo motion;
    motion.videoSize = 4096;
    motion.pairedVideoPath = video;
    motion.pairedByFileName = true;
    return motion;
}

bool dragAccepted(MainWindow &window, QMimeData *data)
{
    // The event only borrows the mime data, so the caller keeps it alive during the call.
    // QApplication offers a drag to widgets that accept drops, so the answer depends on that
    // setting as well as on the window's handler.
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

bool dropAccepted(MainWindow &window, QMimeData *data)
{
    // Qt delivers a drop only to the target of a drag in progress; the handler is called as Qt would.
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that a true result can only come from the handler.
    event.ignore();
    MainWindowTestAccess::drop(window, &event);
    return event.isAccepted();
}

} // namespace

class TestMainWindowMoreMenu : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Tests compare these strings with the path the window reports, so file names go through this
    // one helper.
    QString path(const QString &name) const { return absolute(m_dir.filePath(name)); }

    // QVERIFY fails by returning, which is why this is a void function. The return leaves only the
    // helper: the test is marked as failed, yet its next line still runs.
    void showWindow(MainWindow &window) { QVERIFY(file_commands_test::showWindow(window)); }
    void open(MainWindow &window, const QString &file) { QVERIFY(file_commands_test::openAndSettle(window, file)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeImage(path("a.png")));
        QVERIFY(writeImage(path("b.png")));
        QVERIFY(QDir().mkpath(path("folder")));
        // The only file in the folder, so opening the folder has to end on it;
        // dropGoesThroughTheRegistry() counts on that.
        QVERIFY(writeImage(path("folder/inside.png")));
        QVERIFY(writeBytes(path("notes.txt"), "words"));
        QString error;
        // dropOpens() really opens this clip and expects video mode, so it has to be a playable
        // file and not just a name.
        QVERIFY2(makeSilentClip(path("clip.mp4"), QSize(64, 36), 10, 1.0, &error), qPrintable(error));
    }

    void dragEnter_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("accepted");
        // Both files are images and a.png alone is accepted below, so it is the number of files
        // that is refused here.
        QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(path("a.png")), QUrl::fromLocalFile(path("b.png"))}
                                   << false;
        // The name ends like an accepted image, so only the web address can be the reason for the
        // refusal. The smb row below works the same way.
        QTest::newRow("web link") << QList<QUrl>{QUrl("https://example.org/a.png")} << false;
        QTest::newRow("text file") << QList<QUrl>{QUrl::fromLocalFile(path("notes.txt"))} << false;
        QTest::newRow("non-local URL") << QList<QUrl>{QUrl("smb://server/share/a.png")} << false;
        QTest::newRow("no URL") << QList<QUrl>{} << false;
        QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile(path("folder"))} << true;
        QTest::newRow("video") << QList<QUrl>{QUrl::fromLocalFile(path("clip.mp4"))} << true;
        QTest::newRow("image") << QList<QUrl>{QUrl::fromLocalFile(path("a.png"))} << true;
    }

    void dragEnter()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, accepted);
        MainWindow window;
        QMimeData data;
        // An empty list stands for mime data without any URL. The text looks like an image name,
        // but text alone must not count as a file.
        if (urls.isEmpty())
            data.setText(QStringLiteral("a.png"));
        else
            data.setUrls(urls);
        QCOMPARE(dragAccepted(window, &data), accepted);
    }

    void dropOpens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("video");
        QTest::newRow("image") << "a.png" << false;
        QTest::newRow("video") << "clip.mp4" << true;
    }

    void dropOpens()
    {
        QFETCH(QString, name);
        QFETCH(bool, video);
        MainWindow window;
        showWindow(window);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path(name))});
        QVERIFY(dropAccepted(window, &data));
        // Read straight after the drop with no wait, so the window has to take over the path and
        // the mode inside the drop handler.
        QCOMPARE(window.currentFilePathForTest(), path(name));
        QCOMPARE(window.isVideoMode(), video);

        // A drop whose open fails is not accepted.
        QMimeData missing;
        // A local path with an image ending, so nothing but its absence sets it apart from the
        // accepted image.
        missing.setUrls({QUrl::fromLocalFile(path("missing.png"))});
        QVERIFY(!dropAccepted(window, &missing));
    }

    void dropGoesThroughTheRegistry()
    {
        auto *primary = new MainWindow;
        ViewerWindows registry(primary);
        registry.adopt(primary);
        showWindow(*primary);
        open(*primary, path("a.png"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("folder"))});
        QVERIFY(dropAccepted(*primary, &data));
        // The primary window plus the one made for the drop. The primary keeps its picture, which
        // the comparison with a.png below checks.
        QCOMPARE(registry.windows().size(), 2);
        MainWindow *second = registry.windows().last();
        // The new window may finish opening the folder only after more events have run, hence the
        // wait.
        QVERIFY(waitUntil([&] { return second->currentFilePathForTest() == path("folder/inside.png"); }));
        QCOMPARE(primary->currentFilePathForTest(), path("a.png"));
        delete primary;
    }

    void menuState_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("frameVisible");
        QTest::addColumn<bool>("frameEnabled");
        QTest::addColumn<bool>("videoVisible");
        QTest::addColumn<bool>("videoEnabled");
        QTest::addColumn<bool>("revealEnabled");
        // The start of "shown" picks what menuState() puts into the window, and the ending "busy"
        // adds a running export. So "gif busy" sets a movie and starts a job: the frame entry
        // stays visible but goes from enabled to disabled, while the folder entry is untouched.
        QTest::newRow("still") << "still" << false << false << false << false << true;
        QTest::newRow("GIF") << "gif" << true << true << false << false << true;
        // Both entries show, but there is no current frame to export until the video plays, so
        // only the video export is enabled.
        QTest::newRow("motion photo not playing") << "motion" << true << false << true << true << true;
        QTest::newRow("nothing shown") << "nothing" << false << false << false << false << false;
        QTest::newRow("GIF, export running") << "gif busy" << true << false << false << false << true;
        QTest::newRow("motion photo, export running") << "motion busy" << true << false << true << false << true;
    }

    void menuState()
    {
        QFETCH(QString, shown);
        QFETCH(bool, frameVisible);
        QFETCH(bool, frameEnabled);
        QFETCH(bool, videoVisible);
        QFETCH(bool, videoEnabled);
        QFETCH(bool, revealEnabled);
        MainWindow window;
        showWindow(window);
        if (shown != QLatin1String("nothing"))
            open(window, path("a.png"));
        // The movie has no file behind it; its presence alone is expected to switch the frame
        // export on.
        if (shown.startsWith(QLatin1String("gif")))
            MainWindowTestAccess::setImageMovie(window, new QMovie(&window));
        if (shown.startsWith(QLatin1String("motion")))
            MainWindowTestAccess::setMotionPhoto(window, pairedMotion(path("clip.mp4")));
        // A shared_ptr runs its deleter even when it holds null, so letGo hands out a permit on
        // every way out, including a failed check that returns early. The job takes one permit at
        // most, so the second one from the release at the end does no harm.
        QSemaphore release;
        // The export job waits for this test; it is let go however the test ends.
        const std::shared_ptr<void> letGo(nullptr, [&release](void *) { release.release(); });
        if (shown.endsWith(QLatin1String("busy"))) {
            MediaExportController *exporter = MainWindowTestAccess::mediaExport(window);
            // The job blocks until this thread releases the semaphore, so it has to run on another
            // thread. It stays blocked while the menu is read, which keeps the busy state steady.
            exporter->start(path("export.png"), [&release](QString *) { release.acquire(); return false; },
                            makeCancelFlag());
            QVERIFY(exporter->isBusy());
        }

        const MenuState state = refreshedMenu(window);
        QCOMPARE(state.frameVisible, frameVisible);
        QCOMPARE(state.frameEnabled, frameEnabled);
        QCOMPARE(state.videoVisible, videoVisible);
        QCOMPARE(state.videoEnabled, videoEnabled);
        QCOMPARE(state.revealEnabled, revealEnabled);
        QVERIFY(entry(window, "feedbackAction")->isVisible());
        QVERIFY(entry(window, "settingsAction")->isVisible());

        // Compared in full, so the busy row stays out: one row is enough to open the menu for real
        // and save its picture.
        if (shown == QLatin1String("motion")) {
            QMenu *menu = moreMenu(window);
            menu->popup(window.mapToGlobal(QPoint(600, 40)));
            QVERIFY(waitUntil([&] { return menu->isVisible(); }));
            QVERIFY(widget_test::saveScreen(menu->grab(), QStringLiteral("mainwindow_more_menu")));
            menu->hide();
        }
        // The release comes before the wait, as a blocked job would otherwise keep the exporter
        // busy until the wait gives up. Rows without a job pass the wait at once.
        release.release();
        QVERIFY(waitUntil([&] { return !MainWindowTestAccess::mediaExport(window)->isBusy(); }));
    }

    void menuFollowsTheLanguage()
    {
        MainWindow window;
        showWindow(window);
        open(window, path("a.png"));
        MainWindowTestAccess::setImageMovie(window, new QMovie(&window));
        refreshedMenu(window);
        QCOMPARE(entry(window, "exportCurrentFrameAction")->text(), QStringLiteral("Export current frame…"));
        QCOMPARE(entry(window, "openFileOrFolderAction")->text(), QStringLiteral("Open file or folder"));

        window.setLanguage(QStringLiteral("de-DE"));
        window.applyLanguage();
        refreshedMenu(window);
        const QString frame = entry(window, "exportCurrentFrameAction")->text();
        // translate() returns the source text when it finds no translation, so the equality below
        // would also hold with no German loaded. This check rules that out.
        QVERIFY(frame != QStringLiteral("Export current frame…"));
        QCOMPARE(frame, QCoreApplication::translate("MainWindow", "Export current frame…"));
        QCOMPARE(entry(window, "openFileOrFolderAction")->text(), window.uiText(QStringLiteral("openFileOrFolder")));
        QVERIFY(entry(window, "openFileOrFolderAction")->text() != QStringLiteral("Open file or folder"));

        // The German text came from a translator installed for the whole application, which
        // outlives this window. Later tests compare English texts, such as "Feedback", and need
        // English back.
        window.setLanguage(QStringLiteral("en-US"));
        window.applyLanguage();
    }

    // The feedback entry runs the form modally over this window; closing it leaves the window as it was.
    void feedbackEntryOpensTheForm()
    {
        MainWindow window;
        showWindow(window);
        emit moreMenu(window)->aboutToShow();
        QAction *feedback = entry(window, "feedbackAction");
        QVERIFY(feedback->isVisible() && feedback->isEnabled());
        QCOMPARE(feedback->text(), QStringLiteral("Feedback"));
        QWidget *parent = nullptr;
        ModalWatch watch;
        // The watch is set up before the trigger, because trigger() does not return until the form
        // closes. The parent is noted while the dialog is open, since the form must be gone from
        // the window afterwards.
        const auto shown = onNextModal(
            watch,
            [&parent](QDialog *dialog) {
                parent = dialog->parentWidget();
                dialog->reject();
            },
            QStringLiteral("feedbackDialog"));
        feedback->trigger();
        QVERIFY(*shown);
        QCOMPARE(parent, static_cast<QWidget *>(&window));
        QVERIFY(!window.findChild<QDialog *>(QStringLiteral("feedbackDialog")));
    }

    void keysInAChildWidgetReachTheKeyMap()
    {
        MainWindow window;
        showWindow(window);
        open(window, path("a.png"));
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Delete has no shortcut of its own: only the key map turns it into the trash question.
        ModalWatch watch;
        // Rejecting answers the question with no, so a.png has to survive.
        const auto shown =
            onNextModal(watch, [](QDialog *dialog) { dialog->reject(); }, QStringLiteral("deleteConfirmDialog"));
        // The key goes to the list and not to the window, so the test shows that a child holding
        // the keys does not swallow them.
        QTest::keyClick(window.thumbnailList(), Qt::Key_Delete);
        QVERIFY(*shown);
        QVERIFY(QFile::exists(path("a.png")));
    }

    void titleBarDoubleClickMaximises()
    {
        MainWindow window;
        showWindow(window);
        QWidget *titleBar = MainWindowTestAccess::titleBar(window);
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(300, 20), Qt::LeftButton, Qt::LeftButton,
                                Qt::NoModifier);
        QApplication::sendEvent(titleBar, &doubleClick);
        QVERIFY(window.isMaximized());
        // The same event sent again has to undo the first. The state is read without a wait, so
        // the handler must change it while it handles the event.
        QApplication::sendEvent(titleBar, &doubleClick);
        QVERIFY(!window.isMaximized());
    }
};

NAVIGATION_TEST_MAIN(TestMainWindowMoreMenu)
#include "tst_mainwindowmoremenu.moc"
