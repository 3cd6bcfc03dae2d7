// The pictures a photo stores beside its own that cover all of its stored pixels (a phone's HDR gain map, its
// depth map), cut and turned with a copy that is cropped or turned, so that they still lie under its pixels: a
// phone's own editor does the same. They are small, so they are decoded and coded anew whole.

#include "editor/savedmetadatainternal.h"

#include "editor/picturecopies.h"
#include "editor/savedpixels.h"

#include "media/jpegdecode.h"
#include "media/jpegencode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace saved_metadata {

namespace {

// An orientation as the matrix that takes stored pixels (about their centre, x right, y down) to shown ones.
struct Matrix {
    int a, b, c, d; // x' = a x + b y, y' = c x + d y
    bool operator==(const Matrix &other) const
    {
        return a == other.a && b == other.b && c == other.c && d == other.d;
    }
};

constexpr Matrix kOrientations[8] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
                                     {0, 1, 1, 0},  {0, -1, 1, 0}, {0, -1, -1, 0}, {0, 1, -1, 0}};

// The orientation that shows stored pixels as `orientation` does, then turned clockwise by `turn` degrees.
int turnedOrientation(int orientation, int turn)
{
    Matrix m = kOrientations[std::clamp(orientation, 1, 8) - 1];
    for (int quarter = ((turn / 90) % 4 + 4) % 4; quarter > 0; --quarter)
        m = {-m.c, -m.d, m.a, m.b}; // a quarter turn clockwise: (x, y) -> (-y, x)
    return int(std::find(std::begin(kOrientations), std::end(kOrientations), m) - std::begin(kOrientations)) + 1;
}

} // namespace

bool Geometry::isValid() const
{
    return stored.isValid() && !region.isEmpty() && QRect(QPoint(0, 0), stored).contains(region) && orientation >= 1
        && orientation <= 8;
}

bool Geometry::keepsAll() const
{
    return region == QRect(QPoint(0, 0), stored) && orientation == 1;
}

Geometry copyGeometry(const QSize &stored, int orientation, int turn, const QRect &part, bool asStored)
{
    const int shown = turnedOrientation(orientation, turn);
    Geometry geometry;
    geometry.stored = stored;
    geometry.region = stored.isValid() ? saved_pixels::storedRect(part, stored, shown) : QRect();
    geometry.orientation = asStored ? 1 : shown;
    return geometry;
}

namespace detail {

namespace {

// Stored pixels laid out as an EXIF orientation shows them, in any format, value for value.
QImage laidOut(const QImage &image, int orientation)
{
    const auto turned = [&image](int degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return turned(90).mirrored(true, false);
    case 6:
        return turned(90);
    case 7:
        return turned(90).mirrored(false, true);
    case 8:
        return turned(270);
    default:
        return image;
    }
}

// The cells of a picture of `size` that lie under the copy's pixels: the region scaled to its size, its edges
// on the nearest cell edge, at least one cell across.
QRect cellsUnder(const Geometry &geometry, const QSize &size)
{
    const auto edge = [](int at, int cells, int pixels) { return int(std::lround(double(at) * cells / pixels)); };
    const QRect &r = geometry.region;
    const int left = std::min(edge(r.left(), size.width(), geometry.stored.width()), size.width() - 1);
    const int top = std::min(edge(r.top(), size.height(), geometry.stored.height()), size.height() - 1);
    const int right = std::max(edge(r.left() + r.width(), size.width(), geometry.stored.width()), left + 1);
    const int bottom = std::max(edge(r.top() + r.height(), size.height(), geometry.stored.height()), top + 1);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xff\xd8");
}

// The size the picture declares: a JPEG's frame, or what Qt reads of another format's header; invalid when it
// cannot be read or coded again (a JPEG of ink, a format Qt does not write).
QSize declaredSize(const QByteArray &picture)
{
    if (isJpeg(picture)) {
        const jpeg_encode::Coding coding = jpeg_encode::readCoding(picture);
        return coding.valid && !coding.ink ? coding.size : QSize();
    }
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead() || !QImageWriter::supportedImageFormats().contains(reader.format()))
        return QSize();
    return reader.size();
}

// Whether the picture can be decoded and coded again beside a photo of `photo` stored pixels (empty: any size
// its coding allows): nothing larger than the photo is decoded.
bool recodable(const QByteArray &picture, const QSize &photo = QSize())
{
    const QSize size = declaredSize(picture);
    if (size.isEmpty())
        return false;
    return photo.isEmpty() || picture_copies::fitsBeside(size, photo);
}

// The picture's stored values, as they are: a gain map or a depth map is no colour picture.
QImage storedValues(const QByteArray &picture, QByteArray *format)
{
    if (isJpeg(picture)) {
        *format = "jpeg";
        jpeg_decode::Request request;
        request.applyOrientation = false;
        const QSize size = declaredSize(picture);
        request.maxPixels = qint64(size.width()) * size.height();
        QImage image = jpeg_decode::decode(picture, request, CancelFlag()).image.convertToFormat(QImage::Format_RGB32);
        image.setColorSpace(QColorSpace());
        return image;
    }
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    *format = reader.format();
    QImage image = reader.read();
    image.setColorSpace(QColorSpace());
    return image;
}

} // namespace

