/*
 * Keeps one view in one of three states: plain text, a shortened text with the whole kept aside,
 * or a message. Both show methods set the state first, then raise m_showing around setPlainText so
 * that the textChanged handler leaves it alone. A text change from elsewhere finds m_showing false
 * and puts the view back to plain.
 */
#include "mainwindow/assistanttextview.h"

AssistantTextView::AssistantTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing)
            return;
        m_shortened = false;
        m_message = false;
        m_whole.clear();
    });
}

void AssistantTextView::showShortened(const QString &shown, const QString &whole)
{
    // Set first: the change signal's handlers already read the whole text.
    m_whole = whole;
    m_shortened = true;
    m_message = false;
    m_showing = true;
    setPlainText(shown);
    m_showing = false;
}

void AssistantTextView::showMessage(const QString &message)
{
    m_whole.clear();
    m_shortened = false;
    m_message = true;
    m_showing = true;
    setPlainText(message);
    m_showing = false;
}

QString AssistantTextView::wholeText() const
{
    if (m_message)
        return QString();
    return m_shortened ? m_whole : toPlainText();
}

QString assistantPageText(const QPlainTextEdit *page)
{
    // The cast gives null for no page as well as for another kind of view, so the page is tested
    // again below.
    if (const auto *view = qobject_cast<const AssistantTextView *>(page))
        return view->wholeText();
    return page ? page->toPlainText() : QString();
}

void showAssistantMessage(QPlainTextEdit *page, const QString &message)
{
    if (auto *view = qobject_cast<AssistantTextView *>(page))
        view->showMessage(message);
    else if (page)
        page->setPlainText(message);
}
