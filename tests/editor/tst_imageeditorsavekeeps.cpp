// What a save from the editor keeps of the file it writes over: a JPEG's coded blocks where the edit drew
// nothing, the exact stored values of a lossless file (colour under transparency, 16-bit samples, the chunks
// that describe its colours), its kind and profile, and always the version the user edited.

#include "editortesthelpers.h"

#include "editor/savedpixels.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "media/jpegencode.h"
#include "support/damagedjpeg.h"
#include "support/fixtureprogram.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/photofixtures.h"
#include "support/pngfixture.h"
#include "support/rgbprofiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace editor_test;
using namespace photo_fixtures;
using Editor = ImageEditorWidget;
using metadata_fixtures::readAll;
using motionfixtures::writeFile;

namespace {

// The stored values of a file, exactly: 8-bit pictures as 8-bit, deeper ones as 16-bit, never premultiplied.
QImage exactValues(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    return image.convertToFormat(QImage::Format_RGBA64);
}

// The area an element may change: its rectangle grown by the stroke and its antialiasing.
QRect drawnArea(const QRect &rect)
{
    return rect.adjusted(-8, -8, 8, 8);
}

QImage shownImage(const QString &path)
{
    return loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
}

// The mean difference of the channels of two pictures of one size outside `skip`.
double meanDifferenceOutside(const QImage &a, const QImage &b, const QRect &skip)
{
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (skip.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
            count += 3;
        }
    }
    return count ? sum / double(count) : 0;
}

// Edits the file at path as the window would (the picture as shown, turned by `turn`) and draws one red
// rectangle over `rect` of the edit's picture; the crop, when given, first.
void drawRectangle(Editor &editor, const QRect &rect)
{
    ImageEditorTestAccess access(editor);
    access.elements() << element(Editor::Rectangle, rect.topLeft(), rect.bottomRight() + QPoint(1, 1),
                                 QColor(240, 30, 40), 6);
}

bool sameTables(const jpeg_encode::Coding &a, const jpeg_encode::Coding &b)
{
    if (!a.valid || !b.valid || a.components != b.components)
        return false;
    for (int c = 0; c < a.components; ++c) {
        const auto &x = a.perComponent.at(size_t(c));
        const auto &y = b.perComponent.at(size_t(c));
        if (x.h != y.h || x.v != y.v || x.quant != y.quant)
            return false;
    }
    return true;
}

QString samplingText(const jpeg_encode::Coding &coding)
{
    QStringList parts;
    for (const auto &component : coding.perComponent)
        parts << QStringLiteral("%1x%2").arg(component.h).arg(component.v);
    return parts.join(QLatin1Char(','));
}

} // namespace

class TestImageEditorSaveKeeps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void jpegKeepsItsCodedBlocks_data();
    void jpegKeepsItsCodedBlocks();
    void jpegOffTheGridIsCodedNoCoarser_data();
    void jpegOffTheGridIsCodedNoCoarser();
    void damagedJpegIsSavedAsLibjpegShowsIt_data();
    void damagedJpegIsSavedAsLibjpegShowsIt();
    void losslessFilesKeepEveryUntouchedValue_data();
    void losslessFilesKeepEveryUntouchedValue();
    void pngKeepsTheChunksDescribingItsColours();
    void wideGamutTiffKeepsProfileAndValues();
    void copySavedMidwayIsTheNextSavesSource_data();
    void copySavedMidwayIsTheNextSavesSource();
    void sameBytesAgainKeepTheStoredColours();
    void newerFileGetsTheEditedVersionsMetadata();
    void fileReplacedByALinkIsNotWrittenThrough();
    void storedRectFollowsTheOrientation_data();
    void storedRectFollowsTheOrientation();

private:
    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
};

void TestImageEditorSaveKeeps::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
}

