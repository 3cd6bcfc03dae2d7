// Writing a photo's metadata into an edited copy: what the edit makes wrong is left out, the rest goes into
// the blocks the file type has, and what was written is read back and compared.

#include "editor/savedmetadatainternal.h"

#include "media/jpegappended.h"
#include "media/jpegmarkers.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QSet>
#include <QTextCodec>
#include <QtDebug>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace saved_metadata {

std::string detail::namespaceOf(const Exiv2::Xmpdatum &datum)
{
    try {
        return Exiv2::XmpProperties::ns(datum.groupName());
    } catch (const std::exception &) {
        return std::string();
    }
}

namespace {
const char kCameraNamespace[] = "http://ns.google.com/photos/1.0/camera/";
} // namespace

bool detail::describesMotionPhoto(const Exiv2::Xmpdatum &datum)
{
    const std::string name = datum.tagName();
    return namespaceOf(datum) == kCameraNamespace && (name.rfind("MotionPhoto", 0) == 0 || name.rfind("MicroVideo", 0) == 0);
}

namespace {

using namespace detail;
using blocks::PngText;

// A phone's depth photo: the photo as taken before the depth effect, and the depth map.
const char kImageNamespace[] = "http://ns.google.com/photos/1.0/image/";

void setIfPresent(Exiv2::ExifData &exif, const char *key, quint32 value)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found != exif.end())
        *found = uint32_t(value);
}

void setIfPresent(Exiv2::XmpData &xmp, const char *key, const std::string &value)
{
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found != xmp.end())
        *found = value;
}

// A phone's XMP describes what it appended to the file: the container directory of its items (a gain map, a
// motion photo's video), the gain map's parameters and the motion photo's own properties. A copy without the
// appended bytes has none of them.
bool describesAppended(const Exiv2::Xmpdatum &datum)
{
    const std::string ns = namespaceOf(datum);
    return ns == kContainerNamespace || ns == kContainerItemNamespace || ns == kGainMapNamespace
        || describesMotionPhoto(datum);
}

bool describesAnyAppended(const Exiv2::XmpData &xmp)
{
    return std::any_of(xmp.begin(), xmp.end(), describesAppended);
}

// What the notice names of what a JPEG held after its picture.
constexpr Removals kAfterPicture = GainMap | SecondPicture | TrailingData | TrailerPicture | OtherPicture | Video;

// The XMP's description of what the file holds after its picture goes with what it describes, which is named;
// with nothing there to name, it goes on its own and is named itself.
Removals appendedDescriptionGoes(const Exiv2::XmpData &xmp, bool keptAppended, Removals named)
{
    return !keptAppended && !(named & kAfterPicture) && describesAnyAppended(xmp) ? AppendedDescription : Removals();
}

// After a quarter turn the resolution across is the one that was down.
template <class Data, class Key>
void swapIfBoth(Data &data, const char *first, const char *second)
{
    const auto a = data.findKey(Key(first));
    const auto b = data.findKey(Key(second));
    if (a == data.end() || b == data.end())
        return;
    const auto value = a->getValue();
    a->setValue(b->getValue().get());
    b->setValue(value.get());
}

// `upright`: the copy's pixels are stored the way they are shown, whatever the source's orientation said.
// `inJpeg`: the EXIF goes into a JPEG segment.
// `strict`: the edit takes something out (takesOut()), and only what the save vouches for stays.
Exiv2::ExifData exifForCopy(const Exiv2::ExifData &source, const QSize &size, const Edit &edit, bool transposed,
                            bool upright, bool inJpeg, bool strict, Removals *removed, QStringList *fields)
{
    Exiv2::ExifData exif = source;
    if (exif.empty())
        return exif;
    // What pointed into the source file, or came as another block, has no place in the copy's EXIF: the
    // library would leave it out, and the copy would seem to have lost it.
    for (auto datum = exif.begin(); datum != exif.end();) {
        if (keptByNoCopy(*datum))
            datum = exif.erase(datum);
        else
            ++datum;
    }
    if (transposed)
        swapIfBoth<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.XResolution", "Exif.Image.YResolution");
    if (upright)
        exif["Exif.Image.Orientation"] = uint16_t(1);
    setIfPresent(exif, "Exif.Photo.PixelXDimension", quint32(size.width()));
    setIfPresent(exif, "Exif.Photo.PixelYDimension", quint32(size.height()));
    setIfPresent(exif, "Exif.Image.ImageWidth", quint32(size.width()));
    setIfPresent(exif, "Exif.Image.ImageLength", quint32(size.height()));
    followSubject(&exif, edit, removed);
    // Its orientation applies to the thumbnail too, which is made as the copy's pixels lie.
    remakeExifThumbnail(source, edit, inJpeg, &exif, removed);
    if (edit.changed)
        remakeMakerNotePreviews(edit, strict, &exif, removed);
    if (strict)
        *removed |= writeOverUnvouched(&exif, false, fields);
    // A note the library would not write back readably goes in as stored, its pictures written over in place;
    // its fields the save does not vouch for are found in the written file by the last look.
    keepMakerNoteAsStored(source, edit, strict, &exif, removed);
    return exif;
}

