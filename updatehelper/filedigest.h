#pragma once

#include <QByteArray>

#include <optional>

namespace macupdate {

// SHA-256 of everything readable from the descriptor, streamed in 64 KiB reads, as 64 lower-case hexadecimal
// digits; nothing on a read error. The descriptor stays open.
std::optional<QByteArray> sha256Hex(int fd);

} // namespace macupdate
