#include "viewer/videoplayerwidget.h"

#include "app/svgtoolbutton.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "../app/widgettesthelpers.h"
#include "media/ffmpegplayer.h"
#include "support/videofixtures.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/videopagewidgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <unistd.h>

using widget_test::describe;
using widget_test::near;

namespace {

const QColor kPageBackground(0x24, 0x24, 0x24);

// A stand-in for the main window: one top-level window with the page filling it.
struct Host {
    QWidget window;
    VideoPlayerWidget *page;

    explicit Host(const QSize &size = QSize(800, 600))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new VideoPlayerWidget(&window);
        layout->addWidget(page);
        window.setGeometry(QRect(QPoint(0, 0), size));
    }

    // Shows the window and makes it the active one.
    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    template<typename T = QWidget>
    T *part(const char *name) const
    {
        return static_cast<T *>(page->findChild<QWidget *>(QString::fromLatin1(name)));
    }
    QWidget *bar() const { return part("videoControls"); }
    QWidget *centreButton() const { return part("videoCenterPlay"); }
    QLabel *endFrame() const { return part<QLabel>("videoEndFrame"); }
    WidgetVideoCanvas *canvas() const { return part<WidgetVideoCanvas>("videoCanvas"); }
    QLabel *message() const { return part<QLabel>("videoMessage"); }
    VideoVolumeSlider *volume() const { return part<VideoVolumeSlider>("videoVolume"); }
    SvgToolButton *button(const char *name) const { return part<SvgToolButton>(name); }
    QSlider *seek() const { return part<QSlider>("videoSeek"); }
    QMenu *rateMenu() const { return part<QMenu>("videoRateMenu"); }
    QWidget *previous() const { return part("videoPrevious"); }
    QWidget *next() const { return part("videoNext"); }
    QLabel *positionLabel() const { return part<QLabel>("videoPositionTime"); }
    QLabel *durationLabel() const { return part<QLabel>("videoDurationTime"); }
    QTimer *timer(const char *name) const { return page->findChild<QTimer *>(QString::fromLatin1(name)); }
    QScrollArea *scrollArea() const { return page->findChild<QScrollArea *>(); }
    QWidget *viewport() const { return scrollArea()->viewport(); }
    QWidget *surface() const { return scrollArea()->widget(); }
};

// A left click as the page sees it on a video surface: press and release.
void clickSurface(QWidget *surface)
{
    const QPoint global = surface->mapToGlobal(surface->rect().center());
    widget_test::sendMouse(surface, QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);
    widget_test::sendMouse(surface, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton);
}

// Puts the cursor there; the platform sends the enter and leave events that go with it.
void hoverAt(QWidget *widget, const QPoint &local)
{
    QCursor::setPos(widget->mapToGlobal(local));
}

// The pointer enters or leaves a button of a floating window. Done by hand: the offscreen platform has no
// window stacking and would give the pointer to the page's window below.
void enterButton(QWidget *button)
{
    button->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
}

void leaveButton(QWidget *button)
{
    button->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
}

// Counts the times a widget is shown, so that a test sees a show that a short timer has undone already.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// The cursor moves to a point over a video surface.
void moveOver(QWidget *surface, const QPoint &local)
{
    hoverAt(surface, local);
    widget_test::sendMouse(surface, QEvent::MouseMove, surface->mapToGlobal(local), Qt::NoButton, Qt::NoButton);
}

