#include "app/installguide.h"

#include "app/regularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>
#include <QWidget>

bool macInstallGuideShouldShow(const QString &applicationDirPath, bool done)
{
    if (done)
        return false;
    // Read without blocking and only as a regular file: a FIFO in its place must not hang the start.
    QByteArray bytes;
    if (!regular_file::read(QDir(applicationDirPath).filePath(QStringLiteral("../Resources/distribution.json")),
                            1 << 20, &bytes))
        return false;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QJsonValue guide = object.value(QStringLiteral("installationGuide"));
    return guide.isDouble() && guide.toDouble() == 1.0;
}

bool macInstallGuideIsInstalled(const QString &applicationDirPath, const QString &homePath)
{
    const QFileInfo macOs(QDir::cleanPath(applicationDirPath));
    const QFileInfo contents(macOs.path());
    const QFileInfo bundle(contents.path());
    if (macOs.fileName() != QLatin1String("MacOS") || contents.fileName() != QLatin1String("Contents")
        || !bundle.fileName().endsWith(QLatin1String(".app")))
        return false;
    const QString resolved = bundle.canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    return resolved.startsWith(QLatin1String("/Applications/"))
        || resolved.startsWith(QDir::cleanPath(homePath) + QLatin1String("/Applications/"));
}

void scheduleMacInstallGuide(QWidget *window, const std::function<void()> &showSetup)
{
    if (!window)
        return;
    const bool done = QSettings().value(QStringLiteral("onboarding/macFileAssociationsV1"), false).toBool();
    const QString applicationDir = QCoreApplication::applicationDirPath();
    if (!macInstallGuideShouldShow(applicationDir, done) || macInstallGuideIsInstalled(applicationDir, QDir::homePath()))
        return;
    // The window is the timer's context: a window destroyed by then takes the guide with it, and a window
    // that is hidden by then skips it for this run.
    QTimer::singleShot(400, window, [window, showSetup] {
        if (window->isVisible() && showSetup)
            showSetup();
    });
}
