/*
 * Makes damaged copies of a JPEG by inserting, removing or changing bytes at places found in its
 * marker structure. codedData() walks the segments and gives the ranges of entropy-coded data,
 * inside which several of the functions look for a byte they can change without making a marker.
 * wrappedDc() goes another way: libjpeg reads the coefficients, and Codes, code() and Writer code
 * them again with the file's own Huffman tables. The input is left as it is, and an empty array
 * tells that the damage could not be made.
 */
#include "support/damagedjpeg.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace damaged_jpeg {

namespace {

// `base` has to stay the first member: libjpeg knows only a pointer to it, which errorExit() casts
// back to the whole struct.
struct Errors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's default handler ends the program, and a handler must not return to libjpeg. This one
// jumps to the setjmp in recodedData().
void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}

void quiet(j_common_ptr) {}

struct Read {
    Errors errors;
    jpeg_decompress_struct info;
};

// A Huffman table's codes for encoding.
struct Codes {
    std::array<quint16, 256> code{};
    // A size of 0 marks a symbol the table has no code for.
    std::array<quint8, 256> size{};
};

// Codes of one length count upwards, and going to the next length appends a zero bit. With two
// codes of length 2 (00 and 01), the counter stands at 10 and the first code of length 3 is 100.
Codes codesOf(const JHUFF_TBL &table)
{
    Codes codes;
    int k = 0, code = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.bits[length]; ++i, ++k, ++code) {
            codes.code[table.huffval[k]] = quint16(code);
            codes.size[table.huffval[k]] = quint8(length);
        }
        code <<= 1;
    }
    return codes;
}

// Collects bits, highest first, into bytes of coded data. A zero is stuffed after each 0xff byte,
// or a decoder would take it for the start of a marker.
class Writer
{
public:
    void put(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = quint8(m_byte << 1 | ((value >> i) & 1));
            if (++m_bits == 8) {
                m_out += char(m_byte);
                if (m_byte == 0xff)
                    m_out += '\0';
                m_byte = 0;
                m_bits = 0;
            }
        }
    }

    QByteArray finish()
    {
        // The last byte is filled up with one bits, as JPEG asks: three bits pending get five
        // ones. Going through put() stuffs this byte too if it comes out as 0xff.
        if (m_bits > 0)
            put((1u << (8 - m_bits)) - 1, 8 - m_bits);
        return m_out;
    }

private:
    QByteArray m_out;
    quint8 m_byte = 0;
    int m_bits = 0;
};

// The size category JPEG codes ahead of a value: 0 for 0, and 3 for both 5 and -5.
int bitLength(int value)
{
    int magnitude = value < 0 ? -value : value, length = 0;
    while (magnitude) {
        ++length;
        magnitude >>= 1;
    }
    return length;
}

