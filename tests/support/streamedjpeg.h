#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

// JPEGs that libjpeg codes from rows made one at a time, never holding the picture: sound files of any size a
// frame may declare, flat or photo-like, in the codings a user's other programs write.
namespace streamed_jpeg {

struct Coding {
    QSize size;
    int components = 3;            // 1: grey; 3: YCbCr from R, G, B rows
    QSize lumaSampling = QSize(2, 2); // of the first component, the others 1 x 1: (2, 2) is 4:2:0, (1, 1) 4:4:4
    bool progressive = false;      // libjpeg's standard progression, as cjpeg -progressive codes it
    bool arithmetic = false;
    bool optimized = false;        // Huffman tables made for the picture (always so for a progressive file)
    int quality = 90;
};

// Fills one row (`y`) of `width` pixels: grey bytes, or R, G, B bytes.
using Row = std::function<void(int y, int width, unsigned char *samples)>;

// Writes the JPEG to `path`; false, with a warning, on failure.
bool write(const QString &path, const Coding &coding, const Row &row);

// A progressive grey JPEG of one scan, its DC values, each block's difference 0 in a one-bit code: as few bytes as
// a sound file of that frame can have (one bit a block), and no AC scans, so that the decoder goes through each
// block once. libjpeg still keeps the coefficients of the whole frame while it reads it. Written byte by byte: no
// encoder holds a frame this large cheaply. With `components` (1 to 3, each 1 x 1, the colour ones YCbCr) of which
// the scan codes the first `scanned` only, the others have no data at all.
QByteArray flatDcOnlyProgressive(const QSize &size, int components = 1, int scanned = 1);

// Every sample the same `value`: the most compressible picture.
Row flat(int components, unsigned char value);
// A photograph-like picture: smooth shading, edges and grain, that coding spends some bits on in every block.
Row photoLike(int components);

} // namespace streamed_jpeg
