#pragma once

#include "app/documentversion.h"
#include "app/regularfile.h"
#include "mainwindow/contentdigest.h"
#include "mainwindow/imagepreviewcache.h"
#include "media/cancelflag.h"
#include "media/mediarecords.h"
#include "ocr/ocrtypes.h"
#include "settings/settingsowner.h"
#include "telemetry/startuptelemetry.h"

#include <QCache>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QKeySequence>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace image_translation { struct Result; }
struct AiReplyReading;

class DirectoryMonitor;
class ImageEditorWidget;
class ImageThumbnailList;
class ImageViewerToolBar;
class ImageViewerWidget;
class ImagePreviewLabel;
class MediaExportController;
class MotionPhotoButton;
class QFrame;
class QIODevice;
class QLabel;
class QMovie;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTemporaryDir;
class QThreadPool;
class QTimer;
class QToolButton;
class QUrl;
class SvgToolButton;
class UpdateTitleButton;
class VideoPlayerWidget;
class ViewerWelcomePage;
class QKeyEvent;

// Where a key press leads in the viewer window's key map, once the gates have let it through.
enum class ViewerKeyAction {
    None,
    // Video page.
    VideoSeekBack,
    VideoSeekForward,
    VideoTogglePlayback,
    VideoFit,
    VideoActualSize,
    VideoToggleMuted,
    VideoEscape,
    VideoFullScreen,
    // Animated image and motion photo.
    ToggleAnimation,
    MotionSpace,
    MotionReturn,
    // Any medium.
    Open,
    SelectAll,
    Next,
    Previous,
    ClearSelection,
    First,
    Last,
    ZoomIn,
    ZoomOut,
    Fit,
    ActualSize,
    RotateLeft,
    RotateRight,
    ToggleThumbnails,
    FullScreen,
    // File commands.
    Rename,
    Delete,
    Copy,
};

// What the key map needs to know about the window to map a key.
struct ViewerKeyContext {
    bool videoPage = false;   // the video page is the media stack's current page
    bool animation = false;   // an animated image has its player
    bool motionPhoto = false; // the shown photo has a motion video
    bool motionBusy = false;  // its motion video plays or is being prepared
    bool hasMedium = false;   // a medium is shown (the current path is not empty)
};

// The inputs of the edit button's state and what it becomes.
struct EditingInputs {
    bool loadPending = false;
    QSize sourceSize = QSize(-1, -1);
    bool hasImage = false;
    bool partialOrAnimated = false;
    bool motionPhoto = false;
    bool svg = false;
    bool downscaled = false;
};
struct EditingState {
    bool enabled = false;
    QString hint;
};

// The checks of a window close, in the order they are asked. prepareForClose is asked only of the last
// window and only when an update service exists; abortPreparedInstall follows a kept edit when one exists.
struct CloseChecks {
    bool lastWindow = false;
    std::function<bool()> prepareForClose;
    std::function<bool()> confirmDiscardEdits;
    std::function<void()> abortPreparedInstall;
};

// What a viewer window keeps of its shown file's content when a folder listing starts, and whether the listing
// found the file still holding it (the kept version or digest then carries the file's new stamp).
struct ShownContentCheck {
    QString path;
    quint64 openGeneration = 0;
    regular_file::Stamp askedStamp;
    document_version::Version version;
    content_digest::Digest digest;
    bool held = false;
};

