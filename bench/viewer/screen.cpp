/*
 * Watches and drives another program's window through the X server. windowOf finds the window by
 * process id, grid samples its colours, and readGrid matches their hues to the fixture photos;
 * sharpShare looks for the one-pixel checkerboard instead. The X calls share one connection,
 * opened by the constructor, so isOpen() must be true before windows are looked up or keys sent.
 * Built without X11, the methods do nothing or return empty values. peakResidentMiB stands apart
 * and reads /proc.
 */
#include "screen.h"

#include "fixtures.h"

#include <QFile>
#include <QThread>

#include <cmath>

#ifdef ORVEX_BENCH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#ifdef ORVEX_BENCH_XTEST
#include <X11/extensions/XTest.h>
#endif
#endif

namespace {

constexpr int kGridColumns = 16;
constexpr int kGridRows = 10;

#ifdef ORVEX_BENCH_X11
// Xlib's default handler ends the process on such an error. With this one the failing call
// returns, and its caller checks the result. The handler holds for the whole process, not for one
// connection.
int ignoreXErrors(Display *, XErrorEvent *)
{
    // Windows come and go while the poller walks the tree; a vanished window is simply not matched.
    return 0;
}

// The shifts assume eight bits a channel with red in bits 16 to 23, green in 8 to 15 and blue
// lowest: 0xFF8000 reads as 255, 128, 0.
QColor pixelColour(XImage *image, int x, int y)
{
    const unsigned long pixel = XGetPixel(image, x, y);
    return QColor(int((pixel & image->red_mask) >> 16), int((pixel & image->green_mask) >> 8),
                  int(pixel & image->blue_mask));
}
#endif

} // namespace

// Holds the connection and what has to be undone or counted later. The saved repeat rate means
// something only while repeatChanged is set, and keyWindow is 0 until watchKeys has been called.
struct ScreenPoller::Private {
#ifdef ORVEX_BENCH_X11
    Display *display = nullptr;
    Atom pidAtom = 0;
    unsigned int savedDelay = 0, savedInterval = 0;
    bool repeatChanged = false;
    unsigned long keyWindow = 0;
    KeyCount keys;

    // Searches depth first from the root (depth 0) down to depth 3, since window managers often
    // wrap a program's window in a frame of their own. Of the visible windows with this process id
    // the largest wins, so small helper windows lose; of equal ones the first stays.
    void visit(Window window, qint64 pid, Window *best, long *bestArea, int depth)
    {
        if (depth > 3)
            return;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success
            && data) {
            // Xlib returns 32-bit properties as an array of long, which has 64 bits on most 64-bit
            // systems, hence the cast. The memory belongs to the caller, match or not.
            const bool match = count == 1 && qint64(*reinterpret_cast<unsigned long *>(data)) == pid;
            XFree(data);
            XWindowAttributes attributes;
            if (match && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
                const long area = long(attributes.width) * attributes.height;
                if (area > *bestArea) {
                    *best = window;
                    *bestArea = area;
                }
            }
        }
        Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &n))
            return;
        for (unsigned int i = 0; i < n; ++i)
            visit(children[i], pid, best, bestArea, depth + 1);
        if (children)
            XFree(children);
    }
#endif
};

ScreenPoller::ScreenPoller()
    : d(new Private)
{
#ifdef ORVEX_BENCH_X11
    d->display = XOpenDisplay(nullptr);
    if (d->display) {
        XSetErrorHandler(ignoreXErrors);
        d->pidAtom = XInternAtom(d->display, "_NET_WM_PID", False);
    }
#endif
}

// The repeat rate is a setting of the server and outlives this connection, so it is put back while
// the connection is still open.
ScreenPoller::~ScreenPoller()
{
#ifdef ORVEX_BENCH_X11
    restoreKeyRepeat();
    if (d->display)
        XCloseDisplay(d->display);
#endif
}

