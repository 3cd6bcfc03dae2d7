// The page shows what will be saved: the picture's edges and the mosaic's blocks on the editor's grab, checked
// against image() scaled to the display rectangle, for portrait, turned and large pictures.

#include "editortesthelpers.h"

#include <QRandomGenerator>
#include <QTransform>

#include <cmath>

using namespace editor_test;
using Editor = ImageEditorWidget;
using Element = ImageEditorWidget::Element;

namespace {

const QRgb kDarkPage = qRgb(0x24, 0x24, 0x24);

// Opaque and never grey: red falls to the right, blue rises downwards, green stays low.
QImage colourful(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int blue = 60 + 120 * y / size.height();
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(230 - 100 * x / size.width(), 40, blue);
    }
    return image;
}

// Cells of 4 x 4 pixels in random colours: every block of a mosaic averages to a colour of its own, and a
// block laid a few pixels off averages to another one.
QImage cells(const QSize &size)
{
    QRandomGenerator random(76);
    const int across = (size.width() + 3) / 4;
    QVector<QRgb> row(across);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        if (y % 4 == 0) {
            for (QRgb &colour : row)
                colour = 0xff000000u | (random.generate() & 0xffffffu);
        }
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = row.at(x / 4);
    }
    return image;
}

bool isGrey(QRgb pixel)
{
    return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) - qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel)))
        < 20;
}

// The page as it paints itself, without the bars that float over it.
QImage pageOnly(QWidget &page)
{
    QPixmap pixmap(page.size());
    page.render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

int channelDistance(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// The pictures of the rows: a tall one, a landscape photo turned a quarter, a large one.
QImage rowPicture(const QString &kind, const QSize &size, QImage (*make)(const QSize &))
{
    if (kind == QLatin1String("turned"))
        return make(size.transposed()).transformed(QTransform().rotate(90));
    return make(size);
}

void addRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("picture");   // as the editor gets it (after turning)
    QTest::addColumn<QSize>("page");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSizeF>("mosaic");   // source pixels, centred on the picture
    // Each page puts an edge of the fitted picture inside a pixel.
    QTest::newRow("portrait") << "portrait" << QSize(300, 700) << QSize(721, 480) << 1.0 << QSizeF(100, 70);
    QTest::newRow("portrait, zoomed in") << "portrait" << QSize(300, 700) << QSize(721, 480) << 3.0 << QSizeF(31, 31);
    QTest::newRow("turned") << "turned" << QSize(2250, 4000) << QSize(720, 480) << 1.0 << QSizeF(850, 1300);
    QTest::newRow("turned, zoomed in") << "turned" << QSize(2250, 4000) << QSize(720, 480) << 4.0 << QSizeF(104, 104);
    QTest::newRow("large") << "large" << QSize(8000, 6000) << QSize(1000, 700) << 1.0 << QSizeF(850, 520);
    QTest::newRow("large, zoomed in") << "large" << QSize(8000, 6000) << QSize(1000, 700) << 4.0 << QSizeF(210, 210);
}

} // namespace

class TestImageEditorCanvas : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pictureEdgesShowNoCheckerboard_data();
    void pictureEdgesShowNoCheckerboard();
    void mosaicPreviewShowsTheSavedBlocks_data();
    void mosaicPreviewShowsTheSavedBlocks();

private:
    QTemporaryDir m_dir;
};

void TestImageEditorCanvas::initTestCase()
{
    QVERIFY(m_dir.isValid());
    isolateSettings(m_dir.path());
}

void TestImageEditorCanvas::init()
{
    resetTheme();
}

void TestImageEditorCanvas::pictureEdgesShowNoCheckerboard_data()
{
    addRows();
}

// An opaque picture hides the checkerboard wholly: around it only the page shows, and on the page the grab
// is the saved picture, scaled.
void TestImageEditorCanvas::pictureEdgesShowNoCheckerboard()
{
    QFETCH(QString, kind);
    QFETCH(QSize, picture);
    QFETCH(QSize, page);
    QFETCH(double, zoom);
    Editor editor;
    start(editor, page, rowPicture(kind, picture, colourful));
    ImageEditorTestAccess access(editor);
    access.zoom() = zoom;
    editor.update();
    const QImage grab = pageOnly(editor);
    const QRectF display = access.imageRect();
    QVERIFY(saveScreen(grab, QStringLiteral("editor_canvas_edges_%1_%2").arg(kind).arg(zoom)));

    // Every pixel of the page is the page's own background or the picture; a grey one is the checkerboard.
    const QRect band = display.toAlignedRect().adjusted(-3, -3, 3, 3) & grab.rect();
    QVERIFY(!band.isEmpty());
    QRect shown;
    QStringList grey;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QRgb pixel = grab.pixel(x, y);
            if (pixel == kDarkPage)
                continue;
            if (isGrey(pixel)) {
                if (grey.size() < 5)
                    grey << QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(QColor(pixel).name());
                else if (grey.size() == 5)
                    grey << QStringLiteral("...");
                continue;
            }
            shown |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(grey.isEmpty(), qPrintable(QStringLiteral("display %1,%2 %3x%4; grey pixels: %5")
                                            .arg(display.x()).arg(display.y()).arg(display.width())
                                            .arg(display.height()).arg(grey.join(QStringLiteral(", ")))));
    // The picture still reaches its rectangle's edges, to the nearest pixel.
    const QRect expected = display.toRect() & grab.rect();
    QVERIFY2(qAbs(shown.left() - expected.left()) <= 1 && qAbs(shown.right() - expected.right()) <= 1
                 && qAbs(shown.top() - expected.top()) <= 1 && qAbs(shown.bottom() - expected.bottom()) <= 1,
             qPrintable(QStringLiteral("shown %1,%2 to %3,%4")
                            .arg(shown.left()).arg(shown.top()).arg(shown.right()).arg(shown.bottom())));

    // Inside, the saved picture scaled to the page.
    const QImage saved = editor.image();
    QCOMPARE(saved.size(), picture);
    const QRect inner = display.toAlignedRect().adjusted(2, 2, -2, -2) & grab.rect();
    int worst = 0;
    for (int y = inner.top(); y <= inner.bottom(); y += 5) {
        for (int x = inner.left(); x <= inner.right(); x += 5) {
            const QPointF source = access.imagePoint(QPointF(x + 0.5, y + 0.5));
            const QPoint at(qMin(saved.width() - 1, int(source.x())), qMin(saved.height() - 1, int(source.y())));
            worst = qMax(worst, channelDistance(grab.pixel(x, y), saved.pixel(at)));
        }
    }
    QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
}