namespace {

// The mean value of the cells `cells` does not mark, per channel: a depth there is as near as the scene around it.
std::array<int, 3> meanOutside(const QImage &values, const QImage &cells)
{
    qint64 sums[3] = {0, 0, 0};
    qint64 count = 0;
    for (int y = 0; y < values.height() && y < cells.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(values.constScanLine(y));
        const uchar *mask = cells.constScanLine(y);
        for (int x = 0; x < values.width() && x < cells.width(); ++x) {
            if (mask[x] != 0)
                continue;
            sums[0] += qRed(line[x]);
            sums[1] += qGreen(line[x]);
            sums[2] += qBlue(line[x]);
            ++count;
        }
    }
    if (count == 0)
        return {128, 128, 128};
    return {int(sums[0] / count), int(sums[1] / count), int(sums[2] / count)};
}

} // namespace

bool remakesGainMap(const QByteArray &map)
{
    return isJpeg(map) && recodable(map) && neutralGain(map).has_value();
}

QByteArray followGeometry(const QByteArray &picture, Beside kind, const Edit &edit, bool planning)
{
    const bool drawn = edit.drawn || !edit.touched.isNull();
    const bool gainUnderDrawing = kind == Beside::GainMap && drawn;
    const bool depthUnderMosaic = kind == Beside::DepthMap && drawn && edit.hides;
    if (!edit.geometry.isValid() || !recodable(picture, edit.geometry.stored) || (gainUnderDrawing && !remakesGainMap(picture)))
        return QByteArray();
    if (planning)
        return picture;
    QByteArray format;
    const QImage values = storedValues(picture, &format);
    if (values.isNull())
        return QByteArray();
    QImage followed = laidOut(values.copy(cellsUnder(edit.geometry, values.size())), edit.geometry.orientation);
    if ((gainUnderDrawing || depthUnderMosaic) && !edit.touched.isNull()) {
        // The cells are filled as 32-bit values; the picture goes back to its own format (a grey PNG) after.
        const QImage::Format own = followed.format();
        followed = followed.convertToFormat(followed.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        const QImage cells = touchedCells(edit.touched, followed.size());
        fillCells(&followed, cells, gainUnderDrawing ? *neutralGain(picture) : meanOutside(followed, cells));
        followed = followed.convertToFormat(own);
    }
    QByteArray coded;
    QString error;
    if (format == "jpeg") {
        if (!jpeg_encode::encode(followed, jpeg_encode::readCoding(picture), 95, &coded, &error)) {
            qWarning() << "Photo metadata: a picture stored beside the photo could not be coded again:" << error;
            return QByteArray();
        }
        blocks::insertJpegSegments(&coded, describingSegments(picture).join());
        return coded;
    }
    QBuffer buffer(&coded);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, format).write(followed))
        return QByteArray();
    return coded;
}

namespace {

// The items of a phone's container directory, in its order: the number each has in it and what it says of
// itself (Semantic, Length, Padding, Mime) by name, and where the directory lies among the XMP's keys.
struct ContainerItem {
    int number = 0;
    std::map<std::string, std::string> fields;
};

struct Container {
    std::string directory; // the key of the directory ("Xmp.Container.Directory")
    std::map<int, ContainerItem> items;
};

} // namespace

int containerItemNumber(const std::string &key)
{
    const size_t open = key.find('[');
    const size_t close = key.find(']', open);
    if (open == std::string::npos || close == std::string::npos)
        return -1;
    try {
        return std::stoi(key.substr(open + 1, close - open - 1));
    } catch (const std::exception &) {
        return -1;
    }
}

namespace {

Container containerOf(const Exiv2::XmpData &xmp)
{
    Container container;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const std::string key = datum.key();
        const int number = containerItemNumber(key);
        if (namespaceOf(datum) != kContainerNamespace || number < 1)
            continue;
        container.directory = key.substr(0, key.find('['));
        ContainerItem &item = container.items[number];
        item.number = number;
        const size_t name = key.rfind(':');
        if (name != std::string::npos && key.find('/', name) == std::string::npos)
            item.fields[key.substr(name + 1)] = datum.toString();
    }
    return container;
}

qint64 numberIn(const ContainerItem &item, const char *field)
{
    const auto found = item.fields.find(field);
    if (found == item.fields.end())
        return 0;
    try {
        return std::stoll(found->second);
    } catch (const std::exception &) {
        return -1;
    }
}

