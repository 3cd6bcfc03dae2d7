#include "mainwindow/mainwindow.h"

#include "app/messagedialog.h"
#include "app/regularfile.h"
#include "app/svgtoolbutton.h"
#include "editor/imageeditorwidget.h"
#include "mainwindow/editsavedialog.h"
#include "mainwindow/versionedimage.h"
#include "media/albumfiles.h"
#include "media/directorymonitor.h"
#include "media/imagedecode.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"

#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QtConcurrent>

namespace {

// The editor takes at most 256 MiB of 4-byte pixels; its full-resolution load is held to the same budget.
constexpr qint64 kEditingByteBudget = 268435456;
constexpr int kPreviewMaxDimension = 4096;

// Leading space of the title bar: room for the window buttons, a little wider while the tool strip shows.
constexpr int kLeadingSpaceViewing = 81;
constexpr int kLeadingSpaceEditing = 88;

bool completeForEditing(const LoadedImage &record, const QSize &sourceSize)
{
    return !record.image.isNull() && !record.downscaled && !record.partial && !record.animated
           && !record.motion.hasMotionVideo() && record.svgData.isEmpty() && record.image.size() == sourceSize
           && qint64(record.image.sizeInBytes()) <= kEditingByteBudget;
}

// The "Save your edits?" question about the document at path. A file that another program rewrote or
// replaced since the picture being edited was read (or since the edit was last saved here) is a newer version:
// the question says so before Overwrite may replace it. A path that became a link is another file too.
int askSaveEdits(QWidget *window, ImageEditorWidget *editor, const QString &path)
{
    for (;;) {
        const regular_file::Stamp onDisk = regular_file::documentStamp(path);
        // By the bytes: a rename, chmod, touch or the same bytes delivered again is no newer version.
        const int answer = edit_save_dialog::ask(window, path, editor->overwriteReason(), !editor->documentUnchanged(),
                                                 saved_metadata::leftOutNames(editor->overwritePlan()));
        // The file changed while the question was open: the Overwrite was chosen for a file that is no longer
        // there, so the question is asked again about the one that is.
        if (answer != edit_save_dialog::Overwrite || regular_file::documentStamp(path) == onDisk)
            return answer;
    }
}

} // namespace

bool MainWindow::isEditing() const
{
    return m_editor && m_editor->isVisible();
}

bool MainWindow::confirmDiscardEdits()
{
    if (!isEditing())
        return true;
    if (!m_editor->needsSave()) {
        endImageEditing();
        return true;
    }
    bool leave = false;
    switch (askSaveEdits(this, m_editor, m_currentPath)) {
    case edit_save_dialog::SaveAs:
        leave = m_editor->saveAs();
        break;
    case edit_save_dialog::Overwrite:
        leave = m_editor->saveOriginal();
        break;
    case edit_save_dialog::Discard:
        leave = true;
        break;
    default:
        leave = false;
        break;
    }
    // A failed or cancelled save keeps the editor open with its changes; the caller stops.
    if (!leave)
        return false;
    endImageEditing();
    return true;
}

bool MainWindow::confirmDiscardEditsBeforeClosing()
{
    QString notice;
    QMetaObject::Connection noted;
    if (m_editor)
        noted = connect(m_editor, &ImageEditorWidget::saved, this, [this, &notice] { notice = m_editor->saveNotice(); });
    const bool leave = confirmDiscardEdits();
    disconnect(noted);
    if (leave && !notice.isEmpty())
        MessageDialog::information(this, tr("Image saved"), notice);
    return leave;
}

void MainWindow::beginImageEditing()
{
    if (!m_editor || m_currentImage.isNull() || isEditing() || m_editingLoadPending || m_closed
        || !m_svgData.isEmpty() || m_imagePartial || m_imageAnimated || m_motionPhoto.hasMotionVideo())
        return;
    if (!withinEditingBudget(m_imageSourceSize)) {
        showToast(tr("Editing supports up to 256 MiB of source pixels (about 67 megapixels)"));
        return;
    }
    // The editor starts from the picture as the canvas shows it, turn included, as Save as and Copy do, and
    // from the version of the file that picture was read from: a file rewritten since then is a newer version
    // even when the folder has not been listed again yet. The editor's own picture of a file it saved is not
    // the file: the file is loaded for the edit.
    if (!m_imageDownscaled && !m_shownFromEditor) {
        enterImageEditing(turnedAsShown(m_currentImage, canvasRotation()), canvasRotation(), m_shownVersion,
                          m_imageDataStopsEarly);
        return;
    }
    startEditingLoad();
}

