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
#include "support/exiftoolsession.h"
#include "support/fixtureprogram.h"
#include "support/inkjpeg.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/mpffixture.h"
#include "support/photofixtures.h"
#include "support/platephotos.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <QTransform>
#include <QtEndian>

#include <sys/resource.h>
#include <unistd.h>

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

using plate_photos::cjpeg;

// What exiftool reads, trimmed; through the one exiftool kept open for the program, as the blocks read back with
// exiftool_session::exiftool() are (starting exiftool for each of a few hundred reads took most of the time limit
// on a busy machine).
QByteArray exiftool(const QStringList &arguments)
{
    return exiftool_session::exiftool(arguments).trimmed();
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

// A gain map that is dark (40) but for its top-left quarter (220), so that where that quarter went tells how
// the map was cut and turned.
QImage markedQuadrant(const QSize &size)
{
    QImage map(size, QImage::Format_RGB32);
    map.fill(qRgb(40, 40, 40));
    QPainter(&map).fillRect(QRect(QPoint(0, 0), size / 2), QColor(220, 220, 220));
    return map;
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

// A mosaic over rect (the tool for hiding), or a rectangle's outline.
void drawOver(Editor &editor, const QRect &rect, bool mosaic)
{
    if (mosaic)
        ImageEditorTestAccess(editor).elements() << element(Editor::Mosaic, rect.topLeft(), rect.bottomRight() + QPoint(1, 1));
    else
        drawRectangle(editor, rect);
}

QImage shownImage(const QString &path)
{
    return loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
}

// The photo at `path` edited as the canvas shows it turned clockwise by `turn` degrees, then cropped to `crop`
// (none when empty).
void beginTurnedAndCropped(Editor &editor, const QString &path, int turn, const QRect &crop)
{
    editor.begin(shownImage(path).transformed(QTransform().rotate(turn)), path, turn);
    if (!crop.isEmpty())
        ImageEditorTestAccess(editor).crop() = crop;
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

// The pictures the MPF index of a file lists, as exiftool reads them: where each starts in the file and its
// length.
struct Listed {
    qint64 start = 0;
    qint64 length = 0;
};

QVector<Listed> mpfPictures(const QString &path)
{
    const QList<QByteArray> starts =
        exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-MPF:MPImageStart"), path}).split('\n');
    const QList<QByteArray> lengths =
        exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-MPF:MPImageLength"), path}).split('\n');
    QVector<Listed> pictures;
    for (int i = 0; i < lengths.size() && i < starts.size() && !lengths.at(i).trimmed().isEmpty(); ++i)
        pictures.append({starts.at(i).trimmed().toLongLong(), lengths.at(i).trimmed().toLongLong()});
    return pictures;
}


qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

qint64 peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// Ends the test process when a save runs away, rather than letting it take the machine's memory or its time:
// checked while the save's own event loop runs.
class RunawayGuard
{
public:
    RunawayGuard(qint64 mostBytes, int mostSeconds)
        : m_start(residentBytes()), m_mostBytes(mostBytes), m_mostMs(qint64(mostSeconds) * 1000)
    {
        m_clock.start();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (residentBytes() - m_start > m_mostBytes)
                qFatal("The save took more than %lld MiB", m_mostBytes >> 20);
            if (m_clock.elapsed() > m_mostMs)
                qFatal("The save did not finish within %lld s", m_mostMs / 1000);
        });
        m_timer.start();
    }

private:
    qint64 m_start;
    qint64 m_mostBytes;
    qint64 m_mostMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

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
    void gainMapLeavesTheDrawingAlone_data();
    void gainMapLeavesTheDrawingAlone();
    void previewMadeAnewFromTheEdit_data();
    void previewMadeAnewFromTheEdit();
    void unknownSecondPictureGoesUnderAMosaic_data();
    void unknownSecondPictureGoesUnderAMosaic();
    void trailerPicturesGoUnderAMosaic_data();
    void trailerPicturesGoUnderAMosaic();
    void pieceWithoutItsEndCutsNoTrailer_data();
    void pieceWithoutItsEndCutsNoTrailer();
    void gainMapFollowsACropOrTurn_data();
    void gainMapFollowsACropOrTurn();
    void depthItemFollowsATurn();
    void gainMapWithoutItsRangeLeftOutAndNamed();
    void declaredSizesCannotRunAway_data();
    void declaredSizesCannotRunAway();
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
    // A phone's photo in `m_dir`: the kind's second picture (a "marked" gain map is markedQuadrant's) and trailer after a 4:2:0 primary that carries the
    // makers' segments and comments, its pixels stored for `orientation`. A "gain map" has its range in its XMP
    // and ISO 21496-1 metadata, an "ISO gain map" in the latter alone; a "preview" is a camera's large
    // thumbnail; an "unknown" second picture is a JPEG of a kind the save does not know. A "bare gain map" is
    // named a gain map by the photo's XMP alone, and gives no range.
    QString phonePhoto(const QString &kind, QByteArray *second, QByteArray *trailer, int orientation = 1);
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

QString TestImageEditorSaveJpegParts::phonePhoto(const QString &kind, QByteArray *second, QByteArray *trailer,
                                                 int orientation)
{
    const bool gainMap = kind.contains(QLatin1String("gain map"));
    const bool isoOnly = kind.contains(QLatin1String("ISO gain map"));
    const bool bare = kind.contains(QLatin1String("bare gain map"));
    const bool preview = kind.contains(QLatin1String("preview"));
    const bool unknown = kind.contains(QLatin1String("unknown"));
    const bool marked = kind.contains(QLatin1String("marked"));
    *trailer = kind.contains(QLatin1String("Samsung")) ? mpf_fixture::samsungTrailer() : QByteArray();
    second->clear();
    if (gainMap) {
        const QByteArray map =
            cjpeg(m_dir->path(), marked ? markedQuadrant(QSize(120, 88)) : scene(120, 88), {QStringLiteral("-grayscale")});
        if (bare)
            *second = map;
        else if (isoOnly)
            *second = afterJfif(map, mpf_fixture::isoGainMapSegment(-0.5, 2, 2));
        else
            *second = afterJfif(map, jpegsegments::xmpApp1(mpf_fixture::gainMapXmp(-1, 3, 1))
                                         + mpf_fixture::isoGainMapSegment(-1, 3, 1));
    } else if (preview || unknown) {
        *second = cjpeg(m_dir->path(), scene(240, 176), {QStringLiteral("-quality"), QStringLiteral("70")});
    }
    QByteArray segments = makerSegments();
    if (gainMap)
        segments.prepend(jpegsegments::xmpApp1(mpf_fixture::gainMapPrimaryXmp(second->size()))
                         + mpf_fixture::isoVersionSegment());
    if (orientation != 1)
        segments.prepend(mpf_fixture::orientationExif(orientation));
    for (const QByteArray &comment : comments())
        segments += jpegsegments::segment(0xfe, comment);
    const QByteArray primary = afterJfif(
        cjpeg(m_dir->path(), scene(480, 352), {QStringLiteral("-quality"), QStringLiteral("88"),
                                               QStringLiteral("-sample"), QStringLiteral("2x2")}),
        segments);
    const QByteArray bytes = second->isEmpty()
        ? primary + *trailer
        : mpf_fixture::build(primary, *second, *trailer, !preview, preview ? 0x010001 : unknown ? 0x020002 : 0).bytes;
    const QString path = m_dir->filePath(QStringLiteral("phone.jpg"));
    return writeFile(path, bytes) ? path : QString();
}

// Overwritten with a drawing, a phone's photo keeps what it holds after its picture, whichever way its pixels
// are stored: its trailer byte for byte, its second picture where the MPF index (its sizes and offsets written
// anew for the new primary) finds it, what describes them, and every maker segment and comment as stored.
void TestImageEditorSaveJpegParts::appendedPartsStayWithTheBlocks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("orientation");
    for (const int orientation : {1, 3, 6, 8}) {
        QTest::addRow("HDR gain map, orientation %d", orientation) << "gain map" << orientation;
        QTest::addRow("Samsung trailer, orientation %d", orientation) << "Samsung" << orientation;
    }
    QTest::newRow("large preview, little-endian index") << "preview" << 1;
    QTest::newRow("gain map and Samsung trailer, orientation 6") << "gain map, Samsung" << 6;
}

void TestImageEditorSaveJpegParts::appendedPartsStayWithTheBlocks()
{
    QFETCH(QString, kind);
    QFETCH(int, orientation);
    QByteArray second, trailer;
    const QString path = phonePhoto(kind, &second, &trailer, orientation);
    QVERIFY(!path.isEmpty());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-Orientation"), path}),
             orientation == 1 ? QByteArray() : QByteArray::number(orientation));
    // exiftool names a second picture that is a large preview after what it is.
    const QString secondTag = kind == QLatin1String("preview") ? QStringLiteral("-PreviewImage") : QStringLiteral("-MPImage2");
    if (!second.isEmpty())
        QCOMPARE(exiftool_session::exiftool({QStringLiteral("-b"), secondTag, path}), second);
    const QImage before = djpeg(path);

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(100, 120, 60, 40);
    drawRectangle(editor, rect);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());

    const QByteArray saved = readAll(path);
    QVERIFY(saved.endsWith(trailer));
    const QVector<Listed> pictures = mpfPictures(path);
    const qint64 primarySize = second.isEmpty() ? saved.size() - trailer.size() : pictures.value(0).length;
    QVERIFY(saved.mid(int(primarySize) - 2, 2) == "\xff\xd9");
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-Orientation"), path}),
             orientation == 1 ? QByteArray() : QByteArray::number(orientation));
    if (!second.isEmpty()) {
        // The index finds the second picture right after the new primary, up to the trailer, at its size now.
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures.at(0).start, qint64(0));
        QCOMPARE(pictures.at(1).start, primarySize);
        QCOMPARE(pictures.at(1).start + pictures.at(1).length, qint64(saved.size() - trailer.size()));
        const QByteArray extracted = exiftool_session::exiftool({QStringLiteral("-b"), secondTag, path});
        QCOMPARE(extracted, saved.mid(int(primarySize), int(pictures.at(1).length)));
        QCOMPARE(jpeg_encode::readCoding(extracted).size, jpeg_encode::readCoding(second).size);
    }
    if (kind.contains(QLatin1String("gain map"))) {
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-hdrgm:Version"), path}), QByteArray("1.0"));
        QVERIFY(exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-XMP:all"), path}).contains("GainMap"));
        QVERIFY(saved.left(int(primarySize)).contains(mpf_fixture::isoVersionSegment()));
    }
    QCOMPARE(commentsOf(saved), comments());
    QVERIFY(saved.left(int(primarySize)).contains(makerSegments().left(50)));
    QVERIFY(saved.left(int(primarySize)).contains(makerSegments().mid(50)));
    // The picture's own blocks away from the drawing, as stored.
    const QSize stored = before.size();
    const QRect storedRect = jpeg_decode::storedRect(rect, stored, orientation);
    QCOMPARE(differingOutside(djpeg(path), before, blocksAround(storedRect, 16)), 0);
}

