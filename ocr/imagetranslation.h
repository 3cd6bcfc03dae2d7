#pragma once

#include "media/cancelflag.h"
#include "ocr/ocrtypes.h"
#include "ocr/textbackgroundrepair.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

// Turns an AI translation answer (a JSON object with a "regions" array) into a translated copy of the
// image: the source lettering of every region removed (a four-corner gradient on flat backgrounds, an
// exemplar fill on busy ones) and the translation painted in its place. Pure functions that run on a
// worker thread; they touch no widget.
namespace image_translation {

struct TranslatedRegion
{
    QRect box;           // source-image pixels, clipped to the image, at least 4 × 4
    QString text;        // trimmed
    int sourceIndex = -1; // the OCR line the entry named; -1 for a box region
};

struct Result
{
    QImage image; // ARGB32, the source's size; null on every failure
    QVector<TranslatedRegion> regions;
    QVector<OcrLine> lines; // what the canvas shows over the translated image
    QString error;          // empty on success; English, translated where it is shown (context ImageTranslation)
    int unchangedRegions = 0;
};

// With OCR lines every region names one by its index ("id"); without, every region gives a box on a
// 0–1000 grid over the image. cancel may be empty.
Result render(const QImage &image, const QString &reply, const QVector<OcrLine> &ocrLines,
              const CancelFlag &cancel);

} // namespace image_translation
