/*
 * Builds the association page from a fixed header, a scrolling table with one row widget per
 * extension, a button row and a status line. The rows are kept in m_rows, and later updates of
 * texts, column widths, colours and enabled state all walk that map. The constructor has to create
 * the rows before it applies the theme and the language, because both reach into them. User input
 * leaves through signals: row and section ticks, change links and page buttons each call a handler
 * of the page. m_guideMode and m_installed turn the same page into the installation guide and
 * decide whether associations may be changed.
 */
#include "associations/fileassociationsettings.h"

#include "associations/launchservices.h"
#include "app/elidedlabel.h"
#include "app/fittingbuttonrow.h"
#include "app/viewertheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// Construction, texts and styling of the association page; the changes it starts are in
// fileassociationchanges.cpp, its two dialogs in fileassociationdialogs.cpp.

namespace {

// Set on the page and inherited by its children, so the rules find their widgets by object name;
// renaming a widget silently drops its styling. The only placeholder is the accent, used for
// hovered links.
const char PageSheet[] =
    "QScrollArea#fileAssociationScroll { background: transparent; border: 0; }"
    "QWidget#associationTableHeader { background: transparent; }"
    "QLabel#associationHeaderLabel { color: #9aa3ad; font-size: 12px; font-weight: 600; background: transparent; }"
    "QWidget#associationRow:hover { background: rgba(128,128,128,0.08); border-radius: 6px; }"
    "QLabel#associationMeta { color: #9aa3ad; }"
    "QLabel#associationApp { color: #eeeeee; }"
    "QPushButton#associationChip { background: rgba(224,166,63,0.16); color: #e8b34b; border: 0; border-radius: 10px; "
    "padding: 3px 10px; }"
    "QPushButton#associationLink { border: 0; background: transparent; color: #6cb2f5; padding: 2px 4px; "
    "text-align: left; }"
    "QPushButton#associationLink:hover { color: %1; }"
    "QWidget#associationReason { background: rgba(224,166,63,0.08); border: 1px solid rgba(224,166,63,0.35); "
    "border-radius: 6px; }"
    "QLabel#associationReasonText { color: #e2cda0; }"
    "QWidget#associationSeparator { background: #414141; }";

const char SecondarySheet[] =
    "QPushButton { background: #292929; color: #eeeeee; border: 1px solid #454545; border-radius: 6px; "
    "min-height: 34px; padding: 0 16px; }"
    "QPushButton:hover { background: #383838; }";

// Filled with accent, text colour and hover colour in that order; %2 stands before %1 in the text.
const char PrimarySheet[] =
    "QPushButton { border: 0; border-radius: 6px; color: %2; min-height: 34px; min-width: 118px; padding: 0 14px; "
    "background: %1; }"
    "QPushButton:hover { background: %3; }"
    "QPushButton:disabled { background: #303030; color: #aaaaaa; }";

QWidget *separator(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("associationSeparator"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedHeight(1);
    return line;
}

// A flat button that looks like a link or chip. It is created without text: updateRowTexts
// supplies that, so a language change needs no new widgets.
QPushButton *rowButton(QWidget *parent, const char *objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFlat(true);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Also made without text or colours. setLanguage and applyTheme supply them, which is why both run
// in the constructor.
QPushButton *pageButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("settingsSecondaryButton"));
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}

} // namespace

