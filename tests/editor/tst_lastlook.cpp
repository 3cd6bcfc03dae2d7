// The last look after a mosaic or a crop searches the file written only for what went as it holds a picture (as
// the picture's coding stands in a text and as it decodes) or is of a kind the save does not know, never for the
// text typed around it: a photo whose caption of some 1,900 characters with a maps link is kept in step in the
// EXIF, the IPTC and the XMP, and also written before a picture in a user comment that goes, keeps every caption,
// keyword, title, rating and region byte for byte, in a JPEG and a PNG, and nothing but the user comment is named.
// What the save keeps it keeps whole: a kept field that holds a run of a picture that went elsewhere (an XMP
// keyword, an IPTC keyword, a region, an EXIF description) goes as the field or the item it is, the other items
// stay, and the question before Overwrite names it as the notice does. In the file itself the look takes such an
// XMP property or item out of its packet (also out of a JPEG's extended XMP, and in attribute form), or a PNG's
// text chunk out of the PNG, and writes nothing it keeps over into something else; what it does write over, of a
// kind the save does not know, is named for what it was.

#include "editortesthelpers.h"

#include "editor/savedmetadata.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/platephotos.h"

#include <QFile>
#include <QPainter>

using namespace editor_test;
using namespace plate_photos;
using Editor = ImageEditorWidget;
using metadata_fixtures::readAll;
using motionfixtures::writeFile;

namespace {

QByteArray exiftool(const QStringList &arguments)
{
    return metadata_fixtures::exiftool(arguments).trimmed();
}

enum class Change { Mosaic, Crop };

const char *changeName(Change change)
{
    return change == Change::Mosaic ? "mosaic" : "cropped";
}

// Where a crop leaves the plate out; the regions lie inside it.
constexpr QRect kCrop(3, 5, 140, 340);

// A caption as a photographer types it, with a link to the place on a map: some 1,900 characters, no line breaks.
QByteArray typedCaption()
{
    const QStringList sentences = {
        QStringLiteral("Evening at the old harbour of Bergen, seen from the steps of the fish market."),
        QStringLiteral("The last boats of the day come in one by one while the light fades behind the hills."),
        QStringLiteral("Anna waits on the pier with her camera; Ben is still out on the water with his father."),
        QStringLiteral("We walked along Bryggen after dinner, past the wooden houses that lean against each other."),
        QStringLiteral("The red and yellow fronts were almost black by the time we reached the end of the row."),
        QStringLiteral("A ferry from Stavanger turned in the harbour basin and its wake rocked the small boats."),
        QStringLiteral("Gulls everywhere, of course, and the smell of tar, salt and fried fish from the stalls."),
        QStringLiteral("Shot handheld at 1/60 s, f/2.8, ISO 1600; the plate of the van on the left is blurred."),
        QStringLiteral("Where we stood: https://www.google.com/maps/place/Bryggen,+5003+Bergen,+Norway/"
                       "@60.3975867,5.3220512,17z/data=!3m1!4b1!4m6!3m5!1s0x463cfc1e9a3e5b0f:0x9c4d8a0b1f2e3d4c"
                       "!8m2!3d60.3975867!4d5.3246261!16zL20vMDFwNmQ0?entry=ttu"),
        QStringLiteral("The fish market opens at seven in the morning; come early if you want to see the catch."),
        QStringLiteral("Later that night it started to rain, as it does in Bergen on most days of the year."),
        QStringLiteral("We took the funicular up Mount Floyen the next morning and saw the whole harbour below."),
        QStringLiteral("From up there the boats looked like toys, and the wooden houses like a row of matches."),
        QStringLiteral("Printed for the family album, second copy for Anna's grandmother in Trondheim."),
        QStringLiteral("Please ask before using this picture anywhere else; the people in it are our friends."),
        QStringLiteral("Thanks to Ben's father for the ride back across the harbour in his little wooden boat."),
        QStringLiteral("Next year we want to come back in June, when the nights are light until midnight."),
        QStringLiteral("Camera settings, lens and the exact place are in the metadata of this file as well."),
        QStringLiteral("Keywords: harbour, boats, evening, Bergen, Norway, fishing, family, travel, summer."),
        QStringLiteral("The old warehouses along the quay now hold shops, small museums and a few restaurants."),
        QStringLiteral("Scanned from the print in 2024 and retouched a little; the colours are as we remember."),
    };
    return sentences.join(QLatin1Char(' ')).toUtf8();
}

// The tags every kept field is read back from, as exiftool reads them; the regions' places only when the picture
// keeps its geometry.
QStringList keptTags(bool geometryKept)
{
    QStringList tags{QStringLiteral("-EXIF:ImageDescription"), QStringLiteral("-IPTC:Caption-Abstract"),
                     QStringLiteral("-XMP-dc:Description"),    QStringLiteral("-XMP-dc:Subject"),
                     QStringLiteral("-IPTC:Keywords"),         QStringLiteral("-XMP-dc:Title"),
                     QStringLiteral("-IPTC:ObjectName"),       QStringLiteral("-XMP-xmp:Rating"),
                     QStringLiteral("-XMP-mwg-rs:RegionName"), QStringLiteral("-XMP-mwg-rs:RegionType"),
                     QStringLiteral("-XMP-mwg-rs:RegionDescription")};
    if (geometryKept)
        tags << QStringLiteral("-XMP-mwg-rs:RegionAreaX") << QStringLiteral("-XMP-mwg-rs:RegionAreaY")
             << QStringLiteral("-XMP-mwg-rs:RegionAreaW") << QStringLiteral("-XMP-mwg-rs:RegionAreaH");
    return tags;
}

QByteArray readTags(const QString &path, const QStringList &tags)
{
    return exiftool(QStringList{QStringLiteral("-s"), QStringLiteral("-sep"), QStringLiteral("|")} + tags
                    << path);
}

// Two faces a photo manager marked, both inside the crop; `description`: the first one's description.
QString regions(const QString &description)
{
    return QStringLiteral("-XMP-mwg-rs:RegionInfo={AppliedToDimensions={W=480,H=352,Unit=pixel},RegionList=["
                          "{Area={X=0.15,Y=0.5,W=0.08,H=0.1,Unit=normalized},Name=Anna,Type=Face%1},"
                          "{Area={X=0.2,Y=0.3,W=0.06,H=0.08,Unit=normalized},Name=Ben,Type=Face}]}")
        .arg(description.isEmpty() ? QString() : QStringLiteral(",Description=") + description);
}

} // namespace

class TestLastLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedTextStaysWhole_data();
    void typedTextStaysWhole();
    void keptFieldWithARunGoes_data();
    void keptFieldWithARunGoes();
    void lookTakesOutTheField_data();
    void lookTakesOutTheField();
    void lookNamesWhatItWritesOver_data();
    void lookNamesWhatItWritesOver();

private:
    // The photo (a JPEG, or a PNG) with the metadata exiftool writes by `arguments`; empty when it could not be
    // made.
    QString photo(bool png, const QStringList &arguments, const QString &name = QString());
    // Edits the photo at `path` with `change` and overwrites it; `question`: what the question before Overwrite
    // says, as the notice would say it. False when the save failed.
    bool edit(const QString &path, Change change, QString *notice, QString *question);
    // A small picture of the plate.
    QByteArray picture();
    // 120 characters of the base64 of `jpeg` from the middle of its coded data: no header, no tables (which many a
    // picture shares), and no picture on their own.
    static QByteArray pieceOf(const QByteArray &jpeg);
    QString textFile(const QString &name, const QByteArray &text);

    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
    QImage m_scene;
};

void TestLastLook::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
    m_scene = scene();
}

void TestLastLook::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestLastLook::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestLastLook::photo(bool png, const QStringList &arguments, const QString &name)
{
    const QString path =
        m_dir->filePath(!name.isEmpty() ? name : png ? QStringLiteral("camera.png") : QStringLiteral("camera.jpg"));
    if (png ? !m_scene.save(path, "PNG") : !writeFile(path, cjpeg(m_dir->path(), m_scene)))
        return QString();
    if (metadata_fixtures::exiftool(QStringList{QStringLiteral("-q"), QStringLiteral("-m"),
                                                QStringLiteral("-overwrite_original")}
                                    + arguments + QStringList{path})
            .isNull())
        return QString();
    return path;
}

