#include "ocr/onnxocrengine.h"

#include "ocr/ocrmodelpaths.h"
#include "ocr/ocrpipeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtGlobal>

#include <onnxruntime/onnxruntime_cxx_api.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <future>
#include <string>
#include <system_error>
#include <vector>

using namespace ocr_pipeline;

struct OnnxOcrEngine::SessionState {
    std::unique_ptr<Ort::Session> session;
    std::string inputName;
    std::string outputName;
    std::vector<std::int64_t> inputShape;
    std::vector<std::int64_t> outputShape;
};

struct OnnxOcrEngine::Runtime {
    Ort::Env env{nullptr};
    Ort::SessionOptions sessionOptions{nullptr};
    SessionState recognizer;
    SessionState detector;
    QStringList charset;
    bool hasDetector = false;
    // Set when the environment or the session options could not be made; reported at recognition.
    QString setupError;
};

namespace {

// One recognised detection job.
struct RecognizedBox {
    int index = 0;
    QRect box;
    QString text;
};

QString runtimeErrorText(const char *message)
{
    return QStringLiteral("ONNX OCR 推理失败：%1").arg(QString::fromUtf8(message));
}

OcrResult failedResult(const QString &engine, const QString &error)
{
    OcrResult result;
    result.engine = engine;
    result.error = error;
    return result;
}

Ort::Value floatTensor(std::vector<float> &buffer, const std::vector<std::int64_t> &shape)
{
    static const Ort::MemoryInfo cpu = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    return Ort::Value::CreateTensor<float>(cpu, buffer.data(), buffer.size(), shape.data(), shape.size());
}

std::vector<Ort::Value> runSession(Ort::Session &session, const std::string &inputName,
                                   const std::string &outputName, Ort::Value &input)
{
    const char *inputs[] = {inputName.c_str()};
    const char *outputs[] = {outputName.c_str()};
    return session.Run(Ort::RunOptions{nullptr}, inputs, &input, 1, outputs, 1);
}

// The float data and shape of a session's single output, or false when it is not a float tensor.
bool floatOutput(std::vector<Ort::Value> &values, const float **data, std::vector<std::int64_t> *dims,
                 size_t *count)
{
    if (values.empty() || !values.front() || !values.front().IsTensor())
        return false;
    const Ort::TensorTypeAndShapeInfo info = values.front().GetTensorTypeAndShapeInfo();
    if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
        return false;
    *dims = info.GetShape();
    *count = info.GetElementCount();
    *data = *count > 0 ? values.front().GetTensorData<float>() : nullptr;
    return true;
}

} // namespace

OnnxOcrEngine::OnnxOcrEngine(QString modelDirectory, QString variantLabel)
    : m_modelDirectory(std::move(modelDirectory))
    , m_variantLabel(std::move(variantLabel))
    , m_runtime(std::make_unique<Runtime>())
{
    try {
        m_runtime->env = Ort::Env(ORT_LOGGING_LEVEL_ERROR, "QuorvelindOnnx");
        m_runtime->sessionOptions = Ort::SessionOptions();
        m_runtime->sessionOptions.SetIntraOpNumThreads(1);
        m_runtime->sessionOptions.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_EXTENDED);
        m_runtime->sessionOptions.DisableCpuMemArena();
    } catch (const std::exception &e) {
        m_runtime->setupError = QStringLiteral("初始化 ONNX Runtime 失败：%1").arg(QString::fromUtf8(e.what()));
    }
}

OnnxOcrEngine::~OnnxOcrEngine() = default;

QString OnnxOcrEngine::displayName() const
{
    if (m_variantLabel.isEmpty())
        return QStringLiteral("ONNX Runtime");
    return QStringLiteral("ONNX Runtime (%1)").arg(m_variantLabel);
}

bool OnnxOcrEngine::hasDetector() const
{
    return m_runtime->hasDetector;
}

QStringList OnnxOcrEngine::candidateRecModelDirectories() const
{
    QStringList candidates;
    if (!m_modelDirectory.isEmpty()) {
        ocr_models::appendUniqueDirectory(&candidates, m_modelDirectory);
        return candidates;
    }
    const QDir app(ocr_models::applicationDirectory());
    ocr_models::appendUniqueDirectory(&candidates, qEnvironmentVariable("QUORVELIND_MODEL_DIR"));
    ocr_models::appendUniqueDirectory(&candidates, app.filePath(QStringLiteral("../Resources/models/ctc_rec")));
    ocr_models::appendUniqueDirectory(&candidates, app.filePath(QStringLiteral("models/ctc_rec")));
    return candidates;
}

