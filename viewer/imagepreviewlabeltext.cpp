// Recognised text on the image canvas: per-character boxes, hit tests, selection, copy and the box flash.

#include "viewer/imagepreviewlabel.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns recognised lines into a flat list of character boxes in image pixels, built on demand and
// cached. Hit tests map the pointer back into image pixels and return an index into that list, and
// the selection is a pair of such indices, both inclusive and in either order, with -1 for none.
// New lines therefore reset both the cache and the selection. Painting maps the boxes forward
// again, so highlights follow the image.
const QColor kSelectionFill(124, 176, 244, 92);
// Has to stay equal to the divisor that paintTextOverlays uses for the fade.
constexpr int kFlashTicks = 10;
// Half the height band, in image pixels, within which a pointer beside a line selects to its end.
constexpr double kLineEndBand = 8.0;

QRectF enlarged(const QRectF &rect, double margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

double distanceToCentre(const QPointF &point, const QRectF &rect)
{
    const QPointF d = point - rect.center();
    return std::hypot(d.x(), d.y());
}

} // namespace

// Replaces all lines. The old selection must go with them, as its indices would point at unrelated
// characters.
void ImagePreviewLabel::setOcrLines(const QVector<OcrLine> &lines)
{
    m_ocrLines = lines;
    m_characterBoxesValid = false;
    m_selectionAnchor = -1;
    m_selectionCursor = -1;
    m_selecting = false;
    update();
}

// A const getter that refills the cache when the lines or the canvas font have changed. The
// returned reference holds the current contents only until the next rebuild, so indices and
// references should not be kept across a change of lines.
const QVector<ImagePreviewLabel::CharacterBox> &ImagePreviewLabel::characterBoxes() const
{
    if (m_characterBoxesValid && font() == m_characterBoxFont)
        return m_characterBoxes;

    m_characterBoxes.clear();
    m_characterBoxFont = font();
    const QRect imageRect = m_image.rect();
    for (int j = 0; j < m_ocrLines.size(); ++j) {
        const OcrLine &line = m_ocrLines.at(j);
        const QRect box = line.box.intersected(imageRect);
        // Skipped lines leave no boxes, but lineIndex still counts positions in m_ocrLines, so its
        // values may have gaps.
        if (line.text.isEmpty() || box.width() <= 0 || box.height() <= 0)
            continue;

        // The measuring font only sets the proportions between clusters; the boxes fill the line box.
        QFont measuring = m_characterBoxFont;
        // A box 50 px high is measured with a 39 px font; the limits keep extreme boxes within 8
        // to 128.
        measuring.setPixelSize(std::clamp(qRound(box.height() * 0.78), 8, 128));
        const QFontMetricsF metrics(measuring);

        struct Cluster {
            int start;
            QString text;
            double advance;
        };
        QVector<Cluster> clusters;
        double sum = 0.0;
        // Splitting at grapheme boundaries keeps a letter and its combining marks, or a composed
        // emoji, in one box that can only be selected whole.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.text);
        int start = 0;
        while (finder.toNextBoundary() != -1) {
            const int end = finder.position();
            if (end <= start)
                continue;
            const QString text = line.text.mid(start, end - start);
            // The floor gives clusters without an advance a sliver of width and keeps the sum
            // above zero for the division below.
            const double advance = std::max(metrics.horizontalAdvance(text), 0.01);
            clusters.append({start, text, advance});
            sum += advance;
            start = end;
        }

        // A text the program painted itself (a translation) is selected where each cluster was painted.
        if (line.paintedClusters.size() == clusters.size()) {
            for (int c = 0; c < clusters.size(); ++c)
                m_characterBoxes.append({j, clusters.at(c).start, line.paintedClusters.at(c), clusters.at(c).text});
            continue;
        }

        double x = box.left();
        const double right = box.left() + double(box.width());
        for (int c = 0; c < clusters.size(); ++c) {
            const Cluster &cluster = clusters.at(c);
            // Advances of 10, 30 and 10 in a 100 px box give widths of 20, 60 and 20. The last
            // cluster takes what is left, so rounding never leaves a gap at the right edge.
            const double w = c + 1 == clusters.size() ? right - x : cluster.advance * box.width() / sum;
            m_characterBoxes.append({j, cluster.start, QRectF(x, box.top(), w, box.height()), cluster.text});
            x += w;
        }
    }
    m_characterBoxesValid = true;
    return m_characterBoxes;
}

