// Renders a translation over a 4000 × 3000 photo-like image with 40 dark text lines of 18-48 px: the repair
// time and outcome of each region, the render wall time and the peak RSS. Writes source.png, mask.png (the
// dark pixels of every line box, for the reference inpainting) and translated.png into the given folder.
#include "ocr/imagetranslation.h"
#include "ocr/imagetranslationsteps.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>

#include <sys/resource.h>

namespace {

QImage photo(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Soft diagonal bands with grain.
            const int band = ((x + y) / 40) % 2 ? 12 : 0;
            const int g = 175 + band + int(random.bounded(50));
            line[x] = qRgb(g, g - 6, g - 18);
        }
    }
    return image;
}

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTextStream out(stdout);

    QImage image = photo(QSize(4000, 3000));
    QVector<OcrLine> lines;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QColor(20, 20, 24));
        for (int i = 0; i < 40; ++i) {
            QFont font;
            font.setPixelSize(18 + (i * 30) / 39);
            painter.setFont(font);
            const QString text = QStringLiteral("Line %1 of the sample text here").arg(i + 1);
            const QPoint origin(150 + (i % 2) * 1900, 80 + (i / 2) * 145);
            const QFontMetrics metrics(font);
            painter.drawText(origin, text);
            const QRect box(origin.x() - 2, origin.y() - metrics.ascent() - 2, metrics.horizontalAdvance(text) + 4,
                            metrics.height() + 4);
            lines.append({box, text, 0});
        }
    }
    QJsonArray regions;
    for (int i = 0; i < lines.size(); ++i)
        regions.append(QJsonObject{{"id", i}, {"text", QStringLiteral("Übersetzung %1").arg(i + 1)}});
    const QString reply = QString::fromUtf8(QJsonDocument(QJsonObject{{"regions", regions}}).toJson());

    // The dark pixels of every line box, for the reference.
    QImage mask(image.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    for (const OcrLine &line : lines) {
        for (int y = line.box.top(); y <= line.box.bottom(); ++y)
            for (int x = line.box.left(); x <= line.box.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            mask.setPixel(x + dx, y + dy, 255);
    }
    image.save(folder + QStringLiteral("/source.png"));
    mask.save(folder + QStringLiteral("/mask.png"));

    // Each region's repair alone, as render calls it.
    qint64 repairTotal = 0;
    int cut = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QColor background;
        image_translation::steps::backgroundColour(image, lines[i].box, CancelFlag(), &background);
        QVector<QRect> blocking;
        for (const OcrLine &other : lines)
            if (other.box != lines[i].box && !other.box.intersects(lines[i].box))
                blocking.append(other.box);
        const QRect paint = image_translation::steps::paintRect(image, lines[i].box, background, blocking);
        QElapsedTimer clock;
        clock.start();
        const auto repair = image_translation::repairTextBackground(image, paint, lines, CancelFlag());
        const qint64 ms = clock.elapsed();
        repairTotal += ms;
        const bool unrepaired = repair.textured && repair.image.isNull();
        cut += unrepaired;
        out << QStringLiteral("region %1: %2x%3 px, %4 ms, %5\n")
                   .arg(i + 1, 2)
                   .arg(paint.width())
                   .arg(paint.height())
                   .arg(ms, 5)
                   .arg(repair.image.isNull() ? (repair.textured ? "kept unchanged" : "gradient") : "repaired");
    }
    out << QStringLiteral("repairs: %1 ms in all, %2 of %3 kept unchanged\n").arg(repairTotal).arg(cut).arg(lines.size());

    QElapsedTimer clock;
    clock.start();
    const image_translation::Result result = image_translation::render(image, reply, lines, CancelFlag());
    const qint64 renderMs = clock.elapsed();
    result.image.save(folder + QStringLiteral("/translated.png"));
    out << QStringLiteral("orvex render: %1 ms, %2 regions kept unchanged, error \"%3\", peak RSS %4 MiB\n")
               .arg(renderMs)
               .arg(result.unchangedRegions)
               .arg(result.error)
               .arg(peakRssMiB(), 0, 'f', 0);
    out.flush();
    return result.error.isEmpty() ? 0 : 1;
}
