/*
 * Joins the window's widgets to MainWindow's slots and holds the short handlers behind them.
 * connectWidgets needs the toolbar, editor, viewer, assistant and other member widgets to exist
 * already, while the canvas and the controls looked up by object name may be missing and then go
 * without connections. The same action offered in the toolbar, the canvas and the viewer mostly
 * ends in one slot, so it behaves alike from each place. installSlideProviders gives the slide
 * overlay callbacks that fetch frames when it asks for them.
 */
#include "mainwindow/mainwindow.h"

#include "app/macwindowchrome.h"
#include "app/mediaexportcontroller.h"
#include "app/svgtoolbutton.h"
#include "editor/imageeditorwidget.h"
#include "mainwindow/assistanttextview.h"
#include "mainwindow/motionphotobutton.h"
#include "updates/updateservice.h"
#include "updates/updatetitlebutton.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imageslideoverlay.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"
#include "viewer/viewerwelcomepage.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

// To be run once per window: connect does not filter duplicates, so a second run would make one
// press of "next" move two files on.
void MainWindow::connectWidgets()
{
    connect(m_mediaExport, &MediaExportController::completed, this, &MainWindow::showToast);
    // Looked up by object name, so renaming the action silently leaves the menu entry without
    // effect.
    if (auto *checkUpdates = findChild<QAction *>(QStringLiteral("macCheckUpdatesAction")))
        connect(checkUpdates, &QAction::triggered, this, &MainWindow::checkForUpdatesFromMenu);
    connect(m_liveButton->spinTimer(), &QTimer::timeout, this, [this] { m_liveButton->advanceSpinner(); });
    // One button starts and ends the playback. A click during the preparation also goes back,
    // rather than starting a second one.
    connect(m_liveButton, &QToolButton::clicked, this, [this] {
        if (m_motionPhotoActive || m_motionPhotoPreparing)
            returnToMotionPhoto();
        else
            playMotionPhoto();
    });
    connect(m_updateButton, &QPushButton::clicked, this, &MainWindow::onUpdateTitleButtonClicked);
    if (UpdateTitleButton::DismissButton *dismiss = m_updateButton->dismissButton())
        connect(dismiss, &QToolButton::clicked, this, &MainWindow::hideUpdateTitleButton);
    if (auto *pin = findChild<SvgToolButton *>(QStringLiteral("macPinButton"))) {
        connect(pin, &QToolButton::toggled, this, [this, pin](bool on) {
            mac_window_chrome::setAlwaysOnTop(winId(), on);
            // While the window is kept on top the pin is drawn in the accent colour, as other active toggles.
            pin->setSvg(QStringLiteral(":/icons/pin.svg"), on ? QStringLiteral("#429d69") : QString());
        });
    }
    connect(m_accessButton, &QPushButton::clicked, this, &MainWindow::chooseReadableFolder);
    // Finishing may find unsaved edits, so the user is asked first and recognition runs only on
    // consent. Cancelling, below, ends the editing without a question from here.
    connect(m_editor, &ImageEditorWidget::finishRequested, this, [this] {
        if (confirmDiscardEdits())
            recognizeCurrentImageSilently();
    });
    connect(m_editor, &ImageEditorWidget::canceled, this, [this] {
        endImageEditing();
        recognizeCurrentImageSilently();
    });
    connect(m_editor, &ImageEditorWidget::saved, this, &MainWindow::applySavedEditedImage);
    connect(m_welcomePage, &ViewerWelcomePage::openRequested, this, &MainWindow::openWithDialog);
    connect(m_ocrTextView, &QPlainTextEdit::textChanged, this, &MainWindow::updateAssistantActions);
    connect(m_translationTextView, &QPlainTextEdit::textChanged, this, &MainWindow::updateAssistantActions);
    // The flag is read at the click, so each press turns the translation to the opposite of what
    // is shown then.
    connect(m_translationToggleButton, &QPushButton::clicked, this,
            [this] { showImageTranslation(!m_translationShown); });
    connect(m_saveTranslationButton, &QPushButton::clicked, this, &MainWindow::saveTranslatedImage);
    connect(m_copyTextButton, &QPushButton::clicked, this, &MainWindow::copyVisibleAssistantPage);
    connect(m_aiProgressTimer, &QTimer::timeout, this, &MainWindow::tickAiProgress);

    connect(m_toolBar, &ImageViewerToolBar::editImageRequested, this, &MainWindow::beginImageEditing);
    connect(m_toolBar, &ImageViewerToolBar::saveImageRequested, this, &MainWindow::saveCurrentImageAs);
    connect(m_toolBar, &ImageViewerToolBar::deleteFileRequested, this, &MainWindow::deleteCurrentFile);
    connect(m_toolBar, &ImageViewerToolBar::openRequested, this, &MainWindow::openWithDialog);
    connect(m_toolBar, &ImageViewerToolBar::previousRequested, this, [this] { openAdjacentImage(-1); });
    connect(m_toolBar, &ImageViewerToolBar::nextRequested, this, [this] { openAdjacentImage(1); });
    connect(m_toolBar, &ImageViewerToolBar::thumbnailsRequested, this, &MainWindow::toggleThumbnailStrip);
    connect(m_toolBar, &ImageViewerToolBar::copyTextRequested, this, &MainWindow::copyRecognizedText);
    connect(m_toolBar, &ImageViewerToolBar::extractTextRequested, this, &MainWindow::toggleExtractText);
    connect(m_toolBar, &ImageViewerToolBar::translateRequested, this, &MainWindow::toggleImageTranslation);

    // The canvas may be null, so each use below is guarded; connections of the other widgets are
    // made either way.
    ImagePreviewLabel *preview = canvas();
    if (preview)
        connect(preview, &ImagePreviewLabel::translateRequested, this, &MainWindow::toggleImageTranslation);
    if (preview)
        connect(preview, &ImagePreviewLabel::toggleAnimationRequested, this, &MainWindow::toggleImageAnimation);
    connect(m_imageViewer, &ImageViewerWidget::toggleAnimationRequested, this, &MainWindow::toggleImageAnimation);
    connect(m_imageViewer, &ImageViewerWidget::previousAnimationFrameRequested, this,
            &MainWindow::previousImageAnimationFrame);
    connect(m_imageViewer, &ImageViewerWidget::nextAnimationFrameRequested, this,
            &MainWindow::nextImageAnimationFrame);
    connect(m_imageViewer, &ImageViewerWidget::seekAnimationFrameRequested, this,
            &MainWindow::seekImageAnimationFrame);
    if (preview) {
        // A signal joined to a signal: the canvas's request is sent on as the toolbar's own and
        // reaches toggleExtractText through the connection made above. Connecting the canvas to
        // that slot as well would toggle twice and undo itself.
        connect(preview, &ImagePreviewLabel::extractTextRequested, m_toolBar,
                &ImageViewerToolBar::extractTextRequested);
    }
    connect(m_toolBar, &ImageViewerToolBar::settingsRequested, this, &MainWindow::showAiSettingsDialog);
    if (preview) {
        // Zoom, fit and rotation go straight to the canvas without a slot of the window.
        connect(m_toolBar, &ImageViewerToolBar::zoomOutRequested, preview, &ImagePreviewLabel::zoomOut);
        connect(m_toolBar, &ImageViewerToolBar::zoomInRequested, preview, &ImagePreviewLabel::zoomIn);
    }
    connect(m_toolBar, &ImageViewerToolBar::actualSizeRequested, this, &MainWindow::toggleViewMode);
    if (preview) {
        // The canvas reports its mode back, so the toolbar is also right when the mode changed by
        // other means than its own buttons.
        connect(preview, &ImagePreviewLabel::viewModeChanged, m_toolBar, &ImageViewerToolBar::setFitToWindowMode);
        connect(preview, &ImagePreviewLabel::viewModeChanged, this, &MainWindow::updateMotionPhotoFrameDimension);
        connect(m_toolBar, &ImageViewerToolBar::fitRequested, preview, &ImagePreviewLabel::fitToWindow);
        connect(m_toolBar, &ImageViewerToolBar::rotateLeftRequested, preview, &ImagePreviewLabel::rotateLeft);
        connect(m_toolBar, &ImageViewerToolBar::rotateRightRequested, preview, &ImagePreviewLabel::rotateRight);
    }
    connect(m_thumbnailList, &ImageThumbnailList::fileActivated, this,
            [this](const QString &path) { openImageFile(path, false); });
    connect(m_imageViewer, &ImageViewerWidget::previousImageRequested, this, [this] { openAdjacentImage(-1); });
    connect(m_imageViewer, &ImageViewerWidget::nextImageRequested, this, [this] { openAdjacentImage(1); });
    if (preview) {
        connect(preview, &ImagePreviewLabel::previousImageRequested, this, [this] { openAdjacentImage(-1); });
        connect(preview, &ImagePreviewLabel::nextImageRequested, this, [this] { openAdjacentImage(1); });
    }

    installSlideProviders();

    if (preview) {
        connect(preview, &ImagePreviewLabel::saveImageRequested, this, &MainWindow::saveCurrentImageAs);
        // Copying is set as a callback of the canvas and not as a signal, so there is one handler,
        // which this window supplies.
        preview->setImageCopyHandler([this] { copyCurrentSelectionOrImage(); });
        connect(preview, &ImagePreviewLabel::exportFrameRequested, this, &MainWindow::exportCurrentFrame);
        // Keeps the canvas informed while an export runs, during which exportCurrentFrame returns
        // without doing anything.
        connect(m_mediaExport, &MediaExportController::busyChanged, preview, &ImagePreviewLabel::setMediaExportBusy);
        connect(preview, &ImagePreviewLabel::exportMotionVideoRequested, this, &MainWindow::exportMotionVideo);
    }
    if (preview) {
        connect(preview, &ImagePreviewLabel::imageInfoRequested, this, &MainWindow::showImageInformation);
        connect(preview, &ImagePreviewLabel::deleteFileRequested, this, &MainWindow::deleteCurrentFile);
        connect(preview, &ImagePreviewLabel::renameFileRequested, this, &MainWindow::renameCurrentFile);
        connect(preview, &ImagePreviewLabel::openExternallyRequested, this, &MainWindow::openCurrentFileExternally);
        connect(preview, &ImagePreviewLabel::revealFileRequested, this, &MainWindow::revealCurrentFile);
    }

    connect(m_recognizeTabButton, &QToolButton::clicked, this, [this] { setAssistantTab(false); });
    // A translated picture that already exists is shown along with the tab; otherwise only the tab
    // changes.
    connect(m_translateTabButton, &QToolButton::clicked, this, [this] {
        setAssistantTab(true);
        if (!m_translatedImage.isNull())
            showImageTranslation(true);
    });
    if (auto *close = m_assistantPanel->findChild<QToolButton *>(QStringLiteral("assistantCloseButton")))
        connect(close, &QToolButton::clicked, this, &MainWindow::closeAssistantPanel);
    connect(m_aiPolishButton, &QPushButton::clicked, this, [this] { runAiTask(false, true); });
    // The page is read at the click and not when connecting: index 1 passes true as the first
    // argument, any other index false.
    connect(m_aiRecognizeButton, &QPushButton::clicked, this,
            [this] { runAiTask(m_assistantStack->currentIndex() == 1, false); });
    connect(m_assistantSettingsButton, &QPushButton::clicked, this, &MainWindow::showAiSettingsDialog);
    connect(m_thumbnailList, &ImageThumbnailList::collapsedChanged, this,
            &MainWindow::onThumbnailStripCollapsedChanged);
}

