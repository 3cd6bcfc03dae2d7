/*
 * Opens the settings dialog and carries its changes into the window, with accent and pairing
 * changes each getting their own refresh.
 */
#include "mainwindow/mainwindow.h"

#include "editor/imageeditorwidget.h"
#include "settings/settingsdialog.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/viewerwelcomepage.h"

#include <QApplication>

void MainWindow::showSettingsDialog(bool welcome, bool aboutPage)
{
    SettingsDialog::run(this, welcome, aboutPage);
}

// Passes neither flag, so the dialog opens as for a plain showSettingsDialog(false, false).
void MainWindow::showAiSettingsDialog()
{
    showSettingsDialog(false, false);
}

void MainWindow::showFileAssociationSetup()
{
    // The install guide's entry: the dialog as the first-run welcome on the file-association page.
    showSettingsDialog(true, false);
}

void MainWindow::applyAccentStyle()
{
    applyAccent();
    applyAssistantTheme();
    if (m_editor)
        m_editor->applyTheme();
    if (m_welcomePage)
        m_welcomePage->applyTheme();
    // findChildren() goes through all levels, so widgets that paint the accent themselves are
    // redrawn too.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        widget->update();
}

void MainWindow::relistAfterPairingChange()
{
    // Old previews and thumbnails are dropped before the folder is listed again.
    clearPreviewCache();
    if (m_thumbnailList)
        m_thumbnailList->invalidateFiles(m_imageFiles);
    if (!m_currentDirectory.isEmpty())
        refreshDirectoryImages(m_currentDirectory, m_currentPath, false);
}

// Filters Qt's own list of top-level widgets; a closed window that still exists is left out.
QList<SettingsOwner *> MainWindow::liveWindows() const
{
    QList<SettingsOwner *> windows;
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget *widget : topLevels) {
        auto *window = qobject_cast<MainWindow *>(widget);
        if (window && !window->isClosed())
            windows.append(window);
    }
    return windows;
}
