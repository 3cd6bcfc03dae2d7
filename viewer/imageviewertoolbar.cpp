/*
 * Lays out the viewer's tool buttons in separated groups and moves those that do not fit into an
 * overflow menu. The setters store plain state and updateEnabledStates derives each button's
 * enabled state from all of it, so the setters' order does not affect that result. On a resize or
 * a mode change, updateOverflow compares requiredWidth with the bar's width, shows as many leading
 * buttons as fit and keeps the rest for populateOverflowMenu, which rebuilds the menu each time it
 * opens. Menu entries click the original buttons, so both routes emit the same request signals.
 */
#include "viewer/imageviewertoolbar.h"

#include "app/popupsurface.h"
#include "app/svgtoolbutton.h"
#include "app/viewertheme.h"
#include "viewer/viewermenuicon.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QResizeEvent>

namespace {

// Shared by the separator boxes and by requiredWidth, so the computed width matches what the
// layout really takes. The 1 px line sits at x = 6, leaving 6 px on either side.
constexpr int kSeparatorWidth = 13;

// Has to equal the context in the QT_TRANSLATE_NOOP entries below, or the runtime lookup in
// toolTipText finds no translation.
const char *const kContext = "ImageViewerToolBar";

// Pairs a lookup key with the untranslated English text. Translation happens at each lookup, so a
// static table can serve a language change at run time.
struct ToolTipEntry
{
    const char *key;
    const char *text;
};

const ToolTipEntry kToolTips[] = {
    {"openFolder", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Open folder")},
    {"openFileOrFolder", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Open file or folder")},
    {"previous", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Previous image")},
    {"next", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Next image")},
    {"thumbnails", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Show/hide thumbnails")},
    {"zoomOut", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Zoom out")},
    {"zoomIn", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Zoom in")},
    {"actualSize", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Actual size")},
    {"rotateLeft", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Rotate left")},
    {"rotateRight", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Rotate right")},
    {"extractText", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Extract text")},
    {"copyText", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Copy recognized text")},
    {"editImage", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Edit image")},
    {"translateImage", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Translate image")},
    {"saveImage", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Save image as")},
    {"settings", QT_TRANSLATE_NOOP("ImageViewerToolBar", "Settings")},
    {"more", QT_TRANSLATE_NOOP("ImageViewerToolBar", "More tools")},
};

const QString kToolBarStyle = QStringLiteral(
    "QWidget#imageViewerToolBar { background: transparent; border: none; }"
    "QToolButton { background: transparent; border: none; padding: 0; border-radius: 4px; }"
    "QToolButton:hover { background: rgba(255,255,255,18); }"
    "QToolButton:pressed { background: rgba(255,255,255,30); }"
    "QFrame#imageViewerToolBarSeparatorBox { background: transparent; border: none; }"
    "QFrame#imageViewerToolBarSeparator { background: #505050; }");

// The three markers take the accent's red, green and blue in populateOverflowMenu. That method
// also searches for the exact text "border-radius: 8px;" to square the panel, so its spelling and
// spacing must stay the same here; the items' 5 px radius is not matched.
const QString kMenuStyle = QStringLiteral(
    "QMenu#viewerOverflowMenu { background: #292929; color: #dedede; border: 1px solid #464646; "
    "border-radius: 8px; padding: 6px; font-size: 13px; font-weight: 400; }"
    "QMenu#viewerOverflowMenu::item { padding: 8px 12px; margin: 1px 0; border-radius: 5px; "
    "background: transparent; }"
    "QMenu#viewerOverflowMenu::item:selected { background: rgba(%1,%2,%3,45); color: #ffffff; }"
    "QMenu#viewerOverflowMenu::item:disabled { color: #888888; }"
    "QMenu#viewerOverflowMenu::icon { padding-left: 8px; }"
    "QMenu#viewerOverflowMenu::separator { height: 1px; background: #414141; margin: 6px 10px; }");

// The icon of a checked button in the menu: its current drawing with every ink in the accent colour.
QIcon checkedMenuIcon(const QString &path)
{
    QFile file(path);
    // An unreadable drawing falls back to the icon in its normal colours.
    if (!file.open(QIODevice::ReadOnly))
        return QIcon(path);
    QByteArray bytes = file.readAll();
    const QByteArray accent = viewer_theme::accentStorage().name().toUtf8();
    // The replacement works on raw bytes and is case-sensitive, so a drawing has to spell its
    // colour exactly as listed. Only the copy in memory changes.
    for (const char *ink : {"#F0F0F0", "#aaaaaa", "#dedede", "#4aa068", "#429d69"})
        bytes.replace(ink, accent);
    return QIcon(renderMenuIconPixmap(bytes));
}

void enable(QToolButton *button, bool enabled)
{
    if (button)
        button->setEnabled(enabled);
}

} // namespace

ImageViewerToolBar::ImageViewerToolBar(QWidget *parent)
    : QWidget(parent)
{
    // The style sheet selects the bar by this name, and the separators by theirs, so renaming one
    // without the other drops its style.
    setObjectName(QStringLiteral("imageViewerToolBar"));
    setFixedHeight(40);
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    // Maximum makes the size hint the upper limit: a parent layout may give the bar less width,
    // which sends buttons to the menu, but not more.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar's width is its owner's to decide; what does not fit goes to the overflow menu.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // This button and the next three hidden ones join no group below, so updateOverflow neither
    // shows them nor lists them in the menu. Their signals, tooltips and enabled states are still
    // maintained.
    m_openButton = addButton(QStringLiteral(":/icons/open_folder.svg"), toolTipText(QStringLiteral("openFileOrFolder")));
    m_openButton->hide();
    m_rotateRightButton = addButton(QStringLiteral(":/icons/rotate_right.svg"), toolTipText(QStringLiteral("rotateRight")));
    m_rotateRightButton->hide();
    m_copyTextButton = addButton(QStringLiteral(":/icons/copy_text.svg"), toolTipText(QStringLiteral("copyText")));
    m_copyTextButton->hide();
    m_settingsButton = addButton(QStringLiteral(":/icons/settings.svg"), toolTipText(QStringLiteral("settings")));
    m_settingsButton->hide();

    m_previousButton = addButton(QStringLiteral(":/icons/mac_previous.svg"), toolTipText(QStringLiteral("previous")));
    m_nextButton = addButton(QStringLiteral(":/icons/mac_next.svg"), toolTipText(QStringLiteral("next")));
    m_thumbnailsButton = addButton(QStringLiteral(":/icons/mac_grid.svg"), toolTipText(QStringLiteral("thumbnails")));
    // Larger than the 22 px that addButton sets; the toggled handler below applies the same 24 px
    // again after it swaps the drawing.
    m_thumbnailsButton->setIconSize(QSize(24, 24));
    m_thumbnailsButton->setObjectName(QStringLiteral("viewerThumbnailsButton"));
    m_thumbnailsButton->setCheckable(true);

    m_zoomOutButton = addButton(QStringLiteral(":/icons/mac_zoom_out.svg"), toolTipText(QStringLiteral("zoomOut")));
    m_zoomInButton = addButton(QStringLiteral(":/icons/mac_zoom_in.svg"), toolTipText(QStringLiteral("zoomIn")));
    m_viewModeButton = addButton(QStringLiteral(":/icons/mac_actual.svg"), toolTipText(QStringLiteral("actualSize")));
    m_viewModeButton->setObjectName(QStringLiteral("viewModeButton"));

    m_rotateLeftButton = addButton(QStringLiteral(":/icons/mac_rotate.svg"), toolTipText(QStringLiteral("rotateLeft")));
    m_editButton = addButton(QStringLiteral(":/icons/mac_edit.svg"), toolTipText(QStringLiteral("editImage")));
    m_editButton->setObjectName(QStringLiteral("editImageButton"));

    m_translateButton = addButton(QStringLiteral(":/icons/mac_translate.svg"), toolTipText(QStringLiteral("translateImage")));
    m_translateButton->setObjectName(QStringLiteral("translateImageButton"));
    m_translateButton->setCheckable(true);
    m_extractTextButton = addButton(QStringLiteral(":/icons/mac_ocr.svg"), toolTipText(QStringLiteral("extractText")));
    m_extractTextButton->setObjectName(QStringLiteral("extractTextButton"));
    m_extractTextButton->setCheckable(true);
    m_saveButton = addButton(QStringLiteral(":/icons/download.svg"), toolTipText(QStringLiteral("saveImage")));
    m_saveButton->setObjectName(QStringLiteral("saveMediaButton"));
    m_deleteButton = addButton(QStringLiteral(":/icons/trash.svg"), tr("Delete file"));
    m_deleteButton->setObjectName(QStringLiteral("deleteFileButton"));

    // The order of the groups, and of the buttons inside them, is both the order on screen and the
    // priority: updateOverflow drops buttons from the end, so the delete button leaves the bar
    // first.
    addGroup({m_previousButton, m_nextButton, m_thumbnailsButton});
    addGroup({m_zoomOutButton, m_zoomInButton, m_viewModeButton});
    addGroup({m_rotateLeftButton, m_editButton});
    addGroup({m_translateButton, m_extractTextButton, m_saveButton, m_deleteButton});

    // Added after all groups so that it lands to the right of them. It is kept out of
    // m_groupSeparators, because it depends on the overflow and not on two neighbouring groups.
    m_overflowSeparator = addGroupSeparator();
    m_overflowSeparator->hide();
    m_overflowButton = addButton(QStringLiteral(":/icons/toolbar_overflow.svg"), toolTipText(QStringLiteral("more")));
    m_overflowButton->setObjectName(QStringLiteral("toolbarOverflowButton"));
    m_overflowButton->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(m_overflowButton, 0, Qt::AlignVCenter);
    m_overflowButton->hide();

    // Being a child of the button gives the menu its owner; setMenu alone does not transfer
    // ownership.
    m_overflowMenu = new QMenu(m_overflowButton);
    m_overflowMenu->setObjectName(QStringLiteral("viewerOverflowMenu"));
    popup_surface::prepare(m_overflowMenu);
    // Adds to the flags already set instead of replacing them, so the ones the popup had before
    // this line survive.
    m_overflowMenu->setWindowFlags(m_overflowMenu->windowFlags() | Qt::FramelessWindowHint);
    m_overflowMenu->setMinimumWidth(180);
    QFont menuFont = m_overflowMenu->font();
    menuFont.setPixelSize(13);
    menuFont.setWeight(QFont::Normal);
    m_overflowMenu->setFont(menuFont);
    // Filling the menu only when it opens lets it pick up the current tooltips, checked marks and
    // enabled states without the setters having to update it.
    connect(m_overflowMenu, &QMenu::aboutToShow, this, &ImageViewerToolBar::populateOverflowMenu);
    m_overflowButton->setMenu(m_overflowMenu);

    // The overflow button has no entry, since pressing it just opens its menu. The signals take no
    // argument, so the checked flag that clicked carries is dropped.
    const std::pair<QToolButton *, void (ImageViewerToolBar::*)()> signalOf[] = {
        {m_openButton, &ImageViewerToolBar::openRequested},
        {m_previousButton, &ImageViewerToolBar::previousRequested},
        {m_nextButton, &ImageViewerToolBar::nextRequested},
        {m_thumbnailsButton, &ImageViewerToolBar::thumbnailsRequested},
        {m_zoomOutButton, &ImageViewerToolBar::zoomOutRequested},
        {m_zoomInButton, &ImageViewerToolBar::zoomInRequested},
        {m_viewModeButton, &ImageViewerToolBar::actualSizeRequested},
        {m_rotateLeftButton, &ImageViewerToolBar::rotateLeftRequested},
        {m_rotateRightButton, &ImageViewerToolBar::rotateRightRequested},
        {m_editButton, &ImageViewerToolBar::editImageRequested},
        {m_translateButton, &ImageViewerToolBar::translateRequested},
        {m_extractTextButton, &ImageViewerToolBar::extractTextRequested},
        {m_copyTextButton, &ImageViewerToolBar::copyTextRequested},
        {m_saveButton, &ImageViewerToolBar::saveImageRequested},
        {m_deleteButton, &ImageViewerToolBar::deleteFileRequested},
        {m_settingsButton, &ImageViewerToolBar::settingsRequested},
    };
    for (const auto &entry : signalOf)
        connect(entry.first, &QToolButton::clicked, this, entry.second);

    // toggled fires for user clicks and for setChecked alike, so the drawing follows the checked
    // state whichever way it changed.
    connect(m_thumbnailsButton, &QToolButton::toggled, this, [this](bool checked) {
        m_thumbnailsButton->setSvg(checked ? QStringLiteral(":/icons/mac_grid_active.svg") : QStringLiteral(":/icons/mac_grid.svg"));
        m_thumbnailsButton->setIconSize(QSize(24, 24));
    });

    // Brings the buttons in line with the initial field values, before any setter has been called.
    updateEnabledStates();
    viewer_theme::applyStyle(this, kToolBarStyle);
}

ImageViewerToolBar::~ImageViewerToolBar() = default;

// Looks the key up in the table and translates its text, so "zoomIn" gives the translation of
// "Zoom in". An unknown key is returned unchanged and would appear as the tooltip itself.
QString ImageViewerToolBar::toolTipText(const QString &key)
{
    for (const ToolTipEntry &entry : kToolTips) {
        if (key == QLatin1String(entry.key))
            return QCoreApplication::translate(kContext, entry.text);
    }
    return key;
}

// Creates the button as a child of the bar without placing it in the layout; addGroup or the
// constructor does that, so the order of creation does not decide the position.
SvgToolButton *ImageViewerToolBar::addButton(const QString &iconPath, const QString &toolTip)
{
    auto *button = new SvgToolButton(this);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Clicking a button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSvg(iconPath);
    button->setIconSize(QSize(22, 22));
    // A fixed size also sets the minimum width, the 40 px that requiredWidth adds up for each
    // button.
    button->setFixedSize(40, 36);
    button->setToolTip(toolTip);
    return button;
}

// A group's buttons join the layout here, behind a separator box when another group comes before them.
void ImageViewerToolBar::addGroup(const QVector<QToolButton *> &buttons)
{
    // The first group gets no separator, so the separator at index i - 1 stands in front of group
    // i. updateOverflow relies on this pairing.
    if (!m_groups.isEmpty())
        m_groupSeparators.append(addGroupSeparator());
    for (QToolButton *button : buttons)
        static_cast<QHBoxLayout *>(layout())->addWidget(button, 0, Qt::AlignVCenter);
    m_groups.append(buttons);
}

// Appends the box at the layout's current end, so the moment of the call decides where it stands.
// The fixed-width box provides the spacing and its child draws the line.
QWidget *ImageViewerToolBar::addGroupSeparator()
{
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("imageViewerToolBarSeparatorBox"));
    box->setFrameShape(QFrame::NoFrame);
    box->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    box->setFixedSize(kSeparatorWidth, 18);
    auto *line = new QFrame(box);
    line->setObjectName(QStringLiteral("imageViewerToolBarSeparator"));
    line->setFrameShape(QFrame::NoFrame);
    line->setGeometry(6, 0, 1, 18);
    static_cast<QHBoxLayout *>(layout())->addWidget(box, 0, Qt::AlignVCenter);
    return box;
}

// One rule per button over every stored input. The window's editing decision, once given, has the last
// word on the edit button: a downscaled preview is read-only for translation yet editable, because editing
// loads the full-resolution original. Before any decision the read-only flag rules editing out.
void ImageViewerToolBar::updateEnabledStates()
{
    const bool editable = m_editingDecided ? m_editingEnabled : !m_readOnlyImage;
    enable(m_previousButton, m_canSwitchImage);
    enable(m_nextButton, m_canSwitchImage);
    // Deleting and saving also apply to videos. The image tools depend on m_hasImage alone and
    // take no account of the video mode here; hiddenInCurrentMode removes them from the bar.
    enable(m_deleteButton, m_hasImage || m_videoMode);
    enable(m_saveButton, m_hasImage || m_videoMode);
    enable(m_zoomInButton, m_hasImage);
    enable(m_zoomOutButton, m_hasImage);
    enable(m_viewModeButton, m_hasImage);
    enable(m_rotateLeftButton, m_hasImage);
    enable(m_rotateRightButton, m_hasImage);
    enable(m_extractTextButton, m_hasImage && m_ocrFeaturesEnabled);
    enable(m_copyTextButton, m_canCopyText && m_ocrFeaturesEnabled);
    enable(m_editButton, m_hasImage && editable);
    enable(m_translateButton, m_hasImage && !m_readOnlyImage && m_ocrFeaturesEnabled);
}

// Like the other state setters, stores its input and reruns the whole rule set, since one input
// can affect several buttons.
void ImageViewerToolBar::setHasImage(bool has)
{
    m_hasImage = has;
    updateEnabledStates();
}

void ImageViewerToolBar::setCanSwitchImage(bool can)
{
    m_canSwitchImage = can;
    updateEnabledStates();
}

void ImageViewerToolBar::setCanCopyText(bool can)
{
    m_canCopyText = can;
    updateEnabledStates();
}

void ImageViewerToolBar::setReadOnlyImage(bool readOnly)
{
    m_readOnlyImage = readOnly;
    updateEnabledStates();
}

void ImageViewerToolBar::setEditingEnabled(bool enabled, const QString &reason)
{
    // From this call on, updateEnabledStates follows the value given here instead of deriving it
    // from the read-only flag.
    m_editingDecided = true;
    m_editingEnabled = enabled;
    updateEnabledStates();
    // A reason takes the place of the normal tooltip, and also of the entry's text in the overflow
    // menu, which is copied from the tooltip.
    if (m_editButton)
        m_editButton->setToolTip(reason.isEmpty() ? toolTipText(QStringLiteral("editImage")) : reason);
}

void ImageViewerToolBar::setOcrFeaturesEnabled(bool enabled)
{
    m_ocrFeaturesEnabled = enabled;
    updateEnabledStates();
}

void ImageViewerToolBar::setFitToWindowMode(bool fit)
{
    // Stored even when there is no button to update, because setLanguage passes it in again to
    // restore the tooltip.
    m_fitToWindow = fit;
    if (!m_viewModeButton)
        return;
    // The button shows what a click would lead to, not the present state: while the picture is
    // fitted it offers 1:1, and otherwise it offers fitting.
    m_viewModeButton->setSvg(fit ? QStringLiteral(":/icons/mac_actual.svg") : QStringLiteral(":/icons/mac_fit.svg"));
    m_viewModeButton->setIconSize(QSize(22, 22));
    m_viewModeButton->setToolTip(fit ? tr("Switch to 1:1") : tr("Fit to window"));
}

void ImageViewerToolBar::setTranslationActive(bool active)
{
    if (!m_translateButton)
        return;
    // setChecked does not emit clicked, so updating the state from outside does not send
    // translateRequested back.
    m_translateButton->setChecked(active);
    m_translateButton->setSvg(QStringLiteral(":/icons/mac_translate.svg"),
                              active ? viewer_theme::accentStorage().name() : QString());
}

void ImageViewerToolBar::setExtractTextActive(bool active)
{
    if (!m_extractTextButton)
        return;
    // Works like setTranslationActive, but the active drawing gets a fixed green and does not
    // follow the accent colour.
    m_extractTextButton->setChecked(active);
    m_extractTextButton->setSvg(QStringLiteral(":/icons/mac_ocr.svg"), active ? QStringLiteral("#429d69") : QString());
}

// Used by both setVideoMode and setLanguage, so a language change during a video keeps the video
// wording.
QString ImageViewerToolBar::saveToolTip() const
{
    return m_videoMode ? tr("Save video as") : toolTipText(QStringLiteral("saveImage"));
}

void ImageViewerToolBar::setVideoMode(bool video)
{
    // Has to come first, as the tooltip, the size hint and the choice of buttons below all read
    // it.
    m_videoMode = video;
    updateEnabledStates();
    if (m_saveButton)
        m_saveButton->setToolTip(saveToolTip());
    // The preferred width changes with the mode, from 519 to 213 px, so the parent layout has to
    // ask again. The direct updateOverflow call covers the case where the width stays the same and
    // no resize event follows.
    updateGeometry();
    updateOverflow();
}

// Looks every text up again, so the translator for the new language has to be installed before
// this call.
void ImageViewerToolBar::setLanguage(const QString &language)
{
    m_language = language;
    const std::pair<QToolButton *, QString> toolTips[] = {
        {m_deleteButton, tr("Delete file")},
        {m_openButton, toolTipText(QStringLiteral("openFileOrFolder"))},
        {m_previousButton, toolTipText(QStringLiteral("previous"))},
        {m_nextButton, toolTipText(QStringLiteral("next"))},
        {m_thumbnailsButton, toolTipText(QStringLiteral("thumbnails"))},
        {m_zoomOutButton, toolTipText(QStringLiteral("zoomOut"))},
        {m_zoomInButton, toolTipText(QStringLiteral("zoomIn"))},
        {m_viewModeButton, toolTipText(QStringLiteral("actualSize"))},
        {m_rotateLeftButton, toolTipText(QStringLiteral("rotateLeft"))},
        {m_rotateRightButton, toolTipText(QStringLiteral("rotateRight"))},
        {m_extractTextButton, toolTipText(QStringLiteral("extractText"))},
        {m_translateButton, toolTipText(QStringLiteral("translateImage"))},
        {m_saveButton, saveToolTip()},
        {m_copyTextButton, toolTipText(QStringLiteral("copyText"))},
        {m_editButton, toolTipText(QStringLiteral("editImage"))},
        {m_settingsButton, toolTipText(QStringLiteral("settings"))},
        {m_overflowButton, toolTipText(QStringLiteral("more"))},
    };
    for (const auto &entry : toolTips) {
        if (entry.first)
            entry.first->setToolTip(entry.second);
    }
    // Runs after the loop because the loop gave the view mode button its general text; this puts
    // back the one that matches the current mode.
    setFitToWindowMode(m_fitToWindow);
}

bool ImageViewerToolBar::hiddenInCurrentMode(const QToolButton *button) const
{
    if (!m_videoMode)
        return false;
    // These tools work on still images. In video mode previous, next, thumbnails, save and delete
    // remain.
    return button == m_zoomOutButton || button == m_zoomInButton || button == m_viewModeButton
        || button == m_rotateLeftButton || button == m_editButton || button == m_translateButton
        || button == m_extractTextButton;
}

// Flattens the groups from left to right. updateOverflow and requiredWidth treat a position in
// this list as the place on the bar, so the order matters.
QVector<QToolButton *> ImageViewerToolBar::availableButtons() const
{
    QVector<QToolButton *> buttons;
    for (const QVector<QToolButton *> &group : m_groups) {
        for (QToolButton *button : group) {
            if (!hiddenInCurrentMode(button))
                buttons.append(button);
        }
    }
    return buttons;
}

int ImageViewerToolBar::groupIndex(const QToolButton *button) const
{
    for (int i = 0; i < m_groups.size(); ++i) {
        // The cast only satisfies the element type of the list; the button is compared and not
        // modified. A button outside all groups gives -1.
        if (m_groups.at(i).contains(const_cast<QToolButton *>(button)))
            return i;
    }
    return -1;
}

// Width of the first count buttons, with a separator at each change of group and room for the
// overflow button if some are left out. All twelve image buttons take 12 * 40 + 3 * 13 = 519 px.
// Showing eleven takes 440 + 39 + 53 = 532, more than showing all, so at 518 px the bar goes
// straight to ten, which need 492.
int ImageViewerToolBar::requiredWidth(const QVector<QToolButton *> &buttons, int count) const
{
    int width = 0;
    int previousGroup = -1;
    for (int i = 0; i < count && i < buttons.size(); ++i) {
        const int group = groupIndex(buttons.at(i));
        if (i > 0 && previousGroup >= 0 && group != previousGroup)
            width += kSeparatorWidth;
        width += buttons.at(i)->minimumWidth();
        previousGroup = group;
    }
    if (count < buttons.size()) {
        width += m_overflowButton->minimumWidth();
        // With no button shown there is nothing to separate the overflow button from, so only its
        // own width counts.
        if (count > 0)
            width += kSeparatorWidth;
    }
    return width;
}

void ImageViewerToolBar::updateOverflow()
{
    if (m_groups.isEmpty())
        return;
    const QVector<QToolButton *> available = availableButtons();
    int shown = 0;
    bool fits = false;
    // Counts down from all buttons, so the first match is the largest number that fits. If not
    // even one fits beside the overflow button, shown stays 0 and every button goes to the menu.
    for (int n = available.size(); n >= 1; --n) {
        if (requiredWidth(available, n) <= width()) {
            shown = n;
            fits = true;
            break;
        }
    }
    m_overflowButtons = available.mid(shown);

    for (const QVector<QToolButton *> &group : qAsConst(m_groups)) {
        for (QToolButton *button : group) {
            const int index = available.indexOf(button);
            // A button hidden by the current mode has index -1 and disappears from the bar; as it
            // is not in the available list, it does not reach the menu either.
            button->setVisible(index >= 0 && index < shown);
        }
    }
    m_overflowButton->setVisible(!m_overflowButtons.isEmpty());
    // fits is false when no button is left on the bar, and then the separator would stand alone at
    // the left edge.
    m_overflowSeparator->setVisible(!m_overflowButtons.isEmpty() && fits);

    bool earlierShown = false;
    for (int i = 0; i < m_groups.size(); ++i) {
        bool groupShown = false;
        // isHidden reports the explicit setting made above. isVisible would be false for every
        // button until the bar itself is on screen.
        for (QToolButton *button : m_groups.at(i))
            groupShown = groupShown || !button->isHidden();
        // A separator needs a visible group on its right and any visible one further left. In
        // video mode groups 1 and 2 are empty, so only the separator before group 3 shows,
        // matching the single one requiredWidth counts.
        if (i > 0)
            m_groupSeparators.at(i - 1)->setVisible(groupShown && earlierShown);
        earlierShown = earlierShown || groupShown;
    }
}

void ImageViewerToolBar::populateOverflowMenu()
{
    // Removes the entries of the previous opening; the menu owns its actions, so they are deleted
    // along with their connections.
    m_overflowMenu->clear();
    int previousGroup = -1;
    for (QToolButton *button : qAsConst(m_overflowButtons)) {
        const int group = groupIndex(button);
        if (previousGroup >= 0 && previousGroup != group)
            m_overflowMenu->addSeparator();
        previousGroup = group;

        // The groups hold plain QToolButton pointers, while the drawing's path belongs to
        // SvgToolButton; another kind of button would pass an empty path.
        const auto *svgButton = dynamic_cast<SvgToolButton *>(button);
        const QString path = svgButton ? svgButton->svgPath() : QString();
        const QIcon icon = button->isChecked() ? checkedMenuIcon(path) : viewerMenuIcon(path);
        QAction *action = m_overflowMenu->addAction(icon, button->toolTip());
        action->setEnabled(button->isEnabled());
        // Clicking the real button toggles a checkable one and emits its usual signal, so the menu
        // needs no handlers of its own.
        connect(action, &QAction::triggered, button, &QToolButton::click);
    }
    // Read at every opening, so a changed accent colour appears the next time the menu is shown.
    const QColor accent = viewer_theme::accentStorage();
    QString sheet = kMenuStyle.arg(accent.red()).arg(accent.green()).arg(accent.blue());
    // Without see-through windows the rounded corners would show black: the panel stays square.
    if (!m_overflowMenu->testAttribute(Qt::WA_TranslucentBackground))
        sheet.replace(QLatin1String("border-radius: 8px;"), QLatin1String("border-radius: 0px;"));
    viewer_theme::applyStyle(m_overflowMenu, sheet);
}

QSize ImageViewerToolBar::sizeHint() const
{
    if (m_groups.isEmpty())
        return QWidget::sizeHint();
    const QVector<QToolButton *> available = availableButtons();
    // Asks for room for every button of the current mode, so the overflow button is not part of
    // this width.
    return QSize(requiredWidth(available, available.size()), height());
}

QSize ImageViewerToolBar::minimumSizeHint() const
{
    if (m_groups.isEmpty())
        return QWidget::minimumSizeHint();
    // The bar can be squeezed down to the overflow button alone, from which every available button
    // can still be reached.
    return QSize(m_overflowButton->minimumWidth(), height());
}

void ImageViewerToolBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // width() already holds the new value when the event arrives, so the split between bar and
    // menu is computed for the present size.
    updateOverflow();
}
