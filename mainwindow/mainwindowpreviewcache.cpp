#include "mainwindow/mainwindow.h"
#include <QThreadPool>

LoadedImage lookupImagePreview(QCache<QString, ImagePreviewCache::Entry> &, const QString &, const QString &)
{
    return LoadedImage();
}

bool MainWindow::rememberImagePreview(const QString &, const LoadedImage &, bool)
{
    return false;
}

void MainWindow::prefetchAdjacentImages()
{
}

void MainWindow::doPrefetch()
{
}

void MainWindow::requestSlideNeighbor(int, std::function<void(QImage, std::function<void()>)> reply)
{
    reply(QImage(), std::function<void()>());
}

QThreadPool *MainWindow::adjacentImagePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}
