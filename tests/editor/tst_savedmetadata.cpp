// The photo's metadata in an edited copy, block by block: extended XMP, a damaged block beside intact ones,
// the save's message naming every block that lost anything, and a 16-bit PNG written with 8 bits.

#include "editortesthelpers.h"

#include "app/uilanguage.h"
#include "media/imagedecode.h"
#include "support/cmykprofile.h"
#include "support/exiftoolsession.h"
#include "support/fixtureprogram.h"
#include "support/heiffixture.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/photoshopfixtures.h"
#include "support/tiffwriter.h"

#include "editor/savedmetadata.h"

#include <QBuffer>
#include <QSet>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMap>
#include <QProcess>
#include <QTransform>
#include <QtEndian>

using namespace editor_test;
// exiftool through the one kept open for the program; the other metadata fixtures by name, so that theirs
// (an exiftool of its own for each read, which on a busy machine takes most of the time limit) is not found
// beside it.
using exiftool_session::exiftool;
using metadata_fixtures::bigEndian;
using metadata_fixtures::exiv2;
using metadata_fixtures::metadataTags;
using metadata_fixtures::pngChunk;
using metadata_fixtures::pngText;
using metadata_fixtures::readAll;
using metadata_fixtures::savePngWithChunks;
using metadata_fixtures::zlibStream;
using Editor = ImageEditorWidget;

namespace {

const int kKeywords = 1500;

QString keyword(int n)
{
    return QStringLiteral("harbour at dusk keyword number %1").arg(n);
}

// A JPEG whose XMP, 1,500 keywords and a title, is too large for one segment: exiftool stores it as a
// standard packet and extended segments, as cameras and photo tools do.
QString extendedXmpPhoto(const QString &folder)
{
    const QString path = folder + QStringLiteral("/keywords.jpg");
    if (!photo(120, 80).save(path, "JPEG", 95))
        return QString();
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                          QStringLiteral("-XMP-dc:Title=Harbour at dusk")};
    for (int n = 1; n <= kKeywords; ++n)
        arguments << QStringLiteral("-XMP-dc:Subject=") + keyword(n);
    if (exiftool(arguments << path).isNull())
        return QString();
    return path;
}

// The APP1 segments of a JPEG that carry extended XMP, as (GUID, full length, offset, data).
struct ExtensionSegment {
    QByteArray guid;
    quint32 length = 0;
    quint32 offset = 0;
    QByteArray data;
};

QVector<ExtensionSegment> extensionSegments(const QByteArray &jpeg)
{
    static const QByteArray signature("http://ns.adobe.com/xmp/extension/\0", 35);
    QVector<ExtensionSegment> segments;
    for (int at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff;) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        if (marker == 0xda)
            break;
        const QByteArray payload = jpeg.mid(at + 4, length - 2);
        if (marker == 0xe1 && payload.startsWith(signature)) {
            ExtensionSegment segment;
            segment.guid = payload.mid(35, 32);
            segment.length = qFromBigEndian<quint32>(payload.constData() + 67);
            segment.offset = qFromBigEndian<quint32>(payload.constData() + 71);
            segment.data = payload.mid(75);
            segments.append(segment);
        }
        at += 2 + length;
    }
    return segments;
}

// The keywords of a file as exiftool reads them (it joins a JPEG's extended XMP to its standard packet).
QStringList keywordsOf(const QString &path)
{
    // -m: past 1,000 items exiftool stops unless told to go on.
    const QByteArray out = exiftool({QStringLiteral("-m"), QStringLiteral("-s3"), QStringLiteral("-sep"), QStringLiteral("|"),
                                     QStringLiteral("-XMP-dc:Subject"), path});
    return QString::fromUtf8(out).trimmed().split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QByteArray profileOfSize(int size)
{
    QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    for (int i = 0; profile.size() < size; ++i)
        profile.append(char(i * 13));
    profile.replace(0, 4, bigEndian(quint32(profile.size())));
    return profile;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A JPEG whose EXIF says its first directory lies far past the block's end, beside intact IPTC keywords,
// an XMP title and a 600 KB colour profile.
QString damagedExifPhoto(const QString &folder, QByteArray *profile)
{
    const QString path = folder + QStringLiteral("/damaged.jpg");
    if (!photo(120, 80).save(path, "JPEG", 95))
        return QString();
    *profile = profileOfSize(600000);
    if (!writeFile(folder + QStringLiteral("/damaged.icc"), *profile))
        return QString();
    if (exiv2({QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Ascii Canon"), QStringLiteral("-M"),
               QStringLiteral("set Iptc.Application2.Keywords String harbour"), QStringLiteral("-M"),
               QStringLiteral("set Xmp.dc.title lang=x-default Harbour at dusk"), path})
            .isNull()
        || exiv2({QStringLiteral("-iC"), path}).isNull())
        return QString();
    QByteArray jpeg = readAll(path);
    const int tiff = jpeg.indexOf(QByteArray("Exif\0\0", 6)) + 6;
    if (tiff < 6 || jpeg.mid(tiff, 2) != "II")
        return QString();
    jpeg.replace(tiff + 4, 4, QByteArray("\x00\x00\xff\x7f", 4)); // IFD0 at 0x7fff0000
    return writeFile(path, jpeg) ? path : QString();
}

// The same in a PNG: a broken eXIf chunk beside the IPTC and XMP chunks and a 600 KB iCCP profile.
QString damagedExifPng(const QString &folder, QByteArray *profile)
{
    const QString path = folder + QStringLiteral("/damaged.png");
    if (!photo(120, 80).save(path, "PNG"))
        return QString();
    *profile = profileOfSize(600000);
    const QString icc = folder + QStringLiteral("/damaged-png.icc");
    if (!writeFile(icc, *profile))
        return QString();
    if (exiftool({QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original"),
                  QStringLiteral("-EXIF:Make=Canon"), QStringLiteral("-IPTC:Keywords=harbour"),
                  QStringLiteral("-XMP-dc:Title=Harbour at dusk"), QStringLiteral("-ICC_Profile<=") + icc, path})
            .isNull())
        return QString();
    QByteArray png = readAll(path);
    const int chunk = png.indexOf("eXIf");
    if (chunk < 4 || png.mid(chunk + 4, 2) != "MM")
        return QString();
    const int length = int(qFromBigEndian<quint32>(png.constData() + chunk - 4));
    QByteArray data = png.mid(chunk + 4, length);
    data.replace(4, 4, QByteArray("\x7f\xff\x00\x00", 4)); // IFD0 at 0x7fff0000
    png.replace(chunk - 4, length + 12, pngChunk("eXIf", data));
    return writeFile(path, png) ? path : QString();
}

// Edits the document (a crop) and saves it: over itself when `target` is empty.
QString saveEdited(Editor &editor, const QString &document, const QString &target, const QString &folder)
{
    const LoadedImage opened = loadViewerImage(document, 4096, 256 << 20, false, CancelFlag());
    if (opened.image.isNull())
        return QString();
    editor.begin(opened.image, document);
    ImageEditorTestAccess access(editor);
    access.crop() = QRect(0, 0, opened.image.width() - 10, opened.image.height());
    const QString written = target.isEmpty() ? document : folder + QLatin1Char('/') + target;
    const bool saved = target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written);
    return saved ? written : QString();
}

} // namespace

class TestSavedMetadata : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keepsExtendedXmp_data();
    void keepsExtendedXmp();
    void damagedExtensionIsNamed();
    void damagedExifCostsOnlyItself_data();
    void damagedExifCostsOnlyItself();
    void namesEveryBlockThatLostAnything();
    void sixteenBitsAreKeptOrNamed_data();
    void sixteenBitsAreKeptOrNamed();
    void keepsPhotoshopResources_data();
    void keepsPhotoshopResources();
    void paddedPhotoshopBlockKeepsIptc_data();
    void paddedPhotoshopBlockKeepsIptc();
    void editLeavesNoUneditedPicture_data();
    void editLeavesNoUneditedPicture();
    void turnsLeaveOutWhatNoLongerLinesUp_data();
    void turnsLeaveOutWhatNoLongerLinesUp();
    void damagedPngBlocksAreNamed_data();
    void damagedPngBlocksAreNamed();
    void noticesSayWhatHappened_data();
    void noticesSayWhatHappened();
    void pngTitleInAnotherLanguage_data();
    void pngTitleInAnotherLanguage();
    void noticeFollowsTheInterfaceLanguage_data();
    void noticeFollowsTheInterfaceLanguage();
    void bytesAndFileReadAlike_data();
    void bytesAndFileReadAlike();
    void tiffCopyKeepsTheCameraData_data();
    void tiffCopyKeepsTheCameraData();
    void keepsTheStoredOrientation_data();
    void keepsTheStoredOrientation();

private:
    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
};

