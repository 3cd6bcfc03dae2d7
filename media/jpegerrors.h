#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <QString>
#include <QtGlobal>

class QIODevice;

extern "C" {
#include <jpeglib.h>
}

// libjpeg reports a fatal error by calling back, and the caller must not return into it: the error manager
// keeps the message and jumps back to the setjmp of whoever runs libjpeg. Warnings are never printed; a
// cut-off file, and picture data libjpeg left unread, are noted. Shared by the decoder and the coder.
namespace jpeg_errors {

// Bytes a scan's data may end with, before the marker after it, that hold no picture: fill bytes (0x00 or
// 0xff), of which some cameras write one to a few to round their data off. libjpeg's own read-ahead takes up to
// eight of them unseen. More than this, or any other byte, is coded data the decoder left unread.
constexpr int kMostPaddingBytes = 16;

// Whether the `count` bytes at `bytes` are no more than such padding.
bool isPadding(const unsigned char *bytes, long count);

// What decoding a JPEG's frame may cost, judged once its header is read (jpeg_read_header()) and before libjpeg
// allocates anything of the size the frame declares: a size a file declares is no promise of what it holds.
// Three bounds, all counted before the decode:
// - The data: a scan that first codes a component's DC values spends at least a few bits on each of its blocks
//   in Huffman coding (kLeastBitsPerSequentialBlock, kLeastBitsPerDcFirstBlock), counted on the bytes of the
//   scans' coded data alone (not the headers, not what lies after the end marker). A frame of more blocks than
//   that data can code, or a component no scan codes, is damaged (or cut off before most of its data).
// - The memory: the whole-frame buffers libjpeg keeps for a frame of several scans (the coefficients of every
//   block, progressive or not) stay within kMostFrameBytes.
// - The work: the blocks the scans make the entropy decoder go through, summed over the scans, stay within
//   kFreeBlockPasses and kBlockPassesPerHuffmanByte for each byte of Huffman-coded data, or within
//   kMostArithmeticBlockPasses for arithmetic-coded data.
// A frame past the memory or the work bound is too large.
constexpr qint64 kMostFrameBytes = qint64(1) << 30;
// A block in a Huffman-coded sequential scan codes its DC difference (a code of at least one bit) and ends its AC
// values (an end-of-block code of at least one bit, or codes for the values themselves): at least two bits, as
// a flat picture coded with optimised tables spends exactly.
constexpr int kLeastBitsPerSequentialBlock = 2;
// A block in the progressive scan that first codes its DC value: the DC difference's code, at least one bit.
// The later scans of a progressive frame (AC bands, refinements) can run an end-of-band over 32,767 blocks in
// fifteen bits, and bound nothing of the frame's size.
constexpr int kLeastBitsPerDcFirstBlock = 1;
// Arithmetic coding bounds no block count by its data. At its most skewed state (Qe = 0x0001 of an interval kept
// between 0x8000 and 0x10000) a decision costs as little as 1/32,768 of a bit, so a bit would code up to 32,768
// decisions, yet not even that holds of a sound file: a flat picture's decisions come out as zero bits, and the
// coder drops the zero bytes its data ends with, which the decoder reads back as zeros. cjpeg -arithmetic codes a
// flat 16,384 x 16,384 grey picture in three bytes of scan data. Arithmetic-coded frames are bounded by memory and
// by work alone; a component that no scan codes is damaged in every coding.
//
// Blocks a Huffman-coded frame may make the entropy decoder go through whatever its data, summed over its scans
// (a scan goes through every block of its components, also when its data ran out and it decodes nothing more):
// as many as the blocks of kMostFrameBytes of coefficients. Data read past its end costs libjpeg's Huffman decoder
// next to nothing a block.
constexpr qint64 kFreeBlockPasses = kMostFrameBytes / 128;
// Beyond that, Huffman-coded data pays for its passes: a sound sequential file goes through at most four blocks
// for each byte of its data (kLeastBitsPerSequentialBlock), a flat progressive one as cjpeg codes it (1 bit a block
// in its DC scans, about 7 passes over each block) about 28.
constexpr int kBlockPassesPerHuffmanByte = 32;
// Blocks an arithmetic-coded frame may make the decoder go through, all it may cost: data read past its end decodes
// from zeros, a decision at a time, as many blocks as the frame declares, and when the few blocks coded before
// left the coder's statistics busy that takes up to about 3 to 6 microseconds a block (a 64 x 48 noise picture
// coded 4:4:4 at quality 100, its frame made 9,456 pixels square: 4.2 million blocks in 24 s on a busy machine).
// At this bound a file of a few hundred bytes still costs a decode some seconds. A real arithmetic-coded photo
// takes about one pass a block sequential and five progressive: a 48 MP 4:2:0 sequential one 1.1 million, a 12 MP
// progressive one 1.5 million; a flat 11,584 x 11,584 grey picture 2.1 million. Arithmetic coding is rare (web
// browsers do not show it), and a larger one is too large.
constexpr qint64 kMostArithmeticBlockPasses = qint64(1) << 21;

struct FrameJudgement {
    enum Verdict { Decodable, Damaged, TooLarge };
    Verdict verdict = Decodable;
    // Why not, in a sentence (a too large one says "too large").
    QString reason;
    // What libjpeg keeps of the whole frame at once: the coefficients of a frame of several scans, else 0.
    qint64 frameBufferBytes = 0;
    qint64 blockPasses = 0;
    qint64 scanDataBytes = 0;
};

// Judges the frame libjpeg read the header of from the JPEG on `device`, whose scans are walked from its start to
// its end marker (or the end of a cut-off file). The device's position is left where it was.
FrameJudgement judgeFrame(const jpeg_decompress_struct &info, QIODevice *device);

// Makes libjpeg's own memory limit the ceiling for whatever it allocates while the caller holds `heldBytes` of
// output of its own: libjpeg-turbo has no backing store, so a whole-frame buffer beyond it fails with an error
// (isMemoryRefusal) before it is allocated.
void limitMemory(jpeg_decompress_struct *info, qint64 heldBytes);
// Whether a libjpeg error code says it refused memory (the limit above, or an allocation that failed).
bool isMemoryRefusal(int code);
// The text of such a refusal, or of an output that alone would pass the ceiling.
QString memoryRefusal(const jpeg_decompress_struct &info);

struct Manager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // The data ended before the scans did: libjpeg fills the rest with grey and goes on.
    bool truncated;
    // libjpeg left some of the picture's data unread, though the file goes on. Either it stopped reading a
    // scan's data before its end (a marker inside it, a restart marker missing, out of its place or of another
    // number, a code its arithmetic decoder cannot take), filling the rest of the segment with grey; or it was
    // done with a scan, or a restart interval, with coded data still before the marker after it (a frame that
    // declares fewer rows or columns than its scan codes, data read out of step after damage, as arithmetic
    // coding and progressive scans may be): it passes over that data, and a copy of what it shows would lose it.
    // Padding (kMostPaddingBytes) is no data; nor are bytes between the segments before the first scan, which
    // are no picture. Other warnings (a code the Huffman tables lack) read on through the damage.
    bool stoppedEarly;
    char message[JMSG_LENGTH_MAX];
};

// Sets `manager` up and returns what goes into a libjpeg object's `err`.
jpeg_error_mgr *setUp(Manager *manager);

} // namespace jpeg_errors
