#include "media/jpegentropy.h"

#include "media/jpegentropyinternal.h"
#include "media/jpegerrors.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A JPEG's blocks coded again with its own tables, some of them replaced: see recode().
namespace jpeg_entropy {

using namespace detail;

namespace {

// Where the entropy-coded data from `from` on ends: the first marker (stuffed bytes are none), or the last byte.
int markerAfter(const QByteArray &jpeg, int from)
{
    const char *data = jpeg.constData();
    int end = from;
    while (end + 1 < jpeg.size()) {
        const void *found = std::memchr(data + end, 0xff, size_t(jpeg.size() - 1 - end));
        if (!found)
            return jpeg.size() - 1;
        end = int(static_cast<const char *>(found) - data);
        if (quint8(data[end + 1]) != 0)
            break;
        end += 2;
    }
    return end;
}

// The bytes of entropy-coded data from `from` up to `to`: a stuffed zero is no byte of it.
int dataBytes(const QByteArray &jpeg, int from, int to)
{
    int count = 0;
    for (int at = from; at < to; ++at, ++count) {
        if (quint8(jpeg[at]) == 0xff && at + 1 < to && quint8(jpeg[at + 1]) == 0)
            ++at;
    }
    return count;
}

// The data bits from bit `fromBit` of byte `from` up to bit `toBit` of byte `to`.
qint64 dataBits(const QByteArray &jpeg, int from, int fromBit, int to, int toBit)
{
    return qint64(8) * dataBytes(jpeg, from, to) - fromBit + toBit;
}

// Whether the original's data after its frame's last MCU is no more than padding (see jpeg_errors): the
// `afterBits` bits of data before the marker at `end` (its 0xff), which round off the last MCU's byte and go on
// from there, and the data after any restart markers that follow. libjpeg passes over data there and shows the
// frame without it; a copy that keeps the frame's blocks would lose it.
bool onlyPaddingAfter(const QByteArray &jpeg, int end, qint64 afterBits)
{
    const auto padding = [&jpeg](int from, int to, qint64 count) {
        // The last `count` bytes of data before `to`, a stuffed pair as the two bytes libjpeg counts.
        if (count > jpeg_errors::kMostPaddingBytes)
            return false;
        for (int at = to - 1; at >= from && count > 0; --count) {
            const quint8 byte = quint8(jpeg[at]);
            if (byte != 0x00 && byte != 0xff)
                return false;
            // A stuffed zero goes with the 0xff before it.
            at -= byte == 0x00 && at > from && quint8(jpeg[at - 1]) == 0xff ? 2 : 1;
        }
        return true;
    };
    if (!padding(0, end, afterBits / 8))
        return false;
    int at = end;
    for (;;) {
        while (at + 1 < jpeg.size() && quint8(jpeg[at + 1]) == 0xff)
            ++at; // fill bytes before the marker
        if (at + 1 >= jpeg.size())
            return true;
        const quint8 marker = quint8(jpeg[at + 1]);
        if (marker < 0xd0 || marker > 0xd7)
            return true;
        // A restart marker after the frame's last MCU: what follows it, up to the next marker, is data for rows
        // the frame does not have.
        const int from = at + 2;
        const int next = markerAfter(jpeg, from);
        const int stop = next + 1 < jpeg.size() ? next : jpeg.size();
        if (!padding(from, stop, stop - from))
            return false;
        at = next;
        if (stop == jpeg.size())
            return true;
    }
}

} // namespace

bool recode(const QByteArray &jpeg, const Scan &scan, const QByteArray &head, const Replace &replace, QByteArray *out,
            QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const Parsed parsed = parse(jpeg);
    if (!parsed.scan.valid || parsed.scan.tables != scan.tables)
        return fail(parsed.scan.valid ? QStringLiteral("Another JPEG") : parsed.scan.error);
    if (!parsed.scan.complete)
        return fail(QStringLiteral("Huffman tables that cannot code every block"));
    const int mcus = scan.mcuColumns * scan.mcuRows;
    std::vector<const Block *> replaced(size_t(mcus), nullptr);
    int first = mcus, last = -1;
    for (int mcu = 0; mcu < mcus; ++mcu) {
        replaced[size_t(mcu)] = replace ? replace(mcu) : nullptr;
        if (replaced[size_t(mcu)]) {
            first = std::min(first, mcu);
            last = mcu;
        }
    }
    QByteArray bytes;
    bytes.reserve(jpeg.size() + jpeg.size() / 16 + 4096);
    bytes.append("\xff\xd8", 2);
    bytes.append(head);
    const int interval = parsed.restartInterval;
    if (interval > 0) {
        // The copy keeps the original's restart markers, just before its scan header, as libjpeg places them.
        const int scanHeader = 2 + 6 + 2 * int(parsed.components.size());
        bytes.append(scan.tables.constData(), scan.tables.size() - scanHeader);
        const char dri[6] = {char(0xff), char(0xdd), 0, 4, char(interval >> 8), char(interval & 0xff)};
        bytes.append(dri, 6);
        bytes.append(scan.tables.constData() + scan.tables.size() - scanHeader, scanHeader);
    } else {
        bytes.append(scan.tables);
    }
    BitReader reader(jpeg, parsed.dataStart);
    std::array<int, 4> readPredictors{};
    std::array<qint16, 4> writePredictors{};
    Block block;
    // Without restart markers every block before the first one replaced is coded as the original codes it,
    // bit for bit, and from the second MCU after the last one replaced on too (its predictions are the
    // original's again): those stretches are read only to find where they end, or not at all. With them, a
    // restart interval none of whose MCUs is replaced is copied as it stands, unread. The copy reads
    // them as the original does; what lies between is coded anew, and its blocks are what it reads back.
    const bool copies = interval == 0;
    const bool none = last < 0;
    const int copyUntil = copies && !none ? first : 0;
    const int copyFrom = copies ? (none ? 0 : std::min(last + 2, mcus)) : mcus;
    std::vector<char> codedAnew(interval > 0 ? size_t((mcus + interval - 1) / interval) : 0, 0);
    for (int mcu = first; mcu <= last && interval > 0; ++mcu) {
        if (replaced[size_t(mcu)])
            codedAnew[size_t(mcu / interval)] = 1;
    }
    const auto isCodedAnew = [&](int mcu) {
        return mcu >= copyUntil && mcu < copyFrom && (interval == 0 || codedAnew[size_t(mcu / interval)]);
    };
    const auto damaged = [&](int mcu) {
        return fail(QStringLiteral("The JPEG's data is damaged at MCU %1 of %2").arg(mcu).arg(mcus));
    };
    for (int mcu = 0; mcu < copyUntil; ++mcu) {
        for (size_t ci = 0; ci < parsed.components.size(); ++ci) {
            const Component &c = parsed.components[ci];
            for (int n = 0; n < c.h * c.v; ++n) {
                if (!readBlock(reader, parsed.dc[size_t(c.dc)], parsed.ac[size_t(c.ac)], &readPredictors[ci], &block))
                    return damaged(mcu);
            }
        }
    }
    BitWriter writer(&bytes);
    if (copyUntil > 0) {
        int byte = 0, bit = 0;
        if (!reader.position(&byte, &bit))
            return fail(QStringLiteral("The JPEG's data ends early"));
        writer.putRaw(jpeg.constData() + parsed.dataStart, byte - parsed.dataStart);
        writer.put(quint32(quint8(jpeg[byte])) >> (8 - bit), bit);
        for (size_t ci = 0; ci < writePredictors.size(); ++ci)
            writePredictors[ci] = qint16(quint16(unsigned(readPredictors[ci]) & 0xffff));
    }
    int intervalStart = parsed.dataStart;
    // Where the original's data that the copy takes as it stands, up to the end of the frame's last MCU, ends (the
    // marker after it; -1 when the last MCU is coded anew), and where that stretch starts in the copy.
    int rawEnd = -1;
    int rawFromByte = 0;
    Digest written;
    for (int mcu = copyUntil; mcu < copyFrom; ++mcu) {
        if (interval > 0 && mcu > 0 && mcu % interval == 0 && isCodedAnew(mcu - 1)) {
            const int number = (mcu / interval - 1) & 7;
            if (!reader.restart(number))
                return fail(QStringLiteral("A restart marker is missing before MCU %1").arg(mcu));
            writer.finish();
            const char marker[2] = {char(0xff), char(0xd0 + number)};
            writer.putRaw(marker, 2);
            readPredictors.fill(0);
            writePredictors.fill(0);
            int bit = 0;
            reader.position(&intervalStart, &bit);
        }
        if (interval > 0 && mcu % interval == 0 && !isCodedAnew(mcu)) {
            // An interval the edit does not reach goes over as it stands, up to the marker after it, unread: the
            // copy is read back whole below, and damage in it sends the save another way then.
            const int markerAt = markerAfter(jpeg, intervalStart);
            writer.flushWhole();
            rawFromByte = bytes.size();
            writer.putRaw(jpeg.constData() + intervalStart, markerAt - intervalStart);
            const int next = std::min(mcu + interval, mcus);
            if (next == mcus)
                rawEnd = markerAt;
            if (next < mcus) {
                int at = markerAt;
                while (at + 1 < jpeg.size() && quint8(jpeg[at + 1]) == 0xff)
                    ++at; // fill bytes before the marker
                const int number = (next / interval - 1) & 7;
                if (at + 1 >= jpeg.size() || quint8(jpeg[at + 1]) != 0xd0 + number)
                    return fail(QStringLiteral("A restart marker is missing before MCU %1").arg(next));
                const char marker[2] = {char(0xff), char(0xd0 + number)};
                writer.putRaw(marker, 2);
                intervalStart = at + 2;
                reader.resumeAt(intervalStart);
                readPredictors.fill(0);
                writePredictors.fill(0);
            }
            mcu = next - 1;
            continue;
        }
        const Block *replacement = replaced[size_t(mcu)];
        int index = 0;
        for (size_t ci = 0; ci < parsed.components.size(); ++ci) {
            const Component &c = parsed.components[ci];
            const HuffmanTable &dc = parsed.dc[size_t(c.dc)], &ac = parsed.ac[size_t(c.ac)];
            for (int n = 0; n < c.h * c.v; ++n, ++index) {
                if (!readBlock(reader, dc, ac, &readPredictors[ci], &block))
                    return damaged(mcu);
                const Block &coded = replacement ? replacement[index] : block;
                if (!writeBlock(writer, dc, ac, &writePredictors[ci], coded))
                    return fail(QStringLiteral("A block of MCU %1 that the JPEG's tables cannot code").arg(mcu));
                written.add(coded);
            }
        }
    }
    if (copyFrom < mcus) {
        // The rest of the data as it is, shifted to where the copy stands, up to the marker that ends it.
        int byte = 0, bit = 0;
        if (!reader.position(&byte, &bit))
            return fail(QStringLiteral("The JPEG's data ends early"));
        {
            const char *data = jpeg.constData();
            const int end = markerAfter(jpeg, byte);
            rawEnd = end;
            writer.flushWhole();
            rawFromByte = bytes.size();
            if (bit > 0) {
                writer.put(quint32(quint8(jpeg[byte])), 8 - bit);
                byte += quint8(jpeg[byte]) == 0xff ? 2 : 1;
            }
            if (writer.aligned()) {
                writer.putRaw(jpeg.constData() + byte, std::max(0, end - byte));
            } else if (end > byte) {
                writer.putShifted(reinterpret_cast<const quint8 *>(data) + byte, end - byte);
            }
        }
    }
    // The original's data after the frame's last MCU, read to its end or taken as it stands.
    int lastMcuByte = 0, lastMcuBit = 0;
    if (rawEnd < 0 && !reader.position(&lastMcuByte, &lastMcuBit))
        return fail(QStringLiteral("The JPEG's data ends early"));
    // The data ends here; the bits that fill its last byte are no data.
    const int endBit = writer.flushWhole();
    const int endByte = bytes.size();
    writer.finish();
    bytes.append("\xff\xd9", 2);

    // Read back before it is given: every block as the original's reading gave it or as it was replaced, and
    // nothing taken from past the data (a decoder would read other blocks where the original's data ran out).
    Digest read;
    const ReadBack back = readBack(bytes, [&](int mcu, const Block *blocks, int count) {
        if (!isCodedAnew(mcu))
            return;
        for (int i = 0; i < count; ++i)
            read.add(blocks[i]);
    });
    if (!back.clean)
        return fail(QStringLiteral("The copy does not read back: %1").arg(back.error));
    if (back.endByte > endByte || (back.endByte == endByte && back.endBit > endBit))
        return fail(QStringLiteral("The copy reads past its data: the JPEG's data ends early"));
    if (read.value() != written.value())
        return fail(QStringLiteral("The copy reads back other blocks than it was given"));
    // Data libjpeg passes over after the frame's last MCU is damage too: the copy would hold the frame without it.
    // Taken as it stands, it is the copy's data after what was read back, up to the end of the copy's data.
    const int lastMcuEnd = rawEnd < 0 ? markerAfter(jpeg, lastMcuByte) : rawEnd;
    const bool nothingLeft = rawEnd < 0
        ? onlyPaddingAfter(jpeg, lastMcuEnd, dataBits(jpeg, lastMcuByte, lastMcuBit, lastMcuEnd, 0))
        : back.endByte >= rawFromByte
            && onlyPaddingAfter(jpeg, rawEnd, dataBits(bytes, back.endByte, back.endBit, endByte, endBit));
    if (!nothingLeft)
        return fail(QStringLiteral("The JPEG holds data after its last MCU, which libjpeg passes over"));
    // What the original holds after its last block (damage libjpeg passes over, warning of extraneous bytes) is
    // no part of the copy: its data ends with the bits read, the rest of their byte filled.
    const quint8 lastByte = back.endBit > 0 ? quint8(bytes[back.endByte]) | quint8((1u << (8 - back.endBit)) - 1) : 0;
    bytes.truncate(back.endByte);
    if (back.endBit > 0) {
        bytes.append(char(lastByte));
        if (lastByte == 0xff)
            bytes.append('\0');
    }
    bytes.append("\xff\xd9", 2);
    *out = std::move(bytes);
    return true;
}

} // namespace jpeg_entropy
