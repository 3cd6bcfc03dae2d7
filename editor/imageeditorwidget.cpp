// The editor page's widgets: toolbar, option bar, crop bar and text box; their theme and texts.

#include "editor/imageeditorwidget.h"

#include "app/viewertheme.h"
#include "editor/imageeditorinternal.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

using namespace image_editor;

namespace {

// Builds the editor's tool strip, option bar, crop bar and text box, and keeps their icons,
// colours, texts and positions current. The constructor creates the widgets first, because
// applyTheme, retranslateUi and updateOptions reach into them without checking that they exist.
// Buttons are kept in lists whose index carries the meaning: a tool, a size level, an aspect
// choice or an action. A change of theme or language ends in updateOptions, which derives checked
// states and widths again from m_tool, the sizes and m_color, and then lets positionOptions centre
// the bar under the active tool's button.
const char kIconBodyProperty[] = "editorIconBody";

const char kRectangleBody[] = "<rect x='4' y='4' width='16' height='16' rx='0.5'/>";
const char kEllipseBody[] = "<circle cx='12' cy='12' r='9'/>";
const char kArrowBody[] = "<path d='M5 19 19 5M9 5h10v10'/>";
const char kPenBody[] = "<path d='m4 20 2-6L18 2l4 4-12 12zM15 5l4 4'/>";
const char kMosaicBody[] = "<rect x='4' y='4' width='16' height='16'/><path d='M7 7h3v3H7zM13 7h3v3h-3zM10 10h3v3h-3zM7 "
                           "13h3v3H7zM13 13h3v3h-3z' fill='#aaaaaa' stroke='none'/>";
const char kTextBody[] = "<rect x='4' y='4' width='16' height='16' rx='1'/><path d='M8 8h8m-4 0v9'/>";
const char kCropBody[] = "<path d='M6 3v15h15M3 6h15v15'/>";
const char kUndoBody[] = "<path d='m9 5-4 4 4 4M5 9h10a5 5 0 0 1 0 10H5'/>";
const char kSaveAsBody[] = "<path d='M7 6H5v14h14V6h-2M12 2v13m-4-4 4 4 4-4'/>";
const char kCopyBody[] = "<rect x='8' y='8' width='12' height='12' rx='1'/><path d='M16 8V4H4v12h4'/>";
// A frame with the corners of a picture fitted inside it; unlike the Text tool's letter in a box.
const char kFitBody[] = "<rect x='3' y='5' width='18' height='14' rx='1'/><path d='M7 11V9h2M17 11V9h-2M7 13v2h2M17 13v2h-2'/>";

// The stroke colour #aaaaaa is also the text makeEditorIcon searches for to make the checked icon,
// so changing it here alone would leave checked tools grey. The mosaic body uses it as a fill for
// the same reason.
const char kSvgStart[] = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='#aaaaaa' "
                         "stroke-width='1.4' stroke-linecap='round' stroke-linejoin='round'>";

const char kToolbarSheet[] = "QWidget#imageEditorToolbar { background: transparent; } QToolButton { background: "
                             "transparent; border: none; border-radius: 4px; padding: 0; } QToolButton:hover { "
                             "background: #48484a; } QToolButton:checked { background: transparent; }";
// applyTheme fills the markers: %1 is the accent, %2 the text colour on it, %3 the hover colour.
const char kDoneSheet[] = "QPushButton { background: %1; color: %2; border: none; border-radius: 6px; font-size: 14px; } "
                          "QPushButton:hover { background: %3; }";
const char kOptionsSheet[] = "QWidget#imageEditorOptions { background: #212121; border-radius: 4px; } QToolButton { "
                             "background: transparent; color: #777777; border: none; padding: 0; font-size: 14px; } "
                             "QToolButton:hover { background: #323232; } QToolButton:checked { color: %1; } "
                             "QToolButton#editorColor:checked { background: #393939; border-radius: 3px; }";
const char kCropBarSheet[] = "QWidget#imageEditorCropBar { background: #212121; border-radius: 6px; } QToolButton { "
                             "background: transparent; color: #999999; border: none; padding: 0 8px; font-size: 13px; "
                             "} QToolButton:hover { background: #323232; } QToolButton:checked { color: %1; } QLabel { "
                             "color: #cccccc; font-size: 13px; } QPushButton { background: transparent; color: #eeeeee; "
                             "border: none; border-radius: 4px; padding: 4px 10px; font-size: 14px; } "
                             "QPushButton:hover { background: #323232; }";
const char kApplySheet[] = "QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 4px "
                           "14px; font-size: 14px; } QPushButton:hover { background: %3; }";

// Draws 48 by 48 device pixels at ratio 2, which makes a 24 by 24 icon in logical units. The
// painter works in those units, so the 24-unit view box maps one to one.
QPixmap renderIcon(const QByteArray &svg)
{
    QPixmap pixmap(48, 48);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined, so it is cleared before the strokes are drawn.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, 24, 24));
    return pixmap;
}

