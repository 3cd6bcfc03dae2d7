#pragma once

// Counts the recognitions that reach the engine, and the colour at the centre of each recognised image, so that
// a test can tell which frame was asked for. Install once per test program, before the first recognition.

#include "mainwindow/ocrworkerpool.h"

#include <QAtomicInt>
#include <QColor>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <memory>

namespace recognition_counter {

struct Record {
    QAtomicInt calls{0};
    QMutex mutex;
    QVector<QRgb> centres;
};

inline Record &record()
{
    static Record instance;
    return instance;
}

class CountingEngine : public OcrEngine
{
public:
    QString displayName() const override { return QStringLiteral("Counting"); }
    OcrResult recognize(const QImage &image, const QStringList &) override
    {
        {
            QMutexLocker lock(&record().mutex);
            const QRgb centre = image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
            record().centres.append(centre | 0xff000000u);
        }
        record().calls.fetchAndAddOrdered(1);
        OcrResult result;
        result.engine = displayName();
        result.success = true;
        result.text = QStringLiteral("frame");
        result.lines = {OcrLine{QRect(2, 2, 10, 6), result.text, 0.0f}};
        return result;
    }
};

inline void install()
{
    OcrWorkerPool::setEngineFactoryForTest(
        [](const QString &) -> std::unique_ptr<OcrEngine> { return std::make_unique<CountingEngine>(); });
}

inline int calls()
{
    return record().calls.loadAcquire();
}

inline QVector<QRgb> centres()
{
    QMutexLocker lock(&record().mutex);
    return record().centres;
}

inline void reset()
{
    OcrWorkerPool::instance()->waitForDone();
    QMutexLocker lock(&record().mutex);
    record().centres.clear();
    record().calls.storeRelease(0);
}

} // namespace recognition_counter
