// Overwrite through the window, as the user does it: a photo opened in a MainWindow, Edit, a drawing on the
// page, Done, the question answered Overwrite. Timed from the answer to the file replaced at its path (polled),
// beside a plain decode and encode of the same file run just before it, run by run:
//   - 24 MP camera-like JPEG (6000 x 4000, 4:2:0, libjpeg quality 92), a small rectangle, against
//     `djpeg | cjpeg -quality 90`;
//   - 50 MP JPEG (8660 x 5773), a small rectangle, likewise;
//   - the same 50 MP JPEG with a mosaic over its top half, likewise, and another with a restart marker after
//     every MCU row, as many cameras write them;
//   - 24 MP PNG (8-bit RGB, written by ImageMagick), a small rectangle, against Qt's own PNG read and write at the
//     zlib level the editor writes with.
// Each fixture is made at run time from its own fractal plasma and noise. Each save runs in a process of its own
// (the bench runs itself with --one), so that its memory is its own: printed are the longest time the window's
// event loop did not turn during the save (a 5 ms timer measures the gaps), the same until the window shows the
// file as written, and the peak resident memory during the save and of the whole process.
// Then the time from Done to the question "Save your edits?" on a 24 MP JPEG whose MPF index of 4,000 entries
// lists small pictures after it (large previews, and pictures of no known kind cut off before their end), beside
// the same photo without them, and on a PNG whose XMP holds 6,000 properties; a mosaic on the photo with previews
// and on the PNG, where the save looks into every text for a picture, beside a rectangle on the same file (each in
// a process of its own, --question).
// Then, in process: Save as JPEG of a small picture whose XMP has thousands of properties (3,000 and 6,000).
//
//   bench_editor_save [--runs N] [--cases jpeg24,jpeg50,mosaic50,mosaic50r,png24,mpf]
//
// Targets: JPEG within 2 times the plain decode and encode (the small drawing on 24 MP toward 1.2 times), PNG
// within 1.5 times; peak resident memory of the 50 MP mosaic saves under 1.2 GB; no event-loop gap over 100 ms
// during the save; the question within a second whatever the index holds; the XMP save well under a second at
// 3,000 properties.

#include "editor/imageeditorwidget.h"
#include "mainwindow/editsavedialog.h"
#include "mainwindow/mainwindow.h"
#include "viewer/imageviewertoolbar.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The editor writes PNG at this writer quality (zlib level 1); the peer writes at the same.
constexpr int kPngQuality = 85;

struct Case
{
    QString name;
    QSize size;
    QString suffix;
    int seed = 0;
    // What is drawn: a small rectangle, or a mosaic over the top half of the picture.
    QString drawing = QStringLiteral("rectangle");
    // A restart marker after every MCU row, as many cameras write them.
    bool restarts = false;
};

const QVector<Case> &allCases()
{
    static const QVector<Case> cases = {
        {QStringLiteral("jpeg24"), QSize(6000, 4000), QStringLiteral("jpg"), 11},
        {QStringLiteral("jpeg50"), QSize(8660, 5773), QStringLiteral("jpg"), 23},
        {QStringLiteral("mosaic50"), QSize(8660, 5773), QStringLiteral("jpg"), 23, QStringLiteral("mosaic")},
        {QStringLiteral("mosaic50r"), QSize(8660, 5773), QStringLiteral("jpg"), 29, QStringLiteral("mosaic"), true},
        {QStringLiteral("png24"), QSize(6000, 4000), QStringLiteral("png"), 37},
    };
    return cases;
}

bool runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    if (!ok)
        out() << "  " << program << " failed: " << process.readAllStandardError() << "\n";
    return ok;
}

