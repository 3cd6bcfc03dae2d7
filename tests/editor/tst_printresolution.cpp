// The print resolution a picture declares, read from the bytes the edit started from as from the file, for every
// format the viewer opens; and a copy's writer's density taken out again when the picture declared none.

#include "editor/printresolution.h"

#include "support/exiftoolsession.h"
#include "support/fixtureprogram.h"
#include "support/heiffixture.h"
#include "support/metadatafixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

// exiftool through the one kept open for the program; the other metadata fixtures by name, so that theirs
// (an exiftool of its own for each read, which on a busy machine takes most of the time limit) is not found
// beside it.
using exiftool_session::exiftool;
using metadata_fixtures::readAll;

namespace {

constexpr double kMetresPerInch = 0.0254;

QImage picture(int width = 48, int height = 32)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(40, 90, 160));
    painter.fillRect(QRect(0, 0, width / 2, height / 2), QColor(220, 180, 40));
    painter.fillRect(QRect(width / 2, height / 2, width / 2, height / 2), QColor(30, 160, 60));
    return image;
}

QImage withDpi(QImage image, int xDpi, int yDpi)
{
    image.setDotsPerMeterX(qRound(xDpi / kMetresPerInch));
    image.setDotsPerMeterY(qRound(yDpi / kMetresPerInch));
    return image;
}

QByteArray encoded(const QImage &image, const QByteArray &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return QImageWriter(&buffer, format).write(image) ? bytes : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool convert(const QStringList &arguments)
{
    QString error;
    const bool ran = fixture_program::run(QStringLiteral("/usr/bin/convert"), arguments, &error);
    if (!ran)
        qWarning("%s", qPrintable(error));
    return ran;
}

const QStringList kResolution300{QStringLiteral("-EXIF:XResolution=300"), QStringLiteral("-EXIF:YResolution=300"),
                                 QStringLiteral("-EXIF:ResolutionUnit=inches")};

// A file of the kind a row names, made at test time; empty when it could not be made.
QString makeFile(const QString &kind, const QString &folder)
{
    const QString gradient = QStringLiteral("gradient:#203040-#e0c0a0");
    const QString base = folder + QStringLiteral("/picture");
    const auto exiftoolOn = [](const QString &path, const QStringList &arguments) {
        return !exiftool(QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} << arguments << path)
                    .isNull();
    };
    QString error;
    if (kind == QLatin1String("jpeg-300x150")) {
        const QString path = base + QStringLiteral(".jpg");
        return writeFile(path, encoded(withDpi(picture(), 300, 150), "jpg")) ? path : QString();
    }
    if (kind == QLatin1String("jpeg-none")) {
        const QString path = base + QStringLiteral(".jpg");
        return convert({QStringLiteral("-size"), QStringLiteral("48x32"), gradient, QStringLiteral("-strip"), path}) ? path : QString();
    }
    if (kind == QLatin1String("png-300")) {
        const QString path = base + QStringLiteral(".png");
        return writeFile(path, encoded(withDpi(picture(), 300, 300), "png")) ? path : QString();
    }
    if (kind == QLatin1String("png-none")) {
        const QString path = base + QStringLiteral(".png");
        return convert({QStringLiteral("-size"), QStringLiteral("48x32"), gradient, QStringLiteral("-strip"), path}) ? path : QString();
    }
    if (kind == QLatin1String("tiff-300") || kind == QLatin1String("tiff-none")) {
        const QString path = base + QStringLiteral(".tif");
        QStringList arguments{QStringLiteral("-size"), QStringLiteral("48x32"), gradient, QStringLiteral("-depth"),
                              QStringLiteral("8"), QStringLiteral("-define"), QStringLiteral("tiff:endian=msb")};
        if (kind == QLatin1String("tiff-300"))
            arguments << QStringLiteral("-density") << QStringLiteral("300") << QStringLiteral("-units")
                      << QStringLiteral("PixelsPerInch");
        return convert(arguments << path) ? path : QString();
    }
    if (kind == QLatin1String("webp-300") || kind == QLatin1String("webp-none")) {
        const QString path = base + QStringLiteral(".webp");
        if (!writeFile(path, encoded(picture(), "webp")))
            return QString();
        return kind == QLatin1String("webp-none") || exiftoolOn(path, kResolution300) ? path : QString();
    }
    if (kind == QLatin1String("heic-300")) {
        // heif-enc carries a JPEG's EXIF over, but not its JFIF header.
        const QString jpeg = base + QStringLiteral("-for-heic.jpg");
        const QString path = base + QStringLiteral(".heic");
        if (!writeFile(jpeg, encoded(picture(), "jpg")) || !exiftoolOn(jpeg, kResolution300)
            || !heif_fixture::encodeFile(jpeg, path, {}, &error))
            return QString();
        return path;
    }
    if (kind == QLatin1String("heic-none") || kind == QLatin1String("avif-none")) {
        const QString png = base + QStringLiteral("-for-heif.png");
        const QString path = base + (kind == QLatin1String("heic-none") ? QStringLiteral(".heic") : QStringLiteral(".avif"));
        if (!writeFile(png, encoded(withDpi(picture(), 300, 300), "png"))
            || !heif_fixture::encodeFile(png, path, {}, &error))
            return QString();
        return path;
    }
    if (kind == QLatin1String("gif")) {
        const QString path = base + QStringLiteral(".gif");
        return convert({QStringLiteral("-size"), QStringLiteral("48x32"), gradient, path}) ? path : QString();
    }
    if (kind == QLatin1String("bmp-300x150") || kind == QLatin1String("bmp-none")) {
        const QString path = base + QStringLiteral(".bmp");
        QByteArray bmp = encoded(withDpi(picture(), 300, 150), "bmp");
        // The info header's pixels per metre across and down, from byte 38.
        if (kind == QLatin1String("bmp-none") && bmp.size() > 46)
            bmp.replace(38, 8, QByteArray(8, '\0'));
        return writeFile(path, bmp) ? path : QString();
    }
    if (kind == QLatin1String("svg")) {
        const QString path = base + QStringLiteral(".svg");
        return writeFile(path, "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='32'>"
                               "<rect width='48' height='32' fill='#2040a0'/></svg>\n")
            ? path
            : QString();
    }
    if (kind == QLatin1String("psd-300")) {
        const QString path = base + QStringLiteral(".psd");
        return convert({QStringLiteral("-size"), QStringLiteral("48x32"), gradient, QStringLiteral("-density"),
                        QStringLiteral("300"), QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), path})
            ? path
            : QString();
    }
    if (kind == QLatin1String("damaged-tiff")) {
        const QString path = base + QStringLiteral(".tif");
        return writeFile(path, QByteArray("II*\0\xff\xff\xff\x7f", 8) + QByteArray(64, '\x5a')) ? path : QString();
    }
    const QString path = base + QStringLiteral(".txt");
    return writeFile(path, "Not a picture at all.\n") ? path : QString();
}

