#include "mainwindow/mainwindow.h"

#include "app/clipboardimage.h"
#include "app/desktopfiles.h"
#include "app/framelessdialogshell.h"
#include "app/messagedialog.h"
#include "app/textfitting.h"
#include "app/uilanguage.h"
#include "associations/launchservices.h"
#include "editor/imageeditorwidget.h"
#include "mainwindow/imageinformation.h"
#include "media/directorymonitor.h"
#include "media/filerename.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QTransform>
#include <QVBoxLayout>

namespace {

constexpr qint64 kCopyChunkBytes = 1048576;

const char kFileDialogRules[] =
    "QDialog { background: #242424; color: #eeeeee; }"
    "QLabel { background: transparent; border: 0; color: #eeeeee; font-size: 13px; }";
const char kFileContentRules[] =
    "QPushButton { background: #3a3a3c; color: #eeeeee; border: 1px solid #4a4a4c; border-radius: 6px; "
    "padding: 7px 18px; font-size: 13px; }"
    "QPushButton:hover { background: #464648; }"
    "QPushButton#deleteConfirmAccept { background: #a12622; border-color: #a12622; color: white; }"
    "QPushButton#deleteConfirmAccept:hover { background: #bc322c; }"
    "QLineEdit { background: #1e1e1e; color: #eeeeee; border: 1px solid #4a4a4c; border-radius: 6px; "
    "padding: 7px 10px; font-size: 13px; }"
    "QLabel#renameErrorLabel { color: #ff7a72; font-size: 12px; }";

// The trash and rename dialogs: their width, the least height they take, and the margins of their content.
constexpr int kFileDialogWidth = 460;
constexpr int kFileDialogMinimumHeight = 190;
const QMargins kFileDialogMargins(24, 18, 24, 20);

// Dresses a trash or rename dialog: the frame, the title bar and the content column, which it returns.
QVBoxLayout *buildFileDialogShell(QDialog *dialog, const QString &title)
{
    return buildFramelessDialogShell(dialog, title, framelessDialogSheet(kFileDialogRules, kFileContentRules),
                                     kFileDialogMargins, 16);
}

// Gives a trash or rename dialog its width and the height its content needs at that width: a wrapped note or
// error line makes the dialog taller instead of taking height from the field above it.
void fitFileDialog(QDialog *dialog)
{
    QLayout *layout = dialog->layout();
    layout->activate();
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(kFileDialogWidth)
                                                   : layout->totalSizeHint().height();
    dialog->resize(kFileDialogWidth, qMax(kFileDialogMinimumHeight, needed));
}

// A file name as the dialog's text shows it: a name wider than the dialog's line, which word wrapping cannot
// break, is cut in its middle so that its start and its suffix stay readable and the dialog keeps its width.
QString fittedFileName(const QString &path, const QFontMetrics &metrics)
{
    const int line = kFileDialogWidth - kFileDialogMargins.left() - kFileDialogMargins.right();
    return text_fitting::elideLongRuns(QFileInfo(path).fileName(), metrics, line);
}

QString windowText(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QString trashFailureText(const QString &reason)
{
    if (reason.isEmpty())
        return windowText(QT_TRANSLATE_NOOP("MainWindow", "Could not move the file to the trash"));
    return windowText(QT_TRANSLATE_NOOP("MainWindow", "Could not move the file to the trash: %1")).arg(reason);
}

// What became of a file, and of the video that makes it a live photo, on their way to the trash.
struct PairTrash {
    QStringList moved; // the paths now in the trash
    QString message;   // for the user when something did not move; empty when everything moved
};

// A live photo goes to the trash whole or not at all: both files are checked before either moves, and when
// the video fails to move all the same, the photo comes back from the trash.
PairTrash trashTogether(const QString &file, const QString &video)
{
    PairTrash result;
    const auto videoStays = [](const QString &reason) {
        return windowText(QT_TRANSLATE_NOOP("MainWindow", "Nothing was moved to the trash: the paired live-photo "
                                                          "video could not be moved (%1)"))
            .arg(reason);
    };
    if (!video.isEmpty()) {
        const QString fileRefusal = desktop_files::trashRefusal(file);
        if (!fileRefusal.isEmpty()) {
            result.message = trashFailureText(fileRefusal);
            return result;
        }
        const QString videoRefusal = desktop_files::trashRefusal(video);
        if (!videoRefusal.isEmpty()) {
            result.message = videoStays(videoRefusal);
            return result;
        }
    }
    const desktop_files::TrashMove first = desktop_files::moveToTrash(file);
    if (!first.ok) {
        result.message = trashFailureText(first.error);
        return result;
    }
    result.moved << file;
    if (video.isEmpty())
        return result;
    const desktop_files::TrashMove second = desktop_files::moveToTrash(video);
    if (second.ok) {
        result.moved << video;
        return result;
    }
    QString restoreError;
    if (desktop_files::restoreFromTrash(first, file, &restoreError)) {
        result.moved.clear();
        result.message = videoStays(second.error);
        return result;
    }
    qWarning("%s stays in the trash without its video: %s", qUtf8Printable(file), qUtf8Printable(restoreError));
    result.message = windowText(QT_TRANSLATE_NOOP("MainWindow", "The photo is in the trash, but its paired "
                                                                "live-photo video stayed in the folder (%1)"))
                         .arg(second.error);
    return result;
}

bool isExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

// The photo's own video beside it, which trash takes along.
bool hasPairedVideo(const MotionPhotoInfo &motion)
{
    return motion.videoSize > 0 && !motion.pairedVideoPath.isEmpty();
}

// The bytes of source through an atomic save on target: a failure anywhere leaves the target as it was, and
// its reason goes to `error`.
bool copyFileBytes(const QString &source, const QString &target, QString *error)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        *error = input.errorString();
        return false;
    }
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        *error = output.errorString();
        return false;
    }
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kCopyChunkBytes);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            *error = input.errorString();
            output.cancelWriting();
            return false;
        }
        if (output.write(chunk) != chunk.size()) {
            *error = output.errorString();
            output.cancelWriting();
            return false;
        }
    }
    if (input.error() != QFileDevice::NoError) {
        *error = input.errorString();
        output.cancelWriting();
        return false;
    }
    if (!output.commit()) {
        *error = output.errorString();
        return false;
    }
    return true;
}