void TestSavedMetadata::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
    // The messages list what they name as English does.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestSavedMetadata::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestSavedMetadata::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// The extension is read (joined by offset, its MD5 checked), merged with the standard packet and written back
// as the target holds it: a JPEG gets a standard packet and extended segments again, a PNG one packet.
void TestSavedMetadata::keepsExtendedXmp_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("overwrite") << QString();
    QTest::newRow("save as JPEG") << QStringLiteral("keywords-edited.jpg");
    QTest::newRow("save as PNG") << QStringLiteral("keywords-edited.png");
}

void TestSavedMetadata::keepsExtendedXmp()
{
    QFETCH(QString, target);
    const QString document = extendedXmpPhoto(m_dir->path());
    QVERIFY(!document.isEmpty());
    QVERIFY(!extensionSegments(readAll(document)).isEmpty());
    QVERIFY(!metadataTags(document).contains(QStringLiteral("Xmp.dc.subject")));
    QCOMPARE(keywordsOf(document).size(), kKeywords);

    Editor editor;
    const QString written = saveEdited(editor, document, target, m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(), QString());

    const QStringList keywords = keywordsOf(written);
    QCOMPARE(keywords.size(), kKeywords);
    QCOMPARE(keywords.first(), keyword(1));
    QCOMPARE(keywords.last(), keyword(kKeywords));
    const QMap<QString, QString> tags = metadataTags(written);
    QCOMPARE(tags.value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" Harbour at dusk"));
    if (written.endsWith(QLatin1String(".png"))) {
        QVERIFY(tags.value(QStringLiteral("Xmp.dc.subject")).startsWith(keyword(1) + QStringLiteral(", ")));
        QVERIFY(!tags.contains(QStringLiteral("Xmp.xmpNote.HasExtendedXMP")));
        return;
    }
    // The standard packet names the extension by its MD5, and the segments join up to it.
    const QString guid = tags.value(QStringLiteral("Xmp.xmpNote.HasExtendedXMP"));
    QCOMPARE(guid.size(), 32);
    const QVector<ExtensionSegment> segments = extensionSegments(readAll(written));
    QVERIFY(segments.size() >= 1);
    QByteArray joined(int(segments.first().length), '\0');
    for (const ExtensionSegment &segment : segments) {
        QCOMPARE(QString::fromLatin1(segment.guid), guid);
        QVERIFY(segment.offset + uint(segment.data.size()) <= segment.length);
        joined.replace(int(segment.offset), segment.data.size(), segment.data);
    }
    QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Md5).toHex().toUpper()), guid);
}

// An extension whose bytes no longer match its MD5 is not merged: the standard packet is kept and the save
// names the extension as damaged, not the XMP it kept.
void TestSavedMetadata::damagedExtensionIsNamed()
{
    const QString document = extendedXmpPhoto(m_dir->path());
    QVERIFY(!document.isEmpty());
    QByteArray jpeg = readAll(document);
    const int at = jpeg.indexOf(keyword(700).toLatin1());
    QVERIFY(at > 0);
    jpeg[at] = 'H';
    QVERIFY(writeFile(document, jpeg));

    Editor editor;
    const QString written = saveEdited(editor, document, QStringLiteral("keywords-edited.png"), m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(), QStringLiteral("Image saved. Not kept, as it is damaged: extended XMP."));
    const QMap<QString, QString> tags = metadataTags(written);
    QCOMPARE(tags.value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" Harbour at dusk"));
    QVERIFY(!tags.contains(QStringLiteral("Xmp.dc.subject")));
    QVERIFY(!tags.contains(QStringLiteral("Xmp.xmpNote.HasExtendedXMP")));
}

// A broken EXIF block costs only itself: the IPTC keywords, the XMP title and the large colour profile are
// written back, and the save names the EXIF as damaged in its own words.
void TestSavedMetadata::damagedExifCostsOnlyItself_data()
{
    QTest::addColumn<bool>("png");
    QTest::addColumn<QString>("target");
    QTest::newRow("JPEG, overwrite") << false << QString();
    QTest::newRow("JPEG, save as JPEG") << false << QStringLiteral("damaged-edited.jpg");
    QTest::newRow("JPEG, save as PNG") << false << QStringLiteral("damaged-edited.png");
    QTest::newRow("PNG, overwrite") << true << QString();
    QTest::newRow("PNG, save as JPEG") << true << QStringLiteral("damaged-edited.jpg");
}

void TestSavedMetadata::damagedExifCostsOnlyItself()
{
    QFETCH(bool, png);
    QFETCH(QString, target);
    QByteArray profile;
    const QString document =
        png ? damagedExifPng(m_dir->path(), &profile) : damagedExifPhoto(m_dir->path(), &profile);
    QVERIFY(!document.isEmpty());
    QVERIFY(exiv2({QStringLiteral("-pa"), document}).isNull()); // the library's whole-file read gives up

    Editor editor;
    const QString written = saveEdited(editor, document, target, m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(), QStringLiteral("Image saved. Not kept, as it is damaged: EXIF."));
    const QMap<QString, QString> tags = metadataTags(written);
    QVERIFY(!tags.isEmpty());
    QCOMPARE(tags.value(QStringLiteral("Iptc.Application2.Keywords")), QStringLiteral("harbour"));
    QCOMPARE(tags.value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" Harbour at dusk"));
    QVERIFY(!tags.contains(QStringLiteral("Exif.Image.Make")));
    QCOMPARE(exiv2({QStringLiteral("-pC"), written}), profile);
}

// A PNG with a 90 KB EXIF comment, a 90 KB XMP description and text chunks, saved as JPEG: the XMP goes into
// extended segments, the EXIF comment cannot fit its 64 KB segment, Creation Time becomes xmp:CreateDate,
// and the keywords with no field of their own are named.
void TestSavedMetadata::namesEveryBlockThatLostAnything()
{
    const QByteArray text = [] {
        QByteArray filler;
        for (int n = 0; filler.size() < 90000; ++n)
            filler += "line " + QByteArray::number(n) + " of a long note. ";
        return filler;
    }();
    const auto latin1 = [](const QByteArray &key, const QByteArray &value) { return key + '\0' + value; };
    const QString document = m_dir->filePath(QStringLiteral("notes.png"));
    QVERIFY(savePngWithChunks(photo(120, 80), document,
                              pngChunk("tEXt", latin1("Title", "Harbour at dusk"))
                                  + pngChunk("tEXt", latin1("Creation Time", "Fri, 14 Jul 2023 18:32:05 +0000"))
                                  + pngChunk("tEXt", latin1("Source", "Pier camera"))
                                  + pngChunk("tEXt", latin1("Lens note", "wide open"))));
    const QString note = m_dir->filePath(QStringLiteral("note.txt"));
    QVERIFY(writeFile(note, text));
    QVERIFY(!exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Make=Canon"),
                       QStringLiteral("-EXIF:UserComment<=") + note,
                       QStringLiteral("-XMP-dc:Description<=") + note, document})
                 .isNull());
    QMap<QString, QString> tags = metadataTags(document);
    QCOMPARE(tags.value(QStringLiteral("Exif.Image.Make")), QStringLiteral("Canon"));
    QVERIFY(tags.value(QStringLiteral("Exif.Photo.UserComment")).size() > 80000);
    QVERIFY(tags.value(QStringLiteral("Xmp.dc.description")).size() > 80000);

    Editor editor;
    const QString written = saveEdited(editor, document, QStringLiteral("notes-edited.jpg"), m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(),
             QStringLiteral("Image saved. Not kept, as this file type cannot hold it: EXIF, text \u201cSource\u201d, "
                            "and text \u201cLens note\u201d."));
    tags = metadataTags(written);
    QCOMPARE(tags.value(QStringLiteral("Exif.Image.Make")), QStringLiteral("Canon"));
    QVERIFY(!tags.contains(QStringLiteral("Exif.Photo.UserComment")));
    QCOMPARE(tags.value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" Harbour at dusk"));
    QCOMPARE(tags.value(QStringLiteral("Xmp.xmp.CreateDate")), QStringLiteral("2023-07-14T18:32:05Z"));
    const QByteArray description = exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Description"), written});
    QCOMPARE(description.trimmed(), text.trimmed());
}

// The viewer decodes 8 bits per channel: a 16-bit PNG written back says so.
void TestSavedMetadata::sixteenBitsAreKeptOrNamed_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("target");   // empty: overwrite
    QTest::addColumn<int>("savedDepth");   // 0: a JPEG
    QTest::newRow("16-bit PNG overwritten keeps 16 bits") << 16 << QString() << 16;
    QTest::newRow("16-bit PNG saved as JPEG") << 16 << QStringLiteral("deep.jpg") << 0;
    QTest::newRow("8-bit PNG") << 8 << QString() << 8;
}

