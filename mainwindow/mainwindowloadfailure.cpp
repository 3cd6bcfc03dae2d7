#include "mainwindow/mainwindow.h"

#include "viewer/imagepreviewlabel.h"

#include <QFileInfo>

// The error card of a failed decode: the file's name and what the decoder reported.
void MainWindow::updateImageLoadFailureText()
{
    if (!m_imageLoadFailure || isVideoMode())
        return;
    const QString title = uiText(QStringLiteral("cannotOpen")).arg(QFileInfo(m_currentPath).fileName());
    if (ImagePreviewLabel *label = canvas())
        label->setLoadError(title, m_imageLoadFailure->error, QString());
}
