#include "mainwindow/mainwindow.h"

void MainWindow::refreshUpdateTitleButton()
{
}

void MainWindow::onUpdateTitleButtonClicked()
{
}

void MainWindow::hideUpdateTitleButton()
{
}

void MainWindow::onUpdateProgress(qint64, qint64)
{
}

bool MainWindow::isUpdateIdle() const
{
    return !m_imageDecodeRunning;
}

bool MainWindow::prepareUpdateExit()
{
    return confirmDiscardEdits();
}

void MainWindow::saveUpdateSession(qint64)
{
}

void MainWindow::restoreUpdateSession()
{
}