QString dpiText(const print_resolution::Density &density)
{
    if (!density.isValid())
        return QString();
    return QStringLiteral("%1 %2").arg(std::lround(density.xPerMetre * kMetresPerInch))
        .arg(std::lround(density.yPerMetre * kMetresPerInch));
}

// The tags exiftool reads in the groups asked for, by group and name, as numbers.
QMap<QString, QString> exiftoolTags(const QString &path, const QStringList &groups)
{
    QMap<QString, QString> tags;
    QStringList arguments{QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"), QStringLiteral("-n")};
    const QList<QByteArray> lines = exiftool(arguments << groups << path).split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            tags.insert(QString::fromUtf8(line.left(colon).simplified()), QString::fromUtf8(line.mid(colon + 1).trimmed()));
    }
    return tags;
}

QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestPrintResolution : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsTheDeclaredDensity_data();
    void readsTheDeclaredDensity();
    void removesTheWritersDensity_data();
    void removesTheWritersDensity();
    void leavesDamagedFilesAlone_data();
    void leavesDamagedFilesAlone();

private:
    QTemporaryDir *m_dir = nullptr;
};

void TestPrintResolution::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestPrintResolution::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// The density the file stores, the same from its bytes as from the file. A picture that was read and declares
// none says so whatever its format, so that its copy declares none either; of a file that cannot be read, or
// keeps its density where nothing here looks, nothing is said.
void TestPrintResolution::readsTheDeclaredDensity_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<bool>("declaresNone");
    QTest::newRow("JPEG, 300 by 150 dpi") << "jpeg-300x150" << "300 150" << false;
    QTest::newRow("JPEG with an aspect ratio only") << "jpeg-none" << QString() << true;
    QTest::newRow("PNG, 300 dpi") << "png-300" << "300 300" << false;
    QTest::newRow("PNG without pHYs") << "png-none" << QString() << true;
    QTest::newRow("big-endian TIFF, 300 dpi") << "tiff-300" << "300 300" << false;
    QTest::newRow("TIFF without resolution tags") << "tiff-none" << QString() << true;
    QTest::newRow("WebP with a 300 dpi EXIF") << "webp-300" << "300 300" << false;
    QTest::newRow("WebP without EXIF") << "webp-none" << QString() << true;
    QTest::newRow("HEIC with a 300 dpi EXIF") << "heic-300" << "300 300" << false;
    QTest::newRow("HEIC without EXIF") << "heic-none" << QString() << true;
    QTest::newRow("AVIF without EXIF") << "avif-none" << QString() << true;
    QTest::newRow("GIF") << "gif" << QString() << true;
    QTest::newRow("BMP, 300 by 150 dpi") << "bmp-300x150" << "300 150" << false;
    QTest::newRow("BMP without pixels per metre") << "bmp-none" << QString() << true;
    QTest::newRow("SVG") << "svg" << QString() << true;
    QTest::newRow("Photoshop file, its density in its own resources") << "psd-300" << QString() << false;
    QTest::newRow("damaged TIFF") << "damaged-tiff" << QString() << false;
    QTest::newRow("no picture") << "text" << QString() << false;
}

