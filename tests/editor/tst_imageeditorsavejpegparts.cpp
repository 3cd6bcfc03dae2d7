// What a JPEG saved from the editor keeps beyond its picture and metadata blocks: a phone's second pictures
// and a maker's trailer after the picture (with the MPF index that finds them), its makers' own segments and
// every comment as stored, a grey profile over grey blocks, the blocks of a JPEG coded as RGB, and the ink of
// a CMYK or YCCK photo where its blocks are kept (named where they are not).

#include "editortesthelpers.h"

#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "media/jpegdecode.h"
#include "media/jpegencode.h"
#include "support/cmykprofile.h"
#include "support/fixtureprogram.h"
#include "support/inkjpeg.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/mpffixture.h"
#include "support/photofixtures.h"

#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTransform>

using namespace editor_test;
using photo_fixtures::differingOutside;
using photo_fixtures::djpeg;
using Editor = ImageEditorWidget;
using metadata_fixtures::readAll;
using motionfixtures::writeFile;

namespace {

// A noisy gradient with a few sharp bars: blocks that any recoding would change.
QImage scene(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator noise(5);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(noise.bounded(9)) - 4;
            line[x] = qRgb(qBound(0, 40 + x * 150 / width + n, 255), qBound(0, 70 + y * 120 / height + n, 255),
                           qBound(0, 150 + n, 255));
        }
    }
    QPainter painter(&image);
    for (int x = 0; x < width; x += 41)
        painter.fillRect(QRect(x, 0, 7, height), QColor(230, 200, 20));
    return image;
}

QByteArray cjpeg(const QString &folder, const QImage &picture, const QStringList &options)
{
    const QString ppm = folder + QStringLiteral("/source.ppm");
    if (!picture.save(ppm, "PPM"))
        return QByteArray();
    QByteArray out;
    QString error;
    if (!fixture_program::run(QStringLiteral("cjpeg"), QStringList(options) << ppm, &error, &out)) {
        qWarning() << error;
        return QByteArray();
    }
    return out;
}

QByteArray exiftool(const QStringList &arguments)
{
    return metadata_fixtures::exiftool(arguments).trimmed();
}

// The segments of a JPEG before its scan, as marker and payload.
QVector<QPair<int, QByteArray>> segmentsOf(const QByteArray &jpeg)
{
    QVector<QPair<int, QByteArray>> segments;
    for (int at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff;) {
        const int marker = uchar(jpeg[at + 1]);
        if (marker == 0xda || marker == 0xd9)
            break;
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        segments.append({marker, jpeg.mid(at + 4, length - 2)});
        at += 2 + length;
    }
    return segments;
}

QVector<QByteArray> commentsOf(const QByteArray &jpeg)
{
    QVector<QByteArray> comments;
    for (const auto &segment : segmentsOf(jpeg)) {
        if (segment.first == 0xfe)
            comments << segment.second;
    }
    return comments;
}

// The JPEG with `segments` after its JFIF segment.
QByteArray afterJfif(const QByteArray &jpeg, const QByteArray &segments)
{
    const int at = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    return jpeg.left(at) + segments + jpeg.mid(at);
}

// Comments as writers leave them: plain, closed by a zero byte, and in Latin-1.
const QVector<QByteArray> &comments()
{
    static const QVector<QByteArray> list = {QByteArray("Harbour at dusk"), QByteArray("Scanned by Orvex\0", 17),
                                             QByteArray("Gr\xfc\xdf" "e vom Pier")};
    return list;
}

// A maker's segments: a camera's APP3 and a program's APP12.
QByteArray makerSegments()
{
    return jpegsegments::segment(0xe3, QByteArray("META\0\0", 6) + QByteArray(40, '\x5a'))
        + jpegsegments::segment(0xec, QByteArray("Ducky\0\x01\0\x04\0\0\0\x50", 13));
}