// Gives the overlay its sources as callbacks that run on demand, so they see the page, colours and
// neighbours of that moment.
void MainWindow::installSlideProviders()
{
    ImagePreviewLabel *preview = canvas();
    if (!preview)
        return;
    ImageSlideOverlay *overlay = preview->slideOverlay();
    // As a child of the stack, and not of the canvas, the overlay can lie over the image page and
    // the video page alike. It is not added as a page, so switching pages does not select it.
    overlay->setParent(m_mediaStack);
    overlay->hide();
    // The palette is read on each call, so a change of theme is followed without installing the
    // provider again.
    overlay->backgroundProvider = [preview] { return preview->palette().color(QPalette::Window); };
    overlay->frameProvider = [this, preview] {
        // The page on top decides whose frame slides. Video mode implies that the player exists,
        // so it needs no check of its own.
        if (isVideoMode())
            return m_videoPlayer->slideFrame();
        return preview->slideFrame();
    };
    overlay->neighborProvider = [this](int direction, const ImageSlideOverlay::NeighborReply &reply) {
        // The reply is captured by value because the neighbour's frame may arrive after this call
        // has returned, when the reference would no longer be valid.
        requestSlideNeighbor(direction, [reply](QImage frame, std::function<void()> commit) {
            reply(frame, commit);
        });
    };
}

