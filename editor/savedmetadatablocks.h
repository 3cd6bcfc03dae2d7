#pragma once

// The raw metadata blocks of JPEG and PNG files as saved_metadata reads and writes them, without the
// metadata library: JPEG marker segments (EXIF, Photoshop/IPTC, XMP with its extension, ICC profile,
// comment) and PNG text chunks. Pure functions on bytes; reentrant.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QIODevice;

namespace saved_metadata::blocks {

// JPEG

// One APP1 segment of extended XMP: the MD5 (32 hex digits) of the whole extension it is part of, the
// extension's full length, where this part goes in it, and the part.
struct XmpExtensionPart {
    QByteArray guid;
    quint32 fullLength = 0;
    quint32 offset = 0;
    QByteArray data;
};

// The metadata segments of a JPEG, as stored, up to its first scan; each empty when absent.
struct JpegSegments {
    bool isJpeg = false;
    // The first EXIF block, from its TIFF header on, and how many EXIF blocks the JPEG has.
    QByteArray exif;
    int exifCount = 0;
    // The Photoshop image resources of every APP13 segment, joined.
    QByteArray photoshop;
    // The first standard XMP packet.
    QByteArray xmp;
    QVector<XmpExtensionPart> xmpExtension;
    // The ICC profile's chunks by sequence number (from 1); `iccCount` the number of chunks they announce.
    QVector<QByteArray> iccChunks;
    int iccCount = 0;
    // The first comment.
    QByteArray comment;
    // Every comment, as stored, in their order.
    QVector<QByteArray> comments;
    // The APPn segments that none of the blocks above stands for (a maker's or a program's own: APP3, APP12,
    // FlashPix in APP2 and the like), whole as stored: marker, length and payload. JFIF, its extension (a
    // thumbnail) and Adobe's colour transform are the encoder's to write, and are not among them.
    QVector<QByteArray> makerSegments;
    // The Multi-Picture Format index (APP2 "MPF" 00): its payload, and where that lies in the file.
    QByteArray mpf;
    qint64 mpfPayloadStart = -1;
    // How many such indexes the JPEG has: one that is given twice cannot be trusted.
    int mpfCount = 0;
    // A JFIF segment holds a thumbnail, or a JFXX extension segment does: the encoder writes neither anew.
    bool jfifThumbnail = false;
};
JpegSegments readJpegSegments(QIODevice *device);

// A whole ICC profile: at least its header, whose size and signature agree with the bytes.
bool isIccProfile(const QByteArray &profile);

// The ICC profile joined from its chunks; empty with *damaged set when chunks are missing or disagree.
QByteArray joinedIccProfile(const JpegSegments &segments, bool *damaged);

// The extension named by `guid`, joined by offset: empty with *damaged set when a part is missing, the
// parts disagree on the length, or the MD5 of the joined bytes is not `guid`.
QByteArray joinedXmpExtension(const QVector<XmpExtensionPart> &parts, const QByteArray &guid, bool *damaged);

// The MD5 of an extension as its GUID: 32 upper-case hex digits.
QByteArray xmpExtensionGuid(const QByteArray &extension);

// One Photoshop image resource: its signature ("8BIM" for nearly all), its ID, its name as stored (a Pascal
// string padded to an even length) and its data.
struct PhotoshopResource {
    QByteArray signature;
    quint16 id = 0;
    QByteArray name;
    QByteArray data;
};
// The IDs of the resources that say where the picture's parts lie or show it small.
constexpr quint16 kIptcResource = 0x0404;
bool isPhotoshopThumbnail(quint16 id);
// Saved paths, the clipping path's name and the path origin: outlines in the pixels' coordinates.
bool isPhotoshopPath(quint16 id);

// The resources of a Photoshop block, in their order. False when the walk met bytes that are no resource (a
// record running past the end, a wrong signature); the resources before them are kept. A tail too short for a
// resource, or of zero bytes, is padding some writers add and ends the walk.
bool readPhotoshopResources(const QByteArray &block, QVector<PhotoshopResource> *resources);
QByteArray photoshopBlock(const QVector<PhotoshopResource> &resources);
// Inserts `block` as APP13 segments (as many as it needs) after the last APP segment before the tables of
// `jpeg`. False when `jpeg` is not a JPEG.
bool insertPhotoshopBlock(QByteArray *jpeg, const QByteArray &block);

// Inserts `segments` (whole marker segments) after the last APP segment before the tables of `jpeg`. False
// when `jpeg` is not a JPEG.
bool insertJpegSegments(QByteArray *jpeg, const QByteArray &segments);
// One marker segment: FF, the marker, the length and `payload` (at most 65,533 bytes).
QByteArray jpegSegment(uchar marker, const QByteArray &payload);

// Inserts `extension` as extended XMP segments right after the standard XMP segment of `jpeg` (after the
// last APP segment before the tables when there is none). False when `jpeg` is not a JPEG.
bool insertXmpExtension(QByteArray *jpeg, const QByteArray &extension, const QByteArray &guid);

// PNG

// The metadata chunks of a PNG, as stored, unpacked from their chunk forms; each empty when absent.
struct PngMetadata {
    // The EXIF block from its TIFF header on (eXIf, or a raw profile of type exif or APP1).
    QByteArray exif;
    // A raw IPTC profile: IPTC records, or Photoshop image resources that hold them.
    QByteArray iptc;
    QByteArray xmp;
    QByteArray iccProfile;
    // Photoshop image resources in a raw profile of type 8bim, where ImageMagick keeps a JPEG's APP13.
    QByteArray photoshop;
    // Blocks whose chunk could not be unpacked (a damaged zlib stream or hex profile): 1 EXIF, 2 IPTC,
    // 4 XMP, 8 ICC, 0x40 Photoshop, as saved_metadata::Part.
    int damaged = 0;
};
PngMetadata readPngMetadata(QIODevice *device);

// A text chunk of a PNG as it was stored (`type` tEXt, zTXt or iTXt; `data` its bytes) and what it says.
struct PngText {
    QByteArray type;
    QByteArray data;
    QString keyword;
    QString text;
    // An iTXt chunk's language tag ("ja", "en-GB"); empty when it names none.
    QString language;
};

// The text chunks of the PNG on `device`, read chunk by chunk without touching the pixels, but for those
// that hold its EXIF, IPTC, XMP or Photoshop resources, which are read as such. The keywords of text chunks
// that could not be read (a damaged zlib stream) go to `damaged`, an empty one for a chunk without a keyword.
QVector<PngText> readPngText(QIODevice *device, QStringList *damaged);
QByteArray pngChunk(const QByteArray &type, const QByteArray &data);
// A text chunk with the PNG's standard keyword for a comment: Latin-1 text as tEXt, any other as iTXt.
QByteArray commentChunk(const QString &text);
// A raw profile as ImageMagick stores it (`name` "8bim" for Photoshop resources): a zTXt chunk with the
// keyword "Raw profile type " and the name, whose text gives the name, the length and the bytes in hex.
QByteArray rawProfileChunk(const QByteArray &name, const QByteArray &bytes);
// Calls `take` with the type and the data of every chunk of the PNG on `device` whose type `wanted`
// accepts, up to the image end; the others are skipped unread.
void forEachPngChunk(QIODevice *device, const std::function<bool(const QByteArray &)> &wanted,
                     const std::function<void(const QByteArray &, const QByteArray &)> &take);
// What a PNG chunk holds, as bytes: its data, and for a text chunk its text inflated and, for a raw profile,
// the profile's own bytes.
QByteArrayList pngChunkContents(const QByteArray &type, const QByteArray &data);
// Drops the chunks of the PNG `encoded` that `drop` picks by type and data; a damaged PNG is left as it is.
void removePngChunks(QByteArray *encoded, const std::function<bool(const QByteArray &, const QByteArray &)> &drop);
// Drops the text chunks the image writer took from the picture, which the source's own chunks replace.
void removePngText(QByteArray *encoded);
// Puts `chunks` right after the header chunk of the PNG `encoded`, where readers that stop at the pixels
// find them too.
void insertPngChunks(QByteArray *encoded, const QByteArray &chunks);

} // namespace saved_metadata::blocks