// A photo-like picture: a fractal plasma, enlarged, under sensor-like noise; JPEG by cjpeg (quality 92, 4:2:0),
// PNG by ImageMagick.
QString makeFixture(const QString &folder, const Case &c)
{
    const QString path = folder + QStringLiteral("/fixture-%1.%2").arg(c.name, c.suffix);
    const QString ppm = folder + QStringLiteral("/fixture-%1.ppm").arg(c.name);
    const QSize small = c.size / 8;
    if (!runTool(QStringLiteral("convert"),
                 {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(small.width()).arg(small.height()),
                  QStringLiteral("-seed"), QString::number(c.seed), QStringLiteral("plasma:fractal"),
                  QStringLiteral("-blur"), QStringLiteral("0x1"), QStringLiteral("-resize"),
                  QStringLiteral("%1x%2!").arg(c.size.width()).arg(c.size.height()), QStringLiteral("-attenuate"),
                  QStringLiteral("0.6"), QStringLiteral("+noise"), QStringLiteral("Gaussian"), QStringLiteral("-depth"),
                  QStringLiteral("8"), c.suffix == QLatin1String("png") ? path : ppm}))
        return QString();
    if (c.suffix == QLatin1String("jpg")) {
        QStringList options = {QStringLiteral("-quality"), QStringLiteral("92")};
        if (c.restarts)
            options << QStringLiteral("-restart") << QStringLiteral("1");
        const bool coded = runTool(QStringLiteral("cjpeg"), options + QStringList{QStringLiteral("-outfile"), path, ppm});
        QFile::remove(ppm);
        if (!coded)
            return QString();
    }
    return path;
}

