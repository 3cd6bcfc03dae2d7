#include "media/jpegentropy.h"

#include "media/jpegentropyinternal.h"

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
            writer.putRaw(jpeg.constData() + intervalStart, markerAt - intervalStart);
            const int next = std::min(mcu + interval, mcus);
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
