/*
 * Prepares images for a text detector and a text recogniser and turns the numbers they give back
 * into boxes and text; the models themselves are not run here. For detection an image is scaled,
 * or cut into overlapping tiles when it is long and thin, and becomes a planar float tensor;
 * connected regions of the probability map then become boxes. The boxes are sorted before
 * recognitionJobs numbers them, and each job's crop is cut, split into chunks when too wide, and
 * made into a tensor. ctcOutputShape must accept the recogniser's output before it is decoded,
 * because the decoder indexes the scores by that shape unchecked. Apart from constant lookup
 * tables nothing is kept between calls.
 */
#include "ocr/ocrpipeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace ocr_pipeline {

namespace {

int roundedSide(int side, double scale)
{
    // Nearest pixel (halves away from zero), at least 1, then up to a multiple of 32.
    const long rounded = std::max(1L, std::lround(side * scale));
    // Integer division rounds up here: 100 gives 131 / 32 * 32 = 128, 64 stays 64, and 1 gives 32.
    return int(std::max(32L, (rounded + 31) / 32 * 32));
}

// (c / 255 - mean) / std for every 8-bit value, one table per plane.
using PlaneTable = std::array<float, 256>;

// Computing the 256 possible results once spares a division for each sample of an image.
PlaneTable normalisationTable(float mean, float deviation)
{
    PlaneTable table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (float(c) / 255.0f - mean) / deviation;
    return table;
}

} // namespace

// Both sides get the same scale but are rounded up separately, so the proportions can shift a
// little. textBoxesFromProbabilityMap allows for that with separate x and y factors. An empty size
// gives 32 x 32.
QSize detectorInputSize(const QSize &imageSize)
{
    const int w = std::max(0, imageSize.width());
    const int h = std::max(0, imageSize.height());
    const int longSide = std::max(w, h);
    // The scale is at most 1: small images are not enlarged, apart from the rounding up.
    const double scale = longSide <= kDetectorMaxSide ? 1.0 : double(kDetectorMaxSide) / longSide;
    return QSize(roundedSide(w, scale), roundedSide(h, scale));
}

namespace {

// The detector's tensor for an RGB888 image of the input's size.
std::vector<float> detectorTensorOf(const QImage &rgb)
{
    static const PlaneTable blue = normalisationTable(0.485f, 0.229f);
    static const PlaneTable green = normalisationTable(0.456f, 0.224f);
    static const PlaneTable red = normalisationTable(0.406f, 0.225f);

    const int width = rgb.width();
    const int height = rgb.height();
    const size_t plane = size_t(width) * size_t(height);
    std::vector<float> tensor(plane * 3);
    // The planes follow each other as blue, green, red, while an RGB888 pixel holds red first.
    // That is why px[2] goes to the first plane.
    float *b = tensor.data();
    float *g = b + plane;
    float *r = g + plane;
    for (int y = 0; y < height; ++y) {
        // QImage may pad the end of a row, so each row is fetched by its own address instead of
        // counting 3 * width bytes onwards.
        const uchar *line = rgb.constScanLine(y);
        const size_t row = size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const uchar *px = line + 3 * x;
            r[row + x] = red[px[0]];
            g[row + x] = green[px[1]];
            b[row + x] = blue[px[2]];
        }
    }
    return tensor;
}

// Offsets of pieces of `length` along a side of `total`, `overlap` apart at least: from 0 in steps of
// length - overlap, the last one ending at the end.
QVector<int> overlappingStarts(int total, int length, int overlap)
{
    QVector<int> starts;
    // A step of at least 1 keeps the loop moving even when the overlap is as large as the piece.
    const int step = std::max(1, length - overlap);
    for (int start = 0;; start += step) {
        if (start + length >= total) {
            // The last piece is pulled back instead of shortened, so it may overlap more than
            // asked. For a total of 90, length 40 and overlap 10 the starts are 0, 30 and 50. A
            // piece longer than the side starts at 0.
            starts.append(std::max(0, total - length));
            break;
        }
        starts.append(start);
    }
    return starts;
}

// The part [from, to) of piece i that counts, relative to its start: up to the middle of each overlap.
QPair<int, int> keptSpan(const QVector<int> &starts, int i, int length, int total)
{
    // Neighbours compute their common border from the same sum, so the kept parts meet without gap
    // or double cover. Starts 0, 30, 50 with length 40 and total 90 put the borders at 35 and 60;
    // the middle piece keeps 5 to 30, counted from its own start.
    const int start = starts.at(i);
    const int from = i == 0 ? 0 : (starts.at(i - 1) + length + start) / 2;
    const int to = i + 1 == starts.size() ? total : (start + length + starts.at(i + 1)) / 2;
    return {from - start, to - start};
}

} // namespace

