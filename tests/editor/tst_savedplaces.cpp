// What points into the picture follows a crop or a turn: the face regions a photo manager stores (MWG's,
// Microsoft's and IPTC's) are moved, cut and turned with the pixels, a region the crop cuts away goes with its
// name, the dimensions the regions apply to are the copy's; MWG's regions given for the picture as shown stay on
// their faces as shown; a panorama's cropped area and the subject's area and location are made right or left out
// and named; a motion photo's video a crop or a turn leaves out is named as the video. The notice and the question
// before Overwrite name the same. Fixtures are made at test time with cjpeg and exiftool, and read back with
// exiftool or the metadata library.

#include "editortesthelpers.h"

#include "editor/savedmetadata.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/platephotos.h"

#include <QTransform>

// The library's 0.27 interface hands out std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace editor_test;
using Editor = ImageEditorWidget;

namespace {

QString text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).trimmed();
}

// The values exiftool reads of `tags`, each on a line ("-" for one the file does not hold), lists joined by "|".
QStringList tagValues(const QString &path, const QStringList &tags)
{
    QStringList arguments{QStringLiteral("-s3"), QStringLiteral("-f"), QStringLiteral("-sep"), QStringLiteral("|")};
    for (const QString &tag : tags)
        arguments << QLatin1Char('-') + tag;
    return text(metadata_fixtures::exiftool(arguments << path)).split(QLatin1Char('\n'));
}

// The photo's stored size, which the regions apply to.
const QSize kStored(1024, 768);

// Ben's face lies in the left half, Anna's in the right; Carl's straddles the middle with most of it right of it,
// Dora's with most of it left of it. MWG gives each area's centre and size, Microsoft its top left and size, both
// as fractions of the picture's size.
struct Face {
    const char *name;
    double x, y, w, h; // centre and size
};
const Face kFaces[] = {{"Ben", 0.2, 0.4, 0.1, 0.15},
                       {"Anna", 0.75, 0.4, 0.1, 0.15},
                       {"Carl", 0.52, 0.4, 0.1, 0.15},
                       {"Dora", 0.48, 0.4, 0.1, 0.15}};

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// MWG's regions of `faces`, which apply to a picture of `applied` pixels. `pixels`: the areas in pixels of the
// dimensions they apply to, as some photo managers write them.
QStringList mwgArguments(bool pixels, const QSize &applied, const QVector<Face> &faces)
{
    QStringList list;
    const double w = pixels ? applied.width() : 1, h = pixels ? applied.height() : 1;
    for (const Face &face : faces) {
        list << QStringLiteral("{Area={X=%1,Y=%2,W=%3,H=%4,Unit=%5},Name=%6,Type=Face}")
                    .arg(number(face.x * w), number(face.y * h), number(face.w * w), number(face.h * h),
                         pixels ? QStringLiteral("pixel") : QStringLiteral("normalized"), QLatin1String(face.name));
    }
    return {QStringLiteral("-XMP-mwg-rs:RegionInfo={AppliedToDimensions={W=%1,H=%2,Unit=pixel},RegionList=[%3]}")
                .arg(applied.width())
                .arg(applied.height())
                .arg(list.join(QLatin1Char(',')))};
}

QStringList mwgArguments(bool pixels)
{
    return mwgArguments(pixels, kStored, QVector<Face>(std::begin(kFaces), std::end(kFaces)));
}

// IPTC's image regions of the four faces, each bounded by a `shape`: a rectangle round the face, a circle as wide
// as the face, or a diamond through the middles of the rectangle's edges; relative to the picture's size or in its
// pixels. Each has an identifier and a role beside its name.
QStringList iptcArguments(const QString &shape, bool pixels)
{
    QStringList list;
    const double w = pixels ? kStored.width() : 1, h = pixels ? kStored.height() : 1;
    const auto point = [w, h](double x, double y) {
        return QStringLiteral("{RbX=%1,RbY=%2}").arg(number(x * w), number(y * h));
    };
    for (const Face &face : kFaces) {
        QString boundary;
        if (shape == QLatin1String("rectangle"))
            boundary = QStringLiteral("RbX=%1,RbY=%2,RbW=%3,RbH=%4")
                           .arg(number((face.x - face.w / 2) * w), number((face.y - face.h / 2) * h),
                                number(face.w * w), number(face.h * h));
        else if (shape == QLatin1String("circle"))
            boundary = QStringLiteral("RbX=%1,RbY=%2,RbRx=%3")
                           .arg(number(face.x * w), number(face.y * h), number(face.w / 2 * w));
        else
            boundary = QStringLiteral("RbVertices=[%1]")
                           .arg(QStringList{point(face.x - face.w / 2, face.y), point(face.x, face.y - face.h / 2),
                                            point(face.x + face.w / 2, face.y), point(face.x, face.y + face.h / 2)}
                                    .join(QLatin1Char(',')));
        list << QStringLiteral("{RegionBoundary={RbShape=%1,RbUnit=%2,%3},Name=%4,RId=%5,"
                               "RRole=[{Identifier=[http://cv.iptc.org/newscodes/imageregionrole/subjectArea]}]}")
                    .arg(shape, pixels ? QStringLiteral("pixel") : QStringLiteral("relative"), boundary,
                         QLatin1String(face.name), QString::fromLatin1(face.name).toLower());
    }
    return {QStringLiteral("-XMP-iptcExt:ImageRegion=[%1]").arg(list.join(QLatin1Char(',')))};
}