// Sends one wheel event of a trackpad gesture; true when something took it.
bool sendWheel(QWidget *target, const QPoint &pixels, Qt::ScrollPhase phase,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local = target->rect().center();
    QWheelEvent event(local, target->mapToGlobal(local.toPoint()), pixels, pixels * 2, Qt::NoButton, modifiers,
                      phase, false);
    event.setAccepted(false);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// A whole gesture: begin, the movement in steps of at most 20 px, then the end phase.
void swipe(QWidget *target, int dx, int dy, Qt::ScrollPhase endPhase = Qt::ScrollEnd,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendWheel(target, QPoint(), Qt::ScrollBegin, modifiers);
    const int steps = std::max({1, std::abs(dx) / 20, std::abs(dy) / 20});
    int sentX = 0;
    int sentY = 0;
    for (int i = 1; i <= steps; ++i) {
        const int x = dx * i / steps;
        const int y = dy * i / steps;
        sendWheel(target, QPoint(x - sentX, y - sentY), Qt::ScrollUpdate, modifiers);
        sentX = x;
        sentY = y;
    }
    sendWheel(target, QPoint(), endPhase, modifiers);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

class TestVideoPlayerWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formatsTimes_data();
    void formatsTimes();
    void supportsVideoFiles_data();
    void supportsVideoFiles();
    void refusesWhatIsNotAVideo_data();
    void refusesWhatIsNotAVideo();

    void pausedFirstFrameWithCentreButton();
    void opensAtAStartPosition();
    void endFrameStaysAndReplaysFromStart();
    void damagedFileShowsItsError();
    void filesWithoutAPictureSayWhy_data();
    void filesWithoutAPictureSayWhy();
    void failureCardsFollowThePage_data();
    void failureCardsFollowThePage();
    void clockPastOneHundredMinutesShowsWhole();
    void stepPastTheEndShowsTheLastFrame();
    void stopReturnsToNoFile();

    void letterboxesInFitAndCentresAtActualSize();
    void barGeometry_data();
    void barGeometry();
    void rateMenuChoosesTheSpeed();
    void volumePopupAndMuteIcon();
    void muteButtonWheel_data();
    void muteButtonWheel();
    void playbackGrabWithBarAndVolume();

    void autoHideAfterStillCursor();
    void autoHideExceptions_data();
    void autoHideExceptions();
    void pageButtonsNearTheEdges_data();
    void pageButtonsNearTheEdges();
    void deactivationAndMinimisingHideEverything();

    void swipeThresholds_data();
    void swipeThresholds();
    void swipeRefusedWhenNotAllowed_data();
    void swipeRefusedWhenNotAllowed();
    void swipeThroughTheSharedOverlay();

    void saveCopyRefusesItsOwnSource_data();
    void saveCopyRefusesItsOwnSource();
    void saveCopyWritesACopy();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    bool openAndWaitForFrame(Host &host, const QString &name, bool autoplay, qint64 startMs = 0);

    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
};

void TestVideoPlayerWidget::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_settings.isValid());
    widget_test::isolateSettings(m_settings.path());
    if (!video_fixtures::ffmpegAvailable())
        QSKIP("the ffmpeg tool is needed to make the fixtures");
    QVERIFY(m_dir.isValid());
    QString error;
    using video_fixtures::VideoSpec;
    VideoSpec numbered;   // 160x90, 25 fps, 2 s, numbered grey frames
    numbered.audio = false;
    QVERIFY2(video_fixtures::makeVideo(fixture("numbered.mp4"), numbered, &error), qPrintable(error));
    VideoSpec shortClip = numbered;
    shortClip.seconds = 0.4;
    QVERIFY2(video_fixtures::makeVideo(fixture("short.mp4"), shortClip, &error), qPrintable(error));
    VideoSpec pattern;     // a moving test pattern to look at, long enough never to end during a test
    pattern.size = QSize(320, 180);
    pattern.seconds = 30;
    pattern.numberedFrames = false;
    pattern.audio = true;
    QVERIFY2(video_fixtures::makeVideo(fixture("pattern.mp4"), pattern, &error), qPrintable(error));
    QVERIFY2(video_fixtures::runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90:r=25:d=1", "-c:v", "libx264",
                                        "-pix_fmt", "yuv420p", fixture("red.mp4")},
                                       &error),
             qPrintable(error));
    VideoSpec withIndexAtEnd = numbered;
    QVERIFY2(video_fixtures::makeVideo(fixture("whole.mp4"), withIndexAtEnd, &error), qPrintable(error));
    QVERIFY2(video_fixtures::makeTruncatedCopy(fixture("whole.mp4"), fixture("truncated.mp4"), 0.5, &error),
             qPrintable(error));
    QVERIFY2(video_fixtures::makeAudioOnly(fixture("sound.mp4"), 1, &error), qPrintable(error));
    QFile empty(fixture("empty.mp4"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // Two hours and ten minutes in 13 frames, one every ten minutes.
    QVERIFY2(video_fixtures::runFfmpeg({"-f", "lavfi", "-i", "color=c=gray:s=160x90:r=1/600:d=7800", "-c:v",
                                        "libx264", "-pix_fmt", "yuv420p", fixture("long.mp4")},
                                       &error),
             qPrintable(error));
}

void TestVideoPlayerWidget::init()
{
    // Far away from every window, so no test starts with the cursor over the page.
    QCursor::setPos(-2000, -2000);
}

void TestVideoPlayerWidget::cleanup()
{
    viewer_theme::setMode(QStringLiteral("dark"));
}

bool TestVideoPlayerWidget::openAndWaitForFrame(Host &host, const QString &name, bool autoplay, qint64 startMs)
{
    if (!host.page->openFile(fixture(name), autoplay, startMs))
        return false;
    return QTest::qWaitFor([&] { return !host.canvas()->image().isNull(); }, 30000);
}

void TestVideoPlayerWidget::formatsTimes_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00";
    QTest::newRow("negative") << qint64(-5000) << "00:00";
    QTest::newRow("under a second") << qint64(999) << "00:00";
    QTest::newRow("one minute five") << qint64(65000) << "01:05";
    QTest::newRow("last second of an hour") << qint64(3599999) << "59:59";
    QTest::newRow("an hour") << qint64(3600000) << "60:00";
    QTest::newRow("125:27") << qint64(7527000) << "125:27";
    QTest::newRow("127:07") << qint64(7627000) << "127:07";
}

void TestVideoPlayerWidget::formatsTimes()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(formatVideoTime(ms), text);
}

void TestVideoPlayerWidget::supportsVideoFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("video");
    QTest::newRow("mp4") << "/x/a.mp4" << true;
    QTest::newRow("upper-case MOV") << "/x/b.MOV" << true;
    QTest::newRow("webm") << "c.webm" << true;
    QTest::newRow("wmv") << "d.wmv" << true;
    QTest::newRow("image") << "e.heic" << false;
    QTest::newRow("text") << "f.txt" << false;
    QTest::newRow("no suffix") << "mp4" << false;
}

void TestVideoPlayerWidget::supportsVideoFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, video);
    QCOMPARE(VideoPlayerWidget::supportsFile(path), video);
}

void TestVideoPlayerWidget::refusesWhatIsNotAVideo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("folder with a video suffix") << "folder.mp4";
    QTest::newRow("not a video suffix") << "text";
}

void TestVideoPlayerWidget::refusesWhatIsNotAVideo()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path;
    if (kind == "missing") {
        path = dir.filePath("gone.mp4");
    } else if (kind == "folder" || kind == "folder.mp4") {
        path = dir.filePath(kind);
        QVERIFY(QDir().mkpath(path));
    } else {
        path = dir.filePath("numbered.txt");
        QVERIFY(QFile::copy(fixture("numbered.mp4"), path));
    }
    Host host;
    QVERIFY(!host.page->openFile(path, true));
    QVERIFY(host.page->currentPath().isEmpty());
    QTest::qWait(100);
    QVERIFY(host.canvas()->image().isNull());
    QVERIFY(!host.centreButton()->isVisibleTo(host.page));
    QVERIFY(!host.button("videoPlay")->isEnabled());
}

