// After a mosaic, a crop or a turn a save carries from the original only what it vouches holds no picture of the
// photo as it was: copies of kinds it knows and kinds it does not (a maker-note preview stored as Sony stores it,
// inside the maker notes, also after its 32-byte header, or after the picture, a content-credentials store over
// four APP11 segments, a WebP, a BMP or a TIFF after the picture, a JPEG with a fill byte after its SOI in an APP3
// segment or after padding, a depth map in the XMP, base64 in an XMP property it does not know or in a PNG's
// text, a picture in a Photoshop resource or in the maker notes of a maker it does not know, a picture split over
// APP9 segments, or over small parts each of which would pass alone) leave no picture a reader can carve out that
// shows the covered or cut-away plate, and no run of more than 64 of their bytes. The notice names what went, and
// the question before Overwrite names the same. A drawing that is no mosaic and no crop keeps what it kept, but
// makes anew the copies it can. A depth map after a phone's gain map is cut, turned and made neutral under a
// mosaic as the gain map is.

#include "editortesthelpers.h"

#include "editor/savedmetadata.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/exiftoolsession.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/mpffixture.h"
#include "support/platephotos.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTransform>

#include <algorithm>

using namespace editor_test;
using namespace plate_photos;
using Editor = ImageEditorWidget;
using metadata_fixtures::readAll;
using motionfixtures::writeFile;

namespace {

// What exiftool reads, trimmed; through the one exiftool kept open for the program, as the blocks read back with
// exiftool_session::exiftool() are (starting exiftool for each of a few hundred reads took most of the time limit
// on a busy machine).
QByteArray exiftool(const QStringList &arguments)
{
    return exiftool_session::exiftool(arguments).trimmed();
}

// The bytes of a JPEG that code its pixels: its scan, after the scan's header, to its EOI. A copy coded anew
// has the same tables as many others, which show nothing.
QByteArray scanOf(const QByteArray &jpeg)
{
    for (int at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff;) {
        int marker = at + 1;
        while (marker < jpeg.size() && uchar(jpeg[marker]) == 0xff)
            ++marker;
        const int length = (uchar(jpeg[marker + 1]) << 8) | uchar(jpeg[marker + 2]);
        if (uchar(jpeg[marker]) == 0xda)
            return jpeg.mid(marker + 1 + length);
        at = marker + 1 + length;
    }
    return jpeg;
}

QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, format) ? bytes : QByteArray();
}

// An EXIF APP1 of `make` whose maker notes are `notes` (laid out from `notesAt` in the TIFF structure by
// `layout`, which gives them their bytes once it knows where they lie).
QByteArray makerExif(const QByteArray &make, const std::function<QByteArray(quint32)> &layout)
{
    const QByteArray makeValue = make + '\0';
    const quint32 makeAt = 8 + 2 + 2 * 12 + 4;
    const quint32 exifAt = makeAt + quint32(makeValue.size()) + (makeValue.size() & 1);
    const quint32 notesAt = exifAt + 2 + 12 + 4;
    const QByteArray notes = layout(notesAt);
    QByteArray tiff = QByteArray("II\x2a\0", 4) + le32(8);
    tiff += le16(2) + le16(0x010f) + le16(2) + le32(quint32(makeValue.size())) + le32(makeAt);
    tiff += le16(0x8769) + le16(4) + le32(1) + le32(exifAt) + le32(0) + makeValue;
    if (makeValue.size() & 1)
        tiff += '\0';
    tiff += le16(1) + le16(0x927c) + le16(7) + le32(quint32(notes.size())) + le32(notesAt) + le32(0) + notes;
    return jpegsegments::segment(0xe1, QByteArray("Exif\0\0", 6) + tiff);
}

// Sony's maker notes with their PreviewImage (0x2001): inside them, or (`pointsAt` >= 0) at that offset from the
// TIFF header, past the EXIF block, `size` bytes long.
QByteArray sonyExif(const QByteArray &preview, qint64 pointsAt = -1, quint32 size = 0)
{
    return makerExif("SONY", [&](quint32 notesAt) {
        const QByteArray header("SONY DSC \0\0\0", 12);
        const quint32 valueAt = notesAt + quint32(header.size()) + 2 + 12 + 4;
        QByteArray notes = header + le16(1) + le16(0x2001) + le16(7);
        if (pointsAt >= 0)
            return notes + le32(size) + le32(quint32(pointsAt)) + le32(0);
        return notes + le32(quint32(preview.size())) + le32(valueAt) + le32(0) + preview;
    });
}

// The maker notes of a maker the metadata library does not know, which keep a picture in a tag of their own.
QByteArray unknownMakerExif(const QByteArray &picture)
{
    return makerExif("ACME OPTICAL", [&](quint32 notesAt) {
        const QByteArray header("ACMECAM\0", 8);
        const quint32 valueAt = notesAt + quint32(header.size()) + 2 + 2 * 12 + 4;
        return header + le16(2) + le16(0x0001) + le16(3) + le32(1) + le32(2) + le16(0x0101) + le16(7)
            + le32(quint32(picture.size())) + le32(valueAt) + le32(0) + picture;
    });
}

