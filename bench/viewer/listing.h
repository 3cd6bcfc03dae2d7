#pragma once

#include <QString>

// Case 3: MainWindow::imageFilesInDirectory (listing and natural sort) on a folder of 10,000 files, and the
// window's full scan (listing, same-name pairing, media versions). Prints medians of `runs` runs.
int runListingBench(const QString &workFolder, int runs);
