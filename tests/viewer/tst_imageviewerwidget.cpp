/*
 * Drives an ImageViewerWidget from outside and checks what the user would see: the edge buttons,
 * the animation panel, the seek slider and the accessible description. Helper functions find child
 * widgets by object name and deliver synthetic mouse events straight to them, so handlers run
 * synchronously and a result can be compared on the next line. Expected positions are computed
 * from the page size, with the same few margins used throughout. Each test builds its own page,
 * and what they share is the settings directory plus the theme and cursor state, which is set
 * again before every run. Tests that depend on window activity, exposure or timers wait for them
 * explicitly, so they need a platform where windows can become active.
 */
#include "viewer/imageviewerwidget.h"

#include "app/svgtoolbutton.h"
#include "app/viewertheme.h"
#include "app/widgettesthelpers.h"
#include "canvastesthelpers.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/mediaseekslider.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace widget_test;

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the test of the same name, which then runs once per row.
class TestImageViewerWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void construction();
    void pageButtonZones_data();
    void pageButtonZones();
    void pageButtonsNeedSwitchImageAndActiveWindow();
    void pageButtonsHideDuringSwipe();
    void buttonsEmitRequests();
    void frameLabelAndSlider_data();
    void frameLabelAndSlider();
    void seekIsThrottled();
    void stateDuringDragLeavesSlider();
    void panelWidth_data();
    void panelWidth();
    void panelKeepsItsCornerAcrossResizes();
    void panelWithoutVerticalTravel();
    void accessibleDescriptions();
    void screens();

private:
    // Backs the isolated settings; QTemporaryDir deletes the directory when the test object is
    // destroyed, so it has to be a member and not a local of initTestCase().
    QTemporaryDir m_dir;
};

