#include "mainwindow/mainwindow.h"
#include "viewer/imageviewerwidget.h"

#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
}

MainWindow::~MainWindow() = default;

void MainWindow::buildUi()
{
}

void MainWindow::buildTitleBar(QVBoxLayout *)
{
}

void MainWindow::buildAssistantPanel()
{
}

void MainWindow::fitWindowToScreen()
{
}

ImagePreviewLabel *MainWindow::canvas() const
{
    return m_imageViewer ? m_imageViewer->preview() : nullptr;
}
