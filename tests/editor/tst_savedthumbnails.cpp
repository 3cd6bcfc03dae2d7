// The smaller copies of a photo that its metadata holds (the EXIF thumbnail, Photoshop's thumbnail resource and
// the XMP's thumbnail) after an edit: each made anew from the edited picture, at its old size fitted to the
// picture and turned as the copy's pixels lie, read back with exiftool. A copy the photo never held is not added.

#include "editortesthelpers.h"

#include "media/imagedecode.h"
#include "support/exiftoolsession.h"
#include "support/jpegsegments.h"
#include "support/metadatafixtures.h"
#include "support/photoshopfixtures.h"

#include "editor/savedmetadata.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTransform>

#include <cmath>

using namespace editor_test;
// exiftool through the one kept open for the program (an exiftool of its own for each read takes most of the
// time limit on a busy machine).
using exiftool_session::exiftool;
using Editor = ImageEditorWidget;

namespace {

// The "number plate" the mosaic covers, as the photo is shown: black and white squares that no average keeps.
const QRect kPlate(40, 40, 120, 100);
constexpr int kCell = 20;

// The photo as shown: a soft gradient with the plate in it.
QImage shownPhoto(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(120 + 100 * x / size.width(), 160, 200 - 100 * y / size.height()));
    }
    for (int y = kPlate.top(); y <= kPlate.bottom(); ++y) {
        for (int x = kPlate.left(); x <= kPlate.right(); ++x)
            image.setPixel(x, y, ((x - kPlate.left()) / kCell + (y - kPlate.top()) / kCell) % 2 ? qRgb(255, 255, 255)
                                                                                                  : qRgb(0, 0, 0));
    }
    return image;
}

// How the pixels of an EXIF orientation (1, 3, 6 or 8) are turned to be shown.
QTransform shownTurn(int orientation)
{
    return QTransform().rotate(orientation == 6 ? 90 : orientation == 3 ? 180 : orientation == 8 ? 270 : 0);
}

QByteArray jpegBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

// A camera JPEG stored with `orientation`, whose EXIF thumbnail (`exifThumbnail`), Photoshop thumbnail (80x60, resource
// `photoshopId`) and XMP thumbnail (128x96) show the stored pixels. None of them when `withCopies` is false.
QString thumbnailPhoto(const QString &folder, int orientation, quint16 photoshopId, bool withCopies,
                       const QSize &exifThumbnail = QSize(160, 120))
{
    const QSize shown = orientation >= 5 ? QSize(240, 320) : QSize(320, 240);
    const QImage stored = shownPhoto(shown).transformed(shownTurn(orientation).inverted());
    const QString path = folder + QStringLiteral("/camera.jpg");
    const QString thumb = folder + QStringLiteral("/camera-thumb.jpg");
    const QString xmpThumb = folder + QStringLiteral("/camera-xmp-thumb.jpg");
    QByteArray photoshopThumb = jpegBytes(stored.scaled(80, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                              .convertToFormat(QImage::Format_RGB32));
    if (photoshopId == 0x0409)
        photoshopThumb = jpegBytes(QImage::fromData(photoshopThumb).rgbSwapped());
    using namespace photoshop_fixtures;
    const QByteArray resources = resource(0x0404, iptcDataset(25, "harbour"))
        + (withCopies ? resource(photoshopId, thumbnail(photoshopThumb, 80, 60)) : QByteArray());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(jpegsegments::withSegments(jpegsegments::minimalJpeg(stored), app13(resources))) <= 0)
        return QString();
    file.close();
    if (!stored.scaled(exifThumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(thumb, "JPEG", 50)
        || !stored.scaled(128, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(xmpThumb, "JPEG", 90))
        return QString();
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
                          QStringLiteral("-IFD0:Orientation=%1").arg(orientation), QStringLiteral("-XMP-dc:Title=Plate")};
    if (withCopies)
        arguments << QStringLiteral("-ThumbnailImage<=") + thumb << QStringLiteral("-XMP-xmp:ThumbnailImage<=") + xmpThumb
                  << QStringLiteral("-XMP-xmp:ThumbnailWidth=128") << QStringLiteral("-XMP-xmp:ThumbnailHeight=96")
                  << QStringLiteral("-XMP-xmp:ThumbnailFormat=JPEG");
    return exiftool(arguments << path).isNull() ? QString() : path;
}

// The mean difference of two pictures of one size, over `area`, per channel.
double meanDifference(const QImage &a, const QImage &b, const QRect &area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            count += 3;
        }
    }
    return count ? sum / count : 0;
}

