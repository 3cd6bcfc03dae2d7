#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// The benchmark's reference: the usual DB + CTC text pipeline on the same two models, written from the
// common practice of that model family rather than from this program's engine, so the engine's own choices
// (scaling filters, box growth, crop margins, padding) can be measured against it.
//
//   detection:   long side at most 960, each side rounded to a multiple of 32, bilinear resize; ImageNet
//                normalisation; map > 0.3; per connected component its minimum-area rectangle, dropped when
//                its shorter side is under 3 or its mean probability under 0.6; grown by area * 1.5 /
//                perimeter on every side, dropped when its shorter side is then under 5; mapped back to the
//                image and rounded.
//   order:       by the top-left corner's y, then x; neighbours whose top-left y differ by less than 10 px
//                are swapped into left-to-right order.
//   crop:        the rectangle sampled upright (bicubic, edge pixels repeated); a crop at least 1.5 times as
//                high as wide is turned by 90 degrees.
//   recognition: crops sorted by aspect ratio in batches of 6; every crop of a batch is scaled to height 48
//                with its aspect ratio and padded with zeros to the batch width (at least 320); values
//                (c / 255 - 0.5) / 0.5; greedy CTC; a line whose mean symbol probability is under 0.5 is
//                dropped.
namespace reference_ocr {

struct Line {
    QVector<QPointF> corners; // top-left, top-right, bottom-right, bottom-left, in image pixels
    QString text;
    float score = 0;
};

class Pipeline
{
public:
    Pipeline(const QString &detectorModel, const QString &recogniserModel, const QString &charsetFile);
    ~Pipeline();

    bool isValid() const;
    QString error() const;
    // The lines in reading order.
    QVector<Line> recognize(const QImage &image);

private:
    struct Runtime;
    std::unique_ptr<Runtime> m_runtime;
};

} // namespace reference_ocr