// The index in a block's rows of each coefficient in zigzag order.
constexpr int kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                              41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                              30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Codes one block (given row by row) after a DC difference `difference`; false when the tables
// have no code for it.
bool code(Writer &writer, const Codes &dc, const Codes &ac, int difference, const JCOEF *block)
{
    // Baseline DC differences have at most 11 bits, and AC values below at most 10.
    int s = bitLength(difference);
    if (s > 11 || dc.size[size_t(s)] == 0)
        return false;
    writer.put(dc.code[size_t(s)], dc.size[size_t(s)]);
    // A negative value goes out as the low bits of value - 1. For -5 that is -6, whose low three
    // bits are 010, the complement of 5's 101.
    writer.put(quint32(difference < 0 ? difference - 1 : difference), s);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = block[kNatural[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        // A symbol has room for a run of 15 at most, so 0xf0 stands for 16 zeros. A run of 20
        // becomes one 0xf0 and a run of 4.
        while (run > 15) {
            if (ac.size[0xf0] == 0)
                return false;
            writer.put(ac.code[0xf0], ac.size[0xf0]);
            run -= 16;
        }
        s = bitLength(value);
        // Run in the high four bits, size in the low: -5 after four zeros is 0x43.
        const int symbol = run << 4 | s;
        if (s > 10 || ac.size[size_t(symbol)] == 0)
            return false;
        writer.put(ac.code[size_t(symbol)], ac.size[size_t(symbol)]);
        writer.put(quint32(value < 0 ? value - 1 : value), s);
        run = 0;
    }
    // 0x00 ends the block early. A block whose last coefficient is not zero goes without it.
    if (run > 0) {
        if (ac.size[0x00] == 0)
            return false;
        writer.put(ac.code[0x00], ac.size[0x00]);
    }
    return true;
}

// The data of the scan coded again from libjpeg's reading of the blocks, the first component's DC sum carried
// up over its first `ramp` blocks; empty when it cannot be.
QByteArray recodedData(const QByteArray &jpeg, int ramp)
{
    // On the heap, so that what libjpeg changes in it after setjmp is still defined after a
    // longjmp.
    auto read = std::make_unique<Read>();
    // Zeroed so that jpeg_destroy_decompress() can cope even when creating the decompressor is
    // what failed.
    std::memset(&read->info, 0, sizeof read->info);
    jpeg_std_error(&read->errors.base);
    read->errors.base.error_exit = errorExit;
    read->errors.base.output_message = quiet;
    read->info.err = &read->errors.base;
    if (setjmp(read->errors.jump)) {
        jpeg_destroy_decompress(&read->info);
        return QByteArray();
    }
    jpeg_decompress_struct &info = read->info;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&info);
    // The loop below writes a single sequential Huffman scan that holds all components and has no
    // restart markers, so other files are turned down.
    if (info.progressive_mode || info.arith_code || info.restart_interval != 0 || info.comps_in_scan != info.num_components
        || info.num_components > 3) {
        jpeg_destroy_decompress(&info);
        return QByteArray();
    }
    std::array<Codes, 3> dc, ac;
    for (int ci = 0; ci < info.num_components; ++ci) {
        const jpeg_component_info &component = info.comp_info[ci];
        dc[size_t(ci)] = codesOf(*info.dc_huff_tbl_ptrs[component.dc_tbl_no]);
        ac[size_t(ci)] = codesOf(*info.ac_huff_tbl_ptrs[component.ac_tbl_no]);
    }
    const bool single = info.num_components == 1;
    // A scan of one component is not interleaved: its unit is one block whatever the sampling
    // factors, and no padding blocks are coded. A grey picture 17 pixels wide has 3 blocks a row.
    const int mcuColumns = single ? int(info.comp_info[0].width_in_blocks) : int(info.MCUs_per_row);
    const int mcuRows = single ? int(info.comp_info[0].height_in_blocks) : int(info.MCU_rows_in_scan);
    Writer writer;
    std::array<int, 3> last{};
    int firstComponentBlocks = 0;
    bool coded = true;
    for (int my = 0; my < mcuRows && coded; ++my) {
        for (int mx = 0; mx < mcuColumns && coded; ++mx) {
            for (int ci = 0; ci < info.num_components && coded; ++ci) {
                const int h = single ? 1 : info.comp_info[ci].h_samp_factor;
                const int v = single ? 1 : info.comp_info[ci].v_samp_factor;
                JBLOCKARRAY rows = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[ci],
                                                                   JDIMENSION(my * v), JDIMENSION(v), FALSE);
                for (int row = 0; row < v && coded; ++row) {
                    for (int column = 0; column < h && coded; ++column) {
                        const JCOEF *block = rows[row][mx * h + column];
                        // The sum a decoder keeps: the block's value, and on the first component what the ramp
                        // has carried it up by so far.
                        int sum = block[0];
                        // Block n is raised by n * 65536 / ramp until the full 65,536 is reached.
                        // At a ramp of 33 a step is at most 1986, within the 2047 that 11 bits
                        // hold; at 32 it would be 2048. The product is 64 bits wide because it
                        // would overflow an int from block 32,768 on.
                        if (ci == 0)
                            sum += int(qint64(std::min(firstComponentBlocks++, ramp)) * 65536 / ramp);
                        coded = code(writer, dc[size_t(ci)], ac[size_t(ci)], sum - last[size_t(ci)], block);
                        // The next difference is taken from the raised sum, so each step of the
                        // ramp is coded once and blocks after it differ as they did before.
                        last[size_t(ci)] = sum;
                    }
                }
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return coded ? writer.finish() : QByteArray();
}

// Where every scan's coded data lies in the file, restart markers included: [first, second).
std::vector<std::pair<int, int>> codedData(const QByteArray &jpeg)
{
    std::vector<std::pair<int, int>> ranges;
    if (!jpeg.startsWith("\xff\xd8"))
        return ranges;
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xd9)
            break;
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        // The length counts its own two bytes but not the marker: a length of 17 moves on by 19.
        at += 2 + length;
        if (marker != 0xda)
            continue;
        // A stuffed zero, a fill 0xff and the restart markers 0xd0 to 0xd7 belong to the data;
        // another byte after 0xff ends it. Without such a marker the range stops at the file's
        // last byte.
        int next = at;
        while (next + 1 < jpeg.size()) {
            const uchar byte = uchar(jpeg[next + 1]);
            if (uchar(jpeg[next]) == 0xff && byte != 0 && byte != 0xff && (byte < 0xd0 || byte > 0xd7))
                break;
            ++next;
        }
        ranges.emplace_back(at, next);
        // The walk goes on at the marker that ended the data, so a file of several scans gives
        // several ranges.
        at = next;
    }
    return ranges;
}

} // namespace

