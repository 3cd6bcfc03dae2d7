#pragma once

#include <QString>

#include <functional>

class QObject;

// The desktop's side of the file commands on Linux (and of revealing the program on the association page):
// the freedesktop trash, the session's file manager and the user's default applications. Nothing here goes
// through a shell; paths are handed over as file URLs.
namespace desktop_files {

// One file's move to the freedesktop trash: the home trash when the file is on the home's volume, else the
// trash at the top of its own volume. Nothing is copied between volumes.
struct TrashMove {
    bool ok = false;
    QString error;       // why the file did not move (translated, for the user) when ok is false
    QString trashedPath; // the file in the trash's "files" folder
    QString infoPath;    // its entry in the trash's "info" folder
};

// Moves one file to the trash. Every failure ends the attempt with the file where it was and no entry left
// behind; the time taken is bounded (a limited number of names is tried).
TrashMove moveToTrash(const QString &path);
// Whether the file could be moved now, with the checks the move makes before it touches anything: the file
// is there, its folder lets this user take it out, and its volume has a trash. Empty when nothing stands in
// the way, else the reason. A move can still fail afterwards (the disk fills, another program acts).
QString trashRefusal(const QString &path);
// Puts a file that moveToTrash moved back at originalPath (never over another file) and removes its entry.
// False, with the reason in `error`, when it could not.
bool restoreFromTrash(const TrashMove &moved, const QString &originalPath, QString *error = nullptr);

// Test seams: replace the check and the move (null restores each). Let tests make a move fail, which
// permissions cannot do when the tests run as root.
using TrashCheckFunction = QString (*)(const QString &path);
using TrashFunction = TrashMove (*)(const QString &path);
void setTrashFunctionsForTesting(TrashCheckFunction check, TrashFunction move);
// Replaces access(2) in the trash's checks of the file's folder and of the trash's folders (null restores
// it), so a test can play a read-only drive, which a test cannot mount.
using TrashAccessFunction = int (*)(const char *path, int mode);
void setTrashAccessForTesting(TrashAccessFunction access);

// Asks the session's file manager to show the file selected in its folder (FileManager1.ShowItems on the
// session bus). The answer comes later, on the GUI thread: done(true) once the file manager took the
// request, done(false) without a session bus, without a file manager, or when the call failed. Nothing
// is called once context is gone.
void showInFileManager(const QString &path, QObject *context, const std::function<void(bool shown)> &done);

// Opens a file or a folder in the user's default application for it; false when none could be started.
bool openInDefaultApplication(const QString &path);

} // namespace desktop_files
