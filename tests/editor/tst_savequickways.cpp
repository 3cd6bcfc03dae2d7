// The quick ways a save takes give what the plain ones gave: a mosaic enlarged straight into the picture is the
// mosaic the toolkit's enlarged picture drew; the drawn pixels merged a strip at a time are those merged all at
// once; and a block decoded with its margin is the same whichever larger part of the photo is decoded with it,
// so that a save may decode the blocks around what was drawn before it knows which of them it codes. The plain
// ways are kept here as they were written.

#include "editor/editortesthelpers.h"
#include "editor/imageeditorwidget.h"
#include "editor/savedpixels.h"
#include "media/jpegdecode.h"
#include "support/fixtureprogram.h"

#include <QColorSpace>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

using Editor = ImageEditorWidget;
using Element = ImageEditorWidget::Element;

namespace {

// A picture of noise over gradients, of `format`; with transparency in places when the format has it.
QImage noise(const QSize &size, QImage::Format format, quint32 seed)
{
    // Built as straight 8-bit ARGB whatever `format` is, so the loop can write plain QRgb values;
    // the conversion at the end premultiplies, packs or widens them.
    QImage image(size, QImage::Format_ARGB32);
    // A fixed seed gives the same picture on each run, so a row that differs can be reproduced.
    QRandomGenerator random(seed);
    const bool alpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // n is 0 to 63, so with the -32 below it shifts red and green by -32 to 31; at x = 0
            // red comes to -32 to 31 and is held to 0 to 31.
            const int n = int(random.bounded(64));
            // Alpha varies in cells 7 wide and 5 high, one in three along each row of cells: x =
            // 14, y = 5 gives 2 + 1 = 3, a multiple of 3, so that pixel gets a random alpha. The
            // other cells stay opaque.
            line[x] = qRgba(qBound(0, 255 * x / qMax(1, size.width()) - 32 + n, 255),
                            qBound(0, 255 * y / qMax(1, size.height()) - 32 + n, 255), int(random.bounded(256)),
                            alpha && (x / 7 + y / 5) % 3 == 0 ? int(random.bounded(256)) : 255);
        }
    }
    return image.convertToFormat(format);
}

