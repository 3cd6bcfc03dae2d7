// What a save keeps beside the picture reads as before, and the notice says true things: a maker note the
// metadata library cannot write back as it read it goes into the copy as it was stored (its preview written over
// in place after a mosaic), a PNG's EXIF stays in its eXIf chunk with the orientation its pixels still need, a
// comment after the picture data stays, and each part that goes is named with its own reason while a part that
// is kept is not named. Read back with exiftool, exiv2 and Pillow.

#include "editortesthelpers.h"

#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/exiftoolsession.h"
#include "support/platephotos.h"
#include "support/fixtureprogram.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/tiffwriter.h"

#include "editor/savedmetadata.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <QtEndian>

using namespace editor_test;
// exiftool through the one kept open for the program; the other metadata fixtures by name, so that theirs
// (an exiftool of its own for each read, which on a busy machine takes most of the time limit) is not found
// beside it.
using exiftool_session::exiftool;
using metadata_fixtures::exiv2;
using metadata_fixtures::pngChunk;
using metadata_fixtures::readAll;
using metadata_fixtures::savePngWithChunks;
using Editor = ImageEditorWidget;

namespace {

using plate_photos::kPhoto;
using plate_photos::kPlate;
using plate_photos::kShowsPlate;
using plate_photos::plateContrast;
using plate_photos::scene;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray jpegOf(const QImage &picture, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    return bytes;
}

QByteArray le16(quint16 v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8); }
QByteArray le32(quint32 v) { return le16(quint16(v)) + le16(quint16(v >> 16)); }

// One IFD entry, little-endian; `value` is the 4-byte field.
QByteArray entry(quint16 tag, quint16 type, quint32 count, const QByteArray &value)
{
    return le16(tag) + le16(type) + le32(count) + value.leftJustified(4, '\0');
}

// The JPEG with `segments` right after its SOI.
QByteArray afterSoi(const QByteArray &jpeg, const QByteArray &segments)
{
    return jpeg.left(2) + segments + jpeg.mid(2);
}

// An EXIF block (from its TIFF header) with the make, model, date taken, a GPS latitude and `makerNote` as the
// maker note, little-endian, laid out as a camera does.
QByteArray cameraExif(const QByteArray &make, const QByteArray &makerNote)
{
    const QByteArray model("E-M1\0", 5);
    const QByteArray date("2023:07:14 18:32:05\0", 20);
    const quint32 ifd0 = 8, ifd0Size = 2 + 4 * 12 + 4;
    const quint32 makeAt = ifd0 + ifd0Size;
    const quint32 modelAt = makeAt + quint32(make.size() + (make.size() & 1));
    const quint32 exifAt = modelAt + quint32(model.size() + (model.size() & 1));
    const quint32 exifSize = 2 + 2 * 12 + 4;
    const quint32 dateAt = exifAt + exifSize;
    const quint32 noteAt = dateAt + quint32(date.size());
    const quint32 gpsAt = noteAt + quint32(makerNote.size() + (makerNote.size() & 1));
    const quint32 gpsSize = 2 + 2 * 12 + 4;
    const quint32 latitudeAt = gpsAt + gpsSize;
    QByteArray tiff = QByteArray("II\x2a\0", 4) + le32(ifd0);
    tiff += le16(4) + entry(0x010f, 2, quint32(make.size()), le32(makeAt))
        + entry(0x0110, 2, quint32(model.size()), le32(modelAt)) + entry(0x8769, 4, 1, le32(exifAt))
        + entry(0x8825, 4, 1, le32(gpsAt)) + le32(0);
    tiff += make + QByteArray(make.size() & 1, '\0') + model + QByteArray(model.size() & 1, '\0');
    tiff += le16(2) + entry(0x9003, 2, quint32(date.size()), le32(dateAt))
        + entry(0x927c, 7, quint32(makerNote.size()), le32(noteAt)) + le32(0);
    tiff += date + makerNote + QByteArray(makerNote.size() & 1, '\0');
    tiff += le16(2) + entry(0x0001, 2, 2, QByteArray("N\0", 2)) + entry(0x0002, 5, 3, le32(latitudeAt)) + le32(0);
    tiff += le32(48) + le32(1) + le32(51) + le32(1) + le32(2400) + le32(100);
    return tiff;
}

