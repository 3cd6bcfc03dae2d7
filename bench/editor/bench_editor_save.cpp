// Saving a large edited picture (8000 x 6000 PNG, 48 MP) from the image editor:
//   - how long the save takes through the editor (saveOriginal over the document), and the longest time the
//     GUI thread went without running its event loop meanwhile (a 5 ms timer measures the gaps);
//   - the PNG encode alone at the writer's default zlib level and at the level the editor uses (1);
//   - Save as JPEG of a small picture whose XMP has thousands of properties (3,000 and 6,000, about 140 and
//     290 KB), which the save splits into a standard packet and extended XMP;
//   - Overwrite of a 24 MP camera JPEG (6000 x 4000, 4:2:0) with one rectangle drawn, in sRGB and with an
//     Adobe RGB profile, beside a plain libjpeg-turbo decode and encode of the same file, run by run.
//
//   bench_editor_save [width height]
//
// Targets: the window keeps turning its event loop during the save (longest gap well under 100 ms besides the
// flattening of the picture before the encode starts); the XMP save takes well under a second at 3,000
// properties and about twice that at 6,000 (it grows with the packet, not its square); the JPEG overwrite, sRGB
// and Adobe RGB alike, within 1.5 times the plain decode and encode.

#include "editor/imageeditorwidget.h"
#include "media/cancelflag.h"
#include "media/imagedecode.h"
#include "media/jpegdecode.h"
#include "media/jpegencode.h"

#include <QApplication>
#include <QBuffer>
#include <QColorSpace>
#include <QMouseEvent>
#include <QProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <zlib.h>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A photo-like picture: smooth gradients, fine lines and sensor-like noise, which zlib cannot fold away.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(40, 90, 40));
    painter.fillRect(image.rect(), sky);
    painter.setPen(QPen(QColor(250, 200, 70), width / 400.0));
    for (int i = 0; i < 80; ++i)
        painter.drawLine(QPointF(i * width / 80.0, 0), QPointF(width - i * width / 80.0, height));
    painter.end();
    QRandomGenerator noise(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(noise.bounded(9)) - 4;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    return image;
}

void encodeAlone(const QImage &image, int quality, const QString &label)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (quality >= 0)
        writer.setQuality(quality);
    QElapsedTimer timer;
    timer.start();
    const bool ok = writer.write(image);
    out() << QStringLiteral("  PNG encode, %1: %2 ms, %3 MB%4\n")
                 .arg(label)
                 .arg(timer.elapsed())
                 .arg(data.size() / 1e6, 0, 'f', 1)
                 .arg(ok ? QString() : QStringLiteral(" (failed)"));
    out().flush();
}

QByteArray bigEndian(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray typed = type + data;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc));
}

// An XMP packet of `count` simple properties, each a short sentence, as a catalogue tool writes them.
QByteArray manyPropertiesXmp(int count)
{
    QByteArray xmp = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                     "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                     "xmlns:cat='http://example.com/catalogue/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                     "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Harbour at dusk</rdf:li></rdf:Alt></dc:title>";
    for (int n = 0; n < count; ++n)
        xmp += "<cat:note" + QByteArray::number(n) + ">note " + QByteArray::number(n) + " on the pier</cat:note"
            + QByteArray::number(n) + ">";
    return xmp + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

// Save as JPEG of a 120 x 80 PNG that carries the packet.
void saveManyProperties(const QString &folder, int count)
{
    const QString document = folder + QStringLiteral("/catalogue-%1.png").arg(count);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo(120, 80).save(&buffer, "PNG");
    const QByteArray xmp = manyPropertiesXmp(count);
    png.insert(33, pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp));
    QFile file(document);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return;
    file.close();
    ImageEditorWidget editor;
    editor.begin(QImage(document), document);
    QElapsedTimer timer;
    timer.start();
    const QString target = folder + QStringLiteral("/catalogue-%1.jpg").arg(count);
    const bool saved = editor.saveToPath(target);
    out() << QStringLiteral("  Save as JPEG, XMP of %1 properties (%2 KB): %3 ms%4, file %5 KB\n")
                 .arg(count)
                 .arg(xmp.size() / 1024)
                 .arg(timer.elapsed())
                 .arg(saved ? QString() : QStringLiteral(" (failed)"))
                 .arg(QFileInfo(target).size() / 1024);
    out().flush();
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A camera-like JPEG of the photo: libjpeg's own encoder at quality 92, 4:2:0; with an ICC profile when given.
QString cameraJpeg(const QString &folder, const QString &name, const QImage &picture, const QByteArray &profile)
{
    const QString ppm = folder + QStringLiteral("/camera.ppm");
    const QString path = folder + QLatin1Char('/') + name;
    if (!picture.save(ppm, "PPM")
        || !runTool(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("92"), QStringLiteral("-outfile"), path, ppm}))
        return QString();
    if (!profile.isEmpty()) {
        const QString icc = folder + QStringLiteral("/profile.icc");
        QFile file(icc);
        if (!file.open(QIODevice::WriteOnly) || file.write(profile) != profile.size())
            return QString();
        file.close();
        if (!runTool(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                                  QStringLiteral("-ICC_Profile<=") + icc, path}))
            return QString();
    }
    return path;
}