// Under a drawing or a mosaic a phone's gain map holds the gain that shows what was drawn as drawn (1, or the
// nearest its range holds): over the drawing's cells and one cell around them, its coded blocks elsewhere kept;
// the MPF index and the container directory give its new size.
void TestImageEditorSaveJpegParts::gainMapLeavesTheDrawingAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("mosaic");
    QTest::addColumn<int>("neutral"); // the stored value of a gain of 1
    // ((0 - min) / (max - min)) ^ gamma, of 255: (1 / 4) ^ 1 from the XMP, (0.5 / 2.5) ^ 2 from the ISO metadata.
    QTest::newRow("rectangle") << "gain map" << 1 << false << 64;
    QTest::newRow("mosaic, orientation 6") << "gain map" << 6 << true << 64;
    QTest::newRow("mosaic, ISO metadata only, orientation 8") << "ISO gain map" << 8 << true << 10;
    QTest::newRow("rectangle, ISO metadata only, orientation 3") << "ISO gain map" << 3 << false << 10;
}

void TestImageEditorSaveJpegParts::gainMapLeavesTheDrawingAlone()
{
    QFETCH(QString, kind);
    QFETCH(int, orientation);
    QFETCH(bool, mosaic);
    QFETCH(int, neutral);
    QByteArray second, trailer;
    const QString path = phonePhoto(kind, &second, &trailer, orientation);
    QVERIFY(!path.isEmpty());
    const QString mapBefore = m_dir->filePath(QStringLiteral("map-before.jpg"));
    QVERIFY(writeFile(mapBefore, second));
    const QImage before = djpeg(mapBefore);
    QCOMPARE(before.size(), QSize(120, 88));

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(100, 120, 80, 60);
    drawOver(editor, rect, mosaic);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());

    const QByteArray saved = readAll(path);
    const QByteArray map = exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-MPImage2"), path});
    QVERIFY(!map.isEmpty());
    QVERIFY(map != second);
    // Where the pictures lie, as the index and the container directory say.
    const QVector<Listed> pictures = mpfPictures(path);
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures.at(1).length, qint64(map.size()));
    QCOMPARE(saved.mid(int(pictures.at(1).start), map.size()), map);
    QCOMPARE(pictures.at(0).length, pictures.at(1).start);
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-Container:DirectoryItemLength"), path}),
             QByteArray::number(map.size()));
    // The gain map keeps its own metadata, and the photo its ISO segment.
    QVERIFY(map.contains("urn:iso:std:iso:ts:21496:-1"));
    QCOMPARE(map.contains("hdr-gain-map"), !kind.contains(QLatin1String("ISO")));
    QVERIFY(saved.left(int(pictures.at(1).start)).contains(mpf_fixture::isoVersionSegment()));

    // The drawing in the gain map's cells: a quarter of the photo's stored pixels each.
    const QString mapAfter = m_dir->filePath(QStringLiteral("map-after.jpg"));
    QVERIFY(writeFile(mapAfter, map));
    const QImage after = djpeg(mapAfter);
    QCOMPARE(after.size(), before.size());
    const QRect stored = jpeg_decode::storedRect(rect.adjusted(-3, -3, 3, 3), QSize(480, 352), orientation);
    const QRect cells(QPoint(stored.left() / 4 - 1, stored.top() / 4 - 1), QPoint(stored.right() / 4 + 1, stored.bottom() / 4 + 1));
    // The blocks away from the cells as they were coded.
    QCOMPARE(differingOutside(after, before, photo_fixtures::blocksAround(cells, QSize(8, 8))), 0);
    // Under a mosaic, every block of the gain map that lies within the cells holds the gain of 1 alone.
    // Under a rectangle's edge the cells share their blocks with what the map held before, whose edges the
    // map's own coding rings over a little.
    const QRect edge = jpeg_decode::storedRect(QRect(rect.left(), rect.top() + 10, 1, rect.height() - 20), QSize(480, 352), orientation);
    const QRect drawnCells = cells.adjusted(1, 1, -1, -1);
    const QRect inside(QPoint((drawnCells.left() + 7) / 8 * 8, (drawnCells.top() + 7) / 8 * 8),
                       QPoint((drawnCells.right() + 1) / 8 * 8 - 1, (drawnCells.bottom() + 1) / 8 * 8 - 1));
    const QRect sampled = mosaic ? inside : QRect(QPoint(edge.left() / 4, edge.top() / 4), QPoint(edge.right() / 4, edge.bottom() / 4));
    QVERIFY(!sampled.isEmpty());
    const int tolerance = mosaic ? 2 : 16;
    int sum = 0;
    for (int y = sampled.top(); y <= sampled.bottom(); ++y) {
        for (int x = sampled.left(); x <= sampled.right(); ++x) {
            const int value = qGray(after.pixel(x, y));
            sum += value;
            QVERIFY2(qAbs(value - neutral) <= tolerance, qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(value)));
        }
    }
    const double mean = double(sum) / (sampled.width() * sampled.height());
    QVERIFY2(qAbs(mean - neutral) <= 3, qPrintable(QString::number(mean)));
}

