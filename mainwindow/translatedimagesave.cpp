/*
 * Works out where a translated image may be saved, detects a path that leads to the shown file,
 * and writes the PNG. The functions share no state and do not call each other's checks: writePng
 * replaces whatever its path names, so the caller runs pngPath and namesShownFile first.
 */
#include "mainwindow/translatedimagesave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <sys/stat.h>

namespace translated_image {

QString suggestedPath(const QString &shownPath)
{
    // Only the last suffix is dropped: "a.b.jpg" gives "a.b-translated.png".
    const QFileInfo info(shownPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-translated.png");
}

QString pngPath(const QString &answer)
{
    const QString name = QFileInfo(answer).fileName();
    if (name.isEmpty())
        return QString();
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return answer;
    // "photo." becomes "photo.png", not "photo..png".
    if (name.endsWith(QLatin1Char('.')))
        return answer + QStringLiteral("png");
    if (!name.contains(QLatin1Char('.')))
        return answer + QStringLiteral(".png");
    // Any other dot counts as a suffix, so "photo.v2" is refused like "photo.jpg".
    return QString();
}

namespace {

// stat follows links, so a symbolic link reports the file it leads to.
bool sameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0
        || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

bool namesShownFile(const QString &answer, const QString &shownPath)
{
    const QFileInfo chosen(answer);
    const QFileInfo shown(shownPath);
    if (chosen.absoluteFilePath() == shown.absoluteFilePath())
        return true;
    if (!chosen.exists())
        return false;
    const QString canonical = chosen.canonicalFilePath();
    // A path that cannot be resolved has an empty canonical form, and two empty ones must not
    // count as a match.
    if (!canonical.isEmpty() && canonical == shown.canonicalFilePath())
        return true;
    // A hard link has its own path but writes into the same file.
    return sameFile(answer, shownPath);
}

bool encodePng(QIODevice *device, const QImage &image)
{
    QImageWriter writer(device, "PNG");
    return writer.write(image);
}

bool writePng(const QString &path, const QImage &image, const Encoder &encoder)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!encoder(&file, image)) {
        // Drops the temporary file, leaving the target untouched.
        file.cancelWriting();
        return false;
    }
    // The target is replaced only here, and a write error held back until now also returns false.
    return file.commit();
}

} // namespace translated_image
