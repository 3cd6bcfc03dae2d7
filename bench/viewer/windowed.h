#pragma once

#include <QString>
#include <QStringList>

// The viewer window against qimgv and eog under an X server (run.sh starts one): every viewer in a fresh
// HOME, the peers interleaved run by run, and what the window shows read from the screen.
struct WindowedOptions {
    QString workFolder;
    QString orvexProgram;
    QStringList cases;   // see main.cpp
    int runs = 5;        // runs of the single-shot cases
    int steps = 40;      // presses of each stepping case
    int photos = 200;    // distinct 24 MP photos of the stepping folder
    int threads = 3;     // threads that make the fixtures
    int load = 0;        // busy loops run beside the viewers
    int busyMegabytes = 512; // the file the busy-disk case's writer rewrites
    QStringList viewers; // empty: Orvex, qimgv and eog
};

int runWindowedBench(const WindowedOptions &options);
