#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QApplication;
class ViewerApplication;
class QSettings;
class SecretStore;

// The start-up steps of `Orvex` that come before the choice of run mode, and that choice. main.cpp only
// orders them; everything here can be driven from a test.
namespace program_entry {

// Names the current and the older application use for their settings stores.
QString organizationName();
QString applicationName();
QString legacyApplicationName();
QString displayName();
QString version();

// Fills the start-up trace record from the environment, starts its clock and marks "process_entry".
void enterProcess();
// The three application attributes, in the order they must be set before the application object exists.
void setApplicationAttributes();
// Widgets paint with the raster engine only: nothing in the program draws with OpenGL, and a window that could
// take OpenGL children makes the X11 platform load the whole OpenGL stack before its first paint.
void useRasterWidgetsOnly();
// File and colour dialogs are Qt's own: they follow the program's theme and interface language, where the
// desktop's dialogs would stay in the desktop's (light) look and language.
void useOwnDialogs();
// Without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM there is no screen to show anything on: the offscreen
// platform lets the command-line modes run on a headless machine.
void useOffscreenPlatformWithoutDisplay();

// After the application object exists: the system proxy, the names and version, the settings store and the
// window icon.
void prepareApplication();
// A non-empty ORVEX_TEST_SETTINGS_DIR makes INI files in that folder the store of every default-constructed
// settings object. Returns whether the test folder is in use.
bool selectSettingsStore();

// Whether the legacy settings are copied for this raw argument list (not in the self-test runs).
bool shouldMigrateLegacySettings(const QStringList &rawArguments);
// Copies the legacy keys that the current store lacks. The AI service key goes to the secret store, and
// once the secret store answers with it, the plain copy is removed from the legacy store. Both stores are
// given by the caller (the stores step 4 selected, see openCurrentStore and openLegacyStore).
void migrateLegacySettings(QSettings &current, QSettings &legacy, SecretStore &secrets);
// The program's store and the older application's store, in the format selectSettingsStore chose.
std::unique_ptr<QSettings> openCurrentStore();
std::unique_ptr<QSettings> openLegacyStore();

// The keys copied from the older application's store, in copy order.
QStringList legacyKeys();

enum class RunMode { Recognition, SelfTest, Windowed };

// The command line: the standard help option, then the options in their registered order.
class CommandLine
{
public:
    CommandLine();

    QCommandLineParser &parser() { return m_parser; }
    // The parser's standard handling: an unknown option prints the parser's error and ends the process with
    // exit code 1, the help option prints the help text and ends it with 0.
    void process(const QApplication &application);

    RunMode mode() const;
    QString imagePath() const { return m_parser.value(m_ocr); }
    QString engine() const { return m_parser.value(m_engine); }
    QString languages() const { return m_parser.value(m_languages); }
    QString outputPath() const { return m_parser.value(m_output); }
    QStringList paths() const { return m_parser.positionalArguments(); }

private:
    explicit CommandLine(const QList<QCommandLineOption> &recognition);

    QCommandLineParser m_parser;
    QCommandLineOption m_ocr;
    QCommandLineOption m_engine;
    QCommandLineOption m_languages;
    QCommandLineOption m_output;
    QCommandLineOption m_selfTest;
};

// The windowed run: given the application and the positional arguments, it runs the viewer windows and the
// event loop and returns the exit code. It lives with the windows; main.cpp hands it in.
using WindowedRun = std::function<int(ViewerApplication &application, const QStringList &paths)>;

// The bundle self-test: returns its exit code (0 or 1). It lives with the windows too.
using SelfTestRun = std::function<int()>;

// Start-up from "application_ready" to the end of the chosen run mode; returns the exit code.
int run(ViewerApplication &application, const WindowedRun &windowedRun, const SelfTestRun &selfTestRun);

} // namespace program_entry