// Opened without autoplay: the first frame with the centre button, no bar; a click starts playing and shows it.
void TestVideoPlayerWidget::pausedFirstFrameWithCentreButton()
{
    Host host;
    QVERIFY(host.showActive());
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", false));
    QCOMPARE(host.page->currentPath(), fixture("pattern.mp4"));
    QVERIFY(!host.page->isPlaying());
    QTRY_VERIFY(host.centreButton()->isVisible());
    QVERIFY(host.canvas()->isVisible());
    QVERIFY(!host.endFrame()->isVisible());
    QVERIFY(!host.bar()->isVisible());
    QTest::qWait(200);   // no activity reveals the bar before playback started
    QVERIFY(!host.bar()->isVisible());
    QCOMPARE(host.positionLabel()->text(), QStringLiteral("00:00"));
    QTRY_COMPARE(host.durationLabel()->text(), QStringLiteral("00:30"));
    QVERIFY(host.button("videoPlay")->isEnabled());
    QCOMPARE(host.button("videoPlay")->svgPath(), QStringLiteral(":/icons/video_play.svg"));
    QCOMPARE(host.button("videoPlay")->toolTip(), QStringLiteral("Play / replay · Space"));
    // The centre button sits in the middle of the picture.
    const QRect surface(host.surface()->mapTo(host.page, QPoint()), host.surface()->size());
    const QRect centre(host.centreButton()->mapTo(host.page, QPoint()), host.centreButton()->size());
    QCOMPARE(centre.center(), surface.center());
    QVERIFY(widget_test::saveScreen(host.page->grab(), QStringLiteral("video-page-paused-first-frame")));

    clickSurface(host.canvas());
    QTRY_VERIFY(host.page->isPlaying());
    QTRY_VERIFY(host.bar()->isVisible());
    QTRY_VERIFY(!host.centreButton()->isVisible());
    QCOMPARE(host.button("videoPlay")->svgPath(), QStringLiteral(":/icons/video_pause.svg"));
    QCOMPARE(host.button("videoPlay")->toolTip(), QStringLiteral("Pause · Space"));

    // A second click pauses; the bar stays until it times out.
    clickSurface(host.canvas());
    QTRY_VERIFY(!host.page->isPlaying());
    QVERIFY(host.bar()->isVisible());
    QTRY_VERIFY(host.centreButton()->isVisible());
}

void TestVideoPlayerWidget::opensAtAStartPosition()
{
    Host host;
    QVERIFY(openAndWaitForFrame(host, "numbered.mp4", false, 1000));
    QTRY_VERIFY(qAbs(video_fixtures::frameNumberOf(host.canvas()->image()) - 25) <= 1);
    QTRY_COMPARE(host.positionLabel()->text(), QStringLiteral("00:01"));
    QVERIFY(!host.page->isPlaying());
}

// At the end the last frame stays as a still with the centre button; playing again starts from 0.
void TestVideoPlayerWidget::endFrameStaysAndReplaysFromStart()
{
    Host host;
    QVERIFY(host.showActive());
    QVERIFY(host.page->openFile(fixture("short.mp4"), true));
    QTRY_VERIFY_WITH_TIMEOUT(host.endFrame()->isVisible(), 5000);
    QVERIFY(!host.canvas()->isVisible());
    QVERIFY(!host.endFrame()->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(host.endFrame()->geometry(), host.surface()->rect());
    QTRY_VERIFY(host.centreButton()->isVisible());
    QVERIFY(!host.page->isPlaying());
    QCOMPARE(host.positionLabel()->text(), host.durationLabel()->text());
    QVERIFY(video_fixtures::frameNumberOf(host.endFrame()->pixmap(Qt::ReturnByValue).toImage()) >= 8);
    // The still stays: later paints of the page do not bring the canvas back.
    QTest::qWait(150);
    QVERIFY(host.endFrame()->isVisible());

    QSignalSpy positions(host.page->player(), &FfmpegPlayer::positionChanged);
    clickSurface(host.endFrame());
    QTRY_VERIFY(host.page->isPlaying() || !positions.isEmpty());
    QVERIFY(!host.endFrame()->isVisible());
    QVERIFY(host.canvas()->isVisible());
    QTRY_VERIFY(!positions.isEmpty());
    QVERIFY2(positions.first().first().toLongLong() < 200, "played again from the start");
}

// A file that opens but cannot be decoded says so in the interface language, without the engine's own
// (English) text, and disables playback.
void TestVideoPlayerWidget::damagedFileShowsItsError()
{
    Host host;
    QVERIFY(host.showActive());
    QVERIFY(host.page->openFile(fixture("truncated.mp4"), false));
    QTRY_VERIFY_WITH_TIMEOUT(host.message()->isVisible(), 5000);
    const QString engineError = host.page->player()->errorString();
    QVERIFY(!engineError.isEmpty());
    QCOMPARE(host.message()->text(),
             QStringLiteral("Cannot play this video. The file may be damaged or its codec is unsupported."));
    QVERIFY2(!host.message()->text().contains(engineError), qPrintable(engineError));
    QCOMPARE(host.message()->geometry(), host.page->rect().adjusted(24, 24, -24, -24));
    QVERIFY(!host.part("videoLoadingOverlay")->isVisible());
    QVERIFY(!host.button("videoPlay")->isEnabled());
    QVERIFY(!host.button("videoRate")->isEnabled());
    QVERIFY(!host.seek()->isEnabled());
    QVERIFY(!host.centreButton()->isVisible());

    // Clicking the surface and toggling do nothing now.
    clickSurface(host.viewport());
    host.page->togglePlayback();
    QTest::qWait(100);
    QVERIFY(!host.page->isPlaying());
    QVERIFY(!host.bar()->isVisible());
    QVERIFY(widget_test::saveScreen(host.page->grab(), QStringLiteral("video-page-error")));

    // The next file clears the error.
    QVERIFY(openAndWaitForFrame(host, "numbered.mp4", false));
    QVERIFY(!host.message()->isVisible());
    QVERIFY(host.button("videoPlay")->isEnabled());
}

// A file that has no picture to show says so in the interface language, without FFmpeg's own words.
void TestVideoPlayerWidget::filesWithoutAPictureSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("sound only") << "sound.mp4" << "This file has no picture (audio only)";
    QTest::newRow("0 bytes") << "empty.mp4" << "The file is empty";
}

void TestVideoPlayerWidget::filesWithoutAPictureSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    Host host;
    QVERIFY(host.showActive());
    QVERIFY(host.page->openFile(fixture(name), false));
    QTRY_VERIFY_WITH_TIMEOUT(host.message()->isVisible(), 10000);
    QCOMPARE(host.message()->text(), text);
    QVERIFY(!host.button("videoPlay")->isEnabled());
    QVERIFY(widget_test::saveScreen(host.page->grab(), QStringLiteral("video-page-%1").arg(QFileInfo(name).baseName())));
}

