#pragma once

#include <QByteArray>
#include <QString>

// The print resolution a picture file declares, so that an edited copy prints at the size the original did.
// Read from the file's own header where the format has one (a JPEG's JFIF header, a PNG's pHYs chunk, a BMP's
// header), else from its EXIF or TIFF resolution tags. Reentrant; any thread.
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

// The density of the pixels as the picture file `content` stores them; invalid when the file declares none, or
// only an aspect ratio, or cannot be read. `declaresNone` (when given) is set when the picture was read and
// declares no density anywhere, whatever its format, so a copy of it should declare none either; it stays
// unset for a file that cannot be read, or whose format is not known, when nothing can be said.
Density read(const QByteArray &content, bool *declaresNone = nullptr);
// The same for the file at `path` as it is now.
Density read(const QString &path, bool *declaresNone = nullptr);

// Takes the density out of an encoded picture whose writer always puts one in (the screen's): a JPEG's JFIF
// header then gives only the square pixels' aspect ratio, a PNG loses its pHYs chunk, a TIFF its resolution
// tags and a BMP its pixels per metre. Anything else is left as it is.
void removeDensity(QByteArray *encoded);

} // namespace print_resolution
