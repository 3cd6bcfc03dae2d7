/*
 * Tests the widgets of the video page one at a time, without a player: the volume slider, the
 * frame canvas, the centre play button, the controls panel and the loading spinner. The slider
 * tests send mouse events by hand, and the paint tests grab a widget into an image and compare
 * pixels at computed points. The theme mode outlives a single test, so cleanup() sets it back to
 * dark. The spinner test is the one that shows a window and depends on real time.
 */
#include "viewer/videopagewidgets.h"

#include "app/viewertheme.h"
#include "../app/widgettesthelpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using widget_test::describe;
using widget_test::near;

namespace {

// The slider as the video page sets it up.
void setUpVolume(VideoVolumeSlider &slider)
{
    // The y values in the tests hold for this height of 108: the track then runs from y 19 (100)
    // to y 89 (0), 70 px in all.
    slider.setFixedSize(28, 108);
    slider.setRange(0, 100);
    slider.setValue(80);
}

void press(QWidget *widget, QEvent::Type type, Qt::MouseButton button, const QPoint &local)
{
    // Qt reports the buttons still held after the event, so a release carries none. A press holds
    // its own button, and a move sent with NoButton counts as a move with nothing held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    widget_test::sendMouse(widget, type, widget->mapToGlobal(local), button, buttons);
}

} // namespace

class TestVideoPageWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void volumeFromPosition_data();
    void volumeFromPosition();
    void volumeDragFollowsThePointer();
    void volumeRightButtonIsAPlainSlider();
    void volumePaintsItsLevel();

    void canvasLetterboxesTheFrame_data();
    void canvasLetterboxesTheFrame();
    void canvasWithoutFrameShowsTheThemeBackground_data();
    void canvasWithoutFrameShowsTheThemeBackground();

    void centrePlayButtonPaint();
    void controlsPanelPaint();
    void spinnerTurnsOnlyWhileShownAndAppearsLate();

private:
    // Lives as long as the test object, so the folder is there for every test and is removed at
    // the end.
    QTemporaryDir m_settings;
};

void TestVideoPageWidgets::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // without its own settings folder.
    QVERIFY(m_settings.isValid());
    widget_test::isolateSettings(m_settings.path());
}

void TestVideoPageWidgets::cleanup()
{
    // Runs after each data row, even a failed one. canvasLetterboxesTheFrame() expects the dark
    // background without setting a mode, so a light mode left behind would break it.
    viewer_theme::setMode(QStringLiteral("dark"));
}

void TestVideoPageWidgets::volumeFromPosition_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("value");
    QTest::newRow("bottom of the track") << 89 << 0;
    QTest::newRow("below the track") << 104 << 0;
    QTest::newRow("top of the track") << 19 << 100;
    QTest::newRow("above the track") << 2 << 100;
    // (89 - 54) / 70 = 0.5.
    QTest::newRow("middle") << 54 << 50;
    QTest::newRow("a quarter up") << 72 << 24;   // 17 / 70 = 0.243
    // 69 / 70 = 0.986, which gives 99: the value is rounded, not cut off to 98.
    QTest::newRow("near the top") << 20 << 99;
}

// A left press sets the value straight from the pointer, and announces the press.
void TestVideoPageWidgets::volumeFromPosition()
{
    QFETCH(int, y);
    QFETCH(int, value);
    VideoVolumeSlider slider;
    setUpVolume(slider);
    // The mapping is checked by itself first, so a failure further down points to the mouse
    // handling. No row expects 80, the starting value, so the press below has to change it.
    QCOMPARE(slider.valueForY(y), value);

    QSignalSpy pressed(&slider, &QSlider::sliderPressed);
    QSignalSpy released(&slider, &QSlider::sliderReleased);
    press(&slider, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(14, y));
    QCOMPARE(slider.value(), value);
    QVERIFY(slider.isSliderDown());
    QCOMPARE(pressed.count(), 1);
    press(&slider, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(14, y));
    QVERIFY(!slider.isSliderDown());
    QCOMPARE(released.count(), 1);
    QCOMPARE(slider.value(), value);
}