void drawRectangle(Editor &editor, const QRect &rect)
{
    ImageEditorTestAccess(editor).elements()
        << element(Editor::Rectangle, rect.topLeft(), rect.bottomRight() + QPoint(1, 1), QColor(240, 30, 40), 6);
}

QImage shownImage(const QString &path)
{
    return loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
}

// A CMYK or YCCK JPEG's ink as stored, four bytes a pixel.
QImage storedInk(const QByteArray &jpeg)
{
    jpeg_decode::Request request;
    request.applyOrientation = false;
    request.storedInk = true;
    return jpeg_decode::decode(jpeg, request, CancelFlag()).image;
}

// The rectangle grown outward to whole blocks of `block` and by the stroke.
QRect blocksAround(const QRect &rect, int block)
{
    const QRect drawn = rect.adjusted(-8, -8, 8, 8);
    return QRect(QPoint(drawn.left() / block * block, drawn.top() / block * block),
                 QPoint((drawn.right() / block + 1) * block - 1, (drawn.bottom() / block + 1) * block - 1));
}

} // namespace

class TestImageEditorSaveJpegParts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void appendedPartsStayWithTheBlocks_data();
    void appendedPartsStayWithTheBlocks();
    void appendedPartsLeftOutAndNamed_data();
    void appendedPartsLeftOutAndNamed();
    void paddingAfterThePictureIsNoLoss();
    void greyProfileStaysWithGreyBlocks_data();
    void greyProfileStaysWithGreyBlocks();
    void rgbJpegKeepsItsBlocks_data();
    void rgbJpegKeepsItsBlocks();
    void inkKeptWithItsBlocks_data();
    void inkKeptWithItsBlocks();
    void inkCodedAnewIsNotOverwrittenAndNamed_data();
    void inkCodedAnewIsNotOverwrittenAndNamed();

private:
    // A phone's photo in `m_dir`: the kind's second picture and trailer after a 4:2:0 primary that carries the
    // makers' segments and comments.
    QString phonePhoto(const QString &kind, QByteArray *second, QByteArray *trailer);
    // A print photo in `m_dir`: "cmyk" or "ycck" of ink without a profile, "profiled" CMYK with a profile that
    // converts both ways, "press" CMYK with one that only converts ink to colours, "ycc" an ordinary JPEG.
    QString inkPhoto(const QString &kind);

    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
};

void TestImageEditorSaveJpegParts::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
}

void TestImageEditorSaveJpegParts::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestImageEditorSaveJpegParts::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestImageEditorSaveJpegParts::phonePhoto(const QString &kind, QByteArray *second, QByteArray *trailer)
{
    const bool gainMap = kind.contains(QLatin1String("gain map"));
    const bool preview = kind.contains(QLatin1String("preview"));
    *trailer = kind.contains(QLatin1String("Samsung")) ? mpf_fixture::samsungTrailer() : QByteArray();
    second->clear();
    if (gainMap) {
        const QByteArray map = cjpeg(m_dir->path(), scene(120, 88), {QStringLiteral("-grayscale")});
        *second = afterJfif(map, jpegsegments::xmpApp1(mpf_fixture::gainMapXmp()));
    } else if (preview) {
        *second = cjpeg(m_dir->path(), scene(240, 176), {QStringLiteral("-quality"), QStringLiteral("70")});
    }
    QByteArray segments = makerSegments();
    if (gainMap)
        segments.prepend(jpegsegments::xmpApp1(mpf_fixture::gainMapPrimaryXmp(second->size())));
    for (const QByteArray &comment : comments())
        segments += jpegsegments::segment(0xfe, comment);
    const QByteArray primary = afterJfif(
        cjpeg(m_dir->path(), scene(480, 352), {QStringLiteral("-quality"), QStringLiteral("88"),
                                               QStringLiteral("-sample"), QStringLiteral("2x2")}),
        segments);
    const QByteArray bytes = second->isEmpty()
        ? primary + *trailer
        : mpf_fixture::build(primary, *second, *trailer, !preview, preview ? 0x010001 : 0).bytes;
    const QString path = m_dir->filePath(QStringLiteral("phone.jpg"));
    return writeFile(path, bytes) ? path : QString();
}

