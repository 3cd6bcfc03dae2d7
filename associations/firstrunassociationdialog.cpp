/*
 * Runs a modal dialog of two stacked pages: one where the user ticks the formats to open with this
 * program, and one that says how the change went. The constructor builds both pages, and each
 * change of a tick passes through syncSelectAll(), which derives the group headers, their links
 * and the confirm button from the row boxes. Confirming hands the ticked extensions to
 * association_actions::setDefaults(), whose callback reports the outcome to telemetry and, if the
 * dialog still exists, calls showResults(). That fills the second page, takes the first out of the
 * stack for good and fixes the height. Whichever way the user leaves, recordChoice() reports the
 * first choice and ignores later ones.
 */
#include "associations/firstrunassociationdialog.h"

#include "app/framelessdialogshell.h"
#include "app/viewertheme.h"
#include "telemetry/startuptelemetry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Covers both pages; the constructor puts the accent colour's name in place of %1. Rules of equal
// weight are settled by order, so the last one, for assocPromptScroll, overrides the background
// and border given to the same name further up. The choice page's list gets them back from a sheet
// of its own, set late in the constructor.
const char DialogSheet[] =
    "QDialog#firstRunAssociationDialog, QFrame#settingsWindowFrame { background: #2b2b2b; color: #eeeeee; }"
    "QLabel { background: transparent; color: #eeeeee; }"
    "QWidget#settingsTitleBar { background: #383839; border-bottom: 1px solid #2e2e2e; }"
    "QLabel#settingsTitleIcon { background: transparent; }"
    "QLabel#settingsWindowTitle { background: transparent; color: #eeeeee; font-size: 13px; font-weight: 600; }"
    "QPushButton#settingsTitleCloseButton { background: transparent; border: 0; border-radius: 0; padding: 0; "
    "color: #eeeeee; font-size: 16px; }"
    "QPushButton#settingsTitleCloseButton:hover { background: #e81123; color: white; }"
    "QLabel#assocPromptTitle { color: #eeeeee; font-size: 17px; font-weight: bold; background: transparent; }"
    "QLabel#assocPromptIntro { color: #9aa3ad; background: transparent; }"
    "QLabel#assocPromptMeta { color: #9aa3ad; background: transparent; }"
    "QScrollArea#assocPromptScroll { background: #202020; border: 1px solid #454545; border-radius: 8px; }"
    "QWidget#assocPromptList { background: transparent; border: 0; }"
    "QWidget#assocRow { background: transparent; }"
    "QWidget#assocRow:hover { background: rgba(128,128,128,0.10); border-radius: 6px; }"
    "QLabel#assocPromptChip { background: rgba(76,141,255,0.16); color: #6cb2f5; border-radius: 10px; "
    "padding: 3px 10px; }"
    "QPushButton { background: #373737; color: #eeeeee; border: 1px solid #505052; border-radius: 6px; "
    "min-height: 34px; padding: 0 16px; }"
    "QPushButton:hover { background: #454545; }"
    "QPushButton:focus { border-color: %1; }"
    "QPushButton:disabled { background: #202020; color: #9aa3ad; border-color: #454545; }"
    "QPushButton#associationLink { border: 0; background: transparent; color: #6cb2f5; min-height: 22px; "
    "padding: 2px 4px; }"
    "QPushButton#associationLink:hover { background: transparent; color: %1; }"
    "QWidget#assocSuccessBox { background: rgba(76,195,138,0.10); border: 1px solid rgba(76,195,138,0.35); "
    "border-radius: 8px; }"
    "QLabel#assocSuccessTitle { color: #4cc38a; font-weight: bold; background: transparent; }"
    "QLabel#assocFailedTitle { color: #eeeeee; font-weight: bold; background: transparent; }"
    "QLabel#assocFailedReason { color: #e8b34b; background: transparent; }"
    "QScrollArea#assocPromptScroll { background: transparent; border: 0; }";

// Enough of the format list for a few rows, and little enough that the page fits a screen 400 px high.
constexpr int ListMinimumHeight = 110;
// A line of the formats not applied on the result page, for the same screen.
constexpr int FailedListMinimumHeight = 40;

