/*
 * Keeps the format rows in step with the desktop and carries out the changes the user asks for.
 * Ticking a row, a section or everything leads to startSet, which confirms a move from another
 * copy, locks the controls and calls setDefaults; applyResults then unlocks them, rereads the
 * desktop through refresh and reports in the status line. A tick is only a request: refresh
 * replaces it with what the desktop really uses. m_busy marks a change in progress and has to be
 * cleared before refresh is called.
 */
#include "associations/fileassociationsettings.h"

#include "app/desktopfiles.h"
#include "app/elidedlabel.h"
#include "app/messagedialog.h"
#include "associations/launchservices.h"
#include "telemetry/startuptelemetry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>

// What the association page reads and changes: the states, the changes of one format, a section or all,
// and the reveal of the program.

namespace {

QString failureKey(const QString &extension)
{
    // For "png" this is "associations/lastFailureStage/png"; refresh and applyResults remove these
    // entries.
    return QStringLiteral("associations/lastFailureStage/") + extension;
}

// Images come first, then videos, joined into a new list on each call.
QStringList allExtensions()
{
    return *association_actions::cachedImageTypes() + *association_actions::cachedVideoTypes();
}

// A folder as the user knows it: under the home folder with "~".
QString shortPath(const QString &path)
{
    const QString home = QDir::homePath();
    // The slash keeps sibling folders out: with the home "/home/user", "/home/user/app" becomes
    // "~/app" while "/home/user2/app" stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + QDir::toNativeSeparators(path.mid(home.size()));
    return QDir::toNativeSeparators(path);
}

} // namespace

void FileAssociationSettings::refresh()
{
    // While a change runs, the rows hold interim text and ticks; applyResults clears the flag and
    // then calls this.
    if (m_busy)
        return;
    QSettings settings;
    const QVector<association_actions::AssociationState> states = association_actions::queryStates(allExtensions());
    // Formats set to this program open in the copy the desktop entry names, which may be another one.
    const QString otherCopy = launch_services::otherCopyNamedByEntry();
    for (const association_actions::AssociationState &state : states) {
        FileAssociationRow *row = m_rows.value(state.extension);
        if (!row)
            continue;
        {
            // The box sends no signals while it takes the state read from the desktop, so the
            // update cannot pass for a user's tick.
            const QSignalBlocker blocker(row->m_check);
            row->m_check->setChecked(state.isOurs);
        }
        QString app = state.defaultAppName.isEmpty() ? tr("System managed") : state.defaultAppName;
        // The name alone cannot tell two copies apart, so the path of the copy the entry names is
        // added.
        if (!otherCopy.isEmpty() && state.defaultAppName == QLatin1String("Orvex"))
            app = tr("Orvex (other copy: %1)").arg(shortPath(otherCopy));
        row->m_appLabel->setFullText(app);
        clearRowStage(row);
        settings.remove(failureKey(state.extension));
    }
    // Has to follow the loop, because the section boxes are counted from the row ticks.
    syncSectionChecks();
}

// refresh calls this for each row it updates, so a failure shown on a row lasts only until the
// next refresh.
void FileAssociationSettings::clearRowStage(FileAssociationRow *row)
{
    row->m_stage.clear();
    row->m_currentApp.clear();
    row->m_chip->hide();
    row->m_reasonPanel->hide();
}

void FileAssociationSettings::syncSectionChecks()
{
    syncSectionCheckState(m_imageSectionCheck, *association_actions::cachedImageTypes());
    syncSectionCheckState(m_videoSectionCheck, *association_actions::cachedVideoTypes());
}

void FileAssociationSettings::syncSectionCheckState(QCheckBox *check, const QStringList &extensions)
{
    if (!check)
        return;
    int ticked = 0;
    for (const QString &extension : extensions) {
        const FileAssociationRow *row = m_rows.value(extension);
        if (row && row->m_check->isChecked())
            ++ticked;
    }
    const QSignalBlocker blocker(check);
    // Zero is tested first, so an empty section is unticked rather than fully ticked. Of ten
    // formats, four ticks give the partial state. A format without a row counts as unticked and
    // keeps its section from becoming full.
    check->setCheckState(ticked == 0 ? Qt::Unchecked
                         : ticked == extensions.size() ? Qt::Checked
                                                       : Qt::PartiallyChecked);
}

