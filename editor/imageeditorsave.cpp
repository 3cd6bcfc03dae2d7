// Saving the edited picture under a new name or over the document, and copying it to the clipboard.

#include "editor/imageeditorwidget.h"

#include "editor/printresolution.h"
#include "editor/savedmetadata.h"

#include "app/messagedialog.h"
#include "app/viewertheme.h"
#include "media/imagedecode.h"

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

// What a save needs of the edit, taken on the GUI thread and handed to the worker.
struct SaveJob
{
    // The flattened picture, in the form the format takes, in sRGB as shown.
    QImage picture;
    // The picture the edit started from, before the crop (shared with the editor, which keeps it unchanged).
    QImage uneditedWhole;
    QString path;
    QByteArray format;
    // The document the edit started from, and its stamp when the edit started (or last saved it).
    QString source;
    regular_file::Stamp sourceStamp;
    saved_metadata::Edit edit;
    // The size of the picture the edit started from, which differs from the stored pixels' when it was turned.
    QSize uncropped;
    // The turn the editor was handed the picture with (degrees clockwise) and the crop over the turned picture.
    int turn = 0;
    QRect crop;
    // Overwriting: the file the user chose to replace, which must still be the one on disk at the end.
    bool replacing = false;
    regular_file::Stamp replaced;
};

bool sameOpaqueColour(QRgb a, QRgb b, int tolerance)
{
    return qAlpha(a) == 255 && qAlpha(b) == 255 && qAbs(qRed(a) - qRed(b)) <= tolerance
        && qAbs(qGreen(a) - qGreen(b)) <= tolerance && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The photo's own pixels, in its own colour space, laid out as the edit's picture: upright by the file's
// orientation (a HEIF photo's as libheif turns it), turned and cropped as the editor was, in the picture's
// pixel format. Null when the file changed since the edit began, cannot be read again, or its pixels do not
// line up with `unedited`, what the editor was given (another decoder): a sample of them, brought into sRGB,
// must show what the editor showed.
QImage storedPixelsAsEdited(const SaveJob &job, const QImage &unedited, const QColorSpace &space)
{
    // Only the version the edit started from: pixels of a file another program rewrote since then (which the
    // user may be overwriting now) are no part of this picture, even where they look alike.
    if (regular_file::stamp(job.source) != job.sourceStamp)
        return QImage();
    QImage stored = loadStoredPixels(job.source, CancelFlag());
    if (stored.isNull() || regular_file::stamp(job.source) != job.sourceStamp)
        return QImage();
    stored = stored.convertToFormat(job.picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (job.turn != 0)
        stored = stored.transformed(QTransform().rotate(job.turn));
    if (stored.size() != job.uncropped || !stored.rect().contains(job.crop))
        return QImage();
    stored = stored.copy(job.crop);
    stored.setColorSpace(space);
    stored = pictureForFormat(stored, job.format).convertToFormat(job.picture.format());
    if (stored.size() != job.picture.size())
        return QImage();

    constexpr int kGrid = 32;
    constexpr int kTolerance = 12;
    QImage samples(kGrid * kGrid, 1, stored.format());
    QVector<QRgb> shown;
    shown.reserve(kGrid * kGrid);
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const int x = int((i + 0.5) * stored.width() / kGrid), y = int((j + 0.5) * stored.height() / kGrid);
            reinterpret_cast<QRgb *>(samples.scanLine(0))[shown.size()] =
                reinterpret_cast<const QRgb *>(stored.constScanLine(y))[x];
            shown.append(reinterpret_cast<const QRgb *>(unedited.constScanLine(y))[x]);
        }
    }
    samples.setColorSpace(space);
    samples.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    int compared = 0, agreeing = 0;
    for (int n = 0; n < shown.size(); ++n) {
        const QRgb converted = reinterpret_cast<const QRgb *>(samples.constScanLine(0))[n];
        if (qAlpha(shown.at(n)) != 255 || qAlpha(converted) != 255)
            continue;
        ++compared;
        if (sameOpaqueColour(converted, shown.at(n), kTolerance))
            ++agreeing;
    }
    if (agreeing * 10 < compared * 9)
        return QImage();
    return stored;
}

// The edited picture is in sRGB, where every decoder brings the pictures it shows. A photo with a colour
// profile of its own keeps it, and its pixels must be in that profile's colour space. Converting the whole
// picture would clip every colour sRGB cannot hold (the saturated greens and reds of an Adobe RGB or Display P3
// photo) and dull the parts the edit never touched: those take the photo's own stored pixels instead, and only
// what the edit drew is converted. A profile Qt cannot read was not applied when the photo was decoded either:
// the pixels still hold the photo's own values, which the profile describes as it is.
QImage pictureInProfileSpace(const SaveJob &job, const QByteArray &iccProfile)
{
    const QColorSpace space = QColorSpace::fromIccProfile(iccProfile);
    QImage picture = job.picture;
    if (!space.isValid())
        return picture;
    if (!picture.colorSpace().isValid())
        picture.setColorSpace(QColorSpace(QColorSpace::SRgb));
    if (picture.colorSpace() == space)
        return picture;
    picture.convertToColorSpace(space);
    // The crop with nothing drawn on it: where it agrees with the picture, the edit left the photo alone.
    const QImage unedited = pictureForFormat(
        job.crop == job.uneditedWhole.rect() ? job.uneditedWhole : job.uneditedWhole.copy(job.crop), job.format);
    const QImage::Format format = job.picture.format();
    const bool packed = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    if (!packed || unedited.size() != picture.size() || unedited.format() != format)
        return picture;
    const QImage stored = storedPixelsAsEdited(job, unedited, space);
    if (stored.isNull())
        return picture;
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto *edited = reinterpret_cast<const QRgb *>(job.picture.constScanLine(y));
        const auto *untouched = reinterpret_cast<const QRgb *>(unedited.constScanLine(y));
        const auto *own = reinterpret_cast<const QRgb *>(stored.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (edited[x] == untouched[x])
                out[x] = own[x];
        }
    }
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

