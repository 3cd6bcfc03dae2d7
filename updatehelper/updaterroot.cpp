/*
 * Derives the updater root from the environment or the home folder, resolving links even when the
 * last folders do not exist yet.
 */
#include "updatehelper/updaterroot.h"

#include <QDir>
#include <QFileInfo>

namespace macupdate {

QString updaterRoot()
{
    QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return resolvedRootPath(data) + QStringLiteral("/OrvexUpdater");
}

QString resolvedRootPath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    QString existing = clean;
    while (!existing.isEmpty() && existing != QLatin1String("/") && !QFileInfo::exists(existing))
        existing = QFileInfo(existing).path();
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return clean;
    // If /home links to /var/home and /home/a/x is missing, existing is /home/a and the result is
    // /var/home/a/x.
    return QDir::cleanPath(resolved + clean.mid(existing.size()));
}

} // namespace macupdate
