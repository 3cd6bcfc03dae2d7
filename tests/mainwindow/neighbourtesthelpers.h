#pragma once

// Shared set-up of the tests of the window's background neighbour work (prefetch and swipe neighbours).

#include "mainwindow/navigationtesthelpers.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>

namespace neighbour_test {

// Occupies the one thread of a pool until released, so that jobs started meanwhile wait in its queue.
class PoolBlocker
{
public:
    explicit PoolBlocker(QThreadPool *pool)
    {
        QSemaphore *gate = &m_gate;
        QSemaphore *started = &m_started;
        m_future = QtConcurrent::run(pool, [gate, started] {
            started->release();
            gate->acquire();
        });
        m_started.acquire();
    }
    ~PoolBlocker() { release(); }
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.release();
        m_future.waitForFinished();
    }

private:
    QSemaphore m_gate;
    QSemaphore m_started;
    QFuture<void> m_future;
    bool m_released = false;
};

// Waits until no decode, listing, prefetch or swipe job of the window runs, three checks in a row 100 ms
// apart (the fetch-ahead chain pauses 60 ms between its links).
inline bool settle(MainWindow &window)
{
    const auto calm = [&window] {
        return navigation_test::idle(window) && !window.isPrefetchRunning() && !window.isSlideNeighborRunning();
    };
    for (int quiet = 0; quiet < 3;) {
        if (!navigation_test::waitUntil(calm))
            return false;
        QTest::qWait(100);
        quiet = calm() ? quiet + 1 : 0;
    }
    return true;
}

} // namespace neighbour_test
