#include "app/settingsstore.h"

#include "app/messagedialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace settings_store {
namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("SettingsStore", source);
}

struct ReportState
{
    Reporter reporter;
    bool told = false;
};

ReportState &reportState()
{
    static ReportState state;
    return state;
}

// What stands in the way of writing the settings file, kept as a value so that it is worded only when the
// user reads it: a language switch may install another catalogue in between.
struct Obstacle
{
    enum Kind { None, FolderInPlace, NotAFolder, SystemError };
    Kind kind = None;
    int error = 0;  // SystemError: the errno value
    QString folder; // NotAFolder: what stands where the folder belongs
};

QString reasonForError(int error)
{
    switch (error) {
    // The file is replaced through a new file in its folder: a lock or a permission on either stops the write.
    case EPERM:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "it or its folder is locked against changes"));
    case EACCES:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "there is no permission to change it or its folder"));
    case EROFS:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "its disk is read-only"));
    case ENOSPC:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "its disk is full"));
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

Obstacle obstacleFor(const QString &file)
{
    Obstacle obstacle;
    const QFileInfo info(file);
    if (info.isDir()) {
        obstacle.kind = Obstacle::FolderInPlace;
        return obstacle;
    }
    if (info.exists()) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            obstacle.kind = Obstacle::SystemError;
            obstacle.error = errno;
            return obstacle;
        }
        ::close(fd);
    }
    // The file is replaced through a new file beside it: its folder must take one.
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir()) {
        obstacle.kind = Obstacle::NotAFolder;
        obstacle.folder = folder;
        return obstacle;
    }
    if (folderInfo.isDir() && ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        obstacle.kind = Obstacle::SystemError;
        obstacle.error = errno;
    }
    return obstacle;
}

QString reasonText(const Obstacle &obstacle)
{
    switch (obstacle.kind) {
    case Obstacle::None:
        return QString();
    case Obstacle::FolderInPlace:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "a folder is in its place"));
    case Obstacle::NotAFolder:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "%1 is not a folder")).arg(QDir::toNativeSeparators(obstacle.folder));
    case Obstacle::SystemError:
        return reasonForError(obstacle.error);
    }
    return QString();
}

// The user is told once per run, in a message that does not hold up whatever wrote the settings. Heading and
// text are worded together when the message is shown, in the language the interface has by then.
void tellOnce(const QString &file, const Obstacle &obstacle)
{
    qWarning("%s", qUtf8Printable(cannotSaveText(file, reasonText(obstacle))));
    ReportState &state = reportState();
    if (state.told)
        return;
    state.told = true;
    if (!QCoreApplication::instance() || (!state.reporter && !qobject_cast<QApplication *>(QCoreApplication::instance())))
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [file, obstacle] {
        const QString heading = text(QT_TRANSLATE_NOOP("SettingsStore", "Settings cannot be saved"));
        const QString message = cannotSaveText(file, reasonText(obstacle));
        if (const Reporter &reporter = reportState().reporter) {
            reporter(heading, message);
            return;
        }
        auto *dialog = new MessageDialog(QApplication::activeWindow(), heading, message);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton *ok = dialog->addAction(QCoreApplication::translate("MessageDialog", "OK"),
                                            QStringLiteral("messageOk"), 1, true);
        ok->setDefault(true);
        dialog->open();
    });
}

} // namespace

bool BatchedSettings::event(QEvent *event)
{
    // The write QSettings schedules after each change; sync() and the destructor still write.
    if (event->type() == QEvent::UpdateRequest)
        return true;
    return QSettings::event(event);
}

QString unwritableReason(const QString &file)
{
    return reasonText(obstacleFor(file));
}

QString cannotSaveText(const QString &file, const QString &reason)
{
    const QString shownReason =
        reason.isEmpty() ? text(QT_TRANSLATE_NOOP("SettingsStore", "the file could not be written")) : reason;
    return text(QT_TRANSLATE_NOOP("SettingsStore", "Orvex cannot save its settings in %1: %2. Changes made now are "
                                                   "lost when Orvex quits."))
        .arg(QDir::toNativeSeparators(file), shownReason);
}

bool sync(QSettings &settings)
{
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    const QString file = settings.fileName();
    tellOnce(file, obstacleFor(file));
    return false;
}

void setReporterForTest(Reporter reporter)
{
    reportState().reporter = std::move(reporter);
    reportState().told = false;
}

} // namespace settings_store
