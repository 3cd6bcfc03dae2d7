// What a mosaic covers leaves no copy in the file: a camera JPEG that holds copies of its picture in every place
// a maker or a phone keeps them, mosaicked and overwritten or saved as PNG, yields no picture a reader can carve
// out of the file (or extract with exiftool) that still shows the covered place, and the notice names what went,
// each part once. A drawing that is not a mosaic keeps what it kept. Damaged indexes and trailers fail toward
// hiding under a mosaic; a length that runs into the next part cuts nothing.

#include "editortesthelpers.h"

#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/exiftoolsession.h"
#include "support/fixtureprogram.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/mpffixture.h"
#include "support/platephotos.h"

#include <QBuffer>

#include <algorithm>

using namespace editor_test;
using Editor = ImageEditorWidget;
using metadata_fixtures::readAll;
using motionfixtures::writeFile;

namespace {

using namespace plate_photos;

// What exiftool reads, trimmed; through the one exiftool kept open for the program, as the blocks read back with
// exiftool_session::exiftool() are (an exiftool of its own for each read takes most of the time limit on a busy
// machine).
QByteArray exiftool(const QStringList &arguments)
{
    return exiftool_session::exiftool(arguments).trimmed();
}

// An EXIF APP1 whose thumbnail's offset points far outside the block.
QByteArray exifWithLostThumbnail()
{
    QByteArray tiff = QByteArray("II\x2a\0", 4) + le32(8);
    tiff += le16(1) + le16(0x0112) + le16(3) + le32(1) + le32(1) + le32(8 + 2 + 12 + 4);
    tiff += le16(3) + le16(0x0103) + le16(3) + le32(1) + le32(6);
    tiff += le16(0x0201) + le16(4) + le32(1) + le32(0x7fff0000);
    tiff += le16(0x0202) + le16(4) + le32(1) + le32(4000) + le32(0);
    return jpegsegments::segment(0xe1, QByteArray("Exif\0\0", 6) + tiff);
}

// Where in a photo built by mpf_fixture the second entry of the MPF index keeps its size (its offset follows).
int secondEntrySize(const mpf_fixture::Photo &photo)
{
    const QByteArray &bytes = photo.bytes;
    const int header = int(photo.indexHeader);
    const bool big = bytes.mid(header, 2) == "MM";
    const auto u16 = [&](int at) {
        return big ? (uchar(bytes[at]) << 8) | uchar(bytes[at + 1]) : uchar(bytes[at]) | (uchar(bytes[at + 1]) << 8);
    };
    const auto u32 = [&](int at) { return big ? (u16(at) << 16) | u16(at + 2) : u16(at) | (u16(at + 2) << 16); };
    const int directory = header + u32(header + 4);
    for (int i = 0; i < u16(directory); ++i) {
        const int entry = directory + 2 + 12 * i;
        if (u16(entry) == 0xb002)
            return header + u32(entry + 8) + 16 + 4;
    }
    return -1;
}

void putNumber(QByteArray *bytes, int at, quint32 value, bool big)
{
    const QByteArray field = big ? be32(value) : le32(value);
    bytes->replace(at, 4, field);
}

} // namespace

class TestMosaicCopies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noCopyShowsTheCoveredPlace_data();
    void noCopyShowsTheCoveredPlace();
    void lengthIntoTheTrailerCutsNothing();
    void damagedExifThumbnailMadeAnew();
    void previewTurnedAsTheWindowShows();

private:
    QString photo(const QString &kind, QByteArray *trailer = nullptr);
    QByteArray jpegOf(const QImage &picture, const QStringList &options = {})
    {
        return cjpeg(m_dir->path(), picture, options);
    }
    QByteArray gainMap();
    QByteArray gainMapPhoto(const QByteArray &segments, const QByteArray &trailer, mpf_fixture::Photo *built = nullptr);

    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
    QImage m_scene;
};

void TestMosaicCopies::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
    m_scene = scene();
}