QImage smallCopy(const QImage &picture, const QSize &size)
{
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestSavedThumbnails : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void copiesShowTheEdit_data();
    void copiesShowTheEdit();
    void noCopyIsAdded();
    void copiesThatCannotBeMadeAreNamed_data();
    void copiesThatCannotBeMadeAreNamed();

private:
    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
};

void TestSavedThumbnails::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestSavedThumbnails::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestSavedThumbnails::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// A mosaic over the plate, the photo overwritten or saved under another name: every copy shows the mosaic, not
// the plate, at the old copy's size (fitted to a crop's proportions) and as the file's orientation shows it,
// whether the copy kept the stored orientation or was saved upright. The sizes are as shown.
void TestSavedThumbnails::copiesShowTheEdit_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("photoshopId");
    QTest::addColumn<QRect>("crop");      // as shown; null for none
    QTest::addColumn<QString>("target");  // empty: overwritten
    QTest::addColumn<QSize>("exifSize");
    QTest::addColumn<QSize>("photoshopSize");
    QTest::addColumn<QSize>("xmpSize");
    QTest::newRow("orientation 1, overwrite")
        << 1 << 0x040c << QRect() << QString() << QSize(160, 120) << QSize(80, 60) << QSize(128, 96);
    QTest::newRow("orientation 1, save as PNG, Photoshop 4 thumbnail")
        << 1 << 0x0409 << QRect() << QStringLiteral("camera-edited.png") << QSize(160, 120) << QSize(80, 60)
        << QSize(128, 96);
    QTest::newRow("orientation 6, overwrite")
        << 6 << 0x040c << QRect() << QString() << QSize(120, 160) << QSize(60, 80) << QSize(96, 128);
    QTest::newRow("orientation 6, save as PNG")
        << 6 << 0x040c << QRect() << QStringLiteral("camera-edited.png") << QSize(120, 160) << QSize(60, 80)
        << QSize(96, 128);
    QTest::newRow("orientation 1, cropped square, save as JPEG")
        << 1 << 0x040c << QRect(20, 20, 200, 200) << QStringLiteral("camera-edited.jpg") << QSize(120, 120)
        << QSize(60, 60) << QSize(96, 96);
}