// An Olympus maker note of the newer kind ("OLYMPUS" 00 "II" 03 00), whose offsets count from its own start:
// the main directory points at the equipment directory (a lens serial number) and the camera settings, which
// give the preview's start and length; the preview lies between them. `loop`: the equipment directory's pointer
// leads back to the main directory.
QByteArray olympusMakerNote(const QByteArray &preview, bool loop = false)
{
    const quint32 mainAt = 12, mainSize = 2 + 3 * 12 + 4;
    const quint32 settingsAt = mainAt + mainSize, settingsSize = 2 + 4 * 12 + 4;
    const quint32 previewAt = settingsAt + settingsSize;
    const quint32 equipmentAt = previewAt + quint32(preview.size() + (preview.size() & 1));
    QByteArray note = QByteArray("OLYMPUS\0II\x03\0", 12);
    note += le16(3) + entry(0x0000, 7, 4, "0100") + entry(0x2010, 13, 1, le32(loop ? mainAt : equipmentAt))
        + entry(0x2020, 13, 1, le32(settingsAt)) + le32(0);
    note += le16(4) + entry(0x0000, 7, 4, "0100") + entry(0x0100, 4, 1, le32(1)) + entry(0x0101, 4, 1, le32(previewAt))
        + entry(0x0102, 4, 1, le32(quint32(preview.size()))) + le32(0);
    note += preview + QByteArray(preview.size() & 1, '\0');
    note += le16(2) + entry(0x0000, 7, 4, "0100") + entry(0x0202, 2, 8, le32(equipmentAt + 2 + 2 * 12 + 4)) + le32(0)
        + QByteArray("LENS123\0", 8);
    return note;
}

QByteArray exifSegment(const QByteArray &tiff)
{
    return jpegsegments::segment(0xe1, QByteArray("Exif\0\0", 6) + tiff);
}

QByteArray exiftoolText(const QStringList &arguments)
{
    return exiftool(arguments).trimmed();
}

// The EXIF tags exiv2 reads in a file, one "key value" line each, but for those that say where something lies
// and the orientation, which a save writes.
QByteArrayList exiv2Exif(const QString &path)
{
    QByteArrayList lines;
    for (const QByteArray &line : exiv2({QStringLiteral("-PEkv"), path}).split('\n')) {
        const QByteArray key = line.left(line.indexOf(' '));
        if (line.isEmpty() || key == "Exif.Photo.MakerNote" || key.startsWith("Exif.MakerNote.")
            || key == "Exif.Image.Orientation"
            || key.endsWith("Tag") || key == "Exif.Olympus2.Equipment" || key == "Exif.Olympus2.CameraSettings")
            continue;
        lines << line.simplified();
    }
    return lines;
}

QByteArray be16(quint16 v) { return QByteArray(1, char(v >> 8)) + char(v & 0xff); }
QByteArray be32(quint32 v) { return be16(quint16(v >> 16)) + be16(quint16(v)); }

// A Nikon maker note ("Nikon" 00 02 10 00 00 and a TIFF header of its own, from which its offsets count) whose
// preview directory's pointer leads back to its main directory.
QByteArray loopingNikonMakerNote()
{
    QByteArray note = QByteArray("Nikon\0\x02\x10\0\0", 10) + QByteArray("MM\0\x2a", 4) + be32(8);
    note += be16(2) + be16(0x0001) + be16(7) + be32(4) + QByteArray("0210");
    note += be16(0x0011) + be16(13) + be32(1) + be32(8) + be32(0);
    return note;
}

// An EXIF block whose IFD0 holds the make, the date and a pointer to the EXIF directory that leads back to IFD0.
QByteArray loopingExif()
{
    const QByteArray make("Canon\0", 6);
    const QByteArray date("2023:07:14 18:32:05\0", 20);
    const quint32 makeAt = 8 + 2 + 3 * 12 + 4;
    QByteArray tiff = QByteArray("II\x2a\0", 4) + le32(8);
    tiff += le16(3) + entry(0x010f, 2, quint32(make.size()), le32(makeAt))
        + entry(0x0132, 2, quint32(date.size()), le32(makeAt + quint32(make.size()))) + entry(0x8769, 4, 1, le32(8))
        + le32(0) + make + date;
    return tiff;
}

