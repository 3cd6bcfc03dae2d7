#include "mainwindow/ocrworkerpool.h"

#include "ocr/onnxocrengine.h"

#include <QCoreApplication>
#include <QThread>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

const QString kPoolName = QStringLiteral("viewerOcrPool");

// Recognition is background work: it reads lines on at most this many threads at a time, at a nice value
// that leaves the processor to decoding and painting whenever they want it.
constexpr int kRecognitionThreads = 2;
constexpr int kRecognitionNiceValue = 10;

// Lowers the calling thread's scheduling priority. On Linux the nice value is a property of each thread
// and threads started from it inherit it, so the engine's own worker threads run at the same priority.
void lowerCurrentThreadPriority()
{
#if defined(Q_OS_LINUX)
    const pid_t thread = pid_t(syscall(SYS_gettid));
    if (getpriority(PRIO_PROCESS, id_t(thread)) < kRecognitionNiceValue)
        setpriority(PRIO_PROCESS, id_t(thread), kRecognitionNiceValue);
#else
    QThread::currentThread()->setPriority(QThread::LowestPriority);
#endif
}

OcrWorkerPool::EngineFactory &engineFactory()
{
    static OcrWorkerPool::EngineFactory factory;
    return factory;
}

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

OcrResult OcrWorkerPool::recognize(const QImage &image, const QString &name, const QStringList &languages,
                                   const QString &errorPattern)
{
    // Pool threads come and go (an idle one expires), so each task sets its thread's priority again.
    lowerCurrentThreadPriority();
    if (!engine || engineName != name) {
        const EngineFactory &factory = engineFactory();
        engine = factory ? factory(name) : OcrEngine::createByName(name);
        engineName = name;
        if (auto *onnx = dynamic_cast<OnnxOcrEngine *>(engine.get()))
            onnx->setMaxParallelTasks(kRecognitionThreads);
    }
    if (engine)
        return engine->recognize(image, languages);
    OcrResult failed;
    failed.success = false;
    failed.error = errorPattern.arg(name);
    return failed;
}

void OcrWorkerPool::setEngineFactoryForTest(EngineFactory factory)
{
    engineFactory() = std::move(factory);
}
