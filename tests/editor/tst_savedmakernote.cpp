// A maker note the metadata library cannot read, but that is a directory of tags under a maker's header (an
// iPhone's: exposure, focus and run-time numbers), after a mosaic, a crop or a turn: the save keeps its header,
// its directories and every value that holds no picture byte for byte and in place, so that exiftool reads every
// entry back as before and names no unrecognised maker notes, and nothing is named. A value that holds a picture
// (a JPEG, one compressed, one written as base64) and data no directory refers to go, written over in place, named
// in the question before Overwrite and in the notice after; a note that is no directory goes whole as before.

#include "editortesthelpers.h"

#include "editor/savedmetadata.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/platephotos.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTransform>

#include <map>

using namespace editor_test;
using namespace plate_photos;
using Editor = ImageEditorWidget;
using metadata_fixtures::readAll;
using motionfixtures::writeFile;

namespace {

enum class Change { Mosaic, Crop, Turn, Rectangle };

const char *changeName(Change change)
{
    switch (change) {
    case Change::Mosaic:
        return "mosaic";
    case Change::Crop:
        return "cropped";
    case Change::Turn:
        return "turned";
    case Change::Rectangle:
        return "rectangle";
    }
    return "";
}

// Where a crop leaves the plate out.
constexpr QRect kCrop(3, 5, 140, 340);

// The kinds of maker note, each a fixture of its own.
const QStringList kKinds = {
    QStringLiteral("Apple's numbers"),
    QStringLiteral("Apple's numbers and a JPEG"),
    QStringLiteral("Apple's numbers and a compressed JPEG"),
    QStringLiteral("Apple's numbers and a JPEG as base64"),
    QStringLiteral("Apple's numbers and data no entry refers to"),
    QStringLiteral("Apple's numbers and a directory inside"),
    QStringLiteral("bare little-endian directory, offsets from the TIFF header"),
    QStringLiteral("Apple's header over no directory"),
};

struct Case {
    QString kind;
    Change change;
};

QVector<Case> cases()
{
    QVector<Case> all;
    for (const Change change : {Change::Mosaic, Change::Crop, Change::Turn}) {
        all.append({kKinds[0], change});
        all.append({kKinds[1], change});
    }
    for (int i = 2; i < kKinds.size(); ++i)
        all.append({kKinds[i], Change::Mosaic});
    // A drawing that hides nothing and cuts nothing away keeps the note as it was, its picture too.
    all.append({kKinds[1], Change::Rectangle});
    return all;
}

QString caseName(const Case &c)
{
    return c.kind + QStringLiteral(", ") + QLatin1String(changeName(c.change));
}

// One entry of a directory: its tag, type, count and value as stored (of count times the type's size bytes).
struct Entry {
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray value;
};

QByteArray u16(quint16 v, bool big)
{
    return big ? be16(v) : le16(v);
}

QByteArray u32(quint32 v, bool big)
{
    return big ? be32(v) : le32(v);
}

// A directory that lies `at` bytes from where its offsets count, with its values right after it: its bytes, and
// where each value lies in them (start and size) in `values`.
QByteArray directory(const QVector<Entry> &entries, quint32 at, bool big, QVector<QPair<int, int>> *values = nullptr)
{
    const quint32 valuesAt = at + 2 + 12 * quint32(entries.size()) + 4;
    QByteArray head = u16(quint16(entries.size()), big);
    QByteArray data;
    for (const Entry &entry : entries) {
        head += u16(entry.tag, big) + u16(entry.type, big) + u32(entry.count, big);
        if (entry.value.size() <= 4) {
            head += entry.value + QByteArray(4 - entry.value.size(), '\0');
            continue;
        }
        if (values)
            values->append({int(valuesAt - at) + data.size(), entry.value.size()});
        head += u32(valuesAt + quint32(data.size()), big);
        data += entry.value;
        if (data.size() & 1)
            data += '\0';
    }
    return head + u32(0, big) + data;
}

QByteArray slong(qint32 v)
{
    return be32(quint32(v));
}

QByteArray srationals(std::initializer_list<std::pair<qint32, qint32>> values)
{
    QByteArray bytes;
    for (const auto &[numerator, denominator] : values)
        bytes += be32(quint32(numerator)) + be32(quint32(denominator));
    return bytes;
}

// An iPhone's numbers, as the Apple maker note holds them: its version, exposure, focus and acceleration, a few
// shorts and longs, and a small block of its own.
QVector<Entry> appleNumbers()
{
    return {
        {0x0001, 9, 1, slong(14)},
        {0x0004, 9, 1, slong(1)},
        {0x0005, 9, 1, slong(183)},
        {0x0006, 9, 1, slong(175)},
        {0x0007, 9, 1, slong(1)},
        {0x0008, 10, 3, srationals({{-1, 100}, {5, 100}, {-98, 100}})},
        {0x000c, 10, 2, srationals({{37, 100}, {52, 100}})},
        {0x000f, 3, 1, be16(2)},
        {0x0014, 4, 1, be32(12)},
        {0x0060, 7, 16, QByteArray::fromHex("8a93c1077f2e5d4400b9a6f1e2d3c4b5")},
    };
}

// "Apple iOS" 00, the version 1, "MM", then the directory: its offsets count from the note's start.
const QByteArray kAppleHeader = QByteArray("Apple iOS\0\0\x01MM", 14);

QByteArray appleNote(QVector<Entry> entries, QVector<QPair<int, int>> *values = nullptr)
{
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
    QVector<QPair<int, int>> within;
    const QByteArray note = kAppleHeader + directory(entries, quint32(kAppleHeader.size()), true, &within);
    for (const auto &value : qAsConst(within)) {
        if (values)
            values->append({value.first + kAppleHeader.size(), value.second});
    }
    return note;
}

// A maker the metadata library does not know, and its signature before its directory.
const QByteArray kAcmeSignature("ACMECAM\0", 8);

// The same entries with their numbers little-endian.
QVector<Entry> littleEndian(const QVector<Entry> &entries)
{
    QVector<Entry> little;
    for (const Entry &entry : entries) {
        QByteArray value = entry.value;
        const int unit = entry.type == 3 ? 2 : entry.type == 7 ? 1 : 4;
        for (int at = 0; at + unit <= value.size(); at += unit)
            std::reverse(value.begin() + at, value.begin() + at + unit);
        little.append({entry.tag, entry.type, entry.count, value});
    }
    return little;
}

// What exiftool reads of `files`, in one go (its binary values as base64), by file.
std::map<QString, QJsonObject> exiftoolJson(const QStringList &files)
{
    const QByteArray json = metadata_fixtures::exiftool(QStringList{QStringLiteral("-j"), QStringLiteral("-a"),
                                                                    QStringLiteral("-G1"), QStringLiteral("-u"),
                                                                    QStringLiteral("-b")}
                                                        + files);
    std::map<QString, QJsonObject> read;
    for (const QJsonValue &value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject object = value.toObject();
        read[object.value(QStringLiteral("SourceFile")).toString()] = object;
    }
    return read;
}

// The maker notes of `files` as stored, byte for byte, read in one go by exiv2 (exiftool gives a maker note's block
// as it lays it out anew).
std::map<QString, QByteArray> storedNotes(const QStringList &files)
{
    std::map<QString, QByteArray> notes;
    const QByteArray listed =
        metadata_fixtures::exiv2(QStringList{QStringLiteral("-pv"), QStringLiteral("-K"), QStringLiteral("Exif.Photo.MakerNote")} + files);
    for (const QByteArray &line : listed.split('\n')) {
        // The file, the tag, its group and name, its type and count, then the bytes.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6)
            continue;
        QByteArray bytes;
        for (int i = 6; i < fields.size(); ++i)
            bytes += char(fields.at(i).toInt());
        if (bytes.size() == fields.at(5).toInt())
            notes[QString::fromLocal8Bit(fields.at(0))] = bytes;
    }
    return notes;
}

// The tags of `group` ("Apple") exiftool read.
QJsonObject groupOf(const QJsonObject &object, const QString &group)
{
    QJsonObject tags;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().startsWith(group + QLatin1Char(':')))
            tags.insert(it.key(), it.value());
    }
    return tags;
}

} // namespace

