// Painting the translated regions.
#include "ocr/imagetranslationsteps.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace image_translation {

namespace steps {

int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

bool backgroundColour(const QImage &image, const QRect &box, const CancelFlag &cancel, QColor *colour)
{
    const int step = std::max(1, std::max(box.width(), box.height()) / 80);
    QHash<int, int> counts;
    int winner = -1;
    int winnerCount = 0;
    for (int y = box.top(); y <= box.bottom(); y += step) {
        if (isCancelled(cancel))
            return false;
        for (int x = box.left(); x <= box.right(); x += step) {
            const QRgb pixel = image.pixel(x, y);
            const int key = (qRed(pixel) / 16) << 8 | (qGreen(pixel) / 16) << 4 | (qBlue(pixel) / 16);
            const int count = ++counts[key];
            if (count > winnerCount) {
                winnerCount = count;
                winner = key;
            }
        }
    }
    if (winner < 0) {
        *colour = QColor(Qt::white);
        return true;
    }
    qint64 sum[4] = {0, 0, 0, 0};
    qint64 n = 0;
    for (int y = box.top(); y <= box.bottom(); y += step) {
        if (isCancelled(cancel))
            return false;
        for (int x = box.left(); x <= box.right(); x += step) {
            const QRgb pixel = image.pixel(x, y);
            const int key = (qRed(pixel) / 16) << 8 | (qGreen(pixel) / 16) << 4 | (qBlue(pixel) / 16);
            if (key != winner)
                continue;
            sum[0] += qRed(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qBlue(pixel);
            sum[3] += qAlpha(pixel);
            ++n;
        }
    }
    *colour = QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
    return true;
}

QRect paintRect(const QImage &image, const QRect &box, const QColor &background, const QVector<QRect> &blocking)
{
    const QRgb bg = background.rgba();
    const QRect bounds = image.rect();
    const int h = box.height();
    // The detector's boxes sit inside the lettering (by 8-9 px on 40 px text), and the box of an AI region
    // is a guess on a coarse grid: the ink a region holds reaches past its box by up to about the box's
    // height. Within that reach the rectangle follows the ink until a gap of `gap` lines without ink,
    // which is wider than the gaps inside a glyph (the dot of an "i", the strokes of a Chinese character)
    // and narrower than the gap to the next line.
    const int reach = std::max(kPaintMinReach, h);
    const int gap = std::max(2, h / 4);
    int minLeft = box.left() - reach, minTop = box.top() - reach;
    int maxRight = box.right() + reach, maxBottom = box.bottom() + reach;
    // A neighbouring line beside or above or below the box holds ink of its own beyond its box: each side
    // of the gap between the two boxes belongs to the nearer one.
    for (const QRect &line : blocking) {
        const bool sameRows = line.top() <= box.bottom() && line.bottom() >= box.top();
        const bool sameColumns = line.left() <= box.right() && line.right() >= box.left();
        if (sameRows && line.right() < box.left())
            minLeft = std::max(minLeft, line.right() + 1 + (box.left() - line.right() - 1) / 2);
        else if (sameRows && line.left() > box.right())
            maxRight = std::min(maxRight, line.left() - 1 - (line.left() - box.right() - 1) / 2);
        else if (sameColumns && line.bottom() < box.top())
            minTop = std::max(minTop, line.bottom() + 1 + (box.top() - line.bottom() - 1) / 2);
        else if (sameColumns && line.top() > box.bottom())
            maxBottom = std::min(maxBottom, line.top() - 1 - (line.top() - box.bottom() - 1) / 2);
    }
    minLeft = std::max(minLeft, bounds.left());
    minTop = std::max(minTop, bounds.top());
    maxRight = std::min(maxRight, bounds.right());
    maxBottom = std::min(maxBottom, bounds.bottom());

    const auto inkIn = [&](bool column, int at, int from, int to, int threshold) {
        for (int i = from; i <= to; ++i) {
            if (colourDistance(column ? image.pixel(at, i) : image.pixel(i, at), bg) > threshold)
                return true;
        }
        return false;
    };
    // Lines diagonal to the box are not split by the rules above: the rectangle must not reach into them.
    const auto unblocked = [&](const QRect &candidate) {
        return std::none_of(blocking.begin(), blocking.end(),
                            [&](const QRect &line) { return line.intersects(candidate); });
    };
    int l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    // Moves one side outward line by line, from its current place up to limit (step -1 or +1); the side
    // lands on the last line with ink (above threshold) before `window` lines without any.
    const auto grow = [&](int *side, int step, int limit, int window, int threshold) {
        const bool column = side == &l || side == &r;
        bool moved = false;
        for (int at = *side + step, quiet = 0; quiet < window && (step < 0 ? at >= limit : at <= limit); at += step) {
            if (!inkIn(column, at, column ? t : l, column ? b : r, threshold)) {
                ++quiet;
                continue;
            }
            QRect candidate(QPoint(l, t), QPoint(r, b));
            if (side == &l)
                candidate.setLeft(at);
            else if (side == &r)
                candidate.setRight(at);
            else if (side == &t)
                candidate.setTop(at);
            else
                candidate.setBottom(at);
            if (!unblocked(candidate))
                break;
            *side = at;
            quiet = 0;
            moved = true;
        }
        return moved;
    };
    // Growing one way widens the lines the other ways look at, so the sides take turns until none moves.
    for (bool moved = true; moved;) {
        moved = grow(&l, -1, minLeft, gap, kInkDistance);
        moved = grow(&r, 1, maxRight, gap, kInkDistance) || moved;
        moved = grow(&t, -1, minTop, gap, kInkDistance) || moved;
        moved = grow(&b, 1, maxBottom, gap, kInkDistance) || moved;
    }
    // The anti-aliased rim of the outermost strokes is fainter than ink but still shows: a line or two more
    // where it is there.
    grow(&l, -1, std::max(minLeft, l - kFaintRim), 1, kFaintDistance);
    grow(&r, 1, std::min(maxRight, r + kFaintRim), 1, kFaintDistance);
    grow(&t, -1, std::max(minTop, t - kFaintRim), 1, kFaintDistance);
    grow(&b, 1, std::min(maxBottom, b + kFaintRim), 1, kFaintDistance);
    return QRect(QPoint(l, t), QPoint(r, b));
}

bool startFontSize(const QImage &image, const QRect &box, const QColor &background, const CancelFlag &cancel,
                   int *pixelSize)
{
    const QRgb bg = background.rgba();
    const int column = std::max(1, box.width() / 800);
    int run = 0;
    int longest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        if (isCancelled(cancel))
            return false;
        int ink = 0;
        for (int x = box.left(); x <= box.right() && ink <= 1; x += column)
            ink += colourDistance(image.pixel(x, y), bg) > 180;
        run = ink > 1 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const double start = longest > 0 ? longest / 0.8 : 0.7 * box.height() / 0.8;
    const int size = qBound(4, int(std::lround(start)), 128);
    *pixelSize = std::min(size, std::max(4, box.height()));
    return true;
}

qreal layoutText(QTextLayout *layout, int pixelSize, int width)
{
    QFont font;
    font.setPixelSize(pixelSize);
    layout->setFont(font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    return height;
}

Fit fitText(QTextLayout *layout, int startSize, const QSize &box)
{
    Fit fit;
    fit.pixelSize = startSize;
    fit.height = layoutText(layout, fit.pixelSize, box.width());
    while (fit.height > box.height() && fit.pixelSize > 4) {
        --fit.pixelSize;
        fit.height = layoutText(layout, fit.pixelSize, box.width());
    }
    fit.fits = fit.height <= box.height();
    return fit;
}

QVector<QRectF> paintedClusters(const QTextLayout &layout, const QPointF &origin)
{
    QVector<QRectF> boxes;
    const QString text = layout.text();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (finder.toNextBoundary() != -1) {
        const int end = finder.position();
        if (end <= start)
            continue;
        // Lines break between clusters only, so a cluster ends on the line it starts on.
        const QTextLine line = layout.lineForTextPosition(start);
        if (line.isValid()) {
            const qreal a = line.cursorToX(start);
            const qreal b = line.cursorToX(std::min(end, line.textStart() + line.textLength()));
            boxes.append(QRectF(origin.x() + std::min(a, b), origin.y() + line.y(), std::abs(b - a), line.height()));
        } else {
            boxes.append(QRectF(origin, QSizeF(0, 0)));
        }
        start = end;
    }
    return boxes;
}

QColor dominantBorderColor(const QImage &image, const QColor &fallback, int x, int y, int dx, int dy)
{
    QVector<int> channels[4];
    for (int j = 1; j <= 3; ++j) {
        for (int i = 1; i <= 3; ++i) {
            const int px = x + i * dx;
            const int py = y + j * dy;
            if (!image.valid(px, py))
                continue;
            const QRgb pixel = image.pixel(px, py);
            channels[0].append(qRed(pixel));
            channels[1].append(qGreen(pixel));
            channels[2].append(qBlue(pixel));
            channels[3].append(qAlpha(pixel));
        }
    }
    if (channels[0].isEmpty())
        return fallback;
    int median[4];
    for (int c = 0; c < 4; ++c) {
        std::sort(channels[c].begin(), channels[c].end());
        median[c] = channels[c].at(channels[c].size() / 2);
    }
    return QColor(median[0], median[1], median[2], median[3]);
}

QImage gradientPatch(const QSize &size, const QColor &c1, const QColor &c2, const QColor &c3, const QColor &c4,
                     const CancelFlag &cancel, bool *cancelled)
{
    *cancelled = false;
    QImage patch(size, QImage::Format_ARGB32);
    if (patch.isNull())
        return patch;
    const int pw = size.width();
    const int ph = size.height();
    const QRgb corners[4] = {c1.rgba(), c2.rgba(), c3.rgba(), c4.rgba()};
    const auto channel = [](QRgb p, int c) {
        return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : c == 2 ? qBlue(p) : qAlpha(p);
    };
    // The blends along the top and bottom edges depend on x alone: worked out once per column.
    std::vector<double> top(size_t(pw) * 4);
    std::vector<double> bottom(size_t(pw) * 4);
    for (int x = 0; x < pw; ++x) {
        const double tx = (x + 2.0) / std::max(1, pw + 3);
        for (int c = 0; c < 4; ++c) {
            top[size_t(x) * 4 + c] = (1 - tx) * channel(corners[0], c) + tx * channel(corners[1], c);
            bottom[size_t(x) * 4 + c] = (1 - tx) * channel(corners[2], c) + tx * channel(corners[3], c);
        }
    }
    for (int y = 0; y < ph; ++y) {
        if (isCancelled(cancel)) {
            *cancelled = true;
            return QImage();
        }
        const double ty = (y + 2.0) / std::max(1, ph + 3);
        QRgb *line = reinterpret_cast<QRgb *>(patch.scanLine(y));
        for (int x = 0; x < pw; ++x) {
            int value[4];
            for (int c = 0; c < 4; ++c) {
                const double v = (1 - ty) * top[size_t(x) * 4 + c] + ty * bottom[size_t(x) * 4 + c];
                value[c] = qBound(0, int(std::lround(v)), 255);
            }
            line[x] = qRgba(value[0], value[1], value[2], value[3]);
        }
    }
    return patch;
}

namespace {

double relativeLuminance(QRgb colour)
{
    const auto linear = [](int value) {
        const double s = value / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrastOf(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

double contrastRatio(QRgb a, QRgb b)
{
    return contrastOf(relativeLuminance(a), relativeLuminance(b));
}

QColor penFor(const QImage &under)
{
    static const QRgb pens[] = {qRgb(25, 25, 25), qRgb(245, 245, 245), qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // About 40 x 40 samples of what lies beneath the text.
    std::vector<double> levels;
    const int step = std::max(1, std::max(under.width(), under.height()) / 40);
    for (int y = 0; y < under.height(); y += step)
        for (int x = 0; x < under.width(); x += step)
            levels.push_back(relativeLuminance(under.pixel(x, y)));
    if (levels.empty())
        return QColor(pens[0]);
    std::sort(levels.begin(), levels.end());
    const double darkest = levels[levels.size() / 20];
    const double lightest = levels[levels.size() - 1 - levels.size() / 20];
    QRgb best = pens[0];
    double bestContrast = -1;
    for (const QRgb pen : pens) {
        const double level = relativeLuminance(pen);
        // Against a range of levels the weakest contrast is at one of its ends, or none when the pen lies
        // within it.
        const double contrast =
            level >= darkest && level <= lightest ? 1.0 : std::min(contrastOf(level, darkest), contrastOf(level, lightest));
        if (contrast >= 4.5)
            return QColor(pen);
        if (contrast > bestContrast) {
            bestContrast = contrast;
            best = pen;
        }
    }
    return QColor(best);
}

namespace {

// What painting a region needs, worked out before any region is painted.
struct PreparedRegion
{
    QColor background;
    QRect paint;
    std::unique_ptr<QTextLayout> layout;
    Fit fit;
    BackgroundRepair repair;
};

// Background colour, paint rectangle and the fitted layout; false when cancelled.
bool prepare(const QImage &image, const TranslatedRegion &region, const QVector<OcrLine> &ocrLines,
             const CancelFlag &cancel, PreparedRegion *prepared)
{
    const QRect &box = region.box;
    if (!backgroundColour(image, box, cancel, &prepared->background))
        return false;
    QVector<QRect> blocking;
    if (region.sourceIndex >= 0) {
        for (const OcrLine &line : ocrLines) {
            if (line.box != box && !line.box.intersects(box))
                blocking.append(line.box);
        }
    }
    prepared->paint = paintRect(image, box, prepared->background, blocking);
    int startSize = 0;
    if (!startFontSize(image, box, prepared->background, cancel, &startSize))
        return false;
    prepared->layout = std::make_unique<QTextLayout>(region.text);
    prepared->fit = fitText(prepared->layout.get(), startSize, box.size());
    return !isCancelled(cancel);
}

// The background repairs of the regions whose text fits. Helper threads repair in reply order, each
// reading only the source, while the painting thread takes the results in the same order; the helpers
// stay at most a few regions ahead of it, so that only a few repaired images wait in memory at once.
class RepairQueue
{
public:
    RepairQueue(const QImage &image, const QVector<OcrLine> &ocrLines, const CancelFlag &cancel,
                const RenderOptions &options, std::vector<PreparedRegion> *prepared)
        : m_image(image)
        , m_ocrLines(ocrLines)
        , m_cancel(cancel)
        , m_deadline(options.repairDeadline)
        , m_prepared(*prepared)
        , m_done(prepared->size(), 0)
    {
        const int threads = options.repairThreads > 0 ? options.repairThreads : QThread::idealThreadCount();
        m_window = size_t(2 * std::max(1, threads));
        skipUnneeded();
        for (int t = 1; t < threads; ++t) {
            try {
                m_helpers.emplace_back([this] { help(); });
            } catch (const std::system_error &) {
                break; // the painting thread repairs what no helper takes
            }
        }
    }

    ~RepairQueue()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        for (std::thread &helper : m_helpers)
            helper.join();
    }

    // Waits for the repair of region i, doing it on this thread when no helper has taken it; every region
    // before i must have been released. False when memory ran out for a repair.
    bool take(size_t i)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_next <= i && m_prepared[i].fit.fits) {
            m_next = i + 1;
            skipUnneeded();
            lock.unlock();
            const bool repaired = repair(i);
            lock.lock();
            m_done[i] = 1;
            m_outOfMemory = m_outOfMemory || !repaired;
        }
        m_changed.wait(lock, [&] { return m_done[i] || !m_prepared[i].fit.fits; });
        return !m_outOfMemory;
    }

    // Region i is painted: its repair is dropped and the helpers may run further ahead.
    void release(size_t i)
    {
        m_prepared[i].repair = BackgroundRepair();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = i + 1;
        }
        m_changed.notify_all();
    }

private:
    void skipUnneeded()
    {
        while (m_next < m_prepared.size() && !m_prepared[m_next].fit.fits)
            ++m_next;
    }

    bool repair(size_t i)
    {
        try {
            m_prepared[i].repair = repairTextBackground(m_image, m_prepared[i].paint, m_ocrLines, m_cancel, m_deadline);
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }

    void help()
    {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] {
                    return m_stopped || m_next >= m_prepared.size() || m_next < m_released + m_window;
                });
                if (m_stopped || m_next >= m_prepared.size())
                    return;
                i = m_next++;
                skipUnneeded();
            }
            const bool repaired = repair(i);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_done[i] = 1;
                m_outOfMemory = m_outOfMemory || !repaired;
            }
            m_changed.notify_all();
        }
    }

    const QImage &m_image;
    const QVector<OcrLine> &m_ocrLines;
    const CancelFlag &m_cancel;
    const QDeadlineTimer m_deadline;
    std::vector<PreparedRegion> &m_prepared;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<char> m_done; // repaired, guarded by m_mutex like the counters below
    size_t m_next = 0;        // the first region no thread has taken
    size_t m_released = 0;    // regions painted
    size_t m_window = 2;
    bool m_stopped = false;
    bool m_outOfMemory = false;
    std::vector<std::thread> m_helpers;
};

} // namespace

