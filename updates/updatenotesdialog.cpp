/*
 * Builds the scrollable list of release notes and decides when it may open. openHistory shows the
 * dialog at once when updates are off or a release is already known; otherwise it waits until the
 * update service has left its Checking state, so that the list can include what the check found.
 * The constructor copies the service's manifest and turns each usable changelog entry into plain
 * labels. Nothing follows the service afterwards, so the result of a later check shows only in a
 * newly opened dialog.
 */
#include "updates/updatenotesdialog.h"

#include "app/framelessdialogshell.h"
#include "app/viewertheme.h"
#include "updates/manifest.h"
#include "updates/releasehistory.h"
#include "updates/updateservice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The first selector uses the object name that the constructor gives the dialog, so the two must
// change together; with another name that rule would match nothing.
const char kDialogRules[] =
    "QDialog#updateNotesDialog { background: #242424; color: #eeeeee; }"
    "QLabel { background: transparent; color: #eeeeee; }";
const QString kButtonSheet = QStringLiteral(
    "QPushButton { min-height: 34px; min-width: 82px; padding: 0 14px; border: 1px solid #454545; "
    "border-radius: 6px; background: #292929; color: #e4e4e4; }"
    "QPushButton:hover { background: #363636; }"
    "QPushButton:disabled { background: #303030; color: #aaaaaa; }");
const QString kVersionSheet = QStringLiteral("font-size: 15px; font-weight: 600; color: #f0f0f0;");
const QString kGroupSheet = QStringLiteral("font-size: 12px; color: #c8c8c8;");

// Release notes from the feed end up here, so the format is fixed to plain text: QLabel would
// otherwise guess, and could render notes containing tags as rich text. Wrapping is needed because
// the list has its horizontal scroll bar switched off.
QLabel *listLabel(const QString &text, const QString &sheet, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    viewer_theme::applyStyle(label, sheet);
    return label;
}

// A group's title line, then one "• item" line per item.
QString groupText(const QJsonObject &group)
{
    // A group titled "Fixes" with the items "A" and "B" becomes three lines: "Fixes", "• A" and "•
    // B". A missing title leaves an empty first line, and a missing items array leaves the title
    // alone.
    QStringList lines{group.value(QStringLiteral("title")).toString()};
    for (const QJsonValue &item : group.value(QStringLiteral("items")).toArray())
        lines.append(QStringLiteral("• ") + item.toString());
    return lines.join(QLatin1Char('\n'));
}

QString languageOf(bool english)
{
    return english ? QStringLiteral("en-US") : QStringLiteral("zh-CN");
}