namespace {

// A shown, active page of the given size with an image and a folder to step through.
bool showPage(ImageViewerWidget &page, const QSize &size)
{
    // Waiting for activation matters because the page buttons stay hidden while another window is
    // active. The result must be checked by the caller: on false, later button checks would fail
    // for the wrong reason.
    page.resize(size);
    page.setImage(canvas_test::photo(400, 300));
    page.setCanSwitchImage(true);
    page.show();
    page.activateWindow();
    return QTest::qWaitForWindowActive(&page);
}

void movePointer(ImageViewerWidget &page, const QPoint &point)
{
    // The point is given in page coordinates but the event goes to the canvas, so it is mapped
    // twice: to canvas-local for the position and to global for the screen position. The real
    // cursor does not move.
    QWidget *canvas = page.preview();
    const QPoint local = canvas->mapFrom(&page, point);
    QMouseEvent event(QEvent::MouseMove, local, canvas->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
}

QList<QWidget *> pageButtons(ImageViewerWidget &page)
{
    // Both buttons carry the same object name, so only their place tells them apart. Sorting by x
    // makes index 0 the left button and index 1 the right one, whatever order they were created
    // in.
    QList<QWidget *> buttons;
    const auto children = page.findChildren<QWidget *>(QStringLiteral("edgePageButton"), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        buttons << child;
    std::sort(buttons.begin(), buttons.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return buttons;
}

// Which page buttons show: "", "previous", "next".
QString shownButtons(ImageViewerWidget &page)
{
    // isHidden() asks whether the button itself was hidden, regardless of whether its page is on
    // screen. Both buttons must exist, since at(0) and at(1) are read without a size check;
    // construction() covers that.
    const QList<QWidget *> buttons = pageButtons(page);
    QStringList shown;
    if (!buttons.at(0)->isHidden())
        shown << QStringLiteral("previous");
    if (!buttons.at(1)->isHidden())
        shown << QStringLiteral("next");
    return shown.join(QLatin1Char(' '));
}

template <typename T>
T *child(ImageViewerWidget &page, const char *name)
{
    // Searches at any depth and yields null when no object of type T has that name, so renaming a
    // widget in the page breaks the tests that look it up.
    return page.findChild<T *>(QLatin1String(name));
}

QWidget *panel(ImageViewerWidget &page)
{
    return child<QWidget>(page, "imageAnimationControls");
}

MediaSeekSlider *slider(ImageViewerWidget &page)
{
    // The static_cast is unchecked: it holds only as long as the widget with this name is created
    // as a MediaSeekSlider.
    return static_cast<MediaSeekSlider *>(child<QSlider>(page, "imageAnimationSeek"));
}

void sliderMouse(MediaSeekSlider *slider, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Only x matters to the callers, so y is fixed at mid-height. By Qt's convention a press names
    // the button in both arguments, a move passes NoButton with the held buttons, and a release
    // names the button but no longer lists it as held.
    const QPoint local(x, slider->height() / 2);
    QMouseEvent event(type, local, slider->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &event);
}

// Drags the panel's handle by a distance (pressing at its centre).
void dragHandle(ImageViewerWidget &page, const QPoint &by)
{
    QWidget *handle = child<QWidget>(page, "imageAnimationDragHandle");
    // The start is taken once, in global coordinates. The handle travels with the panel, so
    // mapping its centre again after the first move would add the distance already covered. The
    // halfway move makes the drag arrive in two steps.
    const QPoint start = handle->mapToGlobal(handle->rect().center());
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, start + by / 2, Qt::NoButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, start + by, Qt::NoButton, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
}

// Where the panel may go: x from 8 to 8 + dx, y from 8 to 8 + dy.
QPoint travel(ImageViewerWidget &page)
{
    // 40 is the panel height and 16 the two 8 px margins. A 1000 x 600 page with a 440 px panel
    // gives (544, 544), so the panel's x and y both run from 8 to 552. The inner qMax stops a page
    // too small for the panel from giving a negative range: it gives 0, and the panel stays at 8.
    return QPoint(qMax(page.width() - panel(page)->width(), 16) - 16, qMax(page.height() - 40, 16) - 16);
}

} // namespace

void TestImageViewerWidget::initTestCase()
{
    // Settings are redirected once, before any page is built, so that the tests neither read nor
    // change the user's own.
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

void TestImageViewerWidget::init()
{
    // Runs before every test and every data row, so a theme or cursor change in one cannot carry
    // over. The cursor is parked at a fixed spot because a real pointer over the page could bring
    // its own enter and move events.
    viewer_theme::modeStorage() = QStringLiteral("dark");
    viewer_theme::accentStorage() = QColor(QStringLiteral("#47b571"));
    QCursor::setPos(QPoint(1900, 1000));
}

void TestImageViewerWidget::construction()
{
    ImageViewerWidget page;
    page.resize(800, 500);
    QVERIFY(page.preview());
    QCOMPARE(page.preview()->objectName(), QStringLiteral("viewerCanvas"));
    // A single layout item without margins lets the canvas fill the page; the page buttons and the
    // panel float above it and must not be added to the layout.
    QCOMPARE(page.layout()->count(), 1);
    QCOMPARE(page.layout()->contentsMargins(), QMargins());
    const QList<QWidget *> buttons = pageButtons(page);
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->size(), QSize(52, 52));
    for (QWidget *button : buttons)
        QVERIFY(button->isHidden());
    QVERIFY(panel(page)->isHidden());
    QCOMPARE(panel(page)->height(), 40);
    // QVERIFY2 prints the name, so a failure tells which of the children is missing.
    for (const char *name : {"imageAnimationDragHandle", "imageAnimationPlay", "imageAnimationPreviousFrame",
                             "imageAnimationSeek", "imageAnimationFrameLabel", "imageAnimationNextFrame"})
        QVERIFY2(panel(page)->findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(child<QWidget>(page, "imageAnimationDragHandle")->toolTip(),
             QStringLiteral("Drag to move · double-click to reset"));
    QCOMPARE(child<QWidget>(page, "imageAnimationPlay")->toolTip(), QStringLiteral("Play / replay · Space"));
    QCOMPARE(child<QWidget>(page, "imageAnimationPreviousFrame")->accessibleName(), QStringLiteral("Previous frame"));
    QCOMPARE(slider(page)->toolTip(), QStringLiteral("Drag to choose a frame"));
    QCOMPARE(page.uiText(QStringLiteral("previous")), QStringLiteral("Previous image"));
    // An unknown key comes back unchanged instead of as an empty text.
    QCOMPARE(page.uiText(QStringLiteral("unknownKey")), QStringLiteral("unknownKey"));
    QVERIFY(page.selectedText().isEmpty());
}

void TestImageViewerWidget::pageButtonZones_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("shown");
    // The rows assume a page 1000 x 600. Each zone reaches 96 px in from its side, boundary
    // included: 96 still shows "previous" and 97 nothing, while on the right 1000 - 96 = 904 shows
    // "next" and 903 nothing. The y values differ to show that the zones span the full height.
    QTest::newRow("left edge") << QPoint(0, 300) << "previous";
    QTest::newRow("x 96, top") << QPoint(96, 0) << "previous";
    QTest::newRow("x 96, bottom") << QPoint(96, 599) << "previous";
    QTest::newRow("x 97") << QPoint(97, 300) << "";
    QTest::newRow("middle") << QPoint(500, 300) << "";
    QTest::newRow("x 903") << QPoint(903, 300) << "";
    QTest::newRow("x 904") << QPoint(904, 10) << "next";
    QTest::newRow("right edge") << QPoint(999, 590) << "next";
}

void TestImageViewerWidget::pageButtonZones()
{
    QFETCH(QPoint, pointer);
    QFETCH(QString, shown);
    ImageViewerWidget page;
    QVERIFY(showPage(page, QSize(1000, 600)));
    movePointer(page, pointer);
    QCOMPARE(shownButtons(page), shown);
    // Placed 28 px in from the sides, centred vertically.
    const QList<QWidget *> buttons = pageButtons(page);
    // The buttons are 52 px square, so y is (600 - 52) / 2 = 274. The right one starts at 1000 -
    // 52 - 28 = 920.
    QCOMPARE(buttons.at(0)->pos(), QPoint(28, 274));
    QCOMPARE(buttons.at(1)->pos(), QPoint(1000 - 52 - 28, 274));
    // Leaving the page hides them.
    QEvent leave(QEvent::Leave);
    // The leave event goes to the page itself, not to the canvas that receives the moves.
    QCoreApplication::sendEvent(&page, &leave);
    QCOMPARE(shownButtons(page), QString());
}

void TestImageViewerWidget::pageButtonsNeedSwitchImageAndActiveWindow()
{
    ImageViewerWidget page;
    QVERIFY(showPage(page, QSize(1000, 600)));
    movePointer(page, QPoint(10, 300));
    QCOMPARE(shownButtons(page), QStringLiteral("previous"));

    // Nothing to step to: hidden at once and on every move.
    page.setCanSwitchImage(false);
    QCOMPARE(shownButtons(page), QString());
    movePointer(page, QPoint(10, 300));
    QCOMPARE(shownButtons(page), QString());
    page.setCanSwitchImage(true);
    // Allowing the switch again does not bring a button back by itself; the next pointer move
    // does.
    QCOMPARE(shownButtons(page), QString());
    movePointer(page, QPoint(990, 300));
    QCOMPARE(shownButtons(page), QStringLiteral("next"));

    // No image shown.
    page.setImage(QImage());
    movePointer(page, QPoint(10, 300));
    QCOMPARE(shownButtons(page), QString());
    // The image is restored so that in the next case the inactive window is the only reason left
    // for hiding.
    page.setImage(canvas_test::photo(50, 50));

    // Another window is active.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    movePointer(page, QPoint(10, 300));
    QCOMPARE(shownButtons(page), QString());
}

void TestImageViewerWidget::pageButtonsHideDuringSwipe()
{
    ImageViewerWidget page;
    QVERIFY(showPage(page, QSize(1000, 600)));
    ImageSlideOverlay *overlay = page.preview()->slideOverlay();
    // This provider never calls its reply, so no neighbour image arrives and the swipe stays in
    // its tracking state while the buttons are checked.
    overlay->neighborProvider = [](int, const ImageSlideOverlay::NeighborReply &) {};
    movePointer(page, QPoint(10, 300));
    QCOMPARE(shownButtons(page), QStringLiteral("previous"));

    // Calls the overlay directly with a touchpad-style event. The phase matters: a begin without
    // movement opens the gesture, and the following update of -40 px in x makes it a horizontal
    // swipe, which is reported as axis 1.
    auto wheel = [&](Qt::ScrollPhase phase, const QPoint &pixels) {
        QWheelEvent event(QPointF(500, 300), page.mapToGlobal(QPoint(500, 300)), pixels, pixels, Qt::NoButton,
                          Qt::NoModifier, phase, false);
        return overlay->wheel(&event, true);
    };
    QVERIFY(wheel(Qt::ScrollBegin, QPoint(0, 0)));
    QVERIFY(wheel(Qt::ScrollUpdate, QPoint(-40, 0)));
    QVERIFY(overlay->isTracking());
    QCOMPARE(overlay->axis(), 1);
    // The swipe's start hid the buttons; moves during it keep them hidden.
    QCOMPARE(shownButtons(page), QString());
    movePointer(page, QPoint(10, 300));
    QCOMPARE(shownButtons(page), QString());

    // Ends the swipe without a page change; the next move over the edge shows the button again.
    overlay->reset();
    movePointer(page, QPoint(10, 300));
    QCOMPARE(shownButtons(page), QStringLiteral("previous"));
}

void TestImageViewerWidget::buttonsEmitRequests()
{
    ImageViewerWidget page;
    page.setAnimationState(true, false, 0, 5);
    QSignalSpy previous(&page, &ImageViewerWidget::previousImageRequested);
    QSignalSpy next(&page, &ImageViewerWidget::nextImageRequested);
    QSignalSpy toggle(&page, &ImageViewerWidget::toggleAnimationRequested);
    QSignalSpy previousFrame(&page, &ImageViewerWidget::previousAnimationFrameRequested);
    QSignalSpy nextFrame(&page, &ImageViewerWidget::nextAnimationFrameRequested);
    const QList<QWidget *> buttons = pageButtons(page);
    // click() works on widgets that are not on screen, so the page is never shown here. It does
    // nothing on a disabled button, and the exact count of 1 also catches a signal sent twice.
    static_cast<QAbstractButton *>(buttons.at(0))->click();
    static_cast<QAbstractButton *>(buttons.at(1))->click();
    child<QAbstractButton>(page, "imageAnimationPlay")->click();
    child<QAbstractButton>(page, "imageAnimationPreviousFrame")->click();
    child<QAbstractButton>(page, "imageAnimationNextFrame")->click();
    const QVector<int> counts = {int(previous.count()), int(next.count()), int(toggle.count()),
                                 int(previousFrame.count()), int(nextFrame.count())};
    QCOMPARE(counts, QVector<int>({1, 1, 1, 1, 1}));
    QCOMPARE(buttons.at(0)->toolTip(), QStringLiteral("Previous image"));
    QCOMPARE(buttons.at(1)->toolTip(), QStringLiteral("Next image"));
}

void TestImageViewerWidget::frameLabelAndSlider_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("frameCount");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("sample");
    // Frames count from 0 and the label from 1, so frame 3 of 10 reads "4 / 10" and the slider
    // runs from 0 to 9. With a count of 0 the length is unknown: the label drops the total and the
    // slider is disabled, as it is for a single frame.
    QTest::newRow("unknown length") << false << 0 << 0 << "1" << 0 << 0 << false << "0000";
    QTest::newRow("unknown length, later frame") << true << 6 << 0 << "7" << 0 << 0 << false << "0000";
    QTest::newRow("one frame") << false << 0 << 1 << "1 / 1" << 0 << 0 << false << "1 / 1";
    QTest::newRow("ten frames") << true << 3 << 10 << "4 / 10" << 9 << 3 << true << "10 / 10";
    QTest::newRow("frame past the end is clamped on the slider") << false << 12 << 10 << "13 / 10" << 9 << 9
                                                                  << true << "10 / 10";
}

void TestImageViewerWidget::frameLabelAndSlider()
{
    QFETCH(bool, playing);
    QFETCH(int, frame);
    QFETCH(int, frameCount);
    QFETCH(QString, label);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(QString, sample);
    ImageViewerWidget page;
    page.resize(800, 500);
    page.setAnimationState(true, playing, frame, frameCount);
    QVERIFY(!panel(page)->isHidden());
    auto *frameLabel = child<QLabel>(page, "imageAnimationFrameLabel");
    QCOMPARE(frameLabel->text(), label);
    QCOMPARE(frameLabel->toolTip(), QStringLiteral("Frame %1").arg(label));
    // The width comes from the widest text expected, not from the current one, so the label does
    // not push the slider around while frames advance. Ten frames reserve room for "10 / 10"; an
    // unknown length reserves "0000".
    QCOMPARE(frameLabel->width(), frameLabel->fontMetrics().horizontalAdvance(sample) + 4);
    QCOMPARE(slider(page)->minimum(), 0);
    QCOMPARE(slider(page)->maximum(), maximum);
    QCOMPARE(slider(page)->value(), value);
    QCOMPARE(slider(page)->isEnabled(), enabled);
    auto *play = dynamic_cast<SvgToolButton *>(child<QToolButton>(page, "imageAnimationPlay"));
    QCOMPARE(play->svgPath(), playing ? QStringLiteral(":/icons/video_pause.svg") : QStringLiteral(":/icons/video_play.svg"));
    QCOMPARE(play->toolTip(), playing ? QStringLiteral("Pause · Space") : QStringLiteral("Play / replay · Space"));
    QCOMPARE(play->accessibleName(), play->toolTip());

    // Without an animation the panel is hidden again, whatever the other arguments say.
    page.setAnimationState(false, false, 0, 0);
    QVERIFY(panel(page)->isHidden());
}

void TestImageViewerWidget::seekIsThrottled()
{
    ImageViewerWidget page;
    page.resize(800, 500);
    page.setAnimationState(true, false, 0, 200);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy seeks(&page, &ImageViewerWidget::seekAnimationFrameRequested);
    MediaSeekSlider *s = slider(page);
    // The moves below go up to x = 100, so a narrower slider would make their values meaningless.
    QVERIFY(s->width() > 100);

    // State updates that are not a drag never seek.
    page.setAnimationState(true, false, 50, 200);
    // 60 ms is longer than the 40 ms throttle, so a seek wrongly queued by the state update would
    // have fired by now.
    QTest::qWait(60);
    QCOMPARE(seeks.count(), 0);

    // A burst of moves: nothing at once, then one seek with the newest frame.
    sliderMouse(s, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);
    for (int x = 20; x <= 80; x += 10)
        sliderMouse(s, QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
    // No event loop has run since the press, so a timer cannot have fired yet and a count of 0 is
    // certain. The label, on the other hand, follows the slider at once.
    const int newest = s->value();
    QCOMPARE(seeks.count(), 0);
    QCOMPARE(child<QLabel>(page, "imageAnimationFrameLabel")->text(), QStringLiteral("%1 / 200").arg(newest + 1));
    QTRY_COMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toInt(), newest);
    // Two throttle periods without input: the burst must not leave a second seek behind.
    QTest::qWait(80);
    QCOMPARE(seeks.count(), 1);

    // Moves followed at once by the release: the release sends the final frame, the pending one is dropped.
    sliderMouse(s, QEvent::MouseMove, 90, Qt::NoButton, Qt::LeftButton);
    sliderMouse(s, QEvent::MouseMove, 100, Qt::NoButton, Qt::LeftButton);
    sliderMouse(s, QEvent::MouseButtonRelease, 110, Qt::LeftButton, Qt::NoButton);
    // Checked before any waiting, which proves that the release seeks directly and not through the
    // timer. The wait after it then shows that the queued seek was cancelled.
    QCOMPARE(seeks.count(), 2);
    QCOMPARE(seeks.at(1).at(0).toInt(), s->value());
    QTest::qWait(80);
    QCOMPARE(seeks.count(), 2);

    // A long drag sends at most one seek per 40 ms.
    seeks.clear();
    QElapsedTimer clock;
    clock.start();
    QVector<qint64> times;
    connect(&page, &ImageViewerWidget::seekAnimationFrameRequested, this, [&] { times << clock.elapsed(); });
    sliderMouse(s, QEvent::MouseButtonPress, 10, Qt::LeftButton, Qt::LeftButton);
    for (int step = 0; step < 30; ++step) {
        sliderMouse(s, QEvent::MouseMove, 10 + step * 5, Qt::NoButton, Qt::LeftButton);
        QTest::qWait(5);
    }
    sliderMouse(s, QEvent::MouseButtonRelease, 160, Qt::LeftButton, Qt::NoButton);
    // The bound follows the drag's real length: a loaded machine stretches the 5 ms waits.
    const qint64 dragMs = clock.elapsed();
    // At least two seeks: one during the drag and one from the release. The upper bound uses 35 ms
    // instead of 40 to allow for timer inaccuracy; a drag of 150 ms may give 150 / 35 + 2 = 6.
    QVERIFY2(times.size() >= 2 && times.size() <= dragMs / 35 + 2,
             qPrintable(QStringLiteral("%1 seeks in %2 ms").arg(times.size()).arg(dragMs)));
    // Stops before the last gap, because the release sends its seek at once and may follow the
    // previous one closely.
    for (int i = 1; i + 1 < times.size(); ++i)
        QVERIFY2(times.at(i) - times.at(i - 1) >= 35, qPrintable(QString::number(times.at(i) - times.at(i - 1))));
}

void TestImageViewerWidget::stateDuringDragLeavesSlider()
{
    ImageViewerWidget page;
    page.resize(800, 500);
    page.setAnimationState(true, true, 0, 100);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MediaSeekSlider *s = slider(page);
    // Pressing in the middle of 100 frames holds a value well away from the 7 that the state
    // update brings, so the two cannot be confused.
    sliderMouse(s, QEvent::MouseButtonPress, s->width() / 2, Qt::LeftButton, Qt::LeftButton);
    const int held = s->value();
    QVERIFY(held > 30);
    page.setAnimationState(true, true, 7, 100);
    QCOMPARE(s->value(), held);
    QCOMPARE(child<QLabel>(page, "imageAnimationFrameLabel")->text(), QStringLiteral("%1 / 100").arg(held + 1));
    sliderMouse(s, QEvent::MouseButtonRelease, s->width() / 2, Qt::LeftButton, Qt::NoButton);
    // Once the button is up, the same update is applied to the slider again.
    page.setAnimationState(true, true, 7, 100);
    QCOMPARE(s->value(), 7);
}

void TestImageViewerWidget::panelWidth_data()
{
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("expected");   // -1: the layout's minimum width
    // The panel takes the page width less 32, up to 440: 472 - 32 = 440 and 471 - 32 = 439. At 150
    // that would be 118, below what its controls need, so the layout's minimum wins.
    QTest::newRow("wide page") << 1200 << 440;
    QTest::newRow("472 px") << 472 << 440;
    QTest::newRow("471 px") << 471 << 439;
    QTest::newRow("400 px") << 400 << 368;
    QTest::newRow("narrow page: layout minimum") << 150 << -1;
}

void TestImageViewerWidget::panelWidth()
{
    QFETCH(int, pageWidth);
    QFETCH(int, expected);
    ImageViewerWidget page;
    page.setAnimationState(true, false, 0, 10);
    page.resize(pageWidth, 500);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The minimum depends on font and style, so it is read from the layout at run time instead of
    // being written into the table.
    if (expected < 0)
        expected = panel(page)->layout()->minimumSize().width();
    QCOMPARE(panel(page)->width(), expected);
    QCOMPARE(panel(page)->height(), 40);
    // Default place: centred, 16 px above the bottom.
    QCOMPARE(panel(page)->pos(), QPoint(travel(page).x() / 2 + 8, 500 - 56));
}

void TestImageViewerWidget::panelKeepsItsCornerAcrossResizes()
{
    ImageViewerWidget page;
    page.setAnimationState(true, false, 0, 10);
    page.resize(1000, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // Dragged far past the bottom-right corner: clamped into it.
    dragHandle(page, QPoint(3000, 3000));
    QCOMPARE(panel(page)->pos(), QPoint(8, 8) + travel(page));

    // The corner is kept as a share of the travel, not as pixels: at 700 x 400 the panel belongs
    // at (252, 352), and after growing it must go out to the new corner again.
    page.resize(700, 400);
    QCOMPARE(panel(page)->pos(), QPoint(8, 8) + travel(page));
    page.resize(1300, 900);
    QCOMPARE(panel(page)->pos(), QPoint(8, 8) + travel(page));

    // A drag to a middle place keeps its fractions.
    dragHandle(page, QPoint(-430, -426));
    // On the 1300 x 900 page the drag leads from (852, 852) to (422, 426), so 414 and 418 of 844
    // px are used. At 900 x 700 the travel is (444, 644), and rounding gives 218 + 8 = 226 and 319
    // + 8 = 327.
    const QPoint before = panel(page)->pos() - QPoint(8, 8);
    const double fx = double(before.x()) / travel(page).x();
    const double fy = double(before.y()) / travel(page).y();
    page.resize(900, 700);
    QCOMPARE(panel(page)->pos(), QPoint(int(std::lround(fx * travel(page).x())) + 8,
                                        int(std::lround(fy * travel(page).y())) + 8));

    // A double click on the handle puts it back to the bottom centre.
    QWidget *handle = child<QWidget>(page, "imageAnimationDragHandle");
    QTest::mouseDClick(handle, Qt::LeftButton);
    QCOMPARE(panel(page)->pos(), QPoint(travel(page).x() / 2 + 8, 700 - 56));
    // The default place is not a stored fraction. It sits 16 px above the bottom, while a drag may
    // go down to 8 px, so after this resize y must be 444 and not the lowest position, 452.
    page.resize(1000, 500);
    QCOMPARE(panel(page)->pos(), QPoint(travel(page).x() / 2 + 8, 500 - 56));
}

void TestImageViewerWidget::panelWithoutVerticalTravel()
{
    // A page inside a window, so that it can be lower than the canvas would make a window of its own.
    QWidget window;
    window.resize(900, 400);
    auto *inside = new ImageViewerWidget(&window);
    ImageViewerWidget &page = *inside;
    page.setAnimationState(true, false, 0, 10);
    page.setGeometry(0, 0, 900, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Confirms the setup: 50 - 40 leaves less than the two margins, so there is no vertical travel
    // and a fraction cannot be found by dividing by it.
    QCOMPARE(travel(page).y(), 0);
    dragHandle(page, QPoint(-50, 40));
    QCOMPARE(panel(page)->y(), 8);
    // The stored vertical fraction is 1: given room, the panel sits at the bottom.
    page.resize(900, 400);
    // With a height of 400 the travel is 344, so y becomes 352.
    QCOMPARE(panel(page)->y(), 8 + travel(page).y());
}

void TestImageViewerWidget::accessibleDescriptions()
{
    ImageViewerWidget page;
    page.setImage(QImage());
    QCOMPARE(page.accessibleDescription(), QStringLiteral("No image opened"));
    page.setImage(canvas_test::photo(640, 480));
    QCOMPARE(page.accessibleDescription(), QStringLiteral("640 x 480"));
    QVERIFY(page.preview()->hasImage());
    // An empty OCR result leaves the size description in place; only found lines replace it.
    page.setOcrLines({});
    QCOMPARE(page.accessibleDescription(), QStringLiteral("640 x 480"));
    page.setOcrLines({OcrLine{QRect(10, 10, 100, 20), QStringLiteral("first"), 0.9f},
                      OcrLine{QRect(10, 40, 100, 20), QStringLiteral("second"), 0.8f},
                      OcrLine{QRect(10, 70, 100, 20), QStringLiteral("third"), 0.7f}});
    QCOMPARE(page.accessibleDescription(), QStringLiteral("OCR done: 3 lines"));
    QCOMPARE(page.preview()->ocrLines().size(), 3);
    page.setStatusText(QStringLiteral("Loading"));
    QCOMPARE(page.accessibleDescription(), QStringLiteral("Loading"));
    // Re-labelling keeps the description of a shown image, and renews the panel texts.
    page.setAnimationState(true, true, 2, 4);
    page.setLanguage(QStringLiteral("en-US"));
    QCOMPARE(page.accessibleDescription(), QStringLiteral("Loading"));
    QCOMPARE(child<QLabel>(page, "imageAnimationFrameLabel")->text(), QStringLiteral("3 / 4"));
    QCOMPARE(child<QWidget>(page, "imageAnimationPlay")->toolTip(), QStringLiteral("Pause · Space"));
    page.setImage(QImage());
    page.setLanguage(QStringLiteral("en-US"));
    QCOMPARE(page.accessibleDescription(), QStringLiteral("No image opened"));
}

void TestImageViewerWidget::screens()
{
    ImageViewerWidget page;
    QVERIFY(showPage(page, QSize(900, 560)));
    page.setImage(canvas_test::photo(800, 500));
    page.setAnimationState(true, true, 3, 12);
    movePointer(page, QPoint(880, 280));
    QCOMPARE(shownButtons(page), QStringLiteral("next"));
    QVERIFY(saveScreen(page.grab(), QStringLiteral("image_viewer_page")));

    // Far up and to the right, so the panel is clamped into the top-right corner, away from its
    // default place in the first picture.
    dragHandle(page, QPoint(3000, -3000));
    movePointer(page, QPoint(20, 280));
    QVERIFY(saveScreen(page.grab(), QStringLiteral("image_viewer_page_panel_moved")));
}

// Supplies main() with a QApplication, which widgets require. As the Q_OBJECT class is declared in
// a .cpp, its moc output has to be included after it.
QTEST_MAIN(TestImageViewerWidget)
#include "tst_imageviewerwidget.moc"
