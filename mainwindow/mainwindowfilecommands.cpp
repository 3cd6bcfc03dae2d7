#include "mainwindow/mainwindow.h"
#include <QDragEnterEvent>
#include <QDropEvent>

void MainWindow::configureMoreMenu()
{
}

void MainWindow::saveCurrentImageAs()
{
}

void MainWindow::deleteCurrentFile()
{
}

void MainWindow::renameCurrentFile()
{
}

void MainWindow::revealCurrentFile()
{
}

void MainWindow::openCurrentFileExternally()
{
}

void MainWindow::copyCurrentSelectionOrImage()
{
}

void MainWindow::showImageInformation()
{
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    QWidget::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QWidget::dropEvent(event);
}
