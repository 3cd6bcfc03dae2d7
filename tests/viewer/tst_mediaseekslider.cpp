/*
 * Tests where a mouse press, drag and release put the value of a MediaSeekSlider, and which pixels
 * it paints for a given value and enabled state. The mouse tests deliver hand-built events through
 * send() to a slider that is never shown, so a result can be read right after the call. Signal
 * spies count presses, releases and value changes. The paint test puts the slider on a dark host,
 * grabs the host and compares one probe pixel per data row.
 */
#include "viewer/mediaseekslider.h"

#include "app/widgettesthelpers.h"

#include <QSignalSpy>
#include <QtTest>

using namespace widget_test;

class TestMediaSeekSlider : public QObject
{
    Q_OBJECT
private slots:
    void pressJumpsToThePoint_data();
    void pressJumpsToThePoint();
    void dragFollowsAndReleaseReports();
    void otherButtonsKeepTheBaseBehaviour();
    void painting_data();
    void painting();
};

namespace {

// sendEvent() delivers the event before it returns, so callers may check the slider on the next
// line. `button` is the one that changed, while `buttons` is the state after the event: a drag
// passes NoButton with LeftButton held, and a left release passes LeftButton with none held.
void send(QWidget *widget, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(x, widget->height() / 2), widget->mapToGlobal(QPoint(x, widget->height() / 2)),
                      button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

void TestMediaSeekSlider::pressJumpsToThePoint_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("left end") << false << 0 << 0 << 0;
    QTest::newRow("right end") << false << 299 << 100 << 100;
    // From the start value of 100, one page step of Qt's default 10 would give 90; x 150 of 300
    // must land near 50 instead.
    QTest::newRow("middle, not a page step") << false << 150 << 48 << 52;
    QTest::newRow("a quarter") << false << 75 << 22 << 27;
    QTest::newRow("beyond the right edge") << false << 400 << 100 << 100;
    QTest::newRow("inverted: left end is the maximum") << true << 0 << 100 << 100;
}

void TestMediaSeekSlider::pressJumpsToThePoint()
{
    QFETCH(bool, inverted);
    QFETCH(int, x);
    QFETCH(int, low);
    QFETCH(int, high);
    MediaSeekSlider slider;
    slider.setRange(0, 100);
    slider.setInvertedAppearance(inverted);
    slider.setValue(low >= 50 ? 0 : 100);   // start far from where the press lands
    slider.resize(300, 20);
    QSignalSpy pressed(&slider, &QSlider::sliderPressed);
    send(&slider, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(slider.isSliderDown());
    QCOMPARE(pressed.count(), 1);
    QVERIFY2(slider.value() >= low && slider.value() <= high, qPrintable(QString::number(slider.value())));
}

void TestMediaSeekSlider::dragFollowsAndReleaseReports()
{
    MediaSeekSlider slider;
    slider.setRange(0, 1000);
    slider.resize(300, 20);
    QSignalSpy values(&slider, &QSlider::valueChanged);
    QSignalSpy released(&slider, &QSlider::sliderReleased);

    send(&slider, QEvent::MouseButtonPress, 60, Qt::LeftButton, Qt::LeftButton);
    const int start = slider.value();
    send(&slider, QEvent::MouseMove, 240, Qt::NoButton, Qt::LeftButton);
    // x 60 of 300 is about 200 of 1000 and x 240 about 800, a rise of some 600.
    QVERIFY(slider.value() > start + 500);
    QVERIFY(slider.isSliderDown());
    QCOMPARE(released.count(), 0);
    // The release lies at 150, away from the last move, so the value must take the release point
    // as well: about 500. That is the third value change, after 0 to 200 and 200 to 800.
    send(&slider, QEvent::MouseButtonRelease, 150, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!slider.isSliderDown());
    QCOMPARE(released.count(), 1);
    QVERIFY(qAbs(slider.value() - 500) <= 20);
    QCOMPARE(values.count(), 3);

    // A move without a press does nothing.
    send(&slider, QEvent::MouseMove, 10, Qt::NoButton, Qt::NoButton);
    QVERIFY(qAbs(slider.value() - 500) <= 20);
}

void TestMediaSeekSlider::otherButtonsKeepTheBaseBehaviour()
{
    MediaSeekSlider slider;
    slider.setRange(0, 100);
    slider.setValue(30);
    slider.resize(300, 20);
    // A left press at 280 would land above 90, so an unchanged 30 shows that the jump belongs to
    // the left button.
    send(&slider, QEvent::MouseButtonPress, 280, Qt::RightButton, Qt::RightButton);
    QVERIFY(!slider.isSliderDown());
    QCOMPARE(slider.value(), 30);
    send(&slider, QEvent::MouseButtonRelease, 280, Qt::RightButton, Qt::NoButton);
    QCOMPARE(slider.value(), 30);
}

void TestMediaSeekSlider::painting_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("expected");
    // A 200 x 20 slider over 0..100: the track runs from x 7 to 193 at y 10; at 25 the handle sits at 53.5.
    QTest::newRow("track ahead of the handle") << 25 << true << QPoint(150, 10) << QColor("#646464");
    QTest::newRow("played part") << 25 << true << QPoint(30, 10) << QColor(Qt::white);
    // y 5 is 5 px above the track's line, so the white here comes from the handle and not from the
    // played part.
    QTest::newRow("handle") << 25 << true << QPoint(53, 5) << QColor(Qt::white);
    QTest::newRow("full") << 100 << true << QPoint(150, 10) << QColor(Qt::white);
    QTest::newRow("disabled played part") << 100 << false << QPoint(150, 10) << QColor("#8a8a8a");
    QTest::newRow("disabled handle") << 0 << false << QPoint(7, 5) << QColor("#8a8a8a");
}

void TestMediaSeekSlider::painting()
{
    QFETCH(int, value);
    QFETCH(bool, enabled);
    QFETCH(QPoint, probe);
    QFETCH(QColor, expected);
    QWidget host;
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(20, 20, 20));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    auto *slider = new MediaSeekSlider(&host);
    slider->setRange(0, 100);
    slider->setValue(value);
    slider->setEnabled(enabled);
    slider->setGeometry(0, 0, 200, 20);
    host.resize(200, 20);
    // grab() renders the host together with its child slider, without a window on the screen.
    const QImage image = host.grab().toImage();
    const QColor actual = image.pixelColor(probe);
    QVERIFY2(near(actual, expected, 2), describe(actual, expected));
    if (value == 25 && enabled)
        QVERIFY(saveScreen(host.grab(), QStringLiteral("media_seek_slider")));
}

QTEST_MAIN(TestMediaSeekSlider)
#include "tst_mediaseekslider.moc"