void TestMosaicCopies::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestMosaicCopies::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// A phone's gain map: the photo's brightness, a quarter of its size, with its range in its XMP and ISO metadata.
QByteArray TestMosaicCopies::gainMap()
{
    const QImage small = m_scene.scaled(kPhoto / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return afterJfif(jpegOf(small, {QStringLiteral("-grayscale")}),
                     jpegsegments::xmpApp1(mpf_fixture::gainMapXmp(-1, 3, 1)) + mpf_fixture::isoGainMapSegment(-1, 3, 1));
}

QByteArray TestMosaicCopies::gainMapPhoto(const QByteArray &segments, const QByteArray &trailer,
                                          mpf_fixture::Photo *built)
{
    const QByteArray map = gainMap();
    const QByteArray primary =
        afterJfif(jpegOf(m_scene), jpegsegments::xmpApp1(mpf_fixture::gainMapPrimaryXmp(map.size()))
                                       + mpf_fixture::isoVersionSegment() + segments);
    const mpf_fixture::Photo photo = mpf_fixture::build(primary, map, trailer);
    if (built)
        *built = photo;
    return photo.bytes;
}

QString TestMosaicCopies::photo(const QString &kind, QByteArray *trailerOut)
{
    const QString path = m_dir->filePath(QStringLiteral("camera.jpg"));
    const QImage small = m_scene.scaled(kPhoto / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray preview = jpegOf(small, {QStringLiteral("-quality"), QStringLiteral("70")});
    const QByteArray primary = jpegOf(m_scene);
    const QByteArray shot = preview;
    QByteArray bytes;
    QByteArray trailer;
    if (kind == QLatin1String("maker notes preview")) {
        bytes = afterJfif(primary, nikonExif(bareJpeg(preview)));
    } else if (kind == QLatin1String("APP2 preview")) {
        bytes = afterJfif(primary, jpegsegments::segment(0xe2, bareJpeg(preview)));
    } else if (kind == QLatin1String("APP3 preview")) {
        bytes = afterJfif(primary, jpegsegments::segment(0xe3, QByteArray("META\0\0", 6) + preview));
    } else if (kind == QLatin1String("FlashPix")) {
        const int half = preview.size() / 2;
        bytes = afterJfif(primary, jpegsegments::segment(0xe2, QByteArray("FPXR\0\x01\x02", 7) + preview.left(half))
                                       + jpegsegments::segment(0xe2, QByteArray("FPXR\0\x02\x02", 7) + preview.mid(half)));
    } else if (kind == QLatin1String("FLIR")) {
        bytes = afterJfif(primary, jpegsegments::segment(0xe1, QByteArray("FLIR\0\x01\0\0", 8) + preview));
    } else if (kind == QLatin1String("IPTC preview")) {
        bytes = primary;
        const QString previewPath = m_dir->filePath(QStringLiteral("preview.jpg"));
        if (!writeFile(previewPath, preview) || !writeFile(path, bytes))
            return QString();
        exiftool_session::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-IPTC:ObjectName=Pier"),
                                    QStringLiteral("-IPTC:ObjectPreviewData<=") + previewPath, path});
        return exiftool({QStringLiteral("-b"), QStringLiteral("-ObjectPreviewData"), path}) == preview.trimmed()
            ? path
            : QString();
    } else if (kind == QLatin1String("JPEG in a comment")) {
        bytes = afterJfif(primary, jpegsegments::segment(0xfe, preview));
    } else if (kind == QLatin1String("picture after the listed ones")) {
        bytes = gainMapPhoto(QByteArray(), shot);
    } else if (kind == QLatin1String("picture after padding, no index")) {
        bytes = primary + QByteArray(16, '\0') + shot;
    } else if (kind == QLatin1String("depth item in the container only")) {
        QByteArray xmp = mpf_fixture::gainMapPrimaryXmp(gainMap().size());
        xmp.replace("</rdf:Seq>", "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"Depth\" "
                                  "Item:Mime=\"image/jpeg\" Item:Length=\"" + QByteArray::number(shot.size())
                                      + "\"/></rdf:li></rdf:Seq>");
        const QByteArray map = gainMap();
        const QByteArray first = afterJfif(primary, jpegsegments::xmpApp1(xmp) + mpf_fixture::isoVersionSegment());
        bytes = mpf_fixture::build(first, map, shot).bytes;
    } else if (kind == QLatin1String("PNG in the maker's trailer")) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
        trailer = mpf_fixture::samsungTrailer({{0x0a01, "Image_UTC_Data", "1700000000000"},
                                               {0x0b41, "DualShot_1", png},
                                               {0x0b42, "Camera_Info", "Scene=Pier"}});
        bytes = primary + trailer;
    } else if (kind == QLatin1String("gain map's own thumbnail")) {
        const QString mapPath = m_dir->filePath(QStringLiteral("map.jpg"));
        const QString thumbPath = m_dir->filePath(QStringLiteral("thumb.jpg"));
        if (!writeFile(mapPath, gainMap())
            || !writeFile(thumbPath, jpegOf(m_scene.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))))
            return QString();
        exiftool_session::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-ThumbnailImage<=") + thumbPath, mapPath});
        const QByteArray map = readAll(mapPath);
        const QByteArray first = afterJfif(
            primary, jpegsegments::xmpApp1(mpf_fixture::gainMapPrimaryXmp(map.size())) + mpf_fixture::isoVersionSegment());
        bytes = mpf_fixture::build(first, map).bytes;
    } else if (kind == QLatin1String("preview's own thumbnails")) {
        const QString previewPath = m_dir->filePath(QStringLiteral("preview.jpg"));
        const QString thumbPath = m_dir->filePath(QStringLiteral("thumb.jpg"));
        if (!writeFile(previewPath, preview)
            || !writeFile(thumbPath, jpegOf(m_scene.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))))
            return QString();
        exiftool_session::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-Photoshop:PhotoshopThumbnail<=") + thumbPath,
                                    QStringLiteral("-XMP-xmp:ThumbnailsImage<=") + thumbPath,
                                    QStringLiteral("-XMP-xmp:ThumbnailsFormat=JPEG"), previewPath});
        bytes = mpf_fixture::build(primary, readAll(previewPath), QByteArray(), true, 0x010001).bytes;
    } else if (kind == QLatin1String("MP4 after the photo")) {
        const QString still = m_dir->filePath(QStringLiteral("still.png"));
        const QString movie = m_dir->filePath(QStringLiteral("movie.mp4"));
        QString error;
        if (!m_scene.save(still)
            || !fixture_program::run(QStringLiteral("ffmpeg"),
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-loop"),
                                      QStringLiteral("1"), QStringLiteral("-i"), still, QStringLiteral("-t"),
                                      QStringLiteral("0.4"), QStringLiteral("-r"), QStringLiteral("5"),
                                      QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                                      QStringLiteral("2"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), movie},
                                     &error)) {
            qWarning() << error;
            return QString();
        }
        bytes = primary + readAll(movie);
    } else if (kind.startsWith(QLatin1String("index: "))) {
        mpf_fixture::Photo built;
        bytes = gainMapPhoto(QByteArray(), QByteArray(), &built);
        const int size = secondEntrySize(built);
        if (size < 0)
            return QString();
        const bool big = bytes.mid(int(built.indexHeader), 2) == "MM";
        if (kind.endsWith(QLatin1String("offset and size 0"))) {
            putNumber(&bytes, size, 0, big);
            putNumber(&bytes, size + 4, 0, big);
        } else if (kind.endsWith(QLatin1String("past the end"))) {
            putNumber(&bytes, size + 4, quint32(bytes.size()), big);
        } else if (kind.endsWith(QLatin1String("0xFFFFFFFF"))) {
            putNumber(&bytes, size, 0xffffffff, big);
            putNumber(&bytes, size + 4, 0xffffffff, big);
        } else if (kind.endsWith(QLatin1String("into the photo"))) {
            putNumber(&bytes, size + 4, 16, big);
        } else if (kind.endsWith(QLatin1String("given twice"))) {
            // A second index segment right after the first, which the first's offsets no longer fit.
            const int segmentStart = int(built.indexHeader) - 8;
            const int length = (uchar(bytes[segmentStart + 2]) << 8) | uchar(bytes[segmentStart + 3]);
            bytes.insert(segmentStart + 2 + length, bytes.mid(segmentStart, 2 + length));
        }
    } else if (kind.startsWith(QLatin1String("trailer: "))) {
        trailer = mpf_fixture::samsungTrailer({{0x0a01, "Image_UTC_Data", "1700000000000"},
                                               {0x0b41, "DualShot_1", shot},
                                               {0x0b42, "Camera_Info", "Scene=Pier"}});
        // The directory: "SEFH", its version, its count, then 12 bytes a block; its length and "SEFT" close it.
        const int length = uchar(trailer[trailer.size() - 8]) | (uchar(trailer[trailer.size() - 7]) << 8);
        const int directory = trailer.size() - 8 - length;
        if (kind.endsWith(QLatin1String("count that disagrees")))
            trailer.replace(directory + 8, 4, le32(5));
        else if (kind.endsWith(QLatin1String("block outside")))
            trailer.replace(directory + 12 + 12 + 4, 4, le32(0x00ffffff));
        else if (kind.endsWith(QLatin1String("given twice")))
            trailer = trailer + trailer;
        bytes = primary + trailer;
    } else if (kind == QLatin1String("gain map without its range and a trailer picture")) {
        trailer = mpf_fixture::samsungTrailer({{0x0a01, "Image_UTC_Data", "1700000000000"},
                                               {0x0b41, "DualShot_1", shot}});
        const QByteArray map = jpegOf(m_scene.scaled(kPhoto / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                      {QStringLiteral("-grayscale")});
        const QByteArray first = afterJfif(
            primary, jpegsegments::xmpApp1(mpf_fixture::gainMapPrimaryXmp(map.size())) + mpf_fixture::isoVersionSegment());
        bytes = mpf_fixture::build(first, map, trailer).bytes;
    }
    if (trailerOut)
        *trailerOut = trailer;
    return !bytes.isEmpty() && writeFile(path, bytes) ? path : QString();
}

