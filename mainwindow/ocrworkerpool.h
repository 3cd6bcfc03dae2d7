#pragma once

#include "ocr/ocrcancel.h"
#include "ocr/ocrtypes.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>

// The process-wide recognition thread of the viewer windows: a one-thread pool, child of the application
// object and named "viewerOcrPool", that owns the one engine every window's recognitions share. Tasks run one
// after the other, so the engine is never used by two threads at once. Private to the window sources.
//
// No meta-object of its own: the pool is found again as a QThreadPool child of the application object.
class OcrWorkerPool : public QThreadPool
{
public:
    using EngineFactory = std::function<std::unique_ptr<OcrEngine>(const QString &name)>;

    explicit OcrWorkerPool(QObject *parent);
    // Waits for the running task before the engine goes, since the task uses it.
    ~OcrWorkerPool() override;

    // The pool of the application object, made on first use.
    static OcrWorkerPool *instance();

    // The task body, on the pool thread: builds the engine when there is none or the name changed (even when
    // that build fails, so a later task tries again), then recognises, stopping early once cancel (may be
    // null) is cancelled; without an engine, a failure whose error is errorPattern with the name for %1.
    OcrResult recognize(const QImage &image, const QString &name, const QStringList &languages,
                        const QString &errorPattern, const OcrCancel *cancel = nullptr);

    // A recognition queued on the pool. Cancelling the future keeps a queued task from starting and stops
    // a running one between its stages; stop() also ends a model run under way. Either way the future
    // reports cancelled, with no result.
    struct Task {
        QFuture<OcrResult> future;
        std::shared_ptr<OcrCancel> cancel;
        void stop() const
        {
            if (cancel)
                cancel->cancel();
        }
    };
    Task start(const QImage &image, const QString &name, const QStringList &languages, const QString &errorPattern);

    // How engines are built; an empty factory restores OcrEngine::createByName. Set only while no task runs.
    static void setEngineFactoryForTest(EngineFactory factory);

    // Touched only by tasks on the pool's thread and by the destructor after the wait.
    std::unique_ptr<OcrEngine> engine;
    QString engineName;
};
