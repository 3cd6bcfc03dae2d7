#include "mainwindow/mainwindow.h"

// The settings dialog is not part of this build; its entries say so instead of doing nothing.

void MainWindow::showSettingsDialog(bool, bool)
{
    showToast(tr("Settings are not available in this build."));
}

void MainWindow::showAiSettingsDialog()
{
    showSettingsDialog(false, false);
}

void MainWindow::showFileAssociationSetup()
{
    showSettingsDialog(false, false);
}
