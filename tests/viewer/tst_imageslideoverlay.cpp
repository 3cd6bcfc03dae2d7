// The swipe overlay: axis decision, rubber band, commit on flick or distance, settling, neighbour replies.

#include "canvastesthelpers.h"

#include "viewer/imageslideoverlay.h"

#include <QPointer>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace canvas_test;

namespace {

// A host page with an overlay, a neighbour provider that records requests and a test clock.
struct Rig {
    Rig()
    {
        host.resize(1000, 600);
        overlay = new ImageSlideOverlay(&host);
        overlay->setClockForTest([this] { return now; });
        overlay->frameProvider = [] { return solid(1000, 600, Qt::red); };
        overlay->neighborProvider = [this](int direction, const ImageSlideOverlay::NeighborReply &reply) {
            requests.append(direction);
            replies.append(reply);
            if (answerAtOnce)
                reply(solid(500, 300, direction > 0 ? Qt::green : Qt::blue), [this, direction] { commits.append(direction); });
        };
        overlay->swipeStarted = [this] { ++started; };
    }

    bool send(Qt::ScrollPhase phase, int dx, int dy = 0, bool allowStart = true)
    {
        QWheelEvent event = wheelEvent(QPointF(10, 10), QPoint(dx, dy), QPoint(dx, dy), phase);
        return overlay->wheel(&event, allowStart);
    }

    // A horizontal swipe: begin, updates of step pixels every interval ms, no end.
    void swipe(int total, int step = -10, int interval = 10)
    {
        now = 0;
        send(Qt::ScrollBegin, 0);
        int moved = 0;
        while (std::abs(moved) < std::abs(total)) {
            now += interval;
            moved += step;
            send(Qt::ScrollUpdate, step);
        }
    }

    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isSettling(), 10000);
    }

    QWidget host;
    ImageSlideOverlay *overlay = nullptr;
    qint64 now = 0;
    bool answerAtOnce = true;
    int started = 0;
    QList<int> requests;
    QList<ImageSlideOverlay::NeighborReply> replies;
    QList<int> commits;
};

} // namespace

class TestImageSlideOverlay : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void plainWheelIsNeverConsumed();
    void refusedStarts();
    void axisDecision_data();
    void axisDecision();
    void rubberBandUntilTheNeighbourArrives();
    void finish_data();
    void finish();
    void committedOverlayWaitsForTheNewItem();
    void commitActionMayReset();
    void directionReversal();
    void lateAndMissingReplies();
    void replyAfterOverlayIsGone();
    void gestureDuringSettlingIsSwallowed();
    void momentumAndEnd();
    void verticalGestureStaysInvisible();
    void paintsBothFrames();
};

void TestImageSlideOverlay::construction()
{
    QWidget host;
    ImageSlideOverlay overlay(&host);
    QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(overlay.isHidden());
    QVERIFY(!overlay.isCommitted());
    QCOMPARE(overlay.offset(), 0.0);
}

void TestImageSlideOverlay::plainWheelIsNeverConsumed()
{
    Rig rig;
    QVERIFY(!rig.send(Qt::NoScrollPhase, -50));
    rig.swipe(100);
    QVERIFY(!rig.send(Qt::NoScrollPhase, -50)); // not even mid-swipe
}

void TestImageSlideOverlay::refusedStarts()
{
    Rig rig;
    // The caller's view does not allow a swipe: the whole gesture goes to the caller.
    QVERIFY(!rig.send(Qt::ScrollBegin, -5, 0, false));
    QVERIFY(!rig.send(Qt::ScrollUpdate, -50));
    QVERIFY(!rig.send(Qt::ScrollEnd, 0));
    QVERIFY(rig.requests.isEmpty());

    // Without a neighbour provider every gesture is refused.
    rig.overlay->neighborProvider = nullptr;
    QVERIFY(!rig.send(Qt::ScrollBegin, -5));
    QVERIFY(!rig.send(Qt::ScrollUpdate, -50));
    QVERIFY(!rig.overlay->isTracking());
    QVERIFY(rig.overlay->isHidden());
}

