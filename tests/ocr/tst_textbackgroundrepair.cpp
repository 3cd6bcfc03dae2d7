/*
 * Exercises repairTextBackground on synthetic images: seeded grain or a uniform grey is painted
 * first, dark or light strokes go on top, and the returned repair is checked. The result is judged
 * by two things, the textured flag and whether the image is null, which together tell a flat
 * background, a textured one that cannot be repaired and a repaired one apart. Where an image does
 * come back, its pixels are compared with the grey range of the grain, so remains of the text show
 * up as values outside that range. The last cases stop the work by flag or by deadline.
 */
#include "ocr/textbackgroundrepair.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using image_translation::BackgroundRepair;
using image_translation::repairTextBackground;

namespace {

// Busy background: grain between low and high grey, the same for every run.
QImage grain(const QSize &size, int low, int high)
{
    QImage image(size, QImage::Format_ARGB32);
    // The fixed seed makes the pixel limits in the tests repeatable.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // bounded() excludes its upper limit, so the + 1 lets high itself occur: for 170 to
            // 235 it draws 0 to 65.
            const int g = low + int(random.bounded(high - low + 1));
            image.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return image;
}

QImage flat(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(240, 240, 240));
    return image;
}

// Letter-like strokes: short bars of the given grey inside rect, sparse enough that the local background
// around them stays the background.
void strokes(QImage *image, const QRect &rect, int grey)
{
    QPainter painter(image);
    // For the 120x30 rectangle at (40, 40) this gives eight bars, at x = 43, 58, up to 148,
    // covering rows 44 to 65. They stay 4 px short of the top and bottom edges, unlike the
    // full-height line in tallFrameLineKept.
    for (int x = rect.left() + 3; x + 3 < rect.right(); x += 15)
        painter.fillRect(QRect(x, rect.top() + 4, 3, rect.height() - 8), QColor(grey, grey, grey));
    painter.fillRect(QRect(rect.left() + 3, rect.center().y(), rect.width() - 8, 2), QColor(grey, grey, grey));
}

// Horizontal 1 px lines every period rows across rect.
void ruled(QImage *image, const QRect &rect, int period)
{
    for (int y = rect.top() + 1; y < rect.bottom(); y += period)
        for (int x = rect.left(); x <= rect.right(); ++x)
            image->setPixel(x, y, qRgb(20, 20, 20));
}

int minGrey(const QImage &image)
{
    // An image without pixels returns 255, which would pass a "no dark pixel" check, so callers
    // first verify that the repair is not null.
    int least = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            least = qMin(least, qGray(image.pixel(x, y)));
    return least;
}

int maxGrey(const QImage &image)
{
    // The mirror case: an image without pixels returns 0 and would pass a "no light pixel" check.
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, qGray(image.pixel(x, y)));
    return most;
}

enum class Outcome { Flat, Unrepairable, Repaired };

} // namespace

// QVariant carries the enum from the data rows to QFETCH, which needs this declaration. It
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