// The failure cards follow the page: the light theme's colours (readable on the light page), the page's size
// when the window is made smaller, and the interface language after a switch.
void TestVideoPlayerWidget::failureCardsFollowThePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("sound only") << "sound.mp4" << "This file has no picture (audio only)";
    QTest::newRow("0 bytes") << "empty.mp4" << "The file is empty";
    QTest::newRow("damaged") << "truncated.mp4" << "Cannot play this video. The file may be damaged or its codec is unsupported.";
}

void TestVideoPlayerWidget::failureCardsFollowThePage()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    struct Restore {
        ~Restore() { ui_language::install(QStringLiteral("en-US")); }
    } restore;
    Host host(QSize(900, 640));
    QVERIFY(host.showActive());
    QVERIFY(host.page->openFile(fixture(name), false));
    QTRY_VERIFY_WITH_TIMEOUT(host.message()->isVisible(), 10000);
    QStringList problems;

    viewer_theme::setMode(QStringLiteral("light"));
    viewer_theme::reapplyAll();
    QApplication::processEvents();
    const QColor page(QStringLiteral("#f5f5f5"));
    const QColor ink = host.message()->palette().color(QPalette::WindowText);
    const double contrast = viewer_theme::contrastRatio(ink, page);
    if (contrast < 4.5)
        problems << QStringLiteral("%1 on %2 is %3:1").arg(ink.name(), page.name()).arg(contrast, 0, 'f', 2);
    QVERIFY(widget_test::saveScreen(host.page->grab(), QStringLiteral("video-page-light-%1").arg(QFileInfo(name).baseName())));

    host.window.resize(480, 320);
    QTRY_COMPARE(host.page->size(), QSize(480, 320));
    if (host.message()->geometry() != host.page->rect().adjusted(24, 24, -24, -24))
        problems << QStringLiteral("card at %1,%2 %3x%4 on a %5x%6 page")
                        .arg(host.message()->x()).arg(host.message()->y()).arg(host.message()->width())
                        .arg(host.message()->height()).arg(host.page->width()).arg(host.page->height());

    QVERIFY(ui_language::install(QStringLiteral("de-DE")));
    host.page->setLanguage(QStringLiteral("de-DE"));
    const QString german = QCoreApplication::translate("VideoPlayerWidget", qPrintable(text));
    QVERIFY(german != text);
    if (host.message()->text() != german)
        problems << QStringLiteral("\"%1\" after the switch to German").arg(host.message()->text());
    QVERIFY(widget_test::saveScreen(host.page->grab(), QStringLiteral("video-page-small-de-%1").arg(QFileInfo(name).baseName())));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String("; "))));
}

// From 100 minutes on the clock has three digits of minutes, and its labels are wide enough to show them.
void TestVideoPlayerWidget::clockPastOneHundredMinutesShowsWhole()
{
    Host host;
    QVERIFY(host.showActive());
    QVERIFY(openAndWaitForFrame(host, "long.mp4", false));
    QTRY_COMPARE(host.durationLabel()->text(), QStringLiteral("130:00"));
    host.page->seekBy(7230000);
    QTRY_COMPARE_WITH_TIMEOUT(host.positionLabel()->text().left(4), QStringLiteral("120:"), 10000);
    for (QLabel *label : {host.positionLabel(), host.durationLabel()}) {
        QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(QStringLiteral("%1 in %2 px").arg(label->text()).arg(label->contentsRect().width())));
    }
}

// Shift+Right past the end lands on the end: the picture is the video's last frame, as the clock says.
void TestVideoPlayerWidget::stepPastTheEndShowsTheLastFrame()
{
    Host host;
    QVERIFY(host.showActive());
    QVERIFY(openAndWaitForFrame(host, "numbered.mp4", false));
    QCOMPARE(video_fixtures::frameNumberOf(host.canvas()->image()), 0);
    QSignalSpy frames(host.page->player(), &FfmpegPlayer::frameReady);
    host.page->seekBy(5000);
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(video_fixtures::frameNumberOf(host.canvas()->image()), 49, 10000);
    QVERIFY(!host.page->isPlaying());
}

void TestVideoPlayerWidget::stopReturnsToNoFile()
{
    Host host;
    QVERIFY(host.showActive());
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", true));
    QTRY_VERIFY(host.bar()->isVisible());
    host.page->stop();
    QVERIFY(host.page->currentPath().isEmpty());
    QVERIFY(!host.page->isPlaying());
    QVERIFY(host.canvas()->image().isNull());
    QVERIFY(!host.bar()->isVisible());
    QVERIFY(!host.centreButton()->isVisible());
    QVERIFY(!host.button("videoPlay")->isEnabled());
    QCOMPARE(host.seek()->value(), 0);
    QCOMPARE(host.positionLabel()->text(), QStringLiteral("00:00"));
    QVERIFY(!host.timer("videoControlsHideTimer")->isActive());
    // Nothing to play, nothing to save.
    host.page->togglePlayback();
    QVERIFY(!host.page->isPlaying());
    QVERIFY(!host.page->saveCopy(m_dir.filePath("nothing.mp4")));
}

