#pragma once

#include <QByteArray>
#include <QImage>

// JPEGs of ink values written with libjpeg, as Photoshop writes them: CMYK samples inverted (255 is no ink)
// under Adobe's APP14, coded as CMYK or as YCCK (transform 2). The ink is the plain split of each RGB pixel:
// black for what the brightest channel lacks, the rest in the coloured inks.
namespace ink_jpeg {

QByteArray write(const QImage &picture, bool ycck, int quality = 90);

} // namespace ink_jpeg
