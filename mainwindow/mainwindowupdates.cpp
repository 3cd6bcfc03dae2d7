/*
 * Drives the title-bar update button from the update service's state and carries the viewed file
 * across an update restart. Progress reports and the dismiss control end in
 * refreshUpdateTitleButton, while a click either starts the install or opens the settings. Before
 * an exit the window reports whether work or edits stand in the way, and saveUpdateSession writes
 * one JSON record to QSettings. After the restart restoreUpdateSession takes that record out, and
 * the path and view wait in m_pendingRestorePath and m_pendingRestoreView for the open that uses
 * them.
 */
#include "mainwindow/mainwindow.h"

#include "app/mediaexportcontroller.h"
#include "app/uilanguage.h"
#include "editor/imageeditorwidget.h"
#include "updatehelper/buildinfo.h"
#include "updatehelper/updateclock.h"
#include "updates/macupdateinstaller.h"
#include "updates/releasehistory.h"
#include "updates/updateservice.h"
#include "updates/updatetitlebutton.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/videoplayerwidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSettings>
#include <QStackedWidget>

// The window's side of an update: the title-bar button and its popover texts, the exit question before an
// install, and the viewing session kept over an update restart.
namespace {

using updates::UpdateService;

const QString kRestartSessionKey = QStringLiteral("updates/restartSession");
// Measured on the stored bytes before they are parsed, so an oversized record is never handed to
// the JSON parser.
constexpr int kMaximumSessionBytes = 16384;
// The limit itself still counts: a session saved at second 1000 is restored at 1900 and refused at
// 1901.
constexpr qint64 kMaximumSessionAgeSeconds = 900;

// The session's ages are read on the update clock, which tests can hold still.
qint64 nowSeconds()
{
    return macupdate::currentUtc().toSecsSinceEpoch();
}

// The offered release's notes for the popover: its changelog groups in the window's language (else English,
// as the history dialog chooses), else the manifest's notes, else a placeholder.
QString popoverNotes(const updates::Manifest &manifest, const QString &language)
{
    const QStringList keys = updates::notesLanguages(language);
    QString notes;
    for (const QString &key : keys) {
        // Notes of nothing but spaces count as missing, so the next language is tried. If no
        // language has text, the last value stays here and the check at the end replaces it.
        notes = manifest.notes.value(key).toString();
        if (!notes.trimmed().isEmpty())
            break;
    }
    const QJsonArray entries = updates::latestReleaseChangelog(manifest.changelog, manifest.version, manifest.build);
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        // Only the first entry of the offered version is used. When it has no groups the loop
        // still ends, and the manifest's notes found above stand.
        if (entry.value(QStringLiteral("version")).toString() != manifest.version)
            continue;
        const QJsonObject sections = entry.value(QStringLiteral("sections")).toObject();
        QJsonArray groups;
        for (const QString &key : keys) {
            // The first language with any groups supplies them all, so one popover never mixes
            // languages.
            groups = sections.value(key).toArray();
            if (!groups.isEmpty())
                break;
        }
        QStringList lines;
        for (const QJsonValue &groupValue : qAsConst(groups)) {
            const QJsonObject group = groupValue.toObject();
            // A group titled "Fixed" with items A and B becomes three lines: "Fixed", "• A" and "•
            // B".
            lines << group.value(QStringLiteral("title")).toString();
            for (const QJsonValue &item : group.value(QStringLiteral("items")).toArray())
                lines << QStringLiteral("• ") + item.toString();
        }
        if (!lines.isEmpty())
            notes = lines.join(QLatin1Char('\n'));
        break;
    }
    if (notes.trimmed().isEmpty())
        notes = MainWindow::tr("No update notes yet.");
    return notes;
}

} // namespace

