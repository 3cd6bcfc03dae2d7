// Wall time and peak memory of loadViewerImage with the shown-image settings (4,096 px box, 96 MiB budget,
// pixel cache allowed), side by side with vipsthumbnail making the same 4,096 px box from the same file.
//
//   bench_decode [--work DIR] [--runs N] [case ...]   cases: jpeg48 png20k heicgrid heic12 region48 (default: all)
//                                                      and, asked for by name only: declared [photo16k padded32k
//                                                      padded65k arith65k progarith32k arithceiling progressive100]
// heicgrid also prints how soon its decode returns once cancelled part-way.
//
// declared is JPEGs whose frames declare more than their data codes, or more than a decode may take, decoded as
// the window shows a photo (DecodePurpose::Display) beside djpeg -scale 1/8 (libjpeg-turbo's own tool, as
// reduced as a decode goes, with no bound of its own) on the same file, and a real 100 MP progressive photo that
// must still open. djpeg may take gigabytes and minutes on them: it runs once per case, and not at all with
// --no-peer.
//
// region48 is the 1:1 detail of a 48 MP JPEG: the centre 3,840 x 2,160 source pixels that a 1,920 x 1,080
// view asks for at 1:1 (the visible part grown by half on each side), decoded by loadViewerImageRegion beside
// Qt's JPEG reader with a clip rectangle (how the region was decoded before libjpeg-turbo's cropping).
//
// Fixtures are made on the first run and kept in the work folder (default: <temp>/orvex-bench-decode).
// Each measurement is a fresh process, so peak memory (maximum resident set) belongs to that one decode.

#include "media/heifdecode.h"
#include "media/imagedecode.h"
#include "media/imagepixelcache.h"

#include "support/heiffixture.h"
#include "support/jpegsegments.h"
#include "support/pngfixture.h"
#include "support/streamedjpeg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <libheif/heif_version.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Makes large test pictures and compares the program's own decoders with other tools on time and
// peak memory. The executable plays two parts: started plainly, main drives the cases, and through
// runMeasured it starts itself again with --decode, --display, --region, --region-qt or --make, or
// starts an outside tool. Such a child does one job, prints its result and reports success by exit
// code; the driver picks up the text, wall time and peak memory and prints a table row. The work
// folder links the steps, since a fixture must lie there before its case can be measured. The
// cancelled decode is timed on a thread inside the driver.
extern char **environ;

namespace {

// A full 4096 x 4096 picture at 4 bytes a pixel takes 64 MiB, so the largest box still fits in the
// 96 MiB budget.
constexpr int kMaxDimension = 4096;
constexpr qint64 kShownImageBudget = qint64(96) << 20;

// Driver and children print through the same stream. In a child, standard output is the pipe that
// runMeasured reads, so what it prints ends up in the driver's table.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A photograph-like picture: smooth shading, edges and a little grain, continuous across tiles.
QRgb photoPixel(int x, int y)
{
    // The grain is a hash of the position, not a random sequence, so a pixel has the same colour
    // whichever tile it is drawn in and in whatever order. The unsigned products wrap around,
    // which is well defined.
    const quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u;
    // Four bits of the hash give 0 to 15, shifted to -8 to 7.
    const int grain = int((h >> 13) & 15) - 8;
    const double fx = x * 0.0021, fy = y * 0.0017;
    int r = int(128 + 90 * std::sin(fx * 3.1 + fy)) + grain;
    int g = int(120 + 80 * std::cos(fy * 2.3 - fx * 0.7)) + grain;
    // Blue switches between two ramps in a checkerboard of 640 x 480 cells, which gives hard
    // edges: 137 to 200 in one kind of cell, 60 to 123 in the other. For example x = 700, y = 10
    // gives 1 + 0, an odd sum, so 200 - 10 = 190 before grain.
    int b = ((x / 640 + y / 480) & 1) ? 200 - (y & 63) : 60 + (x & 63);
    return qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b + grain, 255));
}

// Draws the part of the endless picture that starts at (left, top). Neighbouring parts join
// without a seam because photoPixel gets absolute coordinates.
QImage photo(int left, int top, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = photoPixel(left + x, top + y);
    }
    return image;
}