void TestSavedThumbnails::copiesShowTheEdit()
{
    QFETCH(int, orientation);
    QFETCH(int, photoshopId);
    QFETCH(QRect, crop);
    QFETCH(QString, target);
    QFETCH(QSize, exifSize);
    QFETCH(QSize, photoshopSize);
    QFETCH(QSize, xmpSize);
    const QString document = thumbnailPhoto(m_dir->path(), orientation, quint16(photoshopId), true);
    QVERIFY(!document.isEmpty());
    const QString photoshopTag =
        photoshopId == 0x0409 ? QStringLiteral("-PhotoshopBGRThumbnail") : QStringLiteral("-PhotoshopThumbnail");
    QVERIFY(!exiftool({QStringLiteral("-b"), QStringLiteral("-IFD1:ThumbnailImage"), document}).isEmpty());
    QVERIFY(!exiftool({QStringLiteral("-b"), photoshopTag, document}).isEmpty());
    QVERIFY(!exiftool({QStringLiteral("-b"), QStringLiteral("-XMP-xmp:ThumbnailImage"), document}).isEmpty());

    const LoadedImage opened = loadViewerImage(document, 4096, 256 << 20, false, CancelFlag());
    QVERIFY(!opened.image.isNull());
    const QImage original = opened.image.convertToFormat(QImage::Format_RGB32);
    Editor editor;
    editor.begin(opened.image, document);
    ImageEditorTestAccess access(editor);
    QRect plate = kPlate;
    if (!crop.isNull()) {
        access.crop() = crop;
        plate.translate(-crop.topLeft());
    }
    ImageEditorWidget::Element mosaic = element(Editor::Mosaic, plate.topLeft(), plate.bottomRight() + QPoint(1, 1));
    mosaic.block = 60;
    access.elements() << mosaic;
    const QString written = target.isEmpty() ? document : m_dir->filePath(target);
    QVERIFY(target.isEmpty() ? editor.saveOriginal() : access.saveToPath(written));

    // The picture saved and the photo as it was, both as shown.
    QImageReader reader(written);
    reader.setAutoTransform(true);
    const QImage saved = reader.read().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!saved.isNull());
    const QImage before = crop.isNull() ? original : original.copy(crop);
    QCOMPARE(saved.size(), before.size());
    // The mosaic hid the plate in the picture itself.
    QVERIFY(meanDifference(saved, before, plate) > 60);
    bool ok = false;
    const int savedOrientation = QString::fromUtf8(exiftool({QStringLiteral("-n"), QStringLiteral("-s3"),
                                                             QStringLiteral("-IFD0:Orientation"), written}))
                                     .trimmed()
                                     .toInt(&ok);
    const QTransform turn = shownTurn(ok ? savedOrientation : 1);

    struct Copy {
        QString tag;
        QSize size;
        bool bgr;
    };
    const QVector<Copy> copies{{QStringLiteral("-IFD1:ThumbnailImage"), exifSize, false},
                               {photoshopTag, photoshopSize, photoshopId == 0x0409},
                               {QStringLiteral("-XMP-xmp:ThumbnailImage"), xmpSize, false}};
    for (const Copy &copy : copies) {
        const QByteArray bytes = exiftool({QStringLiteral("-b"), copy.tag, written});
        QImage small = QImage::fromData(bytes, "JPEG");
        QVERIFY2(!small.isNull(), qPrintable(copy.tag));
        if (copy.bgr)
            small = small.rgbSwapped();
        small = small.transformed(turn).convertToFormat(QImage::Format_RGB32);
        const QString name = QStringLiteral("savedthumbnails %1 %2").arg(QTest::currentDataTag(), copy.tag.mid(1));
        QVERIFY(saveScreen(small, name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"))));
        QCOMPARE(small.size(), copy.size);
        // The plate where the copy shows it, but for its edge, where the scaling blurs it into what is around.
        const double scale = double(small.width()) / saved.width();
        const QRect area(QPoint(int(std::ceil(plate.left() * scale)) + 1, int(std::ceil(plate.top() * scale)) + 1),
                         QPoint(int(plate.right() * scale) - 1, int(plate.bottom() * scale) - 1));
        const double toEdited = meanDifference(small, smallCopy(saved, small.size()), area);
        const double toOriginal = meanDifference(small, smallCopy(before, small.size()), area);
        QVERIFY2(toEdited < 12 && toOriginal > 40,
                 qPrintable(QStringLiteral("%1: %2 from the edit, %3 from the original")
                                .arg(copy.tag)
                                .arg(toEdited)
                                .arg(toOriginal)));
        // The rest of the picture is shown as it is.
        QVERIFY2(meanDifference(small, smallCopy(saved, small.size()), small.rect()) < 12, qPrintable(copy.tag));
    }
    // Nothing was left out.
    QCOMPARE(editor.saveNotice(), QString());
}

// A copy the photo never held is not added: an edit saved from a photo without thumbnails has none.
void TestSavedThumbnails::noCopyIsAdded()
{
    const QString document = thumbnailPhoto(m_dir->path(), 1, 0x040c, false);
    QVERIFY(!document.isEmpty());
    const LoadedImage opened = loadViewerImage(document, 4096, 256 << 20, false, CancelFlag());
    Editor editor;
    editor.begin(opened.image, document);
    ImageEditorTestAccess access(editor);
    access.elements() << element(Editor::Mosaic, kPlate.topLeft(), kPlate.bottomRight());
    QVERIFY(editor.saveOriginal());
    QCOMPARE(editor.saveNotice(), QString());
    for (const QString &tag : {QStringLiteral("-IFD1:ThumbnailImage"), QStringLiteral("-PhotoshopThumbnail"),
                               QStringLiteral("-XMP-xmp:ThumbnailImage")})
        QVERIFY2(exiftool({QStringLiteral("-b"), tag, document}).isEmpty(), qPrintable(tag));
    QCOMPARE(QString::fromUtf8(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), document})).trimmed(),
             QStringLiteral("Plate"));
}