// One format: a line with tick, type, application, chip and change link, and below it a panel that
// explains a problem. The row handles only the chip itself; the page connects the other controls
// in buildSection and writes the row's texts, widths and states directly.
FileAssociationRow::FileAssociationRow(const QString &extension, QWidget *parent)
    : QWidget(parent),
      m_extension(extension)
{
    setObjectName(QStringLiteral("associationRow"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the row's hover fill would not show.
    setAttribute(Qt::WA_StyledBackground);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QWidget(this);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(10, 7, 10, 7);
    topLayout->setSpacing(10);
    // The widths 96 here and 150 for the type repeat those of the table header. They are starting
    // values that fitColumnsToTexts may raise.
    m_check = new QCheckBox(QLatin1Char('.') + extension, top);
    m_check->setObjectName(QStringLiteral("associationCheck"));
    m_check->setFixedWidth(96);
    m_metaLabel = new QLabel(association_actions::friendlyName(extension), top);
    m_metaLabel->setObjectName(QStringLiteral("associationMeta"));
    m_metaLabel->setFixedWidth(150);
    // An application's name can be of any length ("ImageMagick (color depth=q16)"): it is cut short, whole
    // in its tooltip, so the row's "Change ›" stays in view.
    m_appLabel = new ElidedLabel(top);
    m_appLabel->setObjectName(QStringLiteral("associationApp"));
    m_chip = rowButton(top, "associationChip");
    m_chip->hide();
    m_changeButton = rowButton(top, "associationLink");
    topLayout->addWidget(m_check);
    topLayout->addWidget(m_metaLabel);
    // The only stretching item: it takes the width the others leave, so a long application name is
    // shortened before the change link is pushed out.
    topLayout->addWidget(m_appLabel, 1);
    topLayout->addWidget(m_chip);
    topLayout->addWidget(m_changeButton);
    column->addWidget(top);

    auto *reasonLine = new QWidget(this);
    auto *reasonLayout = new QHBoxLayout(reasonLine);
    // The left margin of 106 is the top line's margin of 10 plus the tick column's 96, so at the
    // designed width the panel begins where that column ends.
    reasonLayout->setContentsMargins(106, 0, 10, 8);
    reasonLayout->setSpacing(0);
    m_reasonPanel = new QWidget(reasonLine);
    m_reasonPanel->setObjectName(QStringLiteral("associationReason"));
    m_reasonPanel->setAttribute(Qt::WA_StyledBackground);
    auto *panelLayout = new QVBoxLayout(m_reasonPanel);
    panelLayout->setContentsMargins(12, 9, 12, 9);
    panelLayout->setSpacing(6);
    m_reasonText = new QLabel(m_reasonPanel);
    m_reasonText->setObjectName(QStringLiteral("associationReasonText"));
    m_reasonText->setWordWrap(true);
    panelLayout->addWidget(m_reasonText);
    auto *links = new QHBoxLayout;
    links->setSpacing(16);
    m_systemSettingsLink = rowButton(m_reasonPanel, "associationLink");
    m_systemSettingsLink->hide();
    m_openWithLink = rowButton(m_reasonPanel, "associationLink");
    links->addWidget(m_systemSettingsLink);
    links->addWidget(m_openWithLink);
    links->addStretch();
    panelLayout->addLayout(links);
    reasonLayout->addWidget(m_reasonPanel);
    // Hidden until asked for, so a row starts as a single line; a click on the chip opens and
    // closes the panel.
    m_reasonPanel->hide();
    column->addWidget(reasonLine);
    column->addWidget(separator(this));

    // Set once: the page's own restyling leaves these three alone.
    const QString accent = viewer_theme::accentStorage().name();
    viewer_theme::applyStyle(m_changeButton,
                             QStringLiteral("QPushButton { background: transparent; border: 0; color: #aaaaaa; "
                                            "padding: 2px 4px; }QPushButton:hover { color: %1; }")
                                 .arg(accent));
    viewer_theme::applyStyle(m_metaLabel, QStringLiteral("QLabel { background: transparent; color: #aaaaaa; }"));
    viewer_theme::applyStyle(m_appLabel, QStringLiteral("QLabel { background: transparent; color: #eeeeee; }"));

    // isHidden reports the panel's own state. isVisible would also be false while a parent is
    // hidden, and so could not tell a closed panel from an open one on a hidden page.
    QObject::connect(m_chip, &QPushButton::clicked, this, [this] { m_reasonPanel->setVisible(m_reasonPanel->isHidden()); });
}

FileAssociationRow::~FileAssociationRow() = default;

// The order of the calls matters: the scroll area comes before buildRows, the rows and buttons
// before applyTheme, and all labels before setLanguage, which dereferences them and also ends with
// the first refresh.
FileAssociationSettings::FileAssociationSettings(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fileAssociationSettings"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 12);
    layout->setSpacing(12);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("settingsTitle"));
    m_subtitleLabel = new QLabel(this);
    m_subtitleLabel->setObjectName(QStringLiteral("settingsSubtitle"));
    m_subtitleLabel->setWordWrap(true);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_subtitleLabel);

    auto *table = new QWidget(this);
    auto *tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(0);
    auto *header = new QWidget(table);
    header->setObjectName(QStringLiteral("associationTableHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The header lies outside the scroll area, so it stays in place while rows scroll. Left
    // margin, spacing and fixed widths repeat those of a row to line the columns up: format at 10,
    // type at 10 + 96 + 10 = 116, application at 116 + 150 + 10 = 276.
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 6, 18, 6);
    headerLayout->setSpacing(10);
    const auto headerLabel = [header] {
        auto *label = new QLabel(header);
        label->setObjectName(QStringLiteral("associationHeaderLabel"));
        return label;
    };
    m_formatHeader = headerLabel();
    m_formatHeader->setFixedWidth(96);
    m_typeHeader = headerLabel();
    m_typeHeader->setFixedWidth(150);
    m_appHeader = headerLabel();
    m_actionHeader = headerLabel();
    headerLayout->addWidget(m_formatHeader);
    headerLayout->addWidget(m_typeHeader);
    headerLayout->addWidget(m_appHeader, 1);
    headerLayout->addWidget(m_actionHeader, 0, Qt::AlignRight | Qt::AlignVCenter);
    tableLayout->addWidget(header);
    tableLayout->addWidget(separator(table));
    m_scroll = new QScrollArea(table);
    m_scroll->setObjectName(QStringLiteral("fileAssociationScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The container follows the width of the viewport, which lets each row's application label
    // stretch or shorten with the window.
    m_scroll->setWidgetResizable(true);
    // A few rows stay in view while the settings dialog still fits a 600 px high screen.
    m_scroll->setMinimumHeight(160);
    tableLayout->addWidget(m_scroll, 1);
    // Parents its container to m_scroll and fills m_rows and the section headers, which the theme
    // and language calls below rely on.
    buildRows();
    layout->addWidget(table, 1);

    // Side by side while each text fits its share, else one below the other: translations run long.
    auto *buttons = new FittingButtonRow;
    buttons->setSpacing(12);
    m_setAllButton = pageButton(this);
    m_refreshButton = pageButton(this);
    m_revealButton = pageButton(this);
    buttons->addWidget(m_setAllButton);
    buttons->addWidget(m_refreshButton);
    buttons->addWidget(m_revealButton);
    layout->addLayout(buttons);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("settingsTestStatus"));
    m_statusLabel->setWordWrap(true);
    m_statusLabel->hide();
    layout->addWidget(m_statusLabel);

    // An invalid colour asks for the stored accent.
    applyTheme(QColor());

    connect(m_setAllButton, &QPushButton::clicked, this, [this] { setAllDefaults(); });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    connect(m_revealButton, &QPushButton::clicked, this, [this] { revealApplication(); });
    // Back from the desktop's own settings: show what the user may have changed there.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            refresh();
    });

    // setLanguage ignores its argument and takes texts from tr(), so this does not select a
    // language. The call is needed to fill the labels, fit the columns, read the current state and
    // enable the controls.
    setLanguage(QStringLiteral("zh-CN"));
}

