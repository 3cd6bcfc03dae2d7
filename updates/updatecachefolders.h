#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Small checks on the folders of the update cache, shared by the download's resume, the cached restore and the
// cleanup. Each one tests the path itself without following a symbolic link. Any thread.
namespace updates::cachefolders {

constexpr qint64 kManifestCap = 1048576;
constexpr qint64 kSignatureCap = 16384;

// Absolute paths of the folders directly in root, newest modification first, at most limit of them.
QStringList newestFolders(const QString &root, int limit);
// A folder that is no symbolic link and has none on its way: its canonical path is its cleaned absolute path.
// Paths below the cache root (whose own links are resolved once, see UpdateService::cacheRoot) are therefore
// refused only for links below the root.
bool plainFolder(const QString &path);
// A regular file, not a symbolic link; its size in *size when given.
bool regularFile(const QString &path, qint64 *size = nullptr);
// The bytes of a regular file of at most cap bytes.
bool readCapped(const QString &path, qint64 cap, QByteArray *bytes);
// "manifest.json" and "manifest.json.sig" of a folder: regular files within their caps, both readable.
bool readSignedManifest(const QString &folder, QByteArray *manifest, QByteArray *signature);
// The release needs a newer system than this one. Missing parts count as 0, so 12.0 is no newer than 12, as the
// update program reads it too.
bool needsNewerSystem(const QString &minimumOS);

} // namespace updates::cachefolders
