/*
 * Makes a short silent clip and lets tests read, write and call private members of MainWindow
 * through static functions that keep no state of their own. The setters write fields directly, so
 * the window is not told of the change; a test puts the state in place, calls one of the forwarded
 * methods and reads the result back through the getters. The state of a shown picture is split:
 * showStill() sets path and pixels, setShownImage() the size and the flags, so a test that depends
 * on both must call both. Functions without a window parameter forward to static members of
 * MainWindow, or work on the data they are given.
 */
#pragma once

// The few private corners of MainWindow that the window's tests reach: the video path, the media list and the
// export entry. Everything else is driven through the window's public surface.

#include "mainwindow/mainwindow.h"
#include "mainwindow/motionphotobutton.h"
#include "ocr/imagetranslation.h"
#include "support/videofixtures.h"

#include <QMovie>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QSplitter>
#include <QStringList>
#include <QTemporaryDir>

// A short video without sound for the window's video page.
inline bool makeSilentClip(const QString &path, const QSize &size, int fps, double seconds, QString *error)
{
    video_fixtures::VideoSpec spec;
    spec.size = size;
    spec.fps = fps;
    spec.seconds = seconds;
    // Set explicitly, so the clip stays silent whatever the spec's default is.
    spec.audio = false;
    return video_fixtures::makeVideo(path, spec, error);
}

// Reaching the private members takes a friend declaration in MainWindow that names this class, so
// renaming the class or moving it into a namespace breaks the build until that declaration
// follows.
class MainWindowTestAccess
{
public:
    // The second argument is fixed at false, so a test cannot reach the other case through here.
    static bool openVideoFile(MainWindow &window, const QString &path) { return window.openVideoFile(path, false); }
    // Replaces the list and nothing else; the current path stays as it was, even if the new list
    // does not contain it.
    static void setImageFiles(MainWindow &window, const QStringList &files) { window.m_imageFiles = files; }
    static void setPendingRestore(MainWindow &window, const QString &path, const QJsonObject &view)
    {
        // Path and view are written together so that a view is not left paired with the path of an
        // earlier call.
        window.m_pendingRestorePath = path;
        window.m_pendingRestoreView = view;
    }
    static QString pendingRestorePath(const MainWindow &window) { return window.m_pendingRestorePath; }
    static void exportCurrentFrame(MainWindow &window) { window.exportCurrentFrame(); }
    static QTimer *directoryRefreshTimer(const MainWindow &window) { return window.m_directoryRefreshTimer; }
    static DirectoryMonitor *directoryMonitor(const MainWindow &window) { return window.m_directoryMonitor; }
    // The shown video's content digest is there to tell a change of its stamp from a change of its bytes.
    static bool shownVideoDigestKnown(const MainWindow &window) { return window.m_shownVideoDigest.isKnown(); }

    // Editing entry: the shown image's flags, the open generation and the editing calls.
    struct ShownImage {
        // Left unset, this is an invalid size of -1 by -1, not 0 by 0.
        QSize sourceSize;
        bool downscaled = false;
        bool partial = false;
        bool animated = false;
        bool svg = false;
    };
    static void setShownImage(MainWindow &window, const ShownImage &shown)
    {
        // All five values are written on each call, so a field the test leaves out goes back to
        // its default instead of keeping what an earlier call set.
        window.m_imageSourceSize = shown.sourceSize;
        window.m_imageDownscaled = shown.downscaled;
        window.m_imagePartial = shown.partial;
        window.m_imageAnimated = shown.animated;
        window.m_svgData = shown.svg ? QByteArray("<svg/>") : QByteArray();
    }
    static void setClosed(MainWindow &window, bool closed) { window.m_closed = closed; }
    // Raises the number as a newer open would, without opening anything, so work that remembered
    // the earlier number can find itself outdated.
    static void advanceOpenGeneration(MainWindow &window) { ++window.m_openGeneration; }
    static void beginImageEditing(MainWindow &window) { window.beginImageEditing(); }
    static void setEditingLoadPending(MainWindow &window, bool pending) { window.m_editingLoadPending = pending; }
    static QString currentPath(const MainWindow &window) { return window.m_currentPath; }
    static QWidget *titleBar(const MainWindow &window) { return window.m_titleBar; }

