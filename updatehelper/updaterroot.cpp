#include "updatehelper/updaterroot.h"

#include <QDir>

namespace macupdate {

QString updaterRoot()
{
    QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/OrvexUpdater"));
}

} // namespace macupdate