// An EXIF block with the make and an uncompressed thumbnail of 16 x 12 pixels in one strip (its second
// directory), as some scanners and older cameras store it.
QByteArray stripThumbnailExif()
{
    const QByteArray make("Canon\0", 6);
    const quint32 makeAt = 8 + 2 + 12 + 4;
    const quint32 ifd1 = makeAt + quint32(make.size());
    const quint32 ifd1Size = 2 + 9 * 12 + 4;
    const quint32 bitsAt = ifd1 + ifd1Size;
    const quint32 stripAt = bitsAt + 6;
    QByteArray pixels;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x)
            pixels += QByteArray(1, char(x * 15)) + char(y * 20) + char(128);
    }
    QByteArray tiff = QByteArray("II\x2a\0", 4) + le32(8);
    tiff += le16(1) + entry(0x010f, 2, quint32(make.size()), le32(makeAt)) + le32(ifd1) + make;
    tiff += le16(9) + entry(0x0100, 3, 1, le16(16)) + entry(0x0101, 3, 1, le16(12)) + entry(0x0102, 3, 3, le32(bitsAt))
        + entry(0x0103, 3, 1, le16(1)) + entry(0x0106, 3, 1, le16(2)) + entry(0x0111, 4, 1, le32(stripAt))
        + entry(0x0115, 3, 1, le16(3)) + entry(0x0116, 3, 1, le16(12))
        + entry(0x0117, 4, 1, le32(quint32(pixels.size()))) + le32(0);
    tiff += le16(8) + le16(8) + le16(8) + pixels;
    return tiff;
}

// An XMP packet with a title and a phone's container directory that lists a gain map after the photo.
QByteArray containerXmp()
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:Container=\"http://ns.google.com/photos/1.0/container/\" "
           "xmlns:Item=\"http://ns.google.com/photos/1.0/container/item/\">"
           "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dusk</rdf:li></rdf:Alt></dc:title>"
           "<Container:Directory><rdf:Seq>"
           "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"Primary\" Item:Mime=\"image/jpeg\"/></rdf:li>"
           "<rdf:li rdf:parseType=\"Resource\"><Container:Item Item:Semantic=\"GainMap\" Item:Mime=\"image/jpeg\" "
           "Item:Length=\"900\"/></rdf:li></rdf:Seq></Container:Directory></rdf:Description></rdf:RDF></x:xmpmeta>";
}

// The chunk types of a PNG, in their order.
QByteArrayList pngChunkTypes(const QByteArray &png)
{
    QByteArrayList types;
    for (int at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        types << png.mid(at + 4, 4);
        at += int(length) + 12;
    }
    return types;
}

// How Pillow shows a file, its EXIF orientation applied (ImageOps.exif_transpose): its size, then the colour
// near its top-right and near its bottom-left corner, as numbers.
QVector<int> pillowView(const QString &path)
{
    static const QString script = QStringLiteral(
        "import sys\n"
        "from PIL import Image, ImageOps\n"
        "im = ImageOps.exif_transpose(Image.open(sys.argv[1])).convert('RGB')\n"
        "w, h = im.size\n"
        "print(w, h, *im.getpixel((w - 6, 5)), *im.getpixel((5, h - 6)))\n");
    QByteArray out;
    QString error;
    // The system's Python, which the provisioning gives Pillow.
    if (!fixture_program::run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}, &error, &out)) {
        qWarning() << error;
        return {};
    }
    QVector<int> numbers;
    for (const QByteArray &word : out.simplified().split(' '))
        numbers << word.toInt();
    return numbers;
}

} // namespace

class TestSavedReadable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void makerNoteReadsAsBefore_data();
    void makerNoteReadsAsBefore();
    void pngExifStaysWithItsOrientation_data();
    void pngExifStaysWithItsOrientation();
    void noticeNamesWhatWentAndWhy_data();
    void noticeNamesWhatWentAndWhy();
    void commentAfterThePictureDataStays_data();
    void commentAfterThePictureDataStays();

private:
    QString document(const QString &kind);

    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
    QImage m_scene;
};

void TestSavedReadable::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
    m_scene = scene();
}

void TestSavedReadable::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestSavedReadable::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// An Olympus maker note, which the metadata library would write back under another maker's header that it then
// cannot read itself, with its preview left behind: the copy keeps it as stored, header and all, with the
// preview where its tags say and at their length (made anew from the edit after any edit). exiv2 and exiftool
// read every tag as before, and the notice names nothing.
void TestSavedReadable::makerNoteReadsAsBefore_data()
{
    QTest::addColumn<bool>("mosaic");
    QTest::addColumn<QString>("target");
    QTest::newRow("mosaic, overwritten") << true << QString();
    QTest::newRow("rectangle, overwritten") << false << QString();
    QTest::newRow("mosaic, saved as PNG") << true << QStringLiteral("camera-edited.png");
}

