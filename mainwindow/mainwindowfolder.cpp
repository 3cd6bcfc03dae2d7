#include "mainwindow/mainwindow.h"

#include "media/albumfiles.h"
#include "media/directorymonitor.h"
#include "media/supportedmedia.h"
#include "viewer/imagethumbnaillist.h"

#include <QCollator>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <dirent.h>
#include <cerrno>

namespace {

// The value of one folder scan. A cancelled scan is the empty record.
struct DirectoryScanResult {
    QStringList files;
    QHash<QString, QString> versions;
    bool accessDenied = false;
    // The folder is not there any more (renamed, moved or removed).
    bool folderMissing = false;
    // The shown file's kept content, and whether the file still holds it.
    ShownContentCheck shown;
};

// A change report is followed by the re-listing once the folder has been quiet this long.
constexpr int kDirectoryRefreshDelayMs = 250;
// But once the shown file itself changed as a whole, its re-listing starts at the latest this long after that
// report, however busy the rest of the folder keeps: the file is shown within a second.
constexpr int kShownFileRefreshBoundMs = 500;
// A re-listing due while a scan is still in flight looks again this soon once the bound has passed.
constexpr int kShownFileRefreshRetryMs = 25;

QMutex &accessProbeMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<int(const QString &)> &accessProbeOverride()
{
    static std::function<int(const QString &)> probe;
    return probe;
}

// 0 when the folder can be opened for listing, else the errno of the refusal. Linux file names are bytes:
// the folder goes to opendir exactly as the file system spells it.
int folderAccessError(const QString &folder)
{
    std::function<int(const QString &)> probe;
    {
        QMutexLocker lock(&accessProbeMutex());
        probe = accessProbeOverride();
    }
    if (probe)
        return probe(folder);
    DIR *handle = opendir(QFile::encodeName(folder).constData());
    if (!handle)
        return errno ? errno : EIO;
    closedir(handle);
    return 0;
}

// The folder's media after the access probe; a refused folder sets *accessDenied (EPERM, EACCES).
album_files::FolderListing listFolder(const QString &folder, bool *accessDenied, bool withVersions,
                                      const CancelFlag &cancel, bool *folderMissing = nullptr)
{
    if (accessDenied)
        *accessDenied = false;
    if (folderMissing)
        *folderMissing = false;
    if (folder.isEmpty())
        return album_files::FolderListing();
    const int error = folderAccessError(folder);
    if (error != 0) {
        if (accessDenied)
            *accessDenied = error == EPERM || error == EACCES;
        if (folderMissing)
            *folderMissing = error == ENOENT || error == ENOTDIR;
        return album_files::FolderListing();
    }
    return album_files::listMediaFolder(folder, withVersions, cancel);
}

// Whether the shown file still holds the content the window keeps of it; a listing that finds its stamp moved
// (a chmod, a tag, a touch, the same bytes renamed over it) reads it here, on the scan's worker. A file whose
// stamp did not move is a stat.
void checkShownContent(ShownContentCheck *shown, const QStringList &files, const CancelFlag &cancel)
{
    shown->held = false;
    if (shown->path.isEmpty() || !files.contains(shown->path) || isCancelled(cancel))
        return;
    if (shown->version.isKnown())
        shown->held = document_version::holds(shown->path, &shown->version);
    else if (shown->digest.isKnown())
        shown->held = content_digest::holds(shown->path, &shown->digest, cancel);
}

DirectoryScanResult scanDirectory(const QString &folder, ShownContentCheck shown, const CancelFlag &cancel)
{
    DirectoryScanResult result;
    // The versions come with the listing, from the same examination of each entry.
    album_files::FolderListing listing = listFolder(folder, &result.accessDenied, true, cancel, &result.folderMissing);
    const QStringList files = album_files::withoutPairedVideos(listing.files, cancel);
    if (isCancelled(cancel))
        return DirectoryScanResult();
    if (files.size() != listing.files.size()) {
        const QSet<QString> kept(files.cbegin(), files.cend());
        for (const QString &file : qAsConst(listing.files)) {
            if (!kept.contains(file))
                listing.versions.remove(file);
        }
    }
    checkShownContent(&shown, files, cancel);
    if (isCancelled(cancel))
        return DirectoryScanResult();
    result.files = files;
    result.versions = std::move(listing.versions);
    result.shown = std::move(shown);
    return result;
}

} // namespace

