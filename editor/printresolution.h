#pragma once

#include <QString>

// The print resolution a picture file declares, so that an edited copy prints at the size the original did.
// Read from the file's own header where the format has one (a JPEG's JFIF header, a PNG's pHYs chunk), else
// from its EXIF or TIFF resolution tags. Reentrant; any thread.
namespace print_resolution {

struct Density {
    // Dots per metre across and down the picture; 0 when the file says none.
    double xPerMetre = 0;
    double yPerMetre = 0;

    bool isValid() const { return xPerMetre > 0 && yPerMetre > 0; }
    // The same density for the picture turned a quarter: across and down change places.
    Density transposed() const { return {yPerMetre, xPerMetre}; }
    // In whole dots per metre, as QImage holds it.
    int xDotsPerMetre() const;
    int yDotsPerMetre() const;
};

// The density of the pixels as the file stores them; invalid when the file declares none, or only an aspect
// ratio, or cannot be read.
Density read(const QString &path);

} // namespace print_resolution