// The mosaic as it was drawn before: the part copied out, averaged to its blocks, the blocks enlarged to a picture
// of the part's size and drawn over it.
void pixelateAsBefore(QImage &picture, const QRect &rect, int blocksAcross, int blocksDown)
{
    // The part is copied out first so that the averages take in no pixel from outside `rect`. At
    // least one block each way is asked for, as scaling to a size of 0 gives a null picture.
    const QImage blocks = picture.copy(rect).scaled(qMax(1, blocksAcross), qMax(1, blocksDown), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
    // The fast transformation takes the nearest pixel, so each block stays one flat colour with
    // hard edges; a smooth one would blend neighbouring blocks.
    const QImage enlarged = blocks.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QPainter painter(&picture);
    // Source replaces the pixels, alpha included. With the default mode a half-transparent block
    // would be blended over the very detail it is to cover.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(rect.topLeft(), enlarged);
}

// The flattened picture of mosaics as it was made before.
QImage mosaicsAsBefore(const Editor::Flattening &flattening)
{
    // Element coordinates count from the crop's corner, not the photo's: with a crop at (17, 33),
    // an element at x = 5 lies at x = 22 of the photo.
    QImage picture = flattening.source.copy(flattening.crop);
    // The order matters where mosaics overlap: a later one averages pixels an earlier one has
    // already replaced.
    for (const Element &element : flattening.elements) {
        const double block = ImageEditorTestAccess::renderedMosaicBlock(element, picture.size());
        // A drag may end above or left of its start, hence normalized(). The rectangle is then
        // rounded outwards to whole pixels and clipped: 3.4 to 993.6 across becomes 3 to 994,
        // which is 991 pixels.
        const QRect area = QRectF(element.start, element.end).normalized().toAlignedRect() & picture.rect();
        if (area.isEmpty())
            continue;
        // A block below half a pixel rounds to 0, which would divide by zero on the next line.
        const int edge = qMax(1, int(std::lround(block)));
        // Whole-number division drops the remainder, and the enlargement spreads it over the
        // blocks: 991 pixels with an edge of 13 give 76 blocks of a little over 13. An area
        // narrower than the edge gives 0, raised to one block.
        pixelateAsBefore(picture, area, qMax(1, area.width() / edge), qMax(1, area.height() / edge));
    }
    return picture;
}

// A mosaic element over `rect`. The corners are QRectF's, so `end` is exactly start plus size,
// without the one-pixel offset QRect's bottomRight() has.
Element mosaic(const QRectF &rect, double block)
{
    Element element;
    element.type = Editor::Mosaic;
    element.start = rect.topLeft();
    element.end = rect.bottomRight();
    element.width = 8;
    element.block = block;
    return element;
}

// The drawn pixels merged as before: every one gathered at once and converted together.
QImage mergedAsBefore(QImage own, const QImage &edited, const QImage &touched)
{
    QImage result = std::move(own);
    // The marked pixels in row order. A pixel's index here is also its place in `drawn`, and both
    // loops below rely on that.
    QVector<QPoint> where;
    for (int y = 0; y < touched.height(); ++y) {
        for (int x = 0; x < touched.width(); ++x) {
            if (touched.constScanLine(y)[x])
                where.append(QPoint(x, y));
        }
    }
    // With nothing marked, `drawn` would have no rows and be a null picture.
    if (where.isEmpty())
        return result;
    constexpr int kRow = 4096;
    // The rows are rounded up: 93000 pixels need (93000 + 4095) / 4096 = 23 rows, the last holding
    // 2888 of them.
    QImage drawn(kRow, int((where.size() + kRow - 1) / kRow), QImage::Format_ARGB32);
    // A new QImage is uninitialised; this gives the unused end of the last row a defined value
    // before the colour conversion runs over it.
    drawn.fill(Qt::transparent);
    for (int n = 0; n < where.size(); ++n) {
        // Reads `edited` as 32-bit pixels, so it must be of a 32-bit format, as the test rows make
        // it.
        const QRgb pixel = reinterpret_cast<const QRgb *>(edited.constScanLine(where.at(n).y()))[where.at(n).x()];
        // Premultiplied colours are turned back to straight ones, since `drawn` is ARGB32 and the
        // colour conversion must see the real colour, not one darkened by its alpha.
        reinterpret_cast<QRgb *>(drawn.scanLine(n / kRow))[n % kRow] =
            edited.format() == QImage::Format_ARGB32_Premultiplied ? qUnpremultiply(pixel) : pixel;
    }
    const QColorSpace srgb(QColorSpace::SRgb);
    // The drawn pixels are taken to be sRGB. A photo without a colour space, or already in sRGB,
    // gets their values unchanged.
    if (result.colorSpace().isValid() && result.colorSpace() != srgb) {
        // This only labels the pixels; the next call changes their values, and needs to know the
        // space they start from.
        drawn.setColorSpace(srgb);
        drawn.convertToColorSpace(result.colorSpace());
    }
    for (int n = 0; n < where.size(); ++n) {
        QRgb pixel = reinterpret_cast<const QRgb *>(drawn.constScanLine(n / kRow))[n % kRow];
        // A photo without alpha takes the straight colour at full opacity, with no blending:
        // 0x80ff0000 becomes 0xffff0000. The byte counts even in RGB32, as sameBytes() compares
        // it.
        if (!result.hasAlphaChannel())
            pixel |= 0xff000000u;
        const QPoint &p = where.at(n);
        // For a 64-bit photo each 8-bit channel is widened by repeating its byte, so 0x80 becomes
        // 0x8080 and 0xff becomes 0xffff. The other branch expects 32-bit pixels that are not
        // premultiplied.
        if (result.depth() == 64)
            reinterpret_cast<QRgba64 *>(result.scanLine(p.y()))[p.x()] = QRgba64::fromArgb32(pixel);
        else
            reinterpret_cast<QRgb *>(result.scanLine(p.y()))[p.x()] = pixel;
    }
    return result;
}

// Where the rows mark pixels: every third in a band, a disc, everything, or nothing.
QImage mask(const QSize &size, const QString &shape)
{
    QImage touched(size, QImage::Format_Grayscale8);
    // "none" has no branch of its own: it ends here with every byte 0, which mergedAsBefore()
    // reads as not drawn.
    touched.fill(shape == QLatin1String("all") ? 255 : 0);
    if (shape == QLatin1String("sparse")) {
        // The middle half of the height, each row's start shifted by y % 3 so that the marks run
        // diagonally. At 310 x 300 that is rows 75 to 224 and 15500 pixels.
        for (int y = size.height() / 4; y < size.height() * 3 / 4; ++y) {
            for (int x = (y % 3); x < size.width(); x += 3)
                touched.scanLine(y)[x] = 255;
        }
    } else if (shape == QLatin1String("disc")) {
        QPainter painter(&touched);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Inset by an eighth on each side, so the rows have unmarked pixels before and after the
        // marked run, and the top and bottom rows have none marked.
        painter.drawEllipse(QRect(QPoint(0, 0), size).adjusted(size.width() / 8, size.height() / 8,
                                                               -size.width() / 8, -size.height() / 8));
    }
    return touched;
}

// Every byte of every pixel alike, the unused byte of a 32-bit RGB pixel too.
bool sameBytes(const QImage &a, const QImage &b)
{
    // Depth is compared but not format, so two formats of equal depth would pass here; the callers
    // compare formats first.
    if (a.size() != b.size() || a.depth() != b.depth())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        // Only the pixels' own bytes are compared, width times depth / 8, because a scan line may
        // end in padding that belongs to no pixel.
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * size_t(a.depth() / 8)) != 0) {
            qWarning("Row %d differs", y);
            return false;
        }
    }
    return true;
}

} // namespace