// The XMP and EXIF of a file as the metadata library reads them, by key; a language alternative by its default
// text.
QMap<QString, QString> metadataOf(const QString &path)
{
    QMap<QString, QString> values;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        for (const Exiv2::Xmpdatum &datum : image->xmpData()) {
            const bool alternative = datum.typeId() == Exiv2::langAlt;
            values.insert(QString::fromStdString(datum.key()),
                          QString::fromStdString(alternative ? datum.value().toString(0) : datum.toString()));
        }
        for (const Exiv2::Exifdatum &datum : image->exifData())
            values.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
    } catch (const Exiv2::AnyError &) {
    }
    return values;
}

// The dimensions MWG's regions apply to, of metadataOf().
QSize appliedTo(const QMap<QString, QString> &values)
{
    const QString dimension = QStringLiteral("Xmp.mwg-rs.Regions/mwg-rs:AppliedToDimensions/stDim:");
    return QSize(values.value(dimension + QLatin1Char('w')).toInt(), values.value(dimension + QLatin1Char('h')).toInt());
}

// The items of a list of structures (`list` "[n]/" `field`) in their order, as long as they go on.
QStringList listed(const QMap<QString, QString> &values, const QString &list, const QString &field)
{
    QStringList items;
    for (int i = 1; values.contains(QStringLiteral("%1[%2]").arg(list).arg(i)); ++i)
        items << values.value(QStringLiteral("%1[%2]/%3").arg(list).arg(i).arg(field), QStringLiteral("-"));
    return items;
}

QStringList microsoftArguments()
{
    QStringList list;
    for (const Face &face : kFaces) {
        list << QStringLiteral("{Rectangle=%1|, %2|, %3|, %4,PersonDisplayName=%5}")
                    .arg(number(face.x - face.w / 2), number(face.y - face.h / 2), number(face.w), number(face.h),
                         QLatin1String(face.name));
    }
    return {QStringLiteral("-XMP-MP:RegionInfoMP={Regions=[%1]}").arg(list.join(QLatin1Char(',')))};
}

// A panorama's picture 100 pixels in from the left of an 8192 x 4096 panorama, 50 down, stored at half the
// panorama's resolution; the camera's subject is a rectangle round (800, 400) and its location (900, 300), in the
// EXIF and again in the XMP.
QStringList placementArguments()
{
    return {QStringLiteral("-XMP-GPano:ProjectionType=equirectangular"),
            QStringLiteral("-XMP-GPano:UsePanoramaViewer=True"),
            QStringLiteral("-XMP-GPano:CroppedAreaLeftPixels=100"),
            QStringLiteral("-XMP-GPano:CroppedAreaTopPixels=50"),
            QStringLiteral("-XMP-GPano:CroppedAreaImageWidthPixels=2048"),
            QStringLiteral("-XMP-GPano:CroppedAreaImageHeightPixels=1536"),
            QStringLiteral("-XMP-GPano:FullPanoWidthPixels=8192"),
            QStringLiteral("-XMP-GPano:FullPanoHeightPixels=4096"),
            QStringLiteral("-EXIF:SubjectArea=800 400 100 80"),
            QStringLiteral("-EXIF:SubjectLocation=900 300"),
            QStringLiteral("-XMP-exif:SubjectArea=800, 400, 100, 80"),
            QStringLiteral("-XMP-exif:SubjectLocation=900, 300")};
}

// How the test edits the photo: a crop (in the picture as shown) and a turn made before editing.
struct Change {
    QRect crop; // null: none
    int turn = 0;
};

} // namespace

class TestSavedPlaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void regionsFollowThePicture_data();
    void regionsFollowThePicture();
    void regionsGivenAsShownFollow_data();
    void regionsGivenAsShownFollow();
    void iptcRegionsFollowThePicture_data();
    void iptcRegionsFollowThePicture();
    void placementFollowsOrIsNamed_data();
    void placementFollowsOrIsNamed();
    void cutVideoIsNamedAsVideo_data();
    void cutVideoIsNamedAsVideo();

private:
    // A photo of `size` stored pixels with `arguments` written by exiftool (and EXIF `orientation` when not 0), as
    // a JPEG or a PNG.
    QString photo(const QStringList &arguments, bool png, int orientation = 0, const QSize &size = kStored);
    // Edits the photo as `change` says and overwrites it; the notice, and the question's names as a notice.
    bool overwrite(const QString &path, const Change &change, QString *notice, QString *question);

    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
};