// Overwritten with a drawing, a phone's photo keeps what it holds after its picture byte for byte, with the
// MPF index's sizes and offsets written anew for the new primary, and every maker segment and comment as stored.
void TestImageEditorSaveJpegParts::appendedPartsStayWithTheBlocks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("HDR gain map") << "gain map";
    QTest::newRow("large preview, little-endian index") << "preview";
    QTest::newRow("gain map and Samsung trailer") << "gain map, Samsung";
    QTest::newRow("Samsung trailer") << "Samsung";
}

void TestImageEditorSaveJpegParts::appendedPartsStayWithTheBlocks()
{
    QFETCH(QString, kind);
    QByteArray second, trailer;
    const QString path = phonePhoto(kind, &second, &trailer);
    QVERIFY(!path.isEmpty());
    // exiftool names a second picture that is a large preview after what it is.
    const QString secondTag = kind == QLatin1String("preview") ? QStringLiteral("-PreviewImage") : QStringLiteral("-MPImage2");
    if (!second.isEmpty())
        QCOMPARE(metadata_fixtures::exiftool({QStringLiteral("-b"), secondTag, path}), second);
    const QImage before = djpeg(path);

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(100, 120, 60, 40);
    drawRectangle(editor, rect);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());

    const QByteArray saved = readAll(path);
    QVERIFY(saved.endsWith(second + trailer));
    const qint64 primarySize = saved.size() - second.size() - trailer.size();
    QVERIFY(saved.mid(int(primarySize) - 2, 2) == "\xff\xd9");
    if (!second.isEmpty()) {
        // The index read back entry by entry: where each picture starts (exiftool counts from the file's start)
        // and how long it is, for the pictures as they now lie.
        QMap<int, QPair<qint64, qint64>> entries;
        const QRegularExpression line(QStringLiteral("^\\[MPImage(\\d+)\\]\\s+MPImage(Start|Length)\\s*:\\s*(\\d+)$"));
        for (const QByteArray &text : exiftool({QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"),
                                                QStringLiteral("-n"), QStringLiteral("-MPF:MPImageStart"),
                                                QStringLiteral("-MPF:MPImageLength"), path})
                                          .split('\n')) {
            const QRegularExpressionMatch match = line.match(QString::fromUtf8(text.trimmed()));
            if (!match.hasMatch())
                continue;
            QPair<qint64, qint64> &entry = entries[match.captured(1).toInt()];
            (match.captured(2) == QLatin1String("Start") ? entry.first : entry.second) = match.captured(3).toLongLong();
        }
        QCOMPARE(entries.keys(), QList<int>({1, 2}));
        QCOMPARE(entries.value(1), qMakePair(qint64(0), primarySize));
        QCOMPARE(entries.value(2), qMakePair(primarySize, qint64(second.size())));
        // And a reader finds the second picture by it.
        QCOMPARE(metadata_fixtures::exiftool({QStringLiteral("-b"), secondTag, path}), second);
    }
    if (kind.contains(QLatin1String("gain map"))) {
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-hdrgm:Version"), path}), QByteArray("1.0"));
        QVERIFY(exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-XMP:all"), path}).contains("GainMap"));
    }
    QCOMPARE(commentsOf(saved), comments());
    QVERIFY(saved.left(int(primarySize)).contains(makerSegments().left(50)));
    QVERIFY(saved.left(int(primarySize)).contains(makerSegments().mid(50)));
    // The picture's own blocks away from the drawing.
    QCOMPARE(differingOutside(djpeg(path), before, blocksAround(rect, 16)), 0);
}

