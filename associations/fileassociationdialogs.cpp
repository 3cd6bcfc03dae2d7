/*
 * Both dialogs are built on the stack and run modally, so the slots work on local variables and
 * the result is read before the function returns. Accepting the first hands the extension to
 * onRowChangeRequested. The second fills a list from the candidate applications, lets the user add
 * one by path, and passes the chosen bundle id and path on to be set as the default. Each list
 * item carries its own id and path, so the list can be rebuilt at any moment without tracking row
 * numbers. The accent is read from storage whenever a dialog opens.
 */
#include "associations/fileassociationsettings.h"

#include "app/framelessdialogshell.h"
#include "app/viewertheme.h"
#include "associations/launchservices.h"
#include "associations/xdgmimeapps.h"

#include <QDialog>
#include <QDir>
#include <QIcon>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The association page's two dialogs: the explanation shown when a format is unticked, and the "Open with"
// chooser that makes another application (or this program) the format's default.

namespace {

const char UncheckSheet[] =
    "QDialog#associationUncheckDialog, QFrame#settingsWindowFrame { background: #242424; color: #eeeeee; }"
    "QWidget#settingsTitleBar { background: #3b3b3d; border-bottom: 1px solid #343434; }"
    "QLabel#settingsWindowTitle { color: #eeeeee; font-size: 13px; font-weight: 600; }"
    "QLabel { background: transparent; color: #eeeeee; font-size: 13px; }";

// %1 is the accent as selection background and %2 the text colour on it. The sheet goes through
// QString::arg, so a literal percent sign followed by a digit must not be added here.
const char ChooserSheet[] =
    "QDialog#macOpenWithDialog, QFrame#settingsWindowFrame { background: #242424; color: #eeeeee; }"
    "QLabel { background: transparent; color: #eeeeee; }"
    "QWidget#settingsTitleBar { background: #3b3b3d; border-bottom: 1px solid #343434; }"
    "QLabel#settingsWindowTitle { background: transparent; color: #eeeeee; font-size: 13px; font-weight: 600; }"
    "QLabel#openWithSubtitle { color: #aaaaaa; font-size: 13px; background: transparent; }"
    "QListWidget#openWithList { background: #1c1c1c; border: 1px solid #414141; border-radius: 8px; padding: 4px; "
    "outline: 0; color: #eeeeee; }"
    "QListWidget#openWithList::item { border-radius: 6px; padding: 4px 8px; color: #eeeeee; }"
    "QListWidget#openWithList::item:hover { background: rgba(128,128,128,0.12); }"
    "QListWidget#openWithList::item:selected { background: %1; color: %2; }";

const char UncheckCancelSheet[] =
    "QPushButton { border: 1px solid #454545; border-radius: 6px; color: #e4e4e4; min-height: 34px; "
    "padding: 0 16px; background: #292929; }QPushButton:hover { background: #363636; }";
// The placeholders do not appear in numeric order: %1 is the background, %2 the text and %3 the
// hover background, matching arg(name, fg, hover).
const char UncheckConfirmSheet[] =
    "QPushButton { border: 0; border-radius: 6px; color: %2; min-height: 34px; padding: 0 18px; background: %1; }"
    "QPushButton:hover { background: %3; }";
const char ChooserSecondarySheet[] =
    "QPushButton { border: 1px solid #454545; border-radius: 6px; color: #e4e4e4; min-height: 34px; "
    "padding: 0 14px; background: #292929; }QPushButton:hover { background: #363636; }";
// Takes the same three arguments as the sheet above it, but also needs a disabled look, since the
// chooser switches this button off while no row is current.
const char ChooserConfirmSheet[] =
    "QPushButton { border: 0; border-radius: 6px; color: %2; min-height: 34px; padding: 0 16px; background: %1; }"
    "QPushButton:hover { background: %3; }QPushButton:disabled { background: #303030; color: #aaaaaa; }";

// Colours as text, ready to be put into a style sheet. storedAccent fills the fields by position,
// so their order here must match its return statement.
struct Accent
{
    QString name;
    QString fg;
    QString hover;
};

Accent storedAccent()
{
    const QColor accent = viewer_theme::accentStorage();
    // lighter(110) multiplies the HSV value by 1.1, so a value of 200 becomes 220 for the hover
    // colour. A colour that would pass the maximum loses saturation instead.
    return {accent.name(), viewer_theme::foreground(accent), accent.lighter(110).name()};
}

// The parent owns the button. Without an object name it stays unnamed, and selectors or lookups by
// name will not find it.
QPushButton *dialogButton(QWidget *parent, const QString &text, const char *objectName = nullptr)
{
    auto *button = new QPushButton(text, parent);
    if (objectName)
        button->setObjectName(QLatin1String(objectName));
    // The layout then places the button by its full rectangle and not by the style's inner one, so
    // styled buttons line up with their neighbours.
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return button;
}

// The icon the desktop shows for the application: this program's own, a desktop entry's Icon (a theme name or
// a file), else what the file system shows for the path.
QIcon applicationIcon(const MacApplicationCandidate &candidate, QFileIconProvider &icons)
{
    // Tested first, so this program shows its built-in picture whether its candidate path is a
    // desktop entry or a bundle. Bundle ids are compared without regard to case throughout.
    if (candidate.bundleId.compare(launch_services::orvexBundleId(), Qt::CaseInsensitive) == 0)
        return QIcon(QStringLiteral(":/branding/app.png"));
    if (candidate.path.endsWith(QLatin1String(".desktop"))) {
        const QString name =
            xdg::unescapeValue(xdg::readGroup(candidate.path, QStringLiteral("Desktop Entry")).value(QStringLiteral("Icon")));
        // "/opt/x/icon.png" is loaded as a file, while "x-viewer" is looked up in the current icon
        // theme. The check below drops the result when the entry names no icon or the theme lacks
        // it, and the function goes on to the file system's icon.
        const QIcon icon = QDir::isAbsolutePath(name) ? QIcon(name) : QIcon::fromTheme(name);
        if (!name.isEmpty() && !icon.isNull())
            return icon;
    }
    return icons.icon(QFileInfo(candidate.path));
}

} // namespace

