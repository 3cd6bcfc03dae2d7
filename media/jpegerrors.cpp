#include "media/jpegerrors.h"

#include <algorithm>

extern "C" {
#include <jerror.h>
}

namespace jpeg_errors {

namespace {

void errorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<Manager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Whether the bytes libjpeg just passed over before a marker (JWRN_EXTRANEOUS_DATA, their count in its first
// parameter) are picture data. libjpeg warns as it meets the marker, its source standing on the marker's first
// byte: the bytes lie just before it. Every source a decompressor reads through here keeps at least
// kMostPaddingBytes before that point readable (a file in memory, the decoder's file reader its carry), but the
// end-of-file marker a source makes up for a cut-off file: the file is said to be cut off then.
bool passedOverPictureData(j_decompress_ptr info, const Manager &manager)
{
    // Before the first scan, between the header's segments: no picture data.
    if (info->input_scan_number < 1)
        return false;
    const long count = info->err->msg_parm.i[0];
    if (count > kMostPaddingBytes || manager.truncated || !info->src || !info->src->next_input_byte)
        return true;
    return !isPadding(info->src->next_input_byte - count, count);
}

void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    auto *manager = reinterpret_cast<Manager *>(info->err);
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF)
        manager->truncated = true;
    if (code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC || code == JWRN_ARITH_BAD_CODE)
        manager->stoppedEarly = true;
    if (code == JWRN_EXTRANEOUS_DATA && info->is_decompressor
        && passedOverPictureData(reinterpret_cast<j_decompress_ptr>(info), *manager))
        manager->stoppedEarly = true;
    ++info->err->num_warnings;
}

void outputMessage(j_common_ptr) {}

} // namespace

bool isPadding(const unsigned char *bytes, long count)
{
    if (count > kMostPaddingBytes)
        return false;
    for (long i = 0; i < count; ++i) {
        if (bytes[i] != 0x00 && bytes[i] != 0xff)
            return false;
    }
    return true;
}

bool holdsItsFrame(const jpeg_decompress_struct &info, long long bytes)
{
    if (info.arith_code)
        return true;
    const int maxH = std::max(1, info.max_h_samp_factor), maxV = std::max(1, info.max_v_samp_factor);
    const long long columns = (static_cast<long long>(info.image_width) + 8 * maxH - 1) / (8 * maxH);
    const long long rows = (static_cast<long long>(info.image_height) + 8 * maxV - 1) / (8 * maxV);
    return columns * rows <= 8 * bytes;
}

jpeg_error_mgr *setUp(Manager *manager)
{
    jpeg_std_error(&manager->base);
    manager->base.error_exit = errorExit;
    manager->base.emit_message = emitMessage;
    manager->base.output_message = outputMessage;
    manager->truncated = false;
    manager->stoppedEarly = false;
    manager->message[0] = '\0';
    return &manager->base;
}

} // namespace jpeg_errors