// In fit mode the picture fills the width with bars above and below; at 1:1 it is centred at its own size.
void TestVideoPlayerWidget::letterboxesInFitAndCentresAtActualSize()
{
    Host host(QSize(800, 600));
    QVERIFY(host.showActive());
    QSignalSpy modes(host.page, &VideoPlayerWidget::viewModeChanged);
    QVERIFY(openAndWaitForFrame(host, "red.mp4", false));
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.first().first().toBool(), true);
    QTRY_COMPARE(host.surface()->size(), QSize(800, 450));
    QCOMPARE(host.page->player()->maximumFrameDimension(), qRound(800 * host.page->devicePixelRatioF()));

    QImage image = host.page->grab().toImage();
    const QColor red(255, 0, 0);
    QVERIFY2(near(image.pixelColor(400, 73), kPageBackground), describe(image.pixelColor(400, 73), kPageBackground));
    QVERIFY2(near(image.pixelColor(400, 78), red, 12), describe(image.pixelColor(400, 78), red));
    QVERIFY2(near(image.pixelColor(400, 521), red, 12), describe(image.pixelColor(400, 521), red));
    QVERIFY2(near(image.pixelColor(400, 526), kPageBackground), describe(image.pixelColor(400, 526), kPageBackground));
    QVERIFY(near(image.pixelColor(2, 300), red, 12));
    QVERIFY(near(image.pixelColor(797, 300), red, 12));

    host.page->setFitToWindow(false);
    QCOMPARE(modes.last().first().toBool(), false);
    QCOMPARE(host.page->player()->maximumFrameDimension(), 0);
    QTRY_COMPARE(host.surface()->size(), QSize(160, 90));
    image = host.page->grab().toImage();
    QVERIFY(near(image.pixelColor(340, 300), red, 12));
    QVERIFY(near(image.pixelColor(400 - 85, 300), kPageBackground));
    QVERIFY(near(image.pixelColor(400, 300 - 50), kPageBackground));

    host.page->setFrameDimensionOverride(320);
    QCOMPARE(host.page->player()->maximumFrameDimension(), 320);
    host.page->setFrameDimensionOverride(-7);
    QCOMPARE(host.page->player()->maximumFrameDimension(), 0);
}

void TestVideoPlayerWidget::barGeometry_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QRect>("bar");   // in page coordinates
    // 160x90 frames, centred as Qt aligns (half the height less half the picture's). 1200x800: picture 1200x675
    // at y 63; the bar is capped at 632 px.
    QTest::newRow("wide window") << QSize(1200, 800) << QRect(283, 682, 632, 40);
    // 500x400: picture 500x281 at y 60; the bar is the picture width less 32.
    QTest::newRow("small window") << QSize(500, 400) << QRect(15, 285, 468, 40);
    // 800x100: the picture (177x100) is too narrow for the bar, which falls back to the whole viewport.
    QTest::newRow("low window") << QSize(800, 100) << QRect(83, 44, 632, 40);
}

void TestVideoPlayerWidget::barGeometry()
{
    QFETCH(QSize, page);
    QFETCH(QRect, bar);
    Host host(page);
    QVERIFY(host.showActive());
    QVERIFY(openAndWaitForFrame(host, "numbered.mp4", true));
    QTRY_VERIFY(host.bar()->isVisible());
    QVERIFY(host.bar()->isWindow());
    const int minimum = host.bar()->layout()->minimumSize().width();
    QVERIFY2(minimum < 400, qPrintable(QString::number(minimum)));
    QTRY_COMPARE(globalRect(host.bar()), QRect(host.page->mapToGlobal(bar.topLeft()), bar.size()));
    QCOMPARE(host.bar()->windowFlags() & (Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    // Attached to the page's window, which keeps it above the video.
    QCOMPARE(host.bar()->windowHandle()->transientParent(), host.window.windowHandle());
}

void TestVideoPlayerWidget::rateMenuChoosesTheSpeed()
{
    Host host(QSize(600, 400));   // the menu stays on the 800 x 600 offscreen screen
    QVERIFY(host.showActive());
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", true));
    QTRY_VERIFY(host.bar()->isVisible());
    QMenu *menu = host.rateMenu();
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions)
        texts << action->text();
    QCOMPARE(texts, QStringList({"0.5", "1", "1.5", "2"}));
    QVERIFY(actions.at(1)->isChecked());

    host.button("videoRate")->click();
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!host.timer("videoControlsHideTimer")->isActive());
    // Centred 6 px above the rate button.
    const QRect rate = globalRect(host.button("videoRate"));
    QCOMPARE(menu->geometry().bottom(), rate.top() - 6 - 1);
    QVERIFY(qAbs(menu->geometry().center().x() - rate.center().x()) <= 1);

    actions.at(2)->trigger();
    menu->hide();
    QCOMPARE(host.page->player()->playbackRate(), 1.5);
    QVERIFY(actions.at(2)->isChecked());
    QVERIFY(!actions.at(1)->isChecked());
    QVERIFY(host.timer("videoControlsHideTimer")->isActive());
}

// The popup at 0 shows the muted icon without muting the player; raising it from 0 unmutes.
void TestVideoPlayerWidget::volumePopupAndMuteIcon()
{
    Host host;
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", false));
    FfmpegPlayer *player = host.page->player();
    SvgToolButton *mute = host.button("videoMute");
    QCOMPARE(host.volume()->value(), 80);
    QCOMPARE(mute->svgPath(), QStringLiteral(":/icons/video_volume.svg"));

    host.volume()->setValue(0);
    QCOMPARE(player->volume(), 0);
    QVERIFY(!player->isMuted());
    QCOMPARE(mute->svgPath(), QStringLiteral(":/icons/video_muted.svg"));

    host.page->toggleMuted();
    QVERIFY(player->isMuted());
    QTRY_COMPARE(mute->svgPath(), QStringLiteral(":/icons/video_muted.svg"));
    host.volume()->setValue(30);
    QCOMPARE(player->volume(), 30);
    QVERIFY(!player->isMuted());
    QCOMPARE(mute->svgPath(), QStringLiteral(":/icons/video_volume.svg"));

    mute->click();
    QVERIFY(player->isMuted());
    QTRY_COMPARE(mute->svgPath(), QStringLiteral(":/icons/video_muted.svg"));
    QCOMPARE(mute->toolTip(), QStringLiteral("Mute / unmute · M"));
}

void TestVideoPlayerWidget::muteButtonWheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("value");
    QTest::newRow("notch up") << 50 << 120 << 55;
    QTest::newRow("notch down") << 50 << -120 << 45;
    QTest::newRow("no vertical angle goes down") << 50 << 0 << 45;
    QTest::newRow("capped at 100") << 98 << 120 << 100;
    QTest::newRow("capped at 0") << 3 << -120 << 0;
}