class TestSavedMakerNote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void keepsWhatHoldsNoPicture_data();
    void keepsWhatHoldsNoPicture();

private:
    // The photo of `kind` at `path`: the note's bytes, the ranges of them that go after an edit that takes something
    // out, and the tag exiftool reads in the Apple group for the entry that goes (empty when none).
    bool makePhoto(const QString &kind, const QString &path, QByteArray *note, QVector<QPair<int, int>> *goes,
                   QString *goneTag);
    // Saves `c` over its copy of the photo; the notice and what the question before Overwrite said.
    bool save(const Case &c, const QString &path, QString *notice, QString *planned);

    QTemporaryDir m_settings;
    QTemporaryDir m_dir;
    QImage m_scene;
    QByteArray m_smallJpeg;

    struct Fixture {
        QString path;
        QByteArray note;
        QVector<QPair<int, int>> goes;
        QString goneTag;
    };
    std::map<QString, Fixture> m_fixtures;
    struct Saved {
        QString path;
        QString notice;
        QString planned;
        QString failure;
    };
    std::map<QString, Saved> m_saved;
    std::map<QString, QJsonObject> m_read;
    std::map<QString, QByteArray> m_notes;
};

void TestSavedMakerNote::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QVERIFY(m_dir.isValid());
    isolateSettings(m_settings.path());
    resetTheme();
    m_scene = scene();
    // A small copy of the photo, as a maker may keep one in its note.
    m_smallJpeg = cjpeg(m_dir.path(), m_scene.scaled(64, 47, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                        {QStringLiteral("-quality"), QStringLiteral("80")});
    QVERIFY(m_smallJpeg.size() > 500);

    // Every photo, every save, and then one read of them all.
    QStringList files;
    for (const QString &kind : kKinds) {
        Fixture fixture;
        fixture.path = m_dir.filePath(QStringLiteral("source-%1.jpg").arg(kKinds.indexOf(kind)));
        QVERIFY2(makePhoto(kind, fixture.path, &fixture.note, &fixture.goes, &fixture.goneTag), qPrintable(kind));
        m_fixtures[kind] = fixture;
        files << fixture.path;
    }
    int index = 0;
    for (const Case &c : cases()) {
        Saved saved;
        saved.path = m_dir.filePath(QStringLiteral("saved-%1.jpg").arg(index++));
        if (!QFile::copy(m_fixtures[c.kind].path, saved.path) || !save(c, saved.path, &saved.notice, &saved.planned))
            saved.failure = QStringLiteral("the save failed");
        m_saved[caseName(c)] = saved;
        files << saved.path;
    }
    m_read = exiftoolJson(files);
    QCOMPARE(int(m_read.size()), files.size());
    m_notes = storedNotes(files);
    QCOMPARE(int(m_notes.size()), files.size());
}