void TestSavedReadable::makerNoteReadsAsBefore()
{
    QFETCH(bool, mosaic);
    QFETCH(QString, target);
    const QByteArray preview = jpegOf(m_scene.scaled(kPhoto / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 80);
    const QString path = m_dir->filePath(QStringLiteral("camera.jpg"));
    QVERIFY(writeFile(path, afterSoi(jpegOf(m_scene),
                                     exifSegment(cameraExif(QByteArray("OLYMPUS IMAGING CORP.\0", 22),
                                                            olympusMakerNote(preview))))));
    const QByteArrayList tags = exiv2Exif(path);
    QVERIFY2(tags.contains("Exif.OlympusEq.LensSerialNumber LENS123"), tags.join('\n').constData());
    QCOMPARE(exiftool({QStringLiteral("-b"), QStringLiteral("-Olympus:PreviewImage"), path}), preview);

    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path);
    ImageEditorTestAccess access(editor);
    Editor::Element cover = element(mosaic ? Editor::Mosaic : Editor::Rectangle, kPlate.topLeft(),
                                    kPlate.bottomRight() + QPoint(1, 1), QColor(240, 30, 40), 2);
    cover.block = 32;
    access.elements() << cover;
    const QString written = target.isEmpty() ? path : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(editor.saveNotice(), QString());

    // Every tag as before, the maker note's own among them, under its own header.
    QCOMPARE(exiv2Exif(written), tags);
    QVERIFY(readAll(written).contains(QByteArray("OLYMPUS\0II\x03\0", 12)));
    QCOMPARE(exiftoolText({QStringLiteral("-s3"), QStringLiteral("-Olympus:LensSerialNumber"), written}), QByteArray("LENS123"));
    QCOMPARE(exiftoolText({QStringLiteral("-s3"), QStringLiteral("-ExifIFD:DateTimeOriginal"), written}),
             QByteArray("2023:07:14 18:32:05"));
    // The preview where its tags say, at their length, made anew from the edit: the plate hidden after a mosaic,
    // and after a rectangle no longer the photo's old preview.
    const QByteArray kept = exiftool({QStringLiteral("-b"), QStringLiteral("-Olympus:PreviewImage"), written});
    QCOMPARE(kept.size(), preview.size());
    const QImage shown = QImage::fromData(kept, "JPEG");
    QCOMPARE(shown.size(), kPhoto / 4);
    if (mosaic)
        QVERIFY2(plateContrast(shown) < kShowsPlate, qPrintable(QString::number(plateContrast(shown))));
    else
        QVERIFY(kept != preview);
}

// A PNG's EXIF with orientation 6: the window shows a PNG's pixels as stored (Qt's reader does not apply its
// orientation), so an edit saves them as stored, and the copy keeps the orientation that turns them upright in
// other viewers, as they turned the photo. A PNG copy holds it in an eXIf chunk before the picture data, which
// exiftool reads without a warning.
void TestSavedReadable::pngExifStaysWithItsOrientation_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("overwritten") << QString();
    QTest::newRow("saved as PNG") << QStringLiteral("pier-edited.png");
    QTest::newRow("saved as JPEG") << QStringLiteral("pier-edited.jpg");
}