void TestVideoPlayerWidget::muteButtonWheel()
{
    QFETCH(int, start);
    QFETCH(int, angle);
    QFETCH(int, value);
    Host host;
    SvgToolButton *mute = host.button("videoMute");
    host.volume()->setValue(start);
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    event.setAccepted(false);
    QCoreApplication::sendEvent(mute, &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(host.volume()->value(), value);
    QCOMPARE(host.page->player()->volume(), value);
}

// A grab of playback with the bar and the volume popup, put together as they float over the page.
void TestVideoPlayerWidget::playbackGrabWithBarAndVolume()
{
    Host host(QSize(680, 480));
    QVERIFY(host.showActive());
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", true));
    QTRY_VERIFY(host.bar()->isVisible());
    SvgToolButton *mute = host.button("videoMute");
    enterButton(mute);
    QTRY_VERIFY(host.volume()->isVisible());

    // Centred over the mute button, 8 px above the bar.
    const QRect popup = globalRect(host.volume());
    const QRect bar = globalRect(host.bar());
    QCOMPARE(popup.bottom() + 1 + 8, bar.top());
    QVERIFY(qAbs(popup.center().x() - mute->mapToGlobal(mute->rect().center()).x()) <= 1);
    QCOMPARE(host.volume()->windowHandle()->transientParent(), host.window.windowHandle());
    QTest::qWait(300);   // a few frames of playback
    QVERIFY(host.page->isPlaying());

    QPixmap composed = host.page->grab();
    {
        QPainter painter(&composed);
        const QPoint origin = host.page->mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(bar.topLeft() - origin, host.bar()->grab());
        painter.drawPixmap(popup.topLeft() - origin, host.volume()->grab());
    }
    QVERIFY(widget_test::saveScreen(composed, QStringLiteral("video-page-playback-bar-volume")));

    // Leaving the button hides the popup 180 ms later, never sooner.
    QElapsedTimer sinceLeft;
    sinceLeft.start();
    leaveButton(mute);
    QVERIFY(host.volume()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!host.volume()->isVisible(), 10000);
    QVERIFY2(sinceLeft.elapsed() >= 160, qPrintable(QString::number(sinceLeft.elapsed())));
}

// A cursor resting over the video does not keep the bar up; moving it again brings the bar back.
void TestVideoPlayerWidget::autoHideAfterStillCursor()
{
    Host host;
    QVERIFY(host.showActive());
    QTimer *hideTimer = host.timer("videoControlsHideTimer");
    QCOMPARE(hideTimer->interval(), 2500);
    QVERIFY(hideTimer->isSingleShot());
    QCOMPARE(host.timer("videoPageHoverTimer")->interval(), 80);
    hideTimer->setInterval(250);
    // On a busy machine the short delay may run out before the test looks: the bar's shows are counted.
    ShowCounter shown(host.bar());
    QCursor::setPos(host.page->mapToGlobal(QPoint(400, 300)));
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", true));
    QTRY_VERIFY(shown.shows >= 1);
    QVERIFY(host.timer("videoPageHoverTimer")->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!host.bar()->isVisible(), 10000);

    const int before = shown.shows;
    QCursor::setPos(host.page->mapToGlobal(QPoint(420, 310)));
    QTRY_VERIFY(shown.shows > before);
    QTRY_VERIFY_WITH_TIMEOUT(!host.bar()->isVisible(), 10000);
    QVERIFY(host.page->isPlaying());
}

void TestVideoPlayerWidget::autoHideExceptions_data()
{
    QTest::addColumn<QString>("hold");
    QTest::newRow("seek slider held") << "seek";
    QTest::newRow("speed menu open") << "menu";
    QTest::newRow("volume popup held") << "volume";
}

// While one of these is in use the bar stays; once it ends the bar hides again after the delay.
void TestVideoPlayerWidget::autoHideExceptions()
{
    QFETCH(QString, hold);
    Host host;
    QVERIFY(host.showActive());
    // The bar stays up until the hold is in place, however long the video takes to open; then the delay is short.
    QTimer *hideTimer = host.timer("videoControlsHideTimer");
    hideTimer->setInterval(3600 * 1000);
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", true));
    QTRY_VERIFY(host.bar()->isVisible());

    QWidget *held = nullptr;
    if (hold == "seek") {
        held = host.seek();
        const QPoint global = held->mapToGlobal(QPoint(held->width() / 2, held->height() / 2));
        widget_test::sendMouse(held, QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!host.page->isPlaying());   // paused while dragging
    } else if (hold == "menu") {
        host.button("videoRate")->click();
        QTRY_VERIFY(host.rateMenu()->isVisible());
    } else {
        SvgToolButton *mute = host.button("videoMute");
        enterButton(mute);
        QTRY_VERIFY(host.volume()->isVisible());
        held = host.volume();
        widget_test::sendMouse(held, QEvent::MouseButtonPress, held->mapToGlobal(QPoint(14, 54)), Qt::LeftButton,
                               Qt::LeftButton);
        QVERIFY(host.volume()->isSliderDown());
        leaveButton(mute);   // the pointer leaves while the slider is still held
    }
    hideTimer->setInterval(250);   // restarts it when it runs
    QTest::qWait(700);
    QVERIFY(host.bar()->isVisible());
    if (hold == "volume")
        QVERIFY(host.volume()->isVisible());

    if (hold == "menu") {
        host.rateMenu()->hide();
    } else {
        widget_test::sendMouse(held, QEvent::MouseButtonRelease, held->mapToGlobal(QPoint(14, 54)), Qt::LeftButton,
                               Qt::NoButton);
    }
    if (hold == "seek")
        QTRY_VERIFY(host.page->isPlaying());   // resumed after the drag
    QTRY_VERIFY_WITH_TIMEOUT(!host.bar()->isVisible(), 10000);
    QVERIFY(!host.volume()->isVisible());
}

void TestVideoPlayerWidget::pageButtonsNearTheEdges_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("canSwitch");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("left edge") << 0 << true << true << false;
    QTest::newRow("x 96") << 96 << true << true << false;
    QTest::newRow("x 97") << 97 << true << false << false;
    QTest::newRow("middle") << 500 << true << false << false;
    QTest::newRow("x 903") << 903 << true << false << false;
    QTest::newRow("x 904") << 904 << true << false << true;
    QTest::newRow("right edge") << 999 << true << false << true;
    QTest::newRow("switching off") << 10 << false << false << false;
}