// The orientation the stored pixels are shown in, 1 to 8, as the window shows them: the EXIF's when it gives
// one, also when the XMP says otherwise, else the XMP's; 1 (stored as shown) when neither does.
int storedOrientation(const Exiv2::ExifData &exif, const Exiv2::XmpData &xmp)
{
    const auto exifOrientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (exifOrientation != exif.end() && exifOrientation->count() > 0 && exifOrientation->toLong() >= 1
        && exifOrientation->toLong() <= 8)
        return int(exifOrientation->toLong());
    const auto xmpOrientation = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (xmpOrientation != xmp.end()) {
        const std::string value = xmpOrientation->toString();
        if (value.size() == 1 && value[0] > '1' && value[0] <= '8')
            return value[0] - '0';
    }
    return 1;
}

// The photo as it was before the edit would show what the edit hides or cut away.
bool showsUnedited(const std::string &ns, const Edit &edit)
{
    return (edit.changed || edit.reshaped) && ns == kImageNamespace;
}

// A depth map in the XMP lies over the stored pixels: after a change of geometry it follows it, under a mosaic it
// holds no relief where the mosaic lies, and it goes when it cannot. Its new data by key; `goes` when it cannot.
std::map<std::string, std::string> depthForCopy(const Exiv2::XmpData &source, const Edit &edit, bool planning,
                                                bool *goes)
{
    const bool hasDepth = std::any_of(source.begin(), source.end(), [](const Exiv2::Xmpdatum &datum) {
        return namespaceOf(datum) == kDepthNamespace;
    });
    const bool follows = edit.reshaped || (edit.hides && (edit.drawn || !edit.touched.isNull()));
    std::map<std::string, std::string> followed;
    if (hasDepth && follows)
        followed = followedXmpDepth(source, edit, planning);
    *goes = hasDepth && follows && followed.empty();
    return followed;
}

// What the edit makes wrong in the XMP, left out of the copy; after an edit that takes something out, the items
// of the properties that hold a picture too (`pictures`: xmpPictureItems()), named in `fields` by their top
// property.
Removals xmpLeftOut(const Exiv2::XmpData &source, const Edit &edit, bool depthGoes,
                    const std::vector<QVector<bool>> &pictures, QStringList *fields)
{
    Removals removed;
    if (std::any_of(source.begin(), source.end(),
                    [&edit](const Exiv2::Xmpdatum &datum) { return showsUnedited(namespaceOf(datum), edit); }))
        removed |= UneditedPicture;
    if (depthGoes)
        removed |= DepthMap;
    size_t index = 0;
    for (const Exiv2::Xmpdatum &datum : source) {
        if (index < pictures.size() && !pictures[index].isEmpty())
            nameField(fields, QString::fromStdString(topProperty(datum.key())));
        ++index;
    }
    return removed;
}

// `orientation`: the one the source gives its stored pixels.
Exiv2::XmpData xmpForCopy(const Exiv2::XmpData &source, const QSize &size, const Edit &edit, bool transposed,
                          int orientation, bool upright, bool keepsAppended, bool strict, Removals *removed,
                          QStringList *fields)
{
    bool depthGoes = false;
    const std::map<std::string, std::string> depth = depthForCopy(source, edit, false, &depthGoes);
    const std::vector<QVector<bool>> pictures = strict ? xmpPictureItems(source) : std::vector<QVector<bool>>();
    *removed |= xmpLeftOut(source, edit, depthGoes, pictures, fields);
    Exiv2::XmpData xmp;
    size_t index = 0;
    for (const Exiv2::Xmpdatum &datum : source) {
        const QVector<bool> goes = index < pictures.size() ? pictures[index] : QVector<bool>();
        ++index;
        if ((!keepsAppended && describesAppended(datum)) || datum.key() == kHasExtendedXmp)
            continue;
        const std::string ns = namespaceOf(datum);
        if (showsUnedited(ns, edit) || topProperty(datum.key()) == "Xmp.xmp.Thumbnails")
            continue;
        if (ns == kDepthNamespace && depthGoes)
            continue;
        const auto followed = depth.find(datum.key());
        if (followed != depth.end()) {
            const Exiv2::XmpTextValue value(followed->second);
            xmp.add(Exiv2::XmpKey(datum.key()), &value);
            continue;
        }
        // Only the items that hold a picture go, not the list.
        addKeptItems(&xmp, datum, goes);
    }
    remakeXmpThumbnails(source, edit, &xmp, removed);
    if (transposed)
        swapIfBoth<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.XResolution", "Xmp.tiff.YResolution");
    if (upright)
        setIfPresent(xmp, "Xmp.tiff.Orientation", "1");
    setIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(size.width()));
    setIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(size.height()));
    setIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(size.width()));
    setIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(size.height()));
    followPlaces(&xmp, edit, size, orientation, upright, removed);
    return xmp;
}

