#include "windowed.h"

#include "fixtures.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <functional>

#ifdef ORVEX_BENCH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int index = qBound(0, int(std::ceil(p * values.size())) - 1, values.size() - 1);
    return values[index];
}

double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Viewer {
    QString name;
    QString program;
    QStringList arguments; // before the file
};

#ifdef ORVEX_BENCH_X11

int ignoreXErrors(Display *, XErrorEvent *)
{
    // Windows come and go while the poller walks the tree; a vanished window is simply not matched.
    return 0;
}

// Finds a process's largest viewable top-level window and reads the colour at its centre.
class X11Poller
{
public:
    X11Poller()
        : m_display(XOpenDisplay(nullptr))
    {
        if (m_display) {
            XSetErrorHandler(ignoreXErrors);
            m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        }
    }
    ~X11Poller()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    unsigned long windowOf(qint64 pid)
    {
        Window best = 0;
        long bestArea = 0;
        visit(DefaultRootWindow(m_display), pid, &best, &bestArea, 0);
        return best;
    }

    // The centre colour of the window, invalid when it cannot be read.
    QColor centreColour(unsigned long window)
    {
        XWindowAttributes attributes;
        if (!window || !XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
            return QColor();
        XImage *image = XGetImage(m_display, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes,
                                  ZPixmap);
        if (!image)
            return QColor();
        const unsigned long pixel = XGetPixel(image, 0, 0);
        const QColor colour((pixel & image->red_mask) >> 16, (pixel & image->green_mask) >> 8,
                            pixel & image->blue_mask);
        XDestroyImage(image);
        return colour;
    }

private:
    void visit(Window window, qint64 pid, Window *best, long *bestArea, int depth)
    {
        if (depth > 3)
            return;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success
            && data) {
            const bool match = count == 1 && qint64(*reinterpret_cast<unsigned long *>(data)) == pid;
            XFree(data);
            XWindowAttributes attributes;
            if (match && XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable) {
                const long area = long(attributes.width) * attributes.height;
                if (area > *bestArea) {
                    *best = window;
                    *bestArea = area;
                }
            }
        }
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &n))
            return;
        for (unsigned int i = 0; i < n; ++i)
            visit(children[i], pid, best, bestArea, depth + 1);
        if (children)
            XFree(children);
    }

    Display *m_display = nullptr;
    Atom m_pidAtom = 0;
};

bool hueMatches(const QColor &colour, int hue)
{
    if (!colour.isValid() || colour.hsvSaturation() < 120)
        return false;
    const int difference = qAbs(colour.hsvHue() - hue);
    return qMin(difference, 360 - difference) <= 6;
}

// Polls every 2 ms until the window of the process shows the hue; the elapsed ms, or -1 after the timeout.
double waitForHue(X11Poller &poller, QProcess &process, int hue, const QElapsedTimer &clock, int timeoutMs,
                  unsigned long *window)
{
    while (clock.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
        if (!*window)
            *window = poller.windowOf(process.processId());
        if (*window && hueMatches(poller.centreColour(*window), hue))
            return clock.nsecsElapsed() / 1e6;
        if (*window && clock.elapsed() % 500 == 0)
            *window = poller.windowOf(process.processId());
        QThread::usleep(2000);
    }
    return -1;
}

QProcessEnvironment freshHome(const QString &home, const QString &trace)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("ORVEX_STARTUP_TRACE", trace);
    // The viewers draw on the X server, whatever the shell that started the bench had set.
    env.remove("QT_QPA_PLATFORM");
    return env;
}

double tracedImagePainted(const QString &trace)
{
    QFile file(trace);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    while (!file.atEnd()) {
        const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
        if (record.value("stage").toString() == QLatin1String("image_painted"))
            return record.value("elapsed_ms").toDouble();
    }
    return -1;
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

void printRow(const QString &name, const QVector<double> &values, double reference, const QString &extra)
{
    const double m = median(values);
    out() << QString::asprintf("  %-8s median %8.1f ms   p90 %8.1f ms", qPrintable(name), m, percentile(values, 0.9));
    if (reference > 0 && m > 0)
        out() << QString::asprintf("   Orvex/%s %.2f", qPrintable(name), reference / m);
    out() << extra << "\n";
}

#endif

} // namespace

