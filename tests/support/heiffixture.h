#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// HEIC and AVIF fixtures made at test time: heif-enc for ordinary files and tiled grids, and a small
// libheif encode for what heif-enc cannot write (content light level).
namespace heif_fixture {

// Whether /usr/bin/heif-enc exists (its encoder plug-ins are needed as well).
bool haveHeifEnc();

// heif-enc <args>, for as long as the test's own time limit lets it run; false with its output as the error
// text when it fails.
bool runHeifEnc(const QStringList &arguments, QString *error);

// Encodes an image file (PNG, JPEG...) with extra heif-enc options; the output suffix picks HEIC or AVIF.
bool encodeFile(const QString &input, const QString &output, const QStringList &options, QString *error);

// A grid image of imageSize made of tileSize tiles; tile (row, column) is filled by paintTile.
bool encodeGrid(const QString &workFolder, const QSize &imageSize, const QSize &tileSize,
                const std::function<QColor(int row, int column)> &tileColor, const QString &output,
                const QStringList &options, QString *error);

// An RGB image of 8 to 16 bits encoded in-process (losslessly as RGB when `lossless`), with NCLX codes and
// an optional content light level.
struct RgbImage {
    QSize size = QSize(16, 16);
    int bits = 10;
    int primaries = 9;
    int transfer = 16;
    int maxContentLightLevel = 0; // 0 writes no content light level
    bool alpha = false;
    bool lossless = true;
    int orientation = 1;          // EXIF orientation of the samples below, written as irot/imir properties
    int thumbnail = 0;            // the longer side of a thumbnail image stored beside the primary; 0: none
    // Samples R, G, B, A (0..2^bits-1) of pixel (x, y).
    std::function<std::array<quint16, 4>(int x, int y)> pixel;
};
bool encodeRgb(const QString &output, const RgbImage &image, QString *error);

} // namespace heif_fixture