FileAssociationSettings::~FileAssociationSettings() = default;

void FileAssociationSettings::buildRows()
{
    auto *container = new QWidget(m_scroll);
    container->setObjectName(QStringLiteral("fileAssociationRows"));
    // The layout must be on the container before buildSection runs, since that method adds its
    // widgets through container->layout().
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildSection(container, *association_actions::cachedImageTypes(), true);
    buildSection(container, *association_actions::cachedVideoTypes(), false);
    // Takes up the spare height, so a short list stays at the top and its rows are not spread
    // apart.
    column->addStretch();
    m_scroll->setWidget(container);
    // The list shows the page's (the dialog's) background through it.
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which turns this property on for the widget it receives.
    container->setAutoFillBackground(false);
    viewer_theme::applyStyle(container, QStringLiteral("QLabel#associationSection { font-weight: bold; }"));
}

// Adds a section header and one row per extension to the container. The image flag selects which
// pair of header members is filled and is also what the header's click handler receives.
void FileAssociationSettings::buildSection(QWidget *container, const QStringList &extensions, bool image)
{
    auto *header = new QWidget(container);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(10, 10, 10, 4);
    headerLayout->setSpacing(8);
    auto *check = new QCheckBox(header);
    check->setObjectName(QStringLiteral("associationCheck"));
    // The third state is for a section in which only some of the formats are ticked.
    check->setTristate(true);
    auto *label = new QLabel(header);
    label->setObjectName(QStringLiteral("associationSection"));
    headerLayout->addWidget(check);
    headerLayout->addWidget(label);
    headerLayout->addStretch();
    container->layout()->addWidget(header);
    (image ? m_imageSectionCheck : m_videoSectionCheck) = check;
    (image ? m_imageSectionLabel : m_videoSectionLabel) = label;
    // Clicked, not toggled: a click on a partly ticked header leaves it ticked, which toggles nothing.
    connect(check, &QCheckBox::clicked, this, [this, image] { onSectionToggled(image); });

    for (const QString &extension : extensions) {
        auto *row = new FileAssociationRow(extension, container);
        // From here on the page reaches a row by its extension; the layout only positions it.
        m_rows.insert(extension, row);
        container->layout()->addWidget(row);
        // Unlike clicked, toggled also fires when code changes the tick. Code that merely displays
        // the system's state has to block this signal, or onRowToggled would run as if the user
        // had asked for a change.
        connect(row->m_check, &QCheckBox::toggled, this,
                [this, extension](bool checked) { onRowToggled(extension, checked); });
        // The change link and the link in the explanation panel lead to the same request, so both
        // behave alike.
        connect(row->m_changeButton, &QPushButton::clicked, this, [this, extension] { onRowChangeRequested(extension); });
        connect(row->m_openWithLink, &QPushButton::clicked, this, [this, extension] { onRowChangeRequested(extension); });
    }
}

