#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

// A baseline JPEG coded again block by block at the level of its entropy-coded data, one MCU at a time: no
// picture and no whole-image coefficient arrays, so a copy that keeps nearly every block of a large photo costs
// one pass over its bytes. Only what libjpeg's own transcoding would also keep: one interleaved scan (or one grey
// component) of 8-bit Huffman-coded blocks whose tables hold a code for every symbol. Reentrant; any thread.
namespace jpeg_entropy {

// The coefficients of one block in zigzag order, quantised, as the file codes them.
using Block = std::array<qint16, 64>;
// A block given row by row (as libjpeg's coefficient arrays hold it), in zigzag order.
Block zigzag(const qint16 *natural);

// Whether a Huffman table (its count of codes of each length, bits[1] to bits[16], and its symbols) has a code
// for every symbol 8-bit samples make: DC categories 0 to 11; an AC end of block, a run of sixteen zeros and
// each run of 0 to 15 zeros before a value of 1 to 10 bits. The standard tables most cameras write do.
bool codesEverySymbol(const quint8 *bits, const quint8 *values, bool dc);

// What a JPEG's scan is made of; valid when recode() can take it.
struct Scan {
    bool valid = false;
    QString error;
    int width = 0, height = 0;
    int components = 0;
    int mcuColumns = 0, mcuRows = 0;
    int blocksPerMcu = 0;
    // Where its frame, tables and scan header lie in the file, copied as they are to the copy.
    QByteArray tables;
};
Scan readScan(const QByteArray &jpeg);

// The blocks to code in place of MCU `mcu`'s (MCUs row by row; the blocks in the file's order within the MCU:
// component by component, row by row); null keeps the original's.
using Replace = std::function<const Block *(int mcu)>;

// The JPEG again: SOI, `head` (the segments the copy starts with, such as its JFIF), the original's frame,
// tables and scan header, and its blocks coded again with its own tables, `replace` taking the place of some.
// Restart markers are not written. False, with the reason, when the data cannot be read.
bool recode(const QByteArray &jpeg, const Scan &scan, const QByteArray &head, const Replace &replace,
            QByteArray *out, QString *error);

} // namespace jpeg_entropy
