// Saving the edited picture under a new name or over the document, and copying it to the clipboard.

#include "editor/imageeditorwidget.h"

#include "app/messagedialog.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

namespace {

ImageEditorWidget::FileSystem &fileSystemSeam()
{
    static ImageEditorWidget::FileSystem fileSystem;
    return fileSystem;
}

bool isWritable(const QString &path)
{
    const auto &seam = fileSystemSeam().isWritable;
    return seam ? seam(path) : QFileInfo(path).isWritable();
}

bool commit(QSaveFile &file)
{
    const auto &seam = fileSystemSeam().commit;
    return seam ? seam(file) : file.commit();
}

} // namespace

void ImageEditorWidget::setFileSystemForTest(const FileSystem &fileSystem)
{
    fileSystemSeam() = fileSystem;
}

bool ImageEditorWidget::saveAs()
{
    commitText();
    if (!hasImage())
        return false;
    const QFileInfo document(m_path);
    const QString target = document.path() + QLatin1Char('/') + document.completeBaseName() + QStringLiteral("-edited.png");

    QFileDialog dialog(this, tr("Save edited image as"), QFileInfo(target).path());
    dialog.setObjectName(QStringLiteral("imageSaveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)")});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(QFileInfo(target).fileName());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(filter.startsWith(QLatin1String("JPEG")) ? QStringLiteral("jpg") : QStringLiteral("png"));
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    return saveToPath(files.first());
}

bool ImageEditorWidget::saveToPath(const QString &path)
{
    QString error;
    if (!exportToFile(path, &error)) {
        MessageDialog::information(this, tr("Save failed"), error);
        return false;
    }
    m_savedCrop = m_crop;
    m_savedElements = m_elements;
    m_path = QFileInfo(path).absoluteFilePath();
    emit saved(m_path);
    return true;
}

bool ImageEditorWidget::exportToFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    QImageWriter writer(&file, format);
    // Quality is the JPEG (and WebP, TIFF) level; the PNG writer would read it as a zlib level and store the
    // data uncompressed, so PNG keeps the writer's default.
    if (format != "png")
        writer.setQuality(95);
    if (!writer.write(image())) {
        file.cancelWriting();
        if (error)
            *error = writer.errorString();
        return false;
    }
    if (!commit(file)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ImageEditorWidget::canOverwrite() const
{
    const QFileInfo info(m_path);
    if (m_path.isEmpty() || !info.exists() || !info.isFile() || !isWritable(info.absoluteFilePath())
        || !isWritable(info.absolutePath()))
        return false;
    return QImageWriter::supportedImageFormats().contains(info.suffix().toLower().toLatin1());
}

bool ImageEditorWidget::saveOriginal()
{
    commitText();
    if (!hasImage() || !canOverwrite())
        return false;
    return saveToPath(m_path);
}

void ImageEditorWidget::copyImage()
{
    commitText();
    if (!hasImage())
        return;
    QGuiApplication::clipboard()->setImage(image());
}