// A content-credentials store (a JUMBF superbox with a thumbnail of the picture), split over `parts` APP11
// segments as JPEG XT splits a box: each gives "JP", the box's instance and its sequence, then the box's header
// again and its next part.
QByteArray credentialSegments(const QByteArray &thumbnail, int parts)
{
    const auto box = [](const QByteArray &type, const QByteArray &content) {
        return be32(quint32(8 + content.size())) + type + content;
    };
    const QByteArray description = box("jumd", QByteArray::fromHex("6332706100110010800000aa00389b71") + '\x03'
                                                   + QByteArray("c2pa\0", 5));
    const QByteArray thumbnailBox =
        box("jumb", box("jumd", QByteArray::fromHex("40cb0c32bb8a489da70b2ad6f47f4369") + '\x03'
                                    + QByteArray("c2pa.thumbnail.claim.jpeg\0", 26))
                        + box("bfdb", QByteArray("\0image/jpeg\0", 12)) + box("bidb", thumbnail));
    const QByteArray store = box("jumb", description + thumbnailBox);
    const QByteArray header = store.left(8);
    const QByteArray content = store.mid(8);
    QByteArray segments;
    const int part = (content.size() + parts - 1) / parts;
    for (int i = 0; i < parts; ++i) {
        segments += jpegsegments::segment(0xeb, QByteArray("JP\0\x01", 4) + be32(quint32(i + 1)) + header
                                                     + content.mid(i * part, part));
    }
    return segments;
}

QByteArray photoshopResource(quint16 id, const QByteArray &data)
{
    QByteArray resource = QByteArray("8BIM") + be16(id) + QByteArray(2, '\0') + be32(quint32(data.size())) + data;
    if (data.size() & 1)
        resource += '\0';
    return resource;
}

QByteArray photoshopSegment(quint16 id, const QByteArray &data)
{
    return jpegsegments::segment(0xed, QByteArray("Photoshop 3.0\0", 14) + photoshopResource(id, data));
}

// The header one maker keeps before the JPEG of its PreviewImage.
QByteArray makerPreviewHeader()
{
    QByteArray header;
    for (int i = 0; i < 32; ++i)
        header += char(0x11 * (i % 15) + 1);
    return header;
}

// `primary` with an MPF index after its JFIF segment that lists it and `second` (a large preview) stored after
// it, and holds a private field of its own (`value`) after its entries.
QByteArray withPrivateIndexField(const QByteArray &primary, const QByteArray &second, const QByteArray &value)
{
    const quint32 entriesAt = 8 + 2 + 4 * 12 + 4;
    const quint32 valueAt = entriesAt + 32;
    const int payload = 4 + int(valueAt) + value.size();
    const int jfifEnd = 4 + ((uchar(primary[4]) << 8) | uchar(primary[5]));
    const qint64 primarySize = primary.size() + 4 + payload;
    const qint64 header = jfifEnd + 4 + 4; // where the index's TIFF header lies: its marker, length and "MPF" 00
    QByteArray tiff = QByteArray("MM\0*", 4) + be32(8) + be16(4);
    tiff += be16(0xb000) + be16(7) + be32(4) + QByteArray("0100");
    tiff += be16(0xb001) + be16(4) + be32(1) + be32(2);
    tiff += be16(0xb002) + be16(7) + be32(32) + be32(entriesAt);
    tiff += be16(0xc7a1) + be16(7) + be32(quint32(value.size())) + be32(valueAt);
    tiff += be32(0);
    tiff += be32(0x20030000) + be32(quint32(primarySize)) + be32(0) + be16(0) + be16(0);
    tiff += be32(0x010001) + be32(quint32(second.size())) + be32(quint32(primarySize - header)) + be16(0) + be16(0);
    return afterJfif(primary, jpegsegments::segment(0xe2, QByteArray("MPF\0", 4) + tiff + value)) + second;
}

QByteArray xmpWith(const QByteArray &properties, const QByteArray &namespaces)
{
    return jpegsegments::xmpApp1("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                 "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                                 + namespaces + ">" + properties
                                 + "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dusk</rdf:li>"
                                   "</rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>");
}

// Turn: a quarter turn right with the viewer's rotate key before Edit, and a rectangle drawn. CropMosaic: a crop,
// then a mosaic inside what it keeps.
enum class Change { Mosaic, Crop, Rectangle, Turn, CropMosaic };

// Where a crop leaves the plate out: the harbour left of it, off the block grid.
constexpr QRect kCrop(3, 5, 140, 340);

} // namespace

class TestVouchedCopies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingUnvouchedShowsThePlate_data();
    void nothingUnvouchedShowsThePlate();
    void depthItemAfterTheGainMapFollows_data();
    void depthItemAfterTheGainMapFollows();
    void smallPiecesGoTogether_data();
    void smallPiecesGoTogether();
    void lastLookWritesOverWhatPassed_data();
    void lastLookWritesOverWhatPassed();

private:
    // The photo of `kind` in m_dir; `planted`: the bytes of the copy it holds that code the plate.
    QString photo(const QString &kind, QByteArray *planted);
    QByteArray jpegOf(const QImage &picture, const QStringList &options = {})
    {
        return cjpeg(m_dir->path(), picture, options);
    }

    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
    QImage m_scene;
};

void TestVouchedCopies::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
    m_scene = scene();
}