void TestVideoPlayerWidget::pageButtonsNearTheEdges()
{
    QFETCH(int, x);
    QFETCH(bool, canSwitch);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    Host host(QSize(1000, 600));
    QVERIFY(host.showActive());
    host.page->setCanSwitchMedia(canSwitch);
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", false));
    moveOver(host.viewport(), host.viewport()->mapFrom(host.page, QPoint(x, 300)));
    QTRY_COMPARE(host.previous()->isVisible(), previous);
    QCOMPARE(host.next()->isVisible(), next);
    QCOMPARE(host.previous()->size(), QSize(52, 52));
    QCOMPARE(globalRect(host.previous()).topLeft(), host.page->mapToGlobal(QPoint(28, (600 - 52) / 2)));
    QCOMPARE(globalRect(host.next()).topLeft(), host.page->mapToGlobal(QPoint(1000 - 52 - 28, (600 - 52) / 2)));
    if (previous || next) {
        QSignalSpy requests(host.page, previous ? &VideoPlayerWidget::previousMediaRequested
                                                : &VideoPlayerWidget::nextMediaRequested);
        static_cast<QToolButton *>(previous ? host.previous() : host.next())->click();
        QCOMPARE(requests.count(), 1);
        // Switching off hides them at once.
        host.page->setCanSwitchMedia(false);
        QVERIFY(!host.previous()->isVisible() && !host.next()->isVisible());
    }
}

// Deactivating the window hides every floating part; activation brings the bar back; minimising hides the bar
// and the page buttons; moving the window hides the volume popup.
void TestVideoPlayerWidget::deactivationAndMinimisingHideEverything()
{
    Host host(QSize(1000, 600));
    QVERIFY(host.showActive());
    host.page->setCanSwitchMedia(true);
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", true));
    QTRY_VERIFY(host.bar()->isVisible());
    moveOver(host.viewport(), host.viewport()->mapFrom(host.page, QPoint(10, 300)));
    QTRY_VERIFY(host.previous()->isVisible());
    SvgToolButton *mute = host.button("videoMute");
    enterButton(mute);
    QTRY_VERIFY(host.volume()->isVisible());
    QTRY_VERIFY(host.window.isActiveWindow());

    QWidget other;
    other.setGeometry(1300, 100, 200, 200);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(!host.bar()->isVisible());
    QVERIFY(!host.volume()->isVisible());
    QVERIFY(!host.previous()->isVisible());
    QVERIFY(!host.next()->isVisible());
    QVERIFY(!host.timer("videoControlsHideTimer")->isActive());
    QVERIFY(!host.timer("videoPageHoverTimer")->isActive());
    // A mouse move over the inactive page shows no page button.
    moveOver(host.viewport(), host.viewport()->mapFrom(host.page, QPoint(10, 300)));
    QVERIFY(!host.previous()->isVisible());

    host.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    QTRY_VERIFY(host.bar()->isVisible());
    QVERIFY(host.timer("videoPageHoverTimer")->isActive());
    QVERIFY(host.timer("videoControlsHideTimer")->isActive());

    enterButton(mute);
    QTRY_VERIFY(host.volume()->isVisible());
    host.window.move(host.window.pos() + QPoint(30, 20));
    QTRY_VERIFY(!host.volume()->isVisible());
    QVERIFY(host.bar()->isVisible());
    // The bar follows the window: 16 px above the bottom of the 1000 x 562 picture at y 19.
    QTRY_COMPARE(globalRect(host.bar()).bottom() + 1 + 16, host.page->mapToGlobal(QPoint(0, 19 + 562)).y());

    moveOver(host.viewport(), host.viewport()->mapFrom(host.page, QPoint(10, 300)));
    QTRY_VERIFY(host.previous()->isVisible());
    host.window.setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(!host.bar()->isVisible());
    QVERIFY(!host.previous()->isVisible());
    QVERIFY(!host.timer("videoControlsHideTimer")->isActive());
}

void TestVideoPlayerWidget::swipeThresholds_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("momentumEnd");
    QTest::addColumn<int>("request");   // +1 next, -1 previous, 0 none
    QTest::newRow("79 px left") << -79 << 0 << false << 0;
    QTest::newRow("80 px left, 50 px drift") << -80 << 50 << false << 1;
    QTest::newRow("80 px left, 60 px drift") << -80 << 60 << false << 0;
    QTest::newRow("80 px right") << 80 << 0 << false << -1;
    QTest::newRow("200 px right, 100 px drift up") << 200 << -100 << false << -1;
    QTest::newRow("ended by momentum") << -120 << 0 << true << 1;
    QTest::newRow("vertical") << 10 << 300 << false << 0;
}

// Without a swipe overlay the page counts the gesture itself; every event of a tracked swipe is consumed.
void TestVideoPlayerWidget::swipeThresholds()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, momentumEnd);
    QFETCH(int, request);
    Host host;
    host.page->setCanSwitchMedia(true);
    QVERIFY(openAndWaitForFrame(host, "numbered.mp4", false));
    QSignalSpy next(host.page, &VideoPlayerWidget::nextMediaRequested);
    QSignalSpy previous(host.page, &VideoPlayerWidget::previousMediaRequested);
    QVERIFY(sendWheel(host.canvas(), QPoint(), Qt::ScrollBegin));
    QVERIFY(sendWheel(host.canvas(), QPoint(dx, dy), Qt::ScrollUpdate));
    QCOMPARE(next.count() + previous.count(), 0);
    QVERIFY(sendWheel(host.canvas(), QPoint(), momentumEnd ? Qt::ScrollMomentum : Qt::ScrollEnd));
    QCOMPARE(next.count(), request == 1 ? 1 : 0);
    QCOMPARE(previous.count(), request == -1 ? 1 : 0);
    // The gesture is over: its momentum is not tracked any more.
    sendWheel(host.canvas(), QPoint(-200, 0), Qt::ScrollMomentum);
    QCOMPARE(next.count() + previous.count(), request == 0 ? 0 : 1);
}