void TestImageEditorSaveKeeps::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestImageEditorSaveKeeps::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// One rectangle drawn on a JPEG that is overwritten: the file keeps its sampling and tables, and everything
// but the blocks around the rectangle decodes exactly as before, also for a photo turned by its orientation
// and after a crop on the block grid.
void TestImageEditorSaveKeeps::jpegKeepsItsCodedBlocks_data()
{
    QTest::addColumn<QString>("sampling");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRect>("crop");   // empty: none
    QTest::newRow("4:4:4") << "1x1" << false << false << 1 << QRect();
    QTest::newRow("4:2:0, progressive") << "2x2" << true << false << 1 << QRect();
    QTest::newRow("4:2:2") << "2x1" << false << false << 1 << QRect();
    QTest::newRow("grey") << "1x1" << false << true << 1 << QRect();
    QTest::newRow("4:2:0, shown turned right") << "2x2" << false << false << 6 << QRect();
    QTest::newRow("4:2:0, shown turned around") << "2x2" << false << false << 3 << QRect();
    QTest::newRow("4:2:0, cropped on the grid") << "2x2" << false << false << 1 << QRect(32, 48, 301, 203);
    QTest::newRow("4:4:4, shown turned left, cropped") << "1x1" << false << false << 8 << QRect(40, 24, 200, 296);
}

void TestImageEditorSaveKeeps::jpegKeepsItsCodedBlocks()
{
    QFETCH(QString, sampling);
    QFETCH(bool, progressive);
    QFETCH(bool, grey);
    QFETCH(int, orientation);
    QFETCH(QRect, crop);
    const QString path = cjpegPhoto(m_dir->filePath(QStringLiteral("photo.jpg")), colourEdges(480, 352), sampling,
                                    progressive, grey);
    QVERIFY(!path.isEmpty());
    if (orientation != 1)
        QVERIFY(exiftoolSet(path, {QStringLiteral("-Orientation#=%1").arg(orientation)}));
    const QByteArray before = readAll(path);
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(before);
    QVERIFY(coding.valid);
    const QImage decodedBefore = djpeg(path);
    QVERIFY(!decodedBefore.isNull());

    Editor editor;
    editor.begin(shownImage(path), path);
    ImageEditorTestAccess access(editor);
    if (!crop.isEmpty())
        access.crop() = crop;
    const QRect rect(100, 120, 60, 40);
    drawRectangle(editor, rect);
    QVERIFY(editor.saveOriginal());

    const QByteArray after = readAll(path);
    const jpeg_encode::Coding saved = jpeg_encode::readCoding(after);
    QVERIFY2(sameTables(saved, coding), qPrintable(samplingText(saved) + QStringLiteral(" for ") + samplingText(coding)));
    QCOMPARE(saved.progressive, coding.progressive);
    QCOMPARE(exiftoolValue(path, QStringLiteral("-Orientation")), orientation == 1 ? QString() : QString::number(orientation));

    // In the orientation the file stores: the saved picture lies at the crop's place in the original.
    const QSize upright = shownImage(m_dir->filePath(QStringLiteral("photo.jpg"))).size();
    const QRect part = crop.isEmpty() ? QRect(QPoint(), upright) : crop;
    const QSize storedSize = saved.size;
    const QRect storedPart = saved_pixels::storedRect(part, coding.size, orientation);
    QCOMPARE(storedPart.size(), storedSize);
    const QRect drawnStored = saved_pixels::storedRect(drawnArea(rect), storedSize, orientation);
    const QImage decodedAfter = djpeg(path);
    const QImage original = decodedBefore.copy(storedPart);
    int largest = 0;
    QCOMPARE(differingOutside(decodedAfter, original, blocksAround(drawnStored, coding.mcuSize()), 0, &largest), 0);
    // What was drawn is there.
    const QPoint middle = saved_pixels::storedPoint(QPoint(rect.left() + 1, rect.center().y()), storedSize, orientation);
    const QColor stroke = decodedAfter.pixelColor(middle);
    if (grey)
        QVERIFY2(qAbs(stroke.red() - qGray(qRgb(240, 30, 40))) < 24, qPrintable(stroke.name()));
    else
        QVERIFY2(stroke.red() > 180 && stroke.green() < 90, qPrintable(stroke.name()));
}

// Where the block grid cannot be kept (a turn, a crop off the grid), the picture is coded with the source's
// own sampling and tables; a picture from another format in full colour.
void TestImageEditorSaveKeeps::jpegOffTheGridIsCodedNoCoarser_data()
{
    QTest::addColumn<QString>("sampling");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QString>("document");
    QTest::newRow("4:4:4 turned right") << "1x1" << 90 << QRect() << "photo.jpg";
    QTest::newRow("4:4:4 cropped off the grid") << "1x1" << 0 << QRect(3, 5, 300, 200) << "photo.jpg";
    QTest::newRow("4:2:2 turned around") << "2x1" << 180 << QRect() << "photo.jpg";
    QTest::newRow("PNG saved as JPEG") << QString() << 0 << QRect() << "photo.png";
}

