// What a save keeps of the file type itself: pages, frames and inks that no save keeps refuse Overwrite and are
// named by Save as; a BMP keeps its transparency, a lossless WebP and a TIFF with unassociated alpha keep the
// colour under transparent pixels; a file overwritten keeps its tags, rating and group. Read back with the
// tools a user trusts (ImageMagick, tiffinfo, dwebp, webpinfo, getfattr).

#include "editortesthelpers.h"

#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "support/fixtureprogram.h"
#include "support/metadatafixtures.h"
#include "support/motionfixtures.h"
#include "support/pngfixture.h"
#include "support/rgbprofiles.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QSet>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace editor_test;
using Editor = ImageEditorWidget;
using metadata_fixtures::readAll;
using motionfixtures::writeFile;

namespace {

QByteArray tool(const QString &program, const QStringList &arguments, QString *failure = nullptr)
{
    QByteArray output;
    QString error;
    if (!fixture_program::run(program, arguments, &error, &output)) {
        qWarning().noquote() << error;
        if (failure)
            *failure = error;
        return QByteArray();
    }
    return output.isEmpty() ? QByteArray("") : output;
}

bool made(const QString &program, const QStringList &arguments)
{
    return !tool(program, arguments).isNull();
}

QImage shownImage(const QString &path)
{
    return loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
}

// A picture whose frames differ, so that no tool merges them.
QImage frame(int index, const QSize &size = QSize(96, 64))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 70) % 360, 200, 220));
    QPainter(&image).fillRect(QRect(index * 8, 10, 20, 20), Qt::black);
    return image;
}

// Frames as PNG files in `folder`, named f0.png, f1.png…
QStringList framesIn(const QString &folder, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString file = folder + QStringLiteral("/f%1.png").arg(i);
        if (!frame(i).save(file, "PNG"))
            return {};
        files << file;
    }
    return files;
}

// 160 x 120 RGBA, alpha 0 to 16 over distinct colours in the left half, opaque colours in the right half.
png_fixture::Picture colourUnderAlpha()
{
    png_fixture::Picture png;
    png.width = 160;
    png.height = 120;
    png.colorType = png_fixture::Rgba;
    png.rows = [](int y, QByteArray &row) {
        for (int x = 0; x < 160; ++x) {
            row[4 * x] = char((x * 7 + y * 3 + 1) & 0xff);
            row[4 * x + 1] = char((x * 13 + 91) & 0xff);
            row[4 * x + 2] = char((y * 11 + x * 5) & 0xff);
            row[4 * x + 3] = char(x < 80 ? (x + y) % 17 : 255);
        }
    };
    return png;
}

// A picture as ImageMagick reads it, through a PNG of 8 or 16 bits a sample, never premultiplied.
QImage magickValues(const QString &path)
{
    const QByteArray png = tool(QStringLiteral("convert"), {path + QStringLiteral("[0]"), QStringLiteral("PNG32:-")});
    QImage image = QImage::fromData(png, "PNG");
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A WebP as libwebp's own decoder gives it: dwebp writes its samples, unpremultiplied, as a PAM.
QImage dwebpValues(const QString &path)
{
    const QByteArray pam = tool(QStringLiteral("dwebp"), {QStringLiteral("-pam"), path, QStringLiteral("-o"), QStringLiteral("-")});
    const int end = pam.indexOf("ENDHDR\n");
    if (!pam.startsWith("P7") || end < 0)
        return QImage();
    int width = 0, height = 0, depth = 0;
    for (const QByteArray &line : pam.left(end).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && words[0] == "WIDTH")
            width = words[1].toInt();
        else if (words.size() == 2 && words[0] == "HEIGHT")
            height = words[1].toInt();
        else if (words.size() == 2 && words[0] == "DEPTH")
            depth = words[1].toInt();
    }
    const char *data = pam.constData() + end + 7;
    if (depth != 4 || pam.size() - end - 7 < width * height * 4)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto *p = reinterpret_cast<const uchar *>(data + 4 * (y * width + x));
            image.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
        }
    }
    return image;
}

// The pixels of two pictures of one size that differ outside `skip`, each of red, green, blue and alpha
// compared as stored; -1 for pictures of different sizes.
int differingOutside(const QImage &a, const QImage &b, const QRect &skip)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!skip.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                ++count;
        }
    }
    return count;
}

