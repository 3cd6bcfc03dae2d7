#pragma once

#include <QByteArray>
#include <QFlags>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

// The photo's own metadata carried into an edited copy: its EXIF (camera, date taken, GPS, copyright, lens),
// IPTC and XMP, and its ICC profile. The edited pixels are saved upright and may be cropped, so the copy says
// so: orientation 1, the new pixel size, and no embedded thumbnail (it would show the old picture). Motion
// photo properties are left behind, since the copy carries no video.
//
// Failures are values: nothing here throws, and a failure never costs the picture itself, which the caller
// saves without the metadata. Reentrant; may run on any thread.
namespace saved_metadata {

// The blocks of a photo's metadata, each kept or lost on its own.
enum Part {
    Exif = 0x1,
    Iptc = 0x2,
    Xmp = 0x4,
    // The ICC colour profile.
    Icc = 0x8,
    // A JPEG comment.
    Comment = 0x10,
    // PNG text chunks; which of them, by keyword, is said beside.
    Text = 0x20,
};
Q_DECLARE_FLAGS(Parts, Part)

class Source
{
public:
    // Nothing to carry: no file, a format the metadata library does not know, or a file without metadata.
    bool isEmpty() const;
    // The source's ICC profile, empty when it has none. The pixels of the copy must be in its colour space.
    QByteArray iccProfile;
    // The blocks that are damaged and could not be read; the others were read each on its own.
    Parts damaged;
    // Why the metadata could not be read at all (the library's words, for the log); empty when it was read or
    // there was none to read.
    QString error;

    struct Data;
    std::shared_ptr<const Data> data;
};

// Reads the metadata of the file at `path`. A JPEG's blocks are read one by one, so that a damaged block
// costs only itself, and its extended XMP is joined to its standard packet.
Source read(const QString &path);

// What a copy went without, beyond what it is meant to drop.
struct Losses {
    // The blocks of which the copy holds less than the source: too large for the file type, or refused.
    Parts parts;
    // The PNG text chunks, by keyword, that the copy has no place for.
    QStringList text;
};

// Puts the metadata of `source` into `encoded`, a complete JPEG or PNG file of `pixelSize` upright pixels,
// in place: a JPEG takes an XMP too large for one segment as a standard packet and extended segments, a PNG
// as one packet. What was written is read back and compared with the source; every block that lost anything
// is named in `losses`. False with `error` set when nothing could be written (the colour profile included);
// `encoded` is then left as it was.
bool write(const Source &source, const QSize &pixelSize, QByteArray *encoded, Losses *losses, QString *error);

// Everything the source holds, as losses: for a copy in a format that takes no metadata.
Losses everything(const Source &source);

} // namespace saved_metadata

Q_DECLARE_OPERATORS_FOR_FLAGS(saved_metadata::Parts)