void MainWindow::setDirectoryAccessProbeForTest(std::function<int(const QString &)> probe)
{
    QMutexLocker lock(&accessProbeMutex());
    accessProbeOverride() = std::move(probe);
}

void MainWindow::ensureDirectoryWatching()
{
    if (!m_directoryMonitor) {
        m_directoryMonitor = new DirectoryMonitor(this);
        connect(m_directoryMonitor, &DirectoryMonitor::changed, this, &MainWindow::onDirectoryChanged);
        connect(m_directoryMonitor, &DirectoryMonitor::fileChanged, this, &MainWindow::onShownFileChanged);
    }
    if (!m_directoryRefreshTimer) {
        m_directoryRefreshTimer = new QTimer(this);
        m_directoryRefreshTimer->setSingleShot(true);
        m_directoryRefreshTimer->setInterval(kDirectoryRefreshDelayMs);
        connect(m_directoryRefreshTimer, &QTimer::timeout, this, &MainWindow::onDirectoryRefreshTimeout);
    }
}

void MainWindow::onDirectoryChanged()
{
    // A burst of reports restarts the quiet period each time and ends in one re-listing.
    if (m_closed || !m_directoryRefreshTimer)
        return;
    m_directoryRefreshTimer->start(directoryRefreshDelay());
}

// The shown file was written and closed, replaced, or had its attributes changed: the quiet period still
// gathers what else changes with it, but a folder that never calms down (an import beside it, a sync client's
// lock file) no longer keeps the file's new content off the screen.
void MainWindow::onShownFileChanged()
{
    if (m_closed || !m_directoryRefreshTimer)
        return;
    if (!m_shownFileChangeClock.isValid())
        m_shownFileChangeClock.start();
    onDirectoryChanged();
}

int MainWindow::directoryRefreshDelay() const
{
    if (!m_shownFileChangeClock.isValid())
        return kDirectoryRefreshDelayMs;
    const qint64 left = kShownFileRefreshBoundMs - m_shownFileChangeClock.elapsed();
    return int(qBound<qint64>(0, left, kDirectoryRefreshDelayMs));
}

ShownContentCheck MainWindow::shownContentCheck() const
{
    ShownContentCheck shown;
    if (m_currentPath.isEmpty() || QFileInfo(m_currentPath).absolutePath() != m_currentDirectory)
        return shown;
    shown.path = m_currentPath;
    shown.openGeneration = m_openGeneration;
    if (isVideoMode()) {
        shown.digest = m_shownVideoDigest;
        shown.askedStamp = m_shownVideoDigest.stamp;
    } else {
        shown.version = m_shownVersion;
        shown.askedStamp = m_shownVersion.stamp;
    }
    return shown;
}

void MainWindow::refreshDirectoryImages(const QString &folder, const QString &fileToSelect, bool openFirst)
{
    ensureDirectoryWatching();
    const QString dir = QFileInfo(folder).absoluteFilePath();

    if (m_scanCancel)
        cancel(m_scanCancel);
    ++m_scanGeneration;

    // This listing sees whatever the shown file's report was about.
    m_shownFileChangeClock.invalidate();
    if (dir != m_currentDirectory) {
        m_directoryRefreshTimer->stop();
        m_currentDirectory = dir;
        m_imageFiles.clear();
        m_mediaVersions.clear();
        m_previewCache.clear();
        m_navigationDirection = 1;
        if (m_thumbnailList)
            m_thumbnailList->setFiles(QStringList());
        updateThumbnailChrome();
    }
    m_directoryMonitor->watch(dir, fileToSelect);

    m_pendingScanDirectory = dir;
    m_pendingScanSelection = fileToSelect;
    m_pendingScanOpenFirst = openFirst;
    startDirectoryScan();
}

QStringList MainWindow::imageFilesInDirectory(const QString &folder, bool *accessDenied, const CancelFlag &cancel)
{
    return listFolder(folder, accessDenied, false, cancel).files;
}

