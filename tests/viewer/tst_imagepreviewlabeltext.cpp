// Recognised text on the image canvas: character boxes, hit tests, selection, copy and the box flash.

#include "canvastesthelpers.h"

#include "viewer/imagepreviewlabel.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>

using namespace canvas_test;

namespace {

// Takes the image first and the size second, then hands them to CanvasFixture in the opposite
// order. The tests rely on the fixture's label member for everything they drive.
struct Canvas : CanvasFixture {
    Canvas(const QImage &image, const QSize &size)
        : CanvasFixture(size, image)
    {
    }
};

// A white page with the lines' texts written into it; each line's box is fitted to its drawn text, as a
// recogniser would report it, so grabs look like recognised text.
QImage page(const QSize &size, QVector<OcrLine> &lines)
{
    // A QImage built from a size and a format starts with undefined pixels, so the white fill must
    // come before any drawing.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(30, 30, 30));
    // The lines are taken by reference because the fitted width is written back to the caller's
    // vector. Position and height stay as given.
    for (OcrLine &line : lines) {
        QFont font = painter.font();
        // The text takes 70 percent of the box height, cut to a whole number and never below 8
        // pixels: a 44 px box gives 30.8, so 30.
        font.setPixelSize(qMax(8, int(line.box.height() * 0.7)));
        painter.setFont(font);
        // The width is set before drawing so that the text is laid out in the same box the caller
        // later passes to the label.
        line.box.setWidth(QFontMetrics(font).horizontalAdvance(line.text));
        painter.drawText(line.box, Qt::AlignLeft | Qt::AlignVCenter, line.text);
    }
    return image;
}

// Character indices run on across the lines, and most expectations below depend on it: "abcdefgh"
// is 0 to 7, "ijklmn" 8 to 13 and "opqr" 14 to 17. The 60 px gaps between the boxes give the tests
// points that belong to no line.
QVector<OcrLine> threeLines()
{
    return {OcrLine{QRect(100, 100, 400, 40), QStringLiteral("abcdefgh"), 0.f},
            OcrLine{QRect(100, 200, 300, 40), QStringLiteral("ijklmn"), 0.f},
            OcrLine{QRect(100, 300, 200, 40), QStringLiteral("opqr"), 0.f}};
}

// Source-over mixing onto an opaque colour. White under (124, 176, 244, 92) has a = 92/255, about
// 0.36, so red becomes 255 - 131 x 0.36, about 208, and the result is about (208, 227, 251).
QColor blended(const QColor &under, const QColor &over)
{
    const double a = over.alphaF();
    return QColor::fromRgbF(under.redF() * (1 - a) + over.redF() * a, under.greenF() * (1 - a) + over.greenF() * a,
                            under.blueF() * (1 - a) + over.blueF() * a);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own canvas, so lines, selection, zoom and flash
// state do not carry over between them.
class TestImagePreviewLabelText : public QObject
{
    Q_OBJECT

private slots:
    void boxesTileEachLine_data();
    void boxesTileEachLine();
    void widthsFollowTheAdvances();
    void graphemeClusters_data();
    void graphemeClusters();
    void linesOutsideOrEmptyGiveNoBoxes();
    void boxesFollowNewLinesAndFont();
    void strictHitTest_data();
    void strictHitTest();
    void nearestHitTest_data();
    void nearestHitTest();
    void hitTestFollowsRotation();
    void textFromRange_data();
    void textFromRange();
    void selectionAndCopy();
    void selectAllWithoutText();
    void selectionPaint();
    void paintedTextIsSelectedWhereItIsPainted();
    void flash();
    void grabs();
};

void TestImagePreviewLabelText::boxesTileEachLine_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRectF>("clipped");

    QTest::newRow("inside the image") << QRect(100, 100, 400, 40) << "Hello, world" << QRectF(100, 100, 400, 40);
    // The box spans x 800 to 1200 in an image 1000 wide, so 200 px remain for the characters to
    // share.
    QTest::newRow("clipped on the right") << QRect(800, 50, 400, 30) << "overflowing" << QRectF(800, 50, 200, 30);
    // The box spans x -20 to 100 and y -10 to 30. Cutting it at zero leaves 100 x 30, and all six
    // letters must fit in that rest instead of the first ones being lost.
    QTest::newRow("clipped at the top left") << QRect(-20, -10, 120, 40) << "corner" << QRectF(0, 0, 100, 30);
    QTest::newRow("mixed scripts") << QRect(10, 300, 500, 48) << QString::fromUtf8("中文 text 混排") << QRectF(10, 300, 500, 48);
}

void TestImagePreviewLabelText::boxesTileEachLine()
{
    QFETCH(QRect, box);
    QFETCH(QString, text);
    QFETCH(QRectF, clipped);

    // Image and widget have the same size, so the image is shown 1:1. Many tests below use this to
    // treat widget and image coordinates as equal.
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.setOcrLines({OcrLine{box, text, 0.5f}});
    const QVector<ImagePreviewLabel::CharacterBox> boxes = canvas.label.characterBoxes();
    QCOMPARE(boxes.size(), text.size()); // one box per cluster; these texts have single-unit clusters
    // x carries the right edge of the previous box. Comparing it with the next left edge proves
    // that there are neither gaps nor overlaps, starting from the clipped left edge.
    double x = clipped.left();
    for (int i = 0; i < boxes.size(); ++i) {
        const ImagePreviewLabel::CharacterBox &b = boxes.at(i);
        QCOMPARE(b.lineIndex, 0);
        QCOMPARE(b.textPosition, i);
        QCOMPARE(b.text, text.mid(i, 1));
        QVERIFY(qAbs(b.rect.left() - x) < 1e-9);
        QVERIFY(b.rect.width() > 0);
        QCOMPARE(b.rect.top(), clipped.top());
        QCOMPARE(b.rect.height(), clipped.height());
        x = b.rect.right();
    }
    // With the boxes already shown to be contiguous, reaching the clipped right edge here proves
    // that they fill the whole visible width.
    QCOMPARE(boxes.last().rect.left() + boxes.last().rect.width(), clipped.left() + clipped.width());
}

void TestImagePreviewLabelText::widthsFollowTheAdvances()
{
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    // Four equal clusters over 100 px: 25 each.
    canvas.label.setOcrLines({OcrLine{QRect(0, 0, 100, 20), QStringLiteral("aaaa"), 0.f}});
    for (const ImagePreviewLabel::CharacterBox &b : canvas.label.characterBoxes())
        QVERIFY2(qAbs(b.rect.width() - 25) < 1e-9, qPrintable(QString::number(b.rect.width())));

    // Two clusters share the line in proportion to their advances in the measuring font: a 20 px line is
    // measured at pixel size round(20 x 0.78) = 16.
    canvas.label.setOcrLines({OcrLine{QRect(0, 0, 100, 20), QStringLiteral("iW"), 0.f}});
    // Starts from the label's own font so that family and style match what the label measures
    // with; just the pixel size is replaced.
    QFont measuring = canvas.label.font();
    measuring.setPixelSize(16);
    const QFontMetricsF metrics(measuring);
    const double i = metrics.horizontalAdvance(QStringLiteral("i"));
    const double w = metrics.horizontalAdvance(QStringLiteral("W"));
    const QVector<ImagePreviewLabel::CharacterBox> boxes = canvas.label.characterBoxes();
    QCOMPARE(boxes.size(), 2);
    // The share is the cluster's advance over the sum of both. With advances of 4 and 16, for
    // example, the 100 px would split into 20 and 80.
    QVERIFY(qAbs(boxes.at(0).rect.width() - 100 * i / (i + w)) < 1e-6);
    QVERIFY(qAbs(boxes.at(1).rect.width() - 100 * w / (i + w)) < 1e-6);
    // Guards against an equal split, which the two checks above would accept if the font gave both
    // letters the same advance.
    QVERIFY(boxes.at(0).rect.width() < boxes.at(1).rect.width());
}

void TestImagePreviewLabelText::graphemeClusters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("clusters");
    // Positions are offsets in UTF-16 units into the line's text, not cluster numbers, so they
    // skip ahead after a cluster of more than one unit.
    QTest::addColumn<QList<int>>("positions");

