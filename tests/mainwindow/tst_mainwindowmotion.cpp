/*
 * Plays live photos in a real MainWindow and checks the start, the replay, the return to the
 * still, the failures and the size at which frames are decoded. A typical test builds a photo
 * file, opens it in a shown window, presses the Live button and waits for a video frame on the
 * canvas. Extraction runs on a worker thread and passes through a hook, by which a test can stop
 * it or make the photo's folder look changed. The hook's state is global, so cleanup() has to free
 * a stopped worker, drain the pool and reset that state before the next test. The tables for the
 * frame limit and the key map call static functions and need no window.
 */
#include "mainwindow/navigationtesthelpers.h"
#include "mainwindowtestaccess.h"
#include "recognitioncounter.h"

#include "media/ffmpegplayer.h"
#include "media/motionvideoextraction.h"
#include "media/samenamepairing.h"
#include "support/motionfixtures.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"

#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>

#include <atomic>

// Lets the enum travel through QVariant, which the test table's columns need. It has to stand at
// global scope, before the first use as a column type.
Q_DECLARE_METATYPE(ViewerKeyAction)

using namespace navigation_test;
using Access = MainWindowTestAccess;

namespace {

// What the extraction's chunk hook does: hold the first chunk until the test lets it go, or move the photo's
// folder stamp on (the photo's version changes, the embedded video copies fine).
std::atomic<int> hookMode{0};
// A plain enum, so that its values convert to the int held by hookMode without a cast.
enum HookMode { HookNone = 0, HookHold = 1, HookTouchFolder = 2 };
// Gets a permit when a worker has reached the hook; a test waits on it to know that the extraction
// is really stopped.
QSemaphore hookEntered;
// The worker waits here until the test, or cleanup(), releases a permit.
QSemaphore hookGate;
// An ordinary string read on the worker thread. A test sets it before it stores HookTouchFolder,
// and that atomic store makes the new value visible to the worker.
QString hookFolder;

// Called on the worker with the number of bytes copied so far. Only the call at 0 acts, so one
// extraction uses one permit of each semaphore however many chunks it copies.
void extractionHook(qint64 copied)
{
    if (copied != 0)
        return;
    if (hookMode.load() == HookHold) {
        // Reported before blocking; the other way round the test would wait for a worker that is
        // itself waiting for the test.
        hookEntered.release();
        hookGate.acquire();
    } else if (hookMode.load() == HookTouchFolder) {
        // A time ahead of the clock is sure to differ from the stamp the folder had when the photo
        // was opened.
        motionfixtures::setModified(hookFolder, QDateTime::currentDateTime().addSecs(90));
    }
}

// Finds the first shortcut with this key anywhere below the window, or null. Callers emit its
// activated() signal themselves, so the tests depend neither on keyboard focus nor on an active
// window.
QShortcut *shortcutFor(MainWindow &window, const QKeySequence &sequence)
{
    const QList<QShortcut *> shortcuts = window.findChildren<QShortcut *>();
    for (QShortcut *shortcut : shortcuts) {
        if (shortcut->key() == sequence)
            return shortcut;
    }
    return nullptr;
}

void flushGlobalPool()
{
    // First the workers finish, then the results they queued for the main thread are delivered. In
    // the other order a result posted by the last worker could still be waiting when the function
    // returns.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

// Motion-photo playback in the window: the Live button, the extraction into a private folder, playback on the
// canvas from the hidden video page, the ways back to the still and the failures on the way.
class MainWindowMotionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void playsEachKindOnTheCanvas_data();
    void playsEachKindOnTheCanvas();
    void liveTwiceQuicklyExtractsOnceAndDropsTheLateResult();
    void replayAfterEscapeDoesNotExtractAgain();
    void pairedVideoReplacedBetweenPlaysReopensThePhoto();
    void endOfVideoBringsBackTheStillItsLinesAndRecognition();
    void failuresShowTheirToast_data();
    void failuresShowTheirToast();
    void frameLimit_data();
    void frameLimit();
    void frameLimitFollowsTheCanvas();
    void keyMapOfPlayingMedia_data();
    void keyMapOfPlayingMedia();

private:
    // The photo of a kind ("embedded", "pair", "livp", "plain") in the test folder; empty on failure.
    QString motionPhoto(const QString &kind, int durationMs = 3000, const QSize &photoSize = QSize(160, 120));
    // A shown window with the photo decoded.
    MainWindow *openPhoto(const QString &path);
    bool play(MainWindow &window);

    // Holds the program settings of this run, apart from those of the user.
    QTemporaryDir m_home;
    // Holds the photos and videos of the current test; init() empties it before each one.
    QTemporaryDir m_dir;
    // Owns the window of the current test. The plain pointer from openPhoto() is good until the
    // next openPhoto() or cleanup().
    std::unique_ptr<MainWindow> m_window;
};

void MainWindowMotionTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_dir.isValid());
    widget_test::isolateProgramSettings(m_home.path());
    QString error;
    // A trial movie: where ffmpeg cannot make one, the whole class is skipped instead of each test
    // failing for the same reason.
    if (motionfixtures::movie(motionfixtures::MovieSpec(), &error).isEmpty())
        QSKIP(qPrintable(QStringLiteral("ffmpeg cannot make the fixture movies: ") + error));
    recognition_counter::install();
    // Installed once for the whole run; hookMode decides per test whether it does anything.
    setMotionExtractionHookForTesting(extractionHook);
}