// The reference: libjpeg-turbo decodes the whole file and codes it again with its own tables.
qint64 plainDecodeAndEncode(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    jpeg_decode::Request request;
    request.applyOrientation = false;
    const jpeg_decode::Result decoded = jpeg_decode::decode(path, request, CancelFlag());
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const jpeg_encode::Coding coding = jpeg_encode::readCoding(file.readAll());
    QByteArray out;
    QString error;
    jpeg_encode::encode(decoded.image, coding, 95, &out, &error);
    return timer.elapsed();
}

// The editor's Overwrite of the file with one rectangle drawn, as the user draws it.
qint64 editorOverwrite(const QString &path, bool *saved)
{
    const QImage shown = loadViewerImage(path, 4096, 256 << 20, false, CancelFlag()).image;
    ImageEditorWidget editor;
    editor.resize(1200, 800);
    editor.show();
    editor.begin(shown, path);
    editor.repaint();
    QCoreApplication::processEvents();
    auto mouse = [&editor](QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, editor.mapToGlobal(at.toPoint()), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &event);
    };
    mouse(QEvent::MouseButtonPress, QPointF(500, 350), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(560, 400), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(560, 400), Qt::NoButton);
    QElapsedTimer timer;
    timer.start();
    *saved = editor.saveOriginal();
    return timer.elapsed();
}

void jpegOverwrites(const QString &folder)
{
    const QImage picture = photo(6000, 4000);
    const QString srgb = cameraJpeg(folder, QStringLiteral("srgb.jpg"), picture, QByteArray());
    const QString adobe =
        cameraJpeg(folder, QStringLiteral("adobe.jpg"), picture, QColorSpace(QColorSpace::AdobeRgb).iccProfile());
    if (srgb.isEmpty() || adobe.isEmpty()) {
        out() << QStringLiteral("  JPEG overwrite: cjpeg or exiftool missing\n");
        return;
    }
    for (int run = 1; run <= 3; ++run) {
        for (const QString &path : {srgb, adobe}) {
            const qint64 reference = plainDecodeAndEncode(path);
            bool saved = false;
            const qint64 ours = editorOverwrite(path, &saved);
            out() << QStringLiteral("  run %1, %2: editor overwrite %3 ms%4, libjpeg-turbo decode + encode %5 ms, "
                                    "ratio %6 (target 1.5)\n")
                         .arg(run)
                         .arg(QFileInfo(path).fileName())
                         .arg(ours)
                         .arg(saved ? QString() : QStringLiteral(" (failed)"))
                         .arg(reference)
                         .arg(double(ours) / qMax<qint64>(1, reference), 0, 'f', 2);
            out().flush();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int width = args.size() > 2 ? args.at(1).toInt() : 8000;
    const int height = args.size() > 2 ? args.at(2).toInt() : 6000;
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("photo.png"));
    {
        QFile file(document);
        file.open(QIODevice::WriteOnly);
        file.write("placeholder");
    }
    const QImage image = photo(width, height);
    out() << QStringLiteral("Saving a %1 x %2 picture\n").arg(width).arg(height);

    ImageEditorWidget editor;
    editor.resize(1600, 1000);
    editor.show();
    editor.begin(image, document);
    // The page's first paint scales the picture down once; it belongs to opening, not to saving.
    editor.repaint();
    QCoreApplication::processEvents();

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, sinceTick.restart());
    });
    tick.start();
    sinceTick.start();
    QElapsedTimer timer;
    timer.start();
    const bool saved = editor.saveOriginal();
    const qint64 total = timer.elapsed();
    longestGap = qMax(longestGap, sinceTick.elapsed());
    tick.stop();
    out() << QStringLiteral("  editor save: %1 ms%2, longest event-loop gap %3 ms, file %4 MB\n")
                 .arg(total)
                 .arg(saved ? QString() : QStringLiteral(" (failed)"))
                 .arg(longestGap)
                 .arg(QFileInfo(document).size() / 1e6, 0, 'f', 1);
    encodeAlone(image, -1, QStringLiteral("writer default zlib level"));
    encodeAlone(image, 85, QStringLiteral("zlib level 1 (the editor's)"));
    saveManyProperties(dir.path(), 3000);
    saveManyProperties(dir.path(), 6000);
    jpegOverwrites(dir.path());
    return saved ? 0 : 1;
}
