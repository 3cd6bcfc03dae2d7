#include "mainwindow/ocrworkerpool.h"

#include <QCoreApplication>

namespace {

const QString kPoolName = QStringLiteral("viewerOcrPool");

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
    if (!engine || engineName != name) {
        const EngineFactory &factory = engineFactory();
        engine = factory ? factory(name) : OcrEngine::createByName(name);
        engineName = name;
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