bool TestLastLook::edit(const QString &path, Change change, QString *notice, QString *question)
{
    Editor editor;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image, path, 0);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (change == Change::Mosaic) {
        Editor::Element cover = element(Editor::Mosaic, kPlate.topLeft(), kPlate.bottomRight() + QPoint(1, 1),
                                        QColor(240, 30, 40), 6);
        cover.block = kBlock;
        access.elements() << cover;
    } else {
        access.crop() = kCrop;
        access.elements() << element(Editor::Rectangle, QPoint(20, 40), QPoint(80, 90), QColor(240, 30, 40), 3);
    }
    saved_metadata::Outcome planned;
    planned.losses = editor.overwritePlan();
    *question = saved_metadata::notice(planned);
    if (!editor.saveOriginal())
        return false;
    *notice = editor.saveNotice();
    return true;
}

QByteArray TestLastLook::picture()
{
    return cjpeg(m_dir->path(), m_scene.scaled(96, 72, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                 {QStringLiteral("-quality"), QStringLiteral("60")});
}

QByteArray TestLastLook::pieceOf(const QByteArray &jpeg)
{
    const int scan = jpeg.indexOf("\xff\xda");
    return jpeg.toBase64().mid((scan + (jpeg.size() - scan) / 2) / 3 * 4, 120);
}

QString TestLastLook::textFile(const QString &name, const QByteArray &text)
{
    const QString path = m_dir->filePath(name);
    return writeFile(path, text) ? path : QString();
}

// The caption kept in step in the EXIF, the IPTC and the XMP, and the same caption before a picture written as
// base64 in the user comment, which goes: every kept field reads back as it was, and only the user comment is
// named, before Overwrite as after.
void TestLastLook::typedTextStaysWhole_data()
{
    QTest::addColumn<bool>("png");
    QTest::addColumn<int>("change");
    for (const bool png : {false, true}) {
        for (const Change change : {Change::Mosaic, Change::Crop})
            QTest::addRow("%s, %s", png ? "PNG" : "JPEG", changeName(change)) << png << int(change);
    }
}

void TestLastLook::typedTextStaysWhole()
{
    QFETCH(bool, png);
    QFETCH(int, change);
    const QByteArray caption = typedCaption();
    QVERIFY2(caption.size() > 1800 && caption.size() <= 2000, qPrintable(QString::number(caption.size())));
    const QByteArray planted = picture();
    const QString captionFile = textFile(QStringLiteral("caption.txt"), caption);
    const QString noteFile = textFile(QStringLiteral("note.txt"), caption + '\n' + planted.toBase64());
    const QStringList arguments{
        QStringLiteral("-sep"), QStringLiteral("|"),
        QStringLiteral("-EXIF:ImageDescription<=") + captionFile,
        QStringLiteral("-IPTC:Caption-Abstract<=") + captionFile,
        QStringLiteral("-XMP-dc:Description<=") + captionFile,
        QStringLiteral("-EXIF:UserComment<=") + noteFile,
        QStringLiteral("-XMP-dc:Subject=harbour|boats|evening|Bergen"),
        QStringLiteral("-IPTC:Keywords=harbour|boats|evening|Bergen"),
        QStringLiteral("-XMP-dc:Title=Harbour at dusk"), QStringLiteral("-IPTC:ObjectName=Harbour at dusk"),
        QStringLiteral("-XMP-xmp:Rating=4"), regions(QString())};
    const QString path = photo(png, arguments);
    QVERIFY(!path.isEmpty());
    const QStringList tags = keptTags(Change(change) == Change::Mosaic);
    const QByteArray before = readTags(path, tags);
    // Every caption as typed, in each carrier the file type takes.
    QCOMPARE(before.count(caption), 3);
    QVERIFY(exiftool({QStringLiteral("-s3"), QStringLiteral("-EXIF:UserComment"), path}).endsWith(planted.toBase64()));

    QString notice, question;
    QVERIFY(edit(path, Change(change), &notice, &question));
    const QString expected = QStringLiteral("Image saved. Left out, as it held a picture: the user comment.");
    QCOMPARE(notice, expected);
    QCOMPARE(question, expected);
    // Byte for byte: no letter made an "A", no zero bytes, no field gone.
    QCOMPARE(readTags(path, tags), before);
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Error"), QStringLiteral("-Warning"),
                       QStringLiteral("-EXIF:UserComment"), path}),
             QByteArray());
    // The picture went, however a reader decodes it.
    const QByteArray scan = planted.mid(planted.indexOf("\xff\xda"));
    QVERIFY(longestRun(scan, readableBytes(path), 64) <= 64);
}

