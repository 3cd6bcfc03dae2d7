#pragma once

#include <QPlainTextEdit>

// A page of the assistant panel: a read-only text view that can show a long AI answer shortened while it
// keeps the whole answer for copying, and that can show a message (progress, a failure, a missing setting)
// that is read but is not text of the image: a message is neither copied nor counted. The whole answer and
// the message mark are forgotten as soon as the view's text changes any other way (the recognised text, a
// new answer).
class AssistantTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit AssistantTextView(QWidget *parent = nullptr);

    // Shows shown; whole is what wholeText returns until the text changes again.
    void showShortened(const QString &shown, const QString &whole);
    bool isShortened() const { return m_shortened; }
    // Shows a message about the work rather than a result; wholeText is empty until the text changes again.
    void showMessage(const QString &message);
    bool isMessage() const { return m_message; }
    // The whole answer behind a shortened text, nothing behind a message, else the plain text.
    QString wholeText() const;

private:
    QString m_whole;
    bool m_shortened = false;
    bool m_message = false;
    bool m_showing = false;
};

// The text behind a page for copying and counting: the whole answer of an AssistantTextView (nothing while
// it shows a message), else the page's plain text; empty for no page.
QString assistantPageText(const QPlainTextEdit *page);

// Shows a message on a page: as a message on an AssistantTextView, else as its plain text.
void showAssistantMessage(QPlainTextEdit *page, const QString &message);
