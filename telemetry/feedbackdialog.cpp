/*
 * A modal form that gathers a category, a message and an optional contact, and hands them to
 * StartupTelemetry. The three fields are mirrored in the settings as a draft: the constructor
 * restores it before connecting the change signals, and from then on every edit writes it back.
 * Sending checks the message, locks the form and waits for a callback. A failure unlocks the form
 * with the draft intact, while success sets m_sent, which stops draft writing and turns the Send
 * button into Close.
 */
#include "telemetry/feedbackdialog.h"

#include "app/framelessdialogshell.h"
#include "app/settingscombobox.h"
#include "app/viewertheme.h"
#include "telemetry/startuptelemetry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The selectors depend on object names: feedbackStatus and feedbackContactLimit are set in the
// constructor, and a rename on one side only would silently lose their grey, leaving the general
// QLabel colour.
const char kDialogSheet[] =
    "QDialog#feedbackDialog, QFrame#settingsWindowFrame { background: #2b2b2b; color: #eeeeee; }"
    "QLabel { background: transparent; color: #eeeeee; }"
    "QWidget#settingsTitleBar { background: #383839; border-bottom: 1px solid #2e2e2e; }"
    "QLabel#settingsTitleIcon { background: transparent; }"
    "QLabel#settingsWindowTitle { color: #eeeeee; font-size: 13px; font-weight: 600; }"
    "QPushButton#settingsTitleCloseButton { background: transparent; border: 0; border-radius: 0; padding: 0; "
    "color: #eeeeee; font-size: 16px; }"
    "QPushButton#settingsTitleCloseButton:hover { background: #e81123; color: white; }"
    "QLineEdit, QPlainTextEdit { background: #202020; border: 1px solid #454545; border-radius: 6px; "
    "padding: 7px 10px; color: #eeeeee; }"
    "QLabel#feedbackStatus, QLabel#feedbackContactLimit { color: #aaaaaa; }";

const char kCancelSheet[] =
    "QPushButton { border: 1px solid #454545; border-radius: 6px; min-height: 34px; padding: 0 16px; "
    "background: #292929; color: #eeeeee; }"
    "QPushButton:hover { background: #363636; }"
    "QPushButton:disabled { background: #202020; color: #aaaaaa; }";

// %1 is the background, %2 the text and %3 the hover background, all filled in by the constructor.
// The disabled state uses fixed greys, so a button that cannot be pressed does not show the
// accent.
const char kSendSheet[] =
    "QPushButton { border: 0; border-radius: 6px; min-height: 34px; padding: 0 16px; background: %1; color: %2; }"
    "QPushButton:hover { background: %3; }"
    "QPushButton:disabled { background: #454545; color: #aaaaaa; }";

// The draft holds the category as its index, not its value, so reordering the categories would
// change what a stored draft means.
const QString kDraftCategory = QStringLiteral("feedback/draftCategory");
const QString kDraftMessage = QStringLiteral("feedback/draftMessage");
const QString kDraftContact = QStringLiteral("feedback/draftContact");

// What each category sends, in the order the drop-down lists them.
const char *const kCategoryValues[] = {"bug", "suggestion", "other"};
// Runs parallel to kCategoryValues: the same index must mean the same category in both. The macro
// only marks the texts for translation; tr() looks them up when the drop-down is filled.
const char *const kCategoryTexts[] = {QT_TRANSLATE_NOOP("FeedbackDialog", "Problem report"),
                                      QT_TRANSLATE_NOOP("FeedbackDialog", "Feature suggestion"),
                                      QT_TRANSLATE_NOOP("FeedbackDialog", "Other")};
// Must match the length of both arrays, as it bounds the loop that reads them and the restored
// index.
constexpr int kCategoryCount = 3;

} // namespace