void MainWindow::startEditingLoad()
{
    const QSize sourceSize = m_imageSourceSize;
    const CancelFlag token = makeCancelFlag();
    m_editingLoadCancel = token;
    m_editingLoadPending = true;
    cancel(m_prefetchCancel);
    updateUiState();
    showToast(tr("Loading original image for editing…"));
    decodeShownFileWhole(token, [this, sourceSize, token](const LoadedImage &record, bool current,
                                                          const document_version::Version &version) {
        // The token is the load's identity: a cancelled or replaced load finds another one here.
        if (m_editingLoadCancel != token)
            return;
        m_editingLoadPending = false;
        m_editingLoadCancel.reset();
        updateUiState();
        if (!current)
            return;
        // The file holds other bytes than the picture shown was decoded from: the user is shown what the file
        // is now before anything of it is edited.
        if (m_shownVersion.hasContent() && version.hasContent() && version.content != m_shownVersion.content) {
            openImageFile(m_currentPath, false);
            return;
        }
        // The editor holds this decode's picture: its version is the one the load read.
        if (completeForEditing(record, sourceSize))
            enterImageEditing(turnedAsShown(record.image, canvasRotation()), canvasRotation(), version,
                              record.dataStopsEarly);
        else
            showToast(tr("Unable to load a complete original image for editing"));
    });
}

void MainWindow::decodeShownFileWhole(const CancelFlag &token,
                                      std::function<void(const LoadedImage &, bool, const document_version::Version &)> done)
{
    const QString path = m_currentPath;
    const QString version = album_files::mediaFileVersion(path);
    const quint64 generation = m_openGeneration;
    auto *watcher = new QFutureWatcher<VersionedImage>(this);
    connect(watcher, &QFutureWatcher<VersionedImage>::finished, this,
            [this, watcher, path, version, generation, token, done = std::move(done)] {
                const VersionedImage decoded = watcher->result();
                watcher->deleteLater();
                const bool current = !m_closed && !isCancelled(token) && generation == m_openGeneration
                    && path == m_currentPath && album_files::mediaFileVersion(path) == version && !isVideoMode();
                done(decoded.record, current, decoded.version);
            });
    watcher->setFuture(QtConcurrent::run(imageDecodePool(), [path, version, token] {
        if (isCancelled(token) || album_files::mediaFileVersion(path) != version)
            return VersionedImage();
        return decodeVersioned(path, [&] {
            return loadViewerImage(path, kPreviewMaxDimension, kEditingByteBudget, false, token);
        });
    }));
}

void MainWindow::cancelEditingLoad()
{
    if (m_editingLoadCancel)
        cancel(m_editingLoadCancel);
    m_editingLoadCancel.reset();
    m_editingLoadPending = false;
}

void MainWindow::setEditingTitleBar(bool editing)
{
    auto *row = m_titleBar ? qobject_cast<QHBoxLayout *>(m_titleBar->layout()) : nullptr;
    if (!row || row->count() < 4)
        return;
    // The flexible space after the toolbars yields the width to the tool strip while editing.
    row->setStretch(3, editing ? 0 : 1);
    if (QSpacerItem *leading = row->itemAt(0)->spacerItem()) {
        leading->changeSize(editing ? kLeadingSpaceEditing : kLeadingSpaceViewing, 0, QSizePolicy::Fixed,
                            QSizePolicy::Fixed);
    }
    row->invalidate();
}

void MainWindow::enterImageEditing(const QImage &image, int turn, const document_version::Version &shown,
                                   bool dataStopsEarly)
{
    if (!m_editor)
        return;
    cancel(m_prefetchCancel);
    showImageTranslation(false);

    // The assistant's AI work stops: its answer would land on a page the editor covers.
    abortAiWork();

    if (m_assistantPanel)
        m_assistantPanel->hide();
    if (m_toolBar)
        m_toolBar->setExtractTextActive(false);

    m_thumbnailsVisibleBeforeEditing = m_thumbnailList && m_thumbnailList->isVisible();
    if (m_thumbnailList)
        m_thumbnailList->hide();
    if (m_thumbnailDivider)
        m_thumbnailDivider->hide();
    m_contentSplitter->hide();
    if (m_toolBar)
        m_toolBar->hide();
    if (m_moreButton)
        m_moreButton->hide();
    setEditingTitleBar(true);
    setViewerShortcutsEnabled(false);

    m_editor->begin(image, m_currentPath, turn, shown, dataStopsEarly);
    if (QWidget *strip = m_editor->toolbar())
        strip->show();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    updateUiState();
}

void MainWindow::endImageEditing()
{
    if (!m_editor)
        return;
    m_editor->hide();
    if (QWidget *strip = m_editor->toolbar())
        strip->hide();
    m_editor->releaseImage();

    m_contentSplitter->show();
    if (m_toolBar)
        m_toolBar->show();
    if (m_moreButton)
        m_moreButton->show();
    setEditingTitleBar(false);
    setViewerShortcutsEnabled(true);

    if (m_thumbnailList)
        m_thumbnailList->setVisible(m_thumbnailsVisibleBeforeEditing);
    if (m_thumbnailDivider)
        m_thumbnailDivider->setVisible(m_thumbnailsVisibleBeforeEditing);

    if (ImagePreviewLabel *preview = canvas())
        preview->setFocus(Qt::OtherFocusReason);
    updateUiState();

    // The folder's re-listing leaves the shown file alone while the editor is open, and the edit may have begun
    // just after another program rewrote it: the picture behind the editor may be an older version. Looked at
    // once the caller is done, so that opening another medium or closing the window, which end editing first,
    // find nothing to do here.
    const QString path = m_currentPath;
    const quint64 generation = m_openGeneration;
    QTimer::singleShot(0, this, [this, path, generation] {
        if (path == m_currentPath && generation == m_openGeneration)
            showChangedFileAfterEditing();
    });
}