// Where the picture is coded anew (a crop off the block grid, a turn, a copy as PNG) or cut down, what the
// photo held after it is left out with what describes it, and named; its comments and segments stay where
// the file type holds them.
void TestImageEditorSaveJpegParts::appendedPartsLeftOutAndNamed_data()
{
    QTest::addColumn<int>("turn");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QString>("target"); // empty: overwrite
    QTest::addColumn<QString>("notice");
    const QString both = QStringLiteral("Not kept: the second picture stored after the photo (an HDR gain map) and the "
                                        "data stored after the picture.");
    QTest::newRow("cropped off the grid") << 0 << QRect(3, 5, 300, 200) << QString() << "Image saved. " + both;
    QTest::newRow("cropped on the grid") << 0 << QRect(32, 48, 300, 200) << QString() << "Image saved. " + both;
    QTest::newRow("turned right") << 90 << QRect() << QString() << "Image saved. " + both;
    QTest::newRow("saved as PNG") << 0 << QRect() << "phone-edited.png"
                                  << "Image saved. Not kept, as this file type cannot hold it: maker segments. " + both;
}

void TestImageEditorSaveJpegParts::appendedPartsLeftOutAndNamed()
{
    QFETCH(int, turn);
    QFETCH(QRect, crop);
    QFETCH(QString, target);
    QFETCH(QString, notice);
    QByteArray second, trailer;
    const QString path = phonePhoto(QStringLiteral("gain map, Samsung"), &second, &trailer);
    QVERIFY(!path.isEmpty());

    Editor editor;
    editor.begin(shownImage(path).transformed(QTransform().rotate(turn)), path, turn);
    ImageEditorTestAccess access(editor);
    if (!crop.isEmpty())
        access.crop() = crop;
    drawRectangle(editor, QRect(50, 60, 40, 30));
    const QString written = target.isEmpty() ? path : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(editor.saveNotice(), notice);

    const QByteArray saved = readAll(written);
    QVERIFY(!saved.isEmpty());
    QVERIFY(!saved.contains(second.mid(2, 200)));
    QVERIFY(!saved.contains("SEFT"));
    QVERIFY(!saved.contains("SEFH"));
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-MPF:all"), written}), QByteArray());
    // What described them goes with them; the rest of the XMP stays.
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-hdrgm:all"), written}), QByteArray());
    QVERIFY(!exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-XMP:all"), written}).contains("GainMap"));
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), written}), QByteArray("Harbour at dusk"));
    if (target.isEmpty()) {
        QCOMPARE(commentsOf(saved), comments());
        QVERIFY(saved.contains(makerSegments().left(50)));
        QVERIFY(saved.contains(makerSegments().mid(50)));
    }
}

// Zero bytes a writer padded the file with after its picture hold nothing: a turned copy without them says
// nothing of them.
void TestImageEditorSaveJpegParts::paddingAfterThePictureIsNoLoss()
{
    const QString path = m_dir->filePath(QStringLiteral("padded.jpg"));
    QVERIFY(writeFile(path, cjpeg(m_dir->path(), scene(160, 120), {}) + QByteArray(300, '\0')));

    Editor editor;
    editor.begin(shownImage(path).transformed(QTransform().rotate(90)), path, 90);
    drawRectangle(editor, QRect(20, 20, 30, 30));
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());
    QVERIFY(readAll(path).endsWith("\xff\xd9"));
}

// A grey JPEG with a grey profile keeps the profile where the copy is still grey, and says nothing; a copy in
// colour goes without it, as it says.
void TestImageEditorSaveJpegParts::greyProfileStaysWithGreyBlocks_data()
{
    QTest::addColumn<int>("turn");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("notice");
    QTest::newRow("overwritten") << 0 << QString() << QString();
    QTest::newRow("turned, overwritten") << 90 << QString() << QString();
    QTest::newRow("saved as PNG") << 0 << "grey-edited.png"
                                  << "Image saved. Colours are stored as RGB, without the original's colour profile.";
}

