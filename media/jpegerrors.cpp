#include "media/jpegerrors.h"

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

void emitMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    auto *manager = reinterpret_cast<Manager *>(info->err);
    if (info->err->msg_code == JWRN_JPEG_EOF)
        manager->truncated = true;
    if (info->err->msg_code == JWRN_HIT_MARKER || info->err->msg_code == JWRN_MUST_RESYNC)
        manager->stoppedEarly = true;
    ++info->err->num_warnings;
}

void outputMessage(j_common_ptr) {}

} // namespace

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