    // The letter and its combining accent take units 0 and 1 but form one cluster, which puts "x"
    // at position 2.
    QTest::newRow("combining accent") << QString::fromUtf8("e\xcc\x81x") << QStringList({QString::fromUtf8("e\xcc\x81"), "x"})
                                      << QList<int>({0, 2});
    // The emoji takes two UTF-16 units, so "b" is at 3. The literal is split before "b" because b
    // is a hex digit and would otherwise be read as part of the \x80 escape.
    QTest::newRow("surrogate pair") << QString::fromUtf8("a\xf0\x9f\x98\x80" "b")
                                    << QStringList({"a", QString::fromUtf8("\xf0\x9f\x98\x80"), "b"}) << QList<int>({0, 1, 3});
    QTest::newRow("hangul syllables") << QString::fromUtf8("한글") << QStringList({QString::fromUtf8("한"), QString::fromUtf8("글")})
                                      << QList<int>({0, 1});
}

void TestImagePreviewLabelText::graphemeClusters()
{
    QFETCH(QString, text);
    QFETCH(QStringList, clusters);
    QFETCH(QList<int>, positions);
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.setOcrLines({OcrLine{QRect(0, 0, 300, 30), text, 0.f}});
    const QVector<ImagePreviewLabel::CharacterBox> boxes = canvas.label.characterBoxes();
    // A failed QCOMPARE leaves the function, so the loop below never indexes past the shorter of
    // the two lists.
    QCOMPARE(boxes.size(), clusters.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes.at(i).text, clusters.at(i));
        QCOMPARE(boxes.at(i).textPosition, positions.at(i));
    }
}