int runWindowedBench(const QString &workFolder, const QString &orvexProgram, int runs, int steps, bool startup,
                     bool stepping)
{
#ifndef ORVEX_BENCH_X11
    Q_UNUSED(workFolder) Q_UNUSED(orvexProgram) Q_UNUSED(runs) Q_UNUSED(steps) Q_UNUSED(startup) Q_UNUSED(stepping)
    out() << "cases 1 and 2 need Xlib at build time\n";
    return 1;
#else
    X11Poller poller;
    if (!poller.isOpen()) {
        out() << "cases 1 and 2 need an X server: run under xvfb-run\n";
        return 1;
    }
    const QList<Viewer> viewers{{"Orvex", orvexProgram, {"-platform", "xcb"}}, {"qimgv", "qimgv", {}}, {"eog", "eog", {}}};

    QStringList photos;
    for (int i = 0; i < 20; ++i) {
        const QString photo = QDir(workFolder).filePath(QString::asprintf("photos/photo-%02d.jpg", i));
        if (!bench_fixtures::makePhoto(photo, bench_fixtures::photoHue(i))) {
            out() << "cannot write " << photo << "\n";
            return 1;
        }
        photos.append(photo);
    }

    if (startup) {
        out() << "case 1: process start to the first painted 24 MP JPEG, " << runs << " runs\n";
        QVector<double> orvexRuns;
        for (const Viewer &viewer : viewers) {
            QVector<double> times, traced;
            for (int run = 0; run < runs; ++run) {
                QTemporaryDir home;
                const QString trace = home.filePath("trace.jsonl");
                QProcess process;
                process.setProcessEnvironment(freshHome(home.path(), trace));
                process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                QElapsedTimer clock;
                clock.start();
                process.start(viewer.program, viewer.arguments + QStringList{photos.first()});
                unsigned long window = 0;
                const double painted = waitForHue(poller, process, bench_fixtures::photoHue(0), clock, 30000, &window);
                if (painted >= 0)
                    times.append(painted);
                if (viewer.name == QLatin1String("Orvex")) {
                    QThread::msleep(200);
                    const double mark = tracedImagePainted(trace);
                    if (mark >= 0)
                        traced.append(mark);
                }
                stop(process);
            }
            if (viewer.name == QLatin1String("Orvex"))
                orvexRuns = times;
            QString extra;
            if (!traced.isEmpty())
                extra = QString::asprintf("   traced image_painted median %.1f ms", median(traced));
            if (times.size() < runs)
                extra += QString::asprintf("   (%d of %d runs never showed the photo)", runs - times.size(), runs);
            printRow(viewer.name, times, viewer.name == QLatin1String("Orvex") ? 0 : median(orvexRuns), extra);
        }
    }

    if (stepping) {
        const QStringList entries =
            bench_fixtures::makeSteppingFolder(QDir(workFolder).filePath("folder-1000"), photos, 1000);
        if (entries.isEmpty()) {
            out() << "cannot make the stepping folder\n";
            return 1;
        }
        out() << "case 2: Right through a folder of 1,000 entries, " << steps << " steps, 1.5 s after each paint\n";
        QVector<double> orvexSteps;
        for (const Viewer &viewer : viewers) {
            QTemporaryDir home;
            QProcess process;
            process.setProcessEnvironment(freshHome(home.path(), home.filePath("trace.jsonl")));
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QElapsedTimer clock;
            clock.start();
            process.start(viewer.program, viewer.arguments + QStringList{entries.first()});
            unsigned long window = 0;
            if (waitForHue(poller, process, bench_fixtures::photoHue(0), clock, 30000, &window) < 0) {
                out() << "  " << viewer.name << ": the first photo never showed\n";
                stop(process);
                continue;
            }
            QProcess::execute("xdotool", {"windowfocus", "--sync", QString::number(window)});
            QVector<double> times;
            int fast = 0;
            for (int step = 1; step <= steps; ++step) {
                QThread::msleep(1500);
                clock.restart();
                QProcess::execute("xdotool", {"key", "Right"});
                const double painted = waitForHue(poller, process, bench_fixtures::photoHue(step % 20), clock, 10000,
                                                  &window);
                if (painted < 0) {
                    out() << "  " << viewer.name << ": step " << step << " never showed its photo\n";
                    break;
                }
                times.append(painted);
                // A decode of a 24 MP JPEG takes far longer: a step painted this fast was shown from memory.
                if (painted <= 50)
                    ++fast;
            }
            stop(process);
            if (viewer.name == QLatin1String("Orvex"))
                orvexSteps = times;
            const QString extra = viewer.name == QLatin1String("Orvex")
                ? QString::asprintf("   answered from the cache (<= 50 ms): %d of %d", fast, times.size())
                : QString();
            printRow(viewer.name, times, viewer.name == QLatin1String("Orvex") ? 0 : median(orvexSteps), extra);
        }
    }
    return 0;
#endif
}