// content through an atomic save on target, as copyFileBytes.
bool writeFileBytes(const QByteArray &content, const QString &target, QString *error)
{
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        *error = output.errorString();
        return false;
    }
    if (output.write(content) != content.size()) {
        *error = output.errorString();
        output.cancelWriting();
        return false;
    }
    if (!output.commit()) {
        *error = output.errorString();
        return false;
    }
    return true;
}

// Two suffixes of one file format: the original bytes can be kept under either.
bool sameImageFormat(const QString &a, const QString &b)
{
    const auto family = [](const QString &suffix) {
        const QString lower = suffix.toLower();
        if (lower == QLatin1String("jpeg"))
            return QStringLiteral("jpg");
        if (lower == QLatin1String("tiff"))
            return QStringLiteral("tif");
        return lower;
    };
    return !a.isEmpty() && family(a) == family(b);
}

// Whether the desktop opens this file with this program: its MIME type (by name, else by content) names this
// program's desktop entry as the default handler.
bool defaultApplicationIsThisProgram(const QString &path)
{
    QString type = macContentTypeForExtension(QFileInfo(path).suffix());
    if (type.isEmpty())
        type = QMimeDatabase().mimeTypeForFile(path).name();
    const QString handler = launch_services::defaultHandlerForMimeType(type);
    return !handler.isEmpty() && handler.compare(launch_services::orvexBundleId(), Qt::CaseInsensitive) == 0;
}