// Where each item after the primary starts among the appended bytes: they follow it one after the other, each
// with its padding. Items whose place cannot be told are left out.
std::map<int, qint64> itemStarts(const Container &container)
{
    std::map<int, qint64> starts;
    qint64 at = 0;
    for (const auto &entry : container.items) {
        if (entry.first == 1)
            continue;
        const qint64 length = numberIn(entry.second, "Length");
        const qint64 padding = numberIn(entry.second, "Padding");
        if (length <= 0 || padding < 0)
            break;
        starts[entry.first] = at;
        at += length + padding;
    }
    return starts;
}

} // namespace

bool isContainerDepthMap(const Exiv2::XmpData &xmp, qint64 start)
{
    const Container container = containerOf(xmp);
    for (const auto &entry : itemStarts(container)) {
        const auto &fields = container.items.at(entry.first).fields;
        const auto semantic = fields.find("Semantic");
        if (entry.second == start && semantic != fields.end() && semantic->second == "Depth")
            return true;
    }
    return false;
}

std::vector<ContainerSpan> containerSpans(const Exiv2::XmpData &xmp)
{
    const Container container = containerOf(xmp);
    std::vector<ContainerSpan> spans;
    for (const auto &entry : itemStarts(container)) {
        const ContainerItem &item = container.items.at(entry.first);
        const auto semantic = item.fields.find("Semantic");
        spans.push_back({entry.second, numberIn(item, "Length"),
                         semantic == item.fields.end() ? std::string() : semantic->second});
    }
    return spans;
}

void describeFollowed(Exiv2::XmpData *xmp, const Appended &appended)
{
    const Container container = containerOf(*xmp);
    const std::map<int, qint64> starts = itemStarts(container);
    // The items still there, by their number: their length now. The primary stays; an item whose place is not
    // known, or that is no piece that followed (a video), went.
    std::map<int, qint64> kept{{1, -1}};
    for (const auto &entry : starts) {
        const auto size = appended.followedSizes.find(entry.second);
        if (size != appended.followedSizes.end() && size->second > 0)
            kept[entry.first] = size->second;
    }
    const bool videoWent = appended.removed & (TrailingData | Video);
    Exiv2::XmpData described;
    for (const Exiv2::Xmpdatum &datum : *xmp) {
        const std::string ns = namespaceOf(datum);
        const std::string name = datum.tagName();
        if (ns == kGainMapNamespace && !appended.gainMapKept)
            continue;
        if (videoWent && ns == "http://ns.google.com/photos/1.0/camera/"
            && (name.rfind("MotionPhoto", 0) == 0 || name.rfind("MicroVideo", 0) == 0))
            continue;
        const std::string key = datum.key();
        if (ns != kContainerNamespace || key.rfind(container.directory + "[", 0) != 0) {
            described.add(datum);
            continue;
        }
        const auto item = kept.find(containerItemNumber(key));
        if (item == kept.end())
            continue;
        // The items after one that went move up.
        const int number = int(std::distance(kept.begin(), item)) + 1;
        const std::string moved = container.directory + "[" + std::to_string(number) + key.substr(key.find(']'));
        const bool length = key.size() > 7 && key.compare(key.size() - 7, 7, ":Length") == 0;
        if (length && item->second > 0) {
            Exiv2::XmpTextValue value(std::to_string(item->second));
            described.add(Exiv2::XmpKey(moved), &value);
        } else {
            described.add(Exiv2::XmpKey(moved), &datum.value());
        }
    }
    // A directory that lists only the photo itself says nothing.
    if (kept.size() == 1 && !container.directory.empty()) {
        Exiv2::XmpData without;
        for (const Exiv2::Xmpdatum &datum : described) {
            const std::string ns = namespaceOf(datum);
            if (ns != kContainerNamespace && ns != kContainerItemNamespace)
                without.add(datum);
        }
        described = without;
    }
    *xmp = described;
}

std::map<std::string, std::string> followedXmpDepth(const Exiv2::XmpData &xmp, const Edit &edit, bool planning)
{
    std::map<std::string, std::string> followed;
    for (const Exiv2::Xmpdatum &datum : xmp) {
        const std::string name = datum.tagName();
        if (namespaceOf(datum) != kDepthNamespace || (name != "Data" && name != "Confidence"))
            continue;
        const std::string text = datum.toString();
        const QByteArray picture = QByteArray::fromBase64(QByteArray::fromStdString(text));
        const QByteArray now = followGeometry(picture, Beside::DepthMap, edit, planning);
        if (now.isEmpty())
            return {};
        followed[datum.key()] = planning ? text : now.toBase64().toStdString();
    }
    return followed;
}

} // namespace detail

} // namespace saved_metadata
