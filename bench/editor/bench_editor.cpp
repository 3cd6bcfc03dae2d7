// Paint cost of the image editor on a 1600 x 1000 page, for a 48 MP and a 1 MP picture:
//   - the paint per pointer move during a 200-point pen stroke (median and 95th percentile), beside the same
//     stroke with the whole page repainted on every move (the plain reading of "every move repaints");
//   - a full repaint after a wheel zoom (in, below 1:1, and far in, above it);
//   - image() with 100 elements and 3 mosaics.
//
//   bench_editor            runs every case at device pixel ratio 1 and 2 (one child process each)
//   bench_editor --dpr N    one device pixel ratio, in this process
//
// Targets: median paint per move <= 8 ms at dpr 2, 95th percentile <= 16 ms, the 48 MP figures within 1.2x of
// the 1 MP ones. Everything is driven through pointer, wheel and key events, as a user would.

#include "editor/imageeditorwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextStream>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(40, 90, 40));
    painter.fillRect(image.rect(), sky);
    painter.setPen(QPen(QColor(250, 200, 70), width / 200.0));
    for (int i = 0; i < 40; ++i)
        painter.drawLine(QPointF(i * width / 40.0, 0), QPointF(width - i * width / 40.0, height));
    return image;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(std::ceil(values.size() * 0.95)) - 1)];
}

void send(QWidget *widget, QEvent::Type type, const QPointF &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void chooseTool(ImageEditorWidget &editor, int tool)
{
    auto *button = qobject_cast<QToolButton *>(editor.toolbar()->layout()->itemAt(tool)->widget());
    button->click();
}

void dragOut(ImageEditorWidget &editor, const QPointF &from, const QPointF &to)
{
    send(&editor, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(&editor, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(&editor, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(&editor, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Paint time of each move of a 200-point pen stroke; with wholePage every move repaints the whole page.
std::vector<double> strokeTimes(ImageEditorWidget &editor, bool wholePage)
{
    chooseTool(editor, ImageEditorWidget::Pen);
    settle();
    std::vector<double> times;
    const QPointF start(250, 500);
    send(&editor, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    settle();
    for (int i = 1; i < 200; ++i) {
        const QPointF point(250 + i * 5.5, 500 + 250 * std::sin(i / 15.0));
        QElapsedTimer timer;
        timer.start();
        send(&editor, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
        if (wholePage)
            editor.update();
        QCoreApplication::processEvents();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    send(&editor, QEvent::MouseButtonRelease, QPointF(1350, 500), Qt::LeftButton, Qt::NoButton);
    settle();
    editor.undo();
    settle();
    return times;
}

double repaintAfterWheel(ImageEditorWidget &editor, int notches)
{
    settle();
    QElapsedTimer timer;
    timer.start();
    const QPointF at(800, 500);
    QWheelEvent event(at, editor.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&editor, &event);
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// 97 shapes, strokes and texts and 3 mosaics, drawn with the pointer and the keyboard.
void addElements(ImageEditorWidget &editor)
{
    const int tools[] = {ImageEditorWidget::Rectangle, ImageEditorWidget::Ellipse, ImageEditorWidget::Arrow,
                         ImageEditorWidget::Pen, ImageEditorWidget::Text};
    for (int i = 0; i < 97; ++i) {
        const int tool = tools[i % 5];
        chooseTool(editor, tool);
        // A grid of cells, so that every press lands on empty space.
        const QPointF cell(180 + (i % 14) * 90, 120 + (i / 14) * 110);
        if (tool == ImageEditorWidget::Text) {
            send(&editor, QEvent::MouseButtonPress, cell, Qt::LeftButton, Qt::LeftButton);
            send(&editor, QEvent::MouseButtonRelease, cell, Qt::LeftButton, Qt::NoButton);
            auto *box = editor.findChild<QPlainTextEdit *>();
            box->insertPlainText(QStringLiteral("Note %1").arg(i));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &enter);
        } else {
            dragOut(editor, cell, cell + QPointF(60, 70));
        }
    }
    chooseTool(editor, ImageEditorWidget::Mosaic);
    dragOut(editor, QPointF(200, 150), QPointF(500, 400));
    dragOut(editor, QPointF(700, 300), QPointF(1100, 700));
    dragOut(editor, QPointF(1200, 100), QPointF(1400, 900));
    chooseTool(editor, ImageEditorWidget::Rectangle);
    settle();
}

double imageTime(const ImageEditorWidget &editor)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QImage flat = editor.image();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (flat.isNull())
            return -1;
    }
    return median(times);
}

int runOne(double dpr)
{
    out() << QStringLiteral("device pixel ratio %1, page 1600 x 1000\n").arg(dpr);
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                 .arg(QStringLiteral("picture"), -8)
                 .arg(QStringLiteral("move med"), 9)
                 .arg(QStringLiteral("move p95"), 9)
                 .arg(QStringLiteral("page med"), 9)
                 .arg(QStringLiteral("ratio"), 6)
                 .arg(QStringLiteral("zoom<1:1"), 9)
                 .arg(QStringLiteral("zoom>1:1"), 9)
                 .arg(QStringLiteral("image()"), 9);
    out().flush();
    for (const QSize &size : {QSize(1155, 866), QSize(8000, 6000)}) {
        ImageEditorWidget editor;
        editor.resize(1600, 1000);
        editor.show();
        settle();
        editor.begin(picture(size.width(), size.height()), QStringLiteral("/tmp/bench.png"));
        settle();
        const std::vector<double> ours = strokeTimes(editor, false);
        const std::vector<double> page = strokeTimes(editor, true);
        const double zoomIn = repaintAfterWheel(editor, 1);
        const double zoomFar = repaintAfterWheel(editor, 20);
        repaintAfterWheel(editor, -25);
        addElements(editor);
        const double flatten = imageTime(editor);
        const QString name = QStringLiteral("%1 MP").arg(std::lround(size.width() * double(size.height()) / 1e6));
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                     .arg(name, -8)
                     .arg(median(ours), 9, 'f', 2)
                     .arg(percentile95(ours), 9, 'f', 2)
                     .arg(median(page), 9, 'f', 2)
                     .arg(median(ours) / median(page), 6, 'f', 2)
                     .arg(zoomIn, 9, 'f', 1)
                     .arg(zoomFar, 9, 'f', 1)
                     .arg(flatten, 9, 'f', 1);
        out().flush();
    }
    out() << QStringLiteral("times in ms; \"page\" repaints the whole page on every move, ratio = ours / page\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    double dpr = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--dpr") == 0)
            dpr = QByteArray(argv[i + 1]).toDouble();
    }
    if (dpr <= 0) {
        QCoreApplication app(argc, argv);
        for (const char *ratio : {"1", "2"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--dpr"), QLatin1String(ratio)});
            child.waitForFinished(-1);
            if (child.exitCode() != 0)
                return child.exitCode();
        }
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(dpr));
    QApplication app(argc, argv);
    return runOne(dpr);
}
