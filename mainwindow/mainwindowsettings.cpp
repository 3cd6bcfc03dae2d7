#include "mainwindow/mainwindow.h"

void MainWindow::showSettingsDialog(bool, bool)
{
}

void MainWindow::showAiSettingsDialog()
{
}

void MainWindow::showFileAssociationSetup()
{
}