void TestImageEditorSaveKeeps::jpegOffTheGridIsCodedNoCoarser()
{
    QFETCH(QString, sampling);
    QFETCH(int, turn);
    QFETCH(QRect, crop);
    QFETCH(QString, document);
    const QImage picture = colourEdges(400, 304);
    QString path = m_dir->filePath(document);
    if (sampling.isEmpty())
        QVERIFY(picture.save(path, "PNG"));
    else
        QVERIFY(!cjpegPhoto(path, picture, sampling, false).isEmpty());
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(readAll(path));

    Editor editor;
    editor.begin(shownImage(path).transformed(QTransform().rotate(turn)), path, turn);
    ImageEditorTestAccess access(editor);
    if (!crop.isEmpty())
        access.crop() = crop;
    const QRect rect(50, 60, 40, 30);
    drawRectangle(editor, rect);
    const QString target = m_dir->filePath(QStringLiteral("saved.jpg"));
    QVERIFY(access.saveToPath(target));

    const jpeg_encode::Coding saved = jpeg_encode::readCoding(readAll(target));
    QVERIFY(saved.valid);
    if (coding.valid) {
        QVERIFY2(sameTables(saved, coding), qPrintable(samplingText(saved)));
    } else {
        QCOMPARE(samplingText(saved), QStringLiteral("1x1,1x1,1x1"));
    }
    // Colours at the sharp edges stay within a few levels of the photo's: no chroma averaged away.
    QImage reference = (coding.valid ? djpeg(path) : QImage(path).convertToFormat(QImage::Format_RGB32))
                           .transformed(QTransform().rotate(turn));
    if (!crop.isEmpty())
        reference = reference.copy(crop);
    int largest = 0;
    QVERIFY(differingOutside(djpeg(target), reference, drawnArea(rect), 0, &largest) >= 0);
    QVERIFY2(largest <= 40, qPrintable(QString::number(largest)));
}

// A photo whose coded data libjpeg reads past in its own way, overwritten after an edit, is as djpeg showed it
// outside the edit: bit for bit where its blocks were kept, within the re-coding's few levels where it was coded
// again from what libjpeg decoded, never with the blocks garbled from the edit on. A DC sum that runs past 16 bits
// early in the scan keeps its blocks.
void TestImageEditorSaveKeeps::damagedJpegIsSavedAsLibjpegShowsIt_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("mosaic");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("keepsBlocks"); // the copy must keep the untouched blocks
    QTest::newRow("DC past 16 bits, rectangle at the bottom left") << "wrapped" << 0 << false << QRect(0, 292, 70, 60) << true;
    QTest::newRow("DC past 16 bits, rectangle at the top right") << "wrapped" << 0 << false << QRect(410, 0, 70, 60) << true;
    for (int seed = 1; seed <= 3; ++seed)
        QTest::addRow("50 flipped bits (%d), a mosaic over the middle", seed)
            << "flipped" << seed << true << QRect(160, 120, 160, 112) << false;
}