void TestSavedMetadata::sixteenBitsAreKeptOrNamed()
{
    QFETCH(int, depth);
    QFETCH(QString, target);
    QFETCH(int, savedDepth);
    const QString document = m_dir->filePath(QStringLiteral("deep.png"));
    QString error;
    QVERIFY2(fixture_program::run(QStringLiteral("/usr/bin/convert"),
                                  {QStringLiteral("-size"), QStringLiteral("64x48"),
                                   QStringLiteral("gradient:#203040-#e0c0a0"), QStringLiteral("-depth"),
                                   QString::number(depth),
                                   (depth == 16 ? QStringLiteral("PNG48:") : QStringLiteral("PNG24:")) + document},
                                  &error),
             qPrintable(error));
    QCOMPARE(readAll(document).at(24), char(depth));

    Editor editor;
    const QString written = saveEdited(editor, document, target, m_dir->path());
    QVERIFY(!written.isEmpty());
    if (savedDepth > 0)
        QCOMPARE(readAll(written).at(24), char(savedDepth));
    // ImageMagick's date chunks have no place in a JPEG: that is said besides.
    if (savedDepth == 0)
        QVERIFY2(editor.saveNotice().contains(
                     QStringLiteral("Colours are stored with 8 bits per channel; the original had 16.")),
                 qPrintable(editor.saveNotice()));
    else
        QCOMPARE(editor.saveNotice(), QString());
}

namespace {

// How a test edits the picture before it saves.
// A turn is made on the canvas before editing: the editor gets the turned picture and the turn.
enum class Change { Rectangle, Mosaic, Crop, TurnAround, QuarterTurn };

QString saveChanged(Editor &editor, const QString &document, Change change, const QString &target, const QString &folder)
{
    const LoadedImage opened = loadViewerImage(document, 4096, 256 << 20, false, CancelFlag());
    if (opened.image.isNull())
        return QString();
    const int turn = change == Change::TurnAround ? 180 : change == Change::QuarterTurn ? 90 : 0;
    editor.begin(opened.image.transformed(QTransform().rotate(turn)), document, turn);
    ImageEditorTestAccess access(editor);
    const QSize size = opened.image.size();
    // A turn is the whole edit.
    if (change == Change::Crop)
        access.crop() = QRect(0, 0, size.width() - 10, size.height() - 6);
    else if (turn == 0)
        access.elements() << element(change == Change::Mosaic ? Editor::Mosaic : Editor::Rectangle, QPointF(4, 4),
                                     QPointF(size.width() / 2, size.height() / 2));
    const QString written = target.isEmpty() ? document : folder + QLatin1Char('/') + target;
    const bool saved = target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written);
    return saved ? written : QString();
}

// A Photoshop block as Photoshop writes it: resolution info, IPTC keywords, a saved path with its clipping-path
// name, and a thumbnail.
QByteArray photoshopResources()
{
    using namespace photoshop_fixtures;
    const QByteArray small = jpegsegments::minimalJpeg(photo(24, 16));
    return resource(0x03ed, resolutionInfo())
        + resource(0x0404, iptcDataset(25, "harbour") + iptcDataset(25, "dusk") + iptcDataset(120, "Pier at dusk"))
        + resource(0x07d0, closedPath({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}), "Pier outline")
        + resource(0x0bb7, clippingPathName("Pier outline")) + resource(0x040c, thumbnail(small, 24, 16));
}

// A JPEG with that block in its APP13 segment; `tail` bytes of padding end the block.
QString photoshopPhoto(const QString &folder, const QByteArray &tail = QByteArray(), const QSize &size = QSize(120, 80))
{
    const QString path = folder + QStringLiteral("/photoshop.jpg");
    const QByteArray app13 = photoshop_fixtures::app13(photoshopResources() + tail);
    return writeFile(path, jpegsegments::withSegments(jpegsegments::minimalJpeg(photo(size.width(), size.height())), app13))
        ? path
        : QString();
}

// Where a photo with that block comes from.
enum class PhotoshopSource {
    Jpeg,
    // The JPEG converted by ImageMagick, which keeps the block in a "Raw profile type 8bim" chunk and the IPTC
    // again in "Raw profile type iptc".
    ImageMagickPng,
    // A PNG whose "Raw profile type iptc" chunk holds the whole block, the resources beside the IPTC.
    IptcProfilePng,
};

QString runConvert(const QStringList &arguments)
{
    QString error;
    fixture_program::run(QStringLiteral("/usr/bin/convert"), arguments, &error);
    return error;
}

QString photoshopDocument(const QString &folder, PhotoshopSource kind)
{
    const QString jpeg = photoshopPhoto(folder);
    const QString png = folder + QStringLiteral("/photoshop.png");
    if (kind == PhotoshopSource::Jpeg || jpeg.isEmpty())
        return jpeg;
    if (kind == PhotoshopSource::ImageMagickPng)
        // Without the dates of the conversion, which a JPEG has no place for.
        return runConvert({jpeg, QStringLiteral("-define"), QStringLiteral("png:exclude-chunk=date,time"), png}).isEmpty()
            ? png
            : QString();
    // A raw profile: its name, its length and its bytes in hex.
    const QByteArray block = photoshopResources();
    const QByteArray profile = "\nIPTC profile\n" + QByteArray::number(block.size()).rightJustified(8) + '\n'
        + block.toHex() + '\n';
    const QByteArray chunk = pngChunk("zTXt", QByteArray("Raw profile type iptc\0\0", 23) + zlibStream(profile));
    return savePngWithChunks(photo(120, 80), png, chunk) ? png : QString();
}

// The Photoshop tags of a file as exiftool reads them, by name; binary values as exiftool summarises them.
QMap<QString, QString> photoshopTags(const QString &path)
{
    QMap<QString, QString> tags;
    const QList<QByteArray> lines =
        exiftool({QStringLiteral("-s"), QStringLiteral("-Photoshop:All"), QStringLiteral("-IPTC:All"), path}).split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            tags.insert(QString::fromUtf8(line.left(colon).trimmed()), QString::fromUtf8(line.mid(colon + 1).trimmed()));
    }
    return tags;
}

// A phone's depth photo: the photo as taken before the depth effect and the depth map in its XMP, too large
// for one segment, beside a title.
QString depthPhoto(const QString &folder, const QSize &size = QSize(120, 80), const QImage &depthMap = QImage())
{
    const QString path = folder + QStringLiteral("/portrait.jpg");
    const QString original = folder + QStringLiteral("/portrait-original.jpg");
    const QString depth = folder + QStringLiteral("/portrait-depth.png");
    const QImage depthPicture = depthMap.isNull() ? photo(60, 40) : depthMap;
    if (!photo(size.width(), size.height()).save(path, "JPEG", 95) || !finePattern(400, 300).save(original, "JPEG", 100)
        || !depthPicture.convertToFormat(QImage::Format_Grayscale8).save(depth, "PNG"))
        return QString();
    if (exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                  QStringLiteral("-XMP-GImage:ImageMimeType=image/jpeg"), QStringLiteral("-XMP-GImage:ImageData<=") + original,
                  QStringLiteral("-XMP-GDepth:Format=RangeInverse"), QStringLiteral("-XMP-GDepth:Near=1"),
                  QStringLiteral("-XMP-GDepth:Far=10"), QStringLiteral("-XMP-GDepth:Mime=image/png"),
                  QStringLiteral("-XMP-GDepth:DepthImage<=") + depth, QStringLiteral("-XMP-dc:Title=Portrait"), path})
            .isNull())
        return QString();
    return path;
}

// The depth map a file's XMP holds, as exiftool extracts it.
QImage depthMapOf(const QString &path)
{
    return QImage::fromData(exiftool({QStringLiteral("-b"), QStringLiteral("-XMP-GDepth:DepthImage"), path}));
}

// What exiftool reads of a file's depth photo: the picture's and the depth map's data, by tag name.
QMap<QString, QString> depthTags(const QString &path)
{
    QMap<QString, QString> tags;
    const QList<QByteArray> lines = exiftool({QStringLiteral("-s"), QStringLiteral("-XMP-GImage:All"),
                                              QStringLiteral("-XMP-GDepth:All"), QStringLiteral("-XMP-dc:Title"), path})
                                        .split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            tags.insert(QString::fromUtf8(line.left(colon).trimmed()), QString::fromUtf8(line.mid(colon + 1).trimmed()));
    }
    return tags;
}

} // namespace