// Rebuilds the whole button from the service, so it can be called after any change. Only
// m_updateProgress is remembered between calls, with -1 for a share that is not known.
void MainWindow::refreshUpdateTitleButton()
{
    if (!m_updateButton)
        return;
    const UpdateService *service = UpdateService::instance();
    if (!service) {
        m_updateButton->hide();
        return;
    }
    const UpdateService::State state = service->state();
    // Leaving the download forgets its share, so a later download does not start out showing the
    // old percentage.
    if (state != UpdateService::Downloading)
        m_updateProgress = -1;
    else if (m_updateProgress < 0 && service->manifest().size >= 1)
        // A window made during a download (or a resumed one) shows the share already held at once.
        m_updateProgress = int(qBound<qint64>(0, service->receivedBytes() * 100 / service->manifest().size, 100));
    // A hidden button keeps its old texts, so whatever makes it visible again has to come through
    // this method.
    const bool visible = service->shouldShowTitleBarButton();
    m_updateButton->setVisible(visible);
    if (!visible)
        return;

    // An unknown share of -1 is shown as 0%.
    const int percent = qBound(0, m_updateProgress, 100);
    QString tip = tr("Update");
    QString text = tr("Update");
    bool enabled = true;
    bool progress = false;
    // States without a case of their own keep the plain "Update" text, enabled and without
    // progress.
    switch (state) {
    case UpdateService::Downloading:
        tip = tr("Updating…") + QStringLiteral(" %1%").arg(percent);
        text = QStringLiteral("%1%").arg(percent);
        progress = true;
        break;
    case UpdateService::Verifying:
        tip = tr("Verifying update…");
        break;
    case UpdateService::Ready:
        // Another window's install waits for every copy to end: no restart is offered here.
        if (service->installWaitsElsewhere()) {
            tip = tr("Installs when every Orvex window is closed");
        } else {
            tip = tr("Restart to update");
            text = tr("Restart");
        }
        break;
    case UpdateService::PreparingExit:
    case UpdateService::PreparingUpdate:
        tip = tr("Preparing update…");
        text = tr("Preparing…");
        // Disabled so that a second click cannot reach the service while the exit is being
        // prepared.
        enabled = false;
        break;
    case UpdateService::Failed:
        tip = tr("Update failed");
        break;
    default:
        break;
    }

    m_updateButton->setEnabled(enabled);
    m_updateButton->setText(text);
    m_updateButton->setToolTip(tip);
    m_updateButton->setAccessibleDescription(tip);
    // The width follows the word "Update" only, so that the title bar does not shift while the text changes.
    const int wordWidth = QFontMetrics(m_updateButton->font()).horizontalAdvance(tr("Update"));
    // A word 40 pixels wide gives a button of 70; one of 20 is raised to the floor of 30 and gives
    // 60.
    m_updateButton->setFixedWidth(qMax(30, wordWidth) + 30);
    m_updateButton->setProgress(progress, progress ? percent : 0);

    if (UpdateTitleButton::DismissButton *dismiss = m_updateButton->dismissButton()) {
        dismiss->setAccessibleName(tr("Hide update button"));
        dismiss->setToolTip(tr("Hide update button. Enable it again in Settings > About."));
    }

    const updates::Manifest manifest = service->manifest();
    // The popover's status differs from the tooltip only for an update that this window can
    // install by restarting.
    const QString status =
        state == UpdateService::Ready && !service->installWaitsElsewhere() ? tr("Downloaded. Restart to update.") : tip;
    m_updateButton->setPopoverContent(QStringLiteral("Orvex %1").arg(manifest.version), status,
                                      popoverNotes(manifest, ui_language::normalized(m_language)));
    m_updateButton->update();
}

void MainWindow::onUpdateTitleButtonClicked()
{
    UpdateService *service = UpdateService::instance();
    if (!service)
        return;
    // The same condition that puts "Restart" on the button, so a click installs only when the
    // button says so. In any other state, a failed or waiting update included, it opens the
    // settings.
    if (service->state() == UpdateService::Ready && !service->installWaitsElsewhere())
        service->install();
    else
        showSettingsDialog(false, true);
}

void MainWindow::hideUpdateTitleButton()
{
    // Stored before the signal goes out, so that listeners who read the setting again find the new
    // value. It is a static call and needs no service.
    UpdateService::setTitleBarButtonEnabled(false);
    // Every window's button and every open update panel follow the setting at once.
    if (UpdateService *service = UpdateService::instance())
        emit service->changed();
    refreshUpdateTitleButton();
}

void MainWindow::onUpdateProgress(qint64 received, qint64 total)
{
    // 50 of 200 bytes give 25. A total below 1 gives -1, which lets the refresh work the share out
    // from the manifest's size instead.
    const int percent = total >= 1 ? int(qBound<qint64>(0, received * 100 / total, 100)) : -1;
    // Progress can be reported far more often than the whole percentage changes, and each refresh
    // builds the popover notes again.
    if (percent == m_updateProgress)
        return;
    m_updateProgress = percent;
    refreshUpdateTitleButton();
}

// The one list of work that blocks an exit, shared by the silent check and the one that tells the
// user. New background work that must not be cut off belongs here.
bool MainWindow::updateWorkRunning() const
{
    return m_ocrRunning || m_ocrFuture.isRunning() || m_imageDecodeRunning || m_motionPhotoPreparing || m_aiReply
        || (m_mediaExport && m_mediaExport->isBusy());
}

// Answers without asking the user anything. Unsaved edits, running work and an open modal dialog
// each make the window not idle.
bool MainWindow::isUpdateIdle() const
{
    if (isEditing() && m_editor->needsSave())
        return false;
    return !updateWorkRunning() && !QApplication::activeModalWidget();
}

bool MainWindow::prepareUpdateExit()
{
    // Running work is checked before the edits, so the user is not asked to give up edits for an
    // exit that cannot happen yet.
    if (updateWorkRunning()) {
        showToast(tr("Wait for active tasks to finish, then retry update."));
        return false;
    }
    return confirmDiscardEdits();
}

