#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The file and process primitives every update step rests on. They keep no state, log nothing and answer
// only by their result, so they may run on any thread. The Linux realisations of the platform calls (exclusive
// rename, folder flush, process start, process listing) all live in fileprimitives.cpp.
namespace macupdate {

// The JSON object stored in the file; nothing when the file is unreadable, not JSON, or not an object at the
// top level. The whole file is read: callers that need a size limit check it first.
std::optional<QJsonObject> readJSON(const QString &path);

// Writes the object as compact JSON through an atomic replace, then flushes the file and its folder to disk.
// True only when every step succeeded; nothing is retried and a written file is never removed again.
bool writeJSON(const QString &path, const QJsonObject &object);

// Starts the executable at the absolute path with the arguments (no shell; environment and working folder
// inherited), its standard output and error on one pipe, reads that pipe to its end and waits for the exit.
// True exactly when the tool exits with status 0; output (when given) receives what it wrote, as UTF-8.
bool run(const QString &tool, const QStringList &arguments, QString *output = nullptr);

struct RunningApplication {
    QString bundlePath;   // the resolved application folder the process runs from
    qint64 processIdentifier = 0;
};

// The running processes whose executable lies in "<bundlePath>/Contents/MacOS/", matched by plain string
// equality with the resolved folder: callers pass a path that is already resolved.
QList<RunningApplication> running(const QString &bundlePath);

// Flushes a file or folder to disk through a read-only descriptor; false when it cannot be opened or flushed.
bool syncPath(const QString &path);

} // namespace macupdate

// Renames source to destination without ever replacing an existing destination and without copying across
// file systems; after a rename the folder the source left is flushed (its failure to open is ignored).
bool movePath(const QString &source, const QString &destination);

// Swaps two existing paths in one atomic step, so that neither name is ever missing. False with *unsupported
// set when the file system cannot exchange (the caller then falls back to two renames); false with it clear
// when the exchange failed otherwise. After a swap the folder is flushed.
bool exchangePaths(const QString &first, const QString &second, bool *unsupported);