bool ScreenPoller::isOpen() const
{
#ifdef ORVEX_BENCH_X11
    return d->display != nullptr;
#else
    return false;
#endif
}

bool ScreenPoller::canSendKeys() const
{
#ifdef ORVEX_BENCH_XTEST
    return isOpen();
#else
    return false;
#endif
}

unsigned long ScreenPoller::windowOf(qint64 pid)
{
#ifdef ORVEX_BENCH_X11
    Window best = 0;
    long bestArea = 0;
    d->visit(DefaultRootWindow(d->display), pid, &best, &bestArea, 0);
    return best;
#else
    Q_UNUSED(pid)
    return 0;
#endif
}

// A window that is gone or unmapped gives an invalid size of -1 x -1. The minimum sizes in grid
// and sharpShare therefore turn it away too.
QSize ScreenPoller::windowSize(unsigned long window)
{
#ifdef ORVEX_BENCH_X11
    XWindowAttributes attributes;
    if (window && XGetWindowAttributes(d->display, window, &attributes) && attributes.map_state == IsViewable)
        return QSize(attributes.width, attributes.height);
#else
    Q_UNUSED(window)
#endif
    return QSize();
}

QVector<QColor> ScreenPoller::grid(unsigned long window)
{
    QVector<QColor> points;
#ifdef ORVEX_BENCH_X11
    const QSize size = windowSize(window);
    if (size.width() < 16 || size.height() < 16)
        return points;
    points.reserve(kGridColumns * kGridRows);
    for (int row = 0; row < kGridRows; ++row) {
        // One strip of three rows a grid row: a few small requests instead of the whole window.
        const int y = (2 * row + 1) * size.height() / (2 * kGridRows) - 1;
        XImage *strip = XGetImage(d->display, window, 0, y, unsigned(size.width()), 3, AllPlanes, ZPixmap);
        // A grid is returned whole or not at all, since readGrid divides by the number of points
        // and a partial one would shift its shares.
        if (!strip)
            return QVector<QColor>();
        for (int column = 0; column < kGridColumns; ++column) {
            // The middle of the column, kept a pixel away from both edges because the average
            // below reaches one to either side.
            const int x = qBound(1, (2 * column + 1) * size.width() / (2 * kGridColumns), size.width() - 2);
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 3; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QColor c = pixelColour(strip, x + dx, dy);
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                }
            }
            points.append(QColor(r / 9, g / 9, b / 9));
        }
        XDestroyImage(strip);
    }
#else
    Q_UNUSED(window)
#endif
    return points;
}

// Probes nine patches around the centre, where the checkerboard of a centred photo lies, and
// returns the share that shows it at 1:1. Patches that cannot be read are left out of the share.
double ScreenPoller::sharpShare(unsigned long window)
{
#ifdef ORVEX_BENCH_X11
    const QSize size = windowSize(window);
    if (size.width() < 200 || size.height() < 200)
        return 0;
    constexpr int kPatch = 24;
    int sharp = 0, probes = 0;
    for (int gy = -1; gy <= 1; ++gy) {
        for (int gx = -1; gx <= 1; ++gx) {
            // In a window 1000 wide the patches start at x = 388, 488 and 588; the minimum size of
            // 200 keeps all of them inside.
            const int x = size.width() / 2 + gx * size.width() / 10 - kPatch / 2;
            const int y = size.height() / 2 + gy * size.height() / 10 - kPatch / 2;
            XImage *patch = XGetImage(d->display, window, x, y, kPatch, kPatch, AllPlanes, ZPixmap);
            if (!patch)
                continue;
            ++probes;
            int pairs = 0, different = 0;
            for (int py = 0; py + 1 < kPatch; ++py) {
                for (int px = 0; px + 1 < kPatch; ++px) {
                    const int here = pixelColour(patch, px, py).green();
                    pairs += 2;
                    different += qAbs(here - pixelColour(patch, px + 1, py).green()) >= 100;
                    different += qAbs(here - pixelColour(patch, px, py + 1).green()) >= 100;
                }
            }
            XDestroyImage(patch);
            // A patch has 23 x 23 x 2 = 1058 pairs and needs 952 strong steps. Ordinary texture or
            // a blended board stays far below that.
            if (different >= pairs * 9 / 10)
                ++sharp;
        }
    }
    return probes ? double(sharp) / probes : 0;
#else
    Q_UNUSED(window)
    return 0;
#endif
}

