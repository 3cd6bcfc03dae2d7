#include "mainwindow/mainwindow.h"

bool MainWindow::confirmDiscardEdits()
{
    return true;
}

void MainWindow::beginImageEditing()
{
}

void MainWindow::endImageEditing()
{
}

void MainWindow::cancelEditingLoad()
{
}

void MainWindow::applySavedEditedImage(const QString &)
{
}
