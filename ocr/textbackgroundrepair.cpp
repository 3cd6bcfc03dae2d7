#include "ocr/textbackgroundrepair.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Mean absolute second difference of the ring outside the text rectangle grown by 1 px, leaving out the
// pixels marked in `otherText`; false when the ring is empty. Records the ring's grey values.
bool ringStatistics(const Crop &crop, const QRect &text, const std::vector<quint8> &otherText, double *roughness,
                    std::vector<int> *ring)
{
    const QRect inner = text.adjusted(-1, -1, 1, 1);
    double sum = 0;
    qint64 count = 0;
    for (int y = 1; y <= crop.height - 2; ++y) {
        for (int x = 1; x <= crop.width - 2; ++x) {
            if (inner.contains(x, y) || otherText[crop.index(x, y)])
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

struct KnownPixel
{
    int offset; // from the window's centre, as an index step in the crop
    float red;  // the working copy's pixel
    float green;
    float blue;
    float twiceRed;
    float twiceGreen;
    float twiceBlue;
};

// Neighbouring candidate centres on one row.
struct Run
{
    int start;  // the first centre's index in the crop
    int length;
};

// The crop's channels as separate planes, so that neighbouring candidates sit in neighbouring lanes.
struct Planes
{
    int width = 0;
    std::vector<float> red;
    std::vector<float> green;
    std::vector<float> blue;
    std::vector<float> square; // red² + green² + blue²
};

#if defined(__GNUC__) || defined(__clang__)
#define ORVEX_ALWAYS_INLINE __attribute__((always_inline))
#else
#define ORVEX_ALWAYS_INLINE
#endif
#define ORVEX_INLINE inline ORVEX_ALWAYS_INLINE

// Candidates handled at once by the vector search, at most; the planes are padded by as many values.
constexpr int kMaxBlock = 16;

Planes planesOf(const Crop &crop)
{
    Planes planes;
    planes.width = crop.width;
    const size_t size = crop.pixels.size() + kMaxBlock;
    planes.red.resize(size);
    planes.green.resize(size);
    planes.blue.resize(size);
    planes.square.resize(size);
    for (size_t i = 0; i < crop.pixels.size(); ++i) {
        planes.red[i] = float(qRed(crop.pixels[i]));
        planes.green[i] = float(qGreen(crop.pixels[i]));
        planes.blue[i] = float(qBlue(crop.pixels[i]));
        planes.square[i] = planes.red[i] * planes.red[i] + planes.green[i] * planes.green[i]
            + planes.blue[i] * planes.blue[i];
    }
    return planes;
}

// Candidate centres (crop indices in row order) gathered into runs of neighbours on one row.
std::vector<Run> runsOf(const std::vector<int> &candidates, int width)
{
    std::vector<Run> runs;
    for (int c : candidates) {
        if (!runs.empty() && runs.back().start + runs.back().length == c && c % width != 2)
            ++runs.back().length;
        else
            runs.push_back({c, 1});
    }
    return runs;
}

// The sum S over the known pixels of the squared channel differences for the candidate centred at c.
ORVEX_INLINE float squaredDifferences(const Planes &planes, const std::vector<KnownPixel> &known, int c)
{
    float sum = 0;
    for (const KnownPixel &pixel : known) {
        const size_t at = size_t(c + pixel.offset);
        const float dr = planes.red[at] - pixel.red;
        const float dg = planes.green[at] - pixel.green;
        const float db = planes.blue[at] - pixel.blue;
        sum += dr * dr + dg * dg + db * db;
    }
    return sum;
}

// The candidate with the smallest score S / K + 0.01 × (|Δx| + |Δy|), the first in row order among equals;
// -1 without candidates. Every candidate's S is taken in full, several neighbouring candidates at a time in
// vector lanes, in single precision, which holds it exactly: every term and partial sum is an integer of
// magnitude below 2 × 25 × 3 × 255² < 2^24. Only a candidate whose S can still beat the best score so far
// is scored.
#if defined(__GNUC__) || defined(__clang__)
typedef float FourLanes __attribute__((vector_size(16)));
typedef float EightLanes __attribute__((vector_size(32)));
#else
typedef float FourLanes;
#endif

template <typename Vector>
ORVEX_INLINE int bestSource(const Planes &planes, const std::vector<Run> &runs, const std::vector<KnownPixel> &known,
                            int tx, int ty)
{
    const double k = double(known.size());
    float knownSquares = 0;
    for (const KnownPixel &pixel : known)
        knownSquares += pixel.red * pixel.red + pixel.green * pixel.green + pixel.blue * pixel.blue;
    double bestScore = std::numeric_limits<double>::infinity();
    float bound = bestScore; // an S above it loses whatever its distance: S is an integer
    int source = -1;
    const auto consider = [&](int c, float sum) {
        if (sum > bound)
            return;
        const double distance = 0.01 * (std::abs(c % planes.width - tx) + std::abs(c / planes.width - ty));
        const double score = double(sum) / k + distance;
        if (score < bestScore) {
            bestScore = score;
            bound = float(std::floor(bestScore * k * (1 + 1e-9)));
            source = c;
        }
    };
#if defined(__GNUC__) || defined(__clang__)
    constexpr int Lanes = int(sizeof(Vector) / sizeof(float));
    static_assert(2 * Lanes <= kMaxBlock, "the planes are padded for one group of candidates");
    // S = Σ |a|² + Σ (|b|² − 2 a·b) over the known pixels a and the candidate's pixels b: four independent
    // sums (two groups of lanes, even and odd known pixels) keep the vector units busy. The last group of
    // a run may reach past it into pixels that are no candidates (the planes are padded for it); their
    // lanes are not considered.
    const auto add = [&planes](Vector *sum, size_t at, const KnownPixel &pixel) ORVEX_ALWAYS_INLINE {
        Vector square, r, g, b;
        std::memcpy(&square, planes.square.data() + at, sizeof square);
        std::memcpy(&r, planes.red.data() + at, sizeof r);
        std::memcpy(&g, planes.green.data() + at, sizeof g);
        std::memcpy(&b, planes.blue.data() + at, sizeof b);
        *sum += square - (pixel.twiceRed * r + pixel.twiceGreen * g + pixel.twiceBlue * b);
    };
    const size_t count = known.size();
    for (const Run &run : runs) {
        for (int i = 0; i < run.length; i += 2 * Lanes) {
            Vector lowEven = {}, lowOdd = {}, highEven = {}, highOdd = {};
            const size_t first = size_t(run.start + i);
            size_t j = 0;
            for (; j + 2 <= count; j += 2) {
                add(&lowEven, first + known[j].offset, known[j]);
                add(&highEven, first + known[j].offset + Lanes, known[j]);
                add(&lowOdd, first + known[j + 1].offset, known[j + 1]);
                add(&highOdd, first + known[j + 1].offset + Lanes, known[j + 1]);
            }
            if (j < count) {
                add(&lowEven, first + known[j].offset, known[j]);
                add(&highEven, first + known[j].offset + Lanes, known[j]);
            }
            const Vector low = lowEven + lowOdd + knownSquares;
            const Vector high = highEven + highOdd + knownSquares;
            // Most groups hold no candidate that can win: one comparison of all lanes passes them over.
            const auto below = (low <= bound) | (high <= bound);
            static_assert(sizeof below == sizeof low, "one mask lane per candidate");
            quint64 words[sizeof below / sizeof(quint64)];
            std::memcpy(words, &below, sizeof words);
            quint64 any = 0;
            for (const quint64 word : words)
                any |= word;
            if (!any)
                continue;
            float sums[2 * Lanes];
            std::memcpy(sums, &low, sizeof low);
            std::memcpy(sums + Lanes, &high, sizeof high);
            const int lanes = std::min(2 * Lanes, run.length - i);
            for (int lane = 0; lane < lanes; ++lane)
                consider(run.start + i + lane, sums[lane]);
        }
    }
#else
    for (const Run &run : runs) {
        for (int i = 0; i < run.length; ++i)
            consider(run.start + i, squaredDifferences(planes, known, run.start + i));
    }
#endif
    return source;
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
// Eight lanes where the processor has them.
__attribute__((target("avx2,fma"))) int bestSourceWide(const Planes &planes, const std::vector<Run> &runs,
                                                       const std::vector<KnownPixel> &known, int tx, int ty)
{
    return bestSource<EightLanes>(planes, runs, known, tx, ty);
}

bool hasWideLanes()
{
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return wide;
}
#endif

int bestSourceAnyLanes(const Planes &planes, const std::vector<Run> &runs, const std::vector<KnownPixel> &known,
                       int tx, int ty)
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    if (hasWideLanes())
        return bestSourceWide(planes, runs, known, tx, ty);
#endif
    return bestSource<FourLanes>(planes, runs, known, tx, ty);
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

    // Flat or busy surroundings. The lettering of the other recognised lines is no texture of the
    // background: on a plain page with lines close together it would make every line look busy. Their
    // boxes sit inside their lettering, so each is grown by half its height.
    std::vector<quint8> otherText(crop.pixels.size(), 0);
    for (const OcrLine &line : ocrLines) {
        if (line.box.intersects(clip))
            continue;
        const int reach = std::max(2, line.box.height() / 2);
        const QRect box = line.box.adjusted(-reach, -reach, reach, reach).translated(-work.topLeft())
            & QRect(0, 0, crop.width, crop.height);
        for (int y = box.top(); y <= box.bottom(); ++y)
            std::fill(otherText.begin() + crop.index(box.left(), y), otherText.begin() + crop.index(box.right(), y) + 1, 1);
    }
    double roughness = 0;
    std::vector<int> ring;
    if (!ringStatistics(crop, text, otherText, &roughness, &ring) || roughness <= 3.0)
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
    const size_t sampleCount = offsets.size() * offsets.size();
    const size_t position = darkText ? (3 * sampleCount) / 4 : sampleCount / 4;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        if (isCancelled(cancel) || deadline.hasExpired())
            return busy();
        for (int x = text.left(); x <= text.right(); ++x) {
            const int p = crop.index(x, y);
            const int g = crop.greys[p];
            if (darkText ? weightedSum(crop.pixels[p]) >= 2048 : g <= 192)
                continue;
            // The local background, the sample at `position` in ascending order, is at least g + 46 (dark
            // text) exactly when at most `position` samples lie below g + 46; it is at most g − 46 (light
            // text) exactly when more than `position` samples lie below g − 45. Counting needs no sort.
            const int threshold = darkText ? g + 46 : g - 45;
            size_t below = 0;
            for (int dy : offsets) {
                const int *row = crop.greys.data() + crop.index(0, qBound(0, y + dy, crop.height - 1));
                for (int dx : offsets)
                    below += row[qBound(0, x + dx, crop.width - 1)] < threshold;
            }
            mask[p] = darkText ? below <= position : below > position;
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
    const auto windowFits = [&](int x, int y) {
        return x >= 2 && y >= 2 && x <= crop.width - 3 && y <= crop.height - 3;
    };
    // Unfilled text pixels in row order: those that can be targets, and how many others remain.
    std::vector<int> targets;
    int stranded = 0;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            if (!mask[crop.index(x, y)])
                continue;
            if (windowFits(x, y))
                targets.push_back(crop.index(x, y));
            else
                ++stranded;
        }
    }
    std::vector<int> counts(mask.size(), 0);
    for (int p : targets) {
        int k = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                k += known[p + dy * crop.width + dx];
        counts[p] = k;
    }
    const Planes planes = planesOf(crop);
    const std::vector<Run> runs = runsOf(candidates, crop.width);

    std::vector<KnownPixel> window;
    while (!targets.empty() || stranded > 0) {
        if (isCancelled(cancel) || clock.elapsed() > kBudgetMs || deadline.hasExpired())
            return busy();
        int target = -1;
        int best = 0;
        for (int p : targets) {
            if (counts[p] > best) {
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
                if (known[q]) {
                    const float r = float(qRed(working[q]));
                    const float g = float(qGreen(working[q]));
                    const float b = float(qBlue(working[q]));
                    window.push_back({dy * crop.width + dx, r, g, b, 2 * r, 2 * g, 2 * b});
                }
            }
        }
        const int source = bestSourceAnyLanes(planes, runs, window, tx, ty);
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
                stranded -= !windowFits(tx + dx, ty + dy);
                // Every unfilled pixel whose window holds q now has one more known pixel.
                const int qx = tx + dx;
                const int qy = ty + dy;
                for (int ny = std::max(0, qy - 2); ny <= std::min(crop.height - 1, qy + 2); ++ny)
                    for (int nx = std::max(0, qx - 2); nx <= std::min(crop.width - 1, qx + 2); ++nx)
                        ++counts[crop.index(nx, ny)];
            }
        }
        targets.erase(std::remove_if(targets.begin(), targets.end(), [&](int p) { return known[p]; }),
                      targets.end());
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
