#include "app/desktopfiles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace desktop_files {
namespace {

// A file manager that does not answer within this time is taken as absent, so the folder opens instead.
constexpr int kShowItemsTimeoutMs = 5000;

// The freedesktop trash format keeps the origin of a trashed file as a URL-escaped path: every byte of the
// file system's name other than unreserved characters and "/" written as %XX. Linux names are bytes, so the
// bytes are escaped, not a Unicode form of them.
QByteArray trashInfoPathValue(const QString &absolutePath)
{
    const QByteArray bytes = QFile::encodeName(absolutePath);
    static const char hex[] = "0123456789ABCDEF";
    QByteArray value;
    value.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || u == '-' || u == '.' || u == '_' || u == '~' || u == '/';
        if (unreserved) {
            value.append(c);
        } else {
            value.append('%');
            value.append(hex[u >> 4]);
            value.append(hex[u & 0xf]);
        }
    }
    return value;
}

// Qt writes the entry's Path= unescaped: a name holding "%" or "%20" is read back by every trash tool as
// another name (and restored under it), and a line break would break the entry. The entry beside the
// trashed file is written again with the escaped path and the deletion time Qt recorded.
void fixTrashInfoPath(const QString &trashedFile, const QString &originalPath)
{
    const QFileInfo trashed(trashedFile);
    const QDir filesFolder = trashed.absoluteDir();
    if (filesFolder.dirName() != QLatin1String("files"))
        return;
    const QString infoPath = QDir(filesFolder.absoluteFilePath(QStringLiteral("../info")))
                                 .absoluteFilePath(trashed.fileName() + QStringLiteral(".trashinfo"));
    QFile info(infoPath);
    if (!info.open(QIODevice::ReadOnly))
        return;
    const QByteArray written = info.readAll();
    info.close();
    QByteArray deletionDate;
    for (const QByteArray &line : written.split('\n')) {
        if (line.startsWith("DeletionDate="))
            deletionDate = line;
    }
    if (deletionDate.isEmpty())
        deletionDate = "DeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toLatin1();
    const QByteArray entry = "[Trash Info]\nPath=" + trashInfoPathValue(originalPath) + '\n' + deletionDate + '\n';
    if (entry == written)
        return;
    QSaveFile rewritten(infoPath);
    if (!rewritten.open(QIODevice::WriteOnly) || rewritten.write(entry) != entry.size() || !rewritten.commit())
        qWarning("The trash entry %s keeps the unescaped path Qt wrote", qUtf8Printable(infoPath));
}

bool realMoveToTrash(const QString &path)
{
    // Qt looks for the home trash under the user's data folder but creates only its last level; without the
    // folder it moves the file into a "files" folder of the working directory instead. The folder is made
    // first so the file lands in the real trash.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    const QString original = QFileInfo(path).absoluteFilePath();
    QFile file(path);
    if (!file.moveToTrash())
        return false;
    // The file is in the trash; only its entry's recorded origin may still need mending.
    fixTrashInfoPath(file.fileName(), original);
    return true;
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
