// The delayed loading visibility: a target is shown only when loading lasts longer than 100 ms.

#include "viewer/delayedloadingvisibility.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

// Drives a DelayedLoadingVisibility with real timers and reads its target's isHidden() to check
// when a loading indicator appears. Each test creates the target, attaches the visibility object
// to it and switches setActive(). Waits for the target to appear allow 10 s, so a slow machine
// doesn't fail them.
class TestDelayedLoadingVisibility : public QObject
{
    Q_OBJECT

private slots:
    void quickLoadNeverShows();
    void slowLoadShowsAfterTheDelay();
    void secondActivationKeepsTheDelay();
    void deactivationHidesAtOnce();
    void shownTargetIsRaised();
};

void TestDelayedLoadingVisibility::quickLoadNeverShows()
{
    QWidget target;
    // The target becomes the parent, so it must be declared first: locals are destroyed in reverse
    // order, and the child has to go before its parent.
    DelayedLoadingVisibility visibility(&target);
    QCOMPARE(visibility.parent(), &target);
    visibility.setActive(true);
    QVERIFY(target.isHidden());
    QTest::qWait(40);
    visibility.setActive(false);
    // 40 + 150 ms is well past the 100 ms delay, so a timer left running would have shown the
    // target by now.
    QTest::qWait(150);
    QVERIFY(target.isHidden());
    QVERIFY(!visibility.isActive());
}

void TestDelayedLoadingVisibility::slowLoadShowsAfterTheDelay()
{
    QWidget target;
    target.show();
    DelayedLoadingVisibility visibility(&target);
    QElapsedTimer clock;
    clock.start();
    visibility.setActive(true);
    QVERIFY(target.isHidden()); // hidden while the delay runs
    QTRY_VERIFY_WITH_TIMEOUT(!target.isHidden(), 10000);
    // The 5 ms below the nominal delay absorb timer and clock rounding.
    QVERIFY(clock.elapsed() >= 95);
}

void TestDelayedLoadingVisibility::secondActivationKeepsTheDelay()
{
    QWidget target;
    DelayedLoadingVisibility visibility(&target);
    auto *timer = visibility.findChild<QTimer *>(QStringLiteral("delayedLoadingTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    visibility.setActive(true);
    QTest::qWait(60);
    visibility.setActive(true); // must not restart the 100 ms
    // After 60 ms at most 40 remain, plus 5 of slack; a restart would leave about 100. A timer
    // that has already fired reports -1 and passes too.
    QVERIFY2(timer->remainingTime() <= 45, qPrintable(QString::number(timer->remainingTime())));
    QTRY_VERIFY_WITH_TIMEOUT(!target.isHidden(), 10000);
}

void TestDelayedLoadingVisibility::deactivationHidesAtOnce()
{
    QWidget target;
    DelayedLoadingVisibility visibility(&target);
    visibility.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(!target.isHidden(), 10000);
    visibility.setActive(false);
    QVERIFY(target.isHidden());
    // A new load starts a new delay.
    visibility.setActive(true);
    QVERIFY(target.isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!target.isHidden(), 10000);
}

void TestDelayedLoadingVisibility::shownTargetIsRaised()
{
    QWidget parent;
    auto *target = new QWidget(&parent);
    auto *sibling = new QWidget(&parent);
    DelayedLoadingVisibility visibility(target);
    visibility.setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(!target->isHidden(), 10000);
    // raise() moves a widget to the end of its parent's child list, where the later-created
    // sibling stood.
    QCOMPARE(parent.children().last(), target);
    Q_UNUSED(sibling);
}

QTEST_MAIN(TestDelayedLoadingVisibility)
#include "tst_delayedloadingvisibility.moc"
