/*
 * Finds and reads the nested, size-prefixed boxes of ISO and QuickTime files. On a device,
 * walkDeviceBoxes reads headers only and hands each box to a visitor; that is how a range is
 * checked for its movie parts and how the "moov" box is located. The "moov" payload is then read
 * into memory once, and the deeper readers list it with listChildBoxes, passing offsets that hold
 * only for that same buffer. Damaged or missing parts leave default values in the result instead
 * of raising an error.
 */
#include "media/containerboxes.h"

#include "media/byteorder.h"

#include <QIODevice>
#include <QUuid>

#include <algorithm>

namespace {

// Every walk is bounded so that a hostile or damaged file costs a fixed amount of work; a bound that is
// hit means the structure looked for is absent.
constexpr int kMaxBoxesPerWalk = 4096;
// Compared with the box's declared size before its payload is read, so a false size cannot cause a
// huge allocation.
constexpr qint64 kMaxMoovSize = 16 * 1024 * 1024;
// A larger count rejects the whole "keys" box; it is not cut down to this number.
constexpr quint32 kMaxKeyCount = 1024;
// Depths 0 to 4 are searched.
constexpr int kMaxIdentifierDepth = 5;
// Counts the text after the 8-byte head of a "data" box; a UUID takes 36 bytes, or 38 with braces.
constexpr int kMaxIdentifierValueBytes = 64;

// Seconds from the QuickTime epoch (1904-01-01) to the Unix epoch.
constexpr quint64 kQuickTimeEpochOffset = 2082844800ULL;
// 2^34 - 1 seconds after 1970, around the year 2514; later creation times are ignored.
constexpr quint64 kMaxCreationSeconds = 17179869183ULL;
// Longer durations are clamped to this, so that multiplying by 1000 stays far below the 64-bit
// limit.
constexpr quint64 kMaxDurationUnits = quint64(1) << 40;

constexpr qint32 kFixedOne = 0x10000; // 1.0 in 16.16 fixed point

const char kContentIdentifierKey[] = "com.apple.quicktime.content.identifier";

// Lists the payload of one box found earlier; the list is cleared first.
bool listPayload(const QByteArray &buffer, const BoxEntry &box, QVector<BoxEntry> &children)
{
    children.clear();
    return listChildBoxes(buffer, box.payloadStart, box.payloadEnd, children);
}

// Whether the payload of `box` lists and holds a child of the given type.
bool hasChildOfType(const QByteArray &buffer, const BoxEntry &box, const char *type)
{
    QVector<BoxEntry> children;
    if (!listPayload(buffer, box, children))
        return false;
    return std::any_of(children.cbegin(), children.cend(), [type](const BoxEntry &child) { return child.type == type; });
}

// Reads the QuickTime "keys" payload and answers the 1-based index of the content identifier key, or 0.
quint32 contentIdentifierKeyIndex(const QByteArray &buffer, const BoxEntry &keys)
{
    // A version-and-flags word and the key count come before the first key.
    if (keys.payloadEnd - keys.payloadStart < 8)
        return 0;
    const quint32 count = byte_order::be32(buffer, keys.payloadStart + 4);
    if (count < 1 || count > kMaxKeyCount)
        return 0;
    quint32 found = 0;
    int pos = keys.payloadStart + 8;
    // Counting starts at 1 because the "ilst" items refer to keys that way. A damaged key ends the
    // loop but an index found before it stands; if the key occurs twice, the later one wins.
    for (quint32 index = 1; index <= count; ++index) {
        const int remaining = keys.payloadEnd - pos;
        if (remaining < 8)
            break;
        const quint32 keySize = byte_order::be32(buffer, pos);
        // The size includes the key's own 8 bytes of size and namespace, so a smaller one is
        // invalid. The unsigned comparison also keeps a huge value from turning negative in the
        // int conversions below.
        if (keySize < 8 || keySize > quint32(remaining))
            break;
        const QByteArray keyNamespace = buffer.mid(pos + 4, 4);
        const QByteArray name = buffer.mid(pos + 8, int(keySize) - 8);
        if (keyNamespace == "mdta" && name == kContentIdentifierKey)
            found = index;
        pos += int(keySize);
    }
    return found;
}

// Looks through the "ilst" items for the one that carries key `keyIndex`. True when an item with a
// readable UTF-8 value was found; *identifier then holds its normalised form (possibly empty).
bool identifierFromItems(const QByteArray &buffer, const BoxEntry &ilst, quint32 keyIndex, QString *identifier)
{
    QVector<BoxEntry> items;
    if (!listPayload(buffer, ilst, items))
        return false;
    QVector<BoxEntry> values;
    for (const BoxEntry &item : qAsConst(items)) {
        // In this list an item's four type bytes are a number, not letters: 00 00 00 03 belongs to
        // the third key.
        if (byte_order::be32(item.type.constData()) != keyIndex || !listPayload(buffer, item, values))
            continue;
        for (const BoxEntry &data : qAsConst(values)) {
            const int length = data.payloadEnd - data.payloadStart;
            // The payload opens with a type word, where 1 means UTF-8, and a locale word; the text
            // follows. A plain UUID therefore makes a length of 44, and lengths above 72 are
            // passed over.
            if (data.type != "data" || length < 8 || length > 8 + kMaxIdentifierValueBytes
                || byte_order::be32(buffer, data.payloadStart) != 1)
                continue;
            *identifier = normalizedContentIdentifier(buffer.mid(data.payloadStart + 8, length - 8));
            // The first readable value decides, even if it normalises to an empty string.
            return true;
        }
    }
    return false;
}

// Looks for the identifier among the children of one "meta" box.
bool identifierFromMetaChildren(const QByteArray &buffer, const QVector<BoxEntry> &children, QString *identifier)
{
    // Both boxes are collected before either is used, so "keys" may come after "ilst". The pointer
    // refers into `children`, which must stay unchanged until the items are read.
    const BoxEntry *ilst = nullptr;
    quint32 keyIndex = 0;
    for (const BoxEntry &child : children) {
        if (child.type == "ilst") {
            ilst = &child;
        } else if (child.type == "keys") {
            if (const quint32 index = contentIdentifierKeyIndex(buffer, child))
                keyIndex = index;
        }
    }
    if (keyIndex == 0 || !ilst)
        return false;
    return identifierFromItems(buffer, *ilst, keyIndex, identifier);
}

// The content identifier of one "meta" box, written QuickTime style as a plain container or ISO style
// with a version-and-flags word. Both readings are tried: a zero version word also parses as a box of
// size 0 that swallows the whole payload, so a plain listing that succeeds proves nothing by itself.
bool identifierFromMeta(const QByteArray &buffer, const BoxEntry &meta, QString *identifier)
{
    QVector<BoxEntry> children;
    if (listPayload(buffer, meta, children) && identifierFromMetaChildren(buffer, children, identifier))
        return true;
    // The first listing may have left entries behind, and listChildBoxes only appends. In a
    // payload shorter than four bytes the second range is empty and yields no identifier.
    children.clear();
    return listChildBoxes(buffer, meta.payloadStart + 4, meta.payloadEnd, children)
        && identifierFromMetaChildren(buffer, children, identifier);
}

// Version 1 stores the times and the duration in 64 bits, which moves the time scale from offset
// 12 to 20 and the duration from 16 to 24; hence the minimum lengths of 20 and 32. A header that
// is too short leaves `info` as it was.
void readMovieHeader(const QByteArray &buffer, const BoxEntry &mvhd, QuickTimeMovieInfo &info)
{
    const int length = mvhd.payloadEnd - mvhd.payloadStart;
    if (length < 20)
        return;
    const int p = mvhd.payloadStart;
    quint64 creation = 0;
    quint64 timeScale = 0;
    quint64 duration = 0;
    if (uchar(buffer.at(p)) == 1) {
        if (length < 32)
            return;
        creation = byte_order::be64(buffer, p + 4);
        timeScale = byte_order::be32(buffer, p + 20);
        duration = byte_order::be64(buffer, p + 24);
    } else {
        creation = byte_order::be32(buffer, p + 4);
        timeScale = byte_order::be32(buffer, p + 12);
        duration = byte_order::be32(buffer, p + 16);
    }
    // A duration of 1500 units at 600 units per second gives 2500 ms. A zero time scale leaves the
    // duration unset.
    if (timeScale != 0)
        info.durationMs = qint64(std::min(duration, kMaxDurationUnits) * 1000 / timeScale);
    // The first test keeps the unsigned subtraction from wrapping and drops unset (zero) times
    // along with everything up to 1970. For example, 3786912000 becomes 1704067200, the start of
    // 2024 in UTC.
    if (creation > kQuickTimeEpochOffset && creation - kQuickTimeEpochOffset <= kMaxCreationSeconds)
        info.creationTime = QDateTime::fromSecsSinceEpoch(qint64(creation - kQuickTimeEpochOffset), Qt::UTC);
}

// What one "trak" box tells. A size of (-1, -1) means that no usable track header was read, an
// empty handler type that no handler box was.
struct TrackFacts {
    int rotationDegrees = 0;
    QSize size = QSize(-1, -1);
    QByteArray handlerType;
    bool hasChapterReference = false;
};

// The 36-byte matrix is followed by width and height, 44 bytes in all. It starts at 40 in version
// 0 and at 52 in version 1, so the payload needs at least 84 or 96 bytes.
void readTrackHeader(const QByteArray &buffer, const BoxEntry &tkhd, TrackFacts &track)
{
    const int length = tkhd.payloadEnd - tkhd.payloadStart;
    if (length < 84)
        return;
    const int matrixOffset = uchar(buffer.at(tkhd.payloadStart)) == 1 ? 52 : 40;
    if (matrixOffset + 44 > length)
        return;
    const int matrix = tkhd.payloadStart + matrixOffset;
    // The first two matrix values, in 16.16 fixed point, are enough to tell the quarter turns
    // apart: (0, 1.0) is 90 degrees and (0, -1.0) is 270. Any pair not listed below, scaled ones
    // included, counts as 0.
    const auto a = qint32(byte_order::be32(buffer, matrix));
    const auto b = qint32(byte_order::be32(buffer, matrix + 4));
    if (a == 0 && b == kFixedOne)
        track.rotationDegrees = 90;
    else if (a == -kFixedOne && b == 0)
        track.rotationDegrees = 180;
    else if (a == 0 && b == -kFixedOne)
        track.rotationDegrees = 270;
    else
        track.rotationDegrees = 0;
    // The shift drops the fraction of the 16.16 values: 0x07800000 gives 1920. The rotation is not
    // applied to this size.
    track.size = QSize(int(byte_order::be32(buffer, matrix + 36) >> 16), int(byte_order::be32(buffer, matrix + 40) >> 16));
}

// The child boxes may come in any order. If "mdia" cannot be listed, the handler type stays empty
// and the caller counts the track as neither sound nor video.
TrackFacts readTrack(const QByteArray &buffer, const QVector<BoxEntry> &children)
{
    TrackFacts track;
    QVector<BoxEntry> grandchildren;
    for (const BoxEntry &child : children) {
        if (child.type == "tkhd") {
            readTrackHeader(buffer, child, track);
        } else if (child.type == "mdia") {
            if (!listPayload(buffer, child, grandchildren))
                continue;
            for (const BoxEntry &box : qAsConst(grandchildren)) {
                // The handler type sits after two 4-byte fields, so 12 bytes must be present.
                if (box.type == "hdlr" && box.payloadEnd - box.payloadStart >= 12)
                    track.handlerType = buffer.mid(box.payloadStart + 8, 4);
            }
        } else if (child.type == "tref" && hasChildOfType(buffer, child, "chap")) {
            track.hasChapterReference = true;
        }
    }
    return track;
}

// A strict UUID text: 8-4-4-4-12 hexadecimal digits, optionally inside one pair of braces.
bool isUuidText(const QString &text)
{
    QStringRef body(&text);
    if (text.size() == 38 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        body = text.midRef(1, 36);
    if (body.size() != 36)
        return false;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                       || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Appends one entry per box and succeeds only if the boxes fill the range exactly; an empty range
// succeeds with no entries. After a failure the entries read before the damage remain, so callers
// must check the result, and must clear the list first if they reuse it.
bool listChildBoxes(const QByteArray &buffer, int start, int end, QVector<BoxEntry> &entries)
{
    if (start < 0 || end > buffer.size())
        return false;
    while (start < end) {
        const qint64 remaining = qint64(end) - start;
        // The limit also counts entries the list held on entry.
        if (remaining < 8 || entries.size() > kMaxBoxesPerWalk - 1)
            return false;
        quint64 size = byte_order::be32(buffer, start);
        int headerLength = 8;
        // A size of 1 announces a 64-bit size after the type; a size of 0 means that the box runs
        // to the end of the range.
        if (size == 1) {
            if (remaining < 16)
                return false;
            size = byte_order::be64(buffer, start + 8);
            headerLength = 16;
        } else if (size == 0) {
            size = quint64(remaining);
        }
        // The lower bound guarantees that every step moves forward; the upper bound keeps the box
        // inside the range, so the size fits an int. A 24-byte box at 100 gives the payload 108 to
        // 124, and the next box starts at 124.
        if (size < quint64(headerLength) || size > quint64(remaining))
            return false;
        entries.append(BoxEntry{start + headerLength, start + int(size), buffer.mid(start + 4, 4)});
        start += int(size);
    }
    return true;
}

// Payloads are skipped, not read, so the cost depends on the number of boxes and not on the file
// size. The result tells a stop by the visitor apart from cancellation, damage and a full walk.
BoxWalk walkDeviceBoxes(QIODevice *device, qint64 start, qint64 end, const CancelFlag &cancel,
                        const std::function<bool(int index, const DeviceBox &box)> &visit)
{
    qint64 pos = start;
    for (int index = 0; pos < end; ++index) {
        if (isCancelled(cancel))
            return BoxWalk::Cancelled;
        if (index >= kMaxBoxesPerWalk)
            return BoxWalk::TooManyBoxes;
        const qint64 remaining = end - pos;
        // One to seven bytes left over cannot hold a header; this is reported apart from
        // Malformed, so a caller can treat such a tail differently.
        if (remaining < 8)
            return BoxWalk::ShortTail;
        char header[16];
        // Each round seeks to its own position, so the visitor may move the device. A failed read
        // counts as Malformed too.
        if (!device->seek(pos) || device->read(header, 8) != 8)
            return BoxWalk::Malformed;
        DeviceBox box;
        box.start = pos;
        box.size = byte_order::be32(header);
        box.type = QByteArray(header + 4, 4);
        if (box.size == 1) {
            if (device->read(header + 8, 8) != 8)
                return BoxWalk::Malformed;
            box.size = byte_order::be64(header + 8);
            box.headerLength = 16;
        } else if (box.size == 0) {
            box.size = quint64(remaining);
        }
        // With the size bounded by what remains, the step to the next box cannot overflow or pass
        // the end.
        if (box.size < quint64(box.headerLength) || box.size > quint64(remaining))
            return BoxWalk::Malformed;
        if (!visit(index, box))
            return BoxWalk::Stopped;
        pos += qint64(box.size);
    }
    return BoxWalk::Complete;
}

// True only if whole boxes fill the range exactly and both "mdat" and "moov" are among them, in
// either order. Cancellation, a short tail or too many boxes also give false.
bool verifyVideoBoxRange(QIODevice *device, qint64 start, qint64 length, qint64 expectedDeviceSize,
                         bool requireLeadingFtyp, const CancelFlag &cancel)
{
    if (!device || length < 1 || start < 0)
        return false;
    const qint64 deviceSize = device->size();
    // A device whose size differs from the caller's figure is rejected. The length is compared
    // with the space left because start + length could overflow.
    if (deviceSize != expectedDeviceSize || start >= deviceSize || length > deviceSize - start)
        return false;

    bool sawMdat = false;
    bool sawMoov = false;
    const BoxWalk result
        = walkDeviceBoxes(device, start, start + length, cancel, [&](int index, const DeviceBox &box) {
              if (index == 0) {
                  // The file-type box names a major brand and a minor version; a shorter one is not a movie.
                  const bool isFtyp = box.type == "ftyp";
                  if (requireLeadingFtyp && !isFtyp)
                      return false;
                  if (isFtyp && box.size < quint64(box.headerLength) + 8)
                      return false;
              }
              sawMdat = sawMdat || box.type == "mdat";
              sawMoov = sawMoov || box.type == "moov";
              return true;
          });
    return result == BoxWalk::Complete && sawMdat && sawMoov;
}

// A negative length means up to the end of the device; it passes the range check below because it
// is never greater than the space left.
QuickTimeMovieInfo readQuickTimeMovieInfo(QIODevice *device, const CancelFlag &cancel, qint64 start, qint64 length)
{
    if (!device || start < 0)
        return {};
    const qint64 deviceSize = device->size();
    if (start > deviceSize || length > deviceSize - start)
        return {};
    const qint64 end = length < 0 ? deviceSize : start + length;

    DeviceBox moov;
    const BoxWalk walk = walkDeviceBoxes(device, start, end, cancel, [&](int, const DeviceBox &box) {
        if (box.type != "moov")
            return true;
        moov = box;
        return false;
    });
    // The visitor stops the walk only at "moov", so Stopped means that it was found. Damage behind
    // that box goes unnoticed, since the walk ends there.
    if (walk != BoxWalk::Stopped || moov.size > quint64(kMaxMoovSize))
        return {};

    const qint64 payloadSize = qint64(moov.size) - moov.headerLength;
    if (!device->seek(moov.start + moov.headerLength))
        return {};
    const QByteArray payload = device->read(payloadSize);
    QVector<BoxEntry> children;
    // A short read or a payload that does not list completely gives the default record, not a
    // partial one.
    if (payload.size() != payloadSize || !listChildBoxes(payload, 0, payload.size(), children))
        return {};

    QuickTimeMovieInfo info;
    // The search starts inside "moov", so its "udta" and "meta" children are examined at depth 0.
    info.contentIdentifier = findQuickTimeContentIdentifier(payload, 0, payload.size(), 0);
    bool videoTrackSeen = false;
    QVector<BoxEntry> grandchildren;
    for (const BoxEntry &child : qAsConst(children)) {
        if (child.type == "mvhd") {
            readMovieHeader(payload, child, info);
        } else if (child.type == "trak") {
            // A track that cannot be listed is left out of the counts; the other tracks are still
            // read.
            if (!listPayload(payload, child, grandchildren))
                continue;
            const TrackFacts track = readTrack(payload, grandchildren);
            info.hasChapters = info.hasChapters || track.hasChapterReference;
            if (track.handlerType == "soun") {
                ++info.audioTrackCount;
            } else if (track.handlerType == "vide") {
                ++info.videoTrackCount;
                // Size and rotation come from the first video track; later ones only raise the
                // count.
                if (!videoTrackSeen) {
                    videoTrackSeen = true;
                    info.videoPixelSize = track.size;
                    info.rotationDegrees = track.rotationDegrees;
                }
            }
        } else if (child.type == "udta" && hasChildOfType(payload, child, "chpl")) {
            info.hasChapters = true;
        }
    }
    // Says that a movie box was listed, not that every field was filled: without a usable "mvhd",
    // for example, the time and duration keep their defaults.
    info.found = true;
    return info;
}

// Searches depth first in file order, going down only through "moov" and "udta", so it works on a
// range holding a "moov" box as well as on that box's payload.
QString findQuickTimeContentIdentifier(const QByteArray &buffer, int start, int end, int depth)
{
    QVector<BoxEntry> children;
    if (depth >= kMaxIdentifierDepth || !listChildBoxes(buffer, start, end, children))
        return {};
    for (const BoxEntry &child : qAsConst(children)) {
        if (child.type == "moov" || child.type == "udta") {
            const QString found = findQuickTimeContentIdentifier(buffer, child.payloadStart, child.payloadEnd, depth + 1);
            // An empty answer from a nested container does not end the search; the next sibling is
            // tried.
            if (!found.isEmpty())
                return found;
        } else if (child.type == "meta") {
            QString identifier;
            // A "meta" box with a readable value ends the search at this level even if that value
            // normalised to an empty string.
            if (identifierFromMeta(buffer, child, &identifier))
                return identifier;
        }
    }
    return {};
}

// Cuts the text at the first zero byte, trims white space, demands a strict UUID and returns it in
// upper case without braces, so differently written copies of one identifier compare equal.
// Anything else gives an empty string.
QString normalizedContentIdentifier(const QByteArray &raw)
{
    if (raw.isNull())
        return {};
    const int zero = raw.indexOf('\0');
    QString text = QString::fromLatin1(zero < 0 ? raw : raw.left(zero));
    text.remove(QChar(0));
    text = text.trimmed();
    if (!isUuidText(text))
        return {};
    const QUuid uuid(text);
    // The all-zero UUID passes the text check but is null to QUuid, so it counts as no identifier.
    if (uuid.isNull())
        return {};
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}
