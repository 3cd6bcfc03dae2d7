#include "mainwindow/mainwindow.h"

void MainWindow::playMotionPhoto()
{
}

void MainWindow::returnToMotionPhoto()
{
}

void MainWindow::resetMotionPhoto()
{
}

void MainWindow::syncMotionPhotoUi()
{
}

void MainWindow::updateMotionPhotoFrameDimension()
{
}

bool MainWindow::shownPhotoHasMotionVideo() const
{
    return m_motionPhoto.hasMotionVideo();
}