bool copyFresh(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

qint64 peakRssKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts a new peak of resident memory from what is resident now.
void resetPeakRss()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

ino_t inodeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

void waitFor(const std::function<bool()> &done, int limitMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A photo opened in a window and the editor begun on it, settled: the page painted once (the picture scaled
// down for it). Null when something failed (said on the output).
ImageEditorWidget *editorOn(MainWindow &window, const QString &path)
{
    window.resize(1600, 1000);
    window.show();
    if (!window.openImageFile(path, false)) {
        out() << "failed open\n";
        return nullptr;
    }
    waitFor([&] { return !window.currentImage().isNull() && !window.isImageDecodeRunning() && !window.isScanRunning(); });
    auto *toolBar = window.findChild<ImageViewerToolBar *>();
    ImageEditorWidget *editor = window.editor();
    if (!toolBar || !editor) {
        out() << "failed window\n";
        return nullptr;
    }
    emit toolBar->editImageRequested();
    waitFor([&] { return editor->isVisible() && !window.isEditingLoadPending() && editor->width() > 200; });
    if (!editor->isVisible()) {
        out() << "failed editor\n";
        return nullptr;
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return editor;
}

// Where the editor shows a picture of `size` on its page, fitted (as the editor places it: 16 pixels at each
// side, 40 above for its bar, 8 below, 56 in all down the page).
QRectF fittedOnPage(const QWidget *page, const QSize &size)
{
    const double fit = qMin((page->width() - 32.0) / size.width(), (page->height() - 56.0) / size.height());
    const double w = size.width() * fit, h = size.height() * fit;
    return QRectF((page->width() - w) / 2, 40 + (page->height() - 48 - h) / 2, w, h);
}

// A drag on the page with the tool chosen: a small rectangle near the middle, or a mosaic over the top half of
// the picture of `size`.
bool draw(ImageEditorWidget *editor, const QString &drawing, const QSize &size)
{
    auto mouse = [editor](QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, editor->mapToGlobal(at.toPoint()),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &event);
    };
    QPointF from(editor->width() * 0.4, editor->height() * 0.4);
    QPointF to = from + QPointF(60, 50);
    if (drawing == QLatin1String("mosaic")) {
        // The tools come first on the editor's bar: rectangle, ellipse, arrow, pen, mosaic, text, crop.
        const QList<QToolButton *> tools =
            editor->toolbar()->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
        if (tools.size() < 5)
            return false;
        tools.at(4)->click();
        const QRectF picture = fittedOnPage(editor, size);
        from = picture.topLeft() + QPointF(1, 1);
        to = QPointF(picture.right() - 1, picture.center().y());
    }
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCoreApplication::processEvents();
    return editor->needsSave();
}

// One Overwrite through the window; prints "result <save ms> <gap ms> <gap until shown ms> <peak KB during save>
// <peak KB> <returned ms>" or "failed <why>".
int overwriteOnce(const QString &path, const QString &drawing)
{
    const QSize size = QImageReader(path).size();
    MainWindow window;
    ImageEditorWidget *editor = editorOn(window, path);
    if (!editor)
        return 1;
    if (!draw(editor, drawing, size)) {
        out() << "failed draw\n";
        return 1;
    }
    edit_save_dialog::setAnswerForTest([](QWidget *, const QString &, bool) { return int(edit_save_dialog::Overwrite); });
    auto *done = editor->toolbar()->findChild<QPushButton *>(QStringLiteral("editorDoneButton"));

    const ino_t before = inodeOf(path);
    QElapsedTimer clock;
    qint64 replacedAt = -1, longestGap = 0, gapUntilShown = 0, lastTick = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (replacedAt < 0)
            longestGap = qMax(longestGap, now - lastTick);
        gapUntilShown = qMax(gapUntilShown, now - lastTick);
        if (replacedAt < 0 && inodeOf(path) != before)
            replacedAt = now;
        lastTick = now;
    });
    resetPeakRss();
    tick.start();
    clock.start();
    done->click();
    const qint64 returnedAt = clock.elapsed();
    waitFor([&] { return replacedAt >= 0; });
    const qint64 peakDuringSave = peakRssKb("VmHWM:");
    // Until the window shows the file as written.
    waitFor([&] { return !editor->isVisible() && !window.isImageDecodeRunning(); });
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tick.stop();
    if (replacedAt < 0 || editor->isVisible()) {
        out() << "failed save\n";
        return 1;
    }
    QImageReader check(path);
    if (check.size() != size || check.read().isNull()) {
        out() << "failed written file " << check.errorString() << "\n";
        return 1;
    }
    out() << "result " << replacedAt << ' ' << longestGap << ' ' << gapUntilShown << ' ' << peakDuringSave << ' '
          << peakRssKb("VmHWM:") << ' ' << returnedAt << "\n";
    return 0;
}

// The peer for PNG: Qt's own reader and writer, the same libpng, at the editor's zlib level.
int plainPng(const QString &from, const QString &to)
{
    QImageReader reader(from);
    const QImage image = reader.read();
    QImageWriter writer(to, "png");
    writer.setQuality(kPngQuality);
    return !image.isNull() && writer.write(image) ? 0 : 1;
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The plain decode and encode of one file, timed as a whole in a process of its own.
qint64 peer(const Case &c, const QString &file, const QString &folder)
{
    const QString target = folder + QStringLiteral("/peer.") + c.suffix;
    QElapsedTimer clock;
    clock.start();
    bool ok;
    if (c.suffix == QLatin1String("jpg"))
        ok = runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("djpeg \"$0\" | cjpeg -quality 90 > \"$1\""),
                                            file, target});
    else
        ok = runTool(QCoreApplication::applicationFilePath(), {QStringLiteral("--plain-png"), file, target});
    const qint64 elapsed = clock.elapsed();
    QFile::remove(target);
    return ok ? elapsed : -1;
}

struct Figures
{
    QVector<double> ours, peers, ratios, gaps, gapsShown, rssSave, rss;
};

