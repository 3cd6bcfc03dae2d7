#pragma once

// What the reading, the writing and the notice of saved_metadata share: the metadata held between reading
// the source and writing the copy, and the helpers around the metadata library.

#include "editor/savedmetadata.h"
#include "editor/savedmetadatablocks.h"

#include <QVector>

#include <utility>
#include <vector>

// The library's 0.27 interface hands out std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <array>
#include <exception>
#include <map>
#include <optional>
#include <string>

class QIODevice;

struct saved_metadata::Source::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    // A JPEG's comment, as stored.
    std::string comment;
    // A PNG's text chunks, but for those that hold its EXIF, IPTC or XMP.
    QVector<saved_metadata::blocks::PngText> pngText;
    // The Photoshop image resources the IPTC came in, in their order, the IPTC among them (left out when it is
    // damaged); empty when the IPTC came on its own.
    QVector<saved_metadata::blocks::PhotoshopResource> photoshop;
    // A JPEG's comments, every one as stored (the first is `comment` above, without its closing zero bytes).
    QVector<QByteArray> comments;
    // A JPEG's own segments of makers and programs (blocks::JpegSegments::makerSegments).
    QVector<QByteArray> makerSegments;
    // What a JPEG holds after the EOI of its picture (a phone's second pictures, a maker's data), byte for byte;
    // the offset of that EOI's end; the Multi-Picture Format index that lists the pictures and the offset of
    // its TIFF header; and what the appended bytes are, as the notice names them (GainMap, SecondPicture,
    // TrailingData).
    QByteArray appended;
    // The file's bytes `appended` lies in, when it was read from them in memory: it is read in place, as a
    // phone's photo can carry tens of megabytes after its picture, which the question after Done would otherwise
    // copy before it is asked.
    QByteArray content;
    qint64 imageEnd = -1;
    QByteArray mpf;
    qint64 mpfHeader = -1;
    saved_metadata::Removals appendedKinds;
    // The JPEG gives its MPF index more than once, and none of them can be trusted.
    bool mpfRepeated = false;
    // A JPEG's JFIF or JFXX segment holds a thumbnail, which no copy takes.
    bool jfifThumbnail = false;
    // A JPEG holds more than one EXIF block; the first is `exif`.
    bool secondExif = false;
    // The window shows the stored pixels as they lie, whatever orientation the metadata gives (a PNG's: Qt's
    // reader does not apply it); an edit saves them so, and the copy keeps the orientation.
    bool shownAsStored = false;
};

