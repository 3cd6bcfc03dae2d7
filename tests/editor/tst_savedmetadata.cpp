// The photo's metadata in an edited copy, block by block: extended XMP, a damaged block beside intact ones,
// the save's message naming every block that lost anything, and a 16-bit PNG written with 8 bits.

#include "editortesthelpers.h"

#include "app/uilanguage.h"
#include "media/imagedecode.h"
#include "support/cmykprofile.h"
#include "support/fixtureprogram.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/photoshopfixtures.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QTransform>
#include <QtEndian>

using namespace editor_test;
using namespace metadata_fixtures;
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
    void sixteenBitPngSaysEightBits_data();
    void sixteenBitPngSaysEightBits();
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
void TestSavedMetadata::sixteenBitPngSaysEightBits_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("16-bit PNG") << 16;
    QTest::newRow("8-bit PNG") << 8;
}

void TestSavedMetadata::sixteenBitPngSaysEightBits()
{
    QFETCH(int, depth);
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
    QVERIFY(!saveEdited(editor, document, QString(), m_dir->path()).isEmpty());
    QCOMPARE(readAll(document).at(24), char(8));
    QCOMPARE(editor.saveNotice(),
             depth == 16 ? QStringLiteral("Image saved. Colours are stored with 8 bits per channel; the original had 16.")
                         : QString());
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
QString depthPhoto(const QString &folder, const QSize &size = QSize(120, 80))
{
    const QString path = folder + QStringLiteral("/portrait.jpg");
    const QString original = folder + QStringLiteral("/portrait-original.jpg");
    const QString depth = folder + QStringLiteral("/portrait-depth.png");
    if (!photo(size.width(), size.height()).save(path, "JPEG", 95) || !finePattern(400, 300).save(original, "JPEG", 100)
        || !photo(60, 40).convertToFormat(QImage::Format_Grayscale8).save(depth, "PNG"))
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
// chunk, from either kind of photo; the thumbnail, which shows the unedited picture, goes after any edit, and
// the path, drawn over the pixels as they were stored, after a crop. What goes is named.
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
             pathKept ? QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: thumbnail.")
                      : QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: thumbnail "
                                       "and Photoshop paths."));
    tags = photoshopTags(written);
    QCOMPARE(tags.value(QStringLiteral("Keywords")), QStringLiteral("harbour, dusk"));
    QCOMPARE(tags.value(QStringLiteral("Caption-Abstract")), QStringLiteral("Pier at dusk"));
    QVERIFY(!tags.contains(QStringLiteral("PhotoshopThumbnail")));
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
    QCOMPARE(editor.saveNotice(), QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: thumbnail."));
    const QMap<QString, QString> tags = metadataTags(written);
    QCOMPARE(tags.value(QStringLiteral("Iptc.Application2.Keywords")), QStringLiteral("harbour"));
    QCOMPARE(tags.value(QStringLiteral("Iptc.Application2.Caption")), QStringLiteral("Pier at dusk"));
}

// After an edit no copy of the photo as it was stays in the file: the depth photo's unedited picture goes,
// and after a crop its depth map too; the save names them.
void TestSavedMetadata::editLeavesNoUneditedPicture_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("depthKept");
    QTest::addColumn<QString>("notice");
    QTest::newRow("mosaic, overwrite") << int(Change::Mosaic) << QString() << true
                                       << QStringLiteral("Image saved. Left out, as it no longer matches the edited "
                                                         "picture: unedited picture.");
    QTest::newRow("crop, overwrite") << int(Change::Crop) << QString() << false
                                     << QStringLiteral("Image saved. Left out, as it no longer matches the edited "
                                                       "picture: unedited picture and depth map.");
    QTest::newRow("mosaic, save as PNG") << int(Change::Mosaic) << QStringLiteral("portrait-edited.png") << true
                                         << QStringLiteral("Image saved. Left out, as it no longer matches the edited "
                                                           "picture: unedited picture.");
}

void TestSavedMetadata::editLeavesNoUneditedPicture()
{
    QFETCH(int, change);
    QFETCH(QString, target);
    QFETCH(bool, depthKept);
    QFETCH(QString, notice);
    const QString document = depthPhoto(m_dir->path());
    QVERIFY(!document.isEmpty());
    QVERIFY(!extensionSegments(readAll(document)).isEmpty());
    QMap<QString, QString> tags = depthTags(document);
    QVERIFY(tags.contains(QStringLiteral("ImageData")));
    QVERIFY(tags.contains(QStringLiteral("DepthImage")));
    const QString depthMap = tags.value(QStringLiteral("DepthImage"));

    Editor editor;
    const QString written = saveChanged(editor, document, Change(change), target, m_dir->path());
    QVERIFY(!written.isEmpty());
    QCOMPARE(editor.saveNotice(), notice);
    tags = depthTags(written);
    QCOMPARE(tags.value(QStringLiteral("Title")), QStringLiteral("Portrait"));
    QVERIFY(!tags.contains(QStringLiteral("ImageData")));
    QVERIFY(!tags.contains(QStringLiteral("ImageMimeType")));
    QCOMPARE(tags.value(QStringLiteral("DepthImage")), depthKept ? depthMap : QString());
    QCOMPARE(tags.contains(QStringLiteral("Far")), depthKept);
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

// Every notice says what happened: a CMYK photo becomes RGB without its profile, a 16-bit TIFF 8 bits, a TIFF
// is given no metadata by the editor (which the file type could hold), and an extension that is not in the file
// costs nothing.
void TestSavedMetadata::noticesSayWhatHappened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice");
    QTest::newRow("CMYK JPEG") << QStringLiteral("cmyk")
                               << QStringLiteral("Image saved. Colours are stored as RGB, without the original's CMYK "
                                                 "colour profile.");
    QTest::newRow("16-bit TIFF") << QStringLiteral("deep-tiff")
                                 << QStringLiteral("Image saved. Colours are stored with 8 bits per channel; the "
                                                   "original had 16.");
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
    const QString written = saveChanged(editor, document, Change::Rectangle, QString(), m_dir->path());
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
// turned a quarter): the paths and the depth map drawn over the stored pixels are left out and named, as after
// a crop, and so are the thumbnail and the unedited picture.
void TestSavedMetadata::turnsLeaveOutWhatNoLongerLinesUp_data()
{
    QTest::addColumn<bool>("depth");      // a depth photo; else a Photoshop one
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("leftOut");
    const QString photoshop = QStringLiteral("thumbnail and Photoshop paths");
    const QString depth = QStringLiteral("unedited picture and depth map");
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
    const QString document = depth ? depthPhoto(m_dir->path(), size) : photoshopPhoto(m_dir->path(), QByteArray(), size);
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
        QVERIFY(!tags.contains(QStringLiteral("DepthImage")));
    } else {
        const QMap<QString, QString> tags = photoshopTags(written);
        QCOMPARE(tags.value(QStringLiteral("Keywords")), QStringLiteral("harbour, dusk"));
        QVERIFY(!tags.contains(QStringLiteral("PhotoshopThumbnail")));
        QVERIFY(!tags.contains(QStringLiteral("ClippingPathName")));
        QVERIFY(!readAll(written).contains("Pier outline"));
    }
}

QTEST_MAIN(TestSavedMetadata)
#include "tst_savedmetadata.moc"
