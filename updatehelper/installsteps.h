#pragma once

#include <QString>

// Steps the install shares with the recovery and completion commands.
namespace macupdate {

// The lock file at the path, opened without following a link (mode 0600 when created) and close-on-exec, locked
// with flock(operation) (a blocking operation waits, also through signals). The descriptor, or -1.
int lockFile(const QString &path, int operation);

// ".orvex-update.lock" beside the bundle, opened without following a link (mode 0600 when created), close-on-
// exec so that a started application never holds it, and locked with an exclusive non-blocking flock. The
// descriptor (kept open until exit) or -1.
int lockApplicationsFolder(const QString &bundlePath);

// Starts the bundle's Contents/MacOS/<CFBundleExecutable> detached in the home folder; true when it started.
bool startApplication(const QString &bundlePath);

// The bundle's CFBundleVersion as text (string unchanged, integer in decimal); empty when unreadable.
QString bundleBuild(const QString &bundlePath);

// Text read as a 64-bit integer from its leading decimal digits; anything else reads as 0.
qint64 leadingInteger(const QString &text);

// Deletes a folder tree without following links; false when something remains.
bool removeTree(const QString &path);

} // namespace macupdate
