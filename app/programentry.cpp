/*
 * Takes the process from its first moments to the chosen run mode. The functions that set
 * attributes or the platform belong before the application object is built, since Qt reads them
 * while building it. After that, run sets the names and the settings store, brings over older
 * settings, parses the command line and hands over to recognition, the self-test or the window.
 * The names come first because a QSettings object made without arguments finds its store through
 * them.
 */
#include "app/programentry.h"

#include "app/secretstore.h"
#include "app/startuptrace.h"
#include "app/uilanguage.h"
#include "app/viewerapplication.h"
#include "ocr/ocrcommandline.h"
#include "orvexversion.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QTextStream>


namespace program_entry {

// Organisation and application name locate the settings store, so changing either leaves saved
// settings behind under the old name. The display name has no part in that.
QString organizationName() { return QStringLiteral("Quorvelind"); }
QString applicationName() { return QStringLiteral("Quorvelind"); }
QString legacyApplicationName() { return QStringLiteral("Quorvelind Viewer"); }
QString displayName() { return QStringLiteral("Orvex"); }
QString version() { return QStringLiteral(ORVEX_VERSION); }

QStringList legacyKeys()
{
    return {QStringLiteral("app/language"), SecretStore::aiApiKeyName(), QStringLiteral("ai/baseUrl"),
            QStringLiteral("ai/textModel"), QStringLiteral("ai/visionModel")};
}

void enterProcess()
{
    startup_trace::begin();
    startup_trace::mark(QStringLiteral("process_entry"));
}

void setApplicationAttributes()
{
    // A child widget that gets a native window then does not force its siblings to become native
    // too.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

void useRasterWidgetsOnly()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

void useOwnDialogs()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// Acts only when all three variables are unset or empty. With DISPLAY set to ":0", or a platform
// named explicitly, the choice stays with Qt or the user; otherwise the "offscreen" platform lets
// the program start without a display.
void useOffscreenPlatformWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool selectSettingsStore()
{
    const QString folder = qEnvironmentVariable("ORVEX_TEST_SETTINGS_DIR");
    if (folder.isEmpty())
        return false;
    // openCurrentStore and openLegacyStore ask for this default format, so both follow the folder
    // given here.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    // Stores opened by organisation and name (the statistics switch) use the native format: keep them there too.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    return true;
}

void prepareApplication()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QCoreApplication::setOrganizationName(organizationName());
    QCoreApplication::setApplicationName(applicationName());
    QGuiApplication::setApplicationDisplayName(displayName());
    QCoreApplication::setApplicationVersion(version());
    selectSettingsStore();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/branding/app.png")));
}

// Looks at the raw arguments because migration runs before the command line is parsed. The
// self-tests thus leave the settings and the secret store unmigrated.
bool shouldMigrateLegacySettings(const QStringList &rawArguments)
{
    return !rawArguments.contains(QStringLiteral("--bundle-self-test"))
        && !rawArguments.contains(QStringLiteral("--association-self-test"));
}

// Both stores come from the format selected for this run, so a run with a test settings folder never
// touches the user's own settings.
std::unique_ptr<QSettings> openCurrentStore()
{
    return std::make_unique<QSettings>(QSettings::defaultFormat(), QSettings::UserScope, organizationName(),
                                       applicationName());
}

std::unique_ptr<QSettings> openLegacyStore()
{
    return std::make_unique<QSettings>(QSettings::defaultFormat(), QSettings::UserScope, organizationName(),
                                       legacyApplicationName());
}

namespace {

// Hands the older application's plain AI service key to the secret store, unless a key is kept there
// already, and removes the plain copy once the secret store gives that very key back.
void migrateApiKey(QSettings &legacy, SecretStore &secrets)
{
    const QString name = SecretStore::aiApiKeyName();
    const QString plain = legacy.value(name).toString();
    if (plain.isEmpty())
        return;
    QString stored;
    QString error;
    bool found = secrets.read(name, &stored, &error);
    // A failed read with an error text means the store did not answer; without one, the key is
    // just absent. Only the second case may go on to write, or a key that exists but cannot be
    // read might be replaced.
    if (!found && !error.isEmpty()) {
        qWarning("Legacy AI service key left in place: the secret store cannot be read: %s", qUtf8Printable(error));
        return;
    }
    if (!found) {
        if (!secrets.write(name, plain, &error)) {
            // Kept in memory for this run; the plain copy stays until a later run can store it.
            qWarning("%s", qUtf8Printable(error));
            return;
        }
        // Reads the key back, so the plain copy is removed on proof that it can be fetched, not on
        // the write's answer alone. If the store already held a different key, the comparison
        // fails and both stay as they are.
        found = secrets.read(name, &stored, &error);
    }
    if (found && stored == plain) {
        legacy.remove(name);
        legacy.sync();
    }
}

} // namespace

// A value already in the current store wins, which makes repeated runs harmless: a copied key is
// skipped next time. Ordinary values stay in the older store as well, so a key later missing from
// the current one is copied again at the next start.
void migrateLegacySettings(QSettings &current, QSettings &legacy, SecretStore &secrets)
{
    for (const QString &key : legacyKeys()) {
        if (current.contains(key) || !legacy.contains(key))
            continue;
        if (key == SecretStore::aiApiKeyName())
            migrateApiKey(legacy, secrets);
        else
            current.setValue(key, legacy.value(key));
    }
    current.sync();
}

// Delegates so that the option list is built once and its entries can initialise the members;
// QCommandLineOption has no default constructor.
CommandLine::CommandLine()
    : CommandLine(ocrCommandLineOptions())
{
}

// The recognition options come in their registered order: "ocr", "engine", "lang", then "o"/"output".
CommandLine::CommandLine(const QList<QCommandLineOption> &recognition)
    : m_ocr(recognition.at(0))
    , m_engine(recognition.at(1))
    , m_languages(recognition.at(2))
    , m_output(recognition.at(3))
    , m_selfTest(QStringLiteral("bundle-self-test"),
                 QStringLiteral("Verify packaged OCR buttons, recognition and local mock translation using isolated "
                                "settings."))
{
    m_parser.setApplicationDescription(QStringLiteral("Orvex - Image and Video Viewer"));
    m_parser.addHelpOption();
    m_parser.addOption(m_ocr);
    m_parser.addOption(m_engine);
    m_parser.addOption(m_languages);
    m_parser.addOption(m_output);
    m_parser.addOption(m_selfTest);
    m_parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("Optional image, video or folder to open."));
}