namespace saved_metadata::detail {

// The metadata as it goes into the copy.
struct Blocks {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
    // The Photoshop image resources, the IPTC among them, for a JPEG; the IPTC then goes in with them.
    QVector<blocks::PhotoshopResource> photoshop;
};

// Where a PNG text chunk went in a JPEG: the fields meant to hold it (kCommentField for the JPEG's comment)
// with the text each should hold; none when no field means the same. A field that held another text before
// does not count: the chunk's text is lost there.
struct MappedText {
    QString keyword;
    std::vector<std::pair<QString, std::string>> fields;
};
extern const char kCommentField[];
// A date is kept when the field holds one: the same moment may be written in several forms.
extern const char kAnyValue[];

// A JPEG comment as text: UTF-8 when it reads as such, Latin-1 otherwise (a comment names no character set).
QString commentText(const std::string &comment);
// The PNG text chunks put into the fields of a JPEG's EXIF, XMP and comment (in `blocks`) that mean the same; a
// field the photo already fills keeps its value. Where each chunk went, for the comparison after writing.
QVector<MappedText> mapPngTextForJpeg(const QVector<blocks::PngText> &chunks, Blocks *blocks);

// The blocks of which the copy `written` (a complete JPEG or PNG) holds less than was meant to go in (`meant`,
// the ICC `profile`, the JPEG's `comments` and `makerSegments`), and the PNG text chunks of `text` with no place
// in it: what it holds is read back as the source was read.
Losses compare(const Source &source, const Blocks &meant, const QVector<MappedText> &text, const QByteArray &written,
               bool png, const QByteArray &profile, const QVector<QByteArray> &comments,
               const QVector<QByteArray> &makerSegments);

// Names the extension of a JPEG's XMP, which was joined to the rest when it was read; a copy that needs
// one gets its own.
extern const char kHasExtendedXmp[];

// The XMP namespaces of what a phone appends after its picture: the container directory of its items and an
// HDR photo's gain map, a second picture stored after the photo.
inline constexpr char kContainerNamespace[] = "http://ns.google.com/photos/1.0/container/";
inline constexpr char kContainerItemNamespace[] = "http://ns.google.com/photos/1.0/container/item/";
inline constexpr char kGainMapNamespace[] = "http://ns.adobe.com/hdr-gain-map/1.0/";
// A phone's depth map, stored in its XMP.
inline constexpr char kDepthNamespace[] = "http://ns.google.com/photos/1.0/depthmap/";

// The namespace an XMP property belongs to; empty when the library does not know its prefix.
std::string namespaceOf(const Exiv2::Xmpdatum &datum);
// A motion photo's own properties in a phone's XMP (GCamera MotionPhoto and MicroVideo), which describe the
// video after the picture.
bool describesMotionPhoto(const Exiv2::Xmpdatum &datum);

// The library's process-wide state, set up once.
void initialise();
QString errorText(const std::exception &error);
QByteArray bytesOf(const std::string &text);
const Exiv2::byte *bytePointer(const QByteArray &bytes);

// A JPEG's metadata, each block on its own.
void readJpeg(QIODevice *device, Source::Data *data, QByteArray *iccProfile, Parts *damaged);
// A PNG's metadata, each block on its own: the metadata library only warns about a damaged XMP packet or
// colour profile and leaves it out, and knows no Photoshop resources but the IPTC. The keywords of damaged text
// chunks go to `damagedText`. False when the file is no PNG.
bool readPng(QIODevice *device, Source::Data *data, QByteArray *iccProfile, Parts *damaged, QStringList *damagedText);
// The whole file through the metadata library.
void readWhole(Exiv2::Image &image, Source::Data *data, QByteArray *iccProfile);
// A complete file in memory, opened by the metadata library; throws when it knows no such format.
Exiv2::Image::AutoPtr openEncoded(const QByteArray &encoded);

// A tag of the first directory of a TIFF-structured file that says how its own pixels are stored (size, strips
// or tiles, compression, samples), or one of the directories of its other pages and sub-images, or a tag that
// carries a block the copy takes on its own (colour profile, XMP, IPTC, Photoshop resources). The metadata
// library reads them all as EXIF, but they are not the photographer's metadata, and describe nothing in a copy
// encoded anew.
bool laysOutStoredPixels(const Exiv2::Exifdatum &datum);
// Of those, the ones no copy can hold in its EXIF, which the library leaves out of a JPEG's or PNG's: they point
// into the file they were read from (strip and tile offsets, sub-images) or carry another block.
bool keptByNoCopy(const Exiv2::Exifdatum &datum);

// A picture stream among bytes: a JPEG from its SOI to its EOI (to the end of the bytes when it is cut off), a
// PNG up to its IEND chunk, or a file of ISO boxes from its "ftyp" box over the boxes that follow (a movie, or a
// HEIF picture).
struct PictureStream {
    enum Kind { Jpeg, Png, Movie, Heif };
    qint64 start = 0;
    qint64 size = 0;
    Kind kind = Jpeg;
};
// Every picture stream in `bytes`, in the order they start; streams inside others are found too.
QVector<PictureStream> pictureStreams(const QByteArray &bytes);
// Whether `bytes` hold a picture stream anywhere.
bool holdsPicture(const QByteArray &bytes);

// After an edit that takes something out, the fields of `data` the save keeps that hold a run of more than
// kVouchBound bytes of what went (what hideCarried() looks for), as they stand or as a run of base64, hex or
// ascii85 in them decodes: left out of what is answered, each as the unit it is (an XMP property, or the item of
// its list or of its list of structures, an EXIF field, an IPTC dataset, a comment, a PNG's text chunk, a
// Photoshop resource) and named as the field it is in `fields`, a Photoshop resource in `removed`. `data` itself
// when none does. write() leaves them out, and plan() foresees it, by this one rule.
std::shared_ptr<const Source::Data> withoutCarried(const std::shared_ptr<const Source::Data> &data,
                                                   QStringList *fields, Removals *removed);

// The pictures the MPF index of `data` lists among its appended bytes (but for the first, the photo itself):
// each entry that lies there, where it starts among them and its size as the index gives it. `holds` says
// whether every entry does, none overlaps another or the photo, and the index is given once.
struct ListedPicture {
    int entry = 0;
    qint64 start = 0;
    qint64 size = 0;
    quint32 attributes = 0;
};
QVector<ListedPicture> listedPictures(const Source::Data &data, bool *holds);

// What a JPEG holds after its picture, as a copy that keeps the picture's coded blocks and size takes it.
struct Appended {
    // When planning, `bytes` is not put together: only its size is counted.
    QByteArray bytes;
    qint64 size = 0;
    // The pictures the MPF index goes on listing, in its order: the entry each was, its size now, and where it
    // now starts among `bytes` (-1 when it does not lie among them, as the first picture: `offset` then stands).
    struct Picture {
        int entry = 0;
        quint32 size = 0;
        quint32 offset = 0;
        qint64 at = -1;
    };
    QVector<Picture> pictures;
    // What was left out, as it could not be made anew or may show what a mosaic hides.
    Removals removed;
    // The photo had an HDR gain map; it is still there (as it was, or remade under the drawing), of this size.
    bool hadGainMap = false;
    bool gainMapKept = false;
    qint64 gainMapSize = -1;
    // After a mosaic: the MPF index did not hold and goes; and no picture or video after the photo is left but
    // the gain map and the preview made anew, so what describes another goes too.
    bool indexDropped = false;
    bool onlyRemade = false;
    // The copy keeps neither the picture's coded blocks nor its size: only what can follow its geometry
    // stayed. Where each piece started among the source's appended bytes, and its size now (0: it went), for
    // such a copy and for one under a drawing.
    bool followed = false;
    std::map<qint64, qint64> followedSizes;
};

// The APP2 signature of a gain map's ISO 21496-1 metadata (the photo's carries only its version), and whether a
// whole marker segment is one.
extern const QByteArray kIsoGainMapSignature;
bool isIsoGainMapSegment(const QByteArray &segment);

// The appended bytes of `data` for a copy that keeps its blocks after `edit` (whose picture lies as stored,
// shown with `orientation`): with nothing drawn as they are; else a camera's preview made anew from the edited
// picture, a gain map holding the gain that leaves the picture alone under what was drawn (its coded blocks
// kept elsewhere), a picture the save does not know kept after a drawing and left out after a mosaic, and
// whatever is no picture as it was.
// A copy that keeps neither the picture's blocks nor its size takes what can follow its geometry
// (Edit::geometry): a gain map and a depth map cut and turned with it, a camera's preview made anew; the rest
// goes. `planning`: nothing is decoded or coded, and a piece that could be made anew stands as it is, so that
// only `removed` tells. `strict`: the edit takes something out (takesOut()): what is no piece the save makes
// anew or follows goes whatever it is (a maker's trailer keeps its small blocks), named, and the pieces' own
// segments keep only what the save vouches for. Under a mosaic a depth map holds no relief where it lies.
Appended remakeAppended(const Source::Data &data, const Edit &edit, int orientation, bool strict,
                        bool planning = false);
// How many of a JPEG's appended bytes reading a photo and remaking them have copied, since the program started
// (on any thread): the appended bytes are read where they lie in the file's bytes, and only a save puts them
// together anew. Tests bound the work of a plan by it.
qint64 appendedBytesCopied();
void countAppendedCopy(qint64 bytes);
// The appended bytes of `data` as a save that takes something out sees them: where each picture lies (those it
// makes anew or follows: a gain map, a depth map, a camera's preview, are `remade`), and the parts of a maker's
// trailer at the end that stay (its small blocks and its directory), as start and size.
struct AppendedLayout {
    struct Picture {
        qint64 start = 0;
        qint64 size = 0;
        bool remade = false;
    };
    QVector<Picture> pictures;
    QVector<QPair<qint64, qint64>> keptTrailer;
};
AppendedLayout appendedLayout(const Source::Data &data);
// A gain map (a complete JPEG) whose cells under `touched` (a mask of the photo's stored pixels, of their size)
// and one around them hold the gain 1, or the nearest its range holds; its own segments kept. Empty when it
// cannot be made: its coding cannot be kept, it declares more pixels than the photo has
// (picture_copies::fitsBeside), or neither its XMP nor its ISO 21496-1 metadata gives its range.
QByteArray remadeGainMap(const QByteArray &map, const QImage &touched);
// The photo's XMP as it describes `appended`: the container directory's gain map item given its new length,
// or, when the gain map went, without it and without the gain map's parameters.
void describeAppended(Exiv2::XmpData *xmp, const Appended &appended);

// The marker segments of a JPEG that describe it rather than code it (APPn but JFIF and Adobe's, which the
// encoder writes, and comments), each whole, in their order.
QByteArrayList describingSegments(const QByteArray &jpeg);
// The stored values (per channel) of a gain map that leave the picture as it is, from the range its own XMP or
// ISO 21496-1 metadata gives; none when neither gives it.
std::optional<std::array<int, 3>> neutralGain(const QByteArray &map);
// The gain map's cells under what was drawn, and one cell around them (a gain map is upsampled smoothly over
// the picture): Format_Grayscale8 of the map's size, 255 there.
QImage touchedCells(const QImage &touched, const QSize &map);
// Every pixel of `picture` (32-bit) that `cells` marks given `values` (red, green, blue).
void fillCells(QImage *picture, const QImage &cells, const std::array<int, 3> &values);

// Pictures a photo stores beside its own that cover all of its stored pixels at a size of their own.
enum class Beside { GainMap, DepthMap };
// `picture` (a JPEG) cut to the cells under the copy's pixels (Edit::geometry, scaled to its size) and turned
// as they are, coded anew as it was coded, with its own describing segments; a gain map holds the gain of 1
// under what was drawn, a depth map under a mosaic the mean depth around it, so that it keeps no relief of what
// the mosaic hides. Empty when it cannot be. `planning`: only whether it could be, `picture` standing for it.
QByteArray followGeometry(const QByteArray &picture, Beside kind, const Edit &edit, bool planning);
// Whether a drawing over the picture can be followed by its gain map: it can be decoded and coded again, and
// its metadata says which gain leaves the picture alone.
bool remakesGainMap(const QByteArray &map);
// Whether the appended bytes from `start` on hold the item of the photo's container directory that is its
// depth map.
bool isContainerDepthMap(const Exiv2::XmpData &xmp, qint64 start);
// The items of the photo's container directory after the photo itself: where each starts among the appended
// bytes, its length and what it is (its Semantic).
struct ContainerSpan {
    qint64 start = 0;
    qint64 length = 0;
    std::string semantic;
};
std::vector<ContainerSpan> containerSpans(const Exiv2::XmpData &xmp);
// The number of the container directory's item a key lies in ("[2]" in
// "Xmp.Container.Directory[2]/Container:Item/Item:Length"); -1 for none.
int containerItemNumber(const std::string &key);
// As describeAppended, for pieces that followed the copy's geometry: each container item gets its length now,
// and the items that went (and what describes a gain map or a video that went) go.
void describeFollowed(Exiv2::XmpData *xmp, const Appended &appended);
// A phone's depth map in the XMP (GDepth:Data, and its confidence map), cut and turned with the copy: the new
// values of those properties by key; empty when they cannot follow. `planning`: the old values stand for them.
std::map<std::string, std::string> followedXmpDepth(const Exiv2::XmpData &xmp, const Edit &edit, bool planning);

// What points into the picture after a change of geometry (the edit as the metadata sees it: reshaped, and a
// crop or a turn the geometry does not leave whole), moved, cut and turned with the copy's pixels
// (Edit::geometry): the regions a photo manager marks (MWG's, Microsoft's and IPTC's), the subject's area and
// location, the dimensions the regions apply to (the copy's `size`; invalid while planning: the geometry's), and a
// panorama's cropped area. A region the crop cut away, or one that cannot be placed, goes with its name
// (Regions); a panorama turned, or whose geometry is unknown, goes without its layout (Panorama).
// `orientation`: the one the source's metadata gives its stored pixels (its EXIF's, else its XMP's), for MWG's regions
// given for the picture as shown; `upright`: the copy's pixels are stored as shown, its orientation 1, where
// otherwise it keeps the source's.
bool followsPlaces(const Edit &edit);
void followPlaces(Exiv2::XmpData *xmp, const Edit &edit, const QSize &size, int orientation, bool upright,
                  Removals *removed);
void followSubject(Exiv2::ExifData *exif, const Edit &edit, Removals *removed);

// The smaller copies of the photo that its metadata holds, made anew from the edited picture (Edit::picture) at
// the old one's size, its long edge where the picture's is now, fitted to the picture's proportions. Only a copy
// the source held is made. Without a picture, a copy stays as it was when the edit changed nothing, and is left
// out otherwise; a copy left out is named (Thumbnail) in `removed`.

// Whether the EXIF holds a JPEG thumbnail (its second directory).
bool hasExifThumbnail(const Exiv2::ExifData &exif);
// Replaces the thumbnail of `exif` by one made for the copy, when `source` holds one. `inJpeg`: the EXIF has
// to fit one JPEG segment, which the thumbnail is coded to fit, at a lower quality if need be.
void remakeExifThumbnail(const Exiv2::ExifData &source, const Edit &edit, bool inJpeg, Exiv2::ExifData *exif,
                         Removals *removed);
// After an edit, writes over every preview a maker keeps inside the maker notes of `exif` (a data area the library
// carries with them, as a Nikon's preview directory has, or a field that holds a JPEG, as a Sony's PreviewImage)
// with one made from the edited picture at its size, padded to the old one's length so that the maker notes'
// offsets and lengths still hold; a plain one when that does not fit. One that cannot be made stays after a
// drawing, and after an edit that takes something out (`strict`) is written over with zero bytes and named
// (MakerNotePreview). `planning`: only what would be named, nothing changed.
void remakeMakerNotePreviews(const Edit &edit, bool strict, Exiv2::ExifData *exif, Removals *removed,
                             bool planning = false);
// A copy of the edited picture at the size of `old` (a JPEG), coded to fit `length` bytes and padded to them with
// zero bytes, or a plain one when that does not fit; without a JFIF segment when `old` has none; empty when
// neither fits or there is no picture to make it from.
QByteArray previewToFit(const Edit &edit, const QByteArray &old, int length);
// Whether a preview `old` of the maker notes (a JPEG, also one stored with 00 for the first byte of its SOI, or
// after the maker's header: makerPreviewStart()) can be made anew from the edited picture at its size.
bool previewMakeable(const Edit &edit, const QByteArray &old);
// That preview made anew from the edited picture in its place: at its size, padded to its length, stored as it
// was (the maker's header kept before it, 00 first when it was); empty when it cannot be.
QByteArray previewInPlace(const Edit &edit, const QByteArray &old);
// Puts the maker note of `source` into `exif` (the copy's) as it was stored, when the library's own writing of
// it would not read back every tag it read and the note as stored does, where it now lies: its header, its
// previews and what the library does not know stay whole. After an edit every picture in it is made anew in place
// from the edit; one that cannot be stays after a drawing and, after an edit that takes something out (`strict`),
// is written over with zero bytes and named (MakerNotePreview). False when the note goes as the library writes it.
bool keepMakerNoteAsStored(const Exiv2::ExifData &source, const Edit &edit, bool strict, Exiv2::ExifData *exif,
                           Removals *removed);
// A maker note the library did not read (its bytes) that the save can walk as directories of tags, under the headers
// makers put before them (Apple's, a TIFF header, a byte order or none), with offsets from the note's start or the
// EXIF's TIFF header: every count, type and value lies inside the note, no value over a directory, none overlapping
// another but for one inside it.
bool walksAsDirectory(const QByteArray &note);
// Writes over, in place, what the save cannot vouch for in such a note (ExifField::Walked), so that its header,
// its directories and every value that holds no picture stay byte for byte and where they were: a value of more
// than kVouchBound bytes that holds a picture (holdsPictureData(): as bytes, compressed or written as text; or a
// JPEG as makers store one) and a run of more than kVouchBound bytes no directory refers to (but zero bytes). MakerNoteData when something goes; `planning`: nothing is changed.
Removals writeOverInWalkedNote(Exiv2::Exifdatum *note, bool planning);
// Makes the Photoshop thumbnail `resource` (blocks::isPhotoshopThumbnail) anew, of the same ID: its header, then
// the JFIF bytes, with red and blue traded in the older resource as Photoshop 4 stores them. False when there is
// no picture or it could not be coded.
bool remakePhotoshopThumbnail(const Edit &edit, blocks::PhotoshopResource *resource);
// Adds to `xmp` the thumbnails (xmp:Thumbnails) of `source` made anew, one for each alternative it holds.
void remakeXmpThumbnails(const Exiv2::XmpData &source, const Edit &edit, Exiv2::XmpData *xmp, Removals *removed);

// What a save after a mosaic, a crop or a turn carries from the original (takesOut()): only what it understands
// and vouches holds no picture of the photo as it was. Each rule below decides for one kind of part, the same way
// for the save (which keeps, writes over or leaves out and names) and for the last look at the written file
// (hideCarried(), which indexes what the save does not vouch for).

// The longest run of the original's bytes of a kind the save does not know that needs no vouching on its own (a
// date, a make, an identifier, a small segment): no picture format codes a picture that shows much in so few
// bytes (a JPEG's tables alone take more). Text is judged by what it holds whatever its length; small parts are
// also looked at joined, as a picture may be split over them.
inline constexpr int kVouchBound = 64;

// Whether bytes read as text (UTF-8, or Latin-1 when they are no UTF-8): no control characters but tabs and line
// breaks; zero bytes that close it are allowed. Only for parts of a kind the save does not know: a text field is
// judged by what it holds, whatever its character set.
bool isText(const QByteArray &bytes);

// The one rule for every text a save carries (EXIF, IPTC, XMP, comments, a PNG's text) and for the small parts
// of a kind it does not know: it goes only when it holds a picture, found by decoding, never by how its letters
// look.
//
// Whether a picture opens at `at` of `bytes` whose header reads as its format's (three bytes that happen to
// match are none): a JPEG's SOI and a chain of marker segments that reaches a frame header of sane dimensions or
// tables that read as such; a PNG's signature and an IHDR whose CRC holds; a GIF's screen and a block that
// follows it; a WebP frame's or extended header; a BMP's DIB header; a TIFF's first directory with a width and a
// length; a PNM's header and its pixels; an ISO file of a HEIF or AVIF brand. Or compressed data (zlib, gzip)
// that inflates (to a few MB at most) to one.
bool opensPicture(const QByteArray &bytes, int at);
// Whether raw bytes hold such a picture anywhere.
bool holdsPictureBytes(const QByteArray &bytes);
// The bytes each run of base64 (its URL form too), hex and ascii85 in `text` decodes to, the blanks, line breaks
// and separators between bytes passed over ("ff d8 ff e0", "ff:d8", "/9j/ 4AAQ SkZJ"), at every alignment, so
// that a run after an ordinary word still decodes.
QVector<QByteArray> decodedRuns(const QByteArray &text);
// Whether the bytes, or what any run in them decodes to, hold a picture.
bool holdsPictureData(const QByteArray &bytes);
// Of the pieces of one field or part in their order (the items of a list, the datasets of one IPTC tag that
// repeats, a JPEG's comments, small segments), those that hold a picture or a piece of one: each judged on its
// own, then joined in their order, as bytes, as text and as what each decodes to, so that a picture split over
// pieces is found; only the pieces its bytes came from are marked.
QVector<bool> picturePieces(const QVector<QByteArray> &pieces);

// Whether bytes open a JPEG as makers store one: SOI, maybe fill bytes, a marker; or with 00 for the first byte
// of its SOI, as one maker stores its preview.
bool opensJpeg(const QByteArray &bytes);
// Where the JPEG of a preview a maker keeps in a field of its maker notes starts: at once (opensJpeg()), or after
// a header of kMakerPreviewHeader bytes of the maker's own, as one maker holds its PreviewImage; -1 when it opens
// none. The header is small and stays as it is when the preview is made anew.
inline constexpr int kMakerPreviewHeader = 32;
int makerPreviewStart(const QByteArray &bytes);

// EXIF: whether the metadata library read the maker notes (it writes them anew from their tags then); how one
// field stands; and every field the save does not vouch for written over with zero bytes of its size, named
// (MakerNoteData, ExifData) in what is answered. A preview in the maker notes is no such field: it is made anew
// (remakeMakerNotePreviews). A text field (ASCII, the user comment and the GPS texts, the Windows fields) is
// vouched for unless it holds a picture, as bytes or written as text, whatever its size; a field of bytes of a
// kind the save does not know only when small.
bool makerNoteRead(const Exiv2::ExifData &exif);
// Walked: a maker note the library did not read that walks as directories (walksAsDirectory()): it stays in place
// but for what writeOverInWalkedNote() writes over.
enum class ExifField { Vouched, Preview, Unvouched, Walked };
ExifField exifField(const Exiv2::Exifdatum &datum, bool makerNoteRead);
// A text field of the EXIF's own directories (its text, user comment or Windows fields) that holds a picture goes
// whole instead, its key added to `fields`.
Removals writeOverUnvouched(Exiv2::ExifData *exif, bool planning = false, QStringList *fields = nullptr);
// XMP: a property the save makes anew or leaves out by rules of its own (thumbnails, a depth map, the picture
// before a depth effect), and whether it vouches for one: none of its items holds a picture.
bool madeByOwnRules(const Exiv2::Xmpdatum &datum);
bool vouchesXmp(const Exiv2::Xmpdatum &datum);
// The text of an XMP property as the save looks for a picture in it: an array's items, or a text's languages, one
// by one (picturePieces()).
QVector<QByteArray> xmpPieces(const Exiv2::Xmpdatum &datum);
// Of each property of `xmp`, in its order, the items (xmpPieces()) that hold a picture or a piece of one: judged
// on their own and over the whole packet joined in its order; empty for a property none of whose items does, and
// for those made by rules of their own.
std::vector<QVector<bool>> xmpPictureItems(const Exiv2::XmpData &xmp);
// Adds `datum` to `xmp` without the items `goes` marks: only the items that hold a picture go, not the list. A
// property that is no list, or none of whose items is left, goes whole.
void addKeptItems(Exiv2::XmpData *xmp, const Exiv2::Xmpdatum &datum, const QVector<bool> &goes);
// Photoshop: a resource the save vouches for (its thumbnails are made anew by their own rule), of `all` the block
// holds: one of settings or text (a caption, a URL) unless it holds a picture; one it does not know when small,
// and when the block has few such, so that no series of small resources carries a picture in pieces, and when it
// holds no picture or piece of one, the small ones joined in their order (picturePieces()).
bool vouchesPhotoshop(const blocks::PhotoshopResource &resource,
                      const QVector<blocks::PhotoshopResource> &all = QVector<blocks::PhotoshopResource>());
// The JPEG comments of `all` the save vouches for: those that hold no picture, on their own or joined in their
// order (a picture written as text over many comments; picturePieces()), whatever their character set.
QVector<QByteArray> vouchedComments(const QVector<QByteArray> &all);
bool vouchesComment(const QByteArray &comment);
// A PNG text chunk the save vouches for: one whose text, or chunk as stored, holds no picture.
bool vouchesText(const blocks::PngText &chunk);
// Names a text field that goes (its key, as Losses::fields holds it) once.
inline void nameField(QStringList *fields, const QString &key)
{
    if (fields && !fields->contains(key))
        fields->append(key);
}
// The comments and the PNG text chunks that stay: after an edit that takes something out (`strict`) only those
// the save vouches for, the chunks also joined in their order. What goes is named as the field it is in `fields`
// (Losses::fields): the comment (kCommentKey), a text chunk by its keyword.
QVector<QByteArray> commentsForCopy(const QVector<QByteArray> &comments, bool strict, QStringList *fields);
QVector<blocks::PngText> textForCopy(const QVector<blocks::PngText> &chunks, bool strict, QStringList *fields);
// An IPTC dataset the save vouches for on its own: one that holds no picture (not a caption rasterized as a
// picture, nor one written as base64 or hex), as bytes or written as text, whatever its character set; one of a
// kind the library does not know as text also only when small or when it reads as text.
bool vouchesIptc(const Exiv2::Iptcdatum &datum);
// Whether the save vouches for each dataset of `iptc`, in its order: on its own, and with the other datasets of
// its tag as the items of one list (picturePieces()).
std::vector<bool> vouchedIptc(const Exiv2::IptcData &iptc);
// The MPF index of `mpf` (an APP2 payload) written anew with nothing but what it needs: its version, the number of
// pictures and their entries (attributes, size, offset); empty when it cannot be read.
QByteArray rebuiltIndex(const QByteArray &mpf);
// A maker's segment (whole, of `all` the picture has) that goes, and what names it; none when it stays: a
// content-credentials store goes whole, another segment stays when it is small, the only one of its marker and
// one of few small segments in all (counted over every marker), so that no series of small segments, under one
// marker or one of each, carries a picture in pieces; and when the small segments that stay, joined in their
// order, hold no picture in it (picturePieces()). The ISO 21496-1 segment is the gain map's.
Removals segmentGoes(const QByteArray &segment, const QVector<QByteArray> &all);
// What bytes that go are, as the notice names them: a picture, a video, or data; none for padding.
Removals namedAs(const QByteArray &bytes);
// The same for bytes that go whole whatever they hold (laid out for the picture as it was): the videos among
// them named as videos, anything else but padding as data.
Removals videoOrData(const QByteArray &bytes);

// The top property of an XMP key ("Xmp.xmp.Thumbnails" for "Xmp.xmp.Thumbnails[1]/xmpGImg:image").
std::string topProperty(const std::string &key);

} // namespace saved_metadata::detail
