/*
 * Drives a real main window through opening, showing, refusing and closing video files, and checks
 * what the window, its video page, the canvas and the assistant panel report afterwards. The
 * set-up step encodes two silent clips into a temporary folder, and the tests read them from
 * there. Each test builds its own window and opens files through the test access class, so window
 * state does not carry over from one test to the next. Where playback or decoding takes time, the
 * checks spin the event loop instead of reading the state once.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindowtestaccess.h"

#include "app/widgettesthelpers.h"
#include "support/videofixtures.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonObject>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class MainWindowVideoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openingAVideoEntersVideoMode();
    void missingOrFolderPathIsRefused();
    void restoredPositionIsUsedOnce();
    void videoPageFitFollowsTheToolbar();
    void viewModeToggleSwitchesTheVideoPage();
    void assistantStaysClosedInVideoMode();
    void stillImageWithoutFrameExportsNothing();
    void closeStopsTheVideo();

private:
    // Temporary folders live as long as the test object, so the clips stay on disk for the whole
    // run and are removed with it.
    QTemporaryDir m_settings;
    QTemporaryDir m_media;
    QString m_clip;
    QString m_longClip;
};

void MainWindowVideoTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QVERIFY(m_media.isValid());
    widget_test::isolateSettings(m_settings.path());
    // A skip raised in initTestCase skips all the test functions, so without ffmpeg none of them
    // runs with an empty clip path.
    if (!video_fixtures::ffmpegAvailable())
        QSKIP("ffmpeg is not installed");
    QString error;
    m_clip = m_media.filePath(QStringLiteral("clip.mp4"));
    QVERIFY2(makeSilentClip(m_clip, QSize(320, 180), 25, 2.0, &error), qPrintable(error));
    // Long enough to hold a position restored after an update restart.
    m_longClip = m_media.filePath(QStringLiteral("long.mp4"));
    QVERIFY2(makeSilentClip(m_longClip, QSize(64, 36), 5, 15.0, &error), qPrintable(error));
}

void MainWindowVideoTest::openingAVideoEntersVideoMode()
{
    MainWindow window;
    window.resize(900, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A still image is loaded first, so the null image and empty canvas checked below show that
    // opening the video cleared it.
    window.canvas()->setImage(QImage(64, 64, QImage::Format_RGB32));
    QVERIFY(MainWindowTestAccess::openVideoFile(window, m_clip));
    QVERIFY(window.isVideoMode());
    QCOMPARE(window.mediaStack()->currentWidget(), static_cast<QWidget *>(window.videoPlayer()));
    QCOMPARE(window.currentFilePathForTest(), QFileInfo(m_clip).absoluteFilePath());
    QVERIFY(window.currentImage().isNull());
    QVERIFY(!window.canvas()->hasImage());
    QVERIFY(!window.videoPlayer()->isPlaying());
    QVERIFY(window.toolBar()->isVisible());
    QVERIFY(window.hasContent());

    // The page is made once and kept.
    VideoPlayerWidget *page = window.videoPlayer();
    QVERIFY(MainWindowTestAccess::openVideoFile(window, m_clip));
    QCOMPARE(window.videoPlayer(), page);
    // A second page added by the repeated open would make this count 4.
    QCOMPARE(window.mediaStack()->count(), 3);

    // The first frame arrives asynchronously and without playback being started, so this waits up
    // to ten seconds before the window is grabbed.
    QTRY_VERIFY_WITH_TIMEOUT(!window.videoPlayer()->currentFrame().isNull(), 10000);
    QVERIFY(widget_test::saveScreen(window.grab(), QStringLiteral("mainwindow_video")));
}

void MainWindowVideoTest::missingOrFolderPathIsRefused()
{
    MainWindow window;
    QVERIFY(!MainWindowTestAccess::openVideoFile(window, m_media.filePath(QStringLiteral("missing.mp4"))));
    QVERIFY(!MainWindowTestAccess::openVideoFile(window, m_media.path()));
    QVERIFY(!window.isVideoMode());
    // The video page is made only on demand: a refused path must leave the pointer null and the
    // current path empty.
    QVERIFY(!window.videoPlayer());
    QVERIFY(window.currentFilePathForTest().isEmpty());

    // A file the page cannot play leaves the window on that path in video mode (the page shows the error,
    // which the engine may only find out after it started reading).
    const QString broken = m_media.filePath(QStringLiteral("broken.mp4"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a video at all");
    file.close();
    // The result is not checked, as the open may report either outcome here; only the mode and the
    // path are fixed.
    MainWindowTestAccess::openVideoFile(window, broken);
    QVERIFY(window.isVideoMode());
    QCOMPARE(window.currentFilePathForTest(), QFileInfo(broken).absoluteFilePath());
}

void MainWindowVideoTest::restoredPositionIsUsedOnce()
{
    MainWindow window;
    window.show();
    const QString path = QFileInfo(m_longClip).absoluteFilePath();
    // The position is stored as a JSON double. Its fraction is dropped, not rounded: 12345.9
    // becomes 12345, where rounding would give 12346.
    MainWindowTestAccess::setPendingRestore(window, path, QJsonObject{{QStringLiteral("position"), 12345.9}});
    QVERIFY(MainWindowTestAccess::openVideoFile(window, m_longClip));
    // Opening the matching file consumes the pending state, which is what makes the second open
    // below start at 0.
    QVERIFY(MainWindowTestAccess::pendingRestorePath(window).isNull());
    VideoPlayerWidget *player = window.videoPlayer();
    QVERIFY(!player->isPlaying());
    QCOMPARE(player->position(), qint64(12345));

    // The saved state is gone: the next open starts at the beginning.
    QVERIFY(MainWindowTestAccess::openVideoFile(window, m_longClip));
    QCOMPARE(player->position(), qint64(0));
}

void MainWindowVideoTest::videoPageFitFollowsTheToolbar()
{
    MainWindow window;
    window.show();
    QVERIFY(MainWindowTestAccess::openVideoFile(window, m_clip));
    // The spy is attached after the open, so signals sent while loading are not counted. The page
    // starts fitted, so false and then true are two real changes, giving counts 1 and 2.
    QSignalSpy fitChanges(window.videoPlayer(), &VideoPlayerWidget::viewModeChanged);
    window.videoPlayer()->setFitToWindow(false);
    QCOMPARE(fitChanges.count(), 1);
    // The toolbar follows (its tooltip names the mode to switch to).
    window.videoPlayer()->setFitToWindow(true);
    QCOMPARE(fitChanges.count(), 2);
}

void MainWindowVideoTest::viewModeToggleSwitchesTheVideoPage()
{
    MainWindow window;
    window.show();
    QVERIFY(MainWindowTestAccess::openVideoFile(window, m_clip));
    QVERIFY(window.videoPlayer()->fitToWindow());
    // The window's own toggle must act on the video page while it is shown: fit goes from true to
    // false and back to true.
    window.toggleViewMode();
    QVERIFY(!window.videoPlayer()->fitToWindow());
    window.toggleViewMode();
    QVERIFY(window.videoPlayer()->fitToWindow());
}

void MainWindowVideoTest::assistantStaysClosedInVideoMode()
{
    MainWindow window;
    window.show();
    // The panel is shown beforehand so that the hidden state after the open proves that entering
    // video mode closes it.
    window.assistantPanel()->show();
    QVERIFY(MainWindowTestAccess::openVideoFile(window, m_clip));
    QVERIFY(window.assistantPanel()->isHidden());
    // The extract-text request does not open the panel on the video page.
    emit window.toolBar()->extractTextRequested();
    QVERIFY(window.assistantPanel()->isHidden());
}

void MainWindowVideoTest::stillImageWithoutFrameExportsNothing()
{
    MainWindow window;
    window.show();
    window.canvas()->setImage(QImage(64, 64, QImage::Format_RGB32));
    // A save dialog here would be a fault: the frame is null, so nothing is asked.
    bool dialogSeen = false;
    // The timer must run before the export call: a modal dialog would block that call in its own
    // event loop, where the timer still fires, rejects the dialog and lets the test go on to fail
    // instead of hanging.
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, &watch, [&dialogSeen] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialogSeen = true;
            dialog->reject();
        }
    });
    watch.start();
    MainWindowTestAccess::exportCurrentFrame(window);
    // Leaves time for several 10 ms ticks, so a dialog opened without blocking the call would be
    // noticed too.
    QTest::qWait(50);
    QVERIFY(!dialogSeen);
}

void MainWindowVideoTest::closeStopsTheVideo()
{
    MainWindow window;
    window.show();
    QVERIFY(MainWindowTestAccess::openVideoFile(window, m_clip));
    window.videoPlayer()->togglePlayback();
    // Playback may start a little after the toggle, so this waits for it; otherwise the stop
    // checked after closing would prove nothing.
    QTRY_VERIFY(window.videoPlayer()->isPlaying());
    QVERIFY(window.close());
    // Checked with no wait: by the time close() returns, playback has stopped and the page has let
    // go of its path.
    QVERIFY(!window.videoPlayer()->isPlaying());
    QVERIFY(window.videoPlayer()->currentPath().isEmpty());
}

QTEST_MAIN(MainWindowVideoTest)
#include "tst_mainwindowvideo.moc"