// show() returns at once, so the delete-on-close attribute is what frees the dialog. It is set
// here and not in the constructor: a dialog that a caller builds directly stays alive until its
// owner deletes it.
void openNow(const QString &language, QWidget *parent)
{
    auto *dialog = new UpdateNotesDialog(language, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Narrows the application-wide modality set by the constructor to the parent's window. It has
    // to come before show(), because Qt does not apply a modality change to a window that is
    // already visible.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

} // namespace

UpdateNotesDialog::UpdateNotesDialog(bool english, QWidget *parent)
    : UpdateNotesDialog(languageOf(english), parent)
{
}

UpdateNotesDialog::UpdateNotesDialog(const QString &language, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Update history"));
    setObjectName(QStringLiteral("updateNotesDialog"));
    setModal(true);
    resize(540, 520);
    QVBoxLayout *column = buildFramelessDialogShell(this, tr("Update history"),
                                                    framelessDialogSheet(kDialogRules, "") + viewer_theme::scrollbars(),
                                                    QMargins(18, 16, 18, 14), 12);

    // Without a service the manifest is a default one; its empty page address then keeps the
    // release page button hidden.
    const updates::UpdateService *service = updates::UpdateService::instance();
    const updates::Manifest manifest = service ? service->manifest() : updates::Manifest();

    auto *heading = new QLabel(tr("Update history"), this);
    viewer_theme::applyStyle(heading, QStringLiteral("font-size: 16px; font-weight: 600; color: #ffffff;"));
    column->addWidget(heading);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewer_theme::applyStyle(scroll, QStringLiteral("QScrollArea { background: transparent; border: 0; }")
                                         + viewer_theme::scrollbars());
    auto *list = new QWidget(scroll);
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 8, 0);
    entries->setSpacing(10);

    const QStringList languages = updates::notesLanguages(language);
    bool anyEntry = false;
    const QJsonArray changelog = updates::fullReleaseChangelog(manifest.changelog, manifest.version, manifest.build);
    for (const QJsonValue &value : changelog) {
        const QJsonObject entry = value.toObject();
        const QJsonObject sections = entry.value(QStringLiteral("sections")).toObject();
        QJsonArray groups;
        // The first language that has groups wins, for this entry alone, so neighbouring releases
        // may appear in different languages. With the codes "de" and "en-US" and an entry holding
        // only "en-US", the first pass yields an empty array and the second fills it and stops.
        for (const QString &key : languages) {
            groups = sections.value(key).toArray();
            if (!groups.isEmpty())
                break;
        }
        const QString version = entry.value(QStringLiteral("version")).toString();
        if (version.isEmpty() || groups.isEmpty())
            continue;
        anyEntry = true;
        entries->addWidget(listLabel(QStringLiteral("v%1").arg(version), kVersionSheet, list));
        for (const QJsonValue &group : qAsConst(groups))
            entries->addWidget(listLabel(groupText(group.toObject()), kGroupSheet, list));
    }
    // Reached when no entry had both a version and groups. The manifest's single notes text is
    // then tried in the same language order; trimming makes a text of blanks count as missing, so
    // the next language gets its turn before the placeholder is used.
    if (!anyEntry) {
        QString notes;
        for (const QString &key : languages) {
            notes = manifest.notes.value(key).toString().trimmed();
            if (!notes.isEmpty())
                break;
        }
        if (notes.isEmpty())
            notes = tr("No update notes yet.");
        entries->addWidget(listLabel(notes, kGroupSheet, list));
    }
    entries->addStretch();
    // QScrollArea switches on the widget's background fill inside setWidget, so the calls that
    // switch it off have to follow this one.
    scroll->setWidget(list);
    // The scroll area fills its page with the palette's window colour; the dark dialog must show through.
    list->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *page = new QPushButton(tr("Open release page"), this);
    page->setObjectName(QStringLiteral("updateNotesPageButton"));
    viewer_theme::applyStyle(page, kButtonSheet);
    const QUrl pageUrl = manifest.pageUrl;
    // Only a secure web address is opened in the browser: the feed is signed, but its address is still data.
    page->setVisible(pageUrl.scheme() == QLatin1String("https") && !pageUrl.host().isEmpty());
    connect(page, &QPushButton::clicked, this, [pageUrl] { QDesktopServices::openUrl(pageUrl); });
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("updateNotesCloseButton"));
    viewer_theme::applyStyle(close, kButtonSheet);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(page);
    buttons->addStretch();
    buttons->addWidget(close);
    column->addLayout(buttons);
}

UpdateNotesDialog::~UpdateNotesDialog() = default;

void UpdateNotesDialog::openHistory(bool english, QWidget *parent)
{
    openHistory(languageOf(english), parent);
}

void UpdateNotesDialog::openHistory(const QString &language, QWidget *parent)
{
    updates::UpdateService *service = updates::UpdateService::instance();
    if (!service || !service->enabled() || !service->manifest().version.isEmpty()) {
        openNow(language, parent);
        return;
    }
    // No release known yet: check first and open once the check has ended, whatever its outcome. The guard
    // ends the wait with the parent, so a closed window gets no dialog.
    QObject *owner = parent ? static_cast<QObject *>(parent) : QCoreApplication::instance();
    auto *guard = new QObject(owner);
    // A check already under way is waited for, and only otherwise is a new one started. The signal
    // is connected before check() is called, so a change emitted during that call is not missed.
    const bool checking = service->state() == updates::UpdateService::Checking;
    QObject::connect(service, &updates::UpdateService::changed, guard, [service, guard, language, parent] {
        if (service->state() == updates::UpdateService::Checking)
            return;
        // deleteLater keeps the guard alive until control is back in the event loop, so the
        // connection is cut first; another changed signal before then would open a second dialog.
        QObject::disconnect(service, nullptr, guard, nullptr);
        openNow(language, parent);
        guard->deleteLater();
    });
    if (!checking)
        service->check(true);
}