// The check is started before the settings open, so the dialog comes up with it already requested.
// Without a service the dialog is still shown.
void MainWindow::checkForUpdatesFromMenu()
{
    if (updates::UpdateService *service = updates::UpdateService::instance())
        service->check(true);
    showSettingsDialog(false, true);
}

void MainWindow::chooseReadableFolder()
{
    // The folder's parent is offered so that the refused folder itself can be picked.
    const QString start = QFileInfo(m_currentDirectory).absolutePath();
    // For a current directory of /Pictures/Trip the dialog starts in /Pictures, with Trip there to
    // be selected.
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Select the folder containing this file"),
                                                             start, QFileDialog::ShowDirsOnly);
    // An empty string means the dialog was cancelled; nothing has been changed by then.
    if (chosen.isEmpty())
        return;
    // Asked only after a folder was picked, so cancelling the dialog never costs a question about
    // edits.
    if (!confirmDiscardEdits())
        return;
    // While m_closed is set, frame exports return early and late background results are dropped,
    // so it is cleared before the folder is listed.
    m_closed = false;
    // The folder can disappear between the choice and this line; the listing is then left as it
    // was.
    if (QFileInfo(chosen).isDir())
        refreshDirectoryImages(chosen, m_currentPath, true);
}

void MainWindow::copyVisibleAssistantPage()
{
    // The cast gives null when there is no stack or when the page on top is not a text page, and
    // there is nothing to copy in either case.
    auto *page = qobject_cast<QPlainTextEdit *>(m_assistantStack ? m_assistantStack->currentWidget() : nullptr);
    if (!page)
        return;
    // A shortened answer is copied whole.
    const QString text = assistantPageText(page);
    // An empty page leaves the clipboard as it is, and no toast claims a copy.
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    showToast(tr("Text copied"));
}