// A camera's large preview in the MPF index is made anew from the edited picture, at its size and as its
// pixels lie, so that it shows the drawing and not what the drawing covers.
void TestImageEditorSaveJpegParts::previewMadeAnewFromTheEdit_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("mosaic");
    QTest::newRow("rectangle") << 1 << false;
    QTest::newRow("mosaic, orientation 6") << 6 << true;
    QTest::newRow("rectangle, orientation 8") << 8 << false;
}

void TestImageEditorSaveJpegParts::previewMadeAnewFromTheEdit()
{
    QFETCH(int, orientation);
    QFETCH(bool, mosaic);
    QByteArray second, trailer;
    const QString path = phonePhoto(QStringLiteral("preview"), &second, &trailer, orientation);
    QVERIFY(!path.isEmpty());

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(100, 120, 80, 60);
    drawOver(editor, rect, mosaic);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());

    const QByteArray preview = exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-PreviewImage"), path});
    QVERIFY(!preview.isEmpty());
    const QVector<Listed> pictures = mpfPictures(path);
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures.at(1).length, qint64(preview.size()));
    QCOMPARE(readAll(path).mid(int(pictures.at(1).start), preview.size()), preview);
    QCOMPARE(pictures.at(0).length, pictures.at(1).start);
    // Half the size of the photo's stored pixels, as they lie: the saved photo made small.
    const QString previewPath = m_dir->filePath(QStringLiteral("preview.jpg"));
    QVERIFY(writeFile(previewPath, preview));
    const QImage small = djpeg(previewPath).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(small.size(), QSize(240, 176));
    const QImage expected = djpeg(path).scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const QRect stored = jpeg_decode::storedRect(rect, QSize(480, 352), orientation);
    const QRect drawn(stored.topLeft() / 2, stored.bottomRight() / 2);
    int largest = 0;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        for (int x = drawn.left(); x <= drawn.right(); ++x) {
            const QRgb a = small.pixel(x, y), b = expected.pixel(x, y);
            largest = qMax(largest, qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))));
        }
    }
    QVERIFY2(largest < 60, qPrintable(QString::number(largest)));
    if (!mosaic) {
        const QRect edge = jpeg_decode::storedRect(QRect(rect.left(), rect.center().y(), 2, 2), QSize(480, 352), orientation);
        const QColor stroke = small.pixelColor(edge.center() / 2);
        QVERIFY2(stroke.red() > 160 && stroke.green() < 110, qPrintable(stroke.name()));
    }
}