void MainWindow::installUpdateAndQuit()
{
    if (UpdateService *service = UpdateService::instance())
        service->install();
}

// The build is that of the version expected to start next: restoreUpdateSession accepts the record
// only if it equals its own build number.
void MainWindow::saveUpdateSession(qint64 build)
{
    QSettings settings;
    if (m_currentPath.isEmpty()) {
        // With no file open an older record is removed as well, or the next start could bring back
        // a file that was no longer shown.
        settings.remove(kRestartSessionKey);
        // Written out at once, as the process may end soon after.
        settings.sync();
        return;
    }
    QJsonObject session{{QStringLiteral("path"), m_currentPath},
                        {QStringLiteral("build"), double(build)},
                        {QStringLiteral("savedAt"), double(nowSeconds())},
                        {QStringLiteral("thumbnails"), m_thumbnailList && !m_thumbnailList->isCollapsed()}};
    if (m_videoPlayer && m_mediaStack && m_mediaStack->currentWidget() == m_videoPlayer) {
        const double position = double(m_videoPlayer->position());
        // The same "position" key that openVideoFile reads for its start; an image stores the
        // canvas's own view state instead.
        session.insert(QStringLiteral("view"), QJsonObject{{QStringLiteral("position"), position}});
    } else if (ImagePreviewLabel *label = canvas()) {
        session.insert(QStringLiteral("view"), label->viewState());
    }
    settings.setValue(kRestartSessionKey, QJsonDocument(session).toJson(QJsonDocument::Compact));
    settings.sync();
}

void MainWindow::saveSessionForWaitingInstall()
{
    if (m_currentPath.isEmpty())
        return;
    const updates::LastInstallResult waiting = updates::MacUpdateInstaller::lastResultRecord();
    // Only a prepared install that will start the program again can make use of a session.
    if (waiting.state != QLatin1String("prepared") || !waiting.relaunch || waiting.build <= 0)
        return;
    // A session already saved is kept, so among several calls the first one with an open file
    // decides.
    if (QSettings().contains(kRestartSessionKey))
        return;
    saveUpdateSession(waiting.build);
}

void MainWindow::clearPendingRestore()
{
    m_pendingRestorePath.clear();
    m_pendingRestoreView = QJsonObject();
}

// Returns true when the file was opened or the user is being asked for it, and false when nothing
// is restored.
bool MainWindow::restoreUpdateSession()
{
    QByteArray bytes;
    {
        // Consumed by this one read, whatever follows.
        QSettings settings;
        bytes = settings.value(kRestartSessionKey).toByteArray();
        // Removed before the file is touched, so a file that brings the program down on opening is
        // not tried again at the next start.
        settings.remove(kRestartSessionKey);
        settings.sync();
    }
    // A file that is already open goes before the saved one.
    if (!m_currentPath.isEmpty() || bytes.size() > kMaximumSessionBytes)
        return false;
    const QJsonObject session = QJsonDocument::fromJson(bytes).object();
    const qint64 savedAt = qint64(session.value(QStringLiteral("savedAt")).toDouble(0));
    const qint64 build = qint64(session.value(QStringLiteral("build")).toDouble(0));
    const qint64 age = nowSeconds() - savedAt;
    // The age is negative when the clock was set back after saving. Bytes that are missing or not
    // JSON give an empty object, whose savedAt of 0 lies far beyond the limit on a running clock.
    if (build != macupdate::buildNumber() || age < 0 || age > kMaximumSessionAgeSeconds)
        return false;
    const QString path = session.value(QStringLiteral("path")).toString();
    // A relative path would depend on the working directory of the new process. An empty path
    // counts as relative too.
    if (QDir::isRelativePath(path))
        return false;

    const QFileInfo info(path);
    // Set before the open, because openVideoFile compares its absolute path with this one to find
    // the start position.
    m_pendingRestorePath = info.absoluteFilePath();
    m_pendingRestoreView = session.value(QStringLiteral("view")).toObject();
    if (m_thumbnailList)
        m_thumbnailList->setCollapsed(!session.value(QStringLiteral("thumbnails")).toBool(false));

    if (QGuiApplication::platformName() == QLatin1String("cocoa")
        && updates::MacUpdateInstaller::needsFileReauthorization(path)) {
        // Shown without blocking, so this method returns while the user is still choosing. Picking
        // a file continues in openPath, and rejecting the dialog drops the pending view.
        auto *dialog = new QFileDialog(this, tr("Reopen file after update"), info.absolutePath());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->selectFile(info.fileName());
        connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &chosen) { openPath(chosen); });
        connect(dialog, &QFileDialog::rejected, this, [this] { clearPendingRestore(); });
        dialog->setWindowModality(Qt::WindowModal);
        dialog->show();
        return true;
    }
    if (!info.isFile()) {
        clearPendingRestore();
        return false;
    }
    if (openPath(path))
        return true;
    // Without this, opening the same file by hand later would jump to the old view.
    clearPendingRestore();
    return false;
}