std::vector<float> detectorInputTensor(const QImage &image, const QSize &inputSize)
{
    const int width = inputSize.width();
    const int height = inputSize.height();
    if (image.isNull() || width < 1 || height < 1)
        return {};
    // Nearest-pixel scaling picks source pixels and the conversion works per pixel, so scaling first gives
    // the same values while converting far fewer pixels of a large photo.
    const QImage rgb = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .convertToFormat(QImage::Format_RGB888);
    // A failed scaling or conversion yields a null image, whose size differs. The caller gets an
    // empty tensor, as for unusable arguments.
    if (rgb.size() != inputSize)
        return {};
    return detectorTensorOf(rgb);
}

std::vector<float> detectorInputTensor(const QImage &scaled, const QRect &area)
{
    // The area must lie wholly inside the image, because QImage::copy would fill the part outside
    // with pixels that are not in the picture.
    if (scaled.isNull() || area.isEmpty() || !scaled.rect().contains(area))
        return {};
    const QImage rgb = scaled.copy(area).convertToFormat(QImage::Format_RGB888);
    if (rgb.size() != area.size())
        return {};
    return detectorTensorOf(rgb);
}

DetectorTiling detectorTiling(const QSize &imageSize)
{
    DetectorTiling tiling;
    const int w = imageSize.width();
    const int h = imageSize.height();
    const int longSide = std::max(w, h);
    const int shortSide = std::min(w, h);
    // The result without tiles means that the image is to be taken whole: it is empty, small
    // enough, or not elongated enough. The product is 64-bit so that a large side cannot overflow
    // it.
    if (shortSide < 1 || longSide <= kDetectorMaxSide || longSide <= qint64(kTiledAspect) * shortSide)
        return tiling;
    const int tile = kDetectorMaxSide;
    // The first tile covers its full length and each further one adds its length less the overlap,
    // so this is the longest side that kMaxDetectorTiles tiles can cover.
    const int maxLong = tile + (kMaxDetectorTiles - 1) * (tile - kDetectorTileOverlap);
    // The smallest factor wins: no enlargement, a short side that fits the detector, and a long
    // side within the tile limit.
    const double scale = std::min({1.0, double(kDetectorMaxSide) / shortSide, double(maxLong) / longSide});
    // At least one tile length keeps the tiles inside the scaled image; at most maxLong keeps
    // overlappingStarts within the tile limit after rounding.
    const int scaledLong = int(std::clamp(std::lround(longSide * scale), long(tile), long(maxLong)));
    // Only the short side needs rounding to a multiple of 32, since along the long side each tile
    // has the fixed length.
    const int scaledShort = roundedSide(shortSide, scale);
    const bool horizontal = w >= h;
    tiling.orientation = horizontal ? Qt::Horizontal : Qt::Vertical;
    tiling.scaledSize = horizontal ? QSize(scaledLong, scaledShort) : QSize(scaledShort, scaledLong);
    const QVector<int> starts = overlappingStarts(scaledLong, tile, kDetectorTileOverlap);
    for (int i = 0; i < starts.size(); ++i) {
        // The kept part is measured from the tile's own corner, while the tile itself is placed in
        // the scaled image.
        const QPair<int, int> kept = keptSpan(starts, i, tile, scaledLong);
        if (horizontal) {
            tiling.tiles.append(QRect(starts.at(i), 0, tile, scaledShort));
            tiling.keep.append(QRect(kept.first, 0, kept.second - kept.first, scaledShort));
        } else {
            tiling.tiles.append(QRect(0, starts.at(i), scaledShort, tile));
            tiling.keep.append(QRect(0, kept.first, scaledShort, kept.second - kept.first));
        }
    }
    return tiling;
}