void CommandLine::process(const QApplication &application)
{
    // Does not return for --help or an unknown option: the parser prints its text and ends the
    // process.
    m_parser.process(application);
}

// Recognition wins when both options are given: "--ocr" together with "--bundle-self-test" runs
// recognition.
RunMode CommandLine::mode() const
{
    if (m_parser.isSet(m_ocr))
        return RunMode::Recognition;
    if (m_parser.isSet(m_selfTest))
        return RunMode::SelfTest;
    return RunMode::Windowed;
}

namespace {

int runRecognition(const CommandLine &commandLine)
{
    // An engine's failure reads as it does in the window: in the interface language the window would choose.
    QSettings settings;
    // The language is installed before recognition starts, so that messages made during it are
    // already translated.
    ui_language::install(ui_language::preferred(settings, QLocale::system().uiLanguages()));
    return runOcrCommandLine(commandLine.imagePath(), commandLine.engine(), commandLine.languages(),
                             commandLine.outputPath());
}

} // namespace

// Needs the finished application object. The returned value is the exit code of whichever mode
// ran.
int run(ViewerApplication &application, const WindowedRun &windowedRun, const SelfTestRun &selfTestRun)
{
    startup_trace::mark(QStringLiteral("application_ready"));
    prepareApplication();
    // Migration comes before the mode is chosen, so even the first start reads the values brought
    // over. Both stores are closed at the end of this block, before a mode opens its own.
    if (shouldMigrateLegacySettings(QCoreApplication::arguments())) {
        const std::unique_ptr<QSettings> current = openCurrentStore();
        const std::unique_ptr<QSettings> legacy = openLegacyStore();
        migrateLegacySettings(*current, *legacy, SecretStore::instance());
    }
    CommandLine commandLine;
    commandLine.process(application);
    switch (commandLine.mode()) {
    case RunMode::Recognition:
        return runRecognition(commandLine);
    case RunMode::SelfTest:
        return selfTestRun();
    case RunMode::Windowed:
        break;
    }
    return windowedRun(application, commandLine.paths());
}

} // namespace program_entry
