/*
 * Measures image viewers from the outside: each runs as a real process with a throwaway home, and
 * its window is polled through ScreenPoller until the awaited photo, or a sharp 1:1 view, is on
 * screen. runWindowedBench makes the fixtures and runs the chosen cases in turn; a case launches a
 * viewer, waits for its first photo, sends keys where it needs them, stops it and adds its figures
 * to one shared Summary, printed last. Photos are told apart by hue, so the polling code is given
 * a short list of candidates, and entryPhoto maps a folder position to its photo. The window is
 * found while waiting for the first photo, so focus and keys must come after that.
 */
#include "windowed.h"

#include "busydisk.h"
#include "figures.h"
#include "fixtures.h"
#include "screen.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace bench_figures;

namespace {

// Every viewer's window is given this size as soon as it maps, so that all of them paint the same area.
const QSize kWindowSize(1440, 900);
// A photo counts as shown when its hue covers this share of the grid (a fitted 3:2 photo covers well over
// half of the window; a side panel or tool bar still leaves far more than this).
constexpr double kShownShare = 0.2;
// Nothing saturated on the grid: no photo at all, an empty canvas.
constexpr double kBlankShare = 0.05;
// The sleep between two polls. A time read from the screen can be late by this much plus the time
// that reading one grid takes.
constexpr int kPollMicroseconds = 3000;
// One frame at 60 Hz, about 16.7 ms. Blanks no longer than this are left out of the counts of
// blanks, though they still enter the longest one.
constexpr double kFrameMs = 1000.0 / 60.0;

// One program under test. The name is more than a label: it keys the result maps, and the literal
// "Orvex" selects the trace reading, the busy-disk target and the numerator of the ratios.
struct Viewer {
    QString name;
    QString program;
    QStringList arguments; // before the file
    // An X keysym name handed to ScreenPoller::key. It is not owned, so it has to point to
    // something that outlives the viewer list, such as a string literal.
    const char *actualSizeKey;
};

// The summary: one row per measured figure, the main number of each viewer for the ratios.
struct Row {
    // The identity of the row: figures land in one row only when their case passes exactly the
    // same text for each viewer.
    QString what;
    QMap<QString, QString> cells;
    // The plain numbers behind the cells. Zero or less means that there is no figure to build a
    // ratio from; failed cases store -1.
    QMap<QString, double> values;
};

// Rows stay in the order in which the cases first add them, so the printed table follows the order
// of the run.
class Summary
{
public:
    // Finds the row by its text or appends it. A second add for the same row and viewer replaces
    // the earlier cell and value.
    void add(const QString &what, const QString &viewer, const QString &cell, double value)
    {
        auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &row) { return row.what == what; });
        if (found == m_rows.end()) {
            m_rows.append(Row{what, {}, {}});
            // Appending may move the vector's storage, so the iterator from the search is no
            // longer usable and is taken afresh.
            found = m_rows.end() - 1;
        }
        found->cells.insert(viewer, cell);
        found->values.insert(viewer, value);
    }

    // Columns follow the order of `viewers`, not the sorted order of the maps. A viewer without a
    // cell in a row gets a dash, which keeps the columns aligned.
    void print(const QList<Viewer> &viewers, const QString &load) const
    {
        out() << "\nsummary (load average during the run: " << load << "; ratios are Orvex / peer, below 1 is ahead)\n\n";
        out() << "| what |";
        for (const Viewer &viewer : viewers)
            out() << " " << viewer.name << " |";
        for (const Viewer &viewer : viewers) {
            if (viewer.name != QLatin1String("Orvex"))
                out() << " Orvex/" << viewer.name << " |";
        }
        out() << "\n|---|";
        for (int i = 0; i < 2 * viewers.size() - 1; ++i)
            out() << "---|";
        out() << "\n";
        for (const Row &row : m_rows) {
            out() << "| " << row.what << " |";
            for (const Viewer &viewer : viewers)
                out() << " " << row.cells.value(viewer.name, QStringLiteral("–")) << " |";
            const double ours = row.values.value(QStringLiteral("Orvex"), -1);
            for (const Viewer &viewer : viewers) {
                if (viewer.name == QLatin1String("Orvex"))
                    continue;
                const double theirs = row.values.value(viewer.name, -1);
                // Both sides must be above zero, which screens out the -1 of a missing or failed
                // figure and a division by zero. With 40 ms for Orvex and 80 ms for the peer this
                // prints 0.50.
                if (ours > 0 && theirs > 0)
                    out() << QString::asprintf(" %.2f |", ours / theirs);
                else
                    out() << QStringLiteral(" – |");
            }
            out() << "\n";
        }
        out().flush();
    }

private:
    QVector<Row> m_rows;
};

// Busy loops beside the viewers, standing in for a build: `count` shells spinning until the bench ends.
class Load
{
public:
    // The shells are started without waiting for them, and a count of 0 starts none. The processes
    // belong to this object until its destructor ends them.
    explicit Load(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto *process = new QProcess;
            process->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_processes.append(process);
        }
    }
    // The loops never end by themselves, so each shell is killed, then waited for before its
    // QProcess is deleted.
    ~Load()
    {
        for (QProcess *process : qAsConst(m_processes)) {
            process->kill();
            process->waitForFinished(3000);
            delete process;
        }
    }

private:
    QList<QProcess *> m_processes;
};

// A started viewer with what has to live as long as it does. Members are destroyed in reverse
// order, so the process goes before the temporary home that it works in; keep `home` declared
// first.
struct Running {
    QTemporaryDir home;
    QString trace;
    QProcess process;
    // 0 until the window is found, and again after a grid could not be read, which makes
    // haveWindow look it up anew.
    unsigned long window = 0;
    // Set at the first resize and not cleared again, so the size is asked for once per process
    // even when the window is looked up a second time.
    bool sized = false;
};