void MainWindowMotionTest::init()
{
    // The "pair" photos are recognised only by their shared file name, so this has to be on.
    setSameNamePairingEnabled(true);
    hookMode.store(HookNone);
    Access::setMotionTemporaryRoot(QString());
    // A photo.MOV left by an earlier test would pair with the next photo.jpg, so the folder starts
    // empty. The call removes the folder itself too, hence the mkpath() after it.
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void MainWindowMotionTest::cleanup()
{
    // A test that failed early may have left its worker in the hook. Without these permits the
    // wait for the pool on the next line would never end.
    hookGate.release(4);
    // Late results arrive while the window still exists; it is destroyed only after that.
    flushGlobalPool();
    m_window.reset();
    // Takes back exactly what is left, so it cannot block. If no worker was waiting, the 4 permits
    // from above are still here, and the next held extraction would run straight through.
    hookGate.acquire(hookGate.available());
    hookEntered.acquire(hookEntered.available());
    hookMode.store(HookNone);
    Access::setMotionTemporaryRoot(QString());
    recognition_counter::reset();
}

// The kind picks the container. A kind that none of the comparisons match ends in the LIVP part,
// which is how "livp" and "livp-mismatch" get there.
QString MainWindowMotionTest::motionPhoto(const QString &kind, int durationMs, const QSize &photoSize)
{
    using namespace motionfixtures;
    MovieSpec spec;
    spec.durationMs = durationMs;
    PhotoSpec photo;
    photo.size = photoSize;
    const QString jpegPath = m_dir.filePath(QStringLiteral("photo.jpg"));
    if (kind == QLatin1String("plain"))
        return writeFile(jpegPath, jpeg(photo)) ? jpegPath : QString();
    if (kind == QLatin1String("embedded")) {
        spec.format = "mp4";
        const QByteArray video = movie(spec);
        if (video.isEmpty())
            return QString();
        // The file is the JPEG, then the video, then 8 zero bytes, and the XMP segment is told
        // both lengths. A video of 5000 bytes would thus begin 5008 bytes before the end of the
        // file.
        const QByteArray bytes = jpeg(photo, motionPhotoXmpSegment(video.size(), 8)) + video + QByteArray(8, '\0');
        return writeFile(jpegPath, bytes) ? jpegPath : QString();
    }
    if (kind == QLatin1String("pair")) {
        const QByteArray video = movie(spec);
        // The video shares the base name "photo" with the JPEG, which is what makes the two a
        // pair.
        if (video.isEmpty() || !writeFile(m_dir.filePath(QStringLiteral("photo.MOV")), video))
            return QString();
        return writeFile(jpegPath, jpeg(photo)) ? jpegPath : QString();
    }
    // A LIVP archive whose cover and movie share an identifier; "livp-mismatch" gives the movie another one.
    spec.contentIdentifier = kind == QLatin1String("livp-mismatch") ? idY : idX;
    photo.contentIdentifier = idX;
    LivpSpec archive;
    archive.photo = jpeg(photo);
    archive.movie = movie(spec);
    archive.deflateMovie = true;
    const QString path = m_dir.filePath(QStringLiteral("IMG_0001.livp"));
    return !archive.movie.isEmpty() && writeFile(path, livp(archive)) ? path : QString();
}

// Gives null when the path is empty, the window is not exposed, the file is refused or the
// decoding does not finish in time. A fixture that could not be made therefore shows up in the
// caller's QVERIFY(window).
MainWindow *MainWindowMotionTest::openPhoto(const QString &path)
{
    m_window = std::make_unique<MainWindow>();
    m_window->resize(900, 600);
    m_window->show();
    if (path.isEmpty() || !QTest::qWaitForWindowExposed(m_window.get()) || !m_window->openImageFile(path, false))
        return nullptr;
    // Waiting for idle as well as for the picture keeps leftover work of the opening from
    // disturbing the counts a test takes later.
    if (!waitUntil([this] { return !m_window->currentImage().isNull() && idle(*m_window); }))
        return nullptr;
    return m_window.get();
}

bool MainWindowMotionTest::play(MainWindow &window)
{
    // The button is a toggle: a click during playback or preparation would stop it. Call this only
    // while the still is shown.
    Access::liveButton(window)->click();
    // Waits for the first frame too, since playback can be active before a frame has reached the
    // canvas.
    return waitUntil([&] { return Access::motionActive(window) && !window.canvas()->motionFrame().isNull(); });
}

void MainWindowMotionTest::playsEachKindOnTheCanvas_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("embedded Motion Photo") << "embedded";
    QTest::newRow("same-name pair") << "pair";
    QTest::newRow("LIVP archive") << "livp";
}