void TestImageEditorSaveJpegParts::greyProfileStaysWithGreyBlocks()
{
    QFETCH(int, turn);
    QFETCH(QString, target);
    QFETCH(QString, notice);
    const QByteArray profile = cmyk_profile::greyProfile();
    QVERIFY(!profile.isEmpty());
    const QString path = m_dir->filePath(QStringLiteral("grey.jpg"));
    const QString icc = m_dir->filePath(QStringLiteral("grey.icc"));
    QVERIFY(writeFile(icc, profile));
    QVERIFY(writeFile(path, cjpeg(m_dir->path(), scene(320, 240), {QStringLiteral("-grayscale")})));
    QVERIFY(!metadata_fixtures::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                          QStringLiteral("-ICC_Profile<=") + icc, path})
                 .isNull());
    QCOMPARE(metadata_fixtures::exiftool({QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), path}), profile);

    Editor editor;
    editor.begin(shownImage(path).transformed(QTransform().rotate(turn)), path, turn);
    ImageEditorTestAccess access(editor);
    drawRectangle(editor, QRect(40, 40, 50, 30));
    const QString written = target.isEmpty() ? path : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(editor.saveNotice(), notice);
    if (target.isEmpty()) {
        QCOMPARE(jpeg_encode::readCoding(readAll(written)).components, 1);
        QCOMPARE(metadata_fixtures::exiftool({QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), written}), profile);
    }
}

// A JPEG coded as RGB (Adobe's transform 0, or components named R, G and B) keeps its blocks as a YCbCr one
// does, and stays RGB.
void TestImageEditorSaveJpegParts::rgbJpegKeepsItsBlocks_data()
{
    QTest::addColumn<bool>("adobe");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("Adobe transform 0") << true << false;
    QTest::newRow("components R, G, B") << false << false;
    QTest::newRow("Adobe transform 0, progressive") << true << true;
}

void TestImageEditorSaveJpegParts::rgbJpegKeepsItsBlocks()
{
    QFETCH(bool, adobe);
    QFETCH(bool, progressive);
    QStringList options = {QStringLiteral("-rgb"), QStringLiteral("-quality"), QStringLiteral("80")};
    if (progressive)
        options << QStringLiteral("-progressive");
    QByteArray bytes = cjpeg(m_dir->path(), scene(320, 240), options);
    QVERIFY(!bytes.isEmpty());
    if (!adobe) {
        // Without Adobe's segment, the component names alone say RGB.
        QByteArray without = bytes.left(2);
        for (int at = 2; at + 4 <= bytes.size();) {
            const int marker = uchar(bytes[at + 1]);
            if (marker == 0xda) {
                without += bytes.mid(at);
                break;
            }
            const int length = (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]);
            if (marker != 0xee)
                without += bytes.mid(at, 2 + length);
            at += 2 + length;
        }
        bytes = without;
        QVERIFY(!bytes.contains("Adobe"));
    }
    const QString path = m_dir->filePath(QStringLiteral("rgb.jpg"));
    QVERIFY(writeFile(path, bytes));
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(bytes);
    const QImage before = djpeg(path);
    QVERIFY(!before.isNull());

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(100, 80, 60, 40);
    drawRectangle(editor, rect);
    QVERIFY(editor.saveOriginal());

    const QByteArray saved = readAll(path);
    const jpeg_encode::Coding after = jpeg_encode::readCoding(saved);
    QVERIFY2(after.valid, qPrintable(after.error));
    QVERIFY(after.rgb);
    QCOMPARE(after.progressive, progressive);
    QCOMPARE(after.perComponent.size(), coding.perComponent.size());
    for (size_t c = 0; c < after.perComponent.size(); ++c)
        QVERIFY(after.perComponent[c].quant == coding.perComponent[c].quant);
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-APP14:ColorTransform"), path}),
             QByteArray("0"));
    const QImage decoded = djpeg(path);
    QCOMPARE(differingOutside(decoded, before, blocksAround(rect, 8)), 0);
    const QColor stroke = decoded.pixelColor(rect.left() + 1, rect.center().y());
    QVERIFY2(stroke.red() > 180 && stroke.green() < 90, qPrintable(stroke.name()));
}