// The prompt's list is denser than the settings page's, and its disabled boxes sit on a lighter ground.
const char CheckDensity[] =
    "QCheckBox { min-height: 20px; padding: 1px 0; }"
    "QCheckBox::indicator:disabled { border-color: #454545; }";

// Has no placeholders, so it is applied as it stands, whatever the accent.
const char SecondarySheet[] =
    "QPushButton { background: #292929; color: #e4e4e4; border: 1px solid #454545; border-radius: 6px; "
    "min-height: 34px; padding: 0 16px; }"
    "QPushButton:hover { background: #363636; }"
    "QPushButton:disabled { background: #202020; color: #9aa3ad; border-color: #454545; }";

// %1 is the accent for background and border, %2 the text colour that goes with it, %3 the hover
// colour. sheets() fills them in.
const char PrimarySheet[] =
    "QPushButton { background: %1; color: %2; border: 1px solid %1; border-radius: 6px; min-height: 34px; "
    "padding: 0 16px; }"
    "QPushButton:hover { background: %3; border-color: %3; }"
    "QPushButton:disabled { background: #454545; color: #9aa3ad; border-color: #454545; }";

// The object name is what the selectors in DialogSheet match, so a name changed here or at a
// caller must change in the sheet too, or the label falls back to the plain QLabel rule. The
// parent owns the label.
QLabel *namedLabel(const QString &text, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

// objectName may be null, and the button then keeps an empty name. WA_LayoutUsesWidgetRect makes
// the layout measure the button by its real rectangle and not by one the platform style adjusts,
// so the buttons of a footer line up as the sheet draws them.
QPushButton *footerButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    if (objectName)
        button->setObjectName(QLatin1String(objectName));
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}

// The style sheets that depend on the accent, made once per dialog and shared by its widgets.
struct Sheets
{
    // For the group headers and the row boxes alike.
    QString check;
    // For the confirm, system settings and done buttons.
    QString primary;
};

// Reads the stored accent at the time of the call, so a later change of accent does not reach
// sheets already handed out. CheckDensity is appended last so that its rules win over equal ones
// in the theme's check box sheet. lighter(110) gives a hover colour 10% brighter than the accent.
Sheets sheets()
{
    const QColor accent = viewer_theme::accentStorage();
    return {viewer_theme::accentCheckBoxSheet(accent) + QLatin1String(CheckDensity),
            QString::fromLatin1(PrimarySheet)
                .arg(accent.name(), viewer_theme::foreground(accent), accent.lighter(110).name())};
}

} // namespace

