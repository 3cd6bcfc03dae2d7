#include "mainwindow/mainwindow.h"

void MainWindow::recognizeCurrentImageSilently()
{
}

void MainWindow::clearOcrText()
{
}

void MainWindow::syncAssistantText()
{
}

void MainWindow::updateAssistantActions()
{
}

void MainWindow::setAssistantTab(bool)
{
}

void MainWindow::showAssistantPanel(bool)
{
}

void MainWindow::closeAssistantPanel()
{
}

void MainWindow::applyAssistantTheme()
{
}

QString MainWindow::currentRecognizedText() const
{
    return QString();
}

void MainWindow::copyRecognizedText()
{
}

void MainWindow::toggleImageTranslation()
{
}

void MainWindow::showImageTranslation(bool)
{
}

void MainWindow::saveTranslatedImage()
{
}

void MainWindow::resetImageTranslation()
{
}

void MainWindow::runAiTask(bool, bool)
{
}