void TestImageEditorSaveKeeps::damagedJpegIsSavedAsLibjpegShowsIt()
{
    QFETCH(QString, damage);
    QFETCH(int, seed);
    QFETCH(bool, mosaic);
    QFETCH(QRect, rect);
    QFETCH(bool, keepsBlocks);
    const QString sound = cjpegPhoto(m_dir->filePath(QStringLiteral("sound.jpg")), colourEdges(480, 352),
                                     QStringLiteral("2x2"), false);
    QVERIFY(!sound.isEmpty());
    const QByteArray damaged = damage == QLatin1String("wrapped") ? damaged_jpeg::wrappedDc(readAll(sound), 40)
                                                                  : damaged_jpeg::flippedBits(readAll(sound), 50, quint32(seed));
    QVERIFY(!damaged.isEmpty());
    const QString path = m_dir->filePath(QStringLiteral("photo.jpg"));
    const QString copy = m_dir->filePath(QStringLiteral("as-it-was.jpg"));
    QVERIFY(writeFile(path, damaged));
    QVERIFY(writeFile(copy, damaged));
    const QImage before = djpegDamaged(copy);
    QVERIFY(!before.isNull());
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(damaged);
    QVERIFY(coding.valid);

    Editor editor;
    editor.begin(shownImage(path), path);
    ImageEditorTestAccess access(editor);
    if (mosaic)
        access.elements() << element(Editor::Mosaic, rect.topLeft(), rect.bottomRight() + QPoint(1, 1), QColor(255, 0, 0), 12);
    else
        drawRectangle(editor, rect);
    QVERIFY(editor.canOverwrite());
    QVERIFY(editor.saveOriginal());

    const QImage after = djpeg(path);
    QCOMPARE(after.size(), before.size());
    const QRect edited = blocksAround(drawnArea(rect), coding.mcuSize());
    const int differing = differingOutside(after, before, edited);
    if (keepsBlocks || differing == 0) {
        QCOMPARE(differing, 0);
        return;
    }
    // Coded again from what libjpeg showed (data no JPEG's tables can code as libjpeg read it): as near to it
    // as the same picture coded afresh with the photo's tables.
    const QImage shown = shownImage(copy);
    const QString again = cjpegPhoto(m_dir->filePath(QStringLiteral("again.jpg")), shown, QStringLiteral("2x2"), false);
    QVERIFY(!again.isEmpty());
    const double saved = meanDifferenceOutside(shownImage(path), shown, edited);
    const double afresh = meanDifferenceOutside(shownImage(again), shown, edited);
    qInfo() << "mean difference outside the edit" << saved << "coded afresh" << afresh;
    QVERIFY2(saved <= afresh * 1.1 + 0.5, qPrintable(QStringLiteral("%1 levels off what libjpeg showed, %2 for the picture "
                                                                    "coded afresh").arg(saved).arg(afresh)));
}

// Lossless files keep every pixel the edit did not touch bit for bit: the colour under partly or wholly
// transparent pixels, 16-bit samples, palette colours, and a lossless WebP stays lossless.
void TestImageEditorSaveKeeps::losslessFilesKeepEveryUntouchedValue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("RGBA PNG") << "rgba";
    QTest::newRow("16-bit RGB PNG") << "rgb16";
    QTest::newRow("16-bit RGBA PNG") << "rgba16";
    QTest::newRow("palette PNG") << "palette";
    QTest::newRow("lossless WebP with alpha") << "webp";
    QTest::newRow("TIFF with alpha") << "tiff";
    QTest::newRow("16-bit TIFF") << "tiff16";
}

void TestImageEditorSaveKeeps::losslessFilesKeepEveryUntouchedValue()
{
    QFETCH(QString, kind);
    const int width = 160, height = 120;
    QString path;
    if (kind == QLatin1String("rgba") || kind == QLatin1String("rgb16") || kind == QLatin1String("rgba16")
        || kind == QLatin1String("palette")) {
        path = m_dir->filePath(QStringLiteral("picture.png"));
        png_fixture::Picture png;
        png.width = width;
        png.height = height;
        if (kind == QLatin1String("rgba")) {
            // Every alpha from 0 to 255, over colours that premultiplying would round away.
            png.colorType = png_fixture::Rgba;
            png.rows = [width](int y, QByteArray &row) {
                for (int x = 0; x < width; ++x) {
                    row[4 * x] = char((x * 7 + y * 3) & 0xff);
                    row[4 * x + 1] = char((x * 13 + 91) & 0xff);
                    row[4 * x + 2] = char((y * 11 + x) & 0xff);
                    row[4 * x + 3] = char((x + y * width) & 0xff);
                }
            };
        } else if (kind == QLatin1String("palette")) {
            png.colorType = png_fixture::Palette;
            for (int i = 0; i < 200; ++i)
                png.palette << qRgb(i, 255 - i, (i * 37) & 0xff);
            png.rows = [width](int y, QByteArray &row) {
                for (int x = 0; x < width; ++x)
                    row[x] = char((x + 3 * y) % 200);
            };
        } else {
            const bool alpha = kind == QLatin1String("rgba16");
            png.colorType = alpha ? png_fixture::Rgba : png_fixture::Rgb;
            png.bitDepth = 16;
            const int channels = alpha ? 4 : 3;
            png.rows = [width, channels](int y, QByteArray &row) {
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < channels; ++c)
                        png_fixture::putSample(row, x * channels + c, 16,
                                               c == 3 ? 40000 + x * 100 : (x * 409 + y * 211 + c * 5003 + 1) & 0xffff);
                }
            };
        }
        QString error;
        QVERIFY2(png_fixture::write(path, png, &error), qPrintable(error));
    } else {
        QImage picture(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                picture.setPixel(x, y, qRgba((x * 7) & 0xff, (y * 5 + 30) & 0xff, (x * y) & 0xff, (x * 3 + y) & 0xff));
        }
        if (kind == QLatin1String("tiff16")) {
            picture = QImage(width, height, QImage::Format_RGBA64);
            for (int y = 0; y < height; ++y) {
                auto *line = reinterpret_cast<QRgba64 *>(picture.scanLine(y));
                for (int x = 0; x < width; ++x)
                    line[x] = QRgba64::fromRgba64(quint16(x * 409 + 7), quint16(y * 521 + 3), quint16(x * y * 13), 65535);
            }
        }
        path = m_dir->filePath(kind == QLatin1String("webp") ? QStringLiteral("picture.webp")
                                                            : QStringLiteral("picture.tif"));
        QImageWriter writer(path);
        writer.setQuality(100);
        QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
    }
    const QImage before = exactValues(path);
    QVERIFY(!before.isNull());

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(40, 30, 50, 40);
    drawRectangle(editor, rect);
    QVERIFY(editor.saveOriginal());

    const QImage after = exactValues(path);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(differingOutside(after, before, drawnArea(rect)), 0);
    if (kind.endsWith(QLatin1String("16")))
        QCOMPARE(QImageReader(path).imageFormat() == QImage::Format_RGBA64
                     || QImageReader(path).imageFormat() == QImage::Format_RGBX64,
                 true);
    if (kind == QLatin1String("webp")) {
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.contains("VP8L"));
        QVERIFY(!bytes.contains("VP8 "));
    }
    const QColor stroke = QColor::fromRgba64(after.pixelColor(rect.left() + 1, rect.center().y()).rgba64());
    QVERIFY2(stroke.red() > 180 && stroke.green() < 90 && stroke.alpha() == 255, qPrintable(stroke.name(QColor::HexArgb)));
}