// The distinct colours under pixels of alpha 0 to 16.
int coloursUnderLowAlpha(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) <= 16)
                colours.insert(pixel & 0xffffff);
        }
    }
    return colours.size();
}

void drawRectangle(Editor &editor, const QRect &rect)
{
    ImageEditorTestAccess(editor).elements()
        << element(Editor::Rectangle, rect.topLeft(), rect.bottomRight() + QPoint(1, 1), QColor(240, 30, 40), 6);
}

const QRect kDrawn(110, 70, 30, 30);
const QRect kDrawnArea = kDrawn.adjusted(-8, -8, 8, 8);

} // namespace

class TestImageEditorSaveFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void overwriteOnlyWhereEverythingIsKept_data();
    void overwriteOnlyWhereEverythingIsKept();
    void bmpKeepsItsTransparency_data();
    void bmpKeepsItsTransparency();
    void colourUnderTransparencyIsKept_data();
    void colourUnderTransparencyIsKept();
    void losslessWebpKeepsItsProfile();
    void overwriteKeepsTheFilesAttributes();

private:
    QTemporaryDir m_settings;
    QTemporaryDir *m_dir = nullptr;
};

void TestImageEditorSaveFormats::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateSettings(m_settings.path());
}

void TestImageEditorSaveFormats::init()
{
    resetTheme();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestImageEditorSaveFormats::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// A file with more than the one picture a save writes (further pages, an animation, ink values) is not
// overwritten: Overwrite is not offered and does nothing, and a copy saved as PNG names what it left out.
// Files with nothing more are overwritten as before and their copies name nothing of the kind.
void TestImageEditorSaveFormats::overwriteOnlyWhereEverythingIsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("named");
    QTest::newRow("three-page TIFF") << "pages3" << false
                                     << "Not kept: pages 2–3 of the TIFF; only the first page was saved.";
    QTest::newRow("two-page TIFF") << "pages2" << false << "Not kept: page 2 of the TIFF; only the first page was saved.";
    QTest::newRow("CMYK TIFF") << "cmyk" << false << "Not kept: the CMYK ink values; colours are stored as RGB.";
    QTest::newRow("animated PNG") << "apng" << false << "Not kept: the animation (6 frames); the first frame was saved.";
    QTest::newRow("animated WebP") << "awebp" << false
                                   << "Not kept: the animation (3 frames); the first frame was saved.";
    QTest::newRow("animated GIF") << "agif" << false << "Not kept: the animation (4 frames); the first frame was saved.";
    QTest::newRow("one-page TIFF") << "tiff" << true << "";
    QTest::newRow("still PNG") << "png" << true << "";
}

