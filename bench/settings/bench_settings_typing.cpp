// How long the event loop stalls while a user types into an AI field of the settings dialog: every keystroke
// saves the settings, so its handler runs between two turns of the event loop. Thirty characters are posted
// 40 ms apart, as a quick typist would send them, into the text-model field of a dialog on a real viewer
// window; a 1 ms heartbeat timer measures the longest gap between two of its ticks (the stall a user feels)
// and the time each keystroke took to handle. The same heartbeat runs as long without typing first, for the
// stall the machine itself causes.
//
//   bench_settings_typing [busy threads] [characters]   (defaults 0 and 30)
//
// Busy threads spin on every processor they get, as other programs on a loaded machine would.
// Target: no keystroke stalls the loop for longer than a frame (16 ms) on an idle machine.
//
// Run with QT_QPA_PLATFORM=offscreen on a headless machine; settings and keys live in a throw-away folder.

#include "app/viewertheme.h"
#include "mainwindow/mainwindow.h"
#include "settings/settingsdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    qputenv("ORVEX_TEST_SETTINGS_DIR", QFile::encodeName(dir.path()));
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const int busy = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const int characters = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;

    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i) {
        spinners.emplace_back([&stop] {
            volatile unsigned long n = 0;
            while (!stop.load(std::memory_order_relaxed))
                n = n + 1;
        });
    }

    MainWindow window;
    window.resize(1280, 720);
    window.show();
    SettingsDialog dialog(&window, false, false);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 1;
    QLineEdit *field = nullptr;
    const auto fields = dialog.findChildren<QLineEdit *>(QStringLiteral("settingsField"));
    for (QLineEdit *candidate : fields) {
        if (!field || candidate->mapTo(&dialog, QPoint()).y() > field->mapTo(&dialog, QPoint()).y())
            field = candidate; // the lowest of the four: the vision model
    }
    field->setFocus();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    // The same time without typing first: what the machine alone costs the loop.
    heartbeat.start(1);
    lastTick = clock.nsecsElapsed();
    QTimer::singleShot(40 * characters, &application, &QCoreApplication::quit);
    application.exec();
    const qint64 idleGap = longestGap;
    longestGap = 0;

    std::vector<double> handling;
    int typed = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (typed == characters) {
            typist.stop();
            QTimer::singleShot(100, &application, &QCoreApplication::quit);
            return;
        }
        const QChar c = QLatin1Char(char('a' + typed % 26));
        QElapsedTimer one;
        one.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + typed % 26, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + typed % 26, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
        handling.push_back(one.nsecsElapsed() / 1e6);
        ++typed;
    });
    typist.start(40);
    lastTick = clock.nsecsElapsed();
    application.exec();
    stop = true;
    for (std::thread &spinner : spinners)
        spinner.join();

    std::sort(handling.begin(), handling.end());
    double total = 0;
    for (double ms : handling)
        total += ms;
    std::printf("busy threads %d, %d characters typed (field now %d characters)\n", busy, typed,
                int(field->text().size()));
    std::printf("  longest event-loop stall   %8.1f ms (%.1f ms as long without typing)\n", longestGap / 1e6,
                idleGap / 1e6);
    std::printf("  keystroke handling median  %8.2f ms, longest %8.2f ms, all %8.1f ms\n",
                handling.empty() ? 0.0 : handling[handling.size() / 2], handling.empty() ? 0.0 : handling.back(),
                total);
    return 0;
}
