/*
 * Tests the steps that turn a translator's JSON reply and a source image into a translated image,
 * singly and through the whole render call. A reply is read in id mode when recognised lines are
 * passed along, and in box mode when there are none. The step tests use small inputs whose results
 * can be worked out by hand. The render tests compare the reported error, counts, lines and
 * pixels, and several of them save images to look at.
 */
#include "ocr/imagetranslation.h"
#include "ocr/imagetranslationsteps.h"
#include "support/textimage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QtConcurrent>

#include <cmath>

using namespace image_translation;

namespace {

// Wraps the entries in the root object that the reply reader expects, so a test only has to spell
// out the regions.
QString regionsJson(const QJsonArray &regions)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"regions", regions}}).toJson(QJsonDocument::Compact));
}

// The ids run from 0 to count - 1, so they are all valid when the same count is passed to lines().
QString idEntries(int count, const QString &text = QStringLiteral("t"))
{
    QJsonArray regions;
    for (int i = 0; i < count; ++i)
        regions.append(QJsonObject{{"id", i}, {"text", text}});
    return regionsJson(regions);
}

// The tops repeat after 20 lines, the lowest box covering rows 95 to 99. Any count therefore stays
// inside the 100 x 100 image that readReply uses, and no line fails on its geometry.
QVector<OcrLine> lines(int count)
{
    QVector<OcrLine> result;
    for (int i = 0; i < count; ++i)
        result.append({QRect(0, (i % 20) * 5, 50, 5), QStringLiteral("l"), 0});
    return result;
}

// Keeps an image under the build's screens folder for a reviewer to look at; false when it was not written.
[[nodiscard]] bool saveScreen(const QString &name, const QImage &image)
{
    // The result of mkpath is not looked at: if the folder could not be made, the save below fails
    // and returns false.
    QDir().mkpath(QStringLiteral(ORVEX_SCREENS_DIR));
    return image.save(QStringLiteral(ORVEX_SCREENS_DIR "/translation-%1.png").arg(name));
}

// Pixels whose distance from the colour exceeds 180 (the renderer's ink test).
int inkPixels(const QImage &image, const QRect &rect, QRgb background)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // in both loops. The comparison adds 1 for each ink pixel and 0 otherwise.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += steps::colourDistance(image.pixel(x, y), background) > 180;
    return count;
}