void TestImageEditorCanvas::mosaicPreviewShowsTheSavedBlocks_data()
{
    addRows();
}

// The mosaic on the page has the saved picture's blocks, scaled: each saved block is one flat colour on the
// page, the colour it has in the file, and no block edge of the page lies inside it.
void TestImageEditorCanvas::mosaicPreviewShowsTheSavedBlocks()
{
    QFETCH(QString, kind);
    QFETCH(QSize, picture);
    QFETCH(QSize, page);
    QFETCH(double, zoom);
    QFETCH(QSizeF, mosaic);
    Editor editor;
    start(editor, page, rowPicture(kind, picture, cells));
    ImageEditorTestAccess access(editor);
    access.zoom() = zoom;
    // Drawn as the user draws one, at the zoom the page shows, with the middle size.
    access.setTool(Editor::Mosaic);
    access.changeSize(1);
    const QPointF centre(picture.width() / 2.0, picture.height() / 2.0);
    const QRectF rect(centre - QPointF(mosaic.width() / 2, mosaic.height() / 2), mosaic);
    drag(editor, {rect.topLeft(), rect.center(), rect.bottomRight()});
    QCOMPARE(access.elements().size(), 1);
    QCOMPARE(access.elements().first().type, Editor::Mosaic);
    access.selectElement(-1);
    const QImage grab = pageOnly(editor);
    QVERIFY(saveScreen(grab, QStringLiteral("editor_canvas_mosaic_%1_%2").arg(kind).arg(zoom)));

    // The saved blocks: where the saved picture changes colour along the mosaic's middle row and column.
    const QImage saved = editor.image();
    const QRect area = rect.toAlignedRect() & saved.rect();
    QVector<int> columns{area.left()};
    for (int x = area.left() + 1; x <= area.right(); ++x) {
        if (saved.pixel(x, area.center().y()) != saved.pixel(x - 1, area.center().y()))
            columns << x;
    }
    columns << area.right() + 1;
    QVector<int> rows{area.top()};
    for (int y = area.top() + 1; y <= area.bottom(); ++y) {
        if (saved.pixel(area.center().x(), y) != saved.pixel(area.center().x(), y - 1))
            rows << y;
    }
    rows << area.bottom() + 1;
    QVERIFY2(columns.size() >= 3 && rows.size() >= 3,
             qPrintable(QStringLiteral("%1 x %2 saved blocks").arg(columns.size() - 1).arg(rows.size() - 1)));

    int checked = 0;
    QStringList wrong;
    for (int row = 0; row + 1 < rows.size(); ++row) {
        for (int column = 0; column + 1 < columns.size(); ++column) {
            // The block on the page, clear of its edges by two pixels.
            const QPointF from = access.pagePoint(QPointF(columns.at(column), rows.at(row)));
            const QPointF to = access.pagePoint(QPointF(columns.at(column + 1), rows.at(row + 1)));
            const QRect inside = QRect(QPoint(int(std::ceil(from.x())) + 2, int(std::ceil(from.y())) + 2),
                                       QPoint(int(std::floor(to.x())) - 3, int(std::floor(to.y())) - 3))
                & grab.rect();
            if (inside.isEmpty())
                continue;
            ++checked;
            const QRgb block = saved.pixel(columns.at(column), rows.at(row));
            const QRgb first = grab.pixel(inside.topLeft());
            bool flat = true;
            for (int y = inside.top(); y <= inside.bottom() && flat; ++y) {
                for (int x = inside.left(); x <= inside.right() && flat; ++x)
                    flat = grab.pixel(x, y) == first;
            }
            const int distance = channelDistance(first, block);
            if ((!flat || distance > 16) && wrong.size() < 6) {
                wrong << QStringLiteral("block %1,%2 on page %3,%4 %5x%6: %7, %8 from the file")
                             .arg(column).arg(row).arg(inside.x()).arg(inside.y()).arg(inside.width())
                             .arg(inside.height()).arg(flat ? QStringLiteral("flat") : QStringLiteral("not flat"))
                             .arg(distance);
            }
        }
    }
    QVERIFY(checked >= 4);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestImageEditorCanvas)
#include "tst_imageeditorcanvas.moc"
