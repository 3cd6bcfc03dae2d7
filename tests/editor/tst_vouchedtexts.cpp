// After a mosaic, a crop or a turn a save judges every text it carries by one rule of what looks like binary data
// written as text (base64, hex, ascii85), item by item as the user wrote it: ten one-word keywords, five digiKam
// tags, names with spaces and a long row of few letters stay, read back as exiftool reads them; a picture written
// as base64, hex or ascii85 goes from an EXIF description or user comment, an IPTC caption, an XMP list of short
// items, comments and a PNG's text alike, in a JPEG or a PNG overwritten and in a copy saved as another type, and
// the question before Overwrite names each field that goes as the notice does.

#include "editortesthelpers.h"

#include "editor/savedmetadata.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/platephotos.h"

#include <QFile>
#include <QTransform>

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

// Ascii85 as PostScript and PDF write it: groups of four bytes as five characters from '!' on, 'z' for a group
// of zeros, in lines of 75 characters.
QByteArray ascii85(const QByteArray &bytes)
{
    QByteArray text;
    for (int at = 0; at < bytes.size(); at += 4) {
        const int count = std::min(4, int(bytes.size()) - at);
        quint32 group = 0;
        for (int i = 0; i < 4; ++i)
            group = (group << 8) | (i < count ? uchar(bytes[at + i]) : 0);
        if (group == 0 && count == 4) {
            text += 'z';
            continue;
        }
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = char('!' + group % 85);
            group /= 85;
        }
        text += QByteArray(digits, count + 1);
    }
    QByteArray lines;
    for (int at = 0; at < text.size(); at += 75)
        lines += text.mid(at, 75) + (at + 75 < text.size() ? "\n" : "");
    return lines;
}

QByteArray written(const QByteArray &picture, const QString &encoding)
{
    if (encoding == QLatin1String("base64"))
        return picture.toBase64();
    if (encoding == QLatin1String("hex"))
        return picture.toHex();
    if (encoding == QLatin1String("ascii85"))
        return ascii85(picture);
    return picture;
}

enum class Change { Mosaic, Crop, Turn };

const char *changeName(Change change)
{
    return change == Change::Mosaic ? "mosaic" : change == Change::Crop ? "cropped" : "turned";
}

constexpr QRect kCrop(3, 5, 140, 340);

const QStringList kKeywords = {QStringLiteral("harbour"), QStringLiteral("boats"), QStringLiteral("evening"),
                               QStringLiteral("Bergen"), QStringLiteral("Norway"), QStringLiteral("fishing"),
                               QStringLiteral("sunset"), QStringLiteral("reflections"), QStringLiteral("water"),
                               QStringLiteral("family")};
const QStringList kTags = {QStringLiteral("Places/Norway/Bergen"), QStringLiteral("People/Anna"),
                           QStringLiteral("People/Ben"), QStringLiteral("Events/Fishing/Evening"),
                           QStringLiteral("Objects/Boats/Sailboats")};
const QStringList kNames = {QStringLiteral("Anna Berg"), QStringLiteral("Ben Olsen"), QStringLiteral("Bergen harbour"),
                            QStringLiteral("fishing boats"), QStringLiteral("summer evening"),
                            QStringLiteral("Norway 2023"), QStringLiteral("family trip")};

// A short code repeated: every class of base64, switching at every other character, but six characters of it.
const QByteArray kFewLetters = QByteArray("ab12AB").repeated(50);

} // namespace

class TestVouchedTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedTextStays_data();
    void typedTextStays();
    void codedTextGoes_data();
    void codedTextGoes();

private:
    // The photo (a JPEG, or a PNG when `png`) with the metadata exiftool writes by `arguments`, and `segments`
    // spliced into a JPEG after its JFIF segment (or `chunks` into a PNG); empty when it could not be made.
    QString photo(bool png, const QStringList &arguments, const QByteArray &segments = QByteArray(),
                  const QByteArray &chunks = QByteArray());
    // Edits the photo at `path` with `change`, saves it (over itself, or as `saveAs` when given) and answers the
    // file written; `question`: what the question before Overwrite says, as the notice would say it.
    QString edit(const QString &path, Change change, const QString &saveAs, QString *notice, QString *question);

    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
    QImage m_scene;
};

