#include "mainwindow/mainwindow.h"

#include "app/svgtoolbutton.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QString firstLocalPath(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    }
    return QString();
}

} // namespace

void MainWindow::configureMoreMenu()
{
    // The more menu's commands are not part of this build; a button without a menu would do nothing.
    if (m_moreButton)
        m_moreButton->hide();
}

void MainWindow::saveCurrentImageAs()
{
}

void MainWindow::deleteCurrentFile()
{
}

void MainWindow::renameCurrentFile()
{
}

void MainWindow::revealCurrentFile()
{
}

void MainWindow::openCurrentFileExternally()
{
}

void MainWindow::copyCurrentSelectionOrImage()
{
}

void MainWindow::showImageInformation()
{
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!firstLocalPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QWidget::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = firstLocalPath(event->mimeData());
    if (path.isEmpty()) {
        QWidget::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    requestOpenPath(path);
}
