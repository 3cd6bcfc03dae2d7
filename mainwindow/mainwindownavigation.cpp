#include "mainwindow/mainwindow.h"

bool MainWindow::openPath(const QString &)
{
    return false;
}

bool MainWindow::openImageDirectory(const QString &, const QString &)
{
    return false;
}

bool MainWindow::requestOpenPath(const QString &path)
{
    return m_openPathCallback ? m_openPathCallback(path) : openPath(path);
}

void MainWindow::openAdjacentImage(int)
{
}

void MainWindow::openWithDialog()
{
}

bool MainWindow::boundaryHintBlocks(int, const QStringList &, int)
{
    return false;
}

void MainWindow::countMediaSwitch(const QString &, StartupTelemetry::NavigationKind)
{
}

bool MainWindow::openAdjacentImageForTest(int step)
{
    const QString before = m_currentPath;
    openAdjacentImage(step);
    return !m_currentPath.isEmpty() && m_currentPath != before;
}
