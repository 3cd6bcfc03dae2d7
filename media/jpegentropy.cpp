/*
 * Reads and writes the Huffman-coded coefficient blocks of a sequential 8-bit JPEG without
 * transforming them to pixels. parse() walks the segments up to the first scan and gathers the
 * Huffman tables, the restart interval and the MCU layout. readScan() returns just that layout,
 * while readBack() goes on into the scan data, decodes it block by block with readBlock() and
 * hands each decoded MCU to a visitor. writeBlock() is the counterpart of readBlock() for the same
 * tables. Blocks are in zigzag order throughout, and the DC predictors belong to the caller, who
 * keeps one per component and carries it from block to block.
 */
#include "media/jpegentropy.h"

#include "media/jpegentropyinternal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace jpeg_entropy {

using namespace detail;

namespace {

// An AC table's look-up of codes with their values (see HuffmanTable::coefficients), for a built table.
void buildCoefficients(HuffmanTable *table)
{
    // Entries left at length 0 tell readBlock() to take the slow path, so codes skipped below need
    // no mark of their own.
    table->coefficients.assign(size_t(1) << kFastAcBits, HuffmanTable::Coefficient());
    // Codes are numbered as in build(): consecutive within a length, doubled on going to the next.
    // build() must have accepted the table first, as its check that codes fit their lengths keeps
    // the indices below inside the table.
    int k = 0, code = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1) {
        for (int i = 0; i < table->bits[size_t(length)]; ++i, ++k, ++code) {
            const int symbol = table->values[size_t(k)], run = symbol >> 4, size = symbol & 15;
            // Sizes beyond what 8-bit samples code are read the slow way, which refuses them.
            if (length + size > kFastAcBits || size > 10)
                continue;
            // The bits left over after the code and its value can be anything, so the entry is
            // repeated for each of their 2^free combinations.
            const int free = kFastAcBits - length - size;
            for (int value = 0; value < (1 << size); ++value) {
                HuffmanTable::Coefficient entry;
                entry.length = quint8(length + size);
                if (size == 0) {
                    // A size of 0 with a run other than 15 ends the block, the same reading as the
                    // slow path in readBlock() gives it.
                    entry.run = run == 15 ? kZeroRun : kEndOfBlock;
                } else {
                    entry.run = quint8(run);
                    // The same mapping as extend(): with size 3, raw bits 0 to 3 become -7 to -4,
                    // and 4 to 7 stay as they are.
                    entry.value = qint16(value < (1 << (size - 1)) ? value - (1 << size) + 1 : value);
                }
                const int prefix = ((code << size) | value) << free;
                for (int rest = 0; rest < (1 << free); ++rest)
                    table->coefficients[size_t(prefix | rest)] = entry;
            }
        }
    }
}

// False for a table whose codes do not fit their lengths (libjpeg refuses one too).
bool build(HuffmanTable *table)
{
    // k counts symbols over all lengths and indexes values, so the bits must add up to no more
    // than 256; parse() checks that before calling.
    int k = 0, code = 0;
    table->fast.fill(0);
    table->size.fill(0);
    for (int length = 1; length <= 16; ++length) {
        table->valuePointer[length] = k;
        table->minCode[length] = code;
        // Three codes of length 1 fail here, as 0 + 3 > 2. Two pass, but then code is 4 at length
        // 2 and one more code of any greater length fails.
        if (code + table->bits[length] > (1 << length))
            return false;
        for (int i = 0; i < table->bits[length]; ++i, ++k, ++code) {
            const quint8 value = table->values[k];
            // For a symbol listed twice the later code is the one kept for writing; both still
            // decode.
            table->code[value] = quint16(code);
            table->size[value] = quint8(length);
            if (length <= 9) {
                // A code shorter than 9 bits fills every 9-bit index that begins with it: one of
                // length 7 takes 4 entries. Each holds the length above the low 8 bits and the
                // symbol in them; since lengths start at 1, an entry of 0 means no code this
                // short.
                const int shift = 9 - length;
                for (int fill = 0; fill < (1 << shift); ++fill)
                    table->fast[size_t((code << shift) | fill)] = quint16(length << 8 | value);
            }
        }
        // -1 lies below every code, so a length without codes can never match.
        table->maxCode[length] = table->bits[length] ? code - 1 : -1;
        code <<= 1;
    }
    // Greater than any 16-bit code, so a search upward through the lengths is bound to stop at 17.
    table->maxCode[17] = 0x7fffffff;
    table->count = k;
    return true;
}