// Gives the first scan only. `start` and `end` are not written when there is none.
bool scanData(const QByteArray &jpeg, int *start, int *end)
{
    const std::vector<std::pair<int, int>> ranges = codedData(jpeg);
    if (ranges.empty())
        return false;
    *start = ranges.front().first;
    *end = ranges.front().second;
    return *start <= *end;
}

QByteArray wrappedDc(const QByteArray &jpeg, int ramp)
{
    int start = 0, end = 0;
    if (ramp < 33 || !scanData(jpeg, &start, &end))
        return QByteArray();
    const QByteArray data = recodedData(jpeg, ramp);
    // The headers are kept byte for byte, which fits because the data was coded with their tables.
    // Whatever followed the first scan is replaced by a bare end marker.
    return data.isEmpty() ? QByteArray() : jpeg.left(start) + data + QByteArray("\xff\xd9", 2);
}

QByteArray flippedBits(const QByteArray &jpeg, int count, quint32 seed)
{
    int start = 0, end = 0;
    if (!scanData(jpeg, &start, &end) || end - start < 16)
        return QByteArray();
    QByteArray damaged = jpeg;
    QRandomGenerator random(seed);
    std::set<int> flipped;
    // Each byte is changed at most once, and the number of draws is limited: 300 for a count of 3.
    // Data with too few usable bytes thus ends in an empty result, not an endless loop.
    for (int tries = 0; int(flipped.size()) < count && tries < 100 * count; ++tries) {
        // Draws from start + 1 to end - 2, so that both neighbours checked below lie in the scan's
        // data.
        const int at = start + 1 + random.bounded(end - start - 2);
        const uchar byte = uchar(damaged[at]);
        // Neither a byte of 0xff (or the zero stuffed after it) nor one that would become 0xff: no marker is made.
        if (flipped.count(at) || byte == 0xff || uchar(damaged[at - 1]) == 0xff || uchar(damaged[at + 1]) == 0xff)
            continue;
        const uchar changed = uchar(byte ^ (1u << random.bounded(8)));
        if (changed == 0xff)
            continue;
        damaged[at] = char(changed);
        flipped.insert(at);
    }
    return int(flipped.size()) == count ? damaged : QByteArray();
}