void MainWindowMotionTest::playsEachKindOnTheCanvas()
{
    QFETCH(QString, kind);
    MainWindow *window = openPhoto(motionPhoto(kind));
    QVERIFY(window);
    MotionPhotoButton *live = Access::liveButton(*window);
    QVERIFY(Access::motionPhoto(*window).hasMotionVideo());
    QVERIFY(live->isVisible());
    QVERIFY(!live->isChecked());
    QCOMPARE(live->text(), QStringLiteral("Live"));
    QCOMPARE(live->accessibleName(), QStringLiteral("Live photo"));
    QCOMPARE(live->toolTip(), QStringLiteral("Play live photo · Space"));
    QVERIFY(window->canvas()->hasMotionVideo());
    QCOMPARE(live->parentWidget(), Access::titleBar(*window));

    QVERIFY(play(*window));
    // The pair counts as an extraction too: its video is also brought into the private folder,
    // under the same name motion.mp4.
    QCOMPARE(Access::motionExtractions(*window), 1);
    QVERIFY(live->isChecked());
    QCOMPARE(live->toolTip(), QStringLiteral("Return to photo · Esc (Space to pause / resume)"));
    QVERIFY(QFileInfo(Access::motionFolder(*window) + QStringLiteral("/motion.mp4")).isFile());
    // The viewer page stays current; the hidden video page keeps playing and handing over its frames.
    QCOMPARE(window->mediaStack()->currentWidget(), static_cast<QWidget *>(window->imageViewer()));
    QVERIFY(!window->isVideoMode());
    QVERIFY(!window->videoPlayer()->isVisible());
    // The spy starts counting only now, after the first frame is on the canvas, so two more show
    // that playback goes on.
    QSignalSpy frames(window->videoPlayer()->player(), &FfmpegPlayer::frameReady);
    QTRY_VERIFY(frames.count() >= 2);
    QTRY_VERIFY(!live->isBusy() && live->isPlaying());
    QVERIFY(!live->spinTimer()->isActive());
    if (kind == QLatin1String("embedded"))
        QVERIFY(widget_test::saveScreen(window->grab(), QStringLiteral("mainwindow_motion_playing")));

    // Space pauses and shows the play glyph; the still stays beneath.
    emit shortcutFor(*window, QKeySequence(Qt::Key_Space))->activated();
    QTRY_VERIFY(!window->videoPlayer()->isPlaying());
    QVERIFY(!live->isPlaying());
    QVERIFY(Access::motionActive(*window));

    // While paused, a click on the button leaves the video, whereas Space would resume it. The
    // checks follow without a wait, so the return has to be complete when click() ends.
    live->click();
    QVERIFY(!Access::motionActive(*window));
    QVERIFY(window->canvas()->motionFrame().isNull());
    QVERIFY(!live->isChecked());
}