QString OnnxOcrEngine::resolveRecModelDirectory() const
{
    const QStringList candidates = candidateRecModelDirectories();
    for (const QString &dir : candidates) {
        const QDir folder(dir);
        if (QFileInfo::exists(folder.filePath(QStringLiteral("model.onnx")))
            || QFileInfo::exists(folder.filePath(QStringLiteral("charset.txt"))))
            return dir;
    }
    if (!candidates.isEmpty())
        return candidates.first();
    return QDir(ocr_models::applicationDirectory()).filePath(QStringLiteral("models/ctc_rec"));
}

QString OnnxOcrEngine::recModelFilePath() const
{
    return QDir(resolveRecModelDirectory()).filePath(QStringLiteral("model.onnx"));
}

QString OnnxOcrEngine::charsetFilePath() const
{
    return QDir(resolveRecModelDirectory()).filePath(QStringLiteral("charset.txt"));
}

QString OnnxOcrEngine::detModelFilePath() const
{
    const QString fromEnvironment = qEnvironmentVariable("QUORVELIND_DET_MODEL_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).filePath(QStringLiteral("model.onnx"));
    const QDir app(ocr_models::applicationDirectory());
    const QString inResources = app.filePath(QStringLiteral("../Resources/models/det_db/model.onnx"));
    if (QFileInfo::exists(inResources))
        return inResources;
    // Beside the executable; when that does not exist either, the engine runs without a detector.
    return app.filePath(QStringLiteral("models/det_db/model.onnx"));
}

bool OnnxOcrEngine::ensureInitialized(QString *error)
{
    Runtime &rt = *m_runtime;
    if (rt.recognizer.session)
        return true;
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!rt.setupError.isEmpty())
        return fail(rt.setupError);

    const QString charsetPath = charsetFilePath();
    if (!QFileInfo(charsetPath).isFile())
        return fail(QStringLiteral("未找到 charset：%1").arg(QDir::toNativeSeparators(charsetPath)));
    QFile charsetFile(charsetPath);
    rt.charset = charsetFile.open(QIODevice::ReadOnly) ? parseCharset(charsetFile.readAll()) : QStringList();
    if (rt.charset.isEmpty())
        return fail(QStringLiteral("charset.txt 为空，无法进行 CTC 解码"));

    if (!initializeSession(&rt.recognizer, recModelFilePath(), error))
        return false;

    // The detector is optional: without it every image is read as one line, and nobody is told.
    QString detectorError;
    const QString detectorPath = detModelFilePath();
    rt.hasDetector = initializeSession(&rt.detector, detectorPath, &detectorError);
    if (!rt.hasDetector && QFileInfo::exists(detectorPath))
        qWarning("OCR text detector not used: %s", qUtf8Printable(detectorError));
    return true;
}

bool OnnxOcrEngine::initializeSession(SessionState *state, const QString &modelPath, QString *error)
{
    if (state->session)
        return true;
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!QFileInfo(modelPath).isFile())
        return fail(QStringLiteral("未找到 ONNX 模型：%1").arg(QDir::toNativeSeparators(modelPath)));
    try {
        // File names are bytes on Linux: the path goes to the runtime exactly as the file system knows it.
        const QByteArray encodedPath = QFile::encodeName(modelPath);
        auto session = std::make_unique<Ort::Session>(m_runtime->env, encodedPath.constData(),
                                                      m_runtime->sessionOptions);
        if (session->GetInputCount() < 1 || session->GetOutputCount() < 1)
            return fail(QStringLiteral("ONNX 模型缺少输入或输出节点"));
        Ort::AllocatorWithDefaultOptions allocator;
        const Ort::AllocatedStringPtr inputName = session->GetInputNameAllocated(0, allocator);
        const Ort::AllocatedStringPtr outputName = session->GetOutputNameAllocated(0, allocator);
        if (!inputName || !outputName || !*inputName.get() || !*outputName.get())
            return fail(QStringLiteral("ONNX 模型缺少输入或输出节点"));
        SessionState made;
        made.inputName = inputName.get();
        made.outputName = outputName.get();
        made.inputShape = session->GetInputTypeInfo(0).GetTensorTypeAndShapeInfo().GetShape();
        made.outputShape = session->GetOutputTypeInfo(0).GetTensorTypeAndShapeInfo().GetShape();
        made.session = std::move(session);
        *state = std::move(made);
        return true;
    } catch (const std::exception &e) {
        return fail(QStringLiteral("初始化 ONNX Runtime 失败：%1").arg(QString::fromUtf8(e.what())));
    }
}