FeedbackDialog::FeedbackDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("feedbackDialog"));
    setWindowTitle(tr("Feedback"));
    setModal(true);
    resize(470, 414);
    QVBoxLayout *content = buildFramelessDialogShell(this, tr("Feedback"), QString::fromLatin1(kDialogSheet),
                                                     QMargins(20, 18, 20, 16), 10);

    auto *intro = new QLabel(tr("Tell us what could be better. Your feedback goes straight to the developer."));
    intro->setWordWrap(true);
    content->addWidget(intro);

    // The row has no parent yet; its widgets get theirs when the content layout takes the row in.
    auto *categoryRow = new QHBoxLayout;
    categoryRow->setSpacing(12);
    categoryRow->addWidget(new QLabel(tr("Type")));
    m_category = new SettingsComboBox;
    m_category->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_category->setExpandPopupToContent(false);
    m_category->setMaxVisibleItems(4);
    for (int i = 0; i < kCategoryCount; ++i)
        m_category->addItem(tr(kCategoryTexts[i]), QString::fromLatin1(kCategoryValues[i]));
    QSettings settings;
    // A stored index is forced into range: 7 becomes 2, -1 becomes 0, and a value that is no
    // number reads as 0.
    m_category->setCurrentIndex(qBound(0, settings.value(kDraftCategory, 0).toInt(), kCategoryCount - 1));
    categoryRow->addWidget(m_category, 1);
    content->addLayout(categoryRow);

    m_message = new QPlainTextEdit;
    m_message->setPlaceholderText(tr("Describe the problem or your suggestion..."));
    // The editor has no length limit, so an overlong draft comes back whole and is refused only on
    // sending.
    m_message->setPlainText(settings.value(kDraftMessage).toString());
    content->addWidget(m_message, 1);

    m_counterLabel = new QLabel;
    m_counterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    content->addWidget(m_counterLabel);

    m_contact = new QLineEdit;
    m_contact->setPlaceholderText(tr("Contact (optional) - so we can reply to you"));
    // Set before the text, so a stored contact that is too long is cut as it is restored.
    m_contact->setMaxLength(MaximumContactLength);
    m_contact->setText(settings.value(kDraftContact).toString());
    content->addWidget(m_contact);
    m_contactLimitLabel = new QLabel(tr("A contact can be at most %1 characters long; anything longer is cut off.")
                                         .arg(MaximumContactLength));
    m_contactLimitLabel->setObjectName(QStringLiteral("feedbackContactLimit"));
    m_contactLimitLabel->setWordWrap(true);
    // The field cannot hold more than the limit, so a full field is the only sign that something
    // may have been cut. A contact of exactly that length shows the note too.
    m_contactLimitLabel->setVisible(m_contact->text().size() >= MaximumContactLength);
    content->addWidget(m_contactLimitLabel);

    m_statusLabel = new QLabel;
    m_statusLabel->setWordWrap(true);
    m_statusLabel->setObjectName(QStringLiteral("feedbackStatus"));
    content->addWidget(m_statusLabel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    m_cancelButton = new QPushButton(tr("Cancel"));
    m_sendButton = new QPushButton(tr("Send feedback"));
    // Enter in the contact field therefore sends, while in the message it starts a new line.
    m_sendButton->setDefault(true);
    for (QPushButton *button : {m_cancelButton, m_sendButton}) {
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        buttons->addWidget(button);
    }
    content->addLayout(buttons);

    viewer_theme::applyStyle(m_cancelButton, QString::fromLatin1(kCancelSheet));
    const QColor accent = viewer_theme::accentStorage();
    // The accent is read once here, and lighter(110) makes the hover colour a tenth brighter.
    viewer_theme::applyStyle(m_sendButton, QString::fromLatin1(kSendSheet)
                                               .arg(accent.name(), viewer_theme::foreground(accent),
                                                    accent.lighter(110).name()));

    // No signal is connected yet, so the counter for the restored text has to be set by hand.
    updateCounter(m_message, m_counterLabel);

    // A build that names no ingestion host can never send: say so before anything is typed, and offer no
    // Send that could only fail. What is typed is still kept as a draft.
    m_canSend = StartupTelemetry::hasIngestionHost();
    if (!m_canSend) {
        m_sendButton->setEnabled(false);
        m_statusLabel->setText(tr("This copy of Orvex has no feedback service configured, so feedback cannot be "
                                  "sent from it."));
    }

    // Both placeholders in the dim placeholder colour of the theme, not in the text colour the sheet gives.
    viewer_theme::keepPlaceholderColour(m_message);
    viewer_theme::keepPlaceholderColour(m_contact);

    // Connected only now: restoring the draft above must not write it back.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        updateCounter(m_message, m_counterLabel);
        saveDraft();
    });
    connect(m_contact, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_contactLimitLabel->setVisible(text.size() >= MaximumContactLength);
        saveDraft();
    });
    connect(m_category, &SettingsComboBox::currentIndexChanged, this, [this] { saveDraft(); });
    // Cancelling leaves the draft in the settings, and the next dialog opens with it.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sendButton, &QPushButton::clicked, this, [this] { onSendClicked(); });
}

