#include "ocr/textbackgroundrepair.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace image_translation {

namespace {

constexpr int kMargin = 24;
constexpr qint64 kMaxWorkArea = 500000;
constexpr int kMaxTextPixels = 30000;
constexpr qint64 kBudgetMs = 3000;

inline int weightedSum(QRgb pixel)
{
    return 11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel);
}

inline int grey(QRgb pixel)
{
    return weightedSum(pixel) / 32;
}

BackgroundRepair busy()
{
    return {QImage(), true};
}

// The crop's pixels and grey values, row-major.
struct Crop
{
    int width = 0;
    int height = 0;
    std::vector<QRgb> pixels;
    std::vector<int> greys;

    int index(int x, int y) const { return y * width + x; }
};

// Mean absolute second difference of the ring outside the text rectangle grown by 1 px; false when the
// ring is empty. Records the ring's grey values.
bool ringStatistics(const Crop &crop, const QRect &text, double *roughness, std::vector<int> *ring)
{
    const QRect inner = text.adjusted(-1, -1, 1, 1);
    double sum = 0;
    qint64 count = 0;
    for (int y = 1; y <= crop.height - 2; ++y) {
        for (int x = 1; x <= crop.width - 2; ++x) {
            if (inner.contains(x, y))
                continue;
            const int g = crop.greys[crop.index(x, y)];
            ring->push_back(g);
            sum += std::abs(2 * g - (crop.greys[crop.index(x - 1, y)] + crop.greys[crop.index(x + 1, y)]))
                + std::abs(2 * g - (crop.greys[crop.index(x, y - 1)] + crop.greys[crop.index(x, y + 1)]));
            count += 2;
        }
    }
    if (count == 0)
        return false;
    *roughness = sum / double(count);
    return true;
}

// Clears the 4-connected components inside the text rectangle whose height reaches 90 % of it: frame lines
// and edges, not lettering.
void clearTallComponents(const Crop &crop, const QRect &text, std::vector<quint8> *mask)
{
    const int d = text.height();
    std::vector<quint8> seen(mask->size(), 0);
    std::vector<int> component;
    std::vector<int> queue;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            const int start = crop.index(x, y);
            if (!(*mask)[start] || seen[start])
                continue;
            component.clear();
            queue.assign(1, start);
            seen[start] = 1;
            int top = y;
            int bottom = y;
            for (size_t head = 0; head < queue.size(); ++head) {
                const int p = queue[head];
                component.push_back(p);
                const int px = p % crop.width;
                const int py = p / crop.width;
                top = std::min(top, py);
                bottom = std::max(bottom, py);
                const int nx[4] = {px - 1, px + 1, px, px};
                const int ny[4] = {py, py, py - 1, py + 1};
                for (int k = 0; k < 4; ++k) {
                    if (!text.contains(nx[k], ny[k]))
                        continue;
                    const int q = crop.index(nx[k], ny[k]);
                    if ((*mask)[q] && !seen[q]) {
                        seen[q] = 1;
                        queue.push_back(q);
                    }
                }
            }
            if (bottom - top + 1 >= 0.9 * d) {
                for (int p : component)
                    (*mask)[p] = 0;
            }
        }
    }
}

} // namespace

BackgroundRepair repairTextBackground(const QImage &image, const QRect &rect, const QVector<OcrLine> &ocrLines,
                                      const CancelFlag &cancel)
{
    return repairTextBackground(image, rect, ocrLines, cancel, QDeadlineTimer(QDeadlineTimer::Forever));
}

