// How long the event loop stalls while a user types into an AI field of the settings dialog, beside a plain
// line edit in the same run as the reference: every keystroke in the dialog saves the settings, so its
// handler runs between two turns of the event loop. Thirty characters are posted 40 ms apart, as a quick
// typist would send them, into the vision-model field of a dialog on a real viewer window, then into a plain
// QLineEdit of its own window; a 1 ms heartbeat timer measures the longest gap between two of its ticks (the
// stall a user feels) and the time each keystroke took to handle, and the settings file is watched for
// rewrites. The same heartbeat runs as long without typing first, for the stall the machine itself causes.
// Both run on an idle machine and then with busy threads.
//
//   bench_settings_typing [busy threads] [characters]   (defaults: one per processor, and 30)
//
// Busy threads spin on every processor they get, as other programs on a loaded machine would.
// Target: the dialog's field stalls the loop no longer than the plain line edit does, on an idle and on a
// busy machine, and the settings file is not rewritten per keystroke.
//
// Run with QT_QPA_PLATFORM=offscreen on a headless machine; settings and keys live in a throw-away folder.

#include "app/viewertheme.h"
#include "mainwindow/mainwindow.h"
#include "settings/settingsdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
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

#include <sys/stat.h>

namespace {

struct Figures
{
    double idleGapMs = 0;
    double longestGapMs = 0;
    double medianKeyMs = 0;
    double longestKeyMs = 0;
    int rewrites = 0;
    int typed = 0;
};

// The settings file's identity: a rewrite through a new file beside it gives it a new inode.
ino_t fileIdentity(const QByteArray &path)
{
    struct stat info;
    return ::stat(path.constData(), &info) == 0 ? info.st_ino : 0;
}

Figures measure(QApplication &application, QLineEdit *field, int characters, const QByteArray &settingsFile)
{
    Figures figures;
    field->window()->activateWindow();
    field->setFocus();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longestGap = 0;
    ino_t identity = fileIdentity(settingsFile);
    bool watching = false;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        const ino_t current = fileIdentity(settingsFile);
        if (watching && current != identity)
            ++figures.rewrites;
        identity = current;
    });

    // The same time without typing first: what the machine alone costs the loop.
    heartbeat.start(1);
    lastTick = clock.nsecsElapsed();
    QTimer::singleShot(40 * characters, &application, &QCoreApplication::quit);
    application.exec();
    figures.idleGapMs = longestGap / 1e6;
    longestGap = 0;

    std::vector<double> handling;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (figures.typed == characters) {
            typist.stop();
            // Long enough for a write that waits for typing to pause.
            QTimer::singleShot(600, &application, &QCoreApplication::quit);
            return;
        }
        const int n = figures.typed % 26;
        const QString c(QLatin1Char(char('a' + n)));
        QElapsedTimer one;
        one.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + n, Qt::NoModifier, c);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + n, Qt::NoModifier, c);
        QApplication::sendEvent(field, &press);
        QApplication::sendEvent(field, &release);
        handling.push_back(one.nsecsElapsed() / 1e6);
        ++figures.typed;
    });
    watching = true;
    typist.start(40);
    lastTick = clock.nsecsElapsed();
    application.exec();
    heartbeat.stop();

    std::sort(handling.begin(), handling.end());
    figures.longestGapMs = longestGap / 1e6;
    figures.medianKeyMs = handling.empty() ? 0.0 : handling[handling.size() / 2];
    figures.longestKeyMs = handling.empty() ? 0.0 : handling.back();
    return figures;
}

void print(const char *what, const Figures &f)
{
    std::printf("  %-22s %9.1f %9.1f %11.2f %11.2f %9d\n", what, f.longestGapMs, f.idleGapMs, f.medianKeyMs,
                f.longestKeyMs, f.rewrites);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    qputenv("ORVEX_TEST_SETTINGS_DIR", QFile::encodeName(dir.path()));
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvelind"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvelind"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    const int busy = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : processors;
    const int characters = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;
    const QByteArray settingsFile = QFile::encodeName(QSettings().fileName());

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
    // The reference: a line edit that saves nothing, in a window of its own.
    QLineEdit plain;
    plain.resize(400, 40);
    plain.show();
    if (!QTest::qWaitForWindowExposed(&plain))
        return 1;

    std::printf("%d characters, 40 ms apart; times in ms\n", characters);
    std::printf("  %-22s %9s %9s %11s %11s %9s\n", "", "stall", "no typing", "key median", "key longest",
                "rewrites");
    const auto run = [&](const char *title) {
        std::printf("%s\n", title);
        field->clear();
        print("settings dialog field", measure(application, field, characters, settingsFile));
        plain.clear();
        print("plain line edit", measure(application, &plain, characters, settingsFile));
    };
    run("idle machine");

    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i) {
        spinners.emplace_back([&stop] {
            volatile unsigned long n = 0;
            while (!stop.load(std::memory_order_relaxed))
                n = n + 1;
        });
    }
    char title[64];
    std::snprintf(title, sizeof title, "busy machine (%d spinning threads)", busy);
    run(title);
    stop = true;
    for (std::thread &spinner : spinners)
        spinner.join();
    return 0;
}