void TestVouchedCopies::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestVouchedCopies::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestVouchedCopies::photo(const QString &kind, QByteArray *planted)
{
    const QString path = m_dir->filePath(QStringLiteral("camera.jpg"));
    const QImage half = m_scene.scaled(kPhoto / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray preview = jpegOf(half, {QStringLiteral("-quality"), QStringLiteral("70")});
    const QByteArray primary = jpegOf(m_scene);
    *planted = scanOf(preview);
    QByteArray bytes;
    if (kind.startsWith(QLatin1String("Sony preview in the maker notes"))) {
        QByteArray sony = bareJpeg(preview);
        sony[0] = '\0';
        if (kind.endsWith(QLatin1String("header")))
            sony.prepend(makerPreviewHeader());
        bytes = afterJfif(primary, sonyExif(sony));
    } else if (kind == QLatin1String("Sony preview after the picture")) {
        QByteArray sony = bareJpeg(preview);
        sony[0] = '\0';
        // The offset counts from the TIFF header: 4 + the JFIF segment + the APP1's own 10 bytes.
        const int jfif = 4 + ((uchar(primary[4]) << 8) | uchar(primary[5]));
        QByteArray exif = sonyExif(QByteArray(), 0, quint32(sony.size()));
        const qint64 tiff = jfif + 10;
        const qint64 previewAt = primary.size() + exif.size();
        exif = sonyExif(QByteArray(), previewAt - tiff, quint32(sony.size()));
        bytes = afterJfif(primary, exif) + sony;
    } else if (kind == QLatin1String("content credentials over four APP11 segments")) {
        bytes = afterJfif(primary, credentialSegments(preview, 4));
    } else if (kind == QLatin1String("WebP after the picture")) {
        const QString png = m_dir->filePath(QStringLiteral("half.png"));
        const QString webp = m_dir->filePath(QStringLiteral("half.webp"));
        if (!half.save(png) || (run(QStringLiteral("cwebp"), {QStringLiteral("-quiet"), QStringLiteral("-q"), QStringLiteral("95"), png, QStringLiteral("-o"), webp}), !QFile::exists(webp)))
            return QString();
        *planted = readAll(webp);
        bytes = primary + *planted;
    } else if (kind == QLatin1String("JPEG with a fill byte in APP3")) {
        bytes = afterJfif(primary, jpegsegments::segment(0xe3, QByteArray("\xff\xd8\xff", 3) + bareJpeg(preview).mid(2)));
    } else if (kind == QLatin1String("JPEG with a fill byte after padding")) {
        bytes = primary + QByteArray(16, '\0') + QByteArray("\xff\xd8\xff", 3) + bareJpeg(preview).mid(2);
    } else if (kind == QLatin1String("depth map in the XMP")) {
        const QString depth = m_dir->filePath(QStringLiteral("depth.jpg"));
        const QByteArray map = jpegOf(half, {QStringLiteral("-grayscale")});
        if (!writeFile(depth, map) || !writeFile(path, primary))
            return QString();
        *planted = scanOf(map);
        exiftool_session::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-XMP-GDepth:Format=RangeInverse"),
                                    QStringLiteral("-XMP-GDepth:Near=1"), QStringLiteral("-XMP-GDepth:Far=10"),
                                    QStringLiteral("-XMP-GDepth:Mime=image/jpeg"),
                                    QStringLiteral("-XMP-GDepth:DepthImage<=") + depth, path});
        return exiftool({QStringLiteral("-b"), QStringLiteral("-DepthImage"), path}) == map.trimmed() ? path : QString();
    } else if (kind == QLatin1String("base64 in an XMP property of its own")) {
        bytes = afterJfif(primary, xmpWith("<acme:Snapshot>" + preview.toBase64() + "</acme:Snapshot>",
                                           "xmlns:acme=\"http://ns.example.com/acme/1.0/\""));
    } else if (kind == QLatin1String("base64 in a PNG's text")) {
        const QString png = m_dir->filePath(QStringLiteral("camera.png"));
        return metadata_fixtures::savePngWithChunks(
                   m_scene, png, metadata_fixtures::pngChunk("tEXt", QByteArray("Snapshot\0", 9) + preview.toBase64()))
            ? png
            : QString();
    } else if (kind == QLatin1String("picture in a Photoshop resource of its own")) {
        bytes = afterJfif(primary, photoshopSegment(0x0fa0, preview));
    } else if (kind == QLatin1String("picture in the maker notes of an unknown maker")) {
        bytes = afterJfif(primary, unknownMakerExif(preview));
    } else if (kind == QLatin1String("picture over an APP9 series")) {
        QByteArray series;
        const int part = (preview.size() + 3) / 4;
        for (int i = 0; i < 4; ++i)
            series += jpegsegments::segment(0xe9, preview.mid(i * part, part));
        bytes = afterJfif(primary, series);
    } else if (kind == QLatin1String("BMP after the picture")) {
        *planted = encoded(half, "BMP").mid(54);
        bytes = primary + encoded(half, "BMP");
    } else if (kind == QLatin1String("TIFF after the picture")) {
        const QString png = m_dir->filePath(QStringLiteral("half.png"));
        const QString tiff = m_dir->filePath(QStringLiteral("half.tif"));
        if (!half.save(png)
            || (run(QStringLiteral("convert"), {png, QStringLiteral("-compress"), QStringLiteral("none"), tiff}), !QFile::exists(tiff)))
            return QString();
        const QByteArray strips = readAll(tiff);
        *planted = strips.mid(8, half.width() * half.height());
        bytes = primary + strips;
    }
    return !bytes.isEmpty() && writeFile(path, bytes) ? path : QString();
}

