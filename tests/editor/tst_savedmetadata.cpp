// The photo's metadata in an edited copy, block by block: extended XMP, a damaged block beside intact ones,
// the save's message naming every block that lost anything, and a 16-bit PNG written with 8 bits.

#include "editortesthelpers.h"

#include "media/imagedecode.h"
#include "support/fixtureprogram.h"
#include "support/metadatafixtures.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QMap>
#include <QProcess>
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
// names the XMP as damaged.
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
    QCOMPARE(editor.saveNotice(), QStringLiteral("Image saved. Not kept, as it is damaged: XMP."));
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

QTEST_MAIN(TestSavedMetadata)
#include "tst_savedmetadata.moc"