// Each place a camera or a phone keeps a copy of its picture, overwritten under a mosaic and saved as a PNG copy
// (and where a drawing keeps it, under a rectangle): no picture carved out of the file or extracted with
// exiftool shows the covered stripes after the mosaic, and the notice names what went.
void TestMosaicCopies::noCopyShowsTheCoveredPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("png");
    QTest::addColumn<bool>("mosaic");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QRect>("crop");
    const QString saved = QStringLiteral("Image saved. ");
    const QString pngMakers = saved + QStringLiteral("Not kept, as this file type cannot hold it: maker segments.");
    const QString makers = saved + QStringLiteral("Left out, as it no longer matches the edited picture: the pictures in the maker segments.");
    const QString other = saved + QStringLiteral("Not kept: the pictures stored after the photo that its index does not list.");
    const QString video = saved + QStringLiteral("Not kept: the video stored after the photo.");
    const QString trailerPicture = saved + QStringLiteral("Not kept: the pictures in the maker's data stored after the photo.");
    const QString damagedTrailer = saved + QStringLiteral("Not kept: the pictures in the maker's data stored after the photo and the data stored after the picture.");
    // A gain map photo's ISO segment is a maker segment, which a PNG has no place for.
    const QString pngAppended = pngMakers + QStringLiteral(" Not kept: the second picture stored after the photo (an HDR gain map) and the data stored after the picture.");
    struct Row {
        const char *kind;
        QString overwrite;
        QString png;
    };
    const QVector<Row> rows = {
        {"maker notes preview", QString(), QString()},
        {"APP2 preview", makers, pngMakers},
        {"APP3 preview", makers, pngMakers},
        {"FlashPix", makers, pngMakers},
        {"FLIR", makers, pngMakers},
        {"IPTC preview", saved + QStringLiteral("Left out, as it no longer matches the edited picture: the IPTC preview."),
         saved + QStringLiteral("Left out, as it no longer matches the edited picture: the IPTC preview.")},
        // A comment of binary data goes, from a PNG copy too (whose comment text would still hold its bytes).
        {"JPEG in a comment", saved + QStringLiteral("Left out, as it held a picture: the comment."),
         saved + QStringLiteral("Left out, as it held a picture: the comment.")},
        {"picture after the listed ones", other, pngAppended},
        {"picture after padding, no index", other, saved + QStringLiteral("Not kept: the data stored after the picture.")},
        // A depth map the container lists stays, without relief under the mosaic.
        {"depth item in the container only", QString(), pngAppended},
        {"PNG in the maker's trailer", trailerPicture, saved + QStringLiteral("Not kept: the data stored after the picture.")},
        {"gain map's own thumbnail", QString(), pngMakers + QStringLiteral(" Not kept: the second picture stored after the photo (an HDR gain map).")},
        {"preview's own thumbnails", QString(), saved + QStringLiteral("Not kept: the second picture stored after the photo.")},
        {"MP4 after the photo", video, video},
        {"index: offset and size 0", QString(), QString()},
        {"index: past the end", QString(), QString()},
        {"index: 0xFFFFFFFF", QString(), QString()},
        {"index: into the photo", QString(), QString()},
        {"index: given twice", QString(), QString()},
        {"trailer: count that disagrees", damagedTrailer, QString()},
        {"trailer: block outside", damagedTrailer, QString()},
        {"trailer: given twice", damagedTrailer, QString()},
        {"gain map without its range and a trailer picture",
         saved + QStringLiteral("Not kept: the second picture stored after the photo (an HDR gain map) and the pictures in the maker's data stored after the photo."),
         QString()},
    };
    for (const Row &row : rows) {
        QTest::addRow("%s, overwritten", row.kind) << row.kind << false << true << row.overwrite << QRect();
        if (!row.png.isNull() || QByteArray(row.kind) == "maker notes preview" || QByteArray(row.kind) == "JPEG in a comment")
            QTest::addRow("%s, PNG copy", row.kind) << row.kind << true << true << row.png << QRect();
    }
    // A drawing that is not a mosaic keeps what it kept.
    for (const char *kind : {"APP2 preview", "maker notes preview", "picture after padding, no index", "PNG in the maker's trailer"})
        QTest::addRow("%s, rectangle", kind) << kind << false << false << QString() << QRect();
    // Cropped off the block grid, the copy is coded anew: what follows the crop (a gain map, a preview) is cut
    // or made anew from the edit, without the copies inside it.
    // What cannot follow the crop goes as it does without a mosaic.
    const QRect crop(3, 5, 470, 340);
    const QString afterPicture = saved + QStringLiteral("Not kept: the data stored after the picture.");
    const QVector<std::pair<const char *, QString>> cropped = {
        {"gain map's own thumbnail", QString()},
        {"preview's own thumbnails", QString()},
        {"depth item in the container only", QString()},
        {"picture after the listed ones", afterPicture},
        {"PNG in the maker's trailer", afterPicture},
        {"maker notes preview", QString()},
        {"APP2 preview", makers},
        {"IPTC preview", saved + QStringLiteral("Left out, as it no longer matches the edited picture: the IPTC preview.")},
    };
    for (const auto &row : cropped)
        QTest::addRow("%s, cropped and overwritten", row.first) << row.first << false << true << row.second << crop;
}