void TestSavedPlaces::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
}

void TestSavedPlaces::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestSavedPlaces::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

QString TestSavedPlaces::photo(const QStringList &arguments, bool png, int orientation, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x / 4, y / 3, 128);
    }
    const QString jpeg = m_dir->filePath(QStringLiteral("faces.jpg"));
    if (!motionfixtures::writeFile(jpeg, plate_photos::cjpeg(m_dir->path(), picture)))
        return QString();
    QString path = jpeg;
    if (png) {
        path = m_dir->filePath(QStringLiteral("faces.png"));
        if (plate_photos::run(QStringLiteral("convert"), {jpeg, path}), !QFile::exists(path))
            return QString();
    }
    QStringList all{QStringLiteral("-q"), QStringLiteral("-overwrite_original")};
    all << arguments;
    if (orientation != 0)
        all << QStringLiteral("-EXIF:Orientation#=%1").arg(orientation);
    if (metadata_fixtures::exiftool(all << path).isNull())
        return QString();
    return path;
}

bool TestSavedPlaces::overwrite(const QString &path, const Change &change, QString *notice, QString *question)
{
    Editor editor;
    const QImage opened = loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
    if (opened.isNull())
        return false;
    editor.begin(opened.transformed(QTransform().rotate(change.turn)), path, change.turn);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    if (!change.crop.isNull())
        access.crop() = change.crop;
    saved_metadata::Outcome planned;
    planned.losses = editor.overwritePlan();
    if (!editor.saveOriginal())
        return false;
    *notice = editor.saveNotice();
    *question = saved_metadata::notice(planned);
    return true;
}

// The regions after a crop to the right half (Ben's and Dora's gone with their names, Anna at x 0.5, Carl cut to
// what lies in the copy), after a turn (each region turned, none gone), and after a crop of a photo stored on its
// side and saved upright (its own orientation turns the regions as a turn does); MWG's regions in a JPEG and a
// PNG, Microsoft's in a JPEG. A region that keeps less than half its area goes (Dora), one that keeps more is
// cut (Carl).
void TestSavedPlaces::regionsFollowThePicture_data()
{
    QTest::addColumn<bool>("microsoft");
    QTest::addColumn<bool>("pixels");
    QTest::addColumn<bool>("png");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QString>("names");
    // MWG: the centres and sizes, each "x y w h"; Microsoft: the rectangles.
    QTest::addColumn<QStringList>("areas");
    QTest::addColumn<QSize>("applied");
    QTest::addColumn<QString>("notice");

    const QString cut = QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: the regions cut away, such as named faces.");
    const QRect rightHalf(512, 0, 512, 768);
    QTest::newRow("MWG, cropped to the right half")
        << false << false << false << 0 << rightHalf << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("0.5 0.4 0.2 0.15"), QStringLiteral("0.07 0.4 0.14 0.15")} << QSize(512, 768) << cut;
    QTest::newRow("MWG, PNG cropped to the right half")
        << false << false << true << 0 << rightHalf << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("0.5 0.4 0.2 0.15"), QStringLiteral("0.07 0.4 0.14 0.15")} << QSize(512, 768) << cut;
    // In pixels: of the copy's size, which the dimensions they apply to now give.
    QTest::newRow("MWG in pixels, cropped to the right half")
        << false << true << false << 0 << rightHalf << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("256 307 102 115"), QStringLiteral("36 307 72 115")} << QSize(512, 768) << cut;
    QTest::newRow("MWG, turned right")
        << false << false << false << 0 << QRect() << 90 << QStringLiteral("Ben|Anna|Carl|Dora")
        << QStringList{QStringLiteral("0.6 0.2 0.15 0.1"), QStringLiteral("0.6 0.75 0.15 0.1"),
                       QStringLiteral("0.6 0.52 0.15 0.1"), QStringLiteral("0.6 0.48 0.15 0.1")}
        << QSize(768, 1024) << QString();
    QTest::newRow("MWG, turned around")
        << false << false << false << 0 << QRect() << 180 << QStringLiteral("Ben|Anna|Carl|Dora")
        << QStringList{QStringLiteral("0.8 0.6 0.1 0.15"), QStringLiteral("0.25 0.6 0.1 0.15"),
                       QStringLiteral("0.48 0.6 0.1 0.15"), QStringLiteral("0.52 0.6 0.1 0.15")}
        << QSize(1024, 768) << QString();
    // Stored on its side (shown turned right), cropped to the bottom half as shown: the right half as stored. On
    // the block grid the copy keeps the blocks as stored and the orientation: the regions are only cut.
    QTest::newRow("MWG, stored on its side, cropped on the block grid")
        << false << false << false << 6 << QRect(0, 512, 768, 512) << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("0.5 0.4 0.2 0.15"), QStringLiteral("0.07 0.4 0.14 0.15")} << QSize(512, 768) << cut;
    // Off the grid it is saved upright: the photo's own orientation turns the regions as a turn does. The copy
    // holds the stored pixels from 509 across on, 768 x 515 pixels as shown.
    QTest::newRow("MWG, stored on its side, cropped and saved upright")
        << false << false << false << 6 << QRect(0, 509, 768, 515) << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("0.6 0.502913 0.15 0.198835"), QStringLiteral("0.6 0.072505 0.15 0.14501")}
        << QSize(768, 515) << cut;
    QTest::newRow("Microsoft, cropped to the right half")
        << true << false << false << 0 << rightHalf << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("0.4, 0.325, 0.2, 0.15"), QStringLiteral("0, 0.325, 0.14, 0.15")} << QSize() << cut;
    QTest::newRow("Microsoft, turned right")
        << true << false << false << 0 << QRect() << 90 << QStringLiteral("Ben|Anna|Carl|Dora")
        << QStringList{QStringLiteral("0.525, 0.15, 0.15, 0.1"), QStringLiteral("0.525, 0.7, 0.15, 0.1"),
                       QStringLiteral("0.525, 0.47, 0.15, 0.1"), QStringLiteral("0.525, 0.43, 0.15, 0.1")}
        << QSize() << QString();
}