// Sets every text again through tr(), so a new translator must be installed before the call.
// Widths are measured only after the texts are in place, and the guide's title and subtitle come
// last because they replace the ordinary ones set here.
void FileAssociationSettings::setLanguage(const QString &)
{
    m_titleLabel->setText(tr("File associations"));
    m_formatHeader->setText(tr("Format"));
    m_typeHeader->setText(tr("Type"));
    m_appHeader->setText(tr("Default application"));
    m_actionHeader->setText(tr("Action"));
    m_setAllButton->setText(tr("Set as default app"));
    m_refreshButton->setText(tr("Refresh"));
    // The number is the size of the list the rows were built from: 12 image types read "Image
    // formats (12)".
    m_imageSectionLabel->setText(tr("Image formats (%1)").arg(association_actions::cachedImageTypes()->size()));
    m_videoSectionLabel->setText(tr("Video formats (%1)").arg(association_actions::cachedVideoTypes()->size()));
    for (FileAssociationRow *row : qAsConst(m_rows))
        updateRowTexts(row);
    // Must follow the loop above and the header texts, because it measures the size hints of the
    // new words.
    fitColumnsToTexts();
#ifdef Q_OS_MACOS
    m_subtitleLabel->setText(
        tr("A tick means Orvex is the current default for that format. Tick to set it right away. You can also "
           "select a file in Finder → Get Info → Open with → Change All. Only formats listed below are registered; "
           "video codecs depend on the system."));
    m_revealButton->setText(tr("Show application in Finder"));
    setStatus(macFileAssociationsAvailable()
                               ? QString()
                               : tr("Run the packaged .app to configure associations. Install it in Applications "
                                    "first."));
#else
    m_subtitleLabel->setText(
        tr("A tick means Orvex is the current default for that format. Tick to set it right away. You can also "
           "choose the default in your desktop's default applications settings or in the file manager's “Open "
           "With” dialog. Only formats listed below are registered; video codecs depend on the system."));
    m_revealButton->setText(tr("Show application in file manager"));
    setStatus(macFileAssociationsAvailable()
                               ? QString()
                               : tr("Start Orvex from its program folder (Orvex.app) to configure associations."));
#endif
    refresh();
    // In guide mode this puts back the guide's wording with the remembered installation state.
    // Either way setControlsEnabled(true) runs, so the controls are worked out afresh after a
    // language change.
    if (m_guideMode)
        setInstallationGuide(m_installed);
    else
        setControlsEnabled(true);
}

// The format and type columns keep their designed widths, wider when a translation needs it; the header and
// every row take the same width so the columns stay aligned.
void FileAssociationSettings::fitColumnsToTexts()
{
    // Starts from the designed width each time and not from the current one, so columns can become
    // narrower again after a language with long words. If the widest format text needs 120 px the
    // column becomes 120; if none needs more than 60 it stays at 96.
    int formatWidth = qMax(96, m_formatHeader->sizeHint().width());
    int typeWidth = qMax(150, m_typeHeader->sizeHint().width());
    for (FileAssociationRow *row : qAsConst(m_rows)) {
        formatWidth = qMax(formatWidth, row->m_check->sizeHint().width());
        typeWidth = qMax(typeWidth, row->m_metaLabel->sizeHint().width());
    }
    m_formatHeader->setFixedWidth(formatWidth);
    m_typeHeader->setFixedWidth(typeWidth);
    // A second pass is needed because the widest text is known only once all rows have been
    // measured.
    for (FileAssociationRow *row : qAsConst(m_rows)) {
        row->m_check->setFixedWidth(formatWidth);
        row->m_metaLabel->setFixedWidth(typeWidth);
    }
}

// An empty text also hides the label, so the page's layout reserves no space for a blank line.
void FileAssociationSettings::setStatus(const QString &text)
{
    m_statusLabel->setText(text);
    m_statusLabel->setVisible(!text.isEmpty());
}