// A save panel opened at the current file; empty when the user cancelled.
QString askSaveTarget(QWidget *parent, const QString &title, const QString &currentPath, const QString &filter)
{
    const QFileInfo current(currentPath);
    QFileDialog dialog(parent, title, current.absolutePath(), filter);
    dialog.setObjectName(QStringLiteral("fileSaveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(current.fileName());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

void MainWindow::deleteCurrentFile()
{
    if (m_currentPath.isEmpty() || m_closed)
        return;
    // "Save as" in the edits question makes the saved copy current; this command was about the file before.
    const QString path = m_currentPath;
    if (!confirmDiscardEdits() || m_currentPath != path)
        return;
    // A file that left the disk (or its folder that went) is named as a step names it.
    if (!isExistingFile(path)) {
        noteVanishedFile(path);
        return;
    }

    const bool withVideo = hasPairedVideo(m_motionPhoto) && isExistingFile(m_motionPhoto.pairedVideoPath);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("deleteConfirmDialog"));
    dialog.setWindowTitle(tr("Delete file"));
    QVBoxLayout *content = buildFileDialogShell(&dialog, tr("Delete file"));
    auto *message = new QLabel(&dialog);
    message->setObjectName(QStringLiteral("deleteConfirmMessage"));
    // File names are shown as named, never read as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    content->addWidget(message);
    message->ensurePolished(); // the font of the dialog's style sheet, in which the names are measured
    const QFontMetrics metrics(message->font());
    QString text = tr("Move %1 to the trash? It can be restored from the trash.").arg(fittedFileName(path, metrics));
    if (withVideo) {
        text += QLatin1Char('\n')
            + tr("The paired live-photo video %1 will also be moved to the trash.")
                  .arg(fittedFileName(m_motionPhoto.pairedVideoPath, metrics));
    }
    message->setText(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(tr("Cancel"), &dialog);
    cancelButton->setObjectName(QStringLiteral("deleteConfirmCancel"));
    connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(cancelButton);
    auto *deleteButton = new QPushButton(tr("Delete"), &dialog);
    deleteButton->setObjectName(QStringLiteral("deleteConfirmAccept"));
    deleteButton->setDefault(true);
    connect(deleteButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(deleteButton);
    content->addLayout(buttons);
    fitFileDialog(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        trashCurrentFile();
}

bool MainWindow::trashCurrentFile()
{
    const QString path = m_currentPath;
    if (path.isEmpty())
        return false;
    // Gone while the question was open, or before: the user hears why nothing moved.
    if (!isExistingFile(path)) {
        noteVanishedFile(path);
        return false;
    }

    // The player lets go of the file while it moves; it comes back where it was when the move fails.
    const bool videoMode = isVideoMode();
    bool wasPlaying = false;
    qint64 position = 0;
    if (videoMode) {
        wasPlaying = m_videoPlayer->isPlaying();
        position = m_videoPlayer->position();
        m_videoPlayer->stop();
    }

    const QString video = hasPairedVideo(m_motionPhoto) && isExistingFile(m_motionPhoto.pairedVideoPath)
        ? m_motionPhoto.pairedVideoPath
        : QString();
    const PairTrash trashed = trashTogether(path, video);
    if (trashed.moved.isEmpty()) {
        if (videoMode)
            m_videoPlayer->openFile(path, wasPlaying, position);
        showToast(trashed.message);
        return false;
    }

    const int index = m_imageFiles.indexOf(path);
    for (const QString &file : trashed.moved) {
        m_imageFiles.removeAll(file);
        m_mediaVersions.remove(file);
        m_previewCache.remove(file);
    }
    if (m_thumbnailList)
        m_thumbnailList->setFiles(m_imageFiles);
    updateThumbnailChrome();

    if (m_imageFiles.isEmpty())
        dropMediumAfterTrash();
    else
        openImageFile(m_imageFiles.at(qMax(0, qMin(m_imageFiles.size() - 1, index))), false);
    // Only part of a live photo moved: what is gone has left the window, and the message says what stayed.
    if (!trashed.message.isEmpty()) {
        showToast(trashed.message);
        return false;
    }
    return true;
}

// The folder has nothing left to show: the window returns to its empty state.
void MainWindow::dropMediumAfterTrash()
{
    ::cancel(m_decodeCancel);
    ::cancel(m_prefetchCancel);
    ++m_openGeneration;
    ++m_ocrGeneration;
    m_ocrFuture.cancel();
    dropShownMediumState();
    m_currentPath.clear();
    m_currentImage = QImage();
    m_imageDecodeRunning = false;
    if (m_imageViewer)
        m_imageViewer->setImage(QImage());
    if (m_thumbnailList)
        m_thumbnailList->setCurrentFile(QString());
    clearOcrText();
    syncAssistantText();
    if (m_directoryMonitor)
        m_directoryMonitor->watch(m_currentDirectory, QString());
    updateUiState();
}

void MainWindow::renameCurrentFile()
{
    if (m_currentPath.isEmpty() || isVideoMode() || m_closed || m_imageDecodeRunning)
        return;
    // As for delete: a copy saved during the question is not the file this rename was asked for.
    const QString path = m_currentPath;
    if (!confirmDiscardEdits() || m_currentPath != path)
        return;
    if (!isExistingFile(path)) {
        noteVanishedFile(path);
        return;
    }

    const QFileInfo info(path);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("renameDialog"));
    dialog.setWindowTitle(tr("Rename file"));
    QVBoxLayout *content = buildFileDialogShell(&dialog, tr("Rename file"));
    auto *field = new QLineEdit(info.fileName(), &dialog);
    field->setObjectName(QStringLiteral("renameFileEdit"));
    const int dot = info.fileName().lastIndexOf(QLatin1Char('.'));
    field->setSelection(0, dot > 0 ? dot : info.fileName().size());
    content->addWidget(field);
    // The video that makes the photo a live photo takes the new name as well; the dialog says which one.
    const QString pairedVideo = renamedPairedVideo();
    if (!pairedVideo.isEmpty()) {
        auto *note = new QLabel(&dialog);
        note->setObjectName(QStringLiteral("renamePairedVideoNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        content->addWidget(note);
        note->ensurePolished(); // the font of the dialog's style sheet, in which the name is measured
        note->setText(tr("The paired live-photo video %1 will be renamed with it.")
                          .arg(fittedFileName(pairedVideo, QFontMetrics(note->font()))));
    }
    auto *errorLabel = new QLabel(&dialog);
    errorLabel->setObjectName(QStringLiteral("renameErrorLabel"));
    errorLabel->setTextFormat(Qt::PlainText);
    errorLabel->setWordWrap(true);
    errorLabel->hide();
    content->addWidget(errorLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(tr("Cancel"), &dialog);
    connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(cancelButton);
    auto *renameButton = new QPushButton(tr("Rename"), &dialog);
    renameButton->setObjectName(QStringLiteral("renameConfirmButton"));
    renameButton->setDefault(true);
    buttons->addWidget(renameButton);
    // Return in the field reaches the default button, "Rename" (the field passes Return on to the dialog).
    content->addLayout(buttons);

    const auto showError = [&dialog, errorLabel](const QString &error) {
        errorLabel->setText(error);
        errorLabel->show();
        fitFileDialog(&dialog);
    };
    connect(renameButton, &QPushButton::clicked, &dialog, [this, &dialog, field, info, showError] {
        const QString name = field->text();
        QString error;
        if (!file_rename::validateFileName(name, &error)) {
            showError(error);
            return;
        }
        if (name == info.fileName()) {
            dialog.reject();
            return;
        }
        if (QFileInfo(name).suffix().compare(info.suffix(), Qt::CaseInsensitive) != 0) {
            MessageDialog question(&dialog, tr("Change extension?"),
                                   tr("Changing the file extension may make the file unusable. Continue?"));
            question.addAction(tr("Rename"), QStringLiteral("messageConfirm"), 1, true);
            QPushButton *cancelQuestion = question.addAction(tr("Cancel"), QStringLiteral("messageCancel"), 0, false);
            cancelQuestion->setDefault(true);
            cancelQuestion->setFocus();
            if (question.exec() != 1)
                return;
        }
        if (applyRenameToCurrentFile(name, &error))
            dialog.accept();
        else
            showError(error);
    });

    fitFileDialog(&dialog);
    field->setFocus();
    dialog.exec();
}

// Only the video the window pairs with the shown photo (the Live button's and the listing's decision) moves
// with it; a same-name video listed beside it as a medium of its own keeps its name.
QString MainWindow::renamedPairedVideo() const
{
    return hasPairedVideo(m_motionPhoto) && isExistingFile(m_motionPhoto.pairedVideoPath)
        ? m_motionPhoto.pairedVideoPath
        : QString();
}

bool MainWindow::applyRenameToCurrentFile(const QString &newName, QString *error)
{
    if (m_currentPath.isEmpty()) {
        if (error)
            *error = tr("No file is open");
        return false;
    }
    const QString oldPath = m_currentPath;
    const file_rename::RenameResult result = file_rename::renameFile(oldPath, newName, renamedPairedVideo());
    if (!result.ok) {
        if (error)
            *error = result.error;
        return false;
    }
    const QString newPath = result.newPath.isEmpty() ? oldPath : result.newPath;

    const int listed = m_imageFiles.indexOf(oldPath);
    if (listed >= 0)
        m_imageFiles[listed] = newPath;
    if (!result.pairedOldPath.isEmpty() && !result.pairedNewPath.isEmpty()) {
        const int video = m_imageFiles.indexOf(result.pairedOldPath);
        if (video >= 0)
            m_imageFiles[video] = result.pairedNewPath;
        if (m_motionPhoto.hasMotionVideo() && m_motionPhoto.pairedVideoPath == result.pairedOldPath)
            m_motionPhoto.pairedVideoPath = result.pairedNewPath;
    }
    m_currentPath = newPath;

    for (const QString &gone : {oldPath, result.pairedOldPath}) {
        if (gone.isEmpty())
            continue;
        m_previewCache.remove(gone);
        m_mediaVersions.remove(gone);
    }
    m_prefetchAttempted.remove(oldPath);

    if (m_thumbnailList) {
        m_thumbnailList->setFiles(m_imageFiles);
        m_thumbnailList->setCurrentFile(m_currentPath);
    }
    if (m_directoryMonitor)
        m_directoryMonitor->watch(m_currentDirectory, m_currentPath);
    updateUiState();
    return true;
}

QImage MainWindow::turnedAsShown(const QImage &image, int rotation)
{
    if (image.isNull() || rotation % 360 == 0)
        return image;
    return image.transformed(QTransform().rotate(rotation));
}

int MainWindow::canvasRotation() const
{
    const ImagePreviewLabel *preview = canvas();
    return preview ? preview->rotation() : 0;
}

bool MainWindow::saveCurrentImageAs()
{
    if (isVideoMode() && !m_motionPhotoActive) {
        const QString target = askSaveTarget(this, tr("Save video as"), m_currentPath, QString());
        if (target.isEmpty())
            return false;
        if (m_videoPlayer->saveCopy(target)) {
            showToast(tr("Video saved"));
            return true;
        }
        showToast(tr("Cannot save video; choose a different path"));
        return false;
    }
    if (m_currentImage.isNull())
        return false;

    bool saved = false;
    if (isEditing()) {
        saved = m_editor->saveAs();
    } else {
        const bool plainStill = !m_imageDownscaled && !m_imagePartial && !m_imageAnimated
            && !m_motionPhoto.hasMotionVideo() && m_svgData.isEmpty()
            && QFileInfo(m_currentPath).suffix().compare(QLatin1String("livp"), Qt::CaseInsensitive) != 0;
        const int rotation = canvasRotation();
        if (!plainStill || !m_editor)
            return saveOriginalBytesAs(rotation % 360 != 0);
        if (rotation % 360 == 0)
            return saveUneditedImageAs();
        // A turned photo is saved as the canvas shows it: the editor re-encodes the turned picture without
        // showing itself.
        m_editor->begin(turnedAsShown(m_currentImage, rotation), m_currentPath, rotation, m_shownVersion,
                        m_imageDataStopsEarly);
        saved = m_editor->saveAs();
        m_editor->releaseImage();
    }
    if (saved)
        showToast(m_editor->saveNotice().isEmpty() ? tr("Image saved") : m_editor->saveNotice());
    return saved;
}

// A photo that is shown as the file holds it (not edited, not turned): the file's own bytes are kept when the
// format stays, and only another format is encoded from the picture.
bool MainWindow::saveUneditedImageAs()
{
    const QFileInfo current(m_currentPath);
    const QString suffix = current.suffix();
    const QString png = QStringLiteral("PNG (*.png)");
    const QString jpeg = QStringLiteral("JPEG (*.jpg *.jpeg)");
    QStringList filters;
    if (sameImageFormat(suffix, QStringLiteral("jpg")))
        filters << jpeg << png;
    else if (sameImageFormat(suffix, QStringLiteral("png")))
        filters << png << jpeg;
    else
        filters << tr("Original (%1)").arg(QStringLiteral("*.") + suffix) << png << jpeg;

    QFileDialog dialog(this, tr("Save image as"), current.absolutePath());
    dialog.setObjectName(QStringLiteral("fileSaveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(current.fileName());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, png, jpeg, suffix](const QString &filter) {
        dialog.setDefaultSuffix(filter == png ? QStringLiteral("png") : filter == jpeg ? QStringLiteral("jpg") : suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    if (chosen.absoluteFilePath() == current.absoluteFilePath())
        return true;
    if (sameImageFormat(chosen.suffix(), suffix))
        return copyOriginalBytes(chosen.absoluteFilePath(), tr("Image saved"));

    m_editor->begin(m_currentImage, m_currentPath, 0, m_shownVersion);
    const bool saved = m_editor->saveToPath(chosen.absoluteFilePath());
    m_editor->releaseImage();
    if (saved)
        showToast(m_editor->saveNotice().isEmpty() ? tr("Image saved") : m_editor->saveNotice());
    return saved;
}

// A byte copy for every image the editor would not write back whole (reduced, partial, animated, vector,
// LIVP, motion photo). The copy is the file as it is, so a turn shown on the canvas is not in it: the
// message after saving says so.
bool MainWindow::saveOriginalBytesAs(bool turned)
{
    const QFileInfo current(m_currentPath);
    const QString target = askSaveTarget(this, tr("Save original file as"), m_currentPath,
                                         tr("Original (%1)").arg(QStringLiteral("*.") + current.suffix()));
    if (target.isEmpty())
        return false;
    const QFileInfo chosen(target);
    if (chosen.absoluteFilePath() == m_currentPath)
        return true;
    if (chosen.suffix().compare(current.suffix(), Qt::CaseInsensitive) != 0) {
        showToast(tr("Keep the original file extension"));
        return false;
    }
    return copyOriginalBytes(chosen.absoluteFilePath(),
                             turned ? tr("The original file was saved, without the rotation") : tr("Image saved"));
}

// Copies the shown file's bytes to target and reports the outcome as a re-encoded save does.
bool MainWindow::copyOriginalBytes(const QString &target, const QString &savedMessage)
{
    QString error;
    // The copy is of the picture shown: the bytes it was decoded from, whatever another program has put in the
    // file since. Only a file too large to keep them with its picture is copied as it is now.
    const bool copied = m_shownVersion.hasContent() ? writeFileBytes(m_shownVersion.content, target, &error)
                                                    : copyFileBytes(m_currentPath, target, &error);
    if (!copied) {
        MessageDialog::information(this, tr("Save failed"), error);
        return false;
    }
    showToast(savedMessage);
    return true;
}

void MainWindow::revealCurrentFile()
{
    if (m_currentPath.isEmpty())
        return;
    const QString path = m_currentPath;
    const auto openFolder = [this, path] {
        if (!desktop_files::openInDefaultApplication(QFileInfo(path).absolutePath()))
            showToast(tr("Unable to open the containing folder"));
    };
    if (!QFileInfo::exists(path)) {
        openFolder();
        return;
    }
    desktop_files::showInFileManager(path, this, [openFolder](bool shown) {
        if (!shown)
            openFolder();
    });
}

void MainWindow::openCurrentFileExternally()
{
    if (m_currentPath.isEmpty() || !QFileInfo::exists(m_currentPath))
        return;
    // When the default application is this program, the desktop would start a second process whose window
    // lands on top of this one; a new window of this process shows the file instead, placed like any other.
    if (m_openInNewWindowCallback && defaultApplicationIsThisProgram(m_currentPath)) {
        if (!m_openInNewWindowCallback(m_currentPath))
            showToast(tr("Unable to open the image in the default application"));
        return;
    }
    if (!desktop_files::openInDefaultApplication(m_currentPath))
#ifdef Q_OS_MACOS
        showToast(tr("Unable to open the image in Preview"));
#else
        showToast(tr("Unable to open the image in the default application"));
#endif
}

void MainWindow::copyCurrentSelectionOrImage()
{
    if (isEditing()) {
        m_editor->copyImage();
        return;
    }
    ImagePreviewLabel *preview = canvas();
    if (!preview)
        return;
    if (!preview->selectedText().isEmpty()) {
        copyRecognizedText();
        return;
    }
    // Only the shown file's own picture is copied: while it decodes, the canvas may still hold the picture of
    // the file before or a reduced first look.
    if (!m_currentImage.isNull() && preview->hasImage() && !preview->isImageStandIn()) {
        const int rotation = preview->rotation();
        // The file's own pixels, turned as the canvas shows them: the shown picture when it is the whole file,
        // else the whole picture decoded for sharp detail, else a decode of the file made now.
        QImage whole;
        if (!m_imageDownscaled)
            whole = preview->image();
        else if (preview->wholeSource().size() == m_imageSourceSize)
            whole = preview->wholeSource();
        if (whole.isNull()) {
            startWholeCopy(rotation);
            return;
        }
        // The file's own bytes may go beside the picture when the picture is their decode as it stands: not
        // an edit saved from the editor, nothing missing or unread.
        const bool plainDecode = !m_shownFromEditor && !m_imagePartial && !m_imageDataStopsEarly
            && !m_imageAnimated && m_svgData.isEmpty() && m_shownVersion.hasContent();
        copyPictureToClipboard(whole, rotation, plainDecode ? m_shownVersion.content : QByteArray());
        return;
    }
    if (!m_currentPath.isEmpty() && m_currentImage.isNull() && !m_imageLoadFailure && !isVideoMode())
        showToast(tr("The image is still loading; nothing was copied"));
}

// A reduced picture is never copied in the file's place: the file is decoded whole in the background, as for
// editing, and copied when it is there, if the same file is still shown.
void MainWindow::startWholeCopy(int rotation)
{
    showToast(tr("Loading original image…"));
    if (m_wholeCopyCancel && !isCancelled(m_wholeCopyCancel) && m_wholeCopyPath == m_currentPath) {
        m_wholeCopyRotation = rotation;
        return;
    }
    cancel(m_wholeCopyCancel);
    const QSize sourceSize = m_imageSourceSize;
    const CancelFlag token = makeCancelFlag();
    m_wholeCopyCancel = token;
    m_wholeCopyPath = m_currentPath;
    m_wholeCopyRotation = rotation;
    decodeShownFileWhole(token, [this, sourceSize, token](const LoadedImage &record, bool current,
                                                          const document_version::Version &version) {
        if (m_wholeCopyCancel != token)
            return;
        m_wholeCopyCancel.reset();
        m_wholeCopyPath.clear();
        if (!current)
            return;
        if (record.image.isNull() || record.downscaled || record.partial || record.image.size() != sourceSize) {
            showToast(tr("The full-size image could not be loaded; nothing was copied"));
            return;
        }
        const bool plainDecode = !record.dataStopsEarly && !record.animated && version.hasContent();
        copyPictureToClipboard(record.image, m_wholeCopyRotation, plainDecode ? version.content : QByteArray());
    });
}

// The picture goes on the clipboard once its bytes are coded on a worker (clipboard_image), turned there as the
// canvas shows it; the word that it was copied comes when it is there. A later copy, here or anywhere, wins
// over this one while it codes.
void MainWindow::copyPictureToClipboard(const QImage &whole, int rotation, const QByteArray &fileBytes)
{
    clipboard_image::Picture picture;
    picture.image = whole;
    picture.rotation = rotation;
    picture.fileBytes = fileBytes;
    m_clipboardCopy = clipboard_image::copy(this, std::move(picture), [this](bool copied) {
        if (copied)
            showToast(tr("Image copied"));
    });
}

void MainWindow::showImageInformation()
{
    image_information::show(this, m_currentPath, m_currentImage, m_motionPhoto, ui_language::locale(m_language));
}