class TextBackgroundRepairTest : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QVector<QRect>>("lines");
        QTest::addColumn<Outcome>("expected");

        const QRect text(40, 40, 120, 30);
        QImage darkOnLight = grain(QSize(240, 120), 170, 235);
        strokes(&darkOnLight, text, 15);
        QTest::newRow("outside the image") << darkOnLight << QRect(500, 500, 50, 20) << QVector<QRect>()
                                           << Outcome::Flat;
        // The rectangle alone is 800 x 700 = 560,000 px.
        QTest::newRow("work area over 500,000 px") << grain(QSize(900, 800), 170, 235) << QRect(10, 10, 800, 700)
                                                   << QVector<QRect>() << Outcome::Unrepairable;
        QImage flatText = flat(QSize(240, 120));
        strokes(&flatText, text, 15);
        QTest::newRow("flat ring") << flatText << text << QVector<QRect>() << Outcome::Flat;
        QTest::newRow("dark text on busy light") << darkOnLight << text << QVector<QRect>{text} << Outcome::Repaired;
        QImage lightOnDark = grain(QSize(240, 120), 10, 90);
        strokes(&lightOnDark, text, 250);
        QTest::newRow("light text on busy dark") << lightOnDark << text << QVector<QRect>() << Outcome::Repaired;
        QTest::newRow("crop lower than 3 px") << darkOnLight.copy(0, 0, 240, 2) << QRect(10, 0, 50, 2)
                                               << QVector<QRect>() << Outcome::Flat;

        QImage tooMany = grain(QSize(460, 220), 170, 235);
        // Lines at y = 31, 37, up to 187 make 27 lines of 400 px. At three rows each after
        // dilation that is 32,400 px, over 30,000 but only 81 of 160 rows, so the three-quarters
        // limit is not what decides this row.
        ruled(&tooMany, QRect(30, 30, 400, 160), 6); // half of 64,000 px after dilation
        QTest::newRow("over 30,000 text pixels") << tooMany << QRect(30, 30, 400, 160) << QVector<QRect>()
                                                 << Outcome::Unrepairable;
        QImage dense = grain(QSize(200, 100), 170, 235);
        // Ten lines at y = 36, 39, up to 63, each three rows high after dilation, fill rows 35 to
        // 64. That is only 3,000 px, so the share of the rectangle decides here and not the pixel
        // count.
        ruled(&dense, QRect(40, 35, 100, 30), 3); // every row after dilation
        QTest::newRow("over three quarters of the rectangle") << dense << QRect(40, 35, 100, 30) << QVector<QRect>()
                                                              << Outcome::Unrepairable;
        QImage atEdge = grain(QSize(200, 100), 170, 235);
        {
            QPainter painter(&atEdge);
            // The block covers columns 0 to 2, so it touches the left border of the image itself,
            // not just of the rectangle.
            painter.fillRect(QRect(0, 40, 3, 20), QColor(15, 15, 15));
        }
        QTest::newRow("text at the image edge") << atEdge << QRect(0, 35, 40, 30) << QVector<QRect>()
                                                << Outcome::Unrepairable;
        // Same image and rectangle as the repaired dark text row; only the line box, now covering
        // the whole image, changes the outcome.
        QTest::newRow("every source inside a recognised line")
            << darkOnLight << text << QVector<QRect>{QRect(0, 0, 240, 120)} << Outcome::Unrepairable;
    }
    void outcomes()
    {
        QFETCH(QImage, image);
        QFETCH(QRect, rect);
        QFETCH(QVector<QRect>, lines);
        QFETCH(Outcome, expected);
        QVector<OcrLine> ocrLines;
        for (const QRect &box : lines)
            ocrLines.append({box, QStringLiteral("line"), 0});
        const BackgroundRepair repair = repairTextBackground(image, rect, ocrLines, CancelFlag());
        // Unrepairable and Repaired both report a textured background; only Repaired also carries
        // an image. Its size is that of the rectangle clipped to the source image.
        QCOMPARE(repair.textured, expected != Outcome::Flat);
        QCOMPARE(repair.image.isNull(), expected != Outcome::Repaired);
        if (expected == Outcome::Repaired)
            QCOMPARE(repair.image.size(), (rect & image.rect()).size());
    }

    void lightTextRemoved()
    {
        const QRect text(40, 40, 120, 30);
        QImage image = grain(QSize(240, 120), 10, 90);
        strokes(&image, text, 250);
        const BackgroundRepair repair = repairTextBackground(image, text, {}, CancelFlag());
        QVERIFY(!repair.image.isNull());
        // The grain ends at 90 and the strokes are 250, so even a stroke pixel partly blended into
        // the background would exceed the limit.
        QVERIFY2(maxGrey(repair.image) <= 90, qPrintable(QString::number(maxGrey(repair.image))));
    }

    void darkTextRemoved()
    {
        const QRect text(40, 40, 120, 30);
        QImage image = grain(QSize(240, 120), 170, 235);
        strokes(&image, text, 15);
        const BackgroundRepair repair = repairTextBackground(image, text, {}, CancelFlag());
        QVERIFY(!repair.image.isNull());
        QVERIFY2(minGrey(repair.image) >= 170, qPrintable(QString::number(minGrey(repair.image))));
    }

    // A frame line spanning the rectangle's height is kept; the lettering beside it is removed.
    void tallFrameLineKept()
    {
        const QRect text(40, 40, 120, 30);
        QImage image = grain(QSize(240, 120), 170, 235);
        // The lettering starts at x = 60, clear of the line at x = 45 and 46, so the two can be
        // checked separately.
        strokes(&image, QRect(60, 40, 100, 30), 15);
        {
            QPainter painter(&image);
            painter.fillRect(QRect(45, 40, 2, 30), QColor(15, 15, 15));
        }
        const BackgroundRepair repair = repairTextBackground(image, text, {}, CancelFlag());
        QVERIFY(!repair.image.isNull());
        // Repair coordinates count from the rectangle's corner: (5, 15) is (45, 55) in the source,
        // on the line. The copy in the next check starts at source x = 60, leaving the line out.
        QVERIFY(qGray(repair.image.pixel(5, 15)) < 64);              // the line
        QVERIFY(minGrey(repair.image.copy(20, 0, 100, 30)) >= 170); // the lettering gone
    }

    // The pixels copied in come only from outside the recognised lines: a line box painted in a colour of
    // its own never shows up in the fill.
    void neighbourLinesNeverSources()
    {
        const QRect text(40, 40, 120, 30);
        QImage image = grain(QSize(240, 120), 170, 235);
        strokes(&image, text, 15);
        const QRect neighbour(40, 76, 120, 20);
        {
            QPainter painter(&image);
            QRandomGenerator random(3);
            // Red exceeds green by 80 to 119 here, while in the grain and the strokes they are
            // equal. The limit of 40 below therefore separates the two clearly.
            for (int y = neighbour.top(); y <= neighbour.bottom(); ++y)
                for (int x = neighbour.left(); x <= neighbour.right(); ++x)
                    image.setPixel(x, y, qRgb(200 + int(random.bounded(40)), 120, 120)); // reddish grain
        }
        const QVector<OcrLine> lines{{text, QStringLiteral("a"), 0}, {neighbour, QStringLiteral("b"), 0}};
        const BackgroundRepair repair = repairTextBackground(image, text, lines, CancelFlag());
        QVERIFY(!repair.image.isNull());
        for (int y = 0; y < repair.image.height(); ++y)
            for (int x = 0; x < repair.image.width(); ++x)
                QVERIFY(qRed(repair.image.pixel(x, y)) - qGreen(repair.image.pixel(x, y)) < 40);
    }

    void cancelledOrPastDeadline_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("cancelled, busy") << true << true;
        QTest::newRow("cancelled, flat") << false << true;
        QTest::newRow("deadline passed, busy") << true << false;
        QTest::newRow("deadline passed, flat") << false << false;
    }
    void cancelledOrPastDeadline()
    {
        QFETCH(bool, busy);
        QFETCH(bool, cancelled);
        const QRect text(40, 40, 120, 30);
        QImage image = busy ? grain(QSize(240, 120), 170, 235) : flat(QSize(240, 120));
        strokes(&image, text, 15);
        const CancelFlag flag = makeCancelFlag();
        if (cancelled)
            cancel(flag);
        // Each row has a single cause for stopping: a cancelled run gets a deadline that never
        // expires, the others an unset flag and a deadline that has already passed.
        const QDeadlineTimer deadline = cancelled ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(0);
        const BackgroundRepair repair = repairTextBackground(image, text, {}, flag, deadline);
        // Stopping early must not change the verdict on the background, so textured still follows
        // the image, while no repaired image is returned in any of the four rows.
        QCOMPARE(repair.textured, busy); // a flat background still gets its gradient
        QVERIFY(repair.image.isNull());
    }
};

QTEST_MAIN(TextBackgroundRepairTest)
#include "tst_textbackgroundrepair.moc"
