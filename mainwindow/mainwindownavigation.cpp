#include "mainwindow/mainwindow.h"

#include "app/macwindowchrome.h"
#include "app/messagedialog.h"
#include "media/supportedmedia.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPushButton>

namespace {

// The folder the open panel showed last, shared by every window for the run.
QString lastOpenDirectory;

// The Qt file dialog in which one file or one folder can be chosen: a folder selected in the list opens as
// a folder instead of being entered, and "Open this folder" opens the folder being shown.
class UnifiedOpenDialog : public QFileDialog
{
public:
    explicit UnifiedOpenDialog(QWidget *parent)
        : QFileDialog(parent)
    {
    }

    QString selectedDirectory() const { return m_selectedDirectory; }
    void chooseShownDirectory()
    {
        m_selectedDirectory = directory().absolutePath();
        QDialog::accept();
    }

    void accept() override
    {
        const QList<QAbstractItemView *> views = findChildren<QAbstractItemView *>();
        for (QAbstractItemView *view : views) {
            if (!view->isVisible() || !view->selectionModel())
                continue;
            const QModelIndexList selected = view->selectionModel()->selectedIndexes();
            if (selected.isEmpty())
                continue;
            // The file-system model's path role.
            const QString path = selected.first().data(Qt::UserRole + 1).toString();
            if (!path.isEmpty() && QFileInfo(path).isDir()) {
                m_selectedDirectory = path;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString m_selectedDirectory;
};

} // namespace

bool MainWindow::openPath(const QString &path)
{
    const QFileInfo info(path);
    // A view restore meant for another file is dropped first, also when this open fails.
    if (!m_pendingRestorePath.isEmpty() && m_pendingRestorePath != info.absoluteFilePath()) {
        m_pendingRestorePath.clear();
        m_pendingRestoreView = QJsonObject();
    }
    if (!info.exists())
        return false;
    if (info.isDir())
        return openFolder(info.absoluteFilePath(), QString());
    if (info.isFile())
        return openImageFile(info.absoluteFilePath(), true);
    return false;
}

bool MainWindow::openImageDirectory(const QString &folder, const QString &fileToSelect)
{
    if (!QFileInfo(folder).isDir())
        return false;
    return openFolder(QFileInfo(folder).absoluteFilePath(), fileToSelect);
}

// The folder is listed in the background; the listing opens the file to select, or the first medium.
bool MainWindow::openFolder(const QString &folder, const QString &fileToSelect)
{
    if (!confirmDiscardEdits())
        return false;
    m_closed = false;
    if (!QFileInfo(folder).isDir())
        return false;
    refreshDirectoryImages(folder, fileToSelect, true);
    return true;
}

bool MainWindow::requestOpenPath(const QString &path)
{
    return m_openPathCallback ? m_openPathCallback(path) : openPath(path);
}

void MainWindow::openAdjacentImage(int step)
{
    const QStringList files = m_imageFiles;
    const int index = m_currentPath.isEmpty() ? -1 : files.indexOf(m_currentPath);
    if (index < 0) {
        if (stepFromGoneFile(step))
            return;
        // The listing that will hold the shown file has not arrived yet: the step waits for it instead of
        // being lost, and is carried out when the listing is applied.
        if (!m_closed && (m_scanRunning || !m_pendingScanDirectory.isEmpty())) {
            if (m_stepsAwaitingListing.size() < kMaxStepsAwaitingListing)
                m_stepsAwaitingListing.append(step < 0 ? -1 : 1);
            return;
        }
        // Nothing to step to because the folder left its place: the step says so instead of doing nothing.
        if (!m_currentPath.isEmpty() && !m_currentDirectory.isEmpty() && !QFileInfo(m_currentDirectory).isDir())
            showToast(folderGoneText());
        return;
    }
    if (boundaryHintBlocks(step, files, index))
        return;
    m_navigationDirection = step < 0 ? -1 : 1;
    const int count = files.size();
    const int next = ((index + step) % count + count) % count;
    stepOnto(files.at(next));
}

// The shown file has left the listing (deleted, moved or trashed from outside): the step starts where it stood,
// at the nearest of its former neighbours in the step's direction that is still listed.
bool MainWindow::stepFromGoneFile(int step)
{
    if (m_currentPath.isEmpty() || m_goneFromListPath != m_currentPath || m_imageFiles.isEmpty()
        || m_imageFiles.contains(m_currentPath))
        return false;
    const int direction = step < 0 ? -1 : 1;
    const QStringList before = m_goneFromListFiles;
    const int count = before.size();
    QString target;
    for (int distance = 1; distance < count && target.isEmpty(); ++distance) {
        const QString &candidate = before.at(((m_goneFromListIndex + direction * distance) % count + count) % count);
        if (m_imageFiles.contains(candidate))
            target = candidate;
    }
    // None of its former neighbours is listed any more: the listing's end in the step's direction.
    if (target.isEmpty())
        target = direction > 0 ? m_imageFiles.constFirst() : m_imageFiles.constLast();
    m_navigationDirection = direction;
    stepOnto(target);
    return true;
}

bool MainWindow::boundaryHintBlocks(int step, const QStringList &files, int index)
{
    const bool atFirst = step < 0 && index == 0;
    const bool atLast = step > 0 && index == files.size() - 1;
    if (!atFirst && !atLast)
        return false;
    // The repeated step at the same item goes through and wraps around.
    if (m_boundaryHintDirection == step && m_boundaryHintPath == m_currentPath) {
        m_boundaryHintDirection = 0;
        m_boundaryHintPath.clear();
        return false;
    }
    m_boundaryHintDirection = step;
    m_boundaryHintPath = m_currentPath;
    showToast(atFirst ? tr("Already the first image") : tr("Already the last image"));
    return true;
}

void MainWindow::countMediaSwitch(const QString &path, StartupTelemetry::NavigationKind kind)
{
    // The first medium of a window is not a switch; showing the same path again is not one either.
    if (path.isEmpty() || path == m_lastCountedPath)
        return;
    const bool first = m_lastCountedPath.isEmpty();
    m_lastCountedPath = path;
    if (first)
        return;
    if (m_navigationCounter)
        m_navigationCounter(kind);
    else
        StartupTelemetry::noteNavigation(kind);
}

void MainWindow::openChosenPath(const QString &path, bool folder)
{
    if (!folder) {
        requestOpenPath(path);
        return;
    }
    if (!requestOpenPath(path))
        MessageDialog::information(this, uiText(QStringLiteral("noImagesTitle")),
                                   uiText(QStringLiteral("noImagesMessage")));
}

void MainWindow::openWithDialog()
{
    QString initialFolder = lastOpenDirectory;
    if (initialFolder.isEmpty() && !m_currentPath.isEmpty())
        initialFolder = QFileInfo(m_currentPath).absolutePath();

    if (QGuiApplication::platformName() == QLatin1String("cocoa")) {
        const QString chosen = mac_window_chrome::openFileOrFolderDialog(
            uiText(QStringLiteral("openFileOrFolder")), initialFolder,
            supported_media::imageTypes() + supported_media::videoTypes(), &lastOpenDirectory);
        if (!chosen.isEmpty())
            openChosenPath(chosen, QFileInfo(chosen).isDir());
        return;
    }

    UnifiedOpenDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::Dirs | QDir::Files | QDir::Drives | QDir::AllDirs | QDir::NoDotAndDotDot);
    QPushButton *openFolderButton = nullptr;
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        openFolderButton = buttons->addButton(tr("Open this folder"), QDialogButtonBox::AcceptRole);
        connect(openFolderButton, &QPushButton::clicked, &dialog, [&dialog] { dialog.chooseShownDirectory(); });
    }
    dialog.setWindowTitle(uiText(QStringLiteral("openFileOrFolder")));
    dialog.setNameFilter(uiText(QStringLiteral("imageFilter")));
    if (openFolderButton)
        openFolderButton->setText(uiText(QStringLiteral("openThisFolder")));
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);

    if (dialog.exec() != QDialog::Accepted)
        return;
    lastOpenDirectory = dialog.directory().absolutePath();
    if (!dialog.selectedDirectory().isEmpty()) {
        openChosenPath(dialog.selectedDirectory(), true);
        return;
    }
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        openChosenPath(files.first(), false);
}

bool MainWindow::openAdjacentImageForTest(int step)
{
    const QString before = m_currentPath;
    openAdjacentImage(step);
    return !m_currentPath.isEmpty() && m_currentPath != before;
}
