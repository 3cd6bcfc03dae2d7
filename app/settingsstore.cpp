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

QString reasonForError(int error)
{
    switch (error) {
    case EPERM:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "it is locked against changes"));
    case EACCES:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "there is no permission to change it"));
    case EROFS:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "its disk is read-only"));
    case ENOSPC:
        return text(QT_TRANSLATE_NOOP("SettingsStore", "its disk is full"));
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The user is told once per run, in a message that does not hold up whatever wrote the settings.
void tellOnce(const QString &message)
{
    qWarning("%s", qUtf8Printable(message));
    ReportState &state = reportState();
    if (state.told)
        return;
    state.told = true;
    if (state.reporter) {
        state.reporter(message);
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [message] {
        auto *dialog = new MessageDialog(QApplication::activeWindow(),
                                         text(QT_TRANSLATE_NOOP("SettingsStore", "Settings cannot be saved")), message);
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
    const QFileInfo info(file);
    if (info.isDir())
        return text(QT_TRANSLATE_NOOP("SettingsStore", "a folder is in its place"));
    if (info.exists()) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return reasonForError(errno);
        ::close(fd);
    }
    // The file is replaced through a new file beside it: its folder must take one.
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return text(QT_TRANSLATE_NOOP("SettingsStore", "%1 is not a folder")).arg(QDir::toNativeSeparators(folder));
    if (folderInfo.isDir() && ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return reasonForError(errno);
    return QString();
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
    tellOnce(cannotSaveText(file, unwritableReason(file)));
    return false;
}

void setReporterForTest(Reporter reporter)
{
    reportState().reporter = std::move(reporter);
    reportState().told = false;
}

} // namespace settings_store