void TestImageSlideOverlay::axisDecision_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("axis");
    QTest::newRow("short diagonal stays undecided") << 10 << 9 << 0;
    QTest::newRow("below the decision distance") << 11 << 0 << 0;
    QTest::newRow("horizontal") << 30 << 10 << 1;
    QTest::newRow("vertical") << 10 << 30 << 2;
    QTest::newRow("no clear dominance") << 20 << 15 << 0;
    QTest::newRow("exactly the decision distance") << -12 << 0 << 1;
}

void TestImageSlideOverlay::axisDecision()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, axis);
    Rig rig;
    QVERIFY(rig.send(Qt::ScrollBegin, 0));
    QVERIFY(rig.send(Qt::ScrollUpdate, dx, dy));
    QCOMPARE(rig.overlay->axis(), axis);
    QCOMPARE(!rig.overlay->isHidden(), axis == 1);
    QCOMPARE(rig.started, axis == 1 ? 1 : 0);
}

void TestImageSlideOverlay::rubberBandUntilTheNeighbourArrives()
{
    Rig rig;
    rig.answerAtOnce = false;
    rig.swipe(500, -50);
    QVERIFY(!rig.overlay->isHidden());
    QCOMPARE(rig.overlay->geometry(), QRect(0, 0, 1000, 600));
    QCOMPARE(rig.overlay->currentFrame().size(), QSize(1000, 600));
    QCOMPARE(rig.requests, QList<int>({1}));
    const double band = -0.12 * 1000 * std::tanh(500.0 / 300.0);
    QVERIFY(qAbs(rig.overlay->offset() - band) < 1e-9);
    QVERIFY(qAbs(rig.overlay->offset() + 111) < 1);

    rig.replies.first()(solid(100, 60, Qt::green), [] {});
    QCOMPARE(rig.overlay->offset(), -500.0);
    // Beyond one page plus the gap the offset stops.
    for (int i = 0; i < 12; ++i)
        rig.send(Qt::ScrollUpdate, -100);
    QCOMPARE(rig.overlay->offset(), -1016.0);
    QCOMPARE(rig.started, 1);
}

void TestImageSlideOverlay::finish_data()
{
    QTest::addColumn<int>("total");       // accumulated dx, negative = fingers to the left
    QTest::addColumn<int>("step");        // dx of each update
    QTest::addColumn<int>("interval");    // ms between updates
    QTest::addColumn<int>("idle");        // ms between the last update and the end
    QTest::addColumn<bool>("neighbour");  // the provider answers
    QTest::addColumn<bool>("commit");

    QTest::newRow("short and slow springs back") << -150 << -15 << 100 << 150 << true << false;
    QTest::newRow("short flick commits") << -150 << -14 << 20 << 20 << true << true;
    QTest::newRow("flick ends too long ago") << -150 << -14 << 20 << 100 << true << false;
    QTest::newRow("distance commits") << -250 << -25 << 100 << 300 << true << true;
    QTest::newRow("distance to the previous item") << 230 << 23 << 100 << 300 << true << true;
    QTest::newRow("no neighbour never commits") << -600 << -60 << 10 << 10 << false << false;
    QTest::newRow("tiny flick is not enough") << -35 << -7 << 5 << 5 << true << false;
    QTest::newRow("too slow for a flick") << -150 << -6 << 10 << 10 << true << false;
}

void TestImageSlideOverlay::finish()
{
    QFETCH(int, total);
    QFETCH(int, step);
    QFETCH(int, interval);
    QFETCH(int, idle);
    QFETCH(bool, neighbour);
    QFETCH(bool, commit);

    Rig rig;
    rig.answerAtOnce = neighbour;
    rig.swipe(total, step, interval);
    const int direction = total < 0 ? 1 : -1;
    QCOMPARE(rig.overlay->direction(), direction);
    rig.now += idle;
    QVERIFY(rig.send(Qt::ScrollEnd, 0));
    QVERIFY(!rig.overlay->isTracking());
    QVERIFY(rig.overlay->isSettling());
    rig.settle();
    if (commit) {
        QCOMPARE(rig.commits, QList<int>({direction}));
        QVERIFY(rig.overlay->isCommitted());
        QCOMPARE(rig.overlay->offset(), -direction * 1016.0);
        QVERIFY(!rig.overlay->isHidden());
    } else {
        QVERIFY(rig.commits.isEmpty());
        QVERIFY(!rig.overlay->isCommitted());
        QCOMPARE(rig.overlay->offset(), 0.0);
        QVERIFY(rig.overlay->isHidden());
    }
}