void TestImagePreviewLabelText::linesOutsideOrEmptyGiveNoBoxes()
{
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    // Three lines that must yield nothing, for different reasons: x 1200 lies beyond the 1000 px
    // image, the text is empty, or the box has zero width. The valid line comes last to show that
    // the others do not stop the processing.
    canvas.label.setOcrLines({OcrLine{QRect(1200, 100, 100, 30), QStringLiteral("outside"), 0.f},
                              OcrLine{QRect(10, 10, 100, 30), QString(), 0.f},
                              OcrLine{QRect(10, 10, 0, 30), QStringLiteral("flat"), 0.f},
                              OcrLine{QRect(10, 60, 100, 30), QStringLiteral("ok"), 0.f}});
    const QVector<ImagePreviewLabel::CharacterBox> boxes = canvas.label.characterBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).lineIndex, 3); // line indices keep the position in the vector
    // The point lies inside the box of the "outside" line, so a hit here would mean that the
    // unclipped box was used.
    QCOMPARE(canvas.label.characterIndexAt(QPointF(1250, 110), true), -1);
}

void TestImagePreviewLabelText::boxesFollowNewLinesAndFont()
{
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.setOcrLines({OcrLine{QRect(0, 0, 200, 20), QStringLiteral("ab"), 0.f}});
    // The boxes are read before the lines are replaced, so a result kept from the first text would
    // show up as a wrong count below.
    QCOMPARE(canvas.label.characterBoxes().size(), 2);
    canvas.label.setOcrLines({OcrLine{QRect(0, 0, 200, 20), QStringLiteral("abc"), 0.f}});
    QCOMPARE(canvas.label.characterBoxes().size(), 3);

    // A font change rebuilds the cache; the boxes still fill the line.
    QFont font = canvas.label.font();
    // pixelSize() is -1 for a font set in points, hence the fixed fallback of 21. Either way the
    // size differs from the current one.
    font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 7 : 21);
    font.setItalic(true);
    canvas.label.setFont(font);
    const QVector<ImagePreviewLabel::CharacterBox> boxes = canvas.label.characterBoxes();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.last().rect.right(), 200.0);

    // A new image drops the lines.
    canvas.label.setImage(solid(1000, 500, Qt::white));
    QVERIFY(canvas.label.characterBoxes().isEmpty());
}

