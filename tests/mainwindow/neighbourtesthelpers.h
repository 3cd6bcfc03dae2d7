#pragma once

// Shared set-up of the tests of the window's background neighbour work (prefetch and swipe neighbours).

#include "mainwindow/navigationtesthelpers.h"

#include <QThreadPool>
#include <QtConcurrent>

namespace neighbour_test {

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