// Changes no association itself. Only accepting, through "Open picker", goes on to the change
// request; Cancel, Escape or closing the window ends here with nothing done.
void FileAssociationSettings::showUncheckDialog(const QString &extension)
{
    const Accent accent = storedAccent();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("associationUncheckDialog"));
    dialog.setWindowTitle(tr("Change default app"));
    // The window title is read back as an argument, so it has to be set before this call. The
    // returned layout is where the dialog's own content goes.
    QVBoxLayout *content = buildFramelessDialogShell(&dialog, dialog.windowTitle(), QString::fromLatin1(UncheckSheet),
                                                     QMargins(24, 20, 24, 20), 16);

#ifdef Q_OS_MACOS
    const QString text =
        tr("The system always keeps one default app for each format, so a default cannot be set to “none”. To change "
           "the app for %1, select a file in Finder → Get Info → Open with → Change All.");
#else
    const QString text =
        tr("The system always keeps one default app for each format, so a default cannot be set to “none”. To change "
           "the app for %1, choose another one with “Open picker”, or use your desktop's default applications "
           "settings.");
#endif
    // The extension comes without its dot, so "png" is shown as ".png". Plain text format keeps
    // the label from guessing whether the text is markup.
    auto *label = new QLabel(text.arg(QLatin1Char('.') + extension), &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    content->addWidget(label);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    QPushButton *cancel = dialogButton(&dialog, tr("Cancel"));
    QPushButton *picker = dialogButton(&dialog, tr("Open picker"), "associationConfirm");
    viewer_theme::applyStyle(cancel, QString::fromLatin1(UncheckCancelSheet));
    viewer_theme::applyStyle(picker, QString::fromLatin1(UncheckConfirmSheet).arg(accent.name, accent.fg, accent.hover));
    buttons->addWidget(cancel);
    buttons->addWidget(picker);
    content->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(picker, &QPushButton::clicked, &dialog, &QDialog::accept);
    picker->setDefault(true);

    // As high as the wrapped text needs at this width: adjustSize would measure the text at the layout's own
    // preferred width, wider than the dialog, and cut the last line of a longer translation.
    dialog.setFixedWidth(480);
    // heightForWidth gives -1 when the layout does not depend on the width; the minimum size hint
    // then supplies the height.
    dialog.resize(480, qMax(dialog.heightForWidth(480), dialog.minimumSizeHint().height()));
    if (dialog.exec() == QDialog::Accepted)
        onRowChangeRequested(extension);
}