void TestImagePreviewLabelText::strictHitTest_data()
{
    QTest::addColumn<double>("scale"); // 0 = fit (1:1 here)
    QTest::addColumn<QPointF>("imagePoint");
    QTest::addColumn<int>("expected");

    // Line 1 "abcdefgh" spans x 100..500, y 100..140 in image pixels.
    QTest::newRow("inside the first box") << 0.0 << QPointF(101, 120) << 0;
    QTest::newRow("inside the last box") << 0.0 << QPointF(499, 139) << 7;
    // 98.5 is 1.5 widget pixels left of the box at 1:1, inside the tolerance of two.
    QTest::newRow("within two widget pixels left") << 0.0 << QPointF(98.5, 120) << 0;
    QTest::newRow("three widget pixels left") << 0.0 << QPointF(97, 120) << -1;
    // 96.5 is 3.5 image pixels left of the box, which is 1.75 widget pixels at half scale. The
    // same point would miss at 1:1, so this row shows that the tolerance is measured on the
    // widget.
    QTest::newRow("two widget pixels at half scale are four image pixels") << 0.5 << QPointF(96.5, 120) << 0;
    QTest::newRow("between the lines") << 0.0 << QPointF(300, 170) << -1;
    QTest::newRow("second line") << 0.0 << QPointF(101, 210) << 8;
}

void TestImagePreviewLabelText::strictHitTest()
{
    QFETCH(double, scale);
    QFETCH(QPointF, imagePoint);
    QFETCH(int, expected);
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.setOcrLines(threeLines());
    if (scale > 0)
        canvas.label.setCustomScale(scale, QPointF(500, 250));
    // The transform is read after the scale is set; an earlier one would map the image point to
    // the wrong place on the widget.
    const QPointF widgetPoint = canvas.label.imageToDisplayTransform().map(imagePoint);
    QCOMPARE(canvas.label.characterIndexAt(widgetPoint, true), expected);
}

void TestImagePreviewLabelText::nearestHitTest_data()
{
    QTest::addColumn<QVector<OcrLine>>("lines");
    QTest::addColumn<QPointF>("imagePoint");
    QTest::addColumn<int>("expected");

    const QVector<OcrLine> lines = threeLines();
    QTest::newRow("five pixels left of a wide line") << lines << QPointF(95, 120) << 0;
    QTest::newRow("right of a wide line") << lines << QPointF(700, 215) << 13;
    QTest::newRow("within the 8 pixel band above") << lines << QPointF(50, 193) << 8;
    QTest::newRow("outside the band snaps to the nearest") << lines << QPointF(50, 180) << 8;
    QTest::newRow("far below every line") << lines << QPointF(290, 490) << 17;
    QTest::newRow("on a character") << lines << QPointF(130, 310) << 14;
    // At 40 x 200 this box is taller than wide. The points lie 80 px to its left and 260 px to its
    // right, and must still resolve to the first and last characters.
    const QVector<OcrLine> narrow = {OcrLine{QRect(100, 100, 40, 200), QStringLiteral("abcd"), 0.f}};
    QTest::newRow("a tall line has no line-end rule") << narrow << QPointF(20, 110) << 0;
    QTest::newRow("a tall line, nearest from the right") << narrow << QPointF(400, 290) << 3;
}

void TestImagePreviewLabelText::nearestHitTest()
{
    QFETCH(QVector<OcrLine>, lines);
    QFETCH(QPointF, imagePoint);
    QFETCH(int, expected);
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.setOcrLines(lines);
    QCOMPARE(canvas.label.characterIndexAt(imagePoint, false), expected); // 1:1 at the origin
}