// A copy that cannot be made is left out and named, and costs nothing else: without the edited picture, every
// copy; an EXIF thumbnail that the JPEG segment has no room for, even coded coarser, that one alone.
void TestSavedThumbnails::copiesThatCannotBeMadeAreNamed_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<QSize>("exifThumbnail");
    QTest::addColumn<bool>("othersMade");
    QTest::newRow("picture unknown") << false << QSize(160, 120) << false;
    QTest::newRow("EXIF thumbnail too large for its segment") << true << QSize(1024, 768) << true;
}

void TestSavedThumbnails::copiesThatCannotBeMadeAreNamed()
{
    QFETCH(bool, withPicture);
    QFETCH(QSize, exifThumbnail);
    QFETCH(bool, othersMade);
    const QString document = thumbnailPhoto(m_dir->path(), 1, 0x040c, true, exifThumbnail);
    QVERIFY(!document.isEmpty());
    QCOMPARE(QImage::fromData(exiftool({QStringLiteral("-b"), QStringLiteral("-IFD1:ThumbnailImage"), document})).size(),
             exifThumbnail);
    const saved_metadata::Source source = saved_metadata::read(document);
    QVERIFY(!source.isEmpty());
    // Noise, which no JPEG codes small, of the large thumbnail's size.
    QImage noise(1024, 768, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            noise.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    }
    saved_metadata::Edit edit;
    edit.changed = true;
    if (withPicture)
        edit.picture = noise;
    QByteArray copy = jpegsegments::minimalJpeg(noise);
    saved_metadata::Losses losses;
    QString error;
    QVERIFY2(saved_metadata::write(source, noise.size(), edit, &copy, &losses, &error), qPrintable(error));
    QCOMPARE(losses.removed, saved_metadata::Removals(saved_metadata::Thumbnail));
    QCOMPARE(losses.parts, saved_metadata::Parts());
    const QString written = m_dir->filePath(QStringLiteral("copy.jpg"));
    QFile file(written);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(copy) == copy.size());
    file.close();
    QVERIFY(exiftool({QStringLiteral("-b"), QStringLiteral("-IFD1:ThumbnailImage"), written}).isEmpty());
    QCOMPARE(QString::fromUtf8(exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-dc:Title"), written})).trimmed(),
             QStringLiteral("Plate"));
    QCOMPARE(QString::fromUtf8(exiftool({QStringLiteral("-s3"), QStringLiteral("-IFD0:Orientation"), written})).trimmed(),
             QStringLiteral("Horizontal (normal)"));
    QCOMPARE(QImage::fromData(exiftool({QStringLiteral("-b"), QStringLiteral("-PhotoshopThumbnail"), written})).size(),
             othersMade ? QSize(80, 60) : QSize(0, 0));
    QCOMPARE(QImage::fromData(exiftool({QStringLiteral("-b"), QStringLiteral("-XMP-xmp:ThumbnailImage"), written})).size(),
             othersMade ? QSize(128, 96) : QSize(0, 0));
}

QTEST_MAIN(TestSavedThumbnails)
#include "tst_savedthumbnails.moc"
