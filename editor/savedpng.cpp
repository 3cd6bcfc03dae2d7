// The PNG a save writes: the colour chunks it takes from the source, and its picture data set apart from the
// chunks before it, so that the metadata goes into the head alone and the large picture data is not copied
// for it.

#include "editor/savedpng.h"

#include "editor/savedmetadatablocks.h"
#include "media/byteorder.h"

#include <QBuffer>

namespace saved_png {

// The colour chunks of a PNG that describe its pixels without an ICC profile (gamma, primaries, the sRGB
// intent) and its background colour: a copy whose pixels keep the stored values keeps them too. The background
// is given as RGB, in the copy's bit depth, since the copy is never a palette or grey picture.
QByteArray colourChunks(const QByteArray &source, int copyDepth)
{
    QByteArray header, palette, background, chunks;
    QBuffer device;
    device.setData(source);
    device.open(QIODevice::ReadOnly);
    saved_metadata::blocks::forEachPngChunk(
        &device,
        [](const QByteArray &type) {
            return type == "IHDR" || type == "PLTE" || type == "gAMA" || type == "cHRM" || type == "sRGB"
                || type == "bKGD";
        },
        [&](const QByteArray &type, const QByteArray &data) {
            if (type == "IHDR")
                header = data;
            else if (type == "PLTE")
                palette = data;
            else if (type == "bKGD")
                background = data;
            else
                chunks += saved_metadata::blocks::pngChunk(type, data);
        });
    if (header.size() < 13 || background.isEmpty())
        return chunks;
    const int depth = quint8(header[8]), colourType = quint8(header[9]);
    auto sample = [&](int at) { return int(quint8(background[at]) << 8 | quint8(background[at + 1])); };
    int r = 0, g = 0, b = 0;
    int sourceMax = (1 << depth) - 1;
    if (colourType == 3 && background.size() >= 1 && palette.size() >= 3 * (quint8(background[0]) + 1)) {
        const int index = quint8(background[0]);
        r = quint8(palette[3 * index]);
        g = quint8(palette[3 * index + 1]);
        b = quint8(palette[3 * index + 2]);
        sourceMax = 255;
    } else if ((colourType == 0 || colourType == 4) && background.size() >= 2) {
        r = g = b = sample(0);
    } else if ((colourType == 2 || colourType == 6) && background.size() >= 6) {
        r = sample(0);
        g = sample(2);
        b = sample(4);
    } else {
        return chunks;
    }
    const int copyMax = (1 << copyDepth) - 1;
    QByteArray rgb;
    for (const int value : {r, g, b}) {
        const int scaled = sourceMax == copyMax ? value : int((qint64(value) * copyMax + sourceMax / 2) / sourceMax);
        rgb.append(char(scaled >> 8));
        rgb.append(char(scaled & 0xff));
    }
    return chunks + saved_metadata::blocks::pngChunk("bKGD", rgb);
}

// A PNG's end chunk.
const QByteArray &end()
{
    static const QByteArray end("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return end;
}

// Where a PNG's picture data begins (its first IDAT chunk); -1 for anything else.
int pictureData(const QByteArray &png)
{
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return -1;
    for (qint64 at = 8; at + 12 <= png.size();) {
        const qint64 length = byte_order::be32(png, at);
        if (png.mid(int(at) + 4, 4) == "IDAT")
            return int(at);
        at += length + 12;
    }
    return -1;
}

// The chunks before a PNG's picture data, with its picture data (from `from` of whole on: IDAT to IEND) put
// back where the head ends.
QByteArray withPictureData(const QByteArray &head, const QByteArray &whole, int from)
{
    const QByteArray &closing = end();
    const int headEnd = head.endsWith(closing) ? head.size() - closing.size() : head.size();
    QByteArray joined;
    joined.reserve(headEnd + whole.size() - from);
    joined.append(head.constData(), headEnd);
    joined.append(whole.constData() + from, whole.size() - from);
    return joined;
}

} // namespace saved_png