void TestImageEditorSaveFormats::overwriteOnlyWhereEverythingIsKept()
{
    QFETCH(QString, kind);
    QFETCH(bool, overwrite);
    QFETCH(QString, named);
    const QString folder = m_dir->path();
    const QString convert = QStringLiteral("convert");
    QString path;
    if (kind.startsWith(QLatin1String("pages"))) {
        path = folder + QStringLiteral("/scan.tif");
        QVERIFY(made(convert, framesIn(folder, kind.right(1).toInt()) << path));
        QCOMPARE(tool(QStringLiteral("tiffinfo"), {path}).count("TIFF Directory"), kind.right(1).toInt());
    } else if (kind == QLatin1String("cmyk")) {
        path = folder + QStringLiteral("/print.tif");
        QVERIFY(made(convert, {framesIn(folder, 1).value(0), QStringLiteral("-colorspace"), QStringLiteral("CMYK"), path}));
        QVERIFY(tool(QStringLiteral("tiffinfo"), {path}).contains("Photometric Interpretation: separated"));
    } else if (kind == QLatin1String("apng")) {
        path = folder + QStringLiteral("/moving.png");
        QVERIFY(made(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                               QStringLiteral("testsrc=size=96x64:rate=5"), QStringLiteral("-frames:v"),
                                               QStringLiteral("6"), QStringLiteral("-plays"), QStringLiteral("0"),
                                               QStringLiteral("-f"), QStringLiteral("apng"), path}));
        QVERIFY(readAll(path).contains("acTL"));
    } else if (kind == QLatin1String("awebp")) {
        path = folder + QStringLiteral("/moving.webp");
        QStringList arguments{QStringLiteral("-loop"), QStringLiteral("0"), QStringLiteral("-lossless")};
        arguments << framesIn(folder, 3) << QStringLiteral("-o") << path;
        QVERIFY(made(QStringLiteral("img2webp"), arguments));
        QVERIFY(tool(QStringLiteral("webpinfo"), {path}).contains("Animation: 1"));
    } else if (kind == QLatin1String("agif")) {
        path = folder + QStringLiteral("/moving.gif");
        QVERIFY(made(convert, QStringList{QStringLiteral("-delay"), QStringLiteral("10")} << framesIn(folder, 4) << path));
        QCOMPARE(tool(QStringLiteral("identify"), {path}).count('\n'), 4);
    } else {
        path = folder + (kind == QLatin1String("tiff") ? QStringLiteral("/still.tif") : QStringLiteral("/still.png"));
        QVERIFY(frame(0).save(path));
    }
    const QByteArray before = readAll(path);

    Editor editor;
    const QImage shown = shownImage(path);
    QVERIFY(!shown.isNull());
    editor.begin(shown, path);
    ImageEditorTestAccess access(editor);
    access.documentContent().waitForFinished();
    drawRectangle(editor, QRect(40, 20, 20, 20));
    QCOMPARE(editor.canOverwrite(), overwrite);
    if (!overwrite) {
        QVERIFY(!editor.saveOriginal());
        QCOMPARE(readAll(path), before);
    }

    const QString copy = folder + QStringLiteral("/copy.png");
    QVERIFY(access.saveToPath(copy));
    // The copy is one still picture, as ImageMagick reads it.
    QCOMPARE(tool(QStringLiteral("identify"), {copy}).count('\n'), 1);
    QVERIFY(!readAll(copy).contains("acTL"));
    if (named.isEmpty()) {
        QVERIFY2(!editor.saveNotice().contains(QStringLiteral("Not kept: ")), qPrintable(editor.saveNotice()));
        QVERIFY(editor.saveOriginal());
    } else {
        QVERIFY2(editor.saveNotice().contains(named), qPrintable(editor.saveNotice()));
        QVERIFY(editor.saveNotice().startsWith(QStringLiteral("Image saved.")));
    }
}

// A 32-bit BMP with transparency is overwritten as 32 bits with its alpha (ImageMagick reads every alpha
// value back as it was, away from the drawing); a 24-bit BMP stays 24 bits.
void TestImageEditorSaveFormats::bmpKeepsItsTransparency_data()
{
    QTest::addColumn<bool>("alpha");
    QTest::newRow("32-bit with alpha") << true;
    QTest::newRow("24-bit") << false;
}

