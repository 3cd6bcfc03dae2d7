/*
 * Builds the viewer's main window, fits it to a screen and takes it down again. The constructor
 * settles the language first, lets buildUi() create the title bar, the content row and the
 * assistant panel, and only then connects the services and the application-wide event filter.
 * Widgets are kept in members that the later steps of buildUi() use, so creation comes before
 * wiring, and wiring before theming. Sizing is split in two: a calculation on plain rectangles,
 * and a method that feeds it the current screen and applies the answer. The destructor cancels
 * background work and cuts the signal and event paths before the child widgets go.
 */
#include "mainwindow/mainwindow.h"

#include "app/macwindowchrome.h"
#include "app/mediaexportcontroller.h"
#include "app/svgtoolbutton.h"
#include "app/uilanguage.h"
#include "app/viewertheme.h"
#include "editor/imageeditorwidget.h"
#include "mainwindow/assistanttextview.h"
#include "app/fittingbuttonrow.h"
#include "mainwindow/motionphotobutton.h"
#include "media/directorymonitor.h"
#include "media/ffmpegplayer.h"
#include "media/samenamepairing.h"
#include "updates/updateservice.h"
#include "updates/updatetitlebutton.h"
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagethumbnaillist.h"
#include "viewer/imageviewertoolbar.h"
#include "viewer/imageviewerwidget.h"
#include "viewer/videoplayerwidget.h"
#include "viewer/viewerwelcomepage.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Size of the client area without the window frame; fitWindowToScreen() reduces it on screens too
// small for it.
constexpr int kDefaultWidth = 810;
constexpr int kDefaultHeight = 708;
// Room kept free around a window on its screen.
constexpr int kScreenMargin = 48;

// The window's dark-authored sheet; the light variant is derived by the theme.
const char *const kMainSheet =
    "QWidget { background: #242424; color: #f3f3f3; }"
    "QFrame#thumbnailDivider { background: #343434; min-width: 1px; max-width: 1px; }"
    "QSplitter#contentSplitter::handle { background: #343434; }"
    "ImageViewerWidget { background: #242424; }"
    "QLabel#viewerToast { background: rgba(42,42,42,230); border: 1px solid rgba(255,255,255,30); "
    "border-radius: 7px; color: white; padding: 8px 14px; font-size: 13px; }"
    "QWidget#customTitleBar { background: #3b3b3d; }"
    "QToolButton#macChromeButton, QToolButton#macPinButton { background: transparent; border: 0; color: #b8b8bd; "
    "font-size: 18px; }"
    "QToolButton#macChromeButton::menu-indicator { image: none; width: 0; }"
    "QToolButton#macChromeButton:hover, QToolButton#macPinButton:hover { background: rgba(255,255,255,20); "
    "border-radius: 7px; }";

// Set on the banner alone, so the bare QLabel and QPushButton rules reach only the widgets inside
// it.
const char *const kBannerSheet =
    "QWidget#directoryAccessBanner { background: #303032; border-bottom: 1px solid #454545; }"
    "QLabel { color: #dddddd; background: transparent; }"
    "QPushButton { background: #414143; color: #eeeeee; border: 1px solid #555555; border-radius: 5px; "
    "padding: 6px 12px; }"
    "QPushButton:hover { background: #505052; }";

// Without tracking, Qt delivers mouse moves only while a button is held. The children are
// collected at the moment of the call, at any depth; widgets created later keep their own setting.
void setMouseTrackingEverywhere(QWidget *root)
{
    root->setAttribute(Qt::WA_MouseTracking);
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->setAttribute(Qt::WA_MouseTracking);
}

} // namespace

