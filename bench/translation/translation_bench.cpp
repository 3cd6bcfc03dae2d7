// Renders a translation over a 4000 × 3000 photo-like image with 40 dark text lines of 18-48 px: the repair
// time and outcome of each region, the render wall time (as the viewer runs it, and on one thread) and the
// peak RSS. Writes source.png, mask.png (the pixels the repairs filled, for the reference inpainting),
// translated.png and render-ms.txt into the given folder.
#include "ocr/imagetranslation.h"
#include "ocr/imagetranslationsteps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The generator starts from a fixed seed, so the same pixels come out on each run and the repair
// outcomes of two runs can be compared.
QImage photo(const QSize &size)
{
    // Thirty-two bits per pixel is what lets the loop write each scan line as QRgb values. The
    // constructor leaves the memory unset, which is fine because the loop assigns every pixel.
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Soft diagonal bands with grain.
            const int band = ((x + y) / 40) % 2 ? 12 : 0;
            // With x + y = 39 the band adds 0, with 40 to 79 it adds 12. So g lies between 175 and
            // 175 + 12 + 49 = 236, and even g - 18 stays at 157 or above: no channel can leave
            // 0..255.
            const int g = 175 + band + int(random.bounded(50));
            line[x] = qRgb(g, g - 6, g - 18);
        }
    }
    return image;
}