// Scans the map row by row and grows a region from each unvisited pixel that reaches the
// threshold. map must hold mapWidth * mapHeight values in row order. The boxes come out in the
// order in which the scan meets their regions, which is not yet reading order.
QVector<TextBox> textBoxesFromProbabilityMap(const float *map, int mapWidth, int mapHeight, const QSize &imageSize)
{
    QVector<TextBox> boxes;
    if (!map || mapWidth < 1 || mapHeight < 1)
        return boxes;
    const size_t count = size_t(mapWidth) * size_t(mapHeight);
    std::vector<unsigned char> visited(count, 0);
    std::vector<int> queue;
    queue.reserve(1024);
    const double sx = double(imageSize.width()) / mapWidth;
    const double sy = double(imageSize.height()) / mapHeight;

    for (int y = 0; y < mapHeight; ++y) {
        for (int x = 0; x < mapWidth; ++x) {
            const size_t start = size_t(y) * mapWidth + x;
            // The negated comparison also turns away NaN, which a plain "less than" would let
            // through.
            if (visited[start] || !(map[start] >= kTextThreshold))
                continue;
            // Pixels are marked when they enter the queue, not when they leave it; otherwise
            // several neighbours could queue the same pixel and it would count more than once.
            visited[start] = 1;
            queue.clear();
            queue.push_back(int(start));
            int n = 0;
            double sum = 0.0;
            int minX = x, maxX = x, minY = y, maxY = y;
            // The queue grows while it is walked, so the loop uses an index and reads the size
            // afresh; iterators would not survive a reallocation.
            for (size_t head = 0; head < queue.size(); ++head) {
                const int at = queue[head];
                const int px = at % mapWidth;
                const int py = at / mapWidth;
                ++n;
                sum += map[at];
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
                // Only the four direct neighbours are joined, so regions that touch just at a
                // corner stay apart.
                const auto visit = [&](int nx, int ny) {
                    const size_t next = size_t(ny) * mapWidth + nx;
                    if (!visited[next] && map[next] >= kTextThreshold) {
                        visited[next] = 1;
                        queue.push_back(int(next));
                    }
                };
                // Without the border checks a step sideways from the end of a row would land in
                // the next or previous row.
                if (px > 0)
                    visit(px - 1, py);
                if (px + 1 < mapWidth)
                    visit(px + 1, py);
                if (py > 0)
                    visit(px, py - 1);
                if (py + 1 < mapHeight)
                    visit(px, py + 1);
            }
            // Specks, and regions whose mean probability is too low despite single strong pixels,
            // are dropped.
            if (n < kMinRegionPixels || sum / n < double(kBoxMeanThreshold))
                continue;
            // Rounding outwards keeps whole map pixels covered, and maxX + 1 is the right edge of
            // the last one. With sx = 2.5, columns 3 to 5 span 7.5 to 15 and give x0 = 7 and x1 =
            // 15. The padding added afterwards may reach outside the image; recognitionJobs clips
            // it.
            const int x0 = std::max(0, int(std::floor(sx * minX)));
            const int y0 = std::max(0, int(std::floor(sy * minY)));
            const int x1 = std::max(x0 + 1, int(std::ceil(sx * (maxX + 1))));
            const int y1 = std::max(y0 + 1, int(std::ceil(sy * (maxY + 1))));
            const QRect box(x0 - kBoxPadding, y0 - kBoxPadding, x1 - x0 + 2 * kBoxPadding, y1 - y0 + 2 * kBoxPadding);
            // The detector marks a shrunk core of each line; the text around it reaches out by about
            // area * kUnclipRatio / perimeter of the core, measured between the outermost pixel centres.
            const double length = maxX - minX;
            const double height = maxY - minY;
            // A core measuring 40 by 4 reaches out by 160 / 88, about 1.8, times kUnclipRatio in
            // map pixels. A region one pixel high or wide has no area and reaches 0; the test
            // avoids dividing by zero for a single pixel.
            const double reach = length + height > 0 ? length * height * kUnclipRatio / (2 * (length + height)) : 0;
            // The corner form of QRect includes its bottom right pixel, hence the - 1 on the right
            // and bottom edges.
            const QRect around(QPoint(int(std::lround(sx * (minX - reach))), int(std::lround(sy * (minY - reach)))),
                               QPoint(int(std::lround(sx * (maxX + reach))) - 1,
                                      int(std::lround(sy * (maxY + reach))) - 1));
            // Higher regions get a null rectangle in the middle place. recognitionCropRect tells
            // small print from larger lines by that.
            boxes.append({box, maxY - minY <= kFineRegionHeight ? around : QRect(), around});
        }
    }
    return boxes;
}

QVector<QRect> boxesFromProbabilityMap(const float *map, int mapWidth, int mapHeight, const QSize &imageSize)
{
    QVector<QRect> boxes;
    for (const TextBox &found : textBoxesFromProbabilityMap(map, mapWidth, mapHeight, imageSize))
        boxes.append(found.box);
    return boxes;
}