void MainWindow::startDirectoryScan()
{
    if (m_closed || m_scanRunning || m_pendingScanDirectory.isEmpty())
        return;

    m_scanRunning = true;
    const QString folder = m_pendingScanDirectory;
    const QString selection = m_pendingScanSelection;
    const bool openFirst = m_pendingScanOpenFirst;
    const quint64 generation = m_scanGeneration;
    const CancelFlag token = makeCancelFlag();
    m_scanCancel = token;
    m_pendingScanDirectory.clear();

    auto *watcher = new QFutureWatcher<DirectoryScanResult>(this);
    connect(watcher, &QFutureWatcher<DirectoryScanResult>::finished, this,
            [this, watcher, folder, selection, openFirst, generation, token] {
                const DirectoryScanResult result = watcher->result();
                watcher->deleteLater();
                const bool hadFiles = !m_imageFiles.isEmpty();
                m_scanRunning = false;
                if (m_closed)
                    return;
                // A superseded scan gives way to the newest request.
                if (isCancelled(token) || generation != m_scanGeneration || folder != m_currentDirectory) {
                    startDirectoryScan();
                    return;
                }
                applyDirectoryScan(result.files, result.versions, result.accessDenied, selection, openFirst,
                                   result.shown);
                // The folder left its place while its media were listed: said once, as the listing empties.
                if (result.folderMissing && hadFiles && m_imageFiles.isEmpty())
                    showToast(folderGoneText());
            });
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), scanDirectory, folder, shownContentCheck(), token));
}

void MainWindow::applyDirectoryScan(QStringList files, const QHash<QString, QString> &versions, bool accessDenied,
                                    const QString &selection, bool openFirst, const ShownContentCheck &shown)
{
    const QString selectedPath = selection.isEmpty() ? QString() : QFileInfo(selection).absoluteFilePath();
    // The one file that was opened stays browsable alone when its folder cannot be listed.
    if (accessDenied && !selectedPath.isEmpty())
        files.append(selectedPath);
    // The banner speaks of the open file; a folder opened by itself that cannot be listed has none, and says
    // so on its own below.
    const bool folderRefused = accessDenied && selectedPath.isEmpty();
    if (m_accessBanner)
        m_accessBanner->setVisible(accessDenied && !folderRefused);
    updateDirectoryAccessText();

    QStringList changed;
    // The shown file, listed again unchanged (only the folder around it changed), or with the very bytes it was
    // shown from (a chmod, a tag, a touch, the same bytes renamed over it): everything made of it stays, its
    // translation, recognised lines and view; its cached picture and motion-photo check take the new stamp.
    const bool sameContent = shown.held && shown.path == m_currentPath && shown.openGeneration == m_openGeneration;
    if (sameContent)
        keepShownContentStamp(shown);
    bool shownKept = false;
    for (auto it = m_mediaVersions.cbegin(); it != m_mediaVersions.cend(); ++it) {
        const QString version = versions.value(it.key());
        if (version == it.value())
            continue;
        if (it.key() == m_currentPath && !version.isEmpty()
            && (album_files::sameFileAndVideos(it.value(), version)
                || (sameContent && album_files::sameVideosBeside(it.value(), version)))) {
            shownKept = true;
            if (ImagePreviewCache::Entry *entry = m_previewCache.object(it.key())) {
                if (entry->mediaVersion == it.value())
                    entry->mediaVersion = version;
            }
            if (m_motionPhotoVersion == it.value())
                m_motionPhotoVersion = version;
        } else {
            m_previewCache.remove(it.key());
        }
        changed.append(it.key());
    }
    m_mediaVersions = versions;
    watchCurrentFile();

    if (!changed.isEmpty()) {
        m_ocrCache.clear();
        m_prefetchAttempted.clear();
    }

    // The strip is rebuilt only when the list itself changed; changed contents reload their thumbnails.
    if (files != m_imageFiles) {
        const int shownAt = m_currentPath.isEmpty() ? -1 : m_imageFiles.indexOf(m_currentPath);
        if (shownAt >= 0 && !files.contains(m_currentPath)) {
            m_goneFromListPath = m_currentPath;
            m_goneFromListFiles = m_imageFiles;
            m_goneFromListIndex = shownAt;
        }
        m_imageFiles = files;
        if (m_thumbnailList)
            m_thumbnailList->setFiles(files);
    } else if (!changed.isEmpty() && m_thumbnailList) {
        m_thumbnailList->invalidateFiles(changed);
    }

    // Steps pressed while the listing was on its way; the open-first open below must not drop them.
    QVector<int> steps;
    steps.swap(m_stepsAwaitingListing);
    if (openFirst && !files.isEmpty()) {
        openImageFile(files.contains(selectedPath) ? selectedPath : files.first(), false);
    } else if (m_thumbnailList) {
        m_thumbnailList->setCurrentFile(m_currentPath);
    }

    // An open editor keeps its document; the shown file is reloaded only while viewing. The change is not lost
    // for that: when the edit ends, the shown picture's stamp is compared with the file (showChangedFileAfterEditing).
    // A shown video replaced by other bytes is opened again at its place, as a photo is decoded again.
    const bool editorIdle = !isEditing();
    if (!openFirst && !shownKept && changed.contains(m_currentPath) && QFileInfo(m_currentPath).isFile()
        && editorIdle) {
        if (isVideoMode())
            reopenChangedVideo();
        else
            openImageFile(m_currentPath, false);
    }

    updateThumbnailChrome();
    updateUiState(QString());
    // Each waiting step is carried out as if pressed now, in order; the prefetch then follows the last one.
    for (const int step : qAsConst(steps))
        openAdjacentImage(step);
    prefetchAdjacentImages();

    if (folderRefused) {
        showOpenFailureNotice([] { return tr("You do not have permission to list this folder."); },
                              QDir::toNativeSeparators(m_currentDirectory));
    } else if (openFirst && files.isEmpty()) {
        showToast(uiText(QStringLiteral("noImagesMessage")));
    }
}