// The order matters: language, then widgets, then native window, then event filter. Moving
// buildUi() down would leave the title bar and the other members used here unset.
MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    {
        QSettings settings;
        // The system's languages come in the user's order of preference.
        m_language = ui_language::preferred(settings, QLocale::system().uiLanguages());
        // A missing key counts as true, so pairing is on until the setting turns it off.
        setSameNamePairingEnabled(settings.value(QStringLiteral("viewer/pairSameNameMedia"), true).toBool());
    }

    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Orvex"));
    // Also the lower bound of every fit, since fitWindowToScreen() reads it back through
    // minimumSize().
    setMinimumSize(480, 360);
    resize(kDefaultWidth, kDefaultHeight);
    // Comes before buildUi() because tr() looks a text up once, when it is called; a label built
    // earlier would keep the wrong language until it is set again.
    ui_language::install(m_language);

    buildUi();
    fitWindowToScreen();

    ensureDirectoryWatching();

    // Asking for the window id creates the native window, which may change the size the toolkit chose.
    mac_window_chrome::configure(winId(), m_titleBar->geometry());
    resize(kDefaultWidth, kDefaultHeight);
    // The resize above undid the first fit, so a small screen needs it again. The native window
    // exists by now, and its frame can enter the calculation.
    fitWindowToScreen();

    // The service may be absent; the window then works without update signals.
    if (updates::UpdateService *service = updates::UpdateService::instance()) {
        connect(service, &updates::UpdateService::changed, this, &MainWindow::refreshUpdateTitleButton);
        connect(service, &updates::UpdateService::progress, this, &MainWindow::onUpdateProgress);
    }

    // Sees the events of every object in the GUI thread, not just this window's. Events of the
    // title bar, which has its own filter on this window, can therefore reach eventFilter() twice:
    // first through the application, then through the title bar, unless the first call consumes
    // them.
    qApp->installEventFilter(this);
    applyLanguage();
    // The theme is compared again each time the application becomes active, which picks up a
    // change made while it was in the background. With this window as the context object, the
    // connection ends with the window.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            syncSystemThemeMode();
    });
    updateUiState(QString());
}

// The child widgets are still alive in this body: the QWidget base class deletes them afterwards,
// when the members of this class are already gone. Whatever could call back into the window has to
// be stopped here.
MainWindow::~MainWindow()
{
    ::cancel(m_translationCancel);
    m_closed = true;
    m_ocrFuture.cancel();
    ::cancel(m_editingLoadCancel);
    m_editingLoadCancel.reset();
    m_editingLoadPending = false;
    if (m_mediaExport)
        m_mediaExport->cancel();
    // Events sent during the rest of the teardown must not pass through this window's filter.
    qApp->removeEventFilter(this);
    // buildUi() creates no video player, so the pointer can be null here. The widget and the
    // player inside it are separate senders, and each needs its own disconnect.
    if (m_videoPlayer) {
        disconnect(m_videoPlayer, nullptr, this, nullptr);
        if (m_videoPlayer->player())
            disconnect(m_videoPlayer->player(), nullptr, this, nullptr);
    }
    resetMotionPhoto();
    ::cancel(m_decodeCancel);
    ::cancel(m_slideNeighborCancel);
    ::cancel(m_prefetchCancel);
    ::cancel(m_scanCancel);
}

