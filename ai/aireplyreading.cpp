/*
 * Turns the finished body of an AI request into the strings the window shows. readAiReply() takes
 * one of four ways out: error detail, refusal, snippet of a body without text, or the answer.
 * Bodies are scanned for repeated keys before they are parsed, and long answers are shortened for
 * display while the whole text is kept beside them.
 */
#include "ai/aireplyreading.h"

#include "ai/aiservice.h"
#include "ai/jsonkeyscan.h"
#include "ocr/imagetranslationsteps.h"

#include <QCoreApplication>

QJsonDocument parseAiReplyJson(const QByteArray &body, bool *refused)
{
    // The scan needs the raw bytes: a QJsonObject holds one value per key, so a repetition can no
    // longer be seen after parsing.
    const bool repeated = jsonRepeatsKey(body);
    if (refused)
        *refused = repeated;
    return repeated ? QJsonDocument() : QJsonDocument::fromJson(body);
}

QString aiReplyRepeatedKeysText()
{
    return QCoreApplication::translate("MainWindow",
                                       "AI reply refused: it names the same field twice in one JSON object.");
}

int aiCharacterCount(const QString &text)
{
    int count = 0;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        // A surrogate pair is two code units but one character; a lone half counts as one too.
        if (text.at(i).isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

AiShownText aiShownText(const QString &whole)
{
    // Stays -1 when the whole text fits.
    int cut = -1;
    int paragraphStart = 0;
    const int size = whole.size();
    for (int i = 0; i < size; ++i) {
        if (i >= kAiShownTextLimit) {
            cut = i;
            break;
        }
        const QChar c = whole.at(i);
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
            paragraphStart = i + 1;
        } else if (i - paragraphStart >= kAiShownParagraphLimit) {
            // A paragraph of exactly 8192 units followed by a line break passes; a further unit in
            // it puts the cut right after the 8192nd.
            cut = i;
            break;
        }
    }
    if (cut < 0)
        return {whole, false};
    // The cut would separate a high surrogate from what follows, so it moves back by one.
    if (cut > 0 && whole.at(cut - 1).isHighSurrogate())
        --cut;
    const QString head = whole.left(cut);
    const QString note = QCoreApplication::translate(
                             "MainWindow",
                             "[Shortened for display: the first %1 of %2 characters are shown. "
                             "“Copy all” copies the whole text.]")
                             .arg(aiCharacterCount(head))
                             .arg(aiCharacterCount(whole));
    return {head + QStringLiteral("\n\n") + note, true};
}

AiReplyReading readAiReply(const QByteArray &body, bool failed, bool translation)
{
    AiReplyReading reading;
    if (failed) {
        reading.detail = aiErrorDetail(body);
        return reading;
    }
    bool refused = false;
    const QJsonDocument document = parseAiReplyJson(body, &refused);
    if (refused) {
        reading.refusal = aiReplyRepeatedKeysText();
        return reading;
    }
    reading.text = chatReplyText(document);
    if (reading.text.isEmpty()) {
        reading.snippet = replyBodySnippet(body);
        return reading;
    }
    if (translation) {
        // The renderer parses the regions with the same reader.
        if (jsonRepeatsKey(image_translation::steps::unfenced(reading.text).toUtf8())) {
            // Cleared so that a refused translation leaves no text to hand on.
            reading.text.clear();
            reading.refusal = aiReplyRepeatedKeysText();
        }
        return reading;
    }
    reading.shown = aiShownText(reading.text);
    return reading;
}