void TestImageSlideOverlay::committedOverlayWaitsForTheNewItem()
{
    Rig rig;
    rig.swipe(300, -30, 10);
    rig.now += 200;
    rig.send(Qt::ScrollEnd, 0);
    rig.settle();
    QVERIFY(rig.overlay->isCommitted());
    // A new gesture while committed is swallowed whole.
    QVERIFY(rig.send(Qt::ScrollBegin, -5));
    QVERIFY(rig.send(Qt::ScrollUpdate, -50));
    QVERIFY(!rig.overlay->isTracking());
    QVERIFY(rig.send(Qt::ScrollEnd, 0));
    // The owner resets it once the new item is on screen.
    rig.overlay->reset();
    QVERIFY(!rig.overlay->isCommitted());
    QVERIFY(rig.overlay->isHidden());
    QVERIFY(rig.overlay->neighborFrame().isNull());
    QVERIFY(rig.send(Qt::ScrollBegin, -5));
    QVERIFY(rig.overlay->isTracking());
}

void TestImageSlideOverlay::commitActionMayReset()
{
    Rig rig;
    rig.answerAtOnce = false;
    rig.swipe(300, -30, 10);
    bool ran = false;
    rig.replies.first()(solid(10, 10, Qt::green), [&rig, &ran] {
        ran = true;
        rig.overlay->reset(); // drops the stored action while it runs
    });
    rig.now += 200;
    rig.send(Qt::ScrollEnd, 0);
    rig.settle();
    QVERIFY(ran);
    QVERIFY(!rig.overlay->isCommitted());
    QVERIFY(rig.overlay->isHidden());
}

void TestImageSlideOverlay::directionReversal()
{
    Rig rig;
    rig.swipe(100, -20);
    QCOMPARE(rig.requests, QList<int>({1}));
    QCOMPARE(rig.overlay->neighborFrame().pixelColor(0, 0), QColor(Qt::green));

    rig.answerAtOnce = false;
    rig.send(Qt::ScrollUpdate, 60); // -40: still next
    QCOMPARE(rig.requests.size(), 1);
    rig.send(Qt::ScrollUpdate, 40); // 0: crosses to non-negative, the previous item
    QCOMPARE(rig.requests, QList<int>({1, -1}));
    QCOMPARE(rig.overlay->direction(), -1);
    QVERIFY(rig.overlay->neighborFrame().isNull());
    // The reply for the next item comes late and is dropped; its action never runs.
    rig.replies.first()(solid(10, 10, Qt::green), [&rig] { rig.commits.append(99); });
    QVERIFY(rig.overlay->neighborFrame().isNull());
    rig.send(Qt::ScrollUpdate, 300);
    rig.now += 500;
    rig.send(Qt::ScrollEnd, 0);
    rig.settle();
    QVERIFY(rig.commits.isEmpty()); // no frame for the previous item: spring back
}

void TestImageSlideOverlay::lateAndMissingReplies()
{
    Rig rig;
    rig.answerAtOnce = false;

    // No answer at all: rubber band and spring back, however far the swipe.
    rig.swipe(900, -100, 10);
    rig.send(Qt::ScrollEnd, 0);
    rig.settle();
    QVERIFY(rig.overlay->isHidden());

    // An answer after the fingers lifted is dropped.
    rig.swipe(300, -30, 10);
    rig.now += 200;
    rig.send(Qt::ScrollEnd, 0);
    rig.replies.last()(solid(10, 10, Qt::green), [&rig] { rig.commits.append(1); });
    QVERIFY(rig.overlay->neighborFrame().isNull());
    rig.settle();
    QVERIFY(rig.commits.isEmpty());

    // An answer after a reset is dropped.
    rig.swipe(300, -30, 10);
    rig.overlay->reset();
    rig.replies.last()(solid(10, 10, Qt::green), [&rig] { rig.commits.append(1); });
    QVERIFY(rig.overlay->neighborFrame().isNull());

    // An answer during the gesture arrives in place.
    rig.swipe(300, -30, 10);
    rig.replies.last()(solid(10, 10, Qt::green), [&rig] { rig.commits.append(1); });
    QCOMPARE(rig.overlay->offset(), -300.0);
    rig.now += 200;
    rig.send(Qt::ScrollEnd, 0);
    rig.settle();
    QCOMPARE(rig.commits, QList<int>({1}));
}