void TestVideoPageWidgets::volumeDragFollowsThePointer()
{
    VideoVolumeSlider slider;
    setUpVolume(slider);
    // A move without a press leaves the value alone.
    press(&slider, QEvent::MouseMove, Qt::NoButton, QPoint(14, 89));
    QCOMPARE(slider.value(), 80);

    press(&slider, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(14, 89));
    QCOMPARE(slider.value(), 0);
    // press() cannot describe a drag, in which no button changes while the left one stays held, so
    // the event is sent directly.
    widget_test::sendMouse(&slider, QEvent::MouseMove, slider.mapToGlobal(QPoint(14, 54)), Qt::NoButton,
                           Qt::LeftButton);
    QCOMPARE(slider.value(), 50);
    // The release is 35 px above the last move, so 100 is reached only if the release position is
    // applied too.
    press(&slider, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(14, 19));
    QCOMPARE(slider.value(), 100);
}

void TestVideoPageWidgets::volumeRightButtonIsAPlainSlider()
{
    VideoVolumeSlider slider;
    setUpVolume(slider);
    QSignalSpy pressed(&slider, &QSlider::sliderPressed);
    // y 89 is the bottom of the track: a left press there would set 0.
    press(&slider, QEvent::MouseButtonPress, Qt::RightButton, QPoint(14, 89));
    press(&slider, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(14, 89));
    QCOMPARE(slider.value(), 80);
    QVERIFY(!slider.isSliderDown());
    QCOMPARE(pressed.count(), 0);
}

void TestVideoPageWidgets::volumePaintsItsLevel()
{
    VideoVolumeSlider slider;
    setUpVolume(slider);
    slider.setValue(50);
    const QImage image = slider.grab().toImage();
    QVERIFY(widget_test::saveScreen(QPixmap::fromImage(image), QStringLiteral("video-volume-slider")));
    // Knob centred at (14, 54); white played part below it, grey track above it.
    const QColor knob = image.pixelColor(14, 54);
    QVERIFY2(near(knob, Qt::white, 10), describe(knob, Qt::white));
    const QColor played = image.pixelColor(14, 80);
    QVERIFY2(near(played, Qt::white, 40), describe(played, Qt::white));
    const QColor track = image.pixelColor(14, 25);
    // A band around the track's grey of 0x64, which is 100.
    QVERIFY2(track.red() > 60 && track.red() < 140, describe(track, QColor(0x64, 0x64, 0x64)));
    // Outside the track: black at alpha 200 over whatever is behind.
    const QColor behind = slider.palette().color(QPalette::Window);
    // Black at alpha 200 lets 55 / 255 of the colour behind show through; a component of 255
    // becomes 55.
    const QColor expected = QColor::fromRgbF(behind.redF() * 55 / 255, behind.greenF() * 55 / 255,
                                             behind.blueF() * 55 / 255);
    // x 4 is 10 px left of the track's centre line at x 14.
    const QColor background = image.pixelColor(4, 54);
    QVERIFY2(near(background, expected), describe(background, expected));
}

void TestVideoPageWidgets::canvasLetterboxesTheFrame_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QRect>("expected");
    // The width limits the scale: 800 * 1000 / 1920 = 416.7, cut to 416, and (1000 - 416) / 2 =
    // 292 px remain above.
    QTest::newRow("wide frame, bars above and below") << QSize(1920, 800) << QSize(1000, 1000)
                                                      << QRect(0, 292, 1000, 416);
    // The height limits the scale: 90 * 200 / 160 = 112.5, cut to 112, and (400 - 112) / 2 = 144
    // px remain on the left.
    QTest::newRow("tall frame, bars left and right") << QSize(90, 160) << QSize(400, 200) << QRect(144, 0, 112, 200);
    QTest::newRow("same aspect ratio, scaled up") << QSize(16, 9) << QSize(320, 180) << QRect(0, 0, 320, 180);
}