void TestSavedPlaces::regionsFollowThePicture()
{
    QFETCH(bool, microsoft);
    QFETCH(bool, pixels);
    QFETCH(bool, png);
    QFETCH(int, orientation);
    QFETCH(QRect, crop);
    QFETCH(int, turn);
    QFETCH(QString, names);
    QFETCH(QStringList, areas);
    QFETCH(QSize, applied);
    QFETCH(QString, notice);
    const QString path = photo(microsoft ? microsoftArguments() : mwgArguments(pixels), png, orientation);
    QVERIFY(!path.isEmpty());
    // The fixture holds the four faces as written.
    QCOMPARE(tagValues(path, {microsoft ? QStringLiteral("RegionPersonDisplayName") : QStringLiteral("RegionName")}),
             QStringList{QStringLiteral("Ben|Anna|Carl|Dora")});

    QString said, asked;
    QVERIFY(overwrite(path, {crop, turn}, &said, &asked));
    QCOMPARE(said, notice);
    QCOMPARE(asked, notice);

    if (microsoft) {
        const QStringList read = tagValues(path, {QStringLiteral("RegionPersonDisplayName"), QStringLiteral("RegionRectangle")});
        QCOMPARE(read.value(0), names);
        QCOMPARE(read.value(1), areas.join(QLatin1Char('|')));
        return;
    }
    const QStringList read = tagValues(
        path, {QStringLiteral("RegionName"), QStringLiteral("RegionAreaX"), QStringLiteral("RegionAreaY"),
               QStringLiteral("RegionAreaW"), QStringLiteral("RegionAreaH"), QStringLiteral("RegionAppliedToDimensionsW"),
               QStringLiteral("RegionAppliedToDimensionsH")});
    QCOMPARE(read.size(), 7);
    QCOMPARE(read.at(0), names);
    QStringList readAreas;
    const QStringList x = read.at(1).split(QLatin1Char('|')), y = read.at(2).split(QLatin1Char('|')),
                      w = read.at(3).split(QLatin1Char('|')), h = read.at(4).split(QLatin1Char('|'));
    for (int i = 0; i < x.size(); ++i)
        readAreas << QStringList{x.value(i), y.value(i), w.value(i), h.value(i)}.join(QLatin1Char(' '));
    QCOMPARE(readAreas, areas);
    QCOMPARE(QSize(read.at(5).toInt(), read.at(6).toInt()), applied);
}