void TestImagePreviewLabelText::hitTestFollowsRotation()
{
    // The widget is square so that the image, 500 x 1000 once turned, still fits without being
    // scaled down.
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 1000));
    canvas.label.setOcrLines(threeLines());
    canvas.label.rotateRight();
    const QTransform toWidget = canvas.label.imageToDisplayTransform();
    QCOMPARE(canvas.label.characterIndexAt(toWidget.map(QPointF(110, 120)), true), 0);
    QCOMPARE(canvas.label.characterIndexAt(toWidget.map(QPointF(490, 120)), true), 7);
    QCOMPARE(canvas.label.characterIndexAt(toWidget.map(QPointF(110, 170)), true), -1);
    // No image, no hit.
    ImagePreviewLabel empty;
    QCOMPARE(empty.characterIndexAt(QPointF(10, 10), false), -1);
}

void TestImagePreviewLabelText::textFromRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("text");

    QTest::newRow("one line") << 1 << 3 << "bcd";
    // Neighbouring indices on different lines: the line break is added between the lines and has
    // no index of its own.
    QTest::newRow("last of line 1 to first of line 2") << 7 << 8 << "h\ni";
    QTest::newRow("reversed") << 8 << 7 << "h\ni";
    // Index 6 is "g" and 15 is "p", so the middle line is taken whole and the outer two in part.
    QTest::newRow("three lines") << 6 << 15 << "gh\nijklmn\nop";
    // Both ends are pulled into the valid range, here 0 to 17, instead of giving an empty string.
    QTest::newRow("clamped") << -5 << 100 << "abcdefgh\nijklmn\nopqr";
    QTest::newRow("a single box") << 17 << 17 << "r";
}

void TestImagePreviewLabelText::textFromRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, text);
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.setOcrLines(threeLines());
    QCOMPARE(canvas.label.textFromRange(first, last), text);
}

void TestImagePreviewLabelText::selectionAndCopy()
{
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text is put in first, so a copy that wrongly clears the clipboard can be told from
    // one that leaves it alone.
    clipboard->setText(QStringLiteral("before"));

    canvas.label.copySelectedText(); // nothing selected: the clipboard stays
    QCOMPARE(clipboard->text(), QStringLiteral("before"));

    canvas.label.setOcrLines(threeLines());
    QVERIFY(!canvas.label.hasTextSelection());
    // Drag from the last character of line 1 to the first of line 2.
    const QTransform toWidget = canvas.label.imageToDisplayTransform();
    // The drag goes left and down, from "h" (7) to "i" (8). In reading order it moves forward by
    // one character, so a selection based on x alone would give a different text.
    press(&canvas.label, toWidget.map(QPointF(495, 120)).toPoint());
    drag(&canvas.label, toWidget.map(QPointF(105, 220)).toPoint());
    release(&canvas.label, toWidget.map(QPointF(105, 220)).toPoint());
    QCOMPARE(canvas.label.selectedText(), QStringLiteral("h\ni"));
    canvas.label.copySelectedText();
    QCOMPARE(clipboard->text(), QStringLiteral("h\ni"));

    // New lines clear the selection.
    canvas.label.setOcrLines(threeLines());
    QVERIFY(!canvas.label.hasTextSelection());
    QVERIFY(canvas.label.selectedText().isEmpty());

    canvas.label.selectAllText();
    QCOMPARE(canvas.label.selectedText(), QStringLiteral("abcdefgh\nijklmn\nopqr"));
    canvas.label.clearSelection();
    QVERIFY(!canvas.label.hasTextSelection());
}

void TestImagePreviewLabelText::selectAllWithoutText()
{
    Canvas canvas(solid(400, 300, Qt::white), QSize(400, 300));
    canvas.label.selectAllText();
    // -1 at both ends is the state without a selection. Selecting all with no boxes must not leave
    // a range such as 0 to -1.
    QCOMPARE(canvas.label.selectionAnchor(), -1);
    QCOMPARE(canvas.label.selectionCursor(), -1);
    const QImage grab = canvas.label.grab().toImage();
    QCOMPARE(grab.pixelColor(200, 150), QColor(Qt::white)); // no highlight
}