// The resources beside the IPTC stay with it, in a JPEG's APP13 segment and in a PNG's "Raw profile type 8bim"
// chunk, from either kind of photo; the thumbnail is made anew from the edited picture, and the path, drawn over
// the pixels as they were stored, goes after a crop. What goes is named.
void TestSavedMetadata::keepsPhotoshopResources_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("pathKept");
    const int jpeg = int(PhotoshopSource::Jpeg);
    const int imageMagick = int(PhotoshopSource::ImageMagickPng);
    const int iptcProfile = int(PhotoshopSource::IptcProfilePng);
    QTest::newRow("JPEG, rectangle, overwrite") << jpeg << int(Change::Rectangle) << QString() << true;
    QTest::newRow("JPEG, crop, save as JPEG") << jpeg << int(Change::Crop) << QStringLiteral("photoshop-edited.jpg") << false;
    QTest::newRow("JPEG, rectangle, save as PNG")
        << jpeg << int(Change::Rectangle) << QStringLiteral("photoshop-edited.png") << true;
    QTest::newRow("ImageMagick PNG, rectangle, overwrite") << imageMagick << int(Change::Rectangle) << QString() << true;
    QTest::newRow("ImageMagick PNG, crop, overwrite") << imageMagick << int(Change::Crop) << QString() << false;
    QTest::newRow("ImageMagick PNG, rectangle, save as JPEG")
        << imageMagick << int(Change::Rectangle) << QStringLiteral("photoshop-edited.jpg") << true;
    QTest::newRow("PNG with resources in its IPTC profile, rectangle, overwrite")
        << iptcProfile << int(Change::Rectangle) << QString() << true;
    QTest::newRow("PNG with resources in its IPTC profile, crop, save as JPEG")
        << iptcProfile << int(Change::Crop) << QStringLiteral("photoshop-edited.jpg") << false;
}

void TestSavedMetadata::keepsPhotoshopResources()
{
    QFETCH(int, source);
    QFETCH(int, change);
    QFETCH(QString, target);
    QFETCH(bool, pathKept);
    const QString document = photoshopDocument(m_dir->path(), PhotoshopSource(source));
    QVERIFY(!document.isEmpty());
    QMap<QString, QString> tags = photoshopTags(document);
    // ImageMagick sets the resolution resource to the picture's own.
    const QString resolution = tags.value(QStringLiteral("XResolution"));
    QVERIFY(!resolution.isEmpty());
    QCOMPARE(tags.value(QStringLiteral("ClippingPathName")), QStringLiteral("Pier outline"));
    QVERIFY(tags.contains(QStringLiteral("PhotoshopThumbnail")));
    QCOMPARE(tags.value(QStringLiteral("Keywords")), QStringLiteral("harbour, dusk"));

    Editor editor;
    const QString written = saveChanged(editor, document, Change(change), target, m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(),
             pathKept ? QString()
                      : QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: Photoshop paths."));
    tags = photoshopTags(written);
    QCOMPARE(tags.value(QStringLiteral("Keywords")), QStringLiteral("harbour, dusk"));
    QCOMPARE(tags.value(QStringLiteral("Caption-Abstract")), QStringLiteral("Pier at dusk"));
    // The 24x16 thumbnail, made anew (a crop's is fitted to its proportions).
    const QImage thumbnail =
        QImage::fromData(exiftool({QStringLiteral("-b"), QStringLiteral("-PhotoshopThumbnail"), written}), "JPEG");
    QVERIFY(thumbnail.width() == 24 || thumbnail.height() == 16);
    QVERIFY(!readAll(written).contains(photoshop_fixtures::thumbnail(jpegsegments::minimalJpeg(photo(24, 16)), 24, 16)));
    QCOMPARE(tags.value(QStringLiteral("XResolution")), resolution);
    QCOMPARE(tags.value(QStringLiteral("ClippingPathName")), pathKept ? QStringLiteral("Pier outline") : QString());
    // The IPTC is written once, whichever chunks it came in.
    QCOMPARE(exiv2({QStringLiteral("-pi"), written}).count("Iptc.Application2.Keywords"), 2);
    if (written.endsWith(QLatin1String(".jpg"))) {
        QCOMPARE(readAll(written).contains(photoshop_fixtures::resource(
                     0x07d0, photoshop_fixtures::closedPath({{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}),
                     "Pier outline")),
                 pathKept);
    }
}

// Padding after the last resource ends the walk through the block; the IPTC found is intact and kept.
void TestSavedMetadata::paddedPhotoshopBlockKeepsIptc_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("one byte") << QByteArray(1, '\0');
    QTest::newRow("three bytes") << QByteArray("\0\0\x01", 3);
    QTest::newRow("sixteen zero bytes") << QByteArray(16, '\0');
}

void TestSavedMetadata::paddedPhotoshopBlockKeepsIptc()
{
    QFETCH(QByteArray, tail);
    const QString document = photoshopPhoto(m_dir->path(), tail);
    QVERIFY(!document.isEmpty());
    Editor editor;
    const QString written = saveChanged(editor, document, Change::Rectangle, QString(), m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(), QString());
    const QMap<QString, QString> tags = metadataTags(written);
    QCOMPARE(tags.value(QStringLiteral("Iptc.Application2.Keywords")), QStringLiteral("harbour"));
    QCOMPARE(tags.value(QStringLiteral("Iptc.Application2.Caption")), QStringLiteral("Pier at dusk"));
}

// After an edit no copy of the photo as it was stays in the file: the depth photo's unedited picture goes, and
// the save names it. The depth map stays, cut down with a crop to the cells under what is left, made anew under a
// mosaic without relief where it lies.
void TestSavedMetadata::editLeavesNoUneditedPicture_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QSize>("depthSize"); // the depth map's size in the copy: 60 x 40 is as it was
    const QString notice =
        QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: unedited picture.");
    QTest::newRow("mosaic, overwrite") << int(Change::Mosaic) << QString() << QSize(60, 40);
    // 110 x 74 of 120 x 80 pixels: 55 x 37 of the map's cells.
    QTest::newRow("crop, overwrite") << int(Change::Crop) << QString() << QSize(55, 37);
    QTest::newRow("mosaic, save as PNG") << int(Change::Mosaic) << QStringLiteral("portrait-edited.png") << QSize(60, 40);
}