void TestVouchedTexts::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
    m_scene = scene();
}

void TestVouchedTexts::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestVouchedTexts::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestVouchedTexts::photo(bool png, const QStringList &arguments, const QByteArray &segments,
                                const QByteArray &chunks)
{
    const QString path = m_dir->filePath(png ? QStringLiteral("camera.png") : QStringLiteral("camera.jpg"));
    if (png) {
        if (!metadata_fixtures::savePngWithChunks(m_scene, path, chunks))
            return QString();
    } else if (!writeFile(path, afterJfif(cjpeg(m_dir->path(), m_scene), segments))) {
        return QString();
    }
    if (!arguments.isEmpty()
        && metadata_fixtures::exiftool(QStringList{QStringLiteral("-q"), QStringLiteral("-m"),
                                                   QStringLiteral("-overwrite_original")}
                                       + arguments + QStringList{path})
               .isNull())
        return QString();
    return path;
}

QString TestVouchedTexts::edit(const QString &path, Change change, const QString &saveAs, QString *notice,
                               QString *question)
{
    Editor editor;
    const int turn = change == Change::Turn ? 90 : 0;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image.transformed(QTransform().rotate(turn)),
                 path, turn);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (change == Change::Mosaic) {
        Editor::Element cover = element(Editor::Mosaic, kPlate.topLeft(), kPlate.bottomRight() + QPoint(1, 1),
                                        QColor(240, 30, 40), 6);
        cover.block = kBlock;
        access.elements() << cover;
    } else {
        if (change == Change::Crop)
            access.crop() = kCrop;
        access.elements() << element(Editor::Rectangle, QPoint(20, 40), QPoint(80, 90), QColor(240, 30, 40), 3);
    }
    saved_metadata::Outcome planned;
    planned.losses = editor.overwritePlan();
    *question = saved_metadata::notice(planned);
    const QString target = saveAs.isEmpty() ? path : m_dir->filePath(saveAs);
    if (!(saveAs.isEmpty() ? editor.saveOriginal() : access.saveToPath(target)))
        return QString();
    *notice = editor.saveNotice();
    return target;
}

// Keywords, tags and names as darktable, digiKam or an exporter writes them, in XMP only, and a long row of few
// letters in the descriptions: every one of them stays through a mosaic, a crop and a turn, overwritten, and
// nothing is named.
void TestVouchedTexts::typedTextStays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("png");
    for (const bool png : {false, true}) {
        for (const Change change : {Change::Mosaic, Change::Crop, Change::Turn}) {
            for (const char *kind : {"ten keywords", "five tags"})
                QTest::addRow("%s, %s, %s", kind, changeName(change), png ? "PNG" : "JPEG") << kind << int(change) << png;
        }
    }
    QTest::newRow("names with spaces, mosaic, JPEG") << "names with spaces" << int(Change::Mosaic) << false;
    QTest::newRow("a long row of few letters, cropped, PNG") << "a long row of few letters" << int(Change::Crop) << true;
}

