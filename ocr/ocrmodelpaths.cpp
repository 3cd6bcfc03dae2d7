/*
 * Finds model folders relative to the executable's folder, or to a replacement folder kept in a
 * global that a mutex guards, and collects candidate folders without duplicates.
 * findAppModelDirectory asks applicationDirectory anew on each call, so a replacement set earlier
 * takes effect at once.
 */
#include "ocr/ocrmodelpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace ocr_models {

namespace {

QMutex overrideMutex;
QString overrideDirectory;

} // namespace

QString applicationDirectory()
{
    {
        // The copy to return is made while the lock is held, and the lock is released before Qt is
        // asked for the real folder.
        QMutexLocker locker(&overrideMutex);
        if (!overrideDirectory.isEmpty())
            return overrideDirectory;
    }
    return QCoreApplication::applicationDirPath();
}

void setApplicationDirectoryForTesting(const QString &dir)
{
    QMutexLocker locker(&overrideMutex);
    overrideDirectory = dir;
}

QString findAppModelDirectory(const QString &modelName)
{
    const QDir app(applicationDirectory());
    const QString inResources = app.filePath(QStringLiteral("../Resources/models/%1").arg(modelName));
    if (QFileInfo::exists(QDir(inResources).filePath(QStringLiteral("model.onnx"))))
        return inResources;
    const QString besideExecutable = app.filePath(QStringLiteral("models/%1").arg(modelName));
    if (QFileInfo::exists(QDir(besideExecutable).filePath(QStringLiteral("model.onnx"))))
        return besideExecutable;
    return inResources;
}

void appendUniqueDirectory(QStringList *list, const QString &path)
{
    if (!list)
        return;
    // Cleaning comes before the comparison, so that different spellings of one folder meet:
    // "models/a/../b/" and "models/b" both become "models/b".
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed()));
    if (cleaned.isEmpty() || list->contains(cleaned, Qt::CaseInsensitive))
        return;
    list->append(cleaned);
}

} // namespace ocr_models
