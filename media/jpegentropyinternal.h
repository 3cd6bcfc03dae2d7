#pragma once

// The parts of a JPEG's entropy-coded data that reading it back and coding it again share: its Huffman tables, the
// frame and scan a file describes, bit reading and writing, and one block read or written as libjpeg does.

#include "media/jpegentropy.h"

#include <QByteArray>
#include <QtEndian>

#include <array>
#include <cstring>
#include <vector>

namespace jpeg_entropy {
namespace detail {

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

// What the file's headers up to its scan describe; an invalid scan says why.
Parsed parse(const QByteArray &jpeg);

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

// One block as libjpeg reads it: its DC value the sum of the differences in an int, the block keeping its low 16
// bits. False for what libjpeg reads past in a way of its own (a code the tables lack, bits past the data's end, a
// category or run beyond what 8-bit samples code, a sum beyond an int), as the copy would not keep it.
bool readBlock(BitReader &reader, const HuffmanTable &dc, const HuffmanTable &ac, int *predictor, Block *block);
// Codes one block after `*predictor`, the DC value last written. A decoder keeps only the low 16 bits of the DC
// sum, so the difference is taken as they give it: a photo whose sum ran past 16 bits has values that differ
// little that way. False, part of the block written, when the tables have no code for the difference or a
// coefficient (8-bit samples need neither).
bool writeBlock(BitWriter &writer, const HuffmanTable &dc, const HuffmanTable &ac, qint16 *predictor, const Block &block);

} // namespace detail
} // namespace jpeg_entropy