// The print resolution the source declares, for the pixels as saved: across and down trade places when the
// stored pixels and the saved ones lie a quarter turn apart (the file's own orientation and the canvas's turn
// together). False when the source is known to declare none, so that the copy declares none either.
bool takeSourceDensity(QImage *picture, const QString &source, int turn)
{
    bool declaresNone = false;
    print_resolution::Density density = print_resolution::read(source, &declaresNone);
    if (!density.isValid())
        return !declaresNone;
    const bool sideways = QImageReader(source).transformation() & QImageIOHandler::TransformationRotate90;
    if (sideways != (turn % 180 != 0))
        density = density.transposed();
    picture->setDotsPerMeterX(density.xDotsPerMetre());
    picture->setDotsPerMeterY(density.yDotsPerMetre());
    return true;
}

// Runs on a worker: the target is written through a save file and replaced only when everything was written.
// The photo's metadata (the document the edit started from) goes into the encoded file before any byte of it
// reaches the target; when it cannot, the picture is saved without it.
EncodeResult encodeToFile(SaveJob job)
{
    EncodeResult result;
    const QString &path = job.path;
    const QByteArray &format = job.format;
    const QString &source = job.source;
    saved_metadata::Edit &edit = job.edit;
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
    result.metadata.damagedText = metadata.damagedText;
    result.metadata.otherProfileSpace = metadata.otherProfileSpace;
    result.metadata.fewerBits = hasDeepChannels(source) && !hasDeepChannels(job.picture);
    const QSize stored = QImageReader(source).size();
    if (stored.isValid() && stored != job.uncropped)
        edit.reshaped = true;
    const bool keepsDensity = takeSourceDensity(&job.picture, source, job.turn);
    const QImage &picture = job.picture;

    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (metadata.isEmpty() || !carriesMetadata) {
        if (!carriesMetadata) {
            result.metadata.losses = saved_metadata::everything(metadata);
            result.metadata.formatWithoutMetadata = true;
        }
        buffer.open(QIODevice::WriteOnly);
        if (!encode(picture, format, &buffer, &result.error)) {
            file.cancelWriting();
            return result;
        }
        buffer.close();
    } else {
        const QImage inProfileSpace =
            metadata.iccProfile.isEmpty() ? picture : pictureInProfileSpace(job, metadata.iccProfile);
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
    }
    if (!keepsDensity)
        print_resolution::removeDensity(&encoded);
    if (file.write(encoded) != encoded.size()) {
        result.error = file.errorString();
        file.cancelWriting();
        return result;
    }
    if (fileSystemSeam().beforeCommit)
        fileSystemSeam().beforeCommit(path);
    // Another program that rewrote the file while the picture was encoded wrote a newer version than the one
    // the user chose to replace: it stays, and the user decides again.
    if (job.replacing && regular_file::stamp(path) != job.replaced) {
        file.cancelWriting();
        result.error = ImageEditorWidget::tr("Another program changed this file while it was being saved, so it was "
                                             "not overwritten. Your edits are still open.");
        return result;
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
    return save(path, nullptr);
}

bool ImageEditorWidget::save(const QString &path, const regular_file::Stamp *replacing)
{
    QString error;
    if (!exportToFile(path, &error, replacing)) {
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

bool ImageEditorWidget::exportToFile(const QString &path, QString *error, const regular_file::Stamp *replacing)
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    SaveBusyState busy(this);
    SaveJob job;
    job.picture = pictureForFormat(image(), format);
    job.uneditedWhole = m_source;
    job.path = path;
    job.format = format;
    job.source = m_path;
    job.sourceStamp = m_documentStamp;
    job.edit.reshaped = m_crop != m_source.rect() || m_turn != 0;
    job.edit.quarterTurn = m_turn % 180 != 0;
    job.edit.changed = job.edit.reshaped || !m_elements.isEmpty();
    job.uncropped = m_source.size();
    job.turn = m_turn;
    job.crop = m_crop;
    job.replacing = replacing != nullptr;
    if (replacing)
        job.replaced = *replacing;

    // A large picture takes seconds to encode: it is written on a worker while the window keeps painting and
    // shows that it is busy. Input waits until the file is in place, so the edit cannot change under the save;
    // a close that arrives meanwhile is held back and repeated once the save is over.
    auto *watcher = new QFutureWatcher<EncodeResult>();
    QEventLoop loop;
    connect(watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [job] { return encodeToFile(job); }));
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
    // The file on disk now is the one the user chose to overwrite.
    const regular_file::Stamp onDisk = regular_file::stamp(m_path);
    return save(m_path, &onDisk);
}

void ImageEditorWidget::copyImage()
{
    commitText();
    if (!hasImage())
        return;
    QGuiApplication::clipboard()->setImage(image());
}