OcrResult OnnxOcrEngine::recognize(const QImage &image, const QStringList &languages)
{
    Q_UNUSED(languages);
    if (image.isNull())
        return failedResult(displayName(), QStringLiteral("没有可识别的图片"));
    // Nothing may leave recognize as an exception: the callers read only the result.
    try {
        QString message;
        if (!ensureInitialized(&message))
            return failedResult(displayName(), message);
        // The detection path already ends in the whole-image path whenever detection gives nothing usable,
        // so its failure is either that path's failure or a runtime error of the recogniser: both stand.
        if (m_runtime->hasDetector)
            return recognizeWithDetection(image);
        return recognizeWholeImage(image);
    } catch (const std::exception &e) {
        return failedResult(displayName(), runtimeErrorText(e.what()));
    }
}

OcrResult OnnxOcrEngine::recognizeWholeImage(const QImage &image) const
{
    try {
        return recognizeSingleRegion(image, true);
    } catch (const std::exception &e) {
        return failedResult(displayName(), runtimeErrorText(e.what()));
    } catch (...) {
        return failedResult(displayName(), runtimeErrorText("unknown error"));
    }
}

OcrResult OnnxOcrEngine::recognizeWithDetection(const QImage &image)
{
    const Runtime &rt = *m_runtime;
    const SessionState &det = rt.detector;
    if (image.isNull())
        return failedResult(displayName(), QStringLiteral("没有可识别的图片"));
    if (!det.session || det.inputShape.size() != 4 || !(det.inputShape[1] < 1 || det.inputShape[1] == 3))
        return recognizeWholeImage(image);

    // Detection on a reduced copy; any trouble with the detector ends in the whole-image path.
    QVector<QRect> boxes;
    try {
        const QSize inputSize = detectorInputSize(image.size());
        std::vector<float> buffer = detectorInputTensor(image, inputSize);
        if (buffer.empty())
            return recognizeWholeImage(image);
        Ort::Value input = floatTensor(buffer, {1, 3, inputSize.height(), inputSize.width()});
        std::vector<Ort::Value> outputs = runSession(*det.session, det.inputName, det.outputName, input);
        const float *map = nullptr;
        std::vector<std::int64_t> dims;
        size_t count = 0;
        if (!floatOutput(outputs, &map, &dims, &count) || dims.size() != 4 || !map || dims[2] < 1 || dims[3] < 1
            || std::uint64_t(dims[2]) * std::uint64_t(dims[3]) > count || dims[2] > INT_MAX || dims[3] > INT_MAX)
            return recognizeWholeImage(image);
        boxes = boxesFromProbabilityMap(map, int(dims[3]), int(dims[2]), image.size());
    } catch (const std::exception &e) {
        qWarning("OCR text detection failed, reading the whole image: %s", e.what());
        return recognizeWholeImage(image);
    }
    if (boxes.isEmpty())
        return recognizeWholeImage(image);
    sortInReadingOrder(boxes);
    const QVector<RecognitionJob> jobs = recognitionJobs(boxes, image.size());
    if (jobs.isEmpty())
        return recognizeWholeImage(image);

    const int taskCount = recognitionTaskCount(jobs.size(), qgetenv("QUORVELIND_REC_THREADS"),
                                               QThread::idealThreadCount());
    const QVector<QPair<int, int>> slices = taskSlices(jobs.size(), taskCount);
    const auto task = [this, &image, &jobs](int first, int last) {
        QVector<RecognizedBox> found;
        for (int i = first; i < last; ++i) {
            const RecognitionJob &job = jobs.at(i);
            const QImage crop = image.copy(recognitionCropRect(jobs, i, image.size()));
            const OcrResult line = recognizeSingleRegion(crop, false);
            const QString text = line.text.trimmed();
            if (line.success && !text.isEmpty())
                found.append({job.index, job.box, text});
        }
        return found;
    };

    // Every task runs on a thread of its own and is joined here; a thread that cannot be started leaves its
    // slice to this thread. Errors are collected, never left inside a task.
    std::vector<std::future<QVector<RecognizedBox>>> running;
    QVector<QPair<int, int>> unstarted;
    for (const auto &slice : slices) {
        try {
            running.push_back(std::async(std::launch::async, task, slice.first, slice.second));
        } catch (const std::system_error &) {
            unstarted.append(slice);
        }
    }
    QVector<RecognizedBox> recognized;
    QString error;
    const auto collect = [&](auto &&produce) {
        try {
            recognized += produce();
        } catch (const std::exception &e) {
            if (error.isEmpty())
                error = runtimeErrorText(e.what());
        } catch (...) {
            if (error.isEmpty())
                error = runtimeErrorText("unknown error");
        }
    };
    for (const auto &slice : qAsConst(unstarted))
        collect([&] { return task(slice.first, slice.second); });
    for (auto &future : running)
        collect([&] { return future.get(); });
    if (!error.isEmpty())
        return failedResult(displayName(), error);

    std::sort(recognized.begin(), recognized.end(),
              [](const RecognizedBox &a, const RecognizedBox &b) { return a.index < b.index; });
    OcrResult result;
    result.engine = displayName();
    QStringList texts;
    for (const RecognizedBox &box : qAsConst(recognized)) {
        result.lines.append({box.box, box.text, 0.0f});
        texts.append(box.text);
    }
    if (result.lines.isEmpty())
        return recognizeWholeImage(image);
    result.text = texts.join(QLatin1Char('\n'));
    result.success = true;
    return result;
}