void TestSavedReadable::pngExifStaysWithItsOrientation()
{
    QFETCH(QString, target);
    // Stored 120 x 80, red at its top-left and blue at its bottom-right: upright, red is at the top right.
    QImage stored(120, 80, QImage::Format_RGB32);
    stored.fill(QColor(200, 200, 200));
    QPainter painter(&stored);
    painter.fillRect(QRect(0, 0, 24, 24), QColor(220, 20, 20));
    painter.fillRect(QRect(96, 56, 24, 24), QColor(20, 20, 220));
    painter.end();
    TiffIfd exif;
    exif.ascii(exiftag::DateTimeOriginal, "2023:07:14 18:32:05");
    TiffIfd ifd0;
    ifd0.ascii(exiftag::Make, "Canon").shortValue(exiftag::Orientation, 6).subIfd(exiftag::ExifIfdPointer, exif);
    const QString path = m_dir->filePath(QStringLiteral("pier.png"));
    QVERIFY(savePngWithChunks(stored, path, pngChunk("eXIf", tiffwriter::tiff(ifd0, tiffwriter::LittleEndian))));
    const QVector<int> before = pillowView(path);
    QCOMPARE(before.mid(0, 2), QVector<int>({80, 120}));
    QVERIFY2(before.at(2) > 150 && before.at(4) < 80, "Pillow turns the photo");

    Editor editor;
    const LoadedImage opened = loadViewerImage(path, 4096, 256 << 20, false, CancelFlag());
    QCOMPARE(opened.image.size(), stored.size());
    editor.begin(opened.image, path);
    ImageEditorTestAccess access(editor);
    access.elements() << element(Editor::Rectangle, QPointF(40, 30), QPointF(70, 50), QColor(20, 160, 20), 4);
    const QString written = target.isEmpty() ? path : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(editor.saveNotice(), QString());

    QCOMPARE(exiftoolText({QStringLiteral("-s3"), QStringLiteral("-n"), QStringLiteral("-IFD0:Orientation"), written}),
             QByteArray("6"));
    QCOMPARE(exiftoolText({QStringLiteral("-s3"), QStringLiteral("-ExifIFD:DateTimeOriginal"), written}),
             QByteArray("2023:07:14 18:32:05"));
    QCOMPARE(exiftoolText({QStringLiteral("-s3"), QStringLiteral("-Warning"), written}), QByteArray());
    if (!written.endsWith(QLatin1String(".jpg"))) {
        const QByteArray png = readAll(written);
        const QByteArrayList types = pngChunkTypes(png);
        QVERIFY2(types.contains("eXIf") && types.indexOf("eXIf") < types.indexOf("IDAT"), types.join(' ').constData());
        QVERIFY(!png.contains("Raw profile type exif"));
    }
    // Other viewers show the copy as they showed the photo.
    const QVector<int> after = pillowView(written);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.mid(0, 2), before.mid(0, 2));
    for (int i = 2; i < after.size(); ++i)
        QVERIFY2(qAbs(after.at(i) - before.at(i)) < 40, qPrintable(QStringLiteral("%1: %2 against %3").arg(i).arg(after.at(i)).arg(before.at(i))));
}

QString TestSavedReadable::document(const QString &kind)
{
    const QByteArray photo = jpegOf(m_scene);
    QString path = m_dir->filePath(QStringLiteral("photo.jpg"));
    QByteArray bytes;
    if (kind == QLatin1String("EXIF directory that leads back to itself")) {
        bytes = afterSoi(photo, exifSegment(loopingExif()));
    } else if (kind == QLatin1String("maker note with a loop")) {
        bytes = afterSoi(photo, exifSegment(cameraExif(QByteArray("NIKON CORPORATION\0", 18), loopingNikonMakerNote())));
    } else if (kind == QLatin1String("second EXIF block")) {
        TiffIfd first, second;
        first.ascii(exiftag::Make, "Canon").ascii(exiftag::DateTime, "2023:07:14 18:32:05");
        second.ascii(exiftag::Make, "Other").ascii(0x013b, "Someone");
        bytes = afterSoi(photo, exifSegment(tiffwriter::tiff(first, tiffwriter::LittleEndian))
                                    + exifSegment(tiffwriter::tiff(second, tiffwriter::LittleEndian)));
    } else if (kind == QLatin1String("uncompressed thumbnail")) {
        bytes = afterSoi(photo, exifSegment(stripThumbnailExif()));
    } else if (kind == QLatin1String("XMP directory of what is not there")) {
        bytes = afterSoi(photo, jpegsegments::xmpApp1(containerXmp()));
    } else {
        // A WebP or TIFF with a colour profile of its own.
        QImage picture = m_scene;
        picture.setColorSpace(QColorSpace::fromIccProfile(QColorSpace(QColorSpace::DisplayP3).iccProfile()));
        const bool tiff = kind.contains(QLatin1String("TIFF"));
        path = m_dir->filePath(tiff ? QStringLiteral("photo.tif") : QStringLiteral("photo.webp"));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, tiff ? "TIFF" : "WEBP", kind.contains(QLatin1String("lossless")) ? 100 : 80))
            return QString();
    }
    return writeFile(path, bytes) ? path : QString();
}

