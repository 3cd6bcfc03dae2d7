#pragma once

#include "ocr/ocrcancel.h"
#include "ocr/ocrtypes.h"

#include <QSize>

#include <memory>
#include <vector>

// The offline OCR engine: a DB text detector and a CTC line recogniser run by ONNX Runtime on the CPU.
// Constructing it reads no file; the character set and both model sessions are loaded at the first
// recognize. Every error ONNX Runtime raises ends up as the error text of the returned result.
class OnnxOcrEngine : public OcrEngine
{
public:
    // modelDirectory: the recogniser folder ("model.onnx", "charset.txt"); empty to look it up among the
    // candidates (QUORVELIND_MODEL_DIR, then the application's "ctc_rec" folders). variantLabel shows in
    // the display name ("中文/English", "English", or empty).
    OnnxOcrEngine(QString modelDirectory, QString variantLabel);
    ~OnnxOcrEngine() override;

    QString displayName() const override;
    // languages is not used: the model fixes the languages.
    OcrResult recognize(const QImage &image, const QStringList &languages) override;
    // Stops at the next stage (set-up, detection, each detector tile and each line, each recogniser run)
    // once cancel is cancelled; a model run under way is told to terminate.
    OcrResult recognize(const QImage &image, const QStringList &languages, const OcrCancel &cancel) override;

    // True once the charset and the recogniser session are loaded (the detector is optional); on false,
    // *error holds the user's message. A failed set-up is retried in full at the next call.
    bool ensureInitialized(QString *error);
    bool hasDetector() const;
    // The most threads one recognition fans its detector tiles and lines out to; 0 (the default) for one per
    // processor, at most 8. QUORVELIND_REC_THREADS, when set, still decides.
    void setMaxParallelTasks(int tasks) { m_maxParallelTasks = tasks; }

    QStringList candidateRecModelDirectories() const;
    QString resolveRecModelDirectory() const;
    QString recModelFilePath() const;
    QString charsetFilePath() const;
    QString detModelFilePath() const;

    // The detection path: boxes from the detector, read in parallel, in reading order. Falls back to the
    // whole image when the detector gives nothing usable; fails when a line's recognition raised an error.
    OcrResult recognizeWithDetection(const QImage &image) { return recognizeWithDetection(image, nullptr); }
    // Reads the image as one line of text, in overlapping chunks when it is too long for one recogniser
    // run; with trimToContent the near-white border is cut off first, and content too thin to hold a line
    // gives no text. Only reads the engine's state, so several calls may run at once. Runtime errors are
    // thrown.
    OcrResult recognizeSingleRegion(const QImage &image, bool trimToContent) const
    {
        return recognizeSingleRegion(image, trimToContent, nullptr);
    }

protected:
    // Called before every run of the recogniser with the width of its input; may be called from several
    // threads at once. Tests watch the widths here, or raise an error as the runtime would.
    virtual void aboutToRunRecognizer(int inputWidth) const;
    // Called before every run of the detector (once per tile of a tiled image), from any thread.
    virtual void aboutToRunDetector() const;

private:
    struct SessionState;
    struct Runtime;

    bool initializeSession(SessionState *state, const QString &modelPath, QString *error);
    OcrResult recognizeStages(const QImage &image, const QStringList &languages, const OcrCancel &cancel);
    // The recognition paths, stopped early (by an exception of the engine's own that only recognize
    // catches) when cancel, which may be null, is cancelled.
    OcrResult recognizeWithDetection(const QImage &image, const OcrCancel *cancel);
    OcrResult recognizeSingleRegion(const QImage &image, bool trimToContent, const OcrCancel *cancel) const;
    OcrResult recognizeWholeImage(const QImage &image, const OcrCancel *cancel) const;
    // The detector's probability map for the image: of its reduced copy, or put together from the tiles of
    // a wide or tall image. False when the detector gives no usable map.
    bool detectionMap(const QImage &image, std::vector<float> *map, QSize *mapSize, const OcrCancel *cancel) const;
    bool runDetector(std::vector<float> &input, const QSize &inputSize, std::vector<float> *map,
                     QSize *mapSize, const OcrCancel *cancel) const;

    int parallelTaskBudget() const;

    QString m_modelDirectory;
    QString m_variantLabel;
    int m_maxParallelTasks = 0;
    std::unique_ptr<Runtime> m_runtime;
};