void TestSavedMetadata::editLeavesNoUneditedPicture()
{
    QFETCH(int, change);
    QFETCH(QString, target);
    QFETCH(QSize, depthSize);
    const QString document = depthPhoto(m_dir->path());
    QVERIFY(!document.isEmpty());
    QVERIFY(!extensionSegments(readAll(document)).isEmpty());
    QMap<QString, QString> tags = depthTags(document);
    QVERIFY(tags.contains(QStringLiteral("ImageData")));
    QVERIFY(tags.contains(QStringLiteral("DepthImage")));
    const QImage before = depthMapOf(document);

    Editor editor;
    const QString written = saveChanged(editor, document, Change(change), target, m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(),
             QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: unedited picture."));
    tags = depthTags(written);
    QCOMPARE(tags.value(QStringLiteral("Title")), QStringLiteral("Portrait"));
    QVERIFY(!tags.contains(QStringLiteral("ImageData")));
    QVERIFY(!tags.contains(QStringLiteral("ImageMimeType")));
    const QImage depthAfter = depthMapOf(written);
    QCOMPARE(depthAfter.size(), depthSize);
    if (Change(change) == Change::Mosaic) {
        // Where the mosaic changed the picture (in the photo's top left quarter) the depth map holds one depth, as
        // near as the scene around it; elsewhere it is as it was, value for value.
        QSet<int> under;
        int changed = 0;
        for (int y = 0; y < depthAfter.height(); ++y) {
            for (int x = 0; x < depthAfter.width(); ++x) {
                const int now = qGray(depthAfter.pixel(x, y));
                if (now == qGray(before.pixel(x, y)))
                    continue;
                QVERIFY2(x <= 34 && y <= 24, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                under.insert(now);
                ++changed;
            }
        }
        QVERIFY2(changed > 20, qPrintable(QString::number(changed)));
        QCOMPARE(under.size(), 1);
    }
    QCOMPARE(tags.value(QStringLiteral("Far")), QStringLiteral("10"));
    // Nowhere in the file either, not even in segments a reader skips.
    QVERIFY(!readAll(written).contains("GImage"));
}

// A PNG's damaged XMP packet, colour profile, compressed text or Photoshop profile costs only itself, and the save
// says so, as for a JPEG; the copy goes without it.
void TestSavedMetadata::damagedPngBlocksAreNamed_data()
{
    QTest::addColumn<QByteArray>("chunks");
    QTest::addColumn<QString>("damaged");
    // The keyword of a damaged chunk that the copy goes without.
    QTest::addColumn<QByteArray>("dropped");
    const QByteArray goodXmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                               "<dc:creator><rdf:Seq><rdf:li>Jane Doe</rdf:li></rdf:Seq></dc:creator>"
                               "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const QByteArray xmpHeader("XML:com.adobe.xmp\0\0\0\0\0", 22);
    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    QByteArray brokenStream = zlibStream(profile);
    brokenStream.chop(40);
    QTest::newRow("damaged XMP") << pngChunk("iCCP", QByteArray("P3\0\0", 4) + zlibStream(profile))
                                        + pngChunk("iTXt", xmpHeader + goodXmp.left(goodXmp.size() - 30))
                                 << QStringLiteral("XMP") << QByteArray();
    QTest::newRow("damaged colour profile") << pngChunk("iCCP", QByteArray("P3\0\0", 4) + brokenStream)
                                                   + pngChunk("iTXt", xmpHeader + goodXmp)
                                            << QStringLiteral("colour profile") << QByteArray();
    // A stream cut short still inflates to most of its text, but not to its end.
    const auto cutShort = [](const QByteArray &text) { return zlibStream(text).chopped(8); };
    const QByteArray note = QByteArray("Wide open at f/1.8, the pier lights just on. ").repeated(6);
    QTest::newRow("damaged zTXt") << pngChunk("iTXt", xmpHeader + goodXmp)
                                         + pngChunk("zTXt", QByteArray("Lens note\0\0", 11) + cutShort(note))
                                  << QStringLiteral("text \u201cLens note\u201d") << QByteArray("Lens note");
    QTest::newRow("damaged compressed iTXt")
        << pngChunk("iTXt", xmpHeader + goodXmp)
               + pngChunk("iTXt", QByteArray("Lens note\0\1\0en\0\0", 15) + cutShort(note))
        << QStringLiteral("text \u201cLens note\u201d") << QByteArray("Lens note");
    const QByteArray resolution = photoshop_fixtures::resource(0x03ed, photoshop_fixtures::resolutionInfo());
    QTest::newRow("damaged Photoshop profile")
        << pngChunk("iTXt", xmpHeader + goodXmp)
               + pngChunk("zTXt", QByteArray("Raw profile type 8bim\0\0", 23)
                                      + cutShort("\n8bim\n" + QByteArray::number(resolution.size()).rightJustified(8)
                                                 + '\n' + resolution.toHex() + '\n'))
        << QStringLiteral("Photoshop resources") << QByteArray("Raw profile type 8bim");
}

void TestSavedMetadata::damagedPngBlocksAreNamed()
{
    QFETCH(QByteArray, chunks);
    QFETCH(QString, damaged);
    QFETCH(QByteArray, dropped);
    const QString document = m_dir->filePath(QStringLiteral("damaged-block.png"));
    const QByteArray text = pngChunk("tEXt", QByteArray("Source\0Pier camera", 18));
    QVERIFY(savePngWithChunks(photo(120, 80), document, chunks + text));
    Editor editor;
    const QString written = saveChanged(editor, document, Change::Rectangle, QString(), m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(), QStringLiteral("Image saved. Not kept, as it is damaged: %1.").arg(damaged));
    // The intact blocks are kept, and the damaged one is not.
    QCOMPARE(pngText(written).value(QStringLiteral("Source")), QStringLiteral("Pier camera"));
    if (!dropped.isEmpty())
        QVERIFY(!readAll(written).contains(dropped));
    if (damaged == QLatin1String("XMP"))
        QCOMPARE(exiv2({QStringLiteral("-pC"), written}), QColorSpace(QColorSpace::DisplayP3).iccProfile());
    else
        QCOMPARE(metadataTags(written).value(QStringLiteral("Xmp.dc.creator")), QStringLiteral("Jane Doe"));
}

// Every notice says what happened: a CMYK photo becomes RGB without its profile, a 16-bit TIFF keeps 16 bits, a TIFF
// is given no metadata by the editor (which the file type could hold), and an extension that is not in the file
// costs nothing.
void TestSavedMetadata::noticesSayWhatHappened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice");
    QTest::newRow("CMYK JPEG") << QStringLiteral("cmyk")
                               << QStringLiteral("Image saved. Not kept: the CMYK ink values and the CMYK colour "
                                                 "profile; colours are stored as RGB.");
    // Overwritten, a 16-bit TIFF keeps its 16 bits where the edit drew nothing: nothing to say.
    QTest::newRow("16-bit TIFF") << QStringLiteral("deep-tiff") << QString();
    QTest::newRow("TIFF with XMP") << QStringLiteral("xmp-tiff")
                                   << QStringLiteral("Image saved. Not kept, as the editor writes it only into JPEG "
                                                     "and PNG files: XMP.");
    QTest::newRow("extension not in the file") << QStringLiteral("missing-extension") << QString();
}

void TestSavedMetadata::noticesSayWhatHappened()
{
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    QString document;
    if (kind == QLatin1String("cmyk")) {
        document = m_dir->filePath(QStringLiteral("press.jpg"));
        const QString press = m_dir->filePath(QStringLiteral("press.icc"));
        QVERIFY(writeFile(press, cmyk_profile::pressProfile()));
        QVERIFY(photo(120, 80).save(m_dir->filePath(QStringLiteral("press-rgb.png"))));
        const QString failure = runConvert({m_dir->filePath(QStringLiteral("press-rgb.png")), QStringLiteral("-strip"),
                                            QStringLiteral("-colorspace"), QStringLiteral("CMYK"), QStringLiteral("-profile"),
                                            press, document});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(exiv2({QStringLiteral("-pC"), document}).mid(16, 4), QByteArray("CMYK"));
    } else if (kind == QLatin1String("deep-tiff")) {
        document = m_dir->filePath(QStringLiteral("deep.tif"));
        const QString failure = runConvert({QStringLiteral("-size"), QStringLiteral("64x48"),
                                            QStringLiteral("gradient:#203040-#e0c0a0"), QStringLiteral("-depth"),
                                            QStringLiteral("16"), QStringLiteral("-strip"), document});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(QImageReader(document).imageFormat() == QImage::Format_RGBA64
                || QImageReader(document).imageFormat() == QImage::Format_RGBX64);
    } else if (kind == QLatin1String("xmp-tiff")) {
        document = m_dir->filePath(QStringLiteral("titled.tif"));
        const QString failure = runConvert({QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:#406080"),
                                            QStringLiteral("-strip"), QStringLiteral("-depth"), QStringLiteral("8"), document});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                           QStringLiteral("-XMP-dc:Title=Harbour at dusk"), document})
                     .isNull());
    } else {
        // The standard packet names an extension whose segments were taken out of the file.
        document = extendedXmpPhoto(m_dir->path());
        QVERIFY(!document.isEmpty());
        QByteArray jpeg = readAll(document);
        const QByteArray signature("http://ns.adobe.com/xmp/extension/\0", 35);
        for (int at = jpeg.indexOf(signature); at > 0; at = jpeg.indexOf(signature)) {
            const int start = at - 4;
            jpeg.remove(start, 2 + ((uchar(jpeg[start + 2]) << 8) | uchar(jpeg[start + 3])));
        }
        QVERIFY(writeFile(document, jpeg));
        QVERIFY(extensionSegments(jpeg).isEmpty());
    }
    Editor editor;
    // A CMYK photo is not offered for Overwrite: its copy goes under another name.
    const QString target = kind == QLatin1String("cmyk") ? QStringLiteral("press-edited.jpg") : QString();
    const QString written = saveChanged(editor, document, Change::Rectangle, target, m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(), notice);
    if (kind == QLatin1String("missing-extension"))
        QCOMPARE(metadataTags(written).value(QStringLiteral("Xmp.dc.title")), QStringLiteral("lang=\"x-default\" Harbour at dusk"));
}

// A PNG's title in a language of its own joins the XMP title as a language alternative; a title that names no
// language, beside an XMP title of another text, has no place in a JPEG and is named.
void TestSavedMetadata::pngTitleInAnotherLanguage_data()
{
    QTest::addColumn<QByteArray>("titleChunk");
    QTest::addColumn<QString>("notice");
    QTest::newRow("iTXt in Japanese") << pngChunk("iTXt", QByteArray("Title\0\0\0ja\0\0", 12) + QStringLiteral("夕暮れの港").toUtf8())
                                      << QString();
    QTest::newRow("tEXt without language") << pngChunk("tEXt", QByteArray("Title\0Pier", 10))
                                           << QStringLiteral("Image saved. Not kept, as this file type cannot hold it: "
                                                             "text \u201cTitle\u201d.");
}

void TestSavedMetadata::pngTitleInAnotherLanguage()
{
    QFETCH(QByteArray, titleChunk);
    QFETCH(QString, notice);
    const QByteArray xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                           "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Harbour at dusk</rdf:li></rdf:Alt></dc:title>"
                           "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const QString document = m_dir->filePath(QStringLiteral("titled.png"));
    QVERIFY(savePngWithChunks(photo(120, 80), document,
                              pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp) + titleChunk));
    Editor editor;
    const QString written = saveChanged(editor, document, Change::Rectangle, QStringLiteral("titled-edited.jpg"), m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(), notice);
    const QString japanese = QString::fromUtf8(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title-ja"), written}));
    QCOMPARE(japanese.trimmed(), notice.isEmpty() ? QStringLiteral("夕暮れの港") : QString());
    const QString title = QString::fromUtf8(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), written}));
    QCOMPARE(title.trimmed(), QStringLiteral("Harbour at dusk"));
}

