#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The freedesktop side of the association layer: base folders, key files (desktop entries, mimeapps.list,
// defaults.list, mimeinfo.cache), which installed application opens a MIME type, and changing the user's mimeapps.list.
// Reading follows the desktop's own library (GIO), since that is what opens files on most desktops: key
// files are read as GKeyFile reads them, an application whose TryExec or Exec program is missing does not
// count, [Removed Associations] hide associations of less important files, and a type without an
// application of its own falls back to its parent types. Every file is read without blocking and only when
// it is a regular file, and parsed key files are kept until the file changes, so a lookup over a large
// mimeapps.list costs a stat per file. Reading is meant for the GUI thread; writing may run anywhere.
namespace xdg {

QString dataHome();
QString configHome();
QString userApplicationsDir();
// The applications folders, the user's first.
QStringList applicationDirs();

using Group = QHash<QString, QString>;
// One group of a key file: repeated groups continue the earlier one and a repeated key's later value wins.
// Empty when the file is missing, is no regular file or lacks the group.
Group readGroup(const QString &path, const QString &group);
bool hasGroup(const QString &path, const QString &group);
// The items of a list value; items are not trimmed (a blank is part of a desktop-file ID, as for GKeyFile).
QStringList listValue(const QString &value);
// A string value with the key-file escapes (\s, \n, \t, \r, \\) undone.
QString unescapeValue(const QString &value);
// The arguments of an Exec value, split and unquoted as the desktop does before it looks the program up;
// field codes and "%%" are left as they stand. Empty when the quoting is broken.
QStringList execArguments(const QString &exec);

// The file of an installed desktop-file ID (with ".desktop"), from the first folder that has it; empty when none.
QString desktopFilePath(const QString &desktopId);
// Whether the desktop can start the application: its entry is an Application whose TryExec and Exec programs
// exist.
bool isLaunchable(const QString &desktopId);

enum class Lookup { Everything, TypeItself, WrittenDefaults, SystemListsOnly };
// The desktop-file ID (without ".desktop") that opens the MIME type; empty when none. Everything reads, for
// the type and then for each of its parent types, the defaults written in every mimeapps.list, then those of
// the applications folders' legacy defaults.list, then the applications that declare the type or were added
// for it. TypeItself reads the same for the type alone: an application that reaches it only through a parent
// type does not count. WrittenDefaults reads only the written defaults, without parent types: the default
// someone chose. SystemListsOnly reads only the system's files of those. An application named in ignoredId
// (a desktop-file ID without ".desktop") is passed over, as if it were not installed.
QString handlerFor(const QString &mimeType, Lookup lookup, const QString &ignoredId = QString());
// Every desktop-file ID (without ".desktop") named as the type's default in a mimeapps.list, most important
// first, installed or not. A legacy defaults.list is not among them: xdg-mime ranks it below the user's
// applications cache.
QStringList writtenDefaults(const QString &mimeType);
// What the [Default Applications] lines of the user's own mimeapps.list files name for the type, most important
// first and as written (installed or not, ".desktop" kept); none without such a line. The user's choice, even
// while its application cannot be found (its folder missing from the data folders, its program on a drive not
// mounted yet).
std::optional<QStringList> userDefaults(const QString &mimeType);
// The applications whose entries declare the type, in folder and name order, then those the user added.
QStringList handlersListing(const QString &mimeType);

// Sets "type=ID;" in [Default Applications] of the user's mimeapps.list for every pair, in one
// read-modify-write under a lock file, written atomically. Every other line, comment and line ending stays
// as it was; other lines for these types in any [Default Applications] group are removed, so that every
// reader agrees on the new default. False when the file could not be read or written; error (when given)
// then receives a translated sentence naming the file and why it could not be written.
bool writeDefaults(const QVector<QPair<QString, QString>> &typesAndDesktopIds, QString *error = nullptr);
// Test seam: makes every write of the user's mimeapps.list fail as the system would with the given errno
// value (EPERM for an immutable file, ENOSPC for a full disk...); 0 restores real writing. Tests run as
// root, where permissions and attributes cannot make a write fail.
void setWriteErrorForTesting(int errorNumber);
// The edit itself, on a file's bytes.
QByteArray withDefaults(const QByteArray &content, const QVector<QPair<QString, QString>> &typesAndDesktopIds);

} // namespace xdg