// Photoshop's paths outline the pixels as they were stored.
bool pathGoes(const blocks::PhotoshopResource &resource, const Edit &edit)
{
    return edit.reshaped && blocks::isPhotoshopPath(resource.id);
}

// The Photoshop resources that still describe the edited picture: its thumbnail is made anew from it, and its
// paths outline the pixels as they were stored. After an edit that takes something out, the resources the save
// does not know go.
QVector<blocks::PhotoshopResource> photoshopForCopy(const QVector<blocks::PhotoshopResource> &resources,
                                                    const Edit &edit, bool strict, Removals *removed)
{
    QVector<blocks::PhotoshopResource> kept;
    for (const blocks::PhotoshopResource &resource : resources) {
        if (blocks::isPhotoshopThumbnail(resource.id)) {
            blocks::PhotoshopResource remade = resource;
            if (remakePhotoshopThumbnail(edit, &remade))
                kept.append(remade);
            else if (edit.changed || edit.reshaped)
                *removed |= Thumbnail;
            else
                kept.append(resource);
        } else if (pathGoes(resource, edit)) {
            *removed |= Paths;
        } else if (strict && !vouchesPhotoshop(resource, resources)) {
            *removed |= PhotoshopData;
        } else {
            kept.append(resource);
        }
    }
    return kept;
}

// The orientation the window showed the stored pixels in, and so the edit saved them in: the metadata's, but for
// pixels shown as stored whatever it says (Source::Data::shownAsStored).
int shownOrientation(const Source::Data &data)
{
    return data.shownAsStored ? 1 : storedOrientation(data.exif, data.xmp);
}

// The copy's pixels are stored as the window showed them, upright by the source's orientation: the copy's
// orientation is 1. Otherwise they lie as the source's do, and its orientation stays.
bool savedUpright(const Source::Data &data, const Edit &edit)
{
    return !edit.keepsOrientation && !data.shownAsStored;
}

// The edit as the metadata sees it: pixels stored on their side or upside down and saved upright are turned.
// `transposed`: across and down trade places between the stored pixels and the copy's.
Edit effectiveEdit(const Source::Data &data, const Edit &requested, bool *transposed)
{
    Edit edit = requested;
    *transposed = false;
    if (!edit.keepsOrientation) {
        const int orientation = shownOrientation(data);
        if (orientation != 1)
            edit.reshaped = true;
        // Orientations 5 to 8 store the pixels on their side.
        *transposed = edit.quarterTurn != (orientation >= 5);
    }
    return edit;
}

// What a JPEG holds after its picture stays with a copy that keeps its coded picture as it was (the same
// blocks, the same size); with one cropped or turned, or coded anew, as far as it can follow the copy's
// geometry.
bool keepsAppended(const Source::Data &data, const Edit &edit, bool png)
{
    if (png || data.appended.isEmpty())
        return false;
    return (edit.keepsBlocks && !edit.reshaped) || edit.geometry.isValid();
}

// Writing.

std::string serialised(const Exiv2::XmpData &xmp, uint16_t options)
{
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, options) != 0)
        throw Exiv2::Error(Exiv2::kerErrorMessage, "The XMP could not be serialised");
    return packet;
}

// A JPEG segment holds an XMP packet of 65,502 bytes; the standard packet stays a little below that.
constexpr size_t kStandardXmpLimit = 65000;

} // namespace

// The property a key belongs to at the top of the XMP tree ("Xmp.xmpMM.History" for
// "Xmp.xmpMM.History[3]/stEvt:action").
std::string detail::topProperty(const std::string &key)
{
    const size_t name = key.find('.', 4);
    return name == std::string::npos ? key : key.substr(0, key.find_first_of("[/", name));
}