    // Recognition: the shown frame, the run state, the cache and the panel.
    // No file version goes with a picture put there by hand.
    static void showStill(MainWindow &window, const QString &path, const QImage &image)
    {
        // Neither the open generation nor the recognition generation changes here, and a running
        // recognition goes on. Use switchTo() when the picture should count as a new medium.
        window.m_currentPath = path;
        window.m_currentImage = image;
        window.m_shownVersion = document_version::Version();
    }
    // What an open does to the recognition of the previous medium.
    static void switchTo(MainWindow &window, const QString &path, const QImage &image)
    {
        // QFuture::cancel() does not wait for the task to end, so a result may still arrive
        // afterwards; the raised number is what sets it apart from one for the new picture. The
        // running and rerun flags are left alone, so a test can still observe how the window
        // clears them.
        ++window.m_ocrGeneration;
        window.m_ocrFuture.cancel();
        showStill(window, path, image);
    }
    // A frame change that does not cancel the running task (an animation step).
    static void bumpOcrGeneration(MainWindow &window) { ++window.m_ocrGeneration; }
    static void recognize(MainWindow &window) { window.recognizeCurrentImageSilently(); }
    static void applyOcrResult(MainWindow &window, const OcrResult &result, bool fromCache)
    {
        window.applyOcrResult(result, fromCache);
    }
    static bool ocrRunning(const MainWindow &window) { return window.m_ocrRunning; }
    static bool rerunRequested(const MainWindow &window) { return window.m_ocrRerunRequested; }
    // This is the window's own cache, not a copy: entries a test adds or removes are what the
    // window finds next. Do not keep iterators into it across calls that may insert entries.
    static QHash<QString, OcrResult> &ocrCache(MainWindow &window) { return window.m_ocrCache; }
    // Made for whatever is current at the time of the call, so ask again after showStill() or
    // switchTo().
    static QString cacheKey(const MainWindow &window) { return window.cacheKeyForCurrentImage(); }
    static QString ocrCacheKey(const QString &path, qint64 size, qint64 modifiedMs, const QString &engine, int frame)
    {
        // Needs no window, so a test can vary one part at a time, such as the modification time or
        // the frame, and compare the keys.
        return MainWindow::ocrCacheKey(path, size, modifiedMs, engine, frame);
    }
    static void insertOcrCacheEntry(QHash<QString, OcrResult> &cache, const QString &key, const OcrResult &result)
    {
        // Works on the hash passed in, so a test can fill one of its own and leave the window's
        // cache untouched.
        MainWindow::insertOcrCacheEntry(cache, key, result);
    }
    // Returned by value: the list shows the moment of the call and does not follow later
    // recognitions.
    static QVector<OcrLine> ocrLines(const MainWindow &window) { return window.m_ocrLines; }
    static QPlainTextEdit *ocrText(const MainWindow &window) { return window.m_ocrText; }
    static QPlainTextEdit *ocrTextView(const MainWindow &window) { return window.m_ocrTextView; }
    static QPlainTextEdit *translationTextView(const MainWindow &window) { return window.m_translationTextView; }
    static void setMotionState(MainWindow &window, bool active, bool preparing)
    {
        // Sets the two flags alone; no video is extracted or played and the controls are not
        // refreshed. Call syncMotionPhotoUi() to have the window act on the new state.
        window.m_motionPhotoActive = active;
        window.m_motionPhotoPreparing = preparing;
    }
    // Stores the pointer and does no more: a movie that was set before is neither stopped nor
    // deleted here, so the test must see to it.
    static void setImageMovie(MainWindow &window, QMovie *movie) { window.m_imageMovie = movie; }
    static void setTranslation(MainWindow &window, const QImage &image, const QVector<OcrLine> &lines, bool shown)
    {
        // Puts a finished translation in place without a request. The source lines are not set, so
        // translationSourceLines() still returns what was there before.
        window.m_translatedImage = image;
        window.m_translatedLines = lines;
        window.m_translationShown = shown;
    }
    static int openingAssistantWidth(int splitterWidth) { return MainWindow::openingAssistantWidth(splitterWidth); }
    static QString assistantStatusText(const QString &text, bool busy)
    {
        return MainWindow::assistantStatusText(text, busy);
    }
    static QSplitter *contentSplitter(const MainWindow &window) { return window.m_contentSplitter; }
    static void showAssistantPanel(MainWindow &window, bool translate) { window.showAssistantPanel(translate); }
    static void setAssistantTab(MainWindow &window, bool translate) { window.setAssistantTab(translate); }
    static void closeAssistantPanel(MainWindow &window) { window.closeAssistantPanel(); }
    static void updateAssistantActions(MainWindow &window) { window.updateAssistantActions(); }
    static void applyAssistantTheme(MainWindow &window) { window.applyAssistantTheme(); }
    static void copyRecognizedText(MainWindow &window) { window.copyRecognizedText(); }
    static QString currentRecognizedText(const MainWindow &window) { return window.currentRecognizedText(); }

