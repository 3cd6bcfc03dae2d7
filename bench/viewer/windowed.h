#pragma once

#include <QString>

// Cases 1 and 2 against qimgv and eog under an X server (xvfb-run): each viewer in a fresh HOME, one X11
// poller watching the centre of the viewer's own window for the shown photo's hue.
//   case 1: process start to the first painted 24 MP JPEG, `runs` runs; Orvex's traced "image_painted" beside.
//   case 2: Right steps through a folder of 1,000 hard links to 20 photos, each 1.5 s after the last paint.
int runWindowedBench(const QString &workFolder, const QString &orvexProgram, int runs, int steps, bool startup,
                     bool stepping);