// A PNG whose colours are given by gamma and primaries (and a background colour) keeps those chunks as they
// were and gains no ICC profile, and its opaque pixels keep their values.
void TestImageEditorSaveKeeps::pngKeepsTheChunksDescribingItsColours()
{
    const QString path = m_dir->filePath(QStringLiteral("gamma.png"));
    png_fixture::Picture png = png_fixture::patternPicture(160, 120, false);
    const QByteArray gamma = QByteArray::fromHex("0000b18f");
    const QByteArray primaries = QByteArray::fromHex("00007a2600008084"
                                                     "0000fa00000080e8"
                                                     "000075300000ea60"
                                                     "00003a9800001770");
    png.chunksAfterHeader = png_fixture::chunk("gAMA", QByteArray::fromHex("0000afc8"))
        + png_fixture::chunk("cHRM", primaries);
    png.chunksBeforeImageData = png_fixture::chunk("bKGD", QByteArray::fromHex("00ff00800010"));
    QString error;
    QVERIFY2(png_fixture::write(path, png, &error), qPrintable(error));
    Q_UNUSED(gamma);
    const QImage before = exactValues(path);

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(40, 30, 50, 40);
    drawRectangle(editor, rect);
    QVERIFY(editor.saveOriginal());

    QCOMPARE(differingOutside(exactValues(path), before, drawnArea(rect)), 0);
    const QByteArray saved = readAll(path);
    QVERIFY(saved.contains(png_fixture::chunk("gAMA", QByteArray::fromHex("0000afc8"))));
    QVERIFY(saved.contains(png_fixture::chunk("cHRM", primaries)));
    QVERIFY(saved.contains(png_fixture::chunk("bKGD", QByteArray::fromHex("00ff00800010"))));
    QVERIFY(!saved.contains("iCCP"));
    QVERIFY(!saved.contains("sRGB"));
}

