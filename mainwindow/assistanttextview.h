#pragma once

#include <QPlainTextEdit>

// A page of the assistant panel: a read-only text view that can show a long AI answer shortened while it
// keeps the whole answer for copying. The whole answer is forgotten as soon as the view's text changes any
// other way (progress, the recognised text, a new answer).
class AssistantTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit AssistantTextView(QWidget *parent = nullptr);

    // Shows shown; whole is what wholeText returns until the text changes again.
    void showShortened(const QString &shown, const QString &whole);
    bool isShortened() const { return m_shortened; }
    // The whole answer behind a shortened text, else the plain text.
    QString wholeText() const;

private:
    QString m_whole;
    bool m_shortened = false;
    bool m_showing = false;
};

// The text behind a page for copying and counting: the whole answer of an AssistantTextView, else the
// page's plain text; empty for no page.
QString assistantPageText(const QPlainTextEdit *page);
