#pragma once

#include <QString>

#include <cstdio>
#include <functional>

// The bundle self-test: checks a packaged application end to end on the machine it runs on (a real window
// opens a generated text image, the real text recognition reads it, the AI translation goes to a loopback
// fixture service and paints the translated image, the GIF and WebP decoders play, the HTTPS backend and the
// HEIC/AVIF decoders are present, the update program is shipped and answers with this build's version, and
// every shipped OCR model file is there and loads, detector included). Runs on the GUI thread of a running
// application, in a throw-away settings store; the user's settings and secrets are never read or written.

// Runs the event loop until condition holds or timeoutMs have passed; returns the condition's value then.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

// The self-test of the running program: 0 when every check passed, 1 at the first failure. Prints one
// failure line to the standard error stream, or the pass line to the standard output stream.
int runBundleSelfTest();

// The same for the program whose executable lies in programFolder (its update program is looked for in
// programFolder/../Helpers), printing to out and err.
int runBundleSelfTest(const QString &programFolder, std::FILE *out, std::FILE *err);