BackgroundRepair repairTextBackground(const QImage &image, const QRect &rect, const QVector<OcrLine> &ocrLines,
                                      const CancelFlag &cancel, const QDeadlineTimer &deadline)
{
    QElapsedTimer clock;
    clock.start();
    const QRect clip = rect & image.rect();
    if (clip.isEmpty())
        return {};
    const QRect work = clip.adjusted(-kMargin, -kMargin, kMargin, kMargin) & image.rect();
    if (qint64(work.width()) * work.height() > kMaxWorkArea)
        return busy();

    const QImage cropImage = image.copy(work).convertToFormat(QImage::Format_ARGB32);
    const QRect text = clip.translated(-work.topLeft());
    Crop crop;
    crop.width = cropImage.width();
    crop.height = cropImage.height();
    if (crop.height < 3)
        return {};
    crop.pixels.resize(size_t(crop.width) * crop.height);
    crop.greys.resize(crop.pixels.size());
    for (int y = 0; y < crop.height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(cropImage.constScanLine(y));
        std::copy(line, line + crop.width, crop.pixels.begin() + crop.index(0, y));
        for (int x = 0; x < crop.width; ++x)
            crop.greys[crop.index(x, y)] = grey(line[x]);
    }

    // Flat or busy surroundings.
    double roughness = 0;
    std::vector<int> ring;
    if (!ringStatistics(crop, text, &roughness, &ring) || roughness <= 3.0)
        return {};
    if (isCancelled(cancel) || deadline.hasExpired())
        return busy();
    std::nth_element(ring.begin(), ring.begin() + ring.size() / 2, ring.end());
    const int ringMedian = ring[ring.size() / 2];

    // Polarity of the lettering.
    int dark = 0;
    int bright = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            const int sum = weightedSum(crop.pixels[crop.index(x, y)]);
            dark += sum < 512;
            bright += sum >= 7680;
        }
    }
    const bool darkText = std::max(dark, bright) > 16 ? dark >= bright : ringMedian > 127;

    // Text mask against the local background: the upper (dark text) or lower (light text) quartile of a
    // coarse window around each pixel.
    const int d = text.height();
    const int r = d <= 17 ? 5 : (d <= 44 ? d / 3 : 14);
    std::vector<int> offsets;
    for (int o = -r; o <= r; o += 3)
        offsets.push_back(o);
    std::vector<quint8> mask(crop.pixels.size(), 0);
    std::vector<int> samples;
    samples.reserve(offsets.size() * offsets.size());
    for (int y = text.top(); y <= text.bottom(); ++y) {
        if (isCancelled(cancel) || deadline.hasExpired())
            return busy();
        for (int x = text.left(); x <= text.right(); ++x) {
            samples.clear();
            for (int dy : offsets) {
                const int sy = qBound(0, y + dy, crop.height - 1);
                for (int dx : offsets)
                    samples.push_back(crop.greys[crop.index(qBound(0, x + dx, crop.width - 1), sy)]);
            }
            const size_t n = samples.size();
            const size_t position = darkText ? (3 * n) / 4 : n / 4;
            std::nth_element(samples.begin(), samples.begin() + position, samples.end());
            const int background = samples[position];
            const int p = crop.index(x, y);
            const int g = crop.greys[p];
            mask[p] = darkText ? (background - g >= 46 && weightedSum(crop.pixels[p]) < 2048)
                               : (g - background >= 46 && g > 192);
        }
    }
    clearTallComponents(crop, text, &mask);

    // Dilation by one pixel, inside the text rectangle.
    std::vector<quint8> grown(mask.size(), 0);
    int textCount = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            bool hit = false;
            for (int dy = -1; dy <= 1 && !hit; ++dy) {
                for (int dx = -1; dx <= 1 && !hit; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    hit = nx >= 0 && ny >= 0 && nx < crop.width && ny < crop.height && mask[crop.index(nx, ny)];
                }
            }
            grown[crop.index(x, y)] = hit;
            textCount += hit;
        }
    }
    mask.swap(grown);
    if (textCount == 0 || textCount > kMaxTextPixels || textCount > (text.width() * d * 3) / 4)
        return busy();

    // Forbidden pixels: the lettering and every recognised line with a 2 px margin.
    if (crop.width < 5 || crop.height < 5)
        return busy();
    std::vector<quint8> forbidden(mask);
    for (const OcrLine &line : ocrLines) {
        const QRect box = line.box.adjusted(-2, -2, 2, 2).translated(-work.topLeft())
            & QRect(0, 0, crop.width, crop.height);
        for (int y = box.top(); y <= box.bottom(); ++y)
            std::fill(forbidden.begin() + crop.index(box.left(), y), forbidden.begin() + crop.index(box.right(), y) + 1, 1);
    }
    // Clean 5 × 5 windows, by their centres in row order, from a summed-area table of forbidden pixels.
    const int stride = crop.width + 1;
    std::vector<int> summed(size_t(stride) * (crop.height + 1), 0);
    for (int y = 0; y < crop.height; ++y) {
        for (int x = 0; x < crop.width; ++x) {
            summed[(y + 1) * stride + x + 1] = forbidden[crop.index(x, y)] + summed[y * stride + x + 1]
                + summed[(y + 1) * stride + x] - summed[y * stride + x];
        }
    }
    std::vector<int> candidates;
    for (int y = 2; y <= crop.height - 3; ++y) {
        for (int x = 2; x <= crop.width - 3; ++x) {
            const int x0 = x - 2, y0 = y - 2, x1 = x + 3, y1 = y + 3;
            if (summed[y1 * stride + x1] - summed[y0 * stride + x1] - summed[y1 * stride + x0] + summed[y0 * stride + x0] == 0)
                candidates.push_back(crop.index(x, y));
        }
    }
    if (candidates.empty())
        return busy();

    // Filling. known[p] is 0 for text pixels not yet filled; counts[p] the known pixels of p's window.
    std::vector<QRgb> working = crop.pixels;
    std::vector<quint8> known(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        known[i] = !mask[i];
    std::vector<int> remaining; // unfilled text pixels in row order
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            if (mask[crop.index(x, y)])
                remaining.push_back(crop.index(x, y));
        }
    }
    const auto windowFits = [&](int x, int y) {
        return x >= 2 && y >= 2 && x <= crop.width - 3 && y <= crop.height - 3;
    };
    std::vector<int> counts(mask.size(), 0);
    for (int p : remaining) {
        const int x = p % crop.width;
        const int y = p / crop.width;
        if (!windowFits(x, y))
            continue;
        int k = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                k += known[crop.index(x + dx, y + dy)];
        counts[p] = k;
    }

    struct KnownOffset
    {
        int offset; // relative index in the crop
        QRgb value; // working copy's pixel
    };
    std::vector<KnownOffset> window;
    while (!remaining.empty()) {
        if (isCancelled(cancel) || clock.elapsed() > kBudgetMs || deadline.hasExpired())
            return busy();
        int target = -1;
        int best = 0;
        for (int p : remaining) {
            if (counts[p] > best && windowFits(p % crop.width, p / crop.width)) {
                best = counts[p];
                target = p;
            }
        }
        if (target < 0) // no window fits, or none holds a known pixel
            return busy();
        const int tx = target % crop.width;
        const int ty = target / crop.width;
        window.clear();
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int q = crop.index(tx + dx, ty + dy);
                if (known[q])
                    window.push_back({dy * crop.width + dx, working[q]});
            }
        }
        const double k = double(window.size());

        // The candidate with the smallest score; a sum stops once it can no longer win.
        double bestScore = std::numeric_limits<double>::infinity();
        int source = -1;
        for (int c : candidates) {
            const int cx = c % crop.width;
            const int cy = c / crop.width;
            const double distance = 0.01 * (std::abs(cx - tx) + std::abs(cy - ty));
            if (distance >= bestScore)
                continue;
            // Sums past this cannot win (with room for rounding, so that no winner is ever cut).
            const double limit = (bestScore - distance) * k * (1 + 1e-12) + 1e-9;
            double sum = 0;
            bool lost = false;
            for (const KnownOffset &entry : window) {
                const QRgb a = entry.value;
                const QRgb b = crop.pixels[c + entry.offset];
                const int dr = qRed(a) - qRed(b);
                const int dg = qGreen(a) - qGreen(b);
                const int db = qBlue(a) - qBlue(b);
                sum += dr * dr + dg * dg + db * db;
                if (sum > limit) {
                    lost = true;
                    break;
                }
            }
            if (lost)
                continue;
            const double score = sum / k + distance;
            if (score < bestScore) {
                bestScore = score;
                source = c;
            }
        }
        if (source < 0)
            return busy();

        const int shift = source - target;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int q = crop.index(tx + dx, ty + dy);
                if (known[q])
                    continue;
                working[q] = crop.pixels[q + shift];
                known[q] = 1;
                // Every unfilled pixel whose window holds q now has one more known pixel.
                const int qx = tx + dx;
                const int qy = ty + dy;
                for (int ny = std::max(0, qy - 2); ny <= std::min(crop.height - 1, qy + 2); ++ny)
                    for (int nx = std::max(0, qx - 2); nx <= std::min(crop.width - 1, qx + 2); ++nx)
                        ++counts[crop.index(nx, ny)];
            }
        }
        remaining.erase(std::remove_if(remaining.begin(), remaining.end(), [&](int p) { return known[p]; }),
                        remaining.end());
    }

    QImage repaired(text.size(), QImage::Format_ARGB32);
    if (repaired.isNull())
        return busy();
    for (int y = 0; y < text.height(); ++y) {
        const QRgb *from = working.data() + crop.index(text.left(), text.top() + y);
        std::copy(from, from + text.width(), reinterpret_cast<QRgb *>(repaired.scanLine(y)));
    }
    return {repaired, true};
}

} // namespace image_translation