// A second picture of a kind the save does not know stays byte for byte after a drawing; after a mosaic, which
// is drawn to hide, it is left out and named, and the index lists the photo alone.
void TestImageEditorSaveJpegParts::unknownSecondPictureGoesUnderAMosaic_data()
{
    QTest::addColumn<bool>("mosaic");
    QTest::addColumn<QString>("notice");
    QTest::newRow("rectangle") << false << QString();
    QTest::newRow("mosaic") << true << QStringLiteral("Image saved. Not kept: the second picture stored after the photo.");
}

void TestImageEditorSaveJpegParts::unknownSecondPictureGoesUnderAMosaic()
{
    QFETCH(bool, mosaic);
    QFETCH(QString, notice);
    QByteArray second, trailer;
    const QString path = phonePhoto(QStringLiteral("unknown, Samsung"), &second, &trailer);
    QVERIFY(!path.isEmpty());

    Editor editor;
    editor.begin(shownImage(path), path);
    const QRect rect(100, 120, 80, 60);
    drawOver(editor, rect, mosaic);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), notice);

    const QByteArray saved = readAll(path);
    QVERIFY(saved.endsWith(trailer));
    const QVector<Listed> pictures = mpfPictures(path);
    if (mosaic) {
        QVERIFY(!saved.contains(second.mid(2, 200)));
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.at(0).length, qint64(saved.size() - trailer.size()));
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-MPF:NumberOfImages"), path}), QByteArray("1"));
    } else {
        QVERIFY(saved.endsWith(second + trailer));
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures.at(1).start, qint64(saved.size() - second.size() - trailer.size()));
        QCOMPARE(exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-MPImage2"), path}), second);
    }
}

// A maker's trailer may hold pictures of the scene (a second lens's shot, a motion photo's video, a PNG): they
// stay with a drawing, and go under a mosaic, with the trailer's directory written anew so that its other blocks
// are still found where they now lie, and read by exiftool as before.
void TestImageEditorSaveJpegParts::trailerPicturesGoUnderAMosaic_data()
{
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<bool>("mosaic");
    QTest::addColumn<QString>("notice");
    const QString saved = QStringLiteral("Image saved. Not kept: ");
    for (const bool mosaic : {false, true}) {
        const char *drawing = mosaic ? "mosaic" : "rectangle";
        QTest::addRow("second lens's shot, %s", drawing)
            << "shot" << mosaic
            << (mosaic ? saved + QStringLiteral("the pictures in the maker's data stored after the photo.") : QString());
        QTest::addRow("video and PNG, %s", drawing)
            << "video and PNG" << mosaic
            << (mosaic ? saved + QStringLiteral("the pictures in the maker's data stored after the photo and the video "
                                                "stored after the photo.")
                       : QString());
    }
}