void compare(const QStringList &wanted, int runs, const QString &folder)
{
    QVector<Case> cases;
    QStringList fixtures;
    for (const Case &c : allCases()) {
        if (!wanted.contains(c.name))
            continue;
        out() << "Making " << c.name << " (" << c.size.width() << " x " << c.size.height() << ")...\n";
        out().flush();
        const QString fixture = makeFixture(folder, c);
        if (fixture.isEmpty())
            continue;
        cases << c;
        fixtures << fixture;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString place = folder + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(place);
        environment.insert(QString::fromLatin1(name), place);
    }
    environment.insert(QStringLiteral("ORVEX_AUTOMATED_TEST"), QStringLiteral("1"));
    QVector<Figures> figures(cases.size());
    for (int run = 1; run <= runs; ++run) {
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases.at(i);
            const QString work = folder + QStringLiteral("/work-%1/photo.%2").arg(c.name, c.suffix);
            QDir().mkpath(QFileInfo(work).path());
            if (!copyFresh(fixtures.at(i), work))
                continue;
            const qint64 reference = peer(c, work, folder);
            QProcess child;
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), work, c.drawing});
            child.waitForFinished(-1);
            const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
            if (fields.size() != 7 || fields.first() != "result" || reference <= 0) {
                out() << QStringLiteral("  run %1, %2: failed (%3)\n").arg(run).arg(c.name, QString::fromUtf8(fields.join(' ')));
                continue;
            }
            Figures &f = figures[i];
            const double ours = fields.at(1).toDouble();
            f.ours << ours;
            f.peers << double(reference);
            f.ratios << ours / double(reference);
            f.gaps << fields.at(2).toDouble();
            f.gapsShown << fields.at(3).toDouble();
            f.rssSave << fields.at(4).toDouble() / 1024;
            f.rss << fields.at(5).toDouble() / 1024;
            out() << QStringLiteral("  run %1, %2: Overwrite to file replaced %3 ms, plain %4 ms, ratio %5; longest "
                                    "gap %6 ms (%7 ms until shown); peak RSS %8 MB during the save, %9 MB in all\n")
                         .arg(run)
                         .arg(c.name)
                         .arg(ours)
                         .arg(reference)
                         .arg(ours / double(reference), 0, 'f', 2)
                         .arg(fields.at(2).constData())
                         .arg(fields.at(3).constData())
                         .arg(fields.at(4).toDouble() / 1024, 0, 'f', 0)
                         .arg(fields.at(5).toDouble() / 1024, 0, 'f', 0);
            out().flush();
        }
    }
    out() << "Medians:\n";
    for (int i = 0; i < cases.size(); ++i) {
        const Figures &f = figures.at(i);
        const bool png = cases.at(i).suffix == QLatin1String("png");
        out() << QStringLiteral("  %1: ours %2 ms, %3 %4 ms, ratio %5 (target %6); longest gap %7 ms (%8 ms until "
                                "shown); peak RSS %9 MB during the save, %10 MB in all; %11 runs\n")
                     .arg(cases.at(i).name)
                     .arg(median(f.ours), 0, 'f', 0)
                     .arg(png ? QStringLiteral("Qt PNG read + write") : QStringLiteral("djpeg | cjpeg -quality 90"))
                     .arg(median(f.peers), 0, 'f', 0)
                     .arg(median(f.ratios), 0, 'f', 2)
                     .arg(png ? QStringLiteral("1.5") : QStringLiteral("2"))
                     .arg(median(f.gaps), 0, 'f', 0)
                     .arg(median(f.gapsShown), 0, 'f', 0)
                     .arg(median(f.rssSave), 0, 'f', 0)
                     .arg(median(f.rss), 0, 'f', 0)
                     .arg(f.ours.size());
    }
    out().flush();
}

// A small photo-like picture for the XMP case.
QImage smallPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(40, 90, 40));
    painter.fillRect(image.rect(), sky);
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
    smallPhoto(120, 80).save(&buffer, "PNG");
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

// Done on a drawing (a small rectangle, or a mosaic over the top half), the question answered "Keep editing" at
// once; prints "result <ms from Done to the question>" or "failed <why>".
int questionOnce(const QString &path, const QString &drawing)
{
    MainWindow window;
    ImageEditorWidget *editor = editorOn(window, path);
    if (!editor)
        return 1;
    if (!draw(editor, drawing, QImageReader(path).size())) {
        out() << "failed draw\n";
        return 1;
    }
    QElapsedTimer clock;
    qint64 askedAt = -1;
    edit_save_dialog::setAnswerForTest([&](QWidget *, const QString &, bool) {
        askedAt = clock.elapsed();
        return int(edit_save_dialog::KeepEditing);
    });
    auto *done = editor->toolbar()->findChild<QPushButton *>(QStringLiteral("editorDoneButton"));
    clock.start();
    done->click();
    if (askedAt < 0 || !editor->isVisible()) {
        out() << "failed question\n";
        return 1;
    }
    out() << "result " << askedAt << "\n";
    return 0;
}