void ScreenPoller::focus(unsigned long window)
{
#ifdef ORVEX_BENCH_X11
    XRaiseWindow(d->display, window);
    XSetInputFocus(d->display, window, RevertToParent, CurrentTime);
    // Waits until the server has handled the requests, so that keys sent next find the focus
    // already moved: faked keys go to the focused window.
    XSync(d->display, False);
#else
    Q_UNUSED(window)
#endif
}

void ScreenPoller::resize(unsigned long window, const QSize &size)
{
#ifdef ORVEX_BENCH_X11
    XMoveResizeWindow(d->display, window, 0, 0, unsigned(size.width()), unsigned(size.height()));
    XSync(d->display, False);
#else
    Q_UNUSED(window) Q_UNUSED(size)
#endif
}

void ScreenPoller::key(const char *keysym)
{
#ifdef ORVEX_BENCH_XTEST
    const KeyCode code = XKeysymToKeycode(d->display, XStringToKeysym(keysym));
    // Pressed and released a moment apart, as a hand does: a release with the press's own time stamp is
    // taken for part of an auto-repeat by some toolkits, which then drop later presses.
    XTestFakeKeyEvent(d->display, code, True, CurrentTime);
    // Without this flush the press could sit in Xlib's buffer during the sleep and reach the
    // server together with the release.
    XFlush(d->display);
    QThread::usleep(12000);
    XTestFakeKeyEvent(d->display, code, False, CurrentTime);
    XFlush(d->display);
#else
    Q_UNUSED(keysym)
#endif
}

void ScreenPoller::keyDown(const char *keysym)
{
    fakeKey(keysym, true);
}

void ScreenPoller::keyUp(const char *keysym)
{
    fakeKey(keysym, false);
}

// Sends one half of a key stroke without a pause, so the caller decides how long the key is held.
// A press without its release leaves the key down on the server, which goes on repeating it.
void ScreenPoller::fakeKey(const char *keysym, bool down)
{
#ifdef ORVEX_BENCH_XTEST
    XTestFakeKeyEvent(d->display, XKeysymToKeycode(d->display, XStringToKeysym(keysym)), down ? True : False,
                      CurrentTime);
    XFlush(d->display);
#else
    Q_UNUSED(keysym) Q_UNUSED(down)
#endif
}

bool ScreenPoller::setKeyRepeat(int delayMs, int intervalMs)
{
#ifdef ORVEX_BENCH_X11
    int major = XkbMajorVersion, minor = XkbMinorVersion, opcode, event, error;
    if (!XkbQueryExtension(d->display, &opcode, &event, &error, &major, &minor))
        return false;
    // The old rate is read on the first change alone. A second call would otherwise save the rate
    // set here, and the user's own would be lost.
    if (!d->repeatChanged
        && !XkbGetAutoRepeatRate(d->display, XkbUseCoreKbd, &d->savedDelay, &d->savedInterval))
        return false;
    // Auto-repeat itself may be off for the whole keyboard (xset r off): it is the point here.
    XAutoRepeatOn(d->display);
    if (!XkbSetAutoRepeatRate(d->display, XkbUseCoreKbd, unsigned(delayMs), unsigned(intervalMs)))
        return false;
    XSync(d->display, False);
    d->repeatChanged = true;
    return true;
#else
    Q_UNUSED(delayMs) Q_UNUSED(intervalMs)
    return false;
#endif
}

