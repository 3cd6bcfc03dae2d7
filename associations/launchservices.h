#pragma once

#include "associations/associationentry.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <functional>

// The desktop's file-association services, as the association model and the association page need them.
// On this system they are the freedesktop rules: desktop files name applications, mimeapps.list files say
// which application opens a MIME type, and shared-mime-info maps extensions to MIME types. An application's
// identifier is its desktop-file ID without ".desktop"; this program is "local.quorvelind.viewer".
// Everything runs synchronously on the GUI thread and keeps no state between calls.

// One application that can open a format.
struct MacApplicationCandidate
{
    QString bundleId; // desktop-file ID without ".desktop"
    QString name;     // display name without a trailing ".app"
    QString path;     // this program's bundle, or the application's desktop file
    bool isCurrentDefault = false;
};

namespace launch_services {
inline const QString &orvexBundleId()
{
    static const QString id = QStringLiteral("local.quorvelind.viewer");
    return id;
}
// The MIME type this program registers for Live Photo archives, which shared-mime-info does not know.
inline const QString &livePhotoMimeType()
{
    static const QString type = QStringLiteral("application/x-orvex-livp");
    return type;
}

// The folder the bundle is looked for from; empty restores the running executable's folder.
void setExecutableFolderForTesting(const QString &folder);
// The running executable's folder and path, or the folder set for testing and the program's name in it.
QString executableFolder();
QString executablePath();
// Whether the rebuild of the user's applications folder's mimeinfo.cache, started after its entry was written,
// still runs. Tests wait for it before they change the folder themselves.
bool refreshingApplicationsCache();
// Replaces the application chooser dialog; an empty function restores the real one.
void setApplicationChooserForTesting(std::function<QString(const QString &title)> chooser);

// The handler the desktop names for a MIME type (desktop-file ID without ".desktop"), or empty.
QString defaultHandlerForMimeType(const QString &mimeType);
// Writes "type=ID;" into [Default Applications] of the user's mimeapps.list, keeping every other line.
bool writeDefaultHandler(const QString &mimeType, const QString &desktopId);
// Reads CFBundleIdentifier from a bundle's Contents/Info.plist; empty when there is none.
QString bundleIdentifier(const QString &bundlePath);
// Whether the installed desktop entry names the program of the bundle this copy runs from, or names no
// program that can still be started (or is missing): only then does this copy offer the first-run prompt.
bool desktopEntryNamesThisCopy();
// The program folder of the other copy that the desktop entry names, when this copy runs from a program folder
// of its own and the entry names another one that can still be started; empty otherwise. Every format set to
// this program opens in that copy, and a change made here moves them all to this one.
QString otherCopyNamedByEntry();
} // namespace launch_services

bool macFileAssociationsAvailable();
QUrl macApplicationBundleURL();
QString macContentTypeForExtension(const QString &extension);
// A default written in a mimeapps.list names this program.
bool macIsOrvexDefaultForExtension(const QString &extension);
QString macDefaultApplicationForExtension(const QString &extension);
// error (when given) receives why the user's mimeapps.list could not be written; empty when it was.
QStringList macSetDefaultFileAssociations(const QStringList &extensions, QString *error = nullptr);
QVector<MacApplicationCandidate> macCandidateApplicationsForExtension(const QString &extension);
// Sort tier 0 to 4; tier 2 is the desktop's own default for the type, given as systemDefault.
int candidateRank(const MacApplicationCandidate &candidate, const QString &systemDefault = QString());
// The application at a chosen path, only looked at: nothing is written until it is set as a default.
MacApplicationCandidate macApplicationCandidateForBundlePath(const QString &bundlePath);
QString macChooseApplicationBundlePath(const QString &title);
bool macSetDefaultApplicationForExtension(const QString &extension, const QString &bundleId,
                                          const QString &bundlePath, QString *error = nullptr);