namespace {

// An XMP too large for one JPEG segment, split as extended XMP: the largest properties move to the
// extension, as few as let the standard packet, which names the extension by its MD5, fit. Small properties
// such as the title stay where every reader finds them. `extension` stays empty when the XMP fits whole.
// The packet only shrinks as more properties move, so the count is searched by halving: a few
// serialisations of the packet, however many properties it has.
void splitForJpeg(Exiv2::XmpData *xmp, QByteArray *extension, QByteArray *guid)
{
    if (serialised(*xmp, Exiv2::XmpParser::useCompactFormat).size() <= kStandardXmpLimit)
        return;
    std::vector<std::string> tops;
    tops.reserve(xmp->count());
    std::map<std::string, size_t> sizes;
    for (const Exiv2::Xmpdatum &datum : *xmp) {
        const std::string key = datum.key();
        tops.push_back(topProperty(key));
        sizes[tops.back()] += key.size() + datum.toString().size();
    }
    std::vector<std::pair<size_t, std::string>> largestFirst;
    for (const auto &entry : sizes)
        largestFirst.emplace_back(entry.second, entry.first);
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });

    // The packets with the `moved` largest properties in the extension.
    const auto split = [&](size_t moved, Exiv2::XmpData *standard, Exiv2::XmpData *extended) {
        std::unordered_set<std::string> out;
        for (size_t i = 0; i < moved; ++i)
            out.insert(largestFirst[i].second);
        size_t index = 0;
        for (const Exiv2::Xmpdatum &datum : *xmp) {
            if (out.count(tops[index++]) == 0)
                standard->add(datum);
            else if (extended)
                extended->add(datum);
        }
        (*standard)[kHasExtendedXmp] = std::string(32, '0'); // the GUID's room
    };
    const auto fits = [&](size_t moved) {
        Exiv2::XmpData standard;
        split(moved, &standard, nullptr);
        return serialised(standard, Exiv2::XmpParser::useCompactFormat).size() <= kStandardXmpLimit;
    };
    // The fewest that fit; all of them when even that does not.
    size_t low = 1, high = largestFirst.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    Exiv2::XmpData standard, extended;
    split(low, &standard, &extended);
    *extension = bytesOf(serialised(extended, Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat));
    *guid = blocks::xmpExtensionGuid(*extension);
    standard[kHasExtendedXmp] = guid->toStdString();
    *xmp = standard;
}

// The number of components of a JPEG's frame (1 for grey); 0 when it has none.
int jpegComponents(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    return buffer.open(QIODevice::ReadOnly) ? jpeg_markers::frameComponents(buffer) : 0;
}

// Writes `blocks` and `iccProfile` into a copy of `encoded`; false with `error` set when the library refused.
bool writeBlocks(const QByteArray &encoded, const Blocks &blocks, const QByteArray &iccProfile, QByteArray *written,
                 QString *error)
{
    try {
        Exiv2::Image::AutoPtr image = openEncoded(encoded);
        // What the writer put in (its colour profile) stays unless the source has its own.
        image->readMetadata();
        const bool jpeg = image->imageType() == Exiv2::ImageType::jpeg;
        Exiv2::XmpData xmp = blocks.xmp;
        QByteArray extension, guid;
        if (jpeg)
            splitForJpeg(&xmp, &extension, &guid);
        // A PNG takes its EXIF as a chunk of its own, added afterwards (exifChunk).
        image->setExifData(image->imageType() == Exiv2::ImageType::png ? Exiv2::ExifData() : blocks.exif);
        // A JPEG takes the IPTC with the Photoshop resources it came with, added afterwards.
        const bool withResources = jpeg && !blocks.photoshop.isEmpty();
        image->setIptcData(withResources ? Exiv2::IptcData() : blocks.iptc);
        image->setXmpData(xmp);
        // A PNG takes its text as chunks of its own, added afterwards; the library would call the comment a
        // description. A JPEG's comments are added afterwards too, as they were stored: the library would end
        // one with a zero byte and keep only one.
        image->clearComment();
        if (!iccProfile.isEmpty()) {
            Exiv2::DataBuf profile(bytePointer(iccProfile), long(iccProfile.size()));
            image->setIccProfile(profile);
        }
        image->writeMetadata();

        Exiv2::BasicIo &io = image->io();
        if (io.open() != 0)
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path(), Exiv2::strError());
        const long size = long(io.size());
        QByteArray bytes(int(size), Qt::Uninitialized);
        const long read = io.read(reinterpret_cast<Exiv2::byte *>(bytes.data()), size);
        io.close();
        if (read != size)
            throw Exiv2::Error(Exiv2::kerInputDataReadFailed);
        if (!extension.isEmpty())
            blocks::insertXmpExtension(&bytes, extension, guid);
        if (withResources)
            blocks::insertPhotoshopBlock(&bytes, blocks::photoshopBlock(blocks.photoshop));
        *written = std::move(bytes);
        return true;
    } catch (const std::exception &failure) {
        *error = errorText(failure);
    } catch (...) {
        *error = QStringLiteral("Unknown error while writing the photo's metadata");
    }
    return false;
}

