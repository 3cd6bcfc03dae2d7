#include "ocr/onnxocrengine.h"

#include "ocr/ocrmodelpaths.h"
#include "ocr/ocrpipeline.h"
#include "ocr/onnxruntimeloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtGlobal>

#include <onnxruntime/onnxruntime_cxx_api.h>

#if defined(Q_OS_LINUX)
#include <malloc.h>
#endif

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

// The runtime's objects exist only once the library is loaded (releasing one goes through the loaded API),
// so they are held by pointer and made at the first recognition.
struct OnnxOcrEngine::Runtime {
    std::unique_ptr<Ort::Env> env;
    std::unique_ptr<Ort::SessionOptions> sessionOptions;
    SessionState recognizer;
    SessionState detector;
    QStringList charset;
    bool hasDetector = false;

    // The environment and the session options, made once; false with the user's message when the library
    // cannot be loaded or refuses them (tried again at the next call).
    bool prepare(QString *error)
    {
        if (env && sessionOptions)
            return true;
        if (!onnx_runtime::load(error))
            return false;
        try {
            auto madeEnv = std::make_unique<Ort::Env>(ORT_LOGGING_LEVEL_ERROR, "QuorvelindOnnx");
            auto options = std::make_unique<Ort::SessionOptions>();
            options->SetIntraOpNumThreads(1);
            options->SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_EXTENDED);
            options->DisableCpuMemArena();
            env = std::move(madeEnv);
            sessionOptions = std::move(options);
            return true;
        } catch (const std::exception &e) {
            if (error)
                *error = QStringLiteral("初始化 ONNX Runtime 失败：%1").arg(QString::fromUtf8(e.what()));
            return false;
        }
    }
};