// Each kind of copy, mosaicked or cropped so that the plate falls outside, overwritten and saved as PNG: no copy
// carved from the file shows the plate, no run of more than 64 of the copy's bytes is left (but for a depth map,
// which is made neutral under the mosaic and cut with the crop, and whose parts outside them are the save's own),
// the file reads whole, the notice names what went and the question before Overwrite names the same. A rectangle
// keeps each copy byte for byte, but the preview in Sony's maker notes, which it makes anew from the edit.
void TestVouchedCopies::nothingUnvouchedShowsThePlate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("png");
    QTest::addColumn<QString>("notice");
    const QString saved = QStringLiteral("Image saved. ");
    const QString left = saved + QStringLiteral("Left out, as it no longer matches the edited picture: %1.");
    const QString held = saved + QStringLiteral("Left out, as it held a picture: %1.");
    const QString other = saved + QStringLiteral("Not kept: the pictures stored after the photo that its index does not list.");
    const QString data = saved + QStringLiteral("Not kept: the data stored after the picture.");
    const QString pngMakers = saved + QStringLiteral("Not kept, as this file type cannot hold it: maker segments.");
    struct Row {
        const char *kind;
        QString mosaic; // overwritten under a mosaic
        QString crop;   // overwritten, cropped
        QString png;    // saved as PNG under a mosaic
    };
    const QVector<Row> rows = {
        {"Sony preview in the maker notes", QString(), QString(), QString()},
        {"Sony preview in the maker notes after a 32-byte header", QString(), QString(), QString()},
        {"Sony preview after the picture", other, data, data},
        {"content credentials over four APP11 segments", left.arg(QStringLiteral("the content credentials")),
         left.arg(QStringLiteral("the content credentials")), pngMakers},
        {"WebP after the picture", other, data, data},
        {"JPEG with a fill byte in APP3", left.arg(QStringLiteral("the pictures in the maker segments")),
         left.arg(QStringLiteral("the pictures in the maker segments")), pngMakers},
        {"JPEG with a fill byte after padding", other, data, data},
        {"depth map in the XMP", QString(), QString(), QString()},
        {"base64 in an XMP property of its own", held.arg(QStringLiteral("the XMP field “Snapshot”")),
         held.arg(QStringLiteral("the XMP field “Snapshot”")), held.arg(QStringLiteral("the XMP field “Snapshot”"))},
        {"base64 in a PNG's text", held.arg(QStringLiteral("text “Snapshot”")),
         held.arg(QStringLiteral("text “Snapshot”")), held.arg(QStringLiteral("text “Snapshot”"))},
        {"picture in a Photoshop resource of its own", left.arg(QStringLiteral("Photoshop resources")),
         left.arg(QStringLiteral("Photoshop resources")), left.arg(QStringLiteral("Photoshop resources"))},
        {"picture in the maker notes of an unknown maker", left.arg(QStringLiteral("parts of the maker notes")),
         left.arg(QStringLiteral("parts of the maker notes")), left.arg(QStringLiteral("parts of the maker notes"))},
        {"picture over an APP9 series", left.arg(QStringLiteral("the pictures in the maker segments and maker segments")),
         left.arg(QStringLiteral("the pictures in the maker segments and maker segments")), pngMakers},
        {"BMP after the picture", data, data, data},
        {"TIFF after the picture", data, data, data},
    };
    for (const Row &row : rows) {
        QTest::addRow("%s, mosaic, overwritten", row.kind) << row.kind << int(Change::Mosaic) << false << row.mosaic;
        QTest::addRow("%s, cropped, overwritten", row.kind) << row.kind << int(Change::Crop) << false << row.crop;
        QTest::addRow("%s, mosaic, PNG copy", row.kind) << row.kind << int(Change::Mosaic) << true << row.png;
        QTest::addRow("%s, rectangle, overwritten", row.kind) << row.kind << int(Change::Rectangle) << false << QString();
    }
    // A turn takes out what a crop does: a copy that cannot be turned with the picture goes.
    for (const char *kind :
         {"Sony preview in the maker notes", "Sony preview in the maker notes after a 32-byte header", "depth map in the XMP"})
        QTest::addRow("%s, turned, overwritten", kind) << kind << int(Change::Turn) << false << QString();
    for (const char *kind : {"Sony preview in the maker notes", "Sony preview in the maker notes after a 32-byte header"})
        QTest::addRow("%s, cropped then mosaic, overwritten", kind) << kind << int(Change::CropMosaic) << false << QString();
    QTest::newRow("content credentials over four APP11 segments, turned, overwritten")
        << "content credentials over four APP11 segments" << int(Change::Turn) << false
        << left.arg(QStringLiteral("the content credentials"));
    QTest::newRow("picture over an APP9 series, turned, overwritten")
        << "picture over an APP9 series" << int(Change::Turn) << false
        << left.arg(QStringLiteral("the pictures in the maker segments and maker segments"));
    QTest::newRow("WebP after the picture, turned, overwritten") << "WebP after the picture" << int(Change::Turn) << false << data;
}