// The EXIF as a PNG holds it: in its own eXIf chunk, where readers of PNG look for it (the library would write a
// text chunk of hex that most of them pass over). Empty when there is none, or it cannot be written.
QByteArray exifChunk(const Exiv2::ExifData &exif)
{
    if (exif.empty())
        return QByteArray();
    try {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        if (!blob.empty())
            return blocks::pngChunk("eXIf", QByteArray(reinterpret_cast<const char *>(blob.data()), int(blob.size())));
    } catch (const std::exception &error) {
        qWarning("Photo metadata: %s", qPrintable(errorText(error)));
    }
    return QByteArray();
}

// The tags that describe how a TIFF stores its pixels rather than the photo: the layout, and the resolution,
// orientation, page and colorimetry that writers give every picture. A copy that takes no metadata loses no
// EXIF when the source has only these.
bool describesStoredPixels(const Exiv2::Exifdatum &datum)
{
    static const std::unordered_set<std::string> written = {
        "Exif.Image.Orientation", "Exif.Image.XResolution", "Exif.Image.YResolution", "Exif.Image.ResolutionUnit",
        "Exif.Image.PageNumber", "Exif.Image.WhitePoint", "Exif.Image.PrimaryChromaticities",
        "Exif.Image.ReferenceBlackWhite"};
    return laysOutStoredPixels(datum) || written.count(datum.key()) != 0;
}

// The first comment as the copy's comment field holds it: without the zero bytes that close it.
std::string firstComment(const QVector<QByteArray> &comments)
{
    QByteArray comment = comments.value(0);
    while (comment.endsWith('\0'))
        comment.chop(1);
    return comment.toStdString();
}

// The IPTC preview (its data, format and version: 2:202, 2:200, 2:201) shows the picture as it was, and so may
// any other dataset of binary data or of binary data written as text, which is named as the field it is in
// `fields`. The IPTC that goes into a JPEG with Photoshop's resources is coded anew without them.
void leaveOutIptcPreview(Blocks *all, Removals *removed, QStringList *fields)
{
    bool found = false;
    const std::vector<bool> vouched = vouchedIptc(all->iptc);
    size_t index = 0;
    for (auto datum = all->iptc.begin(); datum != all->iptc.end(); ++index) {
        const bool preview = datum->record() == 2 && datum->tag() >= 200 && datum->tag() <= 202;
        if (preview || !vouched[index]) {
            found = true;
            if (preview)
                *removed |= IptcPreview;
            else
                nameField(fields, QString::fromStdString(datum->key()));
            datum = all->iptc.erase(datum);
        } else {
            ++datum;
        }
    }
    if (!found)
        return;
    const Exiv2::DataBuf records = Exiv2::IptcParser::encode(all->iptc);
    for (blocks::PhotoshopResource &resource : all->photoshop) {
        if (resource.id == blocks::kIptcResource)
            resource.data = QByteArray(reinterpret_cast<const char *>(records.pData_), int(records.size_));
    }
}

// The JPEG's own segments and comments (`sourceComments`, as the source stored them), and what it holds after its
// picture when `appended` is given (with its MPF index written anew) go into the JPEG `jpeg`; the ISO gain map
// segment only with the gain map. After an edit that takes something out (`strict`) only the segments the save
// vouches for (segmentGoes()). A comment from a PNG's text goes in as a comment of its own, as long as a segment
// holds it. The comments meant go to `comments`, for the comparison; the makers' segments meant are answered.
QVector<QByteArray> addJpegParts(QByteArray *jpeg, const Source::Data &data, const QVector<QByteArray> &sourceComments,
                                 const std::string &textComment, const Appended *appended, bool strict,
                                 QVector<QByteArray> *comments, Removals *removed)
{
    const bool keepAppended = appended != nullptr;
    QByteArray segments;
    QVector<QByteArray> makerSegments;
    for (const QByteArray &segment : data.makerSegments) {
        if (isIsoGainMapSegment(segment) && !(appended && appended->gainMapKept))
            continue;
        const Removals goes = strict ? segmentGoes(segment, data.makerSegments) : Removals();
        if (goes) {
            *removed |= goes;
            continue;
        }
        makerSegments.append(segment);
        segments += segment;
    }
    // After an edit that takes something out the index is written anew, with nothing it does not need.
    const QByteArray mpf = strict ? rebuiltIndex(data.mpf) : data.mpf;
    const bool index = keepAppended && !mpf.isEmpty() && !appended->indexDropped;
    if (index)
        segments += blocks::jpegSegment(0xe2, mpf);
    *comments = sourceComments;
    if (comments->isEmpty() && !textComment.empty() && textComment.size() <= 65533)
        comments->append(bytesOf(textComment));
    for (const QByteArray &comment : qAsConst(*comments))
        segments += blocks::jpegSegment(0xfe, comment);
    blocks::insertJpegSegments(jpeg, segments);
    if (!keepAppended)
        return makerSegments;
    // The picture written ends with its EOI: the appended bytes follow it as they followed the source's, and
    // the index finds each picture where it now lies, at its size now.
    const qint64 imageEnd = jpeg->size();
    jpeg->append(appended->bytes);
    if (!index)
        return makerSegments;
    const qint64 header = jpeg_appended::indexHeader(*jpeg);
    QVector<jpeg_appended::Placed> placed;
    bool fits = header >= 0;
    for (const Appended::Picture &picture : appended->pictures) {
        jpeg_appended::Placed entry{picture.entry, picture.size, picture.offset};
        if (picture.entry == 0)
            entry.size = quint32(imageEnd);
        else if (picture.at >= 0)
            entry.offset = quint32(imageEnd + picture.at - header);
        fits = fits && imageEnd + std::max<qint64>(picture.at, 0) - header <= std::numeric_limits<quint32>::max();
        placed.append(entry);
    }
    if (!fits || !jpeg_appended::placeEntries(jpeg, placed))
        qWarning("Photo metadata: the MPF index could not be written anew");
    return makerSegments;
}

} // namespace