bool TestSavedMakerNote::makePhoto(const QString &kind, const QString &path, QByteArray *note,
                                   QVector<QPair<int, int>> *goes, QString *goneTag)
{
    if (!writeFile(path, cjpeg(m_dir.path(), m_scene)))
        return false;
    QByteArray make = "Apple";
    QVector<Entry> entries = appleNumbers();
    const auto withPicture = [&](const Entry &entry) {
        entries.append(entry);
        QVector<QPair<int, int>> values;
        *note = appleNote(entries, &values);
        // The values lie in the order of their tags: the entry's is the one of its size after the others'.
        int before = 0;
        for (const Entry &other : qAsConst(entries))
            before += other.tag < entry.tag && other.value.size() > 4 ? 1 : 0;
        goes->append(values.at(before));
        *goneTag = QStringLiteral("Apple:Apple_0x%1").arg(entry.tag, 4, 16, QLatin1Char('0'));
    };
    if (kind == kKinds[0]) {
        *note = appleNote(entries);
    } else if (kind == kKinds[1]) {
        withPicture({0x0061, 7, quint32(m_smallJpeg.size()), m_smallJpeg});
    } else if (kind == kKinds[2]) {
        const QByteArray zlib = qCompress(m_smallJpeg, 9).mid(4);
        withPicture({0x0061, 7, quint32(zlib.size()), zlib});
    } else if (kind == kKinds[3]) {
        const QByteArray text = m_smallJpeg.toBase64() + '\0';
        withPicture({0x0061, 2, quint32(text.size()), text});
    } else if (kind == kKinds[4]) {
        // Bytes of a picture after the values, which no entry points at.
        *note = appleNote(entries);
        goes->append({note->size(), 100});
        *note += m_smallJpeg.mid(200, 100);
    } else if (kind == kKinds[5]) {
        // A directory of six more numbers, which an entry of type IFD points at, after the values.
        QVector<Entry> inner;
        for (quint16 tag = 1; tag <= 6; ++tag)
            inner.append({tag, 9, 1, slong(1000 * tag + 7)});
        entries.append({0x0062, 13, 1, be32(0)});
        const QByteArray withPointer = appleNote(entries);
        const quint32 innerAt = quint32(withPointer.size());
        entries.last().value = be32(innerAt);
        *note = appleNote(entries) + directory(inner, innerAt, true);
    } else if (kind == kKinds[6]) {
        // A maker's signature, then a little-endian directory whose offsets count from the EXIF's TIFF header:
        // laid out where the note lands, which a first writing tells.
        make = "ACME OPTICAL";
        *note = kAcmeSignature + directory(littleEndian(entries), 0, false);
    } else {
        // The header, then bytes that are no directory.
        QByteArray rest;
        for (int i = 0; rest.size() < 182; ++i)
            rest += char((i * 73 + 41) % 251);
        *note = kAppleHeader + rest;
        goes->append({0, note->size()});
    }
    QStringList bytes;
    for (const char byte : qAsConst(*note))
        bytes << QString::number(uchar(byte));
    if (metadata_fixtures::exiv2({QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make ") + QString::fromLatin1(make),
                                  QStringLiteral("-M"), QStringLiteral("set Exif.Image.Model Phone 12"),
                                  QStringLiteral("-M"), QStringLiteral("set Exif.Photo.MakerNote Undefined ") + bytes.join(QLatin1Char(' ')),
                                  path})
            .isNull())
        return false;
    if (kind == kKinds[6]) {
        // Where the note lies from the TIFF header: the directory's offsets are written anew to count from there.
        QByteArray file = readAll(path);
        const int tiff = file.indexOf(QByteArray("Exif\0\0", 6)) + 6;
        const int at = file.indexOf(*note);
        if (tiff < 6 || at < 0)
            return false;
        const quint32 directoryAt = quint32(at - tiff + kAcmeSignature.size());
        const QByteArray laid = kAcmeSignature + directory(littleEndian(entries), directoryAt, false);
        if (laid.size() != note->size())
            return false;
        file.replace(at, laid.size(), laid);
        *note = laid;
        if (!writeFile(path, file))
            return false;
    }
    return readAll(path).contains(*note);
}