void MainWindowMotionTest::liveTwiceQuicklyExtractsOnceAndDropsTheLateResult()
{
    MainWindow *window = openPhoto(motionPhoto(QStringLiteral("embedded")));
    QVERIFY(window);
    MotionPhotoButton *live = Access::liveButton(*window);
    hookMode.store(HookHold);

    live->click();
    // From here the worker is stopped inside the hook, so the preparing state stays put while it
    // is examined.
    QVERIFY(hookEntered.tryAcquire(1, 30000));
    QVERIFY(Access::motionPreparing(*window));
    QVERIFY(live->isChecked());
    QVERIFY(live->isBusy());
    QVERIFY(live->spinTimer()->isActive());
    const int angle = live->angle();
    // A running timer alone would not prove that the spinner turns, so the angle itself has to
    // change.
    QTRY_VERIFY(live->angle() != angle);

    // The second click withdraws the request while the worker is still held.
    live->click();
    QVERIFY(!Access::motionPreparing(*window));
    QVERIFY(!Access::motionActive(*window));
    QVERIFY(!live->isChecked());
    QVERIFY(!live->spinTimer()->isActive());

    // Now the extraction finishes and delivers a result nobody waits for. It must start nothing,
    // keep no folder and show no toast; the count stays at 1 for the withdrawn request.
    hookGate.release();
    flushGlobalPool();
    QVERIFY(!Access::motionActive(*window));
    QVERIFY(!Access::motionPreparing(*window));
    QVERIFY(Access::motionFolder(*window).isEmpty());
    QVERIFY(!window->toastLabel()->isVisible());
    QCOMPARE(Access::motionExtractions(*window), 1);
}

void MainWindowMotionTest::replayAfterEscapeDoesNotExtractAgain()
{
    MainWindow *window = openPhoto(motionPhoto(QStringLiteral("pair")));
    QVERIFY(window);
    QVERIFY(play(*window));
    // Kept as a copy, because the window forgets the name once another file is open and the test
    // still has to look for the folder on disk.
    const QString folder = Access::motionFolder(*window);

    emit shortcutFor(*window, QKeySequence(Qt::Key_Escape))->activated();
    QVERIFY(!Access::motionActive(*window));
    QVERIFY(window->canvas()->motionFrame().isNull());
    QCOMPARE(Access::motionFolder(*window), folder);

    // The replay has to come from the folder kept after Escape, so both the count and the folder
    // name stay as they were.
    emit shortcutFor(*window, QKeySequence(Qt::Key_Space))->activated();
    QTRY_VERIFY(Access::motionActive(*window) && !window->canvas()->motionFrame().isNull());
    QCOMPARE(Access::motionExtractions(*window), 1);
    QCOMPARE(Access::motionFolder(*window), folder);

    // Another medium lets the folder go.
    QVERIFY(writeImage(m_dir.filePath(QStringLiteral("other.png"))));
    QVERIFY(window->openImageFile(m_dir.filePath(QStringLiteral("other.png")), false));
    QVERIFY(!Access::motionActive(*window));
    QVERIFY(Access::motionFolder(*window).isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!Access::liveButton(*window)->isVisible());
}

