#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// Reading a finished AI reply, away from the GUI thread: a reply can be as large as the reply cap, and both
// its parse and the layout of a long answer in a text view take time that the window must not wait for.

// The body parsed as JSON, unless some object of it repeats a key (see jsonRepeatsKey): then a null
// document, and *refused (when given) is set.
QJsonDocument parseAiReplyJson(const QByteArray &body, bool *refused = nullptr);
// The text shown for such a reply.
QString aiReplyRepeatedKeysText();

// Limits of what the assistant's text view is given: laying out one paragraph takes time that grows with
// the square of its length (a quarter of a million characters without a space: many seconds), so a text far
// beyond anything anyone reads in the panel is cut, in UTF-16 code units, at whichever limit it reaches
// first.
constexpr int kAiShownTextLimit = 256 * 1024;
constexpr int kAiShownParagraphLimit = 8 * 1024;

// A text as the view shows it: whole when within the limits, else its beginning, never splitting a
// character, followed by a blank line and a note that says how much is shown.
struct AiShownText
{
    QString text;
    bool shortened = false;
};
AiShownText aiShownText(const QString &whole);
// Code points of a text (a character outside the basic plane counts once), without copying it.
int aiCharacterCount(const QString &text);

// What the window needs of a finished reply.
struct AiReplyReading
{
    QString refusal;  // non-empty: the reply was not read, and this says why
    QString text;     // the answer text, whole; empty when none
    AiShownText shown; // the answer as the view shows it (not for a translation, which goes to the renderer)
    QString detail;   // a failed reply: aiErrorDetail of the body
    QString snippet;  // a successful reply without text: replyBodySnippet of the body
};
// failed: the request ended with a network or HTTP error. translation: the answer must carry the regions
// JSON, which is held to the same rule on repeated keys before the renderer reads it.
AiReplyReading readAiReply(const QByteArray &body, bool failed, bool translation);