// MWG's regions of a photo stored on its side (1600 x 1200, shown 1200 x 1600), given as some photo managers
// give them: for the picture as shown, the dimensions they apply to the shown size. Ben's face lies in the top
// half as shown, Anna's in the bottom half. They stay on their faces as shown after a crop (Ben's cut away, named)
// and a turn, and are written back for the copy as shown: saved upright (off the block grid, or turned), or on the
// grid keeping the blocks as stored and the photo's orientation, the copy's size as shown then being the
// dimensions. Regions whose dimensions are the stored size apply to the stored pixels, as MWG has it; so do those
// of a photo stored upside down, whose size as shown is the stored one (Ben's face lies at the top left as
// stored, at the bottom right as shown).
void TestSavedPlaces::regionsGivenAsShownFollow_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("given"); // the dimensions the fixture's regions apply to
    QTest::addColumn<bool>("pixels");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("areas"); // each "x y w h"
    QTest::addColumn<QSize>("applied");
    QTest::addColumn<int>("copyOrientation");
    QTest::addColumn<QString>("notice");

    const QString cut = QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: the regions cut away, such as named faces.");
    const QSize shown(1200, 1600), stored(1600, 1200);
    // The bottom half as shown, 803 pixels high: for a photo turned right to be shown, the right of the stored
    // pixels, off the block grid, saved upright; Anna's face lies 403 pixels down its middle then.
    const QRect bottom(0, 797, 1200, 803), bottomOnGrid(0, 800, 1200, 800);
    const QString anna = QStringLiteral("0.75 0.501868 0.2 0.398506");
    QTest::newRow("on its side, given as shown, cropped and saved upright")
        << 6 << shown << false << bottom << 0 << QStringLiteral("Anna") << QStringList{anna} << QSize(1200, 803) << 1
        << cut;
    QTest::newRow("on its side, given as shown, cropped on the block grid")
        << 6 << shown << false << bottomOnGrid << 0 << QStringLiteral("Anna")
        << QStringList{QStringLiteral("0.75 0.5 0.2 0.4")} << QSize(1200, 800) << 6 << cut;
    QTest::newRow("on its side, given as shown in pixels, cropped and saved upright")
        << 6 << shown << true << bottom << 0 << QStringLiteral("Anna")
        << QStringList{QStringLiteral("900 403 240 320")} << QSize(1200, 803) << 1 << cut;
    QTest::newRow("on its side, given as shown in pixels, cropped on the block grid")
        << 6 << shown << true << bottomOnGrid << 0 << QStringLiteral("Anna")
        << QStringList{QStringLiteral("900 400 240 320")} << QSize(1200, 800) << 6 << cut;
    QTest::newRow("on its side, given as shown, turned right")
        << 6 << shown << false << QRect() << 90 << QStringLiteral("Ben|Anna")
        << QStringList{QStringLiteral("0.75 0.25 0.2 0.2"), QStringLiteral("0.25 0.75 0.2 0.2")} << QSize(1600, 1200)
        << 1 << QString();
    // The top half as shown lies at the right of the stored pixels, off the block grid.
    QTest::newRow("on its other side, given as shown, cropped to the top half and saved upright")
        << 8 << shown << false << QRect(0, 0, 1200, 803) << 0 << QStringLiteral("Ben")
        << QStringList{QStringLiteral("0.25 0.498132 0.2 0.398506")} << QSize(1200, 803) << 1 << cut;
    QTest::newRow("on its other side, given as shown, cropped on the block grid")
        << 8 << shown << false << bottomOnGrid << 0 << QStringLiteral("Anna")
        << QStringList{QStringLiteral("0.75 0.5 0.2 0.4")} << QSize(1200, 800) << 8 << cut;
    QTest::newRow("on its other side, given as shown, turned left")
        << 8 << shown << false << QRect() << 270 << QStringLiteral("Ben|Anna")
        << QStringList{QStringLiteral("0.25 0.75 0.2 0.2"), QStringLiteral("0.75 0.25 0.2 0.2")} << QSize(1600, 1200)
        << 1 << QString();
    // As stored, Anna's face lies in the bottom half as shown, Ben's in the top half.
    QTest::newRow("on its side, given for the stored size, cropped and saved upright")
        << 6 << stored << false << bottom << 0 << QStringLiteral("Anna")
        << QStringList{QStringLiteral("0.25 0.501868 0.2 0.398506")} << QSize(1200, 803) << 1 << cut;
    // Cropped to the right half as shown, 803 pixels across: the left of the stored pixels, on the block grid; the
    // copy keeps them upside down, and Ben's face 400 pixels across them.
    QTest::newRow("upside down, its dimensions the stored size and the shown one")
        << 3 << stored << false << QRect(797, 0, 803, 1200) << 0 << QStringLiteral("Ben")
        << QStringList{QStringLiteral("0.498132 0.25 0.398506 0.2")} << QSize(803, 1200) << 3 << cut;
}

