#pragma once

// The few private corners of MainWindow that the window's tests reach: the video path, the media list and the
// export entry. Everything else is driven through the window's public surface.

#include "mainwindow/mainwindow.h"
#include "support/videofixtures.h"

#include <QMovie>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>

// A short video without sound for the window's video page.
inline bool makeSilentClip(const QString &path, const QSize &size, int fps, double seconds, QString *error)
{
    video_fixtures::VideoSpec spec;
    spec.size = size;
    spec.fps = fps;
    spec.seconds = seconds;
    spec.audio = false;
    return video_fixtures::makeVideo(path, spec, error);
}

class MainWindowTestAccess
{
public:
    static bool openVideoFile(MainWindow &window, const QString &path) { return window.openVideoFile(path, false); }
    static void setImageFiles(MainWindow &window, const QStringList &files) { window.m_imageFiles = files; }
    static void setPendingRestore(MainWindow &window, const QString &path, const QJsonObject &view)
    {
        window.m_pendingRestorePath = path;
        window.m_pendingRestoreView = view;
    }
    static QString pendingRestorePath(const MainWindow &window) { return window.m_pendingRestorePath; }
    static void exportCurrentFrame(MainWindow &window) { window.exportCurrentFrame(); }
    static QTimer *directoryRefreshTimer(const MainWindow &window) { return window.m_directoryRefreshTimer; }
    static DirectoryMonitor *directoryMonitor(const MainWindow &window) { return window.m_directoryMonitor; }

    // Editing entry: the shown image's flags, the open generation and the editing calls.
    struct ShownImage {
        QSize sourceSize;
        bool downscaled = false;
        bool partial = false;
        bool animated = false;
        bool svg = false;
    };
    static void setShownImage(MainWindow &window, const ShownImage &shown)
    {
        window.m_imageSourceSize = shown.sourceSize;
        window.m_imageDownscaled = shown.downscaled;
        window.m_imagePartial = shown.partial;
        window.m_imageAnimated = shown.animated;
        window.m_svgData = shown.svg ? QByteArray("<svg/>") : QByteArray();
    }
    static void setClosed(MainWindow &window, bool closed) { window.m_closed = closed; }
    static void advanceOpenGeneration(MainWindow &window) { ++window.m_openGeneration; }
    static void beginImageEditing(MainWindow &window) { window.beginImageEditing(); }
    static void setEditingLoadPending(MainWindow &window, bool pending) { window.m_editingLoadPending = pending; }
    static QString currentPath(const MainWindow &window) { return window.m_currentPath; }
    static QWidget *titleBar(const MainWindow &window) { return window.m_titleBar; }

    // Recognition: the shown frame, the run state, the cache and the panel.
    static void showStill(MainWindow &window, const QString &path, const QImage &image)
    {
        window.m_currentPath = path;
        window.m_currentImage = image;
    }
    // What an open does to the recognition of the previous medium.
    static void switchTo(MainWindow &window, const QString &path, const QImage &image)
    {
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
    static QHash<QString, OcrResult> &ocrCache(MainWindow &window) { return window.m_ocrCache; }
    static QString cacheKey(const MainWindow &window) { return window.cacheKeyForCurrentImage(); }
    static QString ocrCacheKey(const QString &path, qint64 size, qint64 modifiedMs, const QString &engine, int frame)
    {
        return MainWindow::ocrCacheKey(path, size, modifiedMs, engine, frame);
    }
    static void insertOcrCacheEntry(QHash<QString, OcrResult> &cache, const QString &key, const OcrResult &result)
    {
        MainWindow::insertOcrCacheEntry(cache, key, result);
    }
    static QVector<OcrLine> ocrLines(const MainWindow &window) { return window.m_ocrLines; }
    static QPlainTextEdit *ocrText(const MainWindow &window) { return window.m_ocrText; }
    static QPlainTextEdit *ocrTextView(const MainWindow &window) { return window.m_ocrTextView; }
    static QPlainTextEdit *translationTextView(const MainWindow &window) { return window.m_translationTextView; }
    static void setMotionState(MainWindow &window, bool active, bool preparing)
    {
        window.m_motionPhotoActive = active;
        window.m_motionPhotoPreparing = preparing;
    }
    static void setImageMovie(MainWindow &window, QMovie *movie) { window.m_imageMovie = movie; }
    static void setTranslation(MainWindow &window, const QImage &image, const QVector<OcrLine> &lines, bool shown)
    {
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

    // File commands, the information dialog and the more menu.
    static bool saveCurrentImageAs(MainWindow &window) { return window.saveCurrentImageAs(); }
    static void deleteCurrentFile(MainWindow &window) { window.deleteCurrentFile(); }
    static bool trashCurrentFile(MainWindow &window) { return window.trashCurrentFile(); }
    static void renameCurrentFile(MainWindow &window) { window.renameCurrentFile(); }
    static bool applyRename(MainWindow &window, const QString &name, QString *error)
    {
        return window.applyRenameToCurrentFile(name, error);
    }
    static void revealCurrentFile(MainWindow &window) { window.revealCurrentFile(); }
    static void openCurrentFileExternally(MainWindow &window) { window.openCurrentFileExternally(); }
    static void copyCurrentSelectionOrImage(MainWindow &window) { window.copyCurrentSelectionOrImage(); }
    static void showImageInformation(MainWindow &window) { window.showImageInformation(); }
    static const MotionPhotoInfo &motionPhoto(const MainWindow &window) { return window.m_motionPhoto; }
    static void setMotionPhoto(MainWindow &window, const MotionPhotoInfo &motion) { window.m_motionPhoto = motion; }
    static QStringList imageFiles(const MainWindow &window) { return window.m_imageFiles; }
    static MediaExportController *mediaExport(const MainWindow &window) { return window.m_mediaExport; }
    static SvgToolButton *moreButton(const MainWindow &window) { return window.m_moreButton; }
    static void drop(MainWindow &window, QDropEvent *event) { window.dropEvent(event); }
};