void TestPrintResolution::readsTheDeclaredDensity()
{
    QFETCH(QString, kind);
    QFETCH(QString, dpi);
    QFETCH(bool, declaresNone);
    const QString path = makeFile(kind, m_dir->path());
    QVERIFY(!path.isEmpty());
    bool fromFileNone = !declaresNone, fromBytesNone = !declaresNone;
    const print_resolution::Density fromFile = print_resolution::read(path, &fromFileNone);
    const print_resolution::Density fromBytes = print_resolution::read(readAll(path), &fromBytesNone);
    QCOMPARE(dpiText(fromBytes), dpi);
    QCOMPARE(fromBytesNone, declaresNone);
    QCOMPARE(fromBytes.xPerMetre, fromFile.xPerMetre);
    QCOMPARE(fromBytes.yPerMetre, fromFile.yPerMetre);
    QCOMPARE(fromFileNone, fromBytesNone);
    // Without the flag asked for, the density alone.
    QCOMPARE(dpiText(print_resolution::read(readAll(path))), dpi);
}

// The density a writer puts into every file (the screen's, from the picture) comes out again, the rest of the
// file as it was: a TIFF's first directory loses its three resolution tags in either byte order, a JPEG's JFIF
// header keeps only the aspect ratio, a PNG loses its pHYs chunk and a BMP its pixels per metre. exiftool reads
// no density back, and the pixels are the same.
void TestPrintResolution::removesTheWritersDensity_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("little-endian TIFF from Qt's writer") << "qt" << "tif";
    QTest::newRow("big-endian TIFF from ImageMagick") << "tiff-300" << "tif";
    QTest::newRow("TIFF without resolution tags") << "tiff-none" << "tif";
    QTest::newRow("JPEG from Qt's writer") << "qt" << "jpg";
    QTest::newRow("PNG from Qt's writer") << "qt" << "png";
    QTest::newRow("BMP from Qt's writer") << "qt" << "bmp";
}