// Qt's parent links own the widgets, so nothing here is deleted by hand. The title bar must exist
// before the editor, whose tool strip goes into its row, and all widgets before connectWidgets()
// and the theme calls at the end.
void MainWindow::buildUi()
{
    m_mediaExport = new MediaExportController(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    buildTitleBar(root);

    m_accessBanner = new QWidget(this);
    m_accessBanner->setObjectName(QStringLiteral("directoryAccessBanner"));
    viewer_theme::applyStyle(m_accessBanner, QString::fromLatin1(kBannerSheet));
    auto *bannerLayout = new QHBoxLayout(m_accessBanner);
    bannerLayout->setContentsMargins(16, 8, 16, 8);
    m_accessLabel = new QLabel(m_accessBanner);
    m_accessLabel->setWordWrap(true);
    m_accessButton = new QPushButton(m_accessBanner);
    m_accessButton->setObjectName(QStringLiteral("chooseSiblingDirectory"));
    bannerLayout->addWidget(m_accessLabel, 1);
    bannerLayout->addWidget(m_accessButton, 0);
    root->addWidget(m_accessBanner);
    // A hidden widget takes no room in its layout, so the content row starts right under the title
    // bar until the banner is shown.
    m_accessBanner->hide();

    auto *content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    root->addLayout(content, 1);

    m_thumbnailList = new ImageThumbnailList(this);
    m_thumbnailList->hide();
    m_thumbnailList->setCollapsed(true);

    m_thumbnailDivider = new QFrame(this);
    m_thumbnailDivider->setObjectName(QStringLiteral("thumbnailDivider"));
    m_thumbnailDivider->setFixedWidth(1);
    m_thumbnailDivider->setFrameShape(QFrame::NoFrame);

    m_contentSplitter = new QSplitter(Qt::Horizontal, this);
    m_contentSplitter->setObjectName(QStringLiteral("contentSplitter"));
    m_contentSplitter->setHandleWidth(1);
    // Dragging the handle stops at a pane's minimum width instead of folding the pane away.
    m_contentSplitter->setChildrenCollapsible(false);
    content->addWidget(m_thumbnailList);
    content->addWidget(m_thumbnailDivider);
    content->addWidget(m_contentSplitter);

    // The editor page shares the content row; its tool strip waits hidden in the title bar after the toolbar.
    m_editor = new ImageEditorWidget(this);
    m_editor->setObjectName(QStringLiteral("imageEditor"));
    m_editor->hide();
    content->addWidget(m_editor, 1);
    if (QWidget *strip = m_editor->toolbar()) {
        // Items 0 and 1 of the title bar's row are the leading gap and the toolbar, and item 2 is
        // the stretch. Inserting at 2 puts the strip between toolbar and stretch, and its factor 1
        // gives it the free width while it is shown. An item added earlier in buildTitleBar()
        // shifts this index.
        if (auto *row = qobject_cast<QHBoxLayout *>(m_titleBar->layout()))
            row->insertWidget(2, strip, 1);
        strip->hide();
    }

    // Made without a parent; the splitter adopts it in addWidget(), as it does the assistant
    // panel.
    m_mediaStack = new QStackedWidget;
    m_mediaStack->setObjectName(QStringLiteral("mediaStack"));
    m_imageViewer = new ImageViewerWidget(m_mediaStack);
    m_welcomePage = new ViewerWelcomePage(m_mediaStack);
    // The first page added becomes the current one, so the stack starts on the image viewer.
    m_mediaStack->addWidget(m_imageViewer);
    m_mediaStack->addWidget(m_welcomePage);
    m_contentSplitter->addWidget(m_mediaStack);
    // The picture scales to any width; the assistant panel beside it needs the width of its texts. In a narrow
    // window the media side gives way, so the panel's header never overlaps itself.
    m_mediaStack->setMinimumWidth(120);

    buildAssistantPanel();
    m_contentSplitter->addWidget(m_assistantPanel);
    // Extra window width goes to the media side (index 0), while the assistant panel (index 1)
    // keeps the width it has.
    m_contentSplitter->setStretchFactor(0, 1);
    m_contentSplitter->setStretchFactor(1, 0);
    m_assistantPanel->hide();

    m_networkManager = new QNetworkAccessManager(this);
    // Only prepared here with a one-second interval; it does not run until it is started.
    m_aiProgressTimer = new QTimer(this);
    m_aiProgressTimer->setInterval(1000);

    // Hidden and in no layout. The text view that the assistant panel shows is another widget,
    // m_ocrTextView.
    m_ocrText = new QPlainTextEdit(this);
    m_ocrText->hide();

    // In no layout either: the toast floats over the content, above the siblings created before
    // it, and has to be sized and placed by code. Clicks go through it to the widget below.
    m_toast = new QLabel(this);
    m_toast->setObjectName(QStringLiteral("viewerToast"));
    m_toast->setAlignment(Qt::AlignCenter);
    m_toast->setTextFormat(Qt::PlainText);   // file names and decoder texts are shown as they are
    m_toast->setWordWrap(true);              // a long message takes more lines, never more than the window
    m_toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_toast->hide();

    connectWidgets();

    // Final order of the content row: (editor,) splitter, divider, thumbnail strip.
    content->removeWidget(m_thumbnailList);
    content->removeWidget(m_thumbnailDivider);
    content->removeWidget(m_contentSplitter);
    content->removeWidget(m_editor);
    content->addWidget(m_editor, 1);
    content->addWidget(m_contentSplitter, 1);
    content->addWidget(m_thumbnailDivider);
    content->addWidget(m_thumbnailList);

    viewer_theme::applyStyle(this, QString::fromLatin1(kMainSheet));
    // Runs after the widget tree is complete, since it reaches only children that already exist.
    setMouseTrackingEverywhere(this);
    viewer_theme::applyStyle(m_titleBar, QStringLiteral("QWidget#customTitleBar { background: #3b3b3d; }"));

    // The button belongs to the toolbar and is found by its object name; without a match the strip
    // still works, but no button mirrors it. The strip was collapsed before this connection
    // existed, so the first state is set by hand: collapsed means unchecked.
    if (auto *thumbnails = m_toolBar->findChild<QToolButton *>(QStringLiteral("viewerThumbnailsButton"))) {
        thumbnails->setChecked(!m_thumbnailList->isCollapsed());
        connect(m_thumbnailList, &ImageThumbnailList::collapsedChanged, thumbnails,
                [thumbnails](bool collapsed) { thumbnails->setChecked(!collapsed); });
    }

    // A template stored in the window's property wins; otherwise the sheet now on the window is
    // taken, so this has to follow the applyStyle() call on the window.
    const QVariant dark = property("orvexDarkStyle");
    setProperty("mainThemeTemplate", dark.isValid() ? dark.toString() : styleSheet());
    applyAccent();

    applyThemeMode();
    updateAssistantActions();
    setupViewerShortcuts();
    updateThumbnailChrome();
}

// Fills one row from left to right: gap, toolbar, stretch, then the buttons at the right edge.
// buildUi() later inserts the editor's strip by position, so the first three items must keep their
// places.
void MainWindow::buildTitleBar(QVBoxLayout *root)
{
    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("customTitleBar"));
    m_titleBar->setFixedHeight(40);
    // Installed before the row is filled, so eventFilter() can already be called for the title bar
    // while members such as m_toolBar are not yet set.
    m_titleBar->installEventFilter(this);
    auto *row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *menuBar = new QMenuBar(this);
    menuBar->setNativeMenuBar(true);
    root->setMenuBar(menuBar);
    QMenu *appMenu = menuBar->addMenu(QStringLiteral("Orvex"));
    QAction *checkUpdates = appMenu->addAction(tr("Check for updates…"));
    checkUpdates->setObjectName(QStringLiteral("macCheckUpdatesAction"));
    // The explicit role moves the action into the application menu on macOS, and keeps Qt from
    // choosing a role by the action's text, which changes with the language.
    checkUpdates->setMenuRole(QAction::ApplicationSpecificRole);
    // Without a native (global) menu bar the menu would take a row inside the window.
    menuBar->setVisible(menuBar->isNativeMenuBar());

    row->addSpacing(81);
    m_toolBar = new ImageViewerToolBar(m_titleBar);
    row->addWidget(m_toolBar);
    row->addStretch();

    m_liveButton = new MotionPhotoButton(m_titleBar);
    row->addWidget(m_liveButton);
    row->addSpacing(8);

    m_updateButton = new UpdateTitleButton(m_titleBar);
    m_updateButton->setObjectName(QStringLiteral("titleBarUpdateButton"));
    m_updateButton->setCursor(Qt::PointingHandCursor);
    m_updateButton->hide();
    row->addWidget(m_updateButton, 0, Qt::AlignVCenter);
    row->addSpacing(4);

    m_moreButton = new SvgToolButton(m_titleBar);
    m_moreButton->setObjectName(QStringLiteral("macChromeButton"));
    m_moreButton->setSvg(QStringLiteral(":/icons/mac_more.svg"));
    m_moreButton->setIconSize(QSize(22, 22));
    m_moreButton->setFixedSize(40, 36);
    row->addWidget(m_moreButton);
    row->addSpacing(6);
    configureMoreMenu();

    auto *separator = new QFrame(m_titleBar);
    separator->setObjectName(QStringLiteral("titleBarRightSeparator"));
    // Lays the line out by its real 1 x 18 rectangle, not by the margins a platform style may
    // assume around a widget.
    separator->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    separator->setFixedSize(1, 18);
    viewer_theme::applyStyle(separator, QStringLiteral("background: #505052; border: none;"));
    row->addWidget(separator);
    row->addSpacing(6);

    // No member keeps this button; its object name is the handle for finding it and also the
    // selector in kMainSheet, so a rename has to cover both.
    auto *pin = new SvgToolButton(m_titleBar);
    pin->setObjectName(QStringLiteral("macPinButton"));
    pin->setSvg(QStringLiteral(":/icons/pin.svg"));
    pin->setIconSize(QSize(22, 22));
    pin->setCheckable(true);
    pin->setToolTip(tr("Keep window on top"));
    pin->setFixedSize(40, 36);
    row->addWidget(pin);
    row->addSpacing(0);

    // Gaps and stretches have no widget and are skipped. The centring keeps widgets at their own
    // height instead of filling the 40 px bar. The editor's strip joins the row later and is not
    // covered.
    for (int i = 0; i < row->count(); ++i) {
        if (row->itemAt(i)->widget())
            row->setAlignment(row->itemAt(i)->widget(), Qt::AlignVCenter);
    }
    root->addWidget(m_titleBar);
}