void MainWindow::showChangedFileAfterEditing()
{
    if (m_closed || isEditing() || m_currentPath.isEmpty() || m_currentImage.isNull() || isVideoMode())
        return;
    const regular_file::Stamp onDisk = regular_file::documentStamp(m_currentPath);
    // A file that has gone stays on screen until the user moves on, as while viewing.
    if (onDisk.size < 0)
        return;
    // The editor's picture of a file it saved is not the file: a lossy format, fewer colours or no
    // transparency may have made it another picture. The file is read again and shown as it was written. The
    // editor's picture stays up meanwhile and the window goes on taking input for it: an Edit given then loads
    // the file for the edit (a greyed Edit would drop the click of a user who goes on editing at once).
    if (m_shownFromEditor) {
        startImageDecode();
        return;
    }
    // Only a picture whose version is known can be told to be older.
    if (!m_shownVersion.isKnown() || onDisk == m_shownVersion.stamp)
        return;
    openImageFile(m_currentPath, false);
}

void MainWindow::applySavedEditedImage(const QString &path)
{
    if (!m_editor)
        return;
    const QString oldPath = m_currentPath;

    ++m_openGeneration;
    ++m_ocrGeneration;
    m_ocrFuture.cancel();
    resetImageTranslation(true);

    // The picture the save flattened for the file: drawing it again would hold the window for as long.
    m_currentImage = m_editor->savedPicture();
    if (m_currentImage.isNull())
        m_currentImage = m_editor->image();
    m_imageSourceSize = m_currentImage.size();
    m_imagePartial = false;
    m_imageDataStopsEarly = false;
    m_imageDownscaled = false;

    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    m_currentPath = absolute;
    // The file just written is the version the picture stands for; the picture itself is the editor's until
    // the edit ends and the file is shown as written.
    m_shownVersion = m_editor->documentVersion();
    m_shownFromEditor = true;

    m_previewCache.remove(oldPath);
    m_previewCache.remove(absolute);
    if (m_thumbnailList)
        m_thumbnailList->invalidateFiles({oldPath, absolute});
    m_ocrCache.clear();

    if (ImagePreviewLabel *preview = canvas()) {
        preview->setImage(m_currentImage);
        preview->setOcrLines({});
    }
    clearOcrText();
    syncAssistantText();

    const QString folder = info.absolutePath();
    refreshDirectoryImages(folder, absolute, false);
    m_mediaVersions.insert(absolute, album_files::mediaFileVersion(absolute));
    if (m_directoryMonitor)
        m_directoryMonitor->watch(folder, absolute);
    updateUiState();
    // Saves that show no message of their own still say what of the photo's metadata the file went without.
    if (!m_editor->saveNotice().isEmpty())
        showToast(m_editor->saveNotice());

    // Saved without the editor showing (the viewer's Save as of a turned photo): the file as written is shown
    // once the save's caller is done.
    if (!isEditing()) {
        const quint64 generation = m_openGeneration;
        QTimer::singleShot(0, this, [this, absolute, generation] {
            if (absolute == m_currentPath && generation == m_openGeneration)
                showChangedFileAfterEditing();
        });
    }
}

void MainWindow::setViewerShortcutsEnabled(bool enabled)
{
    for (QShortcut *shortcut : findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly))
        shortcut->setEnabled(enabled);
}

bool MainWindow::handleEditorKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        m_editor->undo();
    } else if (event->matches(QKeySequence::Redo)) {
        m_editor->redo();
    } else if (event->matches(QKeySequence::Copy)) {
        m_editor->copyImage();
    } else if (event->matches(QKeySequence::Save)) {
        m_editor->saveAs();
    } else {
        const int key = event->key();
        const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
        // In crop mode the arrows move the crop selection, whichever widget has the focus.
        if (arrow && m_editor->cropModeKey(event))
            return true;
        // By key alone, whatever the modifiers.
        switch (key) {
        case Qt::Key_Escape:
            m_editor->cancel();
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            m_editor->deleteSelected();
            break;
        case Qt::Key_Left:
            m_editor->moveSelected(QPointF(-1, 0));
            break;
        case Qt::Key_Up:
            m_editor->moveSelected(QPointF(0, -1));
            break;
        case Qt::Key_Right:
            m_editor->moveSelected(QPointF(1, 0));
            break;
        case Qt::Key_Down:
            m_editor->moveSelected(QPointF(0, 1));
            break;
        case Qt::Key_F11:
            if (isFullScreen())
                showNormal();
            else
                showFullScreen();
            break;
        default:
            return false;
        }
    }
    event->accept();
    return true;
}
