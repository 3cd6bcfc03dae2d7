// Finding the pictures a file holds as byte streams, wherever they lie: what a phone or a maker appended after a
// photo, so that what goes is named for what it is.

#include "editor/savedmetadatainternal.h"

#include "media/byteorder.h"
#include "media/jpegappended.h"
#include "media/jpegmarkers.h"

#include <QBuffer>

#include <algorithm>

namespace saved_metadata {

namespace detail {

namespace {

const QByteArray kJpegStart("\xff\xd8\xff", 3);
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The bytes from `at` on, read in place.
QByteArray from(const QByteArray &bytes, qint64 at)
{
    return QByteArray::fromRawData(bytes.constData() + at, int(bytes.size() - at));
}

// A JPEG's SOI is followed by the marker of a table, a frame or an APP segment, maybe after fill bytes; three
// such bytes in other data are no picture.
bool opensJpeg(const QByteArray &bytes, qint64 at)
{
    qint64 position = at + 3;
    while (position < bytes.size() && uchar(bytes[int(position)]) == 0xff)
        ++position;
    if (position >= bytes.size())
        return false;
    const uchar marker = uchar(bytes[int(position)]);
    return (marker >= 0xc0 && marker <= 0xcf) || (marker >= 0xe0 && marker <= 0xef) || marker == 0xdb
        || marker == 0xdd || marker == 0xfe;
}

qint64 jpegLength(const QByteArray &bytes, qint64 at)
{
    QBuffer buffer;
    buffer.setData(from(bytes, at));
    if (!buffer.open(QIODevice::ReadOnly))
        return bytes.size() - at;
    const qint64 end = jpeg_markers::imageEnd(buffer, CancelFlag());
    return end > 0 ? end : bytes.size() - at;
}

bool isBoxType(const QByteArray &bytes, qint64 at)
{
    for (qint64 i = at; i < at + 4; ++i) {
        const char c = bytes[int(i)];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
            return false;
    }
    return true;
}

// The chunks of a PNG up to its IEND; to the end of the bytes when it is cut off.
qint64 pngLength(const QByteArray &bytes, qint64 at)
{
    qint64 position = at + kPngSignature.size();
    while (position + 12 <= bytes.size() && isBoxType(bytes, position + 4)) {
        const qint64 length = byte_order::be32(bytes.constData() + position);
        const bool end = bytes.mid(int(position + 4), 4) == "IEND";
        position += 12 + length;
        if (end)
            return std::min<qint64>(position, bytes.size()) - at;
    }
    return bytes.size() - at;
}

// The boxes of an ISO file from its "ftyp" box on, as far as they follow one another.
qint64 boxesLength(const QByteArray &bytes, qint64 at)
{
    qint64 position = at;
    while (position + 8 <= bytes.size() && isBoxType(bytes, position + 4)) {
        qint64 size = byte_order::be32(bytes.constData() + position);
        if (size == 1 && position + 16 <= bytes.size())
            size = qint64(byte_order::be64(bytes.constData() + position + 8));
        else if (size == 0)
            size = bytes.size() - position;
        if (size < 8 || size > bytes.size() - position)
            return bytes.size() - at;
        position += size;
    }
    return position - at;
}

} // namespace

QVector<PictureStream> pictureStreams(const QByteArray &bytes)
{
    QVector<PictureStream> streams;
    for (qint64 at = bytes.indexOf(kJpegStart); at >= 0; at = bytes.indexOf(kJpegStart, int(at + 1))) {
        if (opensJpeg(bytes, at))
            streams.append({at, jpegLength(bytes, at), PictureStream::Jpeg});
    }
    for (qint64 at = bytes.indexOf(kPngSignature); at >= 0; at = bytes.indexOf(kPngSignature, int(at + 1)))
        streams.append({at, pngLength(bytes, at), PictureStream::Png});
    for (qint64 at = bytes.indexOf("ftyp"); at >= 0; at = bytes.indexOf("ftyp", int(at + 1))) {
        const qint64 box = at - 4;
        if (box < 0 || at + 8 > bytes.size())
            continue;
        const quint32 size = byte_order::be32(bytes.constData() + box);
        if (size < 16 || size > 4096 || box + size > bytes.size() || !isBoxType(bytes, at + 4))
            continue;
        const QByteArray brand = bytes.mid(int(at + 4), 4);
        const bool still = brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1" || brand == "avif";
        streams.append({box, boxesLength(bytes, box), still ? PictureStream::Heif : PictureStream::Movie});
    }
    std::sort(streams.begin(), streams.end(),
              [](const PictureStream &a, const PictureStream &b) { return a.start < b.start; });
    return streams;
}

bool holdsPicture(const QByteArray &bytes)
{
    return !pictureStreams(bytes).isEmpty();
}

QVector<ListedPicture> listedPictures(const Source::Data &data, bool *holds)
{
    QVector<ListedPicture> listed;
    *holds = !data.mpfRepeated;
    const QVector<jpeg_appended::Entry> entries = jpeg_appended::entries(data.mpf);
    for (int i = 1; i < entries.size(); ++i) {
        const jpeg_appended::Entry &entry = entries.at(i);
        // An offset counts from the index's TIFF header: one that falls before the photo's end points into it.
        const qint64 start = data.mpfHeader + qint64(entry.offset) - data.imageEnd;
        if (entry.offset == 0 || entry.size == 0 || start < 0 || start + qint64(entry.size) > data.appended.size()) {
            *holds = false;
            continue;
        }
        if (data.appended.mid(int(start), 2) != "\xff\xd8")
            *holds = false;
        listed.append({i, start, qint64(entry.size), entry.attributes});
    }
    QVector<ListedPicture> byStart = listed;
    std::sort(byStart.begin(), byStart.end(),
              [](const ListedPicture &a, const ListedPicture &b) { return a.start < b.start; });
    for (int i = 1; i < byStart.size(); ++i) {
        if (byStart.at(i).start < byStart.at(i - 1).start + byStart.at(i - 1).size)
            *holds = false;
    }
    return listed;
}

} // namespace detail

} // namespace saved_metadata
