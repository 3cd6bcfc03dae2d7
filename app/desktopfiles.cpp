#include "app/desktopfiles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace desktop_files {
namespace {

// A file manager that does not answer within this time is taken as absent, so the folder opens instead.
constexpr int kShowItemsTimeoutMs = 5000;

bool realMoveToTrash(const QString &path)
{
    // Qt looks for the home trash under the user's data folder but creates only its last level; without the
    // folder it moves the file into a "files" folder of the working directory instead. The folder is made
    // first so the file lands in the real trash.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    QFile file(path);
    return file.moveToTrash();
}

TrashFunction &trashFunction()
{
    static TrashFunction function = nullptr;
    return function;
}

} // namespace

bool moveToTrash(const QString &path)
{
    if (TrashFunction function = trashFunction())
        return function(path);
    return realMoveToTrash(path);
}

void setTrashFunctionForTesting(TrashFunction function)
{
    trashFunction() = function;
}

void showInFileManager(const QString &path, QObject *context, const std::function<void(bool shown)> &done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The URIs to show and an empty start-up notification id.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(!watcher->isError());
    });
}

bool openInDefaultApplication(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace desktop_files
