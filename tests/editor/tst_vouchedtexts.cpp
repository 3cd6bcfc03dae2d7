// After a mosaic, a crop or a turn a save carries every text byte for byte unless it holds a picture, found by
// decoding, never by how the text looks: ten one-word keywords, five digiKam tags, names with spaces, a long row of
// few letters, a 2,000-character caption that quotes a SHA-512 checksum, a booking link, keywords of cameras,
// lenses, aircraft and film with a keyword of base64 among them, Photoshop's document IDs, Windows text in a JPEG
// comment and an IPTC caption, a copyright split by a zero byte and a share link's token stay, read back as exiftool
// reads them and as stored. A picture written as base64 (also with a blank every four characters), hex (also with a
// blank between bytes), ascii85, compressed before, or stored as bytes goes from an EXIF description or user
// comment, an IPTC caption, an XMP property, comments and a PNG's text alike, in a JPEG or a PNG overwritten and in
// a copy saved as another type; of a list only the items its bytes came from go, whole or split over items; a
// picture split over eight small segments or Photoshop resources goes with them. The notice names each field that
// went for the picture it held, and the question before Overwrite names the same.

#include "editortesthelpers.h"

#include "editor/savedmetadata.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/codedbytes.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/platephotos.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

QByteArray written(const QByteArray &picture, const QString &encoding)
{
    if (encoding == QLatin1String("base64"))
        return picture.toBase64();
    if (encoding == QLatin1String("base64 in fours")) {
        const QByteArray text = picture.toBase64();
        QByteArray fours;
        for (int at = 0; at < text.size(); at += 4)
            fours += (at ? " " : "") + text.mid(at, 4);
        return fours;
    }
    if (encoding == QLatin1String("zlib in base64"))
        return coded_bytes::compressed(picture, false).toBase64();
    if (encoding == QLatin1String("gzip in base64"))
        return coded_bytes::compressed(picture, true).toBase64();
    if (encoding == QLatin1String("hex"))
        return picture.toHex();
    if (encoding == QLatin1String("spaced hex"))
        return picture.toHex(' ');
    if (encoding == QLatin1String("ascii85"))
        return coded_bytes::ascii85(picture, false);
    return picture;
}

enum class Change { Mosaic, Crop, Turn, Rectangle };

