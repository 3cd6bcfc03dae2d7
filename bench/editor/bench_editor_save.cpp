// Saving a large edited picture (8000 x 6000 PNG, 48 MP) from the image editor:
//   - how long the save takes through the editor (saveOriginal over the document), and the longest time the
//     GUI thread went without running its event loop meanwhile (a 5 ms timer measures the gaps);
//   - the PNG encode alone at the writer's default zlib level and at the level the editor uses (1).
//
//   bench_editor_save [width height]
//
// Target: the window keeps turning its event loop during the save (longest gap well under 100 ms besides the
// flattening of the picture before the encode starts).

#include "editor/imageeditorwidget.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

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
    return saved ? 0 : 1;
}