// Does nothing unless a change is pending, so the destructor can call it after an explicit
// restore.
void ScreenPoller::restoreKeyRepeat()
{
#ifdef ORVEX_BENCH_X11
    if (!d->repeatChanged)
        return;
    XkbSetAutoRepeatRate(d->display, XkbUseCoreKbd, d->savedDelay, d->savedInterval);
    XSync(d->display, False);
    d->repeatChanged = false;
#endif
}

void ScreenPoller::watchKeys(unsigned long window)
{
#ifdef ORVEX_BENCH_X11
    // Key events are not exclusive to one client: selecting them here leaves the viewer's own delivery as it is.
    if (d->keyWindow && d->keyWindow != window)
        XSelectInput(d->display, d->keyWindow, NoEventMask);
    d->keyWindow = window;
    XSelectInput(d->display, window, KeyPressMask | KeyReleaseMask);
    XSync(d->display, False);
    XEvent event;
    // Events already queued for this window are thrown away after the sync, so that counting
    // starts from zero with the reset below.
    while (XCheckWindowEvent(d->display, window, KeyPressMask | KeyReleaseMask, &event)) {
    }
#else
    Q_UNUSED(window)
#endif
    d->keys = KeyCount();
}

// Takes what has arrived without blocking and adds it up: the result is the total since watchKeys,
// not since the last call.
ScreenPoller::KeyCount ScreenPoller::keysSeen()
{
#ifdef ORVEX_BENCH_X11
    if (d->keyWindow) {
        XEvent event;
        while (XCheckWindowEvent(d->display, d->keyWindow, KeyPressMask | KeyReleaseMask, &event)) {
            if (event.type == KeyPress)
                ++d->keys.presses;
            else if (event.type == KeyRelease)
                ++d->keys.releases;
        }
    }
#endif
    return d->keys;
}

void ScreenPoller::pointerTo(unsigned long window, int x, int y)
{
#ifdef ORVEX_BENCH_X11
    XWarpPointer(d->display, None, window, 0, 0, 0, 0, x, y);
    XFlush(d->display);
#else
    Q_UNUSED(window) Q_UNUSED(x) Q_UNUSED(y)
#endif
}

// The photo in the result is a position in candidates, not a photo index. Shares are taken over
// all grid points, so 80 matching points of 160 give 0.5 even if the rest are grey.
GridReading readGrid(const QVector<QColor> &grid, const QVector<int> &candidates)
{
    GridReading reading;
    if (grid.isEmpty())
        return reading;
    QVector<int> counts(candidates.size(), 0);
    int saturated = 0;
    for (const QColor &colour : grid) {
        // Grey and dark points, such as a window's background or the checkerboard, have no
        // dependable hue. The fixtures are drawn at saturation 0.7 and brightness 60 or more,
        // which passes.
        if (colour.hsvSaturationF() < 0.4 || colour.value() < 40)
            continue;
        ++saturated;
        const double hue = colour.hsvHueF() * 360.0;
        for (int i = 0; i < candidates.size(); ++i) {
            const double difference = std::fabs(hue - bench_fixtures::photoHue(candidates.at(i)));
            // Measured the short way round the circle: hues 358 and 2 differ by 4, not 356. With 8
            // degrees either side, candidates more than 16 degrees apart cannot both claim a
            // point.
            if (qMin(difference, 360.0 - difference) <= 8.0)
                ++counts[i];
        }
    }
    reading.saturatedShare = double(saturated) / grid.size();
    for (int i = 0; i < counts.size(); ++i) {
        // The strict comparison leaves a tie with the earlier candidate.
        if (counts[i] > 0 && double(counts[i]) / grid.size() > reading.photoShare) {
            reading.photo = i;
            reading.photoShare = double(counts[i]) / grid.size();
        }
    }
    return reading;
}

double peakResidentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives the peak resident size in kB: "VmHWM: 204800 kB" returns 200. A process
        // that has already gone gives -1, so read this while it still runs.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}