void MainWindowMotionTest::pairedVideoReplacedBetweenPlaysReopensThePhoto()
{
    MainWindow *window = openPhoto(motionPhoto(QStringLiteral("pair")));
    QVERIFY(window);
    QVERIFY(play(*window));
    Access::returnToMotionPhoto(*window);
    // Taken after the first play, so the difference of 1 further down counts only the reopening.
    const quint64 generation = window->openGeneration();

    motionfixtures::MovieSpec longer;
    // 2000 ms against the 3000 ms that motionPhoto() uses by default, so the replacement is a
    // different video.
    longer.durationMs = 2000;
    MAKE_MOVIE(replacement, longer);
    const QString video = m_dir.filePath(QStringLiteral("photo.MOV"));
    QVERIFY(motionfixtures::writeFile(video, replacement));
    // Set 120 seconds ahead, so the stamp differs from the recorded one even if both files were
    // written at nearly the same moment.
    QVERIFY(motionfixtures::setModified(video, QDateTime::currentDateTime().addSecs(120)));

    // Space does not replay here: the window notices the changed video, drops the old folder and
    // opens the photo again, without a second extraction yet.
    emit shortcutFor(*window, QKeySequence(Qt::Key_Space))->activated();
    QVERIFY(!Access::motionActive(*window));
    QVERIFY(!Access::motionPreparing(*window));
    QCOMPARE(window->openGeneration(), generation + 1);
    QCOMPARE(Access::motionExtractions(*window), 1);
    QVERIFY(Access::motionFolder(*window).isEmpty());

    // Read again, the photo plays its new video.
    QVERIFY(waitUntil([&] { return !window->currentImage().isNull() && idle(*window); }));
    QCOMPARE(Access::motionPhoto(*window).videoSize, qint64(replacement.size()));
    QVERIFY(play(*window));
    QCOMPARE(Access::motionExtractions(*window), 2);
    // Comparing the bytes shows that the new video was extracted and not the old copy reused.
    QCOMPARE(motionfixtures::readFile(Access::motionFolder(*window) + QStringLiteral("/motion.mp4")), replacement);
}

void MainWindowMotionTest::endOfVideoBringsBackTheStillItsLinesAndRecognition()
{
    // A length of 700 ms lets the video run to its end soon; nothing is pressed to stop it.
    MainWindow *window = openPhoto(motionPhoto(QStringLiteral("embedded"), 700));
    QVERIFY(window);
    QTRY_COMPARE(recognition_counter::calls(), 1);
    QTRY_VERIFY(!window->canvas()->ocrLines().isEmpty());
    const QVector<OcrLine> lines = window->canvas()->ocrLines();

    QVERIFY(play(*window));
    QVERIFY(window->canvas()->ocrLines().isEmpty());
    // Forget the cached answer, so that the recognition asked at the end reaches the engine.
    Access::ocrCache(*window).clear();

    QTRY_VERIFY_WITH_TIMEOUT(!Access::motionActive(*window), 30000);
    QVERIFY(window->canvas()->motionFrame().isNull());
    // Checked before the second recognition is waited for, so the lines have to be back as soon as
    // the still is.
    QCOMPARE(window->canvas()->ocrLines().size(), lines.size());
    QVERIFY(!Access::liveButton(*window)->isChecked());
    QVERIFY(!window->toastLabel()->isVisible());
    QTRY_COMPARE(recognition_counter::calls(), 2);
}

void MainWindowMotionTest::failuresShowTheirToast_data()
{
    // "failure" names what the test breaks, "kind" the photo it breaks it for. The toast is the
    // full text except in the last row, where it is only the beginning because the player adds its
    // own message.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("toast");
    QTest::newRow("temporary folder") << "folder" << "embedded" << "Cannot prepare motion-photo playback";
    QTest::newRow("extraction error") << "extract" << "livp-mismatch"
                                      << "Cannot prepare motion photo: LIVP photo and movie identifiers do not match";
    QTest::newRow("file changed during extraction") << "changed" << "embedded"
                                                    << "Cannot prepare motion photo: Source file changed";
    QTest::newRow("extracted video gone") << "gone" << "embedded" << "Cannot play this motion photo";
    QTest::newRow("player error") << "junk" << "embedded" << "Motion-photo playback failed: ";
}