void TestVouchedTexts::typedTextStays()
{
    QFETCH(QString, kind);
    QFETCH(int, change);
    QFETCH(bool, png);
    const QString sep = QStringLiteral(",");
    QStringList arguments{QStringLiteral("-sep"), sep, QStringLiteral("-XMP-dc:Title=Harbour at dusk")};
    // The tag as exiftool reads it back, and what it should read.
    QString tag;
    QByteArray expected;
    if (kind == QLatin1String("ten keywords") || kind == QLatin1String("names with spaces")) {
        const QStringList &words = kind == QLatin1String("ten keywords") ? kKeywords : kNames;
        arguments << QStringLiteral("-XMP-dc:Subject=") + words.join(sep);
        tag = QStringLiteral("-XMP-dc:Subject");
        expected = words.join(sep).toUtf8();
    } else if (kind == QLatin1String("five tags")) {
        arguments << QStringLiteral("-XMP-digiKam:TagsList=") + kTags.join(sep);
        tag = QStringLiteral("-XMP-digiKam:TagsList");
        expected = kTags.join(sep).toUtf8();
    } else {
        const QByteArray letters = QByteArray("harbour").repeated(60);
        arguments << QStringLiteral("-XMP-dc:Description=") + QString::fromLatin1(letters)
                  << QStringLiteral("-EXIF:ImageDescription=") + QString::fromLatin1(kFewLetters);
        tag = QStringLiteral("-XMP-dc:Description");
        expected = letters;
    }
    const QString path = photo(png, arguments);
    QVERIFY(!path.isEmpty());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-sep"), sep, tag, path}), expected);

    QString notice, question;
    QVERIFY(!edit(path, Change(change), QString(), &notice, &question).isEmpty());
    QCOMPARE(notice, QString());
    QCOMPARE(question, QString());
    // Every item as it was, the title too; the file reads whole.
    QStringList read{QStringLiteral("-s3"), QStringLiteral("-sep"), sep, QStringLiteral("-Error"), tag,
                     QStringLiteral("-XMP-dc:Title")};
    expected += "\nHarbour at dusk";
    if (kind == QLatin1String("a long row of few letters")) {
        read << QStringLiteral("-EXIF:ImageDescription");
        expected += '\n' + kFewLetters;
    }
    QCOMPARE(exiftool(read << path), expected);
    QVERIFY(!metadata_fixtures::exiv2({QStringLiteral("-pa"), path}).isNull());
}

// A small picture of the plate written as base64, hex or ascii85 (or stored as bytes) in one text field after
// another: after a mosaic or a crop it goes from the file written (its text and the picture, also as readers
// decode base64), the field reads back empty while the photographer's name stays, and the question before
// Overwrite names the field as the notice does.
void TestVouchedTexts::codedTextGoes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("png");    // the photo is a PNG
    QTest::addColumn<QString>("saveAs"); // the copy's name; empty: overwritten
    QTest::addColumn<QString>("name");   // what the notice names
    struct Field {
        const char *field;
        const char *name;
        bool inPng; // exiftool writes it into a PNG
    };
    const QVector<Field> fields = {
        {"EXIF ImageDescription", "the description", true},
        {"EXIF UserComment", "the user comment", true},
        {"IPTC caption", "the description", false},
    };
    // Each field in each encoding, in each kind of copy, spread over the fields.
    for (const Field &field : fields) {
        QTest::addRow("%s, base64, mosaic, JPEG overwritten", field.field)
            << field.field << "base64" << int(Change::Mosaic) << false << QString() << field.name;
        QTest::addRow("%s, hex, cropped, JPEG overwritten", field.field)
            << field.field << "hex" << int(Change::Crop) << false << QString() << field.name;
        QTest::addRow("%s, ascii85, mosaic, JPEG saved as PNG", field.field)
            << field.field << "ascii85" << int(Change::Mosaic) << false << "copy.png" << field.name;
        if (field.inPng) {
            QTest::addRow("%s, ascii85, cropped, PNG overwritten", field.field)
                << field.field << "ascii85" << int(Change::Crop) << true << QString() << field.name;
            QTest::addRow("%s, hex, mosaic, PNG saved as JPEG", field.field)
                << field.field << "hex" << int(Change::Mosaic) << true << "copy.jpg" << field.name;
        }
    }
    // A dataset of bytes, not text.
    QTest::newRow("IPTC caption, bytes, mosaic, JPEG overwritten")
        << "IPTC caption" << "bytes" << int(Change::Mosaic) << false << QString() << "the description";
    QTest::newRow("IPTC caption, bytes, cropped, JPEG saved as PNG")
        << "IPTC caption" << "bytes" << int(Change::Crop) << false << "copy.png" << "the description";
    // Data split over the short items of a list, or over many comments, each too short to tell.
    QTest::newRow("XMP list of short items, base64, mosaic, JPEG overwritten")
        << "XMP list of short items" << "base64" << int(Change::Mosaic) << false << QString() << "the keywords";
    QTest::newRow("XMP list of short items, hex, turned, PNG overwritten")
        << "XMP list of short items" << "hex" << int(Change::Turn) << true << QString() << "the keywords";
    QTest::newRow("XMP list of short items, ascii85, cropped, JPEG saved as PNG")
        << "XMP list of short items" << "ascii85" << int(Change::Crop) << false << "copy.png" << "the keywords";
    QTest::newRow("XMP property of its own, ascii85, mosaic, JPEG overwritten")
        << "XMP property of its own" << "ascii85" << int(Change::Mosaic) << false << QString()
        << "the XMP field “Snapshot”";
    QTest::newRow("many comments, base64, mosaic, JPEG overwritten")
        << "many comments" << "base64" << int(Change::Mosaic) << false << QString() << "the comment";
    QTest::newRow("many comments, ascii85, cropped, JPEG saved as PNG")
        << "many comments" << "ascii85" << int(Change::Crop) << false << "copy.png" << "the comment";
    QTest::newRow("comment, ascii85, mosaic, JPEG overwritten")
        << "comment" << "ascii85" << int(Change::Mosaic) << false << QString() << "the comment";
    QTest::newRow("PNG text, ascii85, mosaic, PNG overwritten")
        << "PNG text" << "ascii85" << int(Change::Mosaic) << true << QString() << "text “Snapshot”";
}

