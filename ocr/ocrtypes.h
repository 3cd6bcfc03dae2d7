#pragma once

#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// One recognised text line: its box in pixels of the recognised image, the text, and the recogniser's
// confidence on a 0..1 scale where the engine computes one (the ONNX engine computes none and stores 0).
struct OcrLine {
    QRect box;
    QString text;
    float confidence = 0.0f;
    // Where each grapheme cluster of `text` was painted, in the same pixels, for a text the program painted
    // itself (a translated image): there the text need not fill the box. Empty for recognised text, whose
    // clusters are laid across the box.
    QVector<QRectF> paintedClusters{};
};

// The result of one recognition. Four shapes: success with lines and text; success without lines and
// with empty text (nothing readable); failure with an error text and no lines; cancelled (not a success,
// no lines, no error: the recognition was stopped before it ended and says nothing about the image).
// `text` is the line texts joined by "\n" in line order; `engine` is the display name of the engine, set
// on failures too.
struct OcrResult {
    bool success = false;
    bool cancelled = false;
    QString engine;
    QString text;
    QString error;
    QVector<OcrLine> lines;
};

// The abstract OCR engine. Engines are created only through createByName; the caller owns the engine.
// An engine serves one recognize at a time, from any one thread.
class OcrCancel;

class OcrEngine
{
public:
    virtual ~OcrEngine() = default;
    virtual QString displayName() const = 0;
    virtual OcrResult recognize(const QImage &image, const QStringList &languages) = 0;
    // The same, stopped early once cancel is cancelled: the result is then a cancelled one, never a
    // success or "no text". This default looks at the request only before and after the whole recognition;
    // engines that can stop between their stages override it.
    virtual OcrResult recognize(const QImage &image, const QStringList &languages, const OcrCancel &cancel);
    // The cancelled result of an engine.
    static OcrResult cancelledResult(const QString &engine);

    // "auto", "onnx", "onnx-zh", "onnx-en" ("system" is accepted by createByName but not listed).
    static QStringList availableEngineNames();
    static std::unique_ptr<OcrEngine> createDefault();
    // Exact, case-sensitive name match; an empty pointer for a name it does not accept.
    static std::unique_ptr<OcrEngine> createByName(const QString &name);
};

Q_DECLARE_METATYPE(OcrLine)
Q_DECLARE_METATYPE(OcrResult)