void FileAssociationSettings::onSectionToggled(bool image)
{
    // The click has already changed the box, so it is put back from the row ticks before leaving.
    if (m_busy || (m_guideMode && !m_installed)) {
        syncSectionChecks();
        return;
    }
    const QStringList &extensions =
        image ? *association_actions::cachedImageTypes() : *association_actions::cachedVideoTypes();
    // The state of the clicked box is not consulted. The rows decide, so a partly ticked section
    // is completed rather than cleared.
    int ticked = 0;
    for (const QString &extension : extensions) {
        const FileAssociationRow *row = m_rows.value(extension);
        if (row && row->m_check->isChecked())
            ++ticked;
    }
    if (ticked < extensions.size()) {
        // The whole section is passed on, including formats that this program already opens.
        startSet(extensions);
        return;
    }
    syncSectionChecks();
    setStatus(tr("The system always keeps one default app for each format, so a whole section cannot "
                              "be cleared. Use a row's “Change” to switch a format to another app."));
}

void FileAssociationSettings::onRowToggled(const QString &extension, bool checked)
{
    FileAssociationRow *row = m_rows.value(extension);
    if (m_busy) {
        if (row) {
            const QSignalBlocker blocker(row->m_check);
            // checked is the state after the click, so its opposite undoes it.
            row->m_check->setChecked(!checked);
        }
        return;
    }
    if (checked) {
        startSet({extension});
        return;
    }
    // A format always keeps some default: unticking explains that instead of changing anything.
    if (row) {
        const QSignalBlocker blocker(row->m_check);
        row->m_check->setChecked(true);
    }
    showUncheckDialog(extension);
}

void FileAssociationSettings::startSet(const QStringList &extensions)
{
    // Asked before anything is locked or written, so a refusal only needs the ticks reread.
    if (!confirmMoveToThisCopy()) {
        refresh(); // the click that asked is undone
        m_statusLabel->setToolTip(QString());
        setStatus(tr("No change was made."));
        return;
    }
    // Disabling the controls moves the keyboard focus away, and the list would follow it; the place the user
    // was at is put back once the change is shown.
    const ListPosition position = listPosition();
    m_busy = true;
    setControlsEnabled(false);
    if (extensions.size() == 1) {
        if (FileAssociationRow *row = m_rows.value(extensions.first()))
            row->m_appLabel->setFullText(tr("Setting…"));
        setStatus(QString());
    } else {
        setStatus(tr("Updating default applications…"));
    }
    const int requested = extensions.size();
    // Becomes null if the page is destroyed meanwhile. The result is still noted for telemetry
    // then, but no member is touched, either in the completion or after the call.
    QPointer<FileAssociationSettings> page(this);
    // The completion runs before this returns, so applyResults has already enabled the controls
    // again when the position is restored; a disabled control could not take the focus.
    association_actions::setDefaults(
        extensions, this,
        [page, requested](const QVector<association_actions::SetResult> &results, const QString &error) {
            StartupTelemetry::noteAssociationResult(QStringLiteral("settings"), requested, results, !error.isEmpty());
            if (page)
                page->applyResults(results, error);
        });
    if (page)
        restoreListPosition(position);
}

void FileAssociationSettings::setAllDefaults()
{
    // While m_guideMode is on, the request is dropped without a message until m_installed is true.
    if (m_guideMode && !m_installed)
        return;
    startSet(allExtensions());
}

void FileAssociationSettings::applyResults(const QVector<association_actions::SetResult> &results,
                                           const QString &error)
{
    // Must come before refresh, which returns at once while the flag is set.
    m_busy = false;
    setControlsEnabled(true);
    QSettings settings;
    int count = 0;
    QStringList failed;
    for (const association_actions::SetResult &result : results) {
        if (result.ok) {
            settings.remove(failureKey(result.extension));
            ++count;
        } else {
            failed.append(QLatin1Char('.') + result.extension);
        }
    }
    settings.sync();
    refresh();
    // The rows already show the reread state here, so only the message differs: the error takes
    // the place of the counts.
    if (!error.isEmpty()) {
        // The error names the file that could not be written and why.
        setStatus(tr("Could not update default applications.") + QLatin1Char(' ') + error);
        m_statusLabel->setToolTip(error);
        return;
    }
    m_statusLabel->setToolTip(QString());
    // The English source of a count text comes in a singular and a plural form; the catalogues give every
    // language its own plural forms for both.
    if (!failed.isEmpty()) {
        // With three updated and two failed the line reads "Updated 3 formats. 2 did not take
        // effect: .gif, .svg". tr fills in %n, and arg then fills in %1.
        const QString updated = count == 1 ? tr("Updated %n format.", nullptr, count) : tr("Updated %n formats.", nullptr, count);
        setStatus(updated + QLatin1Char(' ')
                               + tr("%n did not take effect: %1", nullptr, failed.size()).arg(failed.join(QStringLiteral(", "))));
    } else {
        setStatus(count == 1 ? tr("Default application updated for %n format.", nullptr, count)
                                          : tr("Default application updated for %n formats.", nullptr, count));
    }
}