void TestImageEditorSaveFormats::bmpKeepsItsTransparency()
{
    QFETCH(bool, alpha);
    const QString source = m_dir->filePath(QStringLiteral("source.png"));
    png_fixture::Picture png = colourUnderAlpha();
    if (alpha) {
        // Every alpha, not only the lowest: half transparent pixels across the picture.
        png.rows = [](int y, QByteArray &row) {
            for (int x = 0; x < 160; ++x) {
                row[4 * x] = char((x * 7 + y * 3 + 1) & 0xff);
                row[4 * x + 1] = char((x * 13 + 91) & 0xff);
                row[4 * x + 2] = char((y * 11 + x * 5) & 0xff);
                row[4 * x + 3] = char(x < 100 ? (x * 2 + y) & 0xff : 255);
            }
        };
    } else {
        png.colorType = png_fixture::Rgb;
        png.rows = [](int y, QByteArray &row) {
            for (int x = 0; x < 160; ++x) {
                row[3 * x] = char((x * 7 + y * 3 + 1) & 0xff);
                row[3 * x + 1] = char((x * 13 + 91) & 0xff);
                row[3 * x + 2] = char((y * 11 + x * 5) & 0xff);
            }
        };
    }
    QString error;
    QVERIFY2(png_fixture::write(source, png, &error), qPrintable(error));
    const QString path = m_dir->filePath(QStringLiteral("picture.bmp"));
    QVERIFY(made(QStringLiteral("convert"), {source, path}));
    QCOMPARE(int(quint8(readAll(path).at(28))), alpha ? 32 : 24);
    const QImage before = magickValues(path);
    QVERIFY(!before.isNull());
    if (alpha)
        QVERIFY(qAlpha(before.pixel(10, 10)) < 255);

    Editor editor;
    editor.begin(shownImage(path), path);
    drawRectangle(editor, kDrawn);
    QVERIFY(editor.canOverwrite());
    QVERIFY(editor.saveOriginal());

    const QByteArray saved = readAll(path);
    QVERIFY(saved.startsWith("BM"));
    QCOMPARE(int(quint8(saved.at(28))), alpha ? 32 : 24);
    const QString kind = QString::fromLatin1(tool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[channels]"), path}));
    QVERIFY2(kind.startsWith(alpha ? QStringLiteral("srgba") : QStringLiteral("srgb")) && (alpha || !kind.startsWith(QStringLiteral("srgba"))),
             qPrintable(kind));
    const QImage after = magickValues(path);
    QCOMPARE(differingOutside(after, before, kDrawnArea), 0);
    // Qt reads the alpha back too.
    QCOMPARE(QImage(path).hasAlphaChannel(), alpha);
    const QColor stroke = after.pixelColor(kDrawn.left() + 1, kDrawn.center().y());
    QVERIFY2(stroke.red() > 180 && stroke.green() < 90 && stroke.alpha() == 255, qPrintable(stroke.name(QColor::HexArgb)));
}

// Distinct colours under alpha 0 to 16 survive an overwrite of a lossless WebP (libwebp's decoder reads them
// back) and of a TIFF with unassociated alpha (ImageMagick reads them back, and tiffinfo says the alpha is
// still unassociated).
void TestImageEditorSaveFormats::colourUnderTransparencyIsKept_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("lossless WebP") << "webp";
    QTest::newRow("TIFF with unassociated alpha") << "tiff";
}

void TestImageEditorSaveFormats::colourUnderTransparencyIsKept()
{
    QFETCH(QString, format);
    const QString source = m_dir->filePath(QStringLiteral("source.png"));
    QString error;
    QVERIFY2(png_fixture::write(source, colourUnderAlpha(), &error), qPrintable(error));
    const bool webp = format == QLatin1String("webp");
    const QString path = m_dir->filePath(webp ? QStringLiteral("picture.webp") : QStringLiteral("picture.tif"));
    if (webp)
        QVERIFY(made(QStringLiteral("cwebp"), {QStringLiteral("-quiet"), QStringLiteral("-lossless"), QStringLiteral("-exact"),
                                               source, QStringLiteral("-o"), path}));
    else
        QVERIFY(made(QStringLiteral("convert"), {source, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("-define"),
                                                 QStringLiteral("tiff:alpha=unassociated"), path}));
    auto values = [webp](const QString &file) { return webp ? dwebpValues(file) : magickValues(file); };
    const QImage before = values(path);
    QCOMPARE(before.size(), QSize(160, 120));
    QVERIFY2(coloursUnderLowAlpha(before) > 1000, qPrintable(QString::number(coloursUnderLowAlpha(before))));

    Editor editor;
    editor.begin(shownImage(path), path);
    drawRectangle(editor, kDrawn);
    QVERIFY(editor.canOverwrite());
    QVERIFY(editor.saveOriginal());

    const QImage after = values(path);
    QCOMPARE(differingOutside(after, before, kDrawnArea), 0);
    const QColor stroke = after.pixelColor(kDrawn.left() + 1, kDrawn.center().y());
    QVERIFY2(stroke.red() > 180 && stroke.green() < 90 && stroke.alpha() == 255, qPrintable(stroke.name(QColor::HexArgb)));
    if (webp) {
        const QByteArray info = tool(QStringLiteral("webpinfo"), {path});
        QVERIFY2(info.contains("Format: Lossless"), info.constData());
    } else {
        const QByteArray info = tool(QStringLiteral("tiffinfo"), {path});
        QVERIFY2(info.contains("Extra Samples: 1<unassoc-alpha>"), info.constData());
        QVERIFY2(info.contains("Bits/Sample: 8"), info.constData());
    }
}