// A CMYK or YCCK JPEG overwritten with a drawing keeps its ink: the blocks away from the drawing as they were,
// the drawing given ink, its coding, colour transform and profile; and nothing to say.
void TestImageEditorSaveJpegParts::inkKeptWithItsBlocks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("crop"); // empty: none
    QTest::newRow("CMYK") << "cmyk" << QRect();
    QTest::newRow("YCCK") << "ycck" << QRect();
    QTest::newRow("YCCK, cropped on the grid") << "ycck" << QRect(16, 32, 150, 100);
    QTest::newRow("CMYK with a profile") << "profiled" << QRect();
}

void TestImageEditorSaveJpegParts::inkKeptWithItsBlocks()
{
    QFETCH(QString, kind);
    QFETCH(QRect, crop);
    const QString path = inkPhoto(kind);
    QVERIFY(!path.isEmpty());
    const QByteArray original = readAll(path);
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(original);
    QVERIFY2(coding.valid && coding.ink, qPrintable(coding.error));
    const QByteArray transform =
        exiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-APP14:ColorTransform"), path});
    const QImage before = storedInk(original);

    Editor editor;
    editor.begin(shownImage(path), path);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (!crop.isEmpty())
        access.crop() = crop;
    const QRect rect(40, 40, 50, 30);
    drawRectangle(editor, rect);
    QVERIFY(editor.canOverwrite());
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());

    const QByteArray saved = readAll(path);
    const jpeg_encode::Coding after = jpeg_encode::readCoding(saved);
    QVERIFY2(after.valid && after.ink, qPrintable(after.error));
    QCOMPARE(after.ycck, coding.ycck);
    QCOMPARE(after.size, crop.isEmpty() ? coding.size : crop.size());
    for (size_t c = 0; c < after.perComponent.size(); ++c) {
        QCOMPARE(after.perComponent[c].h, coding.perComponent[c].h);
        QVERIFY(after.perComponent[c].quant == coding.perComponent[c].quant);
    }
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-APP14:ColorTransform"), path}),
             transform);
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-ColorComponents"), path}), QByteArray("4"));
    QCOMPARE(jpeg_encode::embeddedProfile(saved), jpeg_encode::embeddedProfile(original));
    if (kind == QLatin1String("profiled"))
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-JFIF:XResolution"), path}), QByteArray("300"));
    // The ink away from the drawing as it was stored.
    const QImage kept = storedInk(saved);
    const QRect part = crop.isEmpty() ? QRect(QPoint(), coding.size) : crop;
    // Chroma smoothed across block edges reaches one MCU further, and past the picture's edges where a crop
    // made new ones.
    const int mcu = coding.mcuSize().width();
    const QRect inner = QRect(QPoint(), part.size()).adjusted(mcu, mcu, -mcu, -mcu);
    const QRect skip = blocksAround(rect, mcu).adjusted(-mcu, -mcu, mcu, mcu).translated(-inner.topLeft());
    QCOMPARE(differingOutside(kept.copy(inner), before.copy(part).copy(inner), skip), 0);
    // The drawing in red, as ImageMagick shows the file.
    QByteArray shown;
    QString error;
    QVERIFY2(fixture_program::run(QStringLiteral("/usr/bin/convert"),
                                  {path, QStringLiteral("-colorspace"), QStringLiteral("sRGB"), QStringLiteral("ppm:-")},
                                  &error, &shown),
             qPrintable(error));
    const QColor stroke = QImage::fromData(shown, "PPM").pixelColor(rect.left() + 1, rect.center().y());
    QVERIFY2(stroke.red() > 170 && stroke.green() < 100 && stroke.blue() < 110, qPrintable(stroke.name()));
}