Result render(const QImage &image, const QString &reply, const QVector<OcrLine> &ocrLines,
              const CancelFlag &cancel, const RenderOptions &options)
{
    Result result;
    const auto fail = [&result](const char *text) {
        result.image = QImage();
        result.error = QString::fromLatin1(text);
        return result;
    };
    if (isCancelled(cancel))
        return fail(QT_TRANSLATE_NOOP("ImageTranslation", "Cancelled"));
    if (image.isNull())
        return fail(QT_TRANSLATE_NOOP("ImageTranslation", "Missing source image"));

    ReplyRegions read = readReply(reply, ocrLines, image.size(), cancel);
    if (!read.error.isEmpty()) {
        result.error = read.error;
        return result;
    }
    result.regions = read.regions;
    result.lines = ocrLines;

    result.image = image.convertToFormat(QImage::Format_ARGB32);
    if (result.image.isNull())
        return fail(QT_TRANSLATE_NOOP("ImageTranslation", "Insufficient memory"));

    // Layout first, in reply order; then the painting, in reply order again, while the repairs of the
    // regions still to paint run ahead of it on other threads (each reads only the source).
    std::vector<PreparedRegion> prepared(size_t(result.regions.size()));
    for (int i = 0; i < result.regions.size(); ++i) {
        if (isCancelled(cancel) || !prepare(image, result.regions.at(i), ocrLines, cancel, &prepared[size_t(i)]))
            return fail(QT_TRANSLATE_NOOP("ImageTranslation", "Cancelled"));
    }
    RepairQueue repairs(image, ocrLines, cancel, options, &prepared);

    QPainter painter(&result.image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const auto failPainting = [&](const char *text) {
        painter.end();
        return fail(text);
    };
    for (int i = 0; i < result.regions.size(); ++i) {
        if (isCancelled(cancel))
            return failPainting(QT_TRANSLATE_NOOP("ImageTranslation", "Cancelled"));
        const TranslatedRegion &region = result.regions.at(i);
        PreparedRegion &at = prepared[size_t(i)];
        if (!at.fit.fits) {
            ++result.unchangedRegions;
            continue;
        }
        if (!repairs.take(size_t(i)))
            return failPainting(QT_TRANSLATE_NOOP("ImageTranslation", "Insufficient memory"));
        if (isCancelled(cancel))
            return failPainting(QT_TRANSLATE_NOOP("ImageTranslation", "Cancelled"));
        if (at.repair.textured && at.repair.image.isNull()) {
            ++result.unchangedRegions;
            repairs.release(size_t(i));
            continue;
        }

        const QRect &paint = at.paint;
        const QColor c1 = dominantBorderColor(image, at.background, paint.left(), paint.top(), -1, -1);
        const QColor c2 = dominantBorderColor(image, at.background, paint.right(), paint.top(), 1, -1);
        const QColor c3 = dominantBorderColor(image, at.background, paint.left(), paint.bottom(), -1, 1);
        const QColor c4 = dominantBorderColor(image, at.background, paint.right(), paint.bottom(), 1, 1);
        bool cancelled = false;
        const QImage patch = gradientPatch(paint.size(), c1, c2, c3, c4, cancel, &cancelled);
        if (cancelled)
            return failPainting(QT_TRANSLATE_NOOP("ImageTranslation", "Cancelled"));
        if (patch.isNull())
            return failPainting(QT_TRANSLATE_NOOP("ImageTranslation", "Insufficient memory"));

        const QRect &box = region.box;
        const QImage &under = at.repair.textured ? at.repair.image : patch;
        const QPointF origin(box.left(), box.top() + (box.height() - at.fit.height) / 2);
        // The pen is chosen against what is painted under the text, not against the colour voted inside the
        // box: bold ink can win that vote while the patch, coloured from around the box, is light.
        const QRect textArea = QRectF(origin, QSizeF(at.layout->boundingRect().width(), at.fit.height))
                                   .toAlignedRect()
                                   .intersected(paint);
        const QImage beneath = textArea.isEmpty() ? under : under.copy(textArea.translated(-paint.topLeft()));
        painter.save();
        painter.setClipRect(paint, Qt::ReplaceClip);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(paint.topLeft(), under);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(penFor(beneath));
        at.layout->draw(&painter, origin);
        painter.restore();
        repairs.release(size_t(i));

        // The canvas selects the translation where it is painted, which is narrower than the box when the
        // translation is shorter than the text it replaces.
        if (region.sourceIndex >= 0) {
            OcrLine &line = result.lines[region.sourceIndex];
            line.text = region.text;
            line.paintedClusters = paintedClusters(*at.layout, origin);
        } else {
            OcrLine line;
            line.box = box;
            line.text = region.text;
            line.confidence = 1.0f;
            line.paintedClusters = paintedClusters(*at.layout, origin);
            result.lines.append(line);
        }
        if (options.regionPainted)
            options.regionPainted(i);
    }
    painter.end();
    return result;
}

} // namespace steps

Result render(const QImage &image, const QString &reply, const QVector<OcrLine> &ocrLines,
              const CancelFlag &cancel)
{
    // Up to 1000 regions at seconds of repair each would keep the worker busy for most of an hour.
    return steps::render(image, reply, ocrLines, cancel, steps::RenderOptions());
}

} // namespace image_translation