void TestVideoPageWidgets::canvasLetterboxesTheFrame()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, canvas);
    QFETCH(QRect, expected);
    QImage red(frame, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    WidgetVideoCanvas widget;
    widget.resize(canvas);
    widget.setImage(red);
    const QImage image = widget.grab().toImage();
    const QColor background(0x24, 0x24, 0x24);
    // The centre shows that the frame is drawn at all; the corner probes below then fix its exact
    // edges.
    const QColor inside = image.pixelColor(expected.center());
    QVERIFY2(near(inside, QColor(220, 30, 30)), describe(inside, QColor(220, 30, 30)));
    // The first and last rows and columns of the frame, and the bars just outside them.
    const QPoint probes[] = {expected.topLeft(), expected.bottomRight(),
                             QPoint(expected.left(), expected.bottom()), QPoint(expected.right(), expected.top())};
    for (const QPoint &p : probes)
        QVERIFY2(near(image.pixelColor(p), QColor(220, 30, 30), 12), qPrintable(QStringLiteral("frame at %1,%2")
                                                                                    .arg(p.x()).arg(p.y())));
    const QPoint outside[] = {expected.topLeft() - QPoint(1, 1), expected.bottomRight() + QPoint(1, 1)};
    for (const QPoint &p : outside) {
        // The frame touches the canvas edge on at least one axis, so a diagonal neighbour can fall
        // off the image: in the wide row the first is (-1, 291). The two blocks below probe the
        // bars along the middle of the canvas instead.
        if (!image.rect().contains(p))
            continue;
        QVERIFY2(near(image.pixelColor(p), background), qPrintable(QStringLiteral("bar at %1,%2").arg(p.x()).arg(p.y())));
    }
    // QRect::bottom() is the last row inside the frame. For the wide row the frame covers 292 to
    // 707, so 291 and 708 are the nearest bar rows.
    if (expected.top() > 0) {
        QVERIFY(near(image.pixelColor(canvas.width() / 2, expected.top() - 1), background));
        QVERIFY(near(image.pixelColor(canvas.width() / 2, expected.bottom() + 1), background));
    }
    // For the tall row the frame covers columns 144 to 255, and the probes are 143 and 256.
    if (expected.left() > 0) {
        QVERIFY(near(image.pixelColor(expected.left() - 1, canvas.height() / 2), background));
        QVERIFY(near(image.pixelColor(expected.right() + 1, canvas.height() / 2), background));
    }
}

void TestVideoPageWidgets::canvasWithoutFrameShowsTheThemeBackground_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("dark") << "dark" << QColor(0x24, 0x24, 0x24);
    QTest::newRow("light") << "light" << QColor(0xf5, 0xf5, 0xf5);
}

void TestVideoPageWidgets::canvasWithoutFrameShowsTheThemeBackground()
{
    QFETCH(QString, mode);
    QFETCH(QColor, colour);
    // The mode is set before the canvas is built and grabbed, so the test does not depend on a
    // live theme change.
    viewer_theme::setMode(mode);
    WidgetVideoCanvas widget;
    widget.resize(120, 80);
    const QImage image = widget.grab().toImage();
    // Both outer corners and the centre must match exactly, since a plain fill involves no
    // blending or scaling.
    for (const QPoint &p : {QPoint(0, 0), QPoint(60, 40), QPoint(119, 79)})
        QVERIFY2(image.pixelColor(p) == colour, describe(image.pixelColor(p), colour));
}