void TestSavedPlaces::regionsGivenAsShownFollow()
{
    QFETCH(int, orientation);
    QFETCH(QSize, given);
    QFETCH(bool, pixels);
    QFETCH(QRect, crop);
    QFETCH(int, turn);
    QFETCH(QString, names);
    QFETCH(QStringList, areas);
    QFETCH(QSize, applied);
    QFETCH(int, copyOrientation);
    QFETCH(QString, notice);
    const QVector<Face> faces{{"Ben", 0.25, 0.25, 0.2, 0.2}, {"Anna", 0.75, 0.75, 0.2, 0.2}};
    const QString path = photo(mwgArguments(pixels, given, faces), false, orientation, QSize(1600, 1200));
    QVERIFY(!path.isEmpty());
    const QString list = QStringLiteral("Xmp.mwg-rs.Regions/mwg-rs:RegionList");
    const QString name = QStringLiteral("mwg-rs:Name");
    const QMap<QString, QString> before = metadataOf(path);
    QCOMPARE(listed(before, list, name).join(QLatin1Char('|')), QStringLiteral("Ben|Anna"));
    QCOMPARE(appliedTo(before), given);

    QString said, asked;
    QVERIFY(overwrite(path, {crop, turn}, &said, &asked));
    QCOMPARE(said, notice);
    QCOMPARE(asked, notice);

    const QMap<QString, QString> after = metadataOf(path);
    QCOMPARE(after.value(QStringLiteral("Exif.Image.Orientation")).toInt(), copyOrientation);
    QCOMPARE(listed(after, list, name).join(QLatin1Char('|')), names);
    const auto field = [&after, &list](char f) {
        return listed(after, list, QStringLiteral("mwg-rs:Area/stArea:") + QLatin1Char(f));
    };
    const QStringList x = field('x'), y = field('y'), w = field('w'), h = field('h');
    QStringList read;
    for (int i = 0; i < x.size(); ++i)
        read << QStringList{x.value(i), y.value(i), w.value(i), h.value(i)}.join(QLatin1Char(' '));
    QCOMPARE(read, areas);
    QCOMPARE(appliedTo(after), applied);
}

// IPTC's image regions after a crop to the right half (Ben's and Dora's gone with their names, identifiers and
// roles, Anna's moved, Carl's cut) and after a turn (each turned, none gone); rectangles, circles and polygons,
// relative and in pixels. A rectangle and a polygon are cut to the copy: Carl's diamond keeps its part right of
// the middle, five vertices; a circle stays whole while at least half of it lies in the copy (Carl's, which
// reaches beyond the copy's left edge), else it goes: the crop's corner lies close inside Carl's circle, which
// keeps its centre but not half of it. Relative values are fractions of the copy's width and height, a radius
// of its width.
void TestSavedPlaces::iptcRegionsFollowThePicture_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<bool>("pixels");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QString>("names");
    // Each region's boundary: a rectangle's "x y w h", a circle's "x y radius", a polygon's vertices "x y, x y".
    QTest::addColumn<QStringList>("boundaries");
    QTest::addColumn<QString>("notice");

    const QString cut = QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: the regions cut away, such as named faces.");
    const QRect rightHalf(512, 0, 512, 768);
    const QString all = QStringLiteral("Ben|Anna|Carl|Dora");
    QTest::newRow("rectangles, relative, cropped to the right half")
        << QStringLiteral("rectangle") << false << rightHalf << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("0.4 0.325 0.2 0.15"), QStringLiteral("0 0.325 0.14 0.15")} << cut;
    QTest::newRow("rectangles, in pixels, turned right")
        << QStringLiteral("rectangle") << true << QRect() << 90 << all
        << QStringList{QStringLiteral("403 154 115 102"), QStringLiteral("403 717 115 102"),
                       QStringLiteral("403 481 115 102"), QStringLiteral("403 440 115 102")}
        << QString();
    QTest::newRow("circles, relative, turned right")
        << QStringLiteral("circle") << false << QRect() << 90 << all
        << QStringList{QStringLiteral("0.6 0.2 0.066667"), QStringLiteral("0.6 0.75 0.066667"),
                       QStringLiteral("0.6 0.52 0.066667"), QStringLiteral("0.6 0.48 0.066667")}
        << QString();
    QTest::newRow("circles, in pixels, cropped to the right half")
        << QStringLiteral("circle") << true << rightHalf << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("256 307 51"), QStringLiteral("20 307 51")} << cut;
    // Carl's circle (centre 532.48, 307.2, radius 51.2) keeps 39 % of it, its centre 10 pixels in from the left
    // and the bottom edge; Anna's reaches beyond the bottom edge and stays whole.
    QTest::newRow("circles, in pixels, cropped close round a centre")
        << QStringLiteral("circle") << true << QRect(522, 0, 502, 317) << 0 << QStringLiteral("Anna")
        << QStringList{QStringLiteral("246 307 51")} << cut;
    QTest::newRow("polygons, relative, cropped to the right half")
        << QStringLiteral("polygon") << false << rightHalf << 0 << QStringLiteral("Anna|Carl")
        << QStringList{QStringLiteral("0.4 0.4, 0.5 0.325, 0.6 0.4, 0.5 0.475"),
                       QStringLiteral("0 0.445, 0 0.355, 0.04 0.325, 0.14 0.4, 0.04 0.475")}
        << cut;
    QTest::newRow("polygons, in pixels, turned right")
        << QStringLiteral("polygon") << true << QRect() << 90 << all
        << QStringList{QStringLiteral("461 154, 518 205, 461 256, 403 205"),
                       QStringLiteral("461 717, 518 768, 461 819, 403 768"),
                       QStringLiteral("461 481, 518 532, 461 584, 403 532"),
                       QStringLiteral("461 440, 518 492, 461 543, 403 492")}
        << QString();
}