void TestMosaicCopies::noCopyShowsTheCoveredPlace()
{
    QFETCH(QString, kind);
    QFETCH(bool, png);
    QFETCH(bool, mosaic);
    QFETCH(QString, notice);
    QFETCH(QRect, crop);
    const QString path = photo(kind);
    QVERIFY(!path.isEmpty());
    // The fixture holds a copy that shows the place.
    QVERIFY2(plainestCopy(path, m_dir->path()) >= kShowsPlate, qPrintable(kind));

    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    // Elements lie in the pixels of the crop.
    const QPoint origin = crop.isEmpty() ? QPoint() : crop.topLeft();
    if (!crop.isEmpty())
        access.crop() = crop;
    Editor::Element cover = element(mosaic ? Editor::Mosaic : Editor::Rectangle, kPlate.topLeft() - origin,
                                    kPlate.bottomRight() + QPoint(1, 1) - origin, QColor(240, 30, 40), 2);
    cover.block = kBlock;
    access.elements() << cover;
    const QString written = png ? m_dir->filePath(QStringLiteral("camera-edited.png")) : path;
    QVERIFY(png ? access.saveToPath(written) : editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), notice);

    const int plainest = plainestCopy(written, m_dir->path(), crop);
    if (mosaic)
        QVERIFY2(plainest < kShowsPlate, qPrintable(QString::number(plainest)));
    else
        QVERIFY2(plainest >= kShowsPlate, qPrintable(QString::number(plainest)));
    // The file still reads whole.
    QVERIFY(!QImage(written).isNull());
    const QByteArray saved = readAll(written);
    if (kind == QLatin1String("maker notes preview") && mosaic) {
        // Made anew from the edit, at its size, in place in the maker notes.
        const QByteArray preview = exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-PreviewImage"), written});
        const QSize size = QImage::fromData(preview).size();
        if (crop.isEmpty())
            QCOMPARE(size, kPhoto / 2);
        else // the crop's proportions, within a pixel, in the old preview's size
            QVERIFY2((size.width() == kPhoto.width() / 2 || size.height() == kPhoto.height() / 2)
                         && qAbs(size.width() * crop.height() - size.height() * crop.width()) <= crop.width(),
                     qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    }
    // Laid out for the picture as it was, a maker's trailer goes with a crop.
    if (kind == QLatin1String("PNG in the maker's trailer") && !png && crop.isEmpty())
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Samsung:TimeStamp"), written}),
                 QByteArray("2023:11:14 22:13:20.000+00:00"));
    if (kind == QLatin1String("depth item in the container only") && mosaic && !png) {
        // The directory lists what is still there: the photo, its gain map and its depth map, at their lengths now.
        const QByteArray semantics = exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-XMP-Container:DirectoryItemSemantic"), written});
        QCOMPARE(semantics, QByteArray("Primary\nGainMap\nDepth"));
    }
}