// A field the save keeps that holds a piece of a picture that went from the user comment (its base64, from the
// middle, which alone holds no picture): only that field, or that item of its list, goes; the rest stays, and the
// question before Overwrite names it as the notice does.
void TestLastLook::keptFieldWithARunGoes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("png");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("name"); // what the notice names of it
    QTest::addColumn<QString>("tag");  // as exiftool reads what stays
    QTest::addColumn<QByteArray>("stays");
    const QByteArray keywords = "harbour|boats|evening";
    for (const bool png : {false, true}) {
        for (const Change change : {Change::Mosaic, Change::Crop}) {
            QTest::addRow("XMP keyword, %s, %s", png ? "PNG" : "JPEG", changeName(change))
                << "XMP keyword" << png << int(change) << "the keywords" << "-XMP-dc:Subject" << keywords;
        }
    }
    QTest::newRow("IPTC keyword, JPEG, mosaic")
        << "IPTC keyword" << false << int(Change::Mosaic) << "the keywords" << "-IPTC:Keywords" << keywords;
    QTest::newRow("region's description, JPEG, mosaic")
        << "region" << false << int(Change::Mosaic) << "the XMP field “Regions”" << "-XMP-mwg-rs:RegionName"
        << QByteArray("Ben");
    QTest::newRow("region's description, PNG, cropped")
        << "region" << true << int(Change::Crop) << "the XMP field “Regions”" << "-XMP-mwg-rs:RegionName"
        << QByteArray("Ben");
    QTest::newRow("EXIF description, JPEG, cropped")
        << "EXIF description" << false << int(Change::Crop) << "the description" << "-EXIF:Artist"
        << QByteArray("Anna Berg");
}

void TestLastLook::keptFieldWithARunGoes()
{
    QFETCH(QString, field);
    QFETCH(bool, png);
    QFETCH(int, change);
    QFETCH(QString, name);
    QFETCH(QString, tag);
    QFETCH(QByteArray, stays);
    const QByteArray jpeg = picture();
    const QByteArray coded = jpeg.toBase64();
    const QByteArray piece = pieceOf(jpeg);
    QVERIFY(jpeg.size() - jpeg.indexOf("\xff\xda") > 400);
    QStringList arguments{QStringLiteral("-sep"), QStringLiteral("|"),
                          QStringLiteral("-EXIF:UserComment<=") + textFile(QStringLiteral("note.txt"), coded),
                          QStringLiteral("-EXIF:Artist=Anna Berg"), QStringLiteral("-XMP-dc:Title=Harbour at dusk"),
                          QStringLiteral("-XMP-dc:Description=Pier at dusk")};
    const QString keywords = QStringLiteral("=harbour|boats|%1|evening").arg(QString::fromLatin1(piece));
    if (field == QLatin1String("XMP keyword"))
        arguments << QStringLiteral("-XMP-dc:Subject") + keywords;
    else if (field == QLatin1String("IPTC keyword"))
        arguments << QStringLiteral("-IPTC:Keywords") + keywords;
    else if (field == QLatin1String("region"))
        arguments << regions(QString::fromLatin1(piece));
    else
        arguments << QStringLiteral("-EXIF:ImageDescription=Pier, ") + QString::fromLatin1(piece);
    const QString path = photo(png, arguments);
    QVERIFY(!path.isEmpty());
    QVERIFY(readAll(path).contains(piece));
    const QStringList read{tag, QStringLiteral("-XMP-dc:Title"), QStringLiteral("-XMP-dc:Description")};

    QString notice, question;
    QVERIFY(edit(path, Change(change), &notice, &question));
    const QString expected =
        QStringLiteral("Image saved. Left out, as it held a picture: %1 and the user comment.").arg(name);
    QCOMPARE(notice, expected);
    QCOMPARE(question, expected);
    QVERIFY(!readAll(path).contains(piece.left(65)));
    QCOMPARE(exiftool(QStringList{QStringLiteral("-s3"), QStringLiteral("-sep"), QStringLiteral("|")} + read << path),
             stays + "\nHarbour at dusk\nPier at dusk");
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-Error"), QStringLiteral("-Warning"), path}),
             QByteArray());
}

