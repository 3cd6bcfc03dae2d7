#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

// A baseline JPEG coded again block by block at the level of its entropy-coded data, one MCU at a time: no
// picture and no whole-image coefficient arrays, so a copy that keeps nearly every block of a large photo costs
// one pass over its bytes. Only what libjpeg's own transcoding would also keep: one interleaved scan (or one grey
// component) of 8-bit Huffman-coded blocks whose tables hold a code for every symbol. The blocks are read as
// libjpeg reads them; data libjpeg would read otherwise than it is coded (a code the tables lack, a marker or the
// end of the data before the last block, a restart marker out of its place) is damage, and no copy is made of it.
// Reentrant; any thread.
namespace jpeg_entropy {

// The coefficients of one block in zigzag order, quantised, as the file codes them.
using Block = std::array<qint16, 64>;
// A block given row by row (as libjpeg's coefficient arrays hold it), in zigzag order.
Block zigzag(const qint16 *natural);

// Whether a Huffman table (its count of codes of each length, bits[1] to bits[16], and its symbols) has a code
// for every symbol 8-bit samples make: DC categories 0 to 11; an AC end of block, a run of sixteen zeros and
// each run of 0 to 15 zeros before a value of 1 to 10 bits. The standard tables most cameras write do.
bool codesEverySymbol(const quint8 *bits, const quint8 *values, bool dc);

// A digest of blocks in the order they are given: two series of blocks with the same digest hold the same
// coefficients, as far as a copy that checks itself needs to know.
class Digest
{
public:
    void add(const Block &block);
    quint64 value() const { return m_value; }

private:
    quint64 m_value = 0x9e3779b97f4a7c15ull;
};

// What a JPEG's scan is made of; valid when it is one sequential Huffman-coded scan of every component, 8 bits a
// sample (readBack() reads it then; recode() also needs tables that code every symbol).
struct Scan {
    bool valid = false;
    QString error;
    int width = 0, height = 0;
    int components = 0;
    // A scan of one component codes its blocks one by one, whatever its sampling factors: an MCU is one block.
    int mcuColumns = 0, mcuRows = 0;
    int blocksPerMcu = 0;
    // Its tables code every symbol of 8-bit samples: recode() can take it.
    bool complete = false;
    // Where its frame, tables and scan header lie in the file, copied as they are to the copy.
    QByteArray tables;
};
Scan readScan(const QByteArray &jpeg);

// The blocks to code in place of MCU `mcu`'s (MCUs row by row; the blocks in the file's order within the MCU:
// component by component, row by row); null keeps the original's.
using Replace = std::function<const Block *(int mcu)>;

// The JPEG again: SOI, `head` (the segments the copy starts with, such as its JFIF), the original's frame,
// tables and scan header, and its blocks coded again with its own tables, `replace` taking the place of some.
// The original's restart markers are kept: a restart interval none of whose MCUs is replaced is copied as it
// stands. The copy's data is read back before it is given: false, with the reason and
// nothing in `out`, when the original's data is damaged, a block cannot be coded with its tables (a DC difference
// or a coefficient beyond what they code), the copy does not read back as the blocks it was to hold, or the
// original holds data after its frame's last MCU, more than a few fill bytes (libjpeg passes over it: the copy,
// ending with the frame, would lose it).
bool recode(const QByteArray &jpeg, const Scan &scan, const QByteArray &head, const Replace &replace,
            QByteArray *out, QString *error);

// The `count` blocks of one MCU as read, in the file's order (component by component, row by row).
using Visit = std::function<void(int mcu, const Block *blocks, int count)>;

// How a scan read back.
struct ReadBack {
    // Every MCU was read from the data as libjpeg reads it, nothing of it damaged.
    bool clean = false;
    QString error;
    // Where the data read ends: the byte holding the first bit not read (a stuffed 0xff counts where it stands)
    // and the bits of that byte that were read.
    int endByte = 0, endBit = 0;
};

// Entropy decodes the JPEG's scan (nothing else of it), handing each MCU's blocks to `visit` when it is given.
ReadBack readBack(const QByteArray &jpeg, const Visit &visit = Visit());

} // namespace jpeg_entropy