bool writerKeepsProfile(const QByteArray &format, const QByteArray &profile)
{
    return (format == "webp" || format == "tif" || format == "tiff") && QColorSpace::fromIccProfile(profile).isValid();
}

bool holdsProfile(const QByteArray &written, const QByteArray &profile)
{
    if (profile.isEmpty() || written.isEmpty())
        return false;
    initialise();
    try {
        Exiv2::Image::AutoPtr image = openEncoded(written);
        image->readMetadata();
        if (!image->iccProfileDefined())
            return false;
        const Exiv2::DataBuf *held = image->iccProfile();
        return QByteArray::fromRawData(reinterpret_cast<const char *>(held->pData_), int(held->size_)) == profile;
    } catch (const std::exception &) {
        return false;
    }
}

Losses everything(const Source &source)
{
    Losses losses;
    if (!source.iccProfile.isEmpty())
        losses.parts |= Icc;
    losses.ink = source.ink;
    if (!source.data)
        return losses;
    const Source::Data &data = *source.data;
    if (!data.makerSegments.isEmpty())
        losses.parts |= MakerSegments;
    losses.removed |= data.appendedKinds;
    if (std::any_of(data.exif.begin(), data.exif.end(),
                    [](const Exiv2::Exifdatum &datum) { return !describesStoredPixels(datum); }))
        losses.parts |= Exif;
    if (!data.iptc.empty())
        losses.parts |= Iptc;
    if (!data.xmp.empty())
        losses.parts |= Xmp;
    if (!data.comment.empty() || !data.comments.isEmpty())
        losses.parts |= Comment;
    if (!data.pngText.isEmpty())
        losses.parts |= Text;
    if (std::any_of(data.photoshop.begin(), data.photoshop.end(),
                    [](const blocks::PhotoshopResource &resource) { return resource.id != blocks::kIptcResource; }))
        losses.parts |= Photoshop;
    return losses;
}

