#pragma once

#include <QByteArray>
#include <QFlags>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

// The photo's own metadata carried into an edited copy: its EXIF (camera, date taken, GPS, copyright, lens),
// IPTC with the Photoshop resources around it, and XMP, and its ICC profile. The edited pixels are saved
// upright (or as stored, when the edit says so, and for a PNG, which the window shows as stored) and may be
// cropped, so the copy says so: orientation 1 (or the photo's own) and the new pixel size. A PNG copy holds the
// EXIF in its eXIf chunk, and a maker note the library would not write back as it read it goes in as stored. The
// smaller copies of the photo its metadata holds (the EXIF thumbnail, Photoshop's thumbnail resource, the XMP's
// thumbnails, the previews in the maker notes) are made anew from the edited picture, as its pixels lie; one that
// cannot be is left out and named. What else the edit makes wrong is left out and named: a copy of the unedited
// picture, and after a crop or a turn what is drawn in the old pixels' coordinates. A JPEG's own segments of
// makers and programs and every comment go into a JPEG copy as they were stored; what it holds after its picture
// (a phone's second pictures with their MPF index, a maker's trailer, a motion photo's video) stays only with a
// copy that keeps the picture's coded blocks and size, and is otherwise left out and named, with the XMP that
// describes it. After a mosaic, a crop or a turn only what the save vouches for stays (takesOut()).
//
// Failures are values: nothing here throws, and a failure never costs the picture itself, which the caller
// saves without the metadata. Reentrant; may run on any thread, but for notice().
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
    // The Photoshop image resources beside the IPTC (paths, resolution, captions and the like).
    Photoshop = 0x40,
    // The extension of a JPEG's XMP, stored apart from its standard packet.
    XmpExtension = 0x80,
    // A JPEG's own segments of makers and programs (APP3, APP12, FlashPix and the like).
    MakerSegments = 0x100,
};
Q_DECLARE_FLAGS(Parts, Part)

// What an edit makes wrong, and so what the copy leaves out although it could hold it.
enum Removal {
    // A small copy of the picture that could not be made anew from the edited one (no picture to make it from,
    // or no room for it in the file): the EXIF, XMP or Photoshop thumbnail.
    Thumbnail = 0x1,
    // The photo as it was before a depth effect, which a phone keeps in the XMP (GImage:Data).
    UneditedPicture = 0x2,
    // A phone's depth map (GDepth), which no longer lines up with cropped or turned pixels.
    DepthMap = 0x4,
    // Photoshop's saved and clipping paths, drawn in the coordinates of the pixels as stored.
    Paths = 0x8,
    // What a JPEG holds after its picture, which only a copy that keeps the picture's coded blocks and size
    // keeps: a second picture that is an HDR gain map, another second picture (a large preview), and data that
    // is no picture (a maker's trailer, a motion photo's video). Under a drawing, a gain map or a preview that
    // cannot be made anew goes too, and so does a second picture of a kind unknown under a mosaic.
    GainMap = 0x10,
    SecondPicture = 0x20,
    TrailingData = 0x40,
    // What goes after a mosaic as it may show what the mosaic hides, each named on its own: a picture inside a
    // maker's trailer after the photo, a picture after the photo that no index lists, a video after the photo,
    // a maker's segment that holds a picture, the IPTC preview, a preview inside the maker notes that could not
    // be made anew, and any other copy of the picture the save finds in the file it wrote but did not make.
    TrailerPicture = 0x80,
    OtherPicture = 0x100,
    Video = 0x200,
    MakerPicture = 0x400,
    IptcPreview = 0x800,
    MakerNotePreview = 0x1000,
    UnmadePicture = 0x2000,
    // What goes after a mosaic, a crop or a turn as the save cannot vouch that it holds no picture of the photo as
    // it was (takesOut()), each named on its own: a content-credentials store, a maker's segment of another kind,
    // fields of the maker notes or of the EXIF it does not understand (written over in place), Photoshop resources
    // it does not know. (XmpData and TextData are no longer set: a text field of any block that goes is named as
    // the field it is, in Losses::fields.)
    Credentials = 0x4000,
    MakerData = 0x8000,
    MakerNoteData = 0x10000,
    ExifData = 0x20000,
    XmpData = 0x40000,
    PhotoshopData = 0x80000,
    TextData = 0x100000,
    // A JPEG's EXIF blocks after its first: a file holds one, and the copy takes the first, which readers read.
    SecondExif = 0x200000,
    // The XMP's description of what a JPEG holds after its picture (a phone's container directory, a gain map's
    // or a motion photo's properties) when the file holds nothing there: it describes what is not in the copy.
    AppendedDescription = 0x400000,
    // What points into the picture and cannot follow a crop or a turn: a region a photo manager marks (a named
    // face) or the subject's area that the crop cut away, each with its name and its other fields; and a
    // panorama's layout (where its picture lies in the whole panorama), which a turn leaves meaningless.
    Regions = 0x800000,
    Panorama = 0x1000000,
};
Q_DECLARE_FLAGS(Removals, Removal)