const char *changeName(Change change)
{
    return change == Change::Mosaic ? "mosaic"
        : change == Change::Crop    ? "cropped"
        : change == Change::Turn    ? "turned"
                                    : "rectangle";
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

// A caption of about 2,000 characters that quotes the SHA-512 checksum of the original file, with quotation marks
// and a dash as Windows writes them, and a place name out of ASCII.
QString checksumCaption()
{
    QString caption = QStringLiteral("\u201cHarbour at dusk\u201d \u2013 Bergen. Shot on a D850 with the EF24-70 at "
                                     "f/8. The original file's SHA-512 checksum, for the archive: ")
        + QString::fromLatin1(QCryptographicHash::hash("harbour at dusk", QCryptographicHash::Sha512).toHex()) + ". ";
    while (caption.size() < 1900)
        caption += QStringLiteral("Boats come in from the fjord as the light goes; the fish market closes and the "
                                  "gulls settle on the old wharf, while a ferry leaves for \u00c5lesund. ");
    return caption;
}

// A hotel booking link with a query string, as a traveller pastes it.
const QString kBookingLink = QStringLiteral(
    "https://www.booking.example.com/hotel/no/bryggen-harbour.en-gb.html?aid=304142&label=gen173nr-1FCAEoggI46AdIM1gEa"
    "LsBiAEBmAExuAEXyAEM2AEB6AEB-AECiAIBqAIDuAKi8JKnBsACAdICJGE4ZmM2YjEwLTM0ZWQtNGI2Yy04&sid=7b4e9f1c2a3d5e6f708192a3"
    "b4c5d6e7&checkin=2023-06-14&checkout=2023-06-17&group_adults=2&no_rooms=1&srpvid=5a1b2c3d4e5f6071#hotelTmpl");
// A share link with a token of 70 characters.
const QString kShareLink = QStringLiteral(
    "https://photos.example.com/share/AF1QipN7x_Zq3VbT0kLmW9rYc2HsUe5gJd8aPo4iBvXn6wEtRf1yMh-Ku3SlDzCq0jGbNxOp7Ve2"
    "?key=bW9kZXJuX2hhcmJvdXI");
// Keywords of cameras, lenses, aircraft and film, places and a phrase, and a keyword of 100 characters of base64
// that holds no picture.
QStringList cameraKeywords()
{
    QByteArray bytes;
    for (int i = 0; i < 75; ++i)
        bytes += char((i * 97 + 13) % 251);
    return {QStringLiteral("D850"), QStringLiteral("EF24-70"), QStringLiteral("A380"), QStringLiteral("Route66"),
            QStringLiteral("Day3"), QStringLiteral("Apollo11"), QStringLiteral("Portra400"), QStringLiteral("Bergen"),
            QStringLiteral("\u00c5lesund"), QStringLiteral("harbour at dusk"), QString::fromLatin1(bytes.toBase64())};
}
// Photoshop's document IDs of the files a document was made from.
const QStringList kAncestors = {QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F9"),
                                QStringLiteral("5D41402ABC4B2A76B9719D911017C592"),
                                QStringLiteral("9F8E7D6C5B4A39281706F5E4D3C2B1A0")};
// A comment as a Windows program writes it: quotation marks and a dash of its code page.
const QByteArray kWindowsComment("\x93Harbour at dusk\x94 \x96 Bergen, June 2023");

// exiftool's reading of `tags` in each of `paths`, in one run, without the file's name.
QVector<QJsonObject> readBack(const QStringList &tags, const QStringList &paths)
{
    const QStringList arguments = QStringList{QStringLiteral("-json"), QStringLiteral("-G1")} + tags + paths;
    const QJsonArray files = QJsonDocument::fromJson(metadata_fixtures::exiftool(arguments)).array();
    QVector<QJsonObject> read;
    for (const QJsonValue &file : files) {
        QJsonObject tagsRead = file.toObject();
        tagsRead.remove(QStringLiteral("SourceFile"));
        read.append(tagsRead);
    }
    return read;
}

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
    void writtenTextStays_data();
    void writtenTextStays();
    void pictureItemsGo_data();
    void pictureItemsGo();
    void smallPartsHoldingAPictureGo_data();
    void smallPartsHoldingAPictureGo();

private:
    // The photo (a JPEG, or a PNG when `png`) with the metadata exiftool writes by `arguments`, and `segments`
    // spliced into a JPEG after its JFIF segment (or `chunks` into a PNG); empty when it could not be made.
    QString photo(bool png, const QStringList &arguments, const QByteArray &segments = QByteArray(),
                  const QByteArray &chunks = QByteArray());
    // Edits the photo at `path` with `change`, saves it (over itself, or as `saveAs` when given) and answers the
    // file written; `question`: what the question before Overwrite says, as the notice would say it.
    QString edit(const QString &path, Change change, const QString &saveAs, QString *notice, QString *question);
    // A small picture of the place the mosaic covers, as a GIF of about 200 bytes.
    QByteArray coveredGif();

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

QByteArray TestVouchedTexts::coveredGif()
{
    const QString source = m_dir->filePath(QStringLiteral("covered.png"));
    const QString target = m_dir->filePath(QStringLiteral("covered.gif"));
    if (!m_scene.copy(kPlate).scaled(40, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(source, "PNG"))
        return QByteArray();
    run(QStringLiteral("/usr/bin/convert"), {source, QStringLiteral("-colors"), QStringLiteral("4"), target});
    return readAll(target);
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

// A small picture of the plate written as base64, hex or ascii85 (with blanks among them, or compressed first) or
// stored as bytes in one text field after another: after a mosaic or a crop it goes from the file written (its
// text and the picture, also as readers decode base64), the field reads back empty while the photographer's name
// stays, and the question before Overwrite names the field for the picture it held as the notice does.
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
    // Blanks between a hex picture's bytes, and every four characters of a base64 one, are passed over.
    QTest::newRow("IPTC caption, spaced hex, mosaic, JPEG overwritten")
        << "IPTC caption" << "spaced hex" << int(Change::Mosaic) << false << QString() << "the description";
    QTest::newRow("IPTC caption, spaced hex, cropped, JPEG saved as PNG")
        << "IPTC caption" << "spaced hex" << int(Change::Crop) << false << "copy.png" << "the description";
    QTest::newRow("EXIF ImageDescription, base64 in fours, cropped, PNG overwritten")
        << "EXIF ImageDescription" << "base64 in fours" << int(Change::Crop) << true << QString() << "the description";
    QTest::newRow("EXIF ImageDescription, base64 in fours, mosaic, JPEG overwritten")
        << "EXIF ImageDescription" << "base64 in fours" << int(Change::Mosaic) << false << QString()
        << "the description";
    QTest::newRow("EXIF XPComment, base64, mosaic, JPEG overwritten")
        << "EXIF XPComment" << "base64" << int(Change::Mosaic) << false << QString() << "the comment";
    QTest::newRow("EXIF XPComment, spaced hex, cropped, PNG overwritten")
        << "EXIF XPComment" << "spaced hex" << int(Change::Crop) << true << QString() << "the comment";
    // A picture compressed before it was written as text is inflated.
    QTest::newRow("XMP property of its own, zlib in base64, mosaic, JPEG overwritten")
        << "XMP property of its own" << "zlib in base64" << int(Change::Mosaic) << false << QString()
        << "the XMP field “Snapshot”";
    QTest::newRow("PNG text, gzip in base64, cropped, PNG overwritten")
        << "PNG text" << "gzip in base64" << int(Change::Crop) << true << QString() << "text “Snapshot”";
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
    } else if (field == QLatin1String("EXIF XPComment")) {
        // Windows' comment: UCS-2 in bytes.
        arguments << QStringLiteral("-EXIF:XPComment<=") + pictureFile;
        tag = QStringLiteral("-EXIF:XPComment");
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
    // The photo holds the picture as written (Windows' comment in UCS-2, little-endian).
    const QByteArray flat = QByteArray(text).replace('\n', QByteArray());
    const QString start = QString::fromLatin1(flat.left(16));
    const QByteArray held = field == QLatin1String("EXIF XPComment")
        ? QByteArray(reinterpret_cast<const char *>(start.utf16()), 2 * start.size())
        : flat.left(16);
    QVERIFY(field.startsWith(QLatin1String("XMP")) || readAll(path).contains(held));

    QString notice, question;
    const QString target = edit(path, Change(change), saveAs, &notice, &question);
    QVERIFY(!target.isEmpty());
    const QString expected = QStringLiteral("Image saved. Left out, as it held a picture: %1.").arg(name);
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

// What photographers, catalogues and Photoshop write, in every field at once: after a mosaic, a crop or a turn,
// overwritten or saved as another file of the same type, every field reads back as it did, nothing is named, and
// the Windows text, the copyright split by a zero byte and the JPEG comment are stored byte for byte.
void TestVouchedTexts::writtenTextStays_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("png");
    QTest::addColumn<QString>("saveAs");
    QTest::newRow("mosaic, JPEG overwritten") << int(Change::Mosaic) << false << QString();
    QTest::newRow("cropped, JPEG saved as") << int(Change::Crop) << false << "copy.jpg";
    QTest::newRow("turned, JPEG overwritten") << int(Change::Turn) << false << QString();
    QTest::newRow("cropped, PNG overwritten") << int(Change::Crop) << true << QString();
    QTest::newRow("mosaic, PNG saved as") << int(Change::Mosaic) << true << "copy.png";
}

void TestVouchedTexts::writtenTextStays()
{
    QFETCH(int, change);
    QFETCH(bool, png);
    QFETCH(QString, saveAs);
    const QString sep = QStringLiteral("|");
    const QString caption = checksumCaption();
    QStringList arguments{QStringLiteral("-sep"), sep,
                          QStringLiteral("-EXIF:ImageDescription=") + caption,
                          QStringLiteral("-EXIF:UserComment=") + kBookingLink,
                          // exiftool stores the line break between the two notices as the zero byte the EXIF gives.
                          QStringLiteral("-EXIF:Copyright=Anna Berg\nBen Olsen, editor"),
                          QStringLiteral("-XMP-dc:Description=") + caption,
                          QStringLiteral("-XMP-dc:Subject=") + cameraKeywords().join(sep),
                          QStringLiteral("-XMP-digiKam:TagsList=") + cameraKeywords().join(sep),
                          QStringLiteral("-XMP-microsoft:LastKeywordXMP=") + cameraKeywords().join(sep),
                          QStringLiteral("-XMP-photoshop:DocumentAncestors=") + kAncestors.join(sep),
                          QStringLiteral("-XMP-dc:Source=") + kShareLink};
    QStringList tags{QStringLiteral("-EXIF:ImageDescription"), QStringLiteral("-EXIF:UserComment"),
                     QStringLiteral("-EXIF:Copyright"), QStringLiteral("-XMP-dc:Description"),
                     QStringLiteral("-XMP-dc:Subject"), QStringLiteral("-XMP-digiKam:TagsList"),
                     QStringLiteral("-XMP-microsoft:LastKeywordXMP"),
                     QStringLiteral("-XMP-photoshop:DocumentAncestors"),
                     QStringLiteral("-XMP-dc:Source")};
    QByteArray segments, chunks;
    if (png) {
        chunks = metadata_fixtures::pngChunk("tEXt", QByteArray("Source\0", 7) + kBookingLink.toLatin1());
        tags << QStringLiteral("-PNG:Source");
    } else {
        // exiftool writes the IPTC in the Windows code page unless told otherwise.
        arguments << QStringLiteral("-IPTC:Caption-Abstract=") + caption
                  << QStringLiteral("-IPTC:SpecialInstructions=") + kBookingLink;
        tags << QStringLiteral("-IPTC:Caption-Abstract") << QStringLiteral("-IPTC:SpecialInstructions");
        segments = jpegsegments::segment(0xfe, kWindowsComment);
    }
    const QString path = photo(png, arguments, segments, chunks);
    QVERIFY(!path.isEmpty());
    const QString original = m_dir->filePath(png ? QStringLiteral("original.png") : QStringLiteral("original.jpg"));
    QVERIFY(QFile::copy(path, original));
    // As stored: Windows text, and a zero byte between the notices.
    const QByteArray stored = readAll(original);
    const QByteArray windowsCaption("\x93Harbour at dusk\x94 \x96 Bergen");
    QVERIFY(stored.contains(QByteArray("Anna Berg\0Ben Olsen, editor\0", 28)));
    QVERIFY(png || (stored.contains(kWindowsComment) && stored.contains(windowsCaption)));

    QString notice, question;
    const QString target = edit(path, Change(change), saveAs, &notice, &question);
    QVERIFY(!target.isEmpty());
    QCOMPARE(question, QString());
    QCOMPARE(notice, QString());
    const QVector<QJsonObject> read = readBack(tags, {original, target});
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].size(), tags.size());
    QCOMPARE(read[1], read[0]);
    const QByteArray bytes = readAll(target);
    QVERIFY(bytes.contains(QByteArray("Anna Berg\0Ben Olsen, editor\0", 28)));
    QVERIFY(png || (bytes.contains(kWindowsComment) && bytes.contains(windowsCaption)));
    QVERIFY(bytes.contains(caption.toUtf8()));
}

