// What a change of every format costs with the user's mimeapps.list short and with 100,000 valid entries:
//   - "set all": making this program the default of the 21 formats (one read-modify-write and the read-back);
//   - "read 21": reading the 21 current defaults as the association page does on every refresh;
//   - xdg-mime and gio naming the default of one type in the same home, for comparison.
// Everything happens in a throw-away home (XDG variables pointing into a temporary folder).
//
//   bench_associations [entries]   (default 100000)
//
// Target: "set all" with 100,000 entries within a few times the figure for a short file, far below a second.

#include "associations/associationactions.h"
#include "associations/launchservices.h"
#include "media/supportedmedia.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

double runTool(const QString &program, const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_DIRS", (dir.path() + QStringLiteral("/usr/share:/usr/share")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (dir.path() + QStringLiteral("/etc/xdg")).toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");

    const QString bundle = dir.path() + QStringLiteral("/bin/Orvex.app");
    write(bundle + QStringLiteral("/Contents/Info.plist"),
          "<plist><dict><key>CFBundleIdentifier</key><string>local.quorvelind.viewer</string></dict></plist>");
    const QString program = bundle + QStringLiteral("/Contents/MacOS/Orvex");
    write(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    launch_services::setExecutableFolderForTesting(dir.path() + QStringLiteral("/bin"));
    write(home + QStringLiteral("/.local/share/applications/other.desktop"),
          "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %F\n");

    const QStringList all = supported_media::imageTypes() + supported_media::videoTypes();
    QTextStream out(stdout);
    out << "case                         short file   " << entries << " entries\n";

    QByteArray large = "[Default Applications]\n";
    for (int i = 0; i < entries; ++i)
        large += "application/x-bench-" + QByteArray::number(i) + "=other.desktop;\n";
    large += "[Added Associations]\nimage/png=other.desktop;\n";

    double set[2] = {0, 0};
    double read[2] = {0, 0};
    double xdgMime[2] = {0, 0};
    double gio[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        const QString list = home + QStringLiteral("/.config/mimeapps.list");
        write(list, round == 0 ? QByteArray("[Default Applications]\nimage/png=other.desktop;\n") : large);
        macRegisterApplicationBundle();
        QElapsedTimer timer;
        timer.start();
        int failed = -1;
        association_actions::setDefaults(all, nullptr, [&failed](const QVector<association_actions::SetResult> &results,
                                                                 const QString &) {
            failed = 0;
            for (const auto &result : results)
                failed += result.ok ? 0 : 1;
        });
        set[round] = timer.nsecsElapsed() / 1e6;
        if (failed != 0)
            out << "warning: " << failed << " formats did not take effect\n";
        timer.restart();
        association_actions::queryStates(all);
        read[round] = timer.nsecsElapsed() / 1e6;
        xdgMime[round] = runTool(QStringLiteral("xdg-mime"), {"query", "default", "image/png"});
        gio[round] = runTool(QStringLiteral("gio"), {"mime", "image/png"});
    }
    const auto row = [&out](const char *name, const double values[2]) {
        out << QString::fromLatin1(name).leftJustified(29) << QString::number(values[0], 'f', 1).rightJustified(8)
            << " ms" << QString::number(values[1], 'f', 1).rightJustified(12) << " ms\n";
    };
    row("set all 21 (this program)", set);
    row("read 21 (this program)", read);
    row("xdg-mime query, one type", xdgMime);
    row("gio mime, one type", gio);
    return 0;
}