// The whole picture is held in memory while it is coded: 8000 x 6000 x 4 bytes, or 192 MB.
bool makeJpeg(const QString &file)
{
    QImageWriter writer(file, "jpeg");
    writer.setQuality(90);
    return writer.write(photo(0, 0, 8000, 6000));
}

// The raw picture would be 20000 x 20000 x 3 bytes, or 1.2 GB, so it is handed over as a function
// that fills one row at a time rather than as a QImage.
bool makePng(const QString &file)
{
    png_fixture::Picture picture;
    picture.width = 20000;
    picture.height = 20000;
    picture.colorType = png_fixture::Rgb;
    picture.compressionLevel = 6;
    // Writes 3 x 20000 = 60,000 bytes straight into the row, which must already have that size.
    // The loop bound has to change together with picture.width.
    picture.rows = [](int y, QByteArray &row) {
        uchar *p = reinterpret_cast<uchar *>(row.data());
        for (int x = 0; x < 20000; ++x) {
            const QRgb c = photoPixel(x, y);
            *p++ = uchar(qRed(c));
            *p++ = uchar(qGreen(c));
            *p++ = uchar(qBlue(c));
        }
    };
    return png_fixture::write(file, picture);
}

// Goes through a PNG in the work folder because the encoder takes a file. That PNG is deleted
// whether or not the encoding worked.
bool makeHeic(const QString &file, const QString &work)
{
    const QString png = QDir(work).filePath(QStringLiteral("heic12-source.png"));
    if (!photo(0, 0, 4000, 3000).save(png))
        return false;
    QString error;
    const bool ok = heif_fixture::encodeFile(png, file, {QStringLiteral("-q"), QStringLiteral("80")}, &error);
    if (!ok)
        out() << "heif-enc: " << error << Qt::endl;
    QFile::remove(png);
    return ok;
}

// Cuts the picture into 512 px PNG tiles and has heif-enc join them into one grid image. The file
// names carry row and column with two digits, which is how the encoder finds the other tiles from
// the first.
bool makeGrid(const QString &file, const QString &work)
{
    QDir tiles(QDir(work).filePath(QStringLiteral("grid-tiles")));
    // Tiles left by an interrupted run would otherwise mix with the new set.
    tiles.removeRecursively();
    QDir().mkpath(tiles.path());
    // Gives 18 rows and 24 columns, 432 tiles. They cover 12288 x 9216, a little more than the
    // picture, so the true 12000 x 9000 is passed to the encoder separately.
    for (int row = 0; row * 512 < 9000; ++row)
        for (int column = 0; column * 512 < 12000; ++column)
            if (!photo(column * 512, row * 512, 512, 512)
                     .save(tiles.filePath(QStringLiteral("tile-%1-%2.png").arg(row, 2, 10, QLatin1Char('0')).arg(column, 2, 10, QLatin1Char('0')))))
                return false;
    QString error;
    const bool ok = heif_fixture::encodeFile(tiles.filePath(QStringLiteral("tile-00-00.png")), file,
                                             {QStringLiteral("-q"), QStringLiteral("80"), QStringLiteral("-p"), QStringLiteral("preset=veryfast"),
                                              QStringLiteral("-T"), QStringLiteral("--tiled-image-width"), QStringLiteral("12000"),
                                              QStringLiteral("--tiled-image-height"), QStringLiteral("9000")},
                                             &error);
    if (!ok)
        out() << "heif-enc: " << error << Qt::endl;
    tiles.removeRecursively();
    return ok;
}

// The files of the declared case: a name, what it is, and how it is made.
struct Declared {
    // The name is what the command line and the fixture's file name use; the title is the label in
    // the table.
    QString name, title;
    std::function<QByteArray(const QString &work)> make;
    // djpeg runs beside it: not where it would take more memory than a bench machine can spare (12.6 GB).
    bool peer = true;
};

// Codes a JPEG to a file and returns its bytes, empty if it could not be written or opened. The
// file name is fixed, so two calls must not run at once in the same work folder.
QByteArray streamed(const QString &work, const streamed_jpeg::Coding &coding, const streamed_jpeg::Row &row)
{
    const QString file = QDir(work).filePath(QStringLiteral("streamed.jpg"));
    if (!streamed_jpeg::write(file, coding, row))
        return QByteArray();
    QFile in(file);
    const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    QFile::remove(file);
    return bytes;
}