// Takes a widget position and returns an index into characterBoxes. Strict accepts only a hit on a
// character; otherwise a line end or the nearest character is returned, and -1 only if there are
// no boxes or the transform cannot be inverted.
int ImagePreviewLabel::characterIndexAt(const QPointF &pos, bool strict) const
{
    bool invertible = false;
    const QTransform inverse = imageToDisplayTransform().inverted(&invertible);
    if (!invertible)
        return -1;
    const QVector<CharacterBox> &boxes = characterBoxes();
    if (boxes.isEmpty())
        return -1;
    const QPointF p = inverse.map(pos);
    // Two display pixels expressed in image pixels: at scale 0.5 that is 4. The lower bound
    // prevents a division by zero.
    const double tolerance = 2.0 / std::max(currentScale(), 0.001);

    if (strict) {
        for (int i = 0; i < boxes.size(); ++i) {
            if (enlarged(boxes.at(i).rect, tolerance).contains(p))
                return i;
        }
        return -1;
    }

    // Beside a horizontal line (left or right of it, within its height band): that line's start or end.
    int runStart = 0;
    QRectF runUnion;
    for (int i = 0; i < boxes.size(); ++i) {
        // The union grows over neighbouring boxes with the same lineIndex and starts afresh at
        // runStart for the next line.
        runUnion = i == runStart ? boxes.at(i).rect : runUnion.united(boxes.at(i).rect);
        const bool runEnds = i + 1 == boxes.size() || boxes.at(i + 1).lineIndex != boxes.at(i).lineIndex;
        if (!runEnds)
            continue;
        // Only lines at least twice as wide as high count as horizontal: 200 x 40 does, 60 x 40
        // does not. Where bands overlap, the earlier line wins.
        if (runUnion.width() > 0 && runUnion.height() > 0 && runUnion.width() >= 2 * runUnion.height()
            && p.y() >= runUnion.top() - kLineEndBand && p.y() <= runUnion.bottom() + kLineEndBand) {
            if (p.x() <= runUnion.left())
                return runStart;
            if (p.x() >= runUnion.right())
                return i;
        }
        runStart = i + 1;
    }

    // Anywhere else: the character under the pointer, else the nearest one (the first wins ties).
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < boxes.size(); ++i) {
        const QRectF &rect = boxes.at(i).rect;
        if (enlarged(rect, tolerance).contains(p))
            return i;
        const double distance = distanceToCentre(p, rect);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// Both ends are inclusive, may come in either order and are clamped to the list. With lines "ab"
// and "cd", the range 1 to 2 gives "b", a line break and "c".
QString ImagePreviewLabel::textFromRange(int first, int last) const
{
    const QVector<CharacterBox> &boxes = characterBoxes();
    if (boxes.isEmpty())
        return QString();
    const int count = boxes.size();
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, 0, count - 1);
    const int lo = std::min(first, last);
    const int hi = std::max(first, last);
    QString text;
    for (int i = lo; i <= hi; ++i) {
        text += boxes.at(i).text;
        if (i < hi && boxes.at(i).lineIndex >= 0 && boxes.at(i).lineIndex != boxes.at(i + 1).lineIndex)
            text += QLatin1Char('\n');
    }
    return text;
}

// Equal anchor and cursor count as a selection of one character, since both ends are inclusive.
bool ImagePreviewLabel::hasTextSelection() const
{
    return m_selectionAnchor >= 0 && m_selectionCursor >= 0 && !m_ocrLines.isEmpty();
}

QString ImagePreviewLabel::selectedText() const
{
    if (!hasTextSelection())
        return QString();
    const int count = characterBoxes().size();
    const int lo = std::min(m_selectionAnchor, m_selectionCursor);
    // Only the upper end is clamped. A selection lying wholly past the list then gives lo > hi and
    // an empty text, where textFromRange alone would clamp it to the last character.
    const int hi = std::min(std::max(m_selectionAnchor, m_selectionCursor), count - 1);
    if (lo > hi)
        return QString();
    return textFromRange(lo, hi);
}