// The notice's lists and quotation marks are the interface language's, whatever the system's locale, and
// Chinese and Japanese sentences follow each other without a space.
void TestSavedMetadata::noticeFollowsTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("list");
    QTest::newRow("Japanese on an English system") << QStringLiteral("ja-JP") << QLocale(QLocale::English, QLocale::UnitedStates)
                                                   << QStringLiteral("ja");
    QTest::newRow("Traditional Chinese on a German system")
        << QStringLiteral("zh-TW") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("zh_TW");
    QTest::newRow("German on a Japanese system") << QStringLiteral("de-DE") << QLocale(QLocale::Japanese, QLocale::Japan)
                                                 << QStringLiteral("de_DE");
}

void TestSavedMetadata::noticeFollowsTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QLocale, system);
    QFETCH(QString, list);
    const QString document = m_dir->filePath(QStringLiteral("notes.png"));
    const auto latin1 = [](const QByteArray &key, const QByteArray &value) { return key + '\0' + value; };
    QVERIFY(savePngWithChunks(photo(120, 80), document,
                              pngChunk("tEXt", latin1("Source", "Pier camera")) + pngChunk("tEXt", latin1("Lens note", "wide"))));
    QByteArray png = readAll(document);
    png.insert(33, pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF"));
    QVERIFY(writeFile(document, png));

    QLocale::setDefault(system);
    QVERIFY(ui_language::install(language));
    Editor editor;
    const QString written = saveChanged(editor, document, Change::Rectangle, QStringLiteral("notes-edited.jpg"), m_dir->path());
    const QString notice = editor.saveNotice();
    const QLocale locale(list);
    const QString names = locale.createSeparatedList(
        {QCoreApplication::translate("ImageEditorWidget", "text %1").arg(locale.quoteString(QStringLiteral("Source"))),
         QCoreApplication::translate("ImageEditorWidget", "text %1").arg(locale.quoteString(QStringLiteral("Lens note")))});
    QVERIFY(ui_language::install(QStringLiteral("en-US")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(!written.isEmpty());

    QVERIFY2(notice.contains(names), qPrintable(notice + QStringLiteral(" / ") + names));
    const bool wide = language.startsWith(QLatin1String("zh")) || language.startsWith(QLatin1String("ja"));
    QVERIFY2(!notice.contains(QStringLiteral("\u3002 ")), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral(". ")) == !wide, qPrintable(notice));
}

// Every turn is a change of geometry, also one that keeps the picture's size (turned around, or a square
// turned a quarter): the paths drawn over the stored pixels are left out and named, as after a crop, and so is
// the unedited picture; the depth map is turned with the picture, its marked quarter where the picture's went;
// the thumbnail is made anew, turned.
void TestSavedMetadata::turnsLeaveOutWhatNoLongerLinesUp_data()
{
    QTest::addColumn<bool>("depth");      // a depth photo; else a Photoshop one
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("leftOut");
    const QString photoshop = QStringLiteral("Photoshop paths");
    const QString depth = QStringLiteral("unedited picture");
    QTest::newRow("Photoshop photo turned around") << false << QSize(120, 80) << int(Change::TurnAround) << photoshop;
    QTest::newRow("square Photoshop photo turned right") << false << QSize(100, 100) << int(Change::QuarterTurn) << photoshop;
    QTest::newRow("depth photo turned around") << true << QSize(120, 80) << int(Change::TurnAround) << depth;
    QTest::newRow("square depth photo turned right") << true << QSize(100, 100) << int(Change::QuarterTurn) << depth;
}

void TestSavedMetadata::turnsLeaveOutWhatNoLongerLinesUp()
{
    QFETCH(bool, depth);
    QFETCH(QSize, size);
    QFETCH(int, change);
    QFETCH(QString, leftOut);
    // A depth map of the square's proportions, bright in its top-left quarter.
    QImage depthMap(50, 50, QImage::Format_Grayscale8);
    depthMap.fill(40);
    QPainter(&depthMap).fillRect(QRect(0, 0, 25, 25), QColor(220, 220, 220));
    const QString document =
        depth ? depthPhoto(m_dir->path(), size, depthMap) : photoshopPhoto(m_dir->path(), QByteArray(), size);
    QVERIFY(!document.isEmpty());
    Editor editor;
    const QString written = saveChanged(editor, document, Change(change), QString(), m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(),
             QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: %1.").arg(leftOut));
    if (depth) {
        const QMap<QString, QString> tags = depthTags(written);
        QCOMPARE(tags.value(QStringLiteral("Title")), QStringLiteral("Portrait"));
        QVERIFY(!tags.contains(QStringLiteral("ImageData")));
        // Turned around, the marked quarter is at the bottom right; turned right, at the top right.
        const QImage turned = depthMapOf(written);
        QCOMPARE(turned.size(), QSize(50, 50));
        const QPoint marked = change == int(Change::TurnAround) ? QPoint(37, 37) : QPoint(37, 12);
        QCOMPARE(qGray(turned.pixel(marked)), 220);
        QCOMPARE(qGray(turned.pixel(12, 12)), 40);
    } else {
        const QMap<QString, QString> tags = photoshopTags(written);
        QCOMPARE(tags.value(QStringLiteral("Keywords")), QStringLiteral("harbour, dusk"));
        QVERIFY(tags.contains(QStringLiteral("PhotoshopThumbnail")));
        QVERIFY(!tags.contains(QStringLiteral("ClippingPathName")));
        QVERIFY(!readAll(written).contains("Pier outline"));
    }
}

namespace {

// The tags exiftool reads from a file in the groups asked for (as "-IFD0:All"), by group and name.
QMap<QString, QString> exiftoolTags(const QString &path, const QStringList &groups)
{
    QMap<QString, QString> tags;
    // -a: the same tag in several groups (the EXIF's and the XMP's orientation) is listed in each.
    QStringList arguments{QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"), QStringLiteral("-n")};
    arguments << groups << path;
    const QList<QByteArray> lines = exiftool(arguments).split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            tags.insert(QString::fromUtf8(line.left(colon).simplified()), QString::fromUtf8(line.mid(colon + 1).trimmed()));
    }
    return tags;
}

// A picture encoded by Qt's writer, as the editor's save encodes its copy.
QByteArray encoded(const QImage &picture, const QByteArray &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return QImageWriter(&buffer, format).write(picture) ? bytes : QByteArray();
}

// An uncompressed RGB TIFF as a camera or a raw converter writes one: its own strip layout in the first
// directory beside the camera's make, model, date and copyright, and the Exif and GPS directories.
QByteArray cameraTiff(const QImage &picture, tiffwriter::ByteOrder order)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    const auto layout = [&](quint32 stripOffset) {
        TiffIfd exif;
        exif.rational(exiftag::ExposureTime, 1, 250)
            .rational(exiftag::FNumber, 28, 10)
            .ascii(exiftag::DateTimeOriginal, "2023:07:14 18:32:05")
            .ascii(exiftag::LensModel, "EF 24-70mm f/2.8L II USM");
        TiffIfd gps;
        gps.bytes(0x0000, TiffIfd::Byte, QByteArray("\x02\x03\x00\x00", 4))
            .ascii(0x0001, "N")
            .values(0x0002, TiffIfd::Rational, {(quint64(51) << 32) | 1, (quint64(30) << 32) | 1, (quint64(0) << 32) | 1});
        TiffIfd ifd0;
        ifd0.longValue(0x00fe, 0)
            .longValue(0x0100, quint32(rgb.width()))
            .longValue(0x0101, quint32(rgb.height()))
            .values(0x0102, TiffIfd::Short, {8, 8, 8})
            .shortValue(0x0103, 1)
            .shortValue(0x0106, 2)
            .ascii(0x010e, "Pier at dusk")
            .ascii(exiftag::Make, "Canon")
            .ascii(exiftag::Model, "Canon EOS 5D Mark IV")
            .longValue(0x0111, stripOffset)
            .shortValue(exiftag::Orientation, 1)
            .shortValue(0x0115, 3)
            .longValue(0x0116, quint32(rgb.height()))
            .longValue(0x0117, quint32(pixels.size()))
            .rational(0x011a, 300, 1)
            .rational(0x011b, 300, 1)
            .shortValue(0x011c, 1)
            .shortValue(0x0128, 2)
            .ascii(0x0131, "Digital Photo Professional 4")
            .ascii(exiftag::DateTime, "2023:07:15 09:00:00")
            .ascii(0x013b, "Jane Doe")
            .ascii(0x8298, "Jane Doe 2023")
            .subIfd(exiftag::ExifIfdPointer, exif)
            .subIfd(0x8825, gps);
        QByteArray tiff = tiffwriter::tiff(ifd0, order);
        if (tiff.size() % 2)
            tiff.append('\0');
        return tiff;
    };
    const QByteArray head = layout(0);
    return layout(quint32(head.size())) + pixels;
}

// A document of the kind a row names, made at test time: its bytes are written to `path`.
QString documentOfKind(const QString &kind, const QString &folder)
{
    const QImage picture = photo(120, 80);
    const QStringList camera{QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Make=Canon"),
                             QStringLiteral("-EXIF:Model=Canon EOS R5"),
                             QStringLiteral("-EXIF:DateTimeOriginal=2023:07:14 18:32:05"),
                             QStringLiteral("-XMP-dc:Title=Harbour at dusk")};
    if (kind == QLatin1String("jpeg")) {
        const QString path = folder + QStringLiteral("/document.jpg");
        if (!picture.save(path, "JPEG", 95))
            return QString();
        const QString icc = folder + QStringLiteral("/p3.icc");
        QFile profile(icc);
        if (!profile.open(QIODevice::WriteOnly) || profile.write(QColorSpace(QColorSpace::DisplayP3).iccProfile()) <= 0)
            return QString();
        profile.close();
        return exiftool(QStringList(camera) << QStringLiteral("-IPTC:Keywords=harbour") << QStringLiteral("-Comment=Pier")
                                            << QStringLiteral("-ICC_Profile<=") + icc << path)
                   .isNull()
            ? QString()
            : path;
    }
    if (kind == QLatin1String("png")) {
        const QString path = folder + QStringLiteral("/document.png");
        if (!savePngWithChunks(picture, path, pngChunk("tEXt", QByteArray("Source\0Pier camera", 18))))
            return QString();
        return exiftool(QStringList(camera) << path).isNull() ? QString() : path;
    }
    if (kind == QLatin1String("tiff")) {
        const QString path = folder + QStringLiteral("/document.tif");
        QFile file(path);
        const QByteArray tiff = cameraTiff(picture, tiffwriter::BigEndian);
        return file.open(QIODevice::WriteOnly) && file.write(tiff) == tiff.size() ? path : QString();
    }
    if (kind == QLatin1String("webp")) {
        const QString path = folder + QStringLiteral("/document.webp");
        if (!picture.save(path, "WEBP"))
            return QString();
        return exiftool(QStringList(camera) << path).isNull() ? QString() : path;
    }
    if (kind == QLatin1String("heic")) {
        // heif-enc carries a JPEG's EXIF and XMP over, where a phone puts them.
        const QString jpeg = folder + QStringLiteral("/document-for-heic.jpg");
        const QString path = folder + QStringLiteral("/document.heic");
        QString error;
        if (!picture.save(jpeg, "JPEG", 95) || exiftool(QStringList(camera) << jpeg).isNull()
            || !heif_fixture::encodeFile(jpeg, path, {}, &error))
            return QString();
        return path;
    }
    if (kind == QLatin1String("damaged-exif")) {
        QByteArray profile;
        return damagedExifPhoto(folder, &profile);
    }
    const QString path = folder + QStringLiteral("/document.txt");
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("Not a picture at all.\n") > 0 ? path : QString();
}

} // namespace

// The save reads the version of the document the edit started from, which it holds in memory: the bytes give
// what the file gave, block for block, and the copies written from either are the same to the byte.
void TestSavedMetadata::bytesAndFileReadAlike_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("empty");
    QTest::newRow("JPEG with EXIF, IPTC, XMP, comment and colour profile") << QStringLiteral("jpeg") << false;
    QTest::newRow("PNG with text and EXIF") << QStringLiteral("png") << false;
    QTest::newRow("big-endian TIFF from a camera") << QStringLiteral("tiff") << false;
    QTest::newRow("WebP with EXIF and XMP") << QStringLiteral("webp") << false;
    QTest::newRow("HEIC with EXIF and XMP") << QStringLiteral("heic") << false;
    QTest::newRow("JPEG with damaged EXIF") << QStringLiteral("damaged-exif") << false;
    QTest::newRow("no picture") << QStringLiteral("text") << true;
}

