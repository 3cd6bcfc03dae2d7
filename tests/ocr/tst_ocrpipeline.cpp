/*
 * Checks the arithmetic around the two recognition models without loading either. The tests follow
 * an image's path: its size and tiles for the detector, the detector's input tensor, boxes from
 * its probability map, reading order, jobs and crops, the recogniser's widths and chunks, and
 * finally the decoding of class scores into text. Most tests are tables whose rows sit on both
 * sides of a limit, with small hand-made maps, images and scores as input. The helpers at the top
 * build those maps and scores.
 */
#include "ocr/ocrpipeline.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace ocr_pipeline;
using Slices = QVector<QPair<int, int>>;

// QVariant has to know these types before QtTest can store them in a table column and QFETCH can
// read them back, also inside a QVector.
Q_DECLARE_METATYPE(CtcLayout)
Q_DECLARE_METATYPE(TextBox)

namespace {

// A probability map with the given value at the listed pixels and 0 elsewhere.
std::vector<float> probabilityMap(int width, int height, const QVector<QPoint> &pixels, float value)
{
    // Widening one factor to size_t makes the whole product size_t, so it cannot overflow int.
    // Pixels lie row by row, at y * width + x.
    std::vector<float> map(size_t(width) * height, 0.0f);
    for (const QPoint &p : pixels)
        map[size_t(p.y()) * width + p.x()] = value;
    return map;
}

// Both corners are included: block(2, 2, 4, 2) is three pixels in one row, and block(0, 0, 1, 1)
// is four.
QVector<QPoint> block(int x0, int y0, int x1, int y1)
{
    QVector<QPoint> pixels;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            pixels.append(QPoint(x, y));
    return pixels;
}

// Scores for a class sequence in a layout: the listed class gets 1 at its step, every other class 0.
std::vector<float> scoresFor(const QVector<int> &classes, int classCount, CtcLayout layout)
{
    const int steps = classes.size();
    std::vector<float> scores(size_t(steps) * classCount, 0.0f);
    for (int t = 0; t < steps; ++t) {
        const int k = classes.at(t);
        // For class 2 at step 1, with 4 steps and 5 classes, ClassesSteps uses index 1 + 2 * 4 = 9
        // and the other two layouts use 1 * 5 + 2 = 7. Those two share a formula because a batch
        // dimension of 1 moves nothing in memory.
        if (layout == CtcLayout::ClassesSteps)
            scores[size_t(t) + size_t(k) * steps] = 1.0f;
        else
            scores[size_t(t) * classCount + k] = 1.0f;
    }
    return scores;
}

} // namespace