QByteArray bytes16(quint16 value)
{
    const char bytes[2] = {char(value >> 8), char(value)};
    return QByteArray(bytes, 2);
}

// `primary` with an MPF index (big-endian, after its SOI) that lists it and `count` - 1 copies of `picture`
// stored one after another after its EOI, each of the type in `attributes`.
QByteArray withPictureIndex(const QByteArray &primary, const QByteArray &picture, int count, quint32 attributes)
{
    constexpr int kEntries = 50; // from the TIFF header: header 8, three directory entries, next directory 4
    const int payload = 4 + kEntries + 16 * count;
    // The segment adds its marker, its length and the payload to the primary.
    const qint64 primarySize = primary.size() + 4 + payload;
    // The TIFF header lies after the SOI, the marker, the length and "MPF" 00.
    const qint64 header = 2 + 2 + 2 + 4;
    QByteArray tiff = QByteArray("MM\0*", 4) + bigEndian(8) + bytes16(3);
    tiff += bytes16(0xb000) + bytes16(7) + bigEndian(4) + QByteArray("0100");
    tiff += bytes16(0xb001) + bytes16(4) + bigEndian(1) + bigEndian(quint32(count));
    tiff += bytes16(0xb002) + bytes16(7) + bigEndian(quint32(16 * count)) + bigEndian(kEntries);
    tiff += bigEndian(0);
    tiff += bigEndian(0x20030000) + bigEndian(quint32(primarySize)) + bigEndian(0) + bytes16(0) + bytes16(0);
    for (int i = 1; i < count; ++i) {
        const qint64 at = primarySize + qint64(i - 1) * picture.size();
        tiff += bigEndian(attributes) + bigEndian(quint32(picture.size())) + bigEndian(quint32(at - header))
            + bytes16(0) + bytes16(0);
    }
    const QByteArray segment =
        QByteArray("\xff\xe2", 2) + bytes16(quint16(payload + 2)) + QByteArray("MPF\0", 4) + tiff;
    QByteArray file = primary.left(2) + segment + primary.mid(2);
    for (int i = 1; i < count; ++i)
        file += picture;
    return file;
}