void ImagePreviewLabel::copySelectedText() const
{
    const QString text = selectedText();
    // An empty result leaves the clipboard as it is.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void ImagePreviewLabel::selectAllText()
{
    const int count = characterBoxes().size();
    m_selectionAnchor = count > 0 ? 0 : -1;
    m_selectionCursor = count > 0 ? count - 1 : -1;
    m_selecting = false;
    update();
}

// Does not schedule a repaint, unlike selectAllText; a caller that needs the highlight gone at
// once has to call update().
void ImagePreviewLabel::clearSelection()
{
    m_selectionAnchor = -1;
    m_selectionCursor = -1;
    m_selecting = false;
}

void ImagePreviewLabel::flashOcrLines()
{
    if (m_ocrLines.isEmpty())
        return;
    // Calling this during a flash starts the fade again from full strength.
    m_flashTicks = 0;
    m_flashTimer->start();
    update();
}

bool ImagePreviewLabel::isFlashing() const
{
    return m_flashTimer->isActive();
}

void ImagePreviewLabel::flashTick()
{
    const int tick = m_flashTicks;
    m_flashTicks = tick + 1;
    if (tick >= kFlashTicks - 1) // ten ticks: the paints in between use 0 ... 9
        m_flashTimer->stop();
    // The tenth tick stops the timer before this last update, so the final paint draws no boxes
    // and clears the flash.
    update();
}

void ImagePreviewLabel::paintTextOverlays(QPainter &painter)
{
    if (m_flashTimer->isActive() && !m_ocrLines.isEmpty()) {
        // Runs from 1.0 at tick 0 to 0.1 at tick 9. At tick 5 it is 0.5, giving alpha 105 for the
        // outline and 17 for the fill.
        const double fade = 1.0 - m_flashTicks / 10.0;
        QPen pen(QColor(79, 147, 255, int(fade * 210)), 1.25);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::BevelJoin);
        painter.setPen(pen);
        painter.setBrush(QColor(79, 147, 255, int(fade * 34)));
        for (const OcrLine &line : qAsConst(m_ocrLines)) {
            // Boxes are mapped first and drawn in widget coordinates, so the outline keeps its
            // thickness at any zoom.
            const QRectF rect = displayRectForImageRect(line.box).adjusted(-1, -1, 1, 1);
            if (rect.width() > 0 && rect.height() > 0)
                painter.drawRoundedRect(rect, 2, 2);
        }
    }

    if (!hasTextSelection())
        return;
    const QVector<CharacterBox> &boxes = characterBoxes();
    const int lo = std::min(m_selectionAnchor, m_selectionCursor);
    const int hi = std::min(std::max(m_selectionAnchor, m_selectionCursor), int(boxes.size()) - 1);
    if (lo > hi)
        return;
    // One rectangle per selected run of a line, with a one-image-pixel margin, so the highlight follows
    // rotation and zoom. A painted translation may wrap inside its box: each of its rows is a run of its own.
    const auto sameRun = [&boxes](int a, int b) {
        const QRectF &first = boxes.at(a).rect;
        const QRectF &second = boxes.at(b).rect;
        // Rows of a wrapped text lie at least a line height (4 px and more) apart.
        return boxes.at(a).lineIndex == boxes.at(b).lineIndex && std::abs(first.top() - second.top()) < 0.5
            && std::abs(first.bottom() - second.bottom()) < 0.5;
    };
    // All runs go into one path that is filled once, so the translucent colour does not darken
    // where rectangles overlap.
    QPainterPath path;
    QRectF run;
    for (int i = lo; i <= hi; ++i) {
        // A new run starts at the first selected box or where the row changes; otherwise the box
        // extends the current run.
        run = i == lo || !sameRun(i - 1, i) ? boxes.at(i).rect : run.united(boxes.at(i).rect);
        const bool runEnds = i == hi || !sameRun(i, i + 1);
        if (runEnds && run.width() > 0 && run.height() > 0)
            path.addRect(run.adjusted(-1, -1, 1, 1));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSelectionFill);
    // Mapping the path instead of the painter keeps rotation exact, as a rotated rectangle stays a
    // polygon and is not widened to its bounds.
    QPainterPath mapped = imageToDisplayTransform().map(path);
    mapped.setFillRule(Qt::WindingFill); // margins of neighbouring lines may overlap
    painter.drawPath(mapped);
}