bool TestSavedMakerNote::save(const Case &c, const QString &path, QString *notice, QString *planned)
{
    Editor editor;
    const int turn = c.change == Change::Turn ? 90 : 0;
    editor.begin(loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image.transformed(QTransform().rotate(turn)),
                 path, turn);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (c.change == Change::Crop)
        access.crop() = kCrop;
    Editor::Element drawn = c.change == Change::Mosaic
        ? element(Editor::Mosaic, kPlate.topLeft(), kPlate.bottomRight() + QPoint(1, 1))
        : element(Editor::Rectangle, QPoint(20, 40), QPoint(80, 90), QColor(240, 30, 40), 3);
    drawn.block = kBlock;
    access.elements() << drawn;
    saved_metadata::Outcome question;
    question.losses = editor.overwritePlan();
    *planned = saved_metadata::notice(question);
    if (!editor.saveOriginal())
        return false;
    *notice = editor.saveNotice();
    return true;
}

void TestSavedMakerNote::keepsWhatHoldsNoPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("change");
    for (const Case &c : cases())
        QTest::newRow(qPrintable(caseName(c))) << c.kind << int(c.change);
}

void TestSavedMakerNote::keepsWhatHoldsNoPicture()
{
    QFETCH(QString, kind);
    QFETCH(int, change);
    const Case c{kind, Change(change)};
    const Fixture &fixture = m_fixtures.at(kind);
    const Saved &saved = m_saved.at(caseName(c));
    QVERIFY2(saved.failure.isEmpty(), qPrintable(saved.failure));
    const QJsonObject before = m_read.at(fixture.path);
    const QJsonObject after = m_read.at(saved.path);
    QCOMPARE(m_notes.at(fixture.path).toHex(), fixture.note.toHex());

    // What goes is written over in place; the rest stays byte for byte. A drawing that takes nothing out keeps it all.
    const bool takesOut = c.change != Change::Rectangle;
    QByteArray expected = fixture.note;
    if (takesOut) {
        for (const auto &[start, size] : fixture.goes)
            expected.replace(start, size, QByteArray(size, '\0'));
    }
    QCOMPARE(m_notes.at(saved.path).toHex(), expected.toHex());

    // The question and the notice name the same: the maker notes' parts when something goes, else nothing.
    const QString notice = takesOut && !fixture.goes.isEmpty()
        ? QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: parts of the maker notes.")
        : QString();
    QCOMPARE(saved.notice, notice);
    QCOMPARE(saved.planned, notice);

    // The file reads whole, and exiftool reads every entry of an Apple note as before, but one that went.
    QVERIFY2(!after.contains(QStringLiteral("ExifTool:Error")), qPrintable(after.value(QStringLiteral("ExifTool:Error")).toString()));
    if (!kind.startsWith(QLatin1String("Apple's numbers")))
        return;
    // No warning of maker notes it does not recognise; one of a tag it does not follow stands as it stood.
    const QString warning = after.value(QStringLiteral("ExifTool:Warning")).toString();
    QVERIFY2(!warning.contains(QLatin1String("Unrecognized MakerNotes")), qPrintable(warning));
    QCOMPARE(warning, before.value(QStringLiteral("ExifTool:Warning")).toString());
    QJsonObject apple = groupOf(before, QStringLiteral("Apple"));
    QJsonObject appleAfter = groupOf(after, QStringLiteral("Apple"));
    QVERIFY(apple.size() >= appleNumbers().size() - 1);
    if (takesOut && !fixture.goneTag.isEmpty()) {
        QVERIFY2(appleAfter.value(fixture.goneTag) != apple.value(fixture.goneTag), qPrintable(fixture.goneTag));
        apple.remove(fixture.goneTag);
        appleAfter.remove(fixture.goneTag);
    }
    QCOMPARE(QJsonDocument(appleAfter).toJson(), QJsonDocument(apple).toJson());
}

QTEST_MAIN(TestSavedMakerNote)
#include "tst_savedmakernote.moc"