void TestVideoPlayerWidget::swipeRefusedWhenNotAllowed_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("modifier held") << "modifier";
    QTest::newRow("actual size") << "actual";
    QTest::newRow("switching off") << "switching";
    QTest::newRow("plain mouse wheel") << "wheel";
}

// These wheel events are not the page's: they reach the scroll area (which scrolls at 1:1).
void TestVideoPlayerWidget::swipeRefusedWhenNotAllowed()
{
    QFETCH(QString, reason);
    Host host(QSize(200, 150));
    QVERIFY(host.showActive());
    host.page->setCanSwitchMedia(reason != "switching");
    QVERIFY(openAndWaitForFrame(host, "pattern.mp4", false));
    QScrollBar *scroll = host.scrollArea()->horizontalScrollBar();
    if (reason == "actual") {
        host.page->setFitToWindow(false);
        QTRY_COMPARE(host.surface()->size(), QSize(320, 180));
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(scroll->maximum() / 2);
    }
    const int scrolled = scroll->value();
    QSignalSpy next(host.page, &VideoPlayerWidget::nextMediaRequested);
    const Qt::KeyboardModifiers modifiers = reason == "modifier" ? Qt::ControlModifier : Qt::NoModifier;
    // Sent to the viewport, which passes what the page leaves to the scroll area (Qt does not hand events
    // sent by a program on to the parent).
    if (reason == "wheel") {
        for (int i = 0; i < 5; ++i)
            sendWheel(host.viewport(), QPoint(-40, 0), Qt::NoScrollPhase);
    } else {
        swipe(host.viewport(), -200, 0, Qt::ScrollEnd, modifiers);
    }
    QCOMPARE(next.count(), 0);
    if (reason == "actual")
        QVERIFY(scroll->value() != scrolled);
}

// With the shared overlay installed the page hands the gesture to it; the new medium's first picture ends a
// committed turn.
void TestVideoPlayerWidget::swipeThroughTheSharedOverlay()
{
    Host host(QSize(600, 400));
    QVERIFY(host.showActive());
    auto *overlay = new ImageSlideOverlay(&host.window);
    QVector<int> asked;
    int commits = 0;
    overlay->frameProvider = [&] { return host.page->slideFrame(); };
    overlay->neighborProvider = [&](int direction, const ImageSlideOverlay::NeighborReply &reply) {
        asked << direction;
        QImage neighbour(160, 90, QImage::Format_RGB32);
        neighbour.fill(Qt::blue);
        reply(neighbour, [&] { ++commits; });
    };
    host.page->setSlideOverlay(overlay);
    host.page->setCanSwitchMedia(true);
    QVERIFY(openAndWaitForFrame(host, "numbered.mp4", false));
    QSignalSpy next(host.page, &VideoPlayerWidget::nextMediaRequested);

    QVERIFY(sendWheel(host.canvas(), QPoint(), Qt::ScrollBegin));
    for (int i = 0; i < 10; ++i)
        QVERIFY(sendWheel(host.canvas(), QPoint(-30, 0), Qt::ScrollUpdate));
    QVERIFY(overlay->isVisible());
    QCOMPARE(asked, QVector<int>({1}));
    // The overlay's snapshot is the page's current picture.
    QCOMPARE(overlay->currentFrame().size(), host.page->slideFrame().size());
    QVERIFY(sendWheel(host.canvas(), QPoint(), Qt::ScrollEnd));
    QTRY_COMPARE(commits, 1);
    QVERIFY(overlay->isCommitted());
    QCOMPARE(next.count(), 0);   // the overlay's commit action opens the neighbour, not the page

    // The next picture of the page (here: after a seek) ends the committed turn.
    host.page->seekBy(1000);
    QTRY_VERIFY(!overlay->isCommitted());
    QVERIFY(!overlay->isVisible());
}

void TestVideoPlayerWidget::saveCopyRefusesItsOwnSource_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the same path") << "same";
    QTest::newRow("the same path with dots") << "dotted";
    QTest::newRow("a symbolic link") << "symlink";
    QTest::newRow("a hard link") << "hardlink";
    QTest::newRow("a folder that does not exist") << "missing-folder";
}

void TestVideoPlayerWidget::saveCopyRefusesItsOwnSource()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString source = dir.filePath("clip.mp4");
    QVERIFY(QFile::copy(fixture("numbered.mp4"), source));
    const QByteArray original = readAll(source);
    QString target;
    if (kind == "same") {
        target = source;
    } else if (kind == "dotted") {
        QVERIFY(QDir().mkpath(dir.filePath("sub")));
        target = dir.filePath("sub/../clip.mp4");
    } else if (kind == "symlink") {
        target = dir.filePath("link.mp4");
        QVERIFY(QFile::link(source, target));
    } else if (kind == "hardlink") {
        target = dir.filePath("hard.mp4");
        QCOMPARE(::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()), 0);
    } else {
        target = dir.filePath("no/such/folder/copy.mp4");
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    Host host;
    QVERIFY(host.page->openFile(source, false));
    QVERIFY(!host.page->saveCopy(target));
    QCOMPARE(readAll(source), original);
    QVERIFY(QFileInfo(source).isFile() && !QFileInfo(source).isSymLink());
    // No save file left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
}

void TestVideoPlayerWidget::saveCopyWritesACopy()
{
    QTemporaryDir dir;
    Host host;
    QVERIFY(host.page->openFile(fixture("numbered.mp4"), false));
    const QString target = dir.filePath("copy.mp4");
    QVERIFY(host.page->saveCopy(target));
    QCOMPARE(readAll(target), readAll(fixture("numbered.mp4")));
    // Over an existing file of another name: replaced whole.
    QFile other(dir.filePath("other.mp4"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(10 * 1024 * 1024, 'x'));
    other.close();
    QVERIFY(host.page->saveCopy(other.fileName()));
    QCOMPARE(readAll(other.fileName()), readAll(fixture("numbered.mp4")));
}

QTEST_MAIN(TestVideoPlayerWidget)
#include "tst_videoplayerwidget.moc"