// A picture of the plate as one keyword among others, or written as text split over keywords: after a mosaic, a
// crop or a turn only the keywords its bytes came from go, the others stay in their order, and the question names
// the keywords for the picture they held as the notice does.
void TestVouchedTexts::pictureItemsGo_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("split"); // split over keywords; else whole in one
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("png");
    QTest::addColumn<QString>("saveAs");
    QTest::newRow("one keyword among others, dc:subject, mosaic, JPEG overwritten")
        << "XMP-dc:Subject" << false << int(Change::Mosaic) << false << QString();
    QTest::newRow("one keyword among others, digiKam tags, cropped, PNG overwritten")
        << "XMP-digiKam:TagsList" << false << int(Change::Crop) << true << QString();
    QTest::newRow("one keyword among others, Windows Photo's keywords, turned, JPEG saved as")
        << "XMP-microsoft:LastKeywordXMP" << false << int(Change::Turn) << false << "copy.jpg";
    QTest::newRow("one keyword among others, IPTC keywords, mosaic, JPEG overwritten")
        << "IPTC:Keywords" << false << int(Change::Mosaic) << false << QString();
    QTest::newRow("split over keywords, dc:subject, mosaic, PNG overwritten")
        << "XMP-dc:Subject" << true << int(Change::Mosaic) << true << QString();
    QTest::newRow("split over keywords, IPTC keywords, cropped, JPEG overwritten")
        << "IPTC:Keywords" << true << int(Change::Crop) << false << QString();
}

