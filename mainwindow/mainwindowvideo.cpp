#include "mainwindow/mainwindow.h"
#include "viewer/videoplayerwidget.h"
#include <QStackedWidget>

bool MainWindow::isVideoMode() const
{
    return m_videoPlayer && m_mediaStack && m_mediaStack->currentWidget() == m_videoPlayer;
}

void MainWindow::ensureVideoPlayer()
{
}

bool MainWindow::openVideoFile(const QString &, bool)
{
    return false;
}

void MainWindow::exportCurrentFrame()
{
}

void MainWindow::exportMotionVideo()
{
}
