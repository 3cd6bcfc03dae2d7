#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

// libjpeg reports a fatal error by calling back, and the caller must not return into it: the error manager
// keeps the message and jumps back to the setjmp of whoever runs libjpeg. Warnings are never printed; a
// cut-off file, and data libjpeg stopped reading before its end, are noted. Shared by the decoder and the coder.
namespace jpeg_errors {

struct Manager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // The data ended before the scans did: libjpeg fills the rest with grey and goes on.
    bool truncated;
    // libjpeg stopped reading a scan's data before its end, though the file goes on: a marker inside it, or a
    // restart marker missing or out of its place. It fills the rest of the segment with grey. Other warnings
    // (bytes before a marker that belong to no segment, a code the tables lack) read past the damage.
    bool stoppedEarly;
    char message[JMSG_LENGTH_MAX];
};

// Sets `manager` up and returns what goes into a libjpeg object's `err`.
jpeg_error_mgr *setUp(Manager *manager);

} // namespace jpeg_errors