// Where a copy's pixels come from among the source's stored pixels: a picture the file stores beside them that
// covers them all at its own size (an HDR gain map, a depth map) is cut and turned the same way to lie under
// the copy's pixels again.
struct Geometry {
    // The size of the source's stored pixels; invalid when the copy's pixels cannot be traced back to them.
    QSize stored;
    // The stored pixels the copy shows.
    QRect region;
    // How the copy lays them out, as an EXIF orientation lays stored pixels out to be shown (1: as stored).
    int orientation = 1;

    bool isValid() const;
    // The copy shows every stored pixel where it was stored.
    bool keepsAll() const;
};

// The geometry of a copy of the part `part` of a source's stored pixels (of size `stored`, shown with
// `orientation`) turned clockwise by `turn` degrees: `part` is in the pixels as turned. `asStored`: the copy
// lays its pixels out as the source stores them (turn is then 0).
Geometry copyGeometry(const QSize &stored, int orientation, int turn, const QRect &part, bool asStored);

// What the edit did to the picture.
struct Edit {
    // Something was drawn on it or cut away: any copy of the picture as it was would show what the edit hides.
    bool changed = false;
    // Its pixels no longer lie where the stored ones did: cropped, or turned however far. A turn of the
    // photo's own orientation is found in its metadata.
    bool reshaped = false;
    // It was turned a quarter (90 or 270 degrees) from the photo as shown: what was across is now down. The
    // photo's own orientation is added to it.
    bool quarterTurn = false;
    // The copy's pixels lie as the source's stored pixels do, not upright: the copy keeps the orientation the
    // photo's EXIF and XMP give, its size is the stored pixels' size, and what is across stays across
    // (`quarterTurn` then has no meaning). A stored orientation is then no change of geometry either.
    bool keepsOrientation = false;
    // The copy is a JPEG that kept the source's coded blocks (only the touched ones coded again): what the
    // source holds after its picture still belongs to it when its size is kept too.
    bool keepsBlocks = false;
    // The saved picture as the copy's pixels lie (as stored when `keepsOrientation`, else upright), in sRGB as
    // the editor drew it: every smaller copy of the photo the file holds is made anew from it. Null when unknown.
    QImage picture;
    // Where the edit drew, in the geometry of `picture`: Format_Grayscale8, 255 where a pixel changed; null
    // when nothing was drawn.
    QImage touched;
    // What was drawn is meant to hide what lies under it (a mosaic).
    bool hides = false;
    // Something was drawn: before the picture is rendered, what `touched` will say.
    bool drawn = false;
    // Where the copy's pixels come from; a picture stored beside them follows it. Invalid when unknown: such a
    // picture then stays only with a copy that keeps the picture's coded blocks and size.
    Geometry geometry;
};

