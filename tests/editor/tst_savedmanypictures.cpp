// A photo whose MPF index lists thousands of pictures after it, as a camera lists its previews: what Overwrite
// will leave out, as the question foretells it, is what it foretells for the same photo listing a few of them,
// whether the pictures end as they should or are cut off before their end, under a drawing and under a mosaic.
// The plan reads the pictures where they lie in the photo's bytes: it copies none of them, as many as they are.
// (How soon the question shows is measured by bench_editor_save.)

#include "editor/editortesthelpers.h"
#include "editor/imageeditorwidget.h"
#include "editor/savedmetadata.h"
#include "editor/savedmetadatainternal.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using Editor = ImageEditorWidget;

namespace {

constexpr quint32 kLargePreview = 0x010001;
constexpr quint32 kNoKnownKind = 0;

QByteArray jpeg(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    for (int x = 0; x < size.width(); x += 7)
        image.setPixel(x, x % size.height(), qRgb(250, 240, 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "JPEG", 85) ? bytes : QByteArray();
}

QByteArray be16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// `primary` with an MPF index (after its SOI) that lists it and `count` - 1 copies of `picture` stored one after
// another after its EOI, each of the type in `attributes`.
QByteArray withIndex(const QByteArray &primary, const QByteArray &picture, int count, quint32 attributes)
{
    constexpr int kEntries = 50; // the TIFF header, three directory entries and the next directory's offset
    const int payload = 4 + kEntries + 16 * count;
    const qint64 primarySize = primary.size() + 4 + payload;
    const qint64 header = 2 + 4 + 4; // the SOI, the segment's marker and length, "MPF" 00
    QByteArray tiff = QByteArray("MM\0*", 4) + be32(8) + be16(3);
    tiff += be16(0xb000) + be16(7) + be32(4) + QByteArray("0100");
    tiff += be16(0xb001) + be16(4) + be32(1) + be32(quint32(count));
    tiff += be16(0xb002) + be16(7) + be32(quint32(16 * count)) + be32(kEntries);
    tiff += be32(0);
    tiff += be32(0x20030000) + be32(quint32(primarySize)) + be32(0) + be16(0) + be16(0);
    for (int i = 1; i < count; ++i) {
        const qint64 at = primarySize + qint64(i - 1) * picture.size();
        tiff += be32(attributes) + be32(quint32(picture.size())) + be32(quint32(at - header)) + be16(0) + be16(0);
    }
    QByteArray file = primary.left(2) + QByteArray("\xff\xe2", 2) + be16(quint16(payload + 2)) + QByteArray("MPF\0", 4)
        + tiff + primary.mid(2);
    for (int i = 1; i < count; ++i)
        file += picture;
    return file;
}

} // namespace

class TestSavedManyPictures : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // What Overwrite of the photo in `bytes` would leave out after the edit; `copied`: how many of the bytes
    // after its picture the plan copied.
    saved_metadata::Losses planFor(const QByteArray &bytes, const QString &name, bool mosaic, qint64 *copied)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        Editor editor;
        editor.begin(QImage(path), path);
        ImageEditorTestAccess access(editor);
        access.documentContent().waitForFinished();
        access.elements() << editor_test::element(mosaic ? Editor::Mosaic : Editor::Rectangle, QPointF(32, 32),
                                                  QPointF(160, 128));
        const qint64 before = saved_metadata::detail::appendedBytesCopied();
        const saved_metadata::Losses losses = editor.overwritePlan();
        *copied = saved_metadata::detail::appendedBytesCopied() - before;
        return losses;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void foretoldAsForAFew_data()
    {
        QTest::addColumn<quint32>("attributes");
        QTest::addColumn<bool>("cutOff");
        QTest::addColumn<bool>("mosaic");
        QTest::addColumn<int>("removed");
        // Previews are made anew from the edit (one that turns out not to decode is only found when written); a
        // picture of no known kind stays under a drawing and goes under a mosaic.
        for (const bool mosaic : {false, true}) {
            const char *edit = mosaic ? "mosaic" : "drawing";
            const int unknown = mosaic ? int(saved_metadata::SecondPicture) : 0;
            QTest::addRow("previews, %s", edit) << kLargePreview << false << mosaic << 0;
            QTest::addRow("previews cut off, %s", edit) << kLargePreview << true << mosaic << 0;
            QTest::addRow("pictures of no known kind, %s", edit) << kNoKnownKind << false << mosaic << unknown;
            QTest::addRow("cut off pictures of no known kind, %s", edit) << kNoKnownKind << true << mosaic << unknown;
        }
    }

    void foretoldAsForAFew()
    {
        QFETCH(quint32, attributes);
        QFETCH(bool, cutOff);
        QFETCH(bool, mosaic);
        QFETCH(int, removed);
        const QByteArray primary = jpeg(QSize(480, 352), QColor(40, 90, 160));
        QByteArray picture = jpeg(QSize(64, 48), QColor(200, 60, 30));
        QVERIFY(primary.endsWith("\xff\xd9") && picture.endsWith("\xff\xd9"));
        if (cutOff)
            picture.chop(2);
        qint64 copiedForMany = -1;
        qint64 copiedForFew = -1;
        const saved_metadata::Losses many =
            planFor(withIndex(primary, picture, 4000, attributes), "many.jpg", mosaic, &copiedForMany);
        const saved_metadata::Losses few =
            planFor(withIndex(primary, picture, 4, attributes), "few.jpg", mosaic, &copiedForFew);
        // Its work is bounded by what it reads, not by what a save would write: the pictures are not copied.
        QCOMPARE(copiedForMany, qint64(0));
        QCOMPARE(copiedForFew, qint64(0));
        QCOMPARE(int(many.removed), removed);
        QCOMPARE(int(many.parts), 0);
        QCOMPARE(int(few.removed), removed);
        QCOMPARE(saved_metadata::leftOutNames(many), saved_metadata::leftOutNames(few));
        // A save that keeps them puts them together anew, and that is counted.
        const saved_metadata::Source source = saved_metadata::read(withIndex(primary, picture, 4, attributes));
        QVERIFY(source.data);
        saved_metadata::Edit kept;
        kept.keepsBlocks = true;
        const qint64 before = saved_metadata::detail::appendedBytesCopied();
        const saved_metadata::detail::Appended appended = saved_metadata::detail::remakeAppended(*source.data, kept, 1,
                                                                                                false);
        QCOMPARE(appended.bytes.size(), 3 * picture.size());
        QCOMPARE(saved_metadata::detail::appendedBytesCopied() - before, qint64(appended.bytes.size()));
    }
};

QTEST_MAIN(TestSavedManyPictures)
#include "tst_savedmanypictures.moc"