void TestVideoPageWidgets::centrePlayButtonPaint()
{
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    // A pure blue host makes the button's own paint easy to tell apart: black over it lowers only
    // blue, while the red and green of the style sheet would raise the other channels.
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    host.setPalette(palette);
    host.resize(48, 48);
    CenterPlayButton button(&host);
    button.setFixedSize(48, 48);
    // The style sheet the page gives it must not paint: only the button's own drawing shows.
    button.setStyleSheet(QStringLiteral("QToolButton { background: red; border: 3px solid green; }"));
    const QImage image = host.grab().toImage();
    QVERIFY(widget_test::saveScreen(QPixmap::fromImage(image), QStringLiteral("video-centre-play")));
    // The triangle is white; the disc darkens the blue behind it; the corners stay untouched.
    QVERIFY(near(image.pixelColor(25, 24), Qt::white, 10));
    const QColor disc = image.pixelColor(10, 24);
    // Blue between 150 and 255 means that the disc is partly transparent: an opaque black disc
    // would give 0 and a missing one 255.
    QVERIFY2(disc.blue() < 255 && disc.blue() > 150 && disc.red() < 10 && disc.green() < 10,
             describe(disc, QColor(0, 0, 185)));
    QCOMPARE(image.pixelColor(0, 0), QColor(0, 0, 255));
    // The ring is white at the left edge of the circle.
    QVERIFY(image.pixelColor(2, 24).red() > 150);
}

void TestVideoPageWidgets::controlsPanelPaint()
{
    VideoControlsPanel panel;
    // Without this the grab would hold the window's opaque background, and the panel's own alpha
    // could not be read.
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.resize(300, 40);
    const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // A rounded rectangle of black at alpha 150; the very corner lies outside the 12 px radius.
    const QColor middle = image.pixelColor(150, 20);
    QCOMPARE(middle.alpha(), 150);
    QCOMPARE(middle.red(), 0);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(299, 39).alpha(), 0);
    // x 12 is where the 12 px corner ends and the straight top edge begins, so the full alpha is
    // expected even in the first row.
    QCOMPARE(image.pixelColor(12, 0).alpha(), 150);
}

void TestVideoPageWidgets::spinnerTurnsOnlyWhileShownAndAppearsLate()
{
    QWidget host;
    host.resize(200, 200);
    auto *spinner = new VideoLoadingOverlay(&host);
    spinner->setGeometry(68, 68, 64, 64);
    // The tests of the whole page look the overlay up by this name.
    QCOMPARE(spinner->objectName(), QStringLiteral("videoLoadingOverlay"));
    // Clicks must pass through the spinner to the video surface below it.
    QVERIFY(spinner->testAttribute(Qt::WA_TransparentForMouseEvents));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Showing a parent also shows its children unless they were hidden explicitly, so the overlay
    // has to keep itself hidden until it is made active.
    QVERIFY(!spinner->isVisible());
    QTest::qWait(60);
    QCOMPARE(spinner->angle(), 0);

    // Not before 100 ms: how late it shows on a busy machine is no matter, only that it never shows early.
    QElapsedTimer sinceActive;
    // Started before setActive(), so the measured time is never shorter than the real delay.
    sinceActive.start();
    spinner->visibility().setActive(true);
    QVERIFY(!spinner->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(spinner->isVisible(), 10000);
    // The limit is 95 and not 100 because Qt's coarse timers may fire up to 5 percent early.
    QVERIFY2(sinceActive.elapsed() >= 95, qPrintable(QString::number(sinceActive.elapsed())));
    // At least two steps of 12 degrees, which shows that the spinner keeps turning after its first
    // step.
    QTRY_VERIFY(spinner->angle() >= 24);
    QCOMPARE(spinner->angle() % 12, 0);

    const QImage image = spinner->grab().toImage();
    QVERIFY(widget_test::saveScreen(QPixmap::fromImage(image), QStringLiteral("video-spinner")));

    spinner->visibility().setActive(false);
    // Checked without running the event loop: hiding takes effect at once, unlike the delayed
    // showing.
    QVERIFY(!spinner->isVisible());
    const int stopped = spinner->angle();
    // Long enough for a timer that was still running to move the angle.
    QTest::qWait(100);
    QCOMPARE(spinner->angle(), stopped);
}

// Supplies the QApplication that widgets need before they can be created.
QTEST_MAIN(TestVideoPageWidgets)
#include "tst_videopagewidgets.moc"
