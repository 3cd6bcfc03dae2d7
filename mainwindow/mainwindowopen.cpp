#include "mainwindow/mainwindow.h"
#include <QThreadPool>

bool MainWindow::openImageFile(const QString &path)
{
    return openImageFile(path, true);
}

bool MainWindow::openImageFile(const QString &, bool)
{
    return false;
}

void MainWindow::startImageDecode()
{
}

void MainWindow::applyLoadedImage(const LoadedImage &)
{
}

QThreadPool *MainWindow::imageDecodePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}
