#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The writers of the picture files the editor saves, for the formats where Qt's own writer would lose what
// the picture holds: a BMP with transparency (Qt writes 24 bits and drops the alpha) and a lossless WebP (Qt's
// writer lets libwebp change the colour under fully transparent pixels). Every other format goes through Qt's
// writer. Failures are values. Reentrant; any thread.
namespace image_writers {

struct Options {
    // Qt's quality for the format (JPEG level, PNG compression), as QImageWriter takes it.
    int quality = -1;
    // A WebP is written without loss, every stored value kept (the colour under transparent pixels too).
    bool losslessWebp = false;
};

// Codes `picture` as a file of `format` (a lower-case suffix) into `encoded`. Its colour space, when valid,
// goes into a WebP or TIFF as its ICC profile, as Qt's writers do.
bool encode(const QImage &picture, const QByteArray &format, const Options &options, QByteArray *encoded,
            QString *error);

// A BMP of 32 bits a pixel with an alpha channel (a version 5 header with bit-field masks, which image tools
// and browsers read with its transparency), bottom-up, with the picture's print resolution.
QByteArray bmpWithAlpha(const QImage &picture);

// A WebP without loss through libwebp, keeping the colour under transparent pixels exactly, with `iccProfile`
// (when not empty) in an ICCP chunk. False with `error` set when libwebp refuses.
bool losslessWebp(const QImage &picture, const QByteArray &iccProfile, QByteArray *encoded, QString *error);

} // namespace image_writers