// A TIFF with a wide-gamut profile is overwritten with that profile and its own values, not clipped to sRGB.
void TestImageEditorSaveKeeps::wideGamutTiffKeepsProfileAndValues()
{
    const QByteArray profile = rgb_profiles::adobeRgb();
    QImage picture(200, 160, QImage::Format_RGB32);
    picture.fill(qRgb(30, 200, 31));
    QPainter(&picture).fillRect(QRect(0, 0, 100, 80), QColor(200, 30, 40));
    picture.setColorSpace(QColorSpace::fromIccProfile(profile));
    const QString path = m_dir->filePath(QStringLiteral("wide.tif"));
    QVERIFY(picture.save(path, "TIFF"));
    const QImage before = exactValues(path);

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(120, 100, 40, 30);
    drawRectangle(editor, rect);
    QVERIFY(editor.saveOriginal());

    QCOMPARE(QImageReader(path).read().colorSpace().iccProfile(), profile);
    QCOMPARE(differingOutside(exactValues(path), before, drawnArea(rect)), 0);
}

// After Save as part-way through a cropped or turned edit, the copy is the document: a later Overwrite of it
// takes the copy's pixels as the copy stores them, not with the crop and turn applied once more.
void TestImageEditorSaveKeeps::copySavedMidwayIsTheNextSavesSource_data()
{
    QTest::addColumn<int>("turn");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QString>("copy");
    QTest::newRow("cropped, copy as PNG") << 0 << QRect(10, 7, 300, 200) << "copy.png";
    QTest::newRow("turned around, copy as PNG") << 180 << QRect() << "copy.png";
    QTest::newRow("turned right and cropped, copy as JPEG") << 90 << QRect(5, 9, 200, 300) << "copy.jpg";
}

void TestImageEditorSaveKeeps::copySavedMidwayIsTheNextSavesSource()
{
    QFETCH(int, turn);
    QFETCH(QRect, crop);
    QFETCH(QString, copy);
    // A wide-gamut photo of one saturated green, which looks the same turned either way.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(qRgb(30, 200, 31));
    picture.setColorSpace(QColorSpace::fromIccProfile(rgb_profiles::adobeRgb()));
    const QString path = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(picture.save(path, "PNG"));

    Editor editor;
    editor.begin(shownImage(path).transformed(QTransform().rotate(turn)), path, turn);
    ImageEditorTestAccess access(editor);
    if (!crop.isEmpty())
        access.crop() = crop;
    // A mark at the top left, saved into the copy.
    access.elements() << element(Editor::Rectangle, QPointF(10, 10), QPointF(40, 40), QColor(240, 30, 40), 6);
    const QString copyPath = m_dir->filePath(copy);
    QVERIFY(access.saveToPath(copyPath));
    // Then a second mark, and Overwrite of the copy.
    access.elements() << element(Editor::Rectangle, QPointF(100, 100), QPointF(130, 130), QColor(20, 30, 240), 6);
    QVERIFY(editor.saveOriginal());

    QImageReader reader(copyPath);
    reader.setAutoTransform(true);
    const QImage saved = reader.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), editor.image().size());
    // The photo's own green away from both marks, and nothing of the first mark at the opposite corner.
    const int tolerance = copy.endsWith(QLatin1String(".jpg")) ? 6 : 0;
    for (const QPoint &at : {QPoint(saved.width() - 20, saved.height() - 20), QPoint(saved.width() / 2, 20),
                             QPoint(20, saved.height() - 20)}) {
        const QRgb pixel = saved.pixel(at);
        QVERIFY2(qAbs(qRed(pixel) - 30) <= tolerance && qAbs(qGreen(pixel) - 200) <= tolerance
                     && qAbs(qBlue(pixel) - 31) <= tolerance,
                 qPrintable(QStringLiteral("at %1, %2: %3").arg(at.x()).arg(at.y()).arg(QColor(pixel).name())));
    }
}

// A file that is given the same bytes again (touched, or delivered once more by a sync client) still has the
// photo's own values kept where the edit drew nothing.
void TestImageEditorSaveKeeps::sameBytesAgainKeepTheStoredColours()
{
    QImage picture(256, 192, QImage::Format_RGB32);
    picture.fill(qRgb(30, 200, 31));
    picture.setColorSpace(QColorSpace::fromIccProfile(rgb_profiles::adobeRgb()));
    const QString path = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(picture.save(path, "PNG"));
    const QByteArray bytes = readAll(path);

    Editor editor;
    editor.begin(shownImage(path), path);
    drawRectangle(editor, QRect(100, 100, 30, 30));
    ImageEditorTestAccess(editor).documentContent().waitForFinished();
    // The same bytes written again: a new change time and modification time.
    QVERIFY(writeFile(path, bytes));
    QVERIFY(editor.saveOriginal());

    const QImage saved = exactValues(path);
    QCOMPARE(QColor::fromRgba64(saved.pixelColor(20, 20).rgba64()), QColor(30, 200, 31));
}

