#pragma once

#include <QByteArray>

// The self-test's two animations, kept in the program: 16 × 16 pixels, two frames of 150 ms each, looping
// without end; the first frame red, the second blue.
namespace animation_fixtures {

// GIF89a with the NETSCAPE2.0 looping extension; the blue frame has its own colour table.
QByteArray gif();
// Extended WebP (VP8X with the animation flag, ANIM with a transparent black background, two lossy ANMF
// frames at the origin).
QByteArray webp();

} // namespace animation_fixtures