void MainWindowMotionTest::failuresShowTheirToast()
{
    QFETCH(QString, failure);
    QFETCH(QString, kind);
    QFETCH(QString, toast);
    MainWindow *window = openPhoto(motionPhoto(kind));
    QVERIFY(window);
    QVERIFY(Access::motionPhoto(*window).hasMotionVideo());

    if (failure == QLatin1String("folder")) {
        // The parent folder does not exist, so no temporary folder can be made in it.
        Access::setMotionTemporaryRoot(m_dir.filePath(QStringLiteral("missing/folder")));
    } else if (failure == QLatin1String("changed")) {
        // The folder is set before the mode, as the worker may read it as soon as the mode is
        // stored.
        hookFolder = m_dir.path();
        hookMode.store(HookTouchFolder);
    } else if (failure == QLatin1String("gone") || failure == QLatin1String("junk")) {
        // A first play leaves the extracted video for the replay, which then finds it gone or spoilt.
        QVERIFY(play(*window));
        Access::returnToMotionPhoto(*window);
        const QString extracted = Access::motionFolder(*window) + QStringLiteral("/motion.mp4");
        // A removed file and a spoilt one fail at different points: the first is missed before
        // playback, the second exists and fails only in the player, so the toasts differ.
        if (failure == QLatin1String("gone"))
            QVERIFY(QFile::remove(extracted));
        else
            QVERIFY(motionfixtures::writeFile(extracted, QByteArray(4096, 'j')));
    }

    // Started directly and not through play(), which would wait for a frame that never comes.
    Access::playMotionPhoto(*window);
    if (failure == QLatin1String("junk")) {
        QTRY_VERIFY_WITH_TIMEOUT(window->toastLabel()->text().startsWith(toast), 30000);
        // Longer than the prefix, so the player's message really follows the colon.
        QVERIFY(window->toastLabel()->text().size() > toast.size());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(window->toastLabel()->text(), toast, 30000);
    }
    QVERIFY(window->toastLabel()->isVisible());
    // Whatever went wrong, the window has to end in the same state: still shown, button up,
    // nothing playing or in preparation.
    QVERIFY(!Access::motionActive(*window));
    QVERIFY(!Access::motionPreparing(*window));
    QVERIFY(!Access::liveButton(*window)->isChecked());
    QVERIFY(window->canvas()->motionFrame().isNull());
}

// The limit is the longer side of the painted picture times the device pixel ratio, rounded. The
// portrait of 350 by 600 gives 600 at ratio 1 and 1200 at ratio 2. Without playback the answer is
// -1, and 0 stands for full size.
void MainWindowMotionTest::frameLimit_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<QRectF>("display");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("expected");
    const QRectF landscape(0, 50, 900, 500);
    const QRectF portrait(275, 0, 350, 600);
    QTest::newRow("not playing: the page chooses") << false << true << landscape << 1.0 << -1;
    QTest::newRow("landscape in a landscape canvas") << true << true << landscape << 1.0 << 900;
    QTest::newRow("portrait in a landscape canvas") << true << true << portrait << 1.0 << 600;
    QTest::newRow("device pixel ratio 2") << true << true << landscape << 2.0 << 1800;
    QTest::newRow("portrait at ratio 2") << true << true << portrait << 2.0 << 1200;
    // 300.25 times 1.5 is 450.375, which becomes 450.
    QTest::newRow("halves round away from zero") << true << true << QRectF(0, 0, 300.25, 10) << 1.5 << 450;
    // Outside fit mode the painted size plays no part: the same rectangle that gives 1800 above
    // gives 0 here.
    QTest::newRow("1:1 decodes full size") << true << false << landscape << 2.0 << 0;
    QTest::newRow("no picture on the canvas") << true << true << QRectF() << 2.0 << 0;
}

void MainWindowMotionTest::frameLimit()
{
    QFETCH(bool, active);
    QFETCH(bool, fit);
    QFETCH(QRectF, display);
    QFETCH(double, ratio);
    QFETCH(int, expected);
    QCOMPARE(Access::motionPhotoFrameDimension(active, fit, display, ratio), expected);
}

