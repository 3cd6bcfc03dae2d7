// Saving the edited picture under a new name or over the document, and copying it to the clipboard.

#include "editor/imageeditorwidget.h"

#include "editor/savedmetadata.h"

#include "app/messagedialog.h"
#include "app/viewertheme.h"

#include <QBuffer>
#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QtDebug>
#include <QtConcurrent>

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

struct EncodeResult
{
    bool ok = false;
    QString error;
    // The picture was saved, but the photo's metadata could not be read at all (the library's words, for
    // the log).
    QString metadataError;
    // What the user is told of the photo's metadata.
    saved_metadata::Outcome metadata;
};

// JPEG has no transparency: transparent parts would come out black, and dark text drawn over them would
// vanish. The picture is laid on white instead. The copy also leaves the source's text entries (a PNG's text
// chunks) behind, which the JPEG writer would otherwise store as comments; the photo's metadata carries them.
QImage pictureForFormat(const QImage &picture, const QByteArray &format)
{
    if (format != "jpg" && format != "jpeg")
        return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

// The edited pixels are in sRGB, where every decoder brings the pictures it shows. A photo with a colour
// profile of its own gets its pixels back into that profile's colour space, so that the profile it keeps
// describes them. A profile Qt cannot read was not applied when the photo was decoded either: the pixels
// still hold the photo's own values, which the profile describes as it is.
QImage pictureInProfileSpace(QImage picture, const QByteArray &iccProfile)
{
    const QColorSpace space = QColorSpace::fromIccProfile(iccProfile);
    if (!space.isValid())
        return picture;
    if (!picture.colorSpace().isValid())
        picture.setColorSpace(QColorSpace(QColorSpace::SRgb));
    if (picture.colorSpace() != space)
        picture.convertToColorSpace(space);
    return picture;
}

bool deepFormat(QImage::Format format)
{
    return format == QImage::Format_RGBA64 || format == QImage::Format_RGBX64
        || format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

// More than 8 bits per channel in the file, as its header says.
bool hasDeepChannels(const QString &path)
{
    return deepFormat(QImageReader(path).imageFormat());
}

bool hasDeepChannels(const QImage &picture)
{
    return deepFormat(picture.format());
}

// The quality of the image writer is the JPEG level; for PNG it stands for the zlib level (100 - quality) * 9 / 91.
// zlib level 1 writes a large photo several times faster than the default for a file about a tenth larger.
constexpr int kJpegQuality = 95;
constexpr int kPngFastQuality = 85;

bool encode(const QImage &picture, const QByteArray &format, QIODevice *device, QString *error)
{
    QImageWriter writer(device, format);
    writer.setQuality(format == "png" ? kPngFastQuality : kJpegQuality);
    if (writer.write(picture))
        return true;
    *error = writer.errorString();
    return false;
}

// Runs on a worker: the target is written through a save file and replaced only when everything was written.
// The photo's metadata (`source`, the document the edit started from) goes into the encoded file before any
// byte of it reaches the target; when it cannot, the picture is saved without it. `edit` says what the edit
// did; `uncropped` is the size of the picture the edit started from, which differs from the stored pixels'
// when it was turned.
EncodeResult encodeToFile(const QImage &picture, const QString &path, const QByteArray &format, const QString &source,
                          saved_metadata::Edit edit, const QSize &uncropped)
{
    EncodeResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    const bool carriesMetadata = format == "jpg" || format == "jpeg" || format == "png";
    const saved_metadata::Source metadata = saved_metadata::read(source);
    result.metadataError = metadata.error;
    result.metadata.unreadable = !metadata.error.isEmpty();
    result.metadata.damaged = metadata.damaged;
    result.metadata.otherProfileSpace = metadata.otherProfileSpace;
    result.metadata.fewerBits = hasDeepChannels(source) && !hasDeepChannels(picture);
    const QSize stored = QImageReader(source).size();
    if (stored.isValid() && stored != uncropped)
        edit.reshaped = true;

    if (metadata.isEmpty() || !carriesMetadata) {
        if (!carriesMetadata) {
            result.metadata.losses = saved_metadata::everything(metadata);
            result.metadata.formatWithoutMetadata = true;
        }
        if (!encode(picture, format, &file, &result.error)) {
            file.cancelWriting();
            return result;
        }
    } else {
        const QImage inProfileSpace =
            metadata.iccProfile.isEmpty() ? picture : pictureInProfileSpace(picture, metadata.iccProfile);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (!encode(inProfileSpace, format, &buffer, &result.error)) {
            file.cancelWriting();
            return result;
        }
        buffer.close();
        QString writeError;
        if (!saved_metadata::write(metadata, picture.size(), edit, &encoded, &result.metadata.losses, &writeError)) {
            qWarning() << "Saving" << path << "without the metadata of" << source << ":" << writeError;
            result.metadata.losses = saved_metadata::everything(metadata);
            if (inProfileSpace.colorSpace() != picture.colorSpace()) {
                // Without the profile, the pixels as they were shown.
                encoded.clear();
                buffer.open(QIODevice::WriteOnly);
                if (!encode(picture, format, &buffer, &result.error)) {
                    file.cancelWriting();
                    return result;
                }
                buffer.close();
            }
        }
        if (file.write(encoded) != encoded.size()) {
            result.error = file.errorString();
            file.cancelWriting();
            return result;
        }
    }
    if (!commit(file)) {
        result.error = file.errorString();
        return result;
    }
    if (!result.metadataError.isEmpty())
        qWarning() << "Saved" << path << "without the metadata of" << source << ":" << result.metadataError;
    result.ok = true;
    return result;
}

// While a save runs: the busy cursor and a note on the page, and closes of the window held back until the
// file is in place.
class SaveBusyState : public QObject
{
public:
    explicit SaveBusyState(QWidget *page)
        : m_window(page->window())
    {
        m_note = new QLabel(ImageEditorWidget::tr("Saving…"), page);
        m_note->setObjectName(QStringLiteral("imageEditorSavingNote"));
        m_note->setAlignment(Qt::AlignCenter);
        viewer_theme::applyStyle(m_note, QStringLiteral("QLabel#imageEditorSavingNote { background: #2b2b2b; "
                                                        "color: #f0f0f0; border: 1px solid #48484a; "
                                                        "border-radius: 8px; padding: 10px 20px; font-size: 14px; }"));
        m_note->adjustSize();
        m_note->move((page->width() - m_note->width()) / 2, (page->height() - m_note->height()) / 2);
        m_note->show();
        m_note->raise();
        m_note->repaint();
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        if (m_window)
            m_window->installEventFilter(this);
    }

    ~SaveBusyState() override
    {
        QGuiApplication::restoreOverrideCursor();
        delete m_note.data();
        if (!m_window)
            return;
        m_window->removeEventFilter(this);
        if (m_closeHeld)
            QTimer::singleShot(0, m_window.data(), [window = m_window] {
                if (window)
                    window->close();
            });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close) {
            m_closeHeld = true;
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_note;
    bool m_closeHeld = false;
};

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
    m_documentStamp = regular_file::stamp(m_path);
    emit saved(m_path);
    return true;
}

bool ImageEditorWidget::exportToFile(const QString &path, QString *error)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    SaveBusyState busy(this);
    const QImage picture = pictureForFormat(image(), format);

    // A large picture takes seconds to encode: it is written on a worker while the window keeps painting and
    // shows that it is busy. Input waits until the file is in place, so the edit cannot change under the save;
    // a close that arrives meanwhile is held back and repeated once the save is over.
    auto *watcher = new QFutureWatcher<EncodeResult>();
    QEventLoop loop;
    connect(watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    saved_metadata::Edit edit;
    edit.reshaped = m_crop != m_source.rect();
    edit.changed = edit.reshaped || !m_elements.isEmpty();
    const QString source = m_path;
    const QSize uncropped = m_source.size();
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [=] {
        return encodeToFile(picture, path, format, source, edit, uncropped);
    }));
    if (!watcher->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher->waitForFinished();
    const EncodeResult result = watcher->result();
    watcher->deleteLater();
    m_saveNotice = result.ok ? saved_metadata::notice(result.metadata) : QString();
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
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
