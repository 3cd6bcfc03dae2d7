/*
 * Shows how the choice of crop changes what the engine reads, for each image named on the command
 * line. The engine and the reference pipeline first recognise the whole image. Each line box the
 * engine found is then cropped in several ways, and each crop goes through single-region
 * recognition, so the printed readings differ only by their input pixels. The output is meant for
 * reading by eye; nothing is scored.
 */
#include "referencepipeline.h"
#include "ocr/onnxocrengine.h"
#include "ocr/ocrpipeline.h"
#include <QCoreApplication>
#include <QImage>
#include <QFile>
#include <QPainter>
#include <QTextStream>
#include <cstdio>
using namespace ocr_pipeline;
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString models = ORVEX_MODELS_DIR;
    qputenv("QUORVELIND_DET_MODEL_DIR", QFile::encodeName(models + "/det_db"));
    OnnxOcrEngine engine(models + "/ctc_rec_zh", "x");
    QString e; engine.ensureInitialized(&e);
    reference_ocr::Pipeline ref(models + "/det_db/model.onnx", models + "/ctc_rec_zh/model.onnx", models + "/ctc_rec_zh/charset.txt");
    QTextStream out(stdout); out.setCodec("UTF-8");
    for (int a = 1; a < argc; ++a) {
        const QImage image(argv[a]);
        const OcrResult r = engine.recognize(image, {});
        QVector<RecognitionJob> jobs;
        // The crop of one line is computed from the whole list, so all boxes have to be collected
        // before the loop below asks for any.
        for (int i = 0; i < r.lines.size(); ++i) jobs.append({i, r.lines[i].box});
        out << argv[a] << "\n";
        const QVector<reference_ocr::Line> refLines = ref.recognize(image);
        for (const auto &l : refLines) {
            out << "  REF " << l.corners[0].x() << "," << l.corners[0].y() << " " << l.corners[2].x() << "," << l.corners[2].y() << " " << l.text << "\n";
        }
        for (int i = 0; i < jobs.size(); ++i) {
            const QRect box = jobs[i].box;
            const QRect ours = recognitionCropRect(jobs, i, image.size());
            const int m = recognitionMargin(box.height());
            // The box with its margin on all four sides, limited only by the image edge.
            const QRect full = box.adjusted(-m, -m, m, m).intersected(image.rect());
            auto rec = [&](const QImage &im) { return engine.recognizeSingleRegion(im, false).text; };
            const QImage crop = image.copy(ours);
            // Widens the crop to at least the proportion 320:48 with grey on the right: a crop 30
            // px high becomes at least 200 px wide, and a longer one keeps its width.
            QImage padded(std::max(crop.width(), crop.height() * 320 / 48), crop.height(), QImage::Format_RGB32);
            padded.fill(QColor(128, 128, 128));
            { QPainter p(&padded); p.drawImage(0, 0, crop); }
            QImage inverted = crop.convertToFormat(QImage::Format_RGB32); inverted.invertPixels();
            out << "  box " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height() << " crop " << ours.x() << "," << ours.y() << " " << ours.width() << "x" << ours.height() << "\n";
            out << "    ours:    " << r.lines[i].text << "\n";
            out << "    full:    " << rec(image.copy(full)) << "\n";
            out << "    box:     " << rec(image.copy(box)) << "\n";
            out << "    padded:  " << rec(padded) << "\n";
            out << "    inverted:" << rec(inverted) << "\n";
            for (const auto &l : refLines) {
                // A QRect built from two points includes both, so the lower right corner is moved
                // in by one pixel.
                const QRect rr(QPoint(int(l.corners[0].x()), int(l.corners[0].y())), QPoint(int(l.corners[2].x()) - 1, int(l.corners[2].y()) - 1));
                // Takes a reference line as the same text line when the vertical centres differ by
                // less than 5 px and the left edges by less than 8.
                if (std::abs(rr.center().y() - box.center().y()) < 5 && std::abs(rr.left() - box.left()) < 8) {
                    out << "    refcrop: " << rec(image.copy(rr)) << "   [" << rr.x() << "," << rr.y() << " " << rr.width() << "x" << rr.height() << "] ref: " << l.text << "\n";
                }
            }
        }
    }
}