void TestImagePreviewLabelText::selectionPaint()
{
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.setOcrLines(threeLines());
    canvas.label.selectAllText();
    // The colours are compared with a tolerance of 2 per channel, because the painter and this
    // floating-point mix can round differently.
    const QColor selected = blended(Qt::white, QColor(124, 176, 244, 92));
    QImage grab = canvas.label.grab().toImage();
    QVERIFY2(near(grab.pixelColor(300, 120), selected, 2), describe(grab.pixelColor(300, 120), selected).constData());
    // The one-image-pixel margin is highlighted, the gap between lines is not.
    QVERIFY(near(grab.pixelColor(99, 99), selected, 2));
    QCOMPARE(grab.pixelColor(300, 170), QColor(Qt::white));

    // Highlight follows zoom: at 2x the margin is two widget pixels.
    canvas.label.setCustomScale(2, QPointF(0, 0));
    grab = canvas.label.grab().toImage();
    const QPointF corner = canvas.label.imageToDisplayTransform().map(QPointF(100, 100));
    const QPoint c = corner.toPoint();
    // The margin covers the two pixels before the corner, so an offset of 2 is the outermost
    // highlighted pixel and 3 is already page white.
    QVERIFY(near(grab.pixelColor(c - QPoint(2, 2)), selected, 2));
    QCOMPARE(grab.pixelColor(c - QPoint(3, 3)), QColor(Qt::white));

    // ... and rotation.
    canvas.label.rotateRight();
    grab = canvas.label.grab().toImage();
    // The transform is read again after the turn, so the same image point is followed to its new
    // place on the widget.
    const QPoint inLine = canvas.label.imageToDisplayTransform().map(QPointF(300, 120)).toPoint();
    QVERIFY(near(grab.pixelColor(inLine), selected, 2));
}

void TestImagePreviewLabelText::paintedTextIsSelectedWhereItIsPainted()
{
    // A translation painted into a wide box, narrower than it and wrapped onto two rows: "ab " above "cd".
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    OcrLine line{QRect(100, 100, 600, 80), QStringLiteral("ab cd"), 0.f};
    // One rectangle per cluster of "ab cd", in text order and including the 12 px space. The first
    // row ends at x 172 and the second at 160, and both stop well short of the line box, which
    // reaches 700.
    line.paintedClusters = {QRectF(100, 100, 30, 40), QRectF(130, 100, 30, 40), QRectF(160, 100, 12, 40),
                            QRectF(100, 140, 30, 40), QRectF(130, 140, 30, 40)};
    canvas.label.setOcrLines({line});
    const QVector<ImagePreviewLabel::CharacterBox> &boxes = canvas.label.characterBoxes();
    QCOMPARE(boxes.size(), 5);
    for (int i = 0; i < boxes.size(); ++i)
        QCOMPARE(boxes.at(i).rect, line.paintedClusters.at(i));
    QCOMPARE(canvas.label.characterIndexAt(QPointF(145, 160), true), 4); // "d", below "b"
    QCOMPARE(canvas.label.characterIndexAt(QPointF(400, 120), true), -1); // the box beyond the painted text

    canvas.label.selectAllText();
    QCOMPARE(canvas.label.selectedText(), QStringLiteral("ab cd")); // one line: the wrap adds no line break
    // Each row is highlighted on its own: not the corner right of "cd" under the space.
    const QColor selected = blended(Qt::white, QColor(124, 176, 244, 92));
    const QImage grab = canvas.label.grab().toImage();
    QVERIFY(near(grab.pixelColor(165, 120), selected, 2));
    QVERIFY(near(grab.pixelColor(115, 160), selected, 2));
    // x 167 lies under the space (160 to 172) but beyond "d", which ends at 160 plus the one-pixel
    // margin. A single rectangle around both rows would colour this pixel.
    QCOMPARE(grab.pixelColor(167, 165), QColor(Qt::white));
    QCOMPARE(grab.pixelColor(400, 120), QColor(Qt::white));
}