void TestImageEditorSaveJpegParts::trailerPicturesGoUnderAMosaic()
{
    QFETCH(QString, blocks);
    QFETCH(bool, mosaic);
    QFETCH(QString, notice);
    QByteArray second, none;
    const QString path = phonePhoto(QStringLiteral("plain"), &second, &none);
    QVERIFY(!path.isEmpty());
    const mpf_fixture::TrailerBlock stamp{0x0a01, "Image_UTC_Data", "1700000000000"};
    const mpf_fixture::TrailerBlock camera{0x0b42, "Camera_Info", "Scene=Pier"};
    QVector<mpf_fixture::TrailerBlock> all, kept;
    QVector<QByteArray> pictures;
    if (blocks == QLatin1String("shot")) {
        pictures << cjpeg(m_dir->path(), scene(240, 176), {QStringLiteral("-quality"), QStringLiteral("70")});
        all = {stamp, {0x0b41, "DualShot_1", pictures.at(0)}, camera};
    } else {
        motionfixtures::MovieSpec spec;
        spec.durationMs = 400;
        spec.format = "mp4";
        QString error;
        const QByteArray video = motionfixtures::movie(spec, &error);
        QVERIFY2(!video.isEmpty(), qPrintable(error));
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && scene(160, 120).save(&buffer, "PNG"));
        pictures << video << png;
        // A time stamp, the video, a PNG and the capture mode: the blocks that stay lie on both sides of those
        // that go.
        all = {stamp, {0x0a30, "MotionPhoto_Data", video}, {0x0a20, "DualShot_Image", png},
               {0x0ba1, "Camera_Capture_Mode_Info", "1"}};
    }
    for (const mpf_fixture::TrailerBlock &block : qAsConst(all)) {
        if (!pictures.contains(block.data))
            kept << block;
    }
    const QByteArray trailer = mpf_fixture::samsungTrailer(all);
    QVERIFY(writeFile(path, readAll(path) + trailer));
    // What exiftool reads of each block that is no picture: its name, found where the directory says the block
    // lies, and its value.
    const auto blockValues = [&kept](const QString &file) {
        QByteArrayList values;
        for (const mpf_fixture::TrailerBlock &block : kept) {
            const QString tag = QStringLiteral("-Samsung:SamsungTrailer_0x%1").arg(block.type, 4, 16, QLatin1Char('0'));
            values << exiftool({QStringLiteral("-u"), QStringLiteral("-s3"), tag + QStringLiteral("Name"), file})
                   << exiftool({QStringLiteral("-u"), QStringLiteral("-b"), tag, file});
        }
        return values;
    };
    const QByteArrayList before = blockValues(path);
    QCOMPARE(before.first(), QByteArray("Image_UTC_Data"));
    QCOMPARE(before.last(), kept.last().data);

    Editor editor;
    editor.begin(shownImage(path), path);
    drawOver(editor, QRect(100, 120, 80, 60), mosaic);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), notice);

    const QByteArray saved = readAll(path);
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Samsung:TimeStamp"), path}),
             QByteArray("2023:11:14 22:13:20.000+00:00"));
    QCOMPARE(blockValues(path), before);
    if (mosaic) {
        for (const QByteArray &picture : qAsConst(pictures))
            QVERIFY(!saved.contains(picture.mid(2, 200)));
        QCOMPARE(exiftool({QStringLiteral("-b"), QStringLiteral("-Samsung:SingleShotDepthMap"), path}), QByteArray());
        QCOMPARE(exiftool({QStringLiteral("-b"), QStringLiteral("-Samsung:EmbeddedVideoFile"), path}), QByteArray());
        // What stays is the trailer as the camera would have written it without the pictures.
        QVERIFY(saved.endsWith(mpf_fixture::samsungTrailer(kept)));
    } else {
        QVERIFY(saved.endsWith(trailer));
        if (blocks == QLatin1String("shot"))
            QCOMPARE(exiftool({QStringLiteral("-b"), QStringLiteral("-Samsung:SingleShotDepthMap"), path}),
                     pictures.at(0).trimmed());
        else
            QCOMPARE(exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-Samsung:EmbeddedVideoFile"), path}),
                     pictures.at(0));
    }
}

// A gain map that lost its EOI, whose size in the MPF index runs 60 bytes into the maker's trailer after it, ends
// where the trailer begins: with a drawing or under a mosaic the trailer stays byte for byte and is not named.
void TestImageEditorSaveJpegParts::pieceWithoutItsEndCutsNoTrailer_data()
{
    QTest::addColumn<bool>("mosaic");
    QTest::newRow("rectangle") << false;
    QTest::newRow("mosaic") << true;
}

void TestImageEditorSaveJpegParts::pieceWithoutItsEndCutsNoTrailer()
{
    QFETCH(bool, mosaic);
    QByteArray second, trailer;
    const QString path = phonePhoto(QStringLiteral("gain map, Samsung"), &second, &trailer);
    QVERIFY(!path.isEmpty());
    QByteArray bytes = readAll(path);
    const int secondAt = bytes.size() - trailer.size() - second.size();
    QCOMPARE(bytes.mid(secondAt, second.size()), second);
    QVERIFY(second.endsWith("\xff\xd9"));
    bytes.remove(secondAt + second.size() - 2, 2);
    // The index's second entry (see mpf_fixture::build): its size, big-endian, 60 bytes too many now.
    const int header = bytes.indexOf(QByteArray("MPF\0", 4)) + 4;
    const int sizeAt = header + 50 + 16 + 4;
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + sizeAt), quint32(second.size()));
    qToBigEndian<quint32>(quint32(second.size() - 2 + 60), bytes.data() + sizeAt);
    QVERIFY(writeFile(path, bytes));

    Editor editor;
    editor.begin(shownImage(path), path);
    drawOver(editor, QRect(100, 120, 80, 60), mosaic);
    QVERIFY(editor.saveOriginal());

    const QByteArray saved = readAll(path);
    QVERIFY2(saved.endsWith(trailer), qPrintable(QStringLiteral("the file ends %1").arg(QString::fromLatin1(saved.right(trailer.size()).toHex()))));
    // The gain map, whole but for its EOI, is made anew under the edit; the index finds it up to the trailer.
    QCOMPARE(editor.saveNotice(), QString());
    const QVector<Listed> pictures = mpfPictures(path);
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures.at(1).start + pictures.at(1).length, qint64(saved.size() - trailer.size()));
    QVERIFY(saved.mid(int(pictures.at(1).start + pictures.at(1).length) - 2, 2) == "\xff\xd9");
    QCOMPARE(exiftool({QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("-Samsung:SamsungTrailer_0x0b01"), path}),
             QByteArray("Scene=Pier"));
}