// Returns 1 when the default was set, 0 when the user cancelled or declined, and -1 when setting
// it failed. The error pointer may be null; otherwise it is cleared first, so a cancelled dialog
// leaves no old message behind.
int FileAssociationSettings::showMacOpenWithDialog(const QString &extension, QString *error)
{
    if (error)
        error->clear();
    // A local copy that may grow: an application picked by hand is put in front of it further
    // down.
    QVector<MacApplicationCandidate> candidates = macCandidateApplicationsForExtension(extension);
    const Accent accent = storedAccent();

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("macOpenWithDialog"));
    dialog.setWindowTitle(tr("Change default app"));
    // The scroll bar sheet is appended after arg has run, so only the placeholders of ChooserSheet
    // are replaced.
    QVBoxLayout *content = buildFramelessDialogShell(
        &dialog, dialog.windowTitle(), QString::fromLatin1(ChooserSheet).arg(accent.name, accent.fg) + viewer_theme::scrollbars(),
        QMargins(22, 18, 22, 18), 12);

    auto *subtitle =
        new QLabel(tr("Choose the default application to open %1 files:").arg(QLatin1Char('.') + extension), &dialog);
    subtitle->setObjectName(QStringLiteral("openWithSubtitle"));
    subtitle->setWordWrap(true);
    content->addWidget(subtitle);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("openWithList"));
    list->setIconSize(QSize(24, 24));
    // Lets the view measure one item for all of them, which holds because fillOpenWithList gives
    // every item the same size hint.
    list->setUniformItemSizes(true);
    list->setSpacing(2);
    list->setMinimumHeight(210);
    content->addWidget(list, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPushButton *other = dialogButton(&dialog, tr("Choose other app…"), "settingsSecondaryButton");
    QPushButton *cancel = dialogButton(&dialog, tr("Cancel"), "settingsSecondaryButton");
    QPushButton *confirm = dialogButton(&dialog, tr("Set as default app"), "associationConfirm");
    buttons->addWidget(other);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    content->addLayout(buttons);

    QFileIconProvider icons;
    // This first fill runs before currentRowChanged is connected, so the button's state has to be
    // set by hand on the next line. Later fills reach it through the signal.
    fillOpenWithList(list, candidates, icons, QString());
    confirm->setEnabled(list->currentItem() != nullptr);

    viewer_theme::applyStyle(other, QString::fromLatin1(ChooserSecondarySheet));
    viewer_theme::applyStyle(cancel, QString::fromLatin1(ChooserSecondarySheet));
    viewer_theme::applyStyle(confirm, QString::fromLatin1(ChooserConfirmSheet).arg(accent.name, accent.fg, accent.hover));

    connect(list, &QListWidget::currentRowChanged, confirm, [confirm](int row) { confirm->setEnabled(row >= 0); });
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // Capturing by reference works because the click can only arrive while exec below is running,
    // when list, candidates and icons still exist.
    connect(other, &QPushButton::clicked, &dialog, [&] {
        const QString path = macChooseApplicationBundlePath(tr("Choose Application"));
        if (path.isEmpty())
            return;
        const MacApplicationCandidate picked = macApplicationCandidateForBundlePath(path);
        // Without a bundle id the application could neither be matched against the list nor named
        // when setting the default, so the pick is dropped and the list stays as it was.
        if (picked.bundleId.isEmpty())
            return;
        // Keeps an application from appearing twice. With A and B listed, picking B only selects
        // row 1, while picking C gives C, A, B with row 0 selected.
        const bool listed = std::any_of(candidates.cbegin(), candidates.cend(), [&picked](const MacApplicationCandidate &c) {
            return c.bundleId.compare(picked.bundleId, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            candidates.prepend(picked);
        fillOpenWithList(list, candidates, icons, picked.bundleId);
    });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    confirm->setDefault(true);

    // The button row decides the least width: a translation of "Choose other app…" runs long, and the layout
    // would otherwise squeeze a button below its text down to the style's minimum.
    for (QPushButton *button : {other, cancel, confirm}) {
        // Polishing applies the style sheet first; a size hint taken earlier would lack its
        // padding and borders.
        button->ensurePolished();
        button->setMinimumWidth(button->sizeHint().width());
    }
    // The minimum widths set above count in this hint: a button row that needs 520 px opens the
    // dialog at 520, a shorter one at 460.
    dialog.resize(qMax(460, dialog.minimumSizeHint().width()), 380);
    // The current item is checked as well because it is dereferenced below, and an empty list has
    // none.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return 0;
    const QString bundleId = list->currentItem()->data(Qt::UserRole).toString();
    const QString path = list->currentItem()->data(Qt::UserRole + 1).toString();
    // Choosing this program makes this copy the one the desktop opens every format of this program with.
    if (bundleId.compare(launch_services::orvexBundleId(), Qt::CaseInsensitive) == 0 && !confirmMoveToThisCopy())
        return 0;
    return macSetDefaultApplicationForExtension(extension, bundleId, path, error) ? 1 : -1;
}

// Rebuilds the list and picks the current row in three steps: the application named by selection,
// else the first that is not the default, else row 0. For A (default), B, C an empty selection
// gives B, the id of C gives C, and A alone gives A. An empty candidate list leaves no current
// row.
void FileAssociationSettings::fillOpenWithList(QListWidget *list, const QVector<MacApplicationCandidate> &candidates,
                                               QFileIconProvider &icons, const QString &selection)
{
    list->clear();
    int selected = -1;
    int firstOther = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        const MacApplicationCandidate &candidate = candidates.at(i);
        auto *item = new QListWidgetItem(applicationIcon(candidate, icons),
                                         candidate.isCurrentDefault
                                             ? QStringLiteral("%1  (%2)").arg(candidate.name, tr("Current default"))
                                             : candidate.name);
        // These two roles are what showMacOpenWithDialog reads back after acceptance, so both
        // places must change together.
        item->setData(Qt::UserRole, candidate.bundleId);
        item->setData(Qt::UserRole + 1, candidate.path);
        item->setToolTip(candidate.path);
        item->setSizeHint(QSize(0, 36));
        list->addItem(item);
        // The emptiness test stops an empty selection from matching a candidate whose bundle id is
        // empty too.
        if (!selection.isEmpty() && candidate.bundleId.compare(selection, Qt::CaseInsensitive) == 0)
            selected = i;
        if (firstOther < 0 && !candidate.isCurrentDefault)
            firstOther = i;
    }
    if (selected >= 0)
        list->setCurrentRow(selected);
    else if (firstOther >= 0)
        list->setCurrentRow(firstOther);
    else if (list->count() > 0)
        list->setCurrentRow(0);
}
