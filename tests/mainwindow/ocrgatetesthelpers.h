#pragma once

// A recognition engine whose calls the test lets through one at a time, shared by the window tests that
// need a recognition to be running at a chosen moment.

#include "ocr/ocrtypes.h"

#include <QAtomicInt>
#include <QImage>
#include <QSemaphore>

namespace {

// An engine that blocks in recognize until the test lets one call through, so the order of a task's run
// and the window's events is the test's to choose. It answers the image width as text, one line per call,
// or fails when asked to.
struct EngineGate {
    QSemaphore entered;
    QSemaphore gate;
    QSemaphore done;
    QAtomicInt calls{0};
    QAtomicInt created{0};
    QAtomicInt failing{0};
};

EngineGate &gate()
{
    static EngineGate instance;
    return instance;
}

class GatedEngine : public OcrEngine
{
public:
    QString displayName() const override { return QStringLiteral("Gated"); }
    OcrResult recognize(const QImage &image, const QStringList &) override
    {
        gate().entered.release();
        gate().gate.acquire();
        gate().calls.fetchAndAddOrdered(1);
        OcrResult result;
        result.engine = displayName();
        if (gate().failing.loadAcquire()) {
            result.error = QStringLiteral("engine broke");
        } else {
            result.success = true;
            result.text = QString::number(image.width());
            result.lines = {OcrLine{QRect(1, 1, 4, 2), result.text, 0.0f}};
        }
        gate().done.release();
        return result;
    }
};

} // namespace
