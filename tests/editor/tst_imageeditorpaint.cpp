// Drawing and flattening: pixel checks on small pictures, on the page and in image().

#include "editortesthelpers.h"

#include "app/viewertheme.h"

#include <QScreen>

#include <cmath>

using namespace editor_test;
using Editor = ImageEditorWidget;
using Element = ImageEditorWidget::Element;

namespace {

bool uniform(const QImage &image, const QRect &rect)
{
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

bool isRed(const QColor &color)
{
    return color.red() > 200 && color.green() < 60 && color.blue() < 60;
}

// Distinct colours along a row of the picture.
int distinctInRow(const QImage &image, int y, int from, int to)
{
    QSet<QRgb> colors;
    for (int x = from; x <= to; ++x)
        colors.insert(image.pixel(x, y));
    return colors.size();
}

Element mosaic(const QRectF &rect, double width)
{
    Element result = element(Editor::Mosaic, rect.topLeft(), rect.bottomRight(), QColor(255, 0, 0), width);
    result.points.clear();
    return result;
}

// An editor filling a shown 500 x 400 window, editing a 600 x 400 photo: what the window shows after the
// repaints so far (partial ones included), and what a full paint of it gives.
struct EditorInWindow
{
    QWidget window;
    Editor *editor = nullptr;

    bool open()
    {
        window.resize(500, 400);
        editor = new Editor(&window);
        editor->resize(500, 400);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        editor->begin(photo(600, 400), QStringLiteral("/tmp/a.png"));
        return true;
    }
    QImage shown()
    {
        QCoreApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage fullPaint() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

class TestImageEditorPaint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void checkerboardCells_data();
    void checkerboardCells();
    void imageKeepsAlpha();
    void imageOfACrop();
    void mosaicBeforeAndAfterARectangle();
    void mosaicBlockCounts_data();
    void mosaicBlockCounts();
    void mosaicHidesTransparentDetail();
    void mosaicPreviewOnThePage();
    void mosaicHidesTextAtEveryImageSize_data();
    void mosaicHidesTextAtEveryImageSize();
    void arrowHead();
    void penDotAndEmptyPen();
    void elementBounds_data();
    void elementBounds();
    void editedTextIsLeftOut();
    void emptyTextBounds();
    void displayCopyRebuiltOnlyWhenNeeded();
    void selectionFrame();
    void partialRepaintsMatchFullPaint();
    void movingWhatLiesUnderAMosaic();
    void mosaicBlocksMoveWithThePicture();
    void screens();

private:
    QTemporaryDir m_dir;
};

void TestImageEditorPaint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

void TestImageEditorPaint::init()
{
    resetTheme();
}

void TestImageEditorPaint::checkerboardCells_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("background");
    QTest::newRow("dark") << "dark" << "#242424";
    QTest::newRow("light") << "light" << "#f5f5f5";
}

void TestImageEditorPaint::checkerboardCells()
{
    QFETCH(QString, mode);
    QFETCH(QString, background);
    viewer_theme::modeStorage() = mode;
    Editor editor;
    showPage(editor, QSize(400, 300));
    QImage clear(64, 64, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    editor.begin(clear, QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    const QImage grab = grabImage(editor);
    const QRect cells = access.imageRect().toAlignedRect();
    const QColor light(QStringLiteral("#f5f5f5")), dark(QStringLiteral("#e3e3e3"));
    const QPoint origin = cells.topLeft();
    QCOMPARE(grab.pixelColor(origin + QPoint(6, 6)), light);
    QCOMPARE(grab.pixelColor(origin + QPoint(18, 6)), dark);
    QCOMPARE(grab.pixelColor(origin + QPoint(6, 18)), dark);
    QCOMPARE(grab.pixelColor(origin + QPoint(18, 18)), light);
    QCOMPARE(grab.pixelColor(origin + QPoint(11, 0)), light);
    QCOMPARE(grab.pixelColor(origin + QPoint(12, 0)), dark);
    QCOMPARE(grab.pixelColor(origin + QPoint(30, 18)), dark);
    QCOMPARE(grab.pixelColor(origin + QPoint(30, 30)), light);
    // Outside the picture: the page background.
    QCOMPARE(grab.pixelColor(origin - QPoint(3, 0)), QColor(background));
    QCOMPARE(grab.pixelColor(2, grab.height() - 3), QColor(background));
    QVERIFY(saveScreen(grab, QStringLiteral("editor_checkerboard_%1").arg(mode)));
}

void TestImageEditorPaint::imageKeepsAlpha()
{
    Editor editor;
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(5, 5, QColor(0, 0, 255, 128));
    editor.begin(picture, QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Rectangle, QPointF(10, 10), QPointF(15, 15), QColor(255, 0, 0), 2)});
    const QImage result = editor.image();
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(result.size(), QSize(20, 20));
    QCOMPARE(result.pixelColor(1, 1).alpha(), 0);
    QVERIFY(qAbs(result.pixelColor(5, 5).alpha() - 128) <= 1);
    QCOMPARE(result.pixelColor(12, 12).alpha(), 0);
    QVERIFY(isRed(result.pixelColor(10, 12)));
    QCOMPARE(result.pixelColor(10, 12).alpha(), 255);
}

void TestImageEditorPaint::imageOfACrop()
{
    Editor editor;
    QImage picture = solid(40, 30, Qt::white);
    picture.setPixelColor(12, 7, Qt::blue);
    editor.begin(picture, QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    access.crop() = QRect(10, 5, 20, 15);
    const QImage result = editor.image();
    QCOMPARE(result.size(), QSize(20, 15));
    QCOMPARE(result.pixelColor(2, 2), QColor(Qt::blue));
    // The source stays untouched by drawing.
    access.setElements({element(Editor::Rectangle, QPointF(0, 0), QPointF(19, 14), Qt::red, 4)});
    editor.image();
    QCOMPARE(access.source().pixelColor(10, 5), QColor(Qt::white));
}

void TestImageEditorPaint::mosaicBeforeAndAfterARectangle()
{
    Editor editor;
    editor.begin(finePattern(32, 32), QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    const Element rectangle = element(Editor::Rectangle, QPointF(4, 4), QPointF(12, 12), QColor(255, 0, 0), 2);
    const Element blocks = mosaic(QRectF(0, 0, 16, 16), 2);

    access.setElements({blocks, rectangle});
    QImage result = editor.image();
    // The mosaic pixelates the picture only: the outline is drawn crisp over it.
    QVERIFY(isRed(result.pixelColor(4, 8)));
    QVERIFY(isRed(result.pixelColor(12, 8)));
    QVERIFY(uniform(result, QRect(8, 0, 8, 3)));
    const QColor grey = result.pixelColor(0, 0);
    QVERIFY2(grey.red() > 90 && grey.red() < 170, qPrintable(grey.name()));
    // Outside the mosaic the pattern is left as it is.
    QCOMPARE(result.pixelColor(20, 20), QColor(Qt::black));
    QCOMPARE(result.pixelColor(21, 20), QColor(Qt::white));

    access.setElements({rectangle, blocks});
    result = editor.image();
    // Drawn after it, the mosaic takes the outline into its blocks.
    QVERIFY(!isRed(result.pixelColor(4, 8)));
    QVERIFY(uniform(result, QRect(0, 0, 8, 8)));
    QVERIFY(uniform(result, QRect(8, 8, 8, 8)));
    QVERIFY(result.pixelColor(4, 8).red() > result.pixelColor(4, 8).blue());
    QVERIFY(saveScreen(result.scaled(256, 256), QStringLiteral("editor_mosaic_after_rectangle")));
}

void TestImageEditorPaint::mosaicBlockCounts_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("blocksAcross");
    // Block sizes 8, 12 and 21 for the three presets; the count divides with truncation.
    QTest::newRow("10 px small is one block") << QRectF(2, 2, 10, 10) << 2.0 << 1;
    QTest::newRow("4 px under a block") << QRectF(2, 2, 4, 10) << 2.0 << 1;
    QTest::newRow("16 px small") << QRectF(0, 0, 16, 16) << 2.0 << 2;
    QTest::newRow("24 px medium") << QRectF(0, 0, 24, 24) << 4.0 << 2;
    QTest::newRow("42 px large") << QRectF(0, 0, 42, 42) << 7.0 << 2;
    QTest::newRow("41 px large") << QRectF(0, 0, 41, 41) << 7.0 << 1;
}

void TestImageEditorPaint::mosaicBlockCounts()
{
    QFETCH(QRectF, rect);
    QFETCH(double, width);
    QFETCH(int, blocksAcross);
    // A horizontal gradient: each block has its own shade.
    QImage picture(48, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x)
            picture.setPixel(x, y, qRgb(x * 5, 255 - x * 5, y * 5));
    }
    Editor editor;
    editor.begin(picture, QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    access.setElements({mosaic(rect, width)});
    const QImage result = editor.image();
    const QRect area = rect.toAlignedRect();
    QCOMPARE(distinctInRow(result, area.top(), area.left(), area.right()), blocksAcross);
    QCOMPARE(result.pixel(area.right() + 1, area.top()), picture.pixel(area.right() + 1, area.top()));
}

void TestImageEditorPaint::mosaicHidesTransparentDetail()
{
    // Half-transparent detail under a mosaic must not show through its blocks.
    QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            picture.setPixelColor(x, y, (x + y) % 2 ? QColor(255, 255, 255, 100) : QColor(0, 0, 0, 100));
    }
    Editor editor;
    editor.begin(picture, QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    access.setElements({mosaic(QRectF(0, 0, 16, 16), 2)});
    const QImage result = editor.image();
    QVERIFY(uniform(result, QRect(0, 0, 8, 8)));
}

void TestImageEditorPaint::mosaicPreviewOnThePage()
{
    Editor editor;
    showPage(editor, QSize(232, 232 + 56));
    // Room 200 x 232 gives a scale of 5 for a 40 x 40 picture.
    editor.begin(finePattern(40, 40), QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    QCOMPARE(access.scale(), 5.0);
    access.setElements({mosaic(QRectF(0, 0, 16, 16), 2)});
    const QImage grab = grabImage(editor);
    // Blocks of 8 source pixels are 40 page pixels; each is one colour.
    const QPoint origin = access.pagePoint(QPointF(0, 0)).toPoint();
    QVERIFY(uniform(grab, QRect(origin + QPoint(2, 2), QSize(36, 36))));
    QVERIFY(uniform(grab, QRect(origin + QPoint(42, 42), QSize(36, 36))));
    const QColor block = grab.pixelColor(origin + QPoint(10, 10));
    QVERIFY2(block.red() > 90 && block.red() < 170, qPrintable(block.name()));
    // Outside it the pattern shows, enlarged.
    QVERIFY(!uniform(grab, QRect(origin + QPoint(100, 100), QSize(20, 20))));
    QVERIFY(saveScreen(grab, QStringLiteral("editor_mosaic_preview")));
}

void TestImageEditorPaint::mosaicHidesTextAtEveryImageSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("glyphHeight");   // rendered letter height in source pixels
    QTest::addColumn<bool>("actualSize");   // drawn at 1:1 instead of fitted to the page
    QTest::addColumn<int>("preset");        // size level of the mosaic
    // Letters about 20 page pixels tall when fitted, under the smallest mosaic.
    QTest::newRow("1 MP, fitted") << QSize(1224, 816) << 24 << false << 0;
    QTest::newRow("48 MP, fitted") << QSize(8000, 6000) << 150 << false << 0;
    QTest::newRow("48 MP, fitted, large mosaic over large letters") << QSize(8000, 6000) << 350 << false << 2;
    // Drawn zoomed in to 1:1: the blocks stay a share of the picture.
    QTest::newRow("48 MP, at 1:1") << QSize(8000, 6000) << 150 << true << 0;
    QTest::newRow("1 MP, at 1:1") << QSize(1224, 816) << 24 << true << 0;
}

// Under a mosaic, letters must not be readable in the saved picture whatever its size: a letter is covered
// by at most about three blocks from top to bottom.
void TestImageEditorPaint::mosaicHidesTextAtEveryImageSize()
{
    QFETCH(QSize, size);
    QFETCH(int, glyphHeight);
    QFETCH(bool, actualSize);
    QFETCH(int, preset);
    // A large white canvas with one word in the middle; only that region is drawn.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QRect textArea(size.width() / 2 - 3 * glyphHeight, size.height() / 2 - glyphHeight, 6 * glyphHeight,
                         2 * glyphHeight);
    {
        QPainter painter(&picture);
        QFont font;
        font.setPixelSize(glyphHeight * 4 / 3);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(textArea, Qt::AlignCenter, QStringLiteral("HEX"));
    }
    // The letters' ink from top to bottom.
    int inkTop = -1;
    int inkBottom = -1;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y) {
        for (int x = textArea.left(); x <= textArea.right(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                inkTop = inkTop < 0 ? y : inkTop;
                inkBottom = y;
                break;
            }
        }
    }
    QVERIFY(inkBottom - inkTop >= glyphHeight * 3 / 4);

    Editor editor;
    start(editor, QSize(1000, 756), picture);
    ImageEditorTestAccess access(editor);
    if (actualSize) {
        access.zoom() = 1.0 / access.scale();
        editor.update();
    }
    QVERIFY(qAbs(access.scale() - (actualSize ? 1.0 : 900.0 / size.width())) < 0.2);
    access.setTool(Editor::Mosaic);
    access.changeSize(preset);
    drag(editor, {QPointF(textArea.topLeft()), QPointF(textArea.center()), QPointF(textArea.bottomRight())});
    QCOMPARE(access.elements().size(), 1);

    const QImage result = editor.image();
    QCOMPARE(result.size(), size);
    // Block rows start where a pixel row differs from the one above it.
    int boundaries = 0;
    for (int y = inkTop + 1; y <= inkBottom; ++y) {
        const auto *above = reinterpret_cast<const QRgb *>(result.constScanLine(y - 1));
        const auto *row = reinterpret_cast<const QRgb *>(result.constScanLine(y));
        for (int x = textArea.left() + 2; x < textArea.right() - 2; ++x) {
            if (row[x] != above[x]) {
                ++boundaries;
                break;
            }
        }
    }
    const int blocksDown = boundaries + 1;
    QVERIFY2(blocksDown <= 3, qPrintable(QStringLiteral("%1 blocks across the letters' height").arg(blocksDown)));
    // The letters are gone: no pixel under the mosaic is near black any more.
    int darkest = 255;
    for (int y = inkTop; y <= inkBottom; ++y) {
        for (int x = textArea.left() + 2; x < textArea.right() - 2; ++x)
            darkest = qMin(darkest, qGray(result.pixel(x, y)));
    }
    QVERIFY2(darkest > 40, qPrintable(QString::number(darkest)));
    if (size.width() < 2000)
        QVERIFY(saveScreen(result.copy(textArea.adjusted(-40, -40, 40, 40)),
                           QStringLiteral("editor_mosaic_over_text")));
}

void TestImageEditorPaint::arrowHead()
{
    Editor editor;
    editor.begin(solid(60, 40, Qt::white), QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    // Width 2: head length 12, base at x = 34.5, shaft to x = 36.6.
    access.setElements({element(Editor::Arrow, QPointF(5, 20), QPointF(45, 20), QColor(255, 0, 0), 2)});
    const QImage result = editor.image();
    QVERIFY(isRed(result.pixelColor(20, 20)));
    QCOMPARE(result.pixelColor(20, 23), QColor(Qt::white));
    QVERIFY(isRed(result.pixelColor(36, 23)));
    QVERIFY(isRed(result.pixelColor(36, 16)));
    QVERIFY(isRed(result.pixelColor(43, 20)));
    QCOMPARE(result.pixelColor(32, 23), QColor(Qt::white));
    QCOMPARE(result.pixelColor(47, 20), QColor(Qt::white));

    // Shorter than six widths: the head is as long as the arrow.
    access.setElements({element(Editor::Arrow, QPointF(10, 20), QPointF(30, 20), QColor(255, 0, 0), 4)});
    const QImage shortArrow = editor.image();
    QVERIFY(isRed(shortArrow.pixelColor(13, 25)));
    QVERIFY(isRed(shortArrow.pixelColor(13, 14)));
    QCOMPARE(shortArrow.pixelColor(13, 31), QColor(Qt::white));
}

void TestImageEditorPaint::penDotAndEmptyPen()
{
    Editor editor;
    editor.begin(solid(30, 30, Qt::white), QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    Element dot = element(Editor::Pen, QPointF(10, 10), QPointF(10, 10), QColor(255, 0, 0), 6);
    access.setElements({dot});
    QImage result = editor.image();
    QVERIFY(isRed(result.pixelColor(10, 10)));
    QVERIFY(isRed(result.pixelColor(9, 9)));
    QCOMPARE(result.pixelColor(16, 10), QColor(Qt::white));

    dot.points = {QPointF(20, 20)};
    access.setElements({dot});
    QVERIFY(isRed(editor.image().pixelColor(20, 20)));

    dot.points.clear();
    access.setElements({dot});
    result = editor.image();
    QCOMPARE(result, access.source());
}

void TestImageEditorPaint::elementBounds_data()
{
    QTest::addColumn<Element>("element");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("rectangle grows by half the width")
        << element(Editor::Rectangle, QPointF(30, 40), QPointF(10, 20), Qt::red, 4) << QRectF(8, 18, 24, 24);
    QTest::newRow("arrow grows by three widths")
        << element(Editor::Arrow, QPointF(10, 20), QPointF(30, 40), Qt::red, 2) << QRectF(4, 14, 32, 32);
    QTest::newRow("mosaic has no margin")
        << element(Editor::Mosaic, QPointF(10, 20), QPointF(30, 40), Qt::red, 7) << QRectF(10, 20, 20, 20);
    Element pen = element(Editor::Pen, QPointF(), QPointF(), Qt::red, 2);
    pen.points = {QPointF(5, 5), QPointF(15, 2), QPointF(8, 12)};
    QTest::newRow("pen through its points") << pen << QRectF(4, 1, 12, 12);
    pen.points.clear();
    QTest::newRow("pen without points") << pen << QRectF(-1, -1, 2, 2);
}

void TestImageEditorPaint::elementBounds()
{
    QFETCH(Element, element);
    QFETCH(QRectF, expected);
    Editor editor;
    QCOMPARE(ImageEditorTestAccess(editor).elementBounds(element), expected);
}

void TestImageEditorPaint::editedTextIsLeftOut()
{
    Editor editor;
    start(editor, QSize(300, 300), solid(100, 100, Qt::white));
    ImageEditorTestAccess access(editor);
    const Element text = textElement(QPointF(10, 10), QStringLiteral("W"), 40);
    access.setElements({text});
    QVERIFY(editor.image() != access.source());

    // Red pixels the page itself paints (its children, the text box among them, left out).
    auto redOnPage = [&] {
        QPixmap pixmap(editor.size());
        editor.render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const QImage page = pixmap.toImage();
        const QRect area = QRectF(access.pagePoint(QPointF(10, 10)), access.pagePoint(QPointF(60, 60))).toAlignedRect();
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                red += isRed(page.pixelColor(x, y)) ? 1 : 0;
        }
        return red;
    };
    QVERIFY(redOnPage() > 0);
    access.editText(0, text.start);
    QCOMPARE(editor.image(), access.source());
    QCOMPARE(redOnPage(), 0);
}

void TestImageEditorPaint::emptyTextBounds()
{
    Editor editor;
    ImageEditorTestAccess access(editor);
    QFont font = editor.font();
    font.setWeight(QFont::Normal);
    font.setPixelSize(40);
    const double lineSpacing = QFontMetricsF(font).lineSpacing();
    const QRectF empty = access.elementBounds(textElement(QPointF(10, 10), QString(), 40));
    QCOMPARE(empty, QRectF(10, 10, 3, lineSpacing + 2));
    const QRectF twoLines = access.elementBounds(textElement(QPointF(10, 10), QStringLiteral("\n"), 40));
    QCOMPARE(twoLines, QRectF(10, 10, 3, 2 * lineSpacing + 2));
}

void TestImageEditorPaint::displayCopyRebuiltOnlyWhenNeeded()
{
    Editor editor;
    start(editor, QSize(400, 300), photo(2000, 1500));
    ImageEditorTestAccess access(editor);
    grabImage(editor);
    const qint64 first = access.displayCache().cacheKey();
    QVERIFY(!access.displayCache().isNull());
    QCOMPARE(access.displayCache().size(), access.imageRect().size().toSize());
    grabImage(editor);
    access.setElements({element(Editor::Rectangle, QPointF(100, 100), QPointF(500, 500))});
    grabImage(editor);
    QCOMPARE(access.displayCache().cacheKey(), first);

    editor.resize(500, 350);
    grabImage(editor);
    const qint64 resized = access.displayCache().cacheKey();
    QVERIFY(resized != first);
    QCOMPARE(access.displayCache().size(), access.imageRect().size().toSize());

    access.setTool(Editor::Crop);
    access.cropRect() = QRectF(100, 100, 1000, 800);
    access.applyCrop();
    grabImage(editor);
    QVERIFY(access.displayCache().cacheKey() != resized);
    QCOMPARE(access.displayCache().size(), access.imageRect().size().toSize());

    // Shown larger than its pixels, the picture is drawn from the source.
    const qint64 cropped = access.displayCache().cacheKey();
    for (int i = 0; i < 20; ++i)
        wheel(&editor, QPointF(250, 175), QPoint(0, 120));
    grabImage(editor);
    QCOMPARE(access.displayCache().cacheKey(), cropped);
}

void TestImageEditorPaint::selectionFrame()
{
    Editor editor;
    start(editor, QSize(400, 300), solid(100, 80, QColor(40, 40, 40)));
    ImageEditorTestAccess access(editor);
    access.setElements({element(Editor::Rectangle, QPointF(20, 20), QPointF(60, 50), Qt::red, 2)}, 0);
    const QImage grab = grabImage(editor);
    const QRectF bounds = access.elementBounds(access.elements().first());
    const QPointF corner = access.pagePoint(bounds.topLeft());
    // White handle discs on the corners.
    QCOMPARE(grab.pixelColor(corner.toPoint()), QColor(Qt::white));
    QCOMPARE(grab.pixelColor(access.pagePoint(bounds.bottomRight()).toPoint()), QColor(Qt::white));
    QVERIFY(saveScreen(grab, QStringLiteral("editor_selection_frame")));

    // The text box hides the frame.
    access.setElements({textElement(QPointF(20, 20), QStringLiteral("Hi"), 28)}, 0);
    access.editText(0, QPointF(20, 20));
    const QImage editing = grabImage(editor);
    const QPointF textCorner = access.pagePoint(access.elementBounds(access.elements().first()).bottomRight());
    QVERIFY(editing.pixelColor(textCorner.toPoint()) != QColor(Qt::white));
}

void TestImageEditorPaint::partialRepaintsMatchFullPaint()
{
    // Pointer moves repaint only what changed; the window must still show what a full paint shows.
    EditorInWindow page;
    QVERIFY(page.open());
    Editor *editor = page.editor;
    ImageEditorTestAccess access(*editor);
    access.setElements({mosaic(QRectF(200, 120, 160, 140), 4),
                        element(Editor::Rectangle, QPointF(60, 60), QPointF(160, 140), QColor("#46a6f3"), 4)});
    access.selectElement(-1);
    QCoreApplication::processEvents();

    auto shown = [&] { return page.shown(); };
    auto fullPaint = [&] { return page.fullPaint(); };
    auto press = [&](const QPointF &source) {
        sendMouse(editor, QEvent::MouseButtonPress, access.pagePoint(source), Qt::LeftButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    auto moveTo = [&](const QPointF &source) {
        sendMouse(editor, QEvent::MouseMove, access.pagePoint(source), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    auto release = [&](const QPointF &source) {
        sendMouse(editor, QEvent::MouseButtonRelease, access.pagePoint(source), Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    };

    // A pen stroke through the mosaic, checked half way.
    access.setTool(Editor::Pen);
    QCoreApplication::processEvents();
    press(QPointF(40, 300));
    for (int i = 1; i <= 30; ++i)
        moveTo(QPointF(40 + i * 15, 300 - 160 * std::sin(i / 10.0)));
    const QImage midStroke = shown();
    QCOMPARE(midStroke, fullPaint());
    release(QPointF(490, 160));

    // The rectangle dragged over the mosaic and beyond, with its selection frame.
    access.setTool(Editor::Rectangle);
    QCoreApplication::processEvents();
    press(QPointF(60, 100));
    for (int i = 1; i <= 20; ++i)
        moveTo(QPointF(60 + i * 12, 100 + i * 5));
    const QImage midMove = shown();
    QCOMPARE(midMove, fullPaint());
    release(QPointF(300, 200));

    // A new rectangle shrinking back while it is drawn.
    press(QPointF(400, 300));
    moveTo(QPointF(560, 380));
    moveTo(QPointF(450, 320));
    QCOMPARE(shown(), fullPaint());
    release(QPointF(450, 320));
    QCOMPARE(shown(), fullPaint());
}

// A shape under a mosaic (drawn before it) dragged partly under it changes the blocks there: the window shows
// them whole, as a full paint does, not new blocks beside old ones where the repainted area ended.
void TestImageEditorPaint::movingWhatLiesUnderAMosaic()
{
    EditorInWindow page;
    QVERIFY(page.open());
    Editor *editor = page.editor;
    ImageEditorTestAccess access(*editor);
    // Blocks of 63 picture pixels reach far past the shape's own repainted area.
    Element under = element(Editor::Rectangle, QPointF(40, 40), QPointF(140, 120), QColor("#46a6f3"), 12);
    access.setElements({under, mosaic(QRectF(200, 100, 260, 200), 21)});
    access.selectElement(-1);
    access.setTool(Editor::Rectangle);
    QCoreApplication::processEvents();
    const auto shown = [&] { return page.shown(); };
    const auto fullPaint = [&] { return page.fullPaint(); };
    QCOMPARE(shown(), fullPaint());

    sendMouse(editor, QEvent::MouseButtonPress, access.pagePoint(QPointF(40, 80)), Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    for (int i = 1; i <= 12; ++i) {
        sendMouse(editor, QEvent::MouseMove, access.pagePoint(QPointF(40 + i * 16, 80 + i * 6)), Qt::NoButton,
                  Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QCOMPARE(access.elements().first().type, Editor::Rectangle);
    QVERIFY(access.elements().first().start.x() > 200); // it now lies partly under the mosaic
    const QImage midMove = shown();
    QVERIFY(saveScreen(midMove, QStringLiteral("editor_mosaic_over_moved_shape")));
    QCOMPARE(midMove, fullPaint());
    sendMouse(editor, QEvent::MouseButtonRelease, access.pagePoint(QPointF(232, 152)), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(shown(), fullPaint());
}

// Zoomed in with the mosaic reaching past the page's edge, the blocks belong to the picture: panning moves
// them with it, their columns do not stay fixed to the page's edge.
void TestImageEditorPaint::mosaicBlocksMoveWithThePicture()
{
    Editor editor;
    showPage(editor, QSize(500, 400));
    // Columns of changing colour: a block that takes in other columns takes another colour.
    QImage columns(600, 400, QImage::Format_RGB32);
    for (int x = 0; x < columns.width(); ++x) {
        for (int y = 0; y < columns.height(); ++y)
            columns.setPixel(x, y, qRgb((x * 37) % 256, (x * 11) % 256, (x * 5 + y) % 256));
    }
    editor.begin(columns, QStringLiteral("/tmp/a.png"));
    ImageEditorTestAccess access(editor);
    access.setElements({mosaic(QRectF(0, 100, 400, 200), 4)});
    access.selectElement(-1);
    access.zoom() = 3;
    access.pan() = QPointF(300, 0);
    editor.update();
    const QPointF before = access.pagePoint(QPointF(0, 100));
    QVERIFY2(before.x() < -40, qPrintable(QString::number(before.x()))); // the mosaic starts left of the page
    const QImage first = grabImage(editor);
    const int shift = 7;
    access.pan() += QPointF(shift, 0);
    editor.update();
    QCOMPARE(access.pagePoint(QPointF(0, 100)), before + QPointF(shift, 0));
    const QImage second = grabImage(editor);
    QVERIFY(saveScreen(second, QStringLiteral("editor_mosaic_past_the_edge")));

    // Well inside the page and the mosaic (clear of partial blocks at the page's edge). The smooth sampling of
    // the picture under the blocks starts from another point once panned, which moves a pixel by a level here
    // and there and so, now and then, a block's average by one level; a block fixed to the page is far off.
    const double block = access.scale() * 12; // a width-4 mosaic has 12-pixel blocks
    const int top = qMax(40, int(std::ceil(access.pagePoint(QPointF(0, 100)).y())) + 2);
    const int left = int(std::ceil(2 * block)) + shift;
    const auto apart = [](QRgb a, QRgb b) {
        return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
    };
    int differing = 0;
    for (int y = top; y < top + 60; y += 3) {
        for (int x = left; x < 400; ++x) {
            if (apart(second.pixel(x, y), first.pixel(x - shift, y)) > 1)
                ++differing;
        }
    }
    QCOMPARE(differing, 0);
}

void TestImageEditorPaint::screens()
{
    struct Shot
    {
        const char *name;
        QVector<Element> elements;
        int selected;
    };
    Element pen = element(Editor::Pen, QPointF(), QPointF(), QColor("#a0cf3b"), 5);
    pen.points.clear();
    for (int i = 0; i <= 40; ++i)
        pen.points << QPointF(80 + i * 10, 250 + 40 * std::sin(i / 4.0));
    const QVector<Shot> shots = {
        {"rectangle", {element(Editor::Rectangle, QPointF(100, 80), QPointF(400, 260), QColor("#ea5d5a"), 5)}, -1},
        {"ellipse", {element(Editor::Ellipse, QPointF(100, 80), QPointF(400, 260), QColor("#46a6f3"), 5)}, -1},
        {"arrow", {element(Editor::Arrow, QPointF(100, 300), QPointF(420, 90), QColor("#f6c73f"), 5)}, -1},
        {"pen", {pen}, -1},
        {"mosaic", {mosaic(QRectF(330, 40, 140, 120), 4)}, -1},
        {"text", {textElement(QPointF(80, 120), QStringLiteral("Orvex\nsecond line"), 48, QColor("#ffffff"))}, -1},
        {"selection", {element(Editor::Ellipse, QPointF(150, 100), QPointF(350, 280), QColor("#ea5d5a"), 5)}, 0},
    };
    for (const char *mode : {"dark", "light"}) {
        viewer_theme::modeStorage() = QLatin1String(mode);
        for (const Shot &shot : shots) {
            if (QLatin1String(mode) == QLatin1String("light") && QLatin1String(shot.name) != QLatin1String("selection"))
                continue;
            Editor editor;
            start(editor, QSize(720, 480), photo(600, 400));
            ImageEditorTestAccess access(editor);
            access.setElements(shot.elements, shot.selected);
            QVERIFY(saveScreen(editor.grab(), QStringLiteral("editor_element_%1_%2")
                                                  .arg(QLatin1String(shot.name), QLatin1String(mode))));
        }
    }
}

QTEST_MAIN(TestImageEditorPaint)
#include "tst_imageeditorpaint.moc"
