/*
 * Reads which application the desktop opens each format with, changes that default and supplies
 * the texts for formats and outcomes. setDefaults runs in one go: it checks that associations can
 * be set, writes them, reads the outcome back through queryStates and hands one result per format
 * to the completion before it returns. Each result carries a stage word, which stageShortText and
 * stageDetailText turn into translated text. The first-run gate stands apart: one function reads a
 * settings flag and some environment variables, the other sets the flag.
 */
#include "associations/associationactions.h"

#include "app/settingsstore.h"

#include "associations/launchservices.h"
#include "media/supportedmedia.h"

#include <QCoreApplication>
#include <QHash>
#include <QSettings>

namespace association_actions {
namespace {

// Must equal the literal context in the QT_TRANSLATE_NOOP entries below, or the lookup finds no
// translation and the English text is shown.
const char *const Context = "AssociationActions";

// These are the addresses of the lists themselves, not copies, so callers of cachedImageTypes and
// cachedVideoTypes must not delete what they get.
const QStringList *const g_imageTypes = &supported_media::imageTypes();
const QStringList *const g_videoTypes = &supported_media::videoTypes();

const QHash<QString, const char *> &descriptions()
{
    // The table keeps the untranslated source texts; QT_TRANSLATE_NOOP merely marks them for
    // extraction. Translating at lookup lets the names follow the language in use.
    static const QHash<QString, const char *> table{
        {QStringLiteral("png"), QT_TRANSLATE_NOOP("AssociationActions", "PNG image")},
        {QStringLiteral("jpg"), QT_TRANSLATE_NOOP("AssociationActions", "JPEG image")},
        {QStringLiteral("jpeg"), QT_TRANSLATE_NOOP("AssociationActions", "JPEG image")},
        {QStringLiteral("bmp"), QT_TRANSLATE_NOOP("AssociationActions", "Bitmap image")},
        {QStringLiteral("gif"), QT_TRANSLATE_NOOP("AssociationActions", "GIF image")},
        {QStringLiteral("webp"), QT_TRANSLATE_NOOP("AssociationActions", "WebP image")},
        {QStringLiteral("tif"), QT_TRANSLATE_NOOP("AssociationActions", "TIFF image")},
        {QStringLiteral("tiff"), QT_TRANSLATE_NOOP("AssociationActions", "TIFF image")},
        {QStringLiteral("svg"), QT_TRANSLATE_NOOP("AssociationActions", "SVG vector image")},
        {QStringLiteral("livp"), QT_TRANSLATE_NOOP("AssociationActions", "iPhone Live Photo")},
        {QStringLiteral("heic"), QT_TRANSLATE_NOOP("AssociationActions", "HEIC photo")},
        {QStringLiteral("heif"), QT_TRANSLATE_NOOP("AssociationActions", "HEIF photo")},
        {QStringLiteral("hif"), QT_TRANSLATE_NOOP("AssociationActions", "HIF photo")},
        {QStringLiteral("avif"), QT_TRANSLATE_NOOP("AssociationActions", "AVIF image")},
        {QStringLiteral("mp4"), QT_TRANSLATE_NOOP("AssociationActions", "MP4 video")},
        {QStringLiteral("m4v"), QT_TRANSLATE_NOOP("AssociationActions", "M4V video")},
        {QStringLiteral("mov"), QT_TRANSLATE_NOOP("AssociationActions", "MOV video")},
        {QStringLiteral("mkv"), QT_TRANSLATE_NOOP("AssociationActions", "MKV video")},
        {QStringLiteral("webm"), QT_TRANSLATE_NOOP("AssociationActions", "WebM video")},
        {QStringLiteral("avi"), QT_TRANSLATE_NOOP("AssociationActions", "AVI video")},
        {QStringLiteral("wmv"), QT_TRANSLATE_NOOP("AssociationActions", "WMV video")},
    };
    return table;
}

QString translated(const char *text) { return QCoreApplication::translate(Context, text); }

} // namespace

const QStringList *cachedImageTypes() { return g_imageTypes; }
const QStringList *cachedVideoTypes() { return g_videoTypes; }

QString friendlyName(const QString &extension)
{
    // Lower-cased to match the keys, so "PNG" finds "png". An unknown extension gives a null
    // pointer and then an empty name, not the raw suffix.
    const char *text = descriptions().value(extension.toLower(), nullptr);
    return text ? translated(text) : QString();
}

QString stageShortText(const QString &stage)
{
    if (stage == QLatin1String("ok"))
        return QString();
    if (stage == QLatin1String("not-effective"))
        return QCoreApplication::translate("AssociationActions", "Not applied");
    if (stage == QLatin1String("unavailable"))
        return QCoreApplication::translate("AssociationActions", "Use system settings");
    // Catches whatever stage word is not tested above, so a new stage needs its own branch to get
    // its own text.
    return QCoreApplication::translate("AssociationActions", "Setting failed");
}

// To be asked for failed changes only: apart from "unavailable" the stage is not examined, so "ok"
// would get the text of a failure as well.
QString stageDetailText(const QString &stage, const QString &currentApp)
{
#ifdef Q_OS_MACOS
    // Tested before the application name, since setDefaults attempts nothing in this case and
    // reports no current application.
    if (stage == QLatin1String("unavailable"))
        return QCoreApplication::translate("AssociationActions",
                                           "Run the packaged Orvex.app from Applications to configure file associations.");
    if (!currentApp.isEmpty())
        return QCoreApplication::translate("AssociationActions",
                                           "macOS did not apply the change; this format is still opened by %1. You "
                                           "can change it in Finder → Get Info → Open with → Change All.")
            .arg(currentApp);
    return QCoreApplication::translate(
        "AssociationActions",
        "macOS did not apply the change. You can change it in Finder → Get Info → Open with → Change All.");
#else
    // What a user has here: the desktop's default applications and the file manager's "Open With".
    if (stage == QLatin1String("unavailable"))
        return QCoreApplication::translate("AssociationActions",
                                           "Start Orvex from its program folder (Orvex.app) to configure file "
                                           "associations.");
    if (!currentApp.isEmpty())
        return QCoreApplication::translate("AssociationActions",
                                           "The desktop did not apply the change; this format is still opened by %1. "
                                           "You can change it in your desktop's default applications settings or in "
                                           "the file manager's “Open With” dialog.")
            .arg(currentApp);
    return QCoreApplication::translate("AssociationActions",
                                       "The desktop did not apply the change. You can change it in your desktop's "
                                       "default applications settings or in the file manager's “Open With” dialog.");
#endif
}

// Gives one state per extension in the order passed, duplicates included; setDefaults pairs the
// two lists by index and relies on it.
QVector<AssociationState> queryStates(const QStringList &extensions)
{
    QVector<AssociationState> states;
    states.reserve(extensions.size());
    for (const QString &extension : extensions) {
        AssociationState state;
        state.extension = extension;
        state.defaultAppName = macDefaultApplicationForExtension(extension);
        // Ticked exactly when the desktop opens the format with this program. Starting the program writes down
        // what opens each of its types, so a type without a written default is one nothing else opens, and
        // every reader takes this program for it.
        state.isOurs = macIsOrvexDefaultForExtension(extension) || state.defaultAppName == QLatin1String("Orvex")
                       || state.defaultAppName == QLatin1String("Orvex.app");
        states.append(state);
    }
    return states;
}

void setDefaults(const QStringList &extensions, QObject *, const SetCompletion &completion)
{
    QVector<SetResult> results;
    results.reserve(extensions.size());
    // Without association support nothing is written or queried, yet each format still gets a
    // result, with ok left false.
    if (!macFileAssociationsAvailable()) {
        for (const QString &extension : extensions) {
            SetResult result;
            result.extension = extension;
            result.stage = QStringLiteral("unavailable");
            results.append(result);
        }
        // The error text stays empty because the stage already tells what happened. The completion
        // is called without a check, so it must not be an empty function.
        completion(results, QString());
        return;
    }
    // A change that could not be written at all (the user's mimeapps.list is a folder, immutable, on a full
    // disk...) comes back as the error text, naming the file and the reason.
    QString error;
    const QStringList failed = macSetDefaultFileAssociations(extensions, &error);
    // Read back after the write, so the states show what the desktop uses now, not what was asked
    // for.
    const QVector<AssociationState> states = queryStates(extensions);
    for (int i = 0; i < extensions.size(); ++i) {
        SetResult result;
        result.extension = extensions.at(i);
        // The read-back can overrule the setter: a format listed in failed still counts as ok when
        // this program turns out to be its default.
        result.ok = states.at(i).isOurs || !failed.contains(extensions.at(i));
        result.stage = result.ok ? QStringLiteral("ok") : QStringLiteral("not-effective");
        result.currentApp = states.at(i).defaultAppName;
        results.append(result);
    }
    completion(results, error);
}

bool shouldShowFirstRunPrompt()
{
    // Being set is enough here, whatever the value, while the next variable has to be non-empty.
    // Both are tested before the forcing variable and so win over it.
    if (qEnvironmentVariableIsSet("ORVEX_AUTOMATED_TEST"))
        return false;
    if (!qEnvironmentVariableIsEmpty("ORVEX_TEST_SETTINGS_DIR"))
        return false;
    // Forcing skips the stored flag, so the prompt is due again even after
    // markFirstRunPromptShown.
    if (qgetenv("ORVEX_FORCE_ASSOCIATION_PROMPT") == "1")
        return true;
    return !QSettings().value(QStringLiteral("associations/promptShownV1"), false).toBool();
}

// The scheduler calls this just before the dialog opens, so the offer counts as made however the
// user leaves it.
void markFirstRunPromptShown()
{
    QSettings settings;
    settings.setValue(QStringLiteral("associations/promptShownV1"), true);
    // A file that cannot take the flag brings the prompt back at every start: the user is told why.
    settings_store::sync(settings);
}

// A constant; whether associations can be changed at the moment is asked of
// macFileAssociationsAvailable in setDefaults.
bool platformSupported() { return true; }

} // namespace association_actions
