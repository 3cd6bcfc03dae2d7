#include "mainwindow/mainwindow.h"

void MainWindow::refreshDirectoryImages(const QString &, const QString &, bool)
{
}

QStringList MainWindow::imageFilesInDirectory(const QString &, bool *accessDenied, const CancelFlag &)
{
    if (accessDenied)
        *accessDenied = false;
    return QStringList();
}

void MainWindow::startDirectoryScan()
{
}

void MainWindow::onDirectoryRefreshTimeout()
{
}

void MainWindow::updateDirectoryAccessText()
{
}

void MainWindow::watchCurrentFile()
{
}
