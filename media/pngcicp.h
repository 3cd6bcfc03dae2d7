#pragma once

#include "media/cancelflag.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

// A PNG's cICP chunk names its colours by the coding-independent code points that video and HEIF use
// (colour primaries, transfer characteristics, matrix coefficients, full or narrow range). When present it
// takes precedence over iCCP, sRGB and gAMA/cHRM. The samples are brought to sRGB by the same mapping as the
// HEIF decoder's for the same code points (HeifDisplayColor), HDR (PQ, HLG) tone-mapped with the peak of the
// cLLi chunk where there is one.
struct PngCicp {
    int primaries = -1;
    int transfer = -1;
    int matrix = -1;
    bool fullRange = true;
    double peakNits = 1000; // the content light level the HDR tone curve maps down from

    // A chunk was read, its samples are RGB (matrix 0, the only one PNG allows) and the mapping knows its
    // code points; otherwise the file's other colour chunks apply.
    bool isUsable() const;
};

// Fill `cicp` from the data of a cICP or cLLi chunk; malformed data leaves it as it was.
void readCicpChunk(const uchar *data, quint32 length, PngCicp *cicp);
void readCllChunk(const uchar *data, quint32 length, PngCicp *cicp);

// The cICP and cLLi chunks in front of the image data of the PNG at `path` (chunks with a bad checksum are
// skipped, as libpng skips them); an unusable record when there is none or the file is no PNG.
PngCicp readPngCicp(const QString &path);

// The decoded picture (any QImage format, straight or premultiplied alpha, 8 or 16-bit samples) brought to
// sRGB as `cicp` says; null for a null picture or when the token is set.
QImage pngCicpToSrgb(QImage image, const PngCicp &cicp, const CancelFlag &cancel);

// What Qt's PNG reader gave for the file at `path`, brought to the display format and sRGB the way the
// program's own PNG decoders bring it: Qt's reader does not know cICP.
QImage pngReaderImageToSrgb(const QString &path, QImage image, const CancelFlag &cancel);