class Source
{
public:
    // Nothing to carry: no file, a format the metadata library does not know, or a file without metadata.
    bool isEmpty() const;
    // The source's ICC profile, empty when it has none. The pixels of the copy must be in its colour space.
    QByteArray iccProfile;
    // The blocks that are damaged and could not be read; the others were read each on its own.
    Parts damaged;
    // The PNG text chunks, by keyword, that are damaged (Text is among `damaged` then); the copy goes without
    // them.
    QStringList damagedText;
    // The colour space of a profile that describes no RGB pixels ("CMYK", "GRAY"), which the copy cannot keep;
    // empty when there is none.
    QByteArray otherProfileSpace;
    // That profile itself: a grey one still describes a JPEG copy that stays grey.
    QByteArray otherProfile;
    // A JPEG of CMYK or YCCK ink values, which a copy stores as RGB.
    bool ink = false;
    // Why the metadata could not be read at all (the library's words, for the log); empty when it was read or
    // there was none to read.
    QString error;

    struct Data;
    std::shared_ptr<const Data> data;
};

// Reads the metadata of a picture file from its bytes: the version of the document an edit started from, which
// may no longer be the file on disk. A JPEG's and a PNG's blocks are read one by one, so that a damaged block
// costs only itself, and a JPEG's extended XMP is joined to its standard packet. The tags with which a TIFF
// (or a raw file built like one) lays out its own pixels are no part of the photo's metadata and are left out.
Source read(const QByteArray &content);
// The same for the file at `path` as it is now; a file that cannot be read gives an error.
Source read(const QString &path);

// The keys of Losses::fields that are no key of the metadata library's.
inline constexpr char kCommentKey[] = "Comment";
inline constexpr char kTextKeyPrefix[] = "Text:";

// What a copy went without, beyond what it is meant to drop.
struct Losses {
    // The blocks of which the copy holds less than the source: too large for the file type, or refused.
    Parts parts;
    // The PNG text chunks, by keyword, that the copy has no place for.
    QStringList text;
    // What the edit made wrong and the copy left out.
    Removals removed;
    // The fields meant for text left out after a mosaic, a crop or a turn, whole or the items of a list, as they
    // hold a picture (as bytes, or written as text: base64, hex or ascii85, maybe compressed), each named as the
    // field it is, by its key: the metadata library's (Exif.Image.ImageDescription, Iptc.Application2.Caption,
    // Xmp.dc.subject), kCommentKey for a JPEG's comment, kTextKeyPrefix and the keyword for a PNG's text chunk.
    QStringList fields;
    // The copy's colours are RGB where the source held ink values.
    bool ink = false;
    // The source's profile of another colour space (Source::otherProfile) went into the copy, which still
    // holds such pixels.
    bool otherProfileKept = false;
};

// Puts the metadata of `source` into `encoded`, a complete JPEG or PNG file of `pixelSize` pixels (upright, or
// as the source stores them when the edit keeps the orientation), in place: a JPEG takes an XMP too large for one segment as a standard packet and extended segments, a PNG
// as one packet. What was written is read back and compared with the source; every block that lost anything
// is named in `losses`. False with `error` set when nothing could be written (the colour profile included);
// `encoded` is then left as it was.
// What `edit` makes wrong is left out and said in `losses`.
bool write(const Source &source, const QSize &pixelSize, const Edit &edit, QByteArray *encoded, Losses *losses,
           QString *error);

// Everything the source holds, as losses: for a copy in a format that takes no metadata.
Losses everything(const Source &source);
// Whether the image writer of `format`, one the editor writes no metadata into, stores the colour profile
// `profile` of the picture it writes byte for byte (WebP and TIFF do, for a profile Qt reads): the copy keeps it.
bool writerKeepsProfile(const QByteArray &format, const QByteArray &profile);
// Whether `written`, a complete file of such a format, holds `profile` byte for byte.
bool holdsProfile(const QByteArray &written, const QByteArray &profile);