// Boxes whose centres differ by no more than the tolerance count as one line and go from left to
// right. For heights 20 and 40 the tolerance is 12, so centres at 100 and 110 share a line.
bool readingOrderLess(const QRect &a, const QRect &b)
{
    const int half = std::min(a.height(), b.height()) / 2;
    const int tolerance = std::max(12, half);
    const int cya = (a.top() + a.bottom()) / 2;
    const int cyb = (b.top() + b.bottom()) / 2;
    if (std::abs(cya - cyb) > tolerance)
        return cya < cyb;
    return a.left() < b.left();
}

namespace {

const QRect &boxOf(const QRect &box)
{
    return box;
}

const QRect &boxOf(const TextBox &found)
{
    return found.box;
}

// An insertion sort, because "same line" does not carry over: with a tolerance of 12, centres 100
// and 110 match, 110 and 120 match, but 100 and 120 do not. std::sort requires a consistent
// ordering, whereas this loop ends whatever the comparison says. Items that compare equal keep
// their order. The cost grows with the square of the count.
template<typename Item>
void insertInReadingOrder(QVector<Item> &items)
{
    for (int i = 1; i < items.size(); ++i) {
        // A copy is needed, since the first shift overwrites the item's slot.
        const Item item = items.at(i);
        int j = i;
        while (j > 0 && readingOrderLess(boxOf(item), boxOf(items.at(j - 1)))) {
            items[j] = items.at(j - 1);
            --j;
        }
        items[j] = item;
    }
}

} // namespace

void sortInReadingOrder(QVector<QRect> &boxes)
{
    insertInReadingOrder(boxes);
}

void sortInReadingOrder(QVector<TextBox> &boxes)
{
    insertInReadingOrder(boxes);
}

// The first member of a job is the box's place in the sorted list. Dropped boxes leave gaps in
// these numbers, so they differ from the job's own position in the result. A null around or ink
// stays null after clipping.
QVector<RecognitionJob> recognitionJobs(const QVector<TextBox> &boxesInReadingOrder, const QSize &imageSize)
{
    QVector<RecognitionJob> jobs;
    const QRect bounds(QPoint(0, 0), imageSize);
    for (int i = 0; i < boxesInReadingOrder.size(); ++i) {
        const QRect clipped = boxesInReadingOrder.at(i).box.intersected(bounds);
        // Clipping can leave a sliver or nothing at the image's edge; less than 4 pixels either
        // way makes no job.
        if (clipped.width() >= 4 && clipped.height() >= 4)
            jobs.append({i, clipped, boxesInReadingOrder.at(i).around.intersected(bounds),
                         boxesInReadingOrder.at(i).ink.intersected(bounds)});
    }
    return jobs;
}

// Plain boxes carry no lettering, so their crops grow by the margin alone.
QVector<RecognitionJob> recognitionJobs(const QVector<QRect> &boxesInReadingOrder, const QSize &imageSize)
{
    QVector<TextBox> boxes;
    for (const QRect &box : boxesInReadingOrder)
        boxes.append({box, QRect(), QRect()});
    return recognitionJobs(boxes, imageSize);
}

int recognitionTaskCount(int jobCount, const QByteArray &threadsSetting, int hardwareThreads)
{
    if (jobCount <= 1)
        return 1;
    bool ok = false;
    int wanted = threadsSetting.isNull() ? 0 : threadsSetting.toInt(&ok, 10);
    // A missing, unreadable or non-positive setting falls back to the hardware's thread count,
    // held between 1 and 8; a count of 0 becomes 1. A valid setting may exceed 8 and is limited by
    // the number of jobs alone.
    if (!ok || wanted < 1)
        wanted = std::clamp(hardwareThreads, 1, 8);
    return std::max(1, std::min(jobCount, wanted));
}

QVector<QPair<int, int>> taskSlices(int jobCount, int taskCount)
{
    QVector<QPair<int, int>> slices;
    if (jobCount < 1 || taskCount < 1)
        return slices;
    // Rounding up can use fewer slices than tasks: 10 jobs for 4 tasks give sizes 3, 3, 3, 1, but
    // 5 jobs give 2, 2, 1 and no fourth slice. Callers must go by the number of slices returned.
    const int per = (jobCount + taskCount - 1) / taskCount;
    for (int k = 0; k < taskCount && k * per < jobCount; ++k)
        slices.append({k * per, std::min(k * per + per, jobCount)});
    return slices;
}