// The time to the question on a 24 MP JPEG without an index, and with an index of 4,000 entries: 3,999 large
// previews after it, and as many pictures of no known kind cut off before their end. Run by run.
void questionTimes(int runs, const QString &folder)
{
    Case c{QStringLiteral("mpf24"), QSize(6000, 4000), QStringLiteral("jpg"), 41};
    out() << "Making " << c.name << "...\n";
    out().flush();
    const QString plain = makeFixture(folder, c);
    if (plain.isEmpty())
        return;
    QFile file(plain);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray primary = file.readAll();
    file.close();
    QByteArray small;
    QBuffer buffer(&small);
    buffer.open(QIODevice::WriteOnly);
    smallPhoto(240, 180).save(&buffer, "JPEG", 92);
    struct Variant
    {
        QString name;
        QByteArray bytes;
        QVector<double> times;
        // A mosaic: the save then looks into every text for a picture.
        QString drawing = QStringLiteral("rectangle");
        QString suffix = QStringLiteral("jpg");
    };
    const QByteArray previews = withPictureIndex(primary, small, 4000, 0x010001);
    QVector<Variant> variants = {
        {QStringLiteral("24 MP JPEG without an index"), primary, {}},
        {QStringLiteral("24 MP JPEG with 3,999 previews in its index"), previews, {}},
        {QStringLiteral("24 MP JPEG with 3,999 cut-off pictures in its index"),
         withPictureIndex(primary, small.left(small.size() - 2), 4000, 0), {}},
        {QStringLiteral("24 MP JPEG with 3,999 previews in its index, mosaic"), previews, {}, QStringLiteral("mosaic")},
    };
    // A catalogue's PNG whose XMP holds 6,000 properties, under a rectangle and under a mosaic.
    QByteArray catalogue;
    QBuffer pngBuffer(&catalogue);
    pngBuffer.open(QIODevice::WriteOnly);
    smallPhoto(120, 80).save(&pngBuffer, "PNG");
    catalogue.insert(33, pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + manyPropertiesXmp(6000)));
    variants.append({QStringLiteral("PNG with an XMP of 6,000 properties"), catalogue, {}, QStringLiteral("rectangle"),
                     QStringLiteral("png")});
    variants.append({QStringLiteral("PNG with an XMP of 6,000 properties, mosaic"), catalogue, {},
                     QStringLiteral("mosaic"), QStringLiteral("png")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVEX_AUTOMATED_TEST"), QStringLiteral("1"));
    for (int run = 1; run <= runs; ++run) {
        for (int i = 0; i < variants.size(); ++i) {
            Variant &variant = variants[i];
            const QString path = folder + QStringLiteral("/work-question-%1/photo.%2").arg(i).arg(variant.suffix);
            QDir().mkpath(QFileInfo(path).path());
            QFile photo(path);
            if (!photo.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || photo.write(variant.bytes) != variant.bytes.size())
                return;
            photo.close();
            QProcess child;
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--question"), path, variant.drawing});
            child.waitForFinished(-1);
            const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
            if (fields.size() != 2 || fields.first() != "result") {
                out() << QStringLiteral("  run %1, %2: failed (%3)\n").arg(run).arg(variant.name,
                                                                             QString::fromUtf8(fields.join(' ')));
                continue;
            }
            variant.times << fields.at(1).toDouble();
            out() << QStringLiteral("  run %1, question on the %2: %3 ms\n")
                         .arg(run)
                         .arg(variant.name)
                         .arg(fields.at(1).constData());
            out().flush();
        }
    }
    out() << "Medians of the time from Done to the question (target under 1000 ms; a mosaic beside the same file "
             "under a rectangle, as a ratio):\n";
    for (const Variant &variant : qAsConst(variants)) {
        QString ratio;
        if (variant.drawing == QLatin1String("mosaic")) {
            const QString peer = variant.name.left(variant.name.lastIndexOf(QLatin1String(", mosaic")));
            for (const Variant &other : qAsConst(variants)) {
                if (other.name == peer && median(other.times) > 0)
                    ratio = QStringLiteral(", ratio %1").arg(median(variant.times) / median(other.times), 0, 'f', 2);
            }
        }
        out() << QStringLiteral("  %1 (%2 MB): %3 ms%4; %5 runs\n")
                     .arg(variant.name)
                     .arg(variant.bytes.size() / 1048576.0, 0, 'f', 1)
                     .arg(median(variant.times), 0, 'f', 0)
                     .arg(ratio)
                     .arg(variant.times.size());
    }
    out().flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == QLatin1String("--one"))
        return overwriteOnce(args.at(1), args.at(2));
    if (args.size() == 3 && args.first() == QLatin1String("--question"))
        return questionOnce(args.at(1), args.at(2));
    if (args.size() == 3 && args.first() == QLatin1String("--plain-png"))
        return plainPng(args.at(1), args.at(2));
    int runs = 5;
    QStringList cases = {QStringLiteral("jpeg24"), QStringLiteral("jpeg50"), QStringLiteral("mosaic50"),
                         QStringLiteral("mosaic50r"), QStringLiteral("png24"), QStringLiteral("mpf")};
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs"))
            runs = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--cases"))
            cases = args.at(i + 1).split(QLatin1Char(','));
    }
    QTemporaryDir dir;
    compare(cases, runs, dir.path());
    if (cases.contains(QStringLiteral("mpf")))
        questionTimes(runs, dir.path());
    saveManyProperties(dir.path(), 3000);
    saveManyProperties(dir.path(), 6000);
    return 0;
}
