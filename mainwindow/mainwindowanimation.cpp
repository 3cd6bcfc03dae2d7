#include "mainwindow/mainwindow.h"

#include "viewer/imageviewerwidget.h"

#include <QMovie>

// Animated images are shown as their first frame for now; playback joins later.

void MainWindow::startImageAnimation()
{
}

void MainWindow::stopImageAnimation()
{
    if (m_imageViewer)
        m_imageViewer->setAnimationState(false, false, 0, 0);
    if (!m_imageMovie)
        return;
    QMovie *movie = m_imageMovie;
    m_imageMovie = nullptr;
    disconnect(movie, nullptr, this, nullptr);
    movie->stop();
    movie->deleteLater();
}

void MainWindow::toggleImageAnimation()
{
}

void MainWindow::previousImageAnimationFrame()
{
}

void MainWindow::nextImageAnimationFrame()
{
}

void MainWindow::seekImageAnimationFrame(int)
{
}