void TestVouchedTexts::pictureItemsGo()
{
    QFETCH(QString, tag);
    QFETCH(bool, split);
    QFETCH(int, change);
    QFETCH(bool, png);
    QFETCH(QString, saveAs);
    const QByteArray picture = coveredGif();
    QVERIFY2(picture.startsWith("GIF8") && picture.size() > 100, qPrintable(QString::number(picture.size())));
    const QString text = QString::fromLatin1(picture.toBase64());
    const QStringList kept = {QStringLiteral("Bergen"), QStringLiteral("\u00c5lesund"), QStringLiteral("Portra400"),
                              QStringLiteral("harbour at dusk")};
    QStringList keywords = kept.mid(0, 2);
    if (split) {
        // IPTC keywords take 64 bytes each.
        for (int at = 0; at < text.size(); at += 48)
            keywords << text.mid(at, 48);
    } else {
        keywords << text;
    }
    keywords << kept.mid(2);
    const QString sep = QStringLiteral("|");
    const QString path = photo(png, {QStringLiteral("-sep"), sep, QStringLiteral("-EXIF:Artist=Anna Berg"),
                                     QLatin1Char('-') + tag + QLatin1Char('=') + keywords.join(sep)});
    QVERIFY(!path.isEmpty());
    QCOMPARE(QString::fromUtf8(
                 exiftool({QStringLiteral("-s3"), QStringLiteral("-sep"), sep, QLatin1Char('-') + tag, path})),
             keywords.join(sep));

    QString notice, question;
    const QString target = edit(path, Change(change), saveAs, &notice, &question);
    QVERIFY(!target.isEmpty());
    const QString expected = QStringLiteral("Image saved. Left out, as it held a picture: the keywords.");
    QCOMPARE(notice, expected);
    if (saveAs.isEmpty())
        QCOMPARE(question, expected);
    QCOMPARE(QString::fromUtf8(exiftool({QStringLiteral("-s3"), QStringLiteral("-sep"), sep, QLatin1Char('-') + tag,
                                         QStringLiteral("-EXIF:Artist"), target})),
             kept.join(sep) + QStringLiteral("\nAnna Berg"));
    // Neither the picture nor its text is left.
    const QByteArray bytes = readAll(target);
    QVERIFY(!bytes.contains(picture.mid(0, 24)));
    for (int at = 0; at + 32 <= text.size(); at += 32)
        QVERIFY2(!bytes.contains(text.mid(at, 32).toLatin1()), qPrintable(text.mid(at, 32)));
}