// An MPF entry whose length for the gain map runs 60 bytes into the maker's trailer: the gain map ends with its
// own EOI, and the trailer stays byte for byte after a drawing.
void TestMosaicCopies::lengthIntoTheTrailerCutsNothing()
{
    const QByteArray trailer = mpf_fixture::samsungTrailer();
    mpf_fixture::Photo built;
    QByteArray bytes = gainMapPhoto(QByteArray(), trailer, &built);
    const int size = secondEntrySize(built);
    QVERIFY(size > 0);
    const bool big = bytes.mid(int(built.indexHeader), 2) == "MM";
    const quint32 declared = big ? quint32((uchar(bytes[size]) << 24) | (uchar(bytes[size + 1]) << 16)
                                           | (uchar(bytes[size + 2]) << 8) | uchar(bytes[size + 3]))
                                 : quint32(uchar(bytes[size]) | (uchar(bytes[size + 1]) << 8)
                                           | (uchar(bytes[size + 2]) << 16) | (uchar(bytes[size + 3]) << 24));
    putNumber(&bytes, size, declared + 60, big);
    const QString path = m_dir->filePath(QStringLiteral("phone.jpg"));
    QVERIFY(writeFile(path, bytes));

    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path);
    ImageEditorTestAccess(editor).elements()
        << element(Editor::Rectangle, QPoint(40, 40), QPoint(120, 100), QColor(240, 30, 40), 4);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());
    QVERIFY(readAll(path).endsWith(trailer));
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Samsung:TimeStamp"), path}),
             QByteArray("2023:11:14 22:13:20.000+00:00"));
}