// Sets the size and the two coding modes; the other settings keep the defaults of Coding.
QByteArray photoJpeg(const QString &work, const QSize &size, bool arithmetic, bool progressive)
{
    streamed_jpeg::Coding coding;
    coding.size = size;
    coding.arithmetic = arithmetic;
    coding.progressive = progressive;
    return streamed(work, coding, streamed_jpeg::photoLike(3));
}

// Gives a small JPEG the frame size side x side and, if asked, adds zero bytes at the end until
// the file has paddedTo bytes. The padding makes the file larger without adding picture data. With
// the default of 0 nothing is added, since 0 is not above the file's size.
QByteArray declaring(QByteArray jpeg, int side, qint64 paddedTo = 0)
{
    jpeg = jpegsegments::declaringSize(jpeg, QSize(side, side));
    if (paddedTo > jpeg.size())
        jpeg += QByteArray(int(paddedTo - jpeg.size()), '\0');
    return jpeg;
}

// Built once, at the first call, so the reference stays valid until the program ends. Building the
// list makes no picture: the functions in it run when a --make child calls them.
const QVector<Declared> &declaredFiles()
{
    static const QVector<Declared> files{
        {QStringLiteral("photo16k"), QStringLiteral("160 KB progressive, says 16384^2"),
         [](const QString &w) { return declaring(photoJpeg(w, QSize(1130, 850), false, true), 16384); }},
        {QStringLiteral("padded32k"), QStringLiteral("same padded to 524 KB, says 32768^2"),
         [](const QString &w) { return declaring(photoJpeg(w, QSize(1130, 850), false, true), 32768, 524 * 1024); }},
        {QStringLiteral("padded65k"), QStringLiteral("same padded to 2.1 MB, says 65500^2"),
         [](const QString &w) { return declaring(photoJpeg(w, QSize(1130, 850), false, true), 65500, 2100 * 1024); },
         false},
        {QStringLiteral("arith65k"), QStringLiteral("1 KB arithmetic, says 65500^2"),
         [](const QString &w) { return declaring(photoJpeg(w, QSize(48, 32), true, false), 65500); }},
        {QStringLiteral("progarith32k"), QStringLiteral("progressive arithmetic, says 32768^2"),
         [](const QString &w) { return declaring(photoJpeg(w, QSize(320, 240), true, true), 32768); }},
        // The most a file of a few kilobytes may cost now: a noise picture coded 4:4:4 at quality 100 leaves the
        // arithmetic decoder's statistics busy, and its frame declares just under the ceiling of blocks.
        {QStringLiteral("arithceiling"), QStringLiteral("noise arithmetic, says 6688^2 (ceiling)"),
         [](const QString &w) {
             streamed_jpeg::Coding coding;
             coding.size = QSize(64, 48);
             coding.arithmetic = true;
             // Without chroma subsampling each of the three components has 6688 / 8 = 836 blocks a
             // side, so the frame declares 836 x 836 x 3 = 2,096,688 blocks. With chroma halved
             // both ways the same size would declare half as many.
             coding.lumaSampling = QSize(1, 1);
             coding.quality = 100;
             const auto noise = [](int y, int width, unsigned char *samples) {
                 // Three samples a pixel, interleaved. The cast keeps the low 8 bits of the
                 // shifted hash, so neighbouring samples have little in common.
                 for (int x = 0; x < 3 * width; ++x)
                     samples[x] = static_cast<unsigned char>((unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 13);
             };
             return declaring(streamed(w, coding, noise), 6688);
         }},
        {QStringLiteral("progressive100"), QStringLiteral("real 100 MP progressive (12000x8400)"),
         [](const QString &w) { return photoJpeg(w, QSize(12000, 8400), false, true); }},
    };
    return files;
}

// Returns 0 even when no image came out: for these files a refusal is a result like any other, and
// the printed error tells it apart from a picture.
int displayOnce(const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    LoadedImage result = loadViewerImage(file, kMaxDimension, kShownImageBudget, true, CancelFlag(), DecodePurpose::Display);
    out() << "display_ms=" << timer.elapsed() << " image=" << result.image.width() << "x" << result.image.height()
          << " error=\"" << result.error << "\"" << Qt::endl;
    return 0;
}

// The defaults describe a program that could not be started: exit code -1, no time, no memory.
struct Measured {
    double wallMs = 0;
    double peakMiB = 0;
    int exitCode = -1;
    QByteArray output;
};

// Runs a program and reports its wall time and the peak resident memory of that one child.
Measured runMeasured(const QStringList &arguments)
{
    Measured m;
    QVector<QByteArray> storage;
    // argv below points into these byte arrays, so they have to stay alive and unchanged until
    // posix_spawn has returned.
    for (const QString &a : arguments)
        storage << QFile::encodeName(a);
    QVector<char *> argv;
    for (QByteArray &a : storage)
        argv << a.data();
    // posix_spawn finds the end of the arguments by this null pointer.
    argv << nullptr;

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return m;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one pipe, so a failing tool's message arrives in
    // the same text as its result.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // There is no search through PATH, so the first argument must be the path of the program.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The driver has to give up its own write end, or the read loop below would wait for an end of
    // file that cannot come.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return m;
    }
    char buffer[4096];
    ssize_t n;
    // The pipe is emptied before the wait. In the other order a child with more output than the
    // pipe holds would block on writing while the driver waits for it to end.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        m.output.append(buffer, int(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage with RUSAGE_CHILDREN would give
    // the largest of all children so far.
    wait4(pid, &status, 0, &usage);
    m.wallMs = timer.nsecsElapsed() / 1e6;
    // Linux counts ru_maxrss in KiB, so 204800 becomes 200 MiB.
    m.peakMiB = usage.ru_maxrss / 1024.0;
    // 128 stands for a child ended by a signal, such as one killed for want of memory; it has no
    // exit status of its own.
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return m;
}