// Counts UTF-16 units of the untrimmed text, as the check in onSendClicked does, so the two agree;
// an emoji outside the basic plane counts as two.
void FeedbackDialog::updateCounter(QPlainTextEdit *message, QLabel *counter)
{
    counter->setText(tr("%1 / %2").arg(message->toPlainText().size()).arg(MaximumMessageLength));
}

void FeedbackDialog::saveDraft()
{
    // Clearing the fields after a successful send fires their change signals, which would write
    // the removed draft keys again.
    if (m_sent)
        return;
    QSettings settings;
    settings.setValue(kDraftCategory, m_category->currentIndex());
    settings.setValue(kDraftMessage, m_message->toPlainText());
    settings.setValue(kDraftContact, m_contact->text());
    // Written out on every edit, so the text does not depend on the dialog being closed normally.
    settings.sync();
}

// Removes the keys instead of storing empty values, so the next dialog starts from the defaults,
// with the first category selected.
void FeedbackDialog::clearDraft()
{
    QSettings settings;
    settings.remove(kDraftCategory);
    settings.remove(kDraftMessage);
    settings.remove(kDraftContact);
    settings.sync();
}

// Locks the controls, not the dialog: Escape can still close it while an answer is pending.
void FeedbackDialog::setBusy(bool busy)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{m_category, m_message, m_contact, m_cancelButton})
        widget->setEnabled(!busy);
    // m_canSend keeps the button off without an ingestion host, whatever the busy state.
    m_sendButton->setEnabled(!busy && m_canSend);
    m_sendButton->setText(busy ? tr("Sending...") : tr("Send feedback"));
}

void FeedbackDialog::onSendClicked()
{
    // After a success the same button reads Close, so a click must end the dialog and not send
    // again.
    if (m_sent) {
        accept();
        return;
    }
    if (!m_canSend)
        return;
    const QString message = m_message->toPlainText();
    // Trimming serves this test only; the message is sent as typed, with its outer spaces and line
    // breaks.
    if (message.trimmed().isEmpty()) {
        m_statusLabel->setText(tr("Please write a few words first."));
        m_message->setFocus();
        return;
    }
    // The editor lets longer text in, so the limit is enforced here; a message of exactly the
    // maximum length passes.
    if (message.size() > MaximumMessageLength) {
        m_statusLabel->setText(tr("Please keep it within %1 characters.").arg(MaximumMessageLength));
        m_message->setFocus();
        return;
    }
    // Must come before the submission: an answer given at once runs finishSend inside that call,
    // and locking afterwards would leave the form stuck in its busy state.
    setBusy(true);
    m_statusLabel->clear();
    const QPointer<FeedbackDialog> guarded(this);
    // The client may answer at once (nothing can be sent) or later, possibly after the dialog is gone.
    StartupTelemetry::submitFeedback(m_category->currentData().toString(), message, m_contact->text(),
                                     [guarded](bool success) {
                                         if (guarded)
                                             guarded->finishSend(success);
                                     });
}

// A failure has nothing to save, since each edit has already stored the draft; unlocking the form
// is enough for another try.
void FeedbackDialog::finishSend(bool success)
{
    if (!success) {
        setBusy(false);
        m_statusLabel->setText(
            tr("Sending failed. Your text is kept as a draft on this device - please try again later."));
        return;
    }
    // Set before the fields are cleared, because saveDraft relies on it to ignore those changes.
    m_sent = true;
    clearDraft();
    m_message->clear();
    m_contact->clear();
    // Needed to enable the button again, but it also enables the fields and restores the Send
    // text, so the lines that disable the fields and set Close have to follow it.
    setBusy(false);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_category, m_message, m_contact, m_cancelButton})
        widget->setEnabled(false);
    m_sendButton->setText(tr("Close"));
    m_statusLabel->setText(tr("Thank you - your feedback has been sent."));
}
