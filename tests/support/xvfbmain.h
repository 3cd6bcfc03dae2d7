#pragma once

#include "support/xsession.h"

#include <QApplication>
#include <QtTest>

namespace x_session {

// Runs the tests of T as QTEST_MAIN would, on a private X server with one screen of the given size, and ends
// the server afterwards. Whatever must precede the application object (a scale, attributes) comes before.
template <class T>
int runTestsOnXvfb(int argc, char **argv, const char *screen)
{
    const pid_t xvfb = useXvfb(screen);
    int result = 0;
    {
        QApplication application(argc, argv);
        T test;
        result = QTest::qExec(&test, argc, argv);
    }
    stop(xvfb);
    return result;
}

} // namespace x_session