Losses plan(const Source &source, const Edit &requestedEdit, const QByteArray &format)
{
    const bool png = format == "png";
    if (!png && format != "jpg" && format != "jpeg") {
        Losses losses = everything(source);
        if (writerKeepsProfile(format, source.iccProfile))
            losses.parts &= ~Parts(Icc);
        return losses;
    }
    Losses losses;
    if (source.isEmpty() || !source.data)
        return losses;
    initialise();
    const bool strict = takesOut(requestedEdit);
    // The fields the save keeps that hold a run of what went go first, as write() leaves them out.
    const std::shared_ptr<const Source::Data> kept =
        strict ? withoutCarried(source.data, &losses.fields, &losses.removed) : source.data;
    const Source::Data &data = *kept;
    bool transposed = false;
    const Edit edit = effectiveEdit(data, requestedEdit, &transposed);
    bool keptAppended = keepsAppended(data, edit, png);
    if (keptAppended) {
        const Appended appended = remakeAppended(data, edit, storedOrientation(data.exif, data.xmp), strict, true);
        losses.removed |= appended.removed;
        keptAppended = !(appended.followed && appended.size == 0);
    } else {
        losses.removed |= data.appendedKinds;
    }
    losses.removed |= appendedDescriptionGoes(data.xmp, keptAppended, losses.removed);
    if (data.secondExif)
        losses.removed |= SecondExif;
    bool depthGoes = false;
    depthForCopy(data.xmp, edit, true, &depthGoes);
    losses.removed |= xmpLeftOut(data.xmp, edit, depthGoes,
                                 strict ? xmpPictureItems(data.xmp) : std::vector<QVector<bool>>(), &losses.fields);
    if (std::any_of(data.photoshop.begin(), data.photoshop.end(),
                    [&edit](const blocks::PhotoshopResource &resource) { return pathGoes(resource, edit); }))
        losses.removed |= Paths;
    if (png && !data.makerSegments.isEmpty())
        losses.parts |= MakerSegments;
    // What an edit that takes something out takes out of the metadata, as write() does.
    if (strict) {
        Blocks iptc;
        iptc.iptc = data.iptc;
        leaveOutIptcPreview(&iptc, &losses.removed, &losses.fields);
        for (const QByteArray &segment : data.makerSegments) {
            if (!png)
                losses.removed |= segmentGoes(segment, data.makerSegments);
        }
        commentsForCopy(data.comments, strict, &losses.fields);
        if (data.comments.isEmpty() && !vouchesComment(bytesOf(data.comment)))
            nameField(&losses.fields, QLatin1String(kCommentKey));
        for (const blocks::PhotoshopResource &resource : data.photoshop) {
            if (!blocks::isPhotoshopThumbnail(resource.id) && !pathGoes(resource, edit)
                && !vouchesPhotoshop(resource, data.photoshop))
                losses.removed |= PhotoshopData;
        }
        textForCopy(data.pngText, strict, &losses.fields);
    }
    // What points into the picture follows it, as write() has it follow.
    Exiv2::XmpData xmp = data.xmp;
    followPlaces(&xmp, edit, QSize(), storedOrientation(data.exif, data.xmp), savedUpright(data, edit),
                 &losses.removed);
    Exiv2::ExifData exif = data.exif;
    followSubject(&exif, edit, &losses.removed);
    if (edit.changed)
        remakeMakerNotePreviews(edit, strict, &exif, &losses.removed, true);
    if (strict)
        losses.removed |= writeOverUnvouched(&exif, true, &losses.fields);
    if (data.jfifThumbnail)
        losses.removed |= Thumbnail;
    return losses;
}

