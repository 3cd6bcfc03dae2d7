/*
 * Turns a fixed Chinese message from an engine into its counterpart in the installed translation
 * by trying it against a table of anchored patterns. forUser walks the table in order, takes the
 * first match and puts the captured parts into the translated text. A single captured part goes
 * through forUser again, so a message nested in another is translated layer by layer. The table is
 * built once and then only read, while the translation is looked up per call and so follows the
 * translator installed at that moment.
 */
#include "ocr/ocrerrortext.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVector>

namespace ocr_error_text {

namespace {

struct Known {
    // The captures must agree in number and order with the %n of text, because forUser chooses how
    // to fill the text from captureCount. It passes on at most two captures.
    QRegularExpression pattern; // the engine's text; each capture is one %n of the translation
    const char *text;           // the English source of the translation
};

QString translated(const char *text)
{
    // The context has to be the one named in the QT_TRANSLATE_NOOP entries below. With another one
    // the lookup finds nothing and returns the English source.
    return QCoreApplication::translate("OcrErrorText", text);
}

// Built on the first call, which C++ makes safe when several threads arrive together. The patterns
// are anchored at both ends, so a longer text that merely contains a known phrase is left alone.
// DotMatchesEverythingOption lets a capture run over line breaks; without it a multi-line reason
// would keep the whole message from matching.
const QVector<Known> &knownTexts()
{
    // Written as the engines write them: a full-width colon before the variable part.
    static const QVector<Known> known = {
        {QRegularExpression(QStringLiteral("^无法加载 ONNX Runtime：(.*)$"),
                            QRegularExpression::DotMatchesEverythingOption),
         QT_TRANSLATE_NOOP("OcrErrorText", "Could not load ONNX Runtime: %1")},
        {QRegularExpression(QStringLiteral("^未找到库文件$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "the library file was not found")},
        {QRegularExpression(QStringLiteral("^(.*) 不提供所需的 API 版本 (\\d+)$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "%1 does not provide the required API version %2")},
        {QRegularExpression(QStringLiteral("^初始化 ONNX Runtime 失败：(.*)$"),
                            QRegularExpression::DotMatchesEverythingOption),
         QT_TRANSLATE_NOOP("OcrErrorText", "Could not start ONNX Runtime: %1")},
        {QRegularExpression(QStringLiteral("^ONNX OCR 推理失败：(.*)$"), QRegularExpression::DotMatchesEverythingOption),
         QT_TRANSLATE_NOOP("OcrErrorText", "Text recognition failed: %1")},
        {QRegularExpression(QStringLiteral("^未找到 charset：(.*)$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "Character list not found: %1")},
        {QRegularExpression(QStringLiteral("^charset\\.txt 为空，无法进行 CTC 解码$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The character list charset.txt is empty")},
        {QRegularExpression(QStringLiteral("^未找到 ONNX 模型：(.*)$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "Recognition model not found: %1")},
        {QRegularExpression(QStringLiteral("^ONNX 模型文件已损坏：(.*)$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The recognition model file is damaged: %1")},
        {QRegularExpression(QStringLiteral("^ONNX 模型缺少输入或输出节点$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The recognition model has no input or output")},
        {QRegularExpression(QStringLiteral("^没有可识别的图片$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "There is no image to recognise")},
        {QRegularExpression(QStringLiteral("^识别模型未初始化$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The recognition model is not loaded")},
        {QRegularExpression(QStringLiteral("^ONNX OCR 模型输入形状不符合当前约定，仅支持 \\[1,1/3,H,W\\]$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The recognition model's input shape is not supported")},
        {QRegularExpression(QStringLiteral("^ONNX OCR 推理没有返回有效张量$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The recognition model returned no result")},
        {QRegularExpression(QStringLiteral("^当前 ONNX OCR 仅支持 3 维输出张量$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The recognition model's output shape is not supported")},
        {QRegularExpression(QStringLiteral("^ONNX OCR 输出张量为空$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The recognition model returned an empty result")},
        {QRegularExpression(QStringLiteral("^ONNX OCR 输出形状与 charset 不匹配，当前仅支持 CTC 风格输出$")),
         QT_TRANSLATE_NOOP("OcrErrorText", "The recognition model does not match its character list")},
        {QRegularExpression(QStringLiteral("^ONNX OCR 字符表与模型类别数不一致：(\\d+) / (\\d+)$")),
         QT_TRANSLATE_NOOP("OcrErrorText",
                           "The character list does not match the recognition model: %1 / %2")},
    };
    return known;
}

} // namespace

QString forUser(const QString &engineError)
{
    for (const Known &entry : knownTexts()) {
        const QRegularExpressionMatch match = entry.pattern.match(engineError);
        if (!match.hasMatch())
            continue;
        const QString text = translated(entry.text);
        switch (entry.pattern.captureCount()) {
        case 0:
            return text;
        // "无法加载 ONNX Runtime：未找到库文件" captures "未找到库文件", which the inner call turns into "the
        // library file was not found". The recursion ends because a capture is shorter than the
        // text it came from.
        case 1:
            // The variable part may itself be one of the fixed texts (why the runtime did not load).
            return text.arg(forUser(match.captured(1)));
        default:
            // Both values go in with one call, so a "%2" that happens to stand in the first
            // captured path is not taken for a placeholder.
            return text.arg(match.captured(1), match.captured(2));
        }
    }
    return engineError;
}

} // namespace ocr_error_text