QLabel *divider(QWidget *parent, int height, const char *color)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(1, height);
    viewer_theme::applyStyle(label, QStringLiteral("background: %1;").arg(QLatin1String(color)));
    return label;
}

// Derives the sheet of the widget and of every descendant again from its stored dark sheet.
void reapplySheets(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren returns descendants without the root itself, so the root is added by hand.
    widgets.prepend(root);
    for (QWidget *widget : qAsConst(widgets)) {
        const QVariant dark = widget->property("orvexDarkStyle");
        // Widgets without a stored sheet have no such property and are left as they are.
        if (dark.isValid())
            viewer_theme::applyStyle(widget, dark.toString());
    }
}

QToolButton *barButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, so the page goes on receiving Space and the
    // text box keeps its cursor.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ImageEditorWidget::ImageEditorWidget(QWidget *parent)
    : QWidget(parent)
    , m_color(initialColor())
{
    setObjectName(QStringLiteral("imageEditorCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive just while a button is down, and the cursor could not
    // change on hover.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);

    buildToolbar();
    buildOptions();

    m_textInput = new QPlainTextEdit(this);
    m_textInput->setObjectName(QStringLiteral("imageEditorTextInput"));
    m_textInput->setFrameShape(QFrame::NoFrame);
    m_textInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewer_theme::applyStyle(m_textInput, QLatin1String(kTextInputSheet));
    m_textInput->document()->setDocumentMargin(2);
    m_textInput->hide();
    // The filter sees a key before the text box does, so textInputKey can use it up.
    m_textInput->installEventFilter(this);
    // Each edit places the box again, as wheel zoom, panning and page resizing do too.
    connect(m_textInput, &QPlainTextEdit::textChanged, this, &ImageEditorWidget::positionTextInput);

    // The crop bar has to exist before applyTheme and retranslateUi, which use m_cropBar and its
    // aspect buttons.
    buildCropBar();

    applyTheme();
    retranslateUi();
    setTool(Rectangle);
    updateOptions();
    update();
}

ImageEditorWidget::~ImageEditorWidget() = default;

void ImageEditorWidget::buildToolbar()
{
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("imageEditorToolbar"));
    m_toolbar->setCursor(Qt::ArrowCursor);
    m_toolbar->setFixedHeight(40);
    // The options bar hangs below a toolbar button, so eventFilter watches the toolbar for moves,
    // resizes and shows.
    m_toolbar->installEventFilter(this);
    // The window shows it in its title bar while editing.
    m_toolbar->hide();
    auto *layout = new QHBoxLayout(m_toolbar);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(0);

    // The order has to match the Tool enum, as the loop index is cast to a Tool: index 3 draws the
    // pen and selects Pen.
    const char *bodies[] = {kRectangleBody, kEllipseBody, kArrowBody, kPenBody, kMosaicBody, kTextBody, kCropBody};
    for (int i = 0; i < 7; ++i) {
        QToolButton *button = barButton(m_toolbar);
        // The body is kept on the button so that applyTheme can draw the icon again when the
        // accent changes.
        button->setProperty(kIconBodyProperty, QString::fromLatin1(bodies[i]));
        button->setIcon(makeEditorIcon(QString::fromLatin1(bodies[i])));
        button->setIconSize(QSize(22, 22));
        button->setFixedSize(36, 36);
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, i] { setTool(Tool(i)); });
        layout->addWidget(button);
        m_toolButtons << button;
    }
    layout->addSpacing(6);
    layout->addWidget(divider(m_toolbar, 18, "#505052"));
    layout->addSpacing(6);

    // The calls run in the order undo, save as, copy, fit. retranslateUi assigns its texts by that
    // position, so a new action needs its text at the same index there.
    m_undoButton = makeActionButton(QString::fromLatin1(kUndoBody), QString());
    connect(m_undoButton, &QToolButton::clicked, this, &ImageEditorWidget::undo);
    connect(makeActionButton(QString::fromLatin1(kSaveAsBody), QString()), &QToolButton::clicked, this,
            &ImageEditorWidget::saveAs);
    connect(makeActionButton(QString::fromLatin1(kCopyBody), QString()), &QToolButton::clicked, this,
            &ImageEditorWidget::copyImage);
    connect(makeActionButton(QString::fromLatin1(kFitBody), QString()), &QToolButton::clicked, this,
            &ImageEditorWidget::resetView);
    m_undoButton->setEnabled(false);

    layout->addStretch();
    auto *done = new QPushButton(m_toolbar);
    done->setObjectName(QStringLiteral("editorDoneButton"));
    done->setCursor(Qt::PointingHandCursor);
    done->setFixedSize(51, 24);
    connect(done, &QPushButton::clicked, this, &ImageEditorWidget::finish);
    layout->addWidget(done);
    viewer_theme::applyStyle(m_toolbar, QLatin1String(kToolbarSheet));
}