// Two of the tests run the quick way and the plain one on the same generated input and compare
// bytes; the third has no plain way and compares decodes of one JPEG with each other. Each takes
// its rows from the `_data` slot of the same name.
class TestSaveQuickWays : public QObject
{
    Q_OBJECT

private slots:
    void mosaicAsBefore_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<QVector<QRectF>>("rects");
        QTest::addColumn<double>("block");
        const int rgb = QImage::Format_RGB32, premultiplied = QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("half a photo") << QSize(1200, 800) << rgb << QRect(0, 0, 1200, 800)
                                      << QVector<QRectF>{{0, 0, 1200, 400}} << 0.0;
        QTest::newRow("blocks that do not divide it") << QSize(1001, 999) << rgb << QRect(0, 0, 1001, 999)
                                                      << QVector<QRectF>{{3.4, 7.6, 990.2, 981.9}} << 13.0;
        // The rectangle counts from the crop's corner. With an edge of 9, its 37 x 1399 pixels
        // make 4 x 155 blocks, with pixels left over both ways.
        QTest::newRow("tall and narrow, cropped") << QSize(640, 1500) << rgb << QRect(17, 33, 600, 1400)
                                                  << QVector<QRectF>{{5, 0, 37, 1399}} << 9.0;
        // The area is smaller than a block both ways, so the counts of 0 must be raised to 1.
        QTest::newRow("one block") << QSize(300, 200) << rgb << QRect(0, 0, 300, 200)
                                   << QVector<QRectF>{{100, 50, 10, 12}} << 40.0;
        // The second rectangle starts inside the first, so this row fails if the mosaics are drawn
        // in another order or each from the untouched source.
        QTest::newRow("overlapping mosaics") << QSize(800, 600) << rgb << QRect(0, 0, 800, 600)
                                             << QVector<QRectF>{{10, 10, 500, 300}, {200, 150, 590, 440}} << 11.0;
        QTest::newRow("transparent picture") << QSize(700, 500) << premultiplied << QRect(0, 0, 700, 500)
                                             << QVector<QRectF>{{0, 0, 700, 500}} << 17.0;
        // Three bytes a pixel, so code that steps through the rows as 32-bit pixels would show up
        // here.
        QTest::newRow("24-bit picture") << QSize(500, 400) << int(QImage::Format_RGB888) << QRect(0, 0, 500, 400)
                                        << QVector<QRectF>{{20, 20, 400, 300}} << 12.0;
        QTest::newRow("wider than the toolkit scales alike") << QSize(33000, 24) << rgb << QRect(0, 0, 33000, 24)
                                                             << QVector<QRectF>{{0, 0, 33000, 24}} << 8.0;
    }

    void mosaicAsBefore()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(QRect, crop);
        QFETCH(QVector<QRectF>, rects);
        QFETCH(double, block);
        Editor::Flattening flattening;
        flattening.source = noise(size, QImage::Format(format), quint32(size.width()));
        flattening.crop = crop;
        for (const QRectF &rect : rects)
            flattening.elements << mosaic(rect, block);
        const QImage flattened = Editor::flatten(flattening);
        const QImage before = mosaicsAsBefore(flattening);
        // The formats come first, as sameBytes() would take RGB32 and ARGB32 for alike.
        QCOMPARE(flattened.format(), before.format());
        QVERIFY(sameBytes(flattened, before));
    }

    void mergeAsBefore_data()
    {
        QTest::addColumn<int>("ownFormat");
        QTest::addColumn<QString>("space");
        QTest::addColumn<int>("editedFormat");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("shape");
        const int rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32, deep = QImage::Format_RGBA64,
                  premultiplied = QImage::Format_ARGB32_Premultiplied;
        // 310 x 300 is more than one strip of drawn pixels.
        QTest::newRow("sRGB photo, sparse") << rgb << "sRGB" << rgb << QSize(310, 300) << "sparse";
        QTest::newRow("Display P3 photo, everything") << rgb << "P3" << rgb << QSize(310, 300) << "all";
        QTest::newRow("Display P3 photo, disc") << rgb << "P3" << rgb << QSize(257, 131) << "disc";
        QTest::newRow("opaque photo, transparent edit") << rgb << "P3" << premultiplied << QSize(310, 300) << "disc";
        QTest::newRow("Adobe RGB, transparent edit") << argb << "AdobeRGB" << premultiplied << QSize(310, 300)
                                                     << "disc";
        QTest::newRow("16 bits, ProPhoto") << deep << "ProPhoto" << premultiplied << QSize(200, 180) << "sparse";
        // An empty name matches no branch in the test, so the photo keeps no colour space and the
        // merge must leave the drawn values unconverted.
        QTest::newRow("no colour space") << rgb << "" << rgb << QSize(120, 90) << "all";
        QTest::newRow("nothing drawn") << rgb << "P3" << rgb << QSize(64, 48) << "none";
        // Large enough to be merged in bands side by side.
        QTest::newRow("large Display P3 photo, disc") << rgb << "P3" << premultiplied << QSize(2600, 1800) << "disc";
        QTest::newRow("large 16-bit photo, sparse") << deep << "ProPhoto" << rgb << QSize(1700, 1300) << "sparse";
    }

    void mergeAsBefore()
    {
        QFETCH(int, ownFormat);
        QFETCH(QString, space);
        QFETCH(int, editedFormat);
        QFETCH(QSize, size);
        QFETCH(QString, shape);
        // The photo and the edit have different seeds, so a pixel taken from the wrong one shows
        // as a difference.
        QImage own = noise(size, QImage::Format(ownFormat), 5);
        if (space == QLatin1String("sRGB"))
            own.setColorSpace(QColorSpace(QColorSpace::SRgb));
        else if (space == QLatin1String("P3"))
            own.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        else if (space == QLatin1String("AdobeRGB"))
            own.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        else if (space == QLatin1String("ProPhoto"))
            own.setColorSpace(QColorSpace(QColorSpace::ProPhotoRgb));
        const QImage edited = noise(size, QImage::Format(editedFormat), 9);
        const QImage touched = mask(size, shape);
        // Each way gets its own deep copy of the photo, as both write the drawn pixels into the
        // picture they are given.
        const QImage merged = saved_pixels::merge(own.copy(), edited, touched);
        const QImage before = mergedAsBefore(own.copy(), edited, touched);
        QCOMPARE(merged.format(), before.format());
        QCOMPARE(merged.colorSpace(), before.colorSpace());
        QVERIFY(sameBytes(merged, before));
    }

    // The blocks around a drawing, decoded with one block of margin, against the same blocks decoded as part of
    // a larger region and of the whole photo: every pixel alike, for each way of sampling colour.
    void blockDecodedAlikeWithinAnyPart_data()
    {
        QTest::addColumn<QString>("sampling");
        QTest::addColumn<QSize>("mcu");
        // `mcu` is the area one coded unit covers: with colour halved both ways, an 8 x 8 colour
        // block spans 16 x 16 pixels. The test lays its regions on this grid, so it must agree
        // with the sampling.
        QTest::newRow("4:2:0") << "2x2" << QSize(16, 16);
        QTest::newRow("4:2:2") << "2x1" << QSize(16, 8);
        QTest::newRow("4:4:4") << "1x1" << QSize(8, 8);
    }

    void blockDecodedAlikeWithinAnyPart()
    {
        QFETCH(QString, sampling);
        QFETCH(QSize, mcu);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ppm = dir.filePath(QStringLiteral("photo.ppm"));
        // 333 x 250 is a multiple of neither 16 nor 8, so the last units at the right and bottom
        // are only partly filled. PPM hands cjpeg the pixels without loss.
        QVERIFY(noise(QSize(333, 250), QImage::Format_RGB32, 3).save(ppm, "PPM"));
        QByteArray jpeg;
        QString error;
        QVERIFY2(fixture_program::run(QStringLiteral("cjpeg"),
                                      {QStringLiteral("-quality"), QStringLiteral("85"), QStringLiteral("-sample"),
                                       sampling, ppm},
                                      &error, &jpeg),
                 qPrintable(error));
        const auto decoded = [&jpeg](const QRect &region) {
            jpeg_decode::Request request;
            request.region = region;
            // Regions and pixels are compared in stored coordinates, so no rotation may come
            // between them.
            request.applyOrientation = false;
            return jpeg_decode::decode(jpeg, request, CancelFlag()).image;
        };
        const QRect photo(0, 0, 333, 250);
        const QImage whole = decoded(photo);
        QCOMPARE(whole.size(), photo.size());
        // Blocks in the middle, at an edge and at a corner.
        const QVector<QRect> blocksOf = {QRect(QPoint(3 * mcu.width(), 2 * mcu.height()), mcu * 4),
                                         QRect(QPoint(0, 5 * mcu.height()), mcu * 3),
                                         QRect(QPoint(photo.width() / mcu.width() * mcu.width(), 0),
                                               QSize(photo.width() % mcu.width(), mcu.height() * 2))};
        for (const QRect &blocks : blocksOf) {
            // One unit more on each side, cut at the photo's edge: the first blocks grow to 96 x
            // 96 at (32, 16), while those at the left edge gain nothing on that side.
            const QRect withMargin =
                blocks.adjusted(-mcu.width(), -mcu.height(), mcu.width(), mcu.height()).intersected(photo);
            // Grown by a different number of units on each side, so the blocks lie elsewhere
            // within the decoded part. For the first blocks at 16 x 16 it is clipped to 208 x 176
            // at (0, 0).
            const QRect larger = withMargin.adjusted(-3 * mcu.width(), -2 * mcu.height(), 5 * mcu.width(),
                                                     4 * mcu.height())
                                     .intersected(photo);
            const QImage small = decoded(withMargin);
            const QImage large = decoded(larger);
            // The decoder must return exactly the region asked for, or the offsets subtracted
            // below would point at other pixels.
            QCOMPARE(small.size(), withMargin.size());
            QCOMPARE(large.size(), larger.size());
            // Only the blocks themselves are compared; the margin around them may differ between
            // the decodes.
            for (int y = blocks.top(); y <= blocks.bottom(); ++y) {
                for (int x = blocks.left(); x <= blocks.right(); ++x) {
                    // Each decode counts from its own region's corner: the photo's (48, 32) is
                    // (16, 16) in the small one and (48, 32) in the large one, which starts at (0,
                    // 0).
                    const QRgb a = small.pixel(x - withMargin.left(), y - withMargin.top());
                    const QRgb b = large.pixel(x - larger.left(), y - larger.top());
                    const QRgb c = whole.pixel(x, y);
                    if (a != b || a != c)
                        QFAIL(qPrintable(QStringLiteral("(%1, %2) of blocks %3,%4: %5, %6 in a larger part, %7 "
                                                        "in the whole photo")
                                             .arg(x)
                                             .arg(y)
                                             .arg(blocks.x())
                                             .arg(blocks.y())
                                             .arg(a, 8, 16)
                                             .arg(b, 8, 16)
                                             .arg(c, 8, 16)));
                }
            }
        }
    }
};

// The test class is declared in a .cpp file, so the moc file for its Q_OBJECT has to be included
// here, after the class.
QTEST_MAIN(TestSaveQuickWays)
#include "tst_savequickways.moc"