void TestVouchedCopies::nothingUnvouchedShowsThePlate()
{
    QFETCH(QString, kind);
    QFETCH(int, change);
    QFETCH(bool, png);
    QFETCH(QString, notice);
    QByteArray planted;
    const QString path = photo(kind, &planted);
    QVERIFY(!path.isEmpty());
    QVERIFY(planted.size() > 500);
    // The fixture holds a copy that shows the plate, and its bytes (looked at once for each kind).
    static QSet<QString> looked;
    if (!looked.contains(kind)) {
        const QByteArray before = readableBytes(path);
        QVERIFY2(plainestCopyIn(before, m_dir->path()) >= kShowsPlate, qPrintable(kind));
        QCOMPARE(longestRun(planted, before, 64), planted.size());
        looked.insert(kind);
    }

    Editor editor;
    const Change edit = Change(change);
    const int turn = edit == Change::Turn ? 90 : 0;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image.transformed(QTransform().rotate(turn)),
                 path, turn);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (edit == Change::Turn) {
        access.elements() << element(Editor::Rectangle, QPoint(20, 40), QPoint(80, 90), QColor(240, 30, 40), 3);
    } else if (edit == Change::Crop) {
        access.crop() = kCrop;
        access.elements() << element(Editor::Rectangle, QPoint(20, 40), QPoint(80, 90), QColor(240, 30, 40), 3);
    } else if (edit == Change::CropMosaic) {
        access.crop() = kCrop;
        Editor::Element cover = element(Editor::Mosaic, QPoint(32, 64), QPoint(128, 160));
        cover.block = kBlock;
        access.elements() << cover;
    } else {
        Editor::Element cover = element(edit == Change::Mosaic ? Editor::Mosaic : Editor::Rectangle, kPlate.topLeft(),
                                        kPlate.bottomRight() + QPoint(1, 1), QColor(240, 30, 40), 6);
        cover.block = kBlock;
        access.elements() << cover;
    }
    // What the question before Overwrite says, as the notice would say it.
    saved_metadata::Outcome planned;
    planned.losses = editor.overwritePlan();
    const QString written = png ? m_dir->filePath(QStringLiteral("camera-edited.png")) : path;
    QVERIFY(png ? access.saveToPath(written) : editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), notice);
    if (!png)
        QCOMPARE(saved_metadata::notice(planned), notice);

    // The file reads whole, as the tools a user trusts read it.
    QVERIFY(!QImage(written).isNull());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Error"), written}), QByteArray());
    QVERIFY(!metadata_fixtures::exiv2({QStringLiteral("-pa"), written}).isNull());
    if (written.endsWith(QLatin1String(".jpg")))
        QVERIFY(!run(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), written}).isEmpty());
    const QByteArray readable = readableBytes(written);
    const bool remade = kind.startsWith(QLatin1String("Sony preview in")) || kind.startsWith(QLatin1String("depth map"));
    if (edit == Change::Rectangle) {
        // The copy is still there byte for byte (the plate shows in the photo itself).
        if (!remade)
            QCOMPARE(longestRun(planted, readable, 64), planted.size());
    } else if (edit == Change::Turn) {
        // Nothing is hidden or cut away, but what cannot be turned with the picture goes.
        if (!remade)
            QVERIFY2(longestRun(planted, readable, 64) <= 64, qPrintable(QString::number(longestRun(planted, readable, 64))));
    } else {
        const bool cropped = edit == Change::Crop || edit == Change::CropMosaic;
        const int plainest = plainestCopyIn(readable, m_dir->path(), cropped ? kCrop : QRect());
        QVERIFY2(plainest < kShowsPlate, qPrintable(QString::number(plainest)));
        if (!kind.startsWith(QLatin1String("depth map")))
            QVERIFY2(longestRun(planted, readable, 64) <= 64, qPrintable(QString::number(longestRun(planted, readable, 64))));
    }
    if (kind.startsWith(QLatin1String("Sony preview in the maker notes"))) {
        // Made anew from the edit, as Sony stores it, in place in the maker notes: the rectangle shows in it.
        const int at = readable.indexOf(QByteArray("\0\xd8\xff", 3));
        QVERIFY(at > 0);
        QByteArray remadePreview = readable.mid(at);
        remadePreview[0] = '\xff';
        const QImage preview = QImage::fromData(run(QStringLiteral("djpeg"), {QStringLiteral("-pnm")}, remadePreview), "PPM");
        QVERIFY(!preview.isNull());
        if (kind.endsWith(QLatin1String("header"))) {
            // After the maker's header, kept as it was; exiftool extracts it as the JPEG it is.
            QCOMPARE(readable.mid(at - 32, 32), makerPreviewHeader());
            const QByteArray extracted = exiftool({QStringLiteral("-b"), QStringLiteral("-PreviewImage"), written});
            QVERIFY(extracted.startsWith("\xff\xd8\xff"));
            const QImage shown = QImage::fromData(run(QStringLiteral("djpeg"), {QStringLiteral("-pnm")}, extracted), "PPM");
            QCOMPARE(shown, preview);
            QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Warning"), written}), QByteArray());
        }
        if (edit == Change::Rectangle) {
            const QColor stroke = preview.pixelColor(kPlate.left() / 2, kPlate.center().y() / 2);
            QVERIFY2(stroke.red() > 160 && stroke.green() < 110, qPrintable(stroke.name()));
        }
        if (edit == Change::Crop || edit == Change::CropMosaic)
            QVERIFY2(qAbs(preview.width() * kCrop.height() - preview.height() * kCrop.width()) <= kCrop.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(preview.width()).arg(preview.height())));
        if (edit == Change::Turn)
            QCOMPARE(preview.size(), QSize(176, 240));
    }
    if (kind == QLatin1String("depth map in the XMP") && edit != Change::Rectangle) {
        // The depth map stays, made neutral under the mosaic or cut with the crop.
        const QImage depth = QImage::fromData(
            exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-DepthImage"), written}));
        QVERIFY(!depth.isNull());
        QCOMPARE(depth.size(), edit == Change::Crop ? QSize(70, 170) : edit == Change::Turn ? QSize(176, 240) : kPhoto / 2);
    }
    if (kind.contains(QLatin1String("XMP property")) || kind.contains(QLatin1String("Photoshop")))
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), written}),
                 kind.contains(QLatin1String("XMP")) ? QByteArray("Harbour at dusk") : QByteArray());
}