void ImageEditorWidget::buildOptions()
{
    m_options = new QWidget(this);
    m_options->setObjectName(QStringLiteral("imageEditorOptions"));
    m_options->setCursor(Qt::ArrowCursor);
    // A plain QWidget paints its style-sheet background only with this attribute.
    m_options->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(m_options);
    layout->setContentsMargins(12, 4, 6, 4);
    layout->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        QToolButton *button = barButton(m_options);
        button->setFixedSize(28, 28);
        button->setCheckable(true);
        // The index is the size level: 0 Small, 1 Medium, 2 Large, the same order as the names in
        // retranslateUi.
        connect(button, &QToolButton::clicked, this, [this, i] { changeSize(i); });
        layout->addWidget(button);
        m_sizeButtons << button;
    }

    m_colorRow = new QWidget(m_options);
    auto *row = new QHBoxLayout(m_colorRow);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(divider(m_colorRow, 16, "#414141"));
    row->addSpacing(9);
    for (const QString &name : colorPresets()) {
        QToolButton *button = barButton(m_colorRow);
        button->setObjectName(QStringLiteral("editorColor"));
        button->setFixedSize(28, 28);
        button->setCheckable(true);
        // The tooltip is also data: updateOptions parses it back into a colour to find the checked
        // swatch, so it must stay a colour name and not be translated.
        button->setToolTip(name);
        QPixmap swatch(16, 16);
        swatch.fill(QColor(name));
        button->setIcon(QIcon(swatch));
        button->setIconSize(QSize(16, 16));
        const QColor color(name);
        connect(button, &QToolButton::clicked, this, [this, color] { changeColor(color); });
        row->addWidget(button);
        m_colorButtons << button;
    }
    layout->addWidget(m_colorRow);
}

void ImageEditorWidget::buildCropBar()
{
    m_cropBar = new QWidget(this);
    m_cropBar->setObjectName(QStringLiteral("imageEditorCropBar"));
    m_cropBar->setCursor(Qt::ArrowCursor);
    m_cropBar->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(m_cropBar);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(2);
    // The first two texts depend on the language and are set by retranslateUi. The position is
    // what setCropAspect receives, so reordering the entries changes what the buttons select.
    const char *ratios[] = {"", "", "1:1", "3:2", "4:3", "16:9", "9:16"};
    for (int i = 0; i < 7; ++i) {
        QToolButton *button = barButton(m_cropBar);
        button->setCheckable(true);
        button->setFixedHeight(28);
        button->setText(QString::fromLatin1(ratios[i]));
        connect(button, &QToolButton::clicked, this, [this, i] { setCropAspect(i); });
        layout->addWidget(button);
        m_cropAspectButtons << button;
    }
    layout->addSpacing(6);
    m_cropSizeLabel = new QLabel(m_cropBar);
    m_cropSizeLabel->setObjectName(QStringLiteral("cropSizeLabel"));
    m_cropSizeLabel->setAlignment(Qt::AlignCenter);
    // The minimum holds the bar's width steady while the size text changes, as long as that text
    // needs no more than 96 pixels.
    m_cropSizeLabel->setMinimumWidth(96);
    layout->addWidget(m_cropSizeLabel);
    layout->addSpacing(6);
    auto *cancel = new QPushButton(m_cropBar);
    cancel->setObjectName(QStringLiteral("cropCancelButton"));
    auto *apply = new QPushButton(m_cropBar);
    apply->setObjectName(QStringLiteral("cropApplyButton"));
    for (QPushButton *button : {cancel, apply}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
    }
    connect(cancel, &QPushButton::clicked, this, &ImageEditorWidget::cancelCrop);
    connect(apply, &QPushButton::clicked, this, &ImageEditorWidget::applyCrop);
    m_cropBar->hide();
}