// The shown file still holds what the window keeps of it: the kept version (or the video's digest), and the
// cached picture's, take the file's new stamp, so that an edit or a later open need not read it again.
void MainWindow::keepShownContentStamp(const ShownContentCheck &shown)
{
    if (shown.version.isKnown() && m_shownVersion.isKnown() && m_shownVersion.stamp == shown.askedStamp) {
        m_shownVersion = shown.version;
        if (ImagePreviewCache::Entry *entry = m_previewCache.object(m_currentPath)) {
            if (entry->version.isKnown() && entry->version.stamp == shown.askedStamp)
                entry->version = shown.version;
        }
    }
    if (shown.digest.isKnown() && m_shownVideoDigest.isKnown() && m_shownVideoDigest.stamp == shown.askedStamp)
        m_shownVideoDigest = shown.digest;
}

QString MainWindow::folderGoneText()
{
    return tr("The folder was moved or removed");
}

// A step or a click that finds its file gone says why nothing opens, and the listing catches up with the disk:
// a folder that left its place empties the list, as one removed does.
void MainWindow::noteVanishedFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const bool folderGone = !QFileInfo(folder).isDir();
    showToast(folderGone ? folderGoneText() : tr("The file no longer exists. It may have been moved or deleted."));
    if (!m_closed && !m_currentDirectory.isEmpty() && (folder == m_currentDirectory || folderGone))
        refreshDirectoryImages(m_currentDirectory, m_currentPath, false);
}

void MainWindow::onDirectoryRefreshTimeout()
{
    if (m_closed || m_currentDirectory.isEmpty())
        return;
    // A change report never cancels a scan in flight: the re-listing waits for it.
    if (m_scanRunning) {
        const int delay = directoryRefreshDelay();
        m_directoryRefreshTimer->start(delay > 0 ? delay : kShownFileRefreshRetryMs);
        return;
    }
    refreshDirectoryImages(m_currentDirectory, m_currentPath, false);
}

void MainWindow::updateDirectoryAccessText()
{
#ifdef Q_OS_MACOS
    if (m_accessLabel)
        m_accessLabel->setText(tr("This file is open, but macOS has not allowed browsing its folder."));
    if (m_accessButton)
        m_accessButton->setText(tr("Select folder…"));
#else
    // Here the folder's permissions refuse the listing; choosing the folder again would not change them, so no
    // button is offered.
    if (m_accessLabel)
        m_accessLabel->setText(tr("This file is open, but you do not have permission to list its folder."));
    if (m_accessButton)
        m_accessButton->hide();
#endif
}

void MainWindow::watchCurrentFile()
{
    if (m_directoryMonitor)
        m_directoryMonitor->watch(m_currentDirectory, m_currentPath);
}
