#pragma once

#include <QByteArray>
#include <QImage>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

// The pure steps of the ONNX engine's pipeline: tensor preparation, turning the detector's probability map
// into boxes, reading order, how the lines are shared among tasks, and CTC decoding. No ONNX Runtime here,
// so every rule can be checked on its own.
namespace ocr_pipeline {

// ---- Detection -------------------------------------------------------------------------------------

// The detector never sees more than this many pixels on the long side.
constexpr int kDetectorMaxSide = 960;

// Input size of the detector for an image: at most 960 on the long side, each side rounded to the nearest
// pixel and then up to a multiple of 32 (at least 32).
QSize detectorInputSize(const QSize &imageSize);

// The detector's input tensor [1, 3, H, W] for the image stretched to inputSize (nearest-pixel scaling):
// planes blue, green, red, each (c / 255 - mean) / std with the ImageNet means and deviations.
std::vector<float> detectorInputTensor(const QImage &image, const QSize &inputSize);
// The same for the part `area` of an image already at the detector's scale (no scaling).
std::vector<float> detectorInputTensor(const QImage &scaled, const QRect &area);

// Wide and tall images (the long side more than kTiledAspect times the short side) are not shrunk to 960 px
// on the long side, which would leave a banner's small print a few pixels high: the detector reads them at
// a scale that keeps the short side within 960 px, on overlapping tiles of 960 px along the long side.
// kMaxDetectorTiles bounds the work for extreme shapes by reducing the scale further.
constexpr int kTiledAspect = 4;
constexpr int kDetectorTileOverlap = 128;
constexpr int kMaxDetectorTiles = 16;

struct DetectorTiling {
    QSize scaledSize;            // the image at the detector's scale; the short side a multiple of 32
    Qt::Orientation orientation = Qt::Horizontal; // tiles follow the width (Horizontal) or the height
    QVector<QRect> tiles;        // tile rectangles in the scaled image, in order along the long side
    QVector<QRect> keep;         // the part of each tile's probability map that goes into the whole map
};

// The tiling of an image; no tiles when it is not elongated or its long side fits the detector (the
// detectorInputSize rule applies then).
DetectorTiling detectorTiling(const QSize &imageSize);

// A probability-map pixel belongs to text from this value on, and a region is kept as a box when its
// mean probability reaches kBoxMeanThreshold and it has at least kMinRegionPixels pixels.
constexpr float kTextThreshold = 0.3f;
constexpr float kBoxMeanThreshold = 0.55f;
constexpr int kMinRegionPixels = 4;
constexpr int kBoxPadding = 4;

// How far the text reaches beyond the detector's region: area * kUnclipRatio / perimeter on every side, the
// region measured between its outermost pixel centres in the map.
constexpr double kUnclipRatio = 1.5;
// Regions at most this many map pixels high (between their top and bottom pixel centres) are small print,
// most often screen text in a reduced map: their recognition crop takes its height from the unclip reach.
constexpr int kFineRegionHeight = 6;

// A detected line: `box` is its region's bounding box grown by kBoxPadding; `ink` the region grown by its
// unclip distance, about the extent of the lettering; `around` the same for regions up to
// kFineRegionHeight high (null for taller ones). All in pixels of the image, all may reach past it.
struct TextBox {
    QRect box;
    QRect around;
    QRect ink;
};

// Grows 4-connected regions over a row-major mapWidth x mapHeight probability map and returns the kept
// regions in pixels of an image of imageSize, in discovery order. Boxes may reach past the image;
// recognitionJobs clips them.
QVector<TextBox> textBoxesFromProbabilityMap(const float *map, int mapWidth, int mapHeight, const QSize &imageSize);
// The same, the padded boxes alone.
QVector<QRect> boxesFromProbabilityMap(const float *map, int mapWidth, int mapHeight, const QSize &imageSize);

// True when box a reads before box b: top to bottom, and left to right for boxes whose centres are on one
// line (within half the smaller height, at least 12 px). "On one line" is not transitive, so this is not a
// strict weak order and must not be handed to std::sort.
bool readingOrderLess(const QRect &a, const QRect &b);

// Puts boxes in reading order by stable insertion with readingOrderLess: each box, in discovery order, moves
// in front of the boxes it reads before, starting from the end. Terminates and keeps every box whatever the
// comparison answers; boxes that compare equal keep their discovery order.
void sortInReadingOrder(QVector<QRect> &boxes);
void sortInReadingOrder(QVector<TextBox> &boxes);

// One line to recognise: its position in reading order and its box clipped to the image.
struct RecognitionJob {
    int index = 0;
    QRect box;
    QRect around; // the line's unclipped reach, clipped to the image; null when not known
    QRect ink;    // the lettering's extent from the unclip reach of every line, clipped; null when not known
};

// Clips the boxes (already in reading order) to the image and keeps those at least 4 x 4 px; positions of
// dropped boxes are not reused.
QVector<RecognitionJob> recognitionJobs(const QVector<TextBox> &boxesInReadingOrder, const QSize &imageSize);
QVector<RecognitionJob> recognitionJobs(const QVector<QRect> &boxesInReadingOrder, const QSize &imageSize);

// Number of recognition tasks for a number of jobs. threadsSetting is the raw QUORVELIND_REC_THREADS value
// (null when unset); hardwareThreads the machine's thread count.
int recognitionTaskCount(int jobCount, const QByteArray &threadsSetting, int hardwareThreads);

// The [first, last) job ranges of the tasks: ceil(jobs / tasks) jobs each, empty slices left out.
QVector<QPair<int, int>> taskSlices(int jobCount, int taskCount);

// Margin around a job box for its recognition crop: for boxes up to kSmallPrintBoxHeight px the crop reaches
// half the text's height (the box less its padding) beyond the text; above, a third of the box's height
// up to 50 px, 16 px beyond that.
constexpr int kSmallPrintBoxHeight = 20;
int recognitionMargin(int boxHeight);

// The recognition crop of jobs[job]: its box grown by its margin and clipped to the image, the margin
// stopping short of the other job boxes on each side (the box itself is always whole). A job with an
// `around` reach takes its top and bottom from it (never inside the box) before the neighbours stop it;
// any other job with an `ink` extent reaches at least 30 % of that extent's height beyond it and stops at
// the other jobs' `ink` extents where they have one.
QRect recognitionCropRect(const QVector<RecognitionJob> &jobs, int job, const QSize &imageSize);

// ---- Line recognition ------------------------------------------------------------------------------

// The part of an image that holds its non-white content (grey value 244 or darker) plus 6 px, clipped;
// the whole image when nothing is darker; a null rectangle for a null image.
QRect contentRect(const QImage &image);

struct RecognizerWidths {
    int tensorWidth = 0;  // width of the input tensor
    int contentWidth = 0; // width the line image is scaled to; columns beyond it stay zero
};

// Width rules of the recogniser: the line keeps its aspect ratio at the model height; a fixed model width
// (fixedWidth > 0) squeezes longer lines and pads shorter ones.
RecognizerWidths recognizerWidths(const QSize &sourceSize, int height, int fixedWidth);

// The recogniser's time grows with the square of its input width beyond about 2000 columns, so a model
// of dynamic width never sees more than kMaxRecognizerWidth columns: a longer line is read in chunks of at
// most that width which overlap by kRecognizerChunkOverlap times the line's height, and neighbouring
// chunks split the symbols at the quietest column of their overlap (placeChunkCuts).
constexpr int kMaxRecognizerWidth = 2048;
constexpr int kRecognizerChunkOverlap = 4;

struct RecognizerChunk {
    QRect source;            // the chunk in pixels of the line image
    RecognizerWidths widths; // its input widths
    int keepFrom = 0;        // symbols decoded at these source columns, relative to the chunk, are kept:
    int keepTo = 0;          // [keepFrom, keepTo)
};

// How a line image of sourceSize is read: one chunk with the whole image when it fits (or the model's
// width is fixed), else overlapping chunks from left to right, each at most maxWidth wide at the model
// height, split at the middle of their overlaps.
QVector<RecognizerChunk> recognizerChunks(const QSize &sourceSize, int height, int fixedWidth,
                                          int maxWidth = kMaxRecognizerWidth);

// Moves the split between neighbouring chunks of the line image to the column with the least contrast in
// the middle half of their overlap: a gap between characters rather than a character cut in two, which
// both chunks would read.
void placeChunkCuts(QVector<RecognizerChunk> *chunks, const QImage &source);

// The whole-image reading skips content that cannot hold a legible line: lower than kMinLineHeight pixels,
// or more than kMaxLineAspect times wider than high (a rule or a strip, which would be stretched into a
// recogniser input of tens of thousands of columns).
constexpr int kMinLineHeight = 8;
constexpr int kMaxLineAspect = 400;
bool canHoldTextLine(const QSize &contentSize);

// The recogniser's input tensor [1, channels, height, tensorWidth] (channels 1 or 3): the source scaled
// smoothly to contentWidth x height, each value (c / 255 - 0.5) * 2, planes blue, green, red for 3 channels.
std::vector<float> recognizerInputTensor(const QImage &source, int channels, int height,
                                         const RecognizerWidths &widths);

// How the recogniser's output [d0, d1, d2] holds T steps of K class scores.
enum class CtcLayout {
    StepsClasses,      // [1, T, K]
    StepsBatchClasses, // [T, 1, K]
    ClassesSteps,      // [1, K, T]
};

struct CtcShape {
    CtcLayout layout = CtcLayout::StepsClasses;
    std::int64_t steps = 0;
    std::int64_t classes = 0;
};

// Picks the layout of a 3-dimensional output for a charset of charsetSize symbols (classes = blank + symbols);
// false with the user's message when no layout fits or the class count differs.
bool ctcOutputShape(const std::vector<std::int64_t> &dims, int charsetSize, CtcShape *shape, QString *error);

// Greedy CTC decoding: the best class per step (the lowest index wins a tie), blanks (class 0) dropped,
// repeats merged unless a blank separates them; class k >= 1 is charset entry k - 1.
QString ctcGreedyDecode(const float *scores, const CtcShape &shape, const QStringList &charset);

// The symbols of greedy CTC decoding with the step each one starts at.
struct CtcSymbol {
    std::int64_t classIndex = 0;
    std::int64_t step = 0;
    float score = 0; // the class's score at that step (a probability for the shipped recogniser)
};
QVector<CtcSymbol> ctcGreedySymbols(const float *scores, const CtcShape &shape);
// The text of symbols; classes outside the charset are skipped.
QString ctcSymbolText(const QVector<CtcSymbol> &symbols, const QStringList &charset);
// The mean score of the symbols that are not blanks of the charset (a space symbol), 0 without any: how
// sure the recogniser is of a line. Texture the detector takes for text reads as a few unsure symbols.
double ctcMeanScore(const QVector<CtcSymbol> &symbols, const QStringList &charset);
// Lines read with a lower mean score are dropped: the recogniser's guesses at stripes, grain and edges, not
// text.
constexpr double kMinLineScore = 0.5;

// A line's text with every degree sign read twice put right: after a "°" the recogniser often reads the
// letter as "℃" or "℉", which hold a degree sign of their own, so "23°C" comes out as "23°℃". Such a pair
// becomes "°C" ("°F"); a "℃" on its own stays.
QString foldDoubledDegreeSigns(const QString &line);

// The recogniser's symbols from the bytes of charset.txt: UTF-8, one symbol per non-empty line, "\n" or
// "\r\n" line ends, nothing trimmed (a line holding one blank is the blank symbol).
QStringList parseCharset(const QByteArray &data);

} // namespace ocr_pipeline