void TestImagePreviewLabelText::flash()
{
    Canvas canvas(solid(1000, 500, Qt::white), QSize(1000, 500));
    canvas.label.flashOcrLines(); // no lines: nothing
    QVERIFY(!canvas.label.isFlashing());

    canvas.label.setOcrLines(threeLines());
    QElapsedTimer clock;
    // Started before the flash, so the measured time cannot be shorter than the flash itself.
    clock.start();
    canvas.label.flashOcrLines();
    QVERIFY(canvas.label.isFlashing());
    // No events have been processed since the start, so no tick can have been counted yet.
    QCOMPARE(canvas.label.flashTicks(), 0);
    // The outline sits one pixel outside the line box; the fill tints the inside.
    QImage grab = canvas.label.grab().toImage();
    QVERIFY(grab.pixelColor(99, 120) != QColor(Qt::white));
    // The alpha of 34/255 is about 0.13, which turns white into about (232, 241, 255). The tint is
    // faint, so the comparison needs the narrow tolerance.
    const QColor tint = blended(Qt::white, QColor(79, 147, 255, 34));
    QVERIFY2(near(grab.pixelColor(300, 120), tint, 2), describe(grab.pixelColor(300, 120), tint).constData());

    // The macro keeps processing events while it waits, which lets the flash advance. The 10
    // seconds are an upper limit for slow machines, not the expected duration.
    QTRY_VERIFY_WITH_TIMEOUT(!canvas.label.isFlashing(), 10000);
    QCOMPARE(canvas.label.flashTicks(), 10);
    // Just a lower bound is checked, since a busy machine may stretch the flash. Ten ticks in at
    // least 780 ms means 78 ms or more per tick on average.
    QVERIFY(clock.elapsed() >= 780);
    grab = canvas.label.grab().toImage();
    QCOMPARE(grab.pixelColor(99, 120), QColor(Qt::white));
    QCOMPARE(grab.pixelColor(300, 120), QColor(Qt::white));

    // Setting lines does not touch a running flash; it can be restarted.
    canvas.label.flashOcrLines();
    // Unlike the selection, which new lines clear, the flash has to survive this call.
    canvas.label.setOcrLines(threeLines());
    QVERIFY(canvas.label.isFlashing());
}

void TestImagePreviewLabelText::grabs()
{
    // The widths given here are placeholders: page() replaces them with the width of the drawn
    // text.
    QVector<OcrLine> lines = {OcrLine{QRect(60, 60, 420, 44), QStringLiteral("Recognised text line"), 0.f},
                                    OcrLine{QRect(60, 130, 380, 44), QStringLiteral("Second line of text"), 0.f},
                                    OcrLine{QRect(60, 200, 300, 44), QString::fromUtf8("第三行文字"), 0.f}};
    // page() must run before setOcrLines(), because it changes the lines. Otherwise the boxes
    // would not match the drawn text.
    Canvas canvas(page(QSize(600, 300), lines), QSize(640, 340));
    canvas.label.setOcrLines(lines);
    // Select from "text line" to "Second line".
    const QVector<ImagePreviewLabel::CharacterBox> &boxes = canvas.label.characterBoxes();
    int from = -1;
    for (int i = 0; i < boxes.size(); ++i) {
        // "Recognised " is 11 units long, so position 11 is the "t" of "text line".
        if (boxes.at(i).lineIndex == 0 && boxes.at(i).textPosition == 11)
            from = i;
    }
    // Rules out both -1, not found, and 0, which cannot be right for a position inside the first
    // line.
    QVERIFY(from > 0);
    const QTransform toWidget = canvas.label.imageToDisplayTransform();
    press(&canvas.label, toWidget.map(boxes.at(from).rect.center()).toPoint());
    // The point lies 140 px into the second line. The exact character there depends on the font,
    // which is why the check below compares just the start of the selected text.
    release(&canvas.label, toWidget.map(QPointF(200, 150)).toPoint());
    QVERIFY(canvas.label.selectedText().startsWith(QStringLiteral("text line\nSecond")));
    QVERIFY(saveScreen(canvas.label.grab(), QStringLiteral("canvas-text-selection")));

    canvas.label.flashOcrLines();
    QVERIFY(saveScreen(canvas.label.grab(), QStringLiteral("canvas-text-flash")));
}

QTEST_MAIN(TestImagePreviewLabelText)
#include "tst_imagepreviewlabeltext.moc"