// Counts the calling thread alone. Work handed to other threads does not show here, and a value
// well under the wall time means this thread was waiting.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Sums the CPU time of all threads of the process, so over a parallel section it can grow faster
// than the wall clock.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// On Linux ru_maxrss is in KiB, hence the division. It is the highest value since the process
// started and never falls, so a reading covers everything done before it.
double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts and font metrics need a QGuiApplication, so it has to exist before any text is drawn.
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTextStream out(stdout);
    double load[3] = {0, 0, 0};
    // Values that getloadavg cannot supply stay at 0. The load is printed because other programs
    // running at the same time distort the wall times below.
    getloadavg(load, 3);
    out << QStringLiteral("%1 CPUs, load average %2 %3 %4\n").arg(QThread::idealThreadCount()).arg(load[0], 0, 'f', 2)
               .arg(load[1], 0, 'f', 2).arg(load[2], 0, 'f', 2);

    QImage image = photo(QSize(4000, 3000));
    QVector<OcrLine> lines;
    {
        // The painter lives in its own block so that it has finished with the image before the
        // repairs read it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QColor(20, 20, 24));
        for (int i = 0; i < 40; ++i) {
            QFont font;
            font.setPixelSize(18 + (i * 30) / 39);
            painter.setFont(font);
            const QString text = QStringLiteral("Line %1 of the sample text here").arg(i + 1);
            // Two columns 1900 px apart, twenty rows 145 px apart. The last line, i = 39, starts
            // at x = 2050, y = 80 + 19 * 145 = 2835, still inside the 3000 px height.
            const QPoint origin(150 + (i % 2) * 1900, 80 + (i / 2) * 145);
            const QFontMetrics metrics(font);
            painter.drawText(origin, text);
            // drawText takes y as the baseline, so the top of the box is one ascent higher. The -2
            // and +4 leave a margin of 2 px on each side.
            const QRect box(origin.x() - 2, origin.y() - metrics.ascent() - 2, metrics.horizontalAdvance(text) + 4,
                            metrics.height() + 4);
            lines.append({box, text, 0});
        }
    }
    QJsonArray regions;
    // The id is the index into lines, counted from 0, while the visible number counts from 1.
    for (int i = 0; i < lines.size(); ++i)
        regions.append(QJsonObject{{"id", i}, {"text", QStringLiteral("Übersetzung %1").arg(i + 1)}});
    const QString reply = QString::fromUtf8(QJsonDocument(QJsonObject{{"regions", regions}}).toJson());

    // Each region's repair alone, as render calls it.
    QImage mask(image.size(), QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels; without the fill, untouched parts of the mask would be
    // noise.
    mask.fill(0);
    qint64 repairTotal = 0;
    qint64 repairSlowest = 0;
    double repairCpu = 0;
    int kept = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QColor background;
        // The colour found here goes into paintRect below. Both calls come before the clock
        // starts, so the figures hold the repair alone.
        image_translation::steps::backgroundColour(image, lines[i].box, CancelFlag(), &background);
        QVector<QRect> blocking;
        // The region itself is left out by comparing boxes, and so is a line that overlaps it; the
        // boxes that remain are handed to paintRect.
        for (const OcrLine &other : lines)
            if (other.box != lines[i].box && !other.box.intersects(lines[i].box))
                blocking.append(other.box);
        const QRect paint = image_translation::steps::paintRect(image, lines[i].box, background, blocking);
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        const auto repair = image_translation::repairTextBackground(image, paint, lines, CancelFlag());
        const double cpu = threadCpuMs() - cpuStart;
        const qint64 ms = clock.elapsed();
        repairTotal += ms;
        repairCpu += cpu;
        repairSlowest = std::max(repairSlowest, ms);
        // A null image has two meanings, told apart by textured: set, the region counts as kept
        // unchanged; clear, it is reported as a gradient.
        const bool unrepaired = repair.textured && repair.image.isNull();
        kept += unrepaired;
        // The pixels the repair filled make the reference's mask.
        int filled = 0;
        if (!repair.image.isNull()) {
            // The paint rectangle may reach past the image border. Pixel (0, 0) of the repair is
            // matched with the top-left corner of this clipped rectangle, not with that of paint.
            const QRect clip = paint & image.rect();
            // Filled pixels are found by comparison with the source, so one that was repaired to
            // exactly its old colour is not counted.
            for (int y = 0; y < clip.height(); ++y)
                for (int x = 0; x < clip.width(); ++x)
                    if (repair.image.pixel(x, y) != image.pixel(clip.left() + x, clip.top() + y)) {
                        mask.setPixel(clip.left() + x, clip.top() + y, 255);
                        ++filled;
                    }
        }
        out << QStringLiteral("region %1: %2x%3 px, %4 px filled, %5 ms (CPU %6 ms), %7\n")
                   .arg(i + 1, 2)
                   .arg(paint.width())
                   .arg(paint.height())
                   .arg(filled, 5)
                   .arg(ms, 4)
                   .arg(cpu, 4, 'f', 0)
                   .arg(repair.image.isNull() ? (repair.textured ? "kept unchanged" : "gradient") : "repaired");
    }
    // This is the sum of the separate repairs, to be set against the wall time of the whole render
    // below.
    out << QStringLiteral("repairs one after another: %1 ms in all (CPU %2 ms), slowest %3 ms, %4 of %5 kept unchanged\n")
               .arg(repairTotal)
               .arg(repairCpu, 0, 'f', 0)
               .arg(repairSlowest)
               .arg(kept)
               .arg(lines.size());
    out.flush();
    image.save(folder + QStringLiteral("/source.png"));
    mask.save(folder + QStringLiteral("/mask.png"));

    // The render as the viewer runs it, then on one thread for comparison.
    const auto timedRender = [&](int threads, qint64 *ms, double *cpu) {
        image_translation::steps::RenderOptions options;
        options.repairThreads = threads;
        // The process clock is used here, unlike in the loop above, because the render may spread
        // its repairs over several threads.
        const double cpuStart = processCpuMs();
        QElapsedTimer clock;
        clock.start();
        image_translation::Result result = image_translation::steps::render(image, reply, lines, CancelFlag(), options);
        *ms = clock.elapsed();
        *cpu = processCpuMs() - cpuStart;
        return result;
    };
    qint64 renderMs = 0;
    double renderCpu = 0;
    // This run comes first so that the peak RSS printed after it does not include the one-thread
    // run. The separate repairs above do count towards that peak.
    const image_translation::Result result = timedRender(0, &renderMs, &renderCpu);
    out << QStringLiteral("orvex render: %1 ms wall (CPU %2 ms, %3 threads), %4 regions kept unchanged, error \"%5\", "
                          "peak RSS %6 MiB\n")
               .arg(renderMs)
               .arg(renderCpu, 0, 'f', 0)
               .arg(QThread::idealThreadCount())
               .arg(result.unchangedRegions)
               .arg(result.error)
               .arg(peakRssMiB(), 0, 'f', 0);
    out.flush();
    qint64 singleMs = 0;
    double singleCpu = 0;
    // The comparison of both images below goes by their pixels, so it shows whether the number of
    // threads changes the result.
    const image_translation::Result single = timedRender(1, &singleMs, &singleCpu);
    out << QStringLiteral("orvex render on one thread: %1 ms wall, %2 regions kept unchanged, same image: %3\n")
               .arg(singleMs)
               .arg(single.unchangedRegions)
               .arg(single.image == result.image ? "yes" : "no");
    result.image.save(folder + QStringLiteral("/translated.png"));
    QFile figure(folder + QStringLiteral("/render-ms.txt"));
    // Just the digits of the first render's wall time, without unit or line end, so that a script
    // can read the file as a number.
    if (figure.open(QIODevice::WriteOnly))
        figure.write(QByteArray::number(renderMs));
    out.flush();
    // The exit code follows the error of the first render; the one-thread run has no influence on
    // it.
    return result.error.isEmpty() ? 0 : 1;
}