void MainWindowMotionTest::frameLimitFollowsTheCanvas()
{
    // A large still in fit mode is painted smaller than it is: frames are decoded at its painted size.
    MainWindow *window = openPhoto(motionPhoto(QStringLiteral("embedded"), 3000, QSize(1600, 1200)));
    QVERIFY(window);
    QVERIFY(play(*window));
    ImagePreviewLabel *canvas = window->canvas();
    FfmpegPlayer *player = window->videoPlayer()->player();
    // Repeats the rule of the frameLimit() table on the live canvas. It is a function because
    // resizing changes the answer.
    const auto painted = [canvas] {
        const QRectF display = canvas->imageDisplayRect();
        return qRound(std::max(display.width(), display.height()) * canvas->devicePixelRatioF());
    };
    // Below 1600, the photo's longer side, so the picture is really scaled down; above 0, so there
    // is a picture at all.
    QVERIFY(painted() > 0 && painted() < 1600);
    QCOMPARE(player->maximumFrameDimension(), painted());

    const int before = painted();
    window->resize(1200, 860);
    // The resize reaches the canvas through later events. Once the painted size has moved, the
    // player's limit has to match it without another wait.
    QTRY_VERIFY(painted() != before);
    QCOMPARE(player->maximumFrameDimension(), painted());

    canvas->actualSize();
    QCOMPARE(player->maximumFrameDimension(), 0);
    canvas->fitToWindow();
    QCOMPARE(player->maximumFrameDimension(), painted());
}

void MainWindowMotionTest::keyMapOfPlayingMedia_data()
{
    QTest::addColumn<bool>("animation");
    QTest::addColumn<bool>("motion");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<ViewerKeyAction>("action");
    using A = ViewerKeyAction;
    // The columns are int and a row has to stream exactly that type, so the Qt enum values are
    // turned into int first.
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int space = Qt::Key_Space;
    const int escape = Qt::Key_Escape;
    QTest::newRow("animation Space plays or pauses") << true << false << false << false << space << none
                                                     << A::ToggleAnimation;
    QTest::newRow("animation Shift+Space steps back") << true << false << false << false << space << shift
                                                      << A::Previous;
    QTest::newRow("animation Right steps on") << true << false << false << false << int(Qt::Key_Right) << none
                                              << A::Next;
    QTest::newRow("animation Escape clears") << true << false << false << false << escape << none
                                             << A::ClearSelection;
    QTest::newRow("motion photo Space plays") << false << true << false << false << space << none << A::MotionSpace;
    QTest::newRow("motion photo Ctrl+Space is nothing") << false << true << false << false << space
                                                        << int(Qt::ControlModifier) << A::None;
    // Escape returns to the photo only with the busy flag set; without it, two rows down, the same
    // key just clears the selection.
    QTest::newRow("motion playing Escape returns") << false << true << true << false << escape << none
                                                   << A::MotionReturn;
    QTest::newRow("motion playing Shift+Escape is nothing") << false << true << true << false << escape << shift
                                                            << A::None;
    QTest::newRow("motion still Escape clears") << false << true << false << false << escape << none
                                                << A::ClearSelection;
    // The video page takes precedence: with both flags set, Space goes to the video and not to the
    // motion photo.
    QTest::newRow("motion photo behind the video page") << false << true << false << true << space << none
                                                        << A::VideoTogglePlayback;
}

void MainWindowMotionTest::keyMapOfPlayingMedia()
{
    QFETCH(bool, animation);
    QFETCH(bool, motion);
    QFETCH(bool, busy);
    QFETCH(bool, video);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(ViewerKeyAction, action);
    ViewerKeyContext context;
    context.animation = animation;
    context.motionPhoto = motion;
    context.motionBusy = busy;
    context.videoPage = video;
    // The function is static and decides from the context alone, so the flags need not come from a
    // real window.
    QCOMPARE(MainWindow::viewerKeyAction(context, key, Qt::KeyboardModifiers(modifiers)), action);
}

QTEST_MAIN(MainWindowMotionTest)
#include "tst_mainwindowmotion.moc"