    // Animated images and motion photos: the player, the motion state and the extraction folder.
    static QMovie *imageMovie(const MainWindow &window) { return window.m_imageMovie; }
    static void toggleImageAnimation(MainWindow &window) { window.toggleImageAnimation(); }
    static MotionPhotoButton *liveButton(const MainWindow &window) { return window.m_liveButton; }
    static const MotionPhotoInfo &motionPhoto(const MainWindow &window) { return window.m_motionPhoto; }
    static bool motionActive(const MainWindow &window) { return window.m_motionPhotoActive; }
    static bool motionPreparing(const MainWindow &window) { return window.m_motionPhotoPreparing; }
    static int motionExtractions(const MainWindow &window) { return window.m_motionPhotoExtractions; }
    static QString motionFolder(const MainWindow &window)
    {
        // The folder object may not exist, in which case the result is an empty string; a test can
        // use that to tell whether there is a folder at all.
        return window.m_motionPhotoDir ? window.m_motionPhotoDir->path() : QString();
    }
    static void playMotionPhoto(MainWindow &window) { window.playMotionPhoto(); }
    static void returnToMotionPhoto(MainWindow &window) { window.returnToMotionPhoto(); }
    static void syncMotionPhotoUi(MainWindow &window) { window.syncMotionPhotoUi(); }
    static int motionPhotoFrameDimension(bool active, bool fit, const QRectF &display, qreal ratio)
    {
        return MainWindow::motionPhotoFrameDimension(active, fit, display, ratio);
    }
    // Assigns through what a static function returns, so the folder belongs to no single window.
    // It stays in force for later windows and tests in the same process until it is set again.
    static void setMotionTemporaryRoot(const QString &folder) { MainWindow::motionPhotoTemporaryRoot() = folder; }
    static ViewerKeyContext viewerKeyContext(const MainWindow &window) { return window.viewerKeyContext(); }
    // AI actions and the translated view: the request in flight, its state and the seams.
    static void runAiTask(MainWindow &window, bool translate, bool polish) { window.runAiTask(translate, polish); }
    // The pointer as it is at the time of the call; fetch it again after running the event loop,
    // as the reply may have been replaced or deleted by then.
    static QNetworkReply *aiReply(const MainWindow &window) { return window.m_aiReply; }
    static quint64 aiGeneration(const MainWindow &window) { return window.m_aiGeneration; }
    static bool translateAfterOcr(const MainWindow &window) { return window.m_translateAfterOcr; }
    static QObject *aiBusyView(const MainWindow &window) { return window.m_aiBusyView; }
    // Reads the timer itself and not a flag kept beside it, so it shows whether ticks are really
    // due.
    static bool aiTickerRunning(const MainWindow &window) { return window.m_aiProgressTimer->isActive(); }
    static void tickAiProgress(MainWindow &window) { window.tickAiProgress(); }
    // Together with tickAiProgress() this lets a test move the start back and tick by hand instead
    // of waiting for time to pass.
    static void setAiStartedMs(MainWindow &window, qint64 ms) { window.m_aiStartedMs = ms; }
    static void setAiTimeout(MainWindow &window, int ms) { window.m_aiTimeoutMs = ms; }
    static void setSavePathQuestion(MainWindow &window, std::function<QString(const QString &)> question)
    {
        // The callback is kept in the window, so whatever it captures by reference must live until
        // the last save that may call it.
        window.m_translationSavePathQuestion = std::move(question);
    }
    static void setTranslatedImageEncoder(MainWindow &window,
                                          std::function<bool(QIODevice *, const QImage &)> encoder)
    {
        // The replacement receives the device and the image and answers with a bool, so a test can
        // return false, or write part of the data first, to play an encoder that fails.
        window.m_translatedImageEncoder = std::move(encoder);
    }
    // Changes the lines alone; the text views and the cache keep their contents.
    static void setOcrLines(MainWindow &window, const QVector<OcrLine> &lines) { window.m_ocrLines = lines; }
    static void setSvgData(MainWindow &window, const QByteArray &data) { window.m_svgData = data; }
    static void setMotionPhoto(MainWindow &window, const MotionPhotoInfo &info) { window.m_motionPhoto = info; }
    static QImage translatedImage(const MainWindow &window) { return window.m_translatedImage; }
    static QVector<OcrLine> translatedLines(const MainWindow &window) { return window.m_translatedLines; }
    static QVector<OcrLine> translationSourceLines(const MainWindow &window)
    {
        return window.m_translationSourceLines;
    }
    static bool translationShown(const MainWindow &window) { return window.m_translationShown; }
    static void toggleImageTranslation(MainWindow &window) { window.toggleImageTranslation(); }
    static void showImageTranslation(MainWindow &window, bool shown) { window.showImageTranslation(shown); }
    static void resetImageTranslation(MainWindow &window) { window.resetImageTranslation(); }
    static void saveTranslatedImage(MainWindow &window) { window.saveTranslatedImage(); }
    static void enterImageEditing(MainWindow &window, const QImage &image) { window.enterImageEditing(image); }
    static void applyTranslationResult(MainWindow &window, const image_translation::Result &result,
                                       quint64 generation, qint64 serviceMs)
    {
        // The generation comes from the caller: pass aiGeneration() for a result that belongs to
        // the current request, or a different number to see how an outdated one is treated.
        window.applyTranslationResult(result, generation, serviceMs);
    }
    static QString translationTimingText(qint64 serviceMs, qint64 totalMs)
    {
        return MainWindow::translationTimingText(serviceMs, totalMs);
    }
    static QPushButton *translationToggleButton(const MainWindow &window) { return window.m_translationToggleButton; }
    static QPushButton *saveTranslationButton(const MainWindow &window) { return window.m_saveTranslationButton; }
    static QPushButton *aiPolishButton(const MainWindow &window) { return window.m_aiPolishButton; }
    static QPushButton *aiRecognizeButton(const MainWindow &window) { return window.m_aiRecognizeButton; }
    // File commands, the information dialog and the more menu.
    static bool saveCurrentImageAs(MainWindow &window) { return window.saveCurrentImageAs(); }
    static void deleteCurrentFile(MainWindow &window) { window.deleteCurrentFile(); }
    static bool trashCurrentFile(MainWindow &window) { return window.trashCurrentFile(); }
    static void renameCurrentFile(MainWindow &window) { window.renameCurrentFile(); }
    static bool applyRename(MainWindow &window, const QString &name, QString *error)
    {
        // The new name is an argument and the error text comes back through the pointer, so a test
        // can try names one after the other and check the message for each.
        return window.applyRenameToCurrentFile(name, error);
    }
    static void revealCurrentFile(MainWindow &window) { window.revealCurrentFile(); }
    static void openCurrentFileExternally(MainWindow &window) { window.openCurrentFileExternally(); }
    static void copyCurrentSelectionOrImage(MainWindow &window) { window.copyCurrentSelectionOrImage(); }
    static void showImageInformation(MainWindow &window) { window.showImageInformation(); }
    static QStringList imageFiles(const MainWindow &window) { return window.m_imageFiles; }
    static MediaExportController *mediaExport(const MainWindow &window) { return window.m_mediaExport; }
    static SvgToolButton *moreButton(const MainWindow &window) { return window.m_moreButton; }
    // Calls the handler directly, past Qt's event delivery, so no drag-enter event has to come
    // first. The event stays the caller's, who can check afterwards whether it was accepted.
    static void drop(MainWindow &window, QDropEvent *event) { window.dropEvent(event); }
};