// An EXIF thumbnail whose offset points outside the file is made anew from the edit, not dropped in silence.
void TestMosaicCopies::damagedExifThumbnailMadeAnew()
{
    const QString path = m_dir->filePath(QStringLiteral("camera.jpg"));
    QVERIFY(writeFile(path, afterJfif(jpegOf(m_scene), exifWithLostThumbnail())));

    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path);
    Editor::Element cover = element(Editor::Mosaic, kPlate.topLeft(), kPlate.bottomRight() + QPoint(1, 1));
    cover.block = kBlock;
    ImageEditorTestAccess(editor).elements() << cover;
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());
    const QImage thumbnail = QImage::fromData(
        exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), path}));
    QVERIFY(!thumbnail.isNull());
    QVERIFY(plateContrast(thumbnail) < kShowsPlate);
}

// The window shows a JPEG as its EXIF orientation says, also where its XMP says otherwise: a preview made anew
// lies as the photo is shown, not turned by the XMP's orientation.
void TestMosaicCopies::previewTurnedAsTheWindowShows()
{
    const QImage small = m_scene.scaled(kPhoto / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray preview = afterJfif(jpegOf(small), mpf_fixture::orientationExif(1));
    const QByteArray xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" tiff:Orientation=\"3\"/>"
                           "</rdf:RDF></x:xmpmeta>";
    const QByteArray primary =
        afterJfif(jpegOf(m_scene), mpf_fixture::orientationExif(1) + jpegsegments::xmpApp1(xmp));
    const QString path = m_dir->filePath(QStringLiteral("camera.jpg"));
    QVERIFY(writeFile(path, mpf_fixture::build(primary, preview, QByteArray(), true, 0x010001).bytes));

    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path);
    ImageEditorTestAccess(editor).elements()
        << element(Editor::Rectangle, QPoint(20, 20), QPoint(60, 50), QColor(240, 30, 40), 4);
    QVERIFY(editor.saveOriginal());
    const QImage remade = QImage::fromData(
        exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-PreviewImage"), path}));
    QCOMPARE(remade.size(), kPhoto / 2);
    // The stripes where the photo has them, as it is shown.
    QVERIFY2(plateContrast(remade) >= kShowsPlate, qPrintable(QString::number(plateContrast(remade))));
    const QColor corner = remade.pixelColor(10, 17);
    QVERIFY2(corner.red() > 160 && corner.green() < 110, qPrintable(corner.name()));
}

QTEST_MAIN(TestMosaicCopies)
#include "tst_mosaiccopies.moc"