void TestImageSlideOverlay::replyAfterOverlayIsGone()
{
    auto rig = std::make_unique<Rig>();
    rig->answerAtOnce = false;
    rig->swipe(200, -20);
    const ImageSlideOverlay::NeighborReply reply = rig->replies.first();
    rig.reset();
    bool ran = false;
    reply(solid(10, 10, Qt::green), [&ran] { ran = true; }); // must not touch the destroyed overlay
    QVERIFY(!ran);
}

void TestImageSlideOverlay::gestureDuringSettlingIsSwallowed()
{
    Rig rig;
    rig.swipe(150, -15, 100);
    rig.now += 300;
    rig.send(Qt::ScrollEnd, 0);
    QVERIFY(rig.overlay->isSettling());
    QVERIFY(rig.send(Qt::ScrollBegin, -5));
    QVERIFY(rig.send(Qt::ScrollUpdate, -80));
    QCOMPARE(rig.requests.size(), 1);
    QVERIFY(!rig.overlay->isTracking());
    QVERIFY(rig.send(Qt::ScrollEnd, 0));
    rig.settle();
    QVERIFY(rig.overlay->isHidden());
    QVERIFY(rig.commits.isEmpty());
}

void TestImageSlideOverlay::momentumAndEnd()
{
    Rig rig;
    rig.swipe(300, -30, 10);
    rig.now += 200;
    // The first momentum event ends the fingers' movement; further momentum and the end are consumed.
    QVERIFY(rig.send(Qt::ScrollMomentum, -40));
    QVERIFY(!rig.overlay->isTracking());
    QVERIFY(rig.send(Qt::ScrollMomentum, -40));
    QVERIFY(rig.send(Qt::ScrollEnd, 0));
    // After the end, updates without a begin belong to the caller again.
    QVERIFY(!rig.send(Qt::ScrollUpdate, -40));
    rig.settle();
    QCOMPARE(rig.commits, QList<int>({1}));
}

void TestImageSlideOverlay::verticalGestureStaysInvisible()
{
    Rig rig;
    QVERIFY(rig.send(Qt::ScrollBegin, 0));
    QVERIFY(rig.send(Qt::ScrollUpdate, 2, 40));
    QVERIFY(rig.send(Qt::ScrollUpdate, -60, 10)); // later horizontal movement does not change the axis
    QCOMPARE(rig.overlay->axis(), 2);
    QVERIFY(rig.overlay->isHidden());
    QVERIFY(rig.requests.isEmpty());
    QVERIFY(rig.send(Qt::ScrollEnd, 0));
    QVERIFY(!rig.overlay->isSettling());
    QVERIFY(rig.overlay->isHidden());
}

void TestImageSlideOverlay::paintsBothFrames()
{
    Rig rig;
    rig.overlay->backgroundProvider = [] { return QColor(20, 20, 20); };
    rig.overlay->neighborProvider = [](int, const ImageSlideOverlay::NeighborReply &reply) {
        reply(solid(500, 500, Qt::green), [] {});
    };
    rig.swipe(400, -40, 10);
    const QImage grab = rig.overlay->grab().toImage();
    QVERIFY(saveScreen(grab, QStringLiteral("slide-overlay-mid-swipe")));
    // Snapshot from -400 to 600; the neighbour slot starts at 616 with a 600 x 600 square centred in it.
    QCOMPARE(grab.pixelColor(100, 300), QColor(Qt::red));
    QCOMPARE(grab.pixelColor(598, 300), QColor(Qt::red));
    QCOMPARE(grab.pixelColor(608, 300), QColor(20, 20, 20)); // the gap
    QCOMPARE(grab.pixelColor(700, 300), QColor(20, 20, 20)); // left of the centred neighbour (816..)
    QCOMPARE(grab.pixelColor(900, 300), QColor(Qt::green));
}

QTEST_MAIN(TestImageSlideOverlay)
#include "tst_imageslideoverlay.moc"