// trace: Orvex appends its start-up marks to a file in the home (a disk write on its GUI thread at each
// painted photo); the busy-disk case leaves it off to see the program as a user runs it.
std::unique_ptr<Running> launch(const Viewer &viewer, const QString &file, QElapsedTimer *clock, bool trace = true)
{
    auto running = std::make_unique<Running>();
    const QString home = running->home.path();
    running->trace = running->home.filePath(QStringLiteral("trace.jsonl"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each launch gets its own home and XDG folders, so no settings, caches or thumbnails kept
    // there carry over from an earlier run or from the account that runs the bench.
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    // The environment is a copy of the bench's own, which may already hold this variable, so a
    // launch without the trace has to remove it rather than merely not set it.
    if (trace)
        env.insert("ORVEX_STARTUP_TRACE", running->trace);
    else
        env.remove("ORVEX_STARTUP_TRACE");
    // The viewers draw on the X server, whatever the shell that started the bench had set.
    env.remove("QT_QPA_PLATFORM");
    {
        // A user who has started Orvex before: the one-time association prompt was answered.
        QSettings settings(home + "/config/Quorvelind/Quorvelind.conf", QSettings::IniFormat);
        // The path lies under the XDG_CONFIG_HOME set above. The settings object is destroyed at
        // the end of this block, which writes the file out; that must happen before the process
        // starts, or the viewer would not find the answers.
        settings.setValue(QStringLiteral("associations/promptShownV1"), true);
        settings.setValue(QStringLiteral("onboarding/macFileAssociationsV1"), true);
    }
    running->process.setProcessEnvironment(env);
    running->process.setStandardOutputFile(QProcess::nullDevice());
    running->process.setStandardErrorFile(QProcess::nullDevice());
    // Started after the home is prepared and just before the process, so first-paint times include
    // process creation and library loading but not the set-up above.
    clock->start();
    running->process.start(viewer.program, viewer.arguments + QStringList{file});
    return running;
}

// Asks the viewer to quit and kills it if it is still there after 3 s. Waiting for the end keeps a
// closing viewer from overlapping with the next one measured.
void stop(Running &running)
{
    running.process.terminate();
    if (!running.process.waitForFinished(3000)) {
        running.process.kill();
        running.process.waitForFinished(3000);
    }
}

// Reads the trace as one JSON object per line and returns the time of the first image_painted
// record. A line that does not parse gives an empty object and is passed over; a missing file or
// record gives -1.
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

// Milliseconds with their fraction, which QElapsedTimer::elapsed() would cut off: 1,234,000 ns
// gives 1.234.
double elapsedMs(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// Finds (and sizes) the window while it is not there; false while the process shows none.
bool haveWindow(ScreenPoller &poller, Running &running)
{
    // The lookup by process id is done only while no window is known; later polls reuse the stored
    // one.
    if (!running.window) {
        running.window = poller.windowOf(running.process.processId());
        if (running.window && !running.sized) {
            poller.resize(running.window, kWindowSize);
            running.sized = true;
        }
    }
    return running.window != 0;
}

// Polls until the window shows photo `wanted` (one of `candidates`); the elapsed ms, -1 after the timeout.
double waitForPhoto(ScreenPoller &poller, Running &running, const QVector<int> &candidates, int wanted,
                    const QElapsedTimer &clock, int timeoutMs)
{
    // The timeout is measured on the caller's clock, not from this call. After launch it therefore
    // includes the start of the process; a caller that times a key restarts the clock first.
    while (clock.elapsed() < timeoutMs && running.process.state() != QProcess::NotRunning) {
        if (haveWindow(poller, running)) {
            const QVector<QColor> grid = poller.grid(running.window);
            if (grid.isEmpty()) {
                running.window = 0; // unmapped or replaced: look again
            } else {
                const GridReading reading = readGrid(grid, candidates);
                // reading.photo is a position in `candidates`, so it is translated before the
                // comparison. With candidates {0, 1} and 1 wanted, a window still showing photo 0
                // keeps the loop going, and so does photo 1 while it covers less than a fifth of
                // the grid.
                if (reading.photo >= 0 && candidates.at(reading.photo) == wanted && reading.photoShare >= kShownShare)
                    return elapsedMs(clock);
            }
        }
        QThread::usleep(kPollMicroseconds);
    }
    return -1;
}

// The single-shot cases: each run starts every viewer once, in an order that turns from run to run.
template <typename Measure>
void interleave(const QList<Viewer> &viewers, int runs, Measure measure)
{
    for (int run = 0; run < runs; ++run) {
        // With three viewers, run 0 goes 0, 1, 2 and run 1 goes 1, 2, 0, so a drift in the
        // machine's load does not keep falling on the same viewer.
        for (int i = 0; i < viewers.size(); ++i)
            measure(viewers.at((i + run) % viewers.size()), run);
    }
}

// Start to the first paint of one file: median and p90 of the screen time, Orvex's trace beside it.
void firstPaintCase(ScreenPoller &poller, const QList<Viewer> &viewers, int runs, const QString &what,
                    const QString &file, int photo, Summary &summary)
{
    out() << "\n" << what << ": process start to the photo on screen, " << runs << " runs, load " << loadAverage() << "\n";
    QMap<QString, QVector<double>> times, traced;
    QMap<QString, int> missed;
    interleave(viewers, runs, [&](const Viewer &viewer, int) {
        // Two misses without a single success end the tries for this viewer, which saves a wait of
        // up to 20 s in each later run. One success keeps it in for all runs.
        if (missed.value(viewer.name) >= 2 && times.value(viewer.name).isEmpty())
            return; // cannot open it: no need to wait for it again
        QElapsedTimer clock;
        auto running = launch(viewer, file, &clock);
        const double painted = waitForPhoto(poller, *running, {photo}, photo, clock, 20000);
        if (painted >= 0)
            times[viewer.name].append(painted);
        else
            missed[viewer.name] += 1;
        if (viewer.name == QLatin1String("Orvex")) {
            // The photo can be on screen before its record is in the trace file, so the viewer
            // gets a moment to write it before the file is read and the process stopped.
            QThread::msleep(200);
            const double mark = tracedImagePainted(running->trace);
            if (mark >= 0)
                traced[viewer.name].append(mark);
        }
        stop(*running);
        QThread::msleep(300);
    });
    for (const Viewer &viewer : viewers) {
        // operator[] creates an empty list for a viewer that never succeeded, so it still gets a
        // line and a row saying so.
        const QVector<double> &values = times[viewer.name];
        QString cell = values.isEmpty() ? QStringLiteral("never shown")
                                        : QStringLiteral("%1 ms (p90 %2)").arg(msText(median(values)), msText(percentile(values, 0.9)));
        if (missed.value(viewer.name) > 0 && !values.isEmpty())
            cell += QStringLiteral(", %1 runs never shown").arg(missed.value(viewer.name));
        out() << QString("  %1 %2").arg(viewer.name, -6).arg(cell);
        if (!traced.value(viewer.name).isEmpty()) {
            const QString trace = QStringLiteral("trace image_painted %1 ms").arg(msText(median(traced[viewer.name])));
            out() << "   " << trace << " (the trace clock starts at main, after the loader's pre-main work)";
            cell += QStringLiteral("; ") + trace;
        }
        out() << "\n";
        summary.add(what, viewer.name, cell, median(values));
    }
    out().flush();
}

// What one call of stepThrough saw. Presses and entries are counted from the starting entry, so
// press k should lead to entry k.
struct StepResult {
    // One time for each press counted in `shown`. A photo that was skipped adds nothing here, so
    // the median has to be read together with the number shown.
    QVector<double> latencies;
    int presses = 0;
    int shown = 0;
    // The number of presses that had at least one blank poll before the next press; several blanks
    // within one step count once.
    int blankSteps = 0;
    int blankRunsOverFrame = 0;
    double longestBlank = 0;
    double photoShare = 0; // share of the polls between the first and the last press with a photo on screen
    double landing = -1;   // last press to its photo
    // Counts appearances after the last press of photos that are not its own, the mark of a viewer
    // still working through queued keys.
    int othersAfterLast = 0;
    double peakMiB = -1;
};

// One poll of the window, read as one of the entries low..high of the folder, a blank canvas, or neither.
struct Poll {
    // Milliseconds on the caller's clock, taken once the grid has been read and matched.
    double at = 0;
    // An offset from the starting entry, not a position in the folder.
    int entry = -1; // the entry shown, -1 when no photo
    bool blank = false;
};

// low and high are offsets from `first`, and first + high must lie inside entryPhoto. The
// candidates are laid out so that position i stands for offset low + i: with low 4, a match at
// position 2 is entry 6. The range is kept short because hues tell apart only entries that lie
// near each other.
Poll pollWindow(ScreenPoller &poller, Running &running, const QVector<int> &entryPhoto, int first, int low, int high,
                const QElapsedTimer &clock, int pressed, const char *note)
{
    QVector<int> candidates;
    for (int k = low; k <= high; ++k)
        candidates.append(entryPhoto.at(first + k));
    const QVector<QColor> grid = poller.grid(running.window);
    const GridReading reading = readGrid(grid, candidates);
    Poll poll;
    poll.at = elapsedMs(clock);
    const bool photo = reading.photo >= 0 && reading.photoShare >= kShownShare;
    poll.entry = photo ? low + reading.photo : -1;
    // An unreadable grid is not a blank one. With no photo recognised, 3 % of saturated points is
    // blank, while 12 % is neither blank nor a photo, such as a picture that is only partly
    // painted.
    poll.blank = !grid.isEmpty() && !photo && reading.saturatedShare < kBlankShare;
    if (qEnvironmentVariableIsSet("ORVEX_BENCH_TRACE"))
        out() << QString::asprintf("    %8.1f pressed %d photo %d share %.2f saturated %.2f%s\n", poll.at, pressed,
                                   reading.photo >= 0 ? low + reading.photo : -1, reading.photoShare,
                                   reading.saturatedShare, note);
    return poll;
}

// Right presses from entry `first` on: at a fixed pace, or (pace 0) each as soon as the previous photo has
// been on screen for 100 ms. Every poll is read as one of the photos around the pressed one, a blank
// canvas, or something in between.
StepResult stepThrough(ScreenPoller &poller, Running &running, const QVector<int> &entryPhoto, int first, int steps,
                       int paceMs)
{
    StepResult result;
    result.presses = steps;
    // Slot k belongs to the photo k entries after the start and slot 0 to the starting photo,
    // hence steps + 1 slots. -1 means not pressed or not seen yet.
    QVector<double> pressAt(steps + 1, -1), firstSeen(steps + 1, -1);
    QVector<bool> stepBlank(steps + 1, false);
    // Changes of the photo on screen with their times: polls that see the same photo in a row make
    // one entry, while a photo that comes back later makes a new one.
    QVector<QPair<int, double>> shownOrder;
    QElapsedTimer clock;
    clock.start();
    // The starting photo counts as seen at time 0, which lets pace 0 make its first press after
    // 100 ms.
    firstSeen[0] = 0;
    pressAt[0] = 0;
    int pressed = 0;
    double blankStart = -1;
    int holdPolls = 0, holdPhotoPolls = 0;
    for (;;) {
        const double now = elapsedMs(clock);
        // At a fixed pace press k is due at k times the pace from the start, 900 ms for the third
        // at 300, so one late poll does not shift the later presses. The 3 s limit belongs to pace
        // 0 alone, because ?: binds more loosely than ||; it moves on past a photo that never
        // shows.
        const bool due = paceMs > 0 ? now >= (pressed + 1) * double(paceMs)
                                    : (firstSeen[pressed] >= 0 && now - firstSeen[pressed] >= 100) || now - pressAt[pressed] >= 3000;
        if (pressed < steps && due) {
            poller.key("Right");
            ++pressed;
            pressAt[pressed] = elapsedMs(clock);
        }
        // After the last press the loop runs on until its photo has been up for 500 ms, so that
        // late strays are still seen, or for 10 s when it does not appear.
        if (pressed == steps
            && ((firstSeen[steps] >= 0 && now - firstSeen[steps] > 500) || now - pressAt[steps] > 10000))
            break;
        if (running.process.state() == QProcess::NotRunning)
            break;

        // Looks six entries back, for a viewer that lags behind the keys, and two ahead, clipped
        // to the series. With 10 of 30 pressed the candidates are entries 4 to 12.
        const Poll poll = pollWindow(poller, running, entryPhoto, first, qMax(0, pressed - 6), qMin(steps, pressed + 2),
                                     clock, pressed, "");
        const double at = poll.at;
        const bool photo = poll.entry >= 0;
        const bool blank = poll.blank;
        if (photo) {
            const int k = poll.entry;
            if (firstSeen[k] < 0)
                firstSeen[k] = at;
            if (shownOrder.isEmpty() || shownOrder.last().first != k)
                shownOrder.append({k, at});
        }
        if (blank) {
            if (blankStart < 0)
                blankStart = at;
            // A blank is charged to the latest press; one before the first press belongs to no
            // step.
            if (pressed > 0)
                stepBlank[pressed] = true;
        } else if (blankStart >= 0) {
            // A blank runs from its first blank poll to the first poll that is not blank, even if
            // that one shows no recognisable photo. One of 20 ms adds to the count below, one of
            // 15 ms does not.
            const double length = at - blankStart;
            result.longestBlank = qMax(result.longestBlank, length);
            result.blankRunsOverFrame += length > kFrameMs;
            blankStart = -1;
        }
        if (pressed > 0 && pressed < steps) {
            ++holdPolls;
            holdPhotoPolls += photo;
        }
        QThread::usleep(kPollMicroseconds);
    }
    for (int k = 1; k <= steps; ++k) {
        // A photo counts only when first seen at or after its own press: pressed at 300 ms and
        // seen at 342 ms gives 42 ms.
        if (firstSeen[k] >= 0 && pressAt[k] >= 0 && firstSeen[k] >= pressAt[k]) {
            ++result.shown;
            result.latencies.append(firstSeen[k] - pressAt[k]);
        }
        result.blankSteps += stepBlank[k];
    }
    // The second test is needed: when the loop ended before the last press both slots are still
    // -1, and the first comparison alone would pass and give a landing of 0.
    if (firstSeen[steps] >= pressAt[steps] && pressAt[steps] >= 0)
        result.landing = firstSeen[steps] - pressAt[steps];
    for (const auto &shown : qAsConst(shownOrder)) {
        // The time is that of the appearance, so a photo that was already up at the last press and
        // merely stays is not counted.
        if (shown.second > pressAt[steps] && shown.first != steps)
            ++result.othersAfterLast;
    }
    result.photoShare = holdPolls ? double(holdPhotoPolls) / holdPolls : 0;
    // Has to be read while the process is alive, so before the caller stops it.
    result.peakMiB = peakResidentMiB(running.process.processId());
    return result;
}

// XTest keys go to the window that has the focus, so the key cases call this before their first
// press. It needs a known window, which a successful waitForPhoto has just read.
void focusWindow(ScreenPoller &poller, Running &running)
{
    poller.focus(running.window);
    const QSize size = poller.windowSize(running.window);
    poller.pointerTo(running.window, size.width() / 2, size.height() / 2);
}

// One stepping series per viewer, fresh processes, the viewers' order turned by `turn`.
void steppingCase(ScreenPoller &poller, const QList<Viewer> &viewers, const QString &what, const QStringList &entries,
                  const QVector<int> &entryPhoto, int first, int steps, int paceMs, int turn, Summary &summary)
{
    out() << "\n" << what << ": " << steps << " Right presses from entry " << first + 1 << ", load " << loadAverage() << "\n";
    for (int i = 0; i < viewers.size(); ++i) {
        const Viewer &viewer = viewers.at((i + turn) % viewers.size());
        QElapsedTimer clock;
        auto running = launch(viewer, entries.at(first), &clock);
        const int photo = entryPhoto.at(first);
        // The next entry is offered as a rival, so a viewer that shows the wrong neighbour is not
        // taken for ready.
        if (waitForPhoto(poller, *running, {photo, entryPhoto.at(first + 1)}, photo, clock, 30000) < 0) {
            out() << "  " << viewer.name << ": the first photo never showed\n";
            summary.add(what, viewer.name, QStringLiteral("first photo never shown"), -1);
            stop(*running);
            continue;
        }
        focusWindow(poller, *running);
        // Leaves work that the viewer goes on doing after its first photo time to finish, so that
        // it weighs less on the step times.
        QThread::msleep(1500);
        const StepResult r = stepThrough(poller, *running, entryPhoto, first, steps, paceMs);
        stop(*running);
        QString cell = QStringLiteral("median %1 ms, p90 %2 ms, %3/%4 shown, blank on %5 steps (%6 blanks > 1 frame, longest %7 ms)")
                           .arg(msText(median(r.latencies)), msText(percentile(r.latencies, 0.9)))
                           .arg(r.shown).arg(r.presses).arg(r.blankSteps).arg(r.blankRunsOverFrame)
                           .arg(msText(r.longestBlank));
        if (paceMs > 0 && paceMs < 100)
            cell += QStringLiteral(", a photo on screen %1 % of the hold, last press to its photo %2 ms, %3 other photos after the last press")
                        .arg(qRound(r.photoShare * 100)).arg(msText(r.landing)).arg(r.othersAfterLast);
        if (paceMs == 0)
            cell += QStringLiteral(", peak RSS %1 MiB").arg(r.peakMiB, 0, 'f', 0);
        out() << "  " << QString("%1").arg(viewer.name, -6) << " " << cell << "\n";
        out().flush();
        // The figure behind the ratios depends on the pace: peak memory at 0, release of the queue
        // (last press to its photo) below 100 ms, and the median step time otherwise. Hence 50
        // compares landings and 300 compares medians.
        summary.add(what, viewer.name, cell, paceMs == 0 ? r.peakMiB : (paceMs < 100 ? r.landing : median(r.latencies)));
        QThread::msleep(300);
    }
}

// Stepping while another program writes a large file on the file system of the viewers' settings (the
// homes are made in the temporary folder, so the file goes there): each viewer steps in fresh processes with
// the disk idle and with the writer running (idle, busy, busy, idle), each press once the last photo is shown.
void busyDiskCase(ScreenPoller &poller, const QList<Viewer> &viewers, const QStringList &entries,
                  const QVector<int> &entryPhoto, int first, int steps, int megabytes, Summary &summary)
{
    const QString what = QStringLiteral("stepping while another program writes a large file (figure: busy median / idle median)");
    const QString parent = QDir::tempPath();
    out() << "\n" << what << ": " << steps << " Right presses from entry " << first + 1 << ", each once the last photo "
          << "is shown; busy: dd rewriting " << megabytes << " MB with conv=fsync in a loop in " << parent
          << ", load " << loadAverage() << "\n";
    for (const Viewer &viewer : viewers) {
        // One series in a fresh process, called back by measureBusyDisk. An empty string means
        // that the series ran and filled both outputs; text says why it did not.
        const BusyDiskResult r = measureBusyDisk(parent, megabytes, [&](QVector<double> *latencies, int *shown) {
            QElapsedTimer clock;
            auto running = launch(viewer, entries.at(first), &clock, false);
            const int photo = entryPhoto.at(first);
            if (waitForPhoto(poller, *running, {photo, entryPhoto.at(first + 1)}, photo, clock, 60000) < 0) {
                stop(*running);
                return QStringLiteral("the first photo never showed");
            }
            // Can be checked only now, because launch makes the home. On another file system the
            // writer would not compete with the viewer's settings, and the busy figure would say
            // nothing about them.
            if (!sameFileSystem(parent, running->home.path())) {
                stop(*running);
                return QStringLiteral("the viewer's home is not on the writer's file system");
            }
            focusWindow(poller, *running);
            QThread::msleep(1500);
            const StepResult result = stepThrough(poller, *running, entryPhoto, first, steps, 0);
            stop(*running);
            *latencies = result.latencies;
            *shown = result.shown;
            return QString();
        });
        if (!r.error.isEmpty()) {
            out() << "  " << QString("%1").arg(viewer.name, -6) << " " << r.error << "\n";
            summary.add(what, viewer.name, r.error, -1);
            continue;
        }
        const double idle = median(r.idle), busy = median(r.busy);
        // -1 stands for no ratio when either median is missing. An idle median of 40 ms and a busy
        // one of 52 ms give 1.30, which meets the 1.5x target below; -1 counts as not met.
        const double ratio = idle > 0 && busy > 0 ? busy / idle : -1;
        QString cell = QStringLiteral("idle median %1 ms (p90 %2), busy median %3 ms (p90 %4, max %5), ratio %6, "
                                      "%7/%8 shown busy, the disk writing %9 MB/s")
                           .arg(msText(idle), msText(percentile(r.idle, 0.9)), msText(busy),
                                msText(percentile(r.busy, 0.9)), msText(percentile(r.busy, 1)))
                           .arg(ratio < 0 ? QStringLiteral("–") : QString::number(ratio, 'f', 2))
                           .arg(r.busyShown).arg(r.busySeries * steps).arg(r.diskMBs, 0, 'f', 0);
        if (viewer.name == QLatin1String("Orvex"))
            cell += QStringLiteral("; target, the busy median within 1.5x the idle one: %1")
                        .arg(ratio > 0 && ratio <= 1.5 ? QStringLiteral("met") : QStringLiteral("NOT met"));
        out() << "  " << QString("%1").arg(viewer.name, -6) << " " << cell << "\n";
        out().flush();
        summary.add(what, viewer.name, cell, ratio);
    }
}

// A held Right key: pressed through XTest and left down while the server's own auto-repeat presses it again
// every kRepeatIntervalMs, then let go, as a hand does. The presses counted are the key events the viewer's
// window received (watched beside it). What the screen shows is read as in stepThrough: the photos passed on
// the way, blank polls, and after the release whether the photo of the last press comes first.
constexpr int kRepeatDelayMs = 250;
constexpr int kRepeatIntervalMs = 50;

// What one call of holdThrough saw. Offsets count from the starting entry, so the n-th press
// received should end on entry n.
struct HoldResult {
    int presses = 0;           // key presses the window received, the first and the repeats; 0 when not seen
    int target = -1;           // entry offset of the last press (or, unseen, where the viewer settled)
    int settled = -1;          // entry offset on screen at the end
    int passedShown = 0;       // photos between the first and the target shown during the hold
    int blankRunsOverFrame = 0;
    double longestBlank = 0;
    double longestStill = 0;   // longest stretch of the hold without a newer photo on screen
    double photoShare = 0;     // share of the hold's polls with a photo on screen
    double landing = -1;       // release to the target on screen; 0 when it was there already
    int othersAfterRelease = 0; // photos other than the target that appeared more than a frame after the release
    int othersInReleaseFrame = 0; // ... within the frame after it: painted before the viewer can have seen the release
};

HoldResult holdThrough(ScreenPoller &poller, Running &running, const QVector<int> &entryPhoto, int first, int holdMs)
{
    HoldResult result;
    // Must come before the key goes down, or the first press would be missing from the count and
    // the target would be one entry short.
    poller.watchKeys(running.window);
    QVector<QPair<int, double>> shownOrder;
    QElapsedTimer clock;
    clock.start();
    poller.keyDown("Right");
    double releaseAt = -1, blankStart = -1, lastNewer = 0;
    int holdPolls = 0, holdPhotoPolls = 0, newest = 0;
    for (;;) {
        const double now = elapsedMs(clock);
        if (releaseAt < 0 && now >= holdMs) {
            poller.keyUp("Right");
            releaseAt = elapsedMs(clock);
        }
        const int seen = poller.keysSeen().presses;
        // The count as the server makes it, for the candidates when the window's events cannot be watched.
        const int byTime = now < kRepeatDelayMs ? 1 : 2 + int((qMin(now, double(holdMs)) - kRepeatDelayMs) / kRepeatIntervalMs);
        // The count received by the window is preferred. The estimate gives 1 press at 100 ms, 2
        // at 250 ms and 2 + 150 / 50 = 5 at 400 ms, and stops growing at holdMs.
        const int pressed = seen > 0 ? seen : byTime;
        if (releaseAt >= 0) {
            // Settled means that the photo has not changed for 700 ms and the release is over 500
            // ms ago; a viewer that keeps changing is cut off after 10 s.
            const bool settledLong = !shownOrder.isEmpty() && now - shownOrder.last().second > 700 && now - releaseAt > 500;
            if (settledLong || now - releaseAt > 10000 || running.process.state() == QProcess::NotRunning)
                break;
        }
        // The upper end is not clipped to the series as in stepThrough, because the number of
        // repeats is not fixed beforehand; entryPhoto has to reach two entries past the last
        // press.
        const Poll poll = pollWindow(poller, running, entryPhoto, first, qMax(0, pressed - 8), pressed + 2, clock,
                                     pressed, releaseAt >= 0 ? " released" : "");
        const double at = poll.at;
        const bool photo = poll.entry >= 0;
        const bool blank = poll.blank;
        if (photo) {
            const int k = poll.entry;
            if (shownOrder.isEmpty() || shownOrder.last().first != k)
                shownOrder.append({k, at});
            // Only a photo further on than the ones before restarts the stretch; going back to an
            // earlier one does not count as progress.
            if (k > newest) {
                newest = k;
                lastNewer = at;
            }
        }
        if (blank) {
            if (blankStart < 0)
                blankStart = at;
        } else if (blankStart >= 0) {
            result.longestBlank = qMax(result.longestBlank, at - blankStart);
            result.blankRunsOverFrame += at - blankStart > kFrameMs;
            blankStart = -1;
        }
        if (releaseAt < 0) {
            ++holdPolls;
            holdPhotoPolls += photo;
            result.longestStill = qMax(result.longestStill, at - lastNewer);
        }
        QThread::usleep(kPollMicroseconds);
    }
    // Read again after the loop, so that presses delivered late, after the release, are part of
    // the target.
    result.presses = poller.keysSeen().presses;
    result.settled = shownOrder.isEmpty() ? -1 : shownOrder.last().first;
    result.target = result.presses > 0 ? result.presses : result.settled;
    QSet<int> passed;
    bool onTargetAtRelease = false;
    for (const auto &shown : qAsConst(shownOrder)) {
        if (shown.second <= releaseAt) {
            if (shown.first > 0 && shown.first < result.target)
                passed.insert(shown.first);
            // The list is in order of time, so after the loop this holds whether the last photo to
            // appear before the release was the target.
            onTargetAtRelease = shown.first == result.target;
        } else if (shown.first == result.target) {
            // Only the first arrival sets the landing. If the target was up at the release it is
            // 0, even when the viewer left it and came back.
            if (result.landing < 0)
                result.landing = onTargetAtRelease ? 0 : shown.second - releaseAt;
        } else if (shown.second - releaseAt <= kFrameMs) {
            ++result.othersInReleaseFrame;
        } else {
            ++result.othersAfterRelease;
        }
    }
    // A target that was up at the release and stayed makes no later entry in the list, so the loop
    // above never sets its landing.
    if (onTargetAtRelease && result.landing < 0)
        result.landing = 0;
    result.passedShown = passed.size();
    result.photoShare = holdPolls ? double(holdPhotoPolls) / holdPolls : 0;
    return result;
}

void holdCase(ScreenPoller &poller, const QList<Viewer> &viewers, int runs, const QStringList &entries,
              const QVector<int> &entryPhoto, int first, int presses, Summary &summary)
{
    // The extra half interval puts the release midway between two repeats, so a little jitter does
    // not change how many arrive. For 30 presses this is 250 + 1450 + 25 = 1725 ms, between the
    // repeats due at 1700 and 1750.
    const int holdMs = kRepeatDelayMs + (presses - 1) * kRepeatIntervalMs + kRepeatIntervalMs / 2;
    const QString what = QStringLiteral("key held (auto-repeat after %1 ms, then every %2 ms; figure: release to the last press's photo)")
                             .arg(kRepeatDelayMs).arg(kRepeatIntervalMs);
    out() << "\n" << what << ": Right held " << holdMs << " ms from entry " << first + 1 << ", " << runs
          << " runs, load " << loadAverage() << "\n";
    if (!poller.setKeyRepeat(kRepeatDelayMs, kRepeatIntervalMs)) {
        out() << "  the X server cannot auto-repeat keys: no hold case (the taps case emulates it)\n";
        return;
    }
    QMap<QString, QVector<HoldResult>> results;
    interleave(viewers, runs, [&](const Viewer &viewer, int) {
        QElapsedTimer clock;
        auto running = launch(viewer, entries.at(first), &clock);
        const int photo = entryPhoto.at(first);
        if (waitForPhoto(poller, *running, {photo, entryPhoto.at(first + 1)}, photo, clock, 30000) < 0) {
            out() << "  " << viewer.name << ": the first photo never showed\n";
            stop(*running);
            return;
        }
        focusWindow(poller, *running);
        QThread::msleep(1500);
        const HoldResult r = holdThrough(poller, *running, entryPhoto, first, holdMs);
        stop(*running);
        out() << QString("  %1 %2 presses received, settled on %3, %4 passed photos shown, a photo on screen %5 % of the hold, "
                         "longest without a newer photo %6 ms, %7 blanks > 1 frame (longest %8 ms), release to target %9 ms, "
                         "%10 other photos after the release (+%11 in its first frame)\n")
                     .arg(viewer.name, -6).arg(r.presses).arg(r.settled).arg(r.passedShown)
                     .arg(qRound(r.photoShare * 100)).arg(msText(r.longestStill)).arg(r.blankRunsOverFrame)
                     .arg(msText(r.longestBlank)).arg(msText(r.landing)).arg(r.othersAfterRelease)
                     .arg(r.othersInReleaseFrame);
        out().flush();
        results[viewer.name].append(r);
        QThread::msleep(300);
    });
    // The repeat rate belongs to the whole X server, not to one window. A failed launch leaves
    // only the lambda, so this is still reached once the rate has been changed.
    poller.restoreKeyRepeat();
    for (const Viewer &viewer : viewers) {
        const QVector<HoldResult> &all = results[viewer.name];
        if (all.isEmpty()) {
            summary.add(what, viewer.name, QStringLiteral("never shown"), -1);
            continue;
        }
        QVector<double> landings, passed, stills;
        // Sums over the runs, whereas the lists above are reported as medians. The presses are
        // printed as a mean per run, with the fraction dropped.
        int others = 0, othersInFrame = 0, wrong = 0, blanks = 0, presses = 0;
        for (const HoldResult &r : all) {
            // A run that never reached its target is left out of the median rather than entered as
            // -1; look at the runs settled elsewhere beside it.
            if (r.landing >= 0)
                landings.append(r.landing);
            passed.append(r.passedShown);
            stills.append(r.longestStill);
            others += r.othersAfterRelease;
            othersInFrame += r.othersInReleaseFrame;
            wrong += r.settled != r.target;
            blanks += r.blankRunsOverFrame;
            presses += r.presses;
        }
        QString cell = QStringLiteral("release to target median %1 ms (max %2), %3 passed photos shown of %4 presses (median), "
                                      "longest without a newer photo %5 ms, %6 blanks > 1 frame, "
                                      "%7 other photos after the release (+%8 in its first frame), %9 of %10 runs settled elsewhere")
                           .arg(msText(median(landings)), msText(landings.isEmpty() ? -1 : *std::max_element(landings.begin(), landings.end())))
                           .arg(median(passed)).arg(presses / all.size()).arg(msText(median(stills)))
                           .arg(blanks).arg(others).arg(othersInFrame).arg(wrong).arg(all.size());
        out() << "  " << QString("%1").arg(viewer.name, -6) << " " << cell << "\n";
        summary.add(what, viewer.name, cell, median(landings));
    }
    out().flush();
}

// Times the actual-size key until the checkerboard is sharp. A run whose photo never appears and
// one that never gets sharp are both counted as missed.
void actualSizeCase(ScreenPoller &poller, const QList<Viewer> &viewers, int runs, const QString &file, int photo,
                    Summary &summary)
{
    const QString what = QStringLiteral("1:1 on a 48 MP JPEG, key to sharp");
    out() << "\n" << what << " (a one-pixel checkerboard in the middle), " << runs << " runs, load " << loadAverage() << "\n";
    QMap<QString, QVector<double>> times;
    QMap<QString, int> missed;
    interleave(viewers, runs, [&](const Viewer &viewer, int) {
        QElapsedTimer clock;
        auto running = launch(viewer, file, &clock);
        if (waitForPhoto(poller, *running, {photo}, photo, clock, 30000) < 0) {
            missed[viewer.name] += 1;
            stop(*running);
            return;
        }
        focusWindow(poller, *running);
        QThread::msleep(1500);
        // From here on the clock measures the key alone, without the start of the viewer.
        clock.restart();
        poller.key(viewer.actualSizeKey);
        double sharp = -1;
        while (clock.elapsed() < 10000) {
            // Fitted into the window, the 8000 x 6000 pattern is reduced and its pixels blend, so
            // half of the probes turn sharp only when the view is at 1:1.
            if (poller.sharpShare(running->window) >= 0.5) {
                sharp = elapsedMs(clock);
                break;
            }
            QThread::usleep(kPollMicroseconds);
        }
        if (sharp >= 0)
            times[viewer.name].append(sharp);
        else
            missed[viewer.name] += 1;
        stop(*running);
        QThread::msleep(300);
    });
    for (const Viewer &viewer : viewers) {
        const QVector<double> &values = times[viewer.name];
        QString cell = values.isEmpty() ? QStringLiteral("never sharp")
                                        : QStringLiteral("%1 ms (p90 %2)").arg(msText(median(values)), msText(percentile(values, 0.9)));
        if (missed.value(viewer.name) > 0 && !values.isEmpty())
            cell += QStringLiteral(", %1 runs never sharp").arg(missed.value(viewer.name));
        out() << QString("  %1 key \"%2\": %3\n").arg(viewer.name, -6).arg(QLatin1String(viewer.actualSizeKey), cell);
        summary.add(what, viewer.name, cell, median(values));
    }
    out().flush();
}

void bigFolderCase(ScreenPoller &poller, const QList<Viewer> &viewers, int runs, const QStringList &entries,
                   const QVector<int> &entryPhoto, Summary &summary)
{
    const QString what = QStringLiteral("Right 0.3–0.5 s after the first paint in a 10,000-file folder");
    out() << "\n" << what << ", " << runs << " runs, load " << loadAverage() << "\n";
    QMap<QString, QVector<double>> times;
    QMap<QString, int> lost;
    interleave(viewers, runs, [&](const Viewer &viewer, int run) {
        QElapsedTimer clock;
        auto running = launch(viewer, entries.at(0), &clock);
        // The entry after the wanted one is a candidate too, so a viewer that jumps two entries is
        // not read as having shown the next one.
        const QVector<int> candidates{entryPhoto.at(0), entryPhoto.at(1), entryPhoto.at(2)};
        if (waitForPhoto(poller, *running, candidates, entryPhoto.at(0), clock, 30000) < 0) {
            lost[viewer.name] += 1;
            stop(*running);
            return;
        }
        focusWindow(poller, *running);
        // Varies the moment of the press from run to run, so that it meets different stages of the
        // folder being read: 300, 367, 434 and then 301 ms for runs 0 to 3.
        QThread::msleep(300 + (run * 67) % 200);
        // Restarted so that both the result and the 5 s limit count from the key.
        clock.restart();
        poller.key("Right");
        const double shown = waitForPhoto(poller, *running, candidates, entryPhoto.at(1), clock, 5000);
        if (shown >= 0)
            times[viewer.name].append(shown);
        else
            lost[viewer.name] += 1;
        stop(*running);
        QThread::msleep(300);
    });
    for (const Viewer &viewer : viewers) {
        const QVector<double> &values = times[viewer.name];
        // The smallest and largest values may be dereferenced only when there is at least one, so
        // the empty list is handled first.
        QString cell = values.isEmpty()
            ? QStringLiteral("lost")
            : QStringLiteral("%1–%2 ms (median %3)")
                  .arg(msText(*std::min_element(values.begin(), values.end())),
                       msText(*std::max_element(values.begin(), values.end())), msText(median(values)));
        cell += QStringLiteral(", %1 of %2 lost").arg(lost.value(viewer.name)).arg(runs);
        out() << QString("  %1 %2\n").arg(viewer.name, -6).arg(cell);
        summary.add(what, viewer.name, cell, median(values));
    }
    out().flush();
}

} // namespace

// Returns 1 when there is no X server or the photos, PNG or checkerboard cannot be written, and 0
// otherwise. A viewer that shows nothing does not change the result; it appears only in the
// report.
int runWindowedBench(const WindowedOptions &options)
{
    ScreenPoller poller;
    if (!poller.isOpen()) {
        out() << "the windowed cases need an X server: run through run.sh\n";
        return 1;
    }
    if (!poller.canSendKeys())
        out() << "built without XTest: the cases that press keys are skipped\n";

    QList<Viewer> viewers;
    const QList<Viewer> all{{"Orvex", options.orvexProgram, {"-platform", "xcb"}, "1"},
                            {"qimgv", "qimgv", {}, "3"},
                            {"eog", "eog", {}, "1"}};
    for (const Viewer &viewer : all) {
        // An empty selection means all viewers. The order of the list above is kept and becomes
        // the order of the columns.
        if (options.viewers.isEmpty() || options.viewers.contains(viewer.name, Qt::CaseInsensitive))
            viewers.append(viewer);
    }
    const auto wants = [&](const char *name) { return options.cases.contains(QLatin1String(name)); };
    const QDir work(options.workFolder);

    out() << "making the fixtures (once; kept in " << options.workFolder << ") ...\n";
    out().flush();
    // At least ten photos more than there are steps, so that a series has entries to spare past
    // its end: 30 steps need 40 photos even when fewer are asked for.
    const int photoCount = qMax(options.photos, options.steps + 10);
    const QStringList photos = bench_fixtures::makePhotoSet(work.filePath("photos"), photoCount, options.threads);
    if (photos.isEmpty()) {
        out() << "cannot write the photos\n";
        return 1;
    }
    // Entry k of a folder shows photo k modulo the set; within one folder no two nearby entries share a hue.
    QVector<int> entryPhoto;
    // Long enough for the big folder below. The stepping folder uses the same table, as its
    // entries are the first ones of it.
    for (int k = 0; k < 10000; ++k)
        entryPhoto.append(k % photoCount);

    // Indices past the stepping photos, so that no fixture shares a hue with a photo near it.
    const int pngPhoto = photoCount + 1;
    const int heicPhoto = photoCount + 3;
    const int checkerPhoto = photoCount + 5;
    const QString png = work.filePath(QStringLiteral("single/photo-4000x3000.png"));
    const QString heic = work.filePath(QStringLiteral("single/phone-4032x3024.heic"));
    const QString checker = work.filePath(QStringLiteral("single/checker-8000x6000.jpg"));
    // Each file is made only when its case is asked for, since the write stands behind the && of
    // its test.
    if ((wants("png") && !bench_fixtures::writePhoto(png, QSize(4000, 3000), pngPhoto, "png"))
        || (wants("actual") && !bench_fixtures::writePhoto(checker, QSize(8000, 6000), checkerPhoto, "jpeg", true))) {
        out() << "cannot write the single-file fixtures\n";
        return 1;
    }
    QString heicError;
    // A HEIC file that cannot be made drops only its own case, whereas a failure of the PNG or the
    // checkerboard above ends the run.
    const bool haveHeic = wants("heic") && bench_fixtures::makePhoneHeic(heic, heicPhoto, &heicError);
    if (wants("heic") && !haveHeic)
        out() << "no HEIC case: " << heicError << "\n";
    QStringList stepping;
    // Shared by the stepping, hold, memory and busy-disk cases. A new case that uses this folder
    // must be added to the condition, or it would index an empty list.
    if (wants("step") || wants("brisk") || wants("hold") || wants("taps") || wants("memory") || wants("busydisk"))
        stepping = bench_fixtures::makeLinkedFolder(work.filePath("folder-steps"), photos, photoCount);
    QStringList big;
    if (wants("folder"))
        big = bench_fixtures::makeLinkedFolder(work.filePath("folder-10000"), photos, 10000);

    // Starts after the fixtures, so making them is not slowed, and runs until this function
    // returns. It must stay a named variable: a temporary would end the loops at once.
    const Load load(options.load);
    out() << "viewers:";
    for (const Viewer &viewer : viewers)
        out() << " " << viewer.name;
    out() << "; windows " << kWindowSize.width() << "x" << kWindowSize.height() << "; busy loops beside them: "
          << options.load << "; load average now " << loadAverage() << "\n";
    out().flush();

    Summary summary;
    // Kept from before the first case and printed beside the value at the end, as the average
    // moves during the run.
    const QString startLoad = loadAverage();
    if (wants("startup"))
        firstPaintCase(poller, viewers, options.runs, QStringLiteral("first paint of a 24 MP JPEG"), photos.first(), 0, summary);
    if (wants("png"))
        firstPaintCase(poller, viewers, options.runs, QStringLiteral("first paint of a 4000x3000 PNG"), png, pngPhoto, summary);
    if (haveHeic)
        firstPaintCase(poller, viewers, options.runs, QStringLiteral("first paint of a 4032x3024 HEIC"), heic, heicPhoto, summary);
    if (poller.canSendKeys()) {
        // photoCount is at least options.steps + 10, so this bound leaves the number of steps as
        // it was asked for.
        const int steps = qMin(options.steps, photoCount - 8);
        if (wants("step"))
            steppingCase(poller, viewers, QStringLiteral("stepping 24 MP photos, 1 press/s"), stepping, entryPhoto, 0,
                         steps, 1000, 0, summary);
        // Starts at entry 50, or earlier in a small set so that the series ends four entries
        // before the folder does: 60 photos and 30 steps start at entry 26.
        if (wants("brisk"))
            steppingCase(poller, viewers, QStringLiteral("stepping, a press every 300 ms"), stepping, entryPhoto,
                         qMin(50, photoCount - steps - 4), steps, 300, 1, summary);
        if (wants("hold"))
            holdCase(poller, viewers, options.runs, stepping, entryPhoto, qMin(100, photoCount - steps - 12), steps,
                     summary);
        if (wants("taps"))
            steppingCase(poller, viewers, QStringLiteral("separate taps, a press and release every 50 ms (figure: last press to its photo)"),
                         stepping, entryPhoto, qMin(150, photoCount - steps - 4), steps, 50, 2, summary);
        if (wants("actual"))
            actualSizeCase(poller, viewers, options.runs, checker, checkerPhoto, summary);
        if (wants("folder"))
            bigFolderCase(poller, viewers, options.runs, big, entryPhoto, summary);
        if (wants("busydisk"))
            busyDiskCase(poller, viewers, stepping, entryPhoto, qMin(20, photoCount - steps - 4), steps,
                         options.busyMegabytes, summary);
        // Walks the whole folder from its first entry to its last, whatever the number of steps
        // asked for. Pace 0 makes the peak memory the figure that goes into the ratio.
        if (wants("memory"))
            steppingCase(poller, viewers,
                         QStringLiteral("peak memory (VmHWM) stepping %1 photos, each press once the last is shown").arg(photoCount - 1),
                         stepping, entryPhoto, 0, photoCount - 1, 0, 0, summary);
    }
    summary.print(viewers, startLoad + QStringLiteral(" at the start, ") + loadAverage() + QStringLiteral(" at the end"));
    return 0;
}
