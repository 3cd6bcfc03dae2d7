#include "mainwindow/mainwindow.h"

void MainWindow::setStartupLoading(bool on)
{
    m_startupLoading = on && m_currentPath.isEmpty();
}

void MainWindow::showToast(const QString &)
{
}

void MainWindow::toggleViewMode()
{
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    m_closed = true;
}