// A phone's depth map stored as a container item after its gain map follows the edit as the gain map does: turned
// and cropped with the picture, neutral under a mosaic; the index and the container directory list it at its
// length now, and nothing is named.
void TestVouchedCopies::depthItemAfterTheGainMapFollows_data()
{
    QTest::addColumn<int>("turn");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("mosaic");
    QTest::addColumn<QSize>("size"); // of the depth map saved
    QTest::newRow("turned right") << 90 << QRect() << false << QSize(88, 120);
    QTest::newRow("cropped off the grid") << 0 << QRect(3, 5, 240, 176) << false << QSize(60, 44);
    QTest::newRow("mosaic") << 0 << QRect() << true << QSize(120, 88);
    QTest::newRow("mosaic, turned left") << 270 << QRect() << true << QSize(88, 120);
}

void TestVouchedCopies::depthItemAfterTheGainMapFollows()
{
    QFETCH(int, turn);
    QFETCH(QRect, crop);
    QFETCH(bool, mosaic);
    QFETCH(QSize, size);
    // A depth map that shows the plate, and the quarter it is marked in.
    QImage marked = m_scene.scaled(QSize(120, 88), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter(&marked).fillRect(QRect(0, 0, 20, 20), Qt::white);
    const QByteArray depth = jpegOf(marked, {QStringLiteral("-grayscale")});
    const QByteArray map = afterJfif(jpegOf(m_scene.scaled(kPhoto / 4), {QStringLiteral("-grayscale")}),
                                     jpegsegments::xmpApp1(mpf_fixture::gainMapXmp(-1, 3, 1))
                                         + mpf_fixture::isoGainMapSegment(-1, 3, 1));
    QByteArray xmp = mpf_fixture::gainMapPrimaryXmp(map.size());
    xmp.replace("</rdf:Seq>", "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"Depth\" "
                              "Item:Mime=\"image/jpeg\" Item:Length=\"" + QByteArray::number(depth.size())
                                  + "\"/></rdf:li></rdf:Seq>");
    const QByteArray primary =
        afterJfif(jpegOf(m_scene), jpegsegments::xmpApp1(xmp) + mpf_fixture::isoVersionSegment());
    const QString path = m_dir->filePath(QStringLiteral("phone.jpg"));
    QVERIFY(writeFile(path, mpf_fixture::build(primary, map, depth).bytes));

    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image.transformed(QTransform().rotate(turn)),
                 path, turn);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (!crop.isEmpty())
        access.crop() = crop;
    // The mosaic over the plate as the turned picture shows it.
    const QRect shown = QTransform().rotate(turn).mapRect(QRectF(kPlate).translated(-kPhoto.width() / 2.0, -kPhoto.height() / 2.0))
                            .translated(turn % 180 ? kPhoto.height() / 2.0 : kPhoto.width() / 2.0,
                                        turn % 180 ? kPhoto.width() / 2.0 : kPhoto.height() / 2.0)
                            .toAlignedRect();
    Editor::Element element_ = mosaic ? element(Editor::Mosaic, shown.topLeft(), shown.bottomRight() + QPoint(1, 1))
                                      : element(Editor::Rectangle, QPoint(20, 30), QPoint(60, 70), QColor(240, 30, 40), 3);
    element_.block = kBlock;
    access.elements() << element_;
    saved_metadata::Outcome planned;
    planned.losses = editor.overwritePlan();
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());
    QCOMPARE(saved_metadata::notice(planned), QString());

    QCOMPARE(exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-XMP-Container:DirectoryItemSemantic"), path}),
             QByteArray("Primary\nGainMap\nDepth"));
    const QList<QByteArray> lengths =
        exiftool({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-XMP-Container:DirectoryItemLength"), path}).split('\n');
    QCOMPARE(lengths.size(), 2);
    const QByteArray saved = readAll(path);
    const QByteArray followed = saved.right(lengths.last().toInt());
    QVERIFY(followed.startsWith("\xff\xd8"));
    const QString followedPath = m_dir->filePath(QStringLiteral("depth-after.jpg"));
    QVERIFY(writeFile(followedPath, followed));
    const QImage after = QImage(followedPath);
    QCOMPARE(after.size(), size);
    // The marked corner went where the picture's top left went.
    const QPoint corner = QTransform().rotate(turn).map(QPoint(1, 1));
    const QPoint markedAt((corner.x() + size.width()) % size.width() + (corner.x() < 0 ? -8 : 8),
                          (corner.y() + size.height()) % size.height() + (corner.y() < 0 ? -8 : 8));
    if (crop.isEmpty())
        QVERIFY2(qGray(after.pixel(markedAt)) > 200, qPrintable(QString::number(qGray(after.pixel(markedAt)))));
    if (mosaic) {
        QVERIFY2(plateContrast(after.transformed(QTransform().rotate(-turn))) < kShowsPlate,
                 qPrintable(QString::number(plateContrast(after.transformed(QTransform().rotate(-turn))))));
        QVERIFY(plainestCopy(path, m_dir->path()) < kShowsPlate);
    }
}

// A small picture split into pieces each small enough to pass alone, over parts of kinds the save does not know
// (a segment of each marker it does not know, Photoshop resources of their own, blocks of a maker's trailer), or
// held in a private field of the MPF index, which is written anew with only what it needs: after a mosaic, a crop
// or a turn no piece of it is left, the question before Overwrite names what goes as the notice does, and the file
// reads whole. A rectangle keeps every piece.
void TestVouchedCopies::smallPiecesGoTogether_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("pieces"); // how many the picture is split into
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("notice");
    const QString left = QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: %1.");
    const QString segments = left.arg(QStringLiteral("the pictures in the maker segments and maker segments"));
    const QString resources = left.arg(QStringLiteral("Photoshop resources"));
    for (const auto &change : {std::make_pair("mosaic", Change::Mosaic), std::make_pair("cropped", Change::Crop),
                               std::make_pair("turned", Change::Turn)}) {
        QTest::addRow("13 segments, one of each marker, %s", change.first)
            << "segments" << 13 << int(change.second) << segments;
        QTest::addRow("13 small Photoshop resources, %s", change.first)
            << "resources" << 13 << int(change.second) << resources;
        QTest::addRow("private field in the MPF index, %s", change.first)
            << "index" << 13 << int(change.second) << QString();
    }
    // A crop or a turn leaves a maker's trailer out whole: only a mosaic keeps its small blocks, and not many. The
    // first piece opens a JPEG, and goes as a picture whatever the count.
    QTest::newRow("19 small blocks of a maker's trailer, mosaic")
        << "trailer" << 19 << int(Change::Mosaic)
        << QStringLiteral("Image saved. Not kept: the pictures in the maker's data stored after the photo and the data "
                          "stored after the picture.");
    for (const char *kind : {"segments", "resources", "index", "trailer"})
        QTest::addRow("%s, rectangle", kind) << kind << (QByteArray(kind) == "trailer" ? 19 : 13) << int(Change::Rectangle) << QString();
}