QByteArray strayMarker(const QByteArray &jpeg, double fraction, uchar marker)
{
    int start = 0, end = 0;
    if (!scanData(jpeg, &start, &end))
        return QByteArray();
    // A fraction of 1 puts the marker right behind the data, before the marker that ends it.
    int at = start + int((end - start) * fraction);
    // Not inside a stuffed 0xff.
    while (at > start && uchar(jpeg[at - 1]) == 0xff)
        --at;
    QByteArray damaged = jpeg;
    damaged.insert(at, QByteArray("\xff", 1) + char(marker));
    return damaged;
}

QByteArray withoutRestartInterval(const QByteArray &jpeg)
{
    // Only segments ahead of the first scan are searched. Without a DRI among them the result is
    // empty.
    for (int at = 2; at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xff;) {
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        if (marker == 0xdd)
            return jpeg.left(at) + jpeg.mid(at + 2 + length);
        if (marker == 0xda)
            break;
        at += 2 + length;
    }
    return QByteArray();
}

QByteArray withRestartInterval(const QByteArray &jpeg, int interval)
{
    const int scan = jpeg.indexOf("\xff\xda");
    if (scan < 0)
        return QByteArray();
    // The length of 4 covers itself and the interval, high byte first: an interval of 300 is
    // written as 1, 44.
    const char segment[6] = {char(0xff), char(0xdd), 0, 4, char(interval >> 8), char(interval & 0xff)};
    QByteArray changed = jpeg;
    changed.insert(scan, QByteArray(segment, 6));
    return changed;
}


QByteArray changedByte(const QByteArray &jpeg, double fraction)
{
    // Measured over the whole file, so a place in the headers moves on to the first scan, and one
    // past a scan's data to the next scan.
    const int from = int(jpeg.size() * fraction);
    for (const auto &range : codedData(jpeg)) {
        for (int at = std::max(range.first + 1, from); at + 1 < range.second; ++at) {
            const uchar byte = uchar(jpeg[at]);
            // The XOR changes any byte, and only 0xa5 would turn into 0xff.
            const uchar changed = uchar(byte ^ 0x5a);
            if (byte == 0xff || changed == 0xff || uchar(jpeg[at - 1]) == 0xff || uchar(jpeg[at + 1]) == 0xff)
                continue;
            QByteArray damaged = jpeg;
            damaged[at] = char(changed);
            return damaged;
        }
    }
    return QByteArray();
}

QByteArray renumberedRestart(const QByteArray &jpeg, int which)
{
    // Counts across the scans, not anew in each.
    int seen = 0;
    for (const auto &range : codedData(jpeg)) {
        for (int at = range.first; at + 1 < range.second; ++at) {
            const uchar byte = uchar(jpeg[at + 1]);
            if (uchar(jpeg[at]) != 0xff || byte < 0xd0 || byte > 0xd7)
                continue;
            if (seen++ < which)
                continue;
            QByteArray damaged = jpeg;
            // The numbers run in a circle of eight: 0xd7 is followed by 0xd0.
            damaged[at + 1] = char(0xd0 + (byte - 0xd0 + 1) % 8);
            return damaged;
        }
    }
    return QByteArray();
}

QByteArray beforeEnd(const QByteArray &jpeg, const QByteArray &bytes)
{
    // The end marker has to be the file's last two bytes; a file with anything after it gives an
    // empty result.
    if (!jpeg.endsWith("\xff\xd9"))
        return QByteArray();
    QByteArray changed = jpeg;
    changed.insert(jpeg.size() - 2, bytes);
    return changed;
}

QByteArray extraneousBytes(const QByteArray &jpeg, int count)
{
    if (!jpeg.startsWith("\xff\xd8") || jpeg.size() < 6 || uchar(jpeg[2]) != 0xff)
        return QByteArray();
    // Start marker and segment marker take four bytes, and the length counts itself: a first
    // segment of length 16 ends at offset 20.
    const int after = 4 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5]));
    QByteArray changed = jpeg;
    changed.insert(after, QByteArray(count, '\0'));
    return changed;
}

} // namespace damaged_jpeg