// A file written with a kept field that still holds a piece of a picture that went, as if a rule had let it pass:
// the last look takes the XMP property or item out of its packet (blanked in place in a JPEG, also in its extended
// XMP, whose MD5 then names it anew; the chunk written anew in a PNG), a PNG's text chunk out of the PNG, and names
// each as the field it is; the other items and properties read as they were, and no bytes are written over.
void TestLastLook::lookTakesOutTheField_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("png");
    QTest::addColumn<QString>("field"); // as Losses::fields names it
    QTest::addColumn<QString>("tag");   // as exiftool reads what stays
    QTest::addColumn<QByteArray>("stays");
    QTest::newRow("keyword in the XMP, JPEG")
        << "keyword" << false << "Xmp.dc.subject" << "-XMP-dc:Subject" << QByteArray("harbour|boats|evening");
    QTest::newRow("keyword in the extended XMP, JPEG")
        << "many keywords" << false << "Xmp.dc.subject" << "-XMP-dc:Subject" << QByteArray();
    QTest::newRow("property in attribute form, JPEG")
        << "attribute" << false << "Xmp.xmp.Label" << "-XMP-xmp:Rating" << QByteArray("4");
    QTest::newRow("keyword in the XMP, PNG")
        << "keyword" << true << "Xmp.dc.subject" << "-XMP-dc:Subject" << QByteArray("harbour|boats|evening");
    QTest::newRow("text chunk, PNG") << "text" << true << "Text:Comment" << "-XMP-dc:Subject"
                                     << QByteArray("harbour|boats|evening");
}

void TestLastLook::lookTakesOutTheField()
{
    QFETCH(QString, kind);
    QFETCH(bool, png);
    QFETCH(QString, field);
    QFETCH(QString, tag);
    QFETCH(QByteArray, stays);
    const QByteArray jpeg = picture();
    const QByteArray coded = jpeg.toBase64();
    const QByteArray piece = pieceOf(jpeg);
    // The original: the picture in its user comment, which goes.
    QStringList arguments{QStringLiteral("-sep"), QStringLiteral("|"),
                          QStringLiteral("-EXIF:UserComment<=") + textFile(QStringLiteral("note.txt"), coded),
                          QStringLiteral("-XMP-dc:Title=Harbour at dusk"), QStringLiteral("-XMP-xmp:Rating=4")};
    QStringList many;
    if (kind == QLatin1String("keyword") || kind == QLatin1String("text")) {
        arguments << QStringLiteral("-XMP-dc:Subject=harbour|boats|")
                + (kind == QLatin1String("keyword") ? QString::fromLatin1(piece) + QLatin1Char('|') : QString())
                + QStringLiteral("evening");
    } else if (kind == QLatin1String("many keywords")) {
        // More than one segment holds: the keywords go to the extension.
        for (int n = 1; n <= 3000; ++n)
            many << QStringLiteral("keyword %1").arg(n, 4, 10, QLatin1Char('0'));
        many.insert(1500, QString::fromLatin1(piece));
        arguments << QStringLiteral("-XMP-dc:Subject=") + many.join(QLatin1Char('|'));
        many.removeAt(1500);
        stays = many.join(QLatin1Char('|')).toUtf8();
    }
    if (kind == QLatin1String("text"))
        arguments << QStringLiteral("-PNG:Comment=Pier, ") + QString::fromLatin1(piece);
    const QString source = photo(png, arguments);
    QVERIFY(!source.isEmpty());
    // The file written: the same, but for the user comment that went, and what a rule let pass.
    const QString writtenPath = m_dir->filePath(png ? QStringLiteral("written.png") : QStringLiteral("written.jpg"));
    QVERIFY(QFile::copy(source, writtenPath));
    QVERIFY(!metadata_fixtures::exiftool({QStringLiteral("-q"), QStringLiteral("-m"),
                                          QStringLiteral("-overwrite_original"), QStringLiteral("-EXIF:UserComment="),
                                          writtenPath})
                 .isNull());
    QByteArray written = readAll(writtenPath);
    if (kind == QLatin1String("attribute")) {
        // As the metadata library writes a simple property: an attribute of the description.
        written = afterJfif(cjpeg(m_dir->path(), m_scene),
                            jpegsegments::xmpApp1("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                                  "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                                  "<rdf:Description rdf:about=\"\" "
                                                  "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Label=\"Pier, "
                                                  + piece
                                                  + "\" xmp:Rating=\"4\" "
                                                    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                                                  "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour at dusk"
                                                  "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>"
                                                  "</x:xmpmeta>"));
    }
    QVERIFY(written.contains(piece) || kind == QLatin1String("text"));
    QVERIFY(!written.contains(coded.left(200)));
    QStringList read{QStringLiteral("-m"), QStringLiteral("-s3"), QStringLiteral("-sep"), QStringLiteral("|"), tag,
                     QStringLiteral("-XMP-dc:Title")};

    QByteArray after = written;
    QStringList fields;
    const saved_metadata::Removals removed = saved_metadata::hideCarried(saved_metadata::read(source), &after, &fields);
    QCOMPARE(fields, QStringList{field});
    QCOMPARE(int(removed), 0);
    QVERIFY(!after.contains(piece.left(65)));
    if (!png)
        QCOMPARE(after.size(), written.size());
    QVERIFY(!after.contains(QByteArray(65, 'A')));
    QVERIFY(writeFile(writtenPath, after));
    QCOMPARE(exiftool(read << writtenPath), stays + "\nHarbour at dusk");
    QCOMPARE(exiftool({QStringLiteral("-m"), QStringLiteral("-s3"), QStringLiteral("-Error"),
                       QStringLiteral("-Warning"), writtenPath}),
             QByteArray());
    QVERIFY(!metadata_fixtures::exiv2({QStringLiteral("-pa"), writtenPath}).isNull());
}