void TestSavedMetadata::bytesAndFileReadAlike()
{
    QFETCH(QString, kind);
    QFETCH(bool, empty);
    const QString document = documentOfKind(kind, m_dir->path());
    QVERIFY(!document.isEmpty());
    const QByteArray content = readAll(document);
    const saved_metadata::Source fromFile = saved_metadata::read(document);
    const saved_metadata::Source fromBytes = saved_metadata::read(content);
    QCOMPARE(fromBytes.isEmpty(), empty);
    QCOMPARE(fromFile.isEmpty(), empty);
    QCOMPARE(fromBytes.iccProfile, fromFile.iccProfile);
    QCOMPARE(int(fromBytes.damaged), int(fromFile.damaged));
    QCOMPARE(fromBytes.damagedText, fromFile.damagedText);
    QCOMPARE(fromBytes.otherProfileSpace, fromFile.otherProfileSpace);
    QCOMPARE(fromBytes.error, fromFile.error);
    if (!empty)
        QCOMPARE(fromBytes.error, QString());

    for (const QByteArray &format : {QByteArray("jpg"), QByteArray("png")}) {
        QByteArray fileCopy = encoded(photo(120, 80), format);
        QByteArray bytesCopy = fileCopy;
        QVERIFY(!fileCopy.isEmpty());
        saved_metadata::Losses fileLosses, bytesLosses;
        QString error;
        QVERIFY2(saved_metadata::write(fromFile, QSize(120, 80), {}, &fileCopy, &fileLosses, &error), qPrintable(error));
        QVERIFY2(saved_metadata::write(fromBytes, QSize(120, 80), {}, &bytesCopy, &bytesLosses, &error), qPrintable(error));
        QVERIFY(bytesCopy == fileCopy);
        QCOMPARE(int(bytesLosses.parts), int(fileLosses.parts));
        QCOMPARE(bytesLosses.text, fileLosses.text);
        if (empty || kind == QLatin1String("damaged-exif"))
            continue;
        const QString written = m_dir->filePath(QStringLiteral("copy.") + QString::fromLatin1(format));
        QVERIFY(writeFile(written, bytesCopy));
        const QMap<QString, QString> tags = exiftoolTags(written, {QStringLiteral("-EXIF:Make"), QStringLiteral("-XMP-dc:Title")});
        QCOMPARE(tags.value(QStringLiteral("[IFD0] Make")), QStringLiteral("Canon"));
        if (kind != QLatin1String("tiff"))
            QCOMPARE(tags.value(QStringLiteral("[XMP-dc] Title")), QStringLiteral("Harbour at dusk"));
    }

    // The bytes are what counts: the file replaced since by another program gives no part of the copy.
    QVERIFY(writeFile(document, encoded(photo(120, 80), "png")));
    QCOMPARE(saved_metadata::read(content).iccProfile, fromFile.iccProfile);
    QCOMPARE(saved_metadata::read(content).isEmpty(), empty);
}

// A TIFF's first directory is its own picture's: the strips, samples and compression it lays its pixels out
// with are not the photographer's metadata, and no JPEG or PNG copy holds them. The camera's make, model,
// dates, copyright, resolution and its Exif and GPS directories go into the copy, and the save reports nothing
// lost.
void TestSavedMetadata::tiffCopyKeepsTheCameraData_data()
{
    // The byte order of a TIFF built here; -1 for one ImageMagick writes, given its EXIF by exiftool.
    QTest::addColumn<int>("order");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("little-endian TIFF as JPEG") << int(tiffwriter::LittleEndian) << QByteArray("jpg");
    QTest::newRow("big-endian TIFF as JPEG") << int(tiffwriter::BigEndian) << QByteArray("jpg");
    QTest::newRow("little-endian TIFF as PNG") << int(tiffwriter::LittleEndian) << QByteArray("png");
    QTest::newRow("ImageMagick TIFF as JPEG") << -1 << QByteArray("jpg");
}