// Creates the panel without a parent or signal connections; buildUi() hands it to the splitter and
// hides it. The tabs, the text pages and the buttons are left in members for the later wiring.
void MainWindow::buildAssistantPanel()
{
    m_assistantPanel = new QWidget;
    m_assistantPanel->setObjectName(QStringLiteral("assistantPanel"));
    m_assistantPanel->setMaximumWidth(720);
    auto *layout = new QVBoxLayout(m_assistantPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // At least 280 px, and wider when the header's tabs and buttons need it in the current language: a fixed
    // minimum would let the splitter squeeze them below their texts.
    layout->addStrut(280);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 12, 18, 8);
    header->setSpacing(4);
    // Both tabs share one object name for styling, so a lookup by name cannot tell them apart.
    // They are in no button group: checking one does not uncheck the other by itself.
    m_recognizeTabButton = new QToolButton(m_assistantPanel);
    m_recognizeTabButton->setObjectName(QStringLiteral("assistantTabButton"));
    m_recognizeTabButton->setText(uiText(QStringLiteral("recognizeTab")));
    m_recognizeTabButton->setCheckable(true);
    m_recognizeTabButton->setChecked(true);
    m_translateTabButton = new QToolButton(m_assistantPanel);
    m_translateTabButton->setObjectName(QStringLiteral("assistantTabButton"));
    m_translateTabButton->setText(uiText(QStringLiteral("translateTab")));
    m_translateTabButton->setCheckable(true);
    m_assistantSettingsButton = new QPushButton(uiText(QStringLiteral("settings")), m_assistantPanel);
    m_assistantSettingsButton->setObjectName(QStringLiteral("assistantSettingsButton"));
    m_assistantSettingsButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    auto *close = new QToolButton(m_assistantPanel);
    close->setObjectName(QStringLiteral("assistantCloseButton"));
    close->setText(QStringLiteral("×"));
    close->setMinimumSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_recognizeTabButton);
    header->addWidget(m_translateTabButton);
    header->addStretch();
    header->addWidget(m_assistantSettingsButton);
    header->addSpacing(8);
    header->addWidget(close);
    layout->addLayout(header);

    m_assistantStack = new QStackedWidget(m_assistantPanel);
    // Each call appends a page, so recognition is page 0 and translation page 1. Page 0 is current
    // at first, which agrees with the recognize tab being checked above.
    const auto makeTextView = [this](const QString &placeholderKey) {
        auto *view = new AssistantTextView(m_assistantStack);
        view->setObjectName(QStringLiteral("assistantText"));
        view->setPlaceholderText(uiText(placeholderKey));
        view->setReadOnly(true);
        // Breaks inside a word when it has to, so a long address or unspaced text does not run
        // past the panel's edge.
        view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        view->document()->setDocumentMargin(16);
        m_assistantStack->addWidget(view);
        return view;
    };
    m_ocrTextView = makeTextView(QStringLiteral("ocrPlaceholder"));
    m_translationTextView = makeTextView(QStringLiteral("translatePlaceholder"));
    layout->addWidget(m_assistantStack, 1);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(18, 12, 18, 16);
    footer->setSpacing(10);
    // Both rows of buttons stack when a text would not fit its half (long translations, a narrow panel).
    auto *translationRow = new FittingButtonRow;
    translationRow->setSpacing(8);
    m_translationToggleButton = new QPushButton(m_assistantPanel);
    m_saveTranslationButton = new QPushButton(m_assistantPanel);
    for (QPushButton *button : {m_translationToggleButton, m_saveTranslationButton}) {
        button->setObjectName(QStringLiteral("assistantSecondaryButton"));
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        translationRow->addWidget(button);
    }
    footer->addLayout(translationRow);

    auto *statusRow = new QHBoxLayout;
    m_assistantStatusLabel = new QLabel(m_assistantPanel);
    m_assistantStatusLabel->setObjectName(QStringLiteral("assistantHint"));
    m_copyTextButton = new QPushButton(m_assistantPanel);
    m_copyTextButton->setObjectName(QStringLiteral("assistantCopyButton"));
    m_copyTextButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    statusRow->addWidget(m_assistantStatusLabel);
    statusRow->addStretch();
    statusRow->addWidget(m_copyTextButton);
    footer->addLayout(statusRow);

    m_assistantScopeLabel = new QLabel(uiText(QStringLiteral("assistantScope")), m_assistantPanel);
    m_assistantScopeLabel->setObjectName(QStringLiteral("assistantHint"));
    m_assistantScopeLabel->setWordWrap(true);
    footer->addWidget(m_assistantScopeLabel);

    auto *aiRow = new FittingButtonRow;
    aiRow->setContentsMargins(0, 0, 0, 0);
    aiRow->setSpacing(8);
    m_aiPolishButton = new QPushButton(uiText(QStringLiteral("aiPolish")), m_assistantPanel);
    m_aiPolishButton->setObjectName(QStringLiteral("assistantSecondaryButton"));
    m_aiRecognizeButton = new QPushButton(uiText(QStringLiteral("aiRecognize")), m_assistantPanel);
    m_aiRecognizeButton->setObjectName(QStringLiteral("assistantPrimaryButton"));
    for (QPushButton *button : {m_aiPolishButton, m_aiRecognizeButton}) {
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        aiRow->addWidget(button);
    }
    footer->addLayout(aiRow);
    layout->addLayout(footer);
}