void TestSavedPlaces::iptcRegionsFollowThePicture()
{
    QFETCH(QString, shape);
    QFETCH(bool, pixels);
    QFETCH(QRect, crop);
    QFETCH(int, turn);
    QFETCH(QString, names);
    QFETCH(QStringList, boundaries);
    QFETCH(QString, notice);
    const QString path = photo(iptcArguments(shape, pixels), false);
    QVERIFY(!path.isEmpty());
    const QString list = QStringLiteral("Xmp.iptcExt.ImageRegion");
    const QString name = QStringLiteral("Iptc4xmpExt:Name"), id = QStringLiteral("Iptc4xmpExt:rId");
    const QString role = QStringLiteral("Iptc4xmpExt:rRole[1]/xmp:Identifier");
    QCOMPARE(listed(metadataOf(path), list, name).join(QLatin1Char('|')), QStringLiteral("Ben|Anna|Carl|Dora"));

    QString said, asked;
    QVERIFY(overwrite(path, {crop, turn}, &said, &asked));
    QCOMPARE(said, notice);
    QCOMPARE(asked, notice);

    // Each region that stays keeps its identifier and role, and its shape and unit.
    const QMap<QString, QString> after = metadataOf(path);
    QCOMPARE(listed(after, list, name).join(QLatin1Char('|')), names);
    QCOMPARE(listed(after, list, id).join(QLatin1Char('|')), names.toLower());
    const QStringList roles = listed(after, list, role);
    QCOMPARE(roles.size(), boundaries.size());
    for (const QString &kept : roles)
        QCOMPARE(kept, QStringLiteral("http://cv.iptc.org/newscodes/imageregionrole/subjectArea"));
    const QString bound = QStringLiteral("Iptc4xmpExt:RegionBoundary/Iptc4xmpExt:");
    const QStringList shapes = listed(after, list, bound + QStringLiteral("rbShape"));
    const QStringList units = listed(after, list, bound + QStringLiteral("rbUnit"));
    QStringList read;
    for (int i = 0; i < shapes.size(); ++i) {
        QCOMPARE(shapes.at(i), shape);
        QCOMPARE(units.at(i), pixels ? QStringLiteral("pixel") : QStringLiteral("relative"));
        const QString region = QStringLiteral("%1[%2]/%3").arg(list).arg(i + 1).arg(bound);
        const auto value = [&after, &region](const char *field) {
            return after.value(region + QLatin1String(field), QStringLiteral("-"));
        };
        if (shape == QLatin1String("rectangle")) {
            read << QStringList{value("rbX"), value("rbY"), value("rbW"), value("rbH")}.join(QLatin1Char(' '));
        } else if (shape == QLatin1String("circle")) {
            read << QStringList{value("rbX"), value("rbY"), value("rbRx")}.join(QLatin1Char(' '));
        } else {
            const QString vertices = region + QStringLiteral("rbVertices");
            const QStringList vx = listed(after, vertices, QStringLiteral("Iptc4xmpExt:rbX"));
            const QStringList vy = listed(after, vertices, QStringLiteral("Iptc4xmpExt:rbY"));
            QStringList points;
            for (int v = 0; v < vx.size(); ++v)
                points << vx.at(v) + QLatin1Char(' ') + vy.value(v);
            read << points.join(QStringLiteral(", "));
        }
    }
    QCOMPARE(read, boundaries);
}

// A panorama's cropped area moves with a crop and the whole panorama stays; a turn leaves a picture that no longer
// lies as the panorama's projection does, and its layout goes, named. The subject's area and location move and
// turn with the picture in the EXIF and the XMP, and go, named, when the crop cuts them away.
void TestSavedPlaces::placementFollowsOrIsNamed_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<int>("turn");
    // Left, top, width, height of the cropped area, the whole panorama's width and height, and the projection.
    QTest::addColumn<QString>("panorama");
    QTest::addColumn<QString>("subjectArea");
    QTest::addColumn<QString>("subjectLocation");
    QTest::addColumn<QString>("notice");
    const QString left = QStringLiteral("Image saved. Left out, as it no longer matches the edited picture: %1.");
    QTest::newRow("cropped to the right half")
        << QRect(512, 0, 512, 768) << 0 << QStringLiteral("1124 50 1024 1536 8192 4096 equirectangular")
        << QStringLiteral("288 400 100 80") << QStringLiteral("388 300") << QString();
    QTest::newRow("cropped to the left half, the subject cut away")
        << QRect(0, 0, 512, 768) << 0 << QStringLiteral("100 50 1024 1536 8192 4096 equirectangular") << QStringLiteral("-")
        << QStringLiteral("-") << left.arg(QStringLiteral("the regions cut away, such as named faces"));
    QTest::newRow("cropped to a part")
        << QRect(400, 192, 512, 384) << 0 << QStringLiteral("900 434 1024 768 8192 4096 equirectangular")
        << QStringLiteral("400 208 100 80") << QStringLiteral("500 108") << QString();
    QTest::newRow("turned right")
        << QRect() << 90 << QStringLiteral("- - - - - - -") << QStringLiteral("368 800 80 100")
        << QStringLiteral("468 900") << left.arg(QStringLiteral("the panorama layout"));
}

