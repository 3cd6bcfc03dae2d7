#include "mainwindow/ocrworkerpool.h"

#include "mainwindow/threadpriority.h"

#include "ocr/onnxocrengine.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QRunnable>
#include <QThread>


namespace {

const QString kPoolName = QStringLiteral("viewerOcrPool");

// Recognition is background work: it reads lines on at most this many threads at a time, at a nice value
// that lets decoding and painting go first, but only a little: its lines are what the user selects and
// translates on the photo, so it must still finish while the photo is looked at on a busy machine (at nice
// 10 beside a build it did not finish within half a minute).
constexpr int kRecognitionThreads = 2;
constexpr int kRecognitionNiceValue = 4;

OcrWorkerPool::EngineFactory &engineFactory()
{
    static OcrWorkerPool::EngineFactory factory;
    return factory;
}

// One recognition on the pool. Its future is made by hand rather than by QtConcurrent::run so that the
// engine can look at the future's cancelled state while it works: a cancelled recognition stops at its next
// stage instead of running to its end.
class RecognitionRunnable : public QRunnable
{
public:
    RecognitionRunnable(OcrWorkerPool *pool, QImage image, QString name, QStringList languages, QString errorPattern)
        : m_pool(pool)
        , m_image(std::move(image))
        , m_name(std::move(name))
        , m_languages(std::move(languages))
        , m_errorPattern(std::move(errorPattern))
    {
        QFutureInterface<OcrResult> promise = m_promise;
        m_cancel = std::make_shared<OcrCancel>([promise] { return promise.isCanceled(); });
        m_promise.reportStarted();
    }

    // A task dropped from the queue without running still ends its future, so that no watcher waits on it.
    ~RecognitionRunnable() override
    {
        if (!m_promise.isFinished()) {
            m_promise.cancel();
            m_promise.reportFinished();
        }
    }

    OcrWorkerPool::Task task() { return {m_promise.future(), m_cancel}; }

    void run() override
    {
        if (!m_promise.isCanceled()) {
            const OcrResult result = m_pool->recognize(m_image, m_name, m_languages, m_errorPattern, m_cancel.get());
            if (result.cancelled)
                m_promise.cancel();
            else
                m_promise.reportResult(result);
        }
        m_promise.reportFinished();
    }

private:
    OcrWorkerPool *m_pool;
    const QImage m_image;
    const QString m_name;
    const QStringList m_languages;
    const QString m_errorPattern;
    QFutureInterface<OcrResult> m_promise;
    std::shared_ptr<OcrCancel> m_cancel;
};

} // namespace

OcrWorkerPool::OcrWorkerPool(QObject *parent)
    : QThreadPool(parent)
{
}

OcrWorkerPool::~OcrWorkerPool()
{
    waitForDone();
    engine.reset();
}

OcrWorkerPool *OcrWorkerPool::instance()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto *found = app->findChild<QThreadPool *>(kPoolName, Qt::FindDirectChildrenOnly);
    if (auto *pool = dynamic_cast<OcrWorkerPool *>(found))
        return pool;
    auto *pool = new OcrWorkerPool(app);
    pool->setObjectName(kPoolName);
    pool->setMaxThreadCount(1);
    return pool;
}

OcrWorkerPool::Task OcrWorkerPool::start(const QImage &image, const QString &name, const QStringList &languages,
                                         const QString &errorPattern)
{
    auto *runnable = new RecognitionRunnable(this, image, name, languages, errorPattern);
    const Task task = runnable->task();
    QThreadPool::start(runnable);
    return task;
}

OcrResult OcrWorkerPool::recognize(const QImage &image, const QString &name, const QStringList &languages,
                                   const QString &errorPattern, const OcrCancel *cancel)
{
    // Pool threads come and go (an idle one expires), so each task sets its thread's priority again.
    lowerCurrentThreadPriority(kRecognitionNiceValue);
    if (!engine || engineName != name) {
        const EngineFactory &factory = engineFactory();
        engine = factory ? factory(name) : OcrEngine::createByName(name);
        engineName = name;
        if (auto *onnx = dynamic_cast<OnnxOcrEngine *>(engine.get()))
            onnx->setMaxParallelTasks(kRecognitionThreads);
    }
    if (engine)
        return cancel ? engine->recognize(image, languages, *cancel) : engine->recognize(image, languages);
    OcrResult failed;
    failed.success = false;
    failed.error = errorPattern.arg(name);
    return failed;
}

void OcrWorkerPool::setEngineFactoryForTest(EngineFactory factory)
{
    engineFactory() = std::move(factory);
}
