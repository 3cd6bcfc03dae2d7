#pragma once

#include <QByteArray>

// A small CMYK ICC profile made at test time with LittleCMS, standing for a printer's profile: a warm paper
// and inks that leak into their neighbours, so that colours converted through it differ plainly from the plain
// ink formula. One CMYK to Lab table (7 grid points a channel, about 15 KB); every rendering intent uses it.
namespace cmyk_profile {

QByteArray pressProfile();
// A CMYK profile of the plain ink formula (each colour channel is what its ink and the black leave of white) that
// converts both ways: ink to colours, and colours to ink, black taking what the brightest channel lacks.
QByteArray plainProfile();
// A grey profile (D50 white, a gamma of 2.2), as scanners and cameras embed in greyscale JPEGs.
QByteArray greyProfile();
// The sRGB profile of LittleCMS, for ImageMagick to convert into.
QByteArray srgbProfile();

} // namespace cmyk_profile
