#pragma once

#include <QByteArray>

// Wide-gamut RGB colour profiles made at test time with LittleCMS from their published primaries, white point
// and tone curves, as cameras (Adobe RGB) and phones (Display P3) embed them.
namespace rgb_profiles {

// Adobe RGB (1998): D65 white, a pure power curve of 563/256.
QByteArray adobeRgb();
// Display P3: D65 white, the DCI-P3 primaries and the sRGB tone curve.
QByteArray displayP3();

} // namespace rgb_profiles
