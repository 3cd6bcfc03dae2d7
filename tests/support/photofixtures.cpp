/*
 * Paints test pictures, passes them through cjpeg, djpeg and exiftool, and measures how pixels
 * differ. The functions chain: a painted image goes through cjpegPhoto() into a file, djpeg()
 * turns that back into pixels, and differingOutside() compares them, with blocksAround() giving
 * the area to leave out. The painted pictures come from fixed formulas or a fixed seed, so one
 * size gives the same pixels on every run. Failures are returned as an empty path, a null image,
 * false, -1 or a text, so callers have to look at the result.
 */
#include "support/photofixtures.h"

#include "support/exiftoolsession.h"
#include "support/fixtureprogram.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <QtDebug>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace photo_fixtures {

QImage detailedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The products wrap in 32 bits and their top four bits are kept, 0 to 15, so the grain
            // runs from 0 to 45 in steps of 3 and neighbouring pixels rarely share it.
            const int grain = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) >> 28) * 3;
            const bool stripe = x % 37 == 0 || y % 29 == 0;
            // The line spacings 37 and 29 are no multiples of a JPEG block's 8 or 16 pixels, so
            // the lines fall at changing places within the blocks. Off the lines, blue alternates
            // between 40 and 200 like a chessboard, and qMax(1, ...) keeps a picture one pixel
            // wide or high from dividing by zero.
            line[x] = stripe ? qRgb(250, 30, 30)
                             : qRgb(qMin(255, x * 255 / qMax(1, width - 1) + grain), qMin(255, y * 255 / qMax(1, height - 1) + grain),
                                    (x + y) % 2 ? 40 : 200);
        }
    }
    return image;
}

QImage colourEdges(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator noise(11);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Noise from -3 to 3, added alike to all three channels of the pixel.
            const int n = int(noise.bounded(7)) - 3;
            line[x] = qRgb(qBound(0, 60 + x * 120 / width + n, 255), qBound(0, 90 + y * 100 / height + n, 255),
                           qBound(0, 140 + n, 255));
        }
    }
    QPainter painter(&image);
    // Each period of 37 columns has 9 green, 5 magenta and 3 blue ones, then 20 of the gradient
    // left as they were. The bars are painted last and so carry no noise.
    for (int x = 0; x < width; x += 37) {
        painter.fillRect(QRect(x, 0, 9, height), QColor(1, 238, 0));
        painter.fillRect(QRect(x + 9, 0, 5, height), QColor(230, 20, 200));
        painter.fillRect(QRect(x + 14, 0, 3, height), QColor(10, 20, 240));
    }
    return image;
}

// The picture goes to cjpeg through a PPM file named after the target, "a.jpg.ppm" for "a.jpg",
// which stays beside the JPEG afterwards. A test that lists the folder will see both.
QString cjpegPhoto(const QString &path, const QImage &picture, const QString &sampling, bool progressive, bool grey,
                   int quality)
{
    const QString ppm = path + QStringLiteral(".ppm");
    if (!picture.save(ppm, "PPM"))
        return QString();
    QStringList arguments = {QStringLiteral("-quality"), QString::number(quality), QStringLiteral("-sample"), sampling};
    if (progressive)
        arguments << QStringLiteral("-progressive");
    if (grey)
        arguments << QStringLiteral("-grayscale");
    arguments << QStringLiteral("-outfile") << path << ppm;
    QString error;
    if (!fixture_program::run(QStringLiteral("cjpeg"), arguments, &error)) {
        qWarning() << error;
        return QString();
    }
    return path;
}

QImage djpeg(const QString &path)
{
    QByteArray output;
    QString error;
    if (!fixture_program::run(QStringLiteral("djpeg"), {QStringLiteral("-nosmooth"), QStringLiteral("-ppm"), path},
                              &error, &output)) {
        qWarning() << error;
        return QImage();
    }
    return QImage::fromData(output, "PPM").convertToFormat(QImage::Format_RGB32);
}