// The viewer window: one per open window. `main` owns the primary one, the window registry the others.
//
// One class, its sources split by concern (each file names what it holds):
//   mainwindow.cpp             construction, widget tree, screen fitting, destructor
//   mainwindowtexts.cpp        the text table, state refresh, language and theme
//   mainwindowlifecycle.cpp    start-up loading, show/resize/close, toast, fit/actual toggle
//   mainwindowwiring.cpp       the signal connections of the window's widgets and their small handlers
//   mainwindowopen.cpp         opening and showing an image, the decode pool
//   mainwindowpreviewcache.cpp preview cache, neighbour prefetch
//   mainwindowswipe.cpp        swipe neighbours
//   mainwindownavigation.cpp   opening paths, stepping, boundary hint, statistics count, open panel
//   mainwindowfolder.cpp       folder listing and watching, access banner
//   mainwindowkeys.cpp         key map, shortcut table, application-wide key routing
//   mainwindowvideo.cpp        video page and exports
//   mainwindowanimation.cpp    animated images
//   mainwindowloadfailure.cpp  load-failure texts
//   mainwindowmotion.cpp       motion-photo playback and the Live button
//   mainwindowfilecommands.cpp trash, rename, save as, reveal, copy, image information
//   mainwindowmoremenu.cpp     drops, the title bar's dragging and the more menu
//   mainwindowediting.cpp      entering and leaving the editor
//   mainwindowassistant.cpp    the assistant panel
//   mainwindowrecognition.cpp  recognition and its result cache
//   mainwindowaitasks.cpp      AI polish, AI recognition and the translation request
//   mainwindowtranslation.cpp  the translated view, its reset and saving
//   mainwindowupdates.cpp      update button, update exit and the session kept over an update restart
//   mainwindowsettings.cpp     the settings dialog entries and what the dialog asks of the window
class MainWindow : public QWidget, public SettingsOwner
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The window's place on a screen: the available area less 48 px on each axis (never below the minimum
    // size) bounds the frame; the window never grows and its frame is centred on the area. Returns the frame
    // position and the client size.
    static QRect fittedWindowGeometry(const QRect &available, const QSize &current, const QSize &minimum,
                                      const QSize &frameExtras);

    // Registry link: set by the window registry; opens a path through the registry with this window as base.
    // Empty: the window opens paths itself.
    std::function<bool(const QString &)> m_openPathCallback;
    // Registry link as above that always opens a new window beside this one. Empty without a registry.
    std::function<bool(const QString &)> m_openInNewWindowCallback;

    // Read by the registry.
    bool hasContent() const
    {
        return !m_currentPath.isEmpty() || !m_currentDirectory.isEmpty() || m_scanRunning
            || !m_pendingScanDirectory.isEmpty();
    }
    bool isClosed() const override { return m_closed; }

    // Texts, state, language and theme (also what the settings dialog asks of the window).
    QWidget *ownerWidget() override { return this; }
    QString uiText(const QString &key) const override;
    bool isEnglishUi() const;
    QString language() const override { return m_language; }
    void setLanguage(const QString &code) override { m_language = code; }
    void updateUiState(const QString &status = QString()) override;
    void applyLanguage() override;
    void applyThemeMode() override;
    void applyAccentStyle() override;
    // Drops the translated image and ends AI work; the recognition of the shown image stays (a language
    // switch or new AI settings change no pixel of it).
    void resetImageTranslation() override;
    void relistAfterPairingChange() override;
    QList<SettingsOwner *> liveWindows() const override;
    void syncSystemThemeMode();
    void updateThumbnailChrome();
    // The edit button's state by the first matching row of the editing rules; the pixel budget is 256 MiB.
    static EditingState editingState(const EditingInputs &inputs);
    static bool withinEditingBudget(const QSize &size);

    // Lifecycle.
    void setStartupLoading(bool on);
    void showToast(const QString &text);
    // A toast about the file at path (how it was read, why it does not play): it goes as soon as another medium
    // is shown, where it would be read as news about that one. Timed as any toast.
    void showFileToast(const QString &text, const QString &path);
    static int toastDurationMs(const QString &text);
    // Shows what could not be opened as a toast, and keeps it, with the path when one is given, on the welcome
    // page (in the language of the moment: the text is asked for again after a switch) until a medium shows.
    void showOpenFailureNotice(const std::function<QString()> &text, const QString &path = QString());
    void toggleViewMode();
    // Whether a close may go on; asks the checks in their order and stops at the first refusal.
    static bool closeAllowed(const CloseChecks &checks);

    // Opening and stepping.
    bool openPath(const QString &path);
    bool openImageDirectory(const QString &folder, const QString &fileToSelect);
    bool openImageFile(const QString &path);
    bool openImageFile(const QString &path, bool refresh);
    bool requestOpenPath(const QString &path);
    void openAdjacentImage(int step);
    void openWithDialog();
    void refreshDirectoryImages(const QString &folder, const QString &fileToSelect, bool openFirst);
    QStringList imageFilesInCurrentDirectory() const { return m_imageFiles; }
    static QStringList imageFilesInDirectory(const QString &folder, bool *accessDenied, const CancelFlag &cancel);
    bool isVideoMode() const;
    QString currentFilePathForTest() const { return m_currentPath; }
    bool openAdjacentImageForTest(int step);
    // What the opening, listing and stepping left behind, for tests.
    int imageDecodeStartCount() const { return m_imageDecodeStarts; }
    quint64 scanGeneration() const { return m_scanGeneration; }
    QHash<QString, QString> mediaVersions() const { return m_mediaVersions; }
    const std::optional<LoadedImage> &imageLoadFailure() const { return m_imageLoadFailure; }
    // Replaces the statistics count of a media switch (StartupTelemetry::noteNavigation); tests count here.
    void setNavigationCounterForTest(std::function<void(StartupTelemetry::NavigationKind)> counter)
    {
        m_navigationCounter = std::move(counter);
    }
    // Replaces the folder access probe (0 or the errno of opening the folder for listing), process-wide;
    // an empty function restores the real probe. Lets tests play a folder the system refuses to list.
    static void setDirectoryAccessProbeForTest(std::function<int(const QString &folder)> probe);

    // Keys.
    bool handleViewerShortcut(QKeyEvent *event);
    // The key map after its gates: what a key with these modifiers means in this context.
    static ViewerKeyAction viewerKeyAction(const ViewerKeyContext &context, int key, Qt::KeyboardModifiers modifiers);

    // Updates (mainwindowupdates.cpp): the title-bar button, the exit question before an install and the
    // viewing session kept over an update restart.
    void refreshUpdateTitleButton();
    void onUpdateTitleButtonClicked();
    void hideUpdateTitleButton();
    // The service's download progress; the button repaints at most once per whole percent.
    void onUpdateProgress(qint64 received, qint64 total);
    // No work in progress, no unsaved edits and no modal dialog; asks and shows nothing.
    bool isUpdateIdle() const;
    // Whether this window may close for an install now; a busy window says so in a toast.
    bool prepareUpdateExit();
    void installUpdateAndQuit();
    // Keeps the shown file with its view and strip state for the relaunch of the given build; removes a kept
    // session when nothing is shown.
    void saveUpdateSession(qint64 build);
    // Consumes a kept session; true when it started reopening its file.
    bool restoreUpdateSession();
    UpdateTitleButton *updateButton() const { return m_updateButton; }

    // The text shown for a failed AI request; it reads nothing of the window (the settings dialog's connection
    // test uses it too).
    static QString aiConnectionErrorMessage(QNetworkReply *reply, const QUrl &url, const QByteArray &body);

    // Settings dialog entries.
    void showSettingsDialog(bool welcome, bool aboutPage);
    void showAiSettingsDialog();
    void showFileAssociationSetup();

    // Editing entry.
    bool confirmDiscardEdits();
    // confirmDiscardEdits for a window about to close: what a save on the way out left out is said in a message
    // the user sees before the window goes, not in its toast.
    bool confirmDiscardEditsBeforeClosing();
    ImageEditorWidget *editor() const { return m_editor; }
    bool isEditingLoadPending() const { return m_editingLoadPending; }

    // Preview cache (shared with the settings dialog, which empties it).
    void clearPreviewCache() { m_previewCache.clear(); }
    // The cache, the fetch-ahead chain and the swipe job as they stand, for tests.
    const QCache<QString, ImagePreviewCache::Entry> &previewCache() const { return m_previewCache; }
    bool isPrefetchRunning() const { return m_prefetchRunning; }
    // The fetch-ahead chain waits for its quiet moment before the next pass.
    bool isPrefetchScheduled() const;
    // Opens that took over the prefetch of the very file they opened, instead of decoding it again.
    int prefetchAdoptionCount() const { return m_prefetchAdoptions; }
    bool isSlideNeighborRunning() const { return m_slideNeighborRunning; }
    int navigationDirection() const { return m_navigationDirection; }
    // Told the path of every neighbour handed to a prefetch.
    void setPrefetchObserverForTest(std::function<void(const QString &)> observer)
    {
        m_prefetchObserver = std::move(observer);
    }
    // Told of every picture put on the canvas for a file: its own image, or (firstLook) a reduced first look.
    void setShownPictureObserverForTest(std::function<void(const QString &path, bool firstLook)> observer)
    {
        m_shownPictureObserver = std::move(observer);
    }
    // A step key is held down and the toolkit is repeating it.
    bool isStepKeyRepeating() const { return m_stepKeyRepeating; }
    // The load-failure card's detail sentence for a path and its failed decode.
    QString imageLoadFailureReason(const QString &path, const LoadedImage &failure) const;
    // Replaces the diagnosis's test whether a file opens for reading, process-wide; an empty function restores
    // the real test. Lets tests play an unreadable file where permissions do not bind (root).
    static void setFileReadableProbeForTest(std::function<bool(const QString &path)> probe);

    // Read-only views for tests and the self-test.
    ImageViewerWidget *imageViewer() const { return m_imageViewer; }
    ImagePreviewLabel *canvas() const;
    ImageViewerToolBar *toolBar() const { return m_toolBar; }
    ImageThumbnailList *thumbnailList() const { return m_thumbnailList; }
    VideoPlayerWidget *videoPlayer() const { return m_videoPlayer; }
    ViewerWelcomePage *welcomePage() const { return m_welcomePage; }
    QStackedWidget *mediaStack() const { return m_mediaStack; }
    QWidget *assistantPanel() const { return m_assistantPanel; }
    QWidget *accessBanner() const { return m_accessBanner; }
    QLabel *toastLabel() const { return m_toast; }
    const QImage &currentImage() const { return m_currentImage; }
    // The full size of the shown image's source (invalid until a decode has recorded it).
    QSize imageSourceSize() const { return m_imageSourceSize; }
    QString currentDirectory() const { return m_currentDirectory; }
    bool isImageDecodeRunning() const { return m_imageDecodeRunning; }
    bool isScanRunning() const { return m_scanRunning; }
    quint64 openGeneration() const { return m_openGeneration; }

    // The process-wide one-thread pools: shown-image decodes and the editing load; prefetch and swipe neighbours.
    static QThreadPool *imageDecodePool();
    static QThreadPool *adjacentImagePool();

    // The whole decode of a shown photo larger than what is shown (mainwindowwholedecode.cpp), for tests.
    bool isWholeDecodeRunning() const { return m_wholeDecodeRunning; }
    bool isWholeDecodeScheduled() const;
    int wholeDecodeDwell() const { return m_wholeDecodeDwellMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Construction (mainwindow.cpp).
    void buildUi();
    void buildTitleBar(class QVBoxLayout *root);
    void buildAssistantPanel();
    void fitWindowToScreen();

    // Lifecycle (mainwindowlifecycle.cpp): sizes and places the toast for its text and the window's width.
    void placeToast();
    // Hides a toast about a file other than path (the medium now being shown).
    void hideToastAboutAnotherFile(const QString &path);

    // Wiring (mainwindowwiring.cpp).
    void connectWidgets();
    void installSlideProviders();
    void checkForUpdatesFromMenu();
    void chooseReadableFolder();
    void copyVisibleAssistantPage();
    void tickAiProgress();
    void toggleThumbnailStrip();
    void toggleExtractText();
    void onThumbnailStripCollapsedChanged(bool collapsed);

    // Updates (mainwindowupdates.cpp).
    bool updateWorkRunning() const;
    void clearPendingRestore();
    // The last window of a copy closes while an update program waits for it to end before it replaces the
    // application and starts the new version (an install another copy began): this window's file reopens
    // after the restart, unless the copy that began the install has saved its own.
    void saveSessionForWaitingInstall();

    // Theme (mainwindowtexts.cpp).
    void applyAccent();

    // Showing an image (mainwindowopen.cpp).
    void startImageDecode();
    void startReducedDecode();
    void noteStepKeyEvent(const QKeyEvent *event);
    void landOnCurrentImage();
    void cancelReducedDecodes(bool passedOnly);
    void dropShownMediumState();
    // version: the bytes the record was decoded from, kept as the shown picture's.
    void applyLoadedImage(const LoadedImage &record, const document_version::Version &version);

    // Preview cache and prefetch (mainwindowpreviewcache.cpp); swipe neighbours (mainwindowswipe.cpp).
    bool rememberImagePreview(const QString &path, const LoadedImage &record, bool prefetched,
                              const document_version::Version &version);
    void prefetchAdjacentImages(bool atOnce = false);
    void doPrefetch();
    void requestSlideNeighbor(int direction, std::function<void(QImage, std::function<void()>)> reply);

    // Navigation (mainwindownavigation.cpp).
    bool boundaryHintBlocks(int step, const QStringList &files, int index);
    void countMediaSwitch(const QString &path, StartupTelemetry::NavigationKind kind);
    bool openFolder(const QString &folder, const QString &fileToSelect);
    void openChosenPath(const QString &path, bool folder);

    // Folder listing (mainwindowfolder.cpp).
    void startDirectoryScan();
    void onDirectoryRefreshTimeout();
    void updateDirectoryAccessText();
    void watchCurrentFile();
    void ensureDirectoryWatching();
    void onDirectoryChanged();
    void onShownFileChanged();
    int directoryRefreshDelay() const;
    ShownContentCheck shownContentCheck() const;
    void applyDirectoryScan(QStringList files, const QHash<QString, QString> &versions, bool accessDenied,
                            const QString &selection, bool openFirst,
                            const ShownContentCheck &shown = ShownContentCheck());
    void keepShownContentStamp(const ShownContentCheck &shown);
    static QString folderGoneText();
    void noteVanishedFile(const QString &path);

    // Keys (mainwindowkeys.cpp).
    void setupViewerShortcuts();
    void toggleFullScreen();
    bool keyMapGatesOpen() const;
    ViewerKeyContext viewerKeyContext() const;
    void performViewerKeyAction(ViewerKeyAction action);
    void runShortcut(const QKeySequence &sequence, const std::function<void()> &action);

    // Video (mainwindowvideo.cpp).
    friend class MainWindowTestAccess;   // tests reach the video path and the key state through it
    void ensureVideoPlayer();
    bool openVideoFile(const QString &path, bool refreshListing);
    void startShownVideoDigest();
    void reopenChangedVideo();
    void exportCurrentFrame();
    void exportMotionVideo();

    // Animation (mainwindowanimation.cpp).
    void startImageAnimation();
    void stopImageAnimation();
    void syncImageAnimation();
    void showImageAnimationFrame();
    void onImageAnimationStateChanged(int state);
    void onImageAnimationError();
    void dropAnimationFrameRecognition();
    void toggleImageAnimation();
    void previousImageAnimationFrame();
    void nextImageAnimationFrame();
    void seekImageAnimationFrame(int frame);

    // Load failures (mainwindowloadfailure.cpp).
    void updateImageLoadFailureText();

    // Motion photos (mainwindowmotion.cpp).
    void playMotionPhoto();
    void startMotionPhotoPlayback(const std::shared_ptr<QTemporaryDir> &folder, const QString &path,
                                  const QString &version, quint64 generation);
    void returnToMotionPhoto();
    void endMotionPhotoPlayback(bool failed, const QString &message);
    void showMotionPhotoFrame(const QImage &frame);
    void resetMotionPhoto();
    void syncMotionPhotoUi();
    void updateMotionPhotoFrameDimension();
    bool shownPhotoHasMotionVideo() const;
    // The decoded motion-frame limit: -1 (the video page chooses) when not playing, 0 (full size) at a zoom
    // of its own, else the longer side of the photo on the canvas in device pixels, so that a frame is never
    // decoded smaller than it is painted.
    static int motionPhotoFrameDimension(bool active, bool fitToWindow, const QRectF &displayRect,
                                         qreal devicePixelRatio);
    // Where the extraction folders are made; empty: the system's temporary folder. Tests point it at a folder
    // that cannot take one.
    static QString &motionPhotoTemporaryRoot();

    // File commands (mainwindowfilecommands.cpp); drops and the more menu (mainwindowmoremenu.cpp).
    void configureMoreMenu();
    void refreshMoreMenu();
    bool saveCurrentImageAs();
    bool saveOriginalBytesAs(bool turned);
    bool saveUneditedImageAs();
    bool copyOriginalBytes(const QString &target, const QString &savedMessage);
    void deleteCurrentFile();
    bool trashCurrentFile();
    void dropMediumAfterTrash();
    void renameCurrentFile();
    bool applyRenameToCurrentFile(const QString &newName, QString *error);
    QString renamedPairedVideo() const;
    void revealCurrentFile();
    void openCurrentFileExternally();
    void copyCurrentSelectionOrImage();
    void startWholeCopy(int rotation);
    void copyPictureToClipboard(const QImage &whole, int rotation, const QByteArray &fileBytes);
    // The picture as the canvas shows it, turned by the canvas's quarter turns (Save as, Copy and Edit).
    static QImage turnedAsShown(const QImage &image, int rotation);
    int canvasRotation() const;
    CancelFlag m_wholeCopyCancel;
    QString m_wholeCopyPath;
    int m_wholeCopyRotation = 0;
    // The copy whose bytes are being coded for the clipboard; a window that closes drops it.
    CancelFlag m_clipboardCopy;
    void showImageInformation();

    // Editing (mainwindowediting.cpp).
    void beginImageEditing();
    void endImageEditing();
    void cancelEditingLoad();
    void applySavedEditedImage(const QString &path);
    // turn: the canvas's turn the image was handed over with, in degrees clockwise. shown: the version (the
    // bytes) the image was decoded from (none: the file as it is now); dataStopsEarly: its decode stopped before
    // the end of its picture data.
    void enterImageEditing(const QImage &image, int turn = 0,
                           const document_version::Version &shown = document_version::Version(),
                           bool dataStopsEarly = false);
    void startEditingLoad();
    // Decodes the shown file whole, within the editor's budget, off the GUI thread. done runs on the GUI thread
    // with the record, whether the window still shows that file as it was (not closed, not another file,
    // the file unchanged, no video, the token not cancelled) and the version (the bytes) it was decoded from.
    void decodeShownFileWhole(const CancelFlag &token,
                              std::function<void(const LoadedImage &, bool, const document_version::Version &)> done);
    // Once editing has ended: when the shown file changed on disk since the shown picture was read, and the
    // window still shows it, the file is shown as it is now.
    void showChangedFileAfterEditing();
    // The editor page's visibility is the editing state.
    bool isEditing() const;
    void setEditingTitleBar(bool editing);
    // The key map's rules while the editor page shows; true when the key went to the editor.
    bool handleEditorKey(QKeyEvent *event);
    // The window's shortcuts step aside while editing, so that every key reaches the editor's rules.
    void setViewerShortcutsEnabled(bool enabled);

    // Recognition and its result cache (mainwindowrecognition.cpp).
    void recognizeCurrentImageSilently();
    // After an image is shown: a cached result at once, otherwise a recognition once the image has stayed
    // shown for the dwell time, so that stepping through a folder starts none.
    void scheduleRecognition();
    void cancelScheduledRecognition();
    // A shown image's recognition waits for its dwell time.
    bool isRecognitionScheduled() const;
    QString cacheKeyForCurrentImage() const;
    QString currentEngineName() const;
    void applyOcrResult(const OcrResult &result, bool fromCache);
    void finishOcrTask(const QFuture<OcrResult> &future, quint64 generation, const QString &key);
    // The key of one file state: path|size|mtime ms|engine|frame (frame < 0: no animation, empty field).
    static QString ocrCacheKey(const QString &path, qint64 size, qint64 modifiedMs, const QString &engine,
                               int frame);
    // Stores a result; a cache of 128 or more entries is first emptied wholesale.
    static void insertOcrCacheEntry(QHash<QString, OcrResult> &cache, const QString &key, const OcrResult &result);

    // Assistant panel (mainwindowassistant.cpp).
    // Width of a panel that opens: 2/5 of a splitter wider than 802 px, else 320, at most 480.
    static int openingAssistantWidth(int splitterWidth);
    // The status label: "Processing" while busy, else the count of code points, else "No text yet".
    static QString assistantStatusText(const QString &text, bool busy);
    void clearOcrText();
    void syncAssistantText();
    // The recognise page's placeholder: the recognition's error, its "no text" note, else the default.
    QString recognisePlaceholder() const;
    void updateAssistantActions();
    void setAssistantTab(bool translate);
    void showAssistantPanel(bool translate);
    void closeAssistantPanel();
    void applyAssistantTheme();
    QString currentRecognizedText() const;
    void copyRecognizedText();
    void toggleImageTranslation();
    void showImageTranslation(bool show);
    void saveTranslatedImage();
    void runAiTask(bool translate, bool polish);

    // AI actions and the translated view (mainwindowaitasks.cpp, mainwindowtranslation.cpp).
    struct AiPendingRequest;
    void sendAiRequest(const AiPendingRequest &pending, const QString &imageDataUrl);
    void finishAiTask(QNetworkReply *reply, bool translate);
    // The reply read off the GUI thread, shown on its page (or handed to the renderer).
    void showAiReply(QNetworkReply *reply, const AiReplyReading &reading, bool translate, qint64 serviceMs);
    void beginAiProgress(QPlainTextEdit *page, const QString &status);
    void stopAiProgress();
    // The end of any AI work as a new action, a reset or the editor asks for it: progress off, a waiting
    // translation forgotten, the rendering cancelled, the generation moved on and the reply aborted.
    void abortAiWork();
    void startTranslationRendering(const QString &replyText, quint64 generation, qint64 serviceMs);
    void applyTranslationResult(const image_translation::Result &result, quint64 generation, qint64 serviceMs);
    // "Service: 12.3 s · Image rendering: 0.5 s" for a service time and the time from the start to now.
    static QString translationTimingText(qint64 serviceMs, qint64 totalMs);
    void writeTranslatedImage(const QString &path, const QImage &image);
    // The translation reset of a window that moves away from the shown image: its recognised lines go too.
    void resetImageTranslation(bool dropRecognition);

    // Registry link -------------------------------------------------------------------------------------------
    // (m_openPathCallback is public above.)

    // Editing entry.
    ImageEditorWidget *m_editor = nullptr;
    bool m_editingLoadPending = false;
    CancelFlag m_editingLoadCancel;
    bool m_thumbnailsVisibleBeforeEditing = false;

    // Current medium and folder.
    QString m_currentPath;
    QString m_currentDirectory;
    QStringList m_imageFiles;
    QString m_lastCountedPath;
    std::function<void(StartupTelemetry::NavigationKind)> m_navigationCounter;
    QWidget *m_accessBanner = nullptr;
    QLabel *m_accessLabel = nullptr;
    QPushButton *m_accessButton = nullptr;

    // Shown image.
    QImage m_currentImage;
    // The version of the file m_currentImage was decoded from: its bytes and stamp (or those of the file an edit
    // was saved to); the editor starts from it and is checked against it when it ends.
    document_version::Version m_shownVersion;
    // The canvas shows the editor's picture of a file it saved, not yet the file as written.
    bool m_shownFromEditor = false;
    // The shown video's content, digested on a worker after it opens: a change that keeps its bytes leaves it
    // playing.
    content_digest::Digest m_shownVideoDigest;
    CancelFlag m_shownVideoDigestCancel;
    std::optional<LoadedImage> m_imageLoadFailure;
    QSize m_imageSourceSize = QSize(-1, -1);
    bool m_imageDownscaled = false;
    QByteArray m_svgData;
    bool m_imagePartial = false;
    // The decode stopped before the end of the picture's data (LoadedImage::dataStopsEarly).
    bool m_imageDataStopsEarly = false;
    bool m_imageAnimated = false;
    QMovie *m_imageMovie = nullptr;

    // Motion photo and export.
    MotionPhotoButton *m_liveButton = nullptr;
    MediaExportController *m_mediaExport = nullptr;
    MotionPhotoInfo m_motionPhoto;
    QString m_motionPhotoVersion;
    bool m_motionPhotoActive = false;
    bool m_motionPhotoPreparing = false;
    quint64 m_motionPhotoGeneration = 0;
    CancelFlag m_motionPhotoCancel;
    std::shared_ptr<QTemporaryDir> m_motionPhotoDir;
    int m_motionPhotoExtractions = 0;   // extractions started, for tests

    // Recognition and translation.
    QHash<QString, OcrResult> m_ocrCache;
    bool m_ocrRunning = false;
    bool m_ocrRerunRequested = false;
    quint64 m_ocrGeneration = 0;
    QString m_ocrEngineName;
    QFuture<OcrResult> m_ocrFuture;
    QTimer *m_ocrDwellTimer = nullptr;
    QVector<OcrLine> m_ocrLines;
    bool m_translateAfterOcr = false;
    QImage m_translatedImage;
    QVector<OcrLine> m_translatedLines;
    QVector<OcrLine> m_translationSourceLines;
    bool m_translationShown = false;
    CancelFlag m_translationCancel;
    QPushButton *m_translationToggleButton = nullptr;
    QPushButton *m_saveTranslationButton = nullptr;

    // Caches.
    QCache<QString, ImagePreviewCache::Entry> m_previewCache{ImagePreviewCache::maxCostKiB};
    QHash<QString, QString> m_mediaVersions;
    QSet<QString> m_prefetchAttempted;

    // Folder watching and scan.
    DirectoryMonitor *m_directoryMonitor = nullptr;
    QTimer *m_directoryRefreshTimer = nullptr;
    // Runs from the first report that the shown file changed as a whole until the re-listing starts: however
    // busy the folder, that re-listing is not put off past a bound.
    QElapsedTimer m_shownFileChangeClock;
    bool m_scanRunning = false;
    QString m_pendingScanDirectory;
    QString m_pendingScanSelection;
    bool m_pendingScanOpenFirst = false;
    CancelFlag m_scanCancel;
    quint64 m_scanGeneration = 0;
    // Steps (+1/-1) pressed before the listing that holds the shown file arrived; carried out when it does.
    static constexpr int kMaxStepsAwaitingListing = 64;
    QVector<int> m_stepsAwaitingListing;
    // The listing in which the shown file was last seen, and its place there, kept when a re-listing no longer
    // holds it (removed, moved or trashed from outside): a step goes on from that place.
    QString m_goneFromListPath;
    QStringList m_goneFromListFiles;
    int m_goneFromListIndex = -1;
    bool stepFromGoneFile(int step);
    bool stepOnto(const QString &path);
    bool openMedium(const QString &path, bool refresh, bool evenWhenGone);

    // Decode, prefetch and swipe jobs.
    CancelFlag m_decodeCancel;
    bool m_imageDecodeRunning = false;
    int m_imageDecodeStarts = 0;
    quint64 m_openGeneration = 0;
    CancelFlag m_prefetchCancel;
    bool m_prefetchRunning = false;
    QTimer *m_prefetchTimer = nullptr;
    int m_navigationDirection = 1;
    // The file the prefetch in flight decodes, and the open generation that took it over as its shown decode.
    QString m_prefetchPath;
    quint64 m_adoptedPrefetchGeneration = 0;
    int m_prefetchAdoptions = 0;
    // The reduced first look, shown while the current file has no image yet: one at a time per window while a
    // step key repeats, a second one beside it otherwise. The looks in flight with the open generation of each.
    QVector<QPair<CancelFlag, quint64>> m_reducedLooks;
    quint64 m_reducedRequestedGeneration = 0;
    quint64 m_reducedShownGeneration = 0;
    // While a step key repeats, first looks of files already passed are still painted: the photos along the
    // way. A real press, the release or a step by other means ends that; then only the current file's are.
    bool m_stepKeyRepeating = false;
    ulong m_stepKeyReleaseTime = 0;
    std::function<void(const QString &, bool)> m_shownPictureObserver;
    CancelFlag m_slideNeighborCancel;
    std::function<void(const QString &)> m_prefetchObserver;
    bool m_slideNeighborRunning = false;
    std::function<void()> m_pendingSlideNeighborRequest;
    QString m_slideCommitPath;

    // Whole decode of the shown photo for sharp detail (mainwindowwholedecode.cpp): started once the photo has
    // stayed on screen a moment with nothing else to do, dropped by the next open.
    void noteOpenForWholeDecode();
    void scheduleWholeDecode(const LoadedImage &record);
    void startWholeDecode();
    static QThreadPool *wholeDecodePool();
    QTimer *m_wholeDecodeTimer = nullptr;
    CancelFlag m_wholeDecodeCancel;
    bool m_wholeDecodeRunning = false;
    QElapsedTimer m_wholeDecodeOpenClock;
    int m_wholeDecodeDwellMs = 0;

    // Lifecycle.
    bool m_closed = false;
    bool m_startupLoading = false;

    // Update restore.
    QString m_pendingRestorePath;
    QJsonObject m_pendingRestoreView;

    // AI.
    QNetworkAccessManager *m_networkManager = nullptr;
    QPointer<QNetworkReply> m_aiReply;
    QTimer *m_aiProgressTimer = nullptr;
    QPointer<QPlainTextEdit> m_aiBusyView;
    qint64 m_aiStartedMs = 0;
    QString m_aiStatusText;
    quint64 m_aiGeneration = 0;
    // Seams: the request time-out, the question for the translated image's path (empty: the platform save
    // dialog) and the writer of its PNG bytes (empty: the PNG writer).
    int m_aiTimeoutMs = 90000;
    std::function<QString(const QString &suggested)> m_translationSavePathQuestion;
    std::function<bool(QIODevice *device, const QImage &image)> m_translatedImageEncoder;

    // Boundary hint.
    QString m_boundaryHintPath;
    int m_boundaryHintDirection = 0;

    // Update button.
    UpdateTitleButton *m_updateButton = nullptr;
    int m_updateProgress = -1;

    // Language.
    QString m_language = QStringLiteral("zh-CN");

    // Widgets.
    QWidget *m_titleBar = nullptr;
    ImageViewerToolBar *m_toolBar = nullptr;
    SvgToolButton *m_moreButton = nullptr;
    QSplitter *m_contentSplitter = nullptr;
    QFrame *m_thumbnailDivider = nullptr;
    ImageThumbnailList *m_thumbnailList = nullptr;
    QStackedWidget *m_mediaStack = nullptr;
    ImageViewerWidget *m_imageViewer = nullptr;
    ViewerWelcomePage *m_welcomePage = nullptr;
    VideoPlayerWidget *m_videoPlayer = nullptr;
    QWidget *m_assistantPanel = nullptr;
    QToolButton *m_recognizeTabButton = nullptr;
    QToolButton *m_translateTabButton = nullptr;
    QPushButton *m_assistantSettingsButton = nullptr;
    QStackedWidget *m_assistantStack = nullptr;
    QPlainTextEdit *m_ocrTextView = nullptr;
    QPlainTextEdit *m_translationTextView = nullptr;
    QLabel *m_assistantStatusLabel = nullptr;
    QPushButton *m_copyTextButton = nullptr;
    QLabel *m_assistantScopeLabel = nullptr;
    QPushButton *m_aiPolishButton = nullptr;
    QPushButton *m_aiRecognizeButton = nullptr;
    QPlainTextEdit *m_ocrText = nullptr;
    QLabel *m_toast = nullptr;
    QTimer *m_toastTimer = nullptr;
    QString m_toastText; // as it was asked for; the label may show its long names cut to the window
    QString m_toastAboutPath; // the file the toast speaks of; empty for a plain toast
    std::function<QString()> m_welcomeNotice;
};
