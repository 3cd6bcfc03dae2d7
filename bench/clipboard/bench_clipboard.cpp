// How long the window stops answering when a copied 24 MP photo is pasted in another program, as a clipboard
// manager does at once after every copy.
//
//   bench_clipboard [--runs N] [--work DIR]
//
// A photo-like 6000 x 4000 picture (gradients, edges and grain, not flat) is shown by the image canvas in a
// window. Each run copies it twice, alternating which goes first:
//   old: QClipboard::setImage, the way the program copied before; the PNG is coded when the data is asked for;
//   new: the canvas's copy (clipboard_image), which codes the PNG on workers before the clipboard gets it.
// Right after the clipboard changes, xclip (another X client) pastes image/png, as a clipboard manager would.
// A 5 ms timer ticks on the GUI thread meanwhile; the longest gap between its ticks is the longest stall of the
// window. Printed: the longest stall while the paste is served for both, their ratio, for the new copy also the
// longest stall while it codes and how long after the copy its bytes were there, the PNG sizes, the targets the
// clipboard offers, and whether the pasted PNG decodes to the very picture.
// Needs an X server and xclip (run.sh). Nothing here is a test: run it by hand, never in CI.

#include "app/clipboardimage.h"
#include "viewer/imagepreviewlabel.h"

#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Gradients, hard edges and sensor-like grain: about as hard to compress as a photo.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 0x9e3779b9u;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int((seed >> 24) % 13) - 6;
            const bool edge = (x / 97 + y / 61) % 5 == 0;
            const int r = x * 255 / width + grain;
            const int g = (edge ? 40 : y * 255 / height) + grain;
            const int b = ((x + 2 * y) / 23) % 256 / 2 + 64 + grain;
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