QImage djpegDamaged(const QString &path)
{
    QByteArray output;
    QString error;
    // Exit status 2 is told from other failures by the error's text, so this depends on the
    // wording that fixture_program::run() gives it. Any other failure yields a null image.
    if (!fixture_program::run(QStringLiteral("djpeg"), {QStringLiteral("-nosmooth"), QStringLiteral("-ppm"), path},
                              &error, &output)
        && !error.contains(QLatin1String("exit status 2"))) {
        qWarning() << error;
        return QImage();
    }
    return QImage::fromData(output, "PPM").convertToFormat(QImage::Format_RGB32);
}

int differingOutside(const QImage &a, const QImage &b, const QRect &skip, int tolerance, int *largest)
{
    if (largest)
        *largest = 0;
    if (a.size() != b.size())
        return -1;
    // Both are compared at 16 bits a channel, so 8-bit and deeper pictures can be set against each
    // other without losing the finer differences.
    const QImage x = a.convertToFormat(QImage::Format_RGBA64), y = b.convertToFormat(QImage::Format_RGBA64);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgba64 *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgba64 *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (skip.contains(col, row))
                continue;
            // A pixel's difference is that of its worst channel, alpha included, not a sum over
            // the channels.
            const int d = qMax(qMax(qAbs(int(p[col].red()) - int(q[col].red())),
                                    qAbs(int(p[col].green()) - int(q[col].green()))),
                               qMax(qAbs(int(p[col].blue()) - int(q[col].blue())),
                                    qAbs(int(p[col].alpha()) - int(q[col].alpha()))));
            // One 8-bit step is 257 in 16 bits, as 255 * 257 = 65535. The division rounds down
            // while the count uses the exact value: with a tolerance of 1, a difference of 300 is
            // counted, since 300 > 257, yet reported as 1.
            if (largest)
                *largest = qMax(*largest, d / 257);
            if (d > tolerance * 257)
                ++count;
        }
    }
    return count;
}

QRect blocksAround(const QRect &rect, const QSize &block)
{
    // Division and multiplication snap each edge to the grid: with 16-pixel blocks, columns 10 to
    // 20 become 0 to 31. The rectangle must not start at negative coordinates, because integer
    // division rounds those towards zero, which is inward. The result may reach past the picture's
    // edge.
    const int left = rect.left() / block.width() * block.width();
    const int top = rect.top() / block.height() * block.height();
    const int right = (rect.right() / block.width() + 1) * block.width() - 1;
    const int bottom = (rect.bottom() / block.height() + 1) * block.height() - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool changeOnlyTheStamp(const QString &path, const QString &how)
{
    const QByteArray name = QFile::encodeName(path);
    if (how == QLatin1String("chmod"))
        return ::chmod(name.constData(), 0640) == 0;
    // The new name is the file's with ".link" appended; link() fails if that exists, so this works
    // once per file unless the link is removed.
    if (how == QLatin1String("link"))
        return ::link(name.constData(), (name + ".link").constData()) == 0;
    // A null times argument sets both the access and the modification time to now.
    if (how == QLatin1String("touch"))
        return ::utimensat(AT_FDCWD, name.constData(), nullptr, 0) == 0;
    // An unknown word fails here, before anything is written.
    if (how != QLatin1String("again"))
        return false;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    const QString beside = QFileInfo(path).absolutePath() + QStringLiteral("/.sync-") + QFileInfo(path).fileName();
    QFile copy(beside);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
        return false;
    // Closed before the rename so that buffered bytes have reached the file when it takes the old
    // name. The path then leads to a new inode with the same content.
    copy.close();
    return std::rename(QFile::encodeName(beside).constData(), name.constData()) == 0;
}

// Both through the exiftool kept open for the program: tests set and read tags row after row.
bool exiftoolSet(const QString &path, const QStringList &assignments)
{
    QStringList arguments = {QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original")};
    arguments << assignments << path;
    const exiftool_session::Result result = exiftool_session::run(arguments);
    if (result.ok)
        return true;
    qWarning() << result.failure;
    return false;
}

QString exiftoolValue(const QString &path, const QString &tag)
{
    const exiftool_session::Result result =
        exiftool_session::run({QStringLiteral("-s3"), QStringLiteral("-n"), tag, path});
    // The failure is returned as text, so a comparison with an expected value fails and shows the
    // reason.
    if (!result.ok)
        return QStringLiteral("(exiftool failed: %1)").arg(result.failure);
    return QString::fromUtf8(result.output).trimmed();
}

} // namespace photo_fixtures