// A small picture of the plate split over eight small parts of a kind the save does not know: segments, one of each
// of APP3 to APP10, or Photoshop resources, each small enough to stay alone and few enough to stay together by
// count. Joined they hold the picture, and after a mosaic, a crop or a turn all eight go, named; the notice and the
// question say so. So does Photoshop's URL resource, of a kind that holds text, when it holds the picture as base64.
// A rectangle keeps them.
void TestVouchedTexts::smallPartsHoldingAPictureGo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<QString>("notice");
    const QString left = QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: %1.");
    const QString segments = left.arg(QStringLiteral("the pictures in the maker segments"));
    const QString resources = left.arg(QStringLiteral("Photoshop resources"));
    QTest::newRow("segments, mosaic, overwritten") << "segments" << int(Change::Mosaic) << QString() << segments;
    QTest::newRow("segments, cropped, overwritten") << "segments" << int(Change::Crop) << QString() << segments;
    QTest::newRow("segments, turned, saved as") << "segments" << int(Change::Turn) << "copy.jpg" << segments;
    QTest::newRow("segments, rectangle, overwritten") << "segments" << int(Change::Rectangle) << QString() << QString();
    QTest::newRow("Photoshop resources, mosaic, overwritten")
        << "resources" << int(Change::Mosaic) << QString() << resources;
    QTest::newRow("Photoshop resources, cropped, saved as")
        << "resources" << int(Change::Crop) << "copy.jpg" << resources;
    QTest::newRow("Photoshop resources, rectangle, overwritten")
        << "resources" << int(Change::Rectangle) << QString() << QString();
    // A resource of a kind that holds text, Photoshop's URL, holding the picture as base64.
    QTest::newRow("Photoshop URL resource, mosaic, overwritten") << "URL" << int(Change::Mosaic) << QString() << resources;
    QTest::newRow("Photoshop URL resource, rectangle, overwritten")
        << "URL" << int(Change::Rectangle) << QString() << QString();
}