// Takes a copy because it sorts. For an even count it gives the upper of the two middle values, so
// 10, 20, 30, 40 gives 30; no values give 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

int decodeOnce(const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    LoadedImage result = loadViewerImage(file, kMaxDimension, kShownImageBudget, true, CancelFlag());
    // Read before the tile file is looked up, so that the lookup and the printing stay out of the
    // time.
    const qint64 ms = timer.elapsed();
    const qint64 tileBytes = result.pixelCache ? QFileInfo(result.pixelCache->path).size() : 0;
    out() << "decode_ms=" << ms << " image=" << result.image.width() << "x" << result.image.height()
          << " source=" << result.sourceSize.width() << "x" << result.sourceSize.height()
          << " scalingSource=" << result.scalingSource.width() << "x" << result.scalingSource.height()
          << " downscaled=" << result.downscaled << " tileFileMiB=" << (tileBytes >> 20)
          << " error=\"" << result.error << "\"" << Qt::endl;
    return result.image.isNull() ? 1 : 0;
}

// The centre of the 8000 x 6000 fixture: it starts at (2080, 1920) and is 1920 + 2 x 960 wide and
// 1080 + 2 x 540 high. It must change together with the size in makeJpeg.
const QRect kRegion48(8000 / 2 - 1920, 6000 / 2 - 1080, 3840, 2160);

