#pragma once

#include <QString>

#include <functional>

class QObject;

// The desktop's side of the file commands on Linux (and of revealing the program on the association page):
// the freedesktop trash, the session's file manager and the user's default applications. Nothing here goes
// through a shell; paths are handed over as file URLs.
namespace desktop_files {

// Moves one file to the trash of its volume (the freedesktop trash). False when it did not move.
bool moveToTrash(const QString &path);

// Test seam: replaces the move to the trash (null restores it). Lets tests make one move fail, which
// permissions cannot do when the tests run as root.
using TrashFunction = bool (*)(const QString &path);
void setTrashFunctionForTesting(TrashFunction function);

// Asks the session's file manager to show the file selected in its folder (FileManager1.ShowItems on the
// session bus). The answer comes later, on the GUI thread: done(true) once the file manager took the
// request, done(false) without a session bus, without a file manager, or when the call failed. Nothing
// is called once context is gone.
void showInFileManager(const QString &path, QObject *context, const std::function<void(bool shown)> &done);

// Opens a file or a folder in the user's default application for it; false when none could be started.
bool openInDefaultApplication(const QString &path);

} // namespace desktop_files