// Calculates on plain values only. The result mixes two measures: its corner is that of the framed
// window, its size that of the client area. With 1280 x 720 available from (0, 0), a current size
// of 810 x 708, a minimum of 480 x 360 and a frame adding 0 x 28, the height becomes 720 - 48 - 28
// = 644, and the result is (234, 23) with 810 x 644.
QRect MainWindow::fittedWindowGeometry(const QRect &available, const QSize &current, const QSize &minimum,
                                       const QSize &frameExtras)
{
    // The minimum wins over the margin: 500 px of available width leave 452, which is raised to
    // 480.
    const int largestWidth = qMax(available.width() - kScreenMargin, minimum.width());
    const int largestHeight = qMax(available.height() - kScreenMargin, minimum.height());
    // The toolkit keeps a window at its minimum size whatever it is asked.
    const int width = qMax(qMin(current.width(), largestWidth - frameExtras.width()), minimum.width());
    const int height = qMax(qMin(current.height(), largestHeight - frameExtras.height()), minimum.height());
    const int frameWidth = width + frameExtras.width();
    const int frameHeight = height + frameExtras.height();
    // Averaging the edges centres the window on screens that do not start at 0 too: from 1920 to
    // 3199 the middle is 2559, and an 810 px wide frame starts at 2154.
    const int x = (available.left() + available.right()) / 2 - frameWidth / 2;
    const int y = (available.top() + available.bottom()) / 2 - frameHeight / 2;
    return QRect(x, y, width, height);
}

void MainWindow::fitWindowToScreen()
{
    // The screen under the pointer is preferred; a pointer outside all screens gives null, and the
    // primary screen steps in. With no screen at all the window keeps its size and place.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // What the frame adds around the client area; zero as long as no frame is known.
    const QSize extras = frameGeometry().size() - geometry().size();
    const QRect fitted = fittedWindowGeometry(screen->availableGeometry(), size(), minimumSize(), extras);
    resize(fitted.size());
    // For a window, move() places the frame's corner while resize() sets the client size, which
    // matches the mixed rectangle. Passing it to setGeometry() would shift the window by its
    // frame.
    move(fitted.topLeft());
}

// Null until buildUi() has created the image viewer, so callers have to check the result.
ImagePreviewLabel *MainWindow::canvas() const
{
    return m_imageViewer ? m_imageViewer->preview() : nullptr;
}