// A lossless WebP with a colour profile keeps the profile, as it did when Qt's writer wrote it.
void TestImageEditorSaveFormats::losslessWebpKeepsItsProfile()
{
    const QByteArray profile = rgb_profiles::adobeRgb();
    QImage picture = frame(1, QSize(160, 120)).convertToFormat(QImage::Format_ARGB32);
    picture.setColorSpace(QColorSpace::fromIccProfile(profile));
    const QString source = m_dir->filePath(QStringLiteral("source.png"));
    QVERIFY(picture.save(source, "PNG"));
    const QString path = m_dir->filePath(QStringLiteral("wide.webp"));
    QVERIFY(made(QStringLiteral("cwebp"), {QStringLiteral("-quiet"), QStringLiteral("-lossless"), QStringLiteral("-exact"),
                                           QStringLiteral("-metadata"), QStringLiteral("icc"), source, QStringLiteral("-o"), path}));
    QCOMPARE(QImageReader(path).read().colorSpace().iccProfile(), profile);
    const QImage before = dwebpValues(path);

    Editor editor;
    editor.begin(shownImage(path), path);
    drawRectangle(editor, kDrawn);
    QVERIFY(editor.saveOriginal());

    const QByteArray info = tool(QStringLiteral("webpinfo"), {path});
    QVERIFY2(info.contains("ICCP: 1") && info.contains("Format: Lossless"), info.constData());
    QCOMPARE(QImageReader(path).read().colorSpace().iccProfile(), profile);
    QCOMPARE(differingOutside(dwebpValues(path), before, kDrawnArea), 0);
}

// Overwrite keeps the file's extended attributes (the desktop's tags and rating) and its group, besides its
// mode; the save names nothing lost.
void TestImageEditorSaveFormats::overwriteKeepsTheFilesAttributes()
{
    // In the build folder, whose file system is the one a user's photos are on, rather than a temporary one
    // that may take no user attributes.
    QTemporaryDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/attributes-XXXXXX"));
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("tagged.png"));
    QVERIFY(frame(2, QSize(160, 120)).save(path, "PNG"));
    QString refused;
    if (tool(QStringLiteral("setfattr"), {QStringLiteral("-n"), QStringLiteral("user.xdg.tags"), QStringLiteral("-v"),
                                          QStringLiteral("harbour,dusk"), path}, &refused)
            .isNull())
        QSKIP(qPrintable(QStringLiteral("this file system takes no user attributes: ") + refused));
    QVERIFY(made(QStringLiteral("setfattr"), {QStringLiteral("-n"), QStringLiteral("user.baloo.rating"), QStringLiteral("-v"),
                                              QStringLiteral("8"), path}));
    QVERIFY(made(QStringLiteral("setfattr"), {QStringLiteral("-n"), QStringLiteral("user.xdg.comment"), QStringLiteral("-v"),
                                              QStringLiteral("0x00ff10"), path}));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Another group than the one a new file gets: the process's own can give any group only as root.
    const struct group *other = ::getgrnam("nogroup");
    const bool root = ::geteuid() == 0 && other;
    if (root)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), uid_t(-1), other->gr_gid), 0);
    const QByteArray attributesBefore =
        tool(QStringLiteral("getfattr"), {QStringLiteral("-d"), QStringLiteral("-e"), QStringLiteral("hex"), path});
    QVERIFY(attributesBefore.contains("user.baloo.rating"));
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

    Editor editor;
    editor.begin(shownImage(path), path);
    drawRectangle(editor, kDrawn);
    QVERIFY(editor.saveOriginal());

    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino || after.st_mtime >= before.st_mtime);
    const QByteArray attributesAfter =
        tool(QStringLiteral("getfattr"), {QStringLiteral("-d"), QStringLiteral("-e"), QStringLiteral("hex"), path});
    QCOMPARE(attributesAfter, attributesBefore);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_gid, before.st_gid);
    if (root)
        QCOMPARE(tool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%G"), path}).trimmed(), QByteArray("nogroup"));
    QCOMPARE(editor.saveNotice(), QString());
    // The picture itself was saved.
    QVERIFY(QImage(path).pixelColor(kDrawn.left() + 1, kDrawn.center().y()).red() > 180);
}

QTEST_MAIN(TestImageEditorSaveFormats)
#include "tst_imageeditorsaveformats.moc"