void TestSavedMetadata::tiffCopyKeepsTheCameraData()
{
    QFETCH(int, order);
    QFETCH(QByteArray, format);
    const QImage picture = photo(120, 80);
    const QString document = m_dir->filePath(QStringLiteral("camera.tif"));
    if (order >= 0) {
        QVERIFY(writeFile(document, cameraTiff(picture, tiffwriter::ByteOrder(order))));
    } else {
        const QString png = m_dir->filePath(QStringLiteral("camera.png"));
        QVERIFY(picture.save(png, "PNG"));
        const QString failure = runConvert({png, QStringLiteral("-strip"), QStringLiteral("-depth"), QStringLiteral("8"),
                                            QStringLiteral("-density"), QStringLiteral("300"), QStringLiteral("-units"),
                                            QStringLiteral("PixelsPerInch"), document});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:Make=Canon"),
                           QStringLiteral("-EXIF:Model=Canon EOS 5D Mark IV"),
                           QStringLiteral("-EXIF:ImageDescription=Pier at dusk"), QStringLiteral("-EXIF:Artist=Jane Doe"),
                           QStringLiteral("-EXIF:Copyright=Jane Doe 2023"),
                           QStringLiteral("-EXIF:Software=Digital Photo Professional 4"),
                           QStringLiteral("-EXIF:ModifyDate=2023:07:15 09:00:00"),
                           QStringLiteral("-EXIF:DateTimeOriginal=2023:07:14 18:32:05"),
                           QStringLiteral("-EXIF:LensModel=EF 24-70mm f/2.8L II USM"), QStringLiteral("-EXIF:FNumber=2.8"),
                           QStringLiteral("-EXIF:ExposureTime=1/250"), QStringLiteral("-EXIF:GPSLatitude=51.5"),
                           QStringLiteral("-EXIF:GPSLatitudeRef=N"), document})
                     .isNull());
    }
    const QByteArray tiff = readAll(document);
    QCOMPARE(QImage(document).convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(exiftoolTags(document, {QStringLiteral("-IFD0:StripOffsets")}).size(), 1);

    // The save's own path: the document's bytes read, the copy encoded, the metadata written into it.
    const saved_metadata::Source source = saved_metadata::read(tiff);
    QVERIFY(!source.isEmpty());
    QByteArray copy = encoded(picture, format);
    saved_metadata::Losses losses;
    QString error;
    QVERIFY2(saved_metadata::write(source, picture.size(), {}, &copy, &losses, &error), qPrintable(error));
    QCOMPARE(int(losses.parts), 0);
    QCOMPARE(int(losses.removed), 0);
    saved_metadata::Outcome outcome;
    outcome.losses = losses;
    QCOMPARE(saved_metadata::notice(outcome), QString());

    const QString written = m_dir->filePath(QStringLiteral("camera-copy.") + QString::fromLatin1(format));
    QVERIFY(writeFile(written, copy));
    const QMap<QString, QString> tags = exiftoolTags(written, {QStringLiteral("-EXIF:All")});
    QCOMPARE(tags.value(QStringLiteral("[IFD0] Make")), QStringLiteral("Canon"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] Model")), QStringLiteral("Canon EOS 5D Mark IV"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] ImageDescription")), QStringLiteral("Pier at dusk"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] Artist")), QStringLiteral("Jane Doe"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] Copyright")), QStringLiteral("Jane Doe 2023"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] Software")), QStringLiteral("Digital Photo Professional 4"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] ModifyDate")), QStringLiteral("2023:07:15 09:00:00"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] XResolution")), QStringLiteral("300"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] ResolutionUnit")), QStringLiteral("2"));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] Orientation")), QStringLiteral("1"));
    QCOMPARE(tags.value(QStringLiteral("[ExifIFD] DateTimeOriginal")), QStringLiteral("2023:07:14 18:32:05"));
    QCOMPARE(tags.value(QStringLiteral("[ExifIFD] LensModel")), QStringLiteral("EF 24-70mm f/2.8L II USM"));
    QCOMPARE(tags.value(QStringLiteral("[ExifIFD] FNumber")), QStringLiteral("2.8"));
    QCOMPARE(tags.value(QStringLiteral("[GPS] GPSLatitude")), QStringLiteral("51.5"));
    for (const char *layout : {"ImageWidth", "ImageHeight", "BitsPerSample", "Compression", "PhotometricInterpretation",
                               "StripOffsets", "SamplesPerPixel", "RowsPerStrip", "StripByteCounts",
                               "PlanarConfiguration", "SubfileType"})
        QVERIFY2(!tags.contains(QStringLiteral("[IFD0] ") + QLatin1String(layout)), layout);

    // And as the user sees it: the editor saves the TIFF as a copy and says nothing was lost.
    Editor editor;
    const QString saved = saveChanged(editor, document, Change::Rectangle,
                                      QStringLiteral("camera-edited.") + QString::fromLatin1(format), m_dir->path());
    QVERIFY(!saved.isEmpty());
    QCOMPARE(editor.saveNotice(), QString());
    const QMap<QString, QString> savedTags = exiftoolTags(saved, {QStringLiteral("-EXIF:All")});
    QCOMPARE(savedTags.value(QStringLiteral("[IFD0] Model")), QStringLiteral("Canon EOS 5D Mark IV"));
    QCOMPARE(savedTags.value(QStringLiteral("[ExifIFD] DateTimeOriginal")), QStringLiteral("2023:07:14 18:32:05"));
    QVERIFY(!savedTags.contains(QStringLiteral("[IFD0] StripOffsets")));
    QVERIFY(!savedTags.contains(QStringLiteral("[IFD0] Compression")));
}

// A JPEG saved with its pixels as the photo stores them (its coded blocks kept) keeps the photo's orientation,
// in the EXIF and the XMP, and its stored size and resolution across and down; one saved upright says
// orientation 1, with across and down changed places.
void TestSavedMetadata::keepsTheStoredOrientation_data()
{
    QTest::addColumn<bool>("keepsOrientation");
    QTest::addColumn<QSize>("pixelSize");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("resolution");
    QTest::newRow("kept as stored") << true << QSize(120, 80) << QStringLiteral("6") << QStringLiteral("300 150");
    QTest::newRow("saved upright") << false << QSize(80, 120) << QStringLiteral("1") << QStringLiteral("150 300");
}

void TestSavedMetadata::keepsTheStoredOrientation()
{
    QFETCH(bool, keepsOrientation);
    QFETCH(QSize, pixelSize);
    QFETCH(QString, orientation);
    QFETCH(QString, resolution);
    const QString document = m_dir->filePath(QStringLiteral("sideways.jpg"));
    QVERIFY(photo(120, 80).save(document, "JPEG", 95));
    QVERIFY(!exiftool({QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
                       QStringLiteral("-EXIF:Make=Canon"), QStringLiteral("-IFD0:Orientation=6"),
                       QStringLiteral("-IFD0:XResolution=300"), QStringLiteral("-IFD0:YResolution=150"),
                       QStringLiteral("-IFD0:ResolutionUnit=2"), QStringLiteral("-ExifIFD:ExifImageWidth=120"),
                       QStringLiteral("-ExifIFD:ExifImageHeight=80"), document})
                 .isNull());
    // exiftool leaves the XMP's copies of EXIF tags alone.
    QVERIFY(!exiv2({QStringLiteral("-M"), QStringLiteral("set Xmp.tiff.Orientation 6"), QStringLiteral("-M"),
                    QStringLiteral("set Xmp.exif.PixelXDimension 120"), QStringLiteral("-M"),
                    QStringLiteral("set Xmp.exif.PixelYDimension 80"), document})
                 .isNull());

    const saved_metadata::Source source = saved_metadata::read(readAll(document));
    saved_metadata::Edit edit;
    edit.changed = true;
    edit.keepsOrientation = keepsOrientation;
    QByteArray copy = encoded(photo(pixelSize.width(), pixelSize.height()), "jpg");
    saved_metadata::Losses losses;
    QString error;
    QVERIFY2(saved_metadata::write(source, pixelSize, edit, &copy, &losses, &error), qPrintable(error));
    QCOMPARE(int(losses.parts), 0);
    const QString written = m_dir->filePath(QStringLiteral("sideways-copy.jpg"));
    QVERIFY(writeFile(written, copy));

    const QMap<QString, QString> tags = exiftoolTags(written, {QStringLiteral("-EXIF:All"), QStringLiteral("-XMP:All")});
    QCOMPARE(tags.value(QStringLiteral("[IFD0] Orientation")), orientation);
    QCOMPARE(tags.value(QStringLiteral("[XMP-tiff] Orientation")), orientation);
    QCOMPARE(tags.value(QStringLiteral("[ExifIFD] ExifImageWidth")), QString::number(pixelSize.width()));
    QCOMPARE(tags.value(QStringLiteral("[ExifIFD] ExifImageHeight")), QString::number(pixelSize.height()));
    QCOMPARE(tags.value(QStringLiteral("[XMP-exif] ExifImageWidth")), QString::number(pixelSize.width()));
    QCOMPARE(tags.value(QStringLiteral("[XMP-exif] ExifImageHeight")), QString::number(pixelSize.height()));
    QCOMPARE(tags.value(QStringLiteral("[IFD0] XResolution")) + QLatin1Char(' ') + tags.value(QStringLiteral("[IFD0] YResolution")),
             resolution);
    QCOMPARE(tags.value(QStringLiteral("[IFD0] Make")), QStringLiteral("Canon"));
}

QTEST_MAIN(TestSavedMetadata)
#include "tst_savedmetadata.moc"