void FileAssociationSettings::onRowChangeRequested(const QString &extension)
{
    // Taken before the dialog opens, because the dialog moves the focus away.
    const ListPosition position = listPosition();
    QString error;
    const int outcome = showMacOpenWithDialog(extension, &error);
    const QString dotted = QLatin1Char('.') + extension;
    // An outcome of 1 rereads the list and 0 means that nothing changed; other values are treated
    // as a refusal. An error text takes precedence over everything but 1.
    if (outcome == 1) {
        setStatus(tr("The list has been refreshed after the “Open with” choice for %1.").arg(dotted));
        refresh();
        restoreListPosition(position);
    } else if (!error.isEmpty()) {
        setStatus(error);
    } else if (outcome == 0) {
        setStatus(tr("No change was made for %1.").arg(dotted));
    } else {
#ifdef Q_OS_MACOS
        setStatus(
            tr("To change the app for %1, select a file in Finder → Get Info → Open with → Change All.").arg(dotted));
#else
        setStatus(tr("The desktop did not accept the change. To change the app for %1, use your "
                                  "desktop's default applications settings or the file manager's “Open With” dialog.")
                                   .arg(dotted));
#endif
    }
}

bool FileAssociationSettings::confirmMoveToThisCopy()
{
    const QString otherCopy = launch_services::otherCopyNamedByEntry();
    const QUrl thisCopy = macApplicationBundleURL();
    // There is nothing to ask when the entry names no other copy, or when this copy has no valid
    // bundle URL to offer instead.
    if (otherCopy.isEmpty() || !thisCopy.isValid())
        return true;
    MessageDialog dialog(this, tr("Open formats in this copy?"),
                         tr("Formats set to Orvex now open in another copy of Orvex (%1). After this change, every "
                            "format set to Orvex will open in this copy (%2) instead.")
                             .arg(shortPath(otherCopy), shortPath(thisCopy.toLocalFile())));
    dialog.setObjectName(QStringLiteral("associationMoveCopyDialog"));
    dialog.addAction(tr("Cancel"), QStringLiteral("associationMoveCancel"), QDialog::Rejected, false);
    dialog.addAction(tr("Use this copy"), QStringLiteral("associationMoveConfirm"), QDialog::Accepted, true);
    // Leaving the dialog in another way than by the confirming button counts as a refusal.
    return dialog.exec() == QDialog::Accepted;
}

void FileAssociationSettings::revealApplication()
{
    QString folder = launch_services::executableFolder();
    QDir dir(folder);
    // cdUp changes dir itself, so two steps lead from "/opt/Demo.app/Contents/MacOS" to
    // "/opt/Demo.app". If folder does not end in ".app" after this, the executable itself becomes
    // the target.
    if (dir.dirName() == QLatin1String("MacOS") && dir.cdUp() && dir.cdUp())
        folder = dir.absolutePath();
    const QString target =
        folder.endsWith(QLatin1String(".app")) ? folder : launch_services::executablePath();

#ifdef Q_OS_MACOS
    // startDetached tells only whether the command was started, not whether the file was then
    // shown.
    if (!QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), target}))
        setStatus(tr("Cannot reveal the application."));
#else
    // The session's file manager shows the program selected in its folder. Without one, the folder is handed
    // to whatever application the desktop uses for folders, which may well be none, so the user is told where
    // the program is.
    desktop_files::showInFileManager(target, this, [this, target](bool shown) {
        if (shown)
            return;
        // This is the folder that contains the target, so for a bundle it is the one around the
        // bundle.
        const QString folder = QFileInfo(target).absolutePath();
        desktop_files::openInDefaultApplication(folder);
        setStatus(tr("No file manager answered. The application is in %1.")
                                   .arg(QDir::toNativeSeparators(folder)));
    });
#endif
}

FileAssociationSettings::ListPosition FileAssociationSettings::listPosition() const
{
    ListPosition position;
    position.scroll = m_scroll->verticalScrollBar()->value();
    QWidget *focus = QApplication::focusWidget();
    // Focus outside the page is not recorded, so restoring cannot pull it away from there.
    if (focus && isAncestorOf(focus))
        position.focus = focus;
    return position;
}

void FileAssociationSettings::restoreListPosition(const ListPosition &position)
{
    // The control may have become disabled or hidden since it was recorded; the focus is then left
    // where it is.
    if (position.focus && position.focus->isEnabled() && position.focus->isVisibleTo(this))
        position.focus->setFocus(Qt::OtherFocusReason);
    // Comes after the focus, which can itself scroll the list. The bar limits the value to its
    // range if the list has become shorter.
    m_scroll->verticalScrollBar()->setValue(position.scroll);
}