// "Overwrite newer file" writes the edit with the metadata of the version that was edited, not the newer
// file's.
void TestImageEditorSaveKeeps::newerFileGetsTheEditedVersionsMetadata()
{
    const QString path = cjpegPhoto(m_dir->filePath(QStringLiteral("photo.jpg")), colourEdges(320, 240), QStringLiteral("2x2"), false);
    QVERIFY(!path.isEmpty());
    QVERIFY(exiftoolSet(path, {QStringLiteral("-Make=Edited version"), QStringLiteral("-XResolution=300"),
                               QStringLiteral("-YResolution=300"), QStringLiteral("-ResolutionUnit=inches")}));
    Editor editor;
    editor.begin(shownImage(path), path);
    drawRectangle(editor, QRect(100, 100, 30, 30));
    ImageEditorTestAccess(editor).documentContent().waitForFinished();

    const QString newer = m_dir->filePath(QStringLiteral("newer.jpg"));
    QVERIFY(QFile::copy(path, newer));
    QVERIFY(exiftoolSet(newer, {QStringLiteral("-Make=Newer version"), QStringLiteral("-XResolution=72"),
                                QStringLiteral("-YResolution=72")}));
    QVERIFY(std::rename(QFile::encodeName(newer).constData(), QFile::encodeName(path).constData()) == 0);
    QVERIFY(editor.saveOriginal());

    QCOMPARE(exiftoolValue(path, QStringLiteral("-EXIF:Make")), QStringLiteral("Edited version"));
    QCOMPARE(exiftoolValue(path, QStringLiteral("-EXIF:XResolution")), QStringLiteral("300"));
}

// A document that another program replaced by a symbolic link is replaced link and all: the file the link
// names is never written.
void TestImageEditorSaveKeeps::fileReplacedByALinkIsNotWrittenThrough()
{
    const QString path = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(colourEdges(200, 150).save(path, "PNG"));
    const QString other = m_dir->filePath(QStringLiteral("other.png"));
    QVERIFY(QImage(20, 20, QImage::Format_RGB32).save(other, "PNG"));
    const QByteArray otherBytes = readAll(other);

    Editor editor;
    editor.begin(shownImage(path), path);
    drawRectangle(editor, QRect(100, 100, 30, 30));
    ImageEditorTestAccess(editor).documentContent().waitForFinished();
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(other, path));
    QVERIFY(editor.saveOriginal());

    QCOMPARE(readAll(other), otherBytes);
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(QImage(path).size(), QSize(200, 150));
}

// The stored pixel under an upright pixel, for every orientation, as Qt's reader turns the file.
void TestImageEditorSaveKeeps::storedRectFollowsTheOrientation_data()
{
    QTest::addColumn<int>("orientation");
    for (int o = 1; o <= 8; ++o)
        QTest::newRow(qPrintable(QString::number(o))) << o;
}

void TestImageEditorSaveKeeps::storedRectFollowsTheOrientation()
{
    QFETCH(int, orientation);
    QImage stored(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x)
            stored.setPixel(x, y, qRgb(x * 5, y * 7, 9));
    }
    const QString path = m_dir->filePath(QStringLiteral("turned.jpg"));
    QVERIFY(!cjpegPhoto(path, stored, QStringLiteral("1x1"), false).isEmpty());
    QVERIFY(exiftoolSet(path, {QStringLiteral("-Orientation#=%1").arg(orientation)}));
    const QByteArray content = readAll(path);
    QCOMPARE(saved_pixels::orientation(content), orientation);
    const QImage upright = saved_pixels::stored(content);
    const QImage raw = djpeg(path);
    for (const QPoint &p : {QPoint(0, 0), QPoint(upright.width() - 1, 0), QPoint(3, upright.height() - 2),
                            QPoint(upright.width() / 2, upright.height() / 3)}) {
        const QPoint s = saved_pixels::storedPoint(p, raw.size(), orientation);
        QCOMPARE(QColor(upright.pixel(p)), QColor(raw.pixel(s)));
    }
    QCOMPARE(saved_pixels::toStored(upright, orientation).convertToFormat(QImage::Format_RGB32), raw);
}

QTEST_MAIN(TestImageEditorSaveKeeps)
#include "tst_imageeditorsavekeeps.moc"
