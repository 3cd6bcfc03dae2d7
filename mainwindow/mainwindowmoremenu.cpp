/*
 * Handles media dropped on the window and the menu behind the "more" button. A drop is screened on
 * entry and then opened through requestOpenPath. The menu is built once by configureMoreMenu, with
 * its entries wired to the window's actions, and refreshMoreMenu brings texts, icons, visibility
 * and enabled state up to date each time it is about to show. The two halves share no pointers:
 * they meet through the object names of the actions and the position of one separator.
 */
#include "mainwindow/mainwindow.h"

#include "app/mediaexportcontroller.h"
#include "app/popupsurface.h"
#include "app/svgtoolbutton.h"
#include "app/viewertheme.h"
#include "media/supportedmedia.h"
#include "telemetry/feedbackdialog.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/viewermenuicon.h"
#include "viewer/videoplayerwidget.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMovie>
#include <QTimer>
#include <QUrl>

namespace {

// %1, %2 and %3 take the accent colour's red, green and blue in refreshMoreMenu. That method also
// searches for the exact text "border-radius: 8px;" to square the panel, so the spelling here and
// there must stay the same; the 5px radius of the items is not touched by it.
const char kMoreMenuSheet[] =
    "QMenu#viewerMoreMenu { background: #292929; color: #dedede; border: 1px solid #464646; border-radius: 8px; "
    "padding: 6px; font-size: 13px; font-weight: 400; }"
    "QMenu#viewerMoreMenu::item { padding: 8px 12px; margin: 1px 0; border-radius: 5px; background: transparent; }"
    "QMenu#viewerMoreMenu::item:selected { background: rgba(%1,%2,%3,45); color: #ffffff; }"
    "QMenu#viewerMoreMenu::icon { padding-left: 8px; }"
    "QMenu#viewerMoreMenu::separator { height: 1px; background: #414141; margin: 6px 10px; }";

const QString kOpenIcon = QStringLiteral(":/icons/open_image.svg");
const QString kFolderIcon = QStringLiteral(":/icons/open_folder.svg");
const QString kExportIcon = QStringLiteral(":/icons/download.svg");
const QString kSettingsIcon = QStringLiteral(":/icons/settings.svg");
const QString kFeedbackIcon = QStringLiteral(":/icons/feedback.svg");
const QString kCheckUpdateIcon = QStringLiteral(":/icons/check_update.svg");

// The one local path of a drop: exactly one URL, naming a local file or folder; empty otherwise.
QString singleLocalPath(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

} // namespace

// Without acceptance here Qt delivers no drop, so this is where unsupported files are turned away.
// Folders pass without a look at their contents.
void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QString path = singleLocalPath(event->mimeData());
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    if (info.isDir() || supported_media::isImageFile(absolute) || supported_media::isVideoFile(absolute))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = singleLocalPath(event->mimeData());
    // The drop is accepted only when the open request reports success; the type test was already
    // made when the drag entered.
    if (!path.isEmpty() && requestOpenPath(path))
        event->acceptProposedAction();
}

// Builds the menu with the button as its parent, which therefore also deletes it. A second call
// would create another menu beside the first.
void MainWindow::configureMoreMenu()
{
    if (!m_moreButton)
        return;
    auto *menu = new QMenu(m_moreButton);
    menu->setObjectName(QStringLiteral("viewerMoreMenu"));
    popup_surface::prepare(menu);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
    menu->setMinimumWidth(212);
    QFont font = menu->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    menu->setFont(font);

    // The object name is the key by which refreshMoreMenu finds the action again, so a name
    // changed here must be changed there too.
    const auto add = [menu](const QString &icon, const QString &text, const QString &objectName) {
        QAction *action = menu->addAction(QIcon(icon), text);
        action->setShortcut(QKeySequence());
        action->setObjectName(objectName);
        return action;
    };
    QAction *open = add(kOpenIcon, uiText(QStringLiteral("openFileOrFolder")), QStringLiteral("openFileOrFolderAction"));
    // The panel opens once the menu's own loop has ended.
    connect(open, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { openWithDialog(); }); });
    QAction *reveal = add(kFolderIcon, uiText(QStringLiteral("openContainingFolder")),
                          QStringLiteral("openContainingFolderAction"));
    connect(reveal, &QAction::triggered, this, &MainWindow::revealCurrentFile);
    menu->addSeparator();
    // Created without text and hidden: refreshMoreMenu supplies the label and decides on
    // visibility before the menu is seen.
    QAction *exportFrame = add(kExportIcon, QString(), QStringLiteral("exportCurrentFrameAction"));
    exportFrame->setVisible(false);
    connect(exportFrame, &QAction::triggered, this, &MainWindow::exportCurrentFrame);
    QAction *exportVideo = add(kExportIcon, QString(), QStringLiteral("exportMotionVideoAction"));
    exportVideo->setVisible(false);
    connect(exportVideo, &QAction::triggered, this, &MainWindow::exportMotionVideo);
    // Must stay directly before the settings entry, because refreshMoreMenu finds it as the action
    // one place ahead of settings. An entry added between the two would be hidden and shown in its
    // stead.
    QAction *exportSeparator = menu->addSeparator();
    exportSeparator->setVisible(false);
    QAction *settings = add(kSettingsIcon, uiText(QStringLiteral("settings")), QStringLiteral("settingsAction"));
    connect(settings, &QAction::triggered, this, [this] { showSettingsDialog(false, false); });
    // Where the application menu of a global menu bar would hold it; Linux desktops seldom show one.
    QAction *checkUpdates = add(kCheckUpdateIcon, tr("Check for updates…"), QStringLiteral("checkForUpdatesAction"));
    connect(checkUpdates, &QAction::triggered, this, &MainWindow::checkForUpdatesFromMenu);
    QAction *feedback = add(kFeedbackIcon, uiText(QStringLiteral("feedback")), QStringLiteral("feedbackAction"));
    // The dialog lives on the stack and runs modally, so it is gone by the time this handler
    // returns.
    connect(feedback, &QAction::triggered, this, [this] {
        FeedbackDialog dialog(this);
        dialog.exec();
    });

    // The menu keeps no state in step between openings; whatever changed meanwhile is picked up
    // here.
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshMoreMenu);
    m_moreButton->setMenu(menu);
    m_moreButton->setPopupMode(QToolButton::InstantPopup);
}