// Cropped (on the picture's block grid or off it) or turned a quarter either way, an HDR photo keeps its gain
// map, cut and turned with it: its top-left quarter ends up where the picture's went, at the size of the cells
// under the copy, with the gain of 1 under a mosaic. The map is coded anew with its own XMP and ISO 21496-1
// metadata; the index and the container directory give its new size; the photo keeps its ISO segment and its
// hdrgm XMP. A maker's trailer, laid out for the picture as it was, goes and is named.
void TestImageEditorSaveJpegParts::gainMapFollowsACropOrTurn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QRect>("mosaic"); // in the copy's pixels
    QTest::addColumn<QSize>("mapSize");
    QTest::addColumn<QPoint>("bright"); // in the map as saved: the marked quarter, and a point outside it
    QTest::addColumn<QPoint>("dark");
    QTest::addColumn<QString>("notice");
    const QString marked = QStringLiteral("marked gain map");
    QTest::newRow("cropped on the grid") << marked << 0 << QRect(32, 48, 300, 200) << QRect(200, 120, 60, 60)
                                         << QSize(75, 50) << QPoint(20, 15) << QPoint(66, 8) << QString();
    QTest::newRow("cropped off the grid") << marked << 0 << QRect(3, 5, 300, 200) << QRect(200, 120, 60, 60)
                                          << QSize(75, 50) << QPoint(20, 15) << QPoint(70, 8) << QString();
    QTest::newRow("turned right") << marked << 90 << QRect() << QRect(40, 300, 60, 60) << QSize(88, 120)
                                  << QPoint(66, 30) << QPoint(22, 30) << QString();
    QTest::newRow("turned left") << marked << 270 << QRect() << QRect(200, 40, 60, 60) << QSize(88, 120)
                                 << QPoint(22, 90) << QPoint(66, 90) << QString();
    QTest::newRow("turned left, with a maker's trailer")
        << marked + QStringLiteral(", Samsung") << 270 << QRect() << QRect(200, 40, 60, 60) << QSize(88, 120)
        << QPoint(22, 90) << QPoint(66, 90) << QStringLiteral("Image saved. Not kept: the data stored after the picture.");
}

void TestImageEditorSaveJpegParts::gainMapFollowsACropOrTurn()
{
    QFETCH(QString, kind);
    QFETCH(int, turn);
    QFETCH(QRect, crop);
    QFETCH(QRect, mosaic);
    QFETCH(QSize, mapSize);
    QFETCH(QPoint, bright);
    QFETCH(QPoint, dark);
    QFETCH(QString, notice);
    QByteArray second, trailer;
    const QString path = phonePhoto(kind, &second, &trailer);
    QVERIFY(!path.isEmpty());

    Editor editor;
    beginTurnedAndCropped(editor, path, turn, crop);
    drawOver(editor, mosaic, true);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), notice);

    const QByteArray saved = readAll(path);
    QVERIFY(!saved.contains("SEFT"));
    const QByteArray map = exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-MPImage2"), path});
    QVERIFY(!map.isEmpty());
    const QVector<Listed> pictures = mpfPictures(path);
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures.at(0).length, pictures.at(1).start);
    QCOMPARE(pictures.at(1).length, qint64(map.size()));
    QCOMPARE(pictures.at(1).start + pictures.at(1).length, qint64(saved.size()));
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-Container:DirectoryItemLength"), path}),
             QByteArray::number(map.size()));
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-hdrgm:Version"), path}), QByteArray("1.0"));
    QVERIFY(saved.left(int(pictures.at(1).start)).contains(mpf_fixture::isoVersionSegment()));
    QVERIFY(map.contains("urn:iso:std:iso:ts:21496:-1"));
    QVERIFY(map.contains("hdr-gain-map"));

    const QString mapPath = m_dir->filePath(QStringLiteral("map.jpg"));
    QVERIFY(writeFile(mapPath, map));
    const QImage after = djpeg(mapPath);
    QCOMPARE(after.size(), mapSize);
    const auto near = [&after](const QPoint &at, int value) {
        const int found = qGray(after.pixel(at));
        return qAbs(found - value) <= 8 ? QString() : QStringLiteral("%1,%2: %3, not %4").arg(at.x()).arg(at.y()).arg(found).arg(value);
    };
    QCOMPARE(near(bright, 220), QString());
    QCOMPARE(near(dark, 40), QString());
    // The gain of 1 ((0 + 1) / 4 of the range, as the map's XMP gives it) under the middle of the mosaic.
    const QSize copy = crop.isEmpty() ? QSize(352, 480) : crop.size();
    const QPoint middle(mosaic.center().x() * mapSize.width() / copy.width(),
                        mosaic.center().y() * mapSize.height() / copy.height());
    QCOMPARE(near(middle, 64), QString());
}