// Puts two renderings into one icon: grey for the unchecked state and accent for the checked one.
// Qt picks between them, so checking a tool needs no new icon.
QIcon ImageEditorWidget::makeEditorIcon(const QString &body) const
{
    QByteArray svg = QByteArray(kSvgStart) + body.toUtf8() + QByteArrayLiteral("</svg>");
    QIcon icon;
    icon.addPixmap(renderIcon(svg), QIcon::Normal, QIcon::Off);
    // Replaces every occurrence, in the opening tag's stroke and in fills within the body alike.
    svg.replace("#aaaaaa", viewer_theme::accentStorage().name(QColor::HexRgb).toLatin1());
    icon.addPixmap(renderIcon(svg), QIcon::Normal, QIcon::On);
    return icon;
}

// Appends the button both to the toolbar's layout and to m_actionButtons, so the layout must be
// set before the first call and the order of calls fixes both positions.
QToolButton *ImageEditorWidget::makeActionButton(const QString &body, const QString &toolTip)
{
    QToolButton *button = new QToolButton(m_toolbar);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(makeEditorIcon(body));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    m_actionButtons << button;
    m_toolbar->layout()->addWidget(button);
    return button;
}

// Brings accent-coloured parts up to date, then the sheets that stay the same for each accent.
// Action buttons are left out of the icon loop: they are not checkable, so their accent rendering
// would not be shown.
void ImageEditorWidget::applyTheme()
{
    const QColor accent = viewer_theme::accentStorage();
    const QString accentName = accent.name(QColor::HexRgb);
    const QString foreground = viewer_theme::foreground(accent);
    const QString hover = accent.lighter(110).name(QColor::HexRgb);

    for (QToolButton *button : qAsConst(m_toolButtons))
        button->setIcon(makeEditorIcon(button->property(kIconBodyProperty).toString()));
    if (auto *done = m_toolbar->findChild<QPushButton *>(QStringLiteral("editorDoneButton")))
        viewer_theme::applyStyle(done, QString::fromLatin1(kDoneSheet).arg(accentName, foreground, hover));
    viewer_theme::applyStyle(m_options, QString::fromLatin1(kOptionsSheet).arg(accentName));
    viewer_theme::applyStyle(m_cropBar, QString::fromLatin1(kCropBarSheet).arg(accentName));
    if (auto *apply = m_cropBar->findChild<QPushButton *>(QStringLiteral("cropApplyButton")))
        viewer_theme::applyStyle(apply, QString::fromLatin1(kApplySheet).arg(accentName, foreground, hover));
    // The fixed sheets follow a change of theme mode too, also once the toolbar lives in the title bar.
    reapplySheets(this);
    reapplySheets(m_toolbar);
    // New sheets can change the font metrics, so the bar's widths and position are worked out
    // again.
    updateOptions();
    positionCropBar();
    update();
}

void ImageEditorWidget::retranslateUi()
{
    const QString toolNames[] = {tr("Rectangle"), tr("Ellipse"), tr("Arrow"), tr("Pen"),
                                 tr("Mosaic"),    tr("Text"),    tr("Crop")};
    // The names stand in Tool order, one for each entry of m_toolButtons; a tool added to the
    // toolbar needs a name here or the index runs past the array.
    for (int i = 0; i < m_toolButtons.size(); ++i) {
        m_toolButtons.at(i)->setToolTip(toolNames[i]);
        m_toolButtons.at(i)->setAccessibleName(toolNames[i]);
    }
    // The key as this desktop writes it, in the UI language ("Ctrl+Z", "Strg+Z", "⌘Z"): Qt's own catalogue,
    // loaded beside ours, translates the key names.
    QKeySequence undoKey(QKeySequence::Undo);
    // A platform may define no standard undo key; the tooltip then names Ctrl+Z instead of ending
    // in nothing.
    if (undoKey.isEmpty())
        undoKey = QKeySequence(Qt::CTRL | Qt::Key_Z);
    const QString undoText =
        tr("Undo · %1", "%1 is the undo key, such as Ctrl+Z").arg(undoKey.toString(QKeySequence::NativeText));
    const QString actions[] = {undoText, tr("Save edited image as"), tr("Copy edited image"),
                               tr("Fit to window · Scroll to zoom, Space or middle button to pan")};
    for (int i = 0; i < m_actionButtons.size(); ++i) {
        m_actionButtons.at(i)->setToolTip(actions[i]);
        m_actionButtons.at(i)->setAccessibleName(actions[i]);
    }
    const QString sizes[] = {tr("Small"), tr("Medium"), tr("Large")};
    for (int i = 0; i < m_sizeButtons.size(); ++i)
        m_sizeButtons.at(i)->setText(sizes[i]);
    if (auto *done = m_toolbar->findChild<QPushButton *>(QStringLiteral("editorDoneButton"))) {
        done->setText(tr("Done"));
        // Polishing applies the sheet's 14px font first; otherwise the text could be measured in
        // the default font.
        done->ensurePolished();
        // Adds 20 pixels around the text and never goes below 51, the width set in buildToolbar: a
        // text 25 wide gives 51, one 45 wide gives 65.
        done->setFixedWidth(qMax(done->fontMetrics().horizontalAdvance(done->text()), 31) + 20);
    }
    // The remaining aspect buttons show plain ratios, which read the same in each language.
    m_cropAspectButtons.at(0)->setText(tr("Free"));
    m_cropAspectButtons.at(1)->setText(tr("Original"));
    if (auto *cancel = m_cropBar->findChild<QPushButton *>(QStringLiteral("cropCancelButton")))
        cancel->setText(tr("Cancel"));
    if (auto *apply = m_cropBar->findChild<QPushButton *>(QStringLiteral("cropApplyButton")))
        apply->setText(tr("Apply"));
    // The size names have just changed length, so the options bar has to be measured again.
    updateOptions();
    positionCropBar();
}