// Builds both pages up front, though the second has no results yet. The order matters: the choice
// page must be added to the stack first and the result page second, since showResults() addresses
// them by index, and the styling loops at the end need the widgets to exist.
FirstRunAssociationDialog::FirstRunAssociationDialog(QWidget *parent)
    : QDialog(parent)
{
    // Set before anything else because windowTitle() is read back below for the title bar and for
    // the heading of the choice page.
    setWindowTitle(tr("Make Orvex your default image viewer"));
    setObjectName(QStringLiteral("firstRunAssociationDialog"));
    setModal(true);
    // As tall as the screen allows: on a short one the list scrolls and the buttons stay on the screen.
    resize(560, fittedDialogHeight(654, availableScreenHeight(parent ? parent : this)));
    const Sheets style = sheets();

    // The shell supplies the title bar and returns the layout that takes the content under it. It
    // gets empty margins because each page sets its own.
    QVBoxLayout *frame = buildFramelessDialogShell(
        this, windowTitle(), QString::fromLatin1(DialogSheet).arg(viewer_theme::accentStorage().name()), QMargins(), 0);
    m_pages = new QStackedWidget(this);
    frame->addWidget(m_pages, 1);

    // The choice page.
    auto *choice = new QWidget(m_pages);
    auto *choiceLayout = new QVBoxLayout(choice);
    choiceLayout->setContentsMargins(24, 20, 24, 18);
    choiceLayout->setSpacing(10);
    choiceLayout->addWidget(namedLabel(windowTitle(), "assocPromptTitle", choice));
    QLabel *intro = namedLabel(tr("Ticked formats will open with Orvex when double-clicked; all are ticked by default. "
                                  "You can change this any time in Settings → File associations. This prompt "
                                  "appears only once."),
                               "assocPromptIntro", choice);
    intro->setWordWrap(true);
    choiceLayout->addWidget(intro);
    auto *scroll = new QScrollArea(choice);
    scroll->setObjectName(QStringLiteral("assocPromptScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the width and height of the viewport; without it the list would stay at
    // its own size and leave the rows narrower than the frame.
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(ListMinimumHeight);
    auto *listWidget = new QWidget(scroll);
    listWidget->setObjectName(QStringLiteral("assocPromptList"));
    listWidget->setAttribute(Qt::WA_StyledBackground);
    auto *list = new QVBoxLayout(listWidget);
    list->setContentsMargins(6, 6, 6, 6);
    list->setSpacing(0);
    // The extensions come without a leading dot: buildRow() adds it for display, and the bare form
    // is what goes to setDefaults(). Both pointers are dereferenced unchecked, so the cached lists
    // must exist before the dialog is built.
    const QStringList &images = *association_actions::cachedImageTypes();
    const QStringList &videos = *association_actions::cachedVideoTypes();
    // Images come before videos, and m_rowChecks fills in the same order, so the formats are later
    // submitted in the order shown.
    buildGroup(list, tr("Image formats (%1)").arg(images.size()), images, true);
    buildGroup(list, tr("Video formats (%1)").arg(videos.size()), videos, false);
    // Takes up the spare height when the viewport is taller than the rows, which would otherwise
    // be spread apart.
    list->addStretch();
    scroll->setWidget(listWidget);
    choiceLayout->addWidget(scroll, 1);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addWidget(namedLabel(tr("Unticked formats are left unchanged"), "assocPromptMeta", choice));
    footer->addStretch();
    m_notNowButton = footerButton(tr("Not now"), nullptr, choice);
    m_confirmButton = footerButton(tr("Set as default"), "assocPromptPrimary", choice);
    m_confirmButton->setDefault(true);
    footer->addWidget(m_notNowButton);
    footer->addWidget(m_confirmButton);
    choiceLayout->addLayout(footer);
    m_pages->addWidget(choice);

    // The result page.
    auto *result = new QWidget(m_pages);
    auto *resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(24, 20, 24, 18);
    resultLayout->setSpacing(10);
    m_resultTitle = namedLabel(tr("Setup complete"), "assocPromptTitle", result);
    resultLayout->addWidget(m_resultTitle);
    // Everything between the title and the buttons scrolls as one when a short screen has no room for it (the
    // list of formats not applied scrolls by itself before that).
    m_resultScroll = new QScrollArea(result);
    m_resultScroll->setFrameShape(QFrame::NoFrame);
    m_resultScroll->setWidgetResizable(true);
    auto *body = new QWidget(m_resultScroll);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(10);
    // This label and the other texts of the page start empty; showResults() fills them once the
    // outcome is known.
    m_summaryLabel = namedLabel(QString(), "assocPromptIntro", body);
    m_summaryLabel->setWordWrap(true);
    bodyLayout->addWidget(m_summaryLabel);
    m_successBox = new QWidget(body);
    m_successBox->setObjectName(QStringLiteral("assocSuccessBox"));
    m_successBox->setAttribute(Qt::WA_StyledBackground);
    auto *successLayout = new QVBoxLayout(m_successBox);
    successLayout->setContentsMargins(14, 10, 14, 10);
    successLayout->setSpacing(4);
    m_successTitle = namedLabel(QString(), "assocSuccessTitle", m_successBox);
    m_successList = namedLabel(QString(), "assocPromptMeta", m_successBox);
    m_successList->setWordWrap(true);
    successLayout->addWidget(m_successTitle);
    successLayout->addWidget(m_successList);
    bodyLayout->addWidget(m_successBox);
    m_failedTitle = namedLabel(QString(), "assocFailedTitle", body);
    bodyLayout->addWidget(m_failedTitle);
    m_failedScroll = new QScrollArea(body);
    m_failedScroll->setObjectName(QStringLiteral("assocPromptScroll"));
    m_failedScroll->setFrameShape(QFrame::NoFrame);
    m_failedScroll->setWidgetResizable(true);
    // It takes the height the page has left and scrolls; on a screen 400 px high little is left.
    m_failedScroll->setMinimumHeight(FailedListMinimumHeight);
    auto *failedWidget = new QWidget(m_failedScroll);
    m_failedList = new QVBoxLayout(failedWidget);
    m_failedList->setContentsMargins(0, 0, 0, 0);
    m_failedList->setSpacing(6);
    // Keeps the rows at the top. showResults() removes this stretch together with any rows and
    // adds a new one after the rows it builds.
    m_failedList->addStretch();
    m_failedScroll->setWidget(failedWidget);
    m_failedScroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches automatic background filling on for the widget
    // it receives. Set earlier, it would be undone and the list would paint an opaque block over
    // the dialog's background.
    failedWidget->setAutoFillBackground(false);
    bodyLayout->addWidget(m_failedScroll, 1);
    bodyLayout->addStretch(); // keeps the texts together at the top when there is no list
    m_resultScroll->setWidget(body);
    m_resultScroll->viewport()->setAutoFillBackground(false);
    // After setWidget() for the same reason as in the inner list.
    body->setAutoFillBackground(false);
    resultLayout->addWidget(m_resultScroll, 1);
    auto *resultFooter = new QHBoxLayout;
    resultFooter->setSpacing(10);
    resultFooter->addStretch();
    m_doneButton = footerButton(tr("Done"), "assocPromptPrimary", result);
    m_systemSettingsButton = footerButton(tr("Open system settings"), "assocPromptPrimary", result);
    m_systemSettingsButton->setDefault(true);
    m_systemSettingsButton->hide();
    resultFooter->addWidget(m_doneButton);
    resultFooter->addWidget(m_systemSettingsButton);
    // The footer has to stay the last item of this layout: showResults() finds the place for its
    // extra stretch by counting back from the end.
    resultLayout->addLayout(resultFooter);
    m_pages->addWidget(result);

    // The choice is recorded before reject(), because reject() runs into done(), which would
    // otherwise record "close" for this click.
    connect(m_notNowButton, &QPushButton::clicked, this, [this] {
        recordChoice(QStringLiteral("later"));
        reject();
    });
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { onConfirmClicked(); });
    // accept() passes through done() as well, but by then onConfirmClicked() has recorded the
    // choice, so nothing more is reported.
    connect(m_doneButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_systemSettingsButton, &QPushButton::clicked, this, [this] { openSystemSettings(QString()); });

    for (QCheckBox *header : {m_imageHeader, m_videoHeader})
        viewer_theme::applyStyle(header, style.check);
    for (QCheckBox *check : qAsConst(m_rowChecks))
        viewer_theme::applyStyle(check, style.check);
    viewer_theme::applyStyle(m_notNowButton, QString::fromLatin1(SecondarySheet));
    for (QPushButton *button : {m_confirmButton, m_systemSettingsButton, m_doneButton})
        viewer_theme::applyStyle(button, style.primary);
    // The last rule of DialogSheet strips the frame and background from areas with this name.
    // These rules are set on this one area and put them back, while the list of failed formats,
    // which bears the same name, stays plain.
    viewer_theme::applyStyle(scroll, viewer_theme::scrollbars()
                                         + QStringLiteral("QScrollArea#assocPromptScroll { background: #202020; "
                                                          "border: 1px solid #454545; border-radius: 8px; }"));
    for (QScrollArea *area : {m_failedScroll, m_resultScroll}) {
        viewer_theme::applyStyle(area, viewer_theme::scrollbars()
                                           + QStringLiteral("QScrollArea { background: transparent; border: 0; }"));
    }

    // The first derivation of the header states, link texts and confirm button. It needs both
    // groups and the button, so it can't run before this point.
    syncSelectAll();
}

FirstRunAssociationDialog::~FirstRunAssociationDialog() = default;

// Builds one group: a header with a three-state box and a link, then a row per extension. The
// header widgets are stored in the image or the video members according to the flag. The layout
// must already be installed on a widget, since that widget becomes the parent of everything made
// here.
void FirstRunAssociationDialog::buildGroup(QVBoxLayout *list, const QString &title, const QStringList &extensions,
                                           bool image)
{
    QWidget *parent = list->parentWidget();
    auto *header = new QWidget(parent);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 6, 8, 2);
    headerLayout->setSpacing(10);
    auto *check = new QCheckBox(title, header);
    check->setObjectName(QStringLiteral("associationCheck"));
    // With three states a click steps from unticked to partly ticked, from partly ticked to
    // ticked, and from ticked to unticked. The click handler below relies on that cycle.
    check->setTristate(true);
    check->setChecked(true);
    auto *link = new QPushButton(tr("Select none"), header);
    link->setObjectName(QStringLiteral("associationLink"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    headerLayout->addWidget(check);
    headerLayout->addStretch();
    headerLayout->addWidget(link);
    list->addWidget(header);
    (image ? m_imageHeader : m_videoHeader) = check;
    (image ? m_imageToggle : m_videoToggle) = link;

    // Refers to the member vector, so the boxes buildRow() appends to it outlive this call. The
    // handlers below look the member up again at each click and don't capture this local
    // reference.
    QVector<QCheckBox *> &group = image ? m_imageChecks : m_videoChecks;
    // Clicked, not toggled: a click on a partly ticked header leaves it ticked, which toggles nothing, and it
    // must tick the whole group. A click on an unticked header (which the box takes to its partial state)
    // ticks the group as well; only a click on a ticked header clears it.
    connect(check, &QCheckBox::clicked, this, [this, image, check] {
        // A click on an unticked header arrives here as partly ticked, which is not Unchecked, so
        // the group is ticked; syncSelectAll() then moves the header on from partly ticked to
        // ticked.
        setGroupChecked(image ? m_imageChecks : m_videoChecks, check->checkState() != Qt::Unchecked);
    });
    connect(link, &QPushButton::clicked, this, [this, image] {
        const QVector<QCheckBox *> &boxes = image ? m_imageChecks : m_videoChecks;
        const bool anyUnticked =
            std::any_of(boxes.cbegin(), boxes.cend(), [](const QCheckBox *box) { return !box->isChecked(); });
        // One unticked box is enough to make the link tick the group. With 5 of 12 ticked, the
        // first click ticks all 12 and the next clears them, which agrees with the text
        // syncGroupHeader() gives the link.
        setGroupChecked(boxes, anyUnticked);
    });
    for (const QString &extension : extensions)
        buildRow(list, extension, group);
}

// Adds one format's row, ticked. Its box goes into two vectors: the group's, for the header and
// link, and m_rowChecks, from which the confirm button's state, the telemetry counts and the list
// of formats to set are taken. A box missing from either would drop out of that half of the logic.
void FirstRunAssociationDialog::buildRow(QVBoxLayout *list, const QString &extension, QVector<QCheckBox *> &group)
{
    auto *row = new QWidget(list->parentWidget());
    row->setObjectName(QStringLiteral("assocRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(10);
    auto *check = new QCheckBox(QLatin1Char('.') + extension, row);
    check->setObjectName(QStringLiteral("associationCheck"));
    // A common minimum width makes the descriptions start in one column although the extensions
    // differ in length.
    check->setMinimumWidth(96);
    // Ticked before the signal is connected at the end of this method. The other way round,
    // toggled would call syncSelectAll() while the constructor has yet to create the confirm
    // button and, during the image group, the video header.
    check->setChecked(true);
    // The bare extension, read back by onConfirmClicked(); the box's text can't serve for that
    // because it carries a dot.
    check->setProperty("extension", extension);
    layout->addWidget(check);
    layout->addWidget(namedLabel(association_actions::friendlyName(extension), "assocPromptMeta", row));
    layout->addStretch();
    if (extension == QLatin1String("livp"))
        layout->addWidget(namedLabel(tr("Signature format"), "assocPromptChip", row));
    list->addWidget(row);
    m_rowChecks.append(check);
    group.append(check);
    connect(check, &QCheckBox::toggled, this, [this] { syncSelectAll(); });
}

// Sets a whole group with the signals of its boxes blocked, then synchronises once. Unblocked,
// each box that changes would trigger syncSelectAll(), with the header passing through partial
// states on the way.
void FirstRunAssociationDialog::setGroupChecked(const QVector<QCheckBox *> &group, bool ticked)
{
    for (QCheckBox *check : group) {
        const QSignalBlocker blocker(check);
        check->setChecked(ticked);
    }
    syncSelectAll();
}

// Derives the header and link from the boxes, which hold the real state. With 14 boxes, 0 ticked
// gives an unticked header and "Select all", 3 a partly ticked one and "Select all", 14 a ticked
// one and "Select none".
void FirstRunAssociationDialog::syncGroupHeader(QCheckBox *header, QPushButton *link, const QVector<QCheckBox *> &group)
{
    const int ticked = int(std::count_if(group.cbegin(), group.cend(), [](const QCheckBox *box) { return box->isChecked(); }));
    {
        const QSignalBlocker blocker(header);
        header->setCheckState(ticked == 0 ? Qt::Unchecked : ticked == group.size() ? Qt::Checked : Qt::PartiallyChecked);
    }
    link->setText(ticked == group.size() ? tr("Select none") : tr("Select all"));
}

// Call after any change to a row box made with its signals blocked; an ordinary click gets here
// through toggled. The confirm button is enabled while at least one box of either group is ticked.
void FirstRunAssociationDialog::syncSelectAll()
{
    syncGroupHeader(m_imageHeader, m_imageToggle, m_imageChecks);
    syncGroupHeader(m_videoHeader, m_videoToggle, m_videoChecks);
    m_confirmButton->setEnabled(
        std::any_of(m_rowChecks.cbegin(), m_rowChecks.cend(), [](const QCheckBox *box) { return box->isChecked(); }));
}

// The first call wins and later ones return at once, so telemetry hears of one choice per dialog.
// The ticks are counted at the moment of that call. m_choice doubles as the "already recorded"
// flag, so the action must not be empty.
void FirstRunAssociationDialog::recordChoice(const QString &action)
{
    if (!m_choice.isEmpty())
        return;
    m_choice = action;
    const int ticked =
        int(std::count_if(m_rowChecks.cbegin(), m_rowChecks.cend(), [](const QCheckBox *box) { return box->isChecked(); }));
    StartupTelemetry::noteAssociationPromptChoice(action, ticked, m_rowChecks.size());
}

// accept() and reject() both end here, and so do Escape and closing the window. "close" is
// therefore only the fallback: after "later" or "set_default" the call has no effect.
void FirstRunAssociationDialog::done(int result)
{
    recordChoice(QStringLiteral("close"));
    QDialog::done(result);
}

// Collects the ticked formats, locks the page and starts the change; the outcome comes back
// through the callback and not from this method.
void FirstRunAssociationDialog::onConfirmClicked()
{
    QStringList extensions;
    for (const QCheckBox *check : qAsConst(m_rowChecks)) {
        if (check->isChecked())
            extensions.append(check->property("extension").toString());
    }
    // syncSelectAll() already disables the button when nothing is ticked; this check keeps an
    // empty request from being recorded or started in any case.
    if (extensions.isEmpty())
        return;
    // Recorded before the change starts, so the choice stays "set_default" even if the dialog is
    // closed before the results arrive.
    recordChoice(QStringLiteral("set_default"));
    // Locks the controls, and the row boxes after them, so that the ticks can't drift from the
    // list being applied and a second run can't be started. Nothing enables them again: the page
    // is dropped once the results are shown.
    for (QWidget *control : std::initializer_list<QWidget *>{m_imageHeader, m_videoHeader, m_imageToggle, m_videoToggle,
                                                             m_notNowButton, m_confirmButton})
        control->setEnabled(false);
    for (QCheckBox *check : qAsConst(m_rowChecks))
        check->setEnabled(false);
    m_confirmButton->setText(tr("Setting…"));

    // Becomes null when the dialog is destroyed. The callback reports to telemetry either way and
    // touches the dialog only if it is still there.
    QPointer<FirstRunAssociationDialog> dialog(this);
    // The number asked for is kept apart from the results, so telemetry can be given both.
    const int requested = extensions.size();
    association_actions::setDefaults(
        extensions, this,
        [dialog, requested](const QVector<association_actions::SetResult> &results, const QString &error) {
            StartupTelemetry::noteAssociationResult(QStringLiteral("onboarding"), requested, results, !error.isEmpty());
            if (dialog)
                dialog->showResults(results, error);
        });
}

// Turns the dialog over to its result page. A non-empty error means the change failed as a whole,
// and then both the list of set formats and the list of failed ones stay empty; otherwise each
// result lands in exactly one of them. The step can't be taken back, because the choice page
// leaves the stack.
void FirstRunAssociationDialog::showResults(const QVector<association_actions::SetResult> &results,
                                            const QString &error)
{
    {
        QSettings settings;
        // Forgets the stored failure stage of each format in the results, whether it was set this
        // time or not. sync() writes that out at once instead of at some later moment.
        for (const association_actions::SetResult &result : results)
            settings.remove(QStringLiteral("associations/lastFailureStage/") + result.extension);
        settings.sync();
    }
    QStringList set;
    QVector<association_actions::SetResult> failed;
    for (const association_actions::SetResult &result : results) {
        // A change that could not be written at all changed nothing: formats that already opened with this
        // program are not this run's doing. Its one reason is in the summary; the formats are not listed one by
        // one with a reason that would blame the desktop.
        if (!error.isEmpty())
            continue;
        if (result.ok)
            set.append(QLatin1Char('.') + result.extension);
        else
            failed.append(result);
    }
    // The heading says how the run went: nothing set is a failure, some formats left over an incomplete setup.
    if (!error.isEmpty() || set.isEmpty())
        m_resultTitle->setText(tr("Setup failed"));
    else if (!failed.isEmpty())
        m_resultTitle->setText(tr("Setup incomplete"));
    else
        m_resultTitle->setText(tr("Setup complete"));

    // The English source of a count text comes in a singular and a plural form; the catalogues give every
    // language its own plural forms for both.
    if (!error.isEmpty()) {
        m_summaryLabel->setText(tr("Setting defaults did not finish. Nothing was changed; you can try again later in "
                                   "Settings → File associations.")
                                + QLatin1Char(' ') + error);
    } else if (failed.isEmpty()) {
        // Reached only without an error, so an empty failed list here is not the empty list of a
        // run that failed as a whole.
        m_summaryLabel->setText(set.size() == 1
                                    ? tr("%n format now opens with Orvex when double-clicked.", nullptr, set.size())
                                    : tr("All %n formats now open with Orvex when double-clicked.", nullptr, set.size()));
    } else if (set.isEmpty() && failed.first().stage == QLatin1String("unavailable")) {
#ifdef Q_OS_MACOS
        // Only the first failure's stage is looked at. first() is valid because the branch before
        // this one has taken the case of an empty list.
        m_summaryLabel->setText(tr("Run the packaged Orvex.app from Applications to configure file associations."));
#else
        m_summaryLabel->setText(tr("Start Orvex from its program folder (Orvex.app) to configure file associations."));
#endif
    } else {
#ifdef Q_OS_MACOS
        // The numbers add up because without an error each result is either set or failed: 21
        // results with 18 set leave 3.
        m_summaryLabel->setText(tr("Of %1 formats, %2 now open with Orvex. The remaining %3 could not be updated "
                                   "automatically; you can change them in Settings → File associations or Finder → "
                                   "Get Info → Open with → Change All.")
                                    .arg(results.size())
                                    .arg(set.size())
                                    .arg(failed.size()));
#else
        // Two sentences, each translated on its own, because tr() picks the plural form from a
        // single number. With 1 set and 3 failed the first needs the singular and the second the
        // plural.
        const QString opened = set.size() == 1 ? tr("%n format now opens with Orvex.", nullptr, set.size())
                                               : tr("%n formats now open with Orvex.", nullptr, set.size());
        const QString kept =
            failed.size() == 1
                ? tr("%n format could not be updated automatically; you can change it in Settings → File "
                     "associations or in your desktop's default applications settings.",
                     nullptr, failed.size())
                : tr("%n formats could not be updated automatically; you can change them in Settings → File "
                     "associations or in your desktop's default applications settings.",
                     nullptr, failed.size());
        m_summaryLabel->setText(opened + QLatin1Char(' ') + kept);
#endif
    }

    m_successBox->setVisible(!set.isEmpty());
    if (!set.isEmpty()) {
        m_successTitle->setText(tr("Set as default (%1)").arg(set.size()));
        m_successList->setText(set.join(QStringLiteral("  ")));
    }
    m_failedTitle->setVisible(!failed.isEmpty());
    m_failedTitle->setText(tr("Not applied (%1)").arg(failed.size()));

    // takeAt() hands the item over to the caller, so each one is deleted here. Deleting an item
    // does not delete its widget, which therefore gets its own deleteLater(). Before any rows have
    // been added, the loop finds only the stretch from the constructor.
    while (QLayoutItem *item = m_failedList->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *layout = item->layout()) {
            // A nested layout is emptied first; the layout is itself the item, so the delete at
            // the end of the outer loop frees it.
            while (QLayoutItem *inner = layout->takeAt(0)) {
                if (inner->widget())
                    inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    QWidget *failedParent = m_failedList->parentWidget();
    for (const association_actions::SetResult &result : qAsConst(failed)) {
        auto *row = new QWidget(failedParent);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(2, 4, 2, 4);
        rowLayout->setSpacing(10);
        rowLayout->addWidget(namedLabel(QStringLiteral("⚠"), "assocFailedReason", row));
        QLabel *extension = new QLabel(QLatin1Char('.') + result.extension, row);
        extension->setMinimumWidth(56);
        rowLayout->addWidget(extension);
        // The reason is worded from the stage the format failed at and the application that
        // currently opens it.
        QLabel *reason = namedLabel(association_actions::stageDetailText(result.stage, result.currentApp),
                                    "assocFailedReason", row);
        reason->setWordWrap(true);
        rowLayout->addWidget(reason, 1);
        m_failedList->addWidget(row);
    }
    // Replaces the stretch the loop above removed, again as the last item.
    m_failedList->addStretch();

    // Switches to the result page while it still has index 1; removing the choice page then moves
    // it to index 0.
    m_pages->setCurrentIndex(1);
    while (m_pages->count() > 1) {
        QWidget *choice = m_pages->widget(0);
        // Taking the page out stops its minimum size from counting towards the stack's, which
        // would hold the dialog open at the larger page's height. The page is not deleted and
        // remains a child of the stack, so m_confirmButton and the row boxes stay valid.
        m_pages->removeWidget(choice);
        choice->hide();
    }
    m_failedScroll->setVisible(!failed.isEmpty());

    // 480 leaves room for the list of failed formats; without one the height drops to 320. Both
    // are wishes that the screen height can still cut down.
    int height = 480;
    if (failed.isEmpty()) {
        // Index 0 is the result page only because the loop above has removed the choice page. This
        // branch also serves a run that failed as a whole, since failed is empty then too.
        QVBoxLayout *resultLayout = qobject_cast<QVBoxLayout *>(m_pages->widget(0)->layout());
        // Puts a stretch just above the footer. With title, scroll area and footer the count is 3,
        // so it goes in at index 2 and the buttons stay at the bottom.
        resultLayout->insertStretch(resultLayout->count() - 1, 1);
        height = 320;
        if (error.isEmpty()) {
            m_systemSettingsButton->hide();
            m_doneButton->setText(tr("Done"));
            viewer_theme::applyStyle(m_doneButton, m_confirmButton->property("orvexDarkStyle").toString());
        }
    }
    // Return closes the result page whatever it lists: the system settings button never shows here, and the
    // choice page's default button left with its page.
    m_doneButton->setDefault(true);
    // The controls used so far went with the choice page, so the keyboard focus is given a new
    // place.
    m_doneButton->setFocus(Qt::OtherFocusReason);
    // On a short screen the list of formats not applied scrolls, and "Done" stays on the screen.
    height = fittedDialogHeight(height, availableScreenHeight(parentWidget() ? parentWidget() : this));
    QWidget *titleBar = findChild<QWidget *>(QStringLiteral("settingsTitleBar"));
    // The stack gets what the title bar leaves: with a bar of 40 px, 480 becomes 440. If no widget
    // of that name is found, the bar counts as 0.
    m_pages->setFixedHeight(height - (titleBar ? titleBar->height() : 0));
    // Keeps the layout from imposing its own minimum size on the dialog, which could work against
    // the fixed height set below. activate() then applies the pending layout changes before the
    // dialog is resized.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    layout()->activate();
    setFixedHeight(height);
}

void FirstRunAssociationDialog::openSystemSettings(const QString &)
{
    // The desktops have no settings page this program could open for one format; the button stays hidden.
}
