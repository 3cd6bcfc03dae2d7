#include "mainwindow/mainwindow.h"

void MainWindow::connectWidgets()
{
}

void MainWindow::installSlideProviders()
{
}

void MainWindow::checkForUpdatesFromMenu()
{
}

void MainWindow::chooseReadableFolder()
{
}

void MainWindow::copyVisibleAssistantPage()
{
}

void MainWindow::tickAiProgress()
{
}

void MainWindow::toggleThumbnailStrip()
{
}

void MainWindow::toggleExtractText()
{
}

void MainWindow::onThumbnailStripCollapsedChanged(bool)
{
}
