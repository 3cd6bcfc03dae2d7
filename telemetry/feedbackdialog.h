#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SettingsComboBox;

// The feedback form: a category, the message and an optional contact, sent through the statistics client.
// Everything typed is kept as a draft in the settings store until a send succeeds, so a failed or abandoned
// send loses nothing. Callers run it modally with exec() on their stack.
class FeedbackDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaximumMessageLength = 2000;
    static constexpr int MaximumContactLength = 128;

    explicit FeedbackDialog(QWidget *parent = nullptr);

    void onSendClicked();
    void saveDraft();
    void clearDraft();
    void setBusy(bool busy);
    // Writes "typed / 2000" for the message edit into the counter label.
    static void updateCounter(QPlainTextEdit *message, QLabel *counter);

private:
    void finishSend(bool success);

    SettingsComboBox *m_category = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLineEdit *m_contact = nullptr;
    // Under the contact field while it is full: a longer paste was cut there without a word otherwise.
    QLabel *m_contactLimitLabel = nullptr;
    QLabel *m_counterLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QPushButton *m_sendButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_sent = false;
    // False in a build without an ingestion host: Send stays disabled.
    bool m_canSend = true;
};