int recognitionMargin(int boxHeight)
{
    // Small print (boxes up to kSmallPrintBoxHeight, text of about 12 px) is read nearly from its box: the
    // crop reaches half the text's height (the box less its padding) beyond the text. A fixed 4 px would
    // be as much background as text, and the recogniser then loses letters of a banner's small print.
    if (boxHeight <= kSmallPrintBoxHeight) {
        const int span = std::max(1, boxHeight - 2 * kBoxPadding);
        // The box already contains kBoxPadding around the text, so that part is taken off the half
        // height. For a span of 12 the crop reaches 6 pixels beyond the text in all, unless the
        // padding alone is more.
        return std::max(0, (span + 1) / 2 - kBoxPadding);
    }
    // Larger lines keep a third of their height, at most 16 px: less makes the recogniser lose the gaps
    // between words.
    if (boxHeight <= 50)
        return boxHeight / 3;
    // 50 / 3 is also 16, so the margin does not jump between heights 50 and 51.
    return 16;
}

// job is a position in jobs, not the box number stored in the job. The box grows by its margin,
// then by the text's estimated extent, and is finally cut back at its neighbours. For jobs from
// recognitionJobs the result stays inside the image and contains the whole box.
QRect recognitionCropRect(const QVector<RecognitionJob> &jobs, int job, const QSize &imageSize)
{
    const QRect box = jobs.at(job).box;
    const int m = recognitionMargin(box.height());
    QRect grown = box.adjusted(-m, -m, m, m).intersected(QRect(QPoint(0, 0), imageSize));
    const QRect around = jobs.at(job).around;
    if (!around.isNull()) {
        // Small print, a region a few map pixels high: its box is the region rounded out to whole map pixels
        // and its margin a guess from that box, while the unclip reach follows the text's height; read with
        // that height, screen text loses fewer thin letters (i, l, t). The sides keep the margin: wider
        // crops lose the gaps between words.
        grown.setTop(std::max(0, std::min(around.top(), box.top())));
        grown.setBottom(std::min(imageSize.height() - 1, std::max(around.bottom(), box.bottom())));
    }
    const QRect ink = jobs.at(job).ink;
    if (around.isNull() && !ink.isNull()) {
        // The box lies inside the lettering (the detector marks a line's shrunk core), and with a margin
        // from the box alone a large line's crop ends at its glyphs' edges. The recogniser reads word gaps
        // only with some background around the glyphs: without it "打开文件 Open the file now" comes back as
        // "打开文件Openthefilenow". The crop reaches 30 % of the lettering's height beyond the lettering; much
        // more makes the text small in the recogniser's input, which then loses letters.
        const int pad = ink.height() * 3 / 10;
        grown |= ink.adjusted(-pad, -pad, pad, pad) & QRect(QPoint(0, 0), imageSize);
    }
    int left = grown.left(), top = grown.top(), right = grown.right(), bottom = grown.bottom();
    // The margin gives the recogniser some background around a tight box, but it must not take in parts of
    // the neighbouring lines: in dense text those make it drop and change characters. It stops at every
    // other box it would reach into, never cutting into the job's own box; a crop that reaches beyond its
    // own lettering stops at the other lines' lettering, which lies beyond their boxes.
    const bool byLettering = around.isNull() && !ink.isNull();
    for (int i = 0; i < jobs.size(); ++i) {
        const QRect other = byLettering && !jobs.at(i).ink.isNull() ? jobs.at(i).ink : jobs.at(i).box;
        // The test uses the crop before any cutting, so the result does not depend on the order of
        // the neighbours.
        if (i == job || !other.intersects(grown))
            continue;
        // The neighbour's centre decides which edge gives way, and above or below is tested first,
        // so a box diagonally above limits only the top. One whose centre lies within the job's
        // box limits nothing.
        const QPoint centre = other.center();
        // With the box's top at 100 and the crop's at 90, a neighbour ending at 94 moves the top
        // to 95. One ending at 103 moves it to 100 and no further.
        if (centre.y() < box.top())
            top = std::max(top, std::min(box.top(), other.bottom() + 1));
        else if (centre.y() > box.bottom())
            bottom = std::min(bottom, std::max(box.bottom(), other.top() - 1));
        else if (centre.x() < box.left())
            left = std::max(left, std::min(box.left(), other.right() + 1));
        else if (centre.x() > box.right())
            right = std::min(right, std::max(box.right(), other.left() - 1));
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect contentRect(const QImage &image)
{
    if (image.isNull())
        return QRect();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = grey.width();
    const int height = grey.height();
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const uchar *line = grey.constScanLine(y);
        int first = -1;
        for (int x = 0; x < width; ++x) {
            // Grey values above 244 count as background, so a near-white page is trimmed. A
            // picture on a dark ground keeps its full extent.
            if (line[x] <= 244) {
                first = x;
                break;
            }
        }
        if (first < 0)
            continue;
        int last = first;
        // Searching inwards from the right end stops at the row's last dark pixel, so the pixels
        // between the two ends are not read.
        for (int x = width - 1; x > first; --x) {
            if (line[x] <= 244) {
                last = x;
                break;
            }
        }
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    // A page without any dark pixel is returned whole, so that only a null image yields a null
    // rectangle.
    if (maxX < 0)
        return QRect(QPoint(0, 0), image.size());
    return QRect(QPoint(std::max(minX - 6, 0), std::max(minY - 6, 0)),
                 QPoint(std::min(maxX + 6, width - 1), std::min(maxY + 6, height - 1)));
}

RecognizerWidths recognizerWidths(const QSize &sourceSize, int height, int fixedWidth)
{
    // ceil(width / height * H) in exact integer arithmetic; an image without rows counts as square.
    const qint64 w = std::max(0, sourceSize.width());
    const qint64 h = sourceSize.height();
    // Adding h - 1 before the division rounds up: 201 x 50 at height 48 gives (9648 + 49) / 50 =
    // 193.
    const qint64 scaled = h > 0 ? (w * height + h - 1) / h : height;
    const int contentWidth = int(std::clamp<qint64>(scaled, 1, std::numeric_limits<int>::max()));
    RecognizerWidths widths;
    if (fixedWidth > 0) {
        widths.tensorWidth = fixedWidth;
        // With a fixed tensor width, wider content is squeezed to fit and narrower content leaves
        // padding: content 193 in a tensor of 320 leaves 127 columns. contentWidth stays within
        // tensorWidth, which recognizerInputTensor insists on.
        widths.contentWidth = std::max(1, std::min(contentWidth, fixedWidth));
    } else {
        widths.tensorWidth = contentWidth;
        widths.contentWidth = contentWidth;
    }
    return widths;
}

QVector<RecognizerChunk> recognizerChunks(const QSize &sourceSize, int height, int fixedWidth, int maxWidth)
{
    const RecognizerWidths whole = recognizerWidths(sourceSize, height, fixedWidth);
    const int sourceWidth = std::max(0, sourceSize.width());
    const int sourceHeight = sourceSize.height();
    const QRect all(QPoint(0, 0), sourceSize);
    // One chunk covers everything when the width is fixed or already fits. A source without
    // columns also ends here, as its scaled width is 1, so the clamp below has valid bounds.
    if (fixedWidth > 0 || whole.tensorWidth <= maxWidth || sourceHeight < 1 || height < 1 || maxWidth < 1)
        return {{all, whole, 0, sourceWidth}};
    // The widest source part whose scaled width stays within maxWidth.
    const int chunkWidth = int(std::clamp<qint64>(qint64(maxWidth) * sourceHeight / height, 1, sourceWidth));
    // The overlap is counted in line heights, but takes at most a quarter of the chunk so that
    // each step still makes good progress.
    const int overlap = int(std::min<qint64>(qint64(kRecognizerChunkOverlap) * sourceHeight, chunkWidth / 4));
    const QVector<int> starts = overlappingStarts(sourceWidth, chunkWidth, overlap);
    // All chunks have the same source size, so one pair of widths serves them all.
    const RecognizerWidths widths = recognizerWidths(QSize(chunkWidth, sourceHeight), height, 0);
    QVector<RecognizerChunk> chunks;
    for (int i = 0; i < starts.size(); ++i) {
        const QPair<int, int> kept = keptSpan(starts, i, chunkWidth, sourceWidth);
        chunks.append({QRect(starts.at(i), 0, chunkWidth, sourceHeight), widths, kept.first, kept.second});
    }
    return chunks;
}

// Moves each cut from the middle of the overlap to a column of even shade, probably a gap between
// glyphs, so that no glyph is split between two chunks if that can be avoided. source must be the
// image whose size recognizerChunks was given, because the chunk columns are used on it directly.
void placeChunkCuts(QVector<RecognizerChunk> *chunks, const QImage &source)
{
    if (!chunks || chunks->size() < 2 || source.isNull())
        return;
    const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    // The spread between the darkest and lightest pixel of a column: 0 for one even shade,
    // whatever the background colour.
    const auto contrast = [&grey](int x) {
        int low = 255, high = 0;
        for (int y = 0; y < grey.height(); ++y) {
            const int v = grey.constScanLine(y)[x];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        return high - low;
    };
    for (int i = 0; i + 1 < chunks->size(); ++i) {
        RecognizerChunk &left = (*chunks)[i];
        RecognizerChunk &right = (*chunks)[i + 1];
        const int overlapFrom = right.source.left();
        const int overlapTo = std::min(left.source.right() + 1, grey.width()); // exclusive
        if (overlapTo - overlapFrom < 4)
            continue;
        const int quarter = (overlapTo - overlapFrom) / 4;
        const int middle = (overlapFrom + overlapTo) / 2;
        int best = middle;
        int bestContrast = contrast(middle);
        // Only the middle half is searched, leaving both chunks some context beyond the cut. An
        // overlap from 100 to 140 is searched from 110 to 129, starting with 120 as the best.
        for (int x = overlapFrom + quarter; x < overlapTo - quarter; ++x) {
            const int c = contrast(x);
            // Among equally even columns the one nearest the middle wins.
            if (c < bestContrast || (c == bestContrast && std::abs(x - middle) < std::abs(best - middle))) {
                best = x;
                bestContrast = c;
            }
        }
        // Both sides take the same column, each relative to its own start, so the kept parts still
        // meet exactly.
        left.keepTo = best - left.source.left();
        right.keepFrom = best - right.source.left();
    }
}

bool canHoldTextLine(const QSize &contentSize)
{
    // The limit is written as a product so that a zero height needs no division, and in 64 bits so
    // that it cannot overflow.
    return contentSize.height() >= kMinLineHeight
        && qint64(contentSize.width()) <= qint64(kMaxLineAspect) * contentSize.height();
}

std::vector<float> recognizerInputTensor(const QImage &source, int channels, int height,
                                         const RecognizerWidths &widths)
{
    // Content wider than the tensor would write past the end of a row into the next one, so it is
    // refused with an empty result.
    if (source.isNull() || (channels != 1 && channels != 3) || height < 1 || widths.tensorWidth < 1
        || widths.contentWidth < 1 || widths.contentWidth > widths.tensorWidth)
        return {};
    const QImage::Format format = channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    // Smooth scaling may hand back another pixel format, so the second conversion is needed before
    // the bytes are read as one or three per pixel.
    const QImage scaled = source.convertToFormat(format)
                              .scaled(widths.contentWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(format);
    if (scaled.width() != widths.contentWidth || scaled.height() != height)
        return {};

    static const PlaneTable centred = normalisationTable(0.5f, 0.5f); // (c / 255 - 0.5) * 2
    const int tensorWidth = widths.tensorWidth;
    const size_t plane = size_t(tensorWidth) * size_t(height);
    // Columns to the right of the content keep 0, which lies midway between black at -1 and white
    // at 1.
    std::vector<float> tensor(plane * size_t(channels), 0.0f);
    for (int y = 0; y < height; ++y) {
        const uchar *line = scaled.constScanLine(y);
        const size_t row = size_t(y) * size_t(tensorWidth);
        if (channels == 1) {
            for (int x = 0; x < widths.contentWidth; ++x)
                tensor[row + x] = centred[line[x]];
        } else {
            for (int x = 0; x < widths.contentWidth; ++x) {
                const uchar *px = line + 3 * x;
                // As in the detector's tensor, the planes are blue, green, red, the reverse of the
                // pixel's byte order.
                tensor[row + x] = centred[px[2]];
                tensor[plane + row + x] = centred[px[1]];
                tensor[2 * plane + row + x] = centred[px[0]];
            }
        }
    }
    return tensor;
}

bool ctcOutputShape(const std::vector<std::int64_t> &dims, int charsetSize, CtcShape *shape, QString *error)
{
    // The messages must keep the wording that the patterns in ocrerrortext.cpp expect; otherwise
    // the user sees them untranslated.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (dims.size() != 3)
        return fail(QStringLiteral("当前 ONNX OCR 仅支持 3 维输出张量"));
    // One class more than the character list, because class 0 is the blank that separates
    // characters.
    const std::int64_t expected = std::int64_t(charsetSize) + 1;
    const std::int64_t d0 = dims[0], d1 = dims[1], d2 = dims[2];
    CtcShape found;
    // The tests accept too many classes so that a wrong list gets the more precise message below.
    // With 100 characters, 1 x 40 x 101 means 40 steps of 101 classes, and 1 x 101 x 40 is the
    // swapped layout. If both readings fit, the classes-last one wins.
    if (d0 == 1 && d2 >= expected)
        found = {CtcLayout::StepsClasses, d1, d2};
    else if (d1 == 1 && d2 >= expected)
        found = {CtcLayout::StepsBatchClasses, d0, d2};
    else if (d0 == 1 && d1 >= expected)
        found = {CtcLayout::ClassesSteps, d2, d1};
    else
        return fail(QStringLiteral("ONNX OCR 输出形状与 charset 不匹配，当前仅支持 CTC 风格输出"));
    if (found.classes != expected)
        return fail(QStringLiteral("ONNX OCR 字符表与模型类别数不一致：%1 / %2").arg(expected).arg(found.classes));
    // The caller's shape is written on success alone and keeps its old content after a failure.
    if (shape)
        *shape = found;
    return true;
}

// Takes the best class of each step, merges runs of the same class and drops blanks. An output
// with no steps gives no symbols.
QVector<CtcSymbol> ctcGreedySymbols(const float *scores, const CtcShape &shape)
{
    QVector<CtcSymbol> symbols;
    if (!scores || shape.steps < 1 || shape.classes < 1)
        return symbols;
    const std::int64_t steps = shape.steps;
    const std::int64_t classes = shape.classes;
    std::int64_t previous = -1;
    for (std::int64_t t = 0; t < steps; ++t) {
        std::int64_t best = 0;
        // Starting from the lowest float lets negative scores win too. The strict comparison gives
        // ties to the lower class and ignores NaN; a step of nothing but NaN counts as blank.
        float bestScore = std::numeric_limits<float>::lowest();
        for (std::int64_t k = 0; k < classes; ++k) {
            // The two other layouts are read alike, because a batch of one adds no offset.
            const float score = shape.layout == CtcLayout::ClassesSteps ? scores[t + k * steps]
                                                                       : scores[t * classes + k];
            if (score > bestScore) {
                bestScore = score;
                best = k;
            }
        }
        if (best == 0) {
            // Forgetting the last class lets a blank separate double letters: L, L, blank, L
            // yields two symbols, while L, L, L yields one.
            previous = -1;
            continue;
        }
        if (best == previous)
            continue;
        // The step and score are those of the run's first step, even when a later step of the same
        // run scores higher.
        symbols.append({best, t, bestScore});
        previous = best;
    }
    return symbols;
}

QString foldDoubledDegreeSigns(const QString &line)
{
    QString folded = line;
    // "25°℃" becomes "25°C", while a single "℃" without the extra sign is kept.
    folded.replace(QStringLiteral("\u00b0\u2103"), QStringLiteral("\u00b0C"));
    folded.replace(QStringLiteral("\u00b0\u2109"), QStringLiteral("\u00b0F"));
    return folded;
}

QString ctcSymbolText(const QVector<CtcSymbol> &symbols, const QStringList &charset)
{
    QString text;
    for (const CtcSymbol &symbol : symbols)
        if (symbol.classIndex >= 1 && symbol.classIndex - 1 < charset.size())
            text += charset.at(int(symbol.classIndex - 1));
    return text;
}

double ctcMeanScore(const QVector<CtcSymbol> &symbols, const QStringList &charset)
{
    double sum = 0;
    int count = 0;
    for (const CtcSymbol &symbol : symbols) {
        const std::int64_t entry = symbol.classIndex - 1;
        // Blank entries do not count towards the mean: scores 0.9, 0.2 for a space and 0.7 give
        // 0.8. With nothing left to count the result is 0.
        if (entry < 0 || entry >= charset.size() || charset.at(int(entry)).trimmed().isEmpty())
            continue;
        sum += symbol.score;
        ++count;
    }
    return count ? sum / count : 0;
}

QString ctcGreedyDecode(const float *scores, const CtcShape &shape, const QStringList &charset)
{
    return ctcSymbolText(ctcGreedySymbols(scores, shape), charset);
}

QStringList parseCharset(const QByteArray &data)
{
    QStringList symbols;
    int start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a UTF-8 byte-order mark is no symbol
    while (start < data.size()) {
        int end = data.indexOf('\n', start);
        const int next = end < 0 ? data.size() : end + 1;
        if (end < 0)
            end = data.size();
        int length = end - start;
        // A carriage return is removed only in front of a line feed; at the very end of the data
        // it stays part of the symbol.
        if (end < data.size() && length > 0 && data.at(end - 1) == '\r')
            --length;
        // Empty lines take no place in the list, so the class numbers count the remaining lines.
        // Nothing is trimmed, because a line holding a single space is a symbol of its own.
        if (length > 0)
            symbols.append(QString::fromUtf8(data.constData() + start, length));
        start = next;
    }
    return symbols;
}

} // namespace ocr_pipeline