// Text takes its level from the font height, every other tool from the line width, so the two
// sizes are remembered separately.
int ImageEditorWidget::sizeLevel() const
{
    return m_tool == Text ? textLevel(m_fontPixelSize) : strokeLevel(m_lineWidth);
}

// Makes the toolbar and options bar show the current tool, size and colour. It can be called at
// any time after construction of both bars, since setChecked does not emit clicked and so starts
// no tool, size or colour change.
void ImageEditorWidget::updateOptions()
{
    // A click toggles a checkable button by itself, so clicking the active tool would uncheck it;
    // setting each state from m_tool restores it.
    for (int i = 0; i < m_toolButtons.size(); ++i)
        m_toolButtons.at(i)->setChecked(i == m_tool);
    const int level = sizeLevel();
    for (int i = 0; i < m_sizeButtons.size(); ++i)
        m_sizeButtons.at(i)->setChecked(i == level);
    // The match is exact: when m_color is none of the presets, no swatch is checked.
    for (QToolButton *button : qAsConst(m_colorButtons))
        button->setChecked(QColor(button->toolTip()) == m_color);

    m_options->setVisible(m_tool != Crop);
    // A mosaic is built from the picture's own pixels, so a colour choice has no use there.
    m_colorRow->setVisible(m_tool != Mosaic);

    // Starts with the layout's side margins, 12 left and 6 right; the spacing between items is 0.
    int width = 18;
    for (QToolButton *button : qAsConst(m_sizeButtons)) {
        button->ensurePolished();
        const int advance = button->fontMetrics().horizontalAdvance(button->text());
        // Short names keep a 28 pixel button, longer ones get 12 pixels of padding: an advance of
        // 16 gives 28, one of 30 gives 42.
        button->setFixedWidth(advance < 17 ? 28 : advance + 12);
        width += button->width();
    }
    // The row may not have been laid out since it was shown, so its size hint is used instead of
    // its current width.
    if (m_tool != Mosaic)
        width += m_colorRow->sizeHint().width();
    // The height is the 28 pixel buttons plus margins of 4 above and below. The width has to be
    // fixed before positionOptions, which centres by it.
    m_options->setFixedSize(width, 36);
    positionOptions();
    m_options->raise();
}

// Centres the options bar under the active tool's button and keeps it within the page's width.
void ImageEditorWidget::positionOptions()
{
    // value gives null for an index outside the list, where at would be an error.
    QToolButton *button = m_toolButtons.value(m_tool);
    if (!button)
        return;
    const QPoint bottomMiddle(button->width() / 2, button->height());
    // Goes through screen coordinates because the toolbar may sit in the window's title bar,
    // outside this widget's children.
    const QPoint onPage = mapFromGlobal(button->mapToGlobal(bottomMiddle));
    const int barWidth = m_options->width();
    // On a page 800 wide, a 300 wide bar under a button at 700 would start at 550 and is held at
    // 500; under one at 100 it starts at 0, not -50. The inner qMax keeps the upper bound from
    // turning negative when the page is narrower than the bar.
    const int x = qBound(0, onPage.x() - barWidth / 2, qMax(0, width() - barWidth));
    m_options->move(x, 1);
}