void TestVouchedTexts::codedTextGoes()
{
    QFETCH(QString, field);
    QFETCH(QString, encoding);
    QFETCH(int, change);
    QFETCH(bool, png);
    QFETCH(QString, saveAs);
    QFETCH(QString, name);
    // A picture of the plate small enough for any of the fields.
    const QByteArray picture = cjpeg(m_dir->path(), m_scene.scaled(48, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                     {QStringLiteral("-quality"), QStringLiteral("40")});
    QVERIFY2(picture.size() > 400 && picture.size() < 900, qPrintable(QString::number(picture.size())));
    const QByteArray text = written(picture, encoding);
    const QString pictureFile = m_dir->filePath(QStringLiteral("picture.bin"));
    QVERIFY(writeFile(pictureFile, text));

    QStringList arguments{QStringLiteral("-EXIF:Artist=Anna Berg")};
    QByteArray segments, chunks;
    QString tag; // as exiftool reads the field back
    if (field == QLatin1String("EXIF ImageDescription")) {
        arguments << QStringLiteral("-EXIF:ImageDescription<=") + pictureFile;
        tag = QStringLiteral("-EXIF:ImageDescription");
    } else if (field == QLatin1String("EXIF UserComment")) {
        arguments << QStringLiteral("-EXIF:UserComment<=") + pictureFile;
        tag = QStringLiteral("-EXIF:UserComment");
    } else if (field == QLatin1String("IPTC caption") && encoding == QLatin1String("bytes")) {
        // exiftool keeps only text in a caption: the IPTC is written byte by byte, in Photoshop's resource.
        const auto dataset = [](quint8 tag, const QByteArray &value) {
            return QByteArray("\x1c\x02", 2) + char(tag) + be16(quint16(value.size())) + value;
        };
        const QByteArray iptc = dataset(0, QByteArray("\0\x04", 2)) + dataset(5, "Pier") + dataset(120, picture);
        QByteArray resource = QByteArray("8BIM") + be16(0x0404) + QByteArray(2, '\0') + be32(quint32(iptc.size())) + iptc;
        if (iptc.size() & 1)
            resource += '\0';
        segments = jpegsegments::segment(0xed, QByteArray("Photoshop 3.0\0", 14) + resource);
        tag = QStringLiteral("-IPTC:Caption-Abstract");
    } else if (field == QLatin1String("IPTC caption")) {
        arguments << QStringLiteral("-IPTC:Caption-Abstract<=") + pictureFile << QStringLiteral("-IPTC:ObjectName=Pier");
        tag = QStringLiteral("-IPTC:Caption-Abstract");
    } else if (field == QLatin1String("XMP list of short items")) {
        // Items of 16 characters, line breaks aside.
        const QByteArray flat = QByteArray(text).replace('\n', QByteArray());
        QStringList items;
        for (int at = 0; at < flat.size(); at += 16)
            items << QString::fromLatin1(flat.mid(at, 16));
        arguments << QStringLiteral("-sep") << QStringLiteral("\x1f")
                  << QStringLiteral("-XMP-dc:Subject=") + items.join(QChar(0x1f));
        tag = QStringLiteral("-XMP-dc:Subject");
    } else if (field == QLatin1String("XMP property of its own")) {
        QByteArray escaped = text;
        escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
        segments = jpegsegments::xmpApp1(
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
            "<rdf:Description rdf:about=\"\" xmlns:acme=\"http://ns.example.com/acme/1.0/\"><acme:Snapshot>"
            + escaped + "</acme:Snapshot></rdf:Description></rdf:RDF></x:xmpmeta>");
    } else if (field == QLatin1String("many comments")) {
        const QByteArray flat = QByteArray(text).replace('\n', QByteArray());
        for (int at = 0; at < flat.size(); at += 48)
            segments += jpegsegments::segment(0xfe, flat.mid(at, 48));
    } else if (field == QLatin1String("comment")) {
        segments = jpegsegments::segment(0xfe, text);
        tag = QStringLiteral("-Comment");
    } else if (field == QLatin1String("PNG text")) {
        chunks = metadata_fixtures::pngChunk("tEXt", QByteArray("Snapshot\0", 9) + text);
    }
    const QString path = photo(png, arguments, segments, chunks);
    QVERIFY(!path.isEmpty());
    // The photo holds the picture as written.
    const QByteArray flat = QByteArray(text).replace('\n', QByteArray());
    QVERIFY(field.startsWith(QLatin1String("XMP")) || readAll(path).contains(flat.left(16)));

    QString notice, question;
    const QString target = edit(path, Change(change), saveAs, &notice, &question);
    QVERIFY(!target.isEmpty());
    const QString expected =
        QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: %1.").arg(name);
    QCOMPARE(notice, expected);
    if (saveAs.isEmpty())
        QCOMPARE(question, expected);

    // Neither the text nor the picture is left, however a reader decodes it.
    const QByteArray bytes = QByteArray(readAll(target)).replace('\n', QByteArray());
    // Of the text in pieces of 33 characters, one may stay: a row of few letters (the same bytes repeated, which
    // show nothing) is text.
    int left = 0;
    for (int at = 0; at + 33 <= flat.size() && encoding != QLatin1String("bytes"); at += 33)
        left += bytes.contains(flat.mid(at, 33)) ? 1 : 0;
    QVERIFY2(left <= 1, qPrintable(QString::number(left)));
    // The picture's coded data (its tables are those of many a JPEG).
    const QByteArray scan = picture.mid(picture.indexOf("\xff\xda"));
    QVERIFY(longestRun(scan, bytes, 64) <= 64);
    // The field reads back empty; the photographer's name (and the IPTC's object name) stays; the file reads whole.
    QStringList read{QStringLiteral("-s"), QStringLiteral("-Error"), QStringLiteral("-EXIF:Artist")};
    if (field.startsWith(QLatin1String("IPTC")))
        read << QStringLiteral("-IPTC:ObjectName");
    if (!tag.isEmpty())
        read << tag;
    const QByteArray expectedRead = QByteArray("Artist                          : Anna Berg")
        + (field.startsWith(QLatin1String("IPTC")) ? "\nObjectName                      : Pier" : "");
    QCOMPARE(exiftool(read << target), expectedRead);
    QVERIFY(!metadata_fixtures::exiv2({QStringLiteral("-pa"), target}).isNull());
    QVERIFY(!QImage(target).isNull());
}

QTEST_MAIN(TestVouchedTexts)
#include "tst_vouchedtexts.moc"