class TestOcrPipeline : public QObject
{
    Q_OBJECT

private slots:
    // A longer side above 960 is scaled down to 960, then both sides go up to a multiple of 32.
    // For example, 1920x1080 halves to 960x540, and 540 goes up to 17 * 32 = 544. Images that fit
    // are not scaled, only rounded up.
    void detectorInputSize_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("input");
        QTest::newRow("960x400 pads the height") << QSize(960, 400) << QSize(960, 416);
        QTest::newRow("961x100 is scaled by 960/961") << QSize(961, 100) << QSize(960, 128);
        QTest::newRow("tiny image is at least 32") << QSize(10, 10) << QSize(32, 32);
        QTest::newRow("exact multiples stay") << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("screenshot") << QSize(1920, 1080) << QSize(960, 544);
        QTest::newRow("photo") << QSize(4032, 3024) << QSize(960, 736);
        // The height is the longer side here: the width becomes 1240 * 960 / 1754 = 678.7 and goes
        // up to 22 * 32 = 704.
        QTest::newRow("portrait page") << QSize(1240, 1754) << QSize(704, 960);
        // The width scales to 1 * 960 / 5000 = 0.19, which counts as one pixel before it is
        // rounded up to 32.
        QTest::newRow("thin strip keeps one pixel") << QSize(1, 5000) << QSize(32, 960);
        QTest::newRow("half rounds away from zero") << QSize(1920, 33) << QSize(960, 32);
        QTest::newRow("1920x35 rounds 17.5 up") << QSize(1920, 35) << QSize(960, 32);
    }
    void detectorInputSize()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, input);
        // The qualified name is needed: inside the class the plain name finds this test method,
        // which hides the function under test.
        QCOMPARE(ocr_pipeline::detectorInputSize(image), input);
    }

    // An image is tiled when its long side exceeds both 960 and four times its short side. Tiles
    // start 832 apart, so neighbours share 960 - 832 = 128 px, and the last one is moved back to
    // end with the image.
    void tilingOfWideAndTallImages_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("scaled"); // empty: the image is read whole at detectorInputSize
        QTest::addColumn<QVector<int>>("starts");
        const QVector<int> none;
        QTest::newRow("screenshot is not tiled") << QSize(1920, 1080) << QSize() << none;
        QTest::newRow("fits the detector") << QSize(960, 60) << QSize() << none;
        QTest::newRow("exactly four times is not tiled") << QSize(4000, 1000) << QSize() << none;
        // The short side goes from 60 to 64. The third tile would start at 1664 but is moved back
        // to 1920 - 960 = 960.
        QTest::newRow("banner 1920x60 at full size") << QSize(1920, 60) << QSize(1920, 64) << QVector<int>{0, 832, 960};
        // The scale is 960 / 1000, so 4001 becomes 3840.96, rounded to 3841, and the last tile
        // starts at 3841 - 960 = 2881.
        QTest::newRow("just over four times") << QSize(4001, 1000) << QSize(3841, 960)
                                              << QVector<int>{0, 832, 1664, 2496, 2881};
        QTest::newRow("long phone screenshot") << QSize(1080, 6000) << QSize(960, 5333)
                                               << QVector<int>{0, 832, 1664, 2496, 3328, 4160, 4373};
        QVector<int> sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen.append(i * 832);
        // Sixteen tiles reach 15 * 832 + 960 = 13440 px, which sets the scale to 0.1344. The
        // height becomes 134.4 and goes up to 5 * 32 = 160.
        QTest::newRow("extreme shape is reduced to 16 tiles") << QSize(100000, 1000) << QSize(13440, 160) << sixteen;
        QTest::newRow("one-pixel line") << QSize(5000, 1) << QSize(5000, 32)
                                        << QVector<int>{0, 832, 1664, 2496, 3328, 4040};
    }
    void tilingOfWideAndTallImages()
    {
        QFETCH(QSize, image);
        QFETCH(QSize, scaled);
        QFETCH(QVector<int>, starts);
        const DetectorTiling tiling = detectorTiling(image);
        QCOMPARE(tiling.scaledSize, scaled);
        // The orientation is set for untiled images too, and equal sides would count as
        // horizontal.
        const bool horizontal = image.width() >= image.height();
        QCOMPARE(tiling.orientation, horizontal ? Qt::Horizontal : Qt::Vertical);
        QCOMPARE(tiling.tiles.size(), starts.size());
        QCOMPARE(tiling.keep.size(), starts.size());
        // Position along the long side up to which the kept parts have covered the image; each
        // part must begin exactly there.
        int covered = 0;
        for (int i = 0; i < starts.size(); ++i) {
            const QRect tile = tiling.tiles.at(i);
            // The kept part is given relative to its own tile, so it is moved to the scaled
            // image's coordinates before tiles are compared.
            const QRect keep = tiling.keep.at(i).translated(tile.topLeft());
            QCOMPARE(horizontal ? tile.left() : tile.top(), starts.at(i));
            // Tiles are 960 along the long side and span the short side; short side a multiple of 32.
            QCOMPARE(horizontal ? tile.width() : tile.height(), kDetectorMaxSide);
            // For a tall image the roles of width and height swap, here and in the checks around
            // it.
            QCOMPARE(horizontal ? tile.height() : tile.width(), horizontal ? scaled.height() : scaled.width());
            QCOMPARE((horizontal ? scaled.height() : scaled.width()) % 32, 0);
            QVERIFY(QRect(QPoint(0, 0), scaled).contains(tile));
            QVERIFY(tile.contains(keep));
            // The kept parts follow each other without gap or overlap.
            QCOMPARE(horizontal ? keep.left() : keep.top(), covered);
            // QRect::right() and bottom() name the last pixel inside, so the next part starts one
            // further.
            covered = horizontal ? keep.right() + 1 : keep.bottom() + 1;
            // A tile after the first starts its kept part half an overlap in.
            if (i > 0)
                QVERIFY((horizontal ? tiling.keep.at(i).left() : tiling.keep.at(i).top()) >= kDetectorTileOverlap / 2 - 1);
        }
        // The last kept part must end at the image's edge. Untiled images have no parts, and
        // nothing was covered.
        if (!starts.isEmpty())
            QCOMPARE(covered, horizontal ? scaled.width() : scaled.height());
    }

    void tileTensorIsTheTilesPart()
    {
        QImage scaled(1920, 64, QImage::Format_RGB32);
        // A new QImage has undefined contents, so it is filled before a single pixel is set.
        scaled.fill(Qt::white);
        scaled.setPixel(900, 10, qRgb(0, 0, 0));
        // The tile starts at column 832, so the black pixel at 900 lands in the tile's column 900
        // - 832 = 68, row 10.
        const std::vector<float> tensor = detectorInputTensor(scaled, QRect(832, 0, 960, 64));
        QCOMPARE(tensor.size(), size_t(3 * 960 * 64));
        const float black = (0.0f - 0.485f) / 0.229f;
        QVERIFY(qFuzzyCompare(tensor[10 * 960 + 68], black));
        // The column to the left is white: (1 - 0.485) / 0.229 = 2.25. Together with the check
        // before, this catches a shift by one column.
        QVERIFY(tensor[10 * 960 + 67] > 2.0f);
        // 1000 + 960 = 1960 is more than the 1920 columns there are; such a tile gives an empty
        // tensor and is not cut short.
        QVERIFY(detectorInputTensor(scaled, QRect(1000, 0, 960, 64)).empty()); // reaches past the image
    }

    void detectorTensorNormalisesPlanesInBlueGreenRedOrder()
    {
        // Left column red, right column (50, 100, 150); stretched to 32x32 the left half keeps red.
        QImage image(2, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(1, 0, qRgb(50, 100, 150));
        const std::vector<float> tensor = detectorInputTensor(image, QSize(32, 32));
        QCOMPARE(tensor.size(), size_t(3 * 32 * 32));
        const size_t plane = 32 * 32;
        // The tensor holds three full planes one after another, not interleaved pixels, hence p *
        // plane in front of the row and column.
        const auto at = [&](int p, int x, int y) { return tensor[p * plane + size_t(y) * 32 + x]; };
        // Plane 0 is blue but is normalised with 0.485 and 0.229, and plane 2 is red with 0.406
        // and 0.225: the constants belong to the plane's position. Pure red therefore gives the
        // low value in planes 0 and 1 and (1 - 0.406) / 0.225 = 2.64 in plane 2.
        QVERIFY(qFuzzyCompare(at(0, 0, 0), (0.0f - 0.485f) / 0.229f));
        QVERIFY(qFuzzyCompare(at(1, 0, 0), (0.0f - 0.456f) / 0.224f));
        QVERIFY(qFuzzyCompare(at(2, 0, 0), (1.0f - 0.406f) / 0.225f));
        QVERIFY(qFuzzyCompare(at(0, 31, 31), (150.0f / 255.0f - 0.485f) / 0.229f));
        QVERIFY(qFuzzyCompare(at(1, 31, 31), (100.0f / 255.0f - 0.456f) / 0.224f));
        QVERIFY(qFuzzyCompare(at(2, 31, 31), (50.0f / 255.0f - 0.406f) / 0.225f));
        // Columns 15 and 16 lie on either side of the colour border and still hold the pure
        // values, so stretching must not blend neighbouring pixels.
        QVERIFY(qFuzzyCompare(at(2, 15, 20), at(2, 0, 0)));
        QVERIFY(qFuzzyCompare(at(2, 16, 20), at(2, 31, 31)));
        QVERIFY(detectorInputTensor(QImage(), QSize(32, 32)).empty());
    }

    // Pixels of at least 0.3 that touch along an edge form a region. It becomes a box when it has
    // at least 4 pixels and a mean of at least 0.55.
    void regionsBecomeBoxes_data()
    {
        QTest::addColumn<QVector<QPoint>>("pixels");
        QTest::addColumn<float>("value");
        QTest::addColumn<QVector<QRect>>("boxes");
        // Map 10x10 over an image 100x50: sx = 10, sy = 5; boxes grow by 4 on every side.
        QTest::newRow("three pixels are never a box") << block(2, 2, 4, 2) << 1.0f << QVector<QRect>{};
        // Columns 2 to 5 cover x from 20 to 60 and row 2 covers y from 10 to 15. With 4 px added
        // on each side, that is 16 to 64 and 6 to 19, a box of 48x13.
        QTest::newRow("four pixels are") << block(2, 2, 5, 2) << 1.0f
                                         << QVector<QRect>{QRect(16, 6, 48, 13)};
        // Exactly 0.55 is enough; the next row shows the nearest lower case.
        QTest::newRow("mean 0.55 is kept") << block(2, 1, 4, 2) << 0.55f << QVector<QRect>{QRect(16, 1, 38, 18)};
        QTest::newRow("mean below 0.55 is dropped") << block(2, 1, 4, 2) << 0.549f << QVector<QRect>{};
        QTest::newRow("below the pixel threshold is background") << block(2, 1, 4, 2) << 0.299f
                                                                 << QVector<QRect>{};
        // Boxes are not clipped at this stage, hence the negative corner; recognitionJobs clips
        // them later.
        QTest::newRow("corner region reaches past the image") << block(0, 0, 1, 1) << 0.9f
                                                              << QVector<QRect>{QRect(-4, -4, 28, 18)};
        // Five touching pixels would be enough for a box, but these meet only at their corners, so
        // each is a region of one pixel and is dropped.
        QTest::newRow("diagonal pixels are separate regions")
            << QVector<QPoint>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}} << 1.0f << QVector<QRect>{};
    }
    void regionsBecomeBoxes()
    {
        QFETCH(QVector<QPoint>, pixels);
        QFETCH(float, value);
        QFETCH(QVector<QRect>, boxes);
        const std::vector<float> map = probabilityMap(10, 10, pixels, value);
        QCOMPARE(boxesFromProbabilityMap(map.data(), 10, 10, QSize(100, 50)), boxes);
    }

    // The reach is computed in map pixels and then scaled and rounded. In the first row the left
    // edge is (1 - 1.17) * 10 = -1.7, giving -2, and the right edge is (8 + 1.17) * 10 = 91.7,
    // giving 92, so the last pixel is 91.
    void smallPrintRegionsCarryTheirReach_data()
    {
        QTest::addColumn<QVector<QPoint>>("pixels");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("around");
        // Map 10x10 over an image 100x50 (sx = 10, sy = 5). The region spans 7 x 2 between its pixel centres:
        // it reaches 7 * 2 * 1.5 / (2 * 9) = 1.17 map pixels further on every side.
        QTest::newRow("a line seen 3 pixels high") << block(1, 2, 8, 4) << QRect(6, 6, 88, 23)
                                                   << QRect(QPoint(-2, 4), QPoint(91, 25));
        // 7 x 6: 1.5 * 42 / 26 = 2.42 further.
        QTest::newRow("the highest region that gets it") << block(1, 1, 8, 7) << QRect(6, 1, 88, 43)
                                                         << QRect(QPoint(-14, -7), QPoint(103, 46));
        // This region is 8 map rows high and the one before it 7, so the limit lies between them.
        // A null rectangle stands for no reach.
        QTest::newRow("taller regions do not") << block(1, 1, 3, 8) << QRect(6, 1, 38, 48) << QRect();
    }
    // Every region carries the extent of its lettering; only small print carries it as `around` too.
    void regionsCarryTheirLettering()
    {
        // 2 x 7 between pixel centres: 1.5 * 14 / 18 = 1.17 map pixels further.
        std::vector<float> map = probabilityMap(10, 10, block(1, 1, 3, 8), 1.0f);
        QVector<TextBox> found = textBoxesFromProbabilityMap(map.data(), 10, 10, QSize(100, 50));
        QCOMPARE(found.size(), 1);
        // Top edge (1 - 1.17) * 5 = -0.8, rounded to -1; bottom edge (8 + 1.17) * 5 = 45.8,
        // rounded to 46, so the last pixel is 45.
        QCOMPARE(found.first().ink, QRect(QPoint(-2, -1), QPoint(41, 45)));
        map = probabilityMap(10, 10, block(1, 2, 8, 4), 1.0f);
        found = textBoxesFromProbabilityMap(map.data(), 10, 10, QSize(100, 50));
        QCOMPARE(found.size(), 1);
        // This region is 3 rows high, so it counts as small print and the two rectangles are the
        // same.
        QCOMPARE(found.first().ink, found.first().around);
    }
    void smallPrintRegionsCarryTheirReach()
    {
        QFETCH(QVector<QPoint>, pixels);
        QFETCH(QRect, box);
        QFETCH(QRect, around);
        const std::vector<float> map = probabilityMap(10, 10, pixels, 1.0f);
        const QVector<TextBox> found = textBoxesFromProbabilityMap(map.data(), 10, 10, QSize(100, 50));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().box, box);
        QCOMPARE(found.first().around, around);
        // The shorter function must find the same region and return its box alone.
        QCOMPARE(boxesFromProbabilityMap(map.data(), 10, 10, QSize(100, 50)), QVector<QRect>{box});
    }

    void regionGrowingUsesThresholdsPerPixelAndMean()
    {
        // A 2x2 core of 1.0 joined by a 0.3 pixel (text) to a 0.29 pixel (background): one region of 5
        // pixels, mean (4 + 0.3) / 5 = 0.86.
        std::vector<float> map = probabilityMap(8, 4, block(0, 0, 1, 1), 1.0f);
        // Index 2 is the pixel at column 2 of the first row, right beside the core.
        map[2] = 0.3f;
        map[3] = 0.29f;
        // The map is as large as the image, so the scale is 1. Columns 0 to 2 give x from -4 to 3
        // + 4 = 7, a width of 11; had the 0.29 pixel joined, it would be 12.
        QCOMPARE(boxesFromProbabilityMap(map.data(), 8, 4, QSize(8, 4)), QVector<QRect>{QRect(-4, -4, 11, 10)});
        // Many weak pixels pull the mean under 0.55 and drop the whole region, strong core included.
        std::vector<float> weak = probabilityMap(8, 4, block(0, 0, 7, 3), 0.4f);
        // The mean is (1 + 31 * 0.4) / 32 = 0.42, although each pixel passes the 0.3 threshold and
        // joins the region.
        weak[0] = 1.0f;
        QVERIFY(boxesFromProbabilityMap(weak.data(), 8, 4, QSize(8, 4)).isEmpty());
    }

    void boxesComeInDiscoveryOrder()
    {
        // Rows are scanned top to bottom: the region whose first pixel comes first is found first.
        QVector<QPoint> pixels = block(6, 1, 8, 2); // top right
        pixels += block(0, 2, 2, 3);                // lower left
        const std::vector<float> map = probabilityMap(10, 10, pixels, 1.0f);
        // The right-hand region starts in row 1 and the left-hand one in row 2, so the right one
        // comes first. This is not yet reading order; sortInReadingOrder makes that.
        const QVector<QRect> boxes = boxesFromProbabilityMap(map.data(), 10, 10, QSize(10, 10));
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0).left(), 6 - 4);
        QCOMPARE(boxes.at(1).left(), 0 - 4);
        // A missing map counts as one without regions.
        QVERIFY(boxesFromProbabilityMap(nullptr, 10, 10, QSize(10, 10)).isEmpty());
    }

    // Two boxes share a line when their centres differ by at most 12 px or half the smaller
    // height, whichever is larger. On one line the smaller x comes first, otherwise the higher box
    // does. Swapped rows check that both directions agree.
    void readingOrder_data()
    {
        QTest::addColumn<QRect>("a");
        QTest::addColumn<QRect>("b");
        QTest::addColumn<bool>("aFirst");
        // Boxes 10 px high: one line while the centres are at most 12 px apart.
        QTest::newRow("10 px, 12 apart: left to right") << QRect(100, 0, 50, 10) << QRect(0, 12, 50, 10) << false;
        QTest::newRow("10 px, 12 apart, reversed") << QRect(0, 12, 50, 10) << QRect(100, 0, 50, 10) << true;
        QTest::newRow("10 px, 13 apart: top to bottom") << QRect(100, 0, 50, 10) << QRect(0, 13, 50, 10) << true;
        QTest::newRow("10 px, 13 apart, reversed") << QRect(0, 13, 50, 10) << QRect(100, 0, 50, 10) << false;
        // Boxes 40 px high: half the smaller height, 20 px.
        QTest::newRow("40 px, 20 apart: one line") << QRect(300, 0, 50, 40) << QRect(0, 20, 50, 40) << false;
        QTest::newRow("40 px, 21 apart: two lines") << QRect(300, 0, 50, 40) << QRect(0, 21, 50, 40) << true;
        // The centres are 20 and 38, so 18 apart. Half of the smaller height is 5, which leaves
        // the limit at 12 and makes two lines; half of the larger height, 20, would have made it
        // one.
        QTest::newRow("the smaller height counts") << QRect(300, 0, 50, 40) << QRect(0, 33, 50, 10) << true;
        // A comparison that called a box less than itself would break sorting.
        QTest::newRow("same box is not before itself") << QRect(0, 0, 10, 10) << QRect(0, 0, 10, 10) << false;
    }
    void readingOrder()
    {
        QFETCH(QRect, a);
        QFETCH(QRect, b);
        QFETCH(bool, aFirst);
        QCOMPARE(readingOrderLess(a, b), aFirst);
    }

    void sortingKeepsEveryBoxInReadingOrder_data()
    {
        QTest::addColumn<QVector<QRect>>("found");
        QTest::addColumn<QVector<QRect>>("ordered");
        // The words have centres 110 and 112, so they share a line and go left to right. The
        // centres 30 of the title and 150 of the next line are far from both.
        const QRect title(200, 10, 400, 40), leftWord(20, 100, 80, 20), rightWord(400, 102, 80, 20),
            nextLine(20, 140, 300, 20);
        QTest::newRow("lines and words") << QVector<QRect>{rightWord, title, nextLine, leftWord}
                                         << QVector<QRect>{title, leftWord, rightWord, nextLine};
        // A ~ B and B ~ C are on one line, A and C are not: the comparison is not transitive. Insertion
        // takes them as found: B moves before A, C stays after A.
        const QRect a(200, 0, 50, 10), b(100, 12, 50, 10), c(0, 24, 50, 10);
        // The centres are 5, 17 and 29. Inserting b finds it on a's line and further left, so it
        // moves ahead. Inserting c compares it with a first: 24 px apart and lower, so it stays,
        // and c is never compared with b, which it would precede.
        QTest::newRow("non-transitive chain") << QVector<QRect>{a, b, c} << QVector<QRect>{b, a, c};
        QTest::newRow("same boxes keep their order")
            << QVector<QRect>{QRect(0, 0, 10, 10), QRect(0, 0, 10, 10).translated(0, 1)}
            << QVector<QRect>{QRect(0, 0, 10, 10), QRect(0, 0, 10, 10).translated(0, 1)};
        QTest::newRow("empty") << QVector<QRect>{} << QVector<QRect>{};
    }
    void sortingKeepsEveryBoxInReadingOrder()
    {
        QFETCH(QVector<QRect>, found);
        QFETCH(QVector<QRect>, ordered);
        sortInReadingOrder(found);
        QCOMPARE(found, ordered);
    }

    void sortingInconsistentBoxesLosesNothing()
    {
        // Heaps of boxes of mixed heights that chain into one another: the result is a permutation.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> coordinate(0, 400), height(4, 60);
        QVector<QRect> boxes;
        for (int i = 0; i < 300; ++i)
            boxes.append(QRect(coordinate(random), coordinate(random), 30, height(random)));
        QVector<QRect> sorted = boxes;
        sortInReadingOrder(sorted);
        // std::sort needs a consistent order, which reading order is not. Comparing all four
        // numbers gives one, and it puts equal sets of boxes into the same sequence.
        const auto key = [](const QRect &r) { return std::make_tuple(r.x(), r.y(), r.width(), r.height()); };
        const auto byKey = [&](const QRect &l, const QRect &r) { return key(l) < key(r); };
        std::sort(boxes.begin(), boxes.end(), byKey);
        QVector<QRect> check = sorted;
        std::sort(check.begin(), check.end(), byKey);
        // Equal after the same sort means that no box was lost, doubled or altered.
        QCOMPARE(check, boxes);
        // Every neighbouring pair that the rule can rank is ranked right.
        for (int i = 1; i < sorted.size(); ++i)
            QVERIFY(!readingOrderLess(sorted.at(i), sorted.at(i - 1)));
    }

    void jobsClipAndDropBoxes()
    {
        const QSize image(100, 50);
        // Against 100x50, the second box keeps only columns 98 and 99 and the fourth only rows 47
        // to 49. The first loses 4 px at the left and top, and the third is cut at the right and
        // bottom edges.
        const QVector<QRect> boxes{QRect(-4, -4, 30, 20), QRect(98, 10, 10, 10), QRect(10, 30, 200, 30),
                                   QRect(50, 47, 20, 10)};
        const QVector<RecognitionJob> jobs = recognitionJobs(boxes, image);
        QCOMPARE(jobs.size(), 2);
        // index is the position in the list of boxes passed in, not in the list of jobs, so a
        // result can be matched to its box after others were dropped.
        QCOMPARE(jobs.at(0).index, 0);
        QCOMPARE(jobs.at(0).box, QRect(0, 0, 26, 16));
        // The 2 px wide and 3 px high leftovers are dropped; their positions are not reused.
        QCOMPARE(jobs.at(1).index, 2);
        QCOMPARE(jobs.at(1).box, QRect(10, 30, 90, 20));
        QVERIFY(jobs.at(0).around.isNull());

        // The reach is clipped like the box, and sorting carries it along with its box.
        QVector<TextBox> found{{QRect(10, 30, 60, 16), QRect(4, 26, 72, 30), QRect()}, {QRect(-4, -4, 30, 20), QRect(), QRect()}};
        sortInReadingOrder(found);
        const QVector<RecognitionJob> withReach = recognitionJobs(found, image);
        QCOMPARE(withReach.size(), 2);
        // A box without a reach still has none after clipping.
        QCOMPARE(withReach.at(0).around, QRect());
        QCOMPARE(withReach.at(1).box, QRect(10, 30, 60, 16));
        // The reach runs from y = 26 to 56 and is cut at the image's height of 50, which leaves 24
        // rows.
        QCOMPARE(withReach.at(1).around, QRect(4, 26, 72, 24));
    }

    // A positive whole number in the setting is used as it is. Otherwise the hardware count
    // applies, held between 1 and 8. The number of jobs caps both.
    void taskCount_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("hardware");
        QTest::addColumn<int>("tasks");
        QTest::newRow("one job") << 1 << QByteArray("16") << 8 << 1;
        QTest::newRow("unset uses hardware") << 20 << QByteArray() << 4 << 4;
        QTest::newRow("hardware clamped to 8") << 20 << QByteArray() << 32 << 8;
        QTest::newRow("unknown hardware counts as 1") << 20 << QByteArray() << 0 << 1;
        QTest::newRow("0 uses hardware") << 20 << QByteArray("0") << 4 << 4;
        QTest::newRow("negative uses hardware") << 20 << QByteArray("-3") << 4 << 4;
        QTest::newRow("not a number uses hardware") << 20 << QByteArray("many") << 6 << 6;
        // The limit of 8 holds for the hardware count only; an explicit setting may exceed it.
        QTest::newRow("16 with 20 jobs is not clamped") << 20 << QByteArray("16") << 4 << 16;
        QTest::newRow("never more tasks than jobs") << 3 << QByteArray("16") << 8 << 3;
        // The text must be a plain decimal number. "0x10" is not, so the hardware count of 2
        // applies, not 16 or 0.
        QTest::newRow("hex is not base 10") << 20 << QByteArray("0x10") << 2 << 2;
    }
    void taskCount()
    {
        QFETCH(int, jobs);
        QFETCH(QByteArray, setting);
        QFETCH(int, hardware);
        QFETCH(int, tasks);
        QCOMPARE(recognitionTaskCount(jobs, setting, hardware), tasks);
    }

    // Each pair is a half-open range of job positions, from the first up to but not including the
    // second.
    void slices_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<Slices>("slices");
        using S = Slices;
        // The slice size is rounded up: 5 / 4 gives 2. The jobs run out after three slices, so
        // there can be fewer slices than tasks.
        QTest::newRow("5 jobs, 4 tasks: 2, 2, 1") << 5 << 4 << S{{0, 2}, {2, 4}, {4, 5}};
        QTest::newRow("7 jobs, 3 tasks") << 7 << 3 << S{{0, 3}, {3, 6}, {6, 7}};
        QTest::newRow("as many tasks as jobs") << 3 << 3 << S{{0, 1}, {1, 2}, {2, 3}};
        QTest::newRow("one task") << 4 << 1 << S{{0, 4}};
        QTest::newRow("no jobs") << 0 << 4 << S{};
    }
    void slices()
    {
        QFETCH(int, jobs);
        QFETCH(int, tasks);
        // The alias is needed here: the comma in QPair<int, int> would split the macro's
        // arguments.
        QFETCH(Slices, slices);
        QCOMPARE(taskSlices(jobs, tasks), slices);
    }

    // For 17 px the text is 17 - 8 = 9 high, and half of that, 4.5, goes up to 5; 4 px of it are
    // already in the box, which leaves 1. At 16 px the half is exactly those 4 and the margin is
    // 0, and smaller boxes stay at 0 too.
    void margin_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("margin");
        // Up to 20 px: half the text's height (the box less its padding of 4 on each side) beyond the text.
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("16") << 16 << 0;
        QTest::newRow("17") << 17 << 1;
        QTest::newRow("20") << 20 << 2;
        // Above: a third of the height, 16 px from 51 px on.
        QTest::newRow("21") << 21 << 7;
        // The third is cut to a whole number: 32 / 3 = 10.7 gives 10. At 51 px it would be 17, and
        // the cap of 16 takes over.
        QTest::newRow("32") << 32 << 10;
        QTest::newRow("50") << 50 << 16;
        QTest::newRow("51") << 51 << 16;
        QTest::newRow("400") << 400 << 16;
    }
    void margin()
    {
        QFETCH(int, height);
        QFETCH(int, margin);
        QCOMPARE(recognitionMargin(height), margin);
    }

    // The first box is the one being cropped and the others are its neighbours. The crop is the
    // box plus its margin, pulled back where a neighbour begins or the image ends, but never to
    // less than the box.
    void cropMarginStopsAtNeighbours_data()
    {
        QTest::addColumn<QVector<QRect>>("boxes");
        QTest::addColumn<QRect>("crop");
        const QRect line(100, 100, 300, 30); // margin 10
        QTest::newRow("alone: full margin") << QVector<QRect>{line} << QRect(90, 90, 320, 50);
        // The top would be 2 - 10 = -8 and is cut to 0; the bottom is 32 + 10 = 42. The left side
        // is cut at 0 as well.
        QTest::newRow("clipped to the image") << QVector<QRect>{QRect(0, 2, 300, 30)} << QRect(0, 0, 310, 42);
        // The line above ends at y = 60 + 35 = 95, so the top stops there and not at 90.
        QTest::newRow("line above stops the top")
            << QVector<QRect>{line, QRect(100, 60, 300, 35)} << QRect(90, 95, 320, 45);
        QTest::newRow("line below stops the bottom")
            << QVector<QRect>{line, QRect(120, 134, 200, 30)} << QRect(90, 90, 320, 44);
        // The line above ends at 102, inside the box, so the top gives up its whole margin and
        // stays at 100.
        QTest::newRow("overlapping line above leaves the box whole")
            << QVector<QRect>{line, QRect(100, 72, 300, 30)} << QRect(90, 100, 320, 40);
        // The left word ends at x = 104, inside the box, so the left side stays at 100. The right
        // word begins at 405, five pixels into the margin, and the crop ends there.
        QTest::newRow("word on the left and right")
            << QVector<QRect>{line, QRect(20, 102, 84, 30), QRect(405, 98, 60, 30)} << QRect(100, 90, 305, 50);
        QTest::newRow("far boxes do not count")
            << QVector<QRect>{line, QRect(100, 300, 300, 30), QRect(600, 100, 50, 30)} << QRect(90, 90, 320, 50);
        QTest::newRow("small print keeps its box")
            << QVector<QRect>{QRect(100, 100, 300, 16)} << QRect(100, 100, 300, 16);
    }
    void cropMarginStopsAtNeighbours()
    {
        QFETCH(QVector<QRect>, boxes);
        QFETCH(QRect, crop);
        // The neighbours must be in the same list of jobs, because recognitionCropRect sees only
        // that list. The 0 below is a position in it.
        const QVector<RecognitionJob> jobs = recognitionJobs(boxes, QSize(1000, 1000));
        QCOMPARE(recognitionCropRect(jobs, 0, QSize(1000, 1000)), crop);
    }

    // With a margin of 0 the crop of a 16 px line would be its box. The reach may extend it
    // upwards and downwards but does not change the sides.
    void smallPrintCropTakesItsHeightFromTheReach_data()
    {
        QTest::addColumn<QVector<TextBox>>("boxes");
        QTest::addColumn<QRect>("crop");
        const QRect line(100, 100, 300, 16); // margin 0
        QTest::newRow("no reach: the box") << QVector<TextBox>{{line, QRect(), QRect()}} << line;
        // The reach covers y from 95 to 121, which the crop takes over; its x from 92 to 408 is
        // ignored, and the sides stay at 100 and 400.
        QTest::newRow("top and bottom from the reach, sides from the margin")
            << QVector<TextBox>{{line, QRect(92, 95, 316, 26), QRect()}} << QRect(100, 95, 300, 26);
        QTest::newRow("a reach inside the box leaves it whole")
            << QVector<TextBox>{{line, QRect(104, 103, 290, 10), QRect()}} << line;
        QTest::newRow("clipped to the image")
            << QVector<TextBox>{{QRect(100, 2, 300, 16), QRect(92, -3, 316, 26), QRect()}} << QRect(100, 0, 300, 23);
        // The line above ends at 80 + 18 = 98, below the reach's top of 95, so the crop runs from
        // 98 to 121, which is 23 rows.
        QTest::newRow("the line above still stops it")
            << QVector<TextBox>{{line, QRect(92, 95, 316, 26), QRect()}, {QRect(100, 80, 300, 18), QRect(), QRect()}}
            << QRect(100, 98, 300, 23);
    }
    void smallPrintCropTakesItsHeightFromTheReach()
    {
        QFETCH(QVector<TextBox>, boxes);
        QFETCH(QRect, crop);
        const QVector<RecognitionJob> jobs = recognitionJobs(boxes, QSize(1000, 1000));
        QCOMPARE(recognitionCropRect(jobs, 0, QSize(1000, 1000)), crop);
    }

    // A box with lettering but no reach is cropped to the larger of two areas on each side: the
    // box with its margin, or the lettering plus 30 % of its height. Neighbours and the image's
    // edges limit both.
    void largeLineCropReachesBeyondItsLettering_data()
    {
        QTest::addColumn<QVector<TextBox>>("boxes");
        QTest::addColumn<QRect>("crop");
        const QRect line(100, 100, 300, 30); // margin 10
        const QRect lettering(92, 92, 316, 46); // 8 px beyond the box all round; 30 % of it is 13 px
        // 30 % of 46 is 13.8, cut to 13. The left and top edges are 92 - 13 = 79; the last column
        // is 407 + 13 = 420 and the last row 137 + 13 = 150.
        QTest::newRow("30 % of the lettering beyond it")
            << QVector<TextBox>{{line, QRect(), lettering}} << QRect(QPoint(79, 79), QPoint(420, 150));
        // 30 % of 20 is 6, so the lettering would ask for y from 99 to 131 only, less than the
        // margin gives.
        QTest::newRow("lettering inside the margin leaves the margin")
            << QVector<TextBox>{{line, QRect(), QRect(110, 105, 280, 20)}} << QRect(90, 90, 320, 50);
        QTest::newRow("the box of a line above stops it")
            << QVector<TextBox>{{line, QRect(), lettering}, {QRect(100, 50, 300, 30), QRect(), QRect()}}
            << QRect(QPoint(79, 80), QPoint(420, 150));
        // The neighbour's box ends at y = 80 but its lettering at 42 + 46 = 88, and the later end
        // counts.
        QTest::newRow("the lettering of a line above stops it")
            << QVector<TextBox>{{line, QRect(), lettering},
                                {QRect(100, 50, 300, 30), QRect(), QRect(92, 42, 316, 46)}}
            << QRect(QPoint(79, 88), QPoint(420, 150));
        // The neighbour's lettering ends at 52 + 56 = 108, inside this box. The top stops at the
        // box's own edge, 100.
        QTest::newRow("never inside its own box")
            << QVector<TextBox>{{line, QRect(), lettering},
                                {QRect(100, 60, 300, 30), QRect(), QRect(92, 52, 316, 56)}}
            << QRect(QPoint(79, 100), QPoint(420, 150));
        QTest::newRow("clipped to the image")
            << QVector<TextBox>{{QRect(10, 8, 300, 30), QRect(), QRect(2, 0, 316, 46)}}
            << QRect(QPoint(0, 0), QPoint(330, 58));
        // A line that carries a reach follows the small print rule even though it has lettering
        // too: without it the crop would grow by 30 % of 26, 7 px, on each side.
        QTest::newRow("small print keeps to its reach")
            << QVector<TextBox>{{QRect(100, 100, 300, 16), QRect(92, 95, 316, 26), QRect(92, 95, 316, 26)}}
            << QRect(100, 95, 300, 26);
    }
    void largeLineCropReachesBeyondItsLettering()
    {
        QFETCH(QVector<TextBox>, boxes);
        QFETCH(QRect, crop);
        const QVector<RecognitionJob> jobs = recognitionJobs(boxes, QSize(1000, 1000));
        QCOMPARE(recognitionCropRect(jobs, 0, QSize(1000, 1000)), crop);
    }

    // The area that holds content is returned with a border of 6 px, cut at the image's edges. A
    // pixel counts as content from grey 244 downwards.
    void contentRect_data()
    {
        QTest::addColumn<QRect>("mark");
        QTest::addColumn<int>("grey");
        QTest::addColumn<QRect>("content");
        const QRect whole(0, 0, 100, 50);
        QTest::newRow("all white is read whole") << QRect() << 0 << whole;
        QTest::newRow("245 is background") << QRect(40, 20, 5, 5) << 245 << whole;
        // 40 - 6 = 34 and 20 - 6 = 14; the size is 5 + 2 * 6 = 17.
        QTest::newRow("244 is content") << QRect(40, 20, 5, 5) << 244 << QRect(34, 14, 17, 17);
        // The left and top are cut at 0. The right side still gets its border: the last column is
        // 2 + 6 = 8, which makes a width of 9.
        QTest::newRow("mark near a corner is clipped") << QRect(2, 3, 1, 1) << 0 << QRect(0, 0, 9, 10);
        QTest::newRow("mark at the far corner") << QRect(97, 48, 3, 2) << 0 << QRect(91, 42, 9, 8);
    }
    void contentRect()
    {
        QFETCH(QRect, mark);
        QFETCH(int, grey);
        QFETCH(QRect, content);
        QImage image(100, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = mark.top(); mark.isValid() && y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                image.setPixel(x, y, qRgb(grey, grey, grey));
        QCOMPARE(ocr_pipeline::contentRect(image), content);
        // A null image yields a null rectangle, so callers get no area to read.
        QCOMPARE(ocr_pipeline::contentRect(QImage()), QRect());
    }

    // The line is scaled to 48 rows, and its width follows, rounded up. A fixed width of 0 or less
    // means that the model takes any width, so tensor and content are equally wide.
    void recognizerWidths_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("fixedWidth");
        QTest::addColumn<int>("tensorWidth");
        QTest::addColumn<int>("contentWidth");
        QTest::newRow("200x50 dynamic: ceil(4 * 48)") << QSize(200, 50) << -1 << 192 << 192;
        QTest::newRow("rounds up") << QSize(101, 48) << 0 << 101 << 101;
        // 10 * 48 / 7 = 68.6, which goes up to 69.
        QTest::newRow("ceil of a fraction") << QSize(10, 7) << -1 << 69 << 69;
        // 2000 * 48 / 40 = 2400 columns do not fit, so the line is compressed into 320 and fills
        // the tensor.
        QTest::newRow("2000x40 squeezed to 320") << QSize(2000, 40) << 320 << 320 << 320;
        QTest::newRow("100x48 fills 100 of 320") << QSize(100, 48) << 320 << 320 << 100;
        // A height of 0 would mean dividing by zero; the ratio is taken as 1, which gives 48
        // columns.
        QTest::newRow("no rows counts as square") << QSize(30, 0) << -1 << 48 << 48;
        // The scaled width of 0.05 goes up to 1, so the tensor is never empty.
        QTest::newRow("at least one column") << QSize(1, 1000) << -1 << 1 << 1;
    }
    void recognizerWidths()
    {
        QFETCH(QSize, source);
        QFETCH(int, fixedWidth);
        QFETCH(int, tensorWidth);
        QFETCH(int, contentWidth);
        const RecognizerWidths widths = ocr_pipeline::recognizerWidths(source, 48, fixedWidth);
        QCOMPARE(widths.tensorWidth, tensorWidth);
        QCOMPARE(widths.contentWidth, contentWidth);
    }

    // A line wider than 2048 columns after scaling to 48 rows is split into overlapping chunks,
    // but only for a model that takes any width.
    void longLinesAreReadInChunks_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("fixedWidth");
        QTest::addColumn<int>("chunks");
        QTest::newRow("fits in one run") << QSize(200, 50) << 0 << 1;
        QTest::newRow("exactly the limit") << QSize(2048, 48) << 0 << 1;
        QTest::newRow("one column more") << QSize(2049, 48) << 0 << 2;
        QTest::newRow("fixed width is squeezed, never split") << QSize(2000, 40) << 320 << 1;
        // 1920 * 48 / 13 is 7090 columns after rounding up, more than three runs can hold.
        QTest::newRow("grey rule of a screenshot, 1920x13") << QSize(1920, 13) << 0 << 4;
        // 400 * 48 / 2 = 9600 columns would fit into five runs laid end to end, but the overlaps
        // take up room and make it six.
        QTest::newRow("thin strip 400x2") << QSize(400, 2) << 0 << 6;
        QTest::newRow("screenshot line 1900x46") << QSize(1900, 46) << 0 << 1;
        QTest::newRow("banner line 2400x46") << QSize(2400, 46) << 0 << 2;
    }
    void longLinesAreReadInChunks()
    {
        QFETCH(QSize, source);
        QFETCH(int, fixedWidth);
        QFETCH(int, chunks);
        const QVector<RecognizerChunk> plan = recognizerChunks(source, 48, fixedWidth);
        QCOMPARE(plan.size(), chunks);
        if (chunks == 1) {
            QCOMPARE(plan.first().source, QRect(QPoint(0, 0), source));
            QCOMPARE(plan.first().widths.tensorWidth, ocr_pipeline::recognizerWidths(source, 48, fixedWidth).tensorWidth);
            QCOMPARE(plan.first().keepFrom, 0);
            // keepFrom and keepTo count in source pixels of the chunk, not in tensor columns, so
            // here they span the source's full width.
            QCOMPARE(plan.first().keepTo, source.width());
            return;
        }
        // The source column up to which the kept parts have come so far.
        int kept = 0;
        for (int i = 0; i < plan.size(); ++i) {
            const RecognizerChunk &chunk = plan.at(i);
            QVERIFY(chunk.widths.tensorWidth <= kMaxRecognizerWidth);
            // Chunks fill their tensor: none of them carries padding columns.
            QCOMPARE(chunk.widths.contentWidth, chunk.widths.tensorWidth);
            QCOMPARE(chunk.source.height(), source.height());
            QVERIFY(QRect(QPoint(0, 0), source).contains(chunk.source));
            // Neighbours overlap, and the kept parts follow each other without gap or overlap.
            if (i > 0)
                QVERIFY(chunk.source.left() <= plan.at(i - 1).source.right());
            // keepFrom counts from the chunk's own left edge, so that edge is added to get a
            // column of the whole line.
            QCOMPARE(chunk.source.left() + chunk.keepFrom, kept);
            QVERIFY(chunk.keepFrom < chunk.keepTo && chunk.keepTo <= chunk.source.width());
            kept = chunk.source.left() + chunk.keepTo;
        }
        QCOMPARE(kept, source.width());
        QCOMPARE(plan.last().source.right(), source.width() - 1);
    }

    // Content must be at least 8 px high and at most 400 times as wide as high. The ratio is
    // limited in this direction only, so a narrow column passes.
    void whatCanHoldALine_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<bool>("line");
        QTest::newRow("strip 400x2") << QSize(400, 2) << false;
        QTest::newRow("strip 2000x2") << QSize(2000, 2) << false;
        QTest::newRow("7 px high") << QSize(100, 7) << false;
        QTest::newRow("8 px high") << QSize(100, 8) << true;
        QTest::newRow("400 times as wide") << QSize(3200, 8) << true;
        QTest::newRow("more than 400 times") << QSize(3201, 8) << false;
        QTest::newRow("grey rule with its border") << QSize(1920, 13) << true;
        QTest::newRow("column") << QSize(2, 2000) << true;
    }
    void whatCanHoldALine()
    {
        QFETCH(QSize, content);
        QFETCH(bool, line);
        QCOMPARE(canHoldTextLine(content), line);
    }

    void chunksSplitAtTheQuietestColumnOfTheirOverlap_data()
    {
        QTest::addColumn<int>("gap"); // the one column without ink; -1 for none
        QTest::addColumn<int>("cut");
        // Chunks [0, 100) and [60, 160) of a 160 px line: the cut is searched in [70, 90), the middle half of
        // the overlap, and stays in the middle (80) when every column there holds ink.
        QTest::newRow("gap in the middle half") << 74 << 74;
        // 89 is the last column searched, since the range ends before 90.
        QTest::newRow("gap at the edge of the middle half") << 89 << 89;
        // Column 65 lies in the overlap but outside the searched half, so the gap is ignored and
        // the cut stays at 80.
        QTest::newRow("gap outside the middle half") << 65 << 80;
        QTest::newRow("ink everywhere") << -1 << 80;
    }
    void chunksSplitAtTheQuietestColumnOfTheirOverlap()
    {
        QFETCH(int, gap);
        QFETCH(int, cut);
        // Ink in every other row of every column, so each column has the full contrast, except the gap.
        QImage line(160, 10, QImage::Format_RGB32);
        for (int y = 0; y < line.height(); ++y)
            for (int x = 0; x < line.width(); ++x)
                line.setPixel(x, y, (y % 2 == 0 && x != gap) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        const RecognizerWidths widths = ocr_pipeline::recognizerWidths(QSize(100, 10), 48, 0);
        // The chunks start out with the cut in the middle: keepTo 80 in the first, and 80 - 60 =
        // 20 as keepFrom in the second.
        QVector<RecognizerChunk> chunks{{QRect(0, 0, 100, 10), widths, 0, 80}, {QRect(60, 0, 100, 10), widths, 20, 100}};
        placeChunkCuts(&chunks, line);
        QCOMPARE(chunks.at(0).keepFrom, 0);
        QCOMPARE(chunks.at(0).keepTo, cut);
        // The cut is one column of the line seen from two chunks; the second starts at 60, so it
        // reads 60 less there. The column at the cut belongs to the second chunk, because keepTo
        // is exclusive.
        QCOMPARE(chunks.at(1).keepFrom, cut - 60);
        QCOMPARE(chunks.at(1).keepTo, 100);
    }

    void symbolsKeepTheirSteps()
    {
        // a a _ a b b: a starts at 0, again at 3 after the blank, b at 4.
        const std::vector<float> scores = scoresFor({1, 1, 0, 1, 2, 2}, 3, CtcLayout::StepsClasses);
        // The braces give layout, steps and classes: 6 steps of 3 classes, where class 0 is the
        // blank.
        const QVector<CtcSymbol> symbols = ctcGreedySymbols(scores.data(), {CtcLayout::StepsClasses, 6, 3});
        QCOMPARE(symbols.size(), 3);
        QCOMPARE(symbols.at(0).step, qint64(0));
        QCOMPARE(symbols.at(1).step, qint64(3));
        QCOMPARE(symbols.at(2).step, qint64(4));
        QCOMPARE(symbols.at(2).classIndex, qint64(2));
        // Class 0 is the blank, so class k stands for entry k - 1 of the character list: 1 is "a"
        // and 2 is "b".
        QCOMPARE(ctcSymbolText(symbols, {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("aab"));
        // Class 2 would need a second entry; a class beyond the list adds nothing to the text and
        // does not stop the decoding.
        QCOMPARE(ctcSymbolText(symbols, {QStringLiteral("a")}), QStringLiteral("aa")); // outside the charset
    }

    void lineScoreIsTheMeanOfItsSymbols()
    {
        // Steps of 4 classes (blank, a, b, space); the emitting step's score counts, spaces do not.
        const std::vector<float> scores{0.9f, 0.1f, 0.0f, 0.0f,  // blank
                                        0.2f, 0.8f, 0.0f, 0.0f,  // a, 0.8
                                        0.3f, 0.7f, 0.0f, 0.0f,  // a again: merged
                                        0.4f, 0.0f, 0.0f, 0.6f,  // space, 0.6: not counted
                                        0.1f, 0.0f, 0.4f, 0.0f}; // b, 0.4
        const QStringList charset{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" ")};
        const QVector<CtcSymbol> symbols = ctcGreedySymbols(scores.data(), {CtcLayout::StepsClasses, 5, 4});
        QCOMPARE(ctcSymbolText(symbols, charset), QStringLiteral("a b"));
        // The first of the two merged steps supplies the score, 0.8 and not 0.7.
        QCOMPARE(symbols.at(0).score, 0.8f);
        QCOMPARE(symbols.at(2).score, 0.4f);
        // (0.8 + 0.4) / 2 = 0.6. Counting the merged step as well would give 1.9 / 3 = 0.63. The
        // tolerance allows for float values such as 0.8f that are not exact.
        QVERIFY(qAbs(ctcMeanScore(symbols, charset) - 0.6) < 1e-6);
        // With nothing to average the score is 0 instead of a division by zero; the line after
        // shows the same for symbols that are all spaces.
        QCOMPARE(ctcMeanScore({}, charset), 0.0);
        QCOMPARE(ctcMeanScore({symbols.at(1)}, charset), 0.0); // only a space
    }

    void degreeSignReadTwiceIsFolded_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("folded");
        // The combined sign already contains a degree mark, so behind a separate one only its
        // letter is kept.
        QTest::newRow("celsius read as a degree and the sign") << QStringLiteral("温度 23°℃ 湿度") << QStringLiteral("温度 23°C 湿度");
        QTest::newRow("fahrenheit") << QStringLiteral("73°℉") << QStringLiteral("73°F");
        QTest::newRow("every pair of a line") << QStringLiteral("1°℃-2°℃") << QStringLiteral("1°C-2°C");
        QTest::newRow("a sign on its own stays") << QStringLiteral("23℃ 73℉") << QStringLiteral("23℃ 73℉");
        // The two signs must be direct neighbours; a space between them leaves both as they are.
        QTest::newRow("a spaced pair is two readings") << QStringLiteral("° ℃") << QStringLiteral("° ℃");
        QTest::newRow("plain degrees") << QStringLiteral("90° 23°C") << QStringLiteral("90° 23°C");
    }

    void degreeSignReadTwiceIsFolded()
    {
        QFETCH(QString, read);
        QFETCH(QString, folded);
        QCOMPARE(ocr_pipeline::foldDoubledDegreeSigns(read), folded);
    }

    void recognizerTensorCentresValuesAndPadsWithZero()
    {
        QImage image(100, 48, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 102));
        const RecognizerWidths widths = ocr_pipeline::recognizerWidths(image.size(), 48, 320);
        const std::vector<float> colour = recognizerInputTensor(image, 3, 48, widths);
        QCOMPARE(colour.size(), size_t(3 * 48 * 320));
        const size_t plane = 48 * 320;
        // Both positions are in row 10. Column 50 lies within the 100 content columns, and column
        // 250 in the part of the 320 that is left over.
        const size_t inside = 10 * 320 + 50, padding = 10 * 320 + 250;
        // Values are mapped from 0..255 to -1..1: 102 gives -0.2, 0 gives -1 and 255 gives 1. Blue
        // is the first plane, as in the detector's tensor, but the scaling is the same for all
        // planes.
        QVERIFY(qFuzzyCompare(colour[inside], (102.0f / 255.0f - 0.5f) * 2.0f)); // blue
        QVERIFY(qFuzzyCompare(colour[plane + inside], -1.0f));                   // green
        QVERIFY(qFuzzyCompare(colour[2 * plane + inside], 1.0f));                // red
        // Padding is exactly 0, the middle of that range, and differs from what black (-1) or
        // white (1) would give.
        QCOMPARE(colour[padding], 0.0f);
        QCOMPARE(colour[2 * plane + padding], 0.0f);

        image.fill(qRgb(51, 51, 51));
        const std::vector<float> grey = recognizerInputTensor(image, 1, 48, widths);
        QCOMPARE(grey.size(), size_t(48 * 320));
        // A one-channel model gets a single plane: 51 / 255 = 0.2, which maps to -0.6.
        QVERIFY(qFuzzyCompare(grey[inside], (51.0f / 255.0f - 0.5f) * 2.0f));
        QCOMPARE(grey[padding], 0.0f);
        // Only 1 and 3 channels are tested as supported; 2 gives an empty tensor.
        QVERIFY(recognizerInputTensor(image, 2, 48, widths).empty());
    }

    // A list of 79 characters needs 80 classes, one more for the blank. One dimension must be the
    // batch of 1, and the layout follows from where the class dimension is.
    void ctcShape_data()
    {
        QTest::addColumn<QVector<qint64>>("dims");
        QTest::addColumn<int>("charset");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<CtcLayout>("layout");
        QTest::addColumn<qint64>("steps");
        QTest::addColumn<QString>("error");
        using D = QVector<qint64>;
        QTest::newRow("[1, T, K]") << D{1, 30, 80} << 79 << true << CtcLayout::StepsClasses << qint64(30) << QString();
        QTest::newRow("[T, 1, K]") << D{30, 1, 80} << 79 << true << CtcLayout::StepsBatchClasses << qint64(30)
                                   << QString();
        // The last dimension, 30, is too small for 80 classes, so the middle one is taken as the
        // classes.
        QTest::newRow("[1, K, T]") << D{1, 80, 30} << 79 << true << CtcLayout::ClassesSteps << qint64(30) << QString();
        // Both [1, T, K] and [T, 1, K] fit this shape; the first is chosen.
        QTest::newRow("one step") << D{1, 1, 80} << 79 << true << CtcLayout::StepsClasses << qint64(1) << QString();
        // The last dimension, 100, is large enough to be taken as the classes, which is decided
        // before the exact count is compared. So the message names 80 against 100 and the middle
        // dimension is not tried.
        QTest::newRow("[1, 80, 100] is read as [1, T, K] and fails")
            << D{1, 80, 100} << 79 << false << CtcLayout::StepsClasses << qint64(0)
            << QStringLiteral("ONNX OCR 字符表与模型类别数不一致：80 / 100");
        QTest::newRow("no layout fits") << D{2, 3, 4} << 79 << false << CtcLayout::StepsClasses << qint64(0)
                                        << QStringLiteral("ONNX OCR 输出形状与 charset 不匹配，当前仅支持 CTC 风格输出");
        // 79 classes match the characters but leave no room for the blank, and 30 is too small as
        // well.
        QTest::newRow("too few classes") << D{1, 30, 79} << 79 << false << CtcLayout::StepsClasses << qint64(0)
                                         << QStringLiteral("ONNX OCR 输出形状与 charset 不匹配，当前仅支持 CTC 风格输出");
        QTest::newRow("not 3 dimensions") << D{1, 30} << 79 << false << CtcLayout::StepsClasses << qint64(0)
                                          << QStringLiteral("当前 ONNX OCR 仅支持 3 维输出张量");
    }
    void ctcShape()
    {
        QFETCH(QVector<qint64>, dims);
        QFETCH(int, charset);
        QFETCH(bool, ok);
        QFETCH(CtcLayout, layout);
        QFETCH(qint64, steps);
        QFETCH(QString, error);
        CtcShape shape;
        QString message;
        // The dimensions are copied element by element, because qint64 and std::int64_t can be
        // different types of the same size.
        QCOMPARE(ctcOutputShape(std::vector<std::int64_t>(dims.begin(), dims.end()), charset, &shape, &message), ok);
        QCOMPARE(message, error);
        // After a failure only the return value and the message are compared, not the contents of
        // shape.
        if (ok) {
            QCOMPARE(shape.layout, layout);
            QCOMPARE(shape.steps, steps);
            QCOMPARE(shape.classes, qint64(charset + 1));
        }
    }

    // Runs of the same class are merged first and blanks removed after that, which is why 1 1 0 1
    // gives two letters and 1 1 1 only one.
    void greedyDecoding_data()
    {
        QTest::addColumn<QVector<int>>("classes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 1 0 1 -> aa") << QVector<int>{1, 1, 0, 1} << QStringLiteral("aa");
        QTest::newRow("1 1 1 -> a") << QVector<int>{1, 1, 1} << QStringLiteral("a");
        QTest::newRow("0 0 -> empty") << QVector<int>{0, 0} << QString();
        QTest::newRow("1 2 1 -> aba") << QVector<int>{1, 2, 1} << QStringLiteral("aba");
        // Class 3 is the wide space and class 4 the plain one in the list below. Both are written
        // out as text, unlike the blank, class 0.
        QTest::newRow("blank, space and wide space are symbols")
            << QVector<int>{3, 0, 4, 2, 2} << QStringLiteral("\u3000 b");
        QTest::newRow("no steps") << QVector<int>{} << QString();
    }
    void greedyDecoding()
    {
        QFETCH(QVector<int>, classes);
        QFETCH(QString, text);
        const QStringList charset{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\u3000"),
                                  QStringLiteral(" ")};
        // The same classes must read the same in each memory layout, which shows that the
        // decoder's indexing matches scoresFor.
        for (CtcLayout layout : {CtcLayout::StepsClasses, CtcLayout::StepsBatchClasses, CtcLayout::ClassesSteps}) {
            const std::vector<float> scores = scoresFor(classes, 5, layout);
            QCOMPARE(ctcGreedyDecode(scores.data(), {layout, classes.size(), 5}, charset), text);
        }
    }

    void greedyDecodingTiesAndOddScores()
    {
        const QStringList charset{QStringLiteral("a"), QStringLiteral("b")};
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Step 0: a tie between a and b goes to the lower index; step 1: all equal -> blank;
        // step 2: NaN never wins, b does; step 3: only -inf and the lowest float -> blank.
        const std::vector<float> scores{0.1f, 0.7f, 0.7f, //
                                        0.5f, 0.5f, 0.5f, //
                                        nan,  nan,  0.2f, //
                                        -inf, std::numeric_limits<float>::lowest(), -inf};
        // The last step shows where the search starts: even the lowest finite float does not beat
        // the blank, although it is greater than the -inf beside it.
        QCOMPARE(ctcGreedyDecode(scores.data(), {CtcLayout::StepsClasses, 4, 3}, charset), QStringLiteral("ab"));
        // Without scores the text is empty, whatever the shape claims.
        QCOMPARE(ctcGreedyDecode(nullptr, {CtcLayout::StepsClasses, 4, 3}, charset), QString());
    }

    // A symbol's position in the list decides its class, so one line too many or too few would
    // shift each character after it.
    void charset_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("symbols");
        QTest::newRow("LF") << QByteArray("a\nb\nc") << QStringList{"a", "b", "c"};
        QTest::newRow("CRLF is the same") << QByteArray("a\r\nb\r\nc\r\n") << QStringList{"a", "b", "c"};
        QTest::newRow("empty lines are no symbols") << QByteArray("a\n\n\r\nb\n") << QStringList{"a", "b"};
        // A line holding one space is the symbol for a space, whereas a line with no characters at
        // all is skipped.
        QTest::newRow("a blank line is the blank symbol") << QByteArray("a\n \n") << QStringList{"a", " "};
        QTest::newRow("nothing is trimmed") << QByteArray(" x \n\tt") << QStringList{" x ", "\tt"};
        QTest::newRow("ideographic space kept") << QByteArray("\xe3\x80\x80\n\xe4\xb8\xad")
                                                << QStringList{QStringLiteral("\u3000"), QStringLiteral("中")};
        // The literal is split in two because "a" is a hexadecimal digit and would otherwise be
        // read as part of the escape before it.
        QTest::newRow("byte-order mark is no symbol") << QByteArray("\xef\xbb\xbf" "a\nb") << QStringList{"a", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("only line ends") << QByteArray("\n\r\n\n") << QStringList{};
    }
    void charset()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, symbols);
        QCOMPARE(parseCharset(bytes), symbols);
    }
};

// QImage works without a GUI application, so these tests need no display either.
QTEST_GUILESS_MAIN(TestOcrPipeline)
#include "tst_ocrpipeline.moc"
