#pragma once

// The few private corners of MainWindow that the window's tests reach: the video path, the media list and the
// export entry. Everything else is driven through the window's public surface.

#include "mainwindow/mainwindow.h"
#include "support/videofixtures.h"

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
};
