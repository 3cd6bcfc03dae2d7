/*
 * Holds the prompt texts and puts them together into what one AI action sends. plan() is the entry
 * point: it picks the model, the system prompt and the user prompt, and says whether the image
 * goes along. Polish and recognition fill one template with the scene and the local text. A
 * translation joins a common head with one of two endings, depending on whether recognised lines
 * were supplied.
 */
#include "ai/aiprompts.h"

#include "app/uilanguage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ai_prompts {

QString scene()
{
    return QStringLiteral(
        "Current scene: the user is using a lightweight OCR image viewer. They opened an image, screenshot, "
        "receipt, code snippet, form, chat capture, web/app UI, or document photo, and expect accurate readable "
        "text for copying, searching, translation, or later organization. Infer the concrete content type from "
        "the image before deciding line breaks and wording.");
}

QString polish()
{
    return QStringLiteral(
        "%1\n\nTask: polish the local OCR result semantically and grammatically. Use the image only as a "
        "reference to understand context and recover obvious OCR mistakes. Improve wording, punctuation, "
        "spacing, paragraph breaks, bullet/list/table structure, and field formatting so the text is easier to "
        "read and copy. Preserve original meaning and important exact tokens such as code, URLs, file paths, "
        "commands, numbers, prices, dates, names, UI labels, and IDs. Do not invent missing information. Output "
        "only the polished and formatted OCR text.\n\nLocal OCR result to polish:\n%2");
}

QString recognition()
{
    return QStringLiteral(
        "%1\n\nTask: perform AI OCR refinement. Read all visible text from the image, compare it with the local "
        "OCR reference, fix recognition mistakes, remove obvious OCR noise, and lightly polish spacing, "
        "punctuation, and line breaks without inventing content. For code, URLs, file paths, numbers, prices, "
        "dates, UI labels, and IDs, keep exact characters whenever possible. Output only the final refined "
        "recognized text.\n\nLocal OCR reference:\n%2");
}

QString refinementSystem()
{
    return QStringLiteral(
        "You are an OCR refinement assistant inside an image viewer. Use the image as the source of truth, use "
        "local OCR as noisy reference, and answer in plain text only. Do not use markdown fences or "
        "explanations.");
}

QString translationSystem()
{
    return QStringLiteral(
        "You translate text inside images. Follow the user's JSON schema exactly; output JSON only.");
}

QString translation()
{
    // The text ends in a space because plan() appends boxMode() or ocrIdMode() directly to it.
    return QStringLiteral(
        "Translate visible natural-language text into %1, replacing text in-place on the image. Return ONLY a "
        "JSON object {\"regions\":[...]}, no explanations. Do not translate mathematical formulas, code, URLs or "
        "symbols. Omit unchanged text. Keep translations concise to fit their original region. ");
}

QString boxMode()
{
    // On this grid [500,0,500,1000] is the right half of the image, whatever its size in pixels.
    return QStringLiteral(
        "Locate each text block tightly. Each region is {\"box\":[x,y,width,height],\"text\":\"%1\"}. "
        "Coordinates use a normalized 0..1000 grid of the ENTIRE uploaded image; no boxes outside it. Group "
        "adjacent lines in paragraphs. Do not include illustration areas or borders in boxes.");
}

QString ocrIdMode()
{
    return QStringLiteral(
        "Translate each supplied OCR line as a unit using all supplied lines for context. Each region is "
        "{\"id\":OCR_ID,\"text\":\"%1\"}. Use only the supplied IDs, each at most once; no boxes. OCR lines: ");
}

QByteArray linesJson(const QVector<OcrLine> &lines)
{
    QJsonArray array;
    // The id is the position in the list, so an answer can be matched to its line only while the
    // caller keeps the same list in the same order.
    for (int i = 0; i < lines.size(); ++i)
        array.append(QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("source"), lines.at(i).text}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

namespace {

// The first non-empty of two model names.
QString firstOf(const QString &preferred, const QString &fallback)
{
    return preferred.isEmpty() ? fallback : preferred;
}

} // namespace

// Polish and recognition return early and keep the default imagePart of true. In a translation the
// presence of lines decides everything else: with lines the service gets their text and ids,
// without them it gets the image and must return boxes.
TaskPlan plan(const TaskInputs &inputs)
{
    TaskPlan result;
    if (inputs.action != Action::Translation) {
        // The image is sent, so the vision model comes first and the text model is only the
        // fallback. With neither named the model stays empty.
        result.model = firstOf(inputs.visionModel, inputs.textModel);
        result.systemPrompt = refinementSystem();
        // Both arguments in one step: a "%1" inside the local text stays as it is.
        result.userPrompt = (inputs.action == Action::Polish ? polish() : recognition())
                                .arg(scene(), inputs.recognized);
        return result;
    }

    // The sample word inside the JSON schema follows the target: "en-US" gives "translation", any
    // target not starting with "en" gives the Chinese word.
    const QString word = inputs.target.startsWith(QLatin1String("en"), Qt::CaseInsensitive)
        ? QStringLiteral("translation")
        : QStringLiteral("译文");
    result.systemPrompt = translationSystem();
    result.ocrIdMode = !inputs.lines.isEmpty();
    result.imagePart = !result.ocrIdMode;
    // The head is filled before the ending is added: both use %1, and one arg() call on the joined
    // text would put the language name into both places.
    const QString head = translation().arg(ui_language::englishName(inputs.target));
    if (result.ocrIdMode) {
        // No image goes along here, so the order of preference is reversed.
        result.model = firstOf(inputs.textModel, inputs.visionModel);
        // The lines are appended after arg() has run, so a "%1" in a recognised line is left
        // alone.
        result.userPrompt = head + ocrIdMode().arg(word) + QString::fromUtf8(linesJson(inputs.lines));
    } else {
        result.model = firstOf(inputs.visionModel, inputs.textModel);
        result.userPrompt = head + boxMode().arg(word);
    }
    return result;
}

} // namespace ai_prompts
