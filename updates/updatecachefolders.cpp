/*
 * Inspects cache folders and reads their small files, asking the file system afresh on each call
 * and keeping no state. Reading goes through regularFile, then the size cap in readCapped, and
 * readSignedManifest succeeds only when both of its reads do.
 */
#include "updates/updatecachefolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>
#include <QVersionNumber>

#include <sys/stat.h>

namespace updates::cachefolders {

QStringList newestFolders(const QString &root, int limit)
{
    // Links to folders are listed too, so callers have to test each path with plainFolder.
    const QFileInfoList entries =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Time);
    QStringList folders;
    for (const QFileInfo &entry : entries) {
        if (folders.size() >= limit)
            break;
        folders << entry.absoluteFilePath();
    }
    return folders;
}

bool plainFolder(const QString &path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // lstat judges only the last part of the path; a link further up shows as a canonical path
    // that differs.
    const QFileInfo info(path);
    return info.canonicalFilePath() == QDir::cleanPath(info.absoluteFilePath());
}

bool regularFile(const QString &path, qint64 *size)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (size)
        *size = qint64(status.st_size);
    return true;
}

bool readCapped(const QString &path, qint64 cap, QByteArray *bytes)
{
    qint64 size = 0;
    if (!regularFile(path, &size) || size > cap)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.read(cap + 1);
    // One byte more than cap was asked for, so a file that grew after the size test is refused,
    // not cut short.
    return bytes->size() <= cap && file.error() == QFileDevice::NoError;
}

bool readSignedManifest(const QString &folder, QByteArray *manifest, QByteArray *signature)
{
    const QDir dir(folder);
    return readCapped(dir.filePath(QStringLiteral("manifest.json")), kManifestCap, manifest)
        && readCapped(dir.filePath(QStringLiteral("manifest.json.sig")), kSignatureCap, signature);
}

bool needsNewerSystem(const QString &minimumOS)
{
    return QVersionNumber::fromString(minimumOS).normalized()
        > QVersionNumber::fromString(QSysInfo::productVersion()).normalized();
}

} // namespace updates::cachefolders
