#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

// What a viewer's window shows, read from the X server: a grid of points over the whole window (each the
// mean of a 3 x 3 patch), so that a photo is found wherever the viewer puts it (beside a side panel, under a
// tool bar), and a sharpness probe around the middle for 1:1 views. Keys go to the window through XTest.
class ScreenPoller
{
public:
    ScreenPoller();
    ~ScreenPoller();
    ScreenPoller(const ScreenPoller &) = delete;
    ScreenPoller &operator=(const ScreenPoller &) = delete;

    bool isOpen() const;
    bool canSendKeys() const;

    // The largest viewable window that carries the process's _NET_WM_PID; 0 when there is none (yet).
    unsigned long windowOf(qint64 pid);
    QSize windowSize(unsigned long window);

    // The grid, row by row; empty when the window cannot be read (gone, unmapped).
    QVector<QColor> grid(unsigned long window);

    // The share (0..1) of probes near the middle of the window that show a sharp one-pixel checkerboard:
    // almost every neighbouring pixel differs by a lot, which no smoothed or reduced view of it does.
    double sharpShare(unsigned long window);

    void focus(unsigned long window);
    void resize(unsigned long window, const QSize &size);
    // Presses and releases the key of the X keysym name ("Right", "1").
    void key(const char *keysym);
    // Presses the key and leaves it down (the server's auto-repeat then presses it again), or lets it go.
    void keyDown(const char *keysym);
    void keyUp(const char *keysym);
    // The server's auto-repeat of the keyboard: the first repeat after delayMs, then one every intervalMs.
    // False when the server has no keyboard extension; restoreKeyRepeat puts back what was there before.
    bool setKeyRepeat(int delayMs, int intervalMs);
    void restoreKeyRepeat();
    // Key events delivered to a window, counted by listening on it beside its owner: presses (the first
    // and the repeats) and releases since watchKeys.
    void watchKeys(unsigned long window);
    struct KeyCount {
        int presses = 0;
        int releases = 0;
    };
    KeyCount keysSeen();
    void pointerTo(unsigned long window, int x, int y);

private:
    void fakeKey(const char *keysym, bool down);

    struct Private;
    std::unique_ptr<Private> d;
};

// A grid read as the photo it shows.
struct GridReading {
    double saturatedShare = 0; // share of points that show a saturated colour at all
    int photo = -1;            // the position in the candidates of the photo whose hue covers the most points, or -1
    double photoShare = 0;     // that share
};

// Which of the candidate photos (indices for photoHue) the grid shows; a point matches a photo when its hue
// is within 8 degrees of the photo's hue and it is saturated (above 0.4) and not dark.
GridReading readGrid(const QVector<QColor> &grid, const QVector<int> &candidates);

// The peak resident memory (VmHWM) of a process in MiB, -1 when unknown.
double peakResidentMiB(qint64 pid);
