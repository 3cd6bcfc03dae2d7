/*
 * Finds the text lines in an image and reads them, using two ONNX models on the CPU through ONNX
 * Runtime. Pipeline opens both models and the charset once; recognize() then turns the image into
 * a probability map, groups bright map pixels into rotated boxes, cuts each box upright from the
 * full-size source and decodes the recogniser's scores into text. Resampling, cropping and
 * geometry are done by the small helpers here, on plain RGB buffers and Qt points. Boxes, crops
 * and texts share one index, so sorting for batches goes through a separate index list and leaves
 * reading order alone. A failure while opening leaves an error string, and recognize() then
 * returns no lines.
 */
#include "referencepipeline.h"

#include "ocr/ocrpipeline.h"

#include <QFile>
#include <QMap>

#include <onnxruntime/onnxruntime_cxx_api.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace reference_ocr {

namespace {

// Caps the longer side of the detector input; smaller images are not enlarged to reach it.
constexpr int kLimitSide = 960;
constexpr float kBinaryThreshold = 0.3f;
constexpr float kBoxThreshold = 0.6f;
constexpr double kUnclipRatio = 1.5;
// Measured in map pixels between pixel centres, so a stroke 3 pixels thick has an extent of 2 and
// is dropped, while one 4 pixels thick has 3 and is kept.
constexpr int kMinSize = 3;
constexpr int kRecHeight = 48;
constexpr int kRecMinWidth = 320;
// Lines are run one at a time; this is how many neighbours in aspect-ratio order share one padded
// tensor width.
constexpr int kRecBatch = 6;
constexpr float kDropScore = 0.5f;

// ---- Images as planar-friendly RGB byte arrays ------------------------------------------------------

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // row-major, 3 bytes per pixel
    // Does no bounds check, so callers clamp x and y first. The cast to size_t comes before the
    // multiplication to keep large offsets out of int range.
    const unsigned char *at(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
};

Pixels fromImage(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Pixels p;
    p.width = rgb.width();
    p.height = rgb.height();
    p.rgb.resize(size_t(p.width) * p.height * 3);
    // Copied row by row because QImage pads scanlines to 4 bytes: a 5 pixel row holds 15 bytes but
    // occupies 16, whereas Pixels is tightly packed.
    for (int y = 0; y < p.height; ++y)
        std::copy_n(rgb.constScanLine(y), size_t(p.width) * 3, p.rgb.data() + size_t(y) * p.width * 3);
    return p;
}

unsigned char saturate(double v)
{
    return (unsigned char)std::clamp<long>(std::lround(v), 0, 255);
}

// Bilinear resampling with pixel centres aligned and edge pixels repeated (no area averaging when reducing).
Pixels resizeBilinear(const Pixels &src, int width, int height)
{
    Pixels dst;
    dst.width = width;
    dst.height = height;
    dst.rgb.resize(size_t(width) * height * 3);
    // Width and height must be positive, since both divide here; callers pass at least 1.
    const double scaleX = double(src.width) / width;
    const double scaleY = double(src.height) / height;
    // Splits a source coordinate into two neighbouring indices and the weight of the second. Past
    // either end the weight is 0, so only the edge pixel counts: -0.25 gives index 0, weight 0.
    const auto sample = [](double f, int size, int *i0, int *i1, double *w) {
        int i = int(std::floor(f));
        double frac = f - i;
        if (i < 0) {
            i = 0;
            frac = 0;
        }
        if (i >= size - 1) {
            i = size - 1;
            frac = 0;
        }
        *i0 = i;
        *i1 = std::min(i + 1, size - 1);
        *w = frac;
    };
    for (int y = 0; y < height; ++y) {
        int y0, y1;
        double wy;
        // The half-pixel shifts line up centres. Reducing 4 rows to 2 has scale 2, so output row 0
        // reads from 0.5, an even mix of rows 0 and 1. Reducing 4 rows to 1 reads from 1.5, and
        // rows 0 and 3 have no influence.
        sample((y + 0.5) * scaleY - 0.5, src.height, &y0, &y1, &wy);
        for (int x = 0; x < width; ++x) {
            int x0, x1;
            double wx;
            sample((x + 0.5) * scaleX - 0.5, src.width, &x0, &x1, &wx);
            unsigned char *out = dst.rgb.data() + (size_t(y) * width + x) * 3;
            for (int c = 0; c < 3; ++c) {
                const double top = src.at(x0, y0)[c] * (1 - wx) + src.at(x1, y0)[c] * wx;
                const double bottom = src.at(x0, y1)[c] * (1 - wx) + src.at(x1, y1)[c] * wx;
                out[c] = saturate(top * (1 - wy) + bottom * wy);
            }
        }
    }
    return dst;
}

// Cubic convolution kernel, zero from distance 2 on, which is why four samples per axis are
// enough. Halfway between pixels the weights are -0.09375, 0.59375, 0.59375, -0.09375, which sum
// to 1; at distance 0 the pixel itself gets 1 and its neighbours 0.
double cubicWeight(double x)
{
    const double a = -0.75;
    x = std::abs(x);
    if (x <= 1)
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2)
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

// Samples the rectangle with corners p0 (top left), p1 (top right) and p3 (bottom left) upright into a
// width x height image, bicubic, edge pixels repeated.
Pixels cropRectangle(const Pixels &src, const QPointF &p0, const QPointF &p1, const QPointF &p3, int width, int height)
{
    Pixels dst;
    dst.width = width;
    dst.height = height;
    dst.rgb.resize(size_t(width) * height * 3);
    // Steps are one output pixel long and start on p0 itself, without a half-pixel shift. A crop
    // 100 wide from x = 10 to x = 110 samples 10 to 109, so p1 is never sampled. The fourth corner
    // is implied by the other three.
    const QPointF ux = (p1 - p0) / width;
    const QPointF uy = (p3 - p0) / height;
    for (int v = 0; v < height; ++v) {
        for (int u = 0; u < width; ++u) {
            const QPointF s = p0 + ux * u + uy * v;
            const int ix = int(std::floor(s.x()));
            const int iy = int(std::floor(s.y()));
            const double fx = s.x() - ix;
            const double fy = s.y() - iy;
            double acc[3] = {0, 0, 0};
            // The 4 x 4 neighbourhood runs from one pixel before the floor to two after it.
            // Indices are clamped one by one, so a crop touching the image border repeats edge
            // pixels instead of reading outside the buffer.
            for (int j = -1; j <= 2; ++j) {
                const double wy = cubicWeight(j - fy);
                const int yy = std::clamp(iy + j, 0, src.height - 1);
                for (int i = -1; i <= 2; ++i) {
                    const double w = wy * cubicWeight(i - fx);
                    const unsigned char *px = src.at(std::clamp(ix + i, 0, src.width - 1), yy);
                    for (int c = 0; c < 3; ++c)
                        acc[c] += w * px[c];
                }
            }
            unsigned char *out = dst.rgb.data() + (size_t(v) * width + u) * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = saturate(acc[c]);
        }
    }
    return dst;
}

// Source pixel (x, y) lands in column y of row width - 1 - x, so the right edge becomes the top
// row and text running downwards comes out running left to right.
Pixels rotate90CounterClockwise(const Pixels &src)
{
    Pixels dst;
    dst.width = src.height;
    dst.height = src.width;
    dst.rgb.resize(src.rgb.size());
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            std::copy_n(src.at(x, y), 3, dst.rgb.data() + (size_t(src.width - 1 - x) * dst.width + y) * 3);
    return dst;
}

// ---- Geometry ----------------------------------------------------------------------------------------

struct RotatedRect {
    QPointF centre;
    QPointF axisU; // unit vector along the first side
    QPointF axisV; // unit vector along the second side
    double lengthU = 0;
    double lengthV = 0;
    double shorter() const { return std::min(lengthU, lengthV); }
};

// Twice the signed area of triangle o, a, b: the sign tells on which side of the line from o to a
// the point b lies, and 0 means all three are in line.
double cross(const QPointF &o, const QPointF &a, const QPointF &b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Monotone chain: sorts by x then y, then builds one chain forwards and the other backwards.
// Duplicates are removed first, so a row whose two extremes coincide adds one point. Points all on
// one line reduce to the two ends, which minAreaRect() handles separately.
QVector<QPointF> convexHull(QVector<QPointF> points)
{
    std::sort(points.begin(), points.end(),
              [](const QPointF &a, const QPointF &b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3)
        return points;
    QVector<QPointF> hull(2 * points.size());
    int k = 0;
    for (int i = 0; i < points.size(); ++i) {
        // Popping on zero as well as negative removes points in the middle of a straight edge, so
        // each remaining edge has its own direction.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // t protects the finished first chain, so the second cannot pop into it.
    for (int i = points.size() - 2, t = k + 1; i >= 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The second chain ends on the starting point again, so the last entry is cut off.
    hull.resize(k - 1);
    return hull;
}

// A smallest enclosing rectangle has a side along a hull edge, so trying each edge direction is
// enough. Needs at least one point: with none the extents would keep their starting values and
// give negative lengths.
RotatedRect minAreaRect(const QVector<QPointF> &points)
{
    const QVector<QPointF> hull = convexHull(points);
    RotatedRect best;
    double bestArea = -1;
    // Projects the hull on the direction u and its perpendicular, and keeps the result if the area
    // is strictly smaller, so the first of equal candidates wins. A zero-length direction is
    // ignored because it cannot be normalised.
    const auto tryAxis = [&](QPointF u) {
        const double length = std::hypot(u.x(), u.y());
        if (length <= 0)
            return;
        u /= length;
        const QPointF v(-u.y(), u.x());
        double minU = 1e18, maxU = -1e18, minV = 1e18, maxV = -1e18;
        for (const QPointF &p : hull) {
            const double pu = p.x() * u.x() + p.y() * u.y();
            const double pv = p.x() * v.x() + p.y() * v.y();
            minU = std::min(minU, pu);
            maxU = std::max(maxU, pu);
            minV = std::min(minV, pv);
            maxV = std::max(maxV, pv);
        }
        const double area = (maxU - minU) * (maxV - minV);
        if (bestArea < 0 || area < bestArea) {
            bestArea = area;
            best.axisU = u;
            best.axisV = v;
            best.lengthU = maxU - minU;
            best.lengthV = maxV - minV;
            const double cu = (minU + maxU) / 2, cv = (minV + maxV) / 2;
            // The middle was found in the rotated axes; summing the two axis components turns it
            // back into map coordinates.
            best.centre = u * cu + v * cv;
        }
    };
    // A line has no area to minimise, so its own direction is used, and a single point takes the x
    // axis. Both give a zero shorter side, which the caller's size check rejects.
    if (hull.size() < 3) {
        tryAxis(hull.size() == 2 ? hull[1] - hull[0] : QPointF(1, 0));
        if (hull.size() == 1)
            best.centre = hull[0];
        return best;
    }
    for (int i = 0; i < hull.size(); ++i)
        tryAxis(hull[(i + 1) % hull.size()] - hull[i]);
    return best;
}

// The rectangle's corners as top-left, top-right, bottom-right, bottom-left: the two leftmost points, upper
// first, then the two rightmost, upper first.
QVector<QPointF> orderedCorners(const RotatedRect &r)
{
    const QPointF hu = r.axisU * (r.lengthU / 2), hv = r.axisV * (r.lengthV / 2);
    QVector<QPointF> p{r.centre - hu - hv, r.centre + hu - hv, r.centre + hu + hv, r.centre - hu + hv};
    // Only the split into left and right pairs matters here; the y comparisons below settle the
    // order within each pair.
    std::sort(p.begin(), p.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    const QPointF topLeft = p[0].y() <= p[1].y() ? p[0] : p[1];
    const QPointF bottomLeft = p[0].y() <= p[1].y() ? p[1] : p[0];
    const QPointF topRight = p[2].y() <= p[3].y() ? p[2] : p[3];
    const QPointF bottomRight = p[2].y() <= p[3].y() ? p[3] : p[2];
    return {topLeft, topRight, bottomRight, bottomLeft};
}

// A point is outside once it has edges on both sides of it. This works for either winding, and the
// small tolerance makes points on an edge count as inside.
bool insideConvex(const QVector<QPointF> &poly, const QPointF &p)
{
    bool positive = false, negative = false;
    for (int i = 0; i < poly.size(); ++i) {
        const double c = cross(poly[i], poly[(i + 1) % poly.size()], p);
        positive = positive || c > 1e-9;
        negative = negative || c < -1e-9;
    }
    return !(positive && negative);
}

// Mean probability inside the box (integer corners, boundary included) over its bounding rectangle.
double boxScore(const std::vector<float> &map, int width, int height, const QVector<QPointF> &box)
{
    double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
    QVector<QPointF> truncated;
    for (const QPointF &p : box) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
        truncated.append(QPointF(std::trunc(p.x()), std::trunc(p.y())));
    }
    // Corners may lie beyond the map, so the scanned range is clamped to it. The range comes from
    // the exact corners while the inside test uses truncated ones: a corner at 10.7 is scanned up
    // to 11 but tested as 10.
    const int x0 = std::clamp(int(std::floor(minX)), 0, width - 1), x1 = std::clamp(int(std::ceil(maxX)), 0, width - 1);
    const int y0 = std::clamp(int(std::floor(minY)), 0, height - 1), y1 = std::clamp(int(std::ceil(maxY)), 0, height - 1);
    double sum = 0;
    long n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (insideConvex(truncated, QPointF(x, y))) {
                sum += map[size_t(y) * width + x];
                ++n;
            }
    // A box covering no pixel scores 0 and so fails the threshold, without a division by zero.
    return n ? sum / n : 0;
}

// ---- Recognition -----------------------------------------------------------------------------------

Ort::Value floatTensor(std::vector<float> &buffer, const std::vector<int64_t> &shape)
{
    static const Ort::MemoryInfo cpu = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    return Ort::Value::CreateTensor<float>(cpu, buffer.data(), buffer.size(), shape.data(), shape.size());
}

double length(const QPointF &p)
{
    return std::hypot(p.x(), p.y());
}

} // namespace

// Members are destroyed in reverse order, so env must stay declared before the sessions, which
// depend on it.
struct Pipeline::Runtime {
    Ort::Env env{ORT_LOGGING_LEVEL_ERROR, "reference"};
    Ort::SessionOptions options;
    std::unique_ptr<Ort::Session> detector;
    std::unique_ptr<Ort::Session> recogniser;
    std::string detIn, detOut, recIn, recOut;
    QStringList charset;
    QString error;

    // Runs a model with one float input and one float output. The result is copied into a vector
    // because the output tensor dies with this call; its shape goes to dims, which must not be
    // null.
    std::vector<float> run(Ort::Session &session, const std::string &in, const std::string &out,
                           std::vector<float> &input, const std::vector<int64_t> &shape, std::vector<int64_t> *dims)
    {
        Ort::Value tensor = floatTensor(input, shape);
        const char *inputs[] = {in.c_str()};
        const char *outputs[] = {out.c_str()};
        std::vector<Ort::Value> values = session.Run(Ort::RunOptions{nullptr}, inputs, &tensor, 1, outputs, 1);
        const auto info = values.front().GetTensorTypeAndShapeInfo();
        *dims = info.GetShape();
        const float *data = values.front().GetTensorData<float>();
        return std::vector<float>(data, data + info.GetElementCount());
    }
};

Pipeline::Pipeline(const QString &detectorModel, const QString &recogniserModel, const QString &charsetFile)
    : m_runtime(std::make_unique<Runtime>())
{
    Runtime &rt = *m_runtime;
    try {
        // Options take effect when a session is created, so they are set before open() is called.
        rt.options.SetIntraOpNumThreads(1);
        rt.options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_EXTENDED);
        const auto open = [&](const QString &path, std::string *in, std::string *out) {
            auto session = std::make_unique<Ort::Session>(rt.env, QFile::encodeName(path).constData(), rt.options);
            // The names returned below are owned by temporary pointers, so they are copied into
            // strings that run() can use for as long as the sessions live.
            Ort::AllocatorWithDefaultOptions allocator;
            *in = session->GetInputNameAllocated(0, allocator).get();
            *out = session->GetOutputNameAllocated(0, allocator).get();
            return session;
        };
        rt.detector = open(detectorModel, &rt.detIn, &rt.detOut);
        rt.recogniser = open(recogniserModel, &rt.recIn, &rt.recOut);
    } catch (const std::exception &e) {
        rt.error = QString::fromUtf8(e.what());
    }
    QFile file(charsetFile);
    if (file.open(QIODevice::ReadOnly))
        rt.charset = ocr_pipeline::parseCharset(file.readAll());
    // A model error takes precedence over a missing charset, because it was recorded first.
    if (rt.charset.isEmpty() && rt.error.isEmpty())
        rt.error = QStringLiteral("no charset in %1").arg(charsetFile);
}

Pipeline::~Pipeline() = default;

// The error string doubles as the state flag. recognize() relies on this check, since a failed
// open leaves a session pointer null.
bool Pipeline::isValid() const
{
    return m_runtime->error.isEmpty();
}

QString Pipeline::error() const
{
    return m_runtime->error;
}

QVector<Line> Pipeline::recognize(const QImage &image)
{
    Runtime &rt = *m_runtime;
    QVector<Line> lines;
    if (!isValid() || image.isNull())
        return lines;
    const Pixels source = fromImage(image);
    const int w = source.width, h = source.height;

    // Detection input.
    const double ratio = std::max(w, h) > kLimitSide ? double(kLimitSide) / std::max(w, h) : 1.0;
    // Rounds a scaled side to a multiple of 32, at least 32. For 1920 x 1080 the ratio is 0.5:
    // 1920 gives 960, and 1080 gives 540, which is 16.875 units, so 17 x 32 = 544. The two sides
    // round separately, so the aspect ratio can shift slightly.
    const auto side = [ratio](int length) {
        const int scaled = int(length * ratio);
        return std::max(int(std::nearbyint(scaled / 32.0)) * 32, 32);
    };
    const int dw = side(w), dh = side(h);
    const Pixels resized = resizeBilinear(source, dw, dh);
    const size_t plane = size_t(dw) * dh;
    std::vector<float> input(plane * 3);
    const float mean[3] = {0.485f, 0.456f, 0.406f}, deviation[3] = {0.229f, 0.224f, 0.225f};
    for (size_t i = 0; i < plane; ++i) {
        const unsigned char *px = resized.rgb.data() + i * 3;
        // The tensor is planar in the order blue, green, red, and mean[0] and deviation[0] apply
        // to blue. A blue byte of 255 becomes (1 - 0.485) / 0.229, about 2.25.
        const unsigned char bgr[3] = {px[2], px[1], px[0]};
        for (int c = 0; c < 3; ++c)
            input[size_t(c) * plane + i] = (bgr[c] / 255.0f - mean[c]) / deviation[c];
    }
    std::vector<int64_t> dims;
    const std::vector<float> map = rt.run(*rt.detector, rt.detIn, rt.detOut, input, {1, 3, dh, dw}, &dims);
    // The map's size is taken from the output shape, read as batch, channel, height, width, and
    // not assumed equal to the input's.
    const int mw = int(dims[3]), mh = int(dims[2]);

    // Components of the binary map (8-connected), each as the extreme points of its rows.
    std::vector<unsigned char> seen(size_t(mw) * mh, 0);
    QVector<QVector<QPointF>> quads;
    std::vector<int> queue;
    for (int y = 0; y < mh; ++y) {
        for (int x = 0; x < mw; ++x) {
            const size_t start = size_t(y) * mw + x;
            // Written as a negated comparison so that a NaN score counts as background.
            if (seen[start] || !(map[start] > kBinaryThreshold))
                continue;
            seen[start] = 1;
            queue.assign(1, int(start));
            // Leftmost and rightmost pixel of each row. The pixels between them cannot be hull
            // corners, so this loses nothing for minAreaRect().
            QMap<int, QPair<int, int>> rows;
            // Breadth-first fill; the queue grows while head walks along it, so its size is read
            // anew each round.
            for (size_t head = 0; head < queue.size(); ++head) {
                const int px = queue[head] % mw, py = queue[head] / mw;
                auto row = rows.find(py);
                if (row == rows.end())
                    rows.insert(py, {px, px});
                else
                    *row = {std::min(row->first, px), std::max(row->second, px)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= mw || ny >= mh)
                            continue;
                        const size_t next = size_t(ny) * mw + nx;
                        if (!seen[next] && map[next] > kBinaryThreshold) {
                            // Marked when queued, not when visited, so a pixel reached from
                            // several neighbours is queued once.
                            seen[next] = 1;
                            queue.push_back(int(next));
                        }
                    }
            }
            QVector<QPointF> points;
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                points.append(QPointF(it.value().first, it.key()));
                points.append(QPointF(it.value().second, it.key()));
            }
            RotatedRect rect = minAreaRect(points);
            if (rect.shorter() < kMinSize)
                continue;
            // The score is taken on the tight box, before it is enlarged, so the added margin does
            // not lower the mean.
            if (boxScore(map, mw, mh, orderedCorners(rect)) < kBoxThreshold)
                continue;
            const double area = rect.lengthU * rect.lengthV;
            const double perimeter = 2 * (rect.lengthU + rect.lengthV);
            // Grows the box evenly on all sides around its centre. For 100 x 20 the area is 2000
            // and the perimeter 240, so the distance is 2000 x 1.5 / 240 = 12.5 and the box
            // becomes 125 x 45.
            const double distance = area * kUnclipRatio / perimeter;
            rect.lengthU += 2 * distance;
            rect.lengthV += 2 * distance;
            if (rect.shorter() < kMinSize + 2)
                continue;
            QVector<QPointF> corners = orderedCorners(rect);
            for (QPointF &p : corners) {
                // Goes from map to source pixels with separate factors for x and y. With a 960 x
                // 544 map of a 1920 x 1080 image, (480, 272) becomes (960, 540). Clamping keeps
                // corners on the image after the box has grown.
                p.setX(std::clamp(std::nearbyint(p.x() / mw * w), 0.0, double(w - 1)));
                p.setY(std::clamp(std::nearbyint(p.y() / mh * h), 0.0, double(h - 1)));
            }
            // Lengths are truncated first, so a side of 3.9 is dropped and one of 4 is kept.
            if (int(length(corners[0] - corners[1])) <= 3 || int(length(corners[0] - corners[3])) <= 3)
                continue;
            quads.append(corners);
        }
    }

    // Reading order.
    std::stable_sort(quads.begin(), quads.end(), [](const QVector<QPointF> &a, const QVector<QPointF> &b) {
        return a[0].y() < b[0].y() || (a[0].y() == b[0].y() && a[0].x() < b[0].x());
    });
    // Boxes on one text line rarely share the exact same top, so neighbours less than 10 pixels
    // apart in y are reordered by x. Tops at (300, 100) and (20, 106) sort with the right one
    // first; here they swap. Each box moves back only until a pair needs no swap.
    for (int i = 0; i + 1 < quads.size(); ++i)
        for (int j = i; j >= 0; --j) {
            if (std::abs(quads[j + 1][0].y() - quads[j][0].y()) < 10 && quads[j + 1][0].x() < quads[j][0].x())
                std::swap(quads[j], quads[j + 1]);
            else
                break;
        }

    // Crops.
    QVector<Pixels> crops;
    for (const QVector<QPointF> &q : qAsConst(quads)) {
        // Rounding and clamping the corners can make opposite sides differ, so the longer of each
        // pair sets the crop size.
        const int cw = int(std::max(length(q[0] - q[1]), length(q[2] - q[3])));
        const int ch = int(std::max(length(q[0] - q[3]), length(q[1] - q[2])));
        Pixels crop = cropRectangle(source, q[0], q[1], q[3], std::max(1, cw), std::max(1, ch));
        // Crops at least 1.5 times as tall as wide are taken as vertical text and turned: 20 x 30
        // is rotated, 20 x 29 is not.
        if (double(crop.height) / crop.width >= 1.5)
            crop = rotate90CounterClockwise(crop);
        crops.append(crop);
    }

    // Recognition in batches of similar aspect ratio.
    QVector<int> order(crops.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices by aspect ratio, not the crops themselves, so lines sharing a batch need
    // similar padding and results can still be stored by original position.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return double(crops[a].width) / crops[a].height < double(crops[b].width) / crops[b].height;
    });
    QVector<QPair<QString, float>> texts(crops.size());
    for (int first = 0; first < order.size(); first += kRecBatch) {
        const int last = std::min<int>(order.size(), first + kRecBatch);
        // The starting ratio makes the tensor at least 320 wide; a wider crop raises it for the
        // whole batch. A 200 x 20 crop has ratio 10, giving a width of 480 for its neighbours too.
        double maxRatio = double(kRecMinWidth) / kRecHeight;
        for (int i = first; i < last; ++i)
            maxRatio = std::max(maxRatio, double(crops[order[i]].width) / crops[order[i]].height);
        const int batchWidth = int(kRecHeight * maxRatio);
        for (int i = first; i < last; ++i) {
            const Pixels &crop = crops[order[i]];
            const int wanted = int(std::ceil(kRecHeight * double(crop.width) / crop.height));
            // The batch width is rounded down and the wanted width up, so the widest crop can
            // exceed the tensor by one: 1001 x 100 wants 481 where the batch has 480. The minimum
            // keeps its writes inside the row.
            const int width = std::min(batchWidth, wanted);
            const Pixels line = resizeBilinear(crop, std::max(1, width), kRecHeight);
            const size_t recPlane = size_t(batchWidth) * kRecHeight;
            // Columns to the right of the line stay 0, which is mid-grey after the scaling to
            // -1..1 below.
            std::vector<float> tensor(recPlane * 3, 0.0f);
            for (int y = 0; y < kRecHeight; ++y)
                for (int x = 0; x < line.width; ++x) {
                    const unsigned char *px = line.at(x, y);
                    const unsigned char bgr[3] = {px[2], px[1], px[0]};
                    for (int c = 0; c < 3; ++c)
                        tensor[size_t(c) * recPlane + size_t(y) * batchWidth + x] = (bgr[c] / 255.0f - 0.5f) / 0.5f;
                }
            std::vector<int64_t> out;
            const std::vector<float> probs =
                rt.run(*rt.recogniser, rt.recIn, rt.recOut, tensor, {1, 3, kRecHeight, batchWidth}, &out);
            // The output is read as batch, time step, class, with one row of class scores per
            // step.
            const int64_t steps = out[1], classes = out[2];
            QString text;
            double sum = 0;
            int count = 0;
            int64_t previous = -1;
            for (int64_t t = 0; t < steps; ++t) {
                const float *row = probs.data() + t * classes;
                const int64_t best = std::max_element(row, row + classes) - row;
                // Greedy CTC decoding: class 0 is the blank, and class k stands for charset entry
                // k - 1. Repeats collapse unless a blank separates them, so the best classes 5, 5,
                // 0, 5 give entry 4 twice. Classes beyond the charset are skipped.
                if (best != 0 && best != previous && best - 1 < rt.charset.size()) {
                    text += rt.charset.at(int(best - 1));
                    sum += row[best];
                    ++count;
                }
                // Updated for blanks and skipped classes too; otherwise a doubled letter would be
                // merged into one.
                previous = best;
            }
            // The confidence is the mean score of the steps that produced a character. Empty text
            // gets 0 and is therefore dropped below.
            texts[order[i]] = {text, count ? float(sum / count) : 0.0f};
        }
    }
    // texts was filled through order, so it matches quads index by index and the lines come out in
    // reading order.
    for (int i = 0; i < quads.size(); ++i) {
        if (texts[i].second < kDropScore)
            continue;
        lines.append({quads[i], texts[i].first, texts[i].second});
    }
    return lines;
}

} // namespace reference_ocr