// A depth map that the photo's container directory lists after it is turned with the picture, and the item's
// length written anew.
void TestImageEditorSaveJpegParts::depthItemFollowsATurn()
{
    const QByteArray depth = cjpeg(m_dir->path(), markedQuadrant(QSize(120, 88)), {QStringLiteral("-grayscale")});
    const QByteArray xmp =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:Container=\"http://ns.google.com/photos/1.0/container/\" "
        "xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\"><Container:Directory><rdf:Seq>"
        "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"Primary\" Item:Mime=\"image/jpeg\"/></rdf:li>"
        "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"Depth\" Item:Mime=\"image/jpeg\" Item:Length=\""
        + QByteArray::number(depth.size())
        + "\"/></rdf:li></rdf:Seq></Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>";
    const QByteArray primary = afterJfif(cjpeg(m_dir->path(), scene(480, 352), {}), jpegsegments::xmpApp1(xmp));
    const QString path = m_dir->filePath(QStringLiteral("depth.jpg"));
    QVERIFY(writeFile(path, primary + depth));

    Editor editor;
    beginTurnedAndCropped(editor, path, 90, QRect());
    drawRectangle(editor, QRect(50, 60, 40, 30));
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());

    const QList<QByteArray> lengths =
        exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-Container:DirectoryItemLength"), path}).split('\n');
    QCOMPARE(lengths.size(), 1);
    const QByteArray saved = readAll(path);
    const QByteArray turned = saved.right(lengths.first().toInt());
    QVERIFY(turned.startsWith("\xff\xd8"));
    QVERIFY(turned != depth);
    const QString turnedPath = m_dir->filePath(QStringLiteral("turned-depth.jpg"));
    QVERIFY(writeFile(turnedPath, turned));
    const QImage map = djpeg(turnedPath);
    QCOMPARE(map.size(), QSize(88, 120));
    // Its marked quarter is at the top right now.
    QVERIFY2(qAbs(qGray(map.pixel(66, 30)) - 220) <= 8, qPrintable(QString::number(qGray(map.pixel(66, 30)))));
    QVERIFY2(qAbs(qGray(map.pixel(22, 30)) - 40) <= 8, qPrintable(QString::number(qGray(map.pixel(22, 30)))));
}

// A gain map that gives no range cannot be given the gain that leaves a drawing alone: it is left out and named
// with what describes it (its container item, the hdrgm XMP and the ISO segment), and the index lists the photo
// alone; the trailer stays.
void TestImageEditorSaveJpegParts::gainMapWithoutItsRangeLeftOutAndNamed()
{
    QByteArray second, trailer;
    const QString path = phonePhoto(QStringLiteral("bare gain map, Samsung"), &second, &trailer, 6);
    QVERIFY(!path.isEmpty());

    Editor editor;
    editor.begin(shownImage(path), path);
    drawRectangle(editor, QRect(100, 120, 60, 40));
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(),
             QStringLiteral("Image saved. Not kept: the second picture stored after the photo (an HDR gain map)."));

    const QByteArray saved = readAll(path);
    QVERIFY(saved.endsWith(trailer));
    QVERIFY(!saved.contains(second.mid(2, 200)));
    const QVector<Listed> pictures = mpfPictures(path);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.at(0).length, qint64(saved.size() - trailer.size()));
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-MPF:NumberOfImages"), path}), QByteArray("1"));
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-hdrgm:all"), path}), QByteArray());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-Container:all"), path}), QByteArray());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), path}), QByteArray("Harbour at dusk"));
    QVERIFY(!saved.contains("urn:iso:std:iso:ts:21496:-1"));
    QCOMPARE(commentsOf(saved), comments());
}

// A picture beside the photo that declares more pixels than the photo has (a gain map of 30000 x 65000 in a few
// kilobytes, or one, a preview or a thumbnail merely larger than the photo) costs the save neither its memory nor
// its time: a gain map or a preview is left out and named, a thumbnail made anew at the size writers commonly
// give it. Every file written opens.
void TestImageEditorSaveJpegParts::declaredSizesCannotRunAway_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<QString>("notice");
    const QString gainMap = QStringLiteral("Image saved. Not kept: the second picture stored after the photo (an HDR gain map).");
    // Ten times the photo's sides.
    const QSize larger(4800, 3520);
    QTest::newRow("gain map of 30000 x 65000") << "gain map" << QSize(30000, 65000) << gainMap;
    // Within what its bytes could code, but more pixels than the photo has.
    QTest::newRow("gain map larger than the photo") << "gain map" << QSize(600, 440) << gainMap;
    QTest::newRow("preview larger than the photo")
        << "preview" << larger << QStringLiteral("Image saved. Not kept: the second picture stored after the photo.");
    QTest::newRow("EXIF thumbnail larger than the photo") << "EXIF thumbnail" << larger << QString();
    QTest::newRow("XMP thumbnail larger than the photo") << "XMP thumbnail" << larger << QString();
}