void TestVouchedCopies::smallPiecesGoTogether()
{
    QFETCH(QString, kind);
    QFETCH(int, pieces);
    QFETCH(int, change);
    QFETCH(QString, notice);
    // A picture of some 750 bytes, as a maker stores one: no JFIF segment.
    const QByteArray picture = bareJpeg(
        jpegOf(m_scene.scaled(24, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
               {QStringLiteral("-quality"), QStringLiteral("60"), QStringLiteral("-optimize")}));
    const int size = (picture.size() + pieces - 1) / pieces;
    QVERIFY2(size <= (kind == QLatin1String("trailer") ? 40 : 60), qPrintable(QString::number(picture.size())));
    QByteArrayList split;
    for (int at = 0; at < picture.size(); at += size)
        split << picture.mid(at, size);
    QCOMPARE(split.size(), pieces);

    const QByteArray primary = jpegOf(m_scene);
    QByteArray bytes;
    if (kind == QLatin1String("segments")) {
        QByteArray segments;
        for (int i = 0; i < pieces; ++i)
            segments += jpegsegments::segment(quint8(0xe3 + i), split.at(i));
        bytes = afterJfif(primary, segments);
    } else if (kind == QLatin1String("resources")) {
        QByteArray resources;
        for (int i = 0; i < pieces; ++i)
            resources += photoshopResource(quint16(0x0fa0 + i), split.at(i));
        bytes = afterJfif(primary, jpegsegments::segment(0xed, QByteArray("Photoshop 3.0\0", 14) + resources));
    } else if (kind == QLatin1String("trailer")) {
        QVector<mpf_fixture::TrailerBlock> blocks;
        for (int i = 0; i < pieces; ++i)
            blocks.append({quint16(0x0c01 + i), "P" + QByteArray::number(i).rightJustified(2, '0'), split.at(i)});
        bytes = primary + mpf_fixture::samsungTrailer(blocks);
    } else {
        const QByteArray preview =
            bareJpeg(jpegOf(m_scene.scaled(kPhoto / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        bytes = withPrivateIndexField(primary, preview, picture);
    }
    const QString path = m_dir->filePath(QStringLiteral("pieces.jpg"));
    QVERIFY(writeFile(path, bytes));
    const auto held = [&split](const QByteArray &file) {
        return int(std::count_if(split.begin(), split.end(), [&file](const QByteArray &piece) { return file.contains(piece); }));
    };
    QCOMPARE(held(bytes), pieces);
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Error"), path}), QByteArray());

    const Change edit = Change(change);
    const int turn = edit == Change::Turn ? 90 : 0;
    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image.transformed(QTransform().rotate(turn)),
                 path, turn);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (edit == Change::Crop)
        access.crop() = kCrop;
    // A mosaic over the plate; else a rectangle where a crop keeps it.
    Editor::Element drawn = edit == Change::Mosaic
        ? element(Editor::Mosaic, kPlate.topLeft(), kPlate.bottomRight() + QPoint(1, 1))
        : element(Editor::Rectangle, QPoint(20, 40), QPoint(80, 90), QColor(240, 30, 40), 3);
    drawn.block = kBlock;
    access.elements() << drawn;
    saved_metadata::Outcome planned;
    planned.losses = editor.overwritePlan();
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), notice);
    QCOMPARE(saved_metadata::notice(planned), notice);

    const QByteArray written = readAll(path);
    QCOMPARE(held(written), edit == Change::Rectangle ? pieces : 0);
    QVERIFY(!QImage(path).isNull());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Error"), path}), QByteArray());
    QVERIFY(!run(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), path}).isEmpty());
    if (kind == QLatin1String("index"))
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-NumberOfImages"), path}), QByteArray("2"));
}

// The last look at a written file finds the original's bytes that the save does not vouch for by the bytes alone,
// wherever a save left them (as if a rule had let them pass): in a segment, after the picture, as base64 in the XMP
// packet, in a PNG's chunk. A JPEG has them written over in place and reads as before, but for the XMP property
// that holds them, which goes from its packet; a PNG goes without the chunk. What a save makes itself (a thumbnail
// coded with the same tables as a picture that goes, padding) is no find.
void TestVouchedCopies::lastLookWritesOverWhatPassed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("found");
    QTest::newRow("segment of its own") << "segment of its own" << true;
    QTest::newRow("bytes after the picture") << "bytes after the picture" << true;
    QTest::newRow("base64 in the XMP") << "base64 in the XMP" << true;
    QTest::newRow("chunk of a PNG") << "chunk of a PNG" << true;
    QTest::newRow("copies made anew") << "copies made anew" << false;
}