void MainWindow::refreshMoreMenu()
{
    QMenu *menu = m_moreButton ? m_moreButton->menu() : nullptr;
    if (!menu)
        return;
    // Gives null for an unknown name, and the actions are used below without a test, so each name
    // must match one set in configureMoreMenu.
    const auto action = [menu](const char *name) { return menu->findChild<QAction *>(QLatin1String(name)); };
    QAction *open = action("openFileOrFolderAction");
    QAction *reveal = action("openContainingFolderAction");
    QAction *exportFrame = action("exportCurrentFrameAction");
    QAction *exportVideo = action("exportMotionVideoAction");
    QAction *settings = action("settingsAction");
    QAction *feedback = action("feedbackAction");
    QAction *checkUpdates = action("checkForUpdatesAction");
    // The separator before the settings entry belongs to the exports.
    const QList<QAction *> actions = menu->actions();
    const int settingsIndex = actions.indexOf(settings);
    // An index of 0 or -1 means nothing stands before settings, and no separator is touched.
    QAction *exportSeparator = settingsIndex > 0 ? actions.at(settingsIndex - 1) : nullptr;

    const bool motion = m_motionPhoto.hasMotionVideo();
    const bool videoPage = isVideoMode();
    // Visibility follows the kind of medium, while the enabled state below follows whether a frame
    // can be taken now. A motion photo at rest thus shows the frame entry greyed out, unless an
    // image movie is present as well.
    const bool frame = videoPage || motion || m_imageMovie;
    const bool busy = m_mediaExport && m_mediaExport->isBusy();
    exportFrame->setVisible(frame);
    if (exportSeparator)
        exportSeparator->setVisible(frame);
    exportVideo->setVisible(motion);

    bool frameReady = false;
    // While an export is running the flag stays false, so a second one cannot be started from this
    // menu.
    if (!busy) {
        ImagePreviewLabel *preview = canvas();
        if (videoPage)
            frameReady = !m_videoPlayer->currentFrame().isNull();
        else if (m_motionPhotoActive && preview && !preview->image().isNull())
            frameReady = true;
        else
            frameReady = m_imageMovie != nullptr;
    }
    exportFrame->setEnabled(frameReady);
    exportVideo->setEnabled(motion && !busy);

    exportFrame->setText(tr("Export current frame…"));
    exportVideo->setText(tr("Export original video…"));
    // Looked up again at each opening, so a changed interface language shows without rebuilding
    // the menu.
    open->setText(uiText(QStringLiteral("openFileOrFolder")));
    reveal->setText(uiText(QStringLiteral("openContainingFolder")));
    settings->setText(uiText(QStringLiteral("settings")));
    feedback->setText(uiText(QStringLiteral("feedback")));
    checkUpdates->setText(tr("Check for updates…"));

    exportFrame->setIcon(viewerMenuIcon(kExportIcon));
    exportVideo->setIcon(viewerMenuIcon(kExportIcon));
    reveal->setIcon(viewerMenuIcon(kFolderIcon));
    feedback->setIcon(viewerMenuIcon(kFeedbackIcon));
    open->setIcon(viewerMenuIcon(kOpenIcon));
    settings->setIcon(viewerMenuIcon(kSettingsIcon));
    checkUpdates->setIcon(viewerMenuIcon(kCheckUpdateIcon));

    reveal->setEnabled(!m_currentPath.isEmpty());

    const QColor accent = viewer_theme::accentStorage();
    // Each arg() replaces the lowest-numbered placeholder left, so the calls must keep the order
    // red, green, blue: an accent of 10, 132, 255 gives rgba(10,132,255,45).
    QString sheet = QString::fromLatin1(kMoreMenuSheet).arg(accent.red()).arg(accent.green()).arg(accent.blue());
    // Without see-through windows the rounded corners would show black: the panel stays square.
    if (!menu->testAttribute(Qt::WA_TranslucentBackground))
        sheet.replace(QLatin1String("border-radius: 8px;"), QLatin1String("border-radius: 0px;"));
    viewer_theme::applyStyle(menu, sheet);
}