// Does not check the range: the caller makes sure that at and at + 1 lie within the bytes.
int be16(const QByteArray &bytes, int at)
{
    return quint8(bytes[at]) << 8 | quint8(bytes[at + 1]);
}

// The size category of a coefficient: 5 and -5 both give 3. Zero is handled apart because
// __builtin_clz is undefined for it.
int bitLength(int value)
{
    const unsigned magnitude = unsigned(value < 0 ? -value : value);
    return magnitude ? 32 - __builtin_clz(magnitude) : 0;
}

// Turns the raw bits after a Huffman code into a signed value. A leading 0 bit means negative: 3
// bits holding 2 give 2 - 8 + 1 = -5, while 5 stays 5.
int extend(int bits, int length)
{
    return length && bits < (1 << (length - 1)) ? bits - (1 << length) + 1 : bits;
}

} // namespace

namespace detail {

// Stops at the first scan and accepts only one sequential 8-bit frame whose components all come in
// that scan, in the frame's order. On failure scan.valid is false and scan.error says why; the
// other fields may be partly filled and mean nothing.
Parsed parse(const QByteArray &jpeg)
{
    Parsed parsed;
    Scan &scan = parsed.scan;
    auto fail = [&](const char *why) {
        scan.valid = false;
        scan.error = QString::fromLatin1(why);
        return parsed;
    };
    if (!jpeg.startsWith("\xff\xd8"))
        return fail("Not a JPEG");
    std::vector<Component> frame;
    bool frameSeen = false;
    int at = 2;
    for (;;) {
        // Finds the next 0xff, then passes over any repeated ones, which the format allows as
        // fill, so that at ends on the marker code.
        while (at < jpeg.size() && quint8(jpeg[at]) != 0xff)
            ++at;
        while (at < jpeg.size() && quint8(jpeg[at]) == 0xff)
            ++at;
        if (at + 3 > jpeg.size())
            return fail("The JPEG ends before its scan");
        const int marker = quint8(jpeg[at]);
        const int length = be16(jpeg, at + 1);
        const int body = at + 3;
        // The length counts its own two bytes but not the marker code, hence the 1.
        const int end = at + 1 + length;
        if (length < 2 || end > jpeg.size())
            return fail("A segment reaches past the end of the JPEG");
        // Rebuilt with a single 0xff, so fill bytes before a marker leave no trace in scan.tables.
        const QByteArray whole = QByteArray("\xff", 1) + jpeg.mid(at, length + 1);
        at = end;
        switch (marker) {
        case 0xc0:
        case 0xc1: {
            // The length is tested before the precision byte is read; 8 is the least that covers
            // the fields up to the component count.
            if (frameSeen || length < 8 || quint8(jpeg[body]) != 8)
                return fail("Not one 8-bit frame");
            frameSeen = true;
            scan.height = be16(jpeg, body + 1);
            scan.width = be16(jpeg, body + 3);
            const int count = quint8(jpeg[body + 5]);
            if (count < 1 || count > 4)
                return fail("Not one to four components");
            if (length < 8 + 3 * count || scan.width <= 0 || scan.height <= 0)
                return fail("A damaged frame");
            for (int i = 0; i < count; ++i) {
                Component c;
                c.id = quint8(jpeg[body + 6 + 3 * i]);
                c.h = quint8(jpeg[body + 7 + 3 * i]) >> 4;
                c.v = quint8(jpeg[body + 7 + 3 * i]) & 15;
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4)
                    return fail("A damaged frame");
                frame.push_back(c);
            }
            scan.tables += whole;
            break;
        }
        case 0xc4: {
            for (int p = body; p < end;) {
                const int kind = quint8(jpeg[p]) >> 4, slot = quint8(jpeg[p]) & 15;
                if (kind > 1 || slot > 3 || p + 17 > end)
                    return fail("A damaged Huffman table");
                HuffmanTable &table = kind ? parsed.ac[size_t(slot)] : parsed.dc[size_t(slot)];
                // A slot may be defined again before the scan; starting afresh leaves nothing of
                // the earlier table behind.
                table = HuffmanTable();
                int count = 0;
                for (int n = 1; n <= 16; ++n)
                    count += table.bits[size_t(n)] = quint8(jpeg[p + n]);
                if (count > 256 || p + 17 + count > end)
                    return fail("A damaged Huffman table");
                for (int n = 0; n < count; ++n)
                    table.values[size_t(n)] = quint8(jpeg[p + 17 + n]);
                table.present = true;
                if (!build(&table))
                    return fail("A damaged Huffman table");
                // readBlock() indexes this look-up without a check, so every AC table that is
                // present must have it. DC tables are decoded without one.
                if (kind == 1)
                    buildCoefficients(&table);
                p += 17 + count;
            }
            scan.tables += whole;
            break;
        }
        case 0xdb:
            scan.tables += whole;
            break;
        case 0xdd:
            if (length != 4)
                return fail("A damaged restart interval");
            // Zero means no restarts. The segment is not added to scan.tables, as the interval is
            // kept separately.
            parsed.restartInterval = be16(jpeg, body);
            break;
        case 0xda: {
            if (!frameSeen)
                return fail("A scan before the frame");
            const int count = quint8(jpeg[body]);
            if (count != int(frame.size()) || length != 6 + 2 * count)
                return fail("Not one scan of every component");
            for (int i = 0; i < count; ++i) {
                const int id = quint8(jpeg[body + 1 + 2 * i]);
                // The search returns the first match, so two frame components with the same id are
                // refused too: the second is found at the first one's place.
                const auto found = std::find_if(frame.begin(), frame.end(), [id](const Component &c) { return c.id == id; });
                if (found == frame.end())
                    return fail("A scan of an unknown component");
                // The blocks of an MCU are numbered in the frame's order of components.
                if (found - frame.begin() != i)
                    return fail("A scan in another order than the frame");
                Component c = *found;
                c.dc = quint8(jpeg[body + 2 + 2 * i]) >> 4;
                c.ac = quint8(jpeg[body + 2 + 2 * i]) & 15;
                // The tables looked at are those defined so far, which are the ones in force for
                // this scan.
                if (c.dc > 3 || c.ac > 3 || !parsed.dc[size_t(c.dc)].present || !parsed.ac[size_t(c.ac)].present)
                    return fail("A scan without its Huffman tables");
                parsed.components.push_back(c);
            }
            scan.complete = std::all_of(parsed.components.begin(), parsed.components.end(), [&](const Component &c) {
                const HuffmanTable &dc = parsed.dc[size_t(c.dc)], &ac = parsed.ac[size_t(c.ac)];
                return codesEverySymbol(dc.bits.data(), dc.values.data(), true)
                    && codesEverySymbol(ac.bits.data(), ac.values.data(), false);
            });
            // A sequential scan covers coefficients 0 to 63 in one go, with no successive
            // approximation; other values belong to progressive coding.
            const int spectral = body + 1 + 2 * count;
            if (quint8(jpeg[spectral]) != 0 || quint8(jpeg[spectral + 1]) != 63 || quint8(jpeg[spectral + 2]) != 0)
                return fail("Not a sequential scan");
            scan.tables += whole;
            parsed.dataStart = end;
            int maxH = 1, maxV = 1;
            for (const Component &c : frame) {
                maxH = std::max(maxH, c.h);
                maxV = std::max(maxV, c.v);
            }
            scan.components = count;
            if (count == 1) {
                // Not interleaved: the component's blocks one by one, as many as its own samples need.
                const Component &c = parsed.components.front();
                // With a single component maxH equals c.h, so its sampling factors cancel out: a
                // width of 100 at h = 2 gives (200 + 1) / 2 = 100, hence 13 columns of blocks.
                const int width = (scan.width * c.h + maxH - 1) / maxH, height = (scan.height * c.v + maxV - 1) / maxV;
                scan.mcuColumns = (width + 7) / 8;
                scan.mcuRows = (height + 7) / 8;
                // Makes readBack() take one block per MCU, whatever sampling factors the frame
                // states.
                parsed.components.front().h = parsed.components.front().v = 1;
            } else {
                // Rounded up, as partly covered MCUs at the edges are coded in full: a width of
                // 1000 with maxH 2 gives 1015 / 16 = 63 columns.
                scan.mcuColumns = (scan.width + 8 * maxH - 1) / (8 * maxH);
                scan.mcuRows = (scan.height + 8 * maxV - 1) / (8 * maxV);
            }
            scan.blocksPerMcu = 0;
            for (const Component &c : parsed.components)
                scan.blocksPerMcu += c.h * c.v;
            // readBack() decodes into a fixed array of 10 blocks and relies on this limit.
            if (scan.blocksPerMcu > 10)
                return fail("Too many blocks in an MCU");
            scan.valid = true;
            return parsed;
        }
        case 0xd8:
        case 0xd9:
            return fail("The JPEG ends before its scan");
        default:
            // Of this range, 0xc4 is handled above, and 0xc8 and 0xcc do not start a frame.
            // Segments such as APPn and comments are passed over without entering scan.tables.
            if (marker >= 0xc2 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
                return fail("Not a baseline Huffman-coded JPEG");
            break;
        }
    }
}

// Fills block in zigzag order and moves the predictor on. After false, neither block nor predictor
// is to be used.
bool readBlock(BitReader &reader, const HuffmanTable &dc, const HuffmanTable &ac, int *predictor, Block *block)
{
    block->fill(0);
    const int s = reader.decode(dc);
    if (s > 11)
        return false;
    // The running sum is kept as an int and only its low 16 bits go into the block, which matches
    // the wrap-around in writeBlock().
    if (__builtin_add_overflow(*predictor, extend(reader.take(s), s), predictor))
        return false;
    (*block)[0] = qint16(quint16(unsigned(*predictor) & 0xffff));
    for (int k = 1; k < 64;) {
        // A code of up to 16 bits and its value of up to 15.
        reader.fill(31);
        // One look-up yields code and value together. Peeking consumes nothing, so when the entry
        // is empty the slow path below starts from the same bits.
        const HuffmanTable::Coefficient &fast = ac.coefficients[size_t(reader.peekFilled(kFastAcBits))];
        if (fast.length) {
            reader.skip(fast.length);
            if (fast.run == kEndOfBlock)
                break;
            if (fast.run == kZeroRun) {
                k += 16;
                continue;
            }
            k += fast.run;
            // Tested before the store, as a damaged run can point past the last coefficient.
            if (k > 63)
                return false;
            (*block)[size_t(k)] = fast.value;
            ++k;
            continue;
        }
        const int symbol = reader.decodeFilled(ac);
        const int run = symbol >> 4, size = symbol & 15;
        if (size == 0) {
            if (run != 15)
                break;
            k += 16;
            continue;
        }
        k += run;
        if (k > 63 || size > 10)
            return false;
        (*block)[size_t(k)] = qint16(extend(reader.takeFilled(size), size));
        ++k;
    }
    // Reader errors are asked for once per block rather than per symbol. The loop ends even on
    // damaged data, since each pass moves k forward or leaves.
    return !reader.bad() && !reader.ended();
}

// The tables need a code for each symbol the block calls for, as codes are looked up here without
// a check; codesEverySymbol() tests for that. After false, part of the block may already be
// written and the predictor moved, so the output has to be dropped.
bool writeBlock(BitWriter &writer, const HuffmanTable &dc, const HuffmanTable &ac, qint16 *predictor, const Block &block)
{
    // Taken modulo 2^16: from a predictor of 32767 to a DC of -32768 the difference is 1, and
    // readBlock() arrives at the same 16 bits.
    const int difference = qint16(quint16(unsigned(block[0] - *predictor) & 0xffff));
    int s = bitLength(difference);
    if (s > 11)
        return false;
    *predictor = block[0];
    writer.put(dc.code[size_t(s)], dc.size[size_t(s)]);
    // The reverse of extend(): -5 has size 3 and goes out as -6, whose low three bits are 010,
    // which reads back as -5.
    writer.put(quint32(difference < 0 ? difference - 1 : difference), s);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = block[size_t(k)];
        if (value == 0) {
            ++run;
            continue;
        }
        // Runs over 15 are split only once a non-zero coefficient follows: 35 zeros before a 1
        // become two 0xf0 codes and the symbol 0x31.
        while (run > 15) {
            writer.put(ac.code[0xf0], ac.size[0xf0]);
            run -= 16;
        }
        s = bitLength(value);
        if (s > 10)
            return false;
        const int symbol = run << 4 | s;
        writer.put(ac.code[size_t(symbol)], ac.size[size_t(symbol)]);
        writer.put(quint32(value < 0 ? value - 1 : value), s);
        run = 0;
    }
    // Trailing zeros shrink to one end-of-block code. When coefficient 63 is non-zero none is
    // written, and readBlock() stops by itself at 64.
    if (run > 0)
        writer.put(ac.code[0x00], ac.size[0x00]);
    return true;
}

} // namespace detail