namespace {

// One recognised detection job.
struct RecognizedBox {
    int index = 0;
    QRect box;
    QString text;
};

// The runtime frees a model run's tensors (tens of megabytes for the detector) back to the C heap, where
// the allocator keeps them for the thread that ran it; the line tasks then run on other threads and take
// new memory beside it. Handing the free pages back to the system after the detector and after the whole
// recognition keeps recognition's share of the process's memory to what it is using at the time.
void releaseFreedMemory()
{
#if defined(Q_OS_LINUX)
    malloc_trim(0);
#endif
}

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

// Raised where a cancelled recognition stops. Not a std::exception, so that the handlers that turn runtime
// errors into a failure or a fallback let it through to recognize.
struct RecognitionCancelled {
};

void stopIfCancelled(const OcrCancel *cancel)
{
    if (cancel && cancel->isCancelled())
        throw RecognitionCancelled();
}

// One model run that a cancel request terminates while it is under way: the runtime then ends the run
// with an error, which becomes the cancellation.
std::vector<Ort::Value> runSession(Ort::Session &session, const std::string &inputName,
                                   const std::string &outputName, Ort::Value &input, const OcrCancel *cancel)
{
    stopIfCancelled(cancel);
    const char *inputs[] = {inputName.c_str()};
    const char *outputs[] = {outputName.c_str()};
    Ort::RunOptions options;
    try {
        const OcrStopHookScope stop(cancel, [&options] { options.SetTerminate(); });
        return session.Run(options, inputs, &input, 1, outputs, 1);
    } catch (const Ort::Exception &) {
        stopIfCancelled(cancel);
        throw;
    }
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

// Runs task(first, last) for every slice, each on a thread of its own (a slice whose thread cannot be
// started runs on this thread), and joins them all. The results come back concatenated; the first
// exception a task raised is raised again here once every task has ended.
template<typename Task>
auto runInParallel(const QVector<QPair<int, int>> &slices, const Task &task) -> decltype(task(0, 0))
{
    using Result = decltype(task(0, 0));
    std::vector<std::future<Result>> running;
    QVector<QPair<int, int>> unstarted;
    for (const auto &slice : slices) {
        try {
            running.push_back(std::async(std::launch::async, task, slice.first, slice.second));
        } catch (const std::system_error &) {
            unstarted.append(slice);
        }
    }
    Result results;
    std::exception_ptr failure;
    const auto collect = [&](auto &&produce) {
        try {
            results += produce();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    for (const auto &slice : qAsConst(unstarted))
        collect([&] { return task(slice.first, slice.second); });
    for (auto &future : running)
        collect([&] { return future.get(); });
    if (failure)
        std::rethrow_exception(failure);
    return results;
}

} // namespace

OnnxOcrEngine::OnnxOcrEngine(QString modelDirectory, QString variantLabel)
    : m_modelDirectory(std::move(modelDirectory))
    , m_variantLabel(std::move(variantLabel))
    , m_runtime(std::make_unique<Runtime>())
{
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
    const QString charsetPath = charsetFilePath();
    if (!QFileInfo(charsetPath).isFile())
        return fail(QStringLiteral("未找到 charset：%1").arg(QDir::toNativeSeparators(charsetPath)));
    QFile charsetFile(charsetPath);
    rt.charset = charsetFile.open(QIODevice::ReadOnly) ? parseCharset(charsetFile.readAll()) : QStringList();
    if (rt.charset.isEmpty())
        return fail(QStringLiteral("charset.txt 为空，无法进行 CTC 解码"));

    const QString recognizerPath = recModelFilePath();
    if (!QFileInfo(recognizerPath).isFile())
        return fail(QStringLiteral("未找到 ONNX 模型：%1").arg(QDir::toNativeSeparators(recognizerPath)));
    if (!rt.prepare(error))
        return false;
    if (!initializeSession(&rt.recognizer, recognizerPath, error))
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
        auto session = std::make_unique<Ort::Session>(*m_runtime->env, encodedPath.constData(),
                                                      *m_runtime->sessionOptions);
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
    } catch (const Ort::Exception &e) {
        // A file the runtime cannot parse as a model is damaged (cut short, overwritten): said as such, the
        // runtime's own words only in the log.
        if (e.GetOrtErrorCode() == ORT_INVALID_PROTOBUF) {
            qWarning("OCR model %s not loaded: %s", qUtf8Printable(modelPath), e.what());
            return fail(QStringLiteral("ONNX 模型文件已损坏：%1").arg(QDir::toNativeSeparators(modelPath)));
        }
        return fail(QStringLiteral("初始化 ONNX Runtime 失败：%1").arg(QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        return fail(QStringLiteral("初始化 ONNX Runtime 失败：%1").arg(QString::fromUtf8(e.what())));
    }
}

int OnnxOcrEngine::parallelTaskBudget() const
{
    return m_maxParallelTasks > 0 ? m_maxParallelTasks : QThread::idealThreadCount();
}

OcrResult OnnxOcrEngine::recognize(const QImage &image, const QStringList &languages)
{
    return recognize(image, languages, OcrCancel());
}

OcrResult OnnxOcrEngine::recognize(const QImage &image, const QStringList &languages, const OcrCancel &cancel)
{
    OcrResult result = recognizeStages(image, languages, cancel);
    releaseFreedMemory();
    return result;
}

OcrResult OnnxOcrEngine::recognizeStages(const QImage &image, const QStringList &languages, const OcrCancel &cancel)
{
    Q_UNUSED(languages);
    if (image.isNull())
        return failedResult(displayName(), QStringLiteral("没有可识别的图片"));
    // Nothing may leave recognize as an exception: the callers read only the result.
    try {
        stopIfCancelled(&cancel);
        QString message;
        if (!ensureInitialized(&message))
            return failedResult(displayName(), message);
        if (m_runtime->hasDetector) {
            // A failed line (the recogniser raised an error in one of the tasks) fails the detection path;
            // the whole image is then read once more as one line.
            OcrResult result = recognizeWithDetection(image, &cancel);
            if (result.success)
                return result;
            qWarning("OCR detection path failed, reading the whole image: %s", qUtf8Printable(result.error));
        }
        return recognizeWholeImage(image, &cancel);
    } catch (const RecognitionCancelled &) {
        return cancelledResult(displayName());
    } catch (const std::exception &e) {
        return failedResult(displayName(), runtimeErrorText(e.what()));
    }
}

OcrResult OnnxOcrEngine::recognizeWholeImage(const QImage &image, const OcrCancel *cancel) const
{
    try {
        return recognizeSingleRegion(image, true, cancel);
    } catch (const RecognitionCancelled &) {
        throw;
    } catch (const std::exception &e) {
        return failedResult(displayName(), runtimeErrorText(e.what()));
    } catch (...) {
        return failedResult(displayName(), runtimeErrorText("unknown error"));
    }
}

bool OnnxOcrEngine::runDetector(std::vector<float> &input, const QSize &inputSize, std::vector<float> *map,
                                QSize *mapSize, const OcrCancel *cancel) const
{
    const SessionState &det = m_runtime->detector;
    Ort::Value tensor = floatTensor(input, {1, 3, inputSize.height(), inputSize.width()});
    aboutToRunDetector();
    std::vector<Ort::Value> outputs = runSession(*det.session, det.inputName, det.outputName, tensor, cancel);
    const float *data = nullptr;
    std::vector<std::int64_t> dims;
    size_t count = 0;
    if (!floatOutput(outputs, &data, &dims, &count) || dims.size() != 4 || !data || dims[2] < 1 || dims[3] < 1
        || std::uint64_t(dims[2]) * std::uint64_t(dims[3]) > count || dims[2] > INT_MAX || dims[3] > INT_MAX)
        return false;
    map->assign(data, data + dims[2] * dims[3]);
    *mapSize = QSize(int(dims[3]), int(dims[2]));
    return true;
}

bool OnnxOcrEngine::detectionMap(const QImage &image, std::vector<float> *map, QSize *mapSize,
                                 const OcrCancel *cancel) const
{
    const DetectorTiling tiling = detectorTiling(image.size());
    if (tiling.tiles.isEmpty()) {
        const QSize inputSize = detectorInputSize(image.size());
        std::vector<float> buffer = detectorInputTensor(image, inputSize);
        return !buffer.empty() && runDetector(buffer, inputSize, map, mapSize, cancel);
    }

    // A wide or tall image: its tiles are read in parallel and their maps put together, each tile giving
    // the part up to the middle of its overlaps, where the detector saw enough around every pixel.
    const QImage scaled = image.scaled(tiling.scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.size() != tiling.scaledSize)
        return false;
    const int width = tiling.scaledSize.width();
    map->assign(size_t(width) * size_t(tiling.scaledSize.height()), 0.0f);
    *mapSize = tiling.scaledSize;
    float *whole = map->data();
    const auto task = [this, &scaled, &tiling, whole, width, cancel](int first, int last) {
        QVector<int> unusable;
        for (int i = first; i < last; ++i) {
            const QRect tile = tiling.tiles.at(i);
            std::vector<float> buffer = detectorInputTensor(scaled, tile);
            std::vector<float> tileMap;
            QSize tileMapSize;
            if (buffer.empty() || !runDetector(buffer, tile.size(), &tileMap, &tileMapSize, cancel)
                || tileMapSize != tile.size()) {
                unusable.append(i);
                continue;
            }
            const QRect keep = tiling.keep.at(i);
            for (int y = keep.top(); y <= keep.bottom(); ++y)
                std::copy_n(tileMap.data() + size_t(y) * tile.width() + keep.left(), keep.width(),
                            whole + size_t(tile.top() + y) * width + tile.left() + keep.left());
        }
        return unusable;
    };
    const int taskCount = recognitionTaskCount(tiling.tiles.size(), qgetenv("QUORVELIND_REC_THREADS"),
                                               parallelTaskBudget());
    return runInParallel(taskSlices(tiling.tiles.size(), taskCount), task).isEmpty();
}

OcrResult OnnxOcrEngine::recognizeWithDetection(const QImage &image, const OcrCancel *cancel)
{
    const SessionState &det = m_runtime->detector;
    if (image.isNull())
        return failedResult(displayName(), QStringLiteral("没有可识别的图片"));
    if (!det.session || det.inputShape.size() != 4 || !(det.inputShape[1] < 1 || det.inputShape[1] == 3))
        return recognizeWholeImage(image, cancel);

    // Detection on a reduced copy; any trouble with the detector ends in the whole-image path.
    QVector<TextBox> boxes;
    try {
        std::vector<float> map;
        QSize mapSize;
        if (!detectionMap(image, &map, &mapSize, cancel))
            return recognizeWholeImage(image, cancel);
        boxes = textBoxesFromProbabilityMap(map.data(), mapSize.width(), mapSize.height(), image.size());
    } catch (const std::exception &e) {
        stopIfCancelled(cancel);
        qWarning("OCR text detection failed, reading the whole image: %s", e.what());
        return recognizeWholeImage(image, cancel);
    }
    releaseFreedMemory();
    stopIfCancelled(cancel);
    if (boxes.isEmpty())
        return recognizeWholeImage(image, cancel);
    sortInReadingOrder(boxes);
    const QVector<RecognitionJob> jobs = recognitionJobs(boxes, image.size());
    if (jobs.isEmpty())
        return recognizeWholeImage(image, cancel);

    const int taskCount = recognitionTaskCount(jobs.size(), qgetenv("QUORVELIND_REC_THREADS"),
                                               parallelTaskBudget());
    const auto task = [this, &image, &jobs, cancel](int first, int last) {
        QVector<RecognizedBox> found;
        for (int i = first; i < last; ++i) {
            stopIfCancelled(cancel);
            const RecognitionJob &job = jobs.at(i);
            const QImage crop = image.copy(recognitionCropRect(jobs, i, image.size()));
            const OcrResult line = recognizeSingleRegion(crop, false, cancel);
            const QString text = line.text.trimmed();
            if (line.success && !text.isEmpty())
                found.append({job.index, job.box, text});
        }
        return found;
    };
    QVector<RecognizedBox> recognized;
    try {
        recognized = runInParallel(taskSlices(jobs.size(), taskCount), task);
    } catch (const RecognitionCancelled &) {
        throw;
    } catch (const std::exception &e) {
        return failedResult(displayName(), runtimeErrorText(e.what()));
    } catch (...) {
        return failedResult(displayName(), runtimeErrorText("unknown error"));
    }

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
        return recognizeWholeImage(image, cancel);
    result.text = texts.join(QLatin1Char('\n'));
    result.success = true;
    return result;
}

OcrResult OnnxOcrEngine::recognizeSingleRegion(const QImage &image, bool trimToContent, const OcrCancel *cancel) const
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
    if (batch > 1 || (channels != 1 && channels != 3) || fixedWidth > INT_MAX || height > INT_MAX) {
        result.error = QStringLiteral("ONNX OCR 模型输入形状不符合当前约定，仅支持 [1,1/3,H,W]");
        return result;
    }
    if (image.isNull()) {
        result.error = QStringLiteral("没有可识别的图片");
        return result;
    }

    const QImage source = trimToContent ? image.copy(contentRect(image)) : image;
    if (trimToContent && !canHoldTextLine(source.size())) {
        result.success = true; // a rule or a thin strip: no line of text fits in it
        return result;
    }
    QVector<RecognizerChunk> chunks =
        recognizerChunks(source.size(), int(height), int(std::max<std::int64_t>(0, fixedWidth)));
    placeChunkCuts(&chunks, source);
    QString text;
    QVector<CtcSymbol> read;
    for (const RecognizerChunk &chunk : chunks) {
        const QImage part = chunks.size() == 1 ? source : source.copy(chunk.source);
        std::vector<float> buffer = recognizerInputTensor(part, int(channels), int(height), chunk.widths);
        if (buffer.empty())
            throw std::runtime_error("the line image could not be prepared");
        aboutToRunRecognizer(chunk.widths.tensorWidth);
        Ort::Value input = floatTensor(buffer, {1, channels, height, chunk.widths.tensorWidth});
        std::vector<Ort::Value> outputs = runSession(*rec.session, rec.inputName, rec.outputName, input, cancel);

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

        QVector<CtcSymbol> symbols = ctcGreedySymbols(scores, shape);
        if (chunks.size() > 1) {
            // Keep the symbols this chunk reads up to the middle of its overlaps with its neighbours: the
            // step a symbol starts at gives its column in the input, and so in the chunk.
            const double sourcePerStep = double(chunk.widths.tensorWidth) / double(shape.steps)
                                         * double(chunk.source.width()) / double(chunk.widths.contentWidth);
            symbols.erase(std::remove_if(symbols.begin(), symbols.end(),
                                         [&](const CtcSymbol &symbol) {
                                             const double x = (double(symbol.step) + 0.5) * sourcePerStep;
                                             return x < chunk.keepFrom || x >= chunk.keepTo;
                                         }),
                          symbols.end());
        }
        text += ctcSymbolText(symbols, rt.charset);
        read += symbols;
    }
    result.success = true;
    const double score = ctcMeanScore(read, rt.charset);
    if (score < kMinLineScore)
        return result; // no line of text, however many symbols the recogniser guessed
    text = foldDoubledDegreeSigns(text);
    if (!text.isEmpty()) {
        result.text = text;
        result.lines.append({QRect(0, 0, image.width(), image.height()), text, 0.0f});
    }
    return result;
}

void OnnxOcrEngine::aboutToRunRecognizer(int inputWidth) const
{
    Q_UNUSED(inputWidth);
}

void OnnxOcrEngine::aboutToRunDetector() const
{
}