void TestSavedPlaces::placementFollowsOrIsNamed()
{
    QFETCH(QRect, crop);
    QFETCH(int, turn);
    QFETCH(QString, panorama);
    QFETCH(QString, subjectArea);
    QFETCH(QString, subjectLocation);
    QFETCH(QString, notice);
    const QString path = photo(placementArguments(), false);
    QVERIFY(!path.isEmpty());
    QCOMPARE(tagValues(path, {QStringLiteral("ExifIFD:SubjectArea"), QStringLiteral("XMP-exif:SubjectLocation")}),
             (QStringList{QStringLiteral("800 400 100 80"), QStringLiteral("900|300")}));

    QString said, asked;
    QVERIFY(overwrite(path, {crop, turn}, &said, &asked));
    QCOMPARE(said, notice);
    QCOMPARE(asked, notice);
    const QStringList fields{QStringLiteral("CroppedAreaLeftPixels"), QStringLiteral("CroppedAreaTopPixels"),
                             QStringLiteral("CroppedAreaImageWidthPixels"), QStringLiteral("CroppedAreaImageHeightPixels"),
                             QStringLiteral("FullPanoWidthPixels"), QStringLiteral("FullPanoHeightPixels"),
                             QStringLiteral("ProjectionType")};
    QStringList gpano;
    for (const QString &field : fields)
        gpano << QStringLiteral("XMP-GPano:") + field;
    QCOMPARE(tagValues(path, gpano).join(QLatin1Char(' ')), panorama);
    const QStringList subject = tagValues(path, {QStringLiteral("ExifIFD:SubjectArea"), QStringLiteral("XMP-exif:SubjectArea"),
                                                 QStringLiteral("ExifIFD:SubjectLocation"), QStringLiteral("XMP-exif:SubjectLocation")});
    QCOMPARE(subject.value(0), subjectArea);
    QCOMPARE(subject.value(1), QString(subjectArea).replace(QLatin1Char(' '), QLatin1Char('|')));
    QCOMPARE(subject.value(2), subjectLocation);
    QCOMPARE(subject.value(3), QString(subjectLocation).replace(QLatin1Char(' '), QLatin1Char('|')));
}

// A motion photo's video after the picture, which a crop or a turn leaves out, is named as the video, as a mosaic
// names it, in the notice and in the question; a phone's (the XMP names it) and a Samsung trailer's, whose other
// blocks are named as data.
void TestSavedPlaces::cutVideoIsNamedAsVideo_data()
{
    QTest::addColumn<bool>("samsung");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QString>("notice");
    const QString video = QStringLiteral("Image saved. Not kept: the video stored after the photo.");
    const QString videoAndData = QStringLiteral("Image saved. Not kept: the video stored after the photo and the data stored after the picture.");
    QTest::newRow("motion photo, cropped") << false << QRect(0, 0, 120, 100) << 0 << video;
    QTest::newRow("motion photo, turned right") << false << QRect() << 90 << video;
    QTest::newRow("Samsung motion photo, cropped") << true << QRect(0, 0, 120, 100) << 0 << videoAndData;
    QTest::newRow("Samsung motion photo, turned around") << true << QRect() << 180 << videoAndData;
}

void TestSavedPlaces::cutVideoIsNamedAsVideo()
{
    QFETCH(bool, samsung);
    QFETCH(QRect, crop);
    QFETCH(int, turn);
    QFETCH(QString, notice);
    motionfixtures::MovieSpec spec;
    spec.format = "mp4";
    MAKE_MOVIE(movie, spec);
    const QString path = m_dir->filePath(QStringLiteral("motion.jpg"));
    const QByteArray bytes = samsung ? motionfixtures::sefMotionPhoto(motionfixtures::jpeg(), movie)
                                     : motionfixtures::jpeg(motionfixtures::PhotoSpec(),
                                                            motionfixtures::motionPhotoXmpSegment(movie.size()))
            + movie;
    QVERIFY(motionfixtures::writeFile(path, bytes));

    QString said, asked;
    QVERIFY(overwrite(path, {crop, turn}, &said, &asked));
    QCOMPARE(said, notice);
    QCOMPARE(asked, notice);
    // The video went, and so did the XMP that described it.
    QVERIFY(!metadata_fixtures::readAll(path).contains("ftyp"));
    QCOMPARE(text(metadata_fixtures::exiftool({QStringLiteral("-s3"), QStringLiteral("-XMP-GCamera:All"), path})), QString());
}

QTEST_MAIN(TestSavedPlaces)
#include "tst_savedplaces.moc"