void TestImageEditorSaveJpegParts::declaredSizesCannotRunAway()
{
    QFETCH(QString, kind);
    QFETCH(QSize, declared);
    QFETCH(QString, notice);
    const bool thumbnail = kind.contains(QLatin1String("thumbnail"));
    QByteArray second, trailer;
    const QString path = phonePhoto(thumbnail ? QStringLiteral("plain") : kind, &second, &trailer);
    QVERIFY(!path.isEmpty());
    if (thumbnail) {
        const QString thumb = m_dir->filePath(QStringLiteral("thumb.jpg"));
        QVERIFY(writeFile(thumb, jpegsegments::declaringSize(cjpeg(m_dir->path(), scene(160, 117), {}), declared)));
        const QStringList arguments = kind.startsWith(QLatin1String("EXIF"))
            ? QStringList{QStringLiteral("-ThumbnailImage<=") + thumb}
            : QStringList{QStringLiteral("-XMP-xmp:ThumbnailImage<=") + thumb,
                          QStringLiteral("-XMP-xmp:ThumbnailWidth=%1").arg(declared.width()),
                          QStringLiteral("-XMP-xmp:ThumbnailHeight=%1").arg(declared.height()),
                          QStringLiteral("-XMP-xmp:ThumbnailFormat=JPEG")};
        QVERIFY(!exiftool_session::exiftool(QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")}
                                            << arguments << path)
                     .isNull());
    } else {
        const QByteArray hostile = jpegsegments::declaringSize(second, declared);
        QVERIFY(!hostile.isEmpty());
        QByteArray bytes = readAll(path);
        const int at = bytes.indexOf(second);
        QVERIFY(at > 0);
        QVERIFY(writeFile(path, bytes.replace(at, second.size(), hostile)));
        second = hostile;
    }
    QVERIFY(djpeg(path).size() == QSize(480, 352));

    Editor editor;
    editor.begin(shownImage(path), path);
    ImageEditorTestAccess(editor).documentContent().waitForFinished();
    drawRectangle(editor, QRect(100, 120, 60, 40));
    const qint64 peakBefore = peakResidentBytes();
    {
        const RunawayGuard guard(qint64(1) << 30, 120);
        QVERIFY(editor.saveOriginal());
    }
    // Within the editor's own budget of 256 MiB, whatever the file declares.
    const qint64 grown = peakResidentBytes() - peakBefore;
    QVERIFY2(grown <= qint64(256) << 20, qPrintable(QStringLiteral("%1 MiB").arg(grown >> 20)));
    QCOMPARE(editor.saveNotice(), notice);

    const QByteArray saved = readAll(path);
    QVERIFY(!djpeg(path).isNull());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Error"), path}), QByteArray());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-FileType"), path}), QByteArray("JPEG"));
    if (thumbnail) {
        const bool exif = kind.startsWith(QLatin1String("EXIF"));
        const QByteArray made = exiftool_session::exiftool(
            {QStringLiteral("-b"), exif ? QStringLiteral("-ThumbnailImage") : QStringLiteral("-XMP-xmp:ThumbnailImage"), path});
        const int edge = exif ? 160 : 256;
        QCOMPARE(QImage::fromData(made).size(), QSize(480, 352).scaled(edge, edge, Qt::KeepAspectRatio));
        return;
    }
    // The hostile picture went, and with it every word of it.
    QVERIFY(!saved.contains(second.mid(2, 200)));
    const QVector<Listed> pictures = mpfPictures(path);
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.at(0).length, qint64(saved.size()));
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-hdrgm:all"), path}), QByteArray());
}

// Where the picture is cut down or turned, what the photo held after it that cannot follow (a picture of a kind
// the save does not know, a maker's trailer) is left out with what describes it, and named, as is all of it in
// a copy as PNG; its comments and segments stay where the file type holds them.
void TestImageEditorSaveJpegParts::appendedPartsLeftOutAndNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QString>("target"); // empty: overwrite
    QTest::addColumn<QString>("notice");
    const QString both = QStringLiteral("Not kept: the second picture stored after the photo (an HDR gain map) and the "
                                        "data stored after the picture.");
    // A gain map follows a crop or a turn; a second picture of a kind the save does not know cannot.
    const QString unknown = QStringLiteral("unknown, Samsung");
    const QString unknownGone =
        QStringLiteral("Image saved. Not kept: the second picture stored after the photo and the data stored after the picture.");
    QTest::newRow("cropped off the grid") << unknown << 0 << QRect(3, 5, 300, 200) << QString() << unknownGone;
    QTest::newRow("cropped on the grid") << unknown << 0 << QRect(32, 48, 300, 200) << QString() << unknownGone;
    QTest::newRow("turned right") << unknown << 90 << QRect() << QString() << unknownGone;
    QTest::newRow("saved as PNG") << QStringLiteral("gain map, Samsung") << 0 << QRect() << "phone-edited.png"
                                  << "Image saved. Not kept, as this file type cannot hold it: maker segments. " + both;
}

void TestImageEditorSaveJpegParts::appendedPartsLeftOutAndNamed()
{
    QFETCH(QString, kind);
    QFETCH(int, turn);
    QFETCH(QRect, crop);
    QFETCH(QString, target);
    QFETCH(QString, notice);
    QByteArray second, trailer;
    const QString path = phonePhoto(kind, &second, &trailer);
    QVERIFY(!path.isEmpty());

    Editor editor;
    beginTurnedAndCropped(editor, path, turn, crop);
    ImageEditorTestAccess access(editor);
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
    // The ISO 21496-1 segment goes with the gain map it describes.
    QVERIFY(!saved.contains("urn:iso:std:iso:ts:21496:-1"));
    // What described them goes with them; the rest of the XMP stays.
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-hdrgm:all"), written}), QByteArray());
    QVERIFY(!exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-XMP:all"), written}).contains("GainMap"));
    // Only the gain map photo's XMP has a title.
    if (kind.contains(QLatin1String("gain map")))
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
    QVERIFY(!exiftool_session::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                         QStringLiteral("-ICC_Profile<=") + icc, path})
                 .isNull());
    QCOMPARE(exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), path}), profile);

    Editor editor;
    editor.begin(shownImage(path).transformed(QTransform().rotate(turn)), path, turn);
    ImageEditorTestAccess access(editor);
    drawRectangle(editor, QRect(40, 40, 50, 30));
    const QString written = target.isEmpty() ? path : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(editor.saveNotice(), notice);
    if (target.isEmpty()) {
        QCOMPARE(jpeg_encode::readCoding(readAll(written)).components, 1);
        QCOMPARE(exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), written}), profile);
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