bool write(const Source &source, const QSize &pixelSize, const Edit &requestedEdit, QByteArray *encoded,
           Losses *losses, QString *error)
{
    if (losses)
        *losses = {};
    if (source.isEmpty() || !encoded || encoded->isEmpty())
        return true;
    initialise();
    QString failure;
    try {
        const bool png = openEncoded(*encoded)->imageType() == Exiv2::ImageType::png;
        Blocks all;
        QVector<MappedText> text;
        Removals removed;
        QStringList fields;
        const bool strict = takesOut(requestedEdit);
        QVector<QByteArray> sourceComments;
        std::string sourceComment;
        QVector<PngText> sourceText;
        // What the JPEG holds after its picture stays with a copy that keeps its coded picture as it was:
        // the same blocks, the same size.
        bool keepAppended = false;
        Appended appended;
        // After an edit that takes something out, a field the save keeps that holds a run of what went goes as
        // the field it is before anything is written, not written over in the file.
        std::shared_ptr<const Source::Data> kept = source.data;
        if (source.data && strict)
            kept = withoutCarried(source.data, &fields, &removed);
        if (kept) {
            bool transposed = false;
            const Edit edit = effectiveEdit(*kept, requestedEdit, &transposed);
            keepAppended = keepsAppended(*kept, edit, png);
            if (keepAppended) {
                // Every copy of the photo among them follows the edit.
                appended = remakeAppended(*kept, edit, storedOrientation(kept->exif, kept->xmp), strict);
                removed |= appended.removed;
                // Nothing could follow the copy's geometry: the index and the XMP that described it go too.
                keepAppended = !(appended.followed && appended.bytes.isEmpty());
            } else {
                removed |= kept->appendedKinds;
            }
            const bool upright = savedUpright(*kept, edit);
            all.exif = exifForCopy(kept->exif, pixelSize, edit, transposed, upright, !png, strict, &removed, &fields);
            all.iptc = kept->iptc;
            all.photoshop = photoshopForCopy(kept->photoshop, edit, strict, &removed);
            if (strict)
                leaveOutIptcPreview(&all, &removed, &fields);
            sourceComments = commentsForCopy(kept->comments, strict, &fields);
            sourceText = textForCopy(kept->pngText, strict, &fields);
            sourceComment = kept->comments.isEmpty() ? kept->comment : firstComment(sourceComments);
            if (strict && !vouchesComment(bytesOf(sourceComment))) {
                nameField(&fields, QLatin1String(kCommentKey));
                sourceComment.clear();
            }
            // The encoder writes a JFIF segment of its own, without a thumbnail.
            if (kept->jfifThumbnail)
                removed |= Thumbnail;
            removed |= appendedDescriptionGoes(kept->xmp, keepAppended, removed);
            if (kept->secondExif)
                removed |= SecondExif;
            all.xmp = xmpForCopy(kept->xmp, pixelSize, edit, transposed, storedOrientation(kept->exif, kept->xmp),
                                 upright, keepAppended, strict, &removed, &fields);
            if (keepAppended)
                describeAppended(&all.xmp, appended);
            if (!png) {
                all.comment = sourceComment;
                text = mapPngTextForJpeg(sourceText, &all);
            }
        }
        // A grey profile describes a JPEG copy that is still grey (its blocks kept, or coded grey again), a CMYK
        // one a copy that kept its ink.
        const int components = png ? 0 : jpegComponents(*encoded);
        QByteArray profile = source.iccProfile;
        if (profile.isEmpty()
            && ((source.otherProfileSpace == "GRAY" && components == 1)
                || (source.otherProfileSpace == "CMYK" && components == 4)))
            profile = source.otherProfile;

        QByteArray written;
        if (!writeBlocks(*encoded, all, profile, &written, &failure)) {
            // Some block does not fit (a JPEG segment holds 64 KB): each goes in on its own, and only what
            // the file cannot hold is left out.
            const QString wholeFailure = failure;
            Blocks kept;
            if (!writeBlocks(*encoded, kept, profile, &written, &failure)) {
                if (error)
                    *error = wholeFailure;
                return false;
            }
            using Change = std::function<void(Blocks &)>;
            const auto tryBlock = [&](const Change &add, const Change &undo) {
                add(kept);
                QByteArray attempt;
                if (writeBlocks(*encoded, kept, profile, &attempt, &failure))
                    written = std::move(attempt);
                else
                    undo(kept);
            };
            if (!all.exif.empty())
                tryBlock([&](Blocks &b) { b.exif = all.exif; }, [](Blocks &b) { b.exif.clear(); });
            if (!all.iptc.empty() || !all.photoshop.isEmpty())
                tryBlock([&](Blocks &b) { b.iptc = all.iptc; b.photoshop = all.photoshop; },
                         [](Blocks &b) { b.iptc.clear(); b.photoshop.clear(); });
            if (!all.xmp.empty())
                tryBlock([&](Blocks &b) { b.xmp = all.xmp; }, [](Blocks &b) { b.xmp.clear(); });
            qWarning("Photo metadata: %s", qPrintable(wholeFailure));
        }

        QVector<QByteArray> comments, makerSegments;
        if (!png && kept)
            makerSegments = addJpegParts(&written, *kept, sourceComments, all.comment,
                                         keepAppended ? &appended : nullptr, strict, &comments, &removed);
        if (png && kept) {
            blocks::removePngText(&written);
            QByteArray chunks = exifChunk(all.exif);
            // The Photoshop resources go where ImageMagick keeps them, but for the IPTC, which the library
            // wrote in its own profile: one copy that every reader finds and updates.
            QVector<blocks::PhotoshopResource> resources = all.photoshop;
            resources.erase(std::remove_if(resources.begin(), resources.end(),
                                           [](const blocks::PhotoshopResource &resource) {
                                               return resource.id == blocks::kIptcResource;
                                           }),
                            resources.end());
            if (!resources.isEmpty())
                chunks += blocks::rawProfileChunk("8bim", blocks::photoshopBlock(resources));
            for (const PngText &chunk : qAsConst(sourceText))
                chunks += blocks::pngChunk(chunk.type, chunk.data);
            // Every comment of a JPEG, each a comment chunk of its own.
            for (QByteArray comment : qAsConst(sourceComments)) {
                while (comment.endsWith('\0'))
                    comment.chop(1);
                if (!comment.isEmpty())
                    chunks += blocks::commentChunk(commentText(comment.toStdString()));
            }
            if (kept->comments.isEmpty() && !sourceComment.empty())
                chunks += blocks::commentChunk(commentText(sourceComment));
            blocks::insertPngChunks(&written, chunks);
        }
        if (losses) {
            *losses = compare(source, all, text, written, png, profile, comments, makerSegments);
            losses->removed |= removed;
            losses->fields = fields;
            losses->ink = source.ink && components != 4;
            losses->otherProfileKept = !profile.isEmpty() && profile != source.iccProfile && !(losses->parts & Icc);
        }
        *encoded = std::move(written);
        return true;
    } catch (const std::exception &exception) {
        failure = errorText(exception);
    } catch (...) {
        failure = QStringLiteral("Unknown error while writing the photo's metadata");
    }
    if (error)
        *error = failure;
    return false;
}

} // namespace saved_metadata