void TestVouchedCopies::lastLookWritesOverWhatPassed()
{
    QFETCH(QString, kind);
    QFETCH(bool, found);
    const QImage half = m_scene.scaled(kPhoto / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray preview = jpegOf(half, {QStringLiteral("-quality"), QStringLiteral("70")});
    const QByteArray primary = jpegOf(m_scene);
    QImage covered = m_scene;
    QPainter(&covered).fillRect(kPlate, Qt::darkGray);
    const QByteArray recoded = jpegOf(covered);
    const QByteArray segment = jpegsegments::segment(0xe9, preview);
    QByteArray source, written, planted = scanOf(preview);
    if (kind == QLatin1String("segment of its own")) {
        source = afterJfif(primary, segment);
        written = afterJfif(recoded, segment);
    } else if (kind == QLatin1String("bytes after the picture")) {
        // Pixels as they are, which no signature tells.
        planted = encoded(half, "BMP").mid(54);
        source = primary + planted;
        written = recoded + planted;
    } else if (kind == QLatin1String("base64 in the XMP")) {
        const QByteArray xmp = xmpWith("<acme:Snapshot>" + preview.toBase64() + "</acme:Snapshot>",
                                       "xmlns:acme=\"http://ns.example.com/acme/1.0/\"");
        source = afterJfif(primary, xmp);
        written = afterJfif(recoded, xmp);
        planted = preview.toBase64();
    } else if (kind == QLatin1String("chunk of a PNG")) {
        source = afterJfif(primary, segment);
        const QString png = m_dir->filePath(QStringLiteral("covered.png"));
        const QByteArray text = "\napp9\n" + QByteArray::number(preview.size()).rightJustified(8, ' ') + '\n'
            + preview.toHex() + '\n';
        QVERIFY(metadata_fixtures::savePngWithChunks(
            covered, png, metadata_fixtures::pngChunk("tEXt", QByteArray("Raw profile type app9\0", 22) + text)));
        written = readAll(png);
    } else {
        // The photo's thumbnail, made anew with the same tables as a picture in a segment of its own, which goes.
        const QString sourcePath = m_dir->filePath(QStringLiteral("source.jpg"));
        const QString writtenPath = m_dir->filePath(QStringLiteral("written.jpg"));
        const QString thumb = m_dir->filePath(QStringLiteral("thumb.jpg"));
        const QString coveredThumb = m_dir->filePath(QStringLiteral("covered-thumb.jpg"));
        QVERIFY(writeFile(sourcePath, afterJfif(primary, jpegsegments::segment(0xe2, bareJpeg(jpegOf(half))))));
        QVERIFY(writeFile(writtenPath, recoded));
        QVERIFY(writeFile(thumb, jpegOf(m_scene.scaled(160, 120))));
        QVERIFY(writeFile(coveredThumb, jpegOf(covered.scaled(160, 120))));
        for (const auto &file : {std::make_pair(sourcePath, thumb), std::make_pair(writtenPath, coveredThumb)})
            exiftool_session::exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                        QStringLiteral("-ThumbnailImage<=") + file.second, file.first});
        source = readAll(sourcePath) + QByteArray(200, '\0');
        written = readAll(writtenPath) + QByteArray(200, '\0');
        QVERIFY(!exiftool_session::exiftool({QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), writtenPath}).isEmpty());
    }
    // The written file holds the copy still (a PNG's text in hex).
    QVERIFY(!found || longestRun(planted, written, 64) > 64 || written.contains(preview.toHex().left(200)));

    QByteArray after = written;
    QStringList fields;
    const saved_metadata::Removals removed = saved_metadata::hideCarried(saved_metadata::read(source), &after, &fields);
    // Named as the save names what it leaves out (a maker's segment, the data after the picture), or as the XMP
    // field that held it.
    QCOMPARE(bool(removed) || !fields.isEmpty(), found);
    if (kind.contains(QLatin1String("XMP")))
        QCOMPARE(fields, QStringList{QStringLiteral("Xmp.acme.Snapshot")});
    if (!found) {
        QCOMPARE(after, written);
        return;
    }
    const QString path = m_dir->filePath(kind.contains(QLatin1String("PNG")) ? QStringLiteral("after.png") : QStringLiteral("after.jpg"));
    QVERIFY(writeFile(path, after));
    QVERIFY2(longestRun(planted, readableBytes(path), 64) <= 64, qPrintable(QString::number(longestRun(planted, readableBytes(path), 64))));
    QVERIFY(plainestCopy(path, m_dir->path()) < kShowsPlate);
    if (kind.contains(QLatin1String("after")))
        QVERIFY(after.endsWith(QByteArray(planted.size(), '\0')));
    QCOMPARE(QImage(path).size(), kPhoto);
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Error"), path}), QByteArray());
    if (kind.contains(QLatin1String("PNG"))) {
        QVERIFY(after.size() < written.size());
        return;
    }
    // In place: every offset around it holds.
    QCOMPARE(after.size(), written.size());
    QVERIFY(!run(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), path}).isEmpty());
    if (kind.contains(QLatin1String("XMP")))
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), path}), QByteArray("Harbour at dusk"));
    if (kind.contains(QLatin1String("segment")))
        QVERIFY(after.contains(segment.left(4)));
}

QTEST_MAIN(TestVouchedCopies)
#include "tst_vouchedcopies.moc"