void TestPrintResolution::removesTheWritersDensity()
{
    QFETCH(QString, kind);
    QFETCH(QString, suffix);
    QByteArray bytes;
    if (kind == QLatin1String("qt")) {
        bytes = encoded(withDpi(picture(), 300, 150), suffix.toLatin1());
    } else {
        const QString path = makeFile(kind, m_dir->path());
        QVERIFY(!path.isEmpty());
        bytes = readAll(path);
    }
    QVERIFY(!bytes.isEmpty());
    const QString before = m_dir->filePath(QStringLiteral("before.") + suffix);
    QVERIFY(writeFile(before, bytes));
    const bool hadDensity = kind != QLatin1String("tiff-none");
    QCOMPARE(print_resolution::read(bytes).isValid(), hadDensity);

    QByteArray stripped = bytes;
    print_resolution::removeDensity(&stripped);
    const QString after = m_dir->filePath(QStringLiteral("after.") + suffix);
    QVERIFY(writeFile(after, stripped));
    // Only a PNG loses bytes: its pHYs chunk.
    if (suffix != QLatin1String("png"))
        QCOMPARE(stripped.size(), bytes.size());
    QCOMPARE(decoded(stripped), decoded(bytes));
    bool declaresNone = false;
    QVERIFY(!print_resolution::read(stripped, &declaresNone).isValid());
    QVERIFY(declaresNone);
    if (!hadDensity)
        QVERIFY(stripped == bytes);

    if (suffix == QLatin1String("tif")) {
        QMap<QString, QString> expected = exiftoolTags(before, {QStringLiteral("-IFD0:All")});
        QCOMPARE(expected.contains(QStringLiteral("[IFD0] XResolution")), hadDensity);
        expected.remove(QStringLiteral("[IFD0] XResolution"));
        expected.remove(QStringLiteral("[IFD0] YResolution"));
        expected.remove(QStringLiteral("[IFD0] ResolutionUnit"));
        // Every other tag of the directory reads as before, its values where they were.
        QCOMPARE(exiftoolTags(after, {QStringLiteral("-IFD0:All")}), expected);
        QCOMPARE(exiftool({QStringLiteral("-s3"), QStringLiteral("-ExifByteOrder"), after}),
                 exiftool({QStringLiteral("-s3"), QStringLiteral("-ExifByteOrder"), before}));
    } else if (suffix == QLatin1String("jpg")) {
        const QMap<QString, QString> jfif = exiftoolTags(after, {QStringLiteral("-JFIF:All")});
        QCOMPARE(jfif.value(QStringLiteral("[JFIF] ResolutionUnit")), QStringLiteral("0"));
        QCOMPARE(jfif.value(QStringLiteral("[JFIF] XResolution")), QStringLiteral("1"));
        QCOMPARE(jfif.value(QStringLiteral("[JFIF] YResolution")), QStringLiteral("1"));
    } else if (suffix == QLatin1String("png")) {
        QCOMPARE(exiftoolTags(before, {QStringLiteral("-PNG-pHYs:All")}).value(QStringLiteral("[PNG-pHYs] PixelsPerUnitX")),
                 QStringLiteral("11811"));
        QVERIFY(exiftoolTags(after, {QStringLiteral("-PNG-pHYs:All")}).isEmpty());
    } else {
        // exiftool names the BMP header's fields as the file's own.
        const QStringList fields{QStringLiteral("-PixelsPerMeterX"), QStringLiteral("-PixelsPerMeterY")};
        QMap<QString, QString> bmp = exiftoolTags(before, fields);
        QCOMPARE(bmp.value(QStringLiteral("[File] PixelsPerMeterX")), QStringLiteral("11811"));
        QCOMPARE(bmp.value(QStringLiteral("[File] PixelsPerMeterY")), QStringLiteral("5906"));
        bmp = exiftoolTags(after, fields);
        QCOMPARE(bmp.value(QStringLiteral("[File] PixelsPerMeterX")), QStringLiteral("0"));
        QCOMPARE(bmp.value(QStringLiteral("[File] PixelsPerMeterY")), QStringLiteral("0"));
    }
}

// A file whose structure runs past its end is left as it is, and read as declaring nothing known.
void TestPrintResolution::leavesDamagedFilesAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray tiff = encoded(withDpi(picture(), 300, 300), "tif");
    const quint32 ifd = qFromLittleEndian<quint32>(tiff.constData() + 4);
    QByteArray countPastEnd = tiff;
    qToLittleEndian(quint16(0xfff0), countPastEnd.data() + ifd);
    QTest::newRow("TIFF whose directory lies past its end") << QByteArray("II*\0\xf0\xff\xff\x7f", 8) + QByteArray(32, '\0');
    QTest::newRow("TIFF whose directory counts more entries than it holds") << countPastEnd;
    QTest::newRow("TIFF cut short in its header") << QByteArray("MM\0*\0", 5);
    QTest::newRow("BMP cut short in its header") << encoded(withDpi(picture(), 300, 300), "bmp").left(30);
    QTest::newRow("nothing") << QByteArray();
}

void TestPrintResolution::leavesDamagedFilesAlone()
{
    QFETCH(QByteArray, bytes);
    QByteArray stripped = bytes;
    print_resolution::removeDensity(&stripped);
    QVERIFY(stripped == bytes);
    bool declaresNone = true;
    QVERIFY(!print_resolution::read(bytes, &declaresNone).isValid());
    QVERIFY(!declaresNone);
}

QTEST_MAIN(TestPrintResolution)
#include "tst_printresolution.moc"