// Both readers get the same rectangle and file, and each runs in its own child of this program, so
// start-up costs weigh the same on both sides.
int regionOnce(const QString &file, bool qtReader)
{
    QElapsedTimer timer;
    timer.start();
    QImage image;
    if (qtReader) {
        QImageReader reader(file);
        reader.setClipRect(kRegion48);
        image = reader.read();
    } else {
        image = loadViewerImageRegion(file, kRegion48, kMaxDimension, CancelFlag()).image;
    }
    out() << "region_ms=" << timer.elapsed() << " image=" << image.width() << "x" << image.height() << Qt::endl;
    return image.isNull() ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The child modes are recognised by their exact number of arguments and return before any
    // option is read.
    if (args.size() == 2 && args.first() == QLatin1String("--decode"))
        return decodeOnce(args.at(1));
    if (args.size() == 2 && args.first() == QLatin1String("--display"))
        return displayOnce(args.at(1));
    if (args.size() == 2 && (args.first() == QLatin1String("--region") || args.first() == QLatin1String("--region-qt")))
        return regionOnce(args.at(1), args.first() == QLatin1String("--region-qt"));
    // The arguments are --make, the name of the fixture, the file to write and the work folder.
    // This mode returns further down, once the lists of fixtures exist.
    const bool makeOnly = args.size() == 4 && args.first() == QLatin1String("--make");

    QString work = makeOnly ? args.at(3) : QDir(QDir::tempPath()).filePath(QStringLiteral("orvex-bench-decode"));
    int runs = 3;
    bool peer = true;
    QStringList cases;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--no-peer"))
            peer = false;
        else if (args[i] == QLatin1String("--work") && i + 1 < args.size())
            work = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else
            cases << args[i];
    }
    if (cases.isEmpty())
        cases = QStringList{QStringLiteral("jpeg48"), QStringLiteral("png20k"), QStringLiteral("heicgrid"), QStringLiteral("heic12"),
                            QStringLiteral("region48")};
    QDir().mkpath(work);
    if (cases.contains(QStringLiteral("declared"))) {
        out() << "bench_decode declared: loadViewerImage as the window shows a photo vs djpeg -scale 1/8; one run each; "
              << QThread::idealThreadCount() << " CPUs" << Qt::endl;
        out() << "case                                  |    bytes | orvex ms | orvex MiB | djpeg ms | djpeg MiB | MiB ratio | orvex result"
              << Qt::endl;
        // Names of single declared files are moved out of the list of cases. With "declared
        // photo16k" this one file runs; with "declared" alone, or "declared jpeg48", the list
        // stays empty and all of them run.
        QStringList only;
        for (const Declared &d : declaredFiles()) {
            if (cases.removeAll(d.name) > 0)
                only << d.name;
        }
        for (const Declared &d : declaredFiles()) {
            if (!only.isEmpty() && !only.contains(d.name))
                continue;
            const QString file = QDir(work).filePath(QStringLiteral("declared-%1.jpg").arg(d.name));
            // An existing file is used by its name alone. After a change to how a fixture is made,
            // the old one has to be deleted from the work folder.
            if (!QFileInfo::exists(file)) {
                // Made in a child process: the peak memory of later children must not inherit this one's.
                const Measured made = runMeasured({QCoreApplication::applicationFilePath(), QStringLiteral("--make"),
                                                   QStringLiteral("declared-") + d.name, file, work});
                if (made.exitCode != 0) {
                    out() << made.output << "could not make " << file << Qt::endl;
                    continue;
                }
            }
            const Measured ours = runMeasured({QCoreApplication::applicationFilePath(), QStringLiteral("--display"), file});
            Measured theirs;
            if (peer && d.peer)
                theirs = runMeasured({QStringLiteral("/usr/bin/djpeg"), QStringLiteral("-scale"), QStringLiteral("1/8"),
                                      QStringLiteral("-outfile"), QStringLiteral("/dev/null"), file});
            // The ratio is our peak over djpeg's. Where djpeg did not run its peak is 0, and the
            // row shows 0.000 instead of a division by zero.
            out() << QString::asprintf("%-37s | %8lld | %8.0f | %9.0f | %8.0f | %9.0f | %9.3f | ", qPrintable(d.title),
                                       QFileInfo(file).size(), ours.wallMs, ours.peakMiB, theirs.wallMs, theirs.peakMiB,
                                       theirs.peakMiB > 0 ? ours.peakMiB / theirs.peakMiB : 0.0)
                  << ours.output.trimmed() << Qt::endl;
        }
        // With the single names already taken out, whatever is left are cases of the main table;
        // if there are none the program is done.
        cases.removeAll(QStringLiteral("declared"));
        if (cases.isEmpty())
            return 0;
    }
    const QString vips = QStringLiteral("/usr/bin/vipsthumbnail");
    if (!QFileInfo(vips).isExecutable()) {
        out() << "vipsthumbnail (libvips-tools) is missing" << Qt::endl;
        return 2;
    }

    struct Case {
        QString name, title, file;
        // Gets the path to write to, which is a temporary name and not the final one.
        std::function<bool(const QString &)> make;
    };
    // The functions that need the work folder copy it here, so this list must come after the
    // options are read.
    const QVector<Case> all{
        {QStringLiteral("jpeg48"), QStringLiteral("48 MP JPEG (8000x6000)"), QStringLiteral("photo-8000x6000.jpg"), makeJpeg},
        {QStringLiteral("png20k"), QStringLiteral("20000x20000 PNG"), QStringLiteral("photo-20000x20000.png"), makePng},
        {QStringLiteral("heicgrid"), QStringLiteral("12000x9000 grid HEIC (512 px tiles)"), QStringLiteral("grid-12000x9000.heic"),
         [work](const QString &f) { return makeGrid(f, work); }},
        {QStringLiteral("heic12"), QStringLiteral("12 MP HEIC (4000x3000)"), QStringLiteral("photo-4000x3000.heic"),
         [work](const QString &f) { return makeHeic(f, work); }},
    };

    if (makeOnly) {
        for (const Declared &d : declaredFiles()) {
            // The prefix keeps the declared fixtures apart from the cases below, which are asked
            // for by their bare names.
            if (QStringLiteral("declared-") + d.name == args.at(1)) {
                const QByteArray bytes = d.make(work);
                QFile file(args.at(2));
                // A short write counts as a failure too, as the number of bytes written is
                // compared with the number made.
                return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
            }
        }
        for (const Case &c : all)
            if (c.name == args.at(1))
                return c.make(args.at(2)) ? 0 : 1;
        // Exit code 2 is for a name that is in neither list, 1 for a fixture that could not be
        // made.
        return 2;
    }

    // The load of the last minute is printed with the results, since times taken on a busy machine
    // compare badly. It stays 0 if it cannot be read.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    out() << "bench_decode: loadViewerImage(4096 px, 96 MiB, pixel cache) vs vipsthumbnail -s 4096; median of " << runs
          << " runs; " << QThread::idealThreadCount() << " CPUs, load " << load[0] << "; libheif " << LIBHEIF_VERSION << Qt::endl;
    out() << "case                                 | orvex ms | orvex MiB | vips ms | vips MiB | time ratio | orvex result" << Qt::endl;

    for (const Case &c : all) {
        if (!cases.contains(c.name))
            continue;
        const QString file = QDir(work).filePath(c.file);
        if (!QFileInfo::exists(file)) {
            out() << "making " << file << " ..." << Qt::endl;
            QElapsedTimer timer;
            timer.start();
            // The fixture gets its real name once it is complete, so an interrupted run leaves
            // nothing that a later one would take for finished. The extension is repeated at the
            // end: photo-8000x6000.jpg is made as photo-8000x6000.jpg.part.jpg.
            const QString partial = file + QStringLiteral(".part.") + QFileInfo(file).suffix();
            // Made in a child process: the peak memory of later children must not inherit this one's.
            const Measured made = runMeasured({QCoreApplication::applicationFilePath(), QStringLiteral("--make"), c.name, partial, work});
            // The exit code is tested first, so the output of a failed child is not renamed into
            // place.
            if (made.exitCode != 0 || !QFile::rename(partial, file)) {
                out() << made.output;
                out() << "could not make " << file << Qt::endl;
                continue;
            }
            out() << "  made in " << timer.elapsed() / 1000 << " s, " << (QFileInfo(file).size() >> 20) << " MiB" << Qt::endl;
        }
        QVector<double> ourTime, ourMemory, vipsTime, vipsMemory;
        QByteArray detail;
        // The two programs take turns within each run, so a slow drift in the machine's load
        // touches both alike.
        for (int run = 0; run < runs; ++run) {
            const Measured ours = runMeasured({QCoreApplication::applicationFilePath(), QStringLiteral("--decode"), file});
            if (ours.exitCode != 0)
                out() << "  orvex failed: " << ours.output << Qt::endl;
            ourTime << ours.wallMs;
            ourMemory << ours.peakMiB;
            // Overwritten in each run, so the row shows the medians of all runs beside the details
            // of the last one.
            detail = ours.output.trimmed();
            // The .v format is libvips's own and uncompressed, so hardly any of the reference time
            // goes into coding the thumbnail.
            const QString thumb = QDir(work).filePath(QStringLiteral("thumbnail.v"));
            const Measured reference = runMeasured({vips, file, QStringLiteral("-s"), QStringLiteral("4096"), QStringLiteral("-o"), thumb});
            if (reference.exitCode != 0)
                out() << "  vipsthumbnail failed: " << reference.output << Qt::endl;
            QFile::remove(thumb);
            vipsTime << reference.wallMs;
            vipsMemory << reference.peakMiB;
        }
        const double t = median(ourTime), m = median(ourMemory), vt = median(vipsTime), vm = median(vipsMemory);
        // The ratio is ours over the reference: 500 ms against 1000 ms prints 0.50.
        out() << QString::asprintf("%-36s | %8.0f | %9.0f | %7.0f | %8.0f | %10.2f | ", qPrintable(c.title), t, m, vt, vm, t / vt)
              << detail << Qt::endl;
    }
    if (cases.contains(QStringLiteral("heicgrid"))) {
        // How soon a grid decode returns once cancelled part-way through its tiles (an image no longer shown).
        const QString file = QDir(work).filePath(QStringLiteral("grid-12000x9000.heic"));
        QVector<double> afterCancel;
        for (int run = 0; run < runs && QFileInfo::exists(file); ++run) {
            const CancelFlag flag = makeCancelFlag();
            // Stored by the decoding thread on the same clock as the moment of cancelling, so the
            // two can be subtracted.
            std::atomic<qint64> returnedNs{0};
            QElapsedTimer timer;
            timer.start();
            std::thread decode([&] {
                loadHeifImage(file, kMaxDimension, kShownImageBudget, flag);
                returnedNs.store(timer.nsecsElapsed());
            });
            QThread::msleep(150);
            const qint64 cancelledNs = timer.nsecsElapsed();
            cancel(flag);
            // The thread uses flag, timer and returnedNs by reference, so it must end before they
            // go out of scope, and the value is read after it has.
            decode.join();
            // A decode that finished before the cancel says nothing about cancelling and is left
            // out. One cancelled at 151 ms that returns at 171 ms counts as 20 ms.
            if (returnedNs.load() > cancelledNs)
                afterCancel << (returnedNs.load() - cancelledNs) / 1e6;
        }
        if (!afterCancel.isEmpty())
            out() << QString::asprintf("grid HEIC cancelled after 150 ms: returns in %.0f ms (median of %d), longest %.0f ms",
                                       median(afterCancel), int(afterCancel.size()),
                                       *std::max_element(afterCancel.begin(), afterCancel.end()))
                  << Qt::endl;
    }
    if (cases.contains(QStringLiteral("region48"))) {
        // The same file as in the jpeg48 case; it is made here when that case has not left one.
        const QString file = QDir(work).filePath(QStringLiteral("photo-8000x6000.jpg"));
        if (!QFileInfo::exists(file) && !makeJpeg(file))
            out() << "could not make " << file << Qt::endl;
        QVector<double> ourTime, ourMemory, qtTime, qtMemory;
        QByteArray detail;
        for (int run = 0; run < runs; ++run) {
            const Measured ours = runMeasured({QCoreApplication::applicationFilePath(), QStringLiteral("--region"), file});
            const Measured qt = runMeasured({QCoreApplication::applicationFilePath(), QStringLiteral("--region-qt"), file});
            ourTime << ours.wallMs;
            ourMemory << ours.peakMiB;
            qtTime << qt.wallMs;
            qtMemory << qt.peakMiB;
            detail = ours.output.trimmed() + " | Qt reader: " + qt.output.trimmed();
        }
        // Printed under the header of the main table, so in this row the vips columns and the time
        // ratio refer to Qt's reader.
        out() << QString::asprintf("%-36s | %8.0f | %9.0f | %7.0f | %8.0f | %10.2f | ", "1:1 region of a 48 MP JPEG (Qt clip)",
                                   median(ourTime), median(ourMemory), median(qtTime), median(qtMemory),
                                   median(ourTime) / median(qtTime))
              << detail << Qt::endl;
    }
    out() << "time ratio = orvex / vipsthumbnail (below 1 is faster); times are whole processes, start-up included" << Qt::endl;
    return 0;
}
