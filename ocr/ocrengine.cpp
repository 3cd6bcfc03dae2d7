/*
 * Picks and builds the recognition engine for a requested name, and gives engines a basic form of
 * cancellable recognition. Names lead to one of two fixed ONNX models or to a default choice,
 * which createDefault shares. That choice depends on the environment and on the model files
 * present at the time of the call, so it is made afresh for every engine.
 */
#include "ocr/ocrtypes.h"

#include "ocr/ocrcancel.h"

#include "ocr/ocrmodelpaths.h"
#include "ocr/onnxocrengine.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::unique_ptr<OcrEngine> createOnnxEngineForModel(const QString &modelName, const QString &label)
{
    return std::make_unique<OnnxOcrEngine>(ocr_models::findAppModelDirectory(modelName), label);
}

std::unique_ptr<OcrEngine> createChineseEnglishOnnxEngine()
{
    return createOnnxEngineForModel(QStringLiteral("ctc_rec_zh"), QStringLiteral("中文/English"));
}

std::unique_ptr<OcrEngine> createEnglishOnnxEngine()
{
    return createOnnxEngineForModel(QStringLiteral("ctc_rec"), QStringLiteral("English"));
}

std::unique_ptr<OcrEngine> createDefaultOnnxEngine()
{
    // A model folder named in the environment wins; the engine then finds its recogniser among its own
    // candidates, that folder first.
    if (!qEnvironmentVariable("QUORVELIND_MODEL_DIR").isEmpty())
        return std::make_unique<OnnxOcrEngine>(QString(), QString());
    const QDir chinese(ocr_models::findAppModelDirectory(QStringLiteral("ctc_rec_zh")));
    // Both files must be there for the Chinese model to be chosen; a folder with only one of them
    // falls through to English, whose own files are not checked here.
    if (QFileInfo::exists(chinese.filePath(QStringLiteral("model.onnx")))
        && QFileInfo::exists(chinese.filePath(QStringLiteral("charset.txt"))))
        return createChineseEnglishOnnxEngine();
    return createEnglishOnnxEngine();
}

} // namespace

// Looks at the request only before and after the plain recognition, which is not told of it and
// runs to its end. A result finished after cancelling is dropped in favour of the cancelled one.
OcrResult OcrEngine::recognize(const QImage &image, const QStringList &languages, const OcrCancel &cancel)
{
    if (cancel.isCancelled())
        return cancelledResult(displayName());
    OcrResult result = recognize(image, languages);
    return cancel.isCancelled() ? cancelledResult(displayName()) : result;
}

OcrResult OcrEngine::cancelledResult(const QString &engine)
{
    OcrResult result;
    result.engine = engine;
    result.cancelled = true;
    return result;
}

// Leaves out "system", which createByName accepts all the same.
QStringList OcrEngine::availableEngineNames()
{
    return {QStringLiteral("auto"), QStringLiteral("onnx"), QStringLiteral("onnx-zh"), QStringLiteral("onnx-en")};
}

std::unique_ptr<OcrEngine> OcrEngine::createDefault()
{
    return createDefaultOnnxEngine();
}

std::unique_ptr<OcrEngine> OcrEngine::createByName(const QString &name)
{
    // "system" would be the platform recogniser; the offline engine stands in for it everywhere.
    if (name == QLatin1String("auto") || name == QLatin1String("onnx") || name == QLatin1String("system"))
        return createDefaultOnnxEngine();
    if (name == QLatin1String("onnx-zh"))
        return createChineseEnglishOnnxEngine();
    if (name == QLatin1String("onnx-en"))
        return createEnglishOnnxEngine();
    // Names are compared case-sensitively, so "ONNX" ends here too. Callers must test for null, as
    // runOcrCommandLine does.
    return nullptr;
}
