#include "mainwindow/mainwindow.h"

void MainWindow::updateImageLoadFailureText()
{
}
