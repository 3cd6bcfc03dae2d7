/*
 * Checks how a key press in the main window becomes a viewer action. Two data-driven tests call
 * the pure lookup MainWindow::viewerKeyAction with a context, a key and modifiers, without
 * building a window. The remaining tests build a shown, active window and go in at one of three
 * places: handleViewerShortcut with a hand-made event, the activated() signal of a QShortcut, or a
 * key event sent to a child widget. They judge the result by its effect, such as the canvas
 * leaving fit mode, the rotation changing or the player starting. The video tests depend on a clip
 * that initTestCase makes once for the whole run.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindowtestaccess.h"

#include "app/widgettesthelpers.h"
#include "support/videofixtures.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/videoplayerwidget.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>

// QTest keeps column values in QVariants, so addColumn and QFETCH need the enum known as a
// metatype. The declaration has to stand at global scope, ahead of its first use in the tables.
Q_DECLARE_METATYPE(ViewerKeyAction)

namespace {

// Far larger than the 900x600 window of shownWindow(), so fitting the image and showing it 1:1 are
// different states. The tests use the change between the two as their sign that a key had an
// effect.
QImage wideImage()
{
    // QImage leaves its pixels uninitialised, hence the fill that follows.
    QImage image(3000, 2000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Searches the window and, as findChildren is recursive, all its descendants. The match is on the
// whole sequence, modifiers included: Shift+Right does not find a shortcut for plain Right. The
// result belongs to the window, and is null when nothing matches.
QShortcut *shortcutFor(MainWindow &window, const QKeySequence &sequence)
{
    const QList<QShortcut *> shortcuts = window.findChildren<QShortcut *>();
    for (QShortcut *shortcut : shortcuts) {
        if (shortcut->key() == sequence)
            return shortcut;
    }
    return nullptr;
}

} // namespace

// QTest runs the private slots in the order they are declared, initTestCase first, and pairs a
// slot with the table slot of the same name plus _data. No window is shared: a test that needs one
// makes its own, so canvas and player state does not carry over.
class MainWindowKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyMap_data();
    void fileCommandKeys_data();
    void fileCommandKeys();
    void keyMap();
    void keyReturnsFalseWhenGated();
    void keyPressInAChildReachesTheKeyMap();
    void shortcutsRunTheirActionOnAStillImage();
    void spaceTogglesVideoPlayback();
    void videoShortcutsGoThroughTheKeyMap();
    void escapeClosesTheAssistantPanel();

private:
    // Gives the caller ownership of a new window, or null if it did not become active. Tests hold
    // the result in a QScopedPointer and verify it before use.
    MainWindow *shownWindow();

    // Both directories live as long as the test object and are removed with it, after the last
    // test has run.
    QTemporaryDir m_settings;
    QTemporaryDir m_media;
    // Stays empty when ffmpeg is not available; the video tests read that as the signal to skip.
    QString m_clip;
};

// A failure here keeps QTest from running the other slots, so they can rely on valid directories
// and, where ffmpeg is present, on a finished clip.
void MainWindowKeysTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QVERIFY(m_media.isValid());
    // Comes before the first MainWindow is built, as no test slot runs until this one has
    // returned.
    widget_test::isolateSettings(m_settings.path());
    if (video_fixtures::ffmpegAvailable()) {
        m_clip = m_media.filePath(QStringLiteral("clip.mp4"));
        QString error;
        QVERIFY2(makeSilentClip(m_clip, QSize(160, 90), 25, 3.0, &error), qPrintable(error));
    }
}

// Each row is one call of keyMap(), always with a medium present. The same key may appear in both
// halves with different results: Space gives Next for an image and VideoTogglePlayback on the
// video page.
void MainWindowKeysTest::keyMap_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<ViewerKeyAction>("action");

    // Plain ints, because QTest checks a streamed value against the column's declared type. The
    // combination ctrl | shift stays an int as well, where Qt's own flag type would not fit the
    // column.
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int keypad = Qt::KeypadModifier;
    using A = ViewerKeyAction;

    // Image viewer.
    QTest::newRow("image Right steps on") << false << int(Qt::Key_Right) << none << A::Next;
    QTest::newRow("image ] steps on") << false << int(Qt::Key_BracketRight) << none << A::Next;
    QTest::newRow("image Space steps on") << false << int(Qt::Key_Space) << none << A::Next;
    QTest::newRow("image PageDown steps on") << false << int(Qt::Key_PageDown) << none << A::Next;
    // Shift reverses Space, yet it does not simply get ignored on the arrows: Shift+Left below
    // must give None here, since that combination is a seek on the video page.
    QTest::newRow("image Shift+Space steps back") << false << int(Qt::Key_Space) << shift << A::Previous;
    QTest::newRow("image Left steps back") << false << int(Qt::Key_Left) << none << A::Previous;
    QTest::newRow("image [ steps back") << false << int(Qt::Key_BracketLeft) << none << A::Previous;
    QTest::newRow("image PageUp steps back") << false << int(Qt::Key_PageUp) << none << A::Previous;
    QTest::newRow("image Shift+Left does nothing") << false << int(Qt::Key_Left) << shift << A::None;
    QTest::newRow("image Home") << false << int(Qt::Key_Home) << none << A::First;
    QTest::newRow("image End") << false << int(Qt::Key_End) << none << A::Last;
    QTest::newRow("image Escape") << false << int(Qt::Key_Escape) << none << A::ClearSelection;
    QTest::newRow("image Ctrl+O") << false << int(Qt::Key_O) << ctrl << A::Open;
    QTest::newRow("image Ctrl+Shift+O") << false << int(Qt::Key_O) << (ctrl | shift) << A::Open;
    QTest::newRow("image O alone") << false << int(Qt::Key_O) << none << A::None;
    QTest::newRow("image Ctrl+A") << false << int(Qt::Key_A) << ctrl << A::SelectAll;
    QTest::newRow("image =") << false << int(Qt::Key_Equal) << none << A::ZoomIn;
    QTest::newRow("image +") << false << int(Qt::Key_Plus) << none << A::ZoomIn;
    QTest::newRow("image Ctrl+=") << false << int(Qt::Key_Equal) << ctrl << A::ZoomIn;
    // Differs from the plain + row only by KeypadModifier, which Qt adds to keys from the numeric
    // pad. The modifiers must therefore be looked at, not just the key code.
    QTest::newRow("image keypad + is not zoom") << false << int(Qt::Key_Plus) << keypad << A::None;
    QTest::newRow("image keypad - is not zoom") << false << int(Qt::Key_Minus) << keypad << A::None;
    QTest::newRow("image -") << false << int(Qt::Key_Minus) << none << A::ZoomOut;
    QTest::newRow("image Ctrl+-") << false << int(Qt::Key_Minus) << ctrl << A::ZoomOut;
    QTest::newRow("image 0 fits") << false << int(Qt::Key_0) << none << A::Fit;
    QTest::newRow("image Ctrl+0 fits") << false << int(Qt::Key_0) << ctrl << A::Fit;
    QTest::newRow("image F fits") << false << int(Qt::Key_F) << none << A::Fit;
    QTest::newRow("image 1 actual size") << false << int(Qt::Key_1) << none << A::ActualSize;
    QTest::newRow("image , rotates left") << false << int(Qt::Key_Comma) << none << A::RotateLeft;
    QTest::newRow("image . rotates right") << false << int(Qt::Key_Period) << none << A::RotateRight;
    QTest::newRow("image T thumbnails") << false << int(Qt::Key_T) << none << A::ToggleThumbnails;
    QTest::newRow("image F11 full screen") << false << int(Qt::Key_F11) << none << A::FullScreen;
    QTest::newRow("image Up is unused") << false << int(Qt::Key_Up) << none << A::None;
    QTest::newRow("image Backspace is unused") << false << int(Qt::Key_Backspace) << none << A::None;
    QTest::newRow("image M is unused") << false << int(Qt::Key_M) << none << A::None;
    // Alt turns a key that steps on into one without a meaning, so a lookup by key code alone
    // would fail this row.
    QTest::newRow("image Alt+Right is unused") << false << int(Qt::Key_Right) << int(Qt::AltModifier) << A::None;

    // Video page.
    QTest::newRow("video Space plays") << true << int(Qt::Key_Space) << none << A::VideoTogglePlayback;
    QTest::newRow("video Shift+Right seeks on") << true << int(Qt::Key_Right) << shift << A::VideoSeekForward;
    QTest::newRow("video Shift+Left seeks back") << true << int(Qt::Key_Left) << shift << A::VideoSeekBack;
    QTest::newRow("video 0 fits") << true << int(Qt::Key_0) << none << A::VideoFit;
    QTest::newRow("video F fits") << true << int(Qt::Key_F) << none << A::VideoFit;
    QTest::newRow("video 1 actual size") << true << int(Qt::Key_1) << none << A::VideoActualSize;
    QTest::newRow("video M mutes") << true << int(Qt::Key_M) << none << A::VideoToggleMuted;
    QTest::newRow("video Escape") << true << int(Qt::Key_Escape) << none << A::VideoEscape;
    QTest::newRow("video F11") << true << int(Qt::Key_F11) << none << A::VideoFullScreen;
    // The video page claims Right only together with Shift. Without it the key gets the same
    // action as in the image viewer, as do Shift+Space, Ctrl+0 and T below.
    QTest::newRow("video Right falls through and steps") << true << int(Qt::Key_Right) << none << A::Next;
    QTest::newRow("video Shift+Space steps back") << true << int(Qt::Key_Space) << shift << A::Previous;
    // The modifier decides between two kinds of fit: plain 0 is VideoFit, while Ctrl+0 yields the
    // canvas action Fit even on the video page.
    QTest::newRow("video Ctrl+0 falls through to the canvas fit") << true << int(Qt::Key_0) << ctrl << A::Fit;
    QTest::newRow("video T falls through") << true << int(Qt::Key_T) << none << A::ToggleThumbnails;
}

// Calls the static lookup directly, so neither focus nor a window plays a part. Context fields not
// set here keep their defaults.
void MainWindowKeysTest::keyMap()
{
    QFETCH(bool, video);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(ViewerKeyAction, action);
    ViewerKeyContext context;
    context.videoPage = video;
    context.hasMedium = true;
    QCOMPARE(MainWindow::viewerKeyAction(context, key, Qt::KeyboardModifiers(modifiers)), action);
}

// Adds a column for the presence of a medium, which keyMap() holds at true. Rename needs a medium
// and the image page; Delete needs a medium but works on both pages.
void MainWindowKeysTest::fileCommandKeys_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("medium");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<ViewerKeyAction>("action");
    using A = ViewerKeyAction;
    const int none = Qt::NoModifier;
    // The copy keys depend on the platform, so the first binding is asked from Qt instead of being
    // written out. value(0) gives an empty sequence if the list has no entry.
    const QKeySequence copy = QKeySequence::keyBindings(QKeySequence::Copy).value(0);
    // A sequence entry packs key and modifiers into one int. Ctrl+C is 0x04000043: clearing the
    // modifier bits leaves 0x43, Key_C, and keeping only them gives 0x04000000, ControlModifier.
    const int copyKey = copy[0] & ~int(Qt::KeyboardModifierMask);
    const int copyModifiers = copy[0] & int(Qt::KeyboardModifierMask);
    QTest::newRow("F2 renames") << false << true << int(Qt::Key_F2) << none << A::Rename;
    QTest::newRow("F2 not on the video page") << true << true << int(Qt::Key_F2) << none << A::None;
    QTest::newRow("F2 without a medium") << false << false << int(Qt::Key_F2) << none << A::None;
    QTest::newRow("Shift+F2 is unused") << false << true << int(Qt::Key_F2) << int(Qt::ShiftModifier) << A::None;
    QTest::newRow("Delete trashes") << false << true << int(Qt::Key_Delete) << none << A::Delete;
    QTest::newRow("Delete on the video page") << true << true << int(Qt::Key_Delete) << none << A::Delete;
    QTest::newRow("Delete without a medium") << false << false << int(Qt::Key_Delete) << none << A::None;
    QTest::newRow("Copy") << false << true << copyKey << copyModifiers << A::Copy;
    QTest::newRow("Copy on the video page") << true << true << copyKey << copyModifiers << A::Copy;
}

void MainWindowKeysTest::fileCommandKeys()
{
    QFETCH(bool, video);
    QFETCH(bool, medium);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(ViewerKeyAction, action);
    ViewerKeyContext context;
    context.videoPage = video;
    context.hasMedium = medium;
    QCOMPARE(MainWindow::viewerKeyAction(context, key, Qt::KeyboardModifiers(modifiers)), action);
}

// Focus, shortcuts and modal checks depend on an active window, so this waits until the window
// system reports it. On a timeout the window is deleted and null returned, which makes the
// caller's QVERIFY stop the test at its start.
MainWindow *MainWindowKeysTest::shownWindow()
{
    auto *window = new MainWindow;
    window->resize(900, 600);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        delete window;
        return nullptr;
    }
    return window;
}

// Puts a line edit, a modal dialog and a popup menu in the way in turn, each in its own scope so
// that it is gone before the next. The closing part sends the same key with nothing in the way,
// which shows that the earlier refusals came from the obstacle and not from the key.
void MainWindowKeysTest::keyReturnsFalseWhenGated()
{
    QScopedPointer<MainWindow> window(shownWindow());
    QVERIFY(window);
    window->canvas()->setImage(wideImage());
    // The starting state for the whole test: key 1 would end fit mode, so fit mode still being on
    // means the key was not used.
    QVERIFY(window->canvas()->isFitToWindow());

    // Typing in a line edit of the window.
    {
        auto *edit = new QLineEdit(window.data());
        edit->show();
        edit->setFocus();
        // Focus may arrive only after events have been processed, so the check polls.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier);
        QVERIFY(!window->handleViewerShortcut(&key));
        // The direct call above tests the gate alone. This one sends the key through the widget,
        // where the digit has to end up as text and the canvas must stay as it was.
        QTest::keyClick(edit, Qt::Key_1);
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QVERIFY(window->canvas()->isFitToWindow());
        // Removes the focused editor now, before its parent would, or it would still hold the
        // focus in the steps that follow.
        delete edit;
    }
    // A modal dialog.
    {
        QDialog dialog(window.data());
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QApplication::activeModalWidget());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier);
        QVERIFY(!window->handleViewerShortcut(&key));
        QVERIFY(!key.isAccepted() || window->canvas()->isFitToWindow());
        QVERIFY(window->canvas()->isFitToWindow());
    }
    // A popup menu.
    {
        QMenu menu(window.data());
        menu.addAction(QStringLiteral("entry"));
        menu.popup(window->mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(QApplication::activePopupWidget());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier);
        QVERIFY(!window->handleViewerShortcut(&key));
        menu.close();
        // The menu has to be gone as active popup before the last part, which expects the key to
        // be taken.
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
    // Nothing in the way: the key is used.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier);
    QVERIFY(window->handleViewerShortcut(&key));
    QVERIFY(key.isAccepted());
    QVERIFY(!window->canvas()->isFitToWindow());
    // Up maps to None, and a key without an action must be reported as unused even when nothing
    // blocks it. A null event gets the same answer.
    QKeyEvent none(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QVERIFY(!window->handleViewerShortcut(&none));
    QVERIFY(!window->handleViewerShortcut(nullptr));
}

void MainWindowKeysTest::keyPressInAChildReachesTheKeyMap()
{
    QScopedPointer<MainWindow> window(shownWindow());
    QVERIFY(window);
    window->canvas()->setImage(wideImage());
    const int rotation = window->canvas()->rotation();
    // Period has a shortcut; Shift+Up has none and no meaning: it travels on unused.
    QTest::keyClick(window->thumbnailList(), Qt::Key_Period);
    QVERIFY(window->canvas()->rotation() != rotation);

    // A key without a shortcut row goes through the application filter to the key map.
    window->canvas()->fitToWindow();
    // sendEvent hands the press to the widget without the shortcut matching that QTest::keyClick
    // performs. Although 1 also has a QShortcut, the effect seen here comes from the event's own
    // way to the key map.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier);
    QApplication::sendEvent(window->thumbnailList(), &press);
    QVERIFY(!window->canvas()->isFitToWindow());
}

void MainWindowKeysTest::shortcutsRunTheirActionOnAStillImage()
{
    QScopedPointer<MainWindow> window(shownWindow());
    QVERIFY(window);
    window->canvas()->setImage(wideImage());
    // The search is recursive, so shortcuts of child widgets count too. Adding or removing one
    // anywhere in the window means changing this number.
    QCOMPARE(window->findChildren<QShortcut *>().size(), 33);

    QShortcut *one = shortcutFor(*window, QKeySequence(Qt::Key_1));
    QVERIFY(one);
    QCOMPARE(one->context(), Qt::WindowShortcut);
    // Emitting the signal runs the connected code without a key event, so this part does not
    // depend on focus or on Qt's choice of shortcut.
    emit one->activated();
    QVERIFY(!window->canvas()->isFitToWindow());
    emit shortcutFor(*window, QKeySequence(Qt::Key_F))->activated();
    QVERIFY(window->canvas()->isFitToWindow());

    // T expands the strip only when it holds files.
    emit shortcutFor(*window, QKeySequence(Qt::Key_T))->activated();
    // The image was set on the canvas directly and no file was opened, so the strip has nothing to
    // show and stays collapsed.
    QVERIFY(window->thumbnailList()->isCollapsed());

    // Nothing runs under a modal dialog.
    QDialog dialog(window.data());
    dialog.setModal(true);
    dialog.show();
    // Qt itself would not activate the shortcut behind a modal dialog. Emitting the signal gets
    // past that, so the connected code has to refuse on its own; the canvas is still in the fit
    // mode that F set above.
    emit one->activated();
    QVERIFY(window->canvas()->isFitToWindow());
}

void MainWindowKeysTest::spaceTogglesVideoPlayback()
{
    if (m_clip.isEmpty())
        QSKIP("ffmpeg is not installed");
    QScopedPointer<MainWindow> window(shownWindow());
    QVERIFY(window);
    QVERIFY(MainWindowTestAccess::openVideoFile(*window, m_clip));
    QVERIFY(window->isVideoMode());
    VideoPlayerWidget *player = window->videoPlayer();
    QVERIFY(!player->isPlaying());   // videos open paused
    // A known duration shows that the player has read the file. Loading is asynchronous, hence up
    // to ten seconds of polling.
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, 10000);

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QVERIFY(window->handleViewerShortcut(&space));
    // The playing state follows the request with a delay, so it is polled. The second press must
    // wait for it, or it would toggle from a state not yet reached.
    QTRY_VERIFY(player->isPlaying());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QVERIFY(window->handleViewerShortcut(&again));
    QTRY_VERIFY(!player->isPlaying());

    // 1 and 0 switch the page between 1:1 and fit.
    QKeyEvent actual(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier);
    QVERIFY(window->handleViewerShortcut(&actual));
    QVERIFY(!player->fitToWindow());
    QKeyEvent fit(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier);
    QVERIFY(window->handleViewerShortcut(&fit));
    QVERIFY(player->fitToWindow());

    // M mutes and unmutes.
    const bool muted = player->isMuted();
    QKeyEvent mute(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier);
    QVERIFY(window->handleViewerShortcut(&mute));
    QCOMPARE(player->isMuted(), !muted);

    // Escape pauses a playing video.
    player->togglePlayback();
    // Escape is sent only once playback is confirmed; otherwise the final check could pass on a
    // player that had never started.
    QTRY_VERIFY(player->isPlaying());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(window->handleViewerShortcut(&escape));
    QTRY_VERIFY(!player->isPlaying());
}

void MainWindowKeysTest::videoShortcutsGoThroughTheKeyMap()
{
    if (m_clip.isEmpty())
        QSKIP("ffmpeg is not installed");
    QScopedPointer<MainWindow> window(shownWindow());
    QVERIFY(window);
    QVERIFY(MainWindowTestAccess::openVideoFile(*window, m_clip));
    VideoPlayerWidget *player = window->videoPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, 10000);   // the engine has read the file
    // Compared after Space to show that the window stayed on this file instead of stepping to
    // another.
    const QString path = window->currentFilePathForTest();

    // Space is a step shortcut, but on the video page it plays.
    emit shortcutFor(*window, QKeySequence(Qt::Key_Space))->activated();
    QTRY_VERIFY(player->isPlaying());
    QCOMPARE(window->currentFilePathForTest(), path);
    emit shortcutFor(*window, QKeySequence(Qt::Key_Space))->activated();
    QTRY_VERIFY(!player->isPlaying());

    // Shift+Right has no action of its own; on the video page it seeks five seconds on (clamped to the end).
    const qint64 before = player->position();
    emit shortcutFor(*window, QKeySequence(Qt::SHIFT | Qt::Key_Right))->activated();
    QTRY_VERIFY(player->position() > before);
}

void MainWindowKeysTest::escapeClosesTheAssistantPanel()
{
    QScopedPointer<MainWindow> window(shownWindow());
    QVERIFY(window);
    window->canvas()->setImage(wideImage());
    window->assistantPanel()->show();
    emit shortcutFor(*window, QKeySequence(Qt::Key_Escape))->activated();
    QVERIFY(window->assistantPanel()->isHidden());

    // Shown again because the shortcut has just hidden it: Escape must close the panel by way of
    // the key event as well as by way of the signal.
    window->assistantPanel()->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(window->handleViewerShortcut(&escape));
    QVERIFY(window->assistantPanel()->isHidden());
}

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowKeysTest)
#include "tst_mainwindowkeys.moc"