QImage busyPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A fixed seed gives the same grain on every run, so the pixel checks built on this picture
    // are repeatable.
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The grain adds 0 to 79 and the ramp 0 to 9 from left to right, so g lies between 150
            // and 238. The darkest possible pixel still has a grey value of about 145, well above
            // the limit of 100 that busyPhotoBoxMode uses to find leftover strokes.
            const int g = 150 + int(random.bounded(80)) + (x * 10 / size.width());
            image.setPixel(x, y, qRgb(g, g - 5, g - 15));
        }
    return image;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class ImageTranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void readReply_data()
    {
        // An error goes with 0 regions in each row: one bad entry discards the whole reply, even
        // when others in it were good.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("lineCount"); // 0: box mode
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("regions");
        const QString one = R"({"regions":[{"id":0,"text":"Hi"}]})";
        QTest::newRow("fenced with info string") << "```json\n" + one + "\n```" << 1 << "" << 1;
        // A fence on the same line as the JSON is not taken off, so the reply is refused. In the
        // row above, the fences stand on their own lines.
        QTest::newRow("fenced on one line") << "```" + one + "```" << 1 << "Expected JSON with a regions array" << 0;
        QTest::newRow("surrounding space") << "  \n" + one + " \n" << 1 << "" << 1;
        QTest::newRow("not json") << "hello" << 1 << "Expected JSON with a regions array" << 0;
        QTest::newRow("array root") << "[1]" << 1 << "Expected JSON with a regions array" << 0;
        QTest::newRow("regions not an array") << R"({"regions":{}})" << 1 << "Expected JSON with a regions array" << 0;
        QTest::newRow("empty regions") << R"({"regions":[]})" << 1 << "No translatable regions" << 0;
        // 1000 entries is the most a reply may hold. The line count grows along with it, so that
        // in the next row the 1001st entry is refused for the number of entries and not for an
        // unknown id.
        QTest::newRow("1000 entries") << idEntries(1000) << 1000 << "" << 1000;
        QTest::newRow("1001 entries") << idEntries(1001) << 1001 << "Expected JSON with a regions array" << 0;
        QTest::newRow("entry not an object") << R"({"regions":[5]})" << 1 << "Invalid translated text" << 0;
        QTest::newRow("text missing") << R"({"regions":[{"id":0}]})" << 1 << "Invalid translated text" << 0;
        QTest::newRow("text a number") << R"({"regions":[{"id":0,"text":3}]})" << 1 << "Invalid translated text" << 0;
        QTest::newRow("text only spaces") << R"({"regions":[{"id":0,"text":"   "}]})" << 1 << "Invalid translated text" << 0;
        // The entry has neither a usable text nor an id. The error names the text, which pins the
        // order of the two checks.
        QTest::newRow("text checked before id") << R"({"regions":[{"text":""}]})" << 1 << "Invalid translated text" << 0;
        // Two texts of 16000 units each reach the limit for a single text and, at 32000, the limit
        // for all texts together.
        QTest::newRow("16000 units twice") << idEntries(2, QString(16000, QLatin1Char('x'))) << 2 << "" << 2;
        QTest::newRow("16001 units") << idEntries(1, QString(16001, QLatin1Char('x'))) << 1 << "Invalid translated text" << 0;
        {
            // Each text is within the limit for one entry, but 16000 + 16000 + 1 = 32001 units is
            // one more than the reply may hold in total.
            QJsonArray three{QJsonObject{{"id", 0}, {"text", QString(16000, QLatin1Char('x'))}},
                             QJsonObject{{"id", 1}, {"text", QString(16000, QLatin1Char('x'))}},
                             QJsonObject{{"id", 2}, {"text", "y"}}};
            QTest::newRow("third text too large") << regionsJson(three) << 3 << "Translation too large" << 0;
        }
        // Once there are recognised lines a box does not replace the id, even if the box itself is
        // valid.
        QTest::newRow("box only in id mode") << R"({"regions":[{"box":[0,0,10,10],"text":"a"}]})" << 1
                                             << "Invalid OCR region ID" << 0;
        // JSON has a single number type, so 2.0 is the whole number 2. With three lines it is also
        // the last valid id; 3 is refused below.
        QTest::newRow("id 2.0") << R"({"regions":[{"id":2.0,"text":"a"}]})" << 3 << "" << 1;
        QTest::newRow("id \"2\"") << R"({"regions":[{"id":"2","text":"a"}]})" << 3 << "Invalid OCR region ID" << 0;
        QTest::newRow("id 2.5") << R"({"regions":[{"id":2.5,"text":"a"}]})" << 3 << "Invalid OCR region ID" << 0;
        QTest::newRow("id -1") << R"({"regions":[{"id":-1,"text":"a"}]})" << 3 << "Invalid OCR region ID" << 0;
        QTest::newRow("id past the lines") << R"({"regions":[{"id":3,"text":"a"}]})" << 3 << "Invalid OCR region ID" << 0;
        QTest::newRow("duplicate id") << R"({"regions":[{"id":1,"text":"a"},{"id":1,"text":"b"}]})" << 3
                                      << "Duplicate OCR region ID" << 0;
        // Box values are x, y, width and height in thousandths of the image, so 1000 stands for a
        // full side.
        QTest::newRow("whole image box") << R"({"regions":[{"box":[0,0,1000,1000],"text":"a"}]})" << 0 << "" << 1;
        // Start and width are each within range, but 600 + 500 = 1100 passes the right edge at
        // 1000.
        QTest::newRow("box past the right") << R"({"regions":[{"box":[600,0,500,10],"text":"a"}]})" << 0
                                            << "Region box outside image" << 0;
        QTest::newRow("zero width") << R"({"regions":[{"box":[0,0,0,10],"text":"a"}]})" << 0
                                    << "Region box outside image" << 0;
        // A negative value is reported as an invalid box, not as a box outside the image.
        QTest::newRow("negative x") << R"({"regions":[{"box":[-1,0,10,10],"text":"a"}]})" << 0
                                    << "Invalid region box" << 0;
        QTest::newRow("string in box") << R"({"regions":[{"box":[0,"0",10,10],"text":"a"}]})" << 0
                                       << "Invalid region box" << 0;
        QTest::newRow("three numbers") << R"({"regions":[{"box":[0,0,10],"text":"a"}]})" << 0
                                       << "Missing region box" << 0;
        QTest::newRow("box missing") << R"({"regions":[{"id":0,"text":"a"}]})" << 0 << "Missing region box" << 0;
        // On the 100 px wide test image 30 thousandths are 3 px, which is below the smallest side
        // accepted.
        QTest::newRow("3 px region") << R"({"regions":[{"box":[0,0,30,500],"text":"a"}]})" << 0
                                     << "Region too small" << 0;
    }
    void readReply()
    {
        QFETCH(QString, reply);
        QFETCH(int, lineCount);
        QFETCH(QString, error);
        QFETCH(int, regions);
        // The line count picks the mode: 0 gives an empty list and so box mode. The image size
        // makes one pixel equal to 10 box units.
        const steps::ReplyRegions read = steps::readReply(reply, lines(lineCount), QSize(100, 100), CancelFlag());
        QCOMPARE(read.error, error);
        QCOMPARE(read.regions.size(), regions);
    }

    void regionGeometry()
    {
        // Box mode: nearest pixel, halves away from zero.
        steps::ReplyRegions read = steps::readReply(R"({"regions":[{"box":[105,250,500,500],"text":" a "}]})", {},
                                                    QSize(10, 10), CancelFlag());
        // The image is 10 px wide, so 105 becomes 1.05 and rounds to 1, 250 becomes 2.5 and rounds
        // up to 3, and 500 becomes 5.
        QCOMPARE(read.regions.value(0).box, QRect(1, 3, 5, 5));
        QCOMPARE(read.regions.value(0).text, QStringLiteral("a"));
        // In box mode no recognised line stands behind the region, which the index -1 says.
        QCOMPARE(read.regions.value(0).sourceIndex, -1);
        // Id mode: an OCR box partly outside the image is clipped.
        const QVector<OcrLine> outside{{QRect(90, 90, 30, 30), QStringLiteral("x"), 0}};
        read = steps::readReply(R"({"regions":[{"id":0,"text":"a"}]})", outside, QSize(100, 100), CancelFlag());
        // The line's box runs from 90 to 119, and the image ends at 99, so 10 px are left each
        // way.
        QCOMPARE(read.regions.value(0).box, QRect(90, 90, 10, 10));
        QCOMPARE(read.regions.value(0).sourceIndex, 0);
    }

    void backgroundVote()
    {
        // Two colours with equal counts: the one that reached the count first stays.
        QImage image(2, 1, QImage::Format_ARGB32);
        // Both colours get one vote each. The left pixel is read first, so red has to win; a tie
        // settled any other way could change the patch colour.
        image.setPixel(0, 0, qRgb(200, 10, 10));
        image.setPixel(1, 0, qRgb(10, 10, 200));
        QColor colour;
        QVERIFY(steps::backgroundColour(image, image.rect(), CancelFlag(), &colour));
        QCOMPARE(colour, QColor(200, 10, 10));
        // The winner's samples are averaged; other keys are left out.
        image = QImage(3, 1, QImage::Format_ARGB32);
        // 100 and 103 are near enough to share a key and outvote the black pixel 2 to 1. Their
        // mean is 101.5, which is cut to 101.
        image.setPixel(0, 0, qRgb(100, 100, 100));
        image.setPixel(1, 0, qRgb(103, 103, 103));
        image.setPixel(2, 0, qRgb(0, 0, 0));
        QVERIFY(steps::backgroundColour(image, image.rect(), CancelFlag(), &colour));
        QCOMPARE(colour, QColor(101, 101, 101));
        // With the flag set the step returns false, and the colour is not to be used.
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        QVERIFY(!steps::backgroundColour(image, image.rect(), flag, &colour));
    }

    // Each row gives a text box, the boxes of other lines that hold growth back, and what is
    // painted on white. The expected rectangle is the area to be painted over: it grows past the
    // box to cover ink that spills out.
    void paintRectGrowth_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QVector<QRect>>("blocking");
        QTest::addColumn<QVector<QRect>>("ink");   // black
        QTest::addColumn<QVector<QRect>>("faint"); // light grey, an anti-aliased rim
        QTest::addColumn<QRect>("expected");
        // The box covers columns and rows 20 to 49, which is what the numbers in the rows below
        // count from.
        const QRect box(20, 20, 30, 30);
        const QVector<QRect> spill{QRect(17, 25, 8, 10)}; // 3 px left of the box
        QTest::newRow("grows over the spill") << box << QVector<QRect>() << spill << QVector<QRect>()
                                              << QRect(17, 20, 33, 30);
        // The ink ends at column 17 and the grey rim fills columns 15 and 16. Without the rim the
        // rectangle would stop at 17 and leave a pale edge of the old letters.
        QTest::newRow("takes in the faint rim")
            << box << QVector<QRect>() << spill << QVector<QRect>{QRect(15, 26, 2, 6)} << QRect(15, 20, 35, 30);
        // The other line ends at column 13, which leaves columns 14 to 19 free. Half of these six
        // may be taken, so the limit is column 17, just where the ink ends.
        QTest::newRow("stopped midway to a line beside")
            << box << QVector<QRect>{QRect(0, 0, 14, 60)} << spill << QVector<QRect>() << QRect(17, 20, 33, 30);
        // Only columns 18 and 19 are free here. One of them may be taken, so growth stops at 19
        // although the ink goes on to 17.
        QTest::newRow("stopped midway to a line beside, closer")
            << box << QVector<QRect>{QRect(0, 0, 18, 60)} << spill << QVector<QRect>() << QRect(19, 20, 31, 30);
        QTest::newRow("stopped by the image edge")
            << QRect(1, 20, 30, 30) << QVector<QRect>() << QVector<QRect>{QRect(-2, 25, 8, 10)} << QVector<QRect>()
            << QRect(0, 20, 31, 30);
        // The box ends 8 px inside the lettering on every side.
        QTest::newRow("lettering all round")
            << box << QVector<QRect>() << QVector<QRect>{QRect(12, 12, 46, 46)} << QVector<QRect>()
            << QRect(12, 12, 46, 46);
        // A dot 4 px above the stroke it belongs to (the gap a quarter of the height allows is 7 px).
        QTest::newRow("dot above a gap")
            << box << QVector<QRect>() << QVector<QRect>{QRect(25, 20, 3, 30), QRect(25, 12, 3, 4)}
            << QVector<QRect>() << QRect(20, 12, 30, 38);
        // The top of a glyph 8 px above a box that holds none of its ink at the edge.
        QTest::newRow("stroke beyond an empty edge")
            << box << QVector<QRect>() << QVector<QRect>{QRect(30, 26, 10, 20), QRect(22, 14, 26, 3)}
            << QVector<QRect>() << QRect(20, 14, 30, 36);
        // The strip above ends at row 7, so 12 empty rows separate it from the box. That is more
        // than the 7 px gap allowed for a dot, and the strip is taken for another line.
        QTest::newRow("the next line stays out")
            << box << QVector<QRect>() << QVector<QRect>{QRect(25, 22, 20, 25), QRect(20, 0, 30, 8)}
            << QVector<QRect>() << box;
        // Rows 10 to 19 are free between the line above and the box. Half of them may be taken, so
        // the top stops at row 15 even though the ink starts at row 8.
        QTest::newRow("stopped midway to a line above")
            << box << QVector<QRect>{QRect(20, 0, 30, 10)} << QVector<QRect>{QRect(25, 8, 20, 30)} << QVector<QRect>()
            << QRect(20, 15, 30, 35);
        // The rectangle grows left over the ink, then stops above short of the line's box.
        QTest::newRow("a line diagonal to the box blocks")
            << box << QVector<QRect>{QRect(0, 0, 18, 18)} << QVector<QRect>{QRect(14, 14, 20, 20)} << QVector<QRect>()
            << QRect(QPoint(14, 18), QPoint(49, 49));
        // The ink covers rows 20 to 59. Upwards the rectangle may grow by no more than the box
        // height of 10, from row 45 to 35; downwards the ink ends after 5 rows, at 59.
        QTest::newRow("reach ends at the box height")
            << QRect(40, 45, 30, 10) << QVector<QRect>() << QVector<QRect>{QRect(42, 20, 26, 40)} << QVector<QRect>()
            << QRect(40, 35, 30, 25);
    }
    void paintRectGrowth()
    {
        QFETCH(QRect, box);
        QFETCH(QVector<QRect>, blocking);
        QFETCH(QVector<QRect>, ink);
        QFETCH(QVector<QRect>, faint);
        QFETCH(QRect, expected);
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The rim goes on first, so black stays on top wherever the two overlap. Parts of a
        // rectangle outside the image are clipped by the painter.
        for (const QRect &rect : faint)
            painter.fillRect(rect, QColor(215, 215, 215));
        for (const QRect &rect : ink)
            painter.fillRect(rect, Qt::black);
        painter.end();
        QCOMPARE(steps::paintRect(image, box, Qt::white, blocking), expected);
    }

    void startSize_data()
    {
        QTest::addColumn<int>("inkRows");
        QTest::addColumn<int>("boxHeight");
        QTest::addColumn<int>("expected");
        // 20 rows of ink give 25 px, a factor of 1.25. At that rate 30 rows would give 37 px,
        // which the box height of 30 cuts down in a later row.
        QTest::newRow("20 ink rows") << 20 << 40 << 25;
        // Without ink there is nothing to measure, and the size comes from the height of the box
        // instead.
        QTest::newRow("no ink") << 0 << 40 << 35;
        QTest::newRow("capped by the box") << 30 << 30 << 30;
        QTest::newRow("at least 4") << 1 << 4 << 4;
        QTest::newRow("at most 128") << 150 << 200 << 128;
    }
    void startSize()
    {
        QFETCH(int, inkRows);
        QFETCH(int, boxHeight);
        QFETCH(int, expected);
        QImage image(50, boxHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The ink starts at the top row and is inkRows high, so the number of rows holding ink is
        // exactly inkRows. With 0 the rectangle is empty and nothing is painted.
        painter.fillRect(QRect(5, 0, 30, inkRows), Qt::black);
        painter.end();
        int size = 0;
        QVERIFY(steps::startFontSize(image, image.rect(), Qt::white, CancelFlag(), &size));
        QCOMPARE(size, expected);
    }

    void fitting()
    {
        // There is ample room, so the start size has to come back as it was: fitting shrinks text
        // but does not enlarge it.
        QTextLayout small(QStringLiteral("Hello"));
        steps::Fit fit = steps::fitText(&small, 40, QSize(400, 60));
        QVERIFY(fit.fits);
        QCOMPARE(fit.pixelSize, 40);
        QTextLayout shrinking(QStringLiteral("a longer sentence that has to wrap"));
        fit = steps::fitText(&shrinking, 40, QSize(120, 40));
        QVERIFY(fit.fits);
        // The exact size depends on the font installed, so only its range is checked: smaller than
        // the start size and not below 4.
        QVERIFY(fit.pixelSize < 40 && fit.pixelSize >= 4);
        QVERIFY(fit.height <= 40);
        // The search ends at the smallest size, 4, and says that the text does not fit.
        // keptUnchanged shows what render makes of such a region.
        QTextLayout never(QString(400, QLatin1Char('W')));
        fit = steps::fitText(&never, 20, QSize(20, 5));
        QVERIFY(!fit.fits);
        QCOMPARE(fit.pixelSize, 4);
    }

    void borderColour()
    {
        // The samples are the 3 x 3 pixels from (5, 5) to (7, 7). Sorted, five bright values take
        // indices 4 to 8, so index 4 is bright.
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(qRgb(10, 10, 10));
        // Five of the nine samples beyond corner (4, 4) towards (+1, +1) are bright: the upper median is.
        for (const QPoint &p : {QPoint(5, 5), QPoint(6, 5), QPoint(7, 5), QPoint(5, 6), QPoint(6, 6)})
            image.setPixel(p, qRgb(200, 100, 50));
        QCOMPARE(steps::dominantBorderColor(image, Qt::green, 4, 4, 1, 1), QColor(200, 100, 50));
        // Four bright of nine: the dark value at index 4 of the sorted samples.
        image.setPixel(6, 6, qRgb(10, 10, 10));
        QCOMPARE(steps::dominantBorderColor(image, Qt::green, 4, 4, 1, 1), QColor(10, 10, 10));
        // From corner (0, 0) towards (-1, -1) no sample lies inside the image, so the colour
        // passed in comes back.
        QCOMPARE(steps::dominantBorderColor(image, Qt::green, 0, 0, -1, -1), QColor(Qt::green));
    }

    void gradientCorners()
    {
        bool cancelled = false;
        // The colours are given in the order top left, top right, bottom left, bottom right. The
        // last one is fully transparent, which lets the test check that alpha is blended as well.
        const QImage patch = steps::gradientPatch(QSize(7, 5), QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 255, 0),
                                                  QColor(0, 0, 255, 0), CancelFlag(), &cancelled);
        QVERIFY(!cancelled);
        // (0, 0): tx = 2/10, ty = 2/8.
        QCOMPARE(QColor::fromRgba(patch.pixel(0, 0)), QColor(38, 51, 13, 242));
        // (6, 4): tx = 8/10, ty = 6/8.
        QCOMPARE(QColor::fromRgba(patch.pixel(6, 4)), QColor(51, 38, 153, 102));
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        // A cancelled call returns a null image and sets the output flag, so the caller can tell
        // it from a finished patch.
        QVERIFY(steps::gradientPatch(QSize(7, 5), Qt::black, Qt::black, Qt::black, Qt::black, flag, &cancelled)
                    .isNull());
        QVERIFY(cancelled);
    }

    // A flat screenshot: a long source line gets a short translation; the rest of the box is clean and the
    // recognised line carries the new text.
    void flatScreenshotIdMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flat.png"));
        QString error;
        QVERIFY2(text_image::render(path, QSize(420, 120), {{QStringLiteral("WWWWWWWWWW"), QPoint(20, 60), 32}},
                                    &error, QStringLiteral("xc:#f4f4f4")),
                 qPrintable(error));
        const QImage source(path);
        const QRect box(16, 30, 340, 40);
        // The reply names only id 0. The second line has no translation and must come out with its
        // text unchanged.
        const QVector<OcrLine> ocr{{box, QStringLiteral("WWWW"), 0}, {QRect(10, 90, 40, 20), QStringLiteral("x"), 0}};
        const Result result = render(source, R"({"regions":[{"id":0,"text":"ok"}]})", ocr, CancelFlag());
        QCOMPARE(result.error, QString());
        QCOMPARE(result.image.format(), QImage::Format_ARGB32);
        QCOMPARE(result.unchangedRegions, 0);
        // A failed QCOMPARE leaves the test at once, so this size check protects the at() calls
        // below.
        QCOMPARE(result.lines.size(), 2);
        QCOMPARE(result.lines.at(0).text, QStringLiteral("ok"));
        QCOMPARE(result.lines.at(1).text, QStringLiteral("x"));
        // This makes sure the source really has lettering at the right end of the box. Without it,
        // finding no ink there afterwards would prove nothing.
        QVERIFY(inkPixels(source, QRect(200, 30, 150, 40), qRgb(244, 244, 244)) > 50);
        QCOMPARE(inkPixels(result.image, QRect(200, 30, 150, 40), qRgb(244, 244, 244)), 0);
        QVERIFY(inkPixels(result.image, QRect(16, 30, 100, 40), qRgb(244, 244, 244)) > 0); // the new text
        QVERIFY(saveScreen(QStringLiteral("flat-before"), source));
        QVERIFY(saveScreen(QStringLiteral("flat-after"), result.image));
    }

    // A busy photo in box mode, rendered on a pool thread as the viewer does.
    void busyPhotoBoxMode()
    {
        QImage source = busyPhoto(QSize(400, 200));
        {
            // The inner block destroys the painter, which ends painting before the image is read
            // on another thread.
            QPainter painter(&source);
            for (int x = 60; x < 300; x += 24)
                painter.fillRect(QRect(x, 80, 4, 30), QColor(5, 5, 5));
        }
        const QString reply = R"({"regions":[{"box":[125,375,750,200],"text":"Photo"}]})";
        // result() waits for the pool thread, so the locals captured by reference outlive their
        // use there.
        const Result result = QtConcurrent::run([&] { return render(source, reply, {}, CancelFlag()); }).result();
        QCOMPARE(result.error, QString());
        QCOMPARE(result.unchangedRegions, 0);
        QCOMPARE(result.lines.size(), 1);
        // On 400 x 200 px the box values 125, 375, 750 and 200 become 50, 75, 300 and 40.
        QCOMPARE(result.lines.at(0).box, QRect(50, 75, 300, 40));
        // In box mode no recognition score exists, and the line is given full confidence.
        QCOMPARE(result.lines.at(0).confidence, 1.0f);
        QCOMPARE(result.lines.at(0).text, QStringLiteral("Photo"));
        // Right of the new word the strokes are gone and the grain is back.
        const QImage right = result.image.copy(200, 78, 140, 34);
        // The cut-out starts at column 200 and would hold the strokes at 204, 228, 252 and 276 if
        // they had been left. Their grey value is 5, while the grain stays far above 100, so a
        // pixel below 100 can only come from a stroke.
        int dark = 0;
        for (int y = 0; y < right.height(); ++y)
            for (int x = 0; x < right.width(); ++x)
                dark += qGray(right.pixel(x, y)) < 100;
        QCOMPARE(dark, 0);
        QVERIFY(saveScreen(QStringLiteral("busy-before"), source));
        QVERIFY(saveScreen(QStringLiteral("busy-after"), result.image));
    }

    // Light text on a dark background is painted light.
    void lightOnDark()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dark.png"));
        QString error;
        QVERIFY2(text_image::render(path, QSize(360, 100), {{QStringLiteral("Night mode"), QPoint(20, 60), 36,
                                                             text_image::sansFont(), QStringLiteral("#f0f0f0")}},
                                    &error, QStringLiteral("gradient:#202830-#101418")),
                 qPrintable(error));
        const QImage source(path);
        const Result result = render(source, R"({"regions":[{"box":[30,200,900,600],"text":"Nacht"}]})", {},
                                     CancelFlag());
        QCOMPARE(result.error, QString());
        QCOMPARE(result.unchangedRegions, 0);
        int light = 0;
        // The reply's box comes to about (11, 20, 324, 60) on this image, and the loops span it.
        // The ground is far darker than 200, so only light lettering is counted.
        for (int y = 20; y < 80; ++y)
            for (int x = 10; x < 340; ++x)
                light += qGray(result.image.pixel(x, y)) > 200;
        QVERIFY(light > 20);
        QVERIFY(saveScreen(QStringLiteral("dark-before"), source));
        QVERIFY(saveScreen(QStringLiteral("dark-after"), result.image));
    }

    // Bold dark lettering can outnumber the ground inside a tight recognition box, while the patch painted
    // under the new text takes its colour from around the box: the pen is chosen against that patch, so the
    // text reads with a contrast ratio of at least 4.5:1.
    void penContrastsWithThePatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ground");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QString>("translation");
        // The boxes are only 22 px high while the lettering is 56 px, so they cut through the
        // middle of the letters, where thick strokes fill most of the area.
        QTest::newRow("cream sign") << QStringLiteral("NINE TO FIVE") << QStringLiteral("rgb(245,240,226)")
                                    << QRect(32, 40, 400, 22) << QStringLiteral("nine to five");
        QTest::newRow("white sign") << QStringLiteral("NO") << QStringLiteral("rgb(250,250,250)")
                                    << QRect(32, 40, 80, 22) << QStringLiteral("no");
    }

    void penContrastsWithThePatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, ground);
        QFETCH(QRect, box);
        QFETCH(QString, translation);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sign.png"));
        QString error;
        // The bold font and the extra 4 px stroke in the same dark colour widen the letters until
        // their ink outnumbers the ground inside the box.
        QVERIFY2(text_image::render(path, QSize(600, 100),
                                    {{text, QPoint(24, 72), 56,
                                      QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"),
                                      QStringLiteral("#1c1c1c")}},
                                    &error, QStringLiteral("xc:") + ground,
                                    {QStringLiteral("-stroke"), QStringLiteral("#1c1c1c"), QStringLiteral("-strokewidth"),
                                     QStringLiteral("4")}),
                 qPrintable(error));
        const QImage source(path);
        // Inside the box the ink is the most frequent colour.
        QColor vote;
        // This checks the test picture itself. If the ground won the vote, the contrast test below
        // would pass without touching the hard case.
        QVERIFY(steps::backgroundColour(source, box, CancelFlag(), &vote));
        QVERIFY2(vote.lightness() < 100, qPrintable(vote.name()));

        const QVector<OcrLine> ocr{{box, text, 0}};
        const QJsonArray regions{QJsonObject{{"id", 0}, {"text", translation}}};
        const Result result = render(source, regionsJson(regions), ocr, CancelFlag());
        QCOMPARE(result.error, QString());
        QCOMPARE(result.unchangedRegions, 0);
        // The row's name becomes part of the file name with dashes for spaces, so the rows do not
        // overwrite each other's image.
        QVERIFY(saveScreen(QStringLiteral("sign-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')),
                           result.image));

        // The patch is the colour most of the box now has; the text is what stands out from it most.
        const auto luminance = [](QRgb c) {
            // The relative luminance of WCAG: each channel is turned from its sRGB value into
            // linear light and then weighted, giving 0 for black and 1 for white.
            const auto linear = [](int v) {
                const double s = v / 255.0;
                return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
        };
        QColor patch;
        QVERIFY(steps::backgroundColour(result.image, box, CancelFlag(), &patch));
        // The search starts from the patch colour itself, at distance 0, so any differing pixel
        // replaces it. If no text had been painted, pen and patch would stay equal and the ratio
        // of 1 would fail the test.
        QRgb pen = patch.rgb();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (steps::colourDistance(result.image.pixel(x, y), patch.rgb()) > steps::colourDistance(pen, patch.rgb()))
                    pen = result.image.pixel(x, y);
        const double a = luminance(pen), b = luminance(patch.rgb());
        // The lighter of the two goes on top, so the ratio is at least 1 for dark and for light
        // pens. Black on white gives 1.05 / 0.05 = 21.
        const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("pen %1 on %2: %3:1")
                                              .arg(QColor(pen).name(), patch.name()).arg(ratio, 0, 'f', 2)));
    }

    // A text that cannot fit, and a busy region past the deadline, are left as they were and counted; a
    // flat region still gets its gradient.
    void keptUnchanged()
    {
        QImage source = busyPhoto(QSize(400, 200));
        {
            QPainter painter(&source);
            // The upper half is flat with a black bar, the lower half keeps its grain and gets
            // dark strokes, so one image offers both kinds of background.
            painter.fillRect(QRect(0, 0, 400, 100), QColor(240, 240, 240));
            painter.fillRect(QRect(40, 40, 100, 8), Qt::black);
            for (int x = 60; x < 300; x += 12)
                painter.fillRect(QRect(x, 120, 4, 30), QColor(20, 20, 20));
        }
        // On this image the boxes are (20, 20, 160, 40) over the bar, (50, 115, 300, 40) over the
        // strokes, and (240, 20, 8, 5), which is far too small for 200 letters.
        const QString reply = QString(R"({"regions":[{"box":[50,100,400,200],"text":"flat"},)"
                                      R"({"box":[125,575,750,200],"text":"busy"},)"
                                      R"({"box":[600,100,20,25],"text":"%1"}]})")
                                  .arg(QString(200, QLatin1Char('W')));
        steps::RenderOptions pastDeadline;
        // A timer of 0 ms has already expired when rendering starts, so the outcome does not
        // depend on the speed of the machine.
        pastDeadline.repairDeadline = QDeadlineTimer(0);
        const Result result = steps::render(source, reply, {}, CancelFlag(), pastDeadline);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.unchangedRegions, 2);
        // Only the flat region yields a line; the two regions left alone are counted but not
        // listed.
        QCOMPARE(result.lines.size(), 1);
        // The rectangle is the busy region's box. Its pixels must equal the source exactly, which
        // also rules out a repair that was begun and given up.
        QCOMPARE(result.image.copy(50, 115, 300, 40), source.convertToFormat(QImage::Format_ARGB32).copy(50, 115, 300, 40));
        // This is the right end of the black bar, beyond the short new word, so the patch must
        // have covered it completely.
        QCOMPARE(inkPixels(result.image, QRect(100, 40, 40, 8), qRgb(240, 240, 240)), 0);
        QVERIFY(saveScreen(QStringLiteral("unchanged-before"), source));
        QVERIFY(saveScreen(QStringLiteral("unchanged-after"), result.image));
    }

    // Setting the flag once painting has begun still ends the call: no half-painted image comes back.
    void cancelledWhilePainting()
    {
        QImage source(300, 200, QImage::Format_RGB32);
        source.fill(QColor(230, 230, 230));
        const QString reply = R"({"regions":[{"box":[0,0,500,200],"text":"one"},{"box":[0,400,500,200],"text":"two"},)"
                              R"({"box":[500,400,500,200],"text":"three"}]})";
        const CancelFlag flag = makeCancelFlag();
        steps::RenderOptions options;
        QVector<int> painted;
        // The callback sets the flag as soon as the first region is reported, which places the
        // cancellation in the middle of painting on every run without any timing.
        options.regionPainted = [&](int region) {
            painted.append(region);
            cancel(flag);
        };
        const Result result = QtConcurrent::run([&] { return steps::render(source, reply, {}, flag, options); }).result();
        // Two more regions were waiting, yet only region 0 was reported: the flag is looked at
        // again before the next one is painted.
        QCOMPARE(painted, QVector<int>{0});
        QCOMPARE(result.error, QStringLiteral("Cancelled"));
        QVERIFY(result.image.isNull());
    }

    // Regions repaired side by side give the image, lines and counts of regions repaired one after another.
    void sameResultOnOneThread()
    {
        QImage source = busyPhoto(QSize(640, 360));
        QVector<OcrLine> ocr;
        {
            QPainter painter(&source);
            QFont font;
            font.setPixelSize(22);
            painter.setFont(font);
            painter.setPen(QColor(8, 8, 8));
            for (int i = 0; i < 8; ++i) {
                const QRect box(20 + (i % 2) * 320, 20 + (i / 2) * 85, 280, 34);
                painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sample line %1").arg(i));
                ocr.append({box, QStringLiteral("Sample line %1").arg(i), 0});
            }
        }
        QJsonArray regions;
        for (int i = 0; i < ocr.size(); ++i)
            regions.append(QJsonObject{{"id", i}, {"text", QStringLiteral("Zeile %1").arg(i)}});
        regions.append(QJsonObject{{"id", 8}, {"text", QString(300, QLatin1Char('W'))}}); // never fits
        // Id 8 refers to this line. It is added after the loop over ocr.size(); added earlier, it
        // would get an entry there too, and the reply would fail with a duplicate id.
        ocr.append({QRect(500, 330, 60, 12), QStringLiteral("small"), 0});
        const QString reply = regionsJson(regions);

        const auto renderOn = [&](int threads) {
            steps::RenderOptions options;
            // With a deadline, a slower run could leave more regions unchanged. Without one, the
            // number of threads is the only difference between the two calls.
            options.repairDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
            options.repairThreads = threads;
            return steps::render(source, reply, ocr, CancelFlag(), options);
        };
        const Result single = renderOn(1);
        const Result parallel = renderOn(4);
        QCOMPARE(single.error, QString());
        // The one unchanged region is the text of 300 letters, which has no room in a box of 60 x
        // 12 px.
        QCOMPARE(single.unchangedRegions, 1);
        QCOMPARE(parallel.error, QString());
        QCOMPARE(parallel.unchangedRegions, single.unchangedRegions);
        QCOMPARE(parallel.lines.size(), single.lines.size());
        for (int i = 0; i < single.lines.size(); ++i) {
            QCOMPARE(parallel.lines.at(i).text, single.lines.at(i).text);
            QCOMPARE(parallel.lines.at(i).box, single.lines.at(i).box);
        }
        QVERIFY(parallel.image == single.image);
        // Two runs that both left the source alone would be equal as well, so the result must also
        // differ from the source.
        QVERIFY(single.image != source.convertToFormat(QImage::Format_ARGB32));
    }

    void failures()
    {
        const CancelFlag flag = makeCancelFlag();
        cancel(flag);
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString reply = R"({"regions":[{"box":[0,0,500,500],"text":"a"}]})";
        // Here the flag is set before the call, in contrast to cancelledWhilePainting, and the
        // outcome is the same: an error and no image.
        Result result = render(image, reply, {}, flag);
        QCOMPARE(result.error, QStringLiteral("Cancelled"));
        QVERIFY(result.image.isNull());
        result = render(QImage(), reply, {}, CancelFlag());
        QCOMPARE(result.error, QStringLiteral("Missing source image"));
        // The first region is fine, but 5 thousandths of 100 px is half a pixel. The bad second
        // entry fails the whole call, and no image with only the first region comes back.
        result = render(image, R"({"regions":[{"box":[0,0,500,500],"text":"a"},{"box":[0,0,5,5],"text":"b"}]})", {},
                        CancelFlag());
        QCOMPARE(result.error, QStringLiteral("Region too small"));
        QVERIFY(result.image.isNull());
    }
};

// The tests draw text and lay it out with fonts, which needs a GUI application object; QTEST_MAIN
// creates it before the tests run.
QTEST_MAIN(ImageTranslationTest)
#include "tst_imagetranslation.moc"