// The longest gap between the ticks of a 5 ms timer on the GUI thread while it runs.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The longest gap, the time since the last tick included, in milliseconds.
    double stop()
    {
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs xclip with the arguments, its output into `output`, and waits in the event loop until it ends.
bool xclip(const QStringList &arguments, const QString &output)
{
    QProcess process;
    process.setStandardOutputFile(output);
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const QStringList selection{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    process.start(QStringLiteral("xclip"), selection + arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits in the event loop until the clipboard changes.
bool waitForClipboardChange(int timeoutMs)
{
    QEventLoop loop;
    bool changed = false;
    const auto connection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &loop, [&] {
        changed = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return changed;
}

struct Paste
{
    double servingStallMs = 0;
    double servingMs = 0;
    qint64 bytes = 0;
    bool exact = false;
};

// Pastes image/png through xclip while the stall meter runs; checks what arrived against the picture.
Paste pasteNow(StallMeter &meter, const QImage &picture, const QString &work)
{
    Paste paste;
    const QString output = QDir(work).filePath(QStringLiteral("pasted.png"));
    QFile::remove(output);
    QElapsedTimer clock;
    clock.start();
    meter.start();
    const bool ok = xclip({QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")}, output);
    paste.servingStallMs = meter.stop();
    paste.servingMs = clock.nsecsElapsed() / 1e6;
    if (!ok)
        return paste;
    const QByteArray bytes = readFile(output);
    paste.bytes = bytes.size();
    const QImage decoded = QImage::fromData(bytes, "PNG");
    paste.exact = decoded.convertToFormat(QImage::Format_RGB32) == picture.convertToFormat(QImage::Format_RGB32);
    return paste;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int runs = 3;
    QString work = QDir::temp().filePath(QStringLiteral("orvex-bench-clipboard"));
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = qMax(1, arguments.at(++i).toInt());
        else if (arguments.at(i) == QLatin1String("--work") && i + 1 < arguments.size())
            work = arguments.at(++i);
    }
    QDir().mkpath(work);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        std::fprintf(stderr, "warning: platform %s; pastes from another program need xcb (run.sh)\n",
                     qPrintable(QGuiApplication::platformName()));

    const QImage picture = photoLike(6000, 4000);
    ImagePreviewLabel canvas;
    canvas.resize(1200, 800);
    canvas.show();
    QEventLoop painted;
    QObject::connect(&canvas, &ImagePreviewLabel::firstImagePainted, &painted, &QEventLoop::quit);
    QTimer::singleShot(30000, &painted, &QEventLoop::quit);
    canvas.setImage(picture);
    painted.exec();

    StallMeter meter;
    std::vector<double> oldStalls, newStalls, newCodingStalls, newReady;
    qint64 oldBytes = 0, newBytes = 0;
    bool oldExact = true, newExact = true, pasted = true;
    QString targets;
    std::printf("24 MP (6000 x 4000) photo-like picture, paste of image/png by xclip right after each copy\n");
    std::printf("%-4s %-4s %14s %12s %16s %14s %11s %6s\n", "run", "copy", "serving stall", "paste took",
                "coding stall", "bytes ready", "PNG bytes", "exact");
    for (int run = 1; run <= runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool isNew = (turn == 0) == (run % 2 == 0);
            QGuiApplication::clipboard()->setText(QStringLiteral("between copies"));
            QCoreApplication::processEvents();
            if (isNew) {
                QElapsedTimer clock;
                clock.start();
                meter.start();
                canvas.copyImage();
                const bool landed = waitForClipboardChange(120000);
                const double codingStall = meter.stop();
                const double ready = clock.nsecsElapsed() / 1e6;
                if (!landed) {
                    std::printf("%-4d %-4s the copy never reached the clipboard\n", run, "new");
                    pasted = false;
                    continue;
                }
                if (targets.isEmpty()) {
                    const QString list = QDir(work).filePath(QStringLiteral("targets.txt"));
                    if (xclip({QStringLiteral("-t"), QStringLiteral("TARGETS"), QStringLiteral("-o")}, list))
                        targets = QString::fromLatin1(readFile(list)).simplified();
                }
                const Paste paste = pasteNow(meter, picture, work);
                newStalls.push_back(paste.servingStallMs);
                newCodingStalls.push_back(codingStall);
                newReady.push_back(ready);
                newBytes = paste.bytes;
                newExact = newExact && paste.exact;
                pasted = pasted && paste.bytes > 0;
                std::printf("%-4d %-4s %11.0f ms %9.0f ms %13.0f ms %11.0f ms %11lld %6s\n", run, "new",
                            paste.servingStallMs, paste.servingMs, codingStall, ready, paste.bytes,
                            paste.exact ? "yes" : "NO");
            } else {
                QGuiApplication::clipboard()->setImage(picture, QClipboard::Clipboard);
                const Paste paste = pasteNow(meter, picture, work);
                oldStalls.push_back(paste.servingStallMs);
                oldBytes = paste.bytes;
                oldExact = oldExact && paste.exact;
                pasted = pasted && paste.bytes > 0;
                std::printf("%-4d %-4s %11.0f ms %9.0f ms %16s %14s %11lld %6s\n", run, "old", paste.servingStallMs,
                            paste.servingMs, "-", "-", paste.bytes, paste.exact ? "yes" : "NO");
            }
            std::fflush(stdout);
        }
    }
    const double oldMedian = median(oldStalls);
    const double newMedian = median(newStalls);
    std::printf("\nclipboard targets of the new copy: %s\n", qPrintable(targets));
    std::printf("longest GUI stall while the paste is served (median of %d): old setImage %.0f ms, new %.0f ms, "
                "old/new %.1fx\n",
                runs, oldMedian, newMedian, oldMedian / std::max(newMedian, 1.0));
    std::printf("new copy: longest GUI stall while it codes %.0f ms, bytes on the clipboard %.0f ms after the copy "
                "(medians)\n",
                median(newCodingStalls), median(newReady));
    std::printf("PNG size: old %lld bytes, new %lld bytes (new/old %.2f); pasted picture exact: old %s, new %s\n",
                oldBytes, newBytes, oldBytes ? double(newBytes) / double(oldBytes) : 0.0, oldExact ? "yes" : "NO",
                newExact ? "yes" : "NO");
    return pasted && newExact ? 0 : 1;
}
