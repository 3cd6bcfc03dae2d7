#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVector>

#include <functional>

// A small PNG writer for test fixtures that Qt's writer and ImageMagick cannot make: every colour type and
// bit depth, palettes with tRNS, iCCP profiles, Adam7 interlacing, truncated image data, extra chunks, and
// images far larger than memory, deflated row by row while they are written.
namespace png_fixture {

enum ColorType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

struct Picture {
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = Rgba;
    bool interlaced = false;       // Adam7
    QByteArray iccProfile;         // written as a deflated iCCP chunk
    QVector<QRgb> palette;         // PLTE; a tRNS of the palette alphas is added when one is below 255
    QByteArray transparency;       // raw tRNS payload for grey or RGB images
    // Fills `row` (already sized to rowBytes) with the samples of row y exactly as the PNG stores them:
    // big-endian 16-bit samples, sub-byte samples packed from the most significant bit.
    std::function<void(int y, QByteArray &row)> rows;
    qint64 truncateImageDataAfter = -1; // stop after this many compressed bytes (0: header and an empty IDAT); no IEND follows
    QByteArray chunksAfterHeader;       // complete chunks placed right after IHDR (gAMA, cHRM, sRGB precede PLTE)
    QByteArray chunksBeforeImageData;   // complete chunks placed between the header chunks and the first IDAT
    QByteArray chunksAfterImageData;    // complete chunks placed between the last IDAT and IEND
    int compressionLevel = 1;
};

int channels(int colorType);
int rowBytes(const Picture &picture);
// Stores sample `index` of a row as the PNG does at `depth` bits: big-endian at 16, packed from the most
// significant bit below 8 (the row must start zeroed).
void putSample(QByteArray &row, int index, int depth, int value);
// One complete chunk: length, type, data and CRC.
QByteArray chunk(const QByteArray &type, const QByteArray &data);
bool write(const QString &path, const Picture &picture, QString *error = nullptr);

// A 1 x 1 grey PNG holding a chunk of `type` whose header declares `declaredLength` bytes of which the file
// holds none (its CRC, over the type alone, follows at once), in front of the image data or behind it. Placed
// in front, the file has no image data at all and is 57 bytes long. Decoders that trust the header allocate
// the declared length before they find the bytes missing.
QByteArray overdeclaredChunkPng(const QByteArray &type, quint32 declaredLength, bool afterImageData);

// A deterministic test picture: every pixel differs from its neighbours, alpha varies when `withAlpha`.
QRgb patternPixel(int x, int y, bool withAlpha = false);
// Rows of patternPixel for an 8-bit RGBA (or RGB when !withAlpha) picture.
std::function<void(int, QByteArray &)> patternRows(int width, bool withAlpha);
// An 8-bit RGBA (or RGB) picture of patternPixel rows.
Picture patternPicture(int width, int height, bool withAlpha = true);

} // namespace png_fixture