OcrResult OnnxOcrEngine::recognizeSingleRegion(const QImage &image, bool trimToContent) const
{
    OcrResult result;
    result.engine = displayName();
    const Runtime &rt = *m_runtime;
    const SessionState &rec = rt.recognizer;
    if (!rec.session || rec.inputShape.size() != 4) {
        result.error = QStringLiteral("识别模型未初始化");
        return result;
    }
    const std::int64_t batch = rec.inputShape[0];
    std::int64_t channels = rec.inputShape[1];
    std::int64_t height = rec.inputShape[2];
    const std::int64_t fixedWidth = rec.inputShape[3];
    if (channels <= 0)
        channels = 3;
    if (height <= 0)
        height = 48;
    if (batch > 1 || (channels != 1 && channels != 3) || fixedWidth > INT_MAX) {
        result.error = QStringLiteral("ONNX OCR 模型输入形状不符合当前约定，仅支持 [1,1/3,H,W]");
        return result;
    }
    if (image.isNull()) {
        result.error = QStringLiteral("没有可识别的图片");
        return result;
    }

    const QImage source = trimToContent ? image.copy(contentRect(image)) : image;
    const RecognizerWidths widths =
        recognizerWidths(source.size(), int(height), int(std::max<std::int64_t>(0, fixedWidth)));
    std::vector<float> buffer = recognizerInputTensor(source, int(channels), int(height), widths);
    if (buffer.empty())
        throw std::runtime_error("the line image could not be prepared");
    Ort::Value input = floatTensor(buffer, {1, channels, height, widths.tensorWidth});
    std::vector<Ort::Value> outputs = runSession(*rec.session, rec.inputName, rec.outputName, input);

    const float *scores = nullptr;
    std::vector<std::int64_t> dims;
    size_t count = 0;
    CtcShape shape;
    if (!floatOutput(outputs, &scores, &dims, &count))
        result.error = QStringLiteral("ONNX OCR 推理没有返回有效张量");
    else if (dims.size() != 3)
        result.error = QStringLiteral("当前 ONNX OCR 仅支持 3 维输出张量");
    else if (!scores || count == 0)
        result.error = QStringLiteral("ONNX OCR 输出张量为空");
    else if (ctcOutputShape(dims, rt.charset.size(), &shape, &result.error)
             && std::uint64_t(shape.steps) * std::uint64_t(shape.classes) > count)
        result.error = QStringLiteral("ONNX OCR 输出张量为空");
    if (!result.error.isEmpty())
        return result;

    const QString text = ctcGreedyDecode(scores, shape, rt.charset);
    result.success = true;
    if (!text.isEmpty()) {
        result.text = text;
        result.lines.append({QRect(0, 0, image.width(), image.height()), text, 0.0f});
    }
    return result;
}