// Where this edit's copy cannot keep the ink (turned, cropped off the block grid, or a profile colours cannot
// be converted into), Overwrite is not offered, and a copy under another name says what it went without.
void TestImageEditorSaveJpegParts::inkCodedAnewIsNotOverwrittenAndNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("notice");
    const QString ink = QStringLiteral("Image saved. Not kept: the CMYK ink values; colours are stored as RGB.");
    QTest::newRow("CMYK turned") << "cmyk" << 90 << QRect() << false << ink;
    QTest::newRow("YCCK cropped off the grid") << "ycck" << 0 << QRect(3, 5, 150, 100) << false << ink;
    QTest::newRow("CMYK with a profile that takes no colours in")
        << "press" << 0 << QRect() << false
        << "Image saved. Not kept: the CMYK ink values and the CMYK colour profile; colours are stored as RGB.";
    QTest::newRow("YCbCr turned") << "ycc" << 90 << QRect() << true << QString();
}

void TestImageEditorSaveJpegParts::inkCodedAnewIsNotOverwrittenAndNamed()
{
    QFETCH(QString, kind);
    QFETCH(int, turn);
    QFETCH(QRect, crop);
    QFETCH(bool, overwrite);
    QFETCH(QString, notice);
    const QString path = inkPhoto(kind);
    QVERIFY(!path.isEmpty());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-ColorComponents"), path}),
             kind == QLatin1String("ycc") ? QByteArray("3") : QByteArray("4"));

    Editor editor;
    editor.begin(shownImage(path).transformed(QTransform().rotate(turn)), path, turn);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (!crop.isEmpty())
        access.crop() = crop;
    drawRectangle(editor, QRect(40, 40, 50, 30));
    QCOMPARE(editor.canOverwrite(), overwrite);
    const QString copy = m_dir->filePath(QStringLiteral("print-edited.jpg"));
    QVERIFY(access.saveToPath(copy));
    QCOMPARE(editor.saveNotice(), notice);
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-ColorComponents"), copy}), QByteArray("3"));
}

QString TestImageEditorSaveJpegParts::inkPhoto(const QString &kind)
{
    const QString path = m_dir->filePath(QStringLiteral("print.jpg"));
    const QImage picture = scene(200, 144);
    if (kind == QLatin1String("cmyk") || kind == QLatin1String("ycck"))
        return writeFile(path, ink_jpeg::write(picture, kind == QLatin1String("ycck"))) ? path : QString();
    if (kind == QLatin1String("ycc"))
        return writeFile(path, cjpeg(m_dir->path(), picture, {})) ? path : QString();
    // ImageMagick's CMYK JPEG with a printer's profile: one that takes colours in both ways, or the press
    // profile, which only gives them out.
    const QString profile = m_dir->filePath(QStringLiteral("print.icc"));
    if (!writeFile(profile, kind == QLatin1String("press") ? cmyk_profile::pressProfile() : cmyk_profile::plainProfile()))
        return QString();
    const QString rgb = m_dir->filePath(QStringLiteral("print.png"));
    if (!picture.save(rgb))
        return QString();
    QString error;
    if (!fixture_program::run(QStringLiteral("/usr/bin/convert"),
                              {rgb, QStringLiteral("-strip"), QStringLiteral("-colorspace"), QStringLiteral("CMYK"),
                               QStringLiteral("-profile"), profile, QStringLiteral("-units"),
                               QStringLiteral("PixelsPerInch"), QStringLiteral("-density"), QStringLiteral("300"), path},
                              &error)) {
        qWarning() << error;
        return QString();
    }
    return path;
}

QTEST_MAIN(TestImageEditorSaveJpegParts)
#include "tst_imageeditorsavejpegparts.moc"
