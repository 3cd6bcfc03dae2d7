#include "mainwindow/mainwindow.h"
#include <QKeyEvent>

bool MainWindow::handleViewerShortcut(QKeyEvent *)
{
    return false;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (!handleViewerShortcut(event))
        QWidget::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void MainWindow::setupViewerShortcuts()
{
}

void MainWindow::toggleFullScreen()
{
}