// Tells whether a table can code whatever writeBlock() accepts: DC sizes 0 to 11, or for AC the
// end of block, the run of 16 zeros and each of the 16 runs with sizes 1 to 10. bits is indexed by
// code length from 1 to 16.
bool codesEverySymbol(const quint8 *bits, const quint8 *values, bool dc)
{
    int count = 0;
    for (int length = 1; length <= 16; ++length)
        count += bits[length];
    std::array<bool, 256> has{};
    for (int i = 0; i < std::min(count, 256); ++i)
        has[values[i]] = true;
    if (dc)
        return std::all_of(has.begin(), has.begin() + 12, [](bool h) { return h; });
    if (!has[0x00] || !has[0xf0])
        return false;
    for (int run = 0; run < 16; ++run) {
        for (int size = 1; size <= 10; ++size) {
            if (!has[size_t(run << 4 | size)])
                return false;
        }
    }
    return true;
}

Block zigzag(const qint16 *natural)
{
    static constexpr quint8 kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    // Position k of the scan order takes the coefficient at kNatural[k]: position 2 is natural
    // index 8, the start of the second row.
    Block block;
    for (int k = 0; k < 64; ++k)
        block[size_t(k)] = natural[kNatural[k]];
    return block;
}

void Digest::add(const Block &block)
{
    // Four coefficients at a time, each word mixed in and spread over the whole value.
    for (size_t k = 0; k < block.size(); k += 4) {
        quint64 word = 0;
        // The bytes are taken in the machine's own order, so digests compare only between machines
        // of the same endianness.
        std::memcpy(&word, block.data() + k, sizeof word);
        // The order of the words and blocks counts. The product carries only towards higher bits,
        // so the shift below brings those back down to the low ones.
        m_value = (m_value ^ word) * 0x100000001b3ull;
        m_value ^= m_value >> 29;
    }
}