void MainWindow::tickAiProgress()
{
    // A tick that comes when no view is waiting for an answer must not write a message anywhere.
    if (!m_aiBusyView)
        return;
    // Whole seconds, rounded down: 2999 ms since the start are shown as 2.
    const qint64 seconds = (QDateTime::currentMSecsSinceEpoch() - m_aiStartedMs) / 1000;
    // Built afresh from the unchanged status text on each tick, so the elapsed lines do not pile
    // up.
    showAssistantMessage(m_aiBusyView, m_aiStatusText + QLatin1Char('\n') + tr("Elapsed: %1 s").arg(seconds));
}

// A strip without files is not toggled, so it cannot be opened empty from the toolbar.
void MainWindow::toggleThumbnailStrip()
{
    if (m_thumbnailList && m_thumbnailList->hasFiles())
        m_thumbnailList->setCollapsed(!m_thumbnailList->isCollapsed());
}

void MainWindow::toggleExtractText()
{
    // A running animation is paused first, so that the text is recognised on a frame that stays on
    // screen. An animation already paused skips this and is not recognised again here.
    if (m_imageMovie && m_imageMovie->state() == QMovie::Running) {
        m_imageMovie->setPaused(true);
        recognizeCurrentImageSilently();
    }
    // Closes the panel only when the text page at index 0 is the one on show. If the panel is
    // hidden or shows the other page, the press brings the text page up instead.
    if (m_assistantPanel->isHidden() || m_assistantStack->currentIndex() != 0) {
        if (ImagePreviewLabel *preview = canvas())
            preview->flashOcrLines();
        showAssistantPanel(false);
        return;
    }
    m_assistantPanel->hide();
    // Hiding the panel does not reset the toolbar by itself, so its active mark is taken off here.
    m_toolBar->setExtractTextActive(false);
}

// Reacts to the strip's own signal, so it covers the toolbar button, a restored session and any
// other change alike.
void MainWindow::onThumbnailStripCollapsedChanged(bool collapsed)
{
    if (!collapsed) {
        // An expanded strip never stays beside an open panel.
        m_assistantPanel->hide();
        // The panel was just hidden, so the toolbar must not go on marking text extraction as
        // active.
        m_toolBar->setExtractTextActive(false);
    }
    // Needed in both directions, as collapsing changes the chrome too although it leaves the panel
    // alone.
    updateThumbnailChrome();
}
