#pragma once

#include <QByteArray>
#include <QFlags>
#include <QSize>
#include <QString>

#include <memory>

// The photo's own metadata carried into an edited copy: its EXIF (camera, date taken, GPS, copyright, lens),
// IPTC and XMP, and its ICC profile. The edited pixels are saved upright and may be cropped, so the copy says
// so: orientation 1, the new pixel size, and no embedded thumbnail (it would show the old picture). Motion
// photo properties are left behind, since the copy carries no video.
//
// Failures are values: nothing here throws, and a failure never costs the picture itself, which the caller
// saves without the metadata. Reentrant; may run on any thread.
namespace saved_metadata {

class Source
{
public:
    // Nothing to carry: no file, a format the metadata library does not know, or a file without metadata.
    bool isEmpty() const;
    // The source's ICC profile, empty when it has none. The pixels of the copy must be in its colour space.
    QByteArray iccProfile;
    // Why the metadata could not be read; empty when it was read or there was none to read.
    QString error;

    struct Data;
    std::shared_ptr<const Data> data;
};

// Reads the metadata of the file at `path`.
Source read(const QString &path);

// The parts of the metadata that a copy may have to go without, each on its own: a JPEG holds at most 64 KB
// of EXIF, of IPTC and of XMP.
enum Part {
    Exif = 0x1,
    Iptc = 0x2,
    Xmp = 0x4,
    // Only the XMP's edit history was dropped; the rest of the XMP is in the copy.
    XmpHistory = 0x8,
    // A JPEG comment, which is limited to 64 KB as well.
    Comment = 0x10,
};
Q_DECLARE_FLAGS(Parts, Part)

// Puts the metadata of `source` into `encoded`, a complete JPEG or PNG file of `pixelSize` upright pixels,
// in place. A part the file cannot hold is left out and named in `leftOut`; the rest is kept. False with
// `error` set when nothing could be written (the colour profile included); `encoded` is then left as it was.
bool write(const Source &source, const QSize &pixelSize, QByteArray *encoded, Parts *leftOut, QString *error);

} // namespace saved_metadata

Q_DECLARE_OPERATORS_FOR_FLAGS(saved_metadata::Parts)