// Each part that goes is named, in the question before Overwrite and in the notice after it, with its own reason;
// a part that is kept is not named: a loop in the EXIF or its maker note costs nothing that was read, a second
// EXIF block goes, an uncompressed thumbnail is made anew as a JPEG one, the XMP's directory of pictures after the
// photo that the file does not hold goes, and a WebP or TIFF keeps its colour profile.
void TestSavedReadable::noticeNamesWhatWentAndWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("planned");
    QTest::newRow("EXIF directory that leads back to itself") << "EXIF directory that leads back to itself" << QString() << QStringList();
    QTest::newRow("maker note with a loop") << "maker note with a loop" << QString() << QStringList();
    QTest::newRow("second EXIF block")
        << "second EXIF block"
        << QStringLiteral("Image saved. Not kept, as a file holds only one EXIF block: the second EXIF block.")
        << QStringList{QStringLiteral("the second EXIF block")};
    QTest::newRow("uncompressed thumbnail") << "uncompressed thumbnail" << QString() << QStringList();
    QTest::newRow("XMP directory of what is not there")
        << "XMP directory of what is not there"
        << QStringLiteral("Image saved. Not kept, as the file does not hold what it describes: the XMP's description of "
                          "what is stored after the photo.")
        << QStringList{QStringLiteral("the XMP's description of what is stored after the photo")};
    for (const char *kind : {"lossy WebP", "lossless WebP", "TIFF"})
        QTest::newRow(kind) << kind << QString() << QStringList();
}

void TestSavedReadable::noticeNamesWhatWentAndWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    QFETCH(QStringList, planned);
    const QString path = document(kind);
    QVERIFY(!path.isEmpty());
    const QByteArrayList before = exiv2Exif(path);
    const QByteArray profile = exiv2({QStringLiteral("-pC"), path});

    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    access.elements() << element(Editor::Rectangle, QPointF(40, 30), QPointF(120, 90), QColor(20, 160, 20), 4);
    QCOMPARE(saved_metadata::leftOutNames(editor.overwritePlan()), planned);
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), notice);

    // What was read stays readable as it was.
    QCOMPARE(exiv2({QStringLiteral("-pC"), path}), profile);
    if (kind == QLatin1String("second EXIF block")) {
        QVERIFY(!readAll(path).contains("Someone"));
        QCOMPARE(exiftoolText({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-IFD0:Make"), path}), QByteArray("Canon"));
    } else if (kind == QLatin1String("uncompressed thumbnail")) {
        const QImage thumbnail = QImage::fromData(exiftool({QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), path}));
        QVERIFY2(thumbnail.width() == 16 || thumbnail.height() == 12, qPrintable(QStringLiteral("%1x%2").arg(thumbnail.width()).arg(thumbnail.height())));
        QCOMPARE(exiftoolText({QStringLiteral("-s3"), QStringLiteral("-IFD0:Make"), path}), QByteArray("Canon"));
    } else if (kind == QLatin1String("XMP directory of what is not there")) {
        QCOMPARE(exiftoolText({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), path}), QByteArray("Harbour at dusk"));
    } else if (path.endsWith(QLatin1String(".jpg"))) {
        QCOMPARE(exiv2Exif(path), before);
    }
}

// A comment after the picture data, before its end (where some programs append one), is a comment like any
// other: the copy keeps it after the one before the picture, where readers find both, whether the blocks were
// kept or coded anew, and a PNG copy as a comment chunk.
void TestSavedReadable::commentAfterThePictureDataStays_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QString>("target");
    QTest::newRow("overwritten, the blocks kept") << QRect() << QString();
    QTest::newRow("cropped off the block grid, overwritten") << QRect(3, 5, 300, 200) << QString();
    QTest::newRow("saved as PNG") << QRect() << QStringLiteral("photo-edited.png");
}

void TestSavedReadable::commentAfterThePictureDataStays()
{
    QFETCH(QRect, crop);
    QFETCH(QString, target);
    const QByteArray photo = afterSoi(jpegOf(m_scene), jpegsegments::segment(0xfe, "Harbour at dusk"));
    QVERIFY(photo.endsWith("\xff\xd9"));
    const QString path = m_dir->filePath(QStringLiteral("photo.jpg"));
    QVERIFY(writeFile(path, photo.left(photo.size() - 2) + jpegsegments::segment(0xfe, "Taken at the pier") + "\xff\xd9"));

    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path);
    ImageEditorTestAccess access(editor);
    if (!crop.isEmpty())
        access.crop() = crop;
    access.elements() << element(Editor::Rectangle, QPointF(40, 30), QPointF(120, 90), QColor(20, 160, 20), 4);
    const QString written = target.isEmpty() ? path : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));
    QCOMPARE(editor.saveNotice(), QString());
    QCOMPARE(exiftoolText({QStringLiteral("-a"), QStringLiteral("-s3"), QStringLiteral("-Comment"), written}),
             QByteArray("Harbour at dusk\nTaken at the pier"));
}

QTEST_MAIN(TestSavedReadable)
#include "tst_savedreadable.moc"
