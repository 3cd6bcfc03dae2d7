#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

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

// Whether `bytes` of a JPEG can code the pixels its frame declares (as jpeg_read_header() reads it). The scan that
// first codes a component's DC values spends at least one bit of Huffman code on each of its blocks, and every
// component has at least as many blocks as the frame has MCUs: a file holds at most eight MCUs a byte. One that
// declares more is cut short or made to exhaust memory, as rows and coefficients are allocated for the size it
// declares. Arithmetic coding may spend less than a bit on a block, and is not bounded so.
bool holdsItsFrame(const jpeg_decompress_struct &info, long long bytes);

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