void TestVouchedTexts::smallPartsHoldingAPictureGo()
{
    QFETCH(QString, kind);
    QFETCH(int, change);
    QFETCH(QString, saveAs);
    QFETCH(QString, notice);
    const QByteArray picture = coveredGif();
    QVERIFY2(picture.startsWith("GIF8") && picture.size() > 2 * 64 && picture.size() <= 8 * 60,
             qPrintable(QString::number(picture.size())));
    const int size = (picture.size() + 7) / 8;
    QByteArray segments, resources;
    QVector<QByteArray> pieces;
    for (int i = 0; i < 8; ++i) {
        pieces << picture.mid(i * size, size);
        segments += jpegsegments::segment(quint8(0xe3 + i), pieces.last());
        resources += QByteArray("8BIM") + be16(quint16(0x0fa0 + i)) + QByteArray(2, '\0')
            + be32(quint32(pieces.last().size())) + pieces.last() + QByteArray(pieces.last().size() & 1, '\0');
    }
    if (kind == QLatin1String("resources")) {
        segments = jpegsegments::segment(0xed, QByteArray("Photoshop 3.0\0", 14) + resources);
    } else if (kind == QLatin1String("URL")) {
        const QByteArray url = "data:image/gif;base64," + picture.toBase64();
        pieces = {url.mid(0, 40), url.mid(40, 40), url.right(40)};
        segments = jpegsegments::segment(0xed, QByteArray("Photoshop 3.0\0", 14) + QByteArray("8BIM\x04\x0b\0\0", 8)
                                                   + be32(quint32(url.size())) + url + QByteArray(url.size() & 1, '\0'));
    }
    const QString path = photo(false, {QStringLiteral("-EXIF:Artist=Anna Berg")}, segments);
    QVERIFY(!path.isEmpty());
    QVERIFY(readAll(path).contains(pieces.first()) && readAll(path).contains(pieces.last()));

    QString saved, question;
    const QString target = edit(path, Change(change), saveAs, &saved, &question);
    QVERIFY(!target.isEmpty());
    QCOMPARE(saved, notice);
    if (saveAs.isEmpty())
        QCOMPARE(question, notice);
    const QByteArray bytes = readAll(target);
    for (const QByteArray &piece : qAsConst(pieces))
        QCOMPARE(bytes.contains(piece), notice.isEmpty());
    QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-EXIF:Artist"), target}), QByteArray("Anna Berg"));
}

QTEST_MAIN(TestVouchedTexts)
#include "tst_vouchedtexts.moc"