void FileAssociationSettings::updateRowTexts(FileAssociationRow *row)
{
    row->m_metaLabel->setText(association_actions::friendlyName(row->m_extension));
    row->m_changeButton->setText(tr("Change ›"));
    row->m_systemSettingsLink->setText(tr("Open system default settings"));
    row->m_openWithLink->setText(tr("Change with “Open with”"));
    // The row keeps the stage and not its wording, so chip and explanation can be produced again
    // in the new language. With no stage their texts are left alone; whether they are shown is not
    // decided here.
    if (!row->m_stage.isEmpty()) {
        row->m_chip->setText(association_actions::stageShortText(row->m_stage));
        row->m_reasonText->setText(association_actions::stageDetailText(row->m_stage, row->m_currentApp));
    }
}

// Switches the page to guide mode and remembers the installation state, which setLanguage passes
// back in later. Title and subtitle are overwritten, so this has to run after the ordinary texts
// are set. Without an installation the page only explains how to install, and the call at the end
// locks the controls that change associations.
void FileAssociationSettings::setInstallationGuide(bool installed)
{
    m_guideMode = true;
    m_installed = installed;
    m_titleLabel->setText(tr("Welcome to Orvex"));
    if (installed) {
        m_subtitleLabel->setText(
            tr("Installation complete. Use “Set as default app” to open images and videos with Orvex, or tick "
               "individual formats below. You can skip this and return to More → Settings → File associations "
               "later."));
    } else {
#ifdef Q_OS_MACOS
        m_subtitleLabel->setText(
            tr("Drag Orvex.app into Applications first, then quit this copy and launch the installed app. File "
               "associations will be offered there; do not associate files with a copy on the disk image."));
#else
        m_subtitleLabel->setText(
            tr("Move the Orvex.app program folder into the Applications folder of your home folder first, then quit "
               "this copy and start the moved one. File associations will be offered there; do not associate files "
               "with a copy on a removable disk or in a download folder."));
#endif
    }
    setControlsEnabled(true);
}

void FileAssociationSettings::setControlsEnabled(bool enabled)
{
    // The installation state counts only in guide mode. With enabled true, guide mode on and
    // nothing installed, the inner bracket is true and changeable becomes false; outside guide
    // mode m_installed is ignored. Associations must also be available on the running copy.
    const bool changeable = enabled && !(m_guideMode && !m_installed) && macFileAssociationsAvailable();
    m_setAllButton->setEnabled(changeable);
    // Refreshing and revealing the application change no association, so these two follow enabled
    // alone and stay usable when the ticks are locked.
    m_refreshButton->setEnabled(enabled);
    m_revealButton->setEnabled(enabled);
    for (QCheckBox *check : {m_imageSectionCheck, m_videoSectionCheck}) {
        if (check)
            check->setEnabled(changeable);
    }
    for (FileAssociationRow *row : qAsConst(m_rows)) {
        row->m_check->setEnabled(changeable);
        row->m_changeButton->setEnabled(changeable);
    }
}

// Colours the page and the parts that depend on the accent. It may be called again for a new
// accent, as each sheet is built afresh from its template.
void FileAssociationSettings::applyTheme(const QColor &requested)
{
    // The constructor passes QColor(), which is invalid and so falls back to the stored accent; a
    // valid colour is used as given and is not stored here.
    const QColor accent = requested.isValid() ? requested : viewer_theme::accentStorage();
    const QString fg = viewer_theme::foreground(accent);
    const QString accentName = accent.name();
    const QString hover = accent.lighter(110).name();

    viewer_theme::applyStyle(this, QString::fromLatin1(PageSheet).arg(accentName));
    viewer_theme::applyStyle(m_scroll, QStringLiteral("QScrollArea { background: transparent; border: 0; }")
                                           + viewer_theme::scrollbars());
    viewer_theme::applyStyle(m_scroll->verticalScrollBar(), viewer_theme::scrollbars());
    viewer_theme::applyStyle(m_scroll->horizontalScrollBar(), viewer_theme::scrollbars());
    viewer_theme::applyStyle(m_refreshButton, QString::fromLatin1(SecondarySheet));
    viewer_theme::applyStyle(m_revealButton, QString::fromLatin1(SecondarySheet));
    viewer_theme::applyStyle(m_setAllButton, QString::fromLatin1(PrimarySheet).arg(accentName, fg, hover));

    // Built once and shared, so section headers and row ticks cannot differ in colour.
    const QString checkSheet = viewer_theme::accentCheckBoxSheet(accent);
    for (QCheckBox *check : {m_imageSectionCheck, m_videoSectionCheck}) {
        if (check)
            viewer_theme::applyStyle(check, checkSheet);
    }
    for (FileAssociationRow *row : qAsConst(m_rows))
        viewer_theme::applyStyle(row->m_check, checkSheet);
}
