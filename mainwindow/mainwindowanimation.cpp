#include "mainwindow/mainwindow.h"

void MainWindow::startImageAnimation()
{
}

void MainWindow::stopImageAnimation()
{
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