Scan readScan(const QByteArray &jpeg)
{
    return parse(jpeg).scan;
}

ReadBack readBack(const QByteArray &jpeg, const Visit &visit)
{
    ReadBack result;
    const Parsed parsed = parse(jpeg);
    if (!parsed.scan.valid) {
        result.error = parsed.scan.error;
        return result;
    }
    const Scan &scan = parsed.scan;
    BitReader reader(jpeg, parsed.dataStart);
    std::array<int, 4> predictors{};
    std::array<Block, 10> blocks;
    const int mcus = scan.mcuColumns * scan.mcuRows;
    for (int mcu = 0; mcu < mcus; ++mcu) {
        if (parsed.restartInterval > 0 && mcu > 0 && mcu % parsed.restartInterval == 0) {
            // Restart markers are numbered 0 to 7 in turn: with an interval of 4, MCU 4 expects
            // number 0 and MCU 36 again 0, from (9 - 1) & 7.
            if (!reader.restart((mcu / parsed.restartInterval - 1) & 7)) {
                result.error = QStringLiteral("A restart marker is missing before MCU %1").arg(mcu);
                return result;
            }
            // DC prediction starts from zero after each restart; carrying the old values over
            // would shift all the DC values that follow.
            predictors.fill(0);
        }
        int index = 0;
        for (size_t ci = 0; ci < parsed.components.size(); ++ci) {
            const Component &c = parsed.components[ci];
            for (int n = 0; n < c.h * c.v; ++n, ++index) {
                if (!readBlock(reader, parsed.dc[size_t(c.dc)], parsed.ac[size_t(c.ac)], &predictors[ci],
                               &blocks[size_t(index)])) {
                    result.error = QStringLiteral("The data is damaged at MCU %1 of %2").arg(mcu).arg(mcus);
                    return result;
                }
            }
        }
        // The blocks are overwritten by the next MCU, so a visitor has to copy what it keeps.
        // Damage further on is found only after these calls, so what was gathered counts only if
        // the result is clean.
        if (visit)
            visit(mcu, blocks.data(), scan.blocksPerMcu);
    }
    if (!reader.position(&result.endByte, &result.endBit)) {
        result.error = QStringLiteral("The data ends inside its last MCU");
        return result;
    }
    // Set only after every MCU has decoded and the end position is known; each earlier return
    // leaves an error text instead.
    result.clean = true;
    return result;
}

} // namespace jpeg_entropy