// What the look writes over in place, of a kind the save does not know, is named as the save names it when it
// leaves it out: a maker's segment that holds a picture or other data, the data after the picture, a picture
// after the photo as another copy of the picture.
void TestLastLook::lookNamesWhatItWritesOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("named"); // saved_metadata::Removals
    QTest::newRow("picture in a maker's segment") << "picture in a segment" << int(saved_metadata::MakerPicture);
    QTest::newRow("data in a maker's segment") << "data in a segment" << int(saved_metadata::MakerData);
    QTest::newRow("data after the picture") << "data after the picture" << int(saved_metadata::TrailingData);
    QTest::newRow("picture after the picture") << "picture after the picture" << int(saved_metadata::UnmadePicture);
}

void TestLastLook::lookNamesWhatItWritesOver()
{
    QFETCH(QString, kind);
    QFETCH(int, named);
    const QByteArray primary = cjpeg(m_dir->path(), m_scene);
    QImage covered = m_scene;
    QPainter(&covered).fillRect(kPlate, Qt::darkGray);
    const QByteArray recoded = cjpeg(m_dir->path(), covered);
    // Bytes that are no picture: a maker's measurements, as numbers.
    QByteArray data;
    for (int i = 0; i < 1500; ++i)
        data += char((i * 37 + i / 7) & 0xff);
    const QByteArray planted = kind.startsWith(QLatin1String("picture")) ? picture() : data;
    QByteArray source, written;
    if (kind.endsWith(QLatin1String("segment"))) {
        const QByteArray segment = jpegsegments::segment(0xe9, planted);
        source = afterJfif(primary, segment);
        written = afterJfif(recoded, segment);
    } else {
        source = primary + planted;
        written = recoded + planted;
    }
    QByteArray after = written;
    QStringList fields;
    const saved_metadata::Removals removed = saved_metadata::hideCarried(saved_metadata::read(source), &after, &fields);
    QCOMPARE(int(removed), named);
    QCOMPARE(fields, QStringList());
    QCOMPARE(after.size(), written.size());
    // A picture's coded data; its tables are those of many a picture.
    QVERIFY(longestRun(planted.mid(planted.indexOf("\xff\xda")), after, 64) <= 64);
}

QTEST_MAIN(TestLastLook)
#include "tst_lastlook.moc"