// Whether the edit takes something out of the picture that a copy of the picture as it was would still show: a
// mosaic hides what it covers, a crop cuts away, a turn leaves every copy lying otherwise. The save then carries
// from the original only what it understands and vouches holds no picture of the photo as it was: the kept blocks
// of the photo, the metadata fields it read, the maker notes with every picture in them written over, and what it
// made anew (the thumbnails and previews, the gain map and depth map cut or turned, the gain and depth neutral
// under a mosaic, the MPF index). Every other segment, field, block and byte after the picture goes, named.
bool takesOut(const Edit &edit);

// The last look, after such an edit, at the file a save wrote (a JPEG or a PNG) from `source`: no run of more
// than kVouchBound (64) of the bytes of what went may be left in it, wherever it lies. What went as it holds a
// picture (as the picture's coding stands in a text and as it decodes, never the text typed around it) and what
// is of a kind the save does not know are looked for, nothing else: runs are found by their bytes, windows of
// them sampled at a stride, looked up by a rolling hash over the written file outside the photo's own coded
// blocks. What the save keeps it keeps whole: a run in an XMP packet takes the property or the item of its list
// that holds it out of the packet (blanked in a JPEG, so that every offset around it holds), a PNG's text chunk
// that holds one goes, each named as the field it is in `fields`; nothing it keeps is written over into something
// else. Any other run, in bytes of a kind the save does not know, is written over in place with zero bytes (a PNG
// goes without its chunk) and named in what is answered as the save named what it came from when it left that out
// (MakerPicture, MakerData, PhotoshopData, ExifData, MakerNoteData, TrailingData), a picture a text held, and one
// after the photo, as UnmadePicture.
// The save itself leaves out the fields it keeps that hold such a run before it writes (write(), plan()).
Removals hideCarried(const Source &source, QByteArray *written, QStringList *fields = nullptr);
// What a save of `edit` into a file of `format` (its lower-case suffix) will leave out, decided before anything
// is rendered or coded, from the metadata alone, by the very rules write() follows: what the edit makes wrong
// and what the file held after its picture, or, for a format the editor writes no metadata into, everything.
// What only the writing finds out (a block too large for its segment, a picture that cannot be decoded) is not
// foreseen. `edit` need hold no picture: `drawn` stands for `touched`.
Losses plan(const Source &source, const Edit &edit, const QByteArray &format);

// How a save went for the photo's metadata, as the user is told.
struct Outcome {
    Losses losses;
    // The losses come from a format the editor writes no metadata into.
    bool formatWithoutMetadata = false;
    // The blocks that were damaged in the source.
    Parts damaged;
    // As Source::damagedText.
    QStringList damagedText;
    // The source's metadata could not be read at all.
    bool unreadable = false;
    // The photo had more than 8 bits per channel, and the file written has 8.
    bool fewerBits = false;
    // As Source::otherProfileSpace.
    QByteArray otherProfileSpace;
    // The pages of a file with more than one (a TIFF), of which the copy holds the first; 0 for one page.
    int pages = 0;
    // The frames of an animation, of which the copy holds the first as a still picture; 0 for a still.
    int frames = 0;
    // The source stored ink (CMYK) values, which the copy stores as RGB.
    bool inkValues = false;
    // The extended attributes of the replaced file a user sets (its tags, rating, comment) that could not be
    // set on the new one, by name.
    QStringList attributes;
    // The replaced file's group, by name, when the new file could not be given it; empty when it was.
    QString group;
};

// The message after a save, in the interface language: "Image saved." and what the file went without; empty
// when it holds all the photo had. GUI thread.
QString notice(const Outcome &outcome);

// What `losses` left out, named as notice() names it, in its order; empty when nothing. GUI thread.
QStringList leftOutNames(const Losses &losses);

} // namespace saved_metadata

Q_DECLARE_OPERATORS_FOR_FLAGS(saved_metadata::Parts)
Q_DECLARE_OPERATORS_FOR_FLAGS(saved_metadata::Removals)
