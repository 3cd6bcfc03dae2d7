#include "media/jpegentropy.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace jpeg_entropy {

namespace {

struct HuffmanTable {
    bool present = false;
    std::array<quint8, 17> bits{}; // bits[n]: how many codes of n bits
    std::array<quint8, 256> values{};
    int count = 0;
    // Decoding (the standard's MAXCODE, VALPTR, MINCODE), with a look-up of the codes of up to 9 bits.
    std::array<int, 18> maxCode{};
    std::array<int, 17> valuePointer{};
    std::array<int, 17> minCode{};
    std::array<quint16, 512> fast{}; // length << 8 | value, 0 when the code is longer
    // For an AC table, each code with its value after it when both lie within the next kFastAcBits bits.
    struct Coefficient {
        qint16 value = 0;
        quint8 run = 0;    // zeros before the value; kZeroRun for sixteen zeros, kEndOfBlock for the end of the block
        quint8 length = 0; // the bits of code and value; 0 when they do not lie within kFastAcBits
    };
    std::vector<Coefficient> coefficients;
    // Encoding.
    std::array<quint16, 256> code{};
    std::array<quint8, 256> size{};
};

constexpr int kFastAcBits = 10;
constexpr quint8 kZeroRun = 16;
constexpr quint8 kEndOfBlock = 255;

// An AC table's look-up of codes with their values (see HuffmanTable::coefficients), for a built table.
void buildCoefficients(HuffmanTable *table)
{
    table->coefficients.assign(size_t(1) << kFastAcBits, HuffmanTable::Coefficient());
    int k = 0, code = 0;
    for (int length = 1; length <= 16; ++length, code <<= 1) {
        for (int i = 0; i < table->bits[size_t(length)]; ++i, ++k, ++code) {
            const int symbol = table->values[size_t(k)], run = symbol >> 4, size = symbol & 15;
            // Sizes beyond what 8-bit samples code are read the slow way, which refuses them.
            if (length + size > kFastAcBits || size > 10)
                continue;
            const int free = kFastAcBits - length - size;
            for (int value = 0; value < (1 << size); ++value) {
                HuffmanTable::Coefficient entry;
                entry.length = quint8(length + size);
                if (size == 0) {
                    entry.run = run == 15 ? kZeroRun : kEndOfBlock;
                } else {
                    entry.run = quint8(run);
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
    int k = 0, code = 0;
    table->fast.fill(0);
    table->size.fill(0);
    for (int length = 1; length <= 16; ++length) {
        table->valuePointer[length] = k;
        table->minCode[length] = code;
        if (code + table->bits[length] > (1 << length))
            return false;
        for (int i = 0; i < table->bits[length]; ++i, ++k, ++code) {
            const quint8 value = table->values[k];
            table->code[value] = quint16(code);
            table->size[value] = quint8(length);
            if (length <= 9) {
                const int shift = 9 - length;
                for (int fill = 0; fill < (1 << shift); ++fill)
                    table->fast[size_t((code << shift) | fill)] = quint16(length << 8 | value);
            }
        }
        table->maxCode[length] = table->bits[length] ? code - 1 : -1;
        code <<= 1;
    }
    table->maxCode[17] = 0x7fffffff;
    table->count = k;
    return true;
}

struct Component {
    int id = 0, h = 1, v = 1;
    int dc = 0, ac = 0;
};

struct Parsed {
    Scan scan;
    std::vector<Component> components; // in scan order; h and v 1 for a scan of one component
    std::array<HuffmanTable, 4> dc, ac;
    int restartInterval = 0;
    int dataStart = 0;
};

int be16(const QByteArray &bytes, int at)
{
    return quint8(bytes[at]) << 8 | quint8(bytes[at + 1]);
}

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
        while (at < jpeg.size() && quint8(jpeg[at]) != 0xff)
            ++at;
        while (at < jpeg.size() && quint8(jpeg[at]) == 0xff)
            ++at;
        if (at + 3 > jpeg.size())
            return fail("The JPEG ends before its scan");
        const int marker = quint8(jpeg[at]);
        const int length = be16(jpeg, at + 1);
        const int body = at + 3;
        const int end = at + 1 + length;
        if (length < 2 || end > jpeg.size())
            return fail("A segment reaches past the end of the JPEG");
        const QByteArray whole = QByteArray("\xff", 1) + jpeg.mid(at, length + 1);
        at = end;
        switch (marker) {
        case 0xc0:
        case 0xc1: {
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
                const auto found = std::find_if(frame.begin(), frame.end(), [id](const Component &c) { return c.id == id; });
                if (found == frame.end())
                    return fail("A scan of an unknown component");
                // The blocks of an MCU are numbered in the frame's order of components.
                if (found - frame.begin() != i)
                    return fail("A scan in another order than the frame");
                Component c = *found;
                c.dc = quint8(jpeg[body + 2 + 2 * i]) >> 4;
                c.ac = quint8(jpeg[body + 2 + 2 * i]) & 15;
                if (c.dc > 3 || c.ac > 3 || !parsed.dc[size_t(c.dc)].present || !parsed.ac[size_t(c.ac)].present)
                    return fail("A scan without its Huffman tables");
                parsed.components.push_back(c);
            }
            scan.complete = std::all_of(parsed.components.begin(), parsed.components.end(), [&](const Component &c) {
                const HuffmanTable &dc = parsed.dc[size_t(c.dc)], &ac = parsed.ac[size_t(c.ac)];
                return codesEverySymbol(dc.bits.data(), dc.values.data(), true)
                    && codesEverySymbol(ac.bits.data(), ac.values.data(), false);
            });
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
                const int width = (scan.width * c.h + maxH - 1) / maxH, height = (scan.height * c.v + maxV - 1) / maxV;
                scan.mcuColumns = (width + 7) / 8;
                scan.mcuRows = (height + 7) / 8;
                parsed.components.front().h = parsed.components.front().v = 1;
            } else {
                scan.mcuColumns = (scan.width + 8 * maxH - 1) / (8 * maxH);
                scan.mcuRows = (scan.height + 8 * maxV - 1) / (8 * maxV);
            }
            scan.blocksPerMcu = 0;
            for (const Component &c : parsed.components)
                scan.blocksPerMcu += c.h * c.v;
            if (scan.blocksPerMcu > 10)
                return fail("Too many blocks in an MCU");
            scan.valid = true;
            return parsed;
        }
        case 0xd8:
        case 0xd9:
            return fail("The JPEG ends before its scan");
        default:
            if (marker >= 0xc2 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
                return fail("Not a baseline Huffman-coded JPEG");
            break;
        }
    }
}

class BitReader
{
public:
    BitReader(const QByteArray &bytes, int from)
        : m_data(reinterpret_cast<const quint8 *>(bytes.constData()))
        , m_size(bytes.size())
        , m_at(from)
    {
    }

    // At least `count` (up to 32) bits in the buffer; past a marker or the end, zero bits. The buffer is filled
    // as far as it goes, so that a block's codes and values are mostly taken without coming back here.
    void fill(int count)
    {
        if (m_bits >= count)
            return;
        while (m_bits <= 56) {
            quint32 byte = 0;
            int at = -1;
            if (!m_marker && m_at < m_size) {
                byte = m_data[m_at];
                if (byte != 0xff) {
                    at = m_at++;
                } else if (m_at + 1 < m_size && m_data[m_at + 1] == 0) {
                    at = m_at;
                    m_at += 2;
                } else {
                    byte = 0;
                }
            }
            if (at < 0) {
                m_marker = true;
                m_padding += 8;
            }
            m_fetched[m_count++ & 7] = at;
            m_buffer = m_buffer << 8 | byte;
            m_bits += 8;
        }
    }

    // `count` bits from a buffer filled for them.
    int peekFilled(int count) const { return int((m_buffer >> (m_bits - count)) & ((1u << count) - 1)); }

    int peek(int count)
    {
        fill(count);
        return peekFilled(count);
    }

    void skip(int count)
    {
        m_bits -= count;
        // Bits that the data does not hold were taken: libjpeg warns of the data's premature end here, and
        // leaves the rest of the segment grey.
        if (m_bits < m_padding) {
            m_ended = true;
            m_padding = m_bits;
        }
    }

    int take(int count)
    {
        if (count == 0)
            return 0;
        const int value = peek(count);
        skip(count);
        return value;
    }

    // The same from a buffer filled for them.
    int takeFilled(int count)
    {
        if (count == 0)
            return 0;
        const int value = peekFilled(count);
        skip(count);
        return value;
    }

    int decode(const HuffmanTable &table)
    {
        fill(16);
        return decodeFilled(table);
    }

    // A symbol from a buffer filled with at least 16 bits.
    int decodeFilled(const HuffmanTable &table)
    {
        const int look = peekFilled(16);
        const quint16 fast = table.fast[size_t(look >> 7)];
        if (fast) {
            skip(fast >> 8);
            return fast & 0xff;
        }
        int length = 10;
        int code = look >> 6;
        while (length < 16 && code > table.maxCode[size_t(length)]) {
            ++length;
            code = look >> (16 - length);
        }
        if (code > table.maxCode[size_t(length)]) {
            m_bad = true;
            return 0;
        }
        skip(length);
        return table.values[size_t(table.valuePointer[size_t(length)] + code - table.minCode[size_t(length)])];
    }

    // At the end of a restart interval: the bits left in the last byte are dropped, and the data must go on with
    // restart marker `number` (0 to 7), as libjpeg expects it. Data before it, or another marker, is damage
    // libjpeg reads past in its own way.
    bool restart(int number)
    {
        if (m_ended || m_bits - m_padding >= 8)
            return false;
        m_bits = m_padding = 0;
        m_buffer = 0;
        int at = m_at;
        if (at >= m_size || m_data[at] != 0xff)
            return false;
        while (at + 1 < m_size && m_data[at + 1] == 0xff)
            ++at; // fill bytes before the marker
        if (at + 1 >= m_size || m_data[at + 1] != 0xd0 + number)
            return false;
        m_at = at + 2;
        m_marker = false;
        return true;
    }

    // Reading starts again at byte `at`, the data before it passed over unread (after a restart marker).
    void resumeAt(int at)
    {
        m_at = at;
        m_buffer = 0;
        m_bits = m_padding = 0;
        m_count = 0;
        m_marker = false;
    }

    // Where the next bit to read lies: the index of its byte in the file (a stuffed 0xff counts where it
    // stands) and how many of that byte's bits were read already. Once the data read so far ends, the marker or
    // the end of the file after it.
    bool position(int *byte, int *bit) const
    {
        if (m_ended)
            return false;
        const int unread = m_bits - m_padding;
        if (unread <= 0) {
            *byte = m_at;
            *bit = 0;
            return true;
        }
        const int bytes = (unread + 7) / 8 + m_padding / 8;
        if (bytes > 8 || bytes > m_count)
            return false;
        const int at = m_fetched[(m_count - bytes) & 7];
        if (at < 0)
            return false;
        *byte = at;
        *bit = (8 - unread % 8) % 8;
        return true;
    }

    // A code no table has.
    bool bad() const { return m_bad; }
    // Bits past the data's end were taken (libjpeg reads them as zeros, and the blocks after them as empty).
    bool ended() const { return m_ended; }

private:
    const quint8 *m_data;
    int m_size;
    int m_at;
    quint64 m_buffer = 0;
    int m_bits = 0;
    // How many of the bits in the buffer, the last ones, are zeros past a marker or the end of the file.
    int m_padding = 0;
    // Where the last eight bytes taken into the buffer stand in the file (-1 for the zeros past a marker).
    std::array<int, 8> m_fetched{};
    int m_count = 0;
    bool m_marker = false;
    bool m_bad = false;
    bool m_ended = false;
};

class BitWriter
{
public:
    explicit BitWriter(QByteArray *out)
        : m_out(out)
    {
    }

    ~BitWriter() { flushBytes(); }

    void put(quint32 value, int count)
    {
        m_buffer = m_buffer << count | (value & ((quint64(1) << count) - 1));
        m_bits += count;
        if (m_bits >= 32)
            drain();
    }

    bool aligned() const { return m_bits % 8 == 0; }

    // Every whole byte put so far in the output: the bits of the byte not yet full, which come next.
    int flushWhole()
    {
        drain();
        flushBytes();
        return m_bits;
    }

    // Bytes as they are, stuffing included, at a byte boundary.
    void putRaw(const char *bytes, int count)
    {
        drain();
        flushBytes();
        m_out->append(bytes, count);
    }

    // Entropy-coded bytes of another scan, stuffing included, after the bits put so far, which need not end a
    // byte: the stuffed zeros are dropped and stuffed again where the shifted bytes need them. Eight bytes at a
    // time where none of them is 0xff before or after the shift.
    void putShifted(const quint8 *data, int count)
    {
        drain();
        int at = 0;
        while (at < count) {
            if (m_pendingCount > int(sizeof m_pending) - 32)
                flushBytes();
            if (at + 8 <= count) {
                quint64 word;
                std::memcpy(&word, data + at, 8);
                word = qFromBigEndian(word);
                if (!holdsFf(word)) {
                    // drain() leaves fewer than 8 bits, the older bits above them still in the buffer.
                    const int r = m_bits;
                    const quint64 kept = r ? (m_buffer & ((quint64(1) << r) - 1)) << (64 - r) : 0;
                    const quint64 out = kept | (r ? word >> r : word);
                    if (holdsFf(out)) {
                        for (int k = 7; k >= 0; --k) {
                            const char byte = char(out >> (8 * k));
                            m_pending[m_pendingCount++] = byte;
                            if (byte == char(0xff))
                                m_pending[m_pendingCount++] = '\0';
                        }
                    } else {
                        const quint64 bytes = qToBigEndian(out);
                        std::memcpy(m_pending + m_pendingCount, &bytes, 8);
                        m_pendingCount += 8;
                    }
                    m_buffer = word;
                    at += 8;
                    continue;
                }
            }
            const quint8 byte = data[at];
            put(byte, 8);
            drain();
            at += byte == 0xff ? 2 : 1;
        }
    }

    // The last byte filled with one bits.
    void finish()
    {
        if (m_bits % 8)
            put((1u << (8 - m_bits % 8)) - 1, 8 - m_bits % 8);
        drain();
        flushBytes();
    }

private:
    // Whether one of the word's eight bytes is 0xff.
    static bool holdsFf(quint64 word)
    {
        const quint64 inverted = ~word;
        return ((inverted - 0x0101010101010101ull) & word & 0x8080808080808080ull) != 0;
    }

    void drain()
    {
        while (m_bits >= 8) {
            const quint8 byte = quint8(m_buffer >> (m_bits - 8));
            m_bits -= 8;
            m_pending[m_pendingCount++] = char(byte);
            if (byte == 0xff)
                m_pending[m_pendingCount++] = '\0';
            if (m_pendingCount > int(sizeof m_pending) - 2)
                flushBytes();
        }
    }

    void flushBytes()
    {
        if (m_pendingCount)
            m_out->append(m_pending, m_pendingCount);
        m_pendingCount = 0;
    }

    QByteArray *m_out;
    quint64 m_buffer = 0;
    int m_bits = 0;
    char m_pending[4096];
    int m_pendingCount = 0;
};

int bitLength(int value)
{
    const unsigned magnitude = unsigned(value < 0 ? -value : value);
    return magnitude ? 32 - __builtin_clz(magnitude) : 0;
}

int extend(int bits, int length)
{
    return length && bits < (1 << (length - 1)) ? bits - (1 << length) + 1 : bits;
}

// One block as libjpeg reads it: its DC value the sum of the differences in an int, the block keeping its low 16
// bits. False for what libjpeg reads past in a way of its own (a code the tables lack, bits past the data's end, a
// category or run beyond what 8-bit samples code, a sum beyond an int), as the copy would not keep it.
bool readBlock(BitReader &reader, const HuffmanTable &dc, const HuffmanTable &ac, int *predictor, Block *block)
{
    block->fill(0);
    const int s = reader.decode(dc);
    if (s > 11)
        return false;
    if (__builtin_add_overflow(*predictor, extend(reader.take(s), s), predictor))
        return false;
    (*block)[0] = qint16(quint16(unsigned(*predictor) & 0xffff));
    for (int k = 1; k < 64;) {
        // A code of up to 16 bits and its value of up to 15.
        reader.fill(31);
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
    return !reader.bad() && !reader.ended();
}

// Codes one block after `*predictor`, the DC value last written. A decoder keeps only the low 16 bits of the DC
// sum, so the difference is taken as they give it: a photo whose sum ran past 16 bits has values that differ
// little that way. False, part of the block written, when the tables have no code for the difference or a
// coefficient (8-bit samples need neither).
bool writeBlock(BitWriter &writer, const HuffmanTable &dc, const HuffmanTable &ac, qint16 *predictor, const Block &block)
{
    const int difference = qint16(quint16(unsigned(block[0] - *predictor) & 0xffff));
    int s = bitLength(difference);
    if (s > 11)
        return false;
    *predictor = block[0];
    writer.put(dc.code[size_t(s)], dc.size[size_t(s)]);
    writer.put(quint32(difference < 0 ? difference - 1 : difference), s);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = block[size_t(k)];
        if (value == 0) {
            ++run;
            continue;
        }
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
    if (run > 0)
        writer.put(ac.code[0x00], ac.size[0x00]);
    return true;
}

} // namespace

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
        std::memcpy(&word, block.data() + k, sizeof word);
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
            if (!reader.restart((mcu / parsed.restartInterval - 1) & 7)) {
                result.error = QStringLiteral("A restart marker is missing before MCU %1").arg(mcu);
                return result;
            }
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
        if (visit)
            visit(mcu, blocks.data(), scan.blocksPerMcu);
    }
    if (!reader.position(&result.endByte, &result.endBit)) {
        result.error = QStringLiteral("The data ends inside its last MCU");
        return result;
    }
    result.clean = true;
    return result;
}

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
